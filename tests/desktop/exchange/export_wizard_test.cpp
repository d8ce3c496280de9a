// The fiscal exchange wizard: when "&Avançar >" may be pressed, the copy of
// participants, and the window walked offscreen over the shared fiscal seed
// with two more companies (tests/data/exchange/export/outras_empresas.sql).
#include "exchange/exchange_wizard.h"
#include "exchange/forms/dlg_export_import_fiscal.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include "import_seed.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QToolButton>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fiscal::exchange {
namespace {

// On the pages with a rule of their own, `base` is given the opposite of the expected answer, so a
// function that just handed `base` back would fail the first thirteen rows. On pgExportar and
// pgRepresentante both values agree, once true and once false: there the page adds nothing and
// `base` passes through.
TEST(AvancarHabilitado, ByPage)
{
    // The digits in the names are day and month: d1511 is 15 November 2026 and d1001 is 10 January
    // of the next year, so that pair is in the right order and is refused for crossing the year
    // alone.
    const QDate d1511(2026, 11, 15), d1001(2027, 1, 10), d0103(2026, 3, 1), d3103(2026, 3, 31);
    const struct {
        int page;
        QDate first, last;
        bool checked;
        QString grouping, file;
        bool mapping, base, enabled;
    } cases[] = {
        {pgEmpresa, {}, {}, false, "0", "", false, true, false},
        {pgEmpresa, {}, {}, true, "0", "", false, false, true},
        {pgPeriodo, d1511, d1001, false, "0", "", false, true, false},  // across the year
        {pgPeriodo, d0103, d3103, false, "0", "", false, false, true},
        {pgPeriodo, d0103, d0103, false, "0", "", false, false, true},
        {pgPeriodo, d3103, d0103, false, "0", "", false, true, false},  // start after end
        {pgPeriodo, {}, d3103, false, "0", "", false, true, false},
        {pgAgrupamento, {}, {}, false, "0", "", false, false, true},
        {pgAgrupamento, {}, {}, false, " ", "", false, true, false},
        {pgArquivo, {}, {}, false, "0", "  ", false, true, false},
        {pgArquivo, {}, {}, false, "0", "Fiscal.exp", false, false, true},
        {pgSelecaoArquivo, {}, {}, true, "0", "x", false, true, false},
        {pgSelecaoArquivo, {}, {}, false, "0", "", true, false, true},
        {pgExportar, {}, {}, false, "", "", false, true, true},
        {pgRepresentante, {}, {}, false, "", "", false, false, false},
    };
    for (const auto& c : cases) {
        EstadoPagina e;
        e.pagina = c.page;
        e.base = c.base;
        e.registroMarcado = c.checked;
        e.inicial = c.first;
        e.final_ = c.last;
        // Two groupings stay at a valid "0" and the third takes the row's value, so the row with "
        // " shows that a single blank grouping is enough to hold the button back.
        e.agrupamentos[0] = e.agrupamentos[1] = QStringLiteral("0");
        e.agrupamentos[2] = c.grouping;
        e.arquivo = c.file;
        e.mapeamento = c.mapping;
        // Several rows share a page, so the page number alone would not tell which one failed; the
        // start date and the file name are printed with it.
        EXPECT_EQ(AvancarHabilitado(e), c.enabled) << "page " << c.page << " " << c.first.toString().toStdString()
                                                   << " " << c.file.toStdString();
    }
}

// Opens a seeded database with the two extra companies for each test and catches the message boxes
// in `messages`, so a test can read what was shown and asked and can script the answer to a
// question before it comes up.
class ExportWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = test::seed::kCompany;
        control.branch = test::seed::kBranch;
        control.year = 2026;
        control.month = 3;
        control.user = 2;
        // The database must be open before the script runs on it, and the control values above
        // must be set before fm loads its cache and regime below.
        data.TarvelServer().connection().open(test::seededFiscalDatabase(QStringLiteral("assistente.fdb")));
        test::runFixture(db(), QStringLiteral("exchange/export/outras_empresas.sql"));
        // Ends a transaction the script may have left open. The tests check inTransaction() for
        // false after the code under test, and a leftover from here would make those checks fail
        // for the wrong reason.
        db().commitIfActive();
        fm.RefreshCache(0);
        fm.LoadCurrentRegime();
    }

    db::Connection& db() { return data.database(); }
    // Gives an empty string when the company has no such participant, so a missing row turns up as
    // a failed comparison with a name and not as a read of a column that is not there.
    QString participant(int company, int id)
    {
        const db::Row r = db().selectOne(QStringLiteral("select RE_RAZAO_SOCIAL from REPRESENTANTE "
                                                        "where ID_EMPRESA = :E and ID_REPRESENTANTE = :R"),
                                         {{"E", company}, {"R", id}});
        return r.isEmpty() ? QString() : r.at(0).toString();
    }
    // Ordered by name and with duplicates kept, so two snapshots taken before and after an
    // operation can be compared as whole lists: one name added, lost or doubled makes them differ.
    QStringList namesOf(int company)
    {
        QStringList out;
        for (const db::Row& r : db().selectAll(QStringLiteral("select RE_RAZAO_SOCIAL from REPRESENTANTE where "
                                                              "ID_EMPRESA = :E order by RE_RAZAO_SOCIAL"),
                                               {{"E", company}}))
            out << r.at(0).toString();
        return out;
    }
    // Participant 4 of company 3 (CLIENTE DA TRES SA) and participant 7 of company 4 (ANA
    // PRESTADORA), both ticked. The order matters to the failing copy, whose trigger has to hit
    // the second of them.
    std::vector<TRecordEmp> both() { return {{true, 3, 4, 0, 0, {}, {}, {}}, {true, 4, 7, 0, 0, {}, {}, {}}}; }

    // The order of declaration is the order of construction: data is built from control, fm from
    // both, and scope from messages. They go in reverse, so the presenter is withdrawn before the
    // messages it writes to are destroyed.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scope{messages};
};

