/*
 * Checks the writing of R-4020 payments to companies and of R-4099 closings and reopenings, by
 * filling events in a component's lists and reading the XML, the alerts or the exception that
 * GerarXML gives. Eventos starts with empty lists; its pj() and fech() add an event, fill it and
 * return a reference to it, which the test then changes before calling GerarXML. The payment cases
 * all start from the same two payments, so their expected fragments depend on the values set in
 * the first preencher. Cases that loop over a table build a new Eventos each time.
 */
#include "fis_reinf_eventos.h"
#include "fis_reinf_r4020_r4099.h"
#include "reinf_r4000_teste.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace fiscal::events::reinf::r4020;

// A school's consultancy: a payment with income tax and the aggregated
// withholding, and one whose COFINS was withheld while a lawsuit suspends
// the income tax and the CSLL.
void preencher(TevtRetPJ& e)
{
    identificar(e, 20);
    e.ideEstab.tpInscEstab = TtpInsc::tiCNPJ;
    e.ideEstab.nrInscEstab = QStringLiteral("12345678000195");
    TideBenef& b = e.ideEstab.ideBenef;
    b.cnpjBenef = QStringLiteral("11222333000181");
    b.nmBenef = QStringLiteral("Instituto Alfa de Ensino");
    b.isenImun = TtpIsencaoImunidade::tiiEducacao;
    b.ideEvtAdic = QStringLiteral("AD09");
    TidePgtoCollectionItem& n = b.idePgto.New();
    n.natRend = QStringLiteral("17001");
    n.observ = QStringLiteral("Serviços de consultoria");

    // The first payment, of 20000,00, has no lawsuit: income tax of 300,00 is 1.5% of it and the
    // aggregated 930,00 is 4.65%. Its note, Nota fiscal 1234, is the text that several fragments
    // below use to find the place where the withholdings begin.
    TinfoPgtoCollectionItem& p1 = n.infoPgto.New();
    p1.dtFG = QDate(2024, 3, 10);
    p1.vlrBruto = reais(2000000);
    p1.dtEscrCont = QDate(2024, 3, 31);
    p1.observ = QStringLiteral("Nota fiscal 1234");
    p1.retencoes.vlrBaseIR = reais(2000000);
    p1.retencoes.vlrIR = reais(30000);
    p1.retencoes.vlrBaseAgreg = reais(2000000);
    p1.retencoes.vlrAgreg = reais(93000);

    // The second payment, of 5000,00, has COFINS of 150,00 withheld, which is 3%. The income tax
    // base is filled but vlrIR stays at zero, because the tax is suspended: its 75,00, or 1.5%, is
    // given in the lawsuit as vlrNIR, next to 50,00 of CSLL, or 1%. COFINS is thus the amount that
    // opens this payment's withholdings.
    TinfoPgtoCollectionItem& p2 = n.infoPgto.New();
    p2.dtFG = QDate(2024, 3, 22);
    p2.vlrBruto = reais(500000);
    p2.indJud = QStringLiteral("S");
    p2.retencoes.vlrBaseIR = reais(500000);
    p2.retencoes.vlrBaseCofins = reais(500000);
    p2.retencoes.vlrCofins = reais(15000);
    TinfoProcRetCollectionItem& proc = p2.infoProcRet.New();
    proc.tpProcRet = TtpProc::tpJudicial;
    proc.nrProcRet = QStringLiteral("00012345620245030001");
    proc.codSusp = QStringLiteral("2");
    proc.vlrBaseSuspIR = reais(500000);
    proc.vlrNIR = reais(7500);
    proc.vlrBaseSuspCSLL = reais(500000);
    proc.vlrNCSLL = reais(5000);
}

// March's R-4000 series closed by the person who answers for it.
void preencher(TevtFech& e)
{
    identificar(e, 30);
    // The values go in by position: name, CPF, telephone, e-mail. The table of responsible persons
    // further down relies on the same order.
    e.ideRespInf = {QStringLiteral("Carlos Pereira"), QStringLiteral("98765432100"), QStringLiteral("11988887777"),
                    QStringLiteral("carlos@empresa.com.br")};
}

