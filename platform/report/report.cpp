/*
 * Turns a bound template into pages and sends them to the output chosen by name. print() resolves
 * the device, generate() lays the document out, and the result goes to a preview window, the
 * printer or an export writer. The template is loaded at the first layout unless one is already
 * there, and the printer is created at first use. printWithDialog() and exportDocument() take a
 * finished document and need no Report.
 */
#include "report/report.h"

#include "report/preview_window.h"
#include "report/report_export.h"

#include <QPrintDialog>
#include <QPrinter>

namespace fiscal::report {

QString deviceTypeName(Device d)
{
    switch (d) {
    case Device::Screen: return QStringLiteral("Screen");
    case Device::Printer: return QStringLiteral("Printer");
    case Device::Rtf: return QStringLiteral("RTFFile");
    case Device::Html: return QStringLiteral("HTMLFile");
    case Device::Css2: return QStringLiteral("CSS2File");
    case Device::Graphic: return QStringLiteral("GraphicFile");
    case Device::Lotus: return QStringLiteral("LotusFile");
    case Device::Quattro: return QStringLiteral("QuattroFile");
    case Device::Excel: return QStringLiteral("ExcelFile");
    case Device::Pdf: return QStringLiteral("PDFFile");
    }
    return {};
}

std::optional<Device> deviceFromName(const QString& name)
{
    // The reverse of deviceTypeName(): "pdffile" gives Pdf. A device added to the enum but not to
    // this list would have a name that is never recognised.
    for (Device d : {Device::Screen, Device::Printer, Device::Rtf, Device::Html, Device::Css2, Device::Graphic,
                     Device::Lotus, Device::Quattro, Device::Excel, Device::Pdf})
        if (deviceTypeName(d).compare(name, Qt::CaseInsensitive) == 0) return d;
    return std::nullopt;
}

Report::Report(QObject* parent) : QObject(parent) {}
// Defined here because the unique_ptr needs the complete QPrinter to delete it.
Report::~Report() = default;

PreviewWindow* Report::lastPreview() const { return lastPreview_.data(); }

void Report::loadTemplate()
{
    // Qualified, since the plain name would find this member. A load that throws leaves loaded_ as
    // it was.
    template_ = report::loadTemplate(templateFile_);
    loaded_ = true;
}

QPrinter& Report::printer()
{
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

Document Report::generate()
{
    if (!loaded_) loadTemplate();
    // Read once per layout, so the printed date and time agree on all pages of one document.
    bindings_.printTime = clock_ ? clock_() : QDateTime::currentDateTime();
    return layoutReport(template_, bindings_);
}

bool printWithDialog(const Document& doc, QPrinter& p, bool showDialog, QWidget* dialogParent)
{
    if (showDialog) {
        QPrintDialog dialog(&p, dialogParent);
        // An empty document still offers the range 1 to 1.
        dialog.setMinMax(1, std::max<int>(1, doc.pages.size()));
        if (dialog.exec() != QDialog::Accepted) return false;
        printDocument(doc, p, p.fromPage(), p.toPage());
        return true;
    }
    printDocument(doc, p);
    return true;
}

bool Report::printOnPrinter(const Document& doc, QWidget* dialogParent)
{
    return printWithDialog(doc, printer(), showPrintDialog_, dialogParent);
}

void exportDocument(const Document& doc, Device device, const QString& fileName, const PdfInfo& info)
{
    switch (device) {
    case Device::Pdf: writePdf(doc, fileName, info); break;
    case Device::Html: writeHtml(doc, fileName); break;
    case Device::Css2: writeCssHtml(doc, fileName); break;
    case Device::Rtf: writeRtf(doc, fileName); break;
    case Device::Graphic: writePicture(doc, fileName); break;
    case Device::Excel: writeSpreadsheet(doc, fileName, SheetKind::Excel); break;
    case Device::Lotus: writeSpreadsheet(doc, fileName, SheetKind::Lotus); break;
    case Device::Quattro: writeSpreadsheet(doc, fileName, SheetKind::Quattro); break;
    case Device::Screen:
    case Device::Printer:
        break;
    }
}

PreviewWindow* Report::print()
{
    const auto device = deviceFromName(deviceType_);
    // Checked before the layout, so an unknown name runs none of the form's callbacks.
    if (!device) throw ReportError(QStringLiteral("Dispositivo de impressão desconhecido \"%1\".").arg(deviceType_));
    const Document doc = generate();
    switch (*device) {
    case Device::Screen: {
        auto* w = new PreviewWindow(doc, this);
        // The window gets its own copy of the callback, so one set later on the report does not
        // reach it.
        w->setAfterPrint(afterPreviewPrint_);
        lastPreview_ = w;
        w->show();
        // Emitted after lastPreview_ is set, so a slot can already ask for it.
        emit previewOpened(w);
        return w;
    }
    case Device::Printer:
        printOnPrinter(doc);
        return nullptr;
    default:
        if (!allowPrintToFile_ || textFileName_.isEmpty())
            throw ReportError(QStringLiteral("Nenhum arquivo foi indicado para a exportação do relatório."));
        exportDocument(doc, *device, textFileName_, pdfInfo_);
        return nullptr;
    }
}

}  // namespace fiscal::report
