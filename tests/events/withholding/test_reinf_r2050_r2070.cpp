/*
 * Checks the XML written for the R-2050, R-2055 and R-2070 events: rural sales, rural acquisitions
 * and various payments. Fill functions build the samples, a fixture adds them to the component's
 * lists, and the tests change single fields before generating and searching the text. The two
 * rural events are also signed and validated against the schemas. R-2070 has no schema in the 2.x
 * layouts, so its tests compare documents and confirm that validation and the component's walk
 * reject or skip it. As the expected fragments quote sample values in centavos turned into
 * decimals, a change to a filler usually reaches several tests.
 */
#include "fis_reinf_eventos.h"
#include "fis_reinf_lote.h"
#include "fis_reinf_r2050_r2055.h"
#include "fis_reinf_r2070.h"
#include "reinf_r4000_teste.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {

// A farm's March: sales on the home market with a lawsuit suspending part
// of the social-security contribution, and sales abroad.
void preencher(TevtComProd& e)
{
    identificar(e, 70);
    r2050::TideEstab& estab = e.infoComProd.ideEstab;
    estab.tpInscEstab = TtpInsc::tiCNPJ;
    estab.nrInscEstab = QStringLiteral("12345678000195");
    // The sum of the two kinds of sale below: 6000000 + 2000000.
    estab.vlrRecBrutaTotal = reais(8000000);
    estab.vlrCPApur = reais(104000);
    estab.vlrRatApur = reais(8000);
    estab.vlrSenarApur = reais(16000);
    // Equal to the vlrCPSusp of the one process under the first sale. The other two suspended
    // totals stay unset, and the test of zero totals depends on that for vlrSenarSuspTotal.
    estab.vlrCPSuspTotal = reais(10400);
    r2050::TtipoComCollectionItem& t1 = estab.tipoCom.New();
    t1.indCom = TindCom::icProdRural;
    t1.vlrRecBruta = reais(6000000);
    r2050::TinfoProcCollectionItem& p = t1.infoProc.New();
    p.tpProc = TtpProc::tpJudicial;
    p.nrProc = QStringLiteral("00012345620245030001");
    p.codSusp = QStringLiteral("4");
    p.vlrCPSusp = reais(10400);
    r2050::TtipoComCollectionItem& t2 = estab.tipoCom.New();
    t2.indCom = TindCom::icMercExterno;
    t2.vlrRecBruta = reais(2000000);
}

// Appends one acquisition and returns it so that the caller can attach processes. The list is a
// parameter because the sample fills two lists of the same type, detAquis and ideProdutor.
r2055::TtipoComCollectionItem& aquisicao(r2055::TtipoComCollection& lista, TdetAquis tipo, std::int64_t bruto,
                                         std::int64_t cp, std::int64_t rat, std::int64_t senar)
{
    r2055::TtipoComCollectionItem& a = lista.New();
    a.indAquis = tipo;
    a.vlrBruto = reais(bruto);
    a.vlrCPDescPR = reais(cp);
    a.vlrRatDescPR = reais(rat);
    a.vlrSenarDesc = reais(senar);
    return a;
}

// Two acquisitions from one producer, the first under a court process that
// stopped the withholding of the contribution.
void preencher(TevtAqProd& e)
{
    identificar(e, 71);
    r2055::TideEstab& estab = e.infoAquisProd.ideEstabAdquir;
    estab.tpInscAdq = TtpInsc::tiCNPJ;
    estab.nrInscAdq = QStringLiteral("12345678000195");
    estab.tpInscProd = TtpInsc::tiCPF;
    estab.nrInscProd = QStringLiteral("12345678909");
    estab.indOpcCP = QStringLiteral("S");
    // The contribution of 12000 equals the vlrCPNRet of the process below, so the whole of it is
    // under the court process. The process gets no kind, and a later test expects no tpProc in the
    // document.
    r2055::TtipoComCollectionItem& a1 = aquisicao(estab.detAquis, TdetAquis::iaProdRuralPF, 1000000, 12000, 1000, 2000);
    r2055::TinfoProcCollectionItem& p = a1.infoProc.New();
    p.nrProc = QStringLiteral("00012345620245030001");
    p.codSusp = QStringLiteral("2");
    p.vlrCPNRet = reais(12000);
    // Brings detAquis to two items, the number of detAquis elements a later test counts. The
    // further item in ideProdutor carries a distinct amount, 900000, so that it would be noticed
    // if it were ever written.
    aquisicao(estab.detAquis, TdetAquis::iaPF, 500000, 6000, 500, 1000);
    // A list nothing writes.
    aquisicao(estab.ideProdutor, TdetAquis::iaExternoPF, 900000, 1, 1, 1);
}

