/*
 * Checks how LoadXML turns an NF-e file into a ModeloNfe, and how the model reads money texts and
 * sorts ICMS items into lists. The success tests read a fixture or a temporary file and compare
 * fields as texts, so "18.0000" and "7.00" must keep their zeros; LerValor and ConverteValor do
 * the conversion to numbers. The failure table starts from a filled model and expects an empty
 * one, with a Portuguese reason that names the path. The last test watches a folder through
 * inotify, which ties it to Linux.
 */
#include "exchange/nfe_reader.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

using namespace fiscal::exchange;
using fiscal::test::money;
using fiscal::test::writeTempFile;

namespace {

QString fixture(const char* name)
{
    return fiscal::test::testDataPath(QStringLiteral("exchange/nfe/") + QString::fromLatin1(name));
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // EXPECT is used because ASSERT cannot return from a function that yields a value. When the
    // open fails the test is marked failed but goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

ModeloNfe load(const char* name)
{
    ModeloNfe modelo;
    QString motivo;
    // A failed read is recorded here and the model is still returned, so callers that take front()
    // of a list must first assert its size.
    EXPECT_TRUE(LoadXML(fixture(name), modelo, motivo)) << motivo.toStdString();
    return modelo;
}

// An ICMS item as a row of the tables below.
QStringList row(const TIcmsNormal_Subst& i)
{
    // The column order is what the expected strings rely on. Empty fields stay as gaps: a normal
    // item without the two ST fields reads "0|1000.00|18.0000|180.00|||1102".
    return {i.Tipo, i.BaseIcms, i.AliquotaIcms, i.ValorIcms, i.BaseIcmsSt, i.ValorIcmsSt, i.Cfop};
}
QStringList rows(const std::vector<TIcmsNormal_Subst>& items)
{
    QStringList out;
    for (const auto& i : items) out << row(i).join(u'|');
    return out;
}

}  // namespace

TEST(NfeReader, EntryFillsTheWholeModel)
{
    const ModeloNfe m = load("n1_entrada.xml");

    const TIdentificacaoNFE& id = m.Identificacao;
    EXPECT_EQ(id.Especie, "NFE");
    EXPECT_EQ(id.Serie, "1");
    EXPECT_EQ(id.Numero, "1234");
    EXPECT_EQ(id.DataEmissao, "2024-03-05");
    // The fixture's dhSaiEnt is 2024-03-06T14:30:00-03:00; the model keeps just its date part, as
    // it does for the issue date.
    EXPECT_EQ(id.DataEntradaSaida, "2024-03-06");
    // The key is 44 digits without the "NFe" prefix of the Id attribute. It repeats the issuer's
    // CNPJ and holds the number 1234 padded to 000001234.
    EXPECT_EQ(id.ChaveAcesso, "29240311222333000181550010000012341123456784");

    const TIdentificacaoEmitenteNfe& e = m.Emitente;
    EXPECT_EQ(e.Cnpj, "11222333000181");
    EXPECT_EQ(e.Cpf, "");
    EXPECT_EQ(e.RazaoSocial, QString::fromUtf8("Distribuidora Baiana de Papéis Ltda"));
    EXPECT_EQ(e.Logradouro, "Avenida Sete de Setembro");
    EXPECT_EQ(e.Numero, "1500");
    EXPECT_EQ(e.Complemento, QString::fromUtf8("Galpão 3"));
    EXPECT_EQ(e.Bairro, "Dois de Julho");
    EXPECT_EQ(e.Municipio, "Salvador");
    EXPECT_EQ(e.CodigoMunicipio, "2927408");
    EXPECT_EQ(e.Cep, "40060001");
    EXPECT_EQ(e.Telefone, "7133224455");
    EXPECT_EQ(e.InscricaoEstadual, "012345678");
    EXPECT_EQ(e.Uf, "BA");

    // The product holds a single CFOP, here the one of the first ICMS item, while the lists below
    // also carry 1403 and 1101.
    EXPECT_EQ(m.Produto.Cfop, "1102");

    // Tipo | BaseIcms | AliquotaIcms | ValorIcms | BaseIcmsSt | ValorIcmsSt | Cfop.
    // The exempt third item (ICMS40) gives no ICMS item.
    EXPECT_EQ(rows(m.Icms.Lista()), QStringList({"0|1000.00|18.0000|180.00|||1102", "0|500.00|12.0000|60.00|||1403"}));
    // The second det is split in two: its own ICMS (500.00 at 12% gives 60.00) goes to the normal
    // list, and its substitution part (base 700.00, tax 66.00) comes here with BaseIcms left
    // empty.
    EXPECT_EQ(rows(m.Icms.ListaSubst()), QStringList({"1||||700.00|66.00|1403"}));
    // Its base reads 0: the writer adds it to the accounting value, and the
    // normal item of the same det already counted 500.00.
    EXPECT_EQ(LerValor(m.Icms.ListaSubst().front().BaseIcms), money("0"));
    // The items carry their own Tipo, but the root ends with none. An item added to the root after
    // the read would therefore land in neither list until Tipo is set.
    EXPECT_EQ(m.Icms.Tipo, "");

    // front() on an empty vector is undefined, so the size has to stop the test rather than merely
    // be noted.
    ASSERT_EQ(m.Ipi.Lista().size(), 1u);
    const TImpostosobreProdIndust& ipi = m.Ipi.Lista().front();
    EXPECT_EQ(QStringList({ipi.BaseIpi, ipi.AliquotaIpi, ipi.ValorIpi, ipi.Cfop}),
              QStringList({"200.00", "10.0000", "20.00", "1101"}));

    EXPECT_FALSE(m.Issqn.PossuiIssqn);
    EXPECT_TRUE(m.Issqn.Lista().empty());

    // The totals agree with the items above: 180.00 + 60.00 = 240.00 of ICMS, 66.00 of
    // substitution and 20.00 of IPI.
    EXPECT_EQ(QStringList({m.Total.ValorIcms, m.Total.ValorIcmsSt, m.Total.ValorIpi, m.Total.ValorOutro}),
              QStringList({"240.00", "66.00", "20.00", "12.34"}));
}

TEST(NfeReader, ExitWithoutExitDateTakesTheIssueDate)
{
    const ModeloNfe m = load("n2_saida.xml");
    EXPECT_EQ(m.Identificacao.Especie, "NFE");
    EXPECT_EQ(m.Identificacao.Serie, "2");
    EXPECT_EQ(m.Identificacao.Numero, "456");
    EXPECT_EQ(m.Identificacao.DataEmissao, "2013-05-21");
    EXPECT_EQ(m.Identificacao.DataEntradaSaida, "2013-05-21");
    EXPECT_EQ(m.Produto.Cfop, "6102");
    // A natural person: the document number holds the CPF from character 4.
    EXPECT_EQ(m.Emitente.Cnpj, "00012345678909");
    // Three zeros pad the eleven CPF digits to the fourteen of a CNPJ, so 00012345678909 without
    // its first three characters is 12345678909.
    EXPECT_EQ(m.Emitente.Cpf, "12345678909");
    EXPECT_EQ(m.Emitente.Complemento, "");
    EXPECT_EQ(m.Emitente.Telefone, "");
    // 1.50 at 7% is 0.105, and the expected text is the rounded 0.11. The rate has two decimals
    // here and four in N1, so a reader that reformatted values would fail one of the two.
    EXPECT_EQ(rows(m.Icms.Lista()), QStringList({"0|1.50|7.00|0.11|||6102"}));
    EXPECT_TRUE(m.Icms.ListaSubst().empty());
    EXPECT_TRUE(m.Ipi.Lista().empty());
}

TEST(NfeReader, IssuerWithNeitherCnpjNorCpfAndServiceTax)
{
    const ModeloNfe m = load("n3_sem_documento.xml");
    EXPECT_EQ(m.Emitente.Cnpj, "");
    EXPECT_EQ(m.Emitente.Cpf, "");
    EXPECT_EQ(m.Emitente.RazaoSocial, "Oficina Sem Cadastro");
    EXPECT_EQ(m.Emitente.CodigoMunicipio, "");
    EXPECT_EQ(m.Identificacao.DataEntradaSaida, "2024-04-01");

    EXPECT_TRUE(m.Issqn.PossuiIssqn);
    ASSERT_EQ(m.Issqn.Lista().size(), 1u);
    const TISSQN& iss = m.Issqn.Lista().front();
    // The service item is taxed by ISS (300.00 at 5% is 15.00) and must not also appear in the
    // ICMS lists checked next.
    EXPECT_EQ(QStringList({iss.BaseIss, iss.AliquotaIss, iss.ValorIss, iss.Cfop}),
              QStringList({"300.00", "5.0000", "15.00", "5933"}));
    EXPECT_TRUE(m.Icms.Lista().empty());
    EXPECT_TRUE(m.Icms.ListaSubst().empty());
    // An empty total reads 0.
    EXPECT_EQ(m.Total.ValorIcms, "");
    EXPECT_EQ(LerValor(m.Total.ValorIcms), money("0"));
}

// Older files date the exit with dSaiEnt; some issuers write the layout's
// namespace with a prefix.
TEST(NfeReader, PrefixedElementsAndTheOlderExitDate)
{
    // The prefix is bound to the layout's namespace, so a reader that compared the raw tag name
    // "n:ide" with "ide" would find no group at all.
    const QString path = writeTempFile(
        QStringLiteral("prefixo.xml"),
        "<n:NFe xmlns:n=\"http://www.portalfiscal.inf.br/nfe\"><n:infNFe Id=\"NFe123\">"
        "<n:ide><n:mod>55</n:mod><n:serie>3</n:serie><n:nNF>000000077</n:nNF>"
        "<n:dEmi>2012-12-28</n:dEmi><n:dSaiEnt>2013-01-02</n:dSaiEnt></n:ide>"
        "<n:emit><n:CNPJ>11222333000181</n:CNPJ></n:emit>"
        "<n:det nItem=\"1\"><n:prod><n:CFOP>5405</n:CFOP></n:prod><n:imposto><n:ICMS><n:ICMS60>"
        "<n:vBCSTRet>10.00</n:vBCSTRet><n:vICMSSTRet>1.80</n:vICMSSTRet></n:ICMS60></n:ICMS></n:imposto></n:det>"
        "<n:total><n:ICMSTot><n:vICMS>0.00</n:vICMS></n:ICMSTot></n:total></n:infNFe></n:NFe>");
    ModeloNfe m;
    QString motivo;
    ASSERT_TRUE(LoadXML(path, m, motivo)) << motivo.toStdString();
    // The number stays a text with its leading zeros; turning it into an integer would give 77.
    EXPECT_EQ(m.Identificacao.Numero, "000000077");
    EXPECT_EQ(m.Identificacao.DataEmissao, "2012-12-28");
    // The exit date differs from the issue date on purpose of the check: a reader that ignored
    // dSaiEnt would fall back to 2012-12-28 and fail here.
    EXPECT_EQ(m.Identificacao.DataEntradaSaida, "2013-01-02");
    EXPECT_EQ(m.Identificacao.ChaveAcesso, "");  // an Id that is no access key
    EXPECT_EQ(m.Emitente.Cnpj, "11222333000181");
    EXPECT_EQ(m.Produto.Cfop, "5405");
    // ICMS charged before (ICMS60) gives no item of either kind.
    EXPECT_TRUE(m.Icms.Lista().empty());
    EXPECT_TRUE(m.Icms.ListaSubst().empty());
    EXPECT_EQ(m.Total.ValorIcms, "0.00");
    // An absent vOutro stays empty while a written zero stays "0.00", so the model keeps the two
    // cases apart.
    EXPECT_EQ(m.Total.ValorOutro, "");
}

TEST(NfeModel, MoneyTextsReadWithFourDecimals)
{
    // The fifth decimal decides the rounding: 0.00005 goes up to 0.0001 and 0.00004 down to 0. An
    // empty text counts as zero, but inner spaces, a second point and an exponent are refused.
    const struct {
        const char* text;
        const char* value;  // nullptr: no number
    } cases[] = {
        {"0.5", "0.5"},           {"", "0"},           {"1234.56", "1234.56"}, {"18.0000", "18"},
        {"0.00005", "0.0001"},    {"0.00004", "0"},    {"abc", nullptr},       {"1.234.56", nullptr},
        {"12 34", nullptr},       {"1.2e3", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<fiscal::Currency> got = ConverteValor(QString::fromLatin1(c.text));
        // Rows without a value must leave the loop here, because money() below needs a real text.
        if (!c.value) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, money(c.value));
        EXPECT_EQ(LerValor(QString::fromLatin1(c.text)), money(c.value));
    }
    // Only the missing text is replaced; "7.10" comes back as written, without being normalised to
    // four decimals.
    EXPECT_EQ(ValorOuZero(QString()), "0");
    EXPECT_EQ(ValorOuZero(QStringLiteral("7.10")), "7.10");
    try {
        LerValor(QStringLiteral("abc"));
        // Reached only when LerValor does not throw; without it the test would pass silently in
        // that case.
        ADD_FAILURE() << "nenhum erro";
    } catch (const ErroNfe& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("O valor \"abc\" da NF-e não é um número."));
    }
}

