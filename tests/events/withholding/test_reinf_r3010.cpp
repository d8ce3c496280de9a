/*
 * Builds a populated sports-event record and tests the XML generated from it: its exact text, its
 * validity against the schemas, which elements appear for which values, and the alerts raised when
 * lists grow too long. Each test makes a fresh fixture whose component, collection and filled
 * event share one lifetime, changes the event if the case needs it, generates, then inspects the
 * text and the generator's alert list. Generation has to come first, since both the XML and the
 * alerts are read from the event afterwards. The expected fragments and the golden file depend on
 * the values filled in here, so changing the sample data means revisiting them too.
 */
#include "fis_reinf_r3010.h"
#include "reinf_r4000_teste.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace fiscal::events::reinf::r3010;

// Appends a ticket sale to the bulletin and returns a reference to the stored item, so callers can
// go on editing it. Amounts are in cents: 50000 is later expected in the XML as 500,00. The total
// is passed in rather than computed, and the returned-ticket quantity is left at its default. The
// description is decoded as Latin-1, so keep it to plain ASCII in a UTF-8 source.
TreceitaIngressosCollectionItem& ingressos(TboletimCollectionItem& b, TtpIngresso tipo, const char* descricao,
                                           int venda, int vendidos, std::int64_t preco, std::int64_t total)
{
    TreceitaIngressosCollectionItem& r = b.receitaIngressos.New();
    r.tpIngresso = tipo;
    r.descIngr = QString::fromLatin1(descricao);
    r.qtdeIngrVenda = venda;
    r.qtdeIngrVendidos = vendidos;
    r.precoIndiv = reais(preco);
    r.vlrTotal = reais(total);
    return r;
}

// Adds a bulletin with only the fields that the samples share. Competition type, category,
// competition name, visiting club, municipality and attendance stay at their defaults until the
// caller sets them, which is how the second sample bulletin ends up without a visitor.
TboletimCollectionItem& boletim(TideEstabCollectionItem& estab, const char* numero)
{
    TboletimCollectionItem& b = estab.boletim.New();
    b.nrBoletim = QString::fromLatin1(numero);
    b.modDesportiva = QStringLiteral("Futebol");
    b.cnpjMandante = QStringLiteral("12345678000195");
    b.pracaDesportiva = QStringLiteral("Estádio Municipal");
    b.uf = QStringLiteral("SP");
    return b;
}

// A match day with two bulletins: a state championship match with a
// visiting club, and a friendly without one whose tickets did not sell.
void preencher(TevtEspDesportivo& e)
{
    e.Sequencial = 95;
    e.ideEvento.indRetif = TIndRetificacao::trOriginal;
    e.ideEvento.dtApuracao = QDate(2024, 3, 10);
    e.ideEvento.ProcEmi = TprocEmi::peAplicEmpregador;
    e.ideEvento.VerProc = QStringLiteral("v2_01_02");
    // The contributor number is given with 14 digits but written with the first eight, 12345678,
    // as the "no establishments" case expects. Establishment numbers are written in full.
    e.ideContri.NrInsc = QStringLiteral("12345678000195");
    TideEstabCollectionItem& estab = e.ideEstab.New();
    estab.nrInscEstab = QStringLiteral("12345678000195");
    TboletimCollectionItem& b1 = boletim(estab, "101");
    b1.tpCompeticao = TtpCompeticao::ttcOficial;
    b1.categEvento = TcategEvento::tceEstadual;
    b1.nomeCompeticao = QStringLiteral("Campeonato Estadual");
    b1.cnpjVisitante = QStringLiteral("11222333000181");
    b1.nomeVisitante = QStringLiteral("Esporte Clube Visitante");
    b1.codMunic = 3550308;
    b1.qtdePagantes = 15000;
    b1.qtdeNaoPagantes = 500;
    // 15000 tickets sold at 4000 cents make the total of 60000000; the 20000 is the quantity put
    // on sale, not the quantity sold.
    ingressos(b1, TtpIngresso::ttiArquibancada, "Arquibancada", 20000, 15000, 4000, 60000000);
    // The braces assign by position: revenue type, amount, then description.
    b1.outrasReceitas.New() = {TtpReceita::ttrPropaganda, reais(500000), QStringLiteral("Placas")};
    TboletimCollectionItem& b2 = boletim(estab, "102");
    b2.tpCompeticao = TtpCompeticao::ttcnaoOficial;
    b2.categEvento = TcategEvento::tceLocal;
    b2.nomeCompeticao = QStringLiteral("Amistoso");
    ingressos(b2, TtpIngresso::ttiGeral, "Geral", 1000, 0, 1000, 0);
    TreceitaTotal& t = estab.receitaTotal;
    // Totals are typed in by hand to agree with the bulletins: 60000000 from tickets plus 500000
    // from advertising plus 0 from the friendly gives 60500000, and 3025000 is 5% of that. The
    // suspended 100000 equals the amount of the single process below.
    t.vlrReceitaTotal = reais(60500000);
    t.vlrCP = reais(3025000);
    t.vlrCPSuspTotal = reais(100000);
    t.vlrRetParc = reais(3025000);
    TinfoProcCollectionItem& p = t.infoProc.New();
    p.tpProc = TtpProc::tpJudicial;
    p.nrProc = QStringLiteral("00012345620245030001");
    p.vlrCPSusp = reais(100000);
}

