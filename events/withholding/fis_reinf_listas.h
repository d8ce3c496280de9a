#pragma once
// The repeated groups of the withholding events: each item of a list as one group, in list order, with its rows and
// whatever the event writes inside it; a list longer than the layout takes
// is still written whole, and one alert names the most items the layout
// allows.
#include "fis_gerador.h"
#include "fis_quillon_gerar_grupos.h"
#include "fis_reinf_evento.h"
#include "fis_reinf_grupos.h"

#include <QString>

#include <span>

namespace fiscal::events::reinf {

// A repeated group: its element, the most items the layout takes and the
// list's name in the alert.
template <typename Item>
struct TRepeticao {
    const char* tag;
    int maximo;
    const char* descricao;
    std::span<const TCampoReinf<Item>> campos;
};

// The rows may be those of a part the items share (Linha, a base of Item).
template <typename Item, typename Linha, typename Filhos>
void EscreverLista(TGerador& g, TVersaoReinf versao, const TListaGrupos<Item>& lista, const TRepeticao<Linha>& r,
                   Filhos&& filhos)
{
    const QString tag = QString::fromLatin1(r.tag);
    for (int i = 0; i < lista.Count(); ++i) {
        const Item& item = lista.Items(i);
        g.wGrupo(tag);
        EscreverCampos<Linha, TVersaoReinf>(g, versao, item, r.campos);
        filhos(item);
        g.wGrupo(QStringLiteral("/") + tag);
    }
    if (lista.Count() > r.maximo)
        g.wAlerta(QString(), tag, QString::fromUtf8(r.descricao), kMsgOcorrenciasMaior + QString::number(r.maximo));
}

template <typename Item, typename Linha>
void EscreverLista(TGerador& g, TVersaoReinf versao, const TListaGrupos<Item>& lista, const TRepeticao<Linha>& r)
{
    EscreverLista(g, versao, lista, r, [](const Item&) {});
}

}  // namespace fiscal::events::reinf
