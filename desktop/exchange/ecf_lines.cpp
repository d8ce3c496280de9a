// The fiscal-printer lines of an exchange file: a reduction ("08") becomes
// the exit posting of the printer's day, species "ECF" and series "IF",
// numbered by its first and last coupon; each totaliser ("09") after it
// becomes or rewrites one of that posting's ICMS lines and keeps the
// posting's totals. The printer is registered when it is new.
#include "exchange/document_lines.h"
#include "exchange/line_helpers.h"

#include "fiscal/dm_fiscal.h"
#include "fiscal/import_postings.h"
#include "postings/posting_writer.h"
#include "utils/sys_utils.h"

#include <QDateTime>

#include <algorithm>

namespace fiscal::exchange {

namespace {

// Passed both to the duplicate search and to the posting's header, so the two must go on using the
// same value.
const QString kEspecie = QStringLiteral("ECF");
const QString kSerie = QStringLiteral("IF");
// The code of each totaliser except "F", and the one a reduction is checked against before its day
// is posted.
const QString kVenda = QStringLiteral("5.102");
// "F" amounts go under this code, so they have tax lines of their own beside the ones under
// kVenda, and their own accounting configuration is looked up.
const QString kSubstituicao = QStringLiteral("5.403");

// The readers don't stop at a field they can't read; they list it in `errors` under its name. The
// checks ask here by that name, so the text must match the reader's exactly, case included.
bool failed(const FieldErrors& errors, const char* field)
{
    for (const FieldError& e : errors)
        if (e.field == QLatin1String(field)) return true;
    return false;
}

// The program's own ",0.00": thousands by ".", decimals by ",", whatever
// the machine's locale.
QString valorTexto(Currency v) { return v.format(2, QChar(','), QChar('.')); }

// The first seven lead to a tax line or the totals; CANC, DESC and ISS go through a branch of
// their own that writes the remark and returns early. Invalido is registered as a line error, so
// it does not get past the checks of ImportaTotalizador.
enum class Codigo { Aliquota, F, I, N, DEV, CANC, DESC, ISS, Invalido };

// The match is exact, with no trimming and no change of case: "F" is known, "f" or "F " gives
// Invalido.
Codigo codigoDe(const QString& c)
{
    // Four digits mark the line of a rate, as in "1800". Only the kind is settled here; the rate's
    // value comes from the reader, in Totaliser::rate.
    if (c.size() == 4 && core::IsAllDigits(c)) return Codigo::Aliquota;
    if (c == u"F") return Codigo::F;
    if (c == u"I") return Codigo::I;
    if (c == u"N") return Codigo::N;
    if (c == u"DEV") return Codigo::DEV;
    if (c == u"CANC") return Codigo::CANC;
    if (c == u"DESC") return Codigo::DESC;
    if (c == u"ISS") return Codigo::ISS;
    return Codigo::Invalido;
}

// The where-clause of a tax line of the posting.
const QString kOndeItem = QStringLiteral(
    "\nwhere id_empresa=:id_empresa\nand id_filial=:id_filial\nand id_lancamento=:id_lancamento\n"
    "and id_codigo_fiscal=:id_codigo_fiscal\nand id_imposto=:id_imposto\nand it_aliquota=:aliq");
// Begins with a line break, as kOndeItem does, so it can follow a set clause directly without
// running into its last word.
const QString kOndeLancamento =
    QStringLiteral("\nwhere id_empresa =:id_empresa and id_filial=:id_filial and id_lancamento=:id_lancamento");

}  // namespace

// Must see the lines in file order, because an "09" relies on what the last "08" left in reducao_.
// Any other kind of record is passed over without an error.
void LinhasLancamento::ImportaLinhaECF(ExecutaImportacao& run, const QString& line)
{
    const ImportRecord kind = importRecordOf(line);
    if (kind == ImportRecord::Reduction) ImportaReducao(run, line);
    else if (kind == ImportRecord::Totaliser) ImportaTotalizador(run, line);
}

// Doesn't stop at the first problem: each failed check registers its own error, so one pass over
// the file reports all of them. Nothing is returned; the caller clears the flag with
// setErroLinha(false) beforehand and reads erroLinha() afterwards, before it writes or
// dereferences the date.
void LinhasLancamento::ValidaLinhaECF(ExecutaImportacao& run, const QString& line, const Reduction* r,
                                      const FieldErrors& errors, const std::optional<QDate>& data,
                                      const QString& serie, const QString& cupom)
{
    const QString n = QString::number(run.linha());
    if (failed(errors, "Tamanho")) run.RegistraErroLinha(n, QStringLiteral("Tamanho de linha inválido !"));
    // Without its day a line has neither a posting date nor a month to reset.
    if (!data) run.RegistraErroLinha(n + QStringLiteral("Data"), QStringLiteral("Data da redução inválida !"));
    // Coupons belong to the reduction, so an "09", which passes nothing for `r`, skips them. The
    // message shows the raw six characters of the line, because a number below 1 would not tell
    // what the file really held.
    if (r) {
        if (r->firstCoupon < 1)
            run.RegistraErroLinha(QStringLiteral("L") + line.mid(57, 6), QStringLiteral("Número do cupom inicial inválido. [") +
                                                                             line.mid(57, 6) + QStringLiteral("] !"));
        if (r->lastCoupon < 1)
            run.RegistraErroLinha(QStringLiteral("L") + line.mid(63, 6), QStringLiteral("Número do cupom final inválido. [") +
                                                                             line.mid(63, 6) + QStringLiteral("] !"));
    }
    // The serial number is what procuraECF finds a printer by, and what ties a totaliser to its
    // reduction.
    if (serie.isEmpty())
        run.RegistraErroLinha(QStringLiteral("L") + serie, QStringLiteral("Número de série do fabricante não informado !"));
    if (r && r->printer == 0)
        run.RegistraErroLinha(QStringLiteral("L") + line.mid(54, 3),
                              QStringLiteral("Número do equipamento fiscal não informado !"));
    // Both ends belong to the period: with a header of 1 to 31 March, a line of the 31st passes
    // and one of 1 April is refused. When the header lacks either date, or the line has none, the
    // comparison is skipped.
    if (data && first_ && last_ && (*data < *first_ || *data > *last_))
        run.RegistraErroLinha(QStringLiteral("L") + cupom,
                              QStringLiteral("Data de Entrada/Saída fora do período de seleção. Nota [") +
                                  line.mid(45, 6) + QStringLiteral("] !"));
}

// Reports in two ways. A null return means only that the tax is missing; a missing configuration
// or cost centre still returns the tax's row and shows in the line-error flag. Callers therefore
// have to test both before writing.
const db::Row* LinhasLancamento::ValidaCodigoECF(ExecutaImportacao& run, const QString& cfop, int imposto,
                                                 int& configuracao)
{
    const int company = run.contexto().company;
    // The id goes back through the reference. A totaliser writes it into its tax lines, while a
    // reduction merely needs it to exist, so a day whose sales code is not configured is refused
    // before its header is written.
    configuracao = configuracaoContabil(company, cfop);
    if (configuracao <= 0)
        run.RegistraErroLinha(cfop + QStringLiteral("Cupom"),
                              QStringLiteral("[") + cfop + QStringLiteral("] Código Fiscal sem uma configuração contábil!"));
    if (primeiroCentroCusto(company) <= 0)
        run.RegistraErroLinha(QStringLiteral("CustoCupom"), QStringLiteral("Não existe um Centro de Custo!"));
    // The day's sales are exits: judged by the exit taxes.
    const db::Row* tax = taxRow(fiscal_.tbImposto_Saida(), imposto);
    if (!tax) run.RegistraErroLinha(QString::number(imposto) + QStringLiteral("Imposto"), impostoRegimeText());
    return tax;
}

// Returns 0 when the branch has no printer of that serial number, and the lowest id when it has
// several. It reads the run's target branch, so setFilialDestino must have been called for the
// line first.
int LinhasLancamento::procuraECF(ExecutaImportacao& run, const QString& serie)
{
    // The printers of the branch the line goes to, where a new one is
    // registered too: a mapped run finds the printers it registered.
    const db::Row r = run.database().selectOne(
        QStringLiteral("select first 1 ID_ECF from ECF where ID_EMPRESA = :E and ID_FILIAL = :F and "
                       "ECF_SERIE_FABRICACAO = :S order by ID_ECF"),
        {{"E", run.contexto().company}, {"F", run.filialDestino()}, {"S", serie}});
    return r.isEmpty() ? 0 : r.at(0).toInt();
}

// Returns the id of the printer with this serial number, registering it when there is none. It
// writes to the registry, so ImportaReducao calls it after the checks and the duplicate search: a
// refused line leaves no new printer behind.
int LinhasLancamento::LocalizaECF(ExecutaImportacao& run, const QString& numero, const QString& serie,
                                  QString descricao)
{
    if (const int found = procuraECF(run, serie); found > 0) return found;
    // The substitute text passes through the uniqueness loop below like any other, so a second
    // printer without a description gets it with a counter.
    if (descricao.isEmpty()) descricao = QStringLiteral("<Erro sistema exportador, descrição em branco!>");
    // A branch's descriptions are unique: a used one gets the run's next
    // counter, and the next again while that is taken as well (a printer
    // made unique by an earlier run), cut so that the counter fits.
    const auto usada = [&](const QString& d) {
        return !run.database()
                    .selectOne(QStringLiteral("select 1 from ECF where ID_EMPRESA = :E and ID_FILIAL = :F and "
                                              "ECF_DESCRICAO = :D"),
                               {{"E", run.contexto().company}, {"F", run.filialDestino()}, {"D", d}})
                    .isEmpty();
    };
    QString final = descricao.left(60);
    // With "LOJA" taken and the counter at 0, the next try is "LOJA_1", then "LOJA_2". For a long
    // description the suffix "_12" takes three characters, so the first 57 are kept and the result
    // stays within 60. The counter belongs to the object and is not set back for each printer, so
    // every try is a new text and the loop ends.
    while (usada(final)) {
        const QString sufixo = QStringLiteral("_") + QString::number(++contadorDescricao_);
        final = descricao.left(60 - sufixo.size()) + sufixo;
    }
    return run.database()
        .executeProcedure(QStringLiteral("SP_INSERT_ECF"), {{"PID_EMPRESA", run.contexto().company},
                                                            {"PID_FILIAL", run.filialDestino()},
                                                            {"PID_ECF", 0},
                                                            {"PECF_DESCRICAO", final},
                                                            {"PECF_NUMERO", numero},
                                                            {"PECF_SERIE_FABRICACAO", serie},
                                                            {"PID_USUARIO", run.contexto().user},
                                                            {"PDT_UPDATE", QDateTime::currentDateTime()}})
        .value(QStringLiteral("RID_ECF"))
        .toInt();
}

// Posts the header of a printer's day with zero totals, then opens reducao_ for the totalisers.
// Every early return leaves reducao_ empty, with posting 0, so the "09" lines of a refused
// reduction are refused as well instead of landing on the previous day.
void LinhasLancamento::ImportaReducao(ExecutaImportacao& run, const QString& line)
{
    // Each reduction starts its own day: the totalisers of the one before
    // are over, and this one's follow only when it is posted.
    reducao_ = Reducao{};
    const Reduction r = readReduction(line);
    const int branch = run.FilialDestino(static_cast<int>(r.branch));
    if (branch == 0) return;
    // Set before the printer is searched or registered, since both read the branch from the run
    // and not from a parameter.
    run.setFilialDestino(branch);
    run.setErroLinha(false);
    // The coupon is kept as the file's own text for the messages; the posting takes the number
    // read into firstCoupon.
    const QString cupom = line.mid(57, 6);
    ValidaLinhaECF(run, line, &r, r.errors, r.date, r.serial, cupom);
    // The grand total and the counter below are not used in the header. They are carried to the
    // CANC, DESC and ISS totalisers, which put them in the remark and in the branch's balance, so
    // they are required here.
    if (r.grandTotal == Currency())
        run.RegistraErroLinha(line.mid(75, 16), QStringLiteral("É preciso ser informado o Grande Total (GT) !"));
    if (r.counter == 0)
        run.RegistraErroLinha(line.mid(69, 6), QStringLiteral("É preciso ser informado o contador de Redução Z !"));
    const int imposto = run.imposto(QStringLiteral("02"));
    int configuracao = 0;
    if (!ValidaCodigoECF(run, kVenda, imposto, configuracao)) return;
    // From here on the date is present, because ValidaLinhaECF registered an error if it was not;
    // the `*r.date` below relies on this return.
    if (run.erroLinha()) return;

    // The same day of the same printer posted again would double its sales.
    const int company = run.contexto().company;
    // Searches without registering. A result of 0 means the printer is new to this branch, so
    // there is no earlier day to compare and the duplicate search is skipped.
    const int existente = procuraECF(run, r.serial);
    if (existente > 0 &&
        core::LocalizaDiaECF(run.database(), company, branch, existente, kEspecie, r.firstCoupon, r.lastCoupon, *r.date) > 0) {
        run.RegistraErroLinha(QStringLiteral("ECF") + r.serial + r.date->toString(QStringLiteral("ddMMyyyy")) + cupom +
                                  line.mid(63, 6),
                              QStringLiteral("Lancamento Duplicado [ECF; Data; Cupom Inicial; Cupom Final]!!!"));
        return;
    }

    const int ecf = LocalizaECF(run, line.mid(54, 3).trimmed(), r.serial, r.description);
    const Currency zero;
    // The totals start at zero because the reduction line brings no split of the day's sales; each
    // totaliser that follows rewrites them from the sums held in reducao_.
    const postings::Gravacao g = escritor(run).cabecalho(postings::Tabela::Saida,
                                         {{"PID_EMPRESA", company},
                                          {"PID_FILIAL", branch},
                                          {"PID_LANCAMENTO", 0},
                                          {"PLA_NOTA_FISCAL_INICIAL", r.firstCoupon},
                                          {"PLA_NOTA_FISCAL_FINAL", r.lastCoupon},
                                          {"PLA_ESPECIE", kEspecie},
                                          {"PLA_SERIE", kSerie},
                                          {"PID_REPRESENTANTE", run.representantePadrao()},
                                          {"PID_CENTRO_CUSTO", primeiroCentroCusto(company)},
                                          {"PLA_SAIDA", *r.date},
                                          {"PLA_VALOR_CONTABIL", zero},
                                          {"PLA_TIPO", "1"},
                                          {"PLA_FILIAL", 0},
                                          {"PID_USUARIO", run.contexto().user},
                                          {"PDT_UPDATE", QDateTime::currentDateTime()},
                                          {"PLA_TOT_ICMS", zero},
                                          {"PLA_TOT_SUBST", zero},
                                          {"PLA_TOT_IPI", zero},
                                          {"PLA_TOT_OUTRO", zero},
                                          {"PID_ECF", ecf},
                                          {"PLA_IMPORTACAO", "S"}});
    // Another import running at once posted the day first.
    if (!g) {
        // Same message as the earlier duplicate check, for the case where the writer itself
        // refuses the day. reducao_ is still empty here, so its totalisers are refused too.
        run.RegistraErroLinha(QStringLiteral("ECF") + r.serial + r.date->toString(QStringLiteral("ddMMyyyy")) + cupom +
                                  line.mid(63, 6),
                              QStringLiteral("Lancamento Duplicado [ECF; Data; Cupom Inicial; Cupom Final]!!!"));
        return;
    }
    const int id = g.id;
    // The month already gained a posting, so its assessment is reset now, even if no totaliser of
    // the day is accepted later.
    ResetaMes(run, *r.date);
    // Filled in only after the header exists. The posting id, branch, serial number and date are
    // what ImportaTotalizador compares with each "09" line.
    reducao_.lancamento = id;
    reducao_.filial = branch;
    reducao_.serie = r.serial;
    reducao_.data = *r.date;
    reducao_.cupomInicial = cupom;
    reducao_.contadorZ = r.counter;
    reducao_.grandeTotal = r.grandTotal;
}

// Works in three stages: all checks, then the tax line, then the posting's totals. CANC, DESC and
// ISS leave after the second stage with a remark. The running sums in reducao_ have to match the
// row at the end of each call, because the next call overwrites the row with them.
void LinhasLancamento::ImportaTotalizador(ExecutaImportacao& run, const QString& line)
{
    const Totaliser t = readTotaliser(line);
    const int branch = run.FilialDestino(static_cast<int>(t.branch));
    if (branch == 0) return;
    run.setFilialDestino(branch);
    run.setErroLinha(false);
    const QString n = QString::number(run.linha());
    // No reduction is passed, so the coupon and printer-number checks are skipped; the coupon for
    // the messages comes from the open reduction.
    ValidaLinhaECF(run, line, nullptr, t.errors, t.date, t.serial, reducao_.cupomInicial);
    const Codigo codigo = codigoDe(t.totaliser);
    // Any code other than a rate's counts as rate zero, which keeps it from raising the highest
    // rate below.
    const Currency aliquota = codigo == Codigo::Aliquota && t.rate ? *t.rate : Currency();
    const Currency zero;
    if (codigo == Codigo::Invalido)
        run.RegistraErroLinha(n + QStringLiteral("Totalizador"),
                              QStringLiteral("Totalizador inválido. [") + t.totaliser + QStringLiteral("] !"));
    // Amounts that do not read are this line's error, not the run's end.
    if (failed(t.errors, "Base"))
        run.RegistraErroLinha(n + QStringLiteral("ValorBase"), QStringLiteral("Valor da base inválido !"));
    else if (codigo == Codigo::Aliquota && t.base == zero)
        run.RegistraErroLinha(line.mid(58, 14), QStringLiteral("Base de calculo não informada !"));
    else if (codigo == Codigo::Aliquota && aliquota == zero)
        run.RegistraErroLinha(line.mid(54, 4), QStringLiteral("Alíquota não informada !"));
    // Stands apart from the base checks above, so a line with both a bad base and a bad amount
    // reports both, whereas those checks report just the first that fails.
    if (failed(t.errors, "Valor"))
        run.RegistraErroLinha(n + QStringLiteral("Valor"), QStringLiteral("Valor do totalizador inválido !"));
    // Only the totalisers of the reduction just posted, of its own printer
    // and day, are its lines.
    Reducao& z = reducao_;
    // A posting id of 0 covers a file that starts with an "09" as well as a refused reduction. The
    // date is tested for presence before it is compared, as it may not have been readable.
    if (z.lancamento <= 0 || z.filial != branch || z.serie != t.serial || !t.date || z.data != *t.date)
        run.RegistraErroLinha(n + QStringLiteral("SemReducao"),
                              QStringLiteral("Totalizador sem a sua Redução Z importada. ECF [") + t.serial +
                                  QStringLiteral("] Data [") +
                                  (t.date ? t.date->toString(QStringLiteral("dd/MM/yyyy")) : line.mid(26, 8)) +
                                  QStringLiteral("] !"));
    // Chosen before the configuration check, so that an "F" line is judged by the configuration of
    // its own code.
    const QString cfop = codigo == Codigo::F ? kSubstituicao : kVenda;
    const int imposto = run.imposto(QStringLiteral("02"));
    int configuracao = 0;
    const db::Row* tax = ValidaCodigoECF(run, cfop, imposto, configuracao);
    // Last exit before anything is written: below it the code is known, the amounts were read and
    // the line belongs to the open posting.
    if (!tax || run.erroLinha()) return;

    const int company = run.contexto().company;
    db::Connection& db = run.database();
    const Currency valor = t.amount;
    // The values for kOndeItem. The rate is part of the key, so 7% and 18% under the same code are
    // two separate lines of the posting.
    const auto onde = [&](Currency aliq) {
        return db::Params{{"id_empresa", company},  {"id_filial", branch},  {"id_lancamento", z.lancamento},
                          {"id_codigo_fiscal", cfop}, {"id_imposto", imposto}, {"aliq", aliq}};
    };
    // Inserts a tax line for the code and tax chosen above; callers give just the amounts that
    // differ. The line's own accounting value stays zero, as the day's is kept on the header.
    const auto novoItem = [&](Currency base, Currency aliq, Currency impostoValor, Currency isentas, Currency outras,
                              const QString& observacao) {
        escritor(run).linha(postings::Tabela::Saida, {{"PID_EMPRESA", company},
                                                                     {"PID_FILIAL", branch},
                                                                     {"PID_LANCAMENTO", z.lancamento},
                                                                     {"PID_CODIGO_FISCAL", cfop},
                                                                     {"PID_IMPOSTO", imposto},
                                                                     {"PIT_VALOR_BASE", base},
                                                                     {"PIT_ALIQUOTA", aliq},
                                                                     {"PIT_VALOR_IMPOSTO", impostoValor},
                                                                     {"PIT_VALOR_ISENTAS", isentas},
                                                                     {"PIT_VALOR_OUTRAS", outras},
                                                                     {"PIT_OBSERVACAO", observacao},
                                                                     {"PIT_TVA", zero},
                                                                     {"PIT_VALOR_ICMS", zero},
                                                                     {"PID_CONFIGURACAO_CONTABIL", configuracao},
                                                                     {"PID_CUSTO", primeiroCentroCusto(company)},
                                                                     {"PID_DETALHE_FISCAL", 0},
                                                                     {"PIT_VALOR_CONTABIL", zero},
                                                                     {"PIT_SUB_COFINS", "N"},
                                                                     {"PIT_SUB_PIS", "N"},
                                                                     {"PIT_SUB_IPI", "S"}});
    };
    // `set` is the text of the assignments and `valores` their parameters. The key's values come
    // first in the list although their placeholders come last in the statement, so the match is by
    // name, and a name used in `set` must differ from those in onde().
    const auto atualizaItem = [&](const QString& set, Currency aliq, db::Params valores) {
        db::Params p = onde(aliq);
        p.insert(p.end(), valores.begin(), valores.end());
        db.execute(QStringLiteral("update item_lancamento_saida set\n") + set + kOndeItem, p);
    };

    // CANC and ISS amounts appear in the remark alone and change no total; DESC also lowers the
    // accounting value. None of the three touches the highest rate or the ICMS.
    if (codigo == Codigo::CANC || codigo == Codigo::DESC || codigo == Codigo::ISS) {
        QString observacao = z.observacao;
        if (codigo == Codigo::ISS)
            observacao += QStringLiteral("ISS.=") + valorTexto(valor) + u',';
        else if (valor > zero)
            observacao += (codigo == Codigo::DESC ? QStringLiteral("DESC.=") : QStringLiteral("CANC.=")) +
                          valorTexto(valor) + u',';
        // A first CANC of 10.00 with a grand total of 1234.56 and counter 42 gives
        // "CANC.=10,00,GT=1.234,56,Z=42". A CANC or DESC of zero adds no amount but still writes
        // GT and Z.
        observacao += QStringLiteral("GT=") + valorTexto(z.grandeTotal) + QStringLiteral(",Z=") +
                      QString::number(z.contadorZ);
        // The printer's counters belong to the branch the day is posted in.
        fiscal_.GravarSaldoFilial(company, branch, firstDay(z.data), QStringLiteral("00"),
                                  Currency::fromUnits(z.contadorZ), z.grandeTotal);
        // The remark goes on the line of the highest rate read so far: after 7 and 18, on the 18
        // line. When that line does not exist, one with zero amounts is inserted to carry it.
        if (LocalizaItem(run, z.lancamento, cfop, imposto, z.maiorAliquota, QStringLiteral("S")) > 0)
            atualizaItem(QStringLiteral("it_observacao =:observacao "), z.maiorAliquota,
                         {{"observacao", observacao.left(100)}});
        else
            novoItem(zero, z.maiorAliquota, zero, zero, zero, observacao.left(100));
        // Written straight to the row because this branch returns before the totals are rewritten
        // at the end. With an accounting value of 1000 and a discount of 50, the row and reducao_
        // both go to 950, and an exempt amount of 20 that counts then makes 970, not 1020.
        if (codigo == Codigo::DESC && valor > zero) {
            db.execute(QStringLiteral("update lancamento_saida set\nLA_VALOR_CONTABIL=LA_VALOR_CONTABIL-:valor_desconto") +
                           kOndeLancamento,
                       {{"valor_desconto", valor}, {"id_empresa", company}, {"id_filial", branch},
                        {"id_lancamento", z.lancamento}});
            // Kept here too, or the next totaliser's totals would give the discount back.
            z.valorContabil -= valor;
        }
        // Kept uncut, so later codes add to the whole text; the limit of 100 characters is applied
        // just to what is written.
        z.observacao = observacao;
        return;
    }

    if (codigo == Codigo::DEV) z.devolucoes = valor;
    // Includes this line's own rate: with 7 and 18 already read, a 12 leaves it at 18. It is
    // stored in reducao_ at the end of the method.
    const Currency maior = std::max(z.maiorAliquota, aliquota);
    // Which tax line: a rate's own; a new one for the substitution; the
    // highest rate's for the others (or any of the code before a rate).
    int existe = 0;
    // Must be the rate of the line that was found, since the update picks its row by it. When no
    // rate has been read yet it is zero, the rate this method gives lines that have none.
    Currency chave = aliquota;
    // "F" matches neither branch, so `existe` stays 0 and its amount is inserted as a new line.
    if (codigo == Codigo::Aliquota) {
        existe = LocalizaItem(run, z.lancamento, cfop, imposto, aliquota, QStringLiteral("S"));
    } else if (codigo != Codigo::F) {
        chave = maior;
        existe = LocalizaItem(run, z.lancamento, cfop, imposto,
                              maior > zero ? std::optional<Currency>(maior) : std::nullopt, QStringLiteral("S"));
    }
    if (existe > 0) {
        // A rate's line is rewritten by its own rate, never the highest one's.
        switch (codigo) {
        // Reached when the rate already has a line: tax and base are replaced and not added, which
        // the accounting value below mirrors.
        case Codigo::Aliquota:
            atualizaItem(QStringLiteral("IT_VALOR_IMPOSTO=:valorImposto, \nIT_VALOR_BASE=:valorBase,\n"
                                        "IT_ALIQUOTA=:Aliquota"),
                         chave, {{"valorImposto", valor}, {"valorBase", t.base - z.devolucoes}, {"Aliquota", aliquota}});
            break;
        case Codigo::I:
            atualizaItem(QStringLiteral("IT_VALOR_ISENTAS=:valorIsentas "), chave, {{"valorIsentas", valor}});
            break;
        case Codigo::N:
            atualizaItem(QStringLiteral("IT_VALOR_OUTRAS=IT_VALOR_OUTRAS+:valorOutras "), chave, {{"valorOutras", valor}});
            break;
        // By standard SQL both assignments read the row as it was before the update, so the return
        // has to be subtracted in each. A base of 1000 at 18% with a return of 100 becomes a base
        // of 900 and a tax of 162.
        default:  // DEV: the tax from the lowered base, not the one the row had
            atualizaItem(QStringLiteral("IT_VALOR_BASE=IT_VALOR_BASE-:valorDevolucoes, \n"
                                        "IT_VALOR_IMPOSTO=(IT_VALOR_BASE-:valorDevolucoes)*IT_ALIQUOTA/100 "),
                         chave, {{"valorDevolucoes", valor}});
            break;
        }
    } else {
        // An "F" comes here every time, a rate when it is first met, and the others when no line
        // was found for them. A code without a rate is stored at rate zero, its tax amount left at
        // zero.
        novoItem(t.base, aliquota, codigo == Codigo::Aliquota ? valor : zero,
                 codigo == Codigo::I || codigo == Codigo::N ? valor : zero, codigo == Codigo::F ? valor : zero,
                 QString());
    }

    // The tax's row decides which parts of a line count towards the accounting value, so the same
    // file can give different values under another tax setup.
    const core::FlagsValorContabil flags = core::FlagsValorContabil::doImposto(*tax);
    switch (codigo) {
    case Codigo::Aliquota: {
        // Holds what this rate last contributed, zero when it is new. If only the base counts, a
        // first line of 1000 adds 1000; the same rate again with 800 adds 800 - 1000 = -200,
        // leaving 800. The reference points into the map, so assigning `contabil` to it stores the
        // new contribution for the next time.
        Currency& antes = z.porAliquota[aliquota.toString(4)];
        Currency contabil;
        if (flags.base) contabil += t.base;
        if (flags.imposto) contabil += valor;
        z.valorContabil += contabil - antes;
        antes = contabil;
        break;
    }
    case Codigo::I:
        if (flags.isentas) z.valorContabil += valor;
        break;
    case Codigo::F:
    case Codigo::N:
        // The accounting value and the "outro" total move together: when the tax does not count
        // this part, neither takes the amount, though the tax line above still holds it.
        if (flags.outras) {
            z.valorContabil += valor;
            z.outro += valor;
        }
        break;
    // DEV is the one code left here: CANC, DESC and ISS returned earlier and an invalid code was
    // refused by the checks.
    default:  // DEV
        if (flags.outras) z.valorContabil -= valor;
        break;
    }
    // The day's ICMS is its lines' ICMS: a rate met again, or a return that
    // lowered a line, is counted as the lines hold it.
    z.icms = db.selectOne(QStringLiteral("select coalesce(sum(IT_VALOR_IMPOSTO), 0) from item_lancamento_saida"
                                         " where id_empresa = :e and id_filial = :f and id_lancamento = :l"
                                         " and id_imposto = :i"),
                          {{"e", company}, {"f", branch}, {"l", z.lancamento}, {"i", imposto}})
                 .at(0)
                 .toCurrency();
    // Writes absolute totals, not increments, so whatever the row held is replaced by the sums in
    // reducao_. The ICMS was just added up from all the posting's lines of this tax, under both
    // codes, and is zero when there are none.
    db.execute(QStringLiteral("update lancamento_saida set\nLA_TOT_ICMS =:tot_icms,\nLA_TOT_SUBST=:tot_subst,\n"
                              "LA_TOT_IPI  =:tot_ipi,\nLA_TOT_OUTRO=:tot_outro,\nLA_VALOR_CONTABIL=:valor_contabil") +
                   kOndeLancamento,
               {{"tot_icms", z.icms},
                {"tot_subst", zero},
                {"tot_ipi", zero},
                {"tot_outro", z.outro},
                {"valor_contabil", z.valorContabil},
                {"id_empresa", company},
                {"id_filial", branch},
                {"id_lancamento", z.lancamento}});
    z.maiorAliquota = maior;
}

}  // namespace fiscal::exchange
