// The PGDAS-D launcher: the values handed to the outside program, the
// branch's access code kept in one row, the refusals that store and start
// nothing, and a real start of a stand-in "java".
#include "pgdas/pgdas.h"
#include "pgdas/rpt_pgdas.h"

#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::pgdas;
using Resultado = PgdasLauncher::Resultado;

namespace {

// The period is the month in two digits followed by the year. The revenue has a comma before the
// cents and dots between the thousands, and is rounded to cents: 999.995 goes up and carries into
// a new group as 1.000,00, while 0.004 becomes 0,00.
TEST(Pgdas, PeriodAndRevenueTexts)
{
    EXPECT_EQ(PeriodoPgdas(2024, 3), QStringLiteral("032024"));
    EXPECT_EQ(PeriodoPgdas(2024, 11), QStringLiteral("112024"));
    EXPECT_EQ(PeriodoPgdas(2025, 1), QStringLiteral("012025"));
    const struct {
        const char* valor;
        const char* texto;
    } receitas[] = {{"0", "0,00"}, {"1234.5", "1.234,50"}, {"999.995", "1.000,00"},
                    {"1234567.891", "1.234.567,89"}, {"0.004", "0,00"}};
    for (const auto& r : receitas)
        EXPECT_EQ(ReceitaPgdas(test::money(r.valor)), QString::fromLatin1(r.texto)) << r.valor;
}

TEST(Pgdas, TypedCodeAndBrowserAreChecked)
{
    // Thirty-five characters are still accepted and thirty-six are not. A blank, a tab and a line
    // break are refused with the same words. The browser has to match exactly, so Chrome with a
    // capital letter is refused like any other text.
    const struct {
        QString codigo;
        QString navegador;
        const char* problema;  // words of the message; empty: accepted
    } casos[] = {
        {QStringLiteral("Ab1-x_9"), QStringLiteral("chrome"), ""},
        {QString(35, u'9'), QStringLiteral("firefox"), ""},
        {QString(36, u'9'), QStringLiteral("chrome"), "no máximo 35 caracteres"},
        {QStringLiteral("AB C"), QStringLiteral("chrome"), "espaços"},
        {QStringLiteral("ABC\t"), QStringLiteral("chrome"), "espaços"},
        {QStringLiteral("ABC\n1"), QStringLiteral("chrome"), "espaços"},
        {QStringLiteral("ABC"), QStringLiteral("chrome; rm -rf ~"), "Navegador inválido"},
        {QStringLiteral("ABC"), QStringLiteral("Chrome"), "Navegador inválido"},
        {QStringLiteral("ABC"), QString(), "Navegador inválido"},
    };
    for (const auto& c : casos) {
        QString problema = ProblemaCodigoAcesso(c.codigo);
        // The browser is checked only when the code has passed, so each row expects one message at
        // most.
        if (problema.isEmpty()) problema = ProblemaNavegador(c.navegador);
        const QString esperado = QString::fromUtf8(c.problema);
        if (esperado.isEmpty())
            EXPECT_TRUE(problema.isEmpty()) << c.codigo.toStdString() << ": " << problema.toStdString();
        else
            EXPECT_TRUE(problema.contains(esperado)) << c.codigo.toStdString() << ": " << problema.toStdString();
        EXPECT_FALSE(!c.codigo.isEmpty() && problema.contains(c.codigo)) << "a mensagem repete o código";
    }
}

// One recorded call of the launcher's start function, in the order of its parameters; the tests
// compare it instead of running a program.
struct Start {
    QString program;
    QStringList arguments;
    QString folder;
};

class PgdasDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is needed, because the paths below it are made by plain joining of
        // text.
        root = test::tempDir() + QStringLiteral("/instalacao/");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("Fiscal")));
        bin = test::tempDir() + QStringLiteral("/bin");
        ASSERT_TRUE(QDir().mkpath(bin));
        // The stand-in runtime writes what it got, one a line, and its folder.
        writeScript(bin + QStringLiteral("/java"));
        path = qgetenv("PATH");
        qputenv("PATH", (bin + u':').toLocal8Bit() + path);
        jar = root + QStringLiteral("Fiscal/Pgdas.jar");
        // Opening for writing creates an empty file, and the temporary object closes it again. Its
        // content does not matter here, as no real java reads it.
        QFile(jar).open(QIODevice::WriteOnly);

        database.open(test::schemaDatabase());
        test::runFixture(database, QStringLiteral("desktop/declarations/pgdas/pgdas.sql"));
        // The table gets one row for each row inserted into or deleted from FILIAL_ACESSO, and
        // writes() counts them.
        database.execute(QStringLiteral("CREATE TABLE TESTE_ESCRITA_ACESSO (OPERACAO VARCHAR(10))"));
        // The exception has to exist before the trigger that raises it is created.
        database.executeRaw(QStringLiteral("CREATE EXCEPTION TESTE_ACESSO_RECUSADO 'recusado'"));
        database.executeRaw(QStringLiteral(
            "CREATE TRIGGER TESTE_ACESSO_ESCRITA FOR FILIAL_ACESSO AFTER INSERT OR DELETE AS BEGIN "
            "INSERT INTO TESTE_ESCRITA_ACESSO VALUES (CASE WHEN INSERTING THEN 'INSERT' ELSE 'DELETE' END); END"));
        // Any code beginning with FALHA is refused by the database. The error text repeats the
        // code, so the tests can check that the launcher does not pass it on to the user.
        database.executeRaw(QStringLiteral(
            "CREATE TRIGGER TESTE_ACESSO_FALHA FOR FILIAL_ACESSO BEFORE INSERT AS BEGIN "
            "IF (NEW.FA_CODIGO_ACESSO_PGDAS STARTING WITH 'FALHA') THEN "
            "EXCEPTION TESTE_ACESSO_RECUSADO 'codigo recusado: ' || NEW.FA_CODIGO_ACESSO_PGDAS; END"));
    }

    void TearDown() override { qputenv("PATH", path); }

    // The script writes beside itself, as $0 is its own path. The arguments go to a .part file
    // that is renamed at the end, so once java.args exists it is complete, and java.pwd, written
    // earlier, exists too. The quoted "$@" keeps an argument with blanks or quotes whole.
    static void writeScript(const QString& file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "pwd > \"$0.pwd\"\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.part\"\n"
                "mv \"$0.args.part\" \"$0.args\"\n");
        f.close();
        // Without the execute permission the file could not be started as a program.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }

    // A launcher for company 81 that records each start and reports success, so no process runs.
    // The function holds a pointer to the fixture, so the launcher must not outlive the test. The
    // period is set and the data loaded before Conectar is called.
    std::unique_ptr<PgdasLauncher> launcher(int filial, int mes)
    {
        auto l = std::make_unique<PgdasLauncher>(database, 81, filial, root,
                                                 [this](const QString& p, const QStringList& a, const QString& f) {
                                                     starts.push_back({p, a, f});
                                                     return true;
                                                 });
        l->setPeriodo(2024, mes);
        l->Carrega();
        return l;
    }

    // The whole list is returned in order, so comparing it with a single code also proves that the
    // branch has just one row.
    QStringList storedCodes(int filial = 1)
    {
        QStringList codes;
        for (const db::Row& r : database.selectAll(
                 QStringLiteral("select fa_codigo_acesso_pgdas from filial_acesso where id_empresa = 81 and "
                                "id_filial = :f order by 1"),
                 {{QStringLiteral("f"), filial}}))
            codes << r.at(0).toString();
        return codes;
    }

    int writes()
    {
        return database.selectOne(QStringLiteral("select count(*) from TESTE_ESCRITA_ACESSO")).at(0).toInt();
    }

    // Writes past the launcher, as if the code had been saved earlier. The trigger logs this
    // insert too, so the log is emptied and writes() afterwards counts only what the launcher
    // does.
    void store(int filial, const QString& code)
    {
        database.execute(QStringLiteral("insert into filial_acesso (id_filial, id_empresa, fa_codigo_acesso_pgdas) "
                                        "values (:f, 81, :c)"),
                         {{QStringLiteral("f"), filial}, {QStringLiteral("c"), code}});
        database.execute(QStringLiteral("delete from TESTE_ESCRITA_ACESSO"));
    }

    QString root, bin, jar;
    QByteArray path;
    db::Connection database;
    std::vector<Start> starts;
};

