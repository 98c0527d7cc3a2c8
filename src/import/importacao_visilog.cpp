/*
 * Turns a JSON list of routes into loads with their orders, inside one transaction.
 * processaRetorno parses the answer, creates the return record and calls importaRotas, which
 * gathers the order numbers for the checks, then walks the routes and passes the accepted orders
 * of each to vinculaPedidosRota. A refusal is noted in validacao_ and in the counter and the walk
 * goes on, while a malformed answer throws and ends the whole import. The return record comes
 * first because the link rows of the orders carry its id.
 */
#include "import/importacao_visilog.h"

#include "host/database_helpers.h"
#include "import/arquivo_retorno.h"
#include "import/importacao_arquivo.h"
#include "import/leitura_rotas_visilog.h"
#include "import/progresso_importacao.h"
#include "import/registros_retorno.h"
#include "import/transacao_importacao.h"
#include "platform/user_interaction.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

using json = nlohmann::json;
using namespace rotas_visilog;

namespace {

const QString SequenciaRetorno = QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR");
const QString SequenciaRomaneio = QStringLiteral("NORAX_VEN.SQ_ROMANEIO");

[[noreturn]] void falhaLeitura(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

} // namespace

// Values read once per run and shared by its steps, so the orders linked in one run bear the same
// user and date.
struct ImportacaoVisilog::Importacao {
    double codigoEmpresa = 0;
    double idRetorno = 0;
    QVariant fretePadrao;
    QString usuario;
    QDateTime dataHora;
};

ImportacaoVisilog::ImportacaoVisilog(db::Database& database, Progress& progress, const QVariant& fretePadrao)
    : database_(database), progress_(progress), fretePadrao_(fretePadrao),
      validacao_(database, Roteirizador::Visilog) {}

// Clears the checks and the counter first, so one object can take several answers in turn.
// Standard exceptions raised inside the try become the result of falhaImportacao instead of
// reaching the caller.
double ImportacaoVisilog::processaRetorno(const QString& arquivoJSon, int codigo_empresa) {
    validacao_.iniciaImportacao();
    contadorInconsistencias_ = 0;
    Importacao importacao;
    importacao.codigoEmpresa = codigo_empresa;
    try {
        // What is not JSON at all is told, not shown as an empty list of refusals.
        const json rotas = leRespostaVisilog(arquivoJSon);
        // The parser is told not to throw on bad syntax and returns a discarded value instead.
        // That value is no array either, so it is tested first to get the more exact message.
        if (rotas.is_discarded())
            falhaLeitura(QStringLiteral("a resposta do serviço Visilog não é JSON: %1")
                             .arg(citaCampoRetorno(arquivoJSon.trimmed())));
        // Valid JSON of another shape, such as a single object, stops here. An empty list passes:
        // it stores a return record without loads and ends as a success.
        if (!rotas.is_array())
            falhaLeitura(QStringLiteral("a resposta do serviço Visilog não é uma lista de rotas: %1")
                             .arg(citaCampoRetorno(arquivoJSon.trimmed())));

        ProgressoImportacao progresso(progress_, QStringLiteral("Importando as rotas do Visilog"),
                                      int(rotas.size()));
        // What is written from here on is kept only once confirma runs; an exception skips that
        // call, so routes already handled are given up too.
        TransacaoImportacao transacao(database_);
        // Oracle keeps an empty text as null: no default modality here.
        const QString frete = fretePadrao_.toString();
        importacao.fretePadrao = frete.isEmpty() ? QVariant() : QVariant(frete);
        importacao.usuario = UsuarioBanco(database_);
        importacao.dataHora = DataHoraServidor(database_);
        importacao.idRetorno = ProximoSequencial(database_, SequenciaRetorno);
        insereRetornoRoteirizador(database_, importacao.idRetorno, importacao.codigoEmpresa,
                                  importacao.dataHora, QStringLiteral("WSVisilog.txt"));
        importaRotas(importacao, rotas);
        transacao.confirma();
    } catch (const std::exception& erro) {
        return falhaImportacao(erro);
    }

    // The import is already committed here, so refusals change only the message and the result: if
    // 2 of 10 orders fail the checks, the other 8 stay linked and 0 is returned.
    if (contadorInconsistencias_ == 0) {
        mostraInformacao(QStringLiteral("Arquivo importado com sucesso!"));
        return importacao.idRetorno;
    }
    mostraErro(QStringLiteral(
        "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique."));
    validacao_.releInconsistencias();
    return 0;
}

// Goes over the answer twice: a lenient pass that gathers order numbers and skips what it cannot
// read, then a strict one that writes and throws on the faults it meets.
void ImportacaoVisilog::importaRotas(Importacao& importacao, const json& rotas) {
    // The checks of every order of the answer from one read; what is malformed is reported where the
    // loop below reaches it, as before.
    QList<double> numeros;
    for (const json& rota : rotas) {
        if (!rota.is_object() || !rota.contains("ROT_LISTPED") || !rota["ROT_LISTPED"].is_array())
            continue;
        for (const json& pedido : rota["ROT_LISTPED"]) {
            try {
                // The place is left empty because a failure here is swallowed; the second pass
                // reads the field again and names the route and order in its message.
                if (pedido.is_object())
                    numeros.append(numero(pedido, "PED_DOC", QString()));
            } catch (const std::exception&) {
            }
        }
    }
    validacao_.carregaPedidos(numeros, importacao.codigoEmpresa);

    int posicao = 0;
    for (const json& rota : rotas) {
        // Raised before anything can skip the route, so messages and progress count from 1 and
        // include refused routes.
        ++posicao;
        const QString onde = QStringLiteral("A rota %1").arg(posicao);
        if (!rota.is_object())
            falhaLeitura(QStringLiteral("%1 não é um objeto.").arg(onde));
        const QString placa = texto(rota, "ROT_PLACA", onde);
        // Drawn before the plate is tested, because the refusal of a route without one is also
        // recorded under a load number, although no load is inserted for it.
        const double romaneio = ProximoSequencial(database_, SequenciaRomaneio);

        // A null plate reads as empty too, while a missing key has already thrown. The route makes
        // one refusal with order number 0, however many orders it holds, and its order list is not
        // looked at.
        if (placa.isEmpty()) {
            validacao_.registraInconsistencia(romaneio, 0, importacao.codigoEmpresa, QString(),
                                              QStringLiteral("Placa não Cadastrada para a Rota: ") +
                                                  texto(rota, "ROT_CODROTA", onde));
            ++contadorInconsistencias_;
            // The continue jumps over the step at the end of the loop, so progress has to advance
            // here.
            progress_.step(posicao);
            continue;
        }

        // A route without its order list is a broken answer, not a route without orders.
        const json& pedidos = chave(rota, "ROT_LISTPED", onde);
        if (!pedidos.is_array())
            falhaLeitura(QStringLiteral("%1: \"ROT_LISTPED\" não é uma lista de pedidos.").arg(onde));

        const double veiculo = validacao_.codigoVeiculo(romaneio, importacao.codigoEmpresa, placa);
        // Finds the carrier whose tax number equals that of the vehicle's owner. Several can
        // match; the ordering makes the lowest sequence the one used, so the choice does not
        // depend on how the database returns the rows.
        const db::Result transportadora = database_.query(
            QStringLiteral(
                "SELECT T.SEQUENCIAL_TRANSPORTADORA\n"
                "  FROM NORAX_VEN.TRANSPORTADORA T, NORAX_VEN.ENTIDADE E, NORAX_FRO.EQUIPAMENTO EQ,\n"
                "       NORAX_FRO.PROPRIETARIO P\n"
                " WHERE E.ID_ENTIDADE = T.ID_ENTIDADE\n"
                "   AND EQ.CODIGO_PROPRIETARIO = P.CODIGO_PROPRIETARIO\n"
                "   AND P.CNPJ_CPF = E.CPF_CNPJ\n"
                "   AND EQ.CODIGO_EQUIPAMENTO = :codigo_equipamento\n"
                " ORDER BY T.SEQUENCIAL_TRANSPORTADORA"),
            {{QStringLiteral("codigo_equipamento"), veiculo}});

        RomaneioImportado novo;
        novo.sequencialRomaneio = romaneio;
        novo.codigoEmpresa = importacao.codigoEmpresa;
        novo.tipoTransporte = QStringLiteral("TE");
        novo.codigoModalidadeFrete = importacao.fretePadrao;
        novo.frete = QVariant();
        novo.kmFinal = 0;
        novo.usuarioVisto = importacao.usuario;
        novo.codigoVeiculo = veiculo;
        novo.placaVeiculo = placa;
        // An owner who is no carrier is not a refusal: the load is inserted with this field left
        // at its default.
        if (!transportadora.isEmpty())
            novo.sequencialTransportadora =
                transportadora.value(0, QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).toDouble();
        // Inserted before its orders are checked, so the load exists when they are pointed at it;
        // it is deleted again below if none gets linked.
        insereRomaneio(database_, novo);

        // The route's checked orders are linked together, in the answer's order.
        QVariantList numeros, ordens, placas, rotasVisilog, lidos;
        int item = 0;
        for (const json& pedido : pedidos) {
            ++item;
            const QString ondePedido = QStringLiteral("O pedido %1 da rota %2").arg(item).arg(posicao);
            if (!pedido.is_object())
                falhaLeitura(QStringLiteral("%1 não é um objeto.").arg(ondePedido));
            // Order number and stop are read before the checks, so a malformed one ends the import
            // even for an order that would be refused. Of 5 entries, stop 5 gets loading order 5 -
            // 5 + 1 = 1 and stop 1 gets 5. The size includes refused entries, so a refusal leaves
            // a gap instead of moving the others.
            const double numeroPedido = numero(pedido, "PED_DOC", ondePedido);
            // The last delivery is loaded first.
            const double ordemCarregamento =
                double(pedidos.size()) - numero(pedido, "PED_ROTA_SEQ", ondePedido) + 1;
            // A refused order leaves before the first append. The five lists grow only together,
            // which keeps element i of each on the same order.
            if (validacao_.pedidoInconsistente(romaneio, numeroPedido, importacao.codigoEmpresa, placa)) {
                ++contadorInconsistencias_;
                continue;
            }
            numeros.append(numeroPedido);
            ordens.append(ordemCarregamento);
            placas.append(placa);
            rotasVisilog.append(numero(pedido, "PED_ROTA", ondePedido));
            // The load the order had when the checks read it, which the update compares with the
            // row. It is taken before marcaVinculado notes the new load.
            lidos.append(validacao_.romaneioLido(numeroPedido));
            // A second entry of the same order is checked against this load, as after its update.
            validacao_.marcaVinculado(numeroPedido, romaneio);
        }
        // Zero means that the list was empty, that every order was refused or that the update
        // changed none; the load is then removed so that it does not stay without orders.
        if (vinculaPedidosRota(importacao, romaneio, placa, numeros, ordens, placas, rotasVisilog, lidos) ==
            0)
            database_.execute(
                QStringLiteral(
                    "DELETE FROM NORAX_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"),
                {{QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio}});
        progress_.step(posicao);
    }
}

// Writes the link rows, then updates the orders in one statement that joins the arrays by
// position. An order read with load 70 that now holds 85 matches no row, and one read without a
// load matches only while it still has none; the IS NULL half is needed because = is not true for
// two nulls. Orders missing from RETURNING are then looked at one by one.
int ImportacaoVisilog::vinculaPedidosRota(Importacao& importacao, double romaneio, const QString& placa,
                                          const QVariantList& pedidos, const QVariantList& ordens,
                                          const QVariantList& placas, const QVariantList& rotasVisilog,
                                          const QVariantList& lidos) {
    // Leaves before any SQL runs on empty arrays; the 0 makes the caller delete the load.
    if (pedidos.isEmpty())
        return 0;
    // Covers the whole route, before the update tells which orders were taken meanwhile; the rows
    // of those are deleted further down.
    insereRetornoPedidos(database_, importacao.idRetorno, importacao.codigoEmpresa, placas, ordens, pedidos,
                         rotasVisilog);
    // The condition makes this wait for an import that linked an order after the checks and then
    // leave that order alone.
    const db::Result atualizados = database_.query(
        QStringLiteral(
            "UPDATE NORAX_VEN.PEDIDO P\n"
            "   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
            "       ORDEM_CARREGAMENTO = U.ORDEM,\n"
            "       USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
            "       DATA_INCLUSAO_ROMANEIO = :DATA_INCLUSAO_ROMANEIO\n"
            "  FROM unnest(CAST(:PEDIDOS AS NUMERIC[]), CAST(:ORDENS AS NUMERIC[]),\n"
            "              CAST(:LIDOS AS NUMERIC[])) AS U(PEDIDO, ORDEM, LIDO)\n"
            " WHERE P.SEQUENCIAL_PEDIDO = U.PEDIDO\n"
            "   AND (P.SEQUENCIAL_ROMANEIO = U.LIDO OR P.SEQUENCIAL_ROMANEIO IS NULL AND U.LIDO IS NULL)\n"
            "RETURNING P.SEQUENCIAL_PEDIDO"),
        {{QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio},
         {QStringLiteral("USUARIO_INCLUSAO_ROMANEIO"), importacao.usuario},
         {QStringLiteral("DATA_INCLUSAO_ROMANEIO"), importacao.dataHora},
         {QStringLiteral("PEDIDOS"), pedidos},
         {QStringLiteral("ORDENS"), ordens},
         {QStringLiteral("LIDOS"), lidos}});
    // Holds indexes into pedidos, not order numbers: asked for 11, 12 and 13 with 11 and 13
    // returned, it holds 1.
    const QList<int> naoAtualizados = pedidosNaoAtualizados(atualizados, pedidos);
    if (naoAtualizados.isEmpty())
        return atualizados.rowCount();
    QVariantList tomados;
    // Only an order this check reports as linked by another import is counted and put on the list
    // for deletion.
    for (const int i : naoAtualizados)
        if (validacao_.pedidoVinculadoPorOutraImportacao(0, romaneio, pedidos[i].toDouble(),
                                                         importacao.codigoEmpresa, placa)) {
            tomados.append(pedidos[i]);
            ++contadorInconsistencias_;
        }
    // The link rows of orders another import took stay out of this return.
    database_.execute(QStringLiteral("DELETE FROM NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
                                     " WHERE ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR\n"
                                     "   AND SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS NUMERIC[]))"),
                      {{QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), importacao.idRetorno},
                       {QStringLiteral("PEDIDOS"), tomados}});
    // Counts updated rows, not orders asked for: 3 asked and 1 taken give 2.
    return atualizados.rowCount();
}
