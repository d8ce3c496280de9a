/*
 * Builds the window that gathers the choices of a Sintegra run and drives the run from the
 * button's own click. GeraSintegra copies the widgets into form_, which checks them, settles the
 * target and has the file written. The flag running_ ties the rest together: setBusy raises it,
 * the run keeps calling cancelRequested, which lets waiting events through, and reject may clear
 * the flag from inside such an event. While it is up the window refuses to close, because
 * GeraSintegra is still on the call stack.
 */
#include "sintegra_file/dlg_sintegra.h"

#include "common/declaration_file.h"
#include "db/database.h"
#include "dialogs/day_date_edit.h"
#include "dialogs/message_boxes.h"
#include "sintegra/sintegra_layout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::sintegra {

// form_ is built before the body runs, so the state list, the two dates and the file name can be
// read from it while the widgets are made.
TsysDlgSintegra::TsysDlgSintegra(db::Connection& connection, int company, int branch, int user,
                                 const QDate& workingMonth, QWidget* parent)
    : FormDialog(parent, false), form_(connection, company, branch, user, workingMonth)
{
    setObjectName(QStringLiteral("sysDlgSintegra"));
    setWindowTitle(QStringLiteral("Sintegra"));
    setHeading(QStringLiteral("Geração do arquivo para o SINTEGRA"));
    setDescription(QStringLiteral("Informe abaixo o estado e pressione 'Gerar Sintegra'"));
    cancelButton()->setText(QStringLiteral("&Fechar"));
    const bool hosted = core::dialogContext().hosted;

    gbUF = new QGroupBox(QStringLiteral("Filtar por: &Unidade Federativa"), this);
    gbUF->setObjectName(QStringLiteral("gbUF"));
    editUF = new QComboBox(gbUF);
    editUF->setObjectName(QStringLiteral("editUF"));
    // The blank entry must stay at index 0: the clear key selects that index, and its blank text
    // is what editUFCloseUp reads as no filter.
    editUF->addItem(QString(), QString());
    // The description is shown first but the id travels as the item's data, and only the id
    // reaches form_.state.
    for (const auto& [id, description] : form_.states())
        editUF->addItem(QStringLiteral("%1 - %2").arg(description, id), id);
    editUF->installEventFilter(this);
    (new QHBoxLayout(gbUF))->addWidget(editUF);
    body()->addWidget(gbUF);
    // activated comes from a choice made by the user and not from setCurrentIndex, so code that
    // changes the combo box has to call editUFCloseUp itself.
    connect(editUF, &QComboBox::activated, this, [this] { editUFCloseUp(); });

    gbPeriodo = new QGroupBox(QStringLiteral("&Período"), this);
    gbPeriodo->setObjectName(QStringLiteral("gbPeriodo"));
    dt_Inicial = new core::TDayDateEdit(form_.first, gbPeriodo);
    dt_Inicial->setObjectName(QStringLiteral("dt_Inicial"));
    dt_Final = new core::TDayDateEdit(form_.last, gbPeriodo);
    dt_Final->setObjectName(QStringLiteral("dt_Final"));
    auto* period = new QHBoxLayout(gbPeriodo);
    for (QDateEdit* e : {dt_Inicial, dt_Final}) e->setCalendarPopup(true);
    period->addWidget(dt_Inicial);
    period->addWidget(new QLabel(QStringLiteral("a"), gbPeriodo));
    period->addWidget(dt_Final);
    period->addStretch();
    body()->addWidget(gbPeriodo);

    ckbRetificadora = new QCheckBox(QStringLiteral("&Retificadora"), this);
    ckbRetificadora->setObjectName(QStringLiteral("ckbRetificadora"));
    chkOcultarSerie = new QCheckBox(QStringLiteral("&Ocultar série da nota"), this);
    chkOcultarSerie->setObjectName(QStringLiteral("chkOcultarSerie"));
    // The layout agreement comes from the period; the choice is only shown.
    Label2 = new QLabel(QStringLiteral("Modelo:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cboModelo = new QComboBox(this);
    cboModelo->setObjectName(QStringLiteral("cboModelo"));
    cboModelo->addItems({QStringLiteral("Modelo 01/01/2004"), QStringLiteral("Modelo 01/01/2003")});
    cboModelo->setCurrentIndex(1);
    Label2->setEnabled(false);
    cboModelo->setEnabled(false);
    auto* choices = new QHBoxLayout;
    choices->addWidget(ckbRetificadora);
    choices->addWidget(chkOcultarSerie);
    choices->addStretch();
    choices->addWidget(Label2);
    choices->addWidget(cboModelo);
    body()->addLayout(choices);

    gbFile = new QGroupBox(QStringLiteral("&Local do Arquivo"), this);
    gbFile->setObjectName(QStringLiteral("gbFile"));
    EditArquivo = new QLineEdit(form_.fileName, gbFile);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    SpeedButton1 = new QToolButton(gbFile);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    // A path is typed or picked with "..."; in the hosted mode only a name
    // is typed: the folder is the client's. (A read-only field took the
    // typing without a word and wrote elsewhere.)
    SpeedButton1->setVisible(!hosted);
    auto* fileRow = new QHBoxLayout(gbFile);
    fileRow->addWidget(EditArquivo);
    fileRow->addWidget(SpeedButton1);
    body()->addWidget(gbFile);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    GroupBox1 = new QGroupBox(QStringLiteral("ATENÇÃO"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Memo1 = new QPlainTextEdit(
        QStringLiteral("Notas Fiscais serão truncadas em 6(seis) digitos conforme regra do SINTEGRA"), GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setStyleSheet(QStringLiteral("color: red;"));
    Memo1->setMaximumHeight(48);
    GroupBox1->setStyleSheet(QStringLiteral("QGroupBox { color: red; }"));
    (new QVBoxLayout(GroupBox1))->addWidget(Memo1);
    body()->addWidget(GroupBox1);

    LabelMsg = new QLabel(QStringLiteral("Por favor aguarde...isso pode levar alguns minutos."), this);
    LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
    Animate = new QProgressBar(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    // A range of 0 to 0 makes Qt show a moving busy bar without a percentage, as the length of the
    // run is not known.
    Animate->setRange(0, 0);
    Animate->setTextVisible(false);
    // Both stay hidden until setBusy shows them for the length of a run.
    LabelMsg->setVisible(false);
    Animate->setVisible(false);
    body()->addWidget(LabelMsg);
    body()->addWidget(Animate);

    btnSintegra = new QPushButton(QStringLiteral("&Gerar Sintegra"), this);
    btnSintegra->setObjectName(QStringLiteral("btnSintegra"));
    addButton(btnSintegra);
    connect(btnSintegra, &QPushButton::clicked, this, [this] { GeraSintegra(); });
}

void TsysDlgSintegra::editUFCloseUp()
{
    // An empty state means every state. The text is tested, not the index, so the blank entry
    // gives an empty string and any other gives its id.
    form_.state = editUF->currentText().trimmed().isEmpty() ? QString() : editUF->currentData().toString();
}

bool TsysDlgSintegra::eventFilter(QObject* watched, QEvent* event)
{
    // The clear key empties the state filter.
    if (watched == editUF && event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the combo box. The explicit editUFCloseUp is needed
        // because setCurrentIndex does not emit activated; without it form_.state would keep the
        // old state until the next run.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            editUF->setCurrentIndex(0);
            editUFCloseUp();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, event);
}

void TsysDlgSintegra::SpeedButton1Click()
{
    const QString chosen = declarations::chooseDeclarationFile(
        this, QStringLiteral("Sintegra"), EditArquivo->text(),
        {QStringLiteral("Arquivo Sintegra (*.txt)"), QStringLiteral("Todos (*.*)")});
    // An empty result leaves the name already typed in place.
    if (!chosen.isEmpty()) EditArquivo->setText(chosen);
}

// Switches the window between idle and running. The cancel button is left enabled so that a run
// can be stopped. The check boxes stay enabled too, but changing them has no effect on the current
// run, whose choices were copied before it began.
void TsysDlgSintegra::setBusy(bool busy)
{
    LabelMsg->setVisible(busy);
    Animate->setVisible(busy);
    for (QWidget* w : std::initializer_list<QWidget*>{btnSintegra, gbUF, gbPeriodo, gbFile}) w->setEnabled(!busy);
    running_ = busy;
}

bool TsysDlgSintegra::cancelRequested()
{
    // Events are processed at most about every 100 ms, so that frequent calls do not slow the run:
    // calls at 0, 40 and 120 ms process them at 0 and 120. A negative lastTurn_ forces the first
    // turn. The clicks handled here may enter reject, which clears running_, hence the flag is
    // read only afterwards.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (lastTurn_ < 0 || now - lastTurn_ >= 100) {
        lastTurn_ = now;
        QCoreApplication::processEvents();
    }
    return !running_;
}

void TsysDlgSintegra::GeraSintegra()
{
    // cancelRequested processes events in the middle of a run, so a second call could arrive
    // before the first one has returned.
    if (running_) return;
    // check, targetFile and run read form_ and not the widgets, so everything is copied before the
    // first of them is called.
    form_.first = dt_Inicial->date();
    form_.last = dt_Final->date();
    form_.rectification = ckbRetificadora->isChecked();
    form_.hideSeries = chkOcultarSerie->isChecked();
    form_.fileName = EditArquivo->text();
    // Read again here because a combo box changed by code gives no signal.
    editUFCloseUp();
    const QString problem = form_.check();
    if (!problem.isEmpty()) {
        core::ShowErrorMessage(problem);
        return;
    }
    QString refusal;
    const std::optional<QString> target = form_.targetFile(&refusal);
    if (!target) {
        core::ShowErrorMessage(refusal);
        return;
    }
    // The name is remembered once the target is accepted and before the writing starts, so a
    // failed or cancelled run still offers it next time.
    form_.keepFileName();

    setBusy(true);
    // Makes the first cancel check process events at once, which also lets the wait label and the
    // bar be painted.
    lastTurn_ = -1;
    SintegraForm::Outcome outcome = SintegraForm::Outcome::Cancelled;
    QString error;
    // The handlers turn each failure into a text, so control reaches setBusy(false) below. C++
    // takes the first handler that matches, so the general one has to stay last or it would hide
    // the specific messages.
    try {
        outcome = form_.run(*target, [](const QString& message) { core::ShowWarningMessage(message); },
                            [this] { return cancelRequested(); });
    } catch (const SintegraFieldError& e) {
        error = e.message();
    } catch (const declarations::DeclarationFileError& e) {
        error = e.message();
    } catch (const db::Error& e) {
        error = QStringLiteral("Erro ao ler os lançamentos: ") + e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Comes before the result is shown and on each way out of the run, so the window is usable
    // again whether the run was written, cancelled or failed.
    setBusy(false);
    if (!error.isEmpty()) {
        core::ShowErrorMessage(error + QStringLiteral("\nO arquivo não foi gravado."));
        return;
    }
    // A cancelled run ends without a message: the user has already confirmed it.
    if (outcome == SintegraForm::Outcome::Written) core::ShowWarningMessage(QStringLiteral("Sintegra gerado com SUCESSO !"));
}

void TsysDlgSintegra::reject()
{
    // Clearing the flag does not stop anything by itself; the next cancelRequested returns true
    // and the generator ends the run. The window stays open even after a yes, since this call is
    // nested inside GeraSintegra, which must still return.
    if (running_) {
        // The run stops at its next check, writing nothing.
        if (core::ConfirmYesNo(QStringLiteral("Deseja cancelar a operação ?"))) running_ = false;
        return;
    }
    FormDialog::reject();
}

// Closing keeps the typed file name even when no run was made. During a run the call is dropped,
// so the dialog cannot finish under GeraSintegra.
void TsysDlgSintegra::done(int result)
{
    if (running_) return;
    form_.fileName = EditArquivo->text();
    form_.keepFileName();
    FormDialog::done(result);
}

void TsysDlgSintegra::closeEvent(QCloseEvent* event)
{
    // The window's own close button does not offer to cancel during a run; the event is ignored
    // and the run goes on.
    if (running_) {
        event->ignore();
        return;
    }
    FormDialog::closeEvent(event);
}

}  // namespace fiscal::sintegra