// The ICMS root files an item by its own Tipo at the moment of the call.
TEST(NfeModel, IcmsItemGoesToTheListOfTheRootsTipo)
{
    // The match is on the exact text: "0" files as normal and "1" as substitution, while "00", "2"
    // and an empty Tipo drop the item without an error.
    const struct {
        const char* tipo;
        std::size_t normal;
        std::size_t subst;
    } cases[] = {{"0", 1, 0}, {"1", 0, 1}, {"2", 0, 0}, {"", 0, 0}, {"00", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tipo);
        TIcmsNormal_Subst raiz;
        raiz.Tipo = QString::fromLatin1(c.tipo);
        TIcmsNormal_Subst item;
        item.Tipo = kIcmsNormal;  // the item's own kind does not decide
        item.ValorIcms = QStringLiteral("1.00");
        raiz.Adiciona(item);
        EXPECT_EQ(raiz.Lista().size(), c.normal);
        EXPECT_EQ(raiz.ListaSubst().size(), c.subst);
    }
}

TEST(NfeReader, FilesThatAreNoNfeLeaveTheModelEmpty)
{
    const QByteArray n1 = bytesOf(fixture("n1_entrada.xml"));
    // N1 with one text replaced.
    const auto variant = [&](const char* from, const char* to) {
        QByteArray bytes = n1;
        // If the fixture changes and the text is gone, replace() would do nothing and the case
        // would run on a valid file. This check points at the cause.
        EXPECT_TRUE(bytes.contains(from)) << from;
        return bytes.replace(from, to);
    };
    // A minimal valid start, so that each case gets past the earlier groups and fails on the one
    // it leaves out. The case without det also lacks total, yet must report det, which fixes the
    // order of the checks.
    const QByteArray ide = "<ide><mod>55</mod><nNF>1</nNF><dhEmi>2024-01-01</dhEmi></ide><emit/>";
    const QByteArray det = "<det><prod><CFOP>1102</CFOP></prod></det>";
    // The reason is a fragment of the message, not the whole of it. The one for valor_item
    // includes the position of vBC in the file, so adding rows above that element in the N1
    // fixture breaks the case.
    const struct {
        const char* name;
        QByteArray bytes;  // empty: the truncated fixture
        const char* reason;
    } cases[] = {
        {"truncada", {}, "não pôde ser lido"},
        {"vazio", " ", "não pôde ser lido"},
        {"malformado", "<NFe><infNFe></NFe>", "não pôde ser lido"},
        {"outra_raiz", "<CompNfse><Nfse/></CompNfse>", "falta o elemento NFe"},
        {"proc_sem_nfe", "<nfeProc><protNFe/></nfeProc>", "falta o elemento NFe"},
        {"sem_infnfe", "<NFe><Signature/></NFe>", "falta o grupo infNFe"},
        {"sem_ide", "<NFe><infNFe><emit/></infNFe></NFe>", "falta o grupo ide"},
        {"sem_det", "<NFe><infNFe>" + ide + "</infNFe></NFe>", "falta o grupo det"},
        {"sem_total", "<NFe><infNFe>" + ide + det + "</infNFe></NFe>", "falta o grupo total"},
        {"sem_emit", variant("<emit>", "<outro>").replace("</emit>", "</outro>"), "falta o grupo emit"},
        {"nfce", variant("<mod>55</mod>", "<mod>65</mod>"), "modelo \"65\""},
        {"sem_emissao", variant("<dhEmi>2024-03-05T09:15:00-03:00</dhEmi>", ""), "data de emissão"},
        {"emissao_invalida", variant("2024-03-05T09:15", "2024-02-30T09:15"),
         "\"2024-02-30T09:15:00-03:00\" do elemento dhEmi"},
        {"saida_invalida", variant("2024-03-06T14:30:00-03:00", "06/03/2024"), "\"06/03/2024\" do elemento dhSaiEnt"},
        {"numero", variant("<nNF>1234</nNF>", "<nNF>12A4</nNF>"), "número \"12A4\""},
        {"valor_item", variant("<vBC>500.00</vBC>", "<vBC>1.000.00</vBC>"), "\"1.000.00\" do elemento vBC (linha 84)"},
        {"valor_total", variant("<vOutro>12.34</vOutro>", "<vOutro>doze</vOutro>"), "\"doze\" do elemento vOutro"},
        {"cfop", variant("<CFOP>1403</CFOP>", "<CFOP>403</CFOP>"), "CFOP \"403\" do item 2"},
        {"texto_com_elementos", variant("<xNome>Distribuidora", "<xNome><b>x</b>Distribuidora"),
         "contém outros elementos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty bytes select the truncated fixture, which is why the "vazio" case holds one space
        // instead of nothing.
        const QString path = c.bytes.isEmpty() ? fixture("n1_truncada.xml")
                                               : writeTempFile(QString::fromLatin1(c.name) + ".xml", c.bytes);
        ModeloNfe modelo = load("n1_entrada.xml");  // filled before, emptied by the failure
        ASSERT_NE(modelo, ModeloNfe{});
        QString motivo;
        EXPECT_FALSE(LoadXML(path, modelo, motivo));
        EXPECT_EQ(modelo, ModeloNfe{});
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.reason))) << motivo.toStdString();
        EXPECT_TRUE(motivo.contains(path)) << motivo.toStdString();
        // The overload without a reason must give the same verdict.
        EXPECT_FALSE(LoadXML(path, modelo));
    }
}

