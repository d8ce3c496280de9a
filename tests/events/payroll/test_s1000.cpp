// S-1000, the employer's information: the hand-written documents of each
// layout, the rules of infoCadastro, the Id, the failures and the road
// through the containers.
#include "kit_folha_teste.h"

#include "fis_quillon_s1000.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

namespace fiscal::test {
namespace {

using namespace fiscal::events;
using V = TVersaoQuillon;

using CasoGolden = CasoGoldenDe<TevtInfoEmpregador>;

// Rows fill more than their document may hold. The text is compared whole and no alert is allowed,
// so a value written in the wrong mode, class or layout fails its row just as a missing one does.
TEST(PayrollS1000, TheHandWrittenDocumentsAreWrittenSignedAndValidated)
{
    const CasoGolden casos[] = {
        {"evtInfoEmpregador-exclusao.xml", V::veS01_02_00,
         [](TevtInfoEmpregador& e) {
             e.ModoLancamento = TModoLancamento::mlExclusao;
             e.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
             // The containers' test below generates an exclusion with neither infoCadastro nor
             // novaValidade and compares it with this same file, so both groups filled here must
             // leave no trace in the text.
             e.infoEmpregador.infoCadastro().ClassTrib = tpClassTrib::ct99;
             e.infoEmpregador.novaValidade().IniValid = QStringLiteral("2024-05");
         }},
        {"evtInfoEmpregador-inclusao-v_S_01_03_00.xml", V::veS01_03_00,
         [](TevtInfoEmpregador& e) {
             // No ModoLancamento is set: this row and the S-1.1 one rely on a new event being an
             // inclusion.
             e.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
             TInfoCadastro& c = e.infoEmpregador.infoCadastro();
             c.ClassTrib = tpClassTrib::ct99;
             c.IndOptRegEletron = TpIndOptRegEletron::iorOptoupeloregistro;
             c.indTribFolhaPisCofins = tpSimNaoFacultativo::snfSim;  // not of S-1.3
             c.indTribFolhaPisPasep = tpSimNaoFacultativo::snfSim;
             c.indPertIRRF = tpSimNaoFacultativo::snfSim;
             c.NmRazao = QStringLiteral("CARRIED ONLY");
             c.SoftwareHouse.New().CnpjSoftHouse = QStringLiteral("11222333000181");
             // The first four fields are the group's required ones, and each left empty would add
             // an alert, which ConferirGolden does not allow. The renewal protocol and the gazette
             // fields may be left out without one.
             TDadosIsencao& d = c.DadosIsencao();
             d.IdeMinLei = QStringLiteral("MEC - LEI 12101/2009");
             d.NrCertif = QStringLiteral("CEBAS 4521");
             d.DtEmisCertif = QDate(2023, 1, 10);
             d.DtVencCertif = QDate(2026, 1, 9);
             d.NrProtRenov = QStringLiteral("25000.102030/2025");
             d.DtProtRenov = QDate(2025, 10, 1);
             d.DtDou = QDate(2023, 1, 15);
             d.PagDou = QStringLiteral("12");
             c.InfoOrgInternacional().IndAcordoIsenMulta = tpIndAcordoIsencaoMulta::iaiComacordo;
         }},
        {"evtInfoEmpregador-alteracao.xml", V::veS01_02_00,
         [](TevtInfoEmpregador& e) {
             e.ModoLancamento = TModoLancamento::mlAlteracao;
             e.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
             TInfoCadastro& c = e.infoEmpregador.infoCadastro();
             // Class 07 is among those that let indOpcCP out, so the payroll option below can
             // reach the text; the S-1.1 row covers the opposite with class 01.
             c.ClassTrib = tpClassTrib::ct07;
             c.IndConstr = TpIndConstr::iconEmpresaConstrutora;
             c.IndDesFolha = TpIndDesFolha::idfEmpresaenquadradanosArt7_9;
             c.IndOpcCP = TpIndOpcCP::icpFolhaPagamento;
             c.IndPorte = tpSimNao::tpSim;  // class 07 is no Simples class
             c.indTribFolhaPisCofins = tpSimNaoFacultativo::snfSim;
             c.indPertIRRF = tpSimNaoFacultativo::snfSim;  // S-1.3 only
             // This is the only row that alters an existing record, so it is the only one in which
             // a new validity period can be written.
             e.infoEmpregador.novaValidade().IniValid = QStringLiteral("2024-04");
             e.infoEmpregador.novaValidade().FimValid = QStringLiteral("2024-12");
         }},
        {"evtInfoEmpregador-inclusao-v_S_01_01_00.xml", V::veS01_01_00,
         [](TevtInfoEmpregador& e) {
             e.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
             e.infoEmpregador.idePeriodo.FimValid = QStringLiteral("2024-06");
             TInfoCadastro& c = e.infoEmpregador.infoCadastro();
             c.ClassTrib = tpClassTrib::ct01;
             // Size is written when it is "yes" and the class allows it. Class 01 does, unlike the
             // class 07 of the row above.
             c.IndPorte = tpSimNao::tpSim;
             c.IndOpcCP = TpIndOpcCP::icpComercializacao;  // not of class 01
             c.IndOptRegEletron = TpIndOptRegEletron::iorOptoupeloregistro;
             c.cnpjEFR = QStringLiteral("00394460000141");
             c.dtTrans11096 = QDate(2020, 2, 1);
             e.infoEmpregador.novaValidade().IniValid = QStringLiteral("2024-07");  // an inclusion never
         }},
    };
    for (const CasoGolden& caso : casos) ConferirGolden(caso);
}

// One combination of the inputs that decide what infoCadastro holds. The expected text is the
// group's inner text as TextoDoElemento returns it, in document order, so a change in the order of
// the elements fails a row as well.
struct CasoCadastro {
    const char* nome;
    V layout;
    tpClassTrib classTrib;
    TpProcEmi procEmi;
    tpTpInsc tpInsc;
    tpSimNao indPorte;
    const char* infoCadastro;  // "-": not written
};

// infoCadastro of an inclusion, by layout, class, application, inscription
// and size: the rows give the group's text only.
TEST(PayrollS1000, InfoCadastroFollowsTheLayoutTheClassAndTheInscription)
{
    using enum tpClassTrib;
    constexpr auto jud = TpProcEmi::peAplicGovEvtJud;
    constexpr auto emp = TpProcEmi::peAplicEmpregador;
    // The group is dropped only when a judicial application, class 00 and a layout from S-1.2 on
    // come together. Each of the other judicial or class 00 rows changes one of these and gets its
    // text back: S-1.1, class 99, or the employer's own application. The CPF rows lose indCoop and
    // indConstr, and class 21 also loses indPorte although the size is "yes".
    const CasoCadastro casos[] = {
        {"judicial ct00 S-1.2", V::veS01_02_00, ct00, jud, tpTpInsc::tiCNPJ, tpSimNao::tpNao, "-"},
        {"judicial ct00 S-1.3", V::veS01_03_00, ct00, jud, tpTpInsc::tiCNPJ, tpSimNao::tpNao, "-"},
        {"judicial ct00 S-1.1", V::veS01_01_00, ct00, jud, tpTpInsc::tiCNPJ, tpSimNao::tpNao,
         "<classTrib>00</classTrib><indCoop>0</indCoop><indConstr>0</indConstr><indDesFolha>0</indDesFolha>"
         "<indOptRegEletron>0</indOptRegEletron>"},
        {"judicial ct00 S-1.1 CPF", V::veS01_01_00, ct00, jud, tpTpInsc::tiCPF, tpSimNao::tpNao,
         "<classTrib>00</classTrib><indDesFolha>0</indDesFolha><indOptRegEletron>0</indOptRegEletron>"},
        {"judicial ct99 S-1.2", V::veS01_02_00, ct99, jud, tpTpInsc::tiCNPJ, tpSimNao::tpNao,
         "<classTrib>99</classTrib><indCoop>0</indCoop><indConstr>0</indConstr><indDesFolha>0</indDesFolha>"
         "<indOptRegEletron>0</indOptRegEletron>"},
        {"employer ct00 S-1.2", V::veS01_02_00, ct00, emp, tpTpInsc::tiCNPJ, tpSimNao::tpNao,
         "<classTrib>00</classTrib><indCoop>0</indCoop><indConstr>0</indConstr><indDesFolha>0</indDesFolha>"
         "<indOptRegEletron>0</indOptRegEletron>"},
        {"small ct01", V::veS01_02_00, ct01, emp, tpTpInsc::tiCNPJ, tpSimNao::tpSim,
         "<classTrib>01</classTrib><indCoop>0</indCoop><indConstr>0</indConstr><indDesFolha>0</indDesFolha>"
         "<indPorte>S</indPorte><indOptRegEletron>0</indOptRegEletron>"},
        {"not small ct01", V::veS01_02_00, ct01, emp, tpTpInsc::tiCNPJ, tpSimNao::tpNao,
         "<classTrib>01</classTrib><indCoop>0</indCoop><indConstr>0</indConstr><indDesFolha>0</indDesFolha>"
         "<indOptRegEletron>0</indOptRegEletron>"},
        {"small ct21", V::veS01_02_00, ct21, emp, tpTpInsc::tiCPF, tpSimNao::tpSim,
         "<classTrib>21</classTrib><indDesFolha>0</indDesFolha><indOptRegEletron>0</indOptRegEletron>"},
    };
    for (const CasoCadastro& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A component per row keeps the layout chosen for one row from reaching the next.
        ComponenteFolha comp;
        EmLeiaute(comp, caso.layout);
        TevtInfoEmpregador evento(&comp.quillon);
        IdentificarFolha(evento);
        // These come after IdentificarFolha because it sets the employer's application and a CNPJ
        // itself and would overwrite the row's values.
        evento.ideEvento.ProcEmi = caso.procEmi;
        evento.ideEmpregador.TpInsc = caso.tpInsc;
        if (caso.tpInsc == tpTpInsc::tiCPF)
            evento.ideEmpregador.NrInsc = QStringLiteral("12345678909");
        // The start of validity plays no part in the text compared here, but the schema refuses an
        // event without it.
        evento.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
        evento.infoEmpregador.infoCadastro().ClassTrib = caso.classTrib;
        evento.infoEmpregador.infoCadastro().IndPorte = caso.indPorte;
        ASSERT_TRUE(evento.GerarXML());
        // The text is compared before validation because ValidarEVerificar replaces the event's
        // text with the signed one.
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("infoCadastro")), QString::fromLatin1(caso.infoCadastro));
        // S-1.1 knows no judicial application: its rows are text only.
        if (caso.tpInsc == tpTpInsc::tiCNPJ && !(caso.layout == V::veS01_01_00 && caso.procEmi == jud)) {
            // Six of the nine rows get this far. The two CPF rows and the judicial S-1.1 row with
            // a CNPJ end at the text comparison.
            EXPECT_TRUE(ValidarEVerificar(evento, caso.layout));
        }
    }
}

