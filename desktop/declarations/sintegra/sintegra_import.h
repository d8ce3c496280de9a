#pragma once
// The import of a Sintegra file written elsewhere: its records 50, 51, 53
// and 70 become entry and exit postings of the current branch with their
// tax lines, the persons it does not know are created, all in one
// transaction that is committed only when the error list holds no error.
// Headless: the dialog gives the file, the payment kind, the question for
// a file of another branch and a progress, and shows what comes back.

#include "fiscal/import_postings.h"
#include "utils/error_list.h"

#include <QString>
#include <functional>

namespace fiscal::core {
class TsysDataModules;
class TsysDataModules_Fiscal;
}

namespace fiscal::sintegra {

struct OpcoesImportacao {
    int empresa = 0;
    int filial = 0;
    int usuario = 0;
    // The regime new persons get.
    int regime = 0;
    // LA_TIPO of every posting: "0" cash ("A vista"), "1" term ("A Prazo").
    QString tipoPagamento = QStringLiteral("1");
    // Day of the branch's data compared with the file's record 10.
    QDate referencia;
};

enum class ResultadoImportacao {
    SemArquivo,   // "Informe o caminho do arquivo!"
    SemDireito,   // the user may not insert entry or exit postings
    Cancelada,    // a file of another branch, and the answer was No
    ComErros,     // nothing written; the list says why
    Concluida,    // committed: "Integração Concluída !!!"
    Falhou,       // an exception: nothing written, the message says why
};

struct RetornoImportacao {
    ResultadoImportacao resultado = ResultadoImportacao::Falhou;
    QString mensagem;
    int lancamentos = 0;  // postings written
    int pessoas = 0;      // persons created
};

// The texts the run shows.
QString textoConcluida();     // "Integração Concluída !!!"
QString textoSemArquivo();    // "Informe o caminho do arquivo!"
QString prefixoFalha();       // "Ocorreu um erro durante a importação! "
// The error line of a tax missing from the regime for a direction.
QString textoImpostoInexistente(int imposto);
// Record 70's rate: the tax over the base as a percentage rounded to
// cents, then to a whole number with halves to the even one; 0 without base.
Currency AliquotaRegistro70(Currency base, Currency imposto);
// Species of the document model ("55" -> "NFE", any unknown one "NF").
QString EspecieDoModelo(const QString& modelo);

class SintegraImport {
public:
    SintegraImport(core::TsysDataModules& data, core::TsysDataModules_Fiscal& fiscal, exchange::ErrorList& erros,
                   OpcoesImportacao opcoes);

    // Asked when the file's record 10 names another branch; true goes on.
    std::function<bool(const QString& pergunta)> confirma;
    // Records handled so far and the records to handle.
    std::function<void(int feitos, int total)> progresso;

    RetornoImportacao Executa(const QString& arquivo);

private:
    struct Impl;
    core::TsysDataModules& data_;
    core::TsysDataModules_Fiscal& fiscal_;
    exchange::ErrorList& erros_;
    OpcoesImportacao opcoes_;
};

}  // namespace fiscal::sintegra
