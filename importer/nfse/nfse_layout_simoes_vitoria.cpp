// The readings of the notes of Simões Filho and of Vitória da Conquista.
//
// Simões Filho: the root "ListaRps" holds the notes; each note names its elements: the two party groups, then any
// number of "Servicos" (one service line each) and "Valores" groups, in the
// order the document gives them.
//
// A group the note lacks is created empty at the note's end before the
// walk, so a note without "Servicos" still gets one empty service line.
//
// Vitória da Conquista: the root "ns2:NFSE" holds the notes; a note's
// children are read by position (header, provider at 9, taker at 10), and
// a note whose first child is no "IdentificacaoNfse" is logged and passed
// over.

#include "nfse_convert.h"
#include "nfse_parser.h"

namespace fiscal::nfse {

namespace {

QString texto(const xml::Node& pai, const char* nome) { return pai.childNodes().item(nome).text(); }
Currency moeda(TNFSe& nota, const xml::Node& pai, const char* nome)
{
    return valorDaNota(nota, texto(pai, nome), QString::fromUtf8(nome));
}

// Where a value came from, for the message of a value that does not convert.
// An element the document lacks was made empty by the reading and has no
// line of its own: its parent's line is given.
QString origem(const xml::Node& e)
{
    const xml::Node pai = e.parentNode();
    const int linha = e.line() > 0 ? e.line() : pai.line();
    return QStringLiteral("do elemento \"%1\" em \"%2\" (arquivo \"%3\", linha %4)")
        .arg(e.name(), pai.name(), e.fileName())
        .arg(linha);
}

QString tipoIss(const QString& issRetido) { return issRetido == QLatin1String("1") ? QStringLiteral("SIM") : QStringLiteral("NÃO"); }

void lerParte(TDadosParte& p, const xml::Node& grupo, const char* identificacao)
{
    const xml::Node id = grupo.childNodes().item(identificacao);
    const xml::Node endereco = grupo.childNodes().item("Endereco");
    const xml::Node contato = grupo.childNodes().item("Contato");
    p.CPF_CNPJ = texto(id, "CpfCnpj");
    p.InscricaoMunicipal = texto(id, "InscricaoMunicipal");
    p.InscricaoEstadual = texto(id, "InscricaoEstadual");
    p.RazaoSocial = texto(grupo, "RazaoSocial");
    p.Fantasia = texto(grupo, "NomeFantasia");
    p.Endereco = texto(endereco, "LogradouroTipo") + QLatin1Char(' ') + texto(endereco, "Logradouro");
    p.Numero = texto(endereco, "LogradouroNumero");
    p.Compelmento = texto(endereco, "LogradouroComplemento");
    p.Bairro = texto(endereco, "Bairro");
    const xml::Node codigo = endereco.childNodes().item("CodigoMunicipio");
    p.Municipio_ID = lerCodigo(codigo.text(), origem(codigo));
    p.Municipio = texto(endereco, "Municipio");
    p.UF = texto(endereco, "Uf");
    p.CEP = texto(endereco, "Cep");
    p.Telefone = texto(contato, "Telefone");
    p.Email = texto(contato, "Email");
}

class PassoSimoesFilho : public PassoLayout {
public:
    void lerNota(TLayoutXML_Base& parser, int i) override
    {
        TNFSe& nota = parser.novaNota();
        const xml::Node e = parser.XML_Document().documentElement().childNodes().item(i);
        parser.fTagCompNfse = e;
        const xml::NodeList filhos = e.childNodes();

        nota.Chave_NFSe = texto(e, "Id");
        nota.NFSe_ID = numeroDaNota(nota, texto(filhos.item("IdentificacaoRps"), "Numero"), parser.LayoutXML);
        nota.DataEmissao = getDataEmissao(texto(e, "DataEmissao"));
        nota.Serie = QStringLiteral("A");
        const xml::Node dados = filhos.item("DadosPrestador");
        nota.NaturezaOperacao = texto(dados, "RegimeEspecialTributacao");
        nota.RegimeEspecialTributacao = texto(dados, "RegimeEspecialTributacao");
        nota.OptanteSimplesNacional = texto(dados, "OptanteSimplesNacional");
        nota.IncentivadorCultural = texto(dados, "IncentivadorCultural");

        const xml::Node prestador = filhos.item("DadosPrestador");
        const xml::Node tomador = filhos.item("DadosTomador");
        xml::Node s = filhos.item("Servicos");
        xml::Node v = filhos.item("Valores");

        lerParte(nota.PrestadorServico, prestador, "IdentificacaoPrestador");
        lerParte(nota.TomadorServico, tomador, "IdentificacaoTomador");

        // Groups created from here on (an absent "IssRetido") lie behind the
        // children counted now and are not walked.
        const int quantidade = filhos.count();
        for (int j = 0; j < quantidade; ++j) {
            const xml::Node filho = filhos.item(j);
            // By the name without its prefix, as every other element is
            // found ("ns2:Servicos" as well as "Servicos").
            const QString nome = filho.localName();
            if (nome == QLatin1String("Servicos")) {
                s = filho;
                lerServicos(nota, e, s, v);
            } else if (nome == QLatin1String("Valores")) {
                v = filho;
                lerValores(nota, s, v);
            }
        }
        parser.concluirNota();
    }

private:
    static void lerServicos(TNFSe& nota, const xml::Node& e, const xml::Node& s, const xml::Node& v)
    {
        nota.ISS_Retido = texto(e, "IssRetido");
        nota.Tipo_ISS_Retido = tipoIss(nota.ISS_Retido);
        nota.ValorISS_Retido = moeda(nota, s, "ValorIssRetido");
        nota.ValorISS = moeda(nota, v, "ValorIss");
        nota.ValorIssqn = moeda(nota, s, "ValorIssqn");
        nota.ValorDesconto = moeda(nota, s, "ValorDesconto");
        nota.BaseCalculo = moeda(nota, s, "ValorServico");
        nota.Aliquota = moeda(nota, s, "Aliquota");

        TServicoNFSe linha;
        linha.NFSe_ID = nota.NFSe_ID;
        linha.Chave_NFSe = nota.Chave_NFSe;
        linha.Servico_ID = texto(s, "CodigoServicoMunicipal");
        linha.Servico = texto(s, "Descricao");
        linha.Unidade = texto(s, "Unidade");
        linha.ISS_Retido = nota.ISS_Retido;
        linha.Quantidade = moeda(nota, s, "Quantidade");
        linha.ValorISS_Retido = nota.ValorISS_Retido;
        linha.ValorISS = nota.ValorISS;
        linha.ValorIssqn = nota.ValorIssqn;
        linha.ValorDesconto = nota.ValorDesconto;
        linha.BaseCalculo = nota.BaseCalculo;
        linha.Aliquota = nota.Aliquota;
        linha.Valor_Servico = moeda(nota, v, "ValorServicos");
        linha.ValorTotalServico = nota.BaseCalculo;
        nota.Servicos.push_back(std::move(linha));
    }

