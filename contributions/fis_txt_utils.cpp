/*
 * Field checks that judge one value and answer true or false, without changing it or reporting
 * anything. What a false answer leads to is left to the caller.
 */
#include "fis_txt_utils.h"

#include "text/documento_fiscal.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fiscal::sped {

// The generated table of the IBGE codes, ascending.
extern const std::int32_t kMunicipiosIBGE[];
extern const std::size_t kMunicipiosIBGECount;

bool funChecaUF(const QString& uf)
{
    static const QStringList states = {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"),
                                       QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"),
                                       QStringLiteral("PB"), QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"), QStringLiteral("RS"),
                                       QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO"), QStringLiteral("EX")};
    // The match is exact and case-sensitive, so "sp" fails.
    return states.contains(uf);
}

bool funChecaGENERO(const QString& genero)
{
    // The size test comes first and keeps both index accesses in range. The comparisons admit
    // ASCII digits only, where isDigit would also take those of other scripts.
    return genero.size() == 2 && genero[0] >= u'0' && genero[0] <= u'9' && genero[1] >= u'0' && genero[1] <= u'9';
}

bool funChecaCNPJ(const QString& cnpj)
{
    return cnpj.isEmpty() || text::cnpjValido(cnpj);
}

bool funChecaCPF(const QString& cpf)
{
    return cpf.isEmpty() || text::cpfValido(cpf);
}

bool funChecaMUN(int codigo)
{
    if (codigo == 9999999) return true;
    // The search relies on the table's ascending order; an entry out of place could be missed.
    return std::binary_search(kMunicipiosIBGE, kMunicipiosIBGE + kMunicipiosIBGECount, codigo);
}

}  // namespace fiscal::sped
