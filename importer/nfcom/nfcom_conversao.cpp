/*
 * Turns the text of an element or attribute into a typed value, in two manners. The lenient
 * integer, decimal and indicator readers give a default for what does not read, while the strict
 * ones and the date readers return nullopt and leave the error to the caller. All decimals first
 * pass through decimalSimples, so the separators are settled before the exact parser sees the
 * text.
 */
#include "nfcom_conversao.h"

#include <QRegularExpression>
#include <limits>

namespace fiscal::nfcom {

QString lerTexto(const QString& texto) { return texto.trimmed(); }

std::int32_t lerInteiro(const QString& texto)
{
    std::int64_t valor = 0;
    bool algum = false;
    for (const QChar c : texto) {
        // The sign is dropped like any other character, so the result is never negative:
        // "12.345-6" gives 123456.
        if (c < u'0' || c > u'9') continue;
        algum = true;
        valor = valor * 10 + (c.unicode() - u'0');
        // Tested after each digit, so the 64-bit accumulator cannot overflow however long the text
        // is.
        if (valor > std::numeric_limits<std::int32_t>::max()) return 0;
    }
    return algum ? static_cast<std::int32_t>(valor) : 0;
}

QString decimalSimples(const QString& texto)
{
    const QString t = texto.trimmed();
    // Without a separator this is -1, which no index matches. A single separator is always the
    // decimal one: "1.234" stays 1.234.
    const qsizetype ultimo = std::max(t.lastIndexOf(u'.'), t.lastIndexOf(u','));
    QString simples;
    simples.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' || c == u',') {
            if (i == ultimo) simples += u'.';
        } else {
            simples += c;
        }
    }
    return simples;
}

template <>
Currency lerDecimal<Currency>(const QString& texto)
{
    return Currency::parse(decimalSimples(texto)).value_or(Currency());
}

std::optional<double> lerDecimalEstrito(const QString& texto)
{
    const QString simples = decimalSimples(texto);
    if (simples.isEmpty()) return std::nullopt;
    const std::optional<Decimal8> valor = Decimal8::parse(simples);
    if (!valor) return std::nullopt;
    // raw() counts units of 10^-8: "1.00" gives 100000000, hence 1.0.
    return static_cast<double>(valor->raw()) / 1e8;
}

std::optional<std::int32_t> lerInteiroEstrito(const QString& texto)
{
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    const QString t = texto.trimmed();
    if (!inteiro.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong valor = t.toLongLong(&ok);
    // Ten digits allow up to 9999999999, which fits qlonglong but not 32 bits.
    if (!ok || valor < std::numeric_limits<std::int32_t>::min() || valor > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(valor);
}

std::optional<QDateTime> lerDataHora(const QString& texto)
{
    static const QRegularExpression data(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:\\.[0-9]+)?)?)?"
        "(?:Z|[+-][0-9]{2}:?[0-9]{2})?$"));
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QDateTime();
    const QRegularExpressionMatch m = data.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A group that took no part in the match captures nothing and converts to 0, so a date alone
    // stands at midnight.
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!dia.isValid() || !hora.isValid()) return std::nullopt;
    return QDateTime(dia, hora, Qt::UTC);
}

std::optional<QDateTime> lerMes(const QString& texto)
{
    static const QRegularExpression mes(QStringLiteral("^([0-9]{4})([0-9]{2})$"));
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QDateTime();
    const QRegularExpressionMatch m = mes.match(t);
    if (!m.hasMatch()) return std::nullopt;
    // QDate does the check of the month: "202413" has the right form but gives an invalid date.
    const QDate dia(m.captured(1).toInt(), m.captured(2).toInt(), 1);
    if (!dia.isValid()) return std::nullopt;
    return QDateTime(dia, QTime(0, 0), Qt::UTC);
}

TIndicador lerIndicador(const QString& texto)
{
    return texto.trimmed() == u'1' ? TIndicador::tiSim : TIndicador::tiNao;
}

}  // namespace fiscal::nfcom