    // The line values go to the line of the nearest "Servicos" before this
    // group; a group before the note's first "Servicos" has no line to fill
    // and leaves them out, rather than write them into someone else's.
    static void lerValores(TNFSe& nota, const xml::Node& s, const xml::Node& v)
    {
        nota.Valor_Servicos = moeda(nota, v, "ValorServicos");
        nota.ValorINSS = moeda(nota, v, "ValorInss");
        nota.ValorPIS = moeda(nota, v, "ValorPis");
        nota.ValorCofins = moeda(nota, v, "ValorCofins");
        nota.ValorCSLL = moeda(nota, v, "ValorCsll");
        nota.ValorIR = moeda(nota, v, "ValorIr");
        nota.ValorLiquido = moeda(nota, v, "ValorLiquidoNfse");
        nota.ValorTotalDeducoes = moeda(nota, v, "ValorTotalDeducoes");
        nota.ValorOutrasRetencoes = moeda(nota, v, "ValorDeducoes");
        nota.ValorTotalServico = moeda(nota, s, "ValorServico");
        if (nota.Servicos.empty()) return;
        TServicoNFSe& linha = nota.Servicos.back();
        linha.ValorINSS = nota.ValorINSS;
        linha.ValorPIS = nota.ValorPIS;
        linha.ValorCofins = nota.ValorCofins;
        linha.ValorCSLL = nota.ValorCSLL;
        linha.ValorIR = nota.ValorIR;
        linha.ValorLiquido = nota.ValorLiquido;
        linha.ValorTotalDeducoes = nota.ValorTotalDeducoes;
        linha.ValorOutrasRetencoes = nota.ValorOutrasRetencoes;
    }
};

class PassoVitoriaConquista : public PassoLayout {
public:
    void lerNota(TLayoutXML_Base& parser, int i) override
    {
        TNFSe& nota = parser.novaNota();
        const xml::Node e = parser.XML_Document().documentElement().childNodes().item(i);
        parser.fTagCompNfse = e;
        const xml::NodeList filhos = e.childNodes();

        const xml::Node identificacao = filhos.item(0);
        if (identificacao.localName() != QLatin1String("IdentificacaoNfse")) {
            parser.adicionarErroLayout(nota);
            parser.descartarNota();
            return;
        }
        nota.Chave_NFSe = identificacao.childNodes().item(1).text();
        nota.NFSe_ID = ValidaNFSe_ID(identificacao.childNodes().item(0).text(), parser.LayoutXML);
        nota.DataEmissao = getDataEmissao(filhos.item(1).text());
        nota.Serie = QStringLiteral("A");
        nota.NaturezaOperacao = filhos.item(2).text();
        nota.RegimeEspecialTributacao = filhos.item(3).text();
        nota.OptanteSimplesNacional = filhos.item(4).text();
        nota.IncentivadorCultural = filhos.item(5).text();

        filhos.item(7);  // a note of this layout has it; it holds nothing read here
        const xml::Node prestador = filhos.item(9);
        const xml::Node tomador = filhos.item(10);
        lerPrestador(nota.PrestadorServico, prestador);
        lerTomador(nota.TomadorServico, tomador);

        const int quantidade = filhos.count();
        for (int j = 0; j < quantidade; ++j) {
            const xml::Node filho = filhos.item(j);
            if (filho.localName() == QLatin1String("Servico")) lerServico(nota, filho, filho.childNodes().item(0));
            nota.Tipo_ISS_Retido = tipoIss(nota.ISS_Retido);
        }
        parser.concluirNota();
    }

private:
    static void lerEndereco(TDadosParte& p, const xml::Node& grupo)
    {
        const xml::Node endereco = grupo.childNodes().item("Endereco");
        const xml::Node contato = grupo.childNodes().item("Contato");
        p.RazaoSocial = texto(grupo, "RazaoSocial");
        p.Fantasia = texto(grupo, "NomeFantasia");
        p.Endereco = texto(endereco, "Endereco");
        p.Numero = texto(endereco, "Numero");
        p.Compelmento = texto(endereco, "Complemento");
        p.Bairro = texto(endereco, "Bairro");
        p.Municipio = texto(endereco, "Municipio");
        p.UF = texto(endereco, "Estado");
        p.CEP = texto(endereco, "Cep");
        p.Telefone = texto(contato, "Telefone");
        p.Email = texto(contato, "Email");
    }

