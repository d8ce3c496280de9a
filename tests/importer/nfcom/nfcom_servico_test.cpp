// NFCom files read through the NFS-e parser become one service note each:
// the first document's header, parties and totals, one line named after its
// first item, whatever layout is chosen; a file without documents or items
// gives the parser's error block and no note.

#include "nfcom/nfcom_notas.h"
#include "nfse/nfse_parser.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace fiscal::nfcom;
using namespace fiscal::nfse;
using fiscal::test::money;
using fiscal::test::testDataPath;

namespace {

// The 44-digit key that C1 is expected to carry both on its note and on the note's line; the bare
// document C2 has neither.
const QString kChave = QStringLiteral("29240112345678000195620010000012341012345678");

QString fixture(const char* nome) { return testDataPath(QStringLiteral("nfcom/") + QLatin1StringView(nome)); }

// One parser with the NFCom list it fills. The parser holds a pointer to lista, so an object has
// to stay where it was built: a copy's pointer would still aim at the first object's list. lista
// is declared first and so outlives the parser on destruction.
struct Leitura {
    TNotasFiscais lista;
    TLayoutXML_Base parser;

    // The switches are set once here, before any call of ler, so the tests vary only the layout,
    // the default service and the file.
    explicit Leitura(TLayoutMunicipios layout = TLayoutMunicipios::tpSalvador, int servicoPadrao = 0)
    {
        // NFSeCom and the list go together: after a reading the documents are found in lista and
        // the notes made from them in parser.Notas.
        parser.NFSeCom = true;
        parser.NFSeMod62 = &lista;
        parser.LayoutXML = layout;
        parser.ServicoPadrao_ID = servicoPadrao;
    }
    // The order matters: the path comes before LoadXML, which reads from it, and SerializaNFSe
    // builds the notes from what was loaded. It may be called again on the same object; the last
    // test relies on this to see what a failed file leaves behind.
    void ler(const QString& caminho)
    {
        parser.ArquivoXML = caminho;
        parser.LoadXML();
        parser.SerializaNFSe();
    }
};

// C1 with one change, written to a file of its own.
QString c1Mudado(const QString& de, const QString& para)
{
    QFile f(fixture("c1_autorizada.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString texto = QString::fromUtf8(f.readAll());
    // Without this check a text missing from C1 would make the replacement do nothing, and the
    // case would quietly read C1 unchanged. It is an EXPECT because ASSERT macros return void and
    // cannot stand in a function that returns a value.
    EXPECT_TRUE(texto.contains(de)) << de.toStdString();
    // Each occurrence is replaced, so the text passed in has to be specific enough: the CEP
    // 41830000 picks out the taker's element, since the issuer's holds 01234567.
    texto.replace(de, para);
    // The name is the same on each call, so a new file overwrites the one before. A caller has to
    // read the file before asking for another.
    const QString caminho = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("nfcom_mudada.xml"));
    QFile saida(caminho);
    EXPECT_TRUE(saida.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed when saida goes out of scope, which writes out what is still buffered
    // before the caller opens the path.
    saida.write(texto.toUtf8());
    return caminho;
}

// Every field of a note and its lines, one "name=value" line each, so that
// two notes compare field by field.
QStringList campos(const TNFSe& n)
{
    // The order of the entries is fixed and the tests depend on it: they compare lists position by
    // position. A field added here needs its entry at the same place in the full expected list of
    // the first test.
    QStringList c;
    // The prefix keeps the two parties apart, so the same field gives "Prestador.UF=BA" and
    // "Tomador.UF=BA".
    const auto parte = [&](const char* quem, const TDadosParte& p) {
        const QString q = QLatin1StringView(quem);
        c << q + "CPF_CNPJ=" + p.CPF_CNPJ.texto() << q + "RazaoSocial=" + p.RazaoSocial.texto()
          << q + "Fantasia=" + p.Fantasia.texto() << q + "InscricaoMunicipal=" + p.InscricaoMunicipal.texto()
          << q + "InscricaoEstadual=" + p.InscricaoEstadual.texto() << q + "Endereco=" + p.Endereco.texto()
          << q + "Compelmento=" + p.Compelmento.texto() << q + "Telefone=" + p.Telefone.texto()
          << q + "Email=" + p.Email.texto() << q + "Numero=" + p.Numero.texto() << q + "Bairro=" + p.Bairro.texto()
          << q + "CEP=" + p.CEP.texto() << q + "Municipio_ID=" + QString::number(p.Municipio_ID)
          << q + "Municipio=" + p.Municipio.texto() << q + "UF=" + p.UF.texto();
    };
    // LayoutNF is left out of the list, which lets notes read under different layouts compare
    // equal; the tests check it on its own.
    c << "NFSe_ID=" + QString::number(n.NFSe_ID) << "Chave_NFSe=" + n.Chave_NFSe
      << "DataEmissao=" + n.DataEmissao.toString(Qt::ISODate) << "Serie=" + n.Serie
      << "ISS_Retido=" + n.ISS_Retido << "Tipo_ISS_Retido=" + n.Tipo_ISS_Retido
      << "Cancelamento=" + QString::number(n.Cancelamento) << "OrgaoGerador=" + n.OrgaoGerador.join(u',')
      << "SituacaodaNota=" + n.SituacaodaNota << "OptanteSimplesNacional=" + n.OptanteSimplesNacional;
    parte("Prestador.", n.PrestadorServico);
    parte("Tomador.", n.TomadorServico);
    // Amounts are written with the default form of toString, which the expected texts show with
    // two decimals, as in 149.90 or 0.00.
    const auto valor = [&](const char* nome, fiscal::Currency v) { c << QLatin1StringView(nome) + QStringLiteral("=") + v.toString(); };
    valor("Valor_Servicos", n.Valor_Servicos); valor("ValorISS", n.ValorISS); valor("ValorINSS", n.ValorINSS);
    valor("ValorIssqn", n.ValorIssqn); valor("ValorDesconto", n.ValorDesconto); valor("ValorISS_Retido", n.ValorISS_Retido);
    valor("BaseCalculo", n.BaseCalculo); valor("Aliquota", n.Aliquota); valor("ValorPIS", n.ValorPIS);
    valor("ValorCofins", n.ValorCofins); valor("ValorIR", n.ValorIR); valor("ValorIRPF", n.ValorIRPF);
    valor("ValorCSLL", n.ValorCSLL); valor("ValorLiquido", n.ValorLiquido); valor("ValorICMS", n.ValorICMS);
    valor("ValorOutrasRetencoes", n.ValorOutrasRetencoes); valor("ValorOutras", n.ValorOutras);
    valor("ValorTotalICMS", n.ValorTotalICMS); valor("ValorTotalOutras", n.ValorTotalOutras);
    valor("ValorTotalServico", n.ValorTotalServico); valor("ValorTotalDeducoes", n.ValorTotalDeducoes);
    // The prefix has no index, so several lines would repeat the same names one after the other. A
    // missing or extra line shows as a different length of the list.
    for (const TServicoNFSe& s : n.Servicos) {
        c << "s.NFSe_ID=" + QString::number(s.NFSe_ID) << "s.Chave_NFSe=" + s.Chave_NFSe << "s.Servico_ID=" + s.Servico_ID
          << "s.Servico=" + s.Servico << "s.CFOP=" + s.CFOP << "s.ISS_Retido=" + s.ISS_Retido << "s.Unidade=" + s.Unidade;
        valor("s.Valor_Servico", s.Valor_Servico); valor("s.Quantidade", s.Quantidade); valor("s.ValorISS", s.ValorISS);
        valor("s.ValorINSS", s.ValorINSS); valor("s.ValorIssqn", s.ValorIssqn); valor("s.ValorDesconto", s.ValorDesconto);
        valor("s.ValorISS_Retido", s.ValorISS_Retido); valor("s.BaseCalculo", s.BaseCalculo); valor("s.Aliquota", s.Aliquota);
        valor("s.ValorPIS", s.ValorPIS); valor("s.ValorCofins", s.ValorCofins); valor("s.ValorIR", s.ValorIR);
        valor("s.ValorCSLL", s.ValorCSLL); valor("s.ValorLiquido", s.ValorLiquido); valor("s.ValorICMS", s.ValorICMS);
        valor("s.ValorOutras", s.ValorOutras); valor("s.ValorOutrasRetencoes", s.ValorOutrasRetencoes);
        valor("s.ValorTotalServico", s.ValorTotalServico); valor("s.ValorTotalDeducoes", s.ValorTotalDeducoes);
    }
    return c;
}

}  // namespace

// Compares the whole note at once, empty and zero fields included, so a value landing in a field
// that should stay blank fails as well as a missing one.
TEST(NfcomServico, AuthorisedFileGivesOneNoteWithEveryField)
{
    Leitura l;
    l.ler(fixture("c1_autorizada.xml"));
    EXPECT_TRUE(l.parser.ErrosSerializacao.isEmpty()) << l.parser.ErrosSerializacao.join(u'\n').toStdString();
    // Fatal, because the next statement takes the first note and an empty vector has none.
    ASSERT_EQ(l.parser.Notas.size(), 1u);
    const TNFSe& n = l.parser.Notas[0];
    EXPECT_EQ(n.LayoutNF, TLayoutMunicipios::tpSalvador);
    // Written in the order of campos. Number 1234 and the key appear on the note and on its line,
    // CFOP 5307 is shown as 5.307, and the line's quantity is expected as 0.00.
    const QStringList esperado = {
        "NFSe_ID=1234", "Chave_NFSe=" + kChave, "DataEmissao=2024-01-15", "Serie=1", "ISS_Retido=2",
        "Tipo_ISS_Retido=N", "Cancelamento=0", "OrgaoGerador=", "SituacaodaNota=", "OptanteSimplesNacional=",
        "Prestador.CPF_CNPJ=12345678000195", "Prestador.RazaoSocial=Telecom Exemplo Ltda",
        "Prestador.Fantasia=Exemplo Net", "Prestador.InscricaoMunicipal=", "Prestador.InscricaoEstadual=123456789",
        "Prestador.Endereco=Rua das Antenas", "Prestador.Compelmento=Sala 2", "Prestador.Telefone=",
        "Prestador.Email=fiscal@exemplo.net", "Prestador.Numero=100", "Prestador.Bairro=Centro",
        // The leading zero of the document's CEP is kept.
        "Prestador.CEP=01234567", "Prestador.Municipio_ID=2927408", "Prestador.Municipio=Salvador", "Prestador.UF=BA",
        "Tomador.CPF_CNPJ=98765432000198", "Tomador.RazaoSocial=Padaria Boa Massa", "Tomador.Fantasia=",
        "Tomador.InscricaoMunicipal=55443", "Tomador.InscricaoEstadual=", "Tomador.Endereco=Avenida do Trigo",
        "Tomador.Compelmento=", "Tomador.Telefone=", "Tomador.Email=", "Tomador.Numero=", "Tomador.Bairro=Pituba",
        "Tomador.CEP=41830000", "Tomador.Municipio_ID=2927408", "Tomador.Municipio=Salvador", "Tomador.UF=BA",
        "Valor_Servicos=149.90", "ValorISS=0.00", "ValorINSS=0.00", "ValorIssqn=0.00", "ValorDesconto=0.00",
        "ValorISS_Retido=0.00", "BaseCalculo=149.90", "Aliquota=0.00", "ValorPIS=0.97", "ValorCofins=4.50",
        "ValorIR=0.00", "ValorIRPF=0.00", "ValorCSLL=0.00", "ValorLiquido=149.90", "ValorICMS=30.73",
        "ValorOutrasRetencoes=0.00", "ValorOutras=0.00", "ValorTotalICMS=149.90", "ValorTotalOutras=0.00",
        "ValorTotalServico=149.90", "ValorTotalDeducoes=0.00",
        "s.NFSe_ID=1234", "s.Chave_NFSe=" + kChave, "s.Servico_ID=PLANO-300", "s.Servico=Internet 300 Mbps",
        "s.CFOP=5.307", "s.ISS_Retido=2", "s.Unidade=UND", "s.Valor_Servico=149.90", "s.Quantidade=0.00",
        "s.ValorISS=0.00", "s.ValorINSS=0.00", "s.ValorIssqn=0.00", "s.ValorDesconto=0.00", "s.ValorISS_Retido=0.00",
        "s.BaseCalculo=149.90", "s.Aliquota=0.00", "s.ValorPIS=0.97", "s.ValorCofins=4.50", "s.ValorIR=0.00",
        "s.ValorCSLL=0.00", "s.ValorLiquido=149.90", "s.ValorICMS=30.73", "s.ValorOutras=0.00",
        "s.ValorOutrasRetencoes=0.00", "s.ValorTotalServico=149.90", "s.ValorTotalDeducoes=0.00",
    };
    EXPECT_EQ(campos(n), esperado);
}

// Each case is measured against C1's own note, so a row names just the fields its change should
// move and proves that the others stay put.
TEST(NfcomServico, FilesAndChangedDocumentsGiveTheirNote)
{
    const struct {
        const char* caso;
        // A function rather than a path, so that the file is written when the case's turn comes.
        // Made all at once, the changed copies would overwrite each other under their shared name
        // and leave only the last.
        std::function<QString()> arquivo;
        QStringList esperado;  // fields that differ from C1's note
    } casos[] = {
        {"bare document: no key", [] { return fixture("c2_sem_protocolo.xml"); }, {"Chave_NFSe=", "s.Chave_NFSe="}},
        {"two documents: the first", [] { return fixture("c6_dois_documentos.xml"); }, {}},
        {"CFOP 0", [] { return c1Mudado("<CFOP>5307</CFOP>", "<CFOP>0</CFOP>"); }, {"s.CFOP=0."}},
        {"series 7, number 99",
         [] { return c1Mudado("<serie>1</serie>\n        <nNF>1234</nNF>", "<serie>7</serie>\n        <nNF>99</nNF>"); },
         {"NFSe_ID=99", "Serie=7", "s.NFSe_ID=99"}},
        {"issuer name of 70 characters: its first 60",
         [] { return c1Mudado("<xNome>Telecom Exemplo Ltda</xNome>", "<xNome>" + QString(60, u'A') + "BBBBBBBBBB</xNome>"); },
         {"Prestador.RazaoSocial=" + QString(60, u'A')}},
        {"taker CEP of small digits",
         [] { return c1Mudado("<CEP>41830000</CEP>", "<CEP>00000123</CEP>"); }, {"Tomador.CEP=00000123"}},
    };
    // C1 is read afresh as the yardstick; its own values are pinned by the test above.
    Leitura base;
    base.ler(fixture("c1_autorizada.xml"));
    ASSERT_EQ(base.parser.Notas.size(), 1u);
    const QStringList c1 = campos(base.parser.Notas[0]);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new reader for each case, because notes from an earlier file can remain in a parser
        // that is used again.
        Leitura l;
        const QString arquivo = c.arquivo();
        l.ler(arquivo);
        EXPECT_TRUE(l.parser.ErrosSerializacao.isEmpty()) << l.parser.ErrosSerializacao.join(u'\n').toStdString();
        ASSERT_EQ(l.parser.Notas.size(), 1u);
        QStringList diferentes;
        const QStringList nota = campos(l.parser.Notas[0]);
        // Equal lengths are required before the loop, which uses one index for both lists.
        ASSERT_EQ(nota.size(), c1.size());
        for (qsizetype i = 0; i < nota.size(); ++i)
            if (nota[i] != c1[i]) diferentes << nota[i];
        // Only the new values are collected, in the order of campos, and a row has to list them
        // that way. For series 7 and number 99 that is NFSe_ID=99, then Serie=7, then s.NFSe_ID=99
        // from the line. An empty list means the same note as C1.
        EXPECT_EQ(diferentes, c.esperado);
    }
}

TEST(NfcomServico, ThreeItemsGiveOneLineOfTheFirstItemAndTheDocumentsTotals)
{
    Leitura l;
    l.ler(fixture("c11_tres_itens.xml"));
    // Shows that all three items were read, so the single line below comes from how the note is
    // built and not from a reading that stopped early.
    ASSERT_EQ(l.lista.Items(0).NFCom().Det.Count(), 3);
    ASSERT_EQ(l.parser.Notas.size(), 1u);
    const TNFSe& n = l.parser.Notas[0];
    ASSERT_EQ(n.Servicos.size(), 1u);
    const TServicoNFSe& s = n.Servicos[0];
    EXPECT_EQ(s.Servico_ID, QStringLiteral("PLANO-300"));
    EXPECT_EQ(s.Servico, QStringLiteral("Internet 300 Mbps"));
    EXPECT_EQ(s.CFOP, QStringLiteral("5.307"));
    // Each row holds one amount as the note and its line carry it, with the source element in
    // brackets. The totals fit together: products 250, less discount 3.10, plus other amounts
    // 2.50, give 249.40. The 0.75 of vRetCSLL is expected in two fields, ValorCSLL and
    // ValorISS_Retido.
    const struct {
        const char* campo;
        fiscal::Currency nota, linha;
        const char* esperado;
    } valores[] = {
        {"Valor_Servico (vProd)", n.Valor_Servicos, s.Valor_Servico, "250"},
        {"ValorTotalServico (vNF)", n.ValorTotalServico, s.ValorTotalServico, "249.40"},
        {"ValorLiquido (vNF)", n.ValorLiquido, s.ValorLiquido, "249.40"},
        {"BaseCalculo (vBC)", n.BaseCalculo, s.BaseCalculo, "250"},
        {"ValorICMS (vICMS)", n.ValorICMS, s.ValorICMS, "44.96"},
        {"ValorPIS (vPIS)", n.ValorPIS, s.ValorPIS, "1.62"},
        {"ValorCofins (vCOFINS)", n.ValorCofins, s.ValorCofins, "7.51"},
        {"ValorIR (vIRRF)", n.ValorIR, s.ValorIR, "1.20"},
        {"ValorCSLL (vRetCSLL)", n.ValorCSLL, s.ValorCSLL, "0.75"},
        {"ValorISS_Retido (vRetCSLL)", n.ValorISS_Retido, s.ValorISS_Retido, "0.75"},
        {"ValorTotalDeducoes (vDesc)", n.ValorTotalDeducoes, s.ValorTotalDeducoes, "3.10"},
    };
    for (const auto& v : valores) {
        SCOPED_TRACE(v.campo);
        // Compared as Currency values, so "250" in the table matches whatever number of decimals
        // the amount would be shown with.
        EXPECT_EQ(v.nota, money(v.esperado));
        EXPECT_EQ(v.linha, money(v.esperado));
    }
    // The document's other amount stays on the note: the line's is never filled.
    EXPECT_EQ(n.ValorOutras, money("2.50"));
    EXPECT_EQ(s.ValorOutras, money("0"));
    // Whatever its name suggests, this field carries the document total of 249.40 and not the tax,
    // which is 44.96 in ValorICMS.
    EXPECT_EQ(n.ValorTotalICMS, money("249.40"));
}

// The layout and the default service must have no effect on an NFCom: with service 15 the line
// still keeps PLANO-300 from the document.
TEST(NfcomServico, EveryLayoutAndDefaultServiceGiveTheSameNote)
{
    Leitura base;
    base.ler(fixture("c1_autorizada.xml"));
    ASSERT_EQ(base.parser.Notas.size(), 1u);
    const QStringList c1 = campos(base.parser.Notas[0]);
    // The cast below takes the layouts to be numbered from 0 to kQuantidadeLayouts - 1 without
    // gaps.
    for (int layout = 0; layout < kQuantidadeLayouts; ++layout) {
        for (int servico : {0, 15}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", service " << servico);
            Leitura l(static_cast<TLayoutMunicipios>(layout), servico);
            l.ler(fixture("c1_autorizada.xml"));
            ASSERT_EQ(l.parser.Notas.size(), 1u);
            // The one trace of the chosen layout on the note, checked here because campos does not
            // list it.
            EXPECT_EQ(l.parser.Notas[0].LayoutNF, static_cast<TLayoutMunicipios>(layout));
            EXPECT_EQ(campos(l.parser.Notas[0]), c1);
        }
    }
}

