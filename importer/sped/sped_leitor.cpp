#include "sped_leitor.h"

#include "text/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace fiscal::sped {

namespace {

// The first characters of a text, up to the field's capacity.
QString caber(const QString& texto, int n) { return texto.left(n); }

int inteiroOuZero(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The fields of a line split at "|": field 0 is the text before the
// leading bar; a field beyond the line is empty.
struct Campos {
    QStringList f;
    QString operator[](int i) const { return i < f.size() ? f.at(i) : QString(); }
};

// Reads the amounts and dates of a record, keeping the first failure.
struct Leitura {
    QString& erro;
    Currency valor(const QString& texto, const char* campo)
    {
        const std::optional<Currency> v = lerValorSped(texto);
        if (v) return *v;
        if (erro.isEmpty())
            erro = QStringLiteral("o campo %1 \"%2\" não é um valor").arg(QLatin1String(campo), texto);
        return Currency();
    }
    QDate data(const QString& texto, const char* campo)
    {
        const std::optional<QDate> d = lerDataSped(texto);
        if (d) return *d;
        if (erro.isEmpty())
            erro = QStringLiteral("o campo %1 \"%2\" não é uma data ddmmaaaa").arg(QLatin1String(campo), texto);
        return QDate();
    }
};

TNF_Sped_150 ler0150(const Campos& c)
{
    TNF_Sped_150 r;
    r.Documento_ID = inteiroOuZero(c[2]);
    r.Representante = caber(c[3], 100);
    r.Pais_ID = c[4];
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
    Leitura l{r.erro};
    r.IND_OPER = caber(c[2], 1);
    r.IND_EMIT = caber(c[3], 1);
    r.Documento_ID = inteiroOuZero(c[4]);
    r.COD_MOD = caber(c[5], 2);
    r.COD_SIT = caber(c[6], 2);
    r.SERIE = caber(c[7], 3);
    r.NUM_DOC = caber(c[8], 9);
    r.Chave_NFe = caber(c[9], 44);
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
    if (!r.erro.isEmpty()) r.erro = QStringLiteral("Linha %1 (registro C100): ").arg(linha) + r.erro;
    return r;
}

TNF_Sped_Itens_190 lerC190(const Campos& c, int linha)
{
    TNF_Sped_Itens_190 r;
    r.linha = linha;
    Leitura l{r.erro};
    r.CST_ICMS = caber(c[2], 3);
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
    const QDate d(texto.mid(4, 4).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString cfopPontuado(const QString& cfop)
{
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
    std::vector<TNF_Sped_Itens_190> linhas = fImpostos;
    for (TNF_Sped_Itens_190& l : linhas) l.CFOP = cfopPontuado(l.CFOP);
    return linhas;
}

void TSped::SerializaDados_Sped()
{
    QFile f(fArquivo_Sped);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível abrir o arquivo Sped %1").arg(QFileInfo(fArquivo_Sped).fileName()).toStdString());
    SerializaDados_Sped(f.readAll(), QFileInfo(fArquivo_Sped).fileName());
}

void TSped::SerializaDados_Sped(const QByteArray& conteudo, const QString& nome)
{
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

    QString texto = text::fromCp1252(conteudo);
    texto.remove(u'\r');
    const QStringList linhas = texto.split(u'\n');
    bool abertura = false;  // a 0000 record: the file is a SPED file
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas.at(i);
        if (linha.size() < 6 || linha.at(0) != u'|' || linha.at(5) != u'|') continue;
        const QString registro = linha.mid(1, 4);
        Campos c{linha.split(u'|')};
        const int numero = i + 1;
        if (registro == QStringLiteral("0000")) {
            abertura = true;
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
            const int indice = static_cast<int>(fCabecalho.size()) - 1;
            if (registro == QStringLiteral("C190")) {
                TNF_Sped_Itens_190 r = lerC190(c, numero);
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
                r.campos = c.f.mid(2);
                fItens.push_back(std::move(r));
            }
        }
    }
    if (!abertura)
        throw std::runtime_error(
            QStringLiteral("O arquivo %1 não é um arquivo Sped: não tem o registro de abertura |0000|").arg(nome).toStdString());
}

}  // namespace fiscal::sped
