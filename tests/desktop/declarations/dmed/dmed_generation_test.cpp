// The DMED of the fixture year written with no window in the process: the
// golden file, and a year without payers that touches no file.
#include "db/database.h"
#include "dmed/dmed_generation.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dmed;

namespace {

// A path that cannot be opened gives an empty array, so an unwritten DMED.TXT fails the golden
// comparison instead of stopping the test here.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(DmedGeneration, TheFixtureYearMatchesItsGoldenFileAndAYearWithoutPayersWritesNothing)
{
    db::Connection db;
    db.open(test::schemaDatabase());
    test::runFixture(db, QStringLiteral("desktop/declarations/dmed/dmed.sql"));
    const std::vector<DmedAccountantRow> accountants = loadAccountants(db);
    // An ASSERT, because front() on an empty vector is undefined and both runs below need the id.
    ASSERT_EQ(accountants.size(), 1u);
    DmedChoices choices;
    choices.calendarYear = QStringLiteral("2016");
    choices.movementYear = QStringLiteral("2015");
    choices.workingMonth = QDate(2016, 3, 1);
    const QString target = test::tempDir() + QStringLiteral("/DMED.TXT");
    ASSERT_EQ(writeDmed(db, DmedScope{73, 1, 2015, accountants.front().id}, choices, target), DmedOutcome::Written);
    test::expectGolden(contentOf(target), QStringLiteral("desktop/declarations/dmed/dmed_2016.txt"));

    const QString absent = test::tempDir() + QStringLiteral("/NOVA.TXT");
    // The movement year stands twice, as text in the choices and as a number in the scope, so both
    // go to 2014 together.
    choices.movementYear = QStringLiteral("2014");
    EXPECT_EQ(writeDmed(db, DmedScope{73, 1, 2014, accountants.front().id}, choices, absent), DmedOutcome::NoPayers);
    EXPECT_FALSE(QFile::exists(absent));
    // The pattern also catches a leftover whose name only begins with NOVA, which the exact path
    // above passes over.
    EXPECT_EQ(QDir(test::tempDir()).entryList({"NOVA*"}, QDir::Files), QStringList());
}
