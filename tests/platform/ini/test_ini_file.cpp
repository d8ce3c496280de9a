/*
 * Pins down how settings files are read, edited in memory and written back, by comparing values
 * and exact bytes. Fixtures are written as raw bytes into the test directory, loaded through
 * IniFile or NameValueLines, then changed, saved and read again, either as bytes or through a
 * second object. IniFile looks keys up by section and can edit them, while NameValueLines treats
 * the whole file as one flat list of lines. The remaining tests cover input that is refused, input
 * that holds no usable settings, look-up time on a large file and file permissions.
 */
#include "ini/ini_file.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>

using fiscal::IniEncoding;
using fiscal::IniFile;
using fiscal::NameValueLines;

namespace {

// Opening with WriteOnly truncates, so a name used again, as in loops over cases, starts from an
// empty file. The QFile is closed when the function returns, so the bytes are out of its buffer
// before the caller loads the path. A short write throws, which fails the test instead of letting
// it run on half a fixture.
QString writeBytes(const QString& name, const QByteArray& bytes)
{
    const QString path = fiscal::test::tempDir() + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) throw std::runtime_error("cannot write fixture");
    return path;
}

// The marker text for a file that can't be opened keeps a missing file from comparing equal to an
// expected empty one.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// Packs the awkward forms into one profile: a key before the first header, blanks around names,
// values and headers, a doubled key (Ano, ano), an empty value, a commented key, a line without an
// equals sign, and [Fiscal] again as [FISCAL] with ANO a third time. Tests compare against it byte
// for byte, so a changed line here also changes the expected lists and replacements below.
const QByteArray kSettings =
    "; settings of the fiscal module\n"
    "Orphan=before any section\n"
    "[Fiscal]\n"
    "ServerName = C:\\Zoltu\\Dados\\FISCAL.FDB  \n"
    "Reports=C:\\ZoltuFiscal\\Reports\\\n"
    "Lista=a,b,,c\n"
    "Expr=x=1;y=2\n"
    "Ano=2024\n"
    "ano=1999\n"
    "Vazio=\n"
    "  Espaco  =  valor com  espaços  \t\n"
    ";Comentado=1\n"
    "SemIgual\n"
    "  [ Outra ]  \n"
    "Ano=2000\n"
    "[FISCAL]\n"
    "Mes=7\n"
    "ANO=1800\n";

TEST(IniFile, ReadsValuesAsWrittenFirstMatchWithoutRegardToCase)
{
    const IniFile ini(writeBytes("Fiscal.ini", kSettings));
    ASSERT_TRUE(ini.isReadable());
    struct Case {
        const char* section;
        const char* key;
        // An empty optional means the key must not exist. Vazio holds a QString() instead: the key
        // exists and its value is empty. QString compares null and empty as equal, so the table
        // does not tell those two apart.
        std::optional<QString> value;
    };
    const Case cases[] = {
        {"fiscal", "servername", QStringLiteral("C:\\Zoltu\\Dados\\FISCAL.FDB")},
        {"Fiscal", "REPORTS", QStringLiteral("C:\\ZoltuFiscal\\Reports\\")},
        {"Fiscal", "Lista", QStringLiteral("a,b,,c")},
        {"Fiscal", "Expr", QStringLiteral("x=1;y=2")},
        {"Fiscal", "Ano", QStringLiteral("2024")},
        {"Fiscal", "Vazio", QString()},
        {"Fiscal", "espaco", QStringLiteral("valor com  espaços")},
        {"Fiscal", "Comentado", std::nullopt},
        {"Fiscal", ";Comentado", std::nullopt},
        {"Fiscal", "SemIgual", std::nullopt},
        {"Fiscal", "Orphan", std::nullopt},
        {"Outra", "Ano", QStringLiteral("2000")},
        // A repeated section adds its keys; the first occurrence still wins.
        {"Fiscal", "Mes", QStringLiteral("7")},
        {"Nenhuma", "Ano", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.valueExists(c.section, c.key), c.value.has_value());
        // For an absent key the expected text is the default itself. For Vazio it is the empty
        // string, so a key that is present but empty must not fall back to the default.
        EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("<def>")), c.value.value_or(QStringLiteral("<def>")));
    }
    // [FISCAL] folds into the section first spelled Fiscal, and the blanks inside and around "  [
    // Outra ]  " are dropped.
    EXPECT_EQ(ini.sections(), (QStringList{"Fiscal", "Outra"}));
    // Names keep the spelling of their first occurrence: ano and ANO add nothing after Ano, while
    // Mes, found only under [FISCAL], comes last.
    EXPECT_EQ(ini.keys("FISCAL"), (QStringList{"ServerName", "Reports", "Lista", "Expr", "Ano", "Vazio", "Espaco", "Mes"}));
    EXPECT_TRUE(ini.sectionExists("outra"));
    EXPECT_FALSE(ini.sectionExists("Nenhuma"));
}