TEST_F(ExportWizardTest, TreeOfBranchesAndOfOtherCompaniesParticipants)
{
    EmpresaTree t;
    t.PreencheFiliais(db(), 2);
    QStringList texts;
    // The level is written as leading dots, so one string checks nesting and text together: the
    // company at level 2 reads "..INDUSTRIA TRES LTDA" and its branch at level 3 "...1 - TRES
    // MATRIZ".
    for (int i = 0; i < t.count(); ++i) texts << QString(t.item(i).level, u'.') + t.item(i).text;
    EXPECT_EQ(texts.join(u'|').toStdString(), std::string("Empresa(s)|.Selecionar Todas|..COMERCIO EXEMPLO LTDA|...1 - EXEMPLO "
                                               "MATRIZ|..INDUSTRIA TRES LTDA|...1 - TRES MATRIZ|..SERVICOS QUATRO "
                                               "ME|...1 - QUATRO MATRIZ"));
    // Item 3 is a branch and item 2 is the company above it: the leaf carries a record and the
    // heading does not. This must hold before the next line looks into the record.
    ASSERT_TRUE(t.item(3).record);
    EXPECT_EQ(t.item(3).record->parentCaption, QStringLiteral("COMERCIO EXEMPLO LTDA"));
    EXPECT_FALSE(t.item(2).record);

    // Fills the same tree again. The list starts over at "Empresa(s)" and has six entries, so the
    // earlier branches are replaced, not added to. COMERCIO EXEMPLO LTDA, the working company, is
    // missing because its own participants are no source for a copy.
    t.PreencheRepresentantes(db(), 2, 2);
    texts.clear();
    for (int i = 0; i < t.count(); ++i) texts << t.item(i).text;
    EXPECT_EQ(texts.join(u'|'), QStringLiteral("Empresa(s)|Selecionar Todas|INDUSTRIA TRES LTDA|4 - CLIENTE DA TRES "
                                               "SA|SERVICOS QUATRO ME|7 - ANA PRESTADORA"));
    EXPECT_TRUE(t.marcados().empty());
    t.setChecked(5, true);
    t.setChecked(2, true);  // a company carries no record
    // Item 5 is ANA PRESTADORA and item 2 the heading of INDUSTRIA TRES LTDA. Ticking that heading
    // here does not bring in the participant below it, so one record comes back.
    ASSERT_EQ(t.marcados().size(), 1u);
    EXPECT_EQ(t.marcados()[0].participant, 7);
    EXPECT_FALSE(db().inTransaction());
}

