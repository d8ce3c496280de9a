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

// The child of that name, whatever namespace prefix the file writes it
// with; an empty one when the element has none, so that a missing value
// reads as empty text.
xml::Node filho(const xml::Node& pai, const char* nome)
{
    const xml::NodeList filhos = pai.childNodes();
    // The name as written first: it needs no text made of every sibling.
    if (const xml::Node achado = filhos.find(nome)) return achado;
    if (const xml::Node achado = filhos.findLocalName(QString::fromUtf8(nome))) return achado;
    return filhos.item(nome);
}

bool tem(const xml::Node& pai, const char* nome)
{
    const xml::NodeList filhos = pai.childNodes();
    return filhos.find(nome) || filhos.findLocalName(QString::fromUtf8(nome));
}

// The first child element, whatever its name; an element without children
// is an error that ends the file.
xml::Node primeiro(const xml::Node& pai) { return pai.childNodes().first(); }

QString texto(const xml::Node& pai, const char* nome) { return filho(pai, nome).text(); }

// One line per element: every service repeats its values.
void recusar(TNFSe& nota, const QString& campo, const QString& motivo) { recusarCampo(nota, campo, motivo); }

void recusar(TNFSe& nota, const ErroCampo& e) { recusar(nota, e.campo(), e.motivo()); }

// An amount. A text that is no amount, or one past the postings' columns,
// is noted against the note (which is then not posted) instead of reading
// as 0 in silence.
Currency moeda(TNFSe& nota, const xml::Node& pai, const char* nome)
{
    const QString valor = texto(pai, nome);
    try {
        return lerValor(valor, QString::fromUtf8(nome));
    } catch (const ErroCampo& e) {
        recusar(nota, e);
        return getMoeda(valor);
    }
}

// The document gives the rate as a fraction (0.05); the notes keep percents.
// A rate whose percent the money type cannot hold is no rate at all, and no
// rate passes 100 %.
Currency aliquota(TNFSe& nota, const xml::Node& pai)
{
    const QString valor = texto(pai, "Aliquota");
    const Currency fracao = moeda(nota, pai, "Aliquota");
    if (fracao < Currency() || fracao > Currency::fromUnits(1))
        recusar(nota, QStringLiteral("Aliquota"), QStringLiteral("\"%1\" está fora da faixa de 0 a 1").arg(valor));
    try {
        return getMoeda(valor) * 100;
    } catch (const CurrencyRangeError&) {
        throw Erro(QStringLiteral("A alíquota \"%1\" está fora da faixa dos valores.").arg(valor));
    }
}

// A text without which the note cannot be known again.
QString obrigatorio(TNFSe& nota, const xml::Node& pai, const char* nome)
{
    const QString valor = texto(pai, nome);
    if (valor.trimmed().isEmpty()) recusar(nota, QString::fromUtf8(nome), QStringLiteral("não foi informado"));
    return valor;
}

