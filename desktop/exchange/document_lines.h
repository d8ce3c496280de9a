#pragma once
// The document lines ("02" to "06", "10"), service lines ("07") and
// fiscal-printer lines ("08" reductions, "09" totalisers) of an exchange
// file, run inside the import run: each line is checked whole before
// anything is written, then it finds or creates the posting of its
// document (entries, exits, services provided or taken, a printer's day),
// adds its amounts to the posting's totals, inserts or rewrites its tax
// line and resets the assessment of the months it touches. The registry
// rows it needs are read once per run.

#include "exchange/import_run.h"

#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}
namespace fiscal::postings {
class EscritorLancamentos;
}

namespace fiscal::exchange {

class LinhasLancamento {
public:
    // The period of the file's header, which the dates are judged against.
    LinhasLancamento(core::TsysDataModules_Fiscal& fiscal, std::optional<QDate> first, std::optional<QDate> last);
    ~LinhasLancamento();

    // The handler to add to the run.
    ExecutaImportacao::Handler handler();

    void ImportaLinhaDocumento(ExecutaImportacao& run, const QString& line);
    void ImportaLinhaServico(ExecutaImportacao& run, const QString& line);
    // "08": one exit posting per printer day; "09": a tax line of the
    // reduction read just before it.
    void ImportaLinhaECF(ExecutaImportacao& run, const QString& line);

private:
    struct Linha;
    // The checks of a line; false when any registered an error.
    bool ValidaLinhaDocumento(ExecutaImportacao& run, const QString& line, Linha& l);
    bool inicio(ExecutaImportacao& run, const QString& line, Linha& l);
    int LocalizaLancamento(ExecutaImportacao& run, const Linha& l);
    int LocalizaItem(ExecutaImportacao& run, const Linha& l, int lancamento, int imposto);
    // Without a rate, any rate of the posting's lines of that code and tax.
    int LocalizaItem(ExecutaImportacao& run, int lancamento, const QString& cfop, int imposto,
                     std::optional<Currency> aliquota, const QString& movimento);
    void ImportaReducao(ExecutaImportacao& run, const QString& line);
    void ImportaTotalizador(ExecutaImportacao& run, const QString& line);
    // The checks every printer line shares; the line-error flag says how they went.
    // `r` is the reduction of an "08", nothing for a "09".
    void ValidaLinhaECF(ExecutaImportacao& run, const QString& line, const Reduction* r, const FieldErrors& errors,
                        const std::optional<QDate>& data, const QString& serie, const QString& cupom);
    // The configuration, cost centre and tax of a printer line's code; the
    // tax's row, or nothing when the regime has none (the line then ends).
    const db::Row* ValidaCodigoECF(ExecutaImportacao& run, const QString& cfop, int imposto, int& configuracao);
    int LocalizaECF(ExecutaImportacao& run, const QString& numero, const QString& serie, QString descricao);
    int procuraECF(ExecutaImportacao& run, const QString& serie);
    int primeiroCentroCusto(int company);
    int representante(ExecutaImportacao& run, const QString& numero, const QString& codigo);
    bool existeCentroCusto(int company, int centro);
    bool existeCodigoFiscal(const QString& cfop);
    int configuracaoContabil(int company, const QString& cfop);
    int configuracaoServico(int company);
    void ResetaMes(ExecutaImportacao& run, const QDate& date);
    // The run's writer of postings, made with its first posting.
    postings::EscritorLancamentos& escritor(ExecutaImportacao& run);

    core::TsysDataModules_Fiscal& fiscal_;
    std::optional<QDate> first_, last_;
    struct Totais {
        Currency icms, subst, ipi, outro, iss, valorContabil;
    } totais_;
    QHash<QString, int> representantes_;
    QHash<int, bool> centros_;
    QHash<QString, bool> codigos_;
    QHash<QString, int> configuracoes_;
    std::optional<int> configuracaoServico_;
    QSet<QString> mesesResetados_;
    std::unique_ptr<postings::EscritorLancamentos> escritor_;
    std::optional<int> primeiroCentro_;

    // The reduction whose totalisers are being read: what its "08" posted
    // and what its "09" lines gathered so far.
    struct Reducao {
        int lancamento = 0;  // 0: no reduction posted, its totalisers are refused
        int filial = 0;
        QString serie;
        QDate data;
        QString cupomInicial;  // as the line gives it, for the messages
        qint64 contadorZ = 0;
        Currency grandeTotal;
        Currency maiorAliquota;
        Currency icms, outro, valorContabil;
        QString observacao;
        Currency devolucoes;
        // What each rate's line gave the day's value, by the rate: a
        // totaliser of a rate met again rewrites its line, and the value
        // follows the lines, never adding the rate twice.
        QMap<QString, Currency> porAliquota;
    } reducao_;
    int contadorDescricao_ = 0;
};

}  // namespace fiscal::exchange
