#include "actions/action_runner.h"

#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "startup/sys_startup.h"
#include "table/referential_message.h"
#include "table/sys_dataset.h"

#include <QGuiApplication>

namespace fiscal::core {

// The errors of the layers above (commands, menu rights) carry their
// message as what() in UTF-8, so the last line gives their text as well.
QString actionErrorText(const std::exception& error)
{
    if (auto* e = dynamic_cast<const db::Error*>(&error)) {
        // The referential rules' refusals say what is missing or what depends on the row.
        const QString rule = referentialMessage(*e);
        return rule.isEmpty() ? e->message() : rule;
    }
    if (auto* e = dynamic_cast<const StartupError*>(&error)) return e->message();
    if (auto* e = dynamic_cast<const SettingsAccessError*>(&error)) return e->message();
    if (auto* e = dynamic_cast<const SysError*>(&error)) return e->message();
    if (auto* e = dynamic_cast<const EsysDatabaseError*>(&error)) return e->message();
    return QString::fromUtf8(error.what());
}

namespace {
void normalCursor()
{
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}
}  // namespace

bool RunAction(const std::function<void()>& work)
{
    try {
        work();
        normalCursor();
        return true;
    } catch (const SilentAbort&) {
        normalCursor();
    } catch (const std::exception& e) {
        normalCursor();
        ShowErrorMessage(actionErrorText(e));
    } catch (...) {
        normalCursor();
        ShowErrorMessage(QStringLiteral("Erro inesperado"));
    }
    return false;
}

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace fiscal::core
