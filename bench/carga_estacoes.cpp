/*
 * Load test in which several processes export and import orders against one database at the same
 * time. The parent cuts a batch into shares, writes the return files and starts the stations as
 * child processes, which take their work from an environment variable. A station repeats rounds of
 * listing, exporting and importing its share, alone or racing a partner. The last station to
 * finish a round checks the database and undoes the round, with one row per share in
 * bench.carga_estado keeping a pair in step. Results return as text lines through a pipe and the
 * parent adds them up.
 */
#include "carga_estacoes.h"

#include "console/pedidos_queries.h"
#include "dados_bench.h"
#include "export/exportacao_remessa.h"
#include "import/importacao_pathfind.h"
#include "import/importacao_roadnet.h"
#include "platform/database_error.h"
#include "platform/progress.h"
#include "platform/user_interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Carries the encoded Estacao to the child process. A process that finds it set works as a
// station, see executaEstacaoDoAmbiente.
const char* const VariavelEstacao = "ROT_CARGA_ESTACAO";
// Prefix of the stations' session names. After the load the parent counts the sessions with this
// prefix to know when all of them have left the server.
const QString Aplicacao = QStringLiteral("rot_carga_estacao");
// What a station expects when its partner got there first.
const QString AvisoTomados = QStringLiteral(
    "Pedidos exportados por outra estação depois da consulta, deixados fora desta exportação: ");
// Start of the inconsistency that an import reports for an order its partner already linked.
// Compared as a prefix, since the number of the load follows it.
const QString JaVinculado = QStringLiteral("O pedido já está vinculado ao romaneio ");
// Compared as a whole text in importa, so it has to equal the message of the import letter for
// letter; otherwise an ordinary refusal would be counted as an error.
const QString ErroInconsistencias = QStringLiteral(
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");

// Wall clock, because the start and end moments are set by the parent and compared in other
// processes.
qint64 agoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Steady clock for durations: an adjustment of the system time during an operation does not
// distort the difference.
std::int64_t agoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The parent writes the file under this name and the stations read it by the same rule, so both
// sides have to use this function. Share 3 with pathfind set gives retorno_pathfind_fatia_3.txt.
QString arquivoRetorno(const QString& pasta, int fatia, bool pathfind) {
    return QDir(pasta).filePath(
        QStringLiteral("retorno_%1_fatia_%2.txt").arg(pathfind ? u"pathfind" : u"roadnet").arg(fatia));
}

// A share as the batch's table: its orders by position (a view of the harness's session).
QString tabelaFatia(int fatia) {
    return QStringLiteral("carga_fatia_%1").arg(fatia);
}

// The work of one station, handed over in the environment as "key=value" lines.
struct Estacao {
    QString banco, pasta;
    // A share has one or two members. With two, refusals caused by the partner are expected and
    // counted apart from the errors.
    int numero = 0, fatia = 0, membros = 1, empresa = 1;
    QDate inicio, fim;
    // Common start and planned end of the load, in milliseconds of agoraMs. The end is looked at
    // when a round closes, so a round under way is finished first.
    qint64 comecoMs = 0, fimMs = 0;

    // The keys have to match those read by decodifica, and a value must not contain a line break,
    // which is the separator there.
    QByteArray codifica() const {
        return QStringLiteral("banco=%1\npasta=%2\nnumero=%3\nfatia=%4\nmembros=%5\nempresa=%6\ninicio=%7\n"
                              "fim=%8\ncomeco=%9\nfimMs=%10")
            .arg(banco, pasta)
            .arg(numero)
            .arg(fatia)
            .arg(membros)
            .arg(empresa)
            .arg(inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate))
            .arg(comecoMs)
            .arg(fimMs)
            .toUtf8();
    }

    // A key that is absent leaves an empty text, which becomes 0 or an invalid date. The defaults
    // of the struct do not survive decoding: without its line, membros would be 0 and not 1.
    static Estacao decodifica(const QByteArray& texto) {
        QHash<QString, QString> valores;
        for (const QString& linha : QString::fromUtf8(texto).split(u'\n')) {
            // Cut at the first equals sign, as the connection string has its own: "banco=host=a
            // port=5" gives the key "banco" and the value "host=a port=5". Lines without a key are
            // dropped.
            const qsizetype igual = linha.indexOf(u'=');
            if (igual > 0)
                valores.insert(linha.left(igual), linha.mid(igual + 1));
        }
        Estacao e;
        e.banco = valores.value(QStringLiteral("banco"));
        e.pasta = valores.value(QStringLiteral("pasta"));
        e.numero = valores.value(QStringLiteral("numero")).toInt();
        e.fatia = valores.value(QStringLiteral("fatia")).toInt();
        e.membros = valores.value(QStringLiteral("membros")).toInt();
        e.empresa = valores.value(QStringLiteral("empresa")).toInt();
        e.inicio = QDate::fromString(valores.value(QStringLiteral("inicio")), Qt::ISODate);
        e.fim = QDate::fromString(valores.value(QStringLiteral("fim")), Qt::ISODate);
        e.comecoMs = valores.value(QStringLiteral("comeco")).toLongLong();
        e.fimMs = valores.value(QStringLiteral("fimMs")).toLongLong();
        return e;
    }
};

// Keeps every warning and error the operations show; answers Yes to their questions.
class Mensagens : public UserInteraction {
public:
    // Other kinds of message are let go. What is kept here is later judged by exporta and importa,
    // which clear the list before they start their operation.
    void message(Kind kind, const QString&, const QString& text) override {
        if (kind == Kind::Error || kind == Kind::Warning)
            textos << text;
    }
    bool confirm(const QString&, const QString&) override { return true; }
    // The remaining dialogs are answered at once with an empty name or 0, so that a station does
    // not stop to wait for a person.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int showModal(QWidget*) override { return 0; }

    QStringList textos;
};

