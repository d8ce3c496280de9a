#include "entries/entry_form.h"
#include "entries/tax_lines_editor.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/locate_file.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::movements {

namespace {

std::unique_ptr<core::DataEntryForm> makeForm(core::FormContext context, bool rightsPresent, int rights,
                                              core::TsysDataModules_Fiscal& fiscal)
{
    auto form = std::make_unique<EntryForm>(std::move(context), rightsPresent, rights, fiscal);
    form->Initialize();
    return form;
}

Currency money(const QLineEdit* edit)
{
    return moneyValue(edit).value_or(Currency());
}

QTableWidget* grid(QWidget* parent, const QStringList& titles)
{
    auto* g = new QTableWidget(0, titles.size(), parent);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// The rows of a dataset in a read-only grid, by column names.
void fill(QTableWidget* g, core::TDataSet& ds, const QStringList& columns)
{
    g->setRowCount(ds.active() ? ds.recordCount() : 0);
    if (!ds.active()) return;
    ds.first();
    for (int r = 0; r < ds.recordCount(); ++r, ds.next())
        for (int c = 0; c < columns.size(); ++c) {
            const core::TField& f = ds.fieldByName(columns[c]);
            const QString text = core::isNumericType(f.dataType()) && !f.isNull() ? moneyText(f.value().toCurrency())
                                 : core::isDateType(f.dataType()) && !f.isNull()
                                     ? f.value().toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                     : f.asString();
            g->setItem(r, c, new QTableWidgetItem(text));
        }
}

}  // namespace

TDlgEntrada::TDlgEntrada(core::FormContext context, bool rightsPresent, int rights,
                         core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : core::TDlgDefault(makeForm(std::move(context), rightsPresent, rights, fiscal),
                        QStringLiteral("Lançamento de Notas Fiscais de Entrada"), parent)
{
    EntryForm& f = form();
    dialogs_ = std::make_unique<DialogEntryAsker>(
        *f.context().database, [this]() -> EntryLines& { return form().lines(); }, this);
    f.setAsker(dialogs_.get());

    auto* main = new QVBoxLayout(tabMain());
    lblCaption = new QLabel(tabMain());
    main->addWidget(lblCaption);
    auto* header = new QFormLayout;
    editLancamento = new QLineEdit(tabMain());
    bindLineEdit(editLancamento, QStringLiteral("ID_LANCAMENTO"));
    header->addRow(QStringLiteral("Número Interno"), editLancamento);

    auto* person = new QHBoxLayout;
    editPessoa = new QLineEdit(tabMain());
    editPessoa->setObjectName(QStringLiteral("comboCodRep"));
    btnPessoa = new QPushButton(QStringLiteral("..."), tabMain());
    lblNomePessoa = new QLabel(tabMain());
    person->addWidget(editPessoa);
    person->addWidget(btnPessoa);
    person->addWidget(lblNomePessoa, 1);
    header->addRow(QStringLiteral("Pessoa"), person);

    cboEspecie = new QComboBox(tabMain());
    QStringList species;
    for (const char* s : {"ECF", "NFE", "NFS", "NF", "CT", "CTR", "CTA", "NEE", "NFC", "CTE", "NFF", "NFP"})
        species << QStringLiteral("%1=%1").arg(QLatin1String(s));
    species << QStringLiteral("CFe=NFC-e");
    bindCombo(cboEspecie, QStringLiteral("LA_ESPECIE"), species);
    header->addRow(QStringLiteral("Espécie"), cboEspecie);
    editSerie = new QLineEdit(tabMain());
    bindLineEdit(editSerie, QStringLiteral("LA_SERIE"));
    header->addRow(QStringLiteral("Série"), editSerie);
    editNota = new QLineEdit(tabMain());
    bindLineEdit(editNota, QStringLiteral("LA_NOTA_FISCAL"));
    header->addRow(QStringLiteral("Nota Fiscal"), editNota);
    editEmissao = new core::TDateEdit(tabMain());
    bindDateEdit(editEmissao, QStringLiteral("LA_EMISSAO"));
    header->addRow(QStringLiteral("Emissão"), editEmissao);
    editEntrada = new core::TDateEdit(tabMain());
    bindDateEdit(editEntrada, QStringLiteral("LA_ENTRADA"));
    header->addRow(QStringLiteral("Data Entrada"), editEntrada);
    cboTipo = new QComboBox(tabMain());
    bindCombo(cboTipo, QStringLiteral("LA_TIPO"), {QStringLiteral("0=À Vista"), QStringLiteral("1=À Prazo")});
    header->addRow(QStringLiteral("Pagamento"), cboTipo);
    auto* transfer = new QHBoxLayout;
    editFilial = new QLineEdit(tabMain());
    bindLineEdit(editFilial, QStringLiteral("LA_FILIAL"));
    lblFilial = new QLabel(tabMain());
    transfer->addWidget(editFilial);
    transfer->addWidget(lblFilial, 1);
    header->addRow(QStringLiteral("Transferência de :"), transfer);
    editValorContabil = new QLineEdit(tabMain());
    editValorContabil->setObjectName(QStringLiteral("editValorContabil"));
    header->addRow(QStringLiteral("Valor Contábil"), editValorContabil);
    main->addLayout(header);

    auto* totals = new QHBoxLayout;
    editTotIcms = new QLineEdit(tabMain());
    editTotSubst = new QLineEdit(tabMain());
    editTotIpi = new QLineEdit(tabMain());
    editTotOutro = new QLineEdit(tabMain());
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
    connect(tabNotaCarga, &QTabWidget::currentChanged, this, [this](int i) {
        (i == 1 ? static_cast<QWidget*>(editRemetente) : cboEspecie)->setFocus();
    });
    main->addWidget(tabNotaCarga);

    Notebook1 = new QTabWidget(tabMain());
    // Tax lines, with the line editor the exit window shares.
    TaxLinesHost host;
    host.lines = [this]() -> EntryLines& { return form().lines(); };
    host.newLine = [this] { return form().NewLine(); };
    host.postLine = [this](const TaxLine& l, int i, bool typed) { return form().PostLine(l, i, typed); };
    host.deleteLine = [this](int i) { form().DeleteLine(i); };
    host.discountTax = [this](int i, const QString& p) { form().DiscountTax(i, p); };
    host.fixedRate = [this] { return form().FixedRate(); };
    host.setFixedRate = [this](std::optional<Currency> r) { form().SetFixedRate(r); };
    host.reduceBase = [this](int i, Currency t, Currency p, int d) { form().ReduceBase(i, t, p, d); };
    host.headerEditing = [this] { return form().defTable.isEditing(); };
    host.editRecord = [this] { form().EditRecord(); };
    host.act = [this](const std::function<void()>& step) { act(step); };
    std::vector<std::pair<QString, int>> taxList, costList;
    for (const db::Row& r : fiscal.tbImposto_Entrada())
        taxList.emplace_back(r.value("IM_DESCRICAO").toString(), r.value("ID_IMPOSTO").toInt());
    f.qryCentroCusto.first();
    for (int i = 0; i < f.qryCentroCusto.recordCount(); ++i, f.qryCentroCusto.next())
        costList.emplace_back(f.qryCentroCusto.fieldByName(QStringLiteral("CU_DESCRICAO")).asString(),
                              f.qryCentroCusto.fieldByName(QStringLiteral("ID_CUSTO")).value().toInt());
    auto* taxes = linesEditor = new TaxLinesEditor(std::move(host), taxList, costList);
    cboImposto = linesEditor->cboImposto;
    cboCusto = linesEditor->cboCusto;
    editCfop = linesEditor->editCfop;
    editBase = linesEditor->editBase;
    editAliq = linesEditor->editAliq;
    editImpostoValor = linesEditor->editImpostoValor;
    editIsentas = linesEditor->editIsentas;
    editOutras = linesEditor->editOutras;
    editObservacao = linesEditor->editObservacao;
    btnIncluirItem = linesEditor->btnIncluirItem;
    btnAlterarItem = linesEditor->btnAlterarItem;
    btnExcluirItem = linesEditor->btnExcluirItem;
    GridItem = linesEditor->GridItem;
    Notebook1->addTab(taxes, QStringLiteral("Impostos"));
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
    GridItemProduto = grid(products, {QStringLiteral("Item"), QStringLiteral("C.Fiscal"), QStringLiteral("Valor"),
                                      QStringLiteral("Base PIS"), QStringLiteral("Aliq. PIS"),
                                      QStringLiteral("Valor PIS"), QStringLiteral("Base COFINS"),
                                      QStringLiteral("Aliq. COFINS"), QStringLiteral("Valor COFINS"),
                                      QStringLiteral("CST PIS"), QStringLiteral("CST COFINS")});
    pv->addWidget(GridItemProduto);
    Notebook1->addTab(products, QStringLiteral("PIS/COFINS"));
    // Fixed-asset instalments.
    GridParcela = grid(nullptr, {QStringLiteral("Parcela"), QStringLiteral("Situação"), QStringLiteral("Vencimento"),
                                 QStringLiteral("Valor"), QStringLiteral("Total")});
    Notebook1->addTab(GridParcela, QStringLiteral("Imobilizado"));
    main->addWidget(Notebook1, 1);

    core::TSysTable& t = f.defTable;
    const std::pair<const char*, QObject*> controls[] = {
        {"ID_LANCAMENTO", editLancamento}, {"ID_REPRESENTANTE", editPessoa}, {"LA_ESPECIE", cboEspecie},
        {"LA_SERIE", editSerie},           {"LA_NOTA_FISCAL", editNota},     {"LA_EMISSAO", editEmissao},
        {"LA_ENTRADA", editEntrada},       {"LA_TIPO", cboTipo}};
    for (const auto& [field, control] : controls)
        if (core::TValidCommand* c = t.commandFor(QLatin1String(field))) c->control = control;
    f.dateControl = editEntrada;

    connect(editPessoa, &QLineEdit::editingFinished, this, [this] {
        if (!showing_) personTyped();
    });
    connect(btnPessoa, &QPushButton::clicked, this, [this] { act([this] { pickPerson(); }); });
    connect(editEmissao, &QLineEdit::editingFinished, this, [this] { act([this] { form().editEmissaoExit(); }); });
    // The typed value is taken once it is complete: a partial value would
    // spread a wrong difference over the ICMS lines.
    connect(editValorContabil, &QLineEdit::editingFinished, this, [this] {
        if (showing_ || !editValorContabil->isModified()) return;
        editValorContabil->setModified(false);
        const QString text = editValorContabil->text();
        act([&] { form().defTableLA_VALOR_CONTABILSetText(text); });
    });
    connect(btnIncluirProduto, &QPushButton::clicked, this, [this] { act([this] { addProduct(); }); });
    for (QWidget* w : std::initializer_list<QWidget*>{editPessoa, cboEspecie, editSerie, editNota, editEmissao,
                                                      editEntrada, cboTipo, editValorContabil, editValorCarga,
                                                      GridItem, GridItemProduto, GridParcela})
        w->installEventFilter(this);

    logic().onRecordChanged = [this] {
        showRecord();
        showEntry();
        // A posting without lines (a new one, a cancelled one) does not show
        // what was typed for the posting before: the amounts are blank for
        // typing, the tax and CFOP those a new line starts with.
        if (form().lines().lines().empty() && !form().lines().openLine()) linesEditor->showNewLine();
    };
    // The editors show what the record holds from the start (no species
    // or date of their own before the first posting).
    showRecord();
    showEntry();
}

TDlgEntrada::~TDlgEntrada()
{
    // The dialogs go with the form; the rules must not ask through them after.
    form().setAsker(nullptr);
}

void TDlgEntrada::act(const std::function<void()>& f)
{
    run(f);
    showEntry();
}

void TDlgEntrada::showEntry()
{
    showing_ = true;
    EntryForm& f = form();
    const core::TSysTable& t = f.defTable;
    auto value = [&](const char* field) {
        const core::TField* fl = t.findField(QLatin1String(field));
        return fl ? fl->asString().trimmed() : QString();
    };
    lblCaption->setText(f.RecordCaption());
    if (!editPessoa->hasFocus()) editPessoa->setText(value("ID_REPRESENTANTE"));
    lblNomePessoa->setText(value("RE_DESCRICAO"));
    const int origin = value("LA_FILIAL").toInt();
    lblFilial->setText(origin > 0 ? f.FilialText(origin) : QString());
    const core::TField* total = t.findField(QStringLiteral("LA_VALOR_CONTABIL"));
    if (!editValorContabil->hasFocus())
        editValorContabil->setText(total && !total->isNull() ? moneyText(total->value().toCurrency()) : QString());
    const std::pair<QLineEdit*, const char*> totals[] = {
        {editTotIcms, "LA_TOT_ICMS"}, {editTotSubst, "LA_TOT_SUBST"}, {editTotIpi, "LA_TOT_IPI"}, {editTotOutro, "LA_TOT_OUTRO"}};
    for (const auto& [box, field] : totals) {
        const core::TField* fl = t.findField(QLatin1String(field));
        box->setText(fl && !fl->isNull() ? moneyText(fl->value().toCurrency()) : QString());
    }
    const bool freight = f.FreightVisible();
    tabNotaCarga->setVisible(freight);
    if (freight && !f.qryRepCarga.active()) f.qryRepCarga.open();
    showLines();
    showDetails();
    showing_ = false;
}

void TDlgEntrada::showLines() { linesEditor->showLines(); }

void TDlgEntrada::showInEditor(const TaxLine& l) { linesEditor->showInEditor(l); }

void TDlgEntrada::showDetails()
{
    EntryForm& f = form();
    fill(GridItemProduto, f.qryItemProduto,
         {QStringLiteral("ID_PRODUTO"), QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("IT_VALOR"),
          QStringLiteral("IT_BASE_PIS"), QStringLiteral("IT_ALIQ_PIS"), QStringLiteral("IT_VALOR_PIS"),
          QStringLiteral("IT_BASE_COFINS"), QStringLiteral("IT_ALIQ_COFINS"), QStringLiteral("IT_VALOR_COFINS"),
          QStringLiteral("IT_SITUACAO_TRIB_PIS"), QStringLiteral("IT_SITUACAO_TRIB_COFINS")});
    fill(GridParcela, f.QryParcela_imobilizado,
         {QStringLiteral("ID_PARCELA"), QStringLiteral("PI_SITUACAO"), QStringLiteral("PI_VENCIMENTO"),
          QStringLiteral("PI_VALOR"), QStringLiteral("PI_VALOR_TOTAL_PARCELA")});
}

void TDlgEntrada::postEditedLine(int index) { linesEditor->postEditedLine(index); }

void TDlgEntrada::GridItemTitleButtonClick(int column) { linesEditor->GridItemTitleButtonClick(column); }

void TDlgEntrada::personTyped()
{
    act([this] {
        EntryForm& f = form();
        const QString typed = editPessoa->text().trimmed();
        core::TField& person = f.defTable.fieldByName(QStringLiteral("ID_REPRESENTANTE"));
        if (typed == person.asString().trimmed()) return;
        if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
        if (!f.defTable.isEditing()) return;
        person.setValue(typed.isEmpty() ? db::Value() : db::Value(typed.toInt()));
    });
}

void TDlgEntrada::pickPerson()
{
    EntryForm& f = form();
    if (f.defTable.state() == core::DataSetState::Browse) f.EditRecord();
    if (!f.defTable.isEditing()) return;
    // The search offers the columns by their titles, not by their names.
    const std::pair<const char*, const char*> titles[] = {
        {"ID_REPRESENTANTE", "Código"}, {"RE_RAZAO_SOCIAL", "Razão Social"}, {"RE_CPF", "CPF"}, {"RE_CGC", "CNPJ"}};
    for (const auto& [column, title] : titles)
        if (core::TField* c = f.qryRepresentante.findField(QLatin1String(column)))
            c->setDisplayLabel(QString::fromUtf8(title));
    core::LocateAndPickRequest r;
    r.target = &f.defTable;
    r.source = &f.qryRepresentante;
    r.tableName = QStringLiteral("REPRESENTANTE");
    r.caption = QStringLiteral("Representante");
    r.searchField = QStringLiteral("RE_RAZAO_SOCIAL");
    r.multiEmpresa = true;
    r.keyFields = {QStringLiteral("id_representante")};
    r.targetFields = {QStringLiteral("id_representante")};
    core::LocateAndPick(r, f.context().database);
}

void TDlgEntrada::addProduct()
{
    EntryForm& f = form();
    if (cboProduto->currentIndex() < 0) return;
    f.AppendProduct();
    f.qryItemProduto.fieldByName(QStringLiteral("ID_PRODUTO")).setValue(cboProduto->currentData().toInt());
    f.qryItemProduto.fieldByName(QStringLiteral("IT_VALOR")).setValue(money(editValorProduto));
    f.PostDetail(f.qryItemProduto);
}

bool TDlgEntrada::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The line editor and the lines' grid keys are the shared editor's.
        if (enter && watched != GridItem) {
            keyOnHeader(watched);
            return true;
        }
        if (key->key() == Qt::Key_Delete && (watched == GridItemProduto || watched == GridParcela)) {
            auto* g = static_cast<QTableWidget*>(watched);
            core::TDetailQuery& d = watched == GridParcela ? form().QryParcela_imobilizado : form().qryItemProduto;
            const int row = g->currentRow();
            // Instalments go without a question; a product row is asked about.
            if (row >= 0 &&
                (watched == GridParcela || core::ConfirmYesNo(QStringLiteral("Excluir registro selecionado?"))))
                act([&] {
                    d.first();
                    for (int i = 0; i < row; ++i) d.next();
                    form().DeleteDetail(d);
                });
            return true;
        }
    }
    return core::TDlgDefault::eventFilter(watched, event);
}