// Company 2 already has a participant 4, so the 4 coming from company 3 collides with it. With
// false as the last argument the existing one stays and the newcomer is found by its name, while
// number 7 was free and is kept.
TEST_F(ExportWizardTest, CopyKeepsTheWorkingCompanysOwnParticipants)
{
    ASSERT_TRUE(CopiaRepresentantes(db(), 2, both(), false));
    EXPECT_EQ(participant(2, 4), QStringLiteral("TOMADOR LAURO LTDA"));
    EXPECT_TRUE(namesOf(2).contains(QStringLiteral("CLIENTE DA TRES SA")));
    EXPECT_EQ(participant(2, 7), QStringLiteral("ANA PRESTADORA"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ExportWizardTest, AStoppedOrFailedCopyKeepsNoParticipant)
{
    const QStringList before = namesOf(2);
    int calls = 0;
    // The callback answers true on its first call and false on its second, so the copy is stopped
    // after it has been allowed to go on once. The result is false and the names are as before.
    EXPECT_FALSE(CopiaRepresentantes(db(), 2, both(), false, [&] { return ++calls < 2; }));
    EXPECT_EQ(namesOf(2), before);
    EXPECT_FALSE(db().inTransaction());

    // The second participant's copy fails: the first is not kept either.
    db().executeRaw(QStringLiteral("create exception E_TESTE_COPIA 'copia recusada'"));
    // The trigger refuses ANA PRESTADORA alone. She is second in both(), so the first participant
    // goes in before the error comes, and the check below shows that this first insert is undone
    // too.
    db().executeRaw(QStringLiteral("create trigger T_TESTE_COPIA for REPRESENTANTE before insert as begin "
                                   "if (new.RE_RAZAO_SOCIAL = 'ANA PRESTADORA') then exception E_TESTE_COPIA; end"));
    // The database error reaches the caller as it is, and by then the transaction has already been
    // closed, as the check after it shows.
    EXPECT_THROW(CopiaRepresentantes(db(), 2, both(), false), db::Error);
    EXPECT_EQ(namesOf(2), before);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ExportWizardTest, TwoParticipantsOfTwoCompaniesAreSynchronised)
{
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    w.ExportType()->setCurrentRow(acRepresentantes);
    EXPECT_EQ(w.memoDescricao()->text(), QStringLiteral("Importa Pessoas do próprio Fiscal® de uma Empresa para outra."));
    ASSERT_TRUE(w.btnAvancar()->isEnabled());
    // For this operation the next page is pgEmpresa, with its tree filled with participants: the
    // six rows of the tree test above, where 3 and 5 are the participants and 2 and 4 their
    // companies.
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgEmpresa);
    EXPECT_FALSE(w.btnAvancar()->isEnabled());
    ASSERT_EQ(w.arvore().count(), 6);
    w.node(3)->setCheckState(0, Qt::Checked);
    w.node(5)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(w.node(1)->checkState(0), Qt::Checked);  // everything below is ticked
    ASSERT_TRUE(w.btnAvancar()->isEnabled());
    // Overwriting is chosen here, before moving on, to show that it does not last: with two
    // participants ticked the next page opens with its group disabled and "synchronise" checked.
    w.rbSobrepor()->setChecked(true);
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgRepresentante);
    EXPECT_FALSE(w.rgRepresentante()->isEnabled());
    EXPECT_TRUE(w.rbSincronizar()->isChecked());
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgExportar);
    // The copy runs inside this click, so the message, the result and the rows can be checked
    // straight after it without waiting for events.
    w.btnAvancar()->click();

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Importação efetuada com SUCESSO !"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Synchronised, not overwritten: company 2's participant 4 is still its own.
    EXPECT_EQ(participant(2, 4), QStringLiteral("TOMADOR LAURO LTDA"));
    // Looked up by name and not by number: number 4 is taken in company 2, so the copied
    // participant has to be stored under another one.
    EXPECT_TRUE(namesOf(2).contains(QStringLiteral("CLIENTE DA TRES SA")));
    EXPECT_TRUE(namesOf(2).contains(QStringLiteral("ANA PRESTADORA")));
}

