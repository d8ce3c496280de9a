/*
 * Builds the window, keeps the tax, its type and its period kind in step with the controls, and
 * turns the controls into the parameters of a document run. Choosing a tax stores its id first,
 * then refills the period list and proposes a revenue code and due date, since those steps read
 * the stored id. The template follows its own path: NomeTemplate derives a file from the document
 * type and options, while a file picked by hand replaces only the remembered path. Printing joins
 * both: PrepareReport sets the remembered template, has builder_ make the rows from one reading of
 * the controls, gives them to fontes_ and binds that to the report.
 */
#include "assessment/guias/guia_form.h"

#include "actions/action_runner.h"
#include "dialogs/sel_many.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace fiscal::assessment {

using db::Value;

namespace {

const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                              "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// An invalid date becomes an empty text, which blanks the box instead of printing a wrong date.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// An empty or half-typed mask does not parse and gives an invalid QDate, so callers that act on
// the date must test isValid().
QDate dateOf(const QLineEdit* e)
{
    return QDate::fromString(e->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Amounts are typed with the program's separators: "1.234,56".
Currency moneyOf(const QLineEdit* e)
{
    QString t = e->text().trimmed();
    // The thousands dots must go before the comma becomes a dot: "1.234,56" turns into "1234,56"
    // and then "1234.56". In the other order the decimal point would be removed too.
    t.remove(u'.');
    t.replace(u',', u'.');
    // Empty or unreadable text counts as zero, so a mistyped amount raises no error here.
    return Currency::parse(t).value_or(Currency());
}

QLineEdit* dateEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    // The mask supplies the slashes and shows "_" for digits not yet typed; dateOf reads the text
    // back in the same day, month, year order.
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    return e;
}

}  // namespace

// Controls get their items and starting values before any signal is connected, so filling them
// triggers none of the handlers below. The starting state is then set by calling agrupamentoMudou
// and NomeTemplate directly.
TRpt_Guia::TRpt_Guia(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TsysFormReport(settings, parent), fiscal_(fiscal), builder_(fiscal)
{
    setWindowTitle(QStringLiteral("Guias e Formulários Oficiais"));
    auto* root = new QVBoxLayout(body());
    paginas = new QTabWidget(body());
    root->addWidget(paginas);

    // "Recolhimento"
    auto* rec = new QWidget(paginas);
    auto* form = new QFormLayout(rec);
    def_cboMes = new QComboBox(rec);
    for (const char* m : kMeses) def_cboMes->addItem(QString::fromUtf8(m));
    // List indexes start at 0, so month 3 selects index 2. The clamp keeps a month outside 1 to 12
    // on a real entry: 0 gives January and 13 gives December.
    def_cboMes->setCurrentIndex(std::clamp(settings.month, 1, 12) - 1);
    cbo_Periodo = new QComboBox(rec);
    auto* mesLinha = new QHBoxLayout;
    mesLinha->addWidget(def_cboMes);
    mesLinha->addWidget(cbo_Periodo);
    form->addRow(QStringLiteral("Mês"), mesLinha);

    auto* grupo = new QGroupBox(QStringLiteral("Agrupar por:"), rec);
    auto* g = new QHBoxLayout(grupo);
    rbMensal = new QRadioButton(QStringLiteral("Apuração Mensal"), grupo);
    rbNota = new QRadioButton(QStringLiteral("Período"), grupo);
    // Both radio buttons share one parent and exclude each other, so listening to rbMensal alone
    // is enough to notice either choice.
    rbMensal->setChecked(true);
    per_Inicial = dateEdit(grupo);
    per_Final = dateEdit(grupo);
    g->addWidget(rbMensal);
    g->addWidget(rbNota);
    g->addWidget(per_Inicial);
    g->addWidget(per_Final);
    form->addRow(grupo);

    btnEmp = new QPushButton(QStringLiteral("Empresa(s) selecionada(s)..."), rec);
    btnRep = new QPushButton(QStringLiteral("Representante(s) selecionado(s)..."), rec);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnEmp);
    botoes->addWidget(btnRep);
    form->addRow(botoes);

    comboReceita = new QComboBox(rec);
    comboReceita->setEditable(true);
    editReceitaDescricao = new QLineEdit(rec);
    auto* receitaLinha = new QHBoxLayout;
    receitaLinha->addWidget(comboReceita);
    receitaLinha->addWidget(editReceitaDescricao);
    form->addRow(QStringLiteral("Receita"), receitaLinha);

    wwDBLookupComboImposto = new QComboBox(rec);
    wwDBLookupComboImposto->setEditable(true);
    form->addRow(QStringLiteral("Imposto"), wwDBLookupComboImposto);
    Dt_Vencimento = dateEdit(rec);
    form->addRow(QStringLiteral("Vencimento"), Dt_Vencimento);
    cboTipo = new QComboBox(rec);
    cboTipo->addItems(tiposGuia());
    // No document type is chosen at the start; the index stays -1 until the user picks one.
    cboTipo->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Tipo"), cboTipo);
    FileNameGuia = new QLineEdit(rec);
    FileNameGuia->setReadOnly(true);
    btnFileNameGuia = new QPushButton(QStringLiteral("..."), rec);
    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(FileNameGuia);
    arquivo->addWidget(btnFileNameGuia);
    form->addRow(QStringLiteral("Formulário / Guia"), arquivo);
    editMinimo = new QLineEdit(QStringLiteral("10,00"), rec);
    labMinimo = new QLabel(QStringLiteral("Valor Mínimo para Darf"), rec);
    form->addRow(labMinimo, editMinimo);
    editParcela = new QComboBox(rec);
    editParcela->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    form->addRow(QStringLiteral("Parcela"), editParcela);

    auto* opcoes = new QGroupBox(QStringLiteral("Opções"), rec);
    auto* o = new QVBoxLayout(opcoes);
    ckbContinuo = new QCheckBox(QStringLiteral("Formulário Contínuo"), opcoes);
    ckbZero = new QCheckBox(QStringLiteral("Forçar impressão ZERADA"), opcoes);
    ckbValor = new QCheckBox(QStringLiteral("Imprimir sem Valor Final"), opcoes);
    ckbSimbahia = new QCheckBox(QStringLiteral("SIMBAHIA Complementar"), opcoes);
    ckbSimbahia->setToolTip(QStringLiteral("Necessário somente quando o somatório do SIMBAHIA para as filiais for\n"
                                           "menor que R$ 460,00."));
    for (QCheckBox* c : {ckbContinuo, ckbZero, ckbValor, ckbSimbahia}) o->addWidget(c);
    form->addRow(opcoes);
    paginas->addTab(rec, QStringLiteral("&Recolhimento"));

    // "Outras"
    auto* outras = new QWidget(paginas);
    auto* fo = new QFormLayout(outras);
    const char* rotulos[] = {"Multa :", "Juros/Encargos :", "Valor 3 :", "Valor 4 :", "Valor 5 :"};
    // The labels are matched to the boxes by position, so rotulos needs at least as many entries
    // as editValor, five at present.
    for (size_t i = 0; i < editValor.size(); ++i) {
        editValor[i] = new QLineEdit(outras);
        fo->addRow(QString::fromUtf8(rotulos[i]), editValor[i]);
    }
    Data1 = dateEdit(outras);
    fo->addRow(QStringLiteral("Data :"), Data1);
    paginas->addTab(outras, QStringLiteral("Ou&tras"));

    // "Observações"
    auto* obsPag = new QWidget(paginas);
    auto* fb = new QFormLayout(obsPag);
    for (size_t i = 0; i < obs.size(); ++i) {
        obs[i] = new QLineEdit(obsPag);
        obs[i]->setMaxLength(60);
        fb->addRow(QStringLiteral("Observação %1 :").arg(i + 1), obs[i]);
    }
    paginas->addTab(obsPag, QStringLiteral("&Observações"));

    report_.setShowPrintDialog(true);
    SetReport(&report_);
    // The documents are printed only through their templates.
    chkModoTexto->setChecked(false);
    chkModoTexto->hide();

    // Revenue codes and taxes.
    db::Connection& conn = fiscal_.database();
    // The result tells whether this call opened the transaction. Only then is it committed or
    // rolled back here; one opened by a caller is left for that caller to end.
    const bool own = conn.startTransactionIfNone();
    try {
        // The description travels as the item's data, where the currentTextChanged handler finds
        // it for the code shown.
        for (const db::Row& r :
             conn.selectAll(QStringLiteral("select ID_RECEITA, RE_DESCRICAO from RECEITA order by ID_RECEITA")))
            comboReceita->addItem(r.at(0).toString().trimmed(), r.at(1).toString());
        for (const db::Row& r : conn.selectAll(
                 QStringLiteral("select ID_IMPOSTO, IM_DESCRICAO, IM_TIPO from IMPOSTO order by IM_DESCRICAO"))) {
            wwDBLookupComboImposto->addItem(r.at(1).toString(), r.at(0).toInt());
            // The combo entry carries only the id, so the type is kept beside it for
            // escolheImposto to look up.
            impostos_.emplace_back(r.at(0).toInt(), r.at(2).toString().trimmed());
        }
        if (own) conn.commitIfActive();
    } catch (...) {
        if (own) conn.rollbackIfActive();
        throw;
    }
    // Adding the first item to an empty combo selects it; both lists are set back to no choice.
    comboReceita->setCurrentIndex(-1);
    wwDBLookupComboImposto->setCurrentIndex(-1);

    const QDate inicio(settings.year, std::clamp(settings.month, 1, 12), 1);
    per_Inicial->setText(dateText(inicio));
    // Six days after the first makes a range of seven days, both ends counted: 01 to 07.
    per_Final->setText(dateText(inicio.addDays(6)));
    agrupamentoMudou();
    NomeTemplate();

    // Each control's event ends in the action runner: a database failure
    // shows the error box instead of leaving the event handler.
    const auto guarded = [](std::function<void()> work) { return [work] { core::RunAction(work); }; };
    connect(def_cboMes, &QComboBox::currentIndexChanged, this, guarded([this] { CarregaPeriodos(); }));
    connect(rbMensal, &QRadioButton::toggled, this, guarded([this] { agrupamentoMudou(); }));
    connect(per_Inicial, &QLineEdit::editingFinished, this, guarded([this] { perInicialSaiu(); }));
    // The activated signal comes only from a choice by the user, so the setCurrentIndex calls
    // inside escolheImposto do not start it again.
    connect(wwDBLookupComboImposto, &QComboBox::activated, this, [this](int i) {
        core::RunAction([this, i] { escolheImposto(wwDBLookupComboImposto->itemData(i).toInt()); });
    });
    // Text that matches no entry drops the current tax when the box is left; a matching text
    // changes nothing here.
    connect(wwDBLookupComboImposto->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
        if (wwDBLookupComboImposto->findText(wwDBLookupComboImposto->currentText()) < 0) escolheImposto(0);
    }));
    // A code missing from the list puts its own text in the description box, and clearing the code
    // clears the description.
    connect(comboReceita, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const int i = comboReceita->findText(text);
        editReceitaDescricao->setText(i >= 0 ? comboReceita->itemData(i).toString() : text);
    });
    connect(cboTipo, &QComboBox::currentIndexChanged, this, guarded([this] { NomeTemplate(); }));
    connect(editParcela, &QComboBox::currentIndexChanged, this, guarded([this] {
        // The number must be stored before NomeTemplate runs, because the template name depends on
        // it.
        NumeroParcelas = editParcela->currentText().toInt();
        NomeTemplate();
    }));
    // Only these two options take part in the template name; the other two are simply read by
    // parametros().
    for (QCheckBox* c : {ckbContinuo, ckbValor})
        connect(c, &QCheckBox::toggled, this, guarded([this] { NomeTemplate(); }));
    connect(btnFileNameGuia, &QPushButton::clicked, this, guarded([this] { escolheArquivo(); }));
    connect(btnEmp, &QPushButton::clicked, this, guarded([this] { escolheEmpresas(); }));
    connect(btnRep, &QPushButton::clicked, this, guarded([this] { escolheRepresentantes(); }));
}

