/*
 * Holds the code tables as lists that do nothing until a macro is passed in as C. The conversion
 * header runs each list three times, to make the enumerators, their names as text and the pairs of
 * member and code. The two closing lists do the same one level up: they pass each enumeration with
 * its converter names to a macro that declares or defines them. The order inside a list fixes the
 * enumerators' values, and its first member is what a failed read returns. The lists must stay
 * defined after the header, because the source file runs the closing ones again.
 */
#pragma once
// The code tables of the withholding-event enumerations, each written once:
// an enumeration's list names its members in order with the code the XML
// carries for each, C(member, "code"). fis_reinf_conversao.h makes the
// enumerations and their tables from these lists, so that a member and its
// code can never drift apart. Codes with gaps ("05", "08" ...) still map
// position to code one to one.

#define FIS_RF_LISTA_TtpInsc(C) \
    C(tiCNPJ, "1") \
    C(tiCPF, "2") \
    C(tiCAEPF, "3") \
    C(tiCNO, "4")

// Value and code agree here, peNenhum being 0 and "0". Many other lists start at "1", so a cast to
// a number must not replace the converter.
#define FIS_RF_LISTA_TprocEmi(C) \
    C(peNenhum, "0") \
    C(peAplicEmpregador, "1") \
    C(peAplicGoverno, "2")

#define FIS_RF_LISTA_TindEscrituracao(C) \
    C(ieNaoObrig, "0") \
    C(ieObrig, "1")

#define FIS_RF_LISTA_TindDesoneracao(C) \
    C(idNaoAplic, "0") \
    C(idAplic, "1")

#define FIS_RF_LISTA_TindAcordoIsenMulta(C) \
    C(aiSemAcordo, "0") \
    C(aiComAcordo, "1")

// An unknown code reads as spNormal, the first member, so only the ok flag tells it from a real
// "0".
#define FIS_RF_LISTA_TindSitPJ(C) \
    C(spNormal, "0") \
    C(spExtincao, "1") \
    C(spFusao, "2") \
    C(spCisao, "3") \
    C(spIncorporacao, "4")

// The first member is tpSim, so a failed read hands back a yes with ok false. Callers have to look
// at ok before they use the value.
#define FIS_RF_LISTA_TtpSimNao(C) \
    C(tpSim, "S") \
    C(tpNao, "N")

#define FIS_RF_LISTA_TtpProc(C) \
    C(tpAdministrativo, "1") \
    C(tpJudicial, "2") \
    C(tpSemProcesso, "3")

#define FIS_RF_LISTA_TindAutoria(C) \
    C(taContribuinte, "1") \
    C(taOutraEntidade, "2")

// The codes jump from "05" to "08" and from "13" to "90", so the sixth member has the value 5 but
// the code "08". The leading zero is part of the code: "8" matches nothing.
#define FIS_RF_LISTA_TindSusp(C) \
    C(siLiminarMandadoSeguranca, "01") \
    C(siDepositoJudicialMontanteIntegral, "02") \
    C(siDepositoAdministrativoMontanteIntegral, "03") \
    C(siAntecipacaoTutela, "04") \
    C(siLiminarMedidaCautelar, "05") \
    C(siSentencaMandadoSegurancaFavoravelContribuinte, "08") \
    C(siSentencaAcaoOrdinariaFavContribuinteConfirmadaPeloTRF, "09") \
    C(siAcordaoTRFFavoravelContribuinte, "10") \
    C(siAcordaoSTJRecursoEspecialFavoravelContribuinte, "11") \
    C(siAcordaoSTFRecursoExtraordinarioFavoravelContribuinte, "12") \
    C(siSentenca1instanciaNaoTransitadaJulgadoEfeitoSusp, "13") \
    C(siDecisaoDefinitivaAFavorDoContribuinte, "90") \
    C(siSemSuspensaoDaExigibilidade, "92")

#define FIS_RF_LISTA_TIndRetificacao(C) \
    C(trOriginal, "1") \
    C(trRetificacao, "2")

#define FIS_RF_LISTA_TpindObra(C) \
    C(ioNaoeObraDeConstrucaoCivil, "0") \
    C(ioObradeConstrucaoCivilTotal, "1") \
    C(ioObradeConstrucaoCivilParcial, "2")

#define FIS_RF_LISTA_TpindCPRB(C) \
    C(icNaoContribuintePrevidenciariaReceitaBruta, "0") \
    C(icContribuintePrevidenciaReceitaBruta, "1")

// Some members here begin with the same letters as those of TIndRetificacao. That causes no clash,
// since each list becomes a scoped enumeration.
#define FIS_RF_LISTA_TtpRepasse(C) \
    C(trPatrocinio, "1") \
    C(trLicenciamento, "2") \
    C(trPublicidade, "3") \
    C(trPropaganda, "4") \
    C(trTransmissao, "5")

// Only the first code follows the position: icProdIsenta has the value 1 and the code "7".
#define FIS_RF_LISTA_TindCom(C) \
    C(icProdRural, "1") \
    C(icProdIsenta, "7") \
    C(icPAA, "8") \
    C(icMercExterno, "9")

