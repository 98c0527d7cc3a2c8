/*
 * Puts the UserInteraction calls on screen with Qt. The calls block until the user is done, and
 * the class adds no fields, so one instance can serve all callers.
 */
#pragma once

#include "platform/user_interaction.h"

// Real dialogs, owned by the active window.
class QtUserInteraction : public UserInteraction {
public:
    void message(Kind kind, const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
    QString openFileName(const QString& title, const QString& filter, const QString& directory) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& directory) override;
    int showModal(QWidget* window) override;
};
