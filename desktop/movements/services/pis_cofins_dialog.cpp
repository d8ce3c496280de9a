/*
 * Asks for a period, the taxes and the sides, and runs the PIS/COFINS recalculation of one product
 * with them. The constructor gives the worker its company and branch; the product, rates and codes
 * have to be put in through worker() before Gerar runs. Gerar checks the dates, copies the choices
 * into the worker and executes it inside a transaction, so a failed run is rolled back, shows its
 * message and leaves the dialog open for another try.
 */
#include "services/pis_cofins_dialog.h"

#include "dialogs/message_boxes.h"
#include "forms/dlg_default.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal::movements {

TsysDlgRecalcularPisCofins::TsysDlgRecalcularPisCofins(db::Connection& database, int company, int branch,
                                                       const QDate& periodStart, QWidget* parent)
    : FormDialog(parent), database_(database)
{
    setWindowTitle(QStringLiteral("Recalcular Pis/Cofins"));
    setHeading(QStringLiteral("Recalcular Pis/Cofins"));
    setDescription(QStringLiteral("Recalcula o detalhamento Pis/Cofins do produto nas notas de serviço do período"));
    // Closing the dialog destroys it together with its worker, so it has to be created with new,
    // and a pointer kept to it is dead once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    worker_.empresa = company;
    worker_.filial = branch;
    auto* form = new QFormLayout;
    editDataInicial = new core::TDateEdit(this);
    editDataInicial->setObjectName(QStringLiteral("editDataInicial"));
    editDataFinal = new core::TDateEdit(this);
    editDataFinal->setObjectName(QStringLiteral("editDataFinal"));
    editDataInicial->setDate(periodStart);
    editDataFinal->setDate(periodStart);
    form->addRow(QStringLiteral("Data Inicial"), editDataInicial);
    form->addRow(QStringLiteral("Data Final"), editDataFinal);
    cboImpostos = new QComboBox(this);
    cboImpostos->setObjectName(QStringLiteral("cboImpostos"));
    cboImpostos->addItems({QStringLiteral("Pis"), QStringLiteral("Cofins"), QStringLiteral("Ambos")});
    cboImpostos->setCurrentIndex(2);
    form->addRow(QStringLiteral("Impostos"), cboImpostos);
    cboTipo = new QComboBox(this);
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    cboTipo->addItems({QStringLiteral("Entrada"), QStringLiteral("Saida"), QStringLiteral("Ambos")});
    cboTipo->setCurrentIndex(1);
    form->addRow(QStringLiteral("Tipo"), cboTipo);
    ckbExcluir = new QCheckBox(QStringLiteral("Deseja Excluir Lançamentos antes de lançar"), this);
    form->addRow(QString(), ckbExcluir);
    body()->addLayout(form);
    btnGerar = new QPushButton(QStringLiteral("Gerar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    addButton(btnGerar);
    connect(btnGerar, &QPushButton::clicked, this, [this] { Gerar(); });
}

bool TsysDlgRecalcularPisCofins::Gerar()
{
    // The choices are compared by their text, so an item reworded in the constructor has to be
    // reworded below too. "Ambos" for the taxes with "Saida" for the side gives pis, cofins and
    // saida true and entrada false.
    const QString taxes = cboImpostos->currentText();
    const QString side = cboTipo->currentText();
    worker_.dataInicial = editDataInicial->date();
    worker_.dataFinal = editDataFinal->date();
    // Both ends may be the same day, as they are when the dialog opens; an end before the start
    // stops here, before the database is touched.
    if (!worker_.dataInicial.isValid() || !worker_.dataFinal.isValid() || worker_.dataFinal < worker_.dataInicial) {
        core::ShowWarningMessage(QStringLiteral("Informe um período válido: a Data Final não pode ser menor que a "
                                                "Data Inicial."));
        return false;
    }
    worker_.pis = taxes == QStringLiteral("Pis") || taxes == QStringLiteral("Ambos");
    worker_.cofins = taxes == QStringLiteral("Cofins") || taxes == QStringLiteral("Ambos");
    worker_.entrada = side == QStringLiteral("Entrada") || side == QStringLiteral("Ambos");
    worker_.saida = side == QStringLiteral("Saida") || side == QStringLiteral("Ambos");
    worker_.excluirAntes = ckbExcluir->isChecked();
    // A transaction already open is joined and left for its owner to commit; one begun here is
    // committed below.
    const bool started = database_.startTransactionIfNone();
    try {
        worker_.Execute(database_);
        if (started) database_.commitIfActive();
    } catch (const std::exception& e) {
        database_.rollbackIfActive();
        const QString message = dynamic_cast<const db::Error*>(&e) ? static_cast<const db::Error&>(e).message()
                                                                   : QString::fromUtf8(e.what());
        core::ShowErrorMessage(QStringLiteral("Ocorreu erro ao atualizar!") + QLatin1Char('\n') + message);
        return false;
    }
    core::ShowWarningMessage(QStringLiteral("atualização Concluída !!!"));
    return true;
}

}  // namespace fiscal::movements