TEST_F(ExportWizardTest, ExportWalkAndAPeriodAcrossTheYear)
{
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    EXPECT_EQ(w.editArquivo()->text(), TsysDlgExport_ImportFiscal::arquivoPadrao(false));
    EXPECT_EQ(w.editArquivo()->text(),
              QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/Fiscal.exp")));
    // In the hosted mode only the name: the folder is the client's.
    EXPECT_EQ(TsysDlgExport_ImportFiscal::arquivoPadrao(true), QStringLiteral("Fiscal.exp"));
    // No operation has been chosen in the list yet, and until then the first page does not let the
    // user go on.
    EXPECT_FALSE(w.btnAvancar()->isEnabled());
    w.ExportType()->setCurrentRow(acExportar);
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgEmpresa);
    w.node(3)->setCheckState(0, Qt::Checked);  // 1 - EXEMPLO MATRIZ
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgPeriodo);
    // The dialog was given 1 March 2026 and offers the whole of that month, from the 1st to the
    // 31st.
    EXPECT_EQ(w.dt_Inicial()->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.dt_Final()->date(), QDate(2026, 3, 31));
    EXPECT_TRUE(w.btnAvancar()->isEnabled());
    w.dt_Inicial()->setDate(QDate(2026, 11, 15));
    w.dt_Final()->setDate(QDate(2027, 1, 10));
    // 15 November 2026 to 10 January 2027 is in the right order but spans two years, the same case
    // as in the table of AvancarHabilitado, here reached through the date fields.
    EXPECT_FALSE(w.btnAvancar()->isEnabled());
    w.dt_Inicial()->setDate(QDate(2026, 3, 1));
    w.dt_Final()->setDate(QDate(2026, 3, 31));
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgAgrupamento);
    // The four groupings start ticked. The assessment among them is what makes the first attempt
    // below fail, and unticking it is what lets the second one through.
    for (QCheckBox* b : {w.chkComprasVendas(), w.chkServicos(), w.chkServicosTomados(), w.chkApuracao()})
        EXPECT_TRUE(b->isChecked());
    // Not assessed in the fixture: the export stops naming the month and the
    // wizard stays on its run page.
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgArquivo);
    const QString file = QDir(test::tempDir()).filePath(QStringLiteral("assistente.exp"));
    // A file left by an earlier run would break the check further down that the refused export
    // wrote none.
    QFile::remove(file);
    w.editArquivo()->clear();
    EXPECT_FALSE(w.btnAvancar()->isEnabled());
    w.editArquivo()->setText(file);
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgExportar);
    w.btnAvancar()->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("O mês 03 deve estar apurado !"));
    EXPECT_EQ(w.notebook()->currentIndex(), pgExportar);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(w.isVisible());

    // Without the assessment it goes through and closes.
    w.btnVoltar()->click();
    // Two steps back, from the run page over the file page to the groupings. The three clicks on
    // the other button further down go to the file page, to the run page, and then start the
    // export.
    w.btnVoltar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgAgrupamento);
    w.chkApuracao()->setChecked(false);
    w.btnAvancar()->click();
    w.btnAvancar()->click();
    w.btnAvancar()->click();
    // The messages add up over the test, so the earlier refusal is still at index 0 and the
    // success is the second.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("Exportação efetuada com SUCESSO !"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text ends in a newline, so splitting gives an empty last part: two written lines make
    // three parts.
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);  // header, the branch, and the end of the last line
    // The line begins with its kind "00", then company 00002 and branch 00001 in five digits each,
    // followed directly by the company's name.
    EXPECT_TRUE(lines[1].startsWith("000000200001COMERCIO EXEMPLO LTDA"));
}

