/*
 * Turns the bytes of a SPED file into lists of participants, document headers, item lines and tax
 * rows. The text is decoded and split into lines; a record then goes by its four-character code to
 * its reader, and a C170 or C190 is tied by index to the last C100 read. Once the lines are in,
 * participants get their numbers, and only then are documents checked, since that check looks
 * participants up by number. Trouble has two levels: a broken file throws and empties the lists,
 * while a bad document stays in its list with the first reason found in erro.
 */
#include "sped_leitor.h"

#include "text/cp1252.h"

#include "text/arquivo_comum.h"
#include "text/documento_fiscal.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace fiscal::sped {

namespace {

// The years a date of the file may fall in.
constexpr int kPrimeiroAno = 1900;
constexpr int kUltimoAno = 2100;

// The first characters of a text, up to the field's capacity.
QString caber(const QString& texto, int n) { return texto.left(n); }

// The fields of a line split at "|": field 0 is the text before the
// leading bar; a field beyond the line is empty.
struct Campos {
    // "|0150|P1|" splits into "", "0150", "P1" and "", so f.at(2) is the layout's field 2 and the
    // indexes below can follow the layout's numbering.
    QStringList f;
    QString operator[](int i) const { return i < f.size() ? f.at(i) : QString(); }
};

// Reads the amounts and dates of a record, keeping the first failure.
struct Leitura {
    // Refers to the record's own erro, so a reason already there, such as the NUM_DOC one of
    // lerC100, is kept and later failures are dropped.
    QString& erro;
    // The amounts of C100 and C190 are never negative in the layout.
    Currency valor(const QString& texto, const char* campo)
    {
        const std::optional<Currency> v = lerValorSped(texto);
        // lerValorSped accepts a sign, so "-5,00" reads well and is refused only here. The amount
        // becomes zero, and erro is what tells it from a true zero.
        if (v && *v < Currency()) {
            if (erro.isEmpty())
                erro = QStringLiteral("o campo %1 \"%2\" é negativo, e o leiaute não tem valor negativo")
                           .arg(QLatin1String(campo), texto.left(40));
            return Currency();
        }
        if (v) return *v;
        if (erro.isEmpty())
            erro = QStringLiteral("o campo %1 \"%2\" não é um valor").arg(QLatin1String(campo), texto.left(40));
        return Currency();
    }
    QDate data(const QString& texto, const char* campo)
    {
        const std::optional<QDate> d = lerDataSped(texto);
        // The day exists at this point but its year may still be out of range: "01011899" is a
        // valid date and is refused here. The null date returned makes conferirDocumentos skip its
        // period tests.
        if (d && (d->year() < kPrimeiroAno || d->year() > kUltimoAno)) {
            if (erro.isEmpty())
                erro = QStringLiteral("o campo %1 \"%2\" está fora do período aceito (%3 a %4)")
                           .arg(QLatin1String(campo), texto)
                           .arg(kPrimeiroAno)
                           .arg(kUltimoAno);
            return QDate();
        }
        if (d) return *d;
        if (erro.isEmpty())
            erro = QStringLiteral("o campo %1 \"%2\" não é uma data ddmmaaaa").arg(QLatin1String(campo), texto.left(40));
        return QDate();
    }
};

TNF_Sped_150 ler0150(const Campos& c)
{
    TNF_Sped_150 r;
    // Trimmed here and in lerC100 alike: numerarParticipantes matches the codes as text, and a
    // stray space would split one participant in two.
    r.COD_PART = c[2].trimmed();
    r.Representante = caber(c[3], 100);
    r.Pais_ID = c[4];
    // CNPJ and CPF are not cut to a length, so conferirDocumentos tests the number as the file has
    // it and not a shortened one.
    r.CNPJ = c[5];
    r.CPF = c[6];
    r.IE = caber(c[7], 14);
    r.Municipio_ID = c[8];
    r.Suframa = caber(c[9], 9);
    r.Endereco = caber(c[10], 60);
    r.Numero = caber(c[11], 10);
    r.Complemento = caber(c[12], 60);
    r.Bairro = caber(c[13], 60);
    return r;
}

TNF_Sped_Itens_100 lerC100(const Campos& c, int linha)
{
    TNF_Sped_Itens_100 r;
    r.linha = linha;
    // Bound to r.erro before any field is read. The order of the calls below decides which failure
    // is reported when a record has several.
    Leitura l{r.erro};
    r.IND_OPER = caber(c[2], 1);
    r.IND_EMIT = caber(c[3], 1);
    r.COD_PART = c[4].trimmed();
    r.COD_MOD = caber(c[5], 2);
    r.COD_SIT = caber(c[6], 2);
    r.SERIE = caber(c[7], 3);
    // The stored number is cut to 9 characters, but the tests below look at the uncut field:
    // "1234567890" is stored as "123456789" and still gets its reason.
    r.NUM_DOC = caber(c[8], 9);
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
    if (c[8].isEmpty())
        r.erro = QStringLiteral("o campo NUM_DOC (número do documento) não foi informado");
    else if (!numero.match(c[8]).hasMatch())
        r.erro = QStringLiteral("o campo NUM_DOC \"%1\" não é um número de até 9 algarismos")
                     .arg(QString(c[8].left(40)).replace(QChar(0), QStringLiteral("\\0")));
    r.Chave_NFe = caber(c[9], 44);
    // An empty date does not read, so it leaves a reason in erro; an empty amount, further down,
    // is simply zero.
    r.Data_Emissao = l.data(c[10], "DT_DOC");
    r.Data_Entrada_Saida = l.data(c[11], "DT_E_S");
    r.VL_Total = l.valor(c[12], "VL_DOC");
    r.IND_PGTO = caber(c[13], 1);
    r.VL_DESC = l.valor(c[14], "VL_DESC");
    r.VL_ABAT_NT = l.valor(c[15], "VL_ABAT_NT");
    r.VL_MERC = l.valor(c[16], "VL_MERC");
    r.IND_FRT = caber(c[17], 1);
    r.VL_FRT = l.valor(c[18], "VL_FRT");
    r.VL_SEG = l.valor(c[19], "VL_SEG");
    r.VL_OUT_DA = l.valor(c[20], "VL_OUT_DA");
    r.VL_BC_ICMS = l.valor(c[21], "VL_BC_ICMS");
    r.VL_ICMS = l.valor(c[22], "VL_ICMS");
    r.VL_BC_ICMS_ST = l.valor(c[23], "VL_BC_ICMS_ST");
    r.VL_ICMS_ST = l.valor(c[24], "VL_ICMS_ST");
    r.VL_IPI = l.valor(c[25], "VL_IPI");
    r.VL_PIS = l.valor(c[26], "VL_PIS");
    r.VL_COFINS = l.valor(c[27], "VL_COFINS");
    r.VL_PIS_ST = l.valor(c[28], "VL_PIS_ST");
    r.VL_COFINS_ST = l.valor(c[29], "VL_COFINS_ST");
    // The prefix is added once, after the last field, because the messages of Leitura name only
    // the field. Reasons found later by conferirDocumentos bring their own prefix.
    if (!r.erro.isEmpty()) r.erro = QStringLiteral("Linha %1 (registro C100): ").arg(linha) + r.erro;
    return r;
}

TNF_Sped_Itens_190 lerC190(const Campos& c, int linha)
{
    TNF_Sped_Itens_190 r;
    r.linha = linha;
    Leitura l{r.erro};
    r.CST_ICMS = caber(c[2], 3);
    // Kept without the dot, as written; Load_Impostos adds it to the copies it returns.
    r.CFOP = c[3];
    r.ALIQ_ICMS = l.valor(c[4], "ALIQ_ICMS");
    r.VL_OPR = l.valor(c[5], "VL_OPR");
    r.VL_BC_ICMS = l.valor(c[6], "VL_BC_ICMS");
    r.VL_ICMS = l.valor(c[7], "VL_ICMS");
    r.VL_BC_ICMS_ST = l.valor(c[8], "VL_BC_ICMS_ST");
    r.VL_ICMS_ST = l.valor(c[9], "VL_ICMS_ST");
    r.VL_RED_BC = l.valor(c[10], "VL_RED_BC");
    r.VL_IPI = l.valor(c[11], "VL_IPI");
    r.COD_OBS = caber(c[12], 6);
    if (!r.erro.isEmpty()) r.erro = QStringLiteral("Linha %1 (registro C190): ").arg(linha) + r.erro;
    return r;
}

}  // namespace

