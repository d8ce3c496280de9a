#include "fis_reinf_evento.h"

#include "fis_leitor.h"
#include "text/replacing_file.h"

#include <QFile>
#include <QFileInfo>

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

bool contribuintePorNumeroInteiro(TContribuinte tipo)
{
    return tipo == TContribuinte::tcOrgaoPublico || tipo == TContribuinte::tcPessoaFisica;
}

bool retificacao(TIndRetificacao ind) { return IndRetificacaoToStr(ind) == QStringLiteral("2"); }

#define FR_C(tipo, tag, mn, mx, oc, expr) {tipo, tag, mn, mx, oc, [](const G& x) -> TFisValor { return expr; }}
#define FR_CS(tipo, tag, mn, mx, oc, expr, cond)                                            \
    {tipo, tag, mn, mx, oc, [](const G& x) -> TFisValor { return expr; },                    \
     [](const G& x, TVersaoReinf v) -> bool {                                               \
         (void)x;                                                                           \
         (void)v;                                                                           \
         return cond;                                                                       \
     }}

namespace ideEvento {
using G = TIdeEvento;
const TCampoReinf<G> campos[] = {
    FR_C(tcStr, "procEmi", 1, 1, 1, procEmiReinfToStr(x.ProcEmi)),
    FR_C(tcStr, "verProc", 1, 20, 1, x.VerProc),
};
}  // namespace ideEvento

namespace ideEvento2 {
using G = TIdeEvento2;
const TCampoReinf<G> campos[] = {
    FR_CS(tcStr, "nrRecibo", 1, 52, 0, x.NrRecibo, retificacao(x.indRetif)),
    FR_C(tcStr, "perApur", 7, 7, 1, x.perApur),
};
}  // namespace ideEvento2

namespace ideEvento3 {
using G = TIdeEvento3;
const TCampoReinf<G> campos[] = {
    FR_C(tcStr, "indRetif", 1, 1, 1, IndRetificacaoToStr(x.indRetif)),
    FR_CS(tcStr, "nrRecibo", 1, 52, 0, x.NrRecibo, retificacao(x.indRetif)),
    FR_C(tcDat, "dtApuracao", 10, 10, 1, x.dtApuracao),
};
}  // namespace ideEvento3

namespace infoComplContri {
using G = TinfoComplContri;
const TCampoReinf<G> campos[] = {
    FR_C(tcStr, "natJur", 1, 4, 0, x.natJur),
};
}  // namespace infoComplContri

namespace idePeriodo {
using G = TidePeriodo;
const TCampoReinf<G> campos[] = {
    FR_C(tcStr, "iniValid", 7, 7, 1, x.IniValid),
    FR_C(tcStr, "fimValid", 7, 7, 0, x.FimValid),
};
}  // namespace idePeriodo

#undef FR_CS
#undef FR_C

QString nomeModo(TTipoOperacao modo)
{
    switch (modo) {
    case TTipoOperacao::toInclusao: return QStringLiteral("inclusao");
    case TTipoOperacao::toAlteracao: return QStringLiteral("alteracao");
    case TTipoOperacao::toExclusao: return QStringLiteral("exclusao");
    }
    return QStringLiteral("inclusao");
}

const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

}  // namespace

QString DigitosReinf(const QString& texto)
{
    QString s;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            s += c;
    return s;
}

TReinfEvento::TReinfEvento(TFisReinf* AFisReinf) : fisReinf_(AFisReinf)
{
    if (!fisReinf_)
        throw EFisReinfException(QStringLiteral("Parâmetro AFisReinf precisa ser do tipo TFisReinf."));
    Gerador.Opcoes.RetirarEspacos = true;
    Gerador.Opcoes.DecimalChar = u',';
}

bool TReinfEvento::GerarXML()
{
    const TGeralConfReinf& geral = fisReinf_->Configuracoes().Geral();
    VersaoDF = geral.VersaoDF();
    Gerador.Opcoes.DecimalChar = u',';
    Gerador.Opcoes.FormatoAlerta = geral.FormatoAlerta();
    Gerador.Opcoes.RetirarAcentos = geral.RetirarAcentos();
    Gerador.Opcoes.RetirarEspacos = geral.RetirarEspacos();
    Gerador.Opcoes.IdentarXML = geral.IdentarXML();
    return false;
}

void TReinfEvento::iniciarDocumento()
{
    // A second generation of the same event makes the document again
    // instead of appending a second one to the first.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.TagNivel.clear();
    Gerador.IDNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;
}

QDateTime TReinfEvento::agora() const { return fisReinf_->Agora(); }

QString TpProcDoLeiaute(TtpProc tipo, const QString& numero)
{
    if (tipo == TtpProc::tpSemProcesso)
        throw EFisReinfException(QStringLiteral("O processo %1 tem o tipo 3, que o leiaute do EFD-Reinf não aceita: "
                                                "informe 1 (administrativo) ou 2 (judicial).")
                                     .arg(numero.trimmed().isEmpty() ? QStringLiteral("sem número") : numero.trimmed()));
    return TpProcToStr(tipo);
}

