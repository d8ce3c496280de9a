/*
 * Reads, checks and stores the EFD-Reinf records of a company over a second database connection,
 * and starts the external import program. load fills one Record per page plus two property values;
 * the form edits those in memory, r1000Refusal tells whether the R1000 page may be saved, and save
 * writes the record of the open page and then the properties. The check is not part of save, so
 * the caller has to ask it first. The record's id decides between update and insert, and the R1000
 * record also supplies the inscription type to other pages.
 */
#include "companies/company_reinf.h"

#include <QDate>
#include <QRegularExpression>

namespace fiscal::movements {

namespace {

// Drops punctuation and spaces and keeps the order of the digits: "12.345.678/0001-90" becomes
// "12345678000190".
QString digits(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit()) out += c;
    return out;
}

// Reads a column so that absent, null and blank all count as not filled in and give the fallback.
// A filled value comes back as it was stored, untrimmed, so callers that compare or measure it
// trim it themselves.
db::Value valueOr(const CompanyReinf::Record& r, const char* column, const db::Value& fallback = db::Value())
{
    auto it = r.values.find(QLatin1String(column));
    if (it == r.values.end() || it->second.isNull()) return fallback;
    if (it->second.toString().trimmed().isEmpty()) return fallback;
    return it->second;
}

// Describes how a page maps to its table. readInto selects the columns in this order and reads
// them back by position, so the list is the one place to extend when a page gains a column.
struct PageColumns {
    const char* key;
    // The columns the page reads and edits (besides the ones the save sets).
    QStringList columns;
};

// The page is the index into the array, so the entries must keep the order of the Page
// enumerators, as must the arrays in table and record. An enumerator added in the middle would
// shift a page onto another table's columns.
const PageColumns& columnsOf(CompanyReinf::Page p)
{
    static const PageColumns pages[] = {
        {"ID_R1000",
         {"TPINSC", "NRINSC", "INIVALID_IDEPERIODO", "FIMVALID_IDEPERIODO", "CLASSTRIB_INCLUSAO",
          "INDESCRITURACAO_INCLUSAO", "INDDESONERACAO_INCLUSAO", "INDSITPJ_INCLUSAO", "INDACORDOISENMULTA_INCLUSAO",
          "IDEEFR_INFOEFR", "CNPJEFR_ALTERACAO", "NMCTT_INCLUSAO", "EMAIL_INCLUSAO", "CPFCTT_INCLUSAO",
          "FONEFIXO_INCLUSAO", "FONECEL_INCLUSAO", "REGIME_CONTABIL", "ID_FILIAL"}},
        {"ID_R2010", {"INDOBRA", "INDCPRB", "TPPROCRETPRINC", "NRPROCRETPRINC", "CODSUSPPRINC", "VALORPRINC"}},
        {"ID_R2020", {"INDOBRA", "TPPROCRETPRINC", "NRPROCRETPRINC", "CODSUSPPRINC", "VLRRETENCAO"}},
        {"ID_R2099",
         {"NMRESP", "CPFRESP", "TELEFONE", "EMAIL", "EVTSERVTM", "EVTSERVPR", "EVTASSDESPREC", "EVTASSDESPREP",
          "EVTCOMPROD", "EVTCPRB", "EVTPGTOS", "COMPSEMMOVTO"}},
        {"ID_R9000", {"TPINSC", "NRINSC", "TPEVENTO", "NRRECEVT", "PERAPUR"}},
    };
    return pages[p];
}

// Loads at most one row into r. The record is emptied first, so when no row matches it stays
// without an id and a later write inserts. Table and column names come from the fixed lists here,
// while the values of the condition travel as parameters.
void readInto(db::Connection& c, CompanyReinf::Page p, CompanyReinf::Record& r, const QString& where,
              const db::Params& params)
{
    const PageColumns& pc = columnsOf(p);
    r = {};
    // When several rows match, the ordering by key makes the lowest id the one shown and later
    // updated.
    const QString sql = QStringLiteral("select first 1 %1, %2 from %3 where %4 order by %1")
                            .arg(QLatin1String(pc.key), pc.columns.join(QStringLiteral(", ")),
                                 QLatin1String(CompanyReinf::table(p)), where);
    const std::vector<db::Row> rows = c.selectAll(sql, params);
    if (rows.empty()) return;
    const db::Row& row = rows.front();
    r.id = row.at(0).toInt();
    // Position 0 of the row is the key, so column i of the page sits at i + 1: for R2010, INDOBRA
    // is at 1 and INDCPRB at 2.
    for (int i = 0; i < pc.columns.size(); ++i) r.values[pc.columns[i]] = row.at(i + 1);
}

}  // namespace

