#include "export/layout_roadnet.h"

#include "export/exportacao_remessa.h"
#include "export/remessa_writers.h"

#include <QFile>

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
    const QList<int> linhas = exportacao.reservaMarcados(lista, true);
    if (linhas.isEmpty())
        return false;
    exportacao.selecionaPedidosExportacao(lista.linhas, linhas);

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
    if (!arquivos.gravados) {
        // The orders stay pending: no part of them may reach the routing program.
        for (const QString& arquivo : {arquivoPedidos, arquivos.produto})
            if (!arquivo.isEmpty())
                QFile::remove(arquivo);
        exportacao.desfazReserva();
        return false;
    }
    exportacao.registraArquivo(arquivoPedidos);
    exportacao.registraArquivo(arquivos.produto);
    exportacao.confirmaReserva(arquivoPedidos);
    return true;
}
