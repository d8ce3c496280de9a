#pragma once
// The small dialogs of the posting forms' tax lines: fiscal detail of a
// CFOP, automatic calculation of a substitution line and base reduction,
// and the asker that puts the tax lines' questions to the user through
// them.

#include "entries/entry_posting.h"

#include "dialogs/form_dialog.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace fiscal::movements {

// Money shown ",0.00" with the program's separators; typed text back.
QString moneyText(Currency value);
std::optional<Currency> moneyValue(const QLineEdit* edit);

class TsysDlgCalculoAutomatico : public core::FormDialog {
public:
    explicit TsysDlgCalculoAutomatico(QWidget* parent = nullptr);

    void Prepara(const QString& taxDescription, const TaxLine& line);
    // Skipped (accepted with the prepared values) while accumulating.
    bool Executa();
    SubstitutionValues values() const;

    QLineEdit *editImposto, *editCfop, *editBase, *editTVA, *editAliq, *editValor_ICMS, *editValor_Imposto;
    QCheckBox* ckbAuto;
    QPushButton* btnOk;

private:
    void recompute();
    bool filling_ = false;
};

class TsysFormDetalhamento : public core::FormDialog {
public:
    explicit TsysFormDetalhamento(QWidget* parent = nullptr);
    // The details of DETALHE_COD_FISCAL; the chosen id (0 none) or nullopt.
    std::optional<int> Executa(db::Connection& db, const QString& taxDescription, const QString& cfop, int current);

    QLineEdit *editImposto, *editCfop;
    QComboBox* cboDetalhe;
    QPushButton* btnOk;
};

class TsysFormReducao : public core::FormDialog {
public:
    explicit TsysFormReducao(QWidget* parent = nullptr);
    void fill(Currency total, Currency percent);
    // On OK: the edited total and percent and the destination (0 "Outras",
    // 1 "Isentas", -1 when "&Lançar redução em" is unchecked).
    struct Result {
        Currency total, percent;
        int destination = -1;
    };
    Result result() const;
    static std::optional<Result> Executa(Currency total, Currency percent, QWidget* parent = nullptr);

    QLineEdit *editBase, *editReducao;
    QCheckBox* ckbReducao;
    QComboBox* cboReducao;
    QPushButton* btnOk;
};

// The entry form's questions through the message boxes and the dialogs
// above; the dialogs live as long as the asker (the form). The lines are
// those of the posting shown at the moment of the question.
class DialogEntryAsker : public EntryPostingAsker {
public:
    DialogEntryAsker(db::Connection& db, std::function<EntryLines&()> lines, QWidget* parent = nullptr);
    bool redoMismatchedCfop(const TaxLine& line) override;
    std::optional<int> fiscalDetail(const TaxInfo& tax, const TaxLine& line) override;
    std::optional<SubstitutionValues> substitution(const TaxInfo& tax, const TaxLine& line,
                                                   const SubstitutionValues& prepared) override;
    bool redoInstalments() override;
    void message(const QString& text) override;

    TsysDlgCalculoAutomatico& calculo();
    TsysFormDetalhamento& detalhamento();

private:
    db::Connection& db_;
    std::function<EntryLines&()> lines_;
    QWidget* parent_;
    std::unique_ptr<TsysDlgCalculoAutomatico> calculo_;
    std::unique_ptr<TsysFormDetalhamento> detalhe_;
};

}  // namespace fiscal::movements