// The order numbers of an order file of the export: 15 digits from the 44th character of each line.
QList<qlonglong> pedidosDoArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    // An unreadable file throws instead of giving an empty list; the exception reaches mede, which
    // counts it as an error of the export.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("não foi possível ler " + caminho.toStdString());
    QList<qlonglong> pedidos;
    for (const QByteArray& linha : arquivo.readAll().split('\n')) {
        if (linha.trimmed().isEmpty())
            continue;
        bool numero = false;
        // Positions count from zero, so 43 is the 44th byte. "000000000001234" gives 1234. A line
        // that is too short gives an empty text, which is no number and throws below.
        const qlonglong pedido = linha.mid(43, 15).trimmed().toLongLong(&numero);
        if (!numero)
            throw std::runtime_error("linha sem número de pedido em " + caminho.toStdString());
        pedidos << pedido;
    }
    return pedidos;
}

// The work of one station process over one database session. The operations share mensagens_, from
// which they learn what the export or import complained about, and geracao_, which has to stay
// equal to the share's round in the database.
class TrabalhoEstacao {
public:
    explicit TrabalhoEstacao(const Estacao& estacao) : e_(estacao) {}

    ResultadoCarga executa();

private:
    // Counts every error but keeps the text of the first ten, so a fault repeated in each round
    // does not flood the result.
    void erro(const QString& texto) {
        ++r_.erros;
        if (r_.falhas.size() < 10)
            r_.falhas << QStringLiteral("estação %1: %2").arg(e_.numero).arg(texto);
    }
    // Runs one operation, timed into `operacao`; an exception is an error (a deadlock counted too).
    template <typename F> bool mede(OperacaoCarga* operacao, const QString& nome, F&& f) {
        // The time is added further down, after f returned, so a failed operation adds neither to
        // the count nor to the nanoseconds. With a null `operacao` nothing is timed here: exporta,
        // importa and fechaRodada take their own times around a narrower part.
        const std::int64_t antes = agoraNs();
        try {
            f();
        } catch (const db::DatabaseError& falha) {
            // 40P01 is PostgreSQL's code for a detected deadlock, of which this session was the
            // victim. It raises both the deadlock count and the error count.
            if (falha.sqlState() == QStringLiteral("40P01"))
                ++r_.deadlocks;
            erro(nome + QStringLiteral(": ") + falha.text());
            descarta();
            return false;
        } catch (const std::exception& falha) {
            erro(nome + QStringLiteral(": ") + QString::fromUtf8(falha.what()));
            descarta();
            return false;
        }
        if (operacao) {
            ++operacao->vezes;
            operacao->nanos += double(agoraNs() - antes);
        }
        return true;
    }
    // Ends a transaction the failed operation left open, since PostgreSQL refuses further commands
    // in an aborted one and the next step uses the same session. A failure of the rollback is
    // swallowed, as the original error is already recorded.
    void descarta() {
        try {
            if (database_.inTransaction())
                database_.rollback();
        } catch (...) {
        }
    }

    void lista();
    void exporta();
    void importa();
    // The station's part of the round is done; the last of the share's stations checks and puts the
    // share back. False when the load is over.
    bool fechaRodada();
    // Has to run inside the transaction of fechaRodada, with the share's state row locked, so that
    // check, undo and the step to the next round take effect together.
    void confereEDesfaz(const QVariantList& pedidos, bool encerra);

    Estacao e_;
    ResultadoCarga r_;
    db::Database database_;
    DadosBench dados_;
    Mensagens mensagens_;
    NoProgress progresso_;
    // Row of company parameters used by export and import, with the output folder replaced by the
    // station's own in executa.
    db::Result parametros_;
    // Order numbers of the whole share, loaded once; the share does not change during the load.
    QVariantList fatia_;
    // Current round of the share. It selects the format of the return file and marks the rows in
    // bench.carga_envio.
    int geracao_ = 0;
};

