// "Central de Integração Zorezovo Tarvel" offscreen, docked through the
// form factory, over an installation whose aliases reach the seeded fiscal
// and Brovik databases.
#include "integration/forms/dlg_central_integracao.h"

#include "contabil_stand_in.h"
#include "dialogs/message_boxes.h"
#include "exchange/forms/dlg_erro_importacao.h"
#include "import_seed.h"
#include "ini/ini_file.h"
#include "mainwin/form_factory.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace fiscal;
using namespace fiscal::integration;
namespace seed = fiscal::test::seed;

namespace {

// The folder must exist already, as QFile does not create it. ASSERT_TRUE needs a void function
// and leaves just this one, so the caller carries on after a failure.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The main window as far as the factory needs it: docked forms become
// pages of a stack.
class Host : public core::FormHost {
public:
    // Both references belong to the Installation, which a test therefore declares before its Host.
    Host(core::TsysControl& control, core::TsysDataModules& data) : control_(control), data_(data) {}
    QWidget* hostWidget() override { return &pages_; }
    core::TsysControl& hostControl() override { return control_; }
    core::TsysDataModules& hostData() override { return data_; }
    QMenuBar* hostMenu() override { return nullptr; }
    int sidePanelWidth() const override { return 0; }
    // The form has to be added before it can be made current, since QStackedWidget accepts only a
    // page it holds. Adding it also makes the stack its parent.
    void dockForm(QWidget* form) override
    {
        pages_.addWidget(form);
        pages_.setCurrentWidget(form);
    }
    QStackedWidget pages_;

private:
    core::TsysControl& control_;
    core::TsysDataModules& data_;
};

struct Installation {
    QString root = test::tempDir() + QStringLiteral("/inst");
    QString preferences = test::tempDir() + QStringLiteral("/home/Tarvel/Integracao.ini");
    db::Coordinates fiscalDb = test::seededFiscalDatabase();
    db::Coordinates brovikDb = test::seededBrovikDatabase();
    // Members are destroyed in reverse order, so the data modules go before the control object
    // they were built on.
    std::unique_ptr<core::TsysControl> control;
    std::unique_ptr<core::TsysDataModules> data;
    core::ScriptedMessages messages;
    // Declared after messages because it refers to it. While it exists, message boxes are recorded
    // there instead of waiting for someone to close them.
    core::ScopedMessagePresenter presenter{messages};

    // An empty path means the seeded database. A test passes a path of its own to make one alias
    // lead nowhere while the other still works.
    explicit Installation(const QString& system = QStringLiteral("Fiscal"), const QString& brovikPath = {},
                          const QString& fiscalPath = {})
    {
        // Both folders are made first because writeFile() does not create them.
        QDir().mkpath(root + QStringLiteral("/Fiscal"));
        QDir().mkpath(root + QStringLiteral("/ZoltuFiscal"));
        // The Brovik database is reached through the alias "Automacao", the fiscal one through
        // "Fiscal".
        writeFile(root + QStringLiteral("/ZoltuFiscal/aliases.ini"),
                  "[Fiscal]\nServerName=" + (fiscalPath.isEmpty() ? fiscalDb.database : fiscalPath).toUtf8() + "\nUserName=SYSDBA\n[Automacao]\nServerName=" +
                      (brovikPath.isEmpty() ? brovikDb.database : brovikPath).toUtf8() + "\nUserName=SYSDBA\n");
        control = std::make_unique<core::TsysControl>(root + QStringLiteral("/Fiscal"), root + QStringLiteral("/Fiscal"));
        // The program's name decides which modules the form offers: "Fiscal" enables the Brovik
        // page, "Contabil" the fiscal page.
        control->systemName = system;
        control->company = seed::kCompany;
        control->branch = seed::kBranch;
        control->user = 6;
        control->year = 2026;
        control->month = 3;
        // Set so that the tests of failed connections can check that the password does not turn up
        // in the message shown to the user.
        control->databasePassword = QStringLiteral("senha-secreta-42");
        // The chosen company's default participant, as the company choice
        // leaves it in the settings.
        control->companyProperties.append(QStringLiteral("id_representante"), QString::number(seed::kDefaultParticipant));
        data = std::make_unique<core::TsysDataModules>(*control);
        // The program's own connection, on which the working regime is read.
        data->TarvelServer().connection().open(fiscalDb);
    }

