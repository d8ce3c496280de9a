/*
 * Turns a loaded declaration into fixed-width text lines. composeDms() asks one builder for each
 * record, and each builder feeds a Line, which walks the record's field table and checks every
 * value against the width and column found there. The calls in a builder must therefore follow the
 * table's order, and a table change needs the matching change in its builder. Values that do not
 * fit raise DmsError for the user, while a mismatch between builder and table raises
 * std::logic_error.
 */
#include "dms/dms_layout.h"

#include "utils/sys_utils.h"

#include <array>

namespace fiscal::dms {

namespace {

// In this and the following tables each field starts where the one before ends: CNPJ at column 9
// with width 14 is followed by column 23. The last field closes the record, here 34 + 2 - 1 = 35,
// the length given in kRecordIN.
constexpr std::array<DmsField, 7> kIN{{
    {"Tipo", 1, 2},
    {"Mês/Ano", 3, 6},
    {"CNPJ", 9, 14},
    {"Inscrição CGA", 23, 6},
    {"Ordem CGA", 29, 3},
    {"Dígito CGA", 32, 2},
    {"Tipo do Serviço", 34, 2},
}};

constexpr std::array<DmsField, 2> kHeader{{
    {"Tipo", 1, 3},
    {"Quantidade", 4, 5},
}};

constexpr std::array<DmsField, 20> kL01{{
    {"Tipo", 1, 3},
    {"Data", 4, 10},
    {"Série", 14, 5},
    {"Brancos", 19, 5},
    {"Número da Nota", 24, 10},
    {"Tipo da Nota", 34, 2},
    {"Situação", 36, 1},
    {"Valor Base", 37, 15},
    {"Alíquota", 52, 4},
    {"Valor do Imposto", 56, 15},
    {"Código de Atividade", 71, 7},
    {"CNPJ/CPF", 78, 15},
    {"Motivo do Cancelamento", 93, 9},
    {"Brancos", 102, 20},
    {"Zeros", 122, 10},
    {"Brancos", 132, 2},
    {"Número da Ocorrência", 134, 10},
    {"Data da Publicação", 144, 10},
    {"Observação", 154, 100},
    {"Zeros", 254, 42},
}};

// The note number has nine positions here and ten in L01, so the columns after it differ between
// the two records.
constexpr std::array<DmsField, 13> kL02{{
    {"Tipo", 1, 3},
    {"Data", 4, 10},
    {"Série", 14, 5},
    {"Brancos", 19, 5},
    {"Número da Nota", 24, 9},
    {"Tipo da Nota", 33, 2},
    {"Valor Base", 35, 15},
    {"Retido", 50, 1},
    {"Alíquota", 51, 4},
    {"Valor do Imposto", 55, 15},
    {"CNPJ/CPF", 70, 15},
    {"Local", 85, 3},
    {"Data da Retenção", 88, 10},
}};

constexpr std::array<DmsField, 9> kL03{{
    {"Tipo", 1, 3},
    {"Número do ECF", 4, 14},
    {"Data", 18, 10},
    {"Observação", 28, 14},
    {"Número Inicial", 42, 14},
    {"Número Final", 56, 14},
    {"Valor Contábil", 70, 15},
    {"Alíquota", 85, 4},
    {"Operação", 89, 1},
}};

constexpr std::array<DmsField, 2> kF{{
    {"Tipo", 1, 1},
    {"Quantidade de Linhas", 2, 5},
}};

// The records hold spans over the arrays above, not copies; the arrays have static storage, so the
// spans stay valid.
const DmsRecord kRecordIN{"IN", 35, kIN};
// "H0" is the code without its group digit; dmsGroupHeader() supplies the full three characters
// that the first field needs.
const DmsRecord kRecordHeader{"H0", 8, kHeader};
const DmsRecord kRecordL01{"L01", 295, kL01};
const DmsRecord kRecordL02{"L02", 97, kL02};
const DmsRecord kRecordL03{"L03", 89, kL03};
const DmsRecord kRecordF{"F", 6, kF};

// Both values have exactly three characters, the width of L02's "Local", because put() accepts no
// other size.
const QString kSalvador = QStringLiteral("SSA");
const QString kElsewhere = QStringLiteral("OUT");

// One line of a record, its fields given in the layout's order: each value
// is made to its field's width, and one that needs more room refuses the
// line naming the posting and the field.
class Line {
public:
    Line(const DmsRecord& record, QString owner, QString code)
        : record_(record), owner_(std::move(owner)), code_(std::move(code))
    {
        // The code fills the first field, so a builder's own calls start at the second.
        put(code_);
    }