TEST_F(ExportWizardTest, CancelWhileBusyAsksStopsAndKeepsNothing)
{
    const QStringList before = namesOf(2);
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    w.ExportType()->setCurrentRow(acRepresentantes);
    w.btnAvancar()->click();
    w.node(3)->setCheckState(0, Qt::Checked);
    w.node(5)->setCheckState(0, Qt::Checked);
    w.btnAvancar()->click();
    // Two clicks lead from the tree to the run page, over the page that offers synchronising or
    // overwriting.
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgExportar);
    // "&Cancelar" pressed while the first participant is being copied.
    messages.answerYesNo(true);
    // The answer was queued before the run, because the question comes up inside the click that
    // starts it. The flag records whether the window was really busy when the button was pressed;
    // otherwise the test would only show how an idle window closes.
    bool busyThen = false;
    // A timer of 0 ms fires as soon as events are processed. The click below does not return
    // before the run ends, so it is the run itself that has to process events for this to happen
    // in time.
    QTimer::singleShot(0, &w, [&] {
        busyThen = w.ocupado();
        w.cancelButton()->click();
    });
    w.btnAvancar()->click();
    EXPECT_TRUE(busyThen);
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, QStringLiteral("Deseja cancelar a operação ?"));
    // After a "yes" to the question no success message and no other notice follows; the window
    // stays open on its run page and the names are as they were.
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.notebook()->currentIndex(), pgExportar);
    EXPECT_FALSE(w.ocupado());
    EXPECT_EQ(namesOf(2), before);

    // Idle, "&Cancelar" closes at once without a question.
    w.cancelButton()->click();
    EXPECT_FALSE(w.isVisible());
    // Still the one question from the busy run: closing an idle window adds none.
    EXPECT_EQ(messages.asked().size(), 1u);
}

TEST_F(ExportWizardTest, ImportFileBranchesDraggedOntoTheCompanysBranch)
{
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    w.ExportType()->setCurrentRow(acImportar);
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgSelecaoArquivo);
    EXPECT_TRUE(w.editArquivoImportacao()->isReadOnly());
    EXPECT_FALSE(w.btnAvancar()->isEnabled());

    // The export file is refused, and the trees stay empty.
    w.ImportaArquivo(test::testDataPath(QStringLiteral("exchange/export/marco.exp")));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Erro !Arquivo inválido !!!"));
    EXPECT_EQ(w.EmpListTreeview()->topLevelItemCount(), 0);
    EXPECT_EQ(w.EmpListSelect()->topLevelItemCount(), 0);
    EXPECT_FALSE(w.btnAvancar()->isEnabled());

    w.ImportaArquivo(test::testDataPath(QStringLiteral("exchange/import/participantes.exp")));
    // The count is still 1 from the refused file, so a readable file adds no message of its own.
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(w.editDataInicial()->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(w.editDataFinal()->text(), QStringLiteral("31/03/2026"));
    EXPECT_EQ(w.editSistema()->text(), QStringLiteral("BROVIK GESTÃO"));
    ASSERT_EQ(w.EmpListTreeview()->topLevelItemCount(), 1);
    EXPECT_EQ(w.EmpListTreeview()->topLevelItem(0)->text(0), QStringLiteral("00002-LOJA CENTRO"));
    ASSERT_EQ(w.EmpListSelect()->topLevelItemCount(), 1);
    QTreeWidgetItem* target = w.EmpListSelect()->topLevelItem(0);
    EXPECT_EQ(target->text(0), QStringLiteral("00001-EXEMPLO MATRIZ"));

    // Dropped on the working company's branch: mapped, and the wizard may go on.
    const auto drop = [&](QTreeWidget* tree, QTreeWidgetItem* at, const TreeMapeamento::Entrada& what) {
        // No real drag takes over the data here, so the test owns it and frees it after the drop.
        std::unique_ptr<QMimeData> data(TreeMapeamento::mimeDe(what));
        const QPoint pos = at ? tree->visualItemRect(at).center() : QPoint(5, tree->viewport()->height() - 5);
        static_cast<TreeMapeamento*>(tree)->Solta(data.get(), pos);
        // Lets anything the drop has queued run before the trees and the button are looked at.
        QCoreApplication::processEvents();
    };
    drop(w.EmpListSelect(), target, {'O', 0, -1});
    EXPECT_TRUE(w.btnAvancar()->isEnabled());
    // Branch 2 is the number in the file and 1 the company's branch it now goes to; 0, as after
    // the undo below, means not mapped.
    EXPECT_EQ(w.mapeamento().FilialDestino(2), 1);
    EXPECT_EQ(w.EmpListTreeview()->topLevelItemCount(), 0);
    // The branch is fetched from the tree again and not through `target`, so the check does not
    // depend on the old item having outlived the drop.
    ASSERT_EQ(w.EmpListSelect()->topLevelItem(0)->childCount(), 1);

    // Delete on the mapping undoes it.
    QTreeWidgetItem* mapped = w.EmpListSelect()->topLevelItem(0)->child(0);
    // Delete acts on the tree's current item, so the mapping has to be made current before the key
    // is sent.
    w.EmpListSelect()->setCurrentItem(mapped);
    QTest::keyClick(w.EmpListSelect(), Qt::Key_Delete);
    EXPECT_FALSE(w.btnAvancar()->isEnabled());
    EXPECT_EQ(w.mapeamento().FilialDestino(2), 0);
    ASSERT_EQ(w.EmpListTreeview()->topLevelItemCount(), 1);

    // Mapped again and run, first without the company's default participant
    // and regime: refused, and the wizard stays on its run page.
    drop(w.EmpListSelect(), w.EmpListSelect()->topLevelItem(0), {'O', 0, -1});
    ASSERT_TRUE(w.btnAvancar()->isEnabled());
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgExportar);
    w.btnAvancar()->click();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("Erro: linha 00002:: Você precisa informar no cadastro de "
                                                       "empresa o Cliente Padrão e o Regime Tributário Padrão !!!"));
    EXPECT_EQ(w.notebook()->currentIndex(), pgExportar);
    messages.clear();

    // With them the error list is shown and the valid lines kept.
    control.companyProperties.append(QStringLiteral("id_regime"), QStringLiteral("1"));
    // Both values are added after the window was built and after a first refused run, and the next
    // run accepts them: they are read when the run starts, not when the window opens.
    control.companyProperties.append(QStringLiteral("id_representante"), QStringLiteral("1"));
    messages.answerYesNo(true);
    // The "Resumo da validação" list is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&w] {
        // There may be no modal window yet, or it may be the wizard itself; in both cases this
        // tick does nothing and the next one, 10 ms later, looks again.
        auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (list && list != &w) list->accept();
    });
    closer.start(10);
    // The click stays in the list's own event loop until the timer above accepts it, so without
    // the timer the test would hang here.
    w.btnAvancar()->click();
    closer.stop();
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, QStringLiteral("Ocorreu erros na importação! Deseja gravar os registros válidos?"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Importação efetuada com SUCESSO !"));
    // The import ends on a page of its own with the window still there, whereas the copy and the
    // export above end with the dialog accepted.
    EXPECT_EQ(w.notebook()->currentIndex(), pgStop);
    // The name holds a quote, a double quote and a semicolon and is stored character for
    // character, once.
    EXPECT_EQ(namesOf(2).count(QStringLiteral("O'Brien\"; drop table x")), 1);
}

