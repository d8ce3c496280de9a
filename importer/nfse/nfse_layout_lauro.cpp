// The reading of the notes of Lauro de Freitas. A file is a "ListaNfse"
// whose children are the notes, or a single note as its root. The values
// of a note are looked for among the note's own children; those of its
// parties and services go by lower-case names ("endereco", "valorIss").
//
// Every value is read in the order below: when a value fails, the error
// block of the file shows what the note had until then.

#include "nfse_convert.h"
#include "nfse_linha.h"
#include "nfse_parser.h"

namespace fiscal::nfse {

namespace {

// The municipality of every note of the layout, and the one of Salvador,
// which is told apart by the name the documents give it.
constexpr std::int32_t kLauroDeFreitas = 2919207;
constexpr std::int32_t kSalvador = 2927408;

// The child of that name; an empty one when the element has none, so that
// a missing value reads as empty text.
QString texto(const xml::Node& pai, const char* nome) { return pai.childNodes().item(nome).text(); }

Currency moeda(TNFSe& nota, const xml::Node& pai, const char* nome)
{
    return valorDaNota(nota, texto(pai, nome), QString::fromUtf8(nome));
}

// The first child element, whatever its name; a group without children
// ends the file.
xml::Node primeiro(const xml::Node& grupo)
{
    if (grupo.childNodes().count() == 0)
        throw Erro(QStringLiteral("O elemento \"%1\" não tem elementos (arquivo \"%2\", linha %3).")
                       .arg(grupo.name(), grupo.fileName())
                       .arg(grupo.line()));
    return grupo.childNodes().first();
}

// A value the note cannot go without.
xml::Node exigido(const xml::Node& nota, const char* nome)
{
    const xml::Node e = nota.childNodes().find(nome);
    if (!e)
        throw Erro(QStringLiteral("Falta o elemento \"%1\" da nota \"%2\" (arquivo \"%3\", linha %4).")
                       .arg(QString::fromUtf8(nome), nota.name(), nota.fileName())
                       .arg(nota.line()));
    return e;
}

std::int32_t codigoMunicipio(const QString& municipio)
{
    return municipio.toUpper() == QLatin1String("SALVADOR (BA)") ? kSalvador : kLauroDeFreitas;
}

// The address and contact of a party, under its own "endereco" and
// "contato". The state is always Bahia.
void lerEnderecoEContato(TDadosParte& p, const xml::Node& grupo)
{
    const xml::Node endereco = grupo.childNodes().item("endereco");
    const xml::Node contato = grupo.childNodes().item("contato");
    p.RazaoSocial = texto(grupo, "RazaoSocial");
    p.Fantasia = texto(grupo, "NomeFantasia");
    p.Endereco = texto(endereco, "Endereco");
    p.Numero = texto(endereco, "Numero");
    p.Compelmento = texto(endereco, "Complemento");
    p.Bairro = texto(endereco, "Bairro");
    p.Municipio = texto(endereco, "Municipio");
    p.Municipio_ID = codigoMunicipio(p.Municipio);
    p.UF = QStringLiteral("BA");
    p.CEP = texto(endereco, "Cep");
    p.Telefone = texto(contato, "Telefone");
    p.Email = texto(contato, "Email");
}

class PassoLauroFreitas : public PassoLayout {
public:
    void iniciar(TLayoutXML_Base& parser) override
    {
        const xml::Document& documento = parser.XML_Document();
        lista_ = !documento.childNodes().find("ListaNfse").isNull();
        k_ = 0;
        nota_ = elementoDaNota(parser);
    }

    void lerNota(TLayoutXML_Base& parser, int) override
    {
        if (!nota_) return;
        parser.fTagCompNfse = nota_;
        TNFSe& nota = parser.novaNota();
        nota.Cancelamento = false;

        // A note without its number is refused alone, as one whose number
        // is no number.
        const xml::Node numero = nota_.childNodes().find("Numero");
        nota.NFSe_ID = numeroDaNota(nota, numero ? numero.text() : QString(), parser.LayoutXML);
        nota.Chave_NFSe = exigido(nota_, "CodigoVerificacao").text();
        nota.DataEmissao = getDataEmissao(exigido(nota_, "DataEmissao").text());
        nota.Serie = QStringLiteral("A");
        nota.NaturezaOperacao = exigido(nota_, "NaturezaOperacao").text();
        nota.OptanteSimplesNacional =
            exigido(nota_, "Status").text() == QLatin1String("Normal") ? QStringLiteral("2") : QStringLiteral("1");

        const xml::NodeList filhos = nota_.childNodes();
        const xml::Node prestador = filhos.find("PrestadorServico");
        const xml::Node tomador = filhos.find("TomadorServico");
        const xml::Node servico = filhos.find("Servico");
        const xml::Node orgao = filhos.find("OrgaoGerador");

        if (prestador) lerPrestador(nota.PrestadorServico, prestador);
        if (tomador) lerTomador(parser, nota, tomador);
        if (servico) lerServico(nota, servico);
        if (orgao) nota.OrgaoGerador << QString::number(kLauroDeFreitas) << QStringLiteral("BA");

        parser.concluirNota();
        proxima(parser);
    }

private:
    // The root in the single-note shape; the root's child k in the list.
    xml::Node elementoDaNota(const TLayoutXML_Base& parser) const
    {
        const xml::Node raiz = parser.XML_Document().documentElement();
        if (!lista_) return k_ == 0 ? raiz : xml::Node();
        const xml::NodeList notas = raiz.childNodes();
        return k_ < notas.count() ? notas.item(k_) : xml::Node();
    }

