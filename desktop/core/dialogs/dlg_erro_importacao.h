#pragma once
// The error list "Resumo da validação": the lines an import or an
// integration found, each with the icon of its kind, shown at the end of
// the operation and savable as a text file. The operation creates the
// dialog, makes its list the one in progress (ListaErrosEmCurso) while it
// runs, shows it and frees it. Closing only hides it, so that the operation
// still reads the counts afterwards.

#include "dialogs/form_dialog.h"
#include "utils/error_list.h"

#include <QIcon>

class QPushButton;
class QTreeWidget;

namespace fiscal::exchange {

// The save dialog's question of the error file.
QString tituloGravarErros();     // "Gravar arquivo de erros"
QString arquivoErrosPadrao();    // "Erros.txt"
QString filtroArquivoErros();    // "TXT|*.txt", in Qt's form
// The chosen name with the default extension "txt" when it has none.
QString arquivoErrosEscolhido(const QString& escolhido);

class TsysDlgErroImportacao : public core::FormDialog {
    Q_OBJECT
public:
    explicit TsysDlgErroImportacao(QWidget* parent = nullptr);

    void AddErro(const QString& chave, const QString& texto, int imagem) { lista_->AddErro(chave, texto, imagem); }
    int QtdeErros() const { return lista_->QtdeErros(); }
    int QtdeAdvertencias() const { return lista_->QtdeAdvertencias(); }

    ErrorList& lista() { return *lista_; }
    QTreeWidget* lstErros() const { return lstErros_; }
    QPushButton* btnSalvar() const { return btnSalvar_; }
    // The icons of the kinds: error, warning.
    const QList<QIcon>& imageList() const { return imageList_; }

public slots:
    void btnSalvarClick();

private:
    void mostraLinha(int linha);

    ErrorList* lista_;
    QTreeWidget* lstErros_;
    QPushButton* btnSalvar_;
    QList<QIcon> imageList_;
};

}  // namespace fiscal::exchange
