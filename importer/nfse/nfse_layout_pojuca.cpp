// The reading of the notes of Pojuca. A file holds a list of note elements;
// each holds an information element with the note's number and totals and,
// inside it, a declaration group with the service, the taker and the simple
// tax option. A second child "NfseCancelamento" of the note element means
// the note was cancelled.
//
// Groups that a note may lack (the taker, its address, the service) are
// looked for: a missing group is no error until a value is read from it.
// Every value is read in the order below, so that the error block of the
// file shows what the note had until the failure.

#include "nfse_convert.h"
#include "nfse_parser.h"

namespace fiscal::nfse {

namespace {

// An element that a path looked for, or the note that it is not there: the
// element it was looked for in and the name it was looked for by. Any step
// from a missing element, or its text, ends the reading with a message that
// names the file, the element and the line of the one that lacks it.
class Grupo {
public:
    explicit Grupo(xml::Node no) : no_(std::move(no)) {}

    bool existe() const { return !no_.isNull(); }

    // The child of that name, or a missing one.
    Grupo achar(const char* nome) const
    {
        const xml::Node filho = presente().childNodes().find(nome);
        return filho ? Grupo(filho) : Grupo(no_, nome);
    }
    // The child of that name; an empty one when the element has none, so
    // that a missing value reads as empty text.
    Grupo filho(const char* nome) const { return Grupo(presente().childNodes().item(nome)); }
    // The first child element, whatever its name; an element without
    // children is an error.
    Grupo primeiro() const { return Grupo(presente().childNodes().first()); }

    QString texto() const { return presente().text(); }
    QString texto(const char* nome) const { return filho(nome).texto(); }
    Currency moeda(TNFSe& nota, const char* nome) const { return valorDaNota(nota, texto(nome), QString::fromUtf8(nome)); }

private:
    Grupo(xml::Node pai, const char* falta) : pai_(std::move(pai)), falta_(falta) {}

    const xml::Node& presente() const
    {
        if (no_.isNull())
            throw Erro(QStringLiteral("Falta o elemento \"%1\" do elemento \"%2\" (arquivo \"%3\", linha %4).")
                           .arg(QString::fromUtf8(falta_), pai_.name(), pai_.fileName())
                           .arg(pai_.line()));
        return no_;
    }

