/*
 * Lets the user pick a month, type its figures, write the file and then view the report of what
 * was written. Picking a month selects it in form_; the controls hold pointers into form_'s
 * figures and announce changes through edited(). GerarDisco hands the target and the confirmation
 * to form_->run, and the result kept as lastRun() feeds the report variables. These are bound once
 * in the constructor but read at layout time, so they show amounts only after a run. Closing saves
 * first, and a failed save keeps the page open.
 */
#include "dme/rpt_dme.h"

#include "actions/action_runner.h"
#include "common/declaration_file.h"
#include "db/database.h"
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "dma/month_tree.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::dme {

using dma::moneyText;
using dma::parseMoney;

namespace {

// The report variables of column 0, 1 and 2 of the figure table's rows 0
// to 11, in row order.
const int kColumnVariables[3][12] = {{3, 6, 12, 7, 8, 4, 5, 9, 10, 11, 14, 13},
                                     {16, 19, 25, 20, 21, 17, 18, 22, 23, 24, 27, 26},
                                     {29, 32, 38, 33, 34, 30, 31, 35, 36, 37, 40, 39}};

// A column of the branch's row as the template's masks read it.
QVariant reportValue(const db::Value& v)
{
    // Integers and dates keep their type so that numeric and date masks still apply. Every other
    // type goes out as text without surrounding blanks, and a null becomes an invalid QVariant,
    // not a zero or an empty string.
    switch (v.type()) {
    case db::Value::Type::Null: return QVariant();
    case db::Value::Type::Integer: return QVariant(static_cast<qlonglong>(v.toInt64()));
    case db::Value::Type::Date: return QVariant(v.toDate());
    default: return QVariant(v.toString().trimmed());
    }
}

}  // namespace

