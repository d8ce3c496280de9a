/*
 * Exercises the XML reader from parsing to element access: a Document comes from bytes or a file,
 * its Nodes and NodeLists walk the elements, and faults surface as an Error with a Portuguese
 * message, the file name and the line. Lists taken from the same element are live views of one
 * tree, so a child created through one shows up in the others. Looking up by position or with find
 * leaves the tree alone, while item with a name creates the child it does not find. The later
 * tests write files to the test's folder to check faults, the size cap and outside entities, and
 * the last ones hand a text over element by element through a callback.
 */
#include "xml/xml_document.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

using fiscal::xml::Document;
using fiscal::xml::Error;
using fiscal::xml::Node;
using fiscal::xml::NodeList;

namespace {

// The name "teste.xml" is no real file; it only labels the document, and the tests below expect to
// find it in the error messages.
Document parse(const char* xml) { return Document::fromBytes(QByteArray(xml), QStringLiteral("teste.xml")); }

auto& writeFile = fiscal::test::writeTempFile;  // a file of the test's folder

// The message of the Error that the call raises; fails the test when none.
template <typename F>
Error errorOf(F&& call)
{
    // Only Error is caught. An exception of another type leaves the helper and fails the test by
    // itself, so a fault reported with the wrong type is not mistaken for the expected one.
    try {
        call();
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "nenhum erro";
    // ADD_FAILURE does not end the function, so a value must still be returned. The empty Error
    // lets the caller run on to its own comparisons, which then fail as well.
    return Error(QString());
}

}  // namespace

TEST(XmlDocument, DeclarationCommentsInstructionsAndBlankTextAreNoChildren)
{
    // The root holds a comment, an instruction, loose text and blanks around its two elements, and
    // there are a comment and an instruction outside the root too, so each place where a
    // non-element could be counted is covered.
    const Document doc = parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- antes da raiz -->\n<?instrucao x?>\n"
        "<Raiz>\n  <!-- dentro -->\n  <A>1</A>\n  <?p q?>\n  texto solto\n  <B><![CDATA[x<y]]></B>\n</Raiz>\n"
        "<!-- depois -->\n");
    const NodeList top = doc.childNodes();
    // ASSERT rather than EXPECT, because first() throws on an empty list and would hide the real
    // cause.
    ASSERT_EQ(top.count(), 1);
    EXPECT_EQ(top.first().name(), "Raiz");
    // Nodes compare by the element they stand for, so two handles fetched by different routes are
    // equal.
    EXPECT_EQ(top.first(), doc.documentElement());

    const NodeList children = doc.documentElement().childNodes();
    // The text "texto solto" is not blank and still takes no position, so B is item 1 right after
    // A.
    ASSERT_EQ(children.count(), 2);
    EXPECT_EQ(children.first().name(), "A");
    EXPECT_EQ(children.last().name(), "B");
    EXPECT_EQ(children.item(0).text(), "1");
    // A CDATA section counts as text, and its "<" comes back as a plain character.
    EXPECT_EQ(children.item(1).text(), "x<y");
}

TEST(XmlDocument, ChildCreatedByNameIsSeenByALaterWalk)
{
    const Document doc = parse("<Nota><Numero>7</Numero><Valores/></Nota>");
    const Node nota = doc.documentElement();
    // Two lists are taken before anything is created, to show later that neither is a snapshot.
    const NodeList before = nota.childNodes();
    const NodeList other = nota.childNodes();
    ASSERT_EQ(before.count(), 2);

    // An existing child is returned, not created again.
    EXPECT_EQ(before.item(QStringLiteral("Numero")).text(), "7");
    // The count is unchanged after asking for Numero by name: item creates only when the name is
    // not there.
    EXPECT_EQ(nota.childNodes().count(), 2);

    const Node created = before.item(QStringLiteral("Servicos"));
    EXPECT_EQ(created.name(), "Servicos");
    EXPECT_EQ(created.text(), "");
    // A created element starts out empty, and asking for its text gives an empty string rather
    // than an Error.
    EXPECT_EQ(created.childNodes().count(), 0);

    // The list taken before and a list taken afterwards both walk it, last.
    QStringList walked;
    const NodeList after = nota.childNodes();
    for (int i = 0; i < after.count(); ++i) walked << after.item(i).name();
    // The new child is appended after the existing ones, so positions already in use keep their
    // meaning.
    EXPECT_EQ(walked, QStringList({"Numero", "Valores", "Servicos"}));
    // The list taken when there were two children now counts three, and the list that had no part
    // in the creation finds the new child at position 2.
    EXPECT_EQ(before.count(), 3);
    EXPECT_EQ(before.last(), created);
    EXPECT_EQ(other.item(2), created);
    // Asked again, the created child is found rather than doubled.
    EXPECT_EQ(before.item(QStringLiteral("Servicos")), created);
    EXPECT_EQ(nota.childNodes().count(), 3);
}

