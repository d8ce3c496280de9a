// Ursik: where its database is, the readers of the company, accountant and
// entries, the declaration of March 2024 against a file made by hand, the
// indicator lists, the refusals that keep the previous file, and the window
// driven offscreen.
#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "ssl/secret_box.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "ursik_conexao.h"
#include "ursik_gerador.h"
#include "ursik_menu.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::destda;
using fiscal::test::money;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

QStringList linesOf(const QString& path)
{
    QStringList lines = text::fromCp1252(bytesOf(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The lines of one record.
QStringList linhasDe(const QStringList& lines, const char* registro)
{
    return lines.filter(QRegularExpression(QStringLiteral("^\\|") + QLatin1String(registro) + QStringLiteral("\\|")));
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The updater's database with the generator's company, and the program's
// folder of an installation laid out in the test's folder.
class UrsikTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        where = test::schemaDatabase();
        connection.open(where);
        test::runFixture(connection, QStringLiteral("destda/ursik.sql"));
        pasta = test::tempDir() + QStringLiteral("/Fiscal");
        QDir().mkpath(pasta);
    }

    TPedidoUrsik marco(int empresa = 47) const
    {
        TPedidoUrsik p;
        p.idEmpresa = empresa;
        p.dataInicial = QDate(2024, 3, 1);
        p.dataFinal = QDate(2024, 3, 31);
        p.pasta = pasta;
        return p;
    }

    QStringList gera(const TPedidoUrsik& p)
    {
        TGeradorUrsik gerador(connection);
        return linesOf(gerador.Gerar(p));
    }

    db::Coordinates where;
    db::Connection connection;
    QString pasta;
};

}  // namespace

// ---------------------------------------------------------------------------
// Connection

TEST(UrsikHost, HostNameAndPathGiveTheDatabaseText)
{
    struct Case {
        const char* host;
        const char* expected;
    };
    const Case cases[] = {
        {"localhost", "/dados/fiscal.fdb"},
        {"", "/dados/fiscal.fdb"},
        {"   ", "/dados/fiscal.fdb"},
        {"LOCALHOST", "LOCALHOST:/dados/fiscal.fdb"},
        {"servidor", "servidor:/dados/fiscal.fdb"},
        {" localhost", " localhost:/dados/fiscal.fdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BancoDoHost(QString::fromLatin1(c.host), QStringLiteral("/dados/fiscal.fdb")),
                  QString::fromLatin1(c.expected))
            << c.host;
}

TEST(UrsikHost, SettingsBesideTheProgramAndTheInstallationsAliasAndPassword)
{
    const QString raiz = test::tempDir();
    const QString pasta = raiz + QStringLiteral("/Fiscal");
    const QString config = raiz + QStringLiteral("/ZoltuFiscal");
    writeFile(config + QStringLiteral("/aliases.ini"),
              "[Fiscal]\nServerName=/raiz/Dados/FISCAL.FDB\nUserName=SYSDBA\n[Outro]\nServerName=maquina:/b/outro.fdb\n");
    struct Case {
        const char* settings;
        const char* database;
    };
    const Case cases[] = {
        // a working copy the desktop program filled
        {"[Fiscal]\nHostName=localhost\nHostPath=/dados/fiscal.fdb\n", "/dados/fiscal.fdb"},
        {"[Fiscal]\nhostname=LOCALHOST\nHOSTPATH=/dados/fiscal.fdb\n", "LOCALHOST:/dados/fiscal.fdb"},
        // a fresh installation's copy: the alias named by ServerName
        {"[Fiscal]\nServerName=Fiscal\nHostName=\nHostPath=\n", "/raiz/Dados/FISCAL.FDB"},
        {"[Fiscal]\nServerName=outro\nHostName=\nHostPath=\n", "maquina:/b/outro.fdb"},
        {"[Fiscal]\nHostName=\nHostPath=\n", "/raiz/Dados/FISCAL.FDB"},
    };
    for (const Case& c : cases) {
        writeFile(pasta + QStringLiteral("/Fiscal.ini"), c.settings);
        const db::Coordinates w = CoordenadasUrsik(pasta);
        EXPECT_EQ(w.database, QString::fromLatin1(c.database)) << c.settings;
        EXPECT_EQ(w.user, QStringLiteral("SYSDBA"));
        // No settings of the installation: the default password.
        EXPECT_EQ(w.password, QStringLiteral("plumtree7"));
    }

    // The installation's password, stored encrypted, is the one used.
    const QString principal = config + QStringLiteral("/Fiscal.ini");
    const QString cifrada = ssl::encryptSecret(QStringLiteral("Segredo#47"), ssl::secretKeyPath(config));
    writeFile(principal, ("[Fiscal]\nDatabasePassword=" + cifrada + "\n").toUtf8());
    EXPECT_EQ(CoordenadasUrsik(pasta).password, QStringLiteral("Segredo#47"));

    // An alias that does not exist, and a password that does not open, are
    // refused with messages that hold no password.
    writeFile(pasta + QStringLiteral("/Fiscal.ini"), "[Fiscal]\nServerName=Nenhum\nHostPath=\n");
    try {
        CoordenadasUrsik(pasta);
        ADD_FAILURE() << "no database";
    } catch (const EUrsikErro& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nenhum"))) << e.message().toStdString();
    }
    writeFile(pasta + QStringLiteral("/Fiscal.ini"), "[Fiscal]\nHostPath=/dados/fiscal.fdb\n");
    QFile::remove(ssl::secretKeyPath(config));
    ssl::encryptSecret(QStringLiteral("outra"), ssl::secretKeyPath(config));  // another key
    try {
        CoordenadasUrsik(pasta);
        ADD_FAILURE() << "unreadable password";
    } catch (const core::SettingsAccessError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DatabasePassword")));
        EXPECT_FALSE(e.message().contains(cifrada));
        EXPECT_FALSE(e.message().contains(QStringLiteral("Segredo")));
    }

    QFile::remove(pasta + QStringLiteral("/Fiscal.ini"));
    try {
        CoordenadasUrsik(pasta);
        ADD_FAILURE() << "no settings";
    } catch (const EUrsikErro& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Arquivo de configuração não encontrado"))) << e.message().toStdString();
    }
}

// ---------------------------------------------------------------------------
// Readers

TEST_F(UrsikTest, TheCompanyListIsOrderedByName)
{
    std::vector<std::pair<int, QString>> empresas = EmpresasUrsik(connection);
    ASSERT_EQ(empresas.size(), 3u);
    EXPECT_EQ(empresas[0], std::make_pair(49, QStringLiteral("EMPRESA FUTURA LTDA")));
    EXPECT_EQ(empresas[1], std::make_pair(48, QStringLiteral("OUTRA EMPRESA SA")));
    EXPECT_EQ(empresas[2], std::make_pair(47, QStringLiteral("ZÉLIA COMÉRCIO DE UTILIDADES LTDA")));
}

TEST_F(UrsikTest, TheEntryTotalsAreSummedByTaxAndCodeInKeyOrder)
{
    TGeradorUrsik gerador(connection);
    const arDadosImposto totais = gerador.getLancamentos(QDate(2024, 3, 1), QDate(2024, 3, 31), 47, 1);
    struct Esperado {
        int imposto;
        const char* cfop;
        const char* total;
    };
    const Esperado esperados[] = {{4, "2.500", "10"},    {4, "2.551", "200"}, {4, "2.556", "150"},
                                  {6, "1.403", "20.255"}, {6, "2.403", "80"},  {19, "2.102", "30"},
                                  {19, "2.403", "45.5"}};
    ASSERT_EQ(totais.size(), std::size(esperados));
    for (size_t i = 0; i < totais.size(); ++i) {
        EXPECT_EQ(totais[i].ID_EMPRESA, 47);
        EXPECT_EQ(totais[i].ID_FILIAL, 1);
        EXPECT_EQ(totais[i].ID_IMPOSTO, esperados[i].imposto) << i;
        EXPECT_EQ(totais[i].ID_CODIGO_FISCAL, QString::fromLatin1(esperados[i].cfop)) << i;
        EXPECT_EQ(totais[i].TOTAL_IMPOSTO, money(esperados[i].total)) << i;
    }
    EXPECT_TRUE(gerador.getLancamentos(QDate(2024, 1, 1), QDate(2024, 1, 31), 47, 1).empty());
}

TEST_F(UrsikTest, TheBranchDataIsTheFirstBranchsValidToday)
{
    TGeradorUrsik gerador(connection);
    const NameValueLines e = gerador.getDadosEmpresa(47);
    EXPECT_EQ(e.lines().first(), QStringLiteral("ID_EMPRESA=47"));
    EXPECT_EQ(e[QStringLiteral("ID_FILIAL")], QStringLiteral("1"));
    EXPECT_EQ(e[QStringLiteral("IE")], QStringLiteral("12345678"));  // the 2020 row, not the 2099 one
    EXPECT_EQ(e[QStringLiteral("ID_MUNICIPIO")], QStringLiteral("27400"));
    EXPECT_EQ(e.lines().size(), 18);
    EXPECT_TRUE(gerador.getDadosEmpresa(49).lines().isEmpty());
    // The first accountant by id.
    EXPECT_EQ(gerador.getContabilidade()[QStringLiteral("CONTADOR")], QStringLiteral("JOSÉ CONTADOR"));
}

TEST(UrsikIds, AnIdThatIsNoNumberIsRefused)
{
    NameValueLines lines({QStringLiteral("ID_MUNICIPIO=2927408"), QStringLiteral("A="), QStringLiteral("B=29x"),
                          QStringLiteral("C= 12 ")});
    EXPECT_EQ(TGeradorUrsik::Inteiro(lines, QStringLiteral("ID_MUNICIPIO")), 2927408);
    EXPECT_EQ(TGeradorUrsik::Inteiro(lines, QStringLiteral("C")), 12);
    for (const char* name : {"A", "B", "D"}) {
        try {
            TGeradorUrsik::Inteiro(lines, QString::fromLatin1(name));
            ADD_FAILURE() << name;
        } catch (const EUrsikErro& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("não é um número"))) << name;
        }
    }
}

