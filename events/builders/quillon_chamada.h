#pragma once
// What one call of Quillon_Show brings: the record decoded into the texts
// and the date the screens use, and the library's own settings file.
#include "fiscalwin/fiscal_records.h"

#include <QDate>
#include <QString>

namespace fiscal::events::telas {

// The record's fields as the screens take them: the server, the database
// and the folders trimmed, the tax number as it came.
struct TChamadaQuillon {
    QString server;
    QString database;
    QString schemas;
    QString arqQuillon;
    QString logs;
    QString versaoFolha;
    QString versaoFiscal;
    QString nrInsc;
    QDate exercicio;
    bool decimo13 = false;
};

// What every screen and builder works in: the company and branch, the
// working period, the module ("Folha", "Fiscal") with the program version
// that called, the employer's or contributor's CNPJ/CPF and the schema
// folder. One is made per call and handed to the screen.
struct TContextoTela {
    int idEmpresa = 0;
    int idFilial = 0;
    QDate exercicio;
    bool decimo13 = false;
    QString modulo;
    QString versao;
    QString cnpjCpf;
    QString pastaSchemas;
};

// The context of a call for the payroll module ("Folha", the payroll
// version) or the fiscal one ("Fiscal", the fiscal version).
TContextoTela ContextoDaChamada(const TChamadaQuillon& chamada, int idEmpresa, int idFilial, bool folha);

// Throws EFisException ("A data do exercício recebida não é uma data
// válida.") when Exercicio is no date.
TChamadaQuillon DecodificarDadosFB(const TDadosFB& dados);

// The screen a call asks for: only the low byte of the argument counts.
int ModuloDaChamada(int32_t modulo);

// The library's settings, ZoltuFiscal/Quillon.ini under the installation
// root, beside Fiscal.ini and the installation's key file.
struct TConfiguracaoQuillon {
    QString arquivo;  // the settings file
    QString pastaConfiguracao;  // its folder (ZoltuFiscal/), where the key file is
    QString senhaBanco;  // administrator password of the database; never logged or shown
    QString reinfSchemaHost;
    QString reinfSoapHost;
    QString reinfHostProducao1, reinfHostProducao2;
    QString reinfHostHomologacao1, reinfHostHomologacao2;
    QString reinfServiceTable;  // a file with the endpoint table; empty: the program's own
    QString softHouseCnpj, softHouseRazao, softHouseContato, softHouseTelefone, softHouseEmail;
    QString portalLogin;
    // The payroll screen's: the portal of the payroll events and the folder
    // of the last event files its "XML LOG" page shows.
    QString portalFolha;
    QString pastaLogFolha;
    QString pastaCertificados;
    QString arquivoCA;
};

inline constexpr const char* kSecaoQuillon = "Quillon";

// The installation root (ending with "/") holds Dll/, where the library is.
QString ArquivoConfiguracaoQuillon(const QString& raiz);
// Reads the settings; a missing file gives the defaults. An encrypted
// password that does not open throws db::Error naming the key.
TConfiguracaoQuillon LerConfiguracaoQuillon(const QString& raiz);

// What the software house fails of the R-1000's group, naming the field as
// the screen shows it; empty when it may be sent. Left wholly blank it is
// accepted unless obrigatoria (the R-1000 about to be sent needs one).
QString ErroSoftwareHouse(const TConfiguracaoQuillon& config, bool obrigatoria);
// Writes the service hosts of both environments ([Reinf]) and the software
// house ([SoftwareHouse]) into the settings file, leaving its other keys
// as they are. A software house that fails its rules is refused before
// anything is written; throws EFisException on either failure.
void GravarAjustesReinf(const TConfiguracaoQuillon& config);

}  // namespace fiscal::events::telas
