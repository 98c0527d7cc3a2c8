/*
 * Measures one complete run of a child process, then starts it again and again and kills it after
 * random delays within that time. The clock starts at the mark the child prints, so process
 * start-up is not counted. The check on the database waits until the child's session has left the
 * server, since a dying session may still hold locks or an open transaction.
 */
#include "support/morte_aleatoria.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

// Starts the child and waits for its mark; false (with a failure) when it ends before.
bool iniciaFilho(QProcess& filho, const QString& filtro, const QProcessEnvironment& ambiente) {
    filho.setProcessEnvironment(ambiente);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                          QStringLiteral("--gtest_filter=") + filtro});
    if (!filho.waitForStarted()) {
        ADD_FAILURE() << "the child did not start";
        return false;
    }
    QByteArray saida;
    // Output is accumulated because the mark may arrive split over two reads. The wait has no time
    // limit and fails when the child ends.
    while (!saida.contains(MarcaInicio)) {
        if (!filho.waitForReadyRead(-1)) {
            ADD_FAILURE() << "the child ended before its import: " << saida.toStdString()
                          << filho.readAllStandardError().toStdString();
            return false;
        }
        saida += filho.readAllStandardOutput();
    }
    return true;
}

void esperaSessaoAcabar(db::Database& observador, const QString& aplicacao) {
    // The server process of a killed client ends once it finds the client gone.
    while (observador
               .query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = :app"),
                      {{QStringLiteral("app"), aplicacao}})
               .value(0, 0)
               .toInt() > 0)
        QThread::msleep(10);
}

} // namespace

int quantidadeMortes() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ROT_MORTES", &ok);
    // Unset, non-numeric, zero and negative values all fall back to 20.
    return ok && n > 0 ? n : 20;
}

Mortes mataAoAcaso(db::Database& observador, const QString& filtro, const QString& aplicacao,
                   const QProcessEnvironment& ambiente, int vezes,
                   const std::function<void(bool morto)>& confere) {
    Mortes mortes;
    qint64 duracaoMs = 0;
    {
        QProcess filho;
        if (!iniciaFilho(filho, filtro, ambiente))
            return mortes;
        QElapsedTimer relogio;
        relogio.start();
        filho.waitForFinished(-1);
        duracaoMs = relogio.elapsed();
        // A failure here is recorded but does not stop the test; the kills still follow.
        EXPECT_EQ(filho.exitCode(), 0) << filho.readAll().toStdString();
        esperaSessaoAcabar(observador, aplicacao);
        confere(false);
    }
    const unsigned semente = std::random_device{}();
    std::printf("kills: %d, an import lasting %lld ms, seed %u\n", vezes, static_cast<long long>(duracaoMs),
                semente);
    std::mt19937 gerador(semente);
    // Both ends are included: after a run of 850 ms the delay is anything from 0 to 850 ms.
    std::uniform_int_distribution<qint64> momento(0, std::max<qint64>(duracaoMs, 1));
    // A fatal assertion inside the check returns from the check alone, so the loop has to look for
    // it before killing another child.
    for (int i = 0; i < vezes && !::testing::Test::HasFatalFailure(); ++i) {
        QProcess filho;
        if (!iniciaFilho(filho, filtro, ambiente))
            return mortes;
        QThread::msleep(static_cast<unsigned long>(momento(gerador)));
        // QProcess may still report Running for a child that ended during the sleep, as it has
        // handled no events since. The exit status read after the kill settles it: a normal exit
        // counts as completed.
        const bool morto = filho.state() == QProcess::Running;
        filho.kill();
        filho.waitForFinished(-1);
        const bool interrompido = morto && filho.exitStatus() == QProcess::CrashExit;
        // The exit code means something after a normal exit only, so interrupted children are left
        // out.
        if (!interrompido && filho.exitCode() != 0)
            std::printf("a child that was not killed failed:\n%s\n", filho.readAll().constData());
        ++(interrompido ? mortes.interrompidas : mortes.completas);
        esperaSessaoAcabar(observador, aplicacao);
        SCOPED_TRACE("kill " + std::to_string(i + 1));
        confere(interrompido);
    }
    std::printf("kills: %d interrupted an import, %d came after its end\n", mortes.interrompidas,
                mortes.completas);
    return mortes;
}