// ---------------------------------------------------------------------------
// Generation

TEST_F(UrsikTest, MarchMatchesTheFileMadeByHand)
{
    TGeradorUrsik gerador(connection);
    const long antes = connection.counters().transactions;
    const QString path = gerador.Gerar(marco());
    EXPECT_EQ(path, pasta + QStringLiteral("/SpedUrsik.txt"));
    // The reads share one transaction.
    EXPECT_EQ(connection.counters().transactions - antes, 1);
    const QByteArray bytes = bytesOf(path);
    test::expectGolden(bytes, QStringLiteral("destda/ursik_marco2024.txt"));
    // Nothing of the other branch or company.
    for (const char* other : {"PITUBA", "777,00", "OUTRA", "555,00", "444,00", "999,00", "888,00"})
        EXPECT_FALSE(bytes.contains(other)) << other;
    EXPECT_EQ(entries(pasta), QStringList({QStringLiteral("SpedUrsik.txt")}));
}

TEST_F(UrsikTest, APeriodWithoutEntriesHasZeroTotalsAndNoDetail)
{
    connection.execute(QStringLiteral("DELETE FROM ITEM_LANCAMENTO_ENTRADA WHERE ID_EMPRESA = 47 AND ID_FILIAL = 1"));
    const QStringList l = gera(marco());
    for (const char* line : {"|0001|0|", "|G020|0|01032024|31032024|", "|G600|||0,00|", "|G610||||", "|0990|7|",
                             "|G990|5|", "|9900|9900|16|", "|9990|19|", "|9999|31|"})
        EXPECT_TRUE(l.contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(l.size(), 31);
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("G605")));
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("G620")));
}

