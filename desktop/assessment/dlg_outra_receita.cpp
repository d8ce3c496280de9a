/*
 * Shows one year of other revenues month by month and moves figures between the text boxes and
 * model_, which holds the row and does the selecting, recalculating and saving. A change of tree
 * item first pushes the typed texts into the row, then has the model select the new month, and
 * then redraws icons, list, boxes and totals. If pushing or selecting fails, the tree is put back
 * on the month the model still holds. The maps boxes_ and totals_ are keyed by the names the model
 * knows, so one loop can fill them all. The flag updating_ mutes the handlers while the code
 * itself changes widgets.
 */
#include "assessment/dlg_outra_receita.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "utils/sys_format.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::assessment {

namespace {

// Maps 0, 1 and 2 to red, yellow and green; the clamp gives a number outside that range the
// nearest colour instead of reading past the array.
QIcon stateIcon(int image)
{
    static const QColor colors[] = {QColor(200, 60, 60), QColor(230, 180, 40), QColor(60, 160, 60)};
    QPixmap p(12, 12);
    // A new pixmap starts with undefined contents, so the area around the dot has to be cleared
    // first.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(colors[std::clamp(image, 0, 2)]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(p);
}

// pushBoxes detects edits by comparing a box's text with the result of money or percent, so
// whatever writes a box must format it with the same function.
QString money(Currency c) { return core::FormatCurr(QStringLiteral(",0.00"), c); }
QString percent(Currency c) { return core::FormatCurr(QStringLiteral(",0.00%"), c); }

// The figures of the month, by line: label, percentage, value, total.
struct Line {
    // The label is UTF-8 text; the other three are keys. per and val name model fields and become
    // boxes, while total names a computed figure and becomes a label.
    const char* label;
    const char* per;
    const char* val;
    const char* total;
};
const Line kSales[] = {
    {"Venda de Mercadorias :", "OR_PER_MERCADORIA", "OR_VAL_MERCADORIA", "TOTAL_MERCADORIA"},
    {"Venda de Combustível :", "OR_PER_COMBUSTIVEL", "OR_VAL_COMBUSTIVEL", "TOTAL_COMBUSTIVEL"},
    {"Venda de Matéria prima:", "OR_PER_MATERIA_PRIMA", "OR_VAL_MATERIA_PRIMA", "TOTAL_MATERIA_PRIMA"},
    {"Prest. de Serviços ( 0 ) :", "OR_PER_SERVICO1", "OR_VAL_SERVICO1", "TOTAL_SERVICO1"},
    {"Prest. de Serviços ( 1 ) :", "OR_PER_SERVICO2", "OR_VAL_SERVICO2", "TOTAL_SERVICO2"},
    {"Outras Receitas :", "OR_PER_OUTRAS_RECEITAS", "OR_VAL_OUTRAS_RECEITAS", "TOTAL_RECEITA"},
};
const std::pair<const char*, const char*> kWithheld[] = {
    {"IRRF a recuperar:", "OR_VAL_IRRF"}, {"COFINS :", "OR_VAL_COFINS"}, {"Cont. Social :", "OR_VAL_CS"},
    {"PIS :", "OR_VAL_PIS"},              {"ISS :", "OR_VAL_ISS"}};
const std::pair<const char*, const char*> kOthers[] = {
    {"Receita Financeira", "OR_VAL_RECEITA_FINANCEIRA"},
    {"Devolução de Vendas", "OR_VAL_DEVOLUCAO_VENDA"},
    {"Devolução de Compras", "OR_VAL_DEVOLUCAO_COMPRA"},
    {"Ganho de Capital", "OR_VALOR_IMOBILIZADO"},
    {"Devol. de Vendas s/ Tributação", "OR_VAL_DEVOLUCAO_VENDA_N_TRIB"},
    {"Devol. de Compras  s/ Tributação", "OR_VAL_DEVOLUCAO_COMPRA_N_TRIB"}};

}  // namespace