TEST(IniFile, IntegersAndBooleans)
{
    struct Case {
        const char* text;
        int asInteger;  // with default 42
        std::optional<bool> asBool;  // nullopt: the default
    };
    // A boolean follows the integer reading: nonzero is true, zero is false, and text that is not
    // a whole integer gives the default, even the word True. 12abc is rejected whole rather than
    // read as 12, and 99999999999 does not fit a 32-bit int, so both give 42.
    const Case cases[] = {
        {"7", 7, true},        {"0", 0, false},      {"-3", -3, true},  {" 12 ", 12, true},
        {"", 42, std::nullopt}, {"abc", 42, std::nullopt}, {"12abc", 42, std::nullopt},
        {"True", 42, std::nullopt}, {"99999999999", 42, std::nullopt}, {"1.5", 42, std::nullopt},
    };
    QByteArray bytes = "[S]\n";
    // The index makes the key, so the fourth row becomes "k3= 12 " with its blanks kept in the
    // file.
    for (int i = 0; i < int(std::size(cases)); ++i) bytes += "k" + QByteArray::number(i) + "=" + cases[i].text + "\n";
    const IniFile ini(writeBytes("n.ini", bytes));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(ini.readInteger("S", key, 42), cases[i].asInteger);
        // Asking with both defaults separates a parsed value from a fallback: "0" must give false
        // both times, while "abc" must give true and then false.
        EXPECT_EQ(ini.readBool("S", key, true), cases[i].asBool.value_or(true));
        EXPECT_EQ(ini.readBool("S", key, false), cases[i].asBool.value_or(false));
    }
    EXPECT_EQ(ini.readInteger("S", "missing", -9), -9);
    EXPECT_TRUE(ini.readBool("S", "missing", true));
}

TEST(IniFile, MissingFileIsAnEmptyProfileAndSaveCreatesIt)
{
    const QString path = fiscal::test::tempDir() + QStringLiteral("/novo.ini");
    IniFile ini(path);
    // A missing file counts as readable and empty, unlike a folder or a device at the same path,
    // which is reported as unreadable.
    EXPECT_TRUE(ini.isReadable());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readString("Fiscal", "ServerName", "Fiscal"), "Fiscal");
    EXPECT_TRUE(ini.readBool("Fiscal", "AlertaBackup", true));
    // Neither construction nor reading may create the file; it appears with save().
    EXPECT_FALSE(QFile::exists(path));

    ini.writeString("Fiscal", "Reports", "C:\\ZoltuFiscal\\Reports");
    ini.writeBool("Fiscal", "AlertaBackup", false);
    ini.writeBool("Fiscal", "MultiAlias", true);
    ini.writeInteger("Fiscal", "Ano", -12);
    ini.writeString("Fiscal", "Razao", "Ação & Cia, Ltda.");
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    // The new file lists keys in the order they were written, uses LF, stores booleans as 0 and 1,
    // and is UTF-8 without a byte-order mark.
    EXPECT_EQ(readBytes(path), QByteArray("[Fiscal]\n"
                                          "Reports=C:\\ZoltuFiscal\\Reports\n"
                                          "AlertaBackup=0\n"
                                          "MultiAlias=1\n"
                                          "Ano=-12\n"
                                          "Razao=A\xC3\xA7\xC3\xA3o & Cia, Ltda.\n"));
    const IniFile back(path);
    EXPECT_FALSE(back.readBool("fiscal", "alertabackup", true));
    EXPECT_TRUE(back.readBool("fiscal", "multialias", false));
    EXPECT_EQ(back.readInteger("Fiscal", "Ano"), -12);
    EXPECT_EQ(back.readString("Fiscal", "Razao"), QStringLiteral("Ação & Cia, Ltda."));
}