// The code is the enumerator's value plus one, from "1" for the value 0 to "7" for the value 6.
#define FIS_RF_LISTA_TdetAquis(C) \
    C(iaProdRuralPF, "1") \
    C(iaProdRuraPFPAA, "2") \
    C(iaPF, "3") \
    C(iaIsentaPFPAA, "4") \
    C(iaProdRuraPJPAA, "5") \
    C(iaIsentaPJPAA, "6") \
    C(iaExternoPF, "7")

#define FIS_RF_LISTA_TtpAjuste(C) \
    C(taReducao, "0") \
    C(taAcrescimo, "1")

// Codes are compared as whole texts, so "1" finds caRegimeCaixa and never "10" or "11", whatever
// the order.
#define FIS_RF_LISTA_TcodAjuste(C) \
    C(caRegimeCaixa, "1") \
    C(caDifValRecPer, "2") \
    C(caAdiValDif, "3") \
    C(caExpDiretas, "4") \
    C(caTransInternacional, "5") \
    C(caVendasCanceladas, "6") \
    C(caIPI, "7") \
    C(caICMS, "8") \
    C(caReceBruta, "9") \
    C(caValAporte, "10") \
    C(caOutras, "11")

#define FIS_RF_LISTA_TindNIF(C) \
    C(nifCom, "1") \
    C(nifDispensado, "2") \
    C(nifNaoExige, "3")

// There is no "6": itdPensao has "5" and the next member "7". A document carrying "6" is reported
// as unknown and reads as itdOficial.
#define FIS_RF_LISTA_TindTpDeducao(C) \
    C(itdOficial, "1") \
    C(itdPrivada, "2") \
    C(itdFapi, "3") \
    C(itdFunpresp, "4") \
    C(itdPensao, "5") \
    C(itdDependentes, "7") \
    C(itdDescontoSimplMensal, "8")

// The last code leaves the sequence: tiOutros has the value 11 and the code "99". A member added
// before it changes its value but not its code.
#define FIS_RF_LISTA_TtpIsencao(C) \
    C(tiIsenta, "1") \
    C(tiAjudaViagem, "2") \
    C(tiIndenizaRescisao, "3") \
    C(tiAbono, "4") \
    C(tiSocioMicroempresa, "5") \
    C(tiPensaoAposentadoria, "6") \
    C(tiComplAposentadoria, "7") \
    C(tiAjudaCusto, "8") \
    C(tiRendimentosSemRetencao, "9") \
    C(tiJurosMoraRecebidos, "10") \
    C(tiResgatePrevidencia, "11") \
    C(tiOutros, "99")

#define FIS_RF_LISTA_TindPerReferencia(C) \
    C(iprMensal, "1") \
    C(iprDecTerceiro, "2")

#define FIS_RF_LISTA_TindOrigemRecursos(C) \
    C(iorProprios, "1") \
    C(iorTerceiros, "2")

#define FIS_RF_LISTA_TtpCompeticao(C) \
    C(ttcOficial, "1") \
    C(ttcnaoOficial, "2")

#define FIS_RF_LISTA_TcategEvento(C) \
    C(tceInternacional, "1") \
    C(tceInterestadual, "2") \
    C(tceEstadual, "3") \
    C(tceLocal, "4")

#define FIS_RF_LISTA_TtpIngresso(C) \
    C(ttiArquibancada, "1") \
    C(ttiGeral, "2") \
    C(ttiCadeiras, "3") \
    C(ttiCamarote, "4")

#define FIS_RF_LISTA_TtpReceita(C) \
    C(ttrTransmissao, "1") \
    C(ttrPropaganda, "2") \
    C(ttrPublicidade, "3") \
    C(ttrSorteio, "4") \
    C(ttrOutros, "5")

// eiComMovComInfo is also the initial value of the field in the R-9015 return, so that value alone
// does not prove that the document held a "1".
#define FIS_RF_LISTA_TindExistInfo(C) \
    C(eiComMovComInfo, "1") \
    C(eiComMovSemInfo, "2") \
    C(eiSemMov, "3")

// These codes are words, not digits, so the converter's disregard for letter case matters here:
// "Inclusao" is read as toInclusao.
#define FIS_RF_LISTA_TTipoOperacao(C) \
    C(toInclusao, "inclusao") \
    C(toAlteracao, "alteracao") \
    C(toExclusao, "exclusao")

// The gaps fall after "3", "6" and "12": ttdIrmaoNetoBisneto has the value 3 and the code "6", and
// ttdAgregadoOutros the value 8 and the code "99".
#define FIS_RF_LISTA_TtpDependente(C) \
    C(ttdConjuge, "1") \
    C(ttdUniaoEstavel, "2") \
    C(ttdFilhoOuEnteado, "3") \
    C(ttdIrmaoNetoBisneto, "6") \
    C(ttdPaisAvoBisavo, "9") \
    C(ttdMenorComGuarda, "10") \
    C(ttdIncapaz, "11") \
    C(ttdExConjuge, "12") \
    C(ttdAgregadoOutros, "99")

