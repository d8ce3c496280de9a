/*
 * Turns the document and service lines of an import file into postings and tax lines of the fiscal
 * database, and passes cash-register lines on to ImportaLinhaECF. The function from handler()
 * picks the method by record kind; inicio then decodes the line, settles its branch and has
 * ValidaLinhaDocumento check it. LocalizaLancamento next decides whether the line joins an
 * existing posting or opens a new one, and the tax line is written last. Errors gather on the run,
 * whose flag is tested before the first write. The object keeps lookup results, the months already
 * reset and the current posting's totals between calls.
 */
#include "exchange/document_lines.h"

#include "exchange/line_helpers.h"
#include "exchange/participants.h"

#include "fiscal/dm_fiscal.h"
#include "fiscal/import_postings.h"
#include "utils/sys_utils.h"

#include <QDateTime>

#include <limits>

namespace fiscal::exchange {

namespace {

const QString kDuplicado = QStringLiteral("Lancamento Duplicado [Nota; Serie; Código Fiscal; Imposto; Alíquota]!!!");

// The name must be spelt exactly as the line reader recorded it: an unknown name just returns
// false, and the check that relies on it would stop reporting without any sign.
bool failed(const FieldErrors& errors, const char* field)
{
    for (const FieldError& e : errors)
        if (e.field == QLatin1String(field)) return true;
    return false;
}

}  // namespace

QDate firstDay(const QDate& d) { return QDate(d.year(), d.month(), 1); }
// Takes the month's real length, so a day in February of a leap year gives the 29th. With firstDay
// it forms the range in which LocalizaLancamento looks for a posting.
QDate lastDay(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

QString impostoRegimeText()
{
    return QStringLiteral("Código do Imposto não existe para o regime tributário do estabelecimento !");
}

// Returns a pointer into the caller's table, good only while that table is neither reloaded nor
// changed. Null means the tax is not in the table, which the callers report with
// impostoRegimeText.
const db::Row* taxRow(const std::vector<db::Row>& taxes, int id)
{
    for (const db::Row& r : taxes)
        if (r.value(QStringLiteral("ID_IMPOSTO")).toInt() == id) return &r;
    return nullptr;
}

// One line as decoded, with what the checks settled.
struct LinhasLancamento::Linha {
    // The first two characters of the line; "07" is a service, and the others are read as goods.
    QString type;
    QString documento;  // 200-209
    QString numero;     // the digits of 13-26
    qint64 nota = 0;    // 200-209 as a number
    DocumentLine d;     // goods lines
    ServiceLine s;      // service lines
    // Points at d or s of this same object, so that the checks can treat both kinds alike. A
    // copied Linha would still point into the one it was copied from, which is why it is passed by
    // reference.
    DocumentPart* part = nullptr;
    QString species;
    QString remark;
    int costCentre = 0;
    QString postingKind;
    // 0 means not found. The import methods drop a line that has no positive id here.
    int representante = 0;
    // Stays 0 except on a line of type "10" whose sender or addressee was found.
    int cargo = 0;
    // Set by inicio after the checks have passed: the moved date for entries and services, the
    // issue date for exits.
    QDate data;  // the posting date
    bool servico = false;
};

// The period check needs both dates: with either one missing, lines of any date are accepted.
LinhasLancamento::LinhasLancamento(core::TsysDataModules_Fiscal& fiscal, std::optional<QDate> first,
                                       std::optional<QDate> last)
    : fiscal_(fiscal), first_(first), last_(last)
{
}

// The returned function holds this object's address, so the object must outlive the run that calls
// it. Record kinds without a branch here do nothing beyond ending the current reduction.
ExecutaImportacao::Handler LinhasLancamento::handler()
{
    return [this](ExecutaImportacao& run, const QString& line) {
        const ImportRecord kind = importRecordOf(line);
        // Returns before reducao_ is cleared, which is what carries a reduction over to the
        // totalisers that follow it.
        if (kind == ImportRecord::Reduction || kind == ImportRecord::Totaliser) {
            ImportaLinhaECF(run, line);
            return;
        }
        // A totaliser belongs to the reduction just before it: any other
        // line ends that reduction, so that a stray "09" is never added
        // to a document's posting.
        reducao_ = Reducao{};
        if (kind == ImportRecord::Document) ImportaLinhaDocumento(run, line);
        else if (kind == ImportRecord::Service) ImportaLinhaServico(run, line);
    };
}

// Goes through all the checks instead of stopping at the first failure, so one pass lists
// everything wrong with the line. It expects inicio to have set the type, the part, the document
// text and the digits, and to have cleared the run's error flag. Besides the verdict it leaves the
// note number, the participant and the cargo party in l.
bool LinhasLancamento::ValidaLinhaDocumento(ExecutaImportacao& run, const QString& line, Linha& l)
{
    const DocumentPart& p = *l.part;
    const FieldErrors& errors = p.errors;
    // Starts the error keys that belong to this one line. Keys without it are built from a value,
    // such as "PS" plus the participant's digits, and so are the same for each line that has that
    // value.
    const QString n = QString::number(run.linha());
    const QString cited = QStringLiteral("Nota [") + l.documento + QStringLiteral("], CNPJ [") + l.numero +
                          QStringLiteral("]");
    const QString numeroTexto = line.mid(12, 14);
    // Every field lies at its position: a NUL or a line longer than its
    // record (a value wider than its field) would shift the ones after it
    // and post them as other fields.
    if (line.contains(QChar(u'\0')))
        run.RegistraErroLinha(n + QStringLiteral("NUL"),
                              QStringLiteral("A linha tem caracteres nulos: os campos sairiam de suas posições !"));
    // The permitted length depends on the record type. Only a line that is too long is refused
    // here; a shorter one goes on to the field checks.
    if (const text::RecordLayout& layout = l.servico ? importServiceLayout() : importDocumentLayout(l.type);
        line.size() > layout.length())
        run.RegistraErroLinha(n + QStringLiteral("Tamanho"),
                              QStringLiteral("A linha tem %1 caracteres, mais que os %2 do registro %3 !")
                                  .arg(line.size())
                                  .arg(layout.length())
                                  .arg(l.type));
    run.ValidaDocumento(numeroTexto, QString());
    if (failed(errors, "Emissao"))
        run.RegistraErroLinha(n + QStringLiteral("DataEmissao"), QStringLiteral("Data da emissão inválida! ") + cited);
    if (failed(errors, "Saida"))
        run.RegistraErroLinha(n + QStringLiteral("DataSaída"), QStringLiteral("Data da saída inválida! ") + cited);
    // The document number (200-209) is the posting's number: one that does
    // not read as one, or that the posting's number cannot hold, is refused
    // here rather than by the database, which would end the run.
    bool notaOk = false;
    // Read as 64 bits first, so that a ten-digit number too big for the posting can be told apart:
    // 2147483647 passes and 2147483648 is refused. Text that is not a number clears notaOk and is
    // refused by the same test.
    l.nota = l.documento.trimmed().toLongLong(&notaOk);
    notaOk = notaOk && l.nota >= 0 && l.nota <= std::numeric_limits<qint32>::max();
    // The message quotes the short number when the document number itself is good, and otherwise
    // the raw text of the field, so the user sees the value that failed.
    if (failed(errors, "NumeroCurto") || !notaOk)
        run.RegistraErroLinha(n + QStringLiteral("NumeroNota"), QStringLiteral("Número da nota inválido! [") +
                                                                    (notaOk ? p.shortNumber : l.documento) +
                                                                    QStringLiteral("]! CNPJ [") + l.numero +
                                                                    QStringLiteral("]"));
    // Digits that are missing or all zeros give 0, and the line then takes the run's default
    // participant instead of being looked up. Fourteen digits fit in 64 bits.
    const qlonglong numero = l.numero.toLongLong();
    if (numero > 0) {
        const QString code = l.servico ? l.s.participantCode : l.d.participantCode;
        l.representante = representante(run, numeroTexto, code);
        if (l.representante == 0)
            run.RegistraErroLinha(QStringLiteral("PS") + l.numero,
                                  QStringLiteral("Cliente/Fornecedor não encontrado! ") + cited);
    } else {
        l.representante = run.representantePadrao();
    }
    // Only type "10" carries another document's goods. Its cargo party is looked up only once its
    // number is present and accepted, so a bad number is not reported as a missing participant as
    // well.
    if (l.type == u"10") {
        const QString cargo = l.d.cargoDocument;
        if (cargo.trimmed().isEmpty()) {
            run.RegistraErroLinha(QStringLiteral("cnpj_ctr") + cargo,
                                  QStringLiteral("CNPJ Destinatário/Remetente inválido! ") + cited);
        } else if (run.ValidaDocumento(cargo, QString())) {
            l.cargo = representante(run, cargo, l.d.cargoCode);
            if (l.cargo == 0)
                run.RegistraErroLinha(QStringLiteral("D_R") + cargo,
                                      QStringLiteral("Destinatário/Remetente não encontrado! ") + cited);
        }
        if (failed(errors, "EmissaoCarga"))
            run.RegistraErroLinha(n + QStringLiteral("DataEmissaoCT"), QStringLiteral("Data da Emissão CT inválida! ") + cited);
        if (failed(errors, "ValorCarga"))
            run.RegistraErroLinha(n + QStringLiteral("ValorCT"), QStringLiteral("Valor Nota Fiscal Carga inválido !"));
    }
    if (p.series.trimmed().isEmpty())
        run.RegistraErroLinha(QStringLiteral("Serie") + l.numero, QStringLiteral("Não foi informado uma série! ") + cited);
    if (p.situation != u"N" && p.situation != u"C")
        run.RegistraErroLinha(QStringLiteral("L") + p.situation, QStringLiteral("Situação da nota inválida. [") +
                                                                   p.situation + QStringLiteral("]! ") + cited);
    // Goods move in or out, services are provided or taken: any other
    // movement would have no posting date, or no posting at all.
    const bool movimentoOk = l.servico ? (p.movement == u"R" || p.movement == u"T")
                                       : (p.movement == u"E" || p.movement == u"S");
    if (!movimentoOk)
        run.RegistraErroLinha(QStringLiteral("L") + p.movement, QStringLiteral("Tipo da movimentação inválido. [") +
                                                                  p.movement + QStringLiteral("]! ") + cited);
    if (failed(errors, "Imposto"))
        run.RegistraErroLinha(n + QStringLiteral("ValorImposto"), QStringLiteral("Valor do imposto inválido !"));
    if (failed(errors, "Aliquota"))
        run.RegistraErroLinha(n + QStringLiteral("Aliquota"), QStringLiteral("Valor da alíquota inválido !"));
    if (failed(errors, "Isentas"))
        run.RegistraErroLinha(n + QStringLiteral("ValorIsentas"), QStringLiteral("Valor de isentas inválido !"));
    if (failed(errors, "Outras"))
        run.RegistraErroLinha(n + QStringLiteral("ValorOutras"), QStringLiteral("Valor de outras inválido !"));
    // The margin and the withheld ICMS are posted for type "04" alone, so a bad value in them
    // matters only there.
    if (l.type == u"04") {
        if (failed(errors, "TVA"))
            run.RegistraErroLinha(n + QStringLiteral("ValidandoTVA"), QStringLiteral("Valor TVA inválido !"));
        if (failed(errors, "ICMSRetido"))
            run.RegistraErroLinha(n + QStringLiteral("ICMSRetido"), QStringLiteral("Valor ICMS Retido inválido !"));
    }
    // Entries are compared by their moved date and exits by their issue date, the same dates
    // inicio posts them under. Both ends of the period are included. Services, whose movement is R
    // or T, match neither branch.
    if (first_ && last_) {
        // An empty date counts as not outside, which keeps the comparison from reading a value
        // that is not there.
        const auto outside = [&](const std::optional<QDate>& d) { return d && (*d < *first_ || *d > *last_); };
        if (p.movement == u"E" && outside(p.moved))
            run.RegistraErroLinha(QStringLiteral("L") + l.documento,
                                  QStringLiteral("Data de Entrada/Saída fora do período de seleção. Nota [") +
                                      p.shortNumber + QStringLiteral("] !"));
        else if (p.movement == u"S" && outside(p.issued))
            run.RegistraErroLinha(QStringLiteral("L") + l.documento,
                                  QStringLiteral("Data de emissão fora do período de seleção. Nota [") +
                                      p.shortNumber + QStringLiteral("] !"));
    }
    // A base that does not read is this line's error, not the run's end.
    if (failed(errors, "Base"))
        run.RegistraErroLinha(n + QStringLiteral("ValorBase"), QStringLiteral("Valor da base inválido !"));
    if (failed(errors, "Custo"))
        run.RegistraErroLinha(n + QStringLiteral("Custo"), QStringLiteral("Centro de custo inválido !"));
    // The answer is the run's flag and not a local one, so an error recorded on the run by a
    // method called from here also refuses the line.
    return !run.erroLinha();
}

// The steps depend on each other: the part is needed to find the branch, the error flag must be
// cleared just before the checks, and the fields copied at the end rely on those checks. False
// means the line is to be dropped with nothing written for it.
bool LinhasLancamento::inicio(ExecutaImportacao& run, const QString& line, Linha& l)
{
    l.type = line.left(2);
    l.servico = l.type == u"07";
    if (l.servico) {
        l.s = readServiceLine(line);
        l.part = &l.s;
    } else {
        l.d = readDocumentLine(line);
        l.part = &l.d;
    }
    const int branch = run.FilialDestino(static_cast<int>(l.part->branch));
    // Without a destination branch the line is left before its checks, and the run keeps the
    // branch it had.
    if (branch == 0) return false;
    // Later steps read the branch from the run and not from the line, so it must be set before the
    // posting is looked up or written.
    run.setFilialDestino(branch);
    // mid counts from 0 and the layout from 1: 199 with length 10 is positions 200-209, and 12
    // with length 14 is positions 13-26.
    l.documento = line.mid(199, 10);
    l.numero = core::OnlyDigits(line.mid(12, 14));
    run.setErroLinha(false);
    if (!ValidaLinhaDocumento(run, line, l)) return false;
    if (l.servico) {
        l.species = line.mid(196, 3);
        l.remark = l.s.remark;
        l.costCentre = static_cast<int>(l.s.costCentre);
        // The dates are optional and are dereferenced without a test, so this has to stay after
        // the validation.
        l.data = *l.s.moved;
    } else {
        l.species = l.d.species;
        l.remark = l.d.remark;
        l.costCentre = static_cast<int>(l.d.costCentre);
        l.postingKind = l.d.postingKind;
        // This date decides the month in which the posting is searched for. A document issued on
        // the 31st and moved on the 1st belongs to the new month as an entry and to the old one as
        // an exit.
        l.data = l.d.movement == u"E" ? *l.d.moved : *l.d.issued;
    }
    return true;
}

// Sets the month's assessment situation to "0" once per branch and month, however many lines fall
// in it. The key is the branch and the first day of the month. It is stored after the call, so a
// call that throws is not remembered as done.
void LinhasLancamento::ResetaMes(ExecutaImportacao& run, const QDate& date)
{
    const QString key = QString::number(run.filialDestino()) + u'-' + firstDay(date).toString(Qt::ISODate);
    if (mesesResetados_.contains(key)) return;
    fiscal_.SetSituacaoApuracao(run.contexto().company, run.filialDestino(), firstDay(date), QStringLiteral("0"));
    mesesResetados_.insert(key);
}

// Returns the posting's id, which the callers take as found when it is above 0, and fills totais_
// with the totals stored for it. The callers add their line to those totals and write them back,
// so this must run for each line before its update. The month's limits keep apart two documents of
// the same number and series in different months.
int LinhasLancamento::LocalizaLancamento(ExecutaImportacao& run, const Linha& l)
{
    // The month the posting is dated in: an exit's is that of its issue date.
    const db::Row r = run.database().lookupProcedure(
        QStringLiteral("SP_LOCATE_LANCAMENTO"),
        {{"PID_EMPRESA", run.contexto().company},
         {"PID_FILIAL", run.filialDestino()},
         {"PID_REPRESENTANTE", l.representante},
         {"PLA_SERIE", l.part->series},
         {"PLA_NOTA_FISCAL_INICIAL", l.nota},
         {"PLA_NOTA_FISCAL_FINAL", l.nota},
         {"PTIPO", l.part->movement},
         {"PLA_IMPORTACAO", "S"},
         {"PLA_PRIMEIRO_DIA", firstDay(l.data)},
         {"PLA_ULTIMO_DIA", lastDay(l.data)}});
    const auto money = [&](const char* c) { return r.value(QString::fromLatin1(c)).toCurrency(); };
    // Filled by position, so the order here must remain that of the members of totais_.
    totais_ = {money("RLA_TOT_ICMS"), money("RLA_TOT_SUBST"), money("RLA_TOT_IPI"),
               money("RLA_TOT_OUTRO"), money("RLA_TOT_ISS"), money("RLA_VALOR_CONTABIL")};
    return r.value(QStringLiteral("RID_LANCAMENTO")).toInt();
}

// Passes the line's rate, so a tax line is a duplicate only when posting, fiscal code, tax and
// rate all agree. Under one note, code 5.102 at 18 and again at 12 are two tax lines; a second one
// at 18 is refused.
int LinhasLancamento::LocalizaItem(ExecutaImportacao& run, const Linha& l, int lancamento, int imposto)
{
    return LocalizaItem(run, lancamento, l.part->cfop, imposto, l.part->rate, l.part->movement);
}

// The rate decides which procedure is called: with one, the parameter is added and the procedure
// that takes it is used; without one, the ECF variant searches regardless of rate. The two choices
// must stay in step.
int LinhasLancamento::LocalizaItem(ExecutaImportacao& run, int lancamento, const QString& cfop, int imposto,
                                   std::optional<Currency> aliquota, const QString& movimento)
{
    db::Params p{{"PID_EMPRESA", run.contexto().company},
                 {"PID_FILIAL", run.filialDestino()},
                 {"PID_LANCAMENTO", lancamento},
                 {"PID_CODIGO_FISCAL", cfop},
                 {"PID_IMPOSTO", imposto},
                 {"PTIPO", movimento}};
    if (aliquota) p.emplace_back("PIT_ALIQUOTA", *aliquota);
    const db::Row r = run.database().lookupProcedure(
        aliquota ? QStringLiteral("SP_LOCATE_ITEM_LANCAMENTO") : QStringLiteral("SP_LOCATE_ITEM_LANCAMENTO_ECF"), p);
    return r.value(QStringLiteral("RESULT")).toInt();
}

// The bar in the key keeps number and code apart, so that "12" with "3" is not taken for "1" with
// "23".
int LinhasLancamento::representante(ExecutaImportacao& run, const QString& numero, const QString& codigo)
{
    // Only the participants found are kept: one not found may be registered
    // by a later participant line of the same file.
    const QString key = numero + u'|' + codigo;
    if (const auto it = representantes_.constFind(key); it != representantes_.cend()) return *it;
    // A participant code without digits becomes 0, and the search then gets just the document
    // number to go by.
    const int found = run.localizador().ProcuraRepresentante(numero, core::OnlyDigits(codigo).toLongLong());
    if (found > 0) representantes_.insert(key, found);
    return found;
}

// Keeps the answer whether yes or no, so a centre cited on a thousand lines is queried once. The
// key is the centre alone, without the company, so one object must serve a single company.
bool LinhasLancamento::existeCentroCusto(int company, int centro)
{
    auto it = centros_.find(centro);
    if (it == centros_.end()) {
        const db::Row r = fiscal_.database().selectOne(
            QStringLiteral("select 1 from CENTRO_CUSTO where ID_EMPRESA = :E and ID_CUSTO = :C"),
            {{"E", company}, {"C", centro}});
        it = centros_.insert(centro, !r.isEmpty());
    }
    return *it;
}

// Remembers missing codes too. The table is searched without a company, so the code alone is a
// sufficient key.
bool LinhasLancamento::existeCodigoFiscal(const QString& cfop)
{
    auto it = codigos_.find(cfop);
    if (it == codigos_.end()) {
        const db::Row r = fiscal_.database().selectOne(
            QStringLiteral("select 1 from CODIGO_FISCAL where ID_CODIGO_FISCAL = :C"), {{"C", cfop}});
        it = codigos_.insert(cfop, !r.isEmpty());
    }
    return *it;
}

// Of several configurations for a code the one with the lowest id is taken, which makes the choice
// the same on each run. 0 stands for none and is remembered as well.
int LinhasLancamento::configuracaoContabil(int company, const QString& cfop)
{
    auto it = configuracoes_.find(cfop);
    if (it == configuracoes_.end()) {
        const db::Row r = fiscal_.database().selectOne(
            QStringLiteral("select first 1 ID_CONFIGURACAO_CONTABIL from CONFIGURACAO_CODIGO_FISCAL where "
                           "ID_EMPRESA = :E and ID_CODIGO_FISCAL = :C order by ID_CONFIGURACAO_CONTABIL"),
            {{"E", company}, {"C", cfop}});
        it = configuracoes_.insert(cfop, r.isEmpty() ? 0 : r.at(0).toInt());
    }
    return *it;
}

// The optional tells "not asked yet" from "asked, and there is none", which is stored as 0; a
// plain 0 would repeat the query on each call.
int LinhasLancamento::primeiroCentroCusto(int company)
{
    if (!primeiroCentro_) {
        const db::Row r = fiscal_.database().selectOne(
            QStringLiteral("select first 1 ID_CUSTO from CENTRO_CUSTO where ID_EMPRESA = :E order by ID_CUSTO"),
            {{"E", company}});
        primeiroCentro_ = r.isEmpty() ? 0 : r.at(0).toInt();
    }
    return *primeiroCentro_;
}

// Asked once per object, like the first cost centre. 0 means the company has none, which
// ImportaLinhaServico reports when it has to open a posting.
int LinhasLancamento::configuracaoServico(int company)
{
    if (!configuracaoServico_) {
        const db::Row r = fiscal_.database().selectOne(
            QStringLiteral("select first 1 ID_CONFIGURACAO_SERVICO from CONFIGURACAO_SERVICO where ID_EMPRESA = :E "
                           "order by ID_CONFIGURACAO_SERVICO"),
            {{"E", company}});
        configuracaoServico_ = r.isEmpty() ? 0 : r.at(0).toInt();
    }
    return *configuracaoServico_;
}

namespace {

// The line's own accounting value: each amount whose setting counts it.
Currency valorContabil(const core::FlagsValorContabil& f, const DocumentPart& p)
{
    // The flags come from the tax's own settings. With base 100, tax 18 and other 5, a tax that
    // counts base and other gives 105; if no flag is set the value stays zero.
    Currency v;
    if (f.base) v += p.base;
    if (f.imposto) v += p.tax;
    if (f.isentas) v += p.exempt;
    if (f.outras) v += p.other;
    return v;
}

// The inputs every tax-line procedure takes, goods or services.
db::Params itemParams(int company, int branch, int posting, int tax, const DocumentPart& p, const QString& remark,
                      Currency accountingValue)
{
    // The names are those of the insert procedures. The goods method appends its own parameters to
    // this list, while the service method passes it as it is.
    return {{"PID_EMPRESA", company},       {"PID_FILIAL", branch},          {"PID_LANCAMENTO", posting},
            {"PID_IMPOSTO", tax},           {"PIT_VALOR_BASE", p.base},      {"PIT_ALIQUOTA", p.rate},
            {"PIT_VALOR_IMPOSTO", p.tax},   {"PIT_VALOR_ISENTAS", p.exempt}, {"PIT_VALOR_OUTRAS", p.other},
            {"PIT_OBSERVACAO", remark},     {"PIT_VALOR_CONTABIL", accountingValue}};
}

// Maps the record type to the tax kind, which run.imposto then turns into a tax id. Types "02" and
// "10" share a kind because both feed the ICMS total; a type not listed falls to "06", the kind
// the service method asks for directly.
QString taxKindOf(const QString& type)
{
    if (type == u"02" || type == u"10") return QStringLiteral("02");
    if (type == u"03") return QStringLiteral("03");
    if (type == u"04") return QStringLiteral("00");
    if (type == u"05") return QStringLiteral("01");
    if (type == u"06") return QStringLiteral("13");
    return QStringLiteral("06");
}

}  // namespace

// Posts one goods line: finds or opens the posting, brings its totals up to date, adds the tax
// line and resets the months concerned. Lines of one document arrive separately, so the first
// opens the posting and the later ones add to it.
void LinhasLancamento::ImportaLinhaDocumento(ExecutaImportacao& run, const QString& line)
{
    if (importRecordOf(line) != ImportRecord::Document) return;
    Linha l;
    // The default participant may also be missing, so the id is tested even when the checks have
    // passed.
    if (!inicio(run, line, l) || l.representante <= 0) return;
    const DocumentLine& d = l.d;
    const int company = run.contexto().company;
    const bool entrada = d.movement == u"E";
    const int imposto = run.imposto(taxKindOf(l.type));

    // Every check before the first write: a refused line leaves no totals.
    const int lancamento = LocalizaLancamento(run, l);
    // A duplicate ends the line at once, so the checks below add no further errors for it. A
    // posting not found cannot hold the tax line, hence the first test.
    if (lancamento > 0 && LocalizaItem(run, l, lancamento, imposto) > 0) {
        run.RegistraErroLinha(d.number + d.series, kDuplicado);
        return;
    }
    // From here on errors are recorded without returning, so that a missing cost centre, fiscal
    // code, tax and configuration are listed together.
    if (!existeCentroCusto(company, l.costCentre))
        run.RegistraErroLinha(QString::number(l.costCentre) + QStringLiteral("Custo"),
                              QStringLiteral("Centro de Custo não cadastrado: \"%1\" !!!")
                                  .arg(l.costCentre, 4, 10, QChar('0')));
    const bool codigoExiste = existeCodigoFiscal(d.cfop);
    if (!codigoExiste)
        run.RegistraErroLinha(d.cfop + QStringLiteral("Cod_Fiscal"),
                              QStringLiteral("Código Fiscal não cadastrado: \"%1\" !!!").arg(d.cfop));
    // Exits are judged against the exit taxes, entries against the entry ones.
    const db::Row* tax = taxRow(entrada ? fiscal_.tbImposto_Entrada() : fiscal_.tbImposto_Saida(), imposto);
    if (!tax) run.RegistraErroLinha(QString::number(imposto) + QStringLiteral("Imposto"), impostoRegimeText());
    // An unregistered code has no configuration either: listed once, as unregistered.
    const int configuracao = codigoExiste ? configuracaoContabil(company, d.cfop) : 0;
    if (codigoExiste && configuracao <= 0)
        run.RegistraErroLinha(d.cfop + QStringLiteral("ConfigCon"),
                              QStringLiteral("[") + d.cfop +
                                  QStringLiteral("] Código Fiscal sem uma configuração contábil!!! Número Nota: ") +
                                  d.number);
    // Guards the writes below and also the dereference of tax, which is null whenever its error
    // was recorded.
    if (run.erroLinha()) return;

    const core::FlagsValorContabil flags = core::FlagsValorContabil::doImposto(*tax);
    const Currency vc = valorContabil(flags, d);
    const bool icms = l.type == u"02" || l.type == u"10";
    const Currency zero;
    db::Connection& db = run.database();
    int id = lancamento;
    // The posting exists, so the line's amounts are added to the totals LocalizaLancamento has
    // just read. With 18.00 of ICMS stored, a type "02" line with tax 12.00 leaves 30.00 and does
    // not touch the IPI and substitution totals. Other amounts and the accounting value grow with
    // lines of any type.
    if (lancamento > 0) {
        totais_.icms += icms ? d.tax : zero;
        totais_.ipi += l.type == u"03" ? d.tax : zero;
        totais_.subst += l.type == u"04" ? d.tax : zero;
        totais_.outro += d.other;
        totais_.valorContabil += vc;
        // Writes whole totals and not increments, so the result is right only if totais_ still
        // belongs to this posting.
        db.execute((entrada ? QStringLiteral("update lancamento_entrada set") : QStringLiteral("update lancamento_saida set")) +
                       QStringLiteral("\nLA_TOT_ICMS =:tot_icms,\nLA_TOT_SUBST=:tot_subst,\nLA_TOT_IPI  =:tot_ipi,\n"
                                      "LA_TOT_OUTRO=:tot_outro,\nLA_VALOR_CONTABIL=:valor_contabil\nwhere id_empresa "
                                      "=:id_empresa and id_filial=:id_filial and id_lancamento=:id_lancamento"),
                   {{"tot_icms", totais_.icms},
                    {"tot_subst", totais_.subst},
                    {"tot_ipi", totais_.ipi},
                    {"tot_outro", totais_.outro},
                    {"valor_contabil", totais_.valorContabil},
                    {"id_empresa", company},
                    {"id_filial", run.filialDestino()},
                    {"id_lancamento", lancamento}});
    } else {
        // The cargo fields go in together or not at all: for other types, or with no party found,
        // they are all sent as null.
        const bool carga = l.type == u"10" && l.cargo > 0;
        db::Params p{{"PID_EMPRESA", company},
                     {"PID_FILIAL", run.filialDestino()},
                     {"PID_LANCAMENTO", 0},
                     {"PLA_ESPECIE", l.species},
                     {"PLA_SERIE", d.series},
                     {"PID_REPRESENTANTE", l.representante},
                     {"PLA_VALOR_CONTABIL", vc},
                     {"PLA_TIPO", l.postingKind},
                     {"PLA_FILIAL", 0},
                     {"PID_USUARIO", run.contexto().user},
                     {"PDT_UPDATE", QDateTime::currentDateTime()},
                     {"PLA_TOT_ICMS", icms ? d.tax : zero},
                     {"PLA_TOT_SUBST", l.type == u"04" ? d.tax : zero},
                     {"PLA_TOT_IPI", l.type == u"03" ? d.tax : zero},
                     {"PLA_TOT_OUTRO", d.other},
                     {"PLA_IMPORTACAO", "S"},
                     {"PID_REMETENTE_DESTINATARIO", carga ? db::Value(l.cargo) : db::Value()},
                     {"PLA_DATA_EMISSAO_CARGA", carga && d.cargoIssued ? db::Value(*d.cargoIssued) : db::Value()},
                     {"PLA_SERIE_CARGA", carga ? db::Value(d.cargoSeries.trimmed()) : db::Value()},
                     {"PLA_NOTA_CARGA", carga ? db::Value(d.cargoNumber.trimmed().toLongLong()) : db::Value()},
                     {"PLA_VALOR_CARGA", carga ? db::Value(d.cargoValue) : db::Value()}};
        // An entry has one number and two dates, issue and entry. An exit has a first and a last
        // number, here the same, one date, which is the issue date, and its cost centre on the
        // posting itself.
        if (entrada) {
            p.emplace_back("PLA_NOTA_FISCAL", l.nota);
            p.emplace_back("PLA_EMISSAO", *d.issued);
            p.emplace_back("PLA_ENTRADA", l.data);
        } else {
            p.emplace_back("PLA_NOTA_FISCAL_INICIAL", l.nota);
            p.emplace_back("PLA_NOTA_FISCAL_FINAL", l.nota);
            p.emplace_back("PLA_SAIDA", *d.issued);
            p.emplace_back("PID_CENTRO_CUSTO", l.costCentre);
        }
        // The id the procedure returns replaces the 0 sent in, and the tax line below is attached
        // to it.
        id = db.executeProcedure(entrada ? QStringLiteral("SP_INSERT_LANCAMENTO_ENTRADA")
                                         : QStringLiteral("SP_INSERT_LANCAMENTO_SAIDA"),
                                 p)
                 .value(QStringLiteral("RID_LANCAMENTO"))
                 .toInt();
    }
    // Runs for a new posting and for an existing one alike; id holds whichever applies.
    db::Params item = itemParams(company, run.filialDestino(), id, imposto, d, l.remark, vc);
    // The parameters that goods alone have. Margin and withheld ICMS are zero unless the line is
    // of type "04".
    item.insert(item.end(), {{"PID_CODIGO_FISCAL", d.cfop},
                             {"PIT_TVA", l.type == u"04" ? d.margin : zero},
                             {"PIT_VALOR_ICMS", l.type == u"04" ? d.withheldIcms : zero},
                             {"PID_DETALHE_FISCAL", 0},
                             {"PID_CUSTO", l.costCentre},
                             {"PID_CONFIGURACAO_CONTABIL", configuracao}});
    // These three are sent only to the exit procedure.
    if (!entrada) {
        item.emplace_back("PIT_SUB_COFINS", "N");
        item.emplace_back("PIT_SUB_PIS", "N");
        item.emplace_back("PIT_SUB_IPI", "S");
    }
    db.executeProcedure(entrada ? QStringLiteral("SP_INSERT_ITEM_ENTRADA") : QStringLiteral("SP_INSERT_ITEM_SAIDA"),
                        item);
    // The month of positions 35-42, and an exit's own month as well.
    ResetaMes(run, *d.moved);
    // For an entry this is the same date as in the call above, so the month is found already reset
    // and nothing happens. An exit issued in one month and moved in the next resets both.
    ResetaMes(run, l.data);
}

// Follows the same path as the goods lines, with the service taxes and tables. It does not look up
// the cost centre or the fiscal code, and the configuration it needs is the company's, not that of
// a code.
void LinhasLancamento::ImportaLinhaServico(ExecutaImportacao& run, const QString& line)
{
    if (importRecordOf(line) != ImportRecord::Service) return;
    Linha l;
    if (!inicio(run, line, l) || l.representante <= 0) return;
    const ServiceLine& s = l.s;
    const int company = run.contexto().company;
    // R is a service provided and T one taken; the validation lets no other movement through. The
    // flag picks the table and the procedures in each write below.
    const bool prestado = s.movement == u"R";
    const int imposto = run.imposto(QStringLiteral("06"));

    const int lancamento = LocalizaLancamento(run, l);
    if (lancamento > 0 && LocalizaItem(run, l, lancamento, imposto) > 0) {
        run.RegistraErroLinha(s.number + s.series, kDuplicado);
        return;
    }
    const db::Row* tax = taxRow(fiscal_.tbImposto_Servico(), imposto);
    if (!tax) run.RegistraErroLinha(QString::number(imposto) + QStringLiteral("Imposto"), impostoRegimeText());
    // The configuration is stored when a posting is opened, so a line that joins an existing one
    // neither asks for it nor fails for lack of it.
    const int configuracao = lancamento > 0 ? 0 : configuracaoServico(company);
    if (lancamento <= 0 && configuracao <= 0)
        run.RegistraErroLinha(QStringLiteral("ConfigConS"),
                              QStringLiteral("Sem configuração para serviço! Inclua uma configuração no sistema."));
    // As with goods, nothing has been written up to here, and past this point tax is known not to
    // be null.
    if (run.erroLinha()) return;

    const Currency vc = valorContabil(core::FlagsValorContabil::doImposto(*tax), s);
    db::Connection& db = run.database();
    int id = lancamento;
    if (lancamento > 0) {
        // Adds to the totals read for this posting a few lines above. A service has no ICMS, IPI
        // or substitution part, so just ISS, other amounts and the accounting value change.
        totais_.iss += s.tax;
        totais_.outro += s.other;
        totais_.valorContabil += vc;
        db.execute((prestado ? QStringLiteral("update lancamento_servico set")
                             : QStringLiteral("update lancamento_servico_ent set")) +
                       QStringLiteral("\nLA_TOT_ISS       =:tot_iss,\nLA_TOT_OUTRO     =:tot_outro,\n"
                                      "LA_VALOR_CONTABIL=:valor_contabil\nwhere id_empresa =:id_empresa and "
                                      "id_filial=:id_filial and id_lancamento=:id_lancamento"),
                   {{"tot_iss", totais_.iss},
                    {"tot_outro", totais_.outro},
                    {"valor_contabil", totais_.valorContabil},
                    {"id_empresa", company},
                    {"id_filial", run.filialDestino()},
                    {"id_lancamento", lancamento}});
    } else {
        // Both numbers receive the same note, since a line stands for one document. The posting
        // date is the moved date for services provided and taken alike.
        const db::Params p{{"PID_EMPRESA", company},
                           {"PID_FILIAL", run.filialDestino()},
                           {"PID_LANCAMENTO", 0},
                           {"PLA_NOTA_FISCAL_INICIAL", l.nota},
                           {"PLA_NOTA_FISCAL_FINAL", l.nota},
                           {"PLA_ESPECIE", l.species},
                           {"PLA_SERIE", s.series},
                           {"PID_REPRESENTANTE", l.representante},
                           {"PLA_SAIDA", l.data},
                           {"PLA_VALOR_CONTABIL", vc},
                           {"PLA_TIPO", "1"},
                           {"PID_USUARIO", run.contexto().user},
                           {"PDT_UPDATE", QDateTime::currentDateTime()},
                           {"PLA_TOT_ISS", s.tax},
                           {"PLA_TOT_IRPF", Currency()},
                           {"PLA_TOT_OUTRO", s.other},
                           {"PLA_IMPORTACAO", "S"},
                           {"PLA_NUM_OCORRENCIA", 0},
                           {"PLA_DATA_PUBLICACAO", QDate(1899, 12, 30)},
                           {"PLA_OUTRO_MOTICO_CANC", QString()},
                           {"PLA_MOTIVO_CANC", QString()},
                           {"PLA_SITUACAO", s.noteSituation},
                           {"PID_CUSTO", l.costCentre},
                           {"PLA_TIPO_NOTA", s.noteType},
                           {"PID_CONFIGURACAO_SERVICO", configuracao}};
        id = db.executeProcedure(prestado ? QStringLiteral("SP_INSERT_LANCAMENTO_SERVICO")
                                          : QStringLiteral("SP_INSERT_LANCAMENTO_SERVICO_EN"),
                                 p)
                 .value(QStringLiteral("RID_LANCAMENTO"))
                 .toInt();
    }
    // Without a posting id the tax line would have nothing to belong to, so neither it nor the
    // reset of the month is done.
    if (id <= 0) return;
    db.executeProcedure(prestado ? QStringLiteral("SP_INSERT_ITEM_SERVICO") : QStringLiteral("SP_INSERT_ITEM_SERVICO_EN"),
                        itemParams(company, run.filialDestino(), id, imposto, s, l.remark, vc));
    // One call is enough here, because a service is posted under its moved date and so concerns a
    // single month.
    ResetaMes(run, l.data);
}

}  // namespace fiscal::exchange
