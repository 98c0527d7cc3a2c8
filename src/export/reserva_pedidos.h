#pragma once

#include "export/pedido_integracao.h"
#include "platform/database.h"

#include <QList>
#include <QVariant>
#include <optional>

// Two workstations exporting the same orders at once would each write them into their own files.
// An export therefore books its orders before it writes any file: under a lock on the orders' rows
// it leaves out those another export booked since its list was read, books the others as sent with
// no file yet and commits. The files are then written from the booked orders only, and the booking
// takes the order file's name once that file is written, or is undone when it is not.
class ReservaPedidos {
public:
    // An order as its list read it. `arquivoLido` is the file of its booking as the sent list
    // showed it; nullopt for an order of the pending list, which had no booking.
    struct Pedido {
        PedidoIntegracao registro;
        std::optional<QVariant> arquivoLido;
    };

    ReservaPedidos(db::Database& database, double codigoEmpresa);

    // Books the orders of the company among `pedidos` that are still as their list read them;
    // returns their positions in `pedidos`. Nothing is booked when the database refuses one.
    QList<int> reserva(const QList<Pedido>& pedidos);
    // Orders another export booked since the list was read, in list order.
    const QList<qlonglong>& tomados() const { return tomados_; }
    // Orders that are no longer the company's, or have no item left: no file would carry them.
    const QList<qlonglong>& foraDaEmpresa() const { return foraDaEmpresa_; }

    // The booked orders went out in `arquivo`.
    void confirma(const QString& arquivo);
    // The booked orders did not go out: each booking is put back as it was before.
    void desfaz();

private:
    db::Database& database_;
    double codigoEmpresa_;
    // A booked order's row as it was before the booking.
    struct Anterior {
        QVariant id, situacaoPedido, situacaoIntegracao, nomeArquivo;
    };
    QVariantList reservados_;
    QList<Anterior> anteriores_;
    QList<qlonglong> tomados_;
    QList<qlonglong> foraDaEmpresa_;
};
