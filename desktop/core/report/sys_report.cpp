/*
 * Drives a report form from device choice to output. The constructor builds the buttons and the
 * device menu, and makes the form the current one with the system's number separators in force.
 * SetReport then ties a report to its template in the reports folder, and chooseDevice leaves the
 * chosen device's type name in the tooltip of mnuDevice. The print click reads that tooltip to
 * decide between the text printer, a direct print and an export that first asks for a file.
 * Closing the form puts back the separators of the settings.
 */
#include "report/sys_report.h"

#include "dialogs/message_boxes.h"
#include "report/template_editor.h"
#include "settings/sys_control.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

namespace fiscal::core {

namespace {

// File-level state shared by all report forms, so the functions below work without a form at hand.
Separators g_systemSeparators;
// A guarded pointer: it turns null by itself if the form is destroyed without passing through
// closeEvent.
QPointer<TsysFormReport> g_current;

// One line of the device menu. The extension carries its dot and is empty for screen and printer,
// which write no export file; text and caption are UTF-8 and are decoded as such.
struct DeviceItem {
    const char* name;
    const char* text;
    report::Device device;
    const char* extension;
    const char* caption;
};

// The position in this table is the key: each menu action stores its index as data and
// chooseDevice looks the entry up again. The order must match itemSlots in the constructor, with
// the nine exports first, then screen at 9 and printer at 10. BMP and JPEG share the Graphic
// device, so past that point only the extension of the file name tells them apart.
const DeviceItem kDevices[] = {
    {"mnuRTF", "&RTF (Word, Word Pad, StarOfice....)", report::Device::Rtf, ".RTF", "Imprimir para 'RTF'"},
    {"mnuHTML", "&HTML", report::Device::Html, ".HTML", "Imprimir para 'HTML'"},
    {"mnuCSS2", "&CSS2", report::Device::Css2, ".HTM", "Imprimir para 'HTM'"},
    {"mnuBMP", "&BMP", report::Device::Graphic, ".BMP", "Imprimir para 'BMP'"},
    {"mnuJPEG", "&JPEG", report::Device::Graphic, ".JPG", "Imprimir para 'JPG'"},
    {"mnuLotus", "&Lotus", report::Device::Lotus, ".WK1", "Imprimir para o 'Lotus'"},
    {"mnuQuattro", "&Quattro", report::Device::Quattro, ".WQ1", "Imprimir para o 'Quattro Pro'"},
    {"mnuExcel", "&Excel", report::Device::Excel, ".XLS", "Imprimir para o 'Excel'"},
    {"mnuPDF", "P&DF (Acrobat Reader)", report::Device::Pdf, ".PDF", "Imprimir para 'PDF'"},
    {"mnuScreen", "&Vídeo", report::Device::Screen, "", "Imprimir para o 'Vídeo'"},
    {"mnuPrinter", "&Impressora", report::Device::Printer, "", "Imprimir para 'Impressora'"},
};

QToolButton* toolButton(QWidget* parent, QLayout* layout, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

// Accepts both kinds of slash, so a Windows path is cut properly on other systems too: in
// "C:\Rel\vendas.rpt" the last slash is at 6 and the name starts at 7. Without a slash cut is -1
// and the whole string comes back.
QString fileNamePart(const QString& path)
{
    const int cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// Only the first character of each setting counts; an empty setting keeps the default that
// Separators starts with.
Separators programSeparatorsOf(const TsysControl& s)
{
    Separators sep;
    if (!s.decimalSeparator.isEmpty()) sep.decimal = s.decimalSeparator[0];
    if (!s.thousandSeparator.isEmpty()) sep.thousand = s.thousandSeparator[0];
    return sep;
}

ExportFileChooser g_exportChooser;
QString g_lastExportFolder;

QString askExportFile(QWidget* parent, const QString& suggested, const QString& filter)
{
    // The replacement takes over completely: its answer is returned as it is and no dialog is
    // created.
    if (g_exportChooser) return g_exportChooser(parent, suggested, filter);
    QFileDialog dialog(parent, QStringLiteral("Salvar como"), suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(suggested);
    // The dialog speaks the program's language whatever the machine's is.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    // Giving up yields an empty string, which def_btnPrinterClick takes as the order to stop
    // before printing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

}  // namespace

void setExportFileChooser(ExportFileChooser chooser) { g_exportChooser = std::move(chooser); }

QString lastExportFolder()
{
    // The fallback below is worked out on each call and not stored, so it applies until an export
    // succeeds or setLastExportFolder names a folder.
    if (!g_lastExportFolder.isEmpty()) return g_lastExportFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void setLastExportFolder(const QString& folder) { g_lastExportFolder = folder; }

Separators systemSeparators() { return g_systemSeparators; }
void setSystemSeparators(Separators separators) { g_systemSeparators = separators; }

TsysFormReport* TsysFormReport::CurrentReportForm() { return g_current.data(); }

TsysFormReport::TsysFormReport(TsysControl& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    // The form deletes itself once closed, so whoever keeps a pointer to it must drop it on the
    // closed signal or hold a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Relatório"));
    auto* outer = new QVBoxLayout(this);
    def_labComentario = new QLabel(this);
    def_labComentario->setObjectName(QStringLiteral("def_labComentario"));
    QFont bold = def_labComentario->font();
    bold.setBold(true);
    def_labComentario->setFont(bold);
    def_labDescComentario = new QLabel(this);
    def_labDescComentario->setObjectName(QStringLiteral("def_labDescComentario"));
    def_labDescComentario->setWordWrap(true);
    outer->addWidget(def_labComentario);
    outer->addWidget(def_labDescComentario);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("def_Toolbar3"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    def_btnPrinter = toolButton(bar, row, "def_btnPrinter", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    def_btnEdit = toolButton(bar, row, "def_btnEdit", QStringLiteral("Editar"), QStringLiteral("Editar Impressão"));
    chkModoTexto = new QCheckBox(QStringLiteral("Modo Texto"), bar);
    chkModoTexto->setObjectName(QStringLiteral("chkModoTexto"));
    // Hidden from the start; a form that supports text mode has to make the box visible itself.
    chkModoTexto->setVisible(false);
    row->addWidget(chkModoTexto);
    mnuDevice = toolButton(bar, row, "mnuDevice", QStringLiteral("Imprimir &para o 'Vídeo'"), QString());
    // A click prints to the device it names; its arrow opens the list.
    mnuDevice->setPopupMode(QToolButton::MenuButtonPopup);
    connect(mnuDevice, &QToolButton::clicked, this, &TsysFormReport::def_btnPrinterClick);
    def_btnCancelar = toolButton(bar, row, "def_btnCancelar", QStringLiteral("Fechar"), QStringLiteral("Fechar"));
    def_btnHelp = toolButton(bar, row, "def_btnHelp", QStringLiteral("Ajuda"), QStringLiteral("Ajuda"));
    row->addStretch();
    outer->addWidget(bar);
    body_ = new QWidget(this);
    outer->addWidget(body_, 1);

    popmnuDevice = new QMenu(this);
    popmnuDevice->setObjectName(QStringLiteral("popmnuDevice"));
    auto* devices = new QActionGroup(this);
    // Addresses of the action members, in the order of kDevices, so that the loop can fill mnuRTF
    // to mnuPrinter by index. A new device needs its place here, in the table, in the loop bound
    // and, if it is an export, in exportItems and the test for 9.
    QAction** itemSlots[] = {&mnuRTF, &mnuHTML, &mnuCSS2, &mnuBMP, &mnuJPEG, &mnuLotus, &mnuQuattro, &mnuExcel, &mnuPDF,
                         &mnuScreen, &mnuPrinter};
    for (int i = 0; i < 11; ++i) {
        // Before the screen entry, the first that is not an export, the printer kinds go in as a
        // submenu between two separators.
        if (i == 9) {
            popmnuDevice->addSeparator();
            mnuTipoImpressora = popmnuDevice->addMenu(QStringLiteral("&Modo texto para [Epson]"));
            mnuTipoImpressora->setObjectName(QStringLiteral("mnuTipoImpressora"));
            // Stays disabled until textModeToggled finds text mode on.
            mnuTipoImpressora->setEnabled(false);
            auto* kinds = new QActionGroup(this);
            const QStringList names{QStringLiteral("Epson"), QStringLiteral("Gráfico"), QStringLiteral("HP"),
                                    QStringLiteral("Personalizado"), QStringLiteral("Rima")};
            for (int tag = 0; tag < names.size(); ++tag) {
                QAction* a = mnuTipoImpressora->addAction(names[tag]);
                a->setCheckable(true);
                // The tag is cast straight to TextPrinterKind, so the order of the names must
                // follow the values of that enumeration.
                a->setData(tag);
                kinds->addAction(a);
                printerKinds << a;
                connect(a, &QAction::triggered, this, [this, a] {
                    a->setChecked(true);
                    def_TextPrint.setKind(static_cast<report::TextPrinterKind>(a->data().toInt()));
                    mnuTipoImpressora->setTitle(QStringLiteral("&Modo texto para [") + a->text() + u']');
                });
            }
            // Setting the check from code does not emit triggered, so this marks Epson in the menu
            // without calling setKind.
            printerKinds[0]->setChecked(true);
            popmnuDevice->addSeparator();
        }
        QAction* a = popmnuDevice->addAction(QString::fromUtf8(kDevices[i].text));
        a->setObjectName(QString::fromLatin1(kDevices[i].name));
        a->setCheckable(true);
        a->setData(i);
        devices->addAction(a);
        *itemSlots[i] = a;
        connect(a, &QAction::triggered, this, [this, a] { chooseDevice(a); });
    }
    // Only the mark is set here: chooseDevice hangs on triggered and does not run. The tooltip
    // that names the device stays empty until SetReport or a pick from the menu fills it.
    mnuScreen->setChecked(true);
    mnuDevice->setMenu(popmnuDevice);

    connect(def_btnPrinter, &QToolButton::clicked, this, &TsysFormReport::def_btnPrinterClick);
    connect(def_btnEdit, &QToolButton::clicked, this, &TsysFormReport::def_btnEditClick);
    connect(def_btnCancelar, &QToolButton::clicked, this, &QWidget::close);
    connect(chkModoTexto, &QCheckBox::toggled, this, &TsysFormReport::textModeToggled);

    // Each text job starts counting at page 1. The page hooks go through lambdas that call virtual
    // methods, so a derived form's own header and footer are the ones printed.
    def_TextPrint.onOpen = [this] { PageNumber = 1; };
    def_TextPrint.onNewPage = [this] { def_NewPage(); };
    def_TextPrint.onBeforeNewPage = [this] { def_BeforeNewPage(); };

    LoadBitmaps();
    def_btnPrinter->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    def_btnCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    def_btnHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    g_current = this;
    // Reports format numbers with the operating system's separators.
    setProgramSeparators(systemSeparators());
}

TsysFormReport::~TsysFormReport() { FreeBitmaps(); }

void TsysFormReport::LoadBitmaps()
{
    // The flag is not cleared by FreeBitmaps, so loading again after freeing throws as well.
    if (bitmapsLoaded_) throw std::runtime_error("LoadBitmaps: chamada invalida");
    bitmapsLoaded_ = true;
    const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
        {"NEW", QStyle::SP_FileIcon}, {"EDIT", QStyle::SP_FileDialogDetailedView}, {"SAVE", QStyle::SP_DialogSaveButton},
        {"CANCEL", QStyle::SP_DialogCancelButton}, {"DELETE", QStyle::SP_TrashIcon}, {"CLOSE", QStyle::SP_DialogCloseButton},
        {"HELP", QStyle::SP_DialogHelpButton}, {"FIELD", QStyle::SP_FileDialogListView}, {"TIP", QStyle::SP_MessageBoxInformation},
        {"GREEN", QStyle::SP_DialogApplyButton}, {"RED", QStyle::SP_DialogNoButton}, {"LOCATE", QStyle::SP_FileDialogContentsView},
        {"USER_CHANGED", QStyle::SP_MessageBoxWarning}, {"KEY_ERROR", QStyle::SP_MessageBoxCritical},
        {"DEPENDE", QStyle::SP_FileDialogToParent}, {"RUN_SQL", QStyle::SP_MediaPlay}, {"ERROR_VIEW", QStyle::SP_MessageBoxCritical},
        {"MENU", QStyle::SP_TitleBarMenuButton}, {"LOCK_TABLE", QStyle::SP_VistaShield}};
    for (const auto& [name, pixmap] : pictures) bitmaps_.push_back({QString::fromLatin1(name), style()->standardIcon(pixmap)});
}

void TsysFormReport::FreeBitmaps()
{
    bitmaps_.clear();
}

QString ReportsFolderOf(TsysControl& settings)
{
    QString folder = settings.reportsFolder;
    if (folder.isEmpty()) {
        // The parts are joined without a slash, so rootFolder() has to end with one: root "/app/"
        // and system "X" give "/app/ZoltuX/Reports/".
        folder = settings.rootFolder() + QStringLiteral("Zoltu") + settings.systemName + QStringLiteral("/Reports/");
        settings.reportsFolder = folder;
    }
    // Works on the local copy, so the setting keeps its own spelling: "C:\Rel" stays in the
    // settings while callers receive "C:/Rel/".
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

QString TsysFormReport::reportsFolder() const
{
    return ReportsFolderOf(settings_);
}

bool TsysFormReport::textMode() const { return chkModoTexto->isChecked(); }

void TsysFormReport::SetReport(report::Report* bound)
{
    // Set before chooseDevice runs below, which takes the export name from the report's template
    // and passes the device on to it. A null report unbinds the form and leaves the device choice
    // alone.
    Report = bound;
    if (!bound) return;
    // Only the file name of the bound template survives; any folder it came with is replaced by
    // the reports folder.
    bound->setTemplateFile(reportsFolder() + fileNamePart(bound->templateFile()));
    // The preview holds this form through a guarded reference: a preview
    // left open after its form closed, or while a newer report form is
    // open, never reaches another or a freed form.
    QPointer<TsysFormReport> self(this);
    // closing_ is tested besides the guarded pointer because a closed form is deleted a little
    // later, and in between the pointer is still valid.
    bound->setAfterPreviewPrint([self] {
        if (self && !self->closing_) self->AfterPrint();
    });
    bound->pdfInfo() = {QStringLiteral("Tarvel - Zorezovo Rozaredidive"), QStringLiteral("Tarvel - Zorezovo Rozaredidive"),
                         QStringLiteral("Tarvel"), QStringLiteral("Equipe Tarvel")};
    chooseDevice(mnuScreen);
}

void TsysFormReport::PrepareReport()
{
    if (Report) Report->loadTemplate();
}

// Membership here decides which devices get an export file name and which are blocked in text
// mode.
QList<QAction*> TsysFormReport::exportItems() const
{
    return {mnuRTF, mnuHTML, mnuCSS2, mnuBMP, mnuJPEG, mnuLotus, mnuQuattro, mnuExcel, mnuPDF};
}

void TsysFormReport::chooseDevice(QAction* item)
{
    const DeviceItem& d = kDevices[item->data().toInt()];
    item->setChecked(true);
    const QString type = report::deviceTypeName(d.device);
    if (Report) Report->setDeviceType(type);
    mnuDevice->setText(QString::fromUtf8(d.caption));
    // More than a hint for the user: def_btnPrinterClick compares this text with the device type
    // names, so changing it changes where the report goes.
    mnuDevice->setToolTip(type);
    if (exportItems().contains(item)) {
        // An export device locks the text mode box, and text mode in turn disables the export
        // items, so the two cannot be combined through the menu.
        chkModoTexto->setEnabled(false);
        QString base = Report ? fileNamePart(Report->templateFile()) : QString();
        // Cuts at the last dot only: with template "vendas.mes.rpt" and PDF chosen, the name
        // becomes "vendas.mes.PDF" in the reports folder.
        const int dot = base.lastIndexOf(u'.');
        if (dot >= 0) base.truncate(dot);
        ExportFileName = reportsFolder() + base + QString::fromLatin1(d.extension);
    } else {
        chkModoTexto->setEnabled(true);
    }
}

void TsysFormReport::textModeToggled(bool on)
{
    def_btnEdit->setEnabled(!on);
    for (QAction* a : exportItems()) a->setEnabled(!on);
    mnuTipoImpressora->setEnabled(on);
}

// Button steps run inside this because Qt does not support exceptions leaving a slot. A failure
// ends the step where it was thrown, so the statements after it in the lambda are skipped.
void TsysFormReport::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const report::ReportError& e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception& e) {
        // A silent abort already told the user why it stopped.
        if (std::strcmp(e.what(), "silent abort") != 0) ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TsysFormReport::def_btnPrinterClick()
{
    guarded([this] {
        const QString device = mnuDevice->toolTip();
        const bool screen = device == report::deviceTypeName(report::Device::Screen);
        const bool printer = device == report::deviceTypeName(report::Device::Printer);
        // Text mode leaves the bound report untouched; PrintTextMode does the whole job through
        // def_TextPrint, which shows a preview for the screen device.
        if (textMode() && (screen || printer)) {
            def_TextPrint.setPreview(screen);
            def_TextPrint.setPreviewCaption(windowTitle());
            PrintTextMode();
            return;
        }
        PrepareReport();
        if (!Report) return;
        // An export asks where it goes, suggesting the template's name, once
        // the report is ready (a missing template is told first).
        QString target = ExportFileName;
        const bool exporting = !screen && !printer;
        if (exporting) {
            // Only the file name of ExportFileName is used for the suggestion; the folder comes
            // from the last export. A ".PDF" name gives the filter "Arquivos PDF (*.pdf *.PDF)",
            // both cases being listed for file systems that tell them apart.
            const QString name = QFileInfo(ExportFileName).fileName();
            const QString extension = QFileInfo(name).suffix();
            const QString filter = extension.isEmpty()
                                       ? QStringLiteral("Todos os arquivos (*.*)")
                                       : QStringLiteral("Arquivos %1 (*.%2 *.%3);;Todos os arquivos (*.*)")
                                             .arg(extension.toUpper(), extension.toLower(), extension.toUpper());
            target = askExportFile(this, QDir(lastExportFolder()).filePath(name), filter);
            if (target.isEmpty()) return;
        }
        // Set after PrepareReport, so the device shown on the button prevails over whatever
        // loading the template or an override has set.
        Report->setDeviceType(device);
        Report->setAllowPrintToFile(true);
        Report->setTextFileName(target);
        Report->setSeparators({programSeparators().decimal, programSeparators().thousand});
        Report->print();
        if (exporting) {
            // Reached only when print() did not throw, so a failed export neither changes the
            // suggested folder nor announces a file.
            setLastExportFolder(QFileInfo(target).absolutePath());
            ShowInfoMessage(QStringLiteral("Arquivo gravado em:\n%1").arg(QDir::toNativeSeparators(target)));
        }
    });
}

void TsysFormReport::def_btnEditClick()
{
    guarded([this] {
        // Loads first, so an error thrown by the template is shown and no editor opens.
        PrepareReport();
        if (!Report) return;
        auto* editor = new report::TemplateEditor(Report->templateFile());
        editor->show();
    });
}

void TsysFormReport::def_NewPage()
{
    using namespace report;
    // The title and the page number are each sent twice to the same line and column, so that a
    // dot-matrix printer strikes them twice and they come out darker.
    def_TextPrint.print(2, 4, HeaderTitle, TextCpi12);
    def_TextPrint.print(2, 4, HeaderTitle, TextCpi12);
    // Padded with zeros to five digits: page 7 prints as "Pag.: 00007". A longer number is not
    // cut.
    const QString page = QStringLiteral("Pag.: ") + QString::number(PageNumber).rightJustified(5, u'0');
    def_TextPrint.print(2, 70, page, TextCpi17);
    def_TextPrint.print(2, 70, page, TextCpi17);
    def_TextPrint.print(3, 4, QString(124, u'='), TextCpi17);
    def_TextPrint.print(4, 4, QString::number(settings_.company).rightJustified(4, u'0') + QStringLiteral(" - ") + HeaderCompany,
                        TextCpi17);
    def_TextPrint.print(4, 65, formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), def_TextPrint.jobTime()), TextCpi17);
    // Raised after printing, so the page just begun shows the old value. An override that replaces
    // this header must count for itself.
    ++PageNumber;
}

void TsysFormReport::def_BeforeNewPage()
{
    using namespace report;
    def_TextPrint.print(62, 4, QString(124, u'='), TextCpi17);
    def_TextPrint.print(63, 60, QStringLiteral("Tarvel Zorezovo Rozaredidive"), TextCpi17);
}

void TsysFormReport::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Done on showing rather than in the constructor, since the controls of a derived form do not
    // exist until its own constructor has run.
    if (settings_.hostedMode)
        for (QLineEdit* edit : findChildren<QLineEdit*>())
            if (edit->objectName().startsWith(QStringLiteral("edtArquivo"))) edit->setEnabled(false);
    // Finds the entry by its item data, not its text. A missing combo or an unknown id changes
    // nothing, so forms without these fields need no special care. It runs at each show event and
    // so brings back the company and branch of the settings.
    const auto select = [this](const char* name, int id) {
        if (auto* combo = findChild<QComboBox*>(QString::fromLatin1(name))) {
            const int i = combo->findData(id);
            if (i >= 0) combo->setCurrentIndex(i);
        }
    };
    select("cboCodEmpresa", settings_.company);
    select("cboRazaoEmpresa", settings_.company);
    if (findChild<QComboBox*>(QStringLiteral("cboCodFilial"))) {
        select("cboCodFilial", settings_.branch);
        select("cboNomeFilial", settings_.branch);
    }
}

void TsysFormReport::closeEvent(QCloseEvent* e)
{
    // Comes first, so that from here on a preview still open can no longer call AfterPrint.
    closing_ = true;
    // When a newer form has taken over as the current one, closing this older one must not clear
    // it.
    if (g_current == this) g_current = nullptr;
    setProgramSeparators(programSeparatorsOf(settings_));
    e->accept();
    // Sent last, with the separators already restored and the form still alive for the receivers.
    emit closed(this);
}

}  // namespace fiscal::core
