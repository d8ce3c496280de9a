// Build tool: turns the manifest and its item texts into a C++ source file
// that the schema library compiles, so the updater carries every script.
// usage: embed_scripts <output.cpp> <manifest> <scripts folder> <generated folder> [<function>]
// The function (default embeddedScripts) returns the items; another
// collection of the same form gets a function of its own.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string version;
    std::string source;  // file under the scripts folder, or gen:<name>
    std::string text;
};

std::string trim(const std::string& s)
{
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void writeBytes(std::ostream& out, const std::string& bytes)
{
    int column = 0;
    for (unsigned char c : bytes) {
        out << static_cast<unsigned>(c) << ',';
        if (++column == 32) {
            out << '\n';
            column = 0;
        }
    }
    out << "0";
}

std::string escaped(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: embed_scripts <output.cpp> <manifest> <scripts folder> <generated folder> [<function>]\n";
        return 2;
    }
    const std::string output = argv[1], manifest = argv[2], scripts = argv[3], generated = argv[4];
    const std::string function = argc == 6 ? argv[5] : "embeddedScripts";

    std::ifstream in(manifest);
    if (!in) {
        std::cerr << "cannot read " << manifest << "\n";
        return 1;
    }
    std::vector<Item> items;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Item item;
        std::string rest;
        if (!(fields >> item.version >> item.source) || (fields >> rest)) {
            std::cerr << manifest << ":" << lineNo << ": expected '<version> <file>' or '<version> gen:<name>'\n";
            return 1;
        }
        if (!items.empty() && item.version < items.back().version) {
            std::cerr << manifest << ":" << lineNo << ": version " << item.version << " sorts before "
                      << items.back().version << "\n";
            return 1;
        }
        const std::string path = item.source.rfind("gen:", 0) == 0
                                     ? generated + "/" + item.source.substr(4) + ".sql"
                                     : scripts + "/" + item.source;
        if (!readFile(path, item.text)) {
            std::cerr << manifest << ":" << lineNo << ": cannot read " << path << "\n";
            return 1;
        }
        items.push_back(std::move(item));
    }

    const std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << "// Generated from the script manifest at build time; do not edit.\n"
               "#include \"script_collection.h\"\n\n"
               "namespace {\n";
        for (size_t i = 0; i < items.size(); ++i) {
            out << "const unsigned char item" << i << "[] = {\n";
            writeBytes(out, items[i].text);
            out << "};\n";
        }
        out << "struct Raw { const char* version; const char* source; const unsigned char* text; unsigned long size; };\n"
               "const Raw raw[] = {\n";
        for (size_t i = 0; i < items.size(); ++i)
            out << "    {\"" << escaped(items[i].version) << "\", \"" << escaped(items[i].source) << "\", item" << i
                << ", " << items[i].text.size() << "UL},\n";
        out << "    {nullptr, nullptr, nullptr, 0UL}\n};\n"
               "}  // namespace\n\n"
               "namespace fiscal::schema {\n"
               "std::vector<ScriptItem> " << function << "()\n{\n"
               "    std::vector<ScriptItem> items;\n"
               "    for (const Raw* r = raw; r->version; ++r) {\n"
               "        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(r->text),\n"
               "                                               static_cast<qsizetype>(r->size));\n"
               "        items.push_back(makeItem(QString::fromUtf8(r->version), text, QString::fromUtf8(r->source)));\n"
               "    }\n"
               "    return items;\n}\n"
               "}  // namespace fiscal::schema\n";
        if (!out) {
            std::cerr << "cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::cerr << "cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
