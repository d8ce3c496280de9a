/*
 * Builds and drives the entry window for service invoices, one layout serving both services taken
 * and services provided; the form's ServiceSide picks the titles, the code lists and the controls
 * that are shown. Key presses, clicks and typed values are handed to the ServiceForm, which holds
 * the invoice, its tax lines and its detail rows. When the record changes, showPosting() copies
 * the form's state back into the controls, with showing_ raised so that handlers checking it
 * ignore the refresh. Grid rows stand for positions in the form's lists, so a grid must be
 * refilled after its list changes and before a row number is used again.
 */
#include "services/service_window.h"

#include "entries/tax_line_dialogs.h"
#include "entries/tax_lines_editor.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::movements {

// Answers the form's questions and messages with real dialogs. It keeps plain references to the
// form and the parent window, so it must not outlive either; ServiceWindow owns it and detaches it
// from the form in its destructor.
class DialogServiceAsker : public ServicePostingAsker {
public:
    DialogServiceAsker(ServiceForm& form, QWidget* parent) : form_(form), parent_(parent) {}
    void warning(const QString& text) override { core::ShowWarningMessage(text); }
    void information(const QString& text) override { core::ShowInfoMessage(text); }
    bool confirm(const QString& text) override { return core::ConfirmYesNo(text); }
    // Only the counts are offered to a service invoice (fixed mode).
    std::optional<GrandTotalValues> grandTotalForEcf(int ecf, const QString& description, Currency value) override
    {
        // gt_ starts null and nothing else in this class creates it, so the call is what fills it.
        // The values are read only after the dialog was accepted; any other result gives the form
        // an empty optional, which it can tell apart from a set of zero counts.
        if (TsysFormGT::ShowGrandTotalForEcf(gt_, form_.fiscal(), form_.company(), form_.branch(), ecf, description,
                                             true, value, parent_) != QDialog::Accepted)
            return std::nullopt;
        return gt_->values();
    }

private:
    ServiceForm& form_;
    QWidget* parent_;
    // One dialog while the form is open: its choices outlive each call.
    std::unique_ptr<TsysFormGT> gt_;
};

namespace {

// Amount typed in a box; when moneyValue() finds none in it the result is zero, so callers can't
// tell an empty box from a typed 0. Where that difference matters, as with the item value in
// addDetailRow(), the text itself is tested.
Currency money(const QLineEdit* edit)
{
    return moneyValue(edit).value_or(Currency());
}

// Display text of a field. A field the dataset doesn't have and a null field both give an empty
// string, so callers need no check of their own. Numeric fields other than Integer go through
// moneyText(); integers such as ids stay plain, which lets callers turn the text back with
// toInt().
QString fieldText(const core::TDataSet& d, const char* field)
{
    const core::TField* f = d.findField(QLatin1String(field));
    if (!f || f->isNull()) return {};
    return core::isNumericType(f->dataType()) && f->dataType() != core::FieldType::Integer
               ? moneyText(f->value().toCurrency())
               : f->asString().trimmed();
}

QTableWidget* makeGrid(const QStringList& titles, QWidget* parent)
{
    QTableWidget* g = readOnlyGrid(parent, titles);
    g->verticalHeader()->hide();
    return g;
}

// Fills a combo from "code=text" pairs, after a blank entry whose data is an empty string. The
// pair "01=Abc" is shown as "01 - Abc" and carries "01" as its data; addDetailRow() reads that
// data and treats the blank entry as no choice.
void fillCombo(QComboBox* combo, const QStringList& items)
{
    combo->addItem(QString(), QString());
    for (const QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        combo->addItem(item.left(eq) + QStringLiteral(" - ") + item.mid(eq + 1), item.left(eq));
    }
}

}  // namespace

// The callable passes the second connection to the form while it is being made, ahead of the
// window constructor's body, which ends by reading the accounting regime. A null connection is
// accepted by the window: available() is then false and the income natures are simply not listed.
TDlgServicoEnt::TDlgServicoEnt(core::FormContext context, bool rightsPresent, int rights,
                               core::TsysDataModules_Fiscal& fiscal, db::Connection* tarvel, QWidget* parent)
    : ServiceWindow(made<ServiceTakenForm>(std::move(context), rightsPresent, rights, fiscal,
                                           [tarvel](ServiceTakenForm& f) { f.setTarvelConnection(tarvel); }),
                    servicesTaken().caption, parent)
{
}

// Same construction as the services-taken window, but with the services-provided form. All
// differences in layout follow from that form's ServiceSide, so a change that concerns one side
// belongs behind a side flag in ServiceWindow and not in these two classes.
TDlgServico::TDlgServico(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                         db::Connection* tarvel, QWidget* parent)
    : ServiceWindow(made<ServiceProvidedForm>(std::move(context), rightsPresent, rights, fiscal,
                                              [tarvel](ServiceProvidedForm& f) { f.setTarvelConnection(tarvel); }),
                    servicesProvided().caption, parent)
{
}