TEST_F(PgdasDatabase, ConnectHandsTheMonthOverAsOneArgumentEach)
{
    const struct {
        int mes;
        const char* periodo;
        const char* receita;
    } meses[] = {
        {3, "032024", "1.234,50"},
        // Empty values count as nothing; the rest is still the revenue.
        {11, "112024", "1.234.568,00"},
        {4, "042024", "0,00"},
    };
    // The first round stores the code and the next two find it already there, so one row is left
    // at the end.
    for (const auto& m : meses) {
        SCOPED_TRACE(m.periodo);
        starts.clear();
        const auto l = launcher(1, m.mes);
        // The code holds $ and ; which a shell would act on; it has to arrive unchanged as a
        // single argument.
        const auto c = l->Conectar(QStringLiteral("Cod$1;x"), QStringLiteral("firefox"));
        EXPECT_EQ(c.resultado, Resultado::Iniciado) << c.mensagem.toStdString();
        ASSERT_EQ(starts.size(), 1u);
        // The program is the full path found through PATH and not the bare name java.
        EXPECT_EQ(starts[0].program, bin + QStringLiteral("/java"));
        // The order is fixed, as the outside program gets its values by position: the two
        // registration numbers, the code, the browser, the period and the revenue.
        EXPECT_EQ(starts[0].arguments,
                  (QStringList{QStringLiteral("-jar"), jar, QStringLiteral("11222333000181"),
                               QStringLiteral("98765432100"), QStringLiteral("Cod$1;x"), QStringLiteral("firefox"),
                               QString::fromLatin1(m.periodo), QString::fromLatin1(m.receita)}));
        // Comparing as QDir ignores differences of spelling such as a trailing slash.
        EXPECT_EQ(QDir(starts[0].folder), QDir(root + QStringLiteral("Fiscal")));
        EXPECT_EQ(l->dados().CodigoAcesso, QStringLiteral("Cod$1;x"));
    }
    EXPECT_EQ(storedCodes(), QStringList{QStringLiteral("Cod$1;x")});
}

