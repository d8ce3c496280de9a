#pragma once
// A report: its template file, the form's data sets, variables and band
// events, and the output it goes to. The form that binds a report keeps
// it; a report never reaches back into its form except through the
// callbacks the form gave it.

#include "report/report_engine.h"
#include "report/report_render.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QPrinter;

namespace fiscal::report {

class PreviewWindow;

// Device type names as the forms keep them.
enum class Device { Screen, Printer, Rtf, Html, Css2, Graphic, Lotus, Quattro, Excel, Pdf };
QString deviceTypeName(Device d);  // "Screen", "Printer", "RTFFile", "HTMLFile", "CSS2File", "GraphicFile", ...
std::optional<Device> deviceFromName(const QString& name);

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    const QString& templateFile() const { return templateFile_; }
    void setTemplateFile(const QString& fileName) { templateFile_ = fileName; }
    // Reads the template file again. Throws ReportError.
    void loadTemplate();
    void setTemplate(Template t) { template_ = std::move(t); loaded_ = true; }
    bool hasTemplate() const { return loaded_; }
    const Template& templ() const { return template_; }

    void setDataSet(const QString& pipeline, const DataSet* data) { bindings_.dataSets.insert(pipeline.toUpper(), data); }
    void setVariable(const QString& name, std::function<QVariant(LayoutContext&)> fn) { bindings_.variables.insert(name, std::move(fn)); }
    // A band's event or after-event, by the name the template gives it.
    void setBandEvent(const QString& name, std::function<void(LayoutContext&)> fn) { bindings_.bandEvents.insert(name, std::move(fn)); }
    void setMasterRecordChanged(std::function<void(int)> fn) { bindings_.masterRecordChanged = std::move(fn); }
    void setSeparators(NumberSeparators s) { bindings_.separators = s; }
    NumberSeparators separators() const { return bindings_.separators; }
    // The clock of the printed date and time (tests fix it).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    const QString& deviceType() const { return deviceType_; }
    void setDeviceType(const QString& name) { deviceType_ = name; }
    bool allowPrintToFile() const { return allowPrintToFile_; }
    void setAllowPrintToFile(bool on) { allowPrintToFile_ = on; }
    const QString& textFileName() const { return textFileName_; }
    void setTextFileName(const QString& f) { textFileName_ = f; }
    PdfInfo& pdfInfo() { return pdfInfo_; }

    // The printer of this report (the system's default until changed);
    // tests point it at a file.
    QPrinter& printer();
    // Whether printing asks first with the print dialog.
    bool showPrintDialog() const { return showPrintDialog_; }
    void setShowPrintDialog(bool on) { showPrintDialog_ = on; }

    // Run after a print made from a preview window of this report.
    void setAfterPreviewPrint(std::function<void()> fn) { afterPreviewPrint_ = std::move(fn); }
    const std::function<void()>& afterPreviewPrint() const { return afterPreviewPrint_; }

    // Lays the report out now (the template must be loaded).
    Document generate();
    // Prints to the device chosen: the screen opens a preview window (not
    // modal, freed when closed) and returns it; the printer prints; an
    // export device writes the text file name. Throws ReportError.
    PreviewWindow* print();
    // The last preview window opened, while it is open.
    PreviewWindow* lastPreview() const;

    // Prints a laid-out document on this report's printer, after the print
    // dialog when it is on; false when the user cancelled it.
    bool printOnPrinter(const Document& doc, QWidget* dialogParent = nullptr);

signals:
    void previewOpened(fiscal::report::PreviewWindow* window);

private:
    QString templateFile_;
    Template template_;
    bool loaded_ = false;
    Bindings bindings_;
    std::function<QDateTime()> clock_;
    QString deviceType_ = QStringLiteral("Screen");
    bool allowPrintToFile_ = false;
    QString textFileName_;
    PdfInfo pdfInfo_;
    std::unique_ptr<QPrinter> printer_;
    bool showPrintDialog_ = true;
    std::function<void()> afterPreviewPrint_;
    QPointer<PreviewWindow> lastPreview_;
};

// Prints on the printer, after the print dialog when asked; false when
// the user cancelled it. Throws ReportError.
bool printWithDialog(const Document& doc, QPrinter& printer, bool showDialog, QWidget* dialogParent = nullptr);

// Writes an export file of the device; the picture format follows the
// file's extension. Throws ReportError.
void exportDocument(const Document& doc, Device device, const QString& fileName, const PdfInfo& info);

}  // namespace fiscal::report
