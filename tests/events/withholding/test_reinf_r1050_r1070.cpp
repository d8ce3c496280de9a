/*
 * Tests of the two table events R-1050 (linked entities) and R-1070 (processes): which elements
 * they write, in which order and width, and which alerts they raise. Tabelas holds one component
 * of a chosen layout; its methods add an event to that component's list and fill it through an
 * overload of preencher. A test then changes single fields, has the XML written by gerar or
 * GerarXML, and compares fragments of the text and the alert list. The change has to come between
 * filling and writing. Most tests are a table of cases in which a fresh Tabelas is built for each
 * case, so nothing carries over from one case to the next.
 */
#include "fis_reinf_eventos.h"
#include "fis_reinf_r1050_r1070.h"
#include "reinf_r4000_teste.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills the identification shared by both events; only the sequence number differs, 40 for the
// process and 41 for the linked entity. The identification and contributor parts are passed
// separately because they are reached here as members of the concrete events. These values take
// part in the comparison with the stored documents, so changing one means changing those as well.
void identificarTabela(TReinfEvento& e, TIdeEvento& ide, TideContri& contri, int sequencial)
{
    e.Sequencial = sequencial;
    ide.ProcEmi = TprocEmi::peAplicEmpregador;
    ide.VerProc = QStringLiteral("v2_01_02");
    contri.TpInsc = TtpInsc::tiCNPJ;
    contri.NrInsc = QStringLiteral("12345678000195");
}

// A writ of mandamus valid from March to December 2024: an injunction with
// its suspension code and a judicial deposit without one, before the São
// Paulo court.
void preencher(TevtTabProcesso& e, TTipoOperacao modo = TTipoOperacao::toInclusao)
{
    identificarTabela(e, e.ideEvento, e.ideContri, 40);
    e.ModoLancamento = modo;
    TideProcesso& p = e.infoProcesso.ideProcesso;
    p.tpProc = TtpProc::tpJudicial;
    p.nrProc = QStringLiteral("00012345620245030001");
    p.IniValid = QStringLiteral("2024-03");
    p.FimValid = QStringLiteral("2024-12");
    p.indAutoria = TindAutoria::taContribuinte;
    // The suspension with a code must stay the first one: the test of suspension codes rewrites
    // Items(0) and expects its text right before indSusp 01.
    TinfoSuspCollectionItem& s1 = p.infoSusp.New();
    s1.codSusp = QStringLiteral("1");
    s1.indSusp = TindSusp::siLiminarMandadoSeguranca;
    s1.dtDecisao = QDate(2024, 2, 20);
    s1.indDeposito = TtpSimNao::tpNao;
    TinfoSuspCollectionItem& s2 = p.infoSusp.New();
    // codSusp is left unset on purpose here. The test of suspension codes counts exactly one
    // codSusp element when the first item has a valid code and none at all when it has not, which
    // holds only while this item writes none.
    s2.indSusp = TindSusp::siDepositoJudicialMontanteIntegral;
    s2.dtDecisao = QDate(2024, 3, 1);
    // The last suspension is the one with a deposit; the case of the administrative process looks
    // for the S value directly before the end of ideProcesso.
    s2.indDeposito = TtpSimNao::tpSim;
    p.DadosProcJud.UfVara = QStringLiteral("SP");
    p.DadosProcJud.codMunic = 3550308;
    p.DadosProcJud.idVara = QStringLiteral("12");
}

// An investment fund linked to the taxpayer from March 2024 on.
void preencher(TevtTabLig& e, TTipoOperacao modo = TTipoOperacao::toInclusao)
{
    identificarTabela(e, e.ideEvento, e.ideContri, 41);
    e.ModoLancamento = modo;
    TideEntLig& l = e.infoLig.ideEntLig;
    l.tpEntLig = TtpEntLig::telFundoInvestimento;
    // No end of validity is set, so an event filled this way has an open validity. The test of the
    // linked entity sets FimValid itself where it wants one.
    l.cnpjLig = QStringLiteral("11222333000181");
    l.IniValid = QStringLiteral("2024-03");
}

