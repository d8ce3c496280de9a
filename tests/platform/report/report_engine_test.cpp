/*
 * Exercises a report engine from template text to printed output. Small templates are parsed,
 * named data sets, variables and band handlers are bound, and generate() lays the rows out into
 * pages whose drawing operations are compared as text lists. Other tests check the number and date
 * masks alone, or carry a fixture report on to a PDF file and a preview window. Names must be
 * bound before generate() runs, because it checks them first. Data sets are bound by address, so
 * handlers can refill them while the report walks its master rows.
 */
#include "report/preview_window.h"
#include "report/report.h"
#include "report_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <ctime>

using namespace fiscal;
using namespace fiscal::report;
using fiscal::report::test::SampleData;

namespace {

// Runs an external tool and returns its standard output. A failure comes back as a "<failed: ...>"
// text holding the standard error, so a later comparison fails and shows the reason instead of
// seeing an empty result.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The wait comes first: the exit code means something only once the process has ended. A tool
    // still running after 30 seconds is treated like one that returned an error.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Collects the text operations of a page in the order in which they were drawn, leaving out other
// kinds of drawing. Tests that compare the whole list therefore pin the drawing order as well as
// the wording.
QStringList texts(const Page& page)
{
    QStringList out;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Text) out << op.text;
    return out;
}

// Formats an expected amount with the engine's own mask and default separators, so that totals
// computed by the fixture can be looked up among the printed texts. The masks themselves are
// checked against fixed strings in NumberMasks.
QString money(Currency c) { return formatNumber(QStringLiteral(",0.00"), c, {}); }

}  // namespace

// A raw value counts ten-thousandths: 12345600 is 1234.56. The mask decides how many decimals
// remain, so raw 1250, which is 0.125, prints as 0,13 with two decimals, and raw 15000 prints as
// 1,5 because "#" drops trailing zeros.
TEST(ReportFormat, NumberMasks)
{
    struct Case { const char* mask; std::int64_t raw; NumberSeparators seps; const char* expected; };
    // The decimal separator comes first and the thousands separator second. In the mask "," and
    // "." are fixed symbols for grouping and decimals; these values decide which characters are
    // printed in their place.
    const NumberSeparators br{u',', u'.'};
    const NumberSeparators us{u'.', u','};
    // A mask may hold up to three parts split by semicolons: positive, negative and zero. With
    // ",0.00;(,0.00);" the raw value -123400 prints as (12,34) without a minus sign, and zero
    // prints nothing because the third part is empty.
    const Case cases[] = {
        {",0.00", 12345600, br, "1.234,56"},
        {",0.00", 12345600, us, "1,234.56"},
        {",0.00", -1250, br, "-0,13"},           // halves away from zero
        {",0.00", 1250, br, "0,13"},
        {",0.00", -40, br, "0,00"},              // no "-0,00"
        {"0000", 70000, br, "0007"},
        {"00000", 123450000, br, "12345"},
        {"#,##0.00", 5000, br, "0,50"},
        {",0.00;(,0.00);", -123400, br, "(12,34)"},
        {",0.00;(,0.00);", 0, br, ""},
        {"0.####", 15000, br, "1,5"},
        {"'Página '0", 30000, br, "Página 3"},
        {",0", 12345678900000, br, "1.234.567.890"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(QString::fromUtf8(c.mask), Currency::fromRaw(c.raw), c.seps), QString::fromUtf8(c.expected))
            << c.mask << " " << c.raw;
}

TEST(ReportFormat, DatesUseTheProgramsOwnNames)
{
    const QDateTime t(QDate(2026, 3, 5), QTime(14, 7, 9));
    // The letters "mm" are read by their place: after the day they give the month, 03, and after
    // the hour the minutes, 07. Swapping the two readings would give 05/07/2026 14:03:09.
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), t), QStringLiteral("05/03/2026 14:07:09"));
    EXPECT_EQ(formatDateTime(QStringLiteral("d 'de' mmmm 'de' yyyy"), t), QStringLiteral("5 de Março de 2026"));
    EXPECT_EQ(formatValue(QDate(2026, 12, 31), {}, {}), QStringLiteral("31/12/2026"));
    // An invalid variant prints as an empty text even under a number mask, so a missing value does
    // not show up as 0,00.
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral(",0.00"), {}), QString());
    // A text that holds a number is read with a point as its decimal mark and then printed through
    // the mask, so 1234.5 becomes 1.234,50.
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), QStringLiteral(",0.00"), {}), QStringLiteral("1.234,50"));
}

// A day is printed as the day it is: not through the local clock, where
// the midnight that a change to summer time skips does not exist.
TEST(ReportFormat, ADayIsPrintedWithoutTheLocalClock)
{
    // The zone belongs to the whole process, so it is kept here and put back at the end. The
    // checks between use EXPECT, which carries on after a failure, so the restoring lines still
    // run.
    const QByteArray zone = qgetenv("TZ");
    // The C library keeps its own reading of TZ, so tzset() has to follow each change of the
    // variable for local time to use the new zone.
    qputenv("TZ", "America/Sao_Paulo");
    ::tzset();
    EXPECT_EQ(formatValue(QDate(2018, 11, 4), {}, {}), QStringLiteral("04/11/2018"));
    // With a time in the mask a plain date prints midnight. Converted through local time, the
    // skipped midnight of this day could come out as another hour.
    EXPECT_EQ(formatValue(QDate(2018, 11, 4), QStringLiteral("dd/mm/yyyy hh:nn"), {}), QStringLiteral("04/11/2018 00:00"));
    // qgetenv() gives a null array when the variable was not set. Such a variable is removed
    // again, since setting it to an empty text would be a different state.
    if (zone.isNull()) qunsetenv("TZ");
    else qputenv("TZ", zone);
    ::tzset();
}