    xml::Node no_;
    xml::Node pai_;
    const char* falta_ = "";
};

// A municipality code: a decimal integer, 0 when the text is none.
std::int32_t codigo(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok, 10);
    return ok ? valor : 0;
}

bool emBranco(const QString& texto) { return texto.trimmed().isEmpty(); }

// Only an element that holds a note's information element is a note: a
// list may end with an element of another kind, which is passed over. A
// note without its number is a note all the same, and is refused for it.
bool ehNota(const xml::Node& e)
{
    if (e.childNodes().count() == 0) return false;
    const xml::Node nfse = e.childNodes().first();
    if (nfse.childNodes().count() == 0) return false;
    const xml::Node inf = nfse.childNodes().first();
    const xml::NodeList campos = inf.childNodes();
    return campos.count() > 0 && (campos.find("Numero") || campos.find("CodigoVerificacao") ||
                                  campos.find("DataEmissao") || campos.find("PrestadorServico"));
}

class PassoPojuca : public PassoLayout {
public:
    void lerNota(TLayoutXML_Base& parser, int i) override
    {
        // Each child of the list is read once.
        const xml::Node e = parser.XML_Document().documentElement().childNodes().first().childNodes().item(i);
        if (!ehNota(e)) return;
        parser.fTagCompNfse = e;

        TNFSe& nota = parser.novaNota();
        const xml::NodeList partes = e.childNodes();
        nota.Cancelamento = partes.count() > 1 && partes.item(1).name() == QLatin1String("NfseCancelamento");

        const Grupo inf = Grupo(e).primeiro().primeiro();
        nota.NFSe_ID = numeroDaNota(nota, inf.texto("Numero"), parser.LayoutXML);
        nota.Chave_NFSe = inf.texto("CodigoVerificacao");
        nota.DataEmissao = getDataEmissao(inf.texto("DataEmissao"));
        nota.Serie = QStringLiteral("A");
        nota.NaturezaOperacao = inf.texto("NaturezaOperacao");
        nota.RegimeEspecialTributacao = inf.texto("RegimeEspecialTributacao");
        const Grupo declaracao = inf.achar("DeclaracaoPrestacaoServico").achar("InfDeclaracaoPrestacaoServico");
        nota.OptanteSimplesNacional = declaracao.texto("OptanteSimplesNacional");
        nota.IncentivadorCultural = inf.texto("IncentivadorCultural");

        const Grupo prestador = inf.filho("PrestadorServico");
        const Grupo servico = declaracao.achar("Servico");
        const Grupo tomador = declaracao.achar("Tomador");

        lerPrestador(nota.PrestadorServico, prestador);
        if (tomador.existe()) {
            // A taker whose values cannot be read is told in its own block;
            // the note keeps what was read and goes on with its service.
            try {
                lerTomador(nota.TomadorServico, tomador);
            } catch (const xml::Error&) {
                parser.adicionarErroTomador(nota);
            } catch (const Erro&) {
                parser.adicionarErroTomador(nota);
            }
        }
        if (servico.existe()) lerServico(nota, servico, inf.filho("ValoresNfse"));

        parser.concluirNota();
    }

private:
    // Tax numbers are taken as the document writes them.
    static void lerPrestador(TPrestadorServico& p, const Grupo& prestador)
    {
        const Grupo id = prestador.filho("IdentificacaoPrestador").filho("CpfCnpj");
        const Grupo endereco = prestador.achar("Endereco");
        const Grupo contato = prestador.achar("Contato");
        p.Prestador_ID = 0;
        try {
            p.CPF_CNPJ = id.texto("Cnpj");
        } catch (const xml::Error&) {
            p.CPF_CNPJ = id.texto("Cpf");
        }
        p.InscricaoMunicipal = prestador.primeiro().texto("InscricaoMunicipal");
        p.InscricaoEstadual = prestador.primeiro().texto("InscricaoEstadual");
        p.RazaoSocial = prestador.texto("RazaoSocial");
        p.Fantasia = prestador.texto("NomeFantasia");
        p.Endereco = endereco.texto("Endereco");
        p.Numero = endereco.texto("Numero");
        p.Compelmento = endereco.texto("Complemento");
        p.Bairro = endereco.texto("Bairro");
        p.Municipio_ID = codigo(endereco.texto("CodigoMunicipio"));
        p.Municipio = endereco.texto("Municipio");
        p.UF = endereco.texto("Uf");
        p.CEP = endereco.texto("Cep");
        p.Telefone = contato.texto("Telefone");
        p.Email = contato.texto("Email");
        if (emBranco(p.CPF_CNPJ)) p.CPF_CNPJ = id.texto("Cpf");
    }

    // Every value of the taker is looked for: the first one missing ends the
    // taker. Its municipality's name is not read.
    static void lerTomador(TTomadorServico& t, const Grupo& tomador)
    {
        const Grupo endereco = tomador.achar("Endereco");
        const Grupo contato = tomador.achar("Contato");
        t.InscricaoMunicipal = tomador.primeiro().texto("InscricaoMunicipal");
        t.InscricaoEstadual = tomador.primeiro().texto("InscricaoEstadual");
        t.Tomador_ID = 0;
        const Grupo id = tomador.achar("IdentificacaoTomador").achar("CpfCnpj");
        const Grupo cnpj = id.achar("Cnpj");
        t.CPF_CNPJ = (cnpj.existe() ? cnpj : id.achar("Cpf")).texto();
        t.RazaoSocial = tomador.texto("RazaoSocial");
        t.Fantasia = tomador.texto("NomeFantasia");
        t.Endereco = endereco.achar("Endereco").texto();
        t.Numero = endereco.achar("Numero").texto();
        t.Compelmento = endereco.achar("Complemento").texto();
        t.Bairro = endereco.achar("Bairro").texto();
        t.Municipio_ID = codigo(endereco.achar("CodigoMunicipio").texto());
        t.UF = endereco.achar("Uf").texto();
        t.CEP = endereco.achar("Cep").texto();
        t.Telefone = contato.achar("Telefone").texto();
        t.Email = contato.achar("Email").texto();
        if (emBranco(t.CPF_CNPJ)) t.CPF_CNPJ = id.achar("Cpf").texto();
    }

