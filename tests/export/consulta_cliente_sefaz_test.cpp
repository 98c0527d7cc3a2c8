// The check of the ticked pending orders: which orders are checked, what each outcome writes, and
// which ticks it takes off.
#include "cadastro_sefaz_fixture.h"
#include "export/consulta_cliente_sefaz.h"
#include "export/consulta_sefaz.h"
#include "platform/workstation_clock.h"

#include <gtest/gtest.h>

using namespace sefaz_teste;

namespace {

// Runs the check of ticked orders against a test database and a fake eDoc manager, then compares
// the result rows, the ticks, and what was written to the orders, occurrences and block history. A
// test registers the manager's answers by CNPJ, has pendentes store the orders and build the list,
// runs consulta, and reads the outcome back through resultados, situacao and plain SQL. The
// answers must be registered before the check runs, because it asks for them while walking the
// list. Two tests share escritaQueFalha, once with and once without a host transaction. The last
// test covers the text and colour functions, which need no database.
struct Pedido {
    double numero;
    double cliente;
    QString cgc;
    // Decides whether the manager is asked at all: order 104, with "F", comes out as HABILITADO
    // without a request.
    QString tipoPessoa = QStringLiteral("J");
    // Both this and consultaSefaz must be 1 for the order to be checked; order 105 lacks the first
    // and order 106 the second.
    int selecionado = 1;
    int consultaSefaz = 1;
    // Goes into the list row only, not into the client's record, so the state sent in the query
    // can only come from the list: order 102 sends MG.
    QString uf = QStringLiteral("SP");
    QString representante = QStringLiteral("ACME");
};

class ConsultaClienteSefazTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The fake's port is known only at run time, so it is written into the settings of company
        // 1, the company that pendentes gives to each order.
        configuraEmpresa(db, 1, QStringLiteral("127.0.0.1"), QString::number(manager.servidor.port()));
        // Fixes the workstation's date so that the occurrence's file name can be predicted: 15
        // December 2026 gives the ending 15122026. The database keeps its own clock, which is why
        // the SQL below compares its dates with localtimestamp.
        relogio::substitui([] { return QDateTime(QDate(2026, 12, 15), QTime(9, 30)); });
    }
    void TearDown() override {
        // The substitute clock lives outside the fixture, so it has to be taken away here or later
        // tests in the same process would still see the fixed date.
        relogio::substitui({});
        DatabaseTest::TearDown();
    }

    // The orders in the database (with their clients) and as the pending list holds them.
    db::Result pendentes(const QList<Pedido>& pedidos) {
        QList<QVariantList> linhas;
        for (const Pedido& p : pedidos) {
            // Several orders may belong to one client, as 102, 105 and 106 do to client 55, so the
            // client is inserted only the first time. The CNPJ and person type of that first order
            // are the ones that stay in the table.
            if (!escalar(db,
                         QStringLiteral("select count(*) from norax_fin.cliente where codigo_cliente = :c"),
                         {{QStringLiteral("c"), p.cliente}})
                     .toInt())
                insere(db, QStringLiteral("norax_fin.cliente"),
                       {{QStringLiteral("codigo_cliente"), p.cliente},
                        {QStringLiteral("razao_social"), QStringLiteral("Cliente %1").arg(p.cliente)},
                        {QStringLiteral("cgc"), p.cgc},
                        {QStringLiteral("tipo_pessoa"), p.tipoPessoa}});
            // The situation is left unset, so situacao gives "-" until the check writes one.
            insere(db, QStringLiteral("norax_ven.pedido"),
                   {{QStringLiteral("sequencial_pedido"), p.numero},
                    {QStringLiteral("codigo_empresa"), 1},
                    {QStringLiteral("codigo_cliente"), p.cliente}});
            // The values are matched by position to the column names given to db::Result below, so
            // a new column must be added at the same place in both. The literal 1 is the company.
            linhas.append({p.selecionado, p.numero, p.cgc, p.uf, p.tipoPessoa, 1, p.cliente, p.representante,
                           p.consultaSefaz});
        }
        return db::Result({QStringLiteral("SELECIONADO"), QStringLiteral("SEQUENCIAL_PEDIDO"),
                           QStringLiteral("CGC"), QStringLiteral("UF"), QStringLiteral("TIPO_PESSOA"),
                           QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_CLIENTE"),
                           QStringLiteral("REPRESENTANTE"), QStringLiteral("CONSULTA_SEFAZ")},
                          linhas);
    }

    // Runs the check the way the window does, taking ticks off `linhas`.
    QList<int> consulta(db::Result& linhas) {
        QList<int> desmarcadas;
        // The check reports a row index, not an order number. The indexes are kept in the order
        // reported, so a test can tell both which rows lost their tick and how often the callback
        // ran.
        verificacao.consultarDadosSefaz(linhas, [&](int linha) {
            desmarcadas << linha;
            linhas.setValue(linha, QStringLiteral("SELECIONADO"), 0);
        });
        return desmarcadas;
    }

    // Null is turned into "-", which keeps an order the check left alone apart from one that was
    // given a situation.
    QString situacao(double pedido) {
        return escalar(db,
                       QStringLiteral("select coalesce(situacao_sintegra, '-') from norax_ven.pedido "
                                      "where sequencial_pedido = :p"),
                       {{QStringLiteral("p"), pedido}})
            .toString();
    }

    // Joins each row's columns with "|", in the order memPedidos holds them. A column added or
    // moved there changes the expected strings of these tests.
    QStringList resultados() {
        const db::Result m = verificacao.memPedidos();
        QStringList linhas;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList campos;
            for (int c = 0; c < m.columnCount(); ++c)
                campos << m.value(r, c).toString();
            linhas << campos.join(u'|');
        }
        return linhas;
    }

    void escritaQueFalha(bool transacaoDoHost);

    // Members are built in this order, so sefaz must stay above verificacao, which receives it.
    // All three exist before SetUp runs, which lets SetUp ask the manager for its port.
    NfeManagerFalso manager;
    ConsultaSefaz sefaz{db};
    ConsultaClienteSefaz verificacao{db, sefaz};
};

