/*
 * Writes the XML groups that the payroll events have in common, from the event's records to the
 * generator that GeradorGrupos() supplies. A typical method opens its group, passes the record and
 * a field table from namespace d to the helpers below, calls the writers of the nested groups, and
 * closes the group with the same name after a slash. The order of those calls is the order of the
 * elements in the document, so it must not be rearranged. Many optional groups are guarded by one
 * key field and leave no tag when it is missing. Lists raise an alert after writing when they
 * exceed their limit.
 */
#include "fis_quillon_gerar_grupos.h"

#include "fis_quillon.h"
#include "fis_quillon_conversao.h"
#include "fis_gerador_campos.h"

#include <span>

namespace fiscal::events {

namespace {

using enum TFisTipoCampo;

// The payroll family's rows compare the payroll layouts.
template <typename G>
using TCampoDesc = TCampoDescricao<G, TVersaoQuillon>;

// Fixes the version type so that callers name only the group type. They must name it, because G
// cannot be deduced from a plain array passed where a span is expected.
template <typename G>
void escreverCampos(TGerador& g, TVersaoQuillon versao, const G& grupo, std::span<const TCampoDesc<G>> campos)
{
    EscreverCampos<G, TVersaoQuillon>(g, versao, grupo, campos);
}

// For groups made of one table and nothing nested: it takes the tag name and the fields in a
// single call. Groups with conditions or inner groups open and close by hand and use
// escreverCampos between the two.
template <typename G>
void escreverGrupo(TGerador& g, TVersaoQuillon versao, const QString& nome, const G& grupo,
                   std::span<const TCampoDesc<G>> campos)
{
    EscreverGrupo<G, TVersaoQuillon>(g, versao, nome, grupo, campos);
}

// A short name for use inside table rows and tag names; the overload of CodigoQuillon is picked by
// the enum's type.
template <typename E>
QString cod(E valor)
{
    return CodigoQuillon(valor);
}

// These tests rely on the enumerators of TVersaoQuillon being declared in release order. A new
// layout has to be added in its place for the comparisons to keep their meaning.
bool s10(TVersaoQuillon v) { return v >= TVersaoQuillon::veS01_00_00; }
bool s12(TVersaoQuillon v) { return v >= TVersaoQuillon::veS01_02_00; }
bool s13(TVersaoQuillon v) { return v >= TVersaoQuillon::veS01_03_00; }
// Includes its bound, so at veS01_00_00 itself both s10 and ateS10 are true.
bool ateS10(TVersaoQuillon v) { return v <= TVersaoQuillon::veS01_00_00; }

// The groups whose fields follow one another without a condition of the
// event, as the layouts give them.
namespace d {

namespace ideRespInf {
using G = TIdeRespInf;
// A row gives the field type, the element name, the smallest and largest size, the least
// occurrences and the value. Inside it x is the group and v the layout version. The 0 on email
// marks it as optional, while the 1 on the others marks them as required.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nmResp", 1, 70, 1, x.nmResp),
    FR_C(tcStr, "cpfResp", 11, 11, 1, x.cpfResp),
    FR_C(tcStr, "telefone", 1, 13, 1, x.telefone),
    FR_C(tcStr, "email", 1, 60, 0, x.email),
};
}  // namespace ideRespInf

namespace perAnt {
using G = TperAnt;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "perRefAjuste", 7, 7, 1, x.perRefAjuste),
    FR_C(tcStr, "nrRec1210Orig", 23, 23, 1, x.nrRec1210Orig),
};
}  // namespace perAnt

namespace idePeriodo {
using G = TIdePeriodo;
// fimValid is optional, so an open-ended period carries only its start.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "iniValid", 7, 7, 1, x.IniValid),
    FR_C(tcStr, "fimValid", 7, 7, 0, x.FimValid),
};
}  // namespace idePeriodo

namespace nascimento {
using G = TNascimento;
const TCampoDesc<G> campos[] = {
    FR_C(tcDat, "dtNascto", 10, 10, 1, x.dtNascto),
    FR_C(tcStr, "paisNascto", 1, 3, 1, x.PaisNascto),
    FR_C(tcStr, "paisNac", 1, 3, 1, x.PaisNac),
};
}  // namespace nascimento

namespace brasil {
using G = TBrasil;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpLograd", 1, 4, 0, x.TpLograd),       FR_C(tcStr, "dscLograd", 1, 80, 1, x.DscLograd),
    FR_C(tcStr, "nrLograd", 1, 10, 1, x.NrLograd),      FR_C(tcStr, "complemento", 1, 30, 0, x.Complemento),
    FR_C(tcStr, "bairro", 1, 60, 0, x.Bairro),          FR_C(tcStr, "cep", 1, 8, 1, x.Cep),
    FR_C(tcInt, "codMunic", 7, 7, 1, x.CodMunic),       FR_C(tcStr, "uf", 2, 2, 1, x.UF),
};
}  // namespace brasil

namespace exterior {
using G = TExterior;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "paisResid", 1, 3, 1, x.PaisResid),     FR_C(tcStr, "dscLograd", 1, 80, 1, x.DscLograd),
    FR_C(tcStr, "nrLograd", 1, 10, 1, x.NrLograd),      FR_C(tcStr, "complemento", 1, 30, 0, x.Complemento),
    FR_C(tcStr, "bairro", 1, 60, 0, x.Bairro),          FR_C(tcStr, "nmCid", 1, 50, 1, x.NmCid),
    FR_C(tcStr, "codPostal", 1, 12, 0, x.CodPostal),
};
}  // namespace exterior

namespace trabImig {
using G = TtrabImig;
// condIng goes out through cod, but its "none" value never reaches this table, because
// GerarTrabImig returns first.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tmpResid", 1, 1, 0, cod(x.tmpResid)),
    FR_C(tcStr, "condIng", 1, 1, 1, cod(x.condIng)),
};
}  // namespace trabImig

namespace dependente {
using G = TDependenteCollectionItem;
// The dependant's fields are split into tables because the middle ones depend on the Flag of
// GerarDependente. This one holds what precedes them. sexoDep needs layout veS01_00_00 or later
// and exactly "F" or "M"; a lower-case "f" or an empty text leaves it out.
const TCampoDesc<G> antes[] = {
    FR_C(tcStr, "tpDep", 1, 2, 1, QntpDepToStr(x.tpDep)),
    FR_C(tcStr, "nmDep", 1, 70, 1, x.nmDep),
    FR_C(tcDat, "dtNascto", 10, 10, 1, x.dtNascto),
    FR_C(tcStr, "cpfDep", 11, 11, 0, x.cpfDep),
    FR_CS(tcStr, "sexoDep", 1, 1, 0, x.sexoDep,
          s10(v) && (x.sexoDep == QStringLiteral("F") || x.sexoDep == QStringLiteral("M"))),
    FR_C(tcStr, "depIRRF", 1, 1, 1, QnSimNaoToStr(x.depIRRF)),
};
const TCampoDesc<G> depSF[] = {FR_C(tcStr, "depSF", 1, 1, 1, QnSimNaoToStr(x.depSF))};
const TCampoDesc<G> incTrab[] = {FR_C(tcStr, "incTrab", 1, 1, 1, QnSimNaoToStr(x.incTrab))};
const TCampoDesc<G> incFisMen[] = {FR_C(tcStr, "incFisMen", 1, 1, 1, QnSimNaoToStr(x.incFisMen))};
// Follows the Flag-dependent fields, and is limited to veS01_02_00 and later.
const TCampoDesc<G> depois[] = {FR_CS(tcStr, "descrDep", 0, 100, 0, x.descrDep, s12(v))};
}  // namespace dependente

namespace contato {
using G = TContatoTrabalhador;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "fonePrinc", 0, 13, 0, x.FonePrinc),
    FR_C(tcStr, "emailPrinc", 0, 60, 0, x.EmailPrinc),
};
}  // namespace contato

namespace infoDeficiencia {
using G = TInfoDeficiencia;
// All six answers are required, so once the group is opened a "no" is written as well as a "yes".
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "defFisica", 1, 1, 1, QnSimNaoToStr(x.DefFisica)),
    FR_C(tcStr, "defVisual", 1, 1, 1, QnSimNaoToStr(x.DefVisual)),
    FR_C(tcStr, "defAuditiva", 1, 1, 1, QnSimNaoToStr(x.DefAuditiva)),
    FR_C(tcStr, "defMental", 1, 1, 1, QnSimNaoToStr(x.DefMental)),
    FR_C(tcStr, "defIntelectual", 1, 1, 1, QnSimNaoToStr(x.DefIntelectual)),
    FR_C(tcStr, "reabReadap", 1, 1, 1, QnSimNaoToStr(x.ReabReadap)),
};
// Apart from the main table because GerarInfoDeficiencia writes it conditionally, between the six
// answers and the remark.
const TCampoDesc<G> infoCota[] = {FR_C(tcStr, "infoCota", 1, 1, 1, QnSimNaoFacultativoToStr(x.infoCota))};
const TCampoDesc<G> observacao[] = {FR_C(tcStr, "observacao", 1, 255, 0, x.Observacao)};
}  // namespace infoDeficiencia

