#include "documento_fiscal.h"

namespace fiscal::text {

namespace {

bool soAlgarismos(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return !s.isEmpty();
}

bool repetido(const QString& s)
{
    for (QChar c : s)
        if (c != s.front()) return false;
    return true;
}

int algarismo(const QString& s, int i) { return s[i].unicode() - u'0'; }

// The digit of a weighted sum: 11 minus the remainder, 0 when that passes 9.
int digito(int soma)
{
    const int d = 11 - soma % 11;
    return d > 9 ? 0 : d;
}

}  // namespace

bool cpfValido(const QString& numero)
{
    if (numero.size() != 11 || !soAlgarismos(numero) || repetido(numero)) return false;
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 9; ++i) {
        s1 += (10 - i) * algarismo(numero, i);
        s2 += (11 - i) * algarismo(numero, i);
    }
    const int d1 = digito(s1);
    const int d2 = digito(s2 + 2 * d1);
    return algarismo(numero, 9) == d1 && algarismo(numero, 10) == d2;
}

bool cnpjValido(const QString& numero)
{
    if (numero.size() != 14 || !soAlgarismos(numero) || repetido(numero)) return false;
    static const int p1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 12; ++i) {
        s1 += p1[i] * algarismo(numero, i);
        s2 += p2[i] * algarismo(numero, i);
    }
    const int d1 = digito(s1);
    const int d2 = digito(s2 + 2 * d1);
    return algarismo(numero, 12) == d1 && algarismo(numero, 13) == d2;
}

}  // namespace fiscal::text
