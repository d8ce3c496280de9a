/*
 * Applies stored rights to a menu tree and implements its plain model. BuildAcess and
 * BuildAcessValidated walk the same security items through visitSecurityItems, the first setting
 * rights masks and the second visibility. HideTemplateItems finds the template user and runs the
 * second. Since BuildAcess skips Restricted items and BuildAcessValidated turns shown ones into
 * Normal, the order of the two calls changes the result.
 */
#include "login/menu_rights.h"

#include "login/user_access.h"
#include "settings/sys_data_modules.h"

#include <functional>

namespace fiscal::core {

MenuModelItem::MenuModelItem(QString caption, int accessNumber, bool security, MenuItemStyle style)
    : caption_(std::move(caption)), access_(accessNumber), security_(security), style_(style)
{
}

// The reference returned stays valid when more items are added: the vector holds pointers, so its
// growth does not move the items.
MenuModelItem& MenuModelItem::add(QString caption, int accessNumber, bool security, MenuItemStyle style)
{
    children_.push_back(std::make_unique<MenuModelItem>(std::move(caption), accessNumber, security, style));
    return *children_.back();
}

MenuModelItem* MenuModelItem::find(const QString& caption)
{
    // The item itself is tested before its children, so a caption shared by both finds the parent.
    if (caption_ == caption) return this;
    for (auto& c : children_)
        if (MenuModelItem* found = c->find(caption)) return found;
    return nullptr;
}

namespace {

// Every security item under the menu, depth-first, descending only through
// security items.
void visitSecurityItems(SecurityMenuItem& parent, const std::function<void(SecurityMenuItem&)>& visit)
{
    for (int i = 0; i < parent.childCount(); ++i) {
        SecurityMenuItem* item = parent.child(i);
        if (!item || !item->isSecurityItem()) continue;
        visit(*item);
        visitSecurityItems(*item, visit);
    }
}

template <typename Work>
void inTransaction(TsysDataModules& data, Work&& work)
{
    db::Connection& c = data.database();
    // The rights lookups made for each item join this transaction, so a whole menu is read in one
    // and not in one per item.
    const bool started = c.startTransactionIfNone();
    try {
        work();
        if (started) c.commitIfActive();
    } catch (...) {
        if (started) c.rollbackIfActive();
        throw;
    }
}

}  // namespace

void BuildAcess(TsysDataModules& data, int userId, SecurityMenuItem* mainMenu)
{
    if (!mainMenu) throw MenuRightsError(QStringLiteral("BuildAcess [parametro nulo]"));
    inTransaction(data, [&] {
        visitSecurityItems(*mainMenu, [&](SecurityMenuItem& item) {
            if (item.style() == MenuItemStyle::Normal) item.setOptions(GetAccess(data, userId, item.accessNumber()));
        });
    });
}

void BuildAcessValidated(TsysDataModules& data, int templateUserId, SecurityMenuItem* mainMenu)
{
    if (!mainMenu) throw MenuRightsError(QStringLiteral("BuildAcessValidated [parametro nulo]"));
    inTransaction(data, [&] {
        visitSecurityItems(*mainMenu, [&](SecurityMenuItem& item) {
            // Any single right is enough to show the item; an empty mask hides it and leaves its
            // style unchanged.
            const bool shown = HasAnyRight(data, templateUserId, item.accessNumber());
            item.setVisible(shown);
            if (shown) item.setStyle(MenuItemStyle::Normal);
        });
    });
}

void HideTemplateItems(TsysDataModules& data, SecurityMenuItem* mainMenu)
{
    const ReservedLogins reserved = readReservedLogins(data.control());
    const std::optional<db::Row> user = LocateUser(data, 0, reserved.templateLogin, u'L');
    // Without a template user the menu keeps its present visibility.
    if (!user) return;
    // The items are judged by the template user's rights, not by those of the user who logged in.
    BuildAcessValidated(data, user->value(QStringLiteral("RID_USUARIO")).toInt(), mainMenu);
}

}  // namespace fiscal::core
