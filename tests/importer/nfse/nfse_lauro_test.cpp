// The reading of the notes of Lauro de Freitas, through the program's own
// table of layout readings.

#include "nfse_campos.h"

using namespace fiscal::nfse;
using namespace fiscal::nfse::teste;

namespace {

constexpr auto kLauro = TLayoutMunicipios::tpLauroFreitas;

const QString kErroNaoIdentificado = QStringLiteral("=============< Erro Não Identificado >===================");

}  // namespace

// Every field of the three notes of L1, in document order, against its
// golden file.
TEST(NfseLauroFreitas, L1FieldByField)
{
    TLayoutXML_Base parser;
    parser.ServicoPadrao_ID = 99;
    ler(parser, "lauro/l1.xml", kLauro);
    EXPECT_EQ(chaves(parser), QStringList({"LF1501AA", "LF1502BB", "LF1503CC"}));
    fiscal::test::expectGolden(textoDasNotas(parser), QStringLiteral("nfse/lauro/l1.notas"));
}

// The notes of each file and how many error lines it leaves: a single note
// as the root, with or without a declaration and a comment before it, is
// one note and no error.
TEST(NfseLauroFreitas, NotesOfEachFile)
{
    struct Caso {
        const char* arquivo;
        QStringList chaves;
        int linhasDeErro;
    };
    const Caso casos[] = {
        {"lauro/l1.xml", {"LF1501AA", "LF1502BB", "LF1503CC"}, 0},
        {"lauro/l2.xml", {"LF2001SN"}, 0},
        {"lauro/l3.xml", {"LF2001SN"}, 0},
        {"lauro/l4.xml", {"LF4001TM"}, 16},  // one taker block
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        TLayoutXML_Base parser;
        ler(parser, c.arquivo, kLauro);
        EXPECT_EQ(chaves(parser), c.chaves);
        EXPECT_EQ(parser.ErrosSerializacao.size(), c.linhasDeErro) << parser.ErrosSerializacao.join(u'\n').toStdString();
    }
}

// The edge cases of the layout, one field of one note per row.
TEST(NfseLauroFreitas, EdgeCasesFieldByField)
{
    struct Linha {
        const char* arquivo;
        int nota;
        const char* campo;
        const char* esperado;
    };
    const Linha linhas[] = {
        // Salvador by its name with the state, in any letter case; any other
        // name is Lauro de Freitas. The state is always Bahia.
        {"l1.xml", 0, "PrestadorServico.Municipio_ID", "2927408"},
        {"l1.xml", 1, "PrestadorServico.Municipio_ID", "2927408"},
        {"l1.xml", 1, "TomadorServico.Municipio_ID", "2927408"},
        {"l1.xml", 0, "TomadorServico.Municipio_ID", "2919207"},
        {"l1.xml", 2, "PrestadorServico.Municipio_ID", "2919207"},
        {"l2.xml", 0, "PrestadorServico.Municipio_ID", "2919207"},
        {"l2.xml", 0, "PrestadorServico.UF", "BA"},
        // "Normal" exactly is "2"; any other text, empty too, is "1".
        {"l1.xml", 0, "OptanteSimplesNacional", "2"},
        {"l1.xml", 1, "OptanteSimplesNacional", "1"},
        {"l1.xml", 2, "OptanteSimplesNacional", "1"},
        {"l2.xml", 0, "OptanteSimplesNacional", "1"},
        // Only "SIM" is withheld; the kind keeps the document's text.
        {"l1.xml", 0, "ISS_Retido", "1"},
        {"l1.xml", 0, "Tipo_ISS_Retido", "SIM"},
        {"l1.xml", 0, "Servicos[0].ISS_Retido", "1"},
        {"l1.xml", 1, "ISS_Retido", "2"},
        {"l1.xml", 1, "Tipo_ISS_Retido", "NAO"},
        {"l2.xml", 0, "ISS_Retido", "2"},
        {"l2.xml", 0, "Tipo_ISS_Retido", "sim"},
        {"l2.xml", 0, "Servicos[0].ISS_Retido", "2"},
        // The retained ISS is the ISS, whether retained or not.
        {"l1.xml", 1, "ValorISS_Retido", "4.0000"},
        {"l1.xml", 1, "Servicos[0].ValorISS_Retido", "4.0000"},
        // Without a service group: no line, no amounts, no withholding.
        {"l1.xml", 2, "Servicos.count", "0"},
        {"l1.xml", 2, "Valor_Servicos", "0.0000"},
        {"l1.xml", 2, "ValorISS", "0.0000"},
        {"l1.xml", 2, "ISS_Retido", ""},
        {"l1.xml", 2, "Tipo_ISS_Retido", ""},
        // An issuing body of any content gives the municipality's two lines.
        {"l1.xml", 0, "OrgaoGerador.count", "2"},
        {"l1.xml", 0, "OrgaoGerador[0]", "2919207"},
        {"l1.xml", 0, "OrgaoGerador[1]", "BA"},
        {"l1.xml", 1, "OrgaoGerador.count", "0"},
        // A blank CNPJ takes the CPF, padded to 11 digits.
        {"l1.xml", 1, "TomadorServico.CPF_CNPJ", "00012345678"},
        // A taker name that holds an element: what was read before stays,
        // the rest is empty, and the note keeps its line.
        {"l4.xml", 0, "TomadorServico.CPF_CNPJ", "98765432000110"},
        {"l4.xml", 0, "TomadorServico.InscricaoMunicipal", "112233"},
        {"l4.xml", 0, "TomadorServico.InscricaoEstadual", "5544"},
        {"l4.xml", 0, "TomadorServico.RazaoSocial", ""},
        {"l4.xml", 0, "TomadorServico.Municipio", ""},
        {"l4.xml", 0, "TomadorServico.Municipio_ID", "0"},
        {"l4.xml", 0, "TomadorServico.UF", ""},
        {"l4.xml", 0, "Servicos.count", "1"},
        {"l4.xml", 0, "Servicos[0].Valor_Servico", "150.0000"},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(QStringLiteral("%1 nota %2 %3").arg(l.arquivo).arg(l.nota).arg(l.campo).toStdString());
        TLayoutXML_Base parser;
        ler(parser, (QByteArray("lauro/") + l.arquivo).constData(), kLauro);
        ASSERT_LT(l.nota, static_cast<int>(parser.Notas.size()));
        EXPECT_EQ(campo(parser.Notas[l.nota], QString::fromUtf8(l.campo)), QString::fromUtf8(l.esperado));
    }
}

