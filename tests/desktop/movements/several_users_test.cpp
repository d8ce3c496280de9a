// Several users posting into one month of one database at once: two
// processes of the entry writer save their documents through the entry
// form, on an embedded shared file and on the tests' own Firebird server,
// and a writer killed in the middle of its run leaves only whole documents.
#include "firebird_server.h"
#include "testsupport.h"

#include <QFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace fiscal;

namespace {

struct Saved {
    int id = 0;
    int lines = 0;
};

// What one writer process reported.
struct Report {
    QMap<int, Saved> documents;  // by number
    int conflicts = -1;
    int failures = -1;
    qint64 ms = -1;
    QString errors;
};

class Target {
public:
    // Embedded: a copy of the schema database opened by each process.
    // Server: the same copy reached through the run's server.
    explicit Target(bool server) : server_(server)
    {
        const db::Coordinates file = test::schemaDatabase(QStringLiteral("several.fdb"));
        coordinates_ = server ? test::FirebirdServer::shared().coordinates(file.database) : file;
    }
    const db::Coordinates& coordinates() const { return coordinates_; }

    std::unique_ptr<QProcess> start(const QStringList& args) const
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(FISCAL_ENTRY_WRITER), args);
        if (!p->waitForStarted(10000)) return nullptr;
        // Flushed now: left in the buffer, it would reach this writer only
        // when the test waits for it, after the other writer has ended.
        if (server_) {
            p->write(coordinates_.password.toUtf8() + '\n');
            while (p->bytesToWrite() > 0 && p->waitForBytesWritten(10000)) {
            }
        }
        p->closeWriteChannel();
        return p;
    }
    std::unique_ptr<QProcess> post(int writer, int count) const
    {
        return start({QStringLiteral("post"), coordinates_.database, QString::number(writer), QString::number(count)});
    }
    bool prepare() const
    {
        auto p = start({QStringLiteral("prepare"), coordinates_.database});
        return p && p->waitForFinished(120000) && p->exitCode() == 0;
    }

private:
    bool server_;
    db::Coordinates coordinates_;
};

