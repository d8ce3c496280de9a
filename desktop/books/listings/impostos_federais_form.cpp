/*
 * Drives the federal tax statement form and the withholding check form, from the choices on screen
 * to the data sets and variables their report templates read. Template variables are bound once,
 * in the constructors, to functions that look at the form's fields during layout, so a print only
 * has to refresh those fields. PrepareReport does that: it reads the database for the current
 * choices and then fills the data sets. The withholding form also keeps its person and state
 * selections in stores that outlive the form, and its text mode reuses the rows PrepareReport
 * loaded.
 */
#include "books/listings/impostos_federais_form.h"

#include "books/listings/apuracao_listagens.h"
#include "books/listings/cadastros_form.h"
#include "books/listings/conferencia_texto.h"
#include "fiscal/dm_fiscal.h"
#include "report/report_format.h"
#include "settings/sys_control.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::books {

namespace {

// Inserts the widget before the layout's last item, which is expected to be the trailing stretch,
// so groups line up from the left in the order of the calls. A body without a box layout gets
// nothing placed.
void poeNaLinha(QWidget* body, QWidget* w)
{
    if (auto* row = qobject_cast<QBoxLayout*>(body->layout())) row->insertWidget(row->count() - 1, w, 0, Qt::AlignTop);
}

// Adds the three monthly columns of a prefix, numbered with two digits: "RVEND" reads RVEND01,
// RVEND02 and RVEND03. A column that is absent or null counts as zero.
Currency soma(const db::Row& r, const char* prefixo)
{
    Currency t;
    for (int m = 1; m <= 3; ++m) {
        const QString c = QStringLiteral("%1%2").arg(QLatin1String(prefixo)).arg(m, 2, 10, QLatin1Char('0'));
        const int i = r.indexOf(c);
        if (i >= 0 && !r.at(i).isNull()) t += r.at(i).toCurrency();
    }
    return t;
}

// An absent or null column reads as zero, so the template variables need no checks of their own.
Currency coluna(const db::Row& r, const QString& c)
{
    const int i = r.indexOf(c);
    return i < 0 || r.at(i).isNull() ? Currency() : r.at(i).toCurrency();
}

// Ticks the rows of the keys in a filled selection dialog.
void marca(core::SelManyDialog& d, const QStringList& chaves)
{
    // With no kept keys the dialog stays as it was filled.
    if (chaves.isEmpty()) return;
    const QSet<QString> marcadas(chaves.begin(), chaves.end());
    QTreeWidgetItem* todos = d.selectAllNode();
    if (!todos) return;
    for (int i = 0; i < todos->childCount(); ++i) {
        QTreeWidgetItem* item = todos->child(i);
        // The item carries the number of its record, not the key, so the key has to be fetched
        // through the dialog. A kept key that has no row is passed over.
        const core::RecordSelect* r = d.GetRecord(item->data(0, Qt::UserRole).toInt());
        if (r && marcadas.contains(r->key)) item->setCheckState(0, Qt::Checked);
    }
}

}  // namespace

// ---- TRpt_ListImpostoFed ------------------------------------------------------

