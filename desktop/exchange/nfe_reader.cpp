/*
 * Reads an NF-e XML file into a ModeloNfe and then turns that model to the side of the branch that
 * imports it. LoadXML runs le, which walks down to infNFe and fills the identification, issuer,
 * recipient, items and totals in that order through small helpers that look up children by local
 * name. A refusal at any depth is thrown as Recusa and ends in LoadXML, which empties the model
 * and gives the reason. OrientaPelaFilial opens no file: it compares the issuer and recipient
 * numbers stored by the load with the branch's, so it must follow a successful LoadXML, once per
 * load.
 */
#include "exchange/nfe_reader.h"

#include "text/documento_fiscal.h"
#include "text/fixed_fields.h"
#include "xml/xml_document.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace fiscal::exchange {

namespace {

using xml::Node;

// The years a document date may fall in.
constexpr int kPrimeiroAno = 1900;
// Both ends are accepted: 1900 and 2100 pass, 1899 and 2101 are refused.
constexpr int kUltimoAno = 2100;

// The layouts read.
bool versaoConhecida(const QString& versao)
{
    // An exact text comparison, so "4.0" or "4" is not taken for "4.00".
    return versao == QLatin1String("2.00") || versao == QLatin1String("3.00") || versao == QLatin1String("3.10") ||
           versao == QLatin1String("4.00");
}


// A file that is read but is no NF-e the writer could post.
struct Recusa {
    // Names the element or value at fault; LoadXML adds the file name when it catches this.
    QString motivo;
};

// A CNPJ of 14 digits or a CPF of 11 whose check digits agree; the group
// names whose number it is in the refusal.
void exigeDigitos(const QString& numero, bool cnpj, const char* grupo)
{
    // Expects the bare number: a CPF comes here with its 11 digits, before the callers put "000"
    // in front.
    const bool ok = cnpj ? text::cnpjValido(numero) : text::cpfValido(numero);
    if (!ok)
        throw Recusa{QStringLiteral("O %1 \"%2\" do grupo %3 tem dígitos verificadores inválidos.")
                         .arg(cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), numero.left(40),
                              QString::fromLatin1(grupo))};
}

// Looks at direct children only. A null parent gives a null child, so lookups can be chained, as
// in filho(filho(imposto, "IPI"), "IPITrib"), without a test at each level.
Node filho(const Node& pai, const char* nome)
{
    if (pai.isNull()) return {};
    return pai.childNodes().findLocalName(QString::fromLatin1(nome));
}

// A missing element and a blank one both give an empty text; callers that must have the value test
// for that themselves.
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

// A money or rate text, checked the way the writer will read it: digits
// with "." before at most four decimals, no sign (the layout has no
// negative amount or rate) and no more integer digits than the layout's 13.
QString valor(const Node& pai, const char* nome)
{
    // "1234.5" and "10" match; "1,234.50", ".5" and "1.23456" do not.
    static const QRegularExpression forma(QStringLiteral("^\\d{1,13}(\\.\\d{1,4})?$"));
    const QString t = texto(pai, nome);
    const auto recusa = [&](const QString& porque) {
        return Recusa{QStringLiteral("O valor \"%1\" do elemento %2 (linha %3) %4.")
                          .arg(t.left(40), QString::fromLatin1(nome), QString::number(filho(pai, nome).line()), porque)};
    };
    // Tested before the pattern, which would refuse the sign too but with the message about digits
    // and decimals.
    if (t.startsWith(QLatin1Char('-'))) throw recusa(QStringLiteral("é negativo, e o leiaute não tem valor negativo"));
    // An absent or empty element skips the pattern and is judged by ConverteValor alone. Text that
    // fits the pattern must still convert.
    if ((!t.isEmpty() && !forma.match(t).hasMatch()) || !ConverteValor(t))
        throw recusa(QStringLiteral("não é um número de até 13 algarismos e 4 decimais"));
    // The text goes into the model as it was read, not as a number; the conversion here is only a
    // test.
    return t;
}

