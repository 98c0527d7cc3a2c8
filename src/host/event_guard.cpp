/*
 * Runs event handlers and turns what they throw into a message for the user. Errors pass through
 * one replaceable handler, with the plain box as fallback.
 */
#include "host/event_guard.h"

#include "platform/silent_abort.h"
#include "platform/user_interaction.h"

namespace {
ExceptionHandler& installed() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static ExceptionHandler handler;
    return handler;
}

void show(const QString& text) {
    if (installed())
        installed()(text);
    else
        mostraErro(text);
}
} // namespace

void setExceptionHandler(ExceptionHandler handler) {
    installed() = std::move(handler);
}

void handleException(const std::exception& error) {
    // Repeats the filter of runGuarded for callers that come here directly.
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    show(QString::fromUtf8(error.what()));
}

void runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        try {
            handleException(error);
        } catch (const std::exception& nested) {
            // The handler itself failed (say, the connection is gone): the plain box still tells.
            mostraErro(QString::fromUtf8(error.what()) + u'\n' + QString::fromUtf8(nested.what()));
        }
    } catch (...) {
        show(QStringLiteral("Erro desconhecido."));
    }
}
