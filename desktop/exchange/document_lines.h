#pragma once
// The document lines ("02" to "06", "10") and service lines ("07") of an
// exchange file, run inside the import run: each line is checked whole
// before anything is written, then it finds or creates the posting of its
// document (entries, exits, services provided or taken), adds its amounts
// to the posting's totals, inserts its tax line and resets the assessment
// of the months it touches. The registry rows it needs are read once per
// run.

#include "exchange/import_run.h"

#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::exchange {

class LinhasLancamento {
public:
    // The period of the file's header, which the dates are judged against.
    LinhasLancamento(core::TsysDataModules_Fiscal& fiscal, std::optional<QDate> first, std::optional<QDate> last);

    // The handler to add to the run.
    ExecutaImportacao::Handler handler();

    void ImportaLinhaDocumento(ExecutaImportacao& run, const QString& line);
    void ImportaLinhaServico(ExecutaImportacao& run, const QString& line);

private:
    struct Linha;
    // The checks of a line; false when any registered an error.
    bool ValidaLinhaDocumento(ExecutaImportacao& run, const QString& line, Linha& l);
    bool inicio(ExecutaImportacao& run, const QString& line, Linha& l);
    int LocalizaLancamento(ExecutaImportacao& run, const Linha& l);
    int LocalizaItem(ExecutaImportacao& run, const Linha& l, int lancamento, int imposto);
    int representante(ExecutaImportacao& run, const QString& numero, const QString& codigo);
    bool existeCentroCusto(int company, int centro);
    bool existeCodigoFiscal(const QString& cfop);
    int configuracaoContabil(int company, const QString& cfop);
    int configuracaoServico(int company);
    void ResetaMes(ExecutaImportacao& run, const QDate& date);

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
};

}  // namespace fiscal::exchange