TRpt_ListImpostoFed::TRpt_ListImpostoFed(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                         QWidget* parent)
    : TsysFormReport(settings, parent), fiscal_(fiscal)
{
    setObjectName(QStringLiteral("TRpt_ListImpostoFed"));
    setWindowTitle(QStringLiteral("Listagem de Impostos Federais"));
    def_labComentario->setText(QStringLiteral("Listagem de Impostos Federais (IRPJ, CSLL, PIS e COFINS)"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione abaixo o ano, o trimestre e o regime e clique em 'Imprimir'."));
    auto* root = new QHBoxLayout(body());
    // The stretch has to be in the layout before the first group, because poeNaLinha inserts ahead
    // of the last item.
    root->addStretch();
    root->setAlignment(Qt::AlignTop);

    GroupPeriodo = new QGroupBox(QStringLiteral("Período"), body());
    GroupPeriodo->setObjectName(QStringLiteral("GroupPeriodo"));
    auto* lp = new QHBoxLayout(GroupPeriodo);
    lp->addWidget(new QLabel(QStringLiteral("Ano"), GroupPeriodo));
    cboAno = new QComboBox(GroupPeriodo);
    cboAno->setObjectName(QStringLiteral("cboAno"));
    cboAno->addItems(AnosListagem(1990, QDate::currentDate().year()));
    // A working year outside the list gives -1, and the first entry is chosen instead.
    const int a = cboAno->findText(QString::number(settings.year));
    cboAno->setCurrentIndex(a >= 0 ? a : 0);
    lp->addWidget(cboAno);
    lp->addWidget(new QLabel(QStringLiteral("Trimestre"), GroupPeriodo));
    cboTrimestre = new QComboBox(GroupPeriodo);
    cboTrimestre->setObjectName(QStringLiteral("cboTrimestre"));
    for (int t = 1; t <= 4; ++t) cboTrimestre->addItem(QStringLiteral("%1 trimestre").arg(t));
    // The quarter counts from 1 and the combo index from 0: working month 5 gives quarter 2, so
    // index 1. trimestre() adds the 1 back.
    cboTrimestre->setCurrentIndex(TrimestreInicial(settings.month) - 1);
    lp->addWidget(cboTrimestre);
    poeNaLinha(body(), GroupPeriodo);

    GroupImposto = new QGroupBox(QStringLiteral("Imposto"), body());
    GroupImposto->setObjectName(QStringLiteral("GroupImposto"));
    auto* li = new QVBoxLayout(GroupImposto);
    GroupImpostoItens = new QButtonGroup(GroupImposto);
    int id = 0;
    // The button ids 0, 1 and 2 are the values of RegimeFederal, which regime() casts back. The
    // texts must stay in the order of the enum.
    for (const QString& t : {QStringLiteral("Lucro Presumido"), QStringLiteral("Simples"), QStringLiteral("Lucro Real")}) {
        auto* b = new QRadioButton(t, GroupImposto);
        GroupImpostoItens->addButton(b, id++);
        li->addWidget(b);
    }
    GroupImpostoItens->button(0)->setChecked(true);
    poeNaLinha(body(), GroupImposto);

    // Only an initial template; PrepareReport sets the one of the chosen regime, with its folder,
    // before each print.
    report_.setTemplateFile(ModeloImpostosFederais(RegimeFederal::LucroPresumido));
    report_.setDataSet(QStringLiteral("def_plEmpresa"), &def_plEmpresa);
    report_.setDataSet(QStringLiteral("plImpostos"), &plImpostos);
    // The function is stored and runs during layout, so a variable shows the form's state at print
    // time and not at construction.
    const auto texto = [this](const QString& nome, std::function<QString()> f) {
        report_.setVariable(nome, [f](report::LayoutContext&) { return QVariant(f()); });
    };
    const auto valor = [this](const QString& nome, std::function<Currency()> f) {
        report_.setVariable(nome, [f](report::LayoutContext&) { return report::moneyValue(f()); });
    };
    texto(QStringLiteral("cbAnoPrint"), [this] { return QStringLiteral("Ano: ") + QString::number(ano()); });
    const char* const meses[] = {"ppLabel3Print", "ppLabel4Print", "ppLabel10Print"};
    for (int m = 0; m < 3; ++m)
        texto(QString::fromLatin1(meses[m]), [this, m] { return MesesTrimestre(trimestre()).value(m); });
    const char* const aliquotas[] = {"ppVariable5Print", "ppVariable9Print", "ppVariable11Print"};
    // The rates come straight from the procedure's row, RALSIMP01 to RALSIMP03, without passing
    // through variaveis_.
    for (int m = 0; m < 3; ++m)
        valor(QString::fromLatin1(aliquotas[m]),
              [this, m] { return coluna(linha_, QStringLiteral("RALSIMP0%1").arg(m + 1)); });
    // The numbers are the keys calculaVariaveis fills; a key not yet filled reads as zero.
    for (int n : {1, 2, 3, 4, 13, 14, 15, 16, 25, 29})
        valor(QStringLiteral("ppVariable%1").arg(n), [this, n] { return variaveis_.value(n); });
    // This name is bound to key 13, the sum of the three months, while plain ppVariable16 above is
    // the third month alone.
    valor(QStringLiteral("ppVariable16Print"), [this] { return variaveis_.value(13); });
    valor(QStringLiteral("ppVariable29Print"), [this] { return variaveis_.value(29); });
    // Zeroed figures are enough here because only the names are used. The names must not depend on
    // the figures, or a label would be left without its variable.
    for (const auto& [nome, texto_] : RotulosLucroReal(ComprasLucroReal{})) {
        Q_UNUSED(texto_);
        // A plain copy, since a structured binding cannot be captured by a lambda in C++17. A
        // label missing from rotulos_ prints as empty text.
        const QString n = nome;
        texto(n, [this, n] { return rotulos_.value(n); });
    }
    // The labels are written just before this band is generated, from the figures PrepareReport
    // left in figuras_.
    report_.setBandEvent(QStringLiteral("ppHeaderBand2BeforeGenerate"),
                         [this](report::LayoutContext&) { ppHeaderBand2BeforeGenerate(); });
    SetReport(&report_);
}

TRpt_ListImpostoFed::~TRpt_ListImpostoFed() = default;

int TRpt_ListImpostoFed::ano() const { return cboAno->currentText().toInt(); }
int TRpt_ListImpostoFed::trimestre() const { return cboTrimestre->currentIndex() + 1; }
RegimeFederal TRpt_ListImpostoFed::regime() const
{
    // checkedId() is -1 when no button is checked; that becomes 0, Lucro Presumido.
    return static_cast<RegimeFederal>(std::max(GroupImpostoItens->checkedId(), 0));
}

void TRpt_ListImpostoFed::CalculaCompras()
{
    // The books:: qualifier is needed: inside the class the plain name finds this method, which
    // hides the free function.
    figuras_ = books::CalculaCompras(fiscal_, settings().company, settings().branch, trimestre(), ano());
}

// Works on linha_, so it must run after the procedure's row has been read. The monthly and
// per-source values go in first because the two totals at the end are sums of those entries. With
// sales 100, services 50, other 0, financial 10 and fixed assets 40, key 29 becomes 200.
void TRpt_ListImpostoFed::calculaVariaveis()
{
    variaveis_.clear();
    variaveis_.insert(1, soma(linha_, "RVEND"));
    variaveis_.insert(2, soma(linha_, "RRECSERV"));
    variaveis_.insert(3, soma(linha_, "ROUTREC"));
    variaveis_.insert(4, soma(linha_, "RRECFIN"));
    variaveis_.insert(25, soma(linha_, "RVALORIMB"));
    // Month index 0 stores RLUCRO01 under key 14, and index 2 stores RLUCRO03 under key 16.
    for (int m = 0; m < 3; ++m) variaveis_.insert(14 + m, coluna(linha_, QStringLiteral("RLUCRO0%1").arg(m + 1)));
    // ppVariable16Print and ppVariable29Print: the quarter's profit and revenue.
    variaveis_.insert(13, Currency() + variaveis_.value(16) + variaveis_.value(15) + variaveis_.value(14));
    variaveis_.insert(29, variaveis_.value(1) + variaveis_.value(2) + variaveis_.value(3) + variaveis_.value(4) +
                              variaveis_.value(25));
}

// Rebuilds the labels from figuras_, keeping just those the loaded template uses; with no template
// loaded all of them are kept. For regimes other than Lucro Real the figures are zero, and so are
// the texts.
void TRpt_ListImpostoFed::ppHeaderBand2BeforeGenerate()
{
    rotulos_.clear();
    for (const auto& [nome, texto] : RotulosLucroReal(figuras_))
        if (!report_.hasTemplate() || report_.templ().usesVariable(nome)) rotulos_.insert(nome, texto);
}

void TRpt_ListImpostoFed::PrepareReport()
{
    const core::TsysControl& c = settings();
    // Every figure starts at zero for each print.
    figuras_ = ComprasLucroReal{};
    rotulos_.clear();
    const RegimeFederal r = regime();
    const db::Row filial = FilialDezembro(fiscal_.database(), c.company, c.branch, ano());
    // A branch that is not found gives a data set with no rows instead of one blank row.
    PreencheDataSet(def_plEmpresa, filial.names(), filial.isEmpty() ? std::vector<db::Row>{} : std::vector{filial});
    linha_ = ImpostosFederais(fiscal_.database(), c.company, c.branch, trimestre(), ano(), r);
    PreencheDataSet(plImpostos, ColunasImpostosFederais(), {linha_});
    calculaVariaveis();
    // The other regimes keep the zeros set at the start, so figures of an earlier Lucro Real print
    // do not carry over.
    if (r == RegimeFederal::LucroReal) CalculaCompras();
    report_.setTemplateFile(reportsFolder() + ModeloImpostosFederais(r));
    TsysFormReport::PrepareReport();
}

// ---- TRpt_RegistroConfImposto -------------------------------------------------

TRpt_RegistroConfImposto::TRpt_RegistroConfImposto(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                                   QWidget* parent)
    : TRpt_RegistroConfImposto(false, settings, fiscal, parent)
{
}

// Both listings share this constructor. The flag decides titles, default template, state button,
// text layout and which store of persons is used; the public constructor passes false and the
// derived class true.
TRpt_RegistroConfImposto::TRpt_RegistroConfImposto(bool tomados, core::TsysControl& settings,
                                                   core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent), tomados_(tomados)
{
    setObjectName(tomados ? QStringLiteral("TRpt_RegistroConfImpostoTomado") : QStringLiteral("TRpt_RegistroConfImposto"));
    setWindowTitle(tomados ? QStringLiteral("Conferência das Retenções de Impostos Federais Tomados")
                           : QStringLiteral("Conferência das Retenções de Impostos Federais"));
    def_labComentario->setText(tomados ? QStringLiteral("Conferência das Retenções de Impostos Federais Tomados")
                                       : QStringLiteral("Conferência das Retenções de Impostos Federais"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo o período e as pessoas e clique em 'Imprimir'."));
    def_GroupBoxMes->setVisible(false);
    rgTipoRel->setVisible(false);
    chkModoTexto->setVisible(true);
    mostraSelecao = [](core::SelManyDialog& d) { d.exec(); };

    GroupPeriodo = GrupoPeriodo(body(), per_Inicial, per_Final);
    GroupPeriodo->setObjectName(QStringLiteral("GroupPeriodo"));
    per_Inicial->setDate(fiscal.PeriodDay(false));
    per_Final->setDate(fiscal.PeriodDay(true));
    poeNaLinha(body(), GroupPeriodo);

    auto* selecao = new QGroupBox(QStringLiteral("Seleção"), body());
    auto* ls = new QHBoxLayout(selecao);
    btnRepresentante = new QPushButton(QStringLiteral("Pessoa..."), selecao);
    btnRepresentante->setObjectName(QStringLiteral("btnRepresentante"));
    ls->addWidget(btnRepresentante);
    BtnUF = new QPushButton(QStringLiteral("UF"), selecao);
    BtnUF->setObjectName(QStringLiteral("BtnUF"));
    // States filter services provided only; filtro() leaves them empty for services taken.
    BtnUF->setVisible(!tomados);
    ls->addWidget(BtnUF);
    poeNaLinha(body(), selecao);
    RptName = CriaModeloListagem(this, body(), QStringLiteral("Modelo de Conferência"), modeloPadrao()).RptName;
    connect(btnRepresentante, &QPushButton::clicked, this, [this] { btnRepresentanteClick(); });
    connect(BtnUF, &QPushButton::clicked, this, [this] { BtnUFClick(); });

    report::Report& r = ppReport1();
    r.setTemplateFile(modeloPadrao());
    r.setDataSet(QStringLiteral("plRetencao"), &plRetencao);
    // Both period variables read the date editors during layout and hand the template a date with
    // time, at the start of the day.
    r.setVariable(QStringLiteral("ppVariable1Calc"),
                  [this](report::LayoutContext&) { return QVariant(per_Inicial->date().startOfDay()); });
    r.setVariable(QStringLiteral("ppVariable2Calc"),
                  [this](report::LayoutContext&) { return QVariant(per_Final->date().startOfDay()); });
}

TRpt_RegistroConfImposto::~TRpt_RegistroConfImposto() = default;

// The constructor calls this, so tomados_ has to be set in the initializer list, before the body
// runs.
QString TRpt_RegistroConfImposto::modeloPadrao() const
{
    return reportsFolder() +
           (tomados_ ? QStringLiteral("ConfRetencaoImpostoTomado.rtm") : QStringLiteral("ConfRetencaoImposto.rtm"));
}

// The dialog is built on the first click and reused until the working company changes. The store,
// not the dialog, is what filtro() reads, so the keys are written back after each showing.
void TRpt_RegistroConfImposto::btnRepresentanteClick()
{
    const int empresa = settings().company;
    SelecaoGuardada& guardada = PessoasRetencao(tomados_);
    // Another working company lists other persons under the same ids.
    if (pessoas_ && empresaPessoas_ != empresa) pessoas_.reset();
    if (!pessoas_) {
        core::CreateSelMany(pessoas_, registro().fiscal().database(),
                            QStringLiteral("SELECT ID_REPRESENTANTE, RE_RAZAO_SOCIAL FROM REPRESENTANTE"
                                           " WHERE ID_EMPRESA = :EMPRESA ORDER BY RE_RAZAO_SOCIAL"),
                            {{QStringLiteral("EMPRESA"), empresa}}, QStringLiteral("ID_REPRESENTANTE"),
                            QStringLiteral("ID_REPRESENTANTE;RE_RAZAO_SOCIAL"), this);
        empresaPessoas_ = empresa;
        // Kept keys are ticked only in a newly built dialog; a reused one still holds its own
        // ticks. Asking the store for this company also drops keys kept for another.
        marca(*pessoas_, guardada.chaves(empresa));
    }
    mostraSelecao(*pessoas_);
    guardada.guarda(empresa, pessoas_->model().selectedKeys());
}

void TRpt_RegistroConfImposto::BtnUFClick()
{
    SelecaoGuardada& guardada = EstadosRetencao();
    if (!estados_) {
        core::CreateSelMany(estados_, registro().fiscal().database(),
                            QStringLiteral("SELECT ID_UF, UF_DESCRICAO FROM UF ORDER BY ID_UF"), {},
                            QStringLiteral("ID_UF"), QStringLiteral("UF_DESCRICAO"), this);
        // The fixed 0 takes the place of the company, so a change of company does not make the
        // store forget the states. The same 0 must be used when storing and in filtro().
        marca(*estados_, guardada.chaves(0));
    }
    mostraSelecao(*estados_);
    // The states are the same for every company.
    guardada.guarda(0, estados_->model().selectedKeys());
}

FiltroRetencao TRpt_RegistroConfImposto::filtro()
{
    FiltroRetencao f;
    f.tomados = tomados_;
    f.empresa = settings().company;
    f.filial = settings().branch;
    f.inicio = per_Inicial->date();
    f.fim = per_Final->date();
    // Read from the store, so a selection made in an earlier instance of the form applies even
    // when this one never opened its dialog. An empty list means every person.
    f.pessoas = PessoasRetencao(tomados_).chaves(f.empresa);
    if (!tomados_) f.estados = EstadosRetencao().chaves(0);
    return f;
}

void TRpt_RegistroConfImposto::PrepareReport()
{
    const QString modelo = RptName->text().trimmed();
    // A blank template name falls back to the default one.
    ppReport1().setTemplateFile(modelo.isEmpty() ? modeloPadrao() : modelo);
    TRpt_RegistroForm::PrepareReport();
    linhas_ = Retencoes(registro().fiscal().database(), filtro());
    QStringList colunas{QStringLiteral("ID_REPRESENTANTE"), QStringLiteral("RE_RAZAO_SOCIAL"),
                        QStringLiteral("RE_CGC"),           QStringLiteral("RE_CPF"),
                        QStringLiteral("IM_DESCRICAO"),     QStringLiteral("IM_TIPO"),
                        QStringLiteral("IT_ALIQUOTA")};
    // The names must follow the order of the query's columns, where the state stands between the
    // rate and the base. They are given apart from the rows, so they are known even when the query
    // returns none.
    if (!tomados_) colunas << QStringLiteral("ID_UF");
    colunas << QStringLiteral("BASE") << QStringLiteral("VALOR");
    PreencheDataSet(plRetencao, colunas, linhas_);
}

// Prints the same rows without the template. PrepareReport has to run before the rows are copied,
// since it is what loads linhas_ for the current filter.
void TRpt_RegistroConfImposto::PrintTextMode()
{
    const conferencia::LayoutConferencia& l = conferencia::layoutRetencao(tomados_);
    SetTamanhoPagina(l.linhas, l.colunas);
    PrepareReport();
    conferencia::CabecalhoConferencia c;
    c.livro = CabecalhoDe(registro());
    // The first day of the working month, which is independent of the period typed in the form.
    c.mes = QDate(settings().year, settings().month, 1);
    c.inicio = per_Inicial->date();
    c.fim = per_Final->date();
    conferencia::Dados d;
    d.documentos = linhas_;
    def_TextPrint.open();
    conferencia::ImprimeConferencia(def_TextPrint, l, c, d);
    def_TextPrint.close();
}

}  // namespace fiscal::books
