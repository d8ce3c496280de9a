// The XML field reader: groups cut by their tags, fields read by type code,
// attributes, the group stack and the loading of files.
#include "fis_leitor.h"
#include "fis_quillon_exception.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::events;
using T = TFisTipoCampo;

namespace {

// Three sibling groups with the same tag and a different nrInsc each, so the number in a result
// tells which one was cut. Only the second carries an attribute. The stop tag case of the field
// test drops the first five characters, "<evt>", so that its text opens with an ideEstab tag.
const QString kTresEstabs = QStringLiteral(
    "<evt><ideEstab><nrInsc>111</nrInsc></ideEstab>"
    "<ideEstab tp=\"1\"><nrInsc>222</nrInsc></ideEstab>"
    "<ideEstab><nrInsc>333</nrInsc></ideEstab></evt>");

// Time parts left out are zero, so utc(2023, 5, 31) is midnight. The time is fixed to UTC because
// QDateTime compares instants: a local time would make the expected values depend on the zone of
// the machine.
QDateTime utc(int a, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, n, s), Qt::UTC);
}

}  // namespace

// The table checks single cuts at level 1, each on a new reader. The steps after it share one
// reader, because they check what is kept between calls: the text of each level and the stack of
// groups.
TEST(Leitor, CutsTheGroupsByTheirTagsAndLevels)
{
    struct Caso {
        const char* caso;
        QString texto;
        int nivel;
        // Tag names go without angle brackets. They are trimmed before the search but keep their
        // case, so " ideEstab " finds the group and "IDEESTAB" does not.
        QString inicio;
        // Left empty, the end tag is the one that matches the start tag. With "ini" and "fim" the
        // cut runs from <ini> to </fim>, whatever lies between them.
        QString fim;
        // Counted from 1 among the groups of that tag. Item 4 of three gives an empty text, which
        // is how callers learn that a repetition has ended.
        int item;
        QString grupo;
    };
    // A tag name has to end where the searched name ends: ideEstab skips <ideEstabLot>. A colon
    // also ends it, so "retorno" finds <retorno:lote> and the cut runs to </retorno:lote>. A group
    // without an end tag, be it <g/> or an unclosed <g>, counts as not found.
    const Caso casos[] = {
        {"second of three, tags and attributes included", kTresEstabs, 1, "ideEstab", "", 2,
         "<ideEstab tp=\"1\"><nrInsc>222</nrInsc></ideEstab>"},
        {"first by default", kTresEstabs, 1, "ideEstab", "", 1, "<ideEstab><nrInsc>111</nrInsc></ideEstab>"},
        {"past the last item", kTresEstabs, 1, "ideEstab", "", 4, ""},
        {"tags trimmed", kTresEstabs, 1, " ideEstab ", "", 3, "<ideEstab><nrInsc>333</nrInsc></ideEstab>"},
        {"tags matched as written", kTresEstabs, 1, "IDEESTAB", "", 1, ""},
        {"a longer name is another tag", "<a><ideEstabLot>1</ideEstabLot><ideEstab>2</ideEstab></a>", 1, "ideEstab",
         "", 1, "<ideEstab>2</ideEstab>"},
        {"prefixed start and end tags", "<r><retorno:lote>x</retorno:lote></r>", 1, "retorno", "", 1,
         "<retorno:lote>x</retorno:lote>"},
        {"own end tag", "<a><ini>1<b/></fim></a>", 1, "ini", "fim", 1, "<ini>1<b/></fim>"},
        {"trailing blanks dropped", "<a><g>1</g>   </a>", 1, "g", "", 1, "<g>1</g>"},
        {"an empty-element group is no group", "<a><g/></a>", 1, "g", "", 1, ""},
        {"no end tag", "<a><g>1</a>", 1, "g", "", 1, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new reader for each row, so that a row expecting an empty group cannot be affected by
        // what an earlier row left behind.
        TLeitor l;
        l.Arquivo = c.texto;
        EXPECT_EQ(l.rExtrai(c.nivel, c.inicio, c.fim, c.item), c.grupo);
        // rExtrai gives its result twice, as the return value and in Grupo, and the field readers
        // work on Grupo. The two have to agree, also when nothing is found.
        EXPECT_EQ(l.Grupo, c.grupo);
    }

    // Each level searches the one above; a miss leaves the level's text.
    TLeitor l;
    // Two evt groups inside lote, told apart by v. Level 1 is cut from Arquivo and level 2 from
    // the text of level 1, so the order of the calls matters.
    l.Arquivo = QStringLiteral("<r><lote><evt><v>1</v></evt><evt><v>2</v></evt></lote></r>");
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("lote")), QStringLiteral("<lote><evt><v>1</v></evt><evt><v>2</v></evt></lote>"));
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("evt"), 2), QStringLiteral("<evt><v>2</v></evt>"));
    // rCampo is given no level: it reads the group cut last. That is the second evt, hence 2 and
    // not 1.
    EXPECT_EQ(l.rCampo(T::tcInt, QStringLiteral("v")).AsInteger(), 2);
    // A miss empties the return value and Grupo but not the stored text of level 2, which still
    // holds the second evt. A search at level 3 after such a miss would therefore run on the old
    // group, so callers must test the result before going deeper.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("nada")), QString());
    EXPECT_EQ(l.Grupo, QString());
    EXPECT_EQ(l.Nivel(2), QStringLiteral("<evt><v>2</v></evt>"));
    EXPECT_EQ(l.Nivel(0), l.Arquivo);
    // A level outside the range the reader keeps raises an exception instead of giving an empty
    // group, so it cannot be mistaken for a group that is not there.
    EXPECT_THROW(l.rExtrai(11, QStringLiteral("evt")), EFisException);

    // The stack now gets "um" and then "dois", and gives them back last in, first out.
    l.Grupo = QStringLiteral("um");
    l.GroupStore();
    l.Grupo = QStringLiteral("dois");
    l.GroupStore();
    // Emptied first, so that the "dois" expected below can only have come from the stack.
    l.Grupo.clear();
    // With false the top is read but stays on the stack. The next two calls then take off "dois"
    // and "um". Had this call removed "dois", the second of them would find the stack empty and
    // Grupo would not be "um".
    l.GroupRestore(false);
    EXPECT_EQ(l.Grupo, QStringLiteral("dois"));
    l.GroupRestore();
    l.GroupRestore();
    EXPECT_EQ(l.Grupo, QStringLiteral("um"));
    // On an empty stack the restore does not fail: Grupo falls back to the whole of Arquivo.
    l.GroupRestore();
    EXPECT_EQ(l.Grupo, l.Arquivo);
}

