#pragma once
// The import of an exchange file written by Brovik or another system,
// without any window: the file's header and branches, the mapping of the
// sender's branches to branches of the working company, and the run over
// the lines in one transaction. Each line runs inside a savepoint that is
// rolled back when the line registers an error, so that "gravar os
// registros válidos" keeps only the lines that had none. The participant
// lines ("01") are handled here; the document, service and fiscal-printer
// lines come through handlers added to the run.

#include "exchange/error_list.h"
#include "exchange/exchange_format.h"
#include "exchange/exchange_wizard.h"

#include "db/database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::exchange {

class LocalizadorParticipantes;

// "Arquivo inválido !!!"
QString arquivoInvalidoText();

// What the wizard shows of a chosen file: its header and the sender's
// branches, each listed once, as source-branch entries.
struct ArquivoImportacao {
    ImportHeader header;
    std::vector<TRecordEmp> origens;
    QString empresa;  // the trimmed company name of the branch records
};
// Nothing for a file whose header is not an import header.
std::optional<ArquivoImportacao> ImportaArquivo(const QByteArray& bytes);

// The sender's branches and their targets in the working company.
class MapeamentoFiliais {
public:
    struct Destino {
        TRecordEmp filial;
        std::vector<TRecordEmp> mapeados;
    };

    void setOrigens(std::vector<TRecordEmp> origens) { origens_ = std::move(origens); }
    void setDestinos(const std::vector<TRecordEmp>& filiais);
    void clear();
    // The working company's branches the user may access.
    void PreencheFiliaisDestino(db::Connection& connection, int user, int company);

    const std::vector<TRecordEmp>& origens() const { return origens_; }
    const std::vector<Destino>& destinos() const { return destinos_; }
    // Moves a source entry onto a target branch; false (nothing changed)
    // for an index out of range.
    bool Mapeia(int origem, int destino);
    // Moves a mapping back among the source entries.
    bool Desfaz(int destino, int mapeado);
    bool ExisteMapeamento() const;
    // The target branch of the first mapping of the source branch; 0 when none.
    int FilialDestino(int filialOrigem) const;

private:
    std::vector<TRecordEmp> origens_;
    std::vector<Destino> destinos_;
};

// Whether the run's work is kept, asking the user as needed: with errors
// "Ocorreu erros na importação! Deseja gravar os registros válidos?", then,
// when that was not asked or not confirmed, with warnings "O sistema exibiu
// mensagens de advertência! Deseja gravar todos os dados?". Kept at once
// when the list is empty.
bool DecideGravacao(int erros, int advertencias, const std::function<bool(const QString&)>& confirma);

// A stop of the run: the text the user reads ("Erro: linha 00012:: ...").
class ErroImportacao : public std::runtime_error {
public:
    explicit ErroImportacao(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct ContextoImportacao {
    int company = 0;
    int user = 0;
    // The company properties "id_regime" and "id_representante" as read.
    QString idRegime;
    QString idRepresentante;
};

class ExecutaImportacao {
public:
    // A handler of the lines of its record types (documents, services,
    // fiscal printers), called for every line after the participants'.
    using Handler = std::function<void(ExecutaImportacao& run, const QString& line)>;

    ExecutaImportacao(core::TsysDataModules_Fiscal& fiscal, const ContextoImportacao& context,
                      const MapeamentoFiliais& mapping, ErrorList& errors);
    ~ExecutaImportacao();

    void addHandler(Handler handler) { handlers_.push_back(std::move(handler)); }
    // After each line with its number; false cancels the run.
    std::function<bool(int line)> onLine;
    // Asked at the end (DecideGravacao); none: nothing with errors is kept.
    std::function<bool(const QString&)> confirma;
    // Shown before the questions when the list holds anything.
    std::function<void()> mostraErros;

    // The run over the file's lines. True when its work was committed;
    // false when the user chose not to keep it ("Operação cancelada pelo
    // usuário !!!" is then the caller's to show). Any stop raises
    // ErroImportacao with nothing kept.
    bool Executa(const QByteArray& bytes);

    // ---- the run state the handlers share ----
    void RegistraErroLinha(const QString& key, const QString& message, int image = kErro);
    int linha() const { return linha_; }
    bool erroLinha() const { return erroLinha_; }
    void setErroLinha(bool on) { erroLinha_ = on; }
    int FilialDestino(int filialOrigem) const { return mapping_.FilialDestino(filialOrigem); }
    int filialDestino() const { return filialDestino_; }
    void setFilialDestino(int branch) { filialDestino_ = branch; }
    int representantePadrao() const { return representantePadrao_; }
    int regimePadrao() const { return regimePadrao_; }
    // The tax of the kind ("02", "03", "00", "06", "01", "13") in the loaded regime; 0 when none.
    int imposto(const QString& kind) const;
    db::Connection& database() const;
    const ContextoImportacao& contexto() const { return context_; }
    LocalizadorParticipantes& localizador() { return *localizador_; }

    // The participant line. ValidaDocumento registers an invalid number.
    void ImportaRepresentante(const QString& line);
    bool ValidaDocumento(const QString& numero, const QString& nome);

private:
    core::TsysDataModules_Fiscal& fiscal_;
    ContextoImportacao context_;
    const MapeamentoFiliais& mapping_;
    ErrorList& errors_;
    std::vector<Handler> handlers_;
    std::unique_ptr<LocalizadorParticipantes> localizador_;
    int linha_ = 0;
    bool erroLinha_ = false;
    int filialDestino_ = 0;
    int representantePadrao_ = 0;
    int regimePadrao_ = 0;
    std::vector<std::pair<QString, int>> impostos_;
};

}  // namespace fiscal::exchange
