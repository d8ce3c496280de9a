/*
 * Gathers the component's signed events into a batch, wraps their text in one document and checks
 * it against the batch schema. GerarXML drives the work: CarregarXmlEventos refills the items
 * through LoadFromString, the document is joined as text into XML, and Validar reads it from
 * there. The configured root element name serves both ways, as the tag at which incoming text is
 * cut and as the outer element of the result.
 */
#include "fis_quillon_lote.h"

#include "fis_quillon.h"
#include "fis_quillon_eventos.h"
#include "fis_quillon_exception.h"

namespace fiscal::events {

namespace {

QString raiz(const TFisQuillon* quillon)
{
    return quillon->Configuracoes().Servicos().ElementoRaiz();
}

// The event text without its leading XML declaration (and the blanks around
// it); anything else stays as it is.
QString semDeclaracao(const QString& xml)
{
    int i = 0;
    while (i < xml.size() && xml.at(i).isSpace())
        ++i;
    if (!xml.mid(i, 5).startsWith(QStringLiteral("<?xml")))
        return xml;
    const int fim = xml.indexOf(QStringLiteral("?>"), i);
    if (fim < 0)
        return xml;
    int j = fim + 2;
    while (j < xml.size() && xml.at(j).isSpace())
        ++j;
    return xml.mid(j);
}

QString grupoInscricao(const QString& tag, const TInscricao& ide, const QString& nrInsc)
{
    return QStringLiteral("<%1><tpInsc>%2</tpInsc><nrInsc>%3</nrInsc></%1>")
        .arg(tag, EscaparXML(QnTpInscricaoToStr(ide.TpInsc)), EscaparXML(nrInsc));
}

}  // namespace

QString EscaparXML(const QString& texto)
{
    QString s;
    s.reserve(texto.size());
    // Going character by character keeps an inserted ampersand from being escaped again; text that
    // arrives already escaped is escaped a second time.
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case u'&': s += QStringLiteral("&amp;"); break;
        case u'<': s += QStringLiteral("&lt;"); break;
        case u'>': s += QStringLiteral("&gt;"); break;
        case u'"': s += QStringLiteral("&quot;"); break;
        case u'\'': s += QStringLiteral("&#39;"); break;
        default: s += c;
        }
    }
    return s;
}

void TItemLoteEventos::SetXML(const QString& Value)
{
    xml_ = Value;
    leitor_.Arquivo = Value;
}

QString TItemLoteEventos::IDEvento() const { return IdEventoDoLote(xml_, QStringLiteral("Id=")); }

bool TLoteEventos::LoadFromString(const QString& AXMLString)
{
    const QString fecho = QStringLiteral("</") + raiz(Owner()) + QStringLiteral(">");
    QString resto = AXMLString;
    // Pieces are appended to what the batch already holds, which lets CarregarXmlEventos call this
    // once per event. The search restarts on the shortened rest until no closing tag is left.
    for (int p = resto.indexOf(fecho); p >= 0; p = resto.indexOf(fecho)) {
        New().SetXML(resto.left(p + fecho.size()));
        resto = resto.mid(p + fecho.size()).trimmed();
    }
    return Count() > 0;
}

void TLoteEventos::CarregarXmlEventos()
{
    Clear();
    TEventos& eventos = Owner()->Eventos();
    const TContainerEventosQuillon* containers[] = {&eventos.Iniciais(), &eventos.Tabelas(),
                                                    &eventos.NaoPeriodicos(), &eventos.Periodicos()};
    for (const TContainerEventosQuillon* container : containers) {
        for (const auto& colecao : container->Colecoes()) {
            if (colecao->TipoEvento() == TTipoEvento::teS2555)
                continue;
            for (const TQuillonCollectionItem& item : *colecao)
                LoadFromString(item.Evento().XML());
        }
    }
}

void TLoteEventos::GerarXML(TQuillonGrupo grupo)
{
    CarregarXmlEventos();
    // A CNPJ is cut to its first 8 digits, so 12345678000195 is sent as 12345678; other
    // registration types and public bodies give the full number. The transmitter's number is not
    // cut.
    const bool inteiro = IdeEmpregador.TpInsc != tpTpInsc::tiCNPJ || IdeEmpregador.OrgaoPublico;
    const QString nrEmpregador = inteiro ? IdeEmpregador.NrInsc : IdeEmpregador.NrInsc.left(8);
    const QString elemento = raiz(Owner());
    const QString ns = Owner()->Configuracoes().Servicos().NamespaceRaiz()
                       + QStringLiteral("/schema/lote/eventos/envio/v1_1_1");

    QString xml = QStringLiteral("<%1 xmlns=\"%2\"><envioLoteEventos grupo=\"%3\">")
                      .arg(elemento, EscaparXML(ns), QString::number(static_cast<int>(grupo)));
    xml += grupoInscricao(QStringLiteral("ideEmpregador"), IdeEmpregador, nrEmpregador);
    xml += grupoInscricao(QStringLiteral("ideTransmissor"), IdeTransmissor, IdeTransmissor.NrInsc);
    xml += QStringLiteral("<eventos>");
    // An XML declaration may stand only at the start of a document, so an event loses its own
    // before it is nested here.
    for (const TItemLoteEventos& item : *this)
        xml += QStringLiteral("<evento Id=\"") + item.IDEvento() + QStringLiteral("\"> ") + semDeclaracao(item.XML())
               + QStringLiteral("</evento>");
    xml += QStringLiteral("</eventos></envioLoteEventos></") + elemento + QStringLiteral(">");
    // Validar checks the member, so it must be assigned first. Its result is dropped here: a
    // failure shows in ErroValidacao or as the exception.
    XML = xml;
    Validar();
}

bool TLoteEventos::Validar()
{
    const TConfiguracoesQuillon& conf = Owner()->Configuracoes();
    const xml::SchemaValidation r = Owner()->SSL().Validar(XML.toUtf8(), conf.Arquivos().PathSchemas(), kSchemaLoteEventos);
    // Stored before the throw, so the message can still be read after the exception; a valid batch
    // clears the previous one.
    erroValidacao_ = r.valid ? QString() : r.message;
    if (!r.valid && conf.Geral().ExibirErroSchema())
        throw EFisQuillonException(QStringLiteral("Houve erro na validação do Lote: ") + r.message);
    return r.valid;
}

}  // namespace fiscal::events
