// The writers of the shared groups: which groups appear, their fields in
// order, the version switches and the list alerts, each case written into a
// stub event; then a whole admission written through them, signed and
// validated against the government's schemas.
#include "fis_quillon.h"
#include "fis_quillon_gerar_grupos.h"
#include "xml/xml_document.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace fiscal::events;
using fiscal::Currency;

// An event that writes nothing of its own: the cases call the writers on it.
class TEventoStub : public TQuillonEventoGrupos {
public:
    using TQuillonEventoGrupos::TQuillonEventoGrupos;
};

// The gap after "TAG:" is part of the expected text: alerts about a list carry no group there,
// while alerts about one field name theirs, as in "TAG:<ideEmpregador> ID:/nrInsc()".
const QString kAlertaMaximo =
    QStringLiteral("TAG: ID:/%1(%2) - Número de ocorrências maior que o máximo permitido - Máximo %3.");

QString alertaMaximo(const QString& tag, const QString& descricao, int maximo)
{
    // The two-string arg fills %1 and %2 in one pass, so a percent sign inside the tag or the
    // description is not taken for a placeholder. The second arg then fills the lowest one left,
    // %3. With "itensRemun", "Lista de itensRemun" and 200 the text ends in "ID:/itensRemun(Lista
    // de itensRemun) - Número de ocorrências maior que o máximo permitido - Máximo 200."
    return kAlertaMaximo.arg(tag, descricao).arg(maximo);
}

// The expected text for a list filled by preencherRubricas with the same n. The two must change
// together: R1, T1 and 10 units there are R1, T1 and 10.00 here.
QString rubricas(int n)
{
    return QStringLiteral("<itensRemun><codRubr>R1</codRubr><ideTabRubr>T1</ideTabRubr>"
                          "<vrRubr>10.00</vrRubr></itensRemun>")
        .repeated(n);
}

void preencherRubricas(TRubricaCollection& lista, int n)
{
    for (int i = 0; i < n; ++i) {
        auto& r = lista.New();
        r.codRubr = QStringLiteral("R1");
        r.ideTabRubr = QStringLiteral("T1");
        r.vrRubr = Currency::fromUnits(10);
    }
}

// Shared by the two dependant cases and by the admission, so a change here reaches their expected
// texts and the golden files as well. descrDep is filled on purpose, because S-1.1 has to leave it
// out.
void preencherDependente(TDependenteCollection& lista)
{
    auto& d = lista.New();
    d.tpDep = tpTpDep::tdConjuge;
    d.nmDep = QStringLiteral("ANA");
    d.dtNascto = QDate(1991, 2, 3);
    d.sexoDep = QStringLiteral("F");
    d.depIRRF = tpSimNao::tpSim;
    d.depSF = tpSimNao::tpNao;
    d.incTrab = tpSimNao::tpNao;
    d.descrDep = QStringLiteral("ESPOSA");
}

// One day of intermittent work, a quarantine and an empty list of days.
void escreverIntermEQuarentena(TEventoStub& e)
{
    // The same calls run under S-1.3 and S-1.0, so any difference in the text comes from the
    // version alone: S-1.3 writes hrsTrab and drops the quarantine, S-1.0 does the reverse.
    TinfoIntermCollection l;
    auto& i = l.New();
    i.dia = 7;
    i.hrsTrab = QStringLiteral("0800");
    e.GerarInfoInterm(l);
    TQuarentena q;
    q.dtFimQuar = QDate(2024, 1, 1);
    e.GerarQuarentena(q);
    // An empty list must add neither an element nor an alert; the expected texts of both versions
    // therefore hold a single infoInterm.
    e.GerarInfoInterm(TinfoIntermCollection());
}

// One row of the table, filled by position, so the order of the fields must match the order of the
// braces in casos. An empty xml means that the writer must leave the document untouched, and an
// empty alertas that it must raise no alert.
struct Caso {
    const char* caso;
    TEmpregador tipoEmpregador;
    TVersaoQuillon versao;
    // Receives an event whose employer kind and version are already set, and may call several
    // writers on it; their output and alerts add up in the same event.
    std::function<void(TEventoStub&)> escrever;
    QString xml;
    QStringList alertas;
};

