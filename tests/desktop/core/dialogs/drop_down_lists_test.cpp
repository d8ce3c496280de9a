// The lists of combo boxes open below their field, also when they hold one
// item, and a click on the opened list's item chooses it.

#include "dialogs/drop_down_lists.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace fiscal::core;

TEST(DropDownLists, AListOfOneItemOpensBelowItsFieldAndItsClickChoosesIt)
{
    UseDropDownLists();
    for (const QStringList& items : {QStringList{QStringLiteral("GERAL")},
                                     QStringList{QStringLiteral("MATRIZ"), QStringLiteral("FILIAL")}}) {
        SCOPED_TRACE(items.join(u',').toStdString());
        // A modal dialog kept above the others, as the program's dialogs are.
        QDialog dialog;
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        auto* layout = new QVBoxLayout(&dialog);
        auto* box = new QComboBox;
        box->addItems(items);
        box->setCurrentIndex(-1);
        layout->addWidget(box);
        dialog.resize(322, 120);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        box->showPopup();
        QWidget* list = box->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        const QRect field(box->mapToGlobal(QPoint(0, 0)), box->size());
        const QRect shown(list->mapToGlobal(QPoint(0, 0)), list->size());
        // Below the field (its frame on the field's last line), not over it:
        // the field stays in sight.
        EXPECT_GE(shown.top(), field.bottom()) << shown.top() << " " << field.bottom();

        QSignalSpy chosen(box, &QComboBox::activated);
        const QRect last = box->view()->visualRect(box->model()->index(items.size() - 1, 0));
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, last.center());
        EXPECT_EQ(chosen.count(), 1);
        EXPECT_EQ(box->currentText(), items.last());
        EXPECT_FALSE(list->isVisible());
    }
}

// A list narrower than its items (a grid cell's) widens to them as it opens,
// still below its field.
TEST(DropDownLists, ANarrowFieldsListIsAsWideAsItsItems)
{
    UseDropDownLists();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QComboBox;
    const QString longest = QStringLiteral("ICMS SUBSTITUIÇÃO TRIBUTÁRIA");
    box->addItems({QStringLiteral("ICMS"), longest, QStringLiteral("PIS")});
    box->setFixedWidth(90);
    layout->addWidget(box);
    dialog.resize(400, 120);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    box->showPopup();
    QWidget* list = box->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    EXPECT_GE(box->view()->viewport()->width(), box->view()->fontMetrics().horizontalAdvance(longest));
    const QRect field(box->mapToGlobal(QPoint(0, 0)), box->size());
    EXPECT_GE(list->mapToGlobal(QPoint(0, 0)).y(), field.bottom());
    box->hidePopup();
}
