/*
 * Exercises the database layer against real Firebird files and checks how connection settings and
 * stored passwords are resolved. The fixture gives each of its tests an empty database with one
 * open connection, and tests of isolation, locking or sharing open a second connection, or start a
 * second process, on the same coordinates. Many tests rely on a statement run outside an explicit
 * transaction being committed by itself, so that the other side can see it. Counters of prepares
 * and transactions are compared before and after calls to prove reuse that results alone would not
 * show. The remaining tests use no fixture: they work on coordinates, on ini files written to a
 * temporary folder, or on connections that must be refused.
 */
#include "db/database.h"
#include "db/stored_password.h"
#include "ini/ini_file.h"
#include "ssl/secret_box.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <chrono>
#include <thread>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// Googletest builds a new fixture object for each test, so tables, counters and open transactions
// never carry over from one to the next. The coordinates are kept beside the connection because
// several tests reopen the same database or hand its path to another process.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coords = test::emptyDatabase();
        conn.open(coords);
    }
    Coordinates coords;
    Connection conn;
};

TEST_F(DatabaseTest, ExactNumericRoundTrip)
{
    conn.executeRaw("create table m (id integer not null, v numeric(15,3), w numeric(15,4), d double precision)");
    // The W value is the integer -99999999999994 with four decimals, -9999999999.9994. Comparing
    // its text later shows that all fourteen digits survive the trip.
    conn.execute("insert into m (id, v, w, d) values (:ID, :V, :W, :D)",
                 {{"ID", 1}, {"V", *Currency::parse("12345.678")}, {"W", Value::decimal(-99999999999994LL, 4)}, {"D", 0.5}});
    // A value of more decimals than the column is rounded half away from zero.
    conn.execute("insert into m (id, v) values (2, :V)", {{"V", Value::decimal(-10005, 4)}});
    const Row r = conn.selectOne("select v, w, d from m where id = 1");
    EXPECT_EQ(r["V"].toString(), "12345.678");
    EXPECT_EQ(r["V"].toCurrency(), *Currency::parse("12345.678"));
    EXPECT_EQ(r["W"].toString(), "-9999999999.9994");
    EXPECT_DOUBLE_EQ(r["D"].toDouble(), 0.5);
    // -1.0005 lies exactly midway between -1.000 and -1.001. Truncation or rounding half to even
    // would give -1.000, so this value tells the rules apart.
    EXPECT_EQ(conn.selectOne("select v from m where id = 2").at(0).toString(), "-1.001");
}

TEST_F(DatabaseTest, TypedValuesAndNull)
{
    conn.executeRaw("create table t (i integer, b bigint, s varchar(20), c char(5), dt date, ts timestamp, "
                    "tx blob sub_type text, bl blob sub_type binary)");
    const QDateTime stamp(QDate(2025, 3, 31), QTime(23, 59, 58, 123));
    // The values are chosen to break careless conversions. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold; 70000 letters of two UTF-8 bytes each make 140000 bytes, more than one
    // blob segment can carry; and the binary value starts with a zero byte, so its length of 3 has
    // to be given.
    conn.execute("insert into t values (:I, :B, :S, :C, :DT, :TS, :TX, :BL)",
                 {{"I", 7}, {"B", 9007199254740993LL}, {"S", "Ação fiscal"}, {"C", "5.1"},
                  {"DT", QDate(2025, 2, 28)}, {"TS", stamp}, {"TX", QString(70000, u'ç')},
                  {"BL", Value::blob(QByteArray("\x00\x01\xff", 3))}});
    conn.execute("insert into t (i, s) values (:I, :S)", {{"I", Value()}, {"S", ""}});
    // The second row has a null I, so "nulls last" fixes it at rows[1]; the checks below depend on
    // that order.
    const auto rows = conn.selectAll("select * from t order by i nulls last");
    ASSERT_EQ(rows.size(), 2u);
    const Row& a = rows[0];
    EXPECT_EQ(a["I"].toInt(), 7);
    EXPECT_EQ(a["B"].toInt64(), 9007199254740993LL);
    EXPECT_EQ(a["S"].toString(), "Ação fiscal");
    EXPECT_EQ(a["C"].toString(), "5.1");  // CHAR padding is not part of the value
    EXPECT_EQ(a["DT"].toDate(), QDate(2025, 2, 28));
    EXPECT_EQ(a["TS"].toDateTime(), stamp);
    EXPECT_EQ(a["TX"].toString(), QString(70000, u'ç'));
    EXPECT_EQ(a["BL"].toBytes(), QByteArray("\x00\x01\xff", 3));
    const Row& b = rows[1];
    EXPECT_TRUE(b["I"].isNull());
    EXPECT_FALSE(b["S"].isNull());
    EXPECT_EQ(b["S"].toString(), "");
    EXPECT_TRUE(b["DT"].isNull());
}