// Calls the deciding functions directly, without an event, so that combinations which the
// documents above do not reach can be checked cheaply. A failing row prints its enums as integers.
TEST(PayrollS1000, TheRulesOfInfoCadastro)
{
    using M = TModoLancamento;
    using enum tpClassTrib;
    constexpr auto jud = TpProcEmi::peAplicGovEvtJud;
    constexpr auto emp = TpProcEmi::peAplicEmpregador;
    // An exclusion never writes the group, here even with an old layout, class 99 and the
    // employer's application. In the other modes it is missing only for class 00 from a judicial
    // application from S-1.2 on: the same pair is written in S-1.0 and S-1.1, and class 01 is
    // written in S-1.2.
    struct {
        M modo;
        V versao;
        tpClassTrib classe;
        TpProcEmi proc;
        bool escrito;
    } cadastro[] = {
        {M::mlInclusao, V::veS01_02_00, ct00, emp, true},  {M::mlAlteracao, V::veS01_02_00, ct00, jud, false},
        {M::mlInclusao, V::veS01_03_00, ct00, jud, false}, {M::mlInclusao, V::veS01_01_00, ct00, jud, true},
        {M::mlInclusao, V::veS01_00_00, ct00, jud, true},  {M::mlInclusao, V::veS01_02_00, ct01, jud, true},
        {M::mlExclusao, V::veS01_01_00, ct99, emp, false},
    };
    for (const auto& c : cadastro)
        EXPECT_EQ(InfoCadastroEscrito(c.modo, c.versao, c.classe, c.proc), c.escrito)
            << int(c.modo) << " " << int(c.versao) << " " << int(c.classe);

    // indCoop and indConstr go together and depend on the inscription alone: of the four kinds
    // tried, only the CNPJ writes them.
    EXPECT_TRUE(IndCoopConstrEscritos(tpTpInsc::tiCNPJ));
    for (const tpTpInsc outro : {tpTpInsc::tiCPF, tpTpInsc::tiCAEPF, tpTpInsc::tiCNO})
        EXPECT_FALSE(IndCoopConstrEscritos(outro));

    // Two conditions must hold: a class among 07, 08 and 21, and an option other than icpNenhum.
    // Class 21 shows both sides, written with the payroll option and dropped with none, while its
    // neighbour 22 is refused whatever was chosen.
    struct {
        tpClassTrib classe;
        TpIndOpcCP opcao;
        bool escrito;
    } opcCP[] = {
        {ct07, TpIndOpcCP::icpComercializacao, true}, {ct08, TpIndOpcCP::icpFolhaPagamento, true},
        {ct21, TpIndOpcCP::icpFolhaPagamento, true},  {ct21, TpIndOpcCP::icpNenhum, false},
        {ct01, TpIndOpcCP::icpComercializacao, false}, {ct22, TpIndOpcCP::icpFolhaPagamento, false},
    };
    for (const auto& c : opcCP)
        EXPECT_EQ(IndOpcCPEscrito(c.classe, c.opcao), c.escrito) << int(c.classe) << " " << int(c.opcao);

    // The size must be "yes" and the class must accept it. Class 01 appears with both sizes to
    // show that a "no" is left out, not written as a value.
    struct {
        tpSimNao porte;
        tpClassTrib classe;
        bool escrito;
    } porte[] = {
        {tpSimNao::tpSim, ct01, true},  {tpSimNao::tpSim, ct04, true},  {tpSimNao::tpNao, ct01, false},
        {tpSimNao::tpSim, ct21, false}, {tpSimNao::tpSim, ct22, false}, {tpSimNao::tpSim, ct99, false},
    };
    for (const auto& c : porte)
        EXPECT_EQ(IndPorteEscrito(c.porte, c.classe), c.escrito) << int(c.porte) << " " << int(c.classe);
}

