#include "export/reserva_pedidos.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace {

// The host's database keeps an empty text as null: both read the same.
bool mesmoArquivo(const QVariant& a, const QVariant& b) {
    const QString textoA = a.isNull() ? QString() : a.toString();
    const QString textoB = b.isNull() ? QString() : b.toString();
    return textoA == textoB;
}

// A pending order had no booking. A sent one is as the list read it while its booking "E" still
// names the file the list showed (no booking and no file read the same).
bool comoLido(const ReservaPedidos::Pedido& pedido, const QList<int>& linhas, const db::Result& estado) {
    if (!pedido.arquivoLido)
        return linhas.isEmpty();
    bool enviado = false;
    for (const int linha : linhas) {
        if (estado.value(linha, QStringLiteral("SITUACAO_INTEGRACAO")).toString() != QStringLiteral("E"))
            continue;
        enviado = true;
        if (mesmoArquivo(estado.value(linha, QStringLiteral("NOME_ARQUIVO")), *pedido.arquivoLido))
            return true;
    }
    return !enviado && mesmoArquivo(QVariant(), *pedido.arquivoLido);
}

} // namespace

ReservaPedidos::ReservaPedidos(db::Database& database, double codigoEmpresa)
    : database_(database), codigoEmpresa_(codigoEmpresa) {}

ReservaPedidos::~ReservaPedidos() {
    if (!transacaoPropria_)
        return;
    try {
        database_.rollback();
    } catch (...) {
        // The connection is gone: the server has already dropped the transaction.
    }
}

QList<int> ReservaPedidos::reserva(const QList<Pedido>& pedidos) {
    reservados_.clear();
    anteriores_.clear();
    tomados_.clear();
    foraDaEmpresa_.clear();

    QList<qlonglong> numeros;
    QVariantList todos;
    for (const Pedido& pedido : pedidos) {
        bool numero = false;
        const double valor = pedido.registro.numeroPedido.trimmed().toDouble(&numero);
        numeros << (numero ? std::llround(valor) : -1);
        if (numero)
            todos << double(std::llround(valor));
    }

    // Begun here, the transaction stays open while the files are written and ends with confirma or
    // desfaz: a process killed before then leaves nothing booked.
    transacaoPropria_ = database_.begin();
    std::optional<db::Savepoint> pontoSalvo;
    if (!transacaoPropria_)
        pontoSalvo.emplace(database_);
    try {
        return reservaNaTransacao(pedidos, numeros, todos, pontoSalvo);
    } catch (...) {
        if (transacaoPropria_) {
            transacaoPropria_ = false;
            database_.rollback();
        }
        throw;
    }
}

QList<int> ReservaPedidos::reservaNaTransacao(const QList<Pedido>& pedidos, const QList<qlonglong>& numeros,
                                              const QVariantList& todos,
                                              std::optional<db::Savepoint>& pontoSalvo) {
    const db::Params parametros{{QStringLiteral("PEDIDOS"), todos},
                                {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa_}};
    // In number order, so that two exports of overlapping lists never wait for each other crosswise.
    // Only orders the order file would carry: the company's, with items.
    const db::Result bloqueados = database_.query(QStringLiteral(R"(
SELECT P.SEQUENCIAL_PEDIDO
  FROM NORAX_VEN.PEDIDO P
 WHERE P.SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EXISTS (SELECT 1 FROM NORAX_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)
 ORDER BY P.SEQUENCIAL_PEDIDO
   FOR UPDATE OF P)"),
                                                  parametros, db::Database::Fetch::Whole);
    // A statement of its own after the locks: it sees what the export that held them committed.
    const db::Result estado =
        database_.query(QStringLiteral(R"(
SELECT ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO
  FROM NORAX_VEN.PEDIDO_INTEGRACAO
 WHERE SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))
 ORDER BY ID_PEDIDO_INTEGRACAO)"),
                        {{QStringLiteral("PEDIDOS"), todos}}, db::Database::Fetch::Whole);

    QSet<qlonglong> daEmpresa;
    for (int l = 0; l < bloqueados.rowCount(); ++l)
        daEmpresa.insert(std::llround(bloqueados.value(l, 0).toDouble()));
    QHash<qlonglong, QList<int>> linhasDo;
    for (int l = 0; l < estado.rowCount(); ++l)
        linhasDo[std::llround(estado.value(l, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble())] << l;

    QList<int> reservadas;
    QList<PedidoIntegracao> registros;
    QSet<qlonglong> vistos;
    for (int i = 0; i < pedidos.size(); ++i) {
        const qlonglong numero = numeros[i];
        if (vistos.contains(numero))
            continue; // an order the sent list shows once per file goes once
        vistos.insert(numero);
        if (!daEmpresa.contains(numero)) {
            foraDaEmpresa_ << numero;
            continue;
        }
        const QList<int> linhas = linhasDo.value(numero);
        if (!comoLido(pedidos[i], linhas, estado)) {
            tomados_ << numero;
            continue;
        }
        reservadas << i;
        registros << pedidos[i].registro;
        reservados_ << double(numero);
        for (const int linha : linhas)
            anteriores_.append({estado.value(linha, QStringLiteral("ID_PEDIDO_INTEGRACAO")),
                                estado.value(linha, QStringLiteral("SITUACAO_PEDIDO")),
                                estado.value(linha, QStringLiteral("SITUACAO_INTEGRACAO")),
                                estado.value(linha, QStringLiteral("NOME_ARQUIVO"))});
    }
    // Booked with no file until the order file is written.
    gravaPedidoIntegracao(database_, registros, QString());
    if (pontoSalvo)
        pontoSalvo->release();
    return reservadas;
}

