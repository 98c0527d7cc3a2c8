/*
 * Checks the orders and plates of an imported route against the database and records each failure.
 * iniciaImportacao comes first; carregaPedidos may then read many orders at once into pedidos_,
 * and the checks answer from there or fall back on a query per order. A failed check goes through
 * falha, which deletes the order's old rows and records a new one, in memory for file importers or
 * in the table for Visilog, with its id in key list 1. The load number read on the way is kept for
 * the condition of the caller's update, whose row count pedidoVinculadoPorOutraImportacao then
 * judges.
 */
#include "import/validacao_pedidos.h"

#include "host/clausula_in.h"
#include "host/database_helpers.h"
#include "import/bloqueio_pedidos.h"
#include "platform/format_settings.h"

#include <unordered_set>

namespace {

const QString SequenciaInconsistencia = QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON");

db::Params pedidoDaEmpresa(double pedido, double codigo_empresa) {
    return {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
            {QStringLiteral("CODIGO_EMPRESA"), codigo_empresa}};
}

// An empty plate matches no vehicle, as a null one would.
QString sqlVeiculo(Roteirizador roteirizador) {
    QString comparacao;
    // Both sides of the comparison get the same treatment. Roadnet and Visilog drop dashes and
    // spaces, so ABC-1234, ABC 1234 and ABC1234 are one plate. PathFind turns a dash into a space
    // instead, so ABC-1234 equals ABC 1234 but not ABC1234. None of them folds case.
    switch (roteirizador) {
    case Roteirizador::Roadnet:
        comparacao = QStringLiteral("REPLACE(REPLACE(TRIM(E.NUMERO_PLACA),'-', ''),' ','') = "
                                    "NULLIF(REPLACE(REPLACE(TRIM(:placa),'-', ''),' ',''), '')");
        break;
    case Roteirizador::Visilog:
        comparacao = QStringLiteral("REPLACE(REPLACE(E.NUMERO_PLACA,'-', ''),' ','') = "
                                    "NULLIF(REPLACE(REPLACE(:placa,'-', ''),' ',''), '')");
        break;
    case Roteirizador::PathFind:
        comparacao = QStringLiteral("REPLACE(TRIM(E.NUMERO_PLACA),'-', ' ') = "
                                    "NULLIF(REPLACE(TRIM(:placa),'-', ' '), '')");
        break;
    }
    // Ordered so that two active vehicles with one plate always give the same answer.
    return QStringLiteral("SELECT E.CODIGO_EQUIPAMENTO\n"
                          "  FROM NORAX_FRO.EQUIPAMENTO E\n"
                          " WHERE ") +
           comparacao +
           QStringLiteral("\n   AND E.ATIVO_INATIVO = 'A'\n"
                          " ORDER BY E.CODIGO_EQUIPAMENTO\n"
                          " LIMIT 1");
}

} // namespace

ValidacaoPedidos::ValidacaoPedidos(db::Database& database, Roteirizador roteirizador)
    : database_(database), roteirizador_(roteirizador) {}

void ValidacaoPedidos::iniciaImportacao() {
    // The key lists live in a database table, so ids left there by an earlier import would
    // otherwise be taken by releInconsistencias for rows of this one.
    LimpaClausulaIn(database_, ChaveImportacao::Inconsistencias);
    if (importacaoDeArquivo())
        LimpaClausulaIn(database_, ChaveImportacao::Romaneios);
    inconsistencias_.clear();
    pedidos_.clear();
    lidos_.clear();
    veiculos_.clear();
}