// The three flags of the PIS contribution and the income tax, by layout.
TEST(PayrollS1000, ThePisAndIncomeTaxFlagsFollowTheLayout)
{
    // indPertIRRF needs both S-1.3 and a "yes": the two earlier layouts drop a "yes", and S-1.3
    // drops "no" and "not informed" alike.
    struct {
        V layout;
        tpSimNaoFacultativo pertIRRF;
        const char* depoisDoRegistro;  // after indOptRegEletron, up to the group's end
    } casos[] = {
        {V::veS01_01_00, tpSimNaoFacultativo::snfSim, "<indTribFolhaPisCofins>S</indTribFolhaPisCofins>"},
        {V::veS01_02_00, tpSimNaoFacultativo::snfSim, "<indTribFolhaPisCofins>S</indTribFolhaPisCofins>"},
        {V::veS01_03_00, tpSimNaoFacultativo::snfSim,
         "<indTribFolhaPisPasep>S</indTribFolhaPisPasep><indPertIRRF>S</indPertIRRF>"},
        {V::veS01_03_00, tpSimNaoFacultativo::snfNao, "<indTribFolhaPisPasep>S</indTribFolhaPisPasep>"},
        {V::veS01_03_00, tpSimNaoFacultativo::snfNada, "<indTribFolhaPisPasep>S</indTribFolhaPisPasep>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.layout));
        ComponenteFolha comp;
        EmLeiaute(comp, caso.layout);
        TevtInfoEmpregador evento(&comp.quillon);
        IdentificarFolha(evento);
        evento.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
        TInfoCadastro& c = evento.infoEmpregador.infoCadastro();
        // Both PIS flags are set in each row, so the layout alone picks the one that is written:
        // PisCofins up to S-1.2, PisPasep in S-1.3.
        c.indTribFolhaPisCofins = tpSimNaoFacultativo::snfSim;
        c.indTribFolhaPisPasep = tpSimNaoFacultativo::snfSim;
        c.indPertIRRF = caso.pertIRRF;
        ASSERT_TRUE(evento.GerarXML());
        const QString cadastro = TextoDoElemento(evento.XML(), QStringLiteral("infoCadastro"));
        const QString fim = QStringLiteral("</indOptRegEletron>");
        // Cutting just past the closing tag leaves the end of the group alone. With S-1.3 and
        // "yes" two flags remain, and any further element after them would fail the row too.
        EXPECT_EQ(cadastro.mid(cadastro.indexOf(fim) + fim.size()), QString::fromLatin1(caso.depoisDoRegistro));
        EXPECT_TRUE(ValidarEVerificar(evento, caso.layout));
    }
}

TEST(PayrollS1000, AnEmptyExemptionGroupWritesItsRequiredElementsEmptyWithAlerts)
{
    ComponenteFolha comp;
    TevtInfoEmpregador evento(&comp.quillon);
    IdentificarFolha(evento);
    evento.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
    // Calling the accessor is enough to create the group; nothing is filled in it, and it is
    // written all the same.
    evento.infoEmpregador.infoCadastro().DadosIsencao();
    // The second round shows that a generation starts its alert list afresh; if alerts piled up,
    // it would find eight instead of four.
    for (int geracao = 1; geracao <= 2; ++geracao) {
        SCOPED_TRACE(geracao);
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("dadosIsencao")),
                  QStringLiteral("<ideMinLei/><nrCertif/><dtEmisCertif/><dtVencCertif/>"));
        // One alert for each required element. The optional fields of the group are neither
        // written nor reported.
        EXPECT_EQ(evento.Gerador.ListaDeAlertas.size(), 4);
        for (const QString& alerta : evento.Gerador.ListaDeAlertas)
            EXPECT_TRUE(alerta.contains(QStringLiteral("Nenhum valor informado"))) << alerta.toStdString();
    }
}