// Each row puts a small group straight into Grupo, without rExtrai, and reads one field from it.
// Unlike rExtrai, rCampo finds its tag whatever the case of the letters.
TEST(Leitor, ReadsEachFieldByItsTypeCode)
{
    struct Caso {
        const char* caso;
        // Runs on the new reader before the read, for rows that need an option set.
        std::function<void(TLeitor&)> antes;
        QString grupo;
        // The code decides how the text is converted. Integers keep digits only, so "-12" gives
        // 12, and one too large for 32 bits gives 0: 4294967296 is 2 to the 32nd and needs
        // tcInt64. In decimals the last separator is the decimal one, so both "1.234,56" and
        // "1,234.56" give 1234.56.
        T tipo;
        QString tag;
        // Guards against reading a field of a later group. If the stop tag comes before the field,
        // the result is empty; if it comes after the field or is absent, the field is read as
        // usual.
        QString parada;
        // Holds the type as well as the value: the two to four decimal codes are expected as
        // Currency, but tcDe6 as a double, because 0.123456 has more decimals than Currency keeps.
        TFisValor esperado;
    };
    const auto nada = [](TLeitor&) {};
    // With this option the text is a whole number whose last digits are the decimals, as many as
    // the type code says. "12345" read as tcDe2 gives 123.45, "5" is padded to 0.05, and "-5" read
    // as tcDe3 gives -0.005.
    const auto inteiroComCasas = [](TLeitor& l) { l.FloatIsIntString = true; };
    // A null date, which is what an empty date field gives. It raises no exception, unlike a date
    // that has text but cannot be read.
    const QDateTime semData;
    // Entities are decoded in one pass: "&amp;lt;" becomes "&lt;" and is not decoded again to "<",
    // while unknown or malformed references stay as written. In date-times the fraction and the
    // zone are dropped without shifting the hour, and unreadable seconds count as zero, so
    // 10:20:xx gives 10:20:00.
    const Caso casos[] = {
        {"text", nada, "<g><nome> Ana </nome></g>", T::tcStr, "nome", "", "Ana"},
        {"tag compared in upper case", nada, "<g><NrInsc>1</NrInsc></g>", T::tcStr, "nrinsc", "", "1"},
        {"entities and references", nada, "<g><x>&amp;&#39;&#x41;&#66;</x></g>", T::tcStr, "x", "", "&'AB"},
        {"entities are decoded once", nada, "<g><x>&amp;lt; &foo; &#xZZ;</x></g>", T::tcStr, "x", "", "&lt; &foo; &#xZZ;"},
        {"special text as it stands", nada, "<g><x>&amp;</x></g>", T::tcEsp, "x", "", "&amp;"},
        {"empty-element tag", nada, "<g><x/></g>", T::tcStr, "x", "", ""},
        {"absent field", nada, "<g><y>1</y></g>", T::tcStr, "x", "", ""},
        {"start tag with attributes", nada, "<g><x a=\"1\">v</x></g>", T::tcStr, "x", "", "v"},
        {"start without end", nada, "<g><x>v</g>", T::tcStr, "x", "", ""},
        {"stop tag before the field", nada, kTresEstabs.mid(5), T::tcStr, "nrInsc", "ideEstab", ""},
        {"stop tag after the field", nada, "<g><nrInsc>9</nrInsc><ideEstab/></g>", T::tcStr, "nrInsc", "ideEstab", "9"},
        {"stop tag absent", nada, "<g><nrInsc>9</nrInsc></g>", T::tcStr, "nrInsc", "ideEstab", "9"},
        {"stop tag after a field with attributes", nada, "<g><nrInsc t=\"1\">9</nrInsc><ideEstab>", T::tcStr,
         "nrInsc", "ideEstab", "9"},
        {"integer keeps the digits", nada, "<g><n>-12</n></g>", T::tcInt, "n", "", 12},
        {"integer of no digits", nada, "<g><n>abc</n></g>", T::tcInt, "n", "", 0},
        {"integer past 32 bits", nada, "<g><n>4294967296</n></g>", T::tcInt, "n", "", 0},
        {"integer of 64 bits", nada, "<g><n>4294967296</n></g>", T::tcInt64, "n", "", 4294967296LL},
        {"decimal, last separator a comma", nada, "<g><v>1.234,56</v></g>", T::tcDe2, "v", "", test::money("1234.56")},
        {"decimal, last separator a point", nada, "<g><v>1,234.56</v></g>", T::tcDe2, "v", "", test::money("1234.56")},
        {"decimal keeps its sign", nada, "<g><v>-0.5</v></g>", T::tcDe2, "v", "", test::money("-0.5")},
        {"decimal of no number", nada, "<g><v>1x</v></g>", T::tcDe2, "v", "", Currency()},
        {"empty decimal", nada, "<g><v></v></g>", T::tcDe4, "v", "", Currency()},
        {"implied decimals", inteiroComCasas, "<g><v>12345</v></g>", T::tcDe2, "v", "", test::money("123.45")},
        {"implied decimals padded", inteiroComCasas, "<g><v>5</v></g>", T::tcDe2, "v", "", test::money("0.05")},
        {"implied decimals with sign", inteiroComCasas, "<g><v>-5</v></g>", T::tcDe3, "v", "", test::money("-0.005")},
        {"more decimals than money holds", nada, "<g><v>0,123456</v></g>", T::tcDe6, "v", "", 0.123456},
        {"date", nada, "<g><d>2023-05-31</d></g>", T::tcDat, "d", "", utc(2023, 5, 31)},
        {"empty date", nada, "<g><d></d></g>", T::tcDat, "d", "", semData},
        {"date-time, ISO", nada, "<g><d>2023-05-31T23:59:59</d></g>", T::tcDatHor, "d", "", utc(2023, 5, 31, 23, 59, 59)},
        {"date-time, zone ignored", nada, "<g><d>2023-05-31T23:59:59.123-03:00</d></g>", T::tcDatHor, "d", "",
         utc(2023, 5, 31, 23, 59, 59)},
        {"date-time, day first", nada, "<g><d>31/05/2023 23:59:59</d></g>", T::tcDatHor, "d", "",
         utc(2023, 5, 31, 23, 59, 59)},
        {"date-time, day first, time at once", nada, "<g><d>31/05/202323:59:59</d></g>", T::tcDatHor, "d", "",
         utc(2023, 5, 31, 23, 59, 59)},
        {"date-time, bad seconds", nada, "<g><d>2023-05-31T10:20:xx</d></g>", T::tcDatHor, "d", "",
         utc(2023, 5, 31, 10, 20)},
        {"date-time of a date alone", nada, "<g><d>2023-05-31</d></g>", T::tcDatHor, "d", "", utc(2023, 5, 31)},
        {"time", nada, "<g><h>08:05:09</h></g>", T::tcHor, "h", "", QTime(8, 5, 9)},
        {"compact date", nada, "<g><d>20230531</d></g>", T::tcDatCFe, "d", "", utc(2023, 5, 31)},
        {"compact time", nada, "<g><h>080509</h></g>", T::tcHorCFe, "h", "", QTime(8, 5, 9)},
        {"due date", nada, "<g><d>31/05/2023</d></g>", T::tcDatVcto, "d", "", utc(2023, 5, 31)},
        {"compact date-time", nada, "<g><d>20230531080509</d></g>", T::tcDatHorCFe, "d", "", utc(2023, 5, 31, 8, 5, 9)},
        {"slip date", nada, "<g><d>31052023</d></g>", T::tcDatBol, "d", "", utc(2023, 5, 31)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TLeitor l;
        c.antes(l);
        l.Grupo = c.grupo;
        const TValorLido v = l.rCampo(c.tipo, c.tag, c.parada);
        // Compares the variants, so that one table can hold texts, numbers, dates and times. The
        // text that was read is added to the message when they differ.
        EXPECT_EQ(v.Variante(), c.esperado.Variante()) << v.Texto().toStdString();
    }
}

// Numbers that cannot be read give zero, as the table above shows, but dates with text in them
// raise. The second message belongs to type codes that rCampo does not convert at all: even "true"
// for tcBool and "1" for tcNumStr are refused.
TEST(Leitor, RaisesOnlyForMalformedDatesAndUnreadableCodes)
{
    struct Caso {
        const char* caso;
        QString grupo;
        T tipo;
        // The whole message is compared. It names the tag in upper case, though the test asks for
        // "dh", and ends with the text of the field as it was found.
        QString mensagem;
    };
    const Caso casos[] = {
        {"month and day out of range", "<g><dh>2023-13-45T10:00:00</dh></g>", T::tcDatHor,
         "Tag <DH> com data ou hora inválida. 2023-13-45T10:00:00"},
        {"letters for a date", "<g><dh>ontem</dh></g>", T::tcDat, "Tag <DH> com data ou hora inválida. ontem"},
        {"hour out of range", "<g><dh>31/05/2023 25:00:00</dh></g>", T::tcDatHor,
         "Tag <DH> com data ou hora inválida. 31/05/2023 25:00:00"},
        {"boolean text", "<g><dh>S</dh></g>", T::tcBoolStr, "Tag <DH> com conteúdo inválido. S"},
        {"boolean", "<g><dh>true</dh></g>", T::tcBool, "Tag <DH> com conteúdo inválido. true"},
        {"original text", "<g><dh>a</dh></g>", T::tcStrOrig, "Tag <DH> com conteúdo inválido. a"},
        {"numeric text", "<g><dh>1</dh></g>", T::tcNumStr, "Tag <DH> com conteúdo inválido. 1"},
        {"US date", "<g><dh>05/31/2023</dh></g>", T::tcDatUSA, "Tag <DH> com conteúdo inválido. 05/31/2023"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TLeitor l;
        l.Grupo = c.grupo;
        try {
            l.rCampo(c.tipo, QStringLiteral("dh"));
            // Without this line a call that raises nothing would let the row pass. It records the
            // failure and goes on to the next row.
            ADD_FAILURE() << "no exception";
        } catch (const EFisException& e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
    }
}

TEST(Leitor, ReadsAttributesAndTheInscription)
{
    struct Caso {
        const char* caso;
        QString grupo;
        QString atributo;
        // The text from which the search starts, with its opening bracket. From "<b" the x found
        // is 2. When that text is absent, as "<c" is, the search covers the whole group and finds
        // 1, so a result does not prove that the tag was there.
        QString tag;
        QString valor;
    };
    // The identifier occurs twice, in the Id attribute of the event and, after a "#", in the URI
    // of the signature's Reference. A read from the wrong place would show the extra character.
    const QString assinado = QStringLiteral(
        "<Quillon xmlns=\"http://www.quillon.gov.br/evt/evtAdmissao/v_S_01_02_00\">"
        "<evtAdmissao Id=\"ID1123456780000002023053112000000001\"><ideEvento/></evtAdmissao>"
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<Reference URI=\"#ID1123456780000002023053112000000001\"/></SignedInfo></Signature></Quillon>");
    // The name may come with or without "=". The value ends at the same kind of quote that opened
    // it, so a value in single quotes may contain double ones. It is trimmed and its escapes are
    // decoded. A blank name gives an empty text instead of matching the first attribute.
    const Caso casos[] = {
        {"event Id of a signed event", assinado, "Id=", "", "ID1123456780000002023053112000000001"},
        {"name without =", assinado, "Id", "", "ID1123456780000002023053112000000001"},
        {"after the tag", "<a x=\"1\"><b x=\"2\"/></a>", "x", "<b", "2"},
        {"tag absent", "<a x=\"1\"><b x=\"2\"/></a>", "x", "<c", "1"},
        {"single quotes", "<a x='1 \"q\"'/>", "x", "", "1 \"q\""},
        {"blank before =", "<a x = \" v\"/>", "x", "", "v"},
        {"escapes decoded", "<a x=\"&amp;&lt;&gt;&quot;&#39;&#x41;\"/>", "x", "", "&<>\"'A"},
        {"empty value", "<a x=\"\"/>", "x", "", ""},
        {"absent", "<a y=\"1\"/>", "x", "", ""},
        {"blank name", "<a x=\"1\"/>", " ", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TLeitor l;
        l.Grupo = c.grupo;
        EXPECT_EQ(l.rAtributo(c.atributo, c.tag), c.valor);
    }

    TLeitor l;
    // CNPJ is tried first, and one holding only a blank counts as missing, so the CPF is returned.
    // With both filled in, as in the next group, the CNPJ wins.
    l.Grupo = QStringLiteral("<ide><CNPJ> </CNPJ><CPF>12345678901</CPF></ide>");
    EXPECT_EQ(l.rCampoCNPJCPF(), QStringLiteral("12345678901"));
    l.Grupo = QStringLiteral("<ide><CNPJ>12345678000199</CNPJ><CPF>12345678901</CPF></ide>");
    EXPECT_EQ(l.rCampoCNPJCPF(), QStringLiteral("12345678000199"));

    // Positions count from 1 and 0 means not found. In "abxab" the last "ab" starts at 4.
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral("ab"), QStringLiteral("abxab")), 4);
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral("z"), QStringLiteral("abxab")), 0);
    // The third argument is the position to start from, also counted from 1. From 2 the first "ab"
    // is already behind, so 4 is found; 6 lies past the five characters and gives 0.
    EXPECT_EQ(RetornarPosEx(QStringLiteral("ab"), QStringLiteral("abxab"), 2), 4);
    EXPECT_EQ(RetornarPosEx(QStringLiteral("ab"), QStringLiteral("abxab"), 6), 0);
}