// Creates the controls of both sides in either case and then shows, binds or hides them by the
// side's flags. Methods that fill or enable controls can therefore use them without first asking
// which kind of window this is. The form is handed to the base class first, since form() is used
// from the first line of the body.
ServiceWindow::ServiceWindow(std::unique_ptr<core::DataEntryForm> built, const QString& caption, QWidget* parent)
    : PostingWindow(std::move(built), caption, parent)
{
    ServiceForm& f = form();
    const ServiceSide& side = f.side();
    // The asker is installed before anything else is done with the form, so a message raised while
    // the window is still being built already has a dialog to go to.
    dialogs_ = std::make_unique<DialogServiceAsker>(f, this);
    f.setAsker(dialogs_.get());

    auto* main = new QVBoxLayout(tabMain());
    lblCaption = new QLabel(tabMain());
    main->addWidget(lblCaption);
    tabHeader = new QTabWidget(tabMain());

    // ---- "&Geral" ----
    auto* geral = new QWidget;
    auto* g = new QGridLayout(geral);
    // A label's "&" marks the key that focuses its control.
    QLabel* last = nullptr;
    // Each call replaces `last`, and buddy() ties its widget to whatever label came last. The two
    // must stay in pairs, label first; a second label() in between would send the first label's
    // shortcut key to no control.
    auto label = [&](const char* text, int row, int col) {
        last = new QLabel(QString::fromUtf8(text), geral);
        g->addWidget(last, row, col);
    };
    auto buddy = [&](QWidget* w) {
        if (last) last->setBuddy(w);
    };
    editLancamento = new QLineEdit(geral);
    editLancamento->setReadOnly(true);
    bindLineEdit(editLancamento, QStringLiteral("ID_LANCAMENTO"));
    label("Número Interno", 0, 0);
    g->addWidget(editLancamento, 0, 1);
    buddy(editLancamento);
    editSaida = new core::TDateEdit(geral);
    bindDateEdit(editSaida, QStringLiteral("LA_SAIDA"));
    label(side.provided ? "Data S&aída" : "Data Entrada", 0, 2);
    g->addWidget(editSaida, 0, 3);
    buddy(editSaida);
    // Person code and person name are two views of one field and aren't bound by the bind helpers.
    // Both end in personTyped(), and showPosting() writes the field's value back into the two of
    // them.
    editPessoa = new QLineEdit(geral);
    editPessoa->setObjectName(QStringLiteral("comboCodRep"));
    cboFornecedor = new QComboBox(geral);
    cboFornecedor->setObjectName(QStringLiteral("comboRep"));
    // The blank entry carries 0, which is also what an empty ID_REPRESENTANTE turns into through
    // toInt(). An invoice without a person therefore lands on this entry.
    cboFornecedor->addItem(QString(), 0);
    f.qryRepresentante.first();
    // The walk moves the query's own cursor and leaves it behind the last person, so later code
    // can't count on a current record in qryRepresentante. The id is stored as an int because
    // showPosting() searches the combo with an int.
    for (int i = 0; i < f.qryRepresentante.recordCount(); ++i, f.qryRepresentante.next())
        cboFornecedor->addItem(f.qryRepresentante.fieldByName(QStringLiteral("RE_RAZAO_SOCIAL")).asString(),
                               f.qryRepresentante.fieldByName(QStringLiteral("ID_REPRESENTANTE")).value().toInt());
    label(side.provided ? "Cod. Cliente" : "Código", 1, 0);
    g->addWidget(editPessoa, 1, 1);
    buddy(editPessoa);
    label(side.provided ? "Nome Cliente" : "Nome Fornecedor", 1, 2);
    g->addWidget(cboFornecedor, 1, 3, 1, 3);
    buddy(cboFornecedor);
    lblRegime = new QLabel(geral);
    lblUf = new QLabel(geral);
    label("Regime", 2, 0);
    g->addWidget(lblRegime, 2, 1, 1, 3);
    buddy(lblRegime);
    label("UF", 2, 4);
    g->addWidget(lblUf, 2, 5);
    buddy(lblUf);
    editEspecie = new QLineEdit(geral);
    bindLineEdit(editEspecie, QStringLiteral("LA_ESPECIE"));
    editSerie = new QLineEdit(geral);
    bindLineEdit(editSerie, QStringLiteral("LA_SERIE"));
    editSubSerie = new QLineEdit(geral);
    bindLineEdit(editSubSerie, QStringLiteral("LA_SUB_SERIE"));
    label("&Espécie", 3, 0);
    g->addWidget(editEspecie, 3, 1);
    buddy(editEspecie);
    label("&Série", 3, 2);
    g->addWidget(editSerie, 3, 3);
    buddy(editSerie);
    label("S.Séri&e", 3, 4);
    g->addWidget(editSubSerie, 3, 5);
    buddy(editSubSerie);
    editNotaInicial = new QLineEdit(geral);
    bindLineEdit(editNotaInicial, QStringLiteral("LA_NOTA_FISCAL_INICIAL"));
    editNotaFinal = new QLineEdit(geral);
    bindLineEdit(editNotaFinal, QStringLiteral("LA_NOTA_FISCAL_FINAL"));
    // Two buttons in one place, one per state of the auto-increment.
    btnAutoIncremento1 = new QToolButton(geral);
    btnAutoIncremento2 = new QToolButton(geral);
    btnAutoIncremento1->setText(QStringLiteral("+"));
    btnAutoIncremento2->setText(QStringLiteral("+1"));
    for (QToolButton* b : {btnAutoIncremento1, btnAutoIncremento2}) b->setToolTip(QStringLiteral("Autoincrementar Nota Fiscal."));
    // The buttons start in the "off" state: "+" visible and "+1" hidden, matching the form's
    // autoIncrement, which starts false. The two click handlers swap the buttons and set the flag
    // together, and they must keep doing both.
    btnAutoIncremento2->hide();
    label("&Número Inicial", 4, 0);
    g->addWidget(editNotaInicial, 4, 1);
    buddy(editNotaInicial);
    label("Número Final", 4, 2);
    auto* finalBox = new QHBoxLayout;
    finalBox->addWidget(editNotaFinal);
    finalBox->addWidget(btnAutoIncremento1);
    finalBox->addWidget(btnAutoIncremento2);
    g->addLayout(finalBox, 4, 3);
    buddy(editNotaFinal);
    cboTipo = new QComboBox(geral);
    bindCombo(cboTipo, QStringLiteral("LA_TIPO"), service_values::paymentKinds());
    label("Forma Pa&gto.", 4, 4);
    g->addWidget(cboTipo, 4, 5);
    buddy(cboTipo);
    cboTipoNota = new QComboBox(geral);
    bindCombo(cboTipoNota, QStringLiteral("LA_TIPO_NOTA"), side.invoiceTypes);
    label("Tipo Nota Fiscal", 5, 0);
    g->addWidget(cboTipoNota, 5, 1, 1, 3);
    buddy(cboTipoNota);
    cboSituacao = new QComboBox(geral);
    bindCombo(cboSituacao, QStringLiteral("LA_SITUACAO"), side.situations);
    label("Situação da Nota", 5, 4);
    g->addWidget(cboSituacao, 5, 5);
    buddy(cboSituacao);
    editDataRetencao = new core::TDateEdit(geral);
    cboEcf = new QComboBox(geral);
    cboEcf->setObjectName(QStringLiteral("cboEcf"));
    // Retention date and printer share one grid cell, row 6, so just one of them may be laid out.
    // The other is hidden and, for the date, left unbound, so it can't write to the invoice.
    if (side.retention) {
        bindDateEdit(editDataRetencao, QStringLiteral("LA_DATA_RETENCAO"));
        label("Data Retenção", 6, 0);
        g->addWidget(editDataRetencao, 6, 1);
        buddy(editDataRetencao);
        cboEcf->hide();
    } else {
        // Services provided: the invoice's fiscal printer in its place.
        editDataRetencao->hide();
        bindLookupCombo(cboEcf, QStringLiteral("ID_ECF"), f.qryEcf, QStringLiteral("ID_ECF"),
                        QStringLiteral("ECF_DESCRICAO"));
        cboEcf->setToolTip(
            QStringLiteral("Selecione o ECF( Emissor de Cupom Fiscal ) no caso desta saída ter sido feita via ECF."));
        label("ECF", 6, 0);
        g->addWidget(cboEcf, 6, 1);
        buddy(cboEcf);
    }
    editDataExe = new core::TDateEdit(geral);
    bindDateEdit(editDataExe, QStringLiteral("LA_DATA_EXE_SERVICO"));
    label("Data Execução S&erviço", 6, 2);
    g->addWidget(editDataExe, 6, 3);
    buddy(editDataExe);
    cboCusto = new QComboBox(geral);
    bindLookupCombo(cboCusto, QStringLiteral("ID_CUSTO"), f.qryCentroCusto, QStringLiteral("ID_CUSTO"),
                    QStringLiteral("CU_DESCRICAO"));
    label("Centro Custo", 6, 4);
    g->addWidget(cboCusto, 6, 5);
    buddy(cboCusto);
    cboConfig = new QComboBox(geral);
    bindLookupCombo(cboConfig, QStringLiteral("ID_CONFIGURACAO_SERVICO"), f.qryConfigServico,
                    QStringLiteral("ID_CONFIGURACAO_SERVICO"), QStringLiteral("CC_DESCRICAO_CONFIGURACAO"));
    label("Conf. Servico", 7, 0);
    g->addWidget(cboConfig, 7, 1);
    buddy(cboConfig);
    cboOperacao = new QComboBox(geral);
    bindCombo(cboOperacao, QStringLiteral("LA_IND_OPERACAO"), service_values::operations());
    label("Operação", 7, 2);
    g->addWidget(cboOperacao, 7, 3);
    buddy(cboOperacao);
    cboEmitente = new QComboBox(geral);
    bindCombo(cboEmitente, QStringLiteral("LA_IND_EMITENTE"), service_values::issuers());
    label("Emitente", 7, 4);
    g->addWidget(cboEmitente, 7, 5);
    buddy(cboEmitente);
    editChave = new QLineEdit(geral);
    bindLineEdit(editChave, QStringLiteral("LA_CHAVE_NFE"));
    label("Chave NF-e", 8, 0);
    g->addWidget(editChave, 8, 1, 1, 5);
    buddy(editChave);
    editTotIss = new QLineEdit(geral);
    editTotIrrf = new QLineEdit(geral);
    editTotOutro = new QLineEdit(geral);
    for (QLineEdit* e : {editTotIss, editTotIrrf, editTotOutro}) e->setReadOnly(true);
    label("Valor ISS", 9, 0);
    g->addWidget(editTotIss, 9, 1);
    buddy(editTotIss);
    label("Valor IRRF Retido", 9, 2);
    g->addWidget(editTotIrrf, 9, 3);
    buddy(editTotIrrf);
    label("Outros", 9, 4);
    g->addWidget(editTotOutro, 9, 5);
    buddy(editTotOutro);
    // Not bound to the field like its neighbours: a typed amount has to go through
    // defTableLA_VALOR_CONTABILSetText(), which gets the raw text. The box's modified flag tells a
    // typed amount from one written by showPosting().
    editValorContabil = new QLineEdit(geral);
    editValorContabil->setObjectName(QStringLiteral("editValorContabil"));
    label("&Valor Contábil", 10, 0);
    g->addWidget(editValorContabil, 10, 1);
    buddy(editValorContabil);
    // Cancellation or loss: typed only while the situation is "C" or "E".
    cboMotivo = new QComboBox(geral);
    cboMotivo->setObjectName(QStringLiteral("cboMotivo"));
    editDataPublicacao = new core::TDateEdit(geral);
    editOcorrencia = new QLineEdit(geral);
    // The reason combo is laid out here but not bound, since its entries change with the invoice's
    // situation; showProvided() refills it and its own handler writes LA_MOTIVO_CANC. The labels
    // are remembered so that they can be greyed together with their boxes.
    if (side.provided) {
        label("Motivo Cancelamento/Extravio", 11, 0);
        lblMotivo = last;
        g->addWidget(cboMotivo, 11, 1, 1, 3);
        buddy(cboMotivo);
        bindDateEdit(editDataPublicacao, QStringLiteral("LA_DATA_PUBLICACAO"));
        label("Data Publicação", 12, 0);
        lblPublicacao = last;
        g->addWidget(editDataPublicacao, 12, 1);
        buddy(editDataPublicacao);
        bindLineEdit(editOcorrencia, QStringLiteral("LA_NUM_OCORRENCIA"));
        label("Num. Ocorrencia", 12, 2);
        lblOcorrencia = last;
        g->addWidget(editOcorrencia, 12, 3);
        buddy(editOcorrencia);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{cboMotivo, editDataPublicacao, editOcorrencia}) w->hide();
    }
    tabHeader->addTab(geral, QStringLiteral("&Geral"));

    // ---- "&SPED Pis/Cofins" ----
    auto* sped = new QWidget;
    auto* sf = new QFormLayout(sped);
    editBasePis = new QLineEdit(sped);
    editValorPis = new QLineEdit(sped);
    editBaseCofins = new QLineEdit(sped);
    editValorCofins = new QLineEdit(sped);
    editPisRet = new QLineEdit(sped);
    editCofinsRet = new QLineEdit(sped);
    const std::pair<QLineEdit*, const char*> spedBoxes[] = {
        {editBasePis, "LA_BASE_PIS"},       {editValorPis, "LA_VALOR_PIS"},     {editBaseCofins, "LA_BASE_COFINS"},
        {editValorCofins, "LA_VALOR_COFINS"}, {editPisRet, "LA_VALOR_PIS_RET"}, {editCofinsRet, "LA_VALOR_COFINS_RET"}};
    const char* spedLabels[] = {"Base PIS", "Valor PIS", "Base COFINS", "Valor COFINS", "Valor PIS Retido",
                                "Valor COFINS Retido"};
    // The two arrays run in parallel, so a box, its field and its label must keep the same
    // position. The first four, bases and values, are read-only; the last two, the withheld
    // amounts, can be typed. Reordering the arrays would also change which boxes are locked.
    for (int i = 0; i < 6; ++i) {
        bindNumberEdit(spedBoxes[i].first, QLatin1String(spedBoxes[i].second), 2);
        if (i < 4) spedBoxes[i].first->setReadOnly(true);
        sf->addRow(QString::fromUtf8(spedLabels[i]), spedBoxes[i].first);
    }
    tabHeader->addTab(sped, QStringLiteral("&SPED Pis/Cofins"));

    // ---- "&EFD Reinf R4000" ----
    auto* reinf = new QWidget;
    auto* rv = new QVBoxLayout(reinf);
    auto* rf = new QGridLayout;
    editNatureza = new QLineEdit(reinf);
    editNatureza->setReadOnly(true);
    editNatureza->setObjectName(QStringLiteral("editNatureza"));
    btnNatureza = new QPushButton(reinf);  // its picture comes at the first display
    btnNatureza->setObjectName(QStringLiteral("btnNatureza"));
    lblNatureza = new QLabel(reinf);
    lblNatureza->setWordWrap(true);
    rf->addWidget(new QLabel(QStringLiteral("Natureza de Remdimento"), reinf), 0, 0);
    rf->addWidget(editNatureza, 0, 1);
    rf->addWidget(btnNatureza, 0, 2);
    rf->addWidget(lblNatureza, 0, 3);
    editDataPagamento = new core::TDateEdit(reinf);
    editDataPagamento->setObjectName(QStringLiteral("editDataPagamento"));
    rf->addWidget(new QLabel(QStringLiteral("Data Pagamento"), reinf), 1, 0);
    rf->addWidget(editDataPagamento, 1, 1);
    editObs = new QLineEdit(reinf);
    // A line edit cuts any text at its maximum length, text set by the program included. An
    // observation longer than 200 characters would thus be shown shortened and, once the box is
    // edited, kept shortened.
    editObs->setMaxLength(200);
    rf->addWidget(new QLabel(QStringLiteral("Obs"), reinf), 2, 0);
    rf->addWidget(editObs, 2, 1, 1, 3);
    editRecibo = new QLineEdit(reinf);
    editRecibo->setReadOnly(true);
    rf->addWidget(new QLabel(QStringLiteral("Número Recibo"), reinf), 3, 0);
    rf->addWidget(editRecibo, 3, 1, 1, 2);
    btnRemoverNatureza = new QPushButton(QStringLiteral("Remover Natureza de Rendimento"), reinf);
    rf->addWidget(btnRemoverNatureza, 3, 3);
    rf->setColumnStretch(3, 1);
    rv->addLayout(rf);
    pnlNatureza = new QGroupBox(QStringLiteral("Tabelas de Codigos Natureza de Rendimentos"), reinf);
    auto* pv = new QVBoxLayout(pnlNatureza);
    auto* ph = new QHBoxLayout;
    editCodigoNatureza = new QLineEdit(pnlNatureza);
    editCodigoNatureza->setToolTip(QStringLiteral("Para desativar o filtro deixe em branco e aperte [ENTER]"));
    btnFecharNatureza = new QToolButton(pnlNatureza);
    btnFecharNatureza->setText(QStringLiteral("X"));
    ph->addWidget(editCodigoNatureza);
    ph->addStretch(1);
    ph->addWidget(btnFecharNatureza);
    pv->addLayout(ph);
    gridNatureza = makeGrid({QStringLiteral("Código"), QStringLiteral("Natureza de Rendimento")}, pnlNatureza);
    gridNatureza->horizontalHeader()->setStretchLastSection(true);
    pv->addWidget(gridNatureza);
    pnlNatureza->hide();
    rv->addWidget(pnlNatureza, 1);
    // Without the retention side the page isn't added but becomes a hidden child of the window.
    // Its controls stay alive for showReinf(), which fills them on both sides, and are destroyed
    // with the window.
    if (side.retention) tabHeader->addTab(reinf, QStringLiteral("&EFD Reinf R4000"));
    else reinf->setParent(this), reinf->hide();
    main->addWidget(tabHeader);

    // ---- Lines ----
    Notebook1 = new QTabWidget(tabMain());
    auto* impostos = new QWidget;
    auto* iv = new QVBoxLayout(impostos);
    auto* editor = new QHBoxLayout;
    cboImposto = new QComboBox(impostos);
    cboImposto->setObjectName(QStringLiteral("cboImposto"));
    // Entry 0 stands for "no tax". A line whose tax isn't in this list, for example an imported
    // one, also falls back to this blank entry when it is loaded into the editor, because the
    // searches clamp a failed find to index 0.
    cboImposto->addItem(QString(), 0);
    for (const TaxInfo& t : f.lines().taxes()) cboImposto->addItem(t.description, t.id);
    editBase = new QLineEdit(impostos);
    editAliq = new QLineEdit(impostos);
    editImpostoValor = new QLineEdit(impostos);
    editIsentas = new QLineEdit(impostos);
    editOutras = new QLineEdit(impostos);
    editObservacao = new QLineEdit(impostos);
    editObservacao->setMaxLength(100);
    // These boxes have no labels, so the hint is set both as placeholder and as tooltip: the
    // placeholder disappears as soon as a value is in the box, the tooltip stays. The note gets
    // twice the stretch of the amounts.
    const std::pair<QLineEdit*, const char*> hints[] = {{editBase, "Base"},          {editAliq, "Aliq%"},
                                                        {editImpostoValor, "Vl. Imposto"}, {editIsentas, "Vl. Isentas"},
                                                        {editOutras, "Vl. Outras"},   {editObservacao, "Observação"}};
    editor->addWidget(cboImposto, 2);
    for (const auto& [box, hint] : hints) {
        box->setPlaceholderText(QString::fromUtf8(hint));
        box->setToolTip(QString::fromUtf8(hint));
        editor->addWidget(box, box == editObservacao ? 2 : 1);
    }
    btnIncluirItem = new QPushButton(QStringLiteral("Incluir"), impostos);
    btnAlterarItem = new QPushButton(QStringLiteral("Alterar"), impostos);
    btnExcluirItem = new QPushButton(QStringLiteral("Excluir"), impostos);
    for (QPushButton* b : {btnIncluirItem, btnAlterarItem, btnExcluirItem}) editor->addWidget(b);
    iv->addLayout(editor);
    GridItem = makeGrid({QStringLiteral("Imposto"), QStringLiteral("Base"), QStringLiteral("Aliq%"),
                         QStringLiteral("Vl. Imposto"), QStringLiteral("Vl. Isentas"), QStringLiteral("Vl. Outras"),
                         QStringLiteral("Observação"), QStringLiteral("Vl.Contabil")},
                        impostos);
    GridItem->setObjectName(QStringLiteral("GridItem"));
    // The tax-value title is a button: the discount prompt.
    GridItem->horizontalHeaderItem(ColImposto_Valor)->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    iv->addWidget(GridItem, 1);
    Notebook1->addTab(impostos, QStringLiteral("Impostos"));

    auto* detalhe = new QWidget;
    auto* dv = new QVBoxLayout(detalhe);
    auto* de = new QHBoxLayout;
    cboServico = new QComboBox(detalhe);
    fillProductCombo(cboServico, f.qryProduto);
    editValorItem = new QLineEdit(detalhe);
    editValorItem->setPlaceholderText(QStringLiteral("Valor Item"));
    cboCstPis = new QComboBox(detalhe);
    cboCstCofins = new QComboBox(detalhe);
    // PIS and COFINS share one table of situation codes but have a combo each, since
    // addDetailRow() writes them to two separate fields.
    fillCombo(cboCstPis, service_values::pisCofinsSituations());
    fillCombo(cboCstCofins, service_values::pisCofinsSituations());
    cboCstPis->setToolTip(QStringLiteral("CST PIS"));
    cboCstCofins->setToolTip(QStringLiteral("CST COFINS"));
    cboOrigem = new QComboBox(detalhe);
    fillCombo(cboOrigem, service_values::creditOrigins());
    cboNatBase = new QComboBox(detalhe);
    fillCombo(cboNatBase, service_values::creditBases());
    cboNatBase->setToolTip(QStringLiteral("Natureza da Base de Crédito"));
    btnIncluirServico = new QPushButton(QStringLiteral("Incluir"), detalhe);
    de->addWidget(new QLabel(QStringLiteral("Serviço"), detalhe));
    de->addWidget(cboServico, 2);
    de->addWidget(editValorItem, 1);
    for (QComboBox* c : {cboCstPis, cboCstCofins, cboOrigem, cboNatBase}) {
        // A combo's preferred width follows its longest entry, and the "code - text" entries can
        // be long. The cap keeps the four of them from squeezing out the service combo and the
        // value box.
        c->setMaximumWidth(180);
        de->addWidget(c, 1);
    }
    de->addWidget(btnIncluirServico);
    dv->addLayout(de);
    GridServico = makeGrid({QStringLiteral("Serviço"), QStringLiteral("Valor Item"), QStringLiteral("Base PIS"),
                            QStringLiteral("Aliq. PIS"), QStringLiteral("Valor PIS"), QStringLiteral("Base COFINS"),
                            QStringLiteral("Aliq. COFINS"), QStringLiteral("Valor COFINS"), QStringLiteral("CST PIS"),
                            QStringLiteral("CST COFINS")},
                           detalhe);
    dv->addWidget(GridServico, 1);
    Notebook1->addTab(detalhe, QStringLiteral("Detalhamento Pis/Cofins"));
    // The cost-centre apportionment comes with the invoice and is only shown here.
    GridRateio = makeGrid({QStringLiteral("Centro Custo"), QStringLiteral("Conf. Servico"),
                           QStringLiteral("Valor Contábil")},
                          Notebook1);
    GridRateio->setObjectName(QStringLiteral("GridRateio"));
    GridRateio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Notebook1->addTab(GridRateio, QStringLiteral("Rateio"));
    // The instalments of the withheld amount (services provided).
    tabParcela = new QWidget;
    auto* pv2 = new QVBoxLayout(tabParcela);
    auto* pe = new QHBoxLayout;
    editParcelaData = new core::TDateEdit(tabParcela);
    editParcelaData->setObjectName(QStringLiteral("editParcelaData"));
    editParcelaValor = new QLineEdit(tabParcela);
    editParcelaValor->setPlaceholderText(QStringLiteral("Valor Pago"));
    btnIncluirParcela = new QPushButton(QStringLiteral("Incluir"), tabParcela);
    pe->addWidget(new QLabel(QStringLiteral("Data Pagamento"), tabParcela));
    pe->addWidget(editParcelaData);
    pe->addWidget(new QLabel(QStringLiteral("Valor Pago"), tabParcela));
    pe->addWidget(editParcelaValor);
    pe->addWidget(btnIncluirParcela);
    pe->addStretch(1);
    pv2->addLayout(pe);
    GridParcela = makeGrid({QStringLiteral("Data Pagamento"), QStringLiteral("Valor Pago")}, tabParcela);
    GridParcela->setObjectName(QStringLiteral("GridParcela"));
    pv2->addWidget(GridParcela, 1);
    // As with the Reinf page, the side that doesn't use the instalments keeps the page as a hidden
    // child, so GridParcela and its boxes exist on both sides and can be given to the form and to
    // the event filter below.
    if (side.provided) Notebook1->addTab(tabParcela, QStringLiteral("Parcelamento Retenção"));
    else tabParcela->setParent(this), tabParcela->hide();
    f.instalmentControl = GridParcela;
    f.printerControl = cboEcf;
    f.reasonControl = cboMotivo;
    main->addWidget(Notebook1, 1);

    // ---- Page "Registro [ R2010 ]" (services provided: "Registro [ R2020 ]") ----
    tabR2010 = new QWidget;
    tabR2010->setObjectName(QStringLiteral("tabR2010"));
    auto* r2 = new QVBoxLayout(tabR2010);
    GridR2010 = makeGrid({side.provided ? QStringLiteral("Tomador") : QStringLiteral("Prestador"),
                          side.provided ? QStringLiteral("CNPJ / CPF Tomador") : QStringLiteral("CNPJ / CPF Prestador"),
                          QStringLiteral("Número Recibo"), QStringLiteral("Apuração"), QStringLiteral("Número Nota"),
                          QStringLiteral("Data Emissao"), QStringLiteral("Tipo de Envio")},
                         tabR2010);
    r2->addWidget(GridR2010);
    pageControl()->addTab(tabR2010, QStringLiteral("Registro [ %1 ]").arg(side.reinfTable));

    // The search grid's menu.
    acImportarR2010 = new QAction(QStringLiteral("Importar Notas para Reinf [ %1 ]").arg(side.reinfTable), this);
    // The grid belongs to the base window and is found by its object name; if there is none, the
    // import action gets no menu but the window still works. With this policy Qt shows the
    // widget's own actions as its context menu.
    if (auto* grid = tabLocate()->findChild<QTableWidget*>(QStringLiteral("gridLocate"))) {
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addAction(acImportarR2010);
    }
    // The import covers the dates of the search panel, whatever rows the last search left in the
    // grid. If a date box isn't found, the start falls back to periodDay(false) and the end to
    // periodDay(true) of the working period.
    connect(acImportarR2010, &QAction::triggered, this, [this] {
        act([this] {
            auto* from = tabLocate()->findChild<QDateEdit*>(QStringLiteral("def_datInicial"));
            auto* to = tabLocate()->findChild<QDateEdit*>(QStringLiteral("def_datFinal"));
            const QDate start = from ? from->date() : form().context().working.periodDay(false);
            const QDate end = to ? to->date() : form().context().working.periodDay(true);
            form().ImportarNotasR2010(start, end);
        });
    });
    // Locating an invoice returns to its general tab.
    if (QAction* locate = action(QStringLiteral("acLocate")))
        connect(locate, &QAction::triggered, this, [this] { tabHeader->setCurrentIndex(0); });
    // The search grid is filled anew by every search and every title click; its titles are set each time,
    // so the rows are decorated once the filling is over.
    lblImportados = new QLabel(QStringLiteral("Lançamentos Importados"), tabLocate());
    lblImportados->setObjectName(QStringLiteral("lblImportados"));
    lblImportados->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: blue; padding: 2px 6px; }"));
    lblImportados->setVisible(false);
    if (tabLocate()->layout()) tabLocate()->layout()->addWidget(lblImportados);
    if (auto* grid = tabLocate()->findChild<QTableWidget*>(QStringLiteral("gridLocate"))) {
        // Filling the grid sends this signal again for every title that is set. The first one
        // schedules the decoration and raises decoratePending_, the others return at once: eight
        // titles give one pass. The zero timer fires when control is back in the event loop, after
        // the filling, and is dropped if the window is gone by then.
        connect(grid->model(), &QAbstractItemModel::headerDataChanged, this, [this] {
            if (decoratePending_) return;
            decoratePending_ = true;
            QTimer::singleShot(0, this, [this] { decorateLocateGrid(); });
        });
        connect(grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { showImportedLegend(row); });
        // The base form loads the picked invoice after its own page change: its lines, detail rows,
        // apportionment and caption are shown once it is loaded.
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { showPosting(); });
    }

    core::TSysTable& t = f.defTable;
    // Ties fields to the control where each is typed, so that a validation command knows its
    // control. A field with no command is passed over, so the list may name fields that aren't
    // validated on one of the sides.
    const std::pair<const char*, QObject*> controls[] = {
        {"ID_REPRESENTANTE", editPessoa},       {"LA_ESPECIE", editEspecie},   {"LA_SERIE", editSerie},
        {"LA_NOTA_FISCAL_INICIAL", editNotaInicial}, {"LA_NOTA_FISCAL_FINAL", editNotaFinal},
        {"LA_SAIDA", editSaida},                {"LA_TIPO", cboTipo}};
    for (const auto& [field, control] : controls)
        if (core::TValidCommand* c = t.commandFor(QLatin1String(field))) c->control = control;
    f.dateControl = editSaida;
    f.finalNumberControl = editNotaFinal;

    // editingFinished also comes when the box loses focus, so leaving the box with Tab or the
    // mouse counts as typing the person. Enter is taken by the event filter and reaches
    // personTyped() through keyOnHeader().
    connect(editPessoa, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) personTyped();
    });
    // activated is sent for a choice made by the user and not for setCurrentIndex(), so a refresh
    // doesn't come through here. The chosen id is copied into the code box first because
    // personTyped() is the common path for both ways of entry; the blank entry puts "0" there.
    connect(cboFornecedor, &QComboBox::activated, this, [this](int index) {
        if (showing_) return;
        editPessoa->setText(QString::number(cboFornecedor->itemData(index).toInt()));
        personTyped();
    });
    connect(editValorContabil, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box without typing must not submit the amount again, hence the modified
        // test. The flag is cleared before the call, so a second editingFinished, such as one
        // caused by a message box taking the focus, finds nothing to do. The text is copied
        // because the call may lead to a refresh of the box.
        if (showing_ || !editValorContabil->isModified()) return;
        editValorContabil->setModified(false);
        const QString text = editValorContabil->text();
        act([&] { form().defTableLA_VALOR_CONTABILSetText(text); });
    });
    connect(btnAutoIncremento1, &QToolButton::clicked, this, [this] {
        btnAutoIncremento1->hide();
        btnAutoIncremento2->show();
        form().autoIncrement = true;
    });
    connect(btnAutoIncremento2, &QToolButton::clicked, this, [this] {
        btnAutoIncremento2->hide();
        btnAutoIncremento1->show();
        form().autoIncrement = false;
    });
    // Looks up the rate for the chosen tax. The rate already in the box goes in with the line, so
    // it is what remains if ValorAliquota() doesn't change it. Writing the box by program sends no
    // textEdited, so the tax value isn't recalculated here.
    connect(cboImposto, &QComboBox::activated, this, [this](int) {
        TaxLine l;
        l.taxId = cboImposto->currentData().toInt();
        l.rate = money(editAliq);
        form().ValorAliquota(l);
        editAliq->setText(moneyText(l.rate));
    });
    // The tax value follows base and rate as they are typed.
    for (QLineEdit* box : {editBase, editAliq})
        connect(box, &QLineEdit::textEdited, this, [this] {
            // With a rate of zero or an empty rate box the tax value is left as it stands, so an
            // amount entered by hand for a tax without a rate isn't wiped while the base is typed.
            // The result is written with setText(), which leaves the box unmodified;
            // postEditedLine() relies on that.
            const Currency rate = money(editAliq);
            if (rate > Currency()) editImpostoValor->setText(moneyText(serviceLineTax(money(editBase), rate)));
        });
    connect(btnIncluirItem, &QPushButton::clicked, this, [this] { act([this] { postEditedLine(-1); }); });
    connect(btnAlterarItem, &QPushButton::clicked, this, [this] { act([this] { postEditedLine(GridItem->currentRow()); }); });
    // The row is taken and checked before the question, so nothing is asked when no line is
    // selected. It is used directly as the engine's line index.
    connect(btnExcluirItem, &QPushButton::clicked, this, [this] {
        const int row = GridItem->currentRow();
        if (row >= 0 && core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?")))
            act([&] { form().DeleteLine(row); });
    });
    // Loads the selected line into the editor. During a refresh the signal is ignored, otherwise
    // rebuilding the grid would overwrite what is being typed. A row of -1, sent when the
    // selection is cleared, and a row beyond the engine's lines are ignored too. Clearing the
    // modified flags marks the values as loaded rather than typed, which postEditedLine() later
    // asks about.
    connect(GridItem, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (showing_ || row < 0 || row >= static_cast<int>(form().lines().lines().size())) return;
        const TaxLine& l = form().lines().lines()[static_cast<std::size_t>(row)];
        cboImposto->setCurrentIndex(std::max(0, cboImposto->findData(l.taxId)));
        editBase->setText(moneyText(l.base));
        editAliq->setText(moneyText(l.rate));
        editImpostoValor->setText(moneyText(l.tax));
        editIsentas->setText(moneyText(l.exempt));
        editOutras->setText(moneyText(l.other));
        editObservacao->setText(l.note);
        for (QLineEdit* e : {editBase, editAliq, editImpostoValor}) e->setModified(false);
    });
    connect(GridItem->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridItemTitleButtonClick(column); });
    connect(btnIncluirServico, &QPushButton::clicked, this, [this] { act([this] { addDetailRow(); }); });

    // The income nature.
    connect(tabHeader, &QTabWidget::currentChanged, this, [this](int index) {
        act([&] {
            // Page 2 is the Reinf page, which is added only on the retention side; elsewhere the
            // header has two pages and the flag stays false. The form looks at the flag after an
            // invoice's save to decide whether the row is written. The stored row is read just in
            // Browse state, so that values typed during an edit aren't replaced by switching tabs.
            form().r4000Showing = index == 2;
            if (form().r4000Showing && form().defTable.state() == core::DataSetState::Browse) form().OpenR4000();
        });
    });
    connect(btnNatureza, &QPushButton::clicked, this, [this] {
        act([this] {
            // The current code is placed in the filter box but the list is opened with filter 0,
            // so all natures are shown. The code begins to filter when Enter is pressed in that
            // box.
            const int code = form().r4000().natRend;
            editCodigoNatureza->setText(code > 0 ? QString::number(code) : QString());
            fillNatures(0);
            pnlNatureza->show();
            gridNatureza->setFocus();
        });
    });
    connect(btnFecharNatureza, &QToolButton::clicked, pnlNatureza, &QWidget::hide);
    connect(editCodigoNatureza, &QLineEdit::returnPressed, this, [this] {
        // An empty box or one without a number converts to 0, and Natures() filters only from 1
        // upwards, so both bring the whole list back.
        act([this] { fillNatures(editCodigoNatureza->text().trimmed().toInt()); });
    });
    connect(gridNatureza, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pickNatureRow(row); });
    connect(btnRemoverNatureza, &QPushButton::clicked, this, [this] { act([this] { form().RemoveNature(); }); });
    connect(editDataPagamento, &QLineEdit::editingFinished, this, [this] {
        if (showing_) return;
        // The date goes into the form's pending row in memory and nothing is written to the
        // database here. The row is stored by the form after the invoice's save. The observation
        // below works the same way.
        form().r4000().dtfg = editDataPagamento->date();
    });
    connect(editObs, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) form().r4000().observ = editObs->text();
    });
    connect(pageControl(), &QTabWidget::currentChanged, this, [this](int) {
        // The staged rows are read anew each time this page comes to the front, so an import
        // started from the search page shows up without a refresh button.
        if (pageControl()->currentWidget() == tabR2010) act([this] { fillR2010(); });
    });

    // Services provided: the reason of a cancellation or loss, the instalments.
    connect(cboMotivo, &QComboBox::activated, this, [this](int index) {
        if (showing_) return;
        const QString code = cboMotivo->itemData(index).toString();
        // A reason picked while browsing opens the invoice for editing first. The second test is
        // needed because EditRecord() may leave the table in Browse, and then the field must not
        // be touched. The blank entry is stored as null and not as an empty code.
        act([&] {
            if (form().defTable.state() == core::DataSetState::Browse) form().EditRecord();
            if (form().defTable.isEditing())
                form().defTable.fieldByName(QStringLiteral("LA_MOTIVO_CANC"))
                    .setValue(code.isEmpty() ? db::Value() : db::Value(code));
        });
    });
    // The list of reasons and the enabled state of the cancellation boxes depend on the situation,
    // so a new choice needs a repaint even before the invoice is saved.
    connect(cboSituacao, &QComboBox::activated, this, [this](int) { showPosting(); });
    connect(btnIncluirParcela, &QPushButton::clicked, this, [this] {
        act([this] {
            // An empty or unreadable amount is passed on as zero, leaving the decision to the
            // form. The box is cleared after the call, so an exception from AppendInstalment()
            // leaves the typed amount in place for correction.
            const std::optional<Currency> value = moneyValue(editParcelaValor);
            form().AppendInstalment(editParcelaData->date(), value.value_or(Currency()));
            editParcelaValor->clear();
        });
    });

    // Widgets whose Enter, Insert or Delete keys get a meaning of their own in eventFilter(). A
    // widget missing from this list never reaches that code, so a new key rule needs an entry here
    // as well.
    for (QWidget* w : std::initializer_list<QWidget*>{editPessoa, editEspecie, editSerie, editSubSerie, editNotaInicial,
                                                      editNotaFinal, editSaida, editValorContabil, GridItem,
                                                      GridServico, GridR2010, gridNatureza, GridParcela})
        w->installEventFilter(this);

    // The bound boxes are refreshed by showRecord(), the rest by showPosting(). On an invoice
    // without lines the line editor is then filled with the values for a new line; with lines
    // present it keeps what it holds.
    logic().onRecordChanged = [this] {
        showRecord();
        showPosting();
        if (form().lines().lines().empty()) showNewLine();
    };
    // The invoice's state decides whether its instalments are typed.
    const auto actions = logic().onActionsChanged;
    // The handler already installed is kept in `actions` and called first; replacing it outright
    // would stop the base window's own updates of its actions. It may be empty, hence the test.
    logic().onActionsChanged = [this, actions] {
        if (actions) actions();
        if (form().side().provided) enableInstalments();
    };
    // The regime has to be read before the first showPosting(), because showReinf() uses it to
    // decide whether the payment date can be typed.
    f.ReadRegimeContabil();
    showRecord();
    showPosting();
}

