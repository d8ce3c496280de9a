/*
 * Checks the XML written for the R-2030, R-2040 and R-2060 events of EFD-Reinf. Overloaded fill
 * functions put a consistent sample into an event, and a small fixture owns the component and adds
 * the events to its lists. A test takes an event from the fixture, changes a few fields, generates
 * the XML and then looks for fragments, alerts or schema errors. The change has to come between
 * filling and generating, because the expected fragments are the sample's values with that one
 * change applied. Amounts are given in centavos and appear in the XML with a decimal comma, so
 * 300000 is expected as 3000,00.
 */
#include "fis_reinf_eventos.h"
#include "fis_reinf_r2030_r2060.h"
#include "reinf_r4000_teste.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using associacao::TinfoProcCollectionItem;
using associacao::TinfoRecursoCollectionItem;

// Appends one detail line and returns it. Taking the common TRecurso lets the fill functions of
// received and passed-on resources share it. The description is decoded as UTF-8 so that accented
// letters reach the writer intact, which the test of the accent option depends on.
TinfoRecursoCollectionItem& recurso(associacao::TRecurso& r, TtpRepasse tipo, const char* descricao,
                                    std::int64_t bruto, std::int64_t retido)
{
    TinfoRecursoCollectionItem& i = r.infoRecurso.New();
    i.tpRepasse = tipo;
    i.descRecurso = QString::fromUtf8(descricao);
    i.vlrBruto = reais(bruto);
    i.vlrRetApur = reais(retido);
    return i;
}

// Gives the three sample events the same establishment. Several expected fragments quote this CNPJ
// literally, so changing it here means changing them too.
void estabelecimento(TInscricaoEstab& e)
{
    e.tpInscEstab = TtpInsc::tiCNPJ;
    e.nrInscEstab = QStringLiteral("12345678000195");
}

// A football club's March: a sponsor with a lawsuit over part of the
// withholding, and a broadcaster abroad.
void preencher(TevtAssocDespRec& e)
{
    identificar(e, 50);
    estabelecimento(e.ideEstab);
    r2030::TrecursosRecCollectionItem& r1 = e.ideEstab.recursosRec.New();
    r1.cnpjOrigRecurso = QStringLiteral("11222333000181");
    // The payer's totals agree with its two detail lines: 800000 + 200000 = 1000000 received and
    // 40000 + 10000 = 50000 withheld.
    r1.vlrTotalRec = reais(1000000);
    r1.vlrTotalRet = reais(50000);
    // Equals the vlrNRet of the single process added below, so the amount not withheld is fully
    // explained by that lawsuit.
    r1.vlrTotalNRet = reais(10000);
    recurso(r1, TtpRepasse::trPatrocinio, "Patrocínio da camisa", 800000, 40000);
    recurso(r1, TtpRepasse::trTransmissao, "Transmissão", 200000, 10000);
    TinfoProcCollectionItem& p = r1.infoProc.New();
    p.tpProc = TtpProc::tpJudicial;
    p.nrProc = QStringLiteral("00012345620245030001");
    p.codSusp = QStringLiteral("1");
    p.vlrNRet = reais(10000);
    // This payer has no CNPJ and is identified by recEmprExt and nmEmprExt instead. It must stay
    // the second item, because preencher2_01_01 reaches it by index 1 and the layout cases look
    // for its 3000,00 total.
    r2030::TrecursosRecCollectionItem& r2 = e.ideEstab.recursosRec.New();
    r2.recEmprExt = QStringLiteral("S");
    r2.nmEmprExt = QStringLiteral("Sports Media Ltd");
    r2.vlrTotalRec = reais(300000);
    r2.vlrTotalRet = reais(15000);
    recurso(r2, TtpRepasse::trPublicidade, "Placas de campo", 300000, 15000);
}

// The layouts before v2_01_02 know no company abroad: the broadcaster goes
// by its CNPJ.
void preencher2_01_01(TevtAssocDespRec& e)
{
    // Starts from the full sample and only adds the CNPJ. The two fields of the company abroad
    // stay filled, so the document for v2_01_01 also depends on the writer leaving them out.
    preencher(e);
    e.ideEstab.recursosRec.Items(1).cnpjOrigRecurso = QStringLiteral("22333444000172");
}