TEST_F(ConsultaClienteSefazTest, EachOutcomeGivesItsRowSituationOccurrenceAndBlock) {
    Cadastro inativo;
    // The registration status is what separates client 55 from the enabled client 1234: "0" leads
    // to BLOQUEADO, a removed tick and a block record.
    inativo.cSit = QStringLiteral("0");
    manager.responde(QStringLiteral("11.111.111/0001-11"), {200, habilitado()});
    manager.responde(QStringLiteral("22.222.222/0001-22"),
                     {200, resposta(QStringLiteral("111"),
                                    QStringLiteral("Consulta cadastro com uma ocorrência"), {inativo})});
    // An answer that is plain text instead of a registration. It also carries a CR LF in the
    // middle and no line end at the close, which the stored file is compared for further down.
    manager.responde(QStringLiteral("33.333.333/0001-33"),
                     {200, QStringLiteral("EXCEPTION: sem resposta\r\nda SEFAZ")});
    db::Result linhas = pendentes({
        {101, 1234, QStringLiteral("11.111.111/0001-11")},
        {102, 55, QStringLiteral("22.222.222/0001-22"), QStringLiteral("J"), 1, 1, QStringLiteral("MG"),
         QStringLiteral("Ana Lúcia")},
        {103, 77, QStringLiteral("33.333.333/0001-33")},
        {104, 88, QStringLiteral("123.456.789-09"), QStringLiteral("F")},
        // Not ticked, or of a category that asks for nothing: left alone.
        {105, 55, QStringLiteral("22.222.222/0001-22"), QStringLiteral("J"), 0, 1},
        {106, 55, QStringLiteral("22.222.222/0001-22"), QStringLiteral("J"), 1, 0},
    });
    ASSERT_TRUE(ConsultaClienteSefaz::existePedidoComConsulta(linhas));

    // Row index 1 is order 102, the only blocked one; the exempt order and the person's order keep
    // their ticks.
    EXPECT_EQ(consulta(linhas), QList<int>{1});

    // Four rows for six orders: 105 and 106 do not show up at all. Client codes are padded to
    // eight places, so 1234 has four spaces before it and 55 has six.
    EXPECT_EQ(resultados(), (QStringList{
                                QStringLiteral("101|    1234-ACME|HABILITADO|NÃO|Green"),
                                QStringLiteral("102|      55-Ana Lúcia|BLOQUEADO|SIM|Red"),
                                QStringLiteral("103|      77-ACME|ISENTO|NÃO|Green"),
                                QStringLiteral("104|      88-ACME|HABILITADO|NÃO|Green"),
                            }));
    EXPECT_EQ(linhas.value(1, QStringLiteral("SELECIONADO")).toInt(), 0);
    // Row 1 is covered above. Row 4 started without a tick and must still have none, while rows 0,
    // 2, 3 and 5 keep theirs.
    for (int r : {0, 2, 3, 4, 5})
        EXPECT_EQ(linhas.value(r, QStringLiteral("SELECIONADO")).toInt(), r == 4 ? 0 : 1) << r;
    EXPECT_EQ(situacao(101), QStringLiteral("H"));
    EXPECT_EQ(situacao(102), QStringLiteral("B"));
    // An exempt order is stored with the same "H" as an enabled one; ISENTO appears only in the
    // result row.
    EXPECT_EQ(situacao(103), QStringLiteral("H"));
    EXPECT_EQ(situacao(104), QStringLiteral("H"));
    EXPECT_EQ(situacao(105), QStringLiteral("-"));
    EXPECT_EQ(situacao(106), QStringLiteral("-"));
    // The person's order asked nothing; the blocked client's state went with the query.
    const auto pedidos = manager.servidor.requests();
    // Stops the test here if the count is wrong, since the next line reads the second request.
    // That request belongs to order 102, the only one with MG as its state.
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[1].param("UF"), "MG");

    // One occurrence per query, with the answer as its file (CR LF lines) named by the CNPJ and
    // the workstation's date.
    const db::Result ocorrencias = db.query(QStringLiteral(
        "select codigo_cliente, tipo_consulta, tipo_ocorrencia, historico, usuario, nome_arquivo, arquivo, "
        "data = data_criacao and data > localtimestamp - interval '1 minute' as agora "
        "from norax_fin.ocorrencia_cliente order by sequencial_ocorrencia_cliente"));
    // The query sorts by sequence number, so the rows come in the order the clients were checked
    // and can be compared by index with the two arrays below. Client 88, the person, has no row
    // because nothing was asked.
    ASSERT_EQ(ocorrencias.rowCount(), 3);
    const double clientes[] = {1234, 55, 77};
    const QString cnpjs[] = {QStringLiteral("11.111.111/0001-11"), QStringLiteral("22.222.222/0001-22"),
                             QStringLiteral("33.333.333/0001-33")};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(ocorrencias.value(r, QStringLiteral("codigo_cliente")).toDouble(), clientes[r]);
        EXPECT_EQ(ocorrencias.value(r, QStringLiteral("tipo_consulta")).toString(), QStringLiteral("Z"));
        EXPECT_EQ(ocorrencias.value(r, QStringLiteral("tipo_ocorrencia")).toInt(), 0);
        EXPECT_EQ(ocorrencias.value(r, QStringLiteral("historico")).toString(),
                  QStringLiteral("Consulta Automática Sefaz"));
        EXPECT_EQ(ocorrencias.value(r, QStringLiteral("usuario")).toString(), QStringLiteral("postgres"));
        EXPECT_EQ(ocorrencias.value(r, QStringLiteral("nome_arquivo")).toString(),
                  cnpjs[r] + QStringLiteral("15122026.xml"));
        EXPECT_TRUE(ocorrencias.value(r, QStringLiteral("agora")).toBool());
    }
    // The answer's lines, each ended by CR LF.
    QString esperado = habilitado();
    // The stored file uses CR LF whatever the answer used. Here each LF of the fixture's text is
    // widened; in the third answer the existing CR LF is not doubled, and the last line gains the
    // ending it lacked.
    esperado.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(ocorrencias.value(0, QStringLiteral("arquivo")).toString(), esperado);
    EXPECT_EQ(ocorrencias.value(2, QStringLiteral("arquivo")).toString(),
              QStringLiteral("EXCEPTION: sem resposta\r\nda SEFAZ\r\n"));

    const db::Result bloqueios =
        db.query(QStringLiteral("select codigo_cliente, motivo, tipo, usuario, tipo_motivo, data > "
                                "localtimestamp - interval '1 minute' "
                                "as agora from norax_fin.historico_bloqueio_cliente"));
    // Only the client that is not enabled enters the block history; the exempt one gets an
    // occurrence but no block.
    ASSERT_EQ(bloqueios.rowCount(), 1);
    EXPECT_EQ(bloqueios.value(0, QStringLiteral("codigo_cliente")).toDouble(), 55);
    EXPECT_EQ(bloqueios.value(0, QStringLiteral("motivo")).toString(),
              QStringLiteral("NEGATIVADO - INATIVO NA SEFAZ"));
    EXPECT_EQ(bloqueios.value(0, QStringLiteral("tipo")).toString(), QStringLiteral("B"));
    EXPECT_EQ(bloqueios.value(0, QStringLiteral("usuario")).toString(), QStringLiteral("postgres"));
    EXPECT_EQ(bloqueios.value(0, QStringLiteral("tipo_motivo")).toInt(), 7);
    EXPECT_TRUE(bloqueios.value(0, QStringLiteral("agora")).toBool());
}

