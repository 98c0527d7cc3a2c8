/*
 * Runs the export's queries against a real database and checks which rows, texts and figures come
 * back. Tests insert clients, products, orders and items, put the order numbers on the list under
 * key 1, and open a query through abre, which supplies the company. The list has to be cleared
 * before a test stages its own orders, or others staged earlier would join the result. Many
 * figures are compared as text, so number of decimals and decimal point are part of what is
 * checked.
 */
#include "export/remessa_consultas.h"
#include "remessa_fixture.h"

#include <QMap>

namespace {

class RemessaConsultasTest : public RemessaTest {
protected:
    // The parameters come by value, so the company can be added without touching the caller's set.
    // Company 1 is fixed here; a test for another company has to put that company on the order
    // instead.
    db::Result abre(const ConsultaRemessa& consulta, db::Params parametros = {}) {
        parametros.set(QStringLiteral("CODIGO_EMPRESA"), 1.0);
        return db.query(consulta.sql, parametros);
    }

    // A client with one order of one item, staged under key 1.
    void clienteComPedido(int codigo, const QVariant& endereco, const QVariant& numero, const QVariant& uf) {
        // One number serves as client, order and item key, so a result row leads straight back to
        // the case that made it, and codes within a test must differ.
        insere(db, QStringLiteral("norax_fin.cliente"),
               {{"codigo_cliente", codigo},
                {"razao_social", QStringLiteral("CLIENTE %1").arg(codigo)},
                {"endereco", endereco},
                {"numero", numero},
                {"uf", uf},
                {"situacao", "A"}});
        insere(db, QStringLiteral("norax_ven.pedido"),
               {{"sequencial_pedido", codigo},
                {"codigo_empresa", 1},
                {"codigo_cliente", codigo},
                {"situacao", "L"}});
        insere(db, QStringLiteral("norax_ven.item_pedido"),
               {{"sequencial_item_pedido", codigo},
                {"sequencial_pedido", codigo},
                {"sequencial_produto", 1},
                {"tipo_unidade_medida", "U"},
                {"quantidade", 1},
                {"valor_unitario", 1}});
        // Without this step the order exists but is not on the list the queries read, and its
        // client would not come out.
        InsereClausulaIn(db, 1, qlonglong(codigo));
    }
};

TEST_F(RemessaConsultasTest, StreetAndNumberFitInFiftyCharacters) {
    // The four characters of "RUA " and 41 letters make 45, and 50 with ",1234". One letter more
    // makes 51, the first length that has to be cut. The third street, 8 + 52 = 60, is already too
    // long without its number.
    const QString rua45 = QStringLiteral("RUA ") + QString(41, u'A');
    const QString rua46 = QStringLiteral("RUA ") + QString(42, u'B');
    const QString rua60 = QStringLiteral("AVENIDA ") + QString(52, u'C');
    struct Caso {
        QVariant endereco, numero;
        QString resultado;
    };
    // Accents are dropped, blanks around both parts are trimmed, and the comma stays even when
    // street or number is missing. For the cut, rua46 keeps 46 - 4 = 42 characters and ends at 47
    // with its number, below the limit; rua60 counts as 49, keeps 49 - 4 = 45 and ends at exactly
    // 50.
    const Caso casos[] = {
        {QStringLiteral("RUA SÃO JOÃO"), QStringLiteral("12"), QStringLiteral("RUA SAO JOAO,12")},
        {QStringLiteral("  RUA DAS FLORES  "), QStringLiteral(" 7 "), QStringLiteral("RUA DAS FLORES,7")},
        {QStringLiteral("RUA DAS FLORES"), QVariant(), QStringLiteral("RUA DAS FLORES,")},
        {QStringLiteral("RUA DAS FLORES"), QStringLiteral("  "), QStringLiteral("RUA DAS FLORES,")},
        // 45 + ",1234" is exactly 50: kept whole.
        {rua45, QStringLiteral("1234"), rua45 + QStringLiteral(",1234")},
        // Over 50: the street keeps (its length up to 49) minus the number's length.
        {rua46, QStringLiteral("1234"), rua46.left(42) + QStringLiteral(",1234")},
        {rua60, QStringLiteral("1234"), rua60.left(45) + QStringLiteral(",1234")},
        // Without a number a long street keeps 49 characters instead of vanishing.
        {rua60, QVariant(), rua60.left(49) + QStringLiteral(",")},
        {QVariant(), QStringLiteral("10"), QStringLiteral(",10")},
    };
    // Takes off the list whatever is staged under key 1, so that only the orders of these cases
    // are read.
    LimpaClausulaIn(db, 1);
    // Raised before use, so the first case is client 2001. The checking loop below starts from the
    // same value and has to count in the same way.
    int codigo = 2000;
    for (const Caso& caso : casos)
        clienteComPedido(++codigo, caso.endereco, caso.numero, QStringLiteral("SP"));

    const db::Result clientes = abre(qryRemessaCliente());
    // Results are looked up by client code, so this test does not depend on the order of the rows.
    QMap<int, QString> enderecos;
    for (int linha = 0; linha < clientes.rowCount(); ++linha)
        enderecos.insert(int(clientes.value(linha, QStringLiteral("CODIGO_CLIENTE")).toDouble()),
                         clientes.value(linha, QStringLiteral("ENDERECO")).toString());
    codigo = 2000;
    for (const Caso& caso : casos) {
        ++codigo;
        // A client missing from the result gives an empty text here, which no case expects, so a
        // lost row fails as well.
        EXPECT_EQ(enderecos.value(codigo), caso.resultado) << codigo;
        EXPECT_LE(enderecos.value(codigo).size(), 50) << codigo;
    }
}

// Of seven clients, three remain. EX is left out in either spelling, null and the empty text count
// as no state, and lower-case mg is accepted like any other state.
TEST_F(RemessaConsultasTest, ClientsAbroadOrWithoutAStateAreLeftOut) {
    LimpaClausulaIn(db, 1);
    clienteComPedido(3001, QStringLiteral("RUA A"), QStringLiteral("1"), QStringLiteral("SP"));
    clienteComPedido(3002, QStringLiteral("RUA B"), QStringLiteral("2"), QStringLiteral("EX"));
    clienteComPedido(3003, QStringLiteral("RUA C"), QStringLiteral("3"), QStringLiteral("Ex"));
    clienteComPedido(3004, QStringLiteral("RUA D"), QStringLiteral("4"), QVariant());
    clienteComPedido(3005, QStringLiteral("RUA E"), QStringLiteral("5"), QStringLiteral(""));
    clienteComPedido(3006, QStringLiteral("RUA F"), QStringLiteral("6"), QStringLiteral("mg"));
    // Blanks are a value, not a missing state: only the empty text is null.
    clienteComPedido(3007, QStringLiteral("RUA G"), QStringLiteral("7"), QStringLiteral("  "));
    // A second order of the same client to the same address gives no second row.
    insere(db, QStringLiteral("norax_ven.pedido"),
           {{"sequencial_pedido", 3011}, {"codigo_empresa", 1}, {"codigo_cliente", 3001}, {"situacao", "L"}});
    // Client 3001 now has two staged orders, 3001 and 3011, and must still come out once.
    InsereClausulaIn(db, 1, qlonglong(3011));
    // An order of another company, staged by mistake, is not this export's.
    insere(db, QStringLiteral("norax_ven.pedido"),
           {{"sequencial_pedido", 3012}, {"codigo_empresa", 2}, {"codigo_cliente", 77}, {"situacao", "L"}});
    // Being on the list is not enough: the order belongs to company 2 while abre asks for company
    // 1, so client 77 must not appear.
    InsereClausulaIn(db, 1, qlonglong(3012));

    const db::Result clientes = abre(qryRemessaCliente());
    // A list and not a set, so that a client returned twice would show. It also fixes the row
    // order, by client code.
    QList<int> codigos;
    for (int linha = 0; linha < clientes.rowCount(); ++linha)
        codigos << int(clientes.value(linha, QStringLiteral("CODIGO_CLIENTE")).toDouble());
    EXPECT_EQ(codigos, (QList<int>{3001, 3006, 3007}));
}

TEST_F(RemessaConsultasTest, ItemValuesUnitsAndWeightsFollowTheValuationRules) {
    // P: by unit, 2 kg, CCO. K: weighed in KG, 0.5 kg. Z: no weight registered.
    insere(db, QStringLiteral("norax_ven.produto"),
           {{"sequencial_produto", 11},
            {"codigo_produto", 601},
            {"descricao", "P"},
            {"codigo_unidade_medida", "UN"},
            {"tipo_classificacao", "CCO"},
            {"peso_liquido", 2}});
    // No classification is given, so its CCO weight is expected as 0, whatever the item weighs.
    insere(db, QStringLiteral("norax_ven.produto"),
           {{"sequencial_produto", 12},
            {"codigo_produto", 602},
            {"descricao", "K"},
            {"codigo_unidade_medida", "UN"},
            {"codigo_unidade_peso", "KG"},
            {"peso_liquido", 0.5}});
    // Has neither net weight nor unit of weight, so unit counts for it must come from the item's
    // own average weight or fall back to one.
    insere(db, QStringLiteral("norax_ven.produto"),
           {{"sequencial_produto", 13},
            {"codigo_produto", 603},
            {"descricao", "Z"},
            {"codigo_unidade_medida", "UN"}});

    // One row holds the item as stored and the figures both queries must give for it. They are
    // listed apart because item and order query do not always agree on the units.
    struct Caso {
        const char* descricao;
        int produto;
        // An empty pair of braces in the table stands for null. For expedido, null is treated like
        // 0, not shipped.
        QVariant tipo, expedido, modo, quantidade, expedida, peso, pesoMedio;
        double valorUnitario;
        // qryRemessaItensPedido
        QVariant itemValor, itemCaixas, itemPeso, itemCco;
        // qryRemessaPedido, the order having this one item
        QVariant pedidoValor, pedidoQuantidade, pedidoPeso;
    };
    // In the first case the value is 5 shipped x 2 = 10.00 even with boarding mode B, but the item
    // query falls back to 3 ordered units and 3 x 2 kg = 6.000; the order query still counts 5
    // units. With mode N both use the shipped 5 units and 7 kg. By weight, 6.5 / 2.5 = 2.6 units:
    // the item query rounds to 3.00, the order query keeps 2.60. And 0.3 kg of a 0.5 kg product is
    // less than one unit, so 1.00 is given. Texts below one carry no leading zero: ".300", ".00".
    const Caso casos[] = {
        {"shipped by unit, boarding B: units and weight as if not shipped",
         11,
         "U",
         1,
         "B",
         3,
         5,
         7,
         {},
         2,
         "10.00",
         "3.00",
         "6.000",
         6.0,
         "10.00",
         "5.00",
         "6.000"},
        // MODO_EMBARQUE <> 'B' is not true for a null mode, and an empty text is null.
        {"shipped by unit without boarding mode: units and weight as if not shipped",
         11,
         "U",
         1,
         {},
         3,
         5,
         7,
         {},
         2,
         "10.00",
         "3.00",
         "6.000",
         6.0,
         "10.00",
         "5.00",
         "6.000"},
        {"shipped by unit with an empty boarding mode: as if not shipped",
         11,
         "U",
         1,
         "",
         3,
         5,
         7,
         {},
         2,
         "10.00",
         "3.00",
         "6.000",
         6.0,
         "10.00",
         "5.00",
         "6.000"},
        {"shipped by unit, boarding mode N: shipped figures",
         11,
         "U",
         1,
         "N",
         3,
         5,
         7,
         {},
         2,
         "10.00",
         "5.00",
         "7.000",
         7.0,
         "10.00",
         "5.00",
         "7.000"},
        {"by weight, no weight registered: one unit",
         13,
         "P",
         0,
         {},
         4,
         {},
         {},
         {},
         1.5,
         "6.00",
         "1.00",
         "4.000",
         0.0,
         "6.00",
         "1.00",
         "4.000"},
        {"by weight below one average weight: one unit",
         12,
         "P",
         0,
         {},
         0.3,
         {},
         {},
         {},
         10,
         "3.00",
         "1.00",
         ".300",
         0.0,
         "3.00",
         "1.00",
         ".300"},
        {"by weight over the item's average weight: rounded units",
         13,
         "P",
         0,
         {},
         6.5,
         {},
         {},
         2.5,
         1,
         "6.50",
         "3.00",
         "6.500",
         0.0,
         "6.50",
         "2.60",
         "6.500"},
        {"shipped by unit in KG without weight taken",
         12,
         "U",
         1,
         "N",
         2,
         {},
         0,
         {},
         10,
         "10.00",
         "2.00",
         "2.000",
         0.0,
         "10.00",
         "2.00",
         "2.000"},
        {"not shipped (null) by unit without quantity: value 0, one unit",
         11,
         "U",
         {},
         {},
         {},
         {},
         {},
         {},
         5,
         ".00",
         "1.00",
         QVariant(),
         QVariant(),
         ".00",
         "1.00",
         QVariant()},
    };
    LimpaClausulaIn(db, 1);
    // Order numbers run from 4001 in the order of the cases, and the checks below rely on it.
    int pedido = 4000;
    for (const Caso& caso : casos) {
        ++pedido;
        // All orders share client 77, so the client cannot tell the rows apart and the order
        // number alone must bring them in the sequence of the table.
        insere(db, QStringLiteral("norax_ven.pedido"),
               {{"sequencial_pedido", pedido},
                {"numero_pedido", pedido},
                {"codigo_empresa", 1},
                {"codigo_cliente", 77}});
        insere(db, QStringLiteral("norax_ven.item_pedido"),
               {{"sequencial_item_pedido", pedido},
                {"sequencial_pedido", pedido},
                {"sequencial_produto", caso.produto},
                {"tipo_unidade_medida", caso.tipo},
                {"expedido", caso.expedido},
                {"modo_embarque", caso.modo},
                {"quantidade", caso.quantidade},
                {"quantidade_expedido", caso.expedida},
                {"quantidade_peso", caso.peso},
                {"peso_medio_estoque", caso.pesoMedio},
                {"valor_unitario", caso.valorUnitario}});
        InsereClausulaIn(db, 1, qlonglong(pedido));
    }

    const db::Result pedidos = abre(qryRemessaPedido());
    // Has to stop the test on a mismatch, because row numbers are used below as indexes into
    // casos.
    ASSERT_EQ(pedidos.rowCount(), int(std::size(casos)));
    pedido = 4000;
    for (int linha = 0; linha < pedidos.rowCount(); ++linha) {
        const Caso& caso = casos[linha];
        ++pedido;
        // The item query wants the order number as well; abre adds the company to it.
        const db::Result itens =
            abre(qryRemessaItensPedido(), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
        ASSERT_EQ(itens.rowCount(), 1) << caso.descricao;
        EXPECT_EQ(itens.value(0, QStringLiteral("VALOR_TOTAL")), caso.itemValor) << caso.descricao;
        EXPECT_EQ(itens.value(0, QStringLiteral("QUANTIDADE_CAIXA")), caso.itemCaixas) << caso.descricao;
        // Null is expected for the item without quantity, which is different from a weight of
        // zero.
        EXPECT_EQ(itens.value(0, QStringLiteral("PESO_BRUTO")), caso.itemPeso) << caso.descricao;
        EXPECT_EQ(itens.value(0, QStringLiteral("PESO_CCO")), caso.itemCco) << caso.descricao;
        // Confirms that row and case belong together; if the sorting changed, this line would fail
        // along with the figures.
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt(), pedido);
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("VALOR_TOTAL")), caso.pedidoValor) << caso.descricao;
        // Differs from the item's units in the cases shipped with mode B, null or empty (5.00
        // against 3.00) and in the rounded one (2.60 against 3.00).
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("TOTAL_QTDE")), caso.pedidoQuantidade)
            << caso.descricao;
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("TOTAL_PESO")), caso.pedidoPeso) << caso.descricao;
    }
}

