#pragma once

#include "platform/database.h"

#include <QDate>
#include <QString>
#include <QVariant>

class ValidacaoPedidos;

// The toll of one imported route posted as a fleet expense of the load's trip: the trip's expense
// header (found and updated, or inserted) and its toll item (updated, or inserted). What goes wrong
// with the configuration or with the header's or the item's writing becomes an inconsistency of the
// import (raising `contador`), never an error; the statements that may fail run under savepoints,
// so the import's transaction stays usable.
class DespesaPedagio {
public:
    // `idTipoDespesaPedagio`: the company's toll expense type; null or not above 0 posts nothing.
    DespesaPedagio(db::Database& database, ValidacaoPedidos& validacao, const QVariant& idTipoDespesaPedagio);

    void lancaDespesaPedagio(const QString& placa, int& contador, double romaneio, double codigoVeiculo,
                             double codigoEmpresa, double kmInicial, double kmFinal, double quantidadeEntrega,
                             double valorPedagio, const QDate& dataViagem, const QDate& dataFinalViagem);

private:
    void registra(int& contador, double romaneio, double codigoEmpresa, const QString& placa,
                  const QString& descricao);
    QVariant controleDoRomaneio(double romaneio);

    db::Database& database_;
    ValidacaoPedidos& validacao_;
    QVariant idTipoDespesaPedagio_;
};
