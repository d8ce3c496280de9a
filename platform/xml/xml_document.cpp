/*
 * Parses XML with libxml2 into a tree that callers walk through Document, NodeList and Node. Bytes
 * pass a size and an attribute check before the parser sees them, and what it reports comes back
 * as an Error with a message in Portuguese. The resulting xmlDoc belongs to a shared Tree, which
 * the nodes and lists carry along with raw pointers into it. Lists are read from a cache of
 * element children kept in that Tree, so code that adds an element must update both. A second path
 * streams a large document and hands over one small document per element.
 */
#include "xml/xml_document.h"
#include "xml/xml_parse.h"

#include "text/arquivo_comum.h"

#include <QFile>
#include <QFileInfo>

#include <libxml/xmlreader.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace fiscal::xml {

using detail::displayName;

namespace detail {

// Owns the xmlDoc, and every RawNode pointer handed out points into it, so those pointers are good
// only while the Tree lives. Copying a Tree would free the same document twice; it is held through
// a shared_ptr instead.
struct Tree {
    xmlDocPtr doc = nullptr;
    QString fileName;
    // The element children of every parent asked for, made once: a reading
    // that takes the root's child i for every note of a large file walks the
    // root's children once, not once per note. item(name) appends what it
    // creates to its parent's entry.
    std::unordered_map<const void*, std::vector<RawNode*>> children;

    ~Tree()
    {
        if (doc) xmlFreeDoc(doc);
    }
};

}  // namespace detail