namespace celetista {
using G = TInfoCeletista;
// dtBase is a month and is left out unless it lies between 1 and 12, so an unset 0 produces no
// element. matAnotJud needs both layout veS01_02_00 or later and a text that is not empty.
const TCampoDesc<G> campos[] = {
    FR_C(tcDat, "dtAdm", 10, 10, 1, x.DtAdm),
    FR_C(tcStr, "tpAdmissao", 1, 1, 1, QnTpAdmissaoToStr(x.TpAdmissao)),
    FR_C(tcStr, "indAdmissao", 1, 1, 1, QnTpIndAdmissaoToStr(x.IndAdmissao)),
    FR_C(tcStr, "nrProcTrab", 1, 20, 0, x.nrProcTrab),
    FR_C(tcStr, "tpRegJor", 1, 1, 1, QnTpRegJorToStr(x.TpRegJor)),
    FR_C(tcStr, "natAtividade", 1, 1, 1, QnNatAtividadeToStr(x.NatAtividade)),
    FR_CS(tcInt, "dtBase", 1, 2, 1, x.dtBase, x.dtBase >= 1 && x.dtBase <= 12),
    FR_C(tcStr, "cnpjSindCategProf", 14, 14, 1, x.cnpjSindCategProf),
    FR_CS(tcStr, "matAnotJud", 1, 30, 1, x.matAnotJud, s12(v) && !x.matAnotJud.isEmpty()),
};
}  // namespace celetista

// FQ_UM_CAMPO makes a namespace holding a one-row table called campos, here used as
// d::fgts::campos.
FQ_UM_CAMPO(fgts, TFGTS, tcDat, "dtOpcFGTS", 0, 10, 0, x.DtOpcFGTS)

namespace inscricao {
using G = TInscricao;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpInsc", 1, 1, 1, QnTpInscricaoToStr(x.TpInsc)),
    FR_C(tcStr, "nrInsc", 1, 15, 1, x.NrInsc),
};
}  // namespace inscricao

namespace aprend {
using G = TAprend;
// tpInsc and nrInsc share one condition, the presence of NrInsc, so that a registration type never
// appears without its number. The fields for the qualifying entity and the practice company start
// with layout veS01_02_00.
const TCampoDesc<G> campos[] = {
    FR_CS(tcStr, "indAprend", 1, 1, 1, QntpIndAprendToStr(x.indAprend), s12(v)),
    FR_CS(tcStr, "cnpjEntQual", 0, 15, 0, x.cnpjEntQual, s12(v)),
    FR_CS(tcStr, "tpInsc", 1, 1, 1, QnTpInscricaoToStr(x.TpInsc), !x.NrInsc.isEmpty()),
    FR_CS(tcStr, "nrInsc", 1, 15, 1, x.NrInsc, !x.NrInsc.isEmpty()),
    FR_CS(tcStr, "cnpjPrat", 0, 15, 0, x.cnpjPrat, s12(v)),
};
}  // namespace aprend

namespace estatutario {
using G = TInfoEstatutario;
// The enums with a "not informed" value are tested against it, so that an unanswered question
// leaves no element. dtIniAbono needs two things, an answer in indAbonoPerm and a valid date.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpProv", 1, 2, 1, QnTpProvToStr(x.tpProv)),
    FR_C(tcDat, "dtExercicio", 10, 10, 1, x.dtExercicio),
    FR_CS(tcStr, "tpPlanRP", 0, 1, 0, QnTpPlanRPToStr(x.tpPlanRP), x.tpPlanRP != tpPlanRP::prpNenhum),
    FR_CS(tcStr, "indTetoRGPS", 0, 1, 0, QnSimNaoFacultativoToStr(x.indTetoRGPS),
          x.indTetoRGPS != tpSimNaoFacultativo::snfNada),
    FR_CS(tcStr, "indAbonoPerm", 0, 1, 0, QnSimNaoFacultativoToStr(x.indAbonoPerm),
          x.indAbonoPerm != tpSimNaoFacultativo::snfNada),
    FR_CS(tcDat, "dtIniAbono", 10, 10, 1, x.dtIniAbono,
          x.indAbonoPerm != tpSimNaoFacultativo::snfNada && x.dtIniAbono.isValid()),
};
}  // namespace estatutario

namespace contrato {
using G = TInfoContrato;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nmCargo", 0, 100, 0, x.nmCargo),
    FR_C(tcStr, "CBOCargo", 0, 6, 0, x.CBOCargo),
    FR_C(tcDat, "dtIngrCargo", 0, 10, 0, x.dtIngrCargo),
    FR_C(tcStr, "nmFuncao", 0, 100, 0, x.nmFuncao),
    FR_C(tcStr, "CBOFuncao", 0, 6, 0, x.CBOFuncao),
    FR_C(tcStr, "acumCargo", 0, 1, 0, QnSimNaoFacultativoToStr(x.acumCargo)),
    FR_C(tcInt, "codCateg", 1, 3, 1, x.CodCateg),
};
}  // namespace contrato

namespace remuneracao {
using G = TRemuneracao;
const TCampoDesc<G> campos[] = {
    FR_C(tcDe2, "vrSalFx", 1, 14, 1, x.VrSalFx),
    FR_C(tcStr, "undSalFixo", 1, 1, 1, QnUndSalFixoToStr(x.UndSalFixo)),
    FR_C(tcStr, "dscSalVar", 0, 255, 0, x.DscSalVar),
};
}  // namespace remuneracao

namespace localTrabGeral {
using G = TLocalTrabGeral;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpInsc", 1, 1, 1, QnTpInscricaoToStr(x.TpInsc)),
    FR_C(tcStr, "nrInsc", 1, 15, 1, x.NrInsc),
    FR_C(tcStr, "descComp", 0, 80, 0, x.DescComp),
};
}  // namespace localTrabGeral

// The temporary home workplace and the intermittent workplace differ only
// in the name of the complement.
template <const char* Complemento>
struct enderecoLocal {
    using G = TLocalTempDom;
    // Static constexpr, so each instantiation has its own table and its only difference is the
    // name in the Complemento row.
    static constexpr TCampoDesc<G> campos[] = {
        FR_C(tcStr, "tpLograd", 1, 4, 1, x.TpLograd),       FR_C(tcStr, "dscLograd", 1, 80, 1, x.DscLograd),
        FR_C(tcStr, "nrLograd", 1, 10, 1, x.NrLograd),      FR_C(tcStr, Complemento, 0, 30, 0, x.Complemento),
        FR_C(tcStr, "bairro", 0, 60, 0, x.Bairro),          FR_C(tcStr, "cep", 1, 8, 1, x.Cep),
        FR_C(tcInt, "codMunic", 7, 7, 1, x.CodMunic),       FR_C(tcStr, "uf", 2, 2, 1, x.Uf),
    };
};
// Named arrays are needed here because a string literal cannot be a template argument, while an
// object with static storage can.
constexpr char kComplemento[] = "complemento";
constexpr char kComplem[] = "complem";

namespace horContratual {
using G = THorContratual;
// Alone in its table because GerarHorContratual may raise an alert between it and the rest.
const TCampoDesc<G> antes[] = {FR_C(tcDe2, "qtdHrsSem", 0, 4, 0, x.qtdHrsSem)};
const TCampoDesc<G> depois[] = {
    FR_C(tcStr, "tpJornada", 1, 1, 1, QnTpJornadaToStr(x.tpJornada)),
    FR_C(tcStr, "tmpParc", 1, 1, 1, tpTmpParcToStr(x.tmpParc)),
    FR_C(tcStr, "horNoturno", 0, 1, 0, QnSimNaoFacultativoToStr(x.horNoturno)),
    FR_C(tcStr, "dscJorn", 0, 999, 0, x.dscJorn),
};
}  // namespace horContratual

namespace sucessaoVinc {
using G = TSucessaoVinc;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpInsc", 1, 1, 1, QnTpInscricaoToStr(x.tpInsc)),
    FR_C(tcStr, "nrInsc", 14, 14, 1, x.nrInsc),
    FR_C(tcStr, "matricAnt", 0, 30, 0, x.matricAnt),
    FR_C(tcDat, "dtTransf", 10, 10, 1, x.dtTransf),
    FR_C(tcStr, "observacao", 0, 255, 0, x.observacao),
};
}  // namespace sucessaoVinc

namespace transfDom {
using G = TtransfDom;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "cpfSubstituido", 11, 11, 1, x.cpfSubstituido),
    FR_C(tcStr, "matricAnt", 0, 30, 0, x.matricAnt),
    FR_C(tcDat, "dtTransf", 10, 10, 1, x.dtTransf),
};
}  // namespace transfDom

namespace mudancaCPF {
using G = TMudancaCPF;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "cpfAnt", 11, 11, 1, x.cpfAnt),
    FR_C(tcStr, "matricAnt", 1, 11, 1, x.matricAnt),
    FR_C(tcDat, "dtAltCPF", 10, 10, 1, x.dtAltCPF),
    FR_C(tcStr, "observacao", 1, 11, 0, x.observacao),
};
}  // namespace mudancaCPF

namespace mudancaCPF2 {
using G = TMudancaCPF2;
// Unlike the mudancaCPF table, the former registration is optional here and is dropped when empty.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "cpfAnt", 11, 11, 1, x.cpfAnt),
    FR_CS(tcStr, "matricAnt", 0, 30, 0, x.matricAnt, !x.matricAnt.isEmpty()),
    FR_C(tcDat, "dtAltCPF", 10, 10, 1, x.dtAltCPF),
    FR_C(tcStr, "observacao", 1, 11, 0, x.observacao),
};
}  // namespace mudancaCPF2

namespace emitente {
using G = TEmitente;
// What precedes the registration number, whose element name depends on the event kind and is
// therefore kept in two tables of its own.
const TCampoDesc<G> antes[] = {
    FR_C(tcStr, "nmEmit", 1, 70, 1, x.nmEmit),
    FR_C(tcStr, "ideOC", 1, 1, 1, QnIdeOCToStrEX(x.ideOC)),
};
// Differs from the next table only in the case of the last letter of the element name. XML names
// are case-sensitive, so the two are not interchangeable.
const TCampoDesc<G> nrOC[] = {FR_C(tcStr, "nrOC", 1, 14, 1, x.nrOc)};
const TCampoDesc<G> nrOc[] = {FR_C(tcStr, "nrOc", 1, 14, 1, x.nrOc)};
const TCampoDesc<G> depois[] = {FR_C(tcStr, "ufOC", 2, 2, 0, x.ufOC)};
}  // namespace emitente

