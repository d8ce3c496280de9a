#pragma once
// The base of every report form: the print, edit and close buttons, the
// output menu (screen, printer and nine export kinds), the text mode for
// dot-matrix printers, the binding of the form's template in the reports
// folder and the three steps the forms override: PrepareReport before a
// print, AfterPrint after a print made from the preview window, and
// PrintTextMode instead of the template in text mode.

#include "report/report.h"
#include "report/text_printer.h"
#include "utils/sys_format.h"

#include <QIcon>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

namespace fiscal::core {

class TsysControl;

// The operating system's separators, kept by the main window when the
// program starts; they are in force while a report form is open. Until the
// main window keeps them they are the Brazilian ones, so that nothing
// depends on the machine's locale.
Separators systemSeparators();
void setSystemSeparators(Separators separators);

// Asks where an export goes, from the suggested path (the template's name
// in the folder used last, at first the user's documents folder); empty
// when the user gives up. The save dialog unless another is put (tests put
// their own); an empty chooser puts the dialog back.
using ExportFileChooser = std::function<QString(QWidget* parent, const QString& suggested, const QString& filter)>;
void setExportFileChooser(ExportFileChooser chooser);
// The folder the next export is suggested in.
QString lastExportFolder();
void setLastExportFolder(const QString& folder);

// The reports folder of the settings (the installation's
// Zoltu<system>/Reports/ unless they name another), ending with "/".
QString ReportsFolderOf(TsysControl& settings);

class TsysFormReport : public QWidget {
    Q_OBJECT
public:
    explicit TsysFormReport(TsysControl& settings, QWidget* parent = nullptr);
    ~TsysFormReport() override;

    // The report form created last, while it is open.
    static TsysFormReport* CurrentReportForm();

    // Binds the form's report (not owned): its template becomes the file
    // of that name in the reports folder, and the screen is chosen.
    void SetReport(report::Report* bound);

    virtual void PrepareReport();
    virtual void AfterPrint() {}
    virtual void PrintTextMode() {}

    // Text-mode page header and footer of the text printer.
    virtual void def_NewPage();
    virtual void def_BeforeNewPage();

    void def_btnPrinterClick();
    void def_btnEditClick();

    // The tool-bar pictures, loaded once at creation; a second load throws
    // "LoadBitmaps: chamada invalida".
    void LoadBitmaps();
    void FreeBitmaps();
    const QList<QPair<QString, QIcon>>& bitmaps() const { return bitmaps_; }

    // The reports folder, ending with "/".
    QString reportsFolder() const;
    bool textMode() const;
    TsysControl& settings() const { return settings_; }

    report::Report* Report = nullptr;
    QString ExportFileName;
    // Page counter of the default text-mode header: 1 at the start of each
    // text-mode job.
    int PageNumber = 0;
    QString HeaderTitle;
    QString HeaderCompany;
    report::TextPrinter def_TextPrint;

    // Widgets derived forms and tests reach by these names.
    QLabel* def_labComentario = nullptr;
    QLabel* def_labDescComentario = nullptr;
    QToolButton* def_btnPrinter = nullptr;
    QToolButton* def_btnEdit = nullptr;
    QCheckBox* chkModoTexto = nullptr;
    QToolButton* mnuDevice = nullptr;
    QToolButton* def_btnCancelar = nullptr;
    QToolButton* def_btnHelp = nullptr;
    QMenu* popmnuDevice = nullptr;
    QMenu* mnuTipoImpressora = nullptr;
    QAction* mnuRTF = nullptr;
    QAction* mnuHTML = nullptr;
    QAction* mnuCSS2 = nullptr;
    QAction* mnuBMP = nullptr;
    QAction* mnuJPEG = nullptr;
    QAction* mnuLotus = nullptr;
    QAction* mnuQuattro = nullptr;
    QAction* mnuExcel = nullptr;
    QAction* mnuPDF = nullptr;
    QAction* mnuScreen = nullptr;
    QAction* mnuPrinter = nullptr;
    QList<QAction*> printerKinds;   // by tag: Epson, Gráfico, HP, Personalizado, Rima

    // The area below the tool bar where a derived form puts its controls.
    QWidget* body() const { return body_; }

signals:
    void closed(fiscal::core::TsysFormReport* form);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void chooseDevice(QAction* item);
    void textModeToggled(bool on);
    QList<QAction*> exportItems() const;
    // Runs a step of the form, showing its failure in the error box.
    void guarded(const std::function<void()>& step);

    TsysControl& settings_;
    QList<QPair<QString, QIcon>> bitmaps_;
    bool bitmapsLoaded_ = false;
    QWidget* body_ = nullptr;
    bool closing_ = false;
};

}  // namespace fiscal::core