// A company's sponsorship of one association, with an administrative
// process that kept nothing from being withheld.
void preencher(TevtAssocDespRep& e)
{
    identificar(e, 51);
    estabelecimento(e.ideEstab);
    r2040::TrecursosRepCollectionItem& r = e.ideEstab.recursosRep.New();
    r.cnpjAssocDesp = QStringLiteral("11222333000181");
    r.vlrTotalRep = reais(500000);
    r.vlrTotalRet = reais(25000);
    recurso(r, TtpRepasse::trPatrocinio, "Patrocínio anual", 500000, 25000);
    // Neither a suspension code nor an amount is set on this process, and vlrTotalNRet stays unset
    // on the resource too. The test that clears cnpjAssocDesp relies on this when it expects no
    // vlrTotalNRet in the document.
    TinfoProcCollectionItem& p = r.infoProc.New();
    p.tpProc = TtpProc::tpAdministrativo;
    p.nrProc = QStringLiteral("12345678901234567");
}

// Two activity codes: the first with a cancelled sale, another adjustment
// and a lawsuit suspending part of the contribution.
void preencher(TevtCPRB& e)
{
    identificar(e, 60);
    r2060::TideEstab& estab = e.infoCPRB.ideEstab;
    estabelecimento(estab);
    // Sum of the gross revenue of the two activity codes below: 10000000 + 5000000.
    estab.vlrRecBrutaTotal = reais(15000000);
    estab.vlrCPApurTotal = reais(550000);
    // Matches the amount suspended by the only process, which hangs on the first activity code.
    estab.vlrCPRBSuspTotal = reais(20000);
    r2060::TtipoCodCollectionItem& c1 = estab.tipoCod.New();
    c1.codAtivEcon = QStringLiteral("62015001");
    c1.vlrRecBrutaAtiv = reais(10000000);
    c1.vlrExcRecBruta = reais(500000);
    // Gross revenue less the exclusion: 10000000 - 500000 = 9500000. The contribution on the next
    // line is 4.5% of this base.
    c1.vlrBcCPRB = reais(9500000);
    c1.vlrCPRBapur = reais(427500);
    r2060::TtipoAjusteCollectionItem& a1 = c1.tipoAjuste.New();
    // The braces fill the members by position: kind, code, amount, description, month. Reordering
    // the struct's members would change what these values mean, so this list and the one in a2
    // must follow any such change.
    a1 = {TtpAjuste::taReducao, TcodAjuste::caVendasCanceladas, reais(100000), QStringLiteral("Vendas canceladas"),
          QStringLiteral("2024-03")};
    r2060::TtipoAjusteCollectionItem& a2 = c1.tipoAjuste.New();
    a2 = {TtpAjuste::taAcrescimo, TcodAjuste::caOutras, reais(50000), QStringLiteral("Ajuste de fevereiro"),
          QStringLiteral("2024-02")};
    r2060::TinfoProcCollectionItem& p = c1.infoProc.New();
    // Also filled by position: kind of process, number, suspension code, suspended amount. The
    // expected infoProc fragment shows the same four values in this order.
    p = {TtpProc::tpJudicial, QStringLiteral("00012345620245030001"), QStringLiteral("3"), reais(20000)};
    // The second code gets no adjustments and no processes. Cases that change Items(1) count on
    // finding both lists empty.
    r2060::TtipoCodCollectionItem& c2 = estab.tipoCod.New();
    c2.codAtivEcon = QStringLiteral("63194000");
    c2.vlrRecBrutaAtiv = reais(5000000);
    c2.vlrBcCPRB = reais(5000000);
    c2.vlrCPRBapur = reais(125000);
}

// Owns the component whose lists hold the events, so it must outlive the references its methods
// return. Tests build a new one for each case, which starts the lists empty and keeps a change
// from leaking into the next case.
struct Periodicos {
    Componente comp;
    explicit Periodicos(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    TReinfEventos& lista() { return comp.reinf.Eventos().ReinfEventos(); }
    // The parameter's type selects the right overload of preencher for the default argument. A
    // caller may pass another function of the same signature, as the v2_01_01 case does with
    // preencher2_01_01.
    TevtAssocDespRec& recebidos(void (*preencherRec)(TevtAssocDespRec&) = preencher)
    {
        TR2030CollectionItem& item = lista().R2030().New();
        // A non-fatal check is needed here, since the fatal ASSERT macros of GoogleTest return
        // without a value and cannot be used in a function that returns a reference.
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2030);
        preencherRec(item.evtAssocDespRec());
        return item.evtAssocDespRec();
    }
    TevtAssocDespRep& repassados()
    {
        TR2040CollectionItem& item = lista().R2040().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2040);
        preencher(item.evtAssocDespRep());
        return item.evtAssocDespRep();
    }
    TevtCPRB& cprb()
    {
        TR2060CollectionItem& item = lista().R2060().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2060);
        preencher(item.evtCPRB());
        return item.evtCPRB();
    }
};