// An individual resident in Brazil, with a medical report, paid by the
// head office as an individual and as a company.
void preencherResidente(TevtPgtosDivs& e)
{
    identificar(e, 72);
    r2070::TideBenef& b = e.ideBenef;
    b.codPgto = QStringLiteral("0561");
    b.tpInscBenef = TtpInsc::tiCPF;
    b.nrInscBenef = QStringLiteral("12345678909");
    b.nmRazaoBenef = QStringLiteral("José da Silva");
    // Filled by position, starting with the country code and the street. The empty QString holds
    // the place of a member without a value; dropping it would shift the values after it.
    b.infoResidExt.infoEnder = {QStringLiteral("105"),    QStringLiteral("Rua das Flores"), QStringLiteral("100"),
                                QString(),                QStringLiteral("Centro"),         QStringLiteral("Sao Paulo"),
                                QStringLiteral("01001000")};
    b.infoResidExt.infoFiscal.indNIF = TindNIF::nifDispensado;
    // This date decides whether infoMolestia appears: a later case replaces it with a null QDate
    // and expects the group to vanish.
    b.infoMolestia.dtLaudo = QDate(2020, 5, 10);
    r2070::TideEstabCollectionItem& estab = b.ideEstab.New();
    estab.nrInsc = QStringLiteral("12345678000195");
    r2070::TpgtoPFCollectionItem& pf = estab.pgtoPF.New();
    pf.dtPgto = QDate(2024, 3, 15);
    pf.vlrRendTributavel = reais(500000);
    pf.vlrIRRF = reais(50564);
    // Each New() appends an item and the braces fill it by position in the same statement. Two
    // deductions are added here, which the list-length test tops up to 6 and 7.
    pf.detDeducao.New() = {TindTpDeducao::itdOficial, reais(55000)};
    pf.detDeducao.New() = {TindTpDeducao::itdDependentes, reais(18959)};
    pf.rendIsento.New() = {TtpIsencao::tiPensaoAposentadoria, reais(190398), QStringLiteral("Parcela isenta")};
    pf.detCompet.New() = {TindPerReferencia::iprMensal, QStringLiteral("2024-03"), reais(500000)};
    pf.compJud.vlrCompAnoCalend = reais(10000);
    r2070::TinfoProcJudCollectionItem& proc = pf.infoProcJud.New();
    proc.nrProcJud = QStringLiteral("00012345620245030001");
    // Expected in the XML as indOrigemRecursos 2. The lawsuit that a later case adds to a company
    // leaves this field alone and is expected to show 1.
    proc.indOrigemRecursos = TindOrigemRecursos::iorTerceiros;
    proc.despProcJud.vlrDespCustas = reais(30000);
    proc.despProcJud.vlrDespAdvogados = reais(20000);
    // The lawyer's 20000 is the same as vlrDespAdvogados above. The lawyer is written only as part
    // of despProcJud, so it disappears when both cost amounts are zero.
    proc.despProcJud.ideAdvogado.New() = {TtpInsc::tiCPF, QStringLiteral("98765432100"), reais(20000)};
    proc.origemRecursos.cnpjOrigemRecursos = QStringLiteral("11222333000181");
    pf.depJudicial.vlrDepJudicial = reais(5000);
    // Hangs on the same establishment as the individual's payment, so the two share one
    // pgtoResidBR. Clearing pgtoPF later must leave this payment in place.
    r2070::TpgtoPJCollectionItem& pj = estab.pgtoPJ.New();
    pj.dtPagto = QDate(2024, 3, 20);
    pj.vlrRendTributavel = reais(1000000);
    pj.vlrRet = reais(15000);
}

// A resident of the United States paid by the head office.
void preencherExterior(TevtPgtosDivs& e)
{
    identificar(e, 73);
    // No registration number, medical report or payment in Brazil is set for this beneficiary,
    // which leaves the payment abroad as the establishment's only one.
    r2070::TideBenef& b = e.ideBenef;
    b.codPgto = QStringLiteral("0473");
    b.nmRazaoBenef = QStringLiteral("John Smith");
    b.infoResidExt.infoEnder = {QStringLiteral("249"), QStringLiteral("Main Street"), QStringLiteral("12"),
                                QString(),             QString(),                     QStringLiteral("Boston"),
                                QStringLiteral("02108")};
    b.infoResidExt.infoFiscal = {TindNIF::nifCom, QStringLiteral("123456789"), QStringLiteral("500")};
    r2070::TideEstabCollectionItem& estab = b.ideEstab.New();
    estab.nrInsc = QStringLiteral("12345678000195");
    // A single struct rather than a list, filled by position: date, kind of income, form of
    // taxation, amount paid, amount withheld.
    estab.pgtoResidExt = {QDate(2024, 3, 25), QStringLiteral("500"), QStringLiteral("30"), reais(200000),
                          reais(50000)};
}