TEST_F(ExportWizardTest, TheWindowsImportPostsTheDocumentAndServiceLines)
{
    control.companyProperties.append(QStringLiteral("id_regime"), QStringLiteral("1"));
    control.companyProperties.append(QStringLiteral("id_representante"), QStringLiteral("1"));
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    w.ExportType()->setCurrentRow(acImportar);
    w.btnAvancar()->click();
    w.ImportaArquivo(test::testDataPath(QStringLiteral("exchange/import/lancamentos.exp")));
    ASSERT_EQ(w.EmpListSelect()->topLevelItemCount(), 1);
    std::unique_ptr<QMimeData> data(TreeMapeamento::mimeDe({'O', 0, -1}));
    static_cast<TreeMapeamento*>(w.EmpListSelect())
        ->Solta(data.get(), w.EmpListSelect()->visualItemRect(w.EmpListSelect()->topLevelItem(0)).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(w.mapeamento().FilialDestino(2), 1);
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgExportar);
    messages.answerYesNo(true);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&w] {
        auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (list && list != &w) list->accept();
    });
    closer.start(10);
    w.btnAvancar()->click();
    closer.stop();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Importação efetuada com SUCESSO !"));
    // The lines with errors (an "07" of movement E, a CFOP without
    // configuration) were asked about; the rest is kept.
    ASSERT_EQ(messages.asked().size(), 1u);
    // Note 123 has two lines in the file, with 170.00 of ICMS at 17% and 24.00 at 12%, so its
    // total is 194.00.
    EXPECT_EQ(db().selectOne(QStringLiteral("select LA_TOT_ICMS from LANCAMENTO_SAIDA where ID_EMPRESA = 2 and "
                                            "LA_NOTA_FISCAL_INICIAL = 123"))
                  .at(0)
                  .toCurrency(),
              Currency::fromUnits(194));
    EXPECT_EQ(db().selectOne(QStringLiteral("select count(*) from LANCAMENTO_SERVICO where ID_EMPRESA = 2")).at(0).toInt(), 1);
    EXPECT_EQ(db().selectOne(QStringLiteral("select count(*) from LANCAMENTO_SERVICO_ENT where ID_EMPRESA = 2")).at(0).toInt(),
              1);
    EXPECT_EQ(fm.GetSituacaoApuracao(2, 1, QDate(2026, 3, 1)), QStringLiteral("0"));
}

