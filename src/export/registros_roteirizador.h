#pragma once

#include "export/pedido_integracao.h"
#include "platform/query_result.h"

#include <QString>

// The records of the generic router (layout 1), filled from one row of the console's order list.
// Every field is text of its exact width, so that a record is one fixed-width line.

class TPedidoRoteirizador {
public:
    static TPedidoRoteirizador daLinha(const db::Result& linhas, int linha);

    QString FIdCliente;     // 15, right-aligned
    QString FNumeroPedido;  // 15, right-aligned; the key of the order list
    QString FPedidoInativo; // 1: "S" for a cancelled order
    QString FPeso;          // "000000000,000000"
    QString FVolume;        // "000000000,000000"
    QString FSituacaoPedido;
    QString FSituacaoIntegracao;

    // The line of the PED file: 63 characters for weights and volumes under a thousand million.
    QString linha() const;
    PedidoIntegracao integracao() const { return {FNumeroPedido, FSituacaoPedido, FSituacaoIntegracao}; }
};

class TClienteRoteirizador {
public:
    static TClienteRoteirizador daLinha(const db::Result& linhas, int linha);

    QString FId; // 15, right-aligned; the key of the client list
    QString FNome;
    QString FEndereco;
    QString FCidade;
    QString FEstado;
    QString FCep;
    QString FTelefone;
    QString FFax;

    // The line of the CLI file: 225 characters.
    QString linha() const;
};
