/*
 * Reads the 60M and 60A records of a Sintegra text, a register's day followed by its totals, and
 * turns each day into one outgoing document. LeCupomFiscal only parses and marks what it cannot
 * read; Executa finds the tax, the customer and the register, reports the marks in the error list
 * and builds the documents. All of them are written in one transaction and only while the error
 * list is empty, so one bad record keeps the whole file out. ImportaCupomFiscal chains reading,
 * parsing and posting.
 */
#include "sintegra/cupom_fiscal.h"

#include "sintegra/sintegra_layout.h"

#include "fiscal/dm_fiscal.h"
#include "text/cp1252.h"
#include "text/record_layout.h"

#include <QDir>
#include "text/arquivo_comum.h"

#include <QFile>
#include <QHash>

namespace fiscal::sintegra {

namespace {

using core::DocumentoImportado;
using core::LadoLancamento;
using core::LinhaImportada;

// Every cash-register day is a sale of goods inside the state.
const QString kCfop = QStringLiteral("5.102");

// A YYYYMMDD field; invalid when it is not a real day.
QDate dataSintegra(const QString& campo)
{
    // The code test keeps to ASCII, because isDigit also accepts the digits of other scripts.
    if (campo.size() != 8) return {};
    for (QChar c : campo)
        if (!c.isDigit() || c.unicode() > 127) return {};
    // A day outside 1900 to 2100 is no day of a register's books.
    const QDate d = QDate::fromString(campo, QStringLiteral("yyyyMMdd"));
    // 20240230 is no real day and 18991231 lies before the range; both give an invalid date, which
    // Executa reports with its line.
    return d.isValid() && d.year() >= 1900 && d.year() <= 2100 ? d : QDate();
}

int inteiro(const text::RecordReader& r, const char* campo)
{
    // A field without a readable number counts as 0 and raises no error.
    return static_cast<int>(r.number(campo).value_or(0));
}

// A blank amount is 0; anything else not all digits is unreadable.
bool valor(const text::RecordReader& r, const char* campo, Currency& saida)
{
    if (r.text(campo).isEmpty()) {
        saida = Currency();
        return true;
    }
    const auto v = r.amount(campo);
    // saida keeps its former value here, so the caller must go by the result and not by the
    // amount.
    if (!v) return false;
    saida = *v;
    return true;
}

bool ehAliquota(const QString& s)
{
    // "1800" is a rate; "18" and "F" are not.
    if (s.size() != 4) return false;
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 127) return false;
    return true;
}

QString descricaoDia(const T60M& d)
{
    // All four texts go in with one arg call, so a percent sign inside the serial number is not
    // taken for a placeholder.
    return QStringLiteral("ECF %1 de %2, COO %3 a %4")
        .arg(d.NumeroSerie.trimmed(), d.DataEmissao.toString(QStringLiteral("dd/MM/yyyy")),
             QString::number(d.COOInicial), QString::number(d.COOFinal));
}

}  // namespace

QString textoCupomImportado()
{
    return QStringLiteral("Sintegra Importado com Sucesso!!!");
}

QString textoSem60M()
{
    return QStringLiteral("Nenhum registro 60M encontrado no arquivo !");
}

TarECF_60M LeCupomFiscal(const QStringList& linhas)
{
    TarECF_60M dias;
    QHash<QString, int> vistos;  // register and day -> the line of its 60M
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas.at(i);
        if (l.startsWith(QLatin1String("60M"))) {
            const text::RecordReader r(layout60M(), l);
            T60M d;
            // Lines count from 1, as a text editor shows them, for use in the error messages.
            d.linha = i + 1;
            d.DataEmissao = dataSintegra(r.raw("DataEmissao"));
            d.NumeroSerie = r.raw("NumeroSerie");
            d.NumeroOrdem = inteiro(r, "NumeroOrdem");
            d.ModeloDocumento = r.raw("ModeloDocumento");
            d.COOInicial = inteiro(r, "COOInicial");
            d.COOFinal = inteiro(r, "COOFinal");
            d.CRZ = inteiro(r, "CRZ");
            d.CRO = inteiro(r, "CRO");
            // An unreadable amount is only marked here, so parsing goes on and the later lines are
            // still read.
            d.valorValido = valor(r, "VendaBruta", d.VendaBruta);
            valor(r, "GrandeTotal", d.GrandeTotal);  // only read, never written
            // The same day of the same register twice would be posted twice.
            const QString chave = d.NumeroSerie.trimmed() + u'|' + r.raw("DataEmissao");
            if (const auto it = vistos.constFind(chave); it != vistos.constEnd())
                d.erro = QStringLiteral("Registro 60M da linha %1 repete o dia %2 do ECF %3 da linha %4")
                             .arg(QString::number(d.linha), d.DataEmissao.toString(QStringLiteral("dd/MM/yyyy")),
                                  d.NumeroSerie.trimmed(), QString::number(it.value()));
            else
                vistos.insert(chave, d.linha);
            // A repeated day is kept as well: the 60A lines below it then join it and not the day
            // before. d is empty after the move, so nothing may use it from here on.
            dias.push_back(std::move(d));
        } else if (l.startsWith(QLatin1String("60A")) && !dias.empty()) {
            // A 60A belongs to the nearest 60M above it; one that comes before the first 60M is
            // skipped, as are all other record types.
            const text::RecordReader r(layout60A(), l);
            T60A t;
            t.linha = i + 1;
            t.DataEmissao = dataSintegra(r.raw("DataEmissao"));
            t.NumeroSerie = r.raw("NumeroSerie");
            t.SituacaoTributaria = r.text("SituacaoTributaria");
            t.valorValido = valor(r, "ValorAcumulado", t.ValorAcumulado);
            dias.back().Totalizadores.push_back(std::move(t));
        }
    }
    return dias;
}

