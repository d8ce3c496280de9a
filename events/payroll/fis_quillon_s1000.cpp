/*
 * Writes the XML of the employer's event, S-1000. GerarXML gives the document its frame and
 * identification groups and leaves the operation to GerarTabela, which calls back for the validity
 * period and, unless the item is removed, for gerarInfoCadastro. That method fills infoCadastro
 * from the field tables, whose conditions rest on the small predicates beside them. Mode, version,
 * inscription kind and ClassTrib must be set before GerarXML runs, as they decide which fields
 * appear.
 */
#include "fis_quillon_s1000.h"

#include "fis_gerador_campos.h"
#include "fis_quillon_campos_folha.h"
#include "fis_quillon_conversao.h"
#include "fis_quillon_regras_campos.h"

#include <span>

namespace fiscal::events {

namespace {

using enum TFisTipoCampo;

using namespace campos_folha;

// These two test for exact versions, so a version added to the enumeration matches neither until
// it is listed, and the fields tied to them are left out.
bool ateS12(TVersaoQuillon v) { return v == TVersaoQuillon::veS01_01_00 || v == TVersaoQuillon::veS01_02_00; }
bool s13(TVersaoQuillon v) { return v == TVersaoQuillon::veS01_03_00; }

// infoCadastro as written: the group and the employer's inscription kind,
// which indCoop and indConstr depend on.
struct TCadastroEscrito {
    // Held by reference: the group must outlive this object, which gerarInfoCadastro builds for a
    // single call.
    const TInfoCadastro& info;
    tpTpInsc tpInsc;
};

namespace infoCadastro {
using G = TCadastroEscrito;
// Conditional rows take their test last. With snfSim in both, veS01_02_00 writes
// indTribFolhaPisCofins and veS01_03_00 writes indTribFolhaPisPasep instead; any value but snfSim
// leaves them out.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "classTrib", 2, 2, 1, cod(x.info.ClassTrib)),
    FR_CS(tcStr, "indCoop", 1, 1, 0, cod(x.info.IndCoop), IndCoopConstrEscritos(x.tpInsc)),
    FR_CS(tcStr, "indConstr", 1, 1, 0, cod(x.info.IndConstr), IndCoopConstrEscritos(x.tpInsc)),
    FR_C(tcStr, "indDesFolha", 1, 1, 1, cod(x.info.IndDesFolha)),
    FR_CS(tcStr, "indOpcCP", 1, 1, 0, cod(x.info.IndOpcCP), IndOpcCPEscrito(x.info.ClassTrib, x.info.IndOpcCP)),
    FR_CS(tcStr, "indPorte", 1, 1, 0, x.info.IndPorte == tpSimNao::tpSim ? "S" : "", IndPorteEscrito(x.info.IndPorte, x.info.ClassTrib)),
    FR_C(tcStr, "indOptRegEletron", 1, 1, 1, cod(x.info.IndOptRegEletron)),
    FR_C(tcStr, "cnpjEFR", 14, 14, 0, x.info.cnpjEFR),
    FR_C(tcDat, "dtTrans11096", 10, 10, 0, x.info.dtTrans11096),
    FR_CS(tcStr, "indTribFolhaPisCofins", 0, 1, 0, cod(x.info.indTribFolhaPisCofins),
          ateS12(v) && x.info.indTribFolhaPisCofins == tpSimNaoFacultativo::snfSim),
    FR_CS(tcStr, "indTribFolhaPisPasep", 0, 1, 0, cod(x.info.indTribFolhaPisPasep),
          s13(v) && x.info.indTribFolhaPisPasep == tpSimNaoFacultativo::snfSim),
    // The schema knows "S" only: a "no" is left out, as a missing value.
    FR_CS(tcStr, "indPertIRRF", 0, 1, 0, cod(x.info.indPertIRRF),
          s13(v) && x.info.indPertIRRF == tpSimNaoFacultativo::snfSim),
};
}  // namespace infoCadastro

namespace dadosIsencao {
using G = TDadosIsencao;
// No row here depends on mode or version: whether the group appears at all is settled in
// gerarInfoCadastro.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "ideMinLei", 1, 70, 1, x.IdeMinLei),
    FR_C(tcStr, "nrCertif", 1, 40, 1, x.NrCertif),
    FR_C(tcDat, "dtEmisCertif", 10, 10, 1, x.DtEmisCertif),
    FR_C(tcDat, "dtVencCertif", 10, 10, 1, x.DtVencCertif),
    FR_C(tcStr, "nrProtRenov", 0, 40, 0, x.NrProtRenov),
    FR_C(tcDat, "dtProtRenov", 10, 10, 0, x.DtProtRenov),
    FR_C(tcDat, "dtDou", 10, 10, 0, x.DtDou),
    FR_C(tcStr, "pagDou", 1, 5, 0, x.PagDou),
};
}  // namespace dadosIsencao

