#include "fis_reinf.h"
#include "fis_reinf_r2010_r2020.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {

using namespace fiscal::events;
using namespace fiscal::events::reinf;
using fiscal::Currency;

const QDateTime kEmissao(QDate(2024, 3, 5), QTime(14, 7, 9));

Currency reais(std::int64_t centavos) { return Currency::fromRaw(centavos * 100); }

QByteArray golden(const char* nome)
{
    QFile f(fiscal::test::testDataPath(QStringLiteral("events/withholding/") + QLatin1String(nome)));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << nome;
        return {};
    }
    return f.readAll();
}

// The component of the withholding screen: the test company's certificate,
// the installed schemas, the official schema host and a fixed clock.
struct Componente {
    TFisReinf reinf;
    explicit Componente(TVersaoReinf versao = TVersaoReinf::v2_01_02)
    {
        const auto& pki = fiscal::test::testPki();
        reinf.Configuracoes().Certificados().SetArquivoPFX(pki.client.pkcs12File);
        reinf.Configuracoes().Certificados().SetSenha(QString::fromLatin1(fiscal::test::kTestPkcs12Password));
        reinf.Configuracoes().Arquivos().SetPathSchemas(QStringLiteral(FISCAL_SCHEMAS_DIR "/Reinf"));
        reinf.Configuracoes().Geral().SetVersaoDF(versao);
        reinf.Configuracoes().Geral().SetExibirErroSchema(true);
        reinf.Configuracoes().Servicos().SetSchemaHost(QStringLiteral("www.reinf.esocial.gov.br"));
        reinf.SetRelogio([] { return kEmissao; });
    }
};

template <typename Evento>
void identificar(Evento& e, int sequencial)
{
    e.Sequencial = sequencial;
    e.ideEvento.indRetif = TIndRetificacao::trOriginal;
    e.ideEvento.perApur = QStringLiteral("2024-03");
    e.ideEvento.ProcEmi = TprocEmi::peAplicEmpregador;
    e.ideEvento.VerProc = QStringLiteral("v2_01_02");
    e.ideContri.TpInsc = TtpInsc::tiCNPJ;
    e.ideContri.NrInsc = QStringLiteral("12345678000195");
}

TinfoTpServCollectionItem& tipo(TnfsCollectionItem& nf, const char* servico, std::int64_t base, std::int64_t retencao)
{
    TinfoTpServCollectionItem& t = nf.infoTpServ.New();
    t.tpServico = QString::fromLatin1(servico);
    t.vlrBaseRet = reais(base);
    t.vlrRetencao = reais(retencao);
    return t;
}

TnfsCollectionItem& nota(TServicosRetencao& s, const char* serie, const char* numero, QDate emissao, std::int64_t bruto)
{
    TnfsCollectionItem& nf = s.nfs.New();
    nf.serie = QString::fromLatin1(serie);
    nf.numDocto = QString::fromLatin1(numero);
    nf.dtEmissaoNF = emissao;
    nf.vlrBruto = reais(bruto);
    return nf;
}

// Services taken from one provider by the head office: two invoices, the
// first with two kinds of service, and one lawsuit on each withholding.
void preencher(TevtServTom& e)
{
    identificar(e, 7);
    TideEstabObra& estab = e.infoServTom.ideEstabObra;
    estab.tpInscEstab = TtpInsc::tiCNPJ;
    estab.nrInscEstab = QStringLiteral("12345678000195");
    estab.indObra = TpindObra::ioNaoeObraDeConstrucaoCivil;
    TidePrestServ& p = estab.idePrestServ;
    p.cnpjPrestador = QStringLiteral("11222333000181");
    p.vlrTotalBruto = reais(150000);
    p.vlrTotalBaseRet = reais(150000);
    p.vlrTotalRetPrinc = reais(16500);
    p.vlrTotalRetAdic = reais(1200);
    p.vlrTotalNRetPrinc = reais(1000);
    p.vlrTotalNRetAdic = reais(200);
    p.indCPRB = TpindCPRB::icNaoContribuintePrevidenciariaReceitaBruta;

    TnfsCollectionItem& nf1 = nota(p, "1", "4501", QDate(2024, 3, 4), 100000);
    tipo(nf1, "100000003", 60000, 6600);
    TinfoTpServCollectionItem& t = tipo(nf1, "100000011", 40000, 4400);
    t.vlrNRetPrinc = reais(1000);
    t.vlrServicos20 = reais(40000);
    t.vlrAdicional = reais(1200);
    t.vlrNRetAdic = reais(200);
    TnfsCollectionItem& nf2 = nota(p, "A", "77", QDate(2024, 3, 28), 50000);
    nf2.obs = QStringLiteral("Limpeza do depósito");
    tipo(nf2, "100000003", 50000, 5500);

    TinfoProcRetPrCollectionItem& pr = p.infoProcRetPr.New();
    pr.tpProcRetPrinc = TtpProc::tpJudicial;
    pr.nrProcRetPrinc = QStringLiteral("00012345620245030001");
    pr.codSuspPrinc = 1;
    pr.valorPrinc = reais(1000);
    TinfoProcRetAdCollectionItem& ad = p.infoProcRetAd.New();
    ad.tpProcRetAdic = TtpProc::tpAdministrativo;
    ad.nrProcRetAdic = QStringLiteral("12345678901234567");
    ad.valorAdic = reais(200);
}

