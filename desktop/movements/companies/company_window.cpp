/*
 * Builds the company maintenance window and carries edits between its widgets and three stores:
 * the branch table, the property query and the EFD-Reinf records. Reading goes one way, from
 * refreshBranches and the show methods into the widgets, while user signals go the other way into
 * the form. The showing_ flag keeps the first direction from setting off the second. Property
 * choices are posted at once, branch values wait in a row kept in edit, and Reinf values only
 * change the records in memory. The constructor has to build the property tab before the Reinf
 * panel, which adds rows to it.
 */
#include "companies/company_window.h"
#include "registries/registry_windows.h"

#include "entries/tax_line_dialogs.h"

#include "forms/grid_columns.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QKeyEvent>
#include <QDir>
#include <QStyle>

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"

namespace fiscal::movements {

using core::FieldType;
using core::TField;

namespace {

// The base dialog takes a finished form in its constructor, so creation and Initialize are joined
// here in one expression. The constructor body then reads the form's tables to build editors,
// which relies on Initialize having run.
std::unique_ptr<core::DataEntryForm> makeForm(core::FormContext context, bool rightsPresent, int rights,
                                              core::TsysDataModules_Fiscal& fiscal)
{
    auto form = std::make_unique<CompanyForm>(std::move(context), rightsPresent, rights, fiscal);
    form->Initialize();
    return form;
}

// The value lists of the branch fields: "value=caption".
const std::map<QString, QStringList>& valueLists()
{
    // The part before the first '=' is what the column stores and the rest is what the user reads,
    // so "ES=ENTRADA E SAÍDA" stores "ES". A branch field named here gets a closed box instead of
    // a text editor.
    static const std::map<QString, QStringList> lists{
        {QStringLiteral("FL_SITUACAO"), {"0=Ativo", "1=Inativo", "2=Extinto"}},
        {QStringLiteral("FL_MATRIZ"), {"S=SIM", "N=NÃO"}},
        {QStringLiteral("PAR_GERAR_GRANDE_TOTAL"), {"S=SIM", "N=NÃO"}},
        {QStringLiteral("PAR_DIFERENCA_CONTABIL"),
         {"N=NENHUM", "E=ENTRADA", "S=SAÍDA", "ES=ENTRADA E SAÍDA", "I=SERVIÇO", "ESI=TODOS"}},
        {QStringLiteral("PAR_ALIQ_FIXA_ISS"), {"S=Sim", "N=Não"}},
        {QStringLiteral("PAR_CART_JUCEB"), {"C=Cartório", "J=JUCEB"}},
        {QStringLiteral("FL_ANEXO_SIMPLES"), {"1=Anexo I", "2=Anexo II", "3=Anexo III", "4=Anexo IV", "5=Anexo V"}},
        {QStringLiteral("FL_PEGAR_ACUMULADO_FOLHA"), {"S=Sim", "N=Não"}},
    };
    return lists;
}

// A branch field whose choices come from a table. The query has to name its columns ID and TEXTO,
// because the code that fills the boxes reads just those two, and ID is read as an integer.
struct Lookup {
    const char* field;
    const char* sql;
};

// The order matters for the first entry: addPropertyEditors takes the ID_REGIME query by position,
// as kLookups[0]. A new lookup belongs at the end.
constexpr Lookup kLookups[] = {
    {"ID_REGIME", "select ID_REGIME as ID, RE_DESCRICAO as TEXTO from REGIME_TRIBUTARIO order by RE_DESCRICAO"},
    {"ID_INFAZ", "select ID_INFAZ as ID, IN_DESCRICAO as TEXTO from INFAZ order by IN_DESCRICAO"},
    {"ID_MUNICIPIO", "select ID_MUNICIPIO as ID, MU_DESCRICAO || ' - ' || ID_UF as TEXTO from MUNICIPIO "
                     "order by MU_DESCRICAO, ID_UF"},
};

// A blank item, then the rows of a query of ID and TEXTO columns in its order.
void fillLookup(QComboBox* combo, db::Connection* database, const QString& sql, const db::Params& params = {})
{
    // Emptying the box loses the user's choice, so a caller that refills a box already in use must
    // select the stored value again afterwards. The blank item carries an invalid QVariant, which
    // the handlers take as null.
    combo->clear();
    combo->addItem(QString(), QVariant());
    core::TSysQuery q(database);
    q.sql.lines = QStringList{sql};
    q.sql.params = params;
    q.readOnly = true;
    q.open();
    q.first();
    for (int i = 0; i < q.recordCount(); ++i, q.next())
        combo->addItem(q.fieldByName(QStringLiteral("TEXTO")).asString(),
                       q.fieldByName(QStringLiteral("ID")).value().toInt());
}

QString fieldText(const TField& f)
{
    // Null is tested first so that an unset date or amount shows as empty text rather than as a
    // formatted default. The date format must stay equal to the one the branch editors parse, or a
    // shown date could not be typed back.
    if (f.isNull()) return {};
    if (core::isDateType(f.dataType())) return f.value().toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (core::isNumericType(f.dataType())) return moneyText(f.value().toCurrency());
    return f.asString().trimmed();
}

}  // namespace

// Moves the context into the form, which the base dialog receives, and then builds the window from
// top to bottom. The callbacks of the form are wrapped near the end, once the widgets they touch
// exist, and the closing calls fill the window for the first time.
TDlgCadEmpresa::TDlgCadEmpresa(core::FormContext context, bool rightsPresent, int rights,
                               core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : core::TDlgDefault(makeForm(std::move(context), rightsPresent, rights, fiscal),
                        QStringLiteral("Manutenção das Empresas"), parent),
      fiscal_(fiscal)
{
    setObjectName(QStringLiteral("TDlgCadEmpresa"));
    auto* main = new QVBoxLayout(tabMain());
    auto* header = new QFormLayout;
    editCodigo = new QLineEdit(tabMain());
    editRazao = new QLineEdit(tabMain());
    editFantasia = new QLineEdit(tabMain());
    bindLineEdit(editCodigo, QStringLiteral("ID_EMPRESA"));
    bindLineEdit(editRazao, QStringLiteral("EM_NOMERAZAO"));
    bindLineEdit(editFantasia, QStringLiteral("EM_FANTASIA"));
    // The company on one line: the height goes to its branch's fields.
    header->setContentsMargins(0, 0, 0, 0);
    auto* company = new QHBoxLayout;
    editCodigo->setMaximumWidth(editCodigo->fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + 16);
    const std::pair<const char*, QLineEdit*> companyFields[] = {
        {"Código", editCodigo}, {"Razão Social", editRazao}, {"Nome Fantasia", editFantasia}};
    // Each label is the buddy of its editor. The code box has stretch 0 and a maximum width of
    // about seven digits, so the two names share the rest of the line.
    for (const auto& [text, edit] : companyFields) {
        auto* label = new QLabel(QString::fromUtf8(text), tabMain());
        label->setBuddy(edit);
        company->addWidget(label);
        company->addWidget(edit, edit == editCodigo ? 0 : 1);
    }
    header->addRow(company);
    main->addLayout(header);

    pgFilial = new QTabWidget(tabMain());
    auto* page = new QWidget;
    pgFilial->addTab(page, QStringLiteral("Detalhe Filial"));
    main->addWidget(pgFilial, 1);
    auto* pageLayout = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    btnNovaFilial = new QPushButton(QStringLiteral("&Nova Filial"), page);
    btnAlterarFilial = new QPushButton(QStringLiteral("&Alterar Filial"), page);
    btnExcluirFilial = new QPushButton(QStringLiteral("&Excluir Filial"), page);
    for (QPushButton* b : {btnNovaFilial, btnAlterarFilial, btnExcluirFilial}) buttons->addWidget(b);
    buttons->addStretch();
    pageLayout->addLayout(buttons);

    // The branches above their fields: the list holds a few rows, and the
    // forty fields of the one chosen get the page's whole width, in columns.
    auto* split = new QSplitter(Qt::Vertical, page);
    GridFilial = new QTableWidget(0, 4, split);
    GridFilial->setHorizontalHeaderLabels(
        {QStringLiteral("Estabelecimento"), QStringLiteral("C.N.P.J."), QStringLiteral("Exercício"),
         QStringLiteral("Matriz")});
    GridFilial->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridFilial->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridFilial->setSelectionMode(QAbstractItemView::SingleSelection);
    GridFilial->horizontalHeader()->setStretchLastSection(true);
    GridFilial->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* inspector = new QWidget;
    auto* inspectorLayout = new QVBoxLayout(inspector);
    lblExercicio = new QLabel(inspector);
    inspectorLayout->addWidget(lblExercicio);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fields = new QWidget;
    addBranchEditors(fields);
    scroll->setWidget(fields);
    inspectorLayout->addWidget(scroll, 1);
    split->addWidget(GridFilial);
    split->addWidget(inspector);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    const int gridRows = GridFilial->horizontalHeader()->sizeHint().height() +
                         3 * GridFilial->verticalHeader()->defaultSectionSize() + 4;
    GridFilial->setMinimumHeight(gridRows);
    split->setSizes({gridRows, 10 * gridRows});
    pageLayout->addWidget(split, 1);
    auto* propertiesPage = new QWidget;
    pgFilial->addTab(propertiesPage, QStringLiteral("Propriedade Empresa"));
    addPropertyEditors(propertiesPage);
    // This call adds two boxes to the form layout of the second tab and creates pnlReinf,
    // imgImportar and DicasQuillon, which the following lines place. It therefore has to come
    // after addPropertyEditors and before those lines.
    addReinfPanel(page);
    pageLayout->addWidget(pnlReinf, 1);
    // The EFD-Reinf records open below the branch when asked for (this
    // button, or a double click on the branch) and close by their own
    // image: shown from the start they took half of the branch's fields.
    btnPainelReinf = new QPushButton(QStringLiteral("EFD-Reinf"), page);
    btnPainelReinf->setObjectName(QStringLiteral("btnPainelReinf"));
    buttons->insertWidget(3, btnPainelReinf);
    // Opening goes through showReinfPage with the page last in view, so the page recorded for
    // saving is set again together with the one displayed.
    connect(btnPainelReinf, &QPushButton::clicked, this, [this] {
        if (pnlReinf->isVisible()) pnlReinf->hide();
        else showReinfPage(pgReinf->currentIndex());
    });
    // The import of companies stays in sight with the panel closed.
    buttons->addWidget(imgImportar);
    // The import button was created inside the panel, but adding it to the branch buttons' layout
    // has made it a child of the page, so hiding the panel leaves it visible.
    pnlReinf->hide();
    pageLayout->addWidget(DicasQuillon);

    auto makeAction = [this](const QString& text, const QKeySequence& key, std::function<void()> f) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        // The action's work goes through run, which is where this window sends anything that may
        // throw. The branches are then read again from the form, so the grid and editors show the
        // state the action left, whatever the outcome.
        connect(a, &QAction::triggered, this, [this, f] {
            run(f);
            refreshBranches();
        });
        return a;
    };
    acNovaFilial = makeAction(QStringLiteral("&Nova Filial"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] {
        // The lookup queries were left open by addBranchEditors and are reopened here before the
        // new branch starts, so the datasets are read afresh. The items already in the boxes are
        // not touched by this.
        for (const auto& l : lookups_) l->close(), l->open();
        form().NovaFilial();
    });
    acAlterarFilial = makeAction(QStringLiteral("&Alterar Filial"), QKeySequence(Qt::CTRL | Qt::Key_A),
                                 [this] { form().AlterarFilial(); });
    acExcluirFilial = makeAction(QStringLiteral("&Excluir Filial"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                 [this] { form().ExcluirFilial(); });
    acExcluirRegistro = makeAction(QStringLiteral("Excluir Registro do Estabelecimento"), QKeySequence(),
                                   [this] { form().ExcluirRegistroFilial(); });
    GridFilial->addAction(acExcluirRegistro);
    // The buttons trigger the actions rather than call the form, so a click and its shortcut take
    // the same path, including the refresh that follows.
    connect(btnNovaFilial, &QPushButton::clicked, acNovaFilial, &QAction::trigger);
    connect(btnAlterarFilial, &QPushButton::clicked, acAlterarFilial, &QAction::trigger);
    connect(btnExcluirFilial, &QPushButton::clicked, acExcluirFilial, &QAction::trigger);
    connect(GridFilial, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { gridRowChanged(row); });
    // The branch's R-1000 record, in edit, from the grid.
    connect(GridFilial, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        // The page is chosen before the edit starts, so the R-1000 record is already the one a
        // save would write. If a branch is already in edit the action is disabled, and triggering
        // it does nothing.
        pgFilial->setCurrentIndex(0);
        showReinfPage(CompanyReinf::R1000);
        acAlterarFilial->trigger();
    });

    // The list follows the company: read again whenever the record changes.
    auto previous = form().onRecordChanged;
    // The handler installed earlier is kept and called first, since assigning here replaces it.
    // The persons must be loaded before refreshBranches, because that ends in showProperties,
    // which can select a consumer only if its item is already in the box.
    form().onRecordChanged = [this, previous] {
        if (previous) previous();
        loadConsumers();  // persons registered meanwhile show too
        refreshBranches();
        showReinf();
    };
    // Editing or inserting the company turns the consumer client on or off.
    auto actions = form().onActionsChanged;
    // This too wraps the earlier handler. Only the Edit state enables the box: during an insert
    // the company has no persons to choose from, and in browse it stays locked.
    form().onActionsChanged = [this, actions] {
        if (actions) actions();
        cboConsumidor->setEnabled(form().defTable.state() == core::DataSetState::Edit);
    };
    loadConsumers();
    refreshBranches();
}

// Builds one box for each property column and registers it in properties_, from which
// showProperties later selects the stored values. The boxes differ only in where their items come
// from: a fixed list, a query, or the persons loaded for each company.
void TDlgCadEmpresa::addPropertyEditors(QWidget* page)
{
    static const std::pair<const char*, QStringList> lists[] = {
        {"EM_ATIV_COMERCIAL", {"1=Atacado", "2=Varejo", "3=Indústria", "4=Serviço"}},
        {"PR_IND_SIT_ESPECIAL", {"0=Abertura", "1=Cisão", "2=Fusão", "3=Incorporação", "4=Extinção"}},
        {"PR_COD_INCIDENCIA_TRIBUTARIA",
         {"1=1 - Escrituração de operações no regime não cumulativo",
          "2=2 - Escrituração de operações no regime cumulativo",
          "3=3 - Escrituração de operações nos regimes não-cumulativo e cumulativo"}},
        {"PR_IND_APROPRIACAO_CREDITO",
         {"1=1 - Método de Apropriação Direta", "2=2 - Método de Rateio Proporcional (Receita Bruta)"}},
        {"PR_COD_TIPO_CONTRIBUICAO",
         {"1=1 - Apuração da Contribuição Exclusivamente a Alíquota Básica",
          "2=2 - Apuração da Contribuição a Alíquotas Específicas"}},
        {"PR_IND_REG_CUM",
         {"1=1 - Regime de Caixa - Escrituração consolidada (Registro F500)",
          "2=2 - Regime de Competência - Escrituração consolidada (Registro F550)",
          "9=9 - Regime de Competência - Escrituração detalhada"}},
    };
    auto* layout = new QFormLayout(page);
    CompanyForm& f = form();
    // Connects a box to its column. The activated signal comes from the user's choice and not from
    // setCurrentIndex, so showing a record does not write it back. The query is opened and put in
    // edit if needed, and the choice is posted immediately, without waiting for the company's
    // save.
    auto add = [&](const QString& name, QComboBox* combo, bool isInteger) {
        combo->setObjectName(name);
        layout->addRow(f.qryPropriedade.fieldByName(name).displayLabel(), combo);
        properties_[name] = combo;
        connect(combo, &QComboBox::activated, this, [this, combo, name, isInteger](int i) {
            if (showing_) return;
            const QVariant v = combo->itemData(i);
            run([&] {
                core::TDetailQuery& q = form().qryPropriedade;
                if (!q.active()) q.open();
                if (!q.isEditing()) q.edit();
                // The blank item has an invalid QVariant and stores null. Ids from a query are
                // stored as integers and list codes as text, so choosing "Varejo" stores the
                // string "2" in EM_ATIV_COMERCIAL.
                q.fieldByName(name).setValue(!v.isValid() ? db::Value()
                                             : isInteger  ? db::Value(v.toInt())
                                                          : db::Value(v.toString()));
                q.post();
            });
            updateActions();
            // Selecting again from the dataset leaves the box on the value actually held, also
            // when the choice was not accepted.
            showProperties();
        });
    };
    // A list of ids read from the database, its texts as the query orders them.
    auto lookup = [&](const char* sql) {
        auto* combo = new QComboBox(page);
        fillLookup(combo, f.context().database, QString::fromUtf8(sql));
        return combo;
    };
    add(QStringLiteral("ID_REGIME"), lookup(kLookups[0].sql), true);
    // The company's consumer client: its persons, read for each company shown.
    cboConsumidor = new QComboBox(page);
    add(QStringLiteral("ID_REPRESENTANTE"), cboConsumidor, true);
    for (const auto& [name, items] : lists) {
        auto* combo = new QComboBox(page);
        combo->addItem(QString(), QVariant());
        for (const QString& item : items) {
            // Only the first '=' separates, so "1=1 - Método de Apropriação Direta" gives the
            // value "1" and the caption "1 - Método de Apropriação Direta".
            const int eq = item.indexOf(QLatin1Char('='));
            combo->addItem(item.mid(eq + 1), item.left(eq));
        }
        add(QLatin1String(name), combo, false);
        // The company's accountant, after the special situation: the
        // contributions file and the declarations take theirs from here.
        if (QLatin1String(name) == QLatin1String("PR_IND_SIT_ESPECIAL"))
            add(QStringLiteral("ID_CONTADOR"),
                lookup("select ID_CONTADOR as ID, CO_NOME as TEXTO from CONTADOR order by CO_NOME, ID_CONTADOR"), true);
    }
}

// Fills the consumer box for the company shown. It leaves the blank item selected, so
// showProperties has to follow it; both places that call it do this through refreshBranches.
void TDlgCadEmpresa::loadConsumers()
{
    const TField& id = form().defTable.fieldByName(QStringLiteral("ID_EMPRESA"));
    const int company = id.isNull() ? 0 : id.value().toInt();
    if (company <= 0) {
        // Without a company id the query has nothing to filter on. The box is reduced to its blank
        // item, which also removes the persons of the company shown before.
        cboConsumidor->clear();
        cboConsumidor->addItem(QString(), QVariant());
        return;
    }
    fillLookup(cboConsumidor, form().context().database,
               QStringLiteral("select ID_REPRESENTANTE as ID, RE_RAZAO_SOCIAL as TEXTO from REPRESENTANTE where "
                              "ID_EMPRESA = :ID_EMPRESA and RE_TIPO in ('0', '2') order by RE_RAZAO_SOCIAL, "
                              "ID_REPRESENTANTE"),
               {{QStringLiteral("ID_EMPRESA"), company}});
}

void TDlgCadEmpresa::showProperties()
{
    // A new company has no persons yet: the consumer client is chosen once
    // it is saved and edited.
    cboConsumidor->setEnabled(form().defTable.state() == core::DataSetState::Edit);
    core::TDetailQuery& q = form().qryPropriedade;
    // A row being inserted may not count in isEmpty yet, so being in edit is accepted as having a
    // row. A closed query, or one without rows, shows blank in each box.
    const bool hasRow = q.active() && (q.isEditing() || !q.isEmpty());
    showing_ = true;
    for (auto& [name, combo] : properties_) {
        // Index 0 is the blank item, so a null or a value that is not among the items shows as
        // blank. The comparison is made on text, which lets the integer id 12 and the text code
        // "2" use the same loop.
        int index = 0;
        if (hasRow) {
            const TField& field = q.fieldByName(name);
            const QString v = field.isNull() ? QString() : field.asString().trimmed();
            for (int i = 1; i < combo->count() && !v.isEmpty(); ++i)
                if (combo->itemData(i).toString() == v) index = i;
        }
        combo->setCurrentIndex(index);
    }
    showing_ = false;
}

QComboBox* TDlgCadEmpresa::propertyEditor(const QString& field) const
{
    // Two maps are searched because the boxes belong to different stores: properties_ to the
    // property query, reinfProps_ to the Reinf object. The result is null when neither has the
    // field.
    if (const auto it = properties_.find(field); it != properties_.end()) return it->second;
    const auto it = reinfProps_.find(field);
    return it == reinfProps_.end() ? nullptr : it->second;
}

QWidget* TDlgCadEmpresa::branchEditor(const QString& field) const
{
    // A field that is hidden or has no caption gets no editor, so callers have to expect null for
    // it.
    const auto it = editors_.find(field);
    return it == editors_.end() ? nullptr : it->second;
}

void TDlgCadEmpresa::addBranchEditors(QWidget* page)
{
    // Three columns of fields, in their order down the first and then the
    // next, so that most of them are in sight at once.
    auto* columns = new QHBoxLayout(page);
    QFormLayout* halves[3];
    for (QFormLayout*& half : halves) {
        half = new QFormLayout;
        // Long labels go above their editors rather than squeeze them.
        half->setRowWrapPolicy(QFormLayout::WrapLongRows);
        half->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        columns->addLayout(half, 1);
    }
    CompanyForm& f = form();
    int shown = 0;
    // This count must use the same test as the loop below, because it decides how many editors go
    // into each column.
    for (const auto& field : f.tbFilial.fields())
        if (field->visible && !field->displayLabel().isEmpty()) ++shown;
    int placed = 0;
    for (const auto& field : f.tbFilial.fields()) {
        if (!field->visible || field->displayLabel().isEmpty()) continue;
        // The divisor is a third of the count, rounded up. With 40 fields it is 42 / 3 = 14, so
        // positions 0 to 13 go to the first column, 14 to 27 to the second and 28 to 39 to the
        // third. It cannot be zero here, as reaching this line means at least one field was
        // counted.
        QFormLayout* layout = halves[std::min(2, placed++ / ((shown + 2) / 3))];
        const QString name = field->fieldName();
        QWidget* w = nullptr;
        const auto list = valueLists().find(name);
        const Lookup* lookup = nullptr;
        for (const Lookup& l : kLookups)
            if (name == QLatin1String(l.field)) lookup = &l;
        if (list != valueLists().end() || lookup) {
            auto* combo = new QComboBox(page);
            // The municipalities are thousands: searched by typing their
            // name, as in the other registries, never by the first letters
            // a closed list jumps to.
            if (name == QLatin1String("ID_MUNICIPIO")) searchByTyping(combo, [this] { showBranch(); });
            combo->addItem(QString(), QVariant());
            if (lookup) {
                // Unlike the queries in fillLookup, these are kept open in lookups_ for the life
                // of the window, so that starting a new branch can reopen them.
                auto q = std::make_unique<core::TSysQuery>(f.context().database, name);
                q->sql.lines = QStringList{QString::fromUtf8(lookup->sql)};
                q->readOnly = true;
                q->open();
                q->first();
                for (int i = 0; i < q->recordCount(); ++i, q->next())
                    combo->addItem(q->fieldByName(QStringLiteral("TEXTO")).asString(),
                                   q->fieldByName(QStringLiteral("ID")).value().toInt());
                lookups_.push_back(std::move(q));
            } else {
                for (const QString& item : list->second) {
                    const int eq = item.indexOf(QLatin1Char('='));
                    combo->addItem(item.mid(eq + 1), item.left(eq));
                }
            }
            // The handler outlives this loop, so it copies the name and the kind of box instead of
            // referring to the loop's variables. The kind decides whether the item's data is
            // stored as an integer id or as a text code.
            connect(combo, &QComboBox::activated, this, [this, combo, name, isLookup = lookup != nullptr](int i) {
                const QVariant v = combo->itemData(i);
                branchEdited(name, !v.isValid() ? db::Value()
                                   : isLookup   ? db::Value(v.toInt())
                                                : db::Value(v.toString()));
            });
            w = combo;
        } else {
            auto* edit = new QLineEdit(page);
            // The tax numbers are kept as digits but may be typed with their
            // punctuation ("11.222.333/0001-81").
            const int width = name == QLatin1String("FL_CGC")               ? 18
                              : name == QLatin1String("FL_RESPONSAVEL_CPF") ? 14
                                                                             : field->size;
            // The limit counts characters typed, so the two tax numbers are given room for their
            // dots, slash and dash. A size of zero sets no limit.
            if (width > 0) edit->setMaxLength(width);
            const FieldType type = field->dataType();
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, name, type] {
                // The signal also comes when the user merely passes through the field. Without the
                // isModified test, tabbing across the editors would put the branch in edit.
                if (showing_ || !edit->isModified()) return;
                // The mark is cleared before any work, so a second signal for the same text, such
                // as leaving the field after pressing Enter, does not write it again.
                edit->setModified(false);
                const QString t = edit->text().trimmed();
                db::Value v;
                // Empty text skips the parsing and leaves v null, so clearing an editor clears the
                // column instead of reporting an invalid value.
                if (t.isEmpty()) {
                } else if (core::isDateType(type)) {
                    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
                    // The error is thrown inside run so that it is reported like the form's own
                    // errors. showBranch then puts the stored value back, and returning before
                    // branchEdited means a mistyped date does not start an edit.
                    if (!d.isValid()) {
                        run([] { throw core::SysError(QStringLiteral("Data inválida: use dd/mm/aaaa")); });
                        showBranch();
                        return;
                    }
                    v = d;
                } else if (core::isNumericType(type)) {
                    const auto m = moneyValue(edit);
                    if (!m) {
                        run([] { throw core::SysError(QStringLiteral("Valor inválido")); });
                        showBranch();
                        return;
                    }
                    v = *m;
                } else if (core::isIntegerType(type)) {
                    bool ok = false;
                    const int n = t.toInt(&ok);
                    if (!ok) {
                        run([] { throw core::SysError(QStringLiteral("Número inválido")); });
                        showBranch();
                        return;
                    }
                    v = n;
                } else {
                    v = t;
                }
                branchEdited(name, v);
            });
            w = edit;
        }
        w->setObjectName(name);
        layout->addRow(field->displayLabel(), w);
        editors_[name] = w;
    }
}

