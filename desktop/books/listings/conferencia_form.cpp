/*
 * Drives the parameter dialog of a check listing and prepares its report, with the member table
 * deciding which controls, template handlers and queries apply. A click handler typically copies
 * the controls into escolhas_, runs the matching rule there and writes the outcome back to the
 * widgets. PrepareReport then reads the choices a last time, loads either the day table or the
 * documents, and hands over to the base class. While the template is laid out, band events fill
 * the current document's tax lines and put texts in rotulos_, which the template variables read
 * back. The text layouts skip the pipelines and print from dados_.
 */
#include "books/listings/conferencia_form.h"

#include "books/listings/conferencia_texto.h"

#include "fiscal/dm_fiscal.h"
#include "report/sys_report.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::books {

using conferencia::Selecao;
using db::Row;

namespace {

// The group box must already have its layout, since the button is added to it here. The id is what
// checkedId() later returns, so it has to match the value leControles tests or casts.
QRadioButton* opcao(QGroupBox* grupo, QButtonGroup* itens, const QString& texto, int id)
{
    auto* b = new QRadioButton(texto, grupo);
    itens->addButton(b, id);
    grupo->layout()->addWidget(b);
    return b;
}

// A missing column and a null both come back as empty text, so a caller need not know whether the
// member's query selects that column. Trimming lets padded codes match the one-letter codes and
// the keys of the group sums.
QString texto(const Row& r, const char* coluna)
{
    const int i = r.indexOf(QString::fromLatin1(coluna));
    return i < 0 || r.at(i).isNull() ? QString() : r.at(i).toString().trimmed();
}

// The format sets only the pattern; the decimal and thousands signs come from the system
// separators.
QString valor(Currency c, const char* formato)
{
    return core::FormatCurr(QString::fromLatin1(formato), c, core::systemSeparators());
}

}  // namespace

// The order matters: the widgets must exist before the dates and the template name are put in
// them, and the pipelines and handlers are registered before the first aplicaControles shows the
// starting state.
TRpt_Conferencia::TRpt_Conferencia(conferencia::Membro m, core::TsysControl& settings,
                                   core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent), escolhas_(conferencia::membro(m), reportsFolder())
{
    const conferencia::MembroConferencia& mb = escolhas_.m;
    setObjectName(QString::fromLatin1(mb.classe));
    setWindowTitle(QString::fromUtf8(mb.titulo));
    def_labComentario->setText(QString::fromUtf8(mb.cabecalho));
    def_labDescComentario->setText(QString::fromUtf8(mb.descricao));
    // Kept as a replaceable function so that a selection can be answered without a modal window;
    // exec() returns only once the dialog is closed.
    mostraSelecao = [](core::SelManyDialog& d) { d.exec(); };
    montaControles();

    per_Inicial->setDate(fiscal.PeriodDay(false));
    per_Final->setDate(fiscal.PeriodDay(true));
    RptName->setText(escolhas_.RptName);

    // The pipelines are registered once by address, and later runs refill these same objects, so
    // they must stay members of the form.
    ppReport1().setDataSet(QString::fromLatin1(mb.pipelineDocumentos), &plDocumentos_);
    ppReport1().setDataSet(QStringLiteral("plItem"), &plItem_);
    ppReport1().setDataSet(QStringLiteral("plTotais"), &plTotais_);
    // An empty name in the table means that the member has no day listing, so nothing is
    // registered.
    if (*mb.pipelineDia) ppReport1().setDataSet(QString::fromLatin1(mb.pipelineDia), &plDia_);
    ppReport1().setTemplateFile(escolhas_.RptName);
    bindTemplate();
    aplicaControles();
}

TRpt_Conferencia::~TRpt_Conferencia() = default;

// Read from the settings on each call rather than stored, so a query gets the company and branch
// in force when it is built.
const conferencia::Contexto TRpt_Conferencia::contexto() const
{
    return {settings().company, settings().branch};
}

