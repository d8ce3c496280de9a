/*
 * Holds one event factory per row of the kinds table and uses it to build the event each
 * collection item owns. Registering swaps a slot and returns the old factory; creating reads the
 * slot at that moment, so a later registration changes only the items made after it. A kind
 * without a row throws either way.
 */
#include "fis_quillon_eventos_colecao.h"

#include "fis_quillon_exception.h"

#include <array>

namespace fiscal::events {

namespace {

// One factory per row of the kinds table; an empty one means the event
// base. The payroll library fills it once, on the screens' thread.
std::array<TFabricaEvento, kQuantidadeEventosContainers>& fabricas()
{
    static std::array<TFabricaEvento, kQuantidadeEventosContainers> f;
    return f;
}

std::size_t posicao(TTipoEvento tipo)
{
    const TLinhaEventoContainer* linha = LinhaEventoContainer(tipo);
    if (!linha)
        throw EFisException(QStringLiteral("Nenhum contêiner guarda eventos do tipo %1.").arg(TipoEventoToStr(tipo)));
    // Pointer distance inside the table is the slot index: teS1010, the third row, gives 2.
    return static_cast<std::size_t>(linha - kEventosContainers);
}

}  // namespace

TFabricaEvento RegistrarEvento(TTipoEvento tipo, TFabricaEvento fabrica)
{
    TFabricaEvento& atual = fabricas()[posicao(tipo)];
    TFabricaEvento anterior = std::move(atual);
    atual = std::move(fabrica);
    return anterior;
}

std::unique_ptr<TQuillonEvento> CriarEvento(TTipoEvento tipo, TFisQuillon* AOwner)
{
    const TFabricaEvento& fabrica = fabricas()[posicao(tipo)];
    return fabrica ? fabrica(AOwner) : std::make_unique<TQuillonEvento>(AOwner);
}

TQuillonCollectionItem::TQuillonCollectionItem(TFisQuillon* AOwner, TTipoEvento tipo)
    : tipo_(tipo), evento_(CriarEvento(tipo, AOwner))
{
    // A registered factory may itself return null; throwing here lets Evento() dereference
    // unchecked.
    if (!evento_)
        throw EFisException(QStringLiteral("Nenhum evento foi criado para o tipo %1.").arg(TipoEventoToStr(tipo)));
}

void TQuillonCollectionItem::classeInesperada() const
{
    throw EFisException(
        QStringLiteral("O evento do tipo %1 não é da classe esperada.").arg(TipoEventoToStr(tipo_)));
}

}  // namespace fiscal::events