// Write-back touches only the lines it must, whatever the line breaks and
// whether the last line is ended.
TEST(IniFile, WriteBackKeepsEverythingElse)
{
    struct Case {
        const char* name;
        QByteArray nl;
        bool lastLineEnded;
    };
    const Case cases[] = {{"LF", "\n", true}, {"CRLF", "\r\n", true}, {"CRLF, last line not ended", "\r\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray nl = c.nl;
        // The \xED byte makes the comment line invalid as UTF-8, so it survives only if untouched
        // lines go back in the bytes they came in.
        const QByteArray before = "; Zoltu" + nl + "[Fiscal]" + nl + "ServerName=Fiscal" + nl + "Ano = 2023" + nl +
                                  "; per\xC3\xADodo de trabalho" + nl + "Mes=1" + nl + "Desconhecida=x,y\\z" + nl + nl +
                                  "[Dados]" + nl + "Diretorio=C:\\NFe\\" + (c.lastLineEnded ? nl : QByteArray());
        const QString path = writeBytes("wb.ini", before);
        IniFile ini(path);
        ini.writeInteger("FISCAL", "ano", 2024);
        ini.writeString("fiscal", "Login", "MARIA");
        // Writing the value already stored must leave its line alone; the modified flag checked
        // next comes from the two earlier writes.
        ini.writeString("Dados", "Diretorio", "C:\\NFe\\");  // unchanged value
        EXPECT_TRUE(ini.isModified());
        ini.writeString("Nova", "Chave", "v");
        ASSERT_TRUE(ini.save());
        // Only the digits of "Ano = 2023" change, keeping the blanks around the equals sign and
        // the original spelling of the key. Login goes after the last filled line of its section,
        // before the blank line that separates it from [Dados]. In the third case the file ends
        // without a line break, so one has to be added before [Nova], or the header would run on
        // from the Diretorio value.
        const QByteArray expected = "; Zoltu" + nl + "[Fiscal]" + nl + "ServerName=Fiscal" + nl + "Ano = 2024" + nl +
                                    "; per\xC3\xADodo de trabalho" + nl + "Mes=1" + nl + "Desconhecida=x,y\\z" + nl +
                                    "Login=MARIA" + nl + nl + "[Dados]" + nl + "Diretorio=C:\\NFe\\" + nl +
                                    "[Nova]" + nl + "Chave=v" + nl;
        EXPECT_EQ(readBytes(path), expected);
    }
}

TEST(IniFile, UnchangedProfileSavesIdenticalBytes)
{
    const QString path = writeBytes("same.ini", kSettings);
    IniFile ini(path);
    // An equal value is no change, so the profile stays unmodified; save() still has to report
    // success.
    ini.writeString("Fiscal", "Lista", "a,b,,c");
    EXPECT_FALSE(ini.isModified());
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(path), kSettings);
}

TEST(IniFile, WritesTheOccurrenceThatIsRead)
{
    const QString path = writeBytes("dup.ini", kSettings);
    IniFile ini(path);
    ini.writeString("Fiscal", "ANO", "2025");
    ini.writeString("Fiscal", "Mes", "8");  // lives in the second [FISCAL]
    ASSERT_TRUE(ini.save());
    const IniFile back(path);
    EXPECT_EQ(back.readString("Fiscal", "Ano"), "2025");
    EXPECT_EQ(back.readString("Fiscal", "Mes"), "8");
    QByteArray expected = kSettings;
    // QByteArray::replace is case-sensitive, so the first pattern matches only the first Ano line.
    // ano=1999, Ano=2000 under Outra and ANO=1800 must stay, and the key keeps its spelling
    // although it was written as ANO.
    expected.replace("Ano=2024\n", "Ano=2025\n").replace("Mes=7\n", "Mes=8\n");
    EXPECT_EQ(readBytes(path), expected);
}