// Gives display text: a missing column and a null both come back as an empty string, so the caller
// cannot tell them apart.
QString CompanyReinf::Record::text(const QString& column) const
{
    auto it = values.find(column);
    return it == values.end() || it->second.isNull() ? QString() : it->second.toString().trimmed();
}

// The name serves twice: as the table in the SQL and, after "SQ_", as the sequence that numbers
// new rows.
const char* CompanyReinf::table(Page p)
{
    static const char* const names[] = {"R1000", "R2010", "R2020", "R2099", "R9000"};
    return names[p];
}

// Hands out the member itself, not a copy, so a change made through the reference is what save
// later writes.
CompanyReinf::Record& CompanyReinf::record(Page p)
{
    Record* all[] = {&r1000, &r2010, &r2020, &r2099, &r9000};
    return *all[p];
}

// Formats the month the way PERAPUR is compared and stored: 2024 and 3 give "2024-03". A month
// outside 1 to 12 makes an invalid date, which formats as an empty string.
QString CompanyReinf::period(int year, int month)
{
    return QDate(year, month, 1).toString(QStringLiteral("yyyy-MM"));
}

// Choices per column, written as "code=text" with the stored code before the first equals sign:
// INDOBRA holds 1 for "1=Obra de Construção Civil - Empreitada Total". The map is keyed by column
// name, so columns of the same name on different pages, such as TPINSC, share a list.
const std::map<QString, QStringList>& CompanyReinf::valueLists()
{
    static const QStringList yesNo{"S=SIM", "N=NÃO"};
    static const QStringList obra{"0=Não é obra de construção civil ou não está sujeita a matrícula de obra",
                                  "1=Obra de Construção Civil - Empreitada Total",
                                  "2=Obra de Construção Civil - Empreitada Parcial"};
    static const QStringList processo{"1=Administrativo", "2=Judicial"};
    static const std::map<QString, QStringList> lists{
        {QStringLiteral("TPINSC"), {"1=CNPJ", "2=CPF"}},
        {QStringLiteral("INDESCRITURACAO_INCLUSAO"), {"0=Empresa Não obrigada à ECD", "1=Empresa obrigada à ECD"}},
        {QStringLiteral("INDDESONERACAO_INCLUSAO"),
         {"0=Não Aplicável", "1=Empresa enquadrada nos artigos 7° a 9° da Lei 12.546/2011"}},
        {QStringLiteral("INDSITPJ_INCLUSAO"),
         {"0=Situação Normal", "1=Extinção", "2=Fusão", "3=Cisão ", "4=Incorporação."}},
        {QStringLiteral("INDACORDOISENMULTA_INCLUSAO"), {"0=Sem acordo", "1=Com acordo"}},
        {QStringLiteral("IDEEFR_INFOEFR"), {"0=É EFR", "1=Não é EFR"}},
        {QStringLiteral("REGIME_CONTABIL"), {"0=Caixa", "1=Competência"}},
        {QStringLiteral("INDOBRA"), obra},
        {QStringLiteral("INDCPRB"),
         {"0=Não é contribuinte da Contribuição Previdenciária sobre a Receita Bruta (CPRB) - Retenção 11%",
          "1=Contribuinte da Contribuição Previdenciária sobre a Receita Bruta (CPRB) - Retenção 3,5%"}},
        {QStringLiteral("TPPROCRETPRINC"), processo},
        {QStringLiteral("EVTSERVTM"), yesNo},
        {QStringLiteral("EVTSERVPR"), yesNo},
        {QStringLiteral("EVTASSDESPREC"), yesNo},
        {QStringLiteral("EVTASSDESPREP"), yesNo},
        {QStringLiteral("EVTCOMPROD"), yesNo},
        {QStringLiteral("EVTCPRB"), yesNo},
        {QStringLiteral("EVTPGTOS"), yesNo},
        {QStringLiteral("PR_COD_CONT"),
         {"01=Contribuição não-cumulativa apurada a alíquota básica",
          "02=Contribuição não-cumulativa apurada a alíquotas diferenciadas",
          "03=Contribuição não-cumulativa apurada a alíquota por unidade de medida de produto",
          "04=Contribuição não-cumulativa apurada a alíquota básica - Atividade Imobiliária",
          "31=Contribuição apurada por substituição tributária",
          "32=Contribuição apurada por substituição tributária - Vendas à Zona Franca de Manaus",
          "51=Contribuição cumulativa apurada a alíquota básica",
          "52=Contribuição cumulativa apurada a alíquotas diferenciadas",
          "53=Contribuição cumulativa apurada a alíquota por unidade de medida de produto",
          "54=Contribuição cumulativa apurada a alíquota básica - Atividade Imobiliária",
          "70=Contribuição apurada da Atividade Imobiliária - RET",
          "71=Contribuição apurada de SCP - Incidência Não Cumulativa",
          "72=Contribuição apurada de SCP - Incidência Cumulativa",
          "99=Contribuição para o PIS/Pasep - Folha de Salários"}},
        {QStringLiteral("TIPO_REGIME"),
         {"0=NEHUM", "1=NORMAL", "2=SIMPLES NACIONAL", "3=LUCRO REAL", "4=LUCRO PRESUMIDO"}},
    };
    return lists;
}

