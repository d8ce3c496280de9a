/*
 * Turns the text lines of an exchange file into database rows. ImportaArquivo reads the header and
 * the sender's branches, MapeamentoFiliais pairs those with target branches, and Executa then
 * walks the lines, offering each one to ImportaRepresentante and to the added handlers. These
 * share the run's state, such as the current line number, the line's error flag and the default
 * ids, which Executa sets before the first line is handled. Errors of a line gather in the
 * caller's ErrorList and cost only that line, while an exception ends the whole run.
 * DecideGravacao settles at the end whether the surviving lines are kept.
 */
#include "exchange/import_run.h"

#include "exchange/participants.h"

#include "fiscal/dm_fiscal.h"
#include "postings/parties.h"
#include "utils/sys_utils.h"

#include <QDateTime>

namespace fiscal::exchange {

namespace {

// Five is a minimum width: 12 gives "00012", while 123456 keeps its six digits.
QString pad5(int n) { return QStringLiteral("%1").arg(n, 5, 10, QChar('0')); }

// The digits of a text read as a number; nothing when there are none.
std::optional<qlonglong> asNumber(const QString& digits)
{
    bool ok = false;
    // The conversion also fails for a value beyond 64 bits, so an overlong run of digits counts as
    // no number.
    const qlonglong n = digits.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

QString onlyDigits(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

// A field's digits when they form a number other than 0, else the fallback.
QString nonZeroDigits(const QString& digits, const QString& value, const QString& fallback)
{
    // The test is made on the digits but the value is returned as passed, so a postal code keeps
    // its punctuation: "01310-100" is tested as 01310100 and returned with its hyphen, while
    // "00000-000" gives the fallback.
    const auto n = asNumber(digits);
    return n && *n != 0 ? value : fallback;
}

QString messageOf(const std::exception& e)
{
    // The two known exception types keep their text as a QString, so it is taken from them
    // directly; what() serves every other exception and is read as UTF-8.
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    if (auto* i = dynamic_cast<const ErroImportacao*>(&e)) return i->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

QString arquivoInvalidoText() { return QStringLiteral("Arquivo inválido !!!"); }

std::optional<ArquivoImportacao> ImportaArquivo(const QByteArray& bytes)
{
    const std::vector<NumberedLine> lines = importLines(bytes);
    if (lines.empty()) return std::nullopt;
    ArquivoImportacao file;
    file.header = readImportHeader(lines.front().text);
    if (!file.header.accepted) return std::nullopt;
    // The branch records follow the header, up to the first line of another
    // company (or of another record type, which carries another company's
    // positions).
    QString company;
    // Index 0 is the header, already read above.
    for (size_t i = 1; i < lines.size(); ++i) {
        const QString& text = lines[i].text;
        if (importRecordOf(text) != ImportRecord::Branch) break;
        // The five characters after the two of the record type tell one company from the next.
        const QString thisCompany = text.mid(2, 5);
        // A null company marks that no branch record has been read yet, so the first one sets the
        // company instead of being compared.
        if (!company.isNull() && thisCompany != company) break;
        company = thisCompany;
        const BranchRecord b = readBranch(text);
        bool listed = false;
        // A repeated branch number is skipped, so the first record's caption is the one shown.
        for (const TRecordEmp& r : file.origens) listed = listed || r.sourceBranch == b.branch;
        if (listed) continue;
        TRecordEmp r;
        r.company = static_cast<int>(b.company);
        // Only the sender's number is set here; the target in r.branch is filled later by Mapeia.
        // Branch 3 named "Matriz" is captioned "00003-Matriz".
        r.sourceBranch = static_cast<int>(b.branch);
        r.parentCaption = b.companyName.trimmed();
        r.caption = pad5(r.sourceBranch) + QStringLiteral("-") + b.branchCaption.trimmed();
        file.origens.push_back(r);
        file.empresa = b.companyName.trimmed();
    }
    return file;
}

// Replacing the targets also drops whatever was mapped onto the old ones. Those entries do not go
// back to origens_, so the sources have to be set again if they are to be offered once more.
void MapeamentoFiliais::setDestinos(const std::vector<TRecordEmp>& filiais)
{
    destinos_.clear();
    for (const TRecordEmp& f : filiais) destinos_.push_back({f, {}});
}

void MapeamentoFiliais::clear()
{
    origens_.clear();
    destinos_.clear();
}

void MapeamentoFiliais::PreencheFiliaisDestino(db::Connection& connection, int user, int company)
{
    std::vector<TRecordEmp> filiais;
    db::Query q(connection, QStringLiteral("select * from sp_list_filial_acesso( :usuario, :empresa )"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("usuario"), user).bind(QStringLiteral("empresa"), company);
    for (const db::Row& b : q.all()) {
        TRecordEmp r;
        r.company = company;
        // A target carries its number in branch, the field Mapeia copies into the mapped source;
        // sourceBranch is not set on it.
        r.branch = b.value(QStringLiteral("ID_FILIAL")).toInt();
        r.caption = pad5(r.branch) + QStringLiteral("-") + b.value(QStringLiteral("FL_NOME")).toString();
        filiais.push_back(r);
    }
    setDestinos(filiais);
}

// An entry is either in origens_ or under one target, so a source branch listed once cannot be
// mapped twice. With sources 3 and 5 and a first target 10, Mapeia(1, 0) leaves only 3 among the
// sources, after which FilialDestino(5) gives 10 and FilialDestino(3) gives 0. Later source
// indexes move down by one, so a caller must refresh the positions it holds.
bool MapeamentoFiliais::Mapeia(int origem, int destino)
{
    if (origem < 0 || origem >= static_cast<int>(origens_.size()) || destino < 0 ||
        destino >= static_cast<int>(destinos_.size()))
        return false;
    // Copied before the erase, which would otherwise invalidate the entry.
    TRecordEmp r = origens_[static_cast<size_t>(origem)];
    r.branch = destinos_[static_cast<size_t>(destino)].filial.branch;
    origens_.erase(origens_.begin() + origem);
    destinos_[static_cast<size_t>(destino)].mapeados.push_back(r);
    return true;
}

bool MapeamentoFiliais::Desfaz(int destino, int mapeado)
{
    if (destino < 0 || destino >= static_cast<int>(destinos_.size())) return false;
    auto& list = destinos_[static_cast<size_t>(destino)].mapeados;
    if (mapeado < 0 || mapeado >= static_cast<int>(list.size())) return false;
    TRecordEmp r = list[static_cast<size_t>(mapeado)];
    // Clearing the target makes the entry unmapped again. It is appended at the end, so the
    // sources may come back in another order.
    r.branch = 0;
    list.erase(list.begin() + mapeado);
    origens_.push_back(r);
    return true;
}

bool MapeamentoFiliais::ExisteMapeamento() const
{
    for (const Destino& d : destinos_)
        if (!d.mapeados.empty()) return true;
    return false;
}

int MapeamentoFiliais::FilialDestino(int filialOrigem) const
{
    // Zero means no branch on either side: a source number of 0 is not matched even if an entry
    // carries it, and an entry without a target is passed over.
    for (const Destino& d : destinos_)
        for (const TRecordEmp& m : d.mapeados)
            if (m.sourceBranch == filialOrigem && m.sourceBranch > 0 && m.branch > 0) return m.branch;
    return 0;
}

bool DecideGravacao(int erros, int advertencias, const std::function<bool(const QString&)>& confirma)
{
    if (erros == 0 && advertencias == 0) return true;
    // A missing callback counts as a refusal, so a run without confirma is kept only when there
    // are neither errors nor warnings.
    const auto ask = [&](const QString& q) { return confirma && confirma(q); };
    if (erros > 0 && ask(QStringLiteral("Ocorreu erros na importação! Deseja gravar os registros válidos?"))) return true;
    return advertencias > 0 &&
           ask(QStringLiteral("O sistema exibiu mensagens de advertência! Deseja gravar todos os dados?"));
}

// The context is copied, but the mapping and the error list are held by reference: both must
// outlive the run, and the mapping is read as it stands when a handler asks for a branch.
ExecutaImportacao::ExecutaImportacao(core::TsysDataModules_Fiscal& fiscal, const ContextoImportacao& context,
                                     const MapeamentoFiliais& mapping, ErrorList& errors)
    : fiscal_(fiscal), context_(context), mapping_(mapping), errors_(errors),
      localizador_(std::make_unique<LocalizadorParticipantes>(fiscal.database(), context.company, context.user))
{
}

// Defined here because the header only forward-declares LocalizadorParticipantes, and unique_ptr
// needs the complete type to delete it.
ExecutaImportacao::~ExecutaImportacao() = default;

db::Connection& ExecutaImportacao::database() const { return fiscal_.database(); }

// Reads the list Executa loads at its start; before that every kind gives 0.
int ExecutaImportacao::imposto(const QString& kind) const
{
    for (const auto& [k, id] : impostos_)
        if (k == kind) return id;
    return 0;
}

void ExecutaImportacao::RegistraErroLinha(const QString& key, const QString& message, int image)
{
    // The flag goes up whatever the image, so a message registered with another image than kErro
    // also has its line rolled back.
    erroLinha_ = true;
    errors_.AddErro(key, QStringLiteral("Linha ") + pad5(linha_) + QStringLiteral("::") + message, image);
}

// The transaction is committed here only if it was started here. When the caller had one open,
// success leaves the commit to the caller, while a stop or a refusal rolls that transaction back
// too.
bool ExecutaImportacao::Executa(const QByteArray& bytes)
{
    db::Connection& db = database();
    linha_ = 2;
    const bool mine = db.startTransactionIfNone();
    try {
        if (context_.idRegime.trimmed().isEmpty() || context_.idRepresentante.trimmed().isEmpty())
            throw ErroImportacao(QStringLiteral("Você precisa informar no cadastro de empresa o Cliente Padrão e o "
                                                "Regime Tributário Padrão !!!"));
        representantePadrao_ = context_.idRepresentante.trimmed().toInt();
        regimePadrao_ = context_.idRegime.trimmed().toInt();
        // Emptied first so that a second run on the same object does not find the taxes of the
        // earlier one.
        impostos_.clear();
        for (const char* kind : {"02", "03", "00", "06", "01", "13"})
            impostos_.emplace_back(QString::fromLatin1(kind), fiscal_.GetIdImpostoPorTipo(QString::fromLatin1(kind)));

        const std::vector<NumberedLine> lines = importLines(bytes);
        for (size_t i = 1; i < lines.size(); ++i) {
            // Messages use the number the line carries, not its index in the list.
            linha_ = lines[i].number;
            // Cleared so that a target branch set for one line is not taken over by the next.
            filialDestino_ = 0;
            // A line is kept whole or not at all: what it wrote before its
            // error goes with the savepoint.
            db.execute(QStringLiteral("SAVEPOINT LINHA_IMPORTACAO"));
            // The count is compared as well as the flag, to catch an entry put into the list
            // without RegistraErroLinha.
            const int before = errors_.count();
            erroLinha_ = false;
            bool failed = false;
            // Once true, the result stays true: a later handler that lowers the flag with
            // setErroLinha cannot bring back a line that already failed.
            const auto registered = [&] { return failed || erroLinha_ || errors_.count() != before; };
            ImportaRepresentante(lines[i].text);
            failed = registered();
            // The handlers run even after a failure, so one pass can collect all the messages of a
            // line; its writes are undone below in either case.
            for (const Handler& h : handlers_) {
                h(*this, lines[i].text);
                failed = registered();
            }
            if (failed) db.execute(QStringLiteral("ROLLBACK TO SAVEPOINT LINHA_IMPORTACAO"));
            else db.execute(QStringLiteral("RELEASE SAVEPOINT LINHA_IMPORTACAO"));
            // Called once the savepoint is settled. A cancel is thrown inside the try, so it takes
            // the same path as any other stop: full rollback, and a text such as "Erro: linha
            // 00012:: Operação cancelada pelo usuário !!!".
            if (onLine && !onLine(linha_)) throw ErroImportacao(QStringLiteral("Operação cancelada pelo usuário !!!"));
        }
    } catch (const std::exception& e) {
        db.rollbackIfActive();
        throw ErroImportacao(QStringLiteral("Erro: linha ") + pad5(linha_) + QStringLiteral(":: ") + messageOf(e));
    }
    // The transaction is still open while the list and the questions are shown, because the answer
    // decides how it ends.
    if (!errors_.isEmpty() && mostraErros) mostraErros();
    if (!DecideGravacao(errors_.QtdeErros(), errors_.QtdeAdvertencias(), confirma)) {
        db.rollbackIfActive();
        return false;
    }
    if (mine) db.commitIfActive();
    return true;
}

bool ExecutaImportacao::ValidaDocumento(const QString& numero, const QString& nome)
{
    const auto n = asNumber(numero);
    // Three forms pass: a number equal to zero, a valid CNPJ in the whole text, or a valid CPF in
    // the eleven characters after the first three. "00012345678909" is thus tried as the CPF
    // "12345678909".
    if (n && (*n == 0 || core::IsValidCNPJ(numero) || core::IsValidCPF(numero.mid(3, 11)))) return true;
    // A number that does not read as one is this line's error, not the run's end.
    RegistraErroLinha(QString::number(linha_) + numero,
                      QStringLiteral("CPF/CNPJ inválido [") + numero.mid(3, 11) + QStringLiteral("] ") + nome +
                          QStringLiteral("!"));
    return false;
}

void ExecutaImportacao::ImportaRepresentante(const QString& line)
{
    // Executa passes every line here, so other record types must leave without a trace.
    if (importRecordOf(line) != ImportRecord::Participant) return;
    const Participant p = readParticipant(line);
    const QString& numero = p.document;
    const QString kind = p.kind.trimmed();
    const QString contributor = p.contributor.trimmed();
    // The checks do not return one by one; each registers its own message, so a line with several
    // wrong fields reports them all.
    if (kind != u"0" && kind != u"1" && kind != u"2")
        RegistraErroLinha(numero + kind, QStringLiteral("Tipo Cliente/Fornecedor inválido! CNPJ/CPF:") + numero +
                                             QStringLiteral("[Tipo:") + kind + QStringLiteral("]"));
    if (contributor != u"N" && contributor != u"S")
        RegistraErroLinha(numero + kind, QStringLiteral("Situação Contribuíção inválida ! CNPJ/CPF:") + numero);
    if (p.state.trimmed().isEmpty())
        RegistraErroLinha(numero + p.state, QStringLiteral("UF inválida ! CNPJ/CPF:") + numero);
    if (p.ibge.trimmed().isEmpty())
        RegistraErroLinha(numero + p.ibge, QStringLiteral("Código do municipio inválido ! CNPJ/CPF:") + numero);
    // This call must stay ahead of the test below, which dereferences the parsed number: a text
    // that is no number has raised erroLinha_ here, so the return is taken first. A number of
    // zeros raises no error, yet its participant is not written.
    ValidaDocumento(numero, p.name);
    // A line with errors is rolled back whole, so nothing more of it is
    // written (nor can a refused value end the run in the database).
    if (erroLinha_ || *asNumber(numero) == 0) return;

    const int municipio = localizador_->LocalizaMunicipio(p.ibge, p.state, p.municipality);
    if (municipio == 0) {
        RegistraErroLinha(QString::number(linha_) + p.ibge,
                          QStringLiteral("UF ou Código do municipio inválido [") + p.ibge + QStringLiteral("] UF [") +
                              p.state + QStringLiteral("] CNPJ [") + numero + QStringLiteral("]!"));
        return;
    }
    const bool cnpj = core::IsValidCNPJ(numero);
    std::int64_t code = 0;
    // The sender's own code is a second key for the search; it stays 0 when the field has no
    // digits.
    if (const auto c = asNumber(onlyDigits(p.code))) code = *c;
    const int found = (cnpj || core::IsValidCPF(numero.mid(3, 11))) ? localizador_->ProcuraRepresentante(numero, code) : 0;

    db::Connection& db = database();
    const QString houseDigits = onlyDigits(p.number);
    const QString phoneDigits = onlyDigits(p.phone);
    const QString cep = p.postalCode.trimmed();
    const QString flag = contributor.isEmpty() ? QStringLiteral("S") : contributor;
    if (found > 0) {
        const db::Row stored = db.selectOne(QStringLiteral("select * from REPRESENTANTE where ID_EMPRESA = :E and "
                                                           "ID_REPRESENTANTE = :R"),
                                            {{"E", context_.company}, {"R", found}});
        // The update procedure takes a full set of fields, so those the line must not change are
        // passed back as stored: regime, CNPJ, CPF and state registration. House number, postal
        // code and phone fall back to the stored value when they hold no digits or only zeros, so
        // a phone of "0000-0000" does not erase a real one.
        const auto keep = [&](const char* column) { return stored.value(QString::fromLatin1(column)); };
        const db::Params alteracao{{"PID_EMPRESA", context_.company},
             {"PID_REPRESENTANTE", found},
             {"PID_MUNICIPIO", municipio},
             {"PID_REGIME", keep("ID_REGIME")},
             {"PRE_RAZAO_SOCIAL", p.name},
             {"PRE_CGC", keep("RE_CGC")},
             {"PRE_CPF", keep("RE_CPF")},
             {"PRE_ENDERECO", p.street.trimmed()},
             {"PRE_COMPLEMENTO", nonZeroDigits(houseDigits, houseDigits, keep("RE_COMPLEMENTO").toString())},
             {"PRE_BAIRRO", p.district.trimmed()},
             {"PRE_CEP", nonZeroDigits(onlyDigits(cep), cep, keep("RE_CEP").toString())},
             {"PRE_TELEFONE", nonZeroDigits(phoneDigits, phoneDigits, keep("RE_TELEFONE").toString())},
             {"PRE_TIPO", kind},
             {"PID_USUARIO", context_.user},
             {"PDT_UPDATE", QDateTime::currentDateTime()},
             {"PRE_INSCRICAO_ESTADUAL", keep("RE_INSCRICAO_ESTADUAL")},
             {"PRE_CONTRIBUINTE", flag}};
        // Another import updating the same party at once is waited for.
        postings::esperandoOutros(
            [&] { db.executeProcedure(QStringLiteral("SP_UPDATE_REPRESENTANTE"), alteracao); });
        return;
    }
    // Registered once however many imports meet it at once; its id from
    // the import sequence.
    const bool procuravel = cnpj || core::IsValidCPF(numero.mid(3, 11));
    // The search is handed over as a function so that it can be repeated at the moment of
    // registering. Unlike the update, a new participant gets the default regime and exactly one of
    // CNPJ and CPF, and fields without usable digits stay empty.
    postings::CadastroPartes(db, context_.company)
        .registra([&] { return procuravel ? localizador_->ProcuraRepresentante(numero, code) : 0; },
                  {{"PID_MUNICIPIO", municipio},
                         {"PID_REGIME", regimePadrao_},
                         {"PRE_RAZAO_SOCIAL", p.name},
                         {"PRE_CGC", cnpj ? numero : QString()},
                         {"PRE_CPF", cnpj ? QString() : numero.mid(3, 11)},
                         {"PRE_ENDERECO", p.street.trimmed()},
                         {"PRE_COMPLEMENTO", nonZeroDigits(houseDigits, houseDigits, QString())},
                         {"PRE_BAIRRO", p.district.trimmed()},
                         {"PRE_CEP", nonZeroDigits(onlyDigits(cep), cep, QString())},
                         {"PRE_TELEFONE", nonZeroDigits(phoneDigits, phoneDigits, QString())},
                         {"PRE_TIPO", kind},
                         {"PID_USUARIO", context_.user},
                         {"PDT_UPDATE", QDateTime::currentDateTime()},
                         {"PRE_INSCRICAO_ESTADUAL", cnpj ? p.stateRegistration : QString()},
                         {"PRE_CONTRIBUINTE", flag},
                         {"PRE_CNPJ_ID", code}});
}

}  // namespace fiscal::exchange