TEST_F(DatabaseTest, NamedParametersRepeatAndSkipLiteralsAndComments)
{
    // A stands twice but is one parameter. The names inside the literal and the two kinds of
    // comment must not be counted, and the newline ends the "--" comment, so the where clause
    // after it is live SQL.
    Query q(conn, "select cast(:A as integer) * 2 as s, ':B' as lit /* :C */ from rdb$database -- :D\n where cast(:A as integer) = 21");
    EXPECT_EQ(q.paramNames(), QStringList{"A"});
    // Names match without regard to case. The one value fills both places: the where clause passes
    // with 21 and the result is 21 * 2 = 42.
    q.bind("a", 21);
    EXPECT_EQ(q.first()["S"].toInt(), 42);
    EXPECT_EQ(q.row()["LIT"].toString(), ":B");
}

TEST_F(DatabaseTest, ParametersBoundByPositionStandUntilCleared)
{
    Query q(conn, "select cast(:A as integer) * 10 + cast(:B as integer) as s, cast(:A as integer) as a2 "
                  "from rdb$database");
    ASSERT_EQ(q.paramNames(), (QStringList{"A", "B"}));
    // Index 0 is A at both of its places; B by name beside it.
    q.bindAt(0, 4).bind("B", 2);
    // 4 * 10 + 2 = 42, and A2 shows that the second place of A got the same 4.
    EXPECT_EQ(q.first()["S"].toInt(), 42);
    EXPECT_EQ(q.row()["A2"].toInt(), 4);
    // A value by position stands over one by name until clearParams().
    q.bind("A", 9);
    // Had the later bind by name won, the sum would be 9 * 10 + 2 = 92.
    EXPECT_EQ(q.first()["S"].toInt(), 42);
    q.clearParams();
    q.bind("A", 9).bindAt(1, 1);
    // With the positional value cleared, the name counts again: 9 * 10 + 1 = 91.
    EXPECT_EQ(q.first()["S"].toInt(), 91);
    q.clearParams();
    q.bindAt(1, 3);
    EXPECT_TRUE(q.first()["S"].isNull());  // A unbound: null
    // With two distinct names the valid indexes are 0 and 1; the repeated A adds no index of its
    // own.
    EXPECT_THROW(q.bindAt(2, 1), Error);
    EXPECT_THROW(q.bindAt(-1, 1), Error);
}

TEST_F(DatabaseTest, ProcedureOutputsByName)
{
    conn.executeRaw("create procedure sp_soma (pa integer, pb numeric(15,3)) returns (rsoma numeric(15,3), rtexto varchar(10)) as\n"
                    "begin rsoma = pa + pb; rtexto = 'ok'; end");
    // This one suspends once per number and so is read as a row set, while sp_soma has no suspend
    // and returns a single set of outputs. The two shapes go through selectProcedure and
    // executeProcedure.
    conn.executeRaw("create procedure sp_list (pn integer) returns (rn integer) as\n"
                    "declare i integer = 0; begin while (i < pn) do begin i = i + 1; rn = i; suspend; end end");
    // Inputs by their P name or without the P; a missing input is NULL.
    const Row r = conn.executeProcedure("SP_SOMA", {{"PA", 2}, {"B", *Currency::parse("0.125")}});
    EXPECT_EQ(r["RSOMA"].toString(), "2.125");
    EXPECT_EQ(r["RTEXTO"].toString(), "ok");
    // PB is left out, so the sum is 1 + null, which is null in SQL.
    EXPECT_TRUE(conn.executeProcedure("sp_soma", {{"PA", 1}})["RSOMA"].isNull());
    EXPECT_EQ(conn.procedureInputs("sp_soma"), (QStringList{"PA", "PB"}));
    EXPECT_EQ(conn.selectProcedure("sp_list", {{"PN", 3}}).size(), 3u);
    // An input may be missing, but a name the procedure does not have is an error, so a misspelt
    // input cannot pass as a null.
    EXPECT_THROW(conn.executeProcedure("sp_soma", {{"PX", 1}}), Error);
}

