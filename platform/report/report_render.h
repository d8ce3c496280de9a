#pragma once
// Drawing laid-out pages: the screen preview, the printer, PDF and picture
// files all go through paintPage.

#include "report/report_document.h"

#include <QPainter>

class QPrinter;

namespace fiscal::report {

// Draws one page with the given scale (device pixels per millimetre),
// the page's top-left corner at the painter's origin.
void paintPage(QPainter& painter, const Document& doc, int page, double pixelsPerMm);
QImage pageImage(const Document& doc, int page, double dotsPerInch);

// Prints every page (or the pages first..last, 1-based) on the printer.
// Throws ReportError when the printer cannot be started.
void printDocument(const Document& doc, QPrinter& printer, int first = 0, int last = 0);

struct PdfInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
};
// Throws ReportError when the file cannot be written.
void writePdf(const Document& doc, const QString& fileName, const PdfInfo& info);
// The document info of a PDF file gains the author and subject (and the
// other fields again) by an incremental update at its end.
void setPdfInfo(const QString& fileName, const PdfInfo& info);

// All pages one below the other in one picture; the format follows the
// extension (".BMP" 8-bit colour-mapped, ".JPG" / ".JPEG" JPEG).
void writePicture(const Document& doc, const QString& fileName, double dotsPerInch = 96);

}  // namespace fiscal::report
