// The company and branch multi-selection: the walk over a filled tree, the
// ticks reaching the nodes below, and the filling from a real database for
// a user who may browse only some of the branches.
#include "common/sel_many_emp.h"

#include "testsupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::declarations;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Every pair a run yields, from a reset cursor.
Pairs walk(const SelManyEmpModel* selection, int company, int branch)
{
    // ProximaEmpresa keeps its place in the cursor and takes nothing else from the previous call,
    // so one cursor must serve the whole run; a default-constructed one starts from the top of the
    // tree.
    Pairs out;
    EmpresaCursor cursor;
    while (ProximaEmpresa(selection, cursor, company, branch)) {
        out.emplace_back(cursor.empresa, cursor.filial);
        // The trees here have at most three branches to tick, so a twenty-first pair means the
        // cursor no longer advances. Leaving the loop turns an endless run into a failed
        // comparison.
        if (out.size() > 20) break;
    }
    // A finished walk stays finished.
    EXPECT_FALSE(ProximaEmpresa(selection, cursor, company, branch));
    return out;
}

// Finds a node by its exact caption, taking the first match in tree order. A caption that matches
// nothing records a failure and gives -1, so a mistyped case shows up as "no node" and not as a
// puzzling walk.
int nodeOf(const SelManyEmpModel& m, const QString& text)
{
    for (int i = 0; i < m.count(); ++i)
        if (m.item(i).text == text) return i;
    ADD_FAILURE() << "no node " << text.toStdString();
    return -1;
}

// Two companies by name, three branches as the procedure returned them; the
// current branch is 3 of company 12.
SelManyEmpModel filled()
{
    SelManyEmpModel m;
    // Branch 3 is handed over before branch 1 and the expected captions keep that order, so the
    // model does not sort what it is given. The last two arguments are the current company and
    // branch, which decide the first tick.
    m.fill({{12, "ACME", {{3, "LOJA"}, {1, "MATRIZ"}}}, {20, "BETA", {{1, "CENTRAL"}}}}, 12, 3);
    return m;
}

TEST(SelManyEmp, TheTreeNamesCompaniesAndBranchesWithTheCompanysCode)
{
    // The model numbers its nodes flat, each parent before its children: 0 and 1 are the headings,
    // 2 is ACME, 3 and 4 its branches, 5 is BETA and 6 its branch. The indexes used below rest on
    // this order.
    const SelManyEmpModel m = filled();
    QStringList texts;
    for (int i = 0; i < m.count(); ++i) texts << m.item(i).text;
    EXPECT_EQ(texts, (QStringList{"Empresa(s)", "Selecionar Todas", "ACME[00012]", "3 - LOJA[00012]",
                                  "1 - MATRIZ[00012]", "BETA[00020]", "1 - CENTRAL[00020]"}));
    const TRecordEmp* loja = m.record(3);
    ASSERT_NE(loja, nullptr);
    EXPECT_TRUE(loja->selected);
    EXPECT_EQ(loja->id_empresa, 12);
    EXPECT_EQ(loja->id_filial, 3);
    // The company's text in the record carries the five-digit code, 12 as [00012], while the
    // branch's text lacks the suffix that its node's caption has.
    EXPECT_EQ(loja->empresa, "ACME[00012]");
    EXPECT_EQ(loja->filial, "3 - LOJA");
    EXPECT_EQ(m.record(2), nullptr);  // companies carry none
    // Only the current branch is ticked; its company shows it in part.
    EXPECT_EQ(m.checkState(3), SelManyEmpModel::Check::Checked);
    EXPECT_EQ(m.checkState(4), SelManyEmpModel::Check::Unchecked);
    EXPECT_EQ(m.checkState(2), SelManyEmpModel::Check::Partial);
    EXPECT_EQ(m.checkState(5), SelManyEmpModel::Check::Unchecked);
    EXPECT_EQ(m.checkState(0), SelManyEmpModel::Check::Partial);
}