// Creates every control for every member and hides those the member lacks. The handlers,
// leControles and aplicaControles can therefore use the pointers without null checks.
void TRpt_Conferencia::montaControles()
{
    const conferencia::MembroConferencia& mb = escolhas_.m;
    auto* root = qobject_cast<QBoxLayout*>(body()->layout());
    def_GroupBoxMes->setVisible(false);
    def_GroupBoxMesFinal->setVisible(false);
    // removeWidget only takes the group out of the layout and leaves it alive; it is given to the
    // new panel and placed in the grid below.
    root->removeWidget(rgTipoRel);
    auto* painel = new QWidget(body());
    auto* grade = new QGridLayout(painel);
    grade->setContentsMargins(0, 0, 0, 0);
    root->insertWidget(0, painel, 0, Qt::AlignTop);

    GroupPeriodo = GrupoPeriodo(painel, per_Inicial, per_Final);
    grade->addWidget(GroupPeriodo, 0, 0, Qt::AlignTop);
    rgTipoRel->setParent(painel);
    grade->addWidget(rgTipoRel, 0, 1, Qt::AlignTop);
    // Synthetic or analytic is a real choice only where there is an analytic template or a text
    // layout, as text mode has one of each kind.
    rgTipoRel->setVisible(mb.modoTexto || *mb.modeloAnalitico);

    rgOrdem = new QGroupBox(QStringLiteral("Ordenação"), painel);
    rgOrdem->setLayout(new QVBoxLayout);
    rgOrdemItens = new QButtonGroup(rgOrdem);
    // Id 0 is the order by date and id 1 the order without it. leControles tests for 1, so having
    // no button checked also counts as order by date.
    opcao(rgOrdem, rgOrdemItens, QStringLiteral("Data, Espécie, Série, Número"), 0)->setChecked(true);
    opcao(rgOrdem, rgOrdemItens, QStringLiteral("Espécie, Série, Número"), 1);
    grade->addWidget(rgOrdem, 0, 2, Qt::AlignTop);

    GroupSelecao = new QGroupBox(QStringLiteral("Seleção"), painel);
    auto* ls = new QHBoxLayout(GroupSelecao);
    // Each entry holds the address of a member pointer, so the loop both creates the button and
    // stores it in the form. The selection's bit is tested against the member's mask to show or
    // hide it.
    const std::pair<QPushButton**, std::pair<const char*, Selecao>> botoes[] = {
        {&btnImposto, {"Imposto...", Selecao::Imposto}},
        {&btnRepresentante, {"Pessoa...", Selecao::Pessoa}},
        {&btnCodFiscal, {"Código Fiscal...", Selecao::CodigoFiscal}},
        {&BtnUF, {"UF...", Selecao::Estado}},
        {&Btmunicipio, {"Municipio...", Selecao::Municipio}},
        {&BtCentroCusto, {"Centro Custo...", Selecao::CentroCusto}}};
    for (const auto& [b, d] : botoes) {
        *b = new QPushButton(QString::fromUtf8(d.first), GroupSelecao);
        (*b)->setVisible(mb.selecoes & conferencia::bit(d.second));
        ls->addWidget(*b);
    }
    btnImposto->setObjectName(QStringLiteral("btnImposto"));
    btnRepresentante->setObjectName(QStringLiteral("btnRepresentante"));
    btnCodFiscal->setObjectName(QStringLiteral("btnCodFiscal"));
    BtnUF->setObjectName(QStringLiteral("BtnUF"));
    Btmunicipio->setObjectName(QStringLiteral("Btmunicipio"));
    BtCentroCusto->setObjectName(QStringLiteral("BtCentroCusto"));
    grade->addWidget(GroupSelecao, 1, 0, 1, 3, Qt::AlignLeft);

    auto* agrupa = new QWidget(painel);
    auto* la = new QHBoxLayout(agrupa);
    la->setContentsMargins(0, 0, 0, 0);
    auto* caixas = new QVBoxLayout;
    CheckAgrupa = new QCheckBox(QStringLiteral("Agrupar por dia"), agrupa);
    CkEstado = new QCheckBox(QStringLiteral("Agrupar por Estado"), agrupa);
    CkMunicipio = new QCheckBox(QStringLiteral("Agrupar por Municipio"), agrupa);
    CheckAgrupa->setObjectName(QStringLiteral("CheckAgrupa"));
    CkEstado->setObjectName(QStringLiteral("CkEstado"));
    CkMunicipio->setObjectName(QStringLiteral("CkMunicipio"));
    CheckAgrupa->setVisible(mb.caixaDia);
    CkEstado->setVisible(mb.caixaEstado);
    CkMunicipio->setVisible(mb.caixaMunicipio);
    for (QCheckBox* c : {CheckAgrupa, CkEstado, CkMunicipio}) caixas->addWidget(c);
    la->addLayout(caixas);
    rgAgrupamento = new QGroupBox(QStringLiteral("Ordem de Agrupamento por Dia"), agrupa);
    rgAgrupamento->setLayout(new QVBoxLayout);
    rgAgrupamentoItens = new QButtonGroup(rgAgrupamento);
    // The button ids are the OpcaoDia values themselves, which lets leControles cast checkedId()
    // straight back. For a member without day options the id is -1, so the option list must be
    // tested before the choice is used, as PrepareReport does.
    for (const conferencia::OpcaoDiaMembro& o : mb.opcoesDia)
        opcao(rgAgrupamento, rgAgrupamentoItens, QString::fromUtf8(o.rotulo), static_cast<int>(o.opcao))
            ->setChecked(o.opcao == conferencia::OpcaoDia::Nenhum);
    // The per-tax, per-person and per-code day listings are not offered.
    rgAgrupamento->setEnabled(false);
    la->addWidget(rgAgrupamento, 0, Qt::AlignTop);
    la->addStretch();
    grade->addWidget(agrupa, 2, 0, 1, 3);

    GroupModelo = new QGroupBox(QStringLiteral("Modelo de Conferência"), painel);
    auto* lm = new QHBoxLayout(GroupModelo);
    RptName = new QLineEdit(GroupModelo);
    RptName->setObjectName(QStringLiteral("RptName"));
    RptName->setMinimumWidth(420);
    btnRptName = new QToolButton(GroupModelo);
    btnRptName->setText(QStringLiteral("..."));
    lm->addWidget(RptName, 1);
    lm->addWidget(btnRptName);
    grade->addWidget(GroupModelo, 3, 0, 1, 3);

    chkModoTexto->setVisible(mb.modoTexto);

    // clicked and idClicked fire for the user's action and not for setChecked, so aplicaControles
    // can set the boxes without entering these handlers again.
    connect(rgTipoRelItens, &QButtonGroup::idClicked, this, [this] { rgTpRelatorioClick(); });
    connect(CheckAgrupa, &QCheckBox::clicked, this, [this] { CheckAgrupaClick(); });
    connect(rgAgrupamentoItens, &QButtonGroup::idClicked, this, [this] { rgAgrupamentoClick(); });
    connect(BtnUF, &QPushButton::clicked, this, [this] { BtnUFClick(); });
    connect(Btmunicipio, &QPushButton::clicked, this, [this] { BtmunicipioClick(); });
    connect(BtCentroCusto, &QPushButton::clicked, this, [this] { BtCentroCustoClick(); });
    connect(btnImposto, &QPushButton::clicked, this, [this] { btnImpostoClick(); });
    connect(btnRepresentante, &QPushButton::clicked, this, [this] { btnRepresentanteClick(); });
    connect(btnCodFiscal, &QPushButton::clicked, this, [this] { btnCodFiscalClick(); });
    connect(CkEstado, &QCheckBox::clicked, this, [this] { CkEstadoClick(); });
    connect(CkMunicipio, &QCheckBox::clicked, this, [this] { CkMunicipioClick(); });
    // textEdited reports typing only. Code that calls setText has to update escolhas_.RptName
    // itself, as procuraModelo does.
    connect(RptName, &QLineEdit::textEdited, this, [this](const QString& t) { escolhas_.RptName = t; });
    connect(btnRptName, &QToolButton::clicked, this, [this] { procuraModelo(); });
}

