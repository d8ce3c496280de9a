/*
 * Drives a report form as a user would, by triggering menu items and clicking buttons, and checks
 * the files, previews, messages and separators that result. ListingForm supplies rows, a template
 * name and a text page to TsysFormReport, while ReportFormTest supplies settings, a temporary
 * reports folder and scripted answers instead of dialogs. A device item selects the destination
 * and the print button starts the run, through the report engine or, in text mode, through
 * def_TextPrint. Separators, export chooser and last export folder live outside the fixture, so
 * TearDown resets them. Closed forms are deleted by posted events, which some tests flush
 * themselves.
 */
#include "dialogs/message_boxes.h"
#include "report/preview_window.h"
#include "report/sys_report.h"
#include "report/template_editor.h"
#include "report/text_preview.h"
#include "settings/sys_control.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// A listing form over the sample template: binds its rows in
// PrepareReport, counts AfterPrint, prints one line in text mode.
class ListingForm : public TsysFormReport {
public:
    // The template gets its name before SetReport hands the report to the form, and the settings
    // must already hold the reports folder, because the form replaces the design-time folder with
    // that one and keeps the file name.
    ListingForm(TsysControl& s, const QString& templateName) : TsysFormReport(s)
    {
        // Raw money values carry four decimal places: 12345600 is 1234.56, the amount the
        // separator test looks for in the HTML, and 10000 is 1.00.
        postings.append({1102, 1, QDate(2026, 3, 2), QStringLiteral("Nota 1"), report::moneyValue(Currency::fromRaw(12345600))});
        postings.append({5102, 2, QDate(2026, 3, 3), QStringLiteral("Nota 2"), report::moneyValue(Currency::fromRaw(10000))});
        company.append({QStringLiteral("Comércio Exemplo Ltda")});
        listing.setTemplateFile(QStringLiteral("C:\\Design\\Time\\") + templateName);
        // A print dialog would wait for an answer nobody gives in a test run.
        listing.setShowPrintDialog(false);
        SetReport(&listing);
        // The fixed clock makes the text header reproducible; the golden page expects exactly
        // 02/04/2026 09:30:05.
        def_TextPrint.setClock([] { return QDateTime(QDate(2026, 4, 2), QTime(9, 30, 5)); });
    }
    void PrepareReport() override
    {
        // Throwing before the data sets are bound stops the run early, so the failure test can
        // expect an error message and no preview at all.
        if (refuse) throw std::runtime_error("Mês inicial deve ser menor ou igual ao mês final !");
        listing.setDataSet(QStringLiteral("LANCAMENTOS"), &postings);
        listing.setDataSet(QStringLiteral("def_plEmpresa"), &company);
        // The base method runs last, when both data sets are already bound under their names.
        TsysFormReport::PrepareReport();
    }
    void AfterPrint() override { ++afterPrint; }
    void PrintTextMode() override
    {
        def_TextPrint.open();
        def_TextPrint.print(10, 4, QStringLiteral("Linha"));
        // The loop starts at 1 because open() already stands on the first page: textPages = 2
        // calls newPage() once. The text is printed before the loop, so it lands on page one and
        // later pages carry just header and footer.
        for (int i = 1; i < textPages; ++i) def_TextPrint.newPage();
        def_TextPrint.close();
    }

    report::Report listing;
    report::DataSet postings{{"CFOP", "NUMERO", "EMISSAO", "HISTORICO", "VALOR"}};
    report::DataSet company{{"REM_NOMERAZAO"}};
    int afterPrint = 0;
    int textPages = 1;
    bool refuse = false;
};

