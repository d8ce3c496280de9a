#pragma once
// The rules of the entry posting form on the shared tax-posting form: the
// entry's own header fields and checks and the fixed-asset instalments as
// cached details, written in the base form's one save transaction.
// Questions the save needs (redo the instalments) are asked before that
// transaction starts. The window only binds and forwards.

#include "entries/tax_posting_form.h"

#include <memory>
#include <optional>

namespace fiscal::movements {

class EntryForm : public TaxPostingForm {
public:
    EntryForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
              EntryRunState& run = EntryRunState::shared());
    ~EntryForm() override;

    // The questions of the lines and of the save; the form has none until
    // one is given (the window gives its dialogs, tests their answers).
    void setAsker(EntryPostingAsker* asker) { asker_ = asker; }

    core::TDetailQuery QryParcela_imobilizado;  // PARCELA_IMOBILIZADO
    core::TSysStoredProc spParcela;

    // ---- Header ----
    // Leaving the issue date: the entry date proposed from it.
    void editEmissaoExit();
    // The accounting value typed in the header.
    void defTableLA_VALOR_CONTABILSetText(const QString& text);
    // The freight tabs are shown for transport documents only.
    bool FreightVisible() const;
    // Enter on the header with no lines: a first line from the remembered
    // ICMS line, when there is one. The line is left open for the user.
    std::optional<TaxLine> RememberedFirstLine() const;
    // Lines without a tax go before the save from the accounting value.
    void ExcluiLinhasSemImposto();

    // ---- Instalments ----
    // Asks before redoing existing ones; without a number of instalments
    // says so and the posting is saved without them.
    void GeraParcelasImobilizado();

    void RefreshDetails() override;

protected:
    EntryLinesAsker& linesAsker() const override { return asker(); }
    void headerInserted() override;
    void headerEdited() override;
    void initializeOwn() override;
    bool askBeforeSave() override;
    void checksPassed() override;
    void writeLine(db::Connection& db, int id, const TaxLine& line) override;

private:
    EntryPostingAsker& asker() const { return required(asker_); }
    void describeInstalments();

    EntryPostingAsker* asker_ = nullptr;
    // Noted when the edit began (zero for a new posting).
    QDate entradaAtStart_;
    Currency valorAtStart_;
    // The entry date and value the cached instalments were made for in this
    // edit, so that a save tried again does not ask about them again.
    std::optional<std::pair<QDate, Currency>> instalmentsMadeFor_;
};

}  // namespace fiscal::movements
