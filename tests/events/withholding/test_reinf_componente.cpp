/*
 * Checks the component's callbacks and the groups that hold a service's answer, without sending
 * anything. A status change is stored first and reported afterwards, a transmitted message is
 * handed to its handler unchanged, and both work with no handler assigned. The groups are lists
 * that create their own items and hand out references to them.
 */
#include "fis_reinf.h"
#include "fis_reinf_comum.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

using namespace fiscal::events::reinf;

TEST(ReinfComponente, StatusChangeCallsTheHandlerOnlyOnARealChange)
{
    TFisReinf reinf;
    EXPECT_EQ(reinf.Status(), TStatusReinf::stIdle);
    // Nothing assigned: a change is stored all the same.
    reinf.SetStatus(TStatusReinf::stConsultaLote);
    EXPECT_EQ(reinf.Status(), TStatusReinf::stConsultaLote);
    // Back to idle before the handler exists, so that the first step below is no change.
    reinf.SetStatus(TStatusReinf::stIdle);

    std::vector<TStatusReinf> vistos;
    reinf.OnStatusChange = [&] { vistos.push_back(reinf.Status()); };
    struct Passo {
        TStatusReinf novo;
        // Running total of calls, as vistos is not cleared between steps: idle on idle leaves 0,
        // stEnvLoteEventos makes it 1, and repeating it keeps 1.
        std::size_t chamadas;
    } passos[] = {
        {TStatusReinf::stIdle, 0},          {TStatusReinf::stEnvLoteEventos, 1}, {TStatusReinf::stEnvLoteEventos, 1},
        {TStatusReinf::stConsultaLote, 2},  {TStatusReinf::stIdle, 3},           {TStatusReinf::stIdle, 3},
    };
    for (const Passo& p : passos) {
        reinf.SetStatus(p.novo);
        EXPECT_EQ(reinf.Status(), p.novo);
        // Stops the test at the first wrong count, since the later totals build on it.
        ASSERT_EQ(vistos.size(), p.chamadas) << static_cast<int>(p.novo);
        // The handler sees the new status already stored.
        if (!vistos.empty()) {
            EXPECT_EQ(vistos.back(), p.novo);
        }
    }
}

TEST(ReinfComponente, TransmissionHandlerAndNamespace)
{
    TFisReinf reinf;
    // Not assigned: nothing happens.
    reinf.Transmitir(QStringLiteral("<Reinf/>"), TEventosReinf::erEnvioLote);

    std::vector<std::pair<QString, TEventosReinf>> mensagens;
    reinf.OnTransmissaoEventos = [&](const QString& m, TEventosReinf t) { mensagens.emplace_back(m, t); };
    reinf.Transmitir(QStringLiteral("<Reinf/>"), TEventosReinf::erRetornoConsulta);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].first, QStringLiteral("<Reinf/>"));
    EXPECT_EQ(mensagens[0].second, TEventosReinf::erRetornoConsulta);

    reinf.Configuracoes().Servicos().SetSoapHost(QStringLiteral("127.0.0.1"));
    // The SOAP host set above lands between the scheme and the fixed path.
    EXPECT_EQ(reinf.GetNameSpaceURI(), QStringLiteral("http://127.0.0.1/RecepcaoLoteReinf"));
    EXPECT_EQ(TFisReinf::GetNomeModeloDFe(), QStringLiteral("Reinf"));
}

TEST(ReinfComponente, ReturnGroupsOwnTheirItems)
{
    // Tipo must stay a plain small number, not become an enumeration.
    static_assert(std::is_same_v<decltype(TOcorrenciasCollectionItem::Tipo), std::uint8_t>);
    TStatus status;
    EXPECT_EQ(status.Ocorrencias.Count(), 0);
    TOcorrenciasCollectionItem& primeira = status.Ocorrencias.New();
    primeira.Codigo = 609;
    primeira.Tipo = 1;
    TOcorrenciasCollectionItem& segunda = status.Ocorrencias.Add();
    // Add gives a blank item just as New does.
    EXPECT_EQ(segunda.Codigo, 0);
    EXPECT_EQ(segunda.Descricao, QString());
    status.Ocorrencias.Items(1).Descricao = QStringLiteral("Aviso");
    ASSERT_EQ(status.Ocorrencias.Count(), 2);
    EXPECT_EQ(status.Ocorrencias.Items(0).Codigo, 609);
    EXPECT_EQ(status.Ocorrencias.Items(0).Tipo, 1);
    EXPECT_EQ(status.Ocorrencias.Items(1).Descricao, QStringLiteral("Aviso"));
    // Items keep their place while the list grows.
    for (int i = 0; i < 100; ++i)
        status.Ocorrencias.New();
    EXPECT_EQ(primeira.Codigo, 609);
    // 2 items plus 100 make 102, so 101 is the last valid index and 102 the first beyond it.
    EXPECT_THROW(status.Ocorrencias.Items(102), std::out_of_range);

    TideStatus ide;
    ide.regOcorrs.New().codResp = QStringLiteral("MS0030");
    EXPECT_EQ(ide.regOcorrs.Items(0).codResp, QStringLiteral("MS0030"));
    ide.regOcorrs.Clear();
    EXPECT_EQ(ide.regOcorrs.Count(), 0);
}
