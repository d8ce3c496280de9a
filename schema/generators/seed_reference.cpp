// Writes the reference rows of a new database from the published tables
// (the CFOP table, the Simples Nacional brackets, the IBGE municipalities and
// the EFD-Reinf income natures) and the rule tables of schema/rules, so that
// the data stays data and is never typed into SQL.
// usage: seed_reference <output.sql> <repository root> <reference data folder>
#include "plain_capitals.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void fail(const QString& why)
{
    throw std::runtime_error(why.toStdString());
}

// Reads a CSV with one header line; a field is quoted only when it holds the
// separator or a quote. Extra fields past the header's count are joined back
// into the last one (the free-text reasons of the rule tables).
std::vector<QHash<QString, QString>> readCsv(const QString& path, QChar separator = u',')
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("cannot read ") + path);
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const QStringList header = in.readLine().split(separator);
    std::vector<QHash<QString, QString>> rows;
    int lineNo = 1;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty()) continue;
        QStringList fields;
        QString cur;
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') { cur += u'"'; ++i; }
                else if (c == u'"') quoted = false;
                else cur += c;
            } else if (c == u'"') {
                quoted = true;
            } else if (c == separator) {
                fields << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        fields << cur;
        while (fields.size() > header.size()) {
            const QString extra = fields.takeLast();
            fields.last() += separator + extra;
        }
        if (fields.size() != header.size())
            fail(QStringLiteral("%1:%2: %3 fields, %4 expected").arg(path).arg(lineNo).arg(fields.size()).arg(header.size()));
        QHash<QString, QString> row;
        for (int i = 0; i < header.size(); ++i) row.insert(header[i], fields[i].trimmed());
        rows.push_back(row);
    }
    return rows;
}