#define FIS_RF_LISTA_TtpEntLig(C) \
    C(telFundoInvestimento, "1") \
    C(telFundoInvestImobiliario, "2") \
    C(telClubeInvestimento, "3") \
    C(telSociedadeParticipacao, "4")

#define FIS_RF_LISTA_TtpIsencaoImunidade(C) \
    C(tiiNenhum, "") \
    C(tiiTributacaoNormal, "1") \
    C(tiiEducacao, "2") \
    C(tiiFilanRecreCultCien, "3")

#define FIS_RF_LISTA_TtpPerApurQui(C) \
    C(paq01a15, "1") \
    C(paq16a31, "2")

#define FIS_RF_LISTA_TtpPerApurDec(C) \
    C(pad01a10, "1") \
    C(pad11a20, "2") \
    C(pad21a31, "3")

// Five members cover the weeks; a "6" is not found and gives pasSemana01 with ok false.
#define FIS_RF_LISTA_TtpPerApurSem(C) \
    C(pasSemana01, "1") \
    C(pasSemana02, "2") \
    C(pasSemana03, "3") \
    C(pasSemana04, "4") \
    C(pasSemana05, "5")

// Codes start at "0", so a failed read looks like a closing, tfrFechamento, unless ok is checked.
#define FIS_RF_LISTA_TtpFechRet(C) \
    C(tfrFechamento, "0") \
    C(tfrReabertura, "1")

// Every enumeration with a code table, in declaration order: the names the
// event writers spell their coded fields with, ToStr and StrTo. TTipoOperacao
// is read only: the writers spell the mode groups themselves. The tax
// classification (TpClassTrib) is the payroll events' own table, the same
// codes in the same order.
#define FIS_RF_ENUMERACOES_COM_CODIGO(X) \
    X(TtpInsc, TpInscricaoToStr, StrToTpInscricao) \
    X(TprocEmi, procEmiReinfToStr, StrToprocEmiReinf) \
    X(TindEscrituracao, indEscrituracaoToStr, StrToindEscrituracao) \
    X(TindDesoneracao, indDesoneracaoToStr, StrToindDesoneracao) \
    X(TindAcordoIsenMulta, indAcordoIsenMultaToStr, StrToindAcordoIsenMulta) \
    X(TindSitPJ, indSitPJToStr, StrToindSitPJ) \
    X(TtpSimNao, SimNaoToStr, StrToSimNao) \
    X(TtpProc, TpProcToStr, StrToTpProc) \
    X(TindAutoria, indAutoriaToStr, StrToindAutoria) \
    X(TindSusp, IndSuspToStr, StrToIndSusp) \
    X(TIndRetificacao, IndRetificacaoToStr, StrToIndRetificacao) \
    X(TpindObra, indObraToStr, StrToindObra) \
    X(TpindCPRB, indCPRBToStr, StrToindCPRB) \
    X(TtpRepasse, tpRepasseToStr, StrTotpRepasse) \
    X(TindCom, indComToStr, StrToindCom) \
    X(TdetAquis, detAquisToStr, StrToDetAquis) \
    X(TtpAjuste, tpAjusteToStr, StrTotpAjuste) \
    X(TcodAjuste, codAjusteToStr, StrTocodAjuste) \
    X(TindNIF, indNIFToStr, StrToindNIF) \
    X(TindTpDeducao, indTpDeducaoToStr, StrToindTpDeducao) \
    X(TtpIsencao, tpIsencaoToStr, StrTotpIsencao) \
    X(TindPerReferencia, indPerReferenciaToStr, StrToindPerReferencia) \
    X(TindOrigemRecursos, indOrigemRecursosToStr, StrToindOrigemRecursos) \
    X(TtpCompeticao, tpCompeticaoToStr, StrTotpCompeticao) \
    X(TcategEvento, categEventoToStr, StrTocategEvento) \
    X(TtpIngresso, tpIngressoToStr, StrTotpIngresso) \
    X(TtpReceita, tpReceitaToStr, StrTotpReceita) \
    X(TindExistInfo, indExistInfoToStr, StrToindExistInfo) \
    X(TtpDependente, tpDependenteToStr, StrToTpDependente) \
    X(TtpEntLig, tpEntLigToStr, StrToTpEntLig) \
    X(TtpIsencaoImunidade, tpIsencaoImunidadeToStr, StrToTpIsencaoImunidade) \
    X(TtpPerApurQui, tpPerApurQuiToStr, StrToTpPerApurQui) \
    X(TtpPerApurDec, tpPerApurDecToStr, StrToTpPerApurDec) \
    X(TtpPerApurSem, tpPerApurSemToStr, StrToTpPerApurSem) \
    X(TtpFechRet, tpFechRetToStr, StrTotpFechRet)

// An enumeration listed here gets its type, table and StrTo, but no ToStr. It must stand in only
// one of the two closing lists, because the header declares the type once for each entry.
#define FIS_RF_ENUMERACOES_SO_LEITURA(X) \
    X(TTipoOperacao, StrToTipoOperacao)
