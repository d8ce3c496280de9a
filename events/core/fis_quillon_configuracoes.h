#pragma once
// The settings of the payroll-event component: which layout events are
// written in, who the employer and the transmitter are, where schemas and
// event files lie, the environment and transport, the certificate, and
// where the government's services and schemas are. The screens fill it
// before events are built; events, containers, batch and services read it.
// It lives in memory only: nothing here reads or writes a settings file.
//
// The general, file, web-service and certificate parts are generic (the
// withholding events have a configuration of the same shape); the Quillon
// classes add what is particular to the payroll events.

#include "fis_gerador.h"
#include "fis_quillon_empregador.h"
#include "fis_quillon_versoes.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace fiscal::events {

// The library choices keep the positions the screens store. Here hashing
// and keys are OpenSSL's (cryOpenSSL), the XML signature is xmlsec's on
// libxml2 (xsXmlSec and xsLibXml2 alike) and HTTPS is libcurl's on OpenSSL
// (httpOpenSSL); the other values exist so that a choice that cannot sign
// with SHA-256 is refused where signing starts.
enum class TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum class TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum class TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum class TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
// The lowest protocol version the transport accepts.
enum class TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };

// The three companion libraries of a preset. Every position maps to this
// system's one back end all the same (OpenSSL keys and hashes, libcurl's
// HTTPS, xmlsec's signature on libxml2): the positions stay so that the
// screens' settings files keep their meaning.
struct TBibliotecasSSL {
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib xmlSign;
    bool operator==(const TBibliotecasSSL&) const = default;
};
// The companions a preset sets (libOpenSSL: cryOpenSSL, httpOpenSSL,
// xsLibXml2; libWinCrypt: cryWinCrypt, httpWinHttp, xsLibXml2 ...);
// libCustom, or a value outside the list, sets none.
std::optional<TBibliotecasSSL> BibliotecasDoPreset(TSSLLib preset);

// The environment of the government's services, written as tpAmb "1"/"2".
enum class TFisTipoAmbiente { taProducao, taHomologacao };

class TGeralConf {
public:
    virtual ~TGeralConf() = default;
    void Assign(const TGeralConf& outra) { *this = outra; }

    // The stored pattern, or kFormatoAlertaPadrao when it is empty or names
    // none of %TAGNIVEL%, %TAG%, %ID%, %MSG%, %DESCRICAO%.
    QString FormatoAlerta() const;
    void SetFormatoAlerta(const QString& v) { formatoAlerta_ = v; }

    bool RetirarAcentos() const { return retirarAcentos_; }
    void SetRetirarAcentos(bool v) { retirarAcentos_ = v; }
    bool RetirarEspacos() const { return retirarEspacos_; }
    void SetRetirarEspacos(bool v) { retirarEspacos_ = v; }
    bool IdentarXML() const { return identarXML_; }
    void SetIdentarXML(bool v) { identarXML_ = v; }
    // On: a failed validation carries the validator's message too.
    bool ExibirErroSchema() const { return exibirErroSchema_; }
    void SetExibirErroSchema(bool v) { exibirErroSchema_ = v; }
    bool Salvar() const { return salvar_; }
    void SetSalvar(bool v) { salvar_ = v; }
    bool ValidarDigest() const { return validarDigest_; }
    void SetValidarDigest(bool v) { validarDigest_ = v; }

    TSSLLib SSLLib() const { return sslLib_; }
    // A preset also sets the three other libraries to its family's
    // (libOpenSSL: cryOpenSSL, httpOpenSSL, xsLibXml2); libCustom leaves
    // them as they are.
    void SetSSLLib(TSSLLib v);
    TSSLCryptLib SSLCryptLib() const { return sslCryptLib_; }
    void SetSSLCryptLib(TSSLCryptLib v) { sslCryptLib_ = v; }
    TSSLHttpLib SSLHttpLib() const { return sslHttpLib_; }
    void SetSSLHttpLib(TSSLHttpLib v) { sslHttpLib_ = v; }
    TSSLXmlSignLib SSLXmlSignLib() const { return sslXmlSignLib_; }
    void SetSSLXmlSignLib(TSSLXmlSignLib v) { sslXmlSignLib_ = v; }

protected:
    TGeralConf() = default;
    TGeralConf(const TGeralConf&) = default;
    TGeralConf& operator=(const TGeralConf&) = default;

private:
    QString formatoAlerta_;
    bool retirarAcentos_ = true;
    bool retirarEspacos_ = true;
    bool identarXML_ = false;
    bool exibirErroSchema_ = true;
    bool salvar_ = true;
    bool validarDigest_ = true;
    TSSLLib sslLib_ = TSSLLib::libOpenSSL;
    TSSLCryptLib sslCryptLib_ = TSSLCryptLib::cryOpenSSL;
    TSSLHttpLib sslHttpLib_ = TSSLHttpLib::httpOpenSSL;
    TSSLXmlSignLib sslXmlSignLib_ = TSSLXmlSignLib::xsXmlSec;
};

