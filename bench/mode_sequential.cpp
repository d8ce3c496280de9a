// The single-writer mode: N documents posted through the entry form's save
// path, and the same rows through raw prepared inserts and through the
// save's own SQL prepared once with one commit per document, each into an
// empty branch and into a branch with history. It prints each rate and the
// ratios the save path is held to.
#include "bench_support.h"

#include "entries/entry_data_form.h"
#include "fiscal/dm_fiscal.h"
#include "forms/form_audit.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace fiscal::bench {
namespace {

using movements::EntryForm;

// The form's questions answered as a user posting plain documents would.
struct Answers : movements::EntryPostingAsker {
    // These answers are constants, so the form's questions cost next to nothing and every document
    // is treated alike.
    bool redoMismatchedCfop(const movements::TaxLine&) override { return false; }
    // The zero is a value held in the optional, not the empty optional, so the caller gets an
    // answer rather than none.
    std::optional<int> fiscalDetail(const movements::TaxInfo&, const movements::TaxLine&) override { return 0; }
    std::optional<movements::SubstitutionValues> substitution(const movements::TaxInfo&, const movements::TaxLine&,
                                                              const movements::SubstitutionValues& prepared) override
    {
        // The values the form prepared go back unchanged, so what is stored comes from its own
        // calculation.
        return prepared;
    }
    bool redoInstalments() override { return true; }
    // The text is dropped here, so postThroughForm has to find a refusal by other means: the
    // unchanged last id and the table's error list.
    void message(const QString&) override {}
};

// A user of the desktop program on a branch: settings, data module and the
// fiscal module as the program makes them.
struct Session {
    // The order of the steps matters: the settings are filled before either module is built from
    // them, and the connection is open before the fiscal module is made and the regime loaded.
    Session(const db::Coordinates& where, int branch, const QString& folder) : control(folder)
    {
        control.company = kCompany;
        control.branch = branch;
        control.year = workingMonth().year();
        control.month = workingMonth().month();
        control.user = 1;
        data = std::make_unique<core::TsysDataModules>(control);
        data->TarvelServer().connection().open(where);
        fiscal = std::make_unique<core::TsysDataModules_Fiscal>(*data, control);
        fiscal->LoadCurrentRegime();
    }
    db::Connection& db() { return data->database(); }