TEST(QuillonGerarGrupos, EachWriterDecidesItsGroupFieldsSwitchesAndAlerts)
{
    using enum TEmpregador;
    using enum TVersaoQuillon;
    // The opening that both dependant cases share. It stops before sexoDep with the dependente
    // element still open, so each case has to append its own fields and the closing tag.
    const QString dep = QStringLiteral("<dependente><tpDep>01</tpDep><nmDep>ANA</nmDep>"
                                       "<dtNascto>1991-02-03</dtNascto>");
    const Caso casos[] = {
        {"a company is known by its CNPJ root", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             // The employer kind of the row decides the cut: for tePessoaJuridica the fourteen
             // digits 12345678000100 are written as their first eight, 12345678.
             TIdeEmpregador emp;
             emp.TpInsc = tpTpInsc::tiCNPJ;
             emp.NrInsc = QStringLiteral("12345678000100");
             e.GerarIdeEmpregador(emp);
         },
         QStringLiteral("<ideEmpregador><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideEmpregador>"),
         {}},
        {"an individual by the whole number, alerted when short of 14", tePessoaFisica, veS01_02_00,
         [](TEventoStub& e) {
             // Eleven digits go out uncut for tePessoaFisica. They are fewer than the minimum of
             // 14, so the writer raises an alert, yet the element is still written: an alert
             // reports and does not suppress.
             TIdeEmpregador emp;
             emp.TpInsc = tpTpInsc::tiCPF;
             emp.NrInsc = QStringLiteral("12345678909");
             e.GerarIdeEmpregador(emp);
         },
         QStringLiteral("<ideEmpregador><tpInsc>2</tpInsc><nrInsc>12345678909</nrInsc></ideEmpregador>"),
         {QStringLiteral("TAG:<ideEmpregador> ID:/nrInsc() - Tamanho menor que o mínimo permitido [12345678909].")}},
        {"without its group the event identification writes only indRetif", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             // The receipt is filled but indRetif keeps its default, which is written as 1, so no
             // nrRecibo may appear. VerProc is filled to show that it goes missing together with
             // the ideEvento group.
             TIdeEvento2 ide;
             ide.NrRecibo = QStringLiteral("1.1.123");
             ide.VerProc = QStringLiteral("1.0");
             e.GerarIdeEvento2(ide, false, true, false);
         },
         QStringLiteral("<indRetif>1</indRetif>"), {}},
        {"a correction carries its receipt; restricted production is 2", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             // The same receipt as in the case before now appears, because indRetif says
             // correction. Neither the environment nor ProcEmi is set, so tpAmb 2 and procEmi 1
             // are the defaults.
             TIdeEvento2 ide;
             ide.indRetif = tpIndRetificacao::ireRetificacao;
             ide.NrRecibo = QStringLiteral("1.1.123");
             ide.indGuia = QStringLiteral("1");
             ide.VerProc = QStringLiteral("1.0");
             e.GerarIdeEvento2(ide, true, true, true);
         },
         QStringLiteral("<ideEvento><indRetif>2</indRetif><nrRecibo>1.1.123</nrRecibo><indGuia>1</indGuia>"
                        "<tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>"),
         {}},
        {"a fresh disability group writes nothing", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) { e.GerarInfoDeficiencia(TInfoDeficiencia(), slAdmissao); }, QString(), {}},
        {"a disability without link leaves infoCota out", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             // One disability is enough to bring in the whole group, with the untouched flags
             // written as N. infoCota is set to yes so that its absence can only come from
             // slSemVinculo.
             TInfoDeficiencia d;
             d.DefVisual = tpSimNao::tpSim;
             d.infoCota = tpSimNaoFacultativo::snfSim;
             e.GerarInfoDeficiencia(d, slSemVinculo);
         },
         QStringLiteral("<infoDeficiencia><defFisica>N</defFisica><defVisual>S</defVisual><defAuditiva>N</defAuditiva>"
                        "<defMental>N</defMental><defIntelectual>N</defIntelectual><reabReadap>N</reabReadap>"
                        "</infoDeficiencia>"),
         {}},
        {"only the training codes of the layout are written", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TtreiCapCollection l;
             // 2000 lies between two accepted codes and is dropped silently: no element, no alert,
             // and the codes around it keep their order.
             for (int c : {1006, 2000, 3710})
                 l.New().codTreiCap = c;
             e.GerarTreinamentoCapacitacao(l);
         },
         QStringLiteral("<treiCap><codTreiCap>1006</codTreiCap></treiCap><treiCap><codTreiCap>3710</codTreiCap>"
                        "</treiCap>"),
         {}},
        {"201 rubrics are all written and alerted", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TRubricaCollection l;
             // One more than the limit of 200. The list is not cut short, so the expected text
             // repeats the rubric 201 times and the excess shows only as one alert. The next case,
             // with exactly 200, fixes the limit as inclusive.
             preencherRubricas(l, 201);
             e.GerarItensRemun(l, QStringLiteral("itensRemun"));
         },
         rubricas(201), {alertaMaximo(QStringLiteral("itensRemun"), QStringLiteral("Lista de itensRemun"), 200)}},
        {"200 rubrics fit", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TRubricaCollection l;
             preencherRubricas(l, 200);
             e.GerarItensRemun(l, QStringLiteral("itensRemun"));
         },
         rubricas(200), {}},
        {"an ordinary dependant has depSF and incTrab", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TDependenteCollection l;
             preencherDependente(l);
             // The second argument picks the form of the group: 0 writes depSF and incTrab, 1
             // writes incFisMen in their place.
             e.GerarDependente(l, 0);
         },
         dep + QStringLiteral("<sexoDep>F</sexoDep><depIRRF>S</depIRRF><depSF>N</depSF><incTrab>N</incTrab>"
                              "<descrDep>ESPOSA</descrDep></dependente>"),
         {}},
        {"the other form has incFisMen and no depSF; S-1.1 has no descrDep", tePessoaJuridica, veS01_01_00,
         [](TEventoStub& e) {
             // Two things differ from the case before: form 1 takes depSF out, and version S-1.1
             // takes descrDep out, although the dependant is filled by the same function.
             TDependenteCollection l;
             preencherDependente(l);
             e.GerarDependente(l, 1);
         },
         dep + QStringLiteral("<sexoDep>F</sexoDep><depIRRF>S</depIRRF><incFisMen>N</incFisMen></dependente>"), {}},
        {"a link without employment writes only tpRegPrev", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             // The registration, the union and the leave are filled only to prove that
             // slSemVinculo drops them; with empty fields the case would pass even if the writer
             // ignored that argument.
             TVinculo v;
             v.matricula = QStringLiteral("123");
             v.tpRegPrev = tpTpRegPrev::rpRGPS;
             v.infoRegimeTrab.InfoCeletista.cnpjSindCategProf = QStringLiteral("12345678000199");
             v.afastamento.DtIniAfast = QDate(2024, 1, 2);
             e.GerarVinculo(v, slSemVinculo);
         },
         QStringLiteral("<vinculo><tpRegPrev>1</tpRegPrev></vinculo>"), {}},
        {"rates without process, FAP or building site write nothing", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TIdeEmpregador emp;
             TAliqGilRat a;
             e.GerarAliqGilRat(emp, tpTpInsc::tiCNPJ, a, QStringLiteral("aliqGilrat"));
         },
         QString(), {}},
        {"a FAP alone writes the factor and no rate", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TIdeEmpregador emp;
             TAliqGilRat a;
             // The factor goes out with four decimals, so 1.5 becomes 1.5000. AliqRat is left
             // alone and no aliqRat element may appear.
             a.Fap = 1.5;
             e.GerarAliqGilRat(emp, tpTpInsc::tiCNPJ, a, QStringLiteral("aliqGilrat"));
         },
         QStringLiteral("<aliqGilrat><fap>1.5000</fap></aliqGilrat>"), {}},
        {"a RAT process writes the rate and its process", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TIdeEmpregador emp;
             TAliqGilRat a;
             a.AliqRat = tpAliqRat::arat2;
             // The call to ProcAdmJudRat() reaches the optional process group, and filling its
             // number brings both the rate and procAdmJudRat into the text. tpProc is not set
             // here, so the 1 expected is its default.
             a.ProcAdmJudRat().nrProc = QStringLiteral("0001");
             e.GerarAliqGilRat(emp, tpTpInsc::tiCNPJ, a, QStringLiteral("aliqGilrat"));
         },
         QStringLiteral("<aliqGilrat><aliqRat>2</aliqRat><procAdmJudRat><tpProc>1</tpProc><nrProc>0001</nrProc>"
                        "</procAdmJudRat></aliqGilrat>"),
         {}},
        {"the accident report spells nrOC", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TEmitente m;
             m.nmEmit = QStringLiteral("DR X");
             m.ideOC = tpIdeOC::idCRM;
             m.nrOc = QStringLiteral("999");
             // The same issuer is written for three events, since the event type alone decides the
             // last field: nrOC for S-2210, nrOc for S-2230 and nothing for S-2220. XML names are
             // case-sensitive, so the two spellings are different elements.
             e.GerarEmitente(m, TTipoEvento::teS2210);
             e.GerarEmitente(m, TTipoEvento::teS2230);
             e.GerarEmitente(m, TTipoEvento::teS2220);
         },
         QStringLiteral("<emitente><nmEmit>DR X</nmEmit><ideOC>1</ideOC><nrOC>999</nrOC></emitente>"
                        "<emitente><nmEmit>DR X</nmEmit><ideOC>1</ideOC><nrOc>999</nrOc></emitente>"
                        "<emitente><nmEmit>DR X</nmEmit><ideOC>1</ideOC></emitente>"),
         {}},
        {"the working-day kind 1 is alerted and written", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) { e.GerarHorContratual(THorContratual()); },
         QStringLiteral("<horContratual><tpJornada>1</tpJornada><tmpParc>0</tmpParc></horContratual>"),
         {QStringLiteral("TAG:<horContratual> ID:/tpJornada() - Atenção! Tipo de Jornada não existe na versão "
                         "veS01_00_00.")}},
        {"a process number of the RRA longer than 1 is alerted", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TInfoRRA r;
             // Two characters where one is the maximum: the number is written whole and alerted.
             // The months take one decimal, so 3 becomes 3.0.
             r.nrProcRRA = QStringLiteral("12");
             r.descRRA = QStringLiteral("RRA");
             r.qtdMesesRRA = 3;
             e.GerarInfoRRA(r);
         },
         QStringLiteral("<infoRRA><tpProcRRA>1</tpProcRRA><nrProcRRA>12</nrProcRRA><descRRA>RRA</descRRA>"
                        "<qtdMesesRRA>3.0</qtdMesesRRA></infoRRA>"),
         {QStringLiteral("TAG:<infoRRA> ID:/nrProcRRA() - Tamanho maior que o máximo permitido [12].")}},
        {"hours of intermittent work from S-1.3 on; no quarantine", tePessoaJuridica, veS01_03_00,
         escreverIntermEQuarentena, QStringLiteral("<infoInterm><dia>7</dia><hrsTrab>0800</hrsTrab></infoInterm>"),
         {}},
        {"up to S-1.0 the quarantine is written and the hours are not", tePessoaJuridica, veS01_00_00,
         escreverIntermEQuarentena,
         QStringLiteral("<infoInterm><dia>7</dia></infoInterm><quarentena><dtFimQuar>2024-01-01</dtFimQuar>"
                        "</quarentena>"),
         {}},
        {"ten substitutes are one too many", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TIdeTrabSubstituidoCollection l;
             // The limit is 9, so ten entries raise one alert for the list and not one for the
             // tenth entry; all ten are still written.
             for (int i = 0; i < 10; ++i)
                 l.New().CpfTrabSubst = QStringLiteral("12345678909");
             e.GerarIdeTrabSubstituido(l);
         },
         QStringLiteral("<ideTrabSubstituido><cpfTrabSubst>12345678909</cpfTrabSubst></ideTrabSubstituido>")
             .repeated(10),
         {alertaMaximo(QStringLiteral("ideTrabSubstituido"), QStringLiteral("Lista de Trabalhadores Substituido"),
                       9)}},
        {"a foreigner living in Brazil has a Brazilian address; one abroad, the foreign one", tePessoaJuridica,
         veS01_02_00,
         [](TEventoStub& e) {
             // Both addresses are filled before the first call, so the writer has to choose by
             // Exterior.PaisResid and not by which half holds data. With 105 it writes the brasil
             // half, without paisResid.
             TEndereco end;
             end.Brasil.DscLograd = QStringLiteral("RUA A");
             end.Brasil.NrLograd = QStringLiteral("1");
             end.Brasil.Cep = QStringLiteral("01001000");
             end.Brasil.CodMunic = 3550308;
             end.Brasil.UF = QStringLiteral("SP");
             end.Exterior.PaisResid = QStringLiteral("105");
             end.Exterior.DscLograd = QStringLiteral("RUA B");
             end.Exterior.NrLograd = QStringLiteral("2");
             end.Exterior.NmCid = QStringLiteral("LISBOA");
             e.GerarEndereco(end, true);
             // Only the country changes. The Brazilian half is still filled, and it must now be
             // left out in favour of the foreign one.
             end.Exterior.PaisResid = QStringLiteral("239");
             e.GerarEndereco(end, true);
         },
         QStringLiteral("<endereco><brasil><dscLograd>RUA A</dscLograd><nrLograd>1</nrLograd><cep>01001000</cep>"
                        "<codMunic>3550308</codMunic><uf>SP</uf></brasil></endereco><endereco><exterior>"
                        "<paisResid>239</paisResid><dscLograd>RUA B</dscLograd><nrLograd>2</nrLograd>"
                        "<nmCid>LISBOA</nmCid></exterior></endereco>"),
         {}},
        {"a contractual change of a worker without link has no registration", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TIdeVinculo v;
             v.cpfTrab = QStringLiteral("12345678909");
             v.matricula = QStringLiteral("M1");
             v.codCateg = 701;
             // Registration and category are both filled for both calls, so the first flag alone
             // makes the choice: true writes codCateg without matricula, false writes matricula
             // without codCateg.
             e.GerarIdeVinculo2206(v, true, false);
             v.codCateg = 101;
             e.GerarIdeVinculo2206(v, false, false);
         },
         QStringLiteral("<ideVinculo><cpfTrab>12345678909</cpfTrab><codCateg>701</codCateg></ideVinculo>"
                        "<ideVinculo><cpfTrab>12345678909</cpfTrab><matricula>M1</matricula></ideVinculo>"),
         {}},
        {"a periodic event names its period between the correction and the environment", tePessoaJuridica,
         veS01_02_00,
         [](TEventoStub& e) {
             // The expected text fixes the order as well as the values: indApuracao and perApur
             // stand after indRetif and before indGuia and tpAmb. ipaAnual is written as 2.
             TIdeEvento3 ide;
             ide.IndApuracao = tpIndApuracao::ipaAnual;
             ide.perApur = QStringLiteral("2024");
             ide.indGuia = QStringLiteral("1");
             ide.VerProc = QStringLiteral("1.0");
             e.GerarIdeEvento3(ide, true, true, true);
         },
         QStringLiteral("<ideEvento><indRetif>1</indRetif><indApuracao>2</indApuracao><perApur>2024</perApur>"
                        "<indGuia>1</indGuia><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc>"
                        "</ideEvento>"),
         {QStringLiteral("TAG:<ideEvento> ID:/perApur() - Tamanho menor que o mínimo permitido [2024].")}},
        {"a lotation writes its rubrics and the optional groups that were touched", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             TideEstabLotCollection l;
             auto& lot = l.New();
             lot.tpInsc = tpTpInsc::tiCNPJ;
             lot.nrInsc = QStringLiteral("12345678000100");
             lot.codLotacao = QStringLiteral("LOT1");
             // The list is filled as in the rubric cases, but here the writer names each element
             // detVerbas instead of itensRemun.
             preencherRubricas(lot.detVerbas, 1);
             lot.infoAgNocivo().grauExp = tpGrauExp::ge2;
             // Touching an optional group is not enough to have it written: with idsNenhum no
             // infoSimples appears, while infoAgNocivo, touched the line before, does.
             lot.infoSimples().indSimples = tpIndSimples::idsNenhum;
             // The second lotation has only its code. tpInsc falls back to 1, and the missing
             // number is written as an empty nrInsc element with an alert, so the element is not
             // skipped. No optional group was touched, so none is written.
             l.New().codLotacao = QStringLiteral("LOT2");
             e.GerarIdeEstabLot(l);
         },
         QStringLiteral("<ideEstabLot><tpInsc>1</tpInsc><nrInsc>12345678000100</nrInsc><codLotacao>LOT1</codLotacao>"
                        "<detVerbas><codRubr>R1</codRubr><ideTabRubr>T1</ideTabRubr><vrRubr>10.00</vrRubr>"
                        "</detVerbas><infoAgNocivo><grauExp>2</grauExp></infoAgNocivo></ideEstabLot>"
                        "<ideEstabLot><tpInsc>1</tpInsc><nrInsc/><codLotacao>LOT2</codLotacao></ideEstabLot>"),
         {QStringLiteral("TAG:<ideEstabLot> ID:/nrInsc() - Nenhum valor informado.")}},
        {"the entry mode opens and closes its group", tePessoaJuridica, veS01_02_00,
         [](TEventoStub& e) {
             // The opening and closing calls must bracket the writers and receive the same mode,
             // or the tags would not pair. mlAlteracao gives alteracao on both sides.
             e.GerarModoAbertura(TModoLancamento::mlAlteracao);
             TIdePeriodo p;
             // Only the start of validity is filled, so the period holds iniValid and no element
             // for its end.
             p.IniValid = QStringLiteral("2024-01");
             e.GerarIdePeriodo(p, QStringLiteral("ideRubrica"));
             e.GerarModoFechamento(TModoLancamento::mlAlteracao);
         },
         QStringLiteral("<alteracao><ideRubrica><iniValid>2024-01</iniValid></ideRubrica></alteracao>"), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A fresh component and event for each row keep text, alerts and settings from leaking
        // into the next. The component is declared first because the event is built on its
        // address; locals are destroyed in reverse order, so the event goes before it.
        TFisQuillon quillon;
        quillon.Configuracoes().SetTipoEmpregador(c.tipoEmpregador);
        TEventoStub evento(&quillon);
        // The version is set on the event itself and must come before the writers run, since they
        // read it to decide which fields to write.
        evento.VersaoDF = c.versao;
        c.escrever(evento);
        // The conversion to std::string lets a failure print readable text. EXPECT rather than
        // ASSERT lets the remaining rows run after a mismatch.
        EXPECT_EQ(evento.Gerador.ArquivoFormatoXML.toStdString(), c.xml.toStdString());
        // Joining the alerts by line breaks compares their number, order and wording at once; a
        // row that expects none compares with an empty string.
        EXPECT_EQ(evento.Gerador.ListaDeAlertas.join(u'\n').toStdString(), c.alertas.join(u'\n').toStdString());
    }
}

