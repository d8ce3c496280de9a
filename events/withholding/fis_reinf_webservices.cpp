/*
 * Posts batches of events and consults their results, over SOAP up to version 1_05_01 and over
 * REST after it. Executar runs the fixed course: address, action, data, envelope, post, then the
 * reading of the answer; the derived classes fill in those steps and keep the readers that hold
 * the result. The steps share URL, DadosMsg, EnvelopeSoap, RetornoWS (the raw answer) and RetWS
 * (the part taken from it), so each relies on the ones before. Clear puts a service back in its
 * starting state with new readers, and a failure reaches the caller as an exception.
 */
#include "fis_reinf_webservices.h"

#include "fis_quillon_webservices.h"
#include "http/https_client.h"
#include "ssl/ssl_error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace fiscal::events::reinf {

namespace {

const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString kFimDeLinha = QStringLiteral(" \r\n");

// Undoes one level of XML escaping. The ampersand has to come last: &amp;lt; must end as &lt;, but
// with the ampersand undone first the later steps would turn it into a bare less-than sign.
QString decodificar(QString texto)
{
    texto.replace(QLatin1String("&lt;"), QLatin1String("<"));
    texto.replace(QLatin1String("&gt;"), QLatin1String(">"));
    texto.replace(QLatin1String("&quot;"), QLatin1String("\""));
    texto.replace(QLatin1String("&apos;"), QLatin1String("'"));
    texto.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return texto;
}

http::Settings configuracaoHttp(const TConfiguracoesReinf& conf)
{
    return ConfiguracaoHttp(conf.WebServices(), conf.Servicos().ArquivoCA());
}

QString apenasDigitos(const QString& texto)
{
    QString d;
    // isDigit also accepts the decimal digits of other scripts, so the limit of 128 keeps only 0
    // to 9.
    for (const QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

}  // namespace

// ---------------------------------------------------------------- base

TReinfWebService::TReinfWebService(TContextoReinf* AOwner, QString nomeClasse)
    : TWebServiceBase(*AOwner, std::move(nomeClasse), kFamiliaReinf.Falhar), contexto_(AOwner)
{
}

// A derived Clear must call this first and set its own values after, because the status becomes
// stIdle here and would otherwise wipe out the one Executar announces.
void TReinfWebService::Clear()
{
    LimparMensagens();
    MimeType = QStringLiteral("text/xml");
    VersaoServico.clear();
    CodigoHttp = 0;
    Status = TStatusReinf::stIdle;
}

// Decides between the two protocols from VersaoDF, which Executar copies from the configuration
// before any other step. A change of the configured version therefore takes effect at the next
// Executar, not in the middle of one.
bool TReinfWebService::Rest() const { return VersaoDF > TVersaoReinf::v1_05_01; }

QString TReinfWebService::ambienteCodigo() const
{
    return contexto_->Configuracoes().WebServices().Ambiente() == TFisTipoAmbiente::taProducao ? QStringLiteral("1")
                                                                                            : QStringLiteral("2");
}

// Looks up the layout's address and, on the way, sets VersaoServico to two decimals (1.5 gives
// "1.50"). An empty address raises, so nothing goes on to be posted without one.
QString TReinfWebService::UrlDaTabela(TLayOutReinf layout)
{
    double versao = 0.0;
    QString url;
    contexto_->LerServicoDeParams(layout, versao, url);
    VersaoServico = QString::number(versao, 'f', 2);
    if (url.isEmpty())
        throw EFisReinfException(QStringLiteral("URL não definida para: ") + NomeClasse());
    return url;
}

// The order of the steps matters: VersaoDF comes first because Rest() depends on it, the address
// is set before DefinirEnvelope because the REST consults extend it there, and the data is built
// before the envelope that carries it. The context's status goes back to idle on every way out,
// while the service's own Status stays as it was.
bool TReinfWebService::Executar()
{
    const TStatusReinf proprio = Status;
    try {
        VersaoDF = contexto_->Configuracoes().Geral().VersaoDF();
        Status = proprio;
        contexto_->SetStatus(Status);
        DefinirURL();
        DefinirServicoEAction();
        DefinirDadosMsg();
        DefinirEnvelope();
        const QString prefixo = GerarPrefixoArquivo();
        // The request is saved before it is sent, so the file is there even when the post fails.
        // Two settings are at work: the general one keeps the data, the web service one keeps the
        // envelope, and a REST consult, whose envelope is empty, gets no request envelope file.
        if (contexto_->Configuracoes().Geral().Salvar())
            GravarArquivo(prefixo + QLatin1Char('-') + ArqEnv + QStringLiteral(".xml"), DadosMsg);
        if (contexto_->Configuracoes().WebServices().Salvar() && !EnvelopeSoap.isEmpty())
            GravarArquivo(prefixo + QLatin1Char('-') + ArqEnv + QStringLiteral("-soap.xml"), EnvelopeSoap);
        // An EFisException passes as it is. Other standard exceptions get the service's own
        // message in front, if it has one, with the original cause on the next line.
        try {
            EnviarDados();
        } catch (const EFisException&) {
            throw;
        } catch (const std::exception& e) {
            const QString propria = GerarMsgErro();
            const QString causa = QString::fromUtf8(e.what());
            throw EFisReinfException(propria.isEmpty() ? causa : propria + QStringLiteral("\r\n") + causa);
        }
        TratarResposta();
        Msg = GerarMsgLog();
        // Reached only when TratarResposta accepted the answer. One that it refuses gets neither
        // of these files, though its text stays in RetornoWS.
        if (contexto_->Configuracoes().Geral().Salvar())
            GravarArquivo(prefixo + QLatin1Char('-') + ArqResp + QStringLiteral(".xml"), RetWS);
        if (contexto_->Configuracoes().WebServices().Salvar())
            GravarArquivo(prefixo + QLatin1Char('-') + ArqResp + QStringLiteral("-soap.xml"), RetornoWS);
        FinalizarServico();
        return true;
    } catch (const EFisReinfException&) {
        FinalizarServico();
        throw;
    } catch (const EFisException& e) {
        // Callers get the EFisReinfException type with the message unchanged, whichever
        // EFisException was raised inside.
        FinalizarServico();
        throw EFisReinfException(e.message());
    } catch (...) {
        FinalizarServico();
        throw;
    }
}

void TReinfWebService::FinalizarServico() { contexto_->SetStatus(TStatusReinf::stIdle); }

void TReinfWebService::EnviarDados()
{
    http::Response resposta =
        Postar(configuracaoHttp(contexto_->Configuracoes()), EnvelopeSoap.toUtf8(), Rest() ? QString() : SoapAction);
    // Kept before the status is judged: the caller tells by them that the
    // post reached the service and what it said.
    CodigoHttp = resposta.status;
    RetornoWS = QString::fromUtf8(resposta.body);
    // Only SOAP has its HTTP status judged here. A REST answer with an error status goes on to
    // TratarResposta, which accepts or refuses it by its root element.
    if (!Rest())
        http::requireSoapStatus(resposta);
}

// Wraps the content in the operation's element inside a SOAP envelope. The content is joined after
// arg has run, so a percent sign followed by a digit in it is not taken for a place marker. It
// goes in as it stands, so the caller must already have escaped its values.
QString TReinfWebService::EnvelopeSoapDe(const QString& operacao, const QString& conteudo) const
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"%1\" xmlns:v1=\"http://%2/\"><soap:Body><v1:%3>")
               .arg(kSoap11, contexto_->Configuracoes().Servicos().SoapHost(), operacao)
           + conteudo + QStringLiteral("</v1:%1></soap:Body></soap:Envelope>").arg(operacao);
}