// Builds the window around form_, which exists before any control because the controls take
// addresses inside its figures. The order at the end matters: the report is bound, the form is
// created and the tree filled, and then entry is switched off until a month is chosen.
TRpt_DME::TRpt_DME(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TsysFormReport(settings, parent),
      fiscal_(fiscal),
      form_(std::make_unique<DmeForm>(fiscal, settings.company, settings.branch, settings.year))
{
    setObjectName(QStringLiteral("TRpt_DME"));
    setWindowTitle(QStringLiteral("DME"));
    def_labComentario->setText(
        QStringLiteral("Declaração do Movimento Econômico de Microempresa e Empresa de Pequeno Porte"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione o período, preencha as informações  e clique em  'Imprimir'"));
    // The report goes to the screen after the file: the device is fixed.
    dma::fileOnlyOutput(*this, QStringLiteral("Gerar &para o 'Arquivo de DMA'"));
    connect(def_btnPrinter, &QToolButton::clicked, this, &TRpt_DME::GerarDisco);

    auto* main = new QHBoxLayout(body());
    TreeViewMeses = dma::addMonthTree(body(), main);

    auto* right = new QVBoxLayout;
    main->addLayout(right, 1);
    auto* localRow = new QHBoxLayout;
    localRow->addWidget(new QLabel(QStringLiteral("Localização do Arquivo"), body()));
    EditArquivo = new QLineEdit(
        declarations::defaultDeclarationFile(QStringLiteral("ADME.TXT"), core::dialogContext().hosted), body());
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    localRow->addWidget(EditArquivo, 1);
    chkServico = new QCheckBox(QStringLiteral("Enviar com serviço"), body());
    chkServico->setObjectName(QStringLiteral("chkServico"));
    chkServico->setChecked(true);
    localRow->addWidget(chkServico);
    // The run covers the current branch only: the selection is never shown.
    btnSelEmp = new QPushButton(QStringLiteral("Empresa(s) &selecionada(s)..."), body());
    btnSelEmp->setObjectName(QStringLiteral("btnSelEmp"));
    btnSelEmp->hide();
    right->addLayout(localRow);

    auto* panel = new QGroupBox(QStringLiteral("INFORMAÇOES DA DME"), body());
    auto* panelLayout = new QVBoxLayout(panel);
    TabSet = new QTabWidget(panel);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    panelLayout->addWidget(TabSet);
    right->addWidget(panel, 1);

    // The controls below keep pointers to members of this object. It must therefore stay at the
    // same address while the window lives: a new month has to change the values inside it, not put
    // another object in its place.
    DmeTyped& t = form_->figures.typed;
    // Principal
    auto* principal = new QWidget;
    auto* pl = new QFormLayout(principal);
    edtLayout = controls_.layoutYear(principal, &t.layout);
    pl->addRow(QStringLiteral("Ano La&yout do Arquivo "), edtLayout);
    auto* ident = new QGroupBox(QStringLiteral("Identificação da Empresa - Quadro 01"), principal);
    auto* il = new QGridLayout(ident);
    // Each row ties a member pointer of the window to an object name, a caption and the text field
    // it edits, so a new flag needs only a new row. The captions hold accented letters and are
    // decoded as UTF-8; the names are plain Latin-1.
    const std::tuple<QCheckBox**, const char*, const char*, QString DmeTyped::*> flags[] = {
        {&chkRetificadora, "chkRetificadora", "É Retificadora?", &DmeTyped::rectifying},
        {&chkBaixa, "chkBaixa", "&Baixa", &DmeTyped::closing},
        {&chkMudanca, "chkMudanca", "Mudança de Condição", &DmeTyped::change},
        {&chkTransporte, "chkTransporte", "Empresa Transportes ?", &DmeTyped::transport},
        {&chkAuxiliar, "chkAuxiliar", "É uma unidade Auxiliar?", &DmeTyped::auxiliaryUnit},
        {&chkProdutiva, "chkProdutiva", "É uma unidade Produtiva?", &DmeTyped::productiveUnit}};
    int n = 0;
    for (const auto& [slot, name, caption, flag] : flags) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), ident);
        box->setObjectName(QString::fromLatin1(name));
        *slot = box;
        // Two boxes to a row: the fourth flag has n = 3 and lands in row 1, column 1.
        il->addWidget(box, n / 2, n % 2);
        ++n;
        controls_.flag(box, &(t.*flag));
    }
    pl->addRow(ident);

    // The password is a secret the file carries in the clear: both edits
    // stay masked, and neither is ever shown in a message.
    for (auto [slot, name] : {std::pair{&edtConfirmaSenha, "edtConfirmaSenha"}, std::pair{&edtSenha, "edtSenha"}}) {
        auto* e = new QLineEdit(principal);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(7);
        e->setMaximumWidth(160);
        *slot = e;
    }
    pl->addRow(QStringLiteral("Senha DME"), edtConfirmaSenha);
    pl->addRow(QStringLiteral("Confirma Senha"), edtSenha);
    // textEdited fires for typing but not for setText, so showing a month's stored password does
    // not mark the figures as changed. The confirmation edit has no such connection: it is read
    // only when the file is generated.
    connect(edtConfirmaSenha, &QLineEdit::textEdited, this, [this](const QString& text) {
        form_->figures.typed.password = text;
        form_->edited();
    });
    // The password edits are outside the bindings of controls_, so this hook refreshes them. It
    // also empties the confirmation, which keeps one typed for an earlier month or run from being
    // used again.
    controls_.onShow([this] {
        edtConfirmaSenha->setText(form_->figures.typed.password);
        edtSenha->clear();
    });

    edtBalanco = controls_.balanceDate(principal, &t.balance);
    pl->addRow(QStringLiteral("Data de Encerramento do Balanço"), edtBalanco);
    // The list of accountants is read once, when the window is built; the chosen one goes into the
    // figures beside the typed values, not into them.
    cboContador =
        controls_.accountant(principal, dma::DmaForm::accountants(fiscal.database()), &form_->figures.accountant);
    pl->addRow(QStringLiteral("Contador - Quadro 06"), cboContador);
    TabSet->addTab(principal, QStringLiteral("Princip&al"));

    // Estoque
    auto* estoque = new QWidget;
    auto* el = new QVBoxLayout(estoque);
    auto* stocks = new QGroupBox(QStringLiteral("Quadro 10 - Estoque"), estoque);
    auto* sl = new QFormLayout(stocks);
    edtEstoqueInicial = controls_.money(&t.openingStock);
    edtEstoqueFinal = controls_.money(&t.closingStock);
    sl->addRow(QStringLiteral("Valor Estoque Inicial :"), edtEstoqueInicial);
    sl->addRow(QStringLiteral("Valor Estoque Final :"), edtEstoqueFinal);
    auto* cash = new QGroupBox(QStringLiteral("Quadro 12 Livro Caixa"), estoque);
    auto* cl = new QFormLayout(cash);
    edtSaldoInicial = controls_.money(&t.openingCash);
    edtSaldoFinal = controls_.money(&t.closingCash);
    cl->addRow(QStringLiteral("Valor Saldo Inicial :"), edtSaldoInicial);
    cl->addRow(QStringLiteral("Valor Saldo Final :"), edtSaldoFinal);
    el->addWidget(stocks);
    el->addWidget(cash);
    el->addStretch();
    TabSet->addTab(estoque, QStringLiteral("Es&toque"));

    connect(TreeViewMeses, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { nodeChanged(current); });

    bindReport();
    // The tree is filled by a destructor so that the months appear even when create() throws; the
    // exception then goes on to RunAction. Filling it after the call would leave an empty tree on
    // failure.
    core::RunAction([this] {
        struct Tree {
            TRpt_DME& f;
            ~Tree() { dma::buildMonthTree(f.TreeViewMeses, f.form_->months()); }
        } tree{*this};
        form_->create();
    });
    enableEntry(false);
    showFigures();
}

