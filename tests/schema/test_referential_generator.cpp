// The build's trigger generator on small rules tables: what it writes for
// rules that share a table, and that a faulty rules table stops the build
// instead of reaching the scripts.
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace fiscal;

namespace {

const char* kHeader = "parent,child,columns,child_insert,child_update,parent_delete,parent_key_change\n";

struct Generated {
    int exitCode = -1;
    QString sql;
    QString errors;
    bool wroteOutput = false;
};

Generated generate(const QByteArray& rules)
{
    const QString root = test::tempDir() + "/repo";
    QDir().mkpath(root + "/schema/rules");
    QFile f(root + "/schema/rules/referential_rules.csv");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(rules);
    f.close();
    const QString out = test::tempDir() + "/referential_triggers.sql";
    QFile::remove(out);

    QProcess p;
    p.start(test::binaryDir() + "/schema/schema_gen_referential_triggers", {out, root, test::tempDir()});
    EXPECT_TRUE(p.waitForFinished(30000));
    Generated r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    QFile o(out);
    r.wroteOutput = o.exists();
    if (o.open(QIODevice::ReadOnly)) r.sql = QString::fromUtf8(o.readAll());
    return r;
}

QStringList triggers(const QString& sql)
{
    QStringList names;
    const QRegularExpression re("CREATE OR ALTER TRIGGER (\\w+) FOR (\\w+)\\s+ACTIVE AFTER (\\w+)");
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        names << m.captured(1) + " " + m.captured(2) + " " + m.captured(3);
    }
    return names;
}

// Rules that meet on one table give one trigger per table and event, and a
// table with nothing to keep for an event gets no trigger for it.
TEST(ReferentialGenerator, OneTriggerPerTableAndEvent)
{
    const Generated r = generate(QByteArray(kHeader) +
                           "# a comment line\n"
                           "PAI,FILHO,ID_A,restrict,-,cascade,-\n"
                           "AVO,FILHO,ID_A ID_B,restrict when NEW.ID_B > 0,restrict,-,restrict\n");
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.errors);
    EXPECT_EQ(triggers(r.sql), QStringList({"tU_AVO AVO UPDATE", "tI_FILHO FILHO INSERT", "tU_FILHO FILHO UPDATE",
                                            "tD_PAI PAI DELETE"}));
    // Every statement ends on a line of its own holding the terminator.
    EXPECT_EQ(r.sql.count(QRegularExpression("^END\\n@$", QRegularExpression::MultilineOption)), 4);
    EXPECT_TRUE(r.sql.contains("IF (NEW.ID_B > 0) THEN"));
    // On an update the parent is looked up only when the reference changed.
    EXPECT_TRUE(r.sql.contains("IF ((OLD.ID_A IS DISTINCT FROM NEW.ID_A OR OLD.ID_B IS DISTINCT FROM NEW.ID_B)) THEN\n"
                               "    IF (NOT EXISTS (SELECT 1 FROM AVO P WHERE P.ID_A = NEW.ID_A AND P.ID_B = NEW.ID_B))"))
        << qPrintable(r.sql);
}

struct BadTable {
    const char* name;
    const char* rows;
    const char* mentions;  // what the error names
};

void PrintTo(const BadTable& b, std::ostream* os) { *os << b.name; }

const BadTable kBadTables[] = {
    {"UnknownKind", "PAI,FILHO,ID_A,restrict,-,set null,-\n", "set null"},
    {"MissingField", "PAI,FILHO,ID_A,restrict,-,-\n", "expected 7 fields"},
    {"LowerCaseTable", "pai,FILHO,ID_A,restrict,-,-,-\n", "bad parent table"},
    {"ColumnWithSql", "PAI,FILHO,ID_A);DROP,restrict,-,-,-\n", "bad column"},
    {"ConditionWithSql", "PAI,FILHO,ID_A,restrict when NEW.ID_A > 0 OR 1 = 1,-,-,-\n", "unknown child rule"},
    {"ConditionWithTerminator", "PAI,FILHO,ID_A,restrict when NEW.ID_A IS NOT NULL @,-,-,-\n", "unknown child rule"},
};

class ReferentialGeneratorRefuses : public ::testing::TestWithParam<BadTable> {};

TEST_P(ReferentialGeneratorRefuses, FaultyRulesTable)
{
    const BadTable& b = GetParam();
    const Generated r = generate(QByteArray(kHeader) + "PAI,OUTRO,ID_A,restrict,-,-,-\n" + b.rows);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.wroteOutput) << "a faulty table must leave no item behind";
    EXPECT_TRUE(r.errors.contains("referential_rules.csv:3")) << qPrintable(r.errors);
    EXPECT_TRUE(r.errors.contains(b.mentions)) << qPrintable(r.errors);
}

INSTANTIATE_TEST_SUITE_P(Tables, ReferentialGeneratorRefuses, ::testing::ValuesIn(kBadTables),
                         [](const auto& info) { return std::string(info.param.name); });

// Two tables whose names agree in their first 28 characters would share
// trigger names; the generator refuses rather than let one replace the other.
TEST(ReferentialGenerator, CutNamesThatCollideAreRefused)
{
    const Generated r = generate(QByteArray(kHeader) +
                           "PAI,TABELA_COM_NOME_MUITO_LONGO_A,ID_A,restrict,-,-,-\n"
                           "PAI,TABELA_COM_NOME_MUITO_LONGO_B,ID_A,restrict,-,-,-\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains("tI_TABELA_COM_NOME_MUITO_LONGO_")) << qPrintable(r.errors);
}

}  // namespace
