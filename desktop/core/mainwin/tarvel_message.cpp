/*
 * Carries a wParam as a Qt event, sent from the stack or posted from the heap because the queue
 * deletes what it delivers.
 */
#include "mainwin/tarvel_message.h"

#include <QCoreApplication>
#include <QObject>

namespace fiscal::core {

QEvent::Type TarvelEvent::eventType()
{
    // The number is a hint; Qt picks another if it is taken.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + WM_TARVEL));
    return type;
}

quintptr SendTarvelMessage(QObject* target, int wParam)
{
    if (!target) return 0;
    TarvelEvent event(wParam);
    QCoreApplication::sendEvent(target, &event);
    return event.result();
}

void PostTarvelMessage(QObject* target, int wParam)
{
    if (target) QCoreApplication::postEvent(target, new TarvelEvent(wParam));
}

}  // namespace fiscal::core