void ExigirValor(TGerador& gerador, const QString& tag, const QString& descricao)
{
    gerador.wAlerta(QString(), tag, descricao, QStringLiteral("Nenhum valor informado"));
    throw EFisReinfException(QStringLiteral("O campo %1 (%2) é obrigatório no leiaute e não foi informado: o evento "
                                            "não foi enviado.")
                                 .arg(descricao, tag));
}

QString TReinfEvento::MensagemFalha(const EFisException& causa) const
{
    return QStringLiteral("ID: ") + Id + QStringLiteral("\r\n ") + causa.message();
}

void TReinfEvento::falhaGeracao(const EFisException& causa) const { throw EFisReinfException(MensagemFalha(causa)); }

QString TReinfEvento::VersaoReinfToStrHibrido() const
{
    return reinf::VersaoReinfToStrHibrido(fisReinf_->Configuracoes().Geral().VersaoDF());
}

void TReinfEvento::GerarCabecalho(const QString& Schema)
{
    const QString ns = QStringLiteral("http://") + fisReinf_->SchemaHostValido() + QStringLiteral("/schemas/") + Schema +
                       QStringLiteral("/v") + VersaoReinfToStrHibrido();
    fisReinf_->SSL().NameSpaceURI = ns;
    Gerador.wGrupo(kDeclaracao.mid(1, kDeclaracao.size() - 2), QString(), false);
    Gerador.wGrupo(QStringLiteral("Reinf xmlns=\"") + ns + QLatin1Char('"'));
}

void TReinfEvento::GerarRodape() { Gerador.wGrupo(QStringLiteral("/Reinf")); }

void TReinfEvento::GerarIdeEvento(const TIdeEvento& ideEvento, bool GeraGrupo)
{
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("ideEvento"));
    const bool producao = fisReinf_->Configuracoes().WebServices().Ambiente() == TFisTipoAmbiente::taProducao;
    Gerador.wCampo(tcStr, {}, QStringLiteral("tpAmb"), 1, 1, 1, producao ? QStringLiteral("1") : QStringLiteral("2"));
    EscreverCampos<TIdeEvento>(ideEvento, ideEvento::campos);
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("/ideEvento"));
}

void TReinfEvento::GerarIdeEvento2(const TIdeEvento2& ideEvento, bool GeraGrupo, bool GeraIndRetif)
{
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("ideEvento"));
    if (GeraIndRetif)
        Gerador.wCampo(tcStr, {}, QStringLiteral("indRetif"), 1, 1, 1, IndRetificacaoToStr(ideEvento.indRetif));
    EscreverCampos<TIdeEvento2>(ideEvento, ideEvento2::campos);
    if (GeraGrupo) {
        GerarIdeEvento(ideEvento, false);
        Gerador.wGrupo(QStringLiteral("/ideEvento"));
    }
}

void TReinfEvento::GerarIdeEvento3(const TIdeEvento3& ideEvento)
{
    Gerador.wGrupo(QStringLiteral("ideEvento"));
    EscreverCampos<TIdeEvento3>(ideEvento, ideEvento3::campos);
    GerarIdeEvento(ideEvento, false);
    Gerador.wGrupo(QStringLiteral("/ideEvento"));
}

void TReinfEvento::GerarIdeContri(const TideContri& ideContri, bool GeraGrupo)
{
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("ideContri"));
    Gerador.wCampo(tcStr, {}, QStringLiteral("tpInsc"), 1, 1, 1, TpInscricaoToStr(ideContri.TpInsc));
    const TContribuinte tipo = fisReinf_->Configuracoes().Geral().TipoContribuinte();
    if (contribuintePorNumeroInteiro(tipo))
        Gerador.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 14, 14, 1, ideContri.NrInsc);
    else if (ideContri.TpInsc == TtpInsc::tiCPF)
        Gerador.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 11, 11, 1, ideContri.NrInsc);
    else
        Gerador.wCampo(tcStr, {}, QStringLiteral("nrInsc"), 8, 8, 1, ideContri.NrInsc.left(8));
    if (!ideContri.infoComplContri.natJur.isEmpty())
        EscreverGrupo<TinfoComplContri>(QStringLiteral("infoComplContri"), ideContri.infoComplContri,
                                        infoComplContri::campos);
    if (GeraGrupo)
        Gerador.wGrupo(QStringLiteral("/ideContri"));
}

void TReinfEvento::GerarModoAbertura(TTipoOperacao modo) { Gerador.wGrupo(nomeModo(modo)); }

void TReinfEvento::GerarModoFechamento(TTipoOperacao modo) { Gerador.wGrupo(QStringLiteral("/") + nomeModo(modo)); }

void TReinfEvento::GerarIdePeriodo(const TidePeriodo& periodo, const QString& GroupName)
{
    EscreverGrupo<TidePeriodo>(GroupName, periodo, idePeriodo::campos);
}

