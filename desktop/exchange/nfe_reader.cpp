#include "exchange/nfe_reader.h"

#include "xml/xml_document.h"

#include <QDate>
#include <QRegularExpression>

namespace fiscal::exchange {

namespace {

using xml::Node;

// A file that is read but is no NF-e the writer could post.
struct Recusa {
    QString motivo;
};

Node filho(const Node& pai, const char* nome)
{
    if (pai.isNull()) return {};
    return pai.childNodes().findLocalName(QString::fromLatin1(nome));
}

QString texto(const Node& pai, const char* nome)
{
    const Node n = filho(pai, nome);
    return n ? n.text().trimmed() : QString();
}

// A group the layout requires: without it the file is no NF-e.
Node grupo(const Node& pai, const char* nome)
{
    const Node n = filho(pai, nome);
    if (!n) throw Recusa{QStringLiteral("O arquivo não é uma NF-e: falta o grupo %1.").arg(QString::fromLatin1(nome))};
    return n;
}

// A money or rate text, checked the way the writer will read it.
QString valor(const Node& pai, const char* nome)
{
    const QString t = texto(pai, nome);
    if (!ConverteValor(t))
        throw Recusa{QStringLiteral("O valor \"%1\" do elemento %2 (linha %3) não é um número.")
                         .arg(t, QString::fromLatin1(nome), QString::number(filho(pai, nome).line()))};
    return t;
}

// A date "yyyy-mm-dd", the first 10 characters of dhEmi's date and time.
QString data(const QString& t, const char* nome)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QString d = t.left(10);
    const QRegularExpressionMatch m = forma.match(d);
    if (!m.hasMatch() || !QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
        throw Recusa{QStringLiteral("A data \"%1\" do elemento %2 não é uma data válida.")
                         .arg(t, QString::fromLatin1(nome))};
    return d;
}

// The first of two alternative elements (dhEmi of the current layouts, dEmi
// of 2.00) that the group holds with text.
std::pair<QString, const char*> umDe(const Node& pai, const char* atual, const char* antigo)
{
    const QString a = texto(pai, atual);
    if (!a.isEmpty()) return {a, atual};
    return {texto(pai, antigo), antigo};
}

void leIdentificacao(const Node& inf, TIdentificacaoNFE& id)
{
    static const QRegularExpression chave(QStringLiteral("^NFe(\\d{44})$"));
    const QRegularExpressionMatch m = chave.match(inf.attribute(QStringLiteral("Id")).value_or(QString()));
    if (m.hasMatch()) id.ChaveAcesso = m.captured(1);

    const Node ide = grupo(inf, "ide");
    const QString modelo = texto(ide, "mod");
    if (modelo != QLatin1String("55"))
        throw Recusa{
            QStringLiteral("O arquivo traz o modelo \"%1\", e só a NF-e (modelo 55) é importada.").arg(modelo)};
    id.Especie = QStringLiteral("NFE");
    id.Serie = texto(ide, "serie");
    id.Numero = texto(ide, "nNF");
    static const QRegularExpression numero(QStringLiteral("^\\d{1,9}$"));
    if (!numero.match(id.Numero).hasMatch())
        throw Recusa{QStringLiteral("O número \"%1\" da NF-e não é um número inteiro.").arg(id.Numero)};

    const auto [emissao, nomeEmissao] = umDe(ide, "dhEmi", "dEmi");
    if (emissao.isEmpty()) throw Recusa{QStringLiteral("A NF-e não traz a data de emissão.")};
    id.DataEmissao = data(emissao, nomeEmissao);
    // Without an entry/exit date the document moved on the day it was issued.
    const auto [entradaSaida, nomeEntradaSaida] = umDe(ide, "dhSaiEnt", "dSaiEnt");
    id.DataEntradaSaida = entradaSaida.isEmpty() ? id.DataEmissao : data(entradaSaida, nomeEntradaSaida);
}

void leEmitente(const Node& inf, TIdentificacaoEmitenteNfe& emitente)
{
    const Node grupoEmitente = grupo(inf, "emit");
    const QString cnpj = texto(grupoEmitente, "CNPJ");
    emitente.Cpf = texto(grupoEmitente, "CPF");
    if (!cnpj.isEmpty())
        emitente.Cnpj = cnpj;
    else if (!emitente.Cpf.isEmpty())
        emitente.Cnpj = QStringLiteral("000") + emitente.Cpf;
    emitente.RazaoSocial = texto(grupoEmitente, "xNome");
    const Node ender = filho(grupoEmitente, "enderEmit");
    emitente.Logradouro = texto(ender, "xLgr");
    emitente.Numero = texto(ender, "nro");
    emitente.Complemento = texto(ender, "xCpl");
    emitente.Bairro = texto(ender, "xBairro");
    emitente.CodigoMunicipio = texto(ender, "cMun");
    emitente.Municipio = texto(ender, "xMun");
    emitente.Uf = texto(ender, "UF");
    emitente.Cep = texto(ender, "CEP");
    emitente.Telefone = texto(ender, "fone");
    emitente.InscricaoEstadual = texto(grupoEmitente, "IE");
}

// Files an ICMS item by its kind: the root's Tipo decides, and is given back.
void arquivaIcms(TIcmsNormal_Subst& raiz, TIcmsNormal_Subst item, const QString& tipo)
{
    item.Tipo = tipo;
    const QString antes = raiz.Tipo;
    raiz.Tipo = tipo;
    raiz.Adiciona(std::move(item));
    raiz.Tipo = antes;
}

void leItem(const Node& det, int posicao, ModeloNfe& modelo)
{
    const Node prod = grupo(det, "prod");
    const QString cfop = texto(prod, "CFOP");
    static const QRegularExpression quatroDigitos(QStringLiteral("^\\d{4}$"));
    if (!quatroDigitos.match(cfop).hasMatch())
        throw Recusa{
            QStringLiteral("O CFOP \"%1\" do item %2 não tem 4 dígitos.").arg(cfop, QString::number(posicao))};
    if (modelo.Produto.Cfop.isEmpty()) modelo.Produto.Cfop = cfop;

    const Node imposto = filho(det, "imposto");
    // ICMS holds one group (ICMS00, ICMS10, ..., ICMSSN900), named by its CST.
    if (const Node icms = filho(imposto, "ICMS"); icms && icms.childNodes().count() > 0) {
        const Node g = icms.childNodes().first();
        if (filho(g, "vBC") || filho(g, "vICMS")) {
            TIcmsNormal_Subst normal;
            normal.BaseIcms = valor(g, "vBC");
            normal.AliquotaIcms = valor(g, "pICMS");
            normal.ValorIcms = valor(g, "vICMS");
            normal.Cfop = cfop;
            arquivaIcms(modelo.Icms, std::move(normal), kIcmsNormal);
        }
        // The ST item carries no normal base: the writer counts an ST item's
        // BaseIcms in the accounting value, and the normal item already did.
        if (filho(g, "vBCST") || filho(g, "vICMSST")) {
            TIcmsNormal_Subst st;
            st.BaseIcmsSt = valor(g, "vBCST");
            st.ValorIcmsSt = valor(g, "vICMSST");
            st.Cfop = cfop;
            arquivaIcms(modelo.Icms, std::move(st), kIcmsSubst);
        }
    }
    if (const Node trib = filho(filho(imposto, "IPI"), "IPITrib")) {
        TImpostosobreProdIndust ipi;
        ipi.BaseIpi = valor(trib, "vBC");
        ipi.AliquotaIpi = valor(trib, "pIPI");
        ipi.ValorIpi = valor(trib, "vIPI");
        ipi.Cfop = cfop;
        modelo.Ipi.Adiciona(std::move(ipi));
    }
    if (const Node issqn = filho(imposto, "ISSQN")) {
        TISSQN iss;
        iss.BaseIss = valor(issqn, "vBC");
        iss.AliquotaIss = valor(issqn, "vAliq");
        iss.ValorIss = valor(issqn, "vISSQN");
        iss.Cfop = cfop;
        modelo.Issqn.Adiciona(std::move(iss));
        modelo.Issqn.PossuiIssqn = true;
    }
}

void leTotais(const Node& inf, TTotalImposto& total)
{
    const Node icmsTot = grupo(grupo(inf, "total"), "ICMSTot");
    total.ValorIcms = valor(icmsTot, "vICMS");
    total.ValorIcmsSt = valor(icmsTot, "vST");
    total.ValorIpi = valor(icmsTot, "vIPI");
    total.ValorOutro = valor(icmsTot, "vOutro");
}

ModeloNfe le(const QString& arquivo)
{
    const xml::Document doc = xml::Document::fromFile(arquivo);
    Node raiz = doc.documentElement();
    if (raiz.localName() == QLatin1String("nfeProc")) raiz = filho(raiz, "NFe");
    if (raiz.isNull() || raiz.localName() != QLatin1String("NFe"))
        throw Recusa{QStringLiteral("O arquivo não é uma NF-e: falta o elemento NFe.")};
    const Node inf = grupo(raiz, "infNFe");

    ModeloNfe modelo;
    leIdentificacao(inf, modelo.Identificacao);
    leEmitente(inf, modelo.Emitente);
    const xml::NodeList filhos = inf.childNodes();
    int posicao = 0;
    for (int i = 0; i < filhos.count(); ++i) {
        const Node det = filhos.item(i);
        if (det.localName() == QLatin1String("det")) leItem(det, ++posicao, modelo);
    }
    if (posicao == 0) throw Recusa{QStringLiteral("O arquivo não é uma NF-e: falta o grupo det.")};
    leTotais(inf, modelo.Total);
    return modelo;
}

}  // namespace

bool LoadXML(const QString& arquivo, ModeloNfe& modelo, QString& motivo)
{
    motivo.clear();
    try {
        modelo = le(arquivo);
        return true;
    } catch (const xml::Error& e) {
        motivo = e.message();
    } catch (const Recusa& r) {
        motivo = QStringLiteral("%1 (arquivo \"%2\")").arg(r.motivo, arquivo);
    }
    modelo = ModeloNfe{};
    return false;
}

bool LoadXML(const QString& arquivo, ModeloNfe& modelo)
{
    QString motivo;
    return LoadXML(arquivo, modelo, motivo);
}

}  // namespace fiscal::exchange