void ServiceWindow::showEvent(QShowEvent* event)
{
    // A window can be shown many times; the flag limits loading the icon to the first display.
    if (!natureIconLoaded_) {
        natureIconLoaded_ = true;
        btnNatureza->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    }
    core::TDlgDefault::showEvent(event);
}

// dialogs_ is a member of this class and is destroyed before the base class, to which the form was
// handed. Without this call the form would keep a pointer to a destroyed asker during the rest of
// the teardown.
ServiceWindow::~ServiceWindow() { form().setAsker(nullptr); }

// Replaces the dialogs by another asker, which the caller keeps alive. Null brings the window's
// own dialogs back, so the form is left without an asker only in the destructor.
void ServiceWindow::setAsker(ServicePostingAsker* asker) { form().setAsker(asker ? asker : dialogs_.get()); }

// Copies the form's state into the controls that the bind helpers don't serve. showing_ is up for
// the whole run, because filling combos and grids sends signals that would otherwise be taken for
// user input. Boxes that have the focus are skipped where the user may be in the middle of typing.
void ServiceWindow::showPosting()
{
    showing_ = true;
    ServiceForm& f = form();
    const core::TSysTable& t = f.defTable;
    lblCaption->setText(f.RecordCaption());
    setWindowTitle(f.RecordCaption());
    if (!editPessoa->hasFocus()) editPessoa->setText(fieldText(t, "ID_REPRESENTANTE"));
    const int person = fieldText(t, "ID_REPRESENTANTE").toInt();
    cboFornecedor->setCurrentIndex(std::max(0, cboFornecedor->findData(person)));
    // Both numbers are rewritten through NumberText() so that they appear with seven digits, 123
    // as 0000123. This has to come after showRecord(), which fills the bound boxes.
    for (auto [edit, field] : {std::pair{editNotaInicial, "LA_NOTA_FISCAL_INICIAL"}, std::pair{editNotaFinal, "LA_NOTA_FISCAL_FINAL"}})
        if (!edit->hasFocus())
            if (const core::TField* number = t.findField(QLatin1String(field)))
                edit->setText(ServiceForm::NumberText(number->value()));
    lblRegime->setText(fieldText(t, "RE_DESCRICAO"));
    lblUf->setText(fieldText(t, "ID_UF"));
    if (!editValorContabil->hasFocus()) editValorContabil->setText(fieldText(t, "LA_VALOR_CONTABIL"));
    editTotIss->setText(fieldText(t, "LA_TOT_ISS"));
    editTotIrrf->setText(fieldText(t, "LA_TOT_IRPF"));
    editTotOutro->setText(fieldText(t, "LA_TOT_OUTRO"));
    showLines();
    showDetails();
    showRateio();
    showReinf();
    showProvided();
    showing_ = false;
}