// The two process groups of the rates share their fields.
template <typename P>
struct processoAdmJud {
    using G = P;
    // Works for any P that has tpProc, nrProc and codSusp; it is instantiated for TProcAdmJudRat
    // and TProcAdmJudFap.
    static constexpr TCampoDesc<G> campos[] = {
        FR_C(tcStr, "tpProc", 1, 1, 1, QnTpProcessoToStr(x.tpProc)),
        FR_C(tcStr, "nrProc", 1, 20, 1, x.nrProc),
        FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    };
};

namespace processo {
using G = TProcesso;
// Cannot share the table of processoAdmJud: it has no tpProc, and it lets the number reach 21
// characters instead of 20.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
};
}  // namespace processo

namespace procJudTrab {
using G = TProcJudTrabCollectionItem;
// Separate because it comes first in the group and GerarProcJudTrab writes it on request only.
const TCampoDesc<G> tpTrib[] = {FR_C(tcStr, "tpTrib", 1, 1, 1, QnTpTributoToStr(x.tpTrib))};
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nrProcJud", 1, 20, 1, x.nrProcJud),
    FR_C(tcStr, "codSusp", 1, 14, 1, x.codSusp),
};
}  // namespace procJudTrab

namespace estabLot {
using G = TideEstabLotItem;
const TCampoDesc<G> campos[] = {
    FR_C(tcInt, "tpInsc", 1, 1, 1, QnTpInscricaoToStr(x.tpInsc)),
    FR_C(tcStr, "nrInsc", 1, 15, 1, x.nrInsc),
    FR_C(tcStr, "codLotacao", 1, 30, 1, x.codLotacao),
};
}  // namespace estabLot

namespace rubrica {
using G = TRubricaCollectionItem;
// The quantity and the factor are optional, the amount is not. indApurIR is skipped while it holds
// tiaiNenhum.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "codRubr", 1, 30, 1, x.codRubr),
    FR_C(tcStr, "ideTabRubr", 1, 8, 1, x.ideTabRubr),
    FR_C(tcDe2, "qtdRubr", 1, 6, 0, x.qtdRubr),
    FR_C(tcDe2, "fatorRubr", 1, 5, 0, x.fatorRubr),
    FR_C(tcDe2, "vrRubr", 1, 14, 1, x.vrRubr),
    FR_CS(tcStr, "indApurIR", 1, 1, 0, QnTpIndApurIRToStr(x.indApurIR), x.indApurIR != tpIndApurIR::tiaiNenhum),
};
}  // namespace rubrica

namespace descFolha {
using G = TdescFolha;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpDesc", 1, 1, 1, QnTtpDescToStr(x.tpDesc)),
    FR_C(tcStr, "instFinanc", 3, 3, 1, x.instFinanc),
    FR_C(tcStr, "nrDoc", 2, 15, 1, x.nrDoc),
    FR_C(tcStr, "observacao", 1, 255, 0, x.observacao),
};
}  // namespace descFolha

namespace remunOutrEmpr {
using G = TRemunOutrEmprCollectionItem;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpInsc", 1, 1, 1, QnTpInscricaoToStr(x.tpInsc)),
    FR_C(tcStr, "nrInsc", 1, 15, 1, x.nrInsc),
    FR_C(tcInt, "codCateg", 1, 3, 1, x.codCateg),
    FR_C(tcDe2, "vlrRemunOE", 1, 14, 1, x.vlrRemunOE),
};
}  // namespace remunOutrEmpr

namespace infoRRA {
using G = TInfoRRA;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpProcRRA", 1, 1, 1, QnTpProcRRAToStr(x.tpProcRRA)),
    // One character at most: a longer number is written whole and alerted.
    FR_C(tcStr, "nrProcRRA", 0, 1, 0, x.nrProcRRA),
    FR_C(tcStr, "descRRA", 1, 50, 1, x.descRRA),
    FR_C(tcDe1, "qtdMesesRRA", 1, 4, 1, x.qtdMesesRRA),
};
}  // namespace infoRRA

namespace despProcJud {
using G = TDespProcJud;
const TCampoDesc<G> campos[] = {
    FR_C(tcDe2, "vlrDespCustas", 0, 14, 0, x.vlrDespCustas),
    FR_C(tcDe2, "vlrDespAdvogados", 0, 14, 0, x.vlrDespAdvogados),
};
}  // namespace despProcJud

namespace ideAdv {
using G = TIdeAdvCollectionItem;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpInsc", 1, 1, 1, QnTpInscricaoToStr(x.tpInsc)),
    FR_C(tcStr, "nrInsc", 14, 14, 1, x.nrInsc),
    FR_C(tcDe2, "vlrAdv", 1, 14, 1, x.vlrAdv),
};
}  // namespace ideAdv

namespace infoInterm {
using G = TinfoIntermCollectionItem;
// The hours exist from layout veS01_03_00 on; earlier ones get the day alone.
const TCampoDesc<G> campos[] = {
    FR_C(tcInt, "dia", 1, 2, 1, x.dia),
    FR_CS(tcStr, "hrsTrab", 4, 4, 0, x.hrsTrab, s13(v)),
};
}  // namespace infoInterm

namespace ideVinculo {
using G = TIdeVinculo;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "cpfTrab", 11, 11, 1, x.cpfTrab),
    FR_C(tcStr, "matricula", 0, 30, 0, x.matricula),
};
// A worker without employment link has no registration number.
const TCampoDesc<G> campos2206[] = {
    FR_C(tcStr, "cpfTrab", 11, 11, 1, x.cpfTrab),
    FR_CS(tcStr, "matricula", 1, 30, 0, x.matricula, !IntToTpProf(x.codCateg)),
};
// Kept apart because both vinculo writers add it only on request, after the fields above.
const TCampoDesc<G> codCateg[] = {FR_C(tcInt, "codCateg", 3, 3, 0, x.codCateg)};
}  // namespace ideVinculo

FQ_UM_CAMPO(ideTrabalhador, TideTrabalhador, tcStr, "cpfTrab", 11, 11, 1, x.cpfTrab)

namespace trabalhador {
using G = TTrabalhador;
// Written only when the group is named "trabalhador"; under any other name the worker's CPF is
// left to the event.
const TCampoDesc<G> cpfTrab[] = {FR_C(tcStr, "cpfTrab", 11, 11, 1, x.CpfTrab)};
// estCiv is sent for the values 1 to 5 only, so an unset 0 yields no element instead of an invalid
// code.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nmTrab", 1, 70, 1, x.NmTrab),
    FR_C(tcStr, "sexo", 1, 1, 1, x.Sexo),
    FR_C(tcInt, "racaCor", 1, 1, 1, x.RacaCor),
    FR_CS(tcInt, "estCiv", 1, 1, 0, x.EstCiv, x.EstCiv >= 1 && x.EstCiv <= 5),
    FR_C(tcStr, "grauInstr", 2, 2, 1, x.GrauInstr),
    FR_C(tcStr, "nmSoc", 1, 70, 0, x.nmSoc),
};
// Used for "dadosTrabalhador" alone. In the full "trabalhador" group the nationality comes from
// the nascimento group.
const TCampoDesc<G> paisNac[] = {FR_C(tcStr, "paisNac", 1, 3, 1, x.PaisNac)};
}  // namespace trabalhador

namespace vinculo {
using G = TVinculo;
// These fields come before tpRegPrev and cadIni after it. The three tables let GerarVinculo keep
// that order while leaving out the outer two for workers without a link.
const TCampoDesc<G> matricula[] = {
    FR_C(tcStr, "matricula", 1, 30, 1, x.matricula),
    FR_C(tcStr, "tpRegTrab", 1, 1, 1, QnTpRegTrabToStr(x.tpRegTrab)),
};
const TCampoDesc<G> tpRegPrev[] = {FR_C(tcStr, "tpRegPrev", 1, 1, 1, QnTpRegPrevToStr(x.tpRegPrev))};
const TCampoDesc<G> cadIni[] = {FR_C(tcStr, "cadIni", 1, 1, 1, QnSimNaoToStr(x.cadIni))};
}  // namespace vinculo

namespace trabTemporario {
using G = TTrabTemporario;
const TCampoDesc<G> campos[] = {
    FR_C(tcInt, "hipLeg", 1, 1, 1, x.hipLeg),
    FR_C(tcStr, "justContr", 1, 999, 1, x.justContr),
};
}  // namespace trabTemporario

FQ_UM_CAMPO(ideTrabSubstituido, TIdeTrabSubstituidoCollectionItem, tcStr, "cpfTrabSubst", 11, 11, 1, x.CpfTrabSubst)

namespace duracao {
using G = TDuracao;
// An invalid date, as in a contract with no end date set, leaves dtTerm out.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpContr", 1, 1, 1, QnTpContrToStr(x.TpContr)),
    FR_CS(tcDat, "dtTerm", 10, 10, 0, x.dtTerm, x.dtTerm.isValid()),
};
const TCampoDesc<G> clauAssec[] = {FR_C(tcStr, "clauAssec", 1, 1, 0, QnSimNaoToStr(x.clauAssec))};
// Needed only when the term hangs on an event: with PrazoDeterminadoVincOcDeUmFato the object is
// required, and with any other contract type the row is skipped.
const TCampoDesc<G> objDet[] = {
    FR_CS(tcStr, "objDet", 1, 255, 1, x.objDet, x.TpContr == tpTpContr::PrazoDeterminadoVincOcDeUmFato),
};
}  // namespace duracao

