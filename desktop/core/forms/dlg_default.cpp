/*
 * Puts a window around a DataEntryForm and keeps the two in step. What is typed or chosen in a
 * bound widget goes through fieldEdited into defTable; showRecord brings it back by calling the
 * show function of the bindings, with showing_ raised so that filling a widget is not taken for
 * typing. User actions pass through run, which calls RunAction and then redraws buttons, errors
 * and record. The search page works on the same logic through LocatePage and changes places with
 * the record's page. TDlgCad builds its editors from a description.
 */
#include "forms/dlg_default.h"

#include "actions/action_runner.h"
#include "dialogs/day_date_edit.h"
#include "dialogs/message_boxes.h"
#include "dialogs/screen.h"
#include "forms/data_viewer.h"
#include "forms/grid_columns.h"
#include "forms/locate_page.h"
#include "settings/sys_control.h"
#include "utils/sys_utils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::core {

namespace {

// A box reached from the keyboard (Tab, or Enter moving on as Tab does) has
// its text selected, so that typing replaces what the form put there (the
// final number copied from the initial one) instead of going after it; a
// click places the cursor where it was clicked.
class SelectOnEntry : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter returns false on all paths, so the box still handles the event itself.
        if (event->type() != QEvent::FocusIn) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Masked boxes are left out because the date box decides its own selection in
        // focusInEvent. Coming back from another window or from a popup menu must not select
        // either, or the next key would wipe a half-typed text.
        if (edit && edit->inputMask().isEmpty() && reason != Qt::MouseFocusReason &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edit->selectAll();
        return false;
    }
};

// The filter is a named child of the box: the name keeps a second binding from installing another
// one, and the box frees it.
void selectOnEntry(QLineEdit* edit)
{
    static const char* const name = "selectOnEntry";
    if (edit->findChild<SelectOnEntry*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) return;
    auto* filter = new SelectOnEntry(edit);
    filter->setObjectName(QLatin1String(name));
    edit->installEventFilter(filter);
}

// A number typed the way people here type it: "20,50", "0,65", "1.234,56"
// or "20.50", with no more decimals than the column keeps. A lone "-" is
// a number being typed, not an error.
class DecimalValidator : public QValidator {
public:
    DecimalValidator(int decimals, QObject* parent) : QValidator(parent), decimals_(decimals) {}
    // With two decimals, "1.234,56" has its last separator at the comma with two digits behind it
    // and is accepted, "20,505" is refused, and "20.505" stays Intermediate because its dot may
    // still turn out to be a thousands mark. "1.234.567" has no decimal separator at all, so its
    // count of decimals is 0. Texts that Currency::parse cannot read are refused before any of
    // this.
    State validate(QString& input, int&) const override
    {
        const QString s = input.trimmed();
        if (s.isEmpty()) return Acceptable;
        if (s == u'-' || s == u'+') return Intermediate;
        if (!Currency::parse(s)) return Invalid;
        const qsizetype comma = s.lastIndexOf(u',');
        const qsizetype dot = s.lastIndexOf(u'.');
        // The decimal separator is the last one unless a single dot stands
        // among commas ("1,234.5") or dots repeat ("1.234.567").
        qsizetype at = comma >= 0 ? std::max(comma, dot) : (s.count(u'.') == 1 ? dot : -1);
        const qsizetype after = at >= 0 ? s.size() - at - 1 : 0;
        if (after <= decimals_) return Acceptable;
        // "1.234" may be the thousands of "1.234,56" on their way.
        if (comma < 0 && at == dot && after == 3) return Intermediate;
        return Invalid;
    }

private:
    int decimals_;
};