TEST_F(UrsikTest, RateDifferentialAndSubstitutionGroups)
{
    connection.execute(QStringLiteral(
        "DELETE FROM ITEM_LANCAMENTO_ENTRADA WHERE ID_EMPRESA = 47 AND ID_FILIAL = 1 AND NOT "
        "((ID_IMPOSTO = 4 AND ID_CODIGO_FISCAL = '2.556') OR (ID_IMPOSTO = 6 AND ID_CODIGO_FISCAL = '2.403'))"));
    const QStringList l = gera(marco());
    const QStringList g = l.filter(QRegularExpression(QStringLiteral("^\\|G")));
    EXPECT_EQ(g, QStringList({"|G001|0|", "|G020|0|01032024|31032024|", "|G600|||150,00|", "|G605|1|||150,00|",
                              "|G610||||", "|G620|0|1|0,00|0,00|0,00|80,00|", "|G990|7|"}));
    EXPECT_EQ(l.mid(l.size() - 2), QStringList({"|9990|21|", "|9999|35|"}));
}

TEST_F(UrsikTest, EachListWritesTheCodeThatHeadsTheChosenItem)
{
    struct Case {
        TListaUrsik lista;
        int posicao;
        const char* item;
        const char* registro;
        int campo;  // position of the field on the line, the record name being 1
        const char* codigo;
    };
    const Case cases[] = {
        {luIND_EC, 6, "9 - Não obrigado a escirturar.", "0030", 11, "9"},
        {luPRF_ISS, 1, "2 - Sim, no modo integral de escrituração", "0030", 4, "2"},
        {luIND_GEF, 3, "8 - Resultado do recálculo do valor Adicionado em operações do ICMS", "G020", 2, "8"},
        {luIND_GEF, 4, "9 - Guai sem dados informados", "G020", 2, "9"},
        {luIND_ED, 3, "3 - Exportação de arquivo-texto", "0030", 2, "3"},
        {luPRF_ICMS, 3, "9 - Não obrigado a escriturar", "0030", 5, "9"},
        {luIND_RI, 1, "1 - Não", "0030", 18, "1"},
        {luIND_DAD9, 1, "1 - Arquivo sem conteúdo", "9001", 2, "1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ListasUrsik()[c.lista].itens.value(c.posicao), QString::fromUtf8(c.item));
        TPedidoUrsik p = marco();
        p.posicoes[c.lista] = c.posicao;
        const QStringList l = gera(p);
        const QStringList linha = linhasDe(l, c.registro);
        ASSERT_EQ(linha.size(), 1) << c.item;
        EXPECT_EQ(linha[0].split(u'|').value(c.campo), QString::fromLatin1(c.codigo)) << c.item;
    }

    // "1 - Documento sem contéudo": block G is its two lines, whatever the entries.
    TPedidoUrsik p = marco();
    p.posicoes[luIND_DADG] = 1;
    const QStringList l = gera(p);
    EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^\\|G"))), QStringList({"|G001|1|", "|G990|2|"}));
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("|9900|G020|")));

    // A position outside its list is refused.
    p = marco();
    p.posicoes[luPRF_ISS] = 3;
    EXPECT_THROW(gera(p), EUrsikErro);
}

