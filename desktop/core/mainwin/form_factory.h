#pragma once
// How a command's form comes to be: the form classes are registered by
// name (each subsystem registers its own), and the factory creates one for
// the issuing menu item and docks it as a page of the main window. A data
// form gets the item, and with it the user's rights on the command.

#include "settings/working_context.h"

#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

namespace fiscal::core {

class TMenuSecurity;
class TsysControl;
class TsysDataModules;

// What the factory needs of the main window.
class FormHost {
public:
    virtual ~FormHost() = default;
    virtual QWidget* hostWidget() = 0;
    virtual TsysControl& hostControl() = 0;
    // The company, branch, month and user chosen in the window when the
    // form opens: the form works on them until it closes.
    virtual WorkingContext hostContext() { return CurrentChoice(hostControl()); }
    virtual TsysDataModules& hostData() = 0;
    virtual QMenuBar* hostMenu() = 0;
    virtual int sidePanelWidth() const = 0;
    // Puts the form in as the last page, filling it, and shows that page.
    virtual void dockForm(QWidget* form) = 0;
};

struct FormRequest {
    FormHost* host = nullptr;
    TMenuSecurity* item = nullptr;  // the issuing item; null for a dialog
    // The item's rights (partial 1, browse 2, insert 4, edit 8, delete 16).
    int rights = 0;
};

using FormCreator = std::function<QWidget*(const FormRequest&)>;

// Registered form classes; a later registration of a name replaces it.
void registerFormClass(const QString& className, FormCreator creator);
void unregisterFormClass(const QString& className);
bool isFormClassRegistered(const QString& className);

// "Função ainda não disponível nesta versão do programa [%s] !"
QString notAvailableMessage(const QString& caption);

class TCreateFormFactory {
public:
    TCreateFormFactory(TMenuSecurity* item, FormHost& host, QString formClass);

    // The form with the item's rights, placed beside the side panel and,
    // when asked, docked; shown. Null (after telling the user) when the
    // class is not available in this build.
    QWidget* ShowDataForm(bool dock);
    // The same for a form without rights; shown before the window updates.
    QWidget* ShowForm(bool dock);
    // Centred on the main window, never docked; shown modally when asked
    // (and then freed when it closes: the result is null).
    QWidget* CreateDialog(bool modal);

    QWidget* form() const { return form_; }

private:
    QWidget* create(bool withItem);
    void place(bool dock, bool showFirst);

    TMenuSecurity* item_;
    FormHost& host_;
    QString formClass_;
    QWidget* form_ = nullptr;
};

}  // namespace fiscal::core