// A date "yyyy-mm-dd", the first 10 characters of dhEmi's date and time.
QString data(const QString& t, const char* nome)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    // "2024-02-29T22:10:00-03:00" becomes "2024-02-29". The time and offset are dropped without
    // conversion, so the day stays the one written in the document.
    const QString d = t.left(10);
    const QRegularExpressionMatch m = forma.match(d);
    // The pattern checks only the shape; QDate refuses days the calendar lacks, such as
    // "2023-02-29".
    if (!m.hasMatch() || !QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
        throw Recusa{QStringLiteral("A data \"%1\" do elemento %2 não é uma data válida.")
                         .arg(t.left(40), QString::fromLatin1(nome))};
    if (const int ano = m.captured(1).toInt(); ano < kPrimeiroAno || ano > kUltimoAno)
        throw Recusa{QStringLiteral("A data \"%1\" do elemento %2 está fora do período aceito (%3 a %4).")
                         .arg(t.left(40), QString::fromLatin1(nome), QString::number(kPrimeiroAno),
                              QString::number(kUltimoAno))};
    return d;
}

// The first of two alternative elements (dhEmi of the current layouts, dEmi
// of 2.00) that the group holds with text.
std::pair<QString, const char*> umDe(const Node& pai, const char* atual, const char* antigo)
{
    // A blank current element counts as absent and the older one is tried. The element name
    // travels with the text so that data can name the right one in a refusal. With neither present
    // the text is empty, which callers test before calling data.
    const QString a = texto(pai, atual);
    if (!a.isEmpty()) return {a, atual};
    return {texto(pai, antigo), antigo};
}

void leIdentificacao(const Node& inf, TIdentificacaoNFE& id)
{
    static const QRegularExpression chave(QStringLiteral("^NFe(\\d{44})$"));
    const QRegularExpressionMatch m = chave.match(inf.attribute(QStringLiteral("Id")).value_or(QString()));
    // An Id that is missing or has another shape leaves the key empty and does not refuse the
    // file.
    if (m.hasMatch()) id.ChaveAcesso = m.captured(1);
    // Only a version that is present and unknown is refused; a missing attribute passes.
    if (const std::optional<QString> versao = inf.attribute(QStringLiteral("versao")); versao && !versaoConhecida(*versao))
        throw Recusa{QStringLiteral("A versão \"%1\" do leiaute da NF-e não é conhecida (2.00, 3.00, 3.10 ou 4.00).")
                         .arg(versao->left(40))};

    const Node ide = grupo(inf, "ide");
    const QString modelo = texto(ide, "mod");
    if (modelo != QLatin1String("55"))
        throw Recusa{
            QStringLiteral("O arquivo traz o modelo \"%1\", e só a NF-e (modelo 55) é importada.").arg(modelo)};
    id.Especie = QStringLiteral("NFE");
    id.Serie = texto(ide, "serie");
    id.Numero = texto(ide, "nNF");
    // At most nine digits, so the largest number, 999999999, still fits a 32-bit integer.
    static const QRegularExpression numero(QStringLiteral("^\\d{1,9}$"));
    if (id.Numero.isEmpty()) throw Recusa{QStringLiteral("A NF-e não traz o número (nNF).")};
    if (!numero.match(id.Numero).hasMatch())
        throw Recusa{QStringLiteral("O número \"%1\" da NF-e não é um número inteiro.").arg(id.Numero.left(40))};

    const auto [emissao, nomeEmissao] = umDe(ide, "dhEmi", "dEmi");
    if (emissao.isEmpty()) throw Recusa{QStringLiteral("A NF-e não traz a data de emissão.")};
    id.DataEmissao = data(emissao, nomeEmissao);
    // Without an entry/exit date the document moved on the day it was issued.
    const auto [entradaSaida, nomeEntradaSaida] = umDe(ide, "dhSaiEnt", "dSaiEnt");
    // Relies on DataEmissao having been checked and stored just above.
    id.DataEntradaSaida = entradaSaida.isEmpty() ? id.DataEmissao : data(entradaSaida, nomeEntradaSaida);
}

