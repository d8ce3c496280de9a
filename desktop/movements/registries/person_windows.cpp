/*
 * Builds the windows for the five registries on top of a common registry window. Each constructor
 * creates its form, hands it to the base with the value lists and lookup fields to show, and then
 * adds what is special to that registry. The persons window adds the EFD-Reinf boxes and shows or
 * hides the dependants' grid; the product window adds a button that opens the PIS/COFINS
 * recalculation. Both follow the form by wrapping its callbacks, calling the earlier handler
 * before their own. A factory at the end turns a window name into a window.
 */
#include "person_windows.h"

#include "services/pis_cofins_dialog.h"
#include "settings/sys_control.h"

#include <QDate>

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>

namespace fiscal::movements {

namespace {

// Creates a form and initialises it in two steps. Initialize runs once the object is complete, so
// virtual calls made from it reach the derived form's overrides, which a call from the base
// constructor would not.
template <class Form>
std::unique_ptr<Form> made(core::FormContext context, bool rightsPresent, int rights)
{
    auto f = std::make_unique<Form>(std::move(context), rightsPresent, rights);
    f->Initialize();
    return f;
}

// The municipality chosen from its list (name and state) or found by the
// search over the municipalities.
RegistryWindow::ListedField municipality()
{
    // The first three names give the list: its query, its key and the text to show. The last three
    // serve the search. Fields without a search, such as the tax regime, give only the first
    // three.
    return {"qryMunicipioUf", "ID_MUNICIPIO", "MU_NOME_UF", "MUNICIPIO", "qryMunicipio", "MU_DESCRICAO"};
}

}  // namespace

// The order of the body matters: the grid and the two boxes must exist before the callbacks are
// hooked, because the refresh methods use them directly.
TDlgCadRepresentante::TDlgCadRepresentante(core::FormContext context, bool rightsPresent, int rights,
                                           QWidget* parent)
    : RegistryWindow(made<RepresentanteForm>(std::move(context), rightsPresent, rights), "TDlgCadRepresentante",
                     "Cadastro de Pessoas", {{"RE_TIPO", values::personKinds()}, {"RE_CONTRIBUINTE", {"S=Sim", "N=Não"}}},
                     {{"ID_REGIME", {"qryRegime", "ID_REGIME", "RE_DESCRICAO"}},
                      {"ID_MUNICIPIO", municipality()},
                      {"ID_PAIS", {"qryPais", "ID_PAIS", "PA_DESCRICAO"}}},
                     {}, parent)
{
    // The cast holds because the form handed to the base above was made as a RepresentanteForm.
    auto& form = static_cast<RepresentanteForm&>(logic());
    DetailGridView* grid = addGrid(form.dependentes);
    grid->setObjectName(QStringLiteral("Dependente"));
    grid->setAccessibleName(QStringLiteral("Dependente"));

    auto* reinf = new QGroupBox(QStringLiteral("EFD-Reinf"), this);
    auto* reinfLayout = new QFormLayout(reinf);
    tipoServico_ = new QComboBox(reinf);
    tipoServico_->setObjectName(QStringLiteral("cboTipoServico"));
    for (const QString& k : values::reinfServiceKinds()) tipoServico_->addItem(k, k);
    tipoInsc_ = new QComboBox(reinf);
    tipoInsc_->setObjectName(QStringLiteral("cboTipoInsc"));
    // Splits "4=CNO" into the shown text "CNO" and the data 4. The data is stored as an integer so
    // that a later findData with the form's integer finds it.
    for (const QString& k : values::reinfRegistrationKinds())
        tipoInsc_->addItem(k.section(QLatin1Char('='), 1), k.section(QLatin1Char('='), 0, 0).toInt());
    reinfLayout->addRow(QStringLiteral("Tipo de serviço"), tipoServico_);
    reinfLayout->addRow(QStringLiteral("Tipo de inscrição"), tipoInsc_);
    // Inserting at the grid's own index pushes the grid down by one, so the EFD-Reinf group ends
    // up directly above it.
    if (auto* box = qobject_cast<QBoxLayout*>(grid->parentWidget() ? grid->parentWidget()->layout() : nullptr))
        box->insertWidget(box->indexOf(grid), reinf);
    // A kind chosen puts the person into editing; the save writes it. It
    // is a change like any other: cancelling or closing asks about it.
    const auto chosen = [this, &form] {
        if (showingKinds_) return;
        run([&] {
            form.EditRecord();
            // If the record did not enter editing, the form's kinds must not change, as no save
            // would follow to write them.
            if (!form.defTable.isEditing()) return;
            form.tipoServico = tipoServico_->currentData().toString();
            form.tipoInsc = tipoInsc_->currentData().toInt();
            // The kinds are not table fields, so assigning them does not mark the record as
            // changed; this has to be done by hand.
            form.defTable.setModified(true);
        });
    };
    // The activated signal is sent for a choice by the user and not for setCurrentIndex, so
    // showing a person's kinds does not start an edit.
    connect(tipoServico_, &QComboBox::activated, this, chosen);
    connect(tipoInsc_, &QComboBox::activated, this, chosen);
    // Located, cancelled, or its kind or CPF changed: the page follows.
    const auto record = form.onRecordChanged;
    // The handler set earlier is kept as a copy and runs first, since replacing it outright would
    // cut off the behaviour it provides.
    form.onRecordChanged = [this, record] {
        if (record) record();
        updateDependentsPage();
        showReinfKinds();
    };
    const auto actions = form.onActionsChanged;
    form.onActionsChanged = [this, actions] {
        if (actions) actions();
        updateDependentsPage();
    };
    const auto field = form.defTable.onFieldChange;
    form.defTable.onFieldChange = [this, field](core::TField& f) {
        if (field) field(f);
        // These are the two fields that DependentsShown reads, so other fields cannot change its
        // answer.
        if (f.fieldName() == QLatin1String("RE_TIPO") || f.fieldName() == QLatin1String("RE_CPF"))
            updateDependentsPage();
    };
    form.onReinfKindsRead = [this] { showReinfKinds(); };
    // The callbacks act only on later changes, so the starting state has to be shown once here.
    updateDependentsPage();
    showReinfKinds();
}

TDlgCadRepresentante::~TDlgCadRepresentante()
{
    // The form outlives this part of the window: it must not call back into it.
    auto& form = static_cast<RepresentanteForm&>(logic());
    form.onReinfKindsRead = nullptr;
    form.defTable.onFieldChange = nullptr;
}

// Copies the kinds from the form to the boxes. The flag makes the choice handler ignore changes
// made here, which are not the user's.
void TDlgCadRepresentante::showReinfKinds()
{
    const auto& form = static_cast<RepresentanteForm&>(logic());
    showingKinds_ = true;
    // findData gives -1 for a value that is not in the list, and the box then shows no selection
    // instead of a wrong one.
    tipoServico_->setCurrentIndex(tipoServico_->findData(form.tipoServico));
    tipoInsc_->setCurrentIndex(tipoInsc_->findData(form.tipoInsc));
    showingKinds_ = false;
}

// Asks the form afresh each time and keeps no state of its own, so it can be called from any of
// the callbacks.
void TDlgCadRepresentante::updateDependentsPage()
{
    gridView()->setVisible(static_cast<RepresentanteForm&>(logic()).DependentsShown());
}

// The ICMS and IPI lists are shared by the entry and exit columns, while PIS and COFINS use
// separate lists for each direction. The supplier is stored by its C.N.P.J. and shown by name, so
// the key column is RE_CGC and not the person's number.
TDlgCadProduto::TDlgCadProduto(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<ProdutoForm>(std::move(context), rightsPresent, rights), "TDlgCadProduto",
                     "Cadastro de Produtos e Serviços",
                     {{"PR_ORIGEM_MERCADORIA", values::goodsOrigins()},
                      {"PR_TRIBUTACAO", values::icmsSituations()},
                      {"PR_TRIBUTACAO_SAIDA", values::icmsSituations()},
                      {"PR_SITUACAO_TRIB_IPI", values::ipiSituations()},
                      {"PR_SITUACAO_TRIB_IPI_S", values::ipiSituations()},
                      {"PR_SITUACAO_TRIB_PIS_E", values::pisCofinsEntrySituations()},
                      {"PR_SITUACAO_TRIB_COFINS_E", values::pisCofinsEntrySituations()},
                      {"PR_SITUACAO_TRIB_PIS_S", values::pisCofinsExitSituations()},
                      {"PR_SITUACAO_TRIB_COFINS_S", values::pisCofinsExitSituations()}},
                     {{"PR_CNPJ_PRODUTOR_IPI", {"qryFornecedor", "RE_CGC", "RE_RAZAO_SOCIAL"}}}, {}, parent)
{
    auto& form = static_cast<ProdutoForm&>(logic());
    recalcular_ = new QPushButton(QStringLiteral("Recalcular Pis/Cofins"), this);
    recalcular_->setObjectName(QStringLiteral("btnRecalcular"));
    // Below the rates it recalculates with.
    QWidget* rates = editor(QStringLiteral("PR_COFINS_S"));
    // Uses the layout that holds the rate's editor, or the window's own layout when that editor is
    // not found. The button is then added in the way that suits the kind of layout.
    QLayout* below = rates && rates->parentWidget() ? rates->parentWidget()->layout() : layout();
    if (auto* form_ = qobject_cast<QFormLayout*>(below)) form_->addRow(QString(), recalcular_);
    else if (auto* box = qobject_cast<QBoxLayout*>(below)) box->addWidget(recalcular_);
    // The number is read at the click, not when the window is built, so it belongs to the product
    // shown at that time. Listeners are told before the dialog opens.
    connect(recalcular_, &QPushButton::clicked, this, [this, &form] {
        const int product = form.defTable.fieldByName("ID_PRODUTO").value().toInt();
        emit recalculationRequested(product);
        openRecalculation(product);
    });
    // Both a change of record and a change of the available actions can alter whether the button
    // may be used, so both callbacks are wrapped.
    const auto record = form.onRecordChanged;
    form.onRecordChanged = [this, record] {
        if (record) record();
        updateRecalculation();
    };
    const auto actions = form.onActionsChanged;
    form.onActionsChanged = [this, actions] {
        if (actions) actions();
        updateRecalculation();
    };
    updateRecalculation();
}

TDlgCadProduto::~TDlgCadProduto() = default;

// Opens the dialog with the rates and situation codes of the product shown already filled in, so
// that the user does not have to enter them again.
void TDlgCadProduto::openRecalculation(int product)
{
    auto& form = static_cast<ProdutoForm&>(logic());
    const core::FormContext& context = form.context();
    // The database is dereferenced below and the working company comes from the context, so
    // nothing is opened when either is missing or the product has no number.
    if (product <= 0 || !context.database || !context.control) return;
    const core::WorkingContext& working = context.working;
    // The starting date is the first day of the working month. A month of 0 is raised to 1, so
    // year 2024 with month 0 gives 1 January 2024 and not an invalid date.
    auto* dialog = new TsysDlgRecalcularPisCofins(*context.database, working.company, working.branch,
                                                  QDate(working.year, std::max(1, working.month), 1), this);
    TsysRecalcularPisCofinsClass& w = dialog->worker();
    const core::TSysTable& t = form.defTable;
    // A null rate becomes a default Currency instead of being converted from a null value.
    auto money = [&](const char* field) {
        const core::TField& f = t.fieldByName(QLatin1String(field));
        return f.isNull() ? Currency() : f.value().toCurrency();
    };
    // The codes come from fixed-width columns, so padding blanks are removed before they are
    // passed on.
    auto code = [&](const char* field) { return t.fieldByName(QLatin1String(field)).asString().trimmed(); };
    // The values are set before the dialog is opened, as open returns at once and does not wait
    // for the user.
    w.produto = product;
    w.pisEntrada = money("PR_PIS_E");
    w.cofinsEntrada = money("PR_COFINS_E");
    w.pisSaida = money("PR_PIS_S");
    w.cofinsSaida = money("PR_COFINS_S");
    w.cstPisEntrada = code("PR_SITUACAO_TRIB_PIS_E");
    w.cstCofinsEntrada = code("PR_SITUACAO_TRIB_COFINS_E");
    w.cstPisSaida = code("PR_SITUACAO_TRIB_PIS_S");
    w.cstCofinsSaida = code("PR_SITUACAO_TRIB_COFINS_S");
    recalculation_ = dialog;
    // Modal, without a nested event loop; it frees itself when closed.
    dialog->open();
}

// The form holds the rule; the window only applies it to the button.
void TDlgCadProduto::updateRecalculation()
{
    recalcular_->setEnabled(static_cast<ProdutoForm&>(logic()).RecalculationEnabled());
}

// The kind of person is offered as a fixed list of two codes, and the municipality uses the same
// list and search as in the persons window.
TDlgCadContador::TDlgCadContador(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<ContadorForm>(std::move(context), rightsPresent, rights), "TDlgCadContador",
                     "Cadastro de Contador", {{"CO_TIPO_PESSOA", {"F=Física", "J=Jurídica"}}},
                     {{"ID_MUNICIPIO", municipality()}}, {}, parent)
{
}

// There are no value lists and no lookup fields, so the base window alone provides the whole
// screen; the same goes for the printers below.
TDlgCadCentroCusto::TDlgCadCentroCusto(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<CentroCustoForm>(std::move(context), rightsPresent, rights), "TDlgCadCentroCusto",
                     "Cadastro de Centro de Custos", {}, {}, parent)
{
}

TDlgCadECF::TDlgCadECF(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<EcfForm>(std::move(context), rightsPresent, rights), "TDlgCadECF",
                     "Cadastro de ECF ( Emissor de Cupom Fiscal )", {}, {}, parent)
{
}

// Returns a new window for a known name, or null for any other, so a caller can go on to try
// elsewhere. Moving the context in each line is sound because a branch that is taken returns at
// once.
QWidget* CreatePersonRegistryWindow(const QString& name, core::FormContext c, bool rightsPresent, int rights,
                                    QWidget* parent)
{
    if (name == "TDlgCadRepresentante") return new TDlgCadRepresentante(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadProduto") return new TDlgCadProduto(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadContador") return new TDlgCadContador(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadCentroCusto") return new TDlgCadCentroCusto(std::move(c), rightsPresent, rights, parent);
    if (name == "TDlgCadECF") return new TDlgCadECF(std::move(c), rightsPresent, rights, parent);
    return nullptr;
}

// These names must match the ones compared in CreatePersonRegistryWindow; a new registry window
// has to be added in both places.
const QStringList& personRegistryFormNames()
{
    static const QStringList names{"TDlgCadRepresentante", "TDlgCadProduto", "TDlgCadContador",
                                   "TDlgCadCentroCusto", "TDlgCadECF"};
    return names;
}

}  // namespace fiscal::movements
