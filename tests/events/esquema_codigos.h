#pragma once
// What the government's schemas allow in the text of each element of an
// event, read from the schemas the repository installs: the events of one
// layout (the rows of a layout table under events/xsd with that layout code),
// each walked from its root element through its groups, named complex types
// and the files it includes, down to every element of simple type. For such
// an element the facets of its type are kept layer by layer, one layer per
// restriction of the derivation: a text is allowed when every layer allows it
// (enumeration, patterns, lengths). The code tables of the event writers are
// checked against these, so that a code the government does not know fails a
// test instead of a send.
#include "xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace fiscal::events::teste {

inline const QString kXs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// One restriction of an element's type: its enumeration, its patterns (any
// one matching the whole text) and its lengths (-1: none). A union or list
// type (the dates of some returns) is not read: it allows no code here.
struct CamadaDoTipo {
    bool naoLida = false;
    QStringList enumeracao;
    QStringList padroes;
    int tamanho = -1;
    int tamanhoMinimo = -1;
    int tamanhoMaximo = -1;
};

// An element of simple type as one event declares it.
struct DeclaracaoDeElemento {
    QString evento;        // the event schema's file, as the layout table names it
    QStringList caminho;   // element names from the root down to it
    QList<CamadaDoTipo> camadas;  // empty: a plain built-in type

    // Whether the type lists its codes or their patterns, which a code can
    // be checked against; lengths alone or a plain type cannot tell.
    bool restrito() const
    {
        for (const auto& c : camadas)
            if (!c.enumeracao.isEmpty() || !c.padroes.isEmpty())
                return true;
        return false;
    }
    QString onde() const { return evento + QLatin1Char(':') + caminho.join(QLatin1Char('/')); }
};

// Whether the text is one the declaration allows. The patterns are the
// schema's regular expressions, which match the whole text; the ones these
// schemas use (alternations, classes, counts, \d) read the same in Qt's.
inline bool Aceita(const DeclaracaoDeElemento& d, const QString& texto)
{
    for (const auto& c : d.camadas) {
        if (c.naoLida)
            return false;
        if (!c.enumeracao.isEmpty() && !c.enumeracao.contains(texto))
            return false;
        if (!c.padroes.isEmpty()) {
            bool algum = false;
            for (const auto& p : c.padroes) {
                const QRegularExpression re(QRegularExpression::anchoredPattern(p));
                if (re.isValid() && re.match(texto).hasMatch())
                    algum = true;
            }
            if (!algum)
                return false;
        }
        if (c.tamanho >= 0 && texto.size() != c.tamanho)
            return false;
        if (c.tamanhoMinimo >= 0 && texto.size() < c.tamanhoMinimo)
            return false;
        if (c.tamanhoMaximo >= 0 && texto.size() > c.tamanhoMaximo)
            return false;
    }
    return true;
}

// Whether the declaration's path ends with the asked one: its last name is
// the element's, the names before it are ancestors in that order, not
// necessarily next to each other ("evtAdmissao/sucessaoVinc/tpInsc").
inline bool CaminhoCombina(const QStringList& caminho, const QString& pedido)
{
    const QStringList partes = pedido.split(QLatin1Char('/'));
    if (caminho.isEmpty() || partes.isEmpty() || caminho.last() != partes.last())
        return false;
    qsizetype i = caminho.size() - 2;
    for (qsizetype p = partes.size() - 2; p >= 0; --p) {
        while (i >= 0 && caminho[i] != partes[p])
            --i;
        if (i < 0)
            return false;
        --i;
    }
    return true;
}