// Gives what lies between the element's first start tag and the last matching end tag after it,
// without the two tags, whatever their namespace prefixes. Letter case counts. An element that is
// missing, self-closed, never closed or blank inside gives an empty text in each case, so callers
// cannot tell these apart.
QString TReinfWebService::ExtrairElemento(const QString& elemento) const
{
    const QString nome = QRegularExpression::escape(elemento);
    const QRegularExpression inicio(QStringLiteral("<(?:[A-Za-z_][\\w.\\-]*:)?") + nome + QStringLiteral("(?:\\s[^>]*)?>"));
    const QRegularExpression fim(QStringLiteral("</(?:[A-Za-z_][\\w.\\-]*:)?") + nome + QStringLiteral("\\s*>"));
    const auto a = inicio.match(RetornoWS);
    if (!a.hasMatch() || a.captured(0).endsWith(QLatin1String("/>")))
        return {};
    // The last closing tag: the content may hold elements of the same name.
    qsizetype ultimo = -1;
    qsizetype tamanho = 0;
    // The search starts after the start tag, so an end tag of the same name earlier in the answer
    // is not counted.
    auto it = fim.globalMatch(RetornoWS, a.capturedEnd());
    while (it.hasNext()) {
        const auto m = it.next();
        ultimo = m.capturedStart();
        tamanho = m.capturedLength();
    }
    Q_UNUSED(tamanho);
    if (ultimo < 0)
        return {};
    // Trimmed before the test below, so that white space ahead of an escaped document does not
    // hide it. Content that begins with real markup keeps its entities, which belong to its
    // values.
    const QString conteudo = RetornoWS.mid(a.capturedEnd(), ultimo - a.capturedEnd()).trimmed();
    // A SOAP result may carry its document escaped as text.
    return conteudo.startsWith(QLatin1String("&lt;")) ? decodificar(conteudo) : conteudo;
}