struct Espetaculo {
    Componente comp;
    // Must stay declared after comp: members are initialised in declaration order, and the
    // collection is given the address of comp.reinf.
    TR3010Collection lista{&comp.reinf};
    explicit Espetaculo(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    // Every call appends another event to the collection, so call it once per fixture. The
    // reference it returns must not outlive the fixture.
    TevtEspDesportivo& evento()
    {
        TR3010CollectionItem& item = lista.New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR3010);
        preencher(item.evtEspDesportivo());
        return item.evtEspDesportivo();
    }
};

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed
// generation the test therefore carries on with whatever XML the event holds.
QString gerar(TReinfEvento& e)
{
    EXPECT_TRUE(e.GerarXML());
    return e.XML();
}

// Plain substring checks over the whole document. A fragment spanning several tags also pins their
// order and adjacency, while a bare name in the absent list rules out that element in every
// bulletin and establishment.
void conferir(const QString& xml, const QStringList& presentes, const QStringList& ausentes)
{
    for (const QString& p : presentes)
        EXPECT_TRUE(xml.contains(p)) << p.toStdString() << "\n" << xml.toStdString();
    for (const QString& a : ausentes)
        EXPECT_FALSE(xml.contains(a)) << a.toStdString() << "\n" << xml.toStdString();
}

TEST(ReinfR3010, TheDocumentIsTheExpectedOneAndPassesTheOfficialSchemas)
{
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_02, TVersaoReinf::v2_01_01}) {
        SCOPED_TRACE(VersaoReinfToStr(versao).toStdString());
        Espetaculo s(versao);
        TevtEspDesportivo& e = s.evento();
        ASSERT_TRUE(e.GerarXML());
        // Only this layout version is compared byte for byte with a golden file; the other one is
        // covered by the alert and schema checks below.
        if (versao == TVersaoReinf::v2_01_02) {
            EXPECT_EQ(e.XML().toUtf8(), golden("evtEspDesportivo-v2_01_02.xml"));
        }
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
        // Feeds the generated text back through SetXML, which throws when the schema refuses it,
        // as the two-establishment test shows. Validar then checks the event against the named
        // schema.
        EXPECT_NO_THROW(e.SetXML(e.XML())) << e.ErroValidacaoCompleto().toStdString();
        EXPECT_NO_THROW(e.Validar(TReinfSchema::schevtEspDesportivo)) << e.ErroValidacaoCompleto().toStdString();
    }
}

