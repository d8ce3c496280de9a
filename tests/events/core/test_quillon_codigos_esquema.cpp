// Every code the payroll events write is one the government's schemas list
// for the element it is written into, read from the schemas installed for
// the S-1.x layouts. A code no installed layout knows fails here instead of
// in the government's validation of a sent batch.
#include "../esquema_codigos.h"
#include "fis_quillon_conversao.h"

#include <gtest/gtest.h>

using namespace fiscal::events;
using namespace fiscal::events::teste;

namespace {

// The macro has to expand to a string literal, since it is joined to the file name at compile
// time. The table it leads to is handed to every layout below, together with the layout's code.
const QString kTabelaDeLeiautes = QStringLiteral(FISCAL_XSD_SOURCE_DIR "/layout.txt");

// The layouts whose schemas the repository installs, read once.
const QList<const EsquemasDoLeiaute*>& Leiautes()
{
    // The objects are static because the list returned holds only pointers to them. They are built
    // on the first call and live until the program ends, so all the tests share one reading of the
    // schemas.
    static const EsquemasDoLeiaute s11(kTabelaDeLeiautes, QStringLiteral("v_S_01_01_00"));
    static const EsquemasDoLeiaute s12(kTabelaDeLeiautes, QStringLiteral("v_S_01_02_00"));
    static const EsquemasDoLeiaute s13(kTabelaDeLeiautes, QStringLiteral("v_S_01_03_00"));
    // Ordered from the oldest layout to the newest. One of the tests asks what the newest dropped
    // and gets nothing but the rows and this list, so a new layout belongs at the end.
    static const QList<const EsquemasDoLeiaute*> todos{&s11, &s12, &s13};
    return todos;
}

// Builds the row of one enumeration. The type alone selects its code table, so the codes are not
// typed again here and a code added to the table is checked without touching the row. The second
// argument maps a code to the reason why no layout lists it; left out, every code of the table has
// to be found in the schemas.
template <typename E>
LinhaDeCodigos Linha(QStringList elementos, QHash<QString, QString> foraDosLeiautes = {})
{
    return LinhaDaTabela<TabelaQuillon<E>>(std::move(elementos), std::move(foraDosLeiautes));
}

// Codes of the 2.x layouts, which the S-1.x ones dropped; the repository
// installs no 2.x schema, so no test can read them. The tables keep them for
// the events of those layouts and for what was stored with them.
const QString k2x = QStringLiteral("só dos leiautes 2.x");
// The none or not-applicable value of a domain the government gives no code
// for: its writer leaves the element (or its group) out instead.
const QString kAusencia = QStringLiteral("valor de ausência: o escritor deixa o elemento de fora");

// Each code table the event writers write, with the elements they write it
// into (a path ending with the element; the names before it are ancestors).
const QList<LinhaDeCodigos>& Linhas()
{
    // An example: the tpCodIncCPRP row checks its codes against codIncCPRP inside dadosRubrica and
    // excuses "99", which stands for absence. An excuse covers the whole row, not one element.
    // That is why tpTpRegPrev and tpTpRegPrevFacultativo, separate enumerations, have separate
    // rows although both end in an element called tpRegPrev. More names in a path narrow the
    // search, as in evtTabProcesso/ideProcesso/tpProc. An excuse must go once a layout accepts its
    // code, because the check reports it.
    static const QList<LinhaDeCodigos> linhas{
        Linha<tpSimNao>({"horContratual/horNoturno", "dependente/depIRRF", "infoDeficiencia/defFisica",
                         "vinculo/cadIni", "duracao/clauAssec"}),
        Linha<TpProcEmi>({"ideEvento/procEmi"}),
        Linha<tpTpInsc>({"ideEmpregador/tpInsc", "localTrabGeral/tpInsc", "sucessaoVinc/tpInsc",
                         "dadosLotacao/tpInsc", "ideEstabLot/tpInsc"}),
        Linha<TpTpInscProp>({"infoEmprParcial/tpInscProp"}),
        Linha<TpIndCoop>({"infoCadastro/indCoop"}),
        Linha<TpIndConstr>({"infoCadastro/indConstr"}),
        Linha<TpIndDesFolha>({"infoCadastro/indDesFolha"}),
        Linha<TpIndOptRegEletron>({"infoCadastro/indOptRegEletron"}),
        Linha<TpIndOpcCP>({"infoCadastro/indOpcCP"}),
        Linha<tpAliqRat>({"aliqGilrat/aliqRat"}),
        Linha<tpTpProc>({"evtTabProcesso/ideProcesso/tpProc", "procAdmJudRat/tpProc", "procAdmJudFap/tpProc",
                         "infoRetif/tpProc"}),
        Linha<tpIndAcordoIsencaoMulta>({"infoOrgInternacional/indAcordoIsenMulta"}),
        Linha<TptpInscContratante>({"infoEmprParcial/tpInscContrat"}),
        Linha<tpCodIncCP>({"dadosRubrica/codIncCP"}, {{"23", k2x}, {"24", k2x}, {"61", k2x}}),
        Linha<tpCodIncIRRF>({"dadosRubrica/codIncIRRF"}),
        Linha<tpCodIncCPRP>({"dadosRubrica/codIncCPRP"}, {{"99", kAusencia}}),
        Linha<tpCodIncPISPASEP>({"dadosRubrica/codIncPisPasep"}, {{"99", kAusencia}}),
        Linha<tpCodIncFGTS>({"dadosRubrica/codIncFGTS"}),
        Linha<tpExtDecisao>({"ideProcessoCP/extDecisao"}),
        Linha<tpIndSubstPatronalObra>({"infoObra/indSubstPatrObra"}, {{"0", kAusencia}}),
        Linha<tpindAutoria>({"dadosProc/indAutoria"}),
        Linha<tpIndMatProc>({"dadosProc/indMatProc"}, {{"2", k2x}, {"3", k2x}, {"4", k2x}, {"5", k2x}, {"6", k2x}, {"8", k2x}, {"99", k2x}}),
        Linha<tpIndRetificacao>({"ideEvento/indRetif"}),
        Linha<tpIndApuracao>({"ideEvento/indApuracao"}),
        Linha<tpIndMV>({"infoMV/indMV"}),
        Linha<tpIndSimples>({"infoSimples/indSimples"}, {{"0", kAusencia}}),
        Linha<tpNatAtividade>({"infoCeletista/natAtividade"}, {{"0", kAusencia}}),
        Linha<tpTpTributo>({"procJudTrab/tpTrib"}, {{"3", k2x}, {"4", k2x}}),
        Linha<tpGrauExp>({"infoAgNocivo/grauExp"}),
        Linha<tpIndNIF>({"infoPgtoExt/indNIF"}),
        Linha<tpTpProcRRA>({"infoRRA/tpProcRRA"}),
        Linha<tpTpProcRet>({"infoProcRet/tpProcRet"}),
        Linha<tpTpRubr>({"dadosRubrica/tpRubr"}),
        Linha<tpUtilizEPC>({"epcEpi/utilizEPC"}),
        Linha<tpUtilizEPI>({"epcEpi/utilizEPI"}),
        Linha<tpLocalAmb>({"infoAmb/localAmb"}, {{"3", k2x}}),
        Linha<tpTpAcConv>({"ideADC/tpAcConv", "infoBasePerAntE/tpAcConv"}),
        Linha<tpIndSusp>({"infoSusp/indSusp"}),
        Linha<tpTpDep>({"dependente/tpDep"}),
        Linha<tpTpRegTrab>({"vinculo/tpRegTrab"}, {{"0", kAusencia}}),
        Linha<tpTpRegPrev>({"vinculo/tpRegPrev"}, {{"0", kAusencia}}),
        Linha<tpTpRegPrevFacultativo>({"infoTrabCedido/tpRegPrev", "infoDirigenteSindical/tpRegPrev"},
                                       {{"0", kAusencia}}),
        Linha<tpTpAdmissao>({"infoCeletista/tpAdmissao"}),
        Linha<tpTpIndAdmissao>({"infoCeletista/indAdmissao"}),
        Linha<tpTpRegJor>({"infoCeletista/tpRegJor"}),
        Linha<tpTpProv>({"infoEstatutario/tpProv"}, {{"4", k2x}}),
        Linha<tpUndSalFixo>({"remuneracao/undSalFixo"}),
        Linha<tpTpContr>({"duracao/tpContr"}, {{"4", kAusencia}}),
        Linha<tpTpContrS2500>({"ideTrab/infoContr/tpContr"}),
        Linha<tpTpJornada>({"horContratual/tpJornada"}, {{"1", k2x}}),
        Linha<tpTpExameOcup>({"exMedOcup/tpExameOcup"}),
        Linha<tpResAso>({"aso/resAso"}),
        Linha<tpOrdExame>({"exame/ordExame"}),
        Linha<tpIndResult>({"exame/indResult"}),
        Linha<tpTpCat>({"cat/tpCat"}),
        Linha<tpIniciatCAT>({"cat/iniciatCAT"}),
        Linha<tpTpLocal>({"localAcidente/tpLocal"}),
        Linha<tpLateralidade>({"parteAtingida/lateralidade"}),
        Linha<tpIdeOC>({"emitente/ideOC", "respReg/ideOC"}, {{"0", kAusencia}}),
        Linha<tpTpReint>({"infoReintegr/tpReint"}),
        Linha<tpIndSubstPatr>({"infoSubstPatr/indSubstPatr", "infoPJ/indSubstPatr"}, {{"0", kAusencia}}),
        Linha<tpIdAquis>({"basesAquis/indAquis"}),
        Linha<tpIndComerc>({"tpComerc/indComerc", "basesComerc/indComerc"}),
        Linha<tpTpPgto>({"infoPgto/tpPgto"}),
        Linha<tpMotivosAfastamento>({"iniAfastamento/codMotAfast"}),
        Linha<tpTpAcidTransito>({"iniAfastamento/tpAcidTransito"}, {{"4", kAusencia}}),
        Linha<tpInfOnus>({"infoCessao/infOnus"}),
        Linha<tpOnusRemun>({"infoMandSind/infOnusRemun"}),
        Linha<tpNatEstagio>({"infoEstagiario/natEstagio"}),
        Linha<tpNivelEstagio>({"infoEstagiario/nivEstagio"}),
        Linha<tpCaepf>({"infoCaepf/tpCaepf"}, {{"0", kAusencia}}),
        Linha<tpPlanRP>({"infoEstatutario/tpPlanRP"}),
        Linha<tpPensaoAlim>({"infoDeslig/pensAlim", "infoTSVTermino/pensAlim"}),
        Linha<tpTpAval>({"agNoc/tpAval"}),
        Linha<tpTmpParc>({"horContratual/tmpParc"}),
        Linha<tpClassTrib>({"infoCadastro/classTrib"}),
        Linha<tpSimNaoFacultativo>({"infoDeficiencia/infoCota", "infoEstatutario/indTetoRGPS",
                                    "infoEstatutario/indAbonoPerm", "infoContrato/acumCargo"}),
        Linha<tpSimFacultativo>({"infoCadastro/indPorte"}),
        Linha<tpTmpResid>({"trabImig/tmpResid"}, {{"0", kAusencia}}),
        Linha<tpCondIng>({"trabImig/condIng"}, {{"0", kAusencia}}),
        Linha<tpIndApurIR>({"itensRemun/indApurIR", "detVerbas/indApurIR"}),
        Linha<tpTpPenMorte>({"infoPenMorte/tpPenMorte"}),
        Linha<tpMotCessBenef>({"infoBenTermino/mtvTermino"}),
        Linha<tpSitHomolog>({"infoHomolog/sitHomolog"}),
        Linha<tpTPDepInst>({"instPenMorte/tpDepInst"}),
        Linha<tpMtvSuspensao>({"suspensao/mtvSuspensao"}, {{"00", kAusencia}}),
        Linha<tpIndRemun>({"remunAposDeslig/indRemun", "remunAposTerm/indRemun"}, {{"0", kAusencia}}),
        Linha<tpTpCCP>({"infoCCP/tpCCP"}),
        Linha<tpIndReperc>({"infoVlr/indReperc"}),
        Linha<tpOrigemProc>({"infoProcesso/origem", "ideProc/origem"}),
        Linha<tpTpPrev>({"previdCompl/tpPrev"}),
        Linha<tpIndAprend>({"aprend/indAprend"}),
        Linha<tpIndTpDeducao>({"dedSusp/indTpDeducao"}),
        Linha<tpIndTpDeducaoT>({"dedSusp/indTpDeducao"}),
        Linha<TtpDesc>({"descFolha/tpDesc"}),
    };
    return linhas;
}

// The tables with a code that the writers do not write, with the reason:
// read only, or written only in the 2.x layouts, whose elements the S-1.x
// layouts dropped.
const QHash<QString, QString>& SemLinha()
{
    // The key is the name of the enumeration, spelled exactly as in the code, because it is
    // compared with the names that TodasAsTabelas takes from the macro. The value is the reason
    // for a reader of the test. When a writer starts to use one of these tables, its entry here
    // should give way to a row in Linhas, or its codes stay unchecked.
    static const QHash<QString, QString> tabelas{
        {"TModoLancamento", "só lida: os grupos de modo são nomes de elemento"},
        {"tpCnh", "só lida: o grupo da CNH saiu nos leiautes S-1.x"},
        {"tpClassTrabEstrang", "só lida: a classificação do estrangeiro saiu nos leiautes S-1.x"},
        {"tpOpcFGTS", "só lida: a opção pelo FGTS saiu nos leiautes S-1.x"},
        {"tpIndProvim", "só lida: o indicativo de provimento saiu nos leiautes S-1.x"},
        {"tpTpDia", "só lida, nos horários do retorno"},
        {"tpCumprParcialAviso", "só lida: o cumprimento do aviso prévio saiu nos leiautes S-1.x"},
        {"tpPercTransf", "só lida"},
        {"TtpValorPisPasep", "só lida, no totalizador S-5001"},
        {"tpRelDep", k2x},
        {"tpAcumCargo", k2x},
        {"tpContagemEsp", k2x},
        {"tpModTreiCap", k2x},
        {"tpTpTreiCap", k2x},
        {"tpTpProf", k2x},
        {"tpNacProf", k2x},
        {"tpRepercProc", k2x},
    };
    return tabelas;
}

// The names come from the list macro of the conversion header and not from a copy kept here. An
// enumeration added to that macro therefore shows up in the coverage test by itself, and fails it
// until it has a row or a reason.
QStringList TodasAsTabelas()
{
// Turns each enumeration into its name as a string. The comma belongs to the macro because the
// list macro puts the expansions one after another; the one left at the end is allowed in a braced
// list.
#define FIS_QN_NOME_DA_TABELA(E) QStringLiteral(#E),
    return {FIS_QN_ENUMERACOES_COM_CODIGO(FIS_QN_NOME_DA_TABELA)};
#undef FIS_QN_NOME_DA_TABELA
}

}  // namespace