// The locate page's widgets: field list, four criteria panels and the grid.
class LocateView : public QGroupBox {
public:
    // Builds the search page once. The panels go into the stack in the order showPanel counts on:
    // text 0, numeric 1, integer 2, date 3, and an empty one 4. A new kind of criterion needs its
    // panel at the matching place in both methods.
    LocateView(TDlgDefault& form, LocatePage& page)
        : QGroupBox(QStringLiteral("&Localizar ( pressione F6 para deslocar esta janela)")), form_(form), page_(page)
    {
        auto* v = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("Campo")));
        fields_ = new QComboBox;
        fields_->setObjectName(QStringLiteral("cboFieldLocate"));
        fields_->setToolTip(QStringLiteral("Selecione o campo que deseja pesquisar"));
        top->addWidget(fields_, 1);
        v->addLayout(top);
        panels_ = new QStackedWidget;
        // Text.
        auto* text = new QWidget;
        text->setObjectName(QStringLiteral("def_panelString"));
        auto* th = new QHBoxLayout(text);
        starts_ = new QRadioButton(QStringLiteral("Iniciado por"));
        starts_->setChecked(true);
        contains_ = new QRadioButton(QStringLiteral("Contendo"));
        exact_ = new QRadioButton(QStringLiteral("Somente"));
        edit_ = new QLineEdit(QStringLiteral("*"));
        edit_->setObjectName(QStringLiteral("EditLocate"));
        edit_->setToolTip(QStringLiteral("coloque * para listar todos os registros"));
        th->addWidget(starts_);
        th->addWidget(contains_);
        th->addWidget(exact_);
        th->addWidget(edit_, 1);
        panels_->addWidget(text);
        // Numeric, integer, date.
        auto range = [&](QWidget* a, QWidget* b) {
            auto* w = new QWidget;
            auto* h = new QHBoxLayout(w);
            h->addWidget(new QLabel(QStringLiteral("Inicial")));
            h->addWidget(a);
            h->addWidget(new QLabel(QStringLiteral("à")));
            h->addWidget(new QLabel(QStringLiteral("Final")));
            h->addWidget(b);
            // The date editors are not line edits, so the cast gives null and they get no
            // placeholder: a date range has no open bound.
            if (auto* e = qobject_cast<QLineEdit*>(a)) e->setPlaceholderText(QStringLiteral("(todos)"));
            if (auto* e = qobject_cast<QLineEdit*>(b)) e->setPlaceholderText(QStringLiteral("(todos)"));
            panels_->addWidget(w);
        };
        numFrom_ = new QLineEdit;
        numFrom_->setObjectName(QStringLiteral("def_edtValorInicial"));
        numTo_ = new QLineEdit;
        numTo_->setObjectName(QStringLiteral("def_edtValorFinal"));
        range(numFrom_, numTo_);
        intFrom_ = new QLineEdit;
        intFrom_->setObjectName(QStringLiteral("edtValorInteiroInicial"));
        // Without a range of its own, QIntValidator admits 32-bit integers, so longer numbers
        // cannot be typed here.
        intFrom_->setValidator(new QIntValidator(intFrom_));
        intTo_ = new QLineEdit;
        intTo_->setObjectName(QStringLiteral("edtValorInteiroFinal"));
        intTo_->setValidator(new QIntValidator(intTo_));
        range(intFrom_, intTo_);
        dateFrom_ = new TDayDateEdit(QDate::currentDate());
        dateFrom_->setObjectName(QStringLiteral("def_datInicial"));
        dateTo_ = new TDayDateEdit(QDate::currentDate());
        dateTo_->setObjectName(QStringLiteral("def_datFinal"));
        range(dateFrom_, dateTo_);
        panels_->addWidget(new QWidget);  // no panel
        v->addWidget(panels_);
        grid_ = new QTableWidget;
        grid_->setObjectName(QStringLiteral("gridLocate"));
        grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->addWidget(grid_, 1);

        QObject::connect(fields_, &QComboBox::currentIndexChanged, this, [this](int) { showPanel(); });
        // Enter in any of the text boxes starts the search, inside run so that a failure is
        // handled like that of a toolbar action.
        for (auto* e : {edit_, numFrom_, numTo_, intFrom_, intTo_})
            QObject::connect(e, &QLineEdit::returnPressed, this, [this] { form_.run([this] { runSearch(); }); });
        QObject::connect(numFrom_, &QLineEdit::editingFinished, this, [this] { moveUp(numFrom_, numTo_); });
        QObject::connect(intFrom_, &QLineEdit::editingFinished, this, [this] { moveUp(intFrom_, intTo_); });
        // The final date is pulled up, not the initial one down: with 01/05 as final, choosing
        // 10/05 as initial makes both 10/05.
        QObject::connect(dateFrom_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
            if (d > dateTo_->date()) dateTo_->setDate(d);
        });
        QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
            form_.run([&] {
                // Header positions are looked up in columns_, which fillGrid rebuilds with the
                // visible fields, so the number of a grid column is not the index of a query
                // field.
                if (column < 0 || column >= static_cast<int>(columns_.size())) return;
                page_.toggleOrder(columns_[static_cast<size_t>(column)]);
                fillGrid();
            });
        });
        QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pick(row); });
    }

    // The item text is the caption and the item data the field name. The chosen position is kept
    // across a refill when it still exists, otherwise the first field is taken. showPanel is
    // called by hand at the end, since setting an index that is already current sends no signal.
    void fillFields()
    {
        const int keep = fields_->currentIndex();
        fields_->clear();
        const auto captions = page_.fieldCaptions();
        for (int i = 0; i < captions.size(); ++i) fields_->addItem(captions[i], page_.locateFields()[i]);
        fields_->setCurrentIndex(keep >= 0 && keep < fields_->count() ? keep : 0);
        showPanel();
    }

    void showPanel()
    {
        const LocateKind k = page_.kindOfField(fields_->currentIndex());
        panels_->setCurrentIndex(k == LocateKind::Text      ? 0
                                 : k == LocateKind::Numeric ? 1
                                 : k == LocateKind::Integer ? 2
                                 : k == LocateKind::Date    ? 3
                                                            : 4);
    }

    // Gathers the criteria from the panel of the chosen field, lets the page build the statement
    // and then draws the rows of defQueryLocate. Without a chosen field nothing is searched and
    // the old rows stay. Focus ends in the grid so that the arrow keys work on the result at once.
    void runSearch()
    {
        LocateCriteria c;
        const int i = fields_->currentIndex();
        c.kind = page_.kindOfField(i);
        if (i < 0) return;
        c.field = page_.locateFields()[i];
        c.text = edit_->text();
        // Starting with the text is the fallback when neither of the other two buttons is checked.
        c.match = exact_->isChecked() ? TextMatch::Exact : contains_->isChecked() ? TextMatch::Contains
                                                                                  : TextMatch::StartsWith;
        // A blank bound is an open one.
        auto number = [](QLineEdit* e) {
            if (e->text().trimmed().isEmpty()) return db::Value();
            const auto v = Currency::parse(e->text().trimmed());
            return db::Value(v.value_or(Currency()));
        };
        auto integer = [](QLineEdit* e) {
            return e->text().trimmed().isEmpty() ? db::Value() : db::Value(e->text().trimmed().toLongLong());
        };
        switch (c.kind) {
        case LocateKind::Numeric:
            c.from = number(numFrom_);
            c.to = number(numTo_);
            break;
        case LocateKind::Integer:
            c.from = integer(intFrom_);
            c.to = integer(intTo_);
            break;
        case LocateKind::Date:
            c.from = QDateTime(dateFrom_->date(), QTime(0, 0));
            c.to = QDateTime(dateTo_->date(), QTime(0, 0));
            break;
        default: break;
        }
        page_.BuildLocateSQL(c);
        fillGrid();
        grid_->setFocus();
    }

    // Redraws the result from defQueryLocate. With the fields ID, a hidden KEY and NAME, shown
    // becomes 0 and 2 while columns_ becomes ID and NAME; the first finds the values, the second
    // serves the header clicks and LocateCellText.
    void fillGrid()
    {
        const TSysQuery& q = form_.logic().defQueryLocate;
        columns_.clear();
        std::vector<int> shown;
        QStringList titles;
        for (size_t i = 0; i < q.fields().size(); ++i) {
            const auto& f = q.fields()[i];
            if (!f->visible) continue;
            shown.push_back(static_cast<int>(i));
            columns_.push_back(f->fieldName());
            // The arrow marks the columns the page orders by, so the titles must be built again
            // after each toggleOrder.
            titles << (page_.isOrdered(f->fieldName()) ? QStringLiteral("▲ ") : QString()) + f->displayLabel();
        }
        grid_->clear();
        grid_->setColumnCount(static_cast<int>(shown.size()));
        grid_->setHorizontalHeaderLabels(titles);
        grid_->setRowCount(q.recordCount());
        // Reading the rows means moving the query's cursor, which the const reference does not
        // allow. The query is no longer on its former row afterwards.
        auto& rows = const_cast<TSysQuery&>(q);
        rows.first();
        for (int r = 0; r < q.recordCount(); ++r) {
            for (size_t c = 0; c < shown.size(); ++c)
                grid_->setItem(r, static_cast<int>(c),
                               new QTableWidgetItem(form_.LocateCellText(
                                   columns_[c], q.fields()[static_cast<size_t>(shown[c])]->displayText())));
            rows.next();
        }
        FitColumnsToTitles(grid_);
    }

    // The grid's row number is passed on as the number of the query's row. The grid must therefore
    // keep the query's order: sorting belongs in toggleOrder, not in the widget's own sorting.
    void pick(int row)
    {
        form_.run([&] {
            form_.toggleLocate();
            page_.selectRow(row);
            form_.showRecord();
        });
    }

    void moveUp(QLineEdit* from, QLineEdit* to)
    {
        // A blank final bound stays open.
        if (to->text().trimmed().isEmpty() || from->text().trimmed().isEmpty()) return;
        const db::Value v =
            LocatePage::adjustFinal(Currency::parse(from->text()).value_or(Currency()),
                                    Currency::parse(to->text()).value_or(Currency()));
        // The final box is rewritten only when adjustFinal gives another value than the one it
        // holds. It then takes the initial box's text as typed, so both read alike.
        if (v.toCurrency() != Currency::parse(to->text()).value_or(Currency())) to->setText(from->text());
    }

    TDlgDefault& form_;
    LocatePage& page_;
    QComboBox* fields_;
    QStackedWidget* panels_;
    QRadioButton *starts_, *contains_, *exact_;
    QLineEdit *edit_, *numFrom_, *numTo_, *intFrom_, *intTo_;
    QDateEdit *dateFrom_, *dateTo_;
    QTableWidget* grid_;
    std::vector<QString> columns_;
};

}  // namespace

