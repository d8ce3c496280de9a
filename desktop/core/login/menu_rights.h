#pragma once
// The user's rights applied to the main menu. The menu is seen through
// SecurityMenuItem, so that the menu widgets, the rights editor and tests
// share the same rules; MenuModelItem is a plain tree of such items.

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fiscal::core {

class TsysDataModules;

enum class MenuItemStyle {
    Normal,      // takes the user's rights
    Restricted,  // keeps its rights when the user's rights are applied
};

class SecurityMenuItem {
public:
    virtual ~SecurityMenuItem() = default;
    // Plain items (separators, the window's own entries) carry no rights.
    virtual bool isSecurityItem() const = 0;
    // The tag of the item's action, or its own tag when it has none.
    virtual int accessNumber() const = 0;
    virtual MenuItemStyle style() const = 0;
    virtual void setStyle(MenuItemStyle style) = 0;
    // The rights mask (partial 1, browse 2, insert 4, edit 8, delete 16).
    virtual void setOptions(int rights) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual int childCount() const = 0;
    virtual SecurityMenuItem* child(int index) const = 0;
};

// "BuildAcess [parametro nulo]" and "BuildAcessValidated [parametro nulo]".
class MenuRightsError : public std::runtime_error {
public:
    explicit MenuRightsError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A menu as a tree; the root is the main menu itself (not an item).
class MenuModelItem : public SecurityMenuItem {
public:
    MenuModelItem(QString caption = {}, int accessNumber = 0, bool security = true,
                  MenuItemStyle style = MenuItemStyle::Normal);

    MenuModelItem& add(QString caption, int accessNumber, bool security = true,
                       MenuItemStyle style = MenuItemStyle::Normal);

    const QString& caption() const { return caption_; }
    int options() const { return options_; }
    // An item is enabled only with the partial or browse right.
    bool enabled() const { return (options_ & 3) != 0; }
    bool visible() const { return visible_; }
    // The first item with the caption, depth-first (null when none).
    MenuModelItem* find(const QString& caption);

    bool isSecurityItem() const override { return security_; }
    int accessNumber() const override { return access_; }
    MenuItemStyle style() const override { return style_; }
    void setStyle(MenuItemStyle style) override { style_ = style; }
    void setOptions(int rights) override { options_ = rights; }
    void setVisible(bool visible) override { visible_ = visible; }
    int childCount() const override { return int(children_.size()); }
    SecurityMenuItem* child(int index) const override { return children_.at(size_t(index)).get(); }

private:
    QString caption_;
    int access_;
    bool security_;
    MenuItemStyle style_;
    int options_ = 0;
    bool visible_ = true;
    std::vector<std::unique_ptr<MenuModelItem>> children_;
};

// Gives every security item of style Normal the user's rights; Restricted
// items keep theirs but their sub-items are visited.
void BuildAcess(TsysDataModules& data, int userId, SecurityMenuItem* mainMenu);
// Shows exactly the items on which the template user has any right (an
// item shown becomes Normal), whatever their style.
void BuildAcessValidated(TsysDataModules& data, int templateUserId, SecurityMenuItem* mainMenu);
// BuildAcessValidated with the template login of the settings, when that
// user exists; nothing otherwise.
void HideTemplateItems(TsysDataModules& data, SecurityMenuItem* mainMenu);

}  // namespace fiscal::core