// Prepares everything that should not be measured, waits for the common start and then runs rounds
// until fechaRodada says the load is over. An exception during the preparation leaves the method
// and is turned into a result by executaEstacaoDoAmbiente.
ResultadoCarga TrabalhoEstacao::executa() {
    database_.open(e_.banco + QStringLiteral(" application_name=%1_%2").arg(Aplicacao).arg(e_.numero));
    database_.executeScript(
        QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(%1);")
            .arg(e_.empresa));
    // Set before the operations run, so that their messages land in mensagens_ and their questions
    // are answered without a person.
    setUserInteraction(&mensagens_);
    dados_ = leDadosBench(database_);
    parametros_ = consultas::abreParametros(database_, e_.empresa);
    if (parametros_.isEmpty())
        throw std::runtime_error("a empresa não tem parâmetros");
    const QString pasta = QDir(e_.pasta).filePath(QStringLiteral("estacao_%1").arg(e_.numero));
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    // Each station needs a folder of its own: exporta empties it before every export and would
    // otherwise delete files its partner is still writing or reading.
    parametros_.setValue(0, QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP"), pasta);
    const db::Result fatia = database_.query(
        QStringLiteral(
            "SELECT sequencial_pedido FROM bench.carga_fatia WHERE fatia = :F ORDER BY sequencial_pedido"),
        {{QStringLiteral("F"), e_.fatia}});
    for (int i = 0; i < fatia.rowCount(); ++i)
        fatia_ << fatia.value(i, 0);
    // Taken from the database, where executaCarga created the row with round 0, so that both
    // stations of a pair start from the same number.
    geracao_ = database_
                   .query(QStringLiteral("SELECT geracao FROM bench.carga_estado WHERE fatia = :F"),
                          {{QStringLiteral("F"), e_.fatia}})
                   .value(0, 0)
                   .toInt();

    // A station that is ready early waits here; one that is ready after the start moment goes
    // straight on.
    while (agoraMs() < e_.comecoMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The results of mede are ignored on purpose: even if the export or import failed, the round
    // has to be closed, because a partner may be waiting for it and the share has to be put back.
    for (bool continua = true; continua;) {
        mede(&r_.lista, QStringLiteral("lista"), [&] { lista(); });
        mede(nullptr, QStringLiteral("exportação"), [&] { exporta(); });
        mede(nullptr, QStringLiteral("importação"), [&] { importa(); });
        ++r_.ciclos;
        continua = fechaRodada();
    }
    // Runs from the common start to the end of the last round, so it is usually longer than the
    // planned time.
    r_.segundos = double(agoraMs() - e_.comecoMs) / 1000.0;
    // mensagens_ dies with this object, so the pointer to it is withdrawn first.
    setUserInteraction(nullptr);
    return r_;
}

void TrabalhoEstacao::lista() {
    // Reads the pending orders of the configured period. A wrong number of rows is recorded as an
    // error, though the query still counts as a timed listing.
    const db::Result pendentes = consultas::abrePedidosPendentes(database_, e_.empresa, e_.inicio, e_.fim);
    // The load touches no order of the period: the list is the same every time.
    if (pendentes.rowCount() != dados_.prontosEmpresa1)
        erro(QStringLiteral("a lista de pendentes tem %1 linhas; esperadas %2")
                 .arg(pendentes.rowCount())
                 .arg(dados_.prontosEmpresa1));
}

// Exports what is still unbooked in the share and accounts for every order listed: it must be
// either in a file or named in the warning about orders taken by another station. The numbers
// found in the files are stored for the check at the end of the round.
void TrabalhoEstacao::exporta() {
    // The share as a pending list shows it: the orders no export booked yet, all ticked.
    const db::Result linhas = database_.query(
        QStringLiteral("SELECT 1 AS selecionado, p.sequencial_pedido, p.situacao\n"
                       "  FROM bench.carga_fatia f JOIN norax_ven.pedido p ON p.sequencial_pedido = "
                       "f.sequencial_pedido\n"
                       " WHERE f.fatia = :F\n"
                       "   AND NOT EXISTS (SELECT 1 FROM norax_ven.pedido_integracao i\n"
                       "                    WHERE i.sequencial_pedido = p.sequencial_pedido)\n"
                       " ORDER BY f.posicao"),
        {{QStringLiteral("F"), e_.fatia}});
    // A lone station has nobody who could have booked its orders, so an empty list means the last
    // round was not undone. In a pair it means the partner was faster, and the whole share counts
    // as refused without an export being timed.
    if (linhas.isEmpty()) {
        if (e_.membros == 1)
            erro(QStringLiteral("a fatia não tem pedidos pendentes"));
        else
            r_.recusasEnvio += fatia_.size(); // the partner booked them before this list was read
        return;
    }
    // In a pair a shorter list is normal, because the partner's bookings may already be visible in
    // part.
    if (e_.membros == 1 && linhas.rowCount() != fatia_.size())
        erro(QStringLiteral("a lista da fatia tem %1 pedidos; esperados %2")
                 .arg(linhas.rowCount())
                 .arg(fatia_.size()));
    const QString pasta = parametros_.value(0, QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).toString();
    // Clears the files of the previous round, so the folder holds the output of this export alone.
    for (const QString& nome : QDir(pasta).entryList(QDir::Files))
        QFile::remove(QDir(pasta).filePath(nome));
    // Row indexes in the order of the query, thus by position in the share: three rows give 0, 1,
    // 2.
    QList<int> ordem;
    for (int i = 0; i < linhas.rowCount(); ++i)
        ordem << i;
    mensagens_.textos.clear();

    // Just the export itself is timed; the query before and the reading of the files after it stay
    // outside.
    const std::int64_t antes = agoraNs();
    ExportacaoRemessa exportacao(database_, progresso_, parametros_);
    exportacao.geraArquivosRemessa(ListaPedidos{linhas, ordem});
    ++r_.exportacao.vezes;
    r_.exportacao.nanos += double(agoraNs() - antes);

    long long recusados = 0;
    for (const QString& texto : std::as_const(mensagens_.textos)) {
        // The refused orders follow the fixed text, separated by a comma and a space: "12, 15, 20"
        // counts as 3. For a lone station the same warning is an error, as no other station works
        // on its share.
        if (e_.membros > 1 && texto.startsWith(AvisoTomados))
            recusados += texto.mid(AvisoTomados.size()).split(QStringLiteral(", ")).size();
        else
            erro(QStringLiteral("exportação: ") + texto);
    }
    QList<qlonglong> enviados;
    // The numbers are taken from the order files and not from the list handed to the export, so an
    // order that was booked but never written shows up as missing.
    for (const QString& arquivo : exportacao.arquivosGerados())
        if (QFileInfo(arquivo).fileName().startsWith(QStringLiteral("REMESSA_PEDIDO")))
            enviados += pedidosDoArquivo(arquivo);
    r_.recusasEnvio += recusados;
    r_.pedidosEnviados += enviados.size();
    // With 100 orders listed and 40 refused, the files have to carry exactly 60. A difference
    // means an order was lost or written twice within this export.
    if (enviados.size() + recusados != linhas.rowCount())
        erro(QStringLiteral("a exportação enviou %1 e recusou %2 de %3 pedidos")
                 .arg(enviados.size())
                 .arg(recusados)
                 .arg(linhas.rowCount()));
    // What went out, as the files carry it: the round's check finds an order two files carried.
    QVariantList numeros;
    for (const qlonglong pedido : enviados)
        numeros << pedido;
    database_.execute(
        QStringLiteral("INSERT INTO bench.carga_envio (fatia, geracao, estacao, sequencial_pedido)\n"
                       "SELECT :F, :G, :E, unnest(CAST(:PEDIDOS AS NUMERIC[]))"),
        {{QStringLiteral("F"), e_.fatia},
         {QStringLiteral("G"), geracao_},
         {QStringLiteral("E"), e_.numero},
         {QStringLiteral("PEDIDOS"), numeros}});
}

// Imports the share's return file and sorts the outcome into three cases: linked, refused because
// the partner linked the orders first, or error.
void TrabalhoEstacao::importa() {
    // Both stations of a pair import the same answer in a round: Roadnet and PathFind in turn.
    const bool pathfind = geracao_ % 2 == 1;
    const QString arquivo = arquivoRetorno(e_.pasta, e_.fatia, pathfind);
    const QVariant fretePadrao = parametros_.value(0, QStringLiteral("FRETE_PADRAO"));
    mensagens_.textos.clear();

    // The timed part includes building the importer and copying out its inconsistencies, for both
    // formats alike.
    const std::int64_t antes = agoraNs();
    double retorno = 0;
    QList<Inconsistencia> inconsistencias;
    if (pathfind) {
        ImportacaoPathFind importacao(database_, progresso_, fretePadrao);
        retorno = importacao.processaRetorno(arquivo, e_.empresa);
        inconsistencias = importacao.inconsistencias();
    } else {
        ImportacaoRoadnet importacao(database_, progresso_, fretePadrao);
        retorno = importacao.processaRetorno(arquivo, e_.empresa);
        inconsistencias = importacao.inconsistencias();
    }
    ++r_.importacao.vezes;
    r_.importacao.nanos += double(agoraNs() - antes);

    // The test for an empty list is needed because all_of is true for one, and a return of 0
    // without a stated reason must not pass as a refusal.
    const bool soVinculados = !inconsistencias.isEmpty() &&
                              std::all_of(inconsistencias.begin(), inconsistencias.end(), [](const auto& i) {
                                  return i.descricaoInconsistencia.startsWith(JaVinculado);
                              });
    // A positive result counts the whole share as linked; confereEDesfaz later verifies this order
    // by order. Warnings are unexpected here even though the import went through.
    if (retorno > 0) {
        r_.pedidosVinculados += fatia_.size();
        for (const QString& texto : std::as_const(mensagens_.textos))
            erro(QStringLiteral("importação: ") + texto);
    } else if (retorno == 0 && e_.membros > 1 && soVinculados) {
        // Expected when both stations import the same file: the later one finds the orders linked.
        // The general message that goes with it is skipped, and other texts are still errors.
        r_.recusasVinculo += inconsistencias.size();
        for (const QString& texto : std::as_const(mensagens_.textos))
            if (texto != ErroInconsistencias)
                erro(QStringLiteral("importação: ") + texto);
    } else {
        // Covers a negative result, a refusal in a share with one member, and inconsistencies of
        // another kind. The first of them is added to the text as a sample.
        erro(QStringLiteral("a importação %1 devolveu %2 (%3 inconsistências): %4")
                 .arg(pathfind ? u"PathFind" : u"Roadnet")
                 .arg(retorno)
                 .arg(inconsistencias.size())
                 .arg(mensagens_.textos.join(QStringLiteral(" | "))
                          .append(inconsistencias.isEmpty()
                                      ? QString()
                                      : QStringLiteral(" ") +
                                            inconsistencias.first().descricaoInconsistencia)));
    }
}

// Counts this station as done with the round. The last of the share checks and undoes it; the
// other one waits until the round number in the database changes.
bool TrabalhoEstacao::fechaRodada() {
    bool ultima = false, encerrada = false;
    // Up to three tries, since a deadlock or another database error here would leave the share
    // unrestored. Each failed try has already been counted by mede.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const bool fechou = mede(nullptr, QStringLiteral("fim da rodada"), [&] {
            db::Transaction transacao(database_);
            // The row lock makes the stations of a pair take turns. Without it both could read
            // prontas as 0, each take itself for the first, and both wait for a round that nobody
            // closes.
            const db::Result estado = database_.query(
                QStringLiteral("SELECT prontas, membros FROM bench.carga_estado WHERE fatia = :F FOR UPDATE"),
                {{QStringLiteral("F"), e_.fatia}});
            // A lone station has 0 + 1 >= 1 and is the last at once. In a pair the first has 0 + 1
            // >= 2, which is false, and raises prontas; the second then has 1 + 1 >= 2.
            ultima = estado.value(0, 0).toInt() + 1 >= estado.value(0, 1).toInt();
            if (ultima) {
                const std::int64_t antes = agoraNs();
                // Decided by the last station and stored in the state row, so that both members
                // stop after the same round. Two separate looks at the clock could leave one of
                // them waiting for a partner that has gone.
                encerrada = agoraMs() >= e_.fimMs;
                confereEDesfaz(fatia_, encerrada);
                transacao.commit();
                // Counted after the commit, so the time covers check, undo and commit, and a try
                // that failed adds nothing.
                ++r_.desfazer.vezes;
                r_.desfazer.nanos += double(agoraNs() - antes);
            } else {
                database_.execute(
                    QStringLiteral("UPDATE bench.carga_estado SET prontas = prontas + 1 WHERE fatia = :F"),
                    {{QStringLiteral("F"), e_.fatia}});
                transacao.commit();
            }
        });
        if (fechou)
            break;
        if (tentativa == 2)
            return false; // the partner is held at the time limit below
    }
    if (ultima) {
        // Follows the step confereEDesfaz made in the database. It is taken after the commit,
        // because a failed try has to repeat with the old round number.
        ++geracao_;
        return !encerrada;
    }
    // The partner finishes the round; a partner that stopped for good is an error.
    for (;;) {
        const db::Result estado = database_.query(
            QStringLiteral("SELECT geracao, encerrada FROM bench.carga_estado WHERE fatia = :F"),
            {{QStringLiteral("F"), e_.fatia}});
        // The round number and the end flag are written by one statement, so a changed number
        // guarantees that the flag read with it belongs to the round just closed.
        if (estado.value(0, 0).toInt() != geracao_) {
            geracao_ = estado.value(0, 0).toInt();
            return !estado.value(0, 1).toBool();
        }
        // Two minutes beyond the planned end, which leaves room for a slow last round before the
        // partner is given up.
        if (agoraMs() > e_.fimMs + 120000) {
            erro(QStringLiteral("a estação parceira não fechou a rodada"));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Checks that every order of the share was sent and linked once in this round, then removes what
// the round created and opens the next one. The maxima in `parametros` were read before the load's
// rounds; rows with higher numbers are treated as created by the load.
void TrabalhoEstacao::confereEDesfaz(const QVariantList& pedidos, bool encerra) {
    const db::Params parametros{{QStringLiteral("P"), pedidos},
                                {QStringLiteral("F"), e_.fatia},
                                {QStringLiteral("G"), geracao_},
                                {QStringLiteral("MAX_PI"), dados_.maxPedidoIntegracao},
                                {QStringLiteral("MAX_RP"), dados_.maxRetornoPedido},
                                {QStringLiteral("MAX_RET"), dados_.maxRetorno},
                                {QStringLiteral("MAX_ROM"), dados_.maxRomaneio}};
    // Every station of the share is past its round: no booking or import of it is under way. The
    // locks keep out anything that is not.
    database_.query(QStringLiteral("SELECT 1 FROM norax_ven.pedido WHERE sequencial_pedido = ANY(CAST(:P AS "
                                   "NUMERIC[])) ORDER BY sequencial_pedido FOR UPDATE"),
                    parametros);
    // One row with five counts of orders. The left joins keep orders without any record, whose
    // values are null: a comparison such as "> 1" then does not count them, while coalesce turns
    // them into 0 for the missing cases. If both stations of a pair wrote the same order, it has
    // two rows in carga_envio, so vezes is 2 and envios_duplos rises by one.
    const db::Result conferencia = database_.query(QStringLiteral(R"(
WITH fatia AS (SELECT unnest(CAST(:P AS NUMERIC[])) AS pedido),
     registros AS (SELECT sequencial_pedido AS pedido, count(*) AS enviados,
                          count(*) FILTER (WHERE NULLIF(nome_arquivo, '') IS NULL) AS sem_arquivo
                     FROM norax_ven.pedido_integracao
                    WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[])) AND situacao_integracao = 'E'
                    GROUP BY 1),
     arquivos AS (SELECT sequencial_pedido AS pedido, count(*) AS vezes FROM bench.carga_envio
                   WHERE fatia = :F AND geracao = :G GROUP BY 1),
     vinculos AS (SELECT sequencial_pedido AS pedido, count(DISTINCT id_retorno_roteirizador) AS vezes
                    FROM norax_ven.retorno_roteirizador_pedido
                   WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[])) AND id_retorno_roteirizador_pedido > :MAX_RP
                   GROUP BY 1)
SELECT count(*) FILTER (WHERE r.enviados > 1 OR a.vezes > 1) AS envios_duplos,
       count(*) FILTER (WHERE v.vezes > 1) AS vinculos_duplos,
       count(*) FILTER (WHERE coalesce(r.enviados, 0) = 0 OR coalesce(a.vezes, 0) = 0) AS sem_envio,
       count(*) FILTER (WHERE r.sem_arquivo > 0) AS sem_arquivo,
       count(*) FILTER (WHERE coalesce(v.vezes, 0) = 0 OR p.sequencial_romaneio IS NULL) AS sem_vinculo
  FROM fatia f
  JOIN norax_ven.pedido p ON p.sequencial_pedido = f.pedido
  LEFT JOIN registros r ON r.pedido = f.pedido
  LEFT JOIN arquivos a ON a.pedido = f.pedido
  LEFT JOIN vinculos v ON v.pedido = f.pedido)"),
                                                   parametros);
    // Duplicates have counters of their own in the result and are not added to the errors here.
    r_.enviosDuplos += conferencia.value(0, 0).toLongLong();
    r_.vinculosDuplos += conferencia.value(0, 1).toLongLong();
    // Every round each order of the share goes out once and into one load.
    const char* const perdas[] = {nullptr, nullptr, "sem envio", "reservados sem arquivo", "sem romaneio"};
    // The index is also the column of the query, which is why the first two entries of `perdas`
    // are null: they belong to the duplicates handled above.
    for (int c = 2; c < 5; ++c)
        if (const qlonglong n = conferencia.value(0, c).toLongLong())
            erro(QStringLiteral("rodada %1: %2 pedidos %3")
                     .arg(geracao_)
                     .arg(n)
                     .arg(QString::fromLatin1(perdas[c])));

    // The loads the share's orders went into, read before the orders let go of them.
    const db::Result romaneios = database_.query(
        QStringLiteral(
            "SELECT DISTINCT sequencial_romaneio FROM norax_ven.pedido\n"
            " WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[])) AND sequencial_romaneio > :MAX_ROM"),
        parametros);
    QVariantList cargas;
    for (int i = 0; i < romaneios.rowCount(); ++i)
        cargas << romaneios.value(i, 0);
    // One statement undoes the round. In PostgreSQL all parts of it see the data as it was at the
    // start, so `retornos` still finds the links that `vinculos` deletes, and the returns can be
    // removed by that list. The limits on the numbers keep rows from before the load.
    database_.execute(QStringLiteral(R"(
WITH retornos AS (SELECT DISTINCT id_retorno_roteirizador FROM norax_ven.retorno_roteirizador_pedido
                   WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[])) AND id_retorno_roteirizador_pedido > :MAX_RP),
     pedidos AS (UPDATE norax_ven.pedido
                    SET sequencial_romaneio = NULL, ordem_carregamento = NULL, ordem_entrega = NULL,
                        usuario_inclusao_romaneio = NULL, data_inclusao_romaneio = NULL,
                        rota_monitoramento_id = NULL, rota_monitoramento_codigo = NULL,
                        rota_monitoramento_poi = NULL
                  WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[])) AND sequencial_romaneio IS NOT NULL),
     vinculos AS (DELETE FROM norax_ven.retorno_roteirizador_pedido
                   WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[])) AND id_retorno_roteirizador_pedido > :MAX_RP),
     inconsistencias AS (DELETE FROM norax_ven.retorno_roteirizador_inconsis
                          WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[]))),
     registros AS (DELETE FROM norax_ven.pedido_integracao
                    WHERE sequencial_pedido = ANY(CAST(:P AS NUMERIC[])) AND id_pedido_integracao > :MAX_PI),
     envios AS (DELETE FROM bench.carga_envio WHERE fatia = :F AND geracao = :G)
