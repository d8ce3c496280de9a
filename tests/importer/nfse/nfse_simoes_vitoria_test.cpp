// The readings of the notes of Simões Filho and Vitória da Conquista,
// through the program's own table of layout readings.

#include "nfse_campos.h"

#include <QFile>

using namespace fiscal::nfse;
using namespace fiscal::nfse::teste;

namespace {

constexpr auto kSimoes = TLayoutMunicipios::tpSimoesFilhos;
constexpr auto kConquista = TLayoutMunicipios::tpVitoriaConquista;

QByteArray conteudo(const char* name)
{
    QFile f(fixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Reads a fixture changed by the test, as a file of its own.
void lerAlterado(TLayoutXML_Base& parser, const char* origem, const QByteArray& de, const QByteArray& para,
                 const char* nome, TLayoutMunicipios layout)
{
    QByteArray xml = conteudo(origem);
    ASSERT_TRUE(xml.contains(de)) << nome;
    xml.replace(de, para);
    parser.LayoutXML = layout;
    parser.ArquivoXML = fiscal::test::writeTempFile(QString::fromLatin1(nome), xml);
    parser.LoadXML();
    parser.SerializaNFSe();
}

}  // namespace

// The edge cases of both layouts, one field of one note per row.
TEST(NfseSimoesVitoria, EdgeCasesFieldByField)
{
    struct Linha {
        const char* arquivo;
        int nota;
        const char* campo;
        const char* esperado;
    };
    const Linha linhas[] = {
        // Simões Filho. A note without "Servicos" (nor "Valores") still has
        // one line, empty and zero.
        {"sf1.xml", 0, "Servicos.count", "1"},
        {"sf1.xml", 0, "Servicos[0].NFSe_ID", "101"},
        {"sf1.xml", 0, "Servicos[0].Chave_NFSe", "SF0001"},
        {"sf1.xml", 0, "Servicos[0].Servico_ID", ""},
        {"sf1.xml", 0, "Servicos[0].Servico", ""},
        {"sf1.xml", 0, "Servicos[0].Unidade", ""},
        {"sf1.xml", 0, "Servicos[0].Valor_Servico", "0.0000"},
        {"sf1.xml", 0, "Servicos[0].ValorISS", "0.0000"},
        {"sf1.xml", 0, "Servicos[0].BaseCalculo", "0.0000"},
        {"sf1.xml", 0, "Servicos[0].ValorINSS", "0.0000"},
        {"sf1.xml", 0, "Valor_Servicos", "0.0000"},
        // The header; the nature of the operation is the special regime.
        {"sf1.xml", 0, "Chave_NFSe", "SF0001"},
        {"sf1.xml", 0, "NFSe_ID", "101"},
        {"sf1.xml", 0, "DataEmissao", "2026-02-03"},
        {"sf1.xml", 0, "Serie", "A"},
        {"sf1.xml", 0, "NaturezaOperacao", "6"},
        {"sf1.xml", 0, "RegimeEspecialTributacao", "6"},
        {"sf1.xml", 1, "NaturezaOperacao", "1"},
        {"sf1.xml", 1, "RegimeEspecialTributacao", "1"},
        {"sf1.xml", 2, "NaturezaOperacao", "3"},
        {"sf1.xml", 2, "RegimeEspecialTributacao", "3"},
        {"sf1.xml", 0, "OptanteSimplesNacional", "1"},
        {"sf1.xml", 0, "IncentivadorCultural", "2"},
        {"sf1.xml", 0, "LayoutNF", "Simões Filho"},
        // Parties: the street is its kind and its name; codes are numbers.
        {"sf1.xml", 0, "PrestadorServico.Endereco", "Rodovia BA-093 Via Parafuso Trecho Industrial Centro Industr"},
        {"sf1.xml", 0, "PrestadorServico.Municipio_ID", "2930709"},
        {"sf1.xml", 0, "PrestadorServico.Compelmento", "Galpão 4"},
        {"sf1.xml", 0, "PrestadorServico.CPF_CNPJ", "12345678000195"},
        {"sf1.xml", 0, "PrestadorServico.Prestador_ID", "0"},
        {"sf1.xml", 0, "TomadorServico.Endereco", "Rua do Cobre"},
        {"sf1.xml", 0, "TomadorServico.Municipio_ID", "2905701"},
        {"sf1.xml", 0, "TomadorServico.Municipio", "Camaçari"},
        {"sf1.xml", 2, "TomadorServico.Municipio_ID", "2906501"},
        {"sf1.xml", 2, "PrestadorServico.Endereco", " "},
        // Two "Servicos": two lines, the note's ISS values are the second's.
        {"sf1.xml", 1, "Servicos.count", "2"},
        {"sf1.xml", 1, "ValorISS_Retido", "60.0000"},
        {"sf1.xml", 1, "ValorIssqn", "60.0000"},
        {"sf1.xml", 1, "ValorDesconto", "10.0000"},
        {"sf1.xml", 1, "BaseCalculo", "2000.0000"},
        {"sf1.xml", 1, "Aliquota", "3.0000"},
        {"sf1.xml", 1, "Servicos[0].BaseCalculo", "1000.0000"},
        {"sf1.xml", 1, "Servicos[0].ValorTotalServico", "1000.0000"},
        {"sf1.xml", 1, "Servicos[1].Servico", "Instalação de painel elétrico"},
        {"sf1.xml", 1, "Servicos[1].Quantidade", "8.0000"},
        {"sf1.xml", 1, "Servicos[1].Unidade", "HR"},
        // Its "Valores" comes first: the lines take its ISS and services
        // value, and none of its retentions.
        {"sf1.xml", 1, "ValorISS", "150.0000"},
        {"sf1.xml", 1, "Valor_Servicos", "3000.0000"},
        {"sf1.xml", 1, "ValorINSS", "330.0000"},
        {"sf1.xml", 1, "ValorTotalServico", "1000.0000"},  // the first "Servicos", looked up before the walk
        {"sf1.xml", 1, "Servicos[0].ValorISS", "150.0000"},
        {"sf1.xml", 1, "Servicos[1].Valor_Servico", "3000.0000"},
        {"sf1.xml", 1, "Servicos[0].ValorINSS", "0.0000"},
        {"sf1.xml", 1, "Servicos[1].ValorINSS", "0.0000"},
        {"sf1.xml", 1, "Servicos[1].ValorLiquido", "0.0000"},
        // "Valores" after "Servicos": its retentions on the line too, while
        // the line's ISS and services value came from the group looked up
        // before the walk (the same one here).
        {"sf1.xml", 2, "Servicos.count", "1"},
        {"sf1.xml", 2, "Servicos[0].ValorINSS", "88.0000"},
        {"sf1.xml", 2, "Servicos[0].ValorPIS", "5.2000"},
        {"sf1.xml", 2, "Servicos[0].ValorCofins", "24.0000"},
        {"sf1.xml", 2, "Servicos[0].ValorCSLL", "8.0000"},
        {"sf1.xml", 2, "Servicos[0].ValorIR", "12.0000"},
        {"sf1.xml", 2, "Servicos[0].ValorLiquido", "662.8000"},
        {"sf1.xml", 2, "Servicos[0].ValorTotalDeducoes", "15.0000"},
        {"sf1.xml", 2, "Servicos[0].ValorOutrasRetencoes", "7.5000"},
        {"sf1.xml", 2, "Servicos[0].ValorISS", "40.0000"},
        {"sf1.xml", 2, "Servicos[0].Valor_Servico", "800.0000"},
        {"sf1.xml", 2, "Servicos[0].Quantidade", "2.5000"},
        {"sf1.xml", 2, "ValorOutrasRetencoes", "7.5000"},
        {"sf1.xml", 2, "ValorTotalServico", "800.0000"},
        {"sf1.xml", 2, "ValorLiquido", "662.8000"},
        // "IssRetido": 1 is "SIM", empty and 2 are "NÃO".
        {"sf1.xml", 0, "ISS_Retido", ""},
        {"sf1.xml", 0, "Tipo_ISS_Retido", "NÃO"},
        {"sf1.xml", 1, "ISS_Retido", "1"},
        {"sf1.xml", 1, "Tipo_ISS_Retido", "SIM"},
        {"sf1.xml", 1, "Servicos[1].ISS_Retido", "1"},
        {"sf1.xml", 2, "Tipo_ISS_Retido", "NÃO"},
        {"sf1.xml", 2, "OrgaoGerador.count", "0"},

        // Vitória da Conquista. The good note, by position.
        {"v1.xml", 0, "NFSe_ID", "451"},
        {"v1.xml", 0, "Chave_NFSe", "VC451XQ"},
        {"v1.xml", 0, "DataEmissao", "2026-03-05"},
        {"v1.xml", 0, "NaturezaOperacao", "1"},
        {"v1.xml", 0, "RegimeEspecialTributacao", "4"},
        {"v1.xml", 0, "OptanteSimplesNacional", "2"},
        {"v1.xml", 0, "IncentivadorCultural", "2"},
        {"v1.xml", 0, "Serie", "A"},
        {"v1.xml", 0, "LayoutNF", "Vitória da Conquista"},
        {"v1.xml", 0, "PrestadorServico.CPF_CNPJ", "33444555000166"},
        {"v1.xml", 0, "PrestadorServico.RazaoSocial", "Laboratório Sudoeste Análises Clínicas e Ambientais Limitada"},
        {"v1.xml", 0, "PrestadorServico.UF", "BA"},
        {"v1.xml", 0, "PrestadorServico.Endereco", "Avenida Olívia Flores"},
        // The provider's municipality is read, as the taker's.
        {"v1.xml", 0, "PrestadorServico.Municipio_ID", "2933307"},
        {"v1.xml", 0, "TomadorServico.Municipio_ID", "2933307"},
        {"v1.xml", 0, "TomadorServico.CPF_CNPJ", "44555666000177"},
        {"v1.xml", 0, "TomadorServico.InscricaoMunicipal", "9902"},
        {"v1.xml", 0, "TomadorServico.Compelmento", ""},
        // One "ns2:Servico": one line, with V its first child.
        {"v1.xml", 0, "Servicos.count", "1"},
        {"v1.xml", 0, "ISS_Retido", "1"},
        {"v1.xml", 0, "Tipo_ISS_Retido", "SIM"},
        {"v1.xml", 0, "ValorISS", "24.0000"},
        {"v1.xml", 0, "BaseCalculo", "1200.0000"},
        {"v1.xml", 0, "Aliquota", "2.0000"},
        {"v1.xml", 0, "ValorLiquido", "970.2000"},
        {"v1.xml", 0, "Valor_Servicos", "1200.0000"},
        {"v1.xml", 0, "ValorTotalServico", "1200.0000"},
        {"v1.xml", 0, "ValorINSS", "132.0000"},
        {"v1.xml", 0, "Servicos[0].Servico_ID", "0402"},
        {"v1.xml", 0, "Servicos[0].Servico", "Análises clínicas"},
        {"v1.xml", 0, "Servicos[0].BaseCalculo", "1150.0000"},
        {"v1.xml", 0, "Servicos[0].Valor_Servico", "1200.0000"},
        {"v1.xml", 0, "Servicos[0].Quantidade", "3.0000"},
        {"v1.xml", 0, "Servicos[0].ValorDesconto", "50.0000"},
        {"v1.xml", 0, "Servicos[0].ValorPIS", "7.8000"},
        {"v1.xml", 0, "Servicos[0].ValorLiquido", "970.2000"},
        {"v1.xml", 0, "Servicos[0].ISS_Retido", "1"},
        // The note behind the skipped one: no "Servico", so no line, zero
        // values and "NÃO"; the CPF as written; a provider city that is no
        // code gives 0.
        {"v1.xml", 1, "NFSe_ID", "452"},
        {"v1.xml", 1, "Servicos.count", "0"},
        {"v1.xml", 1, "ValorISS", "0.0000"},
        {"v1.xml", 1, "ValorISS_Retido", "0.0000"},
        {"v1.xml", 1, "BaseCalculo", "0.0000"},
        {"v1.xml", 1, "Valor_Servicos", "0.0000"},
        {"v1.xml", 1, "ISS_Retido", ""},
        {"v1.xml", 1, "Tipo_ISS_Retido", "NÃO"},
        {"v1.xml", 1, "TomadorServico.CPF_CNPJ", "123.456.789-09"},
        {"v1.xml", 1, "TomadorServico.Municipio_ID", "2933307"},
        {"v1.xml", 1, "PrestadorServico.Municipio_ID", "0"},
        {"v1.xml", 1, "RegimeEspecialTributacao", ""},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(std::string(l.arquivo) + " nota " + std::to_string(l.nota) + " " + l.campo);
        TLayoutXML_Base parser;
        const bool simoes = l.arquivo[0] == 's';
        ler(parser, (std::string("simoes_vitoria/") + l.arquivo).c_str(), simoes ? kSimoes : kConquista);
        ASSERT_LT(static_cast<std::size_t>(l.nota), parser.Notas.size());
        EXPECT_EQ(campo(parser.Notas[static_cast<std::size_t>(l.nota)], QString::fromUtf8(l.campo)).toStdString(),
                  l.esperado);
    }
}

// "IssRetido" of the note with two services, changed: only "1" is "SIM".
TEST(NfseSimoesVitoria, OnlyIssRetidoOneIsWithheld)
{
    const std::pair<const char*, const char*> casos[] = {
        {"<IssRetido>1</IssRetido>", "SIM"}, {"<IssRetido>2</IssRetido>", "NÃO"}, {"<IssRetido></IssRetido>", "NÃO"},
        {"<IssRetido>sim</IssRetido>", "NÃO"}, {"<IssRetido> 1</IssRetido>", "NÃO"}, {"", "NÃO"},
    };
    int n = 0;
    for (const auto& [elemento, esperado] : casos) {
        SCOPED_TRACE(elemento);
        TLayoutXML_Base parser;
        lerAlterado(parser, "simoes_vitoria/sf1.xml", "    <IssRetido>1</IssRetido>\n", QByteArray("    ") + elemento + "\n",
                    (std::string("iss") + std::to_string(++n) + ".xml").c_str(), kSimoes);
        ASSERT_EQ(parser.Notas.size(), 3u);
        EXPECT_EQ(parser.Notas[1].Tipo_ISS_Retido, QString::fromUtf8(esperado));
        EXPECT_EQ(parser.Notas[1].Servicos[0].ISS_Retido, parser.Notas[1].ISS_Retido);
    }
}

// The note whose first child is no "IdentificacaoNfse" is logged with an
// empty key and number 0, and the reading goes on.
TEST(NfseSimoesVitoria, ANoteOfAnotherShapeIsLoggedAndSkipped)
{
    TLayoutXML_Base parser;
    ler(parser, "simoes_vitoria/v1.xml", kConquista);
    EXPECT_EQ(chaves(parser), QStringList({"VC451XQ", "VC452PZ"}));
    const QStringList esperado = {
        "=============< Erro de Layout >===================",
        "Situação             : Nota com layout fora do padrão",
        "Chave NFSe           :",
        "NFSe_ID              : 0",
    };
    EXPECT_EQ(parser.ErrosSerializacao, esperado);
}

// Bad input ends the reading of the file: the notes before stay, the note
// being read is dropped and one "Erro Não Identificado" block says why.
TEST(NfseSimoesVitoria, BadInputEndsTheFileAndKeepsTheNotesBefore)
{
    struct Caso {
        const char* nome;
        const char* origem;
        TLayoutMunicipios layout;
        const char* de;  // empty: the fixture as it is
        const char* para;
        QStringList chaves;
        const char* erro;  // %1: the file's path
        const char* chave;
        const char* numero;
    };
    const Caso casos[] = {
        {"sf2.xml", "simoes_vitoria/sf2.xml", kSimoes, "", "", {"SF0001"},
         "O código de município \"\" do elemento \"CodigoMunicipio\" em \"Endereco\" (arquivo \"%1\", linha 88) não é um número inteiro.",
         "SF0002", "102"},
        {"sf_codigo.xml", "simoes_vitoria/sf1.xml", kSimoes, "<CodigoMunicipio>2930709</CodigoMunicipio>\n        <Uf>",
         "<CodigoMunicipio>29307O9</CodigoMunicipio>\n        <Uf>", {"SF0001"},
         "O código de município \"29307O9\" do elemento \"CodigoMunicipio\" em \"Endereco\" (arquivo \"%1\", linha 78) não é um número "
         "inteiro.",
         "SF0002", "102"},
        {"sf_data.xml", "simoes_vitoria/sf1.xml", kSimoes, "2026-02-17", "17/02/2026", {"SF0001", "SF0002"},
         "\"17/02/2026\" não é uma data no formato aaaa-mm-dd.", "SF0003", "103"},
        {"v2.xml", "simoes_vitoria/v2.xml", kConquista, "", "", {},
         "Falta o elemento filho 10 do elemento \"ns2:Nfse\" (arquivo \"%1\", linha 3), que tem 10 elementos filhos.",
         "VC451XQ", "451"},
        {"v_servico.xml", "simoes_vitoria/v1.xml", kConquista, "<OutrasInformacoes/>",
         "<OutrasInformacoes/>\n    <Servico/>", {"VC451XQ"}, "", "VC452PZ", "452"},
        {"v_data.xml", "simoes_vitoria/v1.xml", kConquista, "2026-03-07", "2026-13-07", {"VC451XQ"}, "", "VC452PZ",
         "452"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLayoutXML_Base parser;
        if (*c.de) {
            lerAlterado(parser, c.origem, c.de, c.para, c.nome, c.layout);
        } else {
            ler(parser, c.origem, c.layout);
        }
        EXPECT_EQ(chaves(parser), c.chaves);
        // The skipped note of V1 leaves its block before.
        const int inicio = c.origem == std::string("simoes_vitoria/v1.xml") ? 4 : 0;
        ASSERT_EQ(parser.ErrosSerializacao.size(), inicio + 15) << parser.ErrosSerializacao.join(u'\n').toStdString();
        EXPECT_EQ(parser.ErrosSerializacao[inicio], "=============< Erro Não Identificado >===================");
        QString erro = QString::fromUtf8(c.erro);
        if (erro.contains(QLatin1String("%1"))) erro = erro.arg(parser.ArquivoXML);
        if (*c.erro)
            EXPECT_EQ(parser.ErrosSerializacao[inicio + 1].toStdString(),
                      ("Erro                             : " + erro).toStdString());
        else
            EXPECT_NE(parser.ErrosSerializacao[inicio + 1], "Erro                             :");
        EXPECT_EQ(parser.ErrosSerializacao[inicio + 2], "Chave NFSe                       : " + QString::fromUtf8(c.chave));
        EXPECT_EQ(parser.ErrosSerializacao[inicio + 3], "NFSe_ID                          : " + QString::fromUtf8(c.numero));
    }
}
