/*
 * Checks the conversions between enumeration values and their text codes, first as data and then
 * through the named converters. FaltasDaTabela inspects a code table alone, and IdaEVolta then
 * drives the converters over the same tables, counting enumerations and gathering the values
 * without a code. A round trip cannot tell a wrong code from a right one, so later tests compare
 * chosen readings, writings and error messages with literal texts. NomeDoValor turns values of
 * different enumerations into one printable form that those tests share. The last test covers a
 * list of integer categories, which has no code table.
 */
#include "fis_quillon_conversao.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <functional>

using namespace fiscal::events;

namespace {

// What is wrong with one code table: a value out of its place (the writers
// index by position), a table longer than its enumeration, a code that is
// not plain ASCII, or two codes equal once letter case is ignored (the
// second value could never be read back).
template <typename E>
QStringList FaltasDaTabela(std::span<const CodigoEnum<E>> tabela, std::size_t membros)
{
    // Faults are gathered rather than stopping at the first, so one run describes the whole table.
    // Their order is fixed: length first, then by position, and within a position order,
    // characters, repetition. The test with a faulty table compares the list in that order.
    QStringList faltas;
    // Only a longer table is a fault. A shorter one is accepted, because values at the end of an
    // enumeration may have no code.
    if (tabela.size() > membros)
        faltas << QStringLiteral("%1 códigos para %2 valores").arg(tabela.size()).arg(membros);
    QSet<QString> vistos;
    for (std::size_t i = 0; i < tabela.size(); ++i) {
        const QString codigo = QString::fromLatin1(tabela[i].codigo);
        // The value must equal its index. With a, c, b in the table, c has value 2 at index 1 and
        // b has value 1 at index 2, so both positions are reported.
        if (static_cast<std::size_t>(tabela[i].valor) != i)
            faltas << QStringLiteral("posição %1 fora de ordem").arg(i);
        for (QChar c : codigo) {
            // The bounds shut out the blank (0x20), control characters and everything from 0x7f
            // up. An empty code has no characters to test and passes, as some tables use the empty
            // text as a code.
            if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
                faltas << QStringLiteral("código \"%1\" com caractere fora do ASCII visível").arg(codigo);
        }
        // Upper case stands in for a comparison without case: "x" is stored as "X", so a later "X"
        // is found. Two empty codes would count as repeated too.
        if (vistos.contains(codigo.toUpper()))
            faltas << QStringLiteral("código \"%1\" repetido").arg(codigo);
        vistos.insert(codigo.toUpper());
    }
    return faltas;
}

// Builds "type::member" from the names held in TabelaQuillon. The value indexes membros directly,
// so it must lie inside the enumeration; there is no range check here.
template <typename E>
QString NomeDoValor(E valor)
{
    return QStringLiteral("%1::%2").arg(QString::fromLatin1(TabelaQuillon<E>::nome),
                                        QString::fromLatin1(TabelaQuillon<E>::membros[static_cast<std::size_t>(valor)]));
}

// Counts the members by name, including those without a code, so it is the upper limit for loops
// over an enumeration.
template <typename E>
constexpr std::size_t QuantosValores()
{
    return TabelaQuillon<E>::membros.size();
}

// Can be smaller than QuantosValores. An index from this count up to that one belongs to a value
// without a code, which is how the loops below tell the two kinds apart.
template <typename E>
constexpr std::size_t QuantosCodigos()
{
    return TabelaQuillon<E>::codigos.size();
}

// Runs every value of each enumeration through its named converters and
// keeps aside the values that have no code, which must give the empty text.
class IdaEVolta {
public:
    // Filled in the order the enumerations are run and, within one, by rising value. The test
    // compares the whole list, so that order matters.
    QStringList semCodigo;
    // Raised once per call of the five public methods, whatever the outcome, so the test can
    // notice an enumeration left out.
    int enumeracoes = 0;

