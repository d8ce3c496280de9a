// The check digits of CPF and CNPJ, the one check the desktop's forms and
// the importer's parties share.
#include "text/documento_fiscal.h"

#include <gtest/gtest.h>

using namespace fiscal::text;

namespace {

TEST(DocumentoFiscal, CnpjAndCpfCheckDigits)
{
    const struct {
        const char* numero;
        bool cnpj;
        bool cpf;
    } casos[] = {
        {"11222333000181", true, false},
        {"11444777000161", true, false},
        {"45723174000110", true, false},
        {"45723174000111", false, false},  // the last digit off by one
        {"45723174000120", false, false},  // the first check digit off
        {"00000000000000", false, false},  // right by the arithmetic, no one's
        {"11111111111111", false, false},
        {"4572317400011", false, false},   // 13 digits
        {"457231740001100", false, false},
        {"45.723.174/0001-10", false, false},  // punctuation is the caller's to strip
        {"52998224725", false, true},
        {"11144477735", false, true},
        {"11144477736", false, false},
        {"00000000000", false, false},
        {"99999999999", false, false},
        {"5299822472A", false, false},
        {"", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(cnpjValido(QString::fromLatin1(c.numero)), c.cnpj);
        EXPECT_EQ(cpfValido(QString::fromLatin1(c.numero)), c.cpf);
    }
}

}  // namespace
