#pragma once
// The groups every EFD-Reinf event shares (its Id, the contributor, the
// identification of the event and of the validity period), the pieces the
// event trees are made of (optional groups created on first touch, owning
// lists) and the collections through which the component owns its events.
#include "fis_reinf_comum.h"
#include "fis_reinf_conversao.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace fiscal::events::reinf {

class TFisReinf;

// The base of every event: its 36-character Id and the sequence part a new
// Id is made with (0: the component's next one).
class TReinf {
public:
    virtual ~TReinf() = default;
    QString Id;
    int Sequencial = 0;
};

struct TInscricao {
    TtpInsc TpInsc = TtpInsc::tiCNPJ;
    QString NrInsc;
};

struct TinfoComplContri {
    QString natJur;
};

// The contributor. OrgaoPublico is carried and never written.
struct TideContri : TInscricao {
    bool OrgaoPublico = false;
    TinfoComplContri infoComplContri;
};

struct TIdeEvento {
    TprocEmi ProcEmi = TprocEmi::peNenhum;
    QString VerProc;
};

struct TIdeEvento2 : TIdeEvento {
    TIndRetificacao indRetif = TIndRetificacao::trOriginal;
    QString NrRecibo;
    QString perApur;  // "yyyy-mm"
};

struct TIdeEvento3 : TIdeEvento {
    TIndRetificacao indRetif = TIndRetificacao::trOriginal;
    QString NrRecibo;
    QDate dtApuracao;  // null: none
};

struct TidePeriodo {
    QString IniValid;  // "yyyy-mm"
    QString FimValid;
};

// Read back from returns and batches.
struct TIdeEvento1 {
    QString perApur;
};
struct TideContrib : TInscricao {};
struct TIdeTransmissor {
    QString IdTransmissor;
};

// An optional group: absent until its owner's getter touches it, which
// creates it; Inst tells whether it exists, and the writers leave out the
// groups that do not.
template <typename G>
class TGrupoOpcional {
public:
    TGrupoOpcional() = default;
    TGrupoOpcional(const TGrupoOpcional&) = delete;
    TGrupoOpcional& operator=(const TGrupoOpcional&) = delete;

    G& Get()
    {
        if (!grupo_)
            grupo_ = std::make_unique<G>();
        return *grupo_;
    }
    bool Inst() const { return grupo_ != nullptr; }
    // The group for writing; only after Inst said it exists.
    const G& Existente() const { return *grupo_; }

private:
    std::unique_ptr<G> grupo_;
};

// A repeated group: an owning list with New, Add and Items.
template <typename Item>
using TListaGrupos = TListaDona<Item>;

// The base of the event collections: the component they belong to.
class TReinfCollection {
public:
    explicit TReinfCollection(TFisReinf* AFisReinf) : FFisReinf(AFisReinf) {}
    TReinfCollection(const TReinfCollection&) = delete;
    TReinfCollection& operator=(const TReinfCollection&) = delete;
    virtual ~TReinfCollection() = default;

    TFisReinf* FisReinf() const { return FFisReinf; }
    virtual int Count() const = 0;
    virtual void Clear() = 0;

protected:
    TFisReinf* FFisReinf;
};

// The item of one kind: its kind and the event it owns, made with the
// component when the item is made and freed with it. Each kind names its
// item after the event's root element (evtServTom ...) over Evento().
template <typename E, TTipoEvento Tipo>
class TReinfCollectionItem {
public:
    explicit TReinfCollectionItem(TFisReinf* AFisReinf) : evento_(std::make_unique<E>(AFisReinf)) {}
    TReinfCollectionItem(const TReinfCollectionItem&) = delete;
    TReinfCollectionItem& operator=(const TReinfCollectionItem&) = delete;
    virtual ~TReinfCollectionItem() = default;

    TTipoEvento TipoEvento = Tipo;
    E& Evento() { return *evento_; }
    const E& Evento() const { return *evento_; }

private:
    std::unique_ptr<E> evento_;
};

// The collection of one kind: New makes an item with the component, appends
// it and hands it back; Add is the same; Items reads and writes by position.
template <typename Item>
class TReinfCollectionDe : public TReinfCollection {
public:
    using TReinfCollection::TReinfCollection;

    Item& New()
    {
        itens_.push_back(std::make_unique<Item>(FFisReinf));
        return *itens_.back();
    }
    Item& Add() { return New(); }
    Item& Items(int indice) { return *itens_.at(static_cast<std::size_t>(indice)); }
    const Item& Items(int indice) const { return *itens_.at(static_cast<std::size_t>(indice)); }
    // Puts an item in place of the one at a position, freeing that one.
    void SetItems(int indice, std::unique_ptr<Item> item) { itens_.at(static_cast<std::size_t>(indice)) = std::move(item); }
    int Count() const override { return static_cast<int>(itens_.size()); }
    void Clear() override { itens_.clear(); }

private:
    std::vector<std::unique_ptr<Item>> itens_;
};

// The item and the collection of kind K ("R2010"), whose event E is read
// under the name of its root element, acesso (evtServTom). Each writer's
// header states its kinds with it.
#define FIS_REINF_COLECAO(K, E, acesso)                                          \
    class T##K##CollectionItem : public TReinfCollectionItem<E, TTipoEvento::te##K> { \
    public:                                                                      \
        using TReinfCollectionItem::TReinfCollectionItem;                       \
        E& acesso() { return Evento(); }                                         \
        const E& acesso() const { return Evento(); }                             \
    };                                                                           \
    using T##K##Collection = TReinfCollectionDe<T##K##CollectionItem>;

}  // namespace fiscal::events::reinf
