#pragma once
// The posting forms whose tax lines go through the entry line engine (the
// entry and the exit), written once on the shared posting form: the header
// with its freight fields, the person's part of the lines' context, the CFOP
// digit and the origin rate, the tax lines with their discount, base
// reduction and fixed rate, the header totals, the PIS/COFINS rows by
// product, and the lines' save. The entry and exit forms keep on top what is
// theirs (the instalments; the printer, grand total and transfer).

#include "entries/entry_posting.h"
#include "entries/posting_form.h"

#include <memory>
#include <optional>

namespace fiscal::movements {

struct TaxPostingKind : PostingKind {
    PostingSide side = PostingSide::Entry;
    QString productTable;     // ITEM_ENTRADA
    QString productSuffix;    // "_E" of the product's PIS/COFINS columns
    QString cfopType;         // CF_TIPO of the CFOPs offered
    const char* dateLabel = "";
    const char* transferLabel = "";
    // Exit lines keep the substitution flags of PIS, COFINS and IPI.
    bool substitutionFlags = false;
    // The person's part of the context is read once per person and document
    // (the entry) or each time the lines are reset (the exit).
    bool personReadOnce = false;
};

class TaxPostingForm : public PostingForm {
public:
    ~TaxPostingForm() override;

    const TaxPostingKind& taxKind() const { return taxKind_; }

    // Creation: the lookups, the branch values in force at the first day of
    // the working month, the remembered values of the automatic calculation.
    void Initialize() override;

    core::TDetailQuery qryItemProduto;  // ITEM_ENTRADA or ITEM_SAIDA
    core::TSysQuery qryRepCarga;        // freight senders and receivers (type "3")
    core::TSysQuery qryCodFiscal;       // the kind's CFOPs

    EntryLines& lines() { return *lines_; }
    const EntryLines& lines() const { return *lines_; }

    // ---- Header ----
    // The person's description and state into the header and, when asked,
    // the CFOP digit and origin rate on the lines.
    void CarregaDadosPessoa(bool updateRates);
    QString DefineDigitoCFOP() const;
    void AtualizaAliquotaUF();
    // "Transferência de :" (or "para :") text of a branch.
    QString FilialText(int branch) const;

    // ---- Tax lines (each puts the header into edit first) ----
    TaxLine NewLine() const;
    // False when the user sent the line back (nothing kept).
    bool PostLine(const TaxLine& line, int index, bool recomputeTax = true);
    // Title buttons of the grid.
    void DiscountTax(int index, const QString& percentText);
    // The rate title: off when on; on with a typed rate.
    bool FixedRate() const;
    void SetFixedRate(std::optional<Currency> rate);
    void ReduceBase(int index, Currency total, Currency percent, int destination);

    // ---- PIS/COFINS rows (the current row of qryItemProduto) ----
    void AppendProduct();
    bool LocalizaProduto(int product) override;

    void SaveRecord() override;
    void LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues) override;
    void RefreshDetails() override;
    void PostDetails() override;

protected:
    TaxPostingForm(const TaxPostingKind& kind, core::FormContext context, bool rightsPresent, int rights,
                   core::TsysDataModules_Fiscal& fiscal, EntryRunState& run);

    // The header's fields: the kind's own between the document's species
    // and its accounting value.
    void describeHeader(std::initializer_list<posting::FieldSpec> own);
    // The lines, the PIS/COFINS rows and the lookups, the kind's own
    // details and lookups among them.
    void describeDetails(std::initializer_list<core::TSysQuery*> ownDetails,
                         std::initializer_list<core::TSysQuery*> ownLookups);

    virtual EntryLinesAsker& linesAsker() const = 0;
    // A new header, an edit begun, a field of the kind's own changed.
    virtual void headerInserted() {}
    virtual void headerEdited() {}
    virtual void ownFieldChanged(core::TField&) {}
    // The kind's lookups and branch values in Initialize.
    virtual void initializeOwn() {}
    // Asked before the save's transaction; false stops the save.
    virtual bool mayStartSave() { return true; }
    virtual bool askBeforeSave() { return true; }
    virtual void writeLine(db::Connection& db, int id, const TaxLine& line);
    int lineCount() const override { return static_cast<int>(lines_->lines().size()); }
    void removeLine(int index) override { lines_->remove(index); }
    void recalcLines() override { lines_->recalcTotais(); }
    void showTotals() override;

    void resetLines(const std::vector<TaxLine>& stored);

    const TaxPostingKind& taxKind_;
    EntryRunState& run_;
    std::unique_ptr<EntryLines> lines_;
    // The CFOPs, the accounting configurations and the branch values, read
    // once per form; each posting adds its person's part.
    EntryContext baseContext_;

private:
    void fieldChanged(core::TField& field);
    void afterInsert();
    // The person's part of the lines' context into c: read when the person
    // changed or a new document began, else the one read for it.
    void personContext(int person, EntryContext& c, bool fresh);

    EntryContext personRead_;
    std::optional<int> personReadFor_;
    bool newDocument_ = true;
};

}  // namespace fiscal::movements
