/*
 * Builds the lines of the sales to final consumers from rows already read: a 60M followed by its
 * 60A lines for each cash-register row, and one 61 for each ICMS tax line of a consumer document.
 * The writer walks the rows, asks for a cancel, applies the state filter and hands each finished
 * line to the output. A register's figures come from the free text of its observation, cut at the
 * tags, turned into amounts and then spread over the 60M and the 60A lines. The document's name is
 * built before the line, so that a refused value can say where it came from.
 */
#include "sintegra_generator/sintegra_consumer.h"

#include "sintegra/sintegra_layout.h"
#include "text/fixed_fields.h"
#include "text/fixed_fields.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fiscal::sintegra {

namespace {

// The tags of a register's observation, as the registers write them.
constexpr std::array<const char*, 5> kTags = {"DESC", "CANC", "ISS", "GT=", "Z="};

// Keeps a missing tag, which counts as no amount, apart from a tag without digits, which is
// refused.
struct TagValue {
    bool present = false;
    QString digits;
};

// Each tag's value runs from the end of the tag to the next tag, whatever
// their order, so a value never takes the digits of a neighbour's
// ("DESC=150 CANC=0 GT=..." is a discount of 1.50).
std::array<TagValue, kTags.size()> splitTags(const QString& observation)
{
    // Positions and slices must both come from this upper-case copy, since changing case can
    // change the length of a text.
    const QString upper = observation.toUpper();
    std::array<qsizetype, kTags.size()> at{};
    for (std::size_t i = 0; i < kTags.size(); ++i) at[i] = upper.indexOf(QLatin1String(kTags[i]));
    std::array<TagValue, kTags.size()> values;
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        if (at[i] < 0) continue;
        const qsizetype from = at[i] + qsizetype(std::strlen(kTags[i]));
        qsizetype to = upper.size();
        // In "DESC=150 CANC=0", DESC ends at 4 and CANC starts at 9, so the slice is "=150 " and
        // the digits are 150. Tags that are absent (-1) or stand earlier fail the test against
        // `from`; with no later tag the value runs to the end of the text.
        for (std::size_t j = 0; j < kTags.size(); ++j)
            if (j != i && at[j] >= from && at[j] < to) to = at[j];
        values[i].present = true;
        values[i].digits = text::OnlyDigits(upper.mid(from, to - from));
    }
    return values;
}

[[noreturn]] void refuseObservation(const QString& observation, const QString& document, const QString& why)
{
    throw SintegraFieldError(QStringLiteral("Registro 60, documento %1: a observação \"%2\" %3")
                                 .arg(document, observation.trimmed(), why));
}

// Cents as the file's amounts; 16 digits is the widest field they fill.
Currency cents(const TagValue& value, const char* tag, const QString& observation, const QString& document)
{
    // An absent tag is not an error, as a register may have had no discount or cancellation.
    if (!value.present) return {};
    const QString name = QString::fromLatin1(tag);
    if (value.digits.isEmpty())
        refuseObservation(observation, document, QStringLiteral("não traz o valor de %1").arg(name));
    if (value.digits.size() > 16)
        refuseObservation(observation, document, QStringLiteral("traz um valor de %1 que não cabe em 16 posições").arg(name));
    // The digits are whole cents, so 150 becomes 1.50; "1,50" gives the same, because the comma
    // was dropped with the other non-digits. The limit of 16 digits above also keeps the
    // conversion within 64 bits.
    return Currency::fromScaled(value.digits.toLongLong(), 2);
}

QString cashRegisterModel(const QString& species)
{
    // The order decides: a species that holds both texts is 2D, and one that holds neither is 01.
    if (text::ContainsText(species, QStringLiteral("ECF_CMR"))) return QStringLiteral("2D");
    if (species.contains(QStringLiteral("PDV"), Qt::CaseInsensitive)) return QStringLiteral("2C");
    return QStringLiteral("01");
}

// The register's serial, zeros on the right up to its 20 characters.
QString serialOf(const CashRegisterRow& row)
{
    return text::PadRight(row.serial.trimmed(), QChar('0'), 20);
}

