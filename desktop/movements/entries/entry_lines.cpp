/*
 * Calculates and keeps the tax lines of a posting, for entries and for exits, together with their
 * totals. A line goes through post: beforePost completes and checks it, asking the user where
 * needed, the line is stored, and afterPost recalculates and may offer or add a further line.
 * recalcTotais walks all the lines and also leaves behind what later steps use, such as the
 * remembered ICMS line, the anticipation base and the fixed-asset credit. The functions at the top
 * do the arithmetic without any state. EntryRunState outlives a single form and carries the fixed
 * rate and the notes.
 */
#include "entries/entry_lines.h"

#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <algorithm>

namespace fiscal::movements {

namespace {

// All begin with 2, the digit cfopDigit gives for a person from another state, so a purchase
// within the state never matches.
const QStringList kDifAliquotaCfops = {"2.91", "2.97", "2.92", "2.98", "2.551", "2.552", "2.556", "2.557"};
// CFOPs whose ICMS or IPI line asks for the anticipation line.
const QStringList kAntecipacaoCfops = {"2.102", "2.409", "2.113", "2.117",
                                       "2.118", "2.121", "2.152", "2.126"};
// The same for exits: asking for the line and giving its base.
const QStringList kAntecipacaoSaidaCfops = {"6.202", "6.209", "6.411"};
// CFOPs whose ICMS line gives the anticipation base in the totals.
const QStringList kAntecipacaoBaseCfops = {"2.102", "2.409", "2.113", "2.117", "2.118",
                                           "2.121", "2.152", "2.125", "2.126", "2.101"};

// A column enters the accounting value when its code starts with 1 or 3; any other code, an empty
// one included, leaves it out.
bool counts(const QString& code)
{
    return code.startsWith('1') || code.startsWith('3');
}

QString money(Currency value)
{
    return core::FormatCurr(QStringLiteral(",0.00"), value);
}

}  // namespace

AccountingFlags accountingFlags(const TaxInfo& tax)
{
    return {counts(tax.base), counts(tax.imposto), counts(tax.isentas), counts(tax.outras)};
}

// Without a positive rate there is no result, as opposed to a tax of zero. Callers then keep the
// tax already in the line, which lets a typed amount stand.
std::optional<Currency> lineTax(Currency base, Currency rate)
{
    if (rate <= Currency()) return std::nullopt;
    return Currency::percentOf(base, rate);
}

// Adds the margin to the base, applies the rate and takes off the ICMS already paid. A base of
// 1,000.00 with margin 40, rate 18 and own ICMS 120.00 gives 1,400.00, then 252.00, then 132.00.
Currency substitutionTax(Currency base, Currency margin, Currency rate, Currency ownIcms)
{
    // Works on the raw integers in 128 bits and divides once at the end, so rounding happens a
    // single time and the triple product has more room than 64 bits give.
    const __int128 scale = 100 * Currency::kOne;
    const __int128 num = static_cast<__int128>(base.raw()) * (scale + margin.raw()) * rate.raw();
    return Currency::fromRaw(static_cast<std::int64_t>(divRoundHalfAway(num, scale * scale))) - ownIcms;
}

// A tax of 180.00 with a discount of 10 percent becomes 162.00. A zero or negative tax or
// percentage returns the tax unchanged.
Currency discountedTax(Currency tax, Currency percent)
{
    if (tax <= Currency() || percent <= Currency()) return tax;
    return tax - core::RoundDecimals(2, Currency::percentOf(tax, percent));
}

// Starts from base and rate, not from the tax in the line, so applying the discount twice does not
// reduce it twice.
Currency exitDiscountedTax(const TaxLine& line, Currency percent)
{
    return discountedTax(Currency::percentOf(line.base, line.rate), percent);
}

// Only the CFOP classes 01 and 04 give a credit. For ICMS it is the rate applied to the other
// value, so 5,000.00 at 12 gives 600.00; for other kinds it is the tax of the line as it stands.
Currency fixedAssetCredit(const TaxLine& line, const QString& taxKind, const QString& cfopClass)
{
    if (cfopClass != "01" && cfopClass != "04") return {};
    if (taxKind == kind::Icms) {
        if (line.other > Currency() && line.rate > Currency())
            return core::RoundDecimals(2, Currency::percentOf(line.other, line.rate));
        return {};
    }
    return line.tax;
}

std::vector<Instalment> fixedAssetInstalments(Currency credit, int count, const QDate& entryDate)
{
    std::vector<Instalment> out;
    if (count <= 0) return out;
    // Dividing by count relies on the return above, which has already dealt with zero and negative
    // counts.
    const Currency value = core::RoundDecimals(2, credit / count);
    // Counting from the first of the month avoids short months: an entry on 31 January has its
    // first instalment due on 1 February.
    const QDate month(entryDate.year(), entryDate.month(), 1);
    for (int i = 1; i <= count; ++i) out.push_back({i, month.addMonths(i), value, credit});
    return out;
}

QString cfopDigit(const QString& personUf, const QString& branchUf)
{
    if (personUf == "EX") return "3";
    return personUf == branchUf ? "1" : "2";
}

QString exitCfopDigit(const QString& personUf, const QString& branchUf)
{
    if (personUf == "EX") return "7";
    return personUf == branchUf ? "5" : "6";
}

// Swaps the leading digit and keeps the four characters after it, so 1.102 with digit 2 becomes
// 2.102. Anything beyond five characters is cut off, and an empty code stays empty.
QString withCfopDigit(const QString& cfop, const QString& digit)
{
    if (cfop.isEmpty()) return cfop;
    return digit + cfop.mid(1, 4);
}

Currency originRate(const QString& personUf, Currency personExternalRate, const QString& branchUf,
                    Currency branchInternalRate)
{
    return personUf != branchUf ? personExternalRate : branchInternalRate;
}

QDate proposedEntryDate(const QDate& issue, const QString& personUf, const QString& branchUf)
{
    return personUf != branchUf ? issue.addDays(3) : issue;
}

// ---- Dialog models ---------------------------------------------------------

AutoCalculation::Memory& AutoCalculation::memory()
{
    // One memory for the whole program, so the values confirmed in one posting are offered again
    // in the next.
    static Memory m;
    return m;
}

// Base and tax come from the line, while rate and own ICMS come from the last confirmed values.
// The margin of the line wins unless it is zero. recompute runs last, once all its inputs are set.
SubstitutionValues AutoCalculation::prepare(const TaxLine& line)
{
    const Memory& m = memory();
    SubstitutionValues v;
    v.base = line.base;
    v.margin = line.margin.isZero() ? m.margin : line.margin;
    v.rate = m.rate;
    v.ownIcms = m.ownIcms;
    v.tax = line.tax;
    v.recompute();
    return v;
}

void AutoCalculation::remember(const SubstitutionValues& confirmed)
{
    memory() = {confirmed.rate, confirmed.margin, confirmed.ownIcms};
}

// Splits the total into a reduced base and the part taken out. With 1,000.00 and 30 percent the
// base is 700.00, and 300.00 goes to the other value for destination 0 or to the exempt value for
// 1. The accounting value is left for the caller to renew.
void applyBaseReduction(TaxLine& line, Currency total, Currency percent, int destination)
{
    const Currency reduced = total * percent / 100;
    line.base = total - reduced;
    if (destination == 0) line.other = reduced;
    if (destination == 1) line.exempt = reduced;
    if (auto t = lineTax(line.base, line.rate)) line.tax = *t;
}

// ---- Context ---------------------------------------------------------------

const TaxInfo* EntryContext::tax(int id) const
{
    // The pointer leads into entryTaxes, so it must not be kept across a change to that list. An
    // unknown number gives null.
    for (const TaxInfo& t : entryTaxes)
        if (t.id == id) return &t;
    return nullptr;
}

int EntryContext::taxIdOfKind(const QString& k) const
{
    for (const TaxInfo& t : entryTaxes)
        if (t.kind == k) return t.id;
    // Zero stands for a regime without this kind of tax; beforePost tests for it before offering a
    // line.
    return 0;
}

EntryRunState& EntryRunState::shared()
{
    static EntryRunState s;
    return s;
}

// Exits have a state of their own, so that a fixed rate set while typing exits does not reach
// entries.
EntryRunState& EntryRunState::sharedExit()
{
    static EntryRunState s;
    return s;
}

// ---- Lines -----------------------------------------------------------------

EntryLines::EntryLines(EntryContext context, EntryRunState& run) : context_(std::move(context)), run_(run)
{
    digit_ = digitFor(context_.personUf);
}

QString EntryLines::digitFor(const QString& personUf) const
{
    return isExit() ? exitCfopDigit(personUf, context_.branchUf) : cfopDigit(personUf, context_.branchUf);
}

// Takes stored lines as they are, without the questions and checks of post, and only renews the
// totals.
void EntryLines::load(std::vector<TaxLine> lines)
{
    lines_ = std::move(lines);
    openLine_.reset();
    recalcTotais();
}

QString EntryLines::kindOf(int taxId) const
{
    const TaxInfo* t = context_.tax(taxId);
    return t ? t->kind : QString();
}

QString EntryLines::classOf(const QString& cfop) const
{
    return context_.cfopClass.value(cfop.trimmed());
}

// Clearing the fixed rate leaves the current origin rate in place; the next setPerson works it out
// again.
void EntryLines::setFixedRate(std::optional<Currency> rate)
{
    run_.fixedRate = rate.has_value();
    if (rate) originRate_ = *rate;
}

// Brings the lines into step with a new person. Moving to another state turns 1.102 into 2.102 and
// gives ICMS and substitution lines the new origin rate. With a fixed rate only the person's data
// and the digit change, and the lines stay as typed.
void EntryLines::setPerson(const QString& uf, Currency externalRate, EntryLinesAsker& asker)
{
    context_.personUf = uf;
    context_.personExternalRate = externalRate;
    digit_ = digitFor(uf);
    if (run_.fixedRate) return;
    originRate_ = movements::originRate(uf, externalRate, context_.branchUf, context_.branchInternalRate);
    if (!core::IsBlank(remembered_.cfop)) remembered_.cfop = withCfopDigit(remembered_.cfop, digit_);
    // Goes by index and reads the size each time, because post may append an anticipation line and
    // so invalidate iterators and references.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        TaxLine line = lines_[i];
        setCfop(line, withCfopDigit(line.cfop, digit_));
        const QString k = kindOf(line.taxId);
        if (k == kind::Icms || k == kind::Subst) {
            line.rate = originRate_;
            calculaValorImposto(line);
        }
        // A line the user sends back for correction ends the walk there.
        if (!post(line, static_cast<int>(i), asker)) break;
    }
}