    // For enumerations with both a writer and a reader that reports through ok. E is deduced from
    // both pointers, so pairing a writer with the reader of another enumeration does not compile.
    template <typename E>
    void idaEVolta(QString (*toStr)(E), E (*strTo)(bool&, const QString&))
    {
        ++enumeracoes;
        for (std::size_t i = 0; i < QuantosValores<E>(); ++i) {
            // The cast relies on the members being numbered from 0 without gaps, the same
            // assumption NomeDoValor makes when it indexes membros.
            const E valor = static_cast<E>(i);
            const QString codigo = toStr(valor);
            // Past the end of the table there is no code to read back, so the value is only
            // checked for the empty text and recorded. Reading that text could give another value
            // or a failure.
            if (i >= QuantosCodigos<E>()) {
                passouDoFim(valor, codigo);
                continue;
            }
            // Starts as false so that a reader which finds the value but does not set ok is
            // caught.
            bool ok = false;
            const E lido = strTo(ok, codigo);
            EXPECT_TRUE(ok) << qPrintable(NomeDoValor(valor)) << " \"" << qPrintable(codigo) << "\"";
            EXPECT_EQ(lido, valor) << qPrintable(NomeDoValor(valor)) << " voltou " << qPrintable(NomeDoValor(lido));
        }
    }

    // The same round trip for readers that take no ok and raise EFisException on an unknown text.
    template <typename E>
    void idaEVoltaExata(QString (*toStr)(E), E (*strTo)(const QString&))
    {
        ++enumeracoes;
        for (std::size_t i = 0; i < QuantosValores<E>(); ++i) {
            const E valor = static_cast<E>(i);
            const QString codigo = toStr(valor);
            if (i >= QuantosCodigos<E>()) {
                passouDoFim(valor, codigo);
                continue;
            }
            // Catching here ties the failure to the value's name and lets the loop go on to the
            // next value. Uncaught, the exception would end the test and skip the enumerations
            // after it.
            try {
                EXPECT_EQ(strTo(codigo), valor) << qPrintable(NomeDoValor(valor));
            } catch (const EFisException& e) {
                ADD_FAILURE() << qPrintable(NomeDoValor(valor)) << ": " << qPrintable(e.message());
            }
        }
    }

    // For writers without a reader paired here. With nothing to read the text back, it is compared
    // with the table entry at the value's index.
    template <typename E>
    void soToStr(QString (*toStr)(E))
    {
        ++enumeracoes;
        for (std::size_t i = 0; i < QuantosValores<E>(); ++i) {
            const E valor = static_cast<E>(i);
            if (i >= QuantosCodigos<E>())
                passouDoFim(valor, toStr(valor));
            else
                EXPECT_EQ(toStr(valor), QString::fromLatin1(TabelaQuillon<E>::codigos[i].codigo))
                    << qPrintable(NomeDoValor(valor));
        }
    }

    // For readers without a writer paired here. It walks the table instead of the enumeration,
    // starting from the code and expecting the value beside it.
    template <typename E>
    void soStrTo(E (*strTo)(bool&, const QString&))
    {
        ++enumeracoes;
        // Walking the table would pass silently over values beyond its end, and semCodigo would
        // not receive them. Equal counts are therefore required.
        EXPECT_EQ(QuantosCodigos<E>(), QuantosValores<E>()) << TabelaQuillon<E>::nome;
        for (const auto& par : TabelaQuillon<E>::codigos) {
            bool ok = false;
            EXPECT_EQ(strTo(ok, QString::fromLatin1(par.codigo)), par.valor) << qPrintable(NomeDoValor(par.valor));
            EXPECT_TRUE(ok) << qPrintable(NomeDoValor(par.valor));
        }
    }

    // As soStrTo, for a reader that raises. There is no catch, so an unknown code ends the calling
    // test instead of adding a failure.
    template <typename E>
    void soStrToExato(E (*strTo)(const QString&))
    {
        ++enumeracoes;
        EXPECT_EQ(QuantosCodigos<E>(), QuantosValores<E>()) << TabelaQuillon<E>::nome;
        for (const auto& par : TabelaQuillon<E>::codigos)
            EXPECT_EQ(strTo(QString::fromLatin1(par.codigo)), par.valor) << qPrintable(NomeDoValor(par.valor));
    }

private:
    // Shared by the three methods that have a writer. A null and an empty QString compare equal,
    // so either passes as the empty text.
    template <typename E>
    void passouDoFim(E valor, const QString& codigo)
    {
        EXPECT_EQ(codigo, QString()) << qPrintable(NomeDoValor(valor));
        semCodigo << NomeDoValor(valor);
    }
};

}  // namespace