TEST_F(PgdasDatabase, TheSameCodeAgainWritesNothingAndStarts)
{
    store(1, QStringLiteral("GUARDADO1"));
    const auto l = launcher(1, 3);
    EXPECT_EQ(l->codigoGravado(), QStringLiteral("GUARDADO1"));
    EXPECT_EQ(l->Conectar(QStringLiteral("GUARDADO1"), QStringLiteral("chrome")).resultado, Resultado::Iniciado);
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(storedCodes(), QStringList{QStringLiteral("GUARDADO1")});
}

TEST_F(PgdasDatabase, ANewCodeLeavesOneRowForTheBranch)
{
    // The unique index spans the code: two codes of one branch can stand
    // side by side, so one row per branch is the launcher's own rule.
    store(1, QStringLiteral("ANTIGO1"));
    store(1, QStringLiteral("ANTIGO2"));
    store(2, QStringLiteral("OUTRAFILIAL"));
    const auto l = launcher(1, 3);
    EXPECT_EQ(l->Conectar(QStringLiteral("NOVO"), QStringLiteral("chrome")).resultado, Resultado::Iniciado);
    EXPECT_EQ(storedCodes(1), QStringList{QStringLiteral("NOVO")});
    EXPECT_EQ(storedCodes(2), QStringList{QStringLiteral("OUTRAFILIAL")});
    // A second launcher reads the code from the database, not from what the first one remembers.
    EXPECT_EQ(launcher(1, 3)->codigoGravado(), QStringLiteral("NOVO"));
    // A lone stored code other than the one typed is replaced as well.
    EXPECT_TRUE(l->GravaCodigo(QStringLiteral("NOVO2")));
    EXPECT_EQ(storedCodes(1), QStringList{QStringLiteral("NOVO2")});
}

TEST_F(PgdasDatabase, AFailingInsertKeepsTheStoredCodeAndStartsNothing)
{
    store(1, QStringLiteral("ANTIGO"));
    const auto l = launcher(1, 3);
    try {
        // A failed save comes out as an exception and not as a Resultado, so the caller has to
        // catch db::Error apart from the refusals.
        l->Conectar(QStringLiteral("FALHA123"), QStringLiteral("chrome"));
        ADD_FAILURE() << "a gravação recusada passou";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível gravar o código de acesso")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("FALHA123"))) << e.message().toStdString();
    }
    // The old code has to survive the refused insert, which rules out a deletion committed before
    // it. The transaction must be closed as well, or the connection would stay in it for the next
    // work.
    EXPECT_EQ(storedCodes(), QStringList{QStringLiteral("ANTIGO")});
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(database.inTransaction());
}