// Each faulty template must raise a ReportError whose message holds the given fragment and the
// source name passed to the parser. In the first case the text element has three numbers instead
// of four, and since it stands on the second line the message must say "linha 2".
TEST(ReportTemplate, FaultsNameTheirLine)
{
    struct Case { const char* text; const char* fragment; };
    // Section names are compared without regard to case: "S" and then "s" count as a repeat. A
    // section band needs a section declared earlier, and "reset section" is refused in a band that
    // belongs to no section, such as the summary.
    const Case cases[] = {
        {"band detail 5\n  text 0 0 10 \"a\"\n", "linha 2"},
        {"text 0 0 10 5 \"a\"\n", "fora de uma faixa"},
        {"band detail x\n", "número inválido"},
        {"band detail 5\n  text 0 0 10 5 \"open\n", "aspas"},
        {"band groupheader 1 5\n", "sem grupo"},
        {"band detail 5\nband detail 6\n", "repetida"},
        {"band detail 5\n  system 0 0 10 5 weather\n", "desconhecido"},
        {"band detail 5\n  total 0 0 10 5 avg VALOR\n", "total desconhecido"},
        {"page B9\n", "papel"},
        {"band sectiondetail NADA 5\n", "seção desconhecida \"NADA\""},
        {"section S D nowhere\n", "lugar de seção"},
        {"section S D detail\nsection s E summary\n", "seção repetida"},
        {"section S D detail\nband sectionfooter S 5\nband sectionfooter S 6\n", "repetida"},
        {"band summary 5\n  total 0 0 10 5 sum VALOR reset section\n", "fora de uma faixa de seção"},
    };
    for (const Case& c : cases) {
        try {
            parseTemplate(QString::fromUtf8(c.text), QStringLiteral("x.rtm"));
            // Reached only when the parser accepts the text. ADD_FAILURE records that and lets the
            // loop go on to the remaining cases.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u"x.rtm"));
        }
    }
}

TEST(ReportEngine, GroupsTotalsAndPageNumbers)
{
    SampleData data;
    Report r;
    r.setTemplateFile(fiscal::report::test::sampleTemplate());
    data.bind(r);
    const Document doc = r.generate();
    // The page count is asserted, not merely expected, because one page would prove nothing about
    // headings repeated on a later page or about totals that run across pages.
    ASSERT_GE(doc.pages.size(), 2);
    const int n = doc.pages.size();
    QStringList all;
    for (int p = 0; p < n; ++p) {
        const QStringList t = texts(doc.pages[p]);
        EXPECT_TRUE(t.contains(QStringLiteral("Página %1").arg(p + 1)));
        // The total number of pages is known only when the layout is complete, yet it must appear
        // on page 1 too, so the engine has to supply it to pages laid out earlier.
        EXPECT_TRUE(t.contains(QStringLiteral("de %1").arg(n)));
        EXPECT_TRUE(t.contains(QStringLiteral("Comércio Exemplo Ltda")));
        EXPECT_TRUE(t.contains(QStringLiteral("02/04/2026 09:30")));
        all << t;
    }
    // The title prints once for the report and each group heading once for its group, even where
    // rows run over a page break. Counting over the pages together would show a heading that is
    // wrongly repeated.
    EXPECT_EQ(all.count(QStringLiteral("Listagem de Lançamentos")), 1);
    EXPECT_EQ(all.count(QStringLiteral("CFOP 1102")), 1);
    EXPECT_EQ(all.count(QStringLiteral("CFOP 5102")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Total do CFOP")), 2);
    // Group totals restart with each group; the grand total does not.
    EXPECT_TRUE(all.contains(money(data.group1)));
    EXPECT_TRUE(all.contains(money(data.group2)));
    EXPECT_TRUE(all.contains(money(data.group1 + data.group2)));
    EXPECT_TRUE(all.contains(QStringLiteral("70 notas")));
    // The group change lies between these two documents: the first group's total must come after
    // 001039 and before 001040. A total printed late, after the next group's first row, would fail
    // the second check.
    EXPECT_EQ(all.indexOf(QStringLiteral("001039")) < all.indexOf(money(data.group1)), true);
    EXPECT_EQ(all.indexOf(money(data.group1)) < all.indexOf(QStringLiteral("001040")), true);
}

// The master handler runs for each month before the detail rows are read, so the listing it
// refills is the one printed below that month's header. Month r, counted from zero, gets r + 1
// rows of 100 * (r + 1) each: one of 100, two of 200 and three of 300.
TEST(ReportEngine, MasterRowsRefillTheWalkedDataSetAndFeedVariables)
{
    // A book walks its month rows and re-opens its listing at each.
    DataSet months{{"DT_INICIAL"}};
    for (int m = 1; m <= 3; ++m) months.append({QDate(2026, m, 1)});
    DataSet listing{{"DOC", "VALOR"}};
    // "newpage" starts each month on a fresh page, but the first month leaves no blank page before
    // it, hence three pages for three months. "reset master" restarts the sum with each month, so
    // month 3 shows 900,00 and not the running 1.400,00.
    const Template t = parseTemplate(QStringLiteral(
        "master def_plmemRegistro\n"
        "detail LISTA\n"
        "band masterheader 10 newpage\n"
        "  field 0 0 50 5 def_plmemRegistro.DT_INICIAL mask \"mmmm/yyyy\"\n"
        "  var 100 0 30 5 ppVarFolhaGetText\n"
        "band detail 5\n"
        "  field 0 0 30 5 DOC\n"
        "band masterfooter 5 event Rodape\n"
        "  total 0 0 40 5 sum VALOR reset master mask \",0.00\"\n"));
    Report r;
    r.setTemplate(t);
    r.setDataSet(QStringLiteral("def_plmemRegistro"), &months);
    r.setDataSet(QStringLiteral("LISTA"), &listing);
    QVector<int> seen;
    // The listing was bound by address, so clearing and refilling the same object is enough;
    // nothing is bound again. Clearing first matters, since the rows of the month before would
    // otherwise be printed and summed a second time.
    r.setMasterRecordChanged([&](int row) {
        seen << row;
        listing.clear();
        for (int i = 0; i <= row; ++i) listing.append({QStringLiteral("M%1-%2").arg(row + 1).arg(i), 100 * (row + 1)});
    });
    const int firstPage = 22;
    // The context's page counts from 1, so with a first folio of 22 page 1 gives 1 + 22 - 1 = 22,
    // padded to "0022".
    r.setVariable(QStringLiteral("ppVarFolhaGetText"), [&](LayoutContext& c) {
        return QString::number(c.page + firstPage - 1).rightJustified(4, u'0');
    });
    int hidden = 0;
    r.setBandEvent(QStringLiteral("Rodape"), [&](LayoutContext& c) {
        // The handler runs before its band is drawn, and clearing "visible" leaves the band out.
        // The second month's total of 400,00 is therefore missing from page 2, while the month
        // itself and its rows still print.
        if (c.masterRow == 1) { c.visible = false; ++hidden; }
    });
    const Document doc = r.generate();
    EXPECT_EQ(seen, (QVector<int>{0, 1, 2}));
    ASSERT_EQ(doc.pages.size(), 3);
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"Janeiro/2026", "0022", "M1-0", "100,00"}));
    EXPECT_EQ(texts(doc.pages[1]), (QStringList{"Fevereiro/2026", "0023", "M2-0", "M2-1"}));
    EXPECT_EQ(texts(doc.pages[2]), (QStringList{"Março/2026", "0024", "M3-0", "M3-1", "M3-2", "900,00"}));
    EXPECT_EQ(hidden, 1);
}

