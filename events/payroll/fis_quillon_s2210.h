#pragma once
// S-2210, the work accident report: when, where and how the accident
// happened, the parts of the body hit, the causing agent, the medical
// certificate and, for a reopening or a death report, the receipt of the
// report it follows.
#include "fis_quillon_collection.h"
#include "fis_quillon_configuracoes.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_gerar_grupos.h"
#include "fis_quillon_grupos.h"

#include <QDate>
#include <QString>

namespace fiscal::events {

class TideLocalAcid : public TGrupoQuillon {
public:
    QString tpInsc;
    QString nrInsc;
};

class TLocalAcidente : public TGrupoQuillon {
public:
    tpTpLocal tpLocal{};
    QString dscLocal;
    QString codAmb;  // carried, never written
    QString tpLograd;
    QString dscLograd;
    QString nrLograd;
    QString complemento;
    QString bairro;
    QString cep;
    int codMunic = 0;
    QString uf;
    QString pais;
    QString codPostal;
    TideLocalAcid ideLocalAcid;
};

class TParteAtingidaItem : public TGrupoQuillon {
public:
    int codParteAting = 0;
    tpLateralidade lateralidade{};
};

class TParteAtingidaCollection : public TListaQuillon<TParteAtingidaItem> {};

class TAgenteCausadorItem : public TGrupoQuillon {
public:
    int codAgntCausador = 0;
};

class TAgenteCausadorCollection : public TListaQuillon<TAgenteCausadorItem> {};

class TAtestado : public TGrupoQuillon {
public:
    QString codCNES;  // carried, never written
    QDate dtAtendimento;
    QString hrAtendimento;
    tpSimNao indInternacao{};
    int durTrat = 0;
    tpSimNao indAfast{};
    int dscLesao = 0;
    QString dscCompLesao;
    QString diagProvavel;
    QString codCID;
    QString observacao;
    TEmitente emitente;
};

class TCatOrigem : public TGrupoQuillon {
public:
    QString nrRecCatOrig;
};

class TCat : public TGrupoQuillon {
public:
    QDate dtAcid;
    QString tpAcid;
    QString hrAcid;
    QString hrsTrabAntesAcid;
    tpTpCat tpCat{};
    tpSimNao indCatObito{};
    QDate dtOBito;
    tpSimNao indComunPolicia{};
    int codSitGeradora = 0;
    tpIniciatCAT iniciatCAT{};
    QString obsCAT;
    QDate ultDiaTrab;
    tpSimNao houveAfast{};
    TLocalAcidente localAcidente;
    TParteAtingidaCollection parteAtingida;
    TAgenteCausadorCollection agenteCausador;
    TAtestado atestado;
    TCatOrigem catOrigem;
};

// ultDiaTrab and houveAfast: required of accidents from 16 January 2023 on
// in production and from 16 January 2022 on in restricted production,
// counted on the accident's date.
bool UltDiaTrabEscrito(TFisTipoAmbiente ambiente, const QDate& dtAcid);

class TEvtCAT : public TQuillonEventoGrupos {
public:
    explicit TEvtCAT(TFisQuillon* AFisQuillon) : TQuillonEventoGrupos(AFisQuillon) {}

    TIdeEvento2 ideEvento;
    TIdeEmpregador ideEmpregador;
    TIdeVinculo ideVinculo;

    TCat& Cat() { return cat_; }

    bool GerarXML() override;

private:
    void gerarCat();

    TCat cat_;
};

using TS2210CollectionItem = TQuillonCollectionItem;

}  // namespace fiscal::events
