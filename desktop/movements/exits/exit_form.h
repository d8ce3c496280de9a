#pragma once
// The rules of the exit posting form on the shared tax-posting form (whose
// lines go through the exit side of the entry line engine): the fiscal
// printer, its grand total noted on the first ICMS line and recorded as the
// printer's balance, and the transfer to
// another branch, whose counter-entry is written in the same save. Every
// answer the save needs is asked before its transaction starts, so a round
// tried again never opens a dialog. The window only binds and forwards.

#include "entries/grand_total_dialog.h"
#include "entries/tax_posting_form.h"

#include <functional>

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

class ExitForm : public TaxPostingForm {
public:
    ExitForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
             EntryRunState& run = EntryRunState::sharedExit());
    ~ExitForm() override;

    void setAsker(ExitPostingAsker* asker) { asker_ = asker; }

    core::TSysQuery qryImposto;  // the whole tax table
    core::TSysQuery qryECF;      // the branch's printers

    // ---- Header ----
    void defTableLA_VALOR_CONTABILSetText(const QString& text);
    // A new header and a saved one show the freight pages for "CTR" only;
    // a browsed one for every transport species.
    bool FreightVisible(bool browsing) const;
    // The species is a coupon's ("ECF_PDV_PV_CF") and no printer is chosen.
    bool PrinterMissing() const;
    // "&Transferência" may be used.
    bool TransferEnabled() const;

    // The observation title over a line: the ECF note read back, shown in
    // the grand-total dialog and rebuilt from it.
    void EditEcfNote(int index);

    // ---- Transfer ----
    void Transferencia();
    TsysDlgTransferencia* transferDialog() const { return transfer_.get(); }

    // The grand total remembered for the printer's balance (none: nullopt).
    std::optional<Currency> RememberedGrandTotal() const { return rememberedGT_; }
    int RememberedReducaoZ() const { return rememberedZ_; }

    QObject* printerControl = nullptr;
    // Told to focus a control after a warning (the window's).
    std::function<void(QObject*)> focusControl;

    void AfterDatabaseInsert() override;

protected:
    EntryLinesAsker& linesAsker() const override { return asker(); }
    void headerInserted() override;
    void headerEdited() override { rememberedGT_.reset(); }
    void ownFieldChanged(core::TField& field) override;
    void initializeOwn() override;
    bool mayStartSave() override;
    bool askBeforeSave() override;
    void ownChecks() override;
    void checksPassed() override;

private:
    ExitPostingAsker& asker() const { return required(asker_); }
    bool grandTotalAsked() const;
    // The grand-total dialog over the first ICMS line; false when cancelled.
    bool grandTotalOnFirstIcms();
    void MontaObservacaoECF();
    void writeTransfer(db::Connection& db);
    void warnPrinter();

    ExitPostingAsker* asker_ = nullptr;
    QString parGerarGrandeTotal_ = QStringLiteral("N");
    std::optional<Currency> rememberedGT_;
    int rememberedZ_ = -1;
    int rememberedEcf_ = 0;
    bool gtDialogUsed_ = false;
    std::unique_ptr<TsysDlgTransferencia> transfer_;
};

}  // namespace fiscal::movements