namespace {

// A RawNode pointer is an xmlNode pointer under another type. It is cast back here before any
// field is read, and wrap() does the opposite.
xmlNodePtr raw(detail::RawNode* node) { return reinterpret_cast<xmlNodePtr>(node); }
detail::RawNode* wrap(xmlNodePtr node) { return reinterpret_cast<detail::RawNode*>(node); }

// libxml2 keeps its strings in UTF-8 whatever encoding the file declares, so one conversion serves
// names, text and attributes. A null pointer becomes a null QString.
QString fromXml(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

QString qualifiedName(xmlNodePtr node)
{
    const QString local = fromXml(node->name);
    if (node->ns && node->ns->prefix) return fromXml(node->ns->prefix) + QLatin1Char(':') + local;
    return local;
}

// Compares the namespace addresses and not the prefixes: two elements with different prefixes
// bound to the same address match. An element without a namespace equals one whose address is
// empty.
bool sameNamespace(xmlNodePtr a, xmlNodePtr b)
{
    const xmlChar* none = reinterpret_cast<const xmlChar*>("");
    const xmlChar* ha = a->ns && a->ns->href ? a->ns->href : none;
    const xmlChar* hb = b->ns && b->ns->href ? b->ns->href : none;
    return xmlStrEqual(ha, hb);
}

void initLibrary()
{
    // xmlInitParser has to finish before parsers run in several threads; call_once makes later
    // callers wait for the first.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// The parser's reason in Portuguese, by its code; the code itself where no
// text of ours says it.
QString motivo(const xmlError* error)
{
    // Known codes are answered by the switch. The rest, and an internal error that does not speak
    // of depth, fall through to a search in the library's English message, and failing that the
    // text carries only the number of the code.
    if (!error) return {};
    const QString original = QString::fromUtf8(error->message ? error->message : "");
    switch (error->code) {
    case XML_ERR_DOCUMENT_EMPTY: return QStringLiteral("o documento está vazio");
    case XML_ERR_DOCUMENT_START: return QStringLiteral("o documento não começa por um elemento");
    case XML_ERR_DOCUMENT_END: return QStringLiteral("há conteúdo depois do fim do documento");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF: return QStringLiteral("há um caractere que o XML não admite");
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING: return QStringLiteral("o texto não está na codificação que declara");
    case XML_ERR_ENTITY_LOOP: return QStringLiteral("as entidades se referem umas às outras sem fim");
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY: return QStringLiteral("uma entidade usada não foi declarada");
    case XML_ERR_ATTRIBUTE_REDEFINED: return QStringLiteral("um elemento repete um atributo");
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED: return QStringLiteral("um atributo não tem o seu valor entre aspas");
    case XML_ERR_LT_IN_ATTRIBUTE: return QStringLiteral("um atributo contém o caractere \"<\"");
    case XML_ERR_TAG_NAME_MISMATCH: return QStringLiteral("um elemento é fechado com o nome de outro");
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED: return QStringLiteral("um elemento não foi fechado: o arquivo está cortado ou mal formado");
    case XML_ERR_NAME_REQUIRED: return QStringLiteral("falta o nome de um elemento");
    case XML_ERR_STRING_NOT_CLOSED:
    case XML_ERR_STRING_NOT_STARTED: return QStringLiteral("um texto entre aspas não foi fechado");
    case XML_ERR_COMMENT_NOT_FINISHED: return QStringLiteral("um comentário não foi fechado");
    case XML_ERR_CDATA_NOT_FINISHED: return QStringLiteral("um bloco CDATA não foi fechado");
    case XML_ERR_RESERVED_XML_NAME: return QStringLiteral("a declaração XML não está no começo do arquivo");
    case XML_ERR_NO_MEMORY: return QStringLiteral("sem memória para ler o documento");
    case XML_ERR_INTERNAL_ERROR:
        if (original.contains(QLatin1String("depth"), Qt::CaseInsensitive))
            return QStringLiteral("os elementos estão aninhados em níveis demais");
        break;
    default: break;
    }
    if (original.contains(QLatin1String("depth"), Qt::CaseInsensitive))
        return QStringLiteral("os elementos estão aninhados em níveis demais");
    if (original.contains(QLatin1String("amplification"), Qt::CaseInsensitive) ||
        (original.contains(QLatin1String("entity"), Qt::CaseInsensitive) && original.contains(QLatin1String("loop"))))
        return QStringLiteral("as entidades se referem umas às outras sem fim");
    return QStringLiteral("o documento não é XML bem formado (erro %1 do leitor XML)").arg(error->code);
}

// What the parser reported: the first error, with its line.
struct ParseReport {
    QString message;
    int line = 0;
    bool seen = false;
};

void collectError(void* userData, xmlErrorPtr error)
{
    // The handler's user data is the parser context, and its _private field leads to the caller's
    // ParseReport. Only the first error is kept, since the ones after it are often just its
    // consequences; warnings lie below XML_ERR_ERROR and are dropped.
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* report = ctxt ? static_cast<ParseReport*>(ctxt->_private) : nullptr;
    if (!report || !error || report->seen || error->level < XML_ERR_ERROR) return;
    report->seen = true;
    report->message = motivo(error);
    report->line = error->line;
}

// Messages that libxml2 sends past the parser context go nowhere: every
// failure reaches the caller as an Error instead.
void quiet(void*, const char*, ...) {}

// Entities and DTDs that live outside the document are never fetched.
xmlParserInputPtr refuseEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }

// Loading options: no DTD loaded or applied, entities left unexpanded, no
// network; libxml2's limits of size and depth kept (no XML_PARSE_HUGE).
constexpr int kParseOptions = XML_PARSE_NONET;

}  // namespace

Error::Error(const QString& message, QString fileName, int line)
    : std::runtime_error(message.toStdString()), message_(message), fileName_(std::move(fileName)), line_(line)
{
}

// ---- Document ---------------------------------------------------------

Document Document::fromFile(const QString& path)
{
    // Reading failures are rethrown as Error, so a caller has one exception type to catch for both
    // reading and parsing. The path goes on as the document's name in later messages.
    QByteArray bytes;
    try {
        bytes = text::lerArquivoComum(path, kMaxDocumentBytes, path);
    } catch (const text::ErroArquivoComum& e) {
        throw Error(e.message(), path);
    }
    return fromBytes(bytes, path);
}

// Scans the raw bytes without parsing and returns the highest count of "=" outside quotes in one
// tag. For <a x="1" y='b=c'> the "=" within the second value is skipped and the result is 2.
// Comments, CDATA blocks, declarations and processing instructions are jumped over, as a "<" or
// "=" in them belongs to no element.
int maxAttributesOfAnElement(const QByteArray& text)
{
    // Inside a tag every attribute has one "=" outside its quotes.
    int most = 0;
    const char* p = text.constData();
    const char* end = p + text.size();
    const auto skipPast = [&](const char* mark) {
        const std::size_t n = std::strlen(mark);
        const char* found = static_cast<const char*>(memmem(p, static_cast<std::size_t>(end - p), mark, n));
        // An unterminated block moves p to the end, which stops the outer loop; the parser is left
        // to report the error.
        p = found ? found + n : end;
    };
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!p) break;
        ++p;
        if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
            skipPast("-->");
            continue;
        }
        if (end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0) {
            skipPast("]]>");
            continue;
        }
        if (p < end && (*p == '?' || *p == '!')) {
            skipPast(">");
            continue;
        }
        int attributes = 0;
        char quote = 0;
        for (; p < end; ++p) {
            const char c = *p;
            // A quote ends only at the same character that opened it, so an apostrophe inside
            // double quotes, or a ">" inside a value, does not end anything.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>') {
                ++p;
                break;
            }
        }
        if (attributes > most) most = attributes;
    }
    return most;
}

