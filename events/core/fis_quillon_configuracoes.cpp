/*
 * Turns stored settings into values ready for use: folders that exist, service addresses, library
 * choices and an alert pattern. Empty folders and patterns get their fallback when they are read,
 * while protocol versions and hosts are normalised when they are set. The longest path starts at
 * GetPathQuillon, which picks the base folder and the employer, passes through GetPath, which
 * appends the levels switched on, and ends in CriarPastaReservada, which makes them on disk.
 * GetPath remembers the last folder it checked, so even a const call can touch the disk and change
 * state.
 */
#include "fis_quillon_configuracoes.h"

#include "fis_quillon_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace fiscal::events {

namespace {

// An empty folder would come out as "/", the file system's root, so callers test for empty first.
QString comBarra(const QString& pasta)
{
    return pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

QString pastaDoPrograma()
{
    return comBarra(QCoreApplication::applicationDirPath());
}

QString soDigitos(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    }
    return digitos;
}

// Indexed by the position of a TLayOut value: the order here must follow that enumeration, and a
// new service needs its row here and a wider hosts_.
constexpr const char* kCaminhos[] = {
    "/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc",
    "/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc",
    "/servicos/empregador/dwlcirurgico/WsConsultarIdentificadoresEventos.svc",
    "/servicos/empregador/dwlcirurgico/WsSolicitarDownloadEventos.svc",
};

}  // namespace

void CriarPastaReservada(const QString& pasta)
{
    const QString limpa = QDir::cleanPath(pasta);
    // Starting at 1 skips the leading "/" of an absolute path: "/a/b" is tried as "/a", then
    // "/a/b". A relative path starts at 0.
    qsizetype fim = limpa.startsWith(QLatin1Char('/')) ? 1 : 0;
    while (fim <= limpa.size()) {
        qsizetype barra = limpa.indexOf(QLatin1Char('/'), fim);
        if (barra < 0)
            barra = limpa.size();
        const QString nivel = limpa.left(barra);
        fim = barra + 1;
        // A level that already exists keeps the mode it has; only levels made here get 0700.
        if (nivel.isEmpty() || QFileInfo(nivel).isDir())
            continue;
        const QByteArray nativo = QFile::encodeName(nivel);
        // errno is tested right after the failed mkdir, before another call can change it. EEXIST
        // is let pass because another process may have made the level since the check above.
        if (::mkdir(nativo.constData(), 0700) == 0) {
            // The process's umask may have taken bits away; set the mode
            // outright so that it does not depend on it.
            ::chmod(nativo.constData(), 0700);
        } else if (errno != EEXIST) {
            throw EFisException(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(nivel));
        }
    }
    // Catches what EEXIST let through, such as a plain file bearing the folder's name, and an
    // empty path, for which the loop creates nothing.
    if (!QFileInfo(limpa).isDir())
        throw EFisException(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(limpa));
}

QString TGeralConf::FormatoAlerta() const
{
    static const char* const marcadores[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};
    // One known marker is enough to keep the stored pattern. Without any, every alert would read
    // the same.
    for (const char* marcador : marcadores) {
        if (formatoAlerta_.contains(QLatin1String(marcador)))
            return formatoAlerta_;
    }
    return kFormatoAlertaPadrao;
}

std::optional<TBibliotecasSSL> BibliotecasDoPreset(TSSLLib preset)
{
    // Rows stand in the order of TSSLLib, since the preset's position picks the row.
    static constexpr TBibliotecasSSL familias[] = {
        {TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},                 // libNone
        {TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},        // libOpenSSL
        {TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},   // libCapicom
        {TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy, TSSLXmlSignLib::xsMsXmlCapicom},      // libCapicomSoap
        {TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},       // libWinCrypt
    };
    // A negative value turns into a huge unsigned one, so the single comparison covers both ends.
    // libCustom is position 5, just past the five rows, and gets nullopt.
    const auto posicao = static_cast<std::size_t>(preset);
    if (posicao >= std::size(familias))
        return std::nullopt;
    return familias[posicao];
}

void TGeralConf::SetSSLLib(TSSLLib v)
{
    // A preset overwrites earlier individual choices, so set it first and the single libraries
    // afterwards.
    sslLib_ = v;
    if (const auto f = BibliotecasDoPreset(v)) {
        sslCryptLib_ = f->crypt;
        sslHttpLib_ = f->http;
        sslXmlSignLib_ = f->xmlSign;
    }
}

QString TArquivosConf::PathSchemas() const
{
    if (pathSchemas_.isEmpty())
        return pastaDoPrograma() + QStringLiteral("Schemas/");
    return comBarra(pathSchemas_);
}