TEST(Leitor, LoadsUtf8FilesAndRefusesOthers)
{
    const QString dir = test::tempDir();
    const QString bom = dir + QStringLiteral("/bom.xml");
    const QString latin = dir + QStringLiteral("/latin1.xml");
    {
        // The inner block closes both files as the QFile objects go out of scope, which flushes
        // the bytes to disk before the reader opens them.
        QFile f(bom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The three leading bytes are the UTF-8 byte order mark. The text loaded below starts at
        // "<a>", so the mark must not reach Arquivo.
        f.write("\xEF\xBB\xBF<a><n>Jo\xC3\xA3o</n></a>");
        QFile g(latin);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // E3 alone is "ã" in Latin-1. In UTF-8 it opens a sequence of three bytes, and the "o"
        // after it cannot continue one, so the file is invalid.
        g.write("<a><n>Jo\xE3o</n></a>");
    }
    TLeitor l;
    EXPECT_TRUE(l.CarregarArquivo(bom));
    EXPECT_EQ(l.Arquivo, QStringLiteral("<a><n>João</n></a>"));
    try {
        l.CarregarArquivo(latin);
        ADD_FAILURE() << "no exception";
    } catch (const EFisException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O arquivo %1 não está codificado em UTF-8.").arg(latin));
    }
    // A refused file leaves the text loaded before in place, so the reader still holds the whole
    // of the first document.
    EXPECT_EQ(l.Arquivo, QStringLiteral("<a><n>João</n></a>"));
    EXPECT_THROW(l.CarregarArquivo(dir + QStringLiteral("/nenhum.xml")), EFisException);

    // A sequence cut at the end of the file is no UTF-8 either.
    const QString cortado = dir + QStringLiteral("/cortado.xml");
    {
        QFile f(cortado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // C3 announces one more byte and the file ends there. A decoder that only waits for the
        // rest would report no error.
        f.write("<a>Jo\xC3");
    }
    EXPECT_THROW(l.CarregarArquivo(cortado), EFisException);

    // The same loading from an open device instead of a path. QBuffer works on this array without
    // copying it, so the array has to outlive the buffer.
    QByteArray bytes("<b>\xC3\xA7</b>");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_TRUE(l.CarregarArquivo(buffer));
    EXPECT_EQ(l.Arquivo, QStringLiteral("<b>ç</b>"));
}

TEST(Leitor, WalksABatchAnswerLevelByLevel)
{
    // What the return readers do: each level inside the one above, repeated
    // groups by their number until one is missing.
    TLeitor l;
    ASSERT_TRUE(l.CarregarArquivo(test::testDataPath(QStringLiteral("events/core/retorno_consulta_lote.xml"))));
    // Everything below is cut from this level 1 text, so the test stops here if it is missing.
    ASSERT_FALSE(l.rExtrai(1, QStringLiteral("retornoProcessamentoLoteEventos")).isEmpty());
    QStringList lido;
    l.rExtrai(2, QStringLiteral("ideEmpregador"));
    lido << l.rCampo(T::tcStr, QStringLiteral("tpInsc")).AsString() + u' ' + l.rCampo(T::tcStr, QStringLiteral("nrInsc")).AsString();
    // Level 2 again: status is a sibling of ideEmpregador, and both are searched in the level 1
    // text. Cutting one does not hinder the next.
    l.rExtrai(2, QStringLiteral("status"));
    lido << QString::number(l.rCampo(T::tcInt, QStringLiteral("cdResposta")).AsInteger()) + u' '
                + l.rCampo(T::tcStr, QStringLiteral("descResposta")).AsString();
    l.rExtrai(2, QStringLiteral("dadosRecepcaoLote"));
    lido << l.rCampo(T::tcDatHor, QStringLiteral("dhRecepcao")).AsDateTime().toString(Qt::ISODate) + u' '
                + l.rCampo(T::tcStr, QStringLiteral("protocoloEnvio")).AsString();
    l.rExtrai(2, QStringLiteral("retornoEventos"));
    // The inner steps write only levels 4 to 6, so level 2 still holds retornoEventos when the
    // next evento is searched. The first number without a group ends the loop.
    for (int i = 1; !l.rExtrai(3, QStringLiteral("evento"), i).isEmpty(); ++i) {
        // Has to come before the next cut, while Grupo is still the evento itself.
        lido << QStringLiteral("evento ") + l.rAtributo(QStringLiteral("Id"));
        l.rExtrai(4, QStringLiteral("processamento"));
        lido << QString::number(l.rCampo(T::tcInt, QStringLiteral("cdResposta")).AsInteger()) + u' '
                    + l.rCampo(T::tcDatHor, QStringLiteral("dhProcessamento")).AsDateTime().toString(Qt::ISODate);
        // A level that is not found keeps its last text: only a group found
        // may be walked.
        const bool comOcorrencias = !l.rExtrai(5, QStringLiteral("ocorrencias")).isEmpty();
        for (int j = 1; comOcorrencias && !l.rExtrai(6, QStringLiteral("ocorrencia"), j).isEmpty(); ++j) {
            // The two texts are passed in one arg call, which replaces both marks at once. In
            // separate calls, a "%4" inside the description would be taken for a mark.
            lido << QStringLiteral("%1/%2 %3 [%4]")
                        .arg(l.rCampo(T::tcInt, QStringLiteral("codigo")).AsInteger())
                        .arg(l.rCampo(T::tcInt, QStringLiteral("tipo")).AsInteger())
                        .arg(l.rCampo(T::tcStr, QStringLiteral("descricao")).AsString(),
                             l.rCampo(T::tcStr, QStringLiteral("localizacao")).AsString());
        }
        if (!l.rExtrai(4, QStringLiteral("recibo")).isEmpty())
            lido << l.rCampo(T::tcStr, QStringLiteral("nrRecibo")).AsString();
        // Back at level 4, searched in the evento and not in the occurrences read before. The type
        // comes from the first tipo in the group, while the search for the Id starts at the
        // evtBasesTrab tag.
        if (!l.rExtrai(4, QStringLiteral("tot")).isEmpty())
            lido << l.rAtributo(QStringLiteral("tipo")) + u' ' + l.rAtributo(QStringLiteral("Id"), QStringLiteral("<evtBasesTrab"));
    }
    // The first event has a receipt and a totalizer, the second only occurrences, so both paths of
    // the loop are covered. "401 " ends in a blank because that event yields no processing time
    // and a null date prints as nothing. The empty brackets are an occurrence without a location.
    const QStringList esperado = {
        QStringLiteral("1 12345678"),
        QStringLiteral("201 Lote processado com sucesso"),
        QStringLiteral("2023-05-31T10:15:30Z 1.2.202305.0000000000000012345"),
        QStringLiteral("evento ID1123456780000002023053110150000001"),
        QStringLiteral("201 2023-05-31T10:16:02Z"),
        QStringLiteral("1.1.0000000012345678901"),
        QStringLiteral("S5001 ID1999"),
        QStringLiteral("evento ID1123456780000002023053110150000002"),
        QStringLiteral("401 "),
        QStringLiteral("1015/1 Período de apuração <perApur> inválido [/Quillon/evtRemun/ideEvento/perApur]"),
        QStringLiteral("612/2 CPF informado não consta na base []"),
    };
    EXPECT_EQ(lido, esperado);
}
