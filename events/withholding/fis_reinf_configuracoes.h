#pragma once
// The settings of the withholding-event component: the layout the events are
// written in, who transmits and who contributes, where the event files go,
// the environment and transport, the certificate, and where the services
// and schemas are. The general, file, web-service and certificate parts are
// the payroll configuration's generic ones; these classes add what is
// particular to the withholding events. In memory only: nothing here reads
// or writes a settings file, and the certificate password is never written.
#include "fis_quillon_configuracoes.h"
#include "fis_reinf_conversao.h"

#include <QDate>
#include <QString>

#include <array>

namespace fiscal::events::reinf {

class TGeralConfReinf : public TGeralConf {
public:
    TGeralConfReinf() = default;
    void Assign(const TGeralConfReinf& outra) { *this = outra; }

    // The layout of the events and of the services.
    TVersaoReinf VersaoDF() const { return versaoDF_; }
    void SetVersaoDF(TVersaoReinf v) { versaoDF_ = v; }
    // Tax number of whoever transmits (the certificate's holder).
    QString IdTransmissor() const { return idTransmissor_; }
    void SetIdTransmissor(const QString& v) { idTransmissor_ = v; }
    QString IdContribuinte() const { return idContribuinte_; }
    void SetIdContribuinte(const QString& v) { idContribuinte_ = v; }
    TContribuinte TipoContribuinte() const { return tipoContribuinte_; }
    void SetTipoContribuinte(TContribuinte v) { tipoContribuinte_ = v; }

private:
    TVersaoReinf versaoDF_ = TVersaoReinf::v1_03_00;
    QString idTransmissor_;
    QString idContribuinte_;
    TContribuinte tipoContribuinte_ = TContribuinte::tcPessoaJuridica;
};

class TArquivosConfReinf : public TArquivosConf {
public:
    TArquivosConfReinf() = default;
    void Assign(const TArquivosConfReinf& outra) { *this = outra; }

    // Carried and copied for the screen: the event files go to their own
    // folder.
    bool EmissaoPathReinf() const { return emissaoPathReinf_; }
    void SetEmissaoPathReinf(bool v) { emissaoPathReinf_ = v; }
    // The base folder of the event files; the save folder when empty.
    QString PathReinf() const { return pathReinf_; }
    void SetPathReinf(const QString& v) { pathReinf_ = v; }

    // The folder of the event files of one contributor and date, created
    // when missing (each new level mode 0700), ending with "/": below
    // PathReinf, in this order and each by its switch, the CNPJ's digits
    // (SepararPorCNPJ), "Reinf" (SepararPorModelo), the year, the month and
    // the day (SepararPorAno, SepararPorMes, SepararPorDia), and "Reinf" once
    // more (AdicionarLiteral) unless the folder already ends with it. A folder
    // that cannot be created throws EFisException.
    QString GetPathReinf(const QString& cnpj, const QDate& data) const;

private:
    bool emissaoPathReinf_ = false;
    QString pathReinf_;
};

// Which line of services a layout speaks to: SOAP for the 1.x layouts, REST
// for the 2.x ones, each on hosts of its own.
enum class TLinhaServicosReinf : std::uint8_t { lsReinf1, lsReinf2 };
TLinhaServicosReinf LinhaDaVersao(TVersaoReinf versao);

// An endpoint found in the table: the address ("" when none) and the layout
// number it is asked for with.
struct TServicoReinf {
    QString url;
    double versao = 0.0;
};

// Where the services and schemas of the withholding events are. The service
// hosts are the installation's (no defaults): an empty host gives an empty
// address, which the transport refuses before connecting.
class TServicosConfReinf {
public:
    TServicosConfReinf();
    void Assign(const TServicosConfReinf& outra) { *this = outra; }

    // The host (with its port when needed) of one line of services in one
    // environment; a leading "https://" and trailing "/" are dropped.
    QString Host(TFisTipoAmbiente ambiente, TLinhaServicosReinf linha) const;
    void SetHost(TFisTipoAmbiente ambiente, TLinhaServicosReinf linha, const QString& host);

