#pragma once
// The base every event of both families stands on: the payroll events and
// the EFD-Reinf events differ only by what TFamiliaEvento says (the Id
// attribute's spelling, what the signature references, the decimal
// separator, how a text is handed to the signer, how the file's lines end)
// and by what the family's thin class gives (its root element, namespace,
// schema file names and Id). The base holds the event's own field writer,
// the document frame, the signature, the validation, the Id read back and
// the saved file; it reaches the settings, the signer, the clock and the
// log through the TContextoEventos its component hands it, never through the
// component itself.
//
// Texts are Unicode in memory and UTF-8 everywhere else: what is signed,
// validated and saved are the UTF-8 bytes of the text held, which is what
// the documents declare.
#include "fis_dfe_ssl.h"
#include "fis_gerador.h"
#include "fis_quillon_configuracoes.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace fiscal::http {
class Client;
}

namespace fiscal::events {

// What the events, their batches and services read from outside
// themselves: the general and file settings, the signer with its
// certificate, the clock new Ids carry and the services' log. The component
// of each family is one.
class TContextoEventos {
public:
    virtual ~TContextoEventos() = default;
    virtual const TGeralConf& GeralEventos() const = 0;
    virtual const TArquivosConf& ArquivosEventos() const = 0;
    virtual TDFeSSL& Assinador() = 0;
    virtual QDateTime Agora() const = 0;
    virtual void GerarLog(const QString& texto) const = 0;
    // Where the services of the component keep the HTTPS client they share,
    // so that a batch's post and its consult go over one connection; null,
    // each post makes its own.
    virtual std::shared_ptr<http::Client>* ClienteDosServicos() { return nullptr; }
};

// The frame both families' components stand on: the clock new Ids carry
// (the machine's, unless another is set: the tests fix it) and the log of
// their services. Each component adds its settings, signer, events and
// services.
class TComponenteEventos : public TContextoEventos {
public:
    QDateTime Agora() const override { return relogio_ ? relogio_() : QDateTime::currentDateTime(); }
    void SetRelogio(std::function<QDateTime()> relogio) { relogio_ = std::move(relogio); }

    // The services' log, when assigned.
    std::function<void(const QString& linha)> OnGerarLog;
    void GerarLog(const QString& texto) const override
    {
        if (OnGerarLog)
            OnGerarLog(texto);
    }

    std::shared_ptr<http::Client>* ClienteDosServicos() override { return &clienteDosServicos_; }

private:
    std::function<QDateTime()> relogio_;
    std::shared_ptr<http::Client> clienteDosServicos_;
};

// One family of events, as the shared base sees it.
struct TFamiliaEvento {
    // The event element's Id attribute, written and read back: "Id" or "id".
    const char* AtributoId;
    // The attribute the signature's reference names: "ID" or "id".
    const char* AtributoAssinatura;
    // The decimal separator of the family's amounts.
    char SeparadorDecimal;
    // On: a text handed to the signer without a declaration gets one first.
    bool DeclaracaoAoAssinar;
    // On: the saved file's lines end with CR LF whatever the text held.
    bool LinhasCRLF;
    // Raises the family's own exception with the message.
    [[noreturn]] void (*Falhar)(const QString& mensagem);
    // The Portuguese labels of the family's elements, for the schema's
    // refusals; none: the element's name alone.
    QString (*RotuloDoCampo)(const QString& elemento) = nullptr;
};

// How a read-back document ended: Lido when the event read its fields from
// it; SemLeitor for a kind that reads nothing back (its text is kept as it
// is); Falhou with the reader's message.
struct TResultadoLeitura {
    enum class TSituacao { Lido, SemLeitor, Falhou };
    TSituacao Situacao = TSituacao::SemLeitor;
    QString Mensagem;
    bool Ok() const { return Situacao != TSituacao::Falhou; }
};

// The Id a batch names an event's text by: "ID" and, of the 38 characters
// after the first atributo ("Id=" or "id=") and its quote, the upper-case
// letters and digits of the value after its own "ID" (an alphanumeric CNPJ
// keeps its letters) and the digits after its closing quote; empty when the
// text has no such attribute. Nothing else comes through, so the Id can
// never break the batch's attribute.
QString IdEventoDoLote(const QString& xml, const QString& atributo);

// The operation a table event states: its element "inclusao",
// "alteracao" or "exclusao".
enum class TOperacaoTabela { Inclusao, Alteracao, Exclusao };
QString ElementoOperacao(TOperacaoTabela operacao);

class TEventoBase {
public:
    virtual ~TEventoBase() = default;
    TEventoBase(const TEventoBase&) = delete;
    TEventoBase& operator=(const TEventoBase&) = delete;