// Defined here because the header only forward-declares SelManyDialog, and unique_ptr needs the
// complete type to delete it.
TRpt_Guia::~TRpt_Guia() = default;

int TRpt_Guia::mesSelecionado() const
{
    return def_cboMes->currentIndex() + 1;
}

// The year of the working month's last day.
int TRpt_Guia::anoExercicio() const
{
    return QDate(settings().year, std::clamp(settings().month, 1, 12), 1).year();
}

// The month list and the date range are alternatives: enabling one disables the other.
void TRpt_Guia::agrupamentoMudou()
{
    const bool mensal = rbMensal->isChecked();
    def_cboMes->setEnabled(mensal);
    per_Inicial->setEnabled(!mensal);
    per_Final->setEnabled(!mensal);
    // CarregaPeriodos decides for itself whether the period list is usable, so the monthly branch
    // does not simply enable it.
    if (mensal) CarregaPeriodos();
    else cbo_Periodo->setEnabled(false);
    // Renaming replaces a file picked by hand, so a change of grouping does it for DARF only; the
    // other types keep their current file.
    if (cboTipo->currentIndex() == static_cast<int>(TipoGuia::Darf)) NomeTemplate();
}

// The end follows the start by six days, across months where needed: 28/01 gives 03/02. An
// unreadable start leaves the end as it was.
void TRpt_Guia::perInicialSaiu()
{
    const QDate d = dateOf(per_Inicial);
    if (d.isValid()) per_Final->setText(dateText(d.addDays(6)));
}