TEST(PayrollS1000, TwoGenerationsGiveOneDocumentWithTheSameId)
{
    for (const V layout : {V::veS01_02_00, V::veS01_03_00}) {
        ComponenteFolha comp;
        EmLeiaute(comp, layout);
        TevtInfoEmpregador evento(&comp.quillon);
        // With sequence 0 the Id's last digits are not fixed by the caller, so an equal Id after
        // the second generation means that the first one was kept. With sequence 7 it would repeat
        // anyway.
        IdentificarFolha(evento, 0);
        evento.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
        evento.infoEmpregador.infoCadastro().DadosIsencao().IdeMinLei = QStringLiteral("MEC");
        ASSERT_TRUE(evento.GerarXML());
        const QString primeiro = evento.XML();
        const QString id = evento.Id;
        const QStringList alertas = evento.Gerador.ListaDeAlertas;
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(evento.XML(), primeiro);
        // A generator that appended to its earlier text would leave two XML declarations.
        EXPECT_EQ(evento.XML().count(QStringLiteral("<?xml")), 1);
        EXPECT_EQ(evento.Id, id);
        EXPECT_EQ(evento.Gerador.ListaDeAlertas, alertas);
        // One of the four required exemption fields was filled, which leaves three alerts; the
        // list must not be empty, or comparing the two would prove little.
        EXPECT_EQ(alertas.size(), 3);
        const QString ns = QStringLiteral("xmlns=\"http://www.esocial.gov.br/schema/evt/evtInfoEmpregador/") +
                           VersaoQuillonToStrSchemas(layout) + QLatin1Char('"');
        EXPECT_TRUE(evento.XML().contains(ns)) << evento.XML().toStdString();
    }
    EXPECT_EQ(VersaoQuillonToStrSchemas(V::veS01_03_00), QStringLiteral("v_S_01_03_00"));
}

