#pragma once
// The smallest official withholding tree, the R-9000 exclusion (ideEvento,
// ideContri, infoExclusao), written through the event base, so that the
// base's documents are checked against an official schema. Falha, when
// set, runs inside the writer after the identification.
#include "fis_reinf_evento.h"

#include <QString>

#include <functional>

namespace fiscal::test {

struct TInfoExclusaoTeste {
    QString tpEvento = QStringLiteral("R-1000");
    QString nrRecEvt = QStringLiteral("12345-01-2024-0001-1");
    QString perApur = QStringLiteral("2024-02");
};

class TevtExclusaoTeste : public events::reinf::TReinfEvento {
public:
    using events::reinf::TReinfEvento::TReinfEvento;

    events::reinf::TIdeEvento ideEvento;
    events::reinf::TideContri ideContri;
    bool ComInfoExclusao = true;
    TInfoExclusaoTeste infoExclusao;
    std::function<void()> Falha;

    bool GerarXML() override
    {
        return GerarDocumento(events::reinf::TReinfSchema::schevtExclusao, QStringLiteral("evtExclusao"), ideContri,
                              [this] {
                                  GerarIdeEvento(ideEvento);
                                  GerarIdeContri(ideContri);
                                  if (Falha)
                                      Falha();
                                  if (ComInfoExclusao)
                                      EscreverGrupo<TInfoExclusaoTeste>(QStringLiteral("infoExclusao"), infoExclusao,
                                                                        kInfoExclusao);
                              });
    }

private:
    using G = TInfoExclusaoTeste;
    static constexpr events::reinf::TCampoReinf<G> kInfoExclusao[] = {
        {events::TFisTipoCampo::tcStr, "tpEvento", 6, 6, 1, [](const G& x) -> events::TFisValor { return x.tpEvento; }},
        {events::TFisTipoCampo::tcStr, "nrRecEvt", 1, 52, 1, [](const G& x) -> events::TFisValor { return x.nrRecEvt; }},
        {events::TFisTipoCampo::tcStr, "perApur", 7, 7, 1, [](const G& x) -> events::TFisValor { return x.perApur; }},
    };
};

// The items and the collection of the test kind.
using TExclusaoTesteItem = events::reinf::TReinfCollectionItem<TevtExclusaoTeste, events::reinf::TTipoEvento::teR9000>;
using TExclusaoTesteCollection = events::reinf::TReinfCollectionDe<TExclusaoTesteItem>;

}  // namespace fiscal::test