TEST(QuillonGerarGrupos, ProductionIsEnvironmentOne)
{
    TFisQuillon quillon;
    // The one setting that differs from the table above, where the untouched environment is
    // written as tpAmb 2; production must give 1.
    quillon.Configuracoes().WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
    TEventoStub evento(&quillon);
    TIdeEvento ide;
    ide.ProcEmi = TpProcEmi::peAplicGovWeb;
    ide.VerProc = QStringLiteral("2.5");
    evento.GerarIdeEvento(ide, true);
    EXPECT_EQ(evento.Gerador.ArquivoFormatoXML,
              QStringLiteral("<ideEvento><tpAmb>1</tpAmb><procEmi>3</procEmi><verProc>2.5</verProc></ideEvento>"));
}

// Every invoice of the rural production is one closed element.
TEST(QuillonGerarGrupos, InvoicesAreWellFormedElements)
{
    TFisQuillon quillon;
    TEventoStub evento(&quillon);
    TNfsColecao notas;
    auto& a = notas.New();
    // The ampersand must be escaped in the attribute as &amp; and come back as a plain one when
    // the document is parsed below.
    a.serie = QStringLiteral("A&B");
    a.nrDocto = QStringLiteral("10");
    a.dtEmisNF = QDate(2024, 3, 5);
    // A raw amount counts ten-thousandths, so 12345000 is 1234.50 and 15000 is 1.50. The amounts
    // left unset, here and in the second invoice, are still written, as 0.00.
    a.vlrBruto = Currency::fromRaw(12345000);
    a.vrCPDescPR = Currency::fromRaw(15000);
    auto& b = notas.New();
    b.serie = QStringLiteral("2");
    b.nrDocto = QStringLiteral("11");
    b.dtEmisNF = QDate(2024, 3, 6);
    // GerarNfs writes the invoices side by side with no group around them. This outer element
    // gives the text the single root that an XML parser requires; the name with a leading slash
    // closes it.
    evento.Gerador.wGrupo(QStringLiteral("tpAquis"));
    evento.GerarNfs(notas);
    evento.Gerador.wGrupo(QStringLiteral("/tpAquis"));
    const QString xml = evento.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(xml, QStringLiteral("<tpAquis><nfs serie=\"A&amp;B\" nrDocto=\"10\" dtEmisNF=\"2024-03-05\" "
                                  "vlrBruto=\"1234.50\" vrCPDescPR=\"1.50\" vrRatDescPR=\"0.00\" "
                                  "vrSenarDesc=\"0.00\"></nfs><nfs serie=\"2\" nrDocto=\"11\" "
                                  "dtEmisNF=\"2024-03-06\" vlrBruto=\"0.00\" vrCPDescPR=\"0.00\" "
                                  "vrRatDescPR=\"0.00\" vrSenarDesc=\"0.00\"></nfs></tpAquis>"));
    const auto doc = fiscal::xml::Document::fromBytes(xml.toUtf8(), QStringLiteral("nfs"));
    const auto raiz = doc.documentElement();
    // Stops the test here if the text did not parse into a root, because the checks below read
    // from it.
    ASSERT_FALSE(raiz.isNull());
    EXPECT_EQ(raiz.name(), QStringLiteral("tpAquis"));
    // Two direct children show that the first nfs was closed before the second began; otherwise
    // the second would be nested or the text would not parse.
    EXPECT_EQ(raiz.childNodes().count(), 2);
    EXPECT_EQ(raiz.childNodes().first().attribute(QStringLiteral("serie")), QStringLiteral("A&B"));
}