// Finds the help text by the field's visible label, so renaming a label on the page without
// changing it here silently loses its hint. An unknown label gives an empty string, as does any
// label on R1000 and R9000.
QString CompanyReinf::hint(Page p, const QString& label)
{
    struct Hint {
        const char* label;
        const char* text;
    };
    static const Hint common[] = {
        {"Tipo de Processo",
         "Preencher com o código correspondente ao tipo de processo:\n1 - Administrativo;\n2 - Judicial."},
        {"Nr. do Proc. Adm/Judicial",
         "Informar o número do processo administrativo/judicial.\nValidação: deve ser um número de processo "
         "cadastrado através do evento R-1070."},
        {"Cod. Susp.",
         "Código do Indicativo da Suspensão, atribuído pelo contribuinte.\nEste campo deve ser utilizado se, num "
         "mesmo processo, houver mais de uma matéria tributária objeto de contestação e as decisões forem "
         "diferentes para cada uma.\nValidação: se informado, deve constar na tabela de processos (R-1070)."},
        {"Valor Retenção",
         "Valor da retenção de contribuição previdenciária principal que deixou de ser\nefetuada em função de "
         "processo administrativo ou judicial.\nValidação: deve ser maior que zero."},
        {"Ind. Obra",
         "Indicativo de Prestação de Serviços em Obra de Construção Civil:\n0 - Não é obra de construção civil ou "
         "não está sujeita a matrícula de obra;\n1 - Obra de Construção Civil - Empreitada Total;\n2 - Obra de "
         "Construção Civil - Empreitada Parcial.\nValores válidos: 0, 1, 2."},
    };
    static const Hint cprb{
        "Ind. CPRB",
        "Indicativo se o Prestador é contribuinte da Contribuição Previdenciária sobre a\nReceita Bruta (CPRB), a "
        "qual reduz a alíquota de 11% para 3,5% na retenção de contribuição previdenciária:\n0 - Não é "
        "contribuinte da CPRB - retenção de 11%;\n1 - Contribuinte da CPRB - retenção de 3,5%.\nValores válidos: "
        "0, 1."};
    static const Hint closing[] = {
        {"Evt. Serv. Tm",
         "Contratou serviços sujeitos à retenção de contribuição previdenciária?\nS - Sim;\nN - Não.\nValidação: "
         "se S, deve existir evento R-2010 para o período de apuração."},
        {"Evt. Serv. Pr",
         "Prestou serviços sujeitos à retenção de contribuição previdenciária?\nS - Sim;\nN - Não.\nValidação: se "
         "S, deve existir evento R-2020 para o período de apuração."},
        {"Evt. Ass. Desp. Rec",
         "A associação desportiva que mantém equipe de futebol profissional, possui informações\nsobre recursos "
         "recebidos?\nS - Sim;\nN - Não.\nValidação: se S, deve existir evento R-2030 para o período."},
        {"Evt. Ass. Desp. Rep",
         "Possui informações sobre repasses efetuados à associação desportiva que mantém equipe\nde futebol "
         "profissional?\nS - Sim;\nN - Não.\nValidação: se S, deve existir evento R-2040 para o período."},
        {"Evt. Com. Prod",
         "O produtor rural PJ/Agroindústria possui informações de comercialização de produção?\nS - Sim;\nN - "
         "Não.\nValidação: se S, deve existir evento R-2050 para o período."},
        {"Evt. CPRB",
         "Possui informações sobre a apuração da Contribuição Previdenciária sobre a\nReceita Bruta?\nS - Sim;\nN "
         "- Não.\nValidação: se S, deve existir evento R-2060 para o período."},
        {"Evt. Pgtos",
         "Possui informações de pagamentos diversos no período de apuração?\nS - Sim;\nN - Não.\nValidação: se S, "
         "deve existir evento R-2070 para o período."},
        {"Comp. Sem Movto",
         "Informar a primeira competência a partir da qual não houve movimento, cuja situação\nperdura até a "
         "competência atual.\nFormato: AAAA-MM.\nValidação: deve ser anterior ao período de apuração."},
    };
    // The labels in the tables are UTF-8 literals, so the incoming label is brought to the same
    // bytes before comparing. The match is exact in case and punctuation once the outer spaces are
    // gone.
    const QByteArray l = label.trimmed().toUtf8();
    auto find = [&](const Hint* begin, const Hint* end) -> QString {
        for (const Hint* h = begin; h != end; ++h)
            if (l == h->label) return QString::fromUtf8(h->text);
        return {};
    };
    switch (p) {
    case R2010:
        // The CPRB hint stands apart from the common ones because INDCPRB belongs to R2010 and not
        // to R2020, which shares the rest.
        if (l == cprb.label) return QString::fromUtf8(cprb.text);
        return find(std::begin(common), std::end(common));
    case R2020:
        return find(std::begin(common), std::end(common));
    case R2099:
        return find(std::begin(closing), std::end(closing));
    default:
        return {};
    }
}