void leEmitente(const Node& inf, TIdentificacaoEmitenteNfe& emitente)
{
    const Node grupoEmitente = grupo(inf, "emit");
    // The CNPJ wins when the group holds both numbers, though Cpf is filled either way. With a CPF
    // alone, Cnpj receives "000" and the 11 digits, 14 characters like a real CNPJ. With neither,
    // Cnpj stays empty and nothing is refused here.
    const QString cnpj = texto(grupoEmitente, "CNPJ");
    emitente.Cpf = texto(grupoEmitente, "CPF");
    if (!cnpj.isEmpty()) exigeDigitos(cnpj, true, "emit");
    else if (!emitente.Cpf.isEmpty()) exigeDigitos(emitente.Cpf, false, "emit");
    if (!cnpj.isEmpty())
        emitente.Cnpj = cnpj;
    else if (!emitente.Cpf.isEmpty())
        emitente.Cnpj = QStringLiteral("000") + emitente.Cpf;
    // Each text cut to the party's column, as the service-note importer
    // does: a longer one would stop the whole document. The complement and
    // the number share one column of 60.
    using text::FirstCharacters;
    emitente.RazaoSocial = FirstCharacters(texto(grupoEmitente, "xNome"), 60);
    // Without enderEmit this node is null and every address field below comes out empty.
    const Node ender = filho(grupoEmitente, "enderEmit");
    emitente.Logradouro = FirstCharacters(texto(ender, "xLgr"), 60);
    emitente.Numero = FirstCharacters(texto(ender, "nro"), 10);
    // 49 here and 10 for the number make 59, within the 60 of the column they share.
    emitente.Complemento = FirstCharacters(texto(ender, "xCpl"), 49);
    emitente.Bairro = FirstCharacters(texto(ender, "xBairro"), 60);
    emitente.CodigoMunicipio = texto(ender, "cMun");
    emitente.Municipio = texto(ender, "xMun");
    emitente.Uf = texto(ender, "UF");
    emitente.Cep = FirstCharacters(texto(ender, "CEP"), 8);
    emitente.Telefone = FirstCharacters(texto(ender, "fone"), 14);
    emitente.InscricaoEstadual = FirstCharacters(texto(grupoEmitente, "IE"), 15);
}

// The recipient's number: its CNPJ, or "000" + its CPF; empty when the
// document names neither (a foreign recipient).
void leDestinatario(const Node& inf, TIdentificacaoNFE& id)
{
    const Node dest = filho(inf, "dest");
    // The recipient's number then stays empty, which mesmoNumero never matches, so
    // OrientaPelaFilial accepts such a document only when the branch issued it.
    if (!dest) return;
    const QString cnpj = texto(dest, "CNPJ");
    const QString cpf = texto(dest, "CPF");
    if (!cnpj.isEmpty()) {
        exigeDigitos(cnpj, true, "dest");
        id.CnpjDestinatario = cnpj;
    } else if (!cpf.isEmpty()) {
        exigeDigitos(cpf, false, "dest");
        id.CnpjDestinatario = QStringLiteral("000") + cpf;
    }
}

// Files an ICMS item by its kind: the root's Tipo decides, and is given back.
void arquivaIcms(TIcmsNormal_Subst& raiz, TIcmsNormal_Subst item, const QString& tipo)
{
    item.Tipo = tipo;
    // Adiciona chooses the list by the root's Tipo, so it is switched for this one call. Skipping
    // the switch would file an ST item among the normal ones, or the reverse.
    const QString antes = raiz.Tipo;
    raiz.Tipo = tipo;
    raiz.Adiciona(std::move(item));
    raiz.Tipo = antes;
}

// Adds what one det holds to the model's lists. One det can give several entries: with vBC 100.00,
// vICMS 18.00, vBCST 140.00 and vICMSST 7.20 it files a normal item of base 100.00 and an ST item
// of base 140.00, both with the det's CFOP.
void leItem(const Node& det, int posicao, ModeloNfe& modelo)
{
    const Node prod = grupo(det, "prod");
    const QString cfop = texto(prod, "CFOP");
    static const QRegularExpression quatroDigitos(QStringLiteral("^\\d{4}$"));
    if (!quatroDigitos.match(cfop).hasMatch())
        throw Recusa{
            QStringLiteral("O CFOP \"%1\" do item %2 não tem 4 dígitos.").arg(cfop, QString::number(posicao))};
    // Only the first det sets the document's CFOP: after 5102, a second det with 5405 changes
    // nothing here, and its own items carry 5405.
    if (modelo.Produto.Cfop.isEmpty()) modelo.Produto.Cfop = cfop;

    // A det without imposto gives no tax items but still counts as an item of the document.
    const Node imposto = filho(det, "imposto");
    // ICMS holds one group (ICMS00, ICMS10, ..., ICMSSN900), named by its CST.
    if (const Node icms = filho(imposto, "ICMS"); icms && icms.childNodes().count() > 0) {
        // The group is taken by position, not by name; which items it yields depends on the
        // elements inside it.
        const Node g = icms.childNodes().first();
        // One of the two elements is enough; the other then reaches valor as an empty text.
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
    // A non-taxed item has IPINT in place of IPITrib and gives no IPI entry. IPI charged by
    // quantity has no vBC or pIPI, so those two are read as empty texts beside vIPI.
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
        // Set on the root, not on the item added, so it tells whether the document as a whole has
        // service tax.
        modelo.Issqn.PossuiIssqn = true;
    }
}

