/*
 * Holds lists as macros that expand to nothing by themselves: whoever expands one passes in C and
 * S, and so decides what each entry becomes. A member's place in its list matters twice, since
 * ConversorCodigo indexes its table with the enumeration value and falls back to the zero value
 * when a text matches no code. The first entry is therefore also the result of a failed read. The
 * closing macro hands X each enumeration's name, which is also the suffix of its list macro, so
 * one step can be run over all of them; a new list is reached that way only once its name is added
 * there.
 */
#pragma once
// The code tables of the payroll-event enumerations, each written once: an
// enumeration's list names its members in order, C(member, "code") for a
// member with a code and S(member) for one past the table's end (always the
// last). fis_quillon_conversao.h makes the enumerations and their tables
// from these lists, so a member and its code can never drift apart.

#define FIS_QN_LISTA_TModoLancamento(C, S) \
    C(mlInclusao, "inclusao") \
    C(mlAlteracao, "alteracao") \
    C(mlExclusao, "exclusao")

// tpSim comes first and so has value 0: deTexto given "" or "X" returns tpSim with ok false, and
// only ok tells that apart from a real "S". A lower-case "s" is accepted by deTexto but makes
// deTextoExato throw.
#define FIS_QN_LISTA_tpSimNao(C, S) \
    C(tpSim, "S") \
    C(tpNao, "N")

// The codes stop following the positions after "4": peAplicGovEvtJud has value 4 and code "8", and
// peAplicGovDispMoveis has value 6 and code "22". The number of the enumeration must never be
// written in place of its code.
#define FIS_QN_LISTA_TpProcEmi(C, S) \
    C(peAplicEmpregador, "1") \
    C(peAplicGovernamental, "2") \
    C(peAplicGovWeb, "3") \
    C(peAplicGovSimplPJ, "4") \
    C(peAplicGovEvtJud, "8") \
    C(peAplicGovIntegJuntaCom, "9") \
    C(peAplicGovDispMoveis, "22")

// Values count from 0 and codes from "1", so tiCNPJ is 0 and is written "1", while tiCEI is 5 and
// is written "6". Casting a code's number straight to the enumeration would land one member too
// far.
#define FIS_QN_LISTA_tpTpInsc(C, S) \
    C(tiCNPJ, "1") \
    C(tiCPF, "2") \
    C(tiCAEPF, "3") \
    C(tiCNO, "4") \
    C(tiCGC, "5") \
    C(tiCEI, "6")

// Carries the same two codes as the start of tpTpInsc but is a type of its own, so "3" is a known
// code there and fails here.
#define FIS_QN_LISTA_TpTpInscProp(C, S) \
    C(tpCNPJ, "1") \
    C(tpCPF, "2")

// Here the codes start at "0" and agree with the values. Unknown text yields icNaoecooperativa
// with ok false, and "0" yields the same member with ok true, so the member alone does not prove
// that the text was understood.
#define FIS_QN_LISTA_TpIndCoop(C, S) \
    C(icNaoecooperativa, "0") \
    C(icCooperativadeTrabalho, "1") \
    C(icCooperativadeProducao, "2") \
    C(icOutrasCooperativas, "3")

#define FIS_QN_LISTA_TpIndConstr(C, S) \
    C(iconNaoeConstrutora, "0") \
    C(iconEmpresaConstrutora, "1")

// A read compares whole texts, so "0" is known here while "00" is not: the length is checked
// before any character.
#define FIS_QN_LISTA_TpIndDesFolha(C, S) \
    C(idfNaoAplicavel, "0") \
    C(idfEmpresaenquadradanosArt7_9, "1") \
    C(idfMunEnquadrado, "2")

#define FIS_QN_LISTA_TpIndOptRegEletron(C, S) \
    C(iorNaooptou, "0") \
    C(iorOptoupeloregistro, "1")

// icpNenhum has value 2 while the table holds two codes, so paraTexto finds it past the end and
// gives the empty text. The way back does not exist: deTexto of an empty text sets ok to false and
// returns icpComercializacao, so a reader wanting icpNenhum has to assign it itself. An S entry
// placed before a C entry would push the later values out of step with their table rows.
#define FIS_QN_LISTA_TpIndOpcCP(C, S) \
    C(icpComercializacao, "1") \
    C(icpFolhaPagamento, "2") \
    S(icpNenhum)

#define FIS_QN_LISTA_tpAliqRat(C, S) \
    C(arat1, "1") \
    C(arat2, "2") \
    C(arat3, "3")

// ConversorCodigo::primeiros can narrow a table only from its end, so the order here also decides
// what a shorter reading could know. With primeiros(2), "1" and "2" are read and "3" and "4" fail.
// The count passed must not exceed the size of the table, as std::span::first requires.
#define FIS_QN_LISTA_tpTpProc(C, S) \
    C(tpAdministrativo, "1") \
    C(tpJudicial, "2") \
    C(tpINSS, "3") \
    C(tpFAP, "4")

#define FIS_QN_LISTA_tpIndAcordoIsencaoMulta(C, S) \
    C(iaiSemacordo, "0") \
    C(iaiComacordo, "1")

#define FIS_QN_LISTA_TptpInscContratante(C, S) \
    C(icCNPJ, "1") \
    C(icCPF, "2")

// The codes are two-character texts, not numbers: "0" does not match "00", and "1" does not match
// "01". The gaps make position and code unrelated, for example cicSalarioFamilia has value 18 and
// code "51". A member inserted in the middle moves the value of each one after it, which matters
// wherever the number itself is kept; the written code stays the same.
#define FIS_QN_LISTA_tpCodIncCP(C, S) \
    C(cicNaoeBasedeCalculo, "00") \
    C(cicNaoeBasedeCalculoAcordoInternacionalPrevidenciaSocial, "01") \
    C(cicBasedeCalculodoSalariodeContribuicaoMensal, "11") \
    C(cicBasedeCalculodaContribPrevsobre13oSalario, "12") \
    C(cicBasedeCalculodaContribExclusivaEmpregadorMensal, "13") \
    C(cicBasedeCalculodaContribExclusivaEmpregador13oSalario, "14") \
    C(cicBasedeCalculodaContribExclusivaSeguradoMensal, "15") \
    C(cicBasedeCalculodaContribExclusivaSegurado13oSalario, "16") \
    C(cicBasedeCalculodaContribPrevSalMaternidade, "21") \
    C(cicBasedeCalculodaContribPrevSalMaternidade13oSalario, "22") \
    C(ciBasedeCalcContribPrevAuxilioDoencaRegPropriodePrevSocial, "23") \
    C(ciBasedeCalcContribPrevAuxDoenca13oSalDoencaRegPropPrevSocial, "24") \
    C(cicBasedeCalculodaContribMaternidadeINSS, "25") \
    C(cicBasedeCalculodaContribMaternidade13INSS, "26") \
    C(cicContribuicaoDescontadadoSegurado, "31") \
    C(cicContribuicaoDescontadadoSegurado13oSalario, "32") \
    C(cicContribuicaoDescontadadoSeguradoSEST, "34") \
    C(cicContribuicaoDescontadadoSeguradoSENAT, "35") \
    C(cicSalarioFamilia, "51") \
    C(ciComplementodeSalMinRegimePropriodePrevSocial, "61") \
    C(cicIncidsuspensajudicialBCSCMensal, "91") \
    C(cicIncidsuspensajudicialBC13oSalario, "92") \
    C(cicIncidsuspensajudicialBCSalMaternidade, "93") \
    C(cicIncidsuspensajudicialBCSalMaternidade13oSalario, "94") \
    C(cicIncidExclusivaEmpregadorMensal, "95") \
    C(cicIncidExclusivaEmpregador13osalario, "96") \
    C(cicIncidExclusivaEmpregadorSalMaternidade, "97") \
    C(cicIncidExclusivaEmpregadorSalMaternidade13oSalario, "98")

