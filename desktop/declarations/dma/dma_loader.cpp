/*
 * Gathers what one branch's block for a month needs, and reads and writes the figures the user
 * types. loadDmaContext hands a request to Loader, whose load fills the context in steps, from
 * branch data and typed figures to totals and state codes. readDmaStored and writeDmaStored share
 * the column tables kTypedAmounts and kStockColumns, so both directions cover the same fields.
 * Dates are brought to the first day of the month, which is the key of the stored rows. A missing
 * declaration row or accountant stops the load before the totals are computed.
 */
#include "dma/dma_loader.h"

#include "db/database.h"
#include "fiscal/dm_fiscal.h"

namespace fiscal::dma {

using db::Value;

namespace {

QString text(const db::Row& row, const char* name)
{
    // CHAR columns come back padded with blanks.
    const Value& v = row.value(QString::fromLatin1(name));
    return v.isNull() ? QString() : v.toString().trimmed();
}

Currency amount(const db::Row& row, const char* name)
{
    // A null amount counts as zero, so the sums further on need no test of their own.
    const Value& v = row.value(QString::fromLatin1(name));
    return v.isNull() ? Currency() : v.toCurrency();
}

std::int64_t whole(const db::Row& row, const char* name)
{
    // A null id or count becomes 0, which the callers here treat as no id.
    const Value& v = row.value(QString::fromLatin1(name));
    return v.isNull() ? 0 : v.toInt64();
}

// The stock columns of DMA_ESTOQUE, kind by kind: taxed, exempt, other.
constexpr const char* kStockColumns[7][3] = {
    {"ET_MERC_TRIBUTADAS", "ET_MERC_ISENTAS", "ET_MERC_OUTRAS"},
    {"ET_CONSUMO_TRIBUTADAS", "ET_CONSUMO_ISENTAS", "ET_CONSUMO_OUTRAS"},
    {"ET_PRIMA_TRIBUTADA", "ET_PRIMA_ISENTAS", "ET_PRIMA_OUTRAS"},
    {"ET_SEC_TRIBUTADAS", "ET_SEC_ISENTAS", "ET_SEC_OUTRAS"},
    {"ET_EMBALA_TRIBUTADAS", "ET_EMBALA_ISENTAS", "ET_EMBALA_OUTRAS"},
    {"ET_PROD_ANDA_TRIBUTADAS", "ET_PROD_ANDA_ISENTAS", "ET_PROD_ANDA_OUTRAS"},
    {"ET_PROD_ACABA_TRIBUTADAS", "ET_PROD_ACABA_ISENTAS", "ET_PROD_ACABA_OUTRAS"},
};

// The typed amounts of table DMA and their fields.
struct TypedAmount {
    // A pointer to the member ties the field to its column, so reading and writing are plain loops
    // over the table. A new entry is picked up by both, and SP_DMA then needs a parameter named
    // "P" plus the column.
    Currency DmaTyped::*field;
    const char* column;
};
constexpr TypedAmount kTypedAmounts[] = {
    {&DmaTyped::sdAntExportacao, "DMA_SD_ANT_EXPORTACAO"},
    {&DmaTyped::exportaDireta, "DMA_EXPORTA_DIRETA"},
    {&DmaTyped::exportaIndireta, "DMA_EXPORTA_INDIRETA"},
    {&DmaTyped::pagIcmsExporta, "DMA_PAG_ICMS_EXPORTA"},
    {&DmaTyped::exportaTransFilial, "DMA_EXPORTA_TRANS_FILIAL"},
    {&DmaTyped::exportaImportExterior, "DMA_EXPORTA_IMPORT_EXTERIOR"},
    {&DmaTyped::exportaAutuaFiscal, "DMA_EXPORTA_AUTUA_FISCAL"},
    {&DmaTyped::exportaTransTerceiro, "DMA_EXPORTA_TRANS_TERCEIRO"},
    {&DmaTyped::exportaDenuncEsp, "DMA_EXPORTA_DENUNC_ESP"},
    {&DmaTyped::sdAntOutros, "DMA_SD_ANT_OUTROS"},
    {&DmaTyped::deferimentoOutros, "DMA_DEFERIMENTO_OUTROS"},
    {&DmaTyped::isencaoOutros, "DMA_ISENCAO_OUTROS"},
    {&DmaTyped::reduzBaseOutros, "DMA_REDUZ_BASE_OUTROS"},
    {&DmaTyped::outrosOutros, "DMA_OUTROS_OUTROS"},
    {&DmaTyped::importExteriorOutros, "DMA_IMPORT_EXTERIOR_OUTROS"},
    {&DmaTyped::pagIcmsOutros, "DMA_PAG_ICMS_OUTROS"},
    {&DmaTyped::denunEspotOutros, "DMA_DENUN_ESPOT_OUTROS"},
    {&DmaTyped::autuaFiscalOutros, "DMA_AUTUA_FISCAL_OUTROS"},
    {&DmaTyped::transferidoOutros, "DMA_TRANSFERIDO_OUTROS"},
    {&DmaTyped::diferimento, "DMA_DIFERIMENTO"},
};

// The stock rows' ET_TIPO: "0" opening, "1" closing.
const QString kOpening = QStringLiteral("0"), kClosing = QStringLiteral("1");

// Serves one request: load runs the private steps, which share the request, the month's two dates
// and the accountant's id.
class Loader {
public:
    // last_ is computed from first_ and therefore has to be declared after it. The day in the
    // request is ignored: 17 February 2024 gives the 1st and the 29th.
    Loader(core::TsysDataModules_Fiscal& fiscal, const DmaRequest& r)
        : fm_(fiscal),
          db_(fiscal.database()),
          r_(r),
          first_(r.month.year(), r.month.month(), 1),
          last_(first_.addMonths(1).addDays(-1))
    {
    }