void EntryLines::setCfop(TaxLine& line, const QString& cfop) const
{
    line.cfop = cfop;
    line.accountingConfig = context_.accountingConfig.value(cfop.trimmed(), 0);
}

// Prepares a line from the last ICMS line's CFOP and base and the current origin rate: 1,000.00 at
// 18 starts with a tax of 180.00. The tax number is left to the caller.
TaxLine EntryLines::newLine() const
{
    TaxLine line;
    setCfop(line, remembered_.cfop);
    line.rate = originRate_;
    line.base = remembered_.base;
    line.fiscalDetail = 0;
    line.costCentre = 1;
    calculaValorImposto(line);
    return line;
}

void EntryLines::calculaValorImposto(TaxLine& line) const
{
    if (auto t = lineTax(line.base, line.rate)) line.tax = *t;
    calculaValorContabil(line);
}

void EntryLines::calculaValorContabil(TaxLine& line) const
{
    const TaxInfo* t = context_.tax(line.taxId);
    // A tax that does not count towards the accounting value leaves that field of the line as it
    // is, without setting it to zero.
    if (!t || !t->somaContabil) return;
    const AccountingFlags f = accountingFlags(*t);
    Currency v;
    if (f.base) v = core::RoundDecimals(2, v + line.base);
    if (f.tax) v = core::RoundDecimals(2, v + line.tax);
    if (f.exempt) v = core::RoundDecimals(2, v + line.exempt);
    if (f.other) v = core::RoundDecimals(2, v + line.other);
    line.accountingValue = v;
}