    // The provider's municipality is read as the taker's, so that a new
    // provider is registered where it is; a provider without a readable code
    // keeps 0 rather than losing the file.
    static void lerPrestador(TPrestadorServico& p, const xml::Node& grupo)
    {
        const xml::Node id = grupo.childNodes().item("IdentificacaoPrestador");
        p.CPF_CNPJ = texto(id, "Cnpj");
        p.InscricaoMunicipal = texto(id, "InscricaoMunicipal");
        p.InscricaoEstadual = texto(id, "InscricaoEstadual");
        lerEndereco(p, grupo);
        const xml::Node cidade = grupo.childNodes().item("Endereco").childNodes().find("Cidade");
        p.Municipio_ID = 0;
        if (cidade) {
            try {
                p.Municipio_ID = lerCodigo(cidade.text(), origem(cidade));
            } catch (const Erro&) {
            }
        }
    }

    static void lerTomador(TTomadorServico& t, const xml::Node& grupo)
    {
        const xml::Node id = grupo.childNodes().item("IdentificacaoTomador");
        const xml::Node cpfCnpj = id.childNodes().item("CpfCnpj");
        const QString cnpj = texto(cpfCnpj, "Cnpj");
        t.CPF_CNPJ = cnpj.isEmpty() ? texto(cpfCnpj, "Cpf") : cnpj;
        t.InscricaoMunicipal = texto(id, "InscricaoMunicipal");
        t.InscricaoEstadual = texto(id, "InscricaoEstadual");
        lerEndereco(t, grupo);
        const xml::Node cidade = grupo.childNodes().item("Endereco").childNodes().item("Cidade");
        t.Municipio_ID = lerCodigo(cidade.text(), origem(cidade));
    }

