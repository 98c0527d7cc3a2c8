// What a registration answer means for the check: 0 enabled, 1 not enabled, -1 anything else.
#include "cadastro_sefaz_fixture.h"
#include "export/consulta_sefaz.h"

#include <gtest/gtest.h>

using namespace sefaz_teste;

namespace {

// Sends single registration queries to a fake eDoc manager and compares the number returned, the
// fields left in XMLCadastro and the messages caught by the two callbacks. A test registers an
// answer under a document, calls ConsultaCNPJ with that document and reads the outcome from sefaz.
// Answers are cached in the database between calls, so the tests that give one document several
// answers empty the cache before each round. SetUp stores one client whose state registration lets
// the query pick its block among several. Renamed tables provoke real database errors, inside and
// outside a host transaction.
class ConsultaSefazTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The fake's port is known only at run time, so it goes into the settings of company 1,
        // the company passed in each query.
        configuraEmpresa(db, 1, QStringLiteral("127.0.0.1"), QString::number(manager.servidor.port()));
        // The client whose registration a "112" answer must find among several.
        insere(db, QStringLiteral("norax_fin.cliente"),
               {{QStringLiteral("codigo_cliente"), 1003},
                {QStringLiteral("razao_social"), QStringLiteral("Mercearia Irmãos Gonçalves ME")},
                {QStringLiteral("cgc"), QStringLiteral("19.283.746/0001-55")},
                {QStringLiteral("tipo_pessoa"), QStringLiteral("J")},
                {QStringLiteral("inscricao_estadual"), QStringLiteral("244.556.778.119")}});
        // Messages pile up over all queries of a test, so last() belongs to the latest one. The
        // registration shown, in contrast, is replaced each time.
        sefaz.mostraProgresso = [this](const QString& t) { progresso << t; };
        sefaz.mostraCadastro = [this](const QString& nome, const QString& endereco, const QString& cep) {
            cadastroMostrado = {nome, endereco, cep};
        };
    }

    static Cadastro registro(const QString& ie, const QString& cSit, const QString& nome) {
        Cadastro c;
        c.ie = ie;
        c.cSit = cSit;
        c.xNome = nome;
        c.cnpj = QStringLiteral("19283746000155");
        return c;
    }

    NfeManagerFalso manager;
    ConsultaSefaz sefaz{db};
    QStringList progresso;
    QStringList cadastroMostrado;
};

TEST_F(ConsultaSefazTest, OneRegistrationEnabledOrNot) {
    Cadastro ativo;
    // Makes the address carry a complement, which is joined to the street with a comma: "RUA SAO
    // BENTO, LOJA 2".
    ativo.xCpl = QStringLiteral("LOJA 2");
    manager.responde(QStringLiteral("ativo"), {200, habilitado(ativo)});
    Cadastro inativo;
    inativo.cSit = QStringLiteral("0");
    manager.responde(QStringLiteral("inativo"),
                     {200, resposta(QStringLiteral("111"),
                                    QStringLiteral("Consulta cadastro com uma ocorrência"), {inativo})});

    // The document is used as a plain key here: the query passes the word on without checking its
    // form, and the fake answers by that text.
    EXPECT_EQ(sefaz.ConsultaCNPJ(QStringLiteral("ativo"), QStringLiteral("SP"), 1), 0);
    EXPECT_EQ(sefaz._Resultado, 0);
    EXPECT_EQ(sefaz._Documento, QStringLiteral("ativo"));
    EXPECT_EQ(sefaz._CodigoEmpresa, 1);
    EXPECT_EQ(sefaz.XMLCadastro.CEP, QStringLiteral("01011-100"));
    EXPECT_EQ(sefaz.XMLCadastro.Endereco, QStringLiteral("RUA SAO BENTO, LOJA 2"));
    // Compared before the second query, because the list would then hold that query's messages as
    // well.
    EXPECT_EQ(
        progresso,
        (QStringList{QStringLiteral("Incializando variáveis de ambiente"),
                     QStringLiteral("Manager eDoc Consultando Sefaz"), QStringLiteral("Analisando retorno"),
                     QStringLiteral("Retorno: 111 - Consulta cadastro com uma ocorrência")}));
    // The callback gets the address as one text: street with complement, number, district, then
    // city and state joined by a dash.
    EXPECT_EQ(cadastroMostrado, (QStringList{QStringLiteral("SUPERMERCADO BOM PRECO LTDA"),
                                             QStringLiteral("RUA SAO BENTO, LOJA 2 320 CENTRO SAO PAULO-SP"),
                                             QStringLiteral("01011-100")}));

    EXPECT_EQ(sefaz.ConsultaCNPJ(QStringLiteral("inativo"), QStringLiteral("SP"), 1), 1);
    EXPECT_EQ(sefaz.XMLCadastro.SituacaoCadastro, QStringLiteral("0"));
    // The answer is kept word for word beside the fields read from it.
    EXPECT_EQ(
        sefaz.XMLCadastro.XML,
        resposta(QStringLiteral("111"), QStringLiteral("Consulta cadastro com uma ocorrência"), {inativo}));
}

