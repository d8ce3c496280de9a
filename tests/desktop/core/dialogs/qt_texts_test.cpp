// Qt's own buttons speak Portuguese once the program has loaded Qt's
// Brazilian catalogue: a file dialog or a button box the system does not
// label itself must not show "Cancel" to the accountant.
#include "text/qt_portugues.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(QtTexts, StandardButtonsComeInPortuguese)
{
    ASSERT_TRUE(fiscal::text::installQtPortuguese(*qApp));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
}