std::optional<Currency> lerValorSped(const QString& texto)
{
    // Checked before parsing, so what reaches Currency::parse is plain digits with an optional
    // sign and up to four decimals. "1234,56" passes; "1.234,56", "12," and "1,23456" do not.
    static const QRegularExpression valor(QStringLiteral("^-?[0-9]{1,15}(,[0-9]{1,4})?$"));
    const QString t = texto.trimmed();
    if (t.isEmpty()) return Currency();
    if (!valor.match(t).hasMatch()) return std::nullopt;
    return Currency::parse(t);
}

std::optional<QDate> lerDataSped(const QString& texto)
{
    static const QRegularExpression data(QStringLiteral("^[0-9]{8}$"));
    if (!data.match(texto).hasMatch()) return std::nullopt;
    // "31122024" gives year 2024 from position 4, month 12 from position 2 and day 31 from the
    // start.
    const QDate d(texto.mid(4, 4).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt());
    // The pattern checks digits only; this refuses days that do not exist, such as "31022024".
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString cfopPontuado(const QString& cfop)
{
    // A code already dotted comes back unchanged, so applying the function twice does no harm.
    if (cfop.isEmpty() || cfop.contains(u'.')) return cfop;
    return cfop.left(1) + u'.' + cfop.mid(1);
}

QString getEspecie(const QString& codMod)
{
    if (codMod == QStringLiteral("01")) return QStringLiteral("01");
    if (codMod == QStringLiteral("55")) return QStringLiteral("NFE");
    if (codMod == QStringLiteral("65") || codMod == QStringLiteral("60")) return QStringLiteral("CFe");
    if (codMod == QStringLiteral("2D") || codMod == QStringLiteral("02")) return QStringLiteral("ECF");
    return {};
}

std::vector<TNF_Sped_Itens_190> TSped::Load_Impostos() const
{
    // Works on a copy: fImpostos keeps the codes as in the file, and repeated calls give the same
    // rows.
    std::vector<TNF_Sped_Itens_190> linhas = fImpostos;
    for (TNF_Sped_Itens_190& l : linhas) l.CFOP = cfopPontuado(l.CFOP);
    return linhas;
}

QByteArray lerArquivoSped(const QString& caminho)
{
    // Turns the reader's own exception into std::runtime_error, the type this unit throws for a
    // refused file, so callers need to catch only one.
    try {
        return text::lerArquivoComum(caminho, text::kLimiteArquivoTexto);
    } catch (const text::ErroArquivoComum& e) {
        throw std::runtime_error(e.message().toStdString());
    }
}

void TSped::SerializaDados_Sped()
{
    SerializaDados_Sped(lerArquivoSped(fArquivo_Sped), QFileInfo(fArquivo_Sped).fileName());
}

void TSped::SerializaDados_Sped(const QByteArray& conteudo, const QString& nome)
{
    // The exception is passed on unchanged after the lists are emptied, so the caller still gets
    // the message written in ler or lerAbertura.
    try {
        ler(conteudo, nome);
    } catch (...) {
        // A file refused leaves nothing half read behind.
        fNotas.clear();
        fCabecalho.clear();
        fItens.clear();
        fImpostos.clear();
        throw;
    }
}

void TSped::ler(const QByteArray& conteudo, const QString& nome)
{
    fNotas.clear();
    fCabecalho.clear();
    fItens.clear();
    fImpostos.clear();
    fNomeArquivo = nome;
    fVersao.clear();
    fCnpj.clear();
    fCpf.clear();
    fDataInicial = fDataFinal = QDate();

    QString texto = text::fromCp1252(conteudo);
    // With CRLF line ends the "\r" would otherwise stay after the last bar and show up as the last
    // entry of a C170's campos.
    texto.remove(u'\r');
    const QStringList linhas = texto.split(u'\n');
    bool abertura = false;  // a 0000 record: the file is a SPED file
    bool encerramento = false;  // its 9999 record: the file is whole
    const auto recusa = [&](const QString& motivo) {
        return std::runtime_error(QStringLiteral("Arquivo Sped %1: %2").arg(nome, motivo).toStdString());
    };
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas.at(i);
        // A record has a bar at positions 0 and 5, as in "|C100|". Other lines, blank ones
        // included, are skipped without a message, though they still count in the line numbers.
        if (linha.size() < 6 || linha.at(0) != u'|' || linha.at(5) != u'|') continue;
        const QString registro = linha.mid(1, 4);
        Campos c{linha.split(u'|')};
        const int numero = i + 1;
        if (registro == QStringLiteral("0000")) {
            // A second opening record would replace the period and the establishment under
            // documents already read, so the file is refused.
            if (abertura) throw recusa(QStringLiteral("linha %1: um segundo registro 0000").arg(numero));
            abertura = true;
            lerAbertura(c.f, numero, nome);
        } else if (registro == QStringLiteral("9999")) {
            encerramento = true;
        } else if (registro == QStringLiteral("0150")) {
            fNotas.push_back(ler0150(c));
        } else if (registro == QStringLiteral("C100")) {
            fCabecalho.push_back(lerC100(c, numero));
        } else if (registro == QStringLiteral("C170") || registro == QStringLiteral("C190")) {
            // A line of a document: the C100 it follows.
            if (fCabecalho.empty())
                throw std::runtime_error(QStringLiteral("Arquivo Sped %1, linha %2: registro %3 antes de qualquer C100")
                                             .arg(nome)
                                             .arg(numero)
                                             .arg(registro)
                                             .toStdString());
            const TNF_Sped_Itens_100& doc = fCabecalho.back();
            // An index and not a pointer, because fCabecalho may move its elements when a later
            // C100 is added.
            const int indice = static_cast<int>(fCabecalho.size()) - 1;
            if (registro == QStringLiteral("C190")) {
                TNF_Sped_Itens_190 r = lerC190(c, numero);
                // Still 0 at this point, as it is for the C100 itself; numerarParticipantes fills
                // it in through r.documento.
                r.Documento_ID = doc.Documento_ID;
                r.NUM_DOC = doc.NUM_DOC;
                r.documento = indice;
                fImpostos.push_back(std::move(r));
            } else {
                TNF_Sped_Itens_170 r;
                r.linha = numero;
                r.Documento_ID = doc.Documento_ID;
                r.NUM_DOC = doc.NUM_DOC;
                r.documento = indice;
                // Drops the empty field 0 and the register code: "|C170|1|ABC|" leaves "1", "ABC"
                // and "", so campos[0] is the layout's field 2.
                r.campos = c.f.mid(2);
                fItens.push_back(std::move(r));
            }
        }
    }
    // Tested before the closing record, so a text that is not SPED at all is told so instead of
    // being called incomplete.
    if (!abertura)
        throw std::runtime_error(
            QStringLiteral("O arquivo %1 não é um arquivo Sped: não tem o registro de abertura |0000|").arg(nome).toStdString());
    if (!encerramento)
        throw recusa(QStringLiteral("o arquivo está incompleto: não tem o registro de encerramento |9999|; nada foi "
                                    "importado"));
    // The order matters: conferirDocumentos finds a document's participant by Documento_ID, which
    // is 0 in all records until this call.
    numerarParticipantes();
    conferirDocumentos();
}

