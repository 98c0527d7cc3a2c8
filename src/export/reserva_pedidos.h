#pragma once

#include "export/pedido_integracao.h"
#include "platform/database.h"

#include <QList>
#include <QVariant>
#include <optional>

// Two workstations exporting the same orders at once would each write them into their own files.
// An export therefore books its orders before it writes any file: under a lock on the orders' rows
// it leaves out those another export booked since its list was read and books the others as sent
// with no file yet. The files are then written from the booked orders only, and the booking takes
// the order file's name once that file is written, or is undone when it is not. On a connection
// with no transaction open, the booking's transaction (and the locks) last until then: a process
// killed while writing the files leaves no order booked, and another export of the same orders
// waits for the outcome.
class ReservaPedidos {
public:
    // An order as its list read it. `arquivoLido` is the file of its booking as the sent list
    // showed it; nullopt for an order of the pending list, which had no booking.
    struct Pedido {
        PedidoIntegracao registro;
        std::optional<QVariant> arquivoLido;
    };

    ReservaPedidos(db::Database& database, double codigoEmpresa);
    // A booking neither confirmed nor undone is rolled back with its transaction.
    ~ReservaPedidos();
    ReservaPedidos(const ReservaPedidos&) = delete;
    ReservaPedidos& operator=(const ReservaPedidos&) = delete;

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
    QList<int> reservaNaTransacao(const QList<Pedido>& pedidos, const QList<qlonglong>& numeros,
                                  const QVariantList& todos, std::optional<db::Savepoint>& pontoSalvo);
    // Puts back the rows as they were before the booking.
    void restaura();
    // Commits the booking's own transaction, when it began one.
    void terminaTransacao();

    db::Database& database_;
    double codigoEmpresa_;
    bool transacaoPropria_ = false;
    // A booked order's row as it was before the booking.
    struct Anterior {
        QVariant id, situacaoPedido, situacaoIntegracao, nomeArquivo;
    };
    QVariantList reservados_;
    QList<Anterior> anteriores_;
    QList<qlonglong> tomados_;
    QList<qlonglong> foraDaEmpresa_;
};
