#pragma once
// The owning lists of the EFD-Contribuições registers and the key index of
// their lookups.

#include "fis_epc_blocos.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fiscal::sped {

// The one error of an index outside a list, whatever the list.
[[noreturn]] void FisIndiceForaDaLista(int Index);

// The registers of one type in insertion order; the list owns them, and a
// reference from New or GetItem stays valid while the item is in the list.
template <typename R>
class TFisRegistroList {
public:
    TFisRegistroList() = default;
    TFisRegistroList(const TFisRegistroList&) = delete;
    TFisRegistroList& operator=(const TFisRegistroList&) = delete;

    int Count() const { return static_cast<int>(FItens.size()); }
    bool IsEmpty() const { return FItens.empty(); }

    // Creates a register (its own lists and single children with it),
    // appends it and returns it for the caller to fill.
    R& New()
    {
        FItens.push_back(std::make_unique<R>());
        return *FItens.back();
    }

    R& GetItem(int Index) const
    {
        if (Index < 0 || Index >= Count()) FisIndiceForaDaLista(Index);
        return *FItens[static_cast<std::size_t>(Index)];
    }
    R& operator[](int Index) const { return GetItem(Index); }
    // Replaces the item at Index; the old one is freed.
    void SetItem(int Index, std::unique_ptr<R> Value)
    {
        if (Index < 0 || Index >= Count() || !Value) FisIndiceForaDaLista(Index);
        FItens[static_cast<std::size_t>(Index)] = std::move(Value);
        ++FAlteracoes;
    }
    // The most recently added register; an empty list gives the index error.
    R& Last() const { return GetItem(Count() - 1); }

    void Clear()
    {
        FItens.clear();
        ++FAlteracoes;
    }

    // Counts the changes other than appending, so that an index over the
    // list knows when to start again.
    std::uint64_t Alteracoes() const { return FAlteracoes; }

private:
    std::vector<std::unique_ptr<R>> FItens;
    std::uint64_t FAlteracoes = 0;
};

// The keys of a list's items. At each lookup it takes in the items appended
// since the previous one, because the caller sets an item's key after New
// returns; a list that was cleared or had an item replaced is indexed again.
template <typename R>
class TFisIndiceChave {
public:
    explicit TFisIndiceChave(std::function<QString(const R&)> chave) : FChave(std::move(chave)) {}

    bool Contem(const TFisRegistroList<R>& lista, const QString& valor)
    {
        if (lista.Alteracoes() != FAlteracoes || lista.Count() < FIndexados) {
            FChaves.clear();
            FIndexados = 0;
            FAlteracoes = lista.Alteracoes();
        }
        for (; FIndexados < lista.Count(); ++FIndexados) FChaves.insert(FChave(lista.GetItem(FIndexados)));
        return FChaves.contains(valor);
    }

private:
    std::function<QString(const R&)> FChave;
    QSet<QString> FChaves;
    int FIndexados = 0;
    std::uint64_t FAlteracoes = 0;
};

}  // namespace fiscal::sped
