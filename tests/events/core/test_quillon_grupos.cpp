// The shared groups of the payroll events: on-demand groups, the values
// kept under two names, the initial values, and the owning lists.
#include "fis_quillon_grupos.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace fiscal;
using namespace fiscal::events;

// Even asking whether a group exists must not create it: the Inst tests are called first, and
// several are asked again after a sibling group has been made. Code that only wants to know
// whether a group was filled has to ask the Inst test, because the getters create.
TEST(QuillonGrupos, OnDemandGroupsExistOnlyAfterFirstUse)
{
    struct Caso {
        const char* caso;
        std::function<void()> teste;
    };
    // Each case: a fresh owner, its test false, the getter, its test true,
    // and the sibling on-demand groups untouched.
    const Caso casos[] = {
        {"rescission: judicial processes",
         [] {
             TVerbasResc v;
             EXPECT_FALSE(v.procJudTrabInst());
             EXPECT_FALSE(v.infoMVInst());
             // A mere Count through the accessor is already a first use. The list comes back
             // empty, and from then on its Inst test is true.
             EXPECT_EQ(v.procJudTrab().Count(), 0);
             EXPECT_TRUE(v.procJudTrabInst());
             EXPECT_FALSE(v.infoMVInst());
             // Written through the get form and read back through the plain one, so both must
             // reach the same list rather than make one each.
             v.getProcJudTrab().New().nrProcJud = QStringLiteral("123");
             EXPECT_EQ(v.procJudTrab().Items(0).nrProcJud, QStringLiteral("123"));
         }},
        {"rescission: multiple links",
         [] {
             TVerbasResc v;
             // Here the get form makes the first call, which shows that it creates the group as
             // well and does not depend on the plain accessor having run.
             v.getInfoMV().indMV = tpIndMV::imvDescontadaoutras;
             EXPECT_TRUE(v.infoMVInst());
             EXPECT_FALSE(v.procJudTrabInst());
             EXPECT_EQ(v.infoMV().indMV, tpIndMV::imvDescontadaoutras);
         }},
        {"RAT and FAP processes",
         [] {
             TAliqGilRat a;
             EXPECT_FALSE(a.procAdmJudRatInst());
             EXPECT_FALSE(a.procAdmJudFapInst());
             a.ProcAdmJudFap().nrProc = QStringLiteral("9");
             EXPECT_TRUE(a.procAdmJudFapInst());
             EXPECT_FALSE(a.procAdmJudRatInst());
             EXPECT_EQ(a.getProcAdmJudFap().nrProc, QStringLiteral("9"));
         }},
        {"contract trainings",
         [] {
             TInfoContrato c;
             EXPECT_FALSE(c.treiCapInst());
             c.treiCap().Add().codTreiCap = 1006;
             EXPECT_TRUE(c.treiCapInst());
             EXPECT_EQ(c.getTreiCap().Items(0).codTreiCap, 1006);
         }},
        {"establishment and lotation",
         [] {
             TideEstabLotItem e;
             EXPECT_FALSE(e.infoSaudeColetInst());
             EXPECT_FALSE(e.infoAgNocivoInst());
             EXPECT_FALSE(e.infoSimplesInst());
             // The returned group is dropped on purpose: the call alone is enough to create it,
             // with nothing assigned and indSimples still at idsNenhum.
             e.infoSimples();
             EXPECT_TRUE(e.infoSimplesInst());
             EXPECT_EQ(e.infoSimples().indSimples, tpIndSimples::idsNenhum);
             EXPECT_FALSE(e.infoSaudeColetInst());
             EXPECT_FALSE(e.infoAgNocivoInst());
         }},
        {"remuneration period",
         [] {
             TRemunPerCollectionItem r;
             EXPECT_FALSE(r.infoSaudeColetInst());
             // One chain creates the group, adds an item to detOper and another to that item's
             // detPlano. The later read calls infoSaudeColet again, so a getter that made a new
             // group each time would lose the name.
             r.infoSaudeColet().detOper.New().detPlano.New().nmDep = QStringLiteral("Ana");
             EXPECT_TRUE(r.infoSaudeColetInst());
             EXPECT_EQ(r.infoSaudeColet().detOper[0].detPlano[0].nmDep, QStringLiteral("Ana"));
         }},
        {"accumulated income",
         [] {
             TInfoRRA r;
             EXPECT_FALSE(r.instIdeAdv());
             EXPECT_FALSE(r.instDespProcJud());
             r.ideAdv().New().vlrAdv = test::money("10.5");
             EXPECT_TRUE(r.instIdeAdv());
             EXPECT_FALSE(r.instDespProcJud());
             EXPECT_EQ(r.getIdeAdv()[0].vlrAdv, test::money("10.5"));
         }},
    };
    for (const auto& c : casos) {
        // Adds the case name to a failure raised inside the function called below.
        SCOPED_TRACE(c.caso);
        c.teste();
    }
}

