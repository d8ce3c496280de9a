// Writes the municipality codes of the IBGE table (schema/data) as a sorted
// C++ array, so that the field check needs no file at run time.
// usage: municipios <output.cpp> <municipios_ibge.csv>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: municipios <output.cpp> <municipios_ibge.csv>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    const QString header = text.readLine();
    if (!header.startsWith(QStringLiteral("ibge_code,"))) {
        std::fprintf(stderr, "%s: the first column is not ibge_code\n", argv[2]);
        return 1;
    }
    std::vector<int> codes;
    int lineNo = 1;
    while (!text.atEnd()) {
        const QString line = text.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty()) continue;
        const QString field = line.section(u',', 0, 0);
        bool ok = false;
        const int code = field.toInt(&ok);
        if (!ok || field.size() != 7) {
            std::fprintf(stderr, "%s:%d: '%s' is not a seven-digit code\n", argv[2], lineNo, qPrintable(field));
            return 1;
        }
        codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());

    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    QByteArray body = "// Generated from municipios_ibge.csv; do not edit.\n"
                      "#include <cstddef>\n#include <cstdint>\n\nnamespace fiscal::sped {\n\n"
                      "extern const std::int32_t kMunicipiosIBGE[];\nextern const std::size_t kMunicipiosIBGECount;\n"
                      "const std::int32_t kMunicipiosIBGE[] = {";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        body += (i % 10 == 0) ? "\n    " : " ";
        body += QByteArray::number(codes[i]) + ',';
    }
    body += "\n};\nconst std::size_t kMunicipiosIBGECount = " + QByteArray::number(qulonglong(codes.size())) +
            ";\n\n}  // namespace fiscal::sped\n";
    out.write(body);
    return out.commit() ? 0 : 1;
}