// Fills all five records and the two properties for the company and branch given. R1000 and R9000
// are looked up by company alone, R2099 by company and branch, R2010 and R2020 by the period as
// well; the branch and period passed here should therefore be the ones later given to save.
void CompanyReinf::load(int company, int branch, const QString& period)
{
    prCodCont.clear();
    tipoRegime = db::Value();
    // Everything is cleared before the early return. Without that, a form with no connection or no
    // company yet would keep showing the previous company's records, and their ids would direct a
    // save to the wrong rows.
    for (Page p : {R1000, R2010, R2020, R2099, R9000}) record(p) = {};
    if (!available() || company <= 0) return;
    db::Connection& c = *tarvel_;
    readInto(c, R1000, r1000, QStringLiteral("ID_EMPRESA = :E"), {{"E", company}});
    readInto(c, R2010, r2010, QStringLiteral("ID_EMPRESA = :E and ID_FILIAL = :F and PERAPUR = :P"),
             {{"E", company}, {"F", branch}, {"P", period}});
    readInto(c, R2020, r2020, QStringLiteral("ID_EMPRESA = :E and ID_FILIAL = :F and PERAPUR = :P"),
             {{"E", company}, {"F", branch}, {"P", period}});
    readInto(c, R2099, r2099, QStringLiteral("ID_EMPRESA = :E and ID_FILIAL = :F"), {{"E", company}, {"F", branch}});
    readInto(c, R9000, r9000, QStringLiteral("ID_EMPRESA = :E"), {{"E", company}});
    const std::vector<db::Row> props = c.selectAll(
        QStringLiteral("select PR_COD_CONT, TIPO_REGIME from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E"),
        {{"E", company}});
    // Without a property row the two values stay as cleared above: an empty code and a null
    // regime.
    if (!props.empty()) {
        prCodCont = props.front().at(0).isNull() ? QString() : props.front().at(0).toString().trimmed();
        tipoRegime = props.front().at(1);
    }
}

