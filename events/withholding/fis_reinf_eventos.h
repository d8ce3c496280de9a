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
#include <iterator>
#include <memory>
#include <vector>

namespace fiscal::events::reinf {

// The builder of the screen that makes a kind's events from the fiscal
// database; Nenhum for the kinds the screen does not build. SemLinhas: the
// screen offers the kind, and there is nothing of it to look for.
enum class TConstrutorReinf : std::uint8_t { Nenhum, Contribuinte, Servicos, Fechamento, Pagamentos, SemLinhas };

// Every EFD-Reinf kind the component holds, one row each, in the order of
// every walk (generation, signing, validation, the batch, the files):
// X(list, code, collection item, signed root element, schema, caption in
// the screen's event list or nullptr, the screen's builder, the party's
// column of its receipt table or nullptr, receipts found by posting).
// A kind's receipt table is named as its list. A new kind is one row here
// plus its writer (its event class and collection item).
#define FIS_REINF_EVENTOS(X)                                                                                         \
    X(R1000, "R-1000", TR1000CollectionItem, "evtInfoContri", schevtInfoContribuinte,                               \
      "Informações do Contribuinte", Contribuinte, nullptr, false)                                                  \
    X(R1050, "R-1050", TR1050CollectionItem, "evtTabLig", schevt1050TabLig, nullptr, Nenhum, nullptr, false)        \
    X(R1070, "R-1070", TR1070CollectionItem, "evtTabProcesso", schevtTabProcesso,                                   \
      "Tabela de Processos Administrativos/Judiciais", Nenhum, nullptr, false)                                      \
    X(R2010, "R-2010", TR2010CollectionItem, "evtServTom", schevtTomadorServicos,                                   \
      "Retenção Contribuição Previdenciária - Serviços Tomados", Servicos, "CNPJPRESTADOR", false)                   \
    X(R2020, "R-2020", TR2020CollectionItem, "evtServPrest", schevtPrestadorServicos,                               \
      "Retenção Contribuição Previdenciária - Serviços Prestados", Servicos, "NRINSCTOMADOR", false)                \
    X(R2030, "R-2030", TR2030CollectionItem, "evtAssocDespRec", schevtRecursoRecebidoAssociacao,                    \
      "Recursos Recebidos por Associação Desportiva", Nenhum, nullptr, false)                                       \
    X(R2040, "R-2040", TR2040CollectionItem, "evtAssocDespRep", schevtRecursoRepassadoAssociacao,                   \
      "Recursos Repassados para Associação Desportiva", Nenhum, nullptr, false)                                     \
    X(R2050, "R-2050", TR2050CollectionItem, "evtComProd", schevtInfoProdRural,                                     \
      "Comercialização da Produção por Produtor Rural PJ/Agroindústria", Nenhum, nullptr, false)                    \
    X(R2055, "R-2055", TR2055CollectionItem, "evtAqProd", schevtAquisicaoProdRural, nullptr, Nenhum, nullptr, false) \
    X(R2060, "R-2060", TR2060CollectionItem, "evtCPRB", schevtInfoCPRB,                                             \
      "Contribuição Previdenciária sobre a Receita Bruta - CPRB", Nenhum, nullptr, false)                           \
    X(R2070, "R-2070", TR2070CollectionItem, "evtPgtosDivs", schevtPgtosDivs,                                       \
      "Retenções na Fonte - IR, CSLL, Cofins, PIS/PASEP", Nenhum, nullptr, false)                                   \
    X(R2098, "R-2098", TR2098CollectionItem, "evtReabreEvPer", schevtReabreEvPer,                                   \
      "Reabertura dos Eventos Periódicos", Fechamento, nullptr, false)                                              \
    X(R2099, "R-2099", TR2099CollectionItem, "evtFechaEvPer", schevtFechamento,                                     \
      "Fechamento dos Eventos Periódicos", Fechamento, nullptr, false)                                              \
    X(R3010, "R-3010", TR3010CollectionItem, "evtEspDesportivo", schevtEspDesportivo,                               \
      "Receita de Espetáculo Desportivo", Nenhum, nullptr, false)                                                   \
    X(R4010, "R-4010", TR4010CollectionItem, "evtRetPF", schevt4010PagtoBeneficiarioPF,                             \
      "Pagamentos/Créditos a Beneficiário Pessoa Física", Pagamentos, "CPFBENEF", true)                             \
    X(R4020, "R-4020", TR4020CollectionItem, "evtRetPJ", schevt4020PagtoBeneficiarioPJ,                             \
      "Pagamentos/Créditos a Beneficiário Pessoa Jurídica", Pagamentos, "CNPJBENEF", true)                          \
    X(R4040, "R-4040", TR4040CollectionItem, "evtBenefNId", schevt4040PagtoBenefNaoIdentificado,                    \
      "Pagamentos/Créditos a Beneficiários Não Identificados", Nenhum, nullptr, false)                              \
    X(R4080, "R-4080", TR4080CollectionItem, "evtRetRec", schevt4080RetencaoRecebimento,                            \
      "Retenção no Recebimento", SemLinhas, nullptr, false)                                                         \
    X(R4099, "R-4099", TR4099CollectionItem, "evtFech", schevt4099FechamentoDirf,                                   \
      "Fechamento/Reabertura dos Eventos da Série R-4000", Fechamento, nullptr, false)                              \
    X(R9000, "R-9000", TR9000CollectionItem, "evtExclusao", schevtExclusao, "Exclusão de Eventos", Nenhum, nullptr, \
      false)

// The event class each kind's list holds, from the rows.
template <TTipoEvento Tipo>
struct TItemDoTipo;
#define FIS_REINF_ITEM_DO_TIPO(K, C, I, ...) \
    template <>                              \
    struct TItemDoTipo<TTipoEvento::te##K> { \
        using Item = I;                      \
    };