TEST(EventEnumerations, EveryTableKeepsItsValuesInOrderWithCodesThatCanAllBeReadBack)
{
    int tabelas = 0;
// Expanded once per enumeration in the list macro. It counts the enumeration, expects an empty
// list of faults, and uses #E to put the type's name in the failure message.
#define FIS_QN_VERIFICA(E)                                                                              \
    ++tabelas;                                                                                          \
    EXPECT_EQ(FaltasDaTabela<E>(TabelaQuillon<E>::codigos, QuantosValores<E>()), QStringList()) << #E;
    FIS_QN_ENUMERACOES_COM_CODIGO(FIS_QN_VERIFICA)
#undef FIS_QN_VERIFICA
    // With TEmpregador and the six others that have no code, the 119 domains.
    EXPECT_EQ(tabelas, 112);
}

// Proves that the check can fail, since a check that found nothing would also pass on the real
// tables.
TEST(EventEnumerations, TheTableCheckFindsAValueOutOfPlaceAndACodeRepeatedInAnotherCase)
{
    // A local enumeration has no TabelaQuillon entry. It can be used because FaltasDaTabela takes
    // the table and the member count as arguments.
    enum class Tres { a, b, c };
    const CodigoEnum<Tres> tabela[] = {{Tres::a, "x"}, {Tres::c, "X"}, {Tres::b, "1 "}};
    // The count given is 2 although Tres has three members, to provoke the length fault. Tres is
    // named explicitly because E cannot be deduced from a plain array passed as a span.
    EXPECT_EQ(FaltasDaTabela<Tres>(tabela, 2),
              QStringList({QStringLiteral("3 códigos para 2 valores"), QStringLiteral("posição 1 fora de ordem"),
                           QStringLiteral("código \"X\" repetido"), QStringLiteral("posição 2 fora de ordem"),
                           QStringLiteral("código \"1 \" com caractere fora do ASCII visível")}));
}

