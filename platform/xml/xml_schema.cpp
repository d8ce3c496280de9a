/*
 * Checks an XML text against one XSD of a flat folder and gives back either success or the
 * collected messages. validateWithSchema vets the file name and folder, parses the text, then
 * takes the compiled schema from a process-wide map that is filled on the first request for a
 * path. During a compilation a thread-local pointer tells the entity loader put into libxml2 which
 * folder and layout code apply to includes and imports, so that loader has to be installed first.
 * One lock serializes compilations, and a lock in each schema serializes its validations.
 */
#include "xml/xml_schema.h"

#include "xml/xml_parse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>

namespace fiscal::xml {
namespace {

// A compiled schema, kept for the process with the document it was read
// from (libxml2's compiled schema points into it). A validation context
// per use; one use at a time.
struct Compiled {
    xmlDocPtr doc = nullptr;
    xmlSchemaPtr schema = nullptr;
    // Held for a whole validation, so two threads using the same schema wait for each other while
    // different schemas run in parallel.
    std::mutex use;
};

// The schema being compiled on this thread: its folder, its layout code and
// what the resolver refused.
struct Resolving {
    // Canonical, because resolveInFolder compares it as plain text with the folder of the file
    // asked for.
    QString folder;
    QString code;
    // One entry is enough to make compile fail, even when libxml2 returned a schema.
    QStringList refused;
};

// Set only while compile has libxml2 at work on this thread. It points at a local of compile, so
// it must be null again before that function returns. The loader is process-wide, but parses on
// other threads see null here and go to previousLoader.
thread_local Resolving* resolving = nullptr;
xmlExternalEntityLoader previousLoader = nullptr;

// Dereferences resolving, so it may be called only during a compilation. A location asked for
// twice gives one line.
void refuse(const QString& why)
{
    if (!resolving->refused.contains(why)) resolving->refused.append(why);
}

// libxml2 asks its one entity loader for every include and import. Outside
// a compilation of ours it behaves as before; inside one it applies the
// folder's rule.
xmlParserInputPtr resolveInFolder(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (!resolving) return previousLoader ? previousLoader(url, id, ctxt) : nullptr;
    const QString location = QString::fromUtf8(url ? url : "");
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (location.isEmpty() || scheme.match(location).hasMatch()) {
        refuse(
            QStringLiteral("a referência \"%1\" não é um arquivo da pasta de schemas e não é buscada").arg(location));
        return nullptr;
    }
    // A relative location is taken from the folder and ".." is worked out before the comparison:
    // with folder "/s", "../x.xsd" becomes "/x.xsd" and is refused. The folders must be equal, so
    // "sub/x.xsd" is refused too.
    const QFileInfo asked(QDir::cleanPath(QDir(resolving->folder).absoluteFilePath(location)));
    if (asked.absolutePath() != resolving->folder) {
        refuse(QStringLiteral("a referência \"%1\" sai da pasta de schemas \"%2\"").arg(location, resolving->folder));
        return nullptr;
    }
    QString path = asked.absoluteFilePath();
    if (!resolving->code.isEmpty()) {
        // With the code "v_S_01_02_00", "tipos.xsd" is first looked for as
        // "tipos-v_S_01_02_00.xsd". When that file is absent, the name asked for stands.
        const QString own = resolving->folder + QLatin1Char('/') + asked.completeBaseName() + QLatin1Char('-') +
                            resolving->code + QStringLiteral(".xsd");
        if (QFileInfo(own).isFile()) path = own;
    }
    const QFileInfo found(path);
    // Recorded as a refusal because libxml2 treats an import it cannot load as a warning and would
    // go on without its declarations.
    if (!found.isFile()) {
        refuse(QStringLiteral("arquivo de schema não encontrado: %1").arg(path));
        return nullptr;
    }
    if (found.size() > kMaxDocumentBytes) {
        refuse(QStringLiteral("o schema \"%1\" passa do limite de %2 bytes").arg(path, QString::number(kMaxDocumentBytes)));
        return nullptr;
    }
    // Opens the path directly and not through the entity loader, so this function is not entered
    // again.
    return xmlNewInputFromFile(ctxt, QFile::encodeName(path).constData());
}

void installResolver()
{
    // A second installation would store resolveInFolder as its own previousLoader, and a call
    // outside a compilation would then recurse without end.
    static std::once_flag once;
    std::call_once(once, [] {
        previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(resolveInFolder);
    });
}

void quiet(void*, const char*, ...) {}

struct Messages {
    QStringList lines;
    // Set for compilations, where the error may lie in an included file; validation messages give
    // the line alone.
    bool withFile = false;
};

// Called by libxml2 for each message. Warnings are dropped, and the line break that ends libxml2's
// messages is trimmed so that the joined text has no blank lines.
void collect(void* userData, xmlErrorPtr error)
{
    auto* messages = static_cast<Messages*>(userData);
    if (!messages || !error || error->level < XML_ERR_ERROR) return;
    QString text = QString::fromUtf8(error->message ? error->message : "").trimmed();
    QString where = QStringLiteral("Linha %1").arg(error->line);
    if (messages->withFile && error->file) where = QStringLiteral("%1, linha %2").arg(QString::fromUtf8(error->file)).arg(error->line);
    messages->lines.append(QStringLiteral("%1: %2").arg(where, text));
}

// Keeps the thread's generic error output quiet while libxml2 works: every
// message reaches the caller through the collected text instead.
class QuietErrors {
public:
    QuietErrors() : function_(xmlGenericError), context_(xmlGenericErrorContext) { xmlSetGenericErrorFunc(nullptr, quiet); }
    ~QuietErrors() { xmlSetGenericErrorFunc(context_, function_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    xmlGenericErrorFunc function_;
    void* context_;
};

// The layout code of a schema named "<name>-<code>.xsd"; empty for a name
// without "-".
QString layoutCodeOf(const QString& fileName)
{
    // "evtMonit-v_S_01_02_00.xsd" gives "v_S_01_02_00". The last dash counts, so "a-b-c.xsd" gives
    // "c".
    const QString stem = QFileInfo(fileName).completeBaseName();
    const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : stem.mid(dash + 1);
}

// Returns null with why filled in, or an object that owns both the document and the schema.
Compiled* compile(const QString& folder, const QString& path, QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("Arquivo de schema não pôde ser aberto: %1 (%2)").arg(path, file.errorString());
        return nullptr;
    }
    // One byte beyond the limit lets parseSafely tell a file that is too large from one of exactly
    // the limit, without reading the rest.
    const QByteArray bytes = file.read(kMaxDocumentBytes + 1);
    xmlDocPtr doc = nullptr;
    try {
        doc = detail::parseSafely(bytes, path, detail::Doctype::Ignored);
    } catch (const Error& e) {
        why = QStringLiteral("Schema inválido: %1").arg(e.message());
        return nullptr;
    }
    Resolving context{folder, layoutCodeOf(path), {}};
    Messages messages;
    messages.withFile = true;
    xmlSchemaPtr schema = nullptr;
    {
        // Includes and imports are loaded inside xmlSchemaParse, so the resolver's context and the
        // quiet handler must both be in place around it.
        const QuietErrors quietErrors;
        resolving = &context;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(doc);
        if (parser) {
            xmlSchemaSetParserStructuredErrors(parser, collect, &messages);
            schema = xmlSchemaParse(parser);
            xmlSchemaFreeParserCtxt(parser);
        }
        resolving = nullptr;
    }
    if (!schema || !context.refused.isEmpty()) {
        // The schema goes before the document it points into.
        if (schema) xmlSchemaFree(schema);
        xmlFreeDoc(doc);
        QStringList lines;
        for (const QString& refused : context.refused) lines.append(QStringLiteral("Recusado: %1").arg(refused));
        lines.append(messages.lines);
        why = QStringLiteral("O schema \"%1\" não pôde ser compilado:\n%2").arg(path, lines.join(QLatin1Char('\n')));
        return nullptr;
    }
    auto* compiled = new Compiled;
    compiled->doc = doc;
    compiled->schema = schema;
    return compiled;
}

// The compiled schemas of the process, by path. Never freed: the process
// may still validate while it ends.
Compiled* compiledSchema(const QString& folder, const QString& path, QString& why)
{
    static std::mutex guard;
    static auto* cache = new std::map<QString, Compiled*>;
    const std::lock_guard lock(guard);
    // The key holds the canonical folder, so different spellings of one folder share an entry. A
    // schema file changed later is not read again.
    if (const auto found = cache->find(path); found != cache->end()) return found->second;
    Compiled* compiled = compile(folder, path, why);
    // Failures are not kept: the next call for that path compiles again.
    if (compiled) cache->emplace(path, compiled);
    return compiled;
}

SchemaValidation failed(const QString& message) { return SchemaValidation{false, message}; }

}  // namespace

SchemaValidation validateWithSchema(const QByteArray& xml, const QString& schemaFolder, const QString& schemaFile)
{
    // The name must be a single path component, so that joining it to the folder cannot lead
    // elsewhere.
    if (schemaFile.isEmpty() || schemaFile.contains(QLatin1Char('/')) || schemaFile.contains(QLatin1Char('\\')) ||
        schemaFile == QStringLiteral("..") || schemaFile == QStringLiteral("."))
        return failed(QStringLiteral("O schema \"%1\" não é um arquivo da pasta de schemas.").arg(schemaFile));
    const QString folder = QFileInfo(schemaFolder).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return failed(QStringLiteral("Pasta de schemas não encontrada: %1").arg(schemaFolder));
    const QString path = folder + QLatin1Char('/') + schemaFile;
    if (!QFileInfo(path).isFile()) return failed(QStringLiteral("Arquivo de schema não encontrado: %1").arg(path));

    xmlDocPtr doc = nullptr;
    try {
        doc = detail::parseSafely(xml, {}, detail::Doctype::Refused);
    } catch (const Error& e) {
        return failed(e.message());
    }
    installResolver();
    QString why;
    Compiled* compiled = compiledSchema(folder, path, why);
    // The document is a raw pointer, so each exit from here on frees it by hand.
    if (!compiled) {
        xmlFreeDoc(doc);
        return failed(why);
    }
    Messages messages;
    // Stays -1 when no validation context could be made. libxml2 itself returns 0 for valid, a
    // positive code for invalid and -1 for an internal failure.
    int result = -1;
    {
        const std::lock_guard lock(compiled->use);
        const QuietErrors quietErrors;
        if (xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(compiled->schema)) {
            xmlSchemaSetValidStructuredErrors(validator, collect, &messages);
            result = xmlSchemaValidateDoc(validator, doc);
            xmlSchemaFreeValidCtxt(validator);
        }
    }
    xmlFreeDoc(doc);
    if (result == 0) return SchemaValidation{true, {}};
    // Keeps a failed result from having an empty message.
    if (messages.lines.isEmpty())
        messages.lines.append(result < 0
                                  ? QStringLiteral("O validador não pôde validar o documento.")
                                  : QStringLiteral("O documento não é válido pelo schema \"%1\".").arg(schemaFile));
    return failed(messages.lines.join(QLatin1Char('\n')));
}

}  // namespace fiscal::xml
