/*
 * Builds the entry window around an EntryForm and passes the user's actions on to it. The
 * constructor creates the editors in order, ties them to the header's fields and checks, and
 * installs the event filter on those that react to Enter or Delete. Enter is routed through
 * keyOnHeader, which may propose a first tax line, moves the focus along the header and, on the
 * accounting value, starts the save. Data comes back through showPosting, which fills the header
 * and the instalment grid from the form. The dialogs belong to the window, but the form asks its
 * questions through them.
 */
#include "entries/entry_form.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::movements {

// The form must exist before anything else, because the bindings, the dialogs and the tax list all
// draw on it.
TDlgEntrada::TDlgEntrada(core::FormContext context, bool rightsPresent, int rights,
                         core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TaxPostingWindow(made<EntryForm>(std::move(context), rightsPresent, rights, fiscal),
                       QStringLiteral("Lançamento de Notas Fiscais de Entrada"), parent)
{
    EntryForm& f = form();
    // The dialogs get a function instead of a reference, so the lines are looked up when a
    // question is asked and not when the window is built.
    dialogs_ = std::make_unique<DialogEntryAsker>(
        *f.context().database, [this]() -> EntryLines& { return form().lines(); }, this);
    // The form has no asker of its own and requires one as soon as it has a question, so this
    // comes before any editor can trigger one.
    f.setAsker(dialogs_.get());

    auto* main = new QVBoxLayout(tabMain());
    QStringList species;
    for (const char* s : {"ECF", "NFE", "NFS", "NF", "CT", "CTR", "CTA", "NEE", "NFC", "CTE", "NFF", "NFP"})
        species << QStringLiteral("%1=%1").arg(QLatin1String(s));
    // In the pairs above both sides are the same code. Here they differ, so the pair is added by
    // itself.
    species << QStringLiteral("CFe=NFC-e");
    QFormLayout* header = beginHeader(main, species);
    editNota = new QLineEdit(tabMain());
    bindLineEdit(editNota, QStringLiteral("LA_NOTA_FISCAL"));
    header->addRow(QStringLiteral("Nota Fiscal"), editNota);
    editEmissao = new core::TDateEdit(tabMain());
    bindDateEdit(editEmissao, QStringLiteral("LA_EMISSAO"));
    header->addRow(QStringLiteral("Emissão"), editEmissao);
    editEntrada = new core::TDateEdit(tabMain());
    bindDateEdit(editEntrada, QStringLiteral("LA_ENTRADA"));
    header->addRow(QStringLiteral("Data Entrada"), editEntrada);
    addPaymentRow(header);
    editFilial = new QLineEdit(tabMain());
    bindLineEdit(editFilial, QStringLiteral("LA_FILIAL"));
    addBranchRow(header, editFilial);
    addValueRow(header);
    main->addLayout(header);
    addTotalsAndFreight(main);
    // The page with index 1 puts the cursor on the sender, any other page on the species. The cast
    // gives both branches of the choice the common type QWidget.
    connect(tabNotaCarga, &QTabWidget::currentChanged, this, [this](int i) {
        (i == 1 ? static_cast<QWidget*>(editRemetente) : cboEspecie)->setFocus();
    });

    // Offers just the entry taxes of the regime of the working context, each description paired
    // with its tax number.
    std::vector<std::pair<QString, int>> taxList;
    for (const db::Row& r : fiscal.RegimeDe(form().context().working).entrada)
        taxList.emplace_back(r.value("IM_DESCRICAO").toString(), r.value("ID_IMPOSTO").toInt());
    addLinesAndProducts({}, taxList);
    // These are second names for widgets of the shared line editor, which exists only once
    // addLinesAndProducts has run. Nothing new is created, and they must not be deleted through
    // these pointers.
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
    // Fixed-asset instalments.
    GridParcela = readOnlyGrid(nullptr, {QStringLiteral("Parcela"), QStringLiteral("Situação"),
                                         QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("Total")});
    // The grid was made without a parent; adding it as a page makes the notebook its owner.
    Notebook1->addTab(GridParcela, QStringLiteral("Imobilizado"));
    main->addWidget(Notebook1, 1);

    core::TSysTable& t = f.defTable;
    // The pointers are copied at this moment, so the table has to come after the calls that create
    // the editors.
    const std::pair<const char*, QObject*> controls[] = {
        {"ID_LANCAMENTO", editLancamento}, {"ID_REPRESENTANTE", editPessoa}, {"LA_ESPECIE", cboEspecie},
        {"LA_SERIE", editSerie},           {"LA_NOTA_FISCAL", editNota},     {"LA_EMISSAO", editEmissao},
        {"LA_ENTRADA", editEntrada},       {"LA_TIPO", cboTipo}};
    // Gives each check the editor of its field. A field without a check returns no command and is
    // passed over.
    for (const auto& [field, control] : controls)
        if (core::TValidCommand* c = t.commandFor(QLatin1String(field))) c->control = control;
    f.dateControl = editEntrada;

    connect(editEmissao, &QLineEdit::editingFinished, this, [this] { act([this] { form().editEmissaoExit(); }); });
    // Only widgets in this list reach eventFilter through this installation. A new header editor
    // that should move on with Enter has to be added here.
    for (QWidget* w : std::initializer_list<QWidget*>{editPessoa, cboEspecie, editSerie, editNota, editEmissao,
                                                      editEntrada, cboTipo, editValorContabil, editValorCarga,
                                                      GridItem, GridItemProduto, GridParcela})
        w->installEventFilter(this);
    connectCommon();
}

TDlgEntrada::~TDlgEntrada()
{
    // The dialogs go with the form; the rules must not ask through them after.
    form().setAsker(nullptr);
}

void TDlgEntrada::showPosting()
{
    showing_ = true;
    showHeader(form().FreightVisible());
    // The order of the fields must follow the column titles given to GridParcela in the
    // constructor, since values and titles are matched by position.
    fillReadOnlyGrid(GridParcela, form().QryParcela_imobilizado,
                     {QStringLiteral("ID_PARCELA"), QStringLiteral("PI_SITUACAO"), QStringLiteral("PI_VENCIMENTO"),
                      QStringLiteral("PI_VALOR"), QStringLiteral("PI_VALOR_TOTAL_PARCELA")});
    showing_ = false;
}

void TDlgEntrada::GridItemTitleButtonClick(int column) { linesEditor->GridItemTitleButtonClick(column); }

// Returning true consumes the key, so the widget does not act on it as well. Keys not dealt with
// here go on to the base window.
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
        if (key->key() == Qt::Key_Delete) {
            // Instalments go without a question; a product row is asked about.
            if (watched == GridParcela) {
                deleteCurrentRow(GridParcela, form().QryParcela_imobilizado, false);
                return true;
            }
            // Reports whether the key was meant for the product rows. If it was not, Delete keeps
            // its usual effect, such as removing a character in an editor.
            if (deleteProductRow(watched)) return true;
        }
    }
    return core::TDlgDefault::eventFilter(watched, event);
}

// Decides what Enter does from the widget it was pressed in. The person is processed first, then a
// first line may be proposed, and only then does the focus move or the save begin.
void TDlgEntrada::keyOnHeader(QObject* watched)
{
    EntryForm& f = form();
    if (watched == editPessoa) personTyped();
    // A line already open in the editor is left alone, so that a proposal does not overwrite what
    // the user is typing.
    if (!f.lines().openLine())
        if (const auto first = f.RememberedFirstLine()) linesEditor->showInEditor(*first);
    // Enter on the accounting value closes the typing. Lines without a tax are removed before the
    // save is triggered, so they do not take part in it; outside an edit nothing happens.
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
        // With species and series filled and the number empty, the cursor lands on the number. The
        // fields are tried in the order they are listed.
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
            // The page is switched first, so that the freight value is on view when it receives
            // the focus.
            tabNotaCarga->setCurrentIndex(0);
            editValorCarga->setFocus();
            return;
        }
    }
    if (watched == editValorCarga) {
        GridItem->setFocus();
        return;
    }
    // Reached by widgets without a rule above, and by the type field when neither of its special
    // cases applied.
    if (auto* w = qobject_cast<QWidget*>(watched)) w->nextInFocusChain()->setFocus();
}

}  // namespace fiscal::movements