TEST(IniFile, NewKeyGoesIntoAnEmptySectionAndAfterItsComments)
{
    const QString path = writeBytes("e.ini", "[A]\n\n[B]\n; sobre B\n\n\n[C]\nx=1\n");
    IniFile ini(path);
    ini.writeString("a", "k", "1");
    ini.writeString("b", "k", "2");
    ASSERT_TRUE(ini.save());
    // In [A] the key goes right under the header, and in [B] under the comment; in both, the blank
    // lines stay below it as the gap to the next section.
    EXPECT_EQ(readBytes(path), QByteArray("[A]\nk=1\n\n[B]\n; sobre B\nk=2\n\n\n[C]\nx=1\n"));
}

TEST(IniFile, DeleteKeyAndEraseSection)
{
    const QString path = writeBytes("del.ini",
                                    "; topo\r\n[Fiscal]\r\nAno=1\r\nMes=2\r\nano=3\r\n[Outra]\r\nAno=4\r\n; fim de Outra\r\n"
                                    "[Alias]\r\nServerName=x\r\n[outra]\r\nMais=5\r\n");
    IniFile ini(path);
    // Both Ano=1 and ano=3 have to go. Removing just the first would let the later duplicate take
    // its place, and the key would seem to come back with the value 3.
    ini.deleteKey("FISCAL", "Ano");
    EXPECT_FALSE(ini.valueExists("Fiscal", "Ano"));  // the repeated key is gone too
    EXPECT_EQ(ini.readString("Outra", "Ano"), "4");
    // Takes out both blocks, [Outra] and [outra], with their keys and the comment inside the
    // first. [Alias], which stands between them, must remain.
    ini.eraseSection("OUTRA");
    EXPECT_FALSE(ini.sectionExists("Outra"));
    EXPECT_EQ(ini.sections(), (QStringList{"Fiscal", "Alias"}));
    // Deleting from or erasing a section that does not exist does nothing, and the save after it
    // still succeeds.
    ini.deleteKey("Nenhuma", "Ano");
    ini.eraseSection("Nenhuma");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(path), QByteArray("; topo\r\n[Fiscal]\r\nMes=2\r\n[Alias]\r\nServerName=x\r\n"));
}

TEST(IniFile, LineBreaksInAValueCannotAddKeys)
{
    const QString path = writeBytes("inj.ini", "[Fiscal]\nLogin=ANA\nAno=2024\n");
    IniFile ini(path);
    // Each line break becomes one blank, with CR LF counted as a single break: "x\r\n[Fiscal]" is
    // stored as "x [Fiscal]". Written out raw, the value would have opened a second [Fiscal] and
    // added Mes.
    ini.writeString("Fiscal", "Login", "x\r\n[Fiscal]\nAno=1999\rMes=1");
    ASSERT_TRUE(ini.save());
    const IniFile back(path);
    EXPECT_EQ(back.keys("Fiscal"), (QStringList{"Login", "Ano"}));
    EXPECT_EQ(back.readString("Fiscal", "Ano"), "2024");
    EXPECT_EQ(back.readString("Fiscal", "Login"), "x [Fiscal] Ano=1999 Mes=1");
}