// Called once, from the constructor. The handlers capture this and look up their values when the
// report asks for them, so a new run needs no new binding.
void TRpt_Conferencia::bindTemplate()
{
    const conferencia::MembroConferencia& mb = escolhas_.m;
    report::Report& r = ppReport1();
    // Gives the dates of the last leControles, not what the date fields show during layout, so the
    // printed period agrees with the one queried.
    const auto data = [this](bool final) { return QVariant(final ? escolhas_.fim : escolhas_.inicio); };
    r.setVariable(QStringLiteral("CalcDataInicial"), [data](report::LayoutContext&) { return data(false); });
    r.setVariable(QStringLiteral("CalcDataFinal"), [data](report::LayoutContext&) { return data(true); });
    if (mb.variaveisPpVariable) {
        r.setVariable(QStringLiteral("ppVariable1Calc"), [data](report::LayoutContext&) { return data(false); });
        r.setVariable(QStringLiteral("ppVariable2Calc"), [data](report::LayoutContext&) { return data(true); });
    }
    // The detail bands' events; the payments' documents band has one of its own.
    QStringList eventos;
    // All these events lead to detalheDocumento, because whichever detail band prints first for a
    // document must load its tax lines.
    for (const conferencia::RotuloPagamento& p : mb.rotulosPagamento) eventos << QString::fromLatin1(p.evento);
    eventos << QStringLiteral("DocumentoBeforePrint");
    for (const QString& e : eventos)
        r.setBandEvent(e, [this, e](report::LayoutContext& c) { detalheDocumento(e, c); });
    // These labels are filled by band events and only looked up here. One whose event has not run
    // yet in this run gives an empty string, since PrepareReport clears rotulos_.
    QStringList rotulos = mb.rotulosGrupo;
    for (const conferencia::RotuloPagamento& p : mb.rotulosPagamento) rotulos << QString::fromLatin1(p.rotulo);
    if (*mb.rotuloResumo) rotulos << QString::fromLatin1(mb.rotuloResumo);
    for (const QString& nome : rotulos)
        r.setVariable(nome, [this, nome](report::LayoutContext&) { return QVariant(rotulos_.value(nome)); });
    // These two texts depend on the current row alone, so they are computed on request and need no
    // band event. Without a current document they give an invalid value.
    if (mb.rotulosServico) {
        r.setVariable(QStringLiteral("lbTpNFPrint"), [this](report::LayoutContext& c) {
            const Row* d = documento(c.detailRow);
            return d ? QVariant(conferencia::tipoNota(texto(*d, "LA_TIPO_NOTA"))) : QVariant();
        });
        r.setVariable(QStringLiteral("lbSituacaoPrint"), [this](report::LayoutContext& c) {
            const Row* d = documento(c.detailRow);
            return d ? QVariant(conferencia::situacao(texto(*d, "LA_SITUACAO"))) : QVariant();
        });
    }
    if (*mb.eventoGrupoMunicipio)
        r.setBandEvent(QString::fromLatin1(mb.eventoGrupoMunicipio), [this](report::LayoutContext& c) { grupoMunicipio(c); });
    if (*mb.eventoGrupoEstado)
        r.setBandEvent(QString::fromLatin1(mb.eventoGrupoEstado), [this](report::LayoutContext& c) { grupoEstado(c); });
    // The two events work as a pair: the first turns the accumulated sums into the label, the
    // second empties them once the band is printed.
    if (*mb.rotuloResumo) {
        r.setBandEvent(QStringLiteral("ppSummaryBand1BeforePrint"),
                       [this](report::LayoutContext& c) { ppSummaryBand1BeforePrint(c); });
        r.setBandEvent(QStringLiteral("ppSummaryBand1AfterPrint"),
                       [this](report::LayoutContext& c) { ppSummaryBand1AfterPrint(c); });
    }
}