    // Members are destroyed in reverse order, so the fiscal module goes first, then the data
    // module it was built on, then the settings given to both. Keep this order when adding
    // members.
    core::TsysControl control;
    std::unique_ptr<core::TsysDataModules> data;
    std::unique_ptr<core::TsysDataModules_Fiscal> fiscal;
};

PathRun postThroughForm(const db::Coordinates& where, int branch, int documents, const QString& folder)
{
    // The session, audit log, run state and answers are declared before the form because it is
    // handed references or pointers to them; being declared last, it is destroyed first.
    Session s(where, branch, folder);
    core::DataModuleAuditLog audit(*s.data);
    movements::EntryRunState run;
    Answers answers;
    EntryForm form(core::FormContext{&s.db(), &s.control, &audit, folder}, true, 31, *s.fiscal, run);
    form.Initialize();
    form.setAsker(&answers);
    // An empty pause keeps any wait the form asks for out of the measured time.
    form.pause = [](int) {};

    PathRun r;
    r.documents = documents;
    // Read after Initialize, so transactions spent on opening the form are left out and the
    // difference taken at the end covers the posting loop alone.
    const long before = s.db().counters().transactions;
    // Session and form are built outside the timer. Making each document, filling its fields,
    // posting its lines and saving it are all inside.
    r.seconds = timed([&] {
        for (int i = 0; i < documents; ++i) {
            const Document d = document(i);
            // A saved new document opens the next one, with its person.
            if (form.defTable.state() != core::DataSetState::Insert) form.acNew();
            core::TSysTable& t = form.defTable;
            t.fieldByName(QStringLiteral("ID_REPRESENTANTE")).setValue(d.person);
            // Species and series are the same for each document, so only the person and the number
            // can tell two documents of a branch apart in the duplicate check.
            t.fieldByName(QStringLiteral("LA_ESPECIE")).setValue(QStringLiteral("NF"));
            t.fieldByName(QStringLiteral("LA_SERIE")).setValue(QStringLiteral("1"));
            t.fieldByName(QStringLiteral("LA_NOTA_FISCAL")).setValue(d.number);
            t.fieldByName(QStringLiteral("LA_EMISSAO")).setValue(d.issue);
            t.fieldByName(QStringLiteral("LA_ENTRADA")).setValue(d.entry);
            for (const movements::TaxLine& l : d.lines) {
                form.PostLine(l, -1);
                form.lines().discardOpenLine();
            }
            // A form that adds lines would do more work than the document asks for. With 3 lines
            // given and 4 held, the run stops here instead of reporting a rate for unequal work.
            if (form.lines().lines().size() != d.lines.size())
                throw std::runtime_error("the form made lines of its own: the documents are not plain");
            // Remembered before the save because acSave gives no result that is used here; the id
            // is compared again afterwards.
            const int last = form.LastInsertedId();
            try {
                // A SilentAbort is swallowed because it carries no verdict of its own: the id
                // check below decides. Other exceptions leave the function and end the run.
                form.acSave();
            } catch (const core::SilentAbort&) {
            }
            // A stored document moves the last id. If it was 41 before the save and is still 41
            // after it, nothing was inserted, and the collected error texts go into the exception.
            if (form.LastInsertedId() == last) {
                QString why;
                for (const auto& e : form.defTable.errors()) why += e.message + QLatin1Char(' ');
                throw std::runtime_error(("the form refused document " + QString::number(d.number) + ": " + why)
                                             .toStdString());
            }
        }
    });
    r.transactions = s.db().counters().transactions - before;
    return r;
}

// What the form stored in a branch: headers and lines in the order written.
struct StoredDocument {
    db::Row header;
    std::vector<db::Row> lines;
};

// Reads the branch back over a connection of its own with two ordered selects, then joins them in
// memory in one forward pass. The result is the input of both postOwnSql and postRaw, so these
// write the rows the form really stored.
std::vector<StoredDocument> storedDocuments(const db::Coordinates& where, int branch)
{
    db::Connection c;
    c.open(where);
    const db::Params b{{QStringLiteral("F"), branch}};
    std::vector<StoredDocument> out;
    // The company stands in the SQL text as 91, while other statements bind kCompany; the two have
    // to stay equal.
    for (const db::Row& h : c.selectAll(QStringLiteral("select * from LANCAMENTO_ENTRADA where ID_EMPRESA = 91 and "
                                                       "ID_FILIAL = :F order by ID_LANCAMENTO"),
                                        b))
        out.push_back({h, {}});
    // This index only moves forward, which works because headers and lines are both sorted by
    // ID_LANCAMENTO. Changing either order by would break the join.
    std::size_t at = 0;
    // RDB$DB_KEY is Firebird's physical record key; as the second sort key it settles the order of
    // lines within one document.
    for (const db::Row& l : c.selectAll(QStringLiteral("select * from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 91 "
                                                       "and ID_FILIAL = :F order by ID_LANCAMENTO, RDB$DB_KEY"),
                                        b)) {
        // For line ids 1, 1, 1, 2 the index stays at 0 for three lines and then steps to 1. A
        // header without lines is stepped over and keeps an empty list.
        while (at < out.size() && out[at].header.value(QStringLiteral("ID_LANCAMENTO")).toInt() !=
                                      l.value(QStringLiteral("ID_LANCAMENTO")).toInt())
            ++at;
        // A line whose id matches no header drives the index to the end, which is reported instead
        // of reading past the list.
        if (at == out.size()) throw std::runtime_error("a stored line without its header");
        out[at].lines.push_back(l);
    }
    return out;
}

// An INSERT of every column of the row, the branch and id bound apart.
QString insertOf(const QString& table, const db::Row& row)
{
    // Each marker carries its column's name, so columns A and B give "(A,B) values (:A,:B)" and
    // bindRow can bind by column name without a separate mapping.
    QStringList columns, marks;
    for (const QString& n : row.names()) {
        columns << n;
        marks << QLatin1Char(':') + n;
    }
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks.join(u','));
}

