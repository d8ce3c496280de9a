/*
 * Reads from the fiscal database what a Sintegra file is made of and returns it as one
 * SintegraSource. loadSintegra opens a single snapshot transaction and, inside it, reads the
 * branch's data, then the tax lines of entries and of exits, then the sales to final consumers
 * through loadConsumer. The statement text and its parameter binding are separate public
 * functions, so other callers can run the same reading. Rows are read by position, so each select
 * list and the code that reads it have to change together.
 */
#include "sintegra_generator/sintegra_loader.h"

#include "db/database.h"

namespace fiscal::sintegra {

namespace {

// Walks back from the end and cuts once, so leading blanks survive: "  12 " becomes "  12". A text
// of blanks alone runs down to zero and comes out empty.
QString rightTrimmed(const db::Value& v)
{
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

// The select list's positions, shared by both movements; the exits add the
// carried invoice's columns at the end.
enum Column {
    // The order has to be that of the select list in sintegraLinesSql, because rows are read with
    // these values as indexes. Entries fill positions 0 to 17; cCarriedId is 18, the first one
    // that exists for exits alone. A column added in the middle of one and not the other would
    // shift the values after it into the wrong fields.
    cPosting, cNumber, cSpecies, cSeries, cDate, cCgc, cCpf, cRegistration, cState, cTaxKind, cCfopClass, cTaxId,
    cCfop, cBase, cRate, cTax, cExempt, cOther,
    cCarriedId, cCarriedFound, cCarriedCgc, cCarriedCpf, cCarriedRegistration, cCarriedState, cCarriedDate,
    cCarriedSeries, cCarriedNumber, cCarriedValue
};

// The cash-register postings of the period: one row per tax line that
// carries the register's totals, or one with no observation; the register
// as SP_LOCATE_ECF finds it.
const char* const kCashRegisterSql =
    "select l.ID_LANCAMENTO, l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, l.LA_ESPECIE, l.LA_SAIDA,"
    " l.LA_VALOR_CONTABIL, m.ID_UF, e.ECF_NUMERO, e.ECF_SERIE_FABRICACAO, it.IT_OBSERVACAO"
    " from LANCAMENTO_SAIDA l"
    " left join REPRESENTANTE r on r.ID_EMPRESA = l.ID_EMPRESA and r.ID_REPRESENTANTE = l.ID_REPRESENTANTE"
    " left join MUNICIPIO m on m.ID_MUNICIPIO = r.ID_MUNICIPIO"
    " left join ECF e on e.ID_EMPRESA = l.ID_EMPRESA and e.ID_FILIAL = l.ID_FILIAL and e.ID_ECF = l.ID_ECF"
    " left join ITEM_LANCAMENTO_SAIDA it on it.ID_EMPRESA = l.ID_EMPRESA and it.ID_FILIAL = l.ID_FILIAL"
    " and it.ID_LANCAMENTO = l.ID_LANCAMENTO and it.IT_OBSERVACAO containing :GT"
    " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.LA_SAIDA between :A and :B"
    " and upper(l.LA_ESPECIE) in ('ECF', 'PDV', 'PV', 'CF')"
    " order by l.LA_SAIDA, l.ID_LANCAMENTO, it.ID_CODIGO_FISCAL, it.ID_IMPOSTO, it.IT_ALIQUOTA";

// The tax lines of the consumer documents: series-D invoices and passenger
// tickets by day, or the CF-e by number.
QString consumerDocumentsSql(bool cfe)
{
    // %1 receives the filter and %2 the leading sort keys, whose text ends in a comma because
    // it.ID_IMPOSTO follows it directly. The joins to the person and the municipality are inner
    // ones, so a tax line lacking either gives no row here, while the cash-register statement
    // keeps its posting through left joins.
    return QStringLiteral(
               "select l.ID_LANCAMENTO, l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, l.LA_ESPECIE, l.LA_SERIE,"
               " l.LA_SAIDA, l.LA_VALOR_CONTABIL, m.ID_UF, i.IM_TIPO, it.IT_VALOR_BASE, it.IT_ALIQUOTA,"
               " it.IT_VALOR_IMPOSTO, it.IT_VALOR_ISENTAS, it.IT_VALOR_OUTRAS"
               " from ITEM_LANCAMENTO_SAIDA it"
               " join LANCAMENTO_SAIDA l on l.ID_EMPRESA = it.ID_EMPRESA and l.ID_FILIAL = it.ID_FILIAL"
               " and l.ID_LANCAMENTO = it.ID_LANCAMENTO"
               " join IMPOSTO i on i.ID_IMPOSTO = it.ID_IMPOSTO"
               " join REPRESENTANTE r on r.ID_EMPRESA = l.ID_EMPRESA and r.ID_REPRESENTANTE = l.ID_REPRESENTANTE"
               " join MUNICIPIO m on m.ID_MUNICIPIO = r.ID_MUNICIPIO"
               " join CODIGO_FISCAL c on c.ID_CODIGO_FISCAL = it.ID_CODIGO_FISCAL"
               " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.LA_SAIDA between :A and :B and %1"
               " order by %2 it.ID_IMPOSTO, it.ID_CODIGO_FISCAL, it.IT_ALIQUOTA")
        .arg(cfe ? QStringLiteral("upper(l.LA_ESPECIE) = 'CFE'")
                 : QStringLiteral("upper(l.LA_ESPECIE) in ('NF', 'BPR') and upper(trim(l.LA_SERIE)) = 'D'"),
             cfe ? QStringLiteral("l.LA_NOTA_FISCAL_INICIAL, l.LA_SAIDA, l.ID_LANCAMENTO,")
                 : QStringLiteral("l.LA_SAIDA, l.ID_LANCAMENTO,"));
}

// Binds the four parameters the cash-register and consumer statements have in common. A statement
// with more, such as :GT, has them bound by its caller before execute.
void bindPeriod(db::Query& query, const SintegraPeriod& period)
{
    query.bind(QStringLiteral("E"), period.company)
        .bind(QStringLiteral("F"), period.branch)
        .bind(QStringLiteral("A"), period.first)
        .bind(QStringLiteral("B"), period.last);
}

// Works in three steps on the caller's transaction: the cash-register rows, then the rates of each
// posting, then the consumer documents. The rates come after the whole first reading because they
// are looked up by the postings it found.
void loadConsumer(db::Transaction& tx, const SintegraPeriod& period, ConsumerSource& source)
{
    {
        db::Query q(tx, QString::fromLatin1(kCashRegisterSql));
        bindPeriod(q, period);
        // The parameter stands in the join condition and not in the where clause, so it selects
        // among a posting's tax lines without dropping the posting: one with no matching line
        // still gives a row, with a null observation.
        q.bind(QStringLiteral("GT"), QStringLiteral("GT="));
        q.execute();
        while (q.next()) {
            const db::Row& r = q.row();
            CashRegisterRow c;
            // The literal positions 0 to 9 follow the select list of kCashRegisterSql.
            c.posting = r.at(0).toInt();
            c.first = r.at(1).toInt64();
            c.last = r.at(2).toInt64();
            c.species = r.at(3).toString().trimmed();
            c.date = r.at(4).toDate();
            c.total = r.at(5).toCurrency();
            c.state = r.at(6).toString().trimmed();
            // The register is left-joined, so a null means that none was found. Without this test
            // and the next one, the value of a null column would replace the defaults that
            // CashRegisterRow starts with.
            if (!r.at(7).isNull()) c.orderNumber = r.at(7).toString().trimmed();
            if (!r.at(8).isNull()) c.serial = r.at(8).toString().trimmed();
            c.observation = rightTrimmed(r.at(9));
            source.cashRegister.push_back(std::move(c));
        }
        q.close();
    }
    {
        // The rates of each posting once, also for a posting of two rows.
        db::Query q(tx, QStringLiteral("select IT_ALIQUOTA, IT_VALOR_BASE, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS,"
                                       " IT_VALOR_OUTRAS from SP_LIST_REGISTRO_61A(:E, :F, :L)"));
        // Points at the rates of a row already handled, inside the vector being walked. That holds
        // because the loop neither adds nor removes rows, which could move them.
        const std::vector<CashRegisterRate>* previous = nullptr;
        int previousPosting = 0;
        for (CashRegisterRow& c : source.cashRegister) {
            // Comparing with the previous row is enough because the statement sorts by date and
            // posting, which keeps a posting's rows together. For postings 7, 7, 9 the procedure
            // runs for 7 and for 9, and the second 7 copies the first one's rates.
            if (previous && previousPosting == c.posting) {
                c.rates = *previous;
                continue;
            }
            // The same query object is run again with a new posting each time, and closed after
            // its rows are read, before the next round binds and executes it.
            q.bind(QStringLiteral("E"), period.company)
                .bind(QStringLiteral("F"), period.branch)
                .bind(QStringLiteral("L"), c.posting);
            q.execute();
            while (q.next()) {
                const db::Row& r = q.row();
                // Filled by position: rate, base, tax, exempt, other, in both the select list and
                // CashRegisterRate.
                c.rates.push_back(CashRegisterRate{r.at(0).toCurrency(), r.at(1).toCurrency(), r.at(2).toCurrency(),
                                                   r.at(3).toCurrency(), r.at(4).toCurrency()});
            }
            q.close();
            previous = &c.rates;
            previousPosting = c.posting;
        }
    }
    // Both passes share the select list, and so the row code below. Only the filter, the sort
    // order and the vector that receives the rows differ.
    for (const bool cfe : {false, true}) {
        db::Query q(tx, consumerDocumentsSql(cfe));
        bindPeriod(q, period);
        q.execute();
        std::vector<ConsumerDocumentRow>& rows = cfe ? source.cfe : source.seriesD;
        while (q.next()) {
            const db::Row& r = q.row();
            ConsumerDocumentRow d;
            d.posting = r.at(0).toInt();
            d.first = r.at(1).toInt64();
            d.last = r.at(2).toInt64();
            d.species = r.at(3).toString().trimmed();
            // The filter trims and uppercases the series only to compare it, so a series stored as
            // " d" is selected and arrives here with its leading blank and its lower case.
            d.series = rightTrimmed(r.at(4));
            d.date = r.at(5).toDate();
            d.total = r.at(6).toCurrency();
            d.state = r.at(7).toString().trimmed();
            d.taxKind = r.at(8).toString().trimmed();
            d.base = r.at(9).toCurrency();
            d.rate = r.at(10).toCurrency();
            d.tax = r.at(11).toCurrency();
            d.exempt = r.at(12).toCurrency();
            d.other = r.at(13).toCurrency();
            rows.push_back(std::move(d));
        }
        q.close();
    }
}

}  // namespace

// Looks up without inserting, unlike the other overload, which creates the entry it is asked for.
// An unknown pair gets one shared empty vector; being static, it lets the returned reference
// outlive the call.
const std::vector<TaxLineRow>& SintegraSource::rows(Movement movement, const QString& taxKind) const
{
    static const std::vector<TaxLineRow> none;
    const auto it = lines.find({movement, taxKind});
    return it == lines.end() ? none : it->second;
}

// The names serve twice: as keys of SintegraSource::branch and, with an "R" in front, as columns
// of the procedure's result. A name added here that the result does not have is simply absent from
// the map.
const QStringList& sintegraBranchColumns()
{
    static const QStringList columns{
        QStringLiteral("FL_CGC"),      QStringLiteral("FL_INSCRICAOESTADUAL"), QStringLiteral("EM_NOMERAZAO"),
        QStringLiteral("MU_DESCRICAO"), QStringLiteral("ID_UF"),               QStringLiteral("FL_FAX"),
        QStringLiteral("FL_ENDERECO"), QStringLiteral("FL_COMPLEMENTO"),      QStringLiteral("FL_BAIRRO"),
        QStringLiteral("FL_CEP"),      QStringLiteral("FL_CONTATO"),          QStringLiteral("FL_TEL")};
    return columns;
}

// Builds the statement from pieces, each with its own arg call made before it is appended, so %1
// and %2 start afresh in each piece. Entries and exits differ in their tables, in the names of the
// number and date columns, and in the carried invoice of the exits.
QString sintegraLinesSql(Movement movement)
{
    const bool exits = movement == Movement::Exits;
    // The posting id follows the number in the order, so that the lines of
    // two postings with the same number never interleave.
    QString sql = QStringLiteral(
        "select l.ID_LANCAMENTO, l.%1, l.LA_ESPECIE, l.LA_SERIE, l.%2, r.RE_CGC, r.RE_CPF, "
        "r.RE_INSCRICAO_ESTADUAL, m.ID_UF, i.IM_TIPO, c.CF_CLASSE_FISCAL, it.ID_IMPOSTO, it.ID_CODIGO_FISCAL, "
        "it.IT_VALOR_BASE, it.IT_ALIQUOTA, it.IT_VALOR_IMPOSTO, it.IT_VALOR_ISENTAS, it.IT_VALOR_OUTRAS")
                      .arg(exits ? QStringLiteral("LA_NOTA_FISCAL_INICIAL") : QStringLiteral("LA_NOTA_FISCAL"),
                           exits ? QStringLiteral("LA_SAIDA") : QStringLiteral("LA_ENTRADA"));
    if (exits)
        sql += QStringLiteral(
            ", l.ID_REMETENTE_DESTINATARIO, rd.ID_REPRESENTANTE, rd.RE_CGC, rd.RE_CPF, rd.RE_INSCRICAO_ESTADUAL, "
            "md.ID_UF, l.LA_DATA_EMISSAO_CARGA, l.LA_SERIE_CARGA, l.LA_NOTA_CARGA, l.LA_VALOR_CARGA");
    // These joins are inner ones: a tax line whose person, municipality, tax or fiscal code is not
    // registered gives no row.
    sql += QStringLiteral(" from %1 it"
                          " join %2 l on l.ID_EMPRESA = it.ID_EMPRESA and l.ID_FILIAL = it.ID_FILIAL"
                          " and l.ID_LANCAMENTO = it.ID_LANCAMENTO"
                          " join IMPOSTO i on i.ID_IMPOSTO = it.ID_IMPOSTO"
                          " join REPRESENTANTE r on r.ID_EMPRESA = l.ID_EMPRESA and r.ID_REPRESENTANTE = l.ID_REPRESENTANTE"
                          " join MUNICIPIO m on m.ID_MUNICIPIO = r.ID_MUNICIPIO"
                          " join CODIGO_FISCAL c on c.ID_CODIGO_FISCAL = it.ID_CODIGO_FISCAL")
               .arg(exits ? QStringLiteral("ITEM_LANCAMENTO_SAIDA") : QStringLiteral("ITEM_LANCAMENTO_ENTRADA"),
                    exits ? QStringLiteral("LANCAMENTO_SAIDA") : QStringLiteral("LANCAMENTO_ENTRADA"));
    // Left joins, so that an exit whose sender or addressee is missing or not registered still
    // gives its tax line. rd.ID_REPRESENTANTE is then null, which loadSintegra reads as not found.
    if (exits)
        sql += QStringLiteral(
            " left join REPRESENTANTE rd on rd.ID_EMPRESA = l.ID_EMPRESA"
            " and rd.ID_REPRESENTANTE = l.ID_REMETENTE_DESTINATARIO"
            " left join MUNICIPIO md on md.ID_MUNICIPIO = rd.ID_MUNICIPIO");
    // %1 is the movement's date column, used both for the period, with its two ends included, and
    // as the first sort key; %2 is the document number.
    sql += QStringLiteral(" where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.%1 between :A and :B"
                          " and i.IM_TIPO in (:ICMS, :IPI, :SUBST)"
                          " order by l.%1, l.LA_SERIE, l.%2, l.ID_LANCAMENTO, it.ID_IMPOSTO, it.ID_CODIGO_FISCAL,"
                          " it.IT_ALIQUOTA")
               .arg(exits ? QStringLiteral("LA_SAIDA") : QStringLiteral("LA_ENTRADA"),
                    exits ? QStringLiteral("LA_NOTA_FISCAL_INICIAL") : QStringLiteral("LA_NOTA_FISCAL"));
    return sql;
}

// The names have to match the placeholders of sintegraLinesSql. The three tax kinds are bound here
// as well, and they are what limits the result to the kinds loadSintegra knows how to sort out.
void bindSintegraLines(db::Query& query, int company, int branch, const QDate& first, const QDate& last)
{
    query.bind(QStringLiteral("E"), company)
        .bind(QStringLiteral("F"), branch)
        .bind(QStringLiteral("A"), first)
        .bind(QStringLiteral("B"), last)
        .bind(QStringLiteral("ICMS"), QString::fromLatin1(kTaxIcms))
        .bind(QStringLiteral("IPI"), QString::fromLatin1(kTaxIpi))
        .bind(QStringLiteral("SUBST"), QString::fromLatin1(kTaxSubst));
}

// The period needs a valid last day, since the reference date is derived from it, and a first day
// for the range of the postings. The result holds its own rows and can be used after the
// transaction has ended.
SintegraSource loadSintegra(db::Connection& connection, const SintegraPeriod& period)
{
    SintegraSource source;
    // One read-only snapshot: the file's records and its totals see the
    // month as it was when the reading started, even while others post.
    db::Transaction tx(connection, db::TransactionOptions{.readOnly = true, .snapshot = true});
    tx.start();

    {
        // All columns are selected because they are found by name below, so their order in the
        // procedure does not matter.
        db::Query q(tx, QStringLiteral("select * from SP_LOCATE_FILIAL(:E, :F, :D, 'N')"));
        q.bind(QStringLiteral("E"), period.company)
            .bind(QStringLiteral("F"), period.branch)
            .bind(QStringLiteral("D"), period.referenceDate());
        q.execute();
        // Just the first row is used. With no row the branch map stays empty and the reading goes
        // on.
        if (q.next()) {
            const db::Row& row = q.row();
            for (const QString& column : sintegraBranchColumns()) {
                // The column FL_CGC, for instance, is looked up as RFL_CGC and stored under
                // FL_CGC.
                const int i = row.indexOf(QStringLiteral("R") + column);
                if (i < 0 || row.at(i).isNull()) continue;
                source.branch.insert(column, rightTrimmed(row.at(i)));
            }
        }
        q.close();
    }

    for (Movement movement : {Movement::Entries, Movement::Exits}) {
        const bool exits = movement == Movement::Exits;
        // One reading per movement: the lines of each tax kind keep their
        // order when they are sorted out by kind.
        std::vector<TaxLineRow>& icms = source.rows(movement, QString::fromLatin1(kTaxIcms));
        std::vector<TaxLineRow>& ipi = source.rows(movement, QString::fromLatin1(kTaxIpi));
        std::vector<TaxLineRow>& subst = source.rows(movement, QString::fromLatin1(kTaxSubst));
        db::Query q(tx, sintegraLinesSql(movement));
        bindSintegraLines(q, period.company, period.branch, period.first, period.last);
        q.execute();
        while (q.next()) {
            const db::Row& r = q.row();
            TaxLineRow t;
            t.taxKind = r.at(cTaxKind).toString().trimmed();
            // The last case needs no test because the statement lets just three kinds through, so
            // what is neither "02" nor "03" is "00". A fourth kind added to the statement would
            // land among the substitution lines unless it gets its own case here.
            std::vector<TaxLineRow>& rows = t.taxKind == u"02" ? icms : t.taxKind == u"03" ? ipi : subst;
            t.posting = r.at(cPosting).toInt();
            t.number = r.at(cNumber).toInt64();
            t.species = r.at(cSpecies).toString().trimmed();
            t.series = rightTrimmed(r.at(cSeries));
            t.date = r.at(cDate).toDate();
            t.party = Party{rightTrimmed(r.at(cCgc)), rightTrimmed(r.at(cCpf)), rightTrimmed(r.at(cRegistration)),
                            r.at(cState).toString().trimmed()};
            t.cfopClass = r.at(cCfopClass).toString().trimmed();
            t.taxId = r.at(cTaxId).toInt();
            t.cfop = r.at(cCfop).toString().trimmed();
            t.base = r.at(cBase).toCurrency();
            t.rate = r.at(cRate).toCurrency();
            t.tax = r.at(cTax).toCurrency();
            t.exempt = r.at(cExempt).toCurrency();
            t.other = r.at(cOther).toCurrency();
            // The positions from cCarriedId on are not in the entries' select list, so they may be
            // read for exits alone.
            if (exits) {
                t.carriedId = r.at(cCarriedId).toInt();
                // The id comes from the posting and the party from the joined person. An exit
                // naming person 45 who is not registered keeps carriedId 45 and leaves carried
                // empty.
                if (!r.at(cCarriedFound).isNull())
                    t.carried = Party{rightTrimmed(r.at(cCarriedCgc)), rightTrimmed(r.at(cCarriedCpf)),
                                      rightTrimmed(r.at(cCarriedRegistration)), r.at(cCarriedState).toString().trimmed()};
                t.carriedDate = r.at(cCarriedDate).toDate();
                t.carriedSeries = rightTrimmed(r.at(cCarriedSeries));
                t.carriedNumber = r.at(cCarriedNumber).toInt64();
                t.carriedValue = r.at(cCarriedValue).toCurrency();
            }
            rows.push_back(std::move(t));
        }
        q.close();
    }
    // Has to run before the commit, on the same transaction, so that the consumer sales come from
    // the same snapshot as the tax lines.
    loadConsumer(tx, period, source.consumer);
    tx.commit();
    return source;
}

}  // namespace fiscal::sintegra
