#pragma once
// The import of a read SPED file into the fiscal database of a company and
// branch: its participants found or registered as parties of the company,
// its documents posted as entries (IND_OPER 0) or exits (1) with one tax line
// per analytic row, and the documents that cannot be posted listed with the
// reason. Each participant registered and each document (header and lines)
// is one transaction, so that a stop leaves no document half written.
// No window: the page of the import program shows what this returns.

#include "db/database.h"
#include "sped/sped_leitor.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace fiscal::sped {

// Parties and postings registered by the SPED import carry this user.
inline constexpr int kUsuarioSped = 2;

// A document not imported: the columns of the list "Notas Não Importadas".
struct TNotaNaoImportada {
    int Documento_ID = 0;  // "Cod Part"
    int Num_Doc = 0;       // "Nota Fiscal"
    int IND_OPER = -1;     // -1 when the file's text is no number
    QString COD_MOD;       // "Mod."
    QString SERIE;
    QString Chave_NFe;
    QDate Data_Emissao;
    Currency VL_TOTAL;
    QString motivo;  // why, in Portuguese
    // "ENTRADA" for 0, "SAÍDA" for 1, empty otherwise ("Tipo NF").
    QString TIPO_NOTA() const;
};

struct OpcoesImportacaoSped {
    int Empresa_ID = 0;
    int Filial_ID = 0;
    int CentroCusto_ID = 0;  // the exits' cost centre and every tax line's
    QDate hoje = QDate::currentDate();
};

struct ResultadoImportacaoSped {
    // The documents to post (participant code at least 1), in file order.
    std::vector<TNF_Sped_Itens_100> documentos;
    std::vector<TNotaNaoImportada> naoImportados;
    int gravados = 0;             // postings written by this run
    int jaImportados = 0;         // skipped: already posted in the company and branch
    int representantesCadastrados = 0;
    // "Total Notas : [ n ]", n the documents to post.
    QString totalNotas() const;
};

// "Empresa / Filial não pode ser nula, verifique...." without company or
// branch; "Centro de Custo não informado..." without a cost centre, or the
// company's check of the cost centre: thrown as db::Error before the file is
// read.
void verificarImportacaoSped(db::Connection& conexao, const OpcoesImportacaoSped& opcoes);

// A file of another establishment is refused whole: the CNPJ (or CPF) of
// its 0000 must be the branch's, as registered for the file's period.
// Throws db::Error naming both numbers.
void verificarArquivoDaFilial(db::Connection& conexao, const OpcoesImportacaoSped& opcoes, const TSped& sped);

class ImportacaoSped {
public:
    // Checks the settings (verificarImportacaoSped) and finds the ICMS of the
    // branch's regime, once for the run.
    ImportacaoSped(db::Connection& conexao, OpcoesImportacaoSped opcoes);
    ~ImportacaoSped();

    // Called after each document of a participant of the file: (documents
    // done, total).
    std::function<void(int, int)> progresso;

    // Imports what `sped` read, once verificarArquivoDaFilial passed; fills
    // the participants' Representante_ID. A database failure of a document
    // lists it and goes on.
    ResultadoImportacaoSped importar(TSped& sped);

    int impostoIcms() const { return impostoIcms_; }

private:
    struct Consultas;
    int representante(TNF_Sped_150& p, QString& motivo, ResultadoImportacaoSped& r);
    // Posts one document; false when it was already posted.
    bool postar(const TNF_Sped_Itens_100& doc, int representante, const std::vector<const TNF_Sped_Itens_190*>& linhas);

    db::Connection& conexao_;
    OpcoesImportacaoSped opcoes_;
    int impostoIcms_ = 5;
    std::unique_ptr<Consultas> q_;
};

// The row of the list for a document, with its reason.
TNotaNaoImportada notaNaoImportada(const TNF_Sped_Itens_100& doc, const QString& motivo);

}  // namespace fiscal::sped