TEST(XmlDocument, FindMissesWithNone)
{
    const Document doc = parse("<Nota><Numero>7</Numero></Nota>");
    const NodeList list = doc.documentElement().childNodes();
    // A miss is a null Node, not an exception. Code that needs the element has to test the result,
    // or use item and accept that it may create one.
    EXPECT_TRUE(list.find(QStringLiteral("Serie")).isNull());
    EXPECT_EQ(list.count(), 1);  // find creates nothing
    EXPECT_FALSE(doc.childNodes().find(QStringLiteral("ListaNfse")));
    EXPECT_TRUE(doc.childNodes().find(QStringLiteral("Nota")));
}

TEST(XmlDocument, PositionsOutsideTheListFail)
{
    const Document doc = parse("<Nota><Vazio/><Um><A/></Um></Nota>");
    const Node vazio = doc.documentElement().childNodes().item(0);

    // An element without children has no valid position at all, so even 0 fails. The message gives
    // the position asked for, the parent, the file and the line, which is what a user needs to
    // find the gap.
    const Error e = errorOf([&] { vazio.childNodes().item(0); });
    EXPECT_EQ(e.message(),
              "Falta o elemento filho 0 do elemento \"Vazio\" (arquivo \"teste.xml\", linha 1), que não tem "
              "elementos filhos.");
    EXPECT_THROW(vazio.childNodes().first(), Error);
    EXPECT_THROW(vazio.childNodes().last(), Error);

    const NodeList um = doc.documentElement().childNodes().item(1).childNodes();
    EXPECT_EQ(um.item(0).name(), "A");
    // Um has one child, so 1 is the first position past the end; -1 must fail as well rather than
    // count from the back.
    EXPECT_THROW(um.item(1), Error);
    EXPECT_THROW(um.item(-1), Error);
    EXPECT_THROW(doc.documentElement().childNodes().item(2), Error);
}

TEST(XmlDocument, TextOfAnElementHoldingElementsFails)
{
    const Document doc = parse("<Nota>\n<RazaoSocial>Acme<b>!</b></RazaoSocial></Nota>");
    const Node razao = doc.documentElement().childNodes().first();
    // The text "Acme" is there, but returning it would silently lose the "!" inside <b>, so mixed
    // content is refused outright.
    const Error e = errorOf([&] { razao.text(); });
    EXPECT_EQ(e.message(),
              "O elemento \"RazaoSocial\" contém outros elementos e não tem texto (arquivo \"teste.xml\", linha 2).");
    EXPECT_EQ(e.line(), 2);
    // A default-made Node stands for no element. Asking for its text throws, so the result of a
    // missed find cannot pass for an empty value.
    EXPECT_THROW(Node().text(), Error);
}

TEST(XmlDocument, PrefixedChildIsFoundByItsPlainName)
{
    // The foreign o:Serie comes before ns2:Serie on purpose: a lookup that ignored namespaces
    // would return "X" instead of "A".
    const Document doc = parse(
        "<ns2:NFSE xmlns:ns2=\"http://nfse.example/ns\" xmlns:o=\"http://outro.example\">"
        "<ns2:Nfse><ns2:Numero>12</ns2:Numero><o:Serie>X</o:Serie><ns2:Serie>A</ns2:Serie></ns2:Nfse>"
        "</ns2:NFSE>");
    const Node raiz = doc.documentElement();
    EXPECT_EQ(raiz.name(), "ns2:NFSE");
    EXPECT_EQ(raiz.localName(), "NFSE");
    EXPECT_EQ(raiz.namespaceUri(), "http://nfse.example/ns");

    const Node nfse = raiz.childNodes().find(QStringLiteral("Nfse"));
    ASSERT_TRUE(nfse);
    EXPECT_EQ(nfse.name(), "ns2:Nfse");
    // The written name with its prefix and the plain name lead to the same element.
    EXPECT_EQ(raiz.childNodes().find(QStringLiteral("ns2:Nfse")), nfse);

    const NodeList campos = nfse.childNodes();
    EXPECT_EQ(campos.item(QStringLiteral("Numero")).text(), "12");
    // Only a child in the parent's namespace answers to the name.
    EXPECT_EQ(campos.item(QStringLiteral("Serie")).text(), "A");
    // Writing the prefix out does not help: find stays within the parent's namespace.
    EXPECT_FALSE(campos.find(QStringLiteral("o:Serie")));
    // Still three, so the two item calls above found existing children and created none.
    EXPECT_EQ(campos.count(), 3);

    // A child created by name lies in the parent's namespace and is found
    // again by either name.
    const Node criado = campos.item(QStringLiteral("Competencia"));
    // The caller gave the plain name; the prefix comes from the parent, so the new element is
    // written like its siblings.
    EXPECT_EQ(criado.name(), "ns2:Competencia");
    EXPECT_EQ(criado.namespaceUri(), "http://nfse.example/ns");
    EXPECT_EQ(campos.find(QStringLiteral("ns2:Competencia")), criado);
    EXPECT_EQ(campos.count(), 4);
}