void EntryLines::checkValorImposto(TaxLine& line)
{
    calculaValorImposto(line);
    if (line.taxId == kImpostoAntecipacao) pendingNote_ = "ANTEC.ICMS " + money(line.tax);
}

// Completes the line in place before it is stored, and reports through the last three parameters
// which further line to offer. False means the user sent it back or cancelled a question, and the
// caller must then not store it.
bool EntryLines::beforePost(TaxLine& line, EntryLinesAsker& asker, bool recomputeTax, bool& askDif,
                            Currency& difBase, bool& askAntec)
{
    // The digit must agree with the person's state. An empty CFOP has no first character and so
    // counts as a mismatch too; the user may still accept the line as it is.
    if (line.cfop.left(1) != digit_ && asker.redoMismatchedCfop(line)) return false;
    if (line.accountingConfig == 0) line.accountingConfig = context_.accountingConfig.value(line.cfop.trimmed(), 0);
    const TaxInfo* info = context_.tax(line.taxId);
    TaxInfo none;
    if (context_.cfopWithDetail.contains(line.cfop.trimmed())) {
        const std::optional<int> detail = asker.fiscalDetail(info ? *info : none, line);
        if (!detail) return false;
        line.fiscalDetail = *detail;
    }
    // Without recalculation the given tax is kept. afterPost needs this for the anticipation line,
    // whose tax already has a credit deducted that base times rate would bring back.
    if (recomputeTax) checkValorImposto(line);
    else calculaValorContabil(line);

    const QString k = info ? info->kind : QString();
    const QString cfop = line.cfop.trimmed();
    // Remembers which ICMS line was posted last, so that recalcTotais can write the note of a
    // following substitution or anticipation onto it.
    if (k == kind::Icms) {
        hasLastIcms_ = true;
        lastIcmsRate_ = line.rate;
        lastIcmsCfop_ = line.cfop;
    }

    pendingNote_.clear();
    if (k == kind::Subst) {
        SubstitutionValues v = AutoCalculation::prepare(line);
        // While accumulating, the prepared values are taken without a question and are not
        // remembered as confirmed ones.
        if (!autoCalculation.accumulate) {
            const std::optional<SubstitutionValues> confirmed = asker.substitution(*info, line, v);
            if (!confirmed) return false;
            v = *confirmed;
            AutoCalculation::remember(v);
        }
        line.base = v.base;
        line.margin = v.margin;
        line.rate = v.rate;
        line.ownIcms = v.ownIcms;
        line.tax = v.tax;
        calculaValorContabil(line);
        pendingNote_ = "SUBST." + money(line.base) + " " + money(line.tax);
    } else if (k == kind::DifAliquota) {
        pendingNote_ = "DIF.ALIQ." + money(line.tax);
    } else if (k == kind::Antecipacao && !isExit()) {
        pendingNote_ = "ANTEC.ICMS " + money(line.tax);
    }

    askDif = askAntec = false;
    const QStringList& antecCfops = isExit() ? kAntecipacaoSaidaCfops : kAntecipacaoCfops;
    // The rate difference is assessed on the other value: with none there is
    // nothing to offer. Exits have no rate difference.
    if (!isExit() && k == kind::Icms && kDifAliquotaCfops.contains(cfop) &&
        context_.taxIdOfKind(kind::DifAliquota) != 0 && line.other > Currency()) {
        askDif = true;
        difBase = line.other;
    } else if ((k == kind::Icms || k == kind::Ipi) && antecCfops.contains(cfop) &&
               context_.taxIdOfKind(kind::Antecipacao) != 0) {
        askAntec = true;
    }
    return true;
}