    // The note's values and its one service line. Rates are percents
    // already ("5.00" is 5 %).
    static void lerServico(TNFSe& nota, const Grupo& servico, const Grupo& totais)
    {
        const Grupo v = servico.achar("Valores");
        nota.ISS_Retido = servico.achar("IssRetido").texto();
        nota.Tipo_ISS_Retido = nota.ISS_Retido == QLatin1String("1") ? QStringLiteral("SIM") : QStringLiteral("NÃO");
        nota.Valor_Servicos = v.moeda(nota, "ValorServicos");
        nota.ValorISS_Retido = v.moeda(nota, "ValorIssRetido");
        nota.ValorISS = totais.moeda(nota, "ValorIss");
        nota.BaseCalculo = totais.moeda(nota, "BaseCalculo");
        nota.Aliquota = totais.moeda(nota, "Aliquota");
        nota.ValorPIS = v.moeda(nota, "ValorPis");
        nota.ValorCofins = v.moeda(nota, "ValorCofins");
        nota.ValorCSLL = v.moeda(nota, "ValorCsll");
        nota.ValorIR = v.moeda(nota, "ValorIr");
        nota.ValorLiquido = totais.moeda(nota, "ValorLiquidoNfse");
        nota.ValorTotalServico = v.moeda(nota, "ValorServicos");
        nota.ValorTotalDeducoes = v.moeda(nota, "ValorTotalDeducoes");
        nota.ValorOutrasRetencoes = v.moeda(nota, "ValorOutrasRetencoes");

        TServicoNFSe linha;
        linha.NFSe_ID = nota.NFSe_ID;
        linha.Chave_NFSe = nota.Chave_NFSe;
        linha.Servico_ID = servico.texto("ItemListaServico");
        linha.Servico = servico.texto("Discriminacao");
        linha.Unidade = QStringLiteral("UND");
        linha.ISS_Retido = nota.Tipo_ISS_Retido;
        linha.Valor_Servico = v.moeda(nota, "ValorServicos");
        linha.ValorISS_Retido = v.moeda(nota, "ValorIssRetido");
        linha.ValorISS = nota.ValorISS;
        linha.ValorINSS = v.moeda(nota, "ValorInss");
        linha.BaseCalculo = v.moeda(nota, "BaseCalculo");
        linha.Aliquota = v.moeda(nota, "Aliquota");
        linha.ValorPIS = v.moeda(nota, "ValorPis");
        linha.ValorCofins = v.moeda(nota, "ValorCofins");
        linha.ValorCSLL = v.moeda(nota, "ValorCsll");
        linha.ValorIR = v.moeda(nota, "ValorIr");
        linha.ValorLiquido = v.moeda(nota, "ValorLiquido");
        linha.ValorTotalServico = v.moeda(nota, "ValorServicos");
        // A line without deductions or ISS posts its whole base as other
        // values.
        linha.ValorOutras = v.moeda(nota, "ValorDeducoes");
        if (linha.ValorOutras.isZero() && linha.ValorISS.isZero()) linha.ValorOutras = nota.BaseCalculo;
        linha.ValorTotalDeducoes = v.moeda(nota, "ValorDeducoes");
        linha.ValorOutrasRetencoes = v.moeda(nota, "OutrasRetencoes");
        nota.Servicos.push_back(std::move(linha));
    }
};

}  // namespace

std::unique_ptr<PassoLayout> criarPassoPojuca() { return std::make_unique<PassoPojuca>(); }

}  // namespace fiscal::nfse