// A failed generation is recorded but does not stop the test, so the caller goes on with whatever
// text XML() gives. Tests that can't continue without a document call GerarXML inside ASSERT_TRUE
// themselves.
QString gerar(TReinfEvento& e)
{
    EXPECT_TRUE(e.GerarXML());
    return e.XML();
}

// Searches the whole document as plain text. A fragment that spans neighbouring tags therefore
// also proves their order and that nothing stands between them, while a bare name such as codSusp
// among the absent ones rules it out everywhere in the document. The full XML is printed when a
// check fails.
void conferir(const QString& xml, const QStringList& presentes, const QStringList& ausentes)
{
    for (const QString& p : presentes)
        EXPECT_TRUE(xml.contains(p)) << p.toStdString() << "\n" << xml.toStdString();
    for (const QString& a : ausentes)
        EXPECT_FALSE(xml.contains(a)) << a.toStdString() << "\n" << xml.toStdString();
}

TEST(ReinfR2030R2060, DocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;  // nullptr: validated only
        TVersaoReinf versao;
        TReinfSchema schema;
        std::function<TReinfEvento&(Periodicos&)> fazer;
    };
    const TReinfSchema rec = TReinfSchema::schevtRecursoRecebidoAssociacao;
    const TReinfSchema rep = TReinfSchema::schevtRecursoRepassadoAssociacao;
    const TReinfSchema cprb = TReinfSchema::schevtInfoCPRB;
    // The written return type matters: without it the lambda would deduce an event by value
    // instead of a reference to the one held in the fixture's list. The other lambdas that return
    // TReinfEvento& need it for the same reason.
    const auto recebidos = [](Periodicos& p) -> TReinfEvento& { return p.recebidos(); };
    const auto repassados = [](Periodicos& p) -> TReinfEvento& { return p.repassados(); };
    const auto contribuicao = [](Periodicos& p) -> TReinfEvento& { return p.cprb(); };
    // Rows with nullptr skip the byte comparison but go through all the other checks. The received
    // resources in v2_01_01 use their own filler, so that the second payer has a CNPJ to be
    // identified by.
    const Caso casos[] = {
        {"evtAssocDespRec-v2_01_02.xml", TVersaoReinf::v2_01_02, rec, recebidos},
        {"evtAssocDespRec-v2_01_01.xml", TVersaoReinf::v2_01_01, rec,
         [](Periodicos& p) -> TReinfEvento& { return p.recebidos(preencher2_01_01); }},
        {"evtAssocDespRep-v2_01_02.xml", TVersaoReinf::v2_01_02, rep, repassados},
        {nullptr, TVersaoReinf::v2_01_01, rep, repassados},
        {"evtCPRB-v2_01_02.xml", TVersaoReinf::v2_01_02, cprb, contribuicao},
        {nullptr, TVersaoReinf::v2_01_01, cprb, contribuicao},
    };
    for (const Caso& c : casos) {
        // The fixed suffix fits because both rows without a file use v2_01_01. A row without a
        // file for another layout would need its version in this text.
        SCOPED_TRACE(c.arquivo ? c.arquivo : SchemaReinfToStr(c.schema).toStdString() + " v2_01_01");
        Periodicos p(c.versao);
        TReinfEvento& e = c.fazer(p);
        // Fatal, because the remaining checks all work on the generated text.
        ASSERT_TRUE(e.GerarXML());
        if (c.arquivo) {
            // Compares the text as GerarXML left it, before SetXML gets the chance to change it
            // two steps further down. Comparing UTF-8 bytes also catches differences in whitespace
            // and encoding.
            EXPECT_EQ(e.XML().toUtf8(), golden(c.arquivo));
        }
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
        // The event is handed its own text, and the next line expects the result to carry a
        // signature. Validar then runs on the event in that state.
        EXPECT_NO_THROW(e.SetXML(e.XML())) << e.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature")));
        EXPECT_NO_THROW(e.Validar(c.schema)) << e.ErroValidacaoCompleto().toStdString();
    }
}

