/*
 * Builds the exit posting window and turns the user's actions into calls on ExitForm, which
 * decides what they mean. The constructor creates the editors, binds them to the header fields and
 * gives the form its asker, the controls to point at and a way to focus them. Questions travel the
 * other way: the form calls DialogExitAsker, which opens a message box or dialog and returns the
 * answer, or nullopt on cancel. Key presses in the listed editors go through eventFilter, where
 * Enter moves through the header in an order that depends on its contents.
 */
#include "exits/exit_window.h"

#include "entries/tax_line_dialogs.h"
#include "entries/transfer_dialog.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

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
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::movements {

// The exit form's questions through the message boxes and dialogs; the
// line questions are the entry window's, the grand-total dialog is one per
// form.
class DialogExitAsker : public ExitPostingAsker {
public:
    // The lambda holds the form's address and looks up its lines at each call, so the form must
    // outlive this object.
    DialogExitAsker(ExitForm& form, QWidget* parent)
        : form_(form), parent_(parent),
          lines_(*form.context().database, [f = &form]() -> EntryLines& { return f->lines(); }, parent)
    {
    }
    bool redoMismatchedCfop(const TaxLine& line) override { return lines_.redoMismatchedCfop(line); }
    std::optional<int> fiscalDetail(const TaxInfo& tax, const TaxLine& line) override
    {
        return lines_.fiscalDetail(tax, line);
    }
    std::optional<SubstitutionValues> substitution(const TaxInfo& tax, const TaxLine& line,
                                                   const SubstitutionValues& prepared) override
    {
        return lines_.substitution(tax, line, prepared);
    }
    // Answers no without showing anything.
    bool redoInstalments() override { return false; }
    void message(const QString& text) override { core::ShowErrorMessage(text); }
    void warning(const QString& text) override { core::ShowWarningMessage(text); }
    bool confirm(const QString& text) override { return core::ConfirmYesNo(text); }
    std::optional<GrandTotalValues> grandTotalForEcf(int ecf, const QString& description, Currency value) override
    {
        // Both grand-total questions share gt_, so the values are read right after the dialog is
        // accepted, before another opening can change them.
        if (TsysFormGT::ShowGrandTotalForEcf(gt_, form_.fiscal(), form_.company(), form_.branch(), ecf, description,
                                             false, value, parent_) != QDialog::Accepted)
            return std::nullopt;
        return gt_->values();
    }
    std::optional<GrandTotalValues> grandTotalWithValues(const EcfNoteValues& read, int intervencoes) override
    {
        if (TsysFormGT::ShowGrandTotalWithValues(gt_, intervencoes, read.reducaoZ, false, read.iss, read.cancelamentos,
                                                 read.descontos, read.grandTotal, parent_) != QDialog::Accepted)
            return std::nullopt;
        return gt_->values();
    }
    // The dialog belongs to the form and stays alive after closing, so the form can still read the
    // destination, totals and items from it.
    bool transfer(TsysDlgTransferencia& dialog) override { return dialog.exec() == QDialog::Accepted; }

private:
    ExitForm& form_;
    QWidget* parent_;
    DialogEntryAsker lines_;
    // The asker is a member of the window, so this dialog is deleted before Qt deletes the
    // window's remaining children.
    std::unique_ptr<TsysFormGT> gt_;
};

TDlgSaida::TDlgSaida(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                     QWidget* parent)
    : TaxPostingWindow(made<ExitForm>(std::move(context), rightsPresent, rights, fiscal),
                       QStringLiteral("Lançamento de Notas Fiscais de Saída"), parent)
{
    ExitForm& f = form();
    // The form can only ask through an asker it has been given, so this is set before any editor
    // exists that could lead to a question.
    dialogs_ = std::make_unique<DialogExitAsker>(f, this);
    f.setAsker(dialogs_.get());

    auto* main = new QVBoxLayout(tabMain());
    QStringList species;
    for (const char* s : {"ECF", "NFE", "NFS", "NF", "CT", "CTR", "CTA", "NEE", "NFC", "CTE", "NFF", "NFP", "CF"})
        species << QStringLiteral("%1=%1").arg(QLatin1String(s));
    // The one species whose two sides differ: CFe on the left, NFC-e on the right.
    species << QStringLiteral("CFe=NFC-e");
    QFormLayout* header = beginHeader(main, species);
    auto* numbers = new QHBoxLayout;
    editNotaInicial = new QLineEdit(tabMain());
    bindLineEdit(editNotaInicial, QStringLiteral("LA_NOTA_FISCAL_INICIAL"));
    editNotaFinal = new QLineEdit(tabMain());
    bindLineEdit(editNotaFinal, QStringLiteral("LA_NOTA_FISCAL_FINAL"));
    // Two buttons in one place: the second shown means new headers take
    // the next number.
    btnAutoIncremento1 = new QToolButton(tabMain());
    btnAutoIncremento2 = new QToolButton(tabMain());
    btnAutoIncremento1->setText(QStringLiteral("+"));
    btnAutoIncremento2->setText(QStringLiteral("+1"));
    for (QToolButton* b : {btnAutoIncremento1, btnAutoIncremento2}) b->setToolTip(QStringLiteral("Autoincrementar Nota Fiscal."));
    btnAutoIncremento2->hide();
    numbers->addWidget(editNotaInicial);
    numbers->addWidget(new QLabel(QStringLiteral("Número Final"), tabMain()));
    numbers->addWidget(editNotaFinal);
    numbers->addWidget(btnAutoIncremento1);
    numbers->addWidget(btnAutoIncremento2);
    header->addRow(QStringLiteral("Número Inicial"), numbers);
    editSaida = new core::TDateEdit(tabMain());
    bindDateEdit(editSaida, QStringLiteral("LA_SAIDA"));
    header->addRow(QStringLiteral("Data Saída"), editSaida);
    addPaymentRow(header);
    cboECF = new QComboBox(tabMain());
    // The printer is an integer key: carried over to the next exit as one.
    bindLookupCombo(cboECF, QStringLiteral("ID_ECF"), f.qryECF, QStringLiteral("ID_ECF"), QStringLiteral("ECF_DESCRICAO"));
    header->addRow(QStringLiteral("ECF"), cboECF);
    btnTransferencia = new QPushButton(QStringLiteral("&Transferência"), tabMain());
    addBranchRow(header, btnTransferencia);
    addValueRow(header);
    main->addLayout(header);
    addTotalsAndFreight(main);

    TaxLinesHost host;
    host.observationTitle = [this](int row) {
        // While the header is browsed or edited, not while a new one is typed.
        if (form().defTable.state() != core::DataSetState::Insert) form().EditEcfNote(row);
    };
    // The tax picker lists the whole tax table.
    std::vector<std::pair<QString, int>> taxList;
    // The rows are copied once, in the query's order by description, and the loop leaves the query
    // past its last row.
    f.qryImposto.first();
    for (int i = 0; i < f.qryImposto.recordCount(); ++i, f.qryImposto.next())
        taxList.emplace_back(f.qryImposto.fieldByName(QStringLiteral("IM_DESCRICAO")).asString(),
                             f.qryImposto.fieldByName(QStringLiteral("ID_IMPOSTO")).value().toInt());
    addLinesAndProducts(std::move(host), taxList);
    main->addWidget(Notebook1, 1);

    core::TSysTable& t = f.defTable;
    // This table copies the pointers, so it has to come after all these editors are created.
    // Fields that have no command are passed over.
    const std::pair<const char*, QObject*> controls[] = {
        {"ID_LANCAMENTO", editLancamento}, {"ID_REPRESENTANTE", editPessoa}, {"LA_ESPECIE", cboEspecie},
        {"LA_SERIE", editSerie},           {"LA_NOTA_FISCAL_INICIAL", editNotaInicial},
        {"LA_NOTA_FISCAL_FINAL", editNotaFinal}, {"LA_SAIDA", editSaida}, {"LA_TIPO", cboTipo}, {"ID_ECF", cboECF}};
    for (const auto& [field, control] : controls)
        if (core::TValidCommand* c = t.commandFor(QLatin1String(field))) c->control = control;
    f.dateControl = editSaida;
    f.finalNumberControl = editNotaFinal;
    // Used by the form both to move the focus after the printer warning and to attach its check
    // error to the combo.
    f.printerControl = cboECF;
    // The form knows its controls only as QObject; a null pointer or an object that is not a
    // widget is ignored by the cast.
    f.focusControl = [](QObject* o) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setFocus();
    };

    connect(btnTransferencia, &QPushButton::clicked, this, [this] { act([this] { form().Transferencia(); }); });
    // The visible button is the only sign of the autoIncrement flag, so the flag and the two
    // buttons must change together, here and in the handler below.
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
    // Only the widgets listed here reach eventFilter through this window's own call, so a new
    // header editor has to be added for Enter to work in it. The product grid is listed for the
    // Delete key too.
    for (QWidget* w : std::initializer_list<QWidget*>{editPessoa, cboEspecie, editSerie, editNotaInicial, editNotaFinal,
                                                      editSaida, cboTipo, cboECF, editValorContabil, editValorCarga,
                                                      GridItemProduto})
        w->installEventFilter(this);
    connectCommon();
}