namespace detail {

QString displayName(const QString& name) { return name.isEmpty() ? QStringLiteral("(memória)") : name; }

void refuseManyAttributes(const QByteArray& bytes, const QString& shown, const QString& name)
{
    // An element with exactly kMaxAttributes attributes still passes. The count is taken before
    // the parser runs, so it applies to malformed documents too.
    if (maxAttributesOfAnElement(bytes) > kMaxAttributes)
        throw Error(QStringLiteral("O arquivo \"%1\" não pode ser lido: um elemento tem mais de %2 atributos.")
                        .arg(shown, QString::number(kMaxAttributes)),
                    name);
}

// Returns a document that the caller must free, or throws Error having freed it. The size is
// tested first, before any scan and before the length is narrowed to the int that libxml2 takes.
xmlDocPtr parseSafely(const QByteArray& bytes, const QString& name, Doctype doctype)
{
    const QString shown = displayName(name);
    if (bytes.size() > kMaxDocumentBytes)
        throw Error(QStringLiteral("O arquivo XML \"%1\" tem %2 bytes, acima do limite de %3 bytes.")
                        .arg(shown, QString::number(bytes.size()), QString::number(kMaxDocumentBytes)),
                    name);
    refuseManyAttributes(bytes, shown, name);
    initLibrary();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw Error(QStringLiteral("Sem memória para ler o arquivo XML \"%1\".").arg(shown), name);
    ParseReport report;
    // The context points at a local variable, so the report must outlive every call that can raise
    // an error on this context.
    ctxt->_private = &report;
    ctxt->sax->serror = collectError;
    ctxt->sax->resolveEntity = refuseEntity;
    ctxt->sax->externalSubset = nullptr;

    // The generic handler belongs to the library and not to this context, so the previous function
    // and its argument are saved and put back after the parse.
    xmlGenericErrorFunc previousGeneric = xmlGenericError;
    void* previousContext = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, quiet);
    const QByteArray url = QFile::encodeName(name);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), static_cast<int>(bytes.size()),
                                      url.isEmpty() ? nullptr : url.constData(), nullptr, kParseOptions);
    xmlSetGenericErrorFunc(previousContext, previousGeneric);
    const bool wellFormed = ctxt->wellFormed != 0;
    // Covers an error that did not pass through collectError but was recorded in the context. It
    // has to be read before the context is freed, as the error belongs to it.
    if (!report.seen) {
        if (const xmlError* last = xmlCtxtGetLastError(ctxt); last && last->level >= XML_ERR_ERROR) {
            report.message = motivo(last);
            report.line = last->line;
            report.seen = true;
        }
    }
    // This does not free the document, which is why each refusal below calls xmlFreeDoc itself.
    xmlFreeParserCtxt(ctxt);

    // An error that the parser recovered from refuses the document as well, even with wellFormed
    // set. With no error reported, the reason given is the missing root element and the line is 0.
    if (!doc || !wellFormed || report.seen || !xmlDocGetRootElement(doc)) {
        if (doc) xmlFreeDoc(doc);
        const QString why = report.seen && !report.message.isEmpty() ? report.message
                                                                      : QStringLiteral("documento sem elemento raiz");
        throw Error(QStringLiteral("O arquivo XML \"%1\" não pôde ser lido (linha %2): %3")
                        .arg(shown, QString::number(report.line), why),
                    name, report.line);
    }
    // Under Doctype::Ignored the internal subset stays in the document, where Node::text looks up
    // the entities it declares.
    if (doctype == Doctype::Refused && (doc->intSubset || doc->extSubset)) {
        xmlFreeDoc(doc);
        throw Error(QStringLiteral("O arquivo XML \"%1\" declara um DOCTYPE, que não é aceito neste documento.")
                        .arg(shown),
                    name);
    }
    return doc;
}

}  // namespace detail

