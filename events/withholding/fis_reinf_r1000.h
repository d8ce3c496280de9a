#pragma once
// R-1000: the taxpayer's registration with EFD-Reinf, valid from a month on
// (tax classification, bookkeeping and relief indicators, the contact, the
// software houses that produce its files and, for public bodies, the
// federative entity), included, changed or deleted.
//
// Nothing here raises on bad data: an empty required value is written as an
// empty element and recorded in the writer's alerts.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

struct TContato {
    QString NmCtt;
    QString CpfCtt;
    QString FoneFixo;
    QString FoneCel;
    QString Email;
};

struct TSoftwareHouseCollectionItem {
    QString CnpjSoftHouse;
    QString NmRazao;
    QString NmCont;
    QString Telefone;
    QString email;
};
using TSoftwareHouseCollection = TListaGrupos<TSoftwareHouseCollectionItem>;

// The federative entity of a public body. PossuiNaturezaJuridicaNaRegra is
// never written: it tells whether the group is.
struct TInfoEFR {
    TtpSimNao ideEFR = TtpSimNao::tpSim;
    QString cnpjEFR;
    bool PossuiNaturezaJuridicaNaRegra = false;
};

struct TInfoCadastro {
    TpClassTrib ClassTrib{};
    TindEscrituracao indEscrituracao = TindEscrituracao::ieNaoObrig;
    TindDesoneracao indDesoneracao = TindDesoneracao::idNaoAplic;
    TindAcordoIsenMulta indAcordoIsenMulta = TindAcordoIsenMulta::aiSemAcordo;
    TindSitPJ indSitPJ = TindSitPJ::spNormal;
    QString indUniao;
    QDate dtTransfFinsLucr;  // null: none
    QDate dtObito;           // null: none
    QString indPertIRRF;
    TContato Contato;
    TSoftwareHouseCollection SoftwareHouse;
    TInfoEFR infoEFR;
};

// idePeriodo always; infoCadastro and novaValidade made on first touch of
// their getters.
class TinfoContribuinte : public TNovaValidade {
public:
    TidePeriodo idePeriodo;

    TInfoCadastro& infoCadastro() { return infoCadastro_.Get(); }
    bool infoCadastroInst() const { return infoCadastro_.Inst(); }

private:
    TGrupoOpcional<TInfoCadastro> infoCadastro_;
};

class TevtInfoContri : public TReinfEventoTabela {
public:
    using TReinfEventoTabela::TReinfEventoTabela;

    TinfoContribuinte infoContribuinte;

    bool GerarXML() override;

private:
    void gerarInfoCadastro();
};

FIS_REINF_COLECAO(R1000, TevtInfoContri, evtInfoContri)

}  // namespace fiscal::events::reinf