TEST_F(ExportWizardTest, TheFaultCorpusIsRefusedAsAnInvalidFileAndNothingIsPosted)
{
    const QStringList files{QStringLiteral("vazio.exp"), QStringLiteral("binario.exp"),
                            QStringLiteral("exportacao.exp"), QStringLiteral("outro-sistema.exp"),
                            QStringLiteral("fiscal-deslocado.exp")};
    const QStringList before = namesOf(2);
    // One window serves the five files in turn, so a refusal must also leave it fit to take the
    // next file.
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    w.ExportType()->setCurrentRow(acImportar);
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgSelecaoArquivo);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        // A missing file must not pass for a refused one, so its presence is checked first.
        ASSERT_TRUE(QFile::exists(test::testDataPath(QStringLiteral("faults/exchange/") + name)));
        w.ImportaArquivo(test::testDataPath(QStringLiteral("faults/exchange/") + name));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Erro !Arquivo inválido !!!"));
        EXPECT_EQ(w.EmpListTreeview()->topLevelItemCount(), 0);
        EXPECT_EQ(w.EmpListSelect()->topLevelItemCount(), 0);
        EXPECT_FALSE(w.btnAvancar()->isEnabled());
    }
    EXPECT_EQ(namesOf(2), before);
}

// A pipe, a link to /dev/zero and a folder chosen as the import file are
// refused at once by their name, before a byte is read.
TEST_F(ExportWizardTest, WhatIsNoPlainFileIsRefusedAtOnceAsTheImportFile)
{
    const QString pasta = test::tempDir();
    const QString fifo = QDir(pasta).filePath(QStringLiteral("fila.exp"));
    // Opening a pipe for reading waits until somebody writes to it, and /dev/zero never ends.
    // Reading either would hang the window, hence the time limit in the loop below.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = QDir(pasta).filePath(QStringLiteral("zero.exp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = QDir(pasta).filePath(QStringLiteral("pasta.exp"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList before = namesOf(2);
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    w.ExportType()->setCurrentRow(acImportar);
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgSelecaoArquivo);
    for (const QString& file : {fifo, zero, folder}) {
        SCOPED_TRACE(file.toStdString());
        QElapsedTimer t;
        t.start();
        QString said;
        // Here the refusal arrives as an exception, not as the message box that invalid contents
        // give. If nothing is thrown, `said` stays empty and the comparison below fails.
        try {
            w.ImportaArquivo(file);
        } catch (const std::exception& e) {
            said = QString::fromUtf8(e.what());
        }
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(said, QStringLiteral("O arquivo \"%1\" não pode ser lido: não é um arquivo comum.")
                            .arg(QDir::toNativeSeparators(file)));
        EXPECT_EQ(w.EmpListTreeview()->topLevelItemCount(), 0);
        EXPECT_FALSE(w.btnAvancar()->isEnabled());
    }
    EXPECT_EQ(namesOf(2), before);
}

