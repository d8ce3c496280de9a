/*
 * Builds the window around the TDlgApuracao model and keeps its tree and pages in step with it.
 * Picking a tree item passes the NodeRef stored in it to the model's Select, and rebuildTree and
 * showSelection then redraw from what the model holds. acApurar and acAtualizar run the model's
 * work first and redraw afterwards in the same way. The model reaches back through hooks set in
 * the constructor, for the editor's text and for selections it makes itself. The rebuilding_ flag
 * and signal blockers keep those redraws from being taken for a user's choice.
 */
#include "assessment/dlg_apuracao.h"

#include "script/errors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::assessment {

namespace {

// Draws the coloured dot used as a state mark in the tree and lists. The number is clamped to 0 to
// 3 before it indexes the colours, so -1 gives the first colour and 7 the last instead of reading
// past the array.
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

QString amount(Currency c) { return c.format(2, QLatin1Char(','), QLatin1Char('.')); }

// Tree items carry their NodeRef under this role as a list of four integers in the order kind,
// month, tax, sub. rebuildTree writes it and the currentItemChanged handler reads it back, so both
// must keep the same order and length.
constexpr int kRefRole = Qt::UserRole + 1;

}  // namespace

ApuracaoWindow::ApuracaoWindow(AssessmentData& data, Context context, QWidget* parent)
    : QWidget(parent), model_(data, context)
{
    setWindowTitle(QStringLiteral("Apuração de Impostos"));
    // The label holds rich text, where <F9> would be read as a tag and vanish. Replacing "<F" with
    // its escaped form keeps the key names visible and leaves the lower-case <b> and <br> tags
    // working.
    auto* header = new QLabel(QStringLiteral("<b>Apuração de Impostos</b><br>Selecione o período e pressione <F9> "
                                             "para apurar os impostos. Pressione <F5> para zerar os valores.")
                                  .replace(QStringLiteral("<F"), QStringLiteral("&lt;F")));

    tree_ = new QTreeWidget;
    tree_->setHeaderHidden(true);
    tree_->setObjectName(QStringLiteral("TreeViewMeses"));

    list_ = new QTreeWidget;
    list_->setHeaderLabels({QStringLiteral("Imposto"), QStringLiteral("Período"), QStringLiteral("Valor"),
                            QStringLiteral("Saldo Anterior"), QStringLiteral("Saldo Credor")});
    list_->setRootIsDecorated(false);

    totalsPanel = new QLabel;
    auto* boxesPage = new QStackedWidget;
    const char* entryLabels[] = {"Total Valor Contábil :", "Total da Base :", "Total dos Impostos :",
                                 "Total Isentas :", "Total Outras :", "Outros Créditos :", "Estorno de Débitos :"};
    const char* exitLabels[] = {"Total Valor Contábil :", "Total da Base :", "Total dos Impostos :",
                                "Total Isentas :", "Total Outras :", "Outros Débitos :", "Estorno de Créditos :"};
    // boxes_ is one flat array of three groups of seven labels, indexed mv * 7 + i: the sixth row
    // of the exits is 1 * 7 + 5 = 12. The services page shows just five rows, but its other two
    // labels are still created so that showBoxes can write all 21 without a check.
    for (int mv = 0; mv < 3; ++mv) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        const int rows = mv == 2 ? 5 : 7;
        for (int i = 0; i < 7; ++i) {
            auto* value = new QLabel;
            boxes_[mv * 7 + i] = value;
            if (i < rows) form->addRow(QString::fromUtf8(mv == 1 ? exitLabels[i] : entryLabels[i]), value);
        }
        boxesPage->addWidget(page);
    }
    editor_ = new FormulaEditor;
    editor_->setWindowTitle(QStringLiteral("Editor de Fórmula"));
    taxPages_ = new QStackedWidget;
    taxPages_->addWidget(boxesPage);
    taxPages_->addWidget(editor_);
    tabs_ = new QTabBar;
    for (const char* t : {"&Entradas", "&Saídas", "Serv&iços", "&Fórmula"}) tabs_->addTab(QString::fromUtf8(t));
    // The first three tabs share page 0 of taxPages_ and differ in which boxes page is on top,
    // while the fourth shows the editor at page 1. The tab order must therefore match the order in
    // which the pages were added.
    connect(tabs_, &QTabBar::currentChanged, this, [this, boxesPage](int i) {
        if (i < 3) {
            boxesPage->setCurrentIndex(i);
            taxPages_->setCurrentIndex(0);
        } else {
            taxPages_->setCurrentIndex(1);
        }
    });

    auto* taxPage = new QWidget;
    auto* taxLayout = new QVBoxLayout(taxPage);
    taxLayout->addWidget(totalsPanel);
    taxLayout->addWidget(taxPages_, 1);
    taxLayout->addWidget(tabs_);
    // showSelection picks these pages by number: 0 is blank, 1 is the month list and 2 is the tax
    // page with its tabs. Changing the order here means changing the numbers there.
    pages_ = new QStackedWidget;
    pages_->addWidget(new QWidget);
    pages_->addWidget(list_);
    pages_->addWidget(taxPage);

    auto* split = new QSplitter;
    split->addWidget(tree_);
    split->addWidget(pages_);
    split->setStretchFactor(1, 1);

    regimeLabel = new QLabel(QStringLiteral("Regime: "));
    auto* close = new QPushButton(QStringLiteral("Fechar"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(regimeLabel, 1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    actionApurar = new QAction(QStringLiteral("Apurar Imposto(s)"), this);
    actionApurar->setShortcut(QKeySequence(Qt::Key_F9));
    actionAtualizar = new QAction(QStringLiteral("Atualizar Valores"), this);
    actionAtualizar->setShortcut(QKeySequence(Qt::Key_F5));
    // Adding the actions to the window makes their shortcuts work in it and, with the
    // ActionsContextMenu policy below, also puts them in its context menu.
    for (QAction* a : {actionApurar, actionAtualizar}) {
        addAction(a);
        editor_->toolBar->addAction(a);
    }
    for (QAction* a : {editor_->actionOpen, editor_->actionSave, editor_->actionFind, editor_->actionReplace,
                       editor_->actionFindAgain})
        addAction(a);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actionApurar, &QAction::triggered, this, &ApuracaoWindow::acApurar);
    connect(actionAtualizar, &QAction::triggered, this, &ApuracaoWindow::acAtualizar);

    // Default handlers with real message boxes. They are plain assignable members, so a caller can
    // replace them once the constructor has returned.
    information = [this](const QString& t) { QMessageBox::information(this, windowTitle(), t); };
    error = [this](const QString& t) { QMessageBox::critical(this, windowTitle(), t); };
    ask = [this](const QString& t) {
        return QMessageBox::question(this, windowTitle(), t, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
               QMessageBox::Yes;
    };
    progress = [this](int month, int step, int steps) {
        // The dialog is created at the first step of a run and reused for the later ones. Auto
        // close and auto reset are off so that it stays until acApurar hides and deletes it.
        if (!progress_) {
            progress_ = new QProgressDialog(this);
            progress_->setWindowTitle(windowTitle());
            progress_->setCancelButtonText(QStringLiteral("&Interromper"));
            progress_->setWindowModality(Qt::WindowModal);
            progress_->setMinimumDuration(0);
            progress_->setAutoClose(false);
            progress_->setAutoReset(false);
        }
        // The text before the value: the value shows the window, sized to
        // what it holds then.
        progress_->setLabelText(QStringLiteral("Apurando %1 (%2 de %3)...")
                                    .arg(TDlgApuracao::monthCaptions()[month - 1])
                                    .arg(step + 1)
                                    .arg(steps));
        progress_->setMinimumWidth(progress_->fontMetrics().horizontalAdvance(windowTitle()) * 3);
        progress_->setMaximum(steps);
        // step counts from zero, so the bar shows the months already finished while the label
        // shows the one under way: for step 1 of 3 the label says 2 of 3 and the bar stands at 1.
        progress_->setValue(step);
        progress_->show();
        // The run occupies the GUI thread between two calls, so pending events are handled here.
        // Without this a click on the cancel button might not be seen by the test below.
        QApplication::processEvents();
        return !progress_->wasCanceled();
    };

    model_.editorText = [this] { return editor_->text(); };
    model_.setEditorText = [this](const QString& t) { editor_->setText(t); };
    // The model calls this when it moves the selection itself. The tree is rebuilt first so that
    // the new node has an item, and the blocker stops setCurrentItem from calling Select a second
    // time.
    model_.onSelect = [this](const NodeRef& ref) {
        rebuildTree();
        if (QTreeWidgetItem* item = itemOf(ref)) {
            const QSignalBlocker block(tree_);
            tree_->setCurrentItem(item);
        }
    };
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (rebuilding_) return;
        // No item, or an item without the four stored numbers, leaves the default NodeRef, which
        // is then passed to Select like any other.
        NodeRef ref;
        const QVariantList v = item ? item->data(0, kRefRole).toList() : QVariantList();
        if (v.size() == 4) ref = NodeRef{NodeRef::Kind(v[0].toInt()), v[1].toInt(), v[2].toInt(), v[3].toInt()};
        try {
            model_.Select(ref);
        } catch (const std::exception& e) {
            error(QString::fromUtf8(e.what()));
        }
        // During a run the model moves through months whose data is still changing, so the redraw
        // is left to acApurar, which does it once at the end.
        if (!model_.running()) {
            rebuildTree();
            showSelection();
        }
    });
    rebuildTree();
}