// The kind decides first; the warning flag matters for an empty field and for kinds not listed
// here. An empty field gives EDIT as an error and GREEN as a warning, while a duplicate key gives
// KEY_ERROR either way. refreshErrors stores the name with the list item.
QString errorImageName(int kind, bool warning)
{
    switch (kind) {
    case ekEmpty: return warning ? QStringLiteral("GREEN") : QStringLiteral("EDIT");
    case ekGenerated: return QStringLiteral("USER_CHANGED");
    case ekForeign:
    case ekDuplicate: return QStringLiteral("KEY_ERROR");
    case ekReferenced: return QStringLiteral("DEPENDE");
    default: return warning ? QStringLiteral("GREEN") : QStringLiteral("RED");
    }
}

// Takes ownership of the logic, whose table must be ready, since its settings are read here.
// locate_ is built on *logic_, so logic_ has to be initialised first, and C++ takes that order
// from the declarations in the class. The widgets are created before the logic's hooks are set,
// because the hooks draw on them.
TDlgDefault::TDlgDefault(std::unique_ptr<DataEntryForm> logic, const QString& caption, QWidget* parent)
    : QWidget(parent), logic_(std::move(logic)), locate_(std::make_unique<LocatePage>(*logic_))
{
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    toolbar_ = new QToolBar;
    v->addWidget(toolbar_);
    makeAction(QStringLiteral("acNew"), QStringLiteral("Novo"), QStringLiteral("Incluir|Incluir um novo "),
               QKeySequence(Qt::CTRL | Qt::Key_N), &TDlgDefault::doNew);
    makeAction(QStringLiteral("acEdit"), QStringLiteral("Editar"),
               QStringLiteral("Editar|Altera as informações do registro corrente"), QKeySequence(Qt::CTRL | Qt::Key_D),
               &TDlgDefault::doEdit);
    makeAction(QStringLiteral("acSave"), QStringLiteral("Salvar"),
               QStringLiteral("Salvar|Salva as informações no Banco de Dados."), QKeySequence(Qt::CTRL | Qt::Key_S),
               &TDlgDefault::doSave);
    makeAction(QStringLiteral("acCancel"), QStringLiteral("Cancelar"),
               QStringLiteral("Cancelar|Cancela as alterações feitas no registro corrente."),
               QKeySequence(Qt::CTRL | Qt::Key_R), &TDlgDefault::doCancel);
    makeAction(QStringLiteral("acDelete"), QStringLiteral("Excluir"),
               QStringLiteral("Excluir|Exclui o registro corrente do Banco de Dados."),
               QKeySequence(Qt::CTRL | Qt::Key_E), &TDlgDefault::doDelete);
    makeAction(QStringLiteral("acLocate"), QStringLiteral("Localizar"),
               QStringLiteral("Localizar|Localiza um registro no Banco de Dados."), QKeySequence(Qt::CTRL | Qt::Key_L),
               &TDlgDefault::toggleLocate);
    makeAction(QStringLiteral("acExecuteLocate"), QStringLiteral("Executar Consulta"),
               QStringLiteral("Efetua a pesquisa no banco de dados."), QKeySequence(Qt::CTRL | Qt::Key_F9), nullptr);
    makeAction(QStringLiteral("acClose"), QStringLiteral("Fechar"), QStringLiteral("Fechar|Fechar a janela."), {},
               nullptr);
    connect(action(QStringLiteral("acClose")), &QAction::triggered, this, &QWidget::close);
    auto* help = makeAction(QStringLiteral("acHelp"), QStringLiteral("Ajuda"), QStringLiteral("Ajuda"), {}, nullptr);
    help->setVisible(false);
    auto* ignore = makeAction(QStringLiteral("acIgnorarError"), QStringLiteral("I&gnorar Erros"), {},
                              QKeySequence(Qt::CTRL | Qt::Key_G), &TDlgDefault::doIgnore);
    auto* view = makeAction(QStringLiteral("acViewError"), QStringLiteral("Ir para a &Janela de Erros"), {},
                            QKeySequence(Qt::CTRL | Qt::Key_W), &TDlgDefault::doViewError);
    auto* duplicates = new QAction(QStringLiteral("&Duplicações..."), this);
    duplicates->setObjectName(QStringLiteral("mnuDuplicate"));
    duplicates->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    duplicates->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Read once, at construction: loadFromFile has to be set on the table before the window is
    // built.
    duplicates->setEnabled(logic_->defTable.loadFromFile);
    connect(duplicates, &QAction::triggered, this, [this] { run([this] { logic_->defTable.EditDuplicates(); }); });
    actions_.emplace_back(QStringLiteral("mnuDuplicate"), duplicates);
    addAction(duplicates);
    // makeAction puts each action on the toolbar. These two are taken off again and added to the
    // form itself, where their shortcuts work with the focus on any widget inside it.
    toolbar_->removeAction(ignore);
    toolbar_->removeAction(view);
    addAction(ignore);
    addAction(view);

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl"));
    tabMain_ = new QWidget;
    tabMain_->setObjectName(QStringLiteral("tabMain"));
    // Stays outside the tab widget until toggleLocate inserts it.
    tabLocate_ = new QWidget;
    tabLocate_->setObjectName(QStringLiteral("tabLocate"));
    pages_->addTab(tabMain_, QStringLiteral("&Principal"));
    v->addWidget(pages_, 1);
    auto* lv = new QVBoxLayout(tabLocate_);
    auto* locateView = new LocateView(*this, *locate_);
    // toggleLocate finds the view by this name and casts it without a check, so the name must not
    // be given to a group box of another class on this page.
    locateView->setObjectName(QStringLiteral("LocateView"));
    locateView->setWindowTitle(QStringLiteral("Pesquisa - [%1]").arg(caption));
    lv->addWidget(locateView);
    connect(action(QStringLiteral("acExecuteLocate")), &QAction::triggered, this,
            [this, locateView] {
                run([&] {
                    // From the record's page the search runs where its rows
                    // show: run there alone, it listed them out of sight.
                    if (!logic_->locateShown) toggleLocate();
                    locateView->runSearch();
                });
            });

    errorView_ = new QGroupBox(QStringLiteral("Mensagens - [%1]").arg(caption));
    errorView_->setObjectName(QStringLiteral("ErrorView"));
    auto* ev = new QVBoxLayout(errorView_);
    errors_ = new QTreeWidget;
    errors_->setObjectName(QStringLiteral("ListViewErrors"));
    errors_->setHeaderLabels({QStringLiteral("Mensagem")});
    errors_->setHeaderHidden(true);
    errors_->setRootIsDecorated(false);
    // With this policy Qt makes the context menu out of the actions added to the list below.
    errors_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* position = new QAction(QStringLiteral("Posicionar no controle"), errors_);
    connect(position, &QAction::triggered, this, [this] { focusError(errors_->currentItem()); });
    auto* copy = new QAction(QStringLiteral("Copiar para clipboard..."), errors_);
    connect(copy, &QAction::triggered, this, [this] {
        if (!errors_->currentItem()) return;
        const QString text = errors_->currentItem()->text(0);
        QApplication::clipboard()->setText(text);
        ShowInfoMessage(QStringLiteral("Mensagem de erro copiada para o clipboard...\n\n") + text);
    });
    errors_->addAction(position);
    errors_->addAction(copy);
    connect(errors_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i, int) { focusError(i); });
    ev->addWidget(errors_);
    errorView_->setFixedHeight(65 + 40);
    errorView_->hide();
    v->addWidget(errorView_);
    // On a screen that is not wide the error list becomes a tool window of its own and takes no
    // height from the form.
    if (!IsWideScreen()) errorView_->setWindowFlag(Qt::Tool, true);

    auto* status = new QHBoxLayout;
    statusMsg_ = new QLabel;
    statusMsg_->setObjectName(QStringLiteral("StatusMsg"));
    lastChange_ = new QLabel(QStringLiteral(" Última alteração Inexistente"));
    lastChange_->setObjectName(QStringLiteral("LabelLast_Change"));
    stateLabel_ = new QLabel;
    stateLabel_->setObjectName(QStringLiteral("DBStatusLabel"));
    status->addWidget(statusMsg_, 1);
    status->addWidget(lastChange_);
    status->addWidget(stateLabel_);
    v->addLayout(status);

    // The table knows no widgets; it asks for a control to be enabled or disabled through this
    // hook, and objects that are not widgets are passed over.
    logic_->defTable.controlEnabler = [](QObject* o, bool on) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(on);
    };
    logic_->defTable.showMessage = [](const QString& m) { ShowInfoMessage(m); };
    logic_->onErrorsChanged = [this] { refreshErrors(); };
    logic_->onActionsChanged = [this] { updateActions(); };
    logic_->onRecordChanged = [this] { showRecord(); };
    // A failure to load the display settings is swallowed here, so the form still opens.
    try {
        locate_->LoadDisplaySettings(true);
    } catch (const std::exception&) {
    }
    // Drawn once by hand, so that buttons and labels match the logic before any hook has been
    // called.
    updateActions();
    showRecord();
}

