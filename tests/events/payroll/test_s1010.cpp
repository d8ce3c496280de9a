// S-1010, the employer's rubrics: the hand-written documents, the incidence
// codes by layout, the process lists and the road through the containers.
#include "kit_folha_teste.h"

#include "fis_quillon_s1010.h"

namespace fiscal::test {
namespace {

using namespace fiscal::events;
using V = TVersaoQuillon;

// The document with four process lists uses this number and three others that differ only in the
// last digit, so a process written into the wrong list shows up in the comparison.
const QString kNrProc = QStringLiteral("12345678901234567890");

using CasoGolden = CasoGoldenDe<TEvtTabRubrica>;

// Fills the key that identifies a rubric. IdentificarFolha covers only the event and the employer,
// so the tests call both before they generate.
void IdentificarRubrica(TEvtTabRubrica& e)
{
    e.InfoRubrica.ideRubrica.CodRubr = QStringLiteral("1000");
    e.InfoRubrica.ideRubrica.ideTabRubr = QStringLiteral("TAB01");
    e.InfoRubrica.ideRubrica.iniValid = QStringLiteral("2024-01");
}

// The rubric of the cases: a salary with the codes 11.
void PreencherSalario(TDadosRubrica& d)
{
    // The expected text of the layout test spells out these six values, from the description to
    // the FGTS code 11, so a change here has to be made there too.
    d.dscRubr = QStringLiteral("Salario");
    d.natRubr = 1000;
    d.tpRubr = tpTpRubr::tpVencimento;
    d.codIncCP = tpCodIncCP::cicBasedeCalculodoSalariodeContribuicaoMensal;
    d.codIncIRRF = tpCodIncIRRF::ciiBasedeCalculoIRRFRemMensal;
    d.codIncFGTS = tpCodIncFGTS::cdfBasedeCalculoFGTS;
}

// Follows the steps of ConferirGolden in a loop of its own, because the rubric's key has to be
// filled between the kit's identification and the row's changes.
TEST(PayrollS1010, TheHandWrittenDocumentsAreWrittenSignedAndValidated)
{
    const CasoGolden casos[] = {
        {"evtTabRubrica-inclusao-v_S_01_03_00.xml", V::veS01_03_00,
         [](TEvtTabRubrica& e) {
             TDadosRubrica& d = e.InfoRubrica.DadosRubrica();
             PreencherSalario(d);
             // The description and the income-tax code replace those of the salary, so they must
             // come after PreencherSalario.
             d.dscRubr = QStringLiteral("Salario base");
             d.codIncIRRF = tpCodIncIRRF::ciiOutrasVerbasNaoConsideradas;
             d.codIncCPRP = tpCodIncCPRP::cicpBasedeCalculodeContribuicoesDevidasaoRPPSRegimeMilitar;
             d.codIncPisPasep = tpCodIncPISPASEP::ciPISPASEPBasedeCalculodoMensal;
             d.tetoRemun = tpSimNaoFacultativo::snfSim;
             d.observacao = QStringLiteral("Rubrica de teste");
             TIdeProcessoCPCollectionItem& cp = d.IdeProcessoCP().New();
             cp.tpProc = tpTpProc::tpJudicial;
             cp.nrProc = kNrProc;
             cp.ExtDecisao = tpExtDecisao::edContribPatronais;
             cp.codSusp = QStringLiteral("1");
             TProcesso& irrf = d.IdeProcessoIRRF().New();
             irrf.nrProc = QStringLiteral("12345678901234567891");
             irrf.codSusp = QStringLiteral("2");
             TProcesso& fgts = d.IdeProcessoFGTS().New();
             fgts.nrProc = QStringLiteral("12345678901234567892");
             fgts.codSusp = QStringLiteral("3");  // no FGTS process of the schema has one
             TIdeProcessoPisPasepCollectionItem& pis = d.IdeProcessoPisPasep().New();
             pis.nrProc = QStringLiteral("12345678901234567893");
             pis.codSusp = QStringLiteral("4");
             e.InfoRubrica.novaValidade().IniValid = QStringLiteral("2024-06");  // an inclusion never
         }},
        {"evtTabRubrica-exclusao.xml", V::veS01_02_00,
         [](TEvtTabRubrica& e) {
             e.ModoLancamento = TModoLancamento::mlExclusao;
             e.InfoRubrica.ideRubrica.fimValid = QStringLiteral("2024-12");
             // The rubric's data, a process and a new validity are filled although the mode is an
             // exclusion. The text is compared whole, so any of them that the file does not carry
             // would fail the row.
             PreencherSalario(e.InfoRubrica.DadosRubrica());
             e.InfoRubrica.DadosRubrica().IdeProcessoIRRF().New().nrProc = kNrProc;
             e.InfoRubrica.novaValidade().IniValid = QStringLiteral("2024-06");
         }},
    };
    for (const CasoGolden& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        ComponenteFolha comp;
        EmLeiaute(comp, caso.layout);
        TEvtTabRubrica evento(&comp.quillon);
        IdentificarFolha(evento);
        // The key comes before the row's own function, which may add to it, as the exclusion does
        // with fimValid.
        IdentificarRubrica(evento);
        caso.preencher(evento);
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(evento.XML(), golden(QString::fromLatin1(caso.arquivo)));
        EXPECT_EQ(evento.Alertas(), QString());
        EXPECT_TRUE(ValidarEVerificar(evento, caso.layout));
    }
}

TEST(PayrollS1010, TheIncidenceCodesFollowTheLayout)
{
    const QString comum = QStringLiteral(
        "<dscRubr>Salario</dscRubr><natRubr>1000</natRubr><tpRubr>1</tpRubr><codIncCP>11</codIncCP>"
        "<codIncIRRF>11</codIncIRRF><codIncFGTS>11</codIncFGTS>");
    struct {
        V layout;
        // An empty function leaves the salary as it is; the loop tests for it, since calling an
        // empty std::function throws.
        std::function<void(TDadosRubrica&)> mudar;
        QString dados;
    } casos[] = {
        // An untouched PIS code is its first value, "00", which S-1.3 requires.
        {V::veS01_03_00, {}, comum + QStringLiteral("<codIncPisPasep>00</codIncPisPasep>")},
        {V::veS01_02_00, {}, comum},
        {V::veS01_01_00, {}, comum},
        {V::veS01_02_00,
         [](TDadosRubrica& d) {
             // This PIS code is set and yet missing from the expected text: S-1.2 holds it back,
             // whatever its value. tetoRemun is written even for "no", as N; only a value not
             // informed leaves it out, as in the rows above.
             d.codIncPisPasep = tpCodIncPISPASEP::ciPISPASEPBasedeCalculodoDecimo;
             d.codIncCPRP = tpCodIncCPRP::cicpContribuicaoDescontadadoSeguradoeBeneficiario;
             d.tetoRemun = tpSimNaoFacultativo::snfNao;
         },
         comum + QStringLiteral("<codIncCPRP>31</codIncCPRP><tetoRemun>N</tetoRemun>")},
        {V::veS01_03_00, [](TDadosRubrica& d) { d.codIncPisPasep = tpCodIncPISPASEP::ciPISPASEPNenhum; }, comum},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.layout));
        ComponenteFolha comp;
        EmLeiaute(comp, caso.layout);
        TEvtTabRubrica evento(&comp.quillon);
        IdentificarFolha(evento);
        IdentificarRubrica(evento);
        PreencherSalario(evento.InfoRubrica.DadosRubrica());
        // Runs after PreencherSalario so that the row's values are the ones that last.
        if (caso.mudar)
            caso.mudar(evento.InfoRubrica.DadosRubrica());
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("dadosRubrica")), caso.dados);
        EXPECT_TRUE(ValidarEVerificar(evento, caso.layout));
    }
}