    void proxima(const TLayoutXML_Base& parser)
    {
        ++k_;
        nota_ = k_ < parser.quantidadeNotas() ? elementoDaNota(parser) : xml::Node();
    }

    static void lerPrestador(TPrestadorServico& p, const xml::Node& prestador)
    {
        const xml::Node id = primeiro(prestador);
        p.Prestador_ID = 0;
        p.CPF_CNPJ = setCNPJ_NotaSalvador(texto(id, "Cnpj"));
        p.InscricaoMunicipal = texto(id, "InscricaoMunicipal");
        p.InscricaoEstadual = texto(id, "InscricaoEstadual");
        lerEnderecoEContato(p, prestador);
    }

    // The tax number ends the file when it is wrong; any other value of the
    // taker that cannot be read is told in the taker's own block, and the
    // note goes on with what it had.
    static void lerTomador(TLayoutXML_Base& parser, TNFSe& nota, const xml::Node& tomador)
    {
        TTomadorServico& t = nota.TomadorServico;
        const xml::Node id = primeiro(tomador);
        const xml::Node cpfCnpj = id.childNodes().item("cpfCnpj");
        const QString cnpj = texto(cpfCnpj, "Cnpj");
        t.Tomador_ID = 0;
        t.CPF_CNPJ = setCNPJ_NotaSalvador(cnpj.trimmed().isEmpty() ? texto(cpfCnpj, "Cpf") : cnpj);
        try {
            t.InscricaoMunicipal = texto(id, "InscricaoMunicipal");
            t.InscricaoEstadual = texto(id, "InscricaoEstadual");
            lerEnderecoEContato(t, tomador);
        } catch (const xml::Error&) {
            parser.adicionarErroTomador(nota);
        } catch (const Erro&) {
            parser.adicionarErroTomador(nota);
        }
    }

    // The note's values, from the first child of the service group, and its
    // one line. The retained ISS is the ISS itself, whether retained or not.
    static void lerServico(TNFSe& nota, const xml::Node& servico)
    {
        const xml::Node v = primeiro(servico);
        nota.ISS_Retido = texto(v, "issRetido");
        nota.Tipo_ISS_Retido = nota.ISS_Retido;
        nota.Valor_Servicos = moeda(nota, v, "valorServicos");
        nota.ValorISS_Retido = moeda(nota, v, "valorIss");
        nota.ValorISS = moeda(nota, v, "valorIss");
        nota.ValorINSS = moeda(nota, v, "valorInss");
        nota.BaseCalculo = moeda(nota, v, "baseCalculo");
        nota.Aliquota = moeda(nota, v, "aliquota");
        nota.ValorPIS = moeda(nota, v, "valorPis");
        nota.ValorCofins = moeda(nota, v, "valorCofins");
        nota.ValorCSLL = moeda(nota, v, "valorCsll");
        nota.ValorIR = moeda(nota, v, "valorIr");
        nota.ValorLiquido = moeda(nota, v, "valorLiquidoNfse");
        nota.ValorTotalServico = moeda(nota, v, "valorServicos");
        nota.ValorTotalDeducoes = moeda(nota, v, "valorDeducoes");
        nota.ValorOutrasRetencoes = moeda(nota, v, "outrasRetencoes");

        nota.ISS_Retido = nota.ISS_Retido == QLatin1String("SIM") ? QStringLiteral("1") : QStringLiteral("2");
        nota.Servicos.push_back(linhaDaNota(nota, texto(servico, "ItemListaServico"), texto(servico, "Discriminacao")));
    }

    // The shape of the file, the index of the note to read and its element
    // (none once the notes are over).
    bool lista_ = false;
    int k_ = 0;
    xml::Node nota_;
};

}  // namespace

std::unique_ptr<PassoLayout> criarPassoLauroFreitas() { return std::make_unique<PassoLauroFreitas>(); }

}  // namespace fiscal::nfse
