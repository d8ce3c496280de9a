#pragma once
// The two table events of the taxpayer's links and lawsuits, each valid
// from a month on and included, changed or deleted: R-1050, an entity
// linked to the taxpayer (an investment fund, a real-estate fund, an
// investment club or a holding company), and R-1070, an administrative or
// judicial process suspending a contribution, with its suspensions and, for
// a judicial one, its court.
//
// Nothing here raises on bad data: sizes, missing required values and long
// lists become alerts of the writer and the document is written whole.
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

// ---- R-1050

struct TideEntLig {
    TtpEntLig tpEntLig = TtpEntLig::telFundoInvestimento;
    QString cnpjLig;
    QString IniValid;  // "yyyy-mm"
    QString FimValid;
};

class TinfoLig : public TNovaValidade {
public:
    TideEntLig ideEntLig;
};

class TevtTabLig : public TReinfEventoTabela {
public:
    using TReinfEventoTabela::TReinfEventoTabela;

    TinfoLig infoLig;

    bool GerarXML() override;
};

// ---- R-1070

struct TinfoSuspCollectionItem {
    // Written only when it reads as a whole number above 0, filled with
    // zeros on the left to 14 characters.
    QString codSusp;
    TindSusp indSusp = TindSusp::siLiminarMandadoSeguranca;
    QDate dtDecisao;
    TtpSimNao indDeposito = TtpSimNao::tpSim;
};
using TinfoSuspCollection = TListaGrupos<TinfoSuspCollectionItem>;

// The court of a judicial process; an administrative one never writes it.
struct TdadosProcJud {
    QString UfVara;
    int codMunic = 0;
    // Filled with zeros on the left to 2 characters up to v1_03_02, to 4
    // from v1_04_00 on; a longer text keeps its first ones.
    QString idVara;
};

struct TideProcesso {
    TtpProc tpProc = TtpProc::tpAdministrativo;
    QString nrProc;
    QString IniValid;  // "yyyy-mm"
    QString FimValid;
    TindAutoria indAutoria = TindAutoria::taContribuinte;
    TinfoSuspCollection infoSusp;
    TdadosProcJud DadosProcJud;
};

class TinfoProcesso : public TNovaValidade {
public:
    TideProcesso ideProcesso;
};

class TevtTabProcesso : public TReinfEventoTabela {
public:
    using TReinfEventoTabela::TReinfEventoTabela;

    TinfoProcesso infoProcesso;

    bool GerarXML() override;

private:
    void gerarIdeProcesso();
};

// ---- The collections the component's container holds

FIS_REINF_COLECAO(R1050, TevtTabLig, evtTabLig)
FIS_REINF_COLECAO(R1070, TevtTabProcesso, evtTabProcesso)

}  // namespace fiscal::events::reinf