// Codes of two, three and four characters live together because a match needs equal length first:
// "90" does not match "9011", and "70" does not match "700". The list need not be sorted, as the
// search walks it from the start; "9831" to "9834" do stand before "9041". If two members shared a
// code, the later one could be written but never read back, since the first match wins. Notes
// cannot go between the entries with //, because the backslash joins the lines first and the rest
// of the list would become part of the comment.
#define FIS_QN_LISTA_tpCodIncIRRF(C, S) \
    C(ciiNaoeBasedeCalculo, "00") \
    C(ciiNaoeBasedeCalculoAcordoInternacional, "01") \
    C(ciiOutrasVerbasNaoConsideradas, "09") \
    C(ciiBasedeCalculoIRRFRemMensal, "11") \
    C(ciiBasedeCalculoIRRF13oSalario, "12") \
    C(ciiBasedeCalculoIRRFFerias, "13") \
    C(ciiBasedeCalculoIRRFPLR, "14") \
    C(ciiBasedeCalculoIRRFRRA, "15") \
    C(ciiValorIRRFRemMensal, "31") \
    C(ciiValorIRRF13oSalario, "32") \
    C(ciiValorIRRFFerias, "33") \
    C(ciiValorIRRFPLR, "34") \
    C(ciiValorIRRFPLRRRA, "35") \
    C(ciPrevSocialOficialRemMensal, "41") \
    C(ciPrevSocialOficial13Salario, "42") \
    C(ciPrevSocialOficialFerias, "43") \
    C(ciPrevSocialOficialRRA, "44") \
    C(ciPrevPrivadaSalarioMensal, "46") \
    C(ciPrevPrivada13Salario, "47") \
    C(ciPrevPrivadaFerias, "48") \
    C(ciPensaoAlimenticiaRemMensal, "51") \
    C(ciPensaoAlimenticia13Salario, "52") \
    C(ciPensaoAlimenticiaFerias, "53") \
    C(ciPensaoAlimenticiaPLR, "54") \
    C(ciPensaoAlimenticiaRRA, "55") \
    C(ciFundoAposentadoriaProgIndFAPIRemMensal, "61") \
    C(ciFundoAposentadoriaProgIndFAPI13Salario, "62") \
    C(ciFundacaoPrevCompServidorPubFederalFunprespRemMensal, "63") \
    C(ciFundacaoPrevCompServidorPubFederalFunpresp13Salario, "64") \
    C(ciFundacaoPrevCompServidorPublicoFerias, "65") \
    C(ciFundoDeAposentadoriaProgramadaIndividualFAPIFerias, "66") \
    C(ciPlanoPrivadoColetivoAssistenciaSaude, "67") \
    C(ciDescontoSimplificadoMensal, "68") \
    C(ciParcelaIsenta65AnosRemMensal, "70") \
    C(ciParcelaIsenta65Anos13Salario, "71") \
    C(ciDiaria, "72") \
    C(ciAjudaDeCusto, "73") \
    C(ciIndenizacaoRescisaoContratoInclusiveAtituloPDV, "74") \
    C(ciAbonoPecuniario, "75") \
    C(ciPensaoAposOureformaPorMolestiaGraveOuAcidServicoRemMensal, "76") \
    C(ciPensaoAposOureformaPorMolestiaGraveOuAcidServico13Salario, "77") \
    C(ciValPagosATitOuSocioMicroEmpOuEmpPeqPorteExcProLaboreEAlugueis, "78") \
    C(ciOutros, "79") \
    C(ciDepositoJudicial, "81") \
    C(ciCompJudicialAnoCalendario, "82") \
    C(ciCompJudicialAnosAnteriores, "83") \
    C(ciiIncidenciasuspensajudicialBCIRRF, "91") \
    C(ciiIncidenciasuspensajudicialBCIRRF13Salario, "92") \
    C(ciiIncidenciasuspensajudicialBCIRRFFerias, "93") \
    C(ciiIncidenciasuspensajudicialBCIRRFPLR, "94") \
    C(ciiIncidenciasuspensajudicialBCIRRFRRA, "95") \
    C(ciiRendimentoIsentoAuxilioMoradia, "700") \
    C(ciiRendimentoParteNaoTributavelDoValorDeServicoDeTransporte, "701") \
    C(ciiRendimentoBolsaMedicoResidenteRemuneracaoMensal, "702") \
    C(ciiRendimentoBolsaMedicoResidenteDecimoTerceiro, "703") \
    C(ciiRendimentoJurosMoraRecebidosPeloAtrasoNoPagto, "704") \
    C(ciiRendimentoTributavelExigibilidadeSuspensaRemuneracaoMensal, "9011") \
    C(ciiRendimentoTributavelExigibilidadeSuspensaDecimoTerceiro, "9012") \
    C(ciiRendimentoTributavelExigibilidadeSuspensaFerias, "9013") \
    C(ciiRendimentoTributavelExigibilidadeSuspensaPLR, "9014") \
    C(ciiExigSuspensaRetencaoIRRFRemuneracaoMensal, "9031") \
    C(ciiExigSuspensaRetencaoIRRFDecimoTerceiro, "9032") \
    C(ciiExigSuspensaRetencaoIRRFFerias, "9033") \
    C(ciiExigSuspensaRetencaoIRRFPLR, "9034") \
    C(ciiExigSuspRetencaoIRRFDepositoJudicialMensal, "9831") \
    C(ciiExigSuspRetencaoIRRFDepositoJudicialDecimoTerceiro, "9832") \
    C(ciiExigSuspRetencaoIRRFDepositoJudicialFerias, "9833") \
    C(ciiExigSuspRetencaoIRRFDepositoJudicialPLR, "9834") \
    C(ciiExigSuspDeducaoBaseIRRFPSORemuneracaoMensal, "9041") \
    C(ciiExigSuspDeducaoBaseIRRFPSODecimoTerceiro, "9042") \
    C(ciiExigSuspDeducaoBaseIRRFPSOFerias, "9043") \
    C(ciiExigSuspDeducaoBaseIRRFPrevPrivadaSalarioMensal, "9046") \
    C(ciiExigSuspDeducaoBaseIRRFPrevPrivadaDecimoTerceiro, "9047") \
    C(ciiExigSuspDeducaoBaseIRRFPrevPrivadaFerias, "9048") \
    C(ciiExigSuspDeducaoBaseIRRFPensaoRemuneracaoMensal, "9051") \
    C(ciiExigSuspDeducaoBaseIRRFPensaoDecimoTerceiro, "9052") \
    C(ciiExigSuspDeducaoBaseIRRFPensaoFerias, "9053") \
    C(ciiExigSuspDeducaoBaseIRRFPensaoPLR, "9054") \
    C(ciiExigSuspDeducaoBaseIRRFFundoAposProgIndFAPIRemuneracaoMensal, "9061") \
    C(ciiExigSuspDeducaoBaseIRRFFundoAposProgIndFAPIDecimoTerceiro, "9062") \
    C(ciiExigSuspDeducaoBaseIRRFFundoPrevComplServPublRemuneracaoMensal, "9063") \
    C(ciiExigSuspDeducaoBaseIRRFFundoPrevComplServPublDecimoTerceiro, "9064") \
    C(ciiExigSuspDeducaoBaseIRRFFundoPrevComplServPublFerias, "9065") \
    C(ciiExigSuspDeducaoBaseIRRFFundoAposProgIndFAPIFerias, "9066") \
    C(ciiExigSuspDeducaoBaseIRRFPlanoPrivadoColetivoDeAssistenciaASaude, "9067") \
    C(ciiCompensacaoJudicialAnoCalendario, "9082") \
    C(ciiCompensacaoJudicialAnosAnteriores, "9083")

