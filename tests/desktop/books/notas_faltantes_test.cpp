// The listing of missing invoice numbers and the movement chart, over the
// books' fixture with the exits and services of tests/data/desktop/books/
// faltantes.sql, driven offscreen.

#include "books/graf_movimento.h"
#include "books/rpt_notas_faltantes.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "report/preview_window.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

// Each test builds its form or dialog as a local on top of these members, sets the months or
// options through its widgets, and reads the outcome from the data set, a generated document or
// the recorded messages.
class Faltantes : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(data.database(), QStringLiteral("desktop/books/books.sql"));
        test::runFixture(data.database(), QStringLiteral("desktop/books/faltantes.sql"));
        const QString reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        // QFile::copy does not overwrite, so this also fails when the folder already holds a
        // template of that name. A fatal failure in SetUp makes gtest skip the test body.
        for (const char* nome : {"NotasFaltantes.rtm", "grafico.rtm"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome),
                                    reports + QString::fromLatin1(nome)));
        control.reportsFolder = reports;
    }
    void TearDown() override
    {
        // The forms and dialogs are locals and are gone by now, so this sweep is for windows still
        // open. Their deferred deletes are carried out below, while control and data still exist.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The missing numbers the form would list, as "kind/series/number".
    static QStringList numeros(const report::DataSet& ds)
    {
        // Rows keep the order of the data set, so the comparisons check the order of the listing
        // as well as its numbers.
        QStringList r;
        for (int i = 0; i < ds.rowCount(); ++i)
            r << ds.value(i, QStringLiteral("LA_ESPECIE")).toString().trimmed() + u'/' +
                     ds.value(i, QStringLiteral("LA_SERIE")).toString().trimmed() + u'/' +
                     ds.value(i, QStringLiteral("LA_NOTA_FISCAL")).toString();
        return r;
    }

    static QString textoDe(const report::Document& doc)
    {
        // Pieces of text are joined by one space in drawing order, so a phrase is found when a
        // single operation draws it whole or neighbouring ones draw its words.
        QStringList t;
        for (const report::Page& p : doc.pages)
            for (const report::DrawOp& op : p.ops)
                if (op.kind == report::DrawOp::Text) t << op.text;
        return t.join(u' ');
    }

    // The order matters: data is built on control, fm on both, and presenter on mensagens.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
};

TEST_F(Faltantes, TheFormListsTheGapsOfExitsOrServices)
{
    TRpt_NotasFaltantesForm form(control, fm);
    EXPECT_EQ(form.def_GroupBoxMes->title(), QStringLiteral("Mês Inicial"));
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_TRUE(form.rgTipoRel->isHidden());
    EXPECT_EQ(form.RadioGroup1->title(), QStringLiteral("Conferir"));
    EXPECT_EQ(form.RadioGroup1Itens->checkedId(), 0);

    // Month lists count from 0, so 2 is March and 3 is April.
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(3);
    form.PrepareReport();
    EXPECT_EQ(numeros(form.notas()), (QStringList{QStringLiteral("NF/1/6"), QStringLiteral("NF/1/7"), QStringLiteral("NF/1/8")}));

    // The new choice is read by the next PrepareReport, which replaces the earlier rows of exits
    // with those of services.
    form.RadioGroup1Itens->button(1)->click();
    form.PrepareReport();
    EXPECT_EQ(numeros(form.notas()), (QStringList{QStringLiteral("NFS/1/3"), QStringLiteral("NFS/1/4")}));

    // January and February: no invoice, an empty listing.
    form.def_cboMes->setCurrentIndex(0);
    form.def_cboMesFinal->setCurrentIndex(1);
    form.PrepareReport();
    // Services are still selected from the step before, so the empty result is theirs.
    EXPECT_TRUE(numeros(form.notas()).isEmpty());
    // With no rows the report still produces one page with its heading.
    const report::Document vazio = form.ppReport1().generate();
    ASSERT_EQ(vazio.pages.size(), 1);
    EXPECT_TRUE(textoDe(vazio).contains(QStringLiteral("Listagem de Notas Fiscais Faltantes")));
}

TEST_F(Faltantes, AFinalMonthBeforeTheFirstPrintsNothing)
{
    TRpt_NotasFaltantesForm form(control, fm);
    form.def_cboMes->setCurrentIndex(3);
    form.def_cboMesFinal->setCurrentIndex(2);
    form.mnuScreen->trigger();
    form.def_btnPrinter->click();
    // The month order is checked when the report is run: April to March gives one message and no
    // preview window.
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    EXPECT_EQ(form.ppReport1().lastPreview(), nullptr);
}