TRpt_DME::~TRpt_DME() = default;

// Connects the template to the data. The callbacks capture the window and look up lastRun() on
// each call, so a second run needs no new binding and the next layout shows its figures.
void TRpt_DME::bindReport()
{
    report_.setTemplateFile(QStringLiteral("dme.rtm"));
    SetReport(&report_);
    report_.setDataSet(QStringLiteral("del_plEmpresa"), &del_plEmpresa);
    // Every variable reads the figure table the last run filled; before a
    // run there is nothing to show.
    const auto table = [this](int row, int column) {
        // Without a run the amount is a default Currency, so the template still gets a formatted
        // text.
        const std::optional<DmeRunResult>& r = form_->lastRun();
        return QVariant(moneyText(r ? r->table[row][column] : Currency()));
    };
    // The template numbers its variables in steps of 13 from column to column: row 2 is
    // ppVariable12 in column 0, ppVariable25 in column 1 and ppVariable38 in column 2. Rows 12 to
    // 15 of the table are not bound here.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 12; ++row)
            report_.setVariable(QStringLiteral("ppVariable%1GetText").arg(kColumnVariables[column][row]),
                                [table, row, column](report::LayoutContext&) { return table(row, column); });
    // The numbers left over at the head of the columns, 2, 15 and 28, all show the accumulated
    // tax, which is kept beside the table and not in one of its rows.
    for (const char* name : {"ppVariable2GetText", "ppVariable15Print", "ppVariable28Print"})
        report_.setVariable(QString::fromLatin1(name), [this](report::LayoutContext&) {
            const std::optional<DmeRunResult>& r = form_->lastRun();
            return QVariant(moneyText(r ? r->accumulatedTax : Currency()));
        });
    // The template gets a date with a time, so the balance date is given at the start of its day;
    // before a run it is a null date-time.
    report_.setVariable(QStringLiteral("ppVariable1Calc"), [this](report::LayoutContext&) {
        const std::optional<DmeRunResult>& r = form_->lastRun();
        return QVariant(r ? r->balance.startOfDay() : QDateTime());
    });
}

