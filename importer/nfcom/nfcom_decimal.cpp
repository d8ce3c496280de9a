/*
 * Converts between decimal text and a 64-bit count of the smallest place, the arithmetic behind
 * DecimalExato. Reading gathers the magnitude in a single pass and applies padding, rounding and
 * sign afterwards; writing works on the digit string and sets the point into it.
 */
#include "nfcom_decimal.h"

#include <limits>

namespace fiscal::nfcom::detail {

std::optional<std::int64_t> lerEscalado(QStringView texto, int casas)
{
    qsizetype i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) negativo = texto[i++] == u'-';

    // Accumulated beyond 64 bits, so that a value one past the range is seen
    // as such instead of wrapping.
    constexpr __int128 kLimite = static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + 1;
    __int128 valor = 0;
    int digitos = 0;
    int decimais = 0;
    bool ponto = false;
    bool arredondaParaCima = false;
    bool alemDasCasas = false;
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'.') {
            if (ponto) return std::nullopt;
            ponto = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        const int d = c.unicode() - u'0';
        ++digitos;
        // With two places "1.005" keeps 100 and the dropped 5 makes it 101, while "1.0049" stays
        // 100: digits after the first dropped one are only checked for being digits.
        if (ponto && decimais == casas) {
            // Halves go away from zero: the first place dropped decides.
            if (!alemDasCasas) arredondaParaCima = d >= 5;
            alemDasCasas = true;
            continue;
        }
        if (ponto) ++decimais;
        valor = valor * 10 + d;
        if (valor > kLimite) return std::nullopt;
    }
    if (digitos == 0) return std::nullopt;
    // Fills the places not written: "10.5" at four places goes from 105 to 105000.
    for (; decimais < casas; ++decimais) {
        valor *= 10;
        if (valor > kLimite) return std::nullopt;
    }
    if (arredondaParaCima) ++valor;
    if (negativo) valor = -valor;
    // kLimite let through one more than the positive maximum, which is valid only as the negative
    // minimum.
    if (valor > std::numeric_limits<std::int64_t>::max() || valor < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(valor);
}

QString escreverEscalado(std::int64_t valor, int casas)
{
    // The magnitude of the minimum does not fit 64 bits.
    const unsigned __int128 magnitude = valor < 0 ? -static_cast<__int128>(valor) : valor;
    QString digitos;
    unsigned __int128 resto = magnitude;
    do {
        digitos.prepend(QChar(u'0' + static_cast<int>(resto % 10)));
        resto /= 10;
    } while (resto != 0);
    // Leaves at least one digit before the point: 5 at four places becomes "00005", then "0.0005".
    if (digitos.size() <= casas) digitos = QString(casas + 1 - digitos.size(), u'0') + digitos;
    digitos.insert(digitos.size() - casas, u'.');
    if (valor < 0) digitos.prepend(u'-');
    return digitos;
}

}  // namespace fiscal::nfcom::detail