void TReinfWebService::GravarArquivo(const QString& nome, const QString& conteudo) const
{
    // The extension is taken off before the name is cleaned and put back when writing, so it
    // appears once whether or not the caller gave it. A name with nothing left after cleaning
    // writes no file.
    const QString seguro = NomeSeguroDeArquivo(QString(nome).remove(QStringLiteral(".xml")));
    if (seguro.isEmpty())
        return;
    const TArquivosConfReinf& arq = contexto_->Configuracoes().Arquivos();
    const QString pasta = arq.GetPath(arq.PathSalvar(), TFisReinf::GetNomeModeloDFe(), QString(), QDate());
    GravarConteudo(pasta + seguro + QStringLiteral(".xml"), conteudo);
}

// Saves a document under the digits of its event's Id: Id "ID1-23" with the suffix "-R9011" asks
// for "ID123-R9011". An Id without digits saves nothing, since such documents would share one
// name.
void TReinfWebService::GravarDocumento(const QString& id, const QString& sufixo, const QString& conteudo) const
{
    if (!contexto_->Configuracoes().Arquivos().Salvar())
        return;
    const QString digitos = apenasDigitos(id);
    if (digitos.isEmpty())
        return;
    GravarArquivo(QStringLiteral("ID") + digitos + sufixo, conteudo);
}

// Turns one particular refusal into a message that names the layout version. The marker and the
// three pieces of text must all be in the raw answer; they are matched one by one because the
// wording between them can vary.
void TReinfWebService::VerificarMS0030(const QString& marcador) const
{
    if (RetornoWS.contains(marcador)
        && RetornoWS.contains(QStringLiteral("em desconformidade com o esquema XSD. O namespace"))
        && RetornoWS.contains(QStringLiteral("informado no documento XML"))
        && RetornoWS.contains(QStringLiteral("um namespace reconhecido")))
        throw EFisReinfException(QStringLiteral("Atenção: Os schemas da versão ") + VersaoReinfToStr(VersaoDF)
                                 + QStringLiteral(" ainda não estão diponíveis ou foram descontinuados do ambiente utilizado"));
}

// One root with content is enough. A root that is present but empty counts as missing, because
// ExtrairElemento gives an empty text for both.
void TReinfWebService::ExigirRaiz(const QStringList& raizes) const
{
    for (const QString& r : raizes)
        if (!ExtrairElemento(r).isEmpty())
            return;
    RespostaNaoReconhecida();
}

