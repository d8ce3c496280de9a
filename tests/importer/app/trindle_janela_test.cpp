// The rules of Trindle's window that need no database: "Todas" by the
// active tab, a folder that cannot be listed, the Delete key on the cost
// centres and the error viewer's places.

#include "app/trindle_janela.h"
#include "testsupport.h"
#include "trindle_installation.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::trindle;
using fiscal::test::importer::Installation;

namespace {

// A window over a fresh installation whose messages are collected in shown instead of being
// displayed. The order of the members matters: janela is built from inst and must come after it.
// The callback holds this, so a Rules object must not be copied or moved.
struct Rules {
    Installation inst;
    QStringList shown;
    TrindleJanela janela{inst.program, inst.working, {QStringLiteral("trindle")},
                         [this](TrindleJanela::TipoMensagem, const QString& text) { shown << text; }};
};

TEST(TrindleJanelaRules, TodasChecksTheActiveTabsListAndAlwaysTheProvidedOne)
{
    // The expected tick of each list after "Todas" is switched on with that tab active. The taken
    // folder holds two files and the provided one a single file, so comparing whole lists checks
    // the counts as well.
    struct Case {
        int tab;
        bool taken;
        bool provided;
    };
    const Case cases[] = {
        {abaServicoTomado, true, true},
        {abaServicoPrestado, false, true},
        {abaNFeCTe, true, true},
        {abaAliquotas, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // A new window for each tab, so ticks from one case cannot carry over into the next.
        Rules r;
        r.janela.rzDir_ServicoTomadosChange(test::testDataPath(QStringLiteral("trindle/notas")));
        r.janela.rzDir_ServicoPrestadosChange(test::testDataPath(QStringLiteral("trindle/notas/sub")));
        r.janela.rzPageNotasChange(c.tab);
        r.janela.rz_ck_todas_entradasClick(true);
        EXPECT_EQ(r.janela.tomadas.marcados, QList<bool>(2, c.taken));
        EXPECT_EQ(r.janela.prestadas.marcados, QList<bool>(1, c.provided));
        r.janela.rz_ck_todas_entradasClick(false);
        EXPECT_EQ(r.janela.tomadas.marcados, QList<bool>(2, false));
        EXPECT_EQ(r.janela.prestadas.marcados, QList<bool>(1, false));
    }
}

TEST(TrindleJanelaRules, FolderThatCannotBeListedShowsNoFiles)
{
    Rules r;
    r.janela.rzDir_ServicoTomadosChange(test::testDataPath(QStringLiteral("trindle/notas")));
    // The two files listed first make the later zero meaningful, since a window that never listed
    // anything would show it too.
    ASSERT_EQ(r.janela.lbTotalEntrada, QStringLiteral("Total Arquivos : 2"));
    r.janela.rzDir_ServicoTomadosChange(test::tempDir() + QStringLiteral("/nao/existe"));
    EXPECT_EQ(r.janela.tomadas.count(), 0);
    EXPECT_EQ(r.janela.lbTotalEntrada, QStringLiteral("Total Arquivos : 0"));
    r.janela.rzDir_ServicoPrestadosChange(QString());
    EXPECT_EQ(r.janela.lbTotalEntrada, QStringLiteral("Total Arquivos : 0"));
    // A check outside the list changes nothing.
    r.janela.marcarArquivo(r.janela.tomadas, 3, true);
    EXPECT_TRUE(r.janela.tomadas.marcados.isEmpty());
    EXPECT_TRUE(r.shown.isEmpty());
}

TEST(TrindleJanelaRules, DeleteKeyOnlyClearsTheCostCentre)
{
    Rules r;
    // Values and Items run in parallel, so both get one entry before index 0 is chosen.
    r.janela.sessao().centrosCusto.Values = {QStringLiteral("1")};
    r.janela.sessao().centrosCusto.Items = {QStringLiteral("GERAL")};
    r.janela.cb_centro_custoChange(0);
    r.janela.cb_centro_custoKeyDown(45);  // Insert
    EXPECT_EQ(r.janela.sessao().centrosCusto.ItemIndex, 0);
    r.janela.cb_centro_custoKeyDown(kTeclaDelete);
    EXPECT_EQ(r.janela.sessao().centrosCusto.ItemIndex, -1);
}

TEST(TrindleJanelaRules, ErrorViewerPlaces)
{
    Rules r;
    // With no errors collected the click leaves the panel hidden at its resting place. Once
    // ListaErros has entries, the same click moves it into view and fills the memo with one error
    // a line.
    r.janela.RzBitBtn1Click();
    EXPECT_FALSE(r.janela.painelErrosVisivel);
    EXPECT_EQ(r.janela.painelErrosPosicao, QPoint(848, 277));
    r.janela.ListaErros = {QStringLiteral("um"), QStringLiteral("dois")};
    r.janela.RzBitBtn1Click();
    EXPECT_TRUE(r.janela.painelErrosVisivel);
    EXPECT_EQ(r.janela.painelErrosPosicao, QPoint(20, 182));
    EXPECT_EQ(r.janela.memoErros, QStringLiteral("um\ndois"));
    r.janela.bt_fechar_logClick();
    EXPECT_FALSE(r.janela.painelErrosVisivel);
    EXPECT_EQ(r.janela.painelErrosPosicao, QPoint(848, 277));
}

}  // namespace