// The official schema takes one establishment: two are written all the same,
// with an alert, and the validation before sending refuses them.
TEST(ReinfR3010, TwoEstablishmentsAreWrittenAndRefusedByTheSchema)
{
    Espetaculo s;
    TevtEspDesportivo& e = s.evento();
    TideEstabCollectionItem& outro = e.ideEstab.New();
    outro.nrInscEstab = QStringLiteral("12345678000276");
    // No totals are set for this establishment, so its receitaTotal is expected with zeros,
    // without the suspended amount and without any process.
    ingressos(boletim(outro, "7"), TtpIngresso::ttiCadeiras, "Cadeiras", 10, 10, 100, 1000);
    const QString xml = gerar(e);
    EXPECT_EQ(xml.count(QStringLiteral("<ideEstab>")), 2);
    EXPECT_TRUE(alertas(e).contains(QStringLiteral("ideEstab"))) << alertas(e).toStdString();
    conferir(xml, {"</ideEstab><ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>12345678000276</nrInscEstab>",
                   "<receitaTotal><vlrReceitaTotal>0,00</vlrReceitaTotal><vlrCP>0,00</vlrCP><vlrReceitaClubes>0,00"
                   "</vlrReceitaClubes><vlrRetParc>0,00</vlrRetParc></receitaTotal></ideEstab></ideContri>"},
             {});
    EXPECT_THROW(e.SetXML(xml), EFisReinfException);
    EXPECT_FALSE(e.ErroValidacaoCompleto().isEmpty());
}

