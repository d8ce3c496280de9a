/*
 * Asks for the grand total figures of an ECF, or takes them unasked when automatic accumulation is
 * ticked. A model works out the proposed values, the form copies them into its fields, and
 * values() reads them back from there after the user accepts. The two static functions create the
 * dialog on first use and leave it in the caller's pointer, so the tick and the last model carry
 * over from one call to the next.
 */
#include "entries/grand_total_dialog.h"

#include "fiscal/dm_fiscal.h"
#include "utils/sys_format.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fiscal::movements {

namespace {

// Fields show two decimals and are parsed again by values(), so an amount finer than a cent comes
// back rounded even if the user left it alone.
QString money(Currency v)
{
    return core::FormatCurr(QStringLiteral(",0.00"), v);
}

// Text that can't be parsed counts as zero, the same as an empty field; the user gets no message.
Currency typedMoney(const QLineEdit* e)
{
    return Currency::parse(e->text().trimmed()).value_or(Currency());
}

int typedCount(const QLineEdit* e)
{
    const std::optional<Currency> v = Currency::parse(e->text().trimmed());
    return v ? static_cast<int>(v->raw() / Currency::kOne) : 0;
}

}  // namespace

// The grand total is what is left of the gross: 1000 gross less 50 discounts, 30 cancellations and
// 20 service value gives 900. The ECF, its description and the accumulated value keep what the
// model held before.
void GrandTotalModel::withValues(int intervencoes, int reducaoZ, bool isFixed, Currency iss, Currency cancelamentos,
                                 Currency descontos, Currency gross)
{
    fixed = isFixed;
    values.grandTotal = gross - descontos - cancelamentos - iss;
    values.cancelamentos = cancelamentos;
    values.descontos = descontos;
    values.reducaoZ = reducaoZ;
    values.iss = iss;
    values.intervencoes = intervencoes;
}

void GrandTotalModel::forEcf(const core::EcfSaldo& saldo, int id, const QString& description, bool isFixed,
                             Currency value)
{
    ecf = id;
    ecfDescription = description;
    fixed = isFixed;
    // Clears figures of an earlier ECF; cancellations, discounts and service value stay at zero
    // from here.
    values = {};
    // An ECF with 5000 accumulated and a value of 300 proposes 5300. When fixed, both amounts stay
    // zero and their fields are disabled.
    if (!fixed) {
        values.accumulated = saldo.grandeTotal;
        values.grandTotal = saldo.grandeTotal + value;
    }
    // Proposes the reduction after the last one stored, so 41 becomes 42, while the intervention
    // count is taken over unchanged.
    values.reducaoZ = saldo.reducaoZ + 1;
    values.intervencoes = saldo.intervencao;
}

// Pads with zeros to four digits, 7 giving "0007"; a longer number is kept whole.
QString GrandTotalModel::ecfCode() const
{
    return QStringLiteral("%1").arg(ecf, 4, 10, QLatin1Char('0'));
}

TsysFormGT::TsysFormGT(QWidget* parent) : FormDialog(parent)
{
    setWindowTitle(QStringLiteral("Grande Total"));
    setHeading(QStringLiteral("Gerar Grande Total Anual"));
    setDescription(QStringLiteral("Informe abaixo os valores para o Grande Total e clique em OK"));
    auto* ecfRow = new QHBoxLayout;
    ecfRow->addWidget(new QLabel(QStringLiteral("ECF: ")));
    labCodECF = new QLabel;
    labECF = new QLabel;
    ecfRow->addWidget(labCodECF);
    ecfRow->addWidget(labECF, 1);
    body()->addLayout(ecfRow);
    auto* form = new QFormLayout;
    auto edit = [&](const QString& caption, const char* name, QLabel** label = nullptr) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        auto* l = new QLabel(caption);
        // addRow with a ready-made label sets no buddy, and without one the & shortcut in the
        // caption would not move the focus to the field.
        l->setBuddy(e);
        form->addRow(l, e);
        // Routes the field's keys through eventFilter, which handles Enter.
        e->installEventFilter(this);
        if (label) *label = l;
        return e;
    };
    QLabel *lGT = nullptr, *lCanc = nullptr, *lDesc = nullptr;
    editAcumulado = edit(QStringLiteral("Valor Atualmente Acumulado :"), "editAcumulado", &labAcumulado);
    editAcumulado->setReadOnly(true);
    editGT = edit(QStringLiteral("&Grande Total :"), "editGT", &lGT);
    editReducaoZ = edit(QStringLiteral("Contagem de Redução &Z :"), "editReducaoZ");
    editCancelamentos = edit(QStringLiteral("Valor total de cancelamentos :"), "editCancelamentos", &lCanc);
    editDescontos = edit(QStringLiteral("Valor total dos descontos :"), "editDescontos", &lDesc);
    editISS = edit(QStringLiteral("Valor Serviço :"), "editISS");
    editIntervencoes = edit(QStringLiteral("Número de Intervenções :"), "editIntervencoes");
    // Kept so that fill() can grey these captions together with their fields; the accumulated
    // value's label has its own member.
    freeLabels_ = {lGT, lCanc, lDesc};
    body()->addLayout(form);
    ckbAuto = new QCheckBox(QStringLiteral("&Acumular automaticamente"));
    ckbAuto->setObjectName(QStringLiteral("ckbAuto"));
    body()->addWidget(ckbAuto);
    btnOk = new QPushButton(QStringLiteral("&Ok"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    addButton(btnOk);
}

bool TsysFormGT::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a value moves on, as Tab does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            // Consumes the key; passed on, it would reach the dialog and press the default Ok
            // button while the user is still typing.
            return true;
        }
    }
    return FormDialog::eventFilter(watched, event);
}

