/*
 * Collects the choices for the yearly Dmed file and starts its generation. The constructor fills
 * the controls from form_, and the choices flow back only when the button is pressed: readChoices
 * then copies them all at once. GeraDmed checks the target and the year first, asks before an
 * existing file is replaced and only then calls form_.run. A DmedError from the year check or the
 * run becomes a message, and the dialog stays open with the choices as typed.
 */
#include "dmed/dlg_dmed.h"
#include "dmed/dmed_composer.h"

#include "common/declaration_file.h"
#include "dialogs/message_boxes.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace fiscal::dmed {

namespace {

// Fills a group box with an editable list of years. The combo is made editable before the text is
// set, because a fixed list would ignore a year it does not hold. The text comes after the items,
// since adding the first item to an empty combo selects it.
QComboBox* yearCombo(QGroupBox* box, const QString& name, const QString& year, const QStringList& years)
{
    auto* combo = new QComboBox(box);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->addItems(years);
    combo->setCurrentText(year);
    (new QHBoxLayout(box))->addWidget(combo);
    return combo;
}

// A radio group of two choices side by side.
QGroupBox* twoChoices(QWidget* parent, const QString& name, const QString& title, QRadioButton*& first,
                      const QString& firstText, QRadioButton*& second, const QString& secondText)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    first = new QRadioButton(firstText, box);
    second = new QRadioButton(secondText, box);
    // The second choice is the default, so callers must pass the harmless one second: here
    // Original and Não. Radio buttons with the same parent exclude each other, and the separate
    // box keeps the two groups independent.
    second->setChecked(true);
    auto* row = new QHBoxLayout(box);
    row->addWidget(first);
    row->addWidget(second);
    return box;
}