// cicpNenhum has a real code, so it is written as "99" and read back from "99". An empty text
// matches nothing here and returns the first member, the one coded "00", with ok false.
#define FIS_QN_LISTA_tpCodIncCPRP(C, S) \
    C(cicpNaoeBasedeCalculodeContribuicoesDevidasaoRPPSRegimeMilitar, "00") \
    C(cicpBasedeCalculodeContribuicoesDevidasaoRPPSRegimeMilitar, "11") \
    C(cicpBasedeCalculodeContribuicoesDevidasaoRPPSRegimeMilitarDecimo, "12") \
    C(cicpContribuicaoDescontadadoSeguradoeBeneficiario, "31") \
    C(cicpContribuicaoDescontadadoSeguradoeBeneficiarioDecimo, "32") \
    C(cicpSuspensaodeIncidenciaemDecorrenciadeDecisaoJudicial, "91") \
    C(cicpSuspensaodeIncidenciaemDecorrenciadeDecisaoJudicialDecimo, "92") \
    C(cicpNenhum, "99")

// These codes also occur in tpCodIncCPRP, but at other positions: "91" is value 3 here and value 5
// there, because "31" and "32" are absent from this list. Carrying a value from one enumeration to
// the other has to go through the code text, not through a cast.
#define FIS_QN_LISTA_tpCodIncPISPASEP(C, S) \
    C(ciPISPASEPNaoeBasedeCalculodo, "00") \
    C(ciPISPASEPBasedeCalculodoMensal, "11") \
    C(ciPISPASEPBasedeCalculodoDecimo, "12") \
    C(ciPISPASEPSuspensaodeIncidenciaemDecorrenciadeDecisaoJudicial, "91") \
    C(ciPISPASEPSuspensaodeIncidenciaemDecorrenciadeDecisaoJudicialDecimo, "92") \
    C(ciPISPASEPNenhum, "99")

// No member stands for a missing code. A value-initialised field is cdfNaoeBasedeCalculo and is
// written "00", so whether the field was filled in at all has to be known by other means.
#define FIS_QN_LISTA_tpCodIncFGTS(C, S) \
    C(cdfNaoeBasedeCalculo, "00") \
    C(cdfBasedeCalculoFGTS, "11") \
    C(cdfBasedeCalculoFGTS13Sal, "12") \
    C(cdfBasedeCalculoFGTSRescisorio, "21") \
    C(cdfDescontoeConsignado, "31") \
    C(cdfIncidenciadecisaoJudicialFGTSMensal, "91") \
    C(cdfIncidenciadecisaoJudicialFGTS13Sal, "92") \
    C(cdfIncidenciadecisaoJudicial, "93")

#define FIS_QN_LISTA_tpExtDecisao(C, S) \
    C(edContribPatronais, "1") \
    C(edContribPatronaisSegurados, "2")

// ispVazio is written as "0", not as an empty text. Code that wants the field left out must test
// for the member before converting, since the converted text is not empty.
#define FIS_QN_LISTA_tpIndSubstPatronalObra(C, S) \
    C(ispVazio, "0") \
    C(ispPatronalSubstituida, "1") \
    C(ispPatronalNaoSubstituida, "2")

#define FIS_QN_LISTA_tpindAutoria(C, S) \
    C(iaProprioContribuinte, "1") \
    C(iaOutraEntidade, "2")

// The codes are one digit up to "8" and then jump to "99", which belongs to impOutros at value 8.
// Neither "9" nor "01" is known, because digits are compared as written and zeros are not padded
// or dropped.
#define FIS_QN_LISTA_tpIndMatProc(C, S) \
    C(impTributaria, "1") \
    C(impAutorizacaoTrabalhadorMenor, "2") \
    C(impDispensaPCD, "3") \
    C(impDispensaAprendiz, "4") \
    C(impSegurancaoeSaudeTrabalhador, "5") \
    C(impConversaoLicencaSaudeAcidenteTrabalho, "6") \
    C(impFGTS, "7") \
    C(impContribuicaoSindical, "8") \
    C(impOutros, "99")

// A value-initialised field is ireOriginal and is written "1", so ireRetificacao must be set
// explicitly.
#define FIS_QN_LISTA_tpIndRetificacao(C, S) \
    C(ireOriginal, "1") \
    C(ireRetificacao, "2")

#define FIS_QN_LISTA_tpIndApuracao(C, S) \
    C(iapuMensal, "1") \
    C(ipaAnual, "2")

#define FIS_QN_LISTA_tpIndMV(C, S) \
    C(imvDescontadaempregador, "1") \
    C(imvDescontadaoutras, "2") \
    C(imvSobrelimite, "3")

#define FIS_QN_LISTA_tpIndSimples(C, S) \
    C(idsNenhum, "0") \
    C(idsIntegralmente, "1") \
    C(idsNaosubstituida, "2") \
    C(idsConcomitante, "3")

// navNaoInformar has the code "0" and paraTexto returns it like any other. Nothing in the
// conversion suppresses the field, so a caller that wants no element has to check for this member
// itself.
#define FIS_QN_LISTA_tpNatAtividade(C, S) \
    C(navNaoInformar, "0") \
    C(navUrbano, "1") \
    C(navRural, "2")

#define FIS_QN_LISTA_tpTpTributo(C, S) \
    C(tptIRRF, "1") \
    C(tptPrevidenciaria, "2") \
    C(tptFGTS, "3") \
    C(tptContribSind, "4")

// The digit in the name is the code, not the value: ge1 has value 0 and is written "1", and ge4
// has value 3 and is written "4".
#define FIS_QN_LISTA_tpGrauExp(C, S) \
    C(ge1, "1") \
    C(ge2, "2") \
    C(ge3, "3") \
    C(ge4, "4")

#define FIS_QN_LISTA_tpIndNIF(C, S) \
    C(infBeneficiaNIF, "1") \
    C(infDispensadoNIF, "2") \
    C(infPaisnaoNIF, "3")

// Holds the first two codes of tpTpProc and no more, so "3" and "4" are refused here. Being a
// separate type, it also needs a ConversorCodigo of its own.
#define FIS_QN_LISTA_tpTpProcRRA(C, S) \
    C(tppAdministrativo, "1") \
    C(tppJudicial, "2")

#define FIS_QN_LISTA_tpTpProcRet(C, S) \
    C(tpprAdministrativo, "1") \
    C(tpprJudicial, "2")

#define FIS_QN_LISTA_tpTpRubr(C, S) \
    C(tpVencimento, "1") \
    C(tpDesconto, "2") \
    C(tpInformativa, "3") \
    C(tpInformativaDedutora, "4")

#define FIS_QN_LISTA_tpAcumCargo(C, S) \
    C(acNaoAcumulavel, "1") \
    C(acProfSaude, "2") \
    C(acProfessor, "3") \
    C(acTecCientifico, "4")

// ceNao is coded "1", not "0". A text "0" matches nothing and returns this same member with ok
// false.
#define FIS_QN_LISTA_tpContagemEsp(C, S) \
    C(ceNao, "1") \
    C(ceProfInfantilFundamentalMedio, "2") \
    C(ceProfEnsSuperiorMagistradoMembroMinisPublicoTribContas, "3") \
    C(ceAtividadedeRisco, "4")

// The codes equal the values here, and the three codes of tpUtilizEPI are the same texts, so a
// code alone does not say which of the two enumerations it belongs to.
#define FIS_QN_LISTA_tpUtilizEPC(C, S) \
    C(uEPCNaoAplica, "0") \
    C(uEPCNaoImplementa, "1") \
    C(uEPCImplementa, "2")

#define FIS_QN_LISTA_tpUtilizEPI(C, S) \
    C(uEPINaoAplica, "0") \
    C(uEPINaoUtilizado, "1") \
    C(uEPIUtilizado, "2")

#define FIS_QN_LISTA_tpLocalAmb(C, S) \
    C(laEstabProprioEmpregador, "1") \
    C(laEstabTerceiro, "2") \
    C(laPrestInstalacaoTerceiro, "3")

