/*
 * Carries a file import from its transaction to the message that tells the user how it ended. The
 * caller's line reader runs as a callback between the insertion of the return row and the decision
 * to commit. ImportacaoArquivo is the shared state: the return's data for the whole file, plus the
 * load being read with its orders. The inconsistency counter decides twice, first between commit
 * and rollback, then between closing steps and error message.
 */
#include "import/importacao_arquivo.h"

#include "host/clausula_in.h"
#include "host/database_helpers.h"
#include "import/conclusao_importacao.h"
#include "import/registros_retorno.h"
#include "import/transacao_importacao.h"
#include "import/validacao_pedidos.h"
#include "platform/user_interaction.h"

#include <QFileInfo>

namespace {

const QString SequenciaRetorno = QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR");

} // namespace

// The counter comes by reference because importaLinhas may raise it; a copy would still hold the
// value from before the lines were read.
void importaArquivoNaTransacao(db::Database& database, ImportacaoArquivo& importacao,
                               const QVariant& fretePadrao, const QString& caminho,
                               const int& contadorInconsistencias,
                               const std::function<void()>& importaLinhas) {
    TransacaoImportacao transacao(database);
    importacao.fretePadrao = fretePadrao.toString().trimmed();
    if (importacao.fretePadrao.isEmpty())
        importacao.fretePadrao = QStringLiteral("0");
    importacao.usuario = UsuarioBanco(database);
    importacao.dataHora = DataHoraServidor(database);
    importacao.idRetorno = ProximoSequencial(database, SequenciaRetorno);
    insereRetornoRoteirizador(database, importacao.idRetorno, importacao.codigoEmpresa, importacao.dataHora,
                              QFileInfo(caminho).fileName());
    importaLinhas();
    if (contadorInconsistencias > 0)
        transacao.desfaz();
    else
        transacao.confirma();
}

// Empties the order list, so the previous load's orders must already have gone through
// gravaPedidosRomaneio.
void iniciaRomaneioArquivo(db::Database& database, ValidacaoPedidos& validacao, ImportacaoArquivo& importacao,
                           double romaneio, const QString& placa, double kmFinal, double valorPedagio) {
    importacao.pedidosRomaneio.clear();
    importacao.romaneio = romaneio;
    importacao.codigoVeiculo = validacao.codigoVeiculo(romaneio, importacao.codigoEmpresa, placa);
    RomaneioImportado novo;
    novo.sequencialRomaneio = romaneio;
    novo.codigoEmpresa = importacao.codigoEmpresa;
    novo.codigoModalidadeFrete = importacao.fretePadrao;
    novo.kmFinal = kmFinal;
    novo.usuarioVisto = importacao.usuario;
    // A code of 0 or less is stored as null, not as a vehicle number.
    novo.codigoVeiculo = importacao.codigoVeiculo > 0 ? QVariant(importacao.codigoVeiculo) : QVariant();
    novo.valorPedagio = valorPedagio;
    insereRomaneio(database, novo);
    InsereClausulaIn(database, ChaveImportacao::Romaneios, romaneio);
}

void gravaPedidosRomaneio(db::Database& database, const ImportacaoArquivo& importacao) {
    if (importacao.romaneio == 0)
        return;
    // The same key serves one load after another; without clearing, the previous load's orders
    // would stay in the list.
    LimpaClausulaIn(database, ChaveImportacao::PedidosRomaneio);
    InsereClausulaInNumeros(database, ChaveImportacao::PedidosRomaneio, importacao.pedidosRomaneio);
}

// Call it after importaArquivoNaTransacao has ended its transaction, as the closing steps open
// their own. Returns 0 for a refused import, otherwise the return's number.
double concluiImportacaoRetorno(db::Database& database, ValidacaoPedidos& validacao,
                                const ImportacaoArquivo& importacao, const QByteArray& conteudo,
                                int contadorInconsistencias) {
    if (contadorInconsistencias > 0) {
        mostraErro(QStringLiteral("Os pedidos listados não foram importados, existe(m) inconsistência(s) nos "
                                  "dados! Favor verique."));
        return 0;
    }
    concluiImportacaoArquivo(database, validacao, importacao.idRetorno, conteudo);
    mostraInformacao(QStringLiteral("Arquivo importado com sucesso!"));
    return importacao.idRetorno;
}

double falhaImportacao(const std::exception& erro) {
    mostraErro(QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ") +
               QString::fromUtf8(erro.what()));
    // Negative, to differ from the 0 of an import refused for inconsistencies.
    return -1;
}
