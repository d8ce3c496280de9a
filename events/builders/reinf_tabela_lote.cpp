/*
 * Keeps a query's rows in memory as text cells under named, typed columns and moves that table to
 * and from XML. CopiarDe fills it from database rows, callers then read and change cells by row
 * number and column name, and SalvarArquivo and CarregarArquivo pass it through ParaXml and DeXml.
 * The code relies on every row having one cell for each column, in column order; AdicionarColuna
 * and AdicionarLinha keep that match as the table grows.
 */
#include "reinf_tabela_lote.h"

#include "fis_quillon_exception.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fiscal::events::telas {

namespace {

// Text and Null both end as "string". CopiarDe skips nulls before it asks, so a null never decides
// a column's type there.
QString TipoDoValor(const db::Value& v)
{
    using T = db::Value::Type;
    switch (v.type()) {
    case T::Integer: return QStringLiteral("integer");
    case T::Decimal: return QStringLiteral("decimal");
    case T::Double: return QStringLiteral("double");
    case T::Date: return QStringLiteral("date");
    case T::Time: return QStringLiteral("time");
    case T::Timestamp: return QStringLiteral("timestamp");
    case T::Blob: return QStringLiteral("blob");
    case T::Boolean: return QStringLiteral("boolean");
    case T::Null:
    case T::Text: break;
    }
    return QStringLiteral("string");
}

QString TextoDoValor(const db::Value& v)
{
    // Raw bytes cannot stand in XML text, so a blob is kept as base64. A timestamp gets a fixed
    // format that keeps its milliseconds, for example 2024-03-05T14:07:09.250.
    if (v.type() == db::Value::Type::Blob) return QString::fromLatin1(v.toBytes().toBase64());
    if (v.type() == db::Value::Type::Timestamp) return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return v.toString();
}

// Does not return, so the checks in DeXml can go straight on to use what they have just tested.
[[noreturn]] void ArquivoInvalido(const QString& motivo)
{
    throw EFisException(QStringLiteral("Arquivo do lote inválido: ") + motivo);
}

}  // namespace

void TTabelaLote::CopiarDe(const std::vector<db::Row>& linhas)
{
    // Without this, a second copy would add its columns and rows to those of the first. Names come
    // from the first row, so an empty result leaves just the three columns added at the end.
    Clear();
    if (!linhas.empty()) {
        const db::Row& primeira = linhas.front();
        for (int i = 0; i < primeira.size(); ++i) {
            // A column null in every row is kept as text.
            QString tipo = QStringLiteral("string");
            int tamanho = 0;
            // The last row with a value decides the type, and a string column is as wide as its
            // longest text. The values "AB", null and "ABCDE" give "string" with width 5; a column
            // of nulls keeps width 0, which SetValor takes as no limit.
            for (const db::Row& r : linhas) {
                if (r.at(i).isNull()) continue;
                tipo = TipoDoValor(r.at(i));
                if (tipo == QLatin1String("string")) tamanho = std::max(tamanho, int(r.at(i).toString().size()));
            }
            colunas_ << TColunaLote{primeira.names().at(i).toUpper(), tipo, tamanho};
        }
        // A null becomes nullopt and not an empty text, so the two stay apart in memory and in the
        // file.
        for (const db::Row& r : linhas) {
            std::vector<TValorLote> valores;
            for (int i = 0; i < r.size(); ++i)
                valores.push_back(r.at(i).isNull() ? TValorLote{} : TValorLote{TextoDoValor(r.at(i))});
            linhas_.push_back(std::move(valores));
        }
    }
    // These come after the rows are copied, because AdicionarColuna also gives each existing row
    // its null cell. A result of 2 rows and 5 columns ends with 8 cells in each row.
    AdicionarColuna({QStringLiteral("OPERACAO"), QStringLiteral("string"), kLarguraOperacao});
    AdicionarColuna({QStringLiteral("DETALHE"), QStringLiteral("string"), kLarguraDetalhe});
    AdicionarColuna({QStringLiteral("XML_ASSINADO"), QStringLiteral("string"), kLarguraXmlAssinado});
}

void TTabelaLote::AdicionarColuna(const TColunaLote& coluna)
{
    colunas_ << coluna;
    for (auto& l : linhas_) l.emplace_back();
}

int TTabelaLote::AdicionarLinha()
{
    // The new row starts with one null cell for each column known at this moment. The index
    // returned is that of the last row.
    linhas_.emplace_back(size_t(colunas_.size()));
    return Linhas() - 1;
}

