/*
 * Turns a screen's call, settings and edit fields into connection coordinates, labels, a stored
 * settings row, a loaded certificate and the setup of a component. TTelaChamada holds the call,
 * the settings and the connection, while the free functions keep no state and work from their
 * arguments. GravarLinhaConfig encrypts the certificate password and SenhaDoCertificado decrypts
 * it with a key found through the settings folder, so both need the same folder. An ssl::Error
 * raised while encrypting, decrypting or loading a certificate is caught and thrown again as
 * EFisException.
 */
#include "tela_comum.h"

#include "db/stored_password.h"
#include "fis_quillon_exception.h"
#include "ssl/secret_box.h"

#include <QCoreApplication>

namespace fiscal::events::telas {

TEditsCertificado EditsDoCertificado(const QString& caminho, const QString& senha, const QString& numSerie)
{
    TEditsCertificado e{caminho, senha, numSerie, true};
    // A serial number of spaces counts as none. With the path "a.pfx" and the serial "01AB" the
    // path comes back empty and disabled; the password is kept in both cases.
    if (!numSerie.trimmed().isEmpty()) {
        e.caminho.clear();
        e.caminhoHabilitado = false;
    }
    return e;
}

QString StatusAmbiente(int posicao)
{
    if (posicao == 0) return QStringLiteral("AMBIENTE DE PRODUÇÃO\r\n( ATIVO )");
    if (posicao == 1) return QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO\r\n( TESTE )");
    return {};
}

db::Coordinates CoordenadasDaChamada(const TChamadaQuillon& chamada, const TConfiguracaoQuillon& config)
{
    return db::serverCoordinates(chamada.server, chamada.database, QStringLiteral("SYSDBA"), config.senhaBanco);
}

QString SenhaDoCertificado(const QString& guardada, const QString& pastaConfiguracao)
{
    // A value without the encrypted form is handed back unchanged, and no key is read for it.
    if (!ssl::isEncryptedSecret(guardada)) return guardada;
    try {
        return ssl::decryptSecret(guardada, ssl::secretKeyPath(pastaConfiguracao));
    } catch (const ssl::Error& e) {
        throw EFisException(QStringLiteral("A senha do certificado gravada na configuração não pôde ser lida: ")
                            + e.message());
    }
}

QString RotuloExercicio(const QDate& exercicio, bool decimo13)
{
    // Day and month are padded to two digits and the year to four. For 5 March 2024 the label
    // shows 05/03/2024, and 05/13/2024 for the 13th-salary run, which is why the text is built by
    // hand: no date has a month 13.
    const QString dia = QStringLiteral("%1").arg(exercicio.day(), 2, 10, QLatin1Char('0'));
    const QString ano = QStringLiteral("%1").arg(exercicio.year(), 4, 10, QLatin1Char('0'));
    const QString mes = decimo13 ? QStringLiteral("13") : QStringLiteral("%1").arg(exercicio.month(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("Exercício [ ") + dia + QLatin1Char('/') + mes + QLatin1Char('/') + ano + QStringLiteral(" ]");
}

TLinhaCertificado GravarLinhaConfig(db::Connection& conexao, const QString& tabela, bool existe, int idEmpresa,
                                    int idFilial, const TLinhaCertificado& linha, const QString& pastaConfiguracao,
                                    const db::Params& outras)
{
    const QString limpa = linha.senha.trimmed();
    // What must fit the column is the encrypted text, so its length is worked out from the UTF-8
    // bytes of the trimmed password; an accented letter counts as more than one. The test stands
    // before the encryption and the statement, so a refusal leaves the row untouched.
    if (ssl::encryptedSecretLength(int(limpa.toUtf8().size())) > kLarguraSenha)
        throw EFisException(QString::fromUtf8(kSenhaLonga));
    QString guardada;
    // A blank password is not encrypted, and no key is needed to save it.
    if (!limpa.isEmpty()) {
        try {
            guardada = ssl::encryptSecret(limpa, ssl::secretKeyPath(pastaConfiguracao));
        } catch (const ssl::Error& e) {
            throw EFisException(QStringLiteral("A senha do certificado não pôde ser protegida: ") + e.message());
        }
    }
    // The returned row carries the password in the clear, while the statement binds guardada, the
    // encrypted form. The caller can go on using the row without decrypting it.
    const TLinhaCertificado gravada{linha.caminho.trimmed(), limpa, linha.numSerie.trimmed(), linha.webService};
    db::Params valores{{QStringLiteral("pID_Empresa"), idEmpresa},
                       {QStringLiteral("pID_Filial"), idFilial},
                       {QStringLiteral("pCaminho"), gravada.caminho},
                       {QStringLiteral("pSenha"), guardada},
                       {QStringLiteral("pNumSerie"), gravada.numSerie},
                       {QStringLiteral("pWebService"), gravada.webService}};
    QStringList colunas{QStringLiteral("CERT_CAMINHO"), QStringLiteral("SENHA"), QStringLiteral("CERT_NUM_SERIE"),
                        QStringLiteral("WEB_SERVICE")};
    QStringList parametros{QStringLiteral(":pCaminho"), QStringLiteral(":pSenha"), QStringLiteral(":pNumSerie"),
                           QStringLiteral(":pWebService")};
    // Each extra column is added to both lists at the same index, which the UPDATE below relies on
    // to pair them. A column named UF gives the placeholder :pUF and the bound name pUF. An extra
    // column must not repeat one of the four above, or the statement would name it twice.
    for (const auto& [coluna, valor] : outras) {
        colunas << coluna;
        parametros << QStringLiteral(":p") + coluna;
        valores.emplace_back(QStringLiteral("p") + coluna, valor);
    }
    QString sql;
    // The caller's word decides between the two statements; the table is not looked up here. An
    // UPDATE for a row that does not exist would change nothing, so existe must come from an
    // actual read. Company and branch select the row and are not among the columns set.
    if (existe) {
        QStringList pares;
        for (qsizetype i = 0; i < colunas.size(); ++i) pares << colunas[i] + QStringLiteral(" = ") + parametros[i];
        sql = QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") + pares.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ID_EMPRESA = :pID_Empresa AND ID_FILIAL = :pID_Filial");
    } else {
        sql = QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (ID_EMPRESA, ID_FILIAL, ")
            + colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (:pID_Empresa, :pID_Filial, ")
            + parametros.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    conexao.execute(sql, valores);
    return gravada;
}

ssl::CertificateStore RepositorioDaInstalacao(const TConfiguracaoQuillon& config)
{
    return ssl::CertificateStore(ssl::certificateStoreFolder(config.pastaCertificados, config.pastaConfiguracao),
                                 ssl::secretKeyPath(config.pastaConfiguracao));
}

QList<TCertificadoListado> CertificadosDoRepositorio(const ssl::CertificateStore& repositorio)
{
    QList<TCertificadoListado> todos;
    for (const ssl::StoredCertificate& c : repositorio.list())
        todos << TCertificadoListado{c.serial, c.subject, c.cnpj, c.notAfter, c.authority};
    return todos;
}

ssl::Certificate CertificadoDasEdits(const ssl::CertificateStore& repositorio, const QString& caminho,
                                     const QString& senha, const QString& numSerie)
{
    try {
        // A serial number returns from here before the path and the password are looked at.
        if (!numSerie.trimmed().isEmpty()) return repositorio.load(numSerie);
        if (caminho.trimmed().isEmpty()) throw EFisException(QStringLiteral("Nenhum certificado informado."));
        return ssl::Certificate::fromPkcs12File(caminho.trimmed(), senha);
    } catch (const ssl::Error& e) {
        throw EFisException(e.message());
    }
}

// The connection is left closed here; Conectar opens it. applicationDirPath needs the application
// object to exist already and ends without a slash, so one is added for file names to be appended
// directly.
TTelaChamada::TTelaChamada(TChamadaQuillon chamada, TConfiguracaoQuillon config, int idEmpresa, int idFilial)
    : chamada_(std::move(chamada)), config_(std::move(config)), idEmpresa_(idEmpresa), idFilial_(idFilial),
      pastaPrograma_(QCoreApplication::applicationDirPath() + QLatin1Char('/'))
{
}

void TTelaChamada::Conectar()
{
    // Closing first lets the same object be connected again with the current call and settings.
    conexao_.close();
    conexao_.open(CoordenadasDaChamada(chamada_, config_));
}

QString TTelaChamada::RotuloBanco() const
{
    return QStringLiteral("Banco de Dados :") + chamada_.database;
}

void LibsWinCrypt(TGeralConf& geral)
{
    // The family first, which proposes its companions, then each of them.
    geral.SetSSLLib(TSSLLib::libWinCrypt);
    geral.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    geral.SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
    geral.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
}

void AplicarLibsAoComponente(TGeralConf& geral, TWebServicesConf& webServices, const TLibsReinf& libs)
{
    // The numbers are cast straight to the enumerations, so the order of the lists they come from
    // must match the order of the enumerators. The family is set first for the reason given in
    // LibsWinCrypt: the three calls after it replace the companions it proposes.
    geral.SetSSLLib(static_cast<TSSLLib>(libs.sslLib));
    geral.SetSSLCryptLib(static_cast<TSSLCryptLib>(libs.cryptLib));
    geral.SetSSLHttpLib(static_cast<TSSLHttpLib>(libs.httpLib));
    geral.SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(libs.xmlSignLib));
    webServices.SetSSLType(static_cast<TSSLType>(libs.sslType));
}

void AplicarCertificadoAoComponente(TCertificadosConf& certificados, const QString& caminho, const QString& senha,
                                    const QString& numSerie)
{
    certificados.SetArquivoPFX(caminho);
    certificados.SetSenha(senha);
    certificados.SetNumeroSerie(numSerie);
}

std::function<ssl::Certificate(const QString&)> LeitorDoRepositorio(TConfiguracaoQuillon config)
{
    // The function returned owns its copy of the settings, so it stays usable after the caller's
    // copy is gone. The store is built again on each call and not kept between signings.
    return [config = std::move(config)](const QString& numeroSerie) {
        try {
            return RepositorioDaInstalacao(config).load(numeroSerie);
        } catch (const ssl::Error& e) {
            throw EFisException(e.message());
        }
    };
}

}  // namespace fiscal::events::telas
