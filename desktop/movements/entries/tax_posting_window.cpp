/*
 * Builds the widgets shared by the posting windows and connects them to the posting form, which
 * holds the data and does the calculations. The building methods create the header, totals,
 * freight, lines and product parts; connectCommon comes after them because it uses their widgets
 * and shows the record at once. User actions go through act to the form, and the form's
 * onRecordChanged callback redraws the editors from the record. The showing_ flag keeps the person
 * and value editors from taking a redraw for typing.
 */
#include "entries/tax_posting_window.h"
#include "entries/tax_line_dialogs.h"

#include "dialogs/message_boxes.h"
#include "forms/locate_file.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::movements {

TaxPostingWindow::TaxPostingWindow(std::unique_ptr<core::DataEntryForm> form, const QString& title, QWidget* parent)
    : PostingWindow(std::move(form), title, parent)
{
}

// Creates the rows that open the header and returns the layout, so that the caller can append its
// own rows and the optional ones below in the order it wants.
QFormLayout* TaxPostingWindow::beginHeader(QVBoxLayout* main, const QStringList& species)
{
    lblCaption = new QLabel(tabMain());
    main->addWidget(lblCaption);
    auto* header = new QFormLayout;
    editLancamento = new QLineEdit(tabMain());
    bindLineEdit(editLancamento, QStringLiteral("ID_LANCAMENTO"));
    header->addRow(QStringLiteral("Número Interno"), editLancamento);

    auto* person = new QHBoxLayout;
    // Not bound to its field like the editors around it: connectCommon passes the finished text to
    // personTyped, and showHeader writes the number back.
    editPessoa = new QLineEdit(tabMain());
    editPessoa->setObjectName(QStringLiteral("comboCodRep"));
    btnPessoa = new QPushButton(QStringLiteral("..."), tabMain());
    lblNomePessoa = new QLabel(tabMain());
    person->addWidget(editPessoa);
    person->addWidget(btnPessoa);
    person->addWidget(lblNomePessoa, 1);
    header->addRow(QStringLiteral("Pessoa"), person);

    cboEspecie = new QComboBox(tabMain());
    bindCombo(cboEspecie, QStringLiteral("LA_ESPECIE"), species);
    header->addRow(QStringLiteral("Espécie"), cboEspecie);
    editSerie = new QLineEdit(tabMain());
    bindLineEdit(editSerie, QStringLiteral("LA_SERIE"));
    header->addRow(QStringLiteral("Série"), editSerie);
    return header;
}

void TaxPostingWindow::addPaymentRow(QFormLayout* header)
{
    cboTipo = new QComboBox(tabMain());
    // The field holds one character, so the items carry the stored code before the equals sign and
    // the text to show after it.
    bindCombo(cboTipo, QStringLiteral("LA_TIPO"), {QStringLiteral("0=À Vista"), QStringLiteral("1=À Prazo")});
    header->addRow(QStringLiteral("Pagamento"), cboTipo);
}

// The caller supplies the editor for the other branch; the label beside it gets the branch's text
// from showHeader.
void TaxPostingWindow::addBranchRow(QFormLayout* header, QWidget* editor)
{
    auto* transfer = new QHBoxLayout;
    lblFilial = new QLabel(tabMain());
    transfer->addWidget(editor);
    transfer->addWidget(lblFilial, 1);
    // The label comes from the kind as UTF-8 text with accents, which QLatin1String would garble.
    // The plain ASCII labels of the totals can do without the conversion.
    header->addRow(QString::fromUtf8(postingForm().taxKind().transferLabel), transfer);
}

void TaxPostingWindow::addValueRow(QFormLayout* header)
{
    // Left unbound on purpose of its handling in connectCommon: the amount goes to typedValue when
    // complete instead of straight into the field.
    editValorContabil = new QLineEdit(tabMain());
    editValorContabil->setObjectName(QStringLiteral("editValorContabil"));
    header->addRow(QStringLiteral("Valor Contábil"), editValorContabil);
}

