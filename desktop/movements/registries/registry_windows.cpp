/*
 * Builds the data-entry windows of the tax registries from the visible fields of each form's
 * table, and shows detail rows in editable grids below the editors. CreateRegistryWindow picks a
 * window by name; most of them first make and initialize a form, then hand it to RegistryWindow,
 * which creates an editor for each visible field. Each DetailGridView copies its query's rows into
 * cells, and an edited cell is posted back to the query before the grid is read again. The grids
 * share the query's cursor, so code that walks the rows puts it back where it was. The grids must
 * go before the form that holds their queries.
 */
#include "registries/registry_windows.h"
#include "registries/person_windows.h"

#include "dialogs/message_boxes.h"
#include "forms/locate_file.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fiscal::movements {

// Works on editingFinished, so nothing is chosen while the user is still typing. A text that names
// the item already current also goes to showAgain, which restores its exact spelling.
void searchByTyping(QComboBox* combo, std::function<void()> showAgain)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Leaving a typed name of the list chooses it (the completion fills in
    // the rest of a name typed from its start); a text that names no item
    // is not a choice, and the record's value comes back. The list's own
    // popup takes the focus as it opens: the choice is made there, and the
    // record must not be shown again under it.
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo, showAgain] {
        if (QApplication::activePopupWidget()) return;
        // MatchFixedString compares the whole text without regard to case, so " campinas " finds
        // "Campinas" but "Camp" finds nothing.
        const int i = combo->findText(combo->currentText().trimmed(), Qt::MatchFixedString);
        if (i >= 0 && i != combo->currentIndex()) {
            combo->setCurrentIndex(i);
            // setCurrentIndex alone does not send activated, which Qt keeps for a user's choice,
            // so it is sent by hand for the listeners that wait for one.
            emit combo->activated(i);
        } else if (showAgain) {
            showAgain();
        }
    });
}

using core::FieldType;
using core::TDataSet;
using core::TField;

namespace {

// Gives the text of a grid cell; a null field gives an empty cell, which typed() turns back into a
// null value.
QString shown(const TField& f)
{
    const db::Value& v = f.value();
    switch (v.type()) {
    case db::Value::Type::Null: return {};
    case db::Value::Type::Date: return v.toDate().toString("dd/MM/yyyy");
    case db::Value::Type::Timestamp: return v.toDateTime().toString("dd/MM/yyyy hh:mm:ss");
    case db::Value::Type::Decimal:
    case db::Value::Type::Double: return v.toCurrency().toString(3);
    default: return v.toString().trimmed();
    }
}

// The typed text as a value of the field; nothing when it is not one.
std::optional<db::Value> typed(const TField& f, const QString& text)
{
    const QString t = text.trimmed();
    // An empty text is a valid entry: it yields a null value, which clears the field. This differs
    // from nullopt, which means the text was refused.
    if (t.isEmpty()) return db::Value();
    if (f.dataType() == FieldType::Date || f.dataType() == FieldType::DateTime) {
        // As the date boxes take it: "01/01/2026" or its eight digits.
        const std::optional<QDate> d = core::TDateEdit::parse(t);
        if (!d || !d->isValid()) return std::nullopt;
        return db::Value(*d);
    }
    // Integers are tested before the wider numeric case, so "12,5" in an integer field is refused
    // instead of being read as a decimal.
    if (core::isIntegerType(f.dataType())) {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok) return std::nullopt;
        return db::Value(static_cast<long long>(v));
    }
    if (core::isNumericType(f.dataType())) {
        // The decimal comma becomes a point before parsing: "12,50" is parsed as "12.50".
        const auto c = Currency::parse(QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
        if (!c) return std::nullopt;
        return db::Value(*c);
    }
    return db::Value(t);
}

// A list column is edited in a combo of the list's texts; the cell keeps
// the chosen key beside the text it shows.
// The list of a grid cell changes only by a choice: the arrow keys of a
// closed list move in the grid (as in the other columns) instead of
// stepping the cell's value in silence; Alt+Down, F4 or a click open it.
class CellList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                           event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                           event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
        if (arrow && !(event->modifiers() & Qt::AltModifier)) {
            // An ignored key event travels on to the parent widget, which is how the grid gets to
            // move its current cell.
            event->ignore();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
    // The wheel is left to the parent as well, so scrolling with the pointer over a cell's list
    // does not change its value.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// Edits a listed column. The cell holds two values: the key under Qt::UserRole, which is what gets
// stored, and the text under Qt::DisplayRole, which is what the user sees.
class LookupDelegate : public QStyledItemDelegate {
public:
    LookupDelegate(DetailGridView& view, QString column) : QStyledItemDelegate(&view), view_(view), column_(column) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new CellList(parent);
        // The blank first item carries an empty key; choosing it stores null in the field.
        combo->addItem(QString(), QString());
        for (const auto& [key, text] : view_.lookupItems(column_)) combo->addItem(text, key);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // findData gives -1 for a key that is not in the list, and max turns that into 0, the
        // blank item.
        combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::UserRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // The key is written first because each change signals cellEdited at once, and cellEdited
        // reads the key. With the text first, the old key would be posted once more before the new
        // one.
        model->setData(index, combo->currentData().toString(), Qt::UserRole);
        model->setData(index, combo->currentText(), Qt::DisplayRole);
    }

private:
    DetailGridView& view_;
    QString column_;
};

}  // namespace