// Restores the cursor however the run ends.
struct WaitCursor {
    // Qt stacks override cursors, so each one set needs exactly one restore.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

TsysDlgDmed::TsysDlgDmed(db::Connection& connection, int company, int branch, const QDate& workingMonth,
                         QWidget* parent)
    : FormDialog(parent, false), form_(connection, company, branch, workingMonth)
{
    setObjectName(QStringLiteral("sysDlgDmed"));
    setWindowTitle(QStringLiteral("Dmed"));
    setHeading(QStringLiteral("DMED- Relação Anual "));
    setDescription(QStringLiteral("Selecione o Mês e pressione o botão 'Gerar Dmed'"));
    cancelButton()->setText(QStringLiteral("&Fechar"));
    const bool hosted = core::dialogContext().hosted;

    GroupBox2 = new QGroupBox(QStringLiteral("Ano/Movimento"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    cboAnoReferencia = yearCombo(GroupBox2, QStringLiteral("cboAnoReferencia"), form_.choices.movementYear, DmedForm::years());
    GroupBox1 = new QGroupBox(QStringLiteral("Ano/Layout/Calendario"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    cboAnoCalendario = yearCombo(GroupBox1, QStringLiteral("cboAnoCalendario"), form_.choices.calendarYear, layoutYears());
    auto* years = new QHBoxLayout;
    years->addWidget(GroupBox2);
    years->addWidget(GroupBox1);
    body()->addLayout(years);

    // The accountants with their name, code, registration and CPF.
    GroupBox4 = new QGroupBox(QStringLiteral("Contador"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    wwDBLookupCombo1 = new QComboBox(GroupBox4);
    wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    auto* accountants = new QStandardItemModel(0, 4, wwDBLookupCombo1);
    accountants->setHorizontalHeaderLabels(
        {QStringLiteral("Nome"), QStringLiteral("Código"), QStringLiteral("C.R.C."), QStringLiteral("C.P.F.")});
    for (const DmedAccountantRow& a : form_.accountants()) {
        QList<QStandardItem*> row{new QStandardItem(a.nome), new QStandardItem(QString::number(a.id)),
                                  new QStandardItem(a.crc), new QStandardItem(a.cpf)};
        // The combo reads its item data from column 0, so the id is stored on the name's item. The
        // code in the second column is only text to show.
        row.front()->setData(a.id, Qt::UserRole);
        accountants->appendRow(row);
    }
    auto* view = new QTreeView(wwDBLookupCombo1);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    wwDBLookupCombo1->setModel(accountants);
    wwDBLookupCombo1->setView(view);
    // The header has sections only once the view holds the model, so the width is set after
    // setModel and setView; earlier it would be ignored. Of the 640 pixels the list takes at
    // least, 360 go to the name and about 280 are left for the other columns.
    view->header()->resizeSection(0, 360);
    view->setMinimumWidth(640);
    // Without accountants the index is -1, which readChoices turns into the id 0.
    wwDBLookupCombo1->setCurrentIndex(accountants->rowCount() > 0 ? 0 : -1);
    (new QHBoxLayout(GroupBox4))->addWidget(wwDBLookupCombo1);
    body()->addWidget(GroupBox4);

    Label2 = new QLabel(QStringLiteral("Tipo de declarante"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cboTipoDeclarante = new QComboBox(this);
    cboTipoDeclarante->setObjectName(QStringLiteral("cboTipoDeclarante"));
    // The second argument is the code passed on as the declarant type: choosing the last entry
    // gives "3". The captions can change freely, but the codes cannot.
    cboTipoDeclarante->addItem(QStringLiteral("Prestador de serviço de saúde"), QStringLiteral("1"));
    cboTipoDeclarante->addItem(QStringLiteral("Operadora de plano privado "), QStringLiteral("2"));
    cboTipoDeclarante->addItem(QStringLiteral("Prestador de serviço e Operadora plano privado"), QStringLiteral("3"));
    Label2->setBuddy(cboTipoDeclarante);
    auto* type = new QHBoxLayout;
    type->addWidget(Label2);
    type->addWidget(cboTipoDeclarante, 1);
    body()->addLayout(type);

    rgIdentificador = twoChoices(this, QStringLiteral("rgIdentificador"), QStringLiteral("Identificador"),
                                 rbRetificadora, QStringLiteral("Retificadora"), rbOriginal,
                                 QStringLiteral("Original"));
    rgdeclarenteespecial = twoChoices(this, QStringLiteral("rgdeclarenteespecial"),
                                      QStringLiteral("É declarante de situação especial"), rbEspecialSim,
                                      QStringLiteral("Sim"), rbEspecialNao, QStringLiteral("Não"));
    auto* radios = new QHBoxLayout;
    radios->addWidget(rgIdentificador);
    radios->addWidget(rgdeclarenteespecial);
    body()->addLayout(radios);
    // One connection is enough: choosing Original unchecks this button, and toggled fires for that
    // too.
    connect(rbRetificadora, &QRadioButton::toggled, this, [this] { rgIdentificadorClick(); });

    lbnrecibo = new QLabel(QStringLiteral("Número do Recibo"), this);
    lbnrecibo->setObjectName(QStringLiteral("lbnrecibo"));
    nrecibo = new QLineEdit(this);
    nrecibo->setObjectName(QStringLiteral("nrecibo"));
    nrecibo->setMaxLength(12);
    lbnrecibo->setBuddy(nrecibo);
    auto* receipt = new QHBoxLayout;
    receipt->addWidget(lbnrecibo);
    receipt->addWidget(nrecibo);
    receipt->addStretch();
    body()->addLayout(receipt);
    // No signal has fired yet, so this first call makes the receipt number match the default
    // choice, Original, and disables it. It has to come after the label and the edit are created.
    rgIdentificadorClick();

    gbFile = new QGroupBox(QStringLiteral("Arquivo"), this);
    gbFile->setObjectName(QStringLiteral("gbFile"));
    EditArquivo = new QLineEdit(form_.fileName, gbFile);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    btnArquivo = new QToolButton(gbFile);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    btnArquivo->setText(QStringLiteral("..."));
    // In the hosted mode only a name is typed: the folder is the client's.
    btnArquivo->setVisible(!hosted);
    auto* fileRow = new QHBoxLayout(gbFile);
    fileRow->addWidget(EditArquivo);
    fileRow->addWidget(btnArquivo);
    body()->addWidget(gbFile);
    connect(btnArquivo, &QToolButton::clicked, this, [this] { btnArquivoClick(); });

    // The choices keep their height; what is left stays below them.
    body()->addStretch(1);

    btnDmed = new QPushButton(QStringLiteral("&Gerar Dmed"), this);
    btnDmed->setObjectName(QStringLiteral("btnDmed"));
    btnDmed->setToolTip(QStringLiteral("Gerar Dmed"));
    addButton(btnDmed);
    connect(btnDmed, &QPushButton::clicked, this, [this] { GeraDmed(); });
}

void TsysDlgDmed::rgIdentificadorClick()
{
    // The text is kept when the edit is disabled, so switching to Original and back does not lose
    // a number already typed.
    const bool rectifying = rbRetificadora->isChecked();
    nrecibo->setEnabled(rectifying);
    lbnrecibo->setEnabled(rectifying);
}

void TsysDlgDmed::btnArquivoClick()
{
    const QString chosen = declarations::chooseDeclarationFile(this, QStringLiteral("Dmed"), EditArquivo->text(),
                                                               {QStringLiteral("Arquivo DMED (*.txt)")});
    // An empty answer means that no file was chosen, and the path already in the edit stays.
    if (!chosen.isEmpty()) EditArquivo->setText(chosen);
}

// Must run before form_ is asked for the target or the year, since both are worked out from what
// is copied here.
void TsysDlgDmed::readChoices()
{
    DmedChoices& c = form_.choices;
    c.movementYear = cboAnoReferencia->currentText();
    c.calendarYear = cboAnoCalendario->currentText();
    c.rectifying = rbRetificadora->isChecked();
    // A receipt number left in the disabled edit is not passed on: with 123 typed and Original
    // chosen, the form gets an empty text.
    c.receipt = c.rectifying ? nrecibo->text() : QString();
    c.declarantType = cboTipoDeclarante->currentData().toString();
    c.specialSituation = rbEspecialSim->isChecked();
    const int row = wwDBLookupCombo1->currentIndex();
    form_.accountant = row >= 0 ? wwDBLookupCombo1->itemData(row, Qt::UserRole).toInt() : 0;
    form_.fileName = EditArquivo->text();
}

// Each step can end the attempt before a file is touched. The year is checked before the overwrite
// question, so the user is not asked to give up a file for a run that would be refused anyway.
void TsysDlgDmed::GeraDmed()
{
    readChoices();
    QString refusal;
    const std::optional<QString> target = form_.targetFile(&refusal);
    if (!target) {
        core::ShowErrorMessage(refusal);
        return;
    }
    try {
        // Called only for the exception it throws on a year it cannot use; the result is not
        // needed here.
        form_.movementYear();
    } catch (const DmedError& e) {
        core::ShowErrorMessage(e.message());
        return;
    }
    // The question names the file without its folder. Answering no returns quietly, with no
    // message.
    if (QFile::exists(*target) &&
        !core::ConfirmYesNo(QStringLiteral("O arquivo [ %1 ] já existe e será apagado!\rContinuar operação?")
                                .arg(QFileInfo(*target).fileName())))
        return;

    DmedForm::Outcome outcome;
    try {
        // The cursor lives inside the try block, so it is restored before the catch shows its
        // message.
        WaitCursor wait;
        outcome = form_.run(*target);
    } catch (const DmedError& e) {
        core::ShowErrorMessage(e.message());
        return;
    }
    // A run without payers is a normal outcome and not an error, so it gets its own information
    // text. The outcome is set here because the catch above returns.
    core::ShowInfoMessage(outcome == DmedForm::Outcome::Written ? DmedForm::kWritten : DmedForm::kNoPayers);
}

}  // namespace fiscal::dmed