// Fills the controls that exist for services provided: the reason list, the cancellation boxes and
// the instalments. It returns at once for services taken, where those controls are hidden.
void ServiceWindow::showProvided()
{
    ServiceForm& f = form();
    if (!f.side().provided) return;
    // The reasons of the situation shown, with the current one chosen.
    const QString reason = fieldText(f.defTable, "LA_MOTIVO_CANC");
    // The list is rebuilt on every refresh because it depends on the situation. An entry "2=Abc"
    // shows "Abc" and carries "2". If the stored reason isn't among those of the current
    // situation, findData() gives -1 and the blank entry is chosen; the field itself is left
    // alone.
    cboMotivo->clear();
    cboMotivo->addItem(QString(), QString());
    for (const QString& item : f.CancelReasons()) {
        const int eq = item.indexOf(QLatin1Char('='));
        cboMotivo->addItem(item.mid(eq + 1), item.left(eq));
    }
    cboMotivo->setCurrentIndex(std::max(0, cboMotivo->findData(reason)));
    const bool cancel = f.CancellationEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{cboMotivo, editDataPublicacao, editOcorrencia, lblMotivo,
                                                      lblPublicacao, lblOcorrencia})
        if (w) w->setEnabled(cancel);
    core::TDetailQuery& d = f.qryParcela;
    // A query that isn't open gives an empty grid instead of old rows. Grid row r is the r-th
    // record, a match that DeleteInstalment() depends on when the event filter passes it a row
    // number.
    GridParcela->setRowCount(d.active() ? d.recordCount() : 0);
    if (d.active()) {
        d.first();
        for (int r = 0; r < d.recordCount(); ++r, d.next()) {
            const core::TField& payment = d.fieldByName(QStringLiteral("PR_PAGAMENTO"));
            GridParcela->setItem(r, 0, new QTableWidgetItem(payment.isNull() ? QString()
                                                            : payment.value().toDate().toString(QStringLiteral("dd/MM/yyyy"))));
            auto* value = new QTableWidgetItem(fieldText(d, "PR_VALOR"));
            value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridParcela->setItem(r, 1, value);
        }
    }
    enableInstalments();
}