void TSped::lerAbertura(const QStringList& campos, int numero, const QString& nome)
{
    const Campos c{campos};
    const auto recusa = [&](const QString& motivo) {
        return std::runtime_error(
            QStringLiteral("Arquivo Sped %1, linha %2 (registro 0000): %3; nada foi importado").arg(nome).arg(numero).arg(motivo).toStdString());
    };
    static const QRegularExpression versao(QStringLiteral("^0[0-9][0-9]$"));
    // Read as a decimal number after the pattern test: "018" is 18 and passes, while "000" and
    // "051" match the pattern but fall outside 1 to 50.
    fVersao = c[2];
    // The versions of the layout count from 001, one a year or so.
    if (!versao.match(fVersao).hasMatch() || fVersao.toInt() < 1 || fVersao.toInt() > 50)
        throw recusa(QStringLiteral("o campo COD_VER \"%1\" não é uma versão do leiaute").arg(fVersao.left(40)));
    const std::optional<QDate> inicio = lerDataSped(c[4]);
    const std::optional<QDate> fim = lerDataSped(c[5]);
    const auto dentro = [](const std::optional<QDate>& d) {
        return d && d->year() >= kPrimeiroAno && d->year() <= kUltimoAno;
    };
    if (!dentro(inicio)) throw recusa(QStringLiteral("o campo DT_INI \"%1\" não é uma data aceita").arg(c[4].left(40)));
    if (!dentro(fim)) throw recusa(QStringLiteral("o campo DT_FIN \"%1\" não é uma data aceita").arg(c[5].left(40)));
    // Equal dates pass, so a period of a single day is accepted.
    if (*fim < *inicio)
        throw recusa(QStringLiteral("o campo DT_FIN \"%1\" é anterior a DT_INI \"%2\"").arg(c[5], c[4]));
    fDataInicial = *inicio;
    fDataFinal = *fim;
    fCnpj = c[7].trimmed();
    fCpf = c[8].trimmed();
    // A CNPJ, when present, decides alone; the CPF is tested only when the CNPJ is empty.
    if (!fCnpj.isEmpty() && !text::cnpjValido(fCnpj))
        throw recusa(QStringLiteral("o CNPJ \"%1\" tem dígitos verificadores inválidos").arg(fCnpj.left(40)));
    if (fCnpj.isEmpty() && !text::cpfValido(fCpf))
        throw recusa(QStringLiteral("o CPF \"%1\" tem dígitos verificadores inválidos").arg(fCpf.left(40)));
}