TEST_F(DatabaseTest, StartIfNoneNestsAndOuterCommitCommitsBoth)
{
    conn.executeRaw("create table t (n integer)");
    // The return value tells the caller whether it opened the transaction and therefore has to end
    // it. True here makes this level the owner.
    ASSERT_TRUE(conn.startTransactionIfNone());
    conn.execute("insert into t values (1)");
    {
        // An inner caller finds the transaction open: it neither commits nor rolls back.
        const bool started = conn.startTransactionIfNone();
        EXPECT_FALSE(started);
        conn.execute("insert into t values (2)");
        if (started) conn.commitIfActive();
    }
    Connection other;
    other.open(coords);
    // The count is 0 because both inserts are still uncommitted, which also proves that the inner
    // block did not commit on its way out.
    EXPECT_EQ(other.selectOne("select count(*) from t").at(0).toInt(), 0);
    conn.commitIfActive();
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(other.selectOne("select count(*) from t").at(0).toInt(), 2);
    conn.commitIfActive();  // nothing active: nothing happens
    conn.rollbackIfActive();

    ASSERT_TRUE(conn.startTransactionIfNone());
    conn.execute("insert into t values (3)");
    conn.rollbackIfActive();
    // Still 2: the third row was rolled back, and each count from the other connection reads the
    // state committed at that moment.
    EXPECT_EQ(other.selectOne("select count(*) from t").at(0).toInt(), 2);
}

TEST_F(DatabaseTest, LockConflictIsTransientAndUserExceptionIsNamed)
{
    conn.executeRaw("create table t (id integer not null primary key, n integer)");
    conn.execute("insert into t values (1, 0)");
    Connection other;
    other.open(coords);
    conn.startTransactionIfNone();
    conn.execute("update t set n = 1 where id = 1");
    other.startTransactionIfNone();
    try {
        // The first connection holds the row with an uncommitted update and is only committed
        // further down on this same thread. The second transaction must therefore fail at once; if
        // it waited, the test would never go on.
        other.execute("update t set n = 2 where id = 1");
        FAIL() << "no conflict";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isTransient()) << e.message().toStdString();
    }
    other.rollbackIfActive();
    conn.commitIfActive();

    conn.executeRaw("create exception erwin_child_insert_restrict 'Não pode inserir'");
    conn.executeRaw("create trigger ti_t for t after insert as begin if (new.n < 0) then exception erwin_child_insert_restrict; end");
    try {
        conn.execute("insert into t values (2, -1)");
        FAIL() << "no exception";
    } catch (const Error& e) {
        // The exception was created in lower case without quotes, so the engine stores and reports
        // its name in upper case.
        EXPECT_EQ(e.exceptionName(), "ERWIN_CHILD_INSERT_RESTRICT");
        EXPECT_FALSE(e.isTransient());
        EXPECT_TRUE(e.message().contains("Não pode inserir")) << e.message().toStdString();
    }
    try {
        // Id 1 already exists, so the primary key refuses the row. This is an engine error, not a
        // user exception: the name is empty and the codes carry the cause.
        conn.execute("insert into t values (1, 0)");
        FAIL() << "no duplicate error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.exceptionName().isEmpty());
        EXPECT_NE(e.sqlCode(), 0);
        EXPECT_NE(e.engineCode(), 0);
    }
}

