#pragma once
// Column widths of the grids that list what a search found.

class QTableWidget;

namespace fiscal::core {

// Every column at least as wide as its title, so that no title is cut, and
// as wide as its widest cell up to about forty characters, so that one long
// name does not push the other columns out of sight.
void FitColumnsToTitles(QTableWidget* grid);

}  // namespace fiscal::core
