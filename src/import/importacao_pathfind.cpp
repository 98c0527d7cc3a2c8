/*
 * Turns a PathFind answer file into loads: a header line opens a load, and the detail and polyline
 * lines after it belong to that load. Both layouts go through importa, which runs importaLinhas
 * inside the shared import transaction and then tells the outcome. Accepted details wait in the
 * Importacao struct until the next header or the end of the file, when vinculaPedidosRota links
 * them together; polylines and coordinates wait until all lines are read. A refused order does not
 * stop the reading: it raises contadorInconsistencias_, and a count above 0 rolls the whole file
 * back.
 */
#include "import/importacao_pathfind.h"

#include "host/database_helpers.h"
#include "import/arquivo_retorno.h"
#include "import/despesa_pedagio.h"
#include "import/importacao_arquivo.h"
#include "import/progresso_importacao.h"
#include "import/registros_retorno.h"
#include "platform/silent_abort.h"
#include "platform/user_interaction.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

const QString SequenciaRomaneio = QStringLiteral("NORAX_VEN.SQ_ROMANEIO");

} // namespace

// State of one run. importa creates it anew, so nothing gathered from one file reaches the next.
struct ImportacaoPathFind::Importacao : ImportacaoArquivo {
    LayoutDetalhePathFind layout = LayoutDetalhePathFind::Padrao;
    QString placa; // the header's
    // Monitoring layout: the route id of the first and of the latest detail line.
    std::optional<QString> primeiraRotaId;
    QString ultimaRotaId;
    // Emptied by vinculaPedidosRota at each header, so it never mixes the orders of two loads.
    QList<DetalhePathFind> vincular; // the current route's details that passed the checks
    // Written once at the end, in file order: the latest line of a load or a place wins, as when each
    // line was written in its turn.
    QVariantList romaneiosPolyline, polylines;
    // Parallel lists: index i of all four describes one detail, and one of the first two is null
    // there. They are unnested side by side, so an append to one needs an append to each.
    QVariantList locaisEntrega, clientes, latitudes, longitudes;
    std::optional<bool> atualizarCoordenadas; // read when the first order is linked
};

// The database and the progress are kept by reference and must outlive this object.
ImportacaoPathFind::ImportacaoPathFind(db::Database& database, Progress& progress,
                                       const QVariant& fretePadrao)
    : database_(database), progress_(progress), fretePadrao_(fretePadrao),
      validacao_(database, Roteirizador::PathFind) {}

bool ImportacaoPathFind::usaLayoutMonitoramento(const QVariant& utilizaMonitoramentoViagem,
                                                const QVariant& layoutIntegracao) {
    // Both conditions must hold. A null flag reads as 0 and gives false, and the letter is
    // compared exactly, so "p" does not match.
    return utilizaMonitoramentoViagem.toInt() == 1 && layoutIntegracao.toString() == QStringLiteral("P");
}

// In this layout route ids are neither compared nor written to the orders.
double ImportacaoPathFind::processaRetorno(const QString& caminho, int codigo_empresa) {
    return importa(caminho, codigo_empresa, LayoutDetalhePathFind::Padrao);
}

// Here the details must share the route id of the file's first detail, and the route's id, code
// and POI are written to the orders.
double ImportacaoPathFind::processaRetorno14_6(const QString& caminho, int codigo_empresa) {
    return importa(caminho, codigo_empresa, LayoutDetalhePathFind::Monitoramento);
}