    DmaContext load()
    {
        // The order of the steps matters. typed finds the accountant's id that accountant looks
        // up, and stateCodes collects municipalities that branch, accountant and figures have
        // filled in.
        DmaContext c;
        c.month = first_;
        branch(c.branch);
        typed(c);
        accountant(c.accountant);
        figures(c.figures);
        stateCodes(c);
        return c;
    }

private:
    void branch(DmaBranch& b)
    {
        b.company = r_.company;
        b.branch = r_.branch;
        const db::Row e = db_.selectOne(QStringLiteral("select EM_NOMERAZAO from EMPRESA where ID_EMPRESA = :E"),
                                        {{"E", r_.company}});
        // A company that is not found gives an empty name, not an error.
        b.name = e.isEmpty() ? QString() : text(e, "EM_NOMERAZAO");
        // Branch data is read as of the first day of the month.
        const auto filial = [this](const char* field) {
            return fm_.GetValueFilial(r_.company, r_.branch, true, Value(), QString::fromLatin1(field), first_);
        };
        const Value m = filial("ID_MUNICIPIO");
        // The first flag is true when the branch has a municipality or an FL_EXERCICIO value, the
        // second when it has the municipality. The pair separates a branch with no data for the
        // month from one whose data lacks just the municipality. The id is passed as 0 when there
        // is none.
        b.municipality = declarations::branchMunicipality(!m.isNull() || !filial("FL_EXERCICIO").isNull(), !m.isNull(),
                                                          m.isNull() ? 0 : m.toInt(), QStringLiteral("DMA"),
                                                          r_.company, r_.branch, first_);
        const Value infaz = filial("ID_INFAZ");
        b.infaz = infaz.isNull() ? 0 : infaz.toInt();
        const Value ie = filial("FL_INSCRICAOESTADUAL");
        b.registration = ie.isNull() ? QString() : ie.toString().trimmed();
        // Unlike the fields above, this parameter is read without a date.
        const Value activity =
            fm_.GetParametroFilial(r_.company, r_.branch, true, Value(), QStringLiteral("PAR_ATIVIDADE_ESTADUAL"));
        b.activity = activity.isNull() ? QString() : activity.toString().trimmed();
    }

    void typed(DmaContext& c)
    {
        const DmaStored stored = readDmaStored(db_, r_.company, r_.branch, first_, r_.subPeriod);
        // Without a stored row there is no accountant either, so the message is the same as for an
        // accountant not found.
        if (!stored.exists) throw DmaError(QStringLiteral("DMA sem contador !"));
        c.typed = stored.typed;
        c.opening = stored.opening;
        c.closing = stored.closing;
        // Kept in the loader for accountant, the next step; the context itself has no use for the
        // bare id here.
        accountantId_ = stored.accountant;
    }