ApuracaoWindow::~ApuracaoWindow() = default;

// The signal goes out before the base class handles the event, so a directly connected slot runs
// while the window is still on screen.
void ApuracaoWindow::closeEvent(QCloseEvent* event)
{
    emit closed();
    QWidget::closeEvent(event);
}

// Walks from the root down to the depth given by ref.kind. Months count from 1 but taxes and
// sub-periods from 0, so month 3, tax 0, sub 1 is child 2 of the root, then child 0, then child 1.
// The result is null for None and for a node that has no item yet, and callers test for that.
QTreeWidgetItem* ApuracaoWindow::itemOf(const NodeRef& ref) const
{
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    if (!root || ref.kind == NodeRef::None) return nullptr;
    if (ref.kind == NodeRef::Root) return root;
    QTreeWidgetItem* m = root->child(ref.month - 1);
    if (ref.kind == NodeRef::Month || !m) return m;
    QTreeWidgetItem* t = m->child(ref.tax);
    if (ref.kind == NodeRef::Tax || !t) return t;
    return t->child(ref.sub);
}

// Moves the tree's current item instead of calling the model, so the selection takes the same path
// as a click. A ref without an item leaves the selection as it was.
void ApuracaoWindow::selectNode(const NodeRef& ref)
{
    if (QTreeWidgetItem* item = itemOf(ref)) tree_->setCurrentItem(item);
    if (ref.kind != NodeRef::Month && ref.kind != NodeRef::Root) return;
    // Tax nodes appear once the month is selected.
    rebuildTree();
}