TEST(IniFile, Encodings)
{
    // Our own file with a byte-order mark: read, and kept on write.
    {
        const QString path = writeBytes("bom.ini", "\xEF\xBB\xBF[Fiscal]\nRazao=S\xC3\xA3o Jo\xC3\xA3o\n");
        IniFile ini(path);
        // The mark must not become part of the first line, or the header would not be recognised
        // as [Fiscal].
        EXPECT_EQ(ini.sections(), QStringList{"Fiscal"});
        EXPECT_EQ(ini.readString("Fiscal", "Razao"), QStringLiteral("São João"));
        ini.writeString("Fiscal", "Cidade", QStringLiteral("Feira de Santana – BA"));
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(readBytes(path), QByteArray("\xEF\xBB\xBF[Fiscal]\nRazao=S\xC3\xA3o Jo\xC3\xA3o\n"
                                              "Cidade=Feira de Santana \xE2\x80\x93 BA\n"));
    }
    // A peer's file in Windows-1252.
    {
        const QString path = writeBytes("peer.ini", "[Certificado]\r\nNome=A\xE7\xE3o\r\n");
        IniFile ini(path, IniEncoding::Windows1252);
        EXPECT_EQ(ini.readString("certificado", "nome"), QStringLiteral("Ação"));
        ini.writeString("Certificado", "Emissor", QStringLiteral("Cert € Ltda ł"));
        ASSERT_TRUE(ini.save());
        // The euro sign exists in Windows-1252 as byte 80; ł does not, so it is written as a
        // question mark and the save still succeeds.
        EXPECT_EQ(readBytes(path), QByteArray("[Certificado]\r\nNome=A\xE7\xE3o\r\nEmissor=Cert \x80 Ltda ?\r\n"));
    }
    // An older file of ours written with the Windows code page: its accented
    // values survive a write-back.
    {
        // E1 followed by r and E9 followed by t are not valid UTF-8, so the file is read by the
        // Windows code page although no encoding was given.
        const QString path = writeBytes("old.ini", "[Fiscal]\r\nDiretorioMagneticos=C:\\Usu\xE1rios\\Magn\xE9ticos\r\n");
        IniFile ini(path);
        EXPECT_EQ(ini.readString("Fiscal", "DiretorioMagneticos"), QStringLiteral("C:\\Usuários\\Magnéticos"));
        ini.writeString("Fiscal", "Login", QStringLiteral("JOSÉ"));
        ASSERT_TRUE(ini.save());
        // The new É is written as the single byte C9, matching the rest of the file. Writing it as
        // UTF-8 would leave two encodings in one file.
        EXPECT_EQ(readBytes(path),
                  QByteArray("[Fiscal]\r\nDiretorioMagneticos=C:\\Usu\xE1rios\\Magn\xE9ticos\r\nLogin=JOS\xC9\r\n"));
    }
}

TEST(IniFile, FailuresAreReportedAndNothingIsDestroyed)
{
    // A folder where the file should be: unreadable, and never replaced.
    const QString dir = fiscal::test::tempDir() + QStringLiteral("/pasta.ini");
    ASSERT_TRUE(QDir().mkpath(dir));
    IniFile folder(dir);
    EXPECT_FALSE(folder.isReadable());
    folder.writeString("Fiscal", "Ano", "1");
    EXPECT_FALSE(folder.save());
    EXPECT_TRUE(QFileInfo(dir).isDir());

    // With its parent folders missing, the path still reads as an empty profile; the failure shows
    // up at save(), which does not create folders.
    IniFile nowhere(fiscal::test::tempDir() + QStringLiteral("/nao/existe/Fiscal.ini"));
    EXPECT_TRUE(nowhere.isReadable());
    nowhere.writeString("Fiscal", "Ano", "1");
    EXPECT_FALSE(nowhere.save());
    EXPECT_FALSE(nowhere.errorString().isEmpty());
    // A failed save keeps the modified flag, so the pending change is not taken for written.
    EXPECT_TRUE(nowhere.isModified());
}