// Each call replaces the orders of the previous one and covers one company. Orders left out, or
// all of them when the list is empty, are still checked, by a query each.
void ValidacaoPedidos::carregaPedidos(const QList<double>& pedidos, double codigo_empresa) {
    pedidos_.clear();
    empresaCarregada_ = codigo_empresa;
    if (pedidos.isEmpty())
        return;
    // Repeated orders are dropped here, not by a DISTINCT in the query: the planner sizes a DISTINCT
    // at 200 rows whatever the list holds, and with that guess it probed the orders' key one by one
    // and spilled the de-duplication to disk, three times slower on 100,000 orders than joining the
    // list it can count.
    QVariantList numeros;
    numeros.reserve(pedidos.size());
    std::unordered_set<double> vistos;
    vistos.reserve(pedidos.size());
    for (const double pedido : pedidos)
        if (vistos.insert(pedido).second)
            numeros.append(pedido);
    bloqueiaPedidos(database_, numeros, codigo_empresa);
    // The same reads as the three checks: the order of the company, the existing load it is on, its
    // status.
    const db::Result linhas = database_.query(
        QStringLiteral(
            "SELECT U.PEDIDO, P.SEQUENCIAL_PEDIDO IS NOT NULL AS DA_EMPRESA, R.SEQUENCIAL_ROMANEIO,\n"
            "       coalesce(P.SITUACAO IN ('C','R'), false) AS CANCELADO, P.SEQUENCIAL_ROMANEIO AS LIDO\n"
            "  FROM unnest(CAST(:PEDIDOS AS NUMERIC[])) AS U(PEDIDO)\n"
            "  LEFT JOIN NORAX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = U.PEDIDO\n"
            "                              AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
            "  LEFT JOIN NORAX_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"),
        {{QStringLiteral("PEDIDOS"), numeros}, {QStringLiteral("CODIGO_EMPRESA"), codigo_empresa}});
    // The left joins give a row even for an order the company does not have: daEmpresa is then
    // false, both load values null and cancelado false. An order whose column holds 77, with no
    // such load in ROMANEIO, gets a null romaneio but a lido of 77.
    pedidos_.reserve(linhas.rowCount());
    for (int linha = 0; linha < linhas.rowCount(); ++linha) {
        SituacaoPedido situacao;
        situacao.daEmpresa = linhas.value(linha, 1).toBool();
        situacao.romaneio = linhas.value(linha, 2);
        situacao.cancelado = linhas.value(linha, 3).toBool();
        situacao.lido = linhas.value(linha, 4);
        pedidos_.insert_or_assign(linhas.value(linha, 0).toDouble(), situacao);
    }
}

// Only orders read by carregaPedidos need this; for the others pedidoTemRomaneio asks the database
// again and sees the link once the update has run on this connection.
void ValidacaoPedidos::marcaVinculado(double pedido, double romaneio) {
    const auto situacao = pedidos_.find(pedido);
    if (situacao != pedidos_.end())
        situacao->second.romaneio = romaneio;
    // What was read stays: a batched update runs after this and must still find it.
}

// Values from single queries take precedence over those of carregaPedidos. Null stands both for an
// order read without a load number and for one not read at all, so the checks must have run before
// an update binds this.
QVariant ValidacaoPedidos::romaneioLido(double pedido) const {
    const auto lido = lidos_.find(pedido);
    if (lido != lidos_.end())
        return lido->second;
    const auto situacao = pedidos_.find(pedido);
    return situacao == pedidos_.end() ? QVariant() : situacao->second.lido;
}

// Null means not loaded, which sends the caller to its own query; it does not mean that the order
// failed. The pointer leads into pedidos_ and is invalid after the next carregaPedidos or
// iniciaImportacao.
const ValidacaoPedidos::SituacaoPedido* ValidacaoPedidos::situacaoCarregada(double pedido,
                                                                            double codigo_empresa) const {
    // The flags were worked out for one company and say nothing about another: an order of company
    // 2 loaded under company 1 has daEmpresa false.
    if (codigo_empresa != empresaCarregada_)
        return nullptr;
    const auto situacao = pedidos_.find(pedido);
    return situacao == pedidos_.end() ? nullptr : &situacao->second;
}