// Brings the tree up to date without clearing it, so the current item and the branches the user
// opened survive. The root and the twelve months are created on the first call, and later calls
// append missing taxes and refresh icons. rebuilding_ is set meanwhile because adding items can
// change the current one, which would otherwise reach Select.
void ApuracaoWindow::rebuildTree()
{
    rebuilding_ = true;
    auto refData = [](const NodeRef& r) { return QVariantList{int(r.kind), r.month, r.tax, r.sub}; };
    if (tree_->topLevelItemCount() == 0) {
        auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("Relação de Meses")});
        root->setData(0, kRefRole, refData(NodeRef::root()));
        for (int m = 1; m <= 12; ++m) {
            auto* item = new QTreeWidgetItem(root, {TDlgApuracao::monthCaptions()[m - 1]});
            item->setData(0, kRefRole, refData(NodeRef::ofMonth(m)));
        }
        root->setExpanded(true);
    }
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    root->setIcon(0, stateIcon(model_.rootImage()));
    for (int m = 1; m <= 12; ++m) {
        const MonthNode& mn = model_.month(m);
        QTreeWidgetItem* mi = root->child(m - 1);
        mi->setIcon(0, stateIcon(mn.image));
        // Starts at the number of items already present: with two tax items and five taxes in the
        // model, just taxes 2, 3 and 4 are added. Sub-period items are created together with their
        // tax, and the icon loop further down counts on one item for each sub-period.
        for (int t = mi->childCount(); t < int(mn.taxes.size()); ++t) {
            auto* ti = new QTreeWidgetItem(mi, {mn.taxes[t].caption});
            ti->setIcon(0, stateIcon(3));
            ti->setData(0, kRefRole, refData(NodeRef::ofTax(m, t)));
            for (int s = 0; s < int(mn.taxes[t].subs.size()); ++s) {
                auto* si = new QTreeWidgetItem(ti, {mn.taxes[t].subs[s]->caption});
                si->setData(0, kRefRole, refData(NodeRef::ofSub(m, t, s)));
            }
        }
        // The model's flag can open a branch but not close one, so what the user has expanded
        // stays open.
        if (mn.expanded) mi->setExpanded(true);
        for (int t = 0; t < int(mn.taxes.size()); ++t) {
            QTreeWidgetItem* ti = mi->child(t);
            if (mn.taxes[t].expanded) ti->setExpanded(true);
            for (int s = 0; s < int(mn.taxes[t].subs.size()); ++s)
                ti->child(s)->setIcon(0, stateIcon(mn.taxes[t].subs[s]->image));
        }
    }
    rebuilding_ = false;
}

