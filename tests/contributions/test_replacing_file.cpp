// The replacing file: the previous file under the final name stays whole
// until the new one is complete, and no temporary file is left behind.
#include "fis_replacing_file.h"
#include "fis_txt_class.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fiscal;
using namespace fiscal::sped;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

const QByteArray kPrevious("|0000|ANTIGO|\r\n|9999|1|\r\n");

struct Folder {
    QString dir = QDir(test::tempDir()).filePath(QStringLiteral("saida"));
    QString target = dir + QStringLiteral("/SpedUrsik.txt");
    Folder()
    {
        QDir().mkpath(dir);
        QFile f(target);
        if (f.open(QIODevice::WriteOnly)) f.write(kPrevious);
        f.close();
        ::chmod(QFile::encodeName(target).constData(), 0640);
    }
};

// What a component does: point the writer at the temporary file, start a
// new file and write lines in slices of two.
void writeLines(TFisArquivoSubstituto& file, TFisTXTClass& w, const QString& target, int lines)
{
    w.SetDelimitador(QStringLiteral("|"));
    w.SetLinhasBuffer(2);
    w.SetNomeArquivo(file.Begin(target));
    w.Reset();
    for (int i = 1; i <= lines; ++i) w.Add(QStringLiteral("|%1|NOVO").arg(i, 4, 10, QChar(u'0')));
}

}  // namespace

TEST(SpedReplacingFile, AFailureAfterTwoSlicesLeavesThePreviousFileWhole)
{
    Folder f;
    try {
        TFisArquivoSubstituto file;
        TFisTXTClass w;
        writeLines(file, w, f.target, 5);
        // Two slices are in the temporary file, beside the untouched target.
        EXPECT_EQ(readAll(file.Temporario()), QByteArray("|0001|NOVO|\r\n|0002|NOVO|\r\n|0003|NOVO|\r\n|0004|NOVO|\r\n"));
        EXPECT_EQ(QFileInfo(file.Temporario()).absolutePath(), QFileInfo(f.target).absolutePath());
        EXPECT_EQ(readAll(f.target), kPrevious);
        throw std::runtime_error("falha no meio do arquivo");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readAll(f.target), kPrevious);
    EXPECT_EQ(entries(f.dir), QStringList({"SpedUrsik.txt"}));
}

TEST(SpedReplacingFile, ACommitReplacesTheFileAndKeepsItsMode)
{
    Folder f;
    TFisArquivoSubstituto file;
    TFisTXTClass w;
    writeLines(file, w, f.target, 3);
    w.WriteBuffer();
    file.Commit();
    EXPECT_FALSE(file.Ativo());
    EXPECT_EQ(readAll(f.target), QByteArray("|0001|NOVO|\r\n|0002|NOVO|\r\n|0003|NOVO|\r\n"));
    EXPECT_EQ(entries(f.dir), QStringList({"SpedUrsik.txt"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f.target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SpedReplacingFile, AbandonAndANewFileWithNoLines)
{
    Folder f;
    TFisArquivoSubstituto file;
    const QString temp = file.Begin(f.target);
    EXPECT_TRUE(QFile::exists(temp));
    file.Abandon();
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_EQ(readAll(f.target), kPrevious);

    // A writer that reset the file and wrote nothing commits an empty file.
    TFisTXTClass w;
    w.SetNomeArquivo(file.Begin(f.target));
    w.Reset();
    file.Commit();
    EXPECT_EQ(readAll(f.target), QByteArray());
    EXPECT_EQ(entries(f.dir), QStringList({"SpedUrsik.txt"}));
}

TEST(SpedReplacingFile, AMissingFolderIsReported)
{
    Folder f;
    const QString missing = f.dir + QStringLiteral("/nao_existe/SpedUrsik.txt");
    TFisArquivoSubstituto file;
    try {
        file.Begin(missing);
        ADD_FAILURE() << "no error";
    } catch (const EFisTXTClassErro& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível criar o arquivo \"%1\": ").arg(missing)))
            << e.message().toStdString();
    }
    EXPECT_FALSE(file.Ativo());
    // A folder in the path that is a file.
    EXPECT_THROW(file.Begin(f.target + QStringLiteral("/novo.txt")), EFisTXTClassErro);
    EXPECT_FALSE(file.Ativo());
    EXPECT_EQ(readAll(f.target), kPrevious);
    EXPECT_EQ(entries(f.dir), QStringList({"SpedUrsik.txt"}));
}