// The period kind comes from the working branch's regime on the month's first day, then from that
// regime's entry for the tax on the month's last day. For February 2024 these dates are 01/02 and
// 29/02. The branches ticked in the selection play no part.
void TRpt_Guia::CarregaPeriodos()
{
    // Cleared first so that with no tax chosen the kind of the previous one does not linger.
    TipoPeriodo.clear();
    if (IdImposto != 0) {
        const QDate inicio(anoExercicio(), mesSelecionado(), 1);
        const int regime = fiscal_
                               .GetValueFilial(settings().company, settings().branch, false, Value(0),
                                               QStringLiteral("ID_REGIME"), inicio)
                               .toInt();
        TipoPeriodo = fiscal_
                          .GetValueImpostoRegime(regime, IdImposto, false, Value(""), QStringLiteral("IR_PERIODO"),
                                                 inicio.addMonths(1).addDays(-1))
                          .toString()
                          .trimmed();
    }
    // The namespace is spelled out because the plain name would find this member function instead
    // of the free one.
    const Periodos p = assessment::CarregaPeriodos(TipoPeriodo, mesSelecionado());
    cbo_Periodo->clear();
    cbo_Periodo->addItems(p.itens);
    cbo_Periodo->setCurrentIndex(p.selecionado);
    // The list opens only when the period kind allows a choice and the grouping is monthly.
    cbo_Periodo->setEnabled(p.habilitado && rbMensal->isChecked());
}