// Every income-tax incidence is written as the number its code reads as.
TEST(PayrollS1010, EveryIncomeTaxCodeIsWrittenAsAnInteger)
{
    // The numbers follow the order of the code table, not their size: 704 is followed by 9011, and
    // 9834 by 9041. A code added to the table needs its number at the same position here.
    const char* const esperados =
        "0 1 9 11 12 13 14 15 31 32 33 34 35 41 42 43 44 46 47 48 51 52 53 54 55 61 62 63 64 65 66 67 68 70 71 72 "
        "73 74 75 76 77 78 79 81 82 83 91 92 93 94 95 700 701 702 703 704 9011 9012 9013 9014 9031 9032 9033 9034 "
        "9831 9832 9833 9834 9041 9042 9043 9046 9047 9048 9051 9052 9053 9054 9061 9062 9063 9064 9065 9066 9067 "
        "9082 9083";
    const QStringList numeros = QString::fromLatin1(esperados).split(QLatin1Char(' '));
    const auto& codigos = TabelaQuillon<tpCodIncIRRF>::codigos;
    // The loop reads both lists with one index, so it may start only when their sizes agree; the
    // ASSERT ends the test otherwise.
    ASSERT_EQ(codigos.size(), 87u);
    ASSERT_EQ(numeros.size(), 87);
    // One event is generated again for each code, with nothing else changed. Only the element's
    // text is checked; the schema is not applied.
    ComponenteFolha comp;
    TEvtTabRubrica evento(&comp.quillon);
    IdentificarFolha(evento);
    IdentificarRubrica(evento);
    PreencherSalario(evento.InfoRubrica.DadosRubrica());
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        SCOPED_TRACE(codigos[i].codigo);
        evento.InfoRubrica.DadosRubrica().codIncIRRF = codigos[i].valor;
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("codIncIRRF")), numeros[static_cast<int>(i)]);
    }
}