// Writes one record, as an update when it has an id and as an insert otherwise. The columns come
// by value because the method adds one of its own. Names and parameters are built in a single pass
// over the map, so each column and its value share a name. It uses the connection without testing
// it; save has already done so.
void CompanyReinf::write(Page p, Record& r, std::map<QString, db::Value> columns)
{
    db::Connection& c = *tarvel_;
    const QString key = QLatin1String(columnsOf(p).key);
    const QString name = QLatin1String(table(p));
    columns[QStringLiteral("TIPO_ENVIO")] = QStringLiteral("P");
    db::Params params;
    QStringList names;
    for (const auto& [column, value] : columns) {
        names << column;
        params.push_back({column, value});
    }
    // Each record in a transaction of its own, apart from the company's.
    db::ScopedTransaction tx(c);
    // The key goes into the condition and not into the assignments. With columns NRINSC and TPINSC
    // the text reads "update R1000 set NRINSC = :NRINSC, TPINSC = :TPINSC where ID_R1000 = :ID".
    if (r.id > 0) {
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral(" = :") + n;
        params.push_back({QStringLiteral("ID"), r.id});
        c.execute(QStringLiteral("update %1 set %2 where %3 = :ID").arg(name, sets.join(QStringLiteral(", ")), key),
                  params);
    } else {
        // The new key is drawn from the table's own sequence, SQ_R1000 for R1000, before the
        // insert, so it is known without reading the row back.
        const int id = c.selectOne(QStringLiteral("select next value for SQ_%1 from RDB$DATABASE").arg(name)).at(0).toInt();
        params.push_back({key, id});
        names << key;
        // The format supplies the first colon and the join supplies the others: names A and B give
        // "(A, B) values (:A, :B)".
        c.execute(QStringLiteral("insert into %1 (%2) values (:%3)")
                      .arg(name, names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :"))),
                  params);
        // Keeping the id makes the next save of this record an update; otherwise saving twice
        // would insert two rows.
        r.id = id;
    }
    tx.commit();
    // The record takes over what was stored, including the columns that save added, so memory
    // matches the row without another load. This follows the commit, so a failed write leaves the
    // edited values as they were.
    for (const auto& [column, value] : columns) r.values[column] = value;
}

// Returns the first reason not to save R1000, or an empty string when there is none. It passes
// when another page is open, since save then leaves R1000 unwritten. The order is fixed: required
// fields and lengths, then the format of the months, then the CPF.
QString CompanyReinf::r1000Refusal() const
{
    if (page != R1000) return {};
    struct Rule {
        const char* column;
        const char* label;
        int minimum;  // 0 optional
        // 0 means that the length is not checked. The minimum is merely a required flag, not a
        // length.
        int maximum;
    };
    // The required ones in the order the page shows them.
    static const Rule rules[] = {{"TPINSC", "Tipo Inscrição", 1, 0},
                                 {"INIVALID_IDEPERIODO", "Início Validade", 1, 7},
                                 {"FIMVALID_IDEPERIODO", "Fim Validade", 0, 7},
                                 {"CLASSTRIB_INCLUSAO", "Class. Tributária", 1, 2},
                                 {"INDESCRITURACAO_INCLUSAO", "Ind. Escrituração", 1, 0},
                                 {"INDDESONERACAO_INCLUSAO", "Ind. Desoneração", 1, 0},
                                 {"INDACORDOISENMULTA_INCLUSAO", "Acordo Isenção Multa", 1, 0},
                                 {"NMCTT_INCLUSAO", "Contato", 1, 70},
                                 {"EMAIL_INCLUSAO", "E-mail", 0, 60},
                                 {"CPFCTT_INCLUSAO", "CPF Contato", 1, 0},
                                 {"FONEFIXO_INCLUSAO", "Telefone Fixo", 0, 13},
                                 {"FONECEL_INCLUSAO", "Telefone Celular", 0, 13}};
    // A page with none of the listed fields filled is taken as not in use and passes. One filled
    // field is enough to make all the required ones due: a contact name alone is refused first for
    // the missing "Tipo Inscrição".
    bool typed = false;
    for (const Rule& r : rules) typed = typed || !valueOr(r1000, r.column).isNull();
    if (!typed) return {};
    const QString where = QStringLiteral(" (EFD - R1000): o R-1000 não é aceito sem ele.");
    for (const Rule& r : rules) {
        const QString value = valueOr(r1000, r.column).toString().trimmed();
        const QString label = QStringLiteral("\"") + QString::fromUtf8(r.label) + QStringLiteral("\"");
        if (value.isEmpty()) {
            // An empty optional field skips the length check and goes on to the next rule.
            if (r.minimum > 0) return QStringLiteral("Informe o campo ") + label + where;
            continue;
        }
        if (r.maximum > 0 && value.size() > r.maximum)
            return QStringLiteral("O campo %1 tem até %2 caracteres (EFD - R1000).").arg(label).arg(r.maximum);
    }
    // Accepts the years 2000 to 2099 with a two-digit month: "2024-09" passes, "2024-9" and
    // "2024-13" do not.
    static const QRegularExpression month(QStringLiteral("^20\\d{2}-(0[1-9]|1[0-2])$"));
    // An empty value passes here: the start of validity was already required above, and the end
    // may be left open.
    for (const char* c : {"INIVALID_IDEPERIODO", "FIMVALID_IDEPERIODO"}) {
        const QString value = valueOr(r1000, c).toString().trimmed();
        if (!value.isEmpty() && !month.match(value).hasMatch())
            return QStringLiteral("O campo \"%1\" é um mês no formato aaaa-mm (EFD - R1000).")
                .arg(QString::fromUtf8(c[0] == 'I' ? "Início Validade" : "Fim Validade"));
    }
    // The digits are counted, so the CPF may be typed with or without punctuation.
    // "123.456.789-09" has 11 of them and passes.
    if (digits(valueOr(r1000, "CPFCTT_INCLUSAO").toString()).size() != 11)
        return QStringLiteral("O campo \"CPF Contato\" tem 11 dígitos (EFD - R1000).");
    return {};
}

// Stores the open page, then the two properties whichever page is open; without a connection it
// does nothing. The page's record is committed by write before the properties are updated in a
// second transaction, so a failure in the latter does not undo the former.
void CompanyReinf::save(int company, int branch, const QString& taxNumber, const QString& period)
{
    if (!available()) return;
    // The registers take the tax number without its punctuation.
    const QString number = digits(taxNumber);
    // Taken from R1000 even when R2099 or R9000 is the open page, because their rows repeat the
    // company's inscription type. The R1000 record must therefore be loaded whichever page is
    // shown.
    const db::Value inscription = valueOr(r1000, "TPINSC");
    switch (page) {
    case R1000: {
        // No inscription type means that R1000 was not filled in. Leaving the switch, rather than
        // the method, still lets the properties be saved.
        if (inscription.isNull()) break;
        std::map<QString, db::Value> cols;
        for (const char* c : {"INIVALID_IDEPERIODO", "FIMVALID_IDEPERIODO", "CLASSTRIB_INCLUSAO",
                              "INDESCRITURACAO_INCLUSAO", "INDDESONERACAO_INCLUSAO", "INDSITPJ_INCLUSAO",
                              "INDACORDOISENMULTA_INCLUSAO", "CNPJEFR_ALTERACAO", "NMCTT_INCLUSAO",
                              "EMAIL_INCLUSAO", "CPFCTT_INCLUSAO", "FONEFIXO_INCLUSAO", "FONECEL_INCLUSAO"})
            cols[QLatin1String(c)] = valueOr(r1000, c);
        // The schema takes the contact's CPF as its digits.
        if (!cols[QStringLiteral("CPFCTT_INCLUSAO")].isNull())
            cols[QStringLiteral("CPFCTT_INCLUSAO")] = digits(cols[QStringLiteral("CPFCTT_INCLUSAO")].toString());
        cols[QStringLiteral("IDEEFR_INFOEFR")] = valueOr(r1000, "IDEEFR_INFOEFR", QStringLiteral("N"));
        cols[QStringLiteral("ID_EMPRESA")] = company;
        cols[QStringLiteral("ID_FILIAL")] = branch;
        cols[QStringLiteral("TPINSC")] = inscription;
        cols[QStringLiteral("NRINSC")] = number;
        // An accounting regime left blank is stored as 0, the code for "Caixa" in the value list.
        cols[QStringLiteral("REGIME_CONTABIL")] = valueOr(r1000, "REGIME_CONTABIL", 0);
        write(R1000, r1000, std::move(cols));
        break;
    }
    case R2010:
    case R2020: {
        // Both pages are saved alike, each with its own column list, so INDCPRB goes along for
        // R2010 alone. ID_NOTA is set for a new row and left out of an update, which keeps what
        // the row already has.
        Record& r = page == R2010 ? r2010 : r2020;
        std::map<QString, db::Value> cols;
        // The Latin-1 copy of the name is a temporary that lives until the full expression ends,
        // so the pointer is valid throughout the call to valueOr.
        for (const QString& c : columnsOf(page).columns) cols[c] = valueOr(r, c.toLatin1().constData());
        cols[QStringLiteral("ID_EMPRESA")] = company;
        cols[QStringLiteral("ID_FILIAL")] = branch;
        cols[QStringLiteral("TPINSC")] = 1;
        cols[QStringLiteral("NRINSC")] = number;
        cols[QStringLiteral("PERAPUR")] = period;
        // The company's own row belongs to no invoice.
        if (r.id == 0) cols[QStringLiteral("ID_NOTA")] = 0;
        write(page, r, std::move(cols));
        break;
    }
    case R2099: {
        std::map<QString, db::Value> cols;
        // An unanswered event question is stored as "N", the "no" of the S/N list. The columns
        // that do not begin with EVT, such as NMRESP and COMPSEMMOVTO, stay null when blank.
        for (const QString& c : columnsOf(R2099).columns)
            cols[c] = c.startsWith(QLatin1String("EVT")) ? valueOr(r2099, c.toLatin1().constData(), QStringLiteral("N"))
                                                         : valueOr(r2099, c.toLatin1().constData());
        cols[QStringLiteral("ID_EMPRESA")] = company;
        cols[QStringLiteral("ID_FILIAL")] = branch;
        cols[QStringLiteral("TPINSC")] = inscription;
        cols[QStringLiteral("NRINSC")] = number;
        write(R2099, r2099, std::move(cols));
        break;
    }
    case R9000: {
        std::map<QString, db::Value> cols;
        // These three are what the page itself contributes; the identification columns are set
        // below and replace any value the record was loaded with.
        for (const char* c : {"TPEVENTO", "NRRECEVT", "PERAPUR"}) cols[QLatin1String(c)] = valueOr(r9000, c);
        cols[QStringLiteral("ID_EMPRESA")] = company;
        cols[QStringLiteral("ID_FILIAL")] = branch;
        cols[QStringLiteral("TPINSC")] = inscription;
        cols[QStringLiteral("NRINSC")] = valueOr(r1000, "NRINSC");
        write(R9000, r9000, std::move(cols));
        break;
    }
    }
    // An update alone: a company without a row in PROPRIEDADE_EMPRESA gets none here. An empty
    // contribution code is stored as null, while a null regime is stored as 0, the "none" entry of
    // its list.
    db::ScopedTransaction tx(*tarvel_);
    tarvel_->execute(
        QStringLiteral("update PROPRIEDADE_EMPRESA set PR_COD_CONT = :C, TIPO_REGIME = :T where ID_EMPRESA = :E"),
        {{"C", prCodCont.isEmpty() ? db::Value() : db::Value(prCodCont)},
         {"T", tipoRegime.isNull() ? db::Value(0) : tipoRegime},
         {"E", company}});
    tx.commit();
}

}  // namespace fiscal::movements

