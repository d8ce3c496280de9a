// Writes the referential-integrity triggers of the schema from the rules
// table schema/rules/referential_rules.csv: per table one AFTER INSERT, one
// AFTER UPDATE and one AFTER DELETE trigger (tI_, tU_, tD_ + table name cut
// to 31 characters) that together keep every rule in which the table is the
// child or the parent.
//
// usage: <program> <output.sql> <repository root> <reference data folder>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class ChildCheck { None, Restrict, RestrictWhen };
enum class ParentAction { None, Restrict, Cascade };

struct Rule {
    int line = 0;
    std::string parent;
    std::string child;
    std::vector<std::string> columns;
    ChildCheck onInsert = ChildCheck::None;
    std::string insertCondition;
    ChildCheck onUpdate = ChildCheck::None;
    std::string updateCondition;
    ParentAction onDelete = ParentAction::None;
    ParentAction onKeyChange = ParentAction::None;
};

struct BadRules {
    std::string message;
};

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) out.push_back(trim(cur));
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

bool isIdentifier(const std::string& s)
{
    static const std::regex re("[A-Z][A-Z0-9_]{0,30}");
    return std::regex_match(s, re);
}

[[noreturn]] void fail(int line, const std::string& what)
{
    throw BadRules{"referential_rules.csv:" + std::to_string(line) + ": " + what};
}

// "restrict", "-" or "restrict when NEW.<column> <test>"; the test is kept
// to the two forms the rules need, so that nothing else reaches the SQL.
ChildCheck parseChild(const std::string& cell, int line, std::string& condition)
{
    if (cell == "-") return ChildCheck::None;
    if (cell == "restrict") return ChildCheck::Restrict;
    static const std::regex re(
        "restrict when (NEW\\.[A-Z][A-Z0-9_]{0,30} (IS NOT NULL|(>|>=|<>) -?[0-9]+))");
    std::smatch m;
    if (std::regex_match(cell, m, re)) {
        condition = m[1].str();
        return ChildCheck::RestrictWhen;
    }
    fail(line, "unknown child rule \"" + cell + "\"");
}

ParentAction parseParent(const std::string& cell, int line)
{
    if (cell == "-") return ParentAction::None;
    if (cell == "restrict") return ParentAction::Restrict;
    if (cell == "cascade") return ParentAction::Cascade;
    fail(line, "unknown parent rule \"" + cell + "\"");
}

std::vector<Rule> readRules(std::istream& in)
{
    std::vector<Rule> rules;
    std::string text;
    int line = 0;
    bool header = true;
    while (std::getline(in, text)) {
        ++line;
        text = trim(text);
        if (text.empty() || text[0] == '#') continue;
        const auto cells = split(text, ',');
        if (cells.size() != 7) fail(line, "expected 7 fields, found " + std::to_string(cells.size()));
        if (header) {
            if (cells[0] != "parent" || cells[1] != "child") fail(line, "missing header line");
            header = false;
            continue;
        }
        Rule r;
        r.line = line;
        r.parent = cells[0];
        r.child = cells[1];
        if (!isIdentifier(r.parent)) fail(line, "bad parent table \"" + r.parent + "\"");
        if (!isIdentifier(r.child)) fail(line, "bad child table \"" + r.child + "\"");
        std::istringstream cols(cells[2]);
        std::string c;
        while (cols >> c) {
            if (!isIdentifier(c)) fail(line, "bad column \"" + c + "\"");
            r.columns.push_back(c);
        }
        if (r.columns.empty()) fail(line, "no columns");
        r.onInsert = parseChild(cells[3], line, r.insertCondition);
        r.onUpdate = parseChild(cells[4], line, r.updateCondition);
        r.onDelete = parseParent(cells[5], line);
        r.onKeyChange = parseParent(cells[6], line);
        rules.push_back(std::move(r));
    }
    if (header) fail(line, "missing header line");
    return rules;
}

std::string triggerName(const std::string& prefix, const std::string& table)
{
    return (prefix + table).substr(0, 31);
}

