#pragma once
// The tax lines of an entry posting without any window: each line's tax and
// accounting value, the checks before a line is kept, the extra lines the
// form adds by itself (rate difference, anticipation), the notes written on
// the ICMS line, the header totals and the fixed-asset ICMS credit with its
// instalments. The entry form binds its grid to this; the user's answers come
// through EntryLinesAsker so that tests can give them.

#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace fiscal::movements {

// Tax kinds (IM_TIPO) the lines treat specially.
namespace kind {
inline const QString Subst = QStringLiteral("00");
inline const QString DifAliquota = QStringLiteral("01");
inline const QString Icms = QStringLiteral("02");
inline const QString Ipi = QStringLiteral("03");
inline const QString Simbahia = QStringLiteral("10");
inline const QString Antecipacao = QStringLiteral("13");
}  // namespace kind

// Fixed rows of the tax registry.
inline constexpr int kImpostoIcms = 5;
inline constexpr int kImpostoAntecipacao = 19;

// Postings dated from this day on get the automatic anticipation line.
inline const QDate kAntecipacaoDesde(2004, 3, 1);

struct TaxInfo {
    int id = 0;
    QString kind;  // IM_TIPO
    QString description;
    // IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS: "1" or "3" counts here.
    QString base, imposto, isentas, outras;
    // SomaValorContabil of the tax for the company and the posting's person.
    bool somaContabil = true;
};

struct AccountingFlags {
    bool base = false, tax = false, exempt = false, other = false;
};
AccountingFlags accountingFlags(const TaxInfo& tax);

struct TaxLine {
    QString cfop;  // ID_CODIGO_FISCAL
    int taxId = 0;
    Currency base, rate, tax, exempt, other;
    QString note;  // IT_OBSERVACAO
    int costCentre = 1;
    int accountingConfig = 0;
    Currency accountingValue;
    Currency margin;   // IT_TVA
    Currency ownIcms;  // IT_VALOR_ICMS
    int fiscalDetail = 0;
    // Exit lines only: IT_SUB_COFINS, IT_SUB_PIS, IT_SUB_IPI.
    QString subCofins = QStringLiteral("N"), subPis = QStringLiteral("N"), subIpi = QStringLiteral("S");
    bool operator==(const TaxLine&) const = default;
};

// Which posting the lines belong to.
enum class PostingSide { Entry, Exit };

struct HeaderTotals {
    Currency icms, subst, ipi, outro, valorContabil;
    bool operator==(const HeaderTotals&) const = default;
};

// ---- Formulas --------------------------------------------------------------

// base x rate / 100 at four decimals; nothing while the rate is not above 0.
std::optional<Currency> lineTax(Currency base, Currency rate);
// (base x margin / 100 + base) x rate / 100 - own ICMS, exact to four decimals.
Currency substitutionTax(Currency base, Currency margin, Currency rate, Currency ownIcms);
// The tax less the typed discount percent rounded to cents; unchanged unless
// both are above 0.
Currency discountedTax(Currency tax, Currency percent);
// An exit's discount prompt first recomputes the tax as base x rate / 100.
Currency exitDiscountedTax(const TaxLine& line, Currency percent);
// Fixed-asset credit of a line on a CFOP of the class.
Currency fixedAssetCredit(const TaxLine& line, const QString& taxKind, const QString& cfopClass);

struct Instalment {
    int number = 0;
    QDate due;
    Currency value;
    Currency total;
};
// n instalments of the credit rounded to cents, due on the first day of each
// following month; the rounding remainder stays unspread.
std::vector<Instalment> fixedAssetInstalments(Currency credit, int count, const QDate& entryDate);

// "1" same state as the branch, "2" another state, "3" abroad ("EX").
QString cfopDigit(const QString& personUf, const QString& branchUf);
// "5" same state, "6" another state, "7" abroad.
QString exitCfopDigit(const QString& personUf, const QString& branchUf);
QString withCfopDigit(const QString& cfop, const QString& digit);
// The interstate rate of a person of another state or abroad, the branch's
// internal rate for a person of its own state.
Currency originRate(const QString& personUf, Currency personExternalRate, const QString& branchUf,
                    Currency branchInternalRate);
