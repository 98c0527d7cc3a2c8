/*
 * Writes the client file and then the paired order and product files from the staged orders,
 * returning the pair to the base class so that both are registered or both removed.
 */
#include "export/layout_roadnet.h"

#include "export/exportacao_remessa.h"
#include "export/remessa_writers.h"

LayoutRoadnet::LayoutRoadnet()
    : LayoutRemessaArquivos(5, QStringLiteral("Integração Pedidos Roadnet"), {true, true}) {}

LayoutRemessaArquivos::ArquivosPedidos LayoutRoadnet::gravaArquivos(ExportacaoRemessa& exportacao) const {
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
    // The order file goes first because the base class books the orders under the first name. The
    // product path and gravados are read from the struct the call above was given, so this must
    // follow it.
    return {{arquivoPedidos, arquivos.produto}, arquivos.gravados};
}
