/*
 * Carries out the calls to the event web services: submitting a batch, consulting its processing,
 * listing event identifiers and downloading events. One shared sequence in Executar prepares the
 * service data, lets each service build its payload, wraps it in SOAP, saves and posts it, then
 * reads, logs and saves the reply. The services differ in the hooks that sequence calls, and they
 * pass data along through shared members: DadosMsg goes into EnvelopeSoap, the posted envelope
 * brings back RetornoWS, and the result cut from it becomes RetWS. TWebServices is the entry
 * point: it clears a service, sets the request values and then runs it. Those values must outlive
 * a second Clear inside the sequence.
 */
#include "fis_quillon_webservices.h"

#include "fis_quillon.h"
#include "fis_quillon_evento.h"
#include "fis_quillon_exception.h"
#include "http/https_client.h"
#include "ssl/ssl_error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace fiscal::events {

// INI text with one key=address line per service; the keys are the ones LayOutQuillonToServico
// gives. Both sections hold the same paths, so a path that changes in both environments has to be
// edited twice. Each address still contains the {host} mark and is not a usable URL until that is
// replaced.
const char kTabelaServicosQuillon[] =
    "[Quillon_H]\n"
    "EnviarLoteEventos=https://{host}/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc\n"
    "ConsultarLoteEventos=https://{host}/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc\n"
    "ConsultarIdentificadoresEventos=https://{host}/servicos/empregador/dwlcirurgico/WsConsultarIdentificadoresEventos.svc\n"
    "DownloadEventos=https://{host}/servicos/empregador/dwlcirurgico/WsSolicitarDownloadEventos.svc\n"
    "[Quillon_P]\n"
    "EnviarLoteEventos=https://{host}/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc\n"
    "ConsultarLoteEventos=https://{host}/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc\n"
    "ConsultarIdentificadoresEventos=https://{host}/servicos/empregador/dwlcirurgico/WsConsultarIdentificadoresEventos.svc\n"
    "DownloadEventos=https://{host}/servicos/empregador/dwlcirurgico/WsSolicitarDownloadEventos.svc\n";

namespace {

constexpr int kMaiorNomeDeArquivo = 200;
const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kFimDeLinha = QStringLiteral(" \r\n");

// Numeric, named and the five XML references; anything else stays.
QString decodificarReferencias(const QString& texto)
{
    // A single pass from left to right, so decoded text is not decoded again: "&amp;lt;" gives
    // "&lt;", because the search resumes after the matched "&amp;" and finds no further reference
    // in "lt;".
    static const QRegularExpression ref(QStringLiteral("&(#x[0-9A-Fa-f]+|#[0-9]+|lt|gt|amp|quot|apos);"));
    QString saida;
    qsizetype desde = 0;
    auto it = ref.globalMatch(texto);
    while (it.hasNext()) {
        const auto m = it.next();
        saida += texto.mid(desde, m.capturedStart() - desde);
        const QString nome = m.captured(1);
        if (nome == QLatin1String("lt"))
            saida += QLatin1Char('<');
        else if (nome == QLatin1String("gt"))
            saida += QLatin1Char('>');
        else if (nome == QLatin1String("amp"))
            saida += QLatin1Char('&');
        else if (nome == QLatin1String("quot"))
            saida += QLatin1Char('"');
        else if (nome == QLatin1String("apos"))
            saida += QLatin1Char('\'');
        else {
            bool ok = false;
            // Hexadecimal is tested first, since both numeric forms start with "#": "#x41" drops
            // two characters and reads 41 in base 16, "#65" drops one and reads base 10, and both
            // give "A". A number too large for uint leaves ok false, and the reference is then
            // kept as written, as are zero and values above 0x10FFFF.
            const uint cp = nome.startsWith(QLatin1String("#x")) ? nome.mid(2).toUInt(&ok, 16) : nome.mid(1).toUInt(&ok);
            if (ok && cp > 0 && cp <= 0x10FFFF) {
                const char32_t c = cp;
                saida += QString::fromUcs4(&c, 1);
            } else {
                saida += m.captured(0);
            }
        }
        desde = m.capturedEnd();
    }
    return saida + texto.mid(desde);
}

// Values the caller gives that go into a request: refused before anything
// is posted or saved when they hold a character outside their set.
void exigirCaracteres(const QString& valor, const QRegularExpression& permitido, const QString& campo)
{
    // The wording of the accepted set depends on the field name, not on the pattern: only "Id"
    // reports letters and digits. A new field with another pattern needs its own text here, or its
    // message will describe the wrong set.
    if (!permitido.match(valor).hasMatch())
        throw EFisQuillonException(QStringLiteral("%1 inválido: \"%2\"; são aceitos apenas %3.")
                                       .arg(campo, valor,
                                            campo == QLatin1String("Id") ? QStringLiteral("letras e dígitos")
                                                                         : QStringLiteral("dígitos, pontos e \"-\"")));
}

const QRegularExpression& numeroComPontos()
{
    // The star lets an empty value pass, which a download needs, since a request by Id may leave
    // the receipt number empty. Static, so the expression is built once.
    static const QRegularExpression r(QStringLiteral("^[0-9.\\-]*$"));
    return r;
}

const QRegularExpression& letrasEDigitos()
{
    static const QRegularExpression r(QStringLiteral("^[A-Za-z0-9]*$"));
    return r;
}

QString ambienteCodigo(TFisTipoAmbiente ambiente)
{
    // Anything other than taProducao is written as "2".
    return ambiente == TFisTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
}

http::Settings configuracaoHttp(const TConfiguracoesQuillon& conf)
{
    return ConfiguracaoHttp(conf.WebServices(), conf.Servicos().ArquivoCA());
}

}  // namespace

