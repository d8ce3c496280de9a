// S-2298, a worker's reinstatement: the hand-written document, the numbers
// each kind carries, a law number the schema refuses and the signing of a
// batch it stops.
#include "kit_folha_teste.h"

#include "fis_quillon_s2298.h"
#include "fis_quillon_s3000.h"

#include <QDir>
#include <QTemporaryDir>

namespace fiscal::test {
namespace {

using namespace fiscal::events;
using V = TVersaoQuillon;

// Used both to fill the event and to build the expected text of the kinds test, so those two
// cannot drift apart. The golden document holds the same number as plain text, so a change here
// needs a change there.
const QString kProcesso = QStringLiteral("00012345620248050001");

// A reinstatement by a court decision, with every number filled and the
// fields no layout writes.
void Reintegrar(TEvtReintegr& e, tpTpReint tipo, const QString& lei = QStringLiteral("LEI8878"))
{
    e.ideEvento.indRetif = tpIndRetificacao::ireOriginal;
    e.ideEvento.indGuia = QStringLiteral("1");  // not of this event
    e.ideVinculo.cpfTrab = QStringLiteral("12345678901");
    e.ideVinculo.matricula = QStringLiteral("M001");
    e.ideVinculo.codCateg = 101;
    // The kind decides which number is written: 1 takes nrProcJud, 2 takes nrLeiAnistia, 3 and 9
    // take neither. Both numbers are filled whatever the kind, so a number left out of the XML is
    // left out by the rule and not because it was blank.
    e.infoReintegr.tpReint = tipo;
    e.infoReintegr.nrProcJud = kProcesso;
    e.infoReintegr.nrLeiAnistia = lei;
    e.infoReintegr.dtEfetRetorno = QDate(2024, 6, 3);
    e.infoReintegr.dtEfeito = QDate(2024, 5, 20);
    // Filled so that the check for an absent indPagtoJuizo means something: a blank value could be
    // skipped for being blank.
    e.infoReintegr.indPagtoJuizo = tpSimNao::tpSim;
}

TEST(PayrollS2298, TheCourtReinstatementIsWrittenSignedAndValidated)
{
    // The one document of S-1.2; the other layouts differ in the namespace only.
    const struct {
        V layout;
        const char* codigo;
    } leiautes[] = {{V::veS01_01_00, "v_S_01_01_00"}, {V::veS01_02_00, "v_S_01_02_00"}, {V::veS01_03_00, "v_S_01_03_00"}};
    for (const auto& [layout, codigo] : leiautes) {
        SCOPED_TRACE(codigo);
        // replace changes each occurrence of the version code, which is how one golden file serves
        // three namespaces. For the S-1.2 row it swaps the code for itself.
        const QString documento = golden(QStringLiteral("evtReintegr-decisao-judicial.xml"))
                                      .replace(QStringLiteral("v_S_01_02_00"), QString::fromLatin1(codigo));
        ComponenteFolha comp;
        // The layout goes on the component before the event is generated, because the namespace in
        // the XML follows it.
        EmLeiaute(comp, layout);
        TEvtReintegr e(&comp.quillon);
        IdentificarFolha(e);
        Reintegrar(e, tpTpReint::trReintegracaoDecisaoJudicial);
        ASSERT_TRUE(e.GerarXML());
        EXPECT_EQ(e.XML(), documento);
        EXPECT_FALSE(e.XML().contains(QStringLiteral("codCateg")));
        EXPECT_EQ(e.Alertas(), QString());
        EXPECT_TRUE(ValidarEVerificar(e, layout));
    }
}

TEST(PayrollS2298, EachKindCarriesItsOwnNumber)
{
    const QString datas = QStringLiteral("<dtEfetRetorno>2024-06-03</dtEfetRetorno><dtEfeito>2024-05-20</dtEfeito>");
    const struct {
        tpTpReint tipo;
        QString infoReintegr;
    } casos[] = {
        {tpTpReint::trReintegracaoDecisaoJudicial,
         QStringLiteral("<tpReint>1</tpReint><nrProcJud>") + kProcesso + QStringLiteral("</nrProcJud>") + datas},
        {tpTpReint::trReintegracaoAnistiaLegal,
         QStringLiteral("<tpReint>2</tpReint><nrLeiAnistia>LEI8878</nrLeiAnistia>") + datas},
        {tpTpReint::trReversaoServidorPublico, QStringLiteral("<tpReint>3</tpReint>") + datas},
        {tpTpReint::trOutros, QStringLiteral("<tpReint>9</tpReint>") + datas},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(CodigoQuillon(caso.tipo).toStdString());
        ComponenteFolha comp;
        TEvtReintegr e(&comp.quillon);
        IdentificarFolha(e);
        Reintegrar(e, caso.tipo);
        ASSERT_TRUE(e.GerarXML());
        // Equality on the group's whole content checks the order of the elements and the absence
        // of the other number in one step.
        EXPECT_EQ(TextoDoElemento(e.XML(), QStringLiteral("infoReintegr")), caso.infoReintegr);
        EXPECT_FALSE(e.XML().contains(QStringLiteral("indPagtoJuizo")));
        // No layout is chosen in this test, so it counts on the kit's component starting in S-1.2.
        EXPECT_TRUE(ValidarEVerificar(e, V::veS01_02_00));
    }
}

TEST(PayrollS2298, AShortLawNumberIsWrittenWithItsAlertAndRefusedByTheSchema)
{
    ComponenteFolha comp;
    TEvtReintegr e(&comp.quillon);
    IdentificarFolha(e);
    Reintegrar(e, tpTpReint::trReintegracaoAnistiaLegal, QStringLiteral("1234"));
    // An alert does not stop the writing: GerarXML still returns true and the short number stays
    // in the XML as given.
    ASSERT_TRUE(e.GerarXML());
    EXPECT_TRUE(e.XML().contains(QStringLiteral("<nrLeiAnistia>1234</nrLeiAnistia>")));
    // ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(e.Gerador.ListaDeAlertas.first().contains(
        QStringLiteral("Tamanho menor que o mínimo permitido [1234]")))
        << e.Gerador.ListaDeAlertas.first().toStdString();
    // The validation has to run before ErroValidacaoCompleto is read, since the error text comes
    // from that run.
    const ::testing::AssertionResult resultado = ValidarEVerificar(e, V::veS01_02_00);
    EXPECT_FALSE(resultado);
    EXPECT_TRUE(e.ErroValidacaoCompleto().contains(QStringLiteral("nrLeiAnistia")))
        << e.ErroValidacaoCompleto().toStdString();
}