// Ignores case and returns the first match, or -1 when no column has the name; Valor and SetValor
// turn that -1 into an exception.
int TTabelaLote::IndiceColuna(const QString& nome) const
{
    for (int i = 0; i < colunas_.size(); ++i)
        if (colunas_.at(i).nome.compare(nome, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TValorLote TTabelaLote::Valor(int linha, const QString& coluna) const
{
    const int i = IndiceColuna(coluna);
    if (i < 0) throw EFisException(QStringLiteral("Coluna do lote inexistente: ") + coluna);
    // A row number out of range makes at() throw std::out_of_range, not EFisException.
    return linhas_.at(size_t(linha)).at(size_t(i));
}

void TTabelaLote::SetValor(int linha, const QString& coluna, const TValorLote& valor)
{
    const int i = IndiceColuna(coluna);
    if (i < 0) throw EFisException(QStringLiteral("Coluna do lote inexistente: ") + coluna);
    const TColunaLote& c = colunas_.at(i);
    // The limit holds for string columns with a positive width; null passes, and so does any
    // length where the width is 0. In OPERACAO, of width 10, a text of 10 characters is stored and
    // one of 11 is refused before the cell changes.
    if (valor && c.tipo == QLatin1String("string") && c.tamanho > 0 && valor->size() > c.tamanho)
        throw EFisException(QStringLiteral("Valor longo demais para a coluna %1 do lote (%2 caracteres).")
                                .arg(c.nome)
                                .arg(c.tamanho));
    linhas_.at(size_t(linha)).at(size_t(i)) = valor;
}

QByteArray TTabelaLote::ParaXml() const
{
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("lote"));
    w.writeStartElement(QStringLiteral("colunas"));
    for (const TColunaLote& c : colunas_) {
        w.writeEmptyElement(QStringLiteral("coluna"));
        w.writeAttribute(QStringLiteral("nome"), c.nome);
        w.writeAttribute(QStringLiteral("tipo"), c.tipo);
        w.writeAttribute(QStringLiteral("tamanho"), QString::number(c.tamanho));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("linhas"));
    for (const auto& l : linhas_) {
        w.writeStartElement(QStringLiteral("linha"));
        for (int i = 0; i < colunas_.size(); ++i) {
            // A null cell writes nothing, while an empty text still writes a campo element without
            // content. That difference is how DeXml restores each of them.
            if (!l.at(size_t(i))) continue;
            w.writeStartElement(QStringLiteral("campo"));
            w.writeAttribute(QStringLiteral("nome"), colunas_.at(i).nome);
            w.writeCharacters(*l.at(size_t(i)));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return saida;
}

TTabelaLote TTabelaLote::DeXml(const QByteArray& xml)
{
    TTabelaLote t;
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("lote")) ArquivoInvalido(QStringLiteral("sem o elemento lote"));
    // readNextStartElement returns false at the end tag of the current element, so each loop walks
    // the children of one level. Each branch must read its element through to the end tag, or the
    // loop outside it would lose its place.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("colunas")) {
            while (r.readNextStartElement()) {
                const auto a = r.attributes();
                bool ok = false;
                const int tamanho = a.value(QStringLiteral("tamanho")).toInt(&ok);
                if (r.name() != QLatin1String("coluna") || a.value(QStringLiteral("nome")).isEmpty() || !ok)
                    ArquivoInvalido(QStringLiteral("coluna sem nome ou tamanho"));
                t.colunas_ << TColunaLote{a.value(QStringLiteral("nome")).toString(),
                                          a.value(QStringLiteral("tipo")).toString(), tamanho};
                // Moves past the end tag of coluna, so that the next call finds its sibling and
                // does not look inside it.
                r.skipCurrentElement();
            }
        } else if (r.name() == QLatin1String("linhas")) {
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("linha")) ArquivoInvalido(QStringLiteral("linha esperada"));
                // The row gets its cells from the columns read so far, which is why colunas stands
                // before linhas in the file. Fields that are absent simply stay null.
                const int linha = t.AdicionarLinha();
                while (r.readNextStartElement()) {
                    const QString nome = r.attributes().value(QStringLiteral("nome")).toString();
                    const int i = t.IndiceColuna(nome);
                    if (r.name() != QLatin1String("campo") || i < 0) ArquivoInvalido(QStringLiteral("campo desconhecido ") + nome);
                    t.linhas_.at(size_t(linha)).at(size_t(i)) = r.readElementText();
                }
            }
        } else {
            ArquivoInvalido(QStringLiteral("elemento desconhecido ") + r.name().toString());
        }
    }
    // Broken XML also makes readNextStartElement return false, which ends the loops as if the file
    // were complete. This test tells the two endings apart.
    if (r.hasError()) ArquivoInvalido(r.errorString());
    return t;
}

void TTabelaLote::SalvarArquivo(const QString& arquivo) const
{
    QSaveFile f(arquivo);
    // The steps run in order and stop at the first failure. Until commit succeeds the file already
    // at that path stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(ParaXml()) < 0 || !f.commit())
        throw EFisException(QStringLiteral("Não foi possível gravar o arquivo do lote ") + arquivo + QStringLiteral(": ")
                            + f.errorString());
}

TTabelaLote TTabelaLote::CarregarArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EFisException(QStringLiteral("Não foi possível ler o arquivo do lote ") + arquivo + QStringLiteral(": ")
                            + f.errorString());
    return DeXml(f.readAll());
}

}  // namespace fiscal::events::telas