// A transaction with a lock timeout waits for the row's holder: it goes on
// when the holder rolls back and meets a transient conflict when the holder
// commits; one without fails at once.
TEST_F(DatabaseTest, LockTimeoutWaitsForTheHolder)
{
    conn.executeRaw("create table t (id integer not null primary key, n integer)");
    conn.execute("insert into t values (1, 0)");
    Connection other;
    other.open(coords);
    // One round of the test: the lock timeout in seconds, how the holder ends, whether the waiting
    // update should succeed, and the least time it should take.
    struct Case {
        int timeout;
        bool holderCommits;
        bool through;
        int minimumMs;
    } cases[] = {{0, false, false, 0}, {5, false, true, 250}, {5, true, false, 250}};
    for (const Case& c : cases) {
        // The trace number identifies the round: 0, 50 or 51, the last digit being 1 when the
        // holder commits.
        SCOPED_TRACE(c.timeout * 10 + c.holderCommits);
        conn.startTransactionIfNone();
        conn.execute("update t set n = n + 1 where id = 1");
        // The holder is ended from a second thread because this one will be blocked inside the
        // competing update. The main thread must not touch the holder's connection again until the
        // join.
        std::thread ends([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (c.holderCommits)
                conn.commitIfActive();
            else
                conn.rollbackIfActive();
        });
        Transaction waiting(other, TransactionOptions{false, c.timeout});
        waiting.start();
        // The holder's 300 ms began slightly before this clock, so a full wait can measure a
        // little less. The lower bound of 250 leaves room for that.
        QElapsedTimer clock;
        clock.start();
        bool through = true;
        try {
            Query(waiting, "update t set n = 10 where id = 1").execute();
        } catch (const Error& e) {
            through = false;
            EXPECT_TRUE(e.isTransient()) << e.message().toStdString();
        }
        const qint64 ms = clock.elapsed();
        // Joining comes before the next round because the thread uses the holder's connection and
        // refers to the current case. Destroying a thread that was not joined would also end the
        // program.
        ends.join();
        // Rolling back after either outcome discards the 10 and releases the row for the next
        // round's holder.
        waiting.rollback();
        EXPECT_EQ(through, c.through);
        EXPECT_GE(ms, c.minimumMs);
        if (c.timeout == 0) {
            // Finishing before 250 ms, while the holder still has the row until about 300 ms,
            // shows that the update failed without waiting.
            EXPECT_LT(ms, 250);
        }
    }
}

// A snapshot transaction's reads all see the database as it started: a row
// another connection commits meanwhile stays out until the next one, while a
// read-committed transaction sees it at its next statement.
TEST_F(DatabaseTest, ASnapshotKeepsItsReadsTogetherWhileOthersCommit)
{
    conn.executeRaw("create table t (id integer not null primary key, n integer)");
    conn.execute("insert into t values (1, 10)");
    Connection other;
    other.open(coords);
    for (const bool snapshot : {true, false}) {
        SCOPED_TRACE(snapshot);
        Transaction reading(conn, TransactionOptions{.readOnly = true, .snapshot = snapshot});
        reading.start();
        // Each call runs a new query in the same transaction, so a different sum can come only
        // from what that transaction is allowed to see.
        const auto sum = [&] { return Query(reading, "select sum(n) from t").first().at(0).toInt(); };
        const int before = sum();
        other.execute("update t set n = n + 1 where id = 1");
        // In the snapshot round the sum is 10 before and after, although the row is already 11.
        // The read-committed round starts at 11 and then reads 12.
        EXPECT_EQ(sum(), snapshot ? before : before + 1);
        reading.commit();
    }
}

TEST_F(DatabaseTest, StatementsArePreparedOncePerConnectionAndFreedWithIt)
{
    conn.executeRaw("create table t (id integer not null primary key, n integer)");
    for (int i = 1; i <= 3; ++i) conn.execute("insert into t values (:I, :N)", {{"I", i}, {"N", 10 * i}});
    // The baseline is taken after the inserts, so only the prepares of the selects below are
    // counted.
    const long prepared = conn.counters().prepares;
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(conn.selectOne("select n from t where id = :I", {{"I", i}}).at(0).toInt(), 10 * i);
    // Three runs of one text with different values add a single prepare: the statement is kept by
    // its text, and the values are bound for each run.
    EXPECT_EQ(conn.counters().prepares, prepared + 1);

    // Two cursors of one text open at once each get a statement of their own.
    Query a(conn, "select n from t where id >= :I order by id");
    Query b(conn, "select n from t where id >= :I order by id");
    a.bind("I", 1).execute();
    // The first cursor is still open here. If both queries shared one statement, this execution
    // would disturb it, and the rows read below, 10 and 20, would not both come out.
    b.bind("I", 2).execute();
    ASSERT_TRUE(a.next());
    ASSERT_TRUE(b.next());
    EXPECT_EQ(a.field(0).toInt(), 10);
    EXPECT_EQ(b.field(0).toInt(), 20);
    a.close();
    b.close();

    // Kept statements never stand in the way of a change of the table they read.
    conn.executeRaw("alter table t add m integer");
    conn.execute("update t set m = n");
    EXPECT_EQ(conn.selectOne("select m from t where id = :I", {{"I", 2}}).at(0).toInt(), 20);
    conn.executeRaw("drop table t");
    EXPECT_FALSE(conn.tableExists("T"));

    // Freed with the connection: a new one prepares again.
    conn.close();
    conn.open(coords);
    // The counters start again from zero with each opening, so the earlier baseline no longer
    // applies.
    EXPECT_EQ(conn.counters().prepares, 0);
    conn.selectOne("select 1 from rdb$database");
    conn.selectOne("select 1 from rdb$database");
    EXPECT_EQ(conn.counters().prepares, 1);
}