// Letters make the two ways of reading differ: deTexto folds "e" to "E" and gives
// tacConversaoLicenSaudeAcidTrabalho, value 4, whereas deTextoExato compares the case too and
// throws for "e".
#define FIS_QN_LISTA_tpTpAcConv(C, S) \
    C(tacAcordoColTrab, "A") \
    C(tacLegislacaoFederalEstadualMunicipalDistrital, "B") \
    C(tacConvencaoColTrab, "C") \
    C(tacSetencNormativa, "D") \
    C(tacConversaoLicenSaudeAcidTrabalho, "E") \
    C(tacOutrasVerbas, "F") \
    C(tacAntecipacaoDif, "G") \
    C(tacDeclaracaoBaseCalcFGTSAntAoInicFGTSDigital, "H") \
    C(tacSentencJudicial, "I") \
    C(tacParcelasComplementares, "J")

// The leading zero is part of the code, so "8" does not match "08". The gap after "05" puts "08"
// at value 5, and the last two, "90" and "92", are values 12 and 13.
#define FIS_QN_LISTA_tpIndSusp(C, S) \
    C(siLiminarMandadoSeguranca, "01") \
    C(siDepositoJudicial, "02") \
    C(siDepositoAdministrativo, "03") \
    C(siAntecipacaoTutela, "04") \
    C(siLiminarMedidaCautelar, "05") \
    C(siSentencaMandadoSegurancaFavoravelContribuinte, "08") \
    C(siSentencaAcaoOrdinariaFavContribuinteConfirmadaPeloTRF, "09") \
    C(siAcordaoTRFFavoravelContribuinte, "10") \
    C(siAcordaoSTJRecursoEspecialFavoravelContribuinte, "11") \
    C(siAcordaoSTFRecursoExtraordinarioFavoravelContribuinte, "12") \
    C(siSentenca1instanciaNaoTransitadaJulgadoEfeitoSusp, "13") \
    C(siContestacaoAdministrativaFAP, "14") \
    C(siDecisaoDefinitivaAFavorDoContribuinte, "90") \
    C(siSemSuspensaoDaExigibilidade, "92")

// "A" is also the start of "AB", yet the order of the entries cannot cause a wrong match: for the
// text "AB" the lengths 2 and 1 differ at cnA, and the search goes on to cnAB at value 5. The
// letters must come in the listed order, so "BA" is unknown.
#define FIS_QN_LISTA_tpCnh(C, S) \
    C(cnA, "A") \
    C(cnB, "B") \
    C(cnC, "C") \
    C(cnD, "D") \
    C(cnE, "E") \
    C(cnAB, "AB") \
    C(cnAC, "AC") \
    C(cnAD, "AD") \
    C(cnAE, "AE")

// ctVazio is coded "99" and sits at value 12. It is written as that text, and an empty text does
// not lead to it but to ctVistoPermanente with ok false.
#define FIS_QN_LISTA_tpClassTrabEstrang(C, S) \
    C(ctVistoPermanente, "01") \
    C(ctVistoTemporario, "02") \
    C(ctAsilado, "03") \
    C(ctRefugiado, "04") \
    C(ctSolicitanteRefugio, "05") \
    C(ctResidentePaisFrontBrasil, "06") \
    C(ctDefFisicoMais51Anos, "07") \
    C(ctComResidenciaProvAnistiadoSituacaoIrregular, "08") \
    C(ctPermanenciaBrasilRazaoFilhosOuConjugeBras, "09") \
    C(ctBeneficiadoAcordoPaisesMercosul, "10") \
    C(ctDependenteAgenteDiplomaticoOuConsular, "11") \
    C(ctBeneficiadoTratadoAmizade, "12") \
    C(ctVazio, "99")

// tdNenhum has an empty code, which is not the same as having none. An empty text has length 0
// like the code, the character loop does not run, and deTexto returns tdNenhum with ok true. As an
// S entry it would still be written empty, but reading an empty text would fail. A single blank
// does not match, since its length is 1.
#define FIS_QN_LISTA_tpTpDep(C, S) \
    C(tdConjuge, "01") \
    C(tdCompanheiroComFilhoOuVivaMais5Anos, "02") \
    C(tdFilhoOuEnteado, "03") \
    C(tdFilhoOuEnteadoUniverOuEscolaTec, "04") \
    C(tdIrmaoNetoBisnetoGuardaJudicial, "06") \
    C(tdIrmaoNetoBisnetoUniverOuEscolaTecGuardaJudicial, "07") \
    C(tdPaisAvosBisavos, "09") \
    C(tdMenorPobreGuardaJudicial, "10") \
    C(tdPessoaIncapazTutorOuCurador, "11") \
    C(tdExConjuge, "12") \
    C(tdAgregadoOutros, "99") \
    C(tdNenhum, "")

// The codes look like those of tpTpDep but mean other members: "03" is relConjugeCompanheiro here
// and tdFilhoOuEnteado there. Text taken from one field must not be read with the other's
// converter, which would succeed with a wrong answer.
#define FIS_QN_LISTA_tpRelDep(C, S) \
    C(relNetoBisneto, "01") \
    C(relIrmao, "02") \
    C(relConjugeCompanheiro, "03") \
    C(relFilho, "04") \
    C(relPaisAvosEBisavos, "05") \
    C(relEnteado, "06") \
    C(relSogro, "07") \
    C(relAgregadoOutros, "99")

#define FIS_QN_LISTA_tpTpRegTrab(C, S) \
    C(trNenhum, "0") \
    C(trCLT, "1") \
    C(trEstatutario, "2")

#define FIS_QN_LISTA_tpTpRegPrev(C, S) \
    C(rpNenhum, "0") \
    C(rpRGPS, "1") \
    C(rpRPPS, "2") \
    C(rpRPPE, "3") \
    C(rpSPSMFA, "4")

// Despite its name the list has no empty code: rpfNenhum is written "0", and an empty text is
// refused. It also stops at "3", while tpTpRegPrev goes on to "4".
#define FIS_QN_LISTA_tpTpRegPrevFacultativo(C, S) \
    C(rpfNenhum, "0") \
    C(rpfRGPS, "1") \
    C(rpfRPPS, "2") \
    C(rpfRPPE2, "3")

#define FIS_QN_LISTA_tpTpAdmissao(C, S) \
    C(taAdmissao, "1") \
    C(taTransfEmpresaMesmoGrupoEconomico, "2") \
    C(taTransfEmpresaConsorciadaOuDeConsorcio, "3") \
    C(taTransfPorMotivoSucessaoIncorporacaoCisaoOuFuso, "4") \
    C(taTransfEmpregadoDomesticoParaOutroRepresentanteMesmaFamiliar, "5") \
    C(taMudancaDeCPF, "6") \
    C(taTransfEmpresaConsideradaInapta, "7")

#define FIS_QN_LISTA_tpTpIndAdmissao(C, S) \
    C(iaNormal, "1") \
    C(iaDecorrenteAcaoFiscal, "2") \
    C(iaDecorrenteDecisaoJudicial, "3")

// Values trail the codes by one: rjTeletrabalhoPrevistoIncisoIIIArt62CLT has value 3 and is
// written "4".
#define FIS_QN_LISTA_tpTpRegJor(C, S) \
    C(rjSubmetidosHorarioTrabalho, "1") \
    C(rjAtividadeExtEspecificadaIncisoIArt62CLT, "2") \
    C(rjFuncoesEspecificadasIncisoIIArt62CLT, "3") \
    C(rjTeletrabalhoPrevistoIncisoIIIArt62CLT, "4")

#define FIS_QN_LISTA_tpOpcFGTS(C, S) \
    C(ofOptante, "1") \
    C(ofNaoOptante, "2")

#define FIS_QN_LISTA_tpIndProvim(C, S) \
    C(ipNormal, "1") \
    C(ipDecorrenteDecisaoJudicial, "2")

