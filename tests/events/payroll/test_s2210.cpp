// S-2210, the work accident report: the hand-written documents, the rule
// of the last working day, the lists the layout holds one item of, the
// certificate, the documents the official schema refuses and the road
// through the containers.
#include "kit_folha_teste.h"

#include "fis_quillon_s2210.h"

#include <QDir>
#include <QTemporaryDir>

namespace fiscal::test {
namespace {

using namespace fiscal::events;
using V = TVersaoQuillon;

// The initial report of the hand-written document: every group filled.
void PreencherInicial(TEvtCAT& e)
{
    // The other tests start from this report and change one thing, so a value altered here also
    // changes the hand-written document and the texts expected below.
    e.ideVinculo.cpfTrab = QStringLiteral("12345678909");
    e.ideVinculo.matricula = QStringLiteral("MAT-0042");
    e.ideVinculo.codCateg = 101;
    TCat& c = e.Cat();
    // Later than both limits of the last working day rule, so ultDiaTrab and houveAfast are
    // written whatever the environment.
    c.dtAcid = QDate(2024, 2, 20);
    c.tpAcid = QStringLiteral("1");
    c.hrAcid = QStringLiteral("0930");
    c.hrsTrabAntesAcid = QStringLiteral("0200");
    c.tpCat = tpTpCat::tcInicial;
    c.indCatObito = tpSimNao::tpNao;
    c.indComunPolicia = tpSimNao::tpNao;
    c.codSitGeradora = 200004300;
    c.iniciatCAT = tpIniciatCAT::icIniciativaEmpregador;
    c.obsCAT = QStringLiteral("Queda na escada de acesso ao deposito");
    c.ultDiaTrab = QDate(2024, 2, 19);
    c.houveAfast = tpSimNao::tpSim;
    TLocalAcidente& l = c.localAcidente;
    l.tpLocal = tpTpLocal::tlEstabEmpregadorBrasil;
    l.dscLocal = QStringLiteral("Deposito de materiais");
    l.tpLograd = QStringLiteral("R");
    l.dscLograd = QStringLiteral("Rua das Flores");
    l.nrLograd = QStringLiteral("100");
    l.complemento = QStringLiteral("Galpao 2");
    l.bairro = QStringLiteral("Centro");
    l.cep = QStringLiteral("40010000");
    l.codMunic = 2927408;
    l.uf = QStringLiteral("BA");
    l.ideLocalAcid.tpInsc = QStringLiteral("1");
    l.ideLocalAcid.nrInsc = QStringLiteral("12345678000190");
    // One item in each of the two lists, the number the layout holds. The tests that want more add
    // to these, and those that want none clear them.
    TParteAtingidaItem& p = c.parteAtingida.New();
    p.codParteAting = 753030000;
    p.lateralidade = tpLateralidade::laEsquerda;
    c.agenteCausador.New().codAgntCausador = 302010300;
    TAtestado& a = c.atestado;
    // This date governs the certificate: when it is not valid the whole atestado group is left
    // out, however much of the rest is filled.
    a.dtAtendimento = QDate(2024, 2, 20);
    a.hrAtendimento = QStringLiteral("1030");
    a.indInternacao = tpSimNao::tpNao;
    a.durTrat = 15;
    a.indAfast = tpSimNao::tpSim;
    a.dscLesao = 706050000;
    a.dscCompLesao = QStringLiteral("Fratura do tornozelo");
    a.diagProvavel = QStringLiteral("Fratura");
    a.codCID = QStringLiteral("S824");
    a.observacao = QStringLiteral("Imobilizacao por 15 dias");
    a.emitente.nmEmit = QStringLiteral("Maria Souza Lima");
    a.emitente.ideOC = tpIdeOC::idCRM;
    // The field is nrOc but the element it is written to is nrOC, as the emitente row further down
    // checks.
    a.emitente.nrOc = QStringLiteral("123456");
    a.emitente.ufOC = QStringLiteral("BA");
}

// The same accident followed by the worker's death: the report names the
// receipt of the initial one.
void PreencherObito(TEvtCAT& e)
{
    // Starts from the filled initial report, so only the differences follow and the accident, the
    // place and the certificate stay the same.
    PreencherInicial(e);
    e.ideVinculo.matricula.clear();
    TCat& c = e.Cat();
    c.tpCat = tpTpCat::tcComunicacaoObito;
    c.indCatObito = tpSimNao::tpSim;
    c.dtOBito = QDate(2024, 3, 1);
    c.indComunPolicia = tpSimNao::tpSim;
    // Left empty by PreencherInicial, where the catOrigem group is then not written.
    c.catOrigem.nrRecCatOrig = QStringLiteral("1.2.0000000000001234567");
}

// Has no layout version, unlike the kit's case type: both documents use the same one, which the
// test adds when it builds the kit's case.
struct CasoGolden {
    const char* arquivo;
    std::function<void(TEvtCAT&)> preencher;
};

TEST(PayrollS2210, TheHandWrittenDocumentsAreWrittenSignedAndValidated)
{
    const CasoGolden casos[] = {
        {"evtCAT-inicial.xml", PreencherInicial},
        {"evtCAT-obito.xml", PreencherObito},
    };
    for (const CasoGolden& caso : casos)
        ConferirGolden(CasoGoldenDe<TEvtCAT>{caso.arquivo, V::veS01_02_00, caso.preencher});
}

// What the builders carry for their own use never reaches the document.
TEST(PayrollS2210, TheEnvironmentCodeAndTheHealthUnitAreNeverWritten)
{
    ComponenteFolha comp;
    TEvtCAT evento(&comp.quillon);
    IdentificarFolha(evento);
    PreencherInicial(evento);
    // Both fields are filled on purpose. The result is compared with the same document used for
    // the plain initial report, so any trace of them, in any element, would show.
    evento.Cat().localAcidente.codAmb = QStringLiteral("AMB01");
    evento.Cat().atestado.codCNES = QStringLiteral("2345678");
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.XML(), golden(QStringLiteral("evtCAT-inicial.xml")));
}

// The last working day and the leave flag, by environment and accident
// date: required from 16 January 2022 in restricted production and from
// 16 January 2023 in production.
TEST(PayrollS2210, TheLastWorkingDayFollowsTheEnvironmentAndTheAccidentDate)
{
    using A = TFisTipoAmbiente;
    // The date 10 March 2022 lies between the two limits and tells the environments apart: written
    // in restricted production, not in production. The other dates fall before both limits or
    // exactly on the later one.
    struct {
        A ambiente;
        QDate dtAcid;
        bool escrito;
    } casos[] = {
        {A::taHomologacao, QDate(2022, 1, 15), false}, {A::taHomologacao, QDate(2022, 3, 10), true},
        {A::taHomologacao, QDate(2023, 1, 16), true},  {A::taProducao, QDate(2022, 1, 15), false},
        {A::taProducao, QDate(2022, 3, 10), false},    {A::taProducao, QDate(2023, 1, 16), true},
    };
    for (const auto& caso : casos) {
        // The suffix shows the environment in the trace, 1 for production and 2 for restricted
        // production, since a date such as 10 March 2022 appears in two rows.
        SCOPED_TRACE(caso.dtAcid.toString(Qt::ISODate).toStdString() + (caso.ambiente == A::taProducao ? " 1" : " 2"));
        ComponenteFolha comp;
        comp.quillon.Configuracoes().WebServices().SetAmbiente(caso.ambiente);
        TEvtCAT evento(&comp.quillon);
        IdentificarFolha(evento);
        PreencherInicial(evento);
        evento.Cat().dtAcid = caso.dtAcid;
        // The day is always filled, and houveAfast comes from PreencherInicial, so an absent
        // element is the work of the rule and not of missing data.
        evento.Cat().ultDiaTrab = caso.dtAcid;
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("ultDiaTrab")),
                  caso.escrito ? caso.dtAcid.toString(Qt::ISODate) : QStringLiteral("-"));
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("houveAfast")),
                  caso.escrito ? QStringLiteral("S") : QStringLiteral("-"));
        // The rule is also asked directly, to hold the function and the document to the same
        // answer.
        EXPECT_EQ(UltDiaTrabEscrito(caso.ambiente, caso.dtAcid), caso.escrito);
    }
    // An accident date that is not valid counts as before the limit: nothing is required.
    EXPECT_FALSE(UltDiaTrabEscrito(A::taHomologacao, QDate()));
}