// Keeps ASCII letters, digits and hyphens and drops the rest, so "1.2.345-A" becomes "12345-A" and
// no slash or dot survives. The result is empty when nothing is left or when more than 200
// characters remain; a long name is rejected, not cut. Callers must handle the empty result.
QString NomeSeguroDeArquivo(const QString& texto)
{
    QString nome;
    for (const QChar c : texto) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
            nome += c;
    }
    if (nome.size() > kMaiorNomeDeArquivo)
        return {};
    return nome;
}

// ---------------------------------------------------------------- base

TQuillonWebService::TQuillonWebService(TFisQuillon* AOwner, QString nomeClasse)
    : TWebServiceBase(*AOwner, std::move(nomeClasse), kFamiliaQuillon.Falhar), owner_(AOwner)
{
}

// Resets what a single run produces. The services call this first and then set their own Layout,
// Status and file suffixes; in the opposite order the idle status set here would overwrite theirs.
// An empty PathNome makes the next run choose a new file prefix.
void TQuillonWebService::Clear()
{
    LimparMensagens();
    RespostaLida = false;
    PathNome.clear();
    Status = TStatusFisQuillon::stIdle;
}

QString TQuillonWebService::NamespaceRaiz() const { return owner_->Configuracoes().Servicos().NamespaceRaiz(); }

// Always 4+2+2+2+2+2 = 14 characters for a four-digit year, a length GerarPrefixoArquivo relies on
// when it cuts the stamp back out of PathNome.
QString TQuillonWebService::CarimboTempo() const { return owner_->Agora().toString(QStringLiteral("yyyyMMddhhmmss")); }

// Looks the address up by Layout, so the service's Clear has to have set it before. An empty
// address stops the run before any payload is built.
void TQuillonWebService::DefinirURL()
{
    URL = owner_->LerServicoDeParams(Layout);
    if (URL.isEmpty())
        throw EFisQuillonException(QStringLiteral("URL não definida para: ") + NomeClasse());
}

// Clear runs here again even though TWebServices has just called it, so a service's Clear must not
// reset request values such as Protocolo, Cnpj or Grupo: they would be lost before the payload is
// built. The owner's status changes last, once the address and the action are known to be present.
void TQuillonWebService::InicializarServico()
{
    Clear();
    DefinirURL();
    DefinirServicoEAction();
    if (Servico.isEmpty() || SoapAction.isEmpty())
        throw EFisQuillonException(QStringLiteral("Serviço ou ação SOAP não definidos para: ") + NomeClasse());
    owner_->SetStatus(Status);
}

// Runs one complete exchange and returns what TratarResposta returns. The four services here
// return true whatever the reply says, so acceptance has to be judged from RespostaLida and the
// status in the result object. Failures leave as exceptions, after the owner's status has gone
// back to idle.
bool TQuillonWebService::Executar()
{
    owner_->GerarLog(QStringLiteral("Inicio ") + NomeClasse());
    try {
        try {
            InicializarServico();
            DefinirDadosMsg();
            DefinirEnvelopeSoap();
            SalvarEnvio();
            EnviarDados();
        } catch (const EFisException&) {
            // Errors that already belong to the library pass through unchanged; without this
            // clause the next one would catch those derived from std::exception and wrap their
            // message a second time.
            throw;
        } catch (const std::exception& e) {
            // The transport's and the signer's errors become ours, after the
            // service's own text when it has one.
            const QString propria = GerarMsgErro(e);
            const QString causa = QString::fromUtf8(e.what());
            throw EFisQuillonException(propria.isEmpty() ? causa : propria + QLatin1Char('\n') + causa);
        }
        // From here on the inner try no longer applies: a foreign exception raised while reading
        // or saving the reply is not translated into EFisQuillonException, and the last catch
        // rethrows it without an error line in the log.
        const bool resultado = TratarResposta();
        // The log text is built from the result object that TratarResposta has just filled, so
        // these two steps cannot change places.
        Msg = GerarMsgLog();
        owner_->GerarLog(Msg);
        if (owner_->Configuracoes().WebServices().Visualizar() && owner_->OnVisualizar)
            owner_->OnVisualizar(Msg);
        // Has to follow TratarResposta, which extracts the RetWS that is written here.
        SalvarResposta();
        FinalizarServico();
        return resultado;
    } catch (const EFisException& e) {
        owner_->GerarLog(QStringLiteral("ERRO: ") + e.message());
        FinalizarServico();
        throw;
    } catch (...) {
        FinalizarServico();
        throw;
    }
}

// Only the owner's status returns to idle. The service keeps its messages and its result, so the
// caller can read them until the next Clear.
void TQuillonWebService::FinalizarServico() { owner_->SetStatus(TStatusFisQuillon::stIdle); }