    void accountant(DmaAccountant& a)
    {
        // An id of 0, which is how a null ID_CONTADOR is read, skips the query and ends in the
        // same refusal as an id with no row.
        const db::Row co = accountantId_ <= 0
                               ? db::Row()
                               : db_.selectOne(QStringLiteral("select * from CONTADOR where ID_CONTADOR = :C"),
                                               {{"C", accountantId_}});
        if (co.isEmpty()) throw DmaError(QStringLiteral("DMA sem contador !"));
        a.cpf = text(co, "CO_CPF");
        a.name = text(co, "CO_NOME");
        a.crc = text(co, "CO_CRC");
        a.address = text(co, "CO_ENDERECO");
        a.district = text(co, "CO_BAIRRO");
        a.number = text(co, "CO_NUMERO");
        a.phone = text(co, "CO_TELEFONE");
        a.cep = text(co, "CO_CEP");
        a.municipality = static_cast<int>(whole(co, "ID_MUNICIPIO"));
        const db::Row mu = db_.selectOne(
            QStringLiteral("select ID_UF, MU_DESCRICAO from MUNICIPIO where ID_MUNICIPIO = :M"), {{"M", a.municipality}});
        // An unknown municipality leaves the state and the name as they were and does not stop the
        // load.
        if (!mu.isEmpty()) {
            a.uf = text(mu, "ID_UF");
            a.municipalityName = text(mu, "MU_DESCRICAO");
        }
    }

    core::MovementTotals acf(const DmaAcfKey& k)
    {
        // Region, class and movement come from the key, the rest from the request, so the totals
        // differ by key alone.
        return fm_.Total_Acf(r_.company, r_.branch, r_.subPeriod, false, k.regions, first_, k.classes, k.movement,
                             r_.taxes.icms);
    }

    Currency apur(int movement, int tax)
    {
        // A tax missing from the regime counts as zero and is not asked for. Movement 0 stands for
        // entries and 1 for exits.
        if (tax <= 0) return Currency();
        return fm_.TotalApuracao(r_.company, r_.branch, false, movement, r_.subPeriod, first_, tax).imposto;
    }

    core::SaldoImpostoResult saldo(int tax)
    {
        // The same rule as in apur: no tax, an empty balance.
        if (tax <= 0) return {};
        return fm_.SaldoImposto(r_.company, r_.branch, tax, first_, QStringLiteral("M"), r_.subPeriod);
    }

    std::vector<DmaStateRow> byState(const char* procedure)
    {
        std::vector<DmaStateRow> rows;
        // A procedure's name cannot be bound as a parameter, so it goes into the text; the callers
        // pass fixed names. The condition drops the 'EX' rows, and also rows with a null state, as
        // a comparison with null is not true in SQL.
        const QString sql = QStringLiteral("select * from %1(:E, :F, :I, :S, :M, :P, :A, :B, :U) where ID_UF <> 'EX'")
                                .arg(QString::fromLatin1(procedure));
        // The first day is passed twice, once as the month and once as the start of the range that
        // ends on last_.
        for (const db::Row& row : db_.selectAll(sql, {{"E", r_.company},
                                                      {"F", r_.branch},
                                                      {"I", r_.taxes.icms},
                                                      {"S", r_.taxes.subst},
                                                      {"M", first_},
                                                      {"P", r_.subPeriod},
                                                      {"A", first_},
                                                      {"B", last_},
                                                      {"U", QString::fromLatin1(kHomeState)}})) {
            DmaStateRow s;
            s.uf = text(row, "ID_UF");
            s.contabilContrib = amount(row, "AP_VALOR_CONTABIL_CONTRIBUINTE");
            s.contabilNContrib = amount(row, "AP_VALOR_CONTABIL_NCONTRIBUINTE");
            s.baseContrib = amount(row, "AP_BASE_CONTRIBUINTE");
            s.baseNContrib = amount(row, "AP_BASE_NCONTRIBUINTE");
            s.outrasContrib = amount(row, "AP_OUTRAS_CONTRIBUINTE");
            s.outrasNContrib = amount(row, "AP_OUTRAS_NCONTRIBUINTE");
            s.substEnergia = amount(row, "AP_VALOR_SUBST_ENERGIA");
            s.substOutros = amount(row, "AP_VALOR_SUBST_OUTROS");
            rows.push_back(s);
        }
        return rows;
    }