// The entry date proposed from the issue date.
QDate proposedEntryDate(const QDate& issue, const QString& personUf, const QString& branchUf);

// ---- Dialog models ---------------------------------------------------------

struct SubstitutionValues {
    Currency base, margin, rate, ownIcms, tax;
    void recompute() { tax = substitutionTax(base, margin, rate, ownIcms); }
    bool operator==(const SubstitutionValues&) const = default;
};

// The automatic calculation of a substitution line with the values it
// remembers for the next one. The remembered values are shared by every
// posting form of the run and reset when one is created.
class AutoCalculation {
public:
    struct Memory {
        Currency rate, margin, ownIcms;
    };
    static Memory& memory();
    static void resetMemory() { memory() = Memory{}; }

    static SubstitutionValues prepare(const TaxLine& line);
    // The dialog is skipped while accumulating: the prepared values are taken.
    bool accumulate = false;
    // Confirmed values are remembered unless accumulating.
    static void remember(const SubstitutionValues& confirmed);
};

// Base reduction: the line's total (base + exempt + other) less the percent
// becomes the base; the reduced part goes to the other (0) or exempt (1)
// value, or nowhere (-1).
void applyBaseReduction(TaxLine& line, Currency total, Currency percent, int destination);

// ---- The lines of one posting -----------------------------------------------

struct EntryContext {
    PostingSide side = PostingSide::Entry;
    // For an exit: the exit tax list.
    std::vector<TaxInfo> entryTaxes;   // the entry tax list of the regime
    bool regimeHasSimbahia = false;    // the regime's whole list has a kind "10"
    QHash<QString, QString> cfopClass;  // CF_CLASSE_FISCAL by CFOP
    QSet<QString> cfopWithDetail;       // CF_DETALHE_FISCAL "S"
    // The company's first accounting configuration of each CFOP.
    QHash<QString, int> accountingConfig;
    QString branchUf;
    Currency branchInternalRate;  // UF_ALIQUOTA_INT of the branch
    QString personUf;
    Currency personExternalRate;  // UF_ALIQUOTA_EXT of the person's state
    QDate entryDate;              // LA_ENTRADA, or LA_SAIDA of an exit
    // Whose regime the tax lists are: the form's company and branch at its
    // working month, whatever the settings chose since.
    int company = 0;
    int branch = 0;
    QDate month;

    const TaxInfo* tax(int id) const;
    int taxIdOfKind(const QString& kind) const;  // 0 when none
};

// State shared by all entry forms of the run.
struct EntryRunState {
    bool fixedRate = false;
    QString note;
    QString lastDeletedKind;
    static EntryRunState& shared();
    // The exit forms' own: only their fixed-rate switch is used.
    static EntryRunState& sharedExit();
};

class EntryLinesAsker {
public:
    virtual ~EntryLinesAsker() = default;
    // "Código Fiscal incompatível com o Pessoa , deseja refazer ?": true aborts.
    virtual bool redoMismatchedCfop(const TaxLine& line) = 0;
    // The chosen fiscal detail (0 none); nullopt when cancelled.
    virtual std::optional<int> fiscalDetail(const TaxInfo& tax, const TaxLine& line) = 0;
    // The confirmed substitution values; nullopt when cancelled. Called only
    // when the dialog is shown (not while accumulating).
    virtual std::optional<SubstitutionValues> substitution(const TaxInfo& tax, const TaxLine& line,
                                                           const SubstitutionValues& prepared) = 0;
};

class EntryLines {
public:
    EntryLines(EntryContext context, EntryRunState& run = EntryRunState::shared());

    EntryContext& context() { return context_; }
    const std::vector<TaxLine>& lines() const { return lines_; }
    // Lines loaded from the database, taken as they are.
    void load(std::vector<TaxLine> lines);

