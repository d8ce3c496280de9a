/*
 * Builds R-4010 events inside a component, changes some of their fields and checks the XML and the
 * alerts that GerarXML leaves behind. Evento4010 owns the component and points at the event its
 * constructor adds to the component's list, so the tests work on the event where the component
 * holds it. The tables of cases make a fresh Evento4010 per case, so a change made by one case
 * can't reach the next. Within a case the order is fixed: fill, change, GerarXML, then read XML()
 * and ListaDeAlertas. SetXML comes after that, since it is given the XML that GerarXML wrote.
 */
#include "fis_reinf_eventos.h"
#include "reinf_r4000_teste.h"
#include "reinf_r4010_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The event made through the component's own list of R-4010 events.
struct Evento4010 {
    Componente comp;
    TevtRetPF* evento = nullptr;
    // The layout version goes to the component before the event is made, and the filler runs last,
    // on an event that is already in the list. With no arguments the result is the employee's
    // event in v2_01_02, which most of the expected fragments below rely on.
    explicit Evento4010(TVersaoReinf versao = TVersaoReinf::v2_01_02,
                        const std::function<void(TevtRetPF&)>& preencher = preencherEmpregado)
        : comp(versao)
    {
        TR4010CollectionItem& item = comp.reinf.Eventos().ReinfEventos().R4010().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR4010);
        evento = &item.evtRetPF();
        preencher(*evento);
    }
    TevtRetPF& e() { return *evento; }
    TideBenef& benef() { return evento->ideEstab.ideBenef; }
    // The first index picks the nature of income and the second the payment inside it, so pgto(1)
    // is the first payment of the second nature, not the second payment. Both must already exist:
    // nothing is added here.
    TinfoPgtoCollectionItem& pgto(int natureza = 0, int item = 0)
    {
        return benef().idePgto.Items(natureza).infoPgto.Items(item);
    }
};

TEST(ReinfR4010, DocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;
        TVersaoReinf versao;
        // A plain function pointer is enough because the lambda used below captures nothing and so
        // converts to one.
        void (*preencher)(TevtRetPF&);
    };
    // The simplified monthly discount came with v2_01_02: the older layout
    // deducts for the dependants instead.
    const auto empregado2_01_01 = [](TevtRetPF& e) {
        preencherEmpregado(e);
        e.ideEstab.ideBenef.idePgto.Items(1).infoPgto.Items(0).detDed.Items(0).indTpDeducao =
            TindTpDeducao::itdDependentes;
    };
    const Caso casos[] = {
        {"evtRetPF-v2_01_02.xml", TVersaoReinf::v2_01_02, preencherEmpregado},
        {"evtRetPF-v2_01_01.xml", TVersaoReinf::v2_01_01, empregado2_01_01},
        {"evtRetPF-sem-cpf-v2_01_02.xml", TVersaoReinf::v2_01_02, preencherSemCpf},
        {"evtRetPF-rra-exterior-v2_01_02.xml", TVersaoReinf::v2_01_02, preencherRraExterior},
    };
    // The text is compared with the stored document as GerarXML left it, before SetXML is called;
    // the signature is looked for after that call. Validar then checks the resulting document once
    // more against the R-4010 schema by name.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Evento4010 ev(c.versao, c.preencher);
        ASSERT_TRUE(ev.e().GerarXML());
        EXPECT_EQ(ev.e().XML().toUtf8(), golden(c.arquivo));
        EXPECT_TRUE(ev.e().Gerador.ListaDeAlertas.isEmpty()) << alertas(ev.e()).toStdString();
        EXPECT_NO_THROW(ev.e().SetXML(ev.e().XML())) << ev.e().ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(ev.e().XML().contains(QStringLiteral("<Signature")));
        EXPECT_NO_THROW(ev.e().Validar(TReinfSchema::schevt4010PagtoBeneficiarioPF))
            << ev.e().ErroValidacaoCompleto().toStdString();
    }
}

