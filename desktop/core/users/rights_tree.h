#pragma once
// The two rights trees of the users form, apart from their widgets: the
// commands of the main menu with the rights mask of one user or group
// (partial 1, browse 2, insert 4, edit 8, delete 16), and the branches with
// their browse right. Checking a node changes the mask by the form's rules
// and marks the record modified, so that only changed rights are written.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace fiscal::core {

// One security item of the main menu as the rights tree shows it. An item
// with database access gets the four children "Incluir", "Alterar",
// "Excluir" and "Visualizar". The main window builds this list from its
// menu; tests build it by hand.
struct RightsCommand {
    QString caption;
    int accessNumber = 0;
    bool databaseAccess = false;
    std::vector<RightsCommand> children;
};

enum class CheckState { Unchecked, PartlyChecked, Checked };

struct CommandRights {
    int accessNumber = 0;
    int mask = 0;
    bool modified = false;
};

struct BranchRight {
    int company = 0;
    int branch = 0;
    bool browse = false;
    bool modified = false;
};

class RightsTree {
public:
    enum class Kind { Root, Command, Insert, Edit, Delete, Browse };
    struct Node {
        QString caption;
        Kind kind = Kind::Root;
        int parent = -1;
        std::vector<int> children;
        std::shared_ptr<CommandRights> rights;  // shared by a command and its four children
    };

    // maskOf: the stored mask of an access number (never asked for 0).
    void Build(const std::vector<RightsCommand>& commands, const std::function<int(int accessNumber)>& maskOf);
    void Clear() { nodes_.clear(); }
    bool isBuilt() const { return !nodes_.empty(); }

    const std::vector<Node>& nodes() const { return nodes_; }
    const Node& node(int index) const { return nodes_.at(size_t(index)); }
    // The first node with the caption under the parent (-1: anywhere).
    int Find(const QString& caption, int parent = -1) const;

    CheckState State(int index) const;
    // The user checked, partly checked or unchecked a node.
    void SetState(int index, CheckState state);

    bool anyModified() const;
    // The records whose modified mark is set, once each.
    std::vector<CommandRights> Modified() const;
    void ClearModified();

private:
    int add(Node node);
    void addCommand(const RightsCommand& command, int parent, const std::function<int(int)>& maskOf);

    std::vector<Node> nodes_;
};

class BranchTree {
public:
    enum class Kind { Root, All, Company, Branch };
    struct Node {
        QString caption;
        Kind kind = Kind::Root;
        int parent = -1;
        std::vector<int> children;
        int right = -1;  // index in rights() for a branch
    };
    struct Entry {
        int company;
        QString companyName;
        int branch;
        QString branchName;
        QString cnpj;
        bool browse;
    };

    // The entries in company, branch order.
    void Build(const std::vector<Entry>& entries);
    void Clear() { nodes_.clear(); rights_.clear(); }
    bool isBuilt() const { return !nodes_.empty(); }

    const std::vector<Node>& nodes() const { return nodes_; }
    const Node& node(int index) const { return nodes_.at(size_t(index)); }
    const std::vector<BranchRight>& rights() const { return rights_; }
    int Find(const QString& caption) const;

    CheckState State(int index) const;
    // A branch sets or clears its bit; a company, "Selecionar Todas" or the
    // root do it for every branch below them.
    void SetState(int index, CheckState state);

    bool anyModified() const;
    std::vector<BranchRight> Modified() const;
    void ClearModified();

private:
    void setBranches(int index, bool browse);

    std::vector<Node> nodes_;
    std::vector<BranchRight> rights_;
};

}  // namespace fiscal::core
