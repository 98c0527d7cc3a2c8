/*
 * Turns a simulation's result into tables: column definitions with caption, field and format, and
 * result sets with the matching rows. Each result set takes its field names from the column
 * function of the same list, while the row values are placed by position. The order of the columns
 * and the order of the appended values must therefore change together.
 */
#include "import/simulacao_listas.h"

namespace simulacao {

namespace {

// The texts are decoded as UTF-8 because captions such as "Veículo" hold accented letters.
GridColumn coluna(const char* titulo, const char* campo, const char* formato = "") {
    GridColumn c;
    c.caption = QString::fromUtf8(titulo);
    c.field = QString::fromUtf8(campo);
    c.displayFormat = QString::fromUtf8(formato);
    return c;
}

// Keeps the columns' order, which is what ties each field name to its value in the rows.
QStringList campos(const QList<GridColumn>& colunas) {
    QStringList lista;
    for (const GridColumn& c : colunas)
        lista << c.field;
    return lista;
}

} // namespace

// Has to match the value order in romaneios(): TOTAL_PESO is sixth here, as r.peso is there.
QList<GridColumn> colunasRomaneios() {
    return {coluna("Romaneio", "SEQUENCIAL_ROMANEIO"),
            coluna("Placa", "PLACA"),
            coluna("Veículo", "CODIGO_VEICULO"),
            coluna("Transportadora", "TRANSPORTADORA"),
            coluna("Pedidos", "PEDIDOS"),
            coluna("Peso", "TOTAL_PESO", "##,##0.00"),
            coluna("Volumes", "TOTAL_QTDE", "##,##0"),
            coluna("Pedágio", "DESPESA_PEDAGIO", "##,##0.00")};
}

// SEQUENCIA is the position counted by the simulation while reading; the other fields come from
// the order query.
QList<GridColumn> colunasPedidos() {
    return {coluna("Romaneio", "SEQUENCIAL_ROMANEIO"),
            coluna("Sequência", "SEQUENCIA"),
            coluna("Pedido", "SEQUENCIAL_PEDIDO"),
            coluna("Ordem Entrega", "ORDEM_ENTREGA"),
            coluna("Ordem Carregamento", "ORDEM_CARREGAMENTO"),
            coluna("Cliente", "RAZAO_SOCIAL"),
            coluna("Peso", "TOTAL_PESO", "##,##0.00"),
            coluna("Volumes", "TOTAL_QTDE", "##,##0")};
}

QList<GridColumn> colunasRecusados() {
    return {coluna("Pedido", "SEQUENCIAL_PEDIDO"), coluna("Placa", "PLACA"),
            coluna("Mensagem", "DESCRICAO_INCONSISTENCIA")};
}

// Vehicle code and toll go in as the variants that were read, so a null stays distinct from 0.
db::Result romaneios(const ResultadoSimulacao& resultado) {
    QList<QVariantList> linhas;
    for (const RomaneioSimulado& r : resultado.romaneios)
        linhas.append({r.romaneio, r.placa, r.codigoVeiculo, r.transportadora, r.pedidos, r.peso, r.volumes,
                       r.despesaPedagio});
    return db::Result(campos(colunasRomaneios()), linhas);
}

// No sorting here: the rows arrive grouped by load, in delivery order.
db::Result pedidos(const ResultadoSimulacao& resultado) {
    QList<QVariantList> linhas;
    for (const PedidoSimulado& p : resultado.pedidos)
        linhas.append({p.romaneio, p.sequencia, p.pedido, p.ordemEntrega, p.ordemCarregamento, p.cliente,
                       p.peso, p.volumes});
    return db::Result(campos(colunasPedidos()), linhas);
}

// Without refusals the result still has its three columns, just no rows.
db::Result recusados(const ResultadoSimulacao& resultado) {
    QList<QVariantList> linhas;
    for (const Inconsistencia& i : resultado.recusados)
        linhas.append({i.sequencialPedido, i.placa, i.descricaoInconsistencia});
    return db::Result(campos(colunasRecusados()), linhas);
}

} // namespace simulacao