void TaxPostingWindow::addTotalsAndFreight(QVBoxLayout* main)
{
    auto* totals = new QHBoxLayout;
    editTotIcms = new QLineEdit(tabMain());
    editTotSubst = new QLineEdit(tabMain());
    editTotIpi = new QLineEdit(tabMain());
    editTotOutro = new QLineEdit(tabMain());
    // The boxes have no binding; showHeader fills them from the fields the engine's totals were
    // copied to.
    const std::pair<QLineEdit*, const char*> totalBoxes[] = {
        {editTotIcms, "ICMS"}, {editTotSubst, "Subst."}, {editTotIpi, "IPI"}, {editTotOutro, "Outros"}};
    for (const auto& [box, label] : totalBoxes) {
        box->setReadOnly(true);
        totals->addWidget(new QLabel(QLatin1String(label), tabMain()));
        totals->addWidget(box);
    }
    main->addLayout(totals);

    // Freight of a transport document.
    tabNotaCarga = new QTabWidget(tabMain());
    // These editors exist for every posting, but showHeader hides the whole tab widget when the
    // posting has no freight.
    auto* nota = new QWidget;
    auto* notaForm = new QFormLayout(nota);
    editValorCarga = new QLineEdit(nota);
    bindNumberEdit(editValorCarga, QStringLiteral("LA_VALOR_CARGA"), 2);
    editNotaCarga = new QLineEdit(nota);
    bindLineEdit(editNotaCarga, QStringLiteral("LA_NOTA_CARGA"));
    editSerieCarga = new QLineEdit(nota);
    bindLineEdit(editSerieCarga, QStringLiteral("LA_SERIE_CARGA"));
    editEmissaoCarga = new core::TDateEdit(nota);
    bindDateEdit(editEmissaoCarga, QStringLiteral("LA_DATA_EMISSAO_CARGA"));
    notaForm->addRow(QStringLiteral("Valor da Carga"), editValorCarga);
    notaForm->addRow(QStringLiteral("Nota"), editNotaCarga);
    notaForm->addRow(QStringLiteral("Série"), editSerieCarga);
    notaForm->addRow(QStringLiteral("Emissão"), editEmissaoCarga);
    auto* sender = new QWidget;
    auto* senderForm = new QFormLayout(sender);
    editRemetente = new QLineEdit(sender);
    bindLineEdit(editRemetente, QStringLiteral("ID_REMETENTE_DESTINATARIO"));
    senderForm->addRow(QStringLiteral("Código"), editRemetente);
    tabNotaCarga->addTab(nota, QStringLiteral("&Nota"));
    tabNotaCarga->addTab(sender, QStringLiteral("&Remetente/Destinatário"));
    main->addWidget(tabNotaCarga);
}

void TaxPostingWindow::addLinesAndProducts(TaxLinesHost host, const std::vector<std::pair<QString, int>>& taxList)
{
    TaxPostingForm& f = postingForm();
    Notebook1 = new QTabWidget(tabMain());
    // The callbacks fetch the form and its engine anew on each call. A stored reference to the
    // engine would dangle after resetLines, which replaces it whenever a posting is loaded or
    // refreshed.
    host.lines = [this]() -> EntryLines& { return postingForm().lines(); };
    host.newLine = [this] { return postingForm().NewLine(); };
    // The editor's typed flag becomes PostLine's recomputeTax: true lets the engine work the tax
    // out again, false keeps the tax as given.
    host.postLine = [this](const TaxLine& l, int i, bool typed) { return postingForm().PostLine(l, i, typed); };
    host.deleteLine = [this](int i) { postingForm().DeleteLine(i); };
    host.discountTax = [this](int i, const QString& p) { postingForm().DiscountTax(i, p); };
    host.fixedRate = [this] { return postingForm().FixedRate(); };
    host.setFixedRate = [this](std::optional<Currency> r) { postingForm().SetFixedRate(r); };
    host.reduceBase = [this](int i, Currency t, Currency p, int d) { postingForm().ReduceBase(i, t, p, d); };
    host.headerEditing = [this] { return postingForm().defTable.isEditing(); };
    host.editRecord = [this] { postingForm().EditRecord(); };
    host.act = [this](const std::function<void()>& step) { act(step); };
    std::vector<std::pair<QString, int>> costList;
    // The cost centres are copied once, while the window is built, so the lookup must already be
    // open and later changes to it do not reach the editor.
    f.qryCentroCusto.first();
    for (int i = 0; i < f.qryCentroCusto.recordCount(); ++i, f.qryCentroCusto.next())
        costList.emplace_back(f.qryCentroCusto.fieldByName(QStringLiteral("CU_DESCRICAO")).asString(),
                              f.qryCentroCusto.fieldByName(QStringLiteral("ID_CUSTO")).value().toInt());
    // The host is moved into the editor, so its callbacks have to be set before this point.
    linesEditor = new TaxLinesEditor(std::move(host), taxList, costList);
    Notebook1->addTab(linesEditor, QStringLiteral("Impostos"));

    // PIS/COFINS by product.
    auto* products = new QWidget;
    auto* pv = new QVBoxLayout(products);
    auto* pe = new QHBoxLayout;
    cboProduto = new QComboBox(products);
    fillProductCombo(cboProduto, f.qryProduto);
    editValorProduto = new QLineEdit(products);
    editValorProduto->setPlaceholderText(QStringLiteral("Valor"));
    btnIncluirProduto = new QPushButton(QStringLiteral("Incluir"), products);
    pe->addWidget(cboProduto, 1);
    pe->addWidget(editValorProduto);
    pe->addWidget(btnIncluirProduto);
    pv->addLayout(pe);
    // The eleven headings follow the same order as the field list that showHeader passes to
    // fillReadOnlyGrid; a column added to one has to be added to the other at the same place.
    GridItemProduto = readOnlyGrid(products, {QStringLiteral("Item"), QStringLiteral("C.Fiscal"), QStringLiteral("Valor"),
                                              QStringLiteral("Base PIS"), QStringLiteral("Aliq. PIS"),
                                              QStringLiteral("Valor PIS"), QStringLiteral("Base COFINS"),
                                              QStringLiteral("Aliq. COFINS"), QStringLiteral("Valor COFINS"),
                                              QStringLiteral("CST PIS"), QStringLiteral("CST COFINS")});
    pv->addWidget(GridItemProduto);
    Notebook1->addTab(products, QStringLiteral("PIS/COFINS"));
}