// The taker block of L4 shows the note and what the taker had.
TEST(NfseLauroFreitas, TakerBlockShowsWhatWasRead)
{
    TLayoutXML_Base parser;
    ler(parser, "lauro/l4.xml", kLauro);
    ASSERT_EQ(parser.ErrosSerializacao.size(), 16);
    EXPECT_EQ(parser.ErrosSerializacao.mid(0, 6),
              QStringList({"=============< Erro XML, leitura de dados Tomados Serviço >===================",
                           "Chave NFSe                       : LF4001TM", "NFSe_ID                          : 4001",
                           "Inscrição Municipal              : 112233", "Inscrição Estadual               : 5544",
                           "Razão Social                     :"}));
}

// A second note that cannot be read ends the file: the first note stays
// and the error block tells why.
TEST(NfseLauroFreitas, BadInputEndsTheFileAfterTheNotesBefore)
{
    const QByteArray boa = "<Nfse><Numero>1</Numero><CodigoVerificacao>BOA</CodigoVerificacao>"
                           "<DataEmissao>2024-03-05</DataEmissao><NaturezaOperacao>1</NaturezaOperacao>"
                           "<Status>Normal</Status></Nfse>";
    const QByteArray cabeca = "<Numero>2</Numero><CodigoVerificacao>RUIM</CodigoVerificacao>"
                              "<NaturezaOperacao>1</NaturezaOperacao><Status>Normal</Status>";
    struct Caso {
        const char* nome;
        QByteArray nota;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"sem_status", "<Nfse>" + cabeca.left(cabeca.indexOf("<Status>")) + "<DataEmissao>2024-03-05</DataEmissao></Nfse>",
         "Falta o elemento \"Status\" da nota \"Nfse\""},
        {"prestador_vazio", "<Nfse>" + cabeca + "<DataEmissao>2024-03-05</DataEmissao><PrestadorServico/></Nfse>",
         "O elemento \"PrestadorServico\" não tem elementos"},
        {"tomador_vazio", "<Nfse>" + cabeca + "<DataEmissao>2024-03-05</DataEmissao><TomadorServico> </TomadorServico></Nfse>",
         "O elemento \"TomadorServico\" não tem elementos"},
        {"servico_vazio", "<Nfse>" + cabeca + "<DataEmissao>2024-03-05</DataEmissao><Servico/></Nfse>",
         "O elemento \"Servico\" não tem elementos"},
        {"data", "<Nfse>" + cabeca + "<DataEmissao>05/03/2024</DataEmissao></Nfse>",
         "\"05/03/2024\" não é uma data no formato aaaa-mm-dd."},
        {"cnpj_sem_digito",
         "<Nfse>" + cabeca +
             "<DataEmissao>2024-03-05</DataEmissao><TomadorServico><Id><cpfCnpj><Cnpj>ISENTO</Cnpj></cpfCnpj></Id>"
             "</TomadorServico></Nfse>",
         "\"ISENTO\" não é um CPF ou CNPJ: não tem algarismos."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLayoutXML_Base parser;
        parser.LayoutXML = kLauro;
        parser.ArquivoXML = fiscal::test::writeTempFile(QStringLiteral("lauro_%1.xml").arg(c.nome),
                                                        "<ListaNfse>" + boa + c.nota + boa + "</ListaNfse>");
        parser.LoadXML();
        parser.SerializaNFSe();
        EXPECT_EQ(chaves(parser), QStringList({"BOA"}));
        ASSERT_GE(parser.ErrosSerializacao.size(), 3);
        EXPECT_EQ(parser.ErrosSerializacao[0], kErroNaoIdentificado);
        EXPECT_TRUE(parser.ErrosSerializacao[1].contains(QString::fromUtf8(c.mensagem)))
            << parser.ErrosSerializacao[1].toStdString();
        EXPECT_FALSE(parser.ErrosSerializacao.join(u'\n').contains(QStringLiteral("Tomados Serviço")));
    }
}