    // The month's ICMS lines outside classes 02 and 10 with their person's
    // municipality. The entries listing gives a line's base, exempt and
    // other amounts as rows of their own, told apart by IT_COD123.
    std::vector<DmaMunicipalRow> byMunicipality(bool exits)
    {
        std::vector<DmaMunicipalRow> rows;
        // Exits carry a fixed code '1', so their base is taken as it stands, while entries bring
        // IT_COD123. The coalesce keeps lines whose class is null: a bare "not in" would give null
        // for them and drop them.
        const QString sql =
            QStringLiteral("select r.ID_MUNICIPIO, r.ID_UF, %1 as COD, r.IT_VALOR_BASE, r.IT_VALOR_ISENTAS,"
                           " r.IT_VALOR_OUTRAS from %2(:E, :F, :A, :B) r"
                           " join CODIGO_FISCAL c on c.ID_CODIGO_FISCAL = r.ID_CODIGO_FISCAL"
                           " where coalesce(c.CF_CLASSE_FISCAL, '') not in ('02', '10') and r.ID_IMPOSTO = :I"
                           " order by r.ID_MUNICIPIO")
                .arg(exits ? QStringLiteral("'1'") : QStringLiteral("r.IT_COD123"),
                     exits ? QStringLiteral("SP_LIST_REGISTRO_SAIDA") : QStringLiteral("SP_LIST_REGISTRO_ENTRADA"));
        for (const db::Row& row : db_.selectAll(sql, {{"E", r_.company},
                                                      {"F", r_.branch},
                                                      {"A", first_},
                                                      {"B", last_},
                                                      {"I", r_.taxes.icms}})) {
            DmaMunicipalRow m;
            m.municipality = static_cast<int>(whole(row, "ID_MUNICIPIO"));
            m.uf = text(row, "ID_UF");
            const QString code = text(row, "COD");
            // In the entries this column holds the base, the exempt or the other amount, depending
            // on the code. A row with code 2 and 100.00 here becomes base 0, exempt 100.00 and
            // other 0, each of the last two plus the amount of its own column. The rows are not
            // summed here, so a municipality can appear several times.
            const Currency first = amount(row, "IT_VALOR_BASE");
            m.base = code == QLatin1String("1") ? first : Currency();
            m.exempt = amount(row, "IT_VALOR_ISENTAS") + (code == QLatin1String("2") ? first : Currency());
            m.other = amount(row, "IT_VALOR_OUTRAS") + (code == QLatin1String("3") ? first : Currency());
            rows.push_back(m);
        }
        return rows;
    }

    void figures(DmaFigures& f)
    {
        const DmaTaxes& t = r_.taxes;
        // Each key is computed once and stored under itself, so a reader of the map finds its
        // total by the same key.
        for (const DmaAcfKey& k : dmaAcfKeys()) f.acf[k] = acf(k);
        f.outros = fm_.TotalOutroDebCre(r_.company, r_.branch, t.icms, first_, r_.subPeriod);
        f.icms = saldo(t.icms);
        f.difAliquota = saldo(t.difAliquota);
        f.tax04 = saldo(t.tax04);
        // Exits come first for the ICMS and entries first for the substitution; the movement
        // number decides, not the order.
        f.icmsExits = apur(1, t.icms);
        f.icmsEntries = apur(0, t.icms);
        f.substEntries = apur(0, t.subst);
        f.substExits = apur(1, t.subst);
        f.entriesByState = byState("SP_LIST_ENTRADA_UF");
        f.exitsByState = byState("SP_LIST_SAIDA_UF");
        f.entriesByMunicipality = byMunicipality(false);
        f.exitsByMunicipality = byMunicipality(true);
    }

    void stateCodes(DmaContext& c)
    {
        QList<int> ids{c.branch.municipality, c.accountant.municipality};
        // The list holds pointers, which avoids copying both row vectors.
        for (const auto* rows : {&c.figures.entriesByMunicipality, &c.figures.exitsByMunicipality})
            for (const DmaMunicipalRow& m : *rows) ids << m.municipality;
        for (int id : ids) {
            // Many rows share a municipality, so a code already found is not queried again. Ids of
            // 0 mean that no municipality was given.
            if (id <= 0 || c.stateCodes.contains(id)) continue;
            const QString code = dmaStateCode(db_, id);
            // A municipality without a code is left out of the map, so a missing key means that
            // none was found.
            if (!code.isEmpty()) c.stateCodes.insert(id, code);
        }
    }

