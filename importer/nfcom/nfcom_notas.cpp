#include "nfcom_notas.h"

#include "nfcom_tipos.h"
#include "nfse/nfse_convert.h"
#include "text/arquivo_comum.h"
#include "text/cp1252.h"
#include "xml/xml_document.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>

namespace fiscal::nfcom {

namespace {

const QString kDeclaracaoUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The text declares UTF-8: within its first 50 characters, lower-cased,
// "encoding" stands before "utf-8".
bool declaraUtf8(const QString& texto)
{
    const QString inicio = texto.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(QLatin1StringView("encoding"));
    return encoding >= 0 && inicio.indexOf(QLatin1StringView("utf-8"), encoding + 8) >= 0;
}

// The text without its leading byte-order mark and XML declaration.
QString semDeclaracao(const QString& texto)
{
    static const QRegularExpression declaracao(QStringLiteral("^\\x{FEFF}?\\s*<\\?xml\\s.*?\\?>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    QString resto = texto;
    if (resto.startsWith(QChar(0xFEFF))) resto.remove(0, 1);
    return resto.remove(declaracao);
}

bool temAssinatura(const QString& texto)
{
    static const QRegularExpression assinatura(QStringLiteral("<(?:[A-Za-z_][\\w.-]*:)?Signature[\\s>/]"));
    return texto.contains(assinatura);
}

// What a trim takes away around a document: blanks and control characters.
bool ehBranco(QChar c) { return c.unicode() <= 0x20 || c.isSpace(); }

}  // namespace

TNotaFiscal::TNotaFiscal(const TConfiguracoesNFCom& configuracoes) : FNFComR(&FNFCom)
{
    FNFCom.Ide.modelo = 62;
    FNFCom.infNFCom.Versao = VersaoNFComToDbl(TVersaoNFCom::ve100);
    FNFCom.Ide.tpAmb = configuracoes.tpAmb;
    FNFCom.Ide.tpEmis = configuracoes.tpEmis;
}

bool TNotaFiscal::LerXML(const QString& AXML)
{
    FXMLOriginal = declaraUtf8(AXML) ? AXML : kDeclaracaoUtf8 + semDeclaracao(AXML);
    FXMLAssinado = temAssinatura(FXMLOriginal) ? FXMLOriginal : QString();
    FNFComR.Arquivo = FXMLOriginal;
    FNFComR.LerXml();
    return true;
}

bool TNotasFiscais::LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFCom)
{
    QByteArray bytes;
    try {
        bytes = text::lerArquivoComum(CaminhoArquivo, xml::kMaxDocumentBytes, CaminhoArquivo);
    } catch (const text::ErroArquivoComum& e) {
        throw Erro(e.message());
    }

    const int antes = Count();
    const bool algum = carregarTexto(text::fromCp1252(bytes), AGerarNFCom, CaminhoArquivo);
    for (int i = antes; i < Count(); ++i) FItens[static_cast<std::size_t>(i)]->NomeArq = CaminhoArquivo;
    return algum;
}

bool TNotasFiscais::LoadFromString(const QString& AXMLString, bool AGerarNFCom)
{
    return carregarTexto(AXMLString, AGerarNFCom, QString());
}

bool TNotasFiscais::carregarTexto(const QString& AXMLString, bool gerar, const QString& nomeArquivo)
{
    if (gerar) throw Erro(QStringLiteral("Este programa não gera o XML das NFCom: carregue-as sem gerá-las."));

    // A declared UTF-8 text was widened byte by byte: it goes back to its
    // bytes and is decoded as UTF-8. Either way the text is then held in
    // Windows-1252, as the documents have always been split: a letter the
    // code page cannot hold becomes '?'.
    QString texto = AXMLString;
    if (declaraUtf8(texto)) texto = semDeclaracao(QString::fromUtf8(text::toCp1252(texto)));
    texto = text::fromCp1252(text::toCp1252(texto));

    static const QString fimNFCom = QStringLiteral("</NFCom>");
    static const std::array<QString, 3> fimProtocolo = {
        QStringLiteral("</NFComProc>"), QStringLiteral("</nfcomProc>"), QStringLiteral("</procNFCom>")};

    // The remainder is the text from inicio on. Every pass takes at least one
    // end tag out of it, so the loop ends on any text; the next place of each
    // end tag is searched again only once the remainder has passed it, so a
    // text of many documents is searched once, not once per document.
    qsizetype inicio = 0;
    constexpr qsizetype kDesconhecida = -2;
    std::array<qsizetype, 3> proximo = {kDesconhecida, kDesconhecida, kDesconhecida};
    const auto fimDoProtocolo = [&](std::size_t k) {
        if (proximo[k] == -1) return qsizetype(-1);  // none after this point either
        if (proximo[k] < inicio) proximo[k] = texto.indexOf(fimProtocolo[k], inicio);
        return proximo[k];
    };

    qsizetype fim = texto.indexOf(fimNFCom, inicio);
    while (fim >= 0) {
        qsizetype depois = fim + fimNFCom.size();
        for (std::size_t k = 0; k < fimProtocolo.size(); ++k) {
            if (const qsizetype p = fimDoProtocolo(k); p >= 0) {
                depois = p + fimProtocolo[k].size();
                break;
            }
        }
        const QString documento = texto.mid(inicio, depois - inicio);
        inicio = depois;
        while (inicio < texto.size() && ehBranco(texto[inicio])) ++inicio;

        TNotaFiscal& nota = Add();
        nota.Leitor().NomeArquivo = nomeArquivo;
        nota.LerXML(documento);
        fim = texto.indexOf(fimNFCom, inicio);
    }
    return Count() > 0;
}

TNotaFiscal& TNotasFiscais::Add() { return *FItens.emplace_back(std::make_unique<TNotaFiscal>(Configuracoes)); }

TNotaFiscal& TNotasFiscais::Items(int Index)
{
    if (Index < 0 || Index >= Count()) throw ErroIndiceLista(Index);
    return *FItens[static_cast<std::size_t>(Index)];
}

const TNotaFiscal& TNotasFiscais::Items(int Index) const
{
    if (Index < 0 || Index >= Count()) throw ErroIndiceLista(Index);
    return *FItens[static_cast<std::size_t>(Index)];
}

void TNotasFiscais::carregar(const QString& arquivo)
{
    Clear();
    LoadFromFile(arquivo, false);
}

namespace {

// The CFOP as the fiscal tables spell it: a point behind the first digit
// (5307 is "5.307", 0 is "0.").
QString textoCfop(std::int32_t cfop)
{
    QString texto = QString::number(cfop);
    return texto.insert(1, u'.');
}

// The postal code held as an integer, back to its eight digits: the
// party's registration takes it as the document wrote it ("01234567"). A
// document without one gives none.
QString textoCep(std::int32_t cep)
{
    return cep > 0 ? QStringLiteral("%1").arg(cep, 8, 10, QChar(u'0')) : QString();
}

}  // namespace

void TNotasFiscais::serializar(nfse::TLayoutXML_Base& parser)
{
    // The first document and its first item are read before anything
    // changes: a file without either leaves the parser's notes as they were.
    const QString arquivo = QFileInfo(parser.ArquivoXML).fileName();
    if (Count() == 0)
        throw Erro(QStringLiteral("O arquivo \"%1\" não traz nenhuma NFCom inteira: está vazio, cortado ou é de outro "
                                  "tipo.")
                       .arg(arquivo));
    const TNFCom& nfcom = Items(0).NFCom();
    if (nfcom.Det.Count() == 0)
        throw Erro(QStringLiteral("A NFCom %1 do arquivo \"%2\" não traz nenhum item (det).")
                       .arg(QString::number(nfcom.Ide.nNF), arquivo));
    const TProd& prod = nfcom.Det.Items(0).Prod;
    const QString cfop = textoCfop(prod.CFOP);

    parser.Notas.clear();
    nfse::TNFSe& nota = parser.novaNota();
    nota.Cancelamento = false;
    nota.Chave_NFSe = nfcom.procNFCom.chDFe;
    nota.NFSe_ID = nfcom.Ide.nNF;
    nota.DataEmissao = nfcom.Ide.dhEmi.date();
    nota.Serie = QString::number(nfcom.Ide.serie);

    const TEmit& emitente = nfcom.Emit;
    const TEndereco& enderEmit = emitente.EnderEmit;
    nfse::TPrestadorServico& prestador = nota.PrestadorServico;
    prestador.Prestador_ID = 0;
    prestador.CPF_CNPJ = emitente.CNPJ;
    prestador.InscricaoEstadual = emitente.IE;
    prestador.RazaoSocial = emitente.xNome;
    prestador.Fantasia = emitente.xFant;
    prestador.Endereco = enderEmit.xLgr;
    prestador.Numero = enderEmit.nro;
    prestador.Compelmento = enderEmit.xCpl;
    prestador.Bairro = enderEmit.xBairro;
    prestador.Municipio = enderEmit.xMun;
    prestador.CEP = textoCep(enderEmit.CEP);
    prestador.UF = enderEmit.UF;
    prestador.Municipio_ID = enderEmit.cMun;
    prestador.Email = enderEmit.email;

    const TDest& dest = nfcom.Dest;
    const TEndereco& enderDest = dest.EnderDest;
    nfse::TTomadorServico& tomador = nota.TomadorServico;
    tomador.Tomador_ID = 0;
    tomador.CPF_CNPJ = dest.CNPJCPF;
    tomador.RazaoSocial = dest.xNome;
    tomador.Endereco = enderDest.xLgr;
    tomador.CEP = textoCep(enderDest.CEP);
    tomador.Bairro = enderDest.xBairro;
    tomador.Municipio = enderDest.xMun;
    tomador.Municipio_ID = enderDest.cMun;
    tomador.UF = enderDest.UF;
    tomador.InscricaoMunicipal = dest.IM;
    tomador.InscricaoEstadual = dest.IE;
    tomador.Telefone = enderDest.fone;
    tomador.Email = enderDest.email;

    // An NFCom never retains ISS: the engine's code for "not retained".
    nota.ISS_Retido = QStringLiteral("2");
    nota.Tipo_ISS_Retido = QStringLiteral("N");

    // The amounts of every item reach the note through the totals.
    const TTotal& total = nfcom.Total;
    nota.Valor_Servicos = total.vProd;
    nota.ValorISS_Retido = total.vRetCSLL;
    nota.ValorISS = Currency();
    nota.ValorINSS = Currency();
    nota.BaseCalculo = total.vBC;
    nota.Aliquota = Currency();
    nota.ValorPIS = total.vPIS;
    nota.ValorCofins = total.vCOFINS;
    nota.ValorCSLL = total.vRetCSLL;
    nota.ValorIR = total.vIRRF;
    nota.ValorLiquido = total.vNF;
    nota.ValorICMS = total.vICMS;
    nota.ValorTotalICMS = total.vNF;
    nota.ValorTotalServico = total.vNF;
    nota.ValorTotalDeducoes = total.vDesc;
    nota.ValorOutras = total.vOutro;

    // One line, whatever the items: the first item names it, the note's
    // amounts fill it. The default service plays no part.
    nfse::TServicoNFSe servico;
    servico.NFSe_ID = nota.NFSe_ID;
    servico.Chave_NFSe = nota.Chave_NFSe;
    servico.Servico_ID = prod.cProd;
    servico.Servico = prod.xProd;
    servico.Unidade = QStringLiteral("UND");
    servico.CFOP = cfop;
    servico.ISS_Retido = nota.ISS_Retido;
    servico.Valor_Servico = nota.Valor_Servicos;
    servico.ValorISS_Retido = nota.ValorISS_Retido;
    servico.ValorISS = nota.ValorISS;
    servico.ValorINSS = nota.ValorINSS;
    servico.BaseCalculo = nota.BaseCalculo;
    servico.Aliquota = nota.Aliquota;
    servico.ValorPIS = nota.ValorPIS;
    servico.ValorCofins = nota.ValorCofins;
    servico.ValorCSLL = nota.ValorCSLL;
    servico.ValorIR = nota.ValorIR;
    servico.ValorLiquido = nota.ValorLiquido;
    servico.ValorTotalServico = nota.ValorTotalServico;
    servico.ValorTotalDeducoes = nota.ValorTotalDeducoes;
    servico.ValorOutrasRetencoes = nota.ValorOutrasRetencoes;
    servico.ValorICMS = nota.ValorICMS;
    nota.Servicos.push_back(std::move(servico));
    for (const auto& [campo, motivo] : nfcom.Recusas) nfse::recusarCampo(nota, campo, motivo);
    parser.concluirNota();
}

}  // namespace fiscal::nfcom