// Runs a line through checking, storing and recalculation. An index outside the list, such as -1,
// appends the line; a valid one replaces that line.
bool EntryLines::post(TaxLine line, int index, EntryLinesAsker& asker, bool recomputeTax)
{
    bool askDif = false, askAntec = false;
    Currency difBase;
    // A line whose amounts the totals cannot hold is refused as a whole: the
    // range error reaches the user and the lines and every figure stay as
    // they were before it, so that no total is left half summed.
    const EntryLines before(*this);
    try {
        if (!beforePost(line, asker, recomputeTax, askDif, difBase, askAntec)) return false;
        // The grid's open line is the one being posted now.
        openLine_.reset();
        if (index < 0 || index >= static_cast<int>(lines_.size())) lines_.push_back(line);
        else lines_[index] = line;
        afterPost(askDif, difBase, askAntec, asker);
    } catch (const CurrencyRangeError&) {
        // The fields are put back one by one, so a member that posting starts to change needs its
        // own line here.
        lines_ = before.lines_;
        openLine_ = before.openLine_;
        digit_ = before.digit_;
        originRate_ = before.originRate_;
        remembered_ = before.remembered_;
        hasLastIcms_ = before.hasLastIcms_;
        lastIcmsRate_ = before.lastIcmsRate_;
        lastIcmsCfop_ = before.lastIcmsCfop_;
        pendingNote_ = before.pendingNote_;
        totals_ = before.totals_;
        runningSum_ = before.runningSum_;
        antecBase_ = before.antecBase_;
        antecCredit_ = before.antecCredit_;
        lastIpi_ = before.lastIpi_;
        creditTotal_ = before.creditTotal_;
        throw;
    }
    return true;
}

