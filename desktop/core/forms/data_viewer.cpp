/*
 * Lists the visible fields of a dataset's current row as label and value pairs in a small tool
 * window and lets the person edit them there. Toolbar actions and cell edits go through act, which
 * hands the work to RunAction and then calls refresh, so grid and buttons follow the dataset's
 * state. New, edit, save and delete use the owner form's detail methods, while cancel works on the
 * dataset directly. Open windows stand in one shared list, searched by OpenDataInspector and
 * walked by CloseDataInspectors.
 */
#include "forms/data_viewer.h"

#include "actions/action_runner.h"

#include "dialogs/message_boxes.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace fiscal::core {

namespace {
// The list does not own the windows: the constructor adds the window and the destructor takes it
// out, so one closed by the person leaves no stale pointer behind.
std::vector<TDlgDataInspector*>& inspectors()
{
    static std::vector<TDlgDataInspector*> list;
    return list;
}
}  // namespace

TDlgDataInspector::TDlgDataInspector(TDataSet& dataset, int rights, DataEntryForm* owner, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), dataset_(dataset), rights_(rights), owner_(owner)
{
    setWindowTitle(QStringLiteral("Data Inspector"));
    // Closing frees the window, so a pointer got from OpenDataInspector must not be used after the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    v->addWidget(bar);
    auto* me = this;
    add(QStringLiteral("acNew"), QStringLiteral("&Novo"), QKeySequence(Qt::CTRL | Qt::Key_N),
        [me] { me->owner_->AppendDetail(me->dataset_); });
    add(QStringLiteral("acEdit"), QStringLiteral("E&ditar"), QKeySequence(Qt::CTRL | Qt::Key_D),
        [me] { me->owner_->EditDetail(me->dataset_); });
    add(QStringLiteral("acSave"), QStringLiteral("&Salvar"), QKeySequence(Qt::CTRL | Qt::Key_S),
        [me] { me->owner_->PostDetail(me->dataset_); });
    add(QStringLiteral("acCancel"), QStringLiteral("Cancela&r"), QKeySequence(Qt::CTRL | Qt::Key_R),
        [me] { me->dataset_.cancel(); });
    add(QStringLiteral("acDelete"), QStringLiteral("&Excluir"), QKeySequence(Qt::CTRL | Qt::Key_E),
        [me] { me->owner_->DeleteDetail(me->dataset_); });
    add(QStringLiteral("acLocate"), QStringLiteral("&Pesquisar"), QKeySequence(Qt::CTRL | Qt::Key_P), [] {});
    add(QStringLiteral("acClose"), QStringLiteral("Fechar"), {}, [me] { me->close(); });
    for (const auto& [n, a] : actions_) bar->addAction(a);

    grid_ = new QTableWidget;
    grid_->setObjectName(QStringLiteral("wwDataInspector"));
    grid_->setColumnCount(2);
    grid_->horizontalHeader()->setVisible(false);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grid_);
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Placing items in refresh fires cellChanged too; filling_ keeps those signals from
        // writing the shown texts back into the row.
        if (filling_ || column != 1) return;
        act([&] {
            // The label cell carries the field name under Qt::UserRole, because its visible text
            // is the display label and cannot be used to find the field.
            TField* f = dataset_.findField(grid_->item(row, 0)->data(Qt::UserRole).toString());
            if (!f || !dataset_.isEditing()) return;
            const QString text = grid_->item(row, 1)->text();
            // An emptied cell stores null, not an empty text.
            f->setValue(text.isEmpty() ? db::Value() : db::Value(text));
        });
    });
    refresh();
    inspectors().push_back(this);
}

TDlgDataInspector::~TDlgDataInspector()
{
    auto& l = inspectors();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

QAction* TDlgDataInspector::add(const QString& name, const QString& text, const QKeySequence& key,
                                std::function<void()> run)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, run] { act(run); });
    actions_.emplace_back(name, a);
    return a;
}

QAction* TDlgDataInspector::action(const QString& name) const
{
    for (const auto& [n, a] : actions_)
        if (n == name) return a;
    return nullptr;
}

void TDlgDataInspector::act(const std::function<void()>& f)
{
    RunAction(f);
    refresh();
}

// The buttons follow state and rights together: with rightEdit alone, a browsing dataset offers
// edit and locate, and the same dataset in edit offers save and cancel.
ActionStates TDlgDataInspector::states() const
{
    ActionStates s;
    const bool browse = dataset_.state() == DataSetState::Browse;
    s.newRecord = browse && (rights_ & rightInsert);
    s.edit = browse && (rights_ & rightEdit);
    s.save = dataset_.isEditing();
    s.remove = !s.save && (rights_ & rightDelete);
    s.cancel = s.save;
    s.locate = browse;
    return s;
}

void TDlgDataInspector::refresh()
{
    filling_ = true;
    int rows = 0;
    // The visible fields are counted first because setItem needs the row to exist already.
    for (const auto& f : dataset_.fields())
        if (f->visible) ++rows;
    grid_->setRowCount(rows);
    int r = 0;
    for (const auto& f : dataset_.fields()) {
        if (!f->visible) continue;
        auto* label = new QTableWidgetItem(f->displayLabel());
        label->setData(Qt::UserRole, f->fieldName());
        label->setFlags(Qt::ItemIsEnabled);
        auto* value = new QTableWidgetItem(f->displayText());
        // A field tagged 999 is shown but not open to typing, as a read-only one is.
        const bool editable = f->tag != 999 && !f->readOnly && dataset_.isEditing();
        value->setFlags(editable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable) : Qt::ItemIsEnabled);
        grid_->setItem(r, 0, label);
        grid_->setItem(r, 1, value);
        ++r;
    }
    filling_ = false;
    const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
    grid_->setMinimumHeight(rowHeight * rows + 4);
    const ActionStates s = states();
    action(QStringLiteral("acNew"))->setEnabled(s.newRecord);
    action(QStringLiteral("acEdit"))->setEnabled(s.edit);
    action(QStringLiteral("acSave"))->setEnabled(s.save);
    action(QStringLiteral("acCancel"))->setEnabled(s.cancel);
    action(QStringLiteral("acDelete"))->setEnabled(s.remove);
    action(QStringLiteral("acLocate"))->setEnabled(s.locate);
}

TDlgDataInspector* OpenDataInspector(TDataSet& dataset, int rights, DataEntryForm* owner)
{
    // A window already open is returned as it stands, with the rights and owner it was created
    // with; the arguments given now are not applied.
    for (auto* i : inspectors())
        if (&i->dataset() == &dataset) return i;
    return new TDlgDataInspector(dataset, rights, owner);
}

void CloseDataInspectors(DataEntryForm* owner)
{
    // A copy is walked because each delete runs the destructor, which erases from the shared list.
    const auto list = inspectors();
    for (auto* i : list)
        if (i->owner() == owner) delete i;
}

}  // namespace fiscal::core