QString cpfCnpj(TNFSe& nota, const QString& texto, const QString& campo)
{
    const QString numero = setCNPJ_NotaSalvador(texto);
    try {
        lerCpfCnpj(texto, campo);
    } catch (const ErroCampo& e) {
        recusar(nota, e);
    }
    return numero;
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

        nota.Cancelamento = e.childNodes().last().localName() == QLatin1String("NfseCancelamento");
        const QString numero = obrigatorio(nota, inf, "Numero");
        nota.NFSe_ID = ValidaNFSe_ID(numero, parser.LayoutXML);
        if (!numero.trimmed().isEmpty() && (GetNumeros(numero) != numero || nota.NFSe_ID <= 0))
            recusar(nota, QStringLiteral("Numero"), QStringLiteral("\"%1\" não é um número de nota").arg(numero));
        nota.Chave_NFSe = obrigatorio(nota, inf, "CodigoVerificacao");
        const QString emissao = texto(inf, "DataEmissao");
        nota.DataEmissao = getDataEmissao(emissao);
        try {
            lerDataEmissao(emissao, QStringLiteral("DataEmissao"));
        } catch (const ErroCampo& e) {
            recusar(nota, e);
        }
        nota.Serie = QStringLiteral("A");
        nota.NaturezaOperacao = texto(inf, "NaturezaOperacao");
        nota.RegimeEspecialTributacao = texto(inf, "RegimeEspecialTributacao");
        nota.OptanteSimplesNacional = texto(inf, "OptanteSimplesNacional");
        nota.IncentivadorCultural = texto(inf, "IncentivadorCultural");

        const xml::Node prestador = filho(inf, "PrestadorServico");
        nota.PrestadorServico.Prestador_ID = 0;
        if (!tem(inf, "PrestadorServico"))
            recusar(nota, QStringLiteral("PrestadorServico"), QStringLiteral("não foi informado"));
        nota.PrestadorServico.CPF_CNPJ = cpfCnpj(nota, texto(primeiro(prestador), "Cnpj"), QStringLiteral("Cnpj do prestador"));
        lerParte(nota.PrestadorServico, prestador);

        const xml::Node tomador = filho(inf, "TomadorServico");
        nota.TomadorServico.Tomador_ID = 0;
        const xml::Node documento = filho(primeiro(tomador), "CpfCnpj");
        const QString cnpj = texto(documento, "Cnpj");
        nota.TomadorServico.CPF_CNPJ = cpfCnpj(nota, cnpj.trimmed().isEmpty() ? texto(documento, "Cpf") : cnpj,
                                               QStringLiteral("CpfCnpj do tomador"));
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
            if (servico.localName() != QLatin1String("Servico")) continue;
            lerServico(nota, servico);
        }
        // A note without its service has no value to post.
        if (nota.Servicos.empty()) recusar(nota, QStringLiteral("Servico"), QStringLiteral("não foi informado"));

        // The issuing body: its municipality code, then its state. A note
        // that names none keeps two empty lines and is read on.
        const xml::Node orgao = inf.childNodes().findLocalName(QStringLiteral("OrgaoGerador"));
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
        obrigatorio(nota, v, "ValorServicos");
        nota.ISS_Retido = texto(v, "IssRetido");
        nota.Tipo_ISS_Retido = nota.ISS_Retido == QLatin1String("1") ? QStringLiteral("SIM") : QStringLiteral("NÃO");
        nota.Valor_Servicos = moeda(nota, v, "ValorServicos");
        nota.ValorISS_Retido = moeda(nota, v, "ValorIssRetido");
        nota.ValorISS = moeda(nota, v, "ValorIss");
        nota.BaseCalculo = moeda(nota, v, "BaseCalculo");
        nota.Aliquota = aliquota(nota, v);
        nota.ValorPIS = moeda(nota, v, "ValorPis");
        nota.ValorCofins = moeda(nota, v, "ValorCofins");
        nota.ValorCSLL = moeda(nota, v, "ValorCsll");
        nota.ValorIR = moeda(nota, v, "ValorIr");
        nota.ValorLiquido = moeda(nota, v, "ValorLiquidoNfse");
        nota.ValorTotalServico = moeda(nota, v, "ValorServicos");
        nota.ValorTotalDeducoes = moeda(nota, v, "ValorTotalDeducoes");
        nota.ValorOutrasRetencoes = moeda(nota, v, "ValorOutrasRetencoes");
        nota.ValorINSS = moeda(nota, v, "ValorInss");
        regraIss(nota);

        TServicoNFSe linha;
        linha.NFSe_ID = nota.NFSe_ID;
        linha.Chave_NFSe = nota.Chave_NFSe;
        linha.Servico_ID = texto(servico, "ItemListaServico");
        linha.Servico = texto(servico, "Discriminacao");
        linha.Unidade = QStringLiteral("UND");
        linha.ISS_Retido = texto(v, "IssRetido");
        linha.Valor_Servico = moeda(nota, v, "ValorServicos");
        linha.ValorISS_Retido = moeda(nota, v, "ValorIssRetido");
        linha.ValorISS = moeda(nota, v, "ValorIss");
        linha.ValorINSS = moeda(nota, v, "ValorInss");
        linha.BaseCalculo = moeda(nota, v, "BaseCalculo");
        linha.Aliquota = aliquota(nota, v);
        linha.ValorPIS = moeda(nota, v, "ValorPis");
        linha.ValorCofins = moeda(nota, v, "ValorCofins");
        linha.ValorCSLL = moeda(nota, v, "ValorCsll");
        linha.ValorIR = moeda(nota, v, "ValorIr");
        linha.ValorLiquido = moeda(nota, v, "ValorLiquidoNfse");
        linha.ValorTotalServico = moeda(nota, v, "ValorServicos");
        linha.ValorTotalDeducoes = moeda(nota, v, "ValorTotalDeducoes");
        linha.ValorOutrasRetencoes = moeda(nota, v, "ValorOutrasRetencoes");
        regraIss(linha);
        nota.Servicos.push_back(std::move(linha));
    }
};

}  // namespace

// Salvador, Feira de Santana and Belo Horizonte share this reading; the
// parser's layout tells where a note's elements lie.
std::unique_ptr<PassoLayout> criarPassoSalvador() { return std::make_unique<PassoSalvador>(); }

}  // namespace fiscal::nfse