Document Document::fromBytes(const QByteArray& bytes, const QString& name)
{
    // The new Tree takes over the document here and frees it with its last owner.
    xmlDocPtr doc = detail::parseSafely(bytes, name, detail::Doctype::Ignored);
    Document result;
    result.tree_ = std::make_shared<detail::Tree>();
    result.tree_->doc = doc;
    result.tree_->fileName = name;
    return result;
}

// Streams the document and calls `each` for the elements at `depth` (0 is the root) that lie under
// the first element of each level above. With depth 1 these are the root's children. Each comes as
// a Document of its own, inside copies of its ancestors. The calls happen while reading goes on,
// so an error further down throws after some elements were already handed over; a caller must be
// ready to undo them. A document with no element at that depth makes no call and raises no error.
void Document::forEachElement(const QByteArray& bytes, const QString& name, int depth,
                              const std::function<bool(Document)>& each)
{
    const QString shown = detail::displayName(name);
    if (bytes.size() > kMaxDocumentBytes)
        throw Error(QStringLiteral("O arquivo XML \"%1\" tem %2 bytes, acima do limite de %3 bytes.")
                        .arg(shown, QString::number(bytes.size()), QString::number(kMaxDocumentBytes)),
                    name);
    detail::refuseManyAttributes(bytes, shown, name);
    initLibrary();
    const QByteArray url = QFile::encodeName(name);
    xmlTextReaderPtr reader = xmlReaderForMemory(bytes.constData(), static_cast<int>(bytes.size()),
                                                 url.isEmpty() ? nullptr : url.constData(), nullptr, kParseOptions);
    if (!reader) throw Error(QStringLiteral("Sem memória para ler o arquivo XML \"%1\".").arg(shown), name);
    ParseReport report;
    xmlTextReaderSetStructuredErrorHandler(
        reader,
        [](void* userData, xmlErrorPtr error) {
            auto* r = static_cast<ParseReport*>(userData);
            if (!error || r->seen || error->level < XML_ERR_ERROR) return;
            r->seen = true;
            r->message = motivo(error);
            r->line = error->line;
        },
        &report);
    xmlGenericErrorFunc previousGeneric = xmlGenericError;
    void* previousContext = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, quiet);
    // Shallow copies of the first element of each depth above: the frame
    // every element handed over sits in.
    std::vector<xmlNodePtr> frame;
    bool closed = false;  // past the first element of a depth above: nothing more is handed over
    // Once `each` answers false no more elements are handed over, but the reading goes on to the
    // end, so malformed content after that point is still reported.
    bool wanted = true;
    int status = 1;
    const auto freeFrame = [&] {
        for (xmlNodePtr n : frame) xmlFreeNode(n);
        frame.clear();
    };
    // Builds the document for one element. The copies are needed because the reader frees its own
    // nodes as it advances, while `each` may keep the Document.
    const auto hand = [&](xmlNodePtr element) {
        xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        xmlNodePtr parent = nullptr;
        // The first node attached becomes the root and each later one the child of the one before.
        // A frame of two gives root, its child, then the element.
        const auto attach = [&](xmlNodePtr copy) {
            if (parent) xmlAddChild(parent, copy);
            else xmlDocSetRootElement(doc, copy);
            parent = copy;
        };
        // Mode 2 copies an element with its attributes and namespaces but without children; mode 1
        // below copies the whole subtree.
        for (xmlNodePtr a : frame) attach(xmlDocCopyNode(a, doc, 2));
        attach(xmlDocCopyNode(element, doc, 1));
        Document fragment;
        fragment.tree_ = std::make_shared<detail::Tree>();
        fragment.tree_->doc = doc;
        fragment.tree_->fileName = name;
        wanted = each(std::move(fragment));
    };
    // `each` is the caller's code and may throw; the frame, the reader and the error handler are
    // then released as on the normal path, and the exception goes on.
    try {
        status = xmlTextReaderRead(reader);
        while (status == 1) {
            if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT) {
                const int d = xmlTextReaderDepth(reader);
                if (d < depth) {
                    // The frame holds one element per level, so a size above d means that level
                    // already has its first element. With depth 2, the root and its first child
                    // fill the frame; a second child arrives with d = 1 and size 2, and sets
                    // closed, so its children are not handed over.
                    if (static_cast<int>(frame.size()) > d) closed = true;
                    else if (!closed) frame.push_back(xmlCopyNode(xmlTextReaderCurrentNode(reader), 2));
                } else if (d == depth && static_cast<int>(frame.size()) == depth && !closed) {
                    if (wanted) {
                        // The reader has only the start tag at this point; expanding reads the
                        // subtree so that it can be copied.
                        xmlNodePtr element = xmlTextReaderExpand(reader);
                        if (!element) {
                            status = -1;
                            break;
                        }
                        hand(element);
                    }
                    // Past the element, whose nodes the reader frees.
                    status = xmlTextReaderNext(reader);
                    // xmlTextReaderNext already moved to the node after the subtree, and the Read
                    // below would skip that one.
                    continue;
                }
            }
            status = xmlTextReaderRead(reader);
        }
    } catch (...) {
        freeFrame();
        xmlFreeTextReader(reader);
        xmlSetGenericErrorFunc(previousContext, previousGeneric);
        throw;
    }
    freeFrame();
    xmlFreeTextReader(reader);
    xmlSetGenericErrorFunc(previousContext, previousGeneric);
    // Status is 0 at a normal end and negative on failure. An error the reader got past also
    // refuses the document, as in parseSafely.
    if (status < 0 || report.seen) {
        const QString why = report.seen && !report.message.isEmpty() ? report.message
                                                                      : QStringLiteral("documento sem elemento raiz");
        throw Error(QStringLiteral("O arquivo XML \"%1\" não pôde ser lido (linha %2): %3")
                        .arg(shown, QString::number(report.line), why),
                    name, report.line);
    }
}

