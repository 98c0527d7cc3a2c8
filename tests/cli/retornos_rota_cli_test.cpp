/*
 * Runs the command-line tool to draw the route of a stored return and checks the file it writes,
 * as GeoJSON or as PNG. The fixture looks up the first return of companies 7 and 2, one with a
 * stored path and one without, and the tests pass these ids to the tool. GeoJSON is checked twice,
 * as parsed JSON and through GDAL's ogrinfo, so that program must be installed where the tests
 * run. Images are checked by format and size, not by their pixels.
 */
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// What a run returned; -1 marks a process that crashed.
struct Saida {
    int codigo = -1;
    QStringList out;
    QStringList err;
};

// The demo data; company 7's return made load 97001 (Santos to São Paulo, Belo Horizonte and
// Ribeirão Preto, with the path Pathfind drew); company 2's first return made two loads without one.
class RetornosRotaCli : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
        retorno7 = retornoDe(7);
        retorno2 = retornoDe(2);
    }

    // Takes the lowest id of the company, which is its first return. The cast to bigint before
    // text gives a plain whole number that can go straight onto the command line.
    QString retornoDe(int empresa) {
        return escalar(db,
                       QStringLiteral("SELECT min(id_retorno_roteirizador)::bigint::text"
                                      "  FROM norax_ven.retorno_roteirizador WHERE codigo_empresa = :e"),
                       {{QStringLiteral("e"), empresa}})
            .toString();
    }

    // The company is left to the caller, and empty lines are dropped, so an empty list means that
    // nothing was printed.
    Saida roda(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"),
                QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica"))} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        s.err = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return s;
    }

    // Lists every feature of the file with GDAL's tool, opened read-only. Where ogrinfo is not
    // installed the wait fails, so the test fails rather than skips.
    static QString ogrinfo(const QString& arquivo) {
        QProcess p;
        p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), arquivo});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir home;
    QString retorno7, retorno2;
};

// Text that is not JSON makes the parser throw, which fails the calling test. With ordered_json
// the keys keep their written order, and comparing two documents takes that order into account.
json leJson(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return json::parse(f.readAll().toStdString());
}

