#pragma once
// The four containers of a component's payroll events, one per group of
// the government's layout: initial events (S-1000, S-1005), tables (S-1010
// to S-1080), non-periodic events (S-2190 to S-3500) and periodic events
// (S-1200 to S-1300). Each holds one collection per kind of the kinds table
// and runs every operation over its events collection by collection, in the
// table's order, and by index within a collection. An operation stops at
// the first event whose step throws and lets the error pass: the events
// before it keep what was done to them, those after it are not touched.

#include "fis_quillon_eventos_colecao.h"

#include <memory>
#include <vector>

namespace fiscal::events {

// One event file written, as the generated-files list keeps it.
struct TGeradosCollectionItem {
    TTipoEvento TipoEvento = TTipoEvento::teNaoIdentificado;
    // The file written, without ".xml".
    QString PathNome;
    // The digits of the event's Id.
    QString idEvento;
    QString XML;
};

class TGeradosCollection : public TListaQuillon<TGeradosCollectionItem> {};

class TContainerEventosQuillon {
public:
    TContainerEventosQuillon(const TContainerEventosQuillon&) = delete;
    TContainerEventosQuillon& operator=(const TContainerEventosQuillon&) = delete;
    virtual ~TContainerEventosQuillon() = default;

    // Empties every collection, freeing the items and their events.
    void Clear();
    // The events of all the collections.
    int Count() const;
    // Each event writes its XML (the event base's GerarXML leaves a
    // taken-in text as it is).
    void Gerar();
    // Each event's XML is signed with its kind's signing element and stored
    // back. A text already signed is kept as it is: signed again it would
    // carry two signatures, which no schema accepts.
    void Assinar();
    // Each event is validated against its kind's schema.
    void Validar();
    // Each event is written to the events folder of the employer and date
    // and added to the component's generated-files list: the Id's digits,
    // "-", the kind's code, "-" and the index within its collection, ".xml".
    void SaveToFiles();
    // Takes the text in when its kind, detected for the configured layout,
    // is one of this container's; any other text is left without a message.
    // True when the container holds an event afterwards.
    bool LoadFromString(const QString& AXMLString);
    // As LoadFromString, but true only when this text was taken. A text
    // that fails to sign, validate or be read back (its kind's reader
    // answering Falhou) throws, and its item stays in its collection,
    // holding the text.
    bool Tomar(const QString& AXMLString);

    // The collections, in the order of every operation.
    const std::vector<std::unique_ptr<TQuillonEventoCollection>>& Colecoes() const { return colecoes_; }
    // The collection of a kind; nullptr when this container holds none.
    TQuillonEventoCollection* Colecao(TTipoEvento tipo) const;

    // The folder the events are saved in now: the events folder of the
    // settings' employer and the component's date, ending with "/".
    QString PastaEventos() const;
    // Writes one event as the item at `indice` of its collection into
    // `pasta` and answers its generated-files entry. Only the Id's digits
    // reach the name, so no Id can lead out of the folder.
    static TGeradosCollectionItem SalvarEvento(const QString& pasta, const TQuillonCollectionItem& item, int indice);

protected:
    explicit TContainerEventosQuillon(TFisQuillon* AOwner);
    void adicionar(std::unique_ptr<TQuillonEventoCollection> colecao) { colecoes_.push_back(std::move(colecao)); }
    TFisQuillon* owner() const { return owner_; }

private:
    TFisQuillon* owner_;
    std::vector<std::unique_ptr<TQuillonEventoCollection>> colecoes_;
};

// The container of one group: its collections and properties come from the
// rows of the kinds table that name the group.
template <TContainerQuillon Grupo>
class TContainerDoGrupo : public TContainerEventosQuillon {
public:
    explicit TContainerDoGrupo(TFisQuillon* AOwner) : TContainerEventosQuillon(AOwner)
    {
#define FIS_QUILLON_CRIAR_COLECAO(C, P, K, E, S, L)         \
    if constexpr (TContainerQuillon::C == Grupo)            \
        adicionar(std::make_unique<T##P##Collection>(AOwner));
        FIS_QUILLON_EVENTOS_CONTAINERS(FIS_QUILLON_CRIAR_COLECAO)
#undef FIS_QUILLON_CRIAR_COLECAO
    }

#define FIS_QUILLON_PROPRIEDADE(C, P, K, E, S, L)                              \
    T##P##Collection& P() requires(TContainerQuillon::C == Grupo)              \
    {                                                                          \
        return static_cast<T##P##Collection&>(*Colecao(TTipoEvento::K));       \
    }
    FIS_QUILLON_EVENTOS_CONTAINERS(FIS_QUILLON_PROPRIEDADE)
#undef FIS_QUILLON_PROPRIEDADE
};

class TIniciais : public TContainerDoGrupo<TContainerQuillon::Iniciais> {
public:
    using TContainerDoGrupo::TContainerDoGrupo;
};
class TTabelas : public TContainerDoGrupo<TContainerQuillon::Tabelas> {
public:
    using TContainerDoGrupo::TContainerDoGrupo;
};
class TNaoPeriodicos : public TContainerDoGrupo<TContainerQuillon::NaoPeriodicos> {
public:
    using TContainerDoGrupo::TContainerDoGrupo;
};
class TPeriodicos : public TContainerDoGrupo<TContainerQuillon::Periodicos> {
public:
    using TContainerDoGrupo::TContainerDoGrupo;
};

}  // namespace fiscal::events
