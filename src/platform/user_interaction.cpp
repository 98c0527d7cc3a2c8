/*
 * Decides who answers the program's dialogs. The shared state is installed: userInteraction reads
 * it on every call and the helpers below go through it, so a change takes effect with the next
 * dialog.
 */
#include "platform/user_interaction.h"

#include "platform/qt_user_interaction.h"

namespace {
UserInteraction* installed = nullptr;
} // namespace

UserInteraction& userInteraction() {
    if (installed)
        return *installed;
    // Built on the first call that finds nothing installed, then kept.
    static QtUserInteraction qt;
    return qt;
}

// The caller must reset this to nullptr before the installed object dies.
void setUserInteraction(UserInteraction* interaction) {
    installed = interaction;
}

void mostraInformacao(const QString& text) {
    userInteraction().message(UserInteraction::Kind::Information, QStringLiteral("Informação"), text);
}

void mostraAviso(const QString& text) {
    userInteraction().message(UserInteraction::Kind::Warning, QStringLiteral("Aviso"), text);
}

void mostraErro(const QString& text) {
    userInteraction().message(UserInteraction::Kind::Error, QStringLiteral("Erro"), text);
}

bool confirma(const QString& text) {
    return userInteraction().confirm(QStringLiteral("Confirmação"), text);
}