OutraReceitaWindow::OutraReceitaWindow(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year,
                                       QWidget* parent)
    : QWidget(parent), model_(fiscal, company, branch, year)
{
    setWindowTitle(QStringLiteral("Receitas"));
    setObjectName(QStringLiteral("TDlgOutraReceita"));
    auto* header = new QLabel(QStringLiteral("<b>Outras Receitas Fiscais</b><br>Selecione o período preenchendo ao "
                                             "lado as informações das outras receitas."));

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("TreeViewMeses"));
    tree_->setHeaderHidden(true);
    tree_->setMaximumWidth(200);
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("Meses")});
    // A month's child index is its number minus one. selectMonth, refreshMonths and
    // onCurrentChanged all count on this order.
    for (const QString& name : core::MonthCaptions()) new QTreeWidgetItem(root, {name});
    root->setExpanded(true);
    // The filter lets eventFilter see F5 before the tree handles the key.
    tree_->installEventFilter(this);

    auto makeBox = [this](const QString& field) {
        auto* e = new QLineEdit;
        e->setObjectName(field);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(TDlgOutraReceita::isPercent(field) ? 80 : 130);
        boxes_[field] = e;
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
            // pushBoxes checks all the user's boxes, not just this one. When it refuses a text,
            // the handler stops here and what was typed stays in view for correction.
            if (updating_ || !pushBoxes()) return;
            // The typed text shown as the value now held.
            const Currency v = model_.value(field);
            if (model_.hasRow()) e->setText(TDlgOutraReceita::isPercent(field) ? percent(v) : money(v));
            showTotals();
        });
        return e;
    };
    auto makeTotal = [this](const QString& name) {
        auto* l = new QLabel;
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // The same name is later handed to model_.total by showTotals, so it must be one the model
        // can compute.
        totals_[name] = l;
        return l;
    };

    auto* sales = new QGroupBox(QStringLiteral("Receitas do Mês"));
    auto* sg = new QGridLayout(sales);
    sg->addWidget(new QLabel(QStringLiteral("%")), 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Valor")), 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("Presumido")), 0, 3);
    int row = 1;
    for (const Line& l : kSales) {
        sg->addWidget(new QLabel(QString::fromUtf8(l.label)), row, 0);
        sg->addWidget(makeBox(QLatin1String(l.per)), row, 1);
        sg->addWidget(makeBox(QLatin1String(l.val)), row, 2);
        sg->addWidget(makeTotal(QLatin1String(l.total)), row, 3);
        ++row;
    }
    // The loop leaves row one past the last sales line: six lines fill rows 1 to 6, so the overall
    // total lands in row 7.
    sg->addWidget(new QLabel(QStringLiteral("Lucro Presumido :")), row, 2, Qt::AlignRight);
    sg->addWidget(makeTotal(QStringLiteral("TOTAL_PRESUMIDO")), row, 3);

    auto* withheld = new QGroupBox(QStringLiteral("Retido na Fonte"));
    auto* wg = new QGridLayout(withheld);
    row = 0;
    for (const auto& [label, field] : kWithheld) {
        wg->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        wg->addWidget(makeBox(QLatin1String(field)), row, 1);
        ++row;
    }
    auto* others = new QGroupBox;
    auto* og = new QGridLayout(others);
    row = 0;
    for (const auto& [label, field] : kOthers) {
        og->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        og->addWidget(makeBox(QLatin1String(field)), row, 1);
        ++row;
    }

    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("ListViewAcumulado"));
    list_->setRootIsDecorated(false);
    list_->header()->setMinimumSectionSize(120);
    list_->setHeaderLabels({QStringLiteral("Mês"), QStringLiteral("Receita Acumulada"), QStringLiteral("Lucro do Mês"),
                            QStringLiteral("Lucro Acumulado"), QStringLiteral("IRRF")});
    for (int c = 1; c < 5; ++c) list_->headerItem()->setTextAlignment(c, Qt::AlignRight);

    okButton = new QPushButton(QStringLiteral("&Ok"));
    closeButton = new QPushButton(QStringLiteral("&Fechar"));

    auto* figures = new QWidget;
    auto* fg = new QGridLayout(figures);
    fg->setContentsMargins(0, 0, 0, 0);
    fg->addWidget(sales, 0, 0, 1, 2);
    fg->addWidget(withheld, 1, 0);
    fg->addWidget(others, 1, 1);
    fg->addWidget(list_, 2, 0, 1, 2);
    fg->setRowStretch(2, 1);

    auto* split = new QSplitter;
    split->addWidget(tree_);
    split->addWidget(figures);
    split->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onCurrentChanged(current); });
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    // Unlike okButton, this button closes without pushing the boxes or posting the row.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    // The first fill is done by hand, since no tree item has been made current yet and
    // onCurrentChanged has not run.
    refreshMonths();
    showRow();
    resize(900, 640);
}

QLineEdit* OutraReceitaWindow::box(const QString& field) const
{
    // An unknown name gives null. pushBoxes uses the result unchecked, so each name in userFields
    // needs a box built in the constructor.
    const auto it = boxes_.find(field);
    return it == boxes_.end() ? nullptr : it->second;
}

QLabel* OutraReceitaWindow::totalLabel(const QString& name) const
{
    const auto it = totals_.find(name);
    return it == totals_.end() ? nullptr : it->second;
}

void OutraReceitaWindow::selectMonth(int month)
{
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    // Making the item current fires onCurrentChanged, which does the actual saving and loading;
    // selecting the item that is already current does nothing.
    tree_->setCurrentItem(month == 0 ? root : root->child(month - 1));
}