QString TReinfEvento::GerarChaveReinf(const QString& NrInsc, int sequencial, TtpInsc TpInsc, const QDateTime& emissao)
{
    if (Id.size() == 36)
        return Id;
    if (sequencial == 0)
        sequencial = fisReinf_->ProximaSequencia();
    const bool inteiro = contribuintePorNumeroInteiro(fisReinf_->Configuracoes().Geral().TipoContribuinte());
    const QString numero = DigitosReinf(inteiro ? NrInsc : NrInsc.left(8)).leftJustified(14, u'0', true);
    const QString sequencia = QString::number(sequencial).rightJustified(5, u'0').left(5);
    return QStringLiteral("ID") + TpInscricaoToStr(TpInsc) + numero +
           emissao.toString(QStringLiteral("yyyyMMddHHmmss")) + sequencia;
}

QString TReinfEvento::Assinar(const QString& XMLEvento, const QString& NomeEvento)
{
    XMLOriginal = XMLEvento.startsWith(QStringLiteral("<?xml")) ? XMLEvento : kDeclaracao + XMLEvento;
    TDFeSSL& ssl = fisReinf_->SSL();
    if (ssl.SSLCryptLib() != TSSLCryptLib::cryOpenSSL && ssl.SSLCryptLib() != TSSLCryptLib::cryWinCrypt)
        throw EFisReinfException(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."));
    if (ssl.SSLXmlSignLib() != TSSLXmlSignLib::xsXmlSec && ssl.SSLXmlSignLib() != TSSLXmlSignLib::xsLibXml2)
        throw EFisReinfException(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."));

    const QString assinado =
        QString::fromUtf8(ssl.Assinar(XMLOriginal.toUtf8(), QStringLiteral("Reinf"), NomeEvento, QStringLiteral("id")));
    XMLAssinado = assinado;
    XMLOriginal = assinado;
    QString semDeclaracao = assinado;
    semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"));
    semDeclaracao.remove(QStringLiteral("<?xml version=\"1.0\"?>"));
    return semDeclaracao;
}

void TReinfEvento::Validar(TReinfSchema Schema)
{
    if (XMLAssinado.isEmpty()) {
        // Only what is signed is sent, so an event not signed yet is signed
        // as the event it holds before its document is checked.
        bool ok = false;
        const TTipoEvento tipo = StringXMLToTipoEvento(ok, xml_);
        xml_ = Assinar(xml_, TipoEventoToStrEvento(tipo));
    }
    const TConfiguracoesReinf& conf = fisReinf_->Configuracoes();
    const QString nome = SchemaReinfToStr(Schema) + QStringLiteral("-v") + VersaoReinfToStrHibrido();
    const xml::SchemaValidation resultado =
        fisReinf_->SSL().Validar(XMLAssinado.toUtf8(), conf.Arquivos().PathSchemas(), nome + QStringLiteral(".xsd"));
    if (resultado.valid) {
        erroValidacao_.clear();
        erroValidacaoCompleto_.clear();
        return;
    }
    erroValidacao_ = QStringLiteral("Falha na validação dos dados do evento: ") + nome + QStringLiteral("\r\n");
    erroValidacaoCompleto_ = erroValidacao_ + QStringLiteral("\r\n") + resultado.message;
    throw EFisReinfException(conf.Geral().ExibirErroSchema() ? erroValidacaoCompleto_ : erroValidacao_);
}

void TReinfEvento::lerId()
{
    TLeitor leitor;
    leitor.Arquivo = xml_;
    leitor.Grupo = xml_;
    Id = leitor.rAtributo(QStringLiteral("id="));
}

void TReinfEvento::SetXML(const QString& Value)
{
    xml_ = Value;
    if (xml_.contains(QStringLiteral("<signature"), Qt::CaseInsensitive)) {
        XMLAssinado = xml_;
        if (Id.isEmpty())
            lerId();
        return;
    }
    bool ok = false;
    const TTipoEvento tipo = StringXMLToTipoEvento(ok, xml_);
    xml_ = Assinar(xml_, TipoEventoToStrEvento(tipo));
    if (Id.isEmpty())
        lerId();
    Validar(TipoEventiToSchemaReinf(tipo));
}

void TReinfEvento::SaveToFile(const QString& CaminhoArquivo) const
{
    const QFileInfo info(CaminhoArquivo);
    const QString pasta = info.path();
    const QString caminho = pasta + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml");
    CriarPastaReservada(pasta);
    // Text lines, each ending with CR LF, whatever line ends the text had.
    QString linhas = xml_;
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    linhas.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!linhas.isEmpty() && !linhas.endsWith(QLatin1Char('\n')))
        linhas += QLatin1Char('\n');
    linhas.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    try {
        text::TFisArquivoSubstituto arquivo;
        // Contributors' numbers and amounts: the owner alone reads the file,
        // whatever mode a file it replaces had.
        arquivo.SetModo(0600);
        QFile saida(arquivo.Begin(caminho));
        const QByteArray bytes = linhas.toUtf8();
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) || saida.write(bytes) != bytes.size() ||
            !saida.flush())
            throw EFisReinfException(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, saida.errorString()));
        saida.close();
        arquivo.Commit();
    } catch (const text::EFisArquivoErro& e) {
        throw EFisReinfException(e.message());
    }
}

}  // namespace fiscal::events::reinf