// The events of one layout, walked once.
class EsquemasDoLeiaute {
public:
    // The rows of the layout table (government file, layout code, installed
    // name) with that layout code, less the shared types (tipos.xsd, read
    // through the events that include it) and the signature schema: one
    // event each. The files lie under the table's folder. A fault reading
    // them is left in erro().
    EsquemasDoLeiaute(const QString& tabela, const QString& codigo) : codigo_(codigo)
    {
        QFile arquivo(tabela);
        if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
            erro_ = QStringLiteral("Não foi possível ler %1").arg(tabela);
            return;
        }
        const QDir pasta = QFileInfo(tabela).absoluteDir();
        QTextStream linhas(&arquivo);
        while (!linhas.atEnd()) {
            const QString linha = linhas.readLine().trimmed();
            if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')))
                continue;
            const QStringList colunas = linha.split(QRegularExpression(QStringLiteral("\\s+")));
            if (colunas.size() != 3 || colunas[1] != codigo)
                continue;
            const QString nome = QFileInfo(colunas[0]).fileName();
            if (nome.startsWith(QLatin1String("tipos")) || nome.startsWith(QLatin1String("xmldsig")))
                continue;
            try {
                percorrerEvento(pasta.filePath(colunas[0]), colunas[0]);
            } catch (const fiscal::xml::Error& e) {
                erro_ = e.message();
                return;
            }
            ++eventos_;
        }
        if (eventos_ == 0)
            erro_ = QStringLiteral("%1 não lista evento do leiaute %2").arg(tabela, codigo);
    }

    const QString& codigo() const { return codigo_; }
    const QString& erro() const { return erro_; }
    int eventos() const { return eventos_; }

    // Every declaration whose path ends with the asked one.
    QList<DeclaracaoDeElemento> declaracoes(const QString& pedido) const
    {
        QList<DeclaracaoDeElemento> achadas;
        for (const auto& d : declaracoes_)
            if (CaminhoCombina(d.caminho, pedido))
                achadas << d;
        return achadas;
    }