void TReinfWebService::RespostaNaoReconhecida() const
{
    // The address is filled in last: it may hold percent escapes, such as those of an encoded
    // protocol, which a later arg could take for place markers.
    throw EFisReinfException(QStringLiteral("Resposta do WebService sem conteúdo reconhecido (código HTTP %1): %2")
                                 .arg(CodigoHttp)
                                 .arg(http::displayUrl(URL)));
}

// ---------------------------------------------------------------- submission

TEnvioLote::TEnvioLote(TFisReinf* AOwner)
    : TReinfWebService(AOwner, QStringLiteral("TEnvioLote")), lote_(std::make_unique<TLoteEventos>(AOwner))
{
    // While the base constructor runs, a virtual call does not reach this class, so the starting
    // values and the answer reader are set here.
    TEnvioLote::Clear();
}

// Renews the answer reader and drops the file prefix but leaves the batch in lote_ alone: Envia
// calls this just before sending, when the events are already in it.
void TEnvioLote::Clear()
{
    TReinfWebService::Clear();
    Layout = TLayOutReinf::LayEnvioLoteEventos;
    Status = TStatusReinf::stEnvLoteEventos;
    ArqEnv = QStringLiteral("env-lot");
    ArqResp = QStringLiteral("rec");
    Versao.clear();
    prefixo_.clear();
    ret_ = std::make_unique<TRetEnvioLote>();
}

void TEnvioLote::DefinirURL() { URL = UrlDaTabela(Layout); }

void TEnvioLote::DefinirServicoEAction()
{
    Servico = (Contexto().GetNameSpaceURI() + QStringLiteral("/ReceberLoteEventos")).trimmed();
    SoapAction = Servico;
}

// The XML is generated first because both the validation and DadosMsg work on that result. Only
// the REST versions are checked against the schema here.
void TEnvioLote::DefinirDadosMsg()
{
    lote_->GerarXML();
    // Nothing is posted for a batch the official schema refuses.
    if (Rest())
        lote_->Validar();
    DadosMsg = lote_->XML;
    Contexto().Transmitir(DadosMsg, TEventosReinf::erEnvioLote);
}

// Under REST the batch itself is the body, with an XML declaration put in front when it does not
// start with one. Under SOAP it goes inside the operation's loteEventos element.
void TEnvioLote::DefinirEnvelope()
{
    if (Rest()) {
        MimeType = QStringLiteral("application/xml");
        EnvelopeSoap = DadosMsg.startsWith(QLatin1String("<?xml")) ? DadosMsg : kDeclaracao + DadosMsg;
    } else {
        EnvelopeSoap = EnvelopeSoapDe(QStringLiteral("ReceberLoteEventos"),
                                      QStringLiteral("<v1:loteEventos>") + DadosMsg + QStringLiteral("</v1:loteEventos>"));
    }
}

void TEnvioLote::TratarResposta()
{
    VerificarMS0030(QStringLiteral(">MS0030</"));
    if (Rest()) {
        ExigirRaiz({QStringLiteral("Reinf")});
        // What is kept is the content of the root, not the root itself. Under SOAP no root is
        // demanded, so an empty result is left for LerXml below to refuse.
        RetWS = ExtrairElemento(QStringLiteral("Reinf"));
    } else {
        RetWS = ExtrairElemento(QStringLiteral("ReceberLoteEventosResult"));
    }
    ret_->Leitor.Arquivo = RetWS;
    if (!ret_->LerXml())
        RespostaNaoReconhecida();
    for (int i = 0; i < ret_->evento.Count(); ++i) {
        const TeventoCollectionItem& ev = ret_->evento.Items(i);
        if (!ev.ArquivoReinf.isEmpty())
            GravarDocumento(ev.Id, QStringLiteral("-R5001"), ev.ArquivoReinf);
    }
    Contexto().Transmitir(RetWS, TEventosReinf::erRetornoLote);
}

QString TEnvioLote::GerarMsgLog() const
{
    return QStringLiteral("Versão Layout: ") + VersaoReinfToStr(VersaoDF) + kFimDeLinha + QStringLiteral("Ambiente: ")
           + ambienteCodigo() + kFimDeLinha + QStringLiteral("Status Código: ") + QString::number(ret_->Status.cdStatus)
           + kFimDeLinha + QStringLiteral("Status Descrição: ") + ret_->Status.descRetorno + kFimDeLinha;
}

