#pragma once
// The withholding screen's settings beside the settings row: the signing
// and transport library lists kept in "eFDReinf.ini" beside the host
// program, the host's settings file, the certificate filter of the picker
// and the small lookups the builders share.
#include "fis_reinf_conversao.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace fiscal::events::telas {

// Positions of the five library lists of the certificate page.
struct TLibsReinf {
    int sslLib = 0;
    int cryptLib = 0;
    int httpLib = 0;
    int xmlSignLib = 0;
    int sslType = 0;
    bool operator==(const TLibsReinf&) const = default;
};

inline constexpr const char* kArquivoLibsReinf = "eFDReinf.ini";
inline constexpr const char* kSecaoLibs = "Certificado";

// The names of the five lists, in the order of their enumerations.
QStringList NomesSSLLib();
QStringList NomesCryptLib();
QStringList NomesHttpLib();
QStringList NomesXmlSignLib();
QStringList NomesSSLType();

// "eFDReinf.ini" in the host program's folder.
QString ArquivoLibsReinf(const QString& pastaPrograma);
// The positions kept in the file; a missing key reads as 0.
TLibsReinf LerLibsReinf(const QString& arquivo);
// Writes the five positions; throws EFisException when the file cannot be
// written.
void GravarLibsReinf(const QString& arquivo, const TLibsReinf& libs);
// What a machine without the file starts with: the libWinCrypt family as
// the component sets it, with TLS 1.2.
TLibsReinf LibsIniciais();
// The component's companions of an SSL library (libCustom keeps the rest).
TLibsReinf LibsDaFamilia(const TLibsReinf& atual, int sslLib);
// The TLS list only means something to the transports that take it.
bool TLSHabilitado(int httpLib);

// The host's settings file, ZoltuFiscal/Fiscal.ini, as name=value lines;
// a missing file gives no lines.
QStringList LerFiscalIni(const QString& pastaConfiguracao);
// The value of a name=value line, first match, names without case.
QString ValorFiscalIni(const QStringList& linhas, const QString& nome);
bool ModoHospedado(const QStringList& linhas);

// One certificate as the picker lists it.
struct TCertificadoListado {
    QString serial;
    QString titular;
    QString cnpj;
    QDateTime validade;  // UTC
    QString certificadora;
};

// What the picker may offer, on both screens: the certificates not expired
// at that moment; in a hosted installation only those carrying a CNPJ with
// the company's 8-digit root, so that no client sees another's.
QList<TCertificadoListado> CertificadosDoSeletor(const QList<TCertificadoListado>& todos, const QDateTime& agora,
                                                 bool hospedado, const QString& raizEmpresa);

// The address "EFD-Reinf Home" opens: the setting when it is an https
// address with a host, else nothing (the browser gets no other scheme).
QUrl EnderecoPortal(const QString& configurado);

// The lookups of the builders.
QString getPerApuracao(const QDate& data);           // "yyyy-mm"
QDate getLastDataMes(const QDate& exercicio);        // last day of its month
QString GetNumeros(const QString& texto);            // its decimal digits
reinf::TtpSimNao getSIM_NAO(const QString& texto);   // "S" tpSim, else tpNao
reinf::TTipoOperacao GetTipoOperacao(int posicao);   // 1 alteração, 2 exclusão
QString getCaminho(const QString& pastaConfiguracao);  // the send folder
int AnsiIndexStr(const QString& texto, const QStringList& lista);

}  // namespace fiscal::events::telas
