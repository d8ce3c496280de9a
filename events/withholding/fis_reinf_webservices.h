#pragma once
// The withholding services: the submission of a batch of signed events and
// the consultation of its protocol. The 2.x layouts speak to the REST
// services of the asynchronous reception (the batch posted as
// "application/xml", the consult a GET of the protocol's address); the 1.x
// layouts to the SOAP 1.1 services. Each run clears what the last one left,
// finds its address in the endpoint table, builds the message, saves the
// request, posts it with the company's certificate, reads the answer, logs
// and saves it, and leaves the component idle again, also after an error.
#include "fis_reinf.h"
#include "fis_reinf_consolidados.h"
#include "fis_reinf_consolidados_r9015.h"
#include "fis_reinf_consulta.h"
#include "fis_reinf_lote.h"
#include "fis_reinf_retorno.h"
#include "fis_webservice.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>
#include <memory>

namespace fiscal::events::reinf {

class TReinfWebService : public TWebServiceBase {
public:
    TReinfWebService(TContextoReinf* AOwner, QString nomeClasse);

    // The whole run; raises EFisReinfException with the service's message.
    bool Executar();
    virtual void Clear();

    TStatusReinf Status = TStatusReinf::stIdle;
    TLayOutReinf Layout = TLayOutReinf::LayEnvioLoteEventos;
    TVersaoReinf VersaoDF = TVersaoReinf::v2_01_02;

    QString VersaoServico;  // the layout's number with two decimals
    int CodigoHttp = 0;
    // EnvelopeSoap empty: the run is a GET.

protected:
    // The family's context: the settings, the endpoints, the status and
    // the messages' handler.
    TContextoReinf& Contexto() const { return *contexto_; }
    // REST for the layouts above v1_05_01.
    bool Rest() const;
    virtual void DefinirURL() = 0;
    virtual void DefinirServicoEAction() = 0;
    virtual void DefinirDadosMsg() = 0;
    virtual void DefinirEnvelope() = 0;
    virtual void TratarResposta() = 0;
    virtual QString GerarMsgLog() const = 0;
    virtual QString GerarMsgErro() const { return {}; }
    virtual QString GerarPrefixoArquivo() = 0;

    QString UrlDaTabela(TLayOutReinf layout);
    QString EnvelopeSoapDe(const QString& operacao, const QString& conteudo) const;
    // The content of the first element of that name in the raw answer,
    // tags dropped and references decoded; empty when it has none.
    QString ExtrairElemento(const QString& elemento) const;
    // A document of an answer saved in the save folder when saving is on;
    // the name keeps only the Id's digits.
    void GravarDocumento(const QString& id, const QString& sufixo, const QString& conteudo) const;
    // The schemas of the layout are not known to the environment.
    void VerificarMS0030(const QString& marcador) const;
    // A REST answer that holds none of the roots the readers know.
    void ExigirRaiz(const QStringList& raizes) const;
    // Raises: the answer holds nothing the readers know, with the HTTP code
    // and the address that was called.
    [[noreturn]] void RespostaNaoReconhecida() const;
    QString ambienteCodigo() const;

private:
    void GravarArquivo(const QString& nome, const QString& conteudo) const;
    void EnviarDados();
    void FinalizarServico();

    TContextoReinf* contexto_;
};

class TEnvioLote : public TReinfWebService {
public:
    // The batch reads the events the component holds.
    explicit TEnvioLote(TFisReinf* AOwner);
    void Clear() override;
    TLoteEventos& Lote() { return *lote_; }
    TRetEnvioLote& RetEnvioLote() { return *ret_; }
    QString Versao;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirEnvelope() override;
    void TratarResposta() override;
    QString GerarMsgLog() const override;
    QString GerarMsgErro() const override;
    QString GerarPrefixoArquivo() override;

private:
    std::unique_ptr<TLoteEventos> lote_;
    std::unique_ptr<TRetEnvioLote> ret_;
    QString prefixo_;
};

// The consults: both read the totals the environment answers with, R-5011
// up to v1_05_01, R-9011 and R-9015 after; each asks after its own keys.
class TConsultaTotais : public TReinfWebService {
public:
    // What sets one consult apart: the files' names, the path the REST
    // address adds to the table's, what RetConsulta_R9015 says before v2_01_01.
    struct TDescricao {
        const char* nomeClasse;
        const char* arqEnv;
        const char* arqResp;
        const char* caminhoRest;
        const char* avisoR9015;
    };
    void Clear() override;
    TRetConsulta_R5011& RetConsulta_R5011();
    TRetConsulta_R9011& RetConsulta_R9011();
    TRetConsulta_R9015& RetConsulta_R9015();

protected:
    TConsultaTotais(TContextoReinf* AOwner, const TDescricao& descricao);
    // The SOAP operation, which names the action and the envelope's element.
    virtual QString OperacaoSoap() const = 0;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    QString GerarMsgLog() const override;

    std::unique_ptr<TRetConsulta_R5011> r5011_;
    std::unique_ptr<TRetConsulta_R9011> r9011_;
    std::unique_ptr<TRetConsulta_R9015> r9015_;

private:
    const TDescricao& descricao_;
};

class TConsultar : public TConsultaTotais {
public:
    explicit TConsultar(TContextoReinf* AOwner);
    void Clear() override;
    QString Protocolo;
    TRetEnvioLote& RetEnvioLote() { return *ret_; }
    TEvtTotalContrib& EvtTotalContribVersao();

protected:
    QString OperacaoSoap() const override;
    void DefinirDadosMsg() override;
    void DefinirEnvelope() override;
    void TratarResposta() override;
    QString GerarPrefixoArquivo() override;

private:
    bool anteriorA1_05() const;
    QString conteudoConsultar_;
    std::unique_ptr<TRetEnvioLote> ret_;
};

// The receipts of one event kind of a period, by the keys of the kind.
class TConsultarReciboEvento : public TConsultaTotais {
public:
    explicit TConsultarReciboEvento(TContextoReinf* AOwner);
    void Clear() override;
    TTipoEvento tipoEvento = TTipoEvento::teR1000;
    QString tpEventoStr = QStringLiteral("1000");
    TChavesRecibo Chaves;
    TReinfConsulta& Consulta() { return *consulta_; }

protected:
    QString OperacaoSoap() const override;
    void DefinirDadosMsg() override;
    void DefinirEnvelope() override;
    void TratarResposta() override;
    QString GerarPrefixoArquivo() override;

private:
    std::unique_ptr<TReinfConsulta> consulta_;
};

class TWebServices {
public:
    explicit TWebServices(TFisReinf* AOwner);
    bool Envia();
    bool Consulta(const QString& AProtocolo);
    bool ConsultaReciboEvento(const QString& APerApur, TTipoEvento ATipoEvento, const QString& AcnpjFonte,
                              const QString& AcpfCnpjBenef, const QDateTime& AdtApur, const QString& AnrInscTomador,
                              const QString& AcnpjPrestador, const QString& AnrInscEstab);

    TEnvioLote EnvioLote;
    TConsultar Consultar;
    TConsultarReciboEvento ConsultarReciboEvento;
};

}  // namespace fiscal::events::reinf