TEST_F(DatabaseTest, LookupsShareOneReadOnlyReadCommittedTransaction)
{
    conn.executeRaw("create table t (id integer not null primary key, n integer)");
    conn.executeRaw("create procedure sp_locate_t (pid integer) returns (rn integer) as\n"
                    "begin select n from t where id = :pid into :rn; end");
    conn.execute("insert into t values (1, 10)");
    // Reads one row through a query marked read-only, which places it in the connection's shared
    // read transaction when no other is active. It returns -1 when there is no row; the stored
    // values are all positive, so the two cannot be confused.
    auto lookup = [&](int id) {
        Query q(conn, "select n from t where id = :I");
        q.setReadOnly(true);
        q.bind("I", id);
        const Row r = q.first();
        return r.isEmpty() ? -1 : r.at(0).toInt();
    };
    const long started = conn.counters().transactions;
    EXPECT_EQ(lookup(1), 10);
    EXPECT_TRUE(conn.inReadTransaction());
    // The input is given as ID for the parameter PID, the form without the leading P. The call
    // joins the read transaction that the first lookup opened.
    EXPECT_EQ(conn.lookupProcedure("SP_LOCATE_T", {{"ID", 1}}).value("RN").toInt(), 10);
    // Read committed: what another connection commits is seen at once.
    Connection other;
    other.open(coords);
    other.execute("insert into t values (2, 20)");
    EXPECT_EQ(lookup(2), 20);
    // Three lookups and the procedure call together have started just one transaction.
    EXPECT_EQ(conn.counters().transactions, started + 1);
    // Read-only: a write never runs in it.
    Query write(conn, "insert into t values (3, 30)");
    write.setReadOnly(true);
    // The read-only mark has to be enforced by an error, not by quietly moving the write to
    // another transaction.
    EXPECT_THROW(write.execute(), Error);

    // It outlives the saves: a cursor reading in it reads on, and the
    // next lookup sees what the save committed.
    Query cursor(conn, "select n from t order by id");
    cursor.setReadOnly(true);
    // The cursor is left open on its first row, 10, across the save below. Its next row must still
    // be 20, which fails if committing the save also ends the read transaction.
    cursor.execute();
    ASSERT_TRUE(cursor.next());
    conn.startTransactionIfNone();
    conn.execute("insert into t values (4, 40)");
    conn.commitIfActive();
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.field(0).toInt(), 20);
    cursor.close();
    EXPECT_EQ(lookup(4), 40);
    EXPECT_EQ(conn.counters().transactions, started + 2);  // the lookups' one and the save

    // Inside a save the lookups read in its transaction, what it wrote too.
    conn.startTransactionIfNone();
    conn.execute("insert into t values (5, 50)");
    // Taken after the save has started its transaction, so any transaction opened by the lookup
    // itself would show as a difference.
    const long inSave = conn.counters().transactions;
    EXPECT_EQ(lookup(5), 50);
    EXPECT_EQ(conn.counters().transactions, inSave);
    conn.rollbackIfActive();
    // The row was visible only inside the save. After the rollback, lookups read committed data
    // again and do not find it.
    EXPECT_EQ(lookup(5), -1);
    // Gone with the connection.
    conn.close();
    EXPECT_FALSE(conn.inReadTransaction());
}

TEST_F(DatabaseTest, ConnectionErrorNeverShowsPassword)
{
    Connection c;
    try {
        // The file does not exist, so opening fails. The message must name the file, to make the
        // cause findable, and leave the password out.
        c.open({test::tempDir() + "/missing.fdb", "SYSDBA", "segredo-123"});
        FAIL();
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().contains("segredo-123"));
        EXPECT_TRUE(e.message().contains("missing.fdb"));
    }
}

TEST_F(DatabaseTest, TwoProcessesShareTheEmbeddedFile)
{
    conn.executeRaw("create table t (n integer)");
    conn.execute("insert into t values (1)");
    QProcess peer;
    // The fixture's connection stays open while the peer runs, which is the point: both processes
    // have the file open at the same time. DB_PEER is the path of the peer program.
    peer.start(DB_PEER, {coords.database});
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    // The peer counts the row committed here plus its own, 1 + 1 = 2. Trimming drops the line
    // break it prints.
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), "2");
    EXPECT_EQ(conn.selectOne("select count(*) from t").at(0).toInt(), 2);
}

