#include "books/rpt_registro_texto.h"

#include "utils/sys_format.h"
#include "utils/sys_utils.h"

namespace fiscal::books {

using db::Row;
using db::Value;

// The hash holds each key's position in linhas_, which keeps the order of arrival: BA 10, SP 5, BA
// 3 gives BA 13, then SP 5.
void TabelaTotais::soma(const QString& chave, Currency valor)
{
    const auto it = indice_.constFind(chave);
    if (it != indice_.cend()) {
        linhas_[*it].valor += valor;
        return;
    }
    // The size before the push is the new row's index, so the insert must come first.
    indice_.insert(chave, linhas_.size());
    linhas_.push_back({chave, valor});
}

// Only digits are taken, so a number already masked comes out the same, and digits past the
// fourteenth are dropped. "12345" gives "12.345.   /    -  ".
QString MascaraCnpj(const QString& numero)
{
    static const QString mascara = QStringLiteral("99.999.999/9999-99");
    QString digitos;
    for (QChar c : numero)
        if (c.isDigit()) digitos += c;
    QString out;
    int k = 0;
    for (QChar c : mascara) {
        if (c == u'9') out += k < digitos.size() ? digitos[k++] : QChar(u' ');
        else out += c;
    }
    return out;
}

CabecalhoLivro CabecalhoDe(const TRpt_Registro& registro)
{
    const Row& f = registro.def_qryFilial;
    // A column absent from the branch row is treated like a null one, ending as 0 or an empty
    // text.
    const auto campo = [&f](const char* nome) {
        const QString n = QString::fromLatin1(nome);
        return f.contains(n) ? f.value(n) : Value();
    };
    const auto inteiro = [](const Value& v) { return v.isNull() ? 0 : v.toInt(); };
    const auto texto = [](const Value& v) { return v.isNull() ? QString() : v.toString().trimmed(); };
    CabecalhoLivro c;
    c.empresa = inteiro(campo("RID_EMPRESA"));
    c.razaoSocial = texto(campo("REM_NOMERAZAO"));
    c.filial = inteiro(campo("RID_FILIAL"));
    c.nomeFilial = texto(campo("RFL_NOME"));
    c.cnpj = texto(campo("RFL_CGC"));
    c.inscricaoEstadual = texto(campo("RFL_INSCRICAOESTADUAL"));
    c.numeroLivro = registro.NumeroLivro;
    c.folhaInicial = registro.FolhaInicial;
    return c;
}

namespace livro {

namespace {
const QString kMoeda = QStringLiteral(",0.00");
}

QString money(Currency x, int w) { return core::PadLeft(core::MoneyOrBlank(x, kMoeda), u' ', w); }
QString number(Currency x, int w) { return core::PadLeft(core::FormatCurr(kMoeda, x), u' ', w); }
QString moeda(Currency x) { return core::FormatCurr(kMoeda, x); }
QString esquerda(const QString& s, int w) { return core::PadRight(s, u' ', w); }
QString centro(const QString& s, int w) { return core::PadCenter(s, u' ', w); }
QString brancos(int n) { return QString(n, u' '); }
QString tracos(int n) { return QString(n, u'-'); }
QString mesAno(const QDate& d) { return core::RemoveAccents(core::FormatDate(QStringLiteral("mmmm/yyyy"), d)); }

int CompoeDetalhes(size_t total, const Paginacao& p)
{
    int linha = 13;
    for (size_t i = 0; i < total; ++i) {
        p.detalhe(++linha, i);
        const bool fim = i + 1 == total;
        if (linha + 1 > p.ultimaDetalhe) {
            p.totais(linha, fim ? QStringLiteral("TOTAL") : QStringLiteral("SUB T"), i);
            // Returning before novaPagina keeps a listing that exactly fills its page from leaving
            // an empty one behind.
            if (fim) return linha + p.alturaTotais;
            p.novaPagina();
            linha = 13;
        } else if (fim) {
            p.totais(linha, QStringLiteral("TOTAL"), i);
            return linha + p.alturaTotais;
        }
    }
    // Reached only with no rows: no totals block is printed and the result is 13.
    return linha;
}

int ImprimeResumos(report::TextPrinter& tp, int d, const std::vector<TotalChave>& ufs,
                   const std::vector<TotalChave>& codigos, const ColunasResumo& colunas,
                   const std::function<void()>& novaPagina)
{
    for (const TotalChave& uf : ufs) {
        if (++d > 64) {
            novaPagina();
            d = 14;
        }
        tp.print(d, 1, QStringLiteral("|"), D);
        tp.print(d, 80, QStringLiteral("|"), D);
        tp.print(d, colunas.uf, QStringLiteral("| ") + uf.chave + QStringLiteral(" |") + money(uf.valor, 12) + u'|', C);
    }
    // The rules are printed even when a list is empty, so two empty lists still use two lines.
    tp.print(++d, 1, tracos(80), D);
    for (const TotalChave& codigo : codigos) {
        if (++d > 64) {
            tp.print(d, 1, tracos(80), D);
            novaPagina();
            d = 14;
        }
        tp.print(d, 1, QStringLiteral("|"), D);
        tp.print(d, 80, QStringLiteral("|"), D);
        tp.print(d, colunas.codigo, QStringLiteral("|") + codigo.chave, C);
        tp.print(d, colunas.valorCodigo, QStringLiteral("|") + money(codigo.valor, 12) + u'|', C);
    }
    tp.print(++d, 1, tracos(80), D);
    return d;
}

}  // namespace livro

}  // namespace fiscal::books