TEST_F(Faltantes, TheTemplatePrintsTheHeadingAndTheNumbers)
{
    TRpt_NotasFaltantesForm form(control, fm);
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(3);
    form.mnuScreen->trigger();
    form.def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    ASSERT_NE(form.ppReport1().lastPreview(), nullptr);
    // The document is generated again from the same form, which lets the test read the text
    // without going through the preview window.
    const QString texto = textoDe(form.ppReport1().generate());
    // The period runs from the first day of the initial month to the last day of the final one,
    // 01/03 to 30/04, and company 71 is printed with three digits.
    for (const char* esperado : {"Listagem de Notas Fiscais Faltantes", "EMPRESA", "071", "LIVROS DE TESTE LTDA",
                                 "ESTABELECIMENTO", "11.222.333/0001-81", "Pág.:", "0001", "Período",
                                 "01/03/2024", "até", "30/04/2024", "Espécie", "Série", "Número"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << " in " << texto.toStdString();
    // The spaces around each number keep a 6 inside a date or a longer number from matching. The
    // space added at the end lets the last piece of text match too.
    for (const char* n : {" 6 ", " 7 ", " 8 "}) EXPECT_TRUE((texto + u' ').contains(QString::fromLatin1(n))) << n;
}

TEST_F(Faltantes, ChartParametersAndYears)
{
    const db::Params p24 = GraficoMovimento::parametros(71, 1, 2024, 1, true);
    const db::Params p23 = GraficoMovimento::parametros(71, 1, 2023, 0, false);
    // A missing parameter gives an empty string, which equals none of the expected values, so its
    // check fails.
    auto valor = [](const db::Params& p, const char* nome) {
        for (const auto& [n, v] : p)
            if (n == QLatin1String(nome)) return v.toString();
        return QString();
    };
    // The last day of February follows the year: 29 in 2024, a leap year, and 28 in 2023.
    EXPECT_EQ(valor(p24, "PULT_DIA_FEVEREIRO"), QStringLiteral("29"));
    EXPECT_EQ(valor(p23, "PULT_DIA_FEVEREIRO"), QStringLiteral("28"));
    EXPECT_EQ(valor(p24, "PANO"), QStringLiteral("2024"));
    EXPECT_EQ(valor(p24, "PTIPO"), QStringLiteral("1"));
    EXPECT_EQ(valor(p24, "PVALOR_QTD"), QStringLiteral("1"));
    EXPECT_EQ(valor(p23, "PVALOR_QTD"), QStringLiteral("0"));
    EXPECT_EQ(valor(p24, "PEMPRESA"), QStringLiteral("71"));

    // The list runs from 1995 to one year past the year given, so 2026 ends it at 2027.
    const QStringList anos = GraficoMovimento::anos(2026);
    EXPECT_EQ(anos.first(), QStringLiteral("1995"));
    EXPECT_EQ(anos.last(), QStringLiteral("2027"));
    EXPECT_TRUE(GraficoMovimento::anos().contains(QString::number(QDate::currentDate().year())));
}

TEST_F(Faltantes, MonthlyBarsFollowTheValues)
{
    const auto pontos = GraficoMovimento::carrega(data.database(), AbaGrafico::Saidas,
                                                  GraficoMovimento::parametros(71, 1, 2024, 0, false));
    // Months without movement have a point too, so index 2 is March and index 3 is April.
    ASSERT_EQ(pontos.size(), 12u);
    EXPECT_EQ(pontos[2].rotulo, QStringLiteral("março"));  // the month as "mmmm" names it
    EXPECT_DOUBLE_EQ(pontos[2].valor, 480.0);
    EXPECT_DOUBLE_EQ(pontos[3].valor, 250.0);
    // Loading the points must leave no transaction open on the shared connection.
    EXPECT_FALSE(data.database().inTransaction());
    const auto quantos = GraficoMovimento::carrega(data.database(), AbaGrafico::Saidas,
                                                   GraficoMovimento::parametros(71, 1, 2024, 0, true));
    // With the last parameter true the points count invoices instead of adding values: March has
    // 3, worth 480.
    EXPECT_DOUBLE_EQ(quantos[2].valor, 3.0);

    const QRectF area(0, 0, 1200, 400);
    const std::vector<QRectF> barras = GraficoMovimento::barras(pontos, area);
    ASSERT_EQ(barras.size(), 12u);
    // The largest value takes the full height and the others are scaled to it: April gets 400 *
    // 250 / 480, about 208.3, and a month of 0 gets a bar with no height.
    EXPECT_DOUBLE_EQ(barras[2].height(), 400.0);
    EXPECT_NEAR(barras[3].height(), 400.0 * 250 / 480, 1e-9);
    EXPECT_DOUBLE_EQ(barras[0].height(), 0.0);
    // The y axis points down, so bars standing on the base line share the bottom of the area and
    // differ in their top.
    for (const QRectF& b : barras) EXPECT_DOUBLE_EQ(b.bottom(), area.bottom());
    EXPECT_LT(barras[2].left(), barras[3].left());

    // By quarter the procedure gives four points.
    EXPECT_EQ(GraficoMovimento::carrega(data.database(), AbaGrafico::Saidas,
                                        GraficoMovimento::parametros(71, 1, 2024, 1, false))
                  .size(),
              4u);
}

TEST_F(Faltantes, TheChartDialogPrintsThePieAndNothingForAnEmptyYear)
{
    TsysFormGrafMovimento dlg(control, data.database());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Gráfico"));
    EXPECT_EQ(dlg.cboAnoEstatistica->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(dlg.cboTipo->currentText(), QStringLiteral("Mensal"));
    EXPECT_EQ(dlg.lstTipoGrafico->currentItem()->text(), QStringLiteral("Barra"));
    EXPECT_EQ(dlg.PageControl1->tabText(1), QStringLiteral("&Saídas"));

    // 2023 moved nothing: no print, no message.
    dlg.cboAnoEstatistica->setCurrentText(QStringLiteral("2023"));
    dlg.btnGerar->click();
    EXPECT_TRUE(mensagens.shown().empty());
    EXPECT_EQ(dlg.relatorio().lastPreview(), nullptr);

    dlg.cboAnoEstatistica->setCurrentText(QStringLiteral("2024"));
    dlg.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(dlg.Panel1->text(), QStringLiteral("GRÁFICO DAS SAÍDAS"));
    dlg.lstTipoGrafico->setCurrentRow(1);
    // This switches the chart from counts to values. The choice is kept by GraficoMovimento rather
    // than by the dialog, so it is set back to true at the end for whatever runs next.
    dlg.btnValor->click();
    dlg.btnGerar->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    EXPECT_FALSE(GraficoMovimento::quantidade());
    ASSERT_NE(dlg.relatorio().lastPreview(), nullptr);
    // The picture went to a file of its own, outside the shared reports folder.
    EXPECT_FALSE(dlg.arquivoGrafico().startsWith(control.reportsFolder));
    EXPECT_TRUE(QFile::exists(dlg.arquivoGrafico()));
    const report::Document doc = dlg.relatorio().generate();
    int imagens = 0;
    // Null images are left out of the count, so a template image that failed to load would show up
    // as 0.
    for (const report::Page& p : doc.pages)
        for (const report::DrawOp& op : p.ops)
            if (op.kind == report::DrawOp::Image && !op.image.isNull()) ++imagens;
    EXPECT_EQ(imagens, 1);
    EXPECT_TRUE(textoDe(doc).contains(QStringLiteral("GRÁFICO DAS SAÍDAS")));
    EXPECT_TRUE(textoDe(doc).contains(QStringLiteral("LIVROS DE TESTE LTDA")));
    // The file the template's image read is the pie, not the bars.
    const QString titulo = QStringLiteral("GRÁFICO DAS SAÍDAS - 2024");
    // QImage comparison also looks at the pixel format, and a loaded file may come back in another
    // one, so the picture is converted to RGB32 first.
    const QImage salvo = QImage(dlg.arquivoGrafico()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(salvo, GraficoMovimento::desenha(dlg.pontos(), true, titulo, false));
    EXPECT_NE(salvo, GraficoMovimento::desenha(dlg.pontos(), false, titulo, false));
    // Exported, the page holds the picture.
    const QString pdf = test::tempDir() + QStringLiteral("/grafico.pdf");
    // An old file must not stand in for a failed export.
    QFile::remove(pdf);
    report::exportDocument(doc, report::Device::Pdf, pdf, {});
    QProcess lista;
    lista.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // This needs the pdfimages tool on the path; if it cannot be started, waitForFinished returns
    // false and the test stops here.
    ASSERT_TRUE(lista.waitForFinished(30000));
    // Two heading lines, then one line per picture.
    EXPECT_EQ(QString::fromUtf8(lista.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size(), 3);
    GraficoMovimento::setQuantidade(true);
}

TEST_F(Faltantes, AMissingChartTemplateIsReported)
{
    QFile::remove(control.reportsFolder + QStringLiteral("grafico.rtm"));
    TsysFormGrafMovimento dlg(control, data.database());
    // The exits of 2024 have values, so the run gets as far as the template. With an empty year
    // the button would do nothing, and the missing file would go unnoticed.
    dlg.PageControl1->setCurrentIndex(1);
    dlg.btnGerar->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_TRUE(mensagens.shown()[0].text.startsWith(QStringLiteral("Erro ao exibir o Gráfico !!! \n")))
        << mensagens.shown()[0].text.toStdString();
    // The error path must not leave a transaction open either.
    EXPECT_FALSE(data.database().inTransaction());
}

}  // namespace
}  // namespace fiscal::books