TEST(ReportEngine, PageHeaderAndFooterEventsRunAtEveryPageAndMayHideTheirBand)
{
    // Three pages of rows; the footer is left out on the page where the
    // last row prints, the header on the second page.
    DataSet rows{{"DOC"}};
    for (int i = 0; i < 26; ++i) rows.append({QStringLiteral("D%1").arg(i)});
    // The page is 60 high; header and footer take 16, leaving 44, or eleven rows of height 4. The
    // 26 rows thus fall on three pages, with the last row, D25, on the third.
    const Template t = parseTemplate(QStringLiteral(
        "page 100 60\nmargins 0 0 0 0\n"
        "detail LISTA\n"
        "band pageheader 10 event Cabecalho\n"
        "  text 0 0 50 5 \"CABECALHO\"\n"
        "band detail 4 event Linha\n"
        "  field 0 0 30 4 DOC\n"
        "band pagefooter 6 event Rodape\n"
        "  text 0 0 50 5 \"CONTINUA\"\n"));
    Report r;
    r.setTemplate(t);
    r.setDataSet(QStringLiteral("LISTA"), &rows);
    bool ultima = false;
    QVector<int> cabecalhos, rodapes;
    // Row indexes start at 0, so 25 is the last of the 26 rows. The flag is set while that row's
    // band is handled and read later by the footer handler of the same page, which works only
    // because a page's footer is handled after its rows.
    r.setBandEvent(QStringLiteral("Linha"), [&](LayoutContext& c) { ultima = c.detailRow == 25; });
    r.setBandEvent(QStringLiteral("Cabecalho"), [&](LayoutContext& c) {
        cabecalhos << c.page;
        c.visible = c.page != 2;
    });
    r.setBandEvent(QStringLiteral("Rodape"), [&](LayoutContext& c) {
        rodapes << c.page;
        c.visible = !ultima;
    });
    const Document doc = r.generate();
    ASSERT_EQ(doc.pages.size(), 3);
    // The handlers run on all three pages, also where they hide the band: hiding lasts for that
    // one page and is decided anew on the next.
    EXPECT_EQ(cabecalhos, (QVector<int>{1, 2, 3}));
    EXPECT_EQ(rodapes, (QVector<int>{1, 2, 3}));
    EXPECT_TRUE(texts(doc.pages[0]).contains(QStringLiteral("CONTINUA")));
    EXPECT_TRUE(texts(doc.pages[0]).contains(QStringLiteral("CABECALHO")));
    EXPECT_FALSE(texts(doc.pages[1]).contains(QStringLiteral("CABECALHO")));
    EXPECT_TRUE(texts(doc.pages[1]).contains(QStringLiteral("CONTINUA")));
    EXPECT_FALSE(texts(doc.pages[2]).contains(QStringLiteral("CONTINUA")));
    EXPECT_TRUE(texts(doc.pages[2]).contains(QStringLiteral("D25")));
}

// Three kinds of missing name or file end in a ReportError: an unbound master data set, an unbound
// variable and a template that does not exist. Setting them up raises nothing; the error comes
// from generate().
TEST(ReportEngine, UnknownNamesAreReported)
{
    const Template t = parseTemplate(QStringLiteral("master NADA\nband detail 5\n"));
    Report r;
    r.setTemplate(t);
    try {
        r.generate();
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(u"NADA"));
    }
    DataSet d{{"A"}};
    d.append({1});
    Report v;
    v.setTemplate(parseTemplate(QStringLiteral("master D\nband detail 5\n  var 0 0 1 1 Falta\n")));
    v.setDataSet(QStringLiteral("D"), &d);
    EXPECT_THROW(v.generate(), ReportError);
    Report m;
    m.setTemplateFile(fiscal::test::tempDir() + QStringLiteral("/missing.rtm"));
    EXPECT_THROW(m.generate(), ReportError);
}