void ReservaPedidos::confirma(const QString& arquivo) {
    if (reservados_.isEmpty()) {
        terminaTransacao();
        return;
    }
    database_.execute(QStringLiteral("UPDATE NORAX_VEN.PEDIDO_INTEGRACAO SET NOME_ARQUIVO = :NOME_ARQUIVO "
                                     "WHERE SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))"),
                      {{QStringLiteral("NOME_ARQUIVO"), arquivo.isEmpty() ? QVariant() : QVariant(arquivo)},
                       {QStringLiteral("PEDIDOS"), reservados_}});
    terminaTransacao();
    reservados_.clear();
    anteriores_.clear();
}

void ReservaPedidos::desfaz() {
    if (reservados_.isEmpty()) {
        terminaTransacao();
        return;
    }
    try {
        restaura();
    } catch (...) {
        // A transaction a failed statement left unusable is dropped whole, the booking with it.
        if (transacaoPropria_) {
            transacaoPropria_ = false;
            database_.rollback();
        }
        reservados_.clear();
        anteriores_.clear();
        throw;
    }
    terminaTransacao();
    reservados_.clear();
    anteriores_.clear();
}

void ReservaPedidos::terminaTransacao() {
    if (!transacaoPropria_)
        return;
    transacaoPropria_ = false;
    database_.commit();
}

void ReservaPedidos::restaura() {
    QVariantList ids, situacoesPedido, situacoesIntegracao, arquivos;
    for (const Anterior& anterior : std::as_const(anteriores_)) {
        ids << anterior.id;
        situacoesPedido << anterior.situacaoPedido;
        situacoesIntegracao << anterior.situacaoIntegracao;
        arquivos << anterior.nomeArquivo;
    }
    const db::Params parametros{{QStringLiteral("IDS"), ids},
                                {QStringLiteral("SITUACOES_PEDIDO"), situacoesPedido},
                                {QStringLiteral("SITUACOES_INTEGRACAO"), situacoesIntegracao},
                                {QStringLiteral("ARQUIVOS"), arquivos}};
    // The rows the booking inserted go; those it updated get their values back.
    database_.execute(QStringLiteral(R"(
DELETE FROM NORAX_VEN.PEDIDO_INTEGRACAO
 WHERE SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS NUMERIC[]))
   AND ID_PEDIDO_INTEGRACAO <> ALL(CAST(:IDS AS NUMERIC[])))"),
                      {{QStringLiteral("PEDIDOS"), reservados_}, {QStringLiteral("IDS"), ids}});
    if (!ids.isEmpty())
        database_.execute(QStringLiteral(R"(
UPDATE NORAX_VEN.PEDIDO_INTEGRACAO PI
   SET SITUACAO_PEDIDO = A.SITUACAO_PEDIDO,
       SITUACAO_INTEGRACAO = A.SITUACAO_INTEGRACAO,
       NOME_ARQUIVO = A.NOME_ARQUIVO
  FROM unnest(CAST(:IDS AS NUMERIC[]), CAST(:SITUACOES_PEDIDO AS VARCHAR[]),
              CAST(:SITUACOES_INTEGRACAO AS VARCHAR[]), CAST(:ARQUIVOS AS VARCHAR[]))
       AS A(ID, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)
 WHERE PI.ID_PEDIDO_INTEGRACAO = A.ID)"),
                          parametros);
}