// A code passes here when at least one installed layout accepts it in the element. One that only
// an older layout lists still passes, which is why the next test exists.
TEST(EventCodesInSchemas, EveryCodeWrittenIsOneTheLayoutsListForItsElement)
{
    // The faults of the layouts themselves come first, then those of the rows. They are joined so
    // that a schema that was not read properly shows up in the same report as the codes it makes
    // fail.
    const QStringList faltas = FaltasDosLeiautes(Leiautes(), 40) +
                               FaltasDasLinhas(Linhas(), Leiautes());
    // All the faults go into one message, one per line, so a single run shows everything there is
    // to correct.
    EXPECT_TRUE(faltas.isEmpty()) << qPrintable(faltas.join(QLatin1Char('\n')));
    // Writes the number of rows checked into the test report. It decides nothing about the result.
    RecordProperty("enumeracoes", static_cast<int>(Linhas().size()));
}

// Covers what the test above lets through: a code still listed by an older layout but no longer by
// the last one.
TEST(EventCodesInSchemas, NoCodeWrittenIsOneTheNewestLayoutDropped)
{
    const QStringList retirados = RetiradosNoUltimo(Linhas(), Leiautes());
    EXPECT_TRUE(retirados.isEmpty()) << qPrintable(retirados.join(QLatin1Char('\n')));
}

