#pragma once
// The base of every payroll event: its owner (the component), its own field
// writer, the document frame (declaration, root element with the event's
// namespace, closing tag), the 36-character Id, the signature with the
// company's certificate, the validation against the government's schema of
// the configured layout, and the event's XML text.
//
// Texts are Unicode in memory and UTF-8 everywhere else: what is signed,
// validated and saved are the UTF-8 bytes of the text held, which is what
// the documents declare.

#include "fis_gerador.h"
#include "fis_quillon_versoes.h"

#include <QDateTime>
#include <QString>

#include <exception>

namespace fiscal::events {

class TFisQuillon;

class TQuillon {
public:
    virtual ~TQuillon() = default;

    // The event Id; empty until generated or read.
    QString Id;
    // The 5-digit sequence of a new Id; 0 takes the run's next one.
    int Sequencial = 0;
};

class TQuillonEvento : public TQuillon {
public:
    // AFisQuillon must be the component; none throws EFisException
    // "Parâmetro AFisQuillon precisa ser do tipo TFisQuillon.".
    explicit TQuillonEvento(TFisQuillon* AFisQuillon);
    TQuillonEvento(const TQuillonEvento&) = delete;
    TQuillonEvento& operator=(const TQuillonEvento&) = delete;

    // The signed document as the signer returned it.
    QString XMLAssinado;
    // The text last handed to signing, then the signed text.
    QString XMLOriginal;
    // The layout the event is written for, copied from the settings by
    // GerarXML.
    TVersaoQuillon VersaoDF = TVersaoQuillon::veS01_02_00;
    // The event's own field writer; each generation starts it afresh.
    TGerador Gerador;
    TQuillonSchema schema = TQuillonSchema::schErro;

    QString Alertas() const { return alertas_; }
    QString ErroValidacao() const { return erroValidacao_; }
    QString ErroValidacaoCompleto() const { return erroValidacaoCompleto_; }

    // The event document: what GerarXML produced, or the signed text.
    const QString& XML() const { return xml_; }
    // Takes a document in. A text holding "<signature" in any letter case
    // is taken as signed and kept as it is (its Id read when none is held);
    // any other is signed as the event it holds and validated.
    void SetXML(const QString& Value);

    // Each event's writer calls the base first: it copies the layout and
    // the writer options from the settings. The base writes nothing and
    // answers false.
    virtual bool GerarXML();
    // An event whose kind is read back reads its fields from XML here,
    // right after a text was taken in; the base reads nothing.
    virtual void LerXML() {}

    // The declaration and the root element with the namespace of the event
    // whose namespace tag is Namespace ("evtAdmissao").
    void GerarCabecalho(const QString& Namespace);
    void GerarRodape();
    // The event Id: "ID", the inscription kind, 14 characters of the
    // employer (its letters and digits: an alphanumeric CNPJ keeps its
    // letters),
    // the emission as yyyyMMddhhmmss and 5 digits of sequence. An Id of 36
    // characters already held is kept.
    QString GerarChaveQuillon(const QDateTime& emissao, const QString& CNPJF, int sequencial);

    // Signs XMLEvento, whose event element is NomeEvento, with the
    // component's certificate; answers the signed text without any XML
    // declaration. Libraries that cannot sign with SHA-256 are refused
    // with EFisQuillonException before anything is signed.
    QString Assinar(const QString& XMLEvento, const QString& NomeEvento);
    // Validates XMLAssinado against the schema of Schema for the configured
    // layout; a failure throws EFisQuillonException and is kept in
    // ErroValidacao and ErroValidacaoCompleto.
    void Validar(TQuillonSchema Schema);
    // Writes XML as UTF-8 to the path with its extension replaced by
    // ".xml", readable by its owner only; missing folders are made 0700.
    virtual void SaveToFile(const QString& CaminhoArquivo) const;

    // The message of a failed generation: "ID: " + Id + CR LF + " " + cause.
    QString MensagemFalhaGeracao(const QString& causa) const;

protected:
    TFisQuillon& FisQuillon() const { return *fisQuillon_; }

    // What every event's GerarXML does, in this order: the base step, a
    // fresh writer, the Id from the component's clock, the employer's inscription and
    // Sequencial, the head, the event element (Elemento with its Id), the
    // groups Grupos writes, the closing tags and the foot; then XML holds
    // the writer's text. Any failure throws EFisException with
    // MensagemFalhaGeracao and leaves XML as it was. True when the writer
    // holds text.
    template <typename Grupos>
    bool GerarDocumento(const QString& Namespace, const QString& Elemento, const QString& Inscricao, Grupos&& grupos)
    {
        try {
            TQuillonEvento::GerarXML();
            Gerador.Iniciar();
            Id = GerarChaveQuillon(agora(), Inscricao, Sequencial);
            GerarCabecalho(Namespace);
            Gerador.wGrupo(Elemento + QStringLiteral(" Id=\"") + Id + QStringLiteral("\""));
            grupos();
            Gerador.wGrupo(QStringLiteral("/") + Elemento);
            GerarRodape();
            xml_ = Gerador.ArquivoFormatoXML;
        } catch (const std::exception& e) {
            falhaGeracao(e);
        }
        return !Gerador.ArquivoFormatoXML.isEmpty();
    }

private:
    QDateTime agora() const;
    [[noreturn]] void falhaGeracao(const std::exception& causa) const;
    void lerId();

    TFisQuillon* fisQuillon_;
    QString alertas_;
    QString erroValidacao_;
    QString erroValidacaoCompleto_;
    QString xml_;
};

}  // namespace fiscal::events