class TGeralConfQuillon : public TGeralConf {
public:
    TGeralConfQuillon() = default;
    void Assign(const TGeralConfQuillon& outra) { *this = outra; }

    // The layout of every event written and validated.
    TVersaoQuillon VersaoDF() const { return versaoDF_; }
    void SetVersaoDF(TVersaoQuillon v) { versaoDF_ = v; }
    // Inscription of whoever transmits the batches.
    QString IdTransmissor() const { return idTransmissor_; }
    void SetIdTransmissor(const QString& v) { idTransmissor_ = v; }
    QString IdEmpregador() const { return idEmpregador_; }
    void SetIdEmpregador(const QString& v) { idEmpregador_ = v; }
    // Whether the employer is identified by the CNPJ root or the whole
    // number.
    TEmpregador TipoEmpregador() const { return tipoEmpregador_; }
    void SetTipoEmpregador(TEmpregador v) { tipoEmpregador_ = v; }

private:
    TVersaoQuillon versaoDF_ = TVersaoQuillon::veS01_02_00;
    QString idTransmissor_;
    QString idEmpregador_;
    TEmpregador tipoEmpregador_ = TEmpregador::tePessoaJuridica;
};

// Creates every missing level of the folder readable by its owner only
// (mode 0700): event files carry the workers' personal data. A folder that
// cannot be created throws EFisException.
void CriarPastaReservada(const QString& pasta);

class TArquivosConf {
public:
    virtual ~TArquivosConf() = default;
    void Assign(const TArquivosConf& outra) { *this = outra; }

    // The folder of the XSD files, always ending with "/"; when none is set,
    // the "Schemas" folder beside the program.
    QString PathSchemas() const;
    void SetPathSchemas(const QString& v) { pathSchemas_ = v; }
    // Where request and answer files go.
    QString PathSalvar() const { return pathSalvar_; }
    void SetPathSalvar(const QString& v) { pathSalvar_ = v; }
    bool Salvar() const { return salvar_; }
    void SetSalvar(bool v) { salvar_ = v; }

    bool SepararPorCNPJ() const { return separarPorCNPJ_; }
    void SetSepararPorCNPJ(bool v) { separarPorCNPJ_ = v; }
    bool SepararPorModelo() const { return separarPorModelo_; }
    void SetSepararPorModelo(bool v) { separarPorModelo_ = v; }
    bool SepararPorAno() const { return separarPorAno_; }
    void SetSepararPorAno(bool v) { separarPorAno_ = v; }
    bool SepararPorMes() const { return separarPorMes_; }
    void SetSepararPorMes(bool v) { separarPorMes_ = v; }
    bool SepararPorDia() const { return separarPorDia_; }
    void SetSepararPorDia(bool v) { separarPorDia_ = v; }
    bool AdicionarLiteral() const { return adicionarLiteral_; }
    void SetAdicionarLiteral(bool v) { adicionarLiteral_ = v; }

    // The folder for the files of one employer and date, created (with
    // each new level readable by the owner only, mode 0700) when missing,
    // ending with "/". Below `base` (the program's folder when empty), in
    // this order and each only when its switch is on: the digits of `cnpj`
    // (SepararPorCNPJ; nothing when it has none), `modelo` (SepararPorModelo),
    // the year as "yyyy" (SepararPorAno), the month as "MM" (SepararPorMes),
    // the day as "dd" (SepararPorDia), and `modelo` once more
    // (AdicionarLiteral) unless the folder already ends with it. An invalid
    // date stands for today. A folder that cannot be created throws
    // EFisException. The folder last made or found is not checked again
    // when asked for once more: a writer that cannot open its file there
    // calls CriarPastaReservada before it gives up.
    QString GetPath(const QString& base, const QString& modelo, const QString& cnpj, const QDate& data) const;

protected:
    TArquivosConf() = default;
    TArquivosConf(const TArquivosConf&) = default;
    TArquivosConf& operator=(const TArquivosConf&) = default;

private:
    QString pathSchemas_;
    QString pathSalvar_;
    bool salvar_ = false;
    bool separarPorCNPJ_ = false;
    bool separarPorModelo_ = false;
    bool separarPorAno_ = false;
    bool separarPorMes_ = false;
    bool separarPorDia_ = false;
    bool adicionarLiteral_ = false;
    mutable QString pastaVerificada_;
};