Report parse(QProcess& p)
{
    Report r;
    for (const QByteArray& raw : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> w = raw.trimmed().split(' ');
        if (w.size() == 4 && w[0] == "gravado") r.documents.insert(w[1].toInt(), {w[2].toInt(), w[3].toInt()});
        if (w.size() != 2) continue;
        if (w[0] == "conflitos") r.conflicts = w[1].toInt();
        if (w[0] == "falhas") r.failures = w[1].toInt();
        if (w[0] == "tempo_ms") r.ms = w[1].toLongLong();
    }
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

Report finish(QProcess& p)
{
    EXPECT_TRUE(p.waitForFinished(900000));
    const Report r = parse(p);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << r.errors.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << r.errors.toStdString();
    return r;
}

// Headers of the month by number with the count of their lines; a number
// stored twice counts once here and twice in headers.
struct Stored {
    QMap<int, int> byNumber;
    int headers = 0;
};

Stored stored(db::Connection& db)
{
    Stored out;
    for (const db::Row& r : db.selectAll(
             QStringLiteral("select h.LA_NOTA_FISCAL, (select count(*) from ITEM_LANCAMENTO_ENTRADA i"
                            " where i.ID_EMPRESA = h.ID_EMPRESA and i.ID_FILIAL = h.ID_FILIAL"
                            " and i.ID_LANCAMENTO = h.ID_LANCAMENTO) from LANCAMENTO_ENTRADA h"
                            " where h.ID_EMPRESA = 91 and h.ID_FILIAL = 1")))
    {
        out.byNumber.insert(r.at(0).toInt(), r.at(1).toInt());
        ++out.headers;
    }
    return out;
}

QString states(db::Connection& db)
{
    QString out;
    for (int month = 1; month <= 12; ++month) {
        const db::Row r = db.selectOne(QStringLiteral("select ST_APURADO from SITUACAO_APURACAO where ID_EMPRESA = 91"
                                                      " and ID_FILIAL = 1 and ST_EXERCICIO = :M"),
                                       {{QStringLiteral("M"), QDate(2024, month, 1)}});
        out += r.isEmpty() ? QStringLiteral("-") : r.at(0).toString().left(1);
    }
    return out;
}

void twoWriters(bool server)
{
    const Target target(server);
    ASSERT_TRUE(target.prepare());
    auto a = target.post(1, 200);
    auto b = target.post(2, 200);
    ASSERT_TRUE(a && b);
    const Report ra = finish(*a);
    const Report rb = finish(*b);
    std::cout << (server ? "servidor" : "embutido") << ": conflitos " << ra.conflicts << " e " << rb.conflicts
              << ", tempos " << ra.ms << " ms e " << rb.ms << " ms" << std::endl;
    ::testing::Test::RecordProperty("conflitos", QStringLiteral("%1 e %2").arg(ra.conflicts).arg(rb.conflicts).toStdString());
    EXPECT_EQ(ra.failures, 0);
    EXPECT_EQ(rb.failures, 0);
    ASSERT_EQ(ra.documents.size(), 200);
    ASSERT_EQ(rb.documents.size(), 200);

    db::Connection db;
    db.open(target.coordinates());
    const Stored s = stored(db);
    const QMap<int, int>& rows = s.byNumber;
    EXPECT_EQ(s.headers, 400);  // none doubled
    EXPECT_EQ(rows.size(), 400);
    for (const Report* r : {&ra, &rb}) {
        for (auto it = r->documents.begin(); it != r->documents.end(); ++it) {
            SCOPED_TRACE(it.key());
            ASSERT_TRUE(rows.contains(it.key()));
            EXPECT_GT(it->lines, 0);
            EXPECT_EQ(rows.value(it.key()), it->lines);  // no header without its lines
        }
    }
    EXPECT_EQ(states(db), "220000000000");  // the month and the later ones reset
}

void killedWriter(bool server)
{
    const Target target(server);
    ASSERT_TRUE(target.prepare());
    auto p = target.post(1, 400);
    ASSERT_TRUE(p);
    // Killed once it committed a few documents, in the middle of the next.
    QByteArray seen;
    while (seen.count("gravado") < 25 && p->state() == QProcess::Running) {
        p->waitForReadyRead(30000);
        seen += p->readAllStandardOutput();
    }
    ASSERT_EQ(p->state(), QProcess::Running) << "o escritor terminou antes de ser morto";
    p->kill();  // SIGKILL
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    seen += p->readAllStandardOutput();

    QMap<int, int> reported;
    int lines = 0;
    for (const QByteArray& raw : seen.split('\n')) {
        const QList<QByteArray> w = raw.trimmed().split(' ');
        if (w.size() == 4 && w[0] == "gravado") reported.insert(w[1].toInt(), lines = w[3].toInt());
    }
    ASSERT_GE(reported.size(), 25);

    // The next user works on: its documents go in beside the dead one's.
    auto next = target.post(2, 20);
    ASSERT_TRUE(next);
    const Report r = finish(*next);
    EXPECT_EQ(r.failures, 0);
    EXPECT_EQ(r.documents.size(), 20);

    db::Connection db;
    db.open(target.coordinates());
    const Stored s = stored(db);
    const QMap<int, int>& rows = s.byNumber;
    EXPECT_EQ(s.headers, rows.size());
    for (auto it = reported.begin(); it != reported.end(); ++it) {
        SCOPED_TRACE(it.key());
        EXPECT_EQ(rows.value(it.key()), it.value());
    }
    // Whatever committed before the kill is whole: every document of the
    // dead writer has all its lines, reported or not.
    int dead = 0;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        SCOPED_TRACE(it.key());
        EXPECT_EQ(it.value(), lines);
        if (it.key() < 200000) ++dead;
    }
    EXPECT_GE(dead, reported.size());
    EXPECT_LE(dead, reported.size() + 1);  // one committed but not yet told
    EXPECT_EQ(rows.size(), dead + 20);
    EXPECT_EQ(states(db), "220000000000");
}

}  // namespace

TEST(SeveralUsersTest, TwoWritersIntoOneMonthOnAnEmbeddedFile)
{
    twoWriters(false);
}

TEST(SeveralUsersTest, TwoWritersIntoOneMonthOnTheServer)
{
    twoWriters(true);
}

TEST(SeveralUsersTest, AKilledWriterLeavesOnlyWholeDocumentsOnAnEmbeddedFile)
{
    killedWriter(false);
}

TEST(SeveralUsersTest, AKilledWriterLeavesOnlyWholeDocumentsOnTheServer)
{
    killedWriter(true);
}
