/*
 * Computes the tax and accounting value of a service invoice's tax lines and keeps the header
 * totals in step with them. A posted line goes through calculaValorImposto, then
 * calculaValorContabil, then recalcTotais, which rebuilds the sums from the whole list and
 * remembers the last ISS line for newLine and recalcPisCofins. A line whose tax is not in the tax
 * list adds nothing to the totals. load and replace store lines without summing them, so
 * recalcTotais has to run before the totals are read.
 */
#include "services/service_lines.h"

#include "utils/sys_utils.h"

namespace fiscal::movements {

Currency serviceLineTax(Currency base, Currency rate)
{
    // Both carry four decimals: the product has eight, and the hundred of
    // the percent two more; six places are cut to the money type's four.
    const __int128 product = static_cast<__int128>(base.raw()) * rate.raw();
    const __int128 divisor = static_cast<__int128>(Currency::kOne) * 100;
    // Division cuts toward zero and the remainder keeps the product's sign, so its absolute value
    // is tested and the step goes away from zero. On an exact half only an odd q moves: base 0.03
    // at rate 0.5 is 300 x 5000 = 1,500,000, so q is 1 with a half left and becomes 0.0002, while
    // base 0.01 leaves q at 0.
    __int128 q = product / divisor;
    const __int128 rest = product % divisor;
    const __int128 twice = (rest < 0 ? -rest : rest) * 2;
    if (twice > divisor || (twice == divisor && (q % 2) != 0)) q += product < 0 ? -1 : 1;
    return Currency::fromRaw(static_cast<std::int64_t>(q));
}

ServiceLines::ServiceLines(std::vector<TaxInfo> taxes, WithholdingRates rates, QString issKind)
    : taxes_(std::move(taxes)), rates_(rates), issKind_(std::move(issKind))
{
}

// The pointer leads into taxes_, so it must not be kept across setTaxes.
const TaxInfo* ServiceLines::tax(int id) const
{
    for (const TaxInfo& t : taxes_)
        if (t.id == id) return &t;
    return nullptr;
}

int ServiceLines::taxIdOfKind(const QString& kind) const
{
    for (const TaxInfo& t : taxes_)
        if (t.kind == kind) return t.id;
    return 0;
}

QString ServiceLines::kindOf(int taxId) const
{
    const TaxInfo* t = tax(taxId);
    return t ? t->kind : QString();
}

void ServiceLines::load(std::vector<TaxLine> lines, Currency headerValue)
{
    lines_ = std::move(lines);
    computed_ = headerValue;
}

void ServiceLines::valorAliquota(TaxLine& line) const
{
    const QString k = kindOf(line.taxId);
    if (k == service_kind::Irrf) line.rate = rates_.irrf;
    else if (k == service_kind::Pis) line.rate = rates_.pis;
    else if (k == service_kind::Inss) line.rate = rates_.inss;
    else if (k == service_kind::Cofins) line.rate = rates_.cofins;
    else if (k == service_kind::Csll) line.rate = rates_.csll;
}

void ServiceLines::calculaValorImposto(TaxLine& line) const
{
    // With a zero rate the line keeps the tax it already had.
    if (line.rate > Currency()) line.tax = serviceLineTax(line.base, line.rate);
}

void ServiceLines::calculaValorContabil(TaxLine& line) const
{
    const TaxInfo* t = tax(line.taxId);
    if (!t || !t->somaContabil) return;
    const AccountingFlags f = accountingFlags(*t);
    // Rounding follows each addition, which can differ from rounding the sum once: 10.004 plus
    // 0.504 gives 10.00, then 10.50, not 10.51.
    Currency v;
    if (f.base) v = core::RoundDecimals(2, v + line.base);
    if (f.tax) v = core::RoundDecimals(2, v + line.tax);
    if (f.exempt) v = core::RoundDecimals(2, v + line.exempt);
    if (f.other) v = core::RoundDecimals(2, v + line.other);
    line.accountingValue = v;
}

TaxLine ServiceLines::newLine() const
{
    TaxLine l;
    l.cfop.clear();
    l.rate = remembered_.rate;
    l.base = remembered_.base;
    calculaValorImposto(l);
    return l;
}

void ServiceLines::post(TaxLine line, int index, bool recomputeTax)
{
    // The tax comes first because the accounting value may include it, and the totals last because
    // they sum the stored lines.
    if (recomputeTax) calculaValorImposto(line);
    calculaValorContabil(line);
    if (index >= 0 && index < static_cast<int>(lines_.size())) lines_[static_cast<std::size_t>(index)] = line;
    else lines_.push_back(line);
    recalcTotais();
}

void ServiceLines::remove(int index)
{
    if (index < 0 || index >= static_cast<int>(lines_.size())) return;
    lines_.erase(lines_.begin() + index);
    recalcTotais();
}

void ServiceLines::replace(int index, const TaxLine& line)
{
    if (index >= 0 && index < static_cast<int>(lines_.size())) lines_[static_cast<std::size_t>(index)] = line;
}

ServiceTotals ServiceLines::recalcTotais()
{
    ServiceTotals t;
    computed_ = Currency();
    // Unlike lastIssBase_, remembered_ is not reset, so a list that lost its ISS line still offers
    // the old rate and base to new lines.
    lastIssBase_.reset();
    for (const TaxLine& l : lines_) {
        const TaxInfo* info = tax(l.taxId);
        if (!info) continue;
        computed_ += l.accountingValue;
        if (info->kind == issKind_) {
            t.iss += l.tax;
            remembered_ = Remembered{l.taxId, l.rate, l.base};
            lastIssBase_ = l.base;
        } else if (info->kind == service_kind::Irrf) {
            t.irrf += l.tax;
        } else {
            t.outro += l.tax;
            if (info->kind == service_kind::Pis) t.pisRetido += l.tax;
            else if (info->kind == service_kind::Cofins) t.cofinsRetido += l.tax;
        }
    }
    t.valorContabil = computed_;
    totals_ = t;
    return t;
}

bool ServiceLines::recalcPisCofins(Currency itemTotal)
{
    if (!lines_.empty()) return false;
    const int iss = taxIdOfKind(issKind_);
    if (iss == 0) return false;
    TaxLine l;
    l.taxId = iss;
    l.base = itemTotal;
    l.rate = remembered_.rate;
    post(l, -1, true);
    return true;
}

void ServiceLines::typedAccountingValue(Currency typed, const QString& parDiferencaContabil)
{
    if (!parDiferencaContabil.contains(QLatin1Char('I')) || typed == computed_) return;
    const Currency difference = computed_ > typed ? computed_ - typed : typed - computed_;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (kindOf(lines_[i].taxId) != service_kind::Iss) continue;
        lines_[i].other = difference;
        calculaValorContabil(lines_[i]);
    }
    // Set last and outside recalcTotais; the next recalcTotais puts the sum of the lines back
    // here.
    totals_.valorContabil = typed;
}

bool ServiceLines::discount(int index, const QString& percentText)
{
    if (index < 0 || index >= static_cast<int>(lines_.size())) return false;
    const std::optional<Currency> percent = Currency::parse(percentText.trimmed());
    if (!percent) return false;
    TaxLine& l = lines_[static_cast<std::size_t>(index)];
    // Starting again from base and rate keeps a second discount from stacking on the first, as
    // long as the rate is above zero.
    calculaValorImposto(l);
    l.tax = discountedTax(l.tax, *percent);
    calculaValorContabil(l);
    recalcTotais();
    return true;
}

}  // namespace fiscal::movements
