/*
 * Builds two workbooks from the ticked rows, one of clients and one of orders, and keeps a record
 * of the clients sent. A first export asks the database which entry each client needs, while a
 * re-send marks them all alike. Clients are written and recorded before the orders, and the order
 * booking is confirmed last. A failure in either workbook undoes that booking.
 */
#include "export/layout_visilog.h"

#include "export/arquivo_lista_writer.h"
#include "export/cliente_integracao.h"
#include "export/exportacao_remessa.h"
#include "export/registros_rastreador.h"
#include "platform/user_interaction.h"

#include <QSet>

LayoutVisilog::LayoutVisilog()
    : LayoutRoteirizador(2, QStringLiteral("Integração Pedidos - Visilog"), {true, false}) {}

bool LayoutVisilog::geraArquivosRemessa(ExportacaoRemessa& exportacao, const ListaPedidos& pendentes) const {
    return exportacao.confirmaGeracao() && exportaArquivos(exportacao, pendentes, false);
}

bool LayoutVisilog::reenviaArquivosRemessa(ExportacaoRemessa& exportacao,
                                           const ListaPedidos& enviados) const {
    return exportacao.confirmaReenvio() && exportaArquivos(exportacao, enviados, true);
}

bool LayoutVisilog::exportaArquivos(ExportacaoRemessa& exportacao, const ListaPedidos& lista,
                                    bool reenvio) const {
    db::Database& database = exportacao.database();
    // The origin goes to both row readers, since the same record is read either from the pending
    // list or from the sent one.
    const OrigemRegistro origem = reenvio ? OrigemRegistro::Reenvio : OrigemRegistro::Pendentes;
    // Nothing ticked: nothing to write and nothing to say.
    const QList<int> linhas = exportacao.reservaMarcados(lista, false);
    if (linhas.isEmpty())
        return false;
    QList<RegistroLista> linhasPedidos;
    QList<RegistroLista> linhasClientes;
    QList<ClienteIntegracao> integracaoClientes;
    QSet<QString> clientesVistos;
    for (const int linha : linhas) {
        const TPedidoRastreador pedido = TPedidoRastreador::daLinha(lista.linhas, linha, origem);
        // The workbook modes take cells, so the text line of the record stays empty.
        linhasPedidos.append({{}, pedido.celulas()});

        // The order row is already added, so skipping here drops only a repeated client. Clients
        // are told apart by FCNPJCliente: the first ticked row with a given value supplies the
        // client's data.
        if (clientesVistos.contains(pedido.FCNPJCliente))
            continue;
        // Marked as seen before the lookup, so a client that turns out to need no row is not
        // looked up again for its next order.
        clientesVistos.insert(pedido.FCNPJCliente);
        const QString entrada =
            reenvio ? QStringLiteral("A")
                    : entradaClienteVisilog(
                          database, lista.linhas.value(linha, QStringLiteral("CODIGO_CLIENTE")).toDouble());
        // An empty entry means the client is left out of the workbook while its order still goes.
        // With orders of A, B and A, and an empty entry for B, there are three order rows and one
        // client row.
        if (entrada.isEmpty())
            continue;
        const TClienteRastreador cliente = TClienteRastreador::daLinha(lista.linhas, linha, origem, entrada);
        linhasClientes.append({{}, cliente.celulas()});
        // Kept in step with linhasClientes, so the record made later covers exactly the clients
        // put in the workbook.
        integracaoClientes.append({cliente.FCNPJ, cliente.FSituacaoIntegracao});
    }
    Progress& progresso = exportacao.progresso();
    const QString diretorio = exportacao.diretorioExportacao();
    // A client or an order is booked as sent only once its workbook is written: what is not booked
    // stays in its list for the next export.
    if (!linhasClientes.isEmpty()) {
        const ArquivoLista arquivo =
            geraArquivoLista(database, progresso, diretorio, ModoArquivoLista::ClientesPlanilha,
                             linhasClientes, TClienteRastreador::colunas());
        // Only Falhou stops the export here. A result that is neither Falhou nor Gravado goes on
        // to the orders, with no client file registered and no client recorded.
        if (arquivo.resultado == ResultadoArquivoLista::Falhou) {
            exportacao.desfazReserva();
            return false;
        }
        if (arquivo.resultado == ResultadoArquivoLista::Gravado) {
            exportacao.registraArquivo(arquivo.caminho);
            gravaClienteIntegracao(database, integracaoClientes, arquivo.nome);
        }
    }
    const ArquivoLista arquivo =
        geraArquivoLista(database, progresso, diretorio, ModoArquivoLista::PedidosPlanilha, linhasPedidos,
                         TPedidoRastreador::colunas());
    // Stricter than for the clients: without a written order workbook there is nothing to book, so
    // any other result undoes the reservation.
    if (arquivo.resultado != ResultadoArquivoLista::Gravado) {
        exportacao.desfazReserva();
        return false;
    }
    exportacao.registraArquivo(arquivo.caminho);
    exportacao.confirmaReserva(arquivo.nome);
    mostraInformacao(QStringLiteral("Arquivo gerado com sucesso!"));
    return true;
}