// Names no responsible person and sets fechRet. The closing above leaves fechRet at its default,
// which is written as 0.
void preencherReabertura(TevtFech& e)
{
    identificar(e, 31);
    e.infoFech.fechRet = TtpFechRet::tfrReabertura;
}

// The component lives here and the events live in its lists, so the references returned by pj()
// and fech() must not outlive this object. Each call adds another event: keep the reference rather
// than calling again to reach the same one.
struct Eventos {
    Componente comp;
    explicit Eventos(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    TReinfEventos& lista() { return comp.reinf.Eventos().ReinfEventos(); }
    TevtRetPJ& pj()
    {
        TR4020CollectionItem& item = lista().R4020().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR4020);
        preencher(item.evtRetPJ());
        return item.evtRetPJ();
    }
    // preencher is overloaded, and the type of the parameter is what makes the default argument
    // pick the version for TevtFech.
    TevtFech& fech(void (*preencherFech)(TevtFech&) = preencher)
    {
        TR4099CollectionItem& item = lista().R4099().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR4099);
        preencherFech(item.evtFech());
        return item.evtFech();
    }
};

// Works within the first nature, the one the filler adds: 0 is the payment without a lawsuit and 1
// the one with it. A higher index needs a payment added first.
TinfoPgtoCollectionItem& pgto(TevtRetPJ& e, int i = 0)
{
    return e.ideEstab.ideBenef.idePgto.Items(0).infoPgto.Items(i);
}