// The fields are set before the other controls are refreshed, because CarregaPeriodos and
// ValidaID_receita read IdImposto.
void TRpt_Guia::escolheImposto(int idImposto)
{
    IdImposto = idImposto;
    // An id that is not in impostos_ leaves the type empty rather than keeping the last one.
    TipoImposto.clear();
    for (const auto& [id, tipo] : impostos_)
        if (id == idImposto) TipoImposto = tipo;
    // Without a tax there is nothing to look up, so the revenue code and due date already in the
    // boxes stay.
    if (idImposto == 0) {
        wwDBLookupComboImposto->setCurrentIndex(-1);
        CarregaPeriodos();
        return;
    }
    wwDBLookupComboImposto->setCurrentIndex(wwDBLookupComboImposto->findData(idImposto));
    CarregaPeriodos();
    ValidaID_receita();
}

std::vector<EmpresaFilial> TRpt_Guia::empresas() const
{
    std::vector<EmpresaFilial> out;
    declarations::EmpresaCursor cursor;
    try {
        // The pointer is passed as it is, null when the selection was never opened;
        // selecaoEmpresas() would create the selection just by asking.
        while (declarations::ProximaEmpresa(selEmpresas_.get(), cursor, settings().company, settings().branch))
            out.push_back({cursor.empresa, cursor.filial});
    } catch (const declarations::SelecaoEmpresaError& e) {
        // The selection's own error is turned into GuiaError with the same message, so callers of
        // this form meet one error type.
        throw GuiaError(e.message());
    }
    return out;
}