void leTotais(const Node& inf, TTotalImposto& total)
{
    // Both groups are required, and the refusal names the outer one if it is missing. The totals
    // are taken as the document states them and are not compared with the sum of its items.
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
    // The authorisation wrapper is stepped over. If it holds no NFe the node becomes null, which
    // the next test refuses.
    if (raiz.localName() == QLatin1String("nfeProc")) raiz = filho(raiz, "NFe");
    if (raiz.isNull() || raiz.localName() != QLatin1String("NFe"))
        throw Recusa{QStringLiteral("O arquivo não é uma NF-e: falta o elemento NFe.")};
    const Node inf = grupo(raiz, "infNFe");

    ModeloNfe modelo;
    leIdentificacao(inf, modelo.Identificacao);
    leEmitente(inf, modelo.Emitente);
    leDestinatario(inf, modelo.Identificacao);
    const xml::NodeList filhos = inf.childNodes();
    int posicao = 0;
    QSet<QString> itens;
    for (int i = 0; i < filhos.count(); ++i) {
        const Node det = filhos.item(i);
        if (det.localName() != QLatin1String("det")) continue;
        // The same item twice would be counted twice.
        const QString nItem = det.attribute(QStringLiteral("nItem")).value_or(QString());
        // A det without nItem is not tested for repetition.
        if (!nItem.isEmpty() && itens.contains(nItem))
            throw Recusa{QStringLiteral("O item %1 (det nItem=\"%1\", linha %2) aparece duas vezes na NF-e.")
                             .arg(nItem.left(40), QString::number(det.line()))};
        itens.insert(nItem);
        // Counts det elements only, from 1, so the CFOP refusal gives the item's place among them
        // and not its nItem.
        leItem(det, ++posicao, modelo);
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
        // The assignment happens only once le has returned, so a half-read document never reaches
        // the caller's model.
        modelo = le(arquivo);
        return true;
    } catch (const xml::Error& e) {
        motivo = e.message();
    } catch (const Recusa& r) {
        // Both texts go in by one call to arg: a "%2" inside motivo, which can quote the file, is
        // then not replaced by the file name.
        motivo = QStringLiteral("%1 (arquivo \"%2\")").arg(r.motivo, arquivo);
    }
    // Clears whatever the caller's model held before the call, since a failed read has not touched
    // it. Exceptions of other types are not caught and skip this.
    modelo = ModeloNfe{};
    return false;
}

namespace {

// The same number, whatever the zeros before it ("000" + CPF against the
// CPF alone).
bool mesmoNumero(const QString& a, const QString& b)
{
    const QString x = text::OnlyDigits(a), y = text::OnlyDigits(b);
    // Two missing numbers are not the same number; otherwise a blank branch number would match a
    // document without a recipient.
    if (x.isEmpty() || y.isEmpty()) return false;
    // Punctuation is already gone. Zeros are skipped up to the last digit, which always stays, so
    // "000" is compared as "0". "00012345678909" and "123.456.789-09" both come down to
    // "12345678909".
    qsizetype i = 0, j = 0;
    while (i < x.size() - 1 && x.at(i) == QLatin1Char('0')) ++i;
    while (j < y.size() - 1 && y.at(j) == QLatin1Char('0')) ++j;
    return QStringView(x).mid(i) == QStringView(y).mid(j);
}

// Changes the first digit only: 5102 becomes 1102 and 6102 becomes 2102. A CFOP starting with
// another digit comes back as it is.
QString ladoDeEntrada(const QString& cfop)
{
    if (cfop.isEmpty()) return cfop;
    QString t = cfop;
    switch (t.at(0).unicode()) {
    case '5': t[0] = QLatin1Char('1'); break;
    case '6': t[0] = QLatin1Char('2'); break;
    case '7': t[0] = QLatin1Char('3'); break;
    default: break;
    }
    return t;
}

QString mostraNumero(const QString& n)
{
    return n.isEmpty() ? QStringLiteral("(não informado)") : n;
}

}  // namespace

