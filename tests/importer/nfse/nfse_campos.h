/*
 * Drives the parser over a test file and flattens each resulting note into an ordered list of name
 * and text pairs. The list made by campos is the single source for the rest: campo looks one name
 * up in it and textoDasNotas prints it whole, so tables and golden files agree on names and
 * formats. Names are taken from the members themselves, so renaming or reordering a field changes
 * the golden text. The valor overloads decide how each type is written.
 */
#pragma once
// What the tests of the layout readings share: reading a fixture as the
// engine does, and every field of a note by name, as the edge-case tables
// and the golden files show them.

#include "nfse/nfse_convert.h"
#include "nfse/nfse_parser.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <utility>
#include <vector>

namespace fiscal::nfse::teste {

inline QString fixture(const char* name) { return fiscal::test::testDataPath(QStringLiteral("nfse/") + QLatin1String(name)); }

// Reads one file as the engine does: layout, path, load, notes.
inline void ler(TLayoutXML_Base& parser, const char* name, TLayoutMunicipios layout)
{
    // Only the layout and the path are set here; other settings, such as ServicoPadrao_ID, keep
    // what the caller gave them before the call.
    parser.LayoutXML = layout;
    parser.ArquivoXML = fixture(name);
    parser.LoadXML();
    parser.SerializaNFSe();
}

using Campos = std::vector<std::pair<QString, QString>>;

// Written with the full scale of Currency, so that no digit is hidden: 12.50 in a file is compared
// as "12.5000".
inline QString valor(Currency c) { return c.toString(Currency::kScale); }
inline QString valor(std::int32_t n) { return QString::number(n); }
// Without its own overload a bool would be promoted to an integer and written as 1 or 0.
inline QString valor(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
// Returns the text as it is, so the macros below can wrap any field in valor without asking for
// its type.
inline QString valor(const QString& s) { return s; }

// The id comes in apart from p because each kind of party has its own member for it, which the
// shared TDadosParte does not offer.
inline void parte(Campos& c, const QString& nome, const TDadosParte& p, std::int32_t id)
{
    const auto add = [&](const char* campo, const QString& v) { c.emplace_back(nome + QLatin1Char('.') + QLatin1String(campo), v); };
    // Any name other than PrestadorServico is taken for the taker, so the caller's text has to
    // match exactly.
    add(nome == QLatin1String("PrestadorServico") ? "Prestador_ID" : "Tomador_ID", valor(id));
    add("CPF_CNPJ", p.CPF_CNPJ);
    add("RazaoSocial", p.RazaoSocial);
    add("Fantasia", p.Fantasia);
    add("InscricaoMunicipal", p.InscricaoMunicipal);
    add("InscricaoEstadual", p.InscricaoEstadual);
    add("Endereco", p.Endereco);
    add("Compelmento", p.Compelmento);
    add("Telefone", p.Telefone);
    add("Email", p.Email);
    add("Numero", p.Numero);
    add("Bairro", p.Bairro);
    add("CEP", p.CEP);
    add("Municipio_ID", valor(p.Municipio_ID));
    add("Municipio", p.Municipio);
    add("UF", p.UF);
}

// Every field of a note, its parties and its service lines, by name.
inline Campos campos(const TNFSe& n)
{
    Campos c;
    const auto add = [&](const QString& nome, const QString& v) { c.emplace_back(nome, v); };
// Takes name and value from one token, so they cannot drift apart: CAMPO(Serie) adds "Serie" with
// valor(n.Serie). It relies on the local add and n, and is undefined once the fields are listed.
#define CAMPO(f) add(QStringLiteral(#f), valor(n.f))
    // Written by name, so the golden text does not depend on the layout's number.
    add(QStringLiteral("LayoutNF"), nomeLayout(n.LayoutNF));
    CAMPO(NFSe_ID);
    CAMPO(Chave_NFSe);
    add(QStringLiteral("DataEmissao"), n.DataEmissao.toString(Qt::ISODate));
    CAMPO(Serie);
    CAMPO(NaturezaOperacao);
    CAMPO(RegimeEspecialTributacao);
    CAMPO(SituacaodaNota);
    CAMPO(OptanteSimplesNacional);
    CAMPO(IncentivadorCultural);
    parte(c, QStringLiteral("PrestadorServico"), n.PrestadorServico, n.PrestadorServico.Prestador_ID);
    parte(c, QStringLiteral("TomadorServico"), n.TomadorServico, n.TomadorServico.Tomador_ID);
    // The count comes before the entries, so an empty list still leaves a visible "0".
    add(QStringLiteral("OrgaoGerador.count"), QString::number(n.OrgaoGerador.size()));
    for (int i = 0; i < n.OrgaoGerador.size(); ++i) add(QStringLiteral("OrgaoGerador[%1]").arg(i), n.OrgaoGerador[i]);
    CAMPO(ISS_Retido);
    CAMPO(Tipo_ISS_Retido);
    CAMPO(Valor_Servicos);
    CAMPO(ValorISS);
    CAMPO(ValorINSS);
    CAMPO(ValorIssqn);
    CAMPO(ValorDesconto);
    CAMPO(ValorISS_Retido);
    CAMPO(BaseCalculo);
    CAMPO(Aliquota);
    CAMPO(ValorPIS);
    CAMPO(ValorCofins);
    CAMPO(ValorIR);
    CAMPO(ValorIRPF);
    CAMPO(ValorCSLL);
    CAMPO(ValorLiquido);
    CAMPO(ValorICMS);
    CAMPO(ValorOutrasRetencoes);
    CAMPO(ValorOutras);
    CAMPO(ValorTotalICMS);
    CAMPO(ValorTotalOutras);
    CAMPO(ValorTotalServico);
    CAMPO(ValorTotalDeducoes);
    CAMPO(Cancelamento);
#undef CAMPO
    add(QStringLiteral("Servicos.count"), QString::number(n.Servicos.size()));
    for (std::size_t i = 0; i < n.Servicos.size(); ++i) {
        const TServicoNFSe& s = n.Servicos[i];
        // The index counts from 0 and is part of the name, as in "Servicos[0].CFOP", so each line
        // of a note can be looked up separately.
        const QString p = QStringLiteral("Servicos[%1].").arg(i);
#define LINHA(f) add(p + QStringLiteral(#f), valor(s.f))
        LINHA(NFSe_ID);
        LINHA(Chave_NFSe);
        LINHA(Servico_ID);
        LINHA(Servico);
        LINHA(CFOP);
        LINHA(ISS_Retido);
        LINHA(Valor_Servico);
        LINHA(Quantidade);
        LINHA(Unidade);
        LINHA(ValorISS);
        LINHA(ValorINSS);
        LINHA(ValorIssqn);
        LINHA(ValorDesconto);
        LINHA(ValorISS_Retido);
        LINHA(BaseCalculo);
        LINHA(Aliquota);
        LINHA(ValorPIS);
        LINHA(ValorCofins);
        LINHA(ValorIR);
        LINHA(ValorCSLL);
        LINHA(ValorLiquido);
        LINHA(ValorICMS);
        LINHA(ValorOutras);
        LINHA(ValorOutrasRetencoes);
        LINHA(ValorTotalServico);
        LINHA(ValorTotalDeducoes);
#undef LINHA
    }
    return c;
}

// Builds the full list on each call and returns the first match as a copy.
inline QString campo(const TNFSe& n, const QString& nome)
{
    for (const auto& [k, v] : campos(n))
        if (k == nome) return v;
    // An unknown name fails the test; otherwise a misspelt row that expects an empty text would
    // pass.
    ADD_FAILURE() << "campo desconhecido: " << nome.toStdString();
    return {};
}

// The notes of a parser, field by field, and its error lines: what the
// golden files hold.
inline QByteArray textoDasNotas(const TLayoutXML_Base& parser)
{
    QString t;
    for (std::size_t i = 0; i < parser.Notas.size(); ++i) {
        // Notes are numbered from 1 in the text, while the service lines inside them count from 0.
        t += QStringLiteral("Nota %1\n").arg(i + 1);
        // An empty value ends at the equals sign, which keeps trailing spaces out of the golden
        // files.
        for (const auto& [k, v] : campos(parser.Notas[i]))
            t += QStringLiteral("  ") + k + (v.isEmpty() ? QStringLiteral(" =\n") : QStringLiteral(" = ") + v + u'\n');
    }
    // The heading is written even when there are no errors, so a clean reading ends with it.
    t += QStringLiteral("ErrosSerializacao\n");
    for (const QString& linha : parser.ErrosSerializacao) t += QStringLiteral("  %1\n").arg(linha);
    return t.toUtf8();
}

// Keys in the order of the notes, with blanks and repeats kept, so one comparison checks number,
// order and identity.
inline QStringList chaves(const TLayoutXML_Base& parser)
{
    QStringList r;
    for (const TNFSe& n : parser.Notas) r << n.Chave_NFSe;
    return r;
}

}  // namespace fiscal::nfse::teste