// The component's walk writes, signs and validates the events of its list.
TEST(ReinfR4010, TheComponentsListWritesSignsAndValidatesItsEvents)
{
    Evento4010 ev;
    TR4010Collection& lista = ev.comp.reinf.Eventos().ReinfEventos().R4010();
    // The constructor of Evento4010 has already put the employee's event in the list, so this one
    // is the second and the count below is 2.
    preencherSemCpf(lista.New().evtRetPF());
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_NO_THROW(ev.comp.reinf.Eventos().GerarXMLs());
    for (int i = 0; i < lista.Count(); ++i) {
        const QString& xml = lista.Items(i).evtRetPF().XML();
        // The two ids differ in their last digits: 10 for i = 0 and 11 for i = 1. The closing
        // quote is part of the searched text, so an id with further digits after them would not
        // match.
        EXPECT_TRUE(xml.contains(QStringLiteral("<evtRetPF id=\"ID11234567800000020240305140709000") +
                                 QString::number(10 + i) + u'"'))
            << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<Signature")));
    }
}

TEST(ReinfR4010, ElementsFollowTheirValuesAndTheLayout)
{
    const char* const kNenhum = "Nenhum valor informado";
    // One change to the employee's event and what must follow from it. The texts in presentes are
    // runs of adjoining elements, so they also prove the order and that nothing stands between
    // them. Those in ausentes are searched for in the whole document, not just in the payment that
    // was changed. The alerts must match in number and order.
    struct Caso {
        const char* nome;
        TVersaoReinf versao;
        std::function<void(Evento4010&)> mudar;
        QStringList presentes;
        QStringList ausentes;
        QStringList alertas;  // each expected alert names its element and message
    };
    // Clearing the CPF also takes ideEvtAdic out of the document, as the first case and the
    // v2_01_01 one check.
    const auto semCpf = [](Evento4010& ev) { ev.benef().cpfBenef.clear(); };
    // Sets a full date so that the cases can tell the two forms apart: 15 March 2024 is written as
    // 2024-03 when indDecTerc is S and as 2024 otherwise. The day is dropped in both.
    const auto dezoito = [](TinfoPgtoCollectionItem& p) { p.compFP = QDate(2024, 3, 15); };
    const Caso casos[] = {
        {"without CPF the name is required", TVersaoReinf::v2_01_02, semCpf,
         {"<ideBenef><nmBenef>Jose da Silva</nmBenef><ideDep>"},
         {"cpfBenef", "ideEvtAdic"},
         {}},
        {"without CPF nor name", TVersaoReinf::v2_01_02,
         [&](Evento4010& ev) {
             semCpf(ev);
             // Blanks count as no name. The element is still written, empty, and the alert is
             // raised, because without a CPF the name is what identifies the beneficiary.
             ev.benef().nmBenef = QStringLiteral("  ");
         },
         {"<ideBenef><nmBenef/><ideDep>"},
         {"cpfBenef"},
         {QStringLiteral("/nmBenef(") + QLatin1String(") - ") + QLatin1String(kNenhum)}},
        {"with a CPF the name is optional", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) { ev.benef().nmBenef.clear(); },
         {"<cpfBenef>12345678909</cpfBenef><ideEvtAdic>AD01</ideEvtAdic><ideDep>"},
         {"nmBenef"},
         {}},
        {"compFP by month for the thirteenth", TVersaoReinf::v2_01_02,
         [&](Evento4010& ev) {
             dezoito(ev.pgto());
             ev.pgto().indDecTerc = QStringLiteral("S");
         },
         {"<dtFG>2024-03-05</dtFG><compFP>2024-03</compFP><indDecTerc>S</indDecTerc><vlrRendBruto>"},
         {},
         {}},
        {"compFP by year otherwise", TVersaoReinf::v2_01_02, [&](Evento4010& ev) { dezoito(ev.pgto()); },
         {"<dtFG>2024-03-05</dtFG><compFP>2024</compFP><vlrRendBruto>"},
         {"indDecTerc"},
         {}},
        {"no compFP", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             // A null date leaves compFP out without an alert, even with indDecTerc set, which is
             // still written on its own.
             ev.pgto().compFP = QDate();
             ev.pgto().indDecTerc = QStringLiteral("S");
         },
         {"<dtFG>2024-03-05</dtFG><indDecTerc>S</indDecTerc>"},
         {"compFP"},
         {}},
        {"infoRRA without months", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             // The number of months decides whether infoRRA is written. It stays at zero here, so
             // the lawsuit number, the description and the costs of 100,00 are dropped with the
             // group, and no alert tells of it.
             TinfoRRA& rra = ev.pgto().infoRRA;
             rra.tpProcRRA = TtpProc::tpJudicial;
             rra.nrProcRRA = QStringLiteral("123");
             rra.descRRA = QStringLiteral("Atrasados");
             rra.despProcJud.vlrDespCustas = reais(10000);
         },
         {"</rendIsento></infoPgto>"},
         {"infoRRA", "tpProcRRA", "despProcJud"},
         {}},
        {"lawyers of a lawsuit without court costs", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             // The fees alone open despProcJud. Once the group is open, the court costs are
             // written even at zero, as 0,00. The amounts are given in cents: reais(150000)
             // becomes 1500,00.
             TinfoProcJud& jud = ev.pgto().infoProcJud;
             jud.nrProc = QStringLiteral("00012345620245030001");
             jud.indOrigRec = TindOrigemRecursos::iorTerceiros;
             jud.cnpjOrigRecurso = QStringLiteral("55666777000188");
             jud.despProcJud.vlrDespAdvogados = reais(150000);
             TideAdvCollectionItem& adv = jud.despProcJud.ideAdv.New();
             adv.tpInscAdv = TtpInsc::tiCPF;
             adv.nrInscAdv = QStringLiteral("22233344405");
             adv.vlrAdv = reais(150000);
         },
         {"</rendIsento><infoProcJud><nrProc>00012345620245030001</nrProc><indOrigRec>2</indOrigRec>"
          "<cnpjOrigRecurso>55666777000188</cnpjOrigRecurso><despProcJud><vlrDespCustas>0,00</vlrDespCustas>"
          "<vlrDespAdvogados>1500,00</vlrDespAdvogados><ideAdv><tpInscAdv>2</tpInscAdv><nrInscAdv>22233344405"
          "</nrInscAdv><vlrAdv>1500,00</vlrAdv></ideAdv></despProcJud></infoProcJud></infoPgto>"},
         {},
         {}},
        {"accumulated income with only a lawyer", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             TinfoRRA& rra = ev.pgto().infoRRA;
             // The raw value carries four decimals, so 25000 is 2.5 months and is written as 2,5.
             // No costs or fees are set: the lawyer in the list is enough to open despProcJud with
             // both totals at 0,00, while the lawyer's own zero amount, vlrAdv, is left out.
             rra.qtdMesesRRA = Currency::fromRaw(25000);
             TideAdvCollectionItem& adv = rra.despProcJud.ideAdv.New();
             adv.tpInscAdv = TtpInsc::tiCNPJ;
             adv.nrInscAdv = QStringLiteral("55666777000188");
         },
         {"<infoRRA><tpProcRRA>1</tpProcRRA><indOrigRec>1</indOrigRec><qtdMesesRRA>2,5</qtdMesesRRA><despProcJud>"
          "<vlrDespCustas>0,00</vlrDespCustas><vlrDespAdvogados>0,00</vlrDespAdvogados><ideAdv><tpInscAdv>1"
          "</tpInscAdv><nrInscAdv>55666777000188</nrInscAdv></ideAdv></despProcJud></infoRRA>"},
         {"vlrAdv"},
         {}},
        {"a lawsuit without costs, fees or lawyers", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) { ev.pgto().infoProcJud.nrProc = QStringLiteral("123"); },
         {"<infoProcJud><nrProc>123</nrProc><indOrigRec>1</indOrigRec></infoProcJud>"},
         {"despProcJud"},
         {}},
        {"infoProcJud without its number", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             // nrProc decides whether infoProcJud is written, just as the months do for infoRRA:
             // the description and the costs of 1,00 do not bring the group in. The case before
             // this one shows the reverse, a number alone being enough.
             ev.pgto().infoProcJud.desc = QStringLiteral("Decisao");
             ev.pgto().infoProcJud.despProcJud.vlrDespCustas = reais(100);
         },
         {},
         {"infoProcJud", "despProcJud"},
         {}},
        {"infoPgtoExt without frmTribut", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             // frmTribut decides for infoPgtoExt. Without it the foreign tax number and the
             // address are left out silently, although both are filled.
             TinfoPgtoExt& ext = ev.pgto().infoPgtoExt;
             ext.nifBenef = QStringLiteral("123");
             ext.endExt.dscLograd = QStringLiteral("Main Street");
             ext.endExt.codPostal = QStringLiteral("02108");
         },
         {},
         {"infoPgtoExt", "endExt", "nifBenef"},
         {}},
        {"endExt with only a city", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             TinfoPgtoExt& ext = ev.pgto().infoPgtoExt;
             ext.indNIF = TindNIF::nifNaoExige;
             ext.frmTribut = QStringLiteral("30");
             // A city by itself does not open endExt, so Lisboa is not written anywhere. The next
             // case shows that a postal code by itself does.
             ext.endExt.cidade = QStringLiteral("Lisboa");
         },
         {"</rendIsento><infoPgtoExt><indNIF>3</indNIF><frmTribut>30</frmTribut></infoPgtoExt></infoPgto>"},
         {"endExt", "Lisboa"},
         {}},
        {"endExt with only a postal code", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             TinfoPgtoExt& ext = ev.pgto().infoPgtoExt;
             ext.frmTribut = QStringLiteral("30");
             ext.endExt.codPostal = QStringLiteral("1000-001");
         },
         {"<frmTribut>30</frmTribut><endExt><codPostal>1000-001</codPostal></endExt></infoPgtoExt>"},
         {},
         {}},
        {"zero amounts", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) {
             // Zero is treated by element. The deduction, the exempt amount and the health plan's
             // amount are written as 0,00, while the taxable income, the tax and the reimbursement
             // are left out. The gross income is not touched and keeps its 8500,00.
             TinfoPgtoCollectionItem& p = ev.pgto();
             p.vlrRendTrib = p.vlrIR = Currency();
             p.detDed.Items(0).vlrDeducao = Currency();
             p.rendIsento.Items(0).vlrIsento = Currency();
             ev.benef().ideOpSaude.Items(0).vlrSaude = Currency();
             ev.benef().ideOpSaude.Items(0).infoReemb.Items(0).vlrReemb = Currency();
         },
         {"<vlrRendBruto>8500,00</vlrRendBruto><detDed><indTpDeducao>1</indTpDeducao><vlrDeducao>0,00</vlrDeducao>"
          "</detDed>",
          "<vlrIsento>0,00</vlrIsento>", "<regANS>123456</regANS><vlrSaude>0,00</vlrSaude>",
          "<nrInsc>11122233396</nrInsc></infoReemb>"},
         {"vlrRendTrib>7800", "<vlrIR>", "<vlrReemb>"},
         {}},
        {"dtLaudo of another exemption", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) { ev.pgto().rendIsento.Items(0).tpIsencao = TtpIsencao::tiAbono; },
         {"<rendIsento><tpIsencao>4</tpIsencao><vlrIsento>1500,00</vlrIsento></rendIsento>"},
         {"dtLaudo"},
         {}},
        {"percSCP with one decimal", TVersaoReinf::v2_01_02,
         [](Evento4010& ev) { ev.pgto().percSCP = Currency::fromRaw(1000000); },
         {"<vlrIR>1120,35</vlrIR><percSCP>100,0</percSCP><detDed>"},
         {},
         {}},
        {"v2_01_01 without CPF", TVersaoReinf::v2_01_01, semCpf,
         {"<ideBenef><nmBenef>Jose da Silva</nmBenef><ideDep>", "<natRend>10001</natRend><observ>Salario de marco"
                                                                 "</observ>"},
         {"ideEvtAdic", "dtEscrCont", "suspensa"},
         {}},
    };
    // The sizes of the two alert lists are compared with ASSERT_EQ because the loop after it
    // indexes c.alertas by the position in the writer's list; going on with different sizes could
    // read past its end.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Evento4010 ev(c.versao);
        c.mudar(ev);
        ASSERT_TRUE(ev.e().GerarXML());
        const QString& xml = ev.e().XML();
        for (const QString& s : c.presentes)
            EXPECT_TRUE(xml.contains(s)) << s.toStdString() << "\n" << xml.toStdString();
        for (const QString& s : c.ausentes)
            EXPECT_FALSE(xml.contains(s)) << s.toStdString();
        const QStringList& lista = ev.e().Gerador.ListaDeAlertas;
        ASSERT_EQ(lista.size(), c.alertas.size()) << alertas(ev.e()).toStdString();
        for (int i = 0; i < lista.size(); ++i)
            EXPECT_TRUE(lista[i].contains(c.alertas[i])) << lista[i].toStdString();
    }
}

