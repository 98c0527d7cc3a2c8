#include "export/layout_roadnet.h"

#include "export/exportacao_remessa.h"
#include "export/remessa_writers.h"

LayoutRoadnet::LayoutRoadnet()
    : LayoutRoteirizador(5, QStringLiteral("Integração Pedidos Roadnet"), {true, true}) {}

bool LayoutRoadnet::geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const {
    return exportacao.confirmaGeracao() && exportaArquivos(exportacao, pendentes);
}

bool LayoutRoadnet::reenviaArquivosRemessa(ExportacaoRemessa& exportacao,
                                           const ListaPedidos& enviados) const {
    return exportacao.confirmaReenvio() && exportaArquivos(exportacao, enviados);
}

bool LayoutRoadnet::exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista) const {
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
    // The client file reports its own failure; the order files still go out.
    exportacao.registraArquivo(
        geraRemessaClienteRoadnet(database, progresso, diretorio, empresa, qryRemessaCliente()));
    ArquivosPedidoProdutoRoadnet arquivos;
    const QString arquivoPedidos = geraPedidoProdutoRoadnet(
        database, progresso, diretorio, empresa, qryRemessaPedido(), qryRemessaItensPedidos(), &arquivos);
    exportacao.registraArquivo(arquivoPedidos);
    exportacao.registraArquivo(arquivos.produto);
    // An order booked as sent leaves the pending list: never without the file that carries it.
    if (!arquivos.gravados)
        return false;
    exportacao.gravaPedidoIntegracao(registros, arquivoPedidos);
    return true;
}