    Line& put(const QString& text)
    {
        const DmsField& f = next();
        // A shorter value is refused as well as a longer one, so callers must pad before they call
        // put().
        if (text.size() != f.width)
            throw DmsError(QStringLiteral("%1: o valor \"%2\" não cabe no campo %3 do registro %4 (%5 posições).")
                               .arg(owner_, text, QString::fromUtf8(f.name), code_)
                               .arg(f.width));
        line_ += text;
        return *this;
    }
    // width() looks at the coming field without moving on; put() then takes that same field
    // through next().
    Line& number(std::int64_t value) { return put(core::ZeroPadNumber(value, width())); }
    Line& money(Currency value) { return put(core::MoneyDigits(value, width())); }
    // Right-aligned, cut to the width when longer.
    Line& text(const QString& value, QChar fill = u' ') { return put(core::PadLeft(value, fill, width())); }
    Line& date(const QDate& value)
    {
        // The formatted date has ten characters, the width of the date fields; a null or invalid
        // date becomes blanks.
        return put(value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : core::Spaces(width()));
    }
    Line& repeat(QChar c) { return put(QString(width(), c)); }

    QString line() const
    {
        // Catches a builder that stopped early, which the checks made on each field cannot see.
        if (index_ != record_.fields.size() || line_.size() != record_.length)
            throw std::logic_error("DMS record built off its layout");
        return line_;
    }

private:
    const DmsField& next()
    {
        if (index_ >= record_.fields.size()) throw std::logic_error("DMS record given too many fields");
        const DmsField& f = record_.fields[index_++];
        // With n characters written, the next field must start at column n + 1. In L01, the code
        // and date make 13 characters and the series starts at 14.
        if (f.first != line_.size() + 1) throw std::logic_error("DMS layout out of order");
        return f;
    }
    int width() const
    {
        if (index_ >= record_.fields.size()) throw std::logic_error("DMS record given too many fields");
        return record_.fields[index_].width;
    }