TEST(ReportPdf, ExportReadsBackWithTextsPagesAndMetadata)
{
    SampleData data;
    Report r;
    r.setTemplateFile(fiscal::report::test::sampleTemplate());
    data.bind(r);
    // With this device type print() writes the file itself and returns a null pointer, as no
    // preview window is opened. The other conditions of the export, permission to print to a file
    // and the file name, are set just below.
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setAllowPrintToFile(true);
    const QString file = fiscal::test::tempDir() + QStringLiteral("/Listagem.PDF");
    r.setTextFileName(file);
    r.pdfInfo() = {QStringLiteral("Tarvel - Zorezovo Rozaredidive"), QStringLiteral("Tarvel - Zorezovo Rozaredidive"),
                   QStringLiteral("Tarvel"), QStringLiteral("Equipe Tarvel")};
    EXPECT_EQ(r.print(), nullptr);
    ASSERT_TRUE(QFile::exists(file));
    // The report is laid out a second time to learn its page count, which then serves as the
    // measure for the file read back.
    const int pages = r.generate().pages.size();
    ASSERT_GE(pages, 2);

    const QString all = run(QStringLiteral(FISCAL_PDFTOTEXT), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so splitting there gives one text per page.
    // Skipping empty parts drops the piece after the last form feed.
    const QStringList pageTexts = all.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pageTexts.size(), pages) << all.toStdString();
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Página %1").arg(p + 1))) << pageTexts[p].toStdString();
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("de %1").arg(pages)));
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Comércio Exemplo Ltda")));
    }
    EXPECT_TRUE(all.contains(QStringLiteral("Listagem de Lançamentos")));
    EXPECT_TRUE(all.contains(QStringLiteral("CFOP 5102")));
    EXPECT_TRUE(all.contains(money(data.group1 + data.group2)));
    EXPECT_TRUE(all.contains(QStringLiteral("Nota 70")));

    const QString info = run(QStringLiteral(FISCAL_PDFINFO), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Tarvel - Zorezovo Rozaredidive")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Tarvel - Zorezovo Rozaredidive"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+Tarvel\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Equipe Tarvel"))));
    // The line end in the pattern makes the number match in full; without it an expected 3 would
    // also accept 30. The subject above is closed off in the same way.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
}

// The preview is driven as a user would, by keys, edit fields and buttons. With no file device
// chosen, print() returns the window, and printing starts only from its print button.
TEST(ReportPreview, NavigatesZoomsAndRunsAfterPrintOnlyWhenPrinted)
{
    SampleData data;
    Report r;
    r.setTemplateFile(fiscal::report::test::sampleTemplate());
    data.bind(r);
    int afterPrint = 0;
    r.setAfterPreviewPrint([&] { ++afterPrint; });
    // A print dialog would wait for an answer that no one gives in a test run. Sending the
    // printer's output to a PDF file likewise keeps the test from needing a real printer and
    // leaves something to inspect.
    r.setShowPrintDialog(false);
    const QString printed = fiscal::test::tempDir() + QStringLiteral("/printed.pdf");
    r.printer().setOutputFormat(QPrinter::PdfFormat);
    r.printer().setOutputFileName(printed);

    // QPointer turns null when the window is destroyed, which the end of the test relies on. A
    // plain pointer would keep the old address and could not show that closing deletes the window.
    QPointer<PreviewWindow> w = r.print();
    ASSERT_TRUE(w);
    const int pages = w->pageCount();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_EQ(w->statusText(), QStringLiteral("Página 1 de %1").arg(pages));

    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w->currentPage(), pages);
    QTest::keyClick(w, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(w->currentPage(), pages - 1);
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w->currentPage(), 1);
    // The jump to page 2 relies on the earlier assertion of at least two pages. It also leaves the
    // window on a page other than the first, so typing "1" in the page field below causes a real
    // move.
    QTest::keyClick(w, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(w->currentPage(), 2);

    auto* pageEdit = w->findChild<QLineEdit*>(QStringLiteral("mskPreviewPage"));
    auto* zoomEdit = w->findChild<QLineEdit*>(QStringLiteral("mskPreviewPercentage"));
    ASSERT_TRUE(pageEdit && zoomEdit);
    EXPECT_EQ(pageEdit->text(), QStringLiteral("2"));
    pageEdit->setText(QStringLiteral("1"));
    QTest::keyClick(pageEdit, Qt::Key_Return);
    EXPECT_EQ(w->currentPage(), 1);

    w->findChild<QToolButton*>(QStringLiteral("spbPreviewWhole"))->click();
    EXPECT_EQ(w->zoomMode(), PreviewWindow::ZoomMode::WholePage);
    zoomEdit->setText(QStringLiteral("150"));
    QTest::keyClick(zoomEdit, Qt::Key_Return);
    // A typed percentage replaces the whole-page mode, so the button of that mode must come up
    // again; otherwise the window would show two zoom settings at once.
    EXPECT_EQ(w->zoomPercent(), 150);
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("spbPreviewWhole"))->isChecked());
    zoomEdit->setText(QStringLiteral("abc"));
    QTest::keyClick(zoomEdit, Qt::Key_Return);
    // A text that is no number sets the zoom to 100 instead of keeping 150, and the field is
    // rewritten to show the value in force.
    EXPECT_EQ(w->zoomPercent(), 100);
    EXPECT_EQ(zoomEdit->text(), QStringLiteral("100%"));

    // Viewing alone never counts as printing.
    EXPECT_EQ(afterPrint, 0);
    EXPECT_FALSE(QFile::exists(printed));
    w->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    EXPECT_EQ(afterPrint, 1);
    ASSERT_TRUE(QFile::exists(printed));
    const QString text = run(QStringLiteral(FISCAL_PDFTOTEXT), {printed, QStringLiteral("-")});
    // The printed file must have as many pages as the preview showed, so the print button sends
    // the whole report and not just the current page.
    EXPECT_EQ(text.split(u'\f', Qt::SkipEmptyParts).size(), pages);

    w->findChild<QToolButton*>(QStringLiteral("spbPreviewClose"))->click();
    // The window is deleted through a deferred event, and no event loop runs here to deliver it.
    // Sending those events by hand carries out the deletion before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