// Shared by two tables. The first compares the text of the element; the second leaves the text
// empty and looks for the element's name in the validation error.
struct CasoElemento {
    const char* nome;
    std::function<void(TCat&)> mudar;
    const char* elemento;
    const char* texto;  // "-": not written
};

// One change to the initial report per row, and the element it shows in.
TEST(PayrollS2210, TheGroupsOfTheReport)
{
    // These rows check only what is written, not whether the schema accepts it. Several, such as
    // the one without a causing agent, appear again in the table of refused documents.
    const CasoElemento casos[] = {
        {"three causing agents", [](TCat& c) {
             // Added to the agent PreencherInicial already put in, which makes three. Only that
             // first one, 302010300, is expected.
             c.agenteCausador.New().codAgntCausador = 302010500;
             c.agenteCausador.New().codAgntCausador = 302010600;
         },
         "agenteCausador", "<codAgntCausador>302010300</codAgntCausador>"},
        {"no causing agent", [](TCat& c) { c.agenteCausador.Clear(); }, "agenteCausador", "-"},
        {"no body part", [](TCat& c) { c.parteAtingida.Clear(); }, "parteAtingida", "-"},
        {"the emitente's number under nrOC", [](TCat&) {}, "emitente",
         "<nmEmit>Maria Souza Lima</nmEmit><ideOC>1</ideOC><nrOC>123456</nrOC><ufOC>BA</ufOC>"},
        {"an emitente without its council", [](TCat& c) { c.atestado.emitente.ideOC = tpIdeOC::idNenhum; }, "ideOC",
         "0"},
        {"no attendance date, the doctor's data filled", [](TCat& c) { c.atestado.dtAtendimento = QDate(); },
         "atestado", "-"},
        {"lesion 0", [](TCat& c) { c.atestado.dscLesao = 0; }, "dscLesao", "-"},
        {"an empty place inscription", [](TCat& c) { c.localAcidente.ideLocalAcid.nrInsc.clear(); }, "ideLocalAcid",
         "-"},
        {"codMunic", [](TCat&) {}, "codMunic", "2927408"},
        {"codMunic 0", [](TCat& c) { c.localAcidente.codMunic = 0; }, "codMunic", "-"},
        {"a death date", [](TCat& c) { c.dtOBito = QDate(2024, 3, 1); }, "dtObito", "2024-03-01"},
        {"no prior report", [](TCat&) {}, "catOrigem", "-"},
    };
    for (const CasoElemento& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ComponenteFolha comp;
        TEvtCAT evento(&comp.quillon);
        IdentificarFolha(evento);
        PreencherInicial(evento);
        // The change comes after the filling and before the generation; done earlier,
        // PreencherInicial would overwrite it or add to it.
        caso.mudar(evento.Cat());
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QString::fromLatin1(caso.elemento)), QString::fromLatin1(caso.texto));
        // Checked in every row: the count is 0 when the list was cleared and 1 otherwise, even
        // with three agents.
        EXPECT_LE(evento.XML().count(QStringLiteral("<agenteCausador>")), 1);
    }
}

