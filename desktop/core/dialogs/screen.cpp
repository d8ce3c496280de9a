/*
 * Answers two questions from Qt's live state: how many top-level windows are not hidden, and
 * whether the primary screen is wide.
 */
#include "screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace fiscal::core {

int OpenFormCount()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && !w->isHidden()) ++n;
    return n;
}

bool IsWideScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // No screen counts as not wide.
    return screen && screen->geometry().width() >= 1024;
}

}  // namespace fiscal::core