// What stands in a settings file's place but is no settings file is
// refused at once, with the file and the reason in the message: a device
// that never ends, a pipe nobody writes to, a file far above any settings
// file. Nothing of it is read, and the place is never written over.
TEST(IniFile, WhatIsNoSettingsFileIsRefusedAtOnce)
{
    const QString fifo = fiscal::test::tempDir() + QStringLiteral("/fila.ini");
    // mkfifo fails if the path already exists, so the name must be unused in the test directory.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The two lines before the filler take 9 + 6 = 15 bytes, so this file is 15 bytes over the
    // limit. The next one subtracts those 15 and lands exactly on the limit, which must still be
    // accepted. The semicolons form one long comment line.
    const QString big = writeBytes("grande.ini", "[Fiscal]\nAno=1\n" + QByteArray(fiscal::kMaxSettingsBytes, ';'));
    const QString justBelow = writeBytes("limite.ini", "[Fiscal]\nAno=1\n" +
                                                           QByteArray(fiscal::kMaxSettingsBytes - 15, ';'));
    struct Case {
        QString path;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/zero"), "não é um arquivo comum"},
        {fifo, "não é um arquivo comum"},
        {big, "tem mais de 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer clock;
        clock.start();
        IniFile ini(c.path);
        NameValueLines lines;
        EXPECT_FALSE(lines.load(c.path));
        // The time covers both the IniFile constructor and NameValueLines::load. Opening a pipe
        // for reading normally blocks until a writer appears, and reading /dev/zero has no end, so
        // the kind of file must be known before either is tried.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_FALSE(ini.isReadable());
        EXPECT_TRUE(ini.sections().isEmpty());
        const QString expected = QStringLiteral("O arquivo de configuração ") + c.path + QStringLiteral(" não pode ser lido: ");
        EXPECT_TRUE(ini.errorString().startsWith(expected)) << ini.errorString().toStdString();
        EXPECT_TRUE(ini.errorString().contains(QString::fromUtf8(c.why))) << ini.errorString().toStdString();
        EXPECT_EQ(ini.problem(), ini.errorString());
        // The change is accepted in memory, but save() must refuse, or it would replace the pipe
        // or the oversized file with a tiny profile.
        ini.writeString("Fiscal", "Ano", "2");
        EXPECT_FALSE(ini.save());
    }
    EXPECT_TRUE(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));
    EXPECT_EQ(QFileInfo(big).size(), fiscal::kMaxSettingsBytes + 15);
    const IniFile limit(justBelow);
    EXPECT_TRUE(limit.isReadable());
    EXPECT_EQ(limit.readInteger("Fiscal", "Ano"), 1);
    EXPECT_EQ(limit.problem(), QString());
}

// A file that reads as nothing but defaults says why, so that a caller that
// needs a setting reports it instead of going on with the defaults.
TEST(IniFile, FilesThatHoldNoSettingsSayWhy)
{
    const char* kNotText = "não é um texto de configuração (arquivo binário ou em UTF-16)";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why;  // empty: usable
    };
    // Sizes are given where the bytes contain NUL, since building from a plain literal would stop
    // at the first one. The size 16 also cuts off the final line break of the binary sample. The
    // literal is split after \x7F because E is a hex digit and would be taken into the escape.
    const Case cases[] = {
        {"vazio.ini", "", "está vazio"},
        {"brancos.ini", " \r\n\n\t", "está vazio"},
        {"binario.ini", QByteArray("\x7F" "ELF\x02\x01\x00\x00[Fiscal]\n", 16), kNotText},
        {"utf16.ini", QByteArray("\xFF\xFE[\0F\0]\0\n\0", 10), kNotText},
        {"utf16be.ini", QByteArray("\0[\0F\0]\0\n", 8), kNotText},
        {"cr.ini", "[Fiscal]\rAno=2020\rMes=3\r", "as linhas são separadas só por CR, sem LF"},
        {"bom.ini", "\xEF\xBB\xBF[Fiscal]\nAno=2020\n", ""},
        {"crlf.ini", "[Fiscal]\r\nAno=2020\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(QString::fromLatin1(c.name), c.bytes);
        const IniFile ini(path);
        // Readable and usable are separate answers: these files can be opened, so isReadable() is
        // true, and problem() alone tells that they yield no settings.
        EXPECT_TRUE(ini.isReadable());
        if (*c.why == 0) {
            EXPECT_EQ(ini.problem(), QString());
            EXPECT_EQ(ini.readInteger("Fiscal", "Ano"), 2020);
        } else {
            EXPECT_EQ(ini.problem(), QStringLiteral("O arquivo de configuração ") + path +
                                         QStringLiteral(" não pode ser lido: ") + QString::fromUtf8(c.why) + u'.');
        }
    }
    // A missing file is not a problem either, in keeping with its reading as an empty profile.
    EXPECT_EQ(IniFile(fiscal::test::tempDir() + QStringLiteral("/falta.ini")).problem(), QString());
}

