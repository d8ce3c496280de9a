#include "person_windows.h"

namespace fiscal::movements {

namespace {

template <class Form>
std::unique_ptr<Form> made(core::FormContext context, bool rightsPresent, int rights)
{
    auto f = std::make_unique<Form>(std::move(context), rightsPresent, rights);
    f->Initialize();
    return f;
}

}  // namespace

TDlgCadRepresentante::TDlgCadRepresentante(core::FormContext context, bool rightsPresent, int rights,
                                           QWidget* parent)
    : RegistryWindow(made<RepresentanteForm>(std::move(context), rightsPresent, rights), "TDlgCadRepresentante",
                     "Cadastro de Pessoas", {{"RE_TIPO", values::personKinds()}, {"RE_CONTRIBUINTE", {"S=Sim", "N=Não"}}},
                     {}, parent)
{
    auto& form = static_cast<RepresentanteForm&>(logic());
    DetailGridView* grid = addGrid(form.dependentes);
    grid->setObjectName(QStringLiteral("Dependente"));
    grid->setAccessibleName(QStringLiteral("Dependente"));
    // Located, cancelled, or its kind or CPF changed: the page follows.
    const auto record = form.onRecordChanged;
    form.onRecordChanged = [this, record] {
        if (record) record();
        updateDependentsPage();
    };
    const auto actions = form.onActionsChanged;
    form.onActionsChanged = [this, actions] {
        if (actions) actions();
        updateDependentsPage();
    };
    const auto field = form.defTable.onFieldChange;
    form.defTable.onFieldChange = [this, field](core::TField& f) {
        if (field) field(f);
        if (f.fieldName() == QLatin1String("RE_TIPO") || f.fieldName() == QLatin1String("RE_CPF"))
            updateDependentsPage();
    };
    updateDependentsPage();
}

void TDlgCadRepresentante::updateDependentsPage()
{
    gridView()->setVisible(static_cast<RepresentanteForm&>(logic()).DependentsShown());
}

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
                     {}, parent)
{
}

TDlgCadContador::TDlgCadContador(core::FormContext context, bool rightsPresent, int rights, QWidget* parent)
    : RegistryWindow(made<ContadorForm>(std::move(context), rightsPresent, rights), "TDlgCadContador",
                     "Cadastro de Contador", {{"CO_TIPO_PESSOA", {"F=Física", "J=Jurídica"}}}, {}, parent)
{
}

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

const QStringList& personRegistryFormNames()
{
    static const QStringList names{"TDlgCadRepresentante", "TDlgCadProduto", "TDlgCadContador",
                                   "TDlgCadCentroCusto", "TDlgCadECF"};
    return names;
}

}  // namespace fiscal::movements
