/*
 * Ties edit controls to figures owned by the caller, in both directions. Each method that takes a
 * figure connects the control's signal to write it and call changed(), and adds to fills_ a
 * function that copies the figure back into the control. show() runs those functions with showing_
 * set, so the signals they raise write nothing. The lambdas hold raw pointers to the figure and to
 * this object, so both must stay at their addresses while the controls are in use.
 */
#include "dma/figure_controls.h"
#include "dma/month_tree.h"
#include "dialogs/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>

namespace fiscal::dma {

FigureControls::FigureControls(std::function<void()> edited) : edited_(std::move(edited)) {}

void FigureControls::changed()
{
    if (edited_) edited_();
}

QSpinBox* FigureControls::layoutYear(QWidget* parent, int* field)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QStringLiteral("edtLayout"));
    s->setRange(2000, 4000);
    s->setMaximumWidth(160);
    // Connected after setRange(), which lifts the spin box's initial 0 to 2000; connected earlier,
    // that step would overwrite the figure and count as an edit.
    QObject::connect(s, &QSpinBox::valueChanged, s, [this, field](int v) {
        if (showing_) return;
        *field = v;
        changed();
    });
    fills_ << [s, field] { s->setValue(*field); };
    controls_ << s;
    return s;
}

void FigureControls::flag(QCheckBox* box, QString* field)
{
    QObject::connect(box, &QCheckBox::toggled, box, [this, field](bool on) {
        if (showing_) return;
        *field = on ? QStringLiteral("S") : QStringLiteral("N");
        changed();
    });
    // Text other than "S", empty text included, shows as a clear box, and the figure keeps it
    // until the user toggles the box.
    fills_ << [box, field] { box->setChecked(*field == QLatin1String("S")); };
    controls_ << box;
}

QDateEdit* FigureControls::balanceDate(QWidget* parent, QDate* field)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(QStringLiteral("edtBalanco"));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    QObject::connect(e, &QDateEdit::dateChanged, e, [this, field](QDate d) {
        if (showing_) return;
        *field = d;
        changed();
    });
    fills_ << [e, field] { e->setDate(*field); };
    controls_ << e;
    return e;
}

QComboBox* FigureControls::accountant(QWidget* parent, const std::vector<DmaAccountantRow>& rows, int* field)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cboContador"));
    c->addItem(QString(), 0);
    for (const DmaAccountantRow& a : rows)
        c->addItem(QStringLiteral("%1 - %2 - C.R.C. %3 - C.P.F. %4").arg(a.nome).arg(a.id).arg(a.crc, a.cpf), a.id);
    // Connected after the lines are added, because adding the first line makes it current and
    // emits this signal.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [this, c, field](int i) {
        if (showing_) return;
        *field = c->itemData(i).toInt();
        changed();
    });
    fills_ << [c, field] {
        // An id that is not in the list shows the empty line; the figure still holds that id,
        // since a fill writes nothing back.
        const int i = c->findData(*field);
        c->setCurrentIndex(i < 0 ? 0 : i);
    };
    controls_ << c;
    return c;
}

QLineEdit* FigureControls::money(Currency* field)
{
    auto* e = new QLineEdit;
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(160);
    QObject::connect(e, &QLineEdit::editingFinished, e, [this, e, field] {
        if (showing_) return;
        const std::optional<Currency> v = parseMoney(e->text());
        if (!v) {
            core::ShowErrorMessage(QStringLiteral("Valor inválido: [%1]. Digite o valor no formato 1.234,56.").arg(e->text()));
            e->setText(moneyText(*field));
            return;
        }
        const Currency cents = v->rounded(2);
        e->setText(moneyText(cents));
        // The signal also comes when the user leaves the field without typing, so an equal amount
        // must not mark a change. Typing "1234,567" gives 1234.57, shown as "1.234,57", and counts
        // as an edit only if the figure was different.
        if (cents == *field) return;
        *field = cents;
        changed();
    });
    fills_ << [e, field] { e->setText(moneyText(*field)); };
    controls_ << e;
    return e;
}

QSpinBox* FigureControls::count(QWidget* parent, std::int64_t* field)
{
    auto* s = new QSpinBox(parent);
    s->setRange(0, 9999999);
    s->setMaximumWidth(160);
    QObject::connect(s, &QSpinBox::valueChanged, s, [this, field](int v) {
        if (showing_) return;
        *field = v;
        changed();
    });
    fills_ << [s, field] { s->setValue(static_cast<int>(*field)); };
    controls_ << s;
    return s;
}

void FigureControls::show()
{
    showing_ = true;
    for (const auto& fill : fills_) fill();
    showing_ = false;
}

void FigureControls::enable(bool on, const QList<QWidget*>& leftOut)
{
    for (QWidget* w : controls_)
        if (!leftOut.contains(w)) w->setEnabled(on);
}

}  // namespace fiscal::dma
