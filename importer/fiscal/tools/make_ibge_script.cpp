// Writes the script that gives a database the IBGE municipality table, from
// the repository's copy of the published table, so that the data stays data
// and is never typed into SQL.
// usage: make_ibge_script <output.sql> <municipios_ibge.csv>
#include "plain_capitals.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ibge_script <output.sql> <municipios_ibge.csv>\n");
        return 2;
    }
    try {
        QFile in(QString::fromLocal8Bit(argv[2]));
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("cannot read ") + in.fileName());
        QTextStream csv(&in);
        csv.setEncoding(QStringConverter::Utf8);
        if (csv.readLine() != QStringLiteral("ibge_code,name,uf")) fail(QStringLiteral("unexpected header"));

        QString out;
        QTextStream sql(&out);
        sql << "-- Generated at build time from schema/data/municipios_ibge.csv; do not edit.\n"
               "CREATE TABLE IBGE (\n"
               "    ID_MUNICIPIO  INTEGER NOT NULL,\n"
               "    ID_UF         INTEGER NOT NULL,\n"
               "    MUNICIPIO     VARCHAR(112) NOT NULL\n"
               ");\n"
               "CREATE INDEX XIE1IBGE ON IBGE (ID_UF, ID_MUNICIPIO);\n"
               "COMMIT WORK;\n";
        int rows = 0;
        int lineNo = 1;
        while (!csv.atEnd()) {
            const QString line = csv.readLine();
            ++lineNo;
            if (line.trimmed().isEmpty()) continue;
            // The names hold no comma and no quote, so the line splits plainly.
            const QStringList f = line.split(u',');
            if (f.size() != 3 || line.contains(u'"')) fail(QStringLiteral("line %1: unexpected fields").arg(lineNo));
            const QString code = f[0].trimmed();
            bool ok = false;
            code.toInt(&ok);
            if (!ok || code.size() != 7) fail(QStringLiteral("line %1: bad IBGE code %2").arg(lineNo).arg(code));
            QString name = plainCapitals(f[1].trimmed());
            if (name.isEmpty() || name.size() > 112) fail(QStringLiteral("line %1: bad name").arg(lineNo));
            name.replace(u'\'', QStringLiteral("''"));
            sql << "INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (" << code << ", " << code.left(2) << ", '"
                << name << "');\n";
            if (++rows % 500 == 0) sql << "COMMIT WORK;\n";
        }
        if (rows == 0) fail(QStringLiteral("the table is empty"));
        sql.flush();
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out.toUtf8()) < 0 || !f.flush())
            fail(QStringLiteral("cannot write the script"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_ibge_script: %s\n", e.what());
        return 1;
    }
    return 0;
}