// Owns the component and, through it, the events, so the references returned by its methods last
// only as long as the fixture. A new one per case gives empty lists and the chosen layout version.
struct Rurais {
    Componente comp;
    explicit Rurais(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    TReinfEventos& lista() { return comp.reinf.Eventos().ReinfEventos(); }
    TevtComProd& comercializacao()
    {
        TR2050CollectionItem& item = lista().R2050().New();
        // Non-fatal because the method must return a reference, which the ASSERT macros don't
        // allow. It confirms that the list created an item of its own event type.
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2050);
        preencher(item.evtComProd());
        return item.evtComProd();
    }
    TevtAqProd& aquisicao()
    {
        TR2055CollectionItem& item = lista().R2055().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2055);
        preencher(item.evtAqProd());
        return item.evtAqProd();
    }
    // The filler is a plain function pointer, so the same method serves the resident and the
    // beneficiary abroad. Without an argument the event describes the resident, which the helpers
    // estab and pf further down count on.
    TevtPgtosDivs& pagamentos(void (*preencherPgto)(TevtPgtosDivs&) = preencherResidente)
    {
        TR2070CollectionItem& item = lista().R2070().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2070);
        preencherPgto(item.evtPgtosDivs());
        return item.evtPgtosDivs();
    }
};

// Records a failed generation and still returns the event's text, so the fragment checks that
// follow also run and show what was produced. The unnamed namespace lets the helper share its name
// with the one in the other test source.
QString gerar(TReinfEvento& e)
{
    EXPECT_TRUE(e.GerarXML());
    return e.XML();
}

// Works on the raw text, so a fragment reaching over several tags fixes their order, and an entry
// in ausentes must not occur anywhere in the document, not even as part of another name.
void conferir(const QString& xml, const QStringList& presentes, const QStringList& ausentes)
{
    for (const QString& p : presentes)
        EXPECT_TRUE(xml.contains(p)) << p.toStdString() << "\n" << xml.toStdString();
    for (const QString& a : ausentes)
        EXPECT_FALSE(xml.contains(a)) << a.toStdString() << "\n" << xml.toStdString();
}