// "T.A = NEW.A AND T.B = NEW.B"
std::string match(const std::string& table, const std::vector<std::string>& cols, const char* row)
{
    std::string s;
    for (const auto& c : cols) {
        if (!s.empty()) s += " AND ";
        s += table + "." + c + " = " + row + "." + c;
    }
    return s;
}

std::string changed(const std::vector<std::string>& cols)
{
    std::string s;
    for (const auto& c : cols) {
        if (!s.empty()) s += " OR ";
        s += "OLD." + c + " IS DISTINCT FROM NEW." + c;
    }
    return s;
}

std::string columnList(const std::vector<std::string>& cols)
{
    std::string s;
    for (const auto& c : cols) {
        if (!s.empty()) s += ", ";
        s += c;
    }
    return s;
}

// The text a refusal carries: the rule's parent and child tables, in this
// order and between brackets, so that the program can tell the user what is
// missing or what still depends on the row.
std::string refusal(const char* exception, const Rule& r)
{
    const std::string e = exception;
    std::string text;
    if (e == "ERWIN_CHILD_INSERT_RESTRICT")
        text = "Não é possível incluir o registro: o registro relacionado de [" + r.parent + "] não existe para [" +
               r.child + "].";
    else if (e == "ERWIN_CHILD_UPDATE_RESTRICT")
        text = "Não é possível alterar o registro: o registro relacionado de [" + r.parent + "] não existe para [" +
               r.child + "].";
    else if (e == "ERWIN_PARENT_DELETE_RESTRICT")
        text = "Não é possível excluir o registro de [" + r.parent + "]: existem registros de [" + r.child +
               "] que dependem dele.";
    else
        text = "Não é possível alterar o código do registro de [" + r.parent + "]: existem registros de [" +
               r.child + "] que dependem dele.";
    return e + " '" + text + "'";
}

// On an update the parent is looked up only when a column of the reference
// changed, as a foreign key does: editing an amount of a line neither pays
// for the look-ups nor is refused for a parent that an allowed delete left
// missing.
void childCheck(std::ostream& out, const Rule& r, ChildCheck kind, const std::string& condition,
                const char* exception, bool onUpdate)
{
    out << "  -- " << r.parent << " (" << columnList(r.columns) << ") must exist\n";
    std::string indent = "  ";
    std::string when;
    if (onUpdate) when = "(" + changed(r.columns) + ")";
    if (kind == ChildCheck::RestrictWhen) when = when.empty() ? condition : when + " AND (" + condition + ")";
    if (!when.empty()) {
        out << "  IF (" << when << ") THEN\n";
        indent = "    ";
    }
    out << indent << "IF (NOT EXISTS (SELECT 1 FROM " << r.parent << " P WHERE "
        << match("P", r.columns, "NEW") << ")) THEN\n"
        << indent << "  EXCEPTION " << refusal(exception, r) << ";\n";
}

void header(std::ostream& out, const std::string& name, const std::string& table, const char* event)
{
    out << "CREATE OR ALTER TRIGGER " << name << " FOR " << table << "\n"
        << "ACTIVE AFTER " << event << " POSITION 0\n"
        << "AS\n"
        << "BEGIN\n";
}

void footer(std::ostream& out)
{
    out << "END\n@\n\n";
}