TEST_F(UrsikTest, TheMunicipalityCodeIsTheIbgeCodeAndTheRowIdOnlyWithoutOne)
{
    QStringList l = gera(marco());
    EXPECT_EQ(l[0].split(u'|').value(9), QStringLiteral("2927408"));
    EXPECT_EQ(linhasDe(l, "0100").value(0).split(u'|').value(13), QStringLiteral("3550308"));
    connection.execute(QStringLiteral("UPDATE MUNICIPIO SET MU_CODIGO_IBGE = NULL WHERE ID_MUNICIPIO = 27400"));
    l = gera(marco());
    EXPECT_EQ(l[0].split(u'|').value(9), QStringLiteral("0027400"));
}

TEST_F(UrsikTest, ARefusedGenerationKeepsThePreviousFile)
{
    const QString arquivo = pasta + QStringLiteral("/SpedUrsik.txt");
    const QByteArray anterior("|0000|ANTERIOR|\r\n");
    struct Case {
        const char* nome;
        std::function<void(TPedidoUrsik&)> prepara;
        const char* mensagem;
    };
    const Case cases[] = {
        {"sem empresa", [](TPedidoUrsik& p) { p.idEmpresa = 0; }, "Selecione a empresa."},
        {"sem estabelecimento valido", [](TPedidoUrsik& p) { p.idEmpresa = 49; },
         "A empresa selecionada não possui estabelecimento com dados válidos em "},
        {"sem contador",
         [this](TPedidoUrsik&) { connection.execute(QStringLiteral("DELETE FROM CONTADOR")); },
         "Nenhum contador cadastrado."},
    };
    for (const Case& c : cases) {
        writeFile(arquivo, anterior);
        TPedidoUrsik p = marco();
        c.prepara(p);
        TGeradorUrsik gerador(connection);
        try {
            gerador.Gerar(p);
            ADD_FAILURE() << c.nome;
        } catch (const EUrsikErro& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.mensagem))) << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(arquivo), anterior) << c.nome;
        EXPECT_EQ(entries(pasta), QStringList({QStringLiteral("SpedUrsik.txt")})) << c.nome;
    }

    // A database error: a database without the fiscal tables.
    writeFile(arquivo, anterior);
    db::Connection vazio;
    vazio.open(test::emptyDatabase());
    TGeradorUrsik gerador(vazio);
    EXPECT_THROW(gerador.Gerar(marco()), db::Error);
    EXPECT_EQ(bytesOf(arquivo), anterior);
    EXPECT_EQ(entries(pasta), QStringList({QStringLiteral("SpedUrsik.txt")}));
}