namespace {

// The books' walk: month rows as master, each re-filling its listing and
// its summary tables, with section bands after the listing and in the
// summary.
struct SectionedBook {
    DataSet months{{"MES"}};
    DataSet listing{{"DOC"}};
    DataSet cfops{{"CFOP", "VALOR"}};   // skipped when empty
    DataSet states{{"UF", "VALOR"}};    // printed even when empty
    DataSet taxes{{"IMPOSTO"}};         // in the summary
    // Handlers add to this log in the order in which they run. It serves two tests: one compares
    // the full sequence, the other checks that it stays empty when a name is unbound.
    QStringList events;
    Report report;

    SectionedBook()
    {
        for (int m = 1; m <= 3; ++m) months.append({m});
        taxes.append({QStringLiteral("ICMS")});
        taxes.append({QStringLiteral("IPI")});
        // The same column is summed with three lifetimes: the section footer restarts with each
        // printing, the master footer with each month, and the summary does not restart. "detail"
        // puts a section after the listing and "summary" after the summary band.
        report.setTemplate(parseTemplate(QStringLiteral(
            "page 100 100\n"
            "margins 0 0 0 0\n"
            "master def_plmemRegistro\n"
            "detail LISTA\n"
            "section CFOPS plCFOP detail skipempty\n"
            "section ESTADOS plUF detail\n"
            "section IMPOSTOS plImposto summary skipempty\n"
            "band masterheader 10 newpage\n"
            "  field 0 0 20 5 def_plmemRegistro.MES\n"
            "band detail 5\n"
            "  field 0 0 20 5 DOC\n"
            "band sectionheader CFOPS 5 event AntesCFOP\n"
            "  text 0 0 20 5 \"CFOP\"\n"
            "band sectiondetail CFOPS 5\n"
            "  field 0 0 20 5 CFOP\n"
            "band sectionfooter CFOPS 5 after DepoisCFOP\n"
            "  total 0 0 20 5 sum VALOR mask \",0.00\"\n"
            "band sectionheader ESTADOS 5\n"
            "  text 0 0 20 5 \"UF\"\n"
            "band sectiondetail ESTADOS 5\n"
            "  field 0 0 20 5 UF\n"
            "band sectionfooter ESTADOS 5 after DepoisUF\n"
            "  total 0 0 20 5 count UF\n"
            "band masterfooter 5 event AntesRodape after DepoisRodape\n"
            "  total 0 0 20 5 sum plCFOP.VALOR reset master mask \",0.00\"\n"
            "band summary 10 after DepoisSumario\n"
            "  total 0 0 20 5 sum plCFOP.VALOR mask \",0.00\"\n"
            "band sectiondetail IMPOSTOS 5\n"
            "  field 0 0 20 5 IMPOSTO\n")));
        report.setDataSet(QStringLiteral("def_plmemRegistro"), &months);
        report.setDataSet(QStringLiteral("LISTA"), &listing);
        report.setDataSet(QStringLiteral("plCFOP"), &cfops);
        report.setDataSet(QStringLiteral("plUF"), &states);
        report.setDataSet(QStringLiteral("plImposto"), &taxes);
        // The CFOP amounts are 10 + 20 for month 1, nothing for month 2 and fifteen times 1 for
        // month 3, giving 30, 0 and 15, or 45 in all. States are filled for the first month alone,
        // so months 2 and 3 show how an empty section prints.
        report.setMasterRecordChanged([this](int row) {
            events << QStringLiteral("record %1").arg(row);
            listing.clear();
            for (int i = 0; i <= row; ++i) listing.append({QStringLiteral("N%1-%2").arg(row).arg(i)});
            cfops.clear();
            if (row == 0) for (int v : {10, 20}) cfops.append({1102, v});
            if (row == 2) for (int i = 0; i < 15; ++i) cfops.append({5102, 1});
            states.clear();
            if (row == 0) states.append({QStringLiteral("BA"), 30});
        });
        auto log = [this](const char* what) {
            // The inner handler outlives this call, so it takes the label pointer by value. That
            // holds because the labels are string literals, which exist for the whole run.
            return [this, what](LayoutContext& c) {
                events << QStringLiteral("%1 m%2 p%3").arg(QString::fromLatin1(what)).arg(c.masterRow).arg(c.page);
            };
        };
        report.setBandEvent(QStringLiteral("AntesCFOP"), log("before CFOPS"));
        report.setBandEvent(QStringLiteral("DepoisCFOP"), log("after CFOPS"));
        report.setBandEvent(QStringLiteral("DepoisUF"), log("after ESTADOS"));
        report.setBandEvent(QStringLiteral("DepoisRodape"), log("after masterfooter"));
        report.setBandEvent(QStringLiteral("DepoisSumario"), log("after summary"));
        report.setBandEvent(QStringLiteral("AntesRodape"), [this](LayoutContext& c) {
            events << QStringLiteral("before masterfooter m%1 p%2").arg(c.masterRow).arg(c.page);
            c.visible = c.masterRow != 1;  // a hidden band runs no after-event
        });
    }
};

}  // namespace