// A DOCTYPE naming an outside file (its DTD, an entity) opens nothing:
// inotify reports every open of a file in the folder.
TEST(NfeReader, OutsideFilesTheDocumentNamesAreNeverOpened)
{
    const QString dir = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("fora"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString secret = dir + QStringLiteral("/segredo.txt");
    const QString dtd = dir + QStringLiteral("/nfe.dtd");
    // Both files really exist with content, since trying to open a missing file would raise no
    // inotify event and the test would prove nothing.
    for (const QString& p : {secret, dtd}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p == secret ? "SEGREDO" : "<!ENTITY vazou \"SEGREDO\">");
    }
    QByteArray bytes = bytesOf(fixture("n1_entrada.xml"));
    const QByteArray doctype = QStringLiteral("<!DOCTYPE nfeProc SYSTEM \"file://%1\" [\n"
                                              "  <!ENTITY segredo SYSTEM \"file://%2\">\n]>\n")
                                   .arg(dtd, secret)
                                   .toUtf8();
    // A DOCTYPE has to stand before the root element, so it is inserted right in front of the
    // nfeProc tag.
    bytes.replace("<nfeProc ", doctype + "<nfeProc ");
    bytes.replace("<xNome>Distribuidora Baiana de Papéis Ltda</xNome>", "<xNome>&segredo;</xNome>");
    ASSERT_TRUE(bytes.contains("&segredo;"));
    const QString path = writeTempFile(QStringLiteral("doctype.xml"), bytes);

    // Non-blocking, because silence is the expected result: a blocking read would wait forever
    // when no event arrives.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch starts after the two files were written, as creating them would count as opens.
    // The document itself must lie outside this folder for the same reason.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS), 0);
    ModeloNfe modelo;
    QString motivo;
    const bool read = LoadXML(path, modelo, motivo);
    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    // A negative result means no event was queued; a positive one is the size of the events
    // reported for the folder.
    EXPECT_LT(got, 0) << "um arquivo de fora foi aberto";

    // The name that would come from outside is refused, not read as empty.
    EXPECT_FALSE(read);
    // The refusal must name both the element and the entity, which shows that it came from the
    // reference in xNome and not from some other fault in the altered file.
    EXPECT_TRUE(motivo.startsWith("O elemento \"xNome\" usa a entidade externa \"segredo\", que não é lida"))
        << motivo.toStdString();
}