// The single way from a branch editor into the table. It starts an edit when none is open, so the
// user can type straight into a branch without pressing the alter button first.
void TDlgCadEmpresa::branchEdited(const QString& field, const db::Value& value)
{
    if (showing_) return;
    run([&] {
        CompanyForm& f = form();
        // With no branch at all, typing in a field begins a new one. The next line then finds the
        // table in edit and does not call AlterarFilial as well.
        if (f.tbFilial.isEmpty() && !f.tbFilial.isEditing()) f.NovaFilial();
        if (!f.tbFilial.isEditing()) f.AlterarFilial();
        f.tbFilial.fieldByName(field).setValue(value);
    });
    updateActions();
    // The editors are filled again from the table, so they show what was really stored, including
    // a value the table reformatted or did not take.
    showBranch();
}

// Rebuilds the grid according to the state of the table: from the visible rows in browse, with one
// extra line during an insert, and unchanged while an existing branch is being altered. It
// finishes with the editors and the properties, so callers need no further refresh for these.
void TDlgCadEmpresa::refreshBranches()
{
    CompanyForm& f = form();
    const bool editing = f.tbFilial.isEditing();
    // Reading the rows moves the table's cursor, so the position is kept here and restored once
    // they are collected. While a row is in edit this reading is skipped, as going to another row
    // would leave it.
    const int current = f.tbFilial.recNo();
    showing_ = true;
    std::vector<std::vector<QString>> rows;
    if (!editing) {
        shownRows_ = f.VisibleRows();
        for (int index : shownRows_) {
            f.GoToRow(index);
            rows.push_back({fieldText(f.tbFilial.fieldByName(QStringLiteral("FL_NOME"))),
                            fieldText(f.tbFilial.fieldByName(QStringLiteral("FL_CGC"))),
                            f.tbFilial.fieldByName(QStringLiteral("FL_EXERCICIO")).value().toDate().toString(
                                QStringLiteral("MM/yyyy")),
                            fieldText(f.tbFilial.fieldByName(QStringLiteral("FL_MATRIZ")))});
        }
        f.GoToRow(current);
        GridFilial->setRowCount(static_cast<int>(rows.size()));
        int selected = -1;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            for (int c = 0; c < 4; ++c) GridFilial->setItem(r, c, new QTableWidgetItem(rows[r][c]));
            if (shownRows_[r] == current) selected = r;
        }
        // Selecting a line emits currentCellChanged. With showing_ set, gridRowChanged ignores it,
        // so filling the grid neither moves the table nor reloads the Reinf records.
        if (selected >= 0) GridFilial->selectRow(selected);
    } else if (f.tbFilial.state() == core::DataSetState::Insert) {
        // The row being typed shows at the end of the grid.
        const int r = f.tbFilial.recordCount() == 0 ? 0 : static_cast<int>(shownRows_.size());
        // With no records, the remembered rows belong to what was shown before. They are dropped
        // so that grid lines are not mapped to them.
        if (f.tbFilial.recordCount() == 0) shownRows_.clear();
        // With three rows remembered, r is 3 and the grid gets a fourth line. shownRows_ is not
        // extended, so repeating the refresh during the same insert gives the same line and not
        // another one.
        GridFilial->setRowCount(r + 1);
        for (int c = 0; c < 4; ++c) GridFilial->setItem(r, c, new QTableWidgetItem);
        GridFilial->selectRow(r);
    }
    core::FitColumnsToTitles(GridFilial);
    // The flag is a plain boolean and not a counter: showBranch and showProperties each set and
    // clear it themselves. They are called after this point because the first of them would end
    // the protection anyway.
    showing_ = false;
    acAlterarFilial->setEnabled(!editing);
    btnAlterarFilial->setEnabled(!editing);
    showBranch();
    showProperties();
}