// Invoice numbers keep six digits: of the number written with at least
// eight, the third to the eighth.
QString sixDigits(std::int64_t number)
{
    // 1234 is padded to 00001234 and gives 001234; 12345678 gives 345678.
    return text::ZeroPadNumber(number, 8).left(8).mid(2);
}

LineBuilder& orderNumber(LineBuilder& b, const QString& value)
{
    // A digit field: right-aligned, zeros on the left ("1" is "001").
    const QString order = value.trimmed().isEmpty() ? QStringLiteral("001") : value.trimmed();
    bool ok = false;
    const qlonglong n = order.toLongLong(&ok);
    // Both tests are needed: "+5" converts to a number but is not all digits, and a very long run
    // of digits is all digits but does not convert.
    if (ok && text::IsAllDigits(order)) return b.number("NumeroOrdem", n);
    return b.digits("NumeroOrdem", order);  // refused, naming the document
}

QString record60A(const CashRegisterRow& row, const QString& document, const QString& code, Currency amount)
{
    // The same field takes either a tax rate or a totalizer code, so the caller passes it already
    // as text.
    LineBuilder b(layout60A(), document);
    b.date("DataEmissao", row.date).text("NumeroSerie", serialOf(row)).text("SituacaoTributaria", code).amount(
        "ValorAcumulado", amount);
    return b.line();
}

bool outsideState(const SintegraOptions& options, const QString& state)
{
    // An empty filter lets every row through; otherwise the match is exact, upper and lower case
    // included.
    return !options.state.isEmpty() && state != options.state;
}

}  // namespace

CashRegisterTotals parseCashRegisterObservation(const QString& observation, const QString& document)
{
    // The indexes below follow the order of kTags, so a tag moved there must be moved here too.
    const auto tags = splitTags(observation);
    CashRegisterTotals t;
    t.discounts = cents(tags[0], kTags[0], observation, document);
    t.cancellations = cents(tags[1], kTags[1], observation, document);
    t.serviceTax = cents(tags[2], kTags[2], observation, document);
    t.grandTotal = cents(tags[3], kTags[3], observation, document);
    // The counter of reductions is the digits of the five characters after
    // "Z=": the last tag, which a note may follow ("Z=0042 CAIXA 2" is 42).
    // No digits is counter 0.
    if (tags[4].present) {
        // The digits split off for this tag are not used, because they run to the next tag or the
        // end: "Z=0042 CAIXA 2" would give 00422. Five characters at most also keep the number
        // within an int.
        const QString upper = observation.toUpper();
        const QString z = text::OnlyDigits(upper.mid(upper.indexOf(QLatin1String(kTags[4])) + 2, 5));
        t.reductionCounter = z.isEmpty() ? 0 : z.toInt();
    }
    return t;
}

QString consumerDocumentName(const QString& species, std::int64_t first, std::int64_t last, const QDate& date)
{
    // A range of one number is named once, as in "ECF 100 de 15/03/2024", and an invalid date is
    // left out.
    QString name = (species.isEmpty() ? QStringLiteral("documento") : species) + u' ' + QString::number(first);
    if (last != first) name += QStringLiteral(" a ") + QString::number(last);
    if (date.isValid()) name += QStringLiteral(" de ") + date.toString(QStringLiteral("dd/MM/yyyy"));
    return name;
}

