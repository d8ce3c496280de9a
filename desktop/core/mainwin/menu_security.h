#pragma once
// Menu items that carry a command and the logged user's rights on it. An
// item is enabled only while the rights hold partial or browse; nothing can
// switch it on otherwise. The rights rules themselves (which user gets what)
// work on the menu through MenuSecurityView.

#include "login/menu_rights.h"
#include "users/rights_tree.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;

namespace fiscal::core {

enum class TTypeSecurity { tsOption, tsDatabase };

// The access number of a plain action: its "tag" property (0 when unset).
int actionTag(const QAction* action);
void setActionTag(QAction* action, int tag);

class TMenuSecurity : public QAction {
    Q_OBJECT
public:
    explicit TMenuSecurity(const QString& caption = {}, QObject* parent = nullptr);

    TTypeSecurity typeAcess() const { return type_; }
    void setTypeAcess(TTypeSecurity type) { type_ = type; }
    int options() const { return options_; }
    // Stores the rights and enables the item (and its action) exactly when
    // they hold partial or browse.
    void SetOptions(int rights);
    // true becomes true only with partial or browse.
    void SetEnabled(bool enabled);
    bool hasAccess() const { return (options_ & 3) != 0; }

    QString pluginFile() const { return pluginFile_; }
    void setPluginFile(const QString& text) { pluginFile_ = text.left(255); }
    QString pluginID() const { return pluginID_; }
    void setPluginID(const QString& text) { pluginID_ = text.left(255); }
    QString commandID() const { return commandID_; }
    void setCommandID(const QString& text) { commandID_ = text.left(255); }
    QString displayName() const { return displayName_; }
    void setDisplayName(const QString& text) { displayName_ = text.left(255); }
    // DisplayName, or the caption without its accelerator mark.
    QString GetDisplayName() const;
    MenuItemStyle styleItem() const { return style_; }
    void setStyleItem(MenuItemStyle style) { style_ = style; }

    int tag() const { return actionTag(this); }
    void setTag(int tag) { setActionTag(this, tag); }
    // A separate action (a tool button's, say) bound to this item: it
    // follows the item's enabled state and lends it its tag.
    QAction* action() const { return action_; }
    void setAction(QAction* action);
    // The tag of the action, or the item's own tag when it has none.
    int accessNumber() const { return action_ ? actionTag(action_) : tag(); }

private:
    void enforce();

    TTypeSecurity type_ = TTypeSecurity::tsOption;
    int options_ = 0;
    QString pluginFile_;
    QString pluginID_;
    QString commandID_;
    QString displayName_;
    MenuItemStyle style_ = MenuItemStyle::Normal;
    QPointer<QAction> action_;
    bool enforcing_ = false;
};

// The security items of a menu bar as the rights rules see them: each
// security item with the security items below it. Plain entries carry no
// rights, so the security items inside a plain menu are seen as if they
// hung where the plain menu hangs.
class MenuSecurityView : public SecurityMenuItem {
public:
    explicit MenuSecurityView(QMenuBar* bar);
    explicit MenuSecurityView(TMenuSecurity* item);

    bool isSecurityItem() const override { return item_ != nullptr; }
    int accessNumber() const override { return item_ ? item_->accessNumber() : 0; }
    MenuItemStyle style() const override { return item_ ? item_->styleItem() : MenuItemStyle::Normal; }
    void setStyle(MenuItemStyle style) override;
    void setOptions(int rights) override;
    void setVisible(bool visible) override;
    int childCount() const override { return int(children_.size()); }
    SecurityMenuItem* child(int index) const override { return children_.at(size_t(index)).get(); }
    TMenuSecurity* item() const { return item_; }

private:
    void collect(const QList<QAction*>& actions);

    TMenuSecurity* item_ = nullptr;
    std::vector<std::unique_ptr<MenuSecurityView>> children_;
};

// Every security item of the bar, depth-first in menu order.
std::vector<TMenuSecurity*> securityItems(QMenuBar* bar);
// The first security item whose bound action is the given one (an item is
// its own action), depth-first through the security items of each
// top-level security item, in menu order.
TMenuSecurity* findSecurityItemOfAction(QMenuBar* bar, const QAction* action);
// The security items of the bar as the users form's rights tree lists them.
std::vector<RightsCommand> rightsCommandsOfMenu(QMenuBar* bar);

}  // namespace fiscal::core