void TDlgCadEmpresa::showBranch()
{
    CompanyForm& f = form();
    showing_ = true;
    // As with the properties, a row being inserted counts even if the table still reports itself
    // empty. Without a row, the editors are blanked and not left with the previous company's
    // values.
    const bool hasRow = f.tbFilial.isEditing() || !f.tbFilial.isEmpty();
    for (auto& [name, w] : editors_) {
        const TField& field = f.tbFilial.fieldByName(name);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            int index = 0;
            if (hasRow && !field.isNull()) {
                const QString v = field.asString().trimmed();
                for (int i = 1; i < combo->count(); ++i)
                    if (combo->itemData(i).toString() == v) index = i;
            }
            combo->setCurrentIndex(index);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(hasRow ? fieldText(field) : QString());
            edit->setModified(false);
        }
    }
    // The grid line of the row being typed follows the editors.
    if (f.tbFilial.isEditing()) {
        // The grid line selected is taken as the row in edit, and its four cells follow the
        // editors without a rebuild of the grid. The item test covers a line that has no cells
        // yet.
        const int r = GridFilial->currentRow();
        if (r >= 0 && GridFilial->item(r, 0)) {
            GridFilial->item(r, 0)->setText(fieldText(f.tbFilial.fieldByName(QStringLiteral("FL_NOME"))));
            GridFilial->item(r, 1)->setText(fieldText(f.tbFilial.fieldByName(QStringLiteral("FL_CGC"))));
            GridFilial->item(r, 2)->setText(
                f.tbFilial.fieldByName(QStringLiteral("FL_EXERCICIO")).value().toDate().toString(QStringLiteral("MM/yyyy")));
            GridFilial->item(r, 3)->setText(fieldText(f.tbFilial.fieldByName(QStringLiteral("FL_MATRIZ"))));
        }
    }
    // The month is written out in Brazilian Portuguese whatever the machine's locale. A missing or
    // invalid date leaves just the caption.
    const QDate exercise = hasRow ? f.tbFilial.fieldByName(QStringLiteral("FL_EXERCICIO")).value().toDate() : QDate();
    lblExercicio->setText(QStringLiteral("Exercício * ") +
                          (exercise.isValid() ? QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                    .toString(exercise, QStringLiteral("MMMM/yyyy"))
                                              : QString()));
    showing_ = false;
}