TEST(NfcomServico, NoDocumentOrNoItemGivesTheErrorBlockAndKeepsTheNotes)
{
    const struct {
        const char* caso;
        std::function<QString()> arquivo;
        // "%1" stands for the name of the file, filled in at the comparison. The first row spells
        // its name out, so the replacement finds nothing there.
        const char* erro;  // the block's reason, naming the file
    } casos[] = {
        {"no end tag: no document", [] { return fixture("c5_sem_fim.xml"); },
         "O arquivo \"c5_sem_fim.xml\" não traz nenhuma NFCom inteira: está vazio, cortado ou é de outro tipo."},
        {"a document without items", [] {
             QFile f(fixture("c1_autorizada.xml"));
             EXPECT_TRUE(f.open(QIODevice::ReadOnly));
             QString texto = QString::fromUtf8(f.readAll());
             // The item is cut out by its position in the text, so the case does not repeat the
             // item's content here. A missing tag gives -1 and fails the check below.
             const qsizetype a = texto.indexOf(QStringLiteral("<det "));
             // Six is the length of "</det>", which puts b just past the end tag so that the whole
             // element is removed.
             const qsizetype b = texto.indexOf(QStringLiteral("</det>")) + 6;
             EXPECT_TRUE(a > 0 && b > a);
             return c1Mudado(texto.mid(a, b - a), QString());
         },
         "A NFCom 1234 do arquivo \"%1\" não traz nenhum item (det)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Leitura l;
        // The bare document is read first because its note has no key. That empty key later tells
        // that the note still present is this one.
        l.ler(fixture("c2_sem_protocolo.xml"));
        ASSERT_EQ(l.parser.Notas.size(), 1u);
        // Kept in a variable because the file's name is needed again for the expected message, and
        // a second call would write the file again.
        const QString arquivo = c.arquivo();
        l.ler(arquivo);
        // The note of the file before stays: nothing came from this one.
        ASSERT_EQ(l.parser.Notas.size(), 1u);
        EXPECT_TRUE(l.parser.Notas[0].Chave_NFSe.isEmpty());
        const QStringList& e = l.parser.ErrosSerializacao;
        // Fifteen lines are one whole block; with the count of headings at the end this shows that
        // the failure was reported once.
        ASSERT_EQ(e.size(), 15) << e.join(u'\n').toStdString();
        EXPECT_EQ(e[0], QStringLiteral("=============< Erro Não Identificado >==================="));
        EXPECT_EQ(e[1], QStringLiteral("Erro                             : ") +
                            QString::fromUtf8(c.erro).replace(QStringLiteral("%1"), QFileInfo(arquivo).fileName()));
        // The key is blank even for the document without items, although the C1 text it is made
        // from has one.
        EXPECT_EQ(e[2], QStringLiteral("Chave NFSe                       :"));
        EXPECT_EQ(e.count(QStringLiteral("=============< Erro Não Identificado >===================")), 1);
    }
}