// Reading every alias of a file with thousands of them takes one pass, not
// one pass per look-up.
TEST(IniFile, ManySectionsAreReadInLinearTime)
{
    QByteArray text;
    constexpr int n = 10000;
    for (int i = 0; i < n; ++i)
        text += "[Alias" + QByteArray::number(i) + "]\nServerName=/dados/" + QByteArray::number(i) +
                ".fdb\nUserName=SYSDBA\n";
    const QString path = writeBytes("aliases.ini", text);
    QElapsedTimer clock;
    clock.start();
    const IniFile ini(path);
    const QStringList names = ini.sections();
    ASSERT_EQ(names.size(), n);
    int found = 0;
    // Upper-case sections and a lower-case key make each look-up depend on folded names. mid(5)
    // drops "Alias", so Alias7 must give /dados/7.fdb.
    for (const QString& name : names)
        if (ini.readString(name.toUpper(), "servername") == QStringLiteral("/dados/") + name.mid(5) + ".fdb" &&
            ini.valueExists(name, "UserName"))
            ++found;
    EXPECT_EQ(found, n);
    // The limit covers loading, listing the sections and about 20,000 look-ups, two for each
    // section.
    EXPECT_LT(clock.elapsed(), 3000);
    // The look-ups follow changes that add and remove lines.
    IniFile changed(path);
    // One line is added, one removed and a three-line section erased, so everything from Alias10
    // on moves up by three lines. Positions remembered from the load would then point at the wrong
    // lines, which the Alias10 look-up would show.
    changed.writeString("Alias7", "Nova", "1");
    changed.deleteKey("Alias8", "ServerName");
    changed.eraseSection("Alias9");
    EXPECT_EQ(changed.readString("Alias7", "Nova"), "1");
    EXPECT_EQ(changed.readString("Alias7", "ServerName"), "/dados/7.fdb");
    EXPECT_FALSE(changed.valueExists("Alias8", "ServerName"));
    EXPECT_FALSE(changed.sectionExists("Alias9"));
    EXPECT_EQ(changed.readString("Alias10", "ServerName"), "/dados/10.fdb");
    // Alias8 lost a key but still counts as a section; only Alias9 is gone.
    EXPECT_EQ(changed.sections().size(), n - 1);
}