// May be called after the grid is filled: the refresh installs the column's delegate and replaces
// the raw keys by their texts.
void DetailGridView::setLookup(const QString& column, Lookup lookup)
{
    lookups_[column] = lookup;
    refresh();
}

// Reads the list afresh on each call, opening its query when closed, and moves that query's cursor
// although the method is const. Keys are trimmed, as they are in the cells, so that the two
// compare equal. A column without a list gives no items.
std::vector<std::pair<QString, QString>> DetailGridView::lookupItems(const QString& column) const
{
    std::vector<std::pair<QString, QString>> out;
    const auto it = lookups_.find(column);
    if (it == lookups_.end() || !it->second.list) return out;
    core::TSysQuery& list = *it->second.list;
    if (!list.active()) list.open();
    list.first();
    for (int i = 0; i < list.recordCount(); ++i) {
        out.emplace_back(list.fieldByName(it->second.keyColumn).asString().trimmed(),
                         list.fieldByName(it->second.textColumn).asString().trimmed());
        list.next();
    }
    return out;
}

// Compares trimmed keys one by one. As the whole list is read for each call, refresh pays for one
// full pass per filled listed cell.
QString DetailGridView::lookupText(const QString& column, const db::Value& key) const
{
    const QString k = key.toString().trimmed();
    for (const auto& [itemKey, text] : lookupItems(column))
        if (itemKey == k) return text;
    return k;
}

// The grid and the window are kept as references and must outlive this view. The query's afterOpen
// handler is replaced here, so a query can serve one view at a time.
DetailGridView::DetailGridView(core::DetailGrid& grid, core::TDlgDefault& window, QWidget* parent)
    : QTableWidget(parent), grid_(grid), window_(window)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(this, &QTableWidget::itemChanged, this, &DetailGridView::cellEdited);
    // Selecting a row brings the query to the same record. The signal also comes while refresh
    // resizes the table, and with row -1 when no cell is current; neither may move the cursor.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!filling_ && row >= 0) moveTo(row);
    });
    // The rows are read again whenever the record shown changes (a locate,
    // a cancel, a save): the grid follows.
    grid_.query().afterOpen = [this](TDataSet&) { refresh(); };
    refresh();
}

// The handler captures this view, so it is removed before the view is gone. The query must still
// exist at this point.
DetailGridView::~DetailGridView() { grid_.query().afterOpen = nullptr; }

