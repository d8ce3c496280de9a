// The field checks of the block writers.
#include "fis_txt_utils.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace fiscal::sped;

namespace fiscal::sped {
extern const std::size_t kMunicipiosIBGECount;
}

TEST(SpedChecks, EveryCheckOnItsCases)
{
    struct Case {
        const char* check;
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        {"UF", "", false},           {"UF", "EX", true},        {"UF", "BA", true},
        {"UF", "TO", true},          {"UF", "ba", false},       {"UF", "XX", false},
        {"UF", "BA ", false},        {"GENERO", "00", true},    {"GENERO", "99", true},
        {"GENERO", "9", false},      {"GENERO", "A1", false},   {"GENERO", "100", false},
        {"GENERO", "", false},       {"CNPJ", "", true},        {"CNPJ", "11222333000181", true},
        {"CNPJ", "11222333000182", false}, {"CNPJ", "11111111111111", false},
        {"CPF", "", true},           {"CPF", "52998224725", true}, {"CPF", "52998224726", false},
        {"MUN", "2927408", true},    {"MUN", "1100015", true},  {"MUN", "9999999", true},
        {"MUN", "1234567", false},   {"MUN", "0", false},       {"MUN", "-2927408", false},
    };
    for (const Case& c : cases) {
        const QString v = QString::fromUtf8(c.value);
        const QString check = QString::fromUtf8(c.check);
        bool got = false;
        if (check == u"UF") got = funChecaUF(v);
        else if (check == u"GENERO") got = funChecaGENERO(v);
        else if (check == u"CNPJ") got = funChecaCNPJ(v);
        else if (check == u"CPF") got = funChecaCPF(v);
        else got = funChecaMUN(v.toInt());
        EXPECT_EQ(got, c.ok) << c.check << " \"" << c.value << "\"";
    }
}

TEST(SpedChecks, TheWholeMunicipalityTableIsCompiledIn)
{
    // Every code of the repository's table (first and last of each state
    // among them) passes: a sample across the file.
    for (int code : {1100015, 1200013, 3550308, 4314902, 5300108, 5222302, 2211001, 1722107})
        EXPECT_TRUE(funChecaMUN(code)) << code;
    // The 5,571 codes of the current IBGE table, none lost by the generator.
    EXPECT_EQ(kMunicipiosIBGECount, 5571u);
}
