#include "import/importacao_roadnet.h"

#include "host/database_helpers.h"
#include "import/arquivo_retorno.h"
#include "import/importacao_arquivo.h"
#include "import/progresso_importacao.h"
#include "import/registros_retorno.h"

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>
#include <utility>

namespace {

const QString SequenciaRomaneio = QStringLiteral("NORAX_VEN.SQ_ROMANEIO");

[[noreturn]] void falhaLeitura(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

} // namespace

struct ImportacaoRoadnet::Importacao : ImportacaoArquivo {
    double rotaAnterior = 0;
    QList<LinhaRetornoRoadnet> vincular; // the current route's orders that passed the checks
};

ImportacaoRoadnet::ImportacaoRoadnet(db::Database& database, Progress& progress, const QVariant& fretePadrao)
    : database_(database), progress_(progress), fretePadrao_(fretePadrao),
      validacao_(database, Roteirizador::Roadnet) {}

double ImportacaoRoadnet::processaRetorno(const QString& caminho, int codigo_empresa) {
    validacao_.iniciaImportacao();
    // What cannot be read at all is the caller's to report; the same bytes are imported and stored.
    const QByteArray conteudo = leArquivoRetorno(caminho);

    Importacao importacao;
    importacao.codigoEmpresa = codigo_empresa;
    contadorInconsistencias_ = 0;
    try {
        const QStringList linhas = linhasArquivoRetorno(conteudo);
        {
            // Gone before the outcome is told.
            ProgressoImportacao progresso(progress_, QStringLiteral("Importando o arquivo de retorno"),
                                          int(linhas.size()));
            importaArquivoNaTransacao(database_, importacao, fretePadrao_, caminho, contadorInconsistencias_,
                                      [&] { importaLinhas(importacao, linhas); });
        }
        return concluiImportacaoRetorno(database_, validacao_, importacao, conteudo,
                                        contadorInconsistencias_);
    } catch (const std::exception& erro) {
        return falhaImportacao(erro);
    }
}

void ImportacaoRoadnet::importaLinhas(Importacao& importacao, const QStringList& linhas) {
    // The whole answer is read first: a line that is not one fails the import before any work.
    QList<LinhaRetornoRoadnet> lidas;
    lidas.reserve(linhas.size());
    QList<double> pedidos;
    pedidos.reserve(linhas.size());
    for (int i = 0; i < linhas.size(); ++i) {
        try {
            lidas.append(leLinhaRetornoRoadnet(linhas[i]));
        } catch (const std::runtime_error& erro) {
            falhaLeitura(QStringLiteral("Linha %1: %2").arg(i + 1).arg(QString::fromUtf8(erro.what())));
        }
        pedidos.append(lidas.last().pedido);
    }
    validacao_.carregaPedidos(pedidos, importacao.codigoEmpresa);

    for (int i = 0; i < lidas.size(); ++i) {
        const LinhaRetornoRoadnet& linha = lidas[i];
        if (linha.rota != importacao.rotaAnterior) {
            vinculaPedidosRota(importacao);
            iniciaRomaneio(importacao, linha);
        }
        importacao.rotaAnterior = linha.rota;

        if (validacao_.pedidoInconsistente(importacao.romaneio, linha.pedido, importacao.codigoEmpresa,
                                           linha.placa)) {
            ++contadorInconsistencias_;
        } else if (importacao.romaneio == 0) {
            // Route 0 before any route: the order would belong to no load.
            validacao_.registraInconsistencia(0, linha.pedido, importacao.codigoEmpresa, linha.placa,
                                              QStringLiteral("O pedido não pertence a nenhuma rota."));
            ++contadorInconsistencias_;
        } else if (importacao.codigoVeiculo <= 0) {
            // The route's "Veículo não cadastrado." is already listed once.
            ++contadorInconsistencias_;
        } else {
            importacao.vincular.append(linha);
            // A second line of the same order is checked against this load, as after its update.
            validacao_.marcaVinculado(linha.pedido, importacao.romaneio);
        }
        progress_.step(i + 1);
    }
    vinculaPedidosRota(importacao);
    gravaPedidosRomaneio(database_, importacao);
}

void ImportacaoRoadnet::iniciaRomaneio(Importacao& importacao, const LinhaRetornoRoadnet& linha) {
    iniciaRomaneioArquivo(database_, validacao_, importacao, ProximoSequencial(database_, SequenciaRomaneio),
                          linha.placa, linha.distancia, 0);
}

void ImportacaoRoadnet::vinculaPedidosRota(Importacao& importacao) {
    const QList<LinhaRetornoRoadnet> linhas = std::exchange(importacao.vincular, {});
    if (linhas.isEmpty())
        return;
    QVariantList pedidos, ordens, placas, lidos;
    for (const LinhaRetornoRoadnet& linha : linhas) {
        pedidos.append(linha.pedido);
        lidos.append(validacao_.romaneioLido(linha.pedido));
        ordens.append(linha.sequencia);
        placas.append(linha.placa);
    }
    insereRetornoPedidos(database_, importacao.idRetorno, importacao.codigoEmpresa, placas, ordens, pedidos);
    importacao.pedidosRomaneio = pedidos;
    // Only the load's columns are written: the monitoring route columns stay as another session left
    // them. The condition makes this wait for an import that linked an order after the checks and
    // then leave that order alone.
    const db::Result atualizados = database_.query(
        QStringLiteral(
            "UPDATE NORAX_VEN.PEDIDO P\n"
            "   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
            "       ORDEM_CARREGAMENTO = U.ORDEM,\n"
            "       ORDEM_ENTREGA = U.ORDEM,\n"
            "       USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
            "       DATA_INCLUSAO_ROMANEIO = :DATA_INCLUSAO_ROMANEIO\n"
            "  FROM unnest(CAST(:PEDIDOS AS NUMERIC[]), CAST(:ORDENS AS NUMERIC[]),\n"
            "              CAST(:LIDOS AS NUMERIC[])) AS U(PEDIDO, ORDEM, LIDO)\n"
            " WHERE P.SEQUENCIAL_PEDIDO = U.PEDIDO\n"
            "   AND (P.SEQUENCIAL_ROMANEIO = U.LIDO OR P.SEQUENCIAL_ROMANEIO IS NULL AND U.LIDO IS NULL)\n"
            "RETURNING P.SEQUENCIAL_PEDIDO"),
        {{QStringLiteral("SEQUENCIAL_ROMANEIO"), importacao.romaneio},
         {QStringLiteral("USUARIO_INCLUSAO_ROMANEIO"), importacao.usuario},
         {QStringLiteral("DATA_INCLUSAO_ROMANEIO"), importacao.dataHora},
         {QStringLiteral("PEDIDOS"), pedidos},
         {QStringLiteral("ORDENS"), ordens},
         {QStringLiteral("LIDOS"), lidos}});
    for (const int i : pedidosNaoAtualizados(atualizados, pedidos))
        if (validacao_.pedidoVinculadoPorOutraImportacao(0, importacao.romaneio, linhas[i].pedido,
                                                         importacao.codigoEmpresa, linhas[i].placa))
            ++contadorInconsistencias_;
}
