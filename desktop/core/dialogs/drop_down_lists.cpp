#include "dialogs/drop_down_lists.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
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

// The style widens only the list it opens over the field to its items; the
// list below the field is as wide as the field. Widened here as it shows,
// within its screen, so that a narrow grid cell's list is read whole.
class ListWidth : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* list = static_cast<QWidget*>(watched);
            if (list->isWindow())
                if (auto* box = qobject_cast<QComboBox*>(list->parentWidget())) widen(box, list);
        }
        return false;
    }

private:
    static void widen(QComboBox* box, QWidget* list)
    {
        QAbstractItemView* view = box->view();
        if (!view || view->window() != list) return;
        int wanted = view->sizeHintForColumn(box->modelColumn()) + list->width() - view->viewport()->width();
        if (view->verticalScrollBar() && !view->verticalScrollBar()->isVisible() &&
            box->count() > box->maxVisibleItems())
            wanted += view->verticalScrollBar()->sizeHint().width();
        if (wanted <= list->width()) return;
        QRect r = list->geometry();
        r.setWidth(wanted);
        if (const QScreen* screen = box->screen()) {
            const QRect room = screen->availableGeometry();
            if (r.width() > room.width()) r.setWidth(room.width());
            if (r.right() > room.right()) r.moveRight(room.right());
            if (r.left() < room.left()) r.moveLeft(room.left());
        }
        list->setGeometry(r);
    }
};

}  // namespace

QStyle* dropDownListStyle(QStyle* base)
{
    if (!base) base = QStyleFactory::create(QApplication::style()->name());
    return new DropDownListStyle(base);
}

void UseDropDownLists()
{
    // The application takes the style; the proxy takes its base.
    QApplication::setStyle(dropDownListStyle());
    static ListWidth* width = nullptr;
    if (!width) {
        width = new ListWidth(qApp);
        qApp->installEventFilter(width);
    }
}

}  // namespace fiscal::core