TDlgSaida::~TDlgSaida()
{
    // The form belongs to the base and outlives dialogs_, which goes first. Without this the form
    // would hold a pointer to a deleted asker, or try to focus an editor that is being destroyed.
    form().setAsker(nullptr);
    form().focusControl = nullptr;
}

// Null brings back the window's own dialogs. An asker passed in is not owned and must live as long
// as the form may use it.
void TDlgSaida::setAsker(ExitPostingAsker* asker) { form().setAsker(asker ? asker : dialogs_.get()); }

void TDlgSaida::showPosting()
{
    // The flag is raised for the whole refresh and lowered at the end; an early return in between
    // would leave it raised.
    showing_ = true;
    ExitForm& f = form();
    btnTransferencia->setEnabled(f.TransferEnabled());
    // The state matters as well as the species: a CT shows the freight pages while browsed, but
    // not while it is inserted or edited.
    showHeader(f.FreightVisible(f.defTable.state() == core::DataSetState::Browse));
    showing_ = false;
}

bool TDlgSaida::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            keyOnHeader(watched);
            // Enter is consumed here, so neither the editor nor a default button of the window
            // sees it.
            return true;
        }
        // Delete is consumed only if a product row was really removed; otherwise it goes on and
        // erases text as usual.
        if (key->key() == Qt::Key_Delete && deleteProductRow(watched)) return true;
    }
    return core::TDlgDefault::eventFilter(watched, event);
}