FQ_UM_CAMPO(alvara, TAlvaraJudicial, tcStr, "nrProcJud", 1, 20, 1, x.NrProcJud)

FQ_UM_CAMPO(observacoes, TObservacoesCollectionItem, tcStr, "observacao", 1, 255, 1, x.observacao)

FQ_UM_CAMPO(treiCap, TtreiCapCollectionItem, tcInt, "codTreiCap", 4, 4, 1, x.codTreiCap)

FQ_UM_CAMPO(mudancaCPF3, TMudancaCPF3, tcStr, "novoCPF", 11, 11, 1, x.novoCPF)

namespace afastamento {
using G = TAfastamento;
const TCampoDesc<G> campos[] = {
    FR_C(tcDat, "dtIniAfast", 10, 10, 1, x.DtIniAfast),
    FR_C(tcStr, "codMotAfast", 1, 1, 1, QntpMotivosAfastamentoToStr(x.codMotAfast)),
};
}  // namespace afastamento

FQ_UM_CAMPO(desligamento, TDesligamento, tcDat, "dtDeslig", 10, 10, 1, x.DtDeslig)

FQ_UM_CAMPO(cessao, Tcessao, tcDat, "dtIniCessao", 10, 10, 1, x.dtIniCessao)

FQ_UM_CAMPO(quarentena, TQuarentena, tcDat, "dtFimQuar", 10, 10, 1, x.dtFimQuar)

FQ_UM_CAMPO(infoAgNocivo, TInfoAgNocivo, tcStr, "grauExp", 1, 1, 1, QnGrauExpToStr(x.grauExp))

FQ_UM_CAMPO(infoSimples, TinfoSimples, tcStr, "indSimples", 1, 1, 1, QnIndSimplesToStr(x.indSimples))

FQ_UM_CAMPO(infoMV, TInfoMV, tcStr, "indMV", 1, 1, 1, QnIndMVToStr(x.indMV))

}  // namespace d

#undef FQ_UM_CAMPO

// Put before a group name held in a variable, it makes the closing form that wGrupo expects:
// "dadosTrabalhador" becomes "/dadosTrabalhador".
const QString kFecha = QStringLiteral("/");

bool codigoTreiCapAceito(int codigo)
{
    // Both ends of the range are accepted: 3701 and 3719 pass, 3700 and 3720 do not.
    return codigo == 1006 || codigo == 1207 || (codigo >= 3701 && codigo <= 3719);
}

// An attribute value of the invoice element: filtered and escaped as the
// text of a field, quotes included.
QString atributo(const QString& nome, const QString& valor)
{
    // The leading space lets results be appended one after another to the element name: serie with
    // the value A gives a space followed by serie="A".
    return QStringLiteral(" ") + nome + QStringLiteral("=\"") + FiltrarTextoXML(true, valor) + QStringLiteral("\"");
}

}  // namespace

// Called after a list has been written. It reports and neither shortens the list nor stops the
// document.
void TGruposQuillon::alertaOcorrencias(int Quantidade, int Maximo, const QString& Tag, const QString& Descricao)
{
    // The limit itself is allowed: with a maximum of 99, 99 items raise nothing and 100 raise the
    // alert, whose text ends in 99.
    if (Quantidade > Maximo)
        GeradorGrupos().wAlerta(QString(), Tag, Descricao, kMsgOcorrenciasMaior + QString::number(Maximo));
}

// ---- Identification

void TGruposQuillon::GerarIdeEvento(const TIdeEvento& evento, bool GeraGrupo)
{
    TGerador& g = GeradorGrupos();
    // GerarIdeEvento2, 3 and 4 pass false because they have already opened ideEvento and need just
    // the three closing fields inside it.
    if (GeraGrupo)
        g.wGrupo(QStringLiteral("ideEvento"));
    // Any environment other than production is written as "2".
    const QString tpAmb = AmbienteGrupos() == TFisTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
    g.wCampo(tcStr, {}, QStringLiteral("tpAmb"), 1, 1, 1, tpAmb);
    g.wCampo(tcStr, {}, QStringLiteral("procEmi"), 1, 1, 1, QnprocEmiToStr(evento.ProcEmi));
    g.wCampo(tcStr, {}, QStringLiteral("verProc"), 1, 20, 1, evento.VerProc);
    // Must use the same test as the opening, or the tags would not balance.
    if (GeraGrupo)
        g.wGrupo(QStringLiteral("/ideEvento"));
}

namespace {

// Writes the rectification mark and, for a rectifying event, the receipt of the event it replaces.
void escreverRetificacao(TGerador& g, const TIdeEvento2& evento)
{
    const QString indRetif = QnIndRetificacaoToStr(evento.indRetif);
    g.wCampo(tcStr, {}, QStringLiteral("indRetif"), 1, 1, 1, indRetif);
    // Compares the code just written instead of the enum, so the receipt goes with the "2" that
    // the reader of the document will see. With any other code a filled NrRecibo is ignored.
    if (indRetif == QStringLiteral("2"))
        g.wCampo(tcStr, {}, QStringLiteral("nrRecibo"), 1, 40, 0, evento.NrRecibo);
}

// Two conditions must hold: the event's layout has the field, which the caller states with the
// flag, and the record has a value.
void escreverIndGuia(TGerador& g, bool GeraIndGuia, const QString& indGuia)
{
    if (GeraIndGuia && !indGuia.isEmpty())
        g.wCampo(tcStr, {}, QStringLiteral("indGuia"), 1, 1, 0, indGuia);
}

// The flag governs indApuracao alone; perApur is required and is written in both cases.
void escreverApuracao(TGerador& g, bool GeraIndApuracao, tpIndApuracao ind, const QString& perApur)
{
    if (GeraIndApuracao)
        g.wCampo(tcStr, {}, QStringLiteral("indApuracao"), 1, 1, 1, QnIndApuracaoToStr(ind));
    g.wCampo(tcStr, {}, QStringLiteral("perApur"), 7, 7, 1, perApur);
}

}  // namespace

// Variant for events that can be rectified but have no assessment period.
void TGruposQuillon::GerarIdeEvento2(const TIdeEvento2& evento, bool GeraGrupo, bool GeraIndRetif, bool GeraIndGuia)
{
    TGerador& g = GeradorGrupos();
    if (GeraGrupo)
        g.wGrupo(QStringLiteral("ideEvento"));
    if (GeraIndRetif)
        escreverRetificacao(g, evento);
    escreverIndGuia(g, GeraIndGuia, evento.indGuia);
    // Without the group the caller gets only the rectification and guide fields; the environment,
    // the issuer process and the version are left out together with the tags.
    if (GeraGrupo) {
        // False keeps GerarIdeEvento from opening a second ideEvento inside this one.
        GerarIdeEvento(evento, false);
        g.wGrupo(QStringLiteral("/ideEvento"));
    }
}

void TGruposQuillon::GerarIdeEvento3(const TIdeEvento3& evento, bool GeraIndRetif, bool GeraIndApuracao,
                                     bool GeraIndGuia)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("ideEvento"));
    if (GeraIndRetif)
        escreverRetificacao(g, evento);
    // The period sits between the rectification fields and the guide, which is why these pieces
    // are separate helpers and not one block.
    escreverApuracao(g, GeraIndApuracao, evento.IndApuracao, evento.perApur);
    escreverIndGuia(g, GeraIndGuia, evento.indGuia);
    GerarIdeEvento(evento, false);
    g.wGrupo(QStringLiteral("/ideEvento"));
}

// GerarIdeEvento3 without the rectification fields: TIdeEvento4 is taken by events that have a
// period but are not themselves rectified here.
void TGruposQuillon::GerarIdeEvento4(const TIdeEvento4& evento, bool GeraIndApuracao, bool GeraIndGuia)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("ideEvento"));
    escreverApuracao(g, GeraIndApuracao, evento.IndApuracao, evento.perApur);
    escreverIndGuia(g, GeraIndGuia, evento.indGuia);
    GerarIdeEvento(evento, false);
    g.wGrupo(QStringLiteral("/ideEvento"));
}

// The type comes from the employer's record, but the length of the number comes from the
// component's configuration through TipoEmpregadorGrupos().
void TGruposQuillon::GerarIdeEmpregador(const TIdeEmpregador& empregador)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("ideEmpregador"));
    g.wCampo(tcStr, {}, QStringLiteral("tpInsc"), 1, 1, 1, QnTpInscricaoToStr(empregador.TpInsc));
    // Individuals and the federal public bodies are known by the whole
    // number; every other employer by its CNPJ root.
    const int tipo = static_cast<int>(TipoEmpregadorGrupos());
    // Compares ordinals, so inserting or reordering enumerators in TEmpregador changes who sends
    // the whole number. For the others "12345678000199" is cut to "12345678", and a number already
    // given as eight digits stays as it is.
    if (tipo >= 2 && tipo <= 6)
        g.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 14, 14, 1, empregador.NrInsc);
    else
        g.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 8, 8, 1, empregador.NrInsc.left(8));
    g.wGrupo(QStringLiteral("/ideEmpregador"));
}

// Opens the element named after the operation. The caller writes the contents and must close it
// through GerarModoFechamento with the same modo.
void TGruposQuillon::GerarModoAbertura(TModoLancamento modo)
{
    GeradorGrupos().wGrupo(cod(modo));
}

void TGruposQuillon::GerarModoFechamento(TModoLancamento modo)
{
    GeradorGrupos().wGrupo(kFecha + cod(modo));
}

// The caller names the group, so the same two validity fields can serve under different tags.
void TGruposQuillon::GerarIdePeriodo(const TIdePeriodo& periodo, const QString& GrupoNome)
{
    escreverGrupo<TIdePeriodo>(GeradorGrupos(), VersaoGrupos(), GrupoNome, periodo, d::idePeriodo::campos);
}

