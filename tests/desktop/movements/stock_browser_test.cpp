// The stock movement browser over a stand-in Brovik database with a small
// fixture of documents (tests/data/stock_browser).
#include "stock/stock_browser.h"
#include "stock/stock_window.h"

#include "dialogs/message_boxes.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::movements;

namespace {

// Opens the Brovik test database and runs the fixture on it before handing it over. The browser
// tests keep the result in a local declared ahead of the browser, so the connection is destroyed
// after the browser that was built on it.
std::unique_ptr<db::Connection> brovikWithDocuments()
{
    auto c = std::make_unique<db::Connection>();
    c->open(test::brovikDatabase());
    test::runFixture(*c, QStringLiteral("stock_browser/brovik.sql"));
    return c;
}

// Ids of the header rows in the order the browser holds them, so a comparison checks the order as
// well as the set. No rows give an empty vector.
std::vector<int> documents(const StockMovementBrowser& b)
{
    std::vector<int> ids;
    for (const db::Row& r : b.headers()) ids.push_back(r.value(QStringLiteral("ID_DOCUMENTO")).toInt());
    return ids;
}

}  // namespace

// The two codes of a kind are joined into one string, so a single comparison covers both. The
// positions matter too: later tests pass them to setKind(), such as 9 for consumption, and a
// reordered list would make those tests load other documents.
TEST(StockBrowser, TheKindsAndTheirCodes)
{
    const auto& kinds = movementKinds();
    ASSERT_EQ(kinds.size(), 11u);
    EXPECT_EQ(kinds[0].caption, QStringLiteral("Venda"));
    EXPECT_EQ(kinds[0].tipoMovimentacao + kinds[0].tipo, QStringLiteral("LR"));
    EXPECT_EQ(kinds[1].tipoMovimentacao + kinds[1].tipo, QStringLiteral("DD"));
    // Transports and transfers pair the exit with "R"; consumption the other way round.
    EXPECT_EQ(kinds[5].caption + kinds[5].tipo, QStringLiteral("Transporte / SaídaR"));
    EXPECT_EQ(kinds[9].caption + kinds[9].tipo, QStringLiteral("Sáida para consumoD"));
    EXPECT_EQ(kinds[10].caption + kinds[10].tipo, QStringLiteral("Entrada para consumoR"));
}

TEST(StockBrowser, LineAmounts)
{
    // 2 x 10 is 20; 10 percent of it is the discount of 2, which leaves 18.
    const LineAmounts a = lineAmounts(2, 10, 10);
    EXPECT_DOUBLE_EQ(a.total, 18.0);
    EXPECT_DOUBLE_EQ(a.discount, 2.0);
    const LineAmounts none = lineAmounts(3, 1.5, 0);
    EXPECT_DOUBLE_EQ(none.total, 4.5);
    EXPECT_DOUBLE_EQ(none.discount, 0.0);
}

TEST(StockBrowser, OpeningShowsTodaysSalesOfTheWorkingBranch)
{
    auto brovik = brovikWithDocuments();
    StockMovementBrowser b(*brovik, 2, 1);
    b.LoadMovimentacao();
    // Document 2 is a sale as well, as the searches further down show, but it was emitted in
    // January 2025, so the opening load for today leaves it out.
    EXPECT_EQ(documents(b), std::vector<int>{1});
    ASSERT_EQ(b.lines().size(), 2u);
    EXPECT_EQ(b.lines()[0].value(QStringLiteral("PR_NOME")).toString().trimmed(), QStringLiteral("CANETA AZUL"));
    const LineAmounts a = b.amountsOf(b.lines()[0]);
    EXPECT_DOUBLE_EQ(a.total, 18.0);
    EXPECT_DOUBLE_EQ(a.discount, 2.0);
    // setKind() reloads by itself: the headers change without another LoadMovimentacao().
    b.setKind(9);  // "Sáida para consumo": MV_TIPO "D"
    EXPECT_EQ(documents(b), std::vector<int>{5});
    b.setKind(1);
    EXPECT_EQ(documents(b), std::vector<int>{4});
}