private:
    using Node = fiscal::xml::Node;

    // A schema file and those it includes: their named types and top
    // elements, by name without prefix.
    struct Conjunto {
        QHash<QString, Node> simples;
        QHash<QString, Node> complexos;
        QHash<QString, Node> elementos;
        Node raiz;
    };

    static bool ehXs(const Node& n, const char* nome)
    {
        return n.namespaceUri() == kXs && n.localName() == QLatin1String(nome);
    }
    static QString semPrefixo(const QString& nome) { return nome.mid(nome.indexOf(QLatin1Char(':')) + 1); }
    static bool embutido(const QString& tipo) { return tipo.startsWith(QLatin1String("xs:")); }
    static QString atributo(const Node& n, const char* nome)
    {
        return n.attribute(QString::fromLatin1(nome)).value_or(QString());
    }

    fiscal::xml::Document documento(const QString& caminho)
    {
        const QString chave = QFileInfo(caminho).canonicalFilePath();
        auto it = lidos_.find(chave);
        if (it == lidos_.end())
            it = lidos_.insert(chave, fiscal::xml::Document::fromFile(caminho));
        return it.value();
    }

    void juntar(Conjunto& c, const QString& caminho, QStringList& vistos)
    {
        const QString chave = QFileInfo(caminho).canonicalFilePath();
        if (chave.isEmpty())
            throw fiscal::xml::Error(QStringLiteral("Esquema incluído não encontrado"), caminho);
        if (vistos.contains(chave))
            return;
        vistos << chave;
        const auto doc = documento(caminho);
        const Node raiz = doc.documentElement();
        if (c.raiz.isNull())
            c.raiz = raiz;
        const auto filhos = raiz.childNodes();
        for (int i = 0; i < filhos.count(); ++i) {
            const Node f = filhos.item(i);
            const QString nome = atributo(f, "name");
            if (ehXs(f, "simpleType"))
                c.simples.insert(nome, f);
            else if (ehXs(f, "complexType"))
                c.complexos.insert(nome, f);
            else if (ehXs(f, "element"))
                c.elementos.insert(nome, f);
            else if (ehXs(f, "include"))
                juntar(c, QFileInfo(caminho).absoluteDir().filePath(atributo(f, "schemaLocation")), vistos);
        }
    }

    void percorrerEvento(const QString& caminho, const QString& nomeNaTabela)
    {
        Conjunto c;
        QStringList vistos;
        juntar(c, caminho, vistos);
        const auto filhos = c.raiz.childNodes();
        for (int i = 0; i < filhos.count(); ++i) {
            if (ehXs(filhos.item(i), "element"))
                elemento(c, filhos.item(i), {}, nomeNaTabela, 0);
        }
    }

    void elemento(const Conjunto& c, Node e, QStringList caminho, const QString& evento, int nivel)
    {
        const QString ref = atributo(e, "ref");
        if (!ref.isEmpty()) {
            // Only the signature is referenced, from the signature's own schema.
            const auto it = c.elementos.find(semPrefixo(ref));
            if (it == c.elementos.end())
                return;
            e = it.value();
        }
        caminho << atributo(e, "name");
        const QString tipo = atributo(e, "type");
        std::optional<QList<CamadaDoTipo>> camadas;
        if (!tipo.isEmpty()) {
            if (embutido(tipo))
                camadas = QList<CamadaDoTipo>{};
            else if (c.complexos.contains(semPrefixo(tipo)))
                complexo(c, c.complexos.value(semPrefixo(tipo)), caminho, evento, nivel + 1);
            else if (c.simples.contains(semPrefixo(tipo)))
                camadas = facetas(c, c.simples.value(semPrefixo(tipo)));
            else
                throw fiscal::xml::Error(QStringLiteral("Tipo %1 não declarado").arg(tipo), evento);
        } else {
            const auto filhos = e.childNodes();
            for (int i = 0; i < filhos.count(); ++i) {
                const Node f = filhos.item(i);
                if (ehXs(f, "complexType"))
                    complexo(c, f, caminho, evento, nivel + 1);
                else if (ehXs(f, "simpleType"))
                    camadas = facetas(c, f);
            }
        }
        if (camadas)
            declaracoes_ << DeclaracaoDeElemento{evento, caminho, *camadas};
    }

    void complexo(const Conjunto& c, const Node& tipo, const QStringList& caminho, const QString& evento, int nivel)
    {
        if (nivel > 64)
            throw fiscal::xml::Error(QStringLiteral("Tipos aninhados demais em %1").arg(caminho.join(u'/')), evento);
        const auto filhos = tipo.childNodes();
        for (int i = 0; i < filhos.count(); ++i) {
            const Node f = filhos.item(i);
            if (ehXs(f, "sequence") || ehXs(f, "choice") || ehXs(f, "all"))
                complexo(c, f, caminho, evento, nivel + 1);
            else if (ehXs(f, "element"))
                elemento(c, f, caminho, evento, nivel);
            else if (ehXs(f, "complexContent")) {
                const auto derivacoes = f.childNodes();
                for (int j = 0; j < derivacoes.count(); ++j) {
                    const Node d = derivacoes.item(j);
                    const QString base = semPrefixo(atributo(d, "base"));
                    if (ehXs(d, "extension") && c.complexos.contains(base))
                        complexo(c, c.complexos.value(base), caminho, evento, nivel + 1);
                    complexo(c, d, caminho, evento, nivel + 1);
                }
            }
        }
    }

    // The layers of a simple type, the base's first.
    QList<CamadaDoTipo> facetas(const Conjunto& c, const Node& tipo, int nivel = 0)
    {
        QList<CamadaDoTipo> camadas;
        const auto filhos = tipo.childNodes();
        for (int i = 0; i < filhos.count(); ++i) {
            const Node r = filhos.item(i);
            if (ehXs(r, "union") || ehXs(r, "list")) {
                CamadaDoTipo composta;
                composta.naoLida = true;
                camadas << composta;
                continue;
            }
            if (!ehXs(r, "restriction"))
                continue;
            const QString base = atributo(r, "base");
            if (!embutido(base)) {
                if (!c.simples.contains(semPrefixo(base)) || nivel > 16)
                    throw fiscal::xml::Error(QStringLiteral("Tipo base %1 não declarado").arg(base), r.fileName(),
                                             r.line());
                camadas = facetas(c, c.simples.value(semPrefixo(base)), nivel + 1);
            }
            CamadaDoTipo camada;
            const auto faces = r.childNodes();
            for (int j = 0; j < faces.count(); ++j) {
                const Node f = faces.item(j);
                const QString valor = atributo(f, "value");
                if (ehXs(f, "enumeration"))
                    camada.enumeracao << valor;
                else if (ehXs(f, "pattern"))
                    camada.padroes << valor;
                else if (ehXs(f, "length"))
                    camada.tamanho = valor.toInt();
                else if (ehXs(f, "minLength"))
                    camada.tamanhoMinimo = valor.toInt();
                else if (ehXs(f, "maxLength"))
                    camada.tamanhoMaximo = valor.toInt();
            }
            camadas << camada;
        }
        return camadas;
    }

    QString codigo_;
    QString erro_;
    int eventos_ = 0;
    QHash<QString, fiscal::xml::Document> lidos_;
    QList<DeclaracaoDeElemento> declaracoes_;
};