TEST_F(PgdasDatabase, BadInputStoresAndStartsNothing)
{
    store(1, QStringLiteral("ANTIGO"));
    store(2, QStringLiteral("ANTIGO"));
    const struct {
        int filial;
        QString codigo;
        QString navegador;
        Resultado resultado;
        const char* mensagem;
    } casos[] = {
        {1, QString(), QStringLiteral("chrome"), Resultado::Nada, ""},
        {1, QStringLiteral("COM ESPACO"), QStringLiteral("chrome"), Resultado::Recusado, "espaços"},
        {1, QString(36, u'X'), QStringLiteral("chrome"), Resultado::Recusado, "no máximo 35 caracteres"},
        {1, QStringLiteral("NOVO"), QStringLiteral("chrome; rm -rf ~"), Resultado::Recusado, "Navegador inválido"},
        {2, QStringLiteral("NOVO"), QStringLiteral("chrome"), Resultado::Recusado, "CPF do responsável"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        const auto r = launcher(c.filial, 3)->Conectar(c.codigo, c.navegador);
        EXPECT_EQ(r.resultado, c.resultado);
        // Every text contains the empty one, so the next check alone would pass for the silent
        // case; this one requires the message to be empty exactly when none is expected.
        EXPECT_EQ(r.mensagem.isEmpty(), *c.mensagem == 0) << r.mensagem.toStdString();
        EXPECT_TRUE(r.mensagem.contains(QString::fromUtf8(c.mensagem))) << r.mensagem.toStdString();
        // The empty code is left out for the same reason: contains() would be true for it.
        EXPECT_FALSE(!c.codigo.isEmpty() && r.mensagem.contains(c.codigo));
    }
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(storedCodes(1), QStringList{QStringLiteral("ANTIGO")});
}

TEST_F(PgdasDatabase, WithoutTheJarTheCodeIsStoredAndTheMessageShown)
{
    // The code is saved before the jar is looked for, so NOVO is stored although nothing can be
    // started.
    QFile::remove(jar);
    const auto r = launcher(1, 3)->Conectar(QStringLiteral("NOVO"), QStringLiteral("chrome"));
    EXPECT_EQ(r.resultado, Resultado::SemModulo);
    EXPECT_EQ(r.mensagem, QStringLiteral("Módulo Pgdas não foi localizado na máquina!"));
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(storedCodes(), QStringList{QStringLiteral("NOVO")});
}

TEST_F(PgdasDatabase, JavaIsNeverTakenFromTheCurrentFolder)
{
    // Only a relative entry of the path, and the current folder, hold one.
    const QString here = test::tempDir() + QStringLiteral("/aqui");
    QDir().mkpath(here);
    writeScript(here + QStringLiteral("/java"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(here);
    // An empty entry in PATH also means the current folder on Unix, so both spellings are there,
    // followed by an absolute folder without a java. The whole path is replaced, so an installed
    // java cannot be found either.
    qputenv("PATH", QByteArray(".::") + QFile::encodeName(test::tempDir() + QStringLiteral("/vazio")));
    const auto r = launcher(1, 3)->Conectar(QStringLiteral("NOVO"), QStringLiteral("chrome"));
    // The current folder belongs to the process, so it is put back before any check can fail.
    QDir::setCurrent(before);
    EXPECT_EQ(r.resultado, Resultado::NaoIniciado);
    EXPECT_EQ(r.mensagem, TextoSemJava());
    EXPECT_TRUE(starts.empty());
}

TEST_F(PgdasDatabase, AStartThatFailsIsTold)
{
    // This start function reports failure. The code is saved by then and stays saved, but the
    // message must not show it.
    PgdasLauncher l(database, 81, 1, root, [](const QString&, const QStringList&, const QString&) { return false; });
    l.setPeriodo(2024, 3);
    l.Carrega();
    const auto r = l.Conectar(QStringLiteral("NOVO"), QStringLiteral("chrome"));
    EXPECT_EQ(r.resultado, Resultado::NaoIniciado);
    EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Não foi possível iniciar o módulo Pgdas")))
        << r.mensagem.toStdString();
    EXPECT_FALSE(r.mensagem.contains(QStringLiteral("NOVO")));
    EXPECT_EQ(storedCodes(), QStringList{QStringLiteral("NOVO")});
}

TEST_F(PgdasDatabase, ARealStartGivesTheRuntimeEveryValueInItsPlace)
{
    // Without a start function the launcher starts a real process, here the script in bin.
    PgdasLauncher l(database, 81, 1, root);
    l.setPeriodo(2024, 3);
    l.Carrega();
    // Quotes, $HOME and * would all be changed by a shell, so the same text in java.args shows
    // that none stood in between.
    const auto r = l.Conectar(QStringLiteral("a'b\"c$HOME*"), QStringLiteral("chrome"));
    ASSERT_EQ(r.resultado, Resultado::Iniciado);
    const QString written = bin + QStringLiteral("/java.args");
    // Iniciado says only that the process was started, not that it has finished, so the test looks
    // for the result every 20 ms for at most 15 seconds.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(written) && clock.elapsed() < 15000) QThread::msleep(20);
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after the last line break.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("-jar"), jar, QStringLiteral("11222333000181"),
                           QStringLiteral("98765432100"), QStringLiteral("a'b\"c$HOME*"), QStringLiteral("chrome"),
                           QStringLiteral("032024"), QStringLiteral("1.234,50")}));
    QFile pwd(bin + QStringLiteral("/java.pwd"));
    ASSERT_TRUE(pwd.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDir(QString::fromUtf8(pwd.readAll()).trimmed()), QDir(root + QStringLiteral("Fiscal")));
}

