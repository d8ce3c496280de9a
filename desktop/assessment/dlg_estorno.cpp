/*
 * Lets the user enter other credits and debits, their reversals and the deductions for a tax and
 * period chosen in a tree. The model holds the loaded row, and boxes_ maps each field name to its
 * line edit, so the same names serve to fill the boxes and to read them back. Choosing another
 * node first pushes the typed text into the model, then loads the new row and shows it. Deductions
 * sit in a grid whose edits go straight to the model and are posted row by row. updating_ is set
 * while code changes the tree or grid, so that their signals are not taken for user input.
 */
#include "assessment/dlg_estorno.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "utils/sys_format.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::assessment {

namespace {

// Tree items keep their EstornoPath under this role as three integers: month, tax and sub.
// pathData writes the list and pathOf reads it.
constexpr int kPathRole = Qt::UserRole + 1;

QIcon stateIcon(int image)
{
    static const QColor colors[] = {QColor(200, 60, 60), QColor(230, 180, 40), QColor(60, 160, 60),
                                    QColor(70, 110, 200)};
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(colors[std::clamp(image, 0, 3)]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(p);
}

// A null value becomes empty text, so a missing amount looks different from a zero. pushBoxes
// compares against this same text to find out whether a box was edited.
QString shown(const db::Value& v) { return v.isNull() ? QString() : core::FormatCurr(QStringLiteral(",0.00"), v.toCurrency()); }

QVariant pathData(const EstornoPath& p) { return QVariantList{p.month, p.tax, p.sub}; }

// An item without the three stored numbers gives a path of -1 in each part, which itemOf treats as
// no node.
EstornoPath pathOf(const QTreeWidgetItem* item)
{
    const QVariantList l = item->data(0, kPathRole).toList();
    return l.size() == 3 ? EstornoPath{l[0].toInt(), l[1].toInt(), l[2].toInt()} : EstornoPath{-1, -1, -1};
}

}  // namespace

EstornoWindow::EstornoWindow(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month,
                             QWidget* parent)
    : QWidget(parent), model_(fiscal, company, branch, year, month)
{
    setWindowTitle(QStringLiteral("Estornos"));
    setObjectName(QStringLiteral("TDlgEstorno"));
    auto* header = new QLabel(QStringLiteral("<b>Outros Créditos e Débitos / Estornos de Débito e Crédito</b><br>"
                                             "Selecione o imposto e período preenchendo ao lado as informações de "
                                             "estornos."));

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("TreeViewMesesEstorno"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(340);

    panel_ = new QLabel;
    panel_->setFrameShape(QFrame::Panel);
    panel_->setFrameShadow(QFrame::Sunken);
    panel_->setAlignment(Qt::AlignCenter);

    tabs_ = new QTabBar;
    // A tab's index is used directly as the page index, so the tabs must be listed in the order
    // the pages are added below, with the deductions last.
    for (const char* t : {"Outros &Créditos", "Outros &Débitos", "Outros C&rétitos Esp", "Outros Dé&bitos Esp",
                          "D&eduções"})
        tabs_->addTab(QString::fromUtf8(t));
    pages_ = new QStackedWidget;

    const char* pageTitles[] = {"Outros Créditos/Estorno de Débito", "Outros Débitos/Estorno de Crédito",
                                "Outros Créditos Esp/Estorno de Débito Esp",
                                "Outros Débitos Esp/Estorno de Crédito Esp"};
    const char* groupTitles[] = {"Descrição dos Outros Créditos", "Descrição dos Estornos de Débito",
                                 "Descrição dos Outros Débitos", "Descrição dos Estornos de Crédito"};
    const QStringList& descs = TDlgEstorno::descFields();
    for (int page = 0; page < 4; ++page) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(pageTitles[page])));
        v->addWidget(title);
        for (int g = 0; g < 2; ++g) {
            // Even pages hold the credit groups 0 and 1, odd pages the debit groups 2 and 3, and
            // pages 2 and 3 repeat them twelve fields further on. Page 2 with g = 1 is group 1 and
            // base 12 + 3 = 15, so it takes fields 15 to 17. The last group starts at 21, so
            // descFields must hold at least 24 names in this order.
            const int group = (page % 2) * 2 + g;  // credit, debit reversal, debit, credit reversal
            const int base = (page / 2) * 12 + group * 3;
            auto* box = new QGroupBox(QString::fromUtf8(groupTitles[group]));
            auto* grid = new QGridLayout(box);
            grid->addWidget(new QLabel(QStringLiteral("Descrição")), 0, 0);
            grid->addWidget(new QLabel(QStringLiteral("Valor")), 0, 1);
            for (int i = 0; i < 3; ++i) {
                const QString desc = descs.at(base + i);
                auto* d = new QLineEdit;
                d->setObjectName(desc);
                d->setMaxLength(40);
                auto* val = new QLineEdit;
                val->setObjectName(TDlgEstorno::valueFieldOf(desc));
                val->setAlignment(Qt::AlignRight);
                val->setMaximumWidth(140);
                // Entering both boxes here is enough for them to be loaded and saved, since
                // showRow and pushBoxes go through the whole map. The field name is the key, so it
                // must be unique.
                boxes_[desc] = d;
                boxes_[val->objectName()] = val;
                grid->addWidget(d, i + 1, 0);
                grid->addWidget(val, i + 1, 1);
            }
            if (page == 0 && g == 0) {
                // Kept with the row but without a column of its own in the
                // table: shown, never typed, so that nothing typed is lost.
                auto* d4 = new QLineEdit;
                d4->setObjectName(QStringLiteral("DC_DESC_CREDITO4"));
                d4->setMaxLength(20);
                d4->setReadOnly(true);
                // Being in the map lets showRow fill this box, and being read-only makes pushBoxes
                // pass over it.
                boxes_[d4->objectName()] = d4;
                grid->addWidget(d4, 4, 0);
            }
            grid->setColumnStretch(0, 1);
            v->addWidget(box);
        }
        v->addStretch();
        pages_->addWidget(w);
    }

    auto* dedPage = new QWidget;
    auto* dv = new QVBoxLayout(dedPage);
    grid_ = new QTableWidget(0, 4);
    grid_->setObjectName(QStringLiteral("qryDeducoes"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Imposto"), QStringLiteral("Período"), QStringLiteral("Vl. Base"), QStringLiteral("Vl. Imposto")});
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->verticalHeader()->hide();
    dv->addWidget(grid_);
    auto* dedButtons = new QHBoxLayout;
    addDeducaoButton = new QPushButton(QStringLiteral("Incluir"));
    deleteDeducaoButton = new QPushButton(QStringLiteral("Excluir"));
    dedButtons->addWidget(addDeducaoButton);
    dedButtons->addWidget(deleteDeducaoButton);
    dedButtons->addStretch();
    dv->addLayout(dedButtons);
    pages_->addWidget(dedPage);

    okButton = new QPushButton(QStringLiteral("&Ok"));
    closeButton = new QPushButton(QStringLiteral("&Fechar"));

    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(panel_);
    rv->addWidget(tabs_);
    rv->addWidget(pages_, 1);
    auto* split = new QSplitter;
    split->addWidget(tree_);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);  // TabSet1Change
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onCurrentChanged(current); });
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(addDeducaoButton, &QPushButton::clicked, this, [this] {
        if (model_.AdicionaDeducao() >= 0) showDeducoes();
    });
    connect(deleteDeducaoButton, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no cell is current, and the row must also exist in the model
        // before it is deleted there. The grid is redrawn whether or not the deletion succeeded.
        const int row = grid_->currentRow();
        if (row < 0 || row >= int(model_.deducoes().size())) return;
        core::RunAction([&] { model_.ExcluiDeducao(row); });
        showDeducoes();
    });
    // cellChanged also fires when showDeducoes places its items, so changes made while updating_
    // is set are ignored.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int) {
        if (!updating_) deducaoEdited(row);
    });

    buildTree();
    showRow();
    showDeducoes();
    resize(900, 560);
}

