#pragma once

#include "platform/progress.h"
#include "platform/user_interaction.h"

#include <QString>

// Messages as one line each on standard error: "<kind>: <text>", line breaks written as \n.
// Confirmations are answered Yes; the open-file dialog answers with the file given on the command line.
class TerminalInteraction : public UserInteraction {
public:
    void message(Kind kind, const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
    QString openFileName(const QString& title, const QString& filter, const QString& directory) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& directory) override;
    int showModal(QWidget* window) override;

    QString arquivo;        // what the open-file dialog answers
    bool houveErro = false; // an error message was shown
};

// A bar on standard error when it is a terminal; nothing otherwise.
class TerminalProgress : public Progress {
public:
    TerminalProgress();
    void start(const QString& caption, int total) override;
    void step(int position) override;
    void finish() override;

private:
    void draw(int position);

    bool terminal_;
    QString caption_;
    int total_ = 0;
    int lastPercent_ = -1;
};
