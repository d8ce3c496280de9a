/*
 * Builds the month tree, paints its state images and converts amounts to and from their text.
 * buildMonthTree() stores a month number only on the "Mensal" nodes, and monthOfNode() reads it
 * back to tell what was picked. showMonthStates() matches nodes to months by position, so the tree
 * must keep the order in which buildMonthTree() added them.
 */
#include "dma/month_tree.h"

#include "report/sys_report.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>

namespace fiscal::dma {

namespace {

const char* const kMonthNames[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                     "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

constexpr int kRoleMonth = Qt::UserRole + 1;

}  // namespace

QIcon declarationStateIcon(int state)
{
    static const QColor colours[3] = {QColor(200, 40, 40), QColor(230, 170, 20), QColor(30, 150, 60)};
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The clamp keeps the index inside the three colours: a state of -1 paints as 0 and a state of
    // 5 as 2.
    g.setBrush(colours[std::clamp(state, 0, 2)]);
    g.setPen(Qt::NoPen);
    g.drawEllipse(1, 1, 12, 12);
    return QIcon(p);
}

void buildMonthTree(QTreeWidget* tree, const std::array<DmaMonth, 12>& months)
{
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList{QStringLiteral("Relação de Meses")});
    for (const DmaMonth& m : months) {
        // m.month must be from 1 to 12, as it indexes the twelve names without a check.
        auto* node = new QTreeWidgetItem(root, QStringList{QString::fromUtf8(kMonthNames[m.month - 1])});
        node->setData(0, kRoleMonth, 0);
        if (m.declarable) {
            auto* mensal = new QTreeWidgetItem(node, QStringList{QStringLiteral("Mensal")});
            mensal->setData(0, kRoleMonth, m.month);
            // Every "Mensal" in sight: the month is picked with one click.
            node->setExpanded(true);
        }
    }
    root->setExpanded(true);
    showMonthStates(tree, months);
}

void showMonthStates(QTreeWidget* tree, const std::array<DmaMonth, 12>& months)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root) return;
    root->setIcon(0, declarationStateIcon(monthsRootState(months)));
    for (int i = 0; i < root->childCount() && i < 12; ++i) {
        const DmaMonth& m = months[i];
        root->child(i)->setIcon(0, declarationStateIcon(m.state));
        // The month node shows the state of the whole month and its "Mensal" child the tax state.
        // A month that is not declarable has no child, hence the test.
        if (root->child(i)->childCount() > 0) root->child(i)->child(0)->setIcon(0, declarationStateIcon(m.taxState));
    }
}

int monthOfNode(const QTreeWidgetItem* item)
{
    // The root never gets this role, and its missing value converts to 0, as for a null item.
    return item ? item->data(0, kRoleMonth).toInt() : 0;
}

QString moneyText(Currency v)
{
    return v.format(2, u',', u'.');
}

std::optional<Currency> parseMoney(QString text)
{
    text = text.trimmed();
    if (text.isEmpty()) return Currency();
    // Dots are thousands separators only when a comma is present: "1.234,56" becomes "1234,56" and
    // then "1234.56", while "1234.56" goes to the parser unchanged.
    if (text.contains(u',')) text = text.remove(u'.').replace(u',', u'.');
    return Currency::parse(text);
}

QTreeWidget* addMonthTree(QWidget* body, QHBoxLayout* row)
{
    auto* tree = new QTreeWidget(body);
    tree->setObjectName(QStringLiteral("TreeViewMeses"));
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(190);
    tree->setMaximumWidth(240);
    row->addWidget(tree);
    return tree;
}

void fileOnlyOutput(core::TsysFormReport& form, const QString& deviceText)
{
    form.mnuDevice->setText(deviceText);
    form.mnuDevice->setEnabled(false);
    form.def_btnEdit->setEnabled(false);
    form.chkModoTexto->hide();
    // Drops every connection from the button to the form, so the window must connect its own
    // handler after this call or lose it too.
    form.def_btnPrinter->disconnect(&form);
    form.def_btnPrinter->setText(QStringLiteral("&Gerar Disco"));
    form.def_btnPrinter->setToolTip(QStringLiteral("Gerar Disco"));
    // The picture alone does not say that the button writes the file.
    form.def_btnPrinter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

}  // namespace fiscal::dma