QString TEnvioLote::GerarMsgErro() const
{
    // The address that was called: the SOAP action's names no host under
    // the REST services.
    return QStringLiteral("WebService: ") + http::displayUrl(URL) + QStringLiteral("\r\n")
           + QStringLiteral("- Inativo ou Inoperante tente novamente.");
}

// The time is taken once and kept until Clear, so repeated calls name the same submission alike.
QString TEnvioLote::GerarPrefixoArquivo()
{
    if (prefixo_.isEmpty())
        prefixo_ = Contexto().Agora().toString(QStringLiteral("yyyyMMddhhmmss"));
    return prefixo_;
}

// ---------------------------------------------------------------- consults

const TConsultaTotais::TDescricao kConsultaLote{
    "TConsultar", "ped-sit", "sit", "/lotes",
    "Propriedade RetConsulta_R9015 disponível a partir da versão 2_01_01, registro indexistente em versões anteriores"};
// The two consults share their code and differ by these texts: class name, file name parts, REST
// path and the notice for R-9015.
const TConsultaTotais::TDescricao kConsultaRecibo{
    "TConsultarReciboEvento", "ped-con", "con", "/reciboevento",
    "Propriedade RetConsulta_R9015 disponível a partir da versão 2_01_01, registro inexistente em versões anteriores"};

// The result readers are made by Clear, which this constructor does not call. A derived class has
// to call it in its own constructor before any reader is used.
TConsultaTotais::TConsultaTotais(TContextoReinf* AOwner, const TDescricao& descricao)
    : TReinfWebService(AOwner, QString::fromLatin1(descricao.nomeClasse)), descricao_(descricao)
{
}

void TConsultaTotais::DefinirURL()
{
    // Assigned anew from the table at each run, so the path added here and what DefinirEnvelope
    // appends later do not pile up when the same object consults again.
    URL = UrlDaTabela(Layout);
    if (Rest())
        URL += QString::fromLatin1(descricao_.caminhoRest);
}

void TConsultaTotais::DefinirServicoEAction()
{
    Servico = QStringLiteral("http://") + Contexto().Configuracoes().Servicos().SoapHost()
              + QStringLiteral("/ConsultasReinf/") + OperacaoSoap();
    SoapAction = Servico;
}

// Replaces the three readers with new ones, so a reference taken earlier from one of the
// RetConsulta properties is no longer valid after this.
void TConsultaTotais::Clear()
{
    TReinfWebService::Clear();
    Layout = TLayOutReinf::LayConsultaLoteEventos;
    Status = TStatusReinf::stConsultaLote;
    ArqEnv = QString::fromLatin1(descricao_.arqEnv);
    ArqResp = QString::fromLatin1(descricao_.arqResp);
    r5011_ = std::make_unique<TRetConsulta_R5011>();
    r9011_ = std::make_unique<TRetConsulta_R9011>();
    r9015_ = std::make_unique<TRetConsulta_R9015>();
}

// The version checked is the one configured at the moment of asking, not the one the consult ran
// with. Changing the configuration in between changes which of these properties answers and which
// raises.
TRetConsulta_R5011& TConsultaTotais::RetConsulta_R5011()
{
    if (Contexto().Configuracoes().Geral().VersaoDF() > TVersaoReinf::v1_05_01)
        throw EFisReinfException(QStringLiteral("Propriedade RetConsulta_R5011 disponível apenas até a versão 1_05_01, "
                                                "utilize a RetConsulta_R9011 para versões posteriores"));
    return *r5011_;
}

TRetConsulta_R9011& TConsultaTotais::RetConsulta_R9011()
{
    if (Contexto().Configuracoes().Geral().VersaoDF() < TVersaoReinf::v2_01_01)
        throw EFisReinfException(QStringLiteral("Propriedade RetConsulta_R9011 disponível a partir da versão 2_01_01, "
                                                "utilize a RetConsulta_R5011 para versões anteriores"));
    return *r9011_;
}