TEST(ReinfR3010, ShowElementsFollowTheirValues)
{
    struct Caso {
        const char* nome;
        std::function<void(TevtEspDesportivo&)> mudar;
        QStringList presentes;
        QStringList ausentes;
    };
    // The explicit reference return type matters: a deduced one would return a copy, and the edits
    // made by the cases would be lost.
    const auto b1 = [](TevtEspDesportivo& e) -> TboletimCollectionItem& {
        return e.ideEstab.Items(0).boletim.Items(0);
    };
    const Caso casos[] = {
        {"no establishments", [](TevtEspDesportivo& e) { e.ideEstab.Clear(); },
         {"<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri></evtEspDesportivo>"},
         {"ideEstab"}},
        {"the show's date", [](TevtEspDesportivo&) {},
         {"<ideEvento><indRetif>1</indRetif><dtApuracao>2024-03-10</dtApuracao><tpAmb>2</tpAmb>"},
         {"perApur"}},
        {"a bulletin without visiting team and municipality",
         [b1](TevtEspDesportivo& e) {
             // The second bulletin never sets these three fields, so emptying them here is enough
             // for their names to vanish from the whole document. The expected fragment also shows
             // the accent of "Estádio" dropped on output.
             b1(e).cnpjVisitante.clear();
             b1(e).nomeVisitante.clear();
             b1(e).codMunic = 0;
         },
         {"<cnpjMandante>12345678000195</cnpjMandante><pracaDesportiva>Estadio Municipal</pracaDesportiva><uf>SP"},
         {"cnpjVisitante", "nomeVisitante", "codMunic"}},
        {"a short municipality code is zero-filled", [b1](TevtEspDesportivo& e) { b1(e).codMunic = 123; },
         {"</pracaDesportiva><codMunic>0000123</codMunic><uf>SP</uf>"},
         {}},
        {"integers at 0 are written",
         [b1](TevtEspDesportivo& e) {
             b1(e).qtdePagantes = b1(e).qtdeNaoPagantes = 0;
             auto& r = b1(e).receitaIngressos.Items(0);
             r.qtdeIngrVenda = r.qtdeIngrVendidos = r.qtdeIngrDev = 0;
         },
         {"<qtdePagantes>0</qtdePagantes><qtdeNaoPagantes>0</qtdeNaoPagantes><receitaIngressos>",
          "<qtdeIngrVenda>0</qtdeIngrVenda><qtdeIngrVendidos>0</qtdeIngrVendidos><qtdeIngrDev>0</qtdeIngrDev>"},
         {}},
        {"other revenues follow every ticket sale",
         [b1](TevtEspDesportivo& e) {
             // The sale is added after the other revenue already exists, yet must be written
             // before it, so output order does not follow insertion order. 40 tickets at 50000
             // cents give 2000000, written as 20000,00. The establishment totals are left
             // unchanged and still no alert is expected.
             ingressos(b1(e), TtpIngresso::ttiCamarote, "Camarote", 50, 40, 50000, 2000000);
         },
         {"<descIngr>Camarote</descIngr><qtdeIngrVenda>50</qtdeIngrVenda><qtdeIngrVendidos>40</qtdeIngrVendidos>"
          "<qtdeIngrDev>0</qtdeIngrDev><precoIndiv>500,00</precoIndiv><vlrTotal>20000,00</vlrTotal>"
          "</receitaIngressos><outrasReceitas>"},
         {}},
        {"zero totals, the suspended one left out",
         [](TevtEspDesportivo& e) {
             // The process stays in place, so infoProc must directly follow vlrRetParc. Its own
             // vlrCPSusp does not trip the absence check, because the name looked for is the
             // longer vlrCPSuspTotal.
             auto& t = e.ideEstab.Items(0).receitaTotal;
             t.vlrReceitaTotal = t.vlrCP = t.vlrCPSuspTotal = t.vlrRetParc = Currency();
         },
         {"<receitaTotal><vlrReceitaTotal>0,00</vlrReceitaTotal><vlrCP>0,00</vlrCP><vlrReceitaClubes>0,00"
          "</vlrReceitaClubes><vlrRetParc>0,00</vlrRetParc><infoProc>"},
         {"vlrCPSuspTotal"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new fixture for each case keeps one case's edits and alerts from reaching the next.
        Espetaculo s;
        TevtEspDesportivo& e = s.evento();
        c.mudar(e);
        conferir(gerar(e), c.presentes, c.ausentes);
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

TEST(ReinfR3010, ListsLongerThanTheLayoutAreWrittenWithOneAlert)
{
    struct Caso {
        const char* tag;
        int maximo;
        const char* descricao;
        // Brings the list up to the given number of items, counting those the sample data already
        // put there.
        std::function<void(TevtEspDesportivo&, int)> encher;
    };
    const Caso casos[] = {
        {"receitaIngressos", 999, "Lista de Receita de venda de ingressos",
         [](TevtEspDesportivo& e, int n) {
             auto& b = e.ideEstab.Items(0).boletim.Items(0);
             // Emptying the other bulletin's sales leaves exactly n of these elements in the whole
             // document, not n + 1. The next case does the same with the roles of the bulletins
             // swapped.
             e.ideEstab.Items(0).boletim.Items(1).receitaIngressos.Clear();
             while (b.receitaIngressos.Count() < n)
                 ingressos(b, TtpIngresso::ttiGeral, "Geral", 1, 1, 100, 100);
         }},
        {"outrasReceitas", 999, "Lista de Outras Receitas",
         [](TevtEspDesportivo& e, int n) {
             auto& b = e.ideEstab.Items(0).boletim.Items(1);
             e.ideEstab.Items(0).boletim.Items(0).outrasReceitas.Clear();
             while (b.outrasReceitas.Count() < n)
                 b.outrasReceitas.New() = {TtpReceita::ttrOutros, reais(100), QStringLiteral("Bar")};
         }},
        {"boletim", 999, "Lista de Boletim",
         [](TevtEspDesportivo& e, int n) {
             auto& estab = e.ideEstab.Items(0);
             while (estab.boletim.Count() < n)
                 boletim(estab, "9");
         }},
        {"infoProc", 50, "Lista de Informações de Processos",
         [](TevtEspDesportivo& e, int n) {
             auto& lista = e.ideEstab.Items(0).receitaTotal.infoProc;
             while (lista.Count() < n)
                 lista.New().nrProc = QStringLiteral("12345678901234567");
         }},
        {"ideEstab", 1, "Lista de Identificação de Estabelecimento",
         [](TevtEspDesportivo& e, int n) {
             // The sample already has one establishment, so this adds nothing for a count of 1 and
             // a single one for 2.
             while (e.ideEstab.Count() < n)
                 e.ideEstab.New().nrInscEstab = QStringLiteral("12345678000276");
         }},
    };
    for (const Caso& c : casos) {
        // Tests both sides of the limit: 999 items must fit, 1000 must raise the alert.
        for (const int itens : {c.maximo, c.maximo + 1}) {
            SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(itens));
            Espetaculo s;
            TevtEspDesportivo& e = s.evento();
            c.encher(e, itens);
            // The returned text is not needed here; the call is made for the XML and alerts it
            // leaves in the event.
            gerar(e);
            // The fourth argument is the exceeded maximum, or 0 when the list fits: 999 items pass
            // 0, 1000 items pass 999.
            conferirLista(e, c.tag, itens, itens > c.maximo ? c.maximo : 0, c.descricao);
        }
    }
}

}  // namespace