TEST(ReinfR2050R2070, RuralDocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;
        TReinfSchema schema;
        std::function<TReinfEvento&(Rurais&)> fazer;
    };
    const Caso casos[] = {
        {"evtComProd-v2_01_02.xml", TReinfSchema::schevtInfoProdRural,
         [](Rurais& r) -> TReinfEvento& { return r.comercializacao(); }},
        {"evtAqProd-v2_01_02.xml", TReinfSchema::schevtAquisicaoProdRural,
         [](Rurais& r) -> TReinfEvento& { return r.aquisicao(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Both layouts go through the same checks, but a document for comparison exists only for
        // v2_01_02, so v2_01_01 is covered by the alert, signature and schema checks. The fixture
        // is built inside the loop because the version is fixed at construction.
        for (const TVersaoReinf versao : {TVersaoReinf::v2_01_02, TVersaoReinf::v2_01_01}) {
            Rurais r(versao);
            TReinfEvento& e = c.fazer(r);
            ASSERT_TRUE(e.GerarXML());
            if (versao == TVersaoReinf::v2_01_02) {
                EXPECT_EQ(e.XML().toUtf8(), golden(c.arquivo));
            }
            EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
            // Setting the event's own text back is expected to yield a signed document, which is
            // what Validar then receives. The comparison above therefore has to come before it.
            EXPECT_NO_THROW(e.SetXML(e.XML())) << e.ErroValidacaoCompleto().toStdString();
            EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature")));
            EXPECT_NO_THROW(e.Validar(c.schema)) << e.ErroValidacaoCompleto().toStdString();
        }
    }
}

// The layout left R-2070 in 2.x: its documents are compared byte for byte
// and validation names the schema file it cannot find.
TEST(ReinfR2050R2070, VariousPaymentsDocumentsAreTheExpectedOnes)
{
    struct Caso {
        const char* arquivo;
        void (*preencher)(TevtPgtosDivs&);
    };
    const Caso casos[] = {
        {"evtPgtosDivs-residente-v2_01_02.xml", preencherResidente},
        {"evtPgtosDivs-exterior-v2_01_02.xml", preencherExterior},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Rurais r;
        TevtPgtosDivs& e = r.pagamentos(c.preencher);
        ASSERT_TRUE(e.GerarXML());
        EXPECT_EQ(e.XML().toUtf8(), golden(c.arquivo));
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
    // A separate fixture for the refusal, so the documents compared above play no part in it.
    Rurais r;
    TevtPgtosDivs& e = r.pagamentos();
    e.GerarXML();
    // The exception alone would not show why validation failed, so the next check looks in the
    // error text for the name of the schema file.
    EXPECT_THROW(e.Validar(TReinfSchema::schevtPgtosDivs), EFisReinfException);
    EXPECT_TRUE(e.ErroValidacaoCompleto().contains(QStringLiteral("evtPgtosDivs-v2_01_02.xsd")))
        << e.ErroValidacaoCompleto().toStdString();
}

TEST(ReinfR2050R2070, TheAcquisitionNamespaceCarriesTheEventNumberAndItsSchemaFileDoesNot)
{
    Rurais r;
    TevtAqProd& e = r.aquisicao();
    const QString xml = gerar(e);
    // The namespace says evt2055AquisicaoProdRural while the file on disk is
    // evtAquisicaoProdRural. Neither name can be derived from the other by adding the version, so
    // the test pins both and then validates, which needs the right file to be found.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evt2055AquisicaoProdRural/v2_01_02\">")));
    // FISCAL_SCHEMAS_DIR must be a string literal supplied by the build, since it is joined to the
    // next literal at compile time.
    const QString pasta = QStringLiteral(FISCAL_SCHEMAS_DIR "/Reinf/");
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("evtAquisicaoProdRural-v2_01_02.xsd")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("evt2055AquisicaoProdRural-v2_01_02.xsd")));
    EXPECT_NO_THROW(e.Validar(TReinfSchema::schevtAquisicaoProdRural)) << e.ErroValidacaoCompleto().toStdString();
}

TEST(ReinfR2050R2070, RuralElementsFollowTheirValues)
{
    {
        SCOPED_TRACE("an empty option of the producer");
        Rurais r;
        TevtAqProd& e = r.aquisicao();
        // With the option empty, detAquis must follow nrInscProd directly. No empty indOpcCP
        // element may take its place.
        e.infoAquisProd.ideEstabAdquir.indOpcCP.clear();
        conferir(gerar(e), {"<nrInscProd>12345678909</nrInscProd><detAquis><indAquis>1</indAquis>"}, {"indOpcCP"});
    }
    {
        SCOPED_TRACE("the second producer list and the kind of process are never written");
        Rurais r;
        TevtAqProd& e = r.aquisicao();
        const QString xml = gerar(e);
        // Two elements for the two items of detAquis. The item in ideProdutor would add a third
        // and bring its amount of 9000,00, which the next check also rules out.
        EXPECT_EQ(xml.count(QStringLiteral("<detAquis>")), 2);
        conferir(xml, {"<infoProcJud><nrProcJud>00012345620245030001</nrProcJud><codSusp>2</codSusp>"},
                 {"<indAquis>7</indAquis>", "9000,00", "tpProc"});
    }
    {
        SCOPED_TRACE("zero amounts of a court process are left out");
        Rurais r;
        TevtAqProd& e = r.aquisicao();
        auto& p = e.infoAquisProd.ideEstabAdquir.detAquis.Items(0).infoProc.Items(0);
        // With the code empty and the amount zero, the process shrinks to its number alone. The
        // expected fragment closes infoProcJud immediately after nrProcJud.
        p.codSusp.clear();
        p.vlrCPNRet = Currency();
        conferir(gerar(e), {"<infoProcJud><nrProcJud>00012345620245030001</nrProcJud></infoProcJud>"}, {});
    }
    {
        SCOPED_TRACE("the required totals of a sale are written at 0");
        Rurais r;
        TevtComProd& e = r.comercializacao();
        auto& estab = e.infoComProd.ideEstab;
        // Zero is handled by field: the three calculated totals are expected as 0,00, while a
        // suspended total at zero is left out.
        estab.vlrCPApur = estab.vlrRatApur = estab.vlrSenarApur = estab.vlrCPSuspTotal = Currency();
        // Keeps one suspended total above zero, to show that the three are decided separately: 100
        // centavos appear as 1,00 between two that are missing.
        estab.vlrRatSuspTotal = reais(100);
        conferir(gerar(e),
                 {"<vlrRecBrutaTotal>80000,00</vlrRecBrutaTotal><vlrCPApur>0,00</vlrCPApur><vlrRatApur>0,00"
                  "</vlrRatApur><vlrSenarApur>0,00</vlrSenarApur><vlrRatSuspTotal>1,00</vlrRatSuspTotal><tipoCom>"},
                 {"vlrCPSuspTotal", "vlrSenarSuspTotal"});
    }
}

TEST(ReinfR2050R2070, RuralListsLongerThanTheLayoutAreWrittenWithOneAlert)
{
    struct Caso {
        const char* tag;
        int maximo;
        std::function<TReinfEvento&(Rurais&, int)> fazer;
    };
    const Caso casos[] = {
        {"tipoCom", 4,
         [](Rurais& r, int n) -> TReinfEvento& {
             auto& e = r.comercializacao();
             // The sample brings two sales, so a target of 4 adds two and a target of 5 adds
             // three.
             while (e.infoComProd.ideEstab.tipoCom.Count() < n)
                 e.infoComProd.ideEstab.tipoCom.New().indCom = TindCom::icPAA;
             return e;
         }},
        {"infoProc", 50,
         [](Rurais& r, int n) -> TReinfEvento& {
             auto& e = r.comercializacao();
             auto& lista = e.infoComProd.ideEstab.tipoCom.Items(0).infoProc;
             while (lista.Count() < n)
                 lista.New().nrProc = QStringLiteral("12345678901234567");
             return e;
         }},
        {"detAquis", 6,
         [](Rurais& r, int n) -> TReinfEvento& {
             auto& e = r.aquisicao();
             // Starts with the two acquisitions of the sample. The list nothing writes is not
             // touched and must not count towards the limit of 6.
             auto& lista = e.infoAquisProd.ideEstabAdquir.detAquis;
             while (lista.Count() < n)
                 aquisicao(lista, TdetAquis::iaIsentaPFPAA, 100, 1, 1, 1);
             return e;
         }},
        {"infoProcJud", 50,
         [](Rurais& r, int n) -> TReinfEvento& {
             auto& e = r.aquisicao();
             auto& lista = e.infoAquisProd.ideEstabAdquir.detAquis.Items(0).infoProc;
             while (lista.Count() < n)
                 lista.New().nrProc = QStringLiteral("12345678901234567");
             return e;
         }},
    };
    for (const Caso& c : casos) {
        // The run at the limit expects no alert and passes 0; the run one above passes the limit
        // itself. For detAquis that means 6 items with 0 and 7 items with 6.
        for (const int itens : {c.maximo, c.maximo + 1}) {
            SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(itens));
            Rurais r;
            TReinfEvento& e = c.fazer(r, itens);
            gerar(e);
            // The description in the alert depends on the tag: infoProc and infoProcJud share the
            // text about processes, and tipoCom and detAquis share the one about kinds of sale. A
            // new row with another text needs more than this prefix test.
            const char* descricao = std::string_view(c.tag).starts_with("info") ? "Lista de Informações de Processos"
                                                                                : "Lista de Tipos de Comercialização";
            conferirLista(e, c.tag, itens, itens > c.maximo ? c.maximo : 0, descricao);
        }
    }
}