// Null when the selection was never opened or its dialog has been dropped; the form keeps
// ownership.
core::SelManyDialog* TRpt_Conferencia::selecao(Selecao s) const
{
    const auto it = dialogos_.find(s);
    return it == dialogos_.end() ? nullptr : it->second.get();
}

// Copies the widgets into the model before a rule runs, so that the rule decides on what is on
// screen and aplicaControles does not write older values over it.
void TRpt_Conferencia::leControles()
{
    escolhas_.inicio = per_Inicial->date();
    escolhas_.fim = per_Final->date();
    escolhas_.analitico = rgTipoRelItens->checkedId() == 1;
    escolhas_.ordemPorData = rgOrdemItens->checkedId() != 1;
    escolhas_.agrupaDia = CheckAgrupa->isChecked();
    escolhas_.opcaoDia = static_cast<conferencia::OpcaoDia>(rgAgrupamentoItens->checkedId());
    escolhas_.agrupaEstado = CkEstado->isChecked();
    escolhas_.agrupaMunicipio = CkMunicipio->isChecked();
    escolhas_.RptName = RptName->text();
}

// The reverse of leControles, limited to what the rules can change: enabled and visible states,
// the two grouping boxes and the template name. The dates and the day box are not written back.
void TRpt_Conferencia::aplicaControles()
{
    const conferencia::Controles& c = escolhas_.controles;
    btnImposto->setEnabled(c.btnImposto);
    btnRepresentante->setEnabled(c.btnRepresentante);
    btnCodFiscal->setEnabled(c.btnCodFiscal);
    Btmunicipio->setEnabled(c.Btmunicipio);
    CkEstado->setEnabled(c.CkEstado);
    CkMunicipio->setEnabled(c.CkMunicipio);
    rgAgrupamento->setVisible(c.rgAgrupamentoVisivel);
    // Service payments never offer the ordering, whatever the rules leave in rgOrdemVisivel.
    rgOrdem->setVisible(c.rgOrdemVisivel && escolhas_.m.membro != conferencia::Membro::PagServicos);
    // setChecked emits toggled when the state changes; the blockers keep that quiet while both
    // boxes are brought in line with the model.
    const QSignalBlocker b1(CkEstado), b2(CkMunicipio);
    CkEstado->setChecked(escolhas_.agrupaEstado);
    CkMunicipio->setChecked(escolhas_.agrupaMunicipio);
    // Setting the same text again would move the cursor to the end and drop the undo history, so
    // only a real change is written.
    if (RptName->text() != escolhas_.RptName) RptName->setText(escolhas_.RptName);
}

