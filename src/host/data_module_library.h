#pragma once

#include "platform/database.h"

#include <QString>
#include <QStringList>

// The languages the module speaks; DBSync picks the active one.
class LanguageDispatcher {
public:
    const QStringList& languages() const { return languages_; }
    int activeLanguage() const { return active_; }
    void setActiveLanguage(int language) { active_ = language; }

private:
    QStringList languages_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                           QStringLiteral("English")};
    int active_ = 1;
};

// The module's one database component and what goes with it.
class TDataModule_Library {
public:
    TDataModule_Library();

    // Reads the optional grid translation file from the host executable's folder.
    void DataModuleCreate(const QString& executableFolder);

    db::Database Database1;
    LanguageDispatcher siLangDispatcher_Main;

    // name=value lines; the stored driver defaults until DBSync replaces them.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines) { params_ = lines; }
    QString param(const QString& name) const;

    // Makes `codigo` the session's current company.
    void SetEmpresa(double codigo);

    // Runs when Database1 opens a connection of its own, never when it adopts the host's.
    void Database1AfterConnect();

    static QStringList storedDefaults();

private:
    void openOwnConnection();

    QStringList params_;
};

// 1 when `value` is missing or not a whole number.
int languageFromParam(const QString& value);

extern TDataModule_Library* DataModule_Library;