// Shortcut to the first establishment, which both R-2070 fillers create.
r2070::TideEstabCollectionItem& estab(TevtPgtosDivs& e) { return e.ideBenef.ideEstab.Items(0); }
// Valid only for the resident sample and only until pgtoPF is cleared, because the sample abroad
// has no payment to an individual.
r2070::TpgtoPFCollectionItem& pf(TevtPgtosDivs& e) { return estab(e).pgtoPF.Items(0); }

TEST(ReinfR2050R2070, VariousPaymentsElementsFollowTheirValues)
{
    struct Caso {
        const char* nome;
        std::function<void(TevtPgtosDivs&)> mudar;
        QStringList presentes;
        QStringList ausentes;
    };
    const Caso casos[] = {
        {"an establishment that paid only companies keeps them",
         [](TevtPgtosDivs& e) { estab(e).pgtoPF.Clear(); },
         {"<nrInsc>12345678000195</nrInsc><pgtoResidBR><pgtoPJ><dtPagto>2024-03-20</dtPagto><vlrRendTributavel>"
          "10000,00</vlrRendTributavel><vlrRet>150,00</vlrRet></pgtoPJ></pgtoResidBR></ideEstab>"},
         {"pgtoPF"}},
        {"a company's lawsuit", [](TevtPgtosDivs& e) {
             // The company's payment has no lawsuit in the sample, so this item is the only one.
             // It sets just a number and a code, and the fragment shows that indOrigemRecursos is
             // written even so.
             auto& p = estab(e).pgtoPJ.Items(0).infoProcJud.New();
             p.nrProcJud = QStringLiteral("12345678901234567");
             p.codSusp = QStringLiteral("9");
         },
         {"<vlrRet>150,00</vlrRet><infoProcJud><nrProcJud>12345678901234567</nrProcJud><codSusp>9</codSusp>"
          "<indOrigemRecursos>1</indOrigemRecursos></infoProcJud></pgtoPJ>"},
         {}},
        {"an establishment without payments in Brazil",
         [](TevtPgtosDivs& e) {
             // With both lists empty, pgtoResidBR itself must go, not remain as an empty element.
             // The establishment is still written with its number.
             estab(e).pgtoPF.Clear();
             estab(e).pgtoPJ.Clear();
         },
         {"<nrInsc>12345678000195</nrInsc></ideEstab></infoPgto>"},
         {"pgtoResidBR", "pgtoResidExt"}},
        {"lawsuit costs at 0 are left out with their lawyers",
         [](TevtPgtosDivs& e) { pf(e).infoProcJud.Items(0).despProcJud.vlrDespCustas = Currency();
             // The lawyer remains in the list, yet with both costs at zero the whole despProcJud
             // group is skipped and takes the lawyer with it. The next case clears one cost only
             // and expects the other to keep the group, with the zero written as 0,00.
             pf(e).infoProcJud.Items(0).despProcJud.vlrDespAdvogados = Currency(); },
         {"<indOrigemRecursos>2</indOrigemRecursos><origemRecursos>"},
         {"despProcJud", "ideAdvogado"}},
        {"costs with one value are written with both",
         [](TevtPgtosDivs& e) { pf(e).infoProcJud.Items(0).despProcJud.vlrDespCustas = Currency(); },
         {"<despProcJud><vlrDespCustas>0,00</vlrDespCustas><vlrDespAdvogados>200,00</vlrDespAdvogados><ideAdvogado>"},
         {}},
        {"origin of resources only with a CNPJ, no deposit at 0, no compensation at 0",
         [](TevtPgtosDivs& e) {
             // Three optional groups are switched off by their own key value: an empty CNPJ, a
             // deposit of zero and a compensation of zero. The closing tags in the expected text
             // show that nothing is left between despProcJud and the end of pgtoPF.
             pf(e).infoProcJud.Items(0).origemRecursos.cnpjOrigemRecursos.clear();
             pf(e).depJudicial.vlrDepJudicial = Currency();
             pf(e).compJud.vlrCompAnoCalend = Currency();
         },
         {"</detCompet><infoProcJud>", "</despProcJud></infoProcJud></pgtoPF>"},
         {"origemRecursos", "depJudicial", "compJud"}},
        {"accumulated income with its costs and the previous year's compensation",
         [](TevtPgtosDivs& e) {
             // Added to the 10000 of the current year that the sample already has, so compJud is
             // expected with both values, 100,00 and 25,00.
             pf(e).compJud.vlrCompAnoAnt = reais(2500);
             auto& rra = pf(e).infoRRA.New();
             rra.tpProcRRA = TtpProc::tpJudicial;
             rra.nrProcRRA = QStringLiteral("00099988820235030001");
             rra.natRRA = QStringLiteral("Revisão de aposentadoria");
             rra.qtdMesesRRA = 14;
             // One cost is enough to write the group, so vlrDespAdvogados is expected beside it as
             // 0,00.
             rra.despProcJud.vlrDespCustas = reais(1000);
             // A second item with a lawyer but no costs. It must shrink to its tpProcRRA, which is
             // written as 1 although it was never set, because a lawyer alone does not bring
             // despProcJud into the document.
             auto& semCustas = pf(e).infoRRA.New();
             semCustas.despProcJud.ideAdvogado.New().nrInscAdvogado = QStringLiteral("98765432100");
         },
         {"<compJud><vlrCompAnoCalend>100,00</vlrCompAnoCalend><vlrCompAnoAnt>25,00</vlrCompAnoAnt></compJud>"
          "<infoRRA><tpProcRRA>2</tpProcRRA><nrProcRRA>00099988820235030001</nrProcRRA><natRRA>Revisao de "
          "aposentadoria</natRRA><qtdMesesRRA>14</qtdMesesRRA><despProcJud><vlrDespCustas>10,00</vlrDespCustas>"
          "<vlrDespAdvogados>0,00</vlrDespAdvogados></despProcJud></infoRRA><infoRRA><tpProcRRA>1</tpProcRRA>"
          "</infoRRA><infoProcJud>"},
         {}},
        {"no medical report date, no payment abroad",
         [](TevtPgtosDivs& e) {
             // A null QDate makes infoMolestia disappear, so infoPgto follows infoResidExt
             // directly.
             e.ideBenef.infoMolestia.dtLaudo = QDate();
             estab(e).pgtoResidExt.tpRendimento.clear();
         },
         {"</infoResidExt><infoPgto>"},
         {"infoMolestia", "pgtoResidExt"}},
        {"a payment abroad with only its value",
         [](TevtPgtosDivs& e) { estab(e).pgtoResidExt.vlrRet = reais(100); },
         {"</pgtoResidBR><pgtoResidExt><dtPagto/><tpRendimento/><formaTributacao/><vlrPgto>0,00</vlrPgto><vlrRet>"
          "1,00</vlrRet></pgtoResidExt></ideEstab>"},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Rurais r;
        TevtPgtosDivs& e = r.pagamentos();
        c.mudar(e);
        conferir(gerar(e), c.presentes, c.ausentes);
    }
}

// A beneficiary resident in Brazil still writes the address and tax data
// abroad: empty where required, with their alerts.
TEST(ReinfR2050R2070, TheResidenceAbroadIsWrittenForEveryBeneficiary)
{
    Rurais r;
    TevtPgtosDivs& e = r.pagamentos();
    // Assigning empty braces puts the whole group back to its default values, including the NIF
    // indicator, which is then expected as 1. The optional address parts vanish, while country and
    // street remain as empty elements.
    e.ideBenef.infoResidExt = {};
    conferir(gerar(e),
             {"<nmRazaoBenef>Jose da Silva</nmRazaoBenef><infoResidExt><infoEnder><paisResid/><dscLograd/></infoEnder>"
              "<infoFiscal><indNIF>1</indNIF></infoFiscal></infoResidExt><infoMolestia>"},
             {});
    // Fatal, as the two lines below read positions 0 and 1. The order of the alerts follows the
    // order of the two empty elements.
    ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 2) << alertas(e).toStdString();
    EXPECT_TRUE(e.Gerador.ListaDeAlertas[0].contains(QStringLiteral("/paisResid(")));
    EXPECT_TRUE(e.Gerador.ListaDeAlertas[1].contains(QStringLiteral("/dscLograd(")));
}