// Every list past its limit is written whole and followed by one alert that
// names the group, the most items the layout takes and the list.
TEST(ReinfR4010, ListsPastTheirLimitAreWrittenWholeWithOneAlert)
{
    using Encher = std::function<void(Evento4010&, int)>;
    // Grows a list until it holds n items and leaves the ones already there as they are. It does
    // not add n items, so the sizes in the table are final counts whatever the filler put in
    // first.
    const auto repetir = [](auto& lista, int n) {
        while (lista.Count() < n)
            lista.New();
    };
    struct Caso {
        const char* tag;
        Encher encher;
        int itens;
        int maximo;  // 0: no alert
        const char* descricao;
    };
    const Encher naturezas = [&](Evento4010& ev, int n) { repetir(ev.benef().idePgto, n); };
    const Encher dependentes = [&](Evento4010& ev, int n) { repetir(ev.benef().ideDep, n); };
    // Each list is the only one of its tag in the document.
    // Each payment with its gross income, which the schema requires.
    const Encher pagamentos = [&](Evento4010& ev, int n) {
        // Starts from no natures at all, so that the payments of the employee's event don't add to
        // the count. The natureza helper then supplies the nature that takes the n payments, each
        // of 100,00 gross.
        ev.benef().idePgto.Clear();
        auto& lista = natureza(ev.benef(), "10001").infoPgto;
        while (lista.Count() < n)
            lista.New().vlrRendBruto = reais(10000);
    };
    const Encher deducoes = [&](Evento4010& ev, int n) {
        // The second nature's payment has deductions of its own, under the same tag. They are
        // removed so that the detDed elements counted are those of the first payment.
        ev.pgto(1).detDed.Clear();
        repetir(ev.pgto().detDed, n);
    };
    const Encher pensoes = [&](Evento4010& ev, int n) {
        // Suspended pensions, benefPenSusp, are written with the tag benefPen too, as the table
        // shows. The lawsuits that hold them are removed here, and pensoesSusp below removes the
        // ordinary deductions for the same reason.
        ev.pgto(1).infoProcRet.Clear();
        repetir(ev.pgto().detDed.Items(1).benefPen, n);
    };
    const Encher isentos = [&](Evento4010& ev, int n) { repetir(ev.pgto().rendIsento, n); };
    const Encher processos = [&](Evento4010& ev, int n) { repetir(ev.pgto(1).infoProcRet, n); };
    const Encher suspensas = [&](Evento4010& ev, int n) { repetir(ev.pgto(1).infoProcRet.Items(0).dedSusp, n); };
    const Encher pensoesSusp = [&](Evento4010& ev, int n) {
        ev.pgto().detDed.Clear();
        repetir(ev.pgto(1).infoProcRet.Items(0).dedSusp.Items(0).benefPenSusp, n);
    };
    const Encher advogados = [&](Evento4010& ev, int n) {
        // Without a lawsuit number infoProcJud is not written, and the lawyers would vanish with
        // it.
        ev.pgto().infoProcJud.nrProc = QStringLiteral("123");
        repetir(ev.pgto().infoProcJud.despProcJud.ideAdv, n);
    };
    const Encher operadoras = [&](Evento4010& ev, int n) { repetir(ev.benef().ideOpSaude, n); };
    const Encher reembolsos = [&](Evento4010& ev, int n) {
        repetir(ev.benef().ideOpSaude.Items(0).infoReemb, n);
    };
    const Encher planoDependentes = [&](Evento4010& ev, int n) {
        repetir(ev.benef().ideOpSaude.Items(0).infoDependPl, n);
    };
    const Encher reembolsosDep = [&](Evento4010& ev, int n) {
        repetir(ev.benef().ideOpSaude.Items(0).infoDependPl.Items(0).infoReembDep, n);
    };
    // The sizes stand right at the limits: 101 natures against a limit of 100 must raise the
    // alert, and exactly 100 must not. Where no alert is expected the limit is 0 and there is no
    // description.
    const Caso casos[] = {
        {"idePgto", naturezas, 101, 100, "Identificação do rendimento"},
        {"idePgto", naturezas, 100, 0, nullptr},
        {"ideDep", dependentes, 1000, 999, "Lista de Dependentes"},
        {"ideDep", dependentes, 999, 0, nullptr},
        {"infoPgto", pagamentos, 1000, 999, "Informações relativas ao rendimento pago/creditado"},
        {"detDed", deducoes, 26, 25, "Informações relativas às deduções do rendimento tributável"},
        {"detDed", deducoes, 25, 0, nullptr},
        {"benefPen", pensoes, 100, 99, "Informação dos dependentes e beneficiários da pensão alimentícia"},
        {"benefPen", pensoes, 99, 0, nullptr},
        {"rendIsento", isentos, 26, 25, "Rendimentos isentos ou não tributáveis"},
        {"infoProcRet", processos, 51, 50,
         "Informações de processos relacionados a não retenção de tributos ou a depósitos judiciais"},
        {"infoProcRet", processos, 50, 0, nullptr},
        {"dedSusp", suspensas, 26, 25, "Detalhamento das deduções com exigibilidade suspensa"},
        {"benefPen", pensoesSusp, 100, 99,
         "Informação das deduções suspensas por dependentes e beneficiários da pensão alimentícia"},
        {"ideAdv", advogados, 100, 99, "Identificação do advogado"},
        {"ideAdv", advogados, 99, 0, nullptr},
        {"ideOpSaude", operadoras, 100, 99,
         "Identificação da operadora do plano privado coletivo empresarial de assistência à saúde"},
        {"infoReemb", reembolsos, 100, 99,
         "Informação de reembolso do titular do plano de saúde coletivo empresarial"},
        {"infoDependPl", planoDependentes, 100, 99,
         "Informações de dependente do plano de saúde coletivo empresarial"},
        {"infoReembDep", reembolsosDep, 100, 99,
         "Informação de reembolso do dependente do plano de saúde coletivo empresarial"},
    };
    for (const Caso& c : casos) {
        // The count is part of the trace because a tag can appear in several rows; benefPen has
        // three, two of them with 100 items.
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.itens));
        Evento4010 ev;
        c.encher(ev, c.itens);
        ASSERT_TRUE(ev.e().GerarXML());
        conferirLista(ev.e(), c.tag, c.itens, c.maximo, c.descricao);
    }
}