FIS_REINF_EVENTOS(FIS_REINF_ITEM_DO_TIPO)
#undef FIS_REINF_ITEM_DO_TIPO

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

// A kind's row: its list's name ("R2010"), kind, code ("R-2010"), the root
// element signed, the schema validated against, the caption ("R-2010 - ...",
// empty for the kinds the screen does not list), the screen's builder and
// the party's column of its receipt table (nullptr: none).
struct TTipoListaReinf {
    const char* nome;
    TTipoEvento tipo;
    const char* codigo;
    const char* raiz;
    TReinfSchema schema;
    const char* legenda;
    TConstrutorReinf construtor;
    const char* colunaRecibo;
    bool reciboPorLancamento;

    // "R-2010 - Retenção ...", or empty.
    QString Legenda() const
    {
        return legenda ? QString::fromUtf8(codigo) + QStringLiteral(" - ") + QString::fromUtf8(legenda) : QString();
    }
};
#define FIS_REINF_LINHA(K, C, I, R, S, L, B, D, P) \
    TTipoListaReinf{#K, TTipoEvento::te##K, C, R, TReinfSchema::S, L, TConstrutorReinf::B, D, P},
inline constexpr TTipoListaReinf kTiposListaReinf[] = {FIS_REINF_EVENTOS(FIS_REINF_LINHA)};
#undef FIS_REINF_LINHA
inline constexpr int kListasReinf = static_cast<int>(std::size(kTiposListaReinf));
static_assert(kListasReinf == 20);

// The row of a kind, or of a code ("R-2010"); nullptr for none.
const TTipoListaReinf* LinhaTipoReinf(TTipoEvento tipo);
const TTipoListaReinf* LinhaTipoReinf(const QString& codigo);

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
#define FIS_REINF_ACESSO(K, ...) \
    TListaDoTipo<TTipoEvento::te##K>& K() { return Lista<TTipoEvento::te##K>(); }
    FIS_REINF_EVENTOS(FIS_REINF_ACESSO)
#undef FIS_REINF_ACESSO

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