class ReportFormTest : public ::testing::Test {
protected:
    // Builds an installation below the temporary folder. Listagem.rtm is the one template copied
    // there, so tests naming another template can check paths but cannot run the report.
    void SetUp() override
    {
        const QString root = fiscal::test::tempDir();
        QDir().mkpath(root + QStringLiteral("/Fiscal"));
        settings = std::make_unique<TsysControl>(root + QStringLiteral("/Fiscal"), root + QStringLiteral("/Fiscal"));
        // The trailing slash matters, since the tests append file names directly to this string.
        reports = root + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        QFile::copy(fiscal::test::testDataPath(QStringLiteral("report/Listagem.rtm")), reports + QStringLiteral("Listagem.rtm"));
        settings->reportsFolder = reports;
        settings->company = 7;
        settings->branch = 2;
        settings->decimalSeparator = QStringLiteral(",");
        settings->thousandSeparator = QStringLiteral(".");
        // Program and system separators are exact opposites, so 1234.56 reads 1.234,56 under one
        // pair and 1,234.56 under the other, and a test can tell which pair is in force.
        setProgramSeparators({u',', u'.'});
        setSystemSeparators({u'.', u','});
        // The save dialog of an export answers with the suggested name in
        // the reports folder, unless a test answers otherwise.
        setExportFileChooser([this](QWidget*, const QString& suggested, const QString& filter) {
            suggestions << suggested;
            filters << filter;
            return exportAnswer ? *exportAnswer : reports + QFileInfo(suggested).fileName();
        });
    }
    // The order counts: closing a form puts the program's separators back, so the forms are closed
    // before the separators are reset. Deferred deletes are sent by hand because no event loop
    // runs here, and the forms must go while the settings they were built on still exist.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setSystemSeparators({});
        setProgramSeparators({});
        // The chooser installed in SetUp captures this fixture, so it has to be removed before the
        // fixture is destroyed.
        setExportFileChooser({});
        setLastExportFolder(QString());
    }

    std::unique_ptr<TsysControl> settings;
    QString reports;
    QStringList suggestions, filters;
    // Three states: unset accepts the suggested name in the reports folder, a path chooses that
    // file, and a null QString that is set means the user gave up the dialog.
    std::optional<QString> exportAnswer;
    ScriptedMessages messages;
    // Declared after messages because it refers to them; members are destroyed in reverse order,
    // so the presenter goes first.
    ScopedMessagePresenter presenter{messages};
};

// Sends the report's own printer to a PDF file, so printing needs no real printer and leaves a
// file whose existence can be checked. Call it before the run that is to print.
void printToFile(report::Report& r, const QString& file)
{
    r.printer().setOutputFormat(QPrinter::PdfFormat);
    r.printer().setOutputFileName(file);
}

}  // namespace

// Selecting a device item changes state without running the report, so the template itself need
// not exist. The export name is the template's base name with the extension of the item:
// RegEntrada.rtm becomes RegEntrada.XLS for the Excel item.
TEST_F(ReportFormTest, TemplateAndExportFilesLieInTheReportsFolder)
{
    auto* form = new ListingForm(*settings, QStringLiteral("RegEntrada.rtm"));
    EXPECT_EQ(form->listing.templateFile(), reports + QStringLiteral("RegEntrada.rtm"));
    EXPECT_EQ(form->mnuDevice->toolTip(), QStringLiteral("Screen"));
    struct Case { QAction* item; const char* type; const char* file; const char* caption; };
    const Case cases[] = {
        {form->mnuExcel, "ExcelFile", "RegEntrada.XLS", "Imprimir para o 'Excel'"},
        {form->mnuRTF, "RTFFile", "RegEntrada.RTF", "Imprimir para 'RTF'"},
        {form->mnuCSS2, "CSS2File", "RegEntrada.HTM", "Imprimir para 'HTM'"},
        {form->mnuJPEG, "GraphicFile", "RegEntrada.JPG", "Imprimir para 'JPG'"},
        {form->mnuQuattro, "QuattroFile", "RegEntrada.WQ1", "Imprimir para o 'Quattro Pro'"},
        {form->mnuPDF, "PDFFile", "RegEntrada.PDF", "Imprimir para 'PDF'"},
    };
    // The items are triggered in turn on the same form, so each round also shows that the previous
    // item's tooltip, caption and file name are replaced. Text mode is unavailable for these
    // exports and returns with the printer item.
    for (const Case& c : cases) {
        c.item->trigger();
        EXPECT_TRUE(c.item->isChecked());
        EXPECT_EQ(form->mnuDevice->toolTip(), QString::fromLatin1(c.type));
        EXPECT_EQ(form->ExportFileName, reports + QString::fromLatin1(c.file));
        EXPECT_EQ(form->mnuDevice->text(), QString::fromLatin1(c.caption));
        EXPECT_FALSE(form->chkModoTexto->isEnabled());
    }
    form->mnuPrinter->trigger();
    EXPECT_TRUE(form->chkModoTexto->isEnabled());
    EXPECT_EQ(form->ExportFileName, reports + QStringLiteral("RegEntrada.PDF"));  // kept by the screen and printer items
    form->close();

    // No reports folder in the settings: the installation's, kept for the run.
    settings->reportsFolder.clear();
    auto* second = new ListingForm(*settings, QStringLiteral("Guia.rtm"));
    // Relies on tempDir() giving the same folder throughout a test, since SetUp built the
    // installation under it.
    const QString expected = fiscal::test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/Guia.rtm");
    EXPECT_EQ(QFileInfo(second->listing.templateFile()).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());
    EXPECT_FALSE(settings->reportsFolder.isEmpty());
    second->close();
}

