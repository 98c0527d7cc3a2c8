#include "host/data_module_library.h"
#include "platform/grid/grid_translation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void escreve(const QString& caminho, const QByteArray& texto) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

TEST(GridTranslation, TakesTheSecondLanguageOrTheLastThereIs) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    struct Case {
        QByteArray arquivo;
        QString esperado;
    };
    const Case cases[] = {
        {"[Portugues]\nNada=Nenhum registro\n[Espanol]\nNada=Ningun registro\n[English]\nNada=No data\n",
         QStringLiteral("Ningun registro")},
        {"; one language only\n[Portugues]\nNada=Nenhum registro ainda\n",
         QStringLiteral("Nenhum registro ainda")},
    };
    for (const Case& c : cases) {
        escreve(caminho, c.arquivo);
        TDataModule_Library modulo;
        modulo.DataModuleCreate(dir.path());
        EXPECT_TRUE(gridTranslation::active());
        EXPECT_EQ(gridTranslation::caption(QStringLiteral("Nada"), QStringLiteral("padrão")), c.esperado);
        EXPECT_EQ(gridTranslation::caption(QStringLiteral("Outra"), QStringLiteral("padrão")),
                  QStringLiteral("padrão"));
    }
    gridTranslation::clear();
}

TEST(GridTranslation, AMissingFileKeepsTheBuiltInCaptions) {
    QTemporaryDir dir;
    gridTranslation::clear();
    TDataModule_Library modulo;
    modulo.DataModuleCreate(dir.path());
    EXPECT_FALSE(gridTranslation::active());
    EXPECT_EQ(gridTranslation::caption(QStringLiteral("Nada"), QStringLiteral("padrão")),
              QStringLiteral("padrão"));
}

TEST(GridTranslation, AFileThatCannotBeReadIsAnError) {
    QTemporaryDir dir;
    // A folder by that name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("traducaodevexpress.ini")));
    TDataModule_Library modulo;
    EXPECT_THROW(modulo.DataModuleCreate(dir.path()), std::runtime_error);
}

} // namespace
