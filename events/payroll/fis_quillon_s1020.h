#pragma once
// S-1020, the employer's tax lotations: registers one lotation (the grouping
// of workers by establishment or contracting party under which the social
// security contributions are assessed) with its FPAS code, the third
// parties' codes and the lawsuits on them, the contractor of a partial
// contract and the port operator's rates, and changes or removes it for a
// validity period.
#include "fis_quillon_collection.h"
#include "fis_quillon_evento_tabela.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_grupos.h"

#include <QString>

namespace fiscal::events {

class TIdeLotacao : public TGrupoQuillon {
public:
    QString codLotacao;
    QString iniValid;
    QString fimValid;
};

class TProcJudTerceiroCollectionItem : public TProcesso {
public:
    QString codTerc;
    // The lawsuit's number is the process number under the group's name.
    QString& nrProcJud = nrProc;
};

class TProcJudTerceiroCollection : public TListaQuillon<TProcJudTerceiroCollectionItem> {};

class TInfoProcJudTerceiros : public TGrupoQuillon {
public:
    TProcJudTerceiroCollection procJudTerceiro;
};

class TFPasLotacao : public TGrupoQuillon {
public:
    QString Fpas;
    QString codTercs;
    QString codTercsSusp;
    FIS_QN_SOB_DEMANDA(TInfoProcJudTerceiros, infoProcJudTerceiros, getInfoProcJudTerceiros,
                       infoProcJudTerceirosInst)
};

class TInfoEmprParcial : public TGrupoQuillon {
public:
    TptpInscContratante tpInscContrat{};
    QString NrInscContrat;
    TpTpInscProp tpInscProp{};
    QString nrInscProp;
};

class TdadosOpPort : public TGrupoQuillon {
public:
    tpAliqRat aliqRat{};
    double fap = 0;
};

class TDadosLotacao : public TGrupoQuillon {
public:
    QString tpLotacao;  // the two-digit code
    tpTpInsc tpInsc{};
    QString nrInsc;
    TFPasLotacao fPasLotacao;
    TInfoEmprParcial infoEmprParcial;
    TdadosOpPort dadosOpPort;
};

class TInfoLotacao : public TGrupoQuillon {
public:
    TIdeLotacao ideLotacao;
    FIS_QN_SOB_DEMANDA(TDadosLotacao, dadosLotacao, getDadosLotacao, dadosLotacaoInst)
    FIS_QN_SOB_DEMANDA(TIdePeriodo, novaValidade, getNovaValidade, novaValidadeInst)
};

// The integer a code field holds: its digits, leading zeros dropped, with
// no 32-bit limit; a text that is not an integer (an empty one included)
// raises "'<text>' não é um valor inteiro válido".
qint64 InteiroDoCodigo(const QString& texto);

class TevtTabLotacao : public TQuillonEventoTabela {
public:
    explicit TevtTabLotacao(TFisQuillon* AFisQuillon) : TQuillonEventoTabela(AFisQuillon) {}

    TIdeEvento IdeEvento;
    TIdeEmpregador ideEmpregador;
    TInfoLotacao infoLotacao;

    // The kit's name, which every payroll event test fills.
    TIdeEvento& ideEvento = IdeEvento;

    bool GerarXML() override;

private:
    void gerarDadosLotacao();
    void gerarFPasLotacao(TFPasLotacao& fpas);
};

using TS1020CollectionItem = TQuillonCollectionItem;

}  // namespace fiscal::events