TRetConsulta_R9015& TConsultaTotais::RetConsulta_R9015()
{
    if (Contexto().Configuracoes().Geral().VersaoDF() < TVersaoReinf::v2_01_01)
        throw EFisReinfException(QString::fromUtf8(descricao_.avisoR9015));
    return *r9015_;
}

QString TConsultaTotais::GerarMsgLog() const
{
    return QStringLiteral("Versão Layout: ") + VersaoReinfToStr(VersaoDF) + kFimDeLinha + QStringLiteral("Ambiente: ")
           + ambienteCodigo() + kFimDeLinha;
}

// ---------------------------------------------------------------- consult

TConsultar::TConsultar(TContextoReinf* AOwner) : TConsultaTotais(AOwner, kConsultaLote) { TConsultar::Clear(); }

void TConsultar::Clear()
{
    TConsultaTotais::Clear();
    ret_ = std::make_unique<TRetEnvioLote>();
}

bool TConsultar::anteriorA1_05() const { return VersaoDF < TVersaoReinf::v1_05_00; }

// Makes the same choice by configured version as the properties above but returns the matching
// totals without ever raising.
TEvtTotalContrib& TConsultar::EvtTotalContribVersao()
{
    return Contexto().Configuracoes().Geral().VersaoDF() > TVersaoReinf::v1_05_01 ? r9011_->evtTotalContrib
                                                                                : r5011_->evtTotalContrib;
}

QString TConsultar::OperacaoSoap() const
{
    return anteriorA1_05() ? QStringLiteral("ConsultaInformacoesConsolidadas")
                           : QStringLiteral("ConsultaResultadoFechamento2099");
}

// An id of 14 characters goes as type 1 with its first eight: 12345678000100 is sent as 12345678.
// An id of any other length goes whole as type 2. Versions before 1_05_00 use longer element names
// for the same two values.
void TConsultar::DefinirDadosMsg()
{
    const QString id = Contexto().Configuracoes().Geral().IdContribuinte();
    const bool cnpj = id.size() == 14;
    const QString tipo = cnpj ? QStringLiteral("1") : QStringLiteral("2");
    const QString numero = cnpj ? id.left(8) : id;
    const QString nomeTipo = anteriorA1_05() ? QStringLiteral("tipoInscricaoContribuinte") : QStringLiteral("tpInsc");
    const QString nomeNumero = anteriorA1_05() ? QStringLiteral("numeroInscricaoContribuinte") : QStringLiteral("nrInsc");
    // Kept apart from DadosMsg because the SOAP envelope takes these elements without the
    // consultar element around them. The five values are filled in by a single arg call, so a
    // percent sign in the protocol is not expanded again.
    conteudoConsultar_ = QStringLiteral("<v1:%1>%2</v1:%1><v1:%3>%4</v1:%3>"
                                        "<v1:numeroProtocoloFechamento>%5</v1:numeroProtocoloFechamento>")
                             .arg(nomeTipo, tipo.toHtmlEscaped(), nomeNumero, numero.toHtmlEscaped(),
                                  Protocolo.toHtmlEscaped());
    DadosMsg = QStringLiteral("<consultar xmlns:soap=\"%1\" xmlns:v1=\"http://%2/\">")
                   .arg(kSoap11, Contexto().Configuracoes().Servicos().SoapHost())
               + conteudoConsultar_ + QStringLiteral("</consultar>");
    Contexto().Transmitir(DadosMsg, TEventosReinf::erEnvioConsulta);
}

// Under REST the question is entirely in the address, and the envelope is cleared to leave no
// body. A protocol "a/b" is appended as "/a%2Fb", so its slash does not open another path level.
void TConsultar::DefinirEnvelope()
{
    if (Rest()) {
        MimeType = QStringLiteral("application/xml");
        // The protocol is one segment of the path, whatever it holds.
        URL += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(Protocolo));
        EnvelopeSoap.clear();
    } else {
        EnvelopeSoap = EnvelopeSoapDe(OperacaoSoap(), conteudoConsultar_);
    }
}