// Recreates the tree from the model and stores a path in each item. The root has month 0, months
// count from 1, taxes and sub-periods from 0, and -1 marks an unused level: {3, 0, 1} is the
// second sub-period of the third month's first tax. updating_ is held because clearing and filling
// can change the current item.
void EstornoWindow::buildTree()
{
    updating_ = true;
    tree_->clear();
    const EstornoNode& root = model_.root();
    auto* r = new QTreeWidgetItem(tree_, {root.text});
    r->setData(0, kPathRole, pathData({0, -1, -1}));
    for (int m = 0; m < int(root.children.size()); ++m) {
        const EstornoNode& mn = root.children[std::size_t(m)];
        auto* mi = new QTreeWidgetItem(r, {mn.text});
        mi->setData(0, kPathRole, pathData({m + 1, -1, -1}));
        for (int t = 0; t < int(mn.children.size()); ++t) {
            const EstornoNode& tn = mn.children[std::size_t(t)];
            auto* ti = new QTreeWidgetItem(mi, {tn.text});
            ti->setData(0, kPathRole, pathData({m + 1, t, -1}));
            for (int s = 0; s < int(tn.children.size()); ++s) {
                auto* si = new QTreeWidgetItem(ti, {tn.children[std::size_t(s)].text});
                si->setData(0, kPathRole, pathData({m + 1, t, s}));
            }
        }
    }
    r->setExpanded(true);
    updating_ = false;
    refreshIcons();
}