// The readers ask by names written in their code (UTF-8): those answer as
// the same names given as text, near misses of the prefix included.
TEST(XmlDocument, NamesInUtf8AnswerAsTheSameText)
{
    // The accented letters are spelled as UTF-8 bytes. A hex escape takes in every hex digit that
    // follows it, so the text after one must not begin with 0-9 or a-f; here an "o" ends it.
    const Document doc = parse(
        "<ns2:NFSE xmlns:ns2=\"http://nfse.example/ns\"><ns2:Nfse><ns2:Numero>12</ns2:Numero>"
        "<ns2:Inscri\xc3\xa7\xc3\xa3o>7</ns2:Inscri\xc3\xa7\xc3\xa3o></ns2:Nfse></ns2:NFSE>");
    const NodeList campos = doc.documentElement().childNodes().first().childNodes();
    // The near misses cut or extend the name, shorten the prefix, or drop the colon or one side of
    // it. They guard a comparison done piece by piece on the bytes, where an unchecked length or
    // colon would give a false match.
    for (const char* nome : {"Numero", "ns2:Numero", "Inscri\xc3\xa7\xc3\xa3o", "ns2:Inscri\xc3\xa7\xc3\xa3o", "ns2:Numer",
                             "ns:Numero", "ns2Numero", "s2:Numero", "Numero2", ":Numero", "ns2:", ""}) {
        SCOPED_TRACE(nome);
        // For a name that is not there both sides are null, and null Nodes compare equal. That
        // alone would also pass if both forms missed everything, so a real hit is checked after
        // the loop.
        EXPECT_EQ(campos.find(nome), campos.find(QString::fromUtf8(nome)));
    }
    EXPECT_EQ(campos.find("ns2:Inscri\xc3\xa7\xc3\xa3o").text(), "7");
    // Created once, by either form, and found again by the other.
    const Node criado = campos.item("Competencia");
    EXPECT_EQ(criado.name(), "ns2:Competencia");
    EXPECT_EQ(campos.item(QStringLiteral("ns2:Competencia")), criado);
    // Numero, the accented element and the one Competencia: the second request did not add a
    // fourth.
    EXPECT_EQ(campos.count(), 3);
}

