// The registration query through a fake NF-e manager on 127.0.0.1: what is sent, how the answer
// is read, the one-day cache and every way the service can fail.
#include "cadastro_sefaz_fixture.h"
#include "export/consulta_cadastro_manager.h"
#include "export/resposta_cadastro_texto.h"

#include <gtest/gtest.h>

using namespace sefaz_teste;

namespace {

class ConsultaCadastroManagerTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        configuraEmpresa(db, 1, QStringLiteral("127.0.0.1"), QString::number(manager.servidor.port()));
        insere(db, QStringLiteral("norax_fin.cidade"),
               {{QStringLiteral("codigo_municipio_ibge"), 3550308},
                {QStringLiteral("descricao"), QStringLiteral("São Paulo")},
                {QStringLiteral("uf"), QStringLiteral("SP")}});
        insere(db, QStringLiteral("norax_fin.cidade"),
               {{QStringLiteral("codigo_municipio_ibge"), 3550309},
                {QStringLiteral("descricao"), QStringLiteral("Cidade de Minas")},
                {QStringLiteral("uf"), QStringLiteral("MG")}});
    }

    TXMLCadastro consulta(const QString& documento, const QString& uf = QStringLiteral("SP"),
                          int tempoLimiteMs = cadastro::tempoLimitePadraoMs) {
        TXMLCadastro r;
        cadastro::ConsultaCadastroManager(db, documento, uf, r, tempoLimiteMs);
        return r;
    }

    qlonglong linhasCache() {
        return escalar(db, QStringLiteral("select count(*) from norax.cache_cadastro")).toLongLong();
    }

    NfeManagerFalso manager;
};

TEST_F(ConsultaCadastroManagerTest, SendsOneGetWithEncodedValuesHeadersAndBasicAuthentication) {
    // The group and the document hold '&', '#' and blanks: each must stay one value.
    db.execute(QStringLiteral("update norax_nfe.parametros set edoc_grupo = 'A&B #1'"));
    const QString documento = QStringLiteral("45.987.321/0001-10&UF=XX#");
    manager.responde(documento, {200, habilitado()});

    const TXMLCadastro r = consulta(documento, QStringLiteral("SP"));

    EXPECT_EQ(r.SituacaoRetorno, QStringLiteral("111"));
    const auto pedidos = manager.servidor.requests();
    ASSERT_EQ(pedidos.size(), 1u);
    const auto& p = pedidos[0];
    EXPECT_EQ(p.method, "GET");
    EXPECT_EQ(p.path, "/ManagerAPIWeb/nfe/conscad");
    EXPECT_EQ(p.params.size(), 4u);
    EXPECT_EQ(p.param("grupo"), "A&B #1");
    EXPECT_EQ(p.param("cnpj"), "12.345.678/0001-95");
    EXPECT_EQ(p.param("CNPJConsCad"), "45.987.321/0001-10&UF=XX#");
    EXPECT_EQ(p.param("UF"), "SP");
    // The parameters in their order.
    EXPECT_EQ(p.target.substr(0, p.target.find("&cnpj=")), "/ManagerAPIWeb/nfe/conscad?grupo=A%26B%20%231");
    EXPECT_EQ(p.header("encode"), "true");
    EXPECT_EQ(p.header("cnpj"), "12.345.678/0001-95");
    EXPECT_EQ(p.header("grupo"), "A&B #1");
    // base64("gerente:s3nh@")
    EXPECT_EQ(p.header("Authorization"), "Basic Z2VyZW50ZTpzM25oQA==");
    // Too long a key for the cache: the answer is still the answer.
    EXPECT_EQ(r.Nome, QStringLiteral("SUPERMERCADO BOM PRECO LTDA"));
    EXPECT_EQ(linhasCache(), 0);
}