// ---- Click handlers --------------------------------------------------------

void TRpt_Conferencia::rgTpRelatorioClick()
{
    leControles();
    escolhas_.rgTpRelatorioClick(rgTipoRelItens->checkedId() == 1);
    aplicaControles();
}

void TRpt_Conferencia::CheckAgrupaClick()
{
    leControles();
    escolhas_.CheckAgrupaClick(CheckAgrupa->isChecked());
    aplicaControles();
}

void TRpt_Conferencia::rgAgrupamentoClick()
{
    leControles();
    escolhas_.rgAgrupamentoClick();
    aplicaControles();
}

// Shared by the selections that are read with SQL. The dialog stays in its map slot, which
// CreateSelMany receives by reference and must leave set, as it is dereferenced next. The keys are
// taken from what is checked once the dialog is gone, however it was closed; an empty list
// restricts nothing.
void TRpt_Conferencia::escolhe(Selecao s, const QString& sql, const db::Params& params, const QString& chave,
                               const QString& exibidos)
{
    std::unique_ptr<core::SelManyDialog>& d = dialogos_[s];
    core::CreateSelMany(d, registro().fiscal().database(), sql, params, chave, exibidos, this);
    mostraSelecao(*d);
    escolhas_.selecoes.define(s, d->model().selectedKeys());
}

void TRpt_Conferencia::BtnUFClick()
{
    leControles();
    escolhe(Selecao::Estado, QStringLiteral("SELECT ID_UF, UF_DESCRICAO FROM UF ORDER BY ID_UF"), {},
            QStringLiteral("ID_UF"), QStringLiteral("UF_DESCRICAO"));
    escolhas_.estadosEscolhidos(escolhas_.selecoes.chaves(Selecao::Estado));
    // Dropping the dialog makes the next municipality click start from a new one, listing the
    // states just chosen. ServicoTomado keeps its dialog. The erase comes after escolhe, so the
    // state dialog's own slot is not touched.
    if (escolhas_.m.membro != conferencia::Membro::ServicoTomado) dialogos_.erase(Selecao::Municipio);
    aplicaControles();
}

void TRpt_Conferencia::BtmunicipioClick()
{
    leControles();
    // The states limit the list offered. With SP and RJ checked the statement gains WHERE ID_UF IN
    // (:UF_1, :UF_2) and two text parameters; with none checked it lists every municipality.
    const QStringList ufs = escolhas_.selecoes.chaves(Selecao::Estado);
    QString sql = QStringLiteral("SELECT ID_UF, MU_DESCRICAO, ID_MUNICIPIO FROM MUNICIPIO");
    db::Params params;
    if (!ufs.isEmpty())
        sql += QStringLiteral(" WHERE ") + conferencia::EmChaves(QStringLiteral("ID_UF"), QStringLiteral("UF"), ufs,
                                                                 false, params);
    sql += QStringLiteral(" ORDER BY ID_UF, MU_DESCRICAO");
    escolhe(Selecao::Municipio, sql, params, QStringLiteral("ID_MUNICIPIO"), QStringLiteral("MU_DESCRICAO"));
    aplicaControles();
}

