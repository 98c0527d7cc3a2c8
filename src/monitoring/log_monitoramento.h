#pragma once

#include <QString>

// Colours of the monitoring window's progress log.
enum class CorLog {
    Preto,    // progress
    Verde,    // success
    Vermelho, // failure or refusal
    Destaque, // information, such as a row already integrated
};

// Where the progress log goes: the window's memo, standard error, a test's list.
class LogMonitoramento {
public:
    virtual ~LogMonitoramento() = default;
    virtual void exibirLog(const QString& texto, CorLog cor) = 0;
};