void TConsultar::TratarResposta()
{
    VerificarMS0030(QStringLiteral("<codResp>MS0030</codResp>"));
    if (Rest()) {
        ExigirRaiz({QStringLiteral("retornoLoteEventosAssincrono")});
        const QString conteudo = ExtrairElemento(QStringLiteral("retornoLoteEventosAssincrono"));
        // ExtrairElemento returns only the inside of the root, so the root is put back around it,
        // now without prefix or attributes, before the text is read and saved.
        RetWS = QStringLiteral("<retornoLoteEventosAssincrono>") + conteudo
                + QStringLiteral("</retornoLoteEventosAssincrono>");
        ret_->Leitor.Arquivo = RetWS;
        if (!ret_->LerXml())
            RespostaNaoReconhecida();
        // Each event's document is told apart by the end tag it contains. R-9015 and R-9011 are
        // read into their readers as well as saved; the others are only saved, and a document with
        // none of the three tags is taken as R-9001.
        for (int i = 0; i < ret_->evento.Count(); ++i) {
            const TeventoCollectionItem& ev = ret_->evento.Items(i);
            const QString& doc = ev.ArquivoReinf;
            if (doc.isEmpty())
                continue;
            QString sufixo;
            if (doc.contains(QLatin1String("</evtRetCons>"))) {
                r9015_->Leitor.Arquivo = doc;
                r9015_->LerXml();
                sufixo = QStringLiteral("-R9015");
            } else if (doc.contains(QLatin1String("</evtTotalContrib>"))) {
                r9011_->Leitor.Arquivo = doc;
                r9011_->LerXml();
                sufixo = QStringLiteral("-R9011");
            } else if (doc.contains(QLatin1String("</evtRet>"))) {
                sufixo = QStringLiteral("-R9005");
            } else {
                sufixo = QStringLiteral("-R9001");
            }
            GravarDocumento(ev.Id, sufixo, doc);
        }
    } else {
        // The result element of the older operation is tried first, then the response element of
        // the newer one, without looking at the version.
        RetWS = ExtrairElemento(QStringLiteral("ConsultaInformacoesConsolidadasResult"));
        if (RetWS.isEmpty())
            RetWS = ExtrairElemento(QStringLiteral("ConsultaResultadoFechamento2099Response"));
        r5011_->Leitor.Arquivo = RetWS;
        r5011_->LerXml();
        // The reader keeps in XML what it read, so an empty XML means there is no document to
        // save.
        if (!r5011_->XML.isEmpty())
            GravarDocumento(r5011_->evtTotalContrib.Id, QStringLiteral("-R5011"), r5011_->XML);
    }
    Contexto().Transmitir(RetWS, TEventosReinf::erRetornoConsulta);
}

// The files are named by the protocol, not by the time: protocol 123 gives "123-ped-sit" for the
// request and "123-sit" for the answer, and a new consult of it asks for the same names.
QString TConsultar::GerarPrefixoArquivo() { return Protocolo; }

// ---------------------------------------------------------------- consult by receipt

TConsultarReciboEvento::TConsultarReciboEvento(TContextoReinf* AOwner) : TConsultaTotais(AOwner, kConsultaRecibo)
{
    TConsultarReciboEvento::Clear();
}

void TConsultarReciboEvento::Clear()
{
    TConsultaTotais::Clear();
    consulta_ = std::make_unique<TReinfConsulta>();
}

QString TConsultarReciboEvento::OperacaoSoap() const { return QStringLiteral("ConsultaReciboEvento") + tpEventoStr; }

// Fills the query object and then generates its XML. DefinirEnvelope uses the same object under
// REST, so this step must run before it.
void TConsultarReciboEvento::DefinirDadosMsg()
{
    TReinfConsulta& c = *consulta_;
    c.SoapEnvelope = QStringLiteral("xmlns:soap=\"%1\" xmlns:v1=\"http://%2/\"")
                         .arg(kSoap11, Contexto().Configuracoes().Servicos().SoapHost());
    c.TipoEvento = tipoEvento;
    c.nrInscContrib = Contexto().Configuracoes().Geral().IdContribuinte();
    // Assigns only the key part of the query, in one go; its other fields, set just above, are not
    // touched.
    static_cast<TChavesRecibo&>(c) = Chaves;
    c.GerarXML();
    DadosMsg = c.Gerador.ArquivoFormatoXML;
    Contexto().Transmitir(DadosMsg, TEventosReinf::erEnvioConsulta);
}

