/*
 * Builds R-4080, R-4040 and R-9000 events inside a real component, has them generate their XML,
 * and checks the text, the alerts, the signature and the official schemas. The overloads of
 * preencher supply one complete sample per event; Serie adds such a sample to the component's
 * lists and hands back a reference to it, which a test then alters before generating. The text
 * comes from GerarXML and the alerts from the event's Gerador, so both are looked at after
 * generation. The tables of cases build a fresh Serie for each round, which keeps items and alerts
 * of one case out of the next.
 */
#include "fis_reinf_eventos.h"
#include "fis_reinf_r4040_r4080.h"
#include "fis_reinf_r9000.h"
#include "reinf_r4000_teste.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A cleaning company's receipt from one customer, part of whose income tax
// a lawsuit suspends.
void preencher(TevtRetRec& e)
{
    identificar(e, 80);
    e.ideEstab.nrInscEstab = QStringLiteral("12345678000195");
    // The references f, rend, rec and p point into the event itself, and New() appends the item it
    // returns, so filling them fills e. With a copy, the event would stay empty.
    r4080::TideFont& f = e.ideEstab.ideFont;
    f.cnpjFont = QStringLiteral("98765432000198");
    r4080::TideRendCollectionItem& rend = f.ideRend.New();
    rend.natRend = QStringLiteral("20001");
    rend.observ = QStringLiteral("Limpeza predial");
    r4080::TinfoRecCollectionItem& rec = rend.infoRec.New();
    rec.dtFG = QDate(2024, 3, 12);
    // The amounts are given in cents: 1000000 is 10000,00, and the 15000 of vlrIR, which is 1.5%
    // of it, appears in the expected XML as 150,00.
    rec.vlrBruto = reais(1000000);
    rec.vlrBaseIR = reais(1000000);
    rec.vlrIR = reais(15000);
    // This note differs from the income's own note above, so that a test can tell which of the two
    // observ elements was written.
    rec.observ = QStringLiteral("Nota 55");
    TinfoProcRetIR& p = rec.infoProcRet.New();
    p.tpProcRet = TtpProc::tpJudicial;
    p.nrProcRet = QStringLiteral("00012345620245030001");
    p.codSusp = QStringLiteral("7");
    p.vlrBaseSuspIR = reais(200000);
    // The tax not withheld follows the same 1.5% rate on the suspended base: 2000,00 gives 30,00.
    p.vlrNIR = reais(3000);
}

// A payment to a beneficiary nobody could identify, with a deposit in an
// administrative process.
void preencher(TevtBenefNId& e)
{
    identificar(e, 81);
    e.ideEstab.nrInscEstab = QStringLiteral("12345678000195");
    // The tests of the older layout rely on this value and on dtEscrCont being filled: their
    // absence from the XML then comes from the version and not from an empty field.
    e.ideEstab.ideEvtAdic = QStringLiteral("AD01");
    r4040::TideNatCollectionItem& nat = e.ideEstab.ideNat.New();
    nat.natRend = QStringLiteral("19001");
    r4040::TinfoPgtoCollectionItem& p = nat.infoPgto.New();
    p.dtFG = QDate(2024, 3, 8);
    // The three amounts belong together: 13076,92 of base at 35% gives 4576,92 of tax, and the
    // base less the tax leaves the 8500,00 paid. Tests quote the tax literally, so a change here
    // must reach them too.
    p.vlrLiq = reais(850000);
    p.vlrBaseIR = reais(1307692);
    p.vlrIR = reais(457692);
    p.dtEscrCont = QDate(2024, 3, 31);
    p.descr = QStringLiteral("Pagamento sem beneficiario identificado");
    TinfoProcRetIR& proc = p.infoProcRet.New();
    // Neither tpProcRet nor codSusp is set for this process, so both keep the values the item was
    // created with.
    proc.nrProcRet = QStringLiteral("12345678901234567");
    proc.vlrDepIR = reais(10000);
}

// The exclusion of a February R-4010.
void preencher(TevtExclusao& e)
{
    // This number ends the event's Id as five digits, 00090, and the signing test compares the
    // whole Id; changing it breaks that test.
    e.Sequencial = 90;
    e.ideEvento.ProcEmi = TprocEmi::peAplicEmpregador;
    e.ideEvento.VerProc = QStringLiteral("v2_01_02");
    e.ideContri.NrInsc = QStringLiteral("12345678000195");
    // The values are assigned by position: tpEvento, nrRecEvt, perApur. All three are strings, so
    // swapping two of them would still compile.
    e.infoExclusao = {QStringLiteral("R-4010"), QStringLiteral("12345-01-2024-0001-1"), QStringLiteral("2024-02")};
}