void writeTriggers(std::ostream& out, const std::vector<Rule>& rules)
{
    std::set<std::string> tables;
    for (const auto& r : rules) {
        tables.insert(r.parent);
        tables.insert(r.child);
    }
    std::map<std::string, std::string> names;
    for (const auto& t : tables) {
        for (const char* p : {"tI_", "tU_", "tD_"}) {
            const auto n = triggerName(p, t);
            const auto [it, fresh] = names.emplace(n, t);
            if (!fresh)
                throw BadRules{"trigger name " + n + " serves both " + it->second + " and " + t};
        }
    }

    out << "-- Referential rules of the schema, written by the build from\n"
           "-- schema/rules/referential_rules.csv. Do not edit: change the rules.\n\n";

    for (const auto& t : tables) {
        std::vector<const Rule*> ins, upd, keyRestrict, keyCascade, delRestrict, delCascade;
        for (const auto& r : rules) {
            if (r.child == t && r.onInsert != ChildCheck::None) ins.push_back(&r);
            if (r.child == t && r.onUpdate != ChildCheck::None) upd.push_back(&r);
            if (r.parent == t && r.onKeyChange == ParentAction::Restrict) keyRestrict.push_back(&r);
            if (r.parent == t && r.onKeyChange == ParentAction::Cascade) keyCascade.push_back(&r);
            if (r.parent == t && r.onDelete == ParentAction::Restrict) delRestrict.push_back(&r);
            if (r.parent == t && r.onDelete == ParentAction::Cascade) delCascade.push_back(&r);
        }

        if (!ins.empty()) {
            header(out, triggerName("tI_", t), t, "INSERT");
            for (const auto* r : ins)
                childCheck(out, *r, r->onInsert, r->insertCondition, "ERWIN_CHILD_INSERT_RESTRICT", false);
            footer(out);
        }

        if (!upd.empty() || !keyRestrict.empty() || !keyCascade.empty()) {
            header(out, triggerName("tU_", t), t, "UPDATE");
            for (const auto* r : upd)
                childCheck(out, *r, r->onUpdate, r->updateCondition, "ERWIN_CHILD_UPDATE_RESTRICT", true);
            // Refuse first, so that no cascade runs for a change that fails.
            for (const auto* r : keyRestrict) {
                out << "  -- " << r->child << " rows keep the old key\n"
                    << "  IF ((" << changed(r->columns) << ") AND EXISTS (SELECT 1 FROM " << r->child
                    << " C WHERE " << match("C", r->columns, "OLD") << ")) THEN\n"
                    << "    EXCEPTION " << refusal("ERWIN_PARENT_UPDATE_RESTRICT", *r) << ";\n";
            }
            for (const auto* r : keyCascade) {
                out << "  -- " << r->child << " rows follow the new key\n"
                    << "  IF (" << changed(r->columns) << ") THEN\n"
                    << "    UPDATE " << r->child << " C SET ";
                bool first = true;
                for (const auto& c : r->columns) {
                    if (!first) out << ", ";
                    out << "C." << c << " = NEW." << c;
                    first = false;
                }
                out << "\n      WHERE " << match("C", r->columns, "OLD") << ";\n";
            }
            footer(out);
        }

        if (!delRestrict.empty() || !delCascade.empty()) {
            header(out, triggerName("tD_", t), t, "DELETE");
            for (const auto* r : delRestrict) {
                out << "  -- refused while " << r->child << " rows remain\n"
                    << "  IF (EXISTS (SELECT 1 FROM " << r->child << " C WHERE "
                    << match("C", r->columns, "OLD") << ")) THEN\n"
                    << "    EXCEPTION " << refusal("ERWIN_PARENT_DELETE_RESTRICT", *r) << ";\n";
            }
            for (const auto* r : delCascade) {
                out << "  -- " << r->child << " rows go with it\n"
                    << "  DELETE FROM " << r->child << " C WHERE " << match("C", r->columns, "OLD")
                    << ";\n";
            }
            footer(out);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "referential_triggers")
                  << " <output.sql> <repository root> [reference data folder]\n";
        return 2;
    }
    const std::string rulesPath = std::string(argv[2]) + "/schema/rules/referential_rules.csv";
    std::ifstream in(rulesPath);
    if (!in) {
        std::cerr << "cannot read " << rulesPath << "\n";
        return 1;
    }
    std::ostringstream sql;
    try {
        writeTriggers(sql, readRules(in));
    } catch (const BadRules& e) {
        std::cerr << e.message << "\n";
        return 1;
    }
    // Write only a complete text, so that a failed run leaves no half item.
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << sql.str();
        out.close();
        if (!out) {
            std::cerr << "cannot write " << tmp << "\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) {
        std::cerr << "cannot write " << argv[1] << "\n";
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
