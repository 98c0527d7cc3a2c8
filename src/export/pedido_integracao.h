#pragma once

#include "platform/database.h"

#include <QList>
#include <QString>
#include <functional>

// What the export bookkeeping keeps of each exported order, whatever record the layout built.
struct PedidoIntegracao {
    QString numeroPedido;       // the order number as text, blanks around it allowed
    QString situacaoPedido;     // the order's status when it was exported
    QString situacaoIntegracao; // "E": sent
};

// An order list as the console holds it: the rows of its query and the rows its grid displays, in
// display order (rows the user filtered out of the grid are absent).
struct ListaPedidos {
    const db::Result& linhas;
    QList<int> ordemExibicao;
};

// The ticked rows the grid displays, in display order: the one set of orders an export writes and
// books (a ticked row the user then filtered out of the grid stays for a later export).
QList<int> linhasMarcadas(const ListaPedidos& lista);
// One record per row of `linhas`, in their order, with the order number right-aligned in 15
// characters (the record of layouts 1, 3 and 5).
QList<PedidoIntegracao> pedidosDasLinhas(const ListaPedidos& lista, const QList<int>& linhas);

// Records each order as sent in `nomeArquivo`: its PEDIDO_INTEGRACAO row is updated or, when it has
// none, inserted. A sequence value is drawn for every record, also when the row already exists.
// `aposRegistro` runs after each record, also after one that failed (the error then goes on).
void gravaPedidoIntegracao(db::Database& database, const QList<PedidoIntegracao>& registros,
                           const QString& nomeArquivo, const std::function<void()>& aposRegistro = {});

// The statement that books a whole list at once (:SEQUENCIA, :PEDIDOS, :SITUACOES_PEDIDO,
// :SITUACOES_INTEGRACAO, :NOME_ARQUIVO): the export's, and the bench's bare figure of it.
const QString& sqlGravaLotePedidoIntegracao();