TEST_F(ConsultaCadastroManagerTest, AddressIsHostColonPortWithHttpAddedWhenMissing) {
    manager.responde(QStringLiteral("1"), {200, habilitado()});
    const QString porta = QString::number(manager.servidor.port());
    for (const QString& host : {QStringLiteral("  127.0.0.1  "), QStringLiteral("http://127.0.0.1")}) {
        db.execute(QStringLiteral("update norax_nfe.parametros set edoc_host = :h"),
                   {{QStringLiteral("h"), host}});
        db.execute(QStringLiteral("delete from norax.cache_cadastro"));
        EXPECT_EQ(consulta(QStringLiteral("1")).SituacaoRetorno, QStringLiteral("111")) << host.toStdString();
    }
    EXPECT_EQ(manager.servidor.requests().size(), 2u);
    // A host that names its scheme is used as it is: "https" is not turned into "http://https...".
    db.execute(QStringLiteral("update norax_nfe.parametros set edoc_host = 'https://127.0.0.1'"));
    db.execute(QStringLiteral("delete from norax.cache_cadastro"));
    const TXMLCadastro tls = consulta(QStringLiteral("1"));
    EXPECT_TRUE(tls.SituacaoRetorno.isEmpty());
    EXPECT_TRUE(tls.MotivoRetorno.contains(QStringLiteral("https://127.0.0.1:") + porta))
        << tls.MotivoRetorno.toStdString();
}

TEST_F(ConsultaCadastroManagerTest, ReadsTheFirstRegistrationDecodingNamesAndNamingTheCityByItsCode) {
    Cadastro c;
    c.ie = QStringLiteral("062345678012");
    c.cnpj = QStringLiteral("28374655000166");
    c.uf = QStringLiteral("MG");
    c.xNome = QStringLiteral("RESTAURANTE SABOR &amp; CIA LTDA");
    c.xFant = QStringLiteral("SABOR MINEIRO &#8211; A&#231;&#xE3;O");
    c.xLgr = QStringLiteral("RUA DA BAHIA &lt;LOJA&gt;");
    c.nro = QStringLiteral("1200");
    c.xCpl = QStringLiteral("SALA &quot;2&quot;");
    c.xBairro = QStringLiteral("LOURDES &ccedil;");
    c.cMun = QStringLiteral("3550309");
    c.xMun = std::nullopt;
    c.cep = QStringLiteral("30.160-011");
    c.xRegApur = QStringLiteral("SIMPLES NACIONAL");
    c.cnae = QStringLiteral("5611201");
    Cadastro segundo;
    segundo.xNome = QStringLiteral("OUTRO");
    manager.responde(
        QStringLiteral("28374655000166"),
        {200, resposta(QStringLiteral("111"), QStringLiteral("Consulta cadastro com uma ocorrência"),
                       {c, segundo}, QStringLiteral("99999999000199"), QStringLiteral("RJ"))});

    const TXMLCadastro r = consulta(QStringLiteral("28374655000166"), QStringLiteral("MG"));

    EXPECT_EQ(r.SituacaoRetorno, QStringLiteral("111"));
    EXPECT_EQ(r.MotivoRetorno, QStringLiteral("Consulta cadastro com uma ocorrência"));
    EXPECT_EQ(r.SituacaoCadastro, QStringLiteral("1"));
    EXPECT_EQ(r.Nome, QStringLiteral("RESTAURANTE SABOR & CIA LTDA"));
    EXPECT_EQ(r.Fantasia, QStringLiteral("SABOR MINEIRO \u2013 AçãO"));
    // The registration's own CNPJ and UF, not those of the query header before it.
    EXPECT_EQ(r.CNPJ, QStringLiteral("28374655000166"));
    EXPECT_EQ(r.UF, QStringLiteral("MG"));
    EXPECT_EQ(r.IE, QStringLiteral("062345678012"));
    EXPECT_EQ(r.Endereco, QStringLiteral("RUA DA BAHIA <LOJA>, SALA \"2\""));
    EXPECT_EQ(r.Numero, QStringLiteral("1200"));
    EXPECT_EQ(r.Bairro, QStringLiteral("LOURDES ç"));
    EXPECT_EQ(r.Cidade, QStringLiteral("Cidade de Minas"));
    EXPECT_EQ(r.CEP, QStringLiteral("30160011"));
    EXPECT_EQ(r.RegimeApuracao, QStringLiteral("SIMPLES NACIONAL"));
    EXPECT_EQ(r.CNAE, QStringLiteral("5611201"));
    EXPECT_TRUE(r.XML.startsWith(QStringLiteral("<?xml")));
}