void TRpt_Conferencia::BtCentroCustoClick()
{
    leControles();
    // Cost centres are listed for the whole company; the branch plays no part in this query.
    escolhe(Selecao::CentroCusto,
            QStringLiteral("SELECT ID_CUSTO, CU_DESCRICAO, CU_OBSERVACAO FROM CENTRO_CUSTO WHERE ID_EMPRESA = "
                           ":ID_EMPRESA ORDER BY CU_DESCRICAO"),
            {{QStringLiteral("ID_EMPRESA"), contexto().empresa}}, QStringLiteral("ID_CUSTO"),
            QStringLiteral("CU_DESCRICAO;CU_OBSERVACAO"));
    escolhas_.centrosEscolhidos(escolhas_.selecoes.chaves(Selecao::CentroCusto));
    aplicaControles();
}

// Does without leControles: the rule gets the box's new state directly and sets the other box. The
// write-back loses no typed template name, because typing already updates escolhas_.RptName.
void TRpt_Conferencia::CkEstadoClick()
{
    escolhas_.CkEstadoClick(CkEstado->isChecked());
    aplicaControles();
}

void TRpt_Conferencia::CkMunicipioClick()
{
    escolhas_.CkMunicipioClick(CkMunicipio->isChecked());
    aplicaControles();
}

// Fills the list from the tax table of the data module instead of a query, and only the first
// time, so checked taxes are still checked when the dialog is reopened. No rule depends on the
// taxes, so the other controls are left alone.
void TRpt_Conferencia::btnImpostoClick()
{
    std::unique_ptr<core::SelManyDialog>& d = dialogos_[Selecao::Imposto];
    if (!d) {
        d = std::make_unique<core::SelManyDialog>(this);
        d->fill(registro().fiscal().tbImposto(), QStringLiteral("ID_IMPOSTO"), QStringLiteral("IM_TITULO"));
    }
    mostraSelecao(*d);
    escolhas_.selecoes.define(Selecao::Imposto, d->model().selectedKeys());
}

// RE_TIPO '0' is offered to every member; beside it, entries list type 1 and the other members
// type 2.
void TRpt_Conferencia::btnRepresentanteClick()
{
    const bool entradas = escolhas_.m.membro == conferencia::Membro::Entrada;
    escolhe(Selecao::Pessoa,
            QStringLiteral("SELECT ID_REPRESENTANTE, RE_RAZAO_SOCIAL FROM REPRESENTANTE WHERE ID_EMPRESA = :ID_EMPRESA "
                           "AND RE_TIPO IN ('0', :RE_TIPO) ORDER BY RE_RAZAO_SOCIAL"),
            {{QStringLiteral("ID_EMPRESA"), contexto().empresa},
             {QStringLiteral("RE_TIPO"), entradas ? QStringLiteral("1") : QStringLiteral("2")}},
            QStringLiteral("ID_REPRESENTANTE"), QStringLiteral("ID_REPRESENTANTE;RE_RAZAO_SOCIAL"));
}

// Entries list the codes with CF_TIPO E, and any other member those with S.
void TRpt_Conferencia::btnCodFiscalClick()
{
    const bool entradas = escolhas_.m.membro == conferencia::Membro::Entrada;
    escolhe(Selecao::CodigoFiscal,
            QStringLiteral("SELECT ID_CODIGO_FISCAL, CF_DESCRICAO FROM CODIGO_FISCAL WHERE CF_TIPO = :CF_TIPO ORDER BY "
                           "ID_CODIGO_FISCAL"),
            {{QStringLiteral("CF_TIPO"), entradas ? QStringLiteral("E") : QStringLiteral("S")}},
            QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("ID_CODIGO_FISCAL;CF_DESCRICAO"));
}