void OutraReceitaWindow::refreshMonths()
{
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    root->setIcon(0, stateIcon(model_.rootImage()));
    for (int m = 1; m <= 12; ++m) {
        root->child(m - 1)->setIcon(0, stateIcon(model_.monthImage(m)));
        const LucroMes& mes = model_.mes(m);
        // The list is empty on the first call, so the twelve items are created then; later calls
        // find them and only rewrite their texts.
        QTreeWidgetItem* item = list_->topLevelItem(m - 1);
        if (!item) item = new QTreeWidgetItem(list_);
        item->setText(0, core::MonthCaptions().at(m - 1));
        item->setIcon(0, stateIcon(mes.image));
        item->setText(1, money(mes.lucro.receita));
        item->setText(2, money(mes.lucro.lucro));
        item->setText(3, money(mes.lucro.acumulado));
        item->setText(4, money(mes.lucro.irrf));
        for (int c = 1; c < 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int c = 0; c < 5; ++c) list_->resizeColumnToContents(c);
}

// Returns true when there is nothing to push, so callers may go on. On a bad number it returns
// false, but the fields handled before it have already been set in the row.
bool OutraReceitaWindow::pushBoxes()
{
    if (!model_.enabled() || !model_.hasRow()) return true;
    for (const QString& field : TDlgOutraReceita::userFields()) {
        QLineEdit* e = box(field);
        const Currency now = model_.value(field);
        const bool isPer = TDlgOutraReceita::isPercent(field);
        // An untouched box is skipped by its text, not its value. A figure holding more decimals
        // than the two displayed therefore keeps them instead of being replaced by its rounded
        // text.
        if (e->text() == (isPer ? percent(now) : money(now))) continue;
        QString t = e->text().trimmed();
        // The percent sign is optional when typing: "15 %" loses the sign, then the trailing
        // space, and is parsed as "15".
        if (t.endsWith(QLatin1Char('%'))) t.chop(1);
        const std::optional<Currency> v = Currency::parse(t.trimmed());
        if (!v) {
            core::ShowErrorMessage(QStringLiteral("'%1' não é um valor válido.").arg(e->text().trimmed()));
            e->setFocus();
            return false;
        }
        // A number retyped in another form but equal to the held one does not reach setValue.
        if (*v != now) model_.setValue(field, *v);
    }
    return true;
}

void OutraReceitaWindow::onCurrentChanged(QTreeWidgetItem* current)
{
    if (updating_ || !current) return;
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    // The root counts as month 0 and its children as 1 to 12, the same numbering model_.selected()
    // uses.
    const int month = current == root ? 0 : root->indexOfChild(current) + 1;
    if (month == model_.selected()) return;
    // The typed texts must reach the old month's row before Seleciona leaves it.
    bool done = pushBoxes();
    if (done) {
        core::WaitCursor wait;
        done = core::RunAction([&] { model_.Seleciona(month); });
    }
    refreshMonths();
    // A failure that comes after the model has already moved to the new month falls through to
    // showRow, so that the boxes match the model.
    if (!done && model_.selected() != month) {
        // The row that failed to save stays on screen, still to be saved.
        updating_ = true;
        const int back = model_.selected();
        // A negative selection means no month yet, hence no current item. updating_ stops this
        // call from starting another selection, and returning before showRow keeps the typed
        // texts.
        tree_->setCurrentItem(back < 0 ? nullptr : back == 0 ? root : root->child(back - 1));
        updating_ = false;
        return;
    }
    showRow();
}

void OutraReceitaWindow::recalcula()
{
    if (model_.selected() < 1) return;
    // Typed figures go into the row first, so the recalculation works with what is on screen.
    if (!pushBoxes()) return;
    {
        core::WaitCursor wait;
        core::RunAction([&] { model_.Recalcula(); });
    }
    refreshMonths();
    showRow();
}

void OutraReceitaWindow::showRow()
{
    // Disabling a box that has the focus can make it emit editingFinished; the flag keeps that
    // from pushing half-refreshed boxes into the row.
    updating_ = true;
    const bool on = model_.enabled() && model_.hasRow();
    const QStringList& user = TDlgOutraReceita::userFields();
    for (const auto& [field, e] : boxes_) {
        const Currency v = model_.value(field);
        e->setText(!model_.hasRow() ? QString() : TDlgOutraReceita::isPercent(field) ? percent(v) : money(v));
        // Fields outside userFields are displayed but stay read-only and out of the tab order.
        // Without a row every box is blank, not zero.
        const bool typed = on && user.contains(field);
        e->setEnabled(on);
        e->setReadOnly(!typed);
        e->setFocusPolicy(typed ? Qt::StrongFocus : Qt::NoFocus);
        // Window colour when it can be typed, button face otherwise.
        QPalette pal = palette();
        if (!typed) pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        e->setPalette(pal);
    }
    updating_ = false;
    showTotals();
}

void OutraReceitaWindow::showTotals()
{
    for (const auto& [name, label] : totals_) label->setText(model_.hasRow() ? money(model_.total(name)) : QString());
}

bool OutraReceitaWindow::ok()
{
    if (!pushBoxes()) return false;
    // The icons are refreshed whether or not Post succeeds, but the window closes only on success,
    // so a failed save leaves the figures at hand.
    const bool done = core::RunAction([&] { model_.Post(); });
    refreshMonths();
    if (done) close();
    return done;
}

bool OutraReceitaWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for key events. Returning true
    // consumes F5, so the tree does not process it too.
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        recalcula();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OutraReceitaWindow::closeEvent(QCloseEvent* event)
{
    // Both buttons end here through close(); listeners get closed() before the base class handles
    // the event.
    emit closed();
    QWidget::closeEvent(event);
}

}  // namespace fiscal::assessment
