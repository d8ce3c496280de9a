#pragma once
// The readers of the accountant, the municipality and the company's settings
// that the EFD-Contribuições generation uses. No display: what they have to
// say goes through the message presenter the caller hands them.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <vector>

namespace fiscal::core {
class MessagePresenter;
}

namespace fiscal::sped {

struct TContador {
    int ID_CONTADOR = 0;
    int ID_MUNICIPIO = 0;
    QString CONTADOR;     // 60
    QString CRC;          // 15
    QString CPF;          // 11
    QString ENDERECO;     // 60
    QString BAIRRO;       // 60
    QString COMPLEMENTO;  // 60
    QString NUMERO;       // 10
    QString TELEFONE;     // 15
    QString CEP;          // 8
    QString CEI;          // 14
    QString CNPJ;         // 14
};

struct TMunicipio {
    int ID_MUNICIPIO = 0;  // the IBGE code, not the row id
    QString UF;            // 2
    QString MUNICIPIO;     // 20
};

struct TEmpPropriedade {
    int ID_REGIME = 0;
    int Atividade_Comercial = 0;
    int PrInd_SitEspecial = 0;  // -1 when the column holds no number
    int PrCod_Incidencia_Trib = 0;
    int PrInd_Apropriacao_Cedito = 0;
    int PrCod_TipoContribuicao = 0;
    int PrInd_Reg_Cum = 0;  // 1 cash, 2 consolidated accrual, 9 detailed accrual; 0 none
    QString PrCod_CONT;
};

struct TEmpresas {
    int ID_EMPRESA = 0;
    int ID_FILIAL = 0;
    int ID_MUNICIPIO = 0;
    QString EMPRESA;  // 60
    QString UF;       // 2
};
using arEmpresas = std::vector<TEmpresas>;

// "Erro : Propriedade empresa faltando dados verifique..."
QString ErroPropriedadeEmpresa();

// The readers run in read-only transactions of their own: the generator
// writes nothing to the database. A missing row gives zeros and empty texts.
class TLeitorFennick {
public:
    explicit TLeitorFennick(db::Connection& conexao) : conexao_(conexao) {}

    int cID_Empresa = 0;
    int cID_Filial = 0;
    QDate cExercicio;

    TContador getContador(int idContador) const;
    // idMunicipio: the row id; the result's ID_MUNICIPIO is the IBGE code.
    TMunicipio getMunicipio(int idMunicipio) const;
    // The settings of cID_Empresa. A value that is no whole number shows
    // ErroPropriedadeEmpresa() through the presenter and stops silently
    // (core::SilentAbort).
    TEmpPropriedade getPropriedade_emp(core::MessagePresenter& avisos) const;
    // The month as two digits and the year as four ("112024").
    static QString getDataAbreviada(const QDate& data);

    // While set, the readers read in this transaction instead of one of
    // their own: a generation reads everything in one view of the database.
    void usarTransacao(db::Transaction* transacao) { transacao_ = transacao; }

private:
    db::Row primeiraLinha(const QString& sql, const QString& parametro, int valor) const;

    db::Connection& conexao_;
    db::Transaction* transacao_ = nullptr;
};

}  // namespace fiscal::sped
