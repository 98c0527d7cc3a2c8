/*
 * Turns the ticked rows of the list straight into two text files, clients first and then orders,
 * without staging anything. The booking is taken before the rows are read and is confirmed only
 * after both files are written. Every failure on the way undoes it and returns false, so the
 * caller knows the lists have not changed.
 */
#include "export/layout_roteirizador_generico.h"

#include "export/arquivo_lista_writer.h"
#include "export/exportacao_remessa.h"
#include "export/registros_roteirizador.h"
#include "platform/user_interaction.h"

#include <QSet>

LayoutRoteirizadorGenerico::LayoutRoteirizadorGenerico()
    : LayoutRoteirizador(1, QStringLiteral("Integração Pedidos Roteirizador"), {}) {}

bool LayoutRoteirizadorGenerico::geraArquivosRemessa(ExportacaoRemessa& exportacao,
                                                     const ListaPedidos& pendentes) const {
    // The user is asked first: on a refusal the && stops here and no order is booked.
    return exportacao.confirmaGeracao() && exportaArquivos(exportacao, pendentes);
}

bool LayoutRoteirizadorGenerico::reenviaArquivosRemessa(ExportacaoRemessa& exportacao,
                                                        const ListaPedidos& enviados) const {
    return exportacao.confirmaReenvio() && exportaArquivos(exportacao, enviados);
}

bool LayoutRoteirizadorGenerico::exportaArquivos(ExportacaoRemessa& exportacao,
                                                 const ListaPedidos& lista) const {
    // Nothing ticked: nothing to write and nothing to say.
    const QList<int> linhas = exportacao.reservaMarcados(lista, false);
    if (linhas.isEmpty())
        return false;
    QList<RegistroLista> linhasPedidos;
    QList<RegistroLista> linhasClientes;
    QSet<QString> clientes;
    for (const int linha : linhas) {
        const TPedidoRoteirizador pedido = TPedidoRoteirizador::daLinha(lista.linhas, linha);
        // A RegistroLista holds a text line and a list of cells; the text modes used here fill the
        // line and leave the cells empty.
        linhasPedidos.append({pedido.linha(), {}});
        const TClienteRoteirizador cliente = TClienteRoteirizador::daLinha(lista.linhas, linha);
        // Each order gets its own line, but a client only one, taken from its first ticked row.
        // Ticked orders of clients A, B and A give three order lines and two client lines.
        if (!clientes.contains(cliente.FId)) {
            clientes.insert(cliente.FId);
            linhasClientes.append({cliente.linha(), {}});
        }
    }

    db::Database& database = exportacao.database();
    Progress& progresso = exportacao.progresso();
    const QString diretorio = exportacao.diretorioExportacao();
    const ArquivoLista arquivoClientes =
        geraArquivoLista(database, progresso, diretorio, ModoArquivoLista::ClientesTexto, linhasClientes);
    // Any result but Gravado stops the export before the order file is attempted, so orders are
    // not sent out without their clients.
    if (arquivoClientes.resultado != ResultadoArquivoLista::Gravado) {
        exportacao.desfazReserva();
        return false;
    }
    exportacao.registraArquivo(arquivoClientes.caminho);
    const ArquivoLista arquivoPedidos =
        geraArquivoLista(database, progresso, diretorio, ModoArquivoLista::PedidosTexto, linhasPedidos);
    if (arquivoPedidos.resultado != ResultadoArquivoLista::Gravado) {
        exportacao.desfazReserva();
        return false;
    }
    exportacao.registraArquivo(arquivoPedidos.caminho);
    // The booking is confirmed with the order file's name, not the client file's, and only now
    // that both files exist.
    exportacao.confirmaReserva(arquivoPedidos.nome);
    mostraInformacao(QStringLiteral("Arquivo gerado com sucesso!"));
    return true;
}