// An admission written through the shared writers alone.
class TEvtAdmissaoTeste : public TQuillonEventoGrupos {
public:
    // The data is filled on construction, so a test can call GerarXML at once and still change the
    // public fields before it.
    explicit TEvtAdmissaoTeste(TFisQuillon* q) : TQuillonEventoGrupos(q) { preencher(); }

    TIdeEvento2 ideEvento;
    TIdeEmpregador ideEmpregador;
    TTrabalhador trabalhador;
    TVinculo vinculo;

    bool GerarXML() override
    {
        // GerarDocumento receives the body as a function and leaves its success in the return
        // value, which the test asserts. The order of the four calls is the order of the groups in
        // the document, and both the golden files and the schema depend on it.
        return GerarDocumento(QStringLiteral("evtAdmissao"), QStringLiteral("evtAdmissao"), ideEmpregador.NrInsc,
                              [this] {
                                  GerarIdeEvento2(ideEvento, true, true, false);
                                  GerarIdeEmpregador(ideEmpregador);
                                  GerarTrabalhador(trabalhador, false, QStringLiteral("trabalhador"), slAdmissao);
                                  GerarVinculo(vinculo, slAdmissao);
                              });
    }

private:
    void preencher()
    {
        ideEvento.ProcEmi = TpProcEmi::peAplicEmpregador;
        ideEvento.VerProc = QStringLiteral("2.5.2.9");
        ideEmpregador.TpInsc = tpTpInsc::tiCNPJ;
        ideEmpregador.NrInsc = QStringLiteral("12345678000100");

        TTrabalhador& t = trabalhador;
        t.CpfTrab = QStringLiteral("12345678909");
        t.NmTrab = QStringLiteral("JOSÉ DA SILVA");
        t.Sexo = QStringLiteral("M");
        t.RacaCor = 1;
        t.EstCiv = 2;
        t.GrauInstr = QStringLiteral("07");
        t.Nascimento.dtNascto = QDate(1990, 5, 10);
        t.Nascimento.PaisNascto = QStringLiteral("105");
        t.Nascimento.PaisNac = QStringLiteral("105");
        TBrasil& br = t.Endereco.Brasil;
        br.TpLograd = QStringLiteral("R");
        br.DscLograd = QStringLiteral("DAS FLORES");
        br.NrLograd = QStringLiteral("100");
        br.Bairro = QStringLiteral("CENTRO");
        br.Cep = QStringLiteral("01001000");
        br.CodMunic = 3550308;
        br.UF = QStringLiteral("SP");
        // A group left at its defaults would write nothing, so one disability is set to have
        // infoDeficiencia take part in the schema check.
        t.InfoDeficiencia.DefFisica = tpSimNao::tpSim;
        t.InfoDeficiencia.infoCota = tpSimNaoFacultativo::snfNao;
        // The two dependants complement each other: the first has a description and no CPF, the
        // second a CPF and no description, so a single document covers both shapes.
        preencherDependente(t.Dependente);
        auto& filho = t.Dependente.New();
        filho.tpDep = tpTpDep::tdFilhoOuEnteado;
        filho.nmDep = QStringLiteral("PEDRO");
        filho.dtNascto = QDate(2015, 7, 1);
        filho.cpfDep = QStringLiteral("98765432100");
        filho.sexoDep = QStringLiteral("M");
        filho.depIRRF = tpSimNao::tpSim;
        filho.depSF = tpSimNao::tpSim;
        filho.incTrab = tpSimNao::tpNao;
        t.Contato.FonePrinc = QStringLiteral("11987654321");
        t.Contato.EmailPrinc = QStringLiteral("jose@example.com");

        TVinculo& v = vinculo;
        v.matricula = QStringLiteral("000123");
        v.tpRegTrab = tpTpRegTrab::trCLT;
        v.tpRegPrev = tpTpRegPrev::rpRGPS;
        v.cadIni = tpSimNao::tpNao;
        // trCLT above goes with this branch of the labour regime; its fields are the ones that
        // describe the admission.
        TInfoCeletista& c = v.infoRegimeTrab.InfoCeletista;
        c.DtAdm = QDate(2024, 3, 1);
        c.TpAdmissao = tpTpAdmissao::taAdmissao;
        c.IndAdmissao = tpTpIndAdmissao::iaNormal;
        c.TpRegJor = tpTpRegJor::rjSubmetidosHorarioTrabalho;
        c.NatAtividade = tpNatAtividade::navUrbano;
        c.dtBase = 5;
        c.cnpjSindCategProf = QStringLiteral("12345678000199");
        c.FGTS.DtOpcFGTS = QDate(2024, 3, 1);
        TInfoContrato& k = v.infoContrato;
        k.nmCargo = QStringLiteral("AUXILIAR ADMINISTRATIVO");
        k.CBOCargo = QStringLiteral("411005");
        k.CodCateg = 101;
        k.Remuneracao.VrSalFx = Currency::fromUnits(2500);
        k.Remuneracao.UndSalFixo = tpUndSalFixo::sfPorMes;
        // A fixed term goes with its end date and the clause flag, both filled here.
        k.Duracao.TpContr = tpTpContr::PrazoDeterminado;
        k.Duracao.dtTerm = QDate(2024, 8, 28);
        k.Duracao.clauAssec = tpSimNao::tpNao;
        k.LocalTrabalho.LocalTrabGeral.TpInsc = tpTpInsc::tiCNPJ;
        k.LocalTrabalho.LocalTrabGeral.NrInsc = QStringLiteral("12345678000100");
        k.HorContratual.qtdHrsSem = 44;
        k.HorContratual.tpJornada = tpTpJornada::tjJornada12x36;
        k.HorContratual.tmpParc = tpTmpParc::tpNaoeTempoParcial;
        k.HorContratual.horNoturno = tpSimNaoFacultativo::snfNao;
        k.HorContratual.dscJorn = QStringLiteral("12 HORAS DE TRABALHO POR 36 DE DESCANSO");
    }
};