// Adds to the database fixture the control data and the message recorder that the form needs, for
// March 2024 of the same company and branch.
class PgdasForm : public PgdasDatabase {
protected:
    void SetUp() override
    {
        PgdasDatabase::SetUp();
        control.company = 81;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
    }
    // No event loop runs here, so deletions posted when the forms close are sent by hand. That has
    // to happen while the database, the control data and the messages the forms use still exist.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PgdasDatabase::TearDown();
    }
    // The caller does not delete the form; TearDown closes whatever is still open. Starts go to
    // the same list as in the launcher tests.
    TRpt_Pgdas* open()
    {
        return new TRpt_Pgdas(control, database, nullptr,
                              [this](const QString& p, const QStringList& a, const QString& f) {
                                  starts.push_back({p, a, f});
                                  return true;
                              });
    }

    core::TsysControl control{test::tempDir() + QStringLiteral("/instalacao/Fiscal")};
    core::ScriptedMessages messages;
    // Declared after messages, so it is destroyed first and never points to a recorder that is
    // gone.
    core::ScopedMessagePresenter presenter{messages};
};

TEST_F(PgdasForm, TheFormShowsTheStoredCodeMaskedAndConnects)
{
    // The code is stored before the form is opened, because the form shows it from the start.
    store(1, QStringLiteral("GUARDADO"));
    TRpt_Pgdas* form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pgdas"));
    EXPECT_EQ(form->EditCodigoAcesso->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->EditCodigoAcesso->text(), QStringLiteral("GUARDADO"));
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("chrome"));
    EXPECT_EQ(form->ComboBox1->count(), 2);
    EXPECT_FALSE(form->def_btnPrinter->isEnabled());
    EXPECT_FALSE(form->def_btnEdit->isEnabled());
    EXPECT_FALSE(form->mnuDevice->isEnabled());

    form->EditCodigoAcesso->setText(QStringLiteral("NOVO99"));
    form->ComboBox1->setCurrentIndex(1);
    form->Button1->click();
    // The text after << is evaluated only when the check fails, and then the list has a first
    // message, so the index is valid.
    EXPECT_TRUE(messages.shown().empty()) << messages.shown()[0].text.toStdString();
    ASSERT_EQ(starts.size(), 1u);
    // The first four arguments, -jar, the jar and the two registration numbers, are skipped, as
    // they do not come from the form.
    EXPECT_EQ(starts[0].arguments.mid(4),
              (QStringList{QStringLiteral("NOVO99"), QStringLiteral("firefox"), QStringLiteral("032024"),
                           QStringLiteral("1.234,50")}));
    form->close();

    // A new form shows what was really saved and not what the first one held in its box.
    TRpt_Pgdas* again = open();
    EXPECT_EQ(again->EditCodigoAcesso->text(), QStringLiteral("NOVO99"));
    EXPECT_EQ(again->EditCodigoAcesso->echoMode(), QLineEdit::Password);

    // A typed browser that is not one of the two is refused with a warning.
    again->ComboBox1->setEditText(QStringLiteral("chrome; rm -rf ~"));
    again->Button1->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Warning);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("Navegador inválido")));
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(PgdasForm, AMissingJarIsToldAndAFailingSaveGoesToTheErrorBox)
{
    QFile::remove(jar);
    TRpt_Pgdas* form = open();
    form->EditCodigoAcesso->setText(QStringLiteral("NOVO"));
    form->Button1->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Módulo Pgdas não foi localizado na máquina!"));
    EXPECT_EQ(form->ultimoResultado(), Resultado::SemModulo);

    messages.clear();
    // This code trips the refusing trigger. The jar is still missing, but saving comes first, so
    // the error box appears instead of the message about the module, and NOVO stays stored.
    form->EditCodigoAcesso->setText(QStringLiteral("FALHA"));
    form->Button1->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_FALSE(messages.shown()[0].text.contains(QStringLiteral("FALHA"))) << messages.shown()[0].text.toStdString();
    EXPECT_EQ(storedCodes(), QStringList{QStringLiteral("NOVO")});
}

}  // namespace
