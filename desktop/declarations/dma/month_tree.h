#pragma once
// The pieces the windows of the declarations with a month tree (DMA, DME)
// share: the "Relação de Meses" tree with its state images, and the money
// edits' text.

#include "dma/dma_form.h"

#include <QIcon>
#include <optional>

class QHBoxLayout;
class QString;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace fiscal::core {
class TsysFormReport;
}

namespace fiscal::dma {

// The state images: 0 not assessed, 1 partly, 2 assessed.
QIcon declarationStateIcon(int state);

// "Relação de Meses", "Janeiro" ... "Dezembro", a "Mensal" child under each
// month that can be declared, with the images.
void buildMonthTree(QTreeWidget* tree, const std::array<DmaMonth, 12>& months);
void showMonthStates(QTreeWidget* tree, const std::array<DmaMonth, 12>& months);
// "TreeViewMeses", at the left of the window's body.
QTreeWidget* addMonthTree(QWidget* body, QHBoxLayout* row);
// The window writes a file and nothing else: the device menu fixed on
// deviceText, no template editing nor text mode, and the print button
// reading "&Gerar Disco" (connected by the window).
void fileOnlyOutput(core::TsysFormReport& form, const QString& deviceText);

// The month of a "Mensal" node (1 to 12), 0 for any other node.
int monthOfNode(const QTreeWidgetItem* item);

// "1.234,56".
QString moneyText(Currency v);
// "1.234,56", "1234,56" or "1234.56"; nothing for what is no amount.
std::optional<Currency> parseMoney(QString text);

}  // namespace fiscal::dma
