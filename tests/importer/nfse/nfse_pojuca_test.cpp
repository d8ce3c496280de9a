// The reading of the notes of Pojuca, through the program's own table of
// layout readings.

#include "nfse_campos.h"

#include <QFile>

using namespace fiscal::nfse;
using namespace fiscal::nfse::teste;

namespace {

constexpr auto kPojuca = TLayoutMunicipios::tpPojuca;

QByteArray conteudo(const char* name)
{
    QFile f(fixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

}  // namespace

// Every field of the two notes of P1, against its golden file: the list's
// trailing page element is no note, and each note is read once.
TEST(NfsePojuca, P1FieldByField)
{
    TLayoutXML_Base parser;
    parser.ServicoPadrao_ID = 99;
    ler(parser, "pojuca/p1.xml", kPojuca);
    EXPECT_EQ(chaves(parser), QStringList({"PJ101A7Q", "PJ102B3K"}));
    fiscal::test::expectGolden(textoDasNotas(parser), QStringLiteral("nfse/pojuca/p1.notas"));
}

// The notes of each file, by key, and how many error lines it leaves. A
// list of notes only keeps its last note.
TEST(NfsePojuca, NotesOfEachFile)
{
    struct Caso {
        const char* arquivo;
        QStringList chaves;
        int linhasDeErro;
    };
    const Caso casos[] = {
        {"pojuca/p1.xml", {"PJ101A7Q", "PJ102B3K"}, 0},
        {"pojuca/cancelada.xml", {"PJ201CAN", "PJ202VAL"}, 0},
        {"pojuca/sem_tomador.xml", {"PJ301SEM"}, 0},
        {"pojuca/tomador_sem_complemento.xml", {"PJ401TOM"}, 16},  // one taker block
        {"pojuca/prestador_cpf.xml", {"PJ501CPF"}, 0},
        {"pojuca/prestador_12.xml", {"PJ601DOZ"}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        TLayoutXML_Base parser;
        ler(parser, c.arquivo, kPojuca);
        EXPECT_EQ(chaves(parser), c.chaves);
        EXPECT_EQ(parser.ErrosSerializacao.size(), c.linhasDeErro) << parser.ErrosSerializacao.join(u'\n').toStdString();
    }
}

// The edge cases of the layout, one field of one note per row.
TEST(NfsePojuca, EdgeCasesFieldByField)
{
    struct Linha {
        const char* arquivo;
        int nota;
        const char* campo;
        const char* esperado;
    };
    const Linha linhas[] = {
        // Cancelled by a second child "NfseCancelamento"; one child is not.
        {"cancelada.xml", 0, "Cancelamento", "true"},
        {"cancelada.xml", 1, "Cancelamento", "false"},
        {"p1.xml", 0, "Cancelamento", "false"},
        // No taker: empty, id 0, and the note keeps its line.
        {"sem_tomador.xml", 0, "TomadorServico.Tomador_ID", "0"},
        {"sem_tomador.xml", 0, "TomadorServico.CPF_CNPJ", ""},
        {"sem_tomador.xml", 0, "TomadorServico.RazaoSocial", ""},
        {"sem_tomador.xml", 0, "TomadorServico.Endereco", ""},
        {"sem_tomador.xml", 0, "Servicos.count", "1"},
        {"sem_tomador.xml", 0, "OrgaoGerador.count", "0"},
        // A taker without "Complemento": what came before it stays.
        {"tomador_sem_complemento.xml", 0, "TomadorServico.InscricaoMunicipal", "9911"},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.CPF_CNPJ", "44555666000172"},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.RazaoSocial", "Fazenda Boa Vista Ltda"},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.Endereco", "Estrada do Catu"},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.Numero", "km 4"},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.Compelmento", ""},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.Bairro", ""},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.Municipio_ID", "0"},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.UF", ""},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.CEP", ""},
        {"tomador_sem_complemento.xml", 0, "TomadorServico.Telefone", ""},
        {"tomador_sem_complemento.xml", 0, "Servicos.count", "1"},
        {"tomador_sem_complemento.xml", 0, "Servicos[0].Servico", "Revisão de gerador"},
        {"tomador_sem_complemento.xml", 0, "Valor_Servicos", "300.0000"},
        // Tax numbers as the document writes them.
        {"prestador_cpf.xml", 0, "PrestadorServico.CPF_CNPJ", "12345678909"},
        {"prestador_12.xml", 0, "PrestadorServico.CPF_CNPJ", "123456789012"},
        {"p1.xml", 0, "TomadorServico.CPF_CNPJ", "11222333000181"},
        // "IssRetido" on the note and on its line.
        {"p1.xml", 0, "ISS_Retido", "1"},
        {"p1.xml", 0, "Tipo_ISS_Retido", "SIM"},
        {"p1.xml", 0, "Servicos[0].ISS_Retido", "SIM"},
        {"p1.xml", 1, "Tipo_ISS_Retido", "NÃO"},
        {"p1.xml", 1, "Servicos[0].ISS_Retido", "NÃO"},
        // Other values: the base when there is neither ISS nor deduction.
        {"p1.xml", 0, "Servicos[0].ValorISS", "12.5000"},
        {"p1.xml", 0, "Servicos[0].ValorOutras", "0.0000"},
        {"p1.xml", 1, "Servicos[0].ValorISS", "0.0000"},
        {"p1.xml", 1, "Servicos[0].ValorOutras", "1000.0000"},
        // Rates are percents already.
        {"p1.xml", 0, "Aliquota", "5.0000"},
        {"p1.xml", 0, "Servicos[0].Aliquota", "5.0000"},
        {"cancelada.xml", 0, "Aliquota", "2.0000"},
        // Where the note's values come from.
        {"p1.xml", 0, "OptanteSimplesNacional", "2"},
        {"p1.xml", 1, "OptanteSimplesNacional", "1"},
        {"p1.xml", 0, "ValorOutrasRetencoes", "0.0000"},
        {"p1.xml", 0, "Servicos[0].ValorOutrasRetencoes", "1.1000"},
        {"p1.xml", 0, "ValorISS_Retido", "12.5000"},
        {"p1.xml", 1, "ValorISS_Retido", "0.0000"},
        {"p1.xml", 0, "LayoutNF", "Pojuca"},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(std::string(l.arquivo) + " nota " + std::to_string(l.nota) + " " + l.campo);
        TLayoutXML_Base parser;
        ler(parser, (std::string("pojuca/") + l.arquivo).c_str(), kPojuca);
        ASSERT_LT(static_cast<std::size_t>(l.nota), parser.Notas.size());
        EXPECT_EQ(campo(parser.Notas[static_cast<std::size_t>(l.nota)], QString::fromUtf8(l.campo)),
                  QString::fromUtf8(l.esperado));
    }
}