// Kept apart from showProvided() because starting or ending an edit changes the actions without
// necessarily changing the record; the onActionsChanged handler calls this alone and the grid
// isn't rebuilt.
void ServiceWindow::enableInstalments()
{
    // Instalments are typed only while the invoice is.
    const bool typing = form().defTable.isEditing();
    for (QWidget* w : std::initializer_list<QWidget*>{GridParcela, editParcelaData, editParcelaValor, btnIncluirParcela})
        w->setEnabled(typing);
}

// Rebuilds the tax grid from the engine, one row per line in the engine's order; the row number is
// later passed back as the index to PostLine(), DeleteLine() and DiscountTax().
void ServiceWindow::showLines()
{
    const std::vector<TaxLine>& lines = form().lines().lines();
    // The selection is remembered by row number and restored at the end if that row still exists.
    // With showing_ up the restore doesn't reload the line editor, so half-typed values survive a
    // refresh.
    const int current = GridItem->currentRow();
    GridItem->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const TaxLine& l = lines[static_cast<std::size_t>(r)];
        const TaxInfo* tax = form().lines().tax(l.taxId);
        // A tax of the regime not shown on these invoices (an imported line)
        // still shows its name, not its number.
        QString name = tax ? tax->description : QString::number(l.taxId);
        if (!tax)
            for (const db::Row& row : form().fiscal().RegimeDe(form().context().working).todos)
                if (row.value(QStringLiteral("ID_IMPOSTO")).toInt() == l.taxId)
                    name = row.value(QStringLiteral("IM_DESCRICAO")).toString().trimmed();
        const QString cells[] = {name, moneyText(l.base), moneyText(l.rate),
                                 moneyText(l.tax), moneyText(l.exempt), moneyText(l.other), l.note,
                                 moneyText(l.accountingValue)};
        for (int c = 0; c < 8; ++c) GridItem->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (current >= 0 && current < GridItem->rowCount()) GridItem->setCurrentCell(current, 0);
    // The buttons need just an open table and not an edit in progress, since the form's line
    // methods put the header into edit themselves.
    const bool editable = form().defTable.active();
    for (QWidget* w : std::initializer_list<QWidget*>{btnIncluirItem, btnAlterarItem, btnExcluirItem, btnIncluirServico})
        w->setEnabled(editable);
}