    // Held by reference, so the record must outlive the Line; the constants above do.
    const DmsRecord& record_;
    QString owner_, code_;
    QString line_;
    size_t index_ = 0;
};

QString postingOwner(const DmsPosting& p)
{
    return QStringLiteral("Nota de Serviço n. %1").arg(p.number);
}

const QString kOwnFile = QStringLiteral("DMS");

bool cancelled(const DmsPosting& p)
{
    // The match is case-sensitive and may be anywhere in the remark: "NOTA CANCELADA" counts,
    // "cancelada" does not.
    return p.line.remark.contains(QLatin1String("CANC"));
}

}  // namespace

const DmsRecord& dmsRecordIN() { return kRecordIN; }
const DmsRecord& dmsRecordHeader() { return kRecordHeader; }
const DmsRecord& dmsRecordL01() { return kRecordL01; }
const DmsRecord& dmsRecordL02() { return kRecordL02; }
const DmsRecord& dmsRecordL03() { return kRecordL03; }
const DmsRecord& dmsRecordF() { return kRecordF; }

const QStringList& dmsServiceKinds()
{
    // Built on the first call and then shared, so the returned reference stays valid. The order
    // matters to callers that keep an index, and the first two characters to those that compare
    // codes.
    static const QStringList kinds{
        QStringLiteral("SG - Outros Serviços Tributados pelo ISS"),
        QStringLiteral("AD - Instituições Financeiras e Adm. de Cartões de Crédito"),
        QStringLiteral("ED - Educação"),
        QStringLiteral("NP - Não Prestadores de Serviços"),
        QStringLiteral("SU - Sociedade Uni-Profissional"),
    };
    return kinds;
}

QString dmsFileName(const DmsDeclaration& d)
{
    for (const QString& part : {d.cgaNumber, d.cgaOrder, d.cgaDigits})
        if (!core::IsAllDigits(part.trimmed()))
            throw DmsError(QStringLiteral("A inscrição CGA da filial (\"%1\" / \"%2\" / \"%3\") deve ter somente números.")
                               .arg(d.cgaNumber, d.cgaOrder, d.cgaDigits));
    bool known = false;
    for (const QString& k : dmsServiceKinds()) known = known || k.left(2) == d.kind;
    if (!known) throw DmsError(QStringLiteral("Tipo do Serviço Prestado \"%1\" desconhecido.").arg(d.kind));
    // Short parts get zeros in front: number "123456", order "1" and digits "9" give
    // "12345600109".
    return core::PadLeft(d.cgaNumber.trimmed(), u'0', 6) + core::PadLeft(d.cgaOrder.trimmed(), u'0', 3) +
           core::PadLeft(d.cgaDigits.trimmed(), u'0', 2) + u'_' + core::ZeroPadNumber(d.month, 2) +
           core::ZeroPadNumber(d.year, 4) + u'_' + d.kind + QStringLiteral(".DFI");
}

QString dmsSituation(const DmsPosting& p, bool fixedRate)
{
    // A stored situation wins over everything derived below; L01 has one position for it, so put()
    // refuses a longer one.
    if (!p.situation.trimmed().isEmpty()) return p.situation.trimmed();
    // Tested before the rate and tax, so a cancelled note with zero values gives "C" and not "R".
    // A posting without a tax line has zeros and ends at "R".
    if (cancelled(p)) return QStringLiteral("C");
    if (p.line.rate == Currency()) return QStringLiteral("R");
    if (p.line.tax == Currency()) return QStringLiteral("R");
    if (fixedRate) return QStringLiteral("F");
    // With a rate of 5, a tax of 50 and no fixed rate, an exempt value of 0 gives "P" and one of
    // 20 gives "I".
    if (p.line.exempt == Currency()) return QStringLiteral("P");
    return QStringLiteral("I");
}

QString dmsCancelMotive(const DmsPosting& p)
{
    const QString situation = p.situation.trimmed();
    // Without a stored situation the remark decides, as in dmsSituation(), so the fixed motive
    // goes with the derived "C"; a stored motive is not read here.
    if (situation.isEmpty()) return cancelled(p) ? QStringLiteral("000000008") : core::Spaces(9);
    if (!situation.startsWith(u'C') && !situation.startsWith(u'E')) return core::Spaces(9);
    // The motive is a numeric code of nine characters; one stored shorter
    // gets its zeros in front, anything else blanks after it, so that the
    // record keeps its length.
    const QString motive = p.cancelMotive.trimmed();
    if (motive.isEmpty()) return core::Spaces(9);
    // "12" becomes "000000012", while "A1" is followed by seven blanks.
    if (core::IsAllDigits(motive)) return core::ZeroPadText(motive, 9);
    return core::PadRight(motive, u' ', 9);
}

QString dmsPersonDocument(const DmsPosting& p)
{
    QString document = p.personCnpj.trimmed();
    // Fewer than two characters count as no document, so the CPF is tried next.
    if (document.size() < 2) document = p.personCpf.trimmed();
    if (document.size() < 2) throw DmsError(QStringLiteral("Representante n. [ %1 ] sem CNPJ/CPF !").arg(p.person));
    // The length decides the form, whichever field the document came from. Fourteen characters
    // become fifteen with the leading "0"; "12345678901" becomes "123456789" + "0000" + "01", also
    // fifteen. One shorter than eleven stays under fifteen and is refused by put().
    if (document.size() == 14) return u'0' + document;
    return document.left(9) + QStringLiteral("0000") + document.mid(9, 2);
}

QString dmsOpening(const DmsDeclaration& d)
{
    return Line(kRecordIN, kOwnFile, QStringLiteral("IN"))
        .put(core::ZeroPadNumber(d.month, 2) + core::ZeroPadNumber(d.year, 4))
        .text(d.cnpj.trimmed(), u'0')
        .text(d.cgaNumber.trimmed(), u'0')
        .text(d.cgaOrder.trimmed(), u'0')
        .text(d.cgaDigits.trimmed(), u'0')
        .put(d.kind)
        .line();
}

QString dmsGroupHeader(int group, int count)
{
    // Group 2 with 7 postings gives "H0200007". The count has five positions.
    return Line(kRecordHeader, kOwnFile, QStringLiteral("H0%1").arg(group)).number(count).line();
}

QString dmsProvided(const DmsDeclaration& d, const DmsPosting& p)
{
    const QString remark = p.line.remark;
    // The twenty fields of kL01 are the code and the nineteen calls below. A missing occurrence
    // gives blanks, whereas a stored 0 is written as a digit, and the remark is written only for a
    // cancelled note.
    return Line(kRecordL01, postingOwner(p), QStringLiteral("L01"))
        .date(p.date)
        .text(p.series)
        .repeat(u' ')
        .number(p.number)
        .put(p.noteKind.trimmed().isEmpty() ? QStringLiteral("01") : p.noteKind.trimmed())
        .put(dmsSituation(p, d.fixedRate))
        .money(p.line.base)
        .money(p.line.rate)
        .money(p.line.tax)
        .number(d.activity)
        .put(dmsPersonDocument(p))
        .put(dmsCancelMotive(p))
        .repeat(u' ')
        .repeat(u'0')
        .repeat(u' ')
        .text(p.occurrence ? QString::number(*p.occurrence) : QString())
        .date(p.publication)
        .text(cancelled(p) ? remark : QString())
        .repeat(u'0')
        .line();
}

QString dmsTaken(const DmsPosting& p)
{
    // "R" here marks tax withheld; it is read from the stored situation alone, without the
    // derivation that dmsSituation() makes for L01.
    const bool withheld = p.situation.trimmed() == QLatin1String("R");
    Line line(kRecordL02, postingOwner(p), QStringLiteral("L02"));
    line.date(p.date)
        .text(p.series)
        .repeat(u' ')
        .number(p.number)
        .put(p.noteKind.trimmed().isEmpty() ? QStringLiteral("01") : p.noteKind.trimmed())
        .money(p.line.base)
        .put(withheld ? QStringLiteral("S") : QStringLiteral("N"));
    // Both branches must fill the same two fields, rate and tax, or the next value would land in
    // the wrong field.
    if (withheld)
        line.money(p.line.rate).money(p.line.tax);
    else
        line.repeat(u'0').repeat(u'0');
    // The withholding date is left blank when nothing was withheld, even if the posting has one.
    return line.put(dmsPersonDocument(p))
        .put(p.personInSalvador ? kSalvador : kElsewhere)
        .date(withheld ? p.withheldOn : QDate())
        .line();
}

QString dmsCash(const DmsPosting& p)
{
    // The cash-register file takes the rate in tenths of the other records'.
    const Currency rate = Currency::fromScaled(p.line.rate.raw(), Currency::kScale + 1);
    // Only digits are kept, then zeros are put in front; the loader gives "0" for a posting
    // without a register, which becomes fourteen zeros.
    const QString registerDigits = core::OnlyDigits(p.cashRegister);
    return Line(kRecordL03, postingOwner(p), QStringLiteral("L03"))
        .put(core::ZeroPadText(registerDigits, 14))
        .date(p.date)
        .text(core::OnlyDigits(p.line.remark), u'0')
        .number(p.number)
        .number(p.lastNumber)
        .money(p.accounting)
        .money(rate)
        .put(QStringLiteral("O"))
        .line();
}

QString dmsClosing(int linesBefore)
{
    return Line(kRecordF, kOwnFile, QStringLiteral("F")).number(linesBefore).line();
}

QStringList composeDms(const DmsDeclaration& d)
{
    QStringList lines{dmsOpening(d)};
    auto group = [&lines](int number, const std::vector<DmsPosting>& postings, auto&& record) {
        // An empty group leaves out its header too, so no header with a count of zero is written.
        if (postings.empty()) return;
        lines << dmsGroupHeader(number, static_cast<int>(postings.size()));
        for (const DmsPosting& p : postings) lines << record(p);
    };
    group(1, d.provided, [&d](const DmsPosting& p) { return dmsProvided(d, p); });
    group(2, d.taken, [](const DmsPosting& p) { return dmsTaken(p); });
    group(3, d.cash, [](const DmsPosting& p) { return dmsCash(p); });
    // The size is taken before the closing line is added, so that line does not count itself: an
    // opening, one header and two postings give "F00004", and a month without postings gives
    // "F00001".
    lines << dmsClosing(static_cast<int>(lines.size()));
    return lines;
}

}  // namespace fiscal::dms