void TaxPostingWindow::connectCommon()
{
    connect(editPessoa, &QLineEdit::editingFinished, this, [this] {
        // The showing_ check ignores a finished edit that arrives while the window itself is
        // filling the editors.
        if (!showing_) personTyped();
    });
    connect(btnPessoa, &QPushButton::clicked, this, [this] { act([this] { pickPerson(); }); });
    // The typed value is taken once it is complete: a partial value would
    // spread a wrong difference over the ICMS lines.
    connect(editValorContabil, &QLineEdit::editingFinished, this, [this] {
        // Qt sends editingFinished on Enter and again when the focus leaves, even if nothing was
        // typed. The modified flag is set by typing and cleared by setText, so merely passing
        // through the box does not spread the value again.
        if (showing_ || !editValorContabil->isModified()) return;
        // Cleared before the step runs, because a message box opened by it takes the focus away
        // and may send the signal a second time.
        editValorContabil->setModified(false);
        // The text is copied first, since the step can redraw the box before it has finished with
        // the value.
        const QString text = editValorContabil->text();
        act([&] { typedValue(text); });
    });
    connect(btnIncluirProduto, &QPushButton::clicked, this, [this] { act([this] { addProduct(); }); });

    // The callback holds this window's pointer and refers to widgets made by the building methods,
    // linesEditor among them, so those must exist by now. The bound editors are refreshed first,
    // then the posting's own parts.
    logic().onRecordChanged = [this] {
        showRecord();
        showPosting();
        // A posting without lines (a new one, a cancelled one) does not show
        // what was typed for the posting before: the amounts are blank for
        // typing, the tax and CFOP those a new line starts with.
        if (postingForm().lines().lines().empty() && !postingForm().lines().openLine()) linesEditor->showNewLine();
    };
    // The editors show what the record holds from the start (no species
    // or date of their own before the first posting).
    showRecord();
    showPosting();
}