// The blocks are taken in order, and the first one that is the client's own or is enabled decides.
// If none qualifies, the last one read stands, and with it the result 1.
TEST_F(ConsultaSefazTest, SeveralRegistrationsTheClientsOwnOrTheFirstEnabledDecides) {
    const QString varios = QStringLiteral("Consulta cadastro com mais de uma ocorrência");
    struct Caso {
        const char* nome;
        QList<Cadastro> blocos;
        int resultado;
        QString nomeLido; // the block that decided
    };
    // The second and third cases hold the same two kinds of block in opposite order and give 1 and
    // 0, which shows that position decides between the client's block and an enabled one. The
    // fourth has a status "9", which counts as not enabled just as "0" does.
    const Caso casos[] = {
        {"o segundo é o do cliente, habilitado",
         {registro(QStringLiteral("111111111111"), QStringLiteral("0"), QStringLiteral("FILIAL BAIXADA")),
          registro(QStringLiteral("244556778119"), QStringLiteral("1"), QStringLiteral("MATRIZ"))},
         0,
         QStringLiteral("MATRIZ")},
        {"o do cliente não está habilitado e vem antes de um habilitado",
         {registro(QStringLiteral("244556778119"), QStringLiteral("0"), QStringLiteral("MATRIZ")),
          registro(QStringLiteral("111111111111"), QStringLiteral("1"), QStringLiteral("FILIAL"))},
         1,
         QStringLiteral("MATRIZ")},
        {"o primeiro habilitado decide, seja de quem for",
         {registro(QStringLiteral("111111111111"), QStringLiteral("1"), QStringLiteral("FILIAL")),
          registro(QStringLiteral("244556778119"), QStringLiteral("0"), QStringLiteral("MATRIZ"))},
         0,
         QStringLiteral("FILIAL")},
        {"nenhum é do cliente nem está habilitado: vale o último",
         {registro(QStringLiteral("111111111111"), QStringLiteral("0"), QStringLiteral("FILIAL A")),
          registro(QStringLiteral("222222222222"), QStringLiteral("9"), QStringLiteral("FILIAL B"))},
         1,
         QStringLiteral("FILIAL B")},
        {"nenhum bloco de cadastro", {}, -1, QString()},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        const QString documento = QStringLiteral("19.283.746/0001-55");
        // The cases share one document, so without this the second case would be answered from the
        // first one's cached reply and its own blocks would not be read.
        db.execute(QStringLiteral("delete from norax.cache_cadastro"));
        manager.responde(documento, {200, resposta(QStringLiteral("112"), varios, caso.blocos)});
        EXPECT_EQ(sefaz.ConsultaCNPJ(documento, QStringLiteral("SP"), 1), caso.resultado) << caso.nome;
        // The same sefaz serves all cases, so the empty name expected in the last one also shows
        // that nothing is left over from the case before.
        EXPECT_EQ(sefaz.XMLCadastro.Nome, caso.nomeLido) << caso.nome;
        EXPECT_EQ(sefaz.XMLCadastro.SituacaoRetorno, QStringLiteral("112")) << caso.nome;
        EXPECT_EQ(sefaz.XMLCadastro.CEP, caso.nomeLido.isEmpty() ? QString() : QStringLiteral("01011-100"))
            << caso.nome;
        ++n;
    }
}

