#pragma once
// Reads an EFD-Contribuições file back and checks its control arithmetic:
// every line closed by CR LF; 9999 says how many lines the file has; each
// 9900 entry says how many lines its record type has, every record type of
// the file has one entry and none has two; the entries of 9900, 9990 and
// 9999 are there (the "9900" one counting itself and the other two); 9990
// is 1 + the 9900 lines + 2; each block's X990 counts the block's lines;
// and the blocks come in the layout's order, each in one run.
// The answer lists what does not hold; an empty list is a consistent file.

#include "text/cp1252.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace fiscal::sped::teste {

// The file's lines without their CR LF, in Windows-1252 as written.
inline QStringList linhasDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList linhas = text::fromCp1252(f.readAll()).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

// The record name of a line ("|C001|1|" gives "C001").
inline QString registroDaLinha(const QString& linha)
{
    return linha.section(u'|', 1, 1);
}

// The count of a control line: its third field.
inline int contagemDaLinha(const QString& linha, int campo = 2)
{
    bool ok = false;
    const int n = linha.section(u'|', campo, campo).toInt(&ok);
    return ok ? n : -1;
}

inline QStringList confereArquivo(const QString& caminho)
{
    QStringList problemas;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("o arquivo %1 não abre").arg(caminho)};
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty()) return {QStringLiteral("arquivo vazio")};
    if (!bytes.endsWith("\r\n")) problemas << QStringLiteral("a última linha não termina em CR LF");
    if (bytes.count('\n') != bytes.count("\r\n")) problemas << QStringLiteral("linha sem CR antes do LF");
    const QStringList linhas = linhasDoArquivo(caminho);

    QMap<QString, int> porRegistro;
    QMap<QString, int> porBloco;
    for (const QString& l : linhas) {
        if (!l.startsWith(u'|') || !l.endsWith(u'|')) problemas << QStringLiteral("linha sem delimitadores: ") + l;
        const QString reg = registroDaLinha(l);
        ++porRegistro[reg];
        ++porBloco[reg.left(1)];
    }

    // The blocks in the layout's order, each in one run of lines.
    const QString ordem = QStringLiteral("0ACDFIMP19");
    QString blocos;
    for (const QString& l : linhas) {
        const QString b = registroDaLinha(l).left(1);
        if (!blocos.endsWith(b)) blocos += b;
    }
    int ultimo = -1;
    for (const QChar b : blocos) {
        const int posicao = static_cast<int>(ordem.indexOf(b));
        if (posicao <= ultimo) problemas << QStringLiteral("blocos fora de ordem: ") + blocos;
        if (posicao <= ultimo) break;
        ultimo = posicao;
    }

    // 9999: the lines of the file.
    const QStringList l9999 = linhas.filter(QRegularExpression(QStringLiteral("^\\|9999\\|")));
    if (l9999.size() != 1 || linhas.last() != l9999.value(0))
        problemas << QStringLiteral("o arquivo não termina com um único 9999");
    else if (contagemDaLinha(l9999[0]) != linhas.size())
        problemas << QStringLiteral("9999 diz %1 linhas, o arquivo tem %2").arg(contagemDaLinha(l9999[0])).arg(linhas.size());

    // 9900: one entry per record type, with its lines.
    QMap<QString, int> entradas;
    int n9900 = 0;
    for (const QString& l : linhas) {
        if (registroDaLinha(l) != u"9900") continue;
        ++n9900;
        const QString reg = l.section(u'|', 2, 2);
        if (entradas.contains(reg)) problemas << QStringLiteral("9900 de %1 repetido").arg(reg);
        entradas[reg] = contagemDaLinha(l, 3);
    }
    for (auto it = porRegistro.cbegin(); it != porRegistro.cend(); ++it) {
        if (!entradas.contains(it.key()))
            problemas << QStringLiteral("%1 (%2 linhas) sem 9900").arg(it.key()).arg(it.value());
        else if (entradas[it.key()] != it.value())
            problemas << QStringLiteral("9900 de %1 diz %2, o arquivo tem %3").arg(it.key()).arg(entradas[it.key()]).arg(it.value());
    }
    for (auto it = entradas.cbegin(); it != entradas.cend(); ++it)
        if (!porRegistro.contains(it.key()))
            problemas << QStringLiteral("9900 de %1 sem nenhuma linha no arquivo").arg(it.key());
    for (const char* r : {"9900", "9990", "9999"})
        if (!entradas.contains(QString::fromLatin1(r))) problemas << QStringLiteral("falta o 9900 de %1").arg(r);

    // 9990: 9001, the 9900 lines, 9990 and 9999.
    const QStringList l9990 = linhas.filter(QRegularExpression(QStringLiteral("^\\|9990\\|")));
    if (l9990.size() != 1)
        problemas << QStringLiteral("%1 linhas 9990").arg(l9990.size());
    else if (contagemDaLinha(l9990[0]) != 1 + n9900 + 2)
        problemas << QStringLiteral("9990 diz %1, 1 + %2 + 2 esperado").arg(contagemDaLinha(l9990[0])).arg(n9900);

    // Each X990 counts its block's lines.
    for (auto it = porBloco.cbegin(); it != porBloco.cend(); ++it) {
        const QString x990 = it.key() + QStringLiteral("990");
        const QStringList fechamento = linhas.filter(QRegularExpression(QStringLiteral("^\\|%1\\|").arg(x990)));
        if (fechamento.size() != 1)
            problemas << QStringLiteral("bloco %1 com %2 linhas %3").arg(it.key()).arg(fechamento.size()).arg(x990);
        else if (contagemDaLinha(fechamento[0]) != it.value())
            problemas << QStringLiteral("%1 diz %2, o bloco tem %3 linhas").arg(x990).arg(contagemDaLinha(fechamento[0])).arg(it.value());
    }
    return problemas;
}

}  // namespace fiscal::sped::teste