// The hooks hold this window's address, and the logic is destroyed only after this body has run.
// They are cleared so that nothing the logic does while closing reaches widgets that are going
// away.
TDlgDefault::~TDlgDefault()
{
    if (logic_) {
        logic_->onErrorsChanged = nullptr;
        logic_->onActionsChanged = nullptr;
        logic_->onRecordChanged = nullptr;
        logic_->defTable.controlEnabler = nullptr;
    }
}

// The hint has the form "short|long": "Editar|Altera as informações" gives "Editar" as the tooltip
// and the rest as the status tip, and a hint without a bar serves as both. With a null slot the
// action does nothing until the caller connects it.
QAction* TDlgDefault::makeAction(const QString& name, const QString& text, const QString& hint,
                                 const QKeySequence& key, void (TDlgDefault::*slot)())
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    a->setStatusTip(hint.section(QLatin1Char('|'), -1));
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (slot) connect(a, &QAction::triggered, this, slot);
    toolbar_->addAction(a);
    actions_.emplace_back(name, a);
    return a;
}

// Gives null for an unknown name. updateActions and refreshErrors use the result untested, so the
// names they ask for must have been made in the constructor.
QAction* TDlgDefault::action(const QString& name) const
{
    for (const auto& [n, a] : actions_)
        if (n == name) return a;
    return nullptr;
}

