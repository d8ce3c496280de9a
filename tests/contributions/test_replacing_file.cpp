// The replacing file: the previous file under the final name stays whole
// until the new one is complete, and no temporary file is left behind.
#include "fis_replacing_file.h"
#include "fis_txt_class.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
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