TEST_F(UrsikTest, AnEmptyNameWritesTxtInTheProgramsFolder)
{
    TPedidoUrsik p = marco();
    p.nomeArquivo.clear();
    TGeradorUrsik gerador(connection);
    EXPECT_EQ(gerador.Gerar(p), pasta + QStringLiteral("/.txt"));
    EXPECT_EQ(bytesOf(pasta + QStringLiteral("/.txt")), bytesOf(test::testDataPath(QStringLiteral("destda/ursik_marco2024.txt"))));
}

// ---------------------------------------------------------------------------
// Window

namespace {

template <typename W>
W* child(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace

TEST_F(UrsikTest, TheWindowGeneratesTheChosenCompanysFile)
{
    writeFile(pasta + QStringLiteral("/Fiscal.ini"),
              ("[Fiscal]\nServerName=Fiscal\nHostName=\nHostPath=" + where.database + "\n").toUtf8());
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped(messages);
    TFrmMenu w(pasta);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ursik - SN ( Gerador de arquivo )"));
    EXPECT_TRUE(messages.shown().empty());

    auto* empresa = child<QComboBox>(w, "cbEmpresa");
    ASSERT_EQ(empresa->count(), 3);
    EXPECT_EQ(empresa->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(w, "edt_Arquivo")->text(), QStringLiteral("SpedUrsik"));
    EXPECT_EQ(child<QDateEdit>(w, "edt_data_inicial")->date(), QDate::currentDate());
    EXPECT_EQ(child<QComboBox>(w, "cbIND_GEF")->itemText(4), QStringLiteral("9 - Guai sem dados informados"));
    EXPECT_EQ(child<QComboBox>(w, "cbIND_EC")->currentIndex(), 0);
    EXPECT_EQ(w.findChildren<QComboBox*>().size(), 21);

    empresa->setCurrentIndex(empresa->findData(47));
    child<QDateEdit>(w, "edt_data_inicial")->setDate(QDate(2024, 3, 1));
    child<QDateEdit>(w, "edt_data_final")->setDate(QDate(2024, 3, 31));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Ursik-SN gerado com sucesso!!!\r\nArquivo: ") +
                                            QDir::toNativeSeparators(pasta + QStringLiteral("/SpedUrsik.txt")));
    test::expectGolden(bytesOf(pasta + QStringLiteral("/SpedUrsik.txt")), QStringLiteral("destda/ursik_marco2024.txt"));

    // A company without valid branch data: its message, no success, the
    // file of the last run kept and the window still usable.
    messages.clear();
    empresa->setCurrentIndex(empresa->findData(49));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("A empresa selecionada não possui estabelecimento")));
    test::expectGolden(bytesOf(pasta + QStringLiteral("/SpedUrsik.txt")), QStringLiteral("destda/ursik_marco2024.txt"));
    EXPECT_TRUE(w.isEnabled());
}