TEST(ReinfR4020R4099, DocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;
        TVersaoReinf versao;
        TReinfSchema schema;
        // Hands back the event as its base type, so that one loop can serve both kinds. The
        // lambdas spell out their return type because a deduced one would be a value, not the
        // reference to the event in the list.
        std::function<TReinfEvento&(Eventos&)> fazer;
    };
    const TReinfSchema pj = TReinfSchema::schevt4020PagtoBeneficiarioPJ;
    const TReinfSchema fech = TReinfSchema::schevt4099FechamentoDirf;
    const Caso casos[] = {
        {"evtRetPJ-v2_01_02.xml", TVersaoReinf::v2_01_02, pj, [](Eventos& ev) -> TReinfEvento& { return ev.pj(); }},
        {"evtRetPJ-v2_01_01.xml", TVersaoReinf::v2_01_01, pj, [](Eventos& ev) -> TReinfEvento& { return ev.pj(); }},
        {"evtFech-fechamento-v2_01_02.xml", TVersaoReinf::v2_01_02, fech,
         [](Eventos& ev) -> TReinfEvento& { return ev.fech(); }},
        {"evtFech-reabertura-v2_01_02.xml", TVersaoReinf::v2_01_02, fech,
         [](Eventos& ev) -> TReinfEvento& { return ev.fech(preencherReabertura); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Eventos ev(c.versao);
        TReinfEvento& e = c.fazer(ev);
        // The stored document is compared before SetXML is called, and the signature is looked for
        // after it. The schema comes from the case, as payments and closings are validated against
        // different ones.
        ASSERT_TRUE(e.GerarXML());
        EXPECT_EQ(e.XML().toUtf8(), golden(c.arquivo));
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
        EXPECT_NO_THROW(e.SetXML(e.XML())) << e.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature")));
        EXPECT_NO_THROW(e.Validar(c.schema)) << e.ErroValidacaoCompleto().toStdString();
    }
}

// The component's walk writes, signs and validates the events of both lists.
TEST(ReinfR4020R4099, TheComponentsListsWriteSignAndValidateTheirEvents)
{
    Eventos ev;
    // The events are filled but not written here; GerarXMLs has to reach both lists for the
    // signatures below to be found.
    ev.pj();
    ev.fech();
    EXPECT_NO_THROW(ev.comp.reinf.Eventos().GerarXMLs());
    EXPECT_TRUE(ev.lista().R4020().Items(0).evtRetPJ().XML().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(ev.lista().R4099().Items(0).evtFech().XML().contains(QStringLiteral("<Signature")));
}

TEST(ReinfR4020R4099, PaymentElementsFollowTheirValues)
{
    // Every case changes the event made by pj(), which has both payments. A text in ausentes must
    // therefore be missing from the two of them, while the runs in presentes are tied to one place
    // by the elements around them.
    struct Caso {
        const char* nome;
        std::function<void(TevtRetPJ&)> mudar;
        QStringList presentes;
        QStringList ausentes;
        QStringList alertas;
    };
    const Caso casos[] = {
        {"a beneficiary without CNPJ and name",
         [](TevtRetPJ& e) {
             // With all four fields empty the group goes straight to idePgto and no alert is
             // raised. This differs from R-4010, where a beneficiary with neither CPF nor name
             // gets an empty nmBenef and an alert.
             TideBenef& b = e.ideEstab.ideBenef;
             b.cnpjBenef.clear();
             b.nmBenef.clear();
             b.isenImun = TtpIsencaoImunidade::tiiNenhum;
             b.ideEvtAdic.clear();
         },
         {"<ideBenef><idePgto><natRend>17001</natRend>"},
         {"isenImun"},
         {}},
        {"no exemption", [](TevtRetPJ& e) { e.ideEstab.ideBenef.isenImun = TtpIsencaoImunidade::tiiNenhum; },
         {"<nmBenef>Instituto Alfa de Ensino</nmBenef><ideEvtAdic>AD09</ideEvtAdic><idePgto>"},
         {"isenImun"},
         {}},
        {"only CSLL withheld",
         [](TevtRetPJ& e) {
             // Clears the income tax and the aggregated amounts of the filler first, so that the
             // CSLL is what opens the group. The amounts not set are left out of it instead of
             // being written as zero.
             pgto(e).retencoes = {};
             pgto(e).retencoes.vlrBaseCSLL = reais(2000000);
             pgto(e).retencoes.vlrCSLL = reais(20000);
         },
         {"<observ>Nota fiscal 1234</observ><retencoes><vlrBaseCSLL>20000,00</vlrBaseCSLL><vlrCSLL>200,00</vlrCSLL>"
          "</retencoes></infoPgto>"},
         {},
         {}},
        {"CSLL withheld without its base",
         [](TevtRetPJ& e) {
             pgto(e).retencoes = {};
             // The withheld amount doesn't depend on its base: the base is left out, and there is
             // no alert about it.
             pgto(e).retencoes.vlrCSLL = reais(20000);
         },
         {"<retencoes><vlrCSLL>200,00</vlrCSLL></retencoes>"},
         {},
         {}},
        {"bases without a withheld amount",
         [](TevtRetPJ& e) {
             Tretencoes& r = pgto(e).retencoes;
             // Takes away the two amounts withheld and adds three more bases. Bases do not open
             // the group, so the payment ends right after its note and even the filler's own bases
             // disappear.
             r.vlrIR = r.vlrAgreg = Currency();
             r.vlrBaseCSLL = r.vlrBaseCofins = r.vlrBasePP = reais(2000000);
         },
         {"<observ>Nota fiscal 1234</observ></infoPgto>"},
         {"vlrBaseAgreg", "vlrBaseCSLL"},
         {}},
        {"infoPgtoExt without frmTribut",
         [](TevtRetPJ& e) {
             // frmTribut decides whether infoPgtoExt is written, as in R-4010. The source of
             // payment and the address are dropped without an alert.
             auto& ext = pgto(e).infoPgtoExt;
             ext.relFontPg = QStringLiteral("500");
             ext.endExt.dscLograd = QStringLiteral("Main Street");
         },
         {},
         {"infoPgtoExt", "relFontPg", "endExt"},
         {}},
        {"infoPgtoExt without relFontPg",
         [](TevtRetPJ& e) { pgto(e).infoPgtoExt.frmTribut = QStringLiteral("10"); },
         {"</retencoes><infoPgtoExt><indNIF>1</indNIF><relFontPg/><frmTribut>10</frmTribut></infoPgtoExt></infoPgto>"},
         {},
         {"/relFontPg() - Nenhum valor informado"}},
        {"a payment abroad",
         [](TevtRetPJ& e) {
             // Fills the foreign address with a postal code and a telephone only, and both are
             // written inside endExt. The country goes elsewhere, in the payment itself just
             // before dtEscrCont, and nifDispensado is written as 2.
             TinfoPgtoCollectionItem& p = pgto(e);
             p.paisResidExt = QStringLiteral("249");
             auto& ext = p.infoPgtoExt;
             ext.indNIF = TindNIF::nifDispensado;
             ext.nifBenef = QStringLiteral("98-7654321");
             ext.relFontPg = QStringLiteral("500");
             ext.frmTribut = QStringLiteral("10");
             ext.endExt.codPostal = QStringLiteral("02108");
             ext.endExt.telef = QStringLiteral("16175550100");
         },
         {"<paisResidExt>249</paisResidExt><dtEscrCont>",
          "</retencoes><infoPgtoExt><indNIF>2</indNIF><nifBenef>98-7654321</nifBenef><relFontPg>500</relFontPg>"
          "<frmTribut>10</frmTribut><endExt><codPostal>02108</codPostal><telef>16175550100</telef></endExt>"
          "</infoPgtoExt></infoPgto>"},
         {},
         {}},
        {"lawyers of a lawsuit without court costs",
         [](TevtRetPJ& e) {
             // Uses the second payment, so infoProcJud has to follow the infoProcRet that is
             // already there. The description loses its accents on the way out: Ação de cobrança
             // becomes Acao de cobranca. The fees open despProcJud with the costs at 0,00, and the
             // lawyer's unset amount is left out.
             TinfoProcJud& jud = pgto(e, 1).infoProcJud;
             jud.nrProc = QStringLiteral("00012345620245030001");
             jud.desc = QStringLiteral("Ação de cobrança");
             jud.despProcJud.vlrDespAdvogados = reais(150000);
             TideAdvCollectionItem& adv = jud.despProcJud.ideAdv.New();
             adv.tpInscAdv = TtpInsc::tiCPF;
             adv.nrInscAdv = QStringLiteral("22233344405");
         },
         {"</infoProcRet><infoProcJud><nrProc>00012345620245030001</nrProc><indOrigRec>1</indOrigRec><desc>Acao de "
          "cobranca</desc><despProcJud><vlrDespCustas>0,00</vlrDespCustas><vlrDespAdvogados>1500,00"
          "</vlrDespAdvogados><ideAdv><tpInscAdv>2</tpInscAdv><nrInscAdv>22233344405</nrInscAdv></ideAdv>"
          "</despProcJud></infoProcJud></infoPgto>"},
         {},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Eventos ev;
        TevtRetPJ& e = ev.pj();
        c.mudar(e);
        ASSERT_TRUE(e.GerarXML());
        for (const QString& s : c.presentes)
            EXPECT_TRUE(e.XML().contains(s)) << s.toStdString() << "\n" << e.XML().toStdString();
        for (const QString& s : c.ausentes)
            EXPECT_FALSE(e.XML().contains(s)) << s.toStdString();
        const QStringList& lista = e.Gerador.ListaDeAlertas;
        ASSERT_EQ(lista.size(), c.alertas.size()) << alertas(e).toStdString();
        for (int i = 0; i < lista.size(); ++i)
            EXPECT_TRUE(lista[i].contains(c.alertas[i])) << lista[i].toStdString();
    }
}

// Any one of the five withheld amounts opens the group, and only with it.
TEST(ReinfR4020R4099, EachWithheldAmountOpensTheWithholdings)
{
    struct Caso {
        // A pointer to a member lets the loop set a different field of Tretencoes for each row. It
        // is applied with .* to the payment's own group.
        Currency Tretencoes::*valor;
        const char* elemento;
    };
    const Caso casos[] = {
        {&Tretencoes::vlrIR, "vlrIR"},       {&Tretencoes::vlrAgreg, "vlrAgreg"},
        {&Tretencoes::vlrCSLL, "vlrCSLL"},   {&Tretencoes::vlrCofins, "vlrCofins"},
        {&Tretencoes::vlrPP, "vlrPP"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.elemento);
        Eventos ev;
        TevtRetPJ& e = ev.pj();
        // Emptied so that no other amount can open the group. One cent, written as 0,01, is the
        // smallest value that must count as withheld, and the fragment reaches from the note to
        // the end of the payment, so nothing else may be written in between.
        pgto(e).retencoes = {};
        pgto(e).retencoes.*c.valor = reais(1);
        ASSERT_TRUE(e.GerarXML());
        EXPECT_TRUE(e.XML().contains(QStringLiteral("</observ><retencoes><") + QLatin1String(c.elemento) +
                                     QStringLiteral(">0,01</") + QLatin1String(c.elemento) +
                                     QStringLiteral("></retencoes></infoPgto>")))
            << e.XML().toStdString();
    }
}

TEST(ReinfR4020R4099, ListsPastTheirLimitAreWrittenWholeWithOneAlert)
{
    // Fills up to n items in all, counting those the filler made: infoProcRet of the second
    // payment already has one, so 51 there means 50 new ones.
    const auto repetir = [](auto& lista, int n) {
        while (lista.Count() < n)
            lista.New();
    };
    using Encher = std::function<void(TevtRetPJ&, int)>;
    struct Caso {
        const char* tag;
        Encher encher;
        int itens;
        int maximo;  // 0: no alert
        const char* descricao;
    };
    const Encher naturezas = [&](TevtRetPJ& e, int n) { repetir(e.ideEstab.ideBenef.idePgto, n); };
    // Each payment with its gross amount, which the schema requires.
    const Encher pagamentos = [&](TevtRetPJ& e, int n) {
        // The two payments of the filler stay, with their own amounts, and the new ones get 100,00
        // each until there are n.
        auto& lista = e.ideEstab.ideBenef.idePgto.Items(0).infoPgto;
        while (lista.Count() < n)
            lista.New().vlrBruto = reais(10000);
    };
    // The second payment is the one with a lawsuit. Filling the first instead would leave two
    // infoProcRet lists in the document and spoil the count of the tag.
    const Encher processos = [&](TevtRetPJ& e, int n) { repetir(pgto(e, 1).infoProcRet, n); };
    const Encher advogados = [&](TevtRetPJ& e, int n) {
        // The lawsuit number has to be there for infoProcJud, and the lawyers inside it, to be
        // written.
        pgto(e).infoProcJud.nrProc = QStringLiteral("123");
        repetir(pgto(e).infoProcJud.despProcJud.ideAdv, n);
    };
    // Every tag is tried one item past its limit and then exactly at it, where no alert may
    // appear; 0 and a null description stand for that.
    const Caso casos[] = {
        {"idePgto", naturezas, 101, 100, "Identificação do rendimento"},
        {"idePgto", naturezas, 100, 0, nullptr},
        {"infoPgto", pagamentos, 1000, 999, "Informações relativas ao rendimento pago/creditado"},
        {"infoPgto", pagamentos, 999, 0, nullptr},
        {"infoProcRet", processos, 51, 50,
         "Informações de processos relacionados a não retenção de tributos ou a depósitos judiciais"},
        {"infoProcRet", processos, 50, 0, nullptr},
        {"ideAdv", advogados, 100, 99, "Identificação do advogado"},
        {"ideAdv", advogados, 99, 0, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.itens));
        Eventos ev;
        TevtRetPJ& e = ev.pj();
        c.encher(e, c.itens);
        ASSERT_TRUE(e.GerarXML());
        conferirLista(e, c.tag, c.itens, c.maximo, c.descricao);
    }
}

TEST(ReinfR4020R4099, TheResponsiblePersonNeedsANameAndACpf)
{
    struct Caso {
        const char* nome;
        TideRespInf resp;
    };
    const Caso casos[] = {
        {"name without CPF", {QStringLiteral("Carlos Pereira"), QString(), QStringLiteral("11988887777"), QString()}},
        {"CPF without name", {QString(), QStringLiteral("98765432100"), QString(), QString()}},
        {"telephone and e-mail only",
         {QString(), QString(), QStringLiteral("11988887777"), QStringLiteral("carlos@empresa.com.br")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Eventos ev;
        TevtFech& e = ev.fech();
        // Replaces the whole person, so nothing of the filler's Carlos Pereira is left to complete
        // the missing half. With the name or the CPF missing the group is skipped without an
        // alert, and infoFech follows directly after ideContri, with fechRet at 0 for a closing.
        e.ideRespInf = c.resp;
        ASSERT_TRUE(e.GerarXML());
        EXPECT_TRUE(e.XML().contains(QStringLiteral("</ideContri><infoFech><fechRet>0</fechRet></infoFech>")))
            << e.XML().toStdString();
        EXPECT_FALSE(e.XML().contains(QStringLiteral("nmResp")));
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

// A closing has no indRetif and no receipt; the official schema has no
// rectification of a closing, so one is refused with the way to change a
// closed period, and nothing is written.
TEST(ReinfR4020R4099, ARectifiedClosingIsRefusedAndNothingIsWritten)
{
    Eventos ev;
    TevtFech& e = ev.fech();
    // A receipt on a closing that is not marked as a rectification is ignored: it doesn't reach
    // the XML, and SetXML still accepts the document. perApur coming first inside ideEvento shows
    // that indRetif is not written either.
    e.ideEvento.NrRecibo = QStringLiteral("12345-01-2024-0001-1");
    ASSERT_TRUE(e.GerarXML());
    // Kept as a copy, because the event is changed and written again further down.
    const QString antes = e.XML();
    EXPECT_TRUE(antes.contains(QStringLiteral("<ideEvento><perApur>2024-03</perApur>")));
    EXPECT_FALSE(antes.contains(QStringLiteral("nrRecibo")));
    EXPECT_NO_THROW(e.SetXML(e.XML()));

    // With the same receipt in place, the mark of rectification is what turns the event into one
    // to refuse.
    e.ideEvento.indRetif = TIndRetificacao::trRetificacao;
    try {
        e.GerarXML();
        // Reached only if GerarXML returns normally, which would mean the refusal did not happen.
        // The catch compares the whole message, since it has to name the period, 2024-03, and tell
        // the user to reopen and close it again.
        ADD_FAILURE() << "a rectified closing was written";
    } catch (const EFisReinfException& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("O fechamento R-4099 não pode ser retificado: para corrigir o período "
                                                 "2024-03, envie a reabertura (R-4099 de reabertura) e feche o período "
                                                 "de novo."));
    }
    // After the refusal the event's XML must still be free of the receipt.
    EXPECT_FALSE(e.XML().contains(QStringLiteral("nrRecibo")));
}

// Where the Part and the official schema disagree the writer follows the
// schema: the gross amount of a payment is always written, and a payment
// without it is refused with nothing written.
TEST(ReinfR4020R4099, TheWriterFollowsTheOfficialSchema)
{
    // An empty esperado stands for acceptance and a text for the refusal expected. The first case
    // changes nothing, which shows that the filler's event passes in both versions and that the
    // other refusals come from their own change.
    struct Caso {
        const char* nome;
        std::function<void(TevtRetPJ&)> mudar;
        TEsperadoEsquema esperado;
    };
    const Caso casos[] = {
        {"payments with their gross amounts", [](TevtRetPJ&) {}, {}},
        {"a payment without its gross amount", [](TevtRetPJ& e) { pgto(e, 1).vlrBruto = Currency(); },
         {"O campo Valor bruto do rendimento (vlrBruto) é obrigatório no leiaute"}},
        {"a lawsuit of kind 3",
         [](TevtRetPJ& e) {
             // Adds a lawsuit to the first payment, with a number different from the valid one in
             // the second, 00012345620245030001. The message must therefore name the lawsuit at
             // fault and not simply the first one it could find in the event.
             TinfoProcRetCollectionItem& p = pgto(e).infoProcRet.New();
             p.tpProcRet = TtpProc::tpSemProcesso;
             p.nrProcRet = QStringLiteral("00099999920245030001");
         },
         {"O processo 00099999920245030001 tem o tipo 3"}},
    };
    // The same filler serves both layouts here; unlike the R-4010 employee, it needs no change for
    // v2_01_01.
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_01, TVersaoReinf::v2_01_02}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " in " + VersaoReinfToStr(versao).toStdString());
            Eventos ev(versao);
            TevtRetPJ& e = ev.pj();
            c.mudar(e);
            ConferirEsquema(e, c.esperado);
        }
    }
}

}  // namespace