    core::TsysDataModules_Fiscal& fm_;
    db::Connection& db_;
    // The request is held by value, while the fiscal module and the connection are references that
    // must outlive the loader.
    DmaRequest r_;
    QDate first_, last_;
    // Set by typed and read by accountant; 0 means none.
    int accountantId_ = 0;
};

}  // namespace

// Compares member by member, so the exists flag and the accountant count as well as the amounts.
bool DmaStored::operator==(const DmaStored&) const = default;

DmaStored readDmaStored(db::Connection& db, int company, int branch, const QDate& month, const QString& subPeriod)
{
    // Any day of the month finds the same row, since the rows are keyed by the first day.
    const QDate first(month.year(), month.month(), 1);
    const db::Params key{{"E", company}, {"F", branch}, {"M", first}, {"P", subPeriod}};
    DmaStored s;
    // The defaults are set before the query, so a month not yet stored still comes back usable,
    // with exists false. The balance date starts as the month's last day.
    s.typed.balance = first.addMonths(1).addDays(-1);
    s.typed.rectifying = s.typed.closing = s.typed.singleRegistration = s.typed.change = QStringLiteral("N");
    const db::Row row = db.selectOne(QStringLiteral("select * from DMA where ID_EMPRESA = :E and ID_FILIAL = :F"
                                                    " and DMA_EXERCICIO = :M and DMA_PERIODO = :P"),
                                     key);
    if (!row.isEmpty()) {
        s.exists = true;
        DmaTyped& t = s.typed;
        s.accountant = static_cast<int>(whole(row, "ID_CONTADOR"));
        // A null layout or balance date keeps the default, whereas the amounts further down turn
        // null into zero.
        if (!row.value(QStringLiteral("DM_LAYOUT")).isNull()) t.layout = static_cast<int>(whole(row, "DM_LAYOUT"));
        if (!row.value(QStringLiteral("DMA_BALANCO")).isNull())
            t.balance = row.value(QStringLiteral("DMA_BALANCO")).toDate();
        // A blank flag keeps its "N" instead of overwriting it with an empty text.
        const auto flag = [&row](const char* column, QString& into) {
            const QString v = text(row, column);
            if (!v.isEmpty()) into = v;
        };
        flag("DMA_REFITICADORA", t.rectifying);
        flag("DMA_BAIXA", t.closing);
        flag("DMA_INSCR_UNICA", t.singleRegistration);
        flag("DMA_MUDANCA", t.change);
        for (const TypedAmount& a : kTypedAmounts) t.*a.field = amount(row, a.column);
        t.employees = whole(row, "DMA_EMPREGADOS");
        t.kwh = whole(row, "DMA_KWH_MES");
    }
    // The stock is read even when the declaration row is missing, and finding some does not set
    // exists.
    for (const db::Row& r : db.selectAll(QStringLiteral("select * from DMA_ESTOQUE where ID_EMPRESA = :E"
                                                        " and ID_FILIAL = :F and DMA_EXERCICIO = :M"
                                                        " and DMA_PERIODO = :P"),
                                         key)) {
        const QString kind = text(r, "ET_TIPO");
        // Rows of another kind are skipped. A kind with no row keeps its initial amounts.
        DmaStock* stock = kind == kOpening ? &s.opening : kind == kClosing ? &s.closing : nullptr;
        if (!stock) continue;
        // The indexes follow the column table: k = 2 and j = 1 read ET_PRIMA_ISENTAS.
        for (int k = 0; k < 7; ++k)
            for (int j = 0; j < 3; ++j) stock->amounts[k][j] = amount(r, kStockColumns[k][j]);
    }
    return s;
}

void writeDmaStored(db::Connection& db, int company, int branch, const QDate& month, const QString& subPeriod,
                    const DmaStored& s)
{
    const QDate first(month.year(), month.month(), 1);
    // The procedures' parameters are the column names with a leading P. This key is the common
    // part of the three calls.
    const db::Params key{{"PID_EMPRESA", company}, {"PID_FILIAL", branch}, {"PDMA_EXERCICIO", first},
                         {"PDMA_PERIODO", subPeriod}};
    const DmaTyped& t = s.typed;
    db::Params dma = key;
    // No accountant and an invalid balance date are stored as null. Read back, the first gives 0
    // and the second the month's last day.
    dma.insert(dma.end(), {{"PID_CONTADOR", s.accountant > 0 ? Value(s.accountant) : Value()},
                           {"PDM_LAYOUT", t.layout},
                           {"PDMA_BALANCO", t.balance.isValid() ? Value(t.balance) : Value()},
                           {"PDMA_REFITICADORA", t.rectifying},
                           {"PDMA_BAIXA", t.closing},
                           {"PDMA_INSCR_UNICA", t.singleRegistration},
                           {"PDMA_MUDANCA", t.change},
                           {"PDMA_EMPREGADOS", t.employees},
                           {"PDMA_KWH_MES", t.kwh},
                           {"PTIPO", "U"}});
    // The last entry of the table, for example, fills the parameter PDMA_DIFERIMENTO.
    for (const TypedAmount& a : kTypedAmounts) dma.emplace_back(QStringLiteral("P") + QString::fromLatin1(a.column), t.*a.field);
    // The declaration and its two stock rows belong together, so they share one transaction. If
    // the caller already has one open, the commit or rollback is left to the caller.
    const bool started = db.startTransactionIfNone();
    try {
        db.executeProcedure(QStringLiteral("SP_DMA"), dma);
        // Both kinds are written even when their amounts are zero, so old amounts do not survive a
        // change to zero.
        for (const auto& [kind, stock] : {std::pair{kOpening, &s.opening}, std::pair{kClosing, &s.closing}}) {
            // Starts from a fresh copy of the key, so the closing call does not carry the
            // opening's parameters.
            db::Params p = key;
            p.emplace_back(QStringLiteral("PET_TIPO"), kind);
            p.emplace_back(QStringLiteral("PTIPO"), QStringLiteral("U"));
            for (int k = 0; k < 7; ++k)
                for (int j = 0; j < 3; ++j)
                    p.emplace_back(QStringLiteral("P") + QString::fromLatin1(kStockColumns[k][j]), stock->amounts[k][j]);
            db.executeProcedure(QStringLiteral("SP_DMA_ESTOQUE"), p);
        }
        if (started) db.commitIfActive();
    } catch (...) {
        // The error is passed on in either case, so a caller that owns the transaction learns that
        // it must not commit.
        if (started) db.rollbackIfActive();
        throw;
    }
}

DmaTaxes dmaTaxesOfRegime(const core::TsysDataModules_Fiscal& fiscal)
{
    // The members are filled by position: ICMS is type 02, substitution 00, rate difference 01 and
    // COFINS 04. The numbers are out of sequence because they follow the members' order, so
    // sorting them would swap the taxes.
    return DmaTaxes{fiscal.GetIdImpostoPorTipo(QStringLiteral("02")), fiscal.GetIdImpostoPorTipo(QStringLiteral("00")),
                    fiscal.GetIdImpostoPorTipo(QStringLiteral("01")), fiscal.GetIdImpostoPorTipo(QStringLiteral("04"))};
}

QString dmaStateCode(db::Connection& db, int municipality)
{
    // The state's own code is reached through the IBGE code that both tables hold.
    const db::Row r = db.selectOne(QStringLiteral("select e.ME_CODIGO from MUNICIPIO m"
                                                  " join MUNICIPIO_ESTADUAL e on e.MU_CODIGO_IBGE = m.MU_CODIGO_IBGE"
                                                  " where m.ID_MUNICIPIO = :M"),
                                   {{"M", municipality}});
    // An unknown municipality, one without a state code and a null code give the same empty text.
    return r.isEmpty() || r.at(0).isNull() ? QString() : r.at(0).toString().trimmed();
}

DmaContext loadDmaContext(core::TsysDataModules_Fiscal& fiscal, const DmaRequest& request)
{
    // Just the ICMS is indispensable here, and it is tested before a query is made. For the other
    // taxes an id of 0 leads to zero totals in apur and saldo.
    if (request.taxes.icms <= 0) throw DmaError(QStringLiteral("ICMS não encontrado no Regime da Empresa !"));
    return Loader(fiscal, request).load();
}

}  // namespace fiscal::dma