// Text mode disables template editing and the PDF and RTF items and enables the choice of printer
// kind; leaving the mode reverses the first two. The screen item stays usable because text output
// has a preview of its own.
TEST_F(ReportFormTest, TextModeSwitchesTheItemsItCannotUse)
{
    auto* form = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    EXPECT_FALSE(form->mnuTipoImpressora->isEnabled());
    form->chkModoTexto->setChecked(true);
    EXPECT_FALSE(form->def_btnEdit->isEnabled());
    EXPECT_FALSE(form->mnuPDF->isEnabled());
    EXPECT_FALSE(form->mnuRTF->isEnabled());
    EXPECT_TRUE(form->mnuScreen->isEnabled());
    EXPECT_TRUE(form->mnuTipoImpressora->isEnabled());
    // The fourth entry, index 3, is the custom kind, and the menu title then names it in brackets.
    form->printerKinds[3]->trigger();
    EXPECT_EQ(form->bitmaps().size(), 19);
    // The 19 bitmaps are already loaded at this point, so a further direct call must throw.
    // ADD_FAILURE is reached just when it does not; it records the failure and lets the test go
    // on.
    try {
        form->LoadBitmaps();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "LoadBitmaps: chamada invalida");
    }
    EXPECT_EQ(form->def_TextPrint.kind(), report::TextPrinterKind::Custom);
    EXPECT_EQ(form->mnuTipoImpressora->title(), QStringLiteral("&Modo texto para [Personalizado]"));
    form->chkModoTexto->setChecked(false);
    EXPECT_TRUE(form->def_btnEdit->isEnabled());
    EXPECT_TRUE(form->mnuPDF->isEnabled());
    form->close();
}

// Showing a preview and exporting must both leave the counter at 0; the preview's own print button
// raises it to 1. The printer is redirected before the preview opens, so that button writes
// printed.pdf.
TEST_F(ReportFormTest, AfterPrintRunsOnlyAfterPrintingFromThePreview)
{
    auto* form = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    const QString printed = fiscal::test::tempDir() + QStringLiteral("/printed.pdf");
    printToFile(form->listing, printed);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    QPointer<report::PreviewWindow> preview = form->listing.lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(form->afterPrint, 0);

    // An export is not a print from the preview.
    form->mnuPDF->trigger();
    form->def_btnPrinter->click();
    EXPECT_TRUE(QFile::exists(reports + QStringLiteral("Listagem.PDF")));
    EXPECT_EQ(form->afterPrint, 0);

    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    EXPECT_EQ(form->afterPrint, 1);
    EXPECT_TRUE(QFile::exists(printed));
    // Only the export told where it wrote its file.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
    form->close();
}

// The second form becomes the current report form while the first one's preview is still open.
// Printing from that preview must notify the form that opened it, not the current one.
TEST_F(ReportFormTest, APreviewReachesOnlyItsOwnLiveForm)
{
    QPointer<ListingForm> older = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    printToFile(older->listing, fiscal::test::tempDir() + QStringLiteral("/older.pdf"));
    older->mnuScreen->trigger();
    older->def_btnPrinter->click();
    QPointer<report::PreviewWindow> preview = older->listing.lastPreview();
    ASSERT_TRUE(preview);

    auto* newer = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    EXPECT_EQ(TsysFormReport::CurrentReportForm(), newer);
    preview->printReport();
    EXPECT_EQ(older->afterPrint, 1);
    EXPECT_EQ(newer->afterPrint, 0);

    // The preview outlives its form: printing again reaches nothing.
    older->close();
    // close() merely schedules the deletion. Sending the deferred deletes destroys the form now,
    // which clears the QPointer and lets the test print from a preview whose form is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(older.isNull());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->printReport());
    EXPECT_EQ(newer->afterPrint, 0);
    newer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The current form must be cleared on deletion, or this pointer would dangle.
    EXPECT_EQ(TsysFormReport::CurrentReportForm(), nullptr);
}