TEST_F(ConsultaClienteSefazTest, UnreachableServiceReleasesTheOrderAsExemptWithAnEmptyOccurrence) {
    // The settings still name the port, but nothing listens there any more, so each query fails to
    // connect. Unlike the plain-text answer above, this leaves no text to keep, and the occurrence
    // is written with a null file and file name.
    manager.servidor.stop();
    db::Result linhas = pendentes(
        {{201, 10, QStringLiteral("11.111.111/0001-11")}, {202, 11, QStringLiteral("22.222.222/0001-22")}});
    EXPECT_TRUE(consulta(linhas).isEmpty());
    EXPECT_EQ(resultados(), (QStringList{QStringLiteral("201|      10-ACME|ISENTO|NÃO|Green"),
                                         QStringLiteral("202|      11-ACME|ISENTO|NÃO|Green")}));
    EXPECT_EQ(situacao(201), QStringLiteral("H"));
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax_fin.ocorrencia_cliente "
                                         "where nome_arquivo is null and arquivo is null"))
                  .toInt(),
              2);
}

TEST_F(ConsultaClienteSefazTest, TheSameClientAndStateIsAskedOnceThenAnsweredFromTheCache) {
    Cadastro inativo;
    inativo.cSit = QStringLiteral("0");
    manager.responde(QStringLiteral("22.222.222/0001-22"),
                     {200, resposta(QStringLiteral("111"),
                                    QStringLiteral("Consulta cadastro com uma ocorrência"), {inativo})});
    db::Result linhas = pendentes(
        {{301, 55, QStringLiteral("22.222.222/0001-22")}, {302, 55, QStringLiteral("22.222.222/0001-22")}});
    // Both orders lose their ticks although only the first one reached the manager.
    EXPECT_EQ(consulta(linhas), (QList<int>{0, 1}));
    EXPECT_EQ(manager.servidor.requests().size(), 1u);
    EXPECT_EQ(situacao(302), QStringLiteral("B"));
    // The writes go by order, not by client: the order answered from the cache adds a second block
    // record, and below a second occurrence.
    EXPECT_EQ(
        escalar(db, QStringLiteral("select count(*) from norax_fin.historico_bloqueio_cliente")).toInt(), 2);
    // The cached answer brings its text along, so the second occurrence has a file too, unlike the
    // ones of an unreachable service.
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax_fin.ocorrencia_cliente "
                                         "where arquivo is not null"))
                  .toInt(),
              2);
}

