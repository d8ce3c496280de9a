#pragma once
// The groups that the withholding return messages share: the status of a
// batch or event with its list of occurrences. The lists own their items:
// an item lives until its list is cleared or freed.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace fiscal::events::reinf {

// An owning list of return items. New (and Add, the same) appends an empty
// item and hands it back; Items reads and writes the item at a position.
template <typename Item>
class TListaDona {
public:
    TListaDona() = default;
    TListaDona(const TListaDona&) = delete;
    TListaDona& operator=(const TListaDona&) = delete;

    Item& New()
    {
        itens_.push_back(std::make_unique<Item>());
        return *itens_.back();
    }
    Item& Add() { return New(); }
    Item& Items(int indice) { return *itens_.at(static_cast<std::size_t>(indice)); }
    const Item& Items(int indice) const { return *itens_.at(static_cast<std::size_t>(indice)); }
    int Count() const { return static_cast<int>(itens_.size()); }
    void Clear() { itens_.clear(); }

private:
    std::vector<std::unique_ptr<Item>> itens_;
};

struct TregOcorrsCollectionItem {
    int tpOcorr = 0;
    QString localErroAviso;
    QString codResp;
    QString dscResp;
};
using TregOcorrsCollection = TListaDona<TregOcorrsCollectionItem>;

struct TideStatus {
    QString cdRetorno;
    QString descRetorno;
    TregOcorrsCollection regOcorrs;
};

struct TOcorrenciasCollectionItem {
    int Codigo = 0;
    // The code as the answer spells it: the 2.x codes are texts ("MS0017").
    QString CodigoTexto;
    QString Descricao;
    std::uint8_t Tipo = 0;
    QString Localizacao;
};
using TOcorrenciasCollection = TListaDona<TOcorrenciasCollectionItem>;

struct TStatus {
    int cdStatus = 0;
    QString descRetorno;
    TOcorrenciasCollection Ocorrencias;
};

}  // namespace fiscal::events::reinf
