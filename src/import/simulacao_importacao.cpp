/*
 * Runs an importer for real, collects what it did and said, and then undoes its database work.
 * simulaImportacao redirects the user messages, opens a transaction or savepoint, calls the
 * importer's callback and reads the loads the callback names while their rows still exist. Leaving
 * the block rolls back and restores the earlier UserInteraction, also when the callback throws.
 * The two load queries at the end are meant to be called from within the callback, since after the
 * rollback there is nothing left for them to find.
 */
#include "import/simulacao_importacao.h"

#include "console/pedidos_queries.h"

#include <QHash>
#include <optional>

namespace {

// Holds back the import's messages; what asks the user something still asks.
class InteracaoRetida : public UserInteraction {
public:
    // The interaction in force is remembered before this object takes its place, because the
    // initialisers run before the body. Both references must outlive the object.
    explicit InteracaoRetida(QList<MensagemSimulada>& mensagens)
        : anterior_(userInteraction()), mensagens_(mensagens) {
        setUserInteraction(this);
    }
    // Puts the earlier interaction back. Nested instances have to end in reverse order, as scopes
    // do, or an object already destroyed would be put back in force.
    ~InteracaoRetida() override { setUserInteraction(&anterior_); }
    // A copy would restore the earlier interaction when it died, while the original was still
    // meant to collect messages.
    InteracaoRetida(const InteracaoRetida&) = delete;
    InteracaoRetida& operator=(const InteracaoRetida&) = delete;