void TaxPostingWindow::showHeader(bool freight)
{
    TaxPostingForm& f = postingForm();
    const core::TSysTable& t = f.defTable;
    // A field the table does not have reads as an empty string, so the labels stay blank instead
    // of failing.
    auto value = [&](const char* field) {
        const core::TField* fl = t.findField(QLatin1String(field));
        return fl ? fl->asString().trimmed() : QString();
    };
    lblCaption->setText(f.RecordCaption());
    // A box with the focus is left alone, or a redraw in the middle of typing would wipe out what
    // the user has entered so far. The accounting value below gets the same treatment.
    if (!editPessoa->hasFocus()) editPessoa->setText(value("ID_REPRESENTANTE"));
    lblNomePessoa->setText(value("RE_DESCRICAO"));
    // An empty field converts to 0, which skips the branch lookup and blanks the label.
    const int other = value("LA_FILIAL").toInt();
    lblFilial->setText(other > 0 ? f.FilialText(other) : QString());
    // A null amount is shown as an empty box, which keeps it apart from a real zero.
    const core::TField* total = t.findField(QStringLiteral("LA_VALOR_CONTABIL"));
    if (!editValorContabil->hasFocus())
        editValorContabil->setText(total && !total->isNull() ? moneyText(total->value().toCurrency()) : QString());
    const std::pair<QLineEdit*, const char*> totals[] = {
        {editTotIcms, "LA_TOT_ICMS"}, {editTotSubst, "LA_TOT_SUBST"}, {editTotIpi, "LA_TOT_IPI"}, {editTotOutro, "LA_TOT_OUTRO"}};
    for (const auto& [box, field] : totals) {
        const core::TField* fl = t.findField(QLatin1String(field));
        box->setText(fl && !fl->isNull() ? moneyText(fl->value().toCurrency()) : QString());
    }
    tabNotaCarga->setVisible(freight);
    // Opened on the first posting with freight and then left open, so windows that show none do
    // not run this query.
    if (freight && !f.qryRepCarga.active()) f.qryRepCarga.open();
    linesEditor->showLines();
    fillReadOnlyGrid(GridItemProduto, f.qryItemProduto,
                     {QStringLiteral("ID_PRODUTO"), QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("IT_VALOR"),
                      QStringLiteral("IT_BASE_PIS"), QStringLiteral("IT_ALIQ_PIS"), QStringLiteral("IT_VALOR_PIS"),
                      QStringLiteral("IT_BASE_COFINS"), QStringLiteral("IT_ALIQ_COFINS"),
                      QStringLiteral("IT_VALOR_COFINS"), QStringLiteral("IT_SITUACAO_TRIB_PIS"),
                      QStringLiteral("IT_SITUACAO_TRIB_COFINS")});
}

void TaxPostingWindow::pickPerson()
{
    TaxPostingForm& f = postingForm();
    // A posting being inserted or edited is left in its state; one that is merely browsed is put
    // into edit. If that did not succeed, the check below stops before the search opens, as there
    // would be no record to receive the person.
    if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
    if (!f.defTable.isEditing()) return;
    // The search offers the columns by their titles, not by their names.
    const std::pair<const char*, const char*> titles[] = {
        {"ID_REPRESENTANTE", "Código"}, {"RE_RAZAO_SOCIAL", "Razão Social"}, {"RE_CPF", "CPF"}, {"RE_CGC", "CNPJ"}};
    for (const auto& [column, title] : titles)
        if (core::TField* c = f.qryRepresentante.findField(QLatin1String(column)))
            c->setDisplayLabel(QString::fromUtf8(title));
    core::LocateAndPickRequest r;
    // The chosen key goes into the header's person field. The form's fieldChanged then reacts as
    // it does to a typed number, loading the name and state and updating the lines' rate.
    r.target = &f.defTable;
    r.source = &f.qryRepresentante;
    r.tableName = QStringLiteral("REPRESENTANTE");
    r.caption = QStringLiteral("Representante");
    r.searchField = QStringLiteral("RE_RAZAO_SOCIAL");
    r.multiEmpresa = true;
    r.companyBranch = f.defTable.companyBranch;
    r.keyFields = {QStringLiteral("id_representante")};
    r.targetFields = {QStringLiteral("id_representante")};
    core::LocateAndPick(r, f.context().database);
}

void TaxPostingWindow::addProduct()
{
    TaxPostingForm& f = postingForm();
    // The index is -1 when no product is selected; leaving here avoids an appended row without a
    // product.
    if (cboProduto->currentIndex() < 0) return;
    // The row is appended first so that the values below land in it and not in the row that was
    // current; this also gives it the CFOP of the last tax line. PostDetail comes last, once
    // product and value are both in.
    f.AppendProduct();
    f.qryItemProduto.fieldByName(QStringLiteral("ID_PRODUTO")).setValue(cboProduto->currentData().toInt());
    // When moneyValue yields nothing the row is still added, with a value of zero.
    f.qryItemProduto.fieldByName(QStringLiteral("IT_VALOR")).setValue(moneyValue(editValorProduto).value_or(Currency()));
    f.PostDetail(f.qryItemProduto);
}

bool TaxPostingWindow::deleteProductRow(QObject* watched)
{
    // False tells the caller that the event was not for this grid, so it can try its other ones;
    // true means the deletion was dealt with here.
    if (watched != GridItemProduto) return false;
    deleteCurrentRow(GridItemProduto, postingForm().qryItemProduto, true);
    return true;
}

}  // namespace fiscal::movements