// The NFCom and NF-e readers find elements whatever their namespace.
TEST(XmlDocument, FindByLocalOrWrittenNameInAnyNamespace)
{
    // The three children cover the three cases: infNFCom inherits its parent's namespace, o:det
    // has another one through a prefix, and Signature has another one through its own default
    // declaration.
    const Document doc = parse(
        "<NFCom xmlns=\"http://nfcom.example\"><infNFCom/><o:det xmlns:o=\"urn:o\"/>"
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></NFCom>");
    const NodeList list = doc.documentElement().childNodes();
    EXPECT_FALSE(list.find(QStringLiteral("Signature")));  // another namespace than its parent's
    // findWrittenName compares the name as it stands in the text, prefix included, and
    // findLocalName only the part after the prefix. Signature has no prefix, so both find it; det
    // answers to the local name and o:det to the written one, never the other way round.
    EXPECT_EQ(list.findWrittenName(QStringLiteral("Signature")), list.item(2));
    EXPECT_EQ(list.findLocalName(QStringLiteral("Signature")), list.item(2));
    EXPECT_EQ(list.findLocalName(QStringLiteral("det")), list.item(1));
    EXPECT_FALSE(list.findWrittenName(QStringLiteral("det")));
    EXPECT_EQ(list.findWrittenName(QStringLiteral("o:det")), list.item(1));
    EXPECT_FALSE(list.findLocalName(QStringLiteral("o:det")));
    EXPECT_EQ(list.count(), 3);  // none of them creates anything
}

TEST(XmlDocument, DefaultNamespaceChildrenAnswerToTheirNames)
{
    const Document doc = parse(
        "<ListaNfse xmlns=\"http://www.abrasf.example/nfse.xsd\"><CompNfse><Nfse/></CompNfse></ListaNfse>");
    EXPECT_TRUE(doc.childNodes().find(QStringLiteral("ListaNfse")));
    EXPECT_TRUE(doc.documentElement().childNodes().find(QStringLiteral("CompNfse")));
    // At document level item cannot create what it does not find, since a document has a single
    // root, so it throws where an element would gain a child.
    EXPECT_THROW(doc.childNodes().item(QStringLiteral("Outra")), Error);  // never a second root
}

TEST(XmlDocument, AttributesByName)
{
    const Document doc = parse(
        "<infNFCom xmlns:x=\"urn:x\" Id=\"NFCom123\" versao=\"1.00\" x:extra=\"e\" vazio=\"\"/>");
    const Node n = doc.documentElement();
    EXPECT_EQ(n.attribute(QStringLiteral("Id")), QString("NFCom123"));
    EXPECT_EQ(n.attribute(QStringLiteral("versao")), QString("1.00"));
    EXPECT_EQ(n.attribute(QStringLiteral("x:extra")), QString("e"));
    EXPECT_EQ(n.attribute(QStringLiteral("vazio")), QString(""));
    // Id, versao, x:extra and vazio are present, the last with an empty value; hasAttribute is
    // what answers for one that is not there.
    EXPECT_FALSE(n.hasAttribute(QStringLiteral("nItem")));
}

TEST(XmlDocument, DeclaredEncodingIsDecoded)
{
    // The byte E7 is "ç" in Latin-1 and windows-1252 alike, but 80 is "€" only in windows-1252, so
    // the euro sign shows that the declared encoding is really used.
    const Document doc = Document::fromBytes(
        QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><Razao>Servi\xE7os \x80</Razao>"));
    EXPECT_EQ(doc.documentElement().text(), QString::fromUtf8("Serviços €"));
}

TEST(XmlDocument, TruncatedFileFailsWithThePortugueseText)
{
    const QString path = fiscal::test::testDataPath(QStringLiteral("xml/truncada.xml"));
    const Error e = errorOf([&] { Document::fromFile(path); });
    const QString start = QStringLiteral("O arquivo XML \"%1\" não pôde ser lido (linha 6): ").arg(path);
    EXPECT_TRUE(e.message().startsWith(start)) << e.message().toStdString();
    // The fixed start is only the reader's own part; something must follow it, namely the parser's
    // explanation.
    EXPECT_GT(e.message().size(), start.size()) << "sem a mensagem do libxml2";
    EXPECT_EQ(e.fileName(), path);
    EXPECT_EQ(e.line(), 6);
}

TEST(XmlDocument, BadFilesFailNamingTheFile)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
    };
    const Case cases[] = {
        {"mal_formado.xml", "<Lista>\n<Nota></Lista>\n", 2},
        {"utf8_invalido.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nota>Servi\xE7o</Nota>", 2},
        {"vazio.xml", "", 1},
        {"so_declaracao.xml", "<?xml version=\"1.0\"?>\n<!-- nada -->\n", 3},
        {"duas_raizes.xml", "<A/>\n<B/>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        const Error e = errorOf([&] { Document::fromFile(path); });
        // The comparison ends before the line number, which differs per case and is checked
        // through line() below.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O arquivo XML \"%1\" não pôde ser lido (linha ").arg(path)))
            << e.message().toStdString();
        EXPECT_EQ(e.line(), c.line) << e.message().toStdString();
    }
    // A file that does not exist gets a message of its own without a line number, as there was
    // nothing to parse.
    const QString missing = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("nao_existe.xml"));
    EXPECT_TRUE(errorOf([&] { Document::fromFile(missing); })
                    .message()
                    .startsWith(QStringLiteral("O arquivo \"%1\" não pode ser lido: o arquivo não existe.").arg(missing)));
}