// Moving to another line first finishes the row in edit, and otherwise moves the table to the
// chosen branch and loads that branch's Reinf records.
void TDlgCadEmpresa::gridRowChanged(int row)
{
    // The row is -1 when the grid has no current cell. Changes made by the window itself are
    // ignored through showing_.
    if (showing_ || row < 0) return;
    CompanyForm& f = form();
    if (f.tbFilial.isEditing()) {
        run([&] { f.PostFilial(); });
        if (f.tbFilial.isEditing()) return;  // refused: the row stays in edit
        // After a successful post the grid is rebuilt, since the posted row may have changed its
        // place or its texts. The selection goes to the row the table stands on, which need not be
        // the one clicked.
        refreshBranches();
        return;
    }
    if (row < static_cast<int>(shownRows_.size())) f.GoToRow(shownRows_[static_cast<size_t>(row)]);
    showBranch();
    // The records of the branch shown, unless some are being typed.
    if (!f.defTable.isEditing()) {
        // Loading replaces the records held in memory, where typed Reinf values stay until a save.
        // That is why it is skipped while the company is in edit.
        run([&] { f.LoadReinf(); });
        showReinf();
    }
}

}  // namespace fiscal::movements

namespace fiscal::movements {

namespace {

// Describes one line of a Reinf page. The column is also the key into the record's values, and
// kind picks the editor and how its text is stored. A column of kind 1 must have an entry in
// CompanyReinf::valueLists, since the panel reads it with at(), which throws when it is absent.
struct ReinfColumn {
    const char* column;
    const char* label;
    int kind;  // 0 text, 1 value list, 2 "yyyy-mm", 3 classification table, 4 event-type table, 5 money
};

// The outer order has to match CompanyReinf::Page, because the page number is used directly as the
// index and is not checked. The captions are more than display text: hints and reinfLabels_ are
// looked up by them, so rewording one can detach its hint.
const std::vector<ReinfColumn>& reinfColumns(int page)
{
    static const std::vector<ReinfColumn> pages[] = {
        {{"TPINSC", "Tipo Inscrição", 1},
         {"NRINSC", "Nr. Inscrição", 0},
         {"INIVALID_IDEPERIODO", "Início Validade", 2},
         {"FIMVALID_IDEPERIODO", "Fim Validade", 2},
         {"CLASSTRIB_INCLUSAO", "Class. Tributária", 3},
         {"INDESCRITURACAO_INCLUSAO", "Ind. Escrituração", 1},
         {"INDDESONERACAO_INCLUSAO", "Ind. Desoneração", 1},
         {"INDSITPJ_INCLUSAO", "Situação PJ", 1},
         {"INDACORDOISENMULTA_INCLUSAO", "Acordo Isenção Multa", 1},
         {"IDEEFR_INFOEFR", "EFR", 1},
         {"CNPJEFR_ALTERACAO", "CNPJ EFR", 0},
         {"NMCTT_INCLUSAO", "Contato", 0},
         {"EMAIL_INCLUSAO", "E-mail", 0},
         {"CPFCTT_INCLUSAO", "CPF Contato", 0},
         {"FONEFIXO_INCLUSAO", "Telefone Fixo", 0},
         {"FONECEL_INCLUSAO", "Telefone Celular", 0},
         {"REGIME_CONTABIL", "Regime Contabil", 1}},
        {{"INDOBRA", "Ind. Obra", 1},
         {"INDCPRB", "Ind. CPRB", 1},
         {"TPPROCRETPRINC", "Tipo de Processo", 1},
         {"NRPROCRETPRINC", "Nr. do Proc. Adm/Judicial", 0},
         {"CODSUSPPRINC", "Cod. Susp.", 0},
         {"VALORPRINC", "Valor Retenção", 5}},
        {{"INDOBRA", "Ind. Obra", 1},
         {"TPPROCRETPRINC", "Tipo de Processo", 1},
         {"NRPROCRETPRINC", "Nr. do Proc. Adm/Judicial", 0},
         {"CODSUSPPRINC", "Cod. Susp.", 0},
         {"VLRRETENCAO", "Valor Retenção", 5}},
        {{"NMRESP", "Nome Responsável", 0},
         {"CPFRESP", "CPF Responsável", 0},
         {"TELEFONE", "Telefone", 0},
         {"EMAIL", "E-mail", 0},
         {"EVTSERVTM", "Evt. Serv. Tm", 1},
         {"EVTSERVPR", "Evt. Serv. Pr", 1},
         {"EVTASSDESPREC", "Evt. Ass. Desp. Rec", 1},
         {"EVTASSDESPREP", "Evt. Ass. Desp. Rep", 1},
         {"EVTCOMPROD", "Evt. Com. Prod", 1},
         {"EVTCPRB", "Evt. CPRB", 1},
         {"EVTPGTOS", "Evt. Pgtos", 1},
         {"COMPSEMMOVTO", "Comp. Sem Movto", 2}},
        {{"TPINSC", "Tipo Inscrição", 1},
         {"NRINSC", "Nr. Inscrição", 0},
         {"TPEVENTO", "Tipo Evento", 4},
         {"NRRECEVT", "Nr. Recibo", 0},
         {"PERAPUR", "Período Apuração", 2}},
    };
    return pages[page];
}

// Unlike the property and branch boxes, these get no blank item. An empty choice is index -1,
// which is also what findData returns for a value that is not listed.
void fillCombo(QComboBox* combo, const QStringList& list)
{
    for (const QString& item : list) {
        const qsizetype eq = item.indexOf(u'=');
        combo->addItem(item.mid(eq + 1), item.left(eq));
    }
    combo->setCurrentIndex(-1);
}

}  // namespace

void TDlgCadEmpresa::addReinfPanel(QWidget* parent)
{
    pnlReinf = new QWidget(parent);
    pnlReinf->setObjectName(QStringLiteral("pnlReinf"));
    auto* layout = new QVBoxLayout(pnlReinf);
    auto* buttons = new QHBoxLayout;
    const char* const captions[] = {"EFD - R1000", "EFD - R2010", "EFD - R2020", "EFD - R2099", "EFD - R9000"};
    pgReinf = new QStackedWidget(pnlReinf);
    // Both tables are loaded before the pages are built, as the boxes of kinds 3 and 4 copy their
    // items from them once, here.
    fiscal_.CarregaClassTrib();
    fiscal_.CarregaTipoEvento();
    for (int p = 0; p < 5; ++p) {
        btnReinf[p] = new QPushButton(QString::fromLatin1(captions[p]), pnlReinf);
        buttons->addWidget(btnReinf[p]);
        connect(btnReinf[p], &QPushButton::clicked, this, [this, p] { showReinfPage(p); });
        auto* page = new QWidget;
        auto* rows = new QFormLayout(page);
        for (const ReinfColumn& c : reinfColumns(p)) {
            const QString column = QLatin1String(c.column);
            auto* label = new QLabel(QString::fromUtf8(c.label), page);
            QWidget* editor = nullptr;
            if (c.kind == 5) {
                auto* edit = new QLineEdit(page);
                // An amount is parsed when the user leaves the field, because a half-typed number
                // may not be valid yet. The plain text editors below store at each keystroke
                // instead.
                connect(edit, &QLineEdit::editingFinished, this, [this, p, column, edit] {
                    const std::optional<Currency> v = Currency::parse(edit->text().trimmed());
                    CompanyReinf::Record& r = form().reinf.record(CompanyReinf::Page(p));
                    if (!v) {
                        core::ShowErrorMessage(QStringLiteral("Valor inválido: ") + edit->text().trimmed());
                        // A rejected amount is replaced with the one still in the record, or with
                        // nothing when that is null, so the field never keeps text the record does
                        // not hold.
                        edit->setText(r.values.count(column) && !r.values.at(column).isNull()
                                          ? moneyText(r.values.at(column).toCurrency())
                                          : QString());
                        return;
                    }
                    r.set(column, edit->text().trimmed().isEmpty() ? db::Value() : db::Value(*v));
                });
                editor = edit;
            } else if (c.kind == 0 || c.kind == 2) {
                auto* edit = new QLineEdit(page);
                if (c.kind == 2) edit->setInputMask(QStringLiteral("9999-99;_"));  // "yyyy-mm"
                // textEdited is emitted for typing but not for setText, so showReinf can fill
                // these editors without writing the values back into the record.
                connect(edit, &QLineEdit::textEdited, this, [this, p, column, edit] {
                    // With the month mask, text() drops the unfilled positions but keeps the
                    // separator, so an untouched field reads "-". That is stored as null, the same
                    // as empty text.
                    const QString t = edit->text().trimmed();
                    form().reinf.record(CompanyReinf::Page(p))
                        .set(column, t == QLatin1String("-") || t.isEmpty() ? db::Value() : db::Value(t));
                });
                editor = edit;
            } else {
                auto* combo = new QComboBox(page);
                // The classification and event texts run long: the box keeps
                // a readable width and the open list shows them whole, so
                // the page never grows past the window.
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(24);
                if (c.kind == 1) {
                    fillCombo(combo, CompanyReinf::valueLists().at(column));
                } else {
                    // The code is put on both sides of the '=', so that fillCombo keeps it as the
                    // value and also shows it: code 21 becomes "21=21 - " followed by its
                    // description.
                    QStringList list;
                    for (const core::CodeEntry& e : c.kind == 3 ? fiscal_.TabClassTrib() : fiscal_.TabTipoEvento())
                        list << e.codigo + u'=' + e.codigo + QStringLiteral(" - ") + e.descricao;
                    fillCombo(combo, list);
                }
                combo->installEventFilter(this);
                connect(combo, &QComboBox::activated, this, [this, p, column, combo](int i) {
                    form().reinf.record(CompanyReinf::Page(p)).set(column, combo->itemData(i).toString());
                });
                editor = combo;
            }
            // The table name is part of the object name because several pages have the same
            // column: TPINSC and NRINSC, for example, are on both R1000 and R9000. The maps below
            // use the page in their keys for the same reason.
            editor->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(CompanyReinf::table(CompanyReinf::Page(p))),
                                                             column));
            label->setBuddy(editor);
            // Only labels with a guidance text are watched. The page number is stored on the
            // label, where eventFilter uses it both to recognise such a label and to find its
            // text.
            if (!CompanyReinf::hint(CompanyReinf::Page(p), label->text()).isEmpty()) {
                label->setProperty("reinfPage", p);
                label->installEventFilter(this);
            }
            rows->addRow(label, editor);
            reinfEditors_[{p, column}] = editor;
            reinfLabels_[{p, label->text()}] = label;
        }
        auto* close = new QToolButton(page);
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        // The button sits on one page but hides the whole panel. The page index is unchanged, so
        // reopening shows the same record.
        connect(close, &QToolButton::clicked, pnlReinf, &QWidget::hide);
        rows->addRow(close);
        pgReinf->addWidget(page);
    }
    imgImportar = new QToolButton(pnlReinf);
    imgImportar->setObjectName(QStringLiteral("imgImportar"));
    imgImportar->setToolTip(QStringLiteral("Importar Empresa do Tarvel Folha"));
    imgImportar->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    connect(imgImportar, &QToolButton::clicked, this, [this] { importCompany(); });
    buttons->addStretch();
    buttons->addWidget(imgImportar);
    layout->addLayout(buttons);
    // The records' pages run to twenty rows: they scroll inside the panel,
    // so the branch list keeps its room and the window's messages stay in
    // sight below the page.
    auto* reinfScroll = new QScrollArea(pnlReinf);
    reinfScroll->setWidgetResizable(true);
    reinfScroll->setFrameShape(QFrame::NoFrame);
    reinfScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reinfScroll->setWidget(pgReinf);
    layout->addWidget(reinfScroll, 1);

    DicasQuillon = new QWidget(parent);
    DicasQuillon->setObjectName(QStringLiteral("DicasQuillon"));
    auto* hintLayout = new QVBoxLayout(DicasQuillon);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("EFD-Reinf"), DicasQuillon), 1);
    auto* closeHint = new QToolButton(DicasQuillon);
    closeHint->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(closeHint, &QToolButton::clicked, DicasQuillon, &QWidget::hide);
    title->addWidget(closeHint);
    hintLayout->addLayout(title);
    lblDica = new QLabel(DicasQuillon);
    lblDica->setWordWrap(true);
    hintLayout->addWidget(lblDica);
    DicasQuillon->hide();

    // Index 1 is the property tab, so the order in which the tabs were added matters here. The
    // rows go below those of addPropertyEditors, in the same form layout.
    auto* props = qobject_cast<QFormLayout*>(pgFilial->widget(1)->layout());
    for (auto [column, label] : {std::pair{"PR_COD_CONT", "4.3.5 - Tabela Código de Contribuição Social Apurada"},
                                 std::pair{"TIPO_REGIME", "Regime Tributário NFCom"}}) {
        auto* combo = new QComboBox(pgFilial->widget(1));
        combo->setObjectName(QLatin1String(column));
        // This is a copy, so adding the code to the captions does not alter the shared list.
        // Inserting at position 3 expects two-character codes: "01=Texto" becomes "01=01 - Texto".
        QStringList list = CompanyReinf::valueLists().at(QLatin1String(column));
        if (QLatin1String(column) == QLatin1String("PR_COD_CONT"))
            for (QString& item : list) item.insert(3, item.left(2) + QStringLiteral(" - "));
        fillCombo(combo, list);
        if (props) props->addRow(QString::fromUtf8(label), combo);
        const bool code = QLatin1String(column) == QLatin1String("PR_COD_CONT");
        // These two choices are only kept in the Reinf object until it is saved, unlike the other
        // boxes on this tab, which post at once. One is held as text and the other as an integer.
        connect(combo, &QComboBox::activated, this, [this, combo, code](int i) {
            if (code) form().reinf.prCodCont = combo->itemData(i).toString();
            else form().reinf.tipoRegime = combo->itemData(i).toInt();
        });
        reinfProps_[QLatin1String(column)] = combo;
        // Delete is watched on this box alone, matching eventFilter, which resets tipoRegime but
        // has no step for prCodCont.
        if (!code) combo->installEventFilter(this);
    }
    pgReinf->setCurrentIndex(0);
}