    // Each call builds a new form on the same preferences file, so a second form finds what the
    // first one stored.
    std::unique_ptr<TsysDlgCentralIntegracao> form()
    {
        return std::make_unique<TsysDlgCentralIntegracao>(*control, *data, preferences);
    }

    // The texts alone, in the order shown; a test that cares about the kind of a message reads
    // messages.shown() itself.
    QStringList shown() const
    {
        QStringList out;
        for (const auto& s : messages.shown()) out << s.text;
        return out;
    }
};

}  // namespace

TEST(IntegrationCentre, OpensOnTheDataPageOfTheWorkingMonthWithTheModulesOfTheFiscalProgram)
{
    Installation inst;
    auto d = inst.form();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Central de Integração Zorezovo Tarvel"));
    EXPECT_EQ(d->modo(), 0);
    EXPECT_EQ(d->labModulo->text(), QStringLiteral("Módulo Dados"));
    EXPECT_EQ(d->notebook->currentWidget()->objectName(), QStringLiteral("Dados"));
    EXPECT_TRUE(d->btnDados->isChecked());
    // The period comes from the working year and month of the control object, 2026 and 3, and not
    // from today's date.
    EXPECT_EQ(d->dt_Inicial->date(), QDate(2026, 3, 1));
    EXPECT_EQ(d->dt_Final->date(), QDate(2026, 3, 31));
    EXPECT_EQ(d->dt_Inicial->text(), QStringLiteral("01/03/2026"));
    // Under the fiscal program the data page has nothing to start.
    EXPECT_FALSE(d->btnIniciar->isEnabled());

    struct Button {
        QToolButton* button;
        const char* hint;
        bool enabled;
    };
    // The blank at the end of the Brovik hint is part of the expected text, and the comparison is
    // exact.
    for (const Button& b : {Button{d->btnDados, "Importar dados gerais", true},
                            Button{d->btnFiscal, "Importar movimentação do Fiscal", false},
                            Button{d->btnFolha, "Importar movimentação da Folha de Pagamento", false},
                            Button{d->btnBrovik, "Importar movimentação do Brovik ", true},
                            Button{d->btnContabil, "Importar movimentação da Contabilidade", false}}) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.button->isEnabled(), b.enabled);
    }
    for (QCheckBox* c : {d->chkPessoas, d->chkCompra, d->chkVenda, d->chkServico, d->chkCupomFiscal, d->chkVendaCompra,
                         d->chkDevolucao, d->chkTransferencia, d->chkTransporte})
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    EXPECT_FALSE(d->chkSaidaEntrada->isChecked());
    EXPECT_FALSE(d->chkConsumo->isChecked());
    // The item's data holds a letter code, which is compared here instead of the label the user
    // sees.
    EXPECT_EQ(d->cbDepartamento->currentData().toString(), QStringLiteral("L"));
    EXPECT_EQ(d->cbDepartamento->count(), 3);
}

