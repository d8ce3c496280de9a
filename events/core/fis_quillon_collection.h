#pragma once
// The owning lists of the events engine: the lists of the shared groups and
// the event collections of the containers. A list frees its items with
// itself, and items keep the order they were added in.
#include "fis_quillon_exception.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace fiscal::events {

class TFisQuillon;

// An ordered list that owns its items. The derived lists offer New and Add,
// or only the one their users call.
template <typename Item>
class TFisObjectList {
public:
    TFisObjectList() = default;
    TFisObjectList(const TFisObjectList&) = delete;
    TFisObjectList& operator=(const TFisObjectList&) = delete;
    virtual ~TFisObjectList() = default;

    int Count() const { return static_cast<int>(itens_.size()); }
    bool Empty() const { return itens_.empty(); }

    Item& GetItem(int Index) { return *itens_[indice(Index)]; }
    const Item& GetItem(int Index) const { return *itens_[indice(Index)]; }
    Item& Items(int Index) { return GetItem(Index); }
    const Item& Items(int Index) const { return GetItem(Index); }
    Item& operator[](int Index) { return GetItem(Index); }
    const Item& operator[](int Index) const { return GetItem(Index); }
    // Puts an item in the place of another, which is freed.
    void SetItem(int Index, std::unique_ptr<Item> Value) { itens_[indice(Index)] = std::move(Value); }

    // Frees the item and closes the gap.
    void Delete(int Index) { itens_.erase(itens_.begin() + static_cast<std::ptrdiff_t>(indice(Index))); }
    void Clear() { itens_.clear(); }

    // For range-based for, giving the items themselves.
    template <typename It, typename Ref>
    class Iterador {
    public:
        explicit Iterador(It it) : it_(it) {}
        Ref operator*() const { return **it_; }
        Iterador& operator++()
        {
            ++it_;
            return *this;
        }
        bool operator!=(const Iterador& o) const { return it_ != o.it_; }

    private:
        It it_;
    };
    auto begin() { return Iterador<typename Lista::iterator, Item&>(itens_.begin()); }
    auto end() { return Iterador<typename Lista::iterator, Item&>(itens_.end()); }
    auto begin() const { return Iterador<typename Lista::const_iterator, const Item&>(itens_.begin()); }
    auto end() const { return Iterador<typename Lista::const_iterator, const Item&>(itens_.end()); }

protected:
    using Lista = std::vector<std::unique_ptr<Item>>;

    Item& Anexar(std::unique_ptr<Item> item)
    {
        itens_.push_back(std::move(item));
        return *itens_.back();
    }

private:
    std::size_t indice(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EFisException(QStringLiteral("Índice de lista fora dos limites: %1").arg(Index));
        return static_cast<std::size_t>(Index);
    }

    Lista itens_;
};

// The usual list of a shared group: New creates an item with its initial
// values, appends and returns it; Add does the same.
template <typename Item>
class TListaQuillon : public TFisObjectList<Item> {
public:
    Item& New() { return this->Anexar(std::make_unique<Item>()); }
    Item& Add() { return New(); }
};

// The base of the event collections of the containers: it remembers the
// component its events belong to, and every item is created for it.
template <typename Item>
class TQuillonCollection : public TFisObjectList<Item> {
public:
    explicit TQuillonCollection(TFisQuillon* AOwner) : owner_(AOwner) {}

    TFisQuillon* Owner() const { return owner_; }

    Item& New() { return this->Anexar(std::make_unique<Item>(owner_)); }
    Item& Add() { return New(); }

private:
    TFisQuillon* owner_;
};

}  // namespace fiscal::events