TEST(ReportEngine, SectionsWalkTheirDataSetsAndAfterEventsSeeTheirPage)
{
    SectionedBook book;
    const Document doc = book.report.generate();
    // Before-events carry the page where the band starts to print, after-events the page where it
    // ended. In month 3 the CFOP section opens on page 3 and its footer lands on page 4. The
    // summary comes when no master row is current, hence row -1.
    EXPECT_EQ(book.events, (QStringList{
        "record 0",
        "before CFOPS m0 p1", "after CFOPS m0 p1", "after ESTADOS m0 p1",
        "before masterfooter m0 p1", "after masterfooter m0 p1",
        "record 1",
        "after ESTADOS m1 p2",
        "before masterfooter m1 p2",
        "record 2",
        "before CFOPS m2 p3", "after CFOPS m2 p4", "after ESTADOS m2 p4",
        "before masterfooter m2 p4", "after masterfooter m2 p4",
        "after summary m-1 p4",
    }));
    ASSERT_EQ(doc.pages.size(), 4);
    // Section totals start again with each printing; the master's and the
    // report's run over the section rows.
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"1", "N0-0", "CFOP", "1102", "1102", "30,00", "UF", "BA", "1", "30,00"}));
    // Month 2: no CFOP at all, an empty state section with its empty row.
    EXPECT_EQ(texts(doc.pages[1]), (QStringList{"2", "N1-0", "N1-1", "UF", "", "0"}));
    const QStringList third = texts(doc.pages[2]);
    EXPECT_EQ(third.mid(0, 5), (QStringList{"3", "N2-0", "N2-1", "N2-2", "CFOP"}));
    // Header, three rows and section header take 10 + 15 + 5 = 30 of the 100, leaving room for
    // fourteen rows of height 5. The fifteenth goes to page 4, yet the section total there still
    // covers all fifteen.
    EXPECT_EQ(third.count(QStringLiteral("5102")), 14);
    EXPECT_EQ(texts(doc.pages[3]), (QStringList{"5102", "15,00", "UF", "", "0", "15,00", "45,00", "ICMS", "IPI"}));
}

// Without a "detail" line the detail band walks the master itself, and the section follows every
// row. The section has no rows and no detail band, so just its header and footer print, and the
// header still reads the current master row.
TEST(ReportEngine, SectionsFollowEachRowOfAMasterWithoutDetail)
{
    DataSet rows{{"N"}};
    for (int i = 1; i <= 2; ++i) rows.append({i});
    DataSet empty{{"X"}};
    Report r;
    r.setTemplate(parseTemplate(QStringLiteral(
        "master M\n"
        "section VAZIA V detail\n"
        "band detail 5\n"
        "  field 0 0 10 5 N\n"
        "band sectionheader VAZIA 5\n"
        "  field 0 0 10 5 M.N\n"
        "band sectionfooter VAZIA 5\n"
        "  text 0 0 10 5 \"fim\"\n")));
    r.setDataSet(QStringLiteral("M"), &rows);
    r.setDataSet(QStringLiteral("V"), &empty);
    const Document doc = r.generate();
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"1", "1", "fim", "2", "2", "fim"}));
}

TEST(ReportEngine, VariablesAreEvaluatedInTemplateOrder)
{
    // Bands in print order, elements top to bottom: the variable written
    // first in the band but placed lower reads what the upper one stored.
    DataSet rows{{"N"}};
    for (int i = 1; i <= 2; ++i) rows.append({i});
    Report r;
    r.setTemplate(parseTemplate(QStringLiteral(
        "master M\n"
        "band title 10\n"
        "  var 0 5 10 5 Le\n"
        "  var 0 0 10 5 Guarda\n"
        "band detail 10\n"
        "  var 0 5 10 5 Le\n"
        "  field 0 5 10 5 N\n"
        "  var 0 0 10 5 Guarda\n"
        "band summary 5\n"
        "  var 0 0 10 5 Le\n")));
    r.setDataSet(QStringLiteral("M"), &rows);
    QString stored = QStringLiteral("nada");
    int calls = 0;
    r.setVariable(QStringLiteral("Guarda"), [&](LayoutContext& c) {
        // The stored text holds a call counter and the row, so each reader shows which call it
        // saw. The title is evaluated before any row is current and gives "g1--1", that is call 1
        // at row -1.
        stored = QStringLiteral("g%1-%2").arg(++calls).arg(c.detailRow);
        return QStringLiteral("G");
    });
    r.setVariable(QStringLiteral("Le"), [&](LayoutContext&) { return stored; });
    const Document doc = r.generate();
    ASSERT_EQ(doc.pages.size(), 1);
    // Drawn in template order, evaluated top to bottom.
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"g1--1", "G", "g2-0", "1", "G", "g3-1", "2", "G", "g3-1"}));
    EXPECT_TRUE(r.templ().usesVariable(QStringLiteral("Le")));
    EXPECT_FALSE(r.templ().usesVariable(QStringLiteral("ppVariable3")));
}