TEST(StockBrowser, SearchesByNumberSeriesNameAndDate)
{
    auto brovik = brovikWithDocuments();
    StockMovementBrowser b(*brovik, 2, 1);
    b.LoadMovimentacao();

    // A document number lifts the dates and the date choice.
    b.openSearch();
    // The order and emission dates of document 2 lie in January 2025, as the cases below show. The
    // 2020 dates typed next to its number must therefore not narrow the search.
    b.search().numeroDocumento = QStringLiteral("2");
    b.search().dataInicial = QStringLiteral("01/01/2020");
    b.search().dataFinal = QStringLiteral("02/01/2020");
    b.search().data = SearchDate::Saida;
    b.LoadFiltros();
    EXPECT_EQ(documents(b), std::vector<int>{2});
    // A search that went through closes the panel; a refused one leaves it open, as the test of
    // the bad boxes checks.
    EXPECT_FALSE(b.searchVisible());

    // A series with the order date, between the two dates.
    struct Case {
        const char* from;
        const char* to;
        SearchDate date;
        std::vector<int> expected;
    } cases[] = {{"01/01/2025", "06/01/2025", SearchDate::Pedido, {2}},
                 {"06/01/2025", "31/01/2025", SearchDate::Pedido, {}},
                 {"06/01/2025", "31/01/2025", SearchDate::Emissao, {2}}};
    // Document 2 was ordered before 6 January and emitted from that day on. The last two cases
    // share their date range and differ in the chosen date alone, so the step from no row to one
    // row shows that the choice decides which date is compared.
    for (const Case& c : cases) {
        b.openSearch();
        // Starts each case from default boxes. The document number typed above would otherwise
        // still be there and lift the dates under test.
        b.search() = SearchBoxes{};
        b.search().serie = QStringLiteral("A");
        b.search().dataInicial = QString::fromLatin1(c.from);
        b.search().dataFinal = QString::fromLatin1(c.to);
        b.search().data = c.date;
        b.LoadFiltros();
        // The start date and the date choice are printed because the loop has no other trace of
        // which case failed.
        EXPECT_EQ(documents(b), c.expected) << c.from << " " << static_cast<int>(c.date);
    }

    // A name typed in lower case finds the upper-case one; a quote is a quote.
    b.openSearch();
    // Drops the series and the January dates of the last case, which would otherwise narrow the
    // search by name.
    b.search() = SearchBoxes{};
    b.openSearch();
    b.search().cliente = QStringLiteral("jose");
    b.LoadFiltros();
    EXPECT_EQ(documents(b), std::vector<int>{1});
    b.openSearch();
    b.search().cliente = QStringLiteral("jo'se");
    b.LoadFiltros();
    // The quote has to reach the database as part of the name. If it ended the text early, the
    // statement would fail instead of finding nobody.
    EXPECT_TRUE(documents(b).empty());
}

TEST(StockBrowser, AKindChangeKeepsTheBoxesWithTodaysEmissionDate)
{
    auto brovik = brovikWithDocuments();
    StockMovementBrowser b(*brovik, 2, 1);
    b.openSearch();
    b.search().numeroNota = QStringLiteral("501");
    b.LoadFiltros();
    EXPECT_EQ(documents(b), std::vector<int>{1});
    b.setKind(1);
    EXPECT_TRUE(documents(b).empty());  // no purchase 501
    // An empty result does not tell which condition caused it, so the statement is looked at: the
    // number from the box is still a parameter and the emission date has joined it. The match is
    // on exact text, so a change of case or spacing in the SQL breaks these two checks.
    EXPECT_TRUE(b.lastSql().contains(QStringLiteral("mv.mv_numero_nota = :p_numero_nota")));
    EXPECT_TRUE(b.lastSql().contains(QStringLiteral("mv.mv_data_emissao between")));
    b.setKind(0);
    // Invoice 501 is a sale emitted today, so it passes both conditions once the kind is back.
    EXPECT_EQ(documents(b), std::vector<int>{1});

    // Invoice 502 was emitted in January: with today's date it is not there.
    b.openSearch();
    b.search().numeroNota = QStringLiteral("502");
    b.LoadFiltros();
    EXPECT_EQ(documents(b), std::vector<int>{2});
    // Kind 0 is already the current one. Setting it again still reruns the query, this time with
    // the emission date, and that is why the row found by its number disappears.
    b.setKind(0);
    EXPECT_TRUE(documents(b).empty());
}