// One-digit and two-digit codes do not collide, since "1" and "10" differ in length. "10" is value
// 9, "11" is value 10, and tpOutros at value 11 leaves the sequence with "99".
#define FIS_QN_LISTA_tpTpProv(C, S) \
    C(tpNomeacaoCargoEfetivo, "1") \
    C(tpNomeacaoExcluvivamenteCargoComissao, "2") \
    C(tpIncorporacaoMatriculaOuNomeacao, "3") \
    C(tpMatricula, "4") \
    C(tpRedistribuicao, "5") \
    C(tpDiplomacao, "6") \
    C(tpContratacaoPorTempoDeterminado, "7") \
    C(tpRemocao, "8") \
    C(tpDesignacao, "9") \
    C(tpMudancaDeCpf, "10") \
    C(tpEstabilizados, "11") \
    C(tpOutros, "99")

// sfNaoaplicavel is an ordinary code, "7", at the end of the list. A field left at its zero value
// is sfPorHora, written "1", and not this member.
#define FIS_QN_LISTA_tpUndSalFixo(C, S) \
    C(sfPorHora, "1") \
    C(sfPorDia, "2") \
    C(sfPorSemana, "3") \
    C(sfPorQuinzena, "4") \
    C(sfPorMes, "5") \
    C(sfPorTarefa, "6") \
    C(sfNaoaplicavel, "7")

#define FIS_QN_LISTA_tpTpContr(C, S) \
    C(PrazoIndeterminado, "1") \
    C(PrazoDeterminado, "2") \
    C(PrazoDeterminadoVincOcDeUmFato, "3") \
    C(PrazoNaoAplicavel, "4")

// The digits overlap with those of tpTpContr but name different cases: "4" is PrazoNaoAplicavel
// there and a change of both dates here. The two converters are not interchangeable.
#define FIS_QN_LISTA_tpTpContrS2500(C, S) \
    C(TrabalhadorComVinculoFormalizadoSemAlteracaoNasDatasDeAdmissaoEDeDesligamento, "1") \
    C(TrabalhadorComVinculoFormalizadoComAlteracaoNaDataDeAdmissao, "2") \
    C(TrabalhadorComVinculoFormalizadoComInclusaoOuAlteracaoDeDataDeDesligamento, "3") \
    C(TrabalhadorComVinculoFormalizadoComAlteracaoNasDatasDeAdmissaoEDeDesligamento, "4") \
    C(EmpregadoComReconhecimentoDeVinculo, "5") \
    C(TrabalhadorSemVinculoDeEmpregoOuEstatutarioSemReconhecimentoDeVinculoEmpregaticio, "6") \
    C(TrabalhadorComVinculoDeEmpregoFormalizadoEmPeriodoAnteriorAoQuillon, "7") \
    C(ResponsabilidadeIndireta, "8") \
    C(TrabalhadorCujosContratosForamUnificados, "9")

// There is no code "8": tjDemaisTiposJornada has value 7 and is written "9". Up to "7" the code is
// the value plus one, so arithmetic in place of the table would go wrong only at this last member.
#define FIS_QN_LISTA_tpTpJornada(C, S) \
    C(tjJornadaComHorarioDiarioFolgaFixos, "1") \
    C(tjJornada12x36, "2") \
    C(tjJornadaComHorarioDiarioFixoFolgaVariavel, "3") \
    C(tjJornadaComHorarioDiarioFixoEFolgaFixaDomingo, "4") \
    C(tjJornadaComHorarioDiarioFixoEFolgaFixaExcetoDomingo, "5") \
    C(tjJornadaComHorarioDiarioFixoEFolhaFixaOutroDiaDaSemana, "6") \
    C(tjTurnoIninterruptoDeRevezamento, "7") \
    C(tjDemaisTiposJornada, "9")

// The codes "1" to "7" run from Monday to Sunday, the same numbers QDate::dayOfWeek returns, but
// the values are one lower: Wednesday is code "3" and value 2. diDiaVariavel, coded "8", matches
// no calendar day.
#define FIS_QN_LISTA_tpTpDia(C, S) \
    C(diSegundaFeira, "1") \
    C(diTercaFeira, "2") \
    C(diQuartaFeira, "3") \
    C(diQuintaFeira, "4") \
    C(diSextaFeira, "5") \
    C(diSabado, "6") \
    C(diDomingo, "7") \
    C(diDiaVariavel, "8")

// For the first five members code and value agree, "0" to "4", and only taDemissional breaks this
// with value 5 and code "9". A cast would therefore seem right until that member comes up.
#define FIS_QN_LISTA_tpTpExameOcup(C, S) \
    C(taAdmissional, "0") \
    C(taPeriodico, "1") \
    C(taRetornoAoTrabalho, "2") \
    C(taMudancaDeFuncao, "3") \
    C(taMonitoracaoPontual, "4") \
    C(taDemissional, "9")

// raNaoInformado has value 2 and the table two rows, so it is written as the empty text. Reading
// an empty text gives raApto with ok false; a caller that ignores ok would record a result nobody
// supplied.
#define FIS_QN_LISTA_tpResAso(C, S) \
    C(raApto, "1") \
    C(raInapto, "2") \
    S(raNaoInformado)

// oeSequencial belongs here in spite of its prefix, and it is value 1. orNaoInformado lies past
// the table's end and can be written as empty text but not read back.
#define FIS_QN_LISTA_tpOrdExame(C, S) \
    C(orReferencial, "1") \
    C(oeSequencial, "2") \
    S(orNaoInformado)

// Four rows serve five members: irNaoInformado has value 4, which equals the table's size, so
// paraTexto stops at the bounds test instead of reading a fifth row.
#define FIS_QN_LISTA_tpIndResult(C, S) \
    C(irNormal, "1") \
    C(irAlterado, "2") \
    C(irEstavel, "3") \
    C(irAgravamento, "4") \
    S(irNaoInformado)

#define FIS_QN_LISTA_tpTpCat(C, S) \
    C(tcInicial, "1") \
    C(tcReabertura, "2") \
    C(tcComunicacaoObito, "3")

#define FIS_QN_LISTA_tpIniciatCAT(C, S) \
    C(icIniciativaEmpregador, "1") \
    C(icOrdemJudicial, "2") \
    C(icDeterminacaoOrgaoFiscalizador, "3")

// "7" and "8" are not codes here. tlOutros has value 6 and is written "9".
#define FIS_QN_LISTA_tpTpLocal(C, S) \
    C(tlEstabEmpregadorBrasil, "1") \
    C(tlEstabEmpregadorExterior, "2") \
    C(tlEmpresaOndeEmpregadorPrestaServico, "3") \
    C(tlViaPublica, "4") \
    C(tlAreaRural, "5") \
    C(tlEmbarcacao, "6") \
    C(tlOutros, "9")

#define FIS_QN_LISTA_tpLateralidade(C, S) \
    C(laNaoAplicavel, "0") \
    C(laEsquerda, "1") \
    C(laDireita, "2") \
    C(laAmbas, "3")

// idNenhum is written "0" and idOutros, at value 5, is written "9". "5" to "8" are refused on
// reading.
#define FIS_QN_LISTA_tpIdeOC(C, S) \
    C(idNenhum, "0") \
    C(idCRM, "1") \
    C(idCRO, "2") \
    C(idRMS, "3") \
    C(idCREA, "4") \
    C(idOutros, "9")

#define FIS_QN_LISTA_tpTpReint(C, S) \
    C(trReintegracaoDecisaoJudicial, "1") \
    C(trReintegracaoAnistiaLegal, "2") \
    C(trReversaoServidorPublico, "3") \
    C(trReconducaoServidorPublico, "4") \
    C(trReinclusoMilitar, "5") \
    C(trRevisaoReformaMilitar, "6") \
    C(trOutros, "9")

// Two members lie past the three codes, at values 3 and 4, and paraTexto gives the empty text for
// both. Once converted they can no longer be told apart, so any difference between them has to be
// handled on the enumeration value before conversion.
#define FIS_QN_LISTA_tpIndSubstPatr(C, S) \
    C(spVazio, "0") \
    C(spIntegralmenteSubstituida, "1") \
    C(spParcialmenteSubstituida, "2") \
    S(spAnexoI_MP1202) \
    S(spAnexoII_MP1202)

