/*
 * Cuts a Sintegra line into the fields of its layout table and gives them back by name, as text or
 * as a checked date. A record object is bound to one layout when constructed; LerLinha then stores
 * the line and notes where each trimmed field lies, and Campo, Data and MontaLinha copy from the
 * stored line on demand. LerLinha therefore has to come first, and each new call replaces what the
 * object held. The classes at the end add only their layout and the error texts of their dates.
 */
#include "sintegra/sintegra_records.h"

#include "text/fixed_fields.h"

namespace fiscal::sintegra {

namespace {

// The type code of a layout ("60" for the three 60 records), made once per
// layout rather than once per record.
const QString& typeCodeOf(const RecordLayout& layout)
{
    // Built on the first call and never changed afterwards, so the reference returned below stays
    // valid.
    static const auto codes = [] {
        std::array<std::pair<const RecordLayout*, QString>, 16> all;
        std::size_t i = 0;
        for (const RecordLayout* l : allLayouts()) all[i++] = {l, QString::fromLatin1(l->code).left(2)};
        return all;
    }();
    // Compares addresses, not codes, because the three 60 layouts all give "60".
    for (const auto& [l, code] : codes)
        if (l == &layout) return code;
    throw std::invalid_argument("unknown Sintegra layout");
}

}  // namespace

// With start the text begins anew, so one object can serve many lines.
void TUtil::Add(const QString& text, bool start)
{
    if (start)
        text_ = text;
    else
        text_ += text;
}

TRecordLayout::TRecordLayout(QString tipo) : tipo_(std::move(tipo)) {}

void TRecordLayout::LerLinha(const QString& line) { linha_ = line; }

TSintegraRecord::TSintegraRecord(const RecordLayout& layout)
    : TRecordLayout(typeCodeOf(layout)), layout_(layout)
{
    // LerLinha writes campos_ by field index without a check of its own, so a larger table has to
    // be refused here.
    if (layout.fields.size() > kMaxCampos) throw std::invalid_argument("Sintegra layout with too many fields");
}

void TSintegraRecord::LerLinha(const QString& line)
{
    TRecordLayout::LerLinha(line);
    const QStringView view(line);
    if (view.left(2).trimmed() != tipo_)
        throw SintegraRecordError(QStringLiteral("Registro não é do tipo %1!").arg(QString::fromLatin1(layout_.code)));
    // No length check: a short line gives each field what is there.
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        // Only offsets are kept, no copies. A Numero of "  1234" at column 46 is cut from offset
        // 45; trimming skips two, giving inicio 47 and tamanho 4. A field of blanks gets tamanho
        // 0.
        const FieldLayout& field = layout_.fields[i];
        Trecho& campo = campos_[i];
        campo = {};
        if (!field.kept || field.first > line.size()) continue;
        const QStringView cut = view.mid(field.first - 1, field.width);
        const QStringView trimmed = cut.trimmed();
        campo.inicio = static_cast<std::int16_t>(field.first - 1 + (trimmed.data() - cut.data()));
        campo.tamanho = static_cast<std::int16_t>(trimmed.size());
    }
}

QString TSintegraRecord::CampoAt(std::size_t index) const
{
    const Trecho& campo = campos_[index];
    return campo.tamanho == 0 ? QString() : linha_.mid(campo.inicio, campo.tamanho);
}

// Joins the trimmed fields without padding them back to their widths, so the result is in general
// shorter than the line read and its columns no longer match the table.
QString TSintegraRecord::MontaLinha()
{
    util_.Add(tipo_, true);
    for (std::size_t i = 1; i < layout_.fields.size(); ++i)
        if (layout_.fields[i].kept) util_.Add(CampoAt(i), false);
    return util_.Text();
}

// An unknown name, a blank field and a field the layout does not keep all give the same empty
// string, so a misspelt name raises no error.
QString TSintegraRecord::Campo(const char* name) const
{
    const int i = layout_.indexOf(name);
    return i < 0 ? QString() : CampoAt(static_cast<std::size_t>(i));
}

