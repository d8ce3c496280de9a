// Loading the dialogs' library puts the Qt boxes and the wait cursor in
// place for the engine below, which knows neither.
#include "dialogs/message_boxes.h"
#include "utils/wait_cursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

using namespace fiscal::core;

TEST(WidgetBoxes, TheQtBoxesAreThePresenterInForce)
{
    EXPECT_NE(dynamic_cast<WidgetMessagePresenter*>(&messagePresenter()), nullptr);
    ScriptedMessages scripted;
    {
        ScopedMessagePresenter scope(scripted);
        EXPECT_EQ(&messagePresenter(), &scripted);
    }
    EXPECT_NE(dynamic_cast<WidgetMessagePresenter*>(&messagePresenter()), nullptr);
}

TEST(WidgetBoxes, TheEnginesWaitCursorIsTheApplicationsOverrideCursor)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(ShowWaitCursor());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    RestoreWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
