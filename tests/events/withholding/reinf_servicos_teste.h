#pragma once
// A filled R-2010 and R-2020 event and the component they are made with:
// the test company's certificate, the installed schemas, the official
// schema host and a fixed clock.
#include "fis_reinf.h"
#include "fis_reinf_evento.h"
#include "fis_reinf_r2010_r2020.h"

#include "test_certificates.h"

#include <gtest/gtest.h>

namespace {

using namespace fiscal::events;
using namespace fiscal::events::reinf;
using fiscal::Currency;

const QDateTime kEmissao(QDate(2024, 3, 5), QTime(14, 7, 9));

Currency reais(std::int64_t centavos) { return Currency::fromRaw(centavos * 100); }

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
[[maybe_unused]] void preencher(TevtServTom& e)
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
[[maybe_unused]] void preencher(TevtServPrest& e)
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

// What the official schema makes of an event as its writer leaves it: the
// writer refuses it with a message (recusa) and writes nothing, or it writes
// it with the one alert given (none when null), without the element named
// in ausente, and the schema of the layout takes the signed document unless
// refused is expected.
struct TEsperadoEsquema {
    const char* recusa = nullptr;
    const char* alerta = nullptr;
    const char* ausente = nullptr;
    bool esquemaRecusa = false;
};

void ConferirEsquema(TReinfEvento& e, const TEsperadoEsquema& esperado)
{
    if (esperado.recusa) {
        QString mensagem;
        try {
            e.GerarXML();
        } catch (const EFisReinfException& erro) {
            mensagem = erro.message();
        }
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(esperado.recusa))) << mensagem.toStdString();
        EXPECT_TRUE(e.XML().isEmpty()) << e.XML().toStdString();
        return;
    }
    ASSERT_TRUE(e.GerarXML());
    const QStringList& alertas = e.Gerador.ListaDeAlertas;
    if (esperado.alerta) {
        ASSERT_EQ(alertas.size(), 1) << alertas.join(u'\n').toStdString();
        EXPECT_TRUE(alertas[0].contains(QString::fromUtf8(esperado.alerta))) << alertas[0].toStdString();
    } else {
        EXPECT_TRUE(alertas.isEmpty()) << alertas.join(u'\n').toStdString();
    }
    if (esperado.ausente)
        EXPECT_FALSE(e.XML().contains(u'<' + QString::fromUtf8(esperado.ausente))) << e.XML().toStdString();
    if (esperado.esquemaRecusa) {
        EXPECT_THROW(e.SetXML(e.XML()), EFisReinfException);
    } else {
        EXPECT_NO_THROW(e.SetXML(e.XML())) << e.ErroValidacaoCompleto().toStdString();
        EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature")));
    }
}

}  // namespace
