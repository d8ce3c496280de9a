#pragma once
// The rules of the entry posting form on the base data-entry form: the
// header kept in defTable with its validation commands, the tax lines
// through the headless line engine, the PIS/COFINS rows and the fixed-asset
// instalments as cached details, the save's checks and the month's
// assessment reset, all written in the base form's one save transaction.
// Questions the save needs (redo the instalments) are asked before that
// transaction starts. The window only binds and forwards.

#include "entries/entry_posting.h"

#include "forms/data_entry.h"

#include <memory>
#include <optional>

namespace fiscal::movements {

class EntryForm : public core::DataEntryForm {
public:
    EntryForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
              EntryRunState& run = EntryRunState::shared());
    ~EntryForm() override;

    // Creation: the lookups, the branch values in force at the first day of
    // the working month, the remembered values of the automatic calculation.
    void Initialize() override;
    // The questions of the lines and of the save; the form has none until
    // one is given (the window gives its dialogs, tests their answers).
    void setAsker(EntryPostingAsker* asker) { asker_ = asker; }

    core::TsysDataModules_Fiscal& fiscal() const { return fiscal_; }
    int company() const;
    int branch() const;

    // Details and lookups.
    core::TDetailQuery qryItem;                 // the lines as stored; the engine keeps them while editing
    core::TDetailQuery qryItemProduto;          // ITEM_ENTRADA
    core::TDetailQuery QryParcela_imobilizado;  // PARCELA_IMOBILIZADO
    core::TSysQuery qryRepresentante;           // persons of types "0" and "1"
    core::TSysQuery qryRepCarga;                // freight senders and receivers (type "3")
    core::TSysQuery qryCodFiscal;               // entry CFOPs
    core::TSysQuery qryProduto;                 // the company's products
    core::TSysQuery qryCentroCusto;             // the company's cost centres
    core::TSysStoredProc spParcela;

    EntryLines& lines() { return *lines_; }
    const EntryLines& lines() const { return *lines_; }
    const QString& parDiferencaContabil() const { return parDiferencaContabil_; }

    // ---- Header ----
    // The person's description and state into the header and, when asked,
    // the CFOP digit and origin rate on the lines.
    void CarregaDadosPessoa(bool updateRates);
    QString DefineDigitoCFOP();
    void AtualizaAliquotaUF();
    // Leaving the issue date: the entry date proposed from it.
    void editEmissaoExit();
    // The accounting value typed in the header.
    void defTableLA_VALOR_CONTABILSetText(const QString& text);
    // "Transferência de :" text of an issuing branch.
    QString FilialText(int branch) const;
    QString RecordCaption() const;
    // The freight tabs are shown for transport documents only.
    bool FreightVisible() const;
    bool IsImported() const;
    // Enter on the header with no lines: a first line from the remembered
    // ICMS line, when there is one. The line is left open for the user.
    std::optional<TaxLine> RememberedFirstLine() const;
    // Lines without a tax go before the save from the accounting value.
    void ExcluiLinhasSemImposto();

    // ---- Tax lines (each puts the header into edit first) ----
    TaxLine NewLine() const;
    // False when the user sent the line back (nothing kept).
    bool PostLine(const TaxLine& line, int index, bool recomputeTax = true);
    void DeleteLine(int index);
    // Title buttons of the grid.
    void DiscountTax(int index, const QString& percentText);
    // The rate title: off when on; on with a typed rate.
    bool FixedRate() const;
    void SetFixedRate(std::optional<Currency> rate);
    void ReduceBase(int index, Currency total, Currency percent, int destination);
    void RecalcTotais();

    // ---- PIS/COFINS rows (the current row of qryItemProduto) ----
    void AppendProduct();
    // The product's rates, tax situations and origin into the row; false
    // when the product is not found.
    bool LocalizaProduto(int product);

    // ---- Instalments ----
    // Asks before redoing existing ones; without a number of instalments
    // says so and the posting is saved without them.
    void GeraParcelasImobilizado();

    // The id given to the last posting inserted, 0 before any.
    int LastInsertedId() const { return lastInsertedId_; }
    // The control the out-of-month warning focuses (the entry date box).
    QObject* entryDateControl = nullptr;

    void SaveRecord() override;
    void LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues) override;
    void RefreshDetails() override;
    void PostDetails() override;
    void DatabaseDelete() override;
    void AfterDatabaseInsert() override;

protected:
    void defTableBeforePost() override;

private:
    EntryPostingAsker& asker() const;
    void describeTable();
    void describeDetails();
    void fieldChanged(core::TField& field);
    void productFieldChanged(core::TField& field);
    void afterInsert();
    void afterEdit();
    void resetLines(const std::vector<TaxLine>& stored);
    void showTotals();
    bool outOfMonth() const;
    void writeLines(db::Connection& db);
    void copyHeaderKeys(core::TDataSet& detail) const;
    // The person's part of the lines' context into c: read when the person
    // changed or a new document began, else the one read for it.
    void personContext(int person, EntryContext& c, bool fresh);

    core::TsysDataModules_Fiscal& fiscal_;
    EntryRunState& run_;
    EntryPostingAsker* asker_ = nullptr;
    std::unique_ptr<EntryLines> lines_;
    QString parDiferencaContabil_ = QStringLiteral("N");
    // The CFOPs, the accounting configurations and the branch values, read
    // once per form; each posting adds its person's part.
    EntryContext baseContext_;
    // Noted when the edit began (zero for a new posting).
    QDate entradaAtStart_;
    Currency valorAtStart_;
    // The entry date and value the cached instalments were made for in this
    // edit, so that a save tried again does not ask about them again.
    std::optional<std::pair<QDate, Currency>> instalmentsMadeFor_;
    bool loading_ = false;
    int lastInsertedId_ = 0;
    // The person's part as read last, for whom, and whether a document
    // began since (a new document reads it again).
    EntryContext personRead_;
    std::optional<int> personReadFor_;
    bool newDocument_ = true;
};

}  // namespace fiscal::movements
