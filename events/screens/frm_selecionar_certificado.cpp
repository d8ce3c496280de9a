/*
 * Lists certificates in a read-only grid and hands back the first-column text of the selected row.
 * Escolher runs the dialog modally and, after OK, reads the choice through SerialEscolhido; a
 * click on a column header sends that same value to the clipboard through copiarSerial. The grid's
 * current row is the state both paths share, so nothing is stored on accept.
 */
#include "frm_selecionar_certificado.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::events::telas {

void Informar(const QString& texto)
{
    // The pointer-and-length constructor allocates a new buffer; passing texto itself would only
    // share the caller's data.
    core::ShowInfoMessage(QString(texto.constData(), texto.size()));
}

TfrmSelecionarCertificado::TfrmSelecionarCertificado(const QList<TCertificadoListado>& certificados, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecionar Certificado"));
    auto* raiz = new QVBoxLayout(this);
    grade_ = new QTableWidget(int(certificados.size()), 5, this);
    grade_->setObjectName(QStringLiteral("StringGrid1"));
    grade_->setHorizontalHeaderLabels({QStringLiteral("Num.Série"), QStringLiteral("Razão Social"),
                                       QStringLiteral("CNPJ"), QStringLiteral("Validade"),
                                       QStringLiteral("Certificadora")});
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->verticalHeader()->hide();
    for (int i = 0; i < certificados.size(); ++i) {
        const TCertificadoListado& c = certificados.at(i);
        // The serial has to stay in column 0, where SerialEscolhido reads it by position. The
        // validity is shown as its UTC date: 31/12 at 23:30 in UTC-3 appears as 01/01 of the next
        // year.
        const QStringList celulas{c.serial, c.titular, c.cnpj, c.validade.toUTC().toString(QStringLiteral("dd/MM/yyyy")),
                                  c.certificadora};
        for (int j = 0; j < celulas.size(); ++j) grade_->setItem(i, j, new QTableWidgetItem(celulas.at(j)));
    }
    grade_->resizeColumnsToContents();
    // OK without a click therefore returns the first certificate; with an empty list the current
    // row stays -1.
    if (!certificados.isEmpty()) grade_->selectRow(0);
    raiz->addWidget(grade_, 1);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    raiz->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Whichever header is clicked, the serial of the selected row is copied, not the clicked
    // column.
    connect(grade_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this] { core::RunAction([&] { copiarSerial(); }); });
    resize(980, 320);
}

QString TfrmSelecionarCertificado::SerialEscolhido() const
{
    const int linha = grade_->currentRow();
    if (linha < 0 || !grade_->item(linha, 0)) return {};
    return grade_->item(linha, 0)->text();
}

void TfrmSelecionarCertificado::copiarSerial()
{
    const QString serial = SerialEscolhido();
    QGuiApplication::clipboard()->setText(serial);
    Informar(QStringLiteral("Serial :") + serial + QStringLiteral(" Copiado para Área de Transferência"));
}

std::optional<QString> TfrmSelecionarCertificado::Escolher(const QList<TCertificadoListado>& certificados,
                                                           QWidget* parent)
{
    TfrmSelecionarCertificado picker(certificados, parent);
    // Cancel gives nullopt, while OK on an empty list gives an optional that holds an empty
    // string.
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    return picker.SerialEscolhido();
}

}  // namespace fiscal::events::telas