// Brings the query to a row counted from 0: for row 3 it goes to the first record and steps on
// three times. When the query is already there nothing happens, so an edit under way on that row
// stays open.
void DetailGridView::moveTo(int row)
{
    TDataSet& q = grid_.query();
    if (q.recNo() == row) return;
    window_.run([&] {
        // A pending edit belongs to the row being left and is posted before the cursor moves away
        // from it.
        if (q.isEditing()) q.post();
        q.first();
        for (int i = 0; i < row; ++i) q.next();
    });
}

void DetailGridView::refresh()
{
    // Filling the cells sends the same signals as a user's edit; while this flag is set,
    // cellEdited and the row-change handler ignore them.
    filling_ = true;
    core::TDetailQuery& q = grid_.query();
    columns_.clear();
    QStringList headers;
    for (size_t i = 0; i < q.fields().size(); ++i) {
        const TField& f = *q.fields()[i];
        // Hidden fields, the two bookkeeping columns and the key columns get no grid column, so a
        // grid column number is not a field index. columns_ translates: if fields 0 and 1 are
        // skipped, column 0 holds field index 2.
        if (!f.visible || f.fieldName() == "ID_USUARIO" || f.fieldName() == "DT_UPDATE" ||
            grid_.isKeyColumn(f.fieldName()))
            continue;
        columns_.push_back(static_cast<int>(i));
        headers << f.displayLabel();
    }
    setColumnCount(static_cast<int>(columns_.size()));
    for (size_t c = 0; c < columns_.size(); ++c) {
        const QString name = q.fields()[static_cast<size_t>(columns_[c])]->fieldName();
        // A delegate is installed once per column and kept by later refreshes. It asks the view
        // for the items by column name, so a list replaced by setLookup needs no new delegate.
        if (lookups_.count(name) && !itemDelegateForColumn(static_cast<int>(c)))
            setItemDelegateForColumn(static_cast<int>(c), new LookupDelegate(*this, name));
    }
    setHorizontalHeaderLabels(headers);
    // Every column at least as wide as its title: a cut title hides what
    // the column takes.
    for (int c = 0; c < columnCount(); ++c)
        if (columnWidth(c) < horizontalHeader()->sectionSizeHint(c))
            setColumnWidth(c, horizontalHeader()->sectionSizeHint(c));
    setRowCount(q.active() ? q.recordCount() : 0);
    const int current = q.recNo();
    // The rows are not rewritten while a detail record is being edited, because the walk below
    // would take the cursor off that record. Callers that want the cells redrawn post first.
    if (q.active() && !q.isEditing() && q.recordCount() > 0) {
        q.disableControls = true;
        q.first();
        const TField* year = yearField.isEmpty() ? nullptr : q.findField(yearField);
        // The year is copied, since the field itself follows the cursor and gives another value
        // after each next().
        const db::Value firstYear = year ? year->value() : db::Value();
        for (int r = 0; r < q.recordCount(); ++r) {
            // With years 2024, 2024, 2023 the third row is painted apart. Each row is compared
            // with the first one, not with the row above it.
            const bool apart = year && BracketOfOtherYear(firstYear, year->value());
            for (size_t c = 0; c < columns_.size(); ++c) {
                const TField& field = *q.fields()[static_cast<size_t>(columns_[c])];
                // Items are kept and rewritten: a cell being edited is never freed under its editor.
                QTableWidgetItem* item = this->item(r, static_cast<int>(c));
                if (!item) {
                    item = new QTableWidgetItem;
                    setItem(r, static_cast<int>(c), item);
                }
                item->setText(shown(field));
                // Items are reused between records, so a key left by the row shown here before is
                // cleared first; a null field then keeps no key.
                item->setData(Qt::UserRole, QVariant());
                if (lookups_.count(field.fieldName()) && !field.isNull()) {
                    item->setText(lookupText(field.fieldName(), field.value()));
                    item->setData(Qt::UserRole, field.value().toString().trimmed());
                }
                // The plain rows get an empty brush for the same reason: a reused item may still
                // carry the other colour.
                item->setBackground(apart ? palette().color(QPalette::Button) : QBrush());
            }
            q.next();
        }
        // Returns the cursor to the record it stood on before the walk: for current = 2, the first
        // record and two steps.
        q.first();
        for (int i = 0; i < current; ++i) q.next();
        q.disableControls = false;
    }
    // A grid without an editable function accepts edits.
    const bool editable = !grid_.editable || grid_.editable();
    setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    filling_ = false;
}

