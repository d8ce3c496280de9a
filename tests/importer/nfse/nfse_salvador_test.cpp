// The reading of the notes of Salvador, Feira de Santana and Belo Horizonte,
// through the program's own table of layout readings.

#include "nfse_campos.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <utility>
#include <vector>

using namespace fiscal::nfse;
using namespace fiscal::nfse::teste;
using fiscal::Currency;
using fiscal::test::money;

namespace {

constexpr auto kSalvador = TLayoutMunicipios::tpSalvador;
constexpr auto kFeira = TLayoutMunicipios::tpFeiraSantana;
constexpr auto kBH = TLayoutMunicipios::tpBeloHorizonte;

}  // namespace

// Every field of the notes of each layout, against golden files. A default
// service of the user does not change the service lines' item codes.
TEST(NfseSalvador, NotesOfEachLayoutFieldByField)
{
    struct Caso {
        const char* arquivo;
        TLayoutMunicipios layout;
        const char* golden;
    };
    const Caso casos[] = {
        {"salvador_s1.xml", kSalvador, "nfse/salvador_s1.notas"},
        {"salvador_s1_ruim.xml", kSalvador, "nfse/salvador_s1_ruim.notas"},
        {"salvador_s2.xml", kSalvador, "nfse/salvador_s2.notas"},
        {"feira_fs1.xml", kFeira, "nfse/feira_fs1.notas"},
        {"bh_b1.xml", kBH, "nfse/bh_b1.notas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        TLayoutXML_Base parser;
        parser.ServicoPadrao_ID = 99;
        ler(parser, c.arquivo, c.layout);
        fiscal::test::expectGolden(textoDasNotas(parser), QString::fromLatin1(c.golden));
    }
}

TEST(NfseSalvador, TwoSalvadorNotesWithTwoServicesAndACancellation)
{
    TLayoutXML_Base parser;
    ler(parser, "salvador_s1.xml", kSalvador);
    ASSERT_EQ(parser.Notas.size(), 2u);
    EXPECT_TRUE(parser.ErrosSerializacao.isEmpty());

    const TNFSe& n1 = parser.Notas[0];
    EXPECT_EQ(n1.NFSe_ID, 123);
    EXPECT_EQ(n1.Chave_NFSe, "ABCD1234");
    EXPECT_EQ(n1.Serie, "A");
    EXPECT_EQ(n1.DataEmissao, QDate(2023, 5, 17));
    EXPECT_EQ(n1.PrestadorServico.CPF_CNPJ, "11222333000181");
    EXPECT_FALSE(n1.Cancelamento);
    ASSERT_EQ(n1.Servicos.size(), 2u);
    // The note keeps the second service's values, after the ISS rule.
    EXPECT_EQ(n1.ISS_Retido, "1");
    EXPECT_EQ(n1.Tipo_ISS_Retido, "SIM");
    EXPECT_EQ(n1.ValorISS, money("12.50"));
    EXPECT_EQ(n1.ValorISS_Retido, money("12.50"));
    EXPECT_EQ(n1.Aliquota, money("5"));
    EXPECT_EQ(n1.Valor_Servicos, money("250"));
    EXPECT_EQ(n1.OrgaoGerador, QStringList({"2927408", "BA"}));
    EXPECT_EQ(n1.Servicos[0].ValorISS, money("50"));
    EXPECT_EQ(n1.Servicos[0].ValorISS_Retido, money("50"));
    EXPECT_EQ(n1.Servicos[1].ValorISS, money("12.50"));
    EXPECT_EQ(n1.Servicos[1].Chave_NFSe, "ABCD1234");
    EXPECT_EQ(n1.Servicos[1].NFSe_ID, 123);

    EXPECT_TRUE(parser.Notas[1].Cancelamento);
    EXPECT_EQ(parser.Notas[1].NFSe_ID, 124);
}

// Feira de Santana reads a file exactly as Salvador does; only the layout
// of the notes differs.
TEST(NfseSalvador, FeiraDeSantanaReadsLikeSalvador)
{
    TLayoutXML_Base salvador;
    ler(salvador, "salvador_s1.xml", kSalvador);
    TLayoutXML_Base feira;
    ler(feira, "salvador_s1.xml", kFeira);
    ASSERT_EQ(feira.Notas.size(), salvador.Notas.size());
    for (std::size_t i = 0; i < feira.Notas.size(); ++i) {
        EXPECT_EQ(feira.Notas[i].LayoutNF, kFeira);
        Campos a = campos(salvador.Notas[i]);
        Campos b = campos(feira.Notas[i]);
        a.erase(a.begin());  // LayoutNF
        b.erase(b.begin());
        EXPECT_EQ(a, b);
    }
}

// The Part's edge cases, one field of one note per row.
TEST(NfseSalvador, EdgeCasesFieldByField)
{
    struct Linha {
        const char* arquivo;
        TLayoutMunicipios layout;
        int nota;
        const char* campo;
        const char* esperado;
    };
    const Linha linhas[] = {
        // Cancelled only by the last child of the note element.
        {"salvador_s1.xml", kSalvador, 0, "Cancelamento", "false"},
        {"salvador_s1.xml", kSalvador, 1, "Cancelamento", "true"},
        {"cancelamento.xml", kSalvador, 0, "Cancelamento", "false"},
        {"cancelamento.xml", kSalvador, 1, "Cancelamento", "true"},
        {"bh_b1.xml", kBH, 2, "Cancelamento", "true"},
        {"bh_b1.xml", kBH, 1, "Cancelamento", "false"},
        // IssRetido 1, 2, empty, missing; and no service at all.
        {"iss_retido.xml", kSalvador, 0, "ISS_Retido", "1"},
        {"iss_retido.xml", kSalvador, 0, "Tipo_ISS_Retido", "SIM"},
        {"iss_retido.xml", kSalvador, 0, "Servicos[0].ISS_Retido", "1"},
        {"iss_retido.xml", kSalvador, 1, "Tipo_ISS_Retido", "NÃO"},
        {"iss_retido.xml", kSalvador, 1, "Servicos[0].ISS_Retido", "2"},
        {"iss_retido.xml", kSalvador, 2, "ISS_Retido", ""},
        {"iss_retido.xml", kSalvador, 2, "Tipo_ISS_Retido", "NÃO"},
        {"iss_retido.xml", kSalvador, 3, "ISS_Retido", ""},
        {"iss_retido.xml", kSalvador, 3, "Tipo_ISS_Retido", "NÃO"},
        {"iss_retido.xml", kSalvador, 4, "Tipo_ISS_Retido", ""},
        {"iss_retido.xml", kSalvador, 4, "Servicos.count", "0"},
        {"iss_retido.xml", kSalvador, 4, "Valor_Servicos", "0.0000"},
        // The rate: a fraction becomes a percent; a missing one is 0.
        {"salvador_s1.xml", kSalvador, 0, "Aliquota", "5.0000"},
        {"salvador_s1.xml", kSalvador, 0, "Servicos[1].Aliquota", "5.0000"},
        {"bh_b1.xml", kBH, 1, "Aliquota", "2.5000"},
        {"iss_retido.xml", kSalvador, 0, "Aliquota", "0.0000"},
        // The ISS rule, on the note and on its line.
        {"regra_iss.xml", kSalvador, 0, "ValorISS", "12.5000"},
        {"regra_iss.xml", kSalvador, 0, "ValorISS_Retido", "12.5000"},
        {"regra_iss.xml", kSalvador, 0, "Servicos[0].ValorISS", "12.5000"},
        {"regra_iss.xml", kSalvador, 0, "Servicos[0].ValorISS_Retido", "12.5000"},
        {"regra_iss.xml", kSalvador, 1, "ValorISS", "12.5000"},
        {"regra_iss.xml", kSalvador, 1, "ValorISS_Retido", "12.5000"},
        {"regra_iss.xml", kSalvador, 1, "Servicos[0].ValorISS", "12.5000"},
        {"regra_iss.xml", kSalvador, 1, "Servicos[0].ValorISS_Retido", "12.5000"},
        {"regra_iss.xml", kSalvador, 2, "ValorISS", "10.0000"},
        {"regra_iss.xml", kSalvador, 2, "ValorISS_Retido", "12.5000"},
        {"regra_iss.xml", kSalvador, 2, "Servicos[0].ValorISS", "10.0000"},
        {"regra_iss.xml", kSalvador, 2, "Servicos[0].ValorISS_Retido", "12.5000"},
        // The taker's tax number: Cpf when Cnpj is blank or missing, zeros
        // when there is neither.
        {"tomador_cpf.xml", kSalvador, 0, "TomadorServico.CPF_CNPJ", "12345678909"},
        {"tomador_cpf.xml", kSalvador, 1, "TomadorServico.CPF_CNPJ", "98765432100"},
        {"tomador_cpf.xml", kSalvador, 2, "TomadorServico.CPF_CNPJ", "00000000000"},
        {"tomador_cpf.xml", kSalvador, 2, "TomadorServico.InscricaoMunicipal", "5544"},
        {"bh_b1.xml", kBH, 3, "TomadorServico.CPF_CNPJ", "00000000000"},
        {"bh_b1.xml", kBH, 2, "TomadorServico.CPF_CNPJ", "11144477735"},
        // A note without its verification code keeps an empty key.
        {"sem_codigo_verificacao.xml", kSalvador, 0, "Chave_NFSe", ""},
        {"sem_codigo_verificacao.xml", kSalvador, 0, "NFSe_ID", "501"},
        {"sem_codigo_verificacao.xml", kSalvador, 0, "Servicos[0].Chave_NFSe", ""},
        // Party texts keep the first characters their field holds.
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.RazaoSocial",
         "Companhia Baiana de Serviços Gerais de Manutenção Predial e "},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Fantasia", "Manutenção Predial Baiana - Unidade Cent"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.InscricaoMunicipal", "IM-00012345678901234"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.InscricaoEstadual", "IE-00012345678901234"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Endereco",
         "Avenida Luís Viana Filho, Paralela, trecho entre o Centro Ad"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Numero", "S/N"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Compelmento", "Bloco B, sala 1203, fu"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Bairro", "Caminho das Árvores "},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Municipio", "São Sebastião do Passé e Regiã"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.UF", "BA"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.CEP", "41820-02"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Telefone", "+55 (71) 3333-"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Email",
         "atendimento.faturamento.servicos.prediais@companhiabaiana.co"},
        {"nome_longo.xml", kSalvador, 0, "PrestadorServico.Municipio_ID", "0"},  // "29274O8" is no number
        {"nome_longo.xml", kSalvador, 0, "TomadorServico.RazaoSocial",
         "Condomínio do Edifício Residencial Morada dos Coqueirais da "},
        // A taker that cannot be read keeps what came before the failure;
        // the note goes on with its services and its issuing body.
        {"tomador_razao_elemento.xml", kSalvador, 0, "TomadorServico.CPF_CNPJ", "44555666000172"},
        {"tomador_razao_elemento.xml", kSalvador, 0, "TomadorServico.InscricaoMunicipal", "778899"},
        {"tomador_razao_elemento.xml", kSalvador, 0, "TomadorServico.InscricaoEstadual", "ISENTO"},
        {"tomador_razao_elemento.xml", kSalvador, 0, "TomadorServico.RazaoSocial", ""},
        {"tomador_razao_elemento.xml", kSalvador, 0, "TomadorServico.Endereco", ""},
        {"tomador_razao_elemento.xml", kSalvador, 0, "TomadorServico.Municipio_ID", "0"},
        {"tomador_razao_elemento.xml", kSalvador, 0, "Servicos.count", "1"},
        {"tomador_razao_elemento.xml", kSalvador, 0, "Servicos[0].Servico", "Reparo de telhado"},
        {"tomador_razao_elemento.xml", kSalvador, 0, "Valor_Servicos", "80.0000"},
        {"tomador_razao_elemento.xml", kSalvador, 0, "OrgaoGerador[1]", "BA"},
        {"tomador_razao_elemento.xml", kSalvador, 1, "TomadorServico.RazaoSocial", "Oficina do Tomador"},
        // No issuing body: two empty lines, and the file is read on.
        {"sem_orgao.xml", kSalvador, 0, "OrgaoGerador.count", "2"},
        {"sem_orgao.xml", kSalvador, 0, "OrgaoGerador[0]", ""},
        {"sem_orgao.xml", kSalvador, 0, "OrgaoGerador[1]", ""},
        {"sem_orgao.xml", kSalvador, 1, "OrgaoGerador.count", "2"},
        {"sem_orgao.xml", kSalvador, 1, "OrgaoGerador[0]", ""},
        {"sem_orgao.xml", kSalvador, 2, "OrgaoGerador[0]", "2927408"},
        {"sem_orgao.xml", kSalvador, 2, "OrgaoGerador[1]", "BA"},
        // Note numbers of 15 characters: Belo Horizonte keeps the year.
        {"bh_b1.xml", kBH, 0, "NFSe_ID", "2015123"},
        {"bh_b1.xml", kBH, 3, "NFSe_ID", "9"},        // "000000000000009"
        {"bh_b1.xml", kBH, 4, "NFSe_ID", "0"},        // 20161234567 does not fit
        {"bh_b1.xml", kBH, 1, "NFSe_ID", "77"},
        {"numero_salvador.xml", kSalvador, 0, "NFSe_ID", "123"},
        {"numero_salvador.xml", kFeira, 0, "NFSe_ID", "123"},
        // Fixed values.
        {"iss_retido.xml", kSalvador, 4, "Serie", "A"},
        {"iss_retido.xml", kSalvador, 0, "Servicos[0].Unidade", "UND"},
        {"bh_b1.xml", kBH, 0, "LayoutNF", "Belo Horizonte"},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(std::string(l.arquivo) + " nota " + std::to_string(l.nota) + " " + l.campo);
        TLayoutXML_Base parser;
        ler(parser, l.arquivo, l.layout);
        ASSERT_LT(static_cast<std::size_t>(l.nota), parser.Notas.size());
        EXPECT_EQ(campo(parser.Notas[static_cast<std::size_t>(l.nota)], QString::fromUtf8(l.campo)),
                  QString::fromUtf8(l.esperado));
    }
}

