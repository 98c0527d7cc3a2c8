#include "export/layout_pathfind.h"

#include "export/exportacao_remessa.h"
#include "export/remessa_writers.h"

#include <QFile>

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
    const QList<int> linhas = exportacao.reservaMarcados(lista, true);
    if (linhas.isEmpty())
        return false;
    exportacao.selecionaPedidosExportacao(lista.linhas, linhas);

    db::Database& database = exportacao.database();
    Progress& progresso = exportacao.progresso();
    const QString diretorio = exportacao.diretorioExportacao();
    const double empresa = exportacao.codigoEmpresa();
    // The client and product files report their own failure; the orders still go out.
    exportacao.registraArquivo(
        geraRemessaCliente(database, progresso, diretorio, empresa, qryRemessaCliente()));
    exportacao.registraArquivo(geraRemessaProduto(database, progresso, diretorio, empresa,
                                                  ModoRemessaProduto::Exportacao, qryRemessaProduto()));
    bool gravado = false;
    const QString arquivoPedidos = geraRemessaPedido(database, progresso, diretorio, empresa,
                                                     qryRemessaPedido(), qryRemessaItensPedidos(), &gravado);
    if (!gravado) {
        // The orders stay pending: no part of them may reach the routing program.
        if (!arquivoPedidos.isEmpty())
            QFile::remove(arquivoPedidos);
        exportacao.desfazReserva();
        return false;
    }
    exportacao.registraArquivo(arquivoPedidos);
    exportacao.confirmaReserva(arquivoPedidos);
    return true;
}