TEST_F(ExportWizardTest, AnImportFileGoneBeforeTheRunIsReportedAndNothingKept)
{
    const QString file = QDir(test::tempDir()).filePath(QStringLiteral("sumido.exp"));
    // QFile::copy does not overwrite, so a leftover of the same name would make the copy fail.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(test::testDataPath(QStringLiteral("exchange/import/participantes.exp")), file));
    control.companyProperties.append(QStringLiteral("id_regime"), QStringLiteral("1"));
    control.companyProperties.append(QStringLiteral("id_representante"), QStringLiteral("1"));
    const QStringList before = namesOf(2);
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    w.ExportType()->setCurrentRow(acImportar);
    w.btnAvancar()->click();
    w.ImportaArquivo(file);
    ASSERT_EQ(w.EmpListSelect()->topLevelItemCount(), 1);
    std::unique_ptr<QMimeData> data(TreeMapeamento::mimeDe({'O', 0, -1}));
    w.EmpListSelect()->Solta(data.get(), w.EmpListSelect()->visualItemRect(w.EmpListSelect()->topLevelItem(0)).center());
    QCoreApplication::processEvents();
    w.btnAvancar()->click();
    ASSERT_EQ(w.notebook()->currentIndex(), pgExportar);
    // The file goes after it was read and its branch mapped, but before the run: the run reads it
    // from the disk again and has to report the loss itself.
    ASSERT_TRUE(QFile::remove(file));
    w.btnAvancar()->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Erro: linha 00002:: O arquivo \"%1\" não pode ser lido: o arquivo não existe.")
                  .arg(QDir::toNativeSeparators(file)))
        << messages.shown()[0].text.toStdString();
    EXPECT_EQ(w.notebook()->currentIndex(), pgExportar);
    EXPECT_EQ(namesOf(2), before);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ExportWizardTest, CaptionsAndFileDialogsSpeakPortuguese)
{
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    // The accelerator of the first page's caption leads to the list of operations.
    QLabel* acao = nullptr;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("&Escolha a operação:")) acao = l;
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(acao->buddy(), w.ExportType());

    struct Caso {
        const char* botao;
        QFileDialog::AcceptMode modo;
        const char* examinar;
        const char* aceitar;
    };
    const Caso casos[] = {{"btnArquivo", QFileDialog::AcceptSave, "Salvar em:", "Salvar"},
                          {"btnArquivoImportacao", QFileDialog::AcceptOpen, "Examinar:", "Abrir"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        auto* botao = w.findChild<QToolButton*>(QString::fromLatin1(c.botao));
        ASSERT_NE(botao, nullptr);
        QStringList labels;
        // -1 is no accept mode, so the comparison fails if the dialog was never seen.
        int modo = -1;
        QTimer poll;
        // The click below does not return while the dialog is open. The timer fires inside the
        // dialog's event loop, notes the mode and the labels, and rejects it so that the click can
        // end.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            modo = dialog->acceptMode();
            for (auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                               QFileDialog::Accept, QFileDialog::Reject})
                labels << dialog->labelText(label);
            dialog->reject();
        });
        poll.start(10);
        botao->click();
        poll.stop();
        EXPECT_EQ(modo, c.modo);
        EXPECT_EQ(labels.join(u'|').toStdString(),
                  std::string(c.examinar) + "|Nome do arquivo:|Tipo:|" + c.aceitar + "|Cancelar");
    }
    EXPECT_TRUE(messages.shown().empty());
}

// The import's file dialog opens, before a first choice, where the export
// writes its file; once a file was read, beside that file.
TEST_F(ExportWizardTest, TheImportFileDialogOpensWhereTheExportWrites)
{
    TsysDlgExport_ImportFiscal w(fm, 2, 1, 2, QDate(2026, 3, 1));
    w.show();
    // Opens the import's file dialog, notes the folder it stands in and cancels it. Nothing is
    // chosen, so the calls do not influence one another.
    const auto pasta = [&w] {
        QString vista;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            vista = dialog->directory().absolutePath();
            dialog->reject();
        });
        poll.start(10);
        w.findChild<QToolButton*>(QStringLiteral("btnArquivoImportacao"))->click();
        return vista.toStdString();
    };
    EXPECT_EQ(pasta(), QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString());

    const QString outra = QDir(test::tempDir()).filePath(QStringLiteral("exportacao"));
    ASSERT_TRUE(QDir().mkpath(outra));
    // Changing the export's file name is enough to move the import dialog to that folder, as no
    // import file has been read so far.
    w.editArquivo()->setText(QDir::toNativeSeparators(outra + QStringLiteral("/Fiscal.exp")));
    EXPECT_EQ(pasta(), outra.toStdString());

    const QString lida = QDir(test::tempDir()).filePath(QStringLiteral("lida"));
    ASSERT_TRUE(QDir().mkpath(lida));
    // An empty file is refused as an import file, yet it is enough for the dialog to open beside
    // it next time.
    QFile vazio(lida + QStringLiteral("/vazio.exp"));
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();
    w.ImportaArquivo(vazio.fileName());
    EXPECT_EQ(pasta(), lida.toStdString());
}

}  // namespace
}  // namespace fiscal::exchange