TEST(SelManyEmp, ARunWalksTheTickedBranchesInTreeOrder)
{
    // One row of the table. The ticks are applied in the order listed, and expected is not looked
    // at when refused is set, because a refused run throws before it yields a pair.
    struct Case {
        const char* name;
        bool opened;
        std::vector<std::pair<const char*, bool>> ticks;  // node text, ticked
        Pairs expected;
        bool refused;
    };
    // Each case starts from filled(), where 12/3 is ticked already. Ticking BETA therefore adds to
    // it and gives {12,3}, {20,1}; to get BETA alone, the root has to be cleared first.
    const Case cases[] = {
        {"never opened: the current pair once", false, {}, {{12, 3}}, false},
        {"opened and closed unchanged: the current branch", true, {}, {{12, 3}}, false},
        {"every branch", true, {{"Selecionar Todas", true}}, {{12, 3}, {12, 1}, {20, 1}}, false},
        {"a company", true, {{"Empresa(s)", false}, {"BETA[00020]", true}}, {{20, 1}}, false},
        {"a company but one branch", true, {{"ACME[00012]", true}, {"3 - LOJA[00012]", false}}, {{12, 1}}, false},
        {"a company and the current branch", true, {{"BETA[00020]", true}}, {{12, 3}, {20, 1}}, false},
        {"everything unticked", true, {{"Empresa(s)", false}}, {}, true},
        {"the current branch unticked", true, {{"3 - LOJA[00012]", false}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelManyEmpModel m = filled();
        // Order matters here: ticking ACME sets branches 3 and 1, and unticking branch 3
        // afterwards leaves {12,1}. The other way round, both would end up ticked.
        for (const auto& [text, on] : c.ticks) m.setChecked(nodeOf(m, QString::fromUtf8(text)), on);
        // A null selection stands for a dialog that was never opened. The run then yields the pair
        // passed to it, once, and does not consult any tree.
        const SelManyEmpModel* selection = c.opened ? &m : nullptr;
        if (c.refused) {
            EXPECT_FALSE(m.ExisteSelecao());
            EmpresaCursor cursor;
            try {
                // The very first call has to throw. A plain false would look the same as a run
                // that has finished, and the caller would go on as if its work were done.
                ProximaEmpresa(selection, cursor, 12, 3);
                ADD_FAILURE() << "a run over nothing must stop";
            } catch (const SelecaoEmpresaError& e) {
                EXPECT_EQ(e.message(), "Nenhuma Empresa Selecionada !");
            }
            continue;
        }
        EXPECT_EQ(walk(selection, 12, 3), c.expected);
        // Each branch's record follows its tick.
        for (int i = 0; i < m.count(); ++i)
            if (const TRecordEmp* r = m.record(i))
                EXPECT_EQ(r->selected, m.checkState(i) == SelManyEmpModel::Check::Checked) << i;
    }
}

// A user with no branch to browse: nothing to tick, and every run stops.
TEST(SelManyEmp, AUserWithoutBranchesGetsOnlyTheHeadings)
{
    SelManyEmpModel m;
    m.fill({}, 12, 3);
    EXPECT_EQ(m.count(), 2);
    // Node 1 is "Selecionar Todas". With no branch below it the tick reaches no record, and
    // ExisteSelecao goes by branches, so a ticked heading alone does not count as a selection.
    m.setChecked(1, true);
    EXPECT_FALSE(m.ExisteSelecao());
    EmpresaCursor cursor;
    EXPECT_THROW(ProximaEmpresa(&m, cursor, 12, 3), SelecaoEmpresaError);
}

// Seeds three companies whose name order differs from their id order (ZETA 81, ALFA 82, MEIO 83)
// and one user's browse rights over their five branches. That lets the tests tell sorting by name
// from sorting by id, and a hidden branch from a hidden company.
class SelManyEmpDatabase : public ::testing::Test {
protected:
    static constexpr int kUser = 50;

    void SetUp() override
    {
        conn.open(test::schemaDatabase());
        // The state and the municipality use UPDATE OR INSERT, which overwrites a row that has the
        // same key, so these two statements work whether or not the schema already holds them. The
        // state goes first because the municipality refers to it.
        for (const char* s : {
                 "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_LOCAL_GEOGRAFICO) VALUES ('BA', 'BAHIA', '1') "
                 "MATCHING (ID_UF)",
                 "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99101, 'BA', "
                 "'SALVADOR') MATCHING (ID_MUNICIPIO)",
                 "INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (991, 'NORMAL')",
                 "INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (991, 'INFAZ')",
                 "INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (81, 'ZETA COMERCIO')",
                 "INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (82, 'ALFA INDUSTRIA')",
                 "INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (83, 'MEIO SERVICOS')",
             })
            conn.execute(QString::fromUtf8(s));
        const std::tuple<int, int, const char*> branches[] = {
            {81, 1, "MATRIZ"}, {81, 2, "LOJA"}, {82, 1, "FABRICA"}, {82, 2, "DEPOSITO"}, {83, 1, "ESCRITORIO"}};
        for (const auto& [company, branch, name] : branches) {
            conn.execute("INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (:E, :F)", {{"E", company}, {"F", branch}});
            // The name in the branch's caption comes from FL_NOME of this row, as FILIAL itself
            // gets only the two ids: 'DEPOSITO' of 82/2 is shown as "2 - DEPOSITO[00082]".
            conn.execute("INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, "
                         "ID_USUARIO, DT_UPDATE, FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) "
                         "VALUES (:E, :F, 991, 991, 99101, 1, CURRENT_TIMESTAMP, :N, 'RESPONSAVEL', 'CONTATO', "
                         "'2020-01-01', 'N')",
                         {{"E", company}, {"F", branch}, {"N", QString::fromUtf8(name)}});
        }
        // Both branches of ZETA, the depot of ALFA; nothing of MEIO.
        for (const auto& [company, branch, browse] :
             {std::tuple{81, 1, "S"}, std::tuple{81, 2, "S"}, std::tuple{82, 1, "N"}, std::tuple{82, 2, "S"},
              std::tuple{83, 1, "N"}})
            conn.execute("INSERT INTO ACESSOEMPRESA (ID_EMPRESA, ID_FILIAL, ID_USUARIO, AC_BROWSE) "
                         "VALUES (:E, :F, :U, :B)",
                         {{"E", company}, {"F", branch}, {"U", kUser}, {"B", QString::fromUtf8(browse)}});
    }

    db::Connection conn;
};

TEST_F(SelManyEmpDatabase, TheDialogListsTheUsersBranchesAndReadsBackACompanysTicks)
{
    std::unique_ptr<TsysDlgSelManyEmp> dialog;
    // Checked beforehand so that the same check after the call says something about CriaSelManyEmp
    // and not about a transaction left open by SetUp.
    ASSERT_FALSE(conn.inTransaction());
    CriaSelManyEmp(dialog, conn, kUser, 81, 2);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(conn.inTransaction());  // the reading's own transaction is over
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Seleção");
    EXPECT_TRUE(dialog->cancelButton()->isHidden());
    EXPECT_EQ(dialog->btnOk()->text(), "&Ok");
    EXPECT_EQ(dialog->heading()->text(), "Selecionando Empresa(s)");
    EXPECT_EQ(dialog->description()->text(), "Selecione abaixo a(s) empresa(s) para o relatório e pressione Ok.");

    QTreeWidget* tree = dialog->EmpList();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* all = tree->topLevelItem(0)->child(0);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Empresa(s)");
    EXPECT_EQ(all->text(0), "Selecionar Todas");
    // Two companies and not three: MEIO's only branch has AC_BROWSE 'N', and a company left
    // without a branch to browse gets no node at all.
    ASSERT_EQ(all->childCount(), 2);
    QTreeWidgetItem* alfa = all->child(0);
    QTreeWidgetItem* zeta = all->child(1);
    // ALFA comes first although its id, 82, is the higher one: companies are listed by name. Its
    // branch 1 is missing because the user's right to it is 'N'.
    EXPECT_EQ(alfa->text(0), "ALFA INDUSTRIA[00082]");
    ASSERT_EQ(alfa->childCount(), 1);
    EXPECT_EQ(alfa->child(0)->text(0), "2 - DEPOSITO[00082]");
    EXPECT_EQ(zeta->text(0), "ZETA COMERCIO[00081]");
    ASSERT_EQ(zeta->childCount(), 2);
    EXPECT_EQ(zeta->child(0)->text(0), "1 - MATRIZ[00081]");
    EXPECT_EQ(zeta->child(1)->text(0), "2 - LOJA[00081]");
    // The current branch ticked, its company in part.
    EXPECT_EQ(zeta->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(zeta->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(zeta->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(alfa->checkState(0), Qt::Unchecked);

    // Ticking ZETA ticks its branches; their records say so.
    zeta->setCheckState(0, Qt::Checked);
    // The tick was set on the tree widget, so this and the records read next show that a change
    // made in the view reaches both the child items and the model that a run walks.
    EXPECT_EQ(zeta->child(0)->checkState(0), Qt::Checked);
    Pairs records;
    for (int i = 0; i < dialog->model().count(); ++i)
        if (const TRecordEmp* r = dialog->model().record(i); r && r->selected)
            records.emplace_back(r->id_empresa, r->id_filial);
    EXPECT_EQ(records, (Pairs{{81, 1}, {81, 2}}));
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(walk(&dialog->model(), 81, 2), (Pairs{{81, 1}, {81, 2}}));

    // Shown again: the same ticks, and not one statement runs.
    TsysDlgSelManyEmp* kept = dialog.get();
    // The counters are read right before the second call, so whatever it executes, even a
    // transaction without a statement, shows up as a difference.
    const long executes = conn.counters().executes;
    const long transactions = conn.counters().transactions;
    // The pointer is no longer null, so the call shows the dialog it holds again. Refilling the
    // tree would lose the tick on branch 1, because a fill ticks the current branch alone.
    CriaSelManyEmp(dialog, conn, kUser, 81, 2);
    EXPECT_EQ(dialog.get(), kept);
    EXPECT_EQ(conn.counters().executes, executes);
    EXPECT_EQ(conn.counters().transactions, transactions);
    // Counting parents before children, 2 is ALFA, 3 its depot, 4 ZETA, and 5 and 6 the branches
    // of ZETA.
    EXPECT_EQ(dialog->node(5)->text(0), "1 - MATRIZ[00081]");
    EXPECT_EQ(dialog->node(5)->checkState(0), Qt::Checked);
    EXPECT_EQ(dialog->node(3)->checkState(0), Qt::Unchecked);

    // "Selecionar Todas", then every tick off.
    all->setCheckState(0, Qt::Checked);
    // The run follows the tree, so ALFA's depot comes before the current branch's company; the
    // current pair has no priority.
    EXPECT_EQ(walk(&dialog->model(), 81, 2), (Pairs{{82, 2}, {81, 1}, {81, 2}}));
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(dialog->ExisteSelecao());
    EmpresaCursor cursor;
    EXPECT_THROW(ProximaEmpresa(dialog.get(), cursor, 81, 2), SelecaoEmpresaError);
}

// A caller's transaction is neither committed nor ended by the reading.
TEST_F(SelManyEmpDatabase, TheReadingLeavesTheCallersTransactionOpen)
{
    conn.startTransactionIfNone();
    conn.execute("INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (84, 'NAO GRAVADA')");
    std::unique_ptr<TsysDlgSelManyEmp> dialog;
    CriaSelManyEmp(dialog, conn, kUser, 81, 1);
    EXPECT_TRUE(conn.inTransaction());
    // This is what tells the two outcomes apart: had the reading committed, company 84 would
    // survive the rollback and the count below would be 1.
    conn.rollbackIfActive();
    EXPECT_EQ(conn.selectOne("select count(*) from EMPRESA where ID_EMPRESA = 84").at(0).toInt(), 0);
}

// A user who may browse nothing, and a reading that fails.
TEST_F(SelManyEmpDatabase, NoBranchGivesTheHeadingsAndAFailedReadingKeepsNoDialog)
{
    std::unique_ptr<TsysDlgSelManyEmp> dialog;
    // User 51 has no row in ACESSOEMPRESA, which counts the same as a right of 'N': the dialog is
    // still created, with its two headings and nothing below them.
    CriaSelManyEmp(dialog, conn, kUser + 1, 81, 1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->model().count(), 2);
    EXPECT_EQ(dialog->EmpList()->topLevelItem(0)->child(0)->childCount(), 0);
    EmpresaCursor cursor;
    EXPECT_THROW(ProximaEmpresa(dialog.get(), cursor, 81, 1), SelecaoEmpresaError);

    db::Connection empty;
    empty.open(test::emptyDatabase());
    std::unique_ptr<TsysDlgSelManyEmp> none;
    EXPECT_THROW(CriaSelManyEmp(none, empty, kUser, 81, 1), db::Error);
    // The pointer is left null when the reading throws, so a caller cannot take a half-filled tree
    // for a selection. The transaction has to be closed on this path too, as the next check shows.
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(empty.inTransaction());
    // Without a dialog the run is the current pair.
    EXPECT_EQ(walk(nullptr, 81, 1), (Pairs{{81, 1}}));
}

}  // namespace