// Where the Part and the official schema disagree the writer follows the
// schema: the gross income is always written, and a payment without it is
// refused with an alert and nothing written; a nature's note takes 200
// characters; a lawsuit of kind 3 refuses the event, naming it.
TEST(ReinfR4010, TheWriterFollowsTheOfficialSchema)
{
    // An empty esperado means the document is accepted; a text is the refusal expected. The
    // changes to pgto(1) act on the first payment of the second nature, which is where the filler
    // put the lawsuit named in the last message.
    struct Caso {
        const char* nome;
        std::function<void(Evento4010&)> mudar;
        TEsperadoEsquema esperado;
    };
    const Caso casos[] = {
        {"a nature's note of 200 characters", [](Evento4010& ev) { ev.benef().idePgto.Items(0).observ = QString(200, u'x'); },
         {}},
        {"a payment without its gross income", [](Evento4010& ev) { ev.pgto(1).vlrRendBruto = Currency(); },
         {"O campo Valor bruto do rendimento (vlrRendBruto) é obrigatório no leiaute e não foi informado: o evento não "
          "foi enviado."}},
        {"a lawsuit of kind 3", [](Evento4010& ev) { ev.pgto(1).infoProcRet.Items(0).tpProcRet = TtpProc::tpSemProcesso; },
         {"O processo 00012345620245030001 tem o tipo 3"}},
    };
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_01, TVersaoReinf::v2_01_02}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " in " + VersaoReinfToStr(versao).toStdString());
            // v2_01_01 needs the deduction for dependants in place of the simplified discount, so
            // that a refusal comes from the case and not from the filler. The std::function
            // written out in the other branch gives the whole expression its type, to which the
            // lambda converts.
            Evento4010 ev(versao, versao == TVersaoReinf::v2_01_01 ? [](TevtRetPF& e) {
                preencherEmpregado(e);
                e.ideEstab.ideBenef.idePgto.Items(1).infoPgto.Items(0).detDed.Items(0).indTpDeducao =
                    TindTpDeducao::itdDependentes;
            } : std::function<void(TevtRetPF&)>(preencherEmpregado));
            c.mudar(ev);
            ConferirEsquema(ev.e(), c.esperado);
            // recusa is null for the accepted case, so it is tested before a QByteArray is made
            // from it. Among the refusals, only that of the missing gross income is checked for an
            // alert as well; the one for kind 3 is not.
            if (c.esperado.recusa && QByteArray(c.esperado.recusa).contains("vlrRendBruto"))
                EXPECT_TRUE(ev.e().Gerador.ListaDeAlertas.join(u'\n').contains(QStringLiteral("vlrRendBruto")))
                    << alertas(ev.e()).toStdString();
        }
    }
}

}  // namespace
