#include "documento_fiscal.h"

#include "fixed_fields.h"

#include <QHash>

#include <initializer_list>
#include <vector>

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

namespace {

// ---- State registrations ---------------------------------------------------
// Each state publishes its own layout: length, fixed leading digits and one
// or two check digits with their weights. The digits are those of the text
// (dots, dashes, slashes and blanks as the registration is written are
// left out; any other character makes it invalid).

using Digits = std::vector<int>;

int weighted(const Digits& d, std::initializer_list<int> weights, std::size_t from = 0)
{
    int sum = 0;
    std::size_t i = from;
    for (int w : weights) sum += d[i++] * w;
    return sum;
}

// 11 - remainder, and 0 when that is 10 or 11.
int mod11Zero(int sum)
{
    const int d = 11 - sum % 11;
    return d >= 10 ? 0 : d;
}

// 0 for a remainder of 0 or 1, else 11 - remainder.
int mod11Low(int sum)
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool startsWithAny(const QString& s, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (s.startsWith(QLatin1String(p))) return true;
    return false;
}

Digits digitsOf(const QString& s)
{
    Digits d;
    d.reserve(s.size());
    for (QChar c : s) d.push_back(c.unicode() - u'0');
    return d;
}

bool ieAC(const QString& s, const Digits& d)
{
    if (s.size() != 13 || !s.startsWith(QLatin1String("01"))) return false;
    return d[11] == mod11Zero(weighted(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) &&
           d[12] == mod11Zero(weighted(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieAL(const QString& s, const Digits& d)
{
    // "24", then the kind of company: 0 normal, 3 rural producer, 5 tax
    // substitute, 7 street micro-company, 8 micro-company.
    if (s.size() != 9 || !s.startsWith(QLatin1String("24")) || !QStringLiteral("03578").contains(s[2])) return false;
    const int r = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}) * 10 % 11;
    return d[8] == (r == 10 ? 0 : r);
}

bool ieAP(const QString& s, const Digits& d)
{
    if (s.size() != 9 || !s.startsWith(QLatin1String("03"))) return false;
    // The ranges of the number give the constant added and the digit of a
    // remainder of 0.
    const int number = s.left(8).toInt();
    int p = 0, dz = 0;
    if (number >= 3000001 && number <= 3017000) { p = 5; dz = 0; }
    else if (number >= 3017001 && number <= 3019022) { p = 9; dz = 1; }
    int dv = 11 - (p + weighted(d, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10) dv = 0;
    else if (dv == 11) dv = dz;
    return d[8] == dv;
}

bool ieAM(const QString& s, const Digits& d)
{
    if (s.size() != 9) return false;
    const int sum = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2});
    const int dv = sum < 11 ? 11 - sum : mod11Low(sum);
    return d[8] == dv;
}

bool ieBA(const QString& s, const Digits& d)
{
    // Eight or nine digits; the last one is worked out first. The first digit
    // (the second of nine) picks modulus 10 or 11.
    if (s.size() != 8 && s.size() != 9) return false;
    const bool nine = s.size() == 9;
    const int n = nine ? 7 : 6;
    const QChar pick = s[nine ? 1 : 0];
    const bool mod10 = QStringLiteral("0123458").contains(pick);
    auto check = [&](int count, int topWeight, int extra) {
        int sum = 0;
        for (int i = 0; i < count; ++i) sum += d[i] * (topWeight - i);
        if (extra >= 0) sum += extra * 2;
        if (mod10) {
            const int dv = 10 - sum % 10;
            return dv == 10 ? 0 : dv;
        }
        return mod11Low(sum);
    };
    const int second = check(n, n + 1, -1);
    if (d[n + 1] != second) return false;
    const int first = check(n, n + 2, second);
    return d[n] == first;
}

bool ieCE(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieDF(const QString& s, const Digits& d)
{
    if (s.size() != 13 || !startsWithAny(s, {"07", "08"})) return false;
    return d[11] == mod11Zero(weighted(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) &&
           d[12] == mod11Zero(weighted(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieES(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieGO(const QString& s, const Digits& d)
{
    if (s.size() != 9 || !startsWithAny(s, {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}))
        return false;
    const int r = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    const int number = s.left(8).toInt();
    if (number == 11094402) return d[8] == 0 || d[8] == 1;
    int dv;
    if (r == 0) dv = 0;
    else if (r == 1) dv = number >= 10103105 && number <= 10119997 ? 1 : 0;
    else dv = 11 - r;
    return d[8] == dv;
}

bool ieMA(const QString& s, const Digits& d)
{
    return s.size() == 9 && s.startsWith(QLatin1String("12")) && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieMT(const QString& text, const Digits&)
{
    // Eleven digits; the shorter forms in use are the same number without
    // its leading zeros.
    if (text.size() < 9 || text.size() > 11) return false;
    const QString s = text.rightJustified(11, u'0');
    const Digits d = digitsOf(s);
    return d[10] == mod11Low(weighted(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieMS(const QString& s, const Digits& d)
{
    if (s.size() != 9 || !startsWithAny(s, {"28", "50"})) return false;
    const int r = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    const int t = r == 0 ? 0 : 11 - r;
    return d[8] == (t > 9 ? 0 : t);
}

bool ieMG(const QString& s, const Digits& d)
{
    if (s.size() != 13) return false;
    // First digit: a 0 put after the municipality's three digits, weights 1
    // and 2 in turn, the digits of the products summed; the distance to the
    // next ten.
    Digits e(d.begin(), d.begin() + 3);
    e.push_back(0);
    e.insert(e.end(), d.begin() + 3, d.begin() + 11);
    int sum = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const int p = e[i] * (i % 2 == 0 ? 1 : 2);
        sum += p / 10 + p % 10;
    }
    const int first = (10 - sum % 10) % 10;
    if (d[11] != first) return false;
    return d[12] == mod11Low(weighted(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool iePA(const QString& s, const Digits& d)
{
    return s.size() == 9 && s.startsWith(QLatin1String("15")) && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool iePB(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool iePR(const QString& s, const Digits& d)
{
    return s.size() == 10 && d[8] == mod11Low(weighted(d, {3, 2, 7, 6, 5, 4, 3, 2})) &&
           d[9] == mod11Low(weighted(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
}

bool iePE(const QString& s, const Digits& d)
{
    if (s.size() == 9)
        return d[7] == mod11Low(weighted(d, {8, 7, 6, 5, 4, 3, 2})) &&
               d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
    if (s.size() == 14) {
        // The older fourteen-digit registration: a remainder giving 10 or 11 gives 0 or 1.
        int dv = 11 - weighted(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9) dv -= 10;
        return d[13] == dv;
    }
    return false;
}

bool iePI(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieRJ(const QString& s, const Digits& d)
{
    return s.size() == 8 && d[7] == mod11Low(weighted(d, {2, 7, 6, 5, 4, 3, 2}));
}

bool ieRN(const QString& s, const Digits& d)
{
    if ((s.size() != 9 && s.size() != 10) || !s.startsWith(QLatin1String("20"))) return false;
    const int n = static_cast<int>(s.size()) - 1;
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += d[i] * (n + 1 - i);
    const int r = sum * 10 % 11;
    return d[n] == (r == 10 ? 0 : r);
}

bool ieRS(const QString& s, const Digits& d)
{
    return s.size() == 10 && d[9] == mod11Zero(weighted(d, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieRO(const QString& s, const Digits& d)
{
    auto dv = [](int sum) {
        const int v = 11 - sum % 11;
        return v >= 10 ? v - 10 : v;
    };
    if (s.size() == 14) return d[13] == dv(weighted(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The older nine digits: the municipality's three, then five checked.
    if (s.size() == 9) return d[8] == dv(weighted(d, {6, 5, 4, 3, 2}, 3));
    return false;
}

bool ieRR(const QString& s, const Digits& d)
{
    return s.size() == 9 && s.startsWith(QLatin1String("24")) && d[8] == weighted(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool ieSC(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieSP(const QString& s, const Digits& d)
{
    if (s.size() != 12) return false;
    return d[8] == weighted(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 &&
           d[11] == weighted(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
}

// A rural producer of São Paulo: "P", eight digits, the check digit, three more.
bool ieSPRural(const QString& s)
{
    if (s.size() != 13 || s[0] != u'P') return false;
    const QString digits = s.mid(1);
    if (!IsAllDigits(digits)) return false;
    const Digits d = digitsOf(digits);
    return d[8] == weighted(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
}

bool ieSE(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieTO(const QString& s, const Digits& d)
{
    if (s.size() == 9) return d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
    if (s.size() != 11) return false;
    // The older eleven digits carry the kind of company in the third and
    // fourth, which the check digit leaves out.
    const QString kind = s.mid(2, 2);
    if (kind != u"01" && kind != u"02" && kind != u"03" && kind != u"99") return false;
    const Digits e{d[0], d[1], d[4], d[5], d[6], d[7], d[8], d[9]};
    return d[10] == mod11Low(weighted(e, {9, 8, 7, 6, 5, 4, 3, 2}));
}

}  // namespace

bool inscricaoEstadualValida(const QString& registration, const QString& state)
{
    QString s;
    for (QChar c : registration.trimmed())
        if (c != u'.' && c != u'-' && c != u'/' && c != u' ') s += c;
    if (s.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) return true;
    const QString uf = state.trimmed().toUpper();
    if (uf == u"SP" && s.startsWith(u'P', Qt::CaseInsensitive)) return ieSPRural(u'P' + s.mid(1));
    if (s.isEmpty() || !IsAllDigits(s)) return false;
    using Rule = bool (*)(const QString&, const Digits&);
    static const QHash<QString, Rule> rules = {
        {"AC", ieAC}, {"AL", ieAL}, {"AP", ieAP}, {"AM", ieAM}, {"BA", ieBA}, {"CE", ieCE}, {"DF", ieDF},
        {"ES", ieES}, {"GO", ieGO}, {"MA", ieMA}, {"MT", ieMT}, {"MS", ieMS}, {"MG", ieMG}, {"PA", iePA},
        {"PB", iePB}, {"PR", iePR}, {"PE", iePE}, {"PI", iePI}, {"RJ", ieRJ}, {"RN", ieRN}, {"RS", ieRS},
        {"RO", ieRO}, {"RR", ieRR}, {"SC", ieSC}, {"SP", ieSP}, {"SE", ieSE}, {"TO", ieTO},
    };
    const Rule rule = rules.value(uf, nullptr);
    return rule && rule(s, digitsOf(s));
}

}  // namespace fiscal::text
