/*
 * Throws the derived exception and catches it as its base, checking that accented text survives in
 * both message() and the UTF-8 bytes of what().
 */
#include "fis_quillon_exception.h"

#include <gtest/gtest.h>

using fiscal::events::EFisException;
using fiscal::events::EFisQuillonException;

TEST(EventExceptions, CarryTheirPortugueseMessageWhole)
{
    try {
        throw EFisQuillonException(QStringLiteral("Falha na validação dos dados do evento: ação"));
    } catch (const EFisException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Falha na validação dos dados do evento: ação"));
        EXPECT_STREQ(e.what(), "Falha na validação dos dados do evento: ação");
    }
}
