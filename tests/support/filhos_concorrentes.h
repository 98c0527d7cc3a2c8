#pragma once

#include "platform/database.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// Two workstations at the same moment: copies of a disabled test of this program (`filtro`, run
// with `ambiente`) are started, and once every one of them waits on a lock that `bloqueio` holds
// (their sessions carry `aplicacao` as application_name, watched through `observador`), the lock
// is rolled back, after `enquantoPresos` ran. Returns the standard output lines of every child, in
// start order; a child that ends before reaching the lock, or does not end, fails the test.
QList<QStringList> filhosPresosNoBloqueio(db::Database& observador, db::Database& bloqueio,
                                          const QString& filtro, const QString& aplicacao,
                                          const QProcessEnvironment& ambiente, int quantos = 2,
                                          const std::function<void()>& enquantoPresos = {});

// In such a child: opens `database` on the database named by the environment variable `variavel`,
// its session named `aplicacao` and set up as the host sets it for company 1. False when the
// variable is not set (the test was not started as a child).
bool abreBancoDoFilho(db::Database& database, const char* variavel, const QString& aplicacao);

// The text after `prefixo` of each line that starts with it, over every child's lines.
QStringList linhasComPrefixo(const QList<QStringList>& saidas, const QString& prefixo);

// Takes the row lock of order `pedido` on `sessao`, as an export books it: empty when it got it, else
// the server's text (a deadlock, the lock's time-out).
QString bloqueiaPedido(db::Database& sessao, double pedido);
