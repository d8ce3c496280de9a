// The body every payroll table event shares: the operation, the
// identification in every operation, the data unless the item is removed and
// the new validity by the event's rule. S-1000 gives the first rule; a
// stand-in table event gives the second, and a writer that fails.
#include "kit_folha_teste.h"

#include "fis_quillon_s1000.h"

namespace fiscal::test {
namespace {

using namespace fiscal::events;
using M = TModoLancamento;

// A table event of the second rule (an item known by its own code), whose
// data writer fails when told to.
class TTabelaTeste : public TQuillonEventoTabela {
public:
    using TQuillonEventoTabela::TQuillonEventoTabela;

    TIdeEvento ideEvento;
    TIdeEmpregador ideEmpregador;
    TIdePeriodo ideItem;
    // Created on demand: a call to novaValidade() makes the object, while novaValidadeInst() tells
    // whether it was made. A period that exists but is empty and one that was not created are
    // different cases for the second rule.
    FIS_QN_SOB_DEMANDA(TIdePeriodo, novaValidade, getNovaValidade, novaValidadeInst)
    TRegraNovaValidade Regra = TRegraNovaValidade::GrupoExistente;
    // Off by default, so a test can first generate a good document and then make the next one
    // fail.
    bool Falhar = false;

    // GerarDocumento gets the event's names, the employer's number and a body writer. The body
    // writes the event and employer groups and then hands GerarTabela two more writers, one for
    // the item's identification and one for its data.
    bool GerarXML() override
    {
        return GerarDocumento(QStringLiteral("evtTabCargo"), QStringLiteral("evtTabCargo"), ideEmpregador.NrInsc,
                              [this] {
                                  GerarIdeEvento(ideEvento);
                                  GerarIdeEmpregador(ideEmpregador);
                                  // The data writer's output appears for inclusion and change but
                                  // not for exclusion. novaValidadeInst() is asked before
                                  // novaValidade() is touched, because taking the address straight
                                  // away would create the period and turn an absent one into an
                                  // empty one.
                                  GerarTabela(
                                      QStringLiteral("infoCargo"), [this] { GerarIdePeriodo(ideItem, QStringLiteral("ideCargo")); },
                                      [this] {
                                          // Thrown from inside the body, after the event and
                                          // employer groups are written, so the failure comes in
                                          // the middle of a document.
                                          if (Falhar)
                                              throw EFisException(QStringLiteral("falha do escritor"));
                                          // The name with a slash closes the group. Nothing is
                                          // written between the two calls, which gives the empty
                                          // pair the expected texts show.
                                          Gerador.wGrupo(QStringLiteral("dadosCargo"));
                                          Gerador.wGrupo(QStringLiteral("/dadosCargo"));
                                      },
                                      novaValidadeInst() ? &novaValidade() : nullptr, Regra);
                              });
    }
};

// Nenhuma leaves novaValidade() uncalled, Vazia calls it and keeps the start blank, Preenchida
// calls it and sets the start.
enum class Nova { Nenhuma, Vazia, Preenchida };

struct CasoTabela {
    const char* nome;
    M modo;
    Nova nova;
    const char* texto;  // the information group's content
};

// The period already exists when this runs, because the caller's novaValidade() created it for the
// argument. Vazia therefore needs no step here.
void criarNova(TIdePeriodo& nova, Nova estado)
{
    if (estado == Nova::Preenchida)
        nova.IniValid = QStringLiteral("2024-04");
}

TEST(PayrollTabela, S1000TheOperationTheDataAndTheNewValidity)
{
    const QString periodo = QStringLiteral("<idePeriodo><iniValid>2024-01</iniValid></idePeriodo>");
    // ClassTrib is the one field of this group the test sets; the four zeros are what the
    // untouched fields write.
    const QString cadastro = QStringLiteral(
        "<infoCadastro><classTrib>99</classTrib><indCoop>0</indCoop><indConstr>0</indConstr>"
        "<indDesFolha>0</indDesFolha><indOptRegEletron>0</indOptRegEletron></infoCadastro>");
    const QString nova = QStringLiteral("<novaValidade><iniValid>2024-04</iniValid></novaValidade>");
    // The last three rows differ in the new validity alone: under the first rule an empty one
    // gives the same text as none at all. Exclusion and inclusion drop even a filled one.
    const struct {
        const char* nome;
        M modo;
        Nova nova;
        QString texto;
    } casos[] = {
        {"exclusion with data and new validity", M::mlExclusao, Nova::Preenchida,
         "<exclusao>" + periodo + "</exclusao>"},
        {"inclusion with a created new validity", M::mlInclusao, Nova::Preenchida,
         "<inclusao>" + periodo + cadastro + "</inclusao>"},
        {"change with the new validity", M::mlAlteracao, Nova::Preenchida,
         "<alteracao>" + periodo + cadastro + nova + "</alteracao>"},
        {"change with an empty new validity", M::mlAlteracao, Nova::Vazia,
         "<alteracao>" + periodo + cadastro + "</alteracao>"},
        {"change without new validity", M::mlAlteracao, Nova::Nenhuma,
         "<alteracao>" + periodo + cadastro + "</alteracao>"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ComponenteFolha comp;
        TevtInfoEmpregador evento(&comp.quillon);
        IdentificarFolha(evento);
        evento.ModoLancamento = caso.modo;
        evento.infoEmpregador.idePeriodo.IniValid = QStringLiteral("2024-01");
        evento.infoEmpregador.infoCadastro().ClassTrib = tpClassTrib::ct99;
        if (caso.nova != Nova::Nenhuma)
            criarNova(evento.infoEmpregador.novaValidade(), caso.nova);
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("infoEmpregador")), caso.texto);
        EXPECT_EQ(evento.Alertas(), QString());
        EXPECT_TRUE(ValidarEVerificar(evento, TVersaoQuillon::veS01_02_00));
    }
}

// The second rule writes a created new validity even with an empty start
// (with its alert); the schemas refuse that text, so it is never validated.
TEST(PayrollTabela, TheSecondRuleWritesACreatedNewValidityEvenEmpty)
{
    const CasoTabela casos[] = {
        {"change, empty", M::mlAlteracao, Nova::Vazia,
         "<alteracao><ideCargo><iniValid>2024-01</iniValid></ideCargo><dadosCargo></dadosCargo>"
         "<novaValidade><iniValid/></novaValidade></alteracao>"},
        {"change, filled", M::mlAlteracao, Nova::Preenchida,
         "<alteracao><ideCargo><iniValid>2024-01</iniValid></ideCargo><dadosCargo></dadosCargo>"
         "<novaValidade><iniValid>2024-04</iniValid></novaValidade></alteracao>"},
        {"change, none", M::mlAlteracao, Nova::Nenhuma,
         "<alteracao><ideCargo><iniValid>2024-01</iniValid></ideCargo><dadosCargo></dadosCargo></alteracao>"},
        {"inclusion, empty", M::mlInclusao, Nova::Vazia,
         "<inclusao><ideCargo><iniValid>2024-01</iniValid></ideCargo><dadosCargo></dadosCargo></inclusao>"},
        {"exclusion, filled", M::mlExclusao, Nova::Preenchida,
         "<exclusao><ideCargo><iniValid>2024-01</iniValid></ideCargo></exclusao>"},
    };
    for (const CasoTabela& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ComponenteFolha comp;
        TTabelaTeste evento(&comp.quillon);
        IdentificarFolha(evento);
        evento.ModoLancamento = caso.modo;
        evento.ideItem.IniValid = QStringLiteral("2024-01");
        if (caso.nova != Nova::Nenhuma)
            criarNova(evento.novaValidade(), caso.nova);
        ASSERT_TRUE(evento.GerarXML());
        EXPECT_EQ(TextoDoElemento(evento.XML(), QStringLiteral("infoCargo")), QString::fromLatin1(caso.texto));
        // The alert comes from writing the empty start, so it needs both the change and the empty
        // period. An inclusion with an empty period leaves the group out and stays silent.
        const bool alerta = caso.modo == M::mlAlteracao && caso.nova == Nova::Vazia;
        EXPECT_EQ(evento.Gerador.ListaDeAlertas.size(), alerta ? 1 : 0) << evento.Alertas().toStdString();
        if (alerta) {
            EXPECT_TRUE(evento.Alertas().contains(QStringLiteral("Nenhum valor informado")));
        }
    }
}

TEST(PayrollTabela, TheRuleOfTheNewValidity)
{
    // An empty period and a null pointer are told apart: GrupoExistente accepts the empty one and
    // refuses the null, GrupoComInicio refuses both. Outside a change the group is not written,
    // even with the start filled in.
    TIdePeriodo vazia;
    TIdePeriodo cheia;
    cheia.IniValid = QStringLiteral("2024-04");
    using R = TRegraNovaValidade;
    const struct {
        M modo;
        const TIdePeriodo* nova;
        R regra;
        bool escrita;
    } casos[] = {
        {M::mlAlteracao, &cheia, R::GrupoComInicio, true},  {M::mlAlteracao, &vazia, R::GrupoComInicio, false},
        {M::mlAlteracao, nullptr, R::GrupoComInicio, false}, {M::mlAlteracao, &vazia, R::GrupoExistente, true},
        {M::mlAlteracao, nullptr, R::GrupoExistente, false}, {M::mlInclusao, &cheia, R::GrupoExistente, false},
        {M::mlExclusao, &cheia, R::GrupoComInicio, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NovaValidadeEscrita(c.modo, c.nova, c.regra), c.escrita)
            << int(c.modo) << " " << (c.nova != nullptr) << " " << int(c.regra);
}

// A writer that fails after the Id reaches the caller with the Id, and the
// document held stays as it was.
TEST(PayrollTabela, AFailingWriterNamesTheIdAndLeavesTheDocument)
{
    ComponenteFolha comp;
    TTabelaTeste evento(&comp.quillon);
    IdentificarFolha(evento);
    evento.ideItem.IniValid = QStringLiteral("2024-01");
    // A good document comes first; without it the last check would have no earlier text to
    // protect.
    ASSERT_TRUE(evento.GerarXML());
    const QString antes = evento.XML();
    evento.Falhar = true;
    // The whole message is compared: the Id, a line break and a blank, then the writer's own text.
    // It therefore needs the kit to give the same Id on each run, with 20240305140709 as its time.
    EXPECT_EQ(mensagemDaExcecao<EFisException>([&] { evento.GerarXML(); }),
              QStringLiteral("ID: ID1123456780000002024030514070900007\r\n falha do escritor"));
    EXPECT_EQ(evento.XML(), antes);
}

}  // namespace
}  // namespace fiscal::test