// The common path of user actions. An action that ends in an exception is dealt with in RunAction,
// and the redraws follow in that case too: this is how a refused value disappears from its widget
// and how the errors of a failed save come into view.
void TDlgDefault::run(const std::function<void()>& f)
{
    RunAction(f);
    updateActions();
    refreshErrors();
    showRecord();
}

void TDlgDefault::doNew()
{
    run([this] {
        logic_->acNew();
        // Reached only when acNew went through; if it throws, the page in front stays.
        pages_->setCurrentWidget(tabMain_);
    });
}
void TDlgDefault::doEdit() { run([this] { logic_->acEdit(); }); }
void TDlgDefault::doSave()
{
    // Cleared before the save, so that a failed one does not leave the message of an earlier
    // success standing.
    statusMsg_->clear();
    run([this] {
        // Date boxes hand over their value on editingFinished, which comes with the loss of focus.
        // Started by a shortcut, the save would otherwise miss the date just typed.
        pages_->setFocus();  // the focused editor hands over its text first
        logic_->acSave();
        pages_->setCurrentWidget(tabMain_);
        // The form blanks for the next record at once: without a word the
        // person cannot tell a save from a lost record.
        statusMsg_->setText(QStringLiteral(" Registro gravado às %1.")
                                .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
        // Also in the main window's status line, which stays in sight when
        // a long form is scrolled.
        if (auto* main = qobject_cast<QMainWindow*>(window()); main && main->statusBar())
            main->statusBar()->showMessage(windowTitle().isEmpty() ? statusMsg_->text().trimmed()
                                                                   : windowTitle() + QStringLiteral(":") + statusMsg_->text(),
                                           8000);
    });
}
void TDlgDefault::doCancel() { run([this] { logic_->acCancel(); }); }
void TDlgDefault::doDelete() { run([this] { logic_->acDelete(); }); }
void TDlgDefault::doIgnore() { run([this] { logic_->acIgnorarError(); }); }
void TDlgDefault::doViewError()
{
    // With an empty list there is no first item to select, and the focus stays where it is.
    if (errors_->topLevelItemCount() > 0) {
        errors_->setFocus();
        errors_->setCurrentItem(errors_->topLevelItem(0));
    }
}

// Goes to the control refreshErrors stored with the item. An error without a control gives null
// here, and a control that is disabled or takes no focus is left alone.
void TDlgDefault::focusError(QTreeWidgetItem* item)
{
    if (!item) return;
    auto* w = qobject_cast<QWidget*>(item->data(0, Qt::UserRole).value<QObject*>());
    if (w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) w->setFocus();
}

// Swaps the record's page and the search page. The incoming tab is inserted before the outgoing
// one is removed, so the tab widget is not left empty in between, and locateShown changes with the
// tabs because the logic and acExecuteLocate read it.
void TDlgDefault::toggleLocate()
{
    auto* view = tabLocate_->findChild<QGroupBox*>(QStringLiteral("LocateView"));
    auto* lv = static_cast<LocateView*>(view);
    if (!logic_->locateShown) {
        try {
            logic_->locateShown = true;
            pages_->insertTab(pages_->count(), tabLocate_, QStringLiteral("Pesquisar"));
            pages_->setCurrentWidget(tabLocate_);
            pages_->removeTab(pages_->indexOf(tabMain_));
            // The field list is refilled only while the last search holds no rows; coming back to
            // a result finds the field and the criteria as they were left.
            if (logic_->defQueryLocate.isEmpty()) lv->fillFields();
            lv->edit_->setFocus();
        } catch (...) {
            // Undoes a half-made swap, so that locateShown and the visible tab agree again before
            // the exception goes on.
            logic_->locateShown = false;
            pages_->insertTab(0, tabMain_, QStringLiteral("&Principal"));
            pages_->removeTab(pages_->indexOf(tabLocate_));
            updateActions();
            throw;
        }
    } else {
        logic_->locateShown = false;
        pages_->insertTab(0, tabMain_, QStringLiteral("&Principal"));
        pages_->removeTab(pages_->indexOf(tabLocate_));
        pages_->setCurrentWidget(tabMain_);
    }
    updateActions();
}

// Uses the window already open on this dataset if there is one. The returned pointer is not an
// owning one: the inspector frees itself when closed.
QWidget* TDlgDefault::ShowDataInspector(TDataSet& dataset, bool modal)
{
    TDlgDataInspector* inspector = OpenDataInspector(dataset, logic_->rights(), logic_.get());
    // Set before show, because Qt applies a window's modality when it is shown.
    inspector->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    inspector->show();
    return inspector;
}

// Copies the logic's answer to the buttons. The decision on rights and state is taken in the
// logic's UpdateActions, so a form that needs other rules overrides that method and not this one.
void TDlgDefault::updateActions()
{
    const ActionStates s = logic_->UpdateActions();
    action(QStringLiteral("acNew"))->setEnabled(s.newRecord);
    action(QStringLiteral("acEdit"))->setEnabled(s.edit);
    action(QStringLiteral("acSave"))->setEnabled(s.save);
    action(QStringLiteral("acCancel"))->setEnabled(s.cancel);
    action(QStringLiteral("acDelete"))->setEnabled(s.remove);
    action(QStringLiteral("acLocate"))->setEnabled(s.locate);
    stateLabel_->setText(logic_->StateCaption());
}

// Builds the list anew from the table's errors, leaving out those marked as ignored. The pane and
// its two actions depend on ErrorCount, not on the number of items added here.
void TDlgDefault::refreshErrors()
{
    const TSysTable& t = logic_->defTable;
    errors_->clear();
    for (const auto& e : t.errors()) {
        if (t.isIgnored(e)) continue;
        auto* item = new QTreeWidgetItem(errors_, {e.message});
        // Kept as a QObject pointer for focusError, which checks that it is a widget before using
        // it.
        item->setData(0, Qt::UserRole, QVariant::fromValue<QObject*>(e.focusControl));
        item->setData(0, Qt::UserRole + 1, e.kind);
        item->setData(0, Qt::UserRole + 2, e.warning);
        item->setData(0, Qt::UserRole + 3, errorImageName(e.kind, e.warning));
        item->setIcon(0, style()->standardIcon(e.warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical));
    }
    const bool show = t.ErrorCount() > 0;
    errorView_->setVisible(show);
    action(QStringLiteral("acIgnorarError"))->setEnabled(show);
    action(QStringLiteral("acViewError"))->setEnabled(show);
}

void TDlgDefault::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The locate dates start on the working month.
    const FormContext& context = logic_->context();
    const WorkingContext& w = context.working;
    // Without a control object or a valid working period both dates keep their present values.
    if (!context.control || w.year <= 0 || w.month < 1 || w.month > 12) return;
    // The search page is out of the window while the record's page shows:
    // its dates are looked for in the page itself.
    if (auto* from = tabLocate_->findChild<QDateEdit*>(QStringLiteral("def_datInicial")))
        from->setDate(FirstDayOfPeriod(w.year, w.month));
    if (auto* to = tabLocate_->findChild<QDateEdit*>(QStringLiteral("def_datFinal")))
        to->setDate(LastDayOfPeriod(w.year, w.month));
}