TEST(EventEnumerations, EveryValueWithACodeComesBackThroughItsNamedConverters)
{
    // One object serves all the calls, so the count and the list of values without code build up
    // across them. The method chosen on each line follows from which converters are exercised and
    // how the reader reports failure.
    IdaEVolta t;
    t.soStrTo(QnStrToModoLancamento);
    t.idaEVolta(QnSimNaoToStr, QnStrToSimNao);
    t.idaEVolta(QnprocEmiToStr, QnStrToprocEmi);
    t.idaEVolta(QnTpInscricaoToStr, QnStrToTpInscricao);
    t.idaEVolta(QnTpInscPropToStr, QnStrToTpInscProp);
    t.idaEVolta(QnIndCooperativaToStr, QnStrToIndCooperativa);
    t.idaEVolta(QnIndConstrutoraToStr, QnStrToIndConstrutora);
    t.idaEVolta(QnIndDesFolhaToStr, QnStrToIndDesFolha);
    t.idaEVolta(QnIndOptRegEletronicoToStr, QnStrToIndOptRegEletronico);
    t.idaEVolta(QnIndOpcCPToStr, QnStrToIndOpcCP);
    t.idaEVolta(QnAliqRatToStr, QnStrToAliqRat);
    t.idaEVolta(QnTpProcessoToStr, QnStrToTpProcesso);
    t.idaEVolta(QnIndAcordoIsencaoMultaToStr, QnStrToIndAcordoIsencaoMulta);
    t.idaEVolta(QntpInscContratanteToStr, QnStrTotpInscContratante);
    t.idaEVolta(QnCodIncCPToStr, QnStrToCodIncCP);
    t.idaEVolta(QnCodIncIRRFToStr, QnStrToCodIncIRRF);
    t.idaEVolta(QnCodIncCPRPToStr, QnStrToCodIncCPRP);
    t.idaEVolta(QnCodIncPISPASEPToStr, QnStrToCodIncPISPASEP);
    t.idaEVolta(QnCodIncFGTSToStr, QnStrToCodIncFGTS);
    t.idaEVolta(QnExtDecisaoToStr, QnStrToExtDecisao);
    t.idaEVolta(QnIndSubstPatronalObraToStr, QnStrToIndSubstPatronalObra);
    t.idaEVolta(QnindAutoriaToStr, QnStrToindAutoria);
    t.idaEVolta(QnTpIndMatProcToStr, QnStrToTpIndMatProc);
    t.idaEVolta(QnIndRetificacaoToStr, QnStrToIndRetificacao);
    t.idaEVolta(QnIndApuracaoToStr, QnStrToIndApuracao);
    t.idaEVolta(QnIndMVToStr, QnStrToIndMV);
    t.idaEVolta(QnIndSimplesToStr, QnStrToIndSimples);
    t.idaEVolta(QnNatAtividadeToStr, QnStrToNatAtividade);
    t.idaEVolta(QnTpTributoToStr, QnStrToTpTributo);
    t.idaEVolta(QnGrauExpToStr, QnStrToGrauExp);
    t.idaEVolta(QnIndNIFToStr, QnStrToIndNIF);
    t.idaEVolta(QnTpProcRRAToStr, QnStrToTpProcRRA);
    t.idaEVolta(QntpTpProcRetToStr, QnStrTotpTpProcRet);
    t.idaEVolta(QnTpRubrToStr, QnStrToTpRubr);
    t.idaEVolta(QnAcumCargoToStr, QnStrToAcumCargo);
    t.idaEVolta(QnContagemEspToStr, QnStrToContagemEsp);
    t.idaEVolta(QntpUtilizEPCToStr, QnStrTotpUtilizEPC);
    t.idaEVolta(QntpUtilizEPIToStr, QnStrTotpUtilizEPI);
    t.idaEVolta(QnLocalAmbToStr, QnStrToLocalAmb);
    t.idaEVolta(QnTpAcConvToStr, QnStrToTpAcConv);
    t.idaEVolta(QnIndSuspToStr, QnStrToIndSusp);
    t.soStrTo(QnStrToCnh);
    t.soStrTo(QnStrToClassTrabEstrang);
    t.idaEVolta(QntpDepToStr, QnStrToTpDep);
    t.soToStr(QnTpRelDepToStr);
    t.idaEVolta(QnTpRegTrabToStr, QnStrToTpRegTrab);
    t.idaEVolta(QnTpRegPrevToStr, QnStrTotpRegPrev);
    t.idaEVolta(QnTpRegPrevFacultativoToStr, QnStrTotpRegPrevFacultativo);
    t.idaEVolta(QnTpAdmissaoToStr, QnStrToTpAdmissao);
    t.idaEVolta(QnTpIndAdmissaoToStr, QnStrToTpIndAdmissao);
    t.idaEVolta(QnTpRegJorToStr, QnStrToTpRegJor);
    t.soStrTo(QnStrToOpcFGTS);
    t.soStrTo(QnStrToIndProvim);
    t.idaEVolta(QnTpProvToStr, QnStrToTpProv);
    t.idaEVolta(QnUndSalFixoToStr, QnStrToUndSalFixo);
    t.idaEVolta(QnTpContrToStr, QnStrToTpContr);
    t.idaEVolta(QnTpContrS2500ToStr, QnStrToTpContrS2500);
    t.idaEVolta(QnTpJornadaToStr, QnStrToTpJornada);
    t.soStrTo(QnStrToTpDia);
    t.idaEVolta(QnTpExameOcupToStr, QnStrToTpExameOcup);
    t.idaEVolta(QnResAsoToStr, QnStrToResAso);
    t.idaEVolta(QnOrdExameToStr, QnStrToOrdExame);
    t.idaEVolta(QnIndResultToStr, QnStrToIndResult);
    t.idaEVolta(QnTpCatToStr, QnStrToTpCat);
    t.idaEVolta(QnIniciatCATToStr, QnStrToIniciatCAT);
    t.idaEVolta(QnTpLocalToStr, QnStrToTpLocal);
    t.idaEVolta(QnLateralidadeToStr, QnStrToLateralidade);
    t.idaEVoltaExata(QnIdeOCToStrEX, esStrToIdeOCEX);
    t.idaEVolta(QnTpReintToStr, QnStrToTpReint);
    t.idaEVolta(QnIndSubstPatrStr, QnStrToIndSubstPatr);
    t.idaEVolta(QnIdAquisStr, QnStrToIdAquis);
    t.idaEVolta(QnIndComercStr, QnStrToIndComerc);
    t.idaEVolta(QnTpTpPgtoToStr, QnStrTotpTpPgto);
    t.idaEVolta(QntpMotivosAfastamentoToStr, QnStrTotpMotivosAfastamento);
    t.idaEVolta(QntpTpAcidTransitoToStr, QnStrTotpTpAcidTransito);
    t.idaEVolta(tpInfOnusToStr, StrTotpInfOnus);
    t.idaEVolta(tpOnusRemunToStr, StrTotpOnusRemun);
    t.idaEVolta(QnTpNatEstagioToStr, QnStrToTpNatEstagio);
    t.idaEVolta(QnTpNivelEstagioToStr, QnStrTotpNivelEstagio);
    t.idaEVolta(QnTpCaepfToStr, QnStrTotpCaepf);
    t.idaEVolta(QnTpPlanRPToStr, QnStrToTpPlanRP);
    // The raising reader is needed for the round trip: paNenhum is written as the empty text,
    // which this reader accepts. QnStrToTpPensaoAlim rejects that text and gives
    // paNaoExistePensaoAlimenticia with ok false.
    t.idaEVoltaExata(QnTpPensaoAlimToStr, QnStrToTpPensaoAlimEx);
    t.soStrTo(QnStrToTpCumprParcialAviso);
    t.idaEVolta(tpAvalToStr, StrTotpAval);
    t.idaEVolta(tpModTreiCapToStr, StrTotpModTreiCap);
    t.idaEVolta(tpTpTreiCapToStr, StrTotpTpTreiCap);
    t.idaEVolta(tpTpProfToStr, StrTotpTpProf);
    t.idaEVolta(tpNacProfToStr, StrTotpNacProf);
    t.idaEVolta(tpTmpParcToStr, StrTotpTmpParc);
    t.idaEVolta(tpClassTribToStr, StrTotpClassTrib);
    t.idaEVolta(QnSimNaoFacultativoToStr, QnStrToSimNaoFacultativo);
    t.soToStr(QnSimFacultativoToStr);
    t.idaEVolta(tpTmpResidToStr, StrTotpTmpResid);
    t.idaEVolta(tpCondIngToStr, StrTotpCondIng);
    t.idaEVolta(QnTpIndApurIRToStr, QnStrToTpindApurIR);
    t.idaEVoltaExata(QntpTpPenMorteToStrEX, QnStrTotpTpPenMorteEX);
    t.idaEVoltaExata(QntpTpMotCessBenefToStrEX, QnStrToTpMotCessBenefEX);
    t.soToStr(QntpTpSitHomologToStr);
    t.idaEVoltaExata(QntpTpDepInstToStr, QnStrTotpTpDepInst);
    t.idaEVolta(QntpTpMtvSuspensaoToStr, QnStrToTpMtvSuspensao);
    t.soStrTo(QnStrToTpPercTransf);
    t.idaEVolta(TpIndRemunToStr, StrToTpIndRemun);
    t.idaEVolta(QnTpTpCCPToStr, QnStrToTpTpCCP);
    t.idaEVolta(QnTpTpRepercProcToStr, QnStrToTpRepercProc);
    t.soToStr(QnTpTpIndRepercToStr);
    t.idaEVolta(QnTpTpOrigemProcToStr, QnStrToTpOrigemProc);
    t.idaEVolta(QntpTpPrevToStr, QnStrTotpTpPrev);
    t.idaEVolta(QntpIndAprendToStr, QnStrTotpIndAprend);
    t.idaEVolta(QntpTpIndTpDeducaoToStr, QnStrTotpIndTpDeducao);
    t.idaEVolta(QntpTpIndTpDeducaoTToStr, QnStrTotpIndTpDeducaoT);
    t.idaEVoltaExata(QnTtpDescToStr, QnStrToTtpDesc);
    t.soStrToExato(QnStrToTtpValorPisPasep);

    // One call per enumeration, to match the 112 tables counted in the first test. An enumeration
    // added to the list macro needs a call here and a new number in both tests.
    EXPECT_EQ(t.enumeracoes, 112);
    // Only the values past the end of their tables give no code.
    EXPECT_EQ(t.semCodigo, QStringList({
                               QStringLiteral("TpIndOpcCP::icpNenhum"),
                               QStringLiteral("tpResAso::raNaoInformado"),
                               QStringLiteral("tpOrdExame::orNaoInformado"),
                               QStringLiteral("tpIndResult::irNaoInformado"),
                               QStringLiteral("tpIndSubstPatr::spAnexoI_MP1202"),
                               QStringLiteral("tpIndSubstPatr::spAnexoII_MP1202"),
                           }));
}

