#pragma once
// The four SOAP services of the government's payroll-event system: the
// submission of a batch, its consultation by protocol, the consultation of a
// worker's event identifiers and the download of events. Each run clears the
// service, finds its address in the endpoint table, builds the body and the
// envelope, saves the request, posts it over HTTPS with the company's
// certificate, reads the answer into its reply object, logs and saves the
// answer, and leaves the component idle again, also after an error.

#include "fis_quillon_conversao.h"
#include "fis_quillon_lote.h"
#include "fis_quillon_retornos.h"
#include "fis_webservice.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>
#include <memory>

namespace fiscal::events {

class TFisQuillon;

// The endpoint table as compiled in: one section per environment, one key
// per service, each value the fixed path after the placeholder of the host
// that the settings give.
extern const char kTabelaServicosQuillon[];
inline constexpr char kMarcaHost[] = "{host}";

class TQuillonWebService : public TWebServiceBase {
public:
    TQuillonWebService(TFisQuillon* AOwner, QString nomeClasse);

    // The whole run. True for these services whatever the answer said:
    // RespostaLida tells a reply that was read from one that was not.
    bool Executar();
    virtual void Clear();

    TStatusFisQuillon Status = TStatusFisQuillon::stIdle;
    TLayOut Layout = TLayOut::LayEnvioLoteEventos;
    QString PathNome;

    QString PrefixoSOAP = QStringLiteral("soap");
    // Whether the reply object understood the answer of the last run.
    bool RespostaLida = false;

protected:
    TFisQuillon* Owner() const { return owner_; }
    void DefinirURL();
    virtual void DefinirServicoEAction() = 0;
    virtual void DefinirDadosMsg() = 0;
    virtual void DefinirEnvelopeSoap() = 0;
    virtual bool TratarResposta() = 0;
    virtual QString GerarMsgLog() const = 0;
    virtual QString GerarMsgErro(const std::exception&) const { return {}; }
    virtual QString GerarPrefixoArquivo();

    // The envelope around the body, in one line.
    QString Envelope(const QString& nsV1, const QString& operacao, const QString& parametro) const;
    // The Result element's content, tags dropped and references decoded;
    // empty when the answer has none.
    QString ExtrairResultado(const QString& elemento) const;
    void Transmitir(const QString& texto, TQuillonEventos tipo) const;
    // Writes a file of the run in the save folder (0600); a name that is not
    // safe is skipped.
    void GravarArquivo(const QString& nome, const QString& conteudo) const;
    QString CarimboTempo() const;
    QString NamespaceRaiz() const;

private:
    void InicializarServico();
    void SalvarEnvio();
    void EnviarDados();
    void SalvarResposta();
    void FinalizarServico();

    TFisQuillon* owner_;
};

class TEnvioLote : public TQuillonWebService {
public:
    explicit TEnvioLote(TFisQuillon* AOwner);
    void Clear() override;
    TQuillonGrupo Grupo = TQuillonGrupo::egIniciais;
    TLoteEventos& Lote() { return *lote_; }
    TRetEnvioLote& RetEnvioLote() { return *ret_; }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    QString GerarMsgLog() const override;
    QString GerarMsgErro(const std::exception&) const override;

private:
    std::unique_ptr<TLoteEventos> lote_;
    std::unique_ptr<TRetEnvioLote> ret_;
};

class TConsultaLote : public TQuillonWebService {
public:
    explicit TConsultaLote(TFisQuillon* AOwner);
    void Clear() override;
    QString Protocolo;
    TRetConsultaLote& RetConsultaLote() { return *ret_; }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    QString GerarMsgLog() const override;
    QString GerarPrefixoArquivo() override;

private:
    std::unique_ptr<TRetConsultaLote> ret_;
};

class TConsultaIdentEventos : public TQuillonWebService {
public:
    explicit TConsultaIdentEventos(TFisQuillon* AOwner);
    void Clear() override;
    QString Cnpj;
    QString cpfTrab;
    QDateTime dtIni;
    QDateTime dtFim;
    QString metodoConsulta = QStringLiteral("Trabalhador");
    // Never set for the worker consultation: their defaults name the files.
    TTipoEvento Evento = TTipoEvento::teS1000;
    QDate PerApur = QDate(1899, 12, 30);
    TRetConsultaIdentEvt& RetConsultaIdentEvt() { return *ret_; }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    QString GerarMsgLog() const override;
    QString GerarPrefixoArquivo() override;

private:
    QString parteDoNome() const;
    std::unique_ptr<TRetConsultaIdentEvt> ret_;
};

class TDownloadEventos : public TQuillonWebService {
public:
    explicit TDownloadEventos(TFisQuillon* AOwner);
    void Clear() override;
    QString TipoDownload;
    QString Cnpj;
    QString PorID;
    QString PorNrRecibo;
    TRetDownloadEvt& RetDownloadEvt() { return *ret_; }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelopeSoap() override;
    bool TratarResposta() override;
    QString GerarMsgLog() const override;

private:
    std::unique_ptr<TRetDownloadEvt> ret_;
};

class TWebServices {
public:
    explicit TWebServices(TFisQuillon* AOwner);

    // Each returns true; the service's RespostaLida and reply object say
    // what came back.
    bool Envia(TQuillonGrupo grupo);
    bool Consultar(const QString& AProtocolo);
    bool ConsultaIdentificadoresEventosTrabalhador(const QString& CnpjEstab, const QString& AcpfTrab,
                                                   const QDateTime& AdtIni, const QDateTime& AdtFim);
    bool DownloadEvento(const QString& ACnpjEmpr, const QString& APorID, const QString& APorNrRecibo);

    TEnvioLote EnvioLote;
    TConsultaLote ConsultaLote;
    TConsultaIdentEventos ConsultaIdentEventos;
    TDownloadEventos DownloadEventos;
};

// What a name taken from an answer may hold in a file name: letters, digits
// and "-" only; empty when nothing is left or it is too long to be one.
QString NomeSeguroDeArquivo(const QString& texto);

}  // namespace fiscal::events