// The first call in a run takes the stamp and stores it inside PathNome; later calls cut it back
// out. Request and reply files therefore share a prefix even when the clock has moved on: one
// stamp gives "<stamp>-env-lot.xml" and "<stamp>-rec.xml".
QString TQuillonWebService::GerarPrefixoArquivo()
{
    if (PathNome.isEmpty()) {
        const QString prefixo = CarimboTempo();
        PathNome = prefixo + QLatin1Char('-') + ArqResp + QStringLiteral(".xml");
        return prefixo;
    }
    return PathNome.left(14);
}

void TQuillonWebService::GravarArquivo(const QString& nome, const QString& conteudo) const
{
    // A refused name skips the file without any error, so saving never interrupts a run for this
    // reason. The leading dot test also catches a cleaned name that came out empty and was then
    // given its extension, leaving just ".xml".
    if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.startsWith(QLatin1Char('.')))
        return;
    const TArquivosConfQuillon& arq = owner_->Configuracoes().Arquivos();
    const QString pasta = arq.GetPath(arq.PathSalvar(), QStringLiteral("Quillon"), QString(), QDate());
    // Folder and name are joined with nothing between them, so GetPath is relied on to return a
    // path that ends in a separator.
    GravarConteudo(pasta + nome, conteudo);
}

// Two independent switches: the general one saves the bare payload, the web service one saves the
// whole envelope under "-soap.xml". It runs before the post, so the request is on disk even when
// the transmission fails.
void TQuillonWebService::SalvarEnvio()
{
    const QString prefixo = GerarPrefixoArquivo();
    if (owner_->Configuracoes().Geral().Salvar())
        GravarArquivo(prefixo + QLatin1Char('-') + ArqEnv + QStringLiteral(".xml"), DadosMsg);
    if (owner_->Configuracoes().WebServices().Salvar())
        GravarArquivo(prefixo + QLatin1Char('-') + ArqEnv + QStringLiteral("-soap.xml"), EnvelopeSoap);
}

// RetWS is the result already cut out and decoded, while RetornoWS is the body as received. When
// no result element was found, the "-soap.xml" file is the one that shows what came back.
void TQuillonWebService::SalvarResposta()
{
    const QString prefixo = GerarPrefixoArquivo();
    if (owner_->Configuracoes().Geral().Salvar())
        GravarArquivo(prefixo + QLatin1Char('-') + ArqResp + QStringLiteral(".xml"), RetWS);
    if (owner_->Configuracoes().WebServices().Salvar())
        GravarArquivo(prefixo + QLatin1Char('-') + ArqResp + QStringLiteral("-soap.xml"), RetornoWS);
}