void TDlgDefault::closeEvent(QCloseEvent* event)
{
    bool ok = true;
    // The questions to the person are asked inside run, so that a save made in answer to them also
    // refreshes errors and buttons.
    run([&] { ok = logic_->CanClose(); });
    if (ok) {
        // The inspectors have no parent window and point to this form's logic and datasets, so
        // they must go before the form does.
        CloseDataInspectors(logic_.get());
        event->accept();
        emit childFormClosed(this);
    } else {
        event->ignore();
    }
}

// ---- Binding ------------------------------------------------------------------

void TDlgDefault::fieldEdited(const QString& field, const db::Value& value)
{
    // Widgets such as check boxes also signal changes made by the program; while showing_ is set,
    // these are not the person's input.
    if (showing_) return;
    statusMsg_->clear();
    run([&] {
        TSysTable& t = logic_->defTable;
        // The first change to a browsed record puts it into edit. Without the edit right the value
        // is dropped, and showRecord, called by run, puts the record's value back into the widget
        // unless it is the one being typed in.
        if (t.state() == DataSetState::Browse) {
            if (!(logic_->rights() & rightEdit)) return;
            logic_->EditRecord();
        }
        // Tested again, since EditRecord may return without the table being in edit.
        if (t.isEditing()) t.fieldByName(field).setValue(value);
    });
}

void TDlgDefault::bindLineEdit(QLineEdit* edit, const QString& field)
{
    // A date field in a plain box takes and shows dd/mm/aaaa, masked: as
    // text it showed "2026-12-10" and kept "01012026" as typed.
    if (logic_->defTable.fieldByName(field).dataType() == FieldType::Date) {
        // A TDateEdit has prepared itself in its constructor; a plain box gets the mask here.
        if (!dynamic_cast<TDateEdit*>(edit)) TDateEdit::prepare(edit);
        bindTypedDate(edit, field);
        return;
    }
    // textEdited comes from the person's typing and not from setText, so showing a value does not
    // store it again. An emptied box stores null.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        fieldTyped(edit, field, text.isEmpty() ? db::Value() : db::Value(text));
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { showBinding(edit); });
    selectOnEntry(edit);
    TField& f = logic_->defTable.fieldByName(field);
    if (f.size > 0) edit->setMaxLength(f.size);
    if (isIntegerType(f.dataType())) {
        edit->setValidator(new QIntValidator(edit));
        // Replaces the text handler connected above, which would store the digits as text. Naming
        // textEdited keeps the editingFinished connection alive.
        disconnect(edit, &QLineEdit::textEdited, this, nullptr);
        connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
            fieldTyped(edit, field, text.isEmpty() ? db::Value() : db::Value(text.toLongLong()));
        });
    }
    // The field is looked up by name at each showing, and one that is not found leaves the box
    // blank.
    bindings_.push_back({edit, field, [this, edit, field] {
                             const TField* f = logic_->defTable.findField(field);
                             edit->setText(f ? f->asString() : QString());
                         }});
}

// The decimals limit what can be typed; what is shown comes from Currency's own text form. Each
// keystroke is stored as it is parsed, so the record follows the box before the focus leaves it.
void TDlgDefault::bindNumberEdit(QLineEdit* edit, const QString& field, int decimals)
{
    edit->setValidator(new DecimalValidator(decimals, edit));
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        // A text that is no number yet, such as a lone "-", stores null until more is typed.
        const auto c = Currency::parse(text.trimmed());
        fieldTyped(edit, field, c ? db::Value(*c) : db::Value());
    });
    // Shown in its own form once the person leaves it, not under the keys.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { showBinding(edit); });
    selectOnEntry(edit);
    bindings_.push_back({edit, field, [this, edit, field] {
                             const TField* f = logic_->defTable.findField(field);
                             edit->setText(f && !f->isNull() ? f->value().toCurrency().toString() : QString());
                         }});
}

void TDlgDefault::bindDateEdit(TDateEdit* edit, const QString& field) { bindTypedDate(edit, field); }

// The value is taken when the box is left, not key by key, because a half-typed date has no value
// to store.
void TDlgDefault::bindTypedDate(QLineEdit* edit, const QString& field)
{
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
        if (showing_) return;
        const TField* f = logic_->defTable.findField(field);
        const QDate held = f ? f->value().toDate() : QDate();
        const std::optional<QDate> typed = TDateEdit::parse(edit->text());
        // Leaving the box unchanged must not put the record into edit. Blank counts as equal to a
        // null field, since two invalid dates compare equal.
        if (typed && *typed == held) return;
        if (!typed) {
            const QString text = edit->text();
            // The record keeps its date; the box shows it again.
            run([&] {
                throw SysError(QStringLiteral("Data inválida: [%1]. Digite a data no formato dd/mm/aaaa.").arg(text));
            });
            return;
        }
        // A blank box comes out of parse as an invalid date and clears the field.
        fieldEdited(field, typed->isValid() ? db::Value(*typed) : db::Value());
    });
    bindings_.push_back({edit, field, [this, edit, field] {
                             const TField* f = logic_->defTable.findField(field);
                             const QDate d = f ? f->value().toDate() : QDate();
                             edit->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
                             edit->setModified(false);
                         }});
}

