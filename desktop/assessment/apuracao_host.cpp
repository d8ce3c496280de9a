// What the formulas reach: the constants, the sub-period record, the query
// the host functions fill, the host functions, and the assessment itself as
// `self` with its one published query. Nothing else of the program.

#include "assessment/apuracao.h"

#include <QHash>

namespace fiscal::assessment {

using script::Args;
using script::Param;
using script::RuntimeError;
using script::Type;
using script::Value;

namespace {

// The script type follows the column type, so a decimal column reaches the formula as Currency and
// not as a floating value. A null takes the field name with it, and a timestamp is cut to its
// date, because the formulas' date type is filled from toDate() alone. Column types with no case
// of their own arrive as text.
Value fromDb(const db::Value& v, const QString& field)
{
    switch (v.type()) {
    case db::Value::Type::Null: return Value::null(field);
    case db::Value::Type::Integer: return Value::integer(v.toInt64());
    case db::Value::Type::Boolean: return Value::boolean(v.toBool());
    case db::Value::Type::Decimal: return Value::currency(v.toCurrency());
    case db::Value::Type::Double: return Value::real(v.toDouble());
    case db::Value::Type::Date:
    case db::Value::Type::Timestamp: return Value::date(v.toDate());
    default: return Value::string(v.toString());
    }
}

// The way back from script to database, used for the Any argument of GetParametro_Filial. Currency
// and Real keep separate cases so that money isn't passed through a double. A kind without a case
// gives an empty db::Value instead of an error.
db::Value toDb(const Value& v)
{
    switch (v.kind()) {
    case script::Kind::Integer: return db::Value(static_cast<long long>(v.asInteger()));
    case script::Kind::Real: return db::Value(v.asReal());
    case script::Kind::Currency: return db::Value(v.asCurrency());
    case script::Kind::String: return db::Value(v.asString());
    case script::Kind::Date: return db::Value(v.asDate());
    default: return db::Value();
    }
}

// Looks for the name with an R in front before the plain name: OR_VAL_MERCADORIA is tried as
// ROR_VAL_MERCADORIA, then as it stands. A column that is present but null counts as absent, so
// the plain name still gets its turn. When neither holds a value the result is an empty Currency,
// which lets callers add it up without a test.
Currency outMoney(const db::Row& row, const QString& field)
{
    for (const QString& name : {QStringLiteral("R") + field, field}) {
        const int i = row.indexOf(name);
        if (i >= 0 && !row.at(i).isNull()) return row.at(i).toCurrency();
    }
    return Currency();
}

Value money(Currency c) { return Value::currency(c); }

// Short forms for the signature lists below. The place of a type in a list is the index its lambda
// reads, so in {I, I, S, D} the text is a.string(2) and the date a.date(3). Inserting a parameter
// means renumbering the reads after it.
const Param I{Type::Integer};
const Param S{Type::String};
const Param D{Type::Date};
const Param C{Type::Currency};
const Param B{Type::Boolean};
const Param A{Type::Any};

}  // namespace

// Builds a new host on each call and lets go of the previous one. The lambdas registered here keep
// `this`, so the host must not outlive this object; holding it in host_ and forbidding copies of
// the class keeps the two together.
void TDlgApuracao::RegistraFuncoes()
{
    host_ = std::make_unique<script::Host>();
    script::Host& h = *host_;

    // ---- Constants ----------------------------------------------------------
    h.addConstant("True", Value::integer(1));
    h.addConstant("False", Value::integer(0));
    const char* months[] = {"mesJaneiro", "mesFevereiro", "mesMarco",    "mesAbril",    "mesMaio",     "mesJunho",
                            "mesJulho",   "mesAgosto",    "mesSetembro", "mesOutubro",  "mesNovembro", "mesDezembro"};
    // Counted from 1, so mesJaneiro is 1 and mesDezembro 12, the same numbering that Mes returns
    // and that QDate expects.
    for (int i = 0; i < 12; ++i) h.addConstant(months[i], Value::integer(i + 1));
    // These codes are text and are matched as text, so the leading zero is part of the value: "02"
    // is a tax type, "2" is not. impTrimestral must stay "T", the letter curPeriodo tests for
    // below.
    const std::pair<const char*, const char*> strings[] = {
        {"tipoICMS", "02"}, {"tipoSUBST", "00"}, {"tipoIPI", "03"}, {"tipoCOFINS", "04"}, {"tipoSIMPLES", "05"},
        {"tipoDIF_ALIQ", "01"}, {"tipoISS", "06"}, {"tipoIRRF", "07"}, {"tipoIRPJ", "08"},
        {"tipoCONT_SOCIAL", "09"}, {"tipoSIMBAHIA", "10"}, {"tipoIRPF", "11"}, {"tipoPIS", "12"},
        {"tipoOUTRO", "99"}, {"perPrimeiro", "1"}, {"perSegundo", "2"}, {"perTerceiro", "3"}, {"perQuarto", "4"},
        {"cf_COMPRA_VENDA", "00"}, {"cf_COMPRA_VENDA_IMOB", "01"}, {"cf_AQUIS_MAT_USO_CONSUMO", "02"},
        {"cf_TRANSFERENCIA", "03"}, {"cf_TRANSF_IMOB", "04"}, {"cf_TRANSF_MAT_USO_CONSUMO", "05"},
        {"cf_DEVOLUCAO", "06"}, {"cf_TRANSPORTE", "07"}, {"cf_ENERGIA_ELETRICA", "08"}, {"cf_COMUNICACAO", "09"},
        {"cf_ENTRADA_SAIDA_INSUMOS", "10"}, {"cf_OUTROS", "11"}, {"sdGrandeTotal", "00"},
        {"sdFatBrutEntrada", "01"}, {"sdFatBrutSaida", "02"}, {"sdSIMBAHIA", "03"}, {"sdSIMBAHIA_Emprego", "04"},
        {"sdSIMPLES", "05"}, {"sdFatBruto", "06"}, {"impDecendial", "D"}, {"impQuinzenal", "Q"},
        {"impMensal", "M"}, {"impTrimestral", "T"}};
    for (const auto& [name, value] : strings) h.addConstant(name, Value::string(QString::fromLatin1(value)));
    // Several of these are positions. mvEntrada, mvSaida and mvServico index the three-place
    // arrays of TApuracao. The dc values 0 to 3 follow the order of the kinds array in
    // Gravar_CreDeb, and orPrimeiro to orTerceiro are its line numbers, so changing one side means
    // changing the other.
    const std::pair<const char*, int> ints[] = {
        {"mvEntrada", 0}, {"mvSaida", 1}, {"mvServico", 2}, {"cf_ValDentro_Estado", 0}, {"cf_ValFora_Estado", 1},
        {"cf_ValExterior", 2}, {"cf_ValSul_Sudeste", 3}, {"cf_ValNorte_C_Oeste", 4}, {"cf_ValEstado_Exterior", 5},
        {"dcOutrosCreditos", 0}, {"dcEstornoDebitos", 1}, {"dcOutrosDebitos", 2}, {"dcEstornoCreditos", 3},
        {"orPrimeiro", 1}, {"orSegundo", 2}, {"orTerceiro", 3}};
    for (const auto& [name, value] : ints) h.addConstant(name, Value::integer(value));
    // The values are copied when the host is registered, so ctx_ must be complete before this
    // runs. The host functions read ctx_ at the time of the call instead.
    h.addConstant("Id_Empresa", Value::integer(ctx_.company));
    h.addConstant("Id_Filial", Value::integer(ctx_.branch));
    h.addConstant("Ano", Value::integer(ctx_.year));

    // ---- TQuery ----------------------------------------------------------------
    auto query = h.addClass<TQuery>("TQuery");
    // A cursor over rows already in memory. Next stops one past the last row: with two rows pos
    // goes 0, 1, 2 and stays at 2, where Eof gives 1. An empty result is at Eof from the start, so
    // a formula has to test Eof before its first GetValue.
    query
        .method("GetValue", {S},
                [](TQuery& q, Args& a) {
                    // Reading past the end is an error that names the field; a null here would
                    // look like an empty column of a real row.
                    if (q.pos >= q.rows.size())
                        throw RuntimeError(QStringLiteral("Campo '%1': não há registro corrente").arg(a.string(0)));
                    const db::Row& row = q.rows[q.pos];
                    // The name is upper-cased for the lookup so a formula may write it in any
                    // case, while the messages and the null keep the formula's own spelling.
                    const int i = row.indexOf(a.string(0).toUpper());
                    if (i < 0) throw RuntimeError(QStringLiteral("Campo '%1' não encontrado").arg(a.string(0)));
                    return fromDb(row.at(i), a.string(0));
                })
        .method("First", {}, [](TQuery& q, Args&) { q.pos = 0; return Value(); })
        .method("Next", {}, [](TQuery& q, Args&) { if (q.pos < q.rows.size()) ++q.pos; return Value(); })
        .method("Eof", {}, [](TQuery& q, Args&) { return Value::integer(q.pos >= q.rows.size() ? 1 : 0); });

    // ---- TApuracao ---------------------------------------------------------------
    auto apuracao = h.addClass<TApuracao>("TApuracao");
    // Makes the indexed getter for one of the seven arrays from a pointer to member, with its
    // message composed once at registration. Indexes 0, 1 and 2 pass; -1 or 3 throws. The test is
    // needed because std::array does not check its operator[].
    auto vector = [](const char* label, std::array<Currency, 3> TApuracao::*member) {
        const QString text = QStringLiteral("limite de vetor da variável '%1' excedido !").arg(QString::fromUtf8(label));
        return [text, member](TApuracao& r, Args& a) {
            const std::int64_t i = a.integer(0);
            if (i < 0 || i > 2) throw RuntimeError(text);
            return Value::currency((r.*member)[static_cast<std::size_t>(i)]);
        };
    };
    // Only Valor and Valor_Sd_Credor are given a setter. They are the results of a formula and the
    // two amounts Gravar stores; the other properties are its input.
    apuracao.property("SaldoAtualizado", Type::Boolean, [](TApuracao& r) { return Value::boolean(r.SaldoAtualizado); })
        .property("Id_Imposto", Type::Integer, [](TApuracao& r) { return Value::integer(r.Id_Imposto); })
        .property("Nome_Imposto", Type::String, [](TApuracao& r) { return Value::string(r.Nome_Imposto); })
        .property("Tipo_Periodo", Type::String, [](TApuracao& r) { return Value::string(r.Tipo_Periodo); })
        .property("Tipo_Imposto", Type::String, [](TApuracao& r) { return Value::string(r.Tipo_Imposto); })
        .property("Periodo", Type::String, [](TApuracao& r) { return Value::string(r.Periodo); })
        .property("Vigora", Type::Date, [](TApuracao& r) { return Value::date(r.Vigora); })
        .property(
            "Valor", Type::Currency, [](TApuracao& r) { return money(r.Valor); },
            [](TApuracao& r, const Value& v) { r.Valor = v.asCurrency(); })
        .property("Valor_Sd_Anterior", Type::Currency, [](TApuracao& r) { return money(r.Valor_Sd_Anterior); })
        .property(
            "Valor_Sd_Credor", Type::Currency, [](TApuracao& r) { return money(r.Valor_Sd_Credor); },
            [](TApuracao& r, const Value& v) { r.Valor_Sd_Credor = v.asCurrency(); })
        .property("Id_Tabela", Type::Integer, [](TApuracao& r) { return Value::integer(r.Id_Tabela); })
        .property("Id_Tabela2", Type::Integer, [](TApuracao& r) { return Value::integer(r.Id_Tabela2); })
        .property("Id_Tabela_Fator", Type::Integer, [](TApuracao& r) { return Value::integer(r.Id_Tabela_Fator); })
        .method("Valor_Contabil", {I}, vector("Valor Contábil", &TApuracao::contabil))
        .method("Valor_Base", {I}, vector("Valor Base", &TApuracao::base))
        .method("Valor_Imposto", {I}, vector("Valor Imposto", &TApuracao::imposto))
        .method("Valor_Isentas", {I}, vector("Valor Isentas", &TApuracao::isentas))
        .method("Valor_Outras", {I}, vector("Valor Outras", &TApuracao::outras))
        .method("Valor_OutrosCreDeb", {I}, vector("Valor Outros Créditos/Débitos", &TApuracao::outrosCreDeb))
        .method("Valor_Estornos", {I}, vector("Valor Estornos", &TApuracao::estornos))
        .method("Gravar", {}, [this](TApuracao& r, Args&) {
            // Tax and period come from the record the formula called this on, but the date comes
            // from the selected month, so the selection has to stand on the month being run.
            // Assigning Valor changes only the record in memory until this call.
            data_.GravarApuracao(ctx_.company, ctx_.branch, r.Id_Imposto, firstDay(MesSelecionado()), r.Periodo,
                                 r.Valor, r.Valor_Sd_Credor);
            return Value();
        });

    // ---- self ------------------------------------------------------------------------
    auto form = h.addClass<TDlgApuracao>("TDlgApuracao");
    // Hands out the address of the member, so self.qryExecSQL and the query returned by ExecSQL
    // are the same object with the same position.
    form.property("qryExecSQL", Type::Object,
                  [query](TDlgApuracao& f) { return query.wrap(&f.qryExecSQL_); });
    h.addObject("self", form.wrap(this));
    h.setDefaultInstance(form.wrap(this));

    // ---- Host functions ------------------------------------------------------------
    auto find = [this](const QString& tipo, int id, const QString& periodo, bool anyPeriod) -> TApuracao& {
        // Searches only the selected month's tree and gives the record itself, not a copy. A miss
        // throws, so callers may use the reference without a test. With anyPeriod the callers pass
        // an empty period, which is why that message leaves it out.
        TApuracao* r = LocalizaPeriodo(MesSelecionado(), tipo, id, periodo, anyPeriod);
        if (!r) {
            if (anyPeriod)
                throw RuntimeError(QStringLiteral("O Imposto do tipo [%1], com o código [%2] não foi encontrado "
                                                  "na lista de impostos do mês !")
                                       .arg(tipo)
                                       .arg(id));
            throw RuntimeError(QStringLiteral("O Imposto do tipo [%1], com o código [%2] para o período [%3] não "
                                              "foi encontrado na lista de impostos do mês !")
                                   .arg(tipo)
                                   .arg(id)
                                   .arg(periodo));
        }
        return *r;
    };
    auto cur = [this]() -> TApuracao& {
        // current_ is null while no sub-period is being run. Functions that depend on the running
        // period stop here with a message instead of following a null pointer.
        if (!current_) throw RuntimeError(QStringLiteral("Nenhum período em apuração"));
        return *current_;
    };
    // A quarterly tax is looked up under period "1" whatever its own Periodo says; a ten-day tax
    // ("D") in period "3" keeps "3". SaldoAcumulado and Abatimento do not go through this and send
    // cur().Periodo unchanged.
    auto curPeriodo = [cur]() {
        const TApuracao& r = cur();
        return r.Tipo_Periodo == "T" ? QStringLiteral("1") : r.Periodo;
    };
    auto mustBeAssessed = [this](const TApuracao& r, int company, int branch, const QDate& date,
                                 const QString& periodo) {
        // The state is asked of the data layer, not of the tree, because the company, branch and
        // date may be other than the ones on screen. Any state but "2" stops the formula and names
        // the tax to assess first.
        if (data_.GetSituacaoImposto(company, branch, r.Id_Imposto, periodo, date) != "2")
            throw RuntimeError(QStringLiteral("O Imposto [%1] deve ser apurado antes deste !").arg(r.Nome_Imposto));
    };
    // Raises a month number below 1 to January, since QDate(year, 0, 1) would be invalid. Mes
    // returns the number without this adjustment.
    auto monthFirst = [this] { return firstDay(std::max(1, MesSelecionado())); };

    h.addFunction("Apuracao", {}, [this, apuracao](Args&) {
        // Gives nil when nothing is being run, where cur() would throw. Otherwise the formula gets
        // the live record, so what it assigns is seen by the run.
        return current_ ? apuracao.wrap(current_) : Value::nil();
    });
    h.addFunction("Imposto_Apurado", {S, I, S}, [=, this](Args& a) {
        // The period must match exactly here. The state is checked before the record is handed
        // over, so a formula cannot build on amounts of a tax that is still waiting.
        TApuracao& r = find(a.string(0), int(a.integer(1)), a.string(2), false);
        mustBeAssessed(r, ctx_.company, ctx_.branch, monthFirst(), a.string(2));
        return apuracao.wrap(&r);
    });
    h.addFunction("Imposto_Acumulado", {I, I, S, I, D}, [=, this](Args& a) {
        // The tree serves only to turn type and code into a tax of the selected month, always
        // through period "1". The check and the sum then use the company, branch and date given by
        // the formula, which means the tax must be in this month's list even when another branch
        // is asked about.
        TApuracao& r = find(a.string(2), int(a.integer(3)), "1", false);
        mustBeAssessed(r, int(a.integer(0)), int(a.integer(1)), a.date(4), "1");
        return money(data_.Get_Imposto_Acumulado(int(a.integer(0)), int(a.integer(1)), a.date(4), r.Id_Imposto));
    });
    h.addFunction("Mes", {}, [this](Args&) { return Value::integer(MesSelecionado()); });
    h.addFunction("SaldoApurado", {I, I, S, I, I, D, B}, [=, this](Args& a) {
        // Any sub-period will do, as only the tax id and name are wanted. The period sent to the
        // data comes from the sub-period being run, so this fails outside a run.
        TApuracao& r = find(a.string(2), int(a.integer(3)), {}, true);
        return money(data_.TotalApuracao(int(a.integer(0)), int(a.integer(1)), a.boolean(6), int(a.integer(4)),
                                         curPeriodo(), a.date(5), r.Id_Imposto)
                         .base);
    });
    h.addFunction("TotalClasseFiscal", {I, I, S, I, I, S, D, B}, [=, this](Args& a) {
        // The three region flags are joined so that the total takes in the state, other states and
        // abroad in one call; the formula has no argument to narrow it.
        TApuracao& r = find(a.string(2), int(a.integer(3)), {}, true);
        return money(data_.Total_Acf(int(a.integer(0)), int(a.integer(1)), curPeriodo(), a.boolean(7),
                                     core::RegionEstado | core::RegionForaEstado | core::RegionExterior, a.date(6),
                                     a.string(5), int(a.integer(4)), r.Id_Imposto)
                         .base);
    });
    h.addFunction("SaldoAcumulado", {I, I, S, I, D}, [=, this](Args& a) {
        TApuracao& r = find(a.string(2), int(a.integer(3)), {}, true);
        return money(
            data_.GetSaldoAcumulado(int(a.integer(0)), int(a.integer(1)), cur().Periodo, a.date(4), r.Id_Imposto));
    });
    h.addFunction("Abatimento", {I, I, S, I, D}, [=, this](Args& a) {
        TApuracao& r = find(a.string(2), int(a.integer(3)), {}, true);
        return money(
            data_.GetAbatimento(int(a.integer(0)), int(a.integer(1)), cur().Periodo, a.date(4), r.Id_Imposto).base);
    });
    h.addFunction("Abat_dif_aliq", {I, I, D, S}, [this](Args& a) {
        return money(data_.GetAbatDifAliq(int(a.integer(0)), int(a.integer(1)), a.string(3), a.date(2)));
    });
    h.addFunction("Total_OutrosCreDeb", {D}, [=, this](Args& a) {
        return money(
            data_.TotalOutroDebCre(ctx_.company, ctx_.branch, cur().Id_Imposto, a.date(0), curPeriodo()).estornoDebito);
    });
    h.addFunction("Gravar_CreDeb", {S, I, S, I, I, C, S}, [=, this](Args& a) {
        TApuracao& r = find(a.string(0), int(a.integer(1)), a.string(2), false);
        const QDate month = monthFirst();
        // The save below is handed every column, so the stored row is read first and only one line
        // of it replaced. Without this the other entries of the same tax, period and month would
        // be passed on as empty.
        const db::Row stored = data_.LocateOutroDebCre(ctx_.company, ctx_.branch, r.Id_Imposto, a.string(2), month);
        QStringList columns;
        for (const char* esp : {"", "ESP_"})
            for (const char* kind : {"CREDITO", "ESTORNO_DEBITO", "DEBITO", "ESTORNO_CREDITO"})
                for (int line = 1; line <= 3; ++line) {
                    columns << QStringLiteral("DC_%1DESC_%2%3").arg(esp, kind).arg(line);
                    columns << QStringLiteral("DC_%1VAL_%2%3").arg(esp, kind).arg(line);
                }
        QHash<QString, db::Value> row;
        for (const QString& c : columns) {
            // The stored row names its columns with an R in front, as RDC_VAL_CREDITO1, while the
            // parameters go without it.
            const int i = stored.indexOf(QStringLiteral("R") + c);
            db::Value v = i >= 0 ? stored.at(i) : db::Value();
            // An amount never entered is sent as zero; an empty description stays null.
            if (c.contains("_VAL_") && v.isNull()) v = db::Value(Currency());
            row.insert(c, v);
        }
        const char* kinds[] = {"CREDITO", "ESTORNO_DEBITO", "DEBITO", "ESTORNO_CREDITO"};
        const std::int64_t kind = a.integer(3), line = a.integer(4);
        if (kind >= 0 && kind <= 7 && line >= 1 && line <= 3) {
            const QString esp = kind >= 4 ? QStringLiteral("ESP_") : QString();
            const QString name = QString::fromLatin1(kinds[kind % 4]);
            // The description is cut to its first 40 characters before it is stored.
            row.insert(QStringLiteral("DC_%1DESC_%2%3").arg(esp, name).arg(line), db::Value(a.string(6).left(40)));
            row.insert(QStringLiteral("DC_%1VAL_%2%3").arg(esp, name).arg(line), db::Value(a.currency(5)));
        }
        db::Params params = {{"ID_EMPRESA", ctx_.company},
                             {"ID_FILIAL", ctx_.branch},
                             {"ID_IMPOSTO", r.Id_Imposto},
                             {"DC_PERIODO", a.string(2)},
                             {"DC_EXERCICIO", month}};
        // Goes through the list and not the hash, because a QHash has no fixed order; the
        // parameters thus come out in the same sequence on each call, after the five keys.
        for (const QString& c : columns) params.emplace_back(c, row.value(c));
        data_.GravarOutroDebCre(params, ctx_.company, ctx_.branch, r.Id_Imposto, month, a.string(2));
        return Value();
    });
    h.addFunction("Saldo_Filial", {I, I, S, D}, [this](Args& a) {
        return money(data_.Get_SaldoFilial(int(a.integer(0)), int(a.integer(1)), a.date(3), a.string(2)).aliquota);
    });
    h.addFunction("Gravar_Saldo_Filial", {I, I, S, D, C, C}, [this](Args& a) {
        // The data call wants the date before the text, unlike the formula's order. Only the last
        // amount is rounded to two places; the one before it is passed with all its decimals.
        data_.GravarSaldoFilial(int(a.integer(0)), int(a.integer(1)), a.date(3), a.string(2), a.currency(4),
                                a.currency(5).rounded(2));
        return Value();
    });
    h.addFunction("GetValue_Filial", {I, I, S, S}, [=, this](Args& a) {
        // The period is not an argument: the value is looked up for the first day of the selected
        // month.
        return fromDb(data_.GetValueFilial(int(a.integer(0)), int(a.integer(1)), a.string(2), a.string(3),
                                           monthFirst()),
                      a.string(2));
    });
    h.addFunction("GetParametro_Filial", {I, I, S, A}, [this](Args& a) {
        return fromDb(data_.GetParametroFilial(int(a.integer(0)), int(a.integer(1)), a.string(2), toDb(a[3])),
                      a.string(2));
    });
    h.addFunction("FaixaTabela", {I, C, D}, [this](Args& a) {
        // Formulas give table, amount, date, and the lookup takes table, date, amount.
        // FaixaTabelaImposto does the same under another name, so a formula gets the same
        // percentage from either.
        return money(data_.LocateFaixaTabela(int(a.integer(0)), a.date(2), a.currency(1)).percentual);
    });
    h.addFunction("FaixaTabelaImposto", {I, C, D}, [this](Args& a) {
        return money(data_.LocateFaixaTabela(int(a.integer(0)), a.date(2), a.currency(1)).percentual);
    });
    h.addFunction("FaixaTabelaFator", {I, C, D}, [this](Args& a) {
        return Value::integer(data_.LocateFaixaTabelaFator(int(a.integer(0)), a.date(2), a.currency(1)));
    });
    h.addFunction("TotalOutras_Receitas", {B, D}, [this](Args& a) {
        return money(outMoney(data_.OutraReceita(ctx_.company, ctx_.branch, a.boolean(0), a.date(1)),
                              QStringLiteral("OR_VAL_MERCADORIA")));
    });
    h.addFunction("TotalOutras_ReceitasFilial", {I, I, B, D}, [this](Args& a) {
        const int company = int(a.integer(0));
        if (company < 1)
            throw RuntimeError(
                QStringLiteral("GetOutras_Receitas_Filial: Código da empresa deve ser maior que ZERO !"));
        // Branch 0 stands for all branches that Filiais lists for the company; another number is
        // used alone. Branches with 100, 50 and no amount add up to 150, since outMoney gives an
        // empty amount for the last.
        std::vector<int> branches = a.integer(1) == 0 ? data_.Filiais(company) : std::vector<int>{int(a.integer(1))};
        Currency total;
        for (int b : branches)
            total += outMoney(data_.OutraReceita(company, b, a.boolean(2), a.date(3)),
                              QStringLiteral("OR_VAL_MERCADORIA"));
        return money(total);
    });
    h.addFunction("Total_Pagamento_Servico", {I, I, D}, [this](Args& a) {
        // The interval starts on the day given and ends with its month: 01/02/2024 gives 01/02 to
        // 29/02. A whole month therefore needs its first day as argument.
        const QDate d = a.date(2);
        return money(data_.TotalPagamentoServico(ctx_.company, ctx_.branch, d,
                                                 QDate(d.year(), d.month(), d.daysInMonth())));
    });
    h.addFunction("GetTotalEmpregado", {I, I}, [this](Args& a) {
        return Value::integer(data_.TotalEmpregados(int(a.integer(0)), int(a.integer(1))));
    });
    auto qry = [this, query](std::vector<db::Row> rows) {
        // There is one query for all these functions, and each call replaces its rows and goes
        // back to the first. A formula that kept an earlier result finds the new rows in it, so it
        // must finish with one before asking for the next.
        qryExecSQL_.fill(std::move(rows));
        return query.wrap(&qryExecSQL_);
    };
    h.addFunction("GetImpostoAcumuladoMes", {I, D}, [=, this](Args& a) {
        // Emptied before the data is read, so that if the call throws, the shared query is at Eof
        // and doesn't still show the rows of the previous one.
        qryExecSQL_.fill({});
        return qry(data_.ImpostoAcumuladoMes(int(a.integer(0)), a.date(1)));
    });
    h.addFunction("GetImpostoServicoRetencao", {I, D}, [=, this](Args& a) {
        qryExecSQL_.fill({});
        return qry(data_.ImpostoServicoRetencao(int(a.integer(0)), a.date(1)));
    });
    h.addFunction("ExecSQL", {S}, [=, this](Args& a) {
        qryExecSQL_.fill({});
        // The text is checked before it reaches the database, and what passes still goes through
        // SelectReadOnly. The query is already empty here, so a refused statement leaves no old
        // rows behind.
        if (!isSingleSelect(a.string(0)))
            throw RuntimeError(QStringLiteral("ExecSQL: somente um comando SELECT pode ser executado !"));
        try {
            return qry(data_.SelectReadOnly(a.string(0)));
        } catch (const db::Error& e) {
            // The engine's refusal (a sequence, the users, a procedure) or
            // any other failure of the formula's own statement.
            const QString tax = current_ ? current_->Nome_Imposto : QString();
            // Turned into a RuntimeError so the user reads which tax's formula failed, along with
            // the database's own message. The name is blank when no sub-period is being run.
            throw RuntimeError(QStringLiteral("ExecSQL: a fórmula do imposto %1 não pôde ler o banco de dados: %2")
                                   .arg(tax, e.message()));
        }
    });

    // ---- Dates --------------------------------------------------------------------------
    h.addFunction("DaysPerMonth", {I, I}, [](Args& a) {
        // Year first, then month: (2024, 2) gives 29. The validity test has to come before
        // daysInMonth(), which returns 0 for an invalid date and would let month 13 pass as a
        // month without days.
        const QDate d(int(a.integer(0)), int(a.integer(1)), 1);
        if (!d.isValid()) throw RuntimeError(QStringLiteral("Mês inválido: %1/%2").arg(a.integer(1)).arg(a.integer(0)));
        return Value::integer(d.daysInMonth());
    });
    h.addFunction("ExtractDay", {D}, [](Args& a) { return Value::integer(a.date(0).day()); });
    h.addFunction("ExtractMonth", {D}, [](Args& a) { return Value::integer(a.date(0).month()); });
    h.addFunction("ExtractYear", {D}, [](Args& a) { return Value::integer(a.date(0).year()); });
    h.addFunction("DaysBetween", {D, D}, [](Args& a) {
        // The order of the two dates does not matter; the distance is never negative.
        return Value::integer(std::llabs(a.date(0).daysTo(a.date(1))));
    });
    // Whole months as the calendar counts them: the later day of month must
    // be reached for the last month to count.
    h.addFunction("MonthsBetween", {D, D}, [](Args& a) {
        QDate from = a.date(0), to = a.date(1);
        // The dates are put in order first, so the day comparison below always asks whether the
        // later date has reached the earlier one's day.
        if (from > to) std::swap(from, to);
        int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
        // From 15/01 to 14/03 the difference of 2 drops to 1, as day 15 isn't reached. The last
        // day of a month counts as reached: 31/01 to 28/02/2023 is 1 month, but 31/01 to 27/02 is
        // 0.
        if (to.day() < from.day() && to.day() != to.daysInMonth()) --months;
        return Value::integer(std::max(0, months));
    });
    // A date moved past 31/12/9999 or before 01/01/0001 is an error, never an invalid date.
    h.addFunction("IncDay", {D, Param{Type::Integer, false, true}}, [](Args& a) {
        // The step may be left out, and a.size() has to be tested before a.integer(1) is read.
        // IncDay of 31/12/2023 alone gives 01/01/2024. IncMonth and IncYear follow the same
        // pattern and differ only in the unit letter.
        return script::shiftedDate(a.date(0), a.size() > 1 ? a.integer(1) : 1, 'd');
    });
    h.addFunction("IncMonth", {D, Param{Type::Integer, false, true}}, [](Args& a) {
        return script::shiftedDate(a.date(0), a.size() > 1 ? a.integer(1) : 1, 'm');
    });
    h.addFunction("IncYear", {D, Param{Type::Integer, false, true}}, [](Args& a) {
        return script::shiftedDate(a.date(0), a.size() > 1 ? a.integer(1) : 1, 'y');
    });
}

}  // namespace fiscal::assessment