#define FIS_QN_LISTA_tpIdAquis(C, S) \
    C(iaAquiProducaoProdutorRuralPessoaFisSegEspGeral, "1") \
    C(iaAquiProducaoProdutorRuralPessoaFisSegEspGeralEntPAA, "2") \
    C(iaAquiProducaoProdutorRuralPessoaJurEntPAA, "3") \
    C(iaAquiProducaoProdutorRuralPessoaFisSegEspGeralProdIsenta, "4") \
    C(iaAquiProducaoProdutorRuralPessoaFisSegEspGeralEntPAAProdIsenta, "5") \
    C(iaAquiProducaoProdutorRuralPessoaJurEntPAAProdIsenta, "6")

// The codes begin at "2", so the first member has value 0 and code "2", and "7", "8" and "9" are
// values 2, 3 and 4. "1" is not a code of this list.
#define FIS_QN_LISTA_tpIndComerc(C, S) \
    C(icComProdPorProdRuralPFInclusiveSegEspEfetuadaDirVarejoConsFinal, "2") \
    C(icComProdPorProdRuralPFSegEspVendasPJOuIntermPF, "3") \
    C(icComProdPorProdIsenta, "7") \
    C(icComProdPorPFSegEspEntProgAquiAliPAA, "8") \
    C(icComProdMercadoExterno, "9")

// The four digits in the names are not what is written: tpPgtoRemun1202 has value 3 and code "4",
// and a text "1202" would not be recognised.
#define FIS_QN_LISTA_tpTpPgto(C, S) \
    C(tpPgtoRemun1200, "1") \
    C(tpPgtoResc2299, "2") \
    C(tpPgtoResc2399, "3") \
    C(tpPgtoRemun1202, "4") \
    C(tpPgtoBenefPrev1207, "5")

// "02", "04", "09" and "32" are missing, so the distance between code and value changes along the
// list: "01" is value 0, "15" is value 11 and "45" is value 40. Appending at the end keeps the
// existing values; filling one of the gaps in numeric order would shift all that follow.
#define FIS_QN_LISTA_tpMotivosAfastamento(C, S) \
    C(mtvAcidenteDoencaTrabalho, "01") \
    C(mtvAcidenteDoencaNaoTrabalho, "03") \
    C(mtvAfastLicencaRegimeProprioSemRemuneracao, "05") \
    C(mtvAposentadoriaInvalidez, "06") \
    C(mtvAcompanhamentoFamiliaEnfermo, "07") \
    C(mtvAfastamentoEmpregadoConCuradorFGTS, "08") \
    C(mtvAfastLicencaRegimeProprioComRemuneracao, "10") \
    C(mtvCarcere, "11") \
    C(mtvCargoEletivoCeletistasGeral, "12") \
    C(mtvCargoEletivoServidorPublico, "13") \
    C(mtvCessaoRequisicao, "14") \
    C(mtvGozoFeriasRecesso, "15") \
    C(mtvLicencaRemunerada, "16") \
    C(mtvLicencaMaternidade120Dias, "17") \
    C(mtvLicencaMaternidadeEmpresaCidada, "18") \
    C(mtvLicencaMaternidadeAbortoNaoCriminoso, "19") \
    C(mtvLicencaMaternidadeAdocaoGuardaJudicial, "20") \
    C(mtvLicencaNaoRemunerada, "21") \
    C(mtvMandatoEleitoralSemRemuneracao, "22") \
    C(mtvMandatoEleitoralComRemuneracao, "23") \
    C(mtvMandatoSindical, "24") \
    C(mtvMulherVitimaViolencia, "25") \
    C(mtvParticipacaoCNPS, "26") \
    C(mtvQualificacao, "27") \
    C(mtvRepresentanteSindical, "28") \
    C(mtvServicoMilitar, "29") \
    C(mtvSuspensaoDisciplinar, "30") \
    C(mtvServidorPublicoDisponibilidade, "31") \
    C(mtvLicencaMaternidade180Dias, "33") \
    C(mtvInatividadetrabalhadorAvulso90Dias, "34") \
    C(mtvLicencaMaternidadeAntecipacaoProrrogacao, "35") \
    C(mtvAfastamentoTemporarioMandatoCargoComissao, "36") \
    C(mtvSuspensaoTemporariaContratoTrabalhoNosTermosMP936_2020, "37") \
    C(mtvImpedimentoConcorrenciaEscalaTrabalhoAvulso, "38") \
    C(mtvSuspensaoPagamentoServidorNaoRecadastrado, "39") \
    C(mtvExercicioOutroOrgaoEmpregadoCedido, "40") \
    C(mtvQualificacaoAfastamentoSuspencaoArt17_MP1116_2022, "41") \
    C(mtvQualificacaoAfastamentoSuspencaoArt19_MP1116_2022, "42") \
    C(mtvLicencaMaternidadeProrrogacao60DiasLei15156_2025, "43") \
    C(mtvSuspensaoContratualAjuizamentoRescisaoIndireta, "44") \
    C(mtvSuspensaoContratualAjuizamentoInqueritoFaltaGrave, "45")

// tpatNao is the last code, "4", and not the zero value. A field never set is tpatAtropelamento
// and would be written "1".
#define FIS_QN_LISTA_tpTpAcidTransito(C, S) \
    C(tpatAtropelamento, "1") \
    C(tpatColisao, "2") \
    C(tpatOutros, "3") \
    C(tpatNao, "4")

#define FIS_QN_LISTA_tpInfOnus(C, S) \
    C(ocCedente, "1") \
    C(ocCessionario, "2") \
    C(ocCedenteCessionario, "3")

#define FIS_QN_LISTA_tpOnusRemun(C, S) \
    C(orEmpregador, "1") \
    C(orSindicato, "2") \
    C(orEmpregadorSindicato, "3")

// The first code is the letter O, so the digit "0" does not match it. Lower-case "o" and "n" pass
// in deTexto only.
#define FIS_QN_LISTA_tpNatEstagio(C, S) \
    C(neObrigatiorio, "O") \
    C(neNaoObrigatorio, "N")

// After "4" the codes go on with "8" and "9", which are values 4 and 5. "5", "6" and "7" are
// unknown.
#define FIS_QN_LISTA_tpNivelEstagio(C, S) \
    C(nvFundamental, "1") \
    C(nvMedio, "2") \
    C(nvEnsinoProfis, "3") \
    C(nvSuperior, "4") \
    C(nvEspecial, "8") \
    C(nvMaeSocial, "9")

#define FIS_QN_LISTA_tpCaepf(C, S) \
    C(tcVazio, "0") \
    C(tcContrIndividual, "1") \
    C(tcProdRural, "2") \
    C(tcSegEspecial, "3")

// "0" and the empty text are two different answers: "0" reads as prpSemSegregacaoDaMassa and "" as
// prpNenhum, both with ok true. The empty one is value 4 and not the zero value, so a field meant
// to stay empty must be set to prpNenhum explicitly.
#define FIS_QN_LISTA_tpPlanRP(C, S) \
    C(prpSemSegregacaoDaMassa, "0") \
    C(prpFundoEmCapitalizacao, "1") \
    C(prpFundoEmReparticao, "2") \
    C(prpMantidoPeloTesouro, "3") \
    C(prpNenhum, "")

// As the zero value is paNaoExistePensaoAlimenticia, an untouched field is written "0" and states
// something. Only paNenhum, value 4, is written as the empty text.
#define FIS_QN_LISTA_tpPensaoAlim(C, S) \
    C(paNaoExistePensaoAlimenticia, "0") \
    C(paPercentualDePensaoAlimenticia, "1") \
    C(paValorDePensaoAlimenticia, "2") \
    C(paPercentualeValordePensaoAlimenticia, "3") \
    C(paNenhum, "")

#define FIS_QN_LISTA_tpCumprParcialAviso(C, S) \
    C(cpaCumprimentoTotal, "0") \
    C(cpaCumprimentoParcialNovoEmprego, "1") \
    C(cpaCumprimentoParcialEmpregador, "2") \
    C(cpaOutrasCumprimentoParcial, "3") \
    C(cpaAvisoprevioIndenizadoNaoExigivel, "4")