// The events live in the lists of comp, and processo and ligada return references into them, so a
// Tabelas must outlive the references taken from it. Calling one of them again adds a further
// event rather than returning the former.
struct Tabelas {
    Componente comp;
    explicit Tabelas(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    TReinfEventos& lista() { return comp.reinf.Eventos().ReinfEventos(); }
    TevtTabProcesso& processo(TTipoOperacao modo = TTipoOperacao::toInclusao)
    {
        TR1070CollectionItem& item = lista().R1070().New();
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a reference.
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR1070);
        preencher(item.evtTabProcesso(), modo);
        return item.evtTabProcesso();
    }
    TevtTabLig& ligada(TTipoOperacao modo = TTipoOperacao::toInclusao)
    {
        TR1050CollectionItem& item = lista().R1050().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR1050);
        preencher(item.evtTabLig(), modo);
        return item.evtTabLig();
    }
};

// Writes the event and hands back its text. A failed GerarXML is recorded but does not stop the
// test, so the caller's own checks still run on whatever XML() holds.
QString gerar(TReinfEvento& e)
{
    EXPECT_TRUE(e.GerarXML());
    return e.XML();
}

TEST(ReinfR1050R1070, DocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;
        TReinfSchema schema;
        // A builder instead of a ready event, because the same case is built once for each layout,
        // each time in a new Tabelas.
        std::function<TReinfEvento&(Tabelas&)> fazer;
    };
    // The lambdas spell out their return type to return the event itself by reference. Left to
    // deduction they would return a copy, and the std::function would then hand out a reference to
    // a temporary.
    const Caso casos[] = {
        {"evtTabProcesso-inclusao-v2_01_02.xml", TReinfSchema::schevtTabProcesso,
         [](Tabelas& t) -> TReinfEvento& { return t.processo(); }},
        {"evtTabProcesso-exclusao-v2_01_02.xml", TReinfSchema::schevtTabProcesso,
         [](Tabelas& t) -> TReinfEvento& { return t.processo(TTipoOperacao::toExclusao); }},
        {"evtTabLig-inclusao-v2_01_02.xml", TReinfSchema::schevt1050TabLig,
         [](Tabelas& t) -> TReinfEvento& { return t.ligada(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        for (const TVersaoReinf versao : {TVersaoReinf::v2_01_02, TVersaoReinf::v2_01_01}) {
            Tabelas t(versao);
            TReinfEvento& e = c.fazer(t);
            ASSERT_TRUE(e.GerarXML());
            // The stored documents carry the v2_01_02 layout, so only that run is compared byte
            // for byte. The v2_01_01 run still has to come out without alerts, take its signature
            // and pass the schema.
            if (versao == TVersaoReinf::v2_01_02) {
                EXPECT_EQ(e.XML().toUtf8(), golden(c.arquivo));
            }
            EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
            // SetXML comes after the comparison above, which is about the text as GerarXML left
            // it; the signature is then looked for in the text the event holds afterwards. The
            // streamed error text is evaluated only when the check fails, so it describes the
            // failure just raised.
            EXPECT_NO_THROW(e.SetXML(e.XML())) << e.ErroValidacaoCompleto().toStdString();
            EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature")));
            EXPECT_NO_THROW(e.Validar(c.schema)) << e.ErroValidacaoCompleto().toStdString();
        }
    }
}

// The component's walk writes, signs and validates the events of both lists.
TEST(ReinfR1050R1070, TheComponentsListsWriteSignAndValidateTheirEvents)
{
    Tabelas t;
    t.processo(TTipoOperacao::toAlteracao).infoProcesso.novaValidade().IniValid = QStringLiteral("2024-05");
    t.ligada(TTipoOperacao::toExclusao);
    EXPECT_NO_THROW(t.comp.reinf.Eventos().GerarXMLs());
    // Not throwing would also hold for a walk that skipped a list, so the signature is checked in
    // one event of each list.
    EXPECT_TRUE(t.lista().R1070().Items(0).evtTabProcesso().XML().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(t.lista().R1050().Items(0).evtTabLig().XML().contains(QStringLiteral("<Signature")));
}

TEST(ReinfR1050R1070, ProcessElementsFollowTheModeAndTheKindOfProcess)
{
    struct Caso {
        const char* nome;
        TTipoOperacao modo;
        std::function<void(TevtTabProcesso&)> mudar;
        // Fragments that span several elements also fix their order and that nothing stands
        // between them.
        QStringList presentes;
        // Bare names without angle brackets, so an opening, closing or empty element of that name
        // is caught alike.
        QStringList ausentes;
    };
    // A change that does nothing. The loop calls mudar in all cases, and calling an empty
    // std::function would throw.
    const auto nada = [](TevtTabProcesso&) {};
    const Caso casos[] = {
        {"a deletion names the process and its validity only", TTipoOperacao::toExclusao, nada,
         {"<exclusao><ideProcesso><tpProc>2</tpProc><nrProc>00012345620245030001</nrProc><iniValid>2024-03"
          "</iniValid><fimValid>2024-12</fimValid></ideProcesso></exclusao>"},
         {"indAutoria", "infoSusp", "dadosProcJud"}},
        {"a deletion with a new validity writes none", TTipoOperacao::toExclusao,
         [](TevtTabProcesso& e) { e.infoProcesso.novaValidade().IniValid = QStringLiteral("2024-05"); },
         {},
         {"novaValidade"}},
        {"an administrative process never writes its court", TTipoOperacao::toInclusao,
         [](TevtTabProcesso& e) { e.infoProcesso.ideProcesso.tpProc = TtpProc::tpAdministrativo; },
         {"<tpProc>1</tpProc>", "<indDeposito>S</indDeposito></infoSusp></ideProcesso>"},
         {"dadosProcJud", "ufVara", "idVara"}},
        {"a change moves the validity after the process", TTipoOperacao::toAlteracao,
         [](TevtTabProcesso& e) {
             // The braces give the start first and the end second, as the expected iniValid
             // 2024-05 and fimValid 2025-04 show.
             e.infoProcesso.novaValidade() = {QStringLiteral("2024-05"), QStringLiteral("2025-04")};
         },
         {"</dadosProcJud></ideProcesso><novaValidade><iniValid>2024-05</iniValid><fimValid>2025-04</fimValid>"
          "</novaValidade></alteracao>"},
         {}},
        {"a change without a new validity writes none", TTipoOperacao::toAlteracao, nada,
         {"</ideProcesso></alteracao>"},
         {"novaValidade"}},
        {"an inclusion never writes a new validity", TTipoOperacao::toInclusao,
         [](TevtTabProcesso& e) { e.infoProcesso.novaValidade().IniValid = QStringLiteral("2024-05"); },
         {"</ideProcesso></inclusao>"},
         {"novaValidade"}},
        {"a validity without end", TTipoOperacao::toInclusao,
         [](TevtTabProcesso& e) { e.infoProcesso.ideProcesso.FimValid.clear(); },
         {"<iniValid>2024-03</iniValid><indAutoria>1</indAutoria>"},
         {"fimValid"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Tabelas t;
        TevtTabProcesso& e = t.processo(c.modo);
        c.mudar(e);
        const QString xml = gerar(e);
        for (const QString& p : c.presentes)
            EXPECT_TRUE(xml.contains(p)) << p.toStdString() << "\n" << xml.toStdString();
        for (const QString& a : c.ausentes)
            EXPECT_FALSE(xml.contains(a)) << a.toStdString() << "\n" << xml.toStdString();
        // Elements left out because of the mode or the kind of process must not be reported as
        // missing values.
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

// Only a whole number above 0 is a suspension code; it goes out as 14
// characters.
TEST(ReinfR1050R1070, SuspensionCodesAreWrittenOnlyWhenTheyAreNumbersAboveZero)
{
    struct Caso {
        const char* codSusp;
        const char* escrito;  // nullptr: no codSusp
    };
    // The text is trimmed, checked to be a number above zero, padded with zeros on the left and
    // cut on the right. " 45 " gives twelve zeros and 45; the fifteen digits of "123456789012345"
    // lose the final 5; "000" is a number but not above zero, so nothing is written.
    const Caso casos[] = {
        {"0", nullptr},
        {"", nullptr},
        {"12a", nullptr},
        {"000", nullptr},
        {"-5", nullptr},
        {"123", "00000000000123"},
        {" 45 ", "00000000000045"},
        {"12345678901234", "12345678901234"},
        {"123456789012345", "12345678901234"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codSusp);
        Tabelas t;
        TevtTabProcesso& e = t.processo();
        e.infoProcesso.ideProcesso.infoSusp.Items(0).codSusp = QString::fromLatin1(c.codSusp);
        const QString xml = gerar(e);
        if (c.escrito) {
            // The count of one shows that the second suspension, which has no code, did not get an
            // element either.
            EXPECT_EQ(xml.count(QStringLiteral("<codSusp>")), 1);
            EXPECT_TRUE(xml.contains(QStringLiteral("<infoSusp><codSusp>") + QLatin1String(c.escrito) +
                                     QStringLiteral("</codSusp><indSusp>01</indSusp>")))
                << xml.toStdString();
        } else {
            EXPECT_FALSE(xml.contains(QStringLiteral("codSusp"))) << xml.toStdString();
        }
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

// The court's identifier is 2 characters up to v1_03_02 and 4 from v1_04_00.
TEST(ReinfR1050R1070, TheCourtIdentifierTakesTheWidthOfTheLayout)
{
    struct Caso {
        TVersaoReinf versao;
        const char* idVara;
        const char* escrito;
    };
    // Both sides of the change of width are tried, v1_03_02 and v1_04_00. Short values are padded
    // on the left, so "7" becomes "07" or "0007". Long ones keep their first characters after
    // trimming: " 123 " gives "12", not a blank and a 1.
    const Caso casos[] = {
        {TVersaoReinf::v1_03_00, "7", "07"},       {TVersaoReinf::v1_03_02, "7", "07"},
        {TVersaoReinf::v1_04_00, "7", "0007"},     {TVersaoReinf::v2_01_02, "7", "0007"},
        {TVersaoReinf::v1_03_02, " 123 ", "12"},   {TVersaoReinf::v2_01_01, "12345", "1234"},
        {TVersaoReinf::v1_05_01, "0012", "0012"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.idVara) + " in " + VersaoReinfToStr(c.versao).toStdString());
        Tabelas t(c.versao);
        TevtTabProcesso& e = t.processo();
        e.infoProcesso.ideProcesso.DadosProcJud.idVara = QString::fromLatin1(c.idVara);
        const QString xml = gerar(e);
        EXPECT_TRUE(xml.contains(QStringLiteral("<codMunic>3550308</codMunic><idVara>") + QLatin1String(c.escrito) +
                                 QStringLiteral("</idVara></dadosProcJud>")))
            << xml.toStdString();
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

TEST(ReinfR1050R1070, MoreThanFiftySuspensionsAreWrittenWithOneAlert)
{
    for (const int itens : {50, 51}) {
        SCOPED_TRACE(itens);
        Tabelas t;
        TevtTabProcesso& e = t.processo();
        TinfoSuspCollection& lista = e.infoProcesso.ideProcesso.infoSusp;
        // The filled event already has two suspensions, so 48 or 49 are added to reach the 50 and
        // 51 wanted.
        while (lista.Count() < itens) {
            TinfoSuspCollectionItem& s = lista.New();
            s.dtDecisao = QDate(2024, 1, 10);
        }
        gerar(e);
        // Fifty items are the most allowed without an alert. The limit is passed as 50 only for
        // the list of 51 and as 0 for the one that fits.
        conferirLista(e, "infoSusp", itens, itens > 50 ? 50 : 0, "Lista de Informações de Suspensão");
    }
}

// Missing required values are written empty and recorded; the document is
// written all the same.
TEST(ReinfR1050R1070, MissingRequiredValuesBecomeAlerts)
{
    Tabelas t;
    TevtTabProcesso& e = t.processo();
    e.infoProcesso.ideProcesso.nrProc.clear();
    e.infoProcesso.ideProcesso.DadosProcJud.UfVara.clear();
    const QString xml = gerar(e);
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpProc>2</tpProc><nrProc/><iniValid>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<dadosProcJud><ufVara/><codMunic>"))) << xml.toStdString();
    const QString a = alertas(e);
    // The alerts name the element by its path, so the slash before and the parenthesis after the
    // name keep a longer name from matching.
    EXPECT_TRUE(a.contains(QStringLiteral("/nrProc(")) && a.contains(QStringLiteral("/ufVara("))) << a.toStdString();
    // Two values were cleared, so exactly two alerts: neither is reported twice and nothing else
    // in the event raises one.
    EXPECT_EQ(e.Gerador.ListaDeAlertas.size(), 2) << a.toStdString();
}

TEST(ReinfR1050R1070, LinkedEntityElementsFollowTheMode)
{
    struct Caso {
        const char* nome;
        TTipoOperacao modo;
        // Whether a new validity is filled in, also for the modes that must leave it out of the
        // document.
        bool novaValidade;
        QStringList presentes;
        QStringList ausentes;
    };
    const Caso casos[] = {
        {"a deletion writes no kind of entity", TTipoOperacao::toExclusao, true,
         {"<infoLig><exclusao><ideEntLig><cnpjLig>11222333000181</cnpjLig><iniValid>2024-03</iniValid>"
          "<fimValid>2024-12</fimValid></ideEntLig></exclusao></infoLig>"},
         {"tpEntLig", "novaValidade"}},
        {"an inclusion never writes a new validity", TTipoOperacao::toInclusao, true,
         {"<inclusao><ideEntLig><tpEntLig>3</tpEntLig><cnpjLig>"}, {"novaValidade"}},
        {"a change writes its new validity", TTipoOperacao::toAlteracao, true,
         {"<alteracao><ideEntLig><tpEntLig>3</tpEntLig>",
          "</ideEntLig><novaValidade><iniValid>2024-06</iniValid></novaValidade></alteracao>"},
         {}},
        {"a change without a new validity", TTipoOperacao::toAlteracao, false,
         {"<fimValid>2024-12</fimValid></ideEntLig></alteracao>"}, {"novaValidade"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Tabelas t;
        TevtTabLig& e = t.ligada(c.modo);
        // Replaces the kind set by preencher; the cases that write the kind expect this one as 3.
        e.infoLig.ideEntLig.tpEntLig = TtpEntLig::telClubeInvestimento;
        e.infoLig.ideEntLig.FimValid = QStringLiteral("2024-12");
        // When the flag is false novaValidade() is not called at all, so that case covers an event
        // on which it was never asked for. Only the start is set, which is why the expected
        // novaValidade has no fimValid.
        if (c.novaValidade)
            e.infoLig.novaValidade().IniValid = QStringLiteral("2024-06");
        const QString xml = gerar(e);
        for (const QString& p : c.presentes)
            EXPECT_TRUE(xml.contains(p)) << p.toStdString() << "\n" << xml.toStdString();
        for (const QString& a : c.ausentes)
            EXPECT_FALSE(xml.contains(a)) << a.toStdString() << "\n" << xml.toStdString();
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

// Where the Part and the official schema disagree the writer follows the
// schema: a process of kind 3 is refused naming it, and a court left blank
// is written as zeros with an alert.
TEST(ReinfR1050R1070, TheWriterFollowsTheOfficialSchema)
{
    struct Caso {
        const char* nome;
        std::function<void(TevtTabProcesso&)> mudar;
        // Empty means the document is accepted without remark. The first member is the text of a
        // refusal, the second that of an alert, so an alert alone needs nullptr in front.
        TEsperadoEsquema esperado;
    };
    const Caso casos[] = {
        {"a judicial process", [](TevtTabProcesso&) {}, {}},
        {"a process of kind 3", [](TevtTabProcesso& e) { e.infoProcesso.ideProcesso.tpProc = TtpProc::tpSemProcesso; },
         {"O processo 00012345620245030001 tem o tipo 3, que o leiaute do EFD-Reinf não aceita"}},
        {"a blank court", [](TevtTabProcesso& e) { e.infoProcesso.ideProcesso.DadosProcJud.idVara = QStringLiteral("  "); },
         {nullptr, "idVara(Identificação da Vara) - Nenhum valor informado: escrito como zeros"}},
    };
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_01, TVersaoReinf::v2_01_02}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " in " + VersaoReinfToStr(versao).toStdString());
            Tabelas t(versao);
            TevtTabProcesso& e = t.processo();
            c.mudar(e);
            ConferirEsquema(e, c.esperado);
            // Only the blank court passes this condition. Its two blanks become four zeros, the
            // width of the court in both layouts tried here.
            if (!c.esperado.recusa && c.esperado.alerta)
                EXPECT_TRUE(e.XML().contains(QStringLiteral("<idVara>0000</idVara>"))) << e.XML().toStdString();
        }
    }
}

}  // namespace
