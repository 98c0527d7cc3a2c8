#include "support/spreadsheet_reader.h"
#include "support/test_database.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Saida {
    int codigo = -1;
    QStringList out;      // the created files' paths
    QStringList consulta; // the tax-registration check's rows, printed before the paths
    QString err;
};

// `roteirizacao exportar` on the demo data, each company's files under a temporary HOME.
class ExportarCli : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        carregaDemo(*testDb, home.path());
    }

    Saida exporta(int empresa, bool reenviar = false, const QStringList& periodo = {}) {
        QStringList args =
            QStringList{QStringLiteral("--banco"), testDb->conninfo(QStringLiteral("logistica")),
                        QStringLiteral("--empresa"), QString::number(empresa)} +
            periodo + QStringList{QStringLiteral("exportar"), QStringLiteral("--todos")};
        if (reenviar)
            args << QStringLiteral("--reenviar");
        QProcess p;
        p.start(QStringLiteral(ROT_BIN_DIR "/roteirizacao"), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        Saida s;
        s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QString& linha :
             QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            (linha.contains(u'\t') ? s.consulta : s.out) << linha;
        s.err = QString::fromUtf8(p.readAllStandardError());
        return s;
    }

    int pendentesBooked(int empresa) {
        return escalar(db,
                       QStringLiteral(
                           "select count(*) from norax_ven.pedido_integracao i join norax_ven.pedido p "
                           "on p.sequencial_pedido = i.sequencial_pedido where p.codigo_empresa = :e"),
                       {{QStringLiteral("e"), empresa}})
            .toInt();
    }

    QString pasta(int empresa) const {
        return home.path() + QStringLiteral("/roteirizacao/empresa_0") + QString::number(empresa);
    }

    QTemporaryDir home;
};

QList<int> comprimentos(const QString& caminho) {
    QFile arquivo(caminho);
    arquivo.open(QIODevice::ReadOnly);
    QList<int> lista;
    for (const QByteArray& linha : arquivo.readAll().split('\n'))
        if (!linha.isEmpty())
            lista << (linha.endsWith('\r') ? int(linha.size()) - 1 : -1);
    return lista;
}

TEST_F(ExportarCli, GenericRouterWritesCliAndPedAndPrintsTheirPaths) {
    const int antes = pendentesBooked(4);
    const Saida s = exporta(4);
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    ASSERT_EQ(s.out.size(), 2) << s.out.join(u'\n').toStdString();
    const QRegularExpression nome(QStringLiteral("^(CLI|PED)\\d{8}(_\\d{6})?\\.txt$"));
    for (const QString& caminho : s.out) {
        EXPECT_EQ(QFileInfo(caminho).path(), pasta(4));
        EXPECT_TRUE(nome.match(QFileInfo(caminho).fileName()).hasMatch()) << caminho.toStdString();
    }
    EXPECT_TRUE(QFileInfo(s.out[0]).fileName().startsWith(QStringLiteral("CLI")));
    // The ten demo orders, each line of its fixed width; one client line per distinct client.
    EXPECT_EQ(comprimentos(s.out[1]), QList<int>(10, 63));
    EXPECT_EQ(comprimentos(s.out[0]), QList<int>(10, 225));
    EXPECT_EQ(pendentesBooked(4) - antes, 10);
    EXPECT_EQ(escalar(db,
                      QStringLiteral("select count(distinct nome_arquivo) from norax_ven.pedido_integracao "
                                     "where sequencial_pedido between 40001 and 40010 and nome_arquivo = :n"),
                      {{QStringLiteral("n"), QFileInfo(s.out[1]).fileName()}})
                  .toInt(),
              1);
    EXPECT_TRUE(s.err.endsWith(QStringLiteral("informação: Arquivo gerado com sucesso!\n")))
        << s.err.toStdString();
}