#define FIS_QN_LISTA_tpTpAval(C, S) \
    C(tpaQuantitativo, "1") \
    C(tpaQualitativo, "2")

#define FIS_QN_LISTA_tpModTreiCap(C, S) \
    C(mtcPresencial, "1") \
    C(mtcEaD, "2") \
    C(mtcSemipresencial, "3")

#define FIS_QN_LISTA_tpTpTreiCap(C, S) \
    C(ttcInicial, "1") \
    C(ttcPeriodico, "2") \
    C(ttcReciclagem, "3") \
    C(ttcEventual, "4") \
    C(ttcOutros, "5")

#define FIS_QN_LISTA_tpTpProf(C, S) \
    C(ttpProfissionalEmpregado, "1") \
    C(ttpProfissionalSemVinculo, "2")

// The prefix is the same as in tpTpProf, but "2" means ttpProfissionalEstrangeiro here and
// ttpProfissionalSemVinculo there.
#define FIS_QN_LISTA_tpNacProf(C, S) \
    C(ttpProfissionalBrasileiro, "1") \
    C(ttpProfissionalEstrangeiro, "2")

// The entries follow their codes and not the hours in the names: 25, 30 and 26 hours are "1", "2"
// and "3". Sorting them by hours would change their values, though each would keep its code.
// tpNenhum is the empty text, distinct from "0".
#define FIS_QN_LISTA_tpTmpParc(C, S) \
    C(tpNaoeTempoParcial, "0") \
    C(tpLimitado25HorasSemanais, "1") \
    C(tpLimitado30HorasSemanais, "2") \
    C(tpLimitado26HorasSemanais, "3") \
    C(tpNenhum, "")

// The digits in each name are its code, but they equal the value only up to ct04. "05" is absent,
// so ct06 has value 5, and ct99 has value 19. A number taken from a stored code must be read as
// text, with its leading zero.
#define FIS_QN_LISTA_tpClassTrib(C, S) \
    C(ct00, "00") \
    C(ct01, "01") \
    C(ct02, "02") \
    C(ct03, "03") \
    C(ct04, "04") \
    C(ct06, "06") \
    C(ct07, "07") \
    C(ct08, "08") \
    C(ct09, "09") \
    C(ct10, "10") \
    C(ct11, "11") \
    C(ct13, "13") \
    C(ct14, "14") \
    C(ct21, "21") \
    C(ct22, "22") \
    C(ct60, "60") \
    C(ct70, "70") \
    C(ct80, "80") \
    C(ct85, "85") \
    C(ct99, "99")

// The empty entry comes first, so an untouched field is written empty, and unknown text returns
// snfNada with ok false. This moves the others by one against tpSimNao: snfSim is value 1, while
// tpSim is 0 and tpNao is 1. A cast between the two types would turn yes into no.
#define FIS_QN_LISTA_tpSimNaoFacultativo(C, S) \
    C(snfNada, "") \
    C(snfSim, "S") \
    C(snfNao, "N")

// Only the empty text and "S" are known. "N" fails and returns sfNada with ok false.
#define FIS_QN_LISTA_tpSimFacultativo(C, S) \
    C(sfNada, "") \
    C(sfSim, "S")

#define FIS_QN_LISTA_tpTmpResid(C, S) \
    C(ttrNenhum, "0") \
    C(ttrPrazoIndeterminado, "1") \
    C(ttrPrazoDeterminado, "2")

#define FIS_QN_LISTA_tpCondIng(C, S) \
    C(tciNenhum, "0") \
    C(tciRefugiado, "1") \
    C(tciSolicitanteDeRefugio, "2") \
    C(tciPermanenciaNoBrasilReuniaoFamiliar, "3") \
    C(tciBeneficiadopeloAcordoEntrePaisesDoMercosul, "4") \
    C(tciDependenteDeAgenteDiplomatico, "5") \
    C(tciBeneficiadoPeloTratadoDeAmizade, "6") \
    C(tciOutraCondicao, "7")

// The empty first entry puts value and code one apart in the other direction: tiaiNormal is value
// 1 and is written "0", and tiaiSituacaoEspecialIRRF is value 2 and is written "1".
#define FIS_QN_LISTA_tpIndApurIR(C, S) \
    C(tiaiNenhum, "") \
    C(tiaiNormal, "0") \
    C(tiaiSituacaoEspecialIRRF, "1")

#define FIS_QN_LISTA_tpTpPenMorte(C, S) \
    C(pmNada, "") \
    C(pmVitalicia, "1") \
    C(pmTemporaria, "2")

// With the empty code at value 0, each later value equals the number in its code: tmcbReversao is
// 2 and "02". The text still has to come from the table, because formatting the value would give
// "2", which does not match on reading.
#define FIS_QN_LISTA_tpMotCessBenef(C, S) \
    C(tmcbNenhum, "") \
    C(tmcbObito, "01") \
    C(tmcbReversao, "02") \
    C(tmcbPorDecisaoJudicial, "03") \
    C(tmcbCassacao, "04") \
    C(tmcbTerminoDoPrazoDoBeneficio, "05") \
    C(tmcbExtincaoDeQuota, "06") \
    C(tmcbNaoHomologadoPeloTribunalDeContas, "07") \
    C(tmcbRenunciaExpressa, "08") \
    C(tmcbTransferenciaDeOrgaoAdministrador, "09") \
    C(tmcbMudancaDeCPFDoBeneficiario, "10") \
    C(tmcbNaoRecadastramento, "11") \
    C(tmcbRevisaoReformaMilitar, "12")

// tshNaoHomologado, written "0", is a stated answer with value 1, while tshNenhum with value 0 is
// written empty. Testing the value against zero therefore finds the empty case and not the code
// "0".
#define FIS_QN_LISTA_tpSitHomolog(C, S) \
    C(tshNenhum, "") \
    C(tshNaoHomologado, "0") \
    C(tshHomologado, "1") \
    C(tshNaoRequerHomologacao, "2")

// Value and code number agree up to "17", then tdiAgregadoEOutros has value 18 and code "99". Some
// codes coincide with tpTpDep, such as "12" for the former spouse, but "04" does not, so the lists
// cannot replace each other.
#define FIS_QN_LISTA_tpTPDepInst(C, S) \
    C(tdiNenhum, "") \
    C(tdiConjuge, "01") \
    C(tdiCompanheiro, "02") \
    C(tdiFilhoAte21Anos, "03") \
    C(tdiEnteado, "04") \
    C(tdiExCompanheiro, "05") \
    C(tdiIrmao, "06") \
    C(tdiNeto, "07") \
    C(tdiFilhaMaiorSolteira, "08") \
    C(tdiPais, "09") \
    C(tdiMenorSobGuardaOuTutela, "10") \
    C(tdiFilhoMaiorInvalidoOuComDeficiencia, "11") \
    C(tdiExConjuge, "12") \
    C(tdiAvos, "13") \
    C(tdiBisavos, "14") \
    C(tdiBisneto, "15") \
    C(tdiCuratelado, "16") \
    C(tdiDesignado, "17") \
    C(tdiAgregadoEOutros, "99")

// mtvNada is written "00" and an empty text is not accepted, unlike in the lists whose first code
// is "". Its mtv prefix is shared with tpMotivosAfastamento, where "01" names a different reason.
#define FIS_QN_LISTA_tpMtvSuspensao(C, S) \
    C(mtvNada, "00") \
    C(mtvSuspensaoPorNaoRecadastramento, "01") \
    C(mtvOutrosMotivosDeSuspensao, "99")

// What is written is the step and not the percentage in the name: PTr60 has value 2 and code "3".
// A text "60" matches nothing.
#define FIS_QN_LISTA_tpPercTransf(C, S) \
    C(PTr20, "1") \
    C(PTr40, "2") \
    C(PTr60, "3") \
    C(PTr80, "4") \
    C(PTr100, "5")