// Adds up the given records per movement and writes all 21 labels. One record shows a single
// sub-period and several show the month's accumulated total, while an empty list leaves the sums
// at their initial value, so no old figures remain.
void ApuracaoWindow::showBoxes(const std::vector<const TApuracao*>& recs)
{
    for (int mv = 0; mv < 3; ++mv) {
        std::array<Currency, 7> sums{};
        for (const TApuracao* r : recs) {
            sums[0] += r->contabil[mv];
            sums[1] += r->base[mv];
            sums[2] += r->imposto[mv];
            sums[3] += r->isentas[mv];
            sums[4] += r->outras[mv];
            sums[5] += mv == 0 ? r->estornos[0] : r->outrosCreDeb[1];
            sums[6] += mv == 0 ? r->outrosCreDeb[0] : r->estornos[1];
        }
        for (int i = 0; i < 7; ++i) boxes_[mv * 7 + i]->setText(amount(sums[i]));
    }
}

void ApuracaoWindow::showSelection()
{
    const NodeRef ref = model_.selected();
    const int m = model_.MesSelecionado();
    // With no month selected the label keeps the regime shown last.
    if (m) regimeLabel->setText(QStringLiteral("Regime: ") + model_.regimeDescricao());
    list_->clear();
    auto addRow = [this](const TaxNode&, const SubPeriodNode& s) {
        auto* row = new QTreeWidgetItem(list_, {s.rec.Nome_Imposto, s.caption, amount(s.rec.Valor),
                                                amount(s.rec.Valor_Sd_Anterior), amount(s.rec.Valor_Sd_Credor)});
        row->setIcon(0, stateIcon(3));
    };
    if (ref.kind == NodeRef::Month) {
        for (const TaxNode& t : model_.month(m).taxes)
            for (const auto& s : t.subs) addRow(t, *s);
        pages_->setCurrentIndex(1);
        return;
    }
    if (ref.kind != NodeRef::Tax && ref.kind != NodeRef::Sub) {
        pages_->setCurrentIndex(0);
        return;
    }
    // The indexes are not checked here: the model's selection must name an existing tax, and for a
    // sub-period an existing sub.
    const TaxNode& t = model_.month(m).taxes[ref.tax];
    // These pointers lead into the model's own records, so they are used at once and not kept
    // beyond this call.
    std::vector<const TApuracao*> recs;
    for (int s = 0; s < int(t.subs.size()); ++s)
        if (ref.kind == NodeRef::Tax || s == ref.sub) {
            addRow(t, *t.subs[s]);
            recs.push_back(&t.subs[s]->rec);
        }
    showBoxes(recs);
    totalsPanel->setText(ref.kind == NodeRef::Sub
                             ? QStringLiteral("TOTAIS DAS MOVIMENTAÇÕES (%1)").arg(t.subs[ref.sub]->caption)
                             : QStringLiteral("TOTAIS ACUMULADO DAS MOVIMENTAÇÕES NO MÊS"));
    pages_->setCurrentIndex(2);
}

