#include "export/layout_pathfind.h"

#include "export/exportacao_remessa.h"
#include "export/remessa_writers.h"

LayoutPathfind::LayoutPathfind()
    : LayoutRoteirizador(3, QStringLiteral("Integração Pedidos Pathfind"), {true, true}) {}

bool LayoutPathfind::geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const {
    return exportacao.confirmaGeracao() && exportaArquivos(exportacao, pendentes);
}

bool LayoutPathfind::reenviaArquivosRemessa(ExportacaoRemessa& exportacao,
                                            const ListaPedidos& enviados) const {
    return exportacao.confirmaReenvio() && exportaArquivos(exportacao, enviados);
}

bool LayoutPathfind::exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista) const {
    if (!exportacao.verificaDiretorioExportacao())
        return false;
    // Only the rows the grid displays are booked; every ticked row is staged for the files.
    const QList<PedidoIntegracao> registros = pedidosMarcados(lista);
    if (!exportacao.preparaPedidosExportacao(lista.linhas))
        return false;
    if (registros.isEmpty())
        return false;

    db::Database& database = exportacao.database();
    Progress& progresso = exportacao.progresso();
    const QString diretorio = exportacao.diretorioExportacao();
    const double empresa = exportacao.codigoEmpresa();
    // Each writer reports its own failure; the next one and the bookkeeping still run.
    exportacao.registraArquivo(
        geraRemessaCliente(database, progresso, diretorio, empresa, qryRemessaCliente()));
    exportacao.registraArquivo(geraRemessaProduto(database, progresso, diretorio, empresa,
                                                  ModoRemessaProduto::Exportacao, qryRemessaProduto()));
    const QString arquivoPedidos = geraRemessaPedido(database, progresso, diretorio, empresa,
                                                     qryRemessaPedido(), qryRemessaItensPedidos());
    exportacao.registraArquivo(arquivoPedidos);
    exportacao.gravaPedidoIntegracao(registros, arquivoPedidos);
    return true;
}
