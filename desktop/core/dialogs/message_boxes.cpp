/*
 * Asks the program's questions through modal Qt dialogs and hands their answers back as plain
 * values. The initializer of widgetBoxesInPlace installs one static presenter and two wait-cursor
 * hooks, so callers reach these boxes through the utilities without any setup call. Each dialog
 * lives on the stack, takes the active window as parent and runs its own event loop in exec, so a
 * method returns once the user has answered. Button captions are set by hand because Qt's standard
 * ones follow the installed translation.
 */
#include "message_boxes.h"

#include "duplicate_dlg.h"
#include "select_alias.h"
#include "utils/wait_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace fiscal::core {

// ---- Qt boxes ----

namespace {

// Looked up anew for each box. It is null when no window of the application is active, and the box
// then opens without a parent.
QWidget* owner() { return QApplication::activeWindow(); }

}  // namespace

void WidgetMessagePresenter::showMessage(MessageKind kind, const QString& message)
{
    QApplication::beep();
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    QMessageBox box(icon, messageTitle(kind), message, QMessageBox::Ok, owner());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

bool WidgetMessagePresenter::confirmYesNo(const QString& message)
{
    QMessageBox box(QMessageBox::Question, confirmTitle(), message, QMessageBox::Yes | QMessageBox::No, owner());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the window's close button count as No, so dismissing the question never confirms
    // it.
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

ConfirmResult WidgetMessagePresenter::confirmYesNoCancel(const QString& message)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Question, confirmTitle(), message,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape answers Cancel here, not No, which keeps "leave everything as it is" apart from a
    // deliberate refusal.
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return ConfirmResult::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No)) return ConfirmResult::No;
    return ConfirmResult::Cancel;
}

std::optional<QString> WidgetMessagePresenter::input(const QString& caption, const QString& prompt,
                                                     const QString& initial)
{
    QInputDialog dlg(owner());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(initial);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    // Cancelling gives nullopt, while accepting an emptied field gives an empty string; callers
    // can tell the two apart.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
}

QString WidgetMessagePresenter::selectAlias(const QStringList& aliases, const QString& preselected)
{
    SelectAliasDialog dlg(aliases, preselected, owner());
    // The result of exec is not needed: the entry selected at closing is the answer, and no
    // selection yields an empty string.
    dlg.exec();
    return dlg.choice().result();
}

bool WidgetMessagePresenter::editDuplicates(DuplicationsModel& model)
{
    DuplicateDlg dlg(model, owner());
    return dlg.exec() == QDialog::Accepted;
}

std::optional<QString> WidgetMessagePresenter::saveFile(const SaveFileQuestion& question)
{
    QFileDialog dialog(owner(), question.title, QString(), question.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The chosen file is overwritten without a second question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Added to a name typed without an extension.
    dialog.setDefaultSuffix(question.defaultSuffix);
    dialog.selectFile(question.fileName);
    // The dialog speaks the program's language whatever the machine's is.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    // The emptiness test guards the front() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

// ---- in place while this library is loaded ----

namespace {

bool showWaitCursor()
{
    // A program with no QApplication has no cursor to change.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // Qt stacks override cursors, so each call that returns true needs one restoreWaitCursor to
    // bring the earlier cursor back.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return true;
}

void restoreWaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace

// Runs during static initialization, before main for a library linked at start. The presenter is
// static because it stays in use after this lambda has returned.
extern const bool widgetBoxesInPlace = [] {
    static WidgetMessagePresenter widgets;
    SetDefaultMessagePresenter(widgets);
    SetWaitCursorHooks({&showWaitCursor, &restoreWaitCursor});
    return true;
}();

}  // namespace fiscal::core