// False means the order passes. A number that exists nowhere fails with the same text as an order
// of another company, since both show only as a missing row.
bool ValidacaoPedidos::pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa,
                                                  const QString& placa) {
    if (const SituacaoPedido* situacao = situacaoCarregada(pedido, codigo_empresa)) {
        if (situacao->daEmpresa)
            return false;
        return falha(romaneio, pedido, codigo_empresa, placa,
                     QStringLiteral("O pedido não é da empresa selecionada."));
    }
    const db::Result existe = database_.query(QStringLiteral("SELECT 1\n"
                                                             "  FROM NORAX_VEN.PEDIDO P\n"
                                                             " WHERE P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                                                             "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA"),
                                              pedidoDaEmpresa(pedido, codigo_empresa));
    if (!existe.isEmpty())
        return false;
    return falha(romaneio, pedido, codigo_empresa, placa,
                 QStringLiteral("O pedido não é da empresa selecionada."));
}

// Only a load that exists counts as a link: an order whose column holds a number with no row in
// ROMANEIO passes.
bool ValidacaoPedidos::pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa,
                                         const QString& placa) {
    // For a loaded order romaneio may also have been set by marcaVinculado, so an order repeated
    // in the answer fails the second time, naming the load this import gave it.
    if (const SituacaoPedido* situacao = situacaoCarregada(pedido, codigo_empresa)) {
        if (situacao->romaneio.isNull())
            return false;
        return falha(romaneio, pedido, codigo_empresa, placa,
                     QStringLiteral("O pedido já está vinculado ao romaneio ") +
                         formato::texto(situacao->romaneio) + u'.');
    }
    const db::Result vinculo = database_.query(
        QStringLiteral("SELECT R.SEQUENCIAL_ROMANEIO, P.SEQUENCIAL_ROMANEIO AS LIDO\n"
                       "  FROM NORAX_VEN.PEDIDO P\n"
                       "  LEFT JOIN NORAX_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
                       " WHERE P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                       "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA"),
        pedidoDaEmpresa(pedido, codigo_empresa));
    // Kept before the outcome is decided, and from the order's column rather than the join: with
    // 77 in the column and no load 77 the check passes, and the update must then look for 77, not
    // null.
    lidos_.insert_or_assign(pedido, vinculo.isEmpty() ? QVariant() : vinculo.value(0, 1));
    // No row means the order is not the company's, which is for pedidoNaoEhEmpresaCorrente to
    // report.
    if (vinculo.isEmpty() || vinculo.value(0, 0).isNull())
        return false;
    return falha(romaneio, pedido, codigo_empresa, placa,
                 QStringLiteral("O pedido já está vinculado ao romaneio ") +
                     formato::texto(vinculo.value(0, QStringLiteral("SEQUENCIAL_ROMANEIO"))) + u'.');
}

// A null status passes on both paths: coalesce makes it false in the loaded read, and IN does not
// select it in the query.
bool ValidacaoPedidos::pedidoCancelado(double romaneio, double pedido, double codigo_empresa,
                                       const QString& placa) {
    if (const SituacaoPedido* situacao = situacaoCarregada(pedido, codigo_empresa)) {
        if (!situacao->cancelado)
            return false;
        return falha(romaneio, pedido, codigo_empresa, placa,
                     QStringLiteral("O pedido está cancelado ou reprovado."));
    }
    const db::Result cancelado =
        database_.query(QStringLiteral("SELECT 1\n"
                                       "  FROM NORAX_VEN.PEDIDO P\n"
                                       " WHERE P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                                       "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA\n"
                                       "   AND P.SITUACAO IN ('C','R')"),
                        pedidoDaEmpresa(pedido, codigo_empresa));
    if (cancelado.isEmpty())
        return false;
    return falha(romaneio, pedido, codigo_empresa, placa,
                 QStringLiteral("O pedido está cancelado ou reprovado."));
}

// Written without IS NOT DISTINCT FROM so that it reads the same on the ERP's database.
const QString ValidacaoPedidos::ComRomaneioLido =
    QStringLiteral("   AND (SEQUENCIAL_ROMANEIO = :ROMANEIO_LIDO\n"
                   "        OR SEQUENCIAL_ROMANEIO IS NULL AND :ROMANEIO_LIDO IS NULL)");

bool ValidacaoPedidos::pedidoVinculadoPorOutraImportacao(qlonglong atualizados, double romaneio,
                                                         double pedido, double codigo_empresa,
                                                         const QString& placa) {
    // When the update ends with ComRomaneioLido, a changed row proves that the column still held
    // what the checks read.
    if (atualizados > 0)
        return false;
    // A statement of its own sees what the other import committed.
    const db::Result atual = database_.query(QStringLiteral("SELECT P.SEQUENCIAL_ROMANEIO\n"
                                                            "  FROM NORAX_VEN.PEDIDO P\n"
                                                            " WHERE P.SEQUENCIAL_PEDIDO=:SEQUENCIAL_PEDIDO\n"
                                                            "   AND P.CODIGO_EMPRESA=:CODIGO_EMPRESA"),
                                             pedidoDaEmpresa(pedido, codigo_empresa));
    // The order was deleted or left the company after the checks, so there is no load to name.
    if (atual.isEmpty())
        return falha(romaneio, pedido, codigo_empresa, placa,
                     QStringLiteral("O pedido não é da empresa selecionada."));
    return falha(romaneio, pedido, codigo_empresa, placa,
                 QStringLiteral("O pedido já está vinculado ao romaneio ") +
                     formato::texto(atual.value(0, QStringLiteral("SEQUENCIAL_ROMANEIO"))) + u'.');
}

bool ValidacaoPedidos::pedidoInconsistente(double romaneio, double pedido, double codigo_empresa,
                                           const QString& placa) {
    // The company check has to come first, because the other two pass an order the company does
    // not have. Stopping at the first failure also leaves one recorded reason per call.
    return pedidoNaoEhEmpresaCorrente(romaneio, pedido, codigo_empresa, placa) ||
           pedidoTemRomaneio(romaneio, pedido, codigo_empresa, placa) ||
           pedidoCancelado(romaneio, pedido, codigo_empresa, placa);
}

double ValidacaoPedidos::codigoVeiculo(double romaneio, double codigo_empresa, const QString& placa) {
    // One look-up per plate and import: its routes all get the same answer.
    auto conhecido = veiculos_.constFind(placa);
    // A plate with no vehicle is remembered as 0, so it too is queried once, yet each call still
    // records its own failure: an unknown plate on three loads costs one query and gives three
    // inconsistencies.
    if (conhecido == veiculos_.constEnd()) {
        const db::Result veiculo =
            database_.query(sqlVeiculo(roteirizador_), {{QStringLiteral("placa"), placa}});
        conhecido = veiculos_.insert(
            placa,
            veiculo.isEmpty() ? 0.0 : veiculo.value(0, QStringLiteral("CODIGO_EQUIPAMENTO")).toDouble());
    }
    if (*conhecido > 0)
        return *conhecido;
    // Order 0 marks a failure of the route. It is recorded directly and not through falha, whose
    // delete by order number would also remove the order 0 rows of other routes.
    registraInconsistencia(romaneio, 0, codigo_empresa, placa, QStringLiteral("Veículo não cadastrado."));
    return 0;
}

// The delete goes by order alone, whatever the company, load or import, and touches the table but
// not inconsistencias_. An order that fails twice in one Visilog import thus keeps only its last
// row; the first id stays in key list 1 but matches nothing when releInconsistencias reads the
// table.
void ValidacaoPedidos::limpaInconsistenciaPedido(double /*romaneio*/, double pedido) {
    database_.execute(QStringLiteral("DELETE FROM NORAX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS\n"
                                     " WHERE SEQUENCIAL_PEDIDO =:SEQUENCIAL_PEDIDO"),
                      {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
}

void ValidacaoPedidos::registraInconsistencia(double romaneio, double pedido, double codigo_empresa,
                                              const QString& placa, const QString& descricao) {
    Inconsistencia linha;
    linha.idInconsistencia = ProximoSequencial(database_, SequenciaInconsistencia);
    linha.sequencialRomaneio = romaneio;
    linha.sequencialPedido = pedido;
    linha.descricaoInconsistencia = descricao;
    linha.codigoEmpresa = codigo_empresa;
    linha.dataImportacao = DataHoraServidor(database_);
    linha.placa = placa;

    // For Visilog nothing is added to inconsistencias_, so inconsistencias() does not show the new
    // row until releInconsistencias has read the table.
    if (importacaoDeArquivo()) {
        inconsistencias_.append(linha);
    } else {
        database_.execute(
            QStringLiteral(
                "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS\n"
                "  (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, DESCRICAO_INCONSISTENCIA,\n"
                "   CODIGO_EMPRESA, DATA_IMPORTACAO, PLACA)\n"
                "VALUES\n"
                "  (:ID_INCONSISTENCIA, :SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO, "
                ":DESCRICAO_INCONSISTENCIA,\n"
                "   :CODIGO_EMPRESA, :DATA_IMPORTACAO, NULLIF(:PLACA, ''))"),
            {{QStringLiteral("ID_INCONSISTENCIA"), linha.idInconsistencia},
             {QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio},
             {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
             {QStringLiteral("DESCRICAO_INCONSISTENCIA"), descricao},
             {QStringLiteral("CODIGO_EMPRESA"), codigo_empresa},
             // Visilog keeps the day only.
             {QStringLiteral("DATA_IMPORTACAO"), linha.dataImportacao.date()},
             {QStringLiteral("PLACA"), placa}});
    }
    InsereClausulaIn(database_, ChaveImportacao::Inconsistencias, linha.idInconsistencia);
}

bool ValidacaoPedidos::falha(double romaneio, double pedido, double codigo_empresa, const QString& placa,
                             const QString& descricao) {
    // The delete comes first; afterwards it would remove the row just recorded for this order.
    limpaInconsistenciaPedido(romaneio, pedido);
    registraInconsistencia(romaneio, pedido, codigo_empresa, placa, descricao);
    return true;
}

// The key is written into the text because a DO block takes no bound parameters; it is an integer
// constant, so %1 becomes 2. Loads are adjusted one call at a time, and with key list 2 empty the
// loop does nothing. This class only clears that list, so the importer has to fill it beforehand.
void ValidacaoPedidos::AjustaOrdemPedidos() {
    database_.executeScript(
        QStringLiteral("DO $$\n"
                       "DECLARE\n"
                       "    reg record;\n"
                       "BEGIN\n"
                       "    FOR reg IN (SELECT NUMERO FROM NORAX.CLAUSULA_IN WHERE CHAVE = %1) LOOP\n"
                       "        CALL norax_ven.pkg_romaneio_ajusta_sequencia_pedidos(reg.numero);\n"
                       "    END LOOP;\n"
                       "END\n"
                       "$$")
            .arg(ChaveImportacao::Romaneios));
}

// Makes the rows of a Visilog import visible, since those go only to the table. For a file
// importer it would throw away the list held in memory, because registraInconsistencia stores none
// of its rows.
void ValidacaoPedidos::releInconsistencias() {
    const db::Result linhas = database_.query(
        QStringLiteral("SELECT R.ID_INCONSISTENCIA, R.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_PEDIDO,\n"
                       "       R.DESCRICAO_INCONSISTENCIA, R.CODIGO_EMPRESA, R.DATA_IMPORTACAO, R.PLACA\n"
                       "  FROM NORAX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS R\n"
                       " WHERE R.ID_INCONSISTENCIA IN (SELECT C.NUMERO FROM NORAX.CLAUSULA_IN C WHERE "
                       "C.CHAVE = :CHAVE)\n"
                       " ORDER BY R.SEQUENCIAL_PEDIDO"),
        {{QStringLiteral("CHAVE"), ChaveImportacao::Inconsistencias}});
    inconsistencias_.clear();
    for (int row = 0; row < linhas.rowCount(); ++row) {
        Inconsistencia linha;
        linha.idInconsistencia = linhas.value(row, QStringLiteral("ID_INCONSISTENCIA")).toDouble();
        linha.sequencialRomaneio = linhas.value(row, QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble();
        linha.sequencialPedido = linhas.value(row, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        linha.descricaoInconsistencia =
            linhas.value(row, QStringLiteral("DESCRICAO_INCONSISTENCIA")).toString();
        linha.codigoEmpresa = linhas.value(row, QStringLiteral("CODIGO_EMPRESA")).toDouble();
        linha.dataImportacao = linhas.value(row, QStringLiteral("DATA_IMPORTACAO")).toDateTime();
        linha.placa = linhas.value(row, QStringLiteral("PLACA")).toString();
        inconsistencias_.append(linha);
    }
}