// The statement must have been made by insertOf from a row with the same columns, since each
// column of this row is bound by name.
void bindRow(db::Query& q, const db::Row& row, int branch, int id)
{
    q.clearParams();
    for (int i = 0; i < row.size(); ++i) q.bind(row.names()[i], row.at(i));
    // These two binds must follow the loop: the row brings the branch and id it was read with, and
    // they have to be replaced by those of the target.
    q.bind(QStringLiteral("ID_FILIAL"), branch);
    q.bind(QStringLiteral("ID_LANCAMENTO"), id);
}

// The rows alone: two statements prepared once, one transaction for all.
PathRun postRaw(const db::Coordinates& where, int branch, const std::vector<StoredDocument>& docs)
{
    // The list must not be empty and its first document must have a line, because both statements
    // are built from those first rows.
    db::Connection c;
    c.open(where);
    PathRun r;
    r.documents = static_cast<int>(docs.size());
    // Preparing the two statements and the single commit are inside the timer; opening the
    // connection is not.
    r.seconds = timed([&] {
        db::Transaction t(c);
        t.start();
        // One statement serves all headers because the rows come from the same select and so share
        // their columns. The same holds for the lines.
        db::Query header(t, insertOf(QStringLiteral("LANCAMENTO_ENTRADA"), docs.front().header));
        db::Query line(t, insertOf(QStringLiteral("ITEM_LANCAMENTO_ENTRADA"), docs.front().lines.front()));
        // Ids are given here instead of by a procedure: the first document gets 1, the next 2, and
        // the lines take the id of their header.
        int id = 1;
        for (const StoredDocument& d : docs) {
            bindRow(header, d.header, branch, id);
            header.execute();
            for (const db::Row& l : d.lines) {
                bindRow(line, l, branch, id);
                line.execute();
            }
            ++id;
        }
        t.commit();
    });
    return r;
}

