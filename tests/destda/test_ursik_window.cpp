// Ursik's window driven offscreen, and where it finds its database: the
// settings beside the program, the installation's alias and stored password.
#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "ssl/secret_box.h"
#include "ursik_conexao.h"
#include "ursik_menu.h"
#include "ursik_teste.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::destda;
using namespace fiscal::destda::teste;

// ---------------------------------------------------------------------------
// Connection

TEST(UrsikHost, HostNameAndPathGiveTheDatabaseText)
{
    struct Case {
        const char* host;
        const char* expected;
    };
    // Empty, blank and exactly "localhost" give the path alone. The comparison respects case and
    // blanks, so "LOCALHOST" and " localhost" count as remote hosts, and the host is put before
    // the colon as it was typed, leading blank included.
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
    // Only this folder is passed to CoordenadasUrsik. The aliases and the password are written to
    // the ZoltuFiscal folder next to it and must still be found.
    const QString pasta = raiz + QStringLiteral("/Fiscal");
    const QString config = raiz + QStringLiteral("/ZoltuFiscal");
    writeFile(config + QStringLiteral("/aliases.ini"),
              "[Fiscal]\nServerName=/raiz/Dados/FISCAL.FDB\nUserName=SYSDBA\n[Outro]\nServerName=maquina:/b/outro.fdb\n");
    struct Case {
        const char* settings;
        const char* database;
    };
    // A filled HostPath gives the database through the host rule above. With it empty, ServerName
    // picks a section of aliases.ini, and without a ServerName the Fiscal section is used. Case is
    // ignored both in key names, as with HOSTPATH, and in alias names, as "outro" finds [Outro].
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
        // Each case overwrites the settings. Those of the last case stay in place after the loop
        // and are the ones read by the password check that follows.
        writeFile(pasta + QStringLiteral("/Fiscal.ini"), c.settings);
        const db::Coordinates w = CoordenadasUrsik(pasta);
        EXPECT_EQ(w.database, QString::fromLatin1(c.database)) << c.settings;
        EXPECT_EQ(w.user, QStringLiteral("SYSDBA"));
        // No settings of the installation: the default password.
        EXPECT_EQ(w.password, QStringLiteral("plumtree7"));
    }

    // The installation's password, stored encrypted, is the one used.
    const QString principal = config + QStringLiteral("/Fiscal.ini");
    // The key file lies in the installation's folder, where CoordenadasUrsik must find the same
    // key to open the stored value.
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
    // The database can be resolved again, which leaves the password as the only reason for a
    // refusal.
    writeFile(pasta + QStringLiteral("/Fiscal.ini"), "[Fiscal]\nHostPath=/dados/fiscal.fdb\n");
    // The stored password stays encrypted with the old key. Removing the key file makes the next
    // call create a new one; the text which that call returns is not needed.
    QFile::remove(ssl::secretKeyPath(config));
    ssl::encryptSecret(QStringLiteral("outra"), ssl::secretKeyPath(config));  // another key
    try {
        CoordenadasUrsik(pasta);
        ADD_FAILURE() << "unreadable password";
    } catch (const core::SettingsAccessError& e) {
        // The message names the setting, so a person knows what to correct, but shows neither the
        // encrypted text nor any part of the password.
        EXPECT_TRUE(e.message().contains(QStringLiteral("DatabasePassword")));
        EXPECT_FALSE(e.message().contains(cifrada));
        EXPECT_FALSE(e.message().contains(QStringLiteral("Segredo")));
    }

    // The password that does not open is still stored, so getting EUrsikErro here also shows that
    // the settings beside the program are looked for first.
    QFile::remove(pasta + QStringLiteral("/Fiscal.ini"));
    try {
        CoordenadasUrsik(pasta);
        ADD_FAILURE() << "no settings";
    } catch (const EUrsikErro& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Arquivo de configuração não encontrado"))) << e.message().toStdString();
    }
}

// ---------------------------------------------------------------------------
// Window

namespace {

// Looks a widget up by type and object name, at any depth below the window. The object names are
// thus part of what these tests rely on, and renaming a widget breaks them.
template <typename W>
W* child(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QLatin1String(name));
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace

TEST_F(UrsikTest, TheWindowGeneratesTheChosenCompanysFile)
{
    // Written before the window is built, since the constructor already reads the settings and
    // fills the company list. The empty HostName makes HostPath, the fixture's own database, be
    // used as it stands.
    writeFile(pasta + QStringLiteral("/Fiscal.ini"),
              ("[Fiscal]\nServerName=Fiscal\nHostName=\nHostPath=" + where.database + "\n").toUtf8());
    // Must be in place before the window exists, because the constructor can already show a
    // message. The messages are recorded here, so the test can check them without anybody closing
    // a dialog.
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped(messages);
    TFrmMenu w(pasta);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ursik - SN ( Gerador de arquivo )"));
    EXPECT_TRUE(messages.shown().empty());

    auto* empresa = child<QComboBox>(w, "cbEmpresa");
    ASSERT_EQ(empresa->count(), 3);
    EXPECT_EQ(empresa->currentIndex(), 0);
    // The box holds the name without its extension, which the generator adds.
    EXPECT_EQ(child<QLineEdit>(w, "edt_Arquivo")->text(), QStringLiteral("SpedUrsik"));
    EXPECT_EQ(child<QDateEdit>(w, "edt_data_inicial")->date(), QDate::currentDate());
    EXPECT_EQ(child<QComboBox>(w, "cbIND_GEF")->itemText(4), QStringLiteral("9 - Guai sem dados informados"));
    EXPECT_EQ(child<QComboBox>(w, "cbIND_EC")->currentIndex(), 0);
    // The count includes cbEmpresa, so twenty boxes remain for the other choices.
    EXPECT_EQ(w.findChildren<QComboBox*>().size(), 21);

    // The item data holds the company id, so the choice does not depend on where the name sorts in
    // the list.
    empresa->setCurrentIndex(empresa->findData(47));
    child<QDateEdit>(w, "edt_data_inicial")->setDate(QDate(2024, 3, 1));
    child<QDateEdit>(w, "edt_data_final")->setDate(QDate(2024, 3, 31));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Ursik-SN gerado com sucesso!!!\r\nArquivo: ") +
                                            QDir::toNativeSeparators(pasta + QStringLiteral("/SpedUrsik.txt")));
    // The same expected file as in the generator's own test, so the window's untouched lists must
    // amount to the same choices as the request made by marco().
    test::expectGolden(bytesOf(pasta + QStringLiteral("/SpedUrsik.txt")), QStringLiteral("destda/ursik_marco2024.txt"));

