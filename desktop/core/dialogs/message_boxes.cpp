#include "message_boxes.h"

#include "duplicate_dlg.h"
#include "select_alias.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace fiscal::core {

QString messageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Warning: return QStringLiteral("Atenção!");
    case MessageKind::Information: return QStringLiteral("Informação");
    }
    return {};
}

QString confirmTitle() { return QStringLiteral("Confirmação"); }

// ---- Qt boxes ----

namespace {

// The window a box belongs to: the innermost modal dialog while one runs
// (a wizard between two steps is not the active window in the moment its
// file dialog has closed), else the active window.
QWidget* owner()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A box of a dialog kept above the other windows is kept above as well: the
// window manager would otherwise stack it below its owner, out of sight,
// and the owner would seem frozen.
template <class Box>
Box& aboveOwner(Box& box)
{
    const QWidget* o = box.parentWidget() ? box.parentWidget()->window() : nullptr;
    if (o && o->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

}  // namespace

void WidgetMessagePresenter::showMessage(MessageKind kind, const QString& message)
{
    QApplication::beep();
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    QMessageBox box(icon, messageTitle(kind), message, QMessageBox::Ok, owner());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    aboveOwner(box).exec();
}

bool WidgetMessagePresenter::confirmYesNo(const QString& message)
{
    QMessageBox box(QMessageBox::Question, confirmTitle(), message, QMessageBox::Yes | QMessageBox::No, owner());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    aboveOwner(box).exec();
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
    box.setEscapeButton(QMessageBox::Cancel);
    aboveOwner(box).exec();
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
    if (aboveOwner(dlg).exec() != QDialog::Accepted) return std::nullopt;
    return dlg.textValue();
}

QString WidgetMessagePresenter::selectAlias(const QStringList& aliases, const QString& preselected)
{
    SelectAliasDialog dlg(aliases, preselected, owner());
    aboveOwner(dlg).exec();
    return dlg.choice().result();
}

bool WidgetMessagePresenter::editDuplicates(DuplicationsModel& model)
{
    DuplicateDlg dlg(model, owner());
    return aboveOwner(dlg).exec() == QDialog::Accepted;
}

std::optional<QString> WidgetMessagePresenter::saveFile(const SaveFileQuestion& question)
{
    QFileDialog dialog(owner(), question.title, QString(), question.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The chosen file is overwritten without a second question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(question.defaultSuffix);
    dialog.selectFile(question.fileName);
    // The dialog speaks the program's language whatever the machine's is.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    if (aboveOwner(dialog).exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

// ---- scripted answers ----

void ScriptedMessages::showMessage(MessageKind kind, const QString& message) { shown_.push_back({kind, message}); }

bool ScriptedMessages::confirmYesNo(const QString& message)
{
    asked_.push_back({QStringLiteral("yesno"), message, {}});
    if (yesNo_.empty()) return false;
    const bool r = yesNo_.front();
    yesNo_.pop_front();
    return r;
}

ConfirmResult ScriptedMessages::confirmYesNoCancel(const QString& message)
{
    asked_.push_back({QStringLiteral("yesnocancel"), message, {}});
    if (yesNoCancel_.empty()) return ConfirmResult::Cancel;
    const ConfirmResult r = yesNoCancel_.front();
    yesNoCancel_.pop_front();
    return r;
}

std::optional<QString> ScriptedMessages::input(const QString& caption, const QString& prompt,
                                               const QString& initial)
{
    asked_.push_back({QStringLiteral("input"), caption + u'|' + prompt, initial});
    if (inputs_.empty()) return std::nullopt;
    const auto [confirmed, text] = inputs_.front();
    inputs_.pop_front();
    if (!confirmed) return std::nullopt;
    return text;
}

QString ScriptedMessages::selectAlias(const QStringList&, const QString& preselected)
{
    asked_.push_back({QStringLiteral("alias"), preselected, {}});
    if (aliases_.empty()) return {};
    QString r = aliases_.front();
    aliases_.pop_front();
    return r;
}

bool ScriptedMessages::editDuplicates(DuplicationsModel&)
{
    asked_.push_back({QStringLiteral("duplicates"), {}, {}});
    if (duplicates_.empty()) return false;
    const bool r = duplicates_.front();
    duplicates_.pop_front();
    return r;
}

std::optional<QString> ScriptedMessages::saveFile(const SaveFileQuestion& question)
{
    asked_.push_back({QStringLiteral("savefile"), question.title + u'|' + question.filter, question.fileName});
    if (saveFiles_.empty()) return std::nullopt;
    const auto [chosen, file] = saveFiles_.front();
    saveFiles_.pop_front();
    if (!chosen) return std::nullopt;
    return file;
}

// ---- the presenter in force ----

namespace {

MessagePresenter*& current()
{
    static MessagePresenter* presenter = nullptr;
    return presenter;
}

}  // namespace

MessagePresenter& messagePresenter()
{
    static WidgetMessagePresenter widgets;
    return current() ? *current() : widgets;
}

ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter& presenter) : previous_(current())
{
    current() = &presenter;
}

ScopedMessagePresenter::~ScopedMessagePresenter() { current() = previous_; }

void ShowErrorMessage(const QString& message) { messagePresenter().showMessage(MessageKind::Error, message); }
void ShowWarningMessage(const QString& message) { messagePresenter().showMessage(MessageKind::Warning, message); }
void ShowInfoMessage(const QString& message) { messagePresenter().showMessage(MessageKind::Information, message); }
bool ConfirmYesNo(const QString& message) { return messagePresenter().confirmYesNo(message); }
ConfirmResult ConfirmYesNoCancel(const QString& message) { return messagePresenter().confirmYesNoCancel(message); }

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    const auto typed = messagePresenter().input(caption, prompt, value);
    if (!typed) return false;
    value = *typed;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& initial)
{
    QString value = initial;
    return InputQuery(caption, prompt, value) ? value : initial;
}

QString SelectAlias(const QStringList& aliases, const QString& preselected)
{
    return messagePresenter().selectAlias(aliases, preselected);
}

std::optional<QString> AskSaveFile(const SaveFileQuestion& question) { return messagePresenter().saveFile(question); }

bool IsAcceptableClientCode(const QString& code)
{
    if (code.isEmpty()) return false;
    for (QChar ch : code) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                        c == u'-' || c == u'_';
        if (!ok) return false;
    }
    return true;
}

std::optional<QString> AskClientCode()
{
    QString code;
    if (!InputQuery(QStringLiteral("Informe o Código do Cliente"), QStringLiteral("Código do Cliente"), code))
        return std::nullopt;
    code = code.trimmed();
    if (!IsAcceptableClientCode(code)) return std::nullopt;
    return code;
}

}  // namespace fiscal::core