// Visits the existing items and takes each icon from the matching model node, without rebuilding
// anything, so selection and open branches stay. A path without a node keeps its icon.
void EstornoWindow::refreshIcons()
{
    QTreeWidgetItem* r = tree_->topLevelItem(0);
    if (!r) return;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (const EstornoNode* n = model_.node(pathOf(item))) item->setIcon(0, stateIcon(n->image));
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    walk(r);
}

// Follows the path down and stops at the first level that is -1. Month 0 is the root itself, a
// negative month gives null, and so does a child that does not exist.
QTreeWidgetItem* EstornoWindow::itemOf(const EstornoPath& path) const
{
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    if (!item || path.month < 0) return nullptr;
    if (path.month == 0) return item;
    item = item->child(path.month - 1);
    if (item && path.tax >= 0) item = item->child(path.tax);
    if (item && path.sub >= 0) item = item->child(path.sub);
    return item;
}

// Goes through the tree's own signal, so the boxes are pushed and the row loaded just as for a
// click.
void EstornoWindow::selectNode(const EstornoPath& path)
{
    if (QTreeWidgetItem* item = itemOf(path)) tree_->setCurrentItem(item);
}

QLineEdit* EstornoWindow::box(const QString& field) const
{
    const auto it = boxes_.find(field);
    return it == boxes_.end() ? nullptr : it->second;
}

// Copies edited boxes into the model's row without posting it. With nothing editable or no row
// loaded there is nothing to copy, and that counts as success. At the first invalid amount it
// reports, puts the focus there and returns false, while boxes handled before it have already been
// copied.
bool EstornoWindow::pushBoxes()
{
    if (!model_.editable() || !model_.hasRow()) return true;
    for (const auto& [name, edit] : boxes_) {
        if (edit->isReadOnly()) continue;
        const bool isValue = name.contains(QLatin1String("_VAL_"));
        if (isValue) {
            // An untouched amount is skipped, not parsed again. Otherwise a value with more than
            // two decimals would be replaced by its rounded display.
            if (edit->text() == shown(model_.field(name))) continue;
            const QString t = edit->text().trimmed();
            // Clearing an amount stores null, not zero, which matches how showRow displays a null.
            if (t.isEmpty()) {
                model_.setField(name, db::Value());
                continue;
            }
            const std::optional<Currency> v = Currency::parse(t);
            if (!v) {
                core::ShowErrorMessage(QStringLiteral("'%1' não é um valor válido.").arg(t));
                edit->setFocus();
                return false;
            }
            model_.setField(name, db::Value(*v));
        } else if (edit->text() != model_.field(name).toString()) {
            // Text that was emptied is likewise stored as null and not as an empty string.
            model_.setField(name, edit->text().isEmpty() ? db::Value() : db::Value(edit->text()));
        }
    }
    return true;
}

// The typed text must reach the model before CarregaSelecao replaces the row, or it would be lost.
// If pushBoxes fails, the load is not attempted. Choosing the node that is already selected does
// nothing, so its boxes keep what was typed.
void EstornoWindow::onCurrentChanged(QTreeWidgetItem* current)
{
    if (updating_ || !current) return;
    const EstornoPath path = pathOf(current);
    if (path == model_.selected()) return;
    const bool done = pushBoxes() && core::RunAction([&] { model_.CarregaSelecao(path); });
    refreshIcons();
    if (!done) {
        // The row that failed to save stays on screen, still to be saved.
        updating_ = true;
        if (QTreeWidgetItem* back = itemOf(model_.selected())) tree_->setCurrentItem(back);
        else tree_->setCurrentItem(nullptr);
        updating_ = false;
        return;
    }
    showRow();
    showDeducoes();
}

// Overwrites the boxes with the model's row, so typed text must have been pushed before this is
// called. The boxes are enabled just when the model says the selection is editable.
void EstornoWindow::showRow()
{
    panel_->setText(model_.panelText());
    const bool on = model_.editable();
    for (const auto& [name, edit] : boxes_) {
        const db::Value v = model_.field(name);
        edit->setText(name.contains(QLatin1String("_VAL_")) ? shown(v) : v.toString());
        edit->setEnabled(on);
        // Window colour when it can be typed, button face otherwise.
        edit->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
        edit->setAutoFillBackground(!on);
    }
}

