#pragma once
// The base of the step-by-step wizards of the data exchange: a notebook of
// pages walked with "< &Voltar" and "&Avançar >", each action of the wizard
// with its own sequence of pages (see WizardPages). The derived wizard
// fills the notebook, defines the sequences and its last page, enables
// "&Avançar >" as its pages allow and checks a page in ValidaPagina.

#include "dialogs/form_dialog.h"
#include "exchange/wizard_pages.h"

#include <QIcon>
#include <QList>
#include <initializer_list>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace fiscal::exchange {

class TsysDlgExport_Import : public core::FormDialog {
    Q_OBJECT
public:
    explicit TsysDlgExport_Import(QWidget* parent = nullptr);

    void DefinePaginas(int acao, std::initializer_list<int> paginas) { paginas_.DefinePaginas(acao, paginas); }
    // Moves within the current action's row and shows the page; then the
    // buttons are brought up to date.
    void ProximaPagina();
    void PaginaAnterior();
    // Base behaviour: "< &Voltar" past the first step, "&Concluir" on the
    // last page. Whether "&Avançar >" is enabled is the derived form's call.
    virtual void AtualizaBotoes();
    // Checked when "&Avançar >" is pressed, before the wizard moves on; an
    // exception keeps the wizard on the page (the error box shows it).
    virtual void ValidaPagina() {}

    WizardPages& paginas() { return paginas_; }
    const WizardPages& paginas() const { return paginas_; }

    QStackedWidget* notebook() const { return notebook_; }
    // The derived form's own notebook takes the base one's place.
    void setNotebook(QStackedWidget* notebook);

    QLabel* imgAssistente() const { return imgAssistente_; }
    QLabel* labAssistente() const { return labAssistente_; }
    QPushButton* btnVoltar() const { return btnVoltar_; }
    QPushButton* btnAvancar() const { return btnAvancar_; }
    // Icons for the derived form's lists and trees.
    QList<QIcon>& imageList() { return imageList_; }

public slots:
    void btnAvancarClick();
    void btnVoltarClick();
    void btnFecharClick();

private:
    void mostraPagina();

    WizardPages paginas_;
    QLabel* imgAssistente_;
    QLabel* labAssistente_;
    QStackedWidget* notebook_;
    QPushButton* btnVoltar_;
    QPushButton* btnAvancar_;
    QList<QIcon> imageList_;
};

}  // namespace fiscal::exchange
