#pragma once
// The entry posting window over EntryPosting: the header's editors, the
// line editor with the grid of the posted lines, the totals, the error
// window "Mensagens" and the save with "I&gnorar Erros". It keeps no rule
// of its own.

#include "entries/entry_posting.h"
#include "entries/tax_line_dialogs.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace fiscal::core {
class FormAuditLog;
}

namespace fiscal::movements {

class TDlgEntrada : public QWidget {
public:
    TDlgEntrada(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user,
                core::FormAuditLog* audit = nullptr, QWidget* parent = nullptr);
    ~TDlgEntrada() override;

    EntryPosting* posting() const { return posting_.get(); }
    // The asker of the lines' questions; tests may put their own.
    void setAsker(EntryPostingAsker* asker) { asker_ = asker; }

    // Header editors.
    QComboBox* cboEspecie;
    QLineEdit *editSerie, *editNota, *editPessoa, *editValorContabil;
    QDateEdit *editEmissao, *editEntrada;
    QComboBox* cboTipo;
    // Line editor and the grid.
    QLineEdit *editImposto, *editCfop, *editBase, *editAliq, *editIsentas, *editOutras;
    QPushButton* btnIncluirItem;
    QTableWidget* gridItem;
    QLabel *lblTotIcms, *lblTotSubst, *lblTotIpi, *lblTotOutro;
    QListWidget* listErros;
    QPushButton *btnGravar, *btnIgnorar;

    // The saved posting's id, 0 while none was saved.
    int savedId() const { return savedId_; }

private:
    void personEntered();
    void issueDateLeft();
    void addLine();
    void save(bool ignoreWarnings);
    void showLines();

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, user_;
    core::FormAuditLog* audit_;
    std::unique_ptr<EntryPosting> posting_;
    std::unique_ptr<DialogEntryAsker> dialogs_;
    EntryPostingAsker* asker_ = nullptr;
    int savedId_ = 0;
};

}  // namespace fiscal::movements
