#pragma once
// The rules of the exit posting form on the base data-entry form: the
// header in defTable ("lancamento_saida") with a range of document numbers
// and the fiscal printer, the tax lines through the exit side of the entry
// line engine, the PIS/COFINS rows in ITEM_SAIDA, the save's checks and the
// month's assessment reset, the printer's grand total noted on the first
// ICMS line and recorded as the printer's balance, and the transfer to
// another branch, whose counter-entry is written in the same save. Every
// answer the save needs is asked before its transaction starts, so a round
// tried again never opens a dialog. The window only binds and forwards.

#include "entries/entry_posting.h"
#include "entries/grand_total_dialog.h"

#include "forms/data_entry.h"

#include <memory>
#include <optional>

namespace fiscal::movements {

class TsysDlgTransferencia;

// The ECF figures written into an ICMS line's note and read back from it.
struct EcfNoteValues {
    Currency grandTotal, iss, cancelamentos, descontos;
    int reducaoZ = 0;
    bool operator==(const EcfNoteValues&) const = default;
};
// The note with any text from "GT=" on cut, and the parts present appended
// (" DESC.=", " CANC.=", " ISS=", " GT=" of the sum, " Z=").
QString ecfNote(const QString& current, const GrandTotalValues& values);
// The values the note holds, each the digits between its marker and the
// next one with two decimals; markers in any letter case.
EcfNoteValues readEcfNote(const QString& note);

class ExitPostingAsker : public EntryPostingAsker {
public:
    // A warning; the window focuses the control the form names afterwards.
    virtual void warning(const QString& text) = 0;
    virtual bool confirm(const QString& text) = 0;
    // The grand-total dialog filled from the printer's balance and the
    // value; nullopt when cancelled.
    virtual std::optional<GrandTotalValues> grandTotalForEcf(int ecf, const QString& description,
                                                             Currency value) = 0;
    // The dialog filled with the values read from a note.
    virtual std::optional<GrandTotalValues> grandTotalWithValues(const EcfNoteValues& read,
                                                                 int intervencoes) = 0;
    // The transfer dialog, prepared; true on OK.
    virtual bool transfer(TsysDlgTransferencia& dialog) = 0;
};

class ExitForm : public core::DataEntryForm {
public:
    ExitForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
             EntryRunState& run = EntryRunState::sharedExit());
    ~ExitForm() override;

    void Initialize() override;
    void setAsker(ExitPostingAsker* asker) { asker_ = asker; }

    core::TsysDataModules_Fiscal& fiscal() const { return fiscal_; }
    int company() const;
    int branch() const;

    core::TDetailQuery qryItem;         // the lines as stored; the engine keeps them while editing
    core::TDetailQuery qryItemProduto;  // ITEM_SAIDA
    core::TSysQuery qryRepresentante;   // persons of types "0" and "2"
    core::TSysQuery qryRepCarga;        // freight senders and receivers
    core::TSysQuery qryCodFiscal;       // exit CFOPs
    core::TSysQuery qryImposto;         // the whole tax table
    core::TSysQuery qryProduto;
    core::TSysQuery qryCentroCusto;
    core::TSysQuery qryECF;             // the branch's printers

    EntryLines& lines() { return *lines_; }
    const EntryLines& lines() const { return *lines_; }

    // ---- Header ----
    void CarregaDadosPessoa(bool updateRates);
    QString DefineDigitoCFOP() const;
    void AtualizaAliquotaUF();
    void defTableLA_VALOR_CONTABILSetText(const QString& text);
    QString FilialText(int branch) const;
    QString RecordCaption() const;
    bool IsImported() const;
    // A new header and a saved one show the freight pages for "CTR" only;
    // a browsed one for every transport species.
    bool FreightVisible(bool browsing) const;
    // The species is a coupon's ("ECF_PDV_PV_CF") and no printer is chosen.
    bool PrinterMissing() const;
    // "&Transferência" may be used.
    bool TransferEnabled() const;
    // Autoincrement of the document number on new headers.
    bool autoIncrement = false;
    int LastFinalNumber() const { return lastFinal_; }

    // ---- Tax lines ----
    TaxLine NewLine() const;
    bool PostLine(const TaxLine& line, int index, bool recomputeTax = true);
    void DeleteLine(int index);
    void DiscountTax(int index, const QString& percentText);
    bool FixedRate() const;
    void SetFixedRate(std::optional<Currency> rate);
    void ReduceBase(int index, Currency total, Currency percent, int destination);
    void RecalcTotais();
    // The observation title over a line: the ECF note read back, shown in
    // the grand-total dialog and rebuilt from it.
    void EditEcfNote(int index);

    // ---- PIS/COFINS rows ----
    void AppendProduct();
    bool LocalizaProduto(int product);

    // ---- Transfer ----
    void Transferencia();
    TsysDlgTransferencia* transferDialog() const { return transfer_.get(); }

    // The grand total remembered for the printer's balance (none: nullopt).
    std::optional<Currency> RememberedGrandTotal() const { return rememberedGT_; }
    int RememberedReducaoZ() const { return rememberedZ_; }

    int LastInsertedId() const { return lastInsertedId_; }
    QObject* exitDateControl = nullptr;
    QObject* finalNumberControl = nullptr;
    QObject* printerControl = nullptr;
    // Told to focus a control after a warning (the window's).
    std::function<void(QObject*)> focusControl;

    void SaveRecord() override;
    void LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues) override;
    void RefreshDetails() override;
    void PostDetails() override;
    void DatabaseDelete() override;
    void AfterDatabaseInsert() override;

protected:
    void defTableBeforePost() override;

private:
    ExitPostingAsker& asker() const;
    void describeTable();
    void describeDetails();
    void fieldChanged(core::TField& field);
    void productFieldChanged(core::TField& field);
    void afterInsert();
    void resetLines(const std::vector<TaxLine>& stored);
    void showTotals();
    bool outOfMonth() const;
    bool grandTotalAsked() const;
    // The grand-total dialog over the first ICMS line; false when cancelled.
    bool grandTotalOnFirstIcms();
    void MontaObservacaoECF();
    void writeTransfer(db::Connection& db);
    void warnPrinter();
    void copyHeaderKeys(core::TDataSet& detail) const;

    core::TsysDataModules_Fiscal& fiscal_;
    EntryRunState& run_;
    ExitPostingAsker* asker_ = nullptr;
    std::unique_ptr<EntryLines> lines_;
    QString parDiferencaContabil_ = QStringLiteral("N");
    QString parGerarGrandeTotal_ = QStringLiteral("N");
    EntryContext baseContext_;
    bool loading_ = false;
    int lastInsertedId_ = 0;
    int lastFinal_ = 0;
    std::optional<Currency> rememberedGT_;
    int rememberedZ_ = -1;
    int rememberedEcf_ = 0;
    bool gtDialogUsed_ = false;
    std::unique_ptr<TsysDlgTransferencia> transfer_;
};

}  // namespace fiscal::movements
