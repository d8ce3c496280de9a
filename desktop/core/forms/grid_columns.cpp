/*
 * Sizes each column to its contents up to a cap, but never below its title.
 */
#include "forms/grid_columns.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace fiscal::core {

void FitColumnsToTitles(QTableWidget* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    const int widest = grid->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int title = header->sectionSizeHint(c);
        grid->resizeColumnToContents(c);
        // The title wins over the cap: cap 280 and title 300 give 300.
        grid->setColumnWidth(c, std::max(title, std::min(grid->columnWidth(c), widest)));
    }
}

}  // namespace fiscal::core
