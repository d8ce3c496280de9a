#include "nfse_parser.h"

#include "nfse_convert.h"

#include <exception>

namespace fiscal::nfse {

namespace {

QString linha(const char* rotulo, const QString& valor)
{
    return (QString::fromUtf8(rotulo) + valor).trimmed();
}

QString mensagemDe(const std::exception_ptr& erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const Erro& e) {
        return e.message();
    } catch (const xml::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

}  // namespace

QStringList blocoErroNaoIdentificado(const QString& erro, const TNFSe* nota)
{
    const auto valor = [nota](auto campo) { return nota ? campo(*nota) : QString(); };
    return {
        linha("=============< Erro Não Identificado >===================", {}),
        linha("Erro                             : ", erro),
        linha("Chave NFSe                       : ", valor([](const TNFSe& n) { return ConverteString(QVariant(n.Chave_NFSe)); })),
        linha("NFSe_ID                          : ", valor([](const TNFSe& n) { return ConverteString(std::int64_t{n.NFSe_ID}); })),
        linha("Data Emissao                     : ", valor([](const TNFSe& n) { return ConverteString(n.DataEmissao); })),
        linha("Natureza Operação                : ", valor([](const TNFSe& n) { return n.NaturezaOperacao; })),
        linha("Regime Especial Tributação       : ", valor([](const TNFSe& n) { return n.RegimeEspecialTributacao; })),
        linha("Optante Simples Nacional         : ", valor([](const TNFSe& n) { return n.OptanteSimplesNacional; })),
        linha("Incentivador Cultural            : ", valor([](const TNFSe& n) { return n.IncentivadorCultural; })),
        linha("Orgão Gerador                    : ", valor([](const TNFSe& n) { return n.OrgaoGerador.join(QLatin1Char('\n')); })),
        linha("ISS Retido                       : ", valor([](const TNFSe& n) { return n.ISS_Retido; })),
        linha("Valor Serviço                    : ", valor([](const TNFSe& n) { return ConverteString(n.Valor_Servicos); })),
        linha("Valor ISS                        : ", valor([](const TNFSe& n) { return ConverteString(n.ValorISS); })),
        linha("Valor INSS                       : ", valor([](const TNFSe& n) { return ConverteString(n.ValorINSS); })),
        linha("Valor ISQN                       : ", valor([](const TNFSe& n) { return ConverteString(n.ValorIssqn); })),
    };
}

QStringList blocoErroTomador(const TNFSe& nota)
{
    const TTomadorServico& t = nota.TomadorServico;
    return {
        linha("=============< Erro XML, leitura de dados Tomados Serviço >===================", {}),
        linha("Chave NFSe                       : ", nota.Chave_NFSe),
        linha("NFSe_ID                          : ", QString::number(nota.NFSe_ID)),
        linha("Inscrição Municipal              : ", t.InscricaoMunicipal),
        linha("Inscrição Estadual               : ", t.InscricaoEstadual),
        linha("Razão Social                     : ", t.RazaoSocial),
        linha("Fantasia                         : ", t.Fantasia),
        linha("Endereço                         : ", t.Endereco),
        linha("Numero                           : ", t.Numero),
        linha("Complemento                      : ", t.Compelmento),
        linha("Bairro                           : ", t.Bairro),
        linha("Municipio_ID                     : ", QString::number(t.Municipio_ID)),
        linha("Municipio                        : ", t.Municipio),
        linha("UF                               : ", t.UF),
        linha("Telefone                         : ", t.Telefone),
        linha("Email                            : ", t.Email),
    };
}

QStringList blocoErroLayout(const TNFSe& nota)
{
    return {
        linha("=============< Erro de Layout >===================", {}),
        linha("Situação             : Nota com layout fora do padrão", {}),
        linha("Chave NFSe           : ", nota.Chave_NFSe),
        linha("NFSe_ID              : ", QString::number(nota.NFSe_ID)),
    };
}

TLayoutXML_Base::TLayoutXML_Base(TabelaPassos passos) : passos_(std::move(passos)) {}

void TLayoutXML_Base::LoadXML()
{
    // Whatever the last file left goes first: a file that fails is never
    // read with the notes of the one before.
    documento_ = xml::Document();
    quantidade_ = 0;
    primeira_ = {};
    fTagCompNfse = {};
    if (NFSeCom) {
        if (!NFSeMod62) throw Erro(QStringLiteral("O leitor de NFCom não foi informado."));
        NFSeMod62->carregar(ArquivoXML);
        return;
    }
    xml::Document documento = xml::Document::fromFile(ArquivoXML);
    int quantidade = 0;
    xml::Node primeira;
    localizarNotas(documento, quantidade, primeira);
    documento_ = std::move(documento);
    quantidade_ = quantidade;
    primeira_ = primeira;
}

// How many notes a document of each layout holds and where the first lies.
// The document's children are its elements only: an XML declaration or a
// comment before the root is no note.
void TLayoutXML_Base::localizarNotas(const xml::Document& documento, int& quantidade, xml::Node& primeira) const
{
    const xml::Node raiz = documento.documentElement();
    const QString leiaute = nomeLayout(LayoutXML);
    const auto exigirNome = [&](const char* nome) {
        if (raiz.name() != QLatin1String(nome))
            throw Erro(QStringLiteral("O arquivo \"%1\" não segue o leiaute de %2: o elemento raiz é \"%3\", e não \"%4\".")
                           .arg(documento.fileName(), leiaute, raiz.name(), QString::fromUtf8(nome)));
    };
    const auto contar = [&](const xml::NodeList& notas, bool marcarPrimeira) {
        quantidade = notas.count();
        primeira = marcarPrimeira && quantidade > 0 ? notas.first() : xml::Node();
    };
    switch (LayoutXML) {
    case TLayoutMunicipios::tpSalvador:
    case TLayoutMunicipios::tpFeiraSantana:
    case TLayoutMunicipios::tpPojuca: {
        const xml::NodeList filhos = raiz.childNodes();
        if (filhos.count() == 0)
            throw Erro(QStringLiteral("O arquivo \"%1\" não segue o leiaute de %2: o elemento raiz \"%3\" não tem o "
                                      "elemento que guarda as notas.")
                           .arg(documento.fileName(), leiaute, raiz.name()));
        contar(filhos.first().childNodes(), true);
        return;
    }
    case TLayoutMunicipios::tpSimoesFilhos:
        exigirNome("ListaRps");
        contar(raiz.childNodes(), true);
        return;
    case TLayoutMunicipios::tpVitoriaConquista:
        exigirNome("ns2:NFSE");
        contar(raiz.childNodes(), true);
        return;
    case TLayoutMunicipios::tpLauroFreitas:
        // A list of notes under ListaNfse, or the root itself as the one note.
        if (documento.childNodes().find(QStringLiteral("ListaNfse")))
            contar(raiz.childNodes(), false);
        else
            contar(documento.childNodes(), false);
        return;
    case TLayoutMunicipios::tpBeloHorizonte:
    case TLayoutMunicipios::tpConde:
        contar(raiz.childNodes(), true);
        return;
    }
    throw Erro(QStringLiteral("Leiaute desconhecido: %1.").arg(static_cast<int>(LayoutXML)));
}

void TLayoutXML_Base::SerializaNFSe()
{
    std::unique_ptr<PassoLayout> passo;
    if (quantidade_ > 0) {
        const auto indice = static_cast<std::size_t>(LayoutXML);
        if (indice >= passos_.size() || !passos_[indice])
            throw Erro(QStringLiteral("O leiaute de %1 ainda não é lido por este programa.").arg(nomeLayout(LayoutXML)));
        passo = passos_[indice]();
    }
    fTagCompNfse = primeira_;
    atual_.reset();
    try {
        if (passo) {
            passo->iniciar(*this);
            for (int i = 0; i < quantidade_; ++i) passo->lerNota(*this, i);
        }
        if (NFSeCom) {
            if (!NFSeMod62) throw Erro(QStringLiteral("O leitor de NFCom não foi informado."));
            NFSeMod62->serializar(*this);
        }
    } catch (...) {
        adicionar(blocoErroNaoIdentificado(mensagemDe(std::current_exception()), notaEmLeitura()));
    }
    atual_.reset();
}

TNFSe& TLayoutXML_Base::novaNota()
{
    atual_.emplace();
    atual_->LayoutNF = LayoutXML;
    return *atual_;
}

void TLayoutXML_Base::concluirNota()
{
    if (!atual_) throw Erro(QStringLiteral("Não há nota em leitura para acrescentar."));
    Notas.push_back(std::move(*atual_));
    atual_.reset();
}

void TLayoutXML_Base::adicionarErroTomador(const TNFSe& nota) { adicionar(blocoErroTomador(nota)); }

void TLayoutXML_Base::adicionarErroLayout(const TNFSe& nota) { adicionar(blocoErroLayout(nota)); }

void TLayoutXML_Base::adicionar(const QStringList& bloco) { ErrosSerializacao.append(bloco); }

}  // namespace fiscal::nfse
