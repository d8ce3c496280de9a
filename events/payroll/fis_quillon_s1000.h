#pragma once
// S-1000, the employer's information: registers the employer with the
// payroll-event system and changes or removes that registration for a
// validity period.
#include "fis_quillon_evento_tabela.h"
#include "fis_quillon_collection.h"
#include "fis_quillon_eventos_colecao.h"
#include "fis_quillon_grupos.h"

#include <QDate>
#include <QString>

namespace fiscal::events {

class TDadosIsencao : public TGrupoQuillon {
public:
    QString IdeMinLei;
    QString NrCertif;
    QDate DtEmisCertif;
    QDate DtVencCertif;
    QString NrProtRenov;
    QDate DtProtRenov;
    QDate DtDou;
    QString PagDou;
};

class TInfoOrgInternacional : public TGrupoQuillon {
public:
    tpIndAcordoIsencaoMulta IndAcordoIsenMulta{};
};

// What the builders fill and no writer of this system emits.
class TInfoEFR : public TGrupoQuillon {
public:
    tpSimNao ideEFR{};
    QString cnpjEFR;
};

class TInfoEnte : public TGrupoQuillon {
public:
    QString nmEnte;
    QString uf;
    int codMunic = 0;
    tpSimNao indRPPS{};
    double vrSubteto = 0;
};

class TInfoOp : public TGrupoQuillon {
public:
    QString nrSiafi;
    TInfoEFR infoEFR;
    TInfoEnte infoEnte;
};

class TSoftwareHouseCollectionItem : public TGrupoQuillon {
public:
    QString CnpjSoftHouse;
    QString NmRazao;
    QString NmCont;
    QString Telefone;
    QString email;
};

class TSoftwareHouseCollection : public TListaQuillon<TSoftwareHouseCollectionItem> {};

class TInfoCadastro : public TGrupoQuillon {
public:
    tpClassTrib ClassTrib{};
    TpIndCoop IndCoop{};
    TpIndConstr IndConstr{};
    TpIndDesFolha IndDesFolha{};
    TpIndOpcCP IndOpcCP = TpIndOpcCP::icpNenhum;
    tpSimNao IndPorte = tpSimNao::tpNao;
    TpIndOptRegEletron IndOptRegEletron{};
    QString cnpjEFR;
    QDate dtTrans11096;
    tpSimNaoFacultativo indTribFolhaPisCofins{};
    tpSimNaoFacultativo indTribFolhaPisPasep{};
    tpSimNaoFacultativo indPertIRRF{};
    FIS_QN_SOB_DEMANDA(TDadosIsencao, DadosIsencao, getDadosIsencao, dadosIsencaoInst)
    FIS_QN_SOB_DEMANDA(TInfoOrgInternacional, InfoOrgInternacional, getInfoOrgInternacional,
                       infoOrgInternacionalInst)

    // Carried, never written.
    QString NmRazao;
    QString NatJurid;
    QString nrRegEtt;
    tpSimNaoFacultativo IndEntEd{};
    tpSimNaoFacultativo IndEtt{};
    TContato Contato;
    TInfoOp InfoOp;
    TSoftwareHouseCollection SoftwareHouse;
};

class TInfoEmpregador : public TGrupoQuillon {
public:
    TIdePeriodo idePeriodo;
    FIS_QN_SOB_DEMANDA(TInfoCadastro, infoCadastro, getInfoCadastro, infoCadastroInst)
    FIS_QN_SOB_DEMANDA(TIdePeriodo, novaValidade, getNovaValidade, novaValidadeInst)
};

// The rules of infoCadastro, each on its own.
// The group is written unless the item is removed, and left out for the
// judicial events' application of the government from S-1.2 on when the
// class is 00 (S-1.1 requires it in every inclusion and change).
bool InfoCadastroEscrito(TModoLancamento modo, TVersaoQuillon versao, tpClassTrib classTrib, TpProcEmi procEmi);
// indCoop and indConstr: a CNPJ employer only.
bool IndCoopConstrEscritos(tpTpInsc tpInsc);
// indOpcCP: the classes 07, 08 and 21, when an option was made.
bool IndOpcCPEscrito(tpClassTrib classTrib, TpIndOpcCP indOpcCP);
// indPorte "S": the employer says it is a micro or small company and its
// class is one only such companies can be in (IndPorteDoEmpregador); never
// for the classes 21 and 22.
bool IndPorteEscrito(tpSimNao indPorte, tpClassTrib classTrib);

class TevtInfoEmpregador : public TQuillonEventoTabela {
public:
    explicit TevtInfoEmpregador(TFisQuillon* AFisQuillon) : TQuillonEventoTabela(AFisQuillon) {}

    TIdeEvento ideEvento;
    TIdeEmpregador ideEmpregador;
    TInfoEmpregador infoEmpregador;

    bool GerarXML() override;

private:
    void gerarInfoCadastro();
};

using TS1000CollectionItem = TQuillonCollectionItem;

}  // namespace fiscal::events