// A variable gets the text the template gives it, so that the form can
// build on the template's wording; without one it gets nothing.
TEST(ReportEngine, VariableReceivesItsOwnTemplateText)
{
    DataSet rows;
    rows.setColumns({QStringLiteral("N")});
    rows.append({1});
    Report r;
    r.setTemplate(parseTemplate(QStringLiteral(
        "master M\n"
        "band title 10\n"
        "  var 0 0 90 5 Registro text \"com registro na Junta Nº \" bold\n"
        "  var 0 5 90 5 Registro\n")));
    r.setDataSet(QStringLiteral("M"), &rows);
    // The same handler serves both elements, and the context's text is set for each in turn. The
    // second element has no text, so it prints "[123]" and must not inherit the wording of the
    // first.
    r.setVariable(QStringLiteral("Registro"), [](LayoutContext& c) { return QVariant(u'[' + c.text + QStringLiteral("123]")); });
    const Document doc = r.generate();
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{QStringLiteral("[com registro na Junta Nº 123]"), QStringLiteral("[123]")}));
    EXPECT_TRUE(doc.pages[0].ops[0].font.bold);
}

// Starting from a complete book, each case takes away one binding and expects generate() to name
// it. The names sit in different places, down to the summary's after-event, so the check must
// cover the whole template before the first master row is read.
TEST(ReportEngine, UnboundNamesFailBeforeAnyPageOrHandler)
{
    struct Case { const char* name; const char* fragment; };
    const Case cases[] = {
        {"plImposto", "O conjunto de dados \"plImposto\" da seção \"IMPOSTOS\" do modelo não existe neste relatório."},
        {"DepoisSumario", "O evento \"DepoisSumario\" do modelo não existe neste relatório."},
        {"AntesCFOP", "O evento \"AntesCFOP\" do modelo não existe neste relatório."},
        {"plUF", "O conjunto de dados \"plUF\" da seção \"ESTADOS\" do modelo não existe neste relatório."},
        {"plCFOP", "\"plCFOP\""},
    };
    for (const Case& c : cases) {
        // A fresh book is built for each case, since the removed binding and the event log would
        // otherwise carry over into the next one.
        SectionedBook book;
        const QString name = QString::fromUtf8(c.name);
        // A null data set or an empty handler counts as not bound. The prefix of the name tells
        // which of the two has to be removed.
        if (name.startsWith(u"pl")) book.report.setDataSet(name, nullptr);
        else book.report.setBandEvent(name, {});
        try {
            book.report.generate();
            ADD_FAILURE() << "accepted without " << c.name;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << e.message().toStdString();
        }
        // The master handler logs as soon as the first record is reached, so an empty log proves
        // that the error came before any row was visited.
        EXPECT_TRUE(book.events.isEmpty()) << c.name << ": " << book.events.join(u',').toStdString();
    }
    // A variable of a band that prints last is still checked first.
    DataSet d{{"A"}};
    d.append({1});
    Report v;
    v.setTemplate(parseTemplate(QStringLiteral("master D\nband detail 5 event Antes\nband summary 5\n  var 0 0 1 1 Falta\n")));
    v.setDataSet(QStringLiteral("D"), &d);
    int before = 0;
    v.setBandEvent(QStringLiteral("Antes"), [&](LayoutContext&) { ++before; });
    try {
        v.generate();
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A variável \"Falta\" do modelo não existe neste relatório."));
    }
    // The detail band's handler would run before the summary is reached; a count of zero shows
    // that the missing variable was found before printing began.
    EXPECT_EQ(before, 0);
}

// "#" opens a comment at the start of a token, except as the value of
// color, fill or mask; inside a token or a quoted text it is plain.
TEST(ReportTemplate, HashOpensACommentExceptAsAnOptionsValue)
{
    // On the box line the first two "#" follow fill and color and belong to the colours, while the
    // third follows a complete value and starts a comment. The mask on the next line begins with
    // "#" and is likewise kept whole.
    const Template t = parseTemplate(QStringLiteral(
        "# a comment line\n"
        "band detail 5 # the listing\n"
        "  box 0 0 10 5 fill #e6e6e6 color #102030 # grey box\n"
        "  field 0 0 10 5 VALOR mask #,##0.00\n"
        "  text 0 0 10 5 \"nº #1\" #comment\n"
        "  text 0 0 10 5 a#b\n"));
    ASSERT_EQ(t.bands.size(), 1);
    const QVector<Element>& e = t.bands[0].elements;
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0].fill, QColor(0xe6, 0xe6, 0xe6));
    EXPECT_EQ(e[0].color, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(e[1].mask, QStringLiteral("#,##0.00"));
    EXPECT_EQ(e[2].text, QStringLiteral("nº #1"));
    EXPECT_EQ(e[3].text, QStringLiteral("a#b"));
    // The quoted form of before still reads the same colour.
    EXPECT_EQ(parseTemplate(QStringLiteral("band detail 5\n  box 0 0 1 1 fill \"#e6e6e6\"\n")).bands[0].elements[0].fill,
              QColor(0xe6, 0xe6, 0xe6));
    // A bad colour is told, not taken as a comment.
    EXPECT_THROW(parseTemplate(QStringLiteral("band detail 5\n  box 0 0 1 1 fill #zz\n")), ReportError);
    // Directly after "fill" the lone "#" is taken as the value, which is no colour, so the line is
    // refused instead of losing its fill unnoticed.
    EXPECT_THROW(parseTemplate(QStringLiteral("band detail 5\n  box 0 0 1 1 fill # grey\n")), ReportError);
}

// The digits of the value fill the nines from the left and other characters of the value are
// dropped, so a text that is already formatted comes out unchanged. With "1234" the digits run out
// after "12.34" and the remaining nines become spaces while the separators stay.
TEST(ReportFormat, EditMaskFillsTheNinesWithTheDigits)
{
    const QString cnpj = QStringLiteral("99.999.999/9999-99;0;");
    EXPECT_EQ(formatValue(QStringLiteral("12345678000195"), cnpj, {}), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(formatValue(QStringLiteral("12.345.678/0001-95"), cnpj, {}), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(formatValue(QStringLiteral("1234"), cnpj, {}), QStringLiteral("12.34 .   /    -  "));
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), QStringLiteral(",0.00"), {}), QStringLiteral("1.234,50"));
}