// Runs the selected month, preceded by the pending earlier ones if the user agrees. Declining
// leaves before anything has changed. After the run, successful or not, the cursor is restored,
// the progress dialog removed and the tree and pages redrawn, and the outcome is reported last.
void ApuracaoWindow::acApurar()
{
    // Earlier months not yet assessed: offered to run first, in order,
    // instead of one F9 for each of them.
    const std::vector<int> pending = model_.MesesAnterioresPendentes();
    if (!pending.empty()) {
        const QStringList& names = TDlgApuracao::monthCaptions();
        // Month captions are indexed by month - 1. A pending list of 1, 2 and 3 is worded as a
        // range from the first caption to the third, and a single month is named alone.
        const QString earlier = pending.size() == 1
                                    ? QStringLiteral("o mês de %1").arg(names[pending.front() - 1])
                                    : QStringLiteral("os meses de %1 a %2")
                                          .arg(names[pending.front() - 1], names[pending.back() - 1]);
        if (!ask(QStringLiteral("Os meses anteriores devem ser apurados !\n\n"
                                "Apurar agora, em ordem, %1 e em seguida %2?")
                     .arg(earlier, names[model_.selected().month - 1])))
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString done, failed;
    int errorLine = 0;
    int running = model_.selected().month;
    // Remembers which month is under way, so a failure can be traced to it after the exception has
    // left the model. An empty progress function counts as permission to go on.
    const auto follow = [this, &running](int month, int step, int steps) {
        running = month;
        return !progress || progress(month, step, steps);
    };
    try {
        done = pending.empty() ? model_.Apurar() : model_.ApurarComAnteriores(follow);
    } catch (const script::Error& e) {
        failed = e.message();
        errorLine = e.line();
    } catch (const AssessmentError& e) {
        failed = e.message();
    } catch (const db::Error& e) {
        failed = e.message();
    } catch (const std::exception& e) {
        failed = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (progress_) {
        // Off the screen before the message: the deletion waits for the loop.
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    // A failure in an earlier month names it: the selection is another one.
    if (!failed.isEmpty() && running > 0 && running != model_.selected().month &&
        !failed.contains(TDlgApuracao::monthCaptions()[running - 1]))
        failed = QStringLiteral("Apuração de %1: %2").arg(TDlgApuracao::monthCaptions()[running - 1], failed);
    rebuildTree();
    // The run may have moved the tree's current item, so it is set back to the model's selection
    // with signals blocked, since a further Select is not wanted.
    if (QTreeWidgetItem* item = itemOf(model_.selected())) {
        const QSignalBlocker block(tree_);
        tree_->setCurrentItem(item);
    }
    showSelection();
    // The line is marked after the redraw and before the message, because the message box blocks
    // and the user should already see the marked line behind it.
    if (errorLine > 0) editor_->markLine(errorLine);
    if (!failed.isEmpty()) error(failed);
    else information(done);
}

// A failure is reported and the tree and pages are still redrawn, so the window shows what the
// model holds at that point.
void ApuracaoWindow::acAtualizar()
{
    try {
        model_.Atualizar();
    } catch (const AssessmentError& e) {
        error(e.message());
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
    }
    rebuildTree();
    showSelection();
}

}  // namespace fiscal::assessment