const QString& Document::fileName() const
{
    static const QString none;
    return tree_ ? tree_->fileName : none;
}

Node Document::documentElement() const
{
    // An empty Document gives an empty Node, whose accessors throw through requireNode.
    if (!tree_) return {};
    return Node(tree_, wrap(xmlDocGetRootElement(tree_->doc)));
}

NodeList Document::childNodes() const
{
    // The document is passed as a parent node, which works because xmlDoc and xmlNode begin with
    // the same fields, children among them. The namespace field is not one of these, so the flag
    // `true` keeps the list from reading the parent's name, namespace or line.
    return NodeList(tree_, tree_ ? wrap(reinterpret_cast<xmlNodePtr>(tree_->doc)) : nullptr, true);
}

// ---- Node -------------------------------------------------------------

void Node::requireNode() const
{
    // A search that finds nothing returns an empty Node without complaint; the failure comes here,
    // when something is asked of it.
    if (!node_) throw Error(QStringLiteral("Elemento XML inexistente."));
}

QString Node::name() const
{
    requireNode();
    return qualifiedName(raw(node_));
}

QString Node::localName() const
{
    requireNode();
    return fromXml(raw(node_)->name);
}

QString Node::namespaceUri() const
{
    requireNode();
    const xmlNodePtr n = raw(node_);
    return n->ns ? fromXml(n->ns->href) : QString();
}

QString Node::text() const
{
    requireNode();
    const xmlNodePtr n = raw(node_);
    // Only direct children are checked. <a>x<b/></a> is refused rather than read as a mixture,
    // while <a/> gives an empty text.
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE)
            throw Error(QStringLiteral("O elemento \"%1\" contém outros elementos e não tem texto "
                                       "(arquivo \"%2\", linha %3).")
                            .arg(qualifiedName(n), displayName(tree_->fileName),
                                 QString::number(xmlGetLineNo(n))),
                        tree_->fileName, static_cast<int>(xmlGetLineNo(n)));
        // An entity that lives outside the document is never fetched: the
        // text would be read as empty, and a party without its name
        // registered. The text is refused instead.
        if (c->type == XML_ENTITY_REF_NODE) {
            // Entities declared with their value inside the document are accepted, and
            // xmlNodeGetContent below puts their value in the text. An undeclared one is refused
            // with the external ones.
            const xmlEntityPtr entity = xmlGetDocEntity(n->doc, c->name);
            if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY)
                throw Error(QStringLiteral("O elemento \"%1\" usa a entidade externa \"%2\", que não é lida "
                                           "(arquivo \"%3\", linha %4).")
                                .arg(qualifiedName(n), fromXml(c->name), displayName(tree_->fileName),
                                     QString::number(xmlGetLineNo(n))),
                            tree_->fileName, static_cast<int>(xmlGetLineNo(n)));
        }
    }
    xmlChar* content = xmlNodeGetContent(n);
    QString result = fromXml(content);
    xmlFree(content);
    return result;
}

