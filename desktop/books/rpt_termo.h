#pragma once
// The opening and closing terms of one book of the branch: the branch's
// books and the accountants to choose from, the book's numbering of the
// working year, and the values the "Termo.rtm" template prints. Nothing of
// it writes to the database: the terms count the pages the books used, they
// use none of their own.

#include "books/rpt_registro.h"

#include <QDate>
#include <QString>
#include <vector>

namespace fiscal::books {

// The pages of a book in the year: its first page number, the one page of
// the opening term and the pages every month used (a null counter is 0).
// 1 without a numbering row.
int GetTotalFolha(const db::Row& numeracao);

// A CPF through "999.999.999-99;0;*"; empty without digits.
QString MascaraCPF(const QString& cpf);

// "Inscrição Estadual Nº " + the branch's registration when shown, else
// empty; the same for the municipal one.
QString InscricaoEstadual(bool exibir, const db::Row& filial);
QString InscricaoMunicipal(bool exibir, const db::Row& filial);

// The registration of the company's acts: "C" a notary's office, any other
// kind the commercial registry, no kind the template's own wording; the
// registration number follows.
QString CartorioJUCEB(const QString& textoModelo, const db::Value& cartJuceb, const db::Value& numero);

struct LivroTermo {
    int ID_LIVRO = 0;
    QString LV_DESCRICAO;
};

struct ContadorTermo {
    int ID_CONTADOR = 0;
    QString CO_NOME;
    QString CO_CRC;
    QString CO_CPF;
    QString CO_NUMERO;
};

class Termo {
public:
    explicit Termo(TRpt_Registro& registro);

    // The working branch's books and every accountant by name.
    void CarregaListas();
    std::vector<LivroTermo> qryLivro;
    std::vector<ContadorTermo> qryContador;

    // ---- The choices of the form --------------------------------------
    int IdLivro = 0;        // 0: no book
    int IdContador = 0;     // 0: no accountant
    QDate abertura;
    QDate fechamento;
    QString observacao = QStringLiteral("APROV. PROC. Nº ");
    bool exibirInscEstadual = true;
    bool exibirInscMunicipal = false;

    // Refuses a missing book and reads the book's numbering of the working
    // year; the base's month check and branch data come after it.
    void PrepareReport();
    db::Row qryNumeracaoFiscal;  // pipeline "NumeracaoFiscal"; empty without a row
    LivroTermo livro() const;
    ContadorTermo contador() const;

    // ---- Template values ----------------------------------------------
    int GetTotalFolha() const { return books::GetTotalFolha(qryNumeracaoFiscal); }
    QDate DataAbertura() const { return abertura; }
    QDate DataFechamento() const { return fechamento; }
    QString CalcAprovacao() const { return observacao; }
    QString ppResponsavel() const;
    QString CalcCPF() const;
    QString CalcContador() const { return contador().CO_NOME; }
    QString CalcCPFContador() const { return MascaraCPF(contador().CO_CPF); }
    QString CalcCRC() const { return contador().CO_CRC; }
    QString ppVariableInscr_EstadualCalc() const;
    QString ppVariableInscr_MunicipalCalc() const;
    QString ppCartorioJUCEB(const QString& textoModelo) const;

    TRpt_Registro& registro() const { return registro_; }

    static QStringList colunasNumeracao();

private:
    TRpt_Registro& registro_;
};

}  // namespace fiscal::books
