// The line writer's list and file: lines added, written in slices to the
// file in Windows-1252 with CR LF, loaded back, and the errors it reports.
#include "fis_sped.h"
#include "fis_txt_class.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace fiscal;
using namespace fiscal::sped;

namespace {

// An unreadable file gives the marker "<missing>", so a comparison can tell it from an empty one.
// The open has no Text flag, so CR LF reaches the tests unchanged.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return; the calling test runs
// on after such a failure. The bytes are on file when this returns, since f closes as it goes out
// of scope.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Turns the writer's exception into text that can be compared. Other exception types pass through
// and fail the test, and "<no error>" matches none of the expected messages, so a call that does
// not throw fails too.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EFisTXTClassErro& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace

TEST(SpedWriter, AddClosesTrimsAndRefusesEmptyLines)
{
    TFisTXTClass w;
    w.SetDelimitador(QStringLiteral("|"));
    EXPECT_EQ(w.Add(QString()), -1);
    // With true the missing last delimiter is added: "|A001|1" is kept as "|A001|1|". The refused
    // empty text before it took no place, so this line has index 0.
    EXPECT_EQ(w.Add(QStringLiteral("|A001|1"), true), 0);
    EXPECT_EQ(w.Add(QStringLiteral("|9999|2|"), false), 1);
    w.SetTrimString(true);
    EXPECT_EQ(w.Add(QStringLiteral("  \t\r\n")), -1);
    // Trimming has to come before closing: " |C001|0 " becomes "|C001|0" and then "|C001|0|". The
    // other way round a blank would stay in front of the last bar.
    EXPECT_EQ(w.Add(QStringLiteral(" |C001|0 ")), 2);
    EXPECT_EQ(w.Conteudo(), QStringList({"|A001|1|", "|9999|2|", "|C001|0|"}));

    w.SetLinhasBuffer(-5);
    EXPECT_EQ(w.LinhasBuffer(), 0);
    // Without a file name the lines stay in the list.
    EXPECT_EQ(errorOf([&] { w.WriteBuffer(); }), QStringLiteral("\"NomeArquivo\" não especificado"));
    EXPECT_EQ(errorOf([&] { w.LoadFromFile(); }), QStringLiteral("\"Nome do Arquivo\" não especificado"));
    EXPECT_EQ(w.Conteudo().size(), 3);
}

TEST(SpedWriter, SlicesReachTheFileInOrderWithCrLfInWindows1252)
{
    const QString path = QDir(test::tempDir()).filePath(QStringLiteral("sped.txt"));
    TFisTXTClass w;
    w.SetDelimitador(QStringLiteral("|"));
    w.SetNomeArquivo(path);
    // The first Add only queues its line and creates no file; the second reaches the slice size,
    // so both lines are written and the list is emptied.
    w.SetLinhasBuffer(2);
    w.Add(QStringLiteral("|0000|PADRÃO"));
    EXPECT_FALSE(QFile::exists(path));
    w.Add(QStringLiteral("|0001|0"));
    // "Ã" is the single byte C3 here; UTF-8 would give C3 83. The letter O is not a hex digit, so
    // it ends the escape.
    EXPECT_EQ(readAll(path), QByteArray("|0000|PADR\xC3O|\r\n|0001|0|\r\n"));
    EXPECT_TRUE(w.Conteudo().isEmpty());
    w.Add(QStringLiteral("|9999|3|€ ☃"), false);
    EXPECT_EQ(w.Conteudo().size(), 1);
    w.WriteBuffer();
    // The euro sign is byte 80 in Windows-1252. The snowman has no code there and becomes "?",
    // which is also what reading back gives.
    EXPECT_EQ(readAll(path), QByteArray("|0000|PADR\xC3O|\r\n|0001|0|\r\n|9999|3|\x80 ?\r\n"));
    EXPECT_TRUE(w.Conteudo().isEmpty());

    // Read back, CR LF or LF.
    TFisTXTClass r;
    r.SetNomeArquivo(path);
    r.LoadFromFile();
    EXPECT_EQ(r.Conteudo(), QStringList({"|0000|PADRÃO|", "|0001|0|", "|9999|3|€ ?"}));
    writeBytes(path, QByteArray("|A|\n|B|\r\n|C|"));
    // A second load replaces the list instead of adding to it, and a last line without a line end
    // still counts.
    r.LoadFromFile();
    EXPECT_EQ(r.Conteudo(), QStringList({"|A|", "|B|", "|C|"}));
}

TEST(SpedWriter, WithoutSlicesTheListIsKeptAndResetStartsANewFile)
{
    const QString path = QDir(test::tempDir()).filePath(QStringLiteral("inteiro.txt"));
    writeBytes(path, QByteArray("old\r\n"));
    TFisSPED w;
    w.SetDelimitador(QStringLiteral("|"));
    w.SetNomeArquivo(path);
    w.Add(QStringLiteral("|X"));
    // Reset also deletes the named file, so the name has to be set before it.
    w.Reset();
    EXPECT_TRUE(w.Conteudo().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    w.Add(QStringLiteral("|A001|0"));
    w.SaveToFile();
    EXPECT_EQ(w.Conteudo().size(), 1);
    EXPECT_EQ(readAll(path), QByteArray("|A001|0|\r\n"));
    w.LimpaRegistros();
    EXPECT_TRUE(w.Conteudo().isEmpty());
    EXPECT_FALSE(w.Gravado());
}

TEST(SpedWriter, AFolderThatCannotBeWrittenIsReportedAndTheLinesStay)
{
    const QString dir = QDir(test::tempDir()).filePath(QStringLiteral("nao_existe"));
    TFisTXTClass w;
    w.SetDelimitador(QStringLiteral("|"));
    w.SetNomeArquivo(dir + QStringLiteral("/sped.txt"));
    // A slice far larger than the one line added keeps Add from writing, so the error comes from
    // WriteBuffer, inside errorOf.
    w.SetLinhasBuffer(1000);
    w.Add(QStringLiteral("|0000"));
    const QString error = errorOf([&] { w.WriteBuffer(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Não foi possível abrir o arquivo \"%1/sped.txt\" para gravação: ").arg(dir)))
        << error.toStdString();
    EXPECT_EQ(w.Conteudo().size(), 1);
    w.SetNomeArquivo(dir + QStringLiteral("/outro.txt"));
    EXPECT_TRUE(errorOf([&] { w.LoadFromFile(); }).startsWith(QStringLiteral("Não foi possível ler o arquivo")));
}

TEST(SpedWriter, ChecksReportThroughTheHandlerOnly)
{
    TFisTXTClass w;
    w.Check(false, QStringLiteral("sem handler"));  // dropped
    QStringList seen;
    w.SetOnError([&](const QString& m) { seen << m; });
    w.Check(true, QStringLiteral("não"));
    w.Check(false, QStringLiteral("%s: CNPJ \"%s\" inválido (linha %d, 100%%)"), QStringLiteral("0150"), "123", 7);
    w.Check(false, QStringLiteral("simples"));
    w.AssignError(QStringLiteral("direto"));
    EXPECT_EQ(seen, QStringList({"0150: CNPJ \"123\" inválido (linha 7, 100%)", "simples", "direto"}));
}

TEST(SpedWriter, AFileHeldByAnotherWriterIsReportedNotWaitedFor)
{
    const QString path = QDir(test::tempDir()).filePath(QStringLiteral("preso.txt"));
    writeBytes(path, QByteArray("|0000|\r\n"));
    // A flock belongs to the open file description, so a second open in this same process
    // conflicts with it. That lets one test play both programs; a writer that waited would hang
    // here.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    TFisTXTClass w;
    w.SetNomeArquivo(path);
    w.Add(QStringLiteral("|0001|"), false);
    EXPECT_TRUE(errorOf([&] { w.WriteBuffer(); })
                    .startsWith(QStringLiteral("O arquivo \"%1\" está em uso por outro programa").arg(path)));
    ::close(fd);
    EXPECT_EQ(readAll(path), QByteArray("|0000|\r\n"));
    // The refused line was kept, so the same call succeeds once the lock is gone and appends after
    // the line already in the file.
    w.WriteBuffer();
    EXPECT_EQ(readAll(path), QByteArray("|0000|\r\n|0001|\r\n"));
}

TEST(SpedWriter, ADiskThatFillsUpIsReportedAndTheLinesStay)
{
    // On Linux this device opens normally and fails each write as a full disk would, so the error
    // tested is the one for writing, not the one for opening.
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    TFisTXTClass w;
    w.SetNomeArquivo(QStringLiteral("/dev/full"));
    w.SetLinhasBuffer(10);
    w.Add(QStringLiteral("|0000|"), false);
    EXPECT_TRUE(errorOf([&] { w.WriteBuffer(); }).startsWith(QStringLiteral("Não foi possível gravar o arquivo \"/dev/full\": ")));
    EXPECT_EQ(w.Conteudo(), QStringList({"|0000|"}));
}