bool OrientaPelaFilial(ModeloNfe& modelo, const QString& cnpjFilial, QString& motivo)
{
    motivo.clear();
    const QString& emitente = modelo.Emitente.Cnpj;
    const QString& destinatario = modelo.Identificacao.CnpjDestinatario;
    const QString documento = modelo.Identificacao.Numero;
    // The issuer is tested first, so a document the branch issued to itself keeps its CFOPs.
    if (mesmoNumero(emitente, cnpjFilial)) return true;
    if (!mesmoNumero(destinatario, cnpjFilial)) {
        motivo = QStringLiteral("A NF-e %1 não é da filial: o emitente tem o CNPJ/CPF %2, o destinatário %3, e a "
                                "filial %4. Nada foi importado.")
                     .arg(documento, mostraNumero(emitente), mostraNumero(destinatario), mostraNumero(text::OnlyDigits(cnpjFilial)));
        return false;
    }
    const QString cfop = modelo.Produto.Cfop;
    // An empty CFOP gives a null character, which matches none of the three digits and is refused
    // below.
    const QChar primeiro = cfop.isEmpty() ? QChar() : cfop.at(0);
    // Also refuses a second turn of a received document, since its CFOP then starts with 1, 2 or
    // 3.
    if (primeiro != QLatin1Char('5') && primeiro != QLatin1Char('6') && primeiro != QLatin1Char('7')) {
        motivo = QStringLiteral("A NF-e %1 foi emitida por %2 para a filial (%3) com o CFOP \"%4\", que não é de "
                                "saída do emitente: não se sabe de que lado da filial ela está. Nada foi importado.")
                     .arg(documento, mostraNumero(emitente), mostraNumero(destinatario), cfop);
        return false;
    }
    // Bought by the branch: every item's CFOP on the entry side.
    modelo.Produto.Cfop = ladoDeEntrada(cfop);
    // The items are copied, changed and filed again in a new root, which then replaces the old
    // one. As in arquivaIcms, the root's Tipo must be set before each loop so that Adiciona picks
    // the matching list.
    TIcmsNormal_Subst icms;
    icms.Tipo = kIcmsNormal;
    for (TIcmsNormal_Subst i : modelo.Icms.Lista()) {
        i.Cfop = ladoDeEntrada(i.Cfop);
        icms.Adiciona(std::move(i));
    }
    icms.Tipo = kIcmsSubst;
    for (TIcmsNormal_Subst i : modelo.Icms.ListaSubst()) {
        i.Cfop = ladoDeEntrada(i.Cfop);
        icms.Adiciona(std::move(i));
    }
    // The old root's Tipo has to be taken over before the next line replaces that root.
    icms.Tipo = modelo.Icms.Tipo;
    modelo.Icms = std::move(icms);
    TImpostosobreProdIndust ipi;
    for (TImpostosobreProdIndust i : modelo.Ipi.Lista()) {
        i.Cfop = ladoDeEntrada(i.Cfop);
        ipi.Adiciona(std::move(i));
    }
    modelo.Ipi = std::move(ipi);
    TISSQN iss;
    // leItem sets this flag apart from Adiciona, so it is carried over by hand to the new root.
    iss.PossuiIssqn = modelo.Issqn.PossuiIssqn;
    for (TISSQN i : modelo.Issqn.Lista()) {
        i.Cfop = ladoDeEntrada(i.Cfop);
        iss.Adiciona(std::move(i));
    }
    modelo.Issqn = std::move(iss);
    return true;
}

// For callers that need only the result; the reason for a refusal is dropped.
bool LoadXML(const QString& arquivo, ModeloNfe& modelo)
{
    QString motivo;
    return LoadXML(arquivo, modelo, motivo);
}

}  // namespace fiscal::exchange