// The component signs and validates the whole batch before it saves any
// file: the refused reinstatement keeps the valid exclusion unsaved too.
TEST(PayrollS2298, ARefusedReinstatementStopsTheSigningBeforeAnyFile)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ComponenteFolha comp;
    // Saving is turned on and pointed at the temporary folder; with saving off the folder would
    // stay empty whatever the signing did.
    comp.quillon.Configuracoes().Geral().SetSalvar(true);
    comp.quillon.Configuracoes().Arquivos().SetPathQuillon(pasta.path());
    // Evento gives the event held by the collection, so it is bound by reference: a copy would be
    // filled here while the batch kept a blank one.
    auto& exclusao = comp.eventos().NaoPeriodicos().S3000().New().Evento<TEvtExclusao>();
    IdentificarFolha(exclusao, 1);
    exclusao.infoExclusao.tpEvento = TTipoEvento::teS1200;
    exclusao.infoExclusao.nrRecEvt = QStringLiteral("1.1.0000000000000000001");
    exclusao.infoExclusao.IdeTrabalhador.cpfTrab = QStringLiteral("12345678901");
    exclusao.infoExclusao.IdeFolhaPagto.perApur = QStringLiteral("2024-05");
    TQuillonCollectionItem& item = comp.eventos().NaoPeriodicos().S2298().New();
    EXPECT_EQ(item.TipoEvento(), TTipoEvento::teS2298);
    auto& reintegracao = item.Evento<TEvtReintegr>();
    IdentificarFolha(reintegracao, 2);
    Reintegrar(reintegracao, tpTpReint::trReintegracaoAnistiaLegal, QStringLiteral("1234"));

    // Only the start of the message is compared. It names the event and its layout, and the detail
    // that follows is left free.
    const QString mensagem = mensagemDaExcecao<EFisQuillonException>([&] { comp.quillon.AssinarEventos(); });
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: "
                                                   "evtReintegr-v_S_01_02_00")))
        << mensagem.toStdString();
    // NoDotAndDotDot leaves out the . and .. entries, without which the list would not be empty
    // even in an untouched folder. Subfolders count as well as files.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace fiscal::test