TEST_F(RemessaConsultasTest, TheItemsOfEveryStagedOrderAreThoseOfEachOrderInOneQuery) {
    // Product codes out of the order of their keys, a product missing, an order of another
    // company staged by mistake and an order of the company not staged.
    const int produtos[][2] = {{21, 903}, {22, 901}, {23, 902}};
    // Keys 21, 22, 23 carry codes 903, 901, 902, so sorting by key and sorting by code give
    // different results.
    for (const auto& [sequencial, codigo] : produtos)
        insere(db, QStringLiteral("norax_ven.produto"),
               {{"sequencial_produto", sequencial},
                {"codigo_produto", codigo},
                {"descricao", QStringLiteral("PRODUTO %1").arg(codigo)},
                {"codigo_unidade_medida", "UN"},
                {"peso_liquido", 1.5}});
    // Order 7003 belongs to company 2 and will be staged; 7004 belongs to company 1 and will not.
    // Both must stay out, for different reasons.
    const int pedidos[][2] = {{7002, 1}, {7001, 1}, {7003, 2}, {7004, 1}};
    for (const auto& [pedido, empresa] : pedidos)
        insere(db, QStringLiteral("norax_ven.pedido"),
               {{"sequencial_pedido", pedido},
                {"codigo_empresa", empresa},
                {"codigo_cliente", 77},
                {"situacao", "L"}});
    // Columns are item, order and product key. Product 99 is not inserted by this test and stands
    // for the missing one. Items 70011 and 70013 share product 21, so only the item key can decide
    // between them.
    const int itens[][3] = {{70011, 7001, 21}, {70012, 7001, 22}, {70013, 7001, 21}, {70014, 7001, 99},
                            {70021, 7002, 23}, {70022, 7002, 22}, {70031, 7003, 21}, {70041, 7004, 22}};
    // Raised for every item, so quantities run from 1 to 8 and no two items have the same value:
    // 70011 gets 1, 70012 gets 2 and 70013 gets 3. Swapped rows would therefore show.
    int quantidade = 0;
    for (const auto& [item, pedido, produto] : itens)
        insere(db, QStringLiteral("norax_ven.item_pedido"),
               {{"sequencial_item_pedido", item},
                {"sequencial_pedido", pedido},
                {"sequencial_produto", produto},
                {"tipo_unidade_medida", "U"},
                {"quantidade", ++quantidade},
                {"valor_unitario", 2.25}});
    LimpaClausulaIn(db, 1);
    // Staged with 7002 ahead of 7001, so the ascending order expected below has to come from the
    // query and not from the list.
    InsereClausulaInNumeros(db, 1, {7002, 7001, 7003});

    const db::Result todos = abre(qryRemessaItensPedidos());
    // By order, then by product code (the missing product last), then by item.
    const int esperados[][3] = {{7001, 70012, 1}, {7001, 70011, 2}, {7001, 70013, 3},
                                {7001, 70014, 4}, {7002, 70022, 1}, {7002, 70021, 2}};
    // Six of the eight items remain. The count must match before rows are used as indexes into
    // esperados.
    ASSERT_EQ(todos.rowCount(), int(std::size(esperados)));
    int linha = 0;
    // The single-order query runs once per order, while linha moves on through the combined result
    // without a restart.
    for (const int pedido : {7001, 7002}) {
        const db::Result umPedido =
            abre(qryRemessaItensPedido(), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
        // Rows are compared whole further down, which makes sense only if both queries return the
        // same columns in the same order.
        ASSERT_EQ(umPedido.columns(), todos.columns());
        for (int i = 0; i < umPedido.rowCount(); ++i, ++linha) {
            EXPECT_EQ(todos.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt(), esperados[linha][0]);
            // The item number starts again at 1 for each order: 1 to 4 for 7001, then 1 and 2 for
            // 7002.
            EXPECT_EQ(todos.value(linha, QStringLiteral("SEQ")).toInt(), esperados[linha][2]);
            EXPECT_EQ(todos.row(linha), umPedido.row(i)) << "order " << pedido << ", item " << i;
        }
    }
    // Both orders together must use up the combined result, with no row left over from another
    // order.
    EXPECT_EQ(linha, todos.rowCount());
    // Item 70011 (quantity 1) and 70013 (quantity 3) of product 903 at 2.25.
    EXPECT_EQ(todos.value(1, QStringLiteral("VALOR_TOTAL")), QVariant(QStringLiteral("2.25")));
    // Quantity 3 x 2.25 = 6.75, so this row is item 70013 and comes after 70011, which has the
    // same product.
    EXPECT_EQ(todos.value(2, QStringLiteral("VALOR_TOTAL")), QVariant(QStringLiteral("6.75")));
    // An item whose product is missing is not dropped; it comes last within its order, with no
    // code.
    EXPECT_TRUE(todos.value(3, QStringLiteral("CODIGO_PRODUTO")).isNull());
}

TEST_F(RemessaConsultasTest, OrderTotalsCarryADecimalPoint) {
    // Staged in ascending order number, yet expected below as 1002, 1003, 1001, since the client
    // code decides.
    stagePedidos({1001, 1002, 1003});
    const db::Result pedidos = abre(qryRemessaPedido());
    ASSERT_EQ(pedidos.rowCount(), 3);
    // By client code: 77, 300, then the long code.
    struct Esperado {
        // Three totals are kept as text because their decimals and decimal point are what the test
        // is about; the CCO weight is compared as a number.
        int pedido;
        QString valor, quantidade, peso;
        double cco;
    };
    // The totals add up from the items: order 1001 is worth 255 + 62 + 200 = 517.00, the values
    // its product lines show at the end of this test.
    const Esperado esperados[] = {
        {1002, QStringLiteral("60.00"), QStringLiteral("3.50"), QStringLiteral("30.000"), 0},
        {1003, QStringLiteral("50.00"), QStringLiteral("1.00"), QStringLiteral("5.000"), 0},
        {1001, QStringLiteral("517.00"), QStringLiteral("16.00"), QStringLiteral("127.100"), 3.1},
    };
    for (int linha = 0; linha < 3; ++linha) {
        const Esperado& e = esperados[linha];
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt(), e.pedido);
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("VALOR_TOTAL")).toString(), e.valor) << e.pedido;
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("TOTAL_QTDE")).toString(), e.quantidade) << e.pedido;
        EXPECT_EQ(pedidos.value(linha, QStringLiteral("TOTAL_PESO")).toString(), e.peso) << e.pedido;
        // Compared with a small tolerance, because 3.1 has no exact binary form.
        EXPECT_DOUBLE_EQ(pedidos.value(linha, QStringLiteral("PESO_CCO")).toDouble(), e.cco) << e.pedido;
    }

    // The product lines of the staged orders: values rounded, numbered in their order.
    const db::Result produtos = abre(qryRemessaProduto());
    // Number, order, product code and value of a line are joined into one text, so a single
    // comparison covers content and sequence and a failure prints the whole list.
    QStringList linhas;
    for (int linha = 0; linha < produtos.rowCount(); ++linha)
        linhas << QStringLiteral("%1 %2 %3 %4")
                      .arg(produtos.value(linha, QStringLiteral("SEQ")).toInt())
                      .arg(produtos.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt())
                      .arg(produtos.value(linha, QStringLiteral("CODIGO_PRODUTO")).toInt())
                      .arg(produtos.value(linha, QStringLiteral("VALOR_TOTAL")).toDouble());
    // The number runs on across the orders, from 1 to 5, unlike SEQ in the item queries, which
    // restarts with each order. Within order 1001 the lines come as 503, 501, 502, so they are not
    // sorted by product code.
    EXPECT_EQ(linhas, (QStringList{"1 1001 503 200", "2 1001 501 255", "3 1001 502 62", "4 1002 501 60",
                                   "5 1003 503 50"}));
}

} // namespace