namespace {

// One reading and its expected outcome. Holding the call as a function that returns a name and a
// flag lets readers of different enumerations share one array.
struct CasoLeitura {
    // A label shown when the case fails; it takes no part in the comparison.
    const char* chamada;
    std::function<std::pair<QString, bool>()> leitura;  // the value's name and ok
    // Expected even when ok is false, since a failed reading still returns a value.
    const char* valor;
    bool ok;
};

template <typename E>
CasoLeitura Lendo(const char* chamada, E (*strTo)(bool&, const QString&), const QString& texto, const char* valor,
                  bool ok)
{
    // The lambda runs after Lendo has returned, so it captures by copy, including the text
    // received by reference. The label and the value's name stay plain pointers and must outlive
    // the case, as string literals do.
    return {chamada,
            [=] {
                // Starts as the opposite of the expected flag. A reader that leaves ok untouched
                // therefore fails, whether the case expects true or false.
                bool lidoOk = !ok;
                const E lido = strTo(lidoOk, texto);
                return std::pair(NomeDoValor(lido), lidoOk);
            },
            valor, ok};
}

}  // namespace

TEST(EventEnumerations, ReadingIgnoresLetterCaseAndNothingElse)
{
    // Texts are not trimmed, padded or read as numbers: "09" is a code but "9" is not, and "N "
    // fails where "n" passes. The value alone does not show failure: for SimNaoFacultativo both ""
    // and "X" give snfNada, with ok true for the first and false for the second.
    const CasoLeitura casos[] = {
        Lendo("CodIncIRRF 9", QnStrToCodIncIRRF, "9", "tpCodIncIRRF::ciiNaoeBasedeCalculo", false),
        Lendo("CodIncIRRF 09", QnStrToCodIncIRRF, "09", "tpCodIncIRRF::ciiOutrasVerbasNaoConsideradas", true),
        Lendo("CodIncIRRF 9834", QnStrToCodIncIRRF, "9834",
              "tpCodIncIRRF::ciiExigSuspRetencaoIRRFDepositoJudicialPLR", true),
        Lendo("SimNaoFacultativo s", QnStrToSimNaoFacultativo, "s", "tpSimNaoFacultativo::snfSim", true),
        Lendo("SimNaoFacultativo vazio", QnStrToSimNaoFacultativo, "", "tpSimNaoFacultativo::snfNada", true),
        Lendo("SimNaoFacultativo X", QnStrToSimNaoFacultativo, "X", "tpSimNaoFacultativo::snfNada", false),
        Lendo("SimNao n", QnStrToSimNao, "n", "tpSimNao::tpNao", true),
        Lendo("SimNao ' N'", QnStrToSimNao, " N", "tpSimNao::tpSim", false),
        Lendo("SimNao 'N '", QnStrToSimNao, "N ", "tpSimNao::tpSim", false),
        Lendo("SimNao vazio", QnStrToSimNao, "", "tpSimNao::tpSim", false),
        // A long s folds to "s" in Unicode, but it is not the letter of the code.
        Lendo("SimNao s longo", QnStrToSimNao, QStringLiteral("\u017F"), "tpSimNao::tpSim", false),
        Lendo("TpDep vazio", QnStrToTpDep, "", "tpTpDep::tdNenhum", true),
        Lendo("TpPensaoAlim vazio", QnStrToTpPensaoAlim, "", "tpPensaoAlim::paNaoExistePensaoAlimenticia", false),
        Lendo("TpPensaoAlim 3", QnStrToTpPensaoAlim, "3", "tpPensaoAlim::paPercentualeValordePensaoAlimenticia",
              true),
        Lendo("ModoLancamento ALTERACAO", QnStrToModoLancamento, "ALTERACAO", "TModoLancamento::mlAlteracao", true),
        Lendo("ModoLancamento com acento", QnStrToModoLancamento, QStringLiteral("exclusão"),
              "TModoLancamento::mlInclusao", false),
        Lendo("Cnh ae", QnStrToCnh, "ae", "tpCnh::cnAE", true),
        Lendo("TpAcConv j", QnStrToTpAcConv, "j", "tpTpAcConv::tacParcelasComplementares", true),
        Lendo("IndSusp 1", QnStrToIndSusp, "1", "tpIndSusp::siLiminarMandadoSeguranca", false),
        Lendo("IndSusp 92", QnStrToIndSusp, "92", "tpIndSusp::siSemSuspensaoDaExigibilidade", true),
        Lendo("TpPlanRP vazio", QnStrToTpPlanRP, "", "tpPlanRP::prpNenhum", true),
        Lendo("TpindApurIR vazio", QnStrToTpindApurIR, "", "tpIndApurIR::tiaiNenhum", true),
        Lendo("ResAso vazio", QnStrToResAso, "", "tpResAso::raApto", false),
        Lendo("procEmi 22", QnStrToprocEmi, "22", "TpProcEmi::peAplicGovDispMoveis", true),
        Lendo("IndComerc 7", QnStrToIndComerc, "7", "tpIndComerc::icComProdPorProdIsenta", true),
    };
    for (const auto& caso : casos) {
        const auto [valor, ok] = caso.leitura();
        EXPECT_EQ(valor, QString::fromLatin1(caso.valor)) << caso.chamada;
        EXPECT_EQ(ok, caso.ok) << caso.chamada;
    }
}