void TsysFormGT::fill()
{
    const GrandTotalValues& v = model_.values;
    labECF->setText(model_.ecfDescription);
    labCodECF->setText(model_.ecfCode());
    editAcumulado->setText(money(v.accumulated));
    editGT->setText(money(v.grandTotal));
    editReducaoZ->setText(QString::number(v.reducaoZ));
    editCancelamentos->setText(money(v.cancelamentos));
    editDescontos->setText(money(v.descontos));
    editISS->setText(money(v.iss));
    editIntervencoes->setText(QString::number(v.intervencoes));
    // A fixed total locks the amounts and the automatic tick, but the Z reduction count, service
    // value and interventions stay editable. Disabled fields keep their text, so values() still
    // reads them.
    const bool free = !model_.fixed;
    for (QWidget* w : std::initializer_list<QWidget*>{editAcumulado, labAcumulado, editGT, editCancelamentos,
                                                       editDescontos, ckbAuto})
        w->setEnabled(free);
    for (QLabel* l : freeLabels_) l->setEnabled(free);
}

int TsysFormGT::show(const GrandTotalModel& model)
{
    model_ = model;
    // Must come before the tick is checked: when the dialog is skipped, values() still reads the
    // fields, and they have to hold this model's figures.
    fill();
    if (ckbAuto->isChecked()) return QDialog::Accepted;
    // A runModal function, when set, takes the place of exec() and supplies the result.
    return runModal ? runModal(*this) : exec();
}

GrandTotalValues TsysFormGT::values() const
{
    GrandTotalValues v;
    // Taken from the model because its field is read-only, which also spares it the rounding of
    // the displayed text.
    v.accumulated = model_.values.accumulated;
    v.grandTotal = typedMoney(editGT);
    v.reducaoZ = typedCount(editReducaoZ);
    v.cancelamentos = typedMoney(editCancelamentos);
    v.descontos = typedMoney(editDescontos);
    v.iss = typedMoney(editISS);
    v.intervencoes = typedCount(editIntervencoes);
    return v;
}

int TsysFormGT::ShowGrandTotalWithValues(std::unique_ptr<TsysFormGT>& dialog, int intervencoes, int reducaoZ,
                                         bool fixed, Currency iss, Currency cancelamentos, Currency descontos,
                                         Currency gross, QWidget* parent)
{
    if (!dialog) dialog = std::make_unique<TsysFormGT>(parent);
    // Starts from the model last shown, since withValues() leaves the ECF and accumulated value
    // alone; a new dialog starts from its default model.
    GrandTotalModel m = dialog->model_;
    m.withValues(intervencoes, reducaoZ, fixed, iss, cancelamentos, descontos, gross);
    return dialog->show(m);
}

int TsysFormGT::ShowGrandTotalForEcf(std::unique_ptr<TsysFormGT>& dialog, core::TsysDataModules_Fiscal& fiscal,
                                     int company, int branch, int ecf, const QString& description, bool fixed,
                                     Currency value, QWidget* parent)
{
    if (!dialog) dialog = std::make_unique<TsysFormGT>(parent);
    // Starts from an empty model, as forEcf() sets the ECF and all the figures itself from the
    // stored balance.
    GrandTotalModel m;
    m.forEcf(fiscal.GetEcfSaldo(company, branch, ecf), ecf, description, fixed, value);
    return dialog->show(m);
}

}  // namespace fiscal::movements