TEST(PayrollS1010, AnFgtsProcessIsItsNumberOnly)
{
    for (const V layout : {V::veS01_02_00, V::veS01_03_00}) {
        SCOPED_TRACE(static_cast<int>(layout));
        ComponenteFolha comp;
        EmLeiaute(comp, layout);
        TEvtTabRubrica evento(&comp.quillon);
        IdentificarFolha(evento);
        IdentificarRubrica(evento);
        TDadosRubrica& d = evento.InfoRubrica.DadosRubrica();
        PreencherSalario(d);
        // Both processes get the same number and suspension code, so the difference in the text
        // can come only from the list each one is in.
        for (TProcesso* p : {&d.IdeProcessoFGTS().New(), &d.IdeProcessoIRRF().New()}) {
            p->nrProc = kNrProc;
            p->codSusp = QStringLiteral("1");
        }
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("ideProcessoFGTS")),
                  QStringLiteral("<nrProc>12345678901234567890</nrProc>"));
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("ideProcessoIRRF")),
                  QStringLiteral("<nrProc>12345678901234567890</nrProc><codSusp>1</codSusp>"));
        EXPECT_TRUE(ValidarEVerificar(evento, layout));
    }
}

TEST(PayrollS1010, LongListsAreWrittenWholeWithOneAlertAndEmptyOnesWriteNothing)
{
    ComponenteFolha comp;
    EmLeiaute(comp, V::veS01_03_00);
    TEvtTabRubrica evento(&comp.quillon);
    IdentificarFolha(evento);
    IdentificarRubrica(evento);
    TDadosRubrica& d = evento.InfoRubrica.DadosRubrica();
    PreencherSalario(d);
    // The numbering from 1 to 150 lets the check below recognise the last process written, and
    // with it that the list was not cut at its limit of 99.
    for (int i = 0; i < 150; ++i) {
        TProcesso& p = d.IdeProcessoIRRF().New();
        p.nrProc = kNrProc;
        p.codSusp = QString::number(i + 1);
    }
    // These two lists exist without items, while the FGTS list is never touched; neither state may
    // put an element in the document.
    d.IdeProcessoCP();  // created, left empty
    d.IdeProcessoPisPasep();
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.XML().count(QStringLiteral("<ideProcessoIRRF>")), 150);
    // The last process is followed at once by the end of dadosRubrica, so nothing was written
    // after the list.
    EXPECT_TRUE(evento.XML().contains(QStringLiteral("<codSusp>150</codSusp></ideProcessoIRRF></dadosRubrica>")));
    for (const char* vazio : {"ideProcessoCP", "ideProcessoFGTS", "ideProcessoPisPasep"})
        EXPECT_FALSE(evento.XML().contains(QLatin1String(vazio))) << vazio;
    // The alert is given once for the list, not once for each of the 51 processes beyond 99.
    ASSERT_EQ(evento.Gerador.ListaDeAlertas.size(), 1);
    const QString alerta = evento.Gerador.ListaDeAlertas.first();
    EXPECT_TRUE(alerta.contains(QStringLiteral("Lista de Processos: ideProcessoIRRF"))) << alerta.toStdString();
    EXPECT_TRUE(alerta.contains(kMsgOcorrenciasMaior + QStringLiteral("99"))) << alerta.toStdString();
}