// The stacked page and reinf.page must change together, as a save writes the record named by
// reinf.page. Switching pages by setCurrentIndex alone would show one record and write another.
void TDlgCadEmpresa::showReinfPage(int page)
{
    form().reinf.page = CompanyReinf::Page(page);
    pgReinf->setCurrentIndex(page);
    pnlReinf->show();
}

// Returns null for a column the page does not have. The page is needed since a column name alone
// may stand for editors on several pages.
QWidget* TDlgCadEmpresa::reinfEditor(int page, const QString& column) const
{
    auto it = reinfEditors_.find({page, column});
    return it == reinfEditors_.end() ? nullptr : it->second;
}

QLabel* TDlgCadEmpresa::reinfLabel(int page, const QString& text) const
{
    auto it = reinfLabels_.find({page, text});
    return it == reinfLabels_.end() ? nullptr : it->second;
}

// Copies the five records and the two property columns into their widgets. It reads only what is
// in memory, so the records have to be loaded beforehand.
void TDlgCadEmpresa::showReinf()
{
    CompanyReinf& r = form().reinf;
    for (const auto& [key, editor] : reinfEditors_) {
        const QString value = r.record(CompanyReinf::Page(key.first)).text(key.second);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setCurrentIndex(combo->findData(value));
        else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            const auto& values = r.record(CompanyReinf::Page(key.first)).values;
            const auto it = values.find(key.second);
            // These two names are the columns of kind 5 in reinfColumns. A new money column must
            // be added here too, or it would show its plain text instead of the money format.
            const bool money = key.second == QLatin1String("VALORPRINC") || key.second == QLatin1String("VLRRETENCAO");
            edit->setText(money && it != values.end() && !it->second.isNull() ? moneyText(it->second.toCurrency())
                                                                              : value);
        }
    }
    if (QComboBox* c = reinfProps_.count("PR_COD_CONT") ? reinfProps_.at("PR_COD_CONT") : nullptr)
        c->setCurrentIndex(c->findData(r.prCodCont));
    // The value is held as an integer while the items carry text, so it is compared as text: 1
    // finds the item "1". Null is handled apart and leaves nothing selected.
    if (QComboBox* c = reinfProps_.count("TIPO_REGIME") ? reinfProps_.at("TIPO_REGIME") : nullptr)
        c->setCurrentIndex(r.tipoRegime.isNull() ? -1 : c->findData(r.tipoRegime.toString()));
}