void TRpt_DME::PrepareReport()
{
    // The branch written, with its data in force on the month's first day
    // and its parameters, under the names the template reads.
    del_plEmpresa.setColumns({});
    // With no month chosen there is no date to ask for, and the data set stays without columns.
    const QDate first = form_->firstDay();
    if (!first.isValid()) return;
    db::Connection& db = fiscal_.database();
    const db::Row branch = db.selectOne(QStringLiteral("select * from SP_LOCATE_FILIAL(:E, :F, :D, 'N')"),
                                        {{"E", settings().company}, {"F", settings().branch}, {"D", first}});
    const db::Row params = db.selectOne(QStringLiteral("select * from SP_LOCATE_PARAMETRO_FILIAL(:E, :F)"),
                                        {{"E", settings().company}, {"F", settings().branch}});
    QStringList columns;
    QVariantList values;
    // Both rows are joined into a single record, the branch's columns first. A query that finds
    // nothing adds no columns and does not stop the other.
    for (const db::Row* r : {&branch, &params})
        for (int i = 0; i < r->size(); ++i) {
            QString name = r->names().at(i).trimmed().toUpper();
            // Exactly one leading R is dropped, after the name is put in capitals: a column
            // rem_nomerazao would become EM_NOMERAZAO. The template must use the shortened names.
            if (name.startsWith(u'R')) name.remove(0, 1);
            columns << name;
            values << reportValue(r->at(i));
        }
    del_plEmpresa.setColumns(columns);
    del_plEmpresa.append(values);
}

void TRpt_DME::nodeChanged(QTreeWidgetItem* item)
{
    const int month = dma::monthOfNode(item);
    core::RunAction([this, month] {
        core::WaitCursor wait;
        form_->select(month);
    });
    // Entry follows the month the form holds after the call, not the node clicked, so a selection
    // that failed or a node without a month cannot open the fields for the wrong figures.
    enableEntry(form_->selected() > 0);
    showFigures();
}

void TRpt_DME::showFigures()
{
    controls_.show();
}

void TRpt_DME::enableEntry(bool on)
{
    // The two password edits and the opening cash stay enabled.
    controls_.enable(on, {edtSaldoInicial});
    // Generating needs a chosen month, so the button follows the same switch as the fields.
    def_btnPrinter->setEnabled(on);
}

void TRpt_DME::GerarDisco()
{
    // Taking the focus away makes an edit still being typed finish and reach the figures before
    // the run reads them.
    if (QWidget* f = focusWidget()) f->clearFocus();
    bool written = false;
    core::RunAction([this, &written] {
        QString refusal;
        const std::optional<QString> target =
            declarations::declarationTarget(EditArquivo->text(), QStringLiteral("Informe o arquivo da DME !"), &refusal);
        if (!target) {
            core::ShowErrorMessage(refusal);
            return;
        }
        // Refreshes the controls on success and on failure alike, which also clears the
        // confirmation. It is declared after the target check, so a missing file name does not
        // cost the user the password just typed. The run's arguments are read before it takes
        // effect.
        struct Show {
            TRpt_DME& f;
            ~Show() { f.showFigures(); }
        } show{*this};
        {
            // The inner block ends the wait cursor before the success message opens.
            core::WaitCursor wait;
            form_->run(*target, edtSenha->text(), chkServico->isChecked());
        }
        written = true;
        core::ShowInfoMessage(QStringLiteral("DME gerada com SUCESSO !"));
    });
    // The report opens outside the action and only after a file was written, so a refused password
    // or an unassessed month does not show the figures of an earlier run as if they were new.
    if (written) def_btnPrinterClick();
}

void TRpt_DME::closeEvent(QCloseEvent* e)
{
    // A pending edit is stored before the page goes; a refused save keeps
    // the page open with the figures as typed.
    if (QWidget* f = focusWidget()) f->clearFocus();
    // RunAction returns false when the save threw; ignoring the event is what keeps the window
    // open.
    if (!core::RunAction([this] { form_->save(); })) {
        e->ignore();
        return;
    }
    TsysFormReport::closeEvent(e);
}

}  // namespace fiscal::dme