QString TArquivosConf::GetPath(const QString& base, const QString& modelo, const QString& cnpj, const QDate& data) const
{
    const QDate dia = data.isValid() ? data : QDate::currentDate();
    QString pasta = base.isEmpty() ? pastaDoPrograma() : comBarra(base);
    // Punctuation goes, so "12.345/67" names the folder "1234567", and a "/" in the number cannot
    // open a further level.
    const QString digitos = soDigitos(cnpj);
    if (separarPorCNPJ_ && !digitos.isEmpty())
        pasta += digitos + QLatin1Char('/');
    if (separarPorModelo_)
        pasta += modelo + QLatin1Char('/');
    if (separarPorAno_)
        pasta += dia.toString(QStringLiteral("yyyy")) + QLatin1Char('/');
    if (separarPorMes_)
        pasta += dia.toString(QStringLiteral("MM")) + QLatin1Char('/');
    if (separarPorDia_)
        pasta += dia.toString(QStringLiteral("dd")) + QLatin1Char('/');
    // With only the model switch on, the path already ends in "/Quillon/" and nothing is added.
    // With the year switch on too, it ends in the year and gets "Quillon/" again.
    if (adicionarLiteral_ && !pasta.endsWith(QLatin1Char('/') + modelo + QLatin1Char('/')))
        pasta += modelo + QLatin1Char('/');
    // A run saves many files in one folder: it is checked, level by level,
    // when it is first asked for, not again for each file.
    if (pasta != pastaVerificada_) {
        // If this throws, pastaVerificada_ keeps its old value and the next call tries the folder
        // again.
        CriarPastaReservada(pasta);
        pastaVerificada_ = pasta;
    }
    return pasta;
}

void TWebServicesConf::SetSSLType(TSSLType v)
{
    // Compared for equality, not order: LT_SSHv2 stands after LT_TLSv1_3 in the enumeration and
    // must still read as TLS 1.2.
    sslType_ = v == TSSLType::LT_TLSv1_3 ? TSSLType::LT_TLSv1_3 : TSSLType::LT_TLSv1_2;
}

QString HostDoServico(const QString& host)
{
    QString h = host.trimmed();
    if (h.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        h.remove(0, 8);
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    return h;
}

QString TServicosConfQuillon::Host(TFisTipoAmbiente ambiente, TLayOut servico) const
{
    return hosts_[static_cast<std::size_t>(ambiente)][static_cast<std::size_t>(servico)];
}

void TServicosConfQuillon::SetHost(TFisTipoAmbiente ambiente, TLayOut servico, const QString& host)
{
    // The positions are not range-checked: the environment must be 0 or 1 and the service 0 to 3.
    hosts_[static_cast<std::size_t>(ambiente)][static_cast<std::size_t>(servico)] = HostDoServico(host);
}

QString TServicosConfQuillon::Secao(TFisTipoAmbiente ambiente)
{
    return ambiente == TFisTipoAmbiente::taHomologacao ? QStringLiteral("Quillon_H") : QStringLiteral("Quillon_P");
}

QString TServicosConfQuillon::Caminho(TLayOut servico)
{
    return QString::fromLatin1(kCaminhos[static_cast<std::size_t>(servico)]);
}

QString TServicosConfQuillon::Url(TFisTipoAmbiente ambiente, TLayOut servico) const
{
    const QString host = Host(ambiente, servico);
    // Without this, a missing host would give an address with a path and no server.
    if (host.isEmpty())
        return {};
    return QStringLiteral("https://") + host + Caminho(servico);
}

TConfiguracoesQuillon::TConfiguracoesQuillon()
    : sessaoIni_(QStringLiteral("Quillon")), webServices_(QStringLiteral("FisQuillonServicos"))
{
}

void TConfiguracoesQuillon::Assign(const TConfiguracoesQuillon& outra)
{
    // The certificate's CNPJ source is not copied: it belongs to the component that set it on this
    // object.
    geral_.Assign(outra.geral_);
    webServices_.Assign(outra.webServices_);
    certificados_.Assign(outra.certificados_);
    arquivos_.Assign(outra.arquivos_);
    servicos_.Assign(outra.servicos_);
}

QString TConfiguracoesQuillon::GetPathQuillon(const QDate& data, const QString& cnpj) const
{
    // When both folders are empty, GetPath falls back to the program's own.
    const QString base = arquivos_.PathQuillon().isEmpty() ? arquivos_.PathSalvar() : arquivos_.PathQuillon();
    // The certificate is read only when its CNPJ names a folder.
    const QString doc = cnpj.isEmpty() && arquivos_.SepararPorCNPJ() && cnpjCertificado_ ? cnpjCertificado_() : cnpj;
    return arquivos_.GetPath(base, QStringLiteral("Quillon"), doc, data);
}

}  // namespace fiscal::events
