/*
 * Builds the multiple-selection dialog over a small table in an empty database and compares what
 * its tree shows with what its model reports. The tests go through the fixture's create(), tick
 * tree items and read the result back as keys or node states. The inserts and the dialog's query
 * share one connection, so a test can also see how filling the dialog treats a transaction that is
 * already open, and what is left behind when the query fails.
 */
#include "dialogs/sel_many.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace fiscal;
using namespace fiscal::core;

namespace {

class SelMany : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.open(test::emptyDatabase());
        conn.executeRaw(QStringLiteral(
            "create table pessoa (id_pessoa integer not null primary key, re_nome varchar(60), "
            "re_desde date, re_limite numeric(15,2))"));
        // The keys 7, 3, 12 follow the name order but not the numeric order, so a key list in tree
        // order cannot be mistaken for a sorted one.
        add(7, "Ação Ltda", QDate(2024, 2, 1), "1500.50");
        add(3, "Beta", QDate(2023, 12, 31), "0");
        add(12, "Gama", QDate(), "12.25");
    }
    // `limit` must be text that Currency::parse accepts, with a decimal point, because the parsed
    // value is dereferenced directly. An empty QDate stores a null date, as for Gama.
    void add(int id, const char* name, QDate since, const char* limit)
    {
        conn.execute(QStringLiteral("insert into pessoa values (:ID, :NOME, :DESDE, :LIMITE)"),
                     {{QStringLiteral("ID"), id},
                      {QStringLiteral("NOME"), QString::fromUtf8(name)},
                      {QStringLiteral("DESDE"), since},
                      {QStringLiteral("LIMITE"), *Currency::parse(QString::fromUtf8(limit))}});
    }
    // `where` goes in front of the order by, so it must be a whole clause or empty. The pointer
    // passed in decides between building a dialog and reusing one.
    void create(std::unique_ptr<SelManyDialog>& dlg, const QString& where = {})
    {
        CreateSelMany(dlg, conn,
                      QStringLiteral("select id_pessoa, re_nome, re_desde, re_limite from pessoa ") + where +
                          QStringLiteral(" order by re_nome"),
                      {}, QStringLiteral("ID_PESSOA"), QStringLiteral("RE_NOME;RE_DESDE; RE_LIMITE"));
    }
    db::Connection conn;
};

TEST_F(SelMany, FillsTheTreeAndReadsTheTicksBack)
{
    std::unique_ptr<SelManyDialog> dlg;
    create(dlg);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), u"Seleção");
    EXPECT_EQ(dlg->heading()->text(), u"Selecionando Informações..");
    EXPECT_FALSE(dlg->cancelButton()->isVisibleTo(dlg.get()));
    EXPECT_EQ(dlg->okButton()->text(), u"&Ok");

    QTreeWidget* tree = dlg->selList();
    dlg->show();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), u"Informações");
    QTreeWidgetItem* all = dlg->selectAllNode();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(0), u"Selecionar Tudo");
    ASSERT_EQ(all->childCount(), 3);
    // The fields are joined by " - " in the order of the field list; 1500.50 loses its last zero
    // and takes a decimal comma.
    EXPECT_EQ(all->child(0)->text(0), u"Ação Ltda - 01/02/2024 - 1500,5");
    EXPECT_EQ(all->child(1)->text(0), u"Beta - 31/12/2023 - 0");
    EXPECT_EQ(all->child(2)->text(0), u"Gama -  - 12,25");  // a null shows as nothing

    // Nodes as the tree numbers them: two headings, then the rows.
    EXPECT_EQ(dlg->model().nodeCount(), 5);
    EXPECT_EQ(dlg->GetRecord(0), nullptr);
    EXPECT_EQ(dlg->GetRecord(1), nullptr);
    ASSERT_NE(dlg->GetRecord(2), nullptr);
    EXPECT_EQ(dlg->GetRecord(2)->key, u"7");
    EXPECT_FALSE(dlg->AnySelected());

    // Beta is child 1, hence node 3 after the two headings (child index + 2). Its key happens to
    // be 3 as well.
    all->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(dlg->IsSelected(3));
    EXPECT_FALSE(dlg->IsSelected(2));
    EXPECT_TRUE(dlg->AnySelected());
    EXPECT_EQ(dlg->model().selectedKeys(), QStringList{QStringLiteral("3")});

    // "Selecionar Tudo" ticks every row through the tree.
    all->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dlg->model().selectedKeys(), (QStringList{"7", "3", "12"}));
    all->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(dlg->model().selectedKeys(), (QStringList{"3", "12"}));
    all->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(dlg->AnySelected());
    // The rows lie two levels below the root, so this tick has to pass through "Selecionar Tudo"
    // to reach them.
    root->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dlg->model().selectedKeys().size(), 3);
    dlg->hide();
}

TEST_F(SelMany, AnEmptyQueryShowsOnlyTheHeadings)
{
    std::unique_ptr<SelManyDialog> dlg;
    create(dlg, QStringLiteral("where id_pessoa < 0"));
    EXPECT_EQ(dlg->selList()->topLevelItemCount(), 1);
    EXPECT_EQ(dlg->selectAllNode()->childCount(), 0);
    EXPECT_EQ(dlg->model().nodeCount(), 2);
    // A ticked heading is no selection in itself: without rows below it nothing counts as
    // selected.
    dlg->selectAllNode()->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(dlg->AnySelected());
}

TEST_F(SelMany, AKeptDialogIsReusedAndNotFilledAgain)
{
    std::unique_ptr<SelManyDialog> dlg;
    create(dlg);
    SelManyDialog* first = dlg.get();
    dlg->selectAllNode()->child(2)->setCheckState(0, Qt::Checked);
    // Delta would sort before Gama and become child 2, so a refill would show as four rows.
    add(20, "Delta", QDate(2025, 1, 1), "1");
    create(dlg);
    EXPECT_EQ(dlg.get(), first);
    EXPECT_EQ(dlg->selectAllNode()->childCount(), 3);
    EXPECT_EQ(dlg->model().selectedKeys(), QStringList{QStringLiteral("12")});
}

TEST_F(SelMany, ReadingLeavesTheCallersTransactionOpen)
{
    ASSERT_TRUE(conn.startTransactionIfNone());
    add(30, "Épsilon", QDate(2025, 5, 5), "2");
    std::unique_ptr<SelManyDialog> dlg;
    create(dlg);
    EXPECT_EQ(dlg->selectAllNode()->childCount(), 4);  // sees the caller's own work
    EXPECT_TRUE(conn.inTransaction());
    conn.rollbackIfActive();
    // The row is gone after the rollback, which proves that filling the dialog did not commit the
    // caller's insert.
    EXPECT_TRUE(conn.selectAll(QStringLiteral("select * from pessoa where id_pessoa = 30")).empty());
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(SelMany, AFailingQueryRaisesAndEndsOnlyItsOwnTransaction)
{
    std::unique_ptr<SelManyDialog> dlg;
    // The dialog already exists when the query throws, so a non-null pointer does not mean it has
    // data; isFilled() tells the difference.
    EXPECT_THROW(CreateSelMany(dlg, conn, QStringLiteral("select * from nao_existe"), {}, QStringLiteral("ID"),
                               QStringLiteral("NOME")),
                 db::Error);
    EXPECT_FALSE(conn.inTransaction());
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(dlg->isFilled());
}

}  // namespace