// Matches the name as written, prefix included: "xlink:href" is not found as "href". A missing
// attribute gives nullopt, while one written as "" gives an empty string.
std::optional<QString> Node::attribute(const QString& name) const
{
    requireNode();
    for (xmlAttrPtr a = raw(node_)->properties; a; a = a->next) {
        const QString local = fromXml(a->name);
        const QString written =
            a->ns && a->ns->prefix ? fromXml(a->ns->prefix) + QLatin1Char(':') + local : local;
        if (written == name) {
            xmlChar* value = xmlNodeListGetString(raw(node_)->doc, a->children, 1);
            QString result = fromXml(value);
            xmlFree(value);
            return result;
        }
    }
    return std::nullopt;
}

NodeList Node::childNodes() const
{
    requireNode();
    return NodeList(tree_, node_, false);
}

Node Node::parentNode() const
{
    requireNode();
    const xmlNodePtr p = raw(node_)->parent;
    // The root's parent is the document and not an element, so the root answers an empty Node.
    if (!p || p->type != XML_ELEMENT_NODE) return {};
    return Node(tree_, wrap(p));
}

int Node::line() const
{
    requireNode();
    return static_cast<int>(xmlGetLineNo(raw(node_)));
}

const QString& Node::fileName() const
{
    requireNode();
    return tree_->fileName;
}

// ---- NodeList ---------------------------------------------------------

const std::vector<detail::RawNode*>& NodeList::children() const
{
    // The result is a reference into the Tree's cache, or to this empty list when there is no
    // parent. A reference into the cache sees the elements created later, but its iterators do not
    // survive that.
    static const std::vector<detail::RawNode*> none;
    if (!tree_ || !parent_) return none;
    // `added` is true only the first time a parent is asked for. A parent without element children
    // keeps its empty entry and is not walked again. This writes to the Tree although the method
    // is const, so threads that share a tree need a lock.
    auto [entry, added] = tree_->children.try_emplace(parent_);
    if (added)
        for (xmlNodePtr c = raw(parent_)->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) entry->second.push_back(wrap(c));
    return entry->second;
}

QString NodeList::ownerText() const
{
    // Gives the end of the sentences in outOfRange, naming the owner of the list; an element also
    // gets its line.
    const QString file = displayName(tree_ ? tree_->fileName : QString());
    if (documentLevel_ || !parent_) return QStringLiteral("do documento \"%1\"").arg(file);
    return QStringLiteral("do elemento \"%1\" (arquivo \"%2\", linha %3)")
        .arg(qualifiedName(raw(parent_)), file, QString::number(xmlGetLineNo(raw(parent_))));
}

void NodeList::outOfRange(int index) const
{
    // Always throws. The callers index the list right after calling it and count on it not
    // returning.
    const int n = static_cast<int>(children().size());
    const QString file = tree_ ? tree_->fileName : QString();
    const int line = parent_ && !documentLevel_ ? static_cast<int>(xmlGetLineNo(raw(parent_))) : 0;
    if (n == 0)
        throw Error(QStringLiteral("Falta o elemento filho %1 %2, que não tem elementos filhos.")
                        .arg(QString::number(index), ownerText()),
                    file, line);
    throw Error(QStringLiteral("Falta o elemento filho %1 %2, que tem %3 elementos filhos.")
                    .arg(QString::number(index), ownerText(), QString::number(n)),
                file, line);
}

int NodeList::count() const { return static_cast<int>(children().size()); }

Node NodeList::first() const { return item(0); }

Node NodeList::last() const
{
    const auto& list = children();
    if (list.empty()) outOfRange(0);
    return Node(tree_, list.back());
}

Node NodeList::item(int index) const
{
    const auto& list = children();
    // The negative test comes before the conversion to size_t, where -1 would become a huge index.
    if (index < 0 || index >= static_cast<int>(list.size())) outOfRange(index);
    return Node(tree_, list[static_cast<std::size_t>(index)]);
}