// Stores one edited cell: finds its record, turns the text into a value of the field, posts it and
// reads the grid again.
void DetailGridView::cellEdited(QTableWidgetItem* item)
{
    if (filling_ || !item) return;
    const int column = item->column();
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    core::TDetailQuery& q = grid_.query();
    window_.run([&] {
        // The record is made current before the field is read, and an edit pending on another row
        // is posted on the way.
        moveTo(item->row());
        TField& f = *q.fields()[static_cast<size_t>(columns_[static_cast<size_t>(column)])];
        const bool listed = lookups_.count(f.fieldName()) > 0;
        // A listed cell shows a text but stores its key, so the key is what must be converted; the
        // visible text of other cells is the value itself.
        const QString text = listed ? item->data(Qt::UserRole).toString() : item->text();
        const auto v = typed(f, text);
        // A refused text leaves the field untouched. The return leaves only the lambda, so the
        // refresh after it still runs.
        if (!v) {
            core::ShowErrorMessage(QStringLiteral("Valor inválido: ") + item->text());
            return;
        }
        if (!q.isEditing()) window_.logic().EditDetail(q);
        f.setValue(*v);
        // Each cell is posted on its own. The refresh that follows needs this, as it skips the
        // rows of a query still in edit.
        q.post();
    });
    refresh();
}

void DetailGridView::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // Focus can return here when a cell's editor closes, so enter() may be called several times
    // for the same record.
    window_.run([this] { grid_.enter(); });
}