void TDlgEntrada::keyOnHeader(QObject* watched)
{
    EntryForm& f = form();
    if (watched == editPessoa) personTyped();
    if (!f.lines().openLine())
        if (const auto first = f.RememberedFirstLine()) showInEditor(*first);
    if (watched == editValorContabil) {
        if (f.defTable.isEditing()) {
            act([&] { f.ExcluiLinhasSemImposto(); });
            action(QStringLiteral("acSave"))->trigger();
        }
        return;
    }
    if (watched == editPessoa) {
        // To the first empty header field, else to the lines.
        const std::pair<const char*, QWidget*> order[] = {{"LA_ESPECIE", cboEspecie}, {"LA_SERIE", editSerie},
                                                          {"LA_NOTA_FISCAL", editNota}, {"LA_EMISSAO", editEmissao},
                                                          {"LA_ENTRADA", editEntrada}, {"LA_TIPO", cboTipo}};
        for (const auto& [field, widget] : order)
            if (core::FieldIsEmpty(f.defTable.fieldByName(QLatin1String(field)))) {
                widget->setFocus();
                return;
            }
        editBase->setFocus();
        return;
    }
    if (watched == cboTipo) {
        // Under SIMBAHIA the lines are typed from their other value.
        if (f.lines().context().regimeHasSimbahia) {
            editOutras->setFocus();
            return;
        }
        if (f.defTable.fieldByName(QStringLiteral("LA_ESPECIE")).asString().trimmed() == QStringLiteral("CTR")) {
            tabNotaCarga->setCurrentIndex(0);
            editValorCarga->setFocus();
            return;
        }
    }
    if (watched == editValorCarga) {
        GridItem->setFocus();
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(watched)) w->nextInFocusChain()->setFocus();
}

}  // namespace fiscal::movements