void TConsultarReciboEvento::DefinirEnvelope()
{
    if (Rest()) {
        MimeType = QStringLiteral("application/xml");
        consulta_->DefinirParametros(URL);
        EnvelopeSoap.clear();
    } else {
        // The envelope's operation element takes the place of consultar, so its start tag,
        // attributes included, and its end tag are cut off and only the content is wrapped.
        static const QRegularExpression abre(QStringLiteral("^\\s*<consultar\\b[^>]*>"));
        QString conteudo = DadosMsg;
        conteudo.remove(abre);
        const qsizetype fim = conteudo.lastIndexOf(QLatin1String("</consultar>"));
        if (fim >= 0)
            conteudo.truncate(fim);
        EnvelopeSoap = EnvelopeSoapDe(OperacaoSoap(), conteudo);
    }
}

void TConsultarReciboEvento::TratarResposta()
{
    if (Rest()) {
        ExigirRaiz({QStringLiteral("Reinf")});
        // Unlike the batch consult, the whole answer is kept and read. ExigirRaiz only checks that
        // a Reinf element with content is there.
        RetWS = RetornoWS;
        r9011_->Leitor.Arquivo = RetWS;
        r9011_->LerXml();
    } else {
        RetWS = ExtrairElemento(OperacaoSoap() + QStringLiteral("Result"));
        if (RetWS.isEmpty())
            RetWS = ExtrairElemento(OperacaoSoap() + QStringLiteral("Response"));
        r5011_->Leitor.Arquivo = RetWS;
        r5011_->LerXml();
    }
    Contexto().Transmitir(RetWS, TEventosReinf::erRetornoConsulta);
}

QString TConsultarReciboEvento::GerarPrefixoArquivo() { return Chaves.perApur + QStringLiteral("-R") + tpEventoStr; }

// ---------------------------------------------------------------- the services

TWebServices::TWebServices(TFisReinf* AOwner) : EnvioLote(AOwner), Consultar(AOwner), ConsultarReciboEvento(AOwner) {}

// Clear drops the previous answer and file prefix, so the results seen after this call belong to
// this submission.
bool TWebServices::Envia()
{
    EnvioLote.Clear();
    return EnvioLote.Executar();
}

bool TWebServices::Consulta(const QString& AProtocolo)
{
    // Each consult reads into fresh readers: the events of the batch
    // consulted before are not this batch's.
    Consultar.Clear();
    Consultar.Protocolo = AProtocolo;
    return Consultar.Executar();
}

bool TWebServices::ConsultaReciboEvento(const QString& APerApur, TTipoEvento ATipoEvento, const QString& AcnpjFonte,
                                        const QString& AcpfCnpjBenef, const QDateTime& AdtApur,
                                        const QString& AnrInscTomador, const QString& AcnpjPrestador,
                                        const QString& AnrInscEstab)
{
    TConsultarReciboEvento& c = ConsultarReciboEvento;
    c.tipoEvento = ATipoEvento;
    // "R-2010" becomes "2010", the form that OperacaoSoap and GerarPrefixoArquivo append to their
    // own texts.
    c.tpEventoStr = TipoEventoToStr(ATipoEvento).remove(QStringLiteral("R-"));
    // The values are matched to the members of TChavesRecibo by position, and that order is not
    // the order of the parameters. Most are strings, so a member moved or inserted there would
    // shift them without a compile error.
    c.Chaves = {AnrInscEstab, APerApur, AcnpjPrestador, AnrInscTomador, AdtApur, AcpfCnpjBenef, AcnpjFonte};
    return c.Executar();
}

}  // namespace fiscal::events::reinf