TEST(ReinfR2050R2070, VariousPaymentsListsLongerThanTheLayoutAreWrittenWithOneAlert)
{
    struct Caso {
        const char* tag;
        int maximo;
        const char* descricao;
        // Changes the event in place and returns nothing, since all rows of this table start from
        // the same resident sample.
        std::function<void(TevtPgtosDivs&, int)> encher;
    };
    const Caso casos[] = {
        {"detDeducao", 6, "Lista de Detalhamento de Deduções",
         [](TevtPgtosDivs& e, int n) {
             // Two deductions exist already, so the loop adds four to reach 6 and five to reach 7.
             while (pf(e).detDeducao.Count() < n)
                 pf(e).detDeducao.New() = {TindTpDeducao::itdPensao, reais(100)};
         }},
        {"ideEstab", 999, "Lista de Estabelecimentos",
         [](TevtPgtosDivs& e, int n) {
             while (e.ideBenef.ideEstab.Count() < n)
                 e.ideBenef.ideEstab.New().nrInsc = QStringLiteral("12345678000276");
         }},
        {"pgtoPJ", 999, "Lista de Beneficiarios PJ",
         [](TevtPgtosDivs& e, int n) {
             while (estab(e).pgtoPJ.Count() < n)
                 estab(e).pgtoPJ.New().dtPagto = QDate(2024, 3, 1);
         }},
        {"ideAdvogado", 999, "Lista de Identificação de Advogados",
         [](TevtPgtosDivs& e, int n) {
             // The costs of the sample's lawsuit are left as they are on purpose: if both were
             // zero, the group holding the lawyers would not be written and there would be nothing
             // to count.
             auto& lista = pf(e).infoProcJud.Items(0).despProcJud.ideAdvogado;
             while (lista.Count() < n)
                 lista.New().nrInscAdvogado = QStringLiteral("98765432100");
         }},
    };
    for (const Caso& c : casos) {
        for (const int itens : {c.maximo, c.maximo + 1}) {
            SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(itens));
            Rurais r;
            TevtPgtosDivs& e = r.pagamentos();
            c.encher(e, itens);
            gerar(e);
            conferirLista(e, c.tag, itens, itens > c.maximo ? c.maximo : 0, c.descricao);
        }
    }
}