// Each value is written through one name and read through the other, so a second stored copy would
// show up as a mismatch.
TEST(QuillonGrupos, KeepOneValueUnderBothNames)
{
    TDependenteCollectionItem dep;
    dep.incFisMen = tpSimNao::tpNao;
    EXPECT_EQ(dep.incTrab, tpSimNao::tpNao);
    // The way back is checked too, since a one-way copy from incFisMen to incTrab would have
    // passed the check before.
    dep.incTrab = tpSimNao::tpSim;
    EXPECT_EQ(dep.incFisMen, tpSimNao::tpSim);

    TSucessaoVinc2 suc2;
    suc2.cnpjSucessora = QStringLiteral("12345678000199");
    suc2.tpInscSuc = tpTpInsc::tiCPF;
    EXPECT_EQ(suc2.nrInsc, QStringLiteral("12345678000199"));
    EXPECT_EQ(suc2.tpInsc, tpTpInsc::tiCPF);

    TSucessaoVinc suc;
    suc.nrInsc = QStringLiteral("11222333000181");
    suc.tpInsc = tpTpInsc::tiCPF;
    // Equal addresses prove that there is one stored string with two names, not two strings kept
    // in step.
    EXPECT_EQ(&suc.cnpjEmpregAnt, &suc.nrInsc);
    EXPECT_EQ(suc.cnpjEmpregAnt, QStringLiteral("11222333000181"));
    EXPECT_EQ(suc.tpInscAnt, tpTpInsc::tiCPF);

    // Two groups never share a value: a list's items are each their own.
    TDependenteCollection lista;
    // Only the first item is changed, and it is read after the list has grown. The second still
    // has tpSim, the initial value, so neither name may lead into another item.
    lista.New().incFisMen = tpSimNao::tpNao;
    lista.New();
    EXPECT_EQ(lista[0].incTrab, tpSimNao::tpNao);
    EXPECT_EQ(lista[1].incTrab, tpSimNao::tpSim);
}

// Not every enumeration starts at a value meaning nothing. TpInsc starts at tiCNPJ, IndPriEmpr at
// tpSim and indProvim at ipNormal, so a caller who leaves them alone is left with a real choice.
// Changing one of these initial values changes what such a caller gets.
TEST(QuillonGrupos, StartAtZeroOrTheirOwnInitialValue)
{
    TInfoDeficiencia d;
    for (auto flag : {d.DefFisica, d.DefMental, d.DefIntelectual, d.DefMotora, d.DefVisual, d.DefAuditiva, d.ReabReadap})
        EXPECT_EQ(flag, tpSimNao::tpNao);
    EXPECT_EQ(d.infoCota, tpSimNaoFacultativo::snfNada);
    EXPECT_TRUE(d.Observacao.isEmpty());

    TInfoContrato c;
    EXPECT_EQ(c.Duracao.TpContr, tpTpContr::PrazoNaoAplicavel);
    EXPECT_EQ(c.acumCargo, tpSimNaoFacultativo::snfNada);
    EXPECT_EQ(c.Remuneracao.VrSalFx, Currency());
    EXPECT_EQ(c.HorContratual.qtdHrsSem, 0.0);
    // A date nobody filled in is an invalid QDate or QDateTime, so isValid tells whether it was
    // given.
    EXPECT_FALSE(c.dtIngrCarr.isValid());
    EXPECT_EQ(c.CodCateg, 0);
    EXPECT_EQ(c.FiliacaoSindical.Count(), 0);

    TInfoEstatutario e;
    EXPECT_EQ(e.tpPlanRP, tpPlanRP::prpNenhum);
    EXPECT_EQ(e.indProvim, tpIndProvim::ipNormal);

    TRubricaCollectionItem r;
    EXPECT_EQ(r.descFolha.tpDesc, TtpDesc::tpdNaoInformado);
    EXPECT_EQ(r.indApurIR, tpIndApurIR::tiaiNenhum);

    TIdeEmpregador emp;
    EXPECT_FALSE(emp.OrgaoPublico);
    EXPECT_EQ(emp.TpInsc, tpTpInsc::tiCNPJ);
    EXPECT_TRUE(emp.NrInsc.isEmpty());

    TTrabalhador t;
    // The same type, tpSimNao, starts at tpSim here and at tpNao in the disability flags below:
    // the initial value belongs to the field, not to the type.
    EXPECT_EQ(t.IndPriEmpr, tpSimNao::tpSim);
    EXPECT_FALSE(t.ExtrangeiroSN);
    EXPECT_EQ(t.InfoDeficiencia.DefVisual, tpSimNao::tpNao);
    EXPECT_FALSE(t.Nascimento.dtNascto.isValid());
    EXPECT_EQ(t.trabImig.condIng, tpCondIng::tciNenhum);

    TVinculo v;
    // Groups nested in a larger one keep their own initial values, and building the outer one does
    // not create the on-demand trainings.
    EXPECT_EQ(v.infoRegimeTrab.InfoEstatutario.tpPlanRP, tpPlanRP::prpNenhum);
    EXPECT_EQ(v.infoContrato.Duracao.TpContr, tpTpContr::PrazoNaoAplicavel);
    EXPECT_FALSE(v.infoContrato.treiCapInst());
}