TEST_F(DatabaseTest, MetadataHelpers)
{
    // Unquoted names are stored in upper case, so the mixed-case name becomes KVNVERSIONDB. The
    // checks below ask in both cases because the helpers must accept either.
    conn.executeRaw("create table KVNVersionDB (versao varchar(15) not null)");
    conn.executeRaw("create index xie1kvn on kvnversiondb (versao)");
    conn.executeRaw("create sequence gen_x");
    EXPECT_TRUE(conn.userTables().contains("KVNVERSIONDB"));
    EXPECT_TRUE(conn.tableExists("kvnversiondb"));
    EXPECT_TRUE(conn.columnExists("KVNVERSIONDB", "versao"));
    EXPECT_FALSE(conn.columnExists("KVNVERSIONDB", "data_update"));
    EXPECT_TRUE(conn.indexExists("XIE1KVN"));
    EXPECT_FALSE(conn.indexExists("XIE2KVN"));
    EXPECT_TRUE(conn.generatorExists("GEN_X"));
    EXPECT_FALSE(conn.procedureExists("SP_NADA"));
    // The database is dialect 3 with UTF8 as its default character set.
    const Row r = conn.selectOne("select mon$sql_dialect, (select trim(rdb$character_set_name) from rdb$database) from mon$database");
    EXPECT_EQ(r.at(0).toInt(), 3);
    EXPECT_EQ(r.at(1).toString(), "UTF8");
}

TEST(ServerCoordinates, LocalServerOpensTheFileAndOthersGoOverTheNetwork)
{
    struct Case {
        const char* server;
        const char* database;
        const char* expected;
    };
    // The local name is recognised whatever its case and surrounding spaces, and then only the
    // path is left. Any other server is put in front of the path unless the path already names
    // one.
    const Case cases[] = {
        {"", "/dados/fiscal.fdb", "/dados/fiscal.fdb"},
        {"localhost", "/dados/fiscal.fdb", "/dados/fiscal.fdb"},
        {" LocalHost ", "/dados/fiscal.fdb", "/dados/fiscal.fdb"},
        {"srv", "/dados/fiscal.fdb", "srv:/dados/fiscal.fdb"},
        {"srv", "outro:/dados/fiscal.fdb", "outro:/dados/fiscal.fdb"},  // the path names its host
        {"srv", "C:/dados/fiscal.fdb", "srv:C:/dados/fiscal.fdb"},      // a drive letter is no host
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverCoordinates(c.server, c.database, "u", "p").database, QString::fromUtf8(c.expected))
            << c.server << " " << c.database;
    // An empty user falls back to SYSDBA, while a given one is kept exactly as typed, without a
    // change of case.
    EXPECT_EQ(serverCoordinates("", "x.fdb", "", "").user, "SYSDBA");
    EXPECT_EQ(serverCoordinates("", "x.fdb", "sysdba", "").user, "sysdba");
}

TEST(StoredDatabasePassword, DefaultClearAndEncryptedValues)
{
    const QString folder = test::tempDir() + "/Zoltu";
    QDir().mkpath(folder);
    const QString file = folder + "/Modulo.ini";
    // The secret is sealed with the key that belongs to this folder. Reading it back needs the ini
    // file's path as well as its contents, so that the same key can be found.
    const QString encrypted = ssl::encryptSecret("Seg#2026", ssl::secretKeyPath(folder));
    {
        // The writer has its own scope and saves before the file is opened again below, so the
        // checks read what reached the disk.
        IniFile ini(file);
        ini.writeString("Modulo", "DatabasePassword", encrypted);
        ini.writeString("Claro", "DatabasePassword", "digitada");
        ini.writeString("Outra", "DatabasePassword", ssl::encryptSecret("x", test::tempDir() + "/outra.key"));
        ASSERT_TRUE(ini.save());
    }
    const IniFile ini(file);
    EXPECT_EQ(storedDatabasePassword(ini, "Modulo", file), "Seg#2026");
    EXPECT_EQ(storedDatabasePassword(ini, "Claro", file), "digitada");
    // A section without the key gives the built-in default, or the caller's fallback when one is
    // passed, as in the next check.
    EXPECT_EQ(storedDatabasePassword(ini, "Falta", file), kDefaultDatabasePassword);
    EXPECT_EQ(storedDatabasePassword(ini, "Falta", file, "outra"), "outra");
    // The formulas' user's password is read the same way under its own key.
    EXPECT_EQ(storedDatabasePassword(ini, "Claro", file, QString(), kFormulaPasswordKey), QString());
    EXPECT_EQ(storedDatabasePassword(ini, "Modulo", file, QString(), "DatabasePassword"), "Seg#2026");
    // A value sealed with a different key raises an error. Returning the default or the stored
    // text would hide the problem behind a failed login.
    EXPECT_THROW(storedDatabasePassword(ini, "Outra", file), Error);
}

