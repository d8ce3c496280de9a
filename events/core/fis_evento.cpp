#include "fis_evento.h"
#include "fis_schema_mensagens.h"

#include "fis_leitor.h"
#include "text/replacing_file.h"

#include <QFile>
#include <QFileInfo>

namespace fiscal::events {

namespace {

const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

}  // namespace

QString IdEventoDoLote(const QString& xml, const QString& atributo)
{
    const qsizetype p = xml.indexOf(atributo);
    if (p < 0)
        return {};
    QString trecho = xml.mid(p + atributo.size() + 1, 38);
    const qsizetype aspas = trecho.indexOf(QLatin1Char('"'));
    QString valor = aspas < 0 ? trecho : trecho.left(aspas);
    const QString depois = aspas < 0 ? QString() : trecho.mid(aspas);
    if (valor.startsWith(QStringLiteral("ID")))
        valor = valor.mid(2);
    QString id = QStringLiteral("ID");
    for (const QChar c : valor)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            id += c;
    for (const QChar c : depois)
        if (c >= u'0' && c <= u'9')
            id += c;
    return id;
}

QString ElementoOperacao(TOperacaoTabela operacao)
{
    switch (operacao) {
    case TOperacaoTabela::Alteracao: return QStringLiteral("alteracao");
    case TOperacaoTabela::Exclusao: return QStringLiteral("exclusao");
    case TOperacaoTabela::Inclusao: break;
    }
    return QStringLiteral("inclusao");
}

TEventoBase::TEventoBase(const TFamiliaEvento& familia, TContextoEventos& contexto)
    : familia_(&familia), contexto_(&contexto)
{
    Gerador.Opcoes.DecimalChar = QLatin1Char(familia.SeparadorDecimal);
}

bool TEventoBase::GerarXML()
{
    const TGeralConf& geral = contexto_->GeralEventos();
    Gerador.Opcoes.DecimalChar = QLatin1Char(familia_->SeparadorDecimal);
    Gerador.Opcoes.FormatoAlerta = geral.FormatoAlerta();
    Gerador.Opcoes.RetirarAcentos = geral.RetirarAcentos();
    Gerador.Opcoes.RetirarEspacos = geral.RetirarEspacos();
    Gerador.Opcoes.IdentarXML = geral.IdentarXML();
    return false;
}

QString TEventoBase::MensagemFalhaGeracao(const QString& causa) const
{
    return QStringLiteral("ID: ") + Id + QStringLiteral("\r\n ") + causa;
}

void TEventoBase::AbrirDocumento(const QString& Namespace)
{
    contexto_->Assinador().NameSpaceURI = Namespace;
    Gerador.wGrupo(kDeclaracao.mid(1, kDeclaracao.size() - 2), QString(), false);
    Gerador.wGrupo(ElementoRaiz() + QStringLiteral(" xmlns=\"") + Namespace + QLatin1Char('"'));
}

void TEventoBase::AbrirEvento(const QString& Elemento)
{
    Gerador.wGrupo(Elemento + QLatin1Char(' ') + QLatin1String(familia_->AtributoId) + QStringLiteral("=\"") + Id +
                   QLatin1Char('"'));
}

void TEventoBase::FecharDocumento(const QString& Elemento)
{
    Gerador.wGrupo(QStringLiteral("/") + Elemento);
    Gerador.wGrupo(QStringLiteral("/") + ElementoRaiz());
    xml_ = Gerador.ArquivoFormatoXML;
}

QString TEventoBase::Assinar(const QString& XMLEvento, const QString& NomeEvento)
{
    XMLOriginal = familia_->DeclaracaoAoAssinar && !XMLEvento.startsWith(QStringLiteral("<?xml"))
                      ? kDeclaracao + XMLEvento
                      : XMLEvento;
    TDFeSSL& ssl = contexto_->Assinador();
    if (ssl.SSLCryptLib() != TSSLCryptLib::cryOpenSSL && ssl.SSLCryptLib() != TSSLCryptLib::cryWinCrypt)
        familia_->Falhar(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."));
    if (ssl.SSLXmlSignLib() != TSSLXmlSignLib::xsXmlSec && ssl.SSLXmlSignLib() != TSSLXmlSignLib::xsLibXml2)
        familia_->Falhar(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."));

    const QString assinado = QString::fromUtf8(ssl.Assinar(XMLOriginal.toUtf8(), ElementoRaiz(), NomeEvento,
                                                           QLatin1String(familia_->AtributoAssinatura)));
    XMLAssinado = assinado;
    XMLOriginal = assinado;
    QString semDeclaracao = assinado;
    semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"));
    semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\"?>"));
    return semDeclaracao;
}

void TEventoBase::ValidarContra(const QString& NomeSchema)
{
    const xml::SchemaValidation resultado = contexto_->Assinador().Validar(
        XMLAssinado.toUtf8(), contexto_->ArquivosEventos().PathSchemas(), NomeSchema + QStringLiteral(".xsd"));
    if (resultado.valid) {
        erroValidacao_.clear();
        erroValidacaoCompleto_.clear();
        return;
    }
    erroValidacao_ = QStringLiteral("Falha na validação dos dados do evento: ") + NomeSchema + QStringLiteral("\r\n");
    // The validator's English never reaches the user: each refusal names
    // the field in Portuguese.
    erroValidacaoCompleto_ =
        erroValidacao_ + QStringLiteral("\r\n") + MensagensDeSchema(resultado.message, familia_->RotuloDoCampo);
    familia_->Falhar(contexto_->GeralEventos().ExibirErroSchema() ? erroValidacaoCompleto_ : erroValidacao_);
}

void TEventoBase::LerId()
{
    TLeitor leitor;
    leitor.Arquivo = xml_;
    leitor.Grupo = xml_;
    Id = leitor.rAtributo(QLatin1String(familia_->AtributoId) + QLatin1Char('='));
}

void TEventoBase::SetXML(const QString& Value)
{
    xml_ = Value;
    if (xml_.contains(QStringLiteral("<signature"), Qt::CaseInsensitive)) {
        XMLAssinado = xml_;
        if (Id.isEmpty())
            LerId();
        return;
    }
    AssinarTexto();
}

void TEventoBase::SaveToFile(const QString& CaminhoArquivo) const
{
    const QFileInfo info(CaminhoArquivo);
    const QString pasta = info.path();
    const QString caminho = pasta + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml");
    CriarPastaReservada(pasta);
    QString texto = xml_;
    if (familia_->LinhasCRLF) {
        // Text lines, each ending with CR LF, whatever line ends the text had.
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')))
            texto += QLatin1Char('\n');
        texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    try {
        text::TFisArquivoSubstituto arquivo;
        // Names, inscriptions and amounts: the owner alone reads the file,
        // whatever mode a file it replaces had.
        arquivo.SetModo(0600);
        QFile saida(arquivo.Begin(caminho));
        const QByteArray bytes = texto.toUtf8();
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) || saida.write(bytes) != bytes.size() ||
            !saida.flush())
            familia_->Falhar(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, saida.errorString()));
        saida.close();
        arquivo.Commit();
    } catch (const text::EFisArquivoErro& e) {
        familia_->Falhar(e.message());
    }
}

}  // namespace fiscal::events
