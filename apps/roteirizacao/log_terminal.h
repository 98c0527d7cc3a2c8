#pragma once

#include "monitoring/log_monitoramento.h"

#include <cstdio>

// The monitoring window's progress log on standard error, one line each, prefixed by its kind.
class LogTerminal : public LogMonitoramento {
public:
    void exibirLog(const QString& texto, CorLog cor) override {
        static const char* const tipos[] = {"progresso", "sucesso", "falha", "nota"};
        std::fprintf(stderr, "%s: %s\n", tipos[int(cor)],
                     QString(texto).replace(u'\n', QStringLiteral("\\n")).toUtf8().constData());
        std::fflush(stderr);
    }
};