namespace {

// True when Add can be called without arguments on a list that is not const. Together with the
// concept below it lets the test assert at compile time that a list does not offer a call.
template <typename L>
concept TemAdd = requires(L& l) { l.Add(); };
template <typename L>
concept TemNew = requires(L& l) { l.New(); };

// Counts its living objects, so a test can see when a list frees its items. The component defaults
// to null, which lets an item be built outside a list, as SetItem needs below.
struct Contado {
    static inline int vivos = 0;
    explicit Contado(TFisQuillon* dono = nullptr) : componente(dono) { ++vivos; }
    ~Contado() { --vivos; }
    TFisQuillon* componente;
    int n = 0;
};

}  // namespace

TEST(QuillonGrupos, ListsOwnTheirItemsInOrder)
{
    // Only what the layouts' users call is offered.
    static_assert(TemNew<TIdeAdvCollection> && !TemAdd<TIdeAdvCollection>);
    static_assert(TemAdd<TFiliacaoSindical> && !TemNew<TFiliacaoSindical>);
    static_assert(TemNew<TRubricaCollection> && TemAdd<TRubricaCollection>);
    static_assert(!std::is_copy_constructible_v<TVinculo> && !std::is_copy_assignable_v<TDependenteCollectionItem>);
    // Items gives a reference to the stored item itself, so what is assigned through it stays in
    // the list.
    static_assert(std::is_same_v<decltype(std::declval<TideEstabLotCollection&>().Items(0)), TideEstabLotItem&>);

    TFiliacaoSindical f;
    f.Add().CnpjSindTrab = QStringLiteral("1");
    f.Add().CnpjSindTrab = QStringLiteral("2");
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Items(1).CnpjSindTrab, QStringLiteral("2"));
    // With two items the valid indexes are 0 and 1. The index just past the end and a negative one
    // both raise instead of reaching outside the list.
    EXPECT_THROW(f.Items(2), EFisException);
    EXPECT_THROW(f.Items(-1), EFisException);

    TRubricaCollection rub;
    for (int i = 0; i < 3; ++i)
        rub.New().codRubr = QString::number(i);
    // Delete takes a position. From 0, 1, 2 it removes the middle item, and the other two keep
    // their order.
    rub.Delete(1);
    QStringList codigos;
    for (const auto& item : rub)
        codigos << item.codRubr;
    EXPECT_EQ(codigos, QStringList({QStringLiteral("0"), QStringLiteral("2")}));

    // The event collections remember their component and free their items.
    // The component is only handed on and compared here, never reached.
    auto* componente = reinterpret_cast<TFisQuillon*>(0x10);
    {
        TQuillonCollection<Contado> eventos(componente);
        eventos.New().n = 1;
        eventos.Add().n = 2;
        EXPECT_EQ(Contado::vivos, 2);
        EXPECT_EQ(eventos.Owner(), componente);
        EXPECT_EQ(eventos[1].componente, componente);
        // The new item is built before the call, so the count goes to 3 for a moment. It is back
        // at 2 only if the list frees the item it replaces.
        eventos.SetItem(0, std::make_unique<Contado>());
        EXPECT_EQ(Contado::vivos, 2);
        eventos.Clear();
        EXPECT_EQ(Contado::vivos, 0);
        // These two are left in the list when the block closes, so the zero checked after it has
        // to come from the list's destructor and not from Clear.
        eventos.New();
        eventos.New();
    }
    EXPECT_EQ(Contado::vivos, 0);
}