void TDlgSaida::keyOnHeader(QObject* watched)
{
    ExitForm& f = form();
    // This runs before the tests below, because they read header fields and must see them as they
    // stand after the person is handled.
    if (watched == editPessoa) personTyped();
    if (watched == editValorContabil) {
        // Enter in the value saves, but only while the record is being edited; in either case the
        // focus is not moved from here.
        if (f.defTable.isEditing()) action(QStringLiteral("acSave"))->trigger();
        return;
    }
    if (watched == editPessoa) {
        // The printer first for a coupon without one, else the first empty
        // of species, series and initial number, else the final number.
        if (f.PrinterMissing()) {
            cboECF->setFocus();
            return;
        }
        const std::pair<const char*, QWidget*> order[] = {
            {"LA_ESPECIE", cboEspecie}, {"LA_SERIE", editSerie}, {"LA_NOTA_FISCAL_INICIAL", editNotaInicial}};
        // With species and series filled and the initial number empty, the first two are passed
        // over and the focus goes to the initial number.
        for (const auto& [field, widget] : order)
            if (core::FieldIsEmpty(f.defTable.fieldByName(QLatin1String(field)))) {
                widget->setFocus();
                return;
            }
        editNotaFinal->setFocus();
        return;
    }
    // After the type, a CTR goes on to its freight value. The field is trimmed so that padding
    // does not spoil the comparison.
    if (watched == cboTipo &&
        f.defTable.fieldByName(QStringLiteral("LA_ESPECIE")).asString().trimmed() == QStringLiteral("CTR")) {
        tabNotaCarga->setVisible(true);
        tabNotaCarga->setCurrentIndex(0);
        editValorCarga->setFocus();
        return;
    }
    // From the freight value the focus jumps to the base of the tax line, passing over whatever
    // lies between them in the focus chain.
    if (watched == editValorCarga) {
        linesEditor->editBase->setFocus();
        return;
    }
    // Everything else follows Qt's focus chain, which by default is the order in which widgets are
    // created, so moving their construction also changes where Enter goes.
    if (auto* w = qobject_cast<QWidget*>(watched)) w->nextInFocusChain()->setFocus();
}

}  // namespace fiscal::movements
