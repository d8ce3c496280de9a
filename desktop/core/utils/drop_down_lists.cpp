/*
 * Wraps a Qt style in a proxy that makes combo boxes open as plain drop-down lists, and can
 * install it for the whole application.
 */
#include "utils/drop_down_lists.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace fiscal::core {
namespace {

class DropDownListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

QStyle* dropDownListStyle(QStyle* base)
{
    // The proxy takes ownership of its base and the application owns the running style, so a new
    // instance is created by name.
    if (!base) base = QStyleFactory::create(QApplication::style()->name());
    return new DropDownListStyle(base);
}

void UseDropDownLists()
{
    // The application takes the style; the proxy takes its base.
    QApplication::setStyle(dropDownListStyle());
}

}  // namespace fiscal::core