void TRpt_Conferencia::procuraModelo()
{
    const QString f = QFileDialog::getOpenFileName(
        this, QStringLiteral("Formulário  / Guia"), RptName->text(),
        QStringLiteral("Todos os arquivos (*.*);;Arquivos de Relatório(*.rtm)"));
    // A cancelled file dialog returns an empty name, and the current template stays.
    if (f.isEmpty()) return;
    RptName->setText(f);
    escolhas_.RptName = f;
}

// ---- PrepareReport ---------------------------------------------------------

void TRpt_Conferencia::preencheDocumentos()
{
    // plItem_ gets only its columns here, so the template can resolve its fields; its rows arrive
    // document by document in detalheDocumento. Without a totals row, plTotais_ is given an empty
    // set instead of one blank line.
    PreencheDataSet(plDocumentos_, dados_.colunasDocumentos, dados_.documentos);
    plItem_.setColumns(dados_.colunasItens);
    PreencheDataSet(plTotais_, {QStringLiteral("SUM"), QStringLiteral("SUM_1"), QStringLiteral("SUM_2"),
                                QStringLiteral("SUM_3")},
                    dados_.totais.isEmpty() ? std::vector<Row>{} : std::vector<Row>{dados_.totais});
}

// Order matters: read the controls, forget the previous run, load the data, choose the template,
// and only then let the base class go on with the report.
void TRpt_Conferencia::PrepareReport()
{
    leControles();
    rotulos_.clear();
    // Resetting the group sums forces a new query at the first footer, as the old ones belong to
    // the previous period and selections.
    somaMunicipios_.reset();
    somaEstados_.reset();
    somaResumo_.clear();
    // No row has index -1, so the first document always loads its tax lines, even when the
    // previous run also ended on row 0.
    linhaItens_ = -1;
    db::Connection& conn = registro().fiscal().database();
    // Text mode prints the documents even with the day listing on.
    if (escolhas_.agrupaDia && !escolhas_.m.opcoesDia.empty() && !textMode()) {
        dia_ = conferencia::CarregaDia(conn, escolhas_, contexto());
        PreencheDataSet(plDia_, conferencia::colunasDia(escolhas_.m), dia_);
    } else {
        conferencia::Consultas q = conferencia::MontaConsultas(escolhas_, contexto());
        // The text layouts keep their own totals and read the rows as they are.
        if (textMode()) q.totais.sql.clear();
        // Replaces the documents as a whole, so any row pointer obtained from documento() before
        // this is no longer valid.
        dados_ = conferencia::Carrega(conn, q);
        if (!textMode()) preencheDocumentos();
    }
    // Chosen here because the template depends on the grouping and day choices just read, and it
    // must be in place before the base class prepares the report.
    ppReport1().setTemplateFile(escolhas_.modeloEscolhido());
    TRpt_RegistroForm::PrepareReport();
}

// ---- Text mode -------------------------------------------------------------

void TRpt_Conferencia::imprimeTexto(bool analitico)
{
    // The page size is set before the report is prepared, and the heading is built afterwards,
    // because PrepareReport is what refreshes the dates in escolhas_ and the rows in dados_.
    const conferencia::LayoutConferencia& l = conferencia::layoutConferencia(escolhas_.m.membro, analitico);
    SetTamanhoPagina(l.linhas, l.colunas);
    PrepareReport();
    conferencia::CabecalhoConferencia c;
    c.livro = CabecalhoDe(registro());
    // front() on an empty list is undefined, so the register's initial date stands in when no
    // period is loaded.
    c.mes = registro().def_memRegistro.empty() ? registro().DataInicial() : registro().def_memRegistro.front().DT_INICIAL;
    c.inicio = escolhas_.inicio;
    c.fim = escolhas_.fim;
    def_TextPrint.open();
    conferencia::ImprimeConferencia(def_TextPrint, l, c, dados_);
    def_TextPrint.close();
}

void TRpt_Conferencia::PrintTextSynthetic() { imprimeTexto(false); }
void TRpt_Conferencia::PrintTextAnalytic() { imprimeTexto(true); }

// ---- Template handlers -----------------------------------------------------

const Row* TRpt_Conferencia::documento(int row) const
{
    // The row index comes from the layout and may lie outside the documents, for instance when
    // there are none. Callers must handle the null.
    if (row < 0 || row >= static_cast<int>(dados_.documentos.size())) return nullptr;
    return &dados_.documentos[static_cast<size_t>(row)];
}