// The block history refuses client 55; client 66 is not enabled either. `transacaoDoHost`: the
// check runs inside a transaction the host opened.
void ConsultaClienteSefazTest::escritaQueFalha(bool transacaoDoHost) {
    Cadastro inativo;
    inativo.cSit = QStringLiteral("0");
    const QString bloqueado =
        resposta(QStringLiteral("111"), QStringLiteral("Consulta cadastro com uma ocorrência"), {inativo});
    manager.responde(QStringLiteral("22.222.222/0001-22"), {200, bloqueado});
    manager.responde(QStringLiteral("44.444.444/0001-44"), {200, bloqueado});
    // The trigger makes the database itself refuse the write. In PostgreSQL an error inside a
    // transaction makes later statements fail until a rollback, so with the host's transaction
    // open, order 402 can be written only if the work of order 401 was rolled back by itself.
    db.executeScript(QStringLiteral(R"SQL(
create function recusa_55() returns trigger language plpgsql as $$
begin
    if new.codigo_cliente = 55 then raise exception 'historico indisponivel'; end if;
    return new;
end $$;
create trigger recusa_55 before insert on norax_fin.historico_bloqueio_cliente
    for each row execute function recusa_55();)SQL"));
    db::Result linhas = pendentes(
        {{401, 55, QStringLiteral("22.222.222/0001-22")}, {402, 66, QStringLiteral("44.444.444/0001-44")}});
    // Opened after the orders and the trigger are in place, so that the host's transaction covers
    // the check's own writes and not the preparation.
    if (transacaoDoHost)
        db.begin();

    // Only row 1, client 66, is unticked. Client 55 is not enabled either, but its block could not
    // be recorded, so its order keeps the tick.
    EXPECT_EQ(consulta(linhas), QList<int>{1});

    // The error row is red like a blocked one, yet says NÃO in the blocked column, because no
    // block was stored.
    EXPECT_EQ(resultados(),
              (QStringList{QStringLiteral("401|      55-ACME|***ERRO NA CONSULTA A SEFAZ***|NÃO|Red"),
                           QStringLiteral("402|      66-ACME|BLOQUEADO|SIM|Red")}));
    EXPECT_EQ(linhas.value(0, QStringLiteral("SELECIONADO")).toInt(), 1);
    // PostgreSQL turns the commit of a failed transaction into a rollback, so the rows of client
    // 66 read below also prove that the transaction was still usable at this point.
    if (transacaoDoHost)
        db.commit();
    // Nothing of the failed order stays half-written.
    EXPECT_EQ(situacao(401), QStringLiteral("-"));
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select count(*) from norax_fin.ocorrencia_cliente where codigo_cliente = 55"))
                  .toInt(),
              0);
    EXPECT_EQ(situacao(402), QStringLiteral("B"));
    EXPECT_EQ(escalar(db, QStringLiteral(
                              "select count(*) from norax_fin.ocorrencia_cliente where codigo_cliente = 66"))
                  .toInt(),
              1);
}