    // The event Id; empty until generated or read.
    QString Id;
    // The 5-digit sequence of a new Id; 0 takes the run's next one.
    int Sequencial = 0;
    // The signed document as the signer returned it.
    QString XMLAssinado;
    // The text last handed to signing, then the signed text.
    QString XMLOriginal;
    // The event's own field writer; each generation starts it afresh.
    TGerador Gerador;

    QString ErroValidacao() const { return erroValidacao_; }
    QString ErroValidacaoCompleto() const { return erroValidacaoCompleto_; }

    // The event document: what the generation produced, or the text taken in.
    const QString& XML() const { return xml_; }
    // Takes a document in. A text holding "<signature" in any letter case is
    // taken as signed and kept as it is (its Id read when none is held); any
    // other is handed to the family's AssinarTexto, which signs it as the
    // event it holds and validates it.
    void SetXML(const QString& Value);

    // Each event's writer calls the base first: it copies the writer options
    // from the settings. The base writes nothing and answers false.
    virtual bool GerarXML();
    // An event whose kind reads its fields back reads them from XML here;
    // the base reads nothing and says so.
    virtual TResultadoLeitura LerXML() { return {}; }

    // Signs XMLEvento, whose event element is NomeEvento, with the context's
    // certificate; answers the signed text without any XML declaration.
    // Libraries that cannot sign with SHA-256 are refused with the family's
    // exception before anything is signed.
    QString Assinar(const QString& XMLEvento, const QString& NomeEvento);
    // Writes XML as UTF-8 to the path with its extension replaced by ".xml",
    // readable by its owner only, replacing the file only once the new one is
    // whole; missing folders are made 0700.
    virtual void SaveToFile(const QString& CaminhoArquivo) const;

    // The message of a failed generation: "ID: " + Id + CR LF + " " + cause.
    QString MensagemFalhaGeracao(const QString& causa) const;

protected:
    TEventoBase(const TFamiliaEvento& familia, TContextoEventos& contexto);

    TContextoEventos& Contexto() const { return *contexto_; }
    const TFamiliaEvento& Familia() const { return *familia_; }

    // The family's root element ("eSocial", "Reinf").
    virtual QString ElementoRaiz() const = 0;
    // Signs and validates a text taken in without a signature.
    virtual void AssinarTexto() = 0;

    // The declaration and the root element with the namespace, which the
    // signer is given too.
    void AbrirDocumento(const QString& Namespace);
    // The event element with its Id, in the family's spelling.
    void AbrirEvento(const QString& Elemento);
    // The event element's and the root's closing tags; then XML holds the
    // writer's text.
    void FecharDocumento(const QString& Elemento);
    // The body of a table event (the payroll's and the withholding's table
    // kinds alike): the group, the operation's element, what Corpo writes,
    // on a change what NovaValidade writes (the validity the item moves to,
    // when the event holds one), and the closing tags.
    template <typename Corpo, typename NovaValidade>
    void EscreverTabela(const QString& Grupo, TOperacaoTabela Operacao, Corpo&& corpo, NovaValidade&& novaValidade)
    {
        const QString elemento = ElementoOperacao(Operacao);
        Gerador.wGrupo(Grupo);
        Gerador.wGrupo(elemento);
        corpo();
        if (Operacao == TOperacaoTabela::Alteracao)
            novaValidade();
        Gerador.wGrupo(QStringLiteral("/") + elemento);
        Gerador.wGrupo(QStringLiteral("/") + Grupo);
    }
    // Validates XMLAssinado against NomeSchema + ".xsd" in the schema folder;
    // a failure raises the family's exception and is kept in ErroValidacao
    // and ErroValidacaoCompleto, a success empties them.
    void ValidarContra(const QString& NomeSchema);
    // The Id attribute of the text held.
    void LerId();
    void DefinirXML(const QString& texto) { xml_ = texto; }

private:
    const TFamiliaEvento* familia_;
    TContextoEventos* contexto_;
    QString erroValidacao_;
    QString erroValidacaoCompleto_;
    QString xml_;
};

}  // namespace fiscal::events
