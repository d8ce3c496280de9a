/*
 * Builds the forms of the fiscal code, company, person and fiscal detail listings and ties them to
 * their report templates. The controls are read only when printing starts: their state becomes a
 * filter, the query functions return rows, and PreencheDataSet copies these into the data sets
 * bound in the constructors. Some forms also keep the rows, because a band event looks up the
 * current one by its index to work out a label or to load nested totals. The kept rows and the
 * bound set must therefore come from the same read, in the same order.
 */
#include "books/listings/cadastros_form.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::books {

namespace {

// Puts a box in the form's parameter row, before its stretch.
void poeNaLinha(QWidget* body, QWidget* w)
{
    // The last item of the row is taken to be its stretch, so successive calls place their boxes
    // from left to right in the order of the calls.
    if (auto* row = qobject_cast<QBoxLayout*>(body->layout())) row->insertWidget(row->count() - 1, w, 0, Qt::AlignTop);
}

// Makes a box of radio buttons whose ids are their positions in textos. Callers use checkedId()
// directly as a filter value, so changing the order of the texts changes what is filtered.
QGroupBox* opcoes(QWidget* body, const QString& titulo, const QString& nome, QButtonGroup*& itens,
                  const QStringList& textos, int marcado)
{
    auto* g = new QGroupBox(titulo, body);
    g->setObjectName(nome);
    auto* l = new QVBoxLayout(g);
    itens = new QButtonGroup(g);
    for (int i = 0; i < textos.size(); ++i) {
        auto* b = new QRadioButton(textos[i], g);
        itens->addButton(b, i);
        l->addWidget(b);
    }
    // The index must be one of the texts, since button() returns null for an unknown id. A button
    // group is exclusive by default, so from here on one option stays checked and checkedId() does
    // not fall to -1.
    itens->button(marcado)->setChecked(true);
    poeNaLinha(body, g);
    return g;
}

// The template file of the line, or the form's default when it is empty.
QString modelo(const QLineEdit* e, const QString& padrao)
{
    // Spaces alone count as empty, so clearing the line brings back the default template. Whether
    // the file exists is not checked here.
    const QString t = e->text().trimmed();
    return t.isEmpty() ? padrao : t;
}

}  // namespace

// Makes the template line with its browse button and returns plain pointers to widgets that the
// body owns. A caller may keep only the pointer it needs, as the two users here do with RptName.
ModeloListagem CriaModeloListagem(QWidget* form, QWidget* body, const QString& titulo, const QString& arquivo)
{
    ModeloListagem m;
    m.grupo = new QGroupBox(titulo, body);
    auto* l = new QHBoxLayout(m.grupo);
    m.RptName = new QLineEdit(arquivo, m.grupo);
    m.RptName->setObjectName(QStringLiteral("RptName"));
    m.RptName->setMinimumWidth(380);
    m.botao = new QToolButton(m.grupo);
    m.botao->setText(QStringLiteral("..."));
    l->addWidget(m.RptName, 1);
    l->addWidget(m.botao);
    // The lambda takes the pointer to the line by value, because m is a local that is gone when
    // the button is clicked. Passing the form as context ends the connection with it.
    QLineEdit* edit = m.RptName;
    QObject::connect(m.botao, &QToolButton::clicked, form, [form, edit] {
        const QString f = QFileDialog::getOpenFileName(
            form, QStringLiteral("Modelo de Listagem"), edit->text(),
            QStringLiteral("Todos os arquivos (*.*);;Arquivos de Relatório(*.rtm)"));
        // Cancelling the dialog returns an empty name, and the line then keeps its text.
        if (!f.isEmpty()) edit->setText(f);
    });
    poeNaLinha(body, m.grupo);
    return m;
}

// ---- TRpt_CodigoFiscal ------------------------------------------------------

