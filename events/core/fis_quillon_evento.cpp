#include "fis_quillon_evento.h"

#include "fis_leitor.h"
#include "fis_quillon.h"
#include "fis_quillon_exception.h"
#include "text/replacing_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>

namespace fiscal::events {

namespace {

constexpr int kSequencias = 99999;  // 00000 to 99998

// The sequence of the Ids that are given none: drawn once per run and
// counted up per event, so that two events of one employer made in the same
// second never share an Id.
int proximaSequencia()
{
    static std::atomic<int> proxima{static_cast<int>(QRandomGenerator::global()->bounded(kSequencias))};
    int atual = proxima.load();
    while (!proxima.compare_exchange_weak(atual, (atual + 1) % kSequencias)) {
    }
    return atual;
}

bool empregadorPorNumeroInteiro(TEmpregador tipo)
{
    switch (tipo) {
    case TEmpregador::tePessoaFisica:
    case TEmpregador::teOrgaoPublicoExecutivoFederal:
    case TEmpregador::teOrgaoPublicoLegislativoFederal:
    case TEmpregador::teOrgaoPublicoJudiciarioFederal:
    case TEmpregador::teOrgaoPublicoAutonomoFederal:
        return true;
    default:
        return false;
    }
}

}  // namespace

TQuillonEvento::TQuillonEvento(TFisQuillon* AFisQuillon) : fisQuillon_(AFisQuillon)
{
    if (!fisQuillon_)
        throw EFisException(QStringLiteral("Parâmetro AFisQuillon precisa ser do tipo TFisQuillon."));
    Gerador.ArquivoFormatoXML.clear();
}

bool TQuillonEvento::GerarXML()
{
    const TGeralConfQuillon& geral = fisQuillon_->Configuracoes().Geral();
    VersaoDF = geral.VersaoDF();
    Gerador.Opcoes.FormatoAlerta = geral.FormatoAlerta();
    Gerador.Opcoes.RetirarAcentos = geral.RetirarAcentos();
    Gerador.Opcoes.RetirarEspacos = geral.RetirarEspacos();
    Gerador.Opcoes.IdentarXML = geral.IdentarXML();
    return false;
}

QDateTime TQuillonEvento::agora() const { return fisQuillon_->Agora(); }

QString TQuillonEvento::MensagemFalhaGeracao(const QString& causa) const
{
    return QStringLiteral("ID: ") + Id + QStringLiteral("\r\n ") + causa;
}

void TQuillonEvento::falhaGeracao(const std::exception& causa) const
{
    throw EFisException(MensagemFalhaGeracao(QString::fromUtf8(causa.what())));
}

void TQuillonEvento::GerarCabecalho(const QString& Namespace)
{
    const TConfiguracoesQuillon& conf = fisQuillon_->Configuracoes();
    const QString ns = conf.Servicos().NamespaceRaiz() + QStringLiteral("/schema/evt/") + Namespace +
                       QLatin1Char('/') + VersaoQuillonToStrSchemas(conf.Geral().VersaoDF());
    fisQuillon_->SSL().NameSpaceURI = ns;
    Gerador.wGrupo(QStringLiteral("?xml version=\"1.0\" encoding=\"UTF-8\"?"), QString(), false);
    Gerador.wGrupo(conf.Servicos().ElementoRaiz() + QStringLiteral(" xmlns=\"") + ns + QLatin1Char('"'));
}

void TQuillonEvento::GerarRodape()
{
    Gerador.wGrupo(QStringLiteral("/") + fisQuillon_->Configuracoes().Servicos().ElementoRaiz());
}

QString TQuillonEvento::GerarChaveQuillon(const QDateTime& emissao, const QString& CNPJF, int sequencial)
{
    if (Id.size() == 36)
        return Id;
    if (sequencial == 0)
        sequencial = proximaSequencia();
    const bool inteiro = empregadorPorNumeroInteiro(fisQuillon_->Configuracoes().Geral().TipoEmpregador());
    const QString numero = InscricaoDoId(inteiro ? CNPJF : CNPJF.left(8));
    const QString tipo = (CNPJF.size() == 8 || CNPJF.size() == 14) ? QStringLiteral("1") : QStringLiteral("2");
    const QString sequencia = QString::number(sequencial).rightJustified(5, u'0').left(5);
    return QStringLiteral("ID") + tipo + numero + emissao.toString(QStringLiteral("yyyyMMddHHmmss")) + sequencia;
}

QString TQuillonEvento::Assinar(const QString& XMLEvento, const QString& NomeEvento)
{
    XMLOriginal = XMLEvento;
    TDFeSSL& ssl = fisQuillon_->SSL();
    if (ssl.SSLCryptLib() != TSSLCryptLib::cryOpenSSL && ssl.SSLCryptLib() != TSSLCryptLib::cryWinCrypt)
        throw EFisQuillonException(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."));
    if (ssl.SSLXmlSignLib() != TSSLXmlSignLib::xsXmlSec && ssl.SSLXmlSignLib() != TSSLXmlSignLib::xsLibXml2)
        throw EFisQuillonException(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."));

    const QString assinado = QString::fromUtf8(
        ssl.Assinar(XMLEvento.toUtf8(), fisQuillon_->Configuracoes().Servicos().ElementoRaiz(), NomeEvento,
                    QStringLiteral("ID")));
    XMLAssinado = assinado;
    XMLOriginal = assinado;
    QString semDeclaracao = assinado;
    semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"));
    semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\"?>"));
    return semDeclaracao;
}

void TQuillonEvento::Validar(TQuillonSchema Schema)
{
    const TConfiguracoesQuillon& conf = fisQuillon_->Configuracoes();
    const QString nome = SchemaQuillonToStr(Schema) + QLatin1Char('-') + VersaoQuillonToStrSchemas(conf.Geral().VersaoDF());
    const xml::SchemaValidation resultado =
        fisQuillon_->SSL().Validar(XMLAssinado.toUtf8(), conf.Arquivos().PathSchemas(), nome + QStringLiteral(".xsd"));
    if (resultado.valid)
        return;
    erroValidacao_ = QStringLiteral("Falha na validação dos dados do evento: ") + nome + QStringLiteral("\r\n") + alertas_;
    erroValidacaoCompleto_ = erroValidacao_ + QStringLiteral("\r\n") + resultado.message;
    throw EFisQuillonException(conf.Geral().ExibirErroSchema() ? erroValidacaoCompleto_ : erroValidacao_);
}

void TQuillonEvento::lerId()
{
    TLeitor leitor;
    leitor.Arquivo = xml_;
    leitor.Grupo = xml_;
    Id = leitor.rAtributo(QStringLiteral("Id="));
}

void TQuillonEvento::SetXML(const QString& Value)
{
    xml_ = Value;
    if (xml_.contains(QStringLiteral("<signature"), Qt::CaseInsensitive)) {
        if (Id.isEmpty())
            lerId();
        XMLAssinado = xml_;
        return;
    }
    const TVersaoQuillon versao = fisQuillon_->Configuracoes().Geral().VersaoDF();
    bool ok = false;
    TTipoEvento tipo = StringXMLToTipoEvento(ok, xml_, versao);
    xml_ = Assinar(xml_, TipoEventoToStrEvento(tipo, versao));
    lerId();
    tipo = StringXMLToTipoEvento(ok, xml_, versao);
    Validar(TipoEventoToSchemaQuillon(tipo, versao));
}

void TQuillonEvento::SaveToFile(const QString& CaminhoArquivo) const
{
    const QFileInfo info(CaminhoArquivo);
    const QString pasta = info.path();
    const QString caminho = pasta + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml");
    CriarPastaReservada(pasta);
    try {
        text::TFisArquivoSubstituto arquivo;
        // Names, CPFs and salaries: the owner alone reads the file, whatever
        // mode a file it replaces had.
        arquivo.SetModo(0600);
        QFile saida(arquivo.Begin(caminho));
        const QByteArray bytes = xml_.toUtf8();
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) || saida.write(bytes) != bytes.size() ||
            !saida.flush())
            throw EFisException(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, saida.errorString()));
        saida.close();
        arquivo.Commit();
    } catch (const text::EFisArquivoErro& e) {
        throw EFisException(e.message());
    }
}

}  // namespace fiscal::events