QStringList cashRegisterRecords(const CashRegisterRow& row)
{
    const QString document = consumerDocumentName(row.species, row.first, row.last, row.date);
    CashRegisterTotals totals;
    // "GT=" decides whether the observation is read at all. Without it the other tags are ignored,
    // the totals stay at their defaults and no DESC, CANC or ISS line follows.
    const bool withTotals = row.observation.contains(QStringLiteral("GT="), Qt::CaseInsensitive);
    if (withTotals) totals = parseCashRegisterObservation(row.observation, document);

    QStringList lines;
    LineBuilder m(layout60M(), document);
    m.date("DataEmissao", row.date).text("NumeroSerie", serialOf(row));
    orderNumber(m, row.orderNumber)
        .text("ModeloDocumento", cashRegisterModel(row.species))
        .number("COOInicial", row.first)
        .number("COOFinal", row.last);
    if (withTotals) {
        // Gross sales are rebuilt from the row's total by adding back what was taken off: 100.00
        // with "DESC=150 CANC=1000 ISS=250" gives 114.00.
        m.number("CRZ", totals.reductionCounter)
            .digits("CRO", QStringLiteral("000"))
            .amount("VendaBruta", row.total + totals.cancellations + totals.discounts + totals.serviceTax)
            .amount("GrandeTotal", totals.grandTotal);
    }
    lines << m.line();

    Currency exempt, other;
    for (const CashRegisterRate& r : row.rates) {
        // A rate without a positive base gets no line of its own, but its exempt and other amounts
        // still enter the sums below.
        if (r.base.raw() > 0) {
            const QString rate = formatAmount(layout60A(), layout60A().field("SituacaoTributaria"), r.rate, document);
            lines << record60A(row, document, rate, r.base);
        }
        exempt += r.exempt;
        other += r.other;
    }
    // Exempt and other amounts are summed over all rates, so each gives a single line: 10.00 and
    // 5.00 exempt make one "N   " line of 15.00. The codes are padded to four characters, and
    // amounts of zero or less are left out.
    const std::pair<const char*, Currency> extra[] = {{"N   ", exempt},
                                                      {"I   ", other},
                                                      {"DESC", totals.discounts},
                                                      {"CANC", totals.cancellations},
                                                      {"ISS ", totals.serviceTax}};
    for (const auto& [code, amount] : extra)
        if (amount.raw() > 0) lines << record60A(row, document, QString::fromLatin1(code), amount);
    return lines;
}

QString consumerRecord61(const ConsumerDocumentRow& row, bool cfe)
{
    QString document = consumerDocumentName(row.species, row.first, row.last, row.date);
    // The row's own series appears only in this name; the record carries fixed series texts.
    if (!cfe) document += QStringLiteral(" série ") + row.series.trimmed();
    LineBuilder b(layout61(), document);
    b.date("DataEmissao", row.date)
        .digits("Modelo", cfe ? QStringLiteral("65")
                              : (row.species.compare(QStringLiteral("BPR"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("13")
                                     : QStringLiteral("02")))
        .text("Serie", cfe ? QStringLiteral("   ") : QStringLiteral("D  "))
        .text("Subserie", cfe ? QStringLiteral("  ") : QStringLiteral("1 "))
        .digits("NumeroInicial", sixDigits(row.first))
        .digits("NumeroFinal", sixDigits(row.last))
        .amount("ValorTotal", cfe ? row.other : row.total)
        .amount("BaseICMS", row.base)
        .amount("ValorICMS", row.tax)
        .amount("IsentaNaoTributada", row.exempt)
        .amount("Outras", row.other)
        .amount("Aliquota", row.rate);
    return b.line();
}

void ConsumerRecordsWriter::writeRecords60(const SintegraOptions& options, SintegraOutput& out)
{
    QSet<int> written;
    for (const CashRegisterRow& row : source_.cashRegister) {
        // Asked before the filter, so a long stretch of skipped rows can still be cancelled.
        out.checkCancel();
        if (outsideState(options, row.state)) continue;
        // Checked before the row's lines are written. Rows dropped by the state filter are not
        // remembered, so they do not count as a repeat.
        if (written.contains(row.posting))
            throw SintegraFieldError(
                QStringLiteral("Registro 60, documento %1: mais de uma linha do lançamento traz \"GT=\" na "
                               "observação; deixe os totais da redução em uma só linha")
                    .arg(consumerDocumentName(row.species, row.first, row.last, row.date)));
        written.insert(row.posting);
        for (const QString& line : cashRegisterRecords(row)) out.write(QStringLiteral("60"), line);
    }
}

void ConsumerRecordsWriter::writeRecords61(const SintegraOptions& options, SintegraOutput& out)
{
    // Series-D documents go first, then the CF-e, each in the order of its source.
    for (const bool cfe : {false, true}) {
        for (const ConsumerDocumentRow& row : cfe ? source_.cfe : source_.seriesD) {
            out.checkCancel();
            // Lines of any other tax are skipped, so a document gives one record for each of its
            // ICMS lines.
            if (outsideState(options, row.state) || row.taxKind != QLatin1String(kTaxIcms)) continue;
            out.write(QStringLiteral("61"), consumerRecord61(row, cfe));
        }
    }
}

}  // namespace fiscal::sintegra
