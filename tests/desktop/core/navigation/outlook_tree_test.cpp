// The side navigator built from a small menu of security items, and the
// hint panel's caption.
#include "navigation/outlook_tree.h"

#include "mainwin/menu_security.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fiscal::core;

namespace {

struct Menu {
    // Parent of the items and submenus created below, so they are all destroyed with the bar.
    QMenuBar bar;
    QMenu* menus[8] = {};
    int menuCount = 0;

    // A null parent puts the item on the bar itself, since qobject_cast of a null pointer gives
    // null. The default rights of 3 make an item usable; the tests pass 0 for one the user may not
    // use.
    TMenuSecurity* item(QWidget* parentMenu, const QString& caption, int rights = 3)
    {
        auto* a = new TMenuSecurity(caption, &bar);
        a->SetOptions(rights);
        if (auto* m = qobject_cast<QMenu*>(parentMenu))
            m->addAction(a);
        else
            bar.addAction(a);
        return a;
    }
    QMenu* submenu(TMenuSecurity* item)
    {
        // QAction::setMenu does not take ownership, so the submenu needs the bar as its parent to
        // be freed.
        auto* m = new QMenu(item->text(), &bar);
        item->setMenu(m);
        return m;
    }
};

// Writes the tree as text: children are indented by two blanks, and " *" marks a node with a menu
// item behind it, as opposed to a mere group. Only two levels are read, which is as deep as the
// expected trees go.
QStringList treeLines(QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        out << top->text(0) + (TOutlookTreeView::nodeItem(top) ? QStringLiteral(" *") : QString());
        for (int j = 0; j < top->childCount(); ++j)
            out << QStringLiteral("  ") + top->child(j)->text(0)
                       + (TOutlookTreeView::nodeItem(top->child(j)) ? QStringLiteral(" *") : QString());
    }
    return out;
}

class Navigator : public ::testing::Test {
protected:
    // One menu with each case the navigator has to tell apart: usable items, an item without
    // rights, hidden items, a separator, an action that is no security item, nested submenus, and
    // a top item blocked by its own rights although its entry is allowed.
    void SetUp() override
    {
        cadastro = m.item(nullptr, QStringLiteral("&Cadastro"));
        QMenu* c = m.submenu(cadastro);
        entradas = m.item(c, QStringLiteral("&Entradas"));
        c->addSeparator();
        // A submenu whose entries are all hidden is a command node.
        TMenuSecurity* empty = m.item(c, QStringLiteral("Vazio"));
        m.item(m.submenu(empty), QStringLiteral("Oculto"))->setVisible(false);
        TMenuSecurity* livros = m.item(c, QStringLiteral("Li&vros"));
        QMenu* l = m.submenu(livros);
        m.item(l, QStringLiteral("Entradas (ICMS)"));
        TMenuSecurity* apur = m.item(l, QStringLiteral("Apuração"));
        m.item(m.submenu(apur), QStringLiteral("ICMS"));
        m.item(l, QStringLiteral("Sem direito"), 0);
        c->addAction(QStringLiteral("Plano"));
        m.item(c, QStringLiteral("Escondido"))->setVisible(false);
        m.item(c, QStringLiteral("Fórmulas"));

        movimento = m.item(nullptr, QStringLiteral("Movimentação"), 0);
        m.item(m.submenu(movimento), QStringLiteral("Lançamentos"));
        QMenu* plain = m.bar.addMenu(QStringLiteral("Utilitários"));
        m.item(plain, QStringLiteral("Excluir"));
    }
    Menu m;
    TMenuSecurity* cadastro = nullptr;
    TMenuSecurity* entradas = nullptr;
    TMenuSecurity* movimento = nullptr;
    QToolBox box;
};

TEST_F(Navigator, NarrowScreensLeaveTheBarAsItIs)
{
    TOutlookTreeView view(&box);
    // One below the 1024 used in the next test: at this width no header is made and the menu bar
    // keeps its items.
    view.Build(&m.bar, 1023);
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(cadastro->isVisible());
}

TEST_F(Navigator, TreeFollowsTheMenuAfterTheRights)
{
    TOutlookTreeView view(&box);
    view.Build(&m.bar, 1024);
    ASSERT_EQ(box.count(), 2);  // the plain menu gets no header
    EXPECT_EQ(box.itemText(0), QStringLiteral("Cadastro"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("Movimentação"));
    EXPECT_EQ(box.widget(0)->objectName(), QStringLiteral("def_Header_1"));
    auto* tree = box.widget(0)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_1"));
    ASSERT_TRUE(tree);
    // Missing are the separator, "Sem direito" (rights 0), "Plano" (no security item) and
    // "Escondido" (hidden). The tree has two levels at most, so "Apuração", a submenu inside
    // "Livros", becomes a group of its own right after it. The mnemonic marks are gone: "Li&vros"
    // reads "Livros".
    EXPECT_EQ(treeLines(tree), (QStringList{
                                   QStringLiteral("Entradas *"),
                                   QStringLiteral("Vazio *"),
                                   QStringLiteral("Livros"),
                                   QStringLiteral("  Entradas (ICMS) *"),
                                   QStringLiteral("Apuração"),
                                   QStringLiteral("  ICMS *"),
                                   QStringLiteral("Fórmulas *"),
                               }));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    // A menu whose entries moved to the navigator disappears from the bar.
    EXPECT_FALSE(cadastro->isVisible());

    // The item the user may not use: an empty header, still in the menu.
    auto* blocked = box.widget(1)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_2"));
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->topLevelItemCount(), 0);
    EXPECT_TRUE(movimento->isVisible());
    EXPECT_EQ(box.currentWidget(), view.firstHeader());
    EXPECT_EQ(view.firstHeader(), box.widget(0));
}