DELETE FROM norax_ven.retorno_roteirizador
 WHERE id_retorno_roteirizador IN (SELECT id_retorno_roteirizador FROM retornos)
   AND id_retorno_roteirizador > :MAX_RET)"),
                      parametros);
    // Runs after the orders were detached above; `cargas` holds just loads numbered above the
    // maximum from before the load.
    database_.execute(
        QStringLiteral(
            "DELETE FROM norax_ven.romaneio WHERE sequencial_romaneio = ANY(CAST(:R AS NUMERIC[]))"),
        {{QStringLiteral("R"), cargas}});
    // Last step of the undo. The waiting partner sees the new number after the commit, when the
    // orders are already free for the next round.
    database_.execute(
        QStringLiteral("UPDATE bench.carga_estado SET geracao = geracao + 1, prontas = 0, encerrada = :FIM "
                       "WHERE fatia = :F"),
        {{QStringLiteral("F"), e_.fatia}, {QStringLiteral("FIM"), encerra}});
}

// A station's result on its standard output, one "carga:" line per value.
void escreveResultado(const ResultadoCarga& r) {
    // Two values per operation: how often it ran and its total nanoseconds without decimals.
    const auto operacao = [](const char* nome, const OperacaoCarga& o) {
        std::printf("carga:%s %lld %.0f\n", nome, o.vezes, o.nanos);
    };
    operacao("lista", r.lista);
    operacao("exportacao", r.exportacao);
    operacao("importacao", r.importacao);
    operacao("desfazer", r.desfazer);
    // These ten lines and the four above make the 14 fields that somaResultado expects. A line
    // added or removed here needs the same change there.
    std::printf(
        "carga:segundos %.3f\ncarga:ciclos %lld\ncarga:enviados %lld\ncarga:vinculados %lld\n"
        "carga:recusas_envio %lld\ncarga:recusas_vinculo %lld\ncarga:erros %lld\ncarga:deadlocks %lld\n"
        "carga:envios_duplos %lld\ncarga:vinculos_duplos %lld\n",
        r.segundos, r.ciclos, r.pedidosEnviados, r.pedidosVinculados, r.recusasEnvio, r.recusasVinculo,
        r.erros, r.deadlocks, r.enviosDuplos, r.vinculosDuplos);
    // A line break inside a message would split it into a second line that the parent ignores, so
    // it becomes a space.
    for (const QString& falha : r.falhas)
        std::printf("carga:falha %s\n", qPrintable(QString(falha).replace(u'\n', u' ')));
    std::fflush(stdout);
}