// Throws the grid's rows away and builds them again from the model's list. The combo handlers
// capture their row number, so after a row is added or removed the whole grid must be rebuilt for
// the numbers to fit. Editing and both buttons are off when the model gives no month for
// deductions.
void EstornoWindow::showDeducoes()
{
    updating_ = true;
    const bool on = model_.mesDeducoes() > 0;
    grid_->setEnabled(on);
    addDeducaoButton->setEnabled(on);
    deleteDeducaoButton->setEnabled(on);
    grid_->setRowCount(0);
    const auto& rows = model_.deducoes();
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const Deducao& d = rows[std::size_t(i)];
        auto* tax = new QComboBox;
        tax->addItem(QString(), 0);
        for (const auto& [id, desc] : model_.impostos()) tax->addItem(desc, id);
        // findData returns -1 for an unknown id, and max turns that into 0, the blank entry at the
        // top. The period combo below does the same.
        tax->setCurrentIndex(std::max(0, tax->findData(d.idImposto)));
        auto* per = new QComboBox;
        per->addItem(QString(), QString());
        for (int p = 1; p <= 4; ++p) per->addItem(TDlgEstorno::periodoCaption(QString::number(p)), QString::number(p));
        per->setCurrentIndex(std::max(0, per->findData(d.periodo)));
        grid_->setCellWidget(i, 0, tax);
        grid_->setCellWidget(i, 1, per);
        auto* b = new QTableWidgetItem(core::FormatCurr(QStringLiteral(",0.00"), d.base));
        auto* v = new QTableWidgetItem(core::FormatCurr(QStringLiteral(",0.00"), d.valor));
        b->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(i, 2, b);
        grid_->setItem(i, 3, v);
        // Connected after the initial setCurrentIndex, so filling the combos does not count as an
        // edit.
        connect(tax, &QComboBox::currentIndexChanged, this, [this, i] { deducaoEdited(i); });
        connect(per, &QComboBox::currentIndexChanged, this, [this, i] { deducaoEdited(i); });
    }
    updating_ = false;
}

// Reads the whole row back into the model's Deducao, whichever cell changed. Columns 0 and 1 are
// combos and 2 and 3 hold base and tax amounts as text. An amount that cannot be parsed is
// reported and ends the call before the write is queued.
void EstornoWindow::deducaoEdited(int row)
{
    if (updating_ || row < 0 || row >= int(model_.deducoes().size())) return;
    Deducao& d = model_.deducao(row);
    auto* tax = qobject_cast<QComboBox*>(grid_->cellWidget(row, 0));
    auto* per = qobject_cast<QComboBox*>(grid_->cellWidget(row, 1));
    // The blank entries carry 0 and an empty string, which the completeness test below takes as
    // not chosen yet.
    if (tax) d.idImposto = tax->currentData().toInt();
    if (per) d.periodo = per->currentData().toString();
    for (int col : {2, 3}) {
        QTableWidgetItem* item = grid_->item(row, col);
        if (!item) continue;
        const std::optional<Currency> v = Currency::parse(item->text().trimmed());
        if (!v) {
            core::ShowErrorMessage(QStringLiteral("'%1' não é um valor válido.").arg(item->text().trimmed()));
            return;
        }
        (col == 2 ? d.base : d.valor) = *v;
    }
    d.dirty = true;
    // A row is written once it names its tax and period, as a grid row
    // is posted; the grid is rebuilt after this signal has returned.
    if (d.idImposto == 0 || d.periodo.isEmpty()) return;
    // Posting rebuilds the grid, which would destroy the combo whose signal is still running, so
    // it waits for the event loop. By then the row may be gone or already written, hence the
    // second test of index and dirty. With this as context, the call is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this, row] {
        if (row >= int(model_.deducoes().size()) || !model_.deducoes()[std::size_t(row)].dirty) return;
        core::RunAction([&] { model_.PostDeducao(row); });
        showDeducoes();
    });
}

// Pushes the boxes, posts the row and then each deduction still marked dirty. An exception from
// one of these steps skips the rest, and the window then stays open with the icons refreshed. It
// closes, and true is returned, when everything went through.
bool EstornoWindow::ok()
{
    if (!pushBoxes()) return false;
    const bool done = core::RunAction([&] {
        model_.Post();
        for (int i = 0; i < int(model_.deducoes().size()); ++i)
            if (model_.deducoes()[std::size_t(i)].dirty) model_.PostDeducao(i);
    });
    refreshIcons();
    if (done) close();
    return done;
}

// Closing saves nothing by itself. Text still in the boxes reaches the model through ok or a
// change of selection, so closing with the other button leaves it out.
void EstornoWindow::closeEvent(QCloseEvent* event)
{
    emit closed();
    QWidget::closeEvent(event);
}

}  // namespace fiscal::assessment
