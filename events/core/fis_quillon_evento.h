#pragma once
// The payroll family's name over the shared event base: its layout, its
// namespace (the settings' root element and namespace root, the event's tag
// and the layout), its 36-character Id, and the schema file names of the
// configured layout.

#include "fis_evento.h"
#include "fis_gerador.h"
#include "fis_quillon_versoes.h"

#include <QDateTime>
#include <QString>

#include <exception>

namespace fiscal::events {

class TFisQuillon;

// The payroll family: "Id" in the event element and read back, "ID" in the
// signature's reference, "." for decimals, the text signed as it is and
// saved as it is.
extern const TFamiliaEvento kFamiliaQuillon;

class TQuillonEvento : public TEventoBase {
public:
    // AFisQuillon must be the component; none throws EFisException
    // "Parâmetro AFisQuillon precisa ser do tipo TFisQuillon.".
    explicit TQuillonEvento(TFisQuillon* AFisQuillon);

    // The layout the event is written for, copied from the settings by
    // GerarXML.
    TVersaoQuillon VersaoDF = TVersaoQuillon::veS01_02_00;
    TQuillonSchema schema = TQuillonSchema::schErro;

    // The alerts of the last generation, one a line.
    QString Alertas() const { return Gerador.ListaDeAlertas.join(QStringLiteral("\r\n")); }

    // Each event's writer calls the base first: it copies the layout and
    // the writer options from the settings. The base writes nothing and
    // answers false.
    bool GerarXML() override;

    // The declaration and the root element with the namespace of the event
    // whose namespace tag is Namespace ("evtAdmissao").
    void GerarCabecalho(const QString& Namespace);
    void GerarRodape();
    // The event Id: "ID", the inscription kind, 14 characters of the
    // employer (its letters and digits: an alphanumeric CNPJ keeps its
    // letters), the emission as yyyyMMddhhmmss and 5 digits of sequence. An
    // Id of 36 characters already held is kept.
    QString GerarChaveQuillon(const QDateTime& emissao, const QString& CNPJF, int sequencial);

    // Validates XMLAssinado against the schema of Schema for the configured
    // layout; a failure throws EFisQuillonException and is kept in
    // ErroValidacao and ErroValidacaoCompleto.
    void Validar(TQuillonSchema Schema);

protected:
    TFisQuillon& FisQuillon() const { return *fisQuillon_; }
    QString ElementoRaiz() const override;
    // A text taken in unsigned is signed as the event it holds, its Id read
    // and validated against that event's schema.
    void AssinarTexto() override;

    // What every event's GerarXML does, in this order: the base step, a
    // fresh writer, the Id from the context's clock, the employer's
    // inscription and Sequencial, the head, the event element (Elemento with
    // its Id), the groups Grupos writes, the closing tags and the foot; then
    // XML holds the writer's text. Any failure throws EFisException with
    // MensagemFalhaGeracao and leaves XML as it was. True when the writer
    // holds text.
    template <typename Grupos>
    bool GerarDocumento(const QString& Namespace, const QString& Elemento, const QString& Inscricao, Grupos&& grupos)
    {
        try {
            TQuillonEvento::GerarXML();
            Gerador.Iniciar();
            Id = GerarChaveQuillon(Contexto().Agora(), Inscricao, Sequencial);
            GerarCabecalho(Namespace);
            AbrirEvento(Elemento);
            grupos();
            FecharDocumento(Elemento);
        } catch (const std::exception& e) {
            falhaGeracao(e);
        }
        return !Gerador.ArquivoFormatoXML.isEmpty();
    }

private:
    [[noreturn]] void falhaGeracao(const std::exception& causa) const;

    TFisQuillon* fisQuillon_;
};

}  // namespace fiscal::events