// The layout holds one body part: the first is written, the rest raise the
// occurrence alert and the document still passes the schema.
TEST(PayrollS2210, TwoBodyPartsGiveTheFirstAndAnAlert)
{
    ComponenteFolha comp;
    TEvtCAT evento(&comp.quillon);
    IdentificarFolha(evento);
    PreencherInicial(evento);
    // Differs from the first part in both code and side, so the comparison below shows which of
    // the two was written.
    TParteAtingidaItem& segunda = evento.Cat().parteAtingida.New();
    segunda.codParteAting = 755010000;
    segunda.lateralidade = tpLateralidade::laDireita;
    ASSERT_TRUE(evento.GerarXML());
    EXPECT_EQ(evento.XML().count(QStringLiteral("<parteAtingida>")), 1);
    EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("parteAtingida")),
              QStringLiteral("<codParteAting>753030000</codParteAting><lateralidade>1</lateralidade>"));
    // Exactly one alert, so the rest of the filled report must raise none.
    ASSERT_EQ(evento.Gerador.ListaDeAlertas.size(), 1);
    const QString alerta = evento.Gerador.ListaDeAlertas.first();
    EXPECT_TRUE(alerta.contains(QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 1")))
        << alerta.toStdString();
    EXPECT_TRUE(alerta.contains(QStringLiteral("Lista de Partes Atingidas"))) << alerta.toStdString();
    // The excess is cut before the document is written, so the schema sees a single part and
    // accepts it.
    EXPECT_TRUE(ValidarEVerificar(evento, V::veS01_02_00));
}

// What the data decide and the official schema refuses: written all the
// same, stopped by the validation.
TEST(PayrollS2210, DocumentsTheSchemaRefusesAreWrittenAndStopAtTheValidation)
{
    const CasoElemento casos[] = {
        {"no attendance date", [](TCat& c) { c.atestado.dtAtendimento = QDate(); }, "atestado", ""},
        {"no dscLograd", [](TCat& c) { c.localAcidente.dscLograd.clear(); }, "dscLograd", ""},
        {"no nrLograd", [](TCat& c) { c.localAcidente.nrLograd.clear(); }, "nrLograd", ""},
        {"lesion 0", [](TCat& c) { c.atestado.dscLesao = 0; }, "dscLesao", ""},
        {"no causing agent", [](TCat& c) { c.agenteCausador.Clear(); }, "agenteCausador", ""},
        {"emitente without council", [](TCat& c) { c.atestado.emitente.ideOC = tpIdeOC::idNenhum; }, "ideOC", ""},
    };
    for (const CasoElemento& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ComponenteFolha comp;
        TEvtCAT evento(&comp.quillon);
        IdentificarFolha(evento);
        PreencherInicial(evento);
        caso.mudar(evento.Cat());
        // Generation succeeds although the document is incomplete: missing data are left to the
        // validation.
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_FALSE(ValidarEVerificar(evento, V::veS01_02_00));
        // Read after the validation, which is what produces the error. Naming the element ties the
        // refusal to the change made in the row.
        EXPECT_TRUE(evento.ErroValidacaoCompleto().contains(QString::fromLatin1(caso.elemento)))
            << evento.ErroValidacaoCompleto().toStdString();
    }
}

// Nothing raises on data: a report never filled is written with the first
// value of each code, its place included, and the schema refuses it.
TEST(PayrollS2210, AReportNeverFilledIsWrittenAndRefused)
{
    ComponenteFolha comp;
    TEvtCAT evento(&comp.quillon);
    IdentificarFolha(evento);
    ASSERT_TRUE(evento.GerarXML());
    // With no data the place still appears, holding only the first value of tpLocal. The empty
    // texts and the zero codes are left out.
    EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("localAcidente")), QStringLiteral("<tpLocal>1</tpLocal>"));
    // No attendance date was ever given, so the certificate is missing as in the rows above.
    EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("atestado")), QStringLiteral("-"));
    EXPECT_TRUE(evento.Alertas().contains(QStringLiteral("Nenhum valor informado")));
    EXPECT_FALSE(ValidarEVerificar(evento, V::veS01_02_00));
}