namespace infoOrgInternacional {
using G = TInfoOrgInternacional;
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "indAcordoIsenMulta", 1, 1, 1, cod(x.IndAcordoIsenMulta)),
};
}  // namespace infoOrgInternacional

}  // namespace

// The group is left out on a removal, or when three conditions meet: ct00 issued by
// peAplicGovEvtJud is skipped from veS01_02_00 on but still written in veS01_01_00. The >= relies
// on the versions being declared in ascending order.
bool InfoCadastroEscrito(TModoLancamento modo, TVersaoQuillon versao, tpClassTrib classTrib, TpProcEmi procEmi)
{
    if (modo == TModoLancamento::mlExclusao)
        return false;
    return !(versao >= TVersaoQuillon::veS01_02_00 && classTrib == tpClassTrib::ct00 &&
             procEmi == TpProcEmi::peAplicGovEvtJud);
}

bool IndCoopConstrEscritos(tpTpInsc tpInsc) { return tpInsc == tpTpInsc::tiCNPJ; }

// Both halves are needed: ct08 with a chosen option is written, ct08 with icpNenhum is not, nor is
// a class outside the three whatever its option.
bool IndOpcCPEscrito(tpClassTrib classTrib, TpIndOpcCP indOpcCP)
{
    const bool classe =
        classTrib == tpClassTrib::ct07 || classTrib == tpClassTrib::ct08 || classTrib == tpClassTrib::ct21;
    return classe && indOpcCP != TpIndOpcCP::icpNenhum;
}

// A tpSim alone is not enough: IndPorteDoEmpregador must also answer sfSim for the class.
bool IndPorteEscrito(tpSimNao indPorte, tpClassTrib classTrib)
{
    return indPorte == tpSimNao::tpSim && IndPorteDoEmpregador(classTrib) == tpSimFacultativo::sfSim;
}

bool TevtInfoEmpregador::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtInfoEmpregador"), QStringLiteral("evtInfoEmpregador"),
                          ideEmpregador.NrInsc, [this] {
                              GerarIdeEvento(ideEvento);
                              GerarIdeEmpregador(ideEmpregador);
                              // novaValidadeInst is asked first so that an event without a new
                              // validity passes nullptr. Under GrupoComInicio a created group with
                              // an empty start is not written either.
                              GerarTabela(
                                  QStringLiteral("infoEmpregador"),
                                  [this] { GerarIdePeriodo(infoEmpregador.idePeriodo); },
                                  [this] { gerarInfoCadastro(); },
                                  infoEmpregador.novaValidadeInst() ? &infoEmpregador.novaValidade() : nullptr,
                                  TRegraNovaValidade::GrupoComInicio);
                          });
}

void TevtInfoEmpregador::gerarInfoCadastro()
{
    // Reached through the getter: an untouched group is written with the
    // first value of each code.
    if (!InfoCadastroEscrito(ModoLancamento, VersaoDF, infoEmpregador.infoCadastro().ClassTrib, ideEvento.ProcEmi))
        return;
    TInfoCadastro& info = infoEmpregador.infoCadastro();
    Gerador.wGrupo(QStringLiteral("infoCadastro"));
    EscreverCampos<TCadastroEscrito, TVersaoQuillon>(Gerador, VersaoDF, TCadastroEscrito{info, ideEmpregador.TpInsc},
                                                    infoCadastro::campos);
    // Both optional groups go inside infoCadastro, after its own fields, and only when they were
    // created; the closing tag must come after them.
    if (info.dadosIsencaoInst())
        EscreverGrupo<TDadosIsencao, TVersaoQuillon>(Gerador, VersaoDF, QStringLiteral("dadosIsencao"),
                                                     info.DadosIsencao(), dadosIsencao::campos);
    if (info.infoOrgInternacionalInst())
        EscreverGrupo<TInfoOrgInternacional, TVersaoQuillon>(Gerador, VersaoDF, QStringLiteral("infoOrgInternacional"),
                                                             info.InfoOrgInternacional(),
                                                             infoOrgInternacional::campos);
    Gerador.wGrupo(QStringLiteral("/infoCadastro"));
}

}  // namespace fiscal::events