    // A company without valid branch data: its message, no success, the
    // file of the last run kept and the window still usable.
    messages.clear();
    empresa->setCurrentIndex(empresa->findData(49));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("A empresa selecionada não possui estabelecimento")));
    // The refused run for company 49 would have written to the same path, so the March file must
    // still be there unchanged.
    test::expectGolden(bytesOf(pasta + QStringLiteral("/SpedUrsik.txt")), QStringLiteral("destda/ursik_marco2024.txt"));
    EXPECT_TRUE(w.isEnabled());
}

// The window starts on the month the desktop program passes, takes a date
// typed over its box, and writes into the folder the person chose (a
// folder that does not exist is refused and nothing is written).
TEST_F(UrsikTest, TheWindowStartsOnTheWorkingMonthAndWritesIntoTheChosenFolder)
{
    // Surrounding blanks are accepted, but a month 13, the year first or an empty text gives a
    // null date, which compares equal to QDate().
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
    // February of a leap year: the end must be worked out from the month as the 29th, not taken
    // from a fixed number of days.
    w.MesDeTrabalho(QDate(2024, 2, 1));
    EXPECT_EQ(child<QDateEdit>(w, "edt_data_inicial")->date(), QDate(2024, 2, 1));
    EXPECT_EQ(child<QDateEdit>(w, "edt_data_final")->date(), QDate(2024, 2, 29));
    EXPECT_EQ(child<QLineEdit>(w, "edt_Pasta")->text(), QDir::toNativeSeparators(pasta));

    // Typed over, with or without its bars, as a person types it.
    w.show();
    w.activateWindow();
    // Typed keys need an active window with the focus, so the test stops here if the window never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The boxes hold February's dates, so the typed text has to replace them. After the first
    // entry the start, 1 March, is later than the end, 29 February, and the box must still accept
    // it.
    for (const auto& [box, typed, date] : {std::tuple{"edt_data_inicial", "01/03/2024", QDate(2024, 3, 1)},
                                           std::tuple{"edt_data_final", "31032024", QDate(2024, 3, 31)}}) {
        QDateEdit* edit = child<QDateEdit>(w, box);
        edit->setFocus();
        // Lets the events that follow the change of focus be handled before the first key arrives.
        QTest::qWait(20);
        QTest::keyClicks(edit, typed);
        // Read without Enter and without leaving the box, so the date must already be complete
        // after the last digit.
        EXPECT_EQ(edit->date(), date) << box << " " << edit->text().toStdString();
    }

    auto* empresa = child<QComboBox>(w, "cbEmpresa");
    empresa->setCurrentIndex(empresa->findData(47));
    child<QLineEdit>(w, "edt_Pasta")->setText(pasta + QStringLiteral("/nao-existe"));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("não existe"))) << messages.shown()[0].text.toStdString();
    // The refusal must not create the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/nao-existe")));

    messages.clear();
    const QString escolhida = pasta + QStringLiteral("/declaracoes");
    ASSERT_TRUE(QDir().mkpath(escolhida));
    child<QLineEdit>(w, "edt_Pasta")->setText(QDir::toNativeSeparators(escolhida));
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Ursik-SN gerado com sucesso!!!\r\nArquivo: ") +
                                            QDir::toNativeSeparators(escolhida + QStringLiteral("/SpedUrsik.txt")));
    // Choosing another folder changes only where the file goes, not its bytes.
    test::expectGolden(bytesOf(escolhida + QStringLiteral("/SpedUrsik.txt")), QStringLiteral("destda/ursik_marco2024.txt"));
    // Covers both clicks: neither the refused run nor the successful one may fall back to the
    // program's folder.
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/SpedUrsik.txt")));
}

TEST_F(UrsikTest, WithoutSettingsTheWindowOpensWithoutCompanies)
{
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scoped(messages);
    // No Fiscal.ini was written for this test, so the constructor itself reports the error. It
    // does not throw, and the window remains with an empty company list.
    TFrmMenu w(pasta);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Arquivo de configuração não encontrado")));
    EXPECT_EQ(child<QComboBox>(w, "cbEmpresa")->count(), 0);

    messages.clear();
    // With nothing to select, the button must answer with a single error message. Only its kind is
    // checked, not its text.
    child<QPushButton>(w, "Button2")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
}