TEST(PayrollS1010, EachListsAlertNamesItsList)
{
    // Each call of encher adds one process with no fields filled. The FGTS alert is expected to
    // carry its element's name after the description; the other two rows ask for the plain
    // description.
    struct {
        const char* tag;
        const char* descricao;
        std::function<void(TDadosRubrica&)> encher;
    } casos[] = {
        {"ideProcessoCP", "Lista de Processos", [](TDadosRubrica& d) { d.IdeProcessoCP().New(); }},
        {"ideProcessoFGTS", "Lista de Processos: ideProcessoFGTS", [](TDadosRubrica& d) { d.IdeProcessoFGTS().New(); }},
        {"ideProcessoPisPasep", "Lista de Processos",
         [](TDadosRubrica& d) { d.IdeProcessoPisPasep().New(); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tag);
        ComponenteFolha comp;
        EmLeiaute(comp, V::veS01_03_00);
        TEvtTabRubrica evento(&comp.quillon);
        IdentificarFolha(evento);
        IdentificarRubrica(evento);
        PreencherSalario(evento.InfoRubrica.DadosRubrica());
        // One more than the 99 that the previous test finds in the alert.
        for (int i = 0; i < 100; ++i)
            caso.encher(evento.InfoRubrica.DadosRubrica());
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(evento.XML().count(QLatin1Char('<') + QLatin1String(caso.tag) + QLatin1Char('>')), 100);
        // The processes are empty and may raise alerts of their own, so only those about the
        // number of occurrences are kept before counting.
        const QStringList alertas = evento.Gerador.ListaDeAlertas.filter(kMsgOcorrenciasMaior);
        ASSERT_EQ(alertas.size(), 1);
        EXPECT_TRUE(alertas.first().contains(QLatin1String(caso.descricao))) << alertas.first().toStdString();
    }
}

// The screens' road: the kind's collection makes the class registered for
// it and the component generates, signs and validates it.
TEST(PayrollS1010, ARegisteredEventGoesThroughTheContainers)
{
    ComponenteFolha comp;
    // The item's event can be made here because ComponenteFolha's constructor has already
    // registered the payroll classes.
    TQuillonCollectionItem& item = comp.eventos().Tabelas().S1010().New();
    EXPECT_EQ(item.TipoEvento(), TTipoEvento::teS1010);
    auto& evento = item.Evento<TEvtTabRubrica>();
    IdentificarFolha(evento);
    IdentificarRubrica(evento);
    evento.ModoLancamento = TModoLancamento::mlExclusao;
    evento.InfoRubrica.ideRubrica.fimValid = QStringLiteral("2024-12");
    // Gerar is not called: AssinarEventos covers generation, signature and validation by itself.
    ASSERT_NO_THROW(comp.quillon.AssinarEventos());
    EXPECT_TRUE(evento.XML().contains(QStringLiteral("<Signature ")));
    EXPECT_TRUE(evento.ErroValidacao().isEmpty());
    // An exclusion opens directly with the rubric's key, and signing has left that part of the
    // text as it was.
    EXPECT_TRUE(evento.XML().contains(QStringLiteral("<exclusao><ideRubrica><codRubr>1000</codRubr>")));
}

}  // namespace
}  // namespace fiscal::test