// The Id and nrInsc by sequence, inscription and employer kind.
TEST(PayrollS1000, TheIdAndTheInscription)
{
    // The Id is "ID1", 14 digits of inscription, 14 of date and time and 5 of sequence. A company
    // gives its CNPJ root, filled with zeros in the Id: 12345678000000. A natural person's setting
    // keeps the whole number in both places. Sequence 7 becomes 00007, and 123456 is cut to its
    // first five digits, 12345.
    struct {
        int sequencial;
        TEmpregador tipo;
        const char* nrInsc;
        const char* id;
    } casos[] = {
        {7, TEmpregador::tePessoaJuridica, "12345678", "ID1123456780000002024030514070900007"},
        {123456, TEmpregador::tePessoaJuridica, "12345678", "ID1123456780000002024030514070912345"},
        {7, TEmpregador::tePessoaFisica, "12345678000190", "ID1123456780001902024030514070900007"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.id);
        ComponenteFolha comp;
        comp.quillon.Configuracoes().Geral().SetTipoEmpregador(caso.tipo);
        TevtInfoEmpregador evento(&comp.quillon);
        IdentificarFolha(evento, caso.sequencial);
        // No start of validity is filled, so these documents are incomplete; only the Id and
        // nrInsc are looked at, and no schema is applied.
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("nrInsc")), QString::fromLatin1(caso.nrInsc));
        EXPECT_EQ(evento.Id, QString::fromLatin1(caso.id));
    }

    ComponenteFolha comp;
    QSet<QString> sequencias;
    // Employer and clock stay the same through the loop, so only the last five digits can tell
    // these Ids apart. The length must stay 36 whatever number comes out.
    for (int i = 0; i < 20; ++i) {
        TevtInfoEmpregador evento(&comp.quillon);
        IdentificarFolha(evento, 0);
        ASSERT_TRUE(evento.GerarXML());
        ASSERT_EQ(evento.Id.size(), 36) << evento.Id.toStdString();
        sequencias.insert(evento.Id.right(5));
    }
    // Asks only that the sequence is not a constant; repeated numbers among the twenty are
    // accepted.
    EXPECT_GE(sequencias.size(), 2);

    TevtInfoEmpregador dado(&comp.quillon);
    IdentificarFolha(dado);
    // An Id set before generation wins over the one that sequence 7 and the clock would give, and
    // it is also the one written in the document.
    dado.Id = QStringLiteral("ID1999999990000002020010100000000001");
    ASSERT_TRUE(dado.GerarXML());
    EXPECT_EQ(dado.Id, QStringLiteral("ID1999999990000002020010100000000001"));
    EXPECT_TRUE(dado.XML().contains(QStringLiteral("Id=\"ID1999999990000002020010100000000001\"")));
}