// Without a host transaction the check must undo the failed order by itself; if each statement
// were kept on its own, the occurrence of client 55 would remain.
TEST_F(ConsultaClienteSefazTest, AFailedWriteShowsAnErrorRowKeepsTheTickAndTheCheckGoesOn) {
    escritaQueFalha(false);
}

TEST_F(ConsultaClienteSefazTest, InTheHostsTransactionAFailedWriteTakesBackOnlyItsOwnOrder) {
    escritaQueFalha(true);
}

// In the host's transaction too, a city that cannot be looked up neither releases an inactive client
// nor spoils the writes that follow.
TEST_F(ConsultaClienteSefazTest, AnInactiveClientIsBlockedWhenItsCityCannotBeLookedUp) {
    Cadastro inativo;
    inativo.cSit = QStringLiteral("0");
    // With no city name in the answer, the city has to be looked up in the table by its code, and
    // that is the query made to fail here.
    inativo.xMun = std::nullopt;
    manager.responde(QStringLiteral("22.222.222/0001-22"),
                     {200, resposta(QStringLiteral("111"),
                                    QStringLiteral("Consulta cadastro com uma ocorrência"), {inativo})});
    // Renaming the table makes the look-up a real database error. It is done before db.begin, so
    // only the error itself falls inside the host's transaction.
    db.execute(QStringLiteral("alter table norax_fin.cidade rename to cidade_fora"));
    db::Result linhas = pendentes({{601, 55, QStringLiteral("22.222.222/0001-22")}});
    db.begin();

    EXPECT_EQ(consulta(linhas), QList<int>{0});

    EXPECT_EQ(resultados(), QStringList{QStringLiteral("601|      55-ACME|BLOQUEADO|SIM|Red")});
    db.commit();
    // Read after the commit: the order's situation and the block record outlived the look-up error
    // that came before them in the same transaction.
    EXPECT_EQ(situacao(601), QStringLiteral("B"));
    EXPECT_EQ(
        escalar(db, QStringLiteral("select count(*) from norax_fin.historico_bloqueio_cliente")).toInt(), 1);
}

TEST_F(ConsultaClienteSefazTest, NothingToCheckWithoutATickedOrderOfACheckedCategory) {
    // Order 501 has the category but no tick, and 502 has the tick but not the category. Both
    // conditions must hold for one and the same order, so the two together still give false.
    const db::Result linhas = pendentes({{501, 1, QStringLiteral("1"), QStringLiteral("J"), 0, 1},
                                         {502, 2, QStringLiteral("2"), QStringLiteral("J"), 1, 0}});
    EXPECT_FALSE(ConsultaClienteSefaz::existePedidoComConsulta(linhas));
    // A default result has neither rows nor columns, and must give false too.
    EXPECT_FALSE(ConsultaClienteSefaz::existePedidoComConsulta(db::Result()));
}

TEST(TextoClienteConsulta, CodeRightAlignedInEightThenTheRepresentative) {
    // Eight is a minimum width: 1234 gets four spaces, while the nine digits of 123456789 are kept
    // whole. An empty representative still leaves the dash.
    EXPECT_EQ(textoClienteConsulta(1234, QStringLiteral("ACME")), QStringLiteral("    1234-ACME"));
    EXPECT_EQ(textoClienteConsulta(123456789, QString()), QStringLiteral("123456789-"));
    EXPECT_EQ(corResultadoConsulta(QStringLiteral("Green")), QColor(0, 128, 0));
    EXPECT_EQ(corResultadoConsulta(QStringLiteral("Red")), QColor(255, 0, 0));
    EXPECT_EQ(corResultadoConsulta(QStringLiteral("clBlack")), QColor(0, 0, 0));
}

} // namespace