// Adds a station's lines to `total`; false when the result is not all there.
bool somaResultado(const QString& saida, ResultadoCarga& total) {
    int campos = 0;
    for (const QString& linha : saida.split(u'\n')) {
        // Other output of the process on the same stream is skipped.
        if (!linha.startsWith(QStringLiteral("carga:")))
            continue;
        const qsizetype espaco = linha.indexOf(u' ');
        // "carga:lista 12 3400000" has its first space at 11, so the key is the 5 characters from
        // 6, "lista", and the rest "12 3400000" holds count and nanoseconds.
        const QString chave = linha.mid(6, espaco - 6);
        const QString resto = linha.mid(espaco + 1);
        const QStringList valores = resto.split(u' ');
        const auto inteiro = [&] { return valores.value(0).toLongLong(); };
        std::map<QString, OperacaoCarga*> operacoes{{QStringLiteral("lista"), &total.lista},
                                                    {QStringLiteral("exportacao"), &total.exportacao},
                                                    {QStringLiteral("importacao"), &total.importacao},
                                                    {QStringLiteral("desfazer"), &total.desfazer}};
        std::map<QString, long long*> contadores{{QStringLiteral("ciclos"), &total.ciclos},
                                                 {QStringLiteral("enviados"), &total.pedidosEnviados},
                                                 {QStringLiteral("vinculados"), &total.pedidosVinculados},
                                                 {QStringLiteral("recusas_envio"), &total.recusasEnvio},
                                                 {QStringLiteral("recusas_vinculo"), &total.recusasVinculo},
                                                 {QStringLiteral("erros"), &total.erros},
                                                 {QStringLiteral("deadlocks"), &total.deadlocks},
                                                 {QStringLiteral("envios_duplos"), &total.enviosDuplos},
                                                 {QStringLiteral("vinculos_duplos"), &total.vinculosDuplos}};
        if (const auto o = operacoes.find(chave); o != operacoes.end()) {
            o->second->vezes += inteiro();
            o->second->nanos += valores.value(1).toDouble();
            ++campos;
        } else if (const auto c = contadores.find(chave); c != contadores.end()) {
            *c->second += inteiro();
            ++campos;
        } else if (chave == QStringLiteral("segundos")) {
            // The stations run side by side, so the load lasted as long as the slowest of them;
            // the sum would be meaningless.
            total.segundos = std::max(total.segundos, resto.toDouble());
            ++campos;
        } else if (chave == QStringLiteral("falha") && total.falhas.size() < 20) {
            // Once 20 texts are collected the others are dropped; the error count is not affected.
            total.falhas << resto;
        }
    }
    // Four operations, nine counters and the seconds make 14; failure texts are not counted.
    // Values are added while reading, so an incomplete result still leaves what it had in `total`.
    return campos == 14;
}

