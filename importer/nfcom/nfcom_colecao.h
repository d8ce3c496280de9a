#pragma once
// The collections of an NFCom document (items, additional terminals,
// destination-state shares, processes, authorised parties): ordered lists
// that own their items. An item keeps its place in memory while the list
// grows, so the reader may fill an item after appending the next.

#include "nfcom_tipos.h"

#include <memory>
#include <vector>

namespace fiscal::nfcom {

template <typename T>
class Colecao {
public:
    Colecao() = default;
    // A copy holds copies of the items: no item is ever shared.
    Colecao(const Colecao& outra) { *this = outra; }
    Colecao& operator=(const Colecao& outra)
    {
        if (this == &outra) return *this;
        std::vector<std::unique_ptr<T>> copias;
        copias.reserve(outra.itens_.size());
        for (const auto& item : outra.itens_) copias.push_back(std::make_unique<T>(*item));
        itens_ = std::move(copias);
        return *this;
    }
    Colecao(Colecao&&) noexcept = default;
    Colecao& operator=(Colecao&&) noexcept = default;

    // A new empty item at the end.
    T& New() { return *itens_.emplace_back(std::make_unique<T>()); }

    // The item at Index, from 0; any other position throws ErroIndiceLista.
    T& Items(int Index) { return *itens_[posicao(Index)]; }
    const T& Items(int Index) const { return *itens_[posicao(Index)]; }

    int Count() const { return static_cast<int>(itens_.size()); }
    void Clear() { itens_.clear(); }

    // Equal when they hold equal items in the same order.
    bool operator==(const Colecao& outra) const
    {
        if (itens_.size() != outra.itens_.size()) return false;
        for (std::size_t i = 0; i < itens_.size(); ++i)
            if (!(*itens_[i] == *outra.itens_[i])) return false;
        return true;
    }

private:
    std::size_t posicao(int Index) const
    {
        if (Index < 0 || Index >= Count()) throw ErroIndiceLista(Index);
        return static_cast<std::size_t>(Index);
    }

    std::vector<std::unique_ptr<T>> itens_;
};

}  // namespace fiscal::nfcom