TEST(NfseSalvador, NoteCountsOfTheFiles)
{
    struct Caso {
        const char* arquivo;
        TLayoutMunicipios layout;
        std::size_t notas;
        int linhasDeErro;
    };
    const Caso casos[] = {
        {"bh_b1.xml", kBH, 5, 0},
        {"sem_orgao.xml", kSalvador, 3, 0},
        {"iss_retido.xml", kSalvador, 5, 0},
        {"tomador_razao_elemento.xml", kSalvador, 2, 16},  // one taker block
        {"sem_codigo_verificacao.xml", kSalvador, 1, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        TLayoutXML_Base parser;
        ler(parser, c.arquivo, c.layout);
        EXPECT_EQ(parser.Notas.size(), c.notas);
        EXPECT_EQ(parser.ErrosSerializacao.size(), c.linhasDeErro);
    }
}

// A taker whose values cannot be read gets its own block, with what was
// read of it, and the note is kept.
TEST(NfseSalvador, TakerThatCannotBeReadIsLoggedAndTheNoteKept)
{
    TLayoutXML_Base parser;
    ler(parser, "tomador_razao_elemento.xml", kSalvador);
    EXPECT_EQ(chaves(parser), QStringList({"TOM-1", "TOM-2"}));
    const QStringList esperado = {
        "=============< Erro XML, leitura de dados Tomados Serviço >===================",
        "Chave NFSe                       : TOM-1",
        "NFSe_ID                          : 401",
        "Inscrição Municipal              : 778899",
        "Inscrição Estadual               : ISENTO",
        "Razão Social                     :",
        "Fantasia                         :",
        "Endereço                         :",
        "Numero                           :",
        "Complemento                      :",
        "Bairro                           :",
        "Municipio_ID                     : 0",
        "Municipio                        :",
        "UF                               :",
        "Telefone                         :",
        "Email                            :",
    };
    EXPECT_EQ(parser.ErrosSerializacao, esperado);
}

// Each of these ends the reading of the file: the notes before stay, the
// note being read is dropped, no later note is read, and one "Erro Não
// Identificado" block tells the error with the dropped note's values.
TEST(NfseSalvador, BadInputEndsTheFileAndKeepsTheNotesBefore)
{
    struct Caso {
        const char* arquivo;
        TLayoutMunicipios layout;
        QStringList mantidas;
        const char* erro;  // %1: the file's path
        const char* chave;
        const char* numero;
    };
    const Caso casos[] = {
        {"ruim_posicional.xml", kSalvador, {"BOA-11"},
         "Falta o elemento filho 0 do elemento \"Servico\" (arquivo \"%1\", linha 17), que não tem elementos filhos.",
         "RUIM-12", "12"},
        {"ruim_texto.xml", kSalvador, {"BOA-11"},
         "O elemento \"NaturezaOperacao\" contém outros elementos e não tem texto (arquivo \"%1\", linha 15).",
         "RUIM-12", "12"},
        {"ruim_numero.xml", kSalvador, {"BOA-11"},
         "O número de nota \"2023ABC000000012\" não é válido: \"ABC000000012\" não é um inteiro de 32 bits.", "", "0"},
        {"ruim_cnpj.xml", kSalvador, {"BOA-11"}, "\"isento\" não é um CPF ou CNPJ: não tem algarismos.", "RUIM-12",
         "12"},
        {"ruim_cpf_tomador.xml", kSalvador, {"BOA-11"}, "\"não informado\" não é um CPF ou CNPJ: não tem algarismos.",
         "RUIM-12", "12"},
        // A rate the money type cannot hold as a percent.
        {"ruim_aliquota.xml", kSalvador, {"BOA-11"},
         "A alíquota \"99999999999999\" está fora da faixa dos valores.", "RUIM-12", "12"},
        {"salvador_s1_ruim.xml", kSalvador, {"ABCD1234"}, "\"17/05/2023\" não é uma data no formato aaaa-mm-dd.",
         "EFGH5678", "124"},
        {"bh_ruim.xml", kBH, {"BH-21"},
         "Falta o elemento filho 0 do elemento \"Nfse\" (arquivo \"%1\", linha 10), que não tem elementos filhos.", "",
         "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        TLayoutXML_Base parser;
        ler(parser, c.arquivo, c.layout);
        EXPECT_EQ(chaves(parser), c.mantidas);
        ASSERT_EQ(parser.ErrosSerializacao.size(), 15);
        EXPECT_EQ(parser.ErrosSerializacao[0], "=============< Erro Não Identificado >===================");
        QString erro = QString::fromUtf8(c.erro);
        if (erro.contains(QLatin1String("%1"))) erro = erro.arg(parser.ArquivoXML);
        EXPECT_EQ(parser.ErrosSerializacao[1], "Erro                             : " + erro);
        EXPECT_EQ(parser.ErrosSerializacao[2],
                  ("Chave NFSe                       : " + QString::fromUtf8(c.chave)).trimmed());
        EXPECT_EQ(parser.ErrosSerializacao[3], "NFSe_ID                          : " + QString::fromUtf8(c.numero));
    }
}

// A second file appends its notes behind the first's, in both layouts.
TEST(NfseSalvador, ASecondFileAppendsItsNotes)
{
    TLayoutXML_Base parser;
    ler(parser, "salvador_s1.xml", kSalvador);
    ler(parser, "bh_b1.xml", kBH);
    ler(parser, "salvador_s2.xml", kSalvador);
    EXPECT_EQ(chaves(parser),
              QStringList({"ABCD1234", "EFGH5678", "BH15A", "BH77", "BH15C", "BH09", "BH16", "X7K2M9QP"}));
    EXPECT_EQ(parser.Notas[1].LayoutNF, kSalvador);
    EXPECT_EQ(parser.Notas[2].LayoutNF, kBH);
    EXPECT_TRUE(parser.ErrosSerializacao.isEmpty());
}

// A large file is read one note at a time instead of as a whole tree; the
// notes and the error blocks must be those of the whole tree, file by file
// (the good ones, those with a taker block and those a fault ends).
TEST(NfseSalvador, AFileReadNoteByNoteReadsAsTheWholeTree)
{
    const std::pair<const char*, TLayoutMunicipios> arquivos[] = {
        {"salvador_s1.xml", kSalvador},      {"salvador_s1_ruim.xml", kSalvador}, {"salvador_s2.xml", kSalvador},
        {"feira_fs1.xml", kFeira},           {"bh_b1.xml", kBH},                  {"bh_ruim.xml", kBH},
        {"cancelamento.xml", kSalvador},     {"duas_notas.xml", kSalvador},       {"regra_iss.xml", kSalvador},
        {"tomador_razao_elemento.xml", kSalvador}, {"ruim_posicional.xml", kSalvador},
        {"ruim_texto.xml", kSalvador},       {"ruim_numero.xml", kSalvador},      {"ruim_cnpj.xml", kSalvador},
        {"ruim_aliquota.xml", kSalvador},    {"lista_vazia.xml", kSalvador},      {"salvador_vazia.xml", kSalvador},
    };
    for (const auto& [arquivo, layout] : arquivos) {
        SCOPED_TRACE(arquivo);
        TLayoutXML_Base inteira;
        TLayoutXML_Base porPartes;
        porPartes.LimiteArvoreInteira = 0;
        QString erroInteira, erroPorPartes;
        try {
            ler(inteira, arquivo, layout);
        } catch (const std::exception& e) {
            erroInteira = QString::fromUtf8(e.what());
        }
        try {
            ler(porPartes, arquivo, layout);
        } catch (const std::exception& e) {
            erroPorPartes = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(erroPorPartes, erroInteira);
        EXPECT_EQ(porPartes.foraDoLeiaute(), inteira.foraDoLeiaute());
        // A file of another layout is refused before its notes are read.
        if (!inteira.foraDoLeiaute().isEmpty()) continue;
        EXPECT_EQ(textoDasNotas(porPartes), textoDasNotas(inteira));
        EXPECT_EQ(porPartes.ErrosSerializacao, inteira.ErrosSerializacao);
        EXPECT_FALSE(inteira.Notas.empty() && inteira.ErrosSerializacao.isEmpty() && erroInteira.isEmpty() &&
                     QLatin1String(arquivo) != QLatin1String("lista_vazia.xml") &&
                     QLatin1String(arquivo) != QLatin1String("salvador_vazia.xml"));
    }
    // A Belo Horizonte file read as Salvador is not of the layout either way.
    TLayoutXML_Base inteira;
    TLayoutXML_Base porPartes;
    porPartes.LimiteArvoreInteira = 0;
    inteira.LayoutXML = porPartes.LayoutXML = kSalvador;
    inteira.ArquivoXML = porPartes.ArquivoXML = fixture("bh_b1.xml");
    inteira.LoadXML();
    porPartes.LoadXML();
    EXPECT_FALSE(inteira.foraDoLeiaute().isEmpty());
    EXPECT_EQ(porPartes.foraDoLeiaute(), inteira.foraDoLeiaute());
}