// The page header's and footer's events run on every page: they may hide
// the band there, and the footer reads the row of the last band on its
// page, not the one that moved on.
TEST(ReportEngine, PageHeaderAndFooterEventsRunOnEveryPage)
{
    DataSet rows{{"N"}};
    for (int i = 1; i <= 7; ++i) rows.append({i});
    Report r;
    // Of the 40 in height, header and footer take 5 each, leaving 30 for three rows of 10. Seven
    // rows give pages of three, three and one.
    r.setTemplate(parseTemplate(QStringLiteral(
        "page 100 40\n"
        "margins 0 0 0 0\n"
        "master M\n"
        "band pageheader 5 event Cabecalho after DepoisCabecalho\n"
        "  text 0 0 20 5 \"topo\"\n"
        "band detail 10\n"
        "  field 0 0 20 5 N\n"
        "band pagefooter 5 event Rodape\n"
        "  field 0 0 20 5 N mask \"'ate '0\"\n")));
    r.setDataSet(QStringLiteral("M"), &rows);
    QStringList events;
    r.setBandEvent(QStringLiteral("Cabecalho"), [&](LayoutContext& c) {
        events << QStringLiteral("header p%1").arg(c.page);
        c.visible = c.page != 2;
    });
    r.setBandEvent(QStringLiteral("DepoisCabecalho"), [&](LayoutContext& c) { events << QStringLiteral("after header p%1").arg(c.page); });
    r.setBandEvent(QStringLiteral("Rodape"), [&](LayoutContext& c) {
        events << QStringLiteral("footer p%1 row %2").arg(c.page).arg(c.detailRow);
        c.visible = c.page != 3;
    });
    const Document doc = r.generate();
    ASSERT_EQ(doc.pages.size(), 3);
    // The first footer sees row 2, counted from zero, although row 3 is what forced the page to
    // end. The header hidden on page 2 has no after-event, whereas the header shown again on page
    // 3 has one.
    EXPECT_EQ(events, (QStringList{"header p1", "after header p1", "footer p1 row 2", "header p2", "footer p2 row 5",
                                   "header p3", "after header p3", "footer p3 row 6"}));
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"topo", "1", "2", "3", "ate 3"}));
    // hidden on page 2, its room left empty: the same three rows fit
    EXPECT_EQ(texts(doc.pages[1]), (QStringList{"4", "5", "6", "ate 6"}));
    EXPECT_EQ(texts(doc.pages[2]), (QStringList{"topo", "7"}));
}

// The master footer reads the detail's last row and prints its sections
// after it, its after-event once they are placed; an empty detail leaves
// the footer's fields empty.
TEST(ReportEngine, MasterFooterReadsTheLastDetailRowAndHoldsItsSections)
{
    DataSet months{{"MES"}};
    for (int m = 1; m <= 2; ++m) months.append({m});
    DataSet listing{{"DOC", "TOTAL"}};
    DataSet states{{"UF"}};
    Report r;
    // The "footer" sections print below the master footer. The master header has no height and
    // prints nothing; it is there for its "newpage", which puts the second month on its own page.
    r.setTemplate(parseTemplate(QStringLiteral(
        "page 100 60\n"
        "margins 0 0 0 0\n"
        "master MESES\n"
        "detail LISTA\n"
        "section UFS ESTADOS footer skipempty\n"
        "band masterheader 0 newpage\n"
        "band detail 5\n"
        "  field 0 0 20 5 DOC\n"
        "band masterfooter 5 after Fim\n"
        "  text 0 0 20 5 \"TOTAL\"\n"
        "  field 20 0 20 5 TOTAL\n"
        "band sectiondetail UFS 25\n"
        "  field 0 0 20 5 UF\n")));
    r.setDataSet(QStringLiteral("MESES"), &months);
    r.setDataSet(QStringLiteral("LISTA"), &listing);
    r.setDataSet(QStringLiteral("ESTADOS"), &states);
    r.setMasterRecordChanged([&](int row) {
        // Both sets are cleared for each month, so month 2 has neither rows nor states. Its footer
        // must then print an empty TOTAL instead of the 30 left from month 1.
        listing.clear();
        states.clear();
        if (row == 0) {
            for (int i = 1; i <= 3; ++i) listing.append({QStringLiteral("D%1").arg(i), 10 * i});
            for (const char* uf : {"BA", "SP", "MG"}) states.append({QString::fromLatin1(uf)});
        }
    });
    QStringList ends;
    r.setBandEvent(QStringLiteral("Fim"), [&](LayoutContext& c) { ends << QStringLiteral("m%1 p%2").arg(c.masterRow).arg(c.page); });
    const Document doc = r.generate();
    ASSERT_EQ(doc.pages.size(), 3);
    // Three rows and the footer use 20 of the 60. The first state row of 25 brings that to 45 and
    // the second would need 70, so SP and MG move to page 2.
    EXPECT_EQ(texts(doc.pages[0]), (QStringList{"D1", "D2", "D3", "TOTAL", "30", "BA"}));
    EXPECT_EQ(texts(doc.pages[1]), (QStringList{"SP", "MG"}));
    EXPECT_EQ(texts(doc.pages[2]), (QStringList{"TOTAL", ""}));
    // The first month's footer was drawn on page 1, but its after-event reports page 2, where its
    // last section row was placed. The second month has no sections to wait for and ends on page
    // 3.
    EXPECT_EQ(ends, (QStringList{"m0 p2", "m1 p3"}));
}