// Serves two kinds of watched widget: a double click on a label opens its guidance, and Delete
// empties a code box. Events handled here are consumed, and the others go on to the base dialog.
bool TDlgCadEmpresa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && label->property("reinfPage").isValid()) {
            lblDica->setText(CompanyReinf::hint(CompanyReinf::Page(label->property("reinfPage").toInt()), label->text()));
            DicasQuillon->show();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Delete clears the choice of a code box.
        if (auto* combo = qobject_cast<QComboBox*>(watched)) {
            // Changing the index in code does not emit activated, so the stored value has to be
            // cleared by hand in the lines that follow. Otherwise the box would look empty and the
            // old code would still be saved.
            combo->setCurrentIndex(-1);
            for (const auto& [key, editor] : reinfEditors_)
                if (editor == combo) form().reinf.record(CompanyReinf::Page(key.first)).set(key.second, db::Value());
            // This box is not in reinfEditors_, so the loop above does not find it and it is
            // recognised by its object name.
            if (combo->objectName() == QLatin1String("TIPO_REGIME")) form().reinf.tipoRegime = db::Value();
            return true;
        }
    }
    return core::TDlgDefault::eventFilter(watched, event);
}

void TDlgCadEmpresa::importCompany()
{
    // With no root folder set, the parent of the current directory is used: running in /app/bin
    // gives /app. StartCorvane looks for the tool below that folder.
    const QString root =
        rootFolder_.isEmpty() ? QFileInfo(QDir::currentPath()).absolutePath() : rootFolder_;
    const QString message = StartCorvane(root, clientCode_);
    // An empty message means the tool was started. It runs on its own, so nothing is reloaded here
    // and the window does not learn when the import ends.
    if (!message.isEmpty()) core::ShowErrorMessage(message);
}

}  // namespace fiscal::movements