namespace {

// The element's name without its prefix, or as written, is the name (UTF-8):
// compared in place, as a reading asks for a child by name for every value.
bool hasName(xmlNodePtr n, const char* name, std::size_t length)
{
    // For "ds:Signature" (12 bytes) with prefix "ds" and local name "Signature", 2 + 1 + 9 = 12,
    // and then the parts are compared. The length test comes first, so memcmp never reads past the
    // name.
    const char* local = reinterpret_cast<const char*>(n->name);
    if (!local) return false;
    const std::size_t l = std::strlen(local);
    if (l == length && std::memcmp(local, name, length) == 0) return true;
    if (!n->ns || !n->ns->prefix) return false;
    const char* prefix = reinterpret_cast<const char*>(n->ns->prefix);
    const std::size_t p = std::strlen(prefix);
    return p + 1 + l == length && std::memcmp(name, prefix, p) == 0 && name[p] == ':' &&
           std::memcmp(name + p + 1, local, l) == 0;
}

}  // namespace

// Returns the first match in document order, or an empty Node. Except at document level, children
// outside the parent's namespace are passed over: a "ds:Signature" whose namespace differs from
// its parent's is reached by findLocalName or findWrittenName, not here.
Node NodeList::findUtf8(const char* name, std::size_t length) const
{
    for (detail::RawNode* c : children()) {
        const xmlNodePtr n = raw(c);
        if (!documentLevel_ && !sameNamespace(n, raw(parent_))) continue;
        if (hasName(n, name, length)) return Node(tree_, c);
    }
    return {};
}

Node NodeList::find(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    return findUtf8(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

Node NodeList::find(const char* name) const { return findUtf8(name, std::strlen(name)); }

Node NodeList::findLocalName(const QString& localName) const
{
    for (detail::RawNode* c : children())
        if (fromXml(raw(c)->name) == localName) return Node(tree_, c);
    return {};
}

Node NodeList::findWrittenName(const QString& name) const
{
    for (detail::RawNode* c : children())
        if (qualifiedName(raw(c)) == name) return Node(tree_, c);
    return {};
}

// A miss changes the document by adding an empty element at the end of the parent. Code that only
// asks whether a child exists should call find.
Node NodeList::item(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    if (Node found = findUtf8(utf8.constData(), static_cast<std::size_t>(utf8.size()))) return found;
    return createUtf8(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

Node NodeList::item(const char* name) const
{
    const std::size_t length = std::strlen(name);
    if (Node found = findUtf8(name, length)) return found;
    return createUtf8(name, length);
}

Node NodeList::createUtf8(const char* name, std::size_t length) const
{
    const QByteArray utf8(name, static_cast<qsizetype>(length));
    if (!tree_ || !parent_)
        throw Error(QStringLiteral("Elemento XML inexistente: não há onde criar \"%1\".").arg(QString::fromUtf8(utf8)));
    // A root element is never created: asking the document for a missing one is an error.
    if (documentLevel_)
        throw Error(QStringLiteral("O documento \"%1\" não tem o elemento raiz \"%2\".")
                        .arg(displayName(tree_->fileName), QString::fromUtf8(utf8)),
                    tree_->fileName);
    const xmlNodePtr parent = raw(parent_);
    // The new element takes the parent's namespace by default, which lets the next findUtf8 for
    // the same name match it.
    xmlNsPtr ns = parent->ns;
    QByteArray local = utf8;
    // A prefix in scope is split off: "ds:X" becomes "X" in the namespace of "ds". With an
    // undeclared prefix the whole "ds:X" stays as the local name in the parent's namespace.
    if (const int colon = utf8.indexOf(':'); colon > 0) {
        const QByteArray prefix = utf8.left(colon);
        if (xmlNsPtr declared = xmlSearchNs(parent->doc, parent, reinterpret_cast<const xmlChar*>(prefix.constData()))) {
            ns = declared;
            local = utf8.mid(colon + 1);
        }
    }
    xmlNodePtr created =
        xmlNewChild(parent, ns, reinterpret_cast<const xmlChar*>(local.constData()), nullptr);
    if (!created)
        throw Error(QStringLiteral("Não foi possível criar o elemento \"%1\".").arg(QString::fromUtf8(utf8)),
                    tree_->fileName);
    // find() above made the parent's entry; the new element is its last child.
    tree_->children[parent_].push_back(wrap(created));
    return Node(tree_, wrap(created));
}

}  // namespace fiscal::xml
