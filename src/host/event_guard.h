#pragma once

#include <QString>
#include <exception>
#include <functional>

// Every window event runs inside runGuarded: a silent abort is dropped, any other exception goes to
// the installed handler (the error dialog once DBSync has run, a plain error box before).
// Exceptions never cross Qt's event loop.
void runGuarded(const std::function<void()>& handler);

using ExceptionHandler = std::function<void(const QString& text)>;
// Installs the module's exception handler; an empty one restores the plain error box.
void setExceptionHandler(ExceptionHandler handler);
// Sends `error` where runGuarded would (the silent abort excepted).
void handleException(const std::exception& error);
