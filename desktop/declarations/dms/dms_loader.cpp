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

// The three groups: which postings and which tax line each reads.
struct Group {
    const char* postings;  // table of the headers
    const char* lines;     // table of the tax lines
    bool cash;             // the cash-register postings, else all the others
    bool taken;
};

constexpr Group kProvided{"LANCAMENTO_SERVICO", "ITEM_LANCAMENTO_SERVICO", false, false};
constexpr Group kTaken{"LANCAMENTO_SERVICO_ENT", "ITEM_LANCAMENTO_SERVICO_ENT", false, true};
constexpr Group kCash{"LANCAMENTO_SERVICO", "ITEM_LANCAMENTO_SERVICO", true, false};

QString postingsSql(const Group& g)
{
    // A posting with no species is no cash-register receipt: it goes with
    // the invoices rather than nowhere.
    return QStringLiteral(
               "select l.ID_LANCAMENTO, l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, l.LA_SAIDA, l.LA_SERIE,"
               " l.LA_TIPO_NOTA, l.LA_SITUACAO, l.LA_MOTIVO_CANC, l.LA_NUM_OCORRENCIA, l.LA_DATA_PUBLICACAO,"
               " %1 as LA_DATA_RETENCAO, l.LA_VALOR_CONTABIL, l.ID_REPRESENTANTE, l.ID_ECF"
               " from %2 l"
               " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.LA_SAIDA between :A and :B"
               " and coalesce(upper(trim(l.LA_ESPECIE)), '') %3 'ECF'"
               " order by l.LA_SAIDA, l.LA_SERIE, l.LA_NOTA_FISCAL_INICIAL, l.ID_LANCAMENTO")
        .arg(g.taken ? QStringLiteral("l.LA_DATA_RETENCAO") : QStringLiteral("cast(null as date)"),
             QString::fromLatin1(g.postings), g.cash ? QStringLiteral("=") : QStringLiteral("<>"));
}

QString taxLineSql(const Group& g)
{
    // A posting may carry the tax at more than one rate; the lowest is the
    // one written, always the same.
    return QStringLiteral(
               "select first 1 IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_OBSERVACAO"
               " from %1 where ID_EMPRESA = :E and ID_FILIAL = :F and ID_LANCAMENTO = :L and ID_IMPOSTO = :I"
               " order by IT_ALIQUOTA")
        .arg(QString::fromLatin1(g.lines));
}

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

        d.provided = group(kProvided, taxOfKind(fm_.tbImposto_Servico(), "06"), QString());
        d.taken = group(kTaken, taxOfKind(fm_.tbImposto_Servico_Tomado(), "15"), QStringLiteral(" Retido"));
        d.cash = group(kCash, taxOfKind(fm_.tbImposto_Servico(), "06"), QString());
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
        // Where the code is typed, after the refusal's own words.
        const QString where = QStringLiteral("\nInforme-o na filial, em Cadastro → \"Empresas/Filiais\", campo "
                                             "\"Código Atividade Municipal\".");
        if (text.isEmpty()) throw DmsError(QStringLiteral("Não foi informado o código de Atividade!!!") + where);
        bool ok = false;
        const qlonglong code = text.toLongLong(&ok);
        // A code is a whole number of digits only: no sign, no separators.
        if (!ok || !core::IsAllDigits(text))
            throw DmsError(QStringLiteral("O código de Atividade Municipal \"%1\" não é um número válido.").arg(text) + where);
        if (code == 0) throw DmsError(QStringLiteral("Não foi informado o código de Atividade!!!") + where);
        return code;
    }

    std::vector<DmsPosting> group(const Group& g, int tax, const QString& taxName)
    {
        std::vector<DmsPosting> postings;
        db::Query q(db_, postingsSql(g));
        q.bind(QStringLiteral("E"), r_.company)
            .bind(QStringLiteral("F"), r_.branch)
            .bind(QStringLiteral("A"), first_)
            .bind(QStringLiteral("B"), last_);
        for (const db::Row& row : q.all()) {
            DmsPosting p;
            p.id = row.value(QStringLiteral("ID_LANCAMENTO")).toInt();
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

            if (tax == 0)
                throw DmsError(QStringLiteral("Nota de Serviço n. %1 sem imposto tipo ISS%2").arg(p.number).arg(taxName));
            const db::Row line = db_.selectOne(taxLineSql(g), {{"E", r_.company},
                                                               {"F", r_.branch},
                                                               {"L", p.id},
                                                               {"I", tax}});
            if (!line.isEmpty()) {
                p.line.base = line.value(QStringLiteral("IT_VALOR_BASE")).toCurrency();
                p.line.rate = line.value(QStringLiteral("IT_ALIQUOTA")).toCurrency();
                p.line.tax = line.value(QStringLiteral("IT_VALOR_IMPOSTO")).toCurrency();
                p.line.exempt = line.value(QStringLiteral("IT_VALOR_ISENTAS")).toCurrency();
                p.line.remark = rightTrimmed(line.value(QStringLiteral("IT_OBSERVACAO")));
            }
            if (g.cash) {
                const int ecf = row.value(QStringLiteral("ID_ECF")).toInt();
                p.cashRegister =
                    fm_.GetValueEcf(r_.company, r_.branch, ecf, false, Value(0), QStringLiteral("ECF_NUMERO")).toString().trimmed();
            } else {
                p.personCnpj = person(p.person, "RE_CGC").toString().trimmed();
                p.personCpf = person(p.person, "RE_CPF").toString().trimmed();
                const Value town = person(p.person, "ID_MUNICIPIO");
                p.personInSalvador = !town.isNull() && salvador_.count(town.toInt()) > 0;
            }
            postings.push_back(std::move(p));
        }
        return postings;
    }

    Value person(int id, const char* field)
    {
        return fm_.GetValueRepresentante(r_.company, id, false, Value(), QString::fromLatin1(field));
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