    // The person changed: the CFOP digit and, unless the rate is fixed, the
    // origin rate, every line's CFOP digit and the ICMS and substitution
    // lines' rate and tax; the lines go through the full checks again.
    void setPerson(const QString& uf, Currency externalRate, EntryLinesAsker& asker);
    QString expectedDigit() const { return digit_; }
    bool isExit() const { return context_.side == PostingSide::Exit; }
    // The entry digit the receiving branch of a transfer of this exit uses.
    QString entryDigit() const { return cfopDigit(context_.personUf, context_.branchUf); }
    Currency originRate() const { return originRate_; }
    void setOriginRate(Currency rate) { originRate_ = rate; }
    // The fixed-rate switch: on with a typed rate, off with nullopt.
    void setFixedRate(std::optional<Currency> rate);

    // A new line with the defaults the remembered ICMS line gives.
    TaxLine newLine() const;
    // A new CFOP on the line brings its first accounting configuration.
    void setCfop(TaxLine& line, const QString& cfop) const;
    void calculaValorImposto(TaxLine& line) const;
    // Only when the tax counts in the accounting value for the person.
    void calculaValorContabil(TaxLine& line) const;

    // Checks and keeps the line (index -1 appends). False when the user
    // aborted: nothing is kept. A rate-difference line the form asks for
    // is then in openLine(), for the user to complete and post.
    // recomputeTax: the base or rate was typed, so the tax follows them.
    bool post(TaxLine line, int index, EntryLinesAsker& asker, bool recomputeTax = true);
    const std::optional<TaxLine>& openLine() const { return openLine_; }
    void discardOpenLine() { openLine_.reset(); }
    void remove(int index);

    HeaderTotals recalcTotais();
    const HeaderTotals& totals() const { return totals_; }
    Currency fixedAssetCreditTotal() const { return creditTotal_; }
    Currency runningSum() const { return runningSum_; }
    Currency antecipacaoBase() const { return antecBase_; }
    Currency antecipacaoCredito() const { return antecCredit_; }
    QString pendingNote() const { return pendingNote_; }

    // The accounting value typed in the header, with the branch parameter
    // PAR_DIFERENCA_CONTABIL: a difference from the lines goes into the
    // other value of every ICMS line.
    // An exit's parameter asks "S", and only its first ICMS line changes.
    void typedAccountingValue(Currency typed, const QString& parDiferencaContabil);
    // The first ICMS line, -1 when none.
    int firstIcmsIndex() const;
    // A line replaced as it is, without the line checks (the form's own
    // re-posting: an exit's ECF note or accounting difference).
    void replace(int index, const TaxLine& line);

    // The automatic-calculation dialog's own choice, kept with the form.
    AutoCalculation autoCalculation;

    struct Remembered {
        int taxId = 0;
        QString cfop;
        Currency base;
    };
    const Remembered& remembered() const { return remembered_; }
    // The next posting's lines start from the last posting's ICMS line.
    void setRemembered(const Remembered& r) { remembered_ = r; }

private:
    bool beforePost(TaxLine& line, EntryLinesAsker& asker, bool recomputeTax, bool& askDif, Currency& difBase,
                    bool& askAntec);
    void checkValorImposto(TaxLine& line);
    void afterPost(bool askDif, Currency difBase, bool askAntec, EntryLinesAsker& asker);
    QString kindOf(int taxId) const;
    QString digitFor(const QString& personUf) const;
    QString classOf(const QString& cfop) const;

    EntryContext context_;
    EntryRunState& run_;
    std::vector<TaxLine> lines_;
    std::optional<TaxLine> openLine_;
    QString digit_;
    Currency originRate_;
    Remembered remembered_;
    bool hasLastIcms_ = false;
    Currency lastIcmsRate_;
    QString lastIcmsCfop_;
    QString pendingNote_;
    HeaderTotals totals_;
    Currency runningSum_, antecBase_, antecCredit_, lastIpi_, creditTotal_;
};

}  // namespace fiscal::movements
