#include "dms/dms_loader.h"

#include "db/database.h"
#include "fiscal/dm_fiscal.h"
#include "utils/finally.h"
#include "utils/sys_utils.h"

#include <set>

namespace fiscal::dms {

namespace {

using db::Value;

QString rightTrimmed(const Value& v)
{
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

// The tables of the groups: the services provided hold the invoices' group
// and the cash-register receipts' (species "ECF"), read together; the
// services taken hold the third group, their receipts left out.
struct Table {
    const char* postings;  // table of the headers
    const char* lines;     // table of the tax lines
    bool taken;
};

constexpr Table kProvided{"LANCAMENTO_SERVICO", "ITEM_LANCAMENTO_SERVICO", false};
constexpr Table kTaken{"LANCAMENTO_SERVICO_ENT", "ITEM_LANCAMENTO_SERVICO_ENT", true};

QString postingsSql(const Table& t)
{
    // A posting with no species is no cash-register receipt: it goes with
    // the invoices rather than nowhere. The tax lines, the person and the
    // cash register come in the same reading as the posting: a posting
    // without them reads as the look-ups read an absent row. A posting may
    // carry the tax at more than one rate (one line a tax and rate); its
    // rows come together, the lowest rate first, and that one is written,
    // always the same.
    return QStringLiteral(
               "select l.ID_LANCAMENTO, l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, l.LA_SAIDA, l.LA_SERIE,"
               " l.LA_TIPO_NOTA, l.LA_SITUACAO, l.LA_MOTIVO_CANC, l.LA_NUM_OCORRENCIA, l.LA_DATA_PUBLICACAO,"
               " %1 as LA_DATA_RETENCAO, l.LA_VALOR_CONTABIL, l.ID_REPRESENTANTE, l.ID_ECF,"
               " case when coalesce(upper(trim(l.LA_ESPECIE)), '') = 'ECF' then 1 else 0 end as LA_CAIXA,"
               " s.ID_LANCAMENTO as IT_LANCAMENTO, s.IT_VALOR_BASE, s.IT_ALIQUOTA, s.IT_VALOR_IMPOSTO,"
               " s.IT_VALOR_ISENTAS, s.IT_OBSERVACAO,"
               " r.RE_CGC, r.RE_CPF, r.ID_MUNICIPIO, e.ECF_NUMERO"
               " from %2 l"
               " left join %3 s on s.ID_EMPRESA = l.ID_EMPRESA and s.ID_FILIAL = l.ID_FILIAL"
               " and s.ID_LANCAMENTO = l.ID_LANCAMENTO and s.ID_IMPOSTO = :I"
               " left join REPRESENTANTE r on r.ID_EMPRESA = l.ID_EMPRESA"
               " and r.ID_REPRESENTANTE = coalesce(l.ID_REPRESENTANTE, 0)"
               " left join ECF e on e.ID_EMPRESA = l.ID_EMPRESA and e.ID_FILIAL = l.ID_FILIAL"
               " and e.ID_ECF = coalesce(l.ID_ECF, 0)"
               " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.LA_SAIDA between :A and :B%4"
               " order by l.LA_SAIDA, l.LA_SERIE, l.LA_NOTA_FISCAL_INICIAL, l.ID_LANCAMENTO, s.IT_ALIQUOTA")
        .arg(t.taken ? QStringLiteral("l.LA_DATA_RETENCAO") : QStringLiteral("cast(null as date)"),
             QString::fromLatin1(t.postings), QString::fromLatin1(t.lines),
             t.taken ? QStringLiteral(" and coalesce(upper(trim(l.LA_ESPECIE)), '') <> 'ECF'") : QString());
}

// A table's postings of the month: the invoices and the cash-register
// receipts apart.
struct Groups {
    std::vector<DmsPosting> invoices, cash;
};

// ID_IMPOSTO of the first tax of the kind among the rows; 0 when none.
int taxOfKind(const std::vector<db::Row>& taxes, const char* kind)
{
    for (const db::Row& r : taxes)
        if (r.value(QStringLiteral("IM_TIPO")).toString().trimmed() == QLatin1String(kind))
            return r.value(QStringLiteral("ID_IMPOSTO")).toInt();
    return 0;
}

class Loader {
public:
    Loader(core::TsysDataModules_Fiscal& fiscal, const DmsRequest& r)
        : fm_(fiscal), db_(fiscal.database()), r_(r), first_(r.year, r.month, 1), last_(first_.addMonths(1).addDays(-1))
    {
    }

    DmsDeclaration load()
    {
        DmsDeclaration d;
        d.month = r_.month;
        d.year = r_.year;
        d.kind = r_.kind;
        d.cnpj = fm_.GetValueFilial(r_.company, r_.branch, true, Value("00000000000000"), QStringLiteral("FL_CGC"), first_)
                     .toString()
                     .trimmed();
        d.cgaNumber = parameter("PAR_CGA_INCRICAO", "000000", true);
        d.cgaOrder = parameter("PAR_CGA_ORDEM", "000", false);
        d.cgaDigits = parameter("PAR_CGA_DIGITO", "00", false);
        d.activity = activity(parameter("PAR_ATIVIDADE_MUNICIPAL", "0000000", false));
        d.fixedRate = parameter("PAR_ALIQ_FIXA_ISS", "N", false) == QLatin1String("S");

        for (const db::Row& r : db_.selectAll(QStringLiteral("select ID_MUNICIPIO from MUNICIPIO where MU_CODIGO_IBGE = :C"),
                                              {{"C", kSalvadorIbge}}))
            salvador_.insert(r.at(0).toInt());

        // A group with a posting and no such tax in the regime stops the
        // file at the group's first posting, the groups in the file's order.
        const int iss = taxOfKind(fm_.tbImposto_Servico(), "06");
        Groups provided = read(kProvided, iss);
        requireTax(provided.invoices, iss, QString());
        const int withheld = taxOfKind(fm_.tbImposto_Servico_Tomado(), "15");
        Groups taken = read(kTaken, withheld);
        requireTax(taken.invoices, withheld, QStringLiteral(" Retido"));
        requireTax(provided.cash, iss, QString());
        d.provided = std::move(provided.invoices);
        d.taken = std::move(taken.invoices);
        d.cash = std::move(provided.cash);
        return d;
    }

private:
    QString parameter(const char* field, const char* deflt, bool force)
    {
        return fm_.GetParametroFilial(r_.company, r_.branch, force, Value(deflt), QString::fromLatin1(field))
            .toString()
            .trimmed();
    }

    static std::int64_t activity(const QString& text)
    {
        if (text.isEmpty()) throw DmsError(QStringLiteral("Não foi informado o código de Atividade!!!"));
        bool ok = false;
        const qlonglong code = text.toLongLong(&ok);
        // A code is a whole number of digits only: no sign, no separators.
        if (!ok || !core::IsAllDigits(text))
            throw DmsError(QStringLiteral("O código de Atividade Municipal \"%1\" não é um número válido.").arg(text));
        if (code == 0) throw DmsError(QStringLiteral("Não foi informado o código de Atividade!!!"));
        return code;
    }

    static void requireTax(const std::vector<DmsPosting>& group, int tax, const QString& taxName)
    {
        if (tax == 0 && !group.empty())
            throw DmsError(
                QStringLiteral("Nota de Serviço n. %1 sem imposto tipo ISS%2").arg(group.front().number).arg(taxName));
    }

    Groups read(const Table& t, int tax)
    {
        Groups groups;
        db::Query q(db_, postingsSql(t));
        q.bind(QStringLiteral("E"), r_.company)
            .bind(QStringLiteral("F"), r_.branch)
            .bind(QStringLiteral("A"), first_)
            .bind(QStringLiteral("B"), last_)
            .bind(QStringLiteral("I"), tax);
        q.execute();
        int previous = 0;
        bool any = false;
        while (q.next()) {
            const db::Row& row = q.row();
            const int id = row.value(QStringLiteral("ID_LANCAMENTO")).toInt();
            // The posting's other rates.
            if (any && id == previous) continue;
            any = true;
            previous = id;
            DmsPosting p;
            p.id = id;
            p.number = row.value(QStringLiteral("LA_NOTA_FISCAL_INICIAL")).toInt64();
            p.lastNumber = row.value(QStringLiteral("LA_NOTA_FISCAL_FINAL")).toInt64();
            p.date = row.value(QStringLiteral("LA_SAIDA")).toDate();
            p.series = row.value(QStringLiteral("LA_SERIE")).toString().trimmed();
            p.noteKind = row.value(QStringLiteral("LA_TIPO_NOTA")).toString().trimmed();
            p.situation = row.value(QStringLiteral("LA_SITUACAO")).toString().trimmed();
            p.cancelMotive = rightTrimmed(row.value(QStringLiteral("LA_MOTIVO_CANC")));
            const Value& occurrence = row.value(QStringLiteral("LA_NUM_OCORRENCIA"));
            if (!occurrence.isNull()) p.occurrence = occurrence.toInt64();
            p.publication = row.value(QStringLiteral("LA_DATA_PUBLICACAO")).toDate();
            p.withheldOn = row.value(QStringLiteral("LA_DATA_RETENCAO")).toDate();
            p.accounting = row.value(QStringLiteral("LA_VALOR_CONTABIL")).toCurrency();
            p.person = row.value(QStringLiteral("ID_REPRESENTANTE")).toInt();
            if (!row.value(QStringLiteral("IT_LANCAMENTO")).isNull()) {
                p.line.base = row.value(QStringLiteral("IT_VALOR_BASE")).toCurrency();
                p.line.rate = row.value(QStringLiteral("IT_ALIQUOTA")).toCurrency();
                p.line.tax = row.value(QStringLiteral("IT_VALOR_IMPOSTO")).toCurrency();
                p.line.exempt = row.value(QStringLiteral("IT_VALOR_ISENTAS")).toCurrency();
                p.line.remark = rightTrimmed(row.value(QStringLiteral("IT_OBSERVACAO")));
            }
            if (row.value(QStringLiteral("LA_CAIXA")).toInt() == 1) {
                const Value& number = row.value(QStringLiteral("ECF_NUMERO"));
                p.cashRegister = number.isNull() ? QStringLiteral("0") : number.toString().trimmed();
                groups.cash.push_back(std::move(p));
            } else {
                p.personCnpj = row.value(QStringLiteral("RE_CGC")).toString().trimmed();
                p.personCpf = row.value(QStringLiteral("RE_CPF")).toString().trimmed();
                const Value& town = row.value(QStringLiteral("ID_MUNICIPIO"));
                p.personInSalvador = !town.isNull() && salvador_.count(town.toInt()) > 0;
                groups.invoices.push_back(std::move(p));
            }
        }
        q.close();
        return groups;
    }

    core::TsysDataModules_Fiscal& fm_;
    db::Connection& db_;
    const DmsRequest r_;
    const QDate first_, last_;
    std::set<int> salvador_;
};

}  // namespace

DmsDeclaration loadDms(core::TsysDataModules_Fiscal& fiscal, const DmsRequest& request)
{
    // One read-only snapshot for the parameters and the three groups; a
    // caller's open transaction keeps its own.
    db::Transaction& tx = fiscal.database().transaction();
    const db::TransactionOptions options = tx.options();
    core::Finally restore{[&] { tx.setOptions(options); }};
    bool mine = false;
    if (!tx.isActive()) {
        tx.setOptions(db::TransactionOptions{.readOnly = true, .snapshot = true});
        tx.start();
        mine = true;
    }
    core::Finally end{[&] {
        if (mine) tx.rollbackIfActive();
    }};
    return Loader(fiscal, request).load();
}

}  // namespace fiscal::dms