class TArquivosConfQuillon : public TArquivosConf {
public:
    TArquivosConfQuillon() = default;
    void Assign(const TArquivosConfQuillon& outra) { *this = outra; }

    // Carried and copied for the screens; nothing decides anything by it.
    bool EmissaoPathQuillon() const { return emissaoPathQuillon_; }
    void SetEmissaoPathQuillon(bool v) { emissaoPathQuillon_ = v; }
    // The folder of the event files; the save folder when empty.
    QString PathQuillon() const { return pathQuillon_; }
    void SetPathQuillon(const QString& v) { pathQuillon_ = v; }

private:
    bool emissaoPathQuillon_ = false;
    QString pathQuillon_;
};

class TWebServicesConf {
public:
    explicit TWebServicesConf(QString resourceName = {}) : resourceName_(std::move(resourceName)) {}
    void Assign(const TWebServicesConf& outra) { *this = outra; }

    TFisTipoAmbiente Ambiente() const { return ambiente_; }
    void SetAmbiente(TFisTipoAmbiente v) { ambiente_ = v; }
    QString UF() const { return uf_; }
    void SetUF(const QString& v) { uf_ = v; }
    // Milliseconds a request may take.
    int TimeOut() const { return timeOut_; }
    void SetTimeOut(int v) { timeOut_ = v; }
    int AguardarConsultaRet() const { return aguardarConsultaRet_; }
    void SetAguardarConsultaRet(int v) { aguardarConsultaRet_ = v; }
    // Carried for the screens: a failed post is never repeated.
    int Tentativas() const { return tentativas_; }
    void SetTentativas(int v) { tentativas_ = v; }
    int IntervaloTentativas() const { return intervaloTentativas_; }
    void SetIntervaloTentativas(int v) { intervaloTentativas_ = v; }
    bool Visualizar() const { return visualizar_; }
    void SetVisualizar(bool v) { visualizar_ = v; }
    // Saves the SOAP envelopes and raw answers too.
    bool Salvar() const { return salvar_; }
    void SetSalvar(bool v) { salvar_ = v; }

    QString ProxyHost() const { return proxyHost_; }
    void SetProxyHost(const QString& v) { proxyHost_ = v; }
    QString ProxyPort() const { return proxyPort_; }
    void SetProxyPort(const QString& v) { proxyPort_ = v; }
    QString ProxyUser() const { return proxyUser_; }
    void SetProxyUser(const QString& v) { proxyUser_ = v; }
    // A secret: kept in memory only, never written to a log or a message.
    QString ProxyPass() const { return proxyPass_; }
    void SetProxyPass(const QString& v) { proxyPass_ = v; }

    // The lowest protocol accepted. Payroll data and the client certificate
    // never travel over anything older than TLS 1.2: a lower choice (or one
    // that is no TLS version) reads as LT_TLSv1_2.
    TSSLType SSLType() const { return sslType_; }
    void SetSSLType(TSSLType v);

    // The name of the endpoint table, fixed by the configuration.
    QString ResourceName() const { return resourceName_; }

private:
    TFisTipoAmbiente ambiente_ = TFisTipoAmbiente::taHomologacao;
    QString uf_;
    int timeOut_ = 60000;
    int aguardarConsultaRet_ = 0;
    int tentativas_ = 5;
    int intervaloTentativas_ = 1000;
    bool visualizar_ = false;
    bool salvar_ = false;
    QString proxyHost_;
    QString proxyPort_;
    QString proxyUser_;
    QString proxyPass_;
    TSSLType sslType_ = TSSLType::LT_TLSv1_2;
    QString resourceName_;
};

class TCertificadosConf {
public:
    void Assign(const TCertificadosConf& outra) { *this = outra; }

    // A PFX file, or the serial number of an installed certificate.
    QString ArquivoPFX() const { return arquivoPFX_; }
    void SetArquivoPFX(const QString& v) { arquivoPFX_ = v; }
    // A secret: kept in memory only, never written to a log or a message.
    QString Senha() const { return senha_; }
    void SetSenha(const QString& v) { senha_ = v; }
    QString NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const QString& v) { numeroSerie_ = v; }

