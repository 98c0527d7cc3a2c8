#pragma once

#include "platform/database.h"

#include <QString>
#include <functional>

// Undo of an imported routing answer: the host routine takes the orders off the loads the answer
// created and deletes them with the return, or, when it cannot (a load shipped or being loaded),
// keeps everything and writes the reason into the return's INCONSISTENCIAS.
class DesfazerRoteirizacao {
public:
    enum class Resultado {
        Cancelado,  // the user said No
        Desfeito,   // the return is gone from the list
        NaoDesfeito // the return is still listed
    };

    // `titulo`: the console's caption, the title of its question and outcome boxes.
    // `aindaListado`: reopens the list of returns and tells whether the number is still in it.
    DesfazerRoteirizacao(db::Database& database, QString titulo, std::function<bool(double)> aindaListado)
        : database_(database), titulo_(std::move(titulo)), aindaListado_(std::move(aindaListado)) {}

    // Asks, naming the return (number, import date, file), runs the routine (never for Ravex 2.0,
    // whose routes live in the service) and tells the outcome as the list shows it afterwards: the
    // server's error when the routine failed, else where its reason was written.
    Resultado desfaz(double idRetorno, int layoutExportacaoDados);

    static const QString qryDesfazerRoteirizador;

private:
    db::Result leRetorno(double idRetorno);
    QString pergunta(double idRetorno);

    db::Database& database_;
    QString titulo_;
    std::function<bool(double)> aindaListado_;
};
