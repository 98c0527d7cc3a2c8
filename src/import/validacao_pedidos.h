#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <unordered_map>

// Key lists an import keeps in NORAX.CLAUSULA_IN.
namespace ChaveImportacao {
constexpr int Inconsistencias = 1; // ID_INCONSISTENCIA of every inconsistency of the import
constexpr int Romaneios = 2;       // loads created by a file import, for the sequence adjustment
constexpr int PedidosRomaneio = 3; // orders linked to the latest load of a file import
} // namespace ChaveImportacao

// The routing programs whose answers are imported; they differ in how a plate is compared and in
// where an inconsistency is kept.
enum class Roteirizador { Roadnet, Visilog, PathFind };

// One row of NORAX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS.
struct Inconsistencia {
    double idInconsistencia = 0;
    double sequencialRomaneio = 0;
    double sequencialPedido = 0; // 0: about the route or load itself
    QString descricaoInconsistencia;
    double codigoEmpresa = 0;
    QDateTime dataImportacao;
    QString placa;
};

// The checks every order of an imported route passes before it is linked, and the record of why
// one did not. Everything runs on the import's connection, inside its transaction.
class ValidacaoPedidos {
public:
    ValidacaoPedidos(db::Database& database, Roteirizador roteirizador);

    Roteirizador roteirizador() const { return roteirizador_; }
    // File importers roll everything back on an inconsistency, so they keep the rows in memory only.
    bool importacaoDeArquivo() const { return roteirizador_ != Roteirizador::Visilog; }

    // Start of an import: key 1 (and for file importers key 2) cleared, the list emptied, what was
    // read of orders and plates forgotten.
    void iniciaImportacao();

    // Reads what the three checks need of every order of the answer in one query; the checks of
    // those orders then run here with the same answers, texts and order. Orders not read this way
    // are checked with a query each.
    void carregaPedidos(const QList<double>& pedidos, double codigo_empresa);
    // The import linked the order: its later checks in this import see the load.
    void marcaVinculado(double pedido, double romaneio);

    // Each returns true, with the inconsistency recorded, when the order fails.
    bool pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa,
                                    const QString& placa);
    bool pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    bool pedidoCancelado(double romaneio, double pedido, double codigo_empresa, const QString& placa);
    // The three checks in their order; stops at the first that fails.
    bool pedidoInconsistente(double romaneio, double pedido, double codigo_empresa, const QString& placa);

    // The condition every importer's order update ends with, bound to romaneioLido(pedido) as
    // :ROMANEIO_LIDO: the checks read without locking, so another import may link the order between
    // them and the update. With it the update waits for that import and then leaves the order alone,
    // while an order the checks let through (on load 0, or on a load that no longer exists) is linked.
    static const QString ComRomaneioLido;
    // The order's SEQUENCIAL_ROMANEIO as the checks read it (null when it had none).
    QVariant romaneioLido(double pedido) const;
    // After the order update: true, with "já está vinculado" and the load that won recorded, when the
    // update changed no row because another import linked the order first.
    bool pedidoVinculadoPorOutraImportacao(qlonglong atualizados, double romaneio, double pedido,
                                           double codigo_empresa, const QString& placa);

    // CODIGO_EQUIPAMENTO of the active vehicle with that plate; 0, with "Veículo não cadastrado."
    // recorded for the load, when there is none.
    double codigoVeiculo(double romaneio, double codigo_empresa, const QString& placa);

    // Forgets the order's reasons left by earlier imports.
    void limpaInconsistenciaPedido(double romaneio, double pedido);
    void registraInconsistencia(double romaneio, double pedido, double codigo_empresa, const QString& placa,
                                const QString& descricao);

    // Lets the host renumber the delivery sequence of every load in key list 2.
    void AjustaOrdemPedidos();

    // The stored rows of this import (key list 1), by order; replaces the list.
    void releInconsistencias();
    const QList<Inconsistencia>& inconsistencias() const { return inconsistencias_; }

private:
    bool falha(double romaneio, double pedido, double codigo_empresa, const QString& placa,
               const QString& descricao);

    struct SituacaoPedido {
        bool daEmpresa = false;
        QVariant romaneio; // null: on no existing load
        QVariant lido;     // the order's own column, load or not
        bool cancelado = false;
    };
    const SituacaoPedido* situacaoCarregada(double pedido, double codigo_empresa) const;

    db::Database& database_;
    Roteirizador roteirizador_;
    QList<Inconsistencia> inconsistencias_;
    double empresaCarregada_ = 0;
    std::unordered_map<double, SituacaoPedido> pedidos_;
    std::unordered_map<double, QVariant> lidos_; // orders checked a query at a time
    QHash<QString, double> veiculos_;            // by plate as the answer wrote it
};