declarations::TsysDlgSelManyEmp& TRpt_Guia::selecaoEmpresas()
{
    declarations::CriaSelManyEmp(selEmpresas_, fiscal_.database(), settings().user, settings().company,
                                 settings().branch, this);
    return *selEmpresas_;
}

void TRpt_Guia::ValidaID_receita()
{
    const GuiaBuilder::Receita r = builder_.ValidaID_receita(IdImposto, anoExercicio(), mesSelecionado(), empresas());
    if (r.encontrada) {
        // Changing the code fires currentTextChanged, whose handler writes the list's description.
        // The builder's description must therefore be set afterwards, or it would be overwritten.
        comboReceita->setCurrentText(r.codigo);
        editReceitaDescricao->setText(r.descricao);
    } else {
        comboReceita->setCurrentIndex(-1);
        comboReceita->setEditText(QString());
        editReceitaDescricao->clear();
    }
    // Written in both cases: a result without a valid date empties the box, so no earlier due date
    // remains.
    Dt_Vencimento->setText(dateText(r.vencimento));
}

// Runs when the type, the instalments or an option in the name changes, and replaces whatever file
// was picked before. The minimum amount is switched on for DARF alone, even when no template name
// results.
void TRpt_Guia::NomeTemplate()
{
    const auto tipo = static_cast<TipoGuia>(cboTipo->currentIndex());
    const bool darf = tipo == TipoGuia::Darf;
    editMinimo->setEnabled(darf);
    labMinimo->setEnabled(darf);
    const QString nome = assessment::NomeTemplate(tipo, ckbContinuo->isChecked(), ckbValor->isChecked(),
                                                  rbNota->isChecked(), NumeroParcelas);
    // A combination without a template keeps the report and the remembered path unchanged.
    if (nome.isEmpty()) return;
    report_.setTemplateFile(nome);
    SetReport(&report_);
    defineArquivoGuia(report_.templateFile());
}

// Only the path and its display change here; report_ receives the file later, in PrepareReport.
void TRpt_Guia::defineArquivoGuia(const QString& caminho)
{
    arquivoGuia_ = caminho;
    FileNameGuia->setText(QFileInfo(caminho).fileName());
    FileNameGuia->setToolTip(caminho);
}

void TRpt_Guia::escolheArquivo()
{
    const QString f = QFileDialog::getOpenFileName(
        this, QStringLiteral("Formulário / Guia"), reportsFolder(),
        QStringLiteral("Todos os arquivos (*.*);;Arquivos de Relatório(*.rtm)"));
    // A cancelled dialog returns an empty name, which keeps the current file.
    if (f.isEmpty() || !QFileInfo::exists(f)) return;
    defineArquivoGuia(f);
}

void TRpt_Guia::escolheEmpresas()
{
    selecaoEmpresas().exec();
}

