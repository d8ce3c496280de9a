/*
 * Creates the holder for each totalizer kind, from a registered factory or else the plain holder,
 * and stores and reads the documents given to it. Factories sit in a static array indexed by the
 * kind's place in kTotalizadores. Registering an unknown kind throws, while creating one answers
 * null.
 */
#include "fis_quillon_eventos_totalizador.h"

#include "fis_quillon_exception.h"

#include <array>

namespace fiscal::events {

namespace {

constexpr std::array<TTipoEvento, 4> kTotalizadores{TTipoEvento::teS5001, TTipoEvento::teS5002,
                                                    TTipoEvento::teS5011, TTipoEvento::teS5012};

int posicao(TTipoEvento tipo)
{
    for (std::size_t i = 0; i < kTotalizadores.size(); ++i)
        if (kTotalizadores[i] == tipo)
            return static_cast<int>(i);
    // Minus one must be tested before the value is cast to an index.
    return -1;
}

std::array<TFabricaTotalizador, kTotalizadores.size()>& fabricas()
{
    static std::array<TFabricaTotalizador, kTotalizadores.size()> f;
    return f;
}

}  // namespace

void TTotalizadorQuillon::SetXml(const QString& AXml)
{
    if (AXml == xml_)
        return;
    // Stored before LerXML runs, so an override can read the new text through GetXml().
    xml_ = AXml;
    LerXML();
}

bool EhTotalizador(TTipoEvento tipo) { return posicao(tipo) >= 0; }

TFabricaTotalizador RegistrarTotalizador(TTipoEvento tipo, TFabricaTotalizador fabrica)
{
    const int i = posicao(tipo);
    if (i < 0)
        throw EFisException(QStringLiteral("O tipo %1 não é um totalizador.").arg(TipoEventoToStr(tipo)));
    // Moved out before the slot is overwritten, so the caller can restore it.
    TFabricaTotalizador anterior = std::move(fabricas()[static_cast<std::size_t>(i)]);
    fabricas()[static_cast<std::size_t>(i)] = std::move(fabrica);
    return anterior;
}

std::shared_ptr<IEventoQuillon> CriarTotalizador(TTipoEvento tipo)
{
    const int i = posicao(tipo);
    if (i < 0)
        return nullptr;
    const TFabricaTotalizador& fabrica = fabricas()[static_cast<std::size_t>(i)];
    if (fabrica)
        return fabrica();
    return std::make_shared<TTotalizadorQuillon>(tipo);
}

}  // namespace fiscal::events