// Owns one component and fills its event lists on request. Each call of recebimento,
// naoIdentificado or exclusao appends another item, and the reference returned points into the
// component, so the Serie must outlive it. Calling one of them twice gives two events, not the
// same one again.
struct Serie {
    Componente comp;
    explicit Serie(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    TReinfEventos& lista() { return comp.reinf.Eventos().ReinfEventos(); }
    TevtRetRec& recebimento()
    {
        TR4080CollectionItem& item = lista().R4080().New();
        // The list must have given the new item its own event type; this is checked before the
        // sample data goes in.
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR4080);
        preencher(item.evtRetRec());
        return item.evtRetRec();
    }
    TevtBenefNId& naoIdentificado()
    {
        TR4040CollectionItem& item = lista().R4040().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR4040);
        preencher(item.evtBenefNId());
        return item.evtBenefNId();
    }
    TevtExclusao& exclusao()
    {
        TR9000CollectionItem& item = lista().R9000().New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR9000);
        preencher(item.evtExclusao());
        return item.evtExclusao();
    }
};

// Generates the event and returns the XML it then holds. A false result is recorded as a failure
// without stopping, so the caller's comparisons still run and show the text.
QString gerar(TReinfEvento& e)
{
    EXPECT_TRUE(e.GerarXML());
    return e.XML();
}

// Looks for plain pieces of text. A piece holding neighbouring tags also fixes their order and
// that nothing stands between them: "</vlrIR><infoProcRet>" fails as soon as an observ comes in
// between.
void conferir(const QString& xml, const QStringList& presentes, const QStringList& ausentes)
{
    for (const QString& p : presentes)
        EXPECT_TRUE(xml.contains(p)) << p.toStdString() << "\n" << xml.toStdString();
    for (const QString& a : ausentes)
        EXPECT_FALSE(xml.contains(a)) << a.toStdString() << "\n" << xml.toStdString();
}

TEST(ReinfR4040R9000, DocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;
        TReinfSchema schema;
        std::function<TReinfEvento&(Serie&)> fazer;
    };
    const Caso casos[] = {
        {"evtRetRec-v2_01_02.xml", TReinfSchema::schevt4080RetencaoRecebimento,
         [](Serie& s) -> TReinfEvento& { return s.recebimento(); }},
        {"evtBenefNId-v2_01_02.xml", TReinfSchema::schevt4040PagtoBenefNaoIdentificado,
         [](Serie& s) -> TReinfEvento& { return s.naoIdentificado(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Both layouts must pass their schemas, but the golden files hold the v2_01_02 text, so
        // the byte comparison is limited to that version.
        for (const TVersaoReinf versao : {TVersaoReinf::v2_01_02, TVersaoReinf::v2_01_01}) {
            Serie s(versao);
            TReinfEvento& e = c.fazer(s);
            ASSERT_TRUE(e.GerarXML());
            if (versao == TVersaoReinf::v2_01_02) {
                // Compared as bytes, so encoding and line breaks count as well. It has to come
                // before SetXML below, after which the event is expected to hold a signed text.
                EXPECT_EQ(e.XML().toUtf8(), golden(c.arquivo));
            }
            EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
            EXPECT_NO_THROW(e.SetXML(e.XML())) << e.ErroValidacaoCompleto().toStdString();
            EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature")));
            // Validation comes last because it is the signed document that must satisfy the
            // schema.
            EXPECT_NO_THROW(e.Validar(c.schema)) << e.ErroValidacaoCompleto().toStdString();
        }
    }
}

// The exclusion is signed by its own writer: the text written is the
// golden one, and what the event holds is that text signed.
TEST(ReinfR4040R9000, TheExclusionIsSignedWhenItsWriterReturns)
{
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_02, TVersaoReinf::v2_01_01}) {
        SCOPED_TRACE(VersaoReinfToStr(versao).toStdString());
        Serie s(versao);
        TevtExclusao& e = s.exclusao();
        ASSERT_TRUE(e.GerarXML());
        if (versao == TVersaoReinf::v2_01_02) {
            // Gerador keeps the text as it was written, before the signature; XML already holds
            // the signed one, so it could not be compared with this golden file.
            EXPECT_EQ(e.Gerador.ArquivoFormatoXML.toUtf8(), golden("evtExclusao-R-4010-v2_01_02.xml"));
        }
        EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature")));
        EXPECT_EQ(e.XML(), e.XMLAssinado);
        // The Id is put together from a 1, the first eight digits of NrInsc padded with zeros to
        // fourteen, the date and time 20240305140709, and Sequencial as 00090. It can be a
        // constant here only while the component's clock gives a fixed time.
        EXPECT_EQ(e.Id, QStringLiteral("ID1123456780000002024030514070900090"));
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
        EXPECT_NO_THROW(e.Validar(TReinfSchema::schevtExclusao)) << e.ErroValidacaoCompleto().toStdString();
    }
}