TEST_F(ConsultaCadastroManagerTest, CityFromTheAnswerOrByCodeAndStateWhenMissingOrADash) {
    struct Caso {
        std::optional<QString> xMun;
        QString cMun;
        QString uf;
        QString cidade;
    };
    const Caso casos[] = {
        {QStringLiteral("SAO PAULO"), QStringLiteral("3550308"), QStringLiteral("SP"),
         QStringLiteral("SAO PAULO")},
        {QStringLiteral("-"), QStringLiteral("3550308"), QStringLiteral("SP"), QStringLiteral("São Paulo")},
        {QString(), QStringLiteral("3550308"), QStringLiteral("SP"), QStringLiteral("São Paulo")},
        {std::nullopt, QStringLiteral("3550308"), QStringLiteral("SP"), QStringLiteral("São Paulo")},
        // The code alone is not enough: the state must match too.
        {std::nullopt, QStringLiteral("3550308"), QStringLiteral("MG"), QString()},
        {std::nullopt, QStringLiteral("9999999"), QStringLiteral("SP"), QString()},
        {std::nullopt, QStringLiteral("35' or '1'='1"), QStringLiteral("SP"), QString()},
        {QStringLiteral("-"), QString(), QStringLiteral("SP"), QStringLiteral("-")},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        Cadastro c;
        c.xMun = caso.xMun;
        c.cMun = caso.cMun;
        c.uf = caso.uf;
        const QString documento = QString::number(++n);
        manager.responde(documento, {200, habilitado(c)});
        const TXMLCadastro r = consulta(documento, caso.uf);
        EXPECT_EQ(r.SituacaoRetorno, QStringLiteral("111")) << n;
        EXPECT_EQ(r.Cidade, caso.cidade) << n;
    }
}

