#pragma once
// The totalizers the government returns with a processed batch (S-5001,
// S-5002, S-5011, S-5012) are held through IEventoQuillon: the answer
// readers keep one shared reference per totalizer and drop it with the
// totalizer's record. The payroll events library gives each of the four
// kinds its reader class; until it does, a kind gets a totalizer that only
// keeps its document.

#include "fis_quillon_versoes.h"

#include <QString>

#include <functional>
#include <memory>

namespace fiscal::events {

class IEventoQuillon {
public:
    virtual ~IEventoQuillon() = default;

    // The totalizer document held.
    virtual QString GetXml() const = 0;
    // Gives the document: a text that differs from the one held is stored
    // and read at once; the same text again is not read twice.
    virtual void SetXml(const QString& AXml) = 0;
    virtual TTipoEvento GetTipoEvento() const = 0;
    // The implementing object itself, as the class its kind was given;
    // nullptr for another class.
    template <typename T>
    T* GetEvento()
    {
        return dynamic_cast<T*>(this);
    }
};

// The common part of the totalizer classes: the kind, the document held and
// the rule of SetXml. A class reads its fields in LerXML, which runs each
// time a new text is stored; here it reads nothing.
class TTotalizadorQuillon : public IEventoQuillon {
public:
    explicit TTotalizadorQuillon(TTipoEvento tipo) : tipo_(tipo) {}

    QString GetXml() const override { return xml_; }
    void SetXml(const QString& AXml) override;
    TTipoEvento GetTipoEvento() const override { return tipo_; }

protected:
    virtual void LerXML() {}

private:
    TTipoEvento tipo_;
    QString xml_;
};

using TFabricaTotalizador = std::function<std::shared_ptr<IEventoQuillon>()>;

// Whether the kind is one of the four totalizers.
bool EhTotalizador(TTipoEvento tipo);
// Gives a totalizer kind its reader class; answers the factory it replaces
// (empty when the kind had the plain holder). An empty factory puts the
// plain holder back. Any other kind throws EFisException.
TFabricaTotalizador RegistrarTotalizador(TTipoEvento tipo, TFabricaTotalizador fabrica);
// A new totalizer of the kind, of the class given for it; nullptr for a
// kind that is no totalizer.
std::shared_ptr<IEventoQuillon> CriarTotalizador(TTipoEvento tipo);

}  // namespace fiscal::events