    // Returns at once, so no message box stops the run; the title is dropped and the kind kept, as
    // the final filter in simulaImportacao needs it.
    void message(Kind kind, const QString&, const QString& text) override { mensagens_.append({kind, text}); }
    // The answer steers what the import does next, so it has to come from the user and cannot be
    // held back like a message.
    bool confirm(const QString& title, const QString& text) override {
        return anterior_.confirm(title, text);
    }
    QString openFileName(const QString& title, const QString& filter, const QString& directory) override {
        return anterior_.openFileName(title, filter, directory);
    }
    QString saveFileName(const QString& title, const QString& filter, const QString& directory) override {
        return anterior_.saveFileName(title, filter, directory);
    }
    int showModal(QWidget* window) override { return anterior_.showModal(window); }

private:
    UserInteraction& anterior_;
    QList<MensagemSimulada>& mensagens_;
};

// The simulation's own transaction, or a savepoint of the caller's; always undone.
class TransacaoSimulacao {
public:
    // When begin() returns false this object did not open the transaction, and a savepoint is set
    // so that the undo takes back only the import's work and not what the caller did before.
    explicit TransacaoSimulacao(db::Database& database) : database_(database), propria_(database.begin()) {
        if (!propria_)
            savepoint_.emplace(database);
    }
    // No exception may leave here: during the unwinding of an importer's error it would end the
    // program. The inTransaction() check skips the rollback when the import has already ended the
    // transaction itself.
    ~TransacaoSimulacao() {
        try {
            if (savepoint_)
                savepoint_->rollback();
            else if (propria_ && database_.inTransaction())
                database_.rollback();
        } catch (...) {
            // A lost connection has dropped the transaction with everything in it.
        }
    }
    TransacaoSimulacao(const TransacaoSimulacao&) = delete;
    TransacaoSimulacao& operator=(const TransacaoSimulacao&) = delete;

private:
    db::Database& database_;
    // True when the transaction was opened here; savepoint_ then stays empty, so the destructor
    // has exactly one thing to undo.
    bool propria_;
    std::optional<db::Savepoint> savepoint_;
};

// The LEFT JOINs keep a load that has no vehicle, owner or carrier. An empty plate counts as
// missing and gives way to the vehicle's. The toll is summed in a subquery so that several expense
// items do not multiply the load's row, and it is NULL when there are none.
const QString qryRomaneiosSimulados = QStringLiteral(R"SQL(
SELECT r.sequencial_romaneio,
       coalesce(nullif(r.placa_veiculo, ''), e.numero_placa) AS placa,
       r.codigo_veiculo,
       coalesce(t.razao_social, pr.descricao) AS transportadora,
       (SELECT sum(i.valor_despesa)
          FROM norax_fro.lancamento_despesa d
          JOIN norax_fro.item_lancamento_despesa i ON i.sequencial_controle = d.sequencial_controle
         WHERE d.sequencial_romaneio = r.sequencial_romaneio) AS despesa_pedagio
  FROM norax_ven.romaneio r
  LEFT JOIN norax_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN norax_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario
  LEFT JOIN norax_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora
 WHERE r.sequencial_romaneio = ANY (CAST(:ROMANEIOS AS numeric[]))
 ORDER BY r.sequencial_romaneio
)SQL");

// The loading order of an order that has none of its own is the one its link row got (Ravex).
const QString qryPedidosSimulados = QStringLiteral(R"SQL(
SELECT sel.sequencial_romaneio,
       sel.sequencial_pedido,
       sel.ordem_entrega,
       sel.ordem_carregamento,
       sel.razao_social,
       coalesce(tot.total_peso, 0) AS total_peso,
       coalesce(tot.total_qtde, 0) AS total_qtde
  FROM (SELECT p.sequencial_romaneio,
               p.sequencial_pedido,
               p.ordem_entrega,
               coalesce(p.ordem_carregamento,
                        (SELECT rp.ordem_carregamento
                           FROM norax_ven.retorno_roteirizador_pedido rp
                          WHERE rp.sequencial_pedido = p.sequencial_pedido
                          ORDER BY rp.id_retorno_roteirizador_pedido DESC
                          LIMIT 1)) AS ordem_carregamento,
               c.razao_social
          FROM norax_ven.pedido p
          LEFT JOIN norax_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
         WHERE p.sequencial_romaneio = ANY (CAST(:ROMANEIOS AS numeric[]))) sel
)SQL") + consultas::totaisItensPedido +
                                    QStringLiteral(R"SQL(
 ORDER BY sel.sequencial_romaneio, sel.ordem_entrega NULLS LAST, sel.ordem_carregamento NULLS LAST,
          sel.sequencial_pedido
)SQL");

// Reads the orders first, because the count, weight and volumes of each load are added up from
// them and then joined to the load rows by number.
void leRomaneios(db::Database& database, const QList<double>& numeros, ResultadoSimulacao& resultado) {
    QVariantList lista;
    for (double numero : numeros)
        lista.append(numero);
    // One array serves both queries. A number whose load no longer exists simply matches no row.
    const db::Params romaneios{{QStringLiteral("ROMANEIOS"), lista}};

    const db::Result pedidos = database.query(qryPedidosSimulados, romaneios);
    QHash<double, RomaneioSimulado> totais;
    double anterior = -1;
    int sequencia = 0;
    for (int r = 0; r < pedidos.rowCount(); ++r) {
        PedidoSimulado pedido;
        pedido.romaneio = pedidos.value(r, QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble();
        // Relies on the query's ordering by load: a changed number starts a new count, so rows of
        // loads 5, 5, 8 get positions 1, 2, 1.
        sequencia = pedido.romaneio == anterior ? sequencia + 1 : 1;
        anterior = pedido.romaneio;
        pedido.sequencia = sequencia;
        pedido.pedido = pedidos.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        pedido.ordemEntrega = pedidos.value(r, QStringLiteral("ORDEM_ENTREGA"));
        pedido.ordemCarregamento = pedidos.value(r, QStringLiteral("ORDEM_CARREGAMENTO"));
        pedido.cliente = pedidos.value(r, QStringLiteral("RAZAO_SOCIAL")).toString();
        pedido.peso = pedidos.value(r, QStringLiteral("TOTAL_PESO")).toDouble();
        pedido.volumes = pedidos.value(r, QStringLiteral("TOTAL_QTDE")).toDouble();
        // The first order of a load creates its entry with zero totals. The reference is used
        // within this pass only, as a later insertion may move the entries.
        RomaneioSimulado& total = totais[pedido.romaneio];
        ++total.pedidos;
        total.peso += pedido.peso;
        total.volumes += pedido.volumes;
        resultado.pedidos.append(pedido);
    }

    const db::Result linhas = database.query(qryRomaneiosSimulados, romaneios);
    for (int r = 0; r < linhas.rowCount(); ++r) {
        // A load without orders has no entry, and value() then gives a default one with zero
        // totals.
        RomaneioSimulado romaneio =
            totais.value(linhas.value(r, QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble());
        // The entries in `totais` hold sums only, so the load number is filled in here with the
        // other columns.
        romaneio.romaneio = linhas.value(r, QStringLiteral("SEQUENCIAL_ROMANEIO")).toDouble();
        romaneio.placa = linhas.value(r, QStringLiteral("PLACA")).toString();
        romaneio.codigoVeiculo = linhas.value(r, QStringLiteral("CODIGO_VEICULO"));
        romaneio.transportadora = linhas.value(r, QStringLiteral("TRANSPORTADORA")).toString();
        // Kept as a QVariant so that a trip without a toll expense stays null and is not shown as
        // 0.
        romaneio.despesaPedagio = linhas.value(r, QStringLiteral("DESPESA_PEDAGIO"));
        resultado.romaneios.append(romaneio);
    }
}

// Takes the first column by position and keeps the query's order, so a query used with it must
// select the load number first.
QList<double> numeros(const db::Result& linhas) {
    QList<double> lista;
    for (int r = 0; r < linhas.rowCount(); ++r)
        lista.append(linhas.value(r, 0).toDouble());
    return lista;
}

} // namespace

// Builds the sentence from the lists' sizes: 2 loads, 9 orders and 1 refusal give "criaria 2
// romaneio(s) com 9 pedido(s) e recusaria 1 inconsistência(s), listada(s)".
QString ResultadoSimulacao::resumo() const {
    // Comes before any counting, since a failed import may still have loads and orders in the
    // lists.
    if (situacao == Falharia)
        return QStringLiteral("Simulação: a importação não seria concluída. Nada foi gravado.");
    QString texto = romaneios.isEmpty()
                        ? QStringLiteral("Simulação: a importação não criaria nenhum romaneio")
                        : QStringLiteral("Simulação: a importação criaria %1 romaneio(s) com "
                                         "%2 pedido(s)")
                              .arg(romaneios.size())
                              .arg(pedidos.size());
    if (!recusados.isEmpty())
        texto += QStringLiteral(" e recusaria %1 inconsistência(s), listada(s)").arg(recusados.size());
    return texto + QStringLiteral(". Nada foi gravado.");
}

ResultadoSimulacao simulaImportacao(db::Database& database,
                                    const std::function<DesfechoImportacao()>& importa) {
    // Declared outside the block because `interacao` writes into its message list until the block
    // ends.
    ResultadoSimulacao resultado;
    {
        // The order of these two declarations matters: the transaction is destroyed first, so the
        // rollback happens while messages are still being held back.
        InteracaoRetida interacao(resultado.mensagens);
        TransacaoSimulacao transacao(database);
        // Outside the try below, so an error raised by the importer passes through both
        // destructors and on to the caller.
        const DesfechoImportacao desfecho = importa();
        resultado.situacao = desfecho.situacao;
        resultado.recusados = desfecho.recusados;
        if (!desfecho.romaneios.isEmpty()) {
            // A database error while reading the loads becomes a failed simulation with its text
            // among the messages, instead of reaching the caller as an exception.
            try {
                leRomaneios(database, desfecho.romaneios, resultado);
            } catch (const db::DatabaseError& erro) {
                resultado.situacao = ResultadoSimulacao::Falharia;
                resultado.mensagens.append({UserInteraction::Kind::Error, erro.text()});
            }
        }
    }
    // The import's word of success would claim what did not happen; its warnings and errors stay.
    if (resultado.situacao != ResultadoSimulacao::Falharia)
        resultado.mensagens.removeIf(
            [](const MensagemSimulada& m) { return m.tipo == UserInteraction::Kind::Information; });
    return resultado;
}

// The CHAVE filter leaves out numbers listed under other keys. The table is read as the importer
// left it, so this belongs after the import has run.
QList<double> romaneiosDaImportacaoArquivo(db::Database& database) {
    return numeros(database.query(QStringLiteral("SELECT C.NUMERO FROM NORAX.CLAUSULA_IN C\n"
                                                 " WHERE C.CHAVE = :CHAVE\n"
                                                 " ORDER BY C.NUMERO"),
                                  {{QStringLiteral("CHAVE"), ChaveImportacao::Romaneios}}));
}

// currval is kept per session, so returns drawn by other users do not interfere; it raises an
// error if this session has not drawn from the sequence yet. DISTINCT is needed because several
// orders share a load.
QList<double> romaneiosDoUltimoRetorno(db::Database& database) {
    return numeros(database.query(
        QStringLiteral("SELECT DISTINCT P.SEQUENCIAL_ROMANEIO\n"
                       "  FROM NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP\n"
                       "  JOIN NORAX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = RP.SEQUENCIAL_PEDIDO\n"
                       " WHERE RP.ID_RETORNO_ROTEIRIZADOR = currval(CAST(:SEQUENCIA AS REGCLASS))\n"
                       "   AND P.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
                       " ORDER BY P.SEQUENCIAL_ROMANEIO"),
        {{QStringLiteral("SEQUENCIA"), QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR")}}));
}
