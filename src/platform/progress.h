#pragma once

#include <QString>

// What long work reports while it runs: the console's progress panel, a terminal bar, or nothing.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void start(const QString& caption, int total) = 0;
    virtual void step(int position) = 0;
    // The work ended, well or not: a panel goes away.
    virtual void finish() = 0;
};

class NoProgress : public Progress {
public:
    void start(const QString&, int) override {}
    void step(int) override {}
    void finish() override {}
};