// A started station as the parent holds it. `saida` is the reading end of its pipe, closed by
// leTudo, and `pid` has to be collected with waitpid.
struct Filho {
    pid_t pid = -1;
    int saida = -1;
    int numero = 0;
};

// Starts the command as a new process with its standard output on a pipe. The command needs at
// least one element, and its first has to be a path, because execv does not search PATH.
Filho iniciaEstacao(const std::vector<std::string>& comando, const Estacao& estacao) {
    int canal[2];
    if (pipe(canal) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const QByteArray trabalho = estacao.codifica();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // The child writes its result lines to standard output as usual, and they arrive in the
        // pipe. Both original descriptors are closed, since the copy is enough.
        dup2(canal[1], STDOUT_FILENO);
        close(canal[0]);
        close(canal[1]);
        setenv(VariavelEstacao, trabalho.constData(), 1);
        std::vector<char*> argv;
        for (const std::string& a : comando)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::perror("execv");
        // Reached when execv failed. _exit leaves without running the parent's exit handlers or
        // flushing its copied buffers a second time, and the parent sees the status 127 as a
        // failed station.
        _exit(127);
    }
    // The parent has to give up its writing end; while it stays open, leTudo would not see the end
    // of the data and would wait forever.
    close(canal[1]);
    return {pid, canal[0], estacao.numero};
}

