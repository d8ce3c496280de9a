/*
 * Runs generation, signing, validation and saving over the events of one group, and takes in
 * events that arrive as XML text. Each step goes through the collections in their order and
 * reaches an event together with its collection's row of the kinds table, which supplies the
 * signing element, the schema and whether the text is read back. Saving takes its folder from the
 * owner's settings and date and records each file in the owner's generated-files list, so the
 * owner must outlive the container.
 */
#include "fis_quillon_containers.h"

#include "fis_quillon.h"
#include "fis_quillon_eventos.h"

namespace fiscal::events {

namespace {

QString digitos(const QString& texto)
{
    QString s;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            s += c;
    return s;
}

// Runs the step over every event, in collection and index order.
template <typename Passo>
void paraCadaEvento(const std::vector<std::unique_ptr<TQuillonEventoCollection>>& colecoes, Passo&& passo)
{
    for (const auto& colecao : colecoes)
        for (TQuillonCollectionItem& item : *colecao)
            passo(colecao->Linha(), item.Evento());
}

}  // namespace

TContainerEventosQuillon::TContainerEventosQuillon(TFisQuillon* AOwner) : owner_(AOwner) {}

void TContainerEventosQuillon::Clear()
{
    // Only the items go: the collections stay, so pointers from Colecao remain valid.
    for (const auto& colecao : colecoes_)
        colecao->Clear();
}

int TContainerEventosQuillon::Count() const
{
    int n = 0;
    for (const auto& colecao : colecoes_)
        n += colecao->Count();
    return n;
}

TQuillonEventoCollection* TContainerEventosQuillon::Colecao(TTipoEvento tipo) const
{
    for (const auto& colecao : colecoes_)
        if (colecao->TipoEvento() == tipo)
            return colecao.get();
    return nullptr;
}

void TContainerEventosQuillon::Gerar()
{
    paraCadaEvento(colecoes_, [](const TLinhaEventoContainer&, TQuillonEvento& evento) { evento.GerarXML(); });
}

void TContainerEventosQuillon::Assinar()
{
    paraCadaEvento(colecoes_, [](const TLinhaEventoContainer& linha, TQuillonEvento& evento) {
        // Ignoring case also finds the "<Signature" that XML signatures use, so Assinar can be run
        // again without harm to signed events.
        if (evento.XML().contains(QStringLiteral("<signature"), Qt::CaseInsensitive))
            return;
        evento.SetXML(evento.Assinar(evento.XML(), QString::fromUtf8(linha.ElementoAssinatura)));
    });
}

void TContainerEventosQuillon::Validar()
{
    paraCadaEvento(colecoes_,
                   [](const TLinhaEventoContainer& linha, TQuillonEvento& evento) { evento.Validar(linha.Schema); });
}

QString TContainerEventosQuillon::PastaEventos() const
{
    // Asking for the folder may create it, and throws when that fails. An empty employer leaves
    // the choice to the certificate's CNPJ.
    const TConfiguracoesQuillon& conf = owner_->Configuracoes();
    QString pasta = conf.GetPathQuillon(owner_->Agora().date(), conf.Geral().IdEmpregador()).trimmed();
    if (!pasta.isEmpty() && !pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

TGeradosCollectionItem TContainerEventosQuillon::SalvarEvento(const QString& pasta, const TQuillonCollectionItem& item,
                                                              int indice)
{
    const TQuillonEvento& evento = item.Evento();
    TGeradosCollectionItem gerado;
    gerado.TipoEvento = item.TipoEvento();
    gerado.idEvento = digitos(evento.Id);
    // The index keeps apart events of one kind that share the same digits: Id "ID105" at index 0
    // gives "105-", the kind's code and "-0".
    gerado.PathNome = pasta + gerado.idEvento + u'-' + TipoEventoToStr(item.TipoEvento()) + u'-' +
                      QString::number(indice);
    gerado.XML = evento.XML();
    evento.SaveToFile(gerado.PathNome + QStringLiteral(".xml"));
    return gerado;
}

void TContainerEventosQuillon::SaveToFiles()
{
    // Leaves before the folder is asked for, so an empty container creates none.
    if (Count() == 0)
        return;
    // Asked once, so all events of a run share a folder even if the date changes meanwhile.
    const QString pasta = PastaEventos();
    TGeradosCollection& gerados = owner_->Eventos().Gerados();
    for (const auto& colecao : colecoes_)
        for (int i = 0; i < colecao->Count(); ++i)
            gerados.New() = SalvarEvento(pasta, colecao->GetItem(i), i);
}

bool TContainerEventosQuillon::Tomar(const QString& AXMLString)
{
    bool ok = false;
    const TTipoEvento tipo = StringXMLToTipoEvento(ok, AXMLString, owner_->Configuracoes().Geral().VersaoDF());
    // The lookup decides: a kind of another group finds no collection and the text is declined,
    // with nothing changed.
    TQuillonEventoCollection* colecao = Colecao(tipo);
    if (!colecao)
        return false;
    // The item is in its collection before the text is stored: a text that
    // fails to sign or validate leaves it there, holding the text.
    TQuillonEvento& evento = colecao->New().Evento();
    evento.SetXML(AXMLString);
    // Kinds without a reader keep just the text.
    if (colecao->Linha().LerXML) {
        const TResultadoLeitura lido = evento.LerXML();
        if (!lido.Ok())
            throw EFisQuillonException(lido.Mensagem);
    }
    return true;
}

bool TContainerEventosQuillon::LoadFromString(const QString& AXMLString)
{
    // Tomar's answer is dropped: a declined text still gives true when an earlier event is held.
    Tomar(AXMLString);
    return Count() > 0;
}

}  // namespace fiscal::events