TEST(ReinfR4040R9000, ExclusionFieldsFollowTheirSizes)
{
    struct Caso {
        const char* nome;
        std::function<void(TinfoExclusao&)> mudar;
        const char* escrito;
        const char* alerta;  // nullptr: none
    };
    // The last two cases show that a bad value is still written and only adds an alert: R4010 has
    // five characters where R-4010 has six, and an empty receipt becomes an empty element.
    const Caso casos[] = {
        {"a month", [](TinfoExclusao&) {}, "<perApur>2024-02</perApur>", nullptr},
        {"a date", [](TinfoExclusao& i) { i.perApur = QStringLiteral("2024-02-15"); }, "<perApur>2024-02-15</perApur>",
         nullptr},
        {"a code of another length", [](TinfoExclusao& i) { i.tpEvento = QStringLiteral("R4010"); },
         "<tpEvento>R4010</tpEvento>", "/tpEvento() - Tamanho menor que o mínimo permitido [R4010]."},
        {"no receipt", [](TinfoExclusao& i) { i.nrRecEvt.clear(); }, "<nrRecEvt/>",
         "/nrRecEvt() - Nenhum valor informado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Serie s;
        TevtExclusao& e = s.exclusao();
        c.mudar(e.infoExclusao);
        // What is written, before signing; a schema refusal does not stop it.
        try {
            // The return value is ignored on purpose, since the checks below read what the
            // generator wrote. An exception of another type is not caught and fails the test.
            e.GerarXML();
        } catch (const EFisReinfException&) {
        }
        EXPECT_TRUE(e.Gerador.ArquivoFormatoXML.contains(QLatin1String(c.escrito)))
            << e.Gerador.ArquivoFormatoXML.toStdString();
        if (!c.alerta) {
            EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
            // Cases without an alert end here; the checks below need exactly one entry in the
            // list.
            continue;
        }
        ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 1) << alertas(e).toStdString();
        // Only the end is compared, because the alert starts with further text that the table
        // leaves out. The text has accented letters, hence the decoding from UTF-8.
        EXPECT_TRUE(e.Gerador.ListaDeAlertas[0].endsWith(QString::fromUtf8(c.alerta)))
            << e.Gerador.ListaDeAlertas[0].toStdString();
    }
}

// A failure inside the exclusion reaches the caller with its own message;
// the other events name their Id first.
TEST(ReinfR4040R9000, AFailureInsideTheExclusionKeepsItsMessage)
{
    Serie s;
    // Generating an event asks this clock for the time, so a clock that throws makes GerarXML fail
    // from within. The exception thrown is an EFisException, while the caller is expected to
    // receive an EFisReinfException.
    s.comp.reinf.SetRelogio([]() -> QDateTime { throw EFisException(QStringLiteral("boom")); });
    try {
        s.exclusao().GerarXML();
        ADD_FAILURE() << "no failure";
    } catch (const EFisReinfException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("boom"));
    }
    try {
        s.recebimento().GerarXML();
        ADD_FAILURE() << "no failure";
    } catch (const EFisReinfException& e) {
        // Nothing stands between "ID: " and the line break because the clock failed before the
        // event had an Id.
        EXPECT_EQ(e.message(), QStringLiteral("ID: \r\n boom"));
    }
}

