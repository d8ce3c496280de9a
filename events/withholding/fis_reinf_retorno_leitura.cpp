/*
 * Reads single values from the reader's current group and repairs answers cut short. The value
 * readers ask Presente first and convert only a tag that exists, so an absent one leaves the
 * caller's value alone; this is what lets a repeated reading overwrite only what it finds.
 * CompletarTruncado works on plain text, apart from any reader.
 */
#include "fis_reinf_retorno_leitura.h"

#include "fis_quillon_exception.h"

#include <QList>

namespace fiscal::events::reinf::leitura {

namespace {
using T = fiscal::events::TFisTipoCampo;
}

bool Presente(const fiscal::events::TLeitor& l, const QString& tag)
{
    const QString nome = u'<' + tag.trimmed();
    // A hit counts only when the name ends there: looking for "CR", "<CRMen>" is passed over
    // because "M" follows, and the search resumes one character on. Case is ignored.
    for (qsizetype i = l.Grupo.indexOf(nome, 0, Qt::CaseInsensitive); i >= 0;
         i = l.Grupo.indexOf(nome, i + 1, Qt::CaseInsensitive)) {
        const qsizetype depois = i + nome.size();
        if (depois < l.Grupo.size()) {
            const QChar c = l.Grupo.at(depois);
            if (c == u'>' || c == u'/' || c.isSpace())
                return true;
        }
    }
    return false;
}

void Texto(const fiscal::events::TLeitor& l, const QString& tag, QString& valor)
{
    if (Presente(l, tag))
        valor = l.rCampo(T::tcStr, tag).AsString();
}

void Inteiro(const fiscal::events::TLeitor& l, const QString& tag, int& valor)
{
    if (Presente(l, tag))
        valor = l.rCampo(T::tcInt, tag).AsInteger();
}

// A code of 258, for example, is stored as 2.
void Byte(const fiscal::events::TLeitor& l, const QString& tag, std::uint8_t& valor)
{
    // The property is a byte: a larger code keeps its low eight bits.
    if (Presente(l, tag))
        valor = static_cast<std::uint8_t>(l.rCampo(T::tcInt64, tag).AsInt64() & 0xFF);
}

void Decimal(const fiscal::events::TLeitor& l, const QString& tag, Currency& valor)
{
    if (Presente(l, tag))
        valor = l.rCampo(T::tcDe4, tag).AsCurrency();
}

void DataHora(const fiscal::events::TLeitor& l, const QString& tag, QDateTime& valor)
{
    if (Presente(l, tag))
        valor = l.rCampo(T::tcDatHor, tag).AsDateTime();
}

void TextoInteiro(const fiscal::events::TLeitor& l, const QString& tag, int& valor)
{
    if (!Presente(l, tag))
        return;
    const QString texto = l.rCampo(T::tcStr, tag).AsString();
    bool ok = false;
    const int numero = texto.toInt(&ok);
    // Empty text fails the conversion too. valor is assigned only after this check, so a failure
    // leaves it unchanged.
    if (!ok)
        throw fiscal::events::EFisException(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    valor = numero;
}

// Cuts the text after its last complete tag and closes what is still open: "<a><b>1</b><c>23"
// first becomes "<a><b>1</b><c>", then loses the empty "<c>" and ends as "<a><b>1</b></a>". The
// partial value 23 is thus dropped instead of being read as whole.
QString CompletarTruncado(const QString& texto)
{
    struct Aberto {
        QString nome;
        qsizetype inicio;  // where its start tag begins
        qsizetype fim;     // just past its start tag
    };
    QList<Aberto> abertos;
    qsizetype ultimoFim = 0;  // just past the last complete tag
    qsizetype i = texto.indexOf(u'<');
    while (i >= 0) {
        const qsizetype fecha = texto.indexOf(u'>', i);
        if (fecha < 0)
            break;
        const QStringView tag = QStringView(texto).mid(i + 1, fecha - i - 1);
        ultimoFim = fecha + 1;
        if (tag.startsWith(u'/')) {
            const QString nome = tag.mid(1).trimmed().toString();
            // An end tag closes the nearest open element of its name and discards those opened
            // inside it; one without a match is ignored.
            for (qsizetype k = abertos.size() - 1; k >= 0; --k) {
                if (abertos[k].nome == nome) {
                    abertos.resize(k);
                    break;
                }
            }
        } else if (!tag.startsWith(u'?') && !tag.startsWith(u'!') && !tag.endsWith(u'/')) {
            // The name stops at the first space, so attributes stay out of the end tag written
            // later.
            qsizetype n = 0;
            while (n < tag.size() && !tag.at(n).isSpace())
                ++n;
            abertos.append({tag.left(n).toString(), i, fecha + 1});
        }
        i = texto.indexOf(u'<', fecha + 1);
    }
    // Nothing open and no half-written tag: the text is returned whole, including whatever follows
    // the last tag.
    if (abertos.isEmpty() && i < 0)
        return texto;
    QString completo = texto.left(ultimoFim);
    // Open elements with nothing after their start tag are dropped.
    while (!abertos.isEmpty() && completo.mid(abertos.last().fim).trimmed().isEmpty()) {
        completo.truncate(abertos.last().inicio);
        abertos.removeLast();
    }
    // Innermost first, to keep the nesting valid.
    for (qsizetype k = abertos.size() - 1; k >= 0; --k)
        completo += QStringLiteral("</") + abertos[k].nome + u'>';
    return completo;
}

void Id(const fiscal::events::TLeitor& l, QString& valor)
{
    // The answers spell it either way; the first one in the group counts.
    const qsizetype maiuscula = l.Grupo.indexOf(QStringLiteral(" Id="));
    const qsizetype minuscula = l.Grupo.indexOf(QStringLiteral(" id="));
    if (maiuscula < 0 && minuscula < 0)
        return;
    // An index of -1 means absent; with " Id=" at 40 and " id=" at 12, the lower-case spelling is
    // used.
    const bool usaMinuscula = maiuscula < 0 || (minuscula >= 0 && minuscula < maiuscula);
    const QString id = l.rAtributo(usaMinuscula ? QStringLiteral("id") : QStringLiteral("Id"));
    if (!id.isEmpty())
        valor = id;
}

}  // namespace fiscal::events::reinf::leitura
