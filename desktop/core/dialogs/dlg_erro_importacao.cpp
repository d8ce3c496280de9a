/*
 * Shows the lines of an ErrorList as they arrive and saves them as text. The list holds the data
 * and the tree only mirrors it: each linhaAdicionada signal brings one index, and mostraLinha adds
 * the row for it. Saving asks for a file name, completes its extension and leaves the writing to
 * the list.
 */
#include "dialogs/dlg_erro_importacao.h"

#include "dialogs/message_boxes.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::exchange {

QString tituloGravarErros() { return QStringLiteral("Gravar arquivo de erros"); }
QString arquivoErrosPadrao() { return QStringLiteral("Erros.txt"); }
QString filtroArquivoErros() { return QStringLiteral("TXT (*.txt)"); }

QString arquivoErrosEscolhido(const QString& escolhido)
{
    // Whatever follows the last dot counts as an extension: "lote" becomes "lote.txt", while
    // "lote.log" and "lote.2024" stay as they are.
    return QFileInfo(escolhido).suffix().isEmpty() ? escolhido + QStringLiteral(".txt") : escolhido;
}

// The list is a child of the dialog and dies with it, so its counts can be read only while the
// dialog exists. The tree and the button start without a parent and get one when they enter the
// layouts.
TsysDlgErroImportacao::TsysDlgErroImportacao(QWidget* parent)
    : FormDialog(parent), lista_(new ErrorList(this)), lstErros_(new QTreeWidget), btnSalvar_(new QPushButton(QStringLiteral("&Salvar")))
{
    setObjectName(QStringLiteral("sysDlgErroImportacao"));
    setWindowTitle(QStringLiteral("Resumo da validação"));
    setHeading(QStringLiteral("Listagem dos eventos"));
    setDescription(QStringLiteral("Descrição dos eventos erros ocorridos durante a operação de exportação/importação"));
    resize(560, 360);

    QStyle* style = QApplication::style();
    // The order is the meaning of a line's imagem: 0 is the error icon, 1 the warning icon.
    imageList_ << style->standardIcon(QStyle::SP_MessageBoxCritical) << style->standardIcon(QStyle::SP_MessageBoxWarning);

    lstErros_->setObjectName(QStringLiteral("lstErros"));
    lstErros_->setColumnCount(1);
    lstErros_->setHeaderHidden(true);
    lstErros_->header()->setStretchLastSection(true);
    lstErros_->setRootIsDecorated(false);
    lstErros_->setUniformRowHeights(true);
    lstErros_->setIconSize(QSize(16, 16));
    lstErros_->setSelectionMode(QAbstractItemView::SingleSelection);
    body()->addWidget(lstErros_, 1);

    btnSalvar_->setObjectName(QStringLiteral("btnSalvar"));
    btnSalvar_->setToolTip(QStringLiteral("Gravar arquivo texto"));
    addButton(btnSalvar_);
    connect(btnSalvar_, &QPushButton::clicked, this, &TsysDlgErroImportacao::btnSalvarClick);
    cancelButton()->setText(QStringLiteral("&Fechar"));

    // Rows come from this signal alone; a line added before the connection would be in the list
    // but not in the tree.
    connect(lista_, &ErrorList::linhaAdicionada, this, &TsysDlgErroImportacao::mostraLinha);
}

void TsysDlgErroImportacao::mostraLinha(int linha)
{
    const LinhaErro& l = lista_->linhas().at(static_cast<std::size_t>(linha));
    auto* item = new QTreeWidgetItem(lstErros_, QStringList{l.texto});
    item->setToolTip(0, l.texto);
    // A number outside the icons leaves the row without one; the text is still shown.
    if (l.imagem >= 0 && l.imagem < imageList_.size()) item->setIcon(0, imageList_.at(l.imagem));
}

void TsysDlgErroImportacao::btnSalvarClick()
{
    const std::optional<QString> escolhido =
        core::AskSaveFile({tituloGravarErros(), arquivoErrosPadrao(), filtroArquivoErros(), QStringLiteral("txt")});
    if (!escolhido || escolhido->isEmpty()) return;
    // Salvar returns a text only on failure, so a successful save ends silently.
    if (const std::optional<QString> falha = lista_->Salvar(arquivoErrosEscolhido(*escolhido)))
        core::ShowErrorMessage(*falha);
}

}  // namespace fiscal::exchange