// Four ways to miss a registration: a code other than 111 and 112, plain text sent with HTTP 200,
// an HTTP 500, and a document the fake does not know, for which it replies 404.
TEST_F(ConsultaSefazTest, AnythingButARegistrationAnswerIsMinusOne) {
    manager.responde(
        QStringLiteral("rejeitado"),
        {200, resposta(QStringLiteral("259"), QStringLiteral("Rejeição: CNPJ da consulta inválido"), {})});
    manager.responde(QStringLiteral("excecao"), {200, QStringLiteral("EspdManNFeException: timeout SEFAZ")});
    manager.responde(QStringLiteral("fora"), {500, QStringLiteral("erro interno")});
    // "desconhecido" must stay last, since the message compared after the loop is the one its 404
    // produced.
    for (const char* documento : {"rejeitado", "excecao", "fora", "desconhecido"}) {
        EXPECT_EQ(sefaz.ConsultaCNPJ(QString::fromLatin1(documento), QStringLiteral("SP"), 1), -1)
            << documento;
        EXPECT_TRUE(sefaz.XMLCadastro.Nome.isEmpty()) << documento;
    }
    // The two spaces after "Retorno:" surround an empty return code, as an HTTP error brings none;
    // the text after the dash is then the error itself.
    EXPECT_EQ(progresso.last(),
              QStringLiteral("Retorno:  - O Manager eDoc respondeu com o código HTTP 404."));
}

TEST_F(ConsultaSefazTest, ADatabaseFailureOfTheQueryIsAFailedConnection) {
    // The settings cannot be read: the query itself fails.
    db.execute(QStringLiteral("alter table norax_nfe.parametros rename to parametros_fora"));
    // The error does not reach the caller as an exception; it becomes -1 and a message.
    EXPECT_EQ(sefaz.ConsultaCNPJ(QStringLiteral("1"), QStringLiteral("SP"), 1), -1);
    EXPECT_EQ(progresso.last(), QStringLiteral("Conexão com eDoc falhou"));
    // No answer was read, so the return code is empty too, which tells this apart from a rejection
    // such as 259.
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
}

TEST_F(ConsultaSefazTest, ADatabaseFailureOfTheQueryLeavesTheHostsTransactionUsable) {
    db.execute(QStringLiteral("alter table norax_nfe.parametros rename to parametros_fora"));
    db.begin();
    EXPECT_EQ(sefaz.ConsultaCNPJ(QStringLiteral("1"), QStringLiteral("SP"), 1), -1);
    EXPECT_EQ(progresso.last(), QStringLiteral("Conexão com eDoc falhou"));
    // In PostgreSQL a failed statement blocks the rest of the transaction until a rollback. This
    // count can succeed only if the query undid its own error and left the host's transaction
    // open. The 1 is the client inserted in SetUp.
    EXPECT_EQ(escalar(db, QStringLiteral("select count(*) from norax_fin.cliente")).toInt(), 1);
    db.commit();
}

// The registration's situation is known before its city is looked up: a failing look-up leaves the
// city empty, never the situation.
TEST_F(ConsultaSefazTest, TheSituationStandsWhenTheCityCannotBeLookedUp) {
    db.execute(QStringLiteral("alter table norax_fin.cidade rename to cidade_fora"));
    // Leaves out the city's name, which forces the look-up in the renamed table; the other fields
    // are as in registro.
    auto semCidade = [](const QString& ie, const QString& cSit, const QString& nome) {
        Cadastro c = registro(ie, cSit, nome);
        c.xMun = std::nullopt;
        return c;
    };
    // Covers both ways of reading an answer, one registration (111) and several (112), and with
    // 111 both an enabled and an inactive one, so a failed look-up can neither release nor block a
    // client wrongly.
    const struct {
        const char* nome;
        QString cStat;
        QList<Cadastro> blocos;
        int resultado;
        QString nomeLido;
    } casos[] = {
        {"um cadastro, inativo",
         QStringLiteral("111"),
         {semCidade(QStringLiteral("244556778119"), QStringLiteral("0"), QStringLiteral("INATIVA"))},
         1,
         QStringLiteral("INATIVA")},
        {"um cadastro, ativo",
         QStringLiteral("111"),
         {semCidade(QStringLiteral("244556778119"), QStringLiteral("1"), QStringLiteral("ATIVA"))},
         0,
         QStringLiteral("ATIVA")},
        {"vários, o do cliente inativo",
         QStringLiteral("112"),
         {semCidade(QStringLiteral("111111111111"), QStringLiteral("0"), QStringLiteral("FILIAL")),
          semCidade(QStringLiteral("244556778119"), QStringLiteral("0"), QStringLiteral("MATRIZ"))},
         1,
         QStringLiteral("MATRIZ")},
    };
    const QString documento = QStringLiteral("19.283.746/0001-55");
    for (const auto& caso : casos) {
        // As the document is the same in each case, the cached answer must go before the next one
        // is asked for.
        db.execute(QStringLiteral("delete from norax.cache_cadastro"));
        manager.responde(documento, {200, resposta(caso.cStat, QStringLiteral("Consulta"), caso.blocos)});
        EXPECT_EQ(sefaz.ConsultaCNPJ(documento, QStringLiteral("SP"), 1), caso.resultado) << caso.nome;
        EXPECT_EQ(sefaz.XMLCadastro.SituacaoRetorno, caso.cStat) << caso.nome;
        EXPECT_EQ(sefaz.XMLCadastro.Nome, caso.nomeLido) << caso.nome;
        // The postal code is still read, so the failed look-up costs the city alone and not the
        // rest of the address.
        EXPECT_EQ(sefaz.XMLCadastro.CEP, QStringLiteral("01011-100")) << caso.nome;
        EXPECT_TRUE(sefaz.XMLCadastro.Cidade.isEmpty()) << caso.nome;
    }
}