// A plain submenu (no rights of its own) is a group of its entries; one
// whose entries are all hidden is left out.
TEST(NavigatorPlainSubmenu, IsAGroupOfItsEntries)
{
    Menu m;
    TMenuSecurity* reports = m.item(nullptr, QStringLiteral("Relatórios"));
    QMenu* r = m.submenu(reports);
    QMenu* books = r->addMenu(QStringLiteral("Registros Entrada/Saída"));
    m.item(books, QStringLiteral("Entradas ( ICMS / IPI )"));
    m.item(books, QStringLiteral("Sem direito"), 0);
    // Its only entry is hidden, so the group disappears. This differs from a submenu under a
    // security item, such as "Vazio" in the fixture, which remains as a command node.
    QMenu* hidden = r->addMenu(QStringLiteral("Listagens"));
    m.item(hidden, QStringLiteral("Oculta"))->setVisible(false);
    m.item(r, QStringLiteral("Sintegra"));
    QToolBox box;
    TOutlookTreeView view(&box);
    view.Build(&m.bar, 1366);
    auto* tree = box.widget(0)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_1"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(treeLines(tree), (QStringList{
                                   QStringLiteral("Registros Entrada/Saída"),
                                   QStringLiteral("  Entradas ( ICMS / IPI ) *"),
                                   QStringLiteral("Sintegra *"),
                               }));
}

TEST_F(Navigator, NodeClickRunsTheMenuItemAndARebuildReusesTheHeaders)
{
    TOutlookTreeView view(&box);
    view.Build(&m.bar, 1280);
    int runs = 0;
    QObject* sender = nullptr;
    QObject::connect(entradas, &QAction::triggered, entradas, [&] {
        ++runs;
        sender = entradas;
    });
    auto* tree = box.widget(0)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_1"));
    tree->setCurrentItem(tree->topLevelItem(0));
    // Works on the tree's current item and triggers the menu item behind it, so the connected slot
    // runs just as it would from the menu. The selection is cleared afterwards.
    TOutlookTreeView::NodeClick(tree);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sender, entradas);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    // A group node runs nothing.
    tree->setCurrentItem(tree->topLevelItem(2));
    // Top level node 2 is "Livros", after "Entradas" and "Vazio". It has no menu item behind it,
    // so the count stays at 1.
    TOutlookTreeView::NodeClick(tree);
    EXPECT_EQ(runs, 1);

    // Rights change: the next build empties and refills the same headers.
    movimento->SetOptions(3);
    // Reset comes before the second Build so that the trees start empty. The counts below show it:
    // still 2 headers and 7 lines, not 4 and 14.
    view.Reset();
    view.Build(&m.bar, 1280);
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(treeLines(tree).size(), 7);
    auto* second = box.widget(1)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_2"));
    EXPECT_EQ(treeLines(second), QStringList{QStringLiteral("Lançamentos *")});
    // With rights 3 its entry is now in the tree, so the item leaves the bar, where it had stayed
    // while blocked.
    EXPECT_FALSE(movimento->isVisible());
}

TEST(HintPanel, OneLineCaptionIsCutWithAnEllipsis)
{
    TFourthHintPanel panel;
    panel.resize(171, 36);
    const QString text = QStringLiteral("Informe o código fiscal da operação conforme a tabela oficial de CFOP");
    panel.setCaption(text);
    EXPECT_EQ(panel.shownCaption(), text);  // wrapped by default
    // A local copy of the options: the change below has no effect on the panel until setOptions
    // passes it back.
    TFourthHintPanelOptions options = panel.Options();
    options.WordWrap = false;
    panel.setOptions(options);
    EXPECT_TRUE(panel.shownCaption().endsWith(QChar(0x2026)));
    // Measured with the panel's own font, the shortened text, ellipsis included, must fit the
    // width left for the caption.
    EXPECT_LE(panel.fontMetrics().horizontalAdvance(panel.shownCaption()), panel.captionRect().width());
    // The caption starts after the picture and the right border.
    EXPECT_EQ(panel.captionRect().left(), 4 + panel.panelPicture().width() + 3);
}

}  // namespace