TEST(PayrollS1000, AnOwnerThatIsNotTheComponentIsRefused)
{
    // The constructor itself throws, so an event without its component never comes to exist.
    EXPECT_EQ(mensagemDaExcecao<EFisException>([] { TevtInfoEmpregador evento(nullptr); }),
              QStringLiteral("Parâmetro AFisQuillon precisa ser do tipo TFisQuillon."));
}

// The screens' road: the kind's collection makes the class registered for
// it, the container generates it and the component signs and validates it.
TEST(PayrollS1000, ARegisteredEventGoesThroughTheContainers)
{
    ComponenteFolha comp;
    events::RegistrarEventosFolha();  // a second call changes nothing
    TQuillonCollectionItem& item = comp.eventos().Iniciais().S1000().New();
    EXPECT_EQ(item.TipoEvento(), TTipoEvento::teS1000);
    // This is a reference to the event that the item holds, so what is filled here is what the
    // container generates.
    auto& evento = item.Evento<TevtInfoEmpregador>();
    IdentificarFolha(evento);
    evento.ModoLancamento = TModoLancamento::mlExclusao;
    evento.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
    comp.eventos().Iniciais().Gerar();
    // Compared before AssinarEventos, which puts the signature into this same text.
    EXPECT_EQ(evento.XML(), golden(QStringLiteral("evtInfoEmpregador-exclusao.xml")));
    ASSERT_NO_THROW(comp.quillon.AssinarEventos());
    EXPECT_TRUE(evento.XML().contains(QStringLiteral("<Signature ")));
    EXPECT_TRUE(evento.ErroValidacao().isEmpty());
}