void TDlgDefault::bindDateEdit(QDateEdit* edit, const QString& field)
{
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Taken once typed in full: each keystroke would otherwise redraw the
    // box under the cursor.
    connect(edit, &QDateEdit::editingFinished, this, [this, edit, field] { fieldEdited(field, edit->date()); });
    bindings_.push_back({edit, field, [this, edit, field] {
                             const TField* f = logic_->defTable.findField(field);
                             const QDate d = f ? f->value().toDate() : QDate();
                             if (d.isValid()) edit->setDate(d);
                         }});
}

// ---- Typed dates ------------------------------------------------------------------

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) { prepare(this); }

// Static, so that bindLineEdit can turn any line edit into a date box. The width is measured on a
// text one digit longer than a full date, plus 12 pixels.
void TDateEdit::prepare(QLineEdit* edit)
{
    // Every digit optional, so that a blank or half-typed box still reports
    // leaving it and is checked.
    edit->setInputMask(QStringLiteral("00/00/0000;_"));
    edit->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    edit->setToolTip(QStringLiteral("dd/mm/aaaa"));
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
}

// Has three results: a blank text gives an invalid QDate, a full and possible date gives that
// date, and anything else gives nullopt. "05/03/2024" becomes the digits 05032024 and so 5 March
// 2024, while "31/02/2024" and "05/03/24" give nullopt. Callers must tell blank from wrong by
// testing the optional first and the date after it.
std::optional<QDate> TDateEdit::parse(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit()) digits += c;
    if (digits.isEmpty()) return QDate();
    const QDate d = QDate::fromString(digits, QStringLiteral("ddMMyyyy"));
    if (digits.size() != 8 || !d.isValid()) return std::nullopt;
    return d;
}

void TDateEdit::focusInEvent(QFocusEvent* event)
{
    // The base class goes first, because it may set a selection of its own, which the code below
    // then replaces.
    QLineEdit::focusInEvent(event);
    const auto startAtTheDay = [this] {
        // A blank box starts at the first position; a date, or a part of one, is selected so that
        // typing replaces it.
        if (typedDate() && !typedDate()->isValid())
            setCursorPosition(0);
        else
            selectAll();
    };
    // A click places the cursor where it landed after the focus came: the
    // typing is set to start at the day once the click is through, or the
    // digits would go in from the middle and make another date.
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, startAtTheDay);
    else
        startAtTheDay();
}

// An invalid date blanks the box. This only shows a value: setText does not emit textEdited or
// editingFinished, so nothing reaches the record.
void TDateEdit::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    setModified(false);
}

void TDlgDefault::bindCheckBox(QCheckBox* box, const QString& field)
{
    // toggled also fires on setChecked, so showing a record depends on the signal blocker and on
    // showing_ to avoid writing back.
    connect(box, &QCheckBox::toggled, this,
            [this, field](bool on) { fieldEdited(field, on ? QStringLiteral("S") : QStringLiteral("N")); });
    bindings_.push_back({box, field, [this, box, field] {
                             const TField* f = logic_->defTable.findField(field);
                             // Anything but "S" shows as unchecked, null included.
                             box->setChecked(f && f->asString() == QStringLiteral("S"));
                         }});
}

// An item reads "code=text": "1=Ativo" shows Ativo and keeps 1 as its data, and further equal
// signs stay in the text. What is stored in the field is the trimmed code.
void TDlgDefault::bindCombo(QComboBox* combo, const QString& field, const QStringList& items)
{
    combo->clear();
    for (const auto& item : items) combo->addItem(item.section(QLatin1Char('='), 1), item.section(QLatin1Char('='), 0, 0));
    // No item until the record holds a value: the first one added is not a value of the record.
    combo->setCurrentIndex(-1);
    // activated comes from the person's choice alone, so setting the index below does not count as
    // an edit.
    connect(combo, &QComboBox::activated, this, [this, combo, field](int i) {
        fieldEdited(field, combo->itemData(i).toString().trimmed());
    });
    bindings_.push_back({combo, field, [this, combo, field] {
                             const TField* f = logic_->defTable.findField(field);
                             const QString v = f ? f->asString().trimmed() : QString();
                             combo->setCurrentIndex(v.isEmpty() ? -1 : combo->findData(v));
                         }});
}

// Gives a code in the search grid the text of the combo bound to the same field: "1" becomes "1 -
// Ativo" when the combo has that item. The value comes back unchanged if it is blank, if the field
// has no combo or if no item carries the code.
QString TDlgDefault::LocateCellText(const QString& field, const QString& value) const
{
    const QString code = value.trimmed();
    if (code.isEmpty()) return value;
    for (const Binding& b : bindings_) {
        auto* combo = qobject_cast<QComboBox*>(b.widget);
        if (!combo || b.field.compare(field, Qt::CaseInsensitive) != 0) continue;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toString().trimmed() != code) continue;
            const QString text = combo->itemText(i).trimmed();
            // A list whose items are their own codes says nothing more.
            if (text.isEmpty() || text.compare(code, Qt::CaseInsensitive) == 0) return value;
            return code + QStringLiteral(" - ") + text;
        }
    }
    return value;
}