void TSped::numerarParticipantes()
{
    // A numeric COD_PART keeps its number; a code of letters takes one
    // above every number of the file, the same for all its documents.
    QHash<QString, int> numeros;
    int maior = 0;
    static const QRegularExpression algarismos(QStringLiteral("^[0-9]{1,9}$"));
    const auto numerico = [](const QString& codigo) { return algarismos.match(codigo).hasMatch(); };
    // Both lists must be scanned before any number is given out, or a code of letters could
    // receive a number that a later record uses.
    for (const TNF_Sped_150& p : fNotas)
        if (numerico(p.COD_PART)) maior = std::max(maior, p.COD_PART.toInt());
    for (const TNF_Sped_Itens_100& d : fCabecalho)
        if (numerico(d.COD_PART)) maior = std::max(maior, d.COD_PART.toInt());
    const auto numero = [&](const QString& codigo) {
        if (codigo.isEmpty()) return 0;
        // Nine digits at most count as a number, which fits an int. A longer code of digits is
        // treated like one of letters.
        if (numerico(codigo)) return codigo.toInt();
        auto it = numeros.find(codigo);
        // With 12 and 40 as the file's numbers, "ABC" gets 41 and the next new code 42; "ABC" seen
        // again finds 41 in the table.
        if (it == numeros.end()) it = numeros.insert(codigo, ++maior);
        return it.value();
    };
    for (TNF_Sped_150& p : fNotas) p.Documento_ID = numero(p.COD_PART);
    for (TNF_Sped_Itens_100& d : fCabecalho) d.Documento_ID = numero(d.COD_PART);
    // The rows copy the number of their own C100 through the index set in ler, which is valid
    // because neither list is reordered or shortened in between.
    for (TNF_Sped_Itens_190& l : fImpostos) l.Documento_ID = fCabecalho[static_cast<std::size_t>(l.documento)].Documento_ID;
    for (TNF_Sped_Itens_170& l : fItens) l.Documento_ID = fCabecalho[static_cast<std::size_t>(l.documento)].Documento_ID;
}

