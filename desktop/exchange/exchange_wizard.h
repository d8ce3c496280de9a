#pragma once
// The rules of the fiscal exchange wizard apart from its window: the check
// tree of companies with their branches (export) or participants (copy of
// participants), when "&Avançar >" may be pressed on each page, and the
// copy of the checked participants into the working company.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace fiscal::exchange {

// The wizard's pages.
enum PaginaAssistente {
    pgAcao = 0,
    pgEmpresa = 1,
    pgPeriodo = 2,
    pgAgrupamento = 3,
    pgArquivo = 4,
    pgExportar = 5,
    pgRepresentante = 6,
    pgSelecaoArquivo = 7,
    pgSelecaoClienteForn = 8,
    pgStop = 9,
};

// The actions of page 0.
enum AcaoAssistente { acExportar = 0, acRepresentantes = 1, acImportar = 2 };

// The record of a tree entry: a branch (export), a participant (copy) or a
// branch of an import file.
struct TRecordEmp {
    bool checked = false;
    int company = 0;
    int participant = 0;
    int branch = 0;
    int sourceBranch = 0;
    QString parentCaption;
    QString caption;
    QString participantParentCaption;
};

// The tree of page 1 in its order: 0 "Empresa(s)", 1 "Selecionar Todas",
// then each company followed by its entries. Company entries carry no record.
class EmpresaTree {
public:
    struct Item {
        int level = 0;   // 0 root, 1 "Selecionar Todas", 2 company, 3 entry
        int parent = -1;
        QString text;
        std::optional<TRecordEmp> record;
    };

    bool isEmpty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    // Every company the user may access with its branches ("1 - MATRIZ").
    void PreencheFiliais(db::Connection& connection, int user);
    // Every other company the user may access with its participants by name
    // ("12 - FORNECEDOR SA").
    void PreencheRepresentantes(db::Connection& connection, int user, int workingCompany);

    int count() const { return static_cast<int>(items_.size()); }
    const Item& item(int index) const { return items_.at(static_cast<size_t>(index)); }
    // Copies the entry's check box into its record (no record: nothing).
    void setChecked(int index, bool checked);
    // The checked records in tree order.
    std::vector<TRecordEmp> marcados() const;

private:
    template <class Entries>
    void fill(db::Connection& connection, int user, int skipCompany, Entries entries);

    std::vector<Item> items_;
};

// What "&Avançar >" depends on.
struct EstadoPagina {
    int pagina = 0;
    bool base = false;           // the state the base left (other pages)
    bool registroMarcado = false;
    QDate inicial;
    QDate final_;
    QString agrupamentos[3];     // purchases, sales, services
    QString arquivo;
    bool mapeamento = false;     // a branch mapping of the import file
};
bool AvancarHabilitado(const EstadoPagina& estado);

// Copies each participant into the working company through
// sp_import_representante, all in one transaction: the connection's when
// one is open, else one of its own, committed at the end. `prossegue`
// (after each participant) false stops and rolls back, as does any error
// (passed on). False when stopped.
bool CopiaRepresentantes(db::Connection& connection, int workingCompany, const std::vector<TRecordEmp>& marcados,
                         bool sobrepor, const std::function<bool()>& prossegue = {});

}  // namespace fiscal::exchange