QString sqlText(const QString& s)
{
    if (s.contains(u'@')) fail(QStringLiteral("'@' cannot stand in a script item: ") + s);
    QString t = s;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// A published number with a point as decimal separator, checked so that a
// typo in a data file stops the build instead of seeding a wrong rate.
QString number(const QString& s)
{
    bool ok = false;
    s.toDouble(&ok);
    if (!ok || s.contains(u',')) fail(QStringLiteral("not a number: ") + s);
    return s;
}

struct ClassRule {
    QChar side;
    int first;
    int last;
    QString cls;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: seed_reference <output.sql> <repository root> <reference data folder>\n");
        return 2;
    }
    try {
        const QString root = QString::fromLocal8Bit(argv[2]);
        const QString data = QString::fromLocal8Bit(argv[3]);
        QString out;
        QTextStream sql(&out);
        sql << "-- Generated at build time from the published reference tables; do not edit.\n\n";

        // The published titles are longer than the sixty characters the
        // older edition of the table used.
        sql << "ALTER TABLE CODIGO_FISCAL ALTER COLUMN CF_DESCRICAO TYPE VARCHAR(400)@\n\n";

        std::vector<ClassRule> rules;
        for (const auto& r : readCsv(root + QStringLiteral("/schema/rules/cfop_classes.csv")))
            rules.push_back({r.value("side").at(0), r.value("first").toInt(), r.value("last").toInt(), r.value("class")});

        int cfops = 0;
        for (const auto& r : readCsv(data + QStringLiteral("/cfop.csv"))) {
            const QString code = r.value("code");
            if (code.size() != 5 || code[1] != u'.') fail(QStringLiteral("bad CFOP ") + code);
            const int digit = code[0].digitValue();
            const QChar side = digit >= 1 && digit <= 3 ? u'E' : (digit >= 5 && digit <= 7 ? u'S' : u'?');
            if (side == u'?') fail(QStringLiteral("bad CFOP ") + code);
            const int group = code.mid(2).toInt();
            QString cls = QStringLiteral("11");
            for (const ClassRule& rule : rules)
                if (rule.side == side && group >= rule.first && group <= rule.last) { cls = rule.cls; break; }
            sql << "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO, CF_DETALHE_FISCAL) VALUES ("
                << sqlText(code) << ", " << sqlText(plainCapitals(r.value("description"))) << ", " << sqlText(cls) << ", "
                << sqlText(QString(side)) << ", 'N') MATCHING (ID_CODIGO_FISCAL)@\n";
            ++cfops;
        }
        if (cfops == 0) fail(QStringLiteral("cfop.csv is empty"));
        sql << '\n';

        // Bracket tables, and the published annex each one is filled from.
        QHash<QString, QList<int>> tablesOfAnnex;
        for (const auto& r : readCsv(root + QStringLiteral("/schema/rules/bracket_tables.csv"))) {
            const int id = r.value("id").toInt();
            sql << "UPDATE OR INSERT INTO TABELA (ID_TABELA, TB_DESCRICAO, ID_USUARIO, DT_UPDATE) VALUES (" << id << ", "
                << sqlText(r.value("name")) << ", 2, CURRENT_TIMESTAMP) MATCHING (ID_TABELA)@\n";
            if (!r.value("source").isEmpty()) tablesOfAnnex[r.value("source")] << id;
        }
        sql << '\n';

        auto bracket = [&](int table, const QString& exercise, const QHash<QString, QString>& r, const QString& rate,
                           const QString& deduction) {
            sql << "UPDATE OR INSERT INTO FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL, FX_PERCENTUAL, FX_VALOR, "
                   "FX_IRPJ, FX_CSLL, FX_COFINS, FX_PIS, FX_INSS, FX_ICMS, FX_IPI, FX_ISS, FX_VALOR_DEDUZIR) VALUES ("
                << table << ", " << r.value("bracket").toInt() << ", DATE '" << exercise << "', " << number(r.value("revenue_from"))
                << ", " << number(r.value("revenue_to")) << ", " << number(rate) << ", 0, " << number(r.value("irpj")) << ", "
                << number(r.value("csll")) << ", " << number(r.value("cofins")) << ", " << number(r.value("pis")) << ", "
                << number(r.value("cpp")) << ", " << number(r.value("icms")) << ", " << number(r.value("ipi")) << ", "
                << number(r.value("iss")) << ", " << number(deduction) << ") MATCHING (ID_TABELA, ID_FAIXA, FX_EXERCICIO)@\n";
        };
        // From 2018 the shares are percentages of the effective rate; in the
        // older tables the per-tax columns are rates of revenue, as published.
        for (const auto& r : readCsv(data + QStringLiteral("/simples_nacional_2018.csv")))
            for (int table : tablesOfAnnex.value(r.value("annex")))
                bracket(table, QStringLiteral("2018-01-01"), r, r.value("nominal_rate"), r.value("deduction"));
        for (const auto& r : readCsv(data + QStringLiteral("/simples_nacional_2007_2017.csv")))
            for (int table : tablesOfAnnex.value(r.value("annex")))
                bracket(table, r.value("valid_from"), r, r.value("total_rate"), QStringLiteral("0"));
        sql << '\n';

        // The payroll-ratio table that picks the annex V table (from July 2007).
        sql << "UPDATE OR INSERT INTO TABELA_FATOR (ID_TABELA_FATOR, TF_DESCRICAO, ID_USUARIO, DT_UPDATE) VALUES (1, 'FATOR ANEXO V', 2, CURRENT_TIMESTAMP) MATCHING (ID_TABELA_FATOR)@\n";
        const struct { int id; const char* from; const char* to; int table; } ranges[] = {
            {1, "0.000", "0.299", 19}, {2, "0.300", "0.349", 18}, {3, "0.350", "0.399", 17}, {4, "0.400", "0.999", 15}};
        for (const auto& g : ranges)
            sql << "UPDATE OR INSERT INTO TABELA_FATOR_FAIXA (ID_TABELA_FATOR_FAIXA, ID_TABELA_FATOR, FX_INICIAL, FX_FINAL, ID_TABELA, FX_EXERCICIO) VALUES ("
                << g.id << ", 1, " << g.from << ", " << g.to << ", " << g.table
                << ", DATE '2007-07-01') MATCHING (ID_TABELA_FATOR, ID_TABELA_FATOR_FAIXA)@\n";

        sql << '\n';

        // The IBGE municipalities: the 7-digit code is both the row's id and
        // its IBGE code, as the conversion of older databases left them. The
        // rows carry the table's base date, so that a second run rewrites
        // them unchanged.
        int municipalities = 0;
        for (const auto& r : readCsv(data + QStringLiteral("/municipios_ibge.csv"))) {
            const QString code = r.value("ibge_code");
            const QString uf = r.value("uf");
            bool ok = false;
            code.toInt(&ok);
            if (!ok || code.size() != 7) fail(QStringLiteral("bad IBGE code ") + code);
            if (uf.size() != 2 || uf != uf.toUpper()) fail(QStringLiteral("bad state of ") + code);
            const QString name = r.value("name").toUpper();
            if (name.isEmpty() || name.size() > 50) fail(QStringLiteral("bad name of ") + code);
            sql << "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, MU_CODIGO_IBGE, ID_UF, MU_DESCRICAO, ID_USUARIO, DT_UPDATE) VALUES ("
                << code << ", " << code << ", " << sqlText(uf) << ", " << sqlText(name)
                << ", 2, TIMESTAMP '2024-12-31 00:00:00') MATCHING (ID_MUNICIPIO)@\n";
            ++municipalities;
        }
        if (municipalities == 0) fail(QStringLiteral("municipios_ibge.csv is empty"));
        sql << '\n';

        // The state's own code of a municipality, which the state's
        // declarations carry in five positions where the IBGE code has seven.
        // Keyed by the IBGE code, so that a registry whose ids are not IBGE
        // codes finds them too.
        sql << "/*#EXIST_TABLE: MUNICIPIO_ESTADUAL*/\n"
               "CREATE TABLE MUNICIPIO_ESTADUAL (\n"
               "  MU_CODIGO_IBGE INTEGER NOT NULL,\n"
               "  ID_UF CHAR(2) NOT NULL,\n"
               "  ME_CODIGO VARCHAR(5) NOT NULL,\n"
               "  CONSTRAINT XPKMUNICIPIO_ESTADUAL PRIMARY KEY (MU_CODIGO_IBGE)\n"
               ")@\n";
        int stateCodes = 0;
        for (const auto& r : readCsv(data + QStringLiteral("/municipios_codigo_estadual.csv"))) {
            const QString code = r.value("ibge_code");
            const QString uf = r.value("uf");
            const QString state = r.value("state_code");
            bool ok = false;
            code.toInt(&ok);
            if (!ok || code.size() != 7) fail(QStringLiteral("bad IBGE code ") + code);
            if (uf.size() != 2 || uf != uf.toUpper()) fail(QStringLiteral("bad state of ") + code);
            bool digits = !state.isEmpty() && state.size() <= 5;
            for (QChar ch : state) digits = digits && ch.isDigit();
            if (!digits) fail(QStringLiteral("bad state code of ") + code);
            sql << "UPDATE OR INSERT INTO MUNICIPIO_ESTADUAL (MU_CODIGO_IBGE, ID_UF, ME_CODIGO) VALUES (" << code << ", "
                << sqlText(uf) << ", " << sqlText(state) << ") MATCHING (MU_CODIGO_IBGE)@\n";
            ++stateCodes;
        }
        if (stateCodes == 0) fail(QStringLiteral("municipios_codigo_estadual.csv is empty"));
        sql << '\n';

        // The EFD-Reinf income natures, one row per code. The published tax
        // column lists every tax of the code ("IR, CSLL, COFINS, PP, Agreg"),
        // longer than the ten characters first given to it.
        sql << "ALTER TABLE NATREND ALTER COLUMN TRIBUTO TYPE VARCHAR(30)@\n";
        int natures = 0;
        for (const auto& r : readCsv(data + QStringLiteral("/natureza_rendimentos.csv"), u';')) {
            const QString code = r.value("ID_NATREND");
            bool ok = false;
            code.toInt(&ok);
            if (!ok || code.size() != 5) fail(QStringLiteral("bad income nature ") + code);
            const QString text = r.value("NATREND");
            const QString tax = r.value("TRIBUTO");
            if (text.isEmpty() || text.size() > 500 || tax.size() > 30) fail(QStringLiteral("bad income nature ") + code);
            sql << "UPDATE OR INSERT INTO NATREND (ID_NATREND, NATREND, TRIBUTO) VALUES (" << code << ", " << sqlText(text)
                << ", " << (tax.isEmpty() ? QStringLiteral("NULL") : sqlText(tax)) << ") MATCHING (ID_NATREND)@\n";
            ++natures;
        }
        if (natures == 0) fail(QStringLiteral("natureza_rendimentos.csv is empty"));

        sql.flush();
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("cannot write the item"));
        f.write(out.toUtf8());
        if (!f.flush()) fail(QStringLiteral("cannot write the item"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed_reference: %s\n", e.what());
        return 1;
    }
    return 0;
}