TEST(SpedReplacingFile, AReadOnlyFolderIsReported)
{
    Folder f;
    TFisArquivoSubstituto file;
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ::chmod(QFile::encodeName(f.dir).constData(), 0555);
    EXPECT_THROW(file.Begin(f.target), EFisTXTClassErro);
    ::chmod(QFile::encodeName(f.dir).constData(), 0755);
    EXPECT_EQ(readAll(f.target), kPrevious);
    EXPECT_EQ(entries(f.dir), QStringList({"SpedUrsik.txt"}));
}

namespace {

// A generation in a process of its own, stopped in the middle of its file:
// the temporary is written and the process waits to be killed.
pid_t generationInTheMiddle(const QString& target)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        TFisArquivoSubstituto file;
        const QByteArray temp = QFile::encodeName(file.Begin(target));
        const int fd = ::open(temp.constData(), O_WRONLY | O_TRUNC);
        if (fd >= 0) {
            ::write(fd, "|0000|PELA METADE|\r\n", 21);
            ::close(fd);
        }
        ::write(fds[1], "1", 1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char c = 0;
    ::read(fds[0], &c, 1);
    ::close(fds[0]);
    return pid;
}

// Kills the process when the test ends, however it ends.
struct Killed {
    pid_t pid;
    ~Killed() { stop(); }
    void stop()
    {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

}  // namespace

TEST(SpedReplacingFile, AKilledGenerationsTemporaryGoesWithTheNextGeneration)
{
    Folder f;
    // A generation killed with SIGKILL in the middle leaves its temporary.
    Killed killed{generationInTheMiddle(f.target)};
    ASSERT_GT(killed.pid, 0);
    const pid_t dead = killed.pid;
    killed.stop();
    QStringList left = entries(f.dir);
    ASSERT_EQ(left.size(), 2u) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.join(u' ').contains(QStringLiteral("-%1.").arg(dead))) << left.join(u' ').toStdString();
    // The next one, still running, removed it on its start.
    Killed running{generationInTheMiddle(f.target)};
    ASSERT_GT(running.pid, 0);
    left = entries(f.dir);
    ASSERT_EQ(left.size(), 2u) << left.join(u' ').toStdString();
    EXPECT_FALSE(left.join(u' ').contains(QStringLiteral("-%1.").arg(dead))) << left.join(u' ').toStdString();

    // The next generation of the same file removes the dead one's
    // temporary, keeps the running one's, and leaves its own file only.
    {
        TFisArquivoSubstituto file;
        TFisTXTClass w;
        writeLines(file, w, f.target, 3);
        w.SaveToFile();
        file.Commit();
    }
    const QStringList after = entries(f.dir);
    ASSERT_EQ(after.size(), 2u) << after.join(u' ').toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("SpedUrsik.txt")));
    const QString live = after.at(after.at(0) == QLatin1String("SpedUrsik.txt") ? 1 : 0);
    EXPECT_TRUE(live.startsWith(QStringLiteral(".SpedUrsik.txt."))) << live.toStdString();
    EXPECT_TRUE(live.contains(QStringLiteral("-%1.").arg(running.pid))) << live.toStdString();
    EXPECT_TRUE(readAll(f.target).startsWith("|0001|NOVO"));

    // Once that one dies too, the generation after it leaves no temporary.
    running.stop();
    {
        TFisArquivoSubstituto file;
        file.Begin(f.target);
        file.Abandon();
    }
    EXPECT_EQ(entries(f.dir), QStringList{QStringLiteral("SpedUrsik.txt")});
}
