/*
 * Defines the named converters between the payroll-event enumerations and their code texts, nearly
 * all of them one-line calls into the templates of the header. Writing goes through CodigoQuillon,
 * which picks the table from the argument's type; reading goes through ValorQuillon, which reports
 * a miss in ok, or through ValorExatoQuillon, which throws on a miss. Two functions leave that
 * pattern: QnStrToTpPensaoAlim narrows its table before searching it, and IntToTpProf looks a
 * number up in a list. No function keeps state or relies on an earlier call, so a change to a code
 * belongs in the tables and not here.
 */
#include "fis_quillon_conversao.h"

#include <algorithm>

namespace fiscal::events {

// The enumeration has to be spelled out in ValorQuillon<TModoLancamento> because neither argument
// mentions it: a bool and a text cannot tell the compiler which table to search.
TModoLancamento QnStrToModoLancamento(bool& ok, const QString& texto) { return ValorQuillon<TModoLancamento>(ok, texto); }

// Writers need no template argument. The type of valor selects the table at compile time, so a
// value of another enumeration is refused by the compiler instead of being written with a foreign
// code.
QString QnSimNaoToStr(tpSimNao valor) { return CodigoQuillon(valor); }
// A miss still returns a member that looks valid, so the caller has to test ok before storing the
// result; the return value alone cannot tell an unknown text from the text of the first code.
tpSimNao QnStrToSimNao(bool& ok, const QString& texto) { return ValorQuillon<tpSimNao>(ok, texto); }

QString QnprocEmiToStr(TpProcEmi valor) { return CodigoQuillon(valor); }
TpProcEmi QnStrToprocEmi(bool& ok, const QString& texto) { return ValorQuillon<TpProcEmi>(ok, texto); }

// tpTpInsc, TpTpInscProp and TptpInscContratante are three separate scoped enums with a table
// each. A value of one does not convert implicitly to another, even where their code texts agree.
QString QnTpInscricaoToStr(tpTpInsc valor) { return CodigoQuillon(valor); }
tpTpInsc QnStrToTpInscricao(bool& ok, const QString& texto) { return ValorQuillon<tpTpInsc>(ok, texto); }

QString QnTpInscPropToStr(TpTpInscProp valor) { return CodigoQuillon(valor); }
// To get a TpTpInscProp from a tpTpInsc, go through the text: write the one, read the other, then
// test ok, because the two tables need not hold the same codes.
TpTpInscProp QnStrToTpInscProp(bool& ok, const QString& texto) { return ValorQuillon<TpTpInscProp>(ok, texto); }

// The indicator converters from here to QnStrToIndOpcCP have the same body and differ only in
// type. If a reader is copied and the old type stays in its template argument, the return no
// longer matches and the line does not compile, since scoped enums do not convert into one
// another.
QString QnIndCooperativaToStr(TpIndCoop valor) { return CodigoQuillon(valor); }
TpIndCoop QnStrToIndCooperativa(bool& ok, const QString& texto) { return ValorQuillon<TpIndCoop>(ok, texto); }

QString QnIndConstrutoraToStr(TpIndConstr valor) { return CodigoQuillon(valor); }
TpIndConstr QnStrToIndConstrutora(bool& ok, const QString& texto) { return ValorQuillon<TpIndConstr>(ok, texto); }

QString QnIndDesFolhaToStr(TpIndDesFolha valor) { return CodigoQuillon(valor); }
TpIndDesFolha QnStrToIndDesFolha(bool& ok, const QString& texto) { return ValorQuillon<TpIndDesFolha>(ok, texto); }

QString QnIndOptRegEletronicoToStr(TpIndOptRegEletron valor) { return CodigoQuillon(valor); }
TpIndOptRegEletron QnStrToIndOptRegEletronico(bool& ok, const QString& texto) { return ValorQuillon<TpIndOptRegEletron>(ok, texto); }

QString QnIndOpcCPToStr(TpIndOpcCP valor) { return CodigoQuillon(valor); }
TpIndOpcCP QnStrToIndOpcCP(bool& ok, const QString& texto) { return ValorQuillon<TpIndOpcCP>(ok, texto); }

QString QnAliqRatToStr(tpAliqRat valor) { return CodigoQuillon(valor); }
tpAliqRat QnStrToAliqRat(bool& ok, const QString& texto) { return ValorQuillon<tpAliqRat>(ok, texto); }

// Takes tpTpProc, not tpTpProcRRA or tpTpProcRet, which have tables and converters of their own
// further down.
QString QnTpProcessoToStr(tpTpProc valor) { return CodigoQuillon(valor); }
tpTpProc QnStrToTpProcesso(bool& ok, const QString& texto) { return ValorQuillon<tpTpProc>(ok, texto); }

QString QnIndAcordoIsencaoMultaToStr(tpIndAcordoIsencaoMulta valor) { return CodigoQuillon(valor); }
tpIndAcordoIsencaoMulta QnStrToIndAcordoIsencaoMulta(bool& ok, const QString& texto) { return ValorQuillon<tpIndAcordoIsencaoMulta>(ok, texto); }

QString QntpInscContratanteToStr(TptpInscContratante valor) { return CodigoQuillon(valor); }
TptpInscContratante QnStrTotpInscContratante(bool& ok, const QString& texto) { return ValorQuillon<TptpInscContratante>(ok, texto); }

// The five tpCodInc enumerations that start here have separate tables, so one code text may stand
// for different members depending on the reader called. A field has to be read and written with
// the converters of its own enumeration.
QString QnCodIncCPToStr(tpCodIncCP valor) { return CodigoQuillon(valor); }
tpCodIncCP QnStrToCodIncCP(bool& ok, const QString& texto) { return ValorQuillon<tpCodIncCP>(ok, texto); }

QString QnCodIncIRRFToStr(tpCodIncIRRF valor) { return CodigoQuillon(valor); }
tpCodIncIRRF QnStrToCodIncIRRF(bool& ok, const QString& texto) { return ValorQuillon<tpCodIncIRRF>(ok, texto); }

QString QnCodIncCPRPToStr(tpCodIncCPRP valor) { return CodigoQuillon(valor); }
// The names for tpCodIncCP and tpCodIncCPRP differ by two letters. Calling the wrong reader is
// caught when the result goes into a variable of the declared enum, but not when it goes into an
// auto variable.
tpCodIncCPRP QnStrToCodIncCPRP(bool& ok, const QString& texto) { return ValorQuillon<tpCodIncCPRP>(ok, texto); }

QString QnCodIncPISPASEPToStr(tpCodIncPISPASEP valor) { return CodigoQuillon(valor); }
tpCodIncPISPASEP QnStrToCodIncPISPASEP(bool& ok, const QString& texto) { return ValorQuillon<tpCodIncPISPASEP>(ok, texto); }

QString QnCodIncFGTSToStr(tpCodIncFGTS valor) { return CodigoQuillon(valor); }
tpCodIncFGTS QnStrToCodIncFGTS(bool& ok, const QString& texto) { return ValorQuillon<tpCodIncFGTS>(ok, texto); }

QString QnExtDecisaoToStr(tpExtDecisao valor) { return CodigoQuillon(valor); }
tpExtDecisao QnStrToExtDecisao(bool& ok, const QString& texto) { return ValorQuillon<tpExtDecisao>(ok, texto); }

// Not to be confused with tpIndSubstPatr, a different enumeration whose writer, QnIndSubstPatrStr,
// comes further down.
QString QnIndSubstPatronalObraToStr(tpIndSubstPatronalObra valor) { return CodigoQuillon(valor); }
tpIndSubstPatronalObra QnStrToIndSubstPatronalObra(bool& ok, const QString& texto) { return ValorQuillon<tpIndSubstPatronalObra>(ok, texto); }

QString QnindAutoriaToStr(tpindAutoria valor) { return CodigoQuillon(valor); }
tpindAutoria QnStrToindAutoria(bool& ok, const QString& texto) { return ValorQuillon<tpindAutoria>(ok, texto); }

QString QnTpIndMatProcToStr(tpIndMatProc valor) { return CodigoQuillon(valor); }
tpIndMatProc QnStrToTpIndMatProc(bool& ok, const QString& texto) { return ValorQuillon<tpIndMatProc>(ok, texto); }

QString QnIndRetificacaoToStr(tpIndRetificacao valor) { return CodigoQuillon(valor); }
// A member written by QnIndRetificacaoToStr comes back as itself only while its code occurs once
// in the table, letter case aside. Two codes that differ only in case would be one and the same to
// a flagged reader.
tpIndRetificacao QnStrToIndRetificacao(bool& ok, const QString& texto) { return ValorQuillon<tpIndRetificacao>(ok, texto); }

QString QnIndApuracaoToStr(tpIndApuracao valor) { return CodigoQuillon(valor); }
tpIndApuracao QnStrToIndApuracao(bool& ok, const QString& texto) { return ValorQuillon<tpIndApuracao>(ok, texto); }

QString QnIndMVToStr(tpIndMV valor) { return CodigoQuillon(valor); }
tpIndMV QnStrToIndMV(bool& ok, const QString& texto) { return ValorQuillon<tpIndMV>(ok, texto); }

QString QnIndSimplesToStr(tpIndSimples valor) { return CodigoQuillon(valor); }
tpIndSimples QnStrToIndSimples(bool& ok, const QString& texto) { return ValorQuillon<tpIndSimples>(ok, texto); }

// As with the other writers, this can only serve members that have a pair in the table. A member
// listed without a code has none, so give it a code in the list before any event writes it.
QString QnNatAtividadeToStr(tpNatAtividade valor) { return CodigoQuillon(valor); }
tpNatAtividade QnStrToNatAtividade(bool& ok, const QString& texto) { return ValorQuillon<tpNatAtividade>(ok, texto); }

QString QnTpTributoToStr(tpTpTributo valor) { return CodigoQuillon(valor); }
tpTpTributo QnStrToTpTributo(bool& ok, const QString& texto) { return ValorQuillon<tpTpTributo>(ok, texto); }

QString QnGrauExpToStr(tpGrauExp valor) { return CodigoQuillon(valor); }
tpGrauExp QnStrToGrauExp(bool& ok, const QString& texto) { return ValorQuillon<tpGrauExp>(ok, texto); }

QString QnIndNIFToStr(tpIndNIF valor) { return CodigoQuillon(valor); }
tpIndNIF QnStrToIndNIF(bool& ok, const QString& texto) { return ValorQuillon<tpIndNIF>(ok, texto); }

QString QnTpProcRRAToStr(tpTpProcRRA valor) { return CodigoQuillon(valor); }
tpTpProcRRA QnStrToTpProcRRA(bool& ok, const QString& texto) { return ValorQuillon<tpTpProcRRA>(ok, texto); }

QString QntpTpProcRetToStr(tpTpProcRet valor) { return CodigoQuillon(valor); }
tpTpProcRet QnStrTotpTpProcRet(bool& ok, const QString& texto) { return ValorQuillon<tpTpProcRet>(ok, texto); }

QString QnTpRubrToStr(tpTpRubr valor) { return CodigoQuillon(valor); }
tpTpRubr QnStrToTpRubr(bool& ok, const QString& texto) { return ValorQuillon<tpTpRubr>(ok, texto); }

QString QnAcumCargoToStr(tpAcumCargo valor) { return CodigoQuillon(valor); }
tpAcumCargo QnStrToAcumCargo(bool& ok, const QString& texto) { return ValorQuillon<tpAcumCargo>(ok, texto); }

QString QnContagemEspToStr(tpContagemEsp valor) { return CodigoQuillon(valor); }
tpContagemEsp QnStrToContagemEsp(bool& ok, const QString& texto) { return ValorQuillon<tpContagemEsp>(ok, texto); }

// tpUtilizEPC and tpUtilizEPI differ by one letter but are distinct types, so handing one to the
// other's writer fails to compile.
QString QntpUtilizEPCToStr(tpUtilizEPC valor) { return CodigoQuillon(valor); }
tpUtilizEPC QnStrTotpUtilizEPC(bool& ok, const QString& texto) { return ValorQuillon<tpUtilizEPC>(ok, texto); }

QString QntpUtilizEPIToStr(tpUtilizEPI valor) { return CodigoQuillon(valor); }
tpUtilizEPI QnStrTotpUtilizEPI(bool& ok, const QString& texto) { return ValorQuillon<tpUtilizEPI>(ok, texto); }

QString QnLocalAmbToStr(tpLocalAmb valor) { return CodigoQuillon(valor); }
tpLocalAmb QnStrToLocalAmb(bool& ok, const QString& texto) { return ValorQuillon<tpLocalAmb>(ok, texto); }

QString QnTpAcConvToStr(tpTpAcConv valor) { return CodigoQuillon(valor); }
tpTpAcConv QnStrToTpAcConv(bool& ok, const QString& texto) { return ValorQuillon<tpTpAcConv>(ok, texto); }

QString QnIndSuspToStr(tpIndSusp valor) { return CodigoQuillon(valor); }
tpIndSusp QnStrToIndSusp(bool& ok, const QString& texto) { return ValorQuillon<tpIndSusp>(ok, texto); }

// Only reading has a named function for tpCnh. The table serves both directions, so code that
// needs the text of a value can call CodigoQuillon on it directly.
tpCnh QnStrToCnh(bool& ok, const QString& texto) { return ValorQuillon<tpCnh>(ok, texto); }

// Also one-way. A writer added later should go through CodigoQuillon and be declared in the header
// beside this reader, so that both sides keep to one table.
tpClassTrabEstrang QnStrToClassTrabEstrang(bool& ok, const QString& texto) { return ValorQuillon<tpClassTrabEstrang>(ok, texto); }

// tpTpDep is converted both ways. tpRelDep and tpTPDepInst are other enumerations with other
// rules: the first has only a named writer, and the second is read by the exact form.
QString QntpDepToStr(tpTpDep valor) { return CodigoQuillon(valor); }
tpTpDep QnStrToTpDep(bool& ok, const QString& texto) { return ValorQuillon<tpTpDep>(ok, texto); }

// The reading side can be had from the same table with ValorQuillon<tpRelDep> or
// ValorExatoQuillon<tpRelDep>; the choice between them is whether a miss should be a flag or an
// exception.
QString QnTpRelDepToStr(tpRelDep valor) { return CodigoQuillon(valor); }

QString QnTpRegTrabToStr(tpTpRegTrab valor) { return CodigoQuillon(valor); }
tpTpRegTrab QnStrToTpRegTrab(bool& ok, const QString& texto) { return ValorQuillon<tpTpRegTrab>(ok, texto); }

QString QnTpRegPrevToStr(tpTpRegPrev valor) { return CodigoQuillon(valor); }
tpTpRegPrev QnStrTotpRegPrev(bool& ok, const QString& texto) { return ValorQuillon<tpTpRegPrev>(ok, texto); }

// tpTpRegPrevFacultativo is a type apart from tpTpRegPrev, so a failed read returns the first
// value of its own list and not that of the other.
QString QnTpRegPrevFacultativoToStr(tpTpRegPrevFacultativo valor) { return CodigoQuillon(valor); }
tpTpRegPrevFacultativo QnStrTotpRegPrevFacultativo(bool& ok, const QString& texto) { return ValorQuillon<tpTpRegPrevFacultativo>(ok, texto); }

QString QnTpAdmissaoToStr(tpTpAdmissao valor) { return CodigoQuillon(valor); }
tpTpAdmissao QnStrToTpAdmissao(bool& ok, const QString& texto) { return ValorQuillon<tpTpAdmissao>(ok, texto); }

// Only the Ind in the middle separates these names from those for tpTpAdmissao above; the tables
// are independent.
QString QnTpIndAdmissaoToStr(tpTpIndAdmissao valor) { return CodigoQuillon(valor); }
tpTpIndAdmissao QnStrToTpIndAdmissao(bool& ok, const QString& texto) { return ValorQuillon<tpTpIndAdmissao>(ok, texto); }

QString QnTpRegJorToStr(tpTpRegJor valor) { return CodigoQuillon(valor); }
tpTpRegJor QnStrToTpRegJor(bool& ok, const QString& texto) { return ValorQuillon<tpTpRegJor>(ok, texto); }

// Because a miss yields the first value, reordering the list of tpOpcFGTS would also change what a
// failed read hands to a caller that ignores ok.
tpOpcFGTS QnStrToOpcFGTS(bool& ok, const QString& texto) { return ValorQuillon<tpOpcFGTS>(ok, texto); }

tpIndProvim QnStrToIndProvim(bool& ok, const QString& texto) { return ValorQuillon<tpIndProvim>(ok, texto); }

QString QnTpProvToStr(tpTpProv valor) { return CodigoQuillon(valor); }
tpTpProv QnStrToTpProv(bool& ok, const QString& texto) { return ValorQuillon<tpTpProv>(ok, texto); }

QString QnUndSalFixoToStr(tpUndSalFixo valor) { return CodigoQuillon(valor); }
tpUndSalFixo QnStrToUndSalFixo(bool& ok, const QString& texto) { return ValorQuillon<tpUndSalFixo>(ok, texto); }

QString QnTpContrToStr(tpTpContr valor) { return CodigoQuillon(valor); }
tpTpContr QnStrToTpContr(bool& ok, const QString& texto) { return ValorQuillon<tpTpContr>(ok, texto); }

// tpTpContrS2500 has a table apart from tpTpContr. A code added to one is unknown to the other, so
// a code valid for both has to be listed twice.
QString QnTpContrS2500ToStr(tpTpContrS2500 valor) { return CodigoQuillon(valor); }
tpTpContrS2500 QnStrToTpContrS2500(bool& ok, const QString& texto) { return ValorQuillon<tpTpContrS2500>(ok, texto); }

QString QnTpJornadaToStr(tpTpJornada valor) { return CodigoQuillon(valor); }
tpTpJornada QnStrToTpJornada(bool& ok, const QString& texto) { return ValorQuillon<tpTpJornada>(ok, texto); }

tpTpDia QnStrToTpDia(bool& ok, const QString& texto) { return ValorQuillon<tpTpDia>(ok, texto); }

QString QnTpExameOcupToStr(tpTpExameOcup valor) { return CodigoQuillon(valor); }
tpTpExameOcup QnStrToTpExameOcup(bool& ok, const QString& texto) { return ValorQuillon<tpTpExameOcup>(ok, texto); }

// The text is returned by value, so the caller may change it freely without touching the table it
// came from.
QString QnResAsoToStr(tpResAso valor) { return CodigoQuillon(valor); }
tpResAso QnStrToResAso(bool& ok, const QString& texto) { return ValorQuillon<tpResAso>(ok, texto); }

QString QnOrdExameToStr(tpOrdExame valor) { return CodigoQuillon(valor); }
// texto arrives by const reference: the match ignores letter case, but the caller's own text keeps
// the case it had.
tpOrdExame QnStrToOrdExame(bool& ok, const QString& texto) { return ValorQuillon<tpOrdExame>(ok, texto); }

QString QnIndResultToStr(tpIndResult valor) { return CodigoQuillon(valor); }
tpIndResult QnStrToIndResult(bool& ok, const QString& texto) { return ValorQuillon<tpIndResult>(ok, texto); }

QString QnTpCatToStr(tpTpCat valor) { return CodigoQuillon(valor); }
tpTpCat QnStrToTpCat(bool& ok, const QString& texto) { return ValorQuillon<tpTpCat>(ok, texto); }

QString QnIniciatCATToStr(tpIniciatCAT valor) { return CodigoQuillon(valor); }
tpIniciatCAT QnStrToIniciatCAT(bool& ok, const QString& texto) { return ValorQuillon<tpIniciatCAT>(ok, texto); }

QString QnTpLocalToStr(tpTpLocal valor) { return CodigoQuillon(valor); }
tpTpLocal QnStrToTpLocal(bool& ok, const QString& texto) { return ValorQuillon<tpTpLocal>(ok, texto); }

QString QnLateralidadeToStr(tpLateralidade valor) { return CodigoQuillon(valor); }
tpLateralidade QnStrToLateralidade(bool& ok, const QString& texto) { return ValorQuillon<tpLateralidade>(ok, texto); }

// The EX suffix changes nothing for the writer, which goes through CodigoQuillon like the others.
// It is the reader beside it that behaves differently.
QString QnIdeOCToStrEX(tpIdeOC valor) { return CodigoQuillon(valor); }
// Exact read: no ok is available, and a miss leaves by EFisException with nothing returned. The
// literal is the name handed on for the exception's message; it plays no part in choosing the
// table.
tpIdeOC esStrToIdeOCEX(const QString& texto) { return ValorExatoQuillon<tpIdeOC>(texto, "tpIdeOC"); }

QString QnTpReintToStr(tpTpReint valor) { return CodigoQuillon(valor); }
tpTpReint QnStrToTpReint(bool& ok, const QString& texto) { return ValorQuillon<tpTpReint>(ok, texto); }

// QnIndSubstPatrStr, QnIdAquisStr and QnIndComercStr lack the To of the other names but are
// writers all the same: they take the value and return its code.
QString QnIndSubstPatrStr(tpIndSubstPatr valor) { return CodigoQuillon(valor); }
tpIndSubstPatr QnStrToIndSubstPatr(bool& ok, const QString& texto) { return ValorQuillon<tpIndSubstPatr>(ok, texto); }

QString QnIdAquisStr(tpIdAquis valor) { return CodigoQuillon(valor); }
tpIdAquis QnStrToIdAquis(bool& ok, const QString& texto) { return ValorQuillon<tpIdAquis>(ok, texto); }

QString QnIndComercStr(tpIndComerc valor) { return CodigoQuillon(valor); }
tpIndComerc QnStrToIndComerc(bool& ok, const QString& texto) { return ValorQuillon<tpIndComerc>(ok, texto); }

QString QnTpTpPgtoToStr(tpTpPgto valor) { return CodigoQuillon(valor); }
tpTpPgto QnStrTotpTpPgto(bool& ok, const QString& texto) { return ValorQuillon<tpTpPgto>(ok, texto); }

QString QntpMotivosAfastamentoToStr(tpMotivosAfastamento valor) { return CodigoQuillon(valor); }
tpMotivosAfastamento QnStrTotpMotivosAfastamento(bool& ok, const QString& texto) { return ValorQuillon<tpMotivosAfastamento>(ok, texto); }

QString QntpTpAcidTransitoToStr(tpTpAcidTransito valor) { return CodigoQuillon(valor); }
tpTpAcidTransito QnStrTotpTpAcidTransito(bool& ok, const QString& texto) { return ValorQuillon<tpTpAcidTransito>(ok, texto); }

// The function tpInfOnusToStr starts like a type name because it has no Qn prefix. It is a
// separate identifier from the enum tpInfOnus, so the two live in one namespace without a clash.
QString tpInfOnusToStr(tpInfOnus valor) { return CodigoQuillon(valor); }
tpInfOnus StrTotpInfOnus(bool& ok, const QString& texto) { return ValorQuillon<tpInfOnus>(ok, texto); }

QString tpOnusRemunToStr(tpOnusRemun valor) { return CodigoQuillon(valor); }
tpOnusRemun StrTotpOnusRemun(bool& ok, const QString& texto) { return ValorQuillon<tpOnusRemun>(ok, texto); }

QString QnTpNatEstagioToStr(tpNatEstagio valor) { return CodigoQuillon(valor); }
tpNatEstagio QnStrToTpNatEstagio(bool& ok, const QString& texto) { return ValorQuillon<tpNatEstagio>(ok, texto); }

QString QnTpNivelEstagioToStr(tpNivelEstagio valor) { return CodigoQuillon(valor); }
tpNivelEstagio QnStrTotpNivelEstagio(bool& ok, const QString& texto) { return ValorQuillon<tpNivelEstagio>(ok, texto); }

QString QnTpCaepfToStr(tpCaepf valor) { return CodigoQuillon(valor); }
tpCaepf QnStrTotpCaepf(bool& ok, const QString& texto) { return ValorQuillon<tpCaepf>(ok, texto); }

QString QnTpPlanRPToStr(tpPlanRP valor) { return CodigoQuillon(valor); }
tpPlanRP QnStrToTpPlanRP(bool& ok, const QString& texto) { return ValorQuillon<tpPlanRP>(ok, texto); }

// The writer works on the whole table, unlike the flagged reader below, so it can produce a text
// which that reader refuses. A value beyond the first four pairs survives a write and a read only
// through QnStrToTpPensaoAlimEx.
QString QnTpPensaoAlimToStr(tpPensaoAlim valor) { return CodigoQuillon(valor); }
// primeiros(4) yields a converter limited to the start of the table, and deTexto searches that
// one. The pairs stand in the order of the enumeration's list, so inserting a coded member among
// the first four, or moving one of them, changes which texts are accepted here.
tpPensaoAlim QnStrToTpPensaoAlim(bool& ok, const QString& texto)
{
    // The flagged form knows only the four codes of the layout: the empty
    // text is not a pension kind there, only the exact form reads it as none.
    return ConversorQuillon<tpPensaoAlim>().primeiros(4).deTexto(ok, texto);
}
// This reader and the flagged one can disagree in both directions: a code with its letters in the
// wrong case passes only the flagged form, while a code after the fourth passes only this one.
tpPensaoAlim QnStrToTpPensaoAlimEx(const QString& texto) { return ValorExatoQuillon<tpPensaoAlim>(texto, "tpPensaoAlim"); }

tpCumprParcialAviso QnStrToTpCumprParcialAviso(bool& ok, const QString& texto) { return ValorQuillon<tpCumprParcialAviso>(ok, texto); }

QString tpAvalToStr(tpTpAval valor) { return CodigoQuillon(valor); }
tpTpAval StrTotpAval(bool& ok, const QString& texto) { return ValorQuillon<tpTpAval>(ok, texto); }

QString tpModTreiCapToStr(tpModTreiCap valor) { return CodigoQuillon(valor); }
tpModTreiCap StrTotpModTreiCap(bool& ok, const QString& texto) { return ValorQuillon<tpModTreiCap>(ok, texto); }

QString tpTpTreiCapToStr(tpTpTreiCap valor) { return CodigoQuillon(valor); }
tpTpTreiCap StrTotpTpTreiCap(bool& ok, const QString& texto) { return ValorQuillon<tpTpTreiCap>(ok, texto); }

// These two convert the enumeration tpTpProf. IntToTpProf, at the end of the namespace, does not
// yield one in spite of its name: it answers a yes-or-no question about a number.
QString tpTpProfToStr(tpTpProf valor) { return CodigoQuillon(valor); }
tpTpProf StrTotpTpProf(bool& ok, const QString& texto) { return ValorQuillon<tpTpProf>(ok, texto); }

QString tpNacProfToStr(tpNacProf valor) { return CodigoQuillon(valor); }
tpNacProf StrTotpNacProf(bool& ok, const QString& texto) { return ValorQuillon<tpNacProf>(ok, texto); }

QString tpTmpParcToStr(tpTmpParc valor) { return CodigoQuillon(valor); }
tpTmpParc StrTotpTmpParc(bool& ok, const QString& texto) { return ValorQuillon<tpTmpParc>(ok, texto); }

QString tpClassTribToStr(tpClassTrib valor) { return CodigoQuillon(valor); }
tpClassTrib StrTotpClassTrib(bool& ok, const QString& texto) { return ValorQuillon<tpClassTrib>(ok, texto); }

// tpSimNao, tpSimNaoFacultativo and tpSimFacultativo are three types with a table each. Moving a
// field from one to another means changing its converters too, and the value returned on a miss is
// then that of the new type.
QString QnSimNaoFacultativoToStr(tpSimNaoFacultativo valor) { return CodigoQuillon(valor); }
tpSimNaoFacultativo QnStrToSimNaoFacultativo(bool& ok, const QString& texto) { return ValorQuillon<tpSimNaoFacultativo>(ok, texto); }

// Only the writer is named. QnStrToSimNaoFacultativo is no substitute for a reader, as its result
// has another type; ValorQuillon<tpSimFacultativo> is the matching call.
QString QnSimFacultativoToStr(tpSimFacultativo valor) { return CodigoQuillon(valor); }

QString tpTmpResidToStr(tpTmpResid valor) { return CodigoQuillon(valor); }
tpTmpResid StrTotpTmpResid(bool& ok, const QString& texto) { return ValorQuillon<tpTmpResid>(ok, texto); }

QString tpCondIngToStr(tpCondIng valor) { return CodigoQuillon(valor); }
tpCondIng StrTotpCondIng(bool& ok, const QString& texto) { return ValorQuillon<tpCondIng>(ok, texto); }

QString QnTpIndApurIRToStr(tpIndApurIR valor) { return CodigoQuillon(valor); }
tpIndApurIR QnStrToTpindApurIR(bool& ok, const QString& texto) { return ValorQuillon<tpIndApurIR>(ok, texto); }

QString QntpTpPenMorteToStrEX(tpTpPenMorte valor) { return CodigoQuillon(valor); }
// Either returns a listed member or throws, so the result needs no test. A text that differs from
// a code only in letter case counts as a miss.
tpTpPenMorte QnStrTotpTpPenMorteEX(const QString& texto) { return ValorExatoQuillon<tpTpPenMorte>(texto, "tpTpPenMorte"); }

QString QntpTpMotCessBenefToStrEX(tpMotCessBenef valor) { return CodigoQuillon(valor); }
// An exception here also ends the caller's remaining reads, so the fields that would follow stay
// unread unless the caller catches it.
tpMotCessBenef QnStrToTpMotCessBenefEX(const QString& texto) { return ValorExatoQuillon<tpMotCessBenef>(texto, "tpMotCessBenef"); }

QString QntpTpSitHomologToStr(tpSitHomolog valor) { return CodigoQuillon(valor); }

QString QntpTpDepInstToStr(tpTPDepInst valor) { return CodigoQuillon(valor); }
// The exact form again, as the absent ok shows, though the name has no EX. The name passed for the
// message, TpDepInst, is not the spelling of the type; the search is unaffected, because the
// template argument alone selects the table.
tpTPDepInst QnStrTotpTpDepInst(const QString& texto) { return ValorExatoQuillon<tpTPDepInst>(texto, "TpDepInst"); }

QString QntpTpMtvSuspensaoToStr(tpMtvSuspensao valor) { return CodigoQuillon(valor); }
tpMtvSuspensao QnStrToTpMtvSuspensao(bool& ok, const QString& texto) { return ValorQuillon<tpMtvSuspensao>(ok, texto); }

tpPercTransf QnStrToTpPercTransf(bool& ok, const QString& texto) { return ValorQuillon<tpPercTransf>(ok, texto); }

QString TpIndRemunToStr(tpIndRemun valor) { return CodigoQuillon(valor); }
tpIndRemun StrToTpIndRemun(bool& ok, const QString& texto) { return ValorQuillon<tpIndRemun>(ok, texto); }

QString QnTpTpCCPToStr(tpTpCCP valor) { return CodigoQuillon(valor); }
tpTpCCP QnStrToTpTpCCP(bool& ok, const QString& texto) { return ValorQuillon<tpTpCCP>(ok, texto); }

// tpRepercProc is read and written, whereas tpIndReperc just below has only a named writer. The
// names are close but the types and tables are separate.
QString QnTpTpRepercProcToStr(tpRepercProc valor) { return CodigoQuillon(valor); }
tpRepercProc QnStrToTpRepercProc(bool& ok, const QString& texto) { return ValorQuillon<tpRepercProc>(ok, texto); }

QString QnTpTpIndRepercToStr(tpIndReperc valor) { return CodigoQuillon(valor); }

QString QnTpTpOrigemProcToStr(tpOrigemProc valor) { return CodigoQuillon(valor); }
tpOrigemProc QnStrToTpOrigemProc(bool& ok, const QString& texto) { return ValorQuillon<tpOrigemProc>(ok, texto); }

QString QntpTpPrevToStr(tpTpPrev valor) { return CodigoQuillon(valor); }
tpTpPrev QnStrTotpTpPrev(bool& ok, const QString& texto) { return ValorQuillon<tpTpPrev>(ok, texto); }

QString QntpIndAprendToStr(tpIndAprend valor) { return CodigoQuillon(valor); }
tpIndAprend QnStrTotpIndAprend(bool& ok, const QString& texto) { return ValorQuillon<tpIndAprend>(ok, texto); }

// The final T is the sole difference between the names of tpIndTpDeducao and tpIndTpDeducaoT, so
// go by the parameter type when choosing a writer.
QString QntpTpIndTpDeducaoToStr(tpIndTpDeducao valor) { return CodigoQuillon(valor); }
tpIndTpDeducao QnStrTotpIndTpDeducao(bool& ok, const QString& texto) { return ValorQuillon<tpIndTpDeducao>(ok, texto); }

QString QntpTpIndTpDeducaoTToStr(tpIndTpDeducaoT valor) { return CodigoQuillon(valor); }
tpIndTpDeducaoT QnStrTotpIndTpDeducaoT(bool& ok, const QString& texto) { return ValorQuillon<tpIndTpDeducaoT>(ok, texto); }

// Raises on an unknown text although nothing in its name says so; a caller used to the flagged
// readers has to allow for the exception.
TtpDesc QnStrToTtpDesc(const QString& texto) { return ValorExatoQuillon<TtpDesc>(texto, "TtpDesc"); }
QString QnTtpDescToStr(TtpDesc valor) { return CodigoQuillon(valor); }

TtpValorPisPasep QnStrToTtpValorPisPasep(const QString& texto) { return ValorExatoQuillon<TtpValorPisPasep>(texto, "TtpValorPisPasep"); }

// Scans the list from the front and stops at the first match. For 721 the scan finds an entry and
// the result is true; for 101 it reaches end() and the result is false, as it is for zero and for
// negative numbers.
bool IntToTpProf(int categoria)
{
    // The array's size is fixed at 28, equal to the codes it holds. Adding a code without raising
    // the size does not compile; raising it too far fills the rest with zeros, and category 0
    // would then be found. The order of the codes does not matter to std::find.
    return std::find(TTrabalhadorSemVinculo.begin(), TTrabalhadorSemVinculo.end(), categoria) !=
           TTrabalhadorSemVinculo.end();
}

}  // namespace fiscal::events
