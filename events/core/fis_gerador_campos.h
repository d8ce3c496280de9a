#pragma once
// The row description every event writer spells its groups with: one row
// per element in the layout's order (type, name, sizes, occurrence, where
// the value comes from and, for the elements written only sometimes, when),
// and the one routine that writes a table of rows through the field writer.
// The payroll and the withholding events share it; V is the layout
// enumeration of the family, which the conditions compare.
#include "fis_gerador.h"

#include <QString>

#include <span>

// The rows of a table over the group type G, read from x: FR_C always,
// FR_CS when cond (over x and the family's layout v) holds, FR_V from the
// layout desde on. Both families spell their tables with these, in their
// .cpp files only; the macros stay defined to the end of the file.
#define FR_C(tipo, tag, mn, mx, oc, expr) {tipo, tag, mn, mx, oc, [](const G& x) -> TFisValor { return expr; }}
#define FR_CS(tipo, tag, mn, mx, oc, expr, cond)                         \
    {tipo, tag, mn, mx, oc, [](const G& x) -> TFisValor { return expr; }, \
     [](const G& x, auto v) -> bool {                                    \
         (void)x;                                                        \
         (void)v;                                                        \
         return cond;                                                    \
     }}
#define FR_V(tipo, tag, mn, mx, oc, expr, desde) FR_CS(tipo, tag, mn, mx, oc, expr, v >= (desde))

// A row of the answers' readers: the element tag read by leitura::leitor
// into the member membro of the group G (TCampoLido of the totals readers).
#define FR_LE(leitor, tag, membro) \
    TCampoLido<G>{tag, [](const fiscal::events::TLeitor& l, const QString& t, G& i) { leitura::leitor(l, t, i.membro); }}

// The table macros of both families, beside their rows. Each names its
// family's row type (TCampoReinf, TRepeticao of the withholding writers,
// TCampoDesc of the payroll groups), which the file expanding it declares.
//
// A row table of the writers' .cpp files: namespace ns holding the rows
// campos over the group type Tipo, spelt with FR_C, FR_CS and FR_V.
#define FR_TABELA(ns, Tipo, ...)                   \
    namespace ns {                                 \
    using G = Tipo;                                \
    const TCampoReinf<G> campos[] = {__VA_ARGS__}; \
    }

// A repeated group's rows over Tipo and its repetition, ns::lista, in one
// place: the element, the most items the layout takes and the alert's name.
#define FR_LISTA(ns, Tipo, tag, maximo, descricao, ...)                  \
    namespace ns {                                                       \
    using G = Tipo;                                                      \
    const TCampoReinf<G> campos[] = {__VA_ARGS__};                       \
    const TRepeticao<G> lista{tag, maximo, descricao, campos};           \
    }

// The groups of a single field.
#define FQ_UM_CAMPO(ns, Tipo, ...)                      \
    namespace ns {                                      \
    using G = Tipo;                                     \
    const TCampoDesc<G> campos[] = {FR_C(__VA_ARGS__)}; \
    }

namespace fiscal::events {

template <typename G, typename V>
struct TCampoDescricao {
    TFisTipoCampo tipo;
    const char* tag;
    int min;
    int max;
    int ocorrencias;
    TFisValor (*valor)(const G&);
    bool (*quando)(const G&, V) = nullptr;
};

// The rows in order, each only when its condition holds.
template <typename G, typename V>
void EscreverCampos(TGerador& g, V versao, const G& grupo, std::span<const TCampoDescricao<G, V>> campos)
{
    for (const auto& c : campos) {
        if (c.quando && !c.quando(grupo, versao))
            continue;
        g.wCampo(c.tipo, QString(), QString::fromLatin1(c.tag), c.min, c.max, c.ocorrencias, c.valor(grupo));
    }
}

// The group's opening tag, its rows and its closing tag.
template <typename G, typename V>
void EscreverGrupo(TGerador& g, V versao, const QString& nome, const G& grupo,
                   std::span<const TCampoDescricao<G, V>> campos)
{
    g.wGrupo(nome);
    EscreverCampos(g, versao, grupo, campos);
    g.wGrupo(QStringLiteral("/") + nome);
}

}  // namespace fiscal::events