// The taker's block shows what was read of the taker before its address
// fell short.
TEST(NfsePojuca, TakerWithoutComplementIsLoggedInItsOwnBlock)
{
    TLayoutXML_Base parser;
    ler(parser, "pojuca/tomador_sem_complemento.xml", kPojuca);
    const QStringList esperado = {
        "=============< Erro XML, leitura de dados Tomados Serviço >===================",
        "Chave NFSe                       : PJ401TOM",
        "NFSe_ID                          : 401",
        "Inscrição Municipal              : 9911",
        "Inscrição Estadual               :",
        "Razão Social                     : Fazenda Boa Vista Ltda",
        "Fantasia                         :",
        "Endereço                         : Estrada do Catu",
        "Numero                           : km 4",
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

// P1 with its second note spoilt: the reading of the file ends there, the
// first note stays and one "Erro Não Identificado" block names what is
// missing, where.
TEST(NfsePojuca, BadInputEndsTheFileAndKeepsTheNotesBefore)
{
    struct Caso {
        const char* nome;
        const char* de;
        const char* para;
        const char* erro;  // %1: the file's path
        const char* de2 = "";  // a second change, the closing tag of a renamed element
        const char* para2 = "";
    };
    const Caso casos[] = {
        {"sem_declaracao.xml", "<DeclaracaoPrestacaoServico>", "<Declaracao>",
         "Falta o elemento \"DeclaracaoPrestacaoServico\" do elemento \"InfNfse\" (arquivo \"%1\", linha 115).",
         "</DeclaracaoPrestacaoServico>", "</Declaracao>"},
        {"prestador_sem_endereco.xml", "\n            <Endereco>\n", "\n            <Morada>\n",
         "Falta o elemento \"Endereco\" do elemento \"PrestadorServico\" (arquivo \"%1\", linha 128).",
         "\n            </Endereco>\n", "\n            </Morada>\n"},
        {"prestador_sem_contato.xml", "\n            <Contato>", "\n            <Fone>",
         "Falta o elemento \"Contato\" do elemento \"PrestadorServico\" (arquivo \"%1\", linha 128).",
         "\n            </Contato>", "\n            </Fone>"},
        {"sem_iss_retido.xml", "<IssRetido>2</IssRetido>", "",
         "Falta o elemento \"IssRetido\" do elemento \"Servico\" (arquivo \"%1\", linha 159)."},
        {"sem_valores.xml", "Valores>", "Totais>",
         "Falta o elemento \"Valores\" do elemento \"Servico\" (arquivo \"%1\", linha 159)."},
        {"data_ruim.xml", "2026-03-12T16:45:00", "12/03/2026", "\"12/03/2026\" não é uma data no formato aaaa-mm-dd."},
    };
    const QByteArray p1 = conteudo("pojuca/p1.xml");
    const qsizetype segunda = p1.indexOf("<CompNfse>", p1.indexOf("<CompNfse>") + 1);
    ASSERT_GT(segunda, 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QByteArray xml = p1.mid(segunda);
        const QByteArray antes = xml;
        xml.replace(c.de, c.para);
        if (*c.de2) xml.replace(c.de2, c.para2);
        ASSERT_NE(xml, antes);
        TLayoutXML_Base parser;
        parser.LayoutXML = kPojuca;
        parser.ArquivoXML = fiscal::test::writeTempFile(QString::fromLatin1(c.nome), p1.left(segunda) + xml);
        parser.LoadXML();
        parser.SerializaNFSe();
        EXPECT_EQ(chaves(parser), QStringList({"PJ101A7Q"}));
        ASSERT_EQ(parser.ErrosSerializacao.size(), 15);
        EXPECT_EQ(parser.ErrosSerializacao[0], "=============< Erro Não Identificado >===================");
        QString erro = QString::fromUtf8(c.erro);
        if (erro.contains(QLatin1String("%1"))) erro = erro.arg(parser.ArquivoXML);
        EXPECT_EQ(parser.ErrosSerializacao[1], "Erro                             : " + erro);
        EXPECT_EQ(parser.ErrosSerializacao[2], "Chave NFSe                       : PJ102B3K");
        EXPECT_EQ(parser.ErrosSerializacao[3], "NFSe_ID                          : 102");
    }
}

// A Salvador file read with this layout has no declaration group: its first
// note ends the file with the block that says so, and nothing is kept.
TEST(NfsePojuca, AFileOfAnotherLayoutKeepsNoNote)
{
    TLayoutXML_Base parser;
    ler(parser, "salvador_s1.xml", kPojuca);
    EXPECT_TRUE(parser.Notas.empty());
    ASSERT_EQ(parser.ErrosSerializacao.size(), 15);
    EXPECT_EQ(parser.ErrosSerializacao[1],
              QStringLiteral("Erro                             : Falta o elemento \"DeclaracaoPrestacaoServico\" do "
                             "elemento \"InfNfse\" (arquivo \"%1\", linha 7).")
                  .arg(parser.ArquivoXML));
    EXPECT_EQ(parser.ErrosSerializacao[3], "NFSe_ID                          : 123");
}