// Rebuilds the PIS/COFINS grid by walking the detail query, which moves its cursor. Column 0 shows
// the service's name taken from the service combo; a product missing from that combo keeps its
// number, so the row can still be recognised.
void ServiceWindow::showDetails()
{
    core::TDetailQuery& d = form().qryItemServico;
    const char* columns[] = {"ID_PRODUTO",     "IT_VALOR",       "IT_BASE_PIS",     "IT_ALIQ_PIS",
                             "IT_VALOR_PIS",   "IT_BASE_COFINS", "IT_ALIQ_COFINS",  "IT_VALOR_COFINS",
                             "IT_SITUACAO_TRIB_PIS", "IT_SITUACAO_TRIB_COFINS"};
    GridServico->setRowCount(d.active() ? d.recordCount() : 0);
    if (!d.active()) return;
    d.first();
    for (int r = 0; r < d.recordCount(); ++r, d.next())
        for (int c = 0; c < 10; ++c) {
            QString text = fieldText(d, columns[c]);
            if (c == 0) {
                const int i = cboServico->findData(text.toInt());
                if (i >= 0) text = cboServico->itemText(i);
            }
            GridServico->setItem(r, c, new QTableWidgetItem(text));
        }
}

// Shows the apportionment rows, with names in place of ids. The names come from the header's
// combos, whose entries are searched with a 64-bit number as key; an id that isn't found is shown
// as it is.
void ServiceWindow::showRateio()
{
    core::TDetailQuery& d = form().qryRateio;
    GridRateio->setRowCount(d.active() ? d.recordCount() : 0);
    if (!d.active()) return;
    auto named = [](QComboBox* box, const QString& code) {
        const int i = box->findData(QVariant(qlonglong(code.toLongLong())));
        return i >= 0 ? box->itemText(i) : code;
    };
    d.first();
    for (int r = 0; r < d.recordCount(); ++r, d.next()) {
        GridRateio->setItem(r, 0, new QTableWidgetItem(named(cboCusto, fieldText(d, "ID_CUSTO"))));
        GridRateio->setItem(r, 1, new QTableWidgetItem(named(cboConfig, fieldText(d, "ID_CONFIGURACAO_SERVICO"))));
        auto* value = new QTableWidgetItem(fieldText(d, "LA_VALOR_CONTABIL"));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridRateio->setItem(r, 2, value);
    }
}

