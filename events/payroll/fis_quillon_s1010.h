#pragma once
// S-1010, the employer's rubrics: registers one payroll rubric (an earning,
// deduction or informative item of the payslip) with the incidence codes
// that tell how its values are taxed and the processes that suspend them,
// and changes or removes it for a validity period.
#include "fis_quillon_collection.h"
#include "fis_quillon_evento_tabela.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_grupos.h"

#include <QString>

namespace fiscal::events {

class TIdeRubrica : public TGrupoQuillon {
public:
    QString CodRubr;
    QString ideTabRubr;
    QString iniValid;
    QString fimValid;
};

class TIdeProcessoCPCollectionItem : public TProcesso {
public:
    tpTpProc tpProc{};
    tpExtDecisao ExtDecisao{};
};

class TIdeProcessoPisPasepCollectionItem : public TProcesso {};

class TIdeProcessoCPCollection : public TListaQuillon<TIdeProcessoCPCollectionItem> {};
class TProcessoCollection : public TListaQuillon<TProcesso> {};
class TIdeProcessoPisPasepCollection : public TListaQuillon<TIdeProcessoPisPasepCollectionItem> {};

class TDadosRubrica : public TGrupoQuillon {
public:
    QString dscRubr;
    int natRubr = 0;
    tpTpRubr tpRubr{};
    tpCodIncCP codIncCP{};
    tpCodIncIRRF codIncIRRF{};
    tpCodIncFGTS codIncFGTS{};
    // Left at these, the two are not written.
    tpCodIncCPRP codIncCPRP = tpCodIncCPRP::cicpNenhum;
    tpCodIncPISPASEP codIncPisPasep{};
    tpSimNaoFacultativo tetoRemun = tpSimNaoFacultativo::snfNada;
    QString observacao;
    FIS_QN_SOB_DEMANDA(TIdeProcessoCPCollection, IdeProcessoCP, getIdeProcessoCP, ideProcessoCPInst)
    FIS_QN_SOB_DEMANDA(TProcessoCollection, IdeProcessoIRRF, getIdeProcessoIRRF, ideProcessoIRRFInst)
    FIS_QN_SOB_DEMANDA(TProcessoCollection, IdeProcessoFGTS, getIdeProcessoFGTS, ideProcessoFGTSInst)
    FIS_QN_SOB_DEMANDA(TIdeProcessoPisPasepCollection, IdeProcessoPisPasep, getIdeProcessoPisPasep,
                       ideProcessoPisPasepInst)
};

class TInfoRubrica : public TGrupoQuillon {
public:
    TIdeRubrica ideRubrica;
    FIS_QN_SOB_DEMANDA(TDadosRubrica, DadosRubrica, getDadosRubrica, dadosRubricaInst)
    FIS_QN_SOB_DEMANDA(TIdePeriodo, novaValidade, getNovaValidade, novaValidadInst)
};

class TEvtTabRubrica : public TQuillonEventoTabela {
public:
    explicit TEvtTabRubrica(TFisQuillon* AFisQuillon) : TQuillonEventoTabela(AFisQuillon) {}

    TIdeEvento IdeEvento;
    TIdeEmpregador IdeEmpregador;
    TInfoRubrica InfoRubrica;

    // The kit's names, which every payroll event test fills.
    TIdeEvento& ideEvento = IdeEvento;
    TIdeEmpregador& ideEmpregador = IdeEmpregador;

    bool GerarXML() override;

private:
    void gerarDadosRubrica();
};

using TS1010CollectionItem = TQuillonCollectionItem;

}  // namespace fiscal::events