TEST_F(ExportarCli, VisilogWritesWorkbooksThatReadBackWithTypedCellsAndResendsFromTheSentList) {
    const Saida s = exporta(3);
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    ASSERT_EQ(s.out.size(), 2) << s.out.join(u'\n').toStdString();
    const QList<planilha::Folha> pedidos = planilha::leXls(s.out[1]);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].nome, QStringLiteral("Pedidos_xls"));
    const int linhas = pedidos[0].linhas();
    EXPECT_GT(linhas, 1);
    for (int l = 1; l < linhas; ++l) {
        ASSERT_TRUE(pedidos[0].celula(l, 0));
        EXPECT_EQ(pedidos[0].celula(l, 0)->tipo, planilha::Celula::Texto);
        ASSERT_TRUE(pedidos[0].celula(l, 4)) << l; // every demo order has a delivery date
        EXPECT_EQ(pedidos[0].celula(l, 4)->tipo, planilha::Celula::Data);
        ASSERT_TRUE(pedidos[0].celula(l, 5));
        EXPECT_EQ(pedidos[0].celula(l, 5)->tipo, planilha::Celula::Numero);
        EXPECT_GT(pedidos[0].celula(l, 5)->numero, 0);
    }
    const QList<planilha::Folha> clientes = planilha::leXls(s.out[0]);
    ASSERT_EQ(clientes.size(), 1);
    EXPECT_EQ(clientes[0].nome, QStringLiteral("Clientes_xls"));
    EXPECT_EQ(
        escalar(db,
                QStringLiteral("select count(*) from norax_ven.cliente_integracao where nome_arquivo = :n"),
                {{QStringLiteral("n"), QFileInfo(s.out[0]).fileName()}})
            .toInt(),
        clientes[0].linhas() - 1);

    // The sent list carries no street number: the re-send goes out without one.
    const Saida reenvio = exporta(3, true);
    ASSERT_EQ(reenvio.codigo, 0) << reenvio.err.toStdString();
    ASSERT_EQ(reenvio.out.size(), 2) << reenvio.out.join(u'\n').toStdString();
    const QList<planilha::Folha> reenviados = planilha::leXls(reenvio.out[0]);
    ASSERT_EQ(reenviados.size(), 1);
    ASSERT_TRUE(reenviados[0].celula(1, 0));
    EXPECT_EQ(reenviados[0].celula(1, 0)->texto, QStringLiteral("A"));
}

TEST_F(ExportarCli, RoadnetWritesTheClientPedidoAndProdutoFiles) {
    const Saida s = exporta(2);
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    ASSERT_EQ(s.out.size(), 3) << s.out.join(u'\n').toStdString();
    const QStringList bases{QStringLiteral("REMESSA_CLIENTE-"), QStringLiteral("Pedido-"),
                            QStringLiteral("Produto-")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QFileInfo(s.out[i]).path(), pasta(2));
        EXPECT_TRUE(QFileInfo(s.out[i]).fileName().startsWith(bases[i])) << s.out[i].toStdString();
    }
    for (const int comprimento : comprimentos(s.out[0]))
        EXPECT_EQ(comprimento, 237);
    QFile pedido(s.out[1]);
    ASSERT_TRUE(pedido.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhasPedido = pedido.readAll().split('\n');
    EXPECT_GT(linhasPedido.size(), 1);
    for (const QByteArray& linha : linhasPedido) {
        if (!linha.isEmpty()) {
            EXPECT_EQ(linha.count(';'), 6) << linha.toStdString();
        }
    }
    EXPECT_EQ(
        escalar(db,
                QStringLiteral("select count(*) from norax_ven.pedido_integracao where nome_arquivo = :n"),
                {{QStringLiteral("n"), s.out[1]}})
            .toInt(),
        comprimentos(s.out[1]).size());
}

// A nightly run on a period with nothing to export has done its job: the same answer on every layout.
TEST_F(ExportarCli, NothingToExportIsSuccessWithOneInformationLine) {
    const QStringList periodo{QStringLiteral("--de"), QStringLiteral("01/01/2001"), QStringLiteral("--ate"),
                              QStringLiteral("31/01/2001")};
    for (const int empresa : {1, 2, 3, 4}) { // PathFind, Roadnet, Visilog, the generic router
        for (const bool reenviar : {false, true}) {
            SCOPED_TRACE(std::to_string(empresa) + (reenviar ? " re-send" : ""));
            const Saida s = exporta(empresa, reenviar, periodo);
            EXPECT_EQ(s.codigo, 0);
            EXPECT_EQ(s.out, QStringList());
            EXPECT_EQ(s.err,
                      QStringLiteral("informação: Nenhum pedido %1 da empresa %2 no período de 01/01/2001 "
                                     "a 31/01/2001: nada a exportar.\n")
                          .arg(reenviar ? QStringLiteral("enviado") : QStringLiteral("pendente"))
                          .arg(empresa));
        }
    }
    EXPECT_EQ(
        QDir(home.path() + QStringLiteral("/roteirizacao")).entryList(QDir::Files | QDir::NoDotAndDotDot),
        QStringList());
}

} // namespace
