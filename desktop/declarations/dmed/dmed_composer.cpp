/*
 * Turns the dialog's choices and the rows already read into the text lines of the DMED, with no
 * access to database or disk. composeDmed settles the layout identifier first, so a year without a
 * layout throws before a single line is built, then appends the records in a fixed order. The
 * field helpers cut and strip the values, and line() alone places the separators. The year offered
 * at the start comes from the same table that composeDmed checks against.
 */
#include "dmed/dmed_composer.h"

#include "text/fixed_fields.h"

#include <array>
#include <utility>

namespace fiscal::dmed {

namespace {

// The layout identifier of each calendar year with a layout. The years from
// 2020 to 2025 carry none; a year not listed has no layout at all.
constexpr std::array<std::pair<const char*, const char*>, 13> kLayouts{{
    {"2012", "R2609P"},
    {"2014", "D2013L"},
    {"2015", "S8859L"},
    {"2016", "L9368Z"},
    {"2017", "P8915U"},
    {"2018", "P8915U"},
    {"2019", "P8915U"},
    {"2020", ""},
    {"2021", ""},
    {"2022", ""},
    {"2023", ""},
    {"2024", ""},
    {"2025", ""},
}};

QString digits(const QString& text)
{
    return text::OnlyDigits(text);
}

// A year field: its first four characters, their digits, "0" in front to four.
QString yearField(const QString& text)
{
    return text::ZeroPadText(digits(text.left(4)), 4);
}

QString cpfField(const QString& cpf)
{
    // The punctuation goes before the cut: "123.456.789-09" gives "12345678909", while cutting
    // first would keep nine digits. A shorter CPF is not padded.
    return digits(cpf).left(11);
}

QString dateField(const QDate& date)
{
    // A date that is null or invalid leaves its field empty, and line() still writes the bar that
    // holds its place.
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// A bar inside a name would split its field in two and shift the rest of
// the line: it is written as a blank.
QString line(QStringList fields)
{
    for (QString& f : fields) f.replace(u'|', u' ');
    // Empty fields keep their bars, so {"A", "", ""} becomes "A|||" and the positions stay
    // countable.
    return fields.join(u'|') + u'|';
}

}  // namespace

QStringList layoutYears()
{
    QStringList years;
    for (const auto& [y, id] : kLayouts) years << QString::fromLatin1(y);
    return years;
}

QString latestLayoutYear(int workingYear)
{
    const QStringList years = layoutYears();
    QString chosen = years.front();
    // The last match wins, which needs kLayouts in ascending order: 2013 has no entry and gives
    // "2012", 2030 gives "2025", and 2010 keeps the front entry, "2012".
    for (const QString& y : years)
        if (y.toInt() <= workingYear) chosen = y;
    return chosen;
}

std::optional<QString> layoutIdentifier(const QString& calendarYear)
{
    const QString year = calendarYear.trimmed();
    for (const auto& [y, id] : kLayouts)
        if (year == QLatin1String(y)) return QString::fromLatin1(id);
    // Kept apart from an empty identifier: "2020" returns a present but empty string, "2013"
    // returns nothing.
    return std::nullopt;
}

QString dmedAmount(Currency value)
{
    return digits(text::MoneyDigits(value, 3));
}

DmedPhone dmedPhone(const QString& phone)
{
    // Splitting works on the bare digits: "(11) 3456-7890" becomes "1134567890", then area "11"
    // and number "34567890".
    const QString d = digits(phone);
    return DmedPhone{text::ZeroPadText(d.left(2), 2), text::ZeroPadText(d.mid(2), 8)};
}

QStringList composeDmed(const DmedChoices& choices, const DmedSource& source)
{
    const std::optional<QString> identifier = layoutIdentifier(choices.calendarYear);
    // Tests whether there is a value, not whether it has text, so a year such as 2020 goes on and
    // its header ends in an empty field.
    if (!identifier)
        throw DmedError(QStringLiteral("Não há leiaute da Dmed para o ano-calendário %1. Anos com leiaute: %2.")
                            .arg(choices.calendarYear.trimmed(), layoutYears().join(QStringLiteral(", "))));
    QStringList lines;
    lines << line({QStringLiteral("Dmed"), yearField(choices.calendarYear), yearField(choices.movementYear),
                   choices.rectifying ? QStringLiteral("S") : QStringLiteral("N"),
                   choices.receipt.trimmed().left(12), identifier->left(6)});

    const DmedAccountant& a = source.accountant;
    const DmedPhone phone = dmedPhone(a.telefone);
    lines << line({QStringLiteral("RESPO"), text::ZeroPadText(digits(a.cpf.left(11)), 11), a.nome, phone.area,
                   phone.number, QString(), QString(), QString()});

    // Taken back to the first day here too, so the result does not hang on the caller: 17 May 2024
    // gives "20240501".
    const QDate month(choices.workingMonth.year(), choices.workingMonth.month(), 1);
    lines << line({QStringLiteral("DECPJ"), text::ZeroPadText(digits(source.declarant.cnpj.left(14)), 14),
                   source.declarant.nome, digits(choices.declarantType.left(1)), QString(), QString(),
                   a.cpf.left(11), choices.specialSituation ? QStringLiteral("S") : QStringLiteral("N"),
                   choices.rectifying ? dateField(month) : QString(), QString()});

    // Two passes put every TOP before the first DTOP. With no holders the OPPAS record is left out
    // as well.
    if (!source.holders.empty()) {
        lines << line({QStringLiteral("OPPAS")});
        for (const DmedHolder& h : source.holders)
            lines << line({QStringLiteral("TOP"), cpfField(h.payer.cpf), h.payer.nome.left(60),
                           dmedAmount(h.payer.amount)});
        for (const DmedHolder& h : source.holders)
            for (const DmedDependant& d : h.dependants)
                lines << line({QStringLiteral("DTOP"), cpfField(d.cpf), dateField(d.birth), d.nome.left(60),
                               QString()});
    }
    if (choices.declarantType.trimmed() == QLatin1String("1")) lines << line({QStringLiteral("PSS")});
    for (const DmedPayer& p : source.payers)
        lines << line({QStringLiteral("RPPSS"), cpfField(p.cpf), p.nome.left(60), dmedAmount(p.amount)});
    lines << line({QStringLiteral("FIMDmed")});
    return lines;
}

}  // namespace fiscal::dmed
