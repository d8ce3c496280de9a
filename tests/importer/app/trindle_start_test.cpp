// The import program's start: its own settings file, the connection data it
// reads from the modules' files, the command line, the scrambler, the import
// kind, and the start and the list loaders over the seeded fiscal and Brovik
// databases.

#include "app/configuracao.h"
#include "app/trindle_session.h"
#include "app/trindle_types.h"
#include "db/database.h"
#include "ini/ini_file.h"
#include "ssl/secret_box.h"
#include "testsupport.h"
#include "import_seed.h"
#include "trindle_installation.h"

#include <QDir>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;
using fiscal::test::importer::Installation;
using fiscal::test::importer::readFile;
using fiscal::test::importer::writeFile;

namespace {

// ---- Command line ---------------------------------------------------------

struct CommandLineCase {
    QStringList arguments;  // after the program
    const char* server;
    const char* database;
    std::uint32_t company;
};

// The program's name takes the first place, so server, path and company are the second, third and
// fourth entries. Without a path the whole line is ignored: "srv", "", "7" leaves cfg, cfg.fdb and
// 5. With a path, a company that is absent, not a number or negative becomes 1, not the 5 of the
// settings, and entries after the company change nothing.
TEST(TrindleCommandLine, TakesServerPathAndCompanyOnlyWhenThePathIsGiven)
{
    const CommandLineCase cases[] = {
        {{"srv", "", "7"}, "cfg", "cfg.fdb", 5},
        // An embedded database: no server, its path.
        {{"", "base.fdb", "7"}, "", "base.fdb", 7},
        {{"srv"}, "cfg", "cfg.fdb", 5},
        {{}, "cfg", "cfg.fdb", 5},
        {{"srv", "base.fdb", "x"}, "srv", "base.fdb", 1},
        {{"srv", "base.fdb"}, "srv", "base.fdb", 1},
        {{"srv", "base.fdb", "-3"}, "srv", "base.fdb", 1},
        {{"srv", "base.fdb", "7", "3", "C:\\Pasta|0001"}, "srv", "base.fdb", 7},
    };
    Installation inst;
    for (const CommandLineCase& c : cases) {
        // A fresh configuration for each case, with values that differ from those on the command
        // lines, so a kept value can be told from an applied one.
        TConfiguracao cfg = inst.configuracao(TTipoSystema::tpFiscal);
        cfg.fServer = QStringLiteral("cfg");
        cfg.fDatabase = QStringLiteral("cfg.fdb");
        cfg.fEmpresa = 5;
        cfg.fFilial = 4;
        aplicarLinhaComando(cfg, QStringList{QStringLiteral("trindle")} + c.arguments);
        SCOPED_TRACE(c.arguments.join(u'|').toStdString());
        EXPECT_EQ(cfg.fServer, QString::fromUtf8(c.server));
        EXPECT_EQ(cfg.fDatabase, QString::fromUtf8(c.database));
        EXPECT_EQ(cfg.fEmpresa, c.company);
        EXPECT_EQ(cfg.fFilial, 4u);  // the branch always comes from the settings
    }
}

// ---- Settings files -------------------------------------------------------

TEST(TrindleSettings, ConnectionDataOfEachTarget)
{
    // One settings file and the connection data that LoadDados must make of it for the target. The
    // rows cover the defaults too: an absent server or path stays empty, while user and password
    // fall back to fixed values.
    struct Case {
        const char* name;
        TTipoSystema target;
        const char* file;  // relative to the installation's root
        QByteArray content;
        const char* server;
        const char* database;
        std::uint32_t company;
        std::uint32_t branch;
        const char* user;
        const char* password;
    };
    // Scrambling twice gives the text back, so the function that reads the key also prepares it
    // here.
    const QByteArray scrambled = CriptoStr(QByteArray("Brov#1"));
    // A company that is not a number reads as 0, and a password in plain text is taken as it
    // stands. The default user is in small letters for the fiscal target and in capitals for the
    // others. The last row writes its file under a name that is not looked up: a file that does
    // not exist gives the defaults, whereas one that exists but is empty is an error, as
    // SettingsThatReadAsNothingAreReported shows.
    const Case cases[] = {
        {"fiscal", TTipoSystema::tpFiscal, "ZoltuFiscal/Fiscal.ini",
         "[Fiscal]\nHostName=srv\nHostPath=/dados/fiscal.fdb\nEmpresa=2\nEstabelecimento=3\n", "srv",
         "/dados/fiscal.fdb", 2, 3, "sysdba", "plumtree7"},
        {"fiscal without branch, company as text", TTipoSystema::tpFiscal, "ZoltuFiscal/Fiscal.ini",
         "[Fiscal]\nHostPath=f.fdb\nEmpresa=abc\nDatabasePassword=claro\n", "", "f.fdb", 0, 0, "sysdba", "claro"},
        {"fiscal without section", TTipoSystema::tpFiscal, "ZoltuFiscal/Fiscal.ini", "[Outra]\nHostPath=x\n", "",
         "", 0, 0, "sysdba", "plumtree7"},
        {"automacao without user or password", TTipoSystema::tpAutomacao, "ZoltuAutomacao/Automacao.ini",
         "[Automacao]\nHostName=loja\nHostPath=/b/brovik.fdb\nEmpresa=2\nEstabelecimento=1\n", "loja",
         "/b/brovik.fdb", 2, 1, "SYSDBA", "plumtree7"},
        {"automacao with the scrambled key", TTipoSystema::tpAutomacao, "ZoltuAutomacao/Automacao.ini",
         "[Automacao]\nHostPath=b.fdb\nLoginServerName=caixa\nLoginServerPwd=" + scrambled + "\n", "", "b.fdb", 0,
         0, "caixa", "Brov#1"},
        {"brovik beside the program", TTipoSystema::tpBrovik, "Dll/Brovik.ini",
         "[Brovik]\nHostName=h\nHostPath=p.fdb\nEmpresa=7\n", "h", "p.fdb", 7, 0, "SYSDBA", "plumtree7"},
        {"missing file", TTipoSystema::tpAutomacao, "ZoltuAutomacao/Outro.ini", "", "", "", 0, 0, "SYSDBA",
         "plumtree7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        // Clears what an earlier case may have written under the same root, since a leftover
        // settings file could be read in place of this one. The constructor makes the folders, so
        // a second installation is needed after the removal.
        QDir(inst.root).removeRecursively();
        Installation fresh;
        writeFile(fresh.root + u'/' + QString::fromUtf8(c.file), c.content);
        TConfiguracao cfg = fresh.configuracao(c.target);
        // The target set here decides which file and section LoadDados reads, so it has to be
        // chosen before the call.
        cfg.LoadDados();
        EXPECT_EQ(cfg.fServer, QString::fromUtf8(c.server));
        EXPECT_EQ(cfg.fDatabase, QString::fromUtf8(c.database));
        EXPECT_EQ(cfg.fEmpresa, c.company);
        EXPECT_EQ(cfg.fFilial, c.branch);
        EXPECT_EQ(cfg.fUserName, QString::fromUtf8(c.user));
        EXPECT_EQ(cfg.fPassword, QString::fromUtf8(c.password));
    }
}

// For this target LoadDados leaves server, database and password alone. The values are set by hand
// first, because empty fields could not show the difference between kept and cleared.
TEST(TrindleSettings, FennickKeepsWhatWasRead)
{
    Installation inst;
    TConfiguracao cfg = inst.configuracao(TTipoSystema::tpFennick);
    cfg.fServer = QStringLiteral("s");
    cfg.fDatabase = QStringLiteral("d");
    cfg.fPassword = QStringLiteral("p");
    cfg.LoadDados();
    EXPECT_EQ(cfg.fServer, QStringLiteral("s"));
    EXPECT_EQ(cfg.fDatabase, QStringLiteral("d"));
    EXPECT_EQ(cfg.fPassword, QStringLiteral("p"));
}

// The constructor alone reads Dll/Brovik/Brovik.ini, as no LoadDados is called here. That is
// another place than the Dll/Brovik.ini which LoadDados reads for the tpBrovik target. The user
// stays empty while the password gets its default, and the target starts as tpAutomacao.
TEST(TrindleSettings, BrovikPrimingHasNoDefaultUser)
{
    Installation inst;
    writeFile(inst.program + QStringLiteral("/Brovik/Brovik.ini"),
              "[Brovik]\nHostName=h\nHostPath=b.fdb\nEmpresa=4\nEstabelecimento=2\n");
    const TConfiguracao cfg(inst.program, inst.working);
    EXPECT_EQ(cfg.fServer, QStringLiteral("h"));
    EXPECT_EQ(cfg.fDatabase, QStringLiteral("b.fdb"));
    EXPECT_EQ(cfg.fEmpresa, 4u);
    EXPECT_EQ(cfg.fFilial, 2u);
    EXPECT_EQ(cfg.fUserName, QString());
    EXPECT_EQ(cfg.fPassword, QStringLiteral("plumtree7"));
    EXPECT_EQ(cfg.fSystema, TTipoSystema::tpAutomacao);
}

TEST(TrindleSettings, EncryptedPasswordOfAutomacaoIsReadAndTheFileNeverWritten)
{
    Installation inst;
    // The key belongs to the folder of the settings file, so encrypting with the path derived from
    // Automacao.ini lets the load find the same key. Its folder is made first, because the key
    // does not exist yet when encryptSecret is called.
    const QString key = ssl::secretKeyPath(QFileInfo(inst.automacaoIni()).absolutePath());
    QDir().mkpath(QFileInfo(key).absolutePath());
    const QString encrypted = ssl::encryptSecret(QStringLiteral("Seg#2026"), key);
    // The encrypted key wins over the scrambled one.
    const QByteArray content = "[Automacao]\r\nHostPath=b.fdb\r\nDatabasePassword=" + encrypted.toLatin1() +
                               "\r\nLoginServerPwd=" + CriptoStr(QByteArray("outra")) + "\r\n";
    writeFile(inst.automacaoIni(), content);
    TConfiguracao cfg = inst.configuracao(TTipoSystema::tpAutomacao);
    cfg.LoadDados();
    EXPECT_EQ(cfg.fPassword, QStringLiteral("Seg#2026"));
    // CriarIni writes the program's own file. The module's file must keep every byte, including
    // its CR LF line ends and both password keys.
    cfg.CriarIni();
    EXPECT_EQ(readFile(inst.automacaoIni()), content);
}

TEST(TrindleSettings, UnreadableEncryptedPasswordNamesTheKeyNotTheValue)
{
    Installation inst;
    // A key in a folder that the fiscal settings do not lead to, so the value is well formed but
    // cannot be decrypted during the load.
    const QString otherKey = test::tempDir() + QStringLiteral("/outra/fiscal.key");
    QDir().mkpath(QFileInfo(otherKey).absolutePath());
    writeFile(inst.fiscalIni(), "[Fiscal]\nHostPath=f.fdb\nDatabasePassword=" +
                                    ssl::encryptSecret(QStringLiteral("Seg#2026"), otherKey).toLatin1() + "\n");
    TConfiguracao cfg = inst.configuracao(TTipoSystema::tpFiscal);
    try {
        cfg.LoadDados();
        // FAIL records the failure and returns from the test, so a load that succeeds does not
        // fall through as a pass.
        FAIL() << "an unreadable password must stop the reading";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DatabasePassword")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("Seg#2026")));
    }
}

// A settings file the connection must come from, but that reads as nothing,
// stops the load with the file and the reason instead of connecting with
// the defaults.
TEST(TrindleSettings, SettingsThatReadAsNothingAreReported)
{
    struct Case {
        const char* name;
        TTipoSystema target;
        const char* file;
        QByteArray content;
        // A piece of the reason the message must give, which shows that the kinds of unreadable
        // file are told apart.
        const char* why;
    };
    const Case cases[] = {
        {"fiscal empty", TTipoSystema::tpFiscal, "ZoltuFiscal/Fiscal.ini", "", "está vazio"},
        {"fiscal in UTF-16", TTipoSystema::tpFiscal, "ZoltuFiscal/Fiscal.ini", QByteArray("\xFF\xFE[\0F\0]\0", 8),
         "arquivo binário ou em UTF-16"},
        {"alias file with CR alone", TTipoSystema::tpFiscal, "ZoltuFiscal/aliases.ini",
         "[Fiscal]\rServerName=/dados/f.fdb\r", "separadas só por CR"},
        {"automacao empty", TTipoSystema::tpAutomacao, "ZoltuAutomacao/Automacao.ini", " \n", "está vazio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        QDir(inst.root).removeRecursively();
        Installation fresh;
        // This valid file has no HostPath, which sends the load on to aliases.ini in the alias
        // case. The other fiscal cases overwrite it just below, and the Automação case does not
        // depend on it.
        writeFile(fresh.fiscalIni(), "[Fiscal]\nServerName=Fiscal\n");
        const QString path = fresh.root + u'/' + QString::fromUtf8(c.file);
        writeFile(path, c.content);
        TConfiguracao cfg = fresh.configuracao(c.target);
        try {
            cfg.LoadDados();
            // Not fatal, so the remaining cases still run after one that loads without an error.
            ADD_FAILURE() << "read as defaults";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("O arquivo de configuração ") + path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << e.message().toStdString();
        }
    }
}

TEST(TrindleSettings, EmptyHostPathTakesTheDatabaseOfTheAlias)
{
    Installation inst;
    // An empty HostPath counts as none, so ServerName picks the section of aliases.ini. Its whole
    // ServerName, host part included, becomes fDatabase: srv:/dados/fiscal.fdb is not split.
    writeFile(inst.fiscalIni(), "[Fiscal]\nServerName=Producao\nHostPath=\nEmpresa=2\n");
    writeFile(inst.root + QStringLiteral("/ZoltuFiscal/aliases.ini"),
              "[Fiscal]\nServerName=/outro.fdb\n[Producao]\nServerName=srv:/dados/fiscal.fdb\nUserName=SYSDBA\n");
    TConfiguracao cfg = inst.configuracao(TTipoSystema::tpFiscal);
    cfg.LoadDados();
    EXPECT_EQ(cfg.fDatabase, QStringLiteral("srv:/dados/fiscal.fdb"));

    writeFile(inst.fiscalIni(), "[Fiscal]\nEmpresa=2\n");  // the alias of the program's own name
    // Loads into the same configuration again, so the database found by the first load must be
    // replaced, not kept.
    cfg.LoadDados();
    EXPECT_EQ(cfg.fDatabase, QStringLiteral("/outro.fdb"));
}

// CriarIni changes values in place instead of writing the file anew: the remark, the [Janela]
// section and the order of the keys come back as they were, and only the Municipio line differs.
TEST(TrindleSettings, OwnFileKeepsItsOtherSections)
{
    Installation inst;
    writeFile(inst.trindleIni(), "; feito a mão\n[Janela]\nTopo=10\n[Dados]\nDiretorioNFe=/notas/março\n"
                                 "AbaAtiva_Entrada_Saida=1\nMunicipio=texto\n");
    TConfiguracao cfg = inst.configuracao(TTipoSystema::tpFiscal);
    cfg.LerIni();
    EXPECT_EQ(cfg.fDiretorioNotas, QStringLiteral("/notas/março"));
    EXPECT_EQ(cfg.fAbaAtiva, 1u);
    EXPECT_EQ(cfg.fLayout_Municipio, 0u);  // a text in an integer key
    cfg.fLayout_Municipio = 4;
    // Stops here if the file could not be written, since the comparison below would then just show
    // the old content.
    ASSERT_TRUE(cfg.CriarIni());
    EXPECT_EQ(readFile(inst.trindleIni()), QByteArray("; feito a mão\n[Janela]\nTopo=10\n[Dados]\n"
                                                      "DiretorioNFe=/notas/março\nAbaAtiva_Entrada_Saida=1\n"
                                                      "Municipio=4\n"));
}

// ---- Scrambler, layouts, import kind ------------------------------------

TEST(TrindleCriptoStr, LengthRuleAndRoundTrip)
{
    // The length of the result is that of the input modulo 256: 256 bytes give none, 257 give one,
    // and 255 give all 255. A longer text therefore cannot be scrambled and read back whole.
    EXPECT_EQ(CriptoStr(QByteArray()), QByteArray());
    EXPECT_EQ(CriptoStr(QByteArray(256, 'a')), QByteArray());
    EXPECT_EQ(CriptoStr(QByteArray(257, 'a')).size(), 1);
    EXPECT_EQ(CriptoStr(QByteArray(255, 'a')).size(), 255);

    QByteArray every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    // All 256 codes together would hit the length rule and give an empty result, so code 255 is
    // dropped.
    every.chop(1);  // 255 codes, all processed
    const QByteArray once = CriptoStr(every);
    EXPECT_NE(once, every);
    EXPECT_EQ(CriptoStr(once), every);

    // The overload for QString, with characters above ASCII. The last one is code 255 in Latin-1,
    // which the byte check above had to leave out.
    const QString text = QStringLiteral("Açúcar#2026 ÿ");
    EXPECT_NE(CriptoStr(text), text);
    EXPECT_EQ(CriptoStr(CriptoStr(text)), text);
}

TEST(TrindleCriptoStr, EvenCodesGainOddCodesLoseAndWrap)
{
    // Each code changes by an odd amount of at most 127, so it never stays
    // itself, and the parity turns.
    const QByteArray in("\x00\x01\xfe\xff", 4);
    const QByteArray out = CriptoStr(in);
    ASSERT_EQ(out.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Through unsigned char, because a plain char may be signed: 0xFF would become -1, whose
        // remainder by 2 is -1, and the comparison of parities would pass wrongly.
        const int a = static_cast<unsigned char>(in[i]);
        const int b = static_cast<unsigned char>(out[i]);
        EXPECT_NE(a % 2, b % 2) << i;
    }
    // The same code at every position of the key gives four values.
    const QByteArray same = CriptoStr(QByteArray(8, 'A'));
    // The key repeats after four positions, so the second half of eight equal codes scrambles like
    // the first.
    EXPECT_EQ(same.left(4), same.mid(4));
    EXPECT_EQ(QSet<char>(same.begin(), same.begin() + 4).size(), 4);
}

TEST(TrindleLayouts, RadioIndexGivesTheLayout)
{
    // The index is that of the radio button. -1, which is no button chosen, and 8, which is past
    // the last tested layout, both give the same layout as 0.
    const std::pair<int, nfse::TLayoutMunicipios> cases[] = {
        {-1, nfse::TLayoutMunicipios::tpSalvador},      {0, nfse::TLayoutMunicipios::tpSalvador},
        {1, nfse::TLayoutMunicipios::tpFeiraSantana},   {4, nfse::TLayoutMunicipios::tpLauroFreitas},
        {7, nfse::TLayoutMunicipios::tpConde},          {8, nfse::TLayoutMunicipios::tpSalvador},
    };
    for (const auto& [index, layout] : cases) EXPECT_EQ(SetLayoutMunicipios(index), layout) << index;
}

TEST(TrindleImportKind, TabAndKindItemGiveTheKind)
{
    using K = TTipoImportacao;
    struct Case {
        int tab;
        int item;
        K before;
        K after;
    };
    // Item 2 gives the goods notes, incoming on tab 0 and outgoing on the other tabs tried. Items
    // 0, 1 and 3 give the services, taken on tab 0 and provided on tab 1. Item -1 is no choice and
    // keeps the kind from before. Wherever a change is expected, before differs from after, so a
    // call that did nothing would fail.
    const Case cases[] = {
        {0, 0, K::tpNotasSaida, K::tpTomadorServico},     {0, 1, K::tpNotasSaida, K::tpTomadorServico},
        {0, 3, K::tpNotasSaida, K::tpTomadorServico},     {0, 2, K::tpTomadorServico, K::tpNotasEntrada},
        {1, 0, K::tpTomadorServico, K::tpPrestadorServico}, {1, 1, K::tpTomadorServico, K::tpPrestadorServico},
        {1, 3, K::tpTomadorServico, K::tpPrestadorServico}, {1, 2, K::tpTomadorServico, K::tpNotasSaida},
        {5, 2, K::tpTomadorServico, K::tpNotasSaida},     {0, -1, K::tpNotasSaida, K::tpNotasSaida},
        {1, -1, K::tpNotasEntrada, K::tpNotasEntrada},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tipoImportacao(c.tab, c.item, c.before), c.after) << c.tab << " " << c.item;
    // These pin the numbers behind the names. Putting a new enumerator ahead of one of them shifts
    // its number and fails here.
    EXPECT_EQ(static_cast<int>(TTipoSystema::tpBrovik), 3);
    EXPECT_EQ(static_cast<int>(TTipoImportacao::tpConhecimentoTransporte), 4);
    EXPECT_EQ(static_cast<int>(TTipoXML::tpNFSeMod62), 4);
    EXPECT_EQ(static_cast<int>(TTipoRegime::trNormalLucroPresumido), 4);
}

TEST(TrindleCursor, WaitCursorLastsForTheScopeEvenWhenItThrows)
{
    // A wait cursor left over from another test stops this one at once, so CursorSQL is not blamed
    // for it.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        CursorSQL wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        // The throw leaves the block early, so only the destructor can take the cursor back.
        CursorSQL wait;
        throw db::Error(QStringLiteral("falhou"));
    } catch (const db::Error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- Start ----------------------------------------------------------------

TEST(TrindleStart, WithoutFiscalSettingsWritesTheDefaultsAndDoesNotConnect)
{
    Installation inst;
    // None of these values is a default, so the reset to empty, 0 and 0 can be seen in the file
    // afterwards. No Fiscal.ini is written, and that is what makes iniciar return false.
    writeFile(inst.trindleIni(), "[Dados]\nDiretorioNFe=/notas\nAbaAtiva_Entrada_Saida=1\nMunicipio=6\n");
    // A Brovik file that would connect if anything tried.
    const db::Coordinates brovik = test::seededBrovikDatabase();
    writeFile(inst.program + QStringLiteral("/Brovik/Brovik.ini"),
              "[Brovik]\nHostPath=" + brovik.database.toUtf8() + "\nEmpresa=2\n");
    writeFile(inst.errorLog(), "erro antigo\n");
    // The command line names a database that exists, which shows that the absent fiscal settings
    // stop the start before any source of connection data is used.
    TrindleSession session(inst.program, inst.working,
                           {QStringLiteral("trindle"), QStringLiteral("localhost"), brovik.database});
    EXPECT_FALSE(session.iniciar());
    EXPECT_FALSE(session.conectado());
    EXPECT_TRUE(session.avisos().isEmpty());
    EXPECT_EQ(session.empresas.count(), 0);
    EXPECT_EQ(readFile(inst.trindleIni()),
              QByteArray("[Dados]\nDiretorioNFe=\nAbaAtiva_Entrada_Saida=0\nMunicipio=0\n"));
    // The start empties the error log of the last run even when it goes no further.
    EXPECT_EQ(readFile(inst.errorLog()), QByteArray());
    // Emptied, the log is still its owner's only.
    EXPECT_EQ(QFile::permissions(inst.errorLog()) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // The second start finds no file of its own and has to create it, with the defaults in the
    // single section Dados.
    QFile::remove(inst.trindleIni());
    TrindleSession again(inst.program, inst.working, {QStringLiteral("trindle")});
    EXPECT_FALSE(again.iniciar());
    const IniFile written(inst.trindleIni());
    EXPECT_EQ(written.sections(), QStringList{QStringLiteral("Dados")});
    EXPECT_EQ(written.readString(QStringLiteral("Dados"), QStringLiteral("AbaAtiva_Entrada_Saida")),
              QStringLiteral("0"));
}

// Gives each test a new installation and the coordinates of both seeded databases. A test writes
// its settings files first and creates the session after them, as the start reads them.
struct TrindleSeededStart : ::testing::Test {
    Installation inst;
    db::Coordinates fiscal = test::seededFiscalDatabase();
    db::Coordinates brovik = test::seededBrovikDatabase();

    void fiscalSettings(const QString& hostPath, int company, int branch)
    {
        inst.fiscalSettings(hostPath, company, branch);
    }
    // Returns the bytes it wrote, so a test can check at the end that the file was not touched.
    QByteArray automacaoSettings(int company) { return inst.automacaoSettings(brovik.database, company); }
};

TEST_F(TrindleSeededStart, ConnectsEmbeddedFromTheSettingsAndPreselectsCompanyAndBranch)
{
    fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    writeFile(inst.trindleIni(), "[Dados]\nDiretorioNFe=/notas\nAbaAtiva_Entrada_Saida=1\nMunicipio=6\n");
    TrindleSession session(inst.program, inst.working, {QStringLiteral("trindle")});
    // Set before the start, because the branches are loaded during it and their loader takes a
    // date. A fixed day keeps the result from depending on when the test runs.
    session.hoje = QDate(2026, 3, 15);
    // The notices are printed when the start fails, as they carry the reason.
    ASSERT_TRUE(session.iniciar()) << session.avisos().join(u'\n').toStdString();
    EXPECT_TRUE(session.avisos().isEmpty()) << session.avisos().join(u'\n').toStdString();
    ASSERT_TRUE(session.conectado());
    EXPECT_EQ(session.sistemaConectado(), TTipoSystema::tpFiscal);
    EXPECT_EQ(session.conexao().coordinates().database, fiscal.database);
    EXPECT_EQ(session.caminhoBanco(), fiscal.database);
    EXPECT_EQ(session.configuracao().fDiretorioNotas, QStringLiteral("/notas"));
    EXPECT_EQ(session.configuracao().fLayout_Municipio, 6u);

    EXPECT_EQ(session.empresas.Values, QStringList{QStringLiteral("2")});
    EXPECT_EQ(session.empresas.Items, QStringList{QStringLiteral("COMERCIO EXEMPLO LTDA")});
    EXPECT_EQ(session.empresas.ItemIndex, 0);
    EXPECT_EQ(session.filiais.selectedValue(), QStringLiteral("1"));
    // Dados runs parallel to the other lists of the combo, so the index of the selected branch
    // also finds its CNPJ.
    EXPECT_EQ(session.filiais.Dados.value(session.filiais.ItemIndex), QString::fromLatin1(seed::kBranchCnpj));
    // The default services of the company were loaded with it.
    EXPECT_EQ(session.produtos.Values, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(session.rotuloProdutos, QStringLiteral("Serviço padrão (Tomados ou Prestados)"));
}

TEST_F(TrindleSeededStart, CommandLineNamesTheDatabase)
{
    // The settings name a database that does not exist and a company that is not seeded, so a
    // correct result can only come from the command line. The branch still comes from here, and
    // the "1" after the company does not replace it.
    fiscalSettings(QStringLiteral("/nao/existe.fdb"), 9, 0);
    TrindleSession session(inst.program, inst.working,
                           {QStringLiteral("trindle"), QStringLiteral("localhost"), fiscal.database,
                            QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("pasta")});
    ASSERT_TRUE(session.iniciar());
    EXPECT_TRUE(session.avisos().isEmpty()) << session.avisos().join(u'\n').toStdString();
    EXPECT_EQ(session.conexao().coordinates().database, fiscal.database);
    EXPECT_EQ(session.empresas.selectedValue(), QStringLiteral("2"));
    // The branch of the settings is 0: none preselected.
    EXPECT_EQ(session.filiais.ItemIndex, -1);
    // The branches are listed for choosing even though none is selected.
    EXPECT_GT(session.filiais.count(), 0);
}

TEST_F(TrindleSeededStart, CompanyOfTheSettingsNotInTheDatabaseSelectsNothing)
{
    // Company 9 is not in the seeded database. The connection stays open and the companies are
    // listed, but nothing is selected, no branches are loaded and one notice is given.
    fiscalSettings(fiscal.database, 9, 1);
    TrindleSession session(inst.program, inst.working, {QStringLiteral("trindle")});
    ASSERT_TRUE(session.iniciar());
    EXPECT_EQ(session.avisos(), QStringList{TrindleSession::empresaNaoEncontrada()});
    EXPECT_EQ(session.empresas.count(), 1);
    EXPECT_EQ(session.empresas.ItemIndex, -1);
    EXPECT_EQ(session.filiais.count(), 0);
    EXPECT_EQ(session.caminhoBanco(), fiscal.database);
    // Cost centres belong to a company, so asking for them with none selected is an error and not
    // an empty list.
    EXPECT_THROW(session.carregaCentroCustos(), db::Error);

    // Company 0 is none chosen yet, as a new installation writes it: nothing
    // is selected and nothing is reported.
    fiscalSettings(fiscal.database, 0, 0);
    TrindleSession fresh(inst.program, inst.working, {QStringLiteral("trindle")});
    ASSERT_TRUE(fresh.iniciar());
    EXPECT_TRUE(fresh.avisos().isEmpty()) << fresh.avisos().join(u'\n').toStdString();
    EXPECT_EQ(fresh.empresas.ItemIndex, -1);
    EXPECT_EQ(fresh.filiais.count(), 0);
}

TEST_F(TrindleSeededStart, FailedConnectionShowsTheEngineTextWithoutThePassword)
{
    const QString missing = test::tempDir() + QStringLiteral("/falta/fiscal.fdb");
    writeFile(inst.fiscalIni(), "[Fiscal]\nHostPath=" + missing.toUtf8() + "\nDatabasePassword=Segredo#77\n");
    TrindleSession session(inst.program, inst.working, {QStringLiteral("trindle")});
    // True although the connection fails: the result says that the start could go ahead with the
    // settings, and conectado() tells whether a database was reached.
    ASSERT_TRUE(session.iniciar());
    EXPECT_FALSE(session.conectado());
    ASSERT_EQ(session.avisos().size(), 1);
    EXPECT_TRUE(session.avisos().first().startsWith(TrindleSession::erroBanco()));
    // Longer than the fixed text alone, so the engine's own words follow it. Those must not carry
    // the password from the settings.
    EXPECT_GT(session.avisos().first().size(), TrindleSession::erroBanco().size());
    EXPECT_FALSE(session.avisos().first().contains(QStringLiteral("Segredo#77")));
    EXPECT_EQ(session.caminhoBanco(), missing);
}

TEST_F(TrindleSeededStart, EveryChangeOfTargetReconnects)
{
    fiscalSettings(fiscal.database, seed::kCompany, seed::kBranch);
    const QByteArray automacao = automacaoSettings(seed::kCompany);
    TrindleSession session(inst.program, inst.working, {QStringLiteral("trindle")});
    ASSERT_TRUE(session.iniciar());

    ASSERT_TRUE(session.escolherSistema(TTipoSystema::tpAutomacao)) << session.avisos().join(u'\n').toStdString();
    EXPECT_EQ(session.sistemaConectado(), TTipoSystema::tpAutomacao);
    EXPECT_EQ(session.conexao().coordinates().database, brovik.database);
    // The helper stored this password scrambled under LoginServerPwd, so the comparison also
    // proves that it was unscrambled on the way to the connection.
    EXPECT_EQ(session.conexao().coordinates().password, QStringLiteral("caixa"));
    EXPECT_EQ(session.empresas.selectedValue(), QStringLiteral("2"));
    // Brovik's only service product.
    EXPECT_EQ(session.produtos.Values, QStringList{QStringLiteral("1")});

    // Back on the fiscal page: the fiscal writes must reach the fiscal
    // database.
    ASSERT_TRUE(session.escolherSistema(TTipoSystema::tpFiscal));
    EXPECT_EQ(session.sistemaConectado(), TTipoSystema::tpFiscal);
    EXPECT_EQ(session.conexao().coordinates().database, fiscal.database);
    // In small letters, as the fiscal default is. A user left over from the Automação connection
    // would be in capitals and fail here.
    EXPECT_EQ(session.conexao().coordinates().user, QStringLiteral("sysdba"));
    EXPECT_EQ(session.produtos.Values, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    EXPECT_TRUE(session.avisos().isEmpty()) << session.avisos().join(u'\n').toStdString();
    // Choosing the target and leaving it again only reads the module's file.
    EXPECT_EQ(readFile(inst.automacaoIni()), automacao);
}

TEST_F(TrindleSeededStart, ReconnectingToFiscalKeepsKelvanesDatabase)
{
    // The path in the file cannot be opened, so the return to the fiscal target works only if the
    // database from the command line is remembered. Reading Fiscal.ini again would lose it.
    fiscalSettings(QStringLiteral("/nao/existe.fdb"), 9, 0);
    automacaoSettings(seed::kCompany);
    TrindleSession session(inst.program, inst.working,
                           {QStringLiteral("trindle"), QStringLiteral("localhost"), fiscal.database,
                            QStringLiteral("2")});
    ASSERT_TRUE(session.iniciar());
    ASSERT_TRUE(session.escolherSistema(TTipoSystema::tpAutomacao));
    ASSERT_TRUE(session.escolherSistema(TTipoSystema::tpFiscal));
    EXPECT_EQ(session.conexao().coordinates().database, fiscal.database);
    EXPECT_EQ(session.empresas.selectedValue(), QStringLiteral("2"));
}

// ---- List loaders -------------------------------------------------------

TEST(TrindleLoaders, BrovikListsOfTheSeededCompany)
{
    const db::Coordinates where = test::seededBrovikDatabase();
    db::Connection connection;
    connection.open(where);
    // Adds a second representative of type B to the seeded company, named GERAL, which the check
    // of the manufacturers below expects to be preselected. It has to be in place before
    // carregarFabricantes runs, and it is read back over this same connection.
    connection.execute(QStringLiteral(
        "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_ATIVIDADE, ID_MUNICIPIO, RE_NOME, RE_TIPO, "
        "RE_TIPO_PESSOA, RE_CONTRIBUICAO, RE_SITUACAO, RE_LIMITE_CREDITO, ID_USUARIO, DT_UPDATE) "
        "values (2, 20, 1, 2927408, 'GERAL', 'B', 'J', 'C', 'A', 0, 6, timestamp '2026-01-02 08:00:00')"));

    const ListaCombo empresas = carregarEmpresas(connection);
    EXPECT_EQ(empresas.Values, QStringList{QStringLiteral("2")});
    EXPECT_EQ(empresas.Items, QStringList{QStringLiteral("COMERCIO EXEMPLO LTDA")});

    const TEmpresa filiais = carregarFiliais(connection, seed::kCompany, QDate(2026, 3, 15));
    ASSERT_EQ(filiais.count(), 1);
    EXPECT_EQ(filiais.fEmpresa_ID.first(), QStringLiteral("1"));
    EXPECT_EQ(filiais.fEmpresa.first(), QStringLiteral("EXEMPLO MATRIZ"));
    EXPECT_EQ(filiais.fCNPJ.first(), QString::fromLatin1(seed::kBranchCnpj));
    EXPECT_EQ(filiais.fMatriz.first(), QStringLiteral("S"));
    EXPECT_EQ(filiais.fUF.first(), QStringLiteral("BA"));

    const ListaCombo servicos = carregarServicos(connection, seed::kCompany);
    EXPECT_EQ(servicos.Values, QStringList{QStringLiteral("1")});
    EXPECT_EQ(servicos.Items, QStringList{QStringLiteral("SERVICO DE CONSULTORIA")});

    const ListaCombo produtos = carregarProdutos(connection, seed::kCompany);
    // Products come by name and not by number, and the three lists stay in step: MERCADORIA A is
    // first in each, with the value 2 and the code MER-A. The service is listed among them.
    EXPECT_EQ(produtos.Items, (QStringList{QStringLiteral("MERCADORIA A"), QStringLiteral("MERCADORIA ST"),
                                           QStringLiteral("SERVICO DE CONSULTORIA")}));
    EXPECT_EQ(produtos.Values, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(produtos.Dados, (QStringList{QStringLiteral("MER-A"), QStringLiteral("MER-ST"), QStringLiteral("SRV-1")}));

    const ListaCombo fabricantes = carregarFabricantes(connection, seed::kCompany);
    // The order of the manufacturers is not part of the check, so a copy is sorted. The numbers
    // are texts, which puts "3" after "20".
    QStringList ids = fabricantes.Values;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("3")}));
    ASSERT_GE(fabricantes.ItemIndex, 0);
    EXPECT_EQ(fabricantes.selectedValue(), QStringLiteral("20"));

    const ListaCombo centros = carregarCentrosCusto(connection, seed::kCompany);
    EXPECT_EQ(centros.Values, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(centros.Items, (QStringList{QStringLiteral("MIGRACAO"), QStringLiteral("VENDAS")}));
    // Unlike the manufacturers, the cost centres come without a preselected entry.
    EXPECT_EQ(centros.ItemIndex, -1);
}

TEST(TrindleLoaders, FiscalListsOfTheSeededCompany)
{
    db::Connection connection;
    connection.open(test::seededFiscalDatabase());
    const TEmpresa filiais = carregarFiliais(connection, seed::kCompany, QDate(2026, 3, 15));
    // The entries are read with first(), which needs a list that is not empty, so an empty one has
    // to stop the test here.
    ASSERT_GE(filiais.count(), 1);
    EXPECT_EQ(filiais.fEmpresa_ID.first(), QStringLiteral("1"));
    EXPECT_EQ(filiais.fEmpresa.first(), QStringLiteral("EXEMPLO MATRIZ"));
    EXPECT_EQ(filiais.fCNPJ.first(), QString::fromLatin1(seed::kBranchCnpj));

    const ListaCombo servicos = carregarServicos(connection, seed::kCompany);
    EXPECT_EQ(servicos.Items, (QStringList{QStringLiteral("SERVICO DE CONSULTORIA"),
                                           QStringLiteral("SERVICO DE MANUTENCAO")}));
    // The same loader gives other centres here than over the Brovik database, so the results
    // follow the connection that is passed in.
    const ListaCombo centros = carregarCentrosCusto(connection, seed::kCompany);
    EXPECT_EQ(centros.Values, QStringList{QStringLiteral("1")});
    EXPECT_EQ(centros.Items, QStringList{QStringLiteral("GERAL")});
    EXPECT_EQ(carregarProdutos(connection, seed::kCompany).count(), 2);
}

TEST(TrindleLoaders, CompanyWithoutServiceProductsGetsTheGenericService)
{
    db::Connection connection;
    connection.open(test::seededBrovikDatabase());
    // A company with a name and nothing else, so each loader below meets an empty result for it.
    // Its name sorts before that of the seeded company although its number is higher, which lets
    // the last check tell order by name from order by number.
    connection.execute(QStringLiteral("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, "
                                      "DT_UPDATE) values (3, 'AAA SEM SERVICOS', 'AAA', 6, "
                                      "timestamp '2026-01-02 08:00:00')"));
    const ListaCombo servicos = carregarServicos(connection, 3);
    // With no service product to offer, the loader puts in a single entry of its own, with the
    // value 1, so that the list is not empty.
    EXPECT_EQ(servicos.Items, QStringList{QStringLiteral("Serviço Genérico")});
    EXPECT_EQ(servicos.Values, QStringList{QStringLiteral("1")});
    // The companies come by name.
    EXPECT_EQ(carregarEmpresas(connection).Values, (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
    // The branches get no such stand-by entry: a company without any has an empty list.
    EXPECT_EQ(carregarFiliais(connection, 3, QDate(2026, 3, 15)).count(), 0);
}

}  // namespace
