/*
 * Drives the event containers as one set: generating, signing, validating, saving and clearing
 * each pass over the list that containers() gives. Loading works the other way: a file is brought
 * to uniform line ends and decoded, its text is cut into single events, and each piece is offered
 * to the containers, which decide whether to take it. When the settings ask for saving, the files
 * are written after each piece and gerados_ is rebuilt to list the whole set.
 */
#include "fis_quillon_eventos.h"

#include "fis_quillon.h"
#include "fis_quillon_exception.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>
#include <unordered_map>

namespace fiscal::events {

namespace {

// Where one element lies in a text: its start tag from `inicio` to
// `fimAbertura` (just past its ">"), its end tag from `inicioFechamento` to
// `fim`. An empty-element tag has no end tag: both pairs meet.
struct Trecho {
    qsizetype inicio = 0;
    qsizetype fimAbertura = 0;
    qsizetype inicioFechamento = 0;
    qsizetype fim = 0;
};

// Just past the ">" that closes the tag, quoted values skipped; -1 when the
// tag never closes.
qsizetype fimDaTag(QStringView t, qsizetype pos)
{
    // A null character means the scan is outside quotes. Inside a value only the same quote ends
    // it, so an apostrophe within double quotes, or a closing bracket, is passed over.
    QChar aspas;
    for (qsizetype i = pos; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return -1;
}

// Whether the tag name starting at `pos` is `nome`, any namespace prefix
// and letter case aside; `fimNome` is set just past the name.
bool nomeDaTagCasa(QStringView t, qsizetype pos, const QString& nome, qsizetype& fimNome)
{
    qsizetype i = pos;
    while (i < t.size() && !t[i].isSpace() && t[i] != u'>' && t[i] != u'/')
        ++i;
    fimNome = i;
    QStringView tag = t.mid(pos, i - pos);
    // Only what follows the last colon is compared, so ns:evento matches evento.
    const qsizetype prefixo = tag.lastIndexOf(u':');
    if (prefixo >= 0)
        tag = tag.mid(prefixo + 1);
    return tag.compare(nome, Qt::CaseInsensitive) == 0;
}

// The first element named `nome` (prefix and case aside), with the end tag
// that closes it; nothing when there is none or it is never closed.
std::optional<Trecho> acharElemento(QStringView t, const QString& nome)
{
    Trecho r;
    // Counts the open elements of the wanted name, so that one nested in another of the same name
    // does not end the outer one early. With two opened, the first end tag brings 2 to 1 and the
    // second, reaching 0, closes the result.
    int profundidade = 0;
    qsizetype i = 0;
    while ((i = t.indexOf(u'<', i)) >= 0) {
        const QStringView resto = t.mid(i);
        // Comments and CDATA are skipped whole, since tags written inside them are only text. Both
        // must be tested before the general declaration case below, which would match their first
        // two characters too and stop at the first closing bracket.
        if (resto.startsWith(u"<!--")) {
            const qsizetype fim = t.indexOf(u"-->", i + 4);
            if (fim < 0)
                break;
            i = fim + 3;
            continue;
        }
        if (resto.startsWith(u"<![CDATA[")) {
            const qsizetype fim = t.indexOf(u"]]>", i + 9);
            if (fim < 0)
                break;
            i = fim + 3;
            continue;
        }
        if (resto.startsWith(u"<?") || resto.startsWith(u"<!")) {
            const qsizetype fim = fimDaTag(t, i + 2);
            if (fim < 0)
                break;
            i = fim;
            continue;
        }
        const bool fecho = resto.startsWith(u"</");
        qsizetype fimNome = 0;
        const bool casa = nomeDaTagCasa(t, i + (fecho ? 2 : 1), nome, fimNome);
        const qsizetype fim = fimDaTag(t, fimNome);
        if (fim < 0)
            break;
        if (casa && !fecho) {
            // fim is just past the closing bracket, so fim - 2 is the character before it: in a
            // four-character empty tag starting at 0, fim is 4 and the slash is at 2.
            const bool vazio = t[fim - 2] == u'/';
            if (profundidade == 0) {
                r.inicio = i;
                r.fimAbertura = fim;
                if (vazio) {
                    r.inicioFechamento = r.fim = fim;
                    return r;
                }
            }
            if (!vazio)
                ++profundidade;
        } else if (casa && profundidade > 0 && --profundidade == 0) {
            r.inicioFechamento = i;
            r.fim = fim;
            return r;
        }
        i = fim;
    }
    return std::nullopt;
}

// The text between the two tags; an element not found and an empty one both give an empty string.
QString conteudo(const QString& texto, const QString& nome)
{
    const auto e = acharElemento(texto, nome);
    return e ? texto.mid(e->fimAbertura, e->inicioFechamento - e->fimAbertura) : QString();
}

QString elementoInteiro(const QString& texto, const QString& nome)
{
    const auto e = acharElemento(texto, nome);
    return e ? texto.mid(e->inicio, e->fim - e->inicio) : QString();
}

// The file's lines, each ended with CR LF: a line ends at CR LF, LF or CR,
// and a break at the very end opens no further line.
QByteArray linhasComCrLf(const QByteArray& bytes)
{
    QByteArray saida;
    saida.reserve(bytes.size() + bytes.size() / 16);
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype j = i;
        while (j < bytes.size() && bytes[j] != '\r' && bytes[j] != '\n')
            ++j;
        saida += bytes.mid(i, j - i);
        saida += "\r\n";
        // CR LF counts as one break; without this step its LF would be read as a further, empty
        // line.
        if (j < bytes.size() && bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n')
            ++j;
        // Steps past the break, or past the end when the last line has none. That line still gains
        // its CR LF: a, LF, b goes from 3 bytes to 6.
        i = j + 1;
    }
    return saida;
}

}  // namespace

TEventos::TEventos(TFisQuillon* AOwner)
    : owner_(AOwner), iniciais_(AOwner), tabelas_(AOwner), naoPeriodicos_(AOwner), periodicos_(AOwner)
{
}

void TEventos::Clear()
{
    for (TContainerEventosQuillon* container : containers())
        container->Clear();
    gerados_.Clear();
}

int TEventos::Count() const
{
    int n = 0;
    for (const TContainerEventosQuillon* container : containers())
        n += container->Count();
    return n;
}

void TEventos::Gerar()
{
    for (TContainerEventosQuillon* container : containers())
        container->Gerar();
}

void TEventos::Assinar()
{
    for (TContainerEventosQuillon* container : containers())
        container->Assinar();
}

void TEventos::Validar()
{
    for (TContainerEventosQuillon* container : containers())
        container->Validar();
}

// The order matters: signing needs the generated text, and validation reads the signed one.
void TEventos::GerarXMLs()
{
    Gerar();
    Assinar();
    Validar();
}

void TEventos::SaveToFiles()
{
    gerados_.Clear();
    for (TContainerEventosQuillon* container : containers())
        container->SaveToFiles();
}

// Takes either a batch envelope or root documents one after another. The answer is that of the
// last piece alone, and false when no piece was found.
bool TEventos::LoadFromString(const QString& AXMLString)
{
    const QString raiz = owner_->Configuracoes().Servicos().ElementoRaiz();
    const bool salvar = owner_->Configuracoes().Arquivos().Salvar();
    // The events written in this call, with their entries: a save after
    // each event writes only the events not written yet, and still lists
    // the whole set, in save order.
    std::unordered_map<const TQuillonCollectionItem*, TGeradosCollectionItem> salvos;
    // Entries are keyed by the item's address, so items must stay where they are during the call.
    // The map starts empty, so the first pass also writes events held before the load.
    const auto salvarNovos = [&] {
        gerados_.Clear();
        QString pasta;
        bool temPasta = false;
        for (const TContainerEventosQuillon* container : containers()) {
            for (const auto& colecao : container->Colecoes()) {
                for (int i = 0; i < colecao->Count(); ++i) {
                    const TQuillonCollectionItem* item = &colecao->GetItem(i);
                    auto salvo = salvos.find(item);
                    if (salvo == salvos.end()) {
                        // The folder is asked for at most once per pass, from the first container
                        // with an unwritten event, and serves the other new events of that pass.
                        if (!temPasta) {
                            pasta = container->PastaEventos();
                            temPasta = true;
                        }
                        salvo = salvos.emplace(item, TContainerEventosQuillon::SalvarEvento(pasta, *item, i)).first;
                    }
                    gerados_.New() = salvo->second;
                }
            }
        }
    };
    const auto oferecer = [&](const QString& xml) {
        bool tomado = false;
        for (TContainerEventosQuillon* container : containers())
            tomado = container->Tomar(xml) || tomado;
        if (salvar)
            salvarNovos();
        return tomado;
    };

    bool ultimoTomado = false;
    QString texto = AXMLString;
    if (texto.contains(QStringLiteral("<envioLoteEventos"))) {
        texto = conteudo(conteudo(texto, QStringLiteral("envioLoteEventos")), QStringLiteral("eventos"));
        const QString fimEvento = QStringLiteral("</evento>");
        while (texto.contains(QStringLiteral("<evento Id="))) {
            const qsizetype fim = texto.indexOf(fimEvento);
            QString peca;
            // With no end tag left, the remainder becomes the last piece and the text is emptied,
            // which ends the loop.
            if (fim < 0) {
                peca = texto.trimmed();
                texto.clear();
            } else {
                peca = texto.left(fim + fimEvento.size()).trimmed();
                texto = texto.mid(fim + fimEvento.size()).trimmed();
            }
            // Only the root element inside the batch's wrapper is offered; a piece without one is
            // offered as an empty string.
            ultimoTomado = oferecer(elementoInteiro(peca, raiz));
        }
    } else {
        const QString fecho = QStringLiteral("</") + raiz + u'>';
        qsizetype fim;
        while ((fim = texto.indexOf(fecho)) >= 0) {
            // Whatever precedes the root element, such as an XML declaration, stays with its
            // piece. Text after the last closing tag is dropped.
            const QString peca = texto.left(fim + fecho.size());
            texto = texto.mid(fim + fecho.size()).trimmed();
            ultimoTomado = oferecer(peca);
        }
    }
    return ultimoTomado;
}

bool TEventos::LoadFromFile(const QString& CaminhoArquivo, bool ArqXML)
{
    if (!ArqXML)
        return false;
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFisException(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(CaminhoArquivo, arquivo.errorString()));
    // Line ends can be changed before decoding because in UTF-8 the CR and LF bytes never occur
    // inside a multi-byte character.
    const QByteArray bytes = linhasComCrLf(arquivo.readAll());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(bytes);
    // The decoder records errors only as it converts, so this test has to follow the conversion;
    // nothing is loaded from a file that fails it.
    if (utf8.hasError())
        throw EFisException(QStringLiteral("O arquivo \"%1\" não está codificado em UTF-8.").arg(CaminhoArquivo));
    return LoadFromString(texto);
}

}  // namespace fiscal::events