void TGruposQuillon::GerarIdeVinculo(const TIdeVinculo& vinculo, bool GeraCodCateg, bool SemCodCateg)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("ideVinculo"));
    escreverCampos<TIdeVinculo>(g, VersaoGrupos(), vinculo, d::ideVinculo::campos);
    // The two flags answer different questions and both must agree: the layout has the category,
    // and this worker is not marked as lacking one.
    if (GeraCodCateg && !SemCodCateg)
        escreverCampos<TIdeVinculo>(g, VersaoGrupos(), vinculo, d::ideVinculo::codCateg);
    g.wGrupo(QStringLiteral("/ideVinculo"));
}

// Differs from GerarIdeVinculo only in the table: here the registration number depends on the
// category. vinculo.codCateg therefore has to be filled even when the flags keep codCateg itself
// out of the document.
void TGruposQuillon::GerarIdeVinculo2206(const TIdeVinculo& vinculo, bool GeraCodCateg, bool SemCodCateg)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("ideVinculo"));
    escreverCampos<TIdeVinculo>(g, VersaoGrupos(), vinculo, d::ideVinculo::campos2206);
    if (GeraCodCateg && !SemCodCateg)
        escreverCampos<TIdeVinculo>(g, VersaoGrupos(), vinculo, d::ideVinculo::codCateg);
    g.wGrupo(QStringLiteral("/ideVinculo"));
}

// Without the group just cpfTrab is written, for a caller that opens ideTrabalhador itself and
// adds more to it.
void TGruposQuillon::GerarIdeTrabalhador(const TideTrabalhador& ide, bool GeraGrupo)
{
    if (GeraGrupo)
        escreverGrupo<TideTrabalhador>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("ideTrabalhador"), ide,
                                       d::ideTrabalhador::campos);
    else
        escreverCampos<TideTrabalhador>(GeradorGrupos(), VersaoGrupos(), ide, d::ideTrabalhador::campos);
}

void TGruposQuillon::GerarIdeFolhaPagto(const TIdeFolhaPagto& folha)
{
    // The period marks the group as present; when it is empty, a filled indApuracao is not enough
    // to write anything.
    if (folha.perApur.isEmpty())
        return;
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("ideFolhaPagto"));
    escreverApuracao(g, true, folha.indApuracao, folha.perApur);
    g.wGrupo(QStringLiteral("/ideFolhaPagto"));
}

// Same group and same guard as GerarIdeFolhaPagto, but without indApuracao.
void TGruposQuillon::GerarIdeFolhaPagto2(const TIdeFolhaPagto& folha)
{
    if (folha.perApur.isEmpty())
        return;
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("ideFolhaPagto"));
    escreverApuracao(g, false, folha.indApuracao, folha.perApur);
    g.wGrupo(QStringLiteral("/ideFolhaPagto"));
}

void TGruposQuillon::GerarIdeRespInf(const TIdeRespInf& resp)
{
    escreverGrupo<TIdeRespInf>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("ideRespInf"), resp,
                               d::ideRespInf::campos);
}

// No guard here: the caller decides whether the event has a previous period, since both fields are
// required once the group is written.
void TGruposQuillon::GerarPerAnt(const TperAnt& per)
{
    escreverGrupo<TperAnt>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("perAnt"), per, d::perAnt::campos);
}

// ---- The worker

void TGruposQuillon::GerarTrabalhador(const TTrabalhador& trabalhador, bool, const QString& GrupoNome, int Seletor,
                                      int)
{
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    // The group name selects the shape. "trabalhador" gets the CPF and the birth group,
    // "dadosTrabalhador" gets paisNac instead, and any other name gets neither.
    const bool completo = GrupoNome == QStringLiteral("trabalhador");
    g.wGrupo(GrupoNome);
    if (completo)
        escreverCampos<TTrabalhador>(g, v, trabalhador, d::trabalhador::cpfTrab);
    escreverCampos<TTrabalhador>(g, v, trabalhador, d::trabalhador::campos);
    if (completo)
        GerarNascimento(trabalhador.Nascimento, QStringLiteral("nascimento"));
    else if (GrupoNome == QStringLiteral("dadosTrabalhador"))
        escreverCampos<TTrabalhador>(g, v, trabalhador, d::trabalhador::paisNac);
    // From here on the nested groups are the same for every name. The address is always written,
    // while immigration and disability data drop out by themselves when not filled.
    GerarEndereco(trabalhador.Endereco, trabalhador.ExtrangeiroSN);
    GerarTrabImig(trabalhador.trabImig);
    // The selector is passed on because infoCota does not apply to workers without an employment
    // link.
    GerarInfoDeficiencia(trabalhador.InfoDeficiencia, Seletor);
    // Flag 0 chooses depSF and incTrab for the dependants, not incFisMen.
    GerarDependente(trabalhador.Dependente, 0);
    GerarContatoTrabalhador(trabalhador.Contato);
    g.wGrupo(kFecha + GrupoNome);
}

void TGruposQuillon::GerarNascimento(const TNascimento& nascimento, const QString& GrupoNome)
{
    escreverGrupo<TNascimento>(GeradorGrupos(), VersaoGrupos(), GrupoNome, nascimento, d::nascimento::campos);
}

// Writes exactly one of the two address forms, so the endereco group is never empty.
void TGruposQuillon::GerarEndereco(const TEndereco& endereco, bool Estrangeiro)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("endereco"));
    const QString& pais = endereco.Exterior.PaisResid;
    // The foreign form needs all three conditions. A worker flagged as foreign whose country is
    // empty or "105" still gets the brasil form, and so does one with a foreign country but no
    // flag.
    if (Estrangeiro && !pais.isEmpty() && pais != QStringLiteral("105"))
        GerarEnderecoExterior(endereco.Exterior);
    else
        GerarEnderecoBrasil(endereco.Brasil, QStringLiteral("brasil"));
    g.wGrupo(QStringLiteral("/endereco"));
}

// The tag name is a parameter although GerarEndereco passes "brasil", so the same fields can be
// written under another name.
void TGruposQuillon::GerarEnderecoBrasil(const TBrasil& brasil, const QString& GrupoNome)
{
    escreverGrupo<TBrasil>(GeradorGrupos(), VersaoGrupos(), GrupoNome, brasil, d::brasil::campos);
}

void TGruposQuillon::GerarEnderecoExterior(const TExterior& exterior)
{
    escreverGrupo<TExterior>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("exterior"), exterior,
                             d::exterior::campos);
}

void TGruposQuillon::GerarTrabImig(const TtrabImig& trabImig)
{
    // condIng decides alone: a residence time filled without it is not sent.
    if (trabImig.condIng == tpCondIng::tciNenhum)
        return;
    escreverGrupo<TtrabImig>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("trabImig"), trabImig,
                             d::trabImig::campos);
}

// Writes the group only when there is something to declare, then lists every answer, the negative
// ones included.
void TGruposQuillon::GerarInfoDeficiencia(const TInfoDeficiencia& deficiencia, int Seletor)
{
    const auto sim = [](tpSimNao v) { return v == tpSimNao::tpSim; };
    // One "yes" among the six conditions or in infoCota is enough. A record answering "no"
    // throughout, infoCota included, writes nothing, and neither does one with only a remark.
    if (!(sim(deficiencia.DefFisica) || sim(deficiencia.DefVisual) || sim(deficiencia.DefAuditiva) ||
          sim(deficiencia.DefMental) || sim(deficiencia.DefIntelectual) || sim(deficiencia.ReabReadap) ||
          deficiencia.infoCota == tpSimNaoFacultativo::snfSim))
        return;
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    g.wGrupo(QStringLiteral("infoDeficiencia"));
    escreverCampos<TInfoDeficiencia>(g, v, deficiencia, d::infoDeficiencia::campos);
    // Here an explicit "no" is written too; only an unanswered infoCota or a worker without a link
    // leaves it out.
    if (Seletor != slSemVinculo && deficiencia.infoCota != tpSimNaoFacultativo::snfNada)
        escreverCampos<TInfoDeficiencia>(g, v, deficiencia, d::infoDeficiencia::infoCota);
    escreverCampos<TInfoDeficiencia>(g, v, deficiencia, d::infoDeficiencia::observacao);
    g.wGrupo(QStringLiteral("/infoDeficiencia"));
}

// Flag picks between two sets of fields: 0 for depSF and incTrab, any other value for incFisMen.
// An empty list writes nothing.
void TGruposQuillon::GerarDependente(const TDependenteCollection& dependentes, int Flag)
{
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    using Item = TDependenteCollectionItem;
    for (const Item& dep : dependentes) {
        g.wGrupo(QStringLiteral("dependente"));
        escreverCampos<Item>(g, v, dep, d::dependente::antes);
        if (Flag == 0) {
            escreverCampos<Item>(g, v, dep, d::dependente::depSF);
            escreverCampos<Item>(g, v, dep, d::dependente::incTrab);
        } else {
            escreverCampos<Item>(g, v, dep, d::dependente::incFisMen);
        }
        escreverCampos<Item>(g, v, dep, d::dependente::depois);
        g.wGrupo(QStringLiteral("/dependente"));
    }
    // Past 99 dependants all are still written; the alert tells that the document exceeds the
    // limit.
    alertaOcorrencias(dependentes.Count(), 99, QStringLiteral("dependente"), QStringLiteral("Lista de Dependentes"));
}

void TGruposQuillon::GerarContatoTrabalhador(const TContatoTrabalhador& contato)
{
    // Has no guard, so the group is opened even when both the telephone and the e-mail are empty.
    escreverGrupo<TContatoTrabalhador>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("contato"), contato,
                                       d::contato::campos);
}

// ---- The employment link

