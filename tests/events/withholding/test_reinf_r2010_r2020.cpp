/*
 * Tests of the events R-2010 (services taken) and R-2020 (services provided), which share their
 * part about invoices, withholding and lawsuits. Eventos makes and fills either event through its
 * own collection, and the servicos overloads reach the shared part, so one change can be applied
 * to both. The tests change the filled event, call GerarXML and check text and alerts. SetXML
 * follows only after GerarXML, since it is given the text just written; it signs and validates,
 * and raises an exception when the schema refuses the document.
 */
#include "fis_reinf_rotulos.h"
#include "reinf_servicos_teste.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {

// Reads a stored document as raw bytes, so line ends and encoding count in the comparison. If the
// file cannot be opened it records a failure naming it and returns an empty array; ADD_FAILURE is
// used because it also works in a function that returns a value.
QByteArray golden(const char* nome)
{
    QFile f(fiscal::test::testDataPath(QStringLiteral("events/withholding/") + QLatin1String(nome)));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << nome;
        return {};
    }
    return f.readAll();
}

// The provider's block of one event and the customer's block of the other both bind to
// TServicosRetencao, so code written against that type serves the two events.
TServicosRetencao& servicos(TevtServTom& e) { return e.infoServTom.ideEstabObra.idePrestServ; }
TServicosRetencao& servicos(TevtServPrest& e) { return e.infoServPrest.ideEstabPrest.ideTomador; }

// Either event, made through its collection and filled as above.
struct Eventos {
    // Must stay declared before the collections: members are initialised in the order of
    // declaration, and both collections are given a pointer to comp.reinf. It is also destroyed
    // after them.
    Componente comp;
    TR2010Collection r2010{&comp.reinf};
    TR2020Collection r2020{&comp.reinf};
    explicit Eventos(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    TevtServTom& tomados()
    {
        TR2010CollectionItem& item = r2010.New();
        // As a function that returns a reference cannot use ASSERT, a wrong type is recorded and
        // the event is filled all the same.
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2010);
        preencher(item.evtServTom());
        return item.evtServTom();
    }
    TevtServPrest& prestados()
    {
        TR2020CollectionItem& item = r2020.New();
        EXPECT_EQ(item.TipoEvento, reinf::TTipoEvento::teR2020);
        preencher(item.evtServPrest());
        return item.evtServPrest();
    }
};