double ImportacaoPathFind::importa(const QString& caminho, int codigo_empresa, LayoutDetalhePathFind layout) {
    validacao_.iniciaImportacao();
    Importacao importacao;
    importacao.layout = layout;
    importacao.codigoEmpresa = codigo_empresa;
    // The counter is a member so that it can be asked for after the run. Without this reset, the
    // refusals of an earlier file would roll this one back.
    contadorInconsistencias_ = 0;
    try {
        const QByteArray conteudo = leArquivoRetorno(caminho);
        const QStringList linhas = linhasArquivoRetorno(conteudo);
        ProgressoImportacao progresso(progress_, QStringLiteral("Importando o arquivo de retorno"),
                                      int(linhas.size()));
        // The counter goes by reference: the decision to commit needs its value after the lambda
        // has raised it, not the 0 it holds at the call.
        importaArquivoNaTransacao(database_, importacao, fretePadrao_, caminho, contadorInconsistencias_,
                                  [&] { importaLinhas(importacao, linhas); });

        // The transaction is already rolled back here, because the counter is above 0. With a
        // first id "A" and a last id "B" this message takes the place of the usual refusal
        // outcome, and the result is -1 instead of 0. A file without details leaves primeiraRotaId
        // empty, so it is tested before it is dereferenced.
        if (contadorInconsistencias_ > 0 && layout == LayoutDetalhePathFind::Monitoramento &&
            importacao.primeiraRotaId && importacao.ultimaRotaId != *importacao.primeiraRotaId) {
            mostraErro(QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute."));
            return -1;
        }
        return concluiImportacaoRetorno(database_, validacao_, importacao, conteudo,
                                        contadorInconsistencias_);
    } catch (const std::exception& erro) {
        return falhaImportacao(erro);
    }
}

void ImportacaoPathFind::importaLinhas(Importacao& importacao, const QStringList& linhas) {
    // A file without lines has no header either.
    const QString primeira = linhas.isEmpty() ? QString() : linhas.first();
    // The size is tested before the text, so an empty file (size 0) gets the size message. Passing
    // both tests also means that a load is open before any detail or polyline is handled.
    if (primeira.size() != TamanhoPrimeiroCabecalhoPathFind) {
        mostraInformacao(
            QStringLiteral("Não foi possível importar o arquivo!\nO arquivo selecionado não é válido. "
                           "Cabeçalho com tamanho diferente de 90"));
        Abort();
    }
    if (!ehCabecalhoPathFind(primeira)) {
        mostraInformacao(
            QStringLiteral("Não foi possível importar o arquivo!\nO arquivo selecionado não é um "
                           "arquivo de retorno. Cabeçalho não inicia como HEADER"));
        Abort();
    }
    importacao.primeiraRotaId.reset();

    // The checks of every detail's order from one read; a line that is not a detail is reported
    // where the loop below reaches it, as before.
    QList<double> pedidos;
    for (const QString& linha : linhas) {
        if (ehCabecalhoPathFind(linha) || ehPolylinePathFind(linha))
            continue;
        try {
            pedidos.append(leDetalhePathFind(linha, importacao.layout).pedido);
        } catch (const std::runtime_error&) {
        }
    }
    validacao_.carregaPedidos(pedidos, importacao.codigoEmpresa);

    for (int i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        try {
            if (ehCabecalhoPathFind(linha)) {
                // The previous route must be linked before iniciaRomaneio replaces the load number
                // and the vehicle, or its orders would go to the new load. At the first header
                // nothing is pending and the call returns at once.
                vinculaPedidosRota(importacao);
                iniciaRomaneio(importacao, linha);
            }
            // A header also reaches this second test after its load was opened; the condition on
            // the last branch keeps it from being read as a detail.
            if (ehPolylinePathFind(linha)) {
                // The load number is stored beside each polyline because importacao.romaneio will
                // have moved on by the time gravaPolylines runs.
                importacao.romaneiosPolyline.append(importacao.romaneio);
                importacao.polylines.append(linha.mid(PosicoesRotuloPolylinePathFind));
            } else if (!ehCabecalhoPathFind(linha)) {
                importaDetalhe(importacao, linha);
            }
        } catch (const std::runtime_error& erro) {
            // A database error goes up unchanged, keeping its type; the other runtime errors are
            // thrown again with the line in front, counted from 1: i = 4 gives "Linha 5: ...".
            if (dynamic_cast<const db::DatabaseError*>(&erro))
                throw;
            throw std::runtime_error(
                QStringLiteral("Linha %1: %2").arg(i + 1).arg(QString::fromUtf8(erro.what())).toStdString());
        }
        progress_.step(i + 1);
    }
    // No header follows the last route, so it is linked here. This comes before the three writes
    // below: it sets the orders gravaPedidosRomaneio stores and queues coordinates for
    // gravaCoordenadas.
    vinculaPedidosRota(importacao);
    gravaPedidosRomaneio(database_, importacao);
    gravaPolylines(importacao);
    gravaCoordenadas(importacao);
}

void ImportacaoPathFind::iniciaRomaneio(Importacao& importacao, const QString& linha) {
    const double romaneio = ProximoSequencial(database_, SequenciaRomaneio);
    const CabecalhoPathFind cabecalho = leCabecalhoPathFind(linha);
    importacao.placa = cabecalho.placa;
    iniciaRomaneioArquivo(database_, validacao_, importacao, romaneio, cabecalho.placa, cabecalho.distancia,
                          cabecalho.valorPedagio);

    // A null expense type reads as 0 and posts nothing, as does a header without toll. The expense
    // is posted against importacao.romaneio, so the load has to be started first.
    if (idTipoDespesaPedagio.toDouble() > 0 && cabecalho.valorPedagio > 0) {
        const double veiculo =
            validacao_.codigoVeiculo(importacao.romaneio, importacao.codigoEmpresa, cabecalho.placa);
        const QDate hoje = DataHoraServidor(database_).date();
        DespesaPedagio despesa(database_, validacao_, idTipoDespesaPedagio);
        despesa.lancaDespesaPedagio(cabecalho.placa, contadorInconsistencias_, importacao.romaneio, veiculo,
                                    importacao.codigoEmpresa, 0, cabecalho.distancia,
                                    cabecalho.quantidadeEntregas, cabecalho.valorPedagio, hoje, hoje);
    }
}

// Sorts one detail into refused or pending and writes nothing to the database. The first matching
// branch decides, so a line with several problems is counted once.
void ImportacaoPathFind::importaDetalhe(Importacao& importacao, const QString& linha) {
    const DetalhePathFind detalhe = leDetalhePathFind(linha, importacao.layout);
    const bool monitoramento = importacao.layout == LayoutDetalhePathFind::Monitoramento;
    if (monitoramento) {
        // The ids are recorded before the checks, so a line refused for another reason still takes
        // part in the comparison made by importa.
        if (!importacao.primeiraRotaId)
            importacao.primeiraRotaId = detalhe.rotaId;
        importacao.ultimaRotaId = detalhe.rotaId;
    }

    if (validacao_.pedidoInconsistente(importacao.romaneio, detalhe.pedido, importacao.codigoEmpresa,
                                       importacao.placa)) {
        ++contadorInconsistencias_;
    } else if (importacao.codigoVeiculo <= 0) {
        // The route's "Veículo não cadastrado." is already listed.
        ++contadorInconsistencias_;
    } else if (monitoramento && detalhe.rotaId != *importacao.primeiraRotaId) {
        // The id compared with is that of the file's first detail, not of the current route's: a
        // new header does not allow a new id.
        ++contadorInconsistencias_;
    } else {
        importacao.vincular.append(detalhe);
        // A second line of the same order is checked against this load, as after its update.
        validacao_.marcaVinculado(detalhe.pedido, importacao.romaneio);
    }
}

void ImportacaoPathFind::vinculaPedidosRota(Importacao& importacao) {
    // Taking the list and leaving it empty in one step keeps a later call from linking the same
    // details again.
    const QList<DetalhePathFind> detalhes = std::exchange(importacao.vincular, {});
    if (detalhes.isEmpty())
        return;
    // Index i in these lists is the same detail as detalhes[i]. unnest pairs the arrays by
    // position, and the indexes from pedidosNaoAtualizados are used on detalhes below.
    QVariantList pedidos, ordens, placas, lidos, codigos, pois;
    for (const DetalhePathFind& detalhe : detalhes) {
        pedidos.append(detalhe.pedido);
        ordens.append(detalhe.sequencia);
        placas.append(detalhe.placa);
        // The load the order had when it was checked; the update takes the order only if that
        // still holds. One read without load and since given load 500 matches neither side of the
        // condition and stays as it is. Nulls need their own test because NULL = NULL is not true
        // in SQL.
        lidos.append(validacao_.romaneioLido(detalhe.pedido));
        codigos.append(detalhe.rotaCodigo);
        pois.append(detalhe.rotaPoi);
    }
    // Inserted before it is known whether the update takes each order; an order counted as left
    // alone rolls these rows back too.
    insereRetornoPedidos(database_, importacao.idRetorno, importacao.codigoEmpresa, placas, ordens, pedidos);
    // Replaced at each route with orders, since only the latest load's list is wanted at the end.
    importacao.pedidosRomaneio = pedidos;

    db::Params params{{QStringLiteral("SEQUENCIAL_ROMANEIO"), importacao.romaneio},
                      {QStringLiteral("USUARIO_INCLUSAO_ROMANEIO"), importacao.usuario},
                      {QStringLiteral("DATA_INCLUSAO_ROMANEIO"), importacao.dataHora},
                      {QStringLiteral("PEDIDOS"), pedidos},
                      {QStringLiteral("LIDOS"), lidos}};
    // Empty in the standard layout, so the statement then names no monitoring column or parameter.
    // The fragments and the parameters set below change together: each extra array needs its CAST,
    // its name in U and its value.
    QString rotaMonitoramento, colunasMonitoramento, nomesMonitoramento;
    if (importacao.layout == LayoutDetalhePathFind::Monitoramento) {
        rotaMonitoramento = QStringLiteral(",\n       ROTA_MONITORAMENTO_ID = :ROTA_MONITORAMENTO_ID,\n"
                                           "       ROTA_MONITORAMENTO_CODIGO = U.CODIGO,\n"
                                           "       ROTA_MONITORAMENTO_POI = U.POI");
        colunasMonitoramento = QStringLiteral(", CAST(:CODIGOS AS VARCHAR[]), CAST(:POIS AS VARCHAR[])");
        nomesMonitoramento = QStringLiteral(", CODIGO, POI");
        // One id serves all the rows because importaDetalhe accepts only details with the first
        // id. It has a value here, as a pending detail has already set it.
        params.set(QStringLiteral("ROTA_MONITORAMENTO_ID"), *importacao.primeiraRotaId);
        params.set(QStringLiteral("CODIGOS"), codigos);
        params.set(QStringLiteral("POIS"), pois);
    }
    // Only the load's columns (and the monitoring route's, in that layout) are written. The condition
    // makes this wait for an import that linked an order after the checks and then leave it alone.
    const db::Result atualizados = database_.query(
        QStringLiteral("UPDATE NORAX_VEN.PEDIDO P\n"
                       "   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                       "       USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
                       "       DATA_INCLUSAO_ROMANEIO = :DATA_INCLUSAO_ROMANEIO") +
            rotaMonitoramento +
            QStringLiteral("\n  FROM unnest(CAST(:PEDIDOS AS NUMERIC[]), CAST(:LIDOS AS NUMERIC[])") +
            colunasMonitoramento + QStringLiteral(")\n       AS U(PEDIDO, LIDO") + nomesMonitoramento +
            QStringLiteral(")\n"
                           " WHERE P.SEQUENCIAL_PEDIDO = U.PEDIDO\n"
                           "   AND (P.SEQUENCIAL_ROMANEIO = U.LIDO OR P.SEQUENCIAL_ROMANEIO IS NULL AND "
                           "U.LIDO IS NULL)\n"
                           "RETURNING P.SEQUENCIAL_PEDIDO, P.SEQUENCIAL_LOCAL_ENTREGA"),
        params);
    // Delivery place by order, only for the orders the update took; the others queue no
    // coordinates.
    std::unordered_map<double, QVariant> locaisEntrega;
    for (int linha = 0; linha < atualizados.rowCount(); ++linha)
        locaisEntrega.emplace(atualizados.value(linha, 0).toDouble(), atualizados.value(linha, 1));
    // Goes through the details rather than the returned rows, whose order SQL does not promise:
    // the rule that the latest line wins depends on queuing in file order.
    for (const DetalhePathFind& detalhe : detalhes) {
        const auto local = locaisEntrega.find(detalhe.pedido);
        if (local != locaisEntrega.end())
            atualizaCoordenadas(importacao, detalhe, local->second);
    }
    for (const int i : pedidosNaoAtualizados(atualizados, pedidos))
        if (validacao_.pedidoVinculadoPorOutraImportacao(0, importacao.romaneio, detalhes[i].pedido,
                                                         importacao.codigoEmpresa, importacao.placa))
            ++contadorInconsistencias_;
}

void ImportacaoPathFind::atualizaCoordenadas(Importacao& importacao, const DetalhePathFind& detalhe,
                                             const QVariant& localEntrega) {
    if (!importacao.atualizarCoordenadas) {
        const QVariant atualizar =
            BuscaValor(database_, QStringLiteral("NORAX_VEN.PARAMETROS"),
                       QStringLiteral("ATUALIZAR_COORDENADAS_CLIENTE"), QStringLiteral("CODIGO_EMPRESA"),
                       QString(), importacao.codigoEmpresa);
        // Null or any value other than 1 turns the coordinates off for the whole file.
        importacao.atualizarCoordenadas = !atualizar.isNull() && atualizar.toDouble() == 1;
    }
    if (!*importacao.atualizarCoordenadas)
        return;
    // The delivery place when the order has one, else the line's client.
    const bool local = !localEntrega.isNull() && localEntrega.toDouble() > 0;
    // Place 42 queues (42, null); a null or 0 place with client 7 queues (null, 7).
    importacao.locaisEntrega.append(local ? localEntrega : QVariant());
    importacao.clientes.append(local ? QVariant() : QVariant(detalhe.codigoCliente));
    importacao.latitudes.append(detalhe.latitude);
    importacao.longitudes.append(detalhe.longitude);
}

void ImportacaoPathFind::gravaPolylines(Importacao& importacao) {
    if (importacao.polylines.isEmpty())
        return;
    // One load may have several polylines, and an UPDATE joined to several rows would take an
    // unpredictable one. DISTINCT ON with the position descending keeps the last: "a" at position
    // 1 and "b" at 3 for the same load store "b".
    database_.execute(
        QStringLiteral("UPDATE NORAX_VEN.ROMANEIO R\n"
                       "   SET POLYLINE_ROTEIRIZADOR = U.POLYLINE\n"
                       "  FROM (SELECT DISTINCT ON (L.ROMANEIO) L.ROMANEIO, L.POLYLINE\n"
                       "          FROM unnest(CAST(:ROMANEIOS AS NUMERIC[]), CAST(:POLYLINES AS "
                       "TEXT[]))\n"
                       "               WITH ORDINALITY AS L(ROMANEIO, POLYLINE, POSICAO)\n"
                       "         ORDER BY L.ROMANEIO, L.POSICAO DESC) U\n"
                       " WHERE R.SEQUENCIAL_ROMANEIO = U.ROMANEIO"),
        {{QStringLiteral("ROMANEIOS"), importacao.romaneiosPolyline},
         {QStringLiteral("POLYLINES"), importacao.polylines}});
}

// One statement updates both tables: PostgreSQL runs the UPDATE inside WITH to its end even though
// the main one does not read it. Each takes the rows where its own key is not null, the latest
// line winning. Text that is not a number fails the cast, and with it the import.
void ImportacaoPathFind::gravaCoordenadas(Importacao& importacao) {
    if (importacao.latitudes.isEmpty())
        return;
    // The file's text as it is; the database reads it as a number, an empty one as null.
    database_.execute(
        QStringLiteral(
            "WITH U AS (\n"
            "  SELECT *\n"
            "    FROM unnest(CAST(:LOCAIS AS NUMERIC[]), CAST(:CLIENTES AS NUMERIC[]),\n"
            "                CAST(:LATITUDES AS VARCHAR[]), CAST(:LONGITUDES AS VARCHAR[]))\n"
            "         WITH ORDINALITY AS U(LOCAL_ENTREGA, CLIENTE, LATITUDE, LONGITUDE, POSICAO)),\n"
            "LOCAIS AS (\n"
            "  UPDATE NORAX_FIN.LOCAL_ENTREGA L\n"
            "     SET LATITUDE = CAST(NULLIF(U.LATITUDE, '') AS numeric),\n"
            "         LONGITUDE = CAST(NULLIF(U.LONGITUDE, '') AS numeric)\n"
            "    FROM (SELECT DISTINCT ON (LOCAL_ENTREGA) * FROM U WHERE LOCAL_ENTREGA IS NOT NULL\n"
            "           ORDER BY LOCAL_ENTREGA, POSICAO DESC) U\n"
            "   WHERE L.SEQUENCIAL_LOCAL_ENTREGA = U.LOCAL_ENTREGA)\n"
            "UPDATE NORAX_FIN.CLIENTE C\n"
            "   SET LATITUDE = CAST(NULLIF(U.LATITUDE, '') AS numeric),\n"
            "       LONGITUDE = CAST(NULLIF(U.LONGITUDE, '') AS numeric)\n"
            "  FROM (SELECT DISTINCT ON (CLIENTE) * FROM U WHERE CLIENTE IS NOT NULL\n"
            "         ORDER BY CLIENTE, POSICAO DESC) U\n"
            " WHERE C.CODIGO_CLIENTE = U.CLIENTE"),
        {{QStringLiteral("LOCAIS"), importacao.locaisEntrega},
         {QStringLiteral("CLIENTES"), importacao.clientes},
         {QStringLiteral("LATITUDES"), importacao.latitudes},
         {QStringLiteral("LONGITUDES"), importacao.longitudes}});
}