void TGruposQuillon::GerarVinculo(const TVinculo& vinculo, int Seletor)
{
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    // For slSemVinculo the group shrinks to tpRegPrev; everything else below belongs to a real
    // employment link.
    const bool comVinculo = Seletor != slSemVinculo;
    g.wGrupo(QStringLiteral("vinculo"));
    if (comVinculo)
        escreverCampos<TVinculo>(g, v, vinculo, d::vinculo::matricula);
    escreverCampos<TVinculo>(g, v, vinculo, d::vinculo::tpRegPrev);
    if (comVinculo) {
        escreverCampos<TVinculo>(g, v, vinculo, d::vinculo::cadIni);
        GerarInfoRegimeTrab(vinculo.infoRegimeTrab);
        // The regime goes along with the contract because the decision to write the working hours
        // is taken from the celetista data, which the contract does not hold.
        GerarInfoContrato(vinculo.infoContrato, Seletor, vinculo.infoRegimeTrab);
        // Succession, domestic transfer and CPF change each check their own key field, so calling
        // them unconditionally adds nothing for an ordinary admission.
        GerarSucessaoVinc(vinculo.sucessaoVinc);
        GerarTransfDom(vinculo.transfDom);
        // A CPF change is reported inside vinculo on admission only.
        if (Seletor == slAdmissao)
            GerarMudancaCPF(vinculo.mudancaCPF);
        // Leave, termination and assignment describe the state of an existing link, and are
        // offered for the admission and the cadastral change selectors.
        if (Seletor == slAltCadastral || Seletor == slAdmissao) {
            GerarAfastamento(vinculo.afastamento);
            GerarDesligamento(vinculo.desligamento);
            GerarCessao(vinculo.cessao);
        }
    }
    g.wGrupo(QStringLiteral("/vinculo"));
}

// Offers both regimes and lets each writer decide: the celetista one by its union CNPJ, the
// statutory one by its exercise date. Nothing here makes them exclusive, so a record must have
// just one of the two keys filled.
void TGruposQuillon::GerarInfoRegimeTrab(const TInfoRegimeTrab& regime)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("infoRegimeTrab"));
    GerarInfoCeletista(regime.InfoCeletista);
    GerarInfoEstatutario(regime.InfoEstatutario);
    g.wGrupo(QStringLiteral("/infoRegimeTrab"));
}

void TGruposQuillon::GerarInfoCeletista(const TInfoCeletista& celetista)
{
    // The union's CNPJ doubles as the sign that the worker is a celetista. Without it the
    // admission date and everything else in the record are skipped, and GerarInfoContrato skips
    // the working hours by the same test.
    if (celetista.cnpjSindCategProf.isEmpty())
        return;
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("infoCeletista"));
    escreverCampos<TInfoCeletista>(g, VersaoGrupos(), celetista, d::celetista::campos);
    // Tested here because GerarFGTS has no guard and would open an FGTS group without a date.
    if (celetista.FGTS.DtOpcFGTS.isValid())
        GerarFGTS(celetista.FGTS);
    // Temporary work comes before apprenticeship; each is left out by its own writer when not
    // filled.
    GerarTrabTemporario(celetista.TrabTemporario);
    GerarInfoAprend(celetista.aprend);
    g.wGrupo(QStringLiteral("/infoCeletista"));
}

void TGruposQuillon::GerarFGTS(const TFGTS& fgts)
{
    escreverGrupo<TFGTS>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("FGTS"), fgts, d::fgts::campos);
}

void TGruposQuillon::GerarTrabTemporario(const TTrabTemporario& temporario)
{
    // An unset hypothesis means that the worker is not temporary, and takes the establishment and
    // the replaced workers out with it.
    if (temporario.hipLeg <= 0)
        return;
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("trabTemporario"));
    escreverCampos<TTrabTemporario>(g, VersaoGrupos(), temporario, d::trabTemporario::campos);
    GerarIdeEstabVinc(temporario.IdeEstabVinc);
    GerarIdeTrabSubstituido(temporario.IdeTrabSubstituido);
    g.wGrupo(QStringLiteral("/trabTemporario"));
}

// Passes its record as a TInscricao, which provides the type and number pair, so no table of its
// own is needed.
void TGruposQuillon::GerarIdeEstabVinc(const TIdeEstabVinc& estab)
{
    if (estab.NrInsc.isEmpty())
        return;
    escreverGrupo<TInscricao>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("ideEstabVinc"), estab,
                              d::inscricao::campos);
}

void TGruposQuillon::GerarIdeTrabSubstituido(const TIdeTrabSubstituidoCollection& lista)
{
    for (const auto& item : lista)
        escreverGrupo<TIdeTrabSubstituidoCollectionItem>(GeradorGrupos(), VersaoGrupos(),
                                                         QStringLiteral("ideTrabSubstituido"), item,
                                                         d::ideTrabSubstituido::campos);
    // At most nine replaced workers are expected; a tenth is written and alerted.
    alertaOcorrencias(lista.Count(), 9, QStringLiteral("ideTrabSubstituido"),
                      QStringLiteral("Lista de Trabalhadores Substituido"));
}

void TGruposQuillon::GerarInfoAprend(const TAprend& aprend)
{
    // Either number is enough, since the apprentice may be tied to a hiring establishment or to a
    // qualifying entity. With only cnpjEntQual filled, the row conditions of the table keep tpInsc
    // and nrInsc out.
    if (aprend.NrInsc.isEmpty() && aprend.cnpjEntQual.isEmpty())
        return;
    escreverGrupo<TAprend>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("aprend"), aprend, d::aprend::campos);
}

void TGruposQuillon::GerarInfoEstatutario(const TInfoEstatutario& estatutario)
{
    // A valid exercise date is the sign of a statutory worker; the other fields alone do not open
    // the group.
    if (!estatutario.dtExercicio.isValid())
        return;
    escreverGrupo<TInfoEstatutario>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("infoEstatutario"), estatutario,
                                    d::estatutario::campos);
}

// Writes the contract and decides which of its inner groups apply. The regime is read only, for
// the working hours.
void TGruposQuillon::GerarInfoContrato(const TInfoContrato& contrato, int Seletor, const TInfoRegimeTrab& regime)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("infoContrato"));
    escreverCampos<TInfoContrato>(g, VersaoGrupos(), contrato, d::contrato::campos);
    // A salary above a default Currency opens the group, and so does the "not applicable" unit. A
    // worker paid by variable amounts only, with VrSalFx at zero and sfNaoaplicavel, thus still
    // gets remuneracao with dscSalVar.
    if (contrato.Remuneracao.VrSalFx > Currency() || contrato.Remuneracao.UndSalFixo == tpUndSalFixo::sfNaoaplicavel)
        GerarRemuneracao(contrato.Remuneracao);
    // PrazoNaoAplicavel stands for a contract whose duration is not reported, so the group is
    // omitted.
    if (contrato.Duracao.TpContr != tpTpContr::PrazoNaoAplicavel)
        GerarDuracao(contrato.Duracao, Seletor);
    GerarLocalTrabalho(contrato.LocalTrabalho);
    const TInfoCeletista& celetista = regime.InfoCeletista;
    // Contractual hours are for celetistas subject to a working-hours regime. Both tests are
    // needed, because TpRegJor says nothing when the union CNPJ, the sign of a celetista, is
    // missing.
    if (!celetista.cnpjSindCategProf.isEmpty() && celetista.TpRegJor == tpTpRegJor::rjSubmetidosHorarioTrabalho)
        GerarHorContratual(contrato.HorContratual);
    GerarAlvaraJudicial(contrato.AlvaraJudicial);
    GerarObservacoes(contrato.observacoes);
    // The list exists, so its getter only reads it.
    if (s10(VersaoGrupos()) && contrato.treiCapInst())
        GerarTreinamentoCapacitacao(const_cast<TInfoContrato&>(contrato).treiCap());
    g.wGrupo(QStringLiteral("/infoContrato"));
}

void TGruposQuillon::GerarRemuneracao(const TRemuneracao& remuneracao)
{
    escreverGrupo<TRemuneracao>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("remuneracao"), remuneracao,
                                d::remuneracao::campos);
}

void TGruposQuillon::GerarDuracao(const TDuracao& duracao, int Seletor)
{
    // Three tables in sequence, since the clause sits between the dates and the object.
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    g.wGrupo(QStringLiteral("duracao"));
    escreverCampos<TDuracao>(g, v, duracao, d::duracao::campos);
    // The assecuratory clause belongs to fixed-term contracts of the
    // admission and the cadastral change only.
    const bool determinado = duracao.TpContr == tpTpContr::PrazoDeterminado ||
                             duracao.TpContr == tpTpContr::PrazoDeterminadoVincOcDeUmFato;
    if (determinado && (Seletor == slAltCadastral || Seletor == slAdmissao))
        escreverCampos<TDuracao>(g, v, duracao, d::duracao::clauAssec);
    // Called for every contract type; the row's own condition decides whether objDet appears.
    escreverCampos<TDuracao>(g, v, duracao, d::duracao::objDet);
    g.wGrupo(QStringLiteral("/duracao"));
}

// The outer group is opened without a test. The general place depends on its registration number
// and the domestic one on its street type, each checked by its own writer.
void TGruposQuillon::GerarLocalTrabalho(const TLocalTrabalho& local)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("localTrabalho"));
    GerarLocalTrabGeral(local.LocalTrabGeral);
    GerarLocalTempDom(local.LocalTempDom);
    g.wGrupo(QStringLiteral("/localTrabalho"));
}

void TGruposQuillon::GerarLocalTrabGeral(const TLocalTrabGeral& geral)
{
    if (geral.NrInsc.isEmpty())
        return;
    escreverGrupo<TLocalTrabGeral>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("localTrabGeral"), geral,
                                   d::localTrabGeral::campos);
}

