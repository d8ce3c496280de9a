#pragma once
// The batch table of the withholding and payroll screens: a copy in memory
// of the staging rows of one batch with the columns the sending step adds
// (OPERACAO, DETALHE, XML_ASSINADO), and its file, written as the batch
// file and read back by the payroll screen's pages.
//
// The file is self-describing XML in UTF-8: the columns (name, type, size)
// and then the rows in order; a null value is written as an absent field.
#include "db/database.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace fiscal::events::telas {

struct TColunaLote {
    QString nome;
    QString tipo;  // "integer", "decimal", "double", "string", "date", "time", "timestamp", "blob", "boolean"
    int tamanho = 0;  // strings: their width; 0 otherwise

    bool operator==(const TColunaLote&) const = default;
};

using TValorLote = std::optional<QString>;  // nullopt: null

class TTabelaLote {
public:
    void Clear() { colunas_.clear(); linhas_.clear(); }
    // Empties the table and takes the columns and the rows of a query's
    // result, then the three columns of the sending step, empty.
    void CopiarDe(const std::vector<db::Row>& linhas);
    void AdicionarColuna(const TColunaLote& coluna);
    int AdicionarLinha();

    const QList<TColunaLote>& Colunas() const { return colunas_; }
    int Linhas() const { return int(linhas_.size()); }
    int IndiceColuna(const QString& nome) const;
    TValorLote Valor(int linha, const QString& coluna) const;
    const std::vector<TValorLote>& Linha(int linha) const { return linhas_.at(size_t(linha)); }
    // Throws EFisException for a column the table has not, or a text longer
    // than a string column.
    void SetValor(int linha, const QString& coluna, const TValorLote& valor);

    QByteArray ParaXml() const;
    static TTabelaLote DeXml(const QByteArray& xml);  // throws EFisException on a malformed file
    // Written beside its place and renamed over it, so a reader never sees
    // half a file. Throws EFisException when it cannot be written.
    void SalvarArquivo(const QString& arquivo) const;
    static TTabelaLote CarregarArquivo(const QString& arquivo);

    bool operator==(const TTabelaLote&) const = default;

private:
    QList<TColunaLote> colunas_;
    std::vector<std::vector<TValorLote>> linhas_;
};

// One batch handed to the sending step in a run: its kind, its number in
// the run and its table.
struct TLoteDoEnvio {
    QString codigo;
    int lote = 0;
    TTabelaLote tabela;
};

inline constexpr int kLarguraOperacao = 10;
inline constexpr int kLarguraDetalhe = 200;
inline constexpr int kLarguraXmlAssinado = 10;

}  // namespace fiscal::events::telas
