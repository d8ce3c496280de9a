/*
 * Holds the menu commands and the branches as flat node lists in which parents and children refer
 * to each other by index. Build fills a tree, State derives a check mark from the rights records,
 * and SetState changes those records and marks them. Modified then hands over the marked ones for
 * writing, and ClearModified resets the marks. A command and its four rights nodes share one
 * record, so a change through one node shows in the others. Node indexes hold only until the next
 * Build or Clear.
 */
#include "users/rights_tree.h"

#include <set>

namespace fiscal::core {

namespace {

// These bits add up in CommandRights::mask: 6 means browse and insert. UserMaintenance::Save tests
// the same bits as plain numbers, so a change here must be made there too.
constexpr int kPartial = 1, kBrowse = 2, kInsert = 4, kEdit = 8, kDelete = 16;

int bitOf(RightsTree::Kind kind)
{
    switch (kind) {
    case RightsTree::Kind::Insert: return kInsert;
    case RightsTree::Kind::Edit: return kEdit;
    case RightsTree::Kind::Delete: return kDelete;
    case RightsTree::Kind::Browse: return kBrowse;
    default: return 0;
    }
}

}  // namespace

// The parent must already be in the list, because its child list is extended here. The push may
// move the nodes in memory, so keep indexes rather than references across calls.
int RightsTree::add(Node node)
{
    nodes_.push_back(std::move(node));
    const int index = int(nodes_.size()) - 1;
    if (nodes_.back().parent >= 0) nodes_[size_t(nodes_.back().parent)].children.push_back(index);
    return index;
}

void RightsTree::addCommand(const RightsCommand& command, int parent, const std::function<int(int)>& maskOf)
{
    auto rights = std::make_shared<CommandRights>();
    rights->accessNumber = command.accessNumber;
    // Access number 0 has no stored right, so it starts with an empty mask without asking maskOf.
    rights->mask = command.accessNumber == 0 ? 0 : maskOf(command.accessNumber);
    const int index = add({command.caption, Kind::Command, parent, {}, rights});
    if (command.databaseAccess) {
        // The insert node must stay the first child, ahead of submenu commands: SetState
        // recognizes a command with rights nodes by it.
        add({QStringLiteral("Incluir"), Kind::Insert, index, {}, rights});
        add({QStringLiteral("Alterar"), Kind::Edit, index, {}, rights});
        add({QStringLiteral("Excluir"), Kind::Delete, index, {}, rights});
        add({QStringLiteral("Visualizar"), Kind::Browse, index, {}, rights});
    }
    for (const RightsCommand& child : command.children) addCommand(child, index, maskOf);
}

void RightsTree::Build(const std::vector<RightsCommand>& commands, const std::function<int(int)>& maskOf)
{
    nodes_.clear();
    add({QStringLiteral("Acesso"), Kind::Root, -1, {}, nullptr});
    for (const RightsCommand& command : commands) addCommand(command, 0, maskOf);
}

int RightsTree::Find(const QString& caption, int parent) const
{
    // Captions such as "Incluir" repeat under several commands, so a search without a parent
    // returns the first one added. With a parent, only its direct children match.
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].caption == caption && (parent < 0 || nodes_[i].parent == parent)) return int(i);
    return -1;
}

CheckState RightsTree::State(int index) const
{
    const Node& n = node(index);
    if (!n.rights) return CheckState::Unchecked;
    const int mask = n.rights->mask;
    if (n.kind != Kind::Command) return (mask & bitOf(n.kind)) ? CheckState::Checked : CheckState::Unchecked;
    // Partial is tested before browse because both bits can be set: mask 7 shows the command
    // partly checked, while its browse node shows checked.
    if (mask & kPartial) return CheckState::PartlyChecked;
    if (mask & kBrowse) return CheckState::Checked;
    return CheckState::Unchecked;
}

void RightsTree::SetState(int index, CheckState state)
{
    Node& n = nodes_.at(size_t(index));
    if (!n.rights) return;
    CommandRights& r = *n.rights;
    r.modified = true;
    switch (n.kind) {
    case Kind::Insert:
    case Kind::Edit:
    case Kind::Delete:
        if (state == CheckState::Unchecked) r.mask &= ~bitOf(n.kind);
        else r.mask |= bitOf(n.kind);
        break;
    case Kind::Command:
    case Kind::Browse:
        // Checked and partly checked keep the insert, edit and delete bits, and unchecking drops
        // them all. From mask 5, checking gives 6. From 6, partly checking gives 5, which the rule
        // below raises to 7 for a command with rights nodes.
        if (state == CheckState::Checked) r.mask = (r.mask | kBrowse) & ~kPartial;
        else if (state == CheckState::PartlyChecked) r.mask = (r.mask | kPartial) & ~kBrowse;
        else r.mask = 0;
        // A command with its four rights nodes cannot be used without browsing.
        if (n.kind == Kind::Command && state != CheckState::Unchecked && !n.children.empty()
            && nodes_[size_t(n.children.front())].kind == Kind::Insert)
            r.mask |= kBrowse;
        break;
    case Kind::Root: break;
    }
}

