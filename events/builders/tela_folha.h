#pragma once
// The rules of the payroll-events screen's start and settings: its
// connection, the employer's S-1000 row and the settings row of the company
// and branch, the component's settings, the payroll product's settings file,
// the library lists kept in the library's settings file, the certificate
// edits and the page lists. The form only shows what this class holds.
#include "fis_quillon.h"
#include "quillon_chamada.h"
#include "reinf_configuracao.h"
#include "tela_comum.h"

#include "db/database.h"
#include "ssl/certificate_store.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal::events::telas {

// The settings row CONFIGQUILLON of one company and branch (the password
// decrypted; never logged or shown).
struct TConfigFolha : TLinhaCertificado {
    bool existe = false;
};

// The lists of the event pages: code, " - ", the government's title.
const QStringList& EventosTabela();
const QStringList& EventosNaoPeriodicos();
const QStringList& EventosPeriodicos();
// The event code of a list entry ("S-2206").
QString CodigoDaEntrada(const QString& entrada);

// The layout names of the version list, "ve02_04_01" ... "veS01_03_00".
QStringList VersoesQuillon();
inline constexpr int kVersaoQuillonInicial = 6;
// The eight employer kinds of their list.
QStringList TiposEmpregador();

// The S-3000 kind list: its texts and the event code each stands for.
QStringList TiposEventoS3000();
QString ValorTipoEventoS3000(int posicao);
// "S-1200 Decimo" marks the 13th-salary run.
bool Decimo13DoTipoS3000(int posicao);
// The non-periodic kinds whose builders read the job positions.
bool LeCargos(const QString& entrada);

// The event file the "XML LOG" page shows for the protocol list's event
// code (S-2200, S-2299, S-1200); empty for the others.
QString ArquivoDeLogDoEvento(const QString& codigo);

inline constexpr int kTimeOutFolha = 60000;
inline constexpr const char* kFolhaIni = "ZoltuFolha/Folha.ini";

class TTelaFolha : public TTelaChamada {
public:
    TTelaFolha(TChamadaQuillon chamada, TConfiguracaoQuillon config, int idEmpresa, int idFilial);

    // Steps of the start after Conectar: read the rows, set the component.
    void AbrirConsultas();
    void ConfigurarComponente(int posicaoVersao);


    // The employer's S-1000 row of the company and branch (empty when none).
    const db::Row& LinhaS1000() const { return s1000_; }
    const TConfigFolha& LinhaConfig() const { return configRow_; }
    TEditsCertificado Edits() const;
    int Ambiente() const { return configRow_.webService; }

    // The payroll product's settings file, ZoltuFolha/Folha.ini of the
    // installation, as name=value lines. A missing one throws its error:
    // the screen does not open without it.
    void CarregarFolhaIni();
    QString ArquivoFolhaIni() const;
    const QStringList& FolhaIni() const { return folhaIni_; }
    bool Hospedado() const { return ModoHospedado(folhaIni_); }
    // Where the certificate-file dialog starts: the host program's folder,
    // in a hosted installation "DiretorioMagneticos" (made when missing).
    QString PastaDoCertificado() const;

    // The first S-1000 row of the company and branch; an empty record when
    // there is none.
    TEmp_Quillon getEmpregador();
    // The protocol rows of the company and branch and the job positions.
    void AbrirEventos();
    void ReabrirCargos();
    const std::vector<db::Row>& QryEventos() const { return eventos_; }
    const std::vector<db::Row>& QryCargos() const { return cargos_; }

    // The library lists of the library's settings file (section
    // "Certificado"); a file without any of the five keys gets them now,
    // with the initial positions, and keeps its other lines.
    TLibsReinf CarregarLibs();
    void GravarLibs(const TLibsReinf& libs);
    void AplicarLibs(const TLibsReinf& libs);
    // The libraries the certificate page starts from, the loaded
    // certificate read again at its next use.
    void LiberarCertificado();
    void AplicarAmbiente(int posicao);
    void AplicarVersao(int posicaoVersao);
    void AplicarCertificado(const QString& caminho, const QString& senha, const QString& numSerie);

    // Writes the settings row of the call's company and branch: inserted
    // when the screen read none, else that row only. Throws on failure and
    // then keeps what it had read.
    void SalvarConfg(const QString& caminho, const QString& senha, const QString& numSerie, int ambiente);
    // The row as it was read when the screen opened (the certificate edits
    // are filled again from it after a save).
    const TConfigFolha& LinhaLida() const { return configLida_; }

    // The text of the last event file of the protocol list's event code
    // (S-2200, S-2299, S-1200), in the library's log folder (else the
    // call's Logs folder); empty for other codes or a missing file.
    QString ArquivoXmlLog(const QString& codigo) const;
    QString TextoXmlLog(const QString& codigo) const;

    // What the picker offers: hosted, only the unexpired certificates of
    // the company's CNPJ root whatever the box says; else the expired ones
    // too when the box is ticked.
    QList<TCertificadoListado> CertificadosDoSeletor(bool exibirVencidos,
                                                     const QDateTime& agora = QDateTime::currentDateTimeUtc()) const;
    ssl::Certificate CertificadoCarregado(const QString& caminho, const QString& senha, const QString& numSerie) const;

    fiscal::events::TFisQuillon& Componente() { return componente_; }

private:
    TConfigFolha lerLinhaConfig();

    db::Row s1000_;
    TConfigFolha configRow_;
    TConfigFolha configLida_;
    QStringList folhaIni_;
    std::vector<db::Row> eventos_;
    std::vector<db::Row> cargos_;
    fiscal::events::TFisQuillon componente_;
};

}  // namespace fiscal::events::telas