// Pins literal codes, which the round trips cannot do: two codes exchanged in a table would still
// come back to the values they were written from.
TEST(EventEnumerations, WritingGivesTheCodeAtTheValuesPlace)
{
    // The empty text arises in two ways here. For snfNada, paNenhum and tpNenhum it is the code
    // itself and can be read back; for spAnexoI_MP1202 and icpNenhum it means the value lies past
    // the end of its table.
    const std::pair<QString, QString> casos[] = {
        {QnSimNaoFacultativoToStr(tpSimNaoFacultativo::snfNada), ""},
        {QnSimNaoFacultativoToStr(tpSimNaoFacultativo::snfSim), "S"},
        {QnTpPensaoAlimToStr(tpPensaoAlim::paNenhum), ""},
        {QnTpInscricaoToStr(tpTpInsc::tiCPF), "2"},
        {QnprocEmiToStr(TpProcEmi::peAplicGovDispMoveis), "22"},
        {QnIndComercStr(tpIndComerc::icComProdMercadoExterno), "9"},
        {QnIdAquisStr(tpIdAquis::iaAquiProducaoProdutorRuralPessoaJurEntPAAProdIsenta), "6"},
        {QnIndSubstPatrStr(tpIndSubstPatr::spParcialmenteSubstituida), "2"},
        {QnIndSubstPatrStr(tpIndSubstPatr::spAnexoI_MP1202), ""},
        // The schemas' code for the armed forces' social protection system.
        {QnTpRegPrevToStr(tpTpRegPrev::rpSPSMFA), "4"},
        {QnIndOpcCPToStr(TpIndOpcCP::icpNenhum), ""},
        {QnCodIncIRRFToStr(tpCodIncIRRF::ciiCompensacaoJudicialAnosAnteriores), "9083"},
        {QntpMotivosAfastamentoToStr(tpMotivosAfastamento::mtvSuspensaoContratualAjuizamentoInqueritoFaltaGrave),
         "45"},
        {QnTpTpIndRepercToStr(tpIndReperc::repDecisaoComRepercussaoTributariaEOuFGTSDepositoJudicial), "5"},
        {QntpTpSitHomologToStr(tpSitHomolog::tshNaoRequerHomologacao), "2"},
        {QnTpRelDepToStr(tpRelDep::relAgregadoOutros), "99"},
        {tpTmpParcToStr(tpTmpParc::tpNenhum), ""},
    };
    for (const auto& [obtido, esperado] : casos)
        EXPECT_EQ(obtido, esperado);
}

