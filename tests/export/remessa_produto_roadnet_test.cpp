/*
 * Tests the product file in its semicolon-separated form, from the staged orders and the fixture's
 * products to the bytes on disk. The export mode runs the regular product query with the company
 * bound; the initial load mode runs a query of the test's own, written to return rows just when
 * the company is unbound. A last case blocks the export folder and checks the error message.
 */
#include "export/remessa_writers.h"
#include "remessa_fixture.h"
#include "support/scripted_interaction.h"

#include <QFileInfo>

namespace {

using Kind = UserInteraction::Kind;

class RemessaProdutoRoadnetTest : public RemessaTest {
protected:
    void SetUp() override {
        RemessaTest::SetUp();
        // One transaction: the server's date cannot change between the writer and the test.
        db.begin();
    }

    // The plain name without a number, which holds as long as the test's folder has no earlier
    // file of that name.
    QString caminho() {
        return diretorio + QStringLiteral("/REMESSA_PRODUTO-") + dataArquivo() + QStringLiteral(".txt");
    }
};

TEST_F(RemessaProdutoRoadnetTest, WritesCodeAndDescriptionWithTheSemicolonInsideADescriptionUnchanged) {
    // A ";" stays; the tab and the line break become blanks, so the record keeps to one line.
    db.execute(QStringLiteral("UPDATE norax_ven.produto SET descricao = :d WHERE codigo_produto = 502"),
               {{QStringLiteral("d"), QStringLiteral("LINGUIÇA;\tTOSCANA\r\nFINA")}});
    // These orders have six items. Item 5 is of the inactive product 504, which leaves five lines:
    // three for 1001, one for 1002 and one for 1003.
    stagePedidos({1001, 1002, 1003});
    ScriptedInteraction interacao;
    ProgressoGravado progresso;

    geraRemessaProdutoRoadnet(db, progresso, diretorio, 1, ModoRemessaProduto::Exportacao,
                              qryRemessaProduto());

    // One line per item line of an active product, by order and description; 30 characters of
    // description from the query; Windows-1252.
    EXPECT_EQ(conteudo(caminho()), "503;A\xC7\xDA"
                                   "CAR CRISTAL 5KG;\r\n"
                                   "501;FIL\xC9 DE PEITO DE FRANGO CONGEL;\r\n"
                                   "502;LINGUI\xC7"
                                   "A; TOSCANA  FINA;\r\n"
                                   "501;FIL\xC9 DE PEITO DE FRANGO CONGEL;\r\n"
                                   "503;A\xC7\xDA"
                                   "CAR CRISTAL 5KG;\r\n");
    // texts() without a kind lists all messages, so this also rules out a warning or an error.
    EXPECT_EQ(interacao.texts(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    EXPECT_EQ(interacao.messages.first().kind, Kind::Information);
    EXPECT_EQ(progresso.legendas,
              QStringList{QStringLiteral("Gerando arquivo ") + caminho() + QStringLiteral("...")});
    EXPECT_EQ(progresso.totais, QList<int>{5});
    EXPECT_EQ(progresso.ocultacoes, 1);
}

TEST_F(RemessaProdutoRoadnetTest, TheInitialLoadModeLeavesTheCompanyUnbound) {
    // Rows only while CODIGO_EMPRESA stays unbound, as the initial load's query has no company.
    const ConsultaRemessa produtos{QStringLiteral(R"(
SELECT codigo_produto, descricao
  FROM norax_ven.produto
 WHERE situacao = 0
   AND CAST(:CODIGO_EMPRESA AS numeric) IS NULL
 ORDER BY codigo_produto)"),
                                   {}};
    ScriptedInteraction interacao;
    NoProgress progresso;

    // Company 1 is passed all the same. If this mode bound it, the IS NULL condition would fail
    // and the file would have no lines.
    geraRemessaProdutoRoadnet(db, progresso, diretorio, 1, ModoRemessaProduto::CargaInicial, produtos);

    // This query does not cut the description, so product 501 keeps its 37 characters. The
    // literals are split after a \x escape because a following A or C would be read as another hex
    // digit.
    EXPECT_EQ(conteudo(caminho()), "501;FIL\xC9 DE PEITO DE FRANGO CONGELADO 1KG;\r\n"
                                   "502;LINGUI\xC7"
                                   "A TOSCANA;\r\n"
                                   "503;A\xC7\xDA"
                                   "CAR CRISTAL 5KG;\r\n");
    EXPECT_EQ(interacao.texts(Kind::Information), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
}

TEST_F(RemessaProdutoRoadnetTest, AFolderThatCannotBeCreatedIsReportedAndNothingIsWritten) {
    // Creates just the parent folder, leaving the last part of the path free for a file.
    QDir().mkpath(QFileInfo(diretorio).path());
    {
        // The inner block closes the file before the writer runs, leaving an empty file where the
        // folder should go.
        QFile bloqueio(diretorio);
        ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    }
    stagePedidos({1001});
    ScriptedInteraction interacao;
    NoProgress progresso;

    geraRemessaProdutoRoadnet(db, progresso, diretorio, 1, ModoRemessaProduto::Exportacao,
                              qryRemessaProduto());

    EXPECT_EQ(interacao.texts(Kind::Error),
              QStringList{QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \r"
                                         "Ocorreu o seguinte erro: Não foi possível criar o diretório ") +
                          diretorio});
    EXPECT_EQ(interacao.messages.size(), 1);
    // The blocking file is still there and still empty.
    EXPECT_EQ(QFileInfo(diretorio).size(), 0);
}

} // namespace