// The built-in password is the embedded engine's only: a server is never
// tried with it, so nothing reaches the network and the message says what
// to set.
TEST(StoredDatabasePassword, BuiltInPasswordIsNeverSentToAServer)
{
    // The three forms are host and path, host with port and path, and host with a bare name after
    // the colon. Each names a server, so each must be refused.
    for (const char* where : {"srv:/dados/fiscal.fdb", "10.0.0.9/3051:/dados/fiscal.fdb", "localhost:fiscal"}) {
        Connection c;
        try {
            c.open({where, "SYSDBA", kDefaultDatabasePassword});
            // ADD_FAILURE records the failure and lets the loop go on to the other forms, where
            // FAIL would leave the test.
            ADD_FAILURE() << where;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Não foi possível conectar ao banco de dados %1: nenhuma senha foi "
                                                  "definida para o servidor (a senha padrão vale só para o banco "
                                                  "embutido); informe-a na chave DatabasePassword das configurações.")
                                       .arg(where));
        }
        EXPECT_FALSE(c.isOpen());
    }
    // A drive letter before the colon is not a host and a plain path has none, so neither is
    // treated as a server.
    EXPECT_FALSE(namesItsHost("C:/dados/fiscal.fdb"));
    EXPECT_FALSE(namesItsHost("/dados/fiscal.fdb"));
}

// A stored value that begins as an encrypted one but does not open (its
// base64 altered, cut, or sealed with another key) stops the reader with the
// file and the key named; it is never taken as a password typed in the clear.
TEST(StoredDatabasePassword, DamagedEncryptedValueIsAskedForAgain)
{
    const QString folder = test::tempDir() + "/Danificada";
    QDir().mkpath(folder);
    const QString file = folder + "/Modulo.ini";
    const QString good = ssl::encryptSecret("Seg#2026", ssl::secretKeyPath(folder));
    QString flipped = good;
    // The prefix takes ten characters, so index 20 falls inside the encoded text. Exchanging A and
    // B there, or putting A over anything else, always changes the value and keeps it valid
    // base64, so it is the decryption that has to notice.
    flipped[20] = flipped[20] == u'A' ? u'B' : u'A';
    const QString cases[] = {
        good.left(good.size() - 2) + "!*",  // no longer base64
        good.left(good.size() - 5),         // cut
        flipped,                            // altered inside
        "aes256gcm$",                       // the prefix alone
        ssl::encryptSecret("Seg#2026", test::tempDir() + "/alheia.key"),
    };
    for (const QString& stored : cases) {
        {
            // The same key is overwritten in each round and saved, and the reader below opens the
            // file afresh, so no earlier value can be read by mistake.
            IniFile ini(file);
            ini.writeString("Modulo", "DatabasePassword", stored);
            ASSERT_TRUE(ini.save());
        }
        try {
            storedDatabasePassword(IniFile(file), "Modulo", file);
            ADD_FAILURE() << stored.toStdString();
        } catch (const Error& e) {
            // Only the beginning is compared, which lets the message go on with further detail
            // after this sentence.
            EXPECT_TRUE(e.message().startsWith(
                "A senha do banco de dados guardada em chave DatabasePassword da seção [Modulo] do arquivo " + file +
                " não pode ser lida; informe-a novamente."))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("Seg#2026"));
            // The eight characters after the prefix need a stored text of at least 18. For the
            // prefix alone the piece would be empty, and since every string contains the empty
            // one, the check would fail for no reason.
            if (stored.size() > 18) EXPECT_FALSE(e.message().contains(stored.mid(10, 8))) << "the stored text is not shown";
        }
    }
}

}  // namespace
