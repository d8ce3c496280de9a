/*
 * Drives writeDeclarationFile and DeclarationFile against real files and compares the bytes left
 * on disk, so encoding, line ends and the replacement of an earlier file are checked together. The
 * replacement tests first put known bytes at the target, then write, throw, cancel or drop the
 * writer, and read the target again. They also list the rest of the folder, because an abandoned
 * write must leave neither a changed target nor a stray file.
 */
#include "writer/declaration_writer.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

using fiscal::declarations::DeclarationFile;
using fiscal::declarations::DeclarationFileError;
using fiscal::declarations::writeDeclarationFile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a failure
// here does not stop the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Everything in the folder but the target itself: a temporary file left
// behind shows here.
QStringList othersThan(const QString& folder, const QString& name)
{
    // QDir leaves out dot-files and, on Unix, special files unless Hidden and System are asked
    // for.
    QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    all.removeAll(name);
    return all;
}

}  // namespace

TEST(DeclarationFile, EncodesWindows1252AndEndsEveryLineWithCrLf)
{
    const QString target = fiscal::test::tempDir() + "/SINTEGRA.TXT";
    // Three strings must give three line ends; the empty one still writes its own CR LF.
    writeDeclarationFile(target, QStringList{QStringLiteral("ção"), QStringLiteral("€ Ω"), QString()});
    // Ω has no place in the code page; € has (0x80).
    EXPECT_EQ(readAll(target), QByteArray("\xE7\xE3o\r\n\x80 ?\r\n\r\n"));
}

TEST(DeclarationFile, ReplacesThePreviousFileOnlyWhenWhole)
{
    const QString folder = fiscal::test::tempDir();
    const QString target = folder + "/ADMA.TXT";
    writeBytes(target, QByteArray("old contents\r\nline 2\r\n"));

    writeDeclarationFile(target, QStringList{"new"});
    EXPECT_EQ(readAll(target), QByteArray("new\r\n"));
    EXPECT_TRUE(othersThan(folder, "ADMA.TXT").isEmpty());
}

TEST(DeclarationFile, FailureHalfWayLeavesThePreviousFileAndNoTemporaryFile)
{
    const QString folder = fiscal::test::tempDir();
    const QString target = folder + "/SINTEGRA.TXT";
    const QByteArray previous("10previous\r\n90previous\r\n");
    writeBytes(target, previous);

    EXPECT_THROW(writeDeclarationFile(target,
                                      [](DeclarationFile& file) {
                                          for (int i = 0; i < 100; ++i) {
                                              // By now 50 lines have been handed over, 50 x 128 =
                                              // 6400 bytes with their CR LF.
                                              if (i == 50) throw std::runtime_error("falhou no meio");
                                              file.writeLine(QString(126, QChar('5')));
                                          }
                                      }),
                 std::runtime_error);
    EXPECT_EQ(readAll(target), previous);
    EXPECT_TRUE(othersThan(folder, "SINTEGRA.TXT").isEmpty());
}

TEST(DeclarationFile, CancelLeavesThePreviousFileAndNoTemporaryFile)
{
    const QString folder = fiscal::test::tempDir();
    const QString target = folder + "/DMED.TXT";
    writeBytes(target, QByteArray("antes\r\n"));
    {
        // The inner scope runs the destructor before the target is read below. After cancel,
        // commit must throw instead of replacing the target.
        DeclarationFile file(target);
        file.writeLine("depois");
        file.cancel();
        EXPECT_THROW(file.commit(), DeclarationFileError);
    }
    {
        DeclarationFile file(target);  // dropped without commit
        file.writeLine("depois");
    }
    EXPECT_EQ(readAll(target), QByteArray("antes\r\n"));
    EXPECT_TRUE(othersThan(folder, "DMED.TXT").isEmpty());
}

TEST(DeclarationFile, UnwritableFolderNamesTheFile)
{
    const QString target = fiscal::test::tempDir() + "/sem/pasta/ADME.TXT";
    try {
        writeDeclarationFile(target, QStringList{"x"});
        FAIL() << "no error";
    } catch (const DeclarationFileError& error) {
        EXPECT_TRUE(error.message().startsWith("Não foi possível gravar o arquivo " + target)) << error.what();
    }
    EXPECT_FALSE(QFile::exists(target));
}
