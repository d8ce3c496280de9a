#pragma once
// The rows a Sintegra file is made of, as the loader reads them from the
// postings: the branch's data in force at the period's reference date and,
// per movement and tax kind, the tax lines in the order the records group
// them. Nothing here knows the database or the file.

#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace fiscal::sintegra {

enum class Movement { Entries = 0, Exits = 1 };

// The tax kinds (IM_TIPO) the passes of the file read.
inline constexpr const char* kTaxIcms = "02";
inline constexpr const char* kTaxIpi = "03";
inline constexpr const char* kTaxSubst = "00";

// The other party of a document, or the sender or addressee of the goods a
// transport document carried.
struct Party {
    QString cgc;           // RE_CGC
    QString cpf;           // RE_CPF
    QString registration;  // RE_INSCRICAO_ESTADUAL
    QString state;         // ID_UF of the person's municipality
};

struct TaxLineRow {
    int posting = 0;           // ID_LANCAMENTO
    std::int64_t number = 0;   // LA_NOTA_FISCAL (entries), LA_NOTA_FISCAL_INICIAL (exits)
    QString species;           // LA_ESPECIE, trimmed
    QString series;            // LA_SERIE, trimmed on the right
    QDate date;                // LA_ENTRADA (entries), LA_SAIDA (exits)
    Party party;
    QString taxKind;           // IM_TIPO
    QString cfopClass;         // CF_CLASSE_FISCAL
    int taxId = 0;             // ID_IMPOSTO
    QString cfop;              // ID_CODIGO_FISCAL, "9.999"
    Currency base, rate, tax, exempt, other;
    // Exits only: the invoice a transport document carried.
    std::optional<Party> carried;  // the sender or addressee; none when not found
    int carriedId = 0;             // ID_REMETENTE_DESTINATARIO (0 when none)
    QDate carriedDate;             // LA_DATA_EMISSAO_CARGA
    QString carriedSeries;         // LA_SERIE_CARGA
    std::int64_t carriedNumber = 0;  // LA_NOTA_CARGA
    Currency carriedValue;         // LA_VALOR_CARGA
};

// One rate row of a cash-register posting (SP_LIST_REGISTRO_61A): the
// posting's tax lines summed by rate.
struct CashRegisterRate {
    Currency rate, base, tax, exempt, other;
};

// One cash-register posting of a day, once per tax line whose observation
// carries the register's totals ("GT="), or once with an empty observation
// when none does.
struct CashRegisterRow {
    int posting = 0;               // ID_LANCAMENTO
    std::int64_t first = 0;        // LA_NOTA_FISCAL_INICIAL: the first receipt
    std::int64_t last = 0;         // LA_NOTA_FISCAL_FINAL: the last receipt
    QString species;               // LA_ESPECIE, trimmed
    QDate date;                    // LA_SAIDA
    Currency total;                // LA_VALOR_CONTABIL
    QString state;                 // ID_UF of the person's municipality
    // The register of the posting; the defaults when it has none or the
    // register is not found.
    QString serial = QString(20, QChar('0'));  // ECF_SERIE_FABRICACAO
    QString orderNumber = QStringLiteral("001");  // ECF_NUMERO
    QString observation;           // IT_OBSERVACAO of the "GT=" line
    std::vector<CashRegisterRate> rates;
};

// One tax line of a consumer document issued without a fiscal printer: a
// series-D invoice, a passenger ticket or a CF-e.
struct ConsumerDocumentRow {
    int posting = 0;
    std::int64_t first = 0, last = 0;
    QString species, series;
    QDate date;
    Currency total;                // LA_VALOR_CONTABIL
    QString state;
    QString taxKind;               // IM_TIPO
    Currency base, rate, tax, exempt, other;
};

struct ConsumerSource {
    std::vector<CashRegisterRow> cashRegister;   // the 60M and 60A
    std::vector<ConsumerDocumentRow> seriesD;    // the 61 of series D and tickets
    std::vector<ConsumerDocumentRow> cfe;        // the 61 of the CF-e
};

struct SintegraSource {
    // The branch columns by their names ("FL_CGC", "EM_NOMERAZAO", "ID_UF"...),
    // trimmed on the right; a column the branch has no value for is absent.
    QHash<QString, QString> branch;
    // The tax lines of one movement and tax kind, in the records' order.
    std::map<std::pair<Movement, QString>, std::vector<TaxLineRow>> lines;
    // The sales to final consumers, read in the same snapshot.
    ConsumerSource consumer;

    const std::vector<TaxLineRow>& rows(Movement movement, const QString& taxKind) const;
    std::vector<TaxLineRow>& rows(Movement movement, const QString& taxKind) { return lines[{movement, taxKind}]; }
};

}  // namespace fiscal::sintegra
