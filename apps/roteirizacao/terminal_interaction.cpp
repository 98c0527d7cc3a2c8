/*
 * Gives the program a way to talk to a user through standard error when no window is there.
 * Questions get a fixed answer at once, so a run never waits for input, and errors leave a mark in
 * houveErro that outlives the printed line. The progress bar funnels start, step and finish
 * through draw, which repaints one line in place and relies on start having set the total.
 */
#include "terminal_interaction.h"

#include <cstdio>
#include <unistd.h>

namespace {

void writeLine(const char* kind, QString text, const char* suffix = "") {
    // The pair is replaced first, or its carriage return would stay in the line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\n', QStringLiteral("\\n"));
    std::fprintf(stderr, "%s: %s%s\n", kind, text.toUtf8().constData(), suffix);
    std::fflush(stderr);
}

} // namespace

void TerminalInteraction::message(Kind kind, const QString&, const QString& text) {
    switch (kind) {
    case Kind::Warning:
        writeLine("aviso", text);
        break;
    case Kind::Error:
        houveErro = true;
        writeLine("erro", text);
        break;
    case Kind::Confirmation:
        writeLine("confirmação", text);
        break;
    default:
        writeLine("informação", text);
        break;
    }
}

bool TerminalInteraction::confirm(const QString&, const QString& text) {
    writeLine("confirmação", text, " [Sim]");
    return true;
}

QString TerminalInteraction::openFileName(const QString&, const QString&, const QString&) {
    return arquivo;
}

QString TerminalInteraction::saveFileName(const QString&, const QString&, const QString&) {
    return {};
}

int TerminalInteraction::showModal(QWidget*) {
    return 0;
}

TerminalProgress::TerminalProgress() : terminal_(isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::start(const QString& caption, int total) {
    caption_ = caption;
    total_ = total;
    // No percentage equals -1, so the draw below is not skipped as a repeat.
    lastPercent_ = -1;
    draw(0);
}

void TerminalProgress::step(int position) {
    draw(position);
}

void TerminalProgress::finish() {
    // After a finish the value is -1 again, so a second call adds no blank line.
    if (terminal_ && lastPercent_ >= 0) {
        draw(total_);
        std::fputc('\n', stderr);
        lastPercent_ = -1;
    }
}

void TerminalProgress::draw(int position) {
    if (!terminal_ || total_ <= 0)
        return;
    const int percent = std::clamp(position * 100 / total_, 0, 100);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    // Rounds down: 45 percent gives 13 marks and 17 spaces.
    const int filled = percent * 30 / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%% %s", QByteArray(filled, '#').constData(),
                 QByteArray(30 - filled, ' ').constData(), percent, caption_.toUtf8().constData());
    std::fflush(stderr);
}
