/*
 * Runs the two closing steps of an import in separate transactions, the first committed before the
 * second begins.
 */
#include "import/conclusao_importacao.h"

#include "import/registros_retorno.h"
#include "import/transacao_importacao.h"
#include "import/validacao_pedidos.h"

void concluiImportacaoArquivo(db::Database& database, ValidacaoPedidos& validacao, double idRetorno,
                              const QByteArray& conteudo) {
    {
        // Confined to a block so that it is gone before the next one opens.
        TransacaoImportacao arquivo(database);
        gravaArquivoRetorno(database, idRetorno, conteudo);
        arquivo.confirma();
    }
    TransacaoImportacao ajuste(database);
    validacao.AjustaOrdemPedidos();
    ajuste.confirma();
}