// S-1.1 has no description of a dependant: the same filled event meets its
// schema only because the writers leave it out there.
TEST(QuillonGerarGrupos, AnAdmissionMeetsTheSchemasOfS11ToS13)
{
    const auto& pki = fiscal::test::testPki();
    for (const auto versao : {TVersaoQuillon::veS01_01_00, TVersaoQuillon::veS01_02_00, TVersaoQuillon::veS01_03_00}) {
        SCOPED_TRACE(VersaoQuillonToStrSchemas(versao).toStdString());
        TFisQuillon quillon;
        quillon.Configuracoes().Certificados().SetArquivoPFX(pki.client.pkcs12File);
        quillon.Configuracoes().Certificados().SetSenha(QString::fromLatin1(fiscal::test::kTestPkcs12Password));
        quillon.Configuracoes().Arquivos().SetPathSchemas(QStringLiteral(FISCAL_SCHEMAS_DIR));
        // Here the version goes through the configuration, unlike in the table, so it has to be
        // set before the event is built and written.
        quillon.Configuracoes().SetVersaoDF(versao);
        // A fixed clock and, below, a fixed sequence number keep what the event derives from them
        // the same on each run; otherwise the comparison with the golden files would fail.
        quillon.SetRelogio([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
        TEvtAdmissaoTeste evento(&quillon);
        evento.Sequencial = 1;
        // Signing and validating need a document, so a failure ends the whole test, including the
        // versions still to come.
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_TRUE(evento.Gerador.ListaDeAlertas.isEmpty())
            << evento.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        // Compared before signing, so the golden files hold the plain document and do not depend
        // on the test certificate. Each version has its own file, named after its schema version.
        fiscal::test::expectGolden(evento.XML().toUtf8(), QStringLiteral("events/evtAdmissao-grupos-%1.xml")
                                                              .arg(VersaoQuillonToStrSchemas(versao)));
        // Signing comes before validation: Validar receives only the schema and works on what the
        // event already holds. The second argument names the same element that GerarXML writes.
        evento.Assinar(evento.XML(), QStringLiteral("evtAdmissao"));
        // The full validation error is fetched only when the check fails, so the report shows what
        // the schema rejected.
        EXPECT_NO_THROW(evento.Validar(TQuillonSchema::schevtAdmissao)) << evento.ErroValidacaoCompleto().toStdString();
    }
}

}  // namespace