// Opening a form puts the system's separators in force for the program, here a point for decimals
// and a comma for thousands; closing it restores the program's own pair.
TEST_F(ReportFormTest, SeparatorsOfTheSystemWhileOpenTheProgramsAfterClose)
{
    auto* first = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    EXPECT_EQ(programSeparators().decimal, u'.');
    EXPECT_EQ(programSeparators().thousand, u',');
    // Numbers of the exports follow the separators in force.
    first->mnuHTML->trigger();
    first->def_btnPrinter->click();
    QFile html(reports + QStringLiteral("Listagem.HTML"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("1,234.56"));

    auto* second = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    // Closing any report form puts the program's back, even while another is open.
    first->close();
    EXPECT_EQ(programSeparators().decimal, u',');
    EXPECT_EQ(programSeparators().thousand, u'.');
    second->close();
    EXPECT_EQ(programSeparators().decimal, u',');
}

// An exception from PrepareReport ends up as an error message instead of leaving the click
// handler. The form is shown first, as its visibility is what proves it stayed open.
TEST_F(ReportFormTest, AFailingPrepareIsShownAndTheFormStaysOpen)
{
    auto* form = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    form->show();
    form->refuse = true;
    form->def_btnPrinter->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->listing.lastPreview(), nullptr);

    // A template that does not load is the engine's message.
    form->refuse = false;
    QFile::remove(reports + QStringLiteral("Listagem.rtm"));
    form->def_btnPrinter->click();
    // Messages accumulate over the test, so the second failure is at index 1.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(messages.shown()[1].text.contains(QStringLiteral("Listagem.rtm")));
    form->close();
}

// The form finds these boxes by object name when it is shown, which is why they can be added after
// construction. A filled combo box starts on its first entry, company 3, so reading 7 proves that
// the form selected it by value. In hosted mode the file name field must be disabled.
TEST_F(ReportFormTest, ShowSelectsTheWorkingCompanyAndBranch)
{
    auto* form = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    auto* code = new QComboBox(form->body());
    code->setObjectName(QStringLiteral("cboCodEmpresa"));
    auto* branch = new QComboBox(form->body());
    branch->setObjectName(QStringLiteral("cboCodFilial"));
    for (int id : {3, 7, 9}) {
        code->addItem(QString::number(id), id);
        branch->addItem(QString::number(id - 1), id - 1);
    }
    auto* file = new QLineEdit(form->body());
    file->setObjectName(QStringLiteral("edtArquivo"));
    settings->hostedMode = true;
    form->show();
    EXPECT_EQ(code->currentData().toInt(), 7);
    EXPECT_EQ(branch->currentData().toInt(), 2);
    EXPECT_FALSE(file->isEnabled());
    form->close();
}

namespace {

// Builds the move to a one-based column as two bytes, low one first, at 6 units a column. Column
// 70 gives 69 * 6 = 414, sent as 0x9e 0x01, and column 4 gives 18, sent as 0x12 0x00.
QByteArray at(int column) { const int p = (column - 1) * 6; return QByteArray("\x1b$") + char(p & 0xff) + char(p >> 8); }
// The explicit lengths have to change together with the bytes; a wrong one would cut the sequence
// or read beyond it.
const QByteArray cpi12("\x12\x1b\x4d", 3);
const QByteArray cpi17("\x1b\x50\x1b\x0f", 4);
const QByteArray resetAll("\x1b\x50\x12\x14\x1b\x35\x1b\x46\x1b\x2d\x30", 11);

// One page of the default header and footer with "Linha" at line 10.
QByteArray goldenPage(const QByteArray& page)
{
    const QByteArray rule(124, '=');
    QByteArray b;
    b += "\r\n";  // line 1
    // Title and page number are sent twice at the same column, so the second strike falls on the
    // first. Both passes set and reset the font themselves.
    b += at(4) + cpi12 + "LIVRO DE TESTE" + resetAll + at(4) + cpi12 + "LIVRO DE TESTE" + resetAll;
    b += at(70) + cpi17 + "Pag.: " + page + resetAll + at(70) + cpi17 + "Pag.: " + page + resetAll + "\r\n";
    b += at(4) + cpi17 + rule + resetAll + "\r\n";
    // Company 7 from the settings is padded to four digits, and the é of the header company
    // arrives as a plain e.
    b += at(4) + cpi17 + "0007 - Comercio Exemplo" + resetAll + at(65) + cpi17 + "02/04/2026 09:30:05" + resetAll + "\r\n";
    for (int line = 5; line < 10; ++line) b += "\r\n";
    if (page == "00001") b += at(4) + "Linha";
    b += "\r\n";
    for (int line = 11; line < 62; ++line) b += "\r\n";
    b += at(4) + cpi17 + rule + resetAll + "\r\n";
    b += at(60) + cpi17 + "Tarvel Zorezovo Rozaredidive" + resetAll + "\r\n";
    b += "\x0c";
    return b;
}

}  // namespace