void ServiceWindow::showReinf()
{
    ServiceForm& f = form();
    const R4000Row& row = f.r4000();
    editNatureza->setText(row.natRend > 0 ? QString::number(row.natRend) : QString());
    QString natureText;
    // The row holds the nature's code alone, so its text is fetched here on each refresh. Without
    // a code, or with the second connection closed, no query is made and the label stays empty.
    if (row.natRend > 0 && f.reinf().available()) {
        const std::vector<NatureCode> n = f.reinf().Natures(row.natRend);
        if (!n.empty()) natureText = n.front().text;
    }
    lblNatureza->setText(natureText);
    if (!editDataPagamento->hasFocus()) editDataPagamento->setDate(row.dtfg);
    if (!editObs->hasFocus()) editObs->setText(row.observ);
    editRecibo->setText(row.receipt);
    // Under the accrual regime the payment date is the invoice's own.
    const bool cash = f.RegimeContabil() == 0;
    // Regime 0 is cash: the payment date is independent and can be typed. With any other value the
    // box is locked and its text set in bold to mark it as given.
    editDataPagamento->setEnabled(cash);
    QFont font = editDataPagamento->font();
    font.setBold(!cash);
    editDataPagamento->setFont(font);
}

// Fills the line editor with the values proposed for a new line: base, rate and tax come from
// NewLine(), the tax shown is the one the engine remembers. Nothing is added to the invoice until
// the values are posted. Setting the combo by program doesn't start the rate lookup, so the
// proposed rate stands.
void ServiceWindow::showNewLine()
{
    const TaxLine l = form().NewLine();
    cboImposto->setCurrentIndex(std::max(0, cboImposto->findData(form().lines().remembered().taxId)));
    editBase->setText(moneyText(l.base));
    editAliq->setText(moneyText(l.rate));
    editImpostoValor->setText(moneyText(l.tax));
    for (QLineEdit* e : {editIsentas, editOutras, editObservacao}) e->clear();
    for (QLineEdit* e : {editBase, editAliq, editImpostoValor}) e->setModified(false);
}

// Lists the natures for a filter, 0 meaning all of them. With the second connection closed the
// list is empty and no error is raised. The first row is selected so that Enter in the grid can
// pick it straight away.
void ServiceWindow::fillNatures(int filter)
{
    const std::vector<NatureCode> natures = form().reinf().available() ? form().reinf().Natures(filter)
                                                                         : std::vector<NatureCode>{};
    gridNatureza->setRowCount(static_cast<int>(natures.size()));
    for (int r = 0; r < static_cast<int>(natures.size()); ++r) {
        gridNatureza->setItem(r, 0, new QTableWidgetItem(QString::number(natures[static_cast<std::size_t>(r)].code)));
        gridNatureza->setItem(r, 1, new QTableWidgetItem(natures[static_cast<std::size_t>(r)].text));
    }
    if (!natures.empty()) gridNatureza->setCurrentCell(0, 0);
}

// Common end of a double click and of Enter in the nature grid. Enter on an empty grid arrives
// with row -1 and does nothing. The panel is hidden after PickNature(), so it stays open if that
// call throws.
void ServiceWindow::pickNatureRow(int row)
{
    if (row < 0 || row >= gridNatureza->rowCount()) return;
    const int code = gridNatureza->item(row, 0)->text().toInt();
    act([&] {
        form().PickNature(code);
        pnlNatureza->hide();
    });
}

// Fills the staging page; on the services-provided side the same columns carry the taker. The
// order of `cells` must match the titles set in the constructor.
void ServiceWindow::fillR2010()
{
    const std::vector<R2010Listed> rows = form().RegistrosR2010();
    GridR2010->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const R2010Listed& l = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {l.prestador, l.documento, l.recibo, l.periodo, QString::number(l.nota),
                                 l.emissao.toString(QStringLiteral("dd/MM/yyyy")), l.tipoEnvio};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The staging row's id isn't a visible column, so it travels as user data on the first
            // cell. The Delete key reads it from there; without it there would be no way back from
            // a grid row to the stored row.
            if (c == 0) item->setData(Qt::UserRole, l.id);
            GridR2010->setItem(r, c, item);
        }
    }
    GridR2010->resizeColumnsToContents();
}

// Colours the imported invoices in the search grid and pads their numbers, one pass per filling.
void ServiceWindow::decorateLocateGrid()
{
    // Lowered before any early return; otherwise one pass over a closed query would leave it up
    // and no later search would be decorated.
    decoratePending_ = false;
    auto* grid = tabLocate()->findChild<QTableWidget*>(QStringLiteral("gridLocate"));
    // The form hands out its search query as const, but reading the rows means moving the cursor,
    // hence the cast. The data isn't changed.
    auto& q = const_cast<core::TSysQuery&>(form().defQueryLocate);
    // Cleared ahead of the early return, so that flags of an earlier search can't light the legend
    // for rows that are gone.
    locateImported_.clear();
    if (!grid || !q.active()) return;
    // The grid shows the query's visible fields in their order, one row per record.
    std::vector<QString> columns;
    for (const auto& f : q.fields())
        if (f->visible) columns.push_back(f->fieldName().toUpper());
    const core::TField* imported = q.findField(QStringLiteral("LA_IMPORTACAO"));
    const core::TField* id = q.findField(QStringLiteral("ID_LANCAMENTO"));
    // Without "Imp." among the search columns the key tells the imported invoices.
    const std::set<int> importedIds = !imported && id ? form().ImportedInvoices() : std::set<int>{};
    // Grid and query are read side by side, so the shorter of the two sets the limit. If they
    // differ in length, the surplus rows stay as they are.
    const int rows = std::min(grid->rowCount(), q.recordCount());
    q.first();
    for (int r = 0; r < rows; ++r) {
        // Three cases: with LA_IMPORTACAO in the query its "S" decides; without it the invoice's
        // id is looked up in the set read once above; with neither field no row is marked. The
        // field pointers stay the same while next() moves the record under them.
        const bool isImported = imported ? imported->asString().trimmed() == QStringLiteral("S")
                                : id     ? importedIds.count(id->value().toInt()) > 0
                                         : false;
        locateImported_.push_back(isImported);
        for (int c = 0; c < grid->columnCount() && c < static_cast<int>(columns.size()); ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            if (!item) continue;
            // The number is taken from the query's field rather than from the cell's text, so
            // padding a row twice gives the same result: 45 becomes 0000045 both times.
            if (columns[static_cast<std::size_t>(c)] == QLatin1String("LA_NOTA_FISCAL_INICIAL") ||
                columns[static_cast<std::size_t>(c)] == QLatin1String("LA_NOTA_FISCAL_FINAL"))
                item->setText(ServiceForm::NumberText(q.fieldByName(columns[static_cast<std::size_t>(c)]).value()));
            // The selected row keeps the highlighted text colour (white).
            item->setForeground(isImported ? QBrush(Qt::blue) : QBrush());
        }
        q.next();
    }
    showImportedLegend(grid->currentRow());
}