// The component's walk writes, signs and validates the events of the three
// lists.
TEST(ReinfR2030R2060, TheComponentsListsWriteSignAndValidateTheirEvents)
{
    Periodicos p;
    // One event goes into each list, which is why Items(0) is enough to find them after the walk.
    p.recebidos();
    p.repassados();
    p.cprb();
    EXPECT_NO_THROW(p.comp.reinf.Eventos().GerarXMLs());
    EXPECT_TRUE(p.lista().R2030().Items(0).evtAssocDespRec().XML().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(p.lista().R2040().Items(0).evtAssocDespRep().XML().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(p.lista().R2060().Items(0).evtCPRB().XML().contains(QStringLiteral("<Signature")));
}

// The resources received keep their own writer's options whatever the
// component says; the resources passed on follow the component.
TEST(ReinfR2030R2060, OnlyTheResourcesPassedOnFollowTheComponentsWriterOptions)
{
    Periodicos p;
    auto& geral = p.comp.reinf.Configuracoes().Geral();
    // These three options differ visibly from what the received resources are expected to show, so
    // a writer that took them over by mistake would fail on the indentation, the accents or the
    // alert text.
    geral.SetIdentarXML(true);
    geral.SetRetirarAcentos(false);
    geral.SetFormatoAlerta(QStringLiteral("%TAG%: %MSG%"));
    TevtAssocDespRec& rec = p.recebidos();
    // Emptying a required field provokes exactly one alert, whose text then reveals the alert
    // format in use. The same is done to the other event below.
    rec.ideEstab.nrInscEstab.clear();
    TevtAssocDespRep& rep = p.repassados();
    rep.ideEstab.nrInscEstab.clear();

    const QString xmlRec = gerar(rec);
    // No line break means that indentation stayed off, and the next check finds the descriptions
    // without accents, although the component asks for the opposite in both.
    EXPECT_FALSE(xmlRec.contains(u'\n'));
    conferir(xmlRec, {"<descRecurso>Patrocinio da camisa</descRecurso>", "<descRecurso>Transmissao</descRecurso>"},
             {});
    // Fatal so that the index 0 on the next line is never read from an empty list.
    ASSERT_EQ(rec.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(rec.Gerador.ListaDeAlertas[0].startsWith(QStringLiteral("TAG:")))
        << rec.Gerador.ListaDeAlertas[0].toStdString();

    const QString xmlRep = gerar(rep);
    // Here the component's options do show: lines end in CR LF, the description is indented and
    // keeps its accent, and the alert follows the template, with %TAG% replaced by nrInscEstab.
    EXPECT_TRUE(xmlRep.contains(QStringLiteral("\r\n"))) << xmlRep.toStdString();
    EXPECT_TRUE(xmlRep.contains(QStringLiteral(" <descRecurso>Patrocínio anual</descRecurso>\r\n")))
        << xmlRep.toStdString();
    ASSERT_EQ(rep.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_EQ(rep.Gerador.ListaDeAlertas[0], QStringLiteral("nrInscEstab: Nenhum valor informado"));
}

TEST(ReinfR2030R2060, ResourceElementsFollowTheirValuesAndTheLayout)
{
    struct Caso {
        const char* nome;
        TVersaoReinf versao;
        std::function<void(TevtAssocDespRec&)> mudar;
        QStringList presentes;
        QStringList ausentes;
    };
    // A do-nothing change is used because calling an empty std::function would throw
    // std::bad_function_call in the loop below.
    const auto nada = [](TevtAssocDespRec&) {};
    const Caso casos[] = {
        {"a company abroad in v2_01_02", TVersaoReinf::v2_01_02, nada,
         {"<recursosRec><recEmprExt>S</recEmprExt><nmEmprExt>Sports Media Ltd</nmEmprExt><vlrTotalRec>3000,00"},
         {}},
        {"a company abroad before v2_01_02", TVersaoReinf::v2_01_01, nada,
         {"<recursosRec><vlrTotalRec>3000,00</vlrTotalRec>"},
         {"recEmprExt", "nmEmprExt"}},
        {"a company abroad in the hybrid layout", TVersaoReinf::v1_05_01, nada, {}, {"recEmprExt", "nmEmprExt"}},
        {"a payer without CNPJ writes none", TVersaoReinf::v2_01_02,
         [](TevtAssocDespRec& e) { e.ideEstab.recursosRec.Items(0).cnpjOrigRecurso.clear(); },
         {"<nrInscEstab>12345678000195</nrInscEstab><recursosRec><vlrTotalRec>10000,00</vlrTotalRec>"},
         {"cnpjOrigRecurso"}},
        {"the establishment sits inside ideContri after nrInsc", TVersaoReinf::v2_01_02, nada,
         {"</ideEvento><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc><ideEstab><tpInscEstab>1</tpInscEstab>",
          "</recursosRec></ideEstab></ideContri></evtAssocDespRec>"},
         {}},
        {"after the legal nature when there is one", TVersaoReinf::v2_01_02,
         [](TevtAssocDespRec& e) { e.ideContri.infoComplContri.natJur = QStringLiteral("3999"); },
         {"<nrInsc>12345678</nrInsc><infoComplContri><natJur>3999</natJur></infoComplContri><ideEstab>"},
         {}},
        {"no amount not withheld, a lawsuit without suspension code", TVersaoReinf::v2_01_02,
         [](TevtAssocDespRec& e) {
             // Two zero amounts are treated differently. The payer's vlrTotalNRet disappears, so
             // infoRecurso follows vlrTotalRet directly, while the vlrNRet of the process is still
             // written as 0,00. An empty codSusp is left out as well.
             auto& r = e.ideEstab.recursosRec.Items(0);
             r.vlrTotalNRet = Currency();
             r.infoProc.Items(0).codSusp.clear();
             r.infoProc.Items(0).vlrNRet = Currency();
         },
         {"<vlrTotalRet>500,00</vlrTotalRet><infoRecurso>",
          "<nrProc>00012345620245030001</nrProc><vlrNRet>0,00</vlrNRet></infoProc>"},
         {"vlrTotalNRet", "codSusp"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Periodicos p(c.versao);
        TevtAssocDespRec& e = p.recebidos();
        // The change is applied to the filled event before its XML is generated; the cases also
        // expect no alert, so leaving out an optional element must be silent.
        c.mudar(e);
        conferir(gerar(e), c.presentes, c.ausentes);
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

TEST(ReinfR2030R2060, TheAssociationOfAResourcePassedOnIsAlwaysWritten)
{
    Periodicos p;
    TevtAssocDespRep& e = p.repassados();
    // An empty CNPJ is expected as an empty element with an alert here, whereas the received
    // resources drop cnpjOrigRecurso silently when it is empty.
    e.ideEstab.recursosRep.Items(0).cnpjAssocDesp.clear();
    conferir(gerar(e), {"<recursosRep><cnpjAssocDesp/><vlrTotalRep>5000,00</vlrTotalRep><vlrTotalRet>250,00"},
             {"vlrTotalNRet"});
    ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 1) << alertas(e).toStdString();
    EXPECT_TRUE(e.Gerador.ListaDeAlertas[0].contains(QStringLiteral("/cnpjAssocDesp(")));
}

TEST(ReinfR2030R2060, ListsLongerThanTheLayoutAreWrittenWithOneAlert)
{
    struct Caso {
        const char* tag;
        int maximo;
        const char* descricao;
        // Receives the number of items the list must end up with, not the number to add. The loops
        // top up what the sample already holds.
        std::function<TReinfEvento&(Periodicos&, int)> fazer;
    };
    const Caso casos[] = {
        {"recursosRec", 999, "Lista de Recursos Recebidos",
         [](Periodicos& p, int n) -> TReinfEvento& {
             // The sample starts with two payers, so reaching 999 adds 997 and reaching 1000 adds
             // 998.
             auto& e = p.recebidos();
             while (e.ideEstab.recursosRec.Count() < n)
                 e.ideEstab.recursosRec.New().cnpjOrigRecurso = QStringLiteral("11222333000181");
             return e;
         }},
        {"recursosRep", 999, "Lista de Recursos Repassados",
         [](Periodicos& p, int n) -> TReinfEvento& {
             auto& e = p.repassados();
             while (e.ideEstab.recursosRep.Count() < n)
                 e.ideEstab.recursosRep.New().cnpjAssocDesp = QStringLiteral("11222333000181");
             return e;
         }},
        {"infoRecurso", 999, "Lista de Detalhamento de Recursos",
         [](Periodicos& p, int n) -> TReinfEvento& {
             auto& e = p.repassados();
             auto& r = e.ideEstab.recursosRep.Items(0);
             while (r.infoRecurso.Count() < n)
                 recurso(r, TtpRepasse::trPropaganda, "Faixas", 100, 5);
             return e;
         }},
        {"infoProc", 50, "Lista de Informações de Processos",
         [](Periodicos& p, int n) -> TReinfEvento& {
             auto& e = p.recebidos();
             auto& r = e.ideEstab.recursosRec.Items(0);
             while (r.infoProc.Count() < n)
                 r.infoProc.New().nrProc = QStringLiteral("12345678901234567");
             return e;
         }},
        {"tipoCod", 999, "Lista de Tipos de Códigos de Atividade",
         [](Periodicos& p, int n) -> TReinfEvento& {
             auto& e = p.cprb();
             while (e.infoCPRB.ideEstab.tipoCod.Count() < n)
                 e.infoCPRB.ideEstab.tipoCod.New().codAtivEcon = QStringLiteral("62015001");
             return e;
         }},
        {"tipoAjuste", 999, "Lista de Tipos de Ajustes",
         [](Periodicos& p, int n) -> TReinfEvento& {
             auto& e = p.cprb();
             auto& c = e.infoCPRB.ideEstab.tipoCod.Items(0);
             // Emptied first, so that the list is built from identical adjustments only and the
             // loop counts from zero.
             c.tipoAjuste.Clear();
             while (c.tipoAjuste.Count() < n)
                 c.tipoAjuste.New() = {TtpAjuste::taReducao, TcodAjuste::caIPI, reais(100), QStringLiteral("IPI"),
                                       QStringLiteral("2024-03")};
             return e;
         }},
        {"infoProc", 50, "Lista de Informações de Processos",
         [](Periodicos& p, int n) -> TReinfEvento& {
             auto& e = p.cprb();
             auto& c = e.infoCPRB.ideEstab.tipoCod.Items(0);
             c.infoProc.Clear();
             while (c.infoProc.Count() < n)
                 c.infoProc.New().nrProc = QStringLiteral("12345678901234567");
             return e;
         }},
    };
    for (const Caso& c : casos) {
        // Each list is tried at its limit and one above. With a maximum of 50, the run with 50
        // items passes 0 as the exceeded limit and the run with 51 passes 50, which is the case
        // where the alert is expected.
        for (const int itens : {c.maximo, c.maximo + 1}) {
            SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(itens));
            Periodicos p;
            TReinfEvento& e = c.fazer(p, itens);
            gerar(e);
            conferirLista(e, c.tag, itens, itens > c.maximo ? c.maximo : 0, c.descricao);
        }
    }
}

TEST(ReinfR2030R2060, ActivityCodesHoldTheirAdjustmentsThenTheirLawsuits)
{
    struct Caso {
        const char* nome;
        std::function<void(TevtCPRB&)> mudar;
        QStringList presentes;
        QStringList ausentes;
    };
    const auto nada = [](TevtCPRB&) {};
    const Caso casos[] = {
        {"two adjustments and a lawsuit in that order", nada,
         {"<vlrCPRBapur>4275,00</vlrCPRBapur><tipoAjuste><tpAjuste>0</tpAjuste><codAjuste>6</codAjuste>"
          "<vlrAjuste>1000,00</vlrAjuste><descAjuste>Vendas canceladas</descAjuste><dtAjuste>2024-03</dtAjuste>"
          "</tipoAjuste><tipoAjuste><tpAjuste>1</tpAjuste><codAjuste>11</codAjuste><vlrAjuste>500,00</vlrAjuste>"
          "<descAjuste>Ajuste de fevereiro</descAjuste><dtAjuste>2024-02</dtAjuste></tipoAjuste><infoProc>"
          "<tpProc>2</tpProc><nrProc>00012345620245030001</nrProc><codSusp>3</codSusp><vlrCPRBSusp>200,00"
          "</vlrCPRBSusp></infoProc></tipoCod>"},
         {}},
        {"lawsuits added before the adjustments still follow them",
         [](TevtCPRB& e) {
             // The second activity code has no adjustments or processes of its own, so the
             // fragment can only come from the items added here. The process is added first on
             // purpose: the expected text still has tipoAjuste before infoProc.
             auto& c = e.infoCPRB.ideEstab.tipoCod.Items(1);
             c.infoProc.New() = {TtpProc::tpAdministrativo, QStringLiteral("12345678901234567"), QString(),
                                 reais(100)};
             c.tipoAjuste.New() = {TtpAjuste::taReducao, TcodAjuste::caRegimeCaixa, reais(100),
                                   QStringLiteral("Caixa"), QStringLiteral("2024-03")};
         },
         {"<codAjuste>1</codAjuste><vlrAjuste>1,00</vlrAjuste><descAjuste>Caixa</descAjuste><dtAjuste>2024-03"
          "</dtAjuste></tipoAjuste><infoProc><tpProc>1</tpProc><nrProc>12345678901234567</nrProc><vlrCPRBSusp>"
          "1,00</vlrCPRBSusp></infoProc></tipoCod>"},
         {}},
        {"zero contribution left out, zero base written",
         [](TevtCPRB& e) {
             auto& c = e.infoCPRB.ideEstab.tipoCod.Items(1);
             // Both amounts become zero, but only the base is expected as 0,00. The fragment
             // closes tipoCod right after vlrBcCPRB, which proves that vlrCPRBapur is gone for
             // this code while the first code still has one.
             c.vlrBcCPRB = Currency();
             c.vlrCPRBapur = Currency();
         },
         {"<codAtivEcon>63194000</codAtivEcon><vlrRecBrutaAtiv>50000,00</vlrRecBrutaAtiv><vlrExcRecBruta>0,00"
          "</vlrExcRecBruta><vlrAdicRecBruta>0,00</vlrAdicRecBruta><vlrBcCPRB>0,00</vlrBcCPRB></tipoCod>"},
         {}},
        {"zero totals of the establishment",
         [](TevtCPRB& e) {
             auto& estab = e.infoCPRB.ideEstab;
             // The first two totals are still written as 0,00, and only the suspended total is
             // left out, with tipoCod following directly.
             estab.vlrRecBrutaTotal = estab.vlrCPApurTotal = estab.vlrCPRBSuspTotal = Currency();
         },
         {"<nrInscEstab>12345678000195</nrInscEstab><vlrRecBrutaTotal>0,00</vlrRecBrutaTotal><vlrCPApurTotal>0,00"
          "</vlrCPApurTotal><tipoCod>"},
         {"vlrCPRBSuspTotal"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Periodicos p;
        TevtCPRB& e = p.cprb();
        c.mudar(e);
        conferir(gerar(e), c.presentes, c.ausentes);
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

// Every adjustment code and kind is spelt with its own number.
TEST(ReinfR2030R2060, AdjustmentCodesAndKindsAreSpeltAsTheLayoutNumbersThem)
{
    struct Caso {
        TtpAjuste tipo;
        TcodAjuste codigo;
        const char* escrito;
    };
    const Caso casos[] = {
        {TtpAjuste::taReducao, TcodAjuste::caRegimeCaixa, "<tpAjuste>0</tpAjuste><codAjuste>1</codAjuste>"},
        {TtpAjuste::taAcrescimo, TcodAjuste::caValAporte, "<tpAjuste>1</tpAjuste><codAjuste>10</codAjuste>"},
        {TtpAjuste::taReducao, TcodAjuste::caOutras, "<tpAjuste>0</tpAjuste><codAjuste>11</codAjuste>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escrito);
        Periodicos p;
        TevtCPRB& e = p.cprb();
        // Only the first adjustment changes. The second keeps kind 1 with code 11, a pair that no
        // row of the table uses, so a match can't come from it by accident.
        auto& a = e.infoCPRB.ideEstab.tipoCod.Items(0).tipoAjuste.Items(0);
        a.tpAjuste = c.tipo;
        a.codAjuste = c.codigo;
        conferir(gerar(e), {QStringLiteral("<tipoAjuste>") + QLatin1String(c.escrito)}, {});
    }
}

}  // namespace
