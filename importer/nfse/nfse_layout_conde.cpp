// The reading of the notes of Conde. A file is flat: each child of the root
// is a note, and every value of the note and of its two parties is a child
// of the note element, named after the value (the taker's end in
// "Tomador"). Each note has one service line. Names are matched as written:
// the amounts mix initial capitals and lower case.

#include "nfse_convert.h"
#include "nfse_estados.h"
#include "nfse_linha.h"
#include "nfse_parser.h"

namespace fiscal::nfse {

namespace {

// Every note of the layout is issued in Conde.
constexpr std::int32_t kConde = 2908606;

// The child of that name; an empty one when the element has none, so that
// a missing value reads as empty text.
QString texto(const xml::Node& nota, const char* nome) { return nota.childNodes().item(nome).text(); }

Currency moeda(const xml::Node& nota, const char* nome) { return getMoeda(texto(nota, nome)); }

// The documents give the taker's municipality, not its state: its first two
// letters are kept only when they are a state's abbreviation ("CONDE" is
// none), so that no made-up state reaches the party's registration.
QString ufDoMunicipio(const QString& municipio)
{
    const QString sigla = cortarCaracteres(municipio, 2);
    return codigoEstado(sigla) != 0 ? sigla : QString();
}

class PassoConde : public PassoLayout {
public:
    void lerNota(TLayoutXML_Base& parser, int i) override
    {
        const xml::Node e = parser.XML_Document().documentElement().childNodes().item(i);
        parser.fTagCompNfse = e;
        TNFSe& nota = parser.novaNota();
        nota.Cancelamento = false;

        nota.Chave_NFSe = texto(e, "IDNotaFiscal");
        nota.NFSe_ID = ValidaNFSe_ID(texto(e, "NumeroNF"), parser.LayoutXML);
        nota.DataEmissao = getDataEmissao(texto(e, "DtEmissao"));
        nota.Serie = QStringLiteral("A");
        nota.NaturezaOperacao = texto(e, "NaturezaOperacao");
        nota.RegimeEspecialTributacao = texto(e, "RegimeEspecialTributacao");
        nota.OptanteSimplesNacional = texto(e, "OptanteSimplesNacional");
        nota.IncentivadorCultural = texto(e, "IncentivadorCultural");

        lerPrestador(nota.PrestadorServico, e);
        lerTomador(nota.TomadorServico, e);
        lerValores(nota, e);
        nota.Servicos.push_back(linhaDaNota(nota, texto(e, "ItemListaServico"), texto(e, "Discriminacao")));

        parser.concluirNota();
    }

private:
    static void lerPrestador(TPrestadorServico& p, const xml::Node& e)
    {
        p.Prestador_ID = 0;
        p.CPF_CNPJ = setCNPJ_NotaSalvador(texto(e, "CNPJCPF"));
        p.InscricaoMunicipal = texto(e, "InscMunicipalCCM");
        p.InscricaoEstadual = texto(e, "InscEstadualRG");
        p.RazaoSocial = texto(e, "RazaoNome");
        p.Fantasia = texto(e, "RazaoNome");
        p.Endereco = texto(e, "Logradouro");
        p.Numero = texto(e, "Numero");
        p.Compelmento = texto(e, "Complemento");
        p.Bairro = texto(e, "Bairro");
        p.Municipio = texto(e, "Cidade");
        p.Municipio_ID = kConde;
        p.UF = texto(e, "Estado");
        p.CEP = texto(e, "CEP");
        p.Telefone = texto(e, "Fone");
        p.Email = texto(e, "EmailContribuinte");
    }

    static void lerTomador(TTomadorServico& t, const xml::Node& e)
    {
        t.Tomador_ID = 0;
        t.CPF_CNPJ = setCNPJ_NotaSalvador(texto(e, "CNPJCPFTomador"));
        t.RazaoSocial = texto(e, "NomeRazaoTomador");
        t.Endereco = texto(e, "EnderecoTomador");
        t.CEP = texto(e, "CEPTomador");
        t.Bairro = texto(e, "BairroTomador");
        t.Municipio = texto(e, "MunicipioTomador");
        t.UF = ufDoMunicipio(t.Municipio);
    }

    // A retained ISS above zero marks the note as withheld.
    static void lerValores(TNFSe& nota, const xml::Node& e)
    {
        nota.ValorISS_Retido = moeda(e, "ImpRetido");
        const bool retido = nota.ValorISS_Retido > Currency();
        nota.ISS_Retido = retido ? QStringLiteral("1") : QStringLiteral("2");
        nota.Tipo_ISS_Retido = retido ? QStringLiteral("S") : QStringLiteral("N");
        nota.Valor_Servicos = moeda(e, "ValorTotal");
        nota.ValorISS = moeda(e, "ImpDevido");
        nota.ValorINSS = moeda(e, "valorInss");
        nota.BaseCalculo = moeda(e, "ValorTotal");
        nota.Aliquota = moeda(e, "aliquota");
        nota.ValorPIS = moeda(e, "valorPis");
        nota.ValorCofins = moeda(e, "valorCofins");
        nota.ValorCSLL = moeda(e, "valorCsll");
        nota.ValorIR = moeda(e, "valorIr");
        nota.ValorLiquido = moeda(e, "ValorLiquido");
        nota.ValorTotalServico = moeda(e, "ValorTotal");
        nota.ValorTotalDeducoes = moeda(e, "valorDeducoes");
        nota.ValorOutrasRetencoes = moeda(e, "outrasRetencoes");
    }
};

}  // namespace

std::unique_ptr<PassoLayout> criarPassoConde() { return std::make_unique<PassoConde>(); }

}  // namespace fiscal::nfse