// One code table as the event writers write it: its name, its codes in
// order (the empty code stands for a value written as no element at all),
// the elements it is written into and the codes the table keeps although no
// installed layout lists them, each with the reason.
struct LinhaDeCodigos {
    QString tabela;
    QStringList codigos;
    QStringList elementos;
    QHash<QString, QString> foraDosLeiautes;
};

// What is wrong with one row against the layouts: an element no layout
// declares or declares without an enumeration or pattern, an element none
// of whose codes any layout allows there (the row names the wrong element),
// a code that no layout allows in any of the row's elements, and a code kept
// as unknown that some layout does allow (the exception is stale).
inline QStringList FaltasDaLinha(const LinhaDeCodigos& linha, const QList<const EsquemasDoLeiaute*>& leiautes)
{
    QStringList faltas;
    QList<DeclaracaoDeElemento> todas;
    for (const auto& elemento : linha.elementos) {
        QList<DeclaracaoDeElemento> achadas;
        for (const auto* l : leiautes)
            achadas << l->declaracoes(elemento);
        if (achadas.isEmpty()) {
            faltas << QStringLiteral("%1: nenhum leiaute declara o elemento %2").arg(linha.tabela, elemento);
            continue;
        }
        bool serve = false;
        for (const auto& d : achadas) {
            if (!d.restrito())
                faltas << QStringLiteral("%1: %2 não tem enumeração nem padrão").arg(linha.tabela, d.onde());
            for (const auto& c : linha.codigos)
                if (!c.isEmpty() && Aceita(d, c))
                    serve = true;
        }
        if (!serve)
            faltas << QStringLiteral("%1: nenhum código da tabela cabe em %2").arg(linha.tabela, elemento);
        todas << achadas;
    }
    for (const auto& c : linha.codigos) {
        if (c.isEmpty())
            continue;
        bool aceito = false;
        for (const auto& d : todas)
            aceito = aceito || Aceita(d, c);
        if (linha.foraDosLeiautes.contains(c)) {
            if (aceito)
                faltas << QStringLiteral("%1: \"%2\" consta como fora dos leiautes, mas um leiaute o aceita")
                              .arg(linha.tabela, c);
        } else if (!aceito) {
            faltas << QStringLiteral("%1: nenhum leiaute aceita \"%2\" em %3")
                          .arg(linha.tabela, c, linha.elementos.join(QStringLiteral(", ")));
        }
    }
    for (auto it = linha.foraDosLeiautes.cbegin(); it != linha.foraDosLeiautes.cend(); ++it)
        if (!linha.codigos.contains(it.key()))
            faltas << QStringLiteral("%1: \"%2\" consta como fora dos leiautes, mas a tabela não o tem")
                          .arg(linha.tabela, it.key());
    return faltas;
}

