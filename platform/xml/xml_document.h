#pragma once
// XML documents of files that come from folders the user picks (NFS-e,
// NFCom, NF-e). A document is read safely: no DTD is loaded, no entity is
// expanded, nothing is fetched from the network or from another file, and a
// file above kMaxDocumentBytes is refused before it is read.
//
// The tree is seen as its elements only: blank text, comments, processing
// instructions and the XML declaration are no children of anything.
//
// Names: a child asked for by name (item, find) is a child in its parent's
// namespace whose name as written ("ns2:Numero") or whose name without the
// prefix ("Numero") equals the name asked for; the root is found by its name
// whatever its namespace. Checks of a root's shape compare name().

#include <QByteArray>
#include <QString>

#include <functional>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::xml {

// The largest XML file read (64 MiB). libxml2's own limits of text and
// depth stay in force as well.
inline constexpr std::int64_t kMaxDocumentBytes = 64LL * 1024 * 1024;

// The most attributes an element may carry. libxml2 checks every attribute
// of an element against the ones before it, so that tens of thousands on
// one element hold the reader for minutes: a text above the limit is
// refused before it is parsed.
inline constexpr int kMaxAttributes = 256;

// The largest number of attributes of one tag of the text, counted without
// parsing it (comments, CDATA, processing instructions and declarations
// hold none that count).
int maxAttributesOfAnElement(const QByteArray& text);

// Every failure of the layer: a file that cannot be read or is not
// well-formed, an element without the text or the child asked for. The
// message is Portuguese and names the file and, where there is one, the line.
class Error : public std::runtime_error {
public:
    Error(const QString& message, QString fileName = {}, int line = 0);
    const QString& message() const { return message_; }
    const QString& fileName() const { return fileName_; }
    int line() const { return line_; }  // 0 when the failure has no line

private:
    QString message_;
    QString fileName_;
    int line_;
};

namespace detail {
struct Tree;     // the parsed document, shared by every handle into it
struct RawNode;  // an element of the tree
}  // namespace detail

class NodeList;

// An element of a document, or none (isNull). The handle keeps its document
// alive. Asking anything but isNull of none is an Error.
class Node {
public:
    Node() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    QString name() const;          // as written, with its prefix
    QString localName() const;     // without the prefix
    QString namespaceUri() const;  // empty when the element has none
    // The text of the element (its text and CDATA, unchanged). An element
    // that holds elements has no text: that is an Error.
    QString text() const;
    // An attribute by its name as written or, without a prefix, by its name.
    std::optional<QString> attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const { return attribute(name).has_value(); }

    NodeList childNodes() const;
    Node parentNode() const;  // none for the root element
    int line() const;         // of its start tag in the file
    const QString& fileName() const;

    bool operator==(const Node& other) const { return node_ == other.node_; }

private:
    friend class NodeList;
    friend class Document;
    Node(std::shared_ptr<detail::Tree> tree, detail::RawNode* node) : tree_(std::move(tree)), node_(node) {}
    void requireNode() const;

    std::shared_ptr<detail::Tree> tree_;
    detail::RawNode* node_ = nullptr;
};

// The element children of an element (or the document's root), in document
// order. Every list of a parent, taken before or after, sees the elements
// that item(name) created under it.
class NodeList {
public:
    int count() const;
    // First and last child, and the child at a position (from 0); an Error
    // when the list holds no such child.
    Node first() const;
    Node last() const;
    Node item(int index) const;
    // The first child of that name. When there is none, an empty child of
    // that name is appended to the parent (in its namespace) and returned,
    // so that an absent element reads as empty text.
    Node item(const QString& name) const;
    // The same with the name in UTF-8, for readers that ask for every value
    // by a name written in their code.
    Node item(const char* name) const;
    // The first child of that name, or none.
    Node find(const QString& name) const;
    Node find(const char* name) const;
    // Readers whose layout names elements otherwise (NFCom, NF-e): the first
    // child, in any namespace, whose name without the prefix or whose name
    // as written equals the name; none when there is no such child.
    Node findLocalName(const QString& localName) const;
    Node findWrittenName(const QString& name) const;

private:
    friend class Node;
    friend class Document;
    NodeList(std::shared_ptr<detail::Tree> tree, detail::RawNode* parent, bool documentLevel)
        : tree_(std::move(tree)), parent_(parent), documentLevel_(documentLevel)
    {
    }
    const std::vector<detail::RawNode*>& children() const;
    Node findUtf8(const char* name, std::size_t length) const;
    Node createUtf8(const char* name, std::size_t length) const;
    QString ownerText() const;
    [[noreturn]] void outOfRange(int index) const;

    std::shared_ptr<detail::Tree> tree_;
    detail::RawNode* parent_ = nullptr;  // the document node itself when documentLevel_
    bool documentLevel_ = false;
};

class Document {
public:
    Document() = default;  // empty: no element

    // Reads the file (a regular file only, of at most kMaxDocumentBytes read);
    // the file's path names it in every message.
    static Document fromFile(const QString& path);
    // Parses bytes; name stands for the file in the messages.
    static Document fromBytes(const QByteArray& bytes, const QString& name = {});
    // Reads a large text one element at a time, never building its whole
    // tree: for every element at that depth (the root's children are at 1)
    // under the first element of each depth above it, in document order,
    // each receives a document of that element whole under copies of its
    // ancestors (their names, namespaces and attributes, no other child).
    // The same safety as fromBytes. A text that is not well-formed throws
    // the Error fromBytes would, maybe after some of the elements before the
    // fault were handed over; what a false answer of each leaves unread is
    // still checked for it.
    static void forEachElement(const QByteArray& bytes, const QString& name, int depth,
                               const std::function<bool(Document)>& each);

    bool isEmpty() const { return tree_ == nullptr; }
    const QString& fileName() const;
    // The root element; none for an empty document.
    Node documentElement() const;
    // The document's children: its root element and nothing else. item(name)
    // of this list never creates a second root (an Error).
    NodeList childNodes() const;

private:
    std::shared_ptr<detail::Tree> tree_;
};

}  // namespace fiscal::xml
