#pragma once

#include "platform/progress.h"

// The progress of one import, finished on every way out.
class ProgressoImportacao {
public:
    ProgressoImportacao(Progress& progress, const QString& legenda, int total) : progress_(progress) {
        progress_.start(legenda, total);
    }
    ~ProgressoImportacao() { progress_.finish(); }
    ProgressoImportacao(const ProgressoImportacao&) = delete;
    ProgressoImportacao& operator=(const ProgressoImportacao&) = delete;

private:
    Progress& progress_;
};