// Compares the whole output file of a two-page job, so a stray or absent byte fails. The start
// sequence is expected once per job, ahead of the first page, and not again on page two.
TEST_F(ReportFormTest, TextModeHeaderAndFooterByteStream)
{
    auto* form = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    form->HeaderTitle = QStringLiteral("LIVRO DE TESTE");
    form->HeaderCompany = QStringLiteral("Comércio Exemplo");
    const QString out = fiscal::test::tempDir() + QStringLiteral("/texto.prn");
    form->def_TextPrint.setOutputFile(out);
    form->chkModoTexto->setChecked(true);
    form->mnuPrinter->trigger();
    const QByteArray start = QByteArray("\x1b\x40\x1b\x32\x1b\x43\x42", 7);

    // Two jobs: each numbers its pages from 1.
    for (int job = 0; job < 2; ++job) {
        form->textPages = 2;
        form->def_btnPrinter->click();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray expected = start + goldenPage("00001") + goldenPage("00002");
        // Hex text with spaces keeps the control bytes readable when the comparison fails.
        EXPECT_EQ(f.readAll().toHex(' '), expected.toHex(' ')) << "job " << job;
    }
    EXPECT_EQ(form->listing.lastPreview(), nullptr);
    EXPECT_TRUE(messages.shown().empty());

    // The screen shows the text preview captioned as the form.
    form->setWindowTitle(QStringLiteral("Registro de Entradas"));
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    QPointer<report::TextPreviewWindow> preview = form->def_TextPrint.lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Registro de Entradas"));
    // Still two pages, because textPages keeps its value from the loop above.
    EXPECT_EQ(preview->pageCount(), 2);
    form->close();
}

// The template is checked when saving: an unknown band makes save() return false with an error
// naming it, and the file on disk keeps its old content. A valid change is written and shows up in
// the next export, which proves that the report reads the saved file.
TEST_F(ReportFormTest, EditOpensTheTemplateAndSavesOnlyAValidOne)
{
    auto* form = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    form->def_btnEdit->click();
    report::TemplateEditor* editor = nullptr;
    // The form does not hand out the editor it opens, so the test searches the application's
    // top-level windows for it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<report::TemplateEditor*>(w)) editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->fileName(), reports + QStringLiteral("Listagem.rtm"));
    const QString original = editor->editor()->toPlainText();
    EXPECT_TRUE(original.contains(QStringLiteral("band detail 6")));

    editor->editor()->setPlainText(original + QStringLiteral("\nband nowhere 5\n"));
    EXPECT_FALSE(editor->save());
    EXPECT_TRUE(editor->lastError().contains(QStringLiteral("nowhere")));
    QFile f(editor->fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), original);
    f.close();

    // replace() changes the string it is called on, so it works on a copy and leaves original
    // intact.
    editor->editor()->setPlainText(QString(original).replace(QStringLiteral("\"Total geral\""), QStringLiteral("\"Soma geral\"")));
    EXPECT_TRUE(editor->save());
    form->mnuHTML->trigger();
    form->def_btnPrinter->click();
    QFile html(reports + QStringLiteral("Listagem.HTML"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("Soma geral"));
    editor->close();
    form->close();
}

namespace {

// An export asks for its file: the template's name in the documents folder
// at first, then in the folder used last; it says where it wrote; giving up
// writes nothing. The device button itself prints to the device it names.
TEST_F(ReportFormTest, ExportAsksForTheFileAndTellsWhereItWent)
{
    auto* form = new ListingForm(*settings, QStringLiteral("Listagem.rtm"));
    form->mnuPDF->trigger();
    EXPECT_EQ(form->mnuDevice->text(), QStringLiteral("Imprimir para 'PDF'"));
    const QString chosen = fiscal::test::tempDir() + QStringLiteral("/escolhida/guia de maio.pdf");
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    exportAnswer = chosen;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Holds before the first export because TearDown clears the remembered folder after each test.
    // Without a documents folder the home folder is used.
    EXPECT_EQ(lastExportFolder(), documents.isEmpty() ? QDir::homePath() : documents);
    form->mnuDevice->click();
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(suggestions[0], QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath("Listagem.PDF"));
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.pdf")));
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(reports + QStringLiteral("Listagem.PDF")));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Arquivo gravado em:\n") + QDir::toNativeSeparators(chosen));

    // The next export is suggested in the folder used last; giving up writes nothing.
    exportAnswer = QString();
    form->def_btnPrinter->click();
    ASSERT_EQ(suggestions.size(), 2);
    EXPECT_EQ(suggestions[1], QFileInfo(chosen).absolutePath() + QStringLiteral("/Listagem.PDF"));
    // The count stays at 1 since a cancelled export reports nothing.
    EXPECT_EQ(messages.shown().size(), 1u);
    form->close();
}

}  // namespace
