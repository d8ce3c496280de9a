#include "books/rpt_registro_servico.h"

#include "fiscal/dm_fiscal.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <array>

namespace fiscal::books {

using db::Row;
using db::Value;

// ---- The ISS figures -----------------------------------------------------

QString AliqISSTexto(const AliquotaISS& a)
{
    if (a.Aliq > Currency()) return core::FormatCurr(QStringLiteral("0.00 %"), a.Aliq);
    return QStringLiteral("VARIADA");
}

Currency ValorISS(const AliquotaISS& a, const LinhaServico* linha)
{
    if (!linha) return {};
    if (a.fixa) return Currency::percentOf(linha->TOT_VALOR_CONTABIL, a.Aliq);
    return linha->TOT_IMPOSTO;
}

QString ValorISSTexto(Currency valor) { return core::FormatCurr(QString(), valor); }

// ---- Loader --------------------------------------------------------------

namespace {

// The listing's columns, in the order of LinhaServico's fields; both
// procedures return them.
constexpr int kUsadas = 21;
constexpr std::array<const char*, kUsadas> kColunas{
    "ID_EMPRESA",       "ID_FILIAL",       "ID_LANCAMENTO",      "LA_NOTA_FISCAL_INICIAL", "LA_NOTA_FISCAL_FINAL",
    "LA_ESPECIE",       "LA_SERIE",        "ID_REPRESENTANTE",   "LA_SAIDA",               "LA_VALOR_CONTABIL",
    "ID_UF",            "IT_VALOR_BASE",   "IT_VALOR_IMPOSTO",   "IT_VALOR_ISENTAS",       "IT_VALOR_OUTRAS",
    "IT_OBSERVACAO",    "TOT_VALOR_CONTABIL", "TOT_BASE",        "TOT_IMPOSTO",            "TOT_ISENTAS",
    "TOT_OUTRAS"};

using Indices = std::array<int, kUsadas>;
using livro::data;
using livro::dinheiro;
using livro::inteiro;
using livro::inteiro64;
using livro::texto;

Indices indicesDe(const db::Query& q)
{
    QStringList nomes = q.fieldNames();
    for (QString& n : nomes) n = n.toUpper();
    Indices i{};
    for (int k = 0; k < kUsadas; ++k) i[k] = static_cast<int>(nomes.indexOf(QString::fromLatin1(kColunas[k])));
    return i;
}

LinhaServico linhaDe(const Row& r, const Indices& i)
{
    const auto at = [&r, &i](int k) -> const Value& {
        static const Value nulo;
        return i[k] < 0 ? nulo : r.at(i[k]);
    };
    LinhaServico l;
    l.ID_EMPRESA = inteiro(at(0));
    l.ID_FILIAL = inteiro(at(1));
    l.ID_LANCAMENTO = inteiro(at(2));
    l.LA_NOTA_FISCAL_INICIAL = inteiro64(at(3));
    l.LA_NOTA_FISCAL_FINAL = inteiro64(at(4));
    l.LA_ESPECIE = texto(at(5));
    l.LA_SERIE = texto(at(6));
    l.ID_REPRESENTANTE = inteiro(at(7));
    l.LA_SAIDA = data(at(8));
    l.LA_VALOR_CONTABIL = dinheiro(at(9));
    l.ID_UF = texto(at(10));
    l.IT_VALOR_BASE = dinheiro(at(11));
    l.IT_VALOR_IMPOSTO = dinheiro(at(12));
    l.IT_VALOR_ISENTAS = dinheiro(at(13));
    l.IT_VALOR_OUTRAS = dinheiro(at(14));
    l.IT_OBSERVACAO = texto(at(15));
    l.TOT_VALOR_CONTABIL = dinheiro(at(16));
    l.TOT_BASE = dinheiro(at(17));
    l.TOT_IMPOSTO = dinheiro(at(18));
    l.TOT_ISENTAS = dinheiro(at(19));
    l.TOT_OUTRAS = dinheiro(at(20));
    return l;
}

void leLinhas(db::Query& q, Indices& indices, bool& indexado, std::vector<LinhaServico>& linhas)
{
    q.execute();
    if (!indexado) {
        indices = indicesDe(q);
        indexado = true;
    }
    while (q.next()) linhas.push_back(linhaDe(q.row(), indices));
    q.close();
}

}  // namespace

struct CarregadorServico::Impl {
    explicit Impl(db::Connection& c)
        : listagem(c, QStringLiteral("select * from sp_list_registro_servico(:id_empresa,:id_filial, :dt_inicial, "
                                     ":dt_final)")),
          trabalho(c),
          agrupada(trabalho, QStringLiteral("select * from sp_list_registro_iss_agrupado(:id_empresa,:id_filial, "
                                            ":dt_inicial, :dt_final)"))
    {
    }
    db::Query listagem;
    db::Transaction trabalho;  // writable: the grouped listing fills its work table
    db::Query agrupada;
    Indices indices{};
    bool indexado = false;
};

CarregadorServico::CarregadorServico(db::Connection& connection, int empresa, int filial)
    : connection_(connection), empresa_(empresa), filial_(filial), d_(std::make_unique<Impl>(connection))
{
}

CarregadorServico::~CarregadorServico() = default;

std::vector<LinhaServico> CarregadorServico::Listagem(const MesRegistro& mes, bool agrupado)
{
    const db::Params p{{QStringLiteral("id_empresa"), empresa_},
                       {QStringLiteral("id_filial"), filial_},
                       {QStringLiteral("dt_inicial"), mes.DT_INICIAL},
                       {QStringLiteral("dt_final"), mes.DT_FINAL}};
    std::vector<LinhaServico> linhas;
    if (agrupado) {
        db::Transaction& t = d_->trabalho;
        t.start();
        try {
            d_->agrupada.bind(p);
            leLinhas(d_->agrupada, d_->indices, d_->indexado, linhas);
        } catch (...) {
            t.rollbackIfActive();
            throw;
        }
        // The work table's rows are scratch: gone with the transaction.
        t.rollback();
        return linhas;
    }
    db::ScopedTransaction tx(connection_);
    d_->listagem.bind(p);
    leLinhas(d_->listagem, d_->indices, d_->indexado, linhas);
    tx.commit();
    return linhas;
}

MesServico CarregadorServico::Mes(const MesRegistro& mes, bool agrupado)
{
    MesServico m;
    m.mes = mes;
    m.linhas = Listagem(mes, agrupado);
    return m;
}

// ---- Text layouts --------------------------------------------------------

namespace {

using namespace livro;

const QString kTitulo =
    QStringLiteral("LIVRO DE REGISTRO DE PRESTACAO DE SERVICOS - DO IMPOSTO SOBRE SERVICOS DE QUALQUER NATUREZA");

QString direita(const QString& s, int w) { return core::PadLeft(s, u' ', w); }

QString numeros(const LinhaServico& l)
{
    return core::FormatCurr(QStringLiteral("000000"), Currency::fromUnits(l.LA_NOTA_FISCAL_INICIAL))
           + QStringLiteral(" A ")
           + core::FormatCurr(QStringLiteral("000000"), Currency::fromUnits(l.LA_NOTA_FISCAL_FINAL));
}

}  // namespace

TextoServico::TextoServico(report::TextPrinter& printer, LayoutServico layout, CabecalhoLivro cabecalho,
                           AliquotaISS aliquota)
    : tp_(printer), layout_(layout), cab_(std::move(cabecalho)), aliquota_(aliquota)
{
}

void TextoServico::barra(int linha, report::TextFont fonte) { tp_.print(linha, colunas(layout_), QStringLiteral("|"), fonte); }

void TextoServico::cabecalho(const MesRegistro& mes)
{
    ++contador_;
    ++paginasMes_;
    const int folha = contador_ + cab_.folhaInicial - 1;
    const bool s = layout_ == LayoutServico::Sintetico;
    const int largura = colunas(layout_);
    const int colMeio = s ? 60 : 110;
    const QString b = QStringLiteral("|");
    tp_.print(1, 1, tracos(largura), D);
    tp_.print(2, s ? 14 : 35, kTitulo, CBU);
    for (int linha : {2, 3}) {
        tp_.print(linha, 1, b, C);
        barra(linha, C);
    }
    tp_.print(4, 1, QStringLiteral("|         EMPRESA:") + core::ZeroPadNumber(cab_.empresa, 3) + QStringLiteral(" - ")
                        + cab_.razaoSocial,
              C);
    tp_.print(4, colMeio, QStringLiteral("    FOLHA/LIVRO :") + core::ZeroPadNumber(folha, 4) + u'/'
                              + core::ZeroPadNumber(cab_.numeroLivro, 4),
              C);
    barra(4, s ? D : C);
    tp_.print(5, 1, QStringLiteral("| ESTABELECIMENTO:") + core::ZeroPadNumber(cab_.filial, 3) + QStringLiteral(" - ")
                        + cab_.nomeFilial,
              C);
    tp_.print(5, colMeio, QStringLiteral("        MES/ANO :") + mesAno(mes.DT_INICIAL), C);
    barra(5, C);
    tp_.print(6, 1, QStringLiteral("| INSCR.C.N.P.J. :") + MascaraCnpj(cab_.cnpj), C);
    tp_.print(6, colMeio, QStringLiteral("| INSCR. ESTADUAL :") + cab_.inscricaoEstadual, C);
    barra(6, C);
    tp_.print(7, 1, b, C);
    barra(7, C);
    tp_.print(8, 1, tracos(largura), D);
    if (s) {
        tp_.print(9, 1, QStringLiteral("|                   DOCUMENTOS FISCAIS                  "), CU);
        tp_.print(9, 32,
                  QStringLiteral("|                  OBSERVACOES                                                    "), CU);
        barra(9, C);
        tp_.print(10, 1, QStringLiteral("|ESP|E SUB|     NUMERO    |DIA|        VALOR          |"), C);
        barra(10, C);
        tp_.print(11, 1, QStringLiteral("|   |SERIE|               |   |        CONTABIL       |"), C);
        barra(11, C);
    } else {
        tp_.print(9, 1, b + centro(QStringLiteral("DOCUMENTOS FISCAIS"), 80), CU);
        tp_.print(9, 48, b + centro(QStringLiteral("OBSERVACOES"), 91), C);
        barra(9, C);
        tp_.print(10, 1,
                  QStringLiteral("|ESP|E SUB|         NUMERO         |DIA|                 VALOR                   |"), C);
        barra(10, D);
        tp_.print(11, 1,
                  QStringLiteral("|   |SERIE|                        |   |                 CONTABIL                |"), C);
        barra(11, C);
    }
    tp_.print(12, 1, tracos(largura), D);
}

void TextoServico::detalhe(int linha, const LinhaServico& l)
{
    const QString obs = core::RemoveAccents(l.IT_OBSERVACAO);
    const QString dia = core::FormatDate(QStringLiteral("dd "), l.LA_SAIDA);
    QString t = u'|' + centro(l.LA_ESPECIE, 3) + u'|' + centro(l.LA_SERIE, 5) + u'|';
    if (layout_ == LayoutServico::Sintetico)
        t += numeros(l) + u'|' + dia + u'|' + money(l.LA_VALOR_CONTABIL, 23) + u'|' + esquerda(obs, 81) + u'|';
    else
        t += centro(numeros(l), 24) + u'|' + dia + u'|' + money(l.LA_VALOR_CONTABIL, 41) + u'|' + esquerda(obs, 142)
             + u'|';
    tp_.print(linha, 1, t, C);
}

// The month's summary below line c (which does not move), with the
// running totals of the row given.
void TextoServico::resumo(int c, const LinhaServico& l)
{
    const bool s = layout_ == LayoutServico::Sintetico;
    const int largura = colunas(layout_);
    const int w = s ? 13 : 40;
    if (s) {
        tp_.print(c + 1, 1, tracos(137), C);
        tp_.print(c + 2, 1, QStringLiteral("|                        TOTAL|") + money(l.TOT_VALOR_CONTABIL, 23), C);
        tp_.print(c + 3, 1, tracos(137), C);
    } else {
        tp_.print(c + 1, 1, tracos(132), D);
        tp_.print(c + 2, 1, QStringLiteral("|                                  TOTAL|") + money(l.TOT_VALOR_CONTABIL, 41), C);
        tp_.print(c + 3, 1, tracos(132), D);
    }
    barra(c + 2, C);
    tp_.print(c + 4, 1, QStringLiteral("|PAGAMENTO DOS IMPOSTO - RECEITA BRUTA = ") + money(l.TOT_VALOR_CONTABIL, w), C);
    barra(c + 4, C);
    tp_.print(c + 5, 1, QStringLiteral("|                      ALIQUOTA DO ISS = ") + direita(AliqISSTexto(aliquota_), w), C);
    barra(c + 5, s ? D : C);
    tp_.print(c + 6, 1,
              QStringLiteral("|                       VALOR PARA ISS = ")
                  + direita(ValorISSTexto(ValorISS(aliquota_, &l)), w),
              C);
    barra(c + 6, C);
    tp_.print(c + 7, 1, QString(largura, u'_'), D);
    tp_.print(c + 8, 1,
              s ? QStringLiteral("|                      ESPACO RESERVADO A FISCALIZACAO")
                : u'|' + brancos(92) + QStringLiteral("ESPACO RESERVADO A FISCALIZACAO"),
              C);
    for (int linha = c + 9; linha <= c + 12; ++linha) {
        if (linha == c + 11)
            tp_.print(linha, 1,
                      s ? QStringLiteral("|BANCO / ORGAO ARRECADOR:                               DATA PAGAMENTO:  /  /   "
                                         "             ASSINATURA DO RESPONSAVEL:")
                        : QStringLiteral("|  BANCO / ORGAO ARRECADOR:") + brancos(65)
                              + QStringLiteral("DATA PAGAMENTO:  /  /") + brancos(56)
                              + QStringLiteral("ASSINATURA DO RESPONSAVEL:"),
                      C);
        else
            tp_.print(linha, 1, QStringLiteral("|"), C);
    }
    for (int linha = c + 8; linha <= c + 12; ++linha) barra(linha, C);
    tp_.print(c + 13, 1, QString(largura, u'_'), D);
}

// The summary of a month without documents: the synthetic one all blank,
// the analytic one with its rate and its ISS of nothing.
void TextoServico::resumoVazio(int c)
{
    const bool s = layout_ == LayoutServico::Sintetico;
    const int largura = colunas(layout_);
    tp_.print(c + 1, 1, tracos(largura), D);
    tp_.print(c + 2, 1,
              s ? QStringLiteral("|                        TOTAL|") + brancos(12)
                : QStringLiteral("|                TOTAL|") + brancos(41),
              C);
    barra(c + 2, C);
    tp_.print(c + 3, 1, tracos(largura), D);
    tp_.print(c + 4, 1, QStringLiteral("|PAGAMENTO DOS IMPOSTO - RECEITA BRUTA = ") + brancos(s ? 12 : 40), C);
    barra(c + 4, C);
    tp_.print(c + 5, 1,
              QStringLiteral("|                      ALIQUOTA DO ISS = ")
                  + (s ? brancos(13) : direita(AliqISSTexto(aliquota_), 40)),
              C);
    barra(c + 5, C);
    tp_.print(c + 6, 1,
              QStringLiteral("|                       VALOR PARA ISS = ")
                  + (s ? brancos(13) : direita(ValorISSTexto(ValorISS(aliquota_, nullptr)), 40)),
              C);
    barra(c + 6, C);
    tp_.print(c + 7, 1, QString(largura, u'_'), D);
    tp_.print(c + 8, 1,
              s ? QStringLiteral("|                      ESPACO RESERVADO A FISCALIZACAO")
                : u'|' + brancos(54) + QStringLiteral("ESPACO RESERVADO A FISCALIZACAO"),
              D);
    for (int linha = c + 9; linha <= c + 12; ++linha) {
        if (linha == c + 11)
            tp_.print(linha, 1,
                      s ? QStringLiteral("|BANCO / ORGAO ARRECADOR:                               DATA PAGAMENTO:  /  /   "
                                         "             ASSINATURA DO RESPONSAVEL:")
                        : QStringLiteral("|  BANCO / ORGAO ARRECADOR:") + brancos(24)
                              + QStringLiteral("DATA PAGAMENTO:  /  /") + brancos(27)
                              + QStringLiteral("ASSINATURA DO RESPONSAVEL:"),
                      C);
        else
            tp_.print(linha, 1, QStringLiteral("|"), C);
    }
    for (int linha = c + 8; linha <= c + 12; ++linha) barra(linha, C);
    tp_.print(c + 13, 1, QString(largura, u'_'), D);
}

int TextoServico::Mes(const MesServico& mes)
{
    paginasMes_ = 0;
    cabecalho(mes.mes);
    int linha = 12;
    if (mes.linhas.empty()) {
        resumoVazio(linha);
        return paginasMes_;
    }
    const int ultima = ultimaDetalhe(layout_);
    for (size_t i = 0; i < mes.linhas.size(); ++i) {
        detalhe(++linha, mes.linhas[i]);
        // The month's end is looked for first: a month whose last row fills
        // the page closes there, with no page of a header alone after it.
        if (i + 1 == mes.linhas.size()) {
            resumo(linha, mes.linhas[i]);
        } else if (linha + 1 > ultima) {
            // The page's summary shows the totals of its own last row.
            resumo(linha, mes.linhas[i]);
            tp_.newPage();
            cabecalho(mes.mes);
            linha = 12;
        }
    }
    return paginasMes_;
}

// ---- The book ------------------------------------------------------------

RegistroServico::RegistroServico(TRpt_Registro& registro) : registro_(registro) {}

void RegistroServico::PrepareReport()
{
    SumarioImpresso = false;
    UltimaBanda = nullptr;
    rodape.visivel = true;
    registro_.CarregaNumeracao(QStringLiteral("02"));
    // The book writes each month's pages itself, never after a print.
    registro_.NumeracaoCarregada = false;
    PaginaAnterior = 0;
    registro_.PrepareReport();
}

MesServico RegistroServico::CarregaMes(const MesRegistro& mes)
{
    const core::TsysControl& c = registro_.control();
    if (!carregador_)
        carregador_ = std::make_unique<CarregadorServico>(registro_.fiscal().database(), c.company, c.branch);
    return carregador_->Mes(mes, Agrupar);
}

void RegistroServico::ComporTexto(report::TextPrinter& printer, LayoutServico layout)
{
    printer.setPageSize(TextoServico::linhas(layout), TextoServico::colunas(layout));
    PrepareReport();
    printer.open();
    TextoServico texto(printer, layout, CabecalhoDe(registro_), aliquota);
    const std::vector<MesRegistro> meses = registro_.def_memRegistro;
    for (size_t i = 0; i < meses.size(); ++i) {
        const int paginas = texto.Mes(CarregaMes(meses[i]));
        registro_.UltimaFolha = texto.contador();
        registro_.GravaNumeracao(paginas, meses[i].DT_INICIAL.month());
        if (i + 1 < meses.size()) printer.newPage();
    }
}

bool RegistroServico::ppFooterBand1BeforePrint()
{
    UltimaBanda = &rodape;
    rodape.visivel = !SumarioImpresso;
    SumarioImpresso = false;
    return rodape.visivel;
}

void RegistroServico::ppHeaderBand1BeforePrint()
{
    if (UltimaBanda) UltimaBanda->visivel = true;
}

void RegistroServico::ppSummaryBand1AfterPrint(int paginaRelatorio, const QDate& mes)
{
    registro_.GravaNumeracao(paginaRelatorio - PaginaAnterior,
                             mes.isValid() ? std::optional<int>(mes.month()) : std::nullopt);
    SumarioImpresso = true;
    PaginaAnterior = paginaRelatorio;
}

}  // namespace fiscal::books