// The component's walk writes, signs and validates the rural events; an
// R-2070 in a 2.x layout, which has no such event, is passed over with one
// line in the component's log, and nothing of it reaches the batch.
TEST(ReinfR2050R2070, TheComponentsListsWriteSignAndValidateTheirEvents)
{
    {
        // The first block has only the rural events, so both must come out signed. The second part
        // needs its own component, because its log and its batch are checked for exact contents.
        Rurais r;
        r.comercializacao();
        r.aquisicao();
        EXPECT_NO_THROW(r.comp.reinf.Eventos().GerarXMLs());
        EXPECT_TRUE(r.lista().R2050().Items(0).evtComProd().XML().contains(QStringLiteral("<Signature")));
        EXPECT_TRUE(r.lista().R2055().Items(0).evtAqProd().XML().contains(QStringLiteral("<Signature")));
    }
    Rurais r;
    r.pagamentos();
    r.comercializacao();
    QStringList log;
    // Collects the lines by reference, so it has to be set before GerarXMLs runs.
    r.comp.reinf.OnGerarLog = [&](const QString& linha) { log << linha; };
    EXPECT_NO_THROW(r.comp.reinf.Eventos().GerarXMLs());
    // Compares the whole list, so a second line or a line about the rural event would fail the
    // test. The 1 at the start of the message matches the single R-2070 added above.
    EXPECT_EQ(log, QStringList{QStringLiteral("1 evento(s) R-2070 não gerado(s): o leiaute 2_01_02 do EFD-Reinf não tem "
                                              "esse evento.")});
    EXPECT_TRUE(r.lista().R2070().Items(0).evtPgtosDivs().XML().isEmpty());
    EXPECT_TRUE(r.lista().R2050().Items(0).evtComProd().XML().contains(QStringLiteral("<Signature")));
    // The batch reads from the same component, so it can only be filled after the walk has
    // generated the events. Loading them comes before writing the batch's own XML.
    TLoteEventos lote(&r.comp.reinf);
    lote.CarregarXmlEventos();
    lote.GerarXML();
    // The space after the name keeps longer tag names that begin the same way from being counted.
    // Two events were added and one is expected, the rural sale.
    EXPECT_EQ(lote.XML.count(QStringLiteral("<evento ")), 1) << lote.XML.toStdString();
    EXPECT_FALSE(lote.XML.contains(QStringLiteral("evtPgtosDivs")));
}

