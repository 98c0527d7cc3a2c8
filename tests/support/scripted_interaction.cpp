/*
 * Stands in for the real user: constructing the object puts it in place through
 * setUserInteraction, so code that asks userInteraction() for a dialog gets a scripted reply at
 * once. Each request is logged first, then answered from the front of its list. Confirmations
 * share the messages log with plain messages, and open and save dialogs draw from the same files
 * list, so a test must queue names in the order the dialogs appear.
 */
#include "support/scripted_interaction.h"

#include <QWidget>

ScriptedInteraction::ScriptedInteraction() {
    previous_ = &userInteraction();
    setUserInteraction(this);
}

ScriptedInteraction::~ScriptedInteraction() {
    setUserInteraction(nullptr);
}

void ScriptedInteraction::message(Kind kind, const QString& title, const QString& text) {
    messages.append({kind, title, text});
}

bool ScriptedInteraction::confirm(const QString& title, const QString& text) {
    messages.append({Kind::Confirmation, title, text});
    return answers.isEmpty() ? true : answers.takeFirst();
}

QString ScriptedInteraction::openFileName(const QString& title, const QString& filter, const QString&) {
    fileDialogs.append(title + u'|' + filter);
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedInteraction::saveFileName(const QString& title, const QString& filter, const QString&) {
    fileDialogs.append(title + u'|' + filter);
    return files.isEmpty() ? QString() : files.takeFirst();
}

// The name is logged before onModal runs, so the callback already finds its own window last in
// modalWindows.
int ScriptedInteraction::showModal(QWidget* window) {
    modalWindows.append(window->objectName());
    return onModal ? onModal(window) : 0;
}

QStringList ScriptedInteraction::texts(Kind kind) const {
    QStringList out;
    for (const Message& m : messages)
        if (m.kind == kind)
            out << m.text;
    return out;
}

QStringList ScriptedInteraction::texts() const {
    QStringList out;
    for (const Message& m : messages)
        out << m.text;
    return out;
}