// Services provided to a construction work, identified by its CNO.
void preencher(TevtServPrest& e)
{
    identificar(e, 8);
    TideEstabPrest& estab = e.infoServPrest.ideEstabPrest;
    estab.tpInscEstabPrest = TtpInsc::tiCNPJ;
    estab.nrInscEstabPrest = QStringLiteral("12345678000195");
    TideTomador& t = estab.ideTomador;
    t.tpInscTomador = TtpInsc::tiCNO;
    t.nrInscTomador = QStringLiteral("512345678901");
    t.indObra = TpindObra::ioObradeConstrucaoCivilTotal;
    t.vlrTotalBruto = reais(200000);
    t.vlrTotalBaseRet = reais(200000);
    t.vlrTotalRetPrinc = reais(22000);
    tipo(nota(t, "1", "902", QDate(2024, 3, 15), 200000), "100000015", 200000, 22000);
}

TServicosRetencao& servicos(TevtServTom& e) { return e.infoServTom.ideEstabObra.idePrestServ; }
TServicosRetencao& servicos(TevtServPrest& e) { return e.infoServPrest.ideEstabPrest.ideTomador; }

// Either event, made through its collection and filled as above.
struct Eventos {
    Componente comp;
    TR2010Collection r2010{&comp.reinf};
    TR2020Collection r2020{&comp.reinf};
    explicit Eventos(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao) {}
    TevtServTom& tomados()
    {
        TR2010CollectionItem& item = r2010.New();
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
            tom.ideEvento.NrRecibo = QStringLiteral("12345-01-2024-0001-1");
            if (c.retificacao)
                tom.ideEvento.indRetif = TIndRetificacao::trRetificacao;
            evento = &tom;
        }
        ASSERT_TRUE(evento->GerarXML());
        // The layout changes the namespace only.
        QByteArray esperado = golden(c.arquivo);
        if (c.versao == TVersaoReinf::v2_01_01)
            esperado.replace("/v2_01_02\"", "/v2_01_01\"");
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
    const Caso casos[] = {
        {"totals",
         [](TevtServTom& e) {
             TidePrestServ& p = e.infoServTom.ideEstabObra.idePrestServ;
             p.vlrTotalBruto = Currency::fromRaw(12345000);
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
    const Encher notas = [](TServicosRetencao& s, int n) {
        s.nfs.Clear();
        for (int i = 0; i < n; ++i)
            tipo(nota(s, "1", "1", QDate(2024, 3, 1), 100), "100000003", 100, 11);
    };
    const Encher tipos = [](TServicosRetencao& s, int n) {
        s.nfs.Clear();
        TnfsCollectionItem& nf = nota(s, "1", "1", QDate(2024, 3, 1), 100);
        for (int i = 0; i < n; ++i)
            tipo(nf, "100000003", 100, 11);
    };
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
        const char* alerta;  // nullptr: none
        const char* lista;
    };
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
            evento = &e;
        } else {
            TevtServTom& e = ev.tomados();
            c.encher(servicos(e), c.itens);
            evento = &e;
        }
        ASSERT_TRUE(evento->GerarXML());
        EXPECT_EQ(evento->XML().count(QLatin1String(c.tag)), c.itens);
        const QStringList& alertas = evento->Gerador.ListaDeAlertas;
        if (!c.alerta) {
            EXPECT_TRUE(alertas.isEmpty()) << alertas.join(u'\n').toStdString();
            continue;
        }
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
        ASSERT_TRUE(evento->GerarXML());
        EXPECT_TRUE(evento->XML().contains(QLatin1String(c.escrito))) << evento->XML().toStdString();
        const QString msg = mensagemDe<EFisReinfException>([&] { evento->SetXML(evento->XML()); });
        EXPECT_EQ(evento->ErroValidacao(),
                  QStringLiteral("Falha na validação dos dados do evento: ") + QLatin1String(c.schema) + "\r\n");
        EXPECT_TRUE(msg.startsWith(evento->ErroValidacao())) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QLatin1String(c.elemento))) << msg.toStdString();
    }
}

}  // namespace