TEST_F(ConsultaCadastroManagerTest, AnAnswerIsKeptADayAndTheSameDocumentIsNotAskedAgain) {
    manager.responde(QStringLiteral("45987321000110"), {200, habilitado()});
    // Old entries of other documents: one three days old is purged, one from yesterday stays.
    db.execute(QStringLiteral(
        "insert into norax.cache_cadastro (cnpj, uf, xml, data) values "
        "('velho', 'SP', '<cStat>111</cStat>', date_trunc('day', localtimestamp) - interval '3 day'),"
        "('ontem', 'SP', '<cStat>111</cStat>', localtimestamp(0) - interval '20 hour')"));

    const TXMLCadastro primeira = consulta(QStringLiteral("45987321000110"));
    const TXMLCadastro segunda = consulta(QStringLiteral("45987321000110"));

    EXPECT_EQ(manager.servidor.requests().size(), 1u);
    EXPECT_EQ(segunda.XML, primeira.XML);
    EXPECT_EQ(segunda.Nome, QStringLiteral("SUPERMERCADO BOM PRECO LTDA"));
    // An empty complement adds nothing to the street.
    EXPECT_EQ(segunda.Endereco, QStringLiteral("RUA SAO BENTO"));
    EXPECT_EQ(segunda.Cidade, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(escalar(db, QStringLiteral("select string_agg(cnpj || '/' || uf, ',' order by cnpj) "
                                         "from norax.cache_cadastro"))
                  .toString(),
              QStringLiteral("45987321000110/SP,ontem/SP"));
    EXPECT_EQ(
        escalar(db, QStringLiteral("select xml from norax.cache_cadastro where cnpj = '45987321000110'"))
            .toString(),
        habilitado());
    // Another state is another query.
    manager.responde(QStringLiteral("45987321000110"), {200, habilitado()});
    consulta(QStringLiteral("45987321000110"), QStringLiteral("MG"));
    EXPECT_EQ(manager.servidor.requests().size(), 2u);
}

TEST_F(ConsultaCadastroManagerTest, StaleOrEmptyCacheEntriesAreAskedAgainAndReplaced) {
    struct Caso {
        QString xml;
        QString idade;
    };
    const Caso casos[] = {
        {habilitado(), QStringLiteral("25 hour")},
        {QStringLiteral("<retConsCad>sem situação</retConsCad>"), QStringLiteral("1 hour")},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        const QString documento = QStringLiteral("doc%1").arg(++n);
        db.execute(QStringLiteral("insert into norax.cache_cadastro (cnpj, uf, xml, data) "
                                  "values (:d, 'SP', :x, localtimestamp(0) - cast(:i as interval))"),
                   {{QStringLiteral("d"), documento},
                    {QStringLiteral("x"), caso.xml},
                    {QStringLiteral("i"), caso.idade}});
        Cadastro c;
        c.xNome = QStringLiteral("NOVO NOME");
        manager.responde(documento, {200, habilitado(c)});
        EXPECT_EQ(consulta(documento).Nome, QStringLiteral("NOVO NOME")) << n;
        EXPECT_EQ(manager.servidor.requests().size(), size_t(n)) << n;
        EXPECT_EQ(escalar(db,
                          QStringLiteral("select count(*) from norax.cache_cadastro where cnpj = :d and "
                                         "data > localtimestamp(0) - interval '1 minute'"),
                          {{QStringLiteral("d"), documento}})
                      .toInt(),
                  1)
            << n;
    }
}

TEST_F(ConsultaCadastroManagerTest, AnswersOver4000CharactersAreUsedButNotKept) {
    Cadastro c;
    c.xNome = QString(3900, u'N');
    const QString longa = habilitado(c);
    ASSERT_GT(longa.size(), 4000);
    manager.responde(QStringLiteral("1"), {200, longa});

    EXPECT_EQ(consulta(QStringLiteral("1")).Nome, QString(3900, u'N'));
    EXPECT_EQ(consulta(QStringLiteral("1")).Nome, QString(3900, u'N'));
    EXPECT_EQ(manager.servidor.requests().size(), 2u);
    EXPECT_EQ(linhasCache(), 0);
}

TEST_F(ConsultaCadastroManagerTest, FailuresLeaveNoSituationAReasonAndNothingCached) {
    struct Caso {
        const char* nome;
        Resposta resposta;
        QString motivo; // exact reason, or empty when `contem` is used
        QString contem; // part of the reason
        QString xml;    // what is kept of the answer
    };
    const QString excecao = QStringLiteral(
        "br.com.espd.EspdManNFeException: Exception: Certificado vencido; grupo|cnpj inválido");
    const Caso casos[] = {
        {"exceção do serviço",
         {200, excecao},
         QStringLiteral("br.com.espd.: : Certificado vencido grupocnpj inválido"),
         {},
         excecao},
        {"erro HTTP",
         {503, QStringLiteral("<html>fora do ar</html>")},
         QStringLiteral("O Manager eDoc respondeu com o código HTTP 503."),
         {},
         QStringLiteral("<html>fora do ar</html>")},
        {"resposta que não é XML",
         {200, QStringLiteral("{\"erro\": \"nada\"}")},
         QString(),
         {},
         QStringLiteral("{\"erro\": \"nada\"}")},
        {"demora além do tempo limite",
         {200, habilitado(), 2500},
         {},
         QStringLiteral("não respondeu em 1 segundos"),
         QString()},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        const QString documento = QString::number(++n);
        manager.responde(documento, caso.resposta);
        const TXMLCadastro r = consulta(documento, QStringLiteral("SP"), 1000);
        EXPECT_TRUE(r.SituacaoRetorno.isEmpty()) << caso.nome;
        if (caso.contem.isEmpty())
            EXPECT_EQ(r.MotivoRetorno, caso.motivo) << caso.nome;
        else
            EXPECT_TRUE(r.MotivoRetorno.contains(caso.contem))
                << caso.nome << ": " << r.MotivoRetorno.toStdString();
        EXPECT_EQ(r.XML, caso.xml) << caso.nome;
        EXPECT_TRUE(r.Nome.isEmpty()) << caso.nome;
    }
    EXPECT_EQ(linhasCache(), 0);
}

TEST_F(ConsultaCadastroManagerTest, ClosedPortAndMissingSettingsAreReasonsNotErrors) {
    const int porta = manager.servidor.port();
    manager.servidor.stop();
    const TXMLCadastro recusada = consulta(QStringLiteral("1"));
    EXPECT_TRUE(recusada.SituacaoRetorno.isEmpty());
    EXPECT_TRUE(recusada.MotivoRetorno.startsWith(
        QStringLiteral("Falha na comunicação com http://127.0.0.1:%1/").arg(porta)))
        << recusada.MotivoRetorno.toStdString();
    // The password is nowhere in what the user may see.
    EXPECT_FALSE(recusada.MotivoRetorno.contains(QStringLiteral("s3nh@")));

    db.execute(QStringLiteral("call norax.pkg_norax_set_empresa(2)"));
    const TXMLCadastro semParametros = consulta(QStringLiteral("1"));
    EXPECT_EQ(semParametros.MotivoRetorno, QStringLiteral("Parametros NFE não configurado para a empresa"));
    EXPECT_TRUE(semParametros.XML.isEmpty());
}

// Every way the service fails: no situation, so the client is released as exempt and never blocked
// on a broken answer; the reason says what happened; nothing is cached.
TEST_F(ConsultaCadastroManagerTest, EveryServiceFailureGivesNoSituationAReasonAndNothingCached) {
    const QString endereco = QStringLiteral("http://127.0.0.1:%1/ManagerAPIWeb/nfe/conscad");
    const QString servidor = endereco.arg(manager.servidor.port());
    const QString incompleta =
        QStringLiteral("A resposta do Manager eDoc está incompleta ou não é um XML válido.");
    // The situation holds an element where its code should be, and the registration none.
    QString tiposErrados = habilitado();
    tiposErrados.replace(QStringLiteral("<cStat>111</cStat>"),
                         QStringLiteral("<cStat><codigo>111</codigo></cStat>"));
    tiposErrados.replace(QStringLiteral("<cSit>1</cSit>"), QStringLiteral("<cSit><situacao/></cSit>"));
    struct Caso {
        FalhaServico falha;
        QString motivo;
        bool inicio = false; // the reason starts with `motivo`
        int tempoLimiteMs = 1000;
    };
    const Caso casos[] = {
        {FalhaServico::ConexaoRecusada, QStringLiteral("Falha na comunicação com %1: ").arg(endereco), true},
        {FalhaServico::SemResposta,
         QStringLiteral("O serviço em %1 não respondeu em 1 segundos.").arg(servidor)},
        {FalhaServico::CorteNoCorpo, QStringLiteral("Falha na comunicação com %1: ").arg(endereco), true},
        {FalhaServico::Erro500Html, QStringLiteral("O Manager eDoc respondeu com o código HTTP 500.")},
        {FalhaServico::CorpoTruncado, incompleta},
        {FalhaServico::TiposErrados, incompleta},
        // Time enough to reach the cap.
        {FalhaServico::CorpoSemFim,
         QStringLiteral("A resposta do serviço em %1 passou de 64 MB e foi abandonada.").arg(servidor), false,
         20000},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(nomeFalha(caso.falha));
        const QString documento = QString::number(++n);
        const int porta =
            caso.falha == FalhaServico::ConexaoRecusada ? portaFechada() : manager.servidor.port();
        db.execute(QStringLiteral("update norax_nfe.parametros set edoc_porta = :p"),
                   {{QStringLiteral("p"), QString::number(porta)}});
        manager.responde(
            documento,
            {200, caso.falha == FalhaServico::TiposErrados ? tiposErrados : habilitado(), 0, caso.falha});

        const TXMLCadastro r = consulta(documento, QStringLiteral("SP"), caso.tempoLimiteMs);

        EXPECT_TRUE(r.SituacaoRetorno.isEmpty()) << r.SituacaoRetorno.toStdString();
        EXPECT_TRUE(r.SituacaoCadastro.isEmpty());
        if (caso.inicio)
            EXPECT_TRUE(r.MotivoRetorno.startsWith(caso.motivo.arg(porta))) << r.MotivoRetorno.toStdString();
        else
            EXPECT_EQ(r.MotivoRetorno, caso.motivo);
        EXPECT_EQ(linhasCache(), 0);
    }
}

TEST(RespostaCadastroTexto, TagsDigitsAndCharacterReferences) {
    const QString xml = QStringLiteral("<a><cStat>111</cStat><x></x><cStat>222</cStat><y/><z>1</w></a>");
    EXPECT_EQ(GetValueTag(QStringLiteral("cStat"), xml), QStringLiteral("111"));
    EXPECT_EQ(GetValueTag(QStringLiteral("x"), xml), QString());
    EXPECT_EQ(GetValueTag(QStringLiteral("y"), xml), QString());
    EXPECT_EQ(GetValueTag(QStringLiteral("z"), xml), QString());
    EXPECT_EQ(GetValueTag(QStringLiteral("cStat"), QStringLiteral("</cStat>9<cStat>")), QString());
    EXPECT_TRUE(FindString(QStringLiteral("EXCEPTION"), QStringLiteral("java EXCEPTION")));
    EXPECT_FALSE(FindString(QStringLiteral("EXCEPTION"), QStringLiteral("java Exception")));
    EXPECT_EQ(SoNumeros(QStringLiteral("30.160-011 a")), QStringLiteral("30160011"));
    EXPECT_EQ(SoNumeros(QStringLiteral("sem")), QString());

    const struct {
        const char* entrada;
        QString saida;
    } casos[] = {
        {"P&amp;G", QStringLiteral("P&G")},
        {"A&#231;&#xE3;o &#XE9;", QStringLiteral("Ação é")},
        {"Jo&atilde;o &Eacute; &nbsp;x", QStringLiteral("João É \u00A0x")},
        {"&lt;&gt;&quot;&apos;", QStringLiteral("<>\"'")},
        {"M & M", QStringLiteral("M & M")},
        {"&naoexiste; &#0; &#xD800; &amp", QStringLiteral("&naoexiste; &#0; &#xD800; &amp")},
        {"&amp;amp;", QStringLiteral("&amp;")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(decodificaEntidadesHtml(QString::fromUtf8(c.entrada)), c.saida) << c.entrada;
}

// A long run of lone '&' (an answer may hold any text) is read once: the references around it are
// still decoded and the '&' kept.
TEST(RespostaCadastroTexto, ManyLoneAmpersandsKeepTheReferencesAroundThem) {
    const QString muitos(160000, u'&');
    EXPECT_EQ(decodificaEntidadesHtml(QStringLiteral("&lt;") + muitos + QStringLiteral("&amp;x&#231;")),
              QStringLiteral("<") + muitos + QStringLiteral("&xç"));
    EXPECT_EQ(decodificaEntidadesHtml(muitos + QStringLiteral(" fim;")), muitos + QStringLiteral(" fim;"));
}

} // namespace
