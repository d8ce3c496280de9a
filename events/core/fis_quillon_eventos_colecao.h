#pragma once
// What the containers need of the payroll event classes: an item that knows
// its kind and owns its event, the collection of one kind, and the point at
// which the payroll events library gives each kind its event class. A kind
// no class was given for gets the event base, which carries the text it
// takes in and writes nothing of its own: that is all the containers ever
// need of the kinds this system does not fill itself.

#include "fis_quillon_collection.h"
#include "fis_quillon_evento.h"
#include "fis_quillon_eventos_tabela.h"

#include <functional>
#include <memory>

namespace fiscal::events {

using TFabricaEvento = std::function<std::unique_ptr<TQuillonEvento>(TFisQuillon*)>;

// Gives a kind its event class; answers the factory it replaces (empty when
// the kind had the event base), so that a caller can put it back. An empty
// factory gives the kind the event base again. A kind that no container
// holds throws EFisException.
TFabricaEvento RegistrarEvento(TTipoEvento tipo, TFabricaEvento fabrica);
template <typename Evento>
TFabricaEvento RegistrarEvento(TTipoEvento tipo)
{
    return RegistrarEvento(tipo, [](TFisQuillon* dono) { return std::make_unique<Evento>(dono); });
}
// A new event of the kind for the component, of the class given for it.
std::unique_ptr<TQuillonEvento> CriarEvento(TTipoEvento tipo, TFisQuillon* AOwner);

class TQuillonCollectionItem {
public:
    TQuillonCollectionItem(TFisQuillon* AOwner, TTipoEvento tipo);
    TQuillonCollectionItem(const TQuillonCollectionItem&) = delete;
    TQuillonCollectionItem& operator=(const TQuillonCollectionItem&) = delete;

    TTipoEvento TipoEvento() const { return tipo_; }
    TQuillonEvento& Evento() { return *evento_; }
    const TQuillonEvento& Evento() const { return *evento_; }
    // The event as the class the payroll library gave its kind; another
    // class throws EFisException naming the kind.
    template <typename T>
    T& Evento()
    {
        if (auto* e = dynamic_cast<T*>(evento_.get()))
            return *e;
        classeInesperada();
    }

private:
    [[noreturn]] void classeInesperada() const;

    TTipoEvento tipo_;
    std::unique_ptr<TQuillonEvento> evento_;
};

// The collection of one kind: every item it creates carries the kind and an
// event of the kind's class.
class TQuillonEventoCollection : public TQuillonCollection<TQuillonCollectionItem> {
public:
    TQuillonEventoCollection(TFisQuillon* AOwner, const TLinhaEventoContainer& linha)
        : TQuillonCollection(AOwner), linha_(&linha)
    {
    }

    const TLinhaEventoContainer& Linha() const { return *linha_; }
    TTipoEvento TipoEvento() const { return linha_->TipoEvento; }

    TQuillonCollectionItem& New()
    {
        return this->Anexar(std::make_unique<TQuillonCollectionItem>(Owner(), linha_->TipoEvento));
    }
    TQuillonCollectionItem& Add() { return New(); }

private:
    const TLinhaEventoContainer* linha_;
};

// The collection type of one kind, named after it (TS2220Collection).
template <TTipoEvento Tipo>
class TQuillonColecaoDoTipo : public TQuillonEventoCollection {
public:
    explicit TQuillonColecaoDoTipo(TFisQuillon* AOwner) : TQuillonEventoCollection(AOwner, *LinhaEventoContainer(Tipo))
    {
    }
    static_assert(LinhaEventoContainer(Tipo) != nullptr, "no container holds this kind");
};

#define FIS_QUILLON_TIPO_COLECAO(C, P, K, E, S, L) using T##P##Collection = TQuillonColecaoDoTipo<TTipoEvento::K>;
FIS_QUILLON_EVENTOS_CONTAINERS(FIS_QUILLON_TIPO_COLECAO)
#undef FIS_QUILLON_TIPO_COLECAO

}  // namespace fiscal::events
