// The kit the payroll-event tests stand on: the component as the screens
// leave it, and a check that fails on what the government's schema refuses.
#include "kit_folha_teste.h"

#include "fis_quillon_s1000.h"

namespace fiscal::test {
namespace {

using namespace fiscal::events;

TEST(PayrollKit, TheComponentIsLeftAsTheScreensLeaveIt)
{
    ComponenteFolha comp;
    const TConfiguracoesQuillon& c = comp.quillon.Configuracoes();
    EXPECT_EQ(c.Geral().VersaoDF(), TVersaoQuillon::veS01_02_00);
    EXPECT_EQ(c.Geral().TipoEmpregador(), TEmpregador::tePessoaJuridica);
    EXPECT_EQ(c.WebServices().Ambiente(), TFisTipoAmbiente::taHomologacao);
    EXPECT_FALSE(c.Geral().Salvar());
    EXPECT_EQ(comp.quillon.Agora(), kEmissaoEventos);
    EmLeiaute(comp, TVersaoQuillon::veS01_03_00);
    EXPECT_EQ(c.Geral().VersaoDF(), TVersaoQuillon::veS01_03_00);
    // Generated documents are compared with these files character by character, so the loaded text
    // has to stop right at the root's closing tag; a line break after it would make those
    // comparisons fail.
    EXPECT_TRUE(golden(QStringLiteral("evtInfoEmpregador-exclusao.xml")).endsWith(QStringLiteral("</eSocial>")));
}

TEST(PayrollKit, ADocumentTheSchemaRefusesFailsTheCheck)
{
    ComponenteFolha comp;
    TevtInfoEmpregador evento(&comp.quillon);
    IdentificarFolha(evento);
    evento.ModoLancamento = TModoLancamento::mlExclusao;
    ASSERT_TRUE(evento.GerarXML());
    // The exclusion was given no iniValid, yet GerarXML succeeded: generation lets the gap
    // through, and it is the schema that refuses it.
    const ::testing::AssertionResult r = ValidarEVerificar(evento, TVersaoQuillon::veS01_02_00);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("Falha na validação dos dados do evento: evtInfoEmpregador-v_S_01_02_00"),
              std::string::npos)
        << r.message();
    // The event still carries S-1.2, so this call stops at the layout comparison, before it signs
    // or validates anything.
    EXPECT_FALSE(ValidarEVerificar(evento, TVersaoQuillon::veS01_03_00));
}

}  // namespace
}  // namespace fiscal::test