TEST(IniFile, SaveKeepsTheFilePermissions)
{
    const QString path = writeBytes("perm.ini", "[Fiscal]\nAno=1\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    IniFile ini(path);
    ini.writeString("Fiscal", "Ano", "2");
    ASSERT_TRUE(ini.save());
    // On Unix, QFile::permissions also reports what the current user may do, so the User flags
    // appear although only the Owner flags were set. Group or other flags showing up here would
    // mean the save had widened the access.
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST(NameValueLines, FirstLineOfTheNameWhateverTheSection)
{
    NameValueLines lines;
    ASSERT_TRUE(lines.load(writeBytes("Fiscal.ini", "[Fiscal]\r\nhostname=srv01\r\nHostPath= /dados/fiscal.fdb \r\n"
                                                    "[Outra]\r\nHostName=outro\r\nMultiAliasWeb=1\r\nSemValor\r\n"
                                                    "=solto\r\nExpr=a=b\r\nVazio=\r\n")));
    struct Case {
        const char* name;
        const char* value;
        bool present;
    };
    // Lines are matched by the text before the first equals sign, so Expr gives a=b. Headers and
    // SemValor have no equals sign and therefore no name, and the empty name must not find =solto.
    const Case cases[] = {
        {"HOSTNAME", "srv01", true},
        {"HostPath", " /dados/fiscal.fdb ", true},  // exactly as written
        {"multialiasweb", "1", true},
        {"Expr", "a=b", true},
        {"Vazio", "", true},
        {"SemValor", "", false},
        {"[Fiscal]", "", false},
        {"", "", false},
        {"Nenhum", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // value() gives an empty string both for Vazio and for an absent name; contains() is what
        // tells them apart.
        EXPECT_EQ(lines.value(c.name), QString::fromUtf8(c.value));
        EXPECT_EQ(lines.contains(c.name), c.present);
    }
    EXPECT_EQ(lines.indexOfName("hostname"), 1);
    EXPECT_EQ(lines.lines().size(), 10);
    EXPECT_EQ(lines.lines().first(), "[Fiscal]");
}

TEST(NameValueLines, MissingFileAndInMemoryLists)
{
    // A failed load must also clear what the list held before, or stale=1 would pass for content
    // of the file. Here a missing file is a failure, unlike in IniFile.
    NameValueLines lines(QStringList{"stale=1"});
    EXPECT_FALSE(lines.load(fiscal::test::tempDir() + QStringLiteral("/nenhum.ini")));
    EXPECT_TRUE(lines.lines().isEmpty());

    NameValueLines props;
    props.append("ID_REGIME", "3");
    props.append("id_representante", "");
    // append() adds without replacing, and the look-up stops at the first match, so Id_Regime=9
    // stays hidden behind 3.
    props.append("Id_Regime", "9");
    EXPECT_EQ(props["id_regime"], "3");
    EXPECT_TRUE(props.contains("ID_REPRESENTANTE"));
    EXPECT_EQ(props.value("outro"), "");
}

// The working copy of the settings file must be identical to the original.
TEST(NameValueLines, LoadAndSaveGiveAnIdenticalCopy)
{
    // Covers what a split into lines easily loses: the kind of line break, a last line without
    // one, the byte-order mark, bytes that are not UTF-8, and the difference between one blank
    // line and an empty file.
    const QByteArray cases[] = {
        "[Fiscal]\r\nAno=2024\r\n\r\nMes=1\r\n",
        "[Fiscal]\nAno=2024\nMes=1",
        "\xEF\xBB\xBF[Fiscal]\nRazao=S\xC3\xA3o\n",
        "[Fiscal]\r\nDir=C:\\Usu\xE1rios\r\n",
        "\n",
        "",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        NameValueLines lines;
        ASSERT_TRUE(lines.load(writeBytes("orig.ini", bytes)));
        // The same copy is written over in each round, so save() must replace the whole content:
        // the last case has to leave zero bytes where the round before left a line break.
        const QString copy = fiscal::test::tempDir() + QStringLiteral("/copia.ini");
        ASSERT_TRUE(lines.save(copy));
        EXPECT_EQ(readBytes(copy), bytes);
    }
}

// A table compiled into the program reads as a file would, and has no file
// to be written to.
TEST(IniFile, ProfileFromTextReadsLikeAFileAndCannotBeSaved)
{
    // Mixed line breaks, a repeated key and an unended last line check that text goes through the
    // same rules as a file.
    IniFile ini = IniFile::fromText(QStringLiteral("[Reinf_P]\r\nChave=um\r\nchave=dois\n[Outra]\nX = 1 "));
    EXPECT_EQ(ini.readString(QStringLiteral("REINF_P"), QStringLiteral("CHAVE")), QStringLiteral("um"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Outra"), QStringLiteral("x")), 1);
    EXPECT_EQ(ini.keys(QStringLiteral("Reinf_P")), QStringList{QStringLiteral("Chave")});
    // Editing works in memory; only save() fails, as there is no path behind the profile.
    ini.writeString(QStringLiteral("Outra"), QStringLiteral("Y"), QStringLiteral("2"));
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(IniFile::fromText(QString()).sections().isEmpty());
}

}  // namespace