TEST(IntegrationCentre, DockedAndOnTheBrovikPageItPreselectsTheLinkedCompanyInBothLookups)
{
    Installation inst;
    Host host(*inst.control, *inst.data);
    // The factory creates forms by class name, so the class has to be registered before
    // ShowForm(). The preferences go to the test's own folder.
    core::registerFormClass(QStringLiteral("TsysDlgCentralIntegracao"), [](const core::FormRequest& r) {
        return new TsysDlgCentralIntegracao(r.host->hostControl(), r.host->hostData(),
                                            test::tempDir() + QStringLiteral("/prefs.ini"), r.host->hostWidget());
    });
    core::TCreateFormFactory factory(nullptr, host, QStringLiteral("TsysDlgCentralIntegracao"));
    auto* d = qobject_cast<TsysDlgCentralIntegracao*>(factory.ShowForm(true));
    // Unregistered before the assertion below, because a failed ASSERT leaves the test at once and
    // would leave the class registered for the tests that follow.
    core::unregisterFormClass(QStringLiteral("TsysDlgCentralIntegracao"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(host.pages_.currentWidget(), d);

    QTest::mouseClick(d->btnBrovik, Qt::LeftButton);
    EXPECT_TRUE(inst.shown().isEmpty()) << inst.shown().join(u'|').toStdString();
    EXPECT_EQ(d->modo(), 2);
    EXPECT_EQ(d->labModulo->text(), QStringLiteral("Módulo Brovik"));
    EXPECT_EQ(d->notebook->currentWidget()->objectName(), QStringLiteral("Brovik"));
    EXPECT_TRUE(d->btnIniciar->isEnabled());
    // The seed links the fiscal company to Brovik company 2, and that choice shows as a code in
    // one lookup and as a name in the other.
    EXPECT_EQ(d->wwLkupId_empresa->currentText(), QStringLiteral("2"));
    EXPECT_EQ(d->wwLkupNomeRazao->currentText(), QStringLiteral("COMERCIO EXEMPLO LTDA"));
    // The branch lookups list the chosen company's branches, none chosen.
    ASSERT_EQ(d->wwLkupId_filial->count(), 2);
    EXPECT_EQ(d->wwLkNome_filial->itemText(0), QStringLiteral("EXEMPLO MATRIZ"));
    // A company with two branches gets no default: the user has to pick one before a start can
    // succeed.
    EXPECT_EQ(d->wwLkupId_filial->currentIndex(), -1);

    // Choosing a name shows its code.
    d->wwLkNome_filial->setCurrentIndex(1);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the test
    // emits it to bring the paired lookup into step.
    emit d->wwLkNome_filial->activated(1);
    EXPECT_EQ(d->wwLkupId_filial->currentText(), QStringLiteral("2"));
    // The stack is the form's parent. Deleting the form here takes it out of the stack, so it is
    // not deleted again when the host goes.
    delete d;
}

TEST(IntegrationCentre, WithoutALinkNothingIsPreselected)
{
    Installation inst;
    {
        // The link is not empty but points to company 77, which Brovik does not have. The block
        // closes this connection before the form opens its own.
        db::Connection f;
        f.open(inst.fiscalDb);
        f.execute(QStringLiteral("update EMPRESA set ID_EMPRESA_BROVIK = 77 where ID_EMPRESA = 2"));
    }
    auto d = inst.form();
    d->btnClick(d->btnBrovik);
    EXPECT_EQ(d->wwLkupId_empresa->count(), 1);
    // The list holds one company, yet it is not chosen for want of a better one; an unmatched link
    // leaves both lookups empty.
    EXPECT_EQ(d->wwLkupId_empresa->currentIndex(), -1);
    EXPECT_EQ(d->wwLkupNomeRazao->currentIndex(), -1);
    // Branches are listed for a chosen company, and none is chosen here.
    EXPECT_EQ(d->wwLkupId_filial->count(), 0);
}

TEST(IntegrationCentre, UnderTheFiscalProgramDataNeverEnablesTheStart)
{
    Installation inst;
    auto d = inst.form();
    d->btnClick(d->btnBrovik);
    // The start button has to be enabled first, or the last check would pass without showing that
    // going back to the data page disables it.
    ASSERT_TRUE(d->btnIniciar->isEnabled());
    QTest::mouseClick(d->btnDados, Qt::LeftButton);
    EXPECT_EQ(d->modo(), 0);
    EXPECT_EQ(d->labModulo->text(), QStringLiteral("Módulo Dados"));
    EXPECT_FALSE(d->btnIniciar->isEnabled());
}

TEST(IntegrationCentre, AnUnreachableBrovikDatabaseIsSaidAndLeavesThePageEmpty)
{
    // The folder does not exist, so the alias can be read but the connection fails.
    Installation inst(QStringLiteral("Fiscal"), test::tempDir() + QStringLiteral("/nao-existe/BROVIK.FDB"));
    auto d = inst.form();
    d->btnClick(d->btnBrovik);
    // Exactly one message, so neither opening the form nor filling the several lookups reports the
    // failure a second time.
    ASSERT_EQ(inst.shown().size(), 1);
    EXPECT_TRUE(inst.shown()[0].startsWith(QStringLiteral("Erro ao conectar a base do Brovik \r\n")))
        << inst.shown()[0].toStdString();
    // Longer than its fixed opening, so a reason follows it; the engine's wording is left open.
    EXPECT_GT(inst.shown()[0].size(), QStringLiteral("Erro ao conectar a base do Brovik \r\n").size());
    EXPECT_FALSE(inst.shown()[0].contains(QStringLiteral("senha-secreta-42")));
    EXPECT_EQ(inst.messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_EQ(d->wwLkupId_empresa->count(), 0);
    EXPECT_EQ(d->wwLkupId_filial->count(), 0);
}

TEST(IntegrationCentre, AnUnreachableFiscalDatabaseIsSaidOnTheFiscalPage)
{
    // The accounting program is used because the fiscal page is disabled under "Fiscal". The
    // program's main connection was opened without the alias, so only the page's own connection
    // fails.
    Installation inst(QStringLiteral("Contabil"), {}, test::tempDir() + QStringLiteral("/nao-existe/FISCAL.FDB"));
    auto d = inst.form();
    d->btnClick(d->btnFiscal);
    ASSERT_EQ(inst.shown().size(), 1);
    EXPECT_TRUE(inst.shown()[0].startsWith(QStringLiteral("Erro ao conectar a base do Fiscal \r\n")))
        << inst.shown()[0].toStdString();
    EXPECT_FALSE(inst.shown()[0].contains(QStringLiteral("senha-secreta-42")));
    // The company list stays empty after the failure.
    EXPECT_EQ(d->editEmpFiscal->count(), 0);
}

TEST(IntegrationCentre, TheFiscalPageBoxesAreRememberedForTheUser)
{
    Installation inst(QStringLiteral("Contabil"));
    {
        auto d = inst.form();
        // The reverse of the fiscal program: here the fiscal module is open and the Brovik one
        // closed.
        EXPECT_TRUE(d->btnFiscal->isEnabled());
        EXPECT_FALSE(d->btnBrovik->isEnabled());
        EXPECT_TRUE(d->chkApuracao->isChecked());
        QTest::mouseClick(d->btnFiscal, Qt::LeftButton);
        EXPECT_EQ(d->notebook->currentWidget()->objectName(), QStringLiteral("Fiscal"));
        EXPECT_TRUE(d->btnIniciar->isEnabled());
        // One box that starts ticked is cleared and two others are ticked, so the second form
        // cannot pass on its defaults alone.
        d->chkApuracao->setChecked(false);
        d->chkVendas->setChecked(true);
        d->chkTomados->setChecked(true);
        // The grouping lists stay disabled even though the sales box has just been ticked.
        for (QComboBox* c : {d->cbAgrupaCompras, d->cbAgrupaVendas, d->cbAgrupaServicos}) EXPECT_FALSE(c->isEnabled());
    }
    // Read after the first form is destroyed, so what is checked is what outlived it on disk.
    const IniFile ini(inst.preferences);
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("Software/Tarvel/Integracao")));
    // Chosen states come back in both directions: chkApuracao stays off against its default,
    // chkVendas and chkTomados stay on, and the untouched boxes stay off.
    auto d = inst.form();
    EXPECT_FALSE(d->chkApuracao->isChecked());
    EXPECT_FALSE(d->chkCompras->isChecked());
    EXPECT_TRUE(d->chkVendas->isChecked());
    EXPECT_FALSE(d->chkServicos->isChecked());
    EXPECT_TRUE(d->chkTomados->isChecked());
}

TEST(IntegrationCentre, StartingWithoutABranchWarnsAndWritesNothing)
{
    Installation inst;
    auto d = inst.form();
    d->btnClick(d->btnBrovik);
    {
        // The link is cleared after the page has read it. The company thus stays chosen on the
        // form, the missing branch alone stops the start, and a link written too early would show
        // as 2.
        db::Connection f;
        f.open(inst.fiscalDb);
        f.execute(QStringLiteral("update EMPRESA set ID_EMPRESA_BROVIK = null where ID_EMPRESA = 2"));
    }
    QTest::mouseClick(d->btnIniciar, Qt::LeftButton);
    ASSERT_EQ(inst.shown(), QStringList{QStringLiteral("Selecione Empresa e Filial !!!")});
    EXPECT_EQ(inst.messages.shown()[0].kind, core::MessageKind::Warning);
    // A separate connection sees committed data only, so it shows what the start really left
    // behind.
    db::Connection f;
    f.open(inst.fiscalDb);
    EXPECT_TRUE(f.selectOne(QStringLiteral("select ID_EMPRESA_BROVIK from EMPRESA where ID_EMPRESA = 2")).at(0).isNull());
}

TEST(IntegrationCentre, AStartOverTheChosenBranchCommitsAndSaysSo)
{
    Installation inst;
    auto d = inst.form();
    QStringList summaries;
    // The hook receives the summary in place of a dialog that would wait for the user. Its lines
    // are printed if the message check below fails.
    d->mostraResumo = [&summaries](exchange::TsysDlgErroImportacao& s) {
        for (const auto& l : s.lista().linhas()) summaries << l.texto;
    };
    d->btnClick(d->btnBrovik);
    d->wwLkupId_filial->setCurrentIndex(0);
    emit d->wwLkupId_filial->activated(0);
    ASSERT_EQ(d->wwLkNome_filial->currentText(), QStringLiteral("EXEMPLO MATRIZ"));
    // The return (an entry of CFOP 1.202, which has no accounting
    // configuration) is left out.
    d->chkDevolucao->setChecked(false);
    QTest::mouseClick(d->btnIniciar, Qt::LeftButton);

    ASSERT_EQ(inst.shown(), QStringList{QStringLiteral("Integração Concluída !!!")}) << summaries.join(u'|').toStdString();
    // The message of success is shown with the warning kind, the same as the refusal for a missing
    // branch.
    EXPECT_EQ(inst.messages.shown()[0].kind, core::MessageKind::Warning);
    EXPECT_TRUE(summaries.isEmpty());
    EXPECT_FALSE(inst.data->TarvelFiscal().connection().inTransaction());
    db::Connection f;
    f.open(inst.fiscalDb);
    // The seed has no cost centre 2, so finding VENDAS there proves that the copy from Brovik was
    // committed.
    EXPECT_EQ(f.selectOne(QStringLiteral("select CU_DESCRICAO from CENTRO_CUSTO where ID_EMPRESA = 2 and ID_CUSTO = 2"))
                  .at(0)
                  .toString(),
              QStringLiteral("VENDAS"));
}

namespace {

// A run whose document pass lists one line of the given kind.
class OneLine : public TIntegracaoBrovikFiscal {
public:
    OneLine(db::Connection& f, db::Connection& b, DestinoFiscal d, int kind)
        : TIntegracaoBrovikFiscal(f, b, d), kind_(kind)
    {
    }
    // Replaces the document step alone; the real cost-centre step still runs and changes cost
    // centre 1, which tells a commit from a rollback.
    void ImportaDocumentos() override
    {
        Resumo->AddErro(QStringLiteral("NF 55"), QStringLiteral("Nota fiscal 55 já integrada"), kind_);
    }

private:
    int kind_;
};

// A start whose documents list one line of the kind: the summaries shown,
// the messages shown, and what the fiscal cost centre 1 holds afterwards.
struct Outcome {
    // For a commit costCentre reads "MIGRACAO", Brovik's description; for a discarded run it reads
    // "GERAL", the seed's.
    QStringList summaries, shown;
    QString costCentre;
};

Outcome startWithOneLine(int kind)
{
    Installation inst;
    auto d = inst.form();
    Outcome out;
    // One line per summary shown, so the length of the list also tells how often the summary
    // appeared. at(0) needs at least one line in it.
    d->mostraResumo = [&out](exchange::TsysDlgErroImportacao& s) { out.summaries << s.lista().linhas().at(0).texto; };
    // Both hooks must be set before the start button is pressed. The kind is captured by value and
    // handed to the run that the form creates.
    d->fabricaIntegracao = [kind](db::Connection& f, db::Connection& b, DestinoFiscal dest) {
        return std::make_unique<OneLine>(f, b, dest, kind);
    };
    d->btnClick(d->btnBrovik);
    // No activated() is emitted here: the start takes the branch from this lookup, and the paired
    // name is not looked at.
    d->wwLkupId_filial->setCurrentIndex(0);
    QTest::mouseClick(d->btnIniciar, Qt::LeftButton);
    out.shown = inst.shown();
    // Read through a new connection, so changes still open in the form's transaction would not
    // count.
    db::Connection f;
    f.open(inst.fiscalDb);
    out.costCentre =
        f.selectOne(QStringLiteral("select CU_DESCRICAO from CENTRO_CUSTO where ID_EMPRESA = 2 and ID_CUSTO = 1")).at(0).toString();
    return out;
}

}  // namespace

TEST(IntegrationCentre, WarningsAreShownAfterTheCommit)
{
    // The user gets the message and the summary both, since a warning does not stop the commit but
    // should still be read.
    const Outcome o = startWithOneLine(exchange::kAdvertencia);
    EXPECT_EQ(o.shown, QStringList{QStringLiteral("Integração Concluída !!!")});
    EXPECT_EQ(o.summaries, QStringList{QStringLiteral("Nota fiscal 55 já integrada")});
    EXPECT_EQ(o.costCentre, QStringLiteral("MIGRACAO"));
}

TEST(IntegrationCentre, AnErrorShowsTheSummaryAlone)
{
    // The same line as in the test above with another kind: the kind alone decides between commit
    // and rollback, and no message comes with the summary.
    const Outcome o = startWithOneLine(exchange::kErro);
    EXPECT_TRUE(o.shown.isEmpty()) << o.shown.join(u'|').toStdString();
    EXPECT_EQ(o.summaries, QStringList{QStringLiteral("Nota fiscal 55 já integrada")});
    EXPECT_EQ(o.costCentre, QStringLiteral("GERAL"));
}

namespace {

// The accounting program over the stand-in accounting database, which is
// its own database and the alias "contabil" alike, reading the seeded
// fiscal database with March's purchases through the alias "Fiscal".
struct AccountingProgram : Installation {
    // Initialised after the base class is complete and before the constructor's body, which writes
    // its path into the aliases.
    db::Coordinates accountingDb = test::accountingDatabase();
    QStringList summaries;

    // The base constructor has already written its aliases and opened the main connection on the
    // fiscal database; the body replaces both with the accounting setup.
    AccountingProgram() : Installation(QStringLiteral("Contabil"))
    {
        test::withPurchases(fiscalDb);
        // The accounting program's own folder of settings.
        QDir().mkpath(QFileInfo(control->aliasesFilePath()).absolutePath());
        // Written to the path the control object gives, since this program keeps its settings in a
        // folder of its own. The alias "contabil" leads to the same database as the main
        // connection.
        writeFile(control->aliasesFilePath(),
                  "[Fiscal]\nServerName=" + fiscalDb.database.toUtf8() + "\nUserName=SYSDBA\n[contabil]\nServerName=" +
                      accountingDb.database.toUtf8() + "\nUserName=SYSDBA\n");
        control->company = test::kAccountingCompany;
        control->companyProperties.append(QStringLiteral("grau_analitico"), QStringLiteral("4"));
        // The connection is still open on the fiscal database from the base constructor, so it is
        // closed before it is opened on another.
        data->TarvelServer().connection().close();
        data->TarvelServer().connection().open(accountingDb);
    }

    // The page "Fiscal" with "Importar Compras" alone, started.
    void start(TsysDlgCentralIntegracao& d)
    {
        // The summaries collect in the program object and not in the form, so a test can still
        // read them after the start.
        d.mostraResumo = [this](exchange::TsysDlgErroImportacao& s) {
            for (const auto& l : s.lista().linhas()) summaries << l.texto;
        };
        QTest::mouseClick(d.btnFiscal, Qt::LeftButton);
        // The boxes are set one by one because the form does not open with them all clear:
        // chkApuracao starts ticked.
        for (QCheckBox* c : {d.chkApuracao, d.chkVendas, d.chkServicos, d.chkTomados}) c->setChecked(false);
        d.chkCompras->setChecked(true);
        QTest::mouseClick(d.btnIniciar, Qt::LeftButton);
    }

    // Returns the first column of the first row as a number, so it serves for a count and for a
    // single value such as a company id. The connection is its own and sees committed rows only.
    int count(const QString& sql)
    {
        db::Connection c;
        c.open(accountingDb);
        return c.selectOne(sql).at(0).toInt();
    }
};

}  // namespace

TEST(IntegrationCentre, UnderTheAccountingProgramTheFiscalModuleCarriesTheChosenCompanysPurchases)
{
    AccountingProgram inst;
    auto d = inst.form();
    inst.start(*d);
    // The test has not touched this lookup: the page itself arrived at fiscal company 2 while the
    // program works on company 7.
    EXPECT_EQ(d->editEmpFiscal->currentText(), QStringLiteral("2"));
    EXPECT_EQ(d->editNomeEmpFiscal->currentText(), QStringLiteral("COMERCIO EXEMPLO LTDA"));
    ASSERT_EQ(inst.shown(), QStringList{QStringLiteral("Integração Concluída !!!")})
        << inst.shown().join(u'|').toStdString() << inst.summaries.join(u'|').toStdString();
    EXPECT_TRUE(inst.summaries.isEmpty());
    EXPECT_FALSE(inst.data->TarvelContabil().connection().inTransaction());
    // The accounting database starts without rows in ITEM, as the discarded run in the next test
    // shows with 0, so all nine come from this start.
    EXPECT_EQ(inst.count(QStringLiteral("select count(*) from ITEM")), 9);
    EXPECT_EQ(inst.count(QStringLiteral("select count(*) from PLANO where PL_COD_ORDEM = '2.1.01.0008'")), 1);
    // The accounting company 7 now remembers fiscal company 2 as its source.
    EXPECT_EQ(inst.count(QStringLiteral("select ID_EMPRESA_FISCAL from EMPRESA where ID_EMPRESA = 7")), 2);
}

TEST(IntegrationCentre, AnAccountTheChartLacksShowsTheSummaryAndKeepsNothing)
{
    AccountingProgram inst;
    {
        db::Connection f;
        f.open(inst.fiscalDb);
        // Configuration 10 belongs to fiscal code 1.102 and now names debit account 77, which the
        // chart does not have. The change is made on a connection closed before the form opens.
        f.execute(QStringLiteral("update CONFIGURACAO_CODIGO_FISCAL set ID_PLANO_DEBITO = 77 where "
                                 "ID_CONFIGURACAO_CONTABIL = 10"));
    }
    auto d = inst.form();
    inst.start(*d);
    EXPECT_TRUE(inst.shown().isEmpty()) << inst.shown().join(u'|').toStdString();
    // One line in the summary, naming the account, the configuration and the fiscal code, so the
    // user can find the setting to correct.
    EXPECT_EQ(inst.summaries,
              QStringList{QStringLiteral("Conta Débito [77] não existe! para a configuração[10] do código fiscal [1.102]")});
    // Nothing of the run is kept, not even entries that do not use the broken configuration.
    EXPECT_EQ(inst.count(QStringLiteral("select count(*) from ITEM")), 0);
}

TEST(IntegrationCentre, AMainDatabaseWithoutTheAccountingSettingsSaysWhichColumnIsMissing)
{
    AccountingProgram inst;
    // The fiscal database as the program's own: its FILIAL has FL_MATRIZ,
    // its EMPRESA no EM_EXERCICIO.
    inst.data->TarvelServer().connection().close();
    // The alias "contabil" still leads to the accounting database; the main connection alone is
    // moved, so the failure comes from reading the program's own settings.
    inst.data->TarvelServer().connection().open(inst.fiscalDb);
    // The fiscal database is the main one now, so the chosen company has to be one that exists
    // there.
    inst.control->company = test::seed::kCompany;
    auto d = inst.form();
    inst.start(*d);
    ASSERT_EQ(inst.shown().size(), 1) << inst.shown().join(u'|').toStdString();
    EXPECT_TRUE(inst.shown()[0].startsWith(QStringLiteral("Ocorreu um erro durante a importação! "))) << inst.shown()[0].toStdString();
    // Something must follow the fixed opening, but the engine's wording is not compared.
    EXPECT_GT(inst.shown()[0].size(), QStringLiteral("Ocorreu um erro durante a importação! ").size());
    // count() opens the accounting database itself and is not affected by the moved main
    // connection.
    EXPECT_EQ(inst.count(QStringLiteral("select count(*) from ITEM")), 0);
}
