// The reading of the notes of Conde, through the program's own table of
// layout readings, and the table itself over every layout.

#include "nfse_campos.h"

using namespace fiscal::nfse;
using namespace fiscal::nfse::teste;

namespace {

constexpr auto kConde = TLayoutMunicipios::tpConde;

}  // namespace

// Every field of the four notes of K1, each with its one line, against its
// golden file.
TEST(NfseConde, K1FieldByField)
{
    TLayoutXML_Base parser;
    parser.ServicoPadrao_ID = 99;
    ler(parser, "conde/k1.xml", kConde);
    EXPECT_EQ(chaves(parser), QStringList({"CD0001KEY", "CD0002KEY", "CD0003KEY", "CD0004KEY"}));
    for (const TNFSe& n : parser.Notas) EXPECT_EQ(n.Servicos.size(), 1u) << n.Chave_NFSe.toStdString();
    EXPECT_TRUE(parser.ErrosSerializacao.isEmpty());
    fiscal::test::expectGolden(textoDasNotas(parser), QStringLiteral("nfse/conde/k1.notas"));
}

// The edge cases of the layout, one field of one note of K1 per row.
TEST(NfseConde, EdgeCasesFieldByField)
{
    struct Linha {
        int nota;
        const char* campo;
        const char* esperado;
    };
    const Linha linhas[] = {
        // Withheld only above zero, whatever the separator.
        {0, "ISS_Retido", "2"},  // '0,00'
        {0, "Tipo_ISS_Retido", "N"},
        {0, "Servicos[0].ISS_Retido", "2"},
        {1, "ISS_Retido", "2"},  // '0.00'
        {1, "Tipo_ISS_Retido", "N"},
        {2, "ISS_Retido", "2"},  // ''
        {2, "Tipo_ISS_Retido", "N"},
        {3, "ISS_Retido", "1"},  // '12.50'
        {3, "Tipo_ISS_Retido", "S"},
        {3, "Servicos[0].ISS_Retido", "1"},
        {3, "ValorISS_Retido", "12.5000"},
        {3, "Servicos[0].ValorISS_Retido", "12.5000"},
        // The provider is of Conde whatever its city says.
        {0, "PrestadorServico.Municipio_ID", "2908606"},
        {0, "PrestadorServico.Municipio", "Salvador"},
        {1, "PrestadorServico.Municipio_ID", "2908606"},
        {2, "PrestadorServico.Municipio_ID", "2908606"},
        // One name, cut to each width.
        {0, "PrestadorServico.RazaoSocial", "Cooperativa dos Pescadores e Marisqueiras do Litoral Norte d"},
        {0, "PrestadorServico.Fantasia", "Cooperativa dos Pescadores e Marisqueira"},
        // The taker's state is the municipality's first two letters only
        // when they name a state.
        {0, "TomadorServico.Municipio", "CONDE"},
        {0, "TomadorServico.UF", ""},
        {1, "TomadorServico.UF", "BA"},
        {2, "TomadorServico.UF", ""},
        {3, "TomadorServico.UF", ""},
        // The note number: 15 characters give 0.
        {0, "NFSe_ID", "1234"},
        {1, "NFSe_ID", "0"},
        {1, "Servicos[0].NFSe_ID", "0"},
        {0, "DataEmissao", "2024-03-05"},
        // A note without a service code still has its line.
        {2, "Servicos.count", "1"},
        {2, "Servicos[0].Servico_ID", ""},
        {2, "Servicos[0].Servico", "Passeio de barco"},
        // Missing parties read as empty, with the empty tax number.
        {2, "PrestadorServico.CPF_CNPJ", "00000000000"},
        {3, "TomadorServico.CPF_CNPJ", "12345678909"},
    };
    TLayoutXML_Base parser;
    ler(parser, "conde/k1.xml", kConde);
    ASSERT_EQ(parser.Notas.size(), 4u);
    for (const Linha& l : linhas) {
        SCOPED_TRACE(QStringLiteral("nota %1 %2").arg(l.nota).arg(l.campo).toStdString());
        EXPECT_EQ(campo(parser.Notas[l.nota], QString::fromUtf8(l.campo)), QString::fromUtf8(l.esperado));
    }
}

// A note that cannot be read ends the file: the notes before stay, the one
// being read is not kept, and the error block tells why.
TEST(NfseConde, BadInputEndsTheFileAfterTheNotesBefore)
{
    const QByteArray boa = "<NotaFiscal><IDNotaFiscal>BOA</IDNotaFiscal><DtEmissao>2024-03-05</DtEmissao></NotaFiscal>";
    struct Caso {
        const char* nome;
        QByteArray nota;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"data", "<NotaFiscal><IDNotaFiscal>RUIM</IDNotaFiscal><DtEmissao>05/03/2024</DtEmissao></NotaFiscal>",
         "\"05/03/2024\" não é uma data no formato aaaa-mm-dd."},
        {"cnpj", "<NotaFiscal><IDNotaFiscal>RUIM</IDNotaFiscal><CNPJCPF>ISENTO</CNPJCPF></NotaFiscal>",
         "\"ISENTO\" não é um CPF ou CNPJ: não tem algarismos."},
        {"cnpj_tomador", "<NotaFiscal><IDNotaFiscal>RUIM</IDNotaFiscal><CNPJCPFTomador>-</CNPJCPFTomador></NotaFiscal>",
         "\"-\" não é um CPF ou CNPJ: não tem algarismos."},
        {"elemento", "<NotaFiscal><IDNotaFiscal>RUIM</IDNotaFiscal><RazaoNome><b>X</b></RazaoNome></NotaFiscal>", "RazaoNome"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLayoutXML_Base parser;
        parser.LayoutXML = kConde;
        parser.ArquivoXML = fiscal::test::writeTempFile(QStringLiteral("conde_%1.xml").arg(c.nome),
                                                        "<NotasFiscais>" + boa + c.nota + boa + "</NotasFiscais>");
        parser.LoadXML();
        parser.SerializaNFSe();
        EXPECT_EQ(chaves(parser), QStringList({"BOA"}));
        ASSERT_GE(parser.ErrosSerializacao.size(), 3);
        EXPECT_EQ(parser.ErrosSerializacao[0], QStringLiteral("=============< Erro Não Identificado >==================="));
        EXPECT_TRUE(parser.ErrosSerializacao[1].contains(QString::fromUtf8(c.mensagem)))
            << parser.ErrosSerializacao[1].toStdString();
        EXPECT_EQ(parser.ErrosSerializacao[2], QStringLiteral("Chave NFSe                       : RUIM"));
    }
}

// Every layout of the list has its reading: a file of any of them is read,
// never refused as a layout this program does not read.
TEST(NfseLayouts, EveryLayoutHasItsReading)
{
    const TabelaPassos& passos = tabelaPassos();
    for (int i = 0; i < kQuantidadeLayouts; ++i) {
        const auto layout = static_cast<TLayoutMunicipios>(i);
        SCOPED_TRACE(nomeLayout(layout).toStdString());
        ASSERT_TRUE(static_cast<bool>(passos[static_cast<std::size_t>(i)]));
        EXPECT_NE(passos[static_cast<std::size_t>(i)](), nullptr);
    }
}
