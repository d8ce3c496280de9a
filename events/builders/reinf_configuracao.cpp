/*
 * Holds the rules behind the withholding and certificate screens as free functions that share no
 * state. Library choices travel as list positions: the name lists show them, LerLibsReinf and
 * GravarLibsReinf move them to and from the file, and LibsDaFamilia changes them together. The
 * lines from LerFiscalIni feed ValorFiscalIni and ModoHospedado, whose answer is meant for the
 * hospedado argument of CertificadosDoSeletor. The rest are small conversions whose fallback for
 * unexpected input matters to the callers.
 */
#include "reinf_configuracao.h"

#include "fis_quillon_configuracoes.h"
#include "fis_quillon_exception.h"
#include "ini/ini_file.h"

#include <QFile>

namespace fiscal::events::telas {

using namespace fiscal::events::reinf;

// A name's position is the number saved in the file and cast to the enumeration in LibsDaFamilia;
// libWinCrypt is 4, for example. Inserting or reordering names changes the meaning of files
// already saved, and the same holds for the lists below.
QStringList NomesSSLLib()
{
    return {QStringLiteral("libNone"),        QStringLiteral("libOpenSSL"), QStringLiteral("libCapicom"),
            QStringLiteral("libCapicomSoap"), QStringLiteral("libWinCrypt"), QStringLiteral("libCustom")};
}

QStringList NomesCryptLib()
{
    return {QStringLiteral("cryNone"), QStringLiteral("cryOpenSSL"), QStringLiteral("cryCapicom"),
            QStringLiteral("cryWinCrypt")};
}

QStringList NomesHttpLib()
{
    return {QStringLiteral("httpNone"), QStringLiteral("httpWinINet"), QStringLiteral("httpWinHttp"),
            QStringLiteral("httpOpenSSL"), QStringLiteral("httpIndy")};
}

QStringList NomesXmlSignLib()
{
    return {QStringLiteral("xsNone"), QStringLiteral("xsXmlSec"), QStringLiteral("xsMsXml"),
            QStringLiteral("xsMsXmlCapicom"), QStringLiteral("xsLibXml2")};
}

QStringList NomesSSLType()
{
    return {QStringLiteral("LT_all"),   QStringLiteral("LT_SSLv2"),   QStringLiteral("LT_SSLv3"),
            QStringLiteral("LT_TLSv1"), QStringLiteral("LT_TLSv1_1"), QStringLiteral("LT_TLSv1_2"),
            QStringLiteral("LT_TLSv1_3"), QStringLiteral("LT_SSHv2")};
}

// An empty folder gets no slash, so the result is the bare file name, relative to the working
// folder, and not a path at the root of the disk.
QString ArquivoLibsReinf(const QString& pastaPrograma)
{
    QString pasta = pastaPrograma;
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta + QLatin1String(kArquivoLibsReinf);
}

TLibsReinf LerLibsReinf(const QString& arquivo)
{
    const IniFile f(arquivo);
    const QString s = QLatin1String(kSecaoLibs);
    // The order follows the fields of TLibsReinf. All five are int, so the compiler would not
    // notice a swap.
    return {f.readInteger(s, QStringLiteral("SSLLib")), f.readInteger(s, QStringLiteral("CryptLib")),
            f.readInteger(s, QStringLiteral("HttpLib")), f.readInteger(s, QStringLiteral("XmlSignLib")),
            f.readInteger(s, QStringLiteral("SSLType"))};
}

void GravarLibsReinf(const QString& arquivo, const TLibsReinf& libs)
{
    IniFile f(arquivo);
    const QString s = QLatin1String(kSecaoLibs);
    f.writeInteger(s, QStringLiteral("SSLLib"), libs.sslLib);
    f.writeInteger(s, QStringLiteral("CryptLib"), libs.cryptLib);
    f.writeInteger(s, QStringLiteral("HttpLib"), libs.httpLib);
    f.writeInteger(s, QStringLiteral("XmlSignLib"), libs.xmlSignLib);
    f.writeInteger(s, QStringLiteral("SSLType"), libs.sslType);
    if (!f.save())
        throw EFisException(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ")
                            + f.errorString());
}

// Works on a copy of atual. When the family has a preset, its three companions replace the current
// ones; otherwise they stay as they were. sslType is never touched, so the chosen TLS version
// survives a change of family.
TLibsReinf LibsDaFamilia(const TLibsReinf& atual, int sslLib)
{
    TLibsReinf libs = atual;
    libs.sslLib = sslLib;
    if (const auto f = BibliotecasDoPreset(static_cast<TSSLLib>(sslLib))) {
        libs.cryptLib = int(f->crypt);
        libs.httpLib = int(f->http);
        libs.xmlSignLib = int(f->xmlSign);
    }
    return libs;
}

TLibsReinf LibsIniciais()
{
    TLibsReinf libs;
    // Set before the call because LibsDaFamilia carries sslType through unchanged.
    libs.sslType = int(TSSLType::LT_TLSv1_2);
    return LibsDaFamilia(libs, int(TSSLLib::libWinCrypt));
}

bool TLSHabilitado(int httpLib)
{
    return httpLib == int(TSSLHttpLib::httpWinHttp) || httpLib == int(TSSLHttpLib::httpOpenSSL);
}

QStringList LerFiscalIni(const QString& pastaConfiguracao)
{
    // pastaConfiguracao must already end with "/", as LerConfiguracaoQuillon makes it.
    QFile f(pastaConfiguracao + QStringLiteral("Fiscal.ini"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList linhas;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        linhas << (l.endsWith(QLatin1Char('\r')) ? l.chopped(1) : l);
    return linhas;
}

QString ValorFiscalIni(const QStringList& linhas, const QString& nome)
{
    for (const QString& l : linhas) {
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        // Requiring igual > 0 skips lines with no "=" and lines that begin with one. The split is
        // at the first "=", so "a=b=c" gives "b=c". Blanks around the name are not removed,
        // section headings are not considered, and a missing name looks the same as an empty
        // value.
        if (igual > 0 && l.left(igual).compare(nome, Qt::CaseInsensitive) == 0) return l.mid(igual + 1);
    }
    return {};
}

// Only the exact text "1" counts; a missing file or key means not hosted.
bool ModoHospedado(const QStringList& linhas)
{
    return ValorFiscalIni(linhas, QStringLiteral("MultiAliasWeb")) == QLatin1String("1");
}

QList<TCertificadoListado> CertificadosDoSeletor(const QList<TCertificadoListado>& todos, const QDateTime& agora,
                                                 bool hospedado, const QString& raizEmpresa)
{
    // Expects digits without punctuation: the first eight characters of "12345678000195" are the
    // root "12345678", while those of "12.345.678" would match no plain CNPJ.
    const QString raiz = raizEmpresa.trimmed().left(8);
    QList<TCertificadoListado> aceitos;
    for (const TCertificadoListado& c : todos) {
        // A certificate without a valid date is dropped like an expired one; one that expires
        // exactly at agora is still offered.
        if (!c.validade.isValid() || c.validade < agora) continue;
        // In a hosted installation a company root shorter than eight characters rejects every
        // certificate instead of switching the filter off. Elsewhere the CNPJ is not looked at.
        if (hospedado && (c.cnpj.isEmpty() || raiz.size() < 8 || c.cnpj.left(8) != raiz)) continue;
        aceitos << c;
    }
    return aceitos;
}

QUrl EnderecoPortal(const QString& configurado)
{
    // StrictMode refuses malformed text instead of repairing it. An address typed without its
    // scheme also gives an empty QUrl, since the scheme must be https.
    const QUrl endereco(configurado.trimmed(), QUrl::StrictMode);
    if (!endereco.isValid() || endereco.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || endereco.host().isEmpty())
        return {};
    return endereco;
}

QString getPerApuracao(const QDate& data)
{
    // Zeros fill the year to four places and the month to two: March 2024 gives "2024-03".
    return QStringLiteral("%1-%2").arg(data.year(), 4, 10, QLatin1Char('0')).arg(data.month(), 2, 10, QLatin1Char('0'));
}

QDate getLastDataMes(const QDate& exercicio)
{
    return QDate(exercicio.year(), exercicio.month(), exercicio.daysInMonth());
}

QString GetNumeros(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto.trimmed())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    return digitos;
}

TtpSimNao getSIM_NAO(const QString& texto)
{
    // The match is exact, so "s" or "S " gives tpNao.
    return texto == QLatin1String("S") ? TtpSimNao::tpSim : TtpSimNao::tpNao;
}

TTipoOperacao GetTipoOperacao(int posicao)
{
    if (posicao == 1) return TTipoOperacao::toAlteracao;
    if (posicao == 2) return TTipoOperacao::toExclusao;
    // Every other position lands here, including the -1 of a list with nothing selected.
    return TTipoOperacao::toInclusao;
}

QString getCaminho(const QString& pastaConfiguracao)
{
    return pastaConfiguracao + QStringLiteral("EFD-Reinf/Envio_Resposta/");
}

int AnsiIndexStr(const QString& texto, const QStringList& lista)
{
    // Case matters in the comparison; the first match counts from 0 and a text not in the list
    // gives -1, which callers must test before using it as an index.
    return int(lista.indexOf(texto));
}

}  // namespace fiscal::events::telas