void TSped::conferirDocumentos()
{
    // A participant whose number has wrong check digits is never
    // registered: its documents are not posted.
    QHash<int, QString> participanteInvalido;
    for (TNF_Sped_150& p : fNotas) {
        const QString cnpj = p.CNPJ.trimmed(), cpf = p.CPF.trimmed();
        if (!cnpj.isEmpty() && !text::cnpjValido(cnpj))
            p.erro = QStringLiteral("o CNPJ \"%1\" do participante %2 (registro 0150) tem dígitos verificadores "
                                    "inválidos")
                         .arg(cnpj.left(40), p.COD_PART.left(60));
        else if (cnpj.isEmpty() && !cpf.isEmpty() && !text::cpfValido(cpf))
            p.erro = QStringLiteral("o CPF \"%1\" do participante %2 (registro 0150) tem dígitos verificadores "
                                    "inválidos")
                         .arg(cpf.left(40), p.COD_PART.left(60));
        if (!p.erro.isEmpty()) participanteInvalido.insert(p.Documento_ID, p.erro);
    }
    QHash<QString, int> vistos;  // the document's identity -> its line
    for (TNF_Sped_Itens_100& d : fCabecalho) {
        // Keeps the first reason only, so a field that did not read wins over the tests below, and
        // these count in the order they stand.
        const auto marca = [&](const QString& motivo) {
            if (d.erro.isEmpty()) d.erro = QStringLiteral("Linha %1 (registro C100): ").arg(d.linha) + motivo;
        };
        if (auto it = participanteInvalido.find(d.Documento_ID); it != participanteInvalido.end()) marca(it.value());
        // The entry or exit date falls in the file's period, and nothing is
        // issued after it.
        if (d.Data_Entrada_Saida.isValid() && (d.Data_Entrada_Saida < fDataInicial || d.Data_Entrada_Saida > fDataFinal))
            marca(QStringLiteral("o campo DT_E_S %1 está fora do período do arquivo (%2 a %3)")
                      .arg(d.Data_Entrada_Saida.toString(QStringLiteral("dd/MM/yyyy")),
                           fDataInicial.toString(QStringLiteral("dd/MM/yyyy")),
                           fDataFinal.toString(QStringLiteral("dd/MM/yyyy"))));
        // Only the end of the period limits the issue date: in a January file, a document issued
        // on 30/12 and entered on 03/01 is accepted.
        if (d.Data_Emissao.isValid() && d.Data_Emissao > fDataFinal)
            marca(QStringLiteral("o campo DT_DOC %1 é posterior ao fim do período do arquivo (%2)")
                      .arg(d.Data_Emissao.toString(QStringLiteral("dd/MM/yyyy")),
                           fDataFinal.toString(QStringLiteral("dd/MM/yyyy"))));
        // The same document twice would be counted twice.
        const QString identidade = QStringList{d.IND_OPER, d.IND_EMIT, d.COD_PART, d.COD_MOD, d.SERIE, d.NUM_DOC,
                                               d.Chave_NFe}
                                       .join(u'|');
        // The first occurrence stays unmarked and keeps its place in the table, so a third one
        // also names the first one's line.
        if (auto it = vistos.find(identidade); it != vistos.end())
            marca(QStringLiteral("o documento %1 repete o da linha %2").arg(d.NUM_DOC).arg(it.value()));
        else
            vistos.insert(identidade, d.linha);
    }
}

}  // namespace fiscal::sped