// The statements the form's save runs, each prepared once, one transaction
// per document: the duplicate check, the month's and the later months'
// assessment reset, the header through its procedure, the audit row and the
// lines through theirs.
PathRun postOwnSql(const db::Coordinates& where, int branch, const std::vector<StoredDocument>& docs)
{
    db::Connection c;
    c.open(where);
    // The parameter names are read from the database, so the calls follow the procedures' own
    // lists. This happens before the timer and the transaction count begin.
    const QStringList headerInputs = c.procedureInputs(QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA"));
    const QStringList lineInputs = c.procedureInputs(QStringLiteral("SP_INSERT_ITEM_ENTRADA"));
    // Builds the call with one named marker per input: an input PID_FILIAL becomes ":PID_FILIAL".
    auto callOf = [](const QString& name, const QStringList& inputs) {
        QStringList marks;
        for (const QString& in : inputs) marks << QLatin1Char(':') + in;
        return QStringLiteral("execute procedure %1(%2)").arg(name, marks.join(QStringLiteral(", ")));
    };
    // Each input takes the column of its name without the leading P.
    auto bindInputs = [](db::Query& q, const QStringList& inputs, const db::Row& row) {
        q.clearParams();
        for (const QString& in : inputs) {
            const QString column = in.mid(1);
            // PID_EMPRESA takes the column ID_EMPRESA. An input with no such column gets an empty
            // value, so each marker is bound.
            q.bind(in, row.contains(column) ? row.value(column) : db::Value());
        }
    };

    PathRun r;
    r.documents = static_cast<int>(docs.size());
    const long before = c.counters().transactions;
    r.seconds = timed([&] {
        // One transaction object is started and committed again for each document, while the five
        // queries built on it stay in use. That is what keeps preparation out of the cost per
        // document.
        db::Transaction t(c);
        db::Query duplicate(t, QStringLiteral(
            "select ID_LANCAMENTO, ID_EMPRESA, ID_FILIAL, ID_REPRESENTANTE, LA_ESPECIE, LA_SERIE, LA_NOTA_FISCAL "
            "from LANCAMENTO_ENTRADA where ID_EMPRESA = :E and ID_FILIAL = :F and ID_REPRESENTANTE = :P and "
            "LA_ESPECIE = :S and LA_SERIE = :R and LA_NOTA_FISCAL = :N"));
        db::Query month(t, QStringLiteral("execute procedure SP_SITUACAO_APURACAO(:E, :F, :M, :S, :O)"));
        db::Query header(t, callOf(QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA"), headerInputs));
        db::Query audit(t, QStringLiteral("execute procedure SP_INSERT_LOG_RECORD(:PID_EMPRESA, :PID_FILIAL, "
                                          ":PID_USUARIO, :PLG_DATA_MAQ, :PLG_TABELA, :PLG_HISTORICO)"));
        db::Query line(t, callOf(QStringLiteral("SP_INSERT_ITEM_ENTRADA"), lineInputs));
        for (const StoredDocument& d : docs) {
            t.start();
            const db::Row& h = d.header;
            duplicate.bind({{QStringLiteral("E"), kCompany}, {QStringLiteral("F"), branch},
                            {QStringLiteral("P"), h.value(QStringLiteral("ID_REPRESENTANTE"))},
                            {QStringLiteral("S"), h.value(QStringLiteral("LA_ESPECIE"))},
                            {QStringLiteral("R"), h.value(QStringLiteral("LA_SERIE"))},
                            {QStringLiteral("N"), h.value(QStringLiteral("LA_NOTA_FISCAL"))}});
            // The row found, if any, is not looked at: the read is made for the work it costs.
            duplicate.first();
            const QDate entry = h.value(QStringLiteral("LA_ENTRADA")).toDate();
            // The entry's own month is included: an entry in October runs the procedure for months
            // 10, 11 and 12, one in December just once. Entry dates early in the year therefore
            // cost more.
            for (int m = entry.month(); m <= 12; ++m) {
                month.bind({{QStringLiteral("E"), kCompany}, {QStringLiteral("F"), branch},
                            {QStringLiteral("M"), QDate(entry.year(), m, 1)}, {QStringLiteral("S"), QStringLiteral("0")},
                            {QStringLiteral("O"), QStringLiteral("U")}});
                month.execute();
            }
            bindInputs(header, headerInputs, h);
            // Must come after bindInputs, which clears the parameters and copies the stored
            // branch. The id is emptied so that the stored one is not reused; the new one is read
            // from the procedure's output below.
            header.bind(QStringLiteral("PID_FILIAL"), branch);
            header.bind(QStringLiteral("PID_LANCAMENTO"), db::Value());
            header.execute();
            const int id = header.field(QStringLiteral("RID_LANCAMENTO")).toInt();
            audit.bind({{QStringLiteral("PID_USUARIO"), 1}, {QStringLiteral("PID_EMPRESA"), kCompany},
                        {QStringLiteral("PID_FILIAL"), branch},
                        {QStringLiteral("PLG_TABELA"), QStringLiteral("lancamento_entrada")},
                        {QStringLiteral("PLG_DATA_MAQ"), QDateTime::currentDateTime()},
                        {QStringLiteral("PLG_HISTORICO"), QStringLiteral("Inclusão do registro Nota Fiscal %1")
                                                  .arg(h.value(QStringLiteral("LA_NOTA_FISCAL")).toInt())}});
            audit.execute();
            for (const db::Row& l : d.lines) {
                // The stored line still carries the branch and id of the form's document, so both
                // are bound again, the id being the one just returned for this header.
                bindInputs(line, lineInputs, l);
                line.bind(QStringLiteral("PID_FILIAL"), branch);
                line.bind(QStringLiteral("PID_LANCAMENTO"), id);
                line.execute();
            }
            t.commit();
        }
    });
    r.transactions = c.counters().transactions - before;
    return r;
}

int runSequential(const Options& o)
{
    // Each path has its own empty branch and its own branch with history, so no path meets rows
    // another has posted.
    const BranchPair form{1, 2}, own{3, 4}, raw{5, 6};
    std::printf("Making the database (%d history lines in each history branch)...\n", o.historyLines);
    // Flushed so that the notice appears before the long step, even when the output is buffered.
    std::fflush(stdout);
    const db::Coordinates where = makeDatabase(o, QStringLiteral("posting-bench.fdb"), {form, own, raw});
    QTemporaryDir settings;

    std::printf("Posting %d documents of 3 lines by each path into each branch...\n", o.documents);
    std::fflush(stdout);
    // The form has to run first: the other two paths post the rows it leaves behind.
    const PathRun formEmpty = postThroughForm(where, form.empty, o.documents, settings.path());
    const PathRun formHistory = postThroughForm(where, form.history, o.documents, settings.path());
    // Read from the branch that began empty, so the list holds the posted documents and no
    // history.
    const std::vector<StoredDocument> stored = storedDocuments(where, form.empty);
    if (stored.size() != static_cast<std::size_t>(o.documents))
        throw std::runtime_error("the form did not store every document");
    const PathRun ownEmpty = postOwnSql(where, own.empty, stored);
    const PathRun ownHistory = postOwnSql(where, own.history, stored);
    const PathRun rawEmpty = postRaw(where, raw.empty, stored);
    const PathRun rawHistory = postRaw(where, raw.history, stored);

    std::printf("\n%-44s %15s %15s %9s\n", "path", "empty branch", "with history", "cost");
    printPath(QStringLiteral("raw prepared inserts, one commit"), rawEmpty, rawHistory);
    printPath(QStringLiteral("save's SQL prepared once, commit per doc"), ownEmpty, ownHistory);
    printPath(QStringLiteral("entry form's save path"), formEmpty, formHistory);
    std::printf("\n");
    // A ratio of rates, so higher is better: 50 documents/s by the form against 100 by its SQL
    // gives 0.50, just on the bar.
    printRatio(QStringLiteral("form / save's SQL, empty branch"), formEmpty.rate() / ownEmpty.rate(), QStringLiteral("(bar >= 0.50)"));
    printRatio(QStringLiteral("form / save's SQL, with history"), formHistory.rate() / ownHistory.rate(),
               QStringLiteral("(bar >= 0.50)"));
    printRatio(QStringLiteral("form / raw inserts, empty branch"), formEmpty.rate() / rawEmpty.rate());
    // A ratio of times, so lower is better: 12 ms with history against 10 ms without gives 1.20,
    // the most the bar allows.
    printRatio(QStringLiteral("form cost per document, history / empty"),
               formHistory.perDocumentMs() / formEmpty.perDocumentMs(), QStringLiteral("(bar <= 1.20)"));
    // The cast keeps the fraction: 150 transactions for 100 documents give 1.5, not 1.
    printRatio(QStringLiteral("form transactions per document, empty branch"),
               static_cast<double>(formEmpty.transactions) / o.documents, QStringLiteral("(bar <= 2)"));
    printRatio(QStringLiteral("form transactions per document, with history"),
               static_cast<double>(formHistory.transactions) / o.documents, QStringLiteral("(bar <= 2)"));
    printRatio(QStringLiteral("save's SQL transactions per document"),
               static_cast<double>(ownEmpty.transactions) / o.documents);
    dropDatabase(o, where);
    return 0;
}

// Constructing this constant at program start registers the mode; nothing else here refers to it
// by name.
const RegisterMode sequential{Mode{QStringLiteral("sequential"),
                                   QStringLiteral("one writer: the form's save path beside its own SQL and raw inserts"),
                                   runSequential}};

}  // namespace
}  // namespace fiscal::bench