TEST_F(RetornosRotaCli, GeoJsonOfALoadEqualsTheFileWrittenByHandAndGisToolsReadIt) {
    const QString saida = home.filePath(QStringLiteral("rota.geojson"));
    const Saida s = roda({QStringLiteral("--empresa"), QStringLiteral("7"), QStringLiteral("retornos"),
                          QStringLiteral("rota"), retorno7, QStringLiteral("--romaneio"),
                          QStringLiteral("97001"), QStringLiteral("--saida"), saida});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    EXPECT_EQ(s.out, QStringList{saida});
    // Stops without coordinates cause a warning here, so an empty standard error means that each
    // stop had its own.
    EXPECT_TRUE(s.err.isEmpty()) << s.err.join(u'\n').toStdString();
    const json escrito = leJson(saida);
    // Parsed values are compared, so indentation and line breaks may differ between the two files.
    EXPECT_EQ(escrito, leJson(QStringLiteral(ROT_TEST_DATA "/mapa/rota_romaneio_97001.geojson")))
        << escrito.dump(2);

    // GDAL's reader: three points and one line string, in WGS 84, longitude first.
    const QString info = ogrinfo(saida);
    // The bracket is part of the searched text so that geometries are counted and not other uses
    // of the word.
    EXPECT_EQ(info.count(QStringLiteral("POINT (")), 3) << info.toStdString();
    EXPECT_EQ(info.count(QStringLiteral("LINESTRING (")), 1) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("POINT (-43.9378 -19.9297)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("WGS 84"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("name (String) = Jéssica Brandão Lanches")))
        << info.toStdString();
}

TEST_F(RetornosRotaCli, AWholeReturnKeepsTheStopsWithoutCoordinatesAndSaysSo) {
    const QString saida = home.filePath(QStringLiteral("retorno.geojson"));
    const Saida s = roda({QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("retornos"),
                          QStringLiteral("rota"), retorno2, QStringLiteral("--saida"), saida});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    // The load's number is made by the import and is not fixed, so it is looked up through order
    // 20023 for the expected warning.
    const QString romaneio1 =
        escalar(db, QStringLiteral("SELECT sequencial_romaneio::bigint::text FROM norax_ven.pedido"
                                   " WHERE sequencial_pedido = 20023"))
            .toString();
    // A stop without coordinates is a warning and not an error: the run still ends with 0 and
    // writes the file.
    EXPECT_EQ(
        s.err,
        QStringList{
            QStringLiteral("aviso: Romaneio %1, parada 3 (pedido 20023): sem coordenadas.").arg(romaneio1)});
    const json escrito = leJson(saida);
    ASSERT_EQ(escrito["features"].size(), 6u); // 4 stops, 2 paths (each from the company's address)
    // The third stop of the first load stays in the file with a null geometry, so its order is not
    // lost from the data.
    const json& sem = escrito["features"][2];
    EXPECT_EQ(sem["geometry"], nullptr);
    EXPECT_EQ(sem["properties"]["order"], 20023);
    // The path has three points: the company's address and the first two stops. The third stop has
    // no position and is passed over.
    EXPECT_EQ(escrito["features"][3]["geometry"]["coordinates"],
              json::parse("[[-46.5613, -21.7878], [-43.9378, -19.9297], [-43.955, -19.812]]"));
    const QString info = ogrinfo(saida);
    // Four stops less the one without coordinates.
    EXPECT_EQ(info.count(QStringLiteral("POINT (")), 3) << info.toStdString();
    EXPECT_EQ(info.count(QStringLiteral("LINESTRING (")), 2) << info.toStdString();
}

TEST_F(RetornosRotaCli, PngOfTheSameMapOnePanelPerLoad) {
    const QString uma = home.filePath(QStringLiteral("rota.png"));
    Saida s = roda({QStringLiteral("--empresa"), QStringLiteral("7"), QStringLiteral("retornos"),
                    QStringLiteral("rota"), retorno7, QStringLiteral("--saida"), uma});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    QImage imagem;
    ASSERT_TRUE(imagem.load(uma, "PNG"));
    EXPECT_EQ(imagem.size(), QSize(1200, 800));

    const QString duas = home.filePath(QStringLiteral("retorno.png"));
    s = roda({QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("retornos"),
              QStringLiteral("rota"), retorno2, QStringLiteral("--saida"), duas});
    ASSERT_EQ(s.codigo, 0) << s.err.join(u'\n').toStdString();
    ASSERT_TRUE(imagem.load(duas, "PNG"));
    // Two loads give two panels of 800 pixels, one above the other: 2 x 800 = 1600, with the width
    // unchanged.
    EXPECT_EQ(imagem.size(), QSize(1200, 1600));
}

TEST_F(RetornosRotaCli, RefusesAnotherReturnsLoadAndAnUnknownFormat) {
    const QString saida = home.filePath(QStringLiteral("rota.geojson"));
    Saida s = roda({QStringLiteral("--empresa"), QStringLiteral("7"), QStringLiteral("retornos"),
                    QStringLiteral("rota"), retorno7, QStringLiteral("--romaneio"), QStringLiteral("96001"),
                    QStringLiteral("--saida"), saida});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.err,
              QStringList{QStringLiteral("erro: O romaneio 96001 não é do retorno %1.").arg(retorno7)});
    // The refusal must come before the output file is created.
    EXPECT_FALSE(QFile::exists(saida));

    s = roda({QStringLiteral("--empresa"), QStringLiteral("7"), QStringLiteral("retornos"),
              QStringLiteral("rota"), retorno7, QStringLiteral("--saida"),
              home.filePath(QStringLiteral("rota.kml"))});
    // An unknown file ending is a usage error with code 2, while a load from another return is a
    // refusal with code 1.
    EXPECT_EQ(s.codigo, 2);
    EXPECT_TRUE(s.err.value(0).contains(QStringLiteral(".geojson ou .png")))
        << s.err.join(u'\n').toStdString();
}

} // namespace
