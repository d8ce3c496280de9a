/*
 * Keeps a process-wide table from form class names to creator functions and turns a name into a
 * live widget for the main window. The public methods go through create(), which looks the name
 * up, passes the creator a request and prepares the widget. They then place it beside the side
 * panel or centre it as a dialog. A failed create() gives null, so no placing step runs without a
 * form.
 */
#include "mainwin/form_factory.h"

#include "dialogs/message_boxes.h"
#include "mainwin/menu_security.h"

#include <QDialog>
#include <QHash>
#include <QWidget>

namespace fiscal::core {

namespace {
QHash<QString, FormCreator>& registry()
{
    // Built on first use, so registrations made during static initialisation of other units find
    // it ready.
    static QHash<QString, FormCreator> classes;
    return classes;
}
}  // namespace

void registerFormClass(const QString& className, FormCreator creator)
{
    registry().insert(className, std::move(creator));
}

void unregisterFormClass(const QString& className)
{
    registry().remove(className);
}

bool isFormClassRegistered(const QString& className)
{
    return registry().contains(className);
}

QString notAvailableMessage(const QString& caption)
{
    return QStringLiteral("Função ainda não disponível nesta versão do programa [%1] !").arg(caption);
}

TCreateFormFactory::TCreateFormFactory(TMenuSecurity* item, FormHost& host, QString formClass)
    : item_(item), host_(host), formClass_(std::move(formClass))
{
}

QWidget* TCreateFormFactory::create(bool withItem)
{
    const auto found = registry().constFind(formClass_);
    // An entry holding an empty function counts as not registered; calling it would throw.
    if (found == registry().constEnd() || !*found) {
        ShowInfoMessage(notAvailableMessage(item_ ? item_->GetDisplayName() : formClass_));
        return nullptr;
    }
    FormRequest request;
    request.host = &host_;
    request.item = withItem ? item_ : nullptr;
    request.rights = withItem && item_ ? item_->options() : 0;
    form_ = (*found)(request);
    if (form_) {
        form_->setAttribute(Qt::WA_DeleteOnClose);
        // A form that brings no object name takes the class name, so it can still be looked up by
        // name.
        form_->setObjectName(form_->objectName().isEmpty() ? formClass_ : form_->objectName());
    }
    return form_;
}

// Needs form_ set. The position starts 5 pixels right of the side panel; with a panel of 230 that
// is x = 235. A docked form is then laid out by its page.
void TCreateFormFactory::place(bool dock, bool showFirst)
{
    form_->move(host_.sidePanelWidth() + 5, 80);
    if (dock) host_.dockForm(form_);
    if (showFirst) form_->show();
    host_.hostWidget()->update();
    if (!showFirst) form_->show();
}

QWidget* TCreateFormFactory::ShowDataForm(bool dock)
{
    if (!create(true)) return nullptr;
    place(dock, false);
    return form_;
}

QWidget* TCreateFormFactory::ShowForm(bool dock)
{
    if (!create(false)) return nullptr;
    place(dock, true);
    return form_;
}

QWidget* TCreateFormFactory::CreateDialog(bool modal)
{
    if (!create(false)) return nullptr;
    QWidget* main = host_.hostWidget();
    form_->setWindowFlag(Qt::Window, true);
    // For a window at (100,100) of 800x600 and a form of 400x200, the centres are (499,399) and
    // (199,99), so the form goes to (300,300).
    form_->move(main->geometry().center() - form_->rect().center());
    if (modal) {
        if (auto* dialog = qobject_cast<QDialog*>(form_)) {
            // The dialog frees itself as exec() returns: nothing of it may
            // be touched afterwards.
            form_ = nullptr;
            dialog->exec();
            main->update();
            return nullptr;
        }
        // A form that is not a QDialog has no exec(): it blocks the other windows through its
        // modality, and this call returns at once with the form still open.
        form_->setWindowModality(Qt::ApplicationModal);
        form_->show();
    }
    main->update();
    return form_;
}

}  // namespace fiscal::core