// Compares three lists: the rows, the reasons for having no row, and all the names from the macro.
// It keeps a new table from staying out of the schema check without anyone noticing.
TEST(EventCodesInSchemas, EveryTableIsCheckedOrSaysWhyNot)
{
    const QStringList faltas = FaltasDaCobertura(Linhas(), SemLinha(), TodasAsTabelas());
    EXPECT_TRUE(faltas.isEmpty()) << qPrintable(faltas.join(QLatin1Char('\n')));
}

// The schema check cannot see two codes swapped: "0" and "1" would both still be accepted in
// indApurIR. So the meaning of each value is fixed here by hand.
TEST(EventCodesInSchemas, NormalIncomeTaxAssessmentIsZeroAsTheSchemaDocumentsIt)
{
    // "0": apuração sob a folha de pagamento declarada; "1": situação especial.
    EXPECT_EQ(QnTpIndApurIRToStr(tpIndApurIR::tiaiNormal), QStringLiteral("0"));
    EXPECT_EQ(QnTpIndApurIRToStr(tpIndApurIR::tiaiSituacaoEspecialIRRF), QStringLiteral("1"));
    // Goes through every installed layout, so the normal value is known to be valid in each of
    // them and not just in one.
    for (const auto* l : Leiautes()) {
        const auto declaracoes = l->declaracoes(QStringLiteral("evtRemun/itensRemun/indApurIR"));
        // Without this the loop below would run zero times for a path that matches nothing, and
        // the test would pass having checked no declaration.
        ASSERT_FALSE(declaracoes.isEmpty()) << qPrintable(l->codigo());
        // The path may match more than one declaration, and each has to accept "0". The message
        // says where the one that fails stands.
        for (const auto& d : declaracoes)
            EXPECT_TRUE(Aceita(d, QStringLiteral("0"))) << qPrintable(d.onde());
    }
}

