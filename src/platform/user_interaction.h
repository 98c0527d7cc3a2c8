#pragma once

#include <QString>

class QWidget;

// Every message box, file dialog and modal window the module shows goes through here, so the same
// logic runs in a window, in the command-line tool and under a test's script.
class UserInteraction {
public:
    enum class Kind { Information, Warning, Error, Confirmation };

    virtual ~UserInteraction() = default;

    virtual void message(Kind kind, const QString& title, const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString& title, const QString& text) = 0;
    // Empty when cancelled. `filter` is Qt's form: "Texto (*.txt);;Todos (*)".
    virtual QString openFileName(const QString& title, const QString& filter, const QString& directory) = 0;
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& directory) = 0;
    // Shows a window modally and returns its result code.
    virtual int showModal(QWidget* window) = 0;
};

// The interaction in force: the Qt one unless a tool or a test installed its own.
UserInteraction& userInteraction();
// Installs `interaction` (not owned); nullptr goes back to the Qt dialogs.
void setUserInteraction(UserInteraction* interaction);

// The usual dialogs, titled as the workstation's message dialogs are.
void mostraInformacao(const QString& text);
void mostraAviso(const QString& text);
void mostraErro(const QString& text);
bool confirma(const QString& text);
