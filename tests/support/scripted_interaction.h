#pragma once

#include "platform/user_interaction.h"
#include "support/qt_printers.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records every message and answers from a script; installed for its lifetime.
class ScriptedInteraction : public UserInteraction {
public:
    struct Message {
        Kind kind;
        QString title;
        QString text;
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;

    void message(Kind kind, const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
    QString openFileName(const QString& title, const QString& filter, const QString& directory) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& directory) override;
    int showModal(QWidget* window) override;

    // Answers, taken in order; when a list runs out: Yes, and an empty (cancelled) file name.
    QList<bool> answers;
    QStringList files;
    // Runs while a window is "modal"; by default it returns at once with 0.
    std::function<int(QWidget*)> onModal;

    QList<Message> messages;
    QStringList modalWindows; // objectName of each window shown modally
    QStringList fileDialogs;  // "title|filter" of each file dialog

    // Texts of the messages of one kind, in order.
    QStringList texts(Kind kind) const;
    QStringList texts() const;

private:
    UserInteraction* previous_ = nullptr;
};