TEST(StockBrowser, BadBoxesStopTheSearchAndKeepTheRows)
{
    auto brovik = brovikWithDocuments();
    StockMovementBrowser b(*brovik, 2, 1);
    b.LoadMovimentacao();
    ASSERT_EQ(documents(b), std::vector<int>{1});
    // Each row holds the start date, the document number and the expected message. The third has a
    // valid date, so that the refusal can come from the number.
    const char* bad[][3] = {{"31/02/2026", "", "'31/02/2026' não é uma data válida"},
                            {"__/__/____", "", "'__/__/____' não é uma data válida"},
                            {"01/01/2026", "12a", "'12a' não é um número inteiro válido"}};
    for (const auto& c : bad) {
        b.openSearch();
        b.search().dataInicial = QString::fromUtf8(c[0]);
        // Both boxes are written in each round, so a bad value of one case does not carry over to
        // the next.
        b.search().numeroDocumento = QString::fromUtf8(c[1]);
        // The failure line is reached when LoadFiltros() returns normally. An exception of another
        // type is not caught here and fails the test as well.
        try {
            b.LoadFiltros();
            ADD_FAILURE() << c[0] << " " << c[1];
        } catch (const SearchInputError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c[2]));
        }
        // A refused search changes nothing the user sees: the boxes have to be checked before the
        // panel is closed or the rows are replaced.
        EXPECT_TRUE(b.searchVisible());
        EXPECT_EQ(documents(b), std::vector<int>{1});
    }
}

TEST(StockBrowser, PagesFollowTheDoubleClicks)
{
    auto brovik = brovikWithDocuments();
    StockMovementBrowser b(*brovik, 2, 1);
    // With no header row there is nothing to show in detail, so the double click must stay on page
    // 0. Kind 0 then loads a document and the same click moves to page 1.
    b.setKind(4);  // no quotes at all
    b.headerDoubleClicked();
    EXPECT_EQ(b.page(), 0);
    b.setKind(0);
    b.headerDoubleClicked();
    EXPECT_EQ(b.page(), 1);
    b.lineDoubleClicked();
    EXPECT_EQ(b.page(), 0);
}

TEST(StockBrowser, CarrierSearch)
{
    auto brovik = brovikWithDocuments();
    StockMovementBrowser b(*brovik, 2, 1);
    // Sorted, because these checks are about who is found and not about the order of the list. The
    // id is read by position, as the first column of the result.
    auto ids = [&](const QString& text) {
        std::vector<int> found;
        for (const db::Row& r : b.GetTransportadora(text)) found.push_back(r.at(0).toInt());
        std::sort(found.begin(), found.end());
        return found;
    };
    // Active persons of kind "T" or "A" only.
    EXPECT_EQ(ids(QString()), (std::vector<int>{0, 20, 21, 23}));
    EXPECT_EQ(ids(QStringLiteral("o'brien")), std::vector<int>{23});
    // Percent and underscore are wildcards in an SQL LIKE, but here they are searched as plain
    // characters. As a wildcard, "_" would match any name of at least one character instead of
    // finding none.
    EXPECT_EQ(ids(QStringLiteral("100%")), std::vector<int>{21});
    EXPECT_EQ(ids(QStringLiteral("_")), std::vector<int>{});

    const auto rows = b.GetTransportadora(QStringLiteral("TRANSPORTE"));
    for (const db::Row& r : rows) {
        // Choosing the row with id 0 gives an empty name, so it serves as the choice of no
        // carrier.
        if (r.at(0).toInt() == 0) EXPECT_EQ(b.carrierChosen(r), QString());
    }
    for (const db::Row& r : rows) {
        if (r.at(0).toInt() == 20)
            EXPECT_EQ(b.carrierChosen(r).trimmed(), QStringLiteral("TRANSPORTES RAPIDO LTDA"));
    }
}