void EntryLines::afterPost(bool askDif, Currency difBase, bool askAntec, EntryLinesAsker& asker)
{
    // Has to come first: the offers below use the remembered CFOP, the anticipation base and its
    // credit, all of which this walk sets.
    recalcTotais();
    if (askDif) {
        TaxLine dif = newLine();
        dif.taxId = context_.taxIdOfKind(kind::DifAliquota);
        // The difference between the two rates without its sign: 12 against 18 gives 6, so another
        // value of 1,000.00 gives a tax of 60.00.
        dif.rate = (originRate_ - context_.branchInternalRate).abs();
        dif.base = difBase;
        calculaValorImposto(dif);
        // Only opened for the user, not stored. It joins the lines and the totals when it is
        // posted itself.
        openLine_ = dif;
        return;
    }
    if (!askAntec || !context_.entryDate.isValid() || context_.entryDate < kAntecipacaoDesde) return;
    const int antecId = context_.taxIdOfKind(kind::Antecipacao);
    // A posting carries one anticipation line that is brought up to date, so posting a second ICMS
    // line does not add another. An existing line keeps its rate and CFOP.
    auto found = std::find_if(lines_.begin(), lines_.end(), [&](const TaxLine& l) { return l.taxId == antecId; });
    TaxLine antec;
    int index = -1;
    if (found != lines_.end()) {
        antec = *found;
        index = static_cast<int>(found - lines_.begin());
    } else {
        antec = newLine();
        antec.taxId = antecId;
        antec.rate = context_.branchInternalRate;
    }
    antec.base = antecBase_;
    // The tax on the full base less the ICMS already in the line: 1,000.00 at 18 is 180.00, and
    // with a credit of 120.00 leaves 60.00.
    antec.tax = Currency::percentOf(antec.base, antec.rate) - antecCredit_;
    bool dif = false, ant = false;
    Currency base;
    // Kept without the after-post step, so that it starts no recalculation.
    if (!beforePost(antec, asker, false, dif, base, ant)) {
        openLine_ = antec;
        return;
    }
    if (index < 0) lines_.push_back(antec);
    else lines_[index] = antec;
    // An exit's header totals include the anticipation line at once.
    if (isExit()) recalcTotais();
}

void EntryLines::remove(int index)
{
    if (index < 0 || index >= static_cast<int>(lines_.size())) return;
    const TaxLine& line = lines_[index];
    // Exits keep no notes between forms.
    if (!isExit()) {
        // Read before the erase below, since line refers to the element that is about to go.
        run_.lastDeletedKind = kindOf(line.taxId);
        if (line.taxId == kImpostoAntecipacao) run_.note.clear();
        else run_.note = pendingNote_;
    }
    lines_.erase(lines_.begin() + index);
    recalcTotais();
}