// Where the Part and the official schema disagree the writer follows the
// schema: an acquisition takes six kinds (the seventh is an alert), and a
// process of kind 3 refuses the event, naming it.
TEST(ReinfR2050R2070, TheWriterFollowsTheOfficialSchema)
{
    struct Caso {
        const char* nome;
        std::function<TReinfEvento&(Rurais&)> fazer;
        TEsperadoEsquema esperado;
    };
    // Returns a builder for the wanted number of acquisitions. The inner lambda copies n because
    // it runs later, when the parameter of the outer one is gone.
    const auto aquisicoes = [](int n) {
        return [n](Rurais& r) -> TReinfEvento& {
            TevtAqProd& e = r.aquisicao();
            auto& lista = e.infoAquisProd.ideEstabAdquir.detAquis;
            while (lista.Count() < n)
                aquisicao(lista, TdetAquis::iaIsentaPFPAA, 100, 1, 1, 1);
            return e;
        };
    };
    // Empty braces stand for an event with nothing to report. The seventh acquisition is expected
    // to bring the text "Máximo 6", and the message for the third case quotes the process number
    // set in the sales sample, so the two must be changed together.
    const Caso casos[] = {
        {"six kinds of acquisition", aquisicoes(6), {}},
        {"seven kinds of acquisition", aquisicoes(7), {nullptr, "Máximo 6", nullptr, true}},
        {"a process of kind 3",
         [](Rurais& r) -> TReinfEvento& {
             TevtComProd& e = r.comercializacao();
             // This enumerator is the kind written as 3 in the expected message. Only the kind
             // changes, so the refusal can't be due to anything else in the sample.
             e.infoComProd.ideEstab.tipoCom.Items(0).infoProc.Items(0).tpProc = TtpProc::tpSemProcesso;
             return e;
         },
         {"O processo 00012345620245030001 tem o tipo 3"}},
    };
    // Runs the cases in both layouts, each with its own fixture, because the same result is
    // expected of the two.
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_01, TVersaoReinf::v2_01_02}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " in " + VersaoReinfToStr(versao).toStdString());
            Rurais r(versao);
            ConferirEsquema(c.fazer(r), c.esperado);
        }
    }
}

}  // namespace