// The data module and the error list are kept by reference and must outlive this object.
GravaCupomFiscal::GravaCupomFiscal(core::TsysDataModules_Fiscal& fiscal, exchange::ErrorList& erros,
                                   OpcoesImportacao opcoes)
    : fiscal_(fiscal), erros_(erros), opcoes_(std::move(opcoes))
{
}

RetornoImportacao GravaCupomFiscal::Executa(const TarECF_60M& dias)
{
    RetornoImportacao ret;
    // ComErros is the answer of the early return further down, where the details are in the error
    // list. Falhou is for a stop that has one message of its own.
    ret.resultado = ResultadoImportacao::ComErros;
    auto erro = [this](const QString& t) { erros_.AddErro(t, t, exchange::kErro); };
    if (dias.empty()) {
        ret.resultado = ResultadoImportacao::Falhou;
        ret.mensagem = textoSem60M();
        return ret;
    }
    db::Connection& db = fiscal_.database();
    try {
        // The day's ICMS is the regime's tax of that kind; a fixed id would
        // point at whatever tax has it in another installation.
        const int imposto = fiscal_.GetIdImpostoPorTipo(QStringLiteral("02"));
        // This and the customer are checked before the transaction opens, since without either no
        // day could be posted.
        if (imposto == 0) {
            ret.resultado = ResultadoImportacao::Falhou;
            ret.mensagem = QStringLiteral("O regime tributário da filial não tem imposto do tipo 02 (ICMS): "
                                          "inclua-o no cadastro do regime tributário antes de importar os cupons.");
            return ret;
        }
        const db::Row prop = db.selectOne(
            QStringLiteral("select ID_REPRESENTANTE from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E"),
            {{"E", opcoes_.empresa}});
        // No row and an id of 0 are treated alike.
        const int consumidor = prop.isEmpty() ? 0 : prop.at(0).toInt();
        if (consumidor == 0) {
            ret.resultado = ResultadoImportacao::Falhou;
            ret.mensagem = QStringLiteral("A empresa não tem Cliente Consumidor: escolha-o na página \"Propriedade "
                                          "Empresa\" do cadastro de empresas antes de importar os cupons.");
            return ret;
        }

        // Opened before the postings are built, so every way out of this block without a commit
        // undoes the work.
        db::ScopedTransaction tx(db);
        core::ImportPostings postings(db, opcoes_.empresa, opcoes_.filial, opcoes_.usuario);
        // Built once and bound again for each day.
        db::Query ecf(db, QStringLiteral("select cf.id_ecf from ecf cf where cf.id_empresa = :E and cf.id_filial = :F"
                                         " and cf.ecf_serie_fabricacao = :S"));
        for (const T60M& d : dias) {
            // Problems clear this flag instead of leaving the loop, so one run lists everything
            // wrong with the file.
            bool bom = true;
            if (!d.DataEmissao.isValid()) {
                erro(QStringLiteral("Registro 60M da linha %1 com data de emissão inválida").arg(d.linha));
                bom = false;
            }
            if (!d.valorValido) {
                erro(QStringLiteral("Registro 60M da linha %1 com venda bruta inválida").arg(d.linha));
                bom = false;
            }
            if (!d.erro.isEmpty()) {
                erro(d.erro);
                bom = false;
            }
            // The field is read raw and may carry padding, so it is trimmed before it is compared
            // with the stored serial.
            ecf.bind("E", opcoes_.empresa).bind("F", opcoes_.filial).bind("S", d.NumeroSerie.trimmed());
            const db::Row r = ecf.first();
            // Closed at once, as the next day binds the same query again.
            ecf.close();

            DocumentoImportado doc;
            doc.lado = LadoLancamento::Saida;
            doc.representante = consumidor;
            doc.numero = d.COOInicial;
            // A final number of 0 falls back to the first: 120 and 0 give a document from 120 to
            // 120.
            doc.numeroFinal = d.COOFinal != 0 ? d.COOFinal : d.COOInicial;
            // A serial with no register leaves id 0 in the document; this loop adds no error for
            // it.
            doc.ecf = r.isEmpty() ? 0 : r.at(0).toInt();
            doc.data = d.DataEmissao;
            doc.especie = QStringLiteral("ECF");
            doc.serie = QStringLiteral("1");
            doc.tipoPagamento = opcoes_.tipoPagamento;
            doc.descricao = descricaoDia(d);
            // This is the gross sale, not the sum of the lines below. With a gross of 1000.00,
            // CANC 50.00 and 1800 950.00, the document states 1000.00 and has a single line of
            // 950.00.
            doc.valorInformado = d.VendaBruta;
            doc.subIpi = QStringLiteral("N");
            for (const T60A& t : d.Totalizadores) {
                if (!t.valorValido) {
                    erro(QStringLiteral("Registro 60A da linha %1 com valor acumulado inválido").arg(t.linha));
                    bom = false;
                    // The day is already lost, but its other totals are still checked.
                    continue;
                }
                const QString& s = t.SituacaoTributaria;
                // Discounts, cancellations and the day's service tax (part
                // of the gross sale, no ICMS figure) have no tax line.
                if (s == QLatin1String("DESC") || s == QLatin1String("CANC") || s == QLatin1String("ISS")) continue;
                LinhaImportada linha;
                linha.imposto = imposto;
                linha.cfop = kCfop;
                linha.valorContabil = t.ValorAcumulado;
                if (s == QLatin1String("I") || s == QLatin1String("N")) {
                    linha.valores.isentas = t.ValorAcumulado;
                } else if (s == QLatin1String("F")) {
                    linha.valores.outras = t.ValorAcumulado;
                } else if (ehAliquota(s)) {
                    // Four digits with two implied decimals: 0450 is 4.50 %.
                    linha.valores.aliquota = Currency::fromScaled(s.toLongLong(), 2);
                    // A total of 500.00 under "1800" gives rate 18.00 and base 500.00. No tax
                    // amount is set here.
                    linha.valores.base = t.ValorAcumulado;
                } else {
                    // Refused rather than skipped, because a skipped total would leave the day
                    // short without a word.
                    erro(QStringLiteral("Registro 60A da linha %1 com totalizador desconhecido: \"%2\"")
                             .arg(QString::number(t.linha), s));
                    bom = false;
                    continue;
                }
                doc.linhas.push_back(linha);
            }
            // doc is given away by the move. A bad day is left out, but the days after it are
            // still examined.
            if (bom) postings.Adiciona(std::move(doc));
        }
        // The postings are verified only when the list is empty, since otherwise days may be
        // missing from them. The count covers the whole list, so errors the caller had in it
        // before also stop the import; the second count catches what Verifica added.
        if (erros_.QtdeErros() == 0)
            for (const QString& e : postings.Verifica()) erro(e);
        if (erros_.QtdeErros() != 0) return ret;  // the scope rolls back
        // Written inside the transaction; success is reported only after the commit.
        postings.Grava(fiscal_);
        tx.commit();
        ret.resultado = ResultadoImportacao::Concluida;
        ret.mensagem = textoCupomImportado();
        ret.lancamentos = postings.quantidade();
        return ret;
    } catch (const db::Error& e) {
        // The transaction was declared inside the try block, so it has already been rolled back
        // when a handler runs.
        ret.resultado = ResultadoImportacao::Falhou;
        ret.mensagem = prefixoFalha() + e.message();
    } catch (const std::exception& e) {
        ret.resultado = ResultadoImportacao::Falhou;
        ret.mensagem = prefixoFalha() + QString::fromLocal8Bit(e.what());
    }
    return ret;
}

RetornoImportacao ImportaCupomFiscal(core::TsysDataModules_Fiscal& fiscal, exchange::ErrorList& erros,
                                     const OpcoesImportacao& opcoes, const QString& arquivo)
{
    QByteArray bytes;
    try {
        // The whole file is read before anything is parsed, so a read failure ends here with the
        // database untouched.
        bytes = text::lerArquivoComum(arquivo, text::kLimiteArquivoTexto, QDir::toNativeSeparators(arquivo));
    } catch (const text::ErroArquivoComum& e) {
        RetornoImportacao ret;
        ret.mensagem = prefixoFalha() + e.message();
        return ret;
    }
    // In this code page one byte is one character, so the fixed columns of the records keep their
    // places.
    QString texto = text::fromCp1252(bytes);
    // Without the carriage returns both kinds of line ending split into the same lines with the
    // same numbers. The empty text after a last line break matches no record.
    texto.remove(QLatin1Char('\r'));
    return GravaCupomFiscal(fiscal, erros, opcoes).Executa(LeCupomFiscal(texto.split(QLatin1Char('\n'))));
}

}  // namespace fiscal::sintegra