void TRpt_Guia::escolheRepresentantes()
{
    // The persons of the companies ticked in the selection, else of the working one.
    std::vector<int> companies;
    if (selEmpresas_)
        for (int i = 0; i < selEmpresas_->model().count(); ++i)
            if (const declarations::TRecordEmp* r = selEmpresas_->model().record(i); r && r->selected &&
                std::find(companies.begin(), companies.end(), r->id_empresa) == companies.end())
                companies.push_back(r->id_empresa);
    // At least one company is guaranteed, which keeps the "in (...)" list from being empty.
    if (companies.empty()) companies.push_back(settings().company);
    QStringList marks;
    db::Params params;
    for (size_t i = 0; i < companies.size(); ++i) {
        // Each company gets a named parameter: two of them give ":E0,:E1", with the values bound
        // under E0 and E1.
        marks << QStringLiteral(":E%1").arg(i);
        params.emplace_back(QStringLiteral("E%1").arg(i), companies[i]);
    }
    // Unlike the company selection, this one is rebuilt on each opening, since the companies it
    // lists may have changed.
    selRepresentantes_.reset();
    core::CreateSelMany(selRepresentantes_, fiscal_.database(),
                        QStringLiteral("select id_representante, re_razao_social from REPRESENTANTE "
                                       "where ID_EMPRESA in (%1) order by re_razao_social")
                            .arg(marks.join(u',')),
                        params, QStringLiteral("id_representante"), QStringLiteral("re_razao_social"), this);
    selRepresentantes_->exec();
    // The ticked keys replace the former list; with none ticked it ends up empty.
    representantes_.clear();
    for (const QString& k : selRepresentantes_->model().selectedKeys()) representantes_.push_back(k.toInt());
}

GuiaParametros TRpt_Guia::parametros() const
{
    GuiaParametros p;
    p.idImposto = IdImposto;
    p.tipoImposto = TipoImposto;
    p.tipo = static_cast<TipoGuia>(cboTipo->currentIndex());
    p.ano = anoExercicio();
    p.mes = mesSelecionado();
    // This month comes from the settings, whereas p.mes is the one shown in the combo; the two can
    // differ.
    p.mesTrabalho = QDate(settings().year, std::clamp(settings().month, 1, 12), 1);
    const int periodo = cbo_Periodo->currentIndex();
    if (periodo >= 0 && cbo_Periodo->count() > 0) {
        // The quarter list holds all four; the others hold the month's parts.
        p.periodo = QString::number(periodo + 1);
    }
    p.tipoPeriodo = TipoPeriodo;
    p.porPeriodo = rbNota->isChecked();
    p.perInicial = dateOf(per_Inicial);
    p.perFinal = dateOf(per_Final);
    // The code is normalised and cut to five characters: " abc1234 " becomes "ABC12".
    p.idReceita = comboReceita->currentText().trimmed().toUpper().left(5);
    p.reDescricao = editReceitaDescricao->text();
    p.vencimento = dateOf(Dt_Vencimento);
    p.minimo = moneyOf(editMinimo);
    p.parcelas = NumeroParcelas;
    p.forcarZerado = ckbZero->isChecked();
    p.simbahiaComplementar = ckbSimbahia->isChecked();
    for (size_t i = 0; i < editValor.size(); ++i) p.valores[i] = moneyOf(editValor[i]);
    p.data1 = dateOf(Data1);
    for (size_t i = 0; i < obs.size(); ++i) p.observacoes[i] = obs[i]->text();
    // This can throw GuiaError, in which case no parameters are returned and MontaGuia leaves
    // fontes_ as it was.
    p.empresas = empresas();
    p.representantes = representantes_;
    return p;
}

void TRpt_Guia::MontaGuia()
{
    // One reading of the controls serves both the builder and the data sets, so rows and
    // parameters describe the same run.
    const GuiaParametros p = parametros();
    fontes_.preenche(builder_.MontaGuia(p), p);
}

void TRpt_Guia::PrepareReport()
{
    // A file picked by hand reaches the report only here, as defineArquivoGuia does not touch
    // report_.
    if (!arquivoGuia_.isEmpty()) report_.setTemplateFile(arquivoGuia_);
    // The hook runs before the controls are read, so an override can still change them for this
    // run.
    AntesMontarGuia();
    MontaGuia();
    fontes_.vincula(report_, fiscal_.database());
    // The base class goes last, when the template, the rows and the bindings are in place.
    TsysFormReport::PrepareReport();
}

}  // namespace fiscal::assessment