QDate TSintegraRecord::Data(const char* name, const QString& message) const
{
    const QString field = Campo(name).trimmed();
    // A blank or incomplete date is no error: the caller gets a null QDate and has to test for it.
    // Only eight characters that form no date throw.
    if (field.size() != 8) return {};
    // AAAAMMDD checked as the day DDMMYYYY; a part that is no number is an
    // invalid date as well.
    if (!text::IsAllDigits(field) || !text::IsValidDDMMYYYY(field.mid(6, 2) + field.mid(4, 2) + field.left(4)))
        throw SintegraRecordError(message);
    // "20240131" is checked above as "31012024" and becomes 31 January 2024 here.
    return QDate(field.left(4).toInt(), field.mid(4, 2).toInt(), field.mid(6, 2).toInt());
}

TSintegraReg10::TSintegraReg10() : TSintegraRecord(layout10()) {}
QDate TSintegraReg10::DataInicial() const
{
    // The name has to match the layout table exactly; otherwise the date would come back null,
    // without this message.
    return Data("DataInicial", QStringLiteral("Campo Data Inicial com valor inválido"));
}
QDate TSintegraReg10::DataFinal() const
{
    return Data("DataFinal", QStringLiteral("Campo Data Final com valor inválido"));
}

TSintegraReg11::TSintegraReg11() : TSintegraRecord(layout11()) {}

TSintegraReg50::TSintegraReg50() : TSintegraRecord(layout50()) {}
QDate TSintegraReg50::DataEmissao() const
{
    return Data("DataEmissao", QStringLiteral("Campo Data de Emissão ou Recebimento com valor inválido"));
}

TSintegraReg51::TSintegraReg51() : TSintegraRecord(layout51()) {}
QDate TSintegraReg51::DataEmissao() const
{
    return Data("DataEmissao", QStringLiteral("Campo Data de Emissão / Recebimento com valor inválido"));
}

TSintegraReg53::TSintegraReg53() : TSintegraRecord(layout53()) {}
QDate TSintegraReg53::DataEmissao() const
{
    // Two blanks before "com": the message as users know it.
    return Data("DataEmissao", QStringLiteral("Campo Data de Emissão  com valor inválido"));
}

TSintegraReg54::TSintegraReg54() : TSintegraRecord(layout54()) {}
TSintegraReg55::TSintegraReg55() : TSintegraRecord(layout55()) {}

TSintegraReg60A::TSintegraReg60A() : TSintegraRecord(layout60A()) {}
QDate TSintegraReg60A::DataEmissao() const
{
    return Data("DataEmissao", QStringLiteral("Campo Data de Emissão com valor inválido"));
}

// LerLinha compares only "60", so it also accepts a line of another subtype. Column 3 has to be
// looked at before choosing among the three classes.
TSintegraReg60M::TSintegraReg60M() : TSintegraRecord(layout60M()) {}
TSintegraReg60R::TSintegraReg60R() : TSintegraRecord(layout60R()) {}

TSintegraReg61::TSintegraReg61() : TSintegraRecord(layout61()) {}
QDate TSintegraReg61::DataEmissao() const
{
    return Data("DataEmissao", QStringLiteral("Campo Data de Emissão com valor inválido"));
}

TSintegraReg70::TSintegraReg70() : TSintegraRecord(layout70()) {}
QDate TSintegraReg70::DataEmissao() const
{
    return Data("DataEmissao", QStringLiteral("Campo Data de Emissão ou Recebimento com valor inválido"));
}

TSintegraReg71::TSintegraReg71() : TSintegraRecord(layout71()) {}
TSintegraReg74::TSintegraReg74() : TSintegraRecord(layout74()) {}
TSintegraReg75::TSintegraReg75() : TSintegraRecord(layout75()) {}
// TotalRegistros is the count of the first pair only; Campo("Totais") is always empty because its
// field is not kept.
TSintegraReg90::TSintegraReg90() : TSintegraRecord(layout90()) {}

}  // namespace fiscal::sintegra
