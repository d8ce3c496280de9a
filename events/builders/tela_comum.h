#pragma once
// What the payroll and withholding screens do alike: the connection of a
// call, the certificate edits, the environment label, the period label, the
// password of the settings row and its one statement, and the installation's
// certificate store under the picker.
#include "fis_quillon_configuracoes.h"
#include "quillon_chamada.h"
#include "reinf_configuracao.h"

#include "db/database.h"
#include "ssl/certificate_store.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace fiscal::events::telas {

// The certificate edits: a stored serial number wins over a stored file.
struct TEditsCertificado {
    QString caminho;
    QString senha;
    QString numSerie;
    bool caminhoHabilitado = true;
};
TEditsCertificado EditsDoCertificado(const QString& caminho, const QString& senha, const QString& numSerie);

// "AMBIENTE DE PRODUÇÃO\r\n( ATIVO )" for 0, the restricted one for 1,
// empty for any other position.
QString StatusAmbiente(int posicao);

// The connection of a call: trimmed server and database, an empty server
// opening the file in this process, the administrator "SYSDBA".
db::Coordinates CoordenadasDaChamada(const TChamadaQuillon& chamada, const TConfiguracaoQuillon& config);

// The contributor or employer that every built event names.
struct TEmp_Quillon {
    int ID_Empresa = 0;
    int ID_Filial = 0;
    int Tipo_CNPJ = 0;
    QString CNPJ_CPF;
};

inline constexpr const char* kSenhaLonga = "Senha do certificado longa demais para ser gravada.";
inline constexpr int kLarguraSenha = 255;

// The certificate password of a settings row: encrypted with the
// installation's key, or typed in the clear and read as it stands.
QString SenhaDoCertificado(const QString& guardada, const QString& pastaConfiguracao);

// "Exercício [ dd/13/yyyy ]" for the 13th-salary run, else
// "Exercício [ dd/mm/yyyy ]", never in the machine's locale.
QString RotuloExercicio(const QDate& exercicio, bool decimo13);

// The certificate columns of a screen's settings row.
struct TLinhaCertificado {
    QString caminho;
    QString senha;  // in the clear; never logged or shown
    QString numSerie;
    int webService = 0;
};

// Writes the settings row of a company and branch into the table (a name
// from code, never typed): inserted when none was read, else that row only.
// The password is stored encrypted; one too long for the column is refused
// before anything is written. The other columns (name from code, value
// bound) go with it. Throws on failure; returns what was stored, trimmed.
TLinhaCertificado GravarLinhaConfig(db::Connection& conexao, const QString& tabela, bool existe, int idEmpresa,
                                    int idFilial, const TLinhaCertificado& linha, const QString& pastaConfiguracao,
                                    const db::Params& outras = {});

// The installation's certificate store: the library's setting, else
// "Certificados/" beside the settings.
ssl::CertificateStore RepositorioDaInstalacao(const TConfiguracaoQuillon& config);
// Every certificate of the store as the picker lists it.
QList<TCertificadoListado> CertificadosDoRepositorio(const ssl::CertificateStore& repositorio);
// The certificate of the edits: the store's by serial number, else the
// file with its password. Throws when none is given or it does not open.
ssl::Certificate CertificadoDasEdits(const ssl::CertificateStore& repositorio, const QString& caminho,
                                     const QString& senha, const QString& numSerie);

// What the rules of each screen hold of its call: the record, the library's
// settings, the company and branch, the connection and the host program's
// folder.
class TTelaChamada {
public:
    TTelaChamada(TChamadaQuillon chamada, TConfiguracaoQuillon config, int idEmpresa, int idFilial);

    // The connection of the call, opened again.
    void Conectar();

    db::Connection& Conexao() { return conexao_; }
    const TChamadaQuillon& Chamada() const { return chamada_; }
    const TConfiguracaoQuillon& Configuracao() const { return config_; }
    int IdEmpresa() const { return idEmpresa_; }
    int IdFilial() const { return idFilial_; }
    // "Banco de Dados :" followed by the database.
    QString RotuloBanco() const;
    // The host program's folder.
    QString PastaPrograma() const { return pastaPrograma_; }
    void SetPastaPrograma(const QString& pasta) { pastaPrograma_ = pasta; }
    // The installation's certificate store.
    ssl::CertificateStore Repositorio() const { return RepositorioDaInstalacao(config_); }

protected:
    TChamadaQuillon chamada_;
    TConfiguracaoQuillon config_;
    int idEmpresa_;
    int idFilial_;
    db::Connection conexao_;
    QString pastaPrograma_;
};

// The libraries a screen's component starts with, and which the
// certificate page sets back: the WinCrypt family.
void LibsWinCrypt(TGeralConf& geral);
// The component takes the four libraries and the TLS type of the lists.
void AplicarLibsAoComponente(TGeralConf& geral, TWebServicesConf& webServices, const TLibsReinf& libs);
// The certificate settings from the three edits as they stand.
void AplicarCertificadoAoComponente(TCertificadosConf& certificados, const QString& caminho, const QString& senha,
                                    const QString& numSerie);
// What the signer reads a store certificate with, by its serial number:
// the installation's store.
std::function<ssl::Certificate(const QString&)> LeitorDoRepositorio(TConfiguracaoQuillon config);

}  // namespace fiscal::events::telas