// An exclusion without its start is written with an alert and refused by
// the schema when the component signs its events: nothing is saved.
TEST(PayrollS1000, ARefusedEventStopsTheSigningBeforeAnyFile)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ComponenteFolha comp;
    // ComponenteFolha turns this off; it is turned on again because the test is about files that
    // must not appear.
    comp.quillon.Configuracoes().Geral().SetSalvar(true);
    comp.quillon.Configuracoes().Arquivos().SetPathQuillon(pasta.path());
    // The valid event is added before the refused one, and sequences 1 and 2 give them different
    // Ids. One bad event must stop the whole batch, including the good one ahead of it.
    auto& valido = comp.eventos().Iniciais().S1000().New().Evento<TevtInfoEmpregador>();
    IdentificarFolha(valido, 1);
    valido.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
    auto& vazio = comp.eventos().Iniciais().S1000().New().Evento<TevtInfoEmpregador>();
    IdentificarFolha(vazio, 2);
    vazio.ModoLancamento = TModoLancamento::mlExclusao;

    // No Gerar call comes first: AssinarEventos generates the events itself before it signs and
    // validates them.
    const QString mensagem = mensagemDaExcecao<EFisQuillonException>([&] { comp.quillon.AssinarEventos(); });
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Falha na validação dos dados do evento: "
                                                   "evtInfoEmpregador-v_S_01_02_00")))
        << mensagem.toStdString();
    // The exception's message names the event and its schema; the complete text goes down to the
    // element that was refused.
    EXPECT_TRUE(vazio.ErroValidacaoCompleto().contains(QStringLiteral("iniValid")))
        << vazio.ErroValidacaoCompleto().toStdString();
    // The missing start is written as an empty element and reported by an alert, and generation
    // goes on, which leaves the refusal to the schema.
    EXPECT_TRUE(TextoDoElemento(vazio.Gerador.ArquivoFormatoXML, QStringLiteral("idePeriodo")) == QStringLiteral("<iniValid/>"));
    EXPECT_TRUE(vazio.Alertas().contains(QStringLiteral("Nenhum valor informado")));
    // AllEntries counts folders as well as files, so even an empty subfolder made for the events
    // would fail this.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace fiscal::test