// No reader: a signed report taken in keeps its text and fills nothing.
TEST(PayrollS2210, ASignedReportTakenInKeepsItsTextAndReadsNothing)
{
    // Kept outside the block so that the text outlives the first component. The reading below
    // starts from a fresh one and cannot find the filled event.
    QString assinado;
    {
        ComponenteFolha comp;
        TEvtCAT evento(&comp.quillon);
        IdentificarFolha(evento);
        PreencherInicial(evento);
        ASSERT_TRUE(evento.GerarXML());
        ASSERT_TRUE(ValidarEVerificar(evento, V::veS01_02_00));
        // Copied after ValidarEVerificar, not straight after the generation, so that it is the
        // signed text that is taken in.
        assinado = evento.XML();
    }
    ComponenteFolha comp;
    EXPECT_TRUE(comp.eventos().LoadFromString(assinado));
    // The loading itself chooses the collection by the kind of event: nothing was added to S2210
    // by hand.
    auto& colecao = comp.eventos().NaoPeriodicos().S2210();
    ASSERT_EQ(colecao.Count(), 1);
    EXPECT_EQ(colecao.Items(0).TipoEvento(), TTipoEvento::teS2210);
    auto& lido = colecao.Items(0).Evento<TEvtCAT>();
    EXPECT_EQ(lido.XML(), assinado);
    // The Id is recovered from the text, although the fields of the report are not.
    EXPECT_EQ(lido.Id, kIdFolha);
    // The text holds 2024-02-20 and a council number, yet the date stays invalid and the number
    // empty. Generating again from this object would therefore not give back the report.
    EXPECT_FALSE(lido.Cat().dtAcid.isValid());
    EXPECT_EQ(lido.Cat().atestado.emitente.nrOc, QString());
}

// A report the schema refuses stops the component's signing before any
// file is written.
TEST(PayrollS2210, AReportWithoutItsCertificateIsRefusedAndNothingIsSaved)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ComponenteFolha comp;
    // With saving on and the path set to the temporary folder, an empty folder at the end shows
    // that the refusal came before the writing.
    comp.quillon.Configuracoes().Geral().SetSalvar(true);
    comp.quillon.Configuracoes().Arquivos().SetPathQuillon(pasta.path());
    auto& evento = comp.eventos().NaoPeriodicos().S2210().New().Evento<TEvtCAT>();
    IdentificarFolha(evento);
    PreencherInicial(evento);
    // The only change to a valid report. It removes the whole certificate, which the schema
    // requires.
    evento.Cat().atestado.dtAtendimento = QDate();

    // The exception type is that of the validation, not the EFisException of a code that cannot be
    // converted: here the document was generated and then refused.
    const QString mensagem = mensagemDaExcecao<EFisQuillonException>([&] { comp.quillon.AssinarEventos(); });
    // Only the beginning is compared, which names the event and its layout version. The details of
    // the refusal may follow it.
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: evtCAT-v_S_01_02_00")))
        << mensagem.toStdString();
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace fiscal::test
