/*
 * Lets the user pick an XML file and posts it to one branch in a single pass. The constructor
 * builds the path field and its two buttons; the import button runs BtImportarClick, which reads
 * the file into a ModeloNfe, fits that model to the branch's CNPJ and hands it to TLoadNfe. The
 * order matters, as each step works on the model the previous one left. A step that fails shows
 * its message and returns, so the success message appears only after GravaNfe comes back without
 * throwing.
 */
#include "exchange/forms/dlg_gerar_nfe.h"

#include "dialogs/message_boxes.h"
#include "exchange/nfe_posting.h"
#include "exchange/nfe_reader.h"

#include "db/database.h"
#include "fiscal/dm_fiscal.h"
#include "text/fixed_fields.h"

#include <QDate>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace fiscal::exchange {

QString filtroArquivoNfe()
{
    return QStringLiteral("Arquivos de Exportação (*.xml);;Todos os arquivos (*.*)");
}

// fiscal is kept by reference, so it must outlive the dialog. The widgets are children of the
// dialog, and Qt deletes them with it.
TSysGerarNfe::TSysGerarNfe(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user, QWidget* parent)
    : core::FormDialog(parent), fiscal_(fiscal), company_(company), branch_(branch), user_(user)
{
    setObjectName(QStringLiteral("SysGerarNfe"));
    setWindowTitle(QStringLiteral("Importar Nfe"));
    setHeading(QStringLiteral("Importação Nfe (Nota Fiscal Eletrônica)"));
    resize(378, 275);

    auto* row = new QHBoxLayout;
    Label13 = new QLabel(QStringLiteral("Selecionar &Arquivo"), this);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit"));
    // The buddy makes Alt+A, from the ampersand in the label, move the focus to the path field.
    Label13->setBuddy(edit);
    btArquivo = new QToolButton(this);
    btArquivo->setObjectName(QStringLiteral("btArquivo"));
    btArquivo->setText(QStringLiteral("..."));
    btArquivo->setToolTip(QStringLiteral("Arquivo para Exportação"));
    row->addWidget(Label13);
    row->addWidget(edit, 1);
    row->addWidget(btArquivo);
    body()->addLayout(row);

    BtImportar = new QPushButton(QStringLiteral("Importar"), this);
    BtImportar->setObjectName(QStringLiteral("BtImportar"));
    addButton(BtImportar);

    // A public std::function, so a caller can replace it after construction and supply a path
    // without opening a dialog. An empty string means nothing was chosen.
    escolheArquivo = [this] {
        QFileDialog dialog(this, QStringLiteral("Arquivo para Exportação"), QString(), filtroArquivoNfe());
        dialog.setDefaultSuffix(QStringLiteral("exp"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // Cancelling keeps the path already in the field, and an unset escolheArquivo counts as a
    // cancel.
    connect(btArquivo, &QToolButton::clicked, this, [this] {
        const QString arquivo = escolheArquivo ? escolheArquivo() : QString();
        if (!arquivo.isEmpty()) edit->setText(arquivo);
    });
    connect(BtImportar, &QPushButton::clicked, this, [this] { BtImportarClick(); });
}

void TSysGerarNfe::BtImportarClick()
{
    // A path pasted with quotes, such as "C:\notas\a.xml", loses them, and the field then shows
    // exactly the path that is opened.
    edit->setText(edit->text().remove(QLatin1Char('"')));
    const QString arquivo = edit->text();
    if (arquivo.isEmpty()) {
        core::ShowErrorMessage(QStringLiteral("Importação não foi gerada verifique o Arquivo selecionado!"));
        return;
    }
    ModeloNfe modelo;
    QString motivo;
    if (!LoadXML(arquivo, modelo, motivo)) {
        core::ShowErrorMessage(QStringLiteral("Não foi possivel Carregar o arquivo xml: %1").arg(motivo));
        return;
    }
    // The branch's CNPJ in force on the day the document was issued.
    QDate dia = QDate::fromString(modelo.Identificacao.DataEmissao, QStringLiteral("yyyy-MM-dd"));
    // Text that does not match the format, or an impossible day such as 2024-02-30, gives an
    // invalid date; the lookup then uses today.
    if (!dia.isValid()) dia = QDate::currentDate();
    // The test below counts digits only, so a value holding just punctuation also leads to the
    // second lookup.
    QString cnpjFilial =
        fiscal_.GetValueFilial(company_, branch_, false, db::Value(), QStringLiteral("FL_CGC"), dia).toString();
    // A document older than the branch's first data: the branch as it is.
    if (text::OnlyDigits(cnpjFilial).isEmpty())
        cnpjFilial = fiscal_.GetValueFilial(company_, branch_, false, db::Value(), QStringLiteral("FL_CGC"),
                                            QDate::currentDate())
                         .toString();
    if (!OrientaPelaFilial(modelo, cnpjFilial, motivo)) {
        core::ShowErrorMessage(motivo);
        return;
    }
    // ErroNfe brings a message ready to show, while a database error gets a prefix and is decoded
    // as UTF-8.
    try {
        TLoadNfe(fiscal_, company_, branch_, user_).GravaNfe(modelo);
    } catch (const ErroNfe& e) {
        core::ShowErrorMessage(e.message());
        return;
    } catch (const db::Error& e) {
        core::ShowErrorMessage(QStringLiteral("Importação não foi gerada: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    core::ShowInfoMessage(QStringLiteral("Importação gerada com sucesso !"));
}

}  // namespace fiscal::exchange
