/*
 * Gathers event documents into batch items and wraps them into one message. The documents come
 * from a text handed in or from the component's own event lists, and both ways end in carregar,
 * which cuts the text into one item per document. GerarXML joins the items into the XML member,
 * and Validar checks that member as it stands. The order is therefore load, generate, validate: an
 * item added after GerarXML is not in the message until GerarXML runs again.
 */
#include "fis_reinf_lote.h"

#include <QRegularExpression>
#include <QBuffer>

namespace fiscal::events::reinf {

namespace {

const QString kFimReinf = QStringLiteral("</Reinf>");

QString semDeclaracao(QString documento)
{
    // XML allows a declaration at the start of a document only, so one nested in the batch must
    // lose its own.
    static const QRegularExpression declaracao(QStringLiteral("<\\?xml[^>]*\\?>"));
    documento.remove(declaracao);
    return documento.trimmed();
}

}  // namespace

void TItemLoteEventos::SetXML(const QString& valor)
{
    xml_ = valor;
    QByteArray bytes = valor.toUtf8();
    QBuffer fluxo(&bytes);
    fluxo.open(QIODevice::ReadOnly);
    Leitor.CarregarArquivo(fluxo);
}

QString TItemLoteEventos::IDEvento() const { return IdEventoDoLote(xml_, QStringLiteral("id=")); }

TLoteEventos::TLoteEventos(TFisReinf* AFisReinf) : TReinfCollection(AFisReinf) {}

TItemLoteEventos& TLoteEventos::New()
{
    itens_.push_back(std::make_unique<TItemLoteEventos>());
    return *itens_.back();
}

void TLoteEventos::carregar(const QString& texto, TTipoEvento tipo)
{
    QString resto = texto;
    // Each pass takes the text up to and including the closing tag, 8 characters long: found at
    // 100, the item gets the first 108 characters and the search goes on from there. Text without
    // that tag, empty text included, adds no item.
    for (int fim = resto.indexOf(kFimReinf); fim >= 0; fim = resto.indexOf(kFimReinf)) {
        TItemLoteEventos& item = New();
        item.TipoEvento = tipo;
        item.SetXML(resto.left(fim + kFimReinf.size()));
        resto = resto.mid(fim + kFimReinf.size()).trimmed();
    }
}

bool TLoteEventos::LoadFromString(const QString& texto)
{
    // The kind is not read from the text: items loaded this way are marked teR1000 whatever they
    // hold.
    carregar(texto, TTipoEvento::teR1000);
    return Count() > 0;
}

void TLoteEventos::CarregarXmlEventos()
{
    // carregar appends, so without this a second call would double the batch.
    Clear();
    TReinfEventos& eventos = FisReinf()->Eventos().ReinfEventos();
    const TVersaoReinf versao = FisReinf()->Configuracoes().Geral().VersaoDF();
    for (int l = 0; l < kListasReinf; ++l) {
        // A kind the layout does not have was never written: nothing of it goes.
        if (ForaDoLeiaute(kTiposListaReinf[static_cast<std::size_t>(l)].tipo, versao))
            continue;
        // The same index picks the list here and its kind in kTiposListaReinf, so both must keep
        // one order.
        TListaEventosReinf& lista = eventos.ListaNaOrdem(l);
        for (int i = 0; i < lista.Count(); ++i)
            carregar(lista.Evento(i).XML(), kTiposListaReinf[static_cast<std::size_t>(l)].tipo);
    }
}

void TLoteEventos::GerarXML()
{
    const TGeralConfReinf& geral = FisReinf()->Configuracoes().Geral();
    const QString host = FisReinf()->SchemaHostValido();
    QString eventos;
    const bool assincrono = LinhaDaVersao(geral.VersaoDF()) == TLinhaServicosReinf::lsReinf2;
    const QString atributo = assincrono ? QStringLiteral("Id") : QStringLiteral("id");
    for (const auto& item : itens_)
        eventos += QStringLiteral("<evento ") + atributo + QStringLiteral("=\"") + item->IDEvento() +
                   QStringLiteral("\"> ") + semDeclaracao(item->XML()) + QStringLiteral("</evento>");
    if (assincrono) {
        // A natural person goes as type 2, the others as 1. A legal entity's number is cut to its
        // first 8 characters (12345678000199 goes as 12345678); the other kinds go whole.
        const TContribuinte tipo = geral.TipoContribuinte();
        const QString id = geral.IdContribuinte();
        XML = QStringLiteral("<Reinf xmlns=\"http://") + host +
              QStringLiteral("/schemas/envioLoteEventosAssincrono/v1_00_00\"><envioLoteEventos><ideContribuinte>"
                             "<tpInsc>") +
              (tipo == TContribuinte::tcPessoaFisica ? QStringLiteral("2") : QStringLiteral("1")) +
              QStringLiteral("</tpInsc><nrInsc>") + (tipo == TContribuinte::tcPessoaJuridica ? id.left(8) : id) +
              QStringLiteral("</nrInsc></ideContribuinte><eventos>") + eventos +
              QStringLiteral("</eventos></envioLoteEventos></Reinf>");
    } else {
        XML = QStringLiteral("<Reinf xmlns=\"http://") + host + QStringLiteral("/schemas/envioLoteEventos/v") +
              VersaoReinfToStr(geral.VersaoDF()) + QStringLiteral("\"><loteEventos>") + eventos +
              QStringLiteral("</loteEventos></Reinf>");
    }
}

void TLoteEventos::Validar() const
{
    TFisReinf& fis = *FisReinf();
    if (LinhaDaVersao(fis.Configuracoes().Geral().VersaoDF()) != TLinhaServicosReinf::lsReinf2)
        return;
    const xml::SchemaValidation r = fis.SSL().Validar(XML.toUtf8(), fis.Configuracoes().Arquivos().PathSchemas(),
                                                      QStringLiteral("envioLoteEventosAssincrono-v1_00_00.xsd"));
    if (!r.valid)
        throw EFisReinfException(QStringLiteral("Houve erro na validação do Lote: ") + r.message);
}

}  // namespace fiscal::events::reinf
