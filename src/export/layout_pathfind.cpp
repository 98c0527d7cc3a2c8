/*
 * Writes the client, product and order files in turn from the orders the base class has just
 * staged, and hands back only the order file, which the base class then registers or deletes.
 */
#include "export/layout_pathfind.h"

#include "export/exportacao_remessa.h"
#include "export/remessa_writers.h"

// The braces switch on processaRetorno and cargaInicial; enviaPorServico keeps its default, false.
LayoutPathfind::LayoutPathfind()
    : LayoutRemessaArquivos(3, QStringLiteral("Integração Pedidos Pathfind"), {true, true}) {}

LayoutRemessaArquivos::ArquivosPedidos LayoutPathfind::gravaArquivos(ExportacaoRemessa& exportacao) const {
    db::Database& database = exportacao.database();
    Progress& progresso = exportacao.progresso();
    const QString diretorio = exportacao.diretorioExportacao();
    const double empresa = exportacao.codigoEmpresa();
    // The client and product files report their own failure; the orders still go out.
    exportacao.registraArquivo(
        geraRemessaCliente(database, progresso, diretorio, empresa, qryRemessaCliente()));
    exportacao.registraArquivo(geraRemessaProduto(database, progresso, diretorio, empresa,
                                                  ModoRemessaProduto::Exportacao, qryRemessaProduto()));
    ArquivosPedidos pedidos;
    // gravados starts false, so unless the writer sets it through the pointer, the base class
    // removes this file and undoes the booking.
    pedidos.arquivos << geraRemessaPedido(database, progresso, diretorio, empresa, qryRemessaPedido(),
                                          qryRemessaItensPedidos(), &pedidos.gravados);
    return pedidos;
}