// The street type marks the address as filled: with TpLograd empty, the other address fields are
// ignored.
void TGruposQuillon::GerarLocalTempDom(const TLocalTempDom& dom)
{
    if (dom.TpLograd.isEmpty())
        return;
    escreverGrupo<TLocalTempDom>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("localTempDom"), dom,
                                 d::enderecoLocal<d::kComplemento>::campos);
}

// Takes the same record type as GerarLocalTempDom with the same guard, but under another group
// name and with the complement written as "complem".
void TGruposQuillon::GerarEnderecoLocalTrabInterm(const TLocalTempDom& endereco)
{
    if (endereco.TpLograd.isEmpty())
        return;
    escreverGrupo<TLocalTempDom>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("localTrabInterm"), endereco,
                                 d::enderecoLocal<d::kComplem>::campos);
}

void TGruposQuillon::GerarHorContratual(const THorContratual& horario)
{
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    g.wGrupo(QStringLiteral("horContratual"));
    escreverCampos<THorContratual>(g, v, horario, d::horContratual::antes);
    // An alert and nothing more: the same tpJornada is written right after it by the depois table.
    if (horario.tpJornada == tpTpJornada::tjJornadaComHorarioDiarioFolgaFixos)
        g.wAlerta(QString(), QStringLiteral("tpJornada"), QString(),
                  QStringLiteral("Atenção! Tipo de Jornada não existe na versão veS01_00_00"));
    escreverCampos<THorContratual>(g, v, horario, d::horContratual::depois);
    g.wGrupo(QStringLiteral("/horContratual"));
}

void TGruposQuillon::GerarAlvaraJudicial(const TAlvaraJudicial& alvara)
{
    // The process number is the only field, so an empty one would leave an empty group.
    if (alvara.NrProcJud.isEmpty())
        return;
    escreverGrupo<TAlvaraJudicial>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("alvaraJudicial"), alvara,
                                   d::alvara::campos);
}

void TGruposQuillon::GerarObservacoes(const TObservacoesCollection& lista)
{
    for (const auto& item : lista)
        escreverGrupo<TObservacoesCollectionItem>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("observacoes"), item,
                                                  d::observacoes::campos);
    // Counts the items of the list, all of which were written, against a limit of 99.
    alertaOcorrencias(lista.Count(), 99, QStringLiteral("observacoes"), QStringLiteral("Lista de Observações"));
}

void TGruposQuillon::GerarTreinamentoCapacitacao(const TtreiCapCollection& lista)
{
    for (const auto& item : lista) {
        // Codes outside the accepted set are left out without an alert: a list with 1006, 2000 and
        // 3705 writes two treiCap groups.
        if (codigoTreiCapAceito(item.codTreiCap))
            escreverGrupo<TtreiCapCollectionItem>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("treiCap"), item,
                                                  d::treiCap::campos);
    }
    // Every item counts for the limit, the skipped ones too.
    alertaOcorrencias(
        lista.Count(), 99, QStringLiteral("treiCap"),
        QStringLiteral("Treinamentos, capacitações, exercícios simulados, autorizações ou outras anotações"));
}

void TGruposQuillon::GerarSucessaoVinc(const TSucessaoVinc& sucessao)
{
    // The predecessor's registration number decides; dates or remarks without it are not sent.
    if (sucessao.nrInsc.isEmpty())
        return;
    escreverGrupo<TSucessaoVinc>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("sucessaoVinc"), sucessao,
                                 d::sucessaoVinc::campos);
}

void TGruposQuillon::GerarTransfDom(const TtransfDom& transf)
{
    // Domestic transfers are recognised by the CPF of the replaced employer.
    if (transf.cpfSubstituido.isEmpty())
        return;
    escreverGrupo<TtransfDom>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("transfDom"), transf,
                              d::transfDom::campos);
}

// The first of three forms of the mudancaCPF group. They share the tag and differ in the record
// type and the fields, so the event has to call the one its layout defines.
void TGruposQuillon::GerarMudancaCPF(const TMudancaCPF& mudanca)
{
    if (mudanca.cpfAnt.isEmpty())
        return;
    escreverGrupo<TMudancaCPF>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("mudancaCPF"), mudanca,
                               d::mudancaCPF::campos);
}

// Same tag as GerarMudancaCPF, but a missing former registration is simply left out.
void TGruposQuillon::GerarMudancaCPF2(const TMudancaCPF2& mudanca)
{
    if (mudanca.cpfAnt.isEmpty())
        return;
    escreverGrupo<TMudancaCPF2>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("mudancaCPF"), mudanca,
                                d::mudancaCPF2::campos);
}

// Carries the new CPF and nothing else, where the other two forms describe the old one.
void TGruposQuillon::GerarMudancaCPF3(const TMudancaCPF3& mudanca)
{
    if (mudanca.novoCPF.isEmpty())
        return;
    escreverGrupo<TMudancaCPF3>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("mudancaCPF"), mudanca,
                                d::mudancaCPF3::campos);
}

void TGruposQuillon::GerarAfastamento(const TAfastamento& afastamento)
{
    // An unset date means no leave to report; the reason code alone does not open the group.
    if (!afastamento.DtIniAfast.isValid())
        return;
    escreverGrupo<TAfastamento>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("afastamento"), afastamento,
                                d::afastamento::campos);
}

void TGruposQuillon::GerarDesligamento(const TDesligamento& desligamento)
{
    if (!desligamento.DtDeslig.isValid())
        return;
    escreverGrupo<TDesligamento>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("desligamento"), desligamento,
                                 d::desligamento::campos);
}

void TGruposQuillon::GerarCessao(const Tcessao& cessao)
{
    if (!cessao.dtIniCessao.isValid())
        return;
    escreverGrupo<Tcessao>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("cessao"), cessao, d::cessao::campos);
}

void TGruposQuillon::GerarQuarentena(const TQuarentena& quarentena)
{
    // Two independent reasons to skip: the layout is later than veS01_00_00, or no end date is
    // set. A valid date under veS01_02_00 is therefore ignored.
    if (!ateS10(VersaoGrupos()) || !quarentena.dtFimQuar.isValid())
        return;
    escreverGrupo<TQuarentena>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("quarentena"), quarentena,
                               d::quarentena::campos);
}

// The event kind is needed only for the spelling of the registration number. A kind other than
// teS2210 and teS2230 gets the issuer without that number.
void TGruposQuillon::GerarEmitente(const TEmitente& emitente, TTipoEvento Tipo)
{
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    g.wGrupo(QStringLiteral("emitente"));
    escreverCampos<TEmitente>(g, v, emitente, d::emitente::antes);
    // The two layouts spell the registration number differently.
    if (Tipo == TTipoEvento::teS2210)
        escreverCampos<TEmitente>(g, v, emitente, d::emitente::nrOC);
    else if (Tipo == TTipoEvento::teS2230)
        escreverCampos<TEmitente>(g, v, emitente, d::emitente::nrOc);
    // The state of the council comes after the number in both layouts, hence its separate table.
    escreverCampos<TEmitente>(g, v, emitente, d::emitente::depois);
    g.wGrupo(QStringLiteral("/emitente"));
}

// ---- Establishments, remuneration and processes

void TGruposQuillon::GerarAliqGilRat(const TIdeEmpregador& empregador, tpTpInsc TpInscEstab, TAliqGilRat& aliquota,
                                     const QString& GrupoNome)
{
    // The Inst test comes first so that the getter is not called for a process that was never
    // created. A process counts only when it also has a number.
    const bool procRat = aliquota.procAdmJudRatInst() && !aliquota.ProcAdmJudRat().nrProc.isEmpty();
    const bool procFap = aliquota.procAdmJudFapInst() && !aliquota.ProcAdmJudFap().nrProc.isEmpty();
    const bool obra = TpInscEstab == tpTpInsc::tiCNO;
    const bool temFap = aliquota.Fap > 0;
    // One reason is enough to write the group: a numbered RAT or FAP process, a construction site,
    // or a factor above zero.
    if (!procRat && !procFap && !obra && !temFap)
        return;
    TGerador& g = GeradorGrupos();
    g.wGrupo(GrupoNome);
    // The rate is reported only when a process is behind it; otherwise AliqRat stays out even if
    // it is filled.
    if (procRat)
        g.wCampo(tcStr, {}, QStringLiteral("aliqRat"), 1, 1, 1, QnAliqRatToStr(aliquota.AliqRat));
    // The factor is for employers identified by CNPJ. With a CNPJ, Fap at 1.5 and no process, the
    // group holds only fap; the same data under another registration type opens the group without
    // it.
    if (empregador.TpInsc == tpTpInsc::tiCNPJ && (procFap || temFap || obra))
        g.wCampo(tcDe4, {}, QStringLiteral("fap"), 1, 5, 0, aliquota.Fap);
    if (aliquota.procAdmJudRatInst())
        GerarProcessoAdmJudRat(aliquota.ProcAdmJudRat());
    if (aliquota.procAdmJudFapInst())
        GerarProcessoAdmJudFap(aliquota.ProcAdmJudFap());
    g.wGrupo(kFecha + GrupoNome);
}

void TGruposQuillon::GerarProcessoAdmJudRat(const TProcAdmJudRat& proc)
{
    escreverGrupo<TProcAdmJudRat>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("procAdmJudRat"), proc,
                                  d::processoAdmJud<TProcAdmJudRat>::campos);
}

void TGruposQuillon::GerarProcessoAdmJudFap(const TProcAdmJudFap& proc)
{
    escreverGrupo<TProcAdmJudFap>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("procAdmJudFap"), proc,
                                  d::processoAdmJud<TProcAdmJudFap>::campos);
}