TRpt_CodigoFiscal::TRpt_CodigoFiscal(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                     QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_CodigoFiscal"));
    setWindowTitle(QStringLiteral("Listagem Codigo Fiscal"));
    def_labComentario->setText(QStringLiteral("Listagem dos Códigos Fiscais (CFOP)"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo os códigos desejados e clique em 'Imprimir'."));
    def_GroupBoxMes->setVisible(false);
    rgTipoRel->setVisible(false);
    Rcod_fiscal = opcoes(body(), QStringLiteral("Codigo"), QStringLiteral("Rcod_fiscal"), Rcod_fiscalItens,
                         {QStringLiteral("Antigo"), QStringLiteral("Atual"), QStringLiteral("Todos")}, 2);

    report::Report& r = ppReport1();
    r.setTemplateFile(reportsFolder() + QStringLiteral("CodigoFiscal.rtm"));
    r.setDataSet(QStringLiteral("plCodigoFiscal"), &plCodigoFiscal);
    // Runs before a detail band is printed and stores the class name that ppLabel5 reads. A row
    // index outside linhas_ clears the name, so the label cannot repeat that of an earlier row.
    r.setBandEvent(QStringLiteral("ppDetailBand2BeforePrint"), [this](report::LayoutContext& c) {
        classe_ = c.detailRow >= 0 && c.detailRow < static_cast<int>(linhas_.size())
                      ? NomeClasseFiscal(linhas_[size_t(c.detailRow)].value(QStringLiteral("CF_CLASSE_FISCAL")))
                      : QString();
    });
    r.setVariable(QStringLiteral("ppLabel5"), [this](report::LayoutContext&) { return QVariant(classe_); });
}

void TRpt_CodigoFiscal::PrepareReport()
{
    TRpt_RegistroForm::PrepareReport();
    // The rows are kept in the member because the band event indexes them while the report is laid
    // out, after this method has returned or passed them on.
    linhas_ = CodigosFiscais(registro().fiscal().database(),
                             static_cast<FiltroCodigo>(Rcod_fiscalItens->checkedId()));
    // With no rows there is no first row to ask for names, so the columns are given by hand and
    // the set still has its fields.
    PreencheDataSet(plCodigoFiscal,
                    linhas_.empty() ? QStringList{QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("CF_DESCRICAO"),
                                                  QStringLiteral("CF_CLASSE_FISCAL"), QStringLiteral("CF_TIPO"),
                                                  QStringLiteral("CF_DETALHE_FISCAL")}
                                    : linhas_.front().names(),
                    linhas_);
}

// ---- TRpt_Empresa -----------------------------------------------------------

TRpt_Empresa::TRpt_Empresa(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_Empresa"));
    setWindowTitle(QStringLiteral("Listagem de Empresas"));
    def_labComentario->setText(QStringLiteral("Listagem das Empresas e Estabelecimentos"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione abaixo as empresas, a ordem e a situação e clique em 'Imprimir'."));
    def_GroupBoxMes->setVisible(false);
    rgTipoRel->setVisible(false);
    // btnEmpresaClick shows the dialog through this member, so assigning another function changes
    // how it is shown without touching the click handler. By default it runs modally.
    mostraSelecao = [](declarations::TsysDlgSelManyEmp& d) { d.exec(); };

    auto* selecao = new QGroupBox(QStringLiteral("Seleção"), body());
    auto* ls = new QVBoxLayout(selecao);
    btnEmpresa = new QPushButton(QStringLiteral("Empresa..."), selecao);
    btnEmpresa->setObjectName(QStringLiteral("btnEmpresa"));
    ls->addWidget(btnEmpresa);
    poeNaLinha(body(), selecao);
    rgbOrdem = opcoes(body(), QStringLiteral("Ordenação"), QStringLiteral("rgbOrdem"), rgbOrdemItens,
                      {QStringLiteral("Código"), QStringLiteral("Razão Social")}, 0);
    RdSituacao = opcoes(body(), QStringLiteral("Situação"), QStringLiteral("RdSituacao"), RdSituacaoItens,
                        {QStringLiteral("Ativa"), QStringLiteral("Inativa"), QStringLiteral("Extinta"),
                         QStringLiteral("Todos")},
                        0);
    RptName = CriaModeloListagem(this, body(), QStringLiteral("Modelo de Listagem"),
                                 reportsFolder() + QStringLiteral("Empresa.rtm"))
                  .RptName;
    connect(btnEmpresa, &QPushButton::clicked, this, [this] { btnEmpresaClick(); });

    report::Report& r = ppReport1();
    r.setTemplateFile(reportsFolder() + QStringLiteral("Empresa.rtm"));
    r.setDataSet(QStringLiteral("plEmpresas"), &plEmpresas);
    // The event only computes and stores; ppLabel8 reads situacao_ afterwards. The bounds are
    // checked first, as the index comes from the layout and not from linhas_.
    r.setBandEvent(QStringLiteral("ppDetailBand2BeforePrint"), [this](report::LayoutContext& c) {
        if (c.detailRow < 0 || c.detailRow >= static_cast<int>(linhas_.size())) return;
        const db::Value& s = linhas_[size_t(c.detailRow)].value(QStringLiteral("RFL_SITUACAO"));
        if (!s.isNull()) situacao_ = NomeSituacaoFilial(s);
    });
    r.setVariable(QStringLiteral("ppLabel8"), [this](report::LayoutContext&) { return QVariant(situacao_); });
}

// The selection dialog goes with the form.
TRpt_Empresa::~TRpt_Empresa() = default;

void TRpt_Empresa::btnEmpresaClick()
{
    const core::TsysControl& c = settings();
    // The dialog is held in a member so that the checked companies outlive the click and filtro()
    // can read them at print time. The next line dereferences it, so this call has to leave it
    // set.
    declarations::CriaSelManyEmp(selEmpresas_, registro().fiscal().database(), c.user, c.company, c.branch, this);
    mostraSelecao(*selEmpresas_);
}

// Turns the controls into the query's filter without changing the form. The situation goes over as
// the button id, and id 1 of the ordering means by company name.
FiltroEmpresas TRpt_Empresa::filtro() const
{
    FiltroEmpresas f;
    // The procedure takes the working month as its first day: year 2024 and month 3 give
    // 2024-03-01.
    f.exercicio = QDate(settings().year, settings().month, 1);
    // Opened with nothing checked, the dialog restricts nothing.
    if (selEmpresas_ && selEmpresas_->ExisteSelecao()) {
        // The cursor carries the position from one call to the next, and each successful step
        // leaves one company and branch pair in it. The loop ends when ProximaEmpresa returns
        // false.
        declarations::EmpresaCursor cursor;
        while (declarations::ProximaEmpresa(selEmpresas_.get(), cursor, settings().company, settings().branch))
            f.filiais.emplace_back(cursor.empresa, cursor.filial);
    }
    f.situacao = RdSituacaoItens->checkedId();
    f.porRazaoSocial = rgbOrdemItens->checkedId() == 1;
    return f;
}

void TRpt_Empresa::PrepareReport()
{
    // Clears the label left by an earlier print, so the new one does not start with the situation
    // of the old one's last branch.
    situacao_.clear();
    linhas_ = Empresas(registro().fiscal().database(), filtro());
    PreencheDataSet(plEmpresas, linhas_.empty() ? QStringList{QStringLiteral("RID_EMPRESA")} : linhas_.front().names(),
                    linhas_);
    // The line can be edited between prints, so the template is set again each time, over the one
    // given in the constructor. Data and template are both in place before the base prepares the
    // report.
    ppReport1().setTemplateFile(modelo(RptName, reportsFolder() + QStringLiteral("Empresa.rtm")));
    TRpt_RegistroForm::PrepareReport();
}

// ---- TRpt_Representante -----------------------------------------------------

TRpt_Representante::TRpt_Representante(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                       QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_Representante"));
    setWindowTitle(QStringLiteral("Listagem de Pessoas"));
    def_labComentario->setText(QStringLiteral("Listagem das Pessoas (Clientes/Fornecedores)"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo as pessoas desejadas e clique em 'Imprimir'."));
    def_GroupBoxMes->setVisible(false);
    rgTipoRel->setVisible(false);
    mostraSelecao = [](core::SelManyDialog& d) { d.exec(); };

    auto* escolhas = new QGroupBox(QStringLiteral("Seleção"), body());
    auto* le = new QVBoxLayout(escolhas);
    btnRepresentante = new QPushButton(QStringLiteral("Pessoa..."), escolhas);
    btnRepresentante->setObjectName(QStringLiteral("btnRepresentante"));
    le->addWidget(btnRepresentante);
    // Adds one labelled combo to the selection box. It captures the constructor's locals by
    // reference, so it must not be kept beyond the constructor.
    const auto combo = [&](const QString& rotulo, const QString& nome, const QStringList& itens) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(new QLabel(rotulo, escolhas));
        auto* c = new QComboBox(escolhas);
        c->setObjectName(nome);
        c->addItems(itens);
        linha->addWidget(c);
        le->addLayout(linha);
        return c;
    };
    // filtro() goes by position: index 1 orders by name and anything else by code.
    cboOrdem = combo(QStringLiteral("Ordenar por:"), QStringLiteral("cboOrdem"),
                     {QStringLiteral("Código"), QStringLiteral("Nome")});
    // The index is passed on as FiltroPessoas::tipo, so the order has to stay 0 both, 1 supplier,
    // 2 customer.
    cboTipo = combo(QStringLiteral("Tipo :"), QStringLiteral("cboTipo"),
                    {QStringLiteral("Cliente/Fornecedor"), QStringLiteral("Fornecedor"), QStringLiteral("Cliente")});
    auto* pagina = new QHBoxLayout;
    pagina->addWidget(new QLabel(QStringLiteral("Página Inicial"), escolhas));
    editPagina = new QSpinBox(escolhas);
    editPagina->setObjectName(QStringLiteral("editPagina"));
    // The lower limit keeps the first page at 1 or more, and the upper one keeps the first number
    // within the four digits of PaginaPessoas.
    editPagina->setRange(1, 9999);
    editPagina->setValue(1);
    pagina->addWidget(editPagina);
    le->addLayout(pagina);
    poeNaLinha(body(), escolhas);

    auto* periodo = new QWidget(body());
    auto* lp = new QVBoxLayout(periodo);
    lp->setContentsMargins(0, 0, 0, 0);
    ckbCheckCompraVenda = new QCheckBox(QStringLiteral("Somente os que compraram/venderam no ano"), periodo);
    ckbCheckCompraVenda->setObjectName(QStringLiteral("ckbCheckCompraVenda"));
    lp->addWidget(ckbCheckCompraVenda);
    GbPeriodo = GrupoPeriodo(periodo, per_Inicial, per_Final);
    GbPeriodo->setObjectName(QStringLiteral("GbPeriodo"));
    // The period starts on the two days the fiscal module gives for it, and the user can change
    // them once the box is enabled.
    per_Inicial->setDate(fiscal.PeriodDay(false));
    per_Final->setDate(fiscal.PeriodDay(true));
    // The toggled signal fires only on a change, so the disabled state that goes with the
    // unchecked box has to be set here by hand.
    GbPeriodo->setEnabled(false);
    lp->addWidget(GbPeriodo);
    lp->addStretch();
    poeNaLinha(body(), periodo);
    RptName = CriaModeloListagem(this, body(), QStringLiteral("Modelo de Listagem"),
                                 reportsFolder() + QStringLiteral("Representante.rtm"))
                  .RptName;

    connect(ckbCheckCompraVenda, &QCheckBox::toggled, GbPeriodo, &QWidget::setEnabled);
    connect(btnRepresentante, &QPushButton::clicked, this, [this] { btnRepresentanteClick(); });

    report::Report& r = ppReport1();
    r.setTemplateFile(reportsFolder() + QStringLiteral("Representante.rtm"));
    r.setDataSet(QStringLiteral("plRepresentante"), &plRepresentante);
    // The page number comes from the layout at the moment the variable is evaluated, so it is
    // worked out anew on each request.
    r.setVariable(QStringLiteral("ppVarPaginaGetText"),
                  [this](report::LayoutContext& c) { return QVariant(ppVarPaginaGetText(c.page)); });
}

TRpt_Representante::~TRpt_Representante() = default;

void TRpt_Representante::btnRepresentanteClick()
{
    // The dialog gets the query and its parameters, not rows, and offers the persons of the
    // working company only. ID_REPRESENTANTE is named as the key, which is what filtro() reads
    // back.
    const conferencia::Consulta q = ConsultaSelecaoPessoas(settings().company);
    core::CreateSelMany(selPessoas_, registro().fiscal().database(), q.sql, q.params,
                        QStringLiteral("ID_REPRESENTANTE"), QStringLiteral("ID_REPRESENTANTE;RE_RAZAO_SOCIAL"), this);
    mostraSelecao(*selPessoas_);
}

FiltroPessoas TRpt_Representante::filtro() const
{
    FiltroPessoas f;
    f.empresa = settings().company;
    // If the button was never pressed there is no dialog, and the empty list stands for every
    // person.
    if (selPessoas_) f.pessoas = selPessoas_->model().selectedKeys();
    f.tipo = cboTipo->currentIndex();
    f.compraVenda = ckbCheckCompraVenda->isChecked();
    // The dates are copied even when their box is disabled; the query uses them only if
    // compraVenda is set.
    f.inicio = per_Inicial->date();
    f.fim = per_Final->date();
    f.porNome = cboOrdem->currentIndex() == 1;
    return f;
}

void TRpt_Representante::PrepareReport()
{
    // The numbering starts again at each print.
    paginaInicial_ = editPagina->value();
    const std::vector<db::Row> linhas = Pessoas(registro().fiscal().database(), filtro());
    // An empty result still declares the id column, since there is no first row to take names
    // from. No member keeps the rows here, because no band event of this form looks them up.
    PreencheDataSet(plRepresentante,
                    linhas.empty() ? QStringList{QStringLiteral("ID_REPRESENTANTE")} : linhas.front().names(), linhas);
    ppReport1().setTemplateFile(modelo(RptName, reportsFolder() + QStringLiteral("Representante.rtm")));
    TRpt_RegistroForm::PrepareReport();
}

// ---- TRpt_Detalhe_Fiscal ----------------------------------------------------

TRpt_Detalhe_Fiscal::TRpt_Detalhe_Fiscal(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                         QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_Detalhe_Fiscal"));
    setWindowTitle(QStringLiteral("Detalhamento Fiscal"));
    def_labComentario->setText(QStringLiteral("Detalhamento Fiscal das Entradas e Saídas"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo o mês desejado e clique em 'Imprimir'."));
    // The month box is left alone, since the month chosen there sets the period of both totals.
    rgTipoRel->setVisible(false);

    report::Report& r = ppReport1();
    r.setTemplateFile(reportsFolder() + QStringLiteral("DetalheFiscal.rtm"));
    r.setDataSet(QStringLiteral("plDetalhe"), &plDetalhe);
    r.setDataSet(QStringLiteral("plEntrada"), &plEntrada);
    r.setDataSet(QStringLiteral("plSaida"), &plSaida);
    r.setVariable(QStringLiteral("Data_Inicial"),
                  [this](report::LayoutContext&) { return QVariant(registro().DataInicial().startOfDay()); });
    r.setVariable(QStringLiteral("Data_Final"),
                  [this](report::LayoutContext&) { return QVariant(registro().DataFinal().startOfDay()); });
    // Gives the index of the fiscal detail being printed: the detail row when there is one,
    // otherwise the master row. With detailRow at -1 and masterRow at 3 it gives 3.
    const auto linha = [](const report::LayoutContext& c) { return c.detailRow >= 0 ? c.detailRow : c.masterRow; };
    // The two events reload the nested sets just before their bands print, so each band shows the
    // totals of the current detail.
    r.setBandEvent(QStringLiteral("EntradaBeforePrint"),
                   [this, linha](report::LayoutContext& c) { EntradaBeforePrint(linha(c)); });
    r.setBandEvent(QStringLiteral("SaidaBeforePrint"),
                   [this, linha](report::LayoutContext& c) { SaidaBeforePrint(linha(c)); });
}

// Loads the entry or exit totals of one fiscal detail into its nested set. It runs a stored
// procedure on each call, so the cost of a print grows with the number of details.
void TRpt_Detalhe_Fiscal::totais(report::DataSet& ds, bool saidas, int linhaDetalhe)
{
    // The columns are set before the index is checked, so the early return still leaves the set
    // with its fields.
    ds.setColumns(ColunasTotaisDetalhe());
    if (linhaDetalhe < 0 || linhaDetalhe >= static_cast<int>(detalhes_.size())) return;
    const core::TsysControl& c = settings();
    // The index from the layout becomes the id the procedure needs; this holds only while
    // detalhes_ has the same order as plDetalhe.
    const int detalhe = detalhes_[size_t(linhaDetalhe)].value(QStringLiteral("ID_DETALHE_FISCAL")).toInt();
    PreencheDataSet(ds, ColunasTotaisDetalhe(),
                    TotaisDetalhe(registro().fiscal().database(), saidas, c.company, c.branch, detalhe,
                                  registro().DataInicial(), registro().DataFinal()));
}

void TRpt_Detalhe_Fiscal::EntradaBeforePrint(int linhaDetalhe) { totais(plEntrada, false, linhaDetalhe); }
void TRpt_Detalhe_Fiscal::SaidaBeforePrint(int linhaDetalhe) { totais(plSaida, true, linhaDetalhe); }

void TRpt_Detalhe_Fiscal::PrepareReport()
{
    TRpt_RegistroForm::PrepareReport();
    // One read fills both detalhes_ and plDetalhe, which keeps row n of the report and element n
    // of the vector on the same detail.
    detalhes_ = DetalhesFiscais(registro().fiscal().database());
    PreencheDataSet(plDetalhe, {QStringLiteral("ID_DETALHE_FISCAL"), QStringLiteral("DE_DESCRICAO")}, detalhes_);
    // The nested sets get only their columns here; their rows arrive later, from the band events.
    // This way their fields are known before the first band is printed.
    plEntrada.setColumns(ColunasTotaisDetalhe());
    plSaida.setColumns(ColunasTotaisDetalhe());
}

}  // namespace fiscal::books