// The list is kept by reference in the binding and read at each showing, so it must live as long
// as the window shows records. It is opened here if the caller has not done so.
void TDlgDefault::bindLookupCombo(QComboBox* combo, const QString& field, TSysQuery& list, const QString& keyColumn,
                                  const QString& textColumn)
{
    // Integer keys are kept as numbers; a key of another kind (a tax number)
    // as its text, leading zeros included.
    const TField* bound = logic_->defTable.findField(field);
    // A field the table does not have is treated as an integer key. With a text field "00123"
    // stays "00123"; as an integer it would become 123 and no longer match.
    const bool integerKey = !bound || isIntegerType(bound->dataType());
    const auto key = [integerKey](const db::Value& v) -> QVariant {
        if (v.isNull()) return {};
        return integerKey ? QVariant(qlonglong(v.toInt64())) : QVariant(v.toString().trimmed());
    };
    // The list is shown again with every record; a long one (the
    // municipalities) is rebuilt only when its rows changed.
    auto fill = [combo, &list, keyColumn, textColumn, key] {
        if (!list.active()) list.open();
        // Equal counts are not enough, as a row may have been renamed, so texts and keys are
        // compared until the first difference.
        bool same = combo->count() == list.recordCount();
        list.first();
        for (int i = 0; same && i < list.recordCount(); ++i, list.next())
            same = combo->itemText(i) == list.fieldByName(textColumn).asString() &&
                   combo->itemData(i) == key(list.fieldByName(keyColumn).value());
        if (same) return;
        combo->clear();
        list.first();
        for (int i = 0; i < list.recordCount(); ++i) {
            combo->addItem(list.fieldByName(textColumn).asString(), key(list.fieldByName(keyColumn).value()));
            list.next();
        }
    };
    fill();
    connect(combo, &QComboBox::activated, this, [this, combo, field, integerKey](int i) {
        // A row with a null key carries an invalid QVariant, and choosing it clears the field.
        const QVariant v = combo->itemData(i);
        fieldEdited(field, !v.isValid() ? db::Value()
                           : integerKey ? db::Value(v.toLongLong())
                                        : db::Value(v.toString()));
    });
    bindings_.push_back({combo, field, [this, combo, field, fill, key] {
                             // The list is brought up to date before the search, so that a row
                             // added since the last showing can be found. A key that is not in the
                             // list leaves the combo without a choice.
                             fill();
                             const TField* f = logic_->defTable.findField(field);
                             combo->setCurrentIndex(f && !f->isNull() ? combo->findData(key(f->value())) : -1);
                         }});
}

// No choice gives an empty text, the same as an item whose code is blank.
QString TDlgDefault::GetComboValue(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString().trimmed();
}

// Compares trimmed codes, so padding in the column does not hinder a match. A blank field or an
// unknown code leaves the present choice alone.
void TDlgDefault::SetComboValue(QComboBox* combo, const TField& field)
{
    const QString v = field.asString().trimmed();
    if (v.isEmpty()) return;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString().trimmed() == v) {
            combo->setCurrentIndex(i);
            return;
        }
}

// Marks the box as the one being typed in while the value is stored, so that the redraw at the end
// of run skips it. The former mark is put back rather than cleared, in case the calls are nested.
void TDlgDefault::fieldTyped(QWidget* widget, const QString& field, const db::Value& value)
{
    QWidget* const was = typing_;
    typing_ = widget;
    fieldEdited(field, value);
    typing_ = was;
}

// Redraws the bindings of one widget, for the moment the person leaves it: the box skipped while
// typing now takes the form in which the record shows the value.
void TDlgDefault::showBinding(QWidget* widget)
{
    if (showing_) return;
    showing_ = true;
    for (const auto& b : bindings_)
        if (b.widget == widget) {
            const QSignalBlocker block(b.widget);
            b.show();
        }
    showing_ = false;
}

void TDlgDefault::showRecord()
{
    // Raised for the whole pass, because filling one widget may make others signal.
    showing_ = true;
    for (const auto& b : bindings_) {
        // The box under the keys keeps what is typed, cursor and all.
        if (b.widget == typing_) continue;
        const QSignalBlocker block(b.widget);
        b.show();
    }
    showing_ = false;
    // After the values, the table sets which controls are enabled, through the controlEnabler
    // hook.
    logic_->defTable.UpdateControls();
    lastChange_->setText(logic_->LastChangeCaption());
    lastChange_->setToolTip(logic_->LastChangeHint());
    stateLabel_->setText(logic_->StateCaption());
}

// ---- Registration form ----------------------------------------------------------

TDlgCad::TDlgCad(const CadDescription& d, FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : TDlgDefault(
          [&] {
              // The logic is built and initialised before the base class gets it: the base
              // constructor already reads its table, and the bindings below need the field types.
              auto f = std::make_unique<CadForm>(d, std::move(context), rightsPresent, rights);
              f->Initialize();
              return f;
          }(),
          d.caption, parent)
{
    setObjectName(d.formName);
    auto* layout = new QFormLayout(tabMain());
    for (const auto& f : d.fields) {
        QWidget* w = nullptr;
        switch (f.editor) {
        // This continue belongs to the for loop: a hidden field gets no widget and no entry in
        // editors_, and its value lives in the table alone.
        case CadEditor::Hidden: continue;
        case CadEditor::Line: {
            auto* e = new QLineEdit;
            bindLineEdit(e, f.name);
            w = e;
            break;
        }
        case CadEditor::Number: {
            auto* e = new QLineEdit;
            bindNumberEdit(e, f.name, f.decimals);
            w = e;
            break;
        }
        case CadEditor::Date: {
            auto* e = new TDateEdit;
            bindDateEdit(e, f.name);
            w = e;
            break;
        }
        case CadEditor::Check: {
            auto* e = new QCheckBox(f.label);
            bindCheckBox(e, f.name);
            w = e;
            break;
        }
        case CadEditor::Combo: {
            auto* e = new QComboBox;
            bindCombo(e, f.name, f.values);
            w = e;
            break;
        }
        case CadEditor::Lookup: {
            auto q = std::make_unique<TSysQuery>(logic().context().database, QStringLiteral("qry") + f.name);
            q->sql.lines = QStringList{QStringLiteral("select %1, %2 from %3 order by %2")
                                           .arg(f.lookupKey, f.lookupText, f.lookupTable)};
            // A dataset tagged 90 is opened again after a save in any form, so a row registered
            // elsewhere reaches this list.
            q->tag = 90;
            logic().addComponent(q.get());
            auto* e = new QComboBox;
            bindLookupCombo(e, f.name, *q, f.lookupKey, f.lookupText);
            // Moving the pointer does not move the query, so the reference the binding holds stays
            // good.
            lookups_.push_back(std::move(q));
            w = e;
            break;
        }
        }
        w->setObjectName(f.name);
        if (TValidCommand* c = logic().defTable.commandFor(f.name)) c->control = w;
        // A check box shows its label itself, so the row gets none.
        layout->addRow(f.editor == CadEditor::Check ? QString() : f.label, w);
        editors_.emplace_back(f.name, w);
    }
    // The base constructor has shown the record already, but before any of these bindings existed;
    // without this call the editors would stay empty until the next action.
    showRecord();
}

// Gives null for a hidden or unknown field.
QWidget* TDlgCad::editor(const QString& field) const
{
    for (const auto& [n, w] : editors_)
        if (n.compare(field, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

}  // namespace fiscal::core