// However many registrations the answer lists, only the one that decides has its city looked up
// (besides the first, which the query reads as any answer's).
TEST_F(ConsultaSefazTest, SeveralRegistrationsLookUpOneCityWhateverTheirNumber) {
    // The only city this test adds, matched by the code given to the last block.
    insere(db, QStringLiteral("norax_fin.cidade"),
           {{QStringLiteral("codigo_municipio_ibge"), 3550308},
            {QStringLiteral("descricao"), QStringLiteral("São Paulo")},
            {QStringLiteral("uf"), QStringLiteral("SP")}});
    QList<Cadastro> blocos;
    for (int i = 0; i < 1000; ++i) {
        // Builds a twelve-digit registration, a 9 followed by the index padded to eleven digits: 7
        // gives 900000000007. None equals the client's 244556778119 and none is enabled, so the
        // search runs through all 1000 blocks and the last one decides.
        Cadastro c = registro(QStringLiteral("9%1").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("0"),
                              QStringLiteral("FILIAL %1").arg(i));
        c.xMun = std::nullopt;
        // Each block has a different code, from 4000000 to 4000999, so remembering earlier
        // look-ups could not hide an extra one.
        c.cMun = QString::number(4000000 + i);
        blocos << c;
    }
    blocos.last().cMun = QStringLiteral("3550308");
    const QString documento = QStringLiteral("19.283.746/0001-55");
    manager.responde(documento, {200, resposta(QStringLiteral("112"),
                                               QStringLiteral("Consulta cadastro com mais de uma "
                                                              "ocorrência"),
                                               blocos)});
    // The scans of the city table are counted within one transaction.
    db.begin();
    EXPECT_EQ(sefaz.ConsultaCNPJ(documento, QStringLiteral("SP"), 1), 1);
    // Index 999 is the last block, whose code was replaced above with the one of the inserted
    // city.
    EXPECT_EQ(sefaz.XMLCadastro.Nome, QStringLiteral("FILIAL 999"));
    EXPECT_EQ(sefaz.XMLCadastro.Cidade, QStringLiteral("São Paulo"));
    // This PostgreSQL view counts the scans of the current transaction, so it must be read before
    // the commit. Table and index scans are added because the planner may choose either, and
    // idx_scan is null for a table without indexes. The 2 stands for the first block and the
    // deciding one.
    EXPECT_EQ(
        escalar(db, QStringLiteral("select seq_scan + coalesce(idx_scan, 0) from pg_stat_xact_user_tables "
                                   "where schemaname = 'norax_fin' and relname = 'cidade'"))
            .toInt(),
        2);
    db.commit();
}

// Closing tags without an opening one are passed over, however many.
TEST_F(ConsultaSefazTest, ClosingTagsWithoutARegistrationArePassedOver) {
    const QString documento = QStringLiteral("19.283.746/0001-55");
    QString xml =
        resposta(QStringLiteral("112"), QStringLiteral("Consulta"),
                 {registro(QStringLiteral("244556778119"), QStringLiteral("1"), QStringLiteral("MATRIZ"))});
    // Puts 10000 closing tags ahead of the only opening one. A reader that took the first closing
    // tag as the block's end would find it before the start and lose the registration; the name
    // read below shows that the right pair was found.
    xml.insert(xml.indexOf(QStringLiteral("<infCad>")), QStringLiteral("</infCad>").repeated(10000));
    manager.responde(documento, {200, xml});
    EXPECT_EQ(sefaz.ConsultaCNPJ(documento, QStringLiteral("SP"), 1), 0);
    EXPECT_EQ(sefaz.XMLCadastro.Nome, QStringLiteral("MATRIZ"));
}

} // namespace