// Tests the checker itself, with a row made by hand in place of one built from a table. If
// FaltasDaLinha stopped finding faults, the tests above would pass whatever the tables held.
TEST(EventCodesInSchemas, ACodeTheGovernmentDoesNotKnowFails)
{
    // The fields are the name, the codes, the elements and the excused codes. "2" is the planted
    // error. The empty code stands for a value that is not written and must raise no fault.
    LinhaDeCodigos linha{QStringLiteral("tpIndApurIR"), {"", "0", "2"}, {"itensRemun/indApurIR"}, {}};
    // Compared as a whole list, which also proves that "0" and the empty code are not reported.
    EXPECT_EQ(FaltasDaLinha(linha, Leiautes()),
              QStringList{QStringLiteral("tpIndApurIR: nenhum leiaute aceita \"2\" em itensRemun/indApurIR")});
    // A false excuse: "0" is marked as outside the layouts although they accept it. Reporting this
    // keeps the excuses in Linhas from outliving their reason.
    linha.foraDosLeiautes.insert(QStringLiteral("0"), k2x);
    // An element no schema declares. It has to be a fault of its own, or a misspelled path in
    // Linhas would check nothing and still pass.
    linha.elementos << QStringLiteral("evtRemun/naoExiste");
    const QStringList faltas = FaltasDaLinha(linha, Leiautes());
    // From here on each fault is searched for instead of comparing the list, because the row now
    // has several errors at once and their order does not matter.
    EXPECT_TRUE(faltas.contains(QStringLiteral("tpIndApurIR: nenhum leiaute declara o elemento evtRemun/naoExiste")))
        << qPrintable(faltas.join(QLatin1Char('\n')));
    EXPECT_TRUE(
        faltas.contains(QStringLiteral("tpIndApurIR: \"0\" consta como fora dos leiautes, mas um leiaute o aceita")))
        << qPrintable(faltas.join(QLatin1Char('\n')));
}