// The window starts on the month the desktop program passes, takes a date
// typed over its box, and writes into the folder the person chose (a
// folder that does not exist is refused and nothing is written).
TEST_F(UrsikTest, TheWindowStartsOnTheWorkingMonthAndWritesIntoTheChosenFolder)
{
    struct Mes {
        const char* texto;
        QDate mes;
    } const meses[] = {{"03/2024", QDate(2024, 3, 1)}, {" 12/2026 ", QDate(2026, 12, 1)}, {"13/2024", QDate()},
                       {"2024-03", QDate()}, {"", QDate()}};
    for (const Mes& m : meses) EXPECT_EQ(TFrmMenu::LeMes(QString::fromLatin1(m.texto)), m.mes) << m.texto;

    writeFile(pasta + QStringLiteral("/Fiscal.ini"),
              ("[Fiscal]\nServerName=Fiscal\nHostName=\nHostPath=" + where.database + "\n").toUtf8());
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped(messages);
    TFrmMenu w(pasta);
    w.MesDeTrabalho(QDate(2024, 2, 1));
    EXPECT_EQ(child<QDateEdit>(w, "edt_data_inicial")->date(), QDate(2024, 2, 1));
    EXPECT_EQ(child<QDateEdit>(w, "edt_data_final")->date(), QDate(2024, 2, 29));
    EXPECT_EQ(child<QLineEdit>(w, "edt_Pasta")->text(), QDir::toNativeSeparators(pasta));

    // Typed over, with or without its bars, as a person types it.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const auto& [box, typed, date] : {std::tuple{"edt_data_inicial", "01/03/2024", QDate(2024, 3, 1)},
                                           std::tuple{"edt_data_final", "31032024", QDate(2024, 3, 31)}}) {
        QDateEdit* edit = child<QDateEdit>(w, box);
        edit->setFocus();
        QTest::qWait(20);
        QTest::keyClicks(edit, typed);
        EXPECT_EQ(edit->date(), date) << box << " " << edit->text().toStdString();
    }

    auto* empresa = child<QComboBox>(w, "cbEmpresa");
    empresa->setCurrentIndex(empresa->findData(47));
    child<QLineEdit>(w, "edt_Pasta")->setText(pasta + QStringLiteral("/nao-existe"));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("não existe"))) << messages.shown()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/nao-existe")));

    messages.clear();
    const QString escolhida = pasta + QStringLiteral("/declaracoes");
    ASSERT_TRUE(QDir().mkpath(escolhida));
    child<QLineEdit>(w, "edt_Pasta")->setText(QDir::toNativeSeparators(escolhida));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Ursik-SN gerado com sucesso!!!\r\nArquivo: ") +
                                            QDir::toNativeSeparators(escolhida + QStringLiteral("/SpedUrsik.txt")));
    test::expectGolden(bytesOf(escolhida + QStringLiteral("/SpedUrsik.txt")), QStringLiteral("destda/ursik_marco2024.txt"));
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/SpedUrsik.txt")));
}

TEST_F(UrsikTest, WithoutSettingsTheWindowOpensWithoutCompanies)
{
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped(messages);
    TFrmMenu w(pasta);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Arquivo de configuração não encontrado")));
    EXPECT_EQ(child<QComboBox>(w, "cbEmpresa")->count(), 0);

    messages.clear();
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
}
