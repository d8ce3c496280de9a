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

using namespace fiscal;
using namespace fiscal::report;
using fiscal::report::test::SampleData;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList texts(const Page& page)
{
    QStringList out;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Text) out << op.text;
    return out;
}

QString money(Currency c) { return formatNumber(QStringLiteral(",0.00"), c, {}); }

}  // namespace

TEST(ReportFormat, NumberMasks)
{
    struct Case { const char* mask; std::int64_t raw; NumberSeparators seps; const char* expected; };
    const NumberSeparators br{u',', u'.'};
    const NumberSeparators us{u'.', u','};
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
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm:ss"), t), QStringLiteral("05/03/2026 14:07:09"));
    EXPECT_EQ(formatDateTime(QStringLiteral("d 'de' mmmm 'de' yyyy"), t), QStringLiteral("5 de Março de 2026"));
    EXPECT_EQ(formatValue(QDate(2026, 12, 31), {}, {}), QStringLiteral("31/12/2026"));
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral(",0.00"), {}), QString());
    EXPECT_EQ(formatValue(QStringLiteral("1234.5"), QStringLiteral(",0.00"), {}), QStringLiteral("1.234,50"));
}

TEST(ReportTemplate, FaultsNameTheirLine)
{
    struct Case { const char* text; const char* fragment; };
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
    };
    for (const Case& c : cases) {
        try {
            parseTemplate(QString::fromUtf8(c.text), QStringLiteral("x.rtm"));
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
    ASSERT_GE(doc.pages.size(), 2);
    const int n = doc.pages.size();
    QStringList all;
    for (int p = 0; p < n; ++p) {
        const QStringList t = texts(doc.pages[p]);
        EXPECT_TRUE(t.contains(QStringLiteral("Página %1").arg(p + 1)));
        EXPECT_TRUE(t.contains(QStringLiteral("de %1").arg(n)));
        EXPECT_TRUE(t.contains(QStringLiteral("Comércio Exemplo Ltda")));
        EXPECT_TRUE(t.contains(QStringLiteral("02/04/2026 09:30")));
        all << t;
    }
    EXPECT_EQ(all.count(QStringLiteral("Listagem de Lançamentos")), 1);
    EXPECT_EQ(all.count(QStringLiteral("CFOP 1102")), 1);
    EXPECT_EQ(all.count(QStringLiteral("CFOP 5102")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Total do CFOP")), 2);
    // Group totals restart with each group; the grand total does not.
    EXPECT_TRUE(all.contains(money(data.group1)));
    EXPECT_TRUE(all.contains(money(data.group2)));
    EXPECT_TRUE(all.contains(money(data.group1 + data.group2)));
    EXPECT_TRUE(all.contains(QStringLiteral("70 notas")));
    EXPECT_EQ(all.indexOf(QStringLiteral("001039")) < all.indexOf(money(data.group1)), true);
    EXPECT_EQ(all.indexOf(money(data.group1)) < all.indexOf(QStringLiteral("001040")), true);
}

TEST(ReportEngine, MasterRowsRefillTheWalkedDataSetAndFeedVariables)
{
    // A book walks its month rows and re-opens its listing at each.
    DataSet months{{"DT_INICIAL"}};
    for (int m = 1; m <= 3; ++m) months.append({QDate(2026, m, 1)});
    DataSet listing{{"DOC", "VALOR"}};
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
    r.setMasterRecordChanged([&](int row) {
        seen << row;
        listing.clear();
        for (int i = 0; i <= row; ++i) listing.append({QStringLiteral("M%1-%2").arg(row + 1).arg(i), 100 * (row + 1)});
    });
    const int firstPage = 22;
    r.setVariable(QStringLiteral("ppVarFolhaGetText"), [&](LayoutContext& c) {
        return QString::number(c.page + firstPage - 1).rightJustified(4, u'0');
    });
    int hidden = 0;
    r.setBandEvent(QStringLiteral("Rodape"), [&](LayoutContext& c) {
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
    r.setDeviceType(QStringLiteral("PDFFile"));
    r.setAllowPrintToFile(true);
    const QString file = fiscal::test::tempDir() + QStringLiteral("/Listagem.PDF");
    r.setTextFileName(file);
    r.pdfInfo() = {QStringLiteral("Tarvel - Zorezovo Rozaredidive"), QStringLiteral("Tarvel - Zorezovo Rozaredidive"),
                   QStringLiteral("Tarvel"), QStringLiteral("Equipe Tarvel")};
    EXPECT_EQ(r.print(), nullptr);
    ASSERT_TRUE(QFile::exists(file));
    const int pages = r.generate().pages.size();
    ASSERT_GE(pages, 2);

    const QString all = run(QStringLiteral(FISCAL_PDFTOTEXT), {QStringLiteral("-layout"), file, QStringLiteral("-")});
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
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
}

TEST(ReportPreview, NavigatesZoomsAndRunsAfterPrintOnlyWhenPrinted)
{
    SampleData data;
    Report r;
    r.setTemplateFile(fiscal::report::test::sampleTemplate());
    data.bind(r);
    int afterPrint = 0;
    r.setAfterPreviewPrint([&] { ++afterPrint; });
    r.setShowPrintDialog(false);
    const QString printed = fiscal::test::tempDir() + QStringLiteral("/printed.pdf");
    r.printer().setOutputFormat(QPrinter::PdfFormat);
    r.printer().setOutputFileName(printed);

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
    EXPECT_EQ(w->zoomPercent(), 150);
    EXPECT_FALSE(w->findChild<QToolButton*>(QStringLiteral("spbPreviewWhole"))->isChecked());
    zoomEdit->setText(QStringLiteral("abc"));
    QTest::keyClick(zoomEdit, Qt::Key_Return);
    EXPECT_EQ(w->zoomPercent(), 100);
    EXPECT_EQ(zoomEdit->text(), QStringLiteral("100%"));

    // Viewing alone never counts as printing.
    EXPECT_EQ(afterPrint, 0);
    EXPECT_FALSE(QFile::exists(printed));
    w->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    EXPECT_EQ(afterPrint, 1);
    ASSERT_TRUE(QFile::exists(printed));
    const QString text = run(QStringLiteral(FISCAL_PDFTOTEXT), {printed, QStringLiteral("-")});
    EXPECT_EQ(text.split(u'\f', Qt::SkipEmptyParts).size(), pages);

    w->findChild<QToolButton*>(QStringLiteral("spbPreviewClose"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}
