#pragma once
// Export files written from laid-out pages: HTML (tables), HTML with CSS
// (positioned boxes), RTF (positioned frames) and three spreadsheet kinds
// (Excel BIFF2 ".XLS", Lotus 1-2-3 ".WK1", Quattro Pro for DOS ".WQ1").
// Every writer throws ReportError when the file cannot be written.

#include "report/report_document.h"

namespace fiscal::report {

void writeHtml(const Document& doc, const QString& fileName);
void writeCssHtml(const Document& doc, const QString& fileName);
void writeRtf(const Document& doc, const QString& fileName);

enum class SheetKind { Excel, Lotus, Quattro };
void writeSpreadsheet(const Document& doc, const QString& fileName, SheetKind kind);

// The texts of the pages on a grid of rows and columns: rows are the
// distinct text lines of each page, top to bottom and page after page;
// columns the distinct anchors (left, centre or right edge by alignment)
// of the whole document, left to right.
struct SheetCell {
    int row = 0;
    int column = 0;
    QString text;
    QVariant value;       // numeric when the text shows a number
    Qt::Alignment align = Qt::AlignLeft;
    const DrawOp* op = nullptr;
};
struct SheetGrid {
    int rows = 0;
    int columns = 0;
    QVector<SheetCell> cells;   // by row, then column
    QVector<int> pageFirstRow;  // first row of each page
};
SheetGrid buildGrid(const Document& doc);

}  // namespace fiscal::report