TEST(XmlDocument, FileAboveTheSizeCapIsRefusedUnread)
{
    // The content is an unclosed element, so if the file were parsed the message would be about
    // its syntax and not about its size.
    const QString path = writeFile(QStringLiteral("grande.xml"), "<A>");
    QFile file(path);
    ASSERT_TRUE(file.resize(fiscal::xml::kMaxDocumentBytes + 1));  // sparse: nothing is written
    EXPECT_EQ(errorOf([&] { Document::fromFile(path); }).message(),
              QStringLiteral("O arquivo \"%1\" não pode ser lido: tem 67108865 bytes, acima do limite de 67108864 bytes.")
                  .arg(path));

    // A file of the cap's size is handed to the parser.
    const QString exact = writeFile(QStringLiteral("no_limite.xml"), "<A/>");
    QFile exactFile(exact);
    // The file is filled up with zero bytes after <A/>, which the parser may well refuse. The test
    // therefore accepts any outcome except the message about the limit: the cap itself is still
    // allowed, one byte more is not.
    ASSERT_TRUE(exactFile.resize(fiscal::xml::kMaxDocumentBytes));
    try {
        Document::fromFile(exact);
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().contains("acima do limite")) << e.message().toStdString();
    }
}

// The outside files a document names (an external entity, a parameter
// entity, an external DTD) are never opened: inotify reports every open of a
// file in the folder.
TEST(XmlDocument, OutsideEntitiesAreNeverOpened)
{
    // The outside files get a folder of their own because the watch covers a whole folder: the
    // document itself lies one level up, so reading it raises no event.
    const QString dir = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("fora"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString secret = dir + QStringLiteral("/segredo.txt");
    const QString dtd = dir + QStringLiteral("/externo.dtd");
    const QString param = dir + QStringLiteral("/param.ent");
    // The files really exist and can be read, so an attempt to load them would succeed and be
    // seen. They are written and closed before the watch starts, which keeps these opens out of
    // the count.
    for (const QString& p : {secret, dtd, param}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p == secret ? "SEGREDO" : "<!ENTITY vazou \"SEGREDO\">");
    }
    // Only %1 to %3 are placeholders for arg; "% p" and "%p;" are left as they are and declare and
    // use the parameter entity.
    const QByteArray xml = QStringLiteral(
                               "<?xml version=\"1.0\"?>\n"
                               "<!DOCTYPE Nota SYSTEM \"file://%1\" [\n"
                               "  <!ENTITY segredo SYSTEM \"file://%2\">\n"
                               "  <!ENTITY rede SYSTEM \"http://127.0.0.1:9/x\">\n"
                               "  <!ENTITY % p SYSTEM \"file://%3\">\n"
                               "  %p;\n"
                               "]>\n"
                               "<Nota><Razao>&segredo;</Razao><Rede>&rede;</Rede></Nota>\n")
                               .arg(dtd, secret, param)
                               .toUtf8();
    const QString doc = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("entidade.xml"));
    {
        // The inner block closes the file, so its bytes are on disk before the document is read.
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }

    // Non-blocking, because the expected result is that no event comes: a blocking read would then
    // wait forever.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch must be in place before fromFile runs, and the events are read right after it.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS), 0);

    // The document is read, without what the entities would bring; the
    // text that uses one is refused, rather than read as empty.
    Document parsed;
    EXPECT_NO_THROW(parsed = Document::fromFile(doc));
    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    // With nothing to report the read returns -1; a positive count would mean that a file in the
    // folder was opened or read.
    EXPECT_LT(got, 0) << "um arquivo de fora foi aberto";

    ASSERT_FALSE(parsed.isEmpty());
    const NodeList campos = parsed.documentElement().childNodes();
    // Razao uses the entity on a file, Rede the one with a network address. The watch cannot see
    // the network, so for Rede the refusal of the text is the evidence.
    for (const auto& [campo, entidade] : {std::pair{"Razao", "segredo"}, std::pair{"Rede", "rede"}}) {
        try {
            (void)campos.item(QString::fromLatin1(campo)).text();
            ADD_FAILURE() << campo << " read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("O elemento \"%1\" usa a entidade externa \"%2\", que não é "
                                                              "lida (arquivo \"%3\", linha ")
                                                   .arg(QLatin1String(campo), QLatin1String(entidade), doc)))
                << e.message().toStdString();
        }
    }
}