    // One service line; with several services the note keeps the last one's
    // values.
    static void lerServico(TNFSe& nota, const xml::Node& s, const xml::Node& v)
    {
        nota.ISS_Retido = texto(v, "IssRetido");
        nota.ValorISS_Retido = moeda(nota, v, "ValorIssRetido");
        nota.ValorISS = moeda(nota, v, "ValorIss");
        nota.ValorIssqn = moeda(nota, v, "ValorIssqn");
        nota.ValorDesconto = moeda(nota, v, "ValorDesconto");
        nota.BaseCalculo = moeda(nota, v, "BaseCalculo");
        nota.Aliquota = moeda(nota, v, "Aliquota");
        nota.ValorLiquido = moeda(nota, v, "ValorLiquidoNfse");

        TServicoNFSe linha;
        linha.NFSe_ID = nota.NFSe_ID;
        linha.Chave_NFSe = nota.Chave_NFSe;
        linha.Servico_ID = texto(s, "CodigoServicoMunicipal");
        linha.Servico = texto(s, "Descricao");
        linha.Unidade = texto(s, "Unidade");
        linha.ISS_Retido = nota.ISS_Retido;
        linha.Quantidade = moeda(nota, v, "Quantidade");
        linha.ValorISS_Retido = nota.ValorISS_Retido;
        linha.ValorISS = nota.ValorISS;
        linha.ValorIssqn = nota.ValorIssqn;
        linha.ValorDesconto = nota.ValorDesconto;
        linha.BaseCalculo = moeda(nota, v, "ValorServico");
        linha.Aliquota = nota.Aliquota;
        linha.Valor_Servico = moeda(nota, v, "ValorServicos");
        linha.ValorTotalServico = linha.Valor_Servico;
        nota.Valor_Servicos = linha.Valor_Servico;
        nota.ValorTotalServico = linha.Valor_Servico;
        nota.ValorINSS = moeda(nota, v, "ValorInss");
        nota.ValorPIS = moeda(nota, v, "ValorPis");
        nota.ValorCofins = moeda(nota, v, "ValorCofins");
        nota.ValorCSLL = moeda(nota, v, "ValorCsll");
        nota.ValorIR = moeda(nota, v, "ValorIr");
        nota.ValorTotalDeducoes = moeda(nota, v, "ValorTotalDeducoes");
        nota.ValorOutrasRetencoes = moeda(nota, v, "ValorDeducoes");
        linha.ValorINSS = nota.ValorINSS;
        linha.ValorPIS = nota.ValorPIS;
        linha.ValorCofins = nota.ValorCofins;
        linha.ValorCSLL = nota.ValorCSLL;
        linha.ValorIR = nota.ValorIR;
        linha.ValorLiquido = nota.ValorLiquido;
        linha.ValorTotalDeducoes = nota.ValorTotalDeducoes;
        linha.ValorOutrasRetencoes = nota.ValorOutrasRetencoes;
        nota.Servicos.push_back(std::move(linha));
    }
};

}  // namespace

std::unique_ptr<PassoLayout> criarPassoSimoesFilho() { return std::make_unique<PassoSimoesFilho>(); }
std::unique_ptr<PassoLayout> criarPassoVitoriaConquista() { return std::make_unique<PassoVitoriaConquista>(); }

}  // namespace fiscal::nfse