void TQuillonWebService::EnviarDados()
{
    // The XML declaration is put in front only when the envelope holds no "<Signature" text;
    // signed requests are posted without one. The test looks for the unprefixed element name.
    const bool assinado = EnvelopeSoap.contains(QLatin1String("<Signature"));
    const QByteArray corpo = (assinado ? QString() : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")).toUtf8()
                             + EnvelopeSoap.toUtf8();
    // The status check wraps the post, so RetornoWS receives a body only from a response that
    // passed it.
    const http::Response resposta = http::requireSoapStatus(Postar(configuracaoHttp(owner_->Configuracoes()), corpo, SoapAction));
    RetornoWS = QString::fromUtf8(resposta.body);
}

// Wraps DadosMsg as operation, then parameter:
// <v1:EnviarLoteEventos><v1:loteEventos>...</v1:loteEventos></v1:EnviarLoteEventos>. The closing
// half numbers its arguments the other way round because the tags close in reverse. DadosMsg is
// concatenated and not passed to arg, so a "%1" inside the payload is left alone.
QString TQuillonWebService::Envelope(const QString& nsV1, const QString& operacao, const QString& parametro) const
{
    const QString p = PrefixoSOAP;
    return QStringLiteral("<%1:Envelope  xmlns:%1=\"%2\"  xmlns:v1=\"%3\"><%1:Body><v1:%4><v1:%5>")
               .arg(p, kSoap11, nsV1, operacao, parametro)
           + DadosMsg
           + QStringLiteral("</v1:%2></v1:%3></%1:Body></%1:Envelope>").arg(p, parametro, operacao);
}

// Finds the element by its local name, with any prefix or none and ignoring case, and returns the
// text up to the first matching end tag with its references decoded, which turns an escaped reply
// document back into XML. A missing element, a missing end tag or "<Nome />" gives empty text, and
// the callers hand that to their reader as it is.
QString TQuillonWebService::ExtrairResultado(const QString& elemento) const
{
    const QString nome = QRegularExpression::escape(elemento);
    const QRegularExpression inicio(QStringLiteral("<(?:[A-Za-z_][\\w.\\-]*:)?") + nome + QStringLiteral("(?:\\s[^>]*)?>"),
                                    QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression fim(QStringLiteral("</(?:[A-Za-z_][\\w.\\-]*:)?") + nome + QStringLiteral("\\s*>"),
                                 QRegularExpression::CaseInsensitiveOption);
    const auto a = inicio.match(RetornoWS);
    if (!a.hasMatch() || a.captured(0).endsWith(QLatin1String("/>")))
        return {};
    const auto b = fim.match(RetornoWS, a.capturedEnd());
    if (!b.hasMatch())
        return {};
    return decodificarReferencias(RetornoWS.mid(a.capturedEnd(), b.capturedStart() - a.capturedEnd()));
}

void TQuillonWebService::Transmitir(const QString& texto, TQuillonEventos tipo) const
{
    if (owner_->OnTransmissaoEventos)
        owner_->OnTransmissaoEventos(texto.toUtf8(), tipo);
}

// ---------------------------------------------------------------- submission

TEnvioLote::TEnvioLote(TFisQuillon* AOwner)
    : TQuillonWebService(AOwner, QStringLiteral("TEnvioLote")), lote_(std::make_unique<TLoteEventos>(AOwner))
{
    TEnvioLote::Clear();
}

// Replaces the result object, so references taken from an earlier one become invalid. The batch in
// lote_ is left as it is: Clear runs twice between Envia and the building of the XML, and emptying
// it here would drop the events waiting to be sent.
void TEnvioLote::Clear()
{
    TQuillonWebService::Clear();
    Layout = TLayOut::LayEnvioLoteEventos;
    Status = TStatusFisQuillon::stEnvLoteEventos;
    ArqEnv = QStringLiteral("env-lot");
    ArqResp = QStringLiteral("rec");
    ret_ = std::make_unique<TRetEnvioLote>();
}

void TEnvioLote::DefinirServicoEAction()
{
    Servico = Owner()->GetNameSpaceURI() + QStringLiteral("/ServicoEnviarLoteEventos/EnviarLoteEventos");
    SoapAction = Servico.trimmed();
}

void TEnvioLote::DefinirDadosMsg()
{
    const TGeralConfQuillon& geral = Owner()->Configuracoes().Geral();
    const TEmpregador tipo = geral.TipoEmpregador();
    // Fourteen characters always mean CNPJ; any other length means CPF only for tePessoaFisica. An
    // 11 digit id with that type gives tiCPF, while an 8 digit id with another type gives tiCNPJ.
    // The transmitter below has no type to consult and is judged by length alone.
    lote_->IdeEmpregador.TpInsc = (geral.IdEmpregador().size() == 14 || tipo != TEmpregador::tePessoaFisica)
                                      ? tpTpInsc::tiCNPJ
                                      : tpTpInsc::tiCPF;
    lote_->IdeEmpregador.NrInsc = geral.IdEmpregador();
    const int ordinal = static_cast<int>(tipo);
    // Depends on the declared order of TEmpregador: the values at positions 2 to 6 count as public
    // bodies. Inserting or moving a value in that enum changes the result here without a compile
    // error.
    lote_->IdeEmpregador.OrgaoPublico = ordinal >= 2 && ordinal <= 6;
    lote_->IdeTransmissor.TpInsc = geral.IdTransmissor().size() == 14 ? tpTpInsc::tiCNPJ : tpTpInsc::tiCPF;
    lote_->IdeTransmissor.NrInsc = geral.IdTransmissor();
    // The identification has to be complete by now, because the batch XML is generated in this
    // call and copied right after it.
    lote_->GerarXML(Grupo);
    DadosMsg = lote_->XML;
    Transmitir(DadosMsg, TQuillonEventos::qneEnvioLote);
}

void TEnvioLote::DefinirEnvelopeSoap()
{
    EnvelopeSoap = Envelope(NamespaceRaiz() + QStringLiteral("/schema/lote/eventos/envio/v1_1_1"),
                            QStringLiteral("EnviarLoteEventos"), QStringLiteral("loteEventos"));
}

// RespostaLida records whether the reply could be read; the return value does not. The callback
// receives the extracted text in either case, even when it is empty.
bool TEnvioLote::TratarResposta()
{
    RetWS = ExtrairResultado(QStringLiteral("EnviarLoteEventosResult"));
    ret_->Leitor.Arquivo = RetWS;
    RespostaLida = ret_->LerXml();
    Transmitir(RetWS, TQuillonEventos::qneRetornoLote);
    return true;
}

namespace {

QString linhasLog(const QStringList& linhas)
{
    QString texto;
    for (const QString& l : linhas)
        texto += l + kFimDeLinha;
    return texto;
}

QString recebimento(const QDateTime& quando)
{
    // A reply without a valid reception time leaves the value blank in the log.
    return quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

}  // namespace

QString TEnvioLote::GerarMsgLog() const
{
    const TConfiguracoesQuillon& conf = Owner()->Configuracoes();
    return linhasLog({QStringLiteral("Versão Layout: ") + VersaoQuillonToStrSchemas(conf.Geral().VersaoDF()),
                      QStringLiteral("Ambiente: ") + ambienteCodigo(conf.WebServices().Ambiente()),
                      QStringLiteral("Versão Aplicativo: ") + ret_->DadosRecLote.versaoAplicRecepcao,
                      QStringLiteral("Status Código: ") + QString::number(ret_->Status.cdResposta),
                      QStringLiteral("Status Descrição: ") + ret_->Status.descResposta,
                      QStringLiteral("Recebimento: ") + recebimento(ret_->DadosRecLote.dhRecepcao)});
}

// Executar puts this text before the cause, on a line of its own, when the error is not one of the
// library's.
QString TEnvioLote::GerarMsgErro(const std::exception&) const
{
    return QStringLiteral("WebService: ") + Servico + QLatin1Char('\n')
           + QStringLiteral("- Inativo ou Inoperante tente novamente.");
}

// ---------------------------------------------------------------- consultation

TConsultaLote::TConsultaLote(TFisQuillon* AOwner) : TQuillonWebService(AOwner, QStringLiteral("TConsultaLote"))
{
    TConsultaLote::Clear();
}

// Protocolo is deliberately absent from the reset, since Consultar sets it before
// InicializarServico clears again. The new result object starts without the root element name, so
// it is given again each time, before LerXml needs it.
void TConsultaLote::Clear()
{
    TQuillonWebService::Clear();
    Layout = TLayOut::LayConsultaLoteEventos;
    Status = TStatusFisQuillon::stConsultaLote;
    ArqEnv = QStringLiteral("ped-sit");
    ArqResp = QStringLiteral("sit");
    ret_ = std::make_unique<TRetConsultaLote>();
    ret_->ElementoRaiz = Owner()->Configuracoes().Servicos().ElementoRaiz();
}

void TConsultaLote::DefinirServicoEAction()
{
    Servico = NamespaceRaiz()
              + QStringLiteral("/servicos/empregador/lote/eventos/envio/consulta/retornoProcessamento/v1_1_0/"
                               "ServicoConsultarLoteEventos/ConsultarLoteEventos");
    SoapAction = Servico.trimmed();
}

void TConsultaLote::DefinirDadosMsg()
{
    // The protocol comes from the screens: its characters are checked and
    // it is escaped, so that it cannot change the document.
    exigirCaracteres(Protocolo, numeroComPontos(), QStringLiteral("Protocolo"));
    const QString raiz = Owner()->Configuracoes().Servicos().ElementoRaiz();
    // All values go into one arg call, which replaces the marks in a single step, so a "%"
    // sequence inside a value is not taken for another mark.
    DadosMsg = QStringLiteral("<%1 xmlns=\"%2\"><consultaLoteEventos><protocoloEnvio>%3</protocoloEnvio>"
                              "</consultaLoteEventos></%1>")
                   .arg(raiz,
                        NamespaceRaiz()
                            + QStringLiteral("/schema/lote/eventos/envio/consulta/retornoProcessamento/v1_0_0"),
                        EscaparXML(Protocolo));
    Transmitir(DadosMsg, TQuillonEventos::qneEnvioConsulta);
}

void TConsultaLote::DefinirEnvelopeSoap()
{
    EnvelopeSoap = Envelope(NamespaceRaiz() + QStringLiteral("/schema/lote/eventos/envio/v1_1_1"),
                            QStringLiteral("ConsultarLoteEventos"), QStringLiteral("loteEventos"));
}

// Besides reading the reply, writes each totalizer that has XML to its own file, named from the
// event Id and the totalizer type: "ID1" and "S5001" give "ID1-S5001.xml". This depends on the
// Salvar switch of the file settings, separate from the two that govern the request and reply
// files.
bool TConsultaLote::TratarResposta()
{
    RetWS = ExtrairResultado(QStringLiteral("ConsultarLoteEventosResult"));
    ret_->Leitor.Arquivo = RetWS;
    RespostaLida = ret_->LerXml();
    if (Owner()->Configuracoes().Arquivos().Salvar()) {
        for (int i = 0; i < ret_->RetEventos.Count(); ++i) {
            const TRetEventosCollectionItem& evento = ret_->RetEventos[i];
            for (int j = 0; j < evento.tot.Count(); ++j) {
                const TtotCollectionItem& tot = evento.tot[j];
                if (tot.XML.isEmpty())
                    continue;
                const QString id = NomeSeguroDeArquivo(evento.Id);
                const QString tipo = NomeSeguroDeArquivo(tot.tipo);
                // Both parts must survive the cleaning, or the name would lose its Id or its type.
                // Two valid parts can still be too long together: 150 + 1 + 60 = 211 characters
                // clean to empty text, the name becomes ".xml", and GravarArquivo refuses it.
                if (!id.isEmpty() && !tipo.isEmpty())
                    GravarArquivo(NomeSeguroDeArquivo(id + QLatin1Char('-') + tipo) + QStringLiteral(".xml"), tot.XML);
            }
        }
    }
    Transmitir(RetWS, TQuillonEventos::qneRetornoConsulta);
    return true;
}

QString TConsultaLote::GerarMsgLog() const
{
    const TConfiguracoesQuillon& conf = Owner()->Configuracoes();
    return linhasLog({QStringLiteral("Versão Layout: ") + VersaoQuillonToStrSchemas(conf.Geral().VersaoDF()),
                      QStringLiteral("Ambiente: ") + ambienteCodigo(conf.WebServices().Ambiente()),
                      QStringLiteral("Versão Aplicativo: ") + ret_->DadosRecLote.versaoAplicRecepcao,
                      QStringLiteral("Status Código: ") + QString::number(ret_->Status.cdResposta),
                      QStringLiteral("Status Descrição: ") + ret_->Status.descResposta,
                      QStringLiteral("Recebimento: ") + recebimento(ret_->DadosRecLote.dhRecepcao)});
}

// Names the files after the protocol, so they can be matched to the batch, and consulting the same
// protocol again produces the same names. The time stamp serves only when there is no protocol.
QString TConsultaLote::GerarPrefixoArquivo() { return Protocolo.isEmpty() ? CarimboTempo() : Protocolo; }

// ---------------------------------------------------------------- identifiers

TConsultaIdentEventos::TConsultaIdentEventos(TFisQuillon* AOwner)
    : TQuillonWebService(AOwner, QStringLiteral("TConsultaIdentEventos"))
{
    TConsultaIdentEventos::Clear();
}

void TConsultaIdentEventos::Clear()
{
    TQuillonWebService::Clear();
    Layout = TLayOut::LayConsultaIdentEventos;
    Status = TStatusFisQuillon::stConsultaIdentEvt;
    ArqEnv = QStringLiteral("ped-con");
    ArqResp = QStringLiteral("con");
    ret_ = std::make_unique<TRetConsultaIdentEvt>();
}

// The metodoConsulta suffix also ends the operation, the parameter and the result element, so it
// must be set before the run and stay unchanged until the reply is read. With "Trabalhador" the
// action ends in "ConsultarIdentificadoresEventosTrabalhador".
void TConsultaIdentEventos::DefinirServicoEAction()
{
    Servico = NamespaceRaiz()
              + QStringLiteral("/servicos/empregador/consulta/identificadores-eventos/v1_0_0/"
                               "ServicoConsultarIdentificadoresEventos/ConsultarIdentificadoresEventos")
              + metodoConsulta;
    SoapAction = Servico.trimmed();
}

void TConsultaIdentEventos::DefinirDadosMsg()
{
    TConfiguracoesQuillon& conf = Owner()->Configuracoes();
    const TGeralConfQuillon& geral = conf.Geral();
    TConsultaIdentEvt pedido;
    pedido.ElementoRaiz = conf.Servicos().ElementoRaiz();
    // This namespace and the schema file below are both specific to the worker query and do not
    // follow metodoConsulta. Another query method would need its own pair.
    pedido.SoapEnvelope = NamespaceRaiz() + QStringLiteral("/schema/consulta/identificadores-eventos/trabalhador/v1_0_0");
    // A 14 character number is sent as type 1 with its first 8 digits only: "12345678000195"
    // becomes "12345678". Any other length goes whole as type 2.
    if (Cnpj.size() == 14) {
        pedido.tpInsc = QStringLiteral("1");
        pedido.nrInsc = Cnpj.left(8);
    } else {
        pedido.tpInsc = QStringLiteral("2");
        pedido.nrInsc = Cnpj;
    }
    pedido.cpfTrab = cpfTrab;
    pedido.dtIni = dtIni;
    pedido.dtFim = dtFim;
    // The formatting options have to be set before GerarXML, because the text is signed straight
    // afterwards and reformatting it later would invalidate the signature.
    pedido.Gerador.Opcoes.FormatoAlerta = geral.FormatoAlerta();
    pedido.Gerador.Opcoes.RetirarAcentos = geral.RetirarAcentos();
    pedido.Gerador.Opcoes.RetirarEspacos = geral.RetirarEspacos();
    pedido.Gerador.Opcoes.IdentarXML = geral.IdentarXML();
    pedido.GerarXML();
    const QByteArray assinado = Owner()->SSL().Assinar(pedido.Gerador.ArquivoFormatoXML.toUtf8(), pedido.ElementoRaiz,
                                                       QStringLiteral("consultaIdentificadoresEvts"),
                                                       QStringLiteral("ID"));
    // Validation reads the signed bytes, the same ones that become DadosMsg. A failure throws
    // before anything is saved or posted.
    const xml::SchemaValidation v = Owner()->SSL().Validar(
        assinado, conf.Arquivos().PathSchemas(), QStringLiteral("ConsultaIdentificadoresEventosTrabalhador-v1_0_0.xsd"));
    if (!v.valid)
        throw EFisQuillonException(v.message);
    DadosMsg = QString::fromUtf8(assinado);
    Transmitir(DadosMsg, TQuillonEventos::qneEnvioConsultaIdentEvt);
}

void TConsultaIdentEventos::DefinirEnvelopeSoap()
{
    EnvelopeSoap = Envelope(NamespaceRaiz() + QStringLiteral("/servicos/empregador/consulta/identificadores-eventos/v1_0_0"),
                            QStringLiteral("ConsultarIdentificadoresEventos") + metodoConsulta,
                            QStringLiteral("consultaEventos") + metodoConsulta);
}

// Evento and PerApur serve only the file names in this class; the request does not carry them. The
// parts are not cleaned here, so a Cnpj typed with a slash makes GravarArquivo skip the request
// and reply files.
QString TConsultaIdentEventos::parteDoNome() const
{
    return TipoEventoToStr(Evento) + QLatin1Char('-') + Cnpj + QLatin1Char('-') + PerApur.toString(QStringLiteral("MM-yyyy"));
}

QString TConsultaIdentEventos::GerarPrefixoArquivo()
{
    if (PathNome.isEmpty()) {
        const QString prefixo = parteDoNome() + QLatin1Char('-') + CarimboTempo();
        PathNome = prefixo + QLatin1Char('-') + ArqResp + QStringLiteral(".xml");
        return prefixo;
    }
    // Removes "-" + ArqResp + ".xml" from the end: for "con" that is 3 + 5 = 8 characters, the
    // length of "-con.xml". The base class's fixed 14 would not work, because this prefix varies
    // in length.
    return PathNome.left(PathNome.size() - ArqResp.size() - 5);
}

// With saving on, writes one file for each identifier returned, and each holds the complete reply,
// not just the part about that event.
bool TConsultaIdentEventos::TratarResposta()
{
    RetWS = ExtrairResultado(QStringLiteral("ConsultarIdentificadoresEventos") + metodoConsulta + QStringLiteral("Result"));
    ret_->Leitor.Arquivo = RetWS;
    RespostaLida = ret_->LerXml();
    if (Owner()->Configuracoes().Arquivos().Salvar()) {
        const QString sufixo = TipoEventoToStr(Evento) + Cnpj + PerApur.toString(QStringLiteral("MM-yyyy"));
        for (int i = 0; i < ret_->RetIdentEvts.Count(); ++i) {
            const QString id = NomeSeguroDeArquivo(ret_->RetIdentEvts[i].Id);
            const QString nome = NomeSeguroDeArquivo(id + QLatin1Char('-') + sufixo);
            // The Id is tested by itself because the joined name still contains the hyphen and the
            // suffix when the Id is empty.
            if (!id.isEmpty() && !nome.isEmpty())
                GravarArquivo(nome + QStringLiteral(".xml"), RetWS);
        }
    }
    Transmitir(RetWS, TQuillonEventos::qneRetornoConsultaIdentEvt);
    return true;
}

QString TConsultaIdentEventos::GerarMsgLog() const
{
    const TConfiguracoesQuillon& conf = Owner()->Configuracoes();
    return linhasLog({QStringLiteral("Versão Layout: ") + VersaoQuillonToStrSchemas(conf.Geral().VersaoDF()),
                      QStringLiteral("Ambiente: ") + ambienteCodigo(conf.WebServices().Ambiente()),
                      QStringLiteral("Status Código: ") + QString::number(ret_->Status.cdResposta),
                      QStringLiteral("Status Descrição: ") + ret_->Status.descResposta});
}

// ---------------------------------------------------------------- download

TDownloadEventos::TDownloadEventos(TFisQuillon* AOwner) : TQuillonWebService(AOwner, QStringLiteral("TDownloadEventos"))
{
    TDownloadEventos::Clear();
}

// The search values and TipoDownload are left alone, because DownloadEvento has set them by the
// time this runs again within Executar. The root element name must be given to each new result
// object.
void TDownloadEventos::Clear()
{
    TQuillonWebService::Clear();
    Layout = TLayOut::LayDownloadEventos;
    Status = TStatusFisQuillon::stDownloadEvt;
    ArqEnv = QStringLiteral("ped-dow");
    ArqResp = QStringLiteral("dow");
    ret_ = std::make_unique<TRetDownloadEvt>();
    ret_->ElementoRaiz = Owner()->Configuracoes().Servicos().ElementoRaiz();
}

void TDownloadEventos::DefinirServicoEAction()
{
    Servico = NamespaceRaiz()
              + QStringLiteral("/servicos/empregador/download/solicitacao/v1_0_0/"
                               "ServicoSolicitarDownloadEventos/SolicitarDownloadEventos")
              + TipoDownload;
    SoapAction = Servico.trimmed();
}

void TDownloadEventos::DefinirDadosMsg()
{
    // These two values are placed in the XML without escaping, so the checks must stay ahead of
    // the building. The employer number has no such check and is escaped instead.
    exigirCaracteres(PorID, letrasEDigitos(), QStringLiteral("Id"));
    exigirCaracteres(PorNrRecibo, numeroComPontos(), QStringLiteral("nrRec"));
    TConfiguracoesQuillon& conf = Owner()->Configuracoes();
    QString tpInsc = QStringLiteral("2");
    QString nrInsc = Cnpj;
    if (Cnpj.size() == 14) {
        nrInsc = Cnpj.left(8);
        tpInsc = QStringLiteral("1");
    }
    // The Id wins when both values are given. DownloadEvento chooses TipoDownload by the same
    // test; the two must agree, or the action and envelope would name one kind of request and the
    // payload would hold the other.
    const bool porId = !PorID.isEmpty();
    const QString raiz = conf.Servicos().ElementoRaiz();
    QString xml = QStringLiteral("<%1 xmlns=\"%2\"><download><ideEmpregador><tpInsc>%3</tpInsc><nrInsc>%4</nrInsc>"
                                 "</ideEmpregador>")
                      .arg(raiz,
                           NamespaceRaiz()
                               + (porId ? QStringLiteral("/schema/download/solicitacao/id/v1_0_0")
                                        : QStringLiteral("/schema/download/solicitacao/nrRecibo/v1_0_0")),
                           tpInsc, EscaparXML(nrInsc));
    if (porId)
        xml += QStringLiteral("<solicDownloadEvtsPorId><id>%1</id></solicDownloadEvtsPorId>").arg(PorID);
    else
        xml += QStringLiteral("<solicDownloadEventosPorNrRecibo><nrRec>%1</nrRec></solicDownloadEventosPorNrRecibo>")
                   .arg(PorNrRecibo);
    xml += QStringLiteral("</download></%1>").arg(raiz);
    const QByteArray assinado = Owner()->SSL().Assinar(xml.toUtf8(), raiz, raiz, QStringLiteral("ID"));
    // The schema has to match the kind of request, as the namespace above does. An invalid
    // document throws before DadosMsg is assigned, so it is neither saved nor posted.
    const xml::SchemaValidation v =
        Owner()->SSL().Validar(assinado, conf.Arquivos().PathSchemas(),
                               porId ? QStringLiteral("SolicitacaoDownloadEventosPorId-v1_0_0.xsd")
                                     : QStringLiteral("SolicitacaoDownloadEventosPorNrRecibo-v1_0_0.xsd"));
    if (!v.valid)
        throw EFisQuillonException(v.message);
    DadosMsg = QString::fromUtf8(assinado);
    Transmitir(DadosMsg, TQuillonEventos::qneEnvioDownloadEvt);
}

void TDownloadEventos::DefinirEnvelopeSoap()
{
    EnvelopeSoap = Envelope(NamespaceRaiz() + QStringLiteral("/servicos/empregador/download/solicitacao/v1_0_0"),
                            QStringLiteral("SolicitarDownloadEventos") + TipoDownload, QStringLiteral("solicitacao"));
}

// Saves each downloaded event that has XML, named by its receipt number or, lacking one, by its
// Id: receipt "1.2.345" gives "12345-down.xml". An event whose name cleans to nothing is skipped,
// while the rest are still saved.
bool TDownloadEventos::TratarResposta()
{
    RetWS = ExtrairResultado(QStringLiteral("SolicitarDownloadEventos") + TipoDownload + QStringLiteral("Result"));
    ret_->Leitor.Arquivo = RetWS;
    RespostaLida = ret_->LerXml();
    if (Owner()->Configuracoes().Arquivos().Salvar()) {
        for (int i = 0; i < ret_->Arquivo.Count(); ++i) {
            const TArquivoCollectionItem& arquivo = ret_->Arquivo[i];
            if (arquivo.XML.isEmpty())
                continue;
            const QString nome = NomeSeguroDeArquivo(arquivo.nrRec.isEmpty() ? arquivo.Id : arquivo.nrRec);
            if (!nome.isEmpty())
                GravarArquivo(nome + QStringLiteral("-down.xml"), arquivo.XML);
        }
    }
    Transmitir(RetWS, TQuillonEventos::qneRetornoDownloadEvt);
    return true;
}

QString TDownloadEventos::GerarMsgLog() const
{
    const TConfiguracoesQuillon& conf = Owner()->Configuracoes();
    return linhasLog({QStringLiteral("Versão Layout: ") + VersaoQuillonToStrSchemas(conf.Geral().VersaoDF()),
                      QStringLiteral("Ambiente: ") + ambienteCodigo(conf.WebServices().Ambiente()),
                      QStringLiteral("Status Código: ") + QString::number(ret_->Status.cdResposta),
                      QStringLiteral("Status Descrição: ") + ret_->Status.descResposta});
}

// ---------------------------------------------------------------- holder

TWebServices::TWebServices(TFisQuillon* AOwner)
    : EnvioLote(AOwner), ConsultaLote(AOwner), ConsultaIdentEventos(AOwner), DownloadEventos(AOwner)
{
}

// Clear comes first so that nothing from the previous run remains, then the request value, then
// the run; the other entry points keep the same order.
bool TWebServices::Envia(TQuillonGrupo grupo)
{
    EnvioLote.Clear();
    EnvioLote.Grupo = grupo;
    return EnvioLote.Executar();
}

bool TWebServices::Consultar(const QString& AProtocolo)
{
    ConsultaLote.Clear();
    ConsultaLote.Protocolo = AProtocolo;
    return ConsultaLote.Executar();
}

bool TWebServices::ConsultaIdentificadoresEventosTrabalhador(const QString& CnpjEstab, const QString& AcpfTrab,
                                                             const QDateTime& AdtIni, const QDateTime& AdtFim)
{
    ConsultaIdentEventos.Clear();
    ConsultaIdentEventos.Cnpj = CnpjEstab;
    ConsultaIdentEventos.cpfTrab = AcpfTrab;
    ConsultaIdentEventos.dtIni = AdtIni;
    ConsultaIdentEventos.dtFim = AdtFim;
    // Fixed here because this entry point makes only the worker query; the service, operation and
    // result names are completed from it.
    ConsultaIdentEventos.metodoConsulta = QStringLiteral("Trabalhador");
    return ConsultaIdentEventos.Executar();
}

bool TWebServices::DownloadEvento(const QString& ACnpjEmpr, const QString& APorID, const QString& APorNrRecibo)
{
    DownloadEventos.Clear();
    // Trimming comes before the choice below, so an Id made only of spaces counts as empty and the
    // receipt number is used. It also removes pasted outer spaces, which exigirCaracteres would
    // refuse.
    DownloadEventos.PorID = APorID.trimmed();
    DownloadEventos.PorNrRecibo = APorNrRecibo.trimmed();
    DownloadEventos.TipoDownload = DownloadEventos.PorID.isEmpty() ? QStringLiteral("PorNrRecibo") : QStringLiteral("PorId");
    DownloadEventos.Cnpj = ACnpjEmpr;
    return DownloadEventos.Executar();
}

}  // namespace fiscal::events