namespace {

// What forEachElement handed over: each document's root-to-element names
// and the element's text.
QStringList partes(const QByteArray& texto, int profundidade, int parar = -1)
{
    QStringList vistos;
    Document::forEachElement(texto, QStringLiteral("partes.xml"), profundidade, [&](Document d) {
        QStringList caminho;
        Node n = d.documentElement();
        // Goes down one level per turn and notes the name, so with a depth of 2 the path holds the
        // root, its child and then the element handed over.
        for (int i = 0; i < profundidade; ++i) {
            caminho << n.name();
            EXPECT_EQ(n.childNodes().count(), 1) << "an ancestor carries only the element's line";
            n = n.childNodes().first();
        }
        // An element with children would throw on text(), so its child count is noted instead:
        // "lista=3" means three children, "n=tres" is a text.
        caminho << n.name() + u'=' + (n.childNodes().count() == 0 ? n.text() : QString::number(n.childNodes().count()));
        vistos << caminho.join(u'/');
        // A negative parar never stops. Otherwise the answer turns false once that many are noted:
        // with parar 1 the first call leaves one entry, 1 < 1 is false, and no second element
        // comes.
        return parar < 0 || vistos.size() < parar;
    });
    return vistos;
}

}  // namespace

TEST(XmlDocument, ForEachElementHandsEachElementUnderItsAncestorsAlone)
{
    const QByteArray texto =
        "<?xml version=\"1.0\"?>\n<r xmlns:ns=\"urn:n\" a=\"1\"><lista><ns:n>um</ns:n><!-- c --><ns:n>dois</ns:n>"
        "<n>tres</n></lista><outra><ns:n>fora</ns:n></outra></r>\n";
    // Under the first element of each depth above only, in order; the
    // namespace declared on the root still names the prefix.
    EXPECT_EQ(partes(texto, 2), (QStringList{"r/lista/ns:n=um", "r/lista/ns:n=dois", "r/lista/n=tres"}));
    // At depth 1 both children of the root are handed over. At depth 2 "fora" is left out, because
    // only the first element at depth 1, lista, is entered.
    EXPECT_EQ(partes(texto, 1), (QStringList{"r/lista=3", "r/outra=1"}));
    Document::forEachElement(texto, {}, 2, [](Document d) {
        const Node n = d.documentElement().childNodes().first().childNodes().first();
        // The prefix is declared on the root, which the handed-over document repeats, so the local
        // name can still be told from the prefix.
        EXPECT_EQ(n.localName(), QStringLiteral("n"));
        EXPECT_EQ(d.documentElement().name(), QStringLiteral("r"));
        return false;
    });
    // A false answer stops the handing over.
    EXPECT_EQ(partes(texto, 2, 1), QStringList{"r/lista/ns:n=um"});
}

TEST(XmlDocument, ForEachElementRefusesWhatFromBytesRefuses)
{
    // The fault comes after two elements: the text is refused as a whole
    // all the same (what was handed over before is the caller's to drop),
    // also after a false answer.
    const QByteArray cortado = "<r><l><n>1</n><n>2</n><n>3</l></r>";
    // Runs once without a stop and once stopping after the first element, since the rest of the
    // text must be checked in both cases.
    for (int parar : {-1, 1}) {
        QStringList vistos;
        try {
            Document::forEachElement(cortado, QStringLiteral("cortado.xml"), 2, [&](Document d) {
                vistos << d.documentElement().text();
                return parar < 0 || vistos.size() < parar;
            });
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("O arquivo XML \"cortado.xml\" não pôde ser lido (linha 1): ")))
                << e.message().toStdString();
        }
        // An upper bound only: the third <n> is never closed, so at most two elements are complete
        // before the fault, or one when the callback asked to stop.
        EXPECT_LE(vistos.size(), parar < 0 ? 2 : 1);
    }
    // An entity on a file is never fetched, and the text that uses it is
    // refused.
    const QByteArray externa = "<!DOCTYPE r [<!ENTITY s SYSTEM \"file:///etc/passwd\">]><r><l><n>&s;</n></l></r>";
    int vistos = 0;
    Document::forEachElement(externa, {}, 2, [&](Document d) {
        ++vistos;
        EXPECT_THROW((void)d.documentElement().childNodes().first().childNodes().first().text(), Error);
        return true;
    });
    // The expectation inside the callback counts for nothing if the callback never runs, so the
    // number of calls is checked too.
    EXPECT_EQ(vistos, 1);
    // Empty input is an Error here as well, not a text with no elements.
    EXPECT_THROW(Document::forEachElement(QByteArray(), {}, 1, [](Document) { return true; }), Error);
}
