// Every code that the EFD-Contribuições enumerations write, member by
// member, and what the converters do with a value outside their enumeration.
#include "epc_teste.h"
#include "fis_epc_blocos.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal::sped;
using namespace fiscal::sped::teste;

namespace {

// One row of the conversion table. The converter takes a plain ordinal, which hides the
// enumeration type and lets rows for different enumerations share one vector.
struct Conversao {
    const char* nome;
    std::size_t membros;
    std::function<QString(int)> converte;
    QStringList codigos;  // expected, in ordinal order
};

// For converters that have a function of their own: E is deduced from the function pointer, and
// the member count comes from the same E. The split keeps empty parts, so "0,1," means three
// members, the last one written as an empty code.
template <typename E>
Conversao por(const char* nome, QString (*f)(E), const QString& codigos)
{
    return {nome, FisQuantidade<E>(), [f](int i) { return f(static_cast<E>(i)); }, codigos.split(u',')};
}

// For enumerations written through the generic FisCodigoToStr. Nothing in the arguments mentions
// E, so the caller has to name it, as in por<TFisIndMov>.
template <typename E>
Conversao por(const char* nome, const QString& codigos)
{
    return {nome, FisQuantidade<E>(), [](int i) { return FisCodigoToStr(static_cast<E>(i)); }, codigos.split(u',')};
}

// The ICMS codes by their published ranges: three groups of the eleven
// situations with origin 0, 1 and 2, the 300 to 800 groups, the Simples
// Nacional situations and the single-phase fuel ones.
QString codigosIcms()
{
    const QStringList finais = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
    // Ordinal 0 is the empty code, which shifts the real codes by one: group g and situation s sit
    // at ordinal 1 + 11 * g + s. For example "300" is 1 + 33 + 0 = 34.
    QStringList codigos = {""};
    for (const char* inicio : {"0", "1", "2", "3", "4", "5", "6", "7", "8"})
        for (const QString& fim : finais) codigos << QString::fromLatin1(inicio) + fim;
    // The nine groups fill ordinals 1 to 99, so these ten take 100 to 109. The codes 300, 400 and
    // 500 occur a second time here (300 at 34 and again at 106), so a code alone does not identify
    // a member.
    codigos << "101" << "102" << "103" << "201" << "202" << "203" << "300" << "400" << "500" << "900";
    // The last four take ordinals 110 to 113, for 114 members in all.
    codigos << "002" << "015" << "053" << "061";
    return codigos.join(u',');
}

// The comma at the end adds an empty code as the 34th entry, at ordinal 33; "99" is just before it
// at 32. Without that comma the count check for both PIS and COFINS would fail.
const QString kCstPisCofins =
    "01,02,03,04,05,06,07,08,09,49,50,51,52,53,54,55,56,60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99,";

// The position of a code in its string is the ordinal of its member, so a new member has to be
// inserted at the same place in both. A comma at the start makes ordinal 0 the empty code, while
// "06,,," in TFisCodAj gives three empty members after the sixth, nine in total.
std::vector<Conversao> conversoes()
{
    return {
        por("CodVerToStr", &CodVerToStr, "001,002,002,003,004,005,006"),
        por<TFisIndMov>("TFisIndMov", "0,1"),
        por<TFisTipoEscrit>("TFisTipoEscrit", "0,1"),
        por<TFisIndSitEsp>("TFisIndSitEsp", "0,1,2,3,4,"),
        por<TFisIndNatPJ>("TFisIndNatPJ", "00,01,02,03,04,05,"),
        por<TFisIndAtiv>("TFisIndAtiv", "0,1,2,3,4,9"),
        por<TFisCodIncTrib>("TFisCodIncTrib", "1,2,3"),
        por<TFisIndAproCred>("TFisIndAproCred", "1,2"),
        por<TFisCodTipoCont>("TFisCodTipoCont", "1,2"),
        por<TFisIndRegCum>("TFisIndRegCum", "1,2,9"),
        por<TFisTipoItem>("TFisTipoItem", "00,01,02,03,04,05,06,07,08,09,10,99"),
        por<TFisIndCodIncidencia>("TFisIndCodIncidencia", ",01,02,03,04,05,06,07,08,09,10,11,12"),
        por<TFisNaturezaConta>("TFisNaturezaConta", "01,02,03,04,05,09"),
        por<TFisIndCTA>("TFisIndCTA", "S,A"),
        por<TFisIndOper>("TFisIndOper", "0,1"),
        por<TFisIndEmit>("TFisIndEmit", "0,1"),
        por<TFisIndPgto>("TFisIndPgto", "0,1,9,"),
        por("CodSitToStr", &CodSitToStr, "00,01,02,03,04,05,06,07,08"),
        por("CodSitFToStr", &CodSitFToStr, "00,02,99"),
        por<TFisLocalExecServico>("TFisLocalExecServico", "0,1"),
        por("NatBcCredToStr", &NatBcCredToStr, ",01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,17,18"),
        por("IndOrigCredToStr", &IndOrigCredToStr, "0,1,"),
        por("OrigemProcessoToStr", &OrigemProcessoToStr, "1,3,9,"),
        por("CstPisToStr", &CstPisToStr, kCstPisCofins),
        por("CstCofinsToStr", &CstCofinsToStr, kCstPisCofins),
        por("CstPisCofinsToStr", &CstPisCofinsToStr, "01,06,07,08,09,49,99,"),
        por("CstIcmsToStr", &CstIcmsToStr, codigosIcms()),
        por("CstIpiToStr", &CstIpiToStr, "00,01,02,03,04,05,49,50,51,52,53,54,55,99,"),
        por("IndTipoOperToStr", &IndTipoOperToStr, "0,1"),
        por("IndFrtToStr", &IndFrtToStr, "0,1,2,3,4,9,"),
        por("IndTpOperacaoReceitaToStr", &IndTpOperacaoReceitaToStr, "0,1,2"),
        por("IdentBemImobToStr", &IdentBemImobToStr, "01,03,04,05,06,99"),
        por("IndUtilBemImobToStr", &IndUtilBemImobToStr, "1,2,3,9"),
        por("IndNrParcToStr", &IndNrParcToStr, "1,2,3,4,5,9"),
        por("IndAJToStr", &IndAJToStr, "0,1"),
        por("CodContToStr", &CodContToStr, "01,02,03,04,31,32,51,52,53,54,70,71,72,99"),
        por("IndTipCoopToStr", &IndTipCoopToStr, "01,02,03,04,05,06,99"),
        por("TabCodAjBaseCalcToStr", &TabCodAjBaseCalcToStr, "01,02,21,25,41,42"),
        por("IndicadorApropAjusteToStr", &IndicadorApropAjusteToStr, "01,02,03"),
        por<TFisIndEscrituracao>("TFisIndEscrituracao", "1,2"),
        por<TFisEmitente>("TFisEmitente", "0,1"),
        por<TFisDoctoImporta>("TFisDoctoImporta", "0,1"),
        por<TFisIndMovFisica>("TFisIndMovFisica", "0,1"),
        por<TFisApuracaoIPI>("TFisApuracaoIPI", "0,1,"),
        por<TFisNaturezaFrtContratado>("TFisNaturezaFrtContratado", "0,1,2,3,4,5,9"),
        por<TFisIndRec>("TFisIndRec", "0,1,2,3,4,5,6,7,8,9"),
        por<TFisInd_Rec>("TFisInd_Rec", "01,02,03,04,05,99"),
        por<TFisIndNatRetFonte>("TFisIndNatRetFonte", "01,02,03,04,05,99"),
        por<TFisIndOrigemDiversas>("TFisIndOrigemDiversas", "01,02,03,04,99"),
        por<TFisIndNatDeducao>("TFisIndNatDeducao", "0,1"),
        por<TFisCodCred>("TFisCodCred",
                         "101,102,103,104,105,106,108,109,199,201,202,203,204,205,206,208,299,"
                         "301,302,303,304,305,306,307,308,399"),
        por<TFisIndCredOri>("TFisIndCredOri", "0,1"),
        por<TFisIndDescCred>("TFisIndDescCred", "0,1"),
        por<TFisCodAj>("TFisCodAj", "01,02,03,04,05,06,,,"),
        por<TFisNatCredDesc>("TFisNatCredDesc", "01,02,03,04"),
    };
}

TEST(EpcCodes, EveryMemberWritesItsCode)
{
    for (const Conversao& c : conversoes()) {
        SCOPED_TRACE(c.nome);
        // The sizes must agree before the loop, or it would convert ordinals that have no member,
        // or leave the last members untested. A mismatch ends the whole test, so the rows after it
        // are not checked in that run.
        ASSERT_EQ(c.membros, static_cast<std::size_t>(c.codigos.size()));
        for (int i = 0; i < c.codigos.size(); ++i) EXPECT_EQ(c.converte(i), c.codigos[i]) << "ordinal " << i;
    }
}

// These totals are fixed apart from the code strings, so an edit that changes an enumeration and
// its string together is still noticed here. The ICMS total is 1 + 99 + 10 + 4 = 114.
TEST(EpcCodes, MemberCountsOfTheLongEnumerations)
{
    EXPECT_EQ(FisQuantidade<TFisCstPis>(), 34u);
    EXPECT_EQ(FisQuantidade<TFisCstCofins>(), 34u);
    EXPECT_EQ(FisQuantidade<TFisCstIcms>(), 114u);
    EXPECT_EQ(FisQuantidade<TFisCodCred>(), 26u);
    // Ties the named members to their ordinals: a count alone would not show two members that
    // changed places.
    EXPECT_EQ(stpisOutrasOperacoes, 32);
    EXPECT_EQ(stcofinsNenhum, 33);
    EXPECT_EQ(CstPisToStr(stpisOutrasOperacoes), "99");
    EXPECT_EQ(CstPisToStr(stpisNenhum), "");
}

TEST(EpcCodes, IcmsOrdinalsAcrossTheRanges)
{
    // The ordinals on both sides of the joins between ranges: 11 and 12 for the first two groups,
    // 99 and 100 where the regular groups end, 109 and 110 before the last four codes.
    const std::pair<int, const char*> casos[] = {{0, ""},     {1, "000"},   {11, "090"},  {12, "100"},
                                                 {23, "200"}, {34, "300"},  {99, "890"},  {100, "101"},
                                                 {109, "900"}, {110, "002"}, {113, "061"}};
    for (const auto& [ordinal, codigo] : casos)
        EXPECT_EQ(CstIcmsToStr(static_cast<TFisCstIcms>(ordinal)), codigo) << "ordinal " << ordinal;
    EXPECT_EQ(CstIcmsToStr(sticmsSimplesNacionalOutros), "900");
    // Group 3, sixth situation: 1 + 33 + 5 = 39 is the ordinal this name must have.
    EXPECT_EQ(CstIcmsToStr(csticms341), "341");
}

TEST(EpcCodes, Versions101And200ShareTheirCodeAndKeepTheirOrder)
{
    EXPECT_EQ(CodVerToStr(vlVersao101), "002");
    EXPECT_EQ(CodVerToStr(vlVersao200), "002");
    // As both versions write "002", only the order of the enumeration tells them apart.
    // Comparisons by layout version depend on that order, so the members must stay ascending.
    EXPECT_LT(vlVersao101, vlVersao200);
    EXPECT_LT(vlVersao200, vlVersao201);
    EXPECT_GE(vlVersao310, vlVersao201);
    EXPECT_LT(vlVersao202, vlVersao310);
}

TEST(EpcCodes, ValuesOutsideTheirEnumeration)
{
    const QString prefixo = "Valor informado inválido para ser convertido em ";
    // Apart from the -1, the values are the first ones past the end: seven versions have ordinals
    // 0 to 6, so 7 is outside. The name in the message is not always the C++ type, as TFisCodVer
    // shows.
    const std::pair<std::function<void()>, const char*> levantam[] = {
        {[] { CodVerToStr(static_cast<TFisVersaoLeiauteSPEDContribuicoes>(7)); }, "TFisCodVer"},
        {[] { CodSitFToStr(static_cast<TFisCodSitF>(3)); }, "TFisCodSitF"},
        {[] { CodContToStr(static_cast<TFisCodCont>(14)); }, "TFisCodCont"},
        {[] { IndTipCoopToStr(static_cast<TFisIndTipCoop>(-1)); }, "TFisIndTipCoop"},
        {[] { TabCodAjBaseCalcToStr(static_cast<TFisTabCodAjBaseCalcContrib>(6)); }, "TFisTabCodAjBaseCalcContrib"},
        {[] { IndicadorApropAjusteToStr(static_cast<TFisIndicadorApropAjuste>(3)); }, "TFisIndicadorApropAjuste"},
    };
    for (const auto& [acao, nome] : levantam) EXPECT_EQ(erroDe(acao), prefixo + nome);

    // These three converters answer with an empty code instead of raising, both above the range (6
    // of six members, 4 of four) and below it (-3). A caller gets no sign that the value was
    // wrong.
    EXPECT_EQ(IdentBemImobToStr(static_cast<TFisIdentBemImob>(6)), "");
    EXPECT_EQ(IndUtilBemImobToStr(static_cast<TFisIndUtilBemImob>(4)), "");
    EXPECT_EQ(IndNrParcToStr(static_cast<TFisIndNrParc>(-3)), "");
}

}  // namespace
