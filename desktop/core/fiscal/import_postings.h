#pragma once
// The postings an import writes: entry and exit documents read from another
// system's file, gathered in memory while the file is read and written at
// the end through the insert procedures, each prepared once, in the
// caller's transaction. One document of a run is one posting however many
// records the file splits it into; its lines of the same tax, CFOP and rate
// are summed into one. Before anything is written the run is checked: the
// company's cost centre, the accounting configuration of every CFOP, and
// the documents already posted before this run (an import never merges
// into an existing posting, so the same file imported twice is refused
// instead of doubling the amounts). Writing resets the assessment of the
// months written, as saving a posting does.
//
// Headless, no widgets: the Sintegra import, the exchange files, the Brovik
// documents, the NF-e import and the cash-register days share it.

#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace fiscal::core {

class TsysDataModules_Fiscal;

enum class LadoLancamento { Entrada, Saida };

// Which of a tax line's amounts count in its accounting value: a tax's
// IM_BASE, IM_IMPOSTO, IM_ISENTAS and IM_OUTRAS, each counting when "1" or "3".
struct FlagsValorContabil {
    bool base = false;
    bool imposto = false;
    bool isentas = false;
    bool outras = false;
    // From a row of the regime's tax list.
    static FlagsValorContabil doImposto(const db::Row& imposto);
};

// The amounts of one tax line as a file gives them. The three totals say
// where the tax goes on the posting: own ICMS, ICMS withheld by
// substitution, IPI.
struct ValoresLinha {
    Currency base, aliquota, imposto, isentas, outras;
    Currency totalIcms, totalSubst, totalIpi;
};

// The accounting value of a line: base and tax once for each total above
// 0, then the exempt and the other amounts, each where its flag counts.
Currency CalculaValorContabil(const FlagsValorContabil& flags, const ValoresLinha& v);

// "5102" -> "5.102"; a code of one character or none gives "".
QString FormataCFOP(const QString& digits);

struct LinhaImportada {
    int imposto = 0;
    QString cfop;  // "9.999"
    ValoresLinha valores;
    Currency valorContabil;
};

// One document of the file: who, which number and day, and its lines.
struct DocumentoImportado {
    LadoLancamento lado = LadoLancamento::Entrada;
    int representante = 0;
    qint64 numero = 0;
    QDate data;
    QString especie;
    QString serie;
    QString tipoPagamento;  // LA_TIPO: "0" cash, "1" term
    // Shown in the messages: what names the document to the user.
    QString descricao;
    std::vector<LinhaImportada> linhas;
    // An entry's issue day when it differs from its entry day.
    QDate emissao;
    // The NF-e access key; a key already posted in the branch stops the run.
    QString chaveNfe;
    // IT_SUB_IPI of an exit's lines.
    QString subIpi = QStringLiteral("S");
    // Totals the document states itself (an NF-e's); otherwise the sums
    // of the lines, without other amounts.
    struct Totais {
        Currency icms, subst, ipi, outro;
    };
    std::optional<Totais> totais;
    // Exits of a range of numbers (a cash register's day): the last one;
    // 0 means the range is the one number.
    qint64 numeroFinal = 0;
    // The cash register of an exit (ID_ECF), 0 for none.
    int ecf = 0;
    // The accounting value the file states for the whole document (a day's
    // gross sale); without it the lines' sum is written.
    std::optional<Currency> valorInformado;

    Currency totalIcms() const;
    Currency totalSubst() const;
    Currency totalIpi() const;
    Currency valorContabil() const;
    // The value written on the posting: the stated one, else the lines' sum.
    Currency valorLancamento() const { return valorInformado ? *valorInformado : valorContabil(); }
};

// The exit already posted for a cash register's day: the same register,
// species, first and last number and day, whoever the person; 0 when none.
int LocalizaDiaECF(db::Connection& database, int company, int branch, int ecf, const QString& especie,
                   qint64 inicial, qint64 final, const QDate& dia);

class ImportPostings {
public:
    // The run's company, branch and user; the connection is the fiscal
    // database's, whose transaction the caller holds.
    ImportPostings(db::Connection& database, int company, int branch, int user);

    // Adds a record's line to its document (same side, person, number and
    // day), summing it into the document's line of the same tax, CFOP and
    // rate when there is one. Returns the document.
    DocumentoImportado& Acumula(LadoLancamento lado, int representante, qint64 numero, const QDate& data,
                                const QString& especie, const QString& serie, const QString& tipoPagamento,
                                const QString& descricao, const LinhaImportada& linha);

    // Adds a whole document as it stands, never merged into another: an
    // NF-e's lines stay one per item, and the days of two cash registers may
    // share a number and a date.
    DocumentoImportado& Adiciona(DocumentoImportado documento);

    // The lines and exit postings take the company's highest cost centre
    // instead of its first.
    void UsaMaiorCentroCusto() { maiorCentro_ = true; }

    // The documents gathered, in the order they first appeared.
    const std::vector<DocumentoImportado>& documentos() const { return documentos_; }
    int quantidade() const { return static_cast<int>(documentos_.size()); }

    // What stops the run: one text a missing cost centre, a CFOP without
    // accounting configuration, a document posted before. Reads only.
    QStringList Verifica();

    // The cost centre the lines and exit postings get (the company's first;
    // 0 when it has none). Read by Verifica.
    int centroCusto() const { return centroCusto_; }

    // Writes every document with its lines through the posting writer and
    // resets the assessment of each month written (and the later months of
    // its year). Run after a Verifica that found nothing; a document that
    // another import running at once posted first is left out and counted.
    // The optional progress gets the documents gone through so far.
    struct Gravados {
        int lancados = 0;
        int jaImportados = 0;
    };
    Gravados Grava(TsysDataModules_Fiscal& fiscal, const std::function<void(int)>& progresso = {});

private:
    int configuracaoDe(const QString& cfop);

    db::Connection& db_;
    int company_, branch_, user_;
    int centroCusto_ = 0;
    bool centroLido_ = false;
    bool maiorCentro_ = false;
    QHash<QString, int> configuracoes_;  // CFOP -> first configuration (0: none)
    std::vector<DocumentoImportado> documentos_;
    std::map<std::tuple<int, int, qint64, qint64>, std::size_t> indice_;
};

}  // namespace fiscal::core
