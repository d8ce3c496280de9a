// The reading of the notes of Salvador, Feira de Santana and Belo Horizonte.
// A file holds a list of notes; each note element holds an information
// element with the note's number, dates, parties, issuing body and one or
// more "Servico" elements. The two municipalities of Bahia read alike;
// Belo Horizonte puts its notes right under the root and keeps the year in
// its note number (ValidaNFSe_ID).
//
// Every value is read in the order below: when a value fails, the error
// block of the file shows what the note had until then.

#include "nfse_convert.h"
#include "nfse_parser.h"

namespace fiscal::nfse {

namespace {

// The child of that name; an empty one when the element has none, so that
// a missing value reads as empty text.
xml::Node filho(const xml::Node& pai, const char* nome)
{
    return pai.childNodes().item(nome);
}

// The first child element, whatever its name; an element without children
// is an error that ends the file.
xml::Node primeiro(const xml::Node& pai) { return pai.childNodes().first(); }

QString texto(const xml::Node& pai, const char* nome) { return filho(pai, nome).text(); }

Currency moeda(const xml::Node& pai, const char* nome) { return getMoeda(texto(pai, nome)); }

// The document gives the rate as a fraction (0.05); the notes keep percents.
// A rate whose percent the money type cannot hold is no rate at all.
Currency aliquota(const xml::Node& pai)
{
    const QString valor = texto(pai, "Aliquota");
    try {
        return getMoeda(valor) * 100;
    } catch (const CurrencyRangeError&) {
        throw Erro(QStringLiteral("A alíquota \"%1\" está fora da faixa dos valores.").arg(valor));
    }
}

// A municipality code: a decimal integer, 0 when the text is none.
std::int32_t codigo(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok, 10);
    return ok ? valor : 0;
}

// A document that leaves the ISS empty and gives only the retained value,
// or the other way round, means the same amount in both.
template <class Valores>
void regraIss(Valores& v)
{
    if (v.ValorISS.isZero())
        v.ValorISS = v.ValorISS_Retido;
    else if (v.ValorISS_Retido.isZero())
        v.ValorISS_Retido = v.ValorISS;
}

// A party's values after its tax number, the same for the provider and the
// taker: identification under the party's first child, name and trade name
// under the party, address and contact in their groups.
void lerParte(TDadosParte& parte, const xml::Node& grupo)
{
    const xml::Node identificacao = primeiro(grupo);
    const xml::Node endereco = filho(grupo, "Endereco");
    const xml::Node contato = filho(grupo, "Contato");
    parte.InscricaoMunicipal = texto(identificacao, "InscricaoMunicipal");
    parte.InscricaoEstadual = texto(identificacao, "InscricaoEstadual");
    parte.RazaoSocial = texto(grupo, "RazaoSocial");
    parte.Fantasia = texto(grupo, "NomeFantasia");
    parte.Endereco = texto(endereco, "Endereco");
    parte.Numero = texto(endereco, "Numero");
    parte.Compelmento = texto(endereco, "Complemento");
    parte.Bairro = texto(endereco, "Bairro");
    parte.Municipio_ID = codigo(texto(endereco, "CodigoMunicipio"));
    parte.Municipio = texto(endereco, "Municipio");
    parte.UF = texto(endereco, "Uf");
    parte.CEP = texto(endereco, "Cep");
    parte.Telefone = texto(contato, "Telefone");
    parte.Email = texto(contato, "Email");
}

class PassoSalvador : public PassoLayout {
public:
    void lerNota(TLayoutXML_Base& parser, int i) override
    {
        TNFSe& nota = parser.novaNota();
        const bool beloHorizonte = parser.LayoutXML == TLayoutMunicipios::tpBeloHorizonte;
        const xml::Node raiz = parser.XML_Document().documentElement();
        const xml::Node e = beloHorizonte ? raiz.childNodes().item(i) : primeiro(raiz).childNodes().item(i);
        const xml::Node inf = beloHorizonte ? primeiro(e) : primeiro(primeiro(e));
        parser.fTagCompNfse = e;

        nota.Cancelamento = e.childNodes().last().name() == QLatin1String("NfseCancelamento");
        nota.NFSe_ID = ValidaNFSe_ID(texto(inf, "Numero"), parser.LayoutXML);
        nota.Chave_NFSe = texto(inf, "CodigoVerificacao");
        nota.DataEmissao = getDataEmissao(texto(inf, "DataEmissao"));
        nota.Serie = QStringLiteral("A");
        nota.NaturezaOperacao = texto(inf, "NaturezaOperacao");
        nota.RegimeEspecialTributacao = texto(inf, "RegimeEspecialTributacao");
        nota.OptanteSimplesNacional = texto(inf, "OptanteSimplesNacional");
        nota.IncentivadorCultural = texto(inf, "IncentivadorCultural");

        const xml::Node prestador = filho(inf, "PrestadorServico");
        nota.PrestadorServico.Prestador_ID = 0;
        nota.PrestadorServico.CPF_CNPJ = setCNPJ_NotaSalvador(texto(primeiro(prestador), "Cnpj"));
        lerParte(nota.PrestadorServico, prestador);

        const xml::Node tomador = filho(inf, "TomadorServico");
        nota.TomadorServico.Tomador_ID = 0;
        const xml::Node cpfCnpj = filho(primeiro(tomador), "CpfCnpj");
        const QString cnpj = texto(cpfCnpj, "Cnpj");
        nota.TomadorServico.CPF_CNPJ = setCNPJ_NotaSalvador(cnpj.trimmed().isEmpty() ? texto(cpfCnpj, "Cpf") : cnpj);
        // A taker whose values cannot be read is told in its own block; the
        // note keeps what was read and goes on with its services.
        try {
            lerParte(nota.TomadorServico, tomador);
        } catch (const xml::Error&) {
            parser.adicionarErroTomador(nota);
        } catch (const Erro&) {
            parser.adicionarErroTomador(nota);
        }

        const xml::NodeList filhos = inf.childNodes();
        for (int j = 0; j < filhos.count(); ++j) {
            const xml::Node servico = filhos.item(j);
            if (servico.name() != QLatin1String("Servico")) continue;
            lerServico(nota, servico);
        }

        // The issuing body: its municipality code, then its state. A note
        // that names none keeps two empty lines and is read on.
        const xml::Node orgao = inf.childNodes().find(QStringLiteral("OrgaoGerador"));
        if (orgao && orgao.childNodes().count() > 0) {
            const xml::Node dados = primeiro(orgao);
            nota.OrgaoGerador << texto(dados, "CodigoMunicipio");
            nota.OrgaoGerador << texto(dados, "Uf");
        } else {
            nota.OrgaoGerador << QString() << QString();
        }

        parser.concluirNota();
    }

private:
    // One "Servico" element: the note takes its values (the last service's
    // stay) and gets one service line of it.
    static void lerServico(TNFSe& nota, const xml::Node& servico)
    {
        const xml::Node v = primeiro(servico);
        nota.ISS_Retido = texto(v, "IssRetido");
        nota.Tipo_ISS_Retido = nota.ISS_Retido == QLatin1String("1") ? QStringLiteral("SIM") : QStringLiteral("NÃO");
        nota.Valor_Servicos = moeda(v, "ValorServicos");
        nota.ValorISS_Retido = moeda(v, "ValorIssRetido");
        nota.ValorISS = moeda(v, "ValorIss");
        nota.BaseCalculo = moeda(v, "BaseCalculo");
        nota.Aliquota = aliquota(v);
        nota.ValorPIS = moeda(v, "ValorPis");
        nota.ValorCofins = moeda(v, "ValorCofins");
        nota.ValorCSLL = moeda(v, "ValorCsll");
        nota.ValorIR = moeda(v, "ValorIr");
        nota.ValorLiquido = moeda(v, "ValorLiquidoNfse");
        nota.ValorTotalServico = moeda(v, "ValorServicos");
        nota.ValorTotalDeducoes = moeda(v, "ValorTotalDeducoes");
        nota.ValorOutrasRetencoes = moeda(v, "ValorOutrasRetencoes");
        nota.ValorINSS = moeda(v, "ValorInss");
        regraIss(nota);

        TServicoNFSe linha;
        linha.NFSe_ID = nota.NFSe_ID;
        linha.Chave_NFSe = nota.Chave_NFSe;
        linha.Servico_ID = texto(servico, "ItemListaServico");
        linha.Servico = texto(servico, "Discriminacao");
        linha.Unidade = QStringLiteral("UND");
        linha.ISS_Retido = texto(v, "IssRetido");
        linha.Valor_Servico = moeda(v, "ValorServicos");
        linha.ValorISS_Retido = moeda(v, "ValorIssRetido");
        linha.ValorISS = moeda(v, "ValorIss");
        linha.ValorINSS = moeda(v, "ValorInss");
        linha.BaseCalculo = moeda(v, "BaseCalculo");
        linha.Aliquota = aliquota(v);
        linha.ValorPIS = moeda(v, "ValorPis");
        linha.ValorCofins = moeda(v, "ValorCofins");
        linha.ValorCSLL = moeda(v, "ValorCsll");
        linha.ValorIR = moeda(v, "ValorIr");
        linha.ValorLiquido = moeda(v, "ValorLiquidoNfse");
        linha.ValorTotalServico = moeda(v, "ValorServicos");
        linha.ValorTotalDeducoes = moeda(v, "ValorTotalDeducoes");
        linha.ValorOutrasRetencoes = moeda(v, "ValorOutrasRetencoes");
        regraIss(linha);
        nota.Servicos.push_back(std::move(linha));
    }
};

}  // namespace

// Salvador, Feira de Santana and Belo Horizonte share this reading; the
// parser's layout tells where a note's elements lie.
std::unique_ptr<PassoLayout> criarPassoSalvador() { return std::make_unique<PassoSalvador>(); }

}  // namespace fiscal::nfse
