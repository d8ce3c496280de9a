#pragma once
// The events the component holds, one owning list per kind, and the set the
// component works through: generation, signing and validation in a fixed
// order of kinds, and the files the events are saved to.
#include "fis_reinf_evento.h"
#include "fis_reinf_r1000.h"
#include "fis_reinf_r1050_r1070.h"
#include "fis_reinf_r2010_r2020.h"
#include "fis_reinf_r2030_r2060.h"
#include "fis_reinf_r2050_r2055.h"
#include "fis_reinf_r2070.h"
#include "fis_reinf_r2098_r2099.h"
#include "fis_reinf_r3010.h"
#include "fis_reinf_r4010.h"
#include "fis_reinf_r4020_r4099.h"
#include "fis_reinf_r4040_r4080.h"
#include "fis_reinf_r9000.h"

#include <array>
#include <memory>
#include <vector>

namespace fiscal::events::reinf {

// The event class each kind's list holds. A kind whose writer has not
// landed holds the base event, which carries a document taken in with
// SetXML; each writer adds its specialisation here.
template <TTipoEvento Tipo>
struct TItemDoTipo {
    using Item = TReinfCollectionItem<TReinfEvento, Tipo>;
};
template <>
struct TItemDoTipo<TTipoEvento::teR1000> {
    using Item = TR1000CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR1050> {
    using Item = TR1050CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR1070> {
    using Item = TR1070CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2030> {
    using Item = TR2030CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2040> {
    using Item = TR2040CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2050> {
    using Item = TR2050CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2055> {
    using Item = TR2055CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2060> {
    using Item = TR2060CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2070> {
    using Item = TR2070CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2098> {
    using Item = TR2098CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2099> {
    using Item = TR2099CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2010> {
    using Item = TR2010CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR2020> {
    using Item = TR2020CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR4010> {
    using Item = TR4010CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR4020> {
    using Item = TR4020CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR4040> {
    using Item = TR4040CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR4080> {
    using Item = TR4080CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR9000> {
    using Item = TR9000CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR4099> {
    using Item = TR4099CollectionItem;
};
template <>
struct TItemDoTipo<TTipoEvento::teR3010> {
    using Item = TR3010CollectionItem;
};

template <TTipoEvento Tipo>
using TListaDoTipo = TReinfCollectionDe<typename TItemDoTipo<Tipo>::Item>;

// One list as the walks see it, whatever event class it holds.
class TListaEventosReinf {
public:
    virtual ~TListaEventosReinf() = default;
    virtual TReinfCollection& Colecao() = 0;
    virtual TReinfEvento& Evento(int indice) = 0;
    int Count() { return Colecao().Count(); }
};

// The kinds in the order of every walk: the list's name, its kind, the root
// element signed and the schema validated against.
struct TTipoListaReinf {
    const char* nome;
    TTipoEvento tipo;
    const char* raiz;
    TReinfSchema schema;
};
inline constexpr int kListasReinf = 20;
inline constexpr std::array<TTipoListaReinf, kListasReinf> kTiposListaReinf = {{
    {"R1000", TTipoEvento::teR1000, "evtInfoContri", TReinfSchema::schevtInfoContribuinte},
    {"R1050", TTipoEvento::teR1050, "evtTabLig", TReinfSchema::schevt1050TabLig},
    {"R1070", TTipoEvento::teR1070, "evtTabProcesso", TReinfSchema::schevtTabProcesso},
    {"R2010", TTipoEvento::teR2010, "evtServTom", TReinfSchema::schevtTomadorServicos},
    {"R2020", TTipoEvento::teR2020, "evtServPrest", TReinfSchema::schevtPrestadorServicos},
    {"R2030", TTipoEvento::teR2030, "evtAssocDespRec", TReinfSchema::schevtRecursoRecebidoAssociacao},
    {"R2040", TTipoEvento::teR2040, "evtAssocDespRep", TReinfSchema::schevtRecursoRepassadoAssociacao},
    {"R2050", TTipoEvento::teR2050, "evtComProd", TReinfSchema::schevtInfoProdRural},
    {"R2055", TTipoEvento::teR2055, "evtAqProd", TReinfSchema::schevtAquisicaoProdRural},
    {"R2060", TTipoEvento::teR2060, "evtCPRB", TReinfSchema::schevtInfoCPRB},
    {"R2070", TTipoEvento::teR2070, "evtPgtosDivs", TReinfSchema::schevtPgtosDivs},
    {"R2098", TTipoEvento::teR2098, "evtReabreEvPer", TReinfSchema::schevtReabreEvPer},
    {"R2099", TTipoEvento::teR2099, "evtFechaEvPer", TReinfSchema::schevtFechamento},
    {"R3010", TTipoEvento::teR3010, "evtEspDesportivo", TReinfSchema::schevtEspDesportivo},
    {"R4010", TTipoEvento::teR4010, "evtRetPF", TReinfSchema::schevt4010PagtoBeneficiarioPF},
    {"R4020", TTipoEvento::teR4020, "evtRetPJ", TReinfSchema::schevt4020PagtoBeneficiarioPJ},
    {"R4040", TTipoEvento::teR4040, "evtBenefNId", TReinfSchema::schevt4040PagtoBenefNaoIdentificado},
    {"R4080", TTipoEvento::teR4080, "evtRetRec", TReinfSchema::schevt4080RetencaoRecebimento},
    {"R4099", TTipoEvento::teR4099, "evtFech", TReinfSchema::schevt4099FechamentoDirf},
    {"R9000", TTipoEvento::teR9000, "evtExclusao", TReinfSchema::schevtExclusao},
}};

// A kind the layout does not have: R-2070 left the layouts in 2.x, where no
// schema of it exists.
constexpr bool ForaDoLeiaute(TTipoEvento tipo, TVersaoReinf versao)
{
    return tipo == TTipoEvento::teR2070 && versao >= TVersaoReinf::v2_01_01;
}

class TReinfEventos {
public:
    explicit TReinfEventos(TFisReinf* AFisReinf);
    TReinfEventos(const TReinfEventos&) = delete;
    TReinfEventos& operator=(const TReinfEventos&) = delete;

    template <TTipoEvento Tipo>
    TListaDoTipo<Tipo>& Lista()
    {
        return static_cast<TListaDoTipo<Tipo>&>(lista(Tipo).Colecao());
    }
    TR1000Collection& R1000() { return Lista<TTipoEvento::teR1000>(); }
    TR1050Collection& R1050() { return Lista<TTipoEvento::teR1050>(); }
    TR1070Collection& R1070() { return Lista<TTipoEvento::teR1070>(); }
    TR2010Collection& R2010() { return Lista<TTipoEvento::teR2010>(); }
    TR2020Collection& R2020() { return Lista<TTipoEvento::teR2020>(); }
    TR2030Collection& R2030() { return Lista<TTipoEvento::teR2030>(); }
    TR2040Collection& R2040() { return Lista<TTipoEvento::teR2040>(); }
    TR2050Collection& R2050() { return Lista<TTipoEvento::teR2050>(); }
    TR2055Collection& R2055() { return Lista<TTipoEvento::teR2055>(); }
    TR2060Collection& R2060() { return Lista<TTipoEvento::teR2060>(); }
    TR2070Collection& R2070() { return Lista<TTipoEvento::teR2070>(); }
    TR2098Collection& R2098() { return Lista<TTipoEvento::teR2098>(); }
    TR2099Collection& R2099() { return Lista<TTipoEvento::teR2099>(); }
    TR3010Collection& R3010() { return Lista<TTipoEvento::teR3010>(); }
    TR4010Collection& R4010() { return Lista<TTipoEvento::teR4010>(); }
    TR4020Collection& R4020() { return Lista<TTipoEvento::teR4020>(); }
    TR4040Collection& R4040() { return Lista<TTipoEvento::teR4040>(); }
    TR4080Collection& R4080() { return Lista<TTipoEvento::teR4080>(); }
    TR4099Collection& R4099() { return Lista<TTipoEvento::teR4099>(); }
    TR9000Collection& R9000() { return Lista<TTipoEvento::teR9000>(); }

    // The list at a position of the walk order (0 to 19).
    TListaEventosReinf& ListaNaOrdem(int posicao) { return *listas_.at(static_cast<std::size_t>(posicao)); }

    void Clear();
    int Count() const;
    // Each event's own writer, then SetXML with the document written; the
    // base event, holding a document taken in, is left as it is. The first
    // failure stops the walk and passes as it was raised. The events of a
    // kind the layout does not have are passed over, with one line in the
    // component's log; signing, validation and the batch pass them over too.
    void Gerar();
    void Assinar();
    void Validar();

private:
    TListaEventosReinf& lista(TTipoEvento tipo);
    std::array<std::unique_ptr<TListaEventosReinf>, kListasReinf> listas_;
    TFisReinf* fisReinf_;
};

// One event file written: its kind, path without extension, document and
// the digits of its Id.
struct TGeradosCollectionItem {
    TTipoEvento TipoEvento = TTipoEvento::teR1000;
    QString PathNome;
    QString XML;
    QString IdEvento;
};

class TEventos {
public:
    explicit TEventos(TFisReinf* AFisReinf);

    TReinfEventos& ReinfEventos() { return reinfEventos_; }
    // The contributor kind of the settings, taken before each operation.
    TContribuinte TipoContribuinte = TContribuinte::tcPessoaJuridica;
    // The files of the last SaveToFiles.
    std::vector<TGeradosCollectionItem> Gerados;

    void Clear();
    int Count() const { return reinfEventos_.Count(); }
    void Gerar();
    void Assinar();
    void Validar();
    // Gerar, Assinar and Validar, in this order.
    void GerarXMLs();
    // Every event to its own file: in the save folder, else the event-file
    // folder of the contributor and the current day, named after the Id's
    // digits, the kind's code and the position in its list.
    void SaveToFiles();

private:
    void lerTipoContribuinte();
    TFisReinf* fisReinf_;
    TReinfEventos reinfEventos_;
};

}  // namespace fiscal::events::reinf
