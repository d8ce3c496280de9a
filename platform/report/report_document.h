#pragma once
// A report laid out in pages: what every output (screen, printer, files)
// draws. Positions are millimetres from the page's top-left corner.

#include "report/report_template.h"

#include <QImage>
#include <QVariant>
#include <QVector>

namespace fiscal::report {

struct DrawOp {
    enum Kind { Text, Line, Box, Image } kind = Text;
    QRectF rect;          // for a line: from topLeft to bottomRight
    QString text;
    QVariant value;       // the number behind a text, for spreadsheets
    FontStyle font;
    Qt::Alignment align = Qt::AlignLeft;
    double penWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
    QImage image;
};

struct Page {
    QVector<DrawOp> ops;
};

struct Document {
    QString title;
    QSizeF pageSize{210, 297};
    QVector<Page> pages;
};

}  // namespace fiscal::report
