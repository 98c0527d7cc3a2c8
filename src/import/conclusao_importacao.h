#pragma once

#include "platform/database.h"

#include <QByteArray>

class ValidacaoPedidos;

// What a file import does once its loads are committed, each step on its own so that a failure keeps
// what came before it: the answer file stored on the return, then the new loads' delivery sequence.
void concluiImportacaoArquivo(db::Database& database, ValidacaoPedidos& validacao, double idRetorno,
                              const QByteArray& conteudo);