// ireNaoInformado does have a code and is written "0", unlike raNaoInformado or irNaoInformado,
// which are written empty.
#define FIS_QN_LISTA_tpIndRemun(C, S) \
    C(ireNaoInformado, "0") \
    C(ireQuarentena, "1") \
    C(ireDesligamentoReconhecidoJudicialmente, "2") \
    C(ireAposentadoriaServidor, "3")

#define FIS_QN_LISTA_tpTpCCP(C, S) \
    C(CCPAmbitoEmpresa, "1") \
    C(CCPAmbitoSindicato, "2") \
    C(Ninter, "3")

#define FIS_QN_LISTA_tpRepercProc(C, S) \
    C(repDecisaoComPagamentoDeVerbasDeNaturezaRemuneratoria, "1") \
    C(repDecisaoSemPagamentoDeVerbasDeNaturezaRemuneratoria, "2")

// Extends past the two codes of tpRepercProc, so "3", "4" and "5" are read only with this list's
// converter.
#define FIS_QN_LISTA_tpIndReperc(C, S) \
    C(repDecisaoComRepercussaoTributariaEOuFGTS, "1") \
    C(repDecisaoSemRepercussaoTributariaOuFGTS, "2") \
    C(repDecisaoComRepercussaoExclusivaParaDeclaracaoDeRendimentos, "3") \
    C(repDecisaoComRepercussaoExclusivaParaDeclaracaoDeRendimentosDepositoJudicial, "4") \
    C(repDecisaoComRepercussaoTributariaEOuFGTSDepositoJudicial, "5")

#define FIS_QN_LISTA_tpOrigemProc(C, S) \
    C(oprProcessoJudicial, "1") \
    C(oprDemandaSubmetidaACCPOuAoNINTER, "2")

#define FIS_QN_LISTA_tpTpPrev(C, S) \
    C(tprPrivada, "1") \
    C(tprFAPI, "2") \
    C(tprFunpresp, "3")

#define FIS_QN_LISTA_tpIndAprend(C, S) \
    C(tiapContrDireta, "1") \
    C(tiapContrIndireta, "2")

// "6" is not a code: tpdDependentes has value 5 and is written "7".
#define FIS_QN_LISTA_tpIndTpDeducao(C, S) \
    C(tpdPrevidenciaOficial, "1") \
    C(tpdPrevidenciaPrivada, "2") \
    C(tpdFundoDeAposentadoriaFAPI, "3") \
    C(tpdFundoDePrevidenciaComplementarFunPresp, "4") \
    C(tpdPensaoAlimenticia, "5") \
    C(tpdDependentes, "7")

// A selection from the codes of tpIndTpDeducao with values of its own: "5" is value 1 here and 4
// there, and "7" is value 2 here and 5 there. "2", "3" and "4" are refused. Converting between the
// two types works through the text only.
#define FIS_QN_LISTA_tpIndTpDeducaoT(C, S) \
    C(tpdtPrevidenciaOficial, "1") \
    C(tpdtPensaoAlimenticia, "5") \
    C(tpdtDependentes, "7")

// An untouched field is tpdNaoInformado and is written empty. Reading an empty text succeeds with
// the same member, so for this list ok is false only when a text is present and is not "1".
#define FIS_QN_LISTA_TtpDesc(C, S) \
    C(tpdNaoInformado, "") \
    C(tpdeConsignado, "1")

// Both codes also occur in tpCodIncPISPASEP, but as values 1 and 3 there against 0 and 1 here.
// "00", "12", "92" and "99" are not accepted, and a failed read returns tpvBaseCalculoPISPASEP, so
// ok has to be checked before the member is used.
#define FIS_QN_LISTA_TtpValorPisPasep(C, S) \
    C(tpvBaseCalculoPISPASEP, "11") \
    C(tpvIncidenciaSuspensaPISPASEP, "91")

// Every enumeration that has a code table, in declaration order.
#define FIS_QN_ENUMERACOES_COM_CODIGO(X) \
    X(TModoLancamento) \
    X(tpSimNao) \
    X(TpProcEmi) \
    X(tpTpInsc) \
    X(TpTpInscProp) \
    X(TpIndCoop) \
    X(TpIndConstr) \
    X(TpIndDesFolha) \
    X(TpIndOptRegEletron) \
    X(TpIndOpcCP) \
    X(tpAliqRat) \
    X(tpTpProc) \
    X(tpIndAcordoIsencaoMulta) \
    X(TptpInscContratante) \
    X(tpCodIncCP) \
    X(tpCodIncIRRF) \
    X(tpCodIncCPRP) \
    X(tpCodIncPISPASEP) \
    X(tpCodIncFGTS) \
    X(tpExtDecisao) \
    X(tpIndSubstPatronalObra) \
    X(tpindAutoria) \
    X(tpIndMatProc) \
    X(tpIndRetificacao) \
    X(tpIndApuracao) \
    X(tpIndMV) \
    X(tpIndSimples) \
    X(tpNatAtividade) \
    X(tpTpTributo) \
    X(tpGrauExp) \
    X(tpIndNIF) \
    X(tpTpProcRRA) \
    X(tpTpProcRet) \
    X(tpTpRubr) \
    X(tpAcumCargo) \
    X(tpContagemEsp) \
    X(tpUtilizEPC) \
    X(tpUtilizEPI) \
    X(tpLocalAmb) \
    X(tpTpAcConv) \
    X(tpIndSusp) \
    X(tpCnh) \
    X(tpClassTrabEstrang) \
    X(tpTpDep) \
    X(tpRelDep) \
    X(tpTpRegTrab) \
    X(tpTpRegPrev) \
    X(tpTpRegPrevFacultativo) \
    X(tpTpAdmissao) \
    X(tpTpIndAdmissao) \
    X(tpTpRegJor) \
    X(tpOpcFGTS) \
    X(tpIndProvim) \
    X(tpTpProv) \
    X(tpUndSalFixo) \
    X(tpTpContr) \
    X(tpTpContrS2500) \
    X(tpTpJornada) \
    X(tpTpDia) \
    X(tpTpExameOcup) \
    X(tpResAso) \
    X(tpOrdExame) \
    X(tpIndResult) \
    X(tpTpCat) \
    X(tpIniciatCAT) \
    X(tpTpLocal) \
    X(tpLateralidade) \
    X(tpIdeOC) \
    X(tpTpReint) \
    X(tpIndSubstPatr) \
    X(tpIdAquis) \
    X(tpIndComerc) \
    X(tpTpPgto) \
    X(tpMotivosAfastamento) \
    X(tpTpAcidTransito) \
    X(tpInfOnus) \
    X(tpOnusRemun) \
    X(tpNatEstagio) \
    X(tpNivelEstagio) \
    X(tpCaepf) \
    X(tpPlanRP) \
    X(tpPensaoAlim) \
    X(tpCumprParcialAviso) \
    X(tpTpAval) \
    X(tpModTreiCap) \
    X(tpTpTreiCap) \
    X(tpTpProf) \
    X(tpNacProf) \
    X(tpTmpParc) \
    X(tpClassTrib) \
    X(tpSimNaoFacultativo) \
    X(tpSimFacultativo) \
    X(tpTmpResid) \
    X(tpCondIng) \
    X(tpIndApurIR) \
    X(tpTpPenMorte) \
    X(tpMotCessBenef) \
    X(tpSitHomolog) \
    X(tpTPDepInst) \
    X(tpMtvSuspensao) \
    X(tpPercTransf) \
    X(tpIndRemun) \
    X(tpTpCCP) \
    X(tpRepercProc) \
    X(tpIndReperc) \
    X(tpOrigemProc) \
    X(tpTpPrev) \
    X(tpIndAprend) \
    X(tpIndTpDeducao) \
    X(tpIndTpDeducaoT) \
    X(TtpDesc) \
    X(TtpValorPisPasep)
