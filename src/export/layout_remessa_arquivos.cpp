/*
 * Runs one sequence for a first export and for a re-send: confirm, book the ticked orders, stage
 * them, let the subclass write, then settle the booking. The two public methods differ only in the
 * question asked. The subclass result decides between registering the files and removing them.
 */
#include "export/layout_remessa_arquivos.h"

#include "export/exportacao_remessa.h"

#include <QFile>

bool LayoutRemessaArquivos::geraArquivosRemessa(ExportacaoRemessa& exportacao,
                                                const ListaPedidos& pendentes) const {
    return exportacao.confirmaGeracao() && exportaArquivos(exportacao, pendentes);
}

bool LayoutRemessaArquivos::reenviaArquivosRemessa(ExportacaoRemessa& exportacao,
                                                   const ListaPedidos& enviados) const {
    return exportacao.confirmaReenvio() && exportaArquivos(exportacao, enviados);
}

bool LayoutRemessaArquivos::exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista) const {
    const QList<int> linhas = exportacao.reservaMarcados(lista, true);
    if (linhas.isEmpty())
        return false;
    // Staging must come before gravaArquivos, whose writers read the staged orders and not the
    // list.
    exportacao.selecionaPedidosExportacao(lista.linhas, linhas);

    const ArquivosPedidos pedidos = gravaArquivos(exportacao);
    if (!pedidos.gravados) {
        // The orders stay pending: no part of them may reach the routing program.
        for (const QString& arquivo : pedidos.arquivos)
            if (!arquivo.isEmpty())
                QFile::remove(arquivo);
        exportacao.desfazReserva();
        return false;
    }
    for (const QString& arquivo : pedidos.arquivos)
        exportacao.registraArquivo(arquivo);
    // first() needs a non-empty list, so a subclass that reports gravados must return at least one
    // file.
    exportacao.confirmaReserva(pedidos.arquivos.first());
    return true;
}