#include "settings/sys_data_modules.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace fiscal::movements {

// Starts the import program found under the root folder, with that folder as its working
// directory. An empty result means success; otherwise the text is a message ready to show the
// user. The checks come before the start, so a missing program or a refused code launches nothing.
QString StartCorvane(const QString& rootFolder, const QString& clientCode)
{
    const QString program = QDir(rootFolder).filePath(QStringLiteral("Dll/Corvane"));
    if (!QFileInfo(program).isFile())
        return QStringLiteral("Programa de importação não encontrado: ") + QDir::toNativeSeparators(program);
    // The first argument is fixed and the client code, when there is one, comes second. An empty
    // code is left out altogether, not passed as an empty argument.
    QStringList arguments{QStringLiteral("Fiscal")};
    if (!clientCode.isEmpty()) {
        // Only a code the start-up would take reaches the tool.
        if (!core::TsysDataModules::IsValidClientCode(clientCode))
            return QStringLiteral("Código do cliente inválido: ") + clientCode;
        arguments << clientCode;
    }
    // Detached, so the program goes on by itself and may outlive this one. Success says that it
    // was started, not that the import finished or worked.
    if (!QProcess::startDetached(program, arguments, rootFolder))
        return QStringLiteral("Não foi possível iniciar o programa de importação: ") +
               QDir::toNativeSeparators(program);
    return {};
}

}  // namespace fiscal::movements