bool RightsTree::anyModified() const
{
    for (const Node& n : nodes_)
        if (n.rights && n.rights->modified) return true;
    return false;
}

std::vector<CommandRights> RightsTree::Modified() const
{
    std::vector<CommandRights> out;
    std::set<const CommandRights*> seen;
    // The five nodes of a database command point to one record, so the set of addresses lets it
    // out once. Records with access number 0 are left out.
    for (const Node& n : nodes_)
        if (n.rights && n.rights->modified && n.rights->accessNumber != 0 && seen.insert(n.rights.get()).second)
            out.push_back(*n.rights);
    return out;
}

void RightsTree::ClearModified()
{
    for (Node& n : nodes_)
        if (n.rights) n.rights->modified = false;
}

// ---- Branches ------------------------------------------------------------------

void BranchTree::Build(const std::vector<Entry>& entries)
{
    nodes_.clear();
    rights_.clear();
    auto add = [this](Node n) {
        nodes_.push_back(std::move(n));
        const int index = int(nodes_.size()) - 1;
        if (nodes_.back().parent >= 0) nodes_[size_t(nodes_.back().parent)].children.push_back(index);
        return index;
    };
    const int root = add({QStringLiteral("Acessos"), Kind::Root, -1, {}, -1});
    add({QStringLiteral("Selecionar Todas"), Kind::All, root, {}, -1});
    int company = -1;
    int companyId = 0;
    for (const Entry& e : entries) {
        // A new company node starts whenever the id changes, so unsorted entries would give one
        // company several nodes. The test for a negative index covers a first company whose id is
        // 0.
        if (company < 0 || e.company != companyId) {
            company = add({e.companyName, Kind::Company, root, {}, -1});
            companyId = e.company;
        }
        rights_.push_back({e.company, e.branch, e.browse, false});
        add({QStringLiteral("%1 ( %2 )").arg(e.branchName, e.cnpj), Kind::Branch, company, {}, int(rights_.size()) - 1});
    }
}

int BranchTree::Find(const QString& caption) const
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].caption == caption) return int(i);
    return -1;
}

CheckState BranchTree::State(int index) const
{
    const Node& n = node(index);
    if (n.kind == Kind::Branch) return rights_[size_t(n.right)].browse ? CheckState::Checked : CheckState::Unchecked;
    // Groups show whether all, some or none of their branches are allowed.
    int on = 0, all = 0;
    for (const BranchRight& r : rights_) {
        // The root and "Selecionar Todas" count every branch, as the latter has no children of its
        // own. A company counts only the rights its child nodes point to; r must stay a reference,
        // since its address gives the index.
        bool below = n.kind != Kind::Company;
        if (!below)
            for (int c : n.children) below = below || nodes_[size_t(c)].right == int(&r - rights_.data());
        if (!below) continue;
        ++all;
        on += r.browse ? 1 : 0;
    }
    if (all == 0 || on == 0) return CheckState::Unchecked;
    return on == all ? CheckState::Checked : CheckState::PartlyChecked;
}

void BranchTree::setBranches(int index, bool browse)
{
    const Node& n = node(index);
    if (n.kind == Kind::Branch) {
        BranchRight& r = rights_[size_t(n.right)];
        // Under a group click, only branches whose value really changes are marked, so the others
        // are not written again.
        if (r.browse != browse) {
            r.browse = browse;
            r.modified = true;
        }
        return;
    }
    for (int c : n.children) setBranches(c, browse);
}

void BranchTree::SetState(int index, CheckState state)
{
    const bool browse = state != CheckState::Unchecked;
    const Node& n = node(index);
    if (n.kind == Kind::All || n.kind == Kind::Root) {
        // "Selecionar Todas" is a sibling of the companies, so walking down its children would
        // reach nothing; the whole list is scanned instead.
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].kind == Kind::Branch) setBranches(int(i), browse);
        return;
    }
    if (n.kind == Kind::Branch) {
        // A branch's own click always counts as a change.
        rights_[size_t(n.right)].browse = browse;
        rights_[size_t(n.right)].modified = true;
        return;
    }
    setBranches(index, browse);
}

bool BranchTree::anyModified() const
{
    for (const BranchRight& r : rights_)
        if (r.modified) return true;
    return false;
}

std::vector<BranchRight> BranchTree::Modified() const
{
    std::vector<BranchRight> out;
    for (const BranchRight& r : rights_)
        if (r.modified) out.push_back(r);
    return out;
}

void BranchTree::ClearModified()
{
    for (BranchRight& r : rights_) r.modified = false;
}

}  // namespace fiscal::core