// The window drives a search: the panel, the boxes, the grids.
TEST(StockBrowser, TheWindowSearchesAndShowsTheLines)
{
    // Collects the messages instead of opening a box that would wait for a click. Both objects are
    // declared before the window and so outlive it.
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    TFrmMovimentacaoEstoque w(brovikWithDocuments(), 2, 1);
    w.show();
    // The styling checked below is applied when the window is shown, so the test waits for that
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Movimentação de Estoque"));
    // Both grids styled when shown: Arial, black cells, centred titles in
    // the window's text colour on the button face.
    for (QTableWidget* grid : {w.DbgCabecalhoVenda, w.DbgVendaItens}) {
        EXPECT_EQ(grid->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(grid->horizontalHeader()->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(grid->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
        // The expected colours are read from the window's own palette, so the check holds under
        // any desktop theme.
        EXPECT_TRUE(grid->horizontalHeader()->styleSheet().contains(w.palette().color(QPalette::Button).name()));
        EXPECT_TRUE(grid->horizontalHeader()->styleSheet().contains(w.palette().color(QPalette::WindowText).name()));
    }
    // A grid without columns is left alone.
    QTableWidget bare;
    // The empty style sheet shows that StyleGrid() left the header alone although it was given two
    // colours.
    TFrmMovimentacaoEstoque::StyleGrid(&bare, Qt::gray, Qt::blue);
    EXPECT_TRUE(bare.horizontalHeader()->styleSheet().isEmpty());
    // Showing the window has already loaded today's sale; the test has asked for no search yet.
    EXPECT_EQ(w.DbgCabecalhoVenda->rowCount(), 1);
    EXPECT_EQ(w.field(QStringLiteral("MV_TOTAL_DOCUMENTO"))->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(w.field(QStringLiteral("MV_ICMS_VALOR"))->text(), QStringLiteral("6,84"));
    ASSERT_EQ(w.DbgVendaItens->rowCount(), 2);
    EXPECT_EQ(w.DbgVendaItens->item(0, 7)->text(), QStringLiteral("18,00"));  // "Valor Total"
    EXPECT_EQ(w.DbgVendaItens->item(0, 6)->text(), QStringLiteral("2,00"));   // "Desconto R$"

    w.btnPesquisar->click();
    EXPECT_TRUE(w.pn_pesquisa_vendas->isVisible());
    EXPECT_EQ(w.edt_data_inicio->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // A date that is none: the message, the panel still open, the rows kept.
    w.edt_data_inicio->setText(QStringLiteral("31/02/2026"));
    w.btn_pesq_filtro->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("'31/02/2026' não é uma data válida"));
    EXPECT_TRUE(w.pn_pesquisa_vendas->isVisible());
    EXPECT_EQ(w.DbgCabecalhoVenda->rowCount(), 1);

    w.edt_data_inicio->setText(QStringLiteral("01/01/2025"));
    w.edt_data_fim->setText(QStringLiteral("31/01/2025"));
    QTest::keyClicks(w.edt_cliente, QStringLiteral("papel"));
    // Typed in lower case, held in upper case by the box itself, before any search runs.
    EXPECT_EQ(w.edt_cliente->text(), QStringLiteral("PAPEL"));
    w.btn_pesq_filtro->click();
    EXPECT_FALSE(w.pn_pesquisa_vendas->isVisible());
    ASSERT_EQ(w.DbgCabecalhoVenda->rowCount(), 1);
    EXPECT_EQ(w.DbgCabecalhoVenda->item(0, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(w.DbgCabecalhoVenda->item(0, 1)->text(), QStringLiteral("10/01/25"));
    EXPECT_EQ(w.DbgVendaItens->rowCount(), 1);
    // The item grid follows the header found: one line of 80,00 replaces the two of the opening
    // document.
    EXPECT_EQ(w.DbgVendaItens->item(0, 7)->text(), QStringLiteral("80,00"));

    // The carrier panel fills the box on a double click.
    w.pgcDadosMovimentacao->setCurrentIndex(1);
    w.btn_Localiza_Transp->click();
    EXPECT_TRUE(w.pn_busca_transportadora->isVisible());
    // The list narrows while the text is typed; no button is pressed before the rows are counted.
    QTest::keyClicks(w.edt_busca_transportadora, QStringLiteral("rapido"));
    ASSERT_EQ(w.dbg_busca_transp->rowCount(), 1);
    // The signal is emitted directly, which spares the test from working out the mouse position of
    // the cell.
    emit w.dbg_busca_transp->cellDoubleClicked(0, 1);
    EXPECT_EQ(w.edt_transportadora->text(), QStringLiteral("TRANSPORTES RAPIDO LTDA"));
    EXPECT_FALSE(w.pn_busca_transportadora->isVisible());
    // Still the one message about the date: neither the good search nor the carrier choice raised
    // another.
    EXPECT_EQ(messages.shown().size(), 1u);
}
