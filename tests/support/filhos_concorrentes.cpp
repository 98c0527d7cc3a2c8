/*
 * Makes several processes collide on one database lock in a repeatable way. The parent starts
 * copies of its own executable, polls the server's activity view until enough sessions are
 * blocked, then frees the lock and gathers what the children printed. The remaining functions
 * serve the two ends of that exchange: a child opens its named session and tries for a row lock,
 * and the parent picks marked lines out of the output.
 */
#include "support/filhos_concorrentes.h"

#include "support/test_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

QList<QStringList> filhosPresosNoBloqueio(db::Database& observador, db::Database& bloqueio,
                                          const QString& filtro, const QString& aplicacao,
                                          const QProcessEnvironment& ambiente, int quantos,
                                          const std::function<void()>& enquantoPresos) {
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int i = 0; i < quantos; ++i) {
        auto filho = std::make_unique<QProcess>();
        filho->setProcessEnvironment(ambiente);
        filho->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filtro});
        if (!filho->waitForStarted())
            ADD_FAILURE() << "child " << filtro.toStdString() << " did not start";
        filhos.push_back(std::move(filho));
    }
    const db::Params app{{QStringLiteral("app"), aplicacao}};
    bool chegaram = true;
    while (chegaram && escalar(observador,
                               QStringLiteral("SELECT count(*) FROM pg_stat_activity"
                                              " WHERE application_name = :app AND wait_event_type = 'Lock'"),
                               app)
                               .toInt() < quantos) {
        // Waiting up to 10 ms on every child is also the pause between polls: with two children a
        // round takes about 20 ms. A child that has ended can no longer reach the lock, so the
        // polling stops.
        for (auto& filho : filhos) {
            if (filho->waitForFinished(10)) {
                ADD_FAILURE() << "child ended before the lock: " << filho->readAll().toStdString();
                chegaram = false;
                break;
            }
        }
    }
    if (chegaram && enquantoPresos)
        enquantoPresos();
    // Done even after a failure above, and before the output is collected: children still blocked
    // on this lock could not end otherwise.
    bloqueio.rollback();
    bloqueio.release();

    QList<QStringList> saidas;
    for (auto& filho : filhos) {
        if (!filho->waitForFinished(60000)) {
            ADD_FAILURE() << "child did not end";
            // Reaped after the kill, so no child is still running when its QProcess is destroyed.
            filho->kill();
            filho->waitForFinished();
        }
        saidas << QString::fromUtf8(filho->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    return saidas;
}

bool abreBancoDoFilho(db::Database& database, const char* variavel, const QString& aplicacao) {
    const QString banco = qEnvironmentVariable(variavel);
    if (banco.isEmpty())
        return false;
    database.open(QStringLiteral("dbname=%1 application_name=%2").arg(banco, aplicacao));
    database.executeScript(
        QStringLiteral("call norax.set_nls_parameters(); call norax.pkg_norax_set_empresa(1);"));
    return true;
}

QStringList linhasComPrefixo(const QList<QStringList>& saidas, const QString& prefixo) {
    QStringList linhas;
    for (const QStringList& saida : saidas)
        for (const QString& linha : saida)
            if (linha.startsWith(prefixo))
                linhas << linha.mid(prefixo.size());
    return linhas;
}

QString bloqueiaPedido(db::Database& sessao, double pedido) {
    try {
        // PostgreSQL holds the row lock until the transaction ends. A number that matches no row
        // also returns an empty text, with nothing locked.
        sessao.query(QStringLiteral("SELECT 1 FROM norax_ven.pedido WHERE sequencial_pedido = :p FOR UPDATE"),
                     {{QStringLiteral("p"), pedido}});
        return {};
    } catch (const db::DatabaseError& erro) {
        return erro.text();
    }
}