void DetailGridView::keyPressEvent(QKeyEvent* event)
{
    // Delete and Insert are handled here and do not reach the base class; the other keys keep
    // their usual meaning in a table.
    if (event->key() == Qt::Key_Delete) {
        window_.run([this] { grid_.deleteCurrent(); });
        refresh();
        return;
    }
    if (event->key() == Qt::Key_Insert) {
        window_.run([this] {
            grid_.append();
            grid_.query().post();  // shown as a row to be filled in
        });
        refresh();
        // Makes the last row current, which also moves the query there through the row-change
        // handler. The post above comes before the refresh, since an open edit would keep the rows
        // from being written.
        setCurrentCell(rowCount() - 1, 0);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

namespace {

// Finds a dataset of the form by name, ignoring case. It gives null when the name is unknown or
// when the dataset found is not a TSysQuery.
core::TSysQuery* formQuery(core::DataEntryForm& form, const QString& name)
{
    for (TDataSet* d : form.components())
        if (d->name().compare(name, Qt::CaseInsensitive) == 0) return dynamic_cast<core::TSysQuery*>(d);
    return nullptr;
}

}  // namespace

// For windows without listed fields: passes on an empty map of lists.
RegistryWindow::RegistryWindow(std::unique_ptr<core::DataEntryForm> logic, const QString& formName,
                               const QString& caption, std::map<QString, QStringList> combos,
                               std::vector<core::DetailGrid*> grids, QWidget* parent)
    : RegistryWindow(std::move(logic), formName, caption, std::move(combos), {}, std::move(grids), parent)
{
}

// Makes the editors in field order, then the grids, then hooks the form's change handlers. The
// form must already have its fields, because the editors are derived from them.
RegistryWindow::RegistryWindow(std::unique_ptr<core::DataEntryForm> logic, const QString& formName,
                               const QString& caption, std::map<QString, QStringList> combos,
                               std::map<QString, ListedField> lists, std::vector<core::DetailGrid*> grids,
                               QWidget* parent)
    : TDlgDefault(std::move(logic), caption, parent)
{
    setObjectName(formName);
    auto* page = new QVBoxLayout(tabMain());
    auto* form = new QFormLayout;
    page->addLayout(form);
    for (const auto& field : this->logic().defTable.fields()) {
        if (!field->visible) continue;
        const QString name = field->fieldName();
        QWidget* w = nullptr;
        QWidget* row = nullptr;
        core::TSysQuery* list = nullptr;
        const auto listed = lists.find(name);
        // When the form has no query of that name, list stays null and the field gets an ordinary
        // line edit.
        if (listed != lists.end()) list = formQuery(this->logic(), listed->second.list);
        // Coded values come before lists: a field named in both maps gets the combo of its coded
        // values.
        if (auto it = combos.find(name); it != combos.end()) {
            auto* combo = new QComboBox;
            bindCombo(combo, name, it->second);
            w = combo;
        } else if (list) {
            const ListedField& l = listed->second;
            auto* combo = new QComboBox;
            searchByTyping(combo, [this] { showRecord(); });
            bindLookupCombo(combo, name, *list, l.keyColumn, l.textColumn);
            w = combo;
            if (!l.searchTable.isEmpty()) {
                row = new QWidget;
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(combo, 1);
                auto* search = new QToolButton(row);
                search->setText(QStringLiteral("..."));
                search->setObjectName(QStringLiteral("btnPesquisa") + name);
                search->setToolTip(QStringLiteral("Pesquisa"));
                line->addWidget(search);
                searches_.emplace_back(name, search);
                // The entry is captured by copy, because the map it comes from is gone once the
                // constructor ends while the button lives on.
                connect(search, &QToolButton::clicked, this, [this, name, l] {
                    run([&] {
                        core::DataEntryForm& f = this->logic();
                        // The search writes into the record, so a record merely being browsed is
                        // put in edit first, and only with the edit right. A record already being
                        // edited or inserted goes straight on.
                        if (f.defTable.state() == core::DataSetState::Browse) {
                            if (!(f.rights() & core::rightEdit)) return;
                            f.EditRecord();
                        }
                        // Checked again, as the table may still not be in edit after the step
                        // above; the search is then not opened.
                        if (!f.defTable.isEditing()) return;
                        core::TSysQuery* source = formQuery(f, l.searchQuery);
                        if (source && !source->active()) source->open();
                        core::LocateAndPickRequest r;
                        r.target = &f.defTable;
                        r.source = source;
                        r.tableName = l.searchTable;
                        r.caption = QStringLiteral("Pesquisa");
                        r.searchField = l.searchField;
                        // Pairs the columns of the pick: the key column of the chosen row goes
                        // into this field of the record.
                        r.keyFields = {l.keyColumn};
                        r.targetFields = {name};
                        r.companyBranch = f.defTable.companyBranch;
                        core::LocateAndPick(r, f.context().database, runSearch);
                    });
                });
            }
        } else {
            auto* edit = new QLineEdit;
            if (core::isNumericType(field->dataType()))
                bindNumberEdit(edit, name, 2);
            else
                bindLineEdit(edit, name);
            w = edit;
        }
        w->setObjectName(name);
        if (core::TValidCommand* c = this->logic().defTable.commandFor(name)) c->control = w;
        // The layout takes the row with the button when there is one, while editors_ keeps the
        // combo itself, so editor() returns the widget that holds the value.
        form->addRow(field->displayLabel(), row ? row : w);
        editors_.emplace_back(name, w);
    }
    // Must be set before the first addGrid, which places its view in this layout.
    page_ = page;
    for (core::DetailGrid* g : grids) addGrid(*g);
    // The handler already present is kept and called first. The loop reads views_ when it runs, so
    // grids added later by the derived constructors are refreshed too.
    auto shownBefore = this->logic().onRecordChanged;
    this->logic().onRecordChanged = [this, shownBefore] {
        if (shownBefore) shownBefore();
        for (auto* v : views_) v->refresh();
    };
    // A change of the available actions may also change whether a grid can be edited, and refresh
    // is where the edit triggers are set.
    auto actionsBefore = this->logic().onActionsChanged;
    this->logic().onActionsChanged = [this, actionsBefore] {
        if (actionsBefore) actionsBefore();
        for (auto* v : views_) v->refresh();
    };
    // The editors made here show the record from the start (a list would
    // otherwise show its first item for a record that has none).
    showRecord();
}

// Deleting a child widget also takes it out of its parent, so Qt does not delete the views a
// second time afterwards.
RegistryWindow::~RegistryWindow()
{
    // The grids let go of their queries while the form still holds them.
    for (auto* v : views_) delete v;
}

// The grid must belong to this window's form, since the view is deleted just before the form goes.
// The stretch of 1 gives the grids the height the editors leave over.
DetailGridView* RegistryWindow::addGrid(core::DetailGrid& grid)
{
    auto* view = new DetailGridView(grid, *this);
    view->setObjectName(grid.query().name());
    page_->addWidget(view, 1);
    views_.push_back(view);
    return view;
}

// Names are compared without regard to case. A field that is not visible has no editor and gives
// null.
QWidget* RegistryWindow::editor(const QString& field) const
{
    for (const auto& [name, w] : editors_)
        if (name.compare(field, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

// Gives null for a listed field that was declared without a search table.
QToolButton* RegistryWindow::searchButton(const QString& field) const
{
    for (const auto& [name, b] : searches_)
        if (name.compare(field, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

const QStringList& registryFormNames()
{
    // These names must match the ones compared in CreateRegistryWindow; the person registries add
    // theirs at the end.
    static const QStringList names = QStringList{"TDlgCadImposto", "TDlgCadRegime", "TDlgCadTabela", "TDlgCadTabelaFator",
                                   "TDlgCadCodigoFiscal", "TDlgCadReceita", "TDlgCadDetalhe_Fiscal",
                                   "TDlgCadLivroFiscal"} +
                                 personRegistryFormNames();
    return names;
}

namespace {

// Initializes the form before handing it over, as RegistryWindow reads its fields while it is
// being constructed.
template <class Form>
std::unique_ptr<Form> made(core::FormContext context, bool rightsPresent, int rights)
{
    auto f = std::make_unique<Form>(std::move(context), rightsPresent, rights);
    f->Initialize();
    return f;
}

}  // namespace

// Built from its description alone, without a form class of its own or a detail grid.
TDlgCadReceita::TDlgCadReceita(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : TDlgCad(receitaDescription(), std::move(context), rightsPresent, rights, parent)
{
}

TDlgCadDetalhe_Fiscal::TDlgCadDetalhe_Fiscal(core::FormContext context, bool rightsPresent, int rights,
                                             QWidget* parent)
    : TDlgCad(detalheFiscalDescription(), std::move(context), rightsPresent, rights, parent)
{
}

// The form is created inside the base call, so its grid cannot be named there: an empty list is
// passed, and the grid is added once logic() exists. The cast holds because made<TabelaForm>
// created that very object. The other windows with grids follow the same pattern.
TDlgCadTabela::TDlgCadTabela(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<TabelaForm>(std::move(context), rightsPresent, rights), "TDlgCadTabela",
                     "Cadastro de Tabela e Faixas", {}, {}, parent)
{
    addGrid(static_cast<TabelaForm&>(logic()).faixas)->yearField = QStringLiteral("FX_EXERCICIO");
}

TDlgCadTabelaFator::TDlgCadTabelaFator(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<TabelaFatorForm>(std::move(context), rightsPresent, rights), "TDlgCadTabelaFator",
                     "Cadastros de Tabelas, Faixas e Fatores", {}, {}, parent)
{
    auto& form = static_cast<TabelaFatorForm&>(logic());
    DetailGridView* grid = addGrid(form.faixas);
    // Set before setLookup, whose refresh then already paints the rows by year.
    grid->yearField = QStringLiteral("FX_EXERCICIO");
    grid->setLookup("ID_TABELA", {&form.qryTabela, "ID_TABELA", "TB_DESCRICAO"});
}

TDlgCadCodigoFiscal::TDlgCadCodigoFiscal(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<CodigoFiscalForm>(std::move(context), rightsPresent, rights), "TDlgCadCodigoFiscal",
                     "Tabela de Código Fiscal",
                     {{"CF_CLASSE_FISCAL", values::fiscalClasses()}, {"CF_TIPO", {"E=Entrada", "S=Saída"}}}, {},
                     parent)
{
    addGrid(static_cast<CodigoFiscalForm&>(logic()).configuracoes);
}

TDlgCadImposto::TDlgCadImposto(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<ImpostoForm>(std::move(context), rightsPresent, rights), "TDlgCadImposto",
                     "Manutenção dos Impostos/Fórmulas",
                     {{"IM_TIPO", values::taxKinds()}, {"IM_VISUALIZAR_LANCAMENTO", values::taxShownIn()}}, {}, parent)
{
    addGrid(static_cast<ImpostoForm&>(logic()).contas);
}

TDlgCadRegime::TDlgCadRegime(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<RegimeForm>(std::move(context), rightsPresent, rights), "TDlgCadRegime",
                     "Cadastro de Regime Tributário",
                     {{"RE_TIPO", values::regimeKinds()},
                      {"RE_TIPO_ESTADUAL", values::stateFederalKinds()},
                      {"RE_TIPO_FEDERAL", values::stateFederalKinds()}},
                     {}, parent)
{
    auto& form = static_cast<RegimeForm&>(logic());
    DetailGridView* grid = addGrid(form.impostos);
    grid->setLookup("ID_IMPOSTO", {&form.qryImposto, "ID_IMPOSTO", "IM_DESCRICAO"});
    // ID_TABELA and ID_TABELA_2 draw on the same query. They do not disturb each other, because
    // lookupItems starts from its first record on each call.
    grid->setLookup("ID_TABELA", {&form.qryTabela, "ID_TABELA", "TB_DESCRICAO"});
    grid->setLookup("ID_TABELA_2", {&form.qryTabela, "ID_TABELA", "TB_DESCRICAO"});
    grid->setLookup("ID_RECEITA", {&form.qryReceita, "ID_RECEITA", "RE_DESCRICAO"});
    grid->setLookup("ID_FORMULA", {&form.qryFormula, "ID_FORMULA", "FO_DESCRICAO"});
    grid->setLookup("ID_TABELA_FATOR", {&form.qryTabelaFator, "ID_TABELA_FATOR", "TF_DESCRICAO"});
}

TDlgCadLivroFiscal::TDlgCadLivroFiscal(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<LivroFiscalForm>(std::move(context), rightsPresent, rights), "TDlgCadLivroFiscal",
                     "Numeração dos Livros Fiscais", {{"LV_TIPO", values::bookKinds()}}, {}, parent)
{
    addGrid(static_cast<LivroFiscalForm&>(logic()).numeros);
}

// Names are compared exactly, case included. The context is moved only in the branch taken, so it
// is still whole when an unmatched name goes on to the person registries. The caller receives a
// plain pointer: a parent will delete the window, and without one the caller has to.
QWidget* CreateRegistryWindow(const QString& name, core::FormContext c, bool rightsPresent, int rights,
                              QWidget* parent)
{
    if (name == "TDlgCadReceita") return new TDlgCadReceita(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadDetalhe_Fiscal") return new TDlgCadDetalhe_Fiscal(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadTabela") return new TDlgCadTabela(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadTabelaFator") return new TDlgCadTabelaFator(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadCodigoFiscal") return new TDlgCadCodigoFiscal(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadImposto") return new TDlgCadImposto(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadRegime") return new TDlgCadRegime(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadLivroFiscal") return new TDlgCadLivroFiscal(std::move(c), rightsPresent, rights, parent);
    return CreatePersonRegistryWindow(name, std::move(c), rightsPresent, rights, parent);
}

}  // namespace fiscal::movements