// The codes of the row that some layout allows but the last one of the list
// (the newest) no longer does, as "table \"code\"": its writer must leave
// them to the events of the older layouts.
inline QStringList RetiradosNoUltimo(const LinhaDeCodigos& linha, const QList<const EsquemasDoLeiaute*>& leiautes)
{
    const auto aceitaEm = [&linha](const EsquemasDoLeiaute* l, const QString& codigo) {
        for (const auto& elemento : linha.elementos)
            for (const auto& d : l->declaracoes(elemento))
                if (Aceita(d, codigo))
                    return true;
        return false;
    };
    QStringList retirados;
    if (leiautes.isEmpty())
        return retirados;
    for (const auto& c : linha.codigos) {
        if (c.isEmpty() || aceitaEm(leiautes.last(), c))
            continue;
        for (const auto* l : leiautes)
            if (l != leiautes.last() && aceitaEm(l, c)) {
                retirados << QStringLiteral("%1 \"%2\"").arg(linha.tabela, c);
                break;
            }
    }
    return retirados;
}

// What went wrong reading the layouts, or a layout with fewer events than
// it should have: the table named none of its files, say.
inline QStringList FaltasDosLeiautes(const QList<const EsquemasDoLeiaute*>& leiautes, int minimoDeEventos)
{
    QStringList faltas;
    for (const auto* l : leiautes) {
        if (!l->erro().isEmpty())
            faltas << QStringLiteral("%1: %2").arg(l->codigo(), l->erro());
        if (l->eventos() < minimoDeEventos)
            faltas << QStringLiteral("%1: %2 eventos").arg(l->codigo()).arg(l->eventos());
    }
    return faltas;
}

// The faults of every row, one line each.
inline QStringList FaltasDasLinhas(const QList<LinhaDeCodigos>& linhas, const QList<const EsquemasDoLeiaute*>& leiautes)
{
    QStringList faltas;
    for (const auto& linha : linhas)
        faltas << FaltasDaLinha(linha, leiautes);
    return faltas;
}

// The codes of every row that the newest layout dropped.
inline QStringList RetiradosNoUltimo(const QList<LinhaDeCodigos>& linhas, const QList<const EsquemasDoLeiaute*>& leiautes)
{
    QStringList retirados;
    for (const auto& linha : linhas)
        retirados << RetiradosNoUltimo(linha, leiautes);
    return retirados;
}

// The row of a code table (TabelaQuillon<E> or TabelaReinf<E>: its name and
// its {value, code} pairs) written into the elements.
template <typename Tabela>
LinhaDeCodigos LinhaDaTabela(QStringList elementos, QHash<QString, QString> foraDosLeiautes = {})
{
    LinhaDeCodigos linha;
    linha.tabela = QString::fromLatin1(Tabela::nome);
    for (const auto& par : Tabela::codigos)
        linha.codigos << QString::fromLatin1(par.codigo);
    linha.elementos = std::move(elementos);
    linha.foraDosLeiautes = std::move(foraDosLeiautes);
    return linha;
}

// Whether every table of the family is accounted for: a row, or a reason
// why it has none, never both, and no table with two rows. tabelas are the
// family's table names; compartilhadas, the rows of another family's
// tables that this family writes as well.
inline QStringList FaltasDaCobertura(const QList<LinhaDeCodigos>& linhas, const QHash<QString, QString>& semLinha,
                                     const QStringList& tabelas, const QStringList& compartilhadas = {})
{
    QStringList faltas;
    QStringList comLinha;
    for (const auto& linha : linhas) {
        if (comLinha.contains(linha.tabela))
            faltas << QStringLiteral("%1 tem duas linhas").arg(linha.tabela);
        if (!compartilhadas.contains(linha.tabela))
            comLinha << linha.tabela;
    }
    for (const auto& tabela : tabelas)
        if (comLinha.contains(tabela) == semLinha.contains(tabela))
            faltas << QStringLiteral("%1: uma linha ou uma razão, e não as duas").arg(tabela);
    for (const auto& tabela : comLinha + semLinha.keys())
        if (!tabelas.contains(tabela))
            faltas << QStringLiteral("%1 não é tabela da família").arg(tabela);
    return faltas;
}

}  // namespace fiscal::events::teste