// Works out every total from the lines alone, starting from zero, so it can be called again at
// will. A line whose tax is unknown to the context is left out entirely.
HeaderTotals EntryLines::recalcTotais()
{
    const bool exit = isExit();
    totals_ = {};
    runningSum_ = creditTotal_ = Currency();
    // An exit keeps the anticipation figures and the last IPI value of the
    // previous recalculation until a line sets them.
    if (!exit) antecBase_ = antecCredit_ = lastIpi_ = Currency();
    const QStringList& antecBaseCfops = exit ? kAntecipacaoSaidaCfops : kAntecipacaoBaseCfops;
    bool simbahia = false;
    Currency simbahiaRate;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        TaxLine& line = lines_[i];
        const TaxInfo* info = context_.tax(line.taxId);
        if (!info) continue;
        if (info->somaContabil) runningSum_ += line.accountingValue;
        // Once the anticipation line has been deleted, the note it left on the ICMS line goes as
        // well.
        if (!exit && core::IsBlank(run_.note) && line.taxId == kImpostoIcms &&
            run_.lastDeletedKind == kind::Antecipacao)
            line.note.clear();

        const QString& k = info->kind;
        if (k == kind::Icms) {
            // The last posted line is recognised by rate and CFOP, not by position, because
            // positions change when lines are removed.
            const bool lastIcms = hasLastIcms_ && line.rate == lastIcmsRate_ && line.cfop == lastIcmsCfop_;
            if (exit && !core::IsBlank(pendingNote_) && lastIcms) {
                // An exit writes the note into this line itself.
                line.note = pendingNote_;
                pendingNote_.clear();
                hasLastIcms_ = false;
            } else if (!exit && !core::IsBlank(pendingNote_) && (lastIcms || line.taxId == kImpostoIcms)) {
                // The note belongs on the last posted ICMS line; the walk
                // itself goes on line by line so that no line counts twice.
                TaxLine* target = &line;
                if (hasLastIcms_) {
                    for (TaxLine& l : lines_)
                        if (l.cfop == lastIcmsCfop_ && l.rate == lastIcmsRate_) {
                            target = &l;
                            break;
                        }
                }
                target->note = pendingNote_;
                pendingNote_.clear();
                hasLastIcms_ = false;
            }
            totals_.icms += line.tax;
            // Overwritten at each ICMS line, so the last one in the list is what newLine builds
            // on.
            remembered_ = {line.taxId, line.cfop, line.base};
            if (run_.fixedRate) originRate_ = line.rate;
            if (antecBaseCfops.contains(line.cfop.trimmed())) {
                if (!line.base.isZero() || !context_.regimeHasSimbahia) {
                    // Assigned and not added up: the last ICMS line with a matching CFOP gives
                    // both the base and the credit.
                    antecBase_ = line.base + line.exempt + line.other;
                    antecCredit_ = line.tax;
                } else {
                    // Only noted here, because the IPI line needed for the credit may come later
                    // in the list.
                    simbahia = true;
                    if (line.other > Currency() && line.rate > Currency()) {
                        antecBase_ = line.other;
                        simbahiaRate = line.rate;
                    }
                }
            }
            if (!exit) creditTotal_ += fixedAssetCredit(line, k, classOf(line.cfop));
        } else if (k == kind::Subst) {
            totals_.subst += line.tax;
        } else if (k == kind::Ipi) {
            totals_.ipi += line.tax;
            lastIpi_ = line.tax;
        } else if (k == kind::DifAliquota && !exit) {
            creditTotal_ += fixedAssetCredit(line, k, classOf(line.cfop));
        } else {
            // Takes in what has no total of its own, including the anticipation and, for exits, a
            // rate difference.
            totals_.outro += line.tax;
        }
    }
    totals_.valorContabil = runningSum_;
    // With another value of 1,000.00, an IPI of 50.00 and a rate of 10, the credit is 10 percent
    // of 950.00, that is 95.00.
    if (simbahia) antecCredit_ = core::RoundDecimals(2, Currency::percentOf(antecBase_ - lastIpi_, simbahiaRate));
    return totals_;
}

// Puts the gap between the typed value and the sum of the lines into the other value of an ICMS
// line: 1,000.00 typed against 950.00 gives 50.00. The parameter must contain S for exits or E for
// entries, else nothing happens.
void EntryLines::typedAccountingValue(Currency typed, const QString& parDiferencaContabil)
{
    if (isExit()) {
        if (!parDiferencaContabil.contains('S') || typed == runningSum_) return;
        const int first = firstIcmsIndex();
        if (first < 0) return;
        TaxLine& line = lines_[static_cast<std::size_t>(first)];
        line.other = (runningSum_ - typed).abs();
        calculaValorContabil(line);
        return;
    }
    if (!parDiferencaContabil.contains('E') || typed == runningSum_) return;
    const Currency difference = (runningSum_ - typed).abs();
    for (TaxLine& line : lines_) {
        if (kindOf(line.taxId) != kind::Icms) continue;
        line.other = difference;
        calculaValorContabil(line);
    }
}

int EntryLines::firstIcmsIndex() const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (kindOf(lines_[i].taxId) == kind::Icms) return static_cast<int>(i);
    return -1;
}

// Stores the line without checks, questions or new totals, so the caller has to call recalcTotais
// when amounts changed. An index outside the list is ignored.
void EntryLines::replace(int index, const TaxLine& line)
{
    if (index < 0 || index >= static_cast<int>(lines_.size())) return;
    lines_[static_cast<std::size_t>(index)] = line;
}

}  // namespace fiscal::movements