TEST(EventEnumerations, ExactReadingCountsLetterCaseAndRaisesWithTheTextItFailedOn)
{
    struct Caso {
        // Deferred so that an exception arises inside the try of the loop, not while the array is
        // being built.
        std::function<QString()> leitura;  // the value's name read
        QString valor;                     // or, empty, the message raised
        QString mensagem;
    };
    // Brings values of different enumerations to one QString type. The cases hold it by reference,
    // which works because they run while it is still in scope.
    const auto nome = [](auto valor) { return NomeDoValor(valor); };
    // The "%2" case checks that a text resembling a QString placeholder reaches the message
    // intact; chained arg() calls could replace it. The blank in "11 " must survive as well. The
    // name in the message may differ from the type's own, as TpDepInst does from tpTPDepInst.
    const Caso casos[] = {
        {[&] { return nome(esStrToIdeOCEX("9")); }, "tpIdeOC::idOutros", ""},
        {[&] { return nome(esStrToIdeOCEX("5")); }, "", "Valor string inválido para tpIdeOC: 5"},
        {[&] { return nome(esStrToIdeOCEX("%2")); }, "", "Valor string inválido para tpIdeOC: %2"},
        {[&] { return nome(QnStrTotpTpDepInst("")); }, "tpTPDepInst::tdiNenhum", ""},
        {[&] { return nome(QnStrTotpTpDepInst("18")); }, "", "Valor string inválido para TpDepInst: 18"},
        {[&] { return nome(QnStrToTpPensaoAlimEx("")); }, "tpPensaoAlim::paNenhum", ""},
        {[&] { return nome(QnStrToTpPensaoAlimEx("4")); }, "", "Valor string inválido para tpPensaoAlim: 4"},
        {[&] { return nome(QnStrTotpTpPenMorteEX("3")); }, "", "Valor string inválido para tpTpPenMorte: 3"},
        {[&] { return nome(QnStrToTpMotCessBenefEX("1")); }, "", "Valor string inválido para tpMotCessBenef: 1"},
        {[&] { return nome(QnStrToTtpValorPisPasep("91")); }, "TtpValorPisPasep::tpvIncidenciaSuspensaPISPASEP", ""},
        {[&] { return nome(QnStrToTtpValorPisPasep("11 ")); }, "",
         "Valor string inválido para TtpValorPisPasep: 11 "},
        {[&] { return nome(QnStrToTtpDesc("")); }, "TtpDesc::tpdNaoInformado", ""},
        {[&] { return nome(QnStrToTtpDesc("2")); }, "", "Valor string inválido para TtpDesc: 2"},
    };
    for (const auto& caso : casos) {
        try {
            EXPECT_EQ(caso.leitura(), caso.valor);
            // Reached only when nothing was raised. A case that expected a message then fails and
            // shows the message that did not come.
            EXPECT_TRUE(caso.mensagem.isEmpty()) << qPrintable(caso.mensagem);
        } catch (const EFisException& e) {
            // If a value was expected, mensagem is empty and this comparison fails, showing the
            // exception's text.
            EXPECT_EQ(e.message(), caso.mensagem);
        }
    }

    // No exact table of the payroll layouts holds a letter: the case rule
    // shows on a table of the kind the withholding events bring.
    enum class Indicador { sim, nao };
    const CodigoEnum<Indicador> tabela[] = {{Indicador::sim, "S"}, {Indicador::nao, "N"}};
    const ConversorCodigo<Indicador> conversor(tabela);
    EXPECT_EQ(conversor.deTextoExato("N", "Indicador"), Indicador::nao);
    try {
        conversor.deTextoExato("n", "Indicador");
        // Reached only if the lower-case letter was accepted, so a missing exception cannot pass
        // unnoticed.
        ADD_FAILURE() << "n lido sem erro";
    } catch (const EFisException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valor string inválido para Indicador: n"));
    }
    bool ok = false;
    // The same converter and the same "n" succeed here, so the case rule belongs to the method
    // called and not to the table.
    EXPECT_EQ(conversor.deTexto(ok, u"n"), Indicador::nao);
    EXPECT_TRUE(ok);
}

TEST(EventEnumerations, CategoriesWithoutEmploymentBondAreTheTwentyEightListed)
{
    for (int categoria : TTrabalhadorSemVinculo)
        EXPECT_TRUE(IntToTpProf(categoria)) << categoria;
    // 700 and 702 lie on either side of 701, which is in the list, so a test by range around that
    // category would be caught.
    const int comVinculo[] = {101, 0, 200, 203, 700, 702, 905, 999};
    for (int categoria : comVinculo)
        EXPECT_FALSE(IntToTpProf(categoria)) << categoria;
    // The loop above would pass on an empty list, and it cannot notice a missing entry; this names
    // one category that must be accepted.
    EXPECT_TRUE(IntToTpProf(701));
    // The set drops duplicates, so 28 different categories are required: 28 entries with one
    // repeated would give 27.
    EXPECT_EQ(QSet<int>(TTrabalhadorSemVinculo.begin(), TTrabalhadorSemVinculo.end()).size(), 28);
}