// Reads until the writing side is closed. A read interrupted by a signal is repeated; another
// error ends the reading, and somaResultado then notices missing fields.
QString leTudo(int descritor) {
    QByteArray saida;
    char bloco[4096];
    ssize_t lidos;
    while ((lidos = read(descritor, bloco, sizeof bloco)) > 0 || (lidos < 0 && errno == EINTR))
        if (lidos > 0)
            saida.append(bloco, lidos);
    close(descritor);
    return QString::fromUtf8(saida);
}

// First column of the first row as a number, meant for queries that return a single count.
qlonglong conta(db::Database& database, const QString& sql, const db::Params& parametros = {}) {
    return database.query(sql, parametros).value(0, 0).toLongLong();
}

qlonglong deadlocksDoServidor(db::Database& database) {
    // PostgreSQL may keep statistics already read for the rest of a transaction; clearing them
    // makes the next query fetch current values. The counter covers the whole database and not
    // just this session.
    database.query(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    return conta(database,
                 QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()"));
}

} // namespace

// Prepares the shares, runs all stations for the given time, gathers their results and finally
// checks that nothing of the load is left in the database. Invalid options and orders already in
// use throw before a station is started; later failures are reported in the result.
ResultadoCarga executaCarga(db::Database& database, const OpcoesCarga& opcoes,
                            const ComandoEstacao& comando) {
    const DadosBench dados = leDadosBench(database);
    // About half of the stations work in pairs, with at least one pair. Eight stations give 2
    // pairs and 4 lone ones, thus 6 shares; with 10 orders each, 60 orders of the batch are
    // needed.
    const int pares = std::max(1, opcoes.estacoes / 4);
    const int sozinhas = std::max(0, opcoes.estacoes - 2 * pares);
    const int fatias = sozinhas + pares;
    const int pedidos = fatias * opcoes.pedidosPorFatia;
    if (opcoes.estacoes < 2 || opcoes.pedidosPorFatia < 1 || opcoes.rotasPorFatia < 1 || pedidos > dados.lote)
        throw std::invalid_argument("carga: estações, pedidos por fatia ou lote insuficientes");

    database.executeScript(QStringLiteral(
        "DROP TABLE IF EXISTS bench.carga_fatia, bench.carga_estado, bench.carga_envio;\n"
        "CREATE TABLE bench.carga_fatia (fatia integer NOT NULL, posicao integer PRIMARY KEY,\n"
        "                                sequencial_pedido numeric(10) NOT NULL);\n"
        "CREATE TABLE bench.carga_estado (fatia integer PRIMARY KEY, membros integer NOT NULL,\n"
        "                                 geracao integer NOT NULL DEFAULT 0, prontas integer NOT NULL "
        "DEFAULT 0,\n"
        "                                 encerrada boolean NOT NULL DEFAULT false);\n"
        "CREATE TABLE bench.carga_envio (fatia integer NOT NULL, geracao integer NOT NULL, estacao integer "
        "NOT NULL,\n"
        "                                sequencial_pedido numeric(10) NOT NULL);"));
    // Positions count from 1, hence the subtraction: with 10 orders per share, position 10 gives 9
    // / 10 = 0 and position 11 gives 10 / 10 = 1 by integer division.
    database.execute(QStringLiteral("INSERT INTO bench.carga_fatia\n"
                                    "SELECT (posicao - 1) / :N, posicao, sequencial_pedido FROM bench.lote\n"
                                    " WHERE posicao <= :TOTAL"),
                     {{QStringLiteral("N"), opcoes.pedidosPorFatia}, {QStringLiteral("TOTAL"), pedidos}});
    for (int f = 0; f < fatias; ++f) {
        // Lone stations take the first shares and pairs the ones after them. The assignment of the
        // stations further down has to follow the same split.
        database.execute(QStringLiteral("INSERT INTO bench.carga_estado (fatia, membros) VALUES (:F, :M)"),
                         {{QStringLiteral("F"), f}, {QStringLiteral("M"), f < sozinhas ? 1 : 2}});
        // A temporary view exists in this session alone. It serves the writers of the return
        // files; the stations read bench.carga_fatia directly.
        database.executeScript(
            QStringLiteral("CREATE OR REPLACE TEMP VIEW %1 AS\n"
                           "SELECT posicao, sequencial_pedido FROM bench.carga_fatia WHERE fatia = %2")
                .arg(tabelaFatia(f))
                .arg(f));
    }
    // Orders of the load that are in a load or booked for export. Used twice: before the start it
    // must find none, and after the end it shows what was not undone.
    const QString sujos = QStringLiteral(
        "SELECT count(*) FROM bench.carga_fatia f JOIN norax_ven.pedido p USING (sequencial_pedido)\n"
        " WHERE p.sequencial_romaneio IS NOT NULL\n"
        "    OR EXISTS (SELECT 1 FROM norax_ven.pedido_integracao i WHERE i.sequencial_pedido = "
        "p.sequencial_pedido)");
    // The undo clears the load of every order in a share, whatever its number, so orders that
    // already had one would lose it.
    if (conta(database, sujos) != 0)
        throw std::runtime_error("carga: há pedidos da carga já exportados ou roteirizados");

    QDir().mkpath(opcoes.pasta);
    // Both formats are written for every share before the start, as the rounds alternate between
    // them and the writing should not fall into the measured time.
    for (int f = 0; f < fatias; ++f) {
        escreveRetornoRoadnet(database, dados, opcoes.rotasPorFatia, arquivoRetorno(opcoes.pasta, f, false),
                              tabelaFatia(f));
        escreveRetornoPathfind(database, dados, opcoes.rotasPorFatia, arquivoRetorno(opcoes.pasta, f, true),
                               false, tabelaFatia(f));
    }
    // Read before the stations start, so that the difference at the end leaves out earlier
    // deadlocks.
    const qlonglong deadlocksAntes = deadlocksDoServidor(database);

    Estacao base;
    base.banco = opcoes.banco;
    base.pasta = opcoes.pasta;
    base.empresa = opcoes.empresa;
    base.inicio = opcoes.inicio;
    base.fim = opcoes.fim;
    // Every station starts at the same moment, once all are connected.
    base.comecoMs = agoraMs() + 1500;
    // The start lies 1.5 seconds ahead to give the processes time to start and connect. The
    // planned duration counts from there.
    base.fimMs = base.comecoMs + qint64(opcoes.segundos * 1000);
    std::vector<Filho> filhos;
    for (int numero = 0; numero < opcoes.estacoes; ++numero) {
        Estacao estacao = base;
        estacao.numero = numero;
        // With 4 lone stations out of 8, stations 0 to 3 get shares 0 to 3; stations 4 and 5 get 4
        // + 0 = 4, and stations 6 and 7 get 4 + 1 = 5.
        estacao.fatia = numero < sozinhas ? numero : sozinhas + (numero - sozinhas) / 2;
        estacao.membros = numero < sozinhas ? 1 : 2;
        filhos.push_back(iniciaEstacao(comando(), estacao));
    }

    ResultadoCarga total;
    for (Filho& filho : filhos) {
        // The output is read to its end before waiting for the process: a station blocked on a
        // full pipe could not exit, and both sides would wait for each other.
        const QString saida = leTudo(filho.saida);
        int estado = 0;
        while (waitpid(filho.pid, &estado, 0) < 0 && errno == EINTR) {
        }
        // The sum comes first in the condition, so the values of a station are added even if it
        // ended with a failure status. The status shown is the raw one from waitpid, not the exit
        // code.
        if (!somaResultado(saida, total) || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
            ++total.erros;
            total.falhas << QStringLiteral("estação %1 terminou sem resultado (estado %2)")
                                .arg(filho.numero)
                                .arg(estado);
        }
    }

    // The stations' sessions end after their processes; their counts reach the statistics then.
    for (int i = 0; i < 500; ++i) {
        if (conta(database,
                  QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name LIKE :A"),
                  {{QStringLiteral("A"), Aplicacao + u'%'}}) == 0)
            break;
        // At most 500 pauses of 10 ms, about 5 seconds plus the queries; then the check goes on
        // even if a session is still listed.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The stations count the deadlocks they received as errors, the server counts those it
    // detected. Both describe the same events, so the larger number is taken and not the sum.
    total.deadlocks = std::max(total.deadlocks, deadlocksDoServidor(database) - deadlocksAntes);

    // What the last rounds left: nothing.
    const db::Params maximos{{QStringLiteral("MAX_ROM"), dados.maxRomaneio},
                             {QStringLiteral("MAX_RET"), dados.maxRetorno},
                             {QStringLiteral("MAX_RP"), dados.maxRetornoPedido},
                             {QStringLiteral("MAX_PI"), dados.maxPedidoIntegracao}};
    // Each query has to return 0. The limits leave out rows from before the load, and the last
    // entry finds shares whose final round was not closed, for instance because a station died.
    const std::pair<const char*, QString> restos[] = {
        {"pedidos ainda exportados ou roteirizados", sujos},
        {"romaneios",
         QStringLiteral("SELECT count(*) FROM norax_ven.romaneio WHERE sequencial_romaneio > :MAX_ROM")},
        {"retornos",
         QStringLiteral(
             "SELECT count(*) FROM norax_ven.retorno_roteirizador WHERE id_retorno_roteirizador > :MAX_RET")},
        {"vínculos", QStringLiteral("SELECT count(*) FROM norax_ven.retorno_roteirizador_pedido\n"
                                    " WHERE id_retorno_roteirizador_pedido > :MAX_RP")},
        {"registros de envio",
         QStringLiteral(
             "SELECT count(*) FROM norax_ven.pedido_integracao WHERE id_pedido_integracao > :MAX_PI")},
        {"fatias não encerradas",
         QStringLiteral("SELECT count(*) FROM bench.carga_estado WHERE NOT encerrada")},
    };
    for (const auto& [nome, sql] : restos) {
        if (const qlonglong n = conta(database, sql, maximos)) {
            ++total.erros;
            total.falhas << QStringLiteral("depois da carga: %1 %2").arg(n).arg(QString::fromUtf8(nome));
        }
    }
    return total;
}

// Entry for the child process. It returns false when the variable is unset or empty, so the caller
// can go on as the parent; true means the station's work is done and its result printed.
bool executaEstacaoDoAmbiente() {
    const QByteArray trabalho = qgetenv(VariavelEstacao);
    if (trabalho.isEmpty())
        return false;
    const Estacao estacao = Estacao::decodifica(trabalho);
    ResultadoCarga resultado;
    try {
        resultado = TrabalhoEstacao(estacao).executa();
    } catch (const std::exception& falha) {
        // Whatever ended the station early, a complete set of lines is still printed, so the
        // parent gets the reason. Counts gathered up to then are lost, since executa did not
        // return them.
        ++resultado.erros;
        resultado.falhas
            << QStringLiteral("estação %1: %2").arg(estacao.numero).arg(QString::fromUtf8(falha.what()));
    }
    escreveResultado(resultado);
    return true;
}
