/*
 * Ties the enabled state of menu items to the rights stored on them and presents the menu as a
 * tree to the rights rules. SetOptions switches an item and its bound action together; a later
 * change made through either one comes back by signal to enforce, which restores the agreed state.
 * Views copy the menu's structure when constructed but point at the live items, so build them
 * after the menu is filled and drop them before its items go.
 */
#include "mainwin/menu_security.h"

#include <QMenu>
#include <QMenuBar>

namespace fiscal::core {

namespace {
const char* const kTagProperty = "tag";

QString withoutAccelerator(QString text)
{
    // A doubled ampersand is a literal one, so it is parked as \x01 while single marks are
    // removed: "P&&D &Geral" becomes "P&D Geral".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

void collectItems(const QList<QAction*>& actions, std::vector<TMenuSecurity*>& out)
{
    for (QAction* a : actions) {
        if (auto* s = qobject_cast<TMenuSecurity*>(a)) out.push_back(s);
        if (a->menu()) collectItems(a->menu()->actions(), out);
    }
}
}  // namespace

int actionTag(const QAction* action)
{
    return action ? action->property(kTagProperty).toInt() : 0;
}

void setActionTag(QAction* action, int tag)
{
    if (action) action->setProperty(kTagProperty, tag);
}

TMenuSecurity::TMenuSecurity(const QString& caption, QObject* parent) : QAction(caption, parent)
{
    setTag(0);
    QAction::setEnabled(false);
    // Whoever switches the item on through the plain action interface is
    // overruled while the rights do not allow it.
    connect(this, &QAction::enabledChanged, this, [this] { enforce(); });
}

void TMenuSecurity::enforce()
{
    // The setEnabled calls below emit enabledChanged and re-enter this method; the flag stops that
    // recursion. The item is corrected first because the bound action then copies its state.
    if (enforcing_) return;
    enforcing_ = true;
    if (isEnabled() && !hasAccess()) QAction::setEnabled(false);
    if (action_ && action_->isEnabled() != isEnabled()) action_->setEnabled(isEnabled());
    enforcing_ = false;
}

void TMenuSecurity::SetOptions(int rights)
{
    // Stored before the switch, since the resulting signal runs enforce, which must already see
    // the new rights.
    options_ = rights;
    QAction::setEnabled(hasAccess());
    // When the item's own state does not change no signal comes, so the action is set here as
    // well.
    if (action_) action_->setEnabled(hasAccess());
}

void TMenuSecurity::SetEnabled(bool enabled)
{
    if (enabled == isEnabled()) return;
    QAction::setEnabled(enabled && hasAccess());
}

QString TMenuSecurity::GetDisplayName() const
{
    return displayName_.isEmpty() ? withoutAccelerator(text()) : displayName_;
}

void TMenuSecurity::setAction(QAction* action)
{
    action_ = action;
    if (!action) return;
    action->setEnabled(isEnabled());
    connect(action, &QAction::enabledChanged, this, [this] { enforce(); });
}

// ---- The view of the rights rules -------------------------------------------

MenuSecurityView::MenuSecurityView(QMenuBar* bar)
{
    if (bar) collect(bar->actions());
}

MenuSecurityView::MenuSecurityView(TMenuSecurity* item) : item_(item)
{
    if (item->menu()) collect(item->menu()->actions());
}

void MenuSecurityView::collect(const QList<QAction*>& actions)
{
    // A security item gets its own view, whose constructor reads the submenu below it; a plain
    // submenu is read into this same list.
    for (QAction* a : actions) {
        if (auto* s = qobject_cast<TMenuSecurity*>(a))
            children_.push_back(std::make_unique<MenuSecurityView>(s));
        else if (a->menu())
            collect(a->menu()->actions());
    }
}

void MenuSecurityView::setStyle(MenuItemStyle style)
{
    if (item_) item_->setStyleItem(style);
}

void MenuSecurityView::setOptions(int rights)
{
    if (item_) item_->SetOptions(rights);
}

void MenuSecurityView::setVisible(bool visible)
{
    if (!item_) return;
    item_->setVisible(visible);
    if (item_->action()) item_->action()->setVisible(visible);
}

std::vector<TMenuSecurity*> securityItems(QMenuBar* bar)
{
    std::vector<TMenuSecurity*> out;
    if (bar) collectItems(bar->actions(), out);
    return out;
}

TMenuSecurity* findSecurityItemOfAction(QMenuBar* bar, const QAction* action)
{
    // An item without a bound action returns null from action(), so a null argument would match
    // the first such item.
    if (!action) return nullptr;
    for (TMenuSecurity* item : securityItems(bar))
        if (item == action || item->action() == action) return item;
    return nullptr;
}

namespace {
void addRightsCommands(const SecurityMenuItem& parent, std::vector<RightsCommand>& out)
{
    for (int i = 0; i < parent.childCount(); ++i) {
        // The cast holds because collect creates only MenuSecurityView children, each with a
        // non-null item.
        auto* view = static_cast<MenuSecurityView*>(parent.child(i));
        TMenuSecurity* item = view->item();
        RightsCommand command;
        command.caption = item->GetDisplayName();
        command.accessNumber = item->accessNumber();
        command.databaseAccess = item->typeAcess() == TTypeSecurity::tsDatabase;
        addRightsCommands(*view, command.children);
        out.push_back(std::move(command));
    }
}
}  // namespace

std::vector<RightsCommand> rightsCommandsOfMenu(QMenuBar* bar)
{
    std::vector<RightsCommand> out;
    MenuSecurityView view(bar);
    addRightsCommands(view, out);
    return out;
}

}  // namespace fiscal::core