void TRpt_Conferencia::detalheDocumento(const QString& evento, report::LayoutContext& c)
{
    const Row* d = documento(c.detailRow);
    if (!d) return;
    // Several bands can fire for one document. If row 3 raises two events, the first loads its tax
    // lines and the second goes straight to the labels, which also avoids refilling a pipeline
    // that is being walked.
    if (linhaItens_ != c.detailRow) {
        linhaItens_ = c.detailRow;
        PreencheDataSet(plItem_, dados_.colunasItens, dados_.itensDe(d->value(QStringLiteral("ID_LANCAMENTO")).toInt()));
    }
    // Only the label tied to the band that is printing is updated. An unknown LA_TIPO gives empty
    // text and leaves the label's last value.
    for (const conferencia::RotuloPagamento& p : escolhas_.m.rotulosPagamento) {
        if (evento != QLatin1String(p.evento)) continue;
        const QString t = conferencia::tipoPagamento(texto(*d, "LA_TIPO"));
        if (!t.isEmpty()) rotulos_.insert(QString::fromLatin1(p.rotulo), t);
    }
}

// Runs at a group footer, where the current document tells which group is closing. The sums of all
// groups are read by one query at the first footer and then looked up by key.
void TRpt_Conferencia::grupo(report::LayoutContext& c, bool porEstado)
{
    const Row* d = documento(c.detailRow);
    if (!d) return;
    auto& somas = porEstado ? somaEstados_ : somaMunicipios_;
    if (!somas)
        somas = conferencia::CarregaSomaGrupos(registro().fiscal().database(),
                                               conferencia::MontaSomaGrupos(escolhas_, contexto(), porEstado));
    const QString chave = texto(*d, porEstado ? "ID_UF" : "ID_MUNICIPIO");
    // A group absent from the query gives a default SomaGrupo instead of failing.
    const conferencia::SomaGrupo s = somas->value(chave);
    const QStringList& nomes = escolhas_.m.rotulosGrupo;
    const Currency valores[] = {s.base, s.imposto, s.isentas, s.outras};
    // The names follow the order base, tax, exempt, other; a member with fewer labels gets only
    // the first ones.
    for (int i = 0; i < nomes.size() && i < 4; ++i) rotulos_.insert(nomes[i], valor(valores[i], "0.00"));
    // Inserting replaces, so a footer that runs twice for one group counts once. The prefix keeps
    // state and municipality keys apart. Tax is left out of the sum: base 100.00, tax 18.00,
    // exempt 10.00 and other 5.00 store 115.00.
    somaResumo_.insert((porEstado ? QStringLiteral("UF ") : QStringLiteral("MU ")) + chave, s.base + s.isentas + s.outras);
}

void TRpt_Conferencia::grupoMunicipio(report::LayoutContext& c) { grupo(c, false); }
void TRpt_Conferencia::grupoEstado(report::LayoutContext& c) { grupo(c, true); }

void TRpt_Conferencia::ppSummaryBand1BeforePrint(report::LayoutContext&)
{
    const QString nome = QString::fromLatin1(escolhas_.m.rotuloResumo);
    // The entries' summary is queried afresh and ignores the selections, so it can exceed the sum
    // of the printed groups. conexaoResumo_, when set, takes the place of the module's connection.
    if (escolhas_.m.membro == conferencia::Membro::Entrada) {
        db::Connection& conn = conexaoResumo_ ? *conexaoResumo_ : registro().fiscal().database();
        rotulos_.insert(nome, valor(conferencia::TotalEntradas(conn, contexto(), escolhas_.inicio, escolhas_.fim),
                                    "#,##0.00"));
        return;
    }
    // The other members add up what the group footers stored: groups of 115.00 and 40.00 give
    // 155.00. With no footer printed the map is empty and nothing is added.
    Currency total;
    for (const Currency& v : std::as_const(somaResumo_)) total += v;
    rotulos_.insert(nome, valor(total, "0.00"));
}

// Cleared only after the band is printed, because the handler before it still reads the sums; a
// further pass over the report then starts from an empty map.
void TRpt_Conferencia::ppSummaryBand1AfterPrint(report::LayoutContext&) { somaResumo_.clear(); }

}  // namespace fiscal::books