TEST(ReinfR4040R9000, ReceiptElementsFollowTheirValuesAndTheLayout)
{
    struct Caso {
        const char* nome;
        TVersaoReinf versao;
        std::function<void(TevtRetRec&)> mudar;
        QStringList presentes;
        QStringList ausentes;
    };
    // Reaches the one receipt that preencher creates. It needs that item to exist, so the case
    // that clears ideRend does not use it.
    const auto rec = [](TevtRetRec& e) -> r4080::TinfoRecCollectionItem& {
        return e.ideEstab.ideFont.ideRend.Items(0).infoRec.Items(0);
    };
    const Caso casos[] = {
        {"zero amounts are written", TVersaoReinf::v2_01_02,
         [rec](TevtRetRec& e) { rec(e).vlrBruto = rec(e).vlrBaseIR = rec(e).vlrIR = Currency(); },
         {"<dtFG>2024-03-12</dtFG><vlrBruto>0,00</vlrBruto><vlrBaseIR>0,00</vlrBaseIR><vlrIR>0,00</vlrIR>"},
         {}},
        {"a source without income", TVersaoReinf::v2_01_02,
         [](TevtRetRec& e) { e.ideEstab.ideFont.ideRend.Clear(); },
         {"<ideFont><cnpjFont>98765432000198</cnpjFont></ideFont></ideEstab>"},
         {"ideRend"}},
        {"before v2_01_02 only the income's note", TVersaoReinf::v2_01_01, [](TevtRetRec&) {},
         {"<natRend>20001</natRend><observ>Limpeza predial</observ>", "<vlrIR>150,00</vlrIR><infoProcRet>"},
         {"Nota 55"}},
        {"in v2_01_02 both notes", TVersaoReinf::v2_01_02, [](TevtRetRec&) {},
         {"<observ>Limpeza predial</observ>", "<vlrIR>150,00</vlrIR><observ>Nota 55</observ><infoProcRet>"},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Serie s(c.versao);
        TevtRetRec& e = s.recebimento();
        c.mudar(e);
        // The change has to be made before this call, since the XML is built from the fields as
        // they stand at that moment.
        conferir(gerar(e), c.presentes, c.ausentes);
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
}

TEST(ReinfR4040R9000, UnidentifiedPaymentElementsFollowTheirValuesAndTheLayout)
{
    const auto pgto = [](TevtBenefNId& e) -> r4040::TinfoPgtoCollectionItem& {
        return e.ideEstab.ideNat.Items(0).infoPgto.Items(0);
    };
    {
        SCOPED_TRACE("zero amounts");
        Serie s;
        TevtBenefNId& e = s.naoIdentificado();
        // Unlike in R-4080, zero amounts are not all written: the base stays as 0,00 while vlrLiq
        // and vlrIR disappear. The absent pieces are bare names, so they match an opening as well
        // as a closing tag.
        pgto(e).vlrLiq = pgto(e).vlrBaseIR = pgto(e).vlrIR = Currency();
        conferir(gerar(e), {"<dtFG>2024-03-08</dtFG><vlrBaseIR>0,00</vlrBaseIR><dtEscrCont>"}, {"vlrLiq", "vlrIR"});
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << alertas(e).toStdString();
    }
    {
        SCOPED_TRACE("no description");
        Serie s;
        TevtBenefNId& e = s.naoIdentificado();
        pgto(e).descr.clear();
        // An empty description is not dropped: the element is written empty in its place, and one
        // alert reports it.
        conferir(gerar(e), {"<dtEscrCont>2024-03-31</dtEscrCont><descr/><infoProcRet>"}, {});
        ASSERT_EQ(e.Gerador.ListaDeAlertas.size(), 1) << alertas(e).toStdString();
        EXPECT_TRUE(e.Gerador.ListaDeAlertas[0].endsWith(QStringLiteral("/descr() - Nenhum valor informado.")));
    }
    {
        SCOPED_TRACE("before v2_01_02");
        Serie s(TVersaoReinf::v2_01_01);
        TevtBenefNId& e = s.naoIdentificado();
        conferir(gerar(e),
                 {"<nrInscEstab>12345678000195</nrInscEstab><ideNat>",
                  "<vlrIR>4576,92</vlrIR><descr>Pagamento sem beneficiario identificado</descr>"},
                 {"ideEvtAdic", "dtEscrCont"});
    }
}

// The natures of income an establishment takes are what the layout's schema
// allows: 3 in v2_01_02, 2 before.
TEST(ReinfR4040R9000, ListsLongerThanTheLayoutAreWrittenWithOneAlert)
{
    const char* const pagamentos = "Informações de pagamentos a beneficiários não indentificados";
    const char* const processos =
        "Informações de processos relacionados a não retenção de tributos ou a depósitos judiciais";
    // Cases go in pairs around each limit: maximo is 0 at the limit itself and equals the limit
    // one item beyond it, as with 3 and then 4 ideNat in v2_01_02.
    struct Caso {
        const char* tag;
        TVersaoReinf versao;
        int itens;
        int maximo;  // 0: no alert
        const char* descricao;
        std::function<TReinfEvento&(Serie&, int)> fazer;
    };
    const auto naturezas = [](Serie& s, int n) -> TReinfEvento& {
        auto& e = s.naoIdentificado();
        // The sample already brings one item, so the loop only tops the list up: for 4 it adds 3.
        // The other builders below count in the same way.
        while (e.ideEstab.ideNat.Count() < n)
            e.ideEstab.ideNat.New().natRend = QStringLiteral("19009");
        return e;
    };
    const auto pgtos = [](Serie& s, int n) -> TReinfEvento& {
        auto& e = s.naoIdentificado();
        auto& lista = e.ideEstab.ideNat.Items(0).infoPgto;
        while (lista.Count() < n)
            lista.New().descr = QStringLiteral("Outro");
        return e;
    };
    const auto procs4040 = [](Serie& s, int n) -> TReinfEvento& {
        auto& e = s.naoIdentificado();
        // The list is bound by reference; the loop must grow the event's own list for its count to
        // reach n.
        auto& lista = e.ideEstab.ideNat.Items(0).infoPgto.Items(0).infoProcRet;
        while (lista.Count() < n)
            lista.New().nrProcRet = QStringLiteral("12345678901234567");
        return e;
    };
    const auto rendimentos = [](Serie& s, int n) -> TReinfEvento& {
        auto& e = s.recebimento();
        while (e.ideEstab.ideFont.ideRend.Count() < n)
            e.ideEstab.ideFont.ideRend.New().natRend = QStringLiteral("20002");
        return e;
    };
    const auto recebimentos = [](Serie& s, int n) -> TReinfEvento& {
        auto& e = s.recebimento();
        auto& lista = e.ideEstab.ideFont.ideRend.Items(0).infoRec;
        while (lista.Count() < n)
            lista.New().dtFG = QDate(2024, 3, 1);
        return e;
    };
    const TVersaoReinf v2 = TVersaoReinf::v2_01_02;
    const TVersaoReinf v1 = TVersaoReinf::v2_01_01;
    const Caso casos[] = {
        {"ideNat", v2, 3, 0, pagamentos, naturezas},
        {"ideNat", v2, 4, 3, pagamentos, naturezas},
        {"ideNat", v1, 2, 0, pagamentos, naturezas},
        {"ideNat", v1, 3, 2, pagamentos, naturezas},
        {"infoPgto", v2, 31, 0, pagamentos, pgtos},
        {"infoPgto", v2, 32, 31, pagamentos, pgtos},
        {"infoProcRet", v2, 50, 0, processos, procs4040},
        {"infoProcRet", v2, 51, 50, processos, procs4040},
        {"ideRend", v2, 100, 0, "Identificação do rendimento", rendimentos},
        {"ideRend", v2, 101, 100, "Identificação do rendimento", rendimentos},
        {"infoRec", v2, 999, 0, "Informações relativas ao recebimento do rendimento", recebimentos},
        {"infoRec", v2, 1000, 999, "Informações relativas ao recebimento do rendimento", recebimentos},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.itens) + " in " +
                     VersaoReinfToStr(c.versao).toStdString());
        Serie s(c.versao);
        TReinfEvento& e = c.fazer(s, c.itens);
        // A list over its limit must still generate successfully, which gerar checks; its returned
        // text is not needed here.
        gerar(e);
        conferirLista(e, c.tag, c.itens, c.maximo, c.descricao);
    }
}

// The component's walk writes, signs and validates the three kinds.
TEST(ReinfR4040R9000, TheComponentsListsWriteSignAndValidateTheirEvents)
{
    Serie s;
    s.recebimento();
    s.naoIdentificado();
    s.exclusao();
    EXPECT_NO_THROW(s.comp.reinf.Eventos().GerarXMLs());
    EXPECT_TRUE(s.lista().R4080().Items(0).evtRetRec().XML().contains(QStringLiteral("<Signature")));
    EXPECT_TRUE(s.lista().R4040().Items(0).evtBenefNId().XML().contains(QStringLiteral("<Signature")));
    const QString exclusao = s.lista().R9000().Items(0).evtExclusao().XML();
    // The exclusion signs itself while being written, so the walk over the lists must not sign it
    // once more. Counting closing tags shows a second signature, which a mere search for the text
    // would miss.
    EXPECT_EQ(exclusao.count(QStringLiteral("</Signature>")), 1);
}

}  // namespace
