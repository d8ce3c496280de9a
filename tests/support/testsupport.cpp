/*
 * Gives each test a folder of its own and fills it with writable copies of template databases,
 * seeded by SQL scripts when asked. The folder appears at the first call of tempDir() and goes
 * when the listener sees the test end, so installTestListeners() has to run before the tests do.
 * The seeded variants chain copyTemplate, a short-lived connection, runFixture and a commit, and
 * hand back only coordinates. The rest compares bytes with golden files, resolves data paths and
 * computes CNPJ check digits.
 */
#include "testsupport.h"

#include "payroll_seed.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

namespace fiscal::test {
namespace {

// One pointer for the whole process, null until tempDir() fills it. Resetting it deletes the
// folder, because QTemporaryDir removes its folder when destroyed.
std::unique_ptr<QTemporaryDir>& currentDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

db::Coordinates copyTemplate(const QString& templateName, const QString& fileName)
{
    const QString source = QStringLiteral(FISCAL_TEMPLATE_DIR "/") + templateName;
    if (!QFile::exists(source))
        throw std::runtime_error("test template missing: " + source.toStdString());
    const QString target = tempDir() + u'/' + fileName;
    // QFile::copy refuses to overwrite, so a second request for the same name within a test needs
    // the old copy gone first.
    QFile::remove(target);
    if (!QFile::copy(source, target)) throw std::runtime_error("cannot copy " + source.toStdString());
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // database that cannot be written.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return db::Coordinates{target};
}

// One folder per test, made on first use and removed when the test ends.
class TempDirListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { currentDir().reset(); }
};

}  // namespace

// The listener list takes ownership of the new object, so nothing here deletes it.
void installTestListeners()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempDirListener);
}

// Modulo 11, run twice: weights go 2 to 9 from the right and start again at 2, and the second
// round includes the digit just added. For 112223330001 the first sum is 102, remainder 3, digit
// 8; the second is 120, remainder 10, digit 1, giving 11222333000181.
QString cnpjComDigitos(const QString& doze)
{
    QString n = doze;
    for (int rodada = 0; rodada < 2; ++rodada) {
        int soma = 0;
        int peso = 2;
        for (qsizetype i = n.size() - 1; i >= 0; --i) {
            soma += (n[i].unicode() - u'0') * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int d = 11 - soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which are not single digits; both become 0.
        n += QChar(u'0' + (d > 9 ? 0 : d));
    }
    return n;
}

QString tempDir()
{
    auto& d = currentDir();
    if (!d) {
        d = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fiscal-test-XXXXXX"));
        if (!d->isValid()) throw std::runtime_error("cannot create a temporary folder");
    }
    return d->path();
}

// A failed open or write marks the test as failed but does not stop it; the path is returned
// either way.
QString writeTempFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(tempDir()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    return path;
}

db::Coordinates emptyDatabase(const QString& fileName) { return copyTemplate(QStringLiteral("empty.fdb"), fileName); }

db::Coordinates schemaDatabase(const QString& fileName) { return copyTemplate(QStringLiteral("fiscal.fdb"), fileName); }

db::Coordinates brovikDatabase(const QString& fileName) { return copyTemplate(QStringLiteral("brovik.fdb"), fileName); }

db::Coordinates payrollDatabase(const QString& fileName) { return copyTemplate(QStringLiteral("payroll.fdb"), fileName); }

namespace {

// The whole script runs in one transaction. The connection is closed before returning, so the test
// opens its own and finds the seed committed.
db::Coordinates seeded(const db::Coordinates& where, const QString& seed)
{
    db::Connection connection;
    connection.open(where);
    connection.startTransactionIfNone();
    runFixture(connection, seed);
    connection.commitIfActive();
    connection.close();
    return where;
}

}  // namespace

db::Coordinates seededFiscalDatabase(const QString& fileName)
{
    return seeded(schemaDatabase(fileName), QStringLiteral("import/fiscal_seed.sql"));
}

db::Coordinates seededBrovikDatabase(const QString& fileName)
{
    return seeded(brovikDatabase(fileName), QStringLiteral("import/brovik_seed.sql"));
}

db::Coordinates seededPayrollDatabase(const QString& fileName)
{
    return seeded(payrollDatabase(fileName), QString::fromLatin1(payroll::kSeed));
}

// Lines gather in current until one ends with a semicolon, so a statement may span lines, while a
// semicolon inside a line splits nothing. Text after the last closing semicolon is not executed.
// The caller starts and commits the transaction.
void runFixture(db::Connection& connection, const QString& relativePath)
{
    QFile f(testDataPath(relativePath));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("fixture not found: " + relativePath.toStdString());
    QString current;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QStringLiteral("--")) || trimmed.isEmpty()) continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            // The semicolon only separates statements in the script and is cut off before
            // execution.
            connection.execute(current.trimmed().chopped(1));
            current.clear();
        }
    }
}

QString testDataPath(const QString& relative) { return QStringLiteral(FISCAL_TEST_DATA_DIR "/") + relative; }
QString referenceDataPath(const QString& relative) { return QStringLiteral(FISCAL_REFERENCE_DATA_DIR "/") + relative; }
QString binaryDir() { return QStringLiteral(FISCAL_BINARY_DIR); }

void expectGolden(const QByteArray& actual, const QString& relativePath)
{
    const QString path = testDataPath(relativePath);
    // Both outcomes of a rewrite are failures, so a run with the variable still set cannot pass
    // unnoticed.
    if (qgetenv("FISCAL_REWRITE_GOLDEN") == "1") {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(actual) != actual.size())
            ADD_FAILURE() << "could not rewrite the golden file " << path.toStdString();
        else
            ADD_FAILURE() << "golden file rewritten, review the change: " << path.toStdString();
        return;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "golden file missing: " << path.toStdString() << " (FISCAL_REWRITE_GOLDEN=1 writes it)";
        return;
    }
    const QByteArray expected = in.readAll();
    if (expected == actual) return;
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    int line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line]) ++line;
    ADD_FAILURE() << "differs from the golden file " << path.toStdString() << " at line " << line + 1 << "\n  golden: "
                  << (line < want.size() ? want[line].toStdString() : std::string("<end of file>"))
                  << "\n  actual: " << (line < got.size() ? got[line].toStdString() : std::string("<end of file>"));
}

Currency money(const char* text)
{
    const std::optional<Currency> c = Currency::parse(QString::fromUtf8(text));
    if (!c) throw std::invalid_argument(std::string("not an amount: ") + text);
    return *c;
}

}  // namespace fiscal::test