// The group name comes from the caller, because the same process data appears under different
// tags.
void TGruposQuillon::GerarProcessoGenerico(const QString& GrupoNome, const TProcesso& processo)
{
    escreverGrupo<TProcesso>(GeradorGrupos(), VersaoGrupos(), GrupoNome, processo, d::processo::campos);
}

void TGruposQuillon::GerarProcJudTrab(const TProcJudTrabCollection& lista, bool GeraTpTrib)
{
    TGerador& g = GeradorGrupos();
    const TVersaoQuillon v = VersaoGrupos();
    using Item = TProcJudTrabCollectionItem;
    for (const Item& item : lista) {
        g.wGrupo(QStringLiteral("procJudTrab"));
        // Events that do not distinguish the tax pass false and get the process number and
        // suspension code alone.
        if (GeraTpTrib)
            escreverCampos<Item>(g, v, item, d::procJudTrab::tpTrib);
        escreverCampos<Item>(g, v, item, d::procJudTrab::campos);
        g.wGrupo(QStringLiteral("/procJudTrab"));
    }
    alertaOcorrencias(lista.Count(), 99, QStringLiteral("procJudTrab"), QStringLiteral("Lista de Processos Judiciais"));
}

// The list is not const because the optional groups are reached through getters of the item that
// need write access.
void TGruposQuillon::GerarIdeEstabLot(TideEstabLotCollection& lista)
{
    TGerador& g = GeradorGrupos();
    for (TideEstabLotItem& item : lista) {
        g.wGrupo(QStringLiteral("ideEstabLot"));
        escreverCampos<TideEstabLotItem>(g, VersaoGrupos(), item, d::estabLot::campos);
        // Fixed earnings lines come before the two optional groups, and this call applies its own
        // limit of 200 lines to each establishment.
        GerarItensRemun(item.detVerbas, QStringLiteral("detVerbas"));
        // The Inst test decides whether the item has this group at all, as GerarInfoAgNocivo has
        // no guard of its own.
        if (item.infoAgNocivoInst())
            GerarInfoAgNocivo(item.infoAgNocivo());
        if (item.infoSimplesInst())
            GerarInfoSimples(item.infoSimples());
        g.wGrupo(QStringLiteral("/ideEstabLot"));
    }
    // Counts establishments, not the lines inside them: 25 raise the alert.
    alertaOcorrencias(lista.Count(), 24, QStringLiteral("ideEstabLot"),
                      QStringLiteral("Lista de Identificação de Estabecimentos/Lotação"));
}

// GrupoNome serves as the tag, as the element named in the alert and as the end of its
// description, so for "detVerbas" the alert reads "Lista de detVerbas".
void TGruposQuillon::GerarItensRemun(const TRubricaCollection& lista, const QString& GrupoNome)
{
    TGerador& g = GeradorGrupos();
    for (const auto& item : lista) {
        g.wGrupo(GrupoNome);
        escreverCampos<TRubricaCollectionItem>(g, VersaoGrupos(), item, d::rubrica::campos);
        GerardescFolha(item.descFolha);
        g.wGrupo(kFecha + GrupoNome);
    }
    alertaOcorrencias(lista.Count(), 200, GrupoNome, QStringLiteral("Lista de ") + GrupoNome);
}

void TGruposQuillon::GerardescFolha(const TdescFolha& desc)
{
    // Called for each earnings line, and most often there is no payroll deduction to describe;
    // tpdNaoInformado then leaves the line without the inner group.
    if (desc.tpDesc == TtpDesc::tpdNaoInformado)
        return;
    escreverGrupo<TdescFolha>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("descFolha"), desc,
                              d::descFolha::campos);
}

void TGruposQuillon::GerarInfoAgNocivo(const TInfoAgNocivo& ag)
{
    escreverGrupo<TInfoAgNocivo>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("infoAgNocivo"), ag,
                                 d::infoAgNocivo::campos);
}

void TGruposQuillon::GerarInfoSimples(const TinfoSimples& simples)
{
    // Unlike the harmful-agent group, existence is not enough here: an infoSimples holding
    // idsNenhum is still left out.
    if (simples.indSimples == tpIndSimples::idsNenhum)
        return;
    escreverGrupo<TinfoSimples>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("infoSimples"), simples,
                                d::infoSimples::campos);
}

// Writes the indicator first and then the other employers' remunerations, which belong inside the
// same group.
void TGruposQuillon::GerarInfoMV(const TInfoMV& mv)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("infoMV"));
    escreverCampos<TInfoMV>(g, VersaoGrupos(), mv, d::infoMV::campos);
    GerarRemunOutrEmpr(mv.remunOutrEmpr);
    g.wGrupo(QStringLiteral("/infoMV"));
}

void TGruposQuillon::GerarRemunOutrEmpr(const TRemunOutrEmprCollection& lista)
{
    TGerador& g = GeradorGrupos();
    for (const auto& item : lista) {
        // An employer that paid nothing is left out of the document.
        if (item.vlrRemunOE <= Currency())
            continue;
        escreverGrupo<TRemunOutrEmprCollectionItem>(g, VersaoGrupos(), QStringLiteral("remunOutrEmpr"), item,
                                                    d::remunOutrEmpr::campos);
    }
    // The limit is tested on the whole list, skipped items included: 12 items of which three have
    // no amount write nine groups and still raise the alert for 10.
    alertaOcorrencias(lista.Count(), 10, QStringLiteral("remunOutrEmpr"),
                      QStringLiteral("Lista de Informações de Remuneração"));
}

// Takes a non-const record because the optional parts are read through getters; each is asked for
// only after its inst test says that it exists.
void TGruposQuillon::GerarInfoRRA(TInfoRRA& rra)
{
    TGerador& g = GeradorGrupos();
    g.wGrupo(QStringLiteral("infoRRA"));
    escreverCampos<TInfoRRA>(g, VersaoGrupos(), rra, d::infoRRA::campos);
    if (rra.instDespProcJud())
        GerarDespProcJud(rra.despProcJud());
    // Lawyers come after the court costs and stay inside infoRRA, before its closing tag.
    if (rra.instIdeAdv())
        GerarIdeAdv(rra.ideAdv());
    g.wGrupo(QStringLiteral("/infoRRA"));
}

void TGruposQuillon::GerarDespProcJud(const TDespProcJud& desp)
{
    escreverGrupo<TDespProcJud>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("despProcJud"), desp,
                                d::despProcJud::campos);
}

void TGruposQuillon::GerarIdeAdv(const TIdeAdvCollection& lista)
{
    for (const auto& item : lista)
        escreverGrupo<TIdeAdvCollectionItem>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("ideAdv"), item,
                                             d::ideAdv::campos);
    alertaOcorrencias(lista.Count(), 99, QStringLiteral("ideAdv"), QStringLiteral("Identificação dos advogados"));
}

void TGruposQuillon::GerarInfoInterm(const TinfoIntermCollection& lista)
{
    // Leaves early for an empty list, which has no group to write and no limit to exceed.
    if (lista.Empty())
        return;
    for (const auto& item : lista)
        escreverGrupo<TinfoIntermCollectionItem>(GeradorGrupos(), VersaoGrupos(), QStringLiteral("infoInterm"), item,
                                                 d::infoInterm::campos);
    // One entry per day worked, hence the limit of 31.
    alertaOcorrencias(lista.Count(), 31, QStringLiteral("infoInterm"),
                      QStringLiteral("Informações relativas ao trabalho intermitente"));
}

void TGruposQuillon::GerarNfs(const TNfsColecao& lista)
{
    // Each invoice is one element of its own, its values as attributes, so
    // that the document stays well-formed whatever the count.
    TGerador& g = GeradorGrupos();
    // Amounts go into the attributes as text with two decimals, because attribute values do not
    // pass through wCampo and its field types.
    const auto valor = [](Currency c) { return c.toString(2); };
    for (const auto& nf : lista) {
        // Collects the element name and its attributes in one string, in the order they will
        // appear.
        QString abre = QStringLiteral("nfs");
        abre += atributo(QStringLiteral("serie"), nf.serie);
        abre += atributo(QStringLiteral("nrDocto"), nf.nrDocto);
        abre += atributo(QStringLiteral("dtEmisNF"), nf.dtEmisNF.toString(QStringLiteral("yyyy-MM-dd")));
        abre += atributo(QStringLiteral("vlrBruto"), valor(nf.vlrBruto));
        abre += atributo(QStringLiteral("vrCPDescPR"), valor(nf.vrCPDescPR));
        abre += atributo(QStringLiteral("vrRatDescPR"), valor(nf.vrRatDescPR));
        abre += atributo(QStringLiteral("vrSenarDesc"), valor(nf.vrSenarDesc));
        // wGrupo receives the name with the attributes attached; the closing call right after uses
        // the bare name, since an end tag carries no attributes. The element has no contents.
        g.wGrupo(abre);
        g.wGrupo(QStringLiteral("/nfs"));
    }
    // Each of the invoices has been written by now; the 10000th is what first raises the alert.
    alertaOcorrencias(lista.Count(), 9999, QStringLiteral("nfs"), QStringLiteral("Lista de Notas Fiscais"));
}

// ---- The event base's side

TFisTipoAmbiente TQuillonEventoGrupos::AmbienteGrupos() const
{
    // Read from the component at every call, so a change of environment reaches the next group
    // written without touching the event.
    return FisQuillon().Configuracoes().WebServices().Ambiente();
}

TEmpregador TQuillonEventoGrupos::TipoEmpregadorGrupos() const
{
    // Supplies GerarIdeEmpregador with the employer type that decides between the whole
    // registration number and its first eight digits.
    return FisQuillon().Configuracoes().Geral().TipoEmpregador();
}

}  // namespace fiscal::events
