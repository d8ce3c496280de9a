// S-3000, the exclusion of an event sent before: the hand-written document,
// the groups each excluded kind carries, the set of worker events and an
// empty receipt.
#include "kit_folha_teste.h"

#include "fis_quillon_s3000.h"

namespace fiscal::test {
namespace {

using namespace fiscal::events;
using V = TVersaoQuillon;
using TE = TTipoEvento;

// The remuneration of one worker in May 2024, excluded by its receipt.
void ExcluirRemuneracao(TEvtExclusao& e)
{
    // These values are the ones in evtExclusao-S1200.xml, which three tests compare in full, so a
    // change here breaks them all unless the golden file changes too. S-1200 is a kind that
    // carries both the worker and the payroll group with its indApuracao.
    e.infoExclusao.tpEvento = TE::teS1200;
    e.infoExclusao.nrRecEvt = QStringLiteral("1.1.0000000000000000001");
    e.infoExclusao.IdeTrabalhador.cpfTrab = QStringLiteral("12345678901");
    e.infoExclusao.IdeTrabalhador.nisTrab = QStringLiteral("12345678919");  // carried only
    e.infoExclusao.IdeFolhaPagto.indApuracao = tpIndApuracao::iapuMensal;
    e.infoExclusao.IdeFolhaPagto.perApur = QStringLiteral("2024-05");
}

TEST(PayrollS3000, TheHandWrittenDocumentIsWrittenSignedAndValidated)
{
    ComponenteFolha comp;
    EmLeiaute(comp, V::veS01_02_00);
    TEvtExclusao e(&comp.quillon);
    IdentificarFolha(e);
    ExcluirRemuneracao(e);
    ASSERT_TRUE(e.GerarXML());
    EXPECT_EQ(e.XML(), golden(QStringLiteral("evtExclusao-S1200.xml")));
    EXPECT_EQ(e.Alertas(), QString());
    EXPECT_TRUE(ValidarEVerificar(e, V::veS01_02_00));
}

TEST(PayrollS3000, TheSameExclusionPassesTheOtherLayouts)
{
    // The document of S-1.2 in the other layouts' namespaces.
    const struct {
        V layout;
        const char* codigo;
    } leiautes[] = {{V::veS01_01_00, "v_S_01_01_00"}, {V::veS01_03_00, "v_S_01_03_00"}};
    for (const auto& [layout, codigo] : leiautes) {
        SCOPED_TRACE(codigo);
        // A component of its own for each layout, so nothing set or generated in one pass reaches
        // the next.
        ComponenteFolha comp;
        EmLeiaute(comp, layout);
        TEvtExclusao e(&comp.quillon);
        IdentificarFolha(e);
        ExcluirRemuneracao(e);
        ASSERT_TRUE(e.GerarXML());
        EXPECT_EQ(e.XML(), golden(QStringLiteral("evtExclusao-S1200.xml"))
                               .replace(QStringLiteral("v_S_01_02_00"), QString::fromLatin1(codigo)));
        EXPECT_TRUE(ValidarEVerificar(e, layout));
    }
}

TEST(PayrollS3000, TheGroupsFollowTheExcludedKind)
{
    // arg returns a new string and leaves %1 in place here, so the same template serves each row.
    const QString recibo = QStringLiteral("<tpEvento>%1</tpEvento><nrRecEvt>1.1.0000000000000000002</nrRecEvt>");
    const QString trabalhador = QStringLiteral("<ideTrabalhador><cpfTrab>12345678901</cpfTrab></ideTrabalhador>");
    const struct {
        TE tipo;
        // An empty period drops the whole ideFolhaPagto group, even for kinds that carry it:
        // S-1200 then keeps the worker alone, and S-1260 just the kind and the receipt.
        const char* perApur;
        // Exact content of the group. S-1210 shows the period without indApuracao, S-1280 both of
        // them and no worker, S-2299 the worker alone although a period was given, and S-1010
        // neither group.
        QString infoExclusao;
        bool valida;  // checked against the schema as well
    } casos[] = {
        {TE::teS1210, "2024-05",
         recibo.arg(u"S-1210") + trabalhador + QStringLiteral("<ideFolhaPagto><perApur>2024-05</perApur></ideFolhaPagto>"),
         true},
        {TE::teS1280, "2024-05",
         recibo.arg(u"S-1280") +
             QStringLiteral("<ideFolhaPagto><indApuracao>2</indApuracao><perApur>2024-05</perApur></ideFolhaPagto>"),
         true},
        {TE::teS2299, "2024-05", recibo.arg(u"S-2299") + trabalhador, false},
        {TE::teS1010, "2024-05", recibo.arg(u"S-1010"), false},
        {TE::teS1200, "", recibo.arg(u"S-1200") + trabalhador, false},
        {TE::teS1260, "", recibo.arg(u"S-1260"), false},
        {TE::teS5011, "2024-05", recibo.arg(u"S-5011") + trabalhador, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(TipoEventoToStr(caso.tipo).toStdString() + " perApur \"" + caso.perApur + '"');
        ComponenteFolha comp;
        TEvtExclusao e(&comp.quillon);
        IdentificarFolha(e);
        // The fields below are filled in the same way for each row, apart from the kind and the
        // period, so a group absent from the XML was dropped by the kind's rule or by the empty
        // period.
        e.infoExclusao.tpEvento = caso.tipo;
        e.infoExclusao.nrRecEvt = QStringLiteral("1.1.0000000000000000002");
        e.infoExclusao.IdeTrabalhador.cpfTrab = QStringLiteral("12345678901");
        // ipaAnual is written as 2, which only the S-1280 row expects; for S-1210 the same value
        // must disappear.
        e.infoExclusao.IdeFolhaPagto.indApuracao = tpIndApuracao::ipaAnual;
        e.infoExclusao.IdeFolhaPagto.perApur = QString::fromLatin1(caso.perApur);
        ASSERT_TRUE(e.GerarXML());
        EXPECT_EQ(TextoDoElemento(e.XML(), QStringLiteral("infoExclusao")), caso.infoExclusao);
        // Leaving a group out is normal and raises no alert, not even when an empty period is the
        // cause.
        EXPECT_EQ(e.Alertas(), QString());
        if (caso.valida) {
            EXPECT_TRUE(ValidarEVerificar(e, V::veS01_02_00));
        }
    }
}

// The worker events, kind by kind, as the exclusion's rules list them: the
// monthly worker events, the non-periodic worker events in the kinds'
// declaration order (with the exclusion itself and the totalizers) and the
// worker's reopening.
TEST(PayrollS3000, TheWorkerEventsAreTheListedKindsOnly)
{
    const QStringList esperados = {
        "S-1200", "S-1202", "S-1207", "S-1210", "S-2190", "S-2200", "S-2205", "S-2206", "S-2210", "S-2220",
        "S-2230", "S-2240", "S-2245", "S-2250", "S-2260", "S-2298", "S-2299", "S-2300", "S-2305", "S-2306",
        "S-2399", "S-2400", "S-3000", "S-4000", "S-4999", "S-2231", "S-5002", "S-5003", "S-5011", "S-5012",
        "S-5013", "S-2221", "S-2405", "S-2410", "S-5001", "S-2416", "S-2418", "S-2420", "S-8299",
    };
    QStringList conjunto;
    for (const TE tipo : EventosDoTrabalhador())
        conjunto << TipoEventoToStr(tipo);
    // List equality also checks the order, so a kind that is moved, repeated or added fails here.
    EXPECT_EQ(conjunto, esperados);
    // The cast needs the enum's values to run without gaps from 0 to kQuantidadeTiposEvento - 1.
    // Walking all the kinds also catches EventoDoTrabalhador saying yes to a kind outside the
    // list, which the loop above cannot see.
    for (int i = 0; i < kQuantidadeTiposEvento; ++i) {
        const TE tipo = static_cast<TE>(i);
        EXPECT_EQ(EventoDoTrabalhador(tipo), esperados.contains(TipoEventoToStr(tipo)))
            << TipoEventoToStr(tipo).toStdString();
    }
}

TEST(PayrollS3000, ThePayrollPeriodOfEachExcludedKind)
{
    for (int i = 0; i < kQuantidadeTiposEvento; ++i) {
        const TE tipo = static_cast<TE>(i);
        const QString codigo = TipoEventoToStr(tipo);
        // A kind in neither list must answer Nenhuma, so a new kind in the enum is expected to
        // carry no payroll group until it is added to one of them. ComApuracao writes indApuracao
        // and perApur, SomentePeriodo perApur alone, as the rows for S-1280 and S-1210 above show.
        TFolhaExcluida esperada = TFolhaExcluida::Nenhuma;
        if (QStringList{"S-1200", "S-1202", "S-1207", "S-1280", "S-1300"}.contains(codigo))
            esperada = TFolhaExcluida::ComApuracao;
        else if (QStringList{"S-1210", "S-1220", "S-1250", "S-1260", "S-1270"}.contains(codigo))
            esperada = TFolhaExcluida::SomentePeriodo;
        EXPECT_EQ(FolhaDoEventoExcluido(tipo), esperada) << codigo.toStdString();
    }
}

TEST(PayrollS3000, AnEmptyReceiptIsWrittenEmptyWithOneAlert)
{
    ComponenteFolha comp;
    TEvtExclusao e(&comp.quillon);
    IdentificarFolha(e);
    // S-1010 carries neither the worker nor the payroll group, so their blank fields cannot add
    // alerts to the one for the receipt.
    e.infoExclusao.tpEvento = TE::teS1010;
    ASSERT_TRUE(e.GerarXML());
    EXPECT_EQ(TextoDoElemento(e.XML(), QStringLiteral("infoExclusao")),
              QStringLiteral("<tpEvento>S-1010</tpEvento><nrRecEvt/>"));
    ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(e.Gerador.ListaDeAlertas.first().contains(QStringLiteral("Nenhum valor informado")))
        << e.Gerador.ListaDeAlertas.first().toStdString();
    EXPECT_TRUE(e.Gerador.ListaDeAlertas.first().contains(QStringLiteral("nrRecEvt")))
        << e.Gerador.ListaDeAlertas.first().toStdString();
}

TEST(PayrollS3000, TheKindHasItsClass)
{
    ComponenteFolha comp;
    TQuillonCollectionItem& item = comp.eventos().NaoPeriodicos().S3000().New();
    EXPECT_EQ(item.TipoEvento(), TE::teS3000);
    auto& e = item.Evento<TEvtExclusao>();
    IdentificarFolha(e);
    ExcluirRemuneracao(e);
    // Generates through the group instead of calling GerarXML on the event. e refers to the item's
    // own event, so its XML can be read afterwards.
    comp.eventos().NaoPeriodicos().Gerar();
    EXPECT_EQ(e.XML(), golden(QStringLiteral("evtExclusao-S1200.xml")));
}

}  // namespace
}  // namespace fiscal::test
