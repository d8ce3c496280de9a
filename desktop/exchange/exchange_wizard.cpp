/*
 * Builds the check tree of companies with their branches or participants, decides whether a wizard
 * page may be left, and copies the ticked participants into the working company. Both ways of
 * filling the tree share one template that adds the company items and calls back for the entries
 * below each. Ticks are kept in the entries' records, and the list of ticked records is what the
 * copy works through. Filling and copying each join a transaction that is already open or start
 * one of their own.
 */
#include "exchange/exchange_wizard.h"

namespace fiscal::exchange {

// `entries` is called as (company, name, parent) right after the company's own item is added, so
// whatever it appends stands directly below that company.
template <class Entries>
void EmpresaTree::fill(db::Connection& connection, int user, int skipCompany, Entries entries)
{
    items_.clear();
    const bool mine = connection.startTransactionIfNone();
    try {
        items_.push_back({0, -1, QStringLiteral("Empresa(s)"), std::nullopt});
        items_.push_back({1, 0, QStringLiteral("Selecionar Todas"), std::nullopt});
        db::Query companies(connection, QStringLiteral("select * from sp_list_emp_acesso( :usuario )"));
        companies.bind(QStringLiteral("usuario"), user);
        for (const db::Row& c : companies.all()) {
            const int company = c.value(QStringLiteral("ID_EMPRESA")).toInt();
            if (company == skipCompany) continue;
            const QString name = c.value(QStringLiteral("EM_NOMERAZAO")).toString();
            // The count before the append is the index the company is about to get. With the two
            // fixed items and a first company with two branches at 2 to 4, the next company's
            // parent index is 5.
            const int parent = count();
            items_.push_back({2, 1, name, std::nullopt});
            entries(company, name, parent);
        }
    } catch (...) {
        // A failure leaves an empty tree, not half of one. Only a transaction started here is
        // rolled back; a caller's stays open for the caller to settle.
        items_.clear();
        if (mine) connection.rollbackIfActive();
        throw;
    }
    if (mine) connection.commitIfActive();
}

void EmpresaTree::PreencheFiliais(db::Connection& connection, int user)
{
    // Created once outside the callback and bound anew for each company.
    db::Query branches(connection, QStringLiteral("select * from sp_list_filial_acesso( :usuario, :empresa )"));
    fill(connection, user, 0, [&](int company, const QString& name, int parent) {
        branches.bind(QStringLiteral("usuario"), user).bind(QStringLiteral("empresa"), company);
        for (const db::Row& b : branches.all()) {
            TRecordEmp r;
            r.company = company;
            r.branch = b.value(QStringLiteral("ID_FILIAL")).toInt();
            r.parentCaption = name;
            r.caption = QStringLiteral("%1 - %2").arg(r.branch).arg(b.value(QStringLiteral("FL_NOME")).toString());
            items_.push_back({3, parent, r.caption, r});
        }
    });
}

void EmpresaTree::PreencheRepresentantes(db::Connection& connection, int user, int workingCompany)
{
    db::Query people(connection, QStringLiteral("select * from Representante where id_empresa = :id_empresa "
                                                "order by re_razao_social"));
    // The working company is left out because it is the destination of the copy.
    fill(connection, user, workingCompany, [&](int company, const QString& name, int parent) {
        people.bind(QStringLiteral("id_empresa"), company);
        for (const db::Row& p : people.all()) {
            TRecordEmp r;
            r.company = company;
            r.participant = p.value(QStringLiteral("ID_REPRESENTANTE")).toInt();
            r.participantParentCaption = name;
            r.caption =
                QStringLiteral("%1 - %2").arg(r.participant).arg(p.value(QStringLiteral("RE_RAZAO_SOCIAL")).toString());
            items_.push_back({3, parent, r.caption, r});
        }
    });
}

void EmpresaTree::setChecked(int index, bool checked)
{
    // An index outside the tree throws std::out_of_range; a negative one becomes a huge size_t and
    // throws as well.
    auto& record = items_.at(static_cast<size_t>(index)).record;
    if (record) record->checked = checked;
}

std::vector<TRecordEmp> EmpresaTree::marcados() const
{
    std::vector<TRecordEmp> out;
    for (const Item& i : items_)
        if (i.record && i.record->checked) out.push_back(*i.record);
    return out;
}

bool AvancarHabilitado(const EstadoPagina& e)
{
    switch (e.pagina) {
    case pgEmpresa:
        return e.registroMarcado;
    case pgPeriodo:
        // The export walks month numbers within the year of the first day, so a range such as
        // December to January is refused although its dates are in order.
        return e.inicial.isValid() && e.final_.isValid() && e.inicial <= e.final_ &&
               e.inicial.year() == e.final_.year();
    case pgAgrupamento:
        for (const QString& g : e.agrupamentos)
            if (g.trimmed().isEmpty()) return false;
        return true;
    case pgArquivo:
        return !e.arquivo.trimmed().isEmpty();
    case pgSelecaoArquivo:
        return e.mapeamento;
    default:
        return e.base;
    }
}

bool CopiaRepresentantes(db::Connection& connection, int workingCompany, const std::vector<TRecordEmp>& marcados,
                         bool sobrepor, const std::function<bool()>& prossegue)
{
    const bool mine = connection.startTransactionIfNone();
    try {
        db::Query copy(connection, QStringLiteral("execute procedure sp_import_representante(:PID_ORIGEM, "
                                                  ":PID_DESTINO, :PSOBREPOR, :PID_REPRESENTANTE, :PTIPO)"));
        for (const TRecordEmp& r : marcados) {
            copy.bind(QStringLiteral("PID_ORIGEM"), r.company)
                .bind(QStringLiteral("PID_DESTINO"), workingCompany)
                .bind(QStringLiteral("PSOBREPOR"), sobrepor ? QStringLiteral("S") : QStringLiteral("N"))
                .bind(QStringLiteral("PID_REPRESENTANTE"), r.participant)
                .bind(QStringLiteral("PTIPO"), QStringLiteral("R"));
            copy.execute();
            // A stop keeps nothing of the run, as a failure does.
            if (prossegue && !prossegue()) {
                // Asked after the last participant too, so a stop there still undoes the whole
                // run. Unlike the tree, this also rolls back a transaction the caller opened,
                // together with its earlier uncommitted work.
                connection.rollbackIfActive();
                return false;
            }
        }
    } catch (...) {
        connection.rollbackIfActive();
        throw;
    }
    if (mine) connection.commitIfActive();
    return true;
}

}  // namespace fiscal::exchange