// Runs f and returns the text of the exception it raises. The exception type is named by the
// caller and the callable is deduced. Another type of exception is not caught here and reaches the
// test framework; if nothing is raised, a failure is recorded and the result is empty.
template <typename Excecao, typename F>
QString mensagemDe(F&& f)
{
    try {
        f();
    } catch (const Excecao& e) {
        return QString::fromUtf8(e.what());
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

TEST(ReinfServicos, DocumentsAreTheExpectedOnesAndPassTheOfficialSchemas)
{
    struct Caso {
        const char* arquivo;
        TVersaoReinf versao;
        bool prestados;
        bool retificacao;
    };
    // The v2_01_01 rows reuse the v2_01_02 files; the expected text is adapted in the loop.
    const Caso casos[] = {
        {"evtServTom-v2_01_02.xml", TVersaoReinf::v2_01_02, false, false},
        {"evtServTom-retificacao-v2_01_02.xml", TVersaoReinf::v2_01_02, false, true},
        {"evtServTom-v2_01_02.xml", TVersaoReinf::v2_01_01, false, false},
        {"evtServPrest-obra-v2_01_02.xml", TVersaoReinf::v2_01_02, true, false},
        {"evtServPrest-obra-v2_01_02.xml", TVersaoReinf::v2_01_01, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + (c.versao == TVersaoReinf::v2_01_01 ? " v2_01_01" : ""));
        Eventos ev(c.versao);
        TReinfEvento* evento = nullptr;
        if (c.prestados) {
            evento = &ev.prestados();
        } else {
            TevtServTom& tom = ev.tomados();
            // The receipt is set for the original event too, so the comparison also covers that a
            // receipt is written only when the event is a rectification.
            tom.ideEvento.NrRecibo = QStringLiteral("12345-01-2024-0001-1");
            if (c.retificacao)
                tom.ideEvento.indRetif = TIndRetificacao::trRetificacao;
            evento = &tom;
        }
        ASSERT_TRUE(evento->GerarXML());
        // The layout changes the namespace only.
        QByteArray esperado = golden(c.arquivo);
        // The slash and the closing quote limit the replacement to the end of the namespace; the
        // same version text elsewhere in the document would stay as it is and show up as a
        // difference.
        if (c.versao == TVersaoReinf::v2_01_01)
            esperado.replace("/v2_01_02\"", "/v2_01_01\"");
        // Compared before SetXML, so that the check is about the text GerarXML produced.
        EXPECT_EQ(evento->XML().toUtf8(), esperado);
        EXPECT_TRUE(evento->Gerador.ListaDeAlertas.isEmpty())
            << evento->Gerador.ListaDeAlertas.join(u'\n').toStdString();
        EXPECT_NO_THROW(evento->SetXML(evento->XML())) << evento->ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(evento->XML().contains(QStringLiteral("<Signature")));
    }
}

TEST(ReinfServicos, OptionalElementsFollowTheirValues)
{
    struct Caso {
        const char* nome;
        std::function<void(TevtServTom&)> mudar;
        QStringList presentes;
        QStringList ausentes;
    };
    // The expected fragments include the neighbours of the element in question, so they show both
    // that it is gone and that nothing took its place. The forbidden names are mostly bare, which
    // makes "codSusp" match any element whose name begins with it.
    const Caso casos[] = {
        {"totals",
         [](TevtServTom& e) {
             TidePrestServ& p = e.infoServTom.ideEstabObra.idePrestServ;
             // The raw value counts ten-thousandths: 12345000 is 1234.5 and is written as 1234,50.
             p.vlrTotalBruto = Currency::fromRaw(12345000);
             // A zero is not treated alike in all totals: this one is still written as 0,00, while
             // the three set to zero below are left out.
             p.vlrTotalRetPrinc = Currency();
             p.vlrTotalRetAdic = Currency();
             p.vlrTotalNRetPrinc = Currency();
             p.vlrTotalNRetAdic = Currency();
         },
         {"<cnpjPrestador>11222333000181</cnpjPrestador><vlrTotalBruto>1234,50</vlrTotalBruto><vlrTotalBaseRet>"
          "1500,00</vlrTotalBaseRet><vlrTotalRetPrinc>0,00</vlrTotalRetPrinc><indCPRB>0</indCPRB><nfs>"},
         {"vlrTotalRetAdic", "vlrTotalNRetPrinc", "vlrTotalNRetAdic"}},
        {"no invoices", [](TevtServTom& e) { servicos(e).nfs.Clear(); },
         {"<vlrTotalNRetAdic>2,00</vlrTotalNRetAdic><indCPRB>0</indCPRB><infoProcRetPr>"},
         {"<nfs>"}},
        {"invoice without kinds", [](TevtServTom& e) { servicos(e).nfs.Items(0).infoTpServ.Clear(); },
         {"<vlrBruto>1000,00</vlrBruto></nfs><nfs>"},
         {}},
        {"obs of blanks", [](TevtServTom& e) { servicos(e).nfs.Items(1).obs = QStringLiteral("   "); },
         {"<vlrBruto>500,00</vlrBruto><infoTpServ>"},
         {"<obs"}},
        {"no suspension code", [](TevtServTom& e) { servicos(e).infoProcRetPr.Items(0).codSuspPrinc = 0; },
         {"<nrProcRetPrinc>00012345620245030001</nrProcRetPrinc><valorPrinc>10,00</valorPrinc>"},
         {"codSusp"}},
        {"original with a receipt",
         [](TevtServTom& e) { e.ideEvento.NrRecibo = QStringLiteral("12345-01-2024-0001-1"); },
         {"<indRetif>1</indRetif><perApur>2024-03</perApur>"},
         {"nrRecibo"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Eventos ev;
        TevtServTom& e = ev.tomados();
        c.mudar(e);
        ASSERT_TRUE(e.GerarXML());
        for (const QString& s : c.presentes)
            EXPECT_TRUE(e.XML().contains(s)) << s.toStdString() << "\n" << e.XML().toStdString();
        for (const QString& s : c.ausentes)
            EXPECT_FALSE(e.XML().contains(s)) << s.toStdString();
        EXPECT_TRUE(e.Gerador.ListaDeAlertas.isEmpty()) << e.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    }
}

TEST(ReinfServicos, ListsPastTheirLimitAreWrittenWholeWithOneAlert)
{
    using Encher = std::function<void(TServicosRetencao&, int)>;
    // One kind of service for each invoice, so that only the number of invoices passes a limit.
    // The invoices made by the filling are removed first to get exactly n.
    const Encher notas = [](TServicosRetencao& s, int n) {
        s.nfs.Clear();
        for (int i = 0; i < n; ++i)
            tipo(nota(s, "1", "1", QDate(2024, 3, 1), 100), "100000003", 100, 11);
    };
    // All n kinds go to a single invoice, because the limit of 9 holds for each invoice and not
    // for the event.
    const Encher tipos = [](TServicosRetencao& s, int n) {
        s.nfs.Clear();
        TnfsCollectionItem& nf = nota(s, "1", "1", QDate(2024, 3, 1), 100);
        for (int i = 0; i < n; ++i)
            tipo(nf, "100000003", 100, 11);
    };
    // Tops the list up to n instead of clearing it: counting starts from the lawsuits already
    // there. With n = 51 and one present, 50 are added.
    const Encher principais = [](TServicosRetencao& s, int n) {
        for (int i = s.infoProcRetPr.Count(); i < n; ++i)
            s.infoProcRetPr.New() = {TtpProc::tpJudicial, QStringLiteral("123"), 0, reais(1)};
    };
    const Encher adicionais = [](TServicosRetencao& s, int n) {
        for (int i = s.infoProcRetAd.Count(); i < n; ++i)
            s.infoProcRetAd.New() = {TtpProc::tpJudicial, QStringLiteral("456"), 0, reais(1)};
    };
    struct Caso {
        bool prestados;
        Encher encher;
        int itens;
        const char* tag;
        // The part of the alert that names the maximum.
        const char* alerta;  // nullptr: none
        const char* lista;
    };
    // The limits are tried with the last number that fits and the first that does not: 999 and
    // 1000 invoices, 9 and 10 kinds of service, 50 and 51 lawsuits.
    const Caso casos[] = {
        {false, notas, 1000, "<nfs>", "Máximo 999", "Lista de Notas Fiscais"},
        {false, notas, 999, "<nfs>", nullptr, nullptr},
        {false, tipos, 10, "<infoTpServ>", "Máximo 9", "Lista de Informações sobre os tipos de serviços"},
        {false, tipos, 9, "<infoTpServ>", nullptr, nullptr},
        {true, tipos, 10, "<infoTpServ>", "Máximo 9", "Lista de Informações sobre os tipos de serviços"},
        {false, principais, 51, "<infoProcRetPr>", "Máximo 50", "Lista de Processos"},
        {true, principais, 50, "<infoProcRetPr>", nullptr, nullptr},
        {true, adicionais, 51, "<infoProcRetAd>", "Máximo 50", "Lista de Processos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.itens) + (c.prestados ? " R-2020" : " R-2010"));
        Eventos ev;
        TReinfEvento* evento = nullptr;
        if (c.prestados) {
            TevtServPrest& e = ev.prestados();
            c.encher(servicos(e), c.itens);
            // The event belongs to the collection in ev, so the pointer stays valid after this
            // block ends.
            evento = &e;
        } else {
            TevtServTom& e = ev.tomados();
            c.encher(servicos(e), c.itens);
            evento = &e;
        }
        ASSERT_TRUE(evento->GerarXML());
        // Equal to the number put in even past the limit: the list is not cut, the excess is only
        // reported.
        EXPECT_EQ(evento->XML().count(QLatin1String(c.tag)), c.itens);
        const QStringList& alertas = evento->Gerador.ListaDeAlertas;
        if (!c.alerta) {
            EXPECT_TRUE(alertas.isEmpty()) << alertas.join(u'\n').toStdString();
            continue;
        }
        // ASSERT rather than EXPECT, since the lines below index the first alert. It ends the
        // whole test, so the remaining cases are not run.
        ASSERT_EQ(alertas.size(), 1) << alertas.join(u'\n').toStdString();
        EXPECT_TRUE(alertas[0].contains(QStringLiteral("Número de ocorrências maior que o máximo permitido - ") +
                                        QString::fromUtf8(c.alerta)))
            << alertas[0].toStdString();
        EXPECT_TRUE(alertas[0].contains(QString::fromUtf8(c.lista))) << alertas[0].toStdString();
    }
}

// What the writer takes and the official schema refuses is written, and the
// validation names the schema file of the layout and the element.
TEST(ReinfServicos, RefusedDocumentsNameTheSchemaAndTheElement)
{
    struct Caso {
        bool prestados;
        TVersaoReinf versao;
        // Each case sets the function of its own event and leaves the other as nullptr. The flag
        // prestados must agree with it, because calling an empty std::function throws.
        std::function<void(TevtServTom&)> tomados;
        std::function<void(TevtServPrest&)> prestadosMudar;
        const char* escrito;
        const char* schema;
        const char* elemento;
    };
    const Caso casos[] = {
        {false, TVersaoReinf::v2_01_02,
         [](TevtServTom& e) { e.infoServTom.ideEstabObra.idePrestServ.cnpjPrestador.clear(); }, nullptr,
         "<cnpjPrestador/>", "evtTomadorServicos-v2_01_02", "cnpjPrestador"},
        {false, TVersaoReinf::v2_01_01, [](TevtServTom& e) { servicos(e).nfs.Items(0).serie.clear(); }, nullptr,
         "<serie/>", "evtTomadorServicos-v2_01_01", "serie"},
        {true, TVersaoReinf::v2_01_02, nullptr,
         [](TevtServPrest& e) {
             TideTomador& t = e.infoServPrest.ideEstabPrest.ideTomador;
             // A CPF is written with code 2. The writer accepts this kind of registration for the
             // customer; the schema does not.
             t.tpInscTomador = TtpInsc::tiCPF;
             t.nrInscTomador = QStringLiteral("12345678909");
             t.indObra = TpindObra::ioNaoeObraDeConstrucaoCivil;
         },
         "<tpInscTomador>2</tpInscTomador><nrInscTomador>12345678909</nrInscTomador>", "evtPrestadorServicos-v2_01_02",
         "tpInscTomador"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escrito);
        Eventos ev(c.versao);
        TReinfEvento* evento = nullptr;
        if (c.prestados) {
            TevtServPrest& e = ev.prestados();
            c.prestadosMudar(e);
            evento = &e;
        } else {
            TevtServTom& e = ev.tomados();
            c.tomados(e);
            evento = &e;
        }
        // Writing has to succeed here; the refusal is expected only from SetXML.
        ASSERT_TRUE(evento->GerarXML());
        EXPECT_TRUE(evento->XML().contains(QLatin1String(c.escrito))) << evento->XML().toStdString();
        // The event is captured by reference, so the state that SetXML leaves in it can be read
        // below through ErroValidacao.
        const QString msg = mensagemDe<EFisReinfException>([&] { evento->SetXML(evento->XML()); });
        // The short error is one line naming the schema, ended by CR and LF; the exception's
        // message begins with it and goes on with the details.
        EXPECT_EQ(evento->ErroValidacao(),
                  QStringLiteral("Falha na validação dos dados do evento: ") + QLatin1String(c.schema) + "\r\n");
        EXPECT_TRUE(msg.startsWith(evento->ErroValidacao())) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QLatin1String(c.elemento))) << msg.toStdString();
        // Told in Portuguese, by the field's label and element.
        EXPECT_TRUE(msg.contains(QStringLiteral(" (") + QLatin1String(c.elemento) + QStringLiteral("): ")))
            << msg.toStdString();
        // The label is looked up rather than written out here, so rewording a label does not break
        // this test.
        EXPECT_TRUE(msg.contains(QStringLiteral("campo ") + RotuloCampoReinf(QLatin1String(c.elemento))))
            << msg.toStdString();
        EXPECT_FALSE(msg.contains(QStringLiteral("Element '"))) << msg.toStdString();
    }
}

// Where the Part and the official schema disagree the writer follows the
// schema: an invoice's note takes 250 characters (one more is an alert, as
// the other sizes), and a lawsuit of kind 3 refuses the event, naming it.
TEST(ReinfServicos, TheWriterFollowsTheOfficialSchema)
{
    struct Caso {
        const char* nome;
        std::function<void(TServicosRetencao&)> mudar;
        TEsperadoEsquema esperado;
    };
    // The note goes to the last invoice, found through Count() - 1, so the filled event needs at
    // least one. A text of 251 characters raises an alert but is not refused by the writer.
    const Caso casos[] = {
        {"a note of 250 characters", [](TServicosRetencao& s) { s.nfs.Items(s.nfs.Count() - 1).obs = QString(250, u'x'); }, {}},
        {"a note of 251 characters", [](TServicosRetencao& s) { s.nfs.Items(s.nfs.Count() - 1).obs = QString(251, u'x'); },
         {nullptr, "obs", nullptr, true}},
        {"a lawsuit of kind 3",
         [](TServicosRetencao& s) {
             // Uses the first lawsuit if the filled event has one and adds one otherwise, so the
             // same change works on both events whatever their filling contains.
             TinfoProcRetPrCollectionItem& p = s.infoProcRetPr.Count() > 0 ? s.infoProcRetPr.Items(0) : s.infoProcRetPr.New();
             p.nrProcRetPrinc = QStringLiteral("00012345620245030001");
             p.tpProcRetPrinc = TtpProc::tpSemProcesso;
         },
         {"O processo 00012345620245030001 tem o tipo 3"}},
    };
    for (const TVersaoReinf versao : {TVersaoReinf::v2_01_01, TVersaoReinf::v2_01_02}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + " in " + VersaoReinfToStr(versao).toStdString());
            Eventos ev(versao);
            TevtServTom& tomados = ev.tomados();
            // The same change and the same expectation are applied to both events. They sit in
            // separate collections of one component, and the second is made only after the first
            // has been checked.
            c.mudar(servicos(tomados));
            ConferirEsquema(tomados, c.esperado);
            TevtServPrest& prestados = ev.prestados();
            c.mudar(servicos(prestados));
            ConferirEsquema(prestados, c.esperado);
        }
    }
}

}  // namespace