private:
    QString arquivoPFX_;
    QString senha_;
    QString numeroSerie_;
};

// A service host as the settings keep it: blanks, a leading "https://" and
// trailing "/" dropped, so that "https://" + host + path is one address.
QString HostDoServico(const QString& host);

// Our own settings of the government's payroll-event system, in one place.
class TServicosConfQuillon {
public:
    void Assign(const TServicosConfQuillon& outra) { *this = outra; }

    // The scheme and host with which every namespace and SOAP action
    // begins. The default is that of the schemas the installation ships, so
    // that a document written here validates against them.
    QString NamespaceRaiz() const { return namespaceRaiz_; }
    void SetNamespaceRaiz(const QString& v) { namespaceRaiz_ = v; }
    // The root element of every event, batch and request document.
    QString ElementoRaiz() const { return elementoRaiz_; }
    void SetElementoRaiz(const QString& v) { elementoRaiz_ = v; }

    // The host (with its port when needed) that serves one service in one
    // environment; a leading "https://" and trailing "/" are dropped. Empty
    // by default: the screens enter the published hosts.
    QString Host(TFisTipoAmbiente ambiente, TLayOut servico) const;
    void SetHost(TFisTipoAmbiente ambiente, TLayOut servico, const QString& host);

    // The section of the endpoint table of an environment: "Quillon_H" for
    // restricted production, "Quillon_P" for production.
    static QString Secao(TFisTipoAmbiente ambiente);
    // The fixed path of a service on its host.
    static QString Caminho(TLayOut servico);
    // "https://" + host + path, or empty when no host is set.
    QString Url(TFisTipoAmbiente ambiente, TLayOut servico) const;

    // The certificates that sign the servers' own, in PEM; empty trusts the
    // system's store.
    QString ArquivoCA() const { return arquivoCA_; }
    void SetArquivoCA(const QString& v) { arquivoCA_ = v; }

private:
    QString namespaceRaiz_ = QStringLiteral("http://www.esocial.gov.br");
    QString elementoRaiz_ = QStringLiteral("eSocial");
    std::array<std::array<QString, 4>, 2> hosts_;
    QString arquivoCA_;
};

class TConfiguracoesQuillon {
public:
    TConfiguracoesQuillon();
    TConfiguracoesQuillon(const TConfiguracoesQuillon&) = delete;
    TConfiguracoesQuillon& operator=(const TConfiguracoesQuillon&) = delete;

    // Copies every setting of every part.
    void Assign(const TConfiguracoesQuillon& outra);

    TGeralConfQuillon& Geral() { return geral_; }
    const TGeralConfQuillon& Geral() const { return geral_; }
    TArquivosConfQuillon& Arquivos() { return arquivos_; }
    const TArquivosConfQuillon& Arquivos() const { return arquivos_; }
    TWebServicesConf& WebServices() { return webServices_; }
    const TWebServicesConf& WebServices() const { return webServices_; }
    TCertificadosConf& Certificados() { return certificados_; }
    const TCertificadosConf& Certificados() const { return certificados_; }
    TServicosConfQuillon& Servicos() { return servicos_; }
    const TServicosConfQuillon& Servicos() const { return servicos_; }

    void SetVersaoDF(TVersaoQuillon v) { geral_.SetVersaoDF(v); }
    void SetTipoEmpregador(TEmpregador v) { geral_.SetTipoEmpregador(v); }

    // "Quillon": the section the module's settings are known by.
    QString SessaoIni() const { return sessaoIni_; }

    // The folder of the event files of an employer and date:
    // Arquivos().GetPath below PathQuillon (the save folder when empty) with
    // the model "Quillon". With no cnpj, the certificate's CNPJ names the
    // employer's folder.
    QString GetPathQuillon(const QDate& data, const QString& cnpj) const;
    // Where the certificate's CNPJ comes from: the component that holds the
    // certificate sets it.
    void SetFonteCNPJCertificado(std::function<QString()> fonte) { cnpjCertificado_ = std::move(fonte); }

private:
    QString sessaoIni_;
    TGeralConfQuillon geral_;
    TArquivosConfQuillon arquivos_;
    TWebServicesConf webServices_;
    TCertificadosConf certificados_;
    TServicosConfQuillon servicos_;
    std::function<QString()> cnpjCertificado_;
};

}  // namespace fiscal::events