// Shows the legend while the current row is an imported invoice. The bounds matter: with no
// current row the index is -1, and while the grid is being refilled it may reach past the flags of
// the last pass.
void ServiceWindow::showImportedLegend(int row)
{
    lblImportados->setVisible(row >= 0 && row < static_cast<int>(locateImported_.size()) &&
                              locateImported_[static_cast<std::size_t>(row)]);
}

// Posts the editor's values to the line at index, or as a new line when the index doesn't exist,
// -1 being the usual case. An existing line is copied first, so parts that have no box here, such
// as its accounting value, go back as they were.
void ServiceWindow::postEditedLine(int index)
{
    ServiceForm& f = form();
    TaxLine l = index >= 0 && index < static_cast<int>(f.lines().lines().size())
                    ? f.lines().lines()[static_cast<std::size_t>(index)]
                    : f.NewLine();
    l.taxId = cboImposto->currentData().toInt();
    // Decides whether the tax is recalculated. It is kept only if the user typed the tax value and
    // left base and rate untouched: false, false, not true gives false. If the base was typed as
    // well, or if no box was touched, the result is true and PostLine() is asked to recompute.
    const bool typed = editBase->isModified() || editAliq->isModified() || !editImpostoValor->isModified();
    l.base = money(editBase);
    l.rate = money(editAliq);
    l.tax = money(editImpostoValor);
    l.exempt = money(editIsentas);
    l.other = money(editOutras);
    l.note = editObservacao->text();
    f.PostLine(l, index, typed);
    // What was typed is now part of the line, so the boxes count as untouched again. A tax flag
    // left up would make the next post keep its tax value without recalculating.
    for (QLineEdit* e : {editBase, editAliq, editImpostoValor}) e->setModified(false);
    // Selects the line just posted. A new one is expected at the end: if the engine holds four
    // lines after the call, row 3 is selected.
    GridItem->setCurrentCell(index >= 0 ? index : static_cast<int>(f.lines().lines().size()) - 1, 0);
}

// Clicking the tax-value title asks for a discount on the selected line; the other titles do
// nothing. The invoice is put into edit before the question, so if that throws, no percentage is
// asked for. Cancelling the prompt applies no discount, but the edit stays open.
void ServiceWindow::GridItemTitleButtonClick(int column)
{
    if (column != ColImposto_Valor) return;
    const int row = GridItem->currentRow();
    if (row < 0 || !form().defTable.active()) return;
    act([&] {
        if (form().defTable.state() == core::DataSetState::Browse) form().EditRecord();
        QString percent;
        if (core::InputQuery(QStringLiteral("Desconto Imposto"),
                             QStringLiteral("Digite o Percentual do Desconto. (apenas valor)"), percent))
            form().DiscountTax(row, percent);
    });
}

// Adds a PIS/COFINS row from the boxes. The order matters: product first, then value, then the
// combos, so that a choice made by the user has the last word over anything the product brings
// into the row. PostDetail() comes last, when the row is complete.
void ServiceWindow::addDetailRow()
{
    ServiceForm& f = form();
    if (cboServico->currentIndex() < 0) return;
    f.AppendDetailRow();
    core::TDetailQuery& d = f.qryItemServico;
    d.fieldByName(QStringLiteral("ID_PRODUTO")).setValue(cboServico->currentData().toInt());
    // Services provided take the product's unit value unless one is typed.
    if (!f.side().provided || !editValorItem->text().trimmed().isEmpty())
        d.fieldByName(QStringLiteral("IT_VALOR")).setValue(money(editValorItem));
    // A blank combo leaves the field as it is and doesn't empty it, so a value that the row
    // already received is kept.
    auto choose = [&](QComboBox* c, const char* field) {
        const QString v = c->currentData().toString();
        if (!v.isEmpty()) d.fieldByName(QLatin1String(field)).setValue(v);
    };
    choose(cboCstPis, "IT_SITUACAO_TRIB_PIS");
    choose(cboCstCofins, "IT_SITUACAO_TRIB_COFINS");
    choose(cboOrigem, "IT_IND_ORIGEM_CREDITO");
    choose(cboNatBase, "IT_NAT_BASE_CREDITO");
    f.PostDetail(d);
}

// Key rules for the widgets registered in the constructor. Returning true consumes the key, so the
// grid or box doesn't act on it as well; what isn't handled goes on to the base class. Return and
// the keypad's Enter count as the same key.
bool ServiceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == gridNatureza && enter) {
            pickNatureRow(gridNatureza->currentRow());
            return true;
        }
        if (watched == GridR2010 && key->key() == Qt::Key_Delete) {
            const int row = GridR2010->currentRow();
            // The page is filled again after the deletion, because the remaining grid rows would
            // otherwise still carry the removed id. Delete is consumed even when no row is
            // selected.
            if (row >= 0 && GridR2010->item(row, 0))
                act([&] {
                    form().ExcluiRegistroR2010(GridR2010->item(row, 0)->data(Qt::UserRole).toInt());
                    fillR2010();
                });
            return true;
        }
        if (watched == GridItem && key->key() == Qt::Key_Insert) {
            // Insert starts a new line: the current cell is reset to -1 first, so that no existing
            // line stays selected as the one being edited while the editor shows fresh values.
            GridItem->clearSelection();
            GridItem->setCurrentCell(-1, -1);
            showNewLine();
            cboImposto->setFocus();
            return true;
        }
        if (watched == GridItem && key->key() == Qt::Key_Delete) {
            // Going through the button keeps its question and its enabled state: click() on a
            // disabled button does nothing, so the key can't delete where the button wouldn't.
            btnExcluirItem->click();
            return true;
        }
        if (watched == GridServico && key->key() == Qt::Key_Insert) {
            editValorItem->clear();
            cboServico->setFocus();
            return true;
        }
        if (watched == GridServico && key->key() == Qt::Key_Delete) {
            deleteCurrentRow(GridServico, form().qryItemServico, true);
            return true;
        }
        if (watched == GridParcela && key->key() == Qt::Key_Insert) {
            // A valid date already in the box is kept, which helps when several instalments are
            // entered in a row; otherwise periodDay(false) of the working period is proposed. A
            // disabled widget gets no key events, so these two keys work only while
            // enableInstalments() has the grid enabled.
            if (!editParcelaData->date().isValid())
                editParcelaData->setDate(form().context().working.periodDay(false));
            editParcelaData->setFocus();
            return true;
        }
        if (watched == GridParcela && key->key() == Qt::Key_Delete) {
            const int row = GridParcela->currentRow();
            if (row >= 0 && core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?")))
                act([&] { form().DeleteInstalment(row); });
            return true;
        }
        // The grids are left out because Enter has no header meaning there; the key goes on to the
        // base class. Since the boxes don't see this Enter, keyOnHeader() must itself apply what
        // was typed.
        if (enter && watched != GridItem && watched != GridServico && watched != GridR2010 && watched != GridParcela) {
            keyOnHeader(watched);
            return true;
        }
    }
    return core::TDlgDefault::eventFilter(watched, event);
}

// What Enter does in a header box: on the accounting value it finishes the invoice, on the person
// it prepares the lines and moves on, elsewhere it goes to the next widget.
void ServiceWindow::keyOnHeader(QObject* watched)
{
    ServiceForm& f = form();
    if (watched == editValorContabil) {
        // Outside an edit Enter must not start a save. During one the order is fixed: the typed
        // amount is applied, lines without a tax are removed, then the save action runs, so that
        // the save works on the final amount and lines.
        if (!f.defTable.isEditing()) return;
        if (editValorContabil->isModified()) {
            editValorContabil->setModified(false);
            const QString text = editValorContabil->text();
            act([&] { f.defTableLA_VALOR_CONTABILSetText(text); });
        }
        act([&] { f.ExcluiLinhasSemImposto(); });
        action(QStringLiteral("acSave"))->trigger();
        return;
    }
    if (watched == editPessoa) {
        // The person is applied before the remembered ISS line is asked for, because that line is
        // meant for the invoice of this person. Afterwards the focus skips what is already filled:
        // with the species given and the series empty it goes to the series; with all three given
        // it goes to the final number.
        personTyped();
        act([&] { f.AppendRememberedIssLine(); });
        // The first empty of species, series and initial number, else the final number.
        const std::pair<const char*, QWidget*> order[] = {
            {"LA_ESPECIE", editEspecie}, {"LA_SERIE", editSerie}, {"LA_NOTA_FISCAL_INICIAL", editNotaInicial}};
        for (const auto& [field, widget] : order)
            if (core::FieldIsEmpty(f.defTable.fieldByName(QLatin1String(field)))) {
                widget->setFocus();
                return;
            }
        editNotaFinal->setFocus();
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(watched)) w->nextInFocusChain()->setFocus();
}

}  // namespace fiscal::movements