    // ReinfSoapHost: the host of the SOAP messages' namespace.
    QString SoapHost() const { return soapHost_; }
    void SetSoapHost(const QString& v) { soapHost_ = v; }
    // ReinfSchemaHost: the host the events' namespaces begin with, that of
    // the schemas' target namespaces; a name, never contacted.
    QString SchemaHost() const { return schemaHost_; }
    void SetSchemaHost(const QString& v) { schemaHost_ = v; }

    // ReinfServiceTable: the endpoint table, INI text with the sections
    // "Reinf_H" (restricted production) and "Reinf_P" (production) and keys
    // "<service>_<version with two decimals>". In a value, {HOST_REINF1} and
    // {HOST_REINF2} stand for the section's hosts of the 1.x and 2.x lines.
    // The program's own table is the default.
    QString TabelaServicos() const { return tabelaServicos_; }
    void SetTabelaServicos(const QString& v) { tabelaServicos_ = v; }
    static QString TabelaServicosPadrao();
    // The certificates that sign the servers' own, in PEM; empty trusts the
    // system's store. The servers are always checked.
    QString ArquivoCA() const { return arquivoCA_; }
    void SetArquivoCA(const QString& v) { arquivoCA_ = v; }

    static QString Secao(TFisTipoAmbiente ambiente);

    // The endpoint of a service for a layout number: the key
    // "<SERVICE>_<versao>"; else the key of the service with the highest
    // version not above versao; else the key that is the service's name
    // alone. The hosts are put in; none found, or a host missing, gives the
    // empty address.
    QString Url(TFisTipoAmbiente ambiente, const QString& servico, double versao) const;

private:
    std::array<std::array<QString, 2>, 2> hosts_;
    QString soapHost_;
    QString schemaHost_;
    QString tabelaServicos_;
    QString arquivoCA_;
};

class TConfiguracoesReinf {
public:
    TConfiguracoesReinf();
    TConfiguracoesReinf(const TConfiguracoesReinf&) = delete;
    TConfiguracoesReinf& operator=(const TConfiguracoesReinf&) = delete;

    // Copies the general, web-service, certificate, file and service
    // settings.
    void Assign(const TConfiguracoesReinf& outra);

    TGeralConfReinf& Geral() { return geral_; }
    const TGeralConfReinf& Geral() const { return geral_; }
    TArquivosConfReinf& Arquivos() { return arquivos_; }
    const TArquivosConfReinf& Arquivos() const { return arquivos_; }
    TWebServicesConf& WebServices() { return webServices_; }
    const TWebServicesConf& WebServices() const { return webServices_; }
    TCertificadosConf& Certificados() { return certificados_; }
    const TCertificadosConf& Certificados() const { return certificados_; }
    TServicosConfReinf& Servicos() { return servicos_; }
    const TServicosConfReinf& Servicos() const { return servicos_; }

    // "Reinf": the section the module's settings are known by.
    QString SessaoIni() const { return sessaoIni_; }

    // The endpoint of a batch service in the environment in force. versao
    // is the number to look up with (0: the layout's); the number handed
    // back is always that of the layout in force.
    TServicoReinf LerServicoDeParams(TLayOutReinf layout, double versao = 0.0) const;
    // The number of the layout in force with two decimals and ".": "2.22".
    QString LerVersaoDeParams(TLayOutReinf layout) const;

private:
    QString sessaoIni_;
    TGeralConfReinf geral_;
    TArquivosConfReinf arquivos_;
    TWebServicesConf webServices_;
    TCertificadosConf certificados_;
    TServicosConfReinf servicos_;
};

// The schema-version forms of the file names: 1.51 gives "1_5_1" (the number
// with two decimals, its point removed, the first three characters joined
// by "_"); 0 or less gives "". The reverse reads "1_5_1" as 1.51 ("" or text
// that is no number gives 0).
QString VersaoSchemaDoubleToString(double versao);
double VersaoSchemaStringToDouble(const QString& texto);

// "EnviarLoteEventos" gives "EnvioLoteEventos", "ConsultarLoteEventos"
// gives "ConsultaLoteEventos"; any other name "".
QString NomeServicoToNomeSchema(const QString& servico);

}  // namespace fiscal::events::reinf
