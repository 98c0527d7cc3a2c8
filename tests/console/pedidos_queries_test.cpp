/*
 * Checks the queries behind the console's lists against a test database: which orders each list
 * picks, the columns and values it returns, item totals, division by a zero average weight, and
 * the lists of returns, companies and parameters. A scenario object first writes the registrations
 * that orders join to; each case then adds orders, items and exports as changes to valid defaults.
 * The order tests search company 1 over one fixed period. Rows are compared in the order the query
 * returns them, so sorting is tested along with selection. Changing a default of the scenario
 * changes the expected figures of many cases.
 */
#include "console/pedidos_queries.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <functional>
#include <libpq-fe.h>
#include <optional>

namespace {

using Alteracoes = QList<std::pair<QString, QVariant>>;
using Lista = db::Result (*)(db::Database&, double, const QDate&, const QDate&);

// The searches by period all use this month. Among the dates below, "meio" is midnight of a day
// inside it and "fora" lies before its first day, so an order dated "fora" must drop out.
const QDate inicio(2024, 3, 1);
const QDate fim(2024, 3, 31);

QDateTime dia(const QDate& data, int hora = 0, int minuto = 0, int segundo = 0) {
    return QDateTime(data, QTime(hora, minuto, segundo));
}
const QDateTime meio = dia(QDate(2024, 3, 15));
const QDateTime fora = dia(QDate(2024, 2, 10));

// The registrations every order needs, and short ways to add orders, items and exports.
class Cenario {
public:
    // Must run before any order is added, since the lists join to these rows. Client 100 has all
    // the data a list can show, while client 200 is nearly empty, so a value that wrongly comes
    // from the order's own client stands out. The database is kept by reference and has to outlive
    // the scenario.
    explicit Cenario(db::Database& database) : db_(database) {
        insere(db_, QStringLiteral("norax_mat.estado"), {{"uf", "SP"}, {"nome", "São Paulo"}});
        insere(db_, QStringLiteral("norax_mat.estado"), {{"uf", "MG"}, {"nome", "Minas Gerais"}});
        insere(db_, QStringLiteral("norax_mat.estado"), {{"uf", "PR"}, {"nome", "Paraná"}});
        // Both companies get the same parameters: filter "E", and "L" as the status of orders to
        // route. An order of company 2 is therefore left out of a search because of its company,
        // not because its parameters are missing.
        for (int empresa : {1, 2})
            insere(db_, QStringLiteral("norax_ven.parametros"),
                   {{"codigo_empresa", empresa},
                    {"roteirizar_pedidos_filtro", "E"},
                    {"roteirizar_pedidos", "L"}});
        insere(db_, QStringLiteral("norax_fin.representante"),
               {{"codigo_representante", 1},
                {"razao_social", "Representações Silva Ltda"},
                {"nome_fantasia", "Silva"}});
        // Category 1 carries the flag and category 2 does not, which gives CONSULTA_SEFAZ 1 and 0
        // in the value cases.
        insere(db_, QStringLiteral("norax_ven.categoria_pedido"),
               {{"sequencial_categoria_pedido", 1}, {"consulta_sit_cliente_sefaz", 1}});
        insere(db_, QStringLiteral("norax_ven.categoria_pedido"), {{"sequencial_categoria_pedido", 2}});
        insere(db_, QStringLiteral("norax_fin.regiao_venda"),
               {{"sequencial_regiao_venda", 7}, {"nome", "Grande SP"}});
        insere(db_, QStringLiteral("norax_ven.setor_entrega"),
               {{"id_setor_entrega", 3}, {"descricao", "Zona Leste"}});
        insere(db_, QStringLiteral("norax_fin.tipo_cliente"),
               {{"sequencial_tipo_cliente", 4}, {"descricao", "Supermercado"}});
        // Without punctuation and letters this telephone has 21 digits. The lists are expected to
        // show the first 20, so the final 1 is lost.
        insere(db_, QStringLiteral("norax_ven.entidade"),
               {{"id_entidade", 50}, {"telefone", "(11) 3456-7890 r. 12345678901"}});
        insere(db_, QStringLiteral("norax_fin.cliente"),
               {{"codigo_cliente", 100},
                {"razao_social", "Mercado Bom Preço Ltda"},
                {"nome_fantazia", "Bom Preço"},
                {"cgc", "11.222.333/0001-81"},
                {"tipo_pessoa", "J"},
                {"inscricao_estadual", "110.042.490.114"},
                {"e_mail", "compras@bompreco.com.br"},
                {"contato", "Marta"},
                {"id_integracao_ravex", 900},
                {"endereco", "Rua das Flores"},
                {"numero", "120"},
                {"bairro", "Centro"},
                {"cidade", "São Paulo"},
                {"uf", "SP"},
                {"cep", "01310-100"},
                {"id_entidade", 50},
                {"sequencial_tipo_cliente", 4},
                {"sequencial_regiao_venda", 7},
                {"id_setor_entrega", 3}});
        // The shipping client: almost nothing filled in.
        insere(db_, QStringLiteral("norax_fin.cliente"),
               {{"codigo_cliente", 200},
                {"razao_social", "Depósito Central S.A."},
                {"nome_fantazia", "Depósito"},
                {"endereco", "Avenida Brasil"},
                {"numero", ""},
                {"cidade", "Belo Horizonte"},
                {"uf", "MG"},
                {"cep", "30.140-071"}});
        // The number is one blank and the district is empty on purpose: the blank counts as a
        // value and the empty text as null, and the address cases tell the two apart.
        insere(db_, QStringLiteral("norax_fin.local_entrega"),
               {{"sequencial_local_entrega", 5},
                {"codigo_cliente", 100},
                {"endereco", "Estrada Velha"},
                {"numero", " "},
                {"bairro", ""},
                {"cidade", "Curitiba"},
                {"uf", "PR"},
                {"cep", "80000-000"}});
        // 1 box weighing 2 kg; 2 cheese by the kilo, 5 kg a piece; 3 a unit weighing 0.5, priced by
        // unit; 4 a weight unit left empty; 5 weighed, with no weight registered.
        produto(1, "CX", "KG", 2);
        // An empty pair of braces is a null value. Here the weight unit is null, so the unit of
        // measure "KG" decides that the product goes by the kilo.
        produto(2, "KG", {}, 5);
        produto(3, "UN", {}, 0.5);
        produto(4, "KG", "", 3);
        produto(5, "KG", {}, {});
    }

    // Units and weight are variants so that a case can pass null, which is not the same as 0 or as
    // a text that was filled in. The one number serves as both key and product code.
    void produto(int codigo, const QVariant& unidade, const QVariant& unidadePeso,
                 const QVariant& pesoLiquido) {
        insere(db_, QStringLiteral("norax_ven.produto"),
               {{"sequencial_produto", codigo},
                {"codigo_produto", codigo},
                {"descricao", QStringLiteral("Produto %1").arg(codigo)},
                {"codigo_unidade_medida", unidade},
                {"codigo_unidade_peso", unidadePeso},
                {"peso_liquido", pesoLiquido}});
    }

    // Chooses the order date that the period is compared with: E for issue, T for delivery, F for
    // billing. A null text removes the choice, and the lists are then expected to be empty.
    void filtro(const QString& letra, int empresa = 1) {
        ajusta(QStringLiteral("norax_ven.parametros"), QStringLiteral("codigo_empresa"), empresa,
               {{"roteirizar_pedidos_filtro", letra}});
    }

    // A closed order of company 1, ready for routing, dated in the middle of the period, with one
    // unlabelled box.
    void pedido(int numero, const Alteracoes& alteracoes = {}) {
        // The item needs the order's number as given, so the changes must not touch the order's
        // key.
        pedidoSemItens(numero, alteracoes);
        item(numero);
    }

    // For cases that set up their own items. With none at all, an order does not appear in the
    // pending list.
    void pedidoSemItens(int numero, const Alteracoes& alteracoes = {}) {
        insere(db_, QStringLiteral("norax_ven.pedido"),
               {{"sequencial_pedido", numero},
                {"codigo_empresa", 1},
                {"codigo_cliente", 100},
                {"codigo_representante", 1},
                {"sequencial_categoria_pedido", 1},
                {"data_emissao", meio},
                {"data_entrega", meio},
                {"data_faturamento", meio},
                {"fechado", 1},
                {"situacao", "L"}});
        // Changes go on top of a complete valid row, so a case names only what it departs from and
        // can also set a default column to null.
        ajusta(QStringLiteral("norax_ven.pedido"), QStringLiteral("sequencial_pedido"), numero, alteracoes);
    }

    // Adds one unit of product 1 at a price of 10. That box weighs 2 kg and is priced by the kilo,
    // so an untouched item is worth 1 x 2 x 10 = 20.
    void item(int pedido, const Alteracoes& alteracoes = {}) {
        // Numbered across all orders of the scenario, starting at 1, because the number is also
        // the key by which the changes find their row.
        const int numero = ++itens_;
        insere(db_, QStringLiteral("norax_ven.item_pedido"),
               {{"sequencial_item_pedido", numero},
                {"sequencial_pedido", pedido},
                {"sequencial_produto", 1},
                {"tipo_unidade_medida", "U"},
                {"quantidade", 1},
                {"valor_unitario", 10},
                {"expedido", 0}});
        ajusta(QStringLiteral("norax_ven.item_pedido"), QStringLiteral("sequencial_item_pedido"), numero,
               alteracoes);
    }

    // Each call adds another export row, even for the same order and file; several cases depend on
    // such repeats. The status defaults to "E", the one that puts an order in the sent list.
    void envio(int pedido, const QString& situacao = QStringLiteral("E"),
               const QVariant& arquivo = QStringLiteral("REMESSA_PEDIDO.txt")) {
        insere(db_, QStringLiteral("norax_ven.pedido_integracao"),
               {{"sequencial_pedido", pedido},
                {"situacao_pedido", "L"},
                {"situacao_integracao", situacao},
                {"nome_arquivo", arquivo}});
    }

    db::Database& banco() { return db_; }

    // Table and column names cannot be bound as parameters, so they are pasted into the statement;
    // the values are bound. Each change is its own UPDATE, applied in order, so a column named
    // twice keeps the last value. Changing the key column would make the changes after it miss the
    // row.
    void ajusta(const QString& tabela, const QString& chave, const QVariant& valor,
                const Alteracoes& alteracoes) {
        for (const auto& [coluna, novo] : alteracoes)
            db_.execute(
                QStringLiteral("UPDATE %1 SET %2 = :novo WHERE %3 = :chave").arg(tabela, coluna, chave),
                {{QStringLiteral("novo"), novo}, {QStringLiteral("chave"), valor}});
    }

private:
    db::Database& db_;
    int itens_ = 0;
};

// Keeps the order and the repeats of the rows, both of which the selection cases check.
QList<int> pedidos(const db::Result& lista) {
    QList<int> numeros;
    for (int linha = 0; linha < lista.rowCount(); ++linha)
        numeros << lista.value(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
    return numeros;
}

// Comparing the numbers as one text shows both full lists in a failure message, for example "1, 3,
// 5, 6, 6, 7".
QString texto(const QList<int>& numeros) {
    QStringList partes;
    for (int numero : numeros)
        partes << QString::number(numero);
    return partes.join(QStringLiteral(", "));
}

// Compares by kind: null, text, date-time or number.
void confere(const db::Result& lista, int linha, const QString& coluna, const QVariant& esperado) {
    // The type of the expected value decides how the comparison is made, so a case must write 30
    // for a number and "30" for a text.
    const QVariant valor = lista.value(linha, coluna);
    SCOPED_TRACE(coluna.toStdString());
    if (esperado.isNull()) {
        EXPECT_TRUE(valor.isNull()) << valor.toString().toStdString();
    } else if (esperado.typeId() == QMetaType::QString) {
        EXPECT_EQ(valor.toString(), esperado.toString());
    } else if (esperado.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(valor.toDateTime(), esperado.toDateTime());
    } else {
        // A null read as a number would be 0 and would pass for an expected zero, so null is ruled
        // out first. ASSERT leaves only this helper; the caller goes on to the next column.
        ASSERT_FALSE(valor.isNull());
        EXPECT_DOUBLE_EQ(valor.toDouble(), esperado.toDouble());
    }
}

// ---------------------------------------------------------------------------------------------
// Which orders each list shows
// ---------------------------------------------------------------------------------------------

struct CasoSelecao {
    // Becomes part of the test's name, so it has to be unique in its table and made of ASCII
    // letters, digits and underscores.
    const char* nome;
    // Fills the database for one case; it runs after the scenario has written its registrations.
    std::function<void(Cenario&)> monta;
    QList<int> pendentes;
    QList<int> inconsistentes;
    QList<int> enviados;
};

// GoogleTest finds this by argument type and prints the case by its name; otherwise it would dump
// the bytes of the structure.
void PrintTo(const CasoSelecao& caso, std::ostream* os) {
    *os << caso.nome;
}

// Orders 1, 2, 3 have only their issue, delivery or billing date in the period; 11-13 the same
// but sent, 21-23 the same but blocked at the tax authority.
void umaDataNoPeriodo(Cenario& c) {
    // The number is group + position + 1: with the delivery date at position 1, the orders are 2,
    // 12 and 22. Under the filter on that date only these three may appear, one in each list.
    const char* colunas[] = {"data_emissao", "data_entrega", "data_faturamento"};
    for (int tipo = 0; tipo < 3; ++tipo) {
        for (int grupo : {0, 10, 20}) {
            const int numero = grupo + tipo + 1;
            // All three dates are moved out of the period first, and one is then put back, so just
            // that date can bring the order in.
            c.pedido(numero,
                     {{"data_emissao", fora}, {"data_entrega", fora}, {"data_faturamento", QVariant()}});
            c.ajusta(QStringLiteral("norax_ven.pedido"), QStringLiteral("sequencial_pedido"), numero,
                     {{QString::fromLatin1(colunas[tipo]), meio}});
            if (grupo == 10)
                c.envio(numero);
            if (grupo == 20)
                c.ajusta(QStringLiteral("norax_ven.pedido"), QStringLiteral("sequencial_pedido"), numero,
                         {{"situacao_sintegra", "B"}});
        }
    }
}

// Each entry gives the numbers expected in the pending, the inconsistent and the sent list, in
// that order. A number missing from all three means that the order must not be listed anywhere.
const CasoSelecao casosSelecao[] = {
    {"FiltroE_PelaEmissao",
     [](Cenario& c) {
         // All nine orders are in the database, but only those with the issue date in March may
         // appear. The two entries that follow repeat this with the other dates.
         umaDataNoPeriodo(c);
         c.filtro(QStringLiteral("E"));
     },
     {1},
     {21},
     {11}},
    {"FiltroT_PelaEntrega",
     [](Cenario& c) {
         umaDataNoPeriodo(c);
         c.filtro(QStringLiteral("T"));
     },
     {2},
     {22},
     {12}},
    {"FiltroF_PeloFaturamento",
     [](Cenario& c) {
         umaDataNoPeriodo(c);
         c.filtro(QStringLiteral("F"));
     },
     {3},
     {23},
     {13}},
    {"SemFiltroNadaListado",
     [](Cenario& c) {
         // With no filter letter, no date is compared, so even orders that are otherwise fit for a
         // list stay out.
         umaDataNoPeriodo(c);
         c.filtro(QString());
     },
     {},
     {},
     {}},
    {"RotuloDosItens",
     [](Cenario& c) {
         // An order stays pending while at least one of its items has no label. Order 1 keeps its
         // default item unlabelled and stays; in order 2 both items are labelled, and it goes.
         c.pedido(1);
         c.item(1, {{"rotulo", "ETQ-1-2"}});
         c.pedidoSemItens(2);
         c.item(2, {{"rotulo", "ETQ-2-1"}});
         c.item(2, {{"rotulo", "ETQ-2-2"}});
         c.pedidoSemItens(3);
         c.item(3, {{"rotulo", ""}}); // an empty text is null
         // An order with no items has nothing left without a label, so it is not pending.
         c.pedidoSemItens(4);
         c.pedidoSemItens(5);
         c.item(5, {{"rotulo", "  "}}); // blanks are a label
     },
     {1, 3},
     {},
     {}},
    {"IntegracaoTiraDosPendentesParaSempre",
     [](Cenario& c) {
         // Any export row takes an order out of the pending and inconsistent lists, whatever its
         // status, but only "E" brings it into the sent one. Orders 2 and 4 thus appear nowhere.
         c.pedido(1);
         c.envio(1);
         c.pedido(2);
         c.envio(2, QStringLiteral("C"));
         c.pedido(3, {{"situacao_sintegra", "B"}});
         c.envio(3);
         c.pedido(4, {{"situacao_sintegra", "B"}});
         c.envio(4, QStringLiteral("P"));
         c.pedido(5);
         // Order 5 has one row of each status and shows up once, through its "E" row.
         c.envio(5, QStringLiteral("P"));
         c.envio(5, QStringLiteral("E"));
         c.pedido(6);
         // Two different files give order 6 two rows in the sent list, whereas order 7, sent twice
         // in the same file, has a single row.
         c.envio(6, QStringLiteral("E"), QStringLiteral("PED_01.txt"));
         c.envio(6, QStringLiteral("E"), QStringLiteral("PED_02.txt"));
         c.pedido(7);
         c.envio(7);
         c.envio(7);
         c.pedido(8);
     },
     {8},
     {},
     {1, 3, 5, 6, 6, 7}},
    {"SituacaoDoPedido",
     [](Cenario& c) {
         // Pending orders must be closed and have the status from the parameters, "L". Of the tax
         // authority codes only "B" moves an order to the inconsistent list: "H" and an empty text
         // leave it pending.
         c.pedido(1, {{"fechado", 0}});
         c.pedido(2, {{"situacao", "F"}});
         c.pedido(3);
         c.pedido(4, {{"situacao_sintegra", "H"}});
         c.pedido(5, {{"situacao_sintegra", "B"}});
         c.pedido(6, {{"situacao_sintegra", ""}});
         c.pedido(7, {{"codigo_empresa", 2}});
         // The sent list looks at neither status nor closing: order 8 is cancelled and order 10 is
         // open, and both are listed because they were exported. Order 9, cancelled and never
         // exported, is in no list.
         c.pedido(8, {{"situacao", "C"}});
         c.envio(8);
         c.pedido(9, {{"situacao", "C"}});
         c.pedido(10, {{"situacao", "R"}, {"fechado", 0}});
         c.envio(10);
     },
     {3, 4, 6},
     {5},
     {8, 10}},
    {"StatusVazioNaoCasaComParametroVazio",
     [](Cenario& c) {
         // Empty texts are stored as null, and in SQL null is not equal to null. An order without
         // status therefore does not match a parameter without status.
         c.ajusta(QStringLiteral("norax_ven.parametros"), QStringLiteral("codigo_empresa"), 1,
                  {{"roteirizar_pedidos", ""}});
         c.pedido(1, {{"situacao", ""}});
     },
     {},
     {},
     {}},
    {"PeriodoEmDiasInteiros",
     [](Cenario& c) {
         // For the order lists the last day counts only at midnight: order 3, at 00:00 on the
         // 31st, is in, while order 4, at 10:30 that day, is out. At the other end, the last
         // second of February is too early. The list of returns, tested further down, takes in the
         // whole last day.
         c.pedido(1, {{"data_emissao", dia(inicio)}});
         c.pedido(2, {{"data_emissao", dia(inicio, 8)}});
         c.pedido(3, {{"data_emissao", dia(fim)}});
         c.pedido(4, {{"data_emissao", dia(fim, 10, 30)}});
         c.pedido(5, {{"data_emissao", dia(inicio.addDays(-1), 23, 59, 59)}});
         c.pedido(11, {{"data_emissao", dia(fim)}});
         c.envio(11);
         // One second past midnight on the last day is enough to leave the sent list.
         c.pedido(12, {{"data_emissao", dia(fim, 0, 0, 1)}});
         c.envio(12);
     },
     {1, 2, 3},
     {},
     {11}},
    {"JuncoesObrigatorias",
     [](Cenario& c) {
         // A representative and a client whose state is registered are required, so orders 1 and 2
         // vanish. The category is required by the pending list alone: order 3 is lost there,
         // while 4 and 5, also without one, still appear as inconsistent and sent.
         c.pedido(1, {{"codigo_representante", QVariant()}});
         c.pedido(2, {{"codigo_cliente", 300}});
         c.pedido(3, {{"sequencial_categoria_pedido", QVariant()}});
         c.pedido(4, {{"sequencial_categoria_pedido", QVariant()}, {"situacao_sintegra", "B"}});
         c.pedido(5, {{"sequencial_categoria_pedido", QVariant()}});
         c.envio(5);
         // A delivery place that does not exist must not drop the order, so that join is optional.
         c.pedido(6, {{"codigo_cliente_remessa", 200}, {"sequencial_local_entrega", 77}});
         insere(c.banco(), QStringLiteral("norax_fin.cliente"),
                {{"codigo_cliente", 300}, {"razao_social", "Sem Estado"}, {"uf", "XX"}});
     },
     {6},
     {4},
     {5}},
};

class Selecao : public DatabaseTest, public ::testing::WithParamInterface<CasoSelecao> {};

// The three queries run over the same data, so an order that turns up in a second list fails the
// case as well.
TEST_P(Selecao, CadaListaMostraSeusPedidosUmaVezPorArquivo) {
    Cenario cenario(db);
    GetParam().monta(cenario);
    EXPECT_EQ(texto(pedidos(consultas::abrePedidosPendentes(db, 1, inicio, fim))),
              texto(GetParam().pendentes));
    EXPECT_EQ(texto(pedidos(consultas::abrePedidosInconsistentes(db, 1, inicio, fim))),
              texto(GetParam().inconsistentes));
    EXPECT_EQ(texto(pedidos(consultas::abrePedidosEnviados(db, 1, inicio, fim))), texto(GetParam().enviados));
}

INSTANTIATE_TEST_SUITE_P(Casos, Selecao, ::testing::ValuesIn(casosSelecao),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------------------------------------
// Columns and their values
// ---------------------------------------------------------------------------------------------

// Readable in a failure message.
std::string juntos(const QStringList& textos) {
    // The separator contains blanks and a bar, so neighbouring names in the message cannot run
    // together.
    return textos.join(QStringLiteral(" | ")).toStdString();
}

// Upper case makes the comparison independent of the case in which the database returns the names.
std::string colunas(const db::Result& lista) {
    QStringList nomes;
    for (const QString& nome : lista.columns())
        nomes << nome.toUpper();
    return juntos(nomes);
}

using ColunasTest = DatabaseTest;

// Both the set of columns and their sequence are checked, and no order is needed, since an empty
// result still has its columns.
TEST_F(ColunasTest, CadaListaTemSuasColunasNaOrdemDosGrids) {
    // The adjacent literals join into one text that is split at each blank. Every piece but the
    // last must end in exactly one blank, because a second one would produce an empty column name.
    const QStringList pendentes =
        QStringLiteral(
            "SELECIONADO SEQUENCIAL_PEDIDO PEDIDO_INATIVO SITUACAO SITUACAO_SINTEGRA DATA_EMISSAO "
            "DATA_ENTREGA "
            "OBSERVACAO_PEDIDO TEMPO_SERVICO TOTAL_QTDE TOTAL_PESO VALOR_TOTAL CODIGO_CLIENTE RAZAO_SOCIAL "
            "NOME_FANTAZIA ENDERECO NUMERO BAIRRO CIDADE UF ESTADO CEP TELEFONE FAX ID_ENTRADA "
            "SEQUENCIAL_REGIAO_VENDA NOME SEQUENCIAL_ROMANEIO REPRESENTANTE CGC TIPO_PESSOA "
            "INSCRICAO_ESTADUAL "
            "E_MAIL CONTATO ID_INTEGRACAO_RAVEX CODIGO_EMPRESA CONSULTA_SEFAZ DESCRICAO_TIPO_CLIENTE "
            "CODIGO_REPRESENTANTE ID_SETOR_ENTREGA DESCRICAO_SETOR_ENTREGA")
            .split(u' ');
    // Same as the pending list without the ten columns between REPRESENTANTE and ID_SETOR_ENTREGA.
    const QStringList inconsistentes =
        QStringLiteral(
            "SELECIONADO SEQUENCIAL_PEDIDO PEDIDO_INATIVO SITUACAO SITUACAO_SINTEGRA DATA_EMISSAO "
            "DATA_ENTREGA "
            "OBSERVACAO_PEDIDO TEMPO_SERVICO TOTAL_QTDE TOTAL_PESO VALOR_TOTAL CODIGO_CLIENTE RAZAO_SOCIAL "
            "NOME_FANTAZIA ENDERECO NUMERO BAIRRO CIDADE UF ESTADO CEP TELEFONE FAX ID_ENTRADA "
            "SEQUENCIAL_REGIAO_VENDA NOME SEQUENCIAL_ROMANEIO REPRESENTANTE ID_SETOR_ENTREGA "
            "DESCRICAO_SETOR_ENTREGA")
            .split(u' ');
    // Has NOME_ARQUIVO, but not the tax authority status, the separate address number or the
    // SEQUENCIAL_ROMANEIO column.
    const QStringList enviados =
        QStringLiteral(
            "SELECIONADO SEQUENCIAL_PEDIDO PEDIDO_INATIVO SITUACAO DATA_EMISSAO DATA_ENTREGA NOME_ARQUIVO "
            "OBSERVACAO_PEDIDO TEMPO_SERVICO TOTAL_QTDE TOTAL_PESO VALOR_TOTAL CODIGO_CLIENTE RAZAO_SOCIAL "
            "NOME_FANTAZIA ENDERECO BAIRRO CIDADE UF ESTADO CEP TELEFONE FAX ID_ENTRADA "
            "SEQUENCIAL_REGIAO_VENDA "
            "NOME REPRESENTANTE ID_SETOR_ENTREGA DESCRICAO_SETOR_ENTREGA")
            .split(u' ');

    EXPECT_EQ(colunas(consultas::abrePedidosPendentes(db, 1, inicio, fim)), juntos(pendentes));
    EXPECT_EQ(colunas(consultas::abrePedidosInconsistentes(db, 1, inicio, fim)), juntos(inconsistentes));
    EXPECT_EQ(colunas(consultas::abrePedidosEnviados(db, 1, inicio, fim)), juntos(enviados));
}

struct CasoValores {
    const char* nome;
    std::function<void(Cenario&)> monta;
    // The query under test. The cases store a plain function pointer, so the list functions must
    // keep one common signature.
    Lista lista;
    // Only the columns named here are compared, so a case can stay with the rule it is about.
    Alteracoes esperado;
};

void PrintTo(const CasoValores& caso, std::ostream* os) {
    *os << caso.nome;
}

const CasoValores casosValores[] = {
    {"PedidoDoProprioCliente",
     [](Cenario& c) {
         // The note is cut to its first 20 characters, which leaves "Atenção: não receber". The
         // service time is the difference between the two hours, 510 - 480 = 30.
         c.pedido(1, {{"observacao", "Atenção: não receber após 18h"},
                      {"hora_inicial", 480},
                      {"hora_final", 510},
                      {"sequencial_romaneio", 33}});
     },
     consultas::abrePedidosPendentes,
     {{"SELECIONADO", 0},
      {"SEQUENCIAL_PEDIDO", 1},
      {"PEDIDO_INATIVO", QVariant()},
      {"SITUACAO", "L"},
      {"SITUACAO_SINTEGRA", QVariant()},
      {"DATA_EMISSAO", meio},
      {"DATA_ENTREGA", meio},
      {"OBSERVACAO_PEDIDO", "Atenção: não receber"},
      {"TEMPO_SERVICO", 30},
      {"CODIGO_CLIENTE", 100},
      {"RAZAO_SOCIAL", "Mercado Bom Preço Ltda"},
      {"NOME_FANTAZIA", "Bom Preço"},
      {"ENDERECO", "Rua das Flores, 120"},
      {"NUMERO", "120"},
      {"BAIRRO", "Centro"},
      {"CIDADE", "São Paulo"},
      {"UF", "SP"},
      {"ESTADO", "São Paulo"},
      {"CEP", "01310100"},
      {"TELEFONE", "11345678901234567890"},
      {"FAX", "11345678901234567890"},
      {"ID_ENTRADA", "A"},
      {"SEQUENCIAL_REGIAO_VENDA", 7},
      {"NOME", "Grande SP"},
      {"SEQUENCIAL_ROMANEIO", 33},
      {"REPRESENTANTE", "Silva"},
      {"CGC", "11.222.333/0001-81"},
      {"TIPO_PESSOA", "J"},
      {"INSCRICAO_ESTADUAL", "110.042.490.114"},
      {"E_MAIL", "compras@bompreco.com.br"},
      {"CONTATO", "Marta"},
      {"ID_INTEGRACAO_RAVEX", 900},
      {"CODIGO_EMPRESA", 1},
      {"CONSULTA_SEFAZ", 1},
      {"DESCRICAO_TIPO_CLIENTE", "Supermercado"},
      {"CODIGO_REPRESENTANTE", 1},
      {"ID_SETOR_ENTREGA", 3},
      {"DESCRICAO_SETOR_ENTREGA", "Zona Leste"}}},
    {"ClienteDeRemessa",
     [](Cenario& c) {
         // With a shipping client, name, address, telephone, region, sector and client type come
         // from that client, and what it lacks stays null instead of being taken from client 100.
         // Its empty address number becomes "0" in NUMERO but is left off the street, its missing
         // district becomes one blank, and the trade name stands in for the missing note.
         c.pedido(1, {{"codigo_cliente_remessa", 200}});
     },
     consultas::abrePedidosPendentes,
     {{"CODIGO_CLIENTE", 200},
      {"RAZAO_SOCIAL", "Depósito Central S.A."},
      {"NOME_FANTAZIA", "Depósito"},
      {"OBSERVACAO_PEDIDO", "Depósito"},
      {"ENDERECO", "Avenida Brasil"},
      {"NUMERO", "0"},
      {"BAIRRO", " "},
      {"CIDADE", "Belo Horizonte"},
      {"UF", "MG"},
      {"ESTADO", "Minas Gerais"},
      {"CEP", "30140071"},
      {"TELEFONE", QVariant()},
      {"FAX", QVariant()},
      {"SEQUENCIAL_REGIAO_VENDA", QVariant()},
      {"NOME", QVariant()},
      {"ID_SETOR_ENTREGA", QVariant()},
      {"DESCRICAO_SETOR_ENTREGA", QVariant()},
      {"DESCRICAO_TIPO_CLIENTE", QVariant()},
      {"CGC", QVariant()}}},
    {"LocalDeEntrega",
     [](Cenario& c) {
         // The address comes from the delivery place, while client and telephone remain those of
         // client 100. The empty note falls back to the trade name, and with no hours on the order
         // the service time is 20.
         c.pedido(1,
                  {{"sequencial_local_entrega", 5}, {"observacao", ""}, {"sequencial_categoria_pedido", 2}});
     },
     consultas::abrePedidosPendentes,
     {{"CODIGO_CLIENTE", 100},
      {"OBSERVACAO_PEDIDO", "Bom Preço"},
      {"TEMPO_SERVICO", 20},
      {"CONSULTA_SEFAZ", 0},
      // The place's number is one blank: a value (only an empty text is null).
      {"ENDERECO", "Estrada Velha,  "},
      {"NUMERO", " "},
      {"BAIRRO", " "},
      {"CIDADE", "Curitiba"},
      {"UF", "PR"},
      {"ESTADO", "Paraná"},
      {"CEP", "80000000"},
      {"TELEFONE", "11345678901234567890"}}},
    {"ObservacaoDeBrancosEhUmaObservacao",
     [](Cenario& c) {
         // Blanks are not an empty text, so the trade name does not replace them.
         c.pedido(1, {{"observacao", "   "}});
     },
     consultas::abrePedidosPendentes,
     {{"OBSERVACAO_PEDIDO", "   "}}},
    {"LocalZeroUsaOCliente",
     [](Cenario& c) {
         // Zero means no delivery place, just like null, so the address is the client's own.
         c.pedido(1, {{"sequencial_local_entrega", 0}});
     },
     consultas::abrePedidosPendentes,
     {{"ENDERECO", "Rua das Flores, 120"}, {"CIDADE", "São Paulo"}, {"ESTADO", "São Paulo"}}},
    {"LocalInexistenteUsaOCliente",
     [](Cenario& c) {
         // Place 77 is not registered; the whole address then falls back to the client instead of
         // coming out empty.
         c.pedido(1, {{"sequencial_local_entrega", 77}});
     },
     consultas::abrePedidosPendentes,
     {{"ENDERECO", "Rua das Flores, 120"}, {"UF", "SP"}, {"CEP", "01310100"}}},
    {"InconsistenteMostraOMotivo",
     [](Cenario& c) {
         // The code "B" is shown as a readable reason, whereas the pending list gives the stored
         // code.
         c.pedido(1,
                  {{"situacao_sintegra", "B"}, {"sequencial_local_entrega", 5}, {"sequencial_romaneio", 8}});
     },
     consultas::abrePedidosInconsistentes,
     {{"SELECIONADO", 0},
      {"SITUACAO_SINTEGRA", "Bloqueado na SEFAZ"},
      {"PEDIDO_INATIVO", QVariant()},
      {"ENDERECO", "Estrada Velha,  "},
      {"NUMERO", " "},
      {"ESTADO", "Paraná"},
      {"SEQUENCIAL_ROMANEIO", 8},
      {"REPRESENTANTE", "Silva"},
      {"NOME", "Grande SP"},
      {"DESCRICAO_SETOR_ENTREGA", "Zona Leste"}}},
    {"EnviadoCanceladoFicaNaLista",
     [](Cenario& c) {
         // A cancelled order remains among the sent ones and is marked "S" in PEDIDO_INATIVO. Its
         // value is that of the default item: one box of 2 kg at 10 a kilo gives 20.
         c.pedido(1, {{"situacao", "C"}, {"codigo_cliente_remessa", 200}});
         c.envio(1, QStringLiteral("E"), QStringLiteral("PED_07.txt"));
     },
     consultas::abrePedidosEnviados,
     {{"SELECIONADO", 0},
      {"PEDIDO_INATIVO", "S"},
      {"SITUACAO", "C"},
      {"NOME_ARQUIVO", "PED_07.txt"},
      {"RAZAO_SOCIAL", "Depósito Central S.A."},
      {"ENDERECO", "Avenida Brasil"},
      {"ESTADO", "Minas Gerais"},
      {"TELEFONE", QVariant()},
      {"TOTAL_QTDE", 1},
      {"VALOR_TOTAL", 20}}},
    {"EnviadoDuasVezesNoMesmoArquivoContaUmaVez",
     [](Cenario& c) {
         // The two equal exports must not double the totals. One box gives 1 volume, 2 kg and 20;
         // four units of product 3 give 4 volumes, 4 x 0.5 = 2 kg and 40. Together that is 5, 4
         // and 60.
         c.pedido(1);
         c.item(1, {{"sequencial_produto", 3}, {"quantidade", 4}});
         c.envio(1);
         c.envio(1);
     },
     consultas::abrePedidosEnviados,
     {{"NOME_ARQUIVO", "REMESSA_PEDIDO.txt"}, {"TOTAL_QTDE", 5}, {"TOTAL_PESO", 4}, {"VALOR_TOTAL", 60}}},
};

class Valores : public DatabaseTest, public ::testing::WithParamInterface<CasoValores> {};

TEST_P(Valores, ColunasSeguemSuasRegras) {
    Cenario cenario(db);
    GetParam().monta(cenario);
    const db::Result lista = GetParam().lista(db, 1, inicio, fim);
    // Checked first, because the columns are read from row 0; it also catches an order that comes
    // out twice.
    ASSERT_EQ(lista.rowCount(), 1);
    for (const auto& [coluna, esperado] : GetParam().esperado)
        confere(lista, 0, coluna, esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, Valores, ::testing::ValuesIn(casosValores),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------------------------------------
// Volumes, weight and value of the items
// ---------------------------------------------------------------------------------------------

struct CasoTotais {
    const char* nome;
    // One list of changes for each item of the order, so a case with two entries makes an order
    // with two items.
    QList<Alteracoes> itens;
    // Sold by weight, an item counts quantity divided by average weight, with 1 as the minimum: 3
    // / 5 = 0.6 becomes 1, while 8 / 5 stays 1.6. The stock average comes before the product's
    // weight: 12 / 4 = 3. Sold by unit, it counts the quantity, or 1 when that is null. Once
    // shipped, the shipped quantity counts, and the ordered one if that is 0 or null. No value
    // means that the total is null.
    std::optional<double> volumes;
    // Sold by weight, the quantity already is the weight. By unit it is multiplied by the stock
    // average or else the product's weight: 4 x 2.5 = 10, or 4 x 2 = 8. A shipped item gives its
    // shipped weight, such as 9.5, and with 0 there the plain ordered quantity, 4 and not 8.
    // Boarding mode B goes back to the ordered figures.
    std::optional<double> peso;
    // Goods that go by the kilo are priced on weight: 4 boxes x 2 kg x 3 = 24, using the product's
    // weight even where a stock average exists. Others are priced on quantity: 6 x 1.5 = 9. After
    // shipping, the shipped weight or quantity counts: 9.5 x 2 = 19 and 7 x 1.5 = 10.5. Each item
    // is rounded to cents before the sum, so two at 0.335 make 0.34 + 0.34 = 0.68 and not 0.67.
    double valor;
};

// Product 1: box of 2 kg; 2: by the kilo, 5 kg a piece; 3: unit "UN" of 0.5; 4: unit with an empty
// weight unit over "KG", 3 kg; 5: by the kilo, no weight. Items default to one box at 10.
const CasoTotais casosTotais[] = {
    {"TresQuilosAMediaDeCincoSaoUmVolume",
     {{{"sequencial_produto", 2}, {"tipo_unidade_medida", "P"}, {"quantidade", 3}}},
     1,
     3,
     30},
    {"PesadoPelaMediaDoEstoque",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 12},
       {"peso_medio_estoque", 4},
       {"valor_unitario", 2.5}}},
     3,
     12,
     30},
    {"PesadoFracionado",
     {{{"sequencial_produto", 2}, {"tipo_unidade_medida", "P"}, {"quantidade", 8}}},
     1.6,
     8,
     80},
    {"PesadoSemQuantidade",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", QVariant()},
       {"peso_medio_estoque", 4},
       {"valor_unitario", 2}}},
     std::nullopt,
     0,
     0},
    {"UnidadeEmQuilos", {{{"quantidade", 4}, {"valor_unitario", 3}}}, 4, 8, 24},
    {"UnidadeComMediaDoEstoque",
     {{{"quantidade", 4}, {"peso_medio_estoque", 2.5}, {"valor_unitario", 3}}},
     4,
     10,
     24},
    {"UnidadeDeOutraMedida",
     {{{"sequencial_produto", 3}, {"quantidade", 6}, {"valor_unitario", 1.5}}},
     6,
     3,
     9},
    {"UnidadeSemQuantidade",
     {{{"sequencial_produto", 3}, {"quantidade", QVariant()}, {"valor_unitario", 2}}},
     1,
     std::nullopt,
     0},
    {"UnidadeDePesoVaziaUsaADeMedida",
     {{{"sequencial_produto", 4}, {"quantidade", 2}, {"valor_unitario", 5}}},
     2,
     6,
     30},
    // Shipped with a boarding mode other than B: the shipped figures. Without a mode see below.
    {"ExpedidoEmQuilosComPeso",
     {{{"quantidade", 4},
       {"quantidade_expedido", 5},
       {"quantidade_peso", 9.5},
       {"valor_unitario", 2},
       {"expedido", 1},
       {"modo_embarque", "N"}}},
     5,
     9.5,
     19},
    {"ExpedidoEmQuilosSemPeso",
     {{{"quantidade", 4},
       {"quantidade_expedido", 0},
       {"quantidade_peso", 0},
       {"valor_unitario", 2},
       {"expedido", 1},
       {"modo_embarque", "N"}}},
     4,
     4,
     16},
    {"ExpedidoDeOutraMedida",
     {{{"sequencial_produto", 3},
       {"quantidade", 6},
       {"quantidade_expedido", 7},
       {"quantidade_peso", 3.2},
       {"valor_unitario", 1.5},
       {"expedido", 1},
       {"modo_embarque", "N"}}},
     7,
     3.2,
     10.5},
    {"ExpedidoPesado",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 10},
       {"quantidade_expedido", 3},
       {"quantidade_peso", 10.4},
       {"valor_unitario", 2},
       {"expedido", 1},
       {"modo_embarque", "N"}}},
     3,
     10.4,
     20.8},
    {"ExpedidoPesadoSemQuantidadesExpedidas",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 10},
       {"valor_unitario", 2},
       {"expedido", 1},
       {"modo_embarque", "N"}}},
     10,
     10,
     20},
    {"ExpedidoPesadoEmbarqueBPesaOPedido",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 10},
       {"quantidade_expedido", 3},
       {"quantidade_peso", 10.4},
       {"peso_medio_estoque", 4},
       {"valor_unitario", 2},
       {"expedido", 1},
       {"modo_embarque", "B"}}},
     3,
     10,
     20.8},
    {"ExpedidoPorUnidadeEmbarqueBPesaPelaMedia",
     {{{"quantidade", 4},
       {"quantidade_expedido", 4},
       {"quantidade_peso", 9},
       {"valor_unitario", 1},
       {"expedido", 1},
       {"modo_embarque", "B"}}},
     4,
     8,
     9},
    // MODO_EMBARQUE <> 'B' is not true for a null mode (an empty text is null): the weight is the
    // ordered quantity, as for an item not shipped. A mode of blanks is a mode other than B.
    {"ExpedidoEmbarqueVazioPesaComoNaoExpedido",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 10},
       {"quantidade_expedido", 3},
       {"quantidade_peso", 10.4},
       {"valor_unitario", 1},
       {"expedido", 1},
       {"modo_embarque", ""}}},
     3,
     10,
     10.4},
    {"ExpedidoEmbarqueNuloPesaComoNaoExpedido",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 10},
       {"quantidade_expedido", 3},
       {"quantidade_peso", 10.4},
       {"valor_unitario", 1},
       {"expedido", 1},
       {"modo_embarque", QVariant()}}},
     3,
     10,
     10.4},
    {"ExpedidoEmbarqueDeBrancoPesaOExpedido",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 10},
       {"quantidade_expedido", 3},
       {"quantidade_peso", 10.4},
       {"valor_unitario", 1},
       {"expedido", 1},
       {"modo_embarque", " "}}},
     3,
     10.4,
     10.4},
    {"ExpedidoNuloNaoEstaExpedido",
     {{{"sequencial_produto", 2},
       {"tipo_unidade_medida", "P"},
       {"quantidade", 10},
       {"quantidade_expedido", 3},
       {"quantidade_peso", 11},
       {"valor_unitario", 1},
       {"expedido", QVariant()}}},
     2,
     10,
     10},
    {"ValorArredondadoPorItem",
     {{{"sequencial_produto", 3}, {"valor_unitario", 0.335}},
      {{"sequencial_produto", 3}, {"valor_unitario", 0.335}}},
     2,
     1,
     0.68},
    {"ItensSomadosSemOsRotulados",
     {{{"sequencial_produto", 2}, {"tipo_unidade_medida", "P"}, {"quantidade", 3}},
      {{"sequencial_produto", 3}, {"quantidade", 6}, {"valor_unitario", 1.5}},
      {{"sequencial_produto", 2}, {"tipo_unidade_medida", "P"}, {"quantidade", 100}, {"rotulo", "ETQ-9"}}},
     7,
     6,
     39},
};

using TotaisTest = DatabaseTest;

// Every case goes into each list: pending as order 100+n, inconsistent as 200+n, sent as 300+n.
TEST_F(TotaisTest, VolumesPesoEValorPorItemEmCadaLista) {
    Cenario cenario(db);
    const int casos = int(std::size(casosTotais));
    for (int n = 0; n < casos; ++n) {
        // The bases are 100 apart, so the table may hold at most 100 cases before the order
        // numbers of two lists collide.
        for (int base : {100, 200, 300}) {
            cenario.pedidoSemItens(base + n);
            for (const Alteracoes& item : casosTotais[n].itens)
                cenario.item(base + n, item);
        }
        // Only the 200 group is blocked and only the 300 group is exported, which sends each copy
        // of a case to a different list.
        cenario.ajusta(QStringLiteral("norax_ven.pedido"), QStringLiteral("sequencial_pedido"), 200 + n,
                       {{"situacao_sintegra", "B"}});
        cenario.envio(300 + n);
    }
    const db::Result listas[] = {consultas::abrePedidosPendentes(db, 1, inicio, fim),
                                 consultas::abrePedidosInconsistentes(db, 1, inicio, fim),
                                 consultas::abrePedidosEnviados(db, 1, inicio, fim)};
    for (const db::Result& lista : listas) {
        // Rows are matched to cases by position below. That works only if each list has one row
        // per case and sorts by order number, so a wrong count stops the test here.
        ASSERT_EQ(lista.rowCount(), casos);
        for (int n = 0; n < casos; ++n) {
            const CasoTotais& caso = casosTotais[n];
            SCOPED_TRACE(QStringLiteral("%1 (pedido %2)")
                             .arg(QString::fromLatin1(caso.nome))
                             .arg(lista.value(n, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt())
                             .toStdString());
            // A missing expectation turns into a null variant, which makes the comparison demand
            // null instead of 0.
            confere(lista, n, QStringLiteral("TOTAL_QTDE"),
                    caso.volumes ? QVariant(*caso.volumes) : QVariant());
            confere(lista, n, QStringLiteral("TOTAL_PESO"), caso.peso ? QVariant(*caso.peso) : QVariant());
            confere(lista, n, QStringLiteral("VALOR_TOTAL"), caso.valor);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Average weight 0
// ---------------------------------------------------------------------------------------------

struct CasoDivisao {
    const char* nome;
    std::function<void(Cenario&)> monta;
    // Tells which of the three searches must fail. A failure belongs to the list that shows the
    // order and must not spread to the other two.
    bool falhaPendentes;
    bool falhaInconsistentes;
    bool falhaEnviados;
};

void PrintTo(const CasoDivisao& caso, std::ostream* os) {
    *os << caso.nome;
}

// An unshipped item sold by weight whose product has no weight.
const Alteracoes semPeso = {{"sequencial_produto", 5}, {"tipo_unidade_medida", "P"}, {"quantidade", 3}};

// Takes the first list by value, so the shared item stays unchanged. The additions come last and
// are applied last, which lets them override a column already named, such as the quantity.
Alteracoes comMais(Alteracoes item, const Alteracoes& mais) {
    item.append(mais);
    return item;
}

const CasoDivisao casosDivisao[] = {
    {"ProdutoSemPeso",
     [](Cenario& c) {
         // The order also has its sound default item; one item without weight is enough to make
         // the whole search fail.
         c.pedido(1);
         c.item(1, semPeso);
     },
     true, false, false},
    {"MediaDoEstoqueZero",
     [](Cenario& c) {
         c.pedidoSemItens(1);
         // The product does weigh 5 kg, but a stock average of 0 is a value and is used before the
         // product's weight, so the division is still by zero.
         c.item(1, {{"sequencial_produto", 2},
                    {"tipo_unidade_medida", "P"},
                    {"quantidade", 3},
                    {"peso_medio_estoque", 0}});
     },
     true, false, false},
    {"ClienteBloqueado",
     [](Cenario& c) {
         // Blocked at the tax authority, the order is computed only by the inconsistent list.
         c.pedidoSemItens(1, {{"situacao_sintegra", "B"}});
         c.item(1, semPeso);
     },
     false, true, false},
    {"PedidoEnviado",
     [](Cenario& c) {
         c.pedidoSemItens(1);
         c.item(1, semPeso);
         c.envio(1);
     },
     false, false, true},
    {"ItemRotulado",
     [](Cenario& c) {
         // The default item keeps the order in the pending list, so it is the label, and not the
         // absence of the order, that keeps the other item out of the division.
         c.pedido(1);
         c.item(1, comMais(semPeso, {{"rotulo", "ETQ-1"}}));
     },
     false, false, false},
    {"ItemExpedido",
     [](Cenario& c) {
         // A shipped item takes its volumes from the shipped or ordered quantity, with no average
         // weight involved.
         c.pedidoSemItens(1);
         c.item(1, comMais(semPeso, {{"expedido", 1}}));
     },
     false, false, false},
    {"VendidoPorUnidade",
     [](Cenario& c) {
         // Volumes of goods sold by unit are the quantity itself, so the missing weight is not
         // divided by.
         c.pedidoSemItens(1);
         c.item(1, comMais(semPeso, {{"tipo_unidade_medida", "U"}}));
     },
     false, false, false},
    {"SemQuantidade",
     [](Cenario& c) {
         // With a null quantity the volumes come out null and the search succeeds, even though the
         // product has no weight.
         c.pedidoSemItens(1);
         c.item(1, comMais(semPeso, {{"quantidade", QVariant()}}));
     },
     false, false, false},
    {"PedidosForaDasListas",
     [](Cenario& c) {
         // Each of these orders breaks a different condition of the lists: company, date, closing,
         // representative or status. An item that would fail the division must do no harm as long
         // as its order is not listed.
         c.pedidoSemItens(1, {{"codigo_empresa", 2}});
         c.pedidoSemItens(2, {{"data_emissao", fora}});
         c.pedidoSemItens(3, {{"fechado", 0}});
         c.pedidoSemItens(4, {{"codigo_representante", QVariant()}});
         c.pedidoSemItens(5, {{"situacao", "C"}});
         for (int pedido = 1; pedido <= 5; ++pedido)
             c.item(pedido, semPeso);
         // A sound order gives the pending search a row to compute, so its success does not come
         // from an empty list.
         c.pedido(6);
     },
     false, false, false},
};

class Divisao : public DatabaseTest, public ::testing::WithParamInterface<CasoDivisao> {};

// Calls the query directly, since its result does not matter here. An exception of another type is
// not caught and fails the test by itself.
void confereFalha(db::Database& banco, Lista lista, bool falha) {
    if (!falha) {
        EXPECT_NO_THROW(lista(banco, 1, inicio, fim));
        return;
    }
    try {
        lista(banco, 1, inicio, fim);
        // Reached only when the query returned normally. It records the failure without throwing.
        ADD_FAILURE() << "the search did not fail";
    } catch (const db::DatabaseError& erro) {
        // 22012 is PostgreSQL's code for division by zero. The check of the text below also needs
        // a server whose messages are in English.
        EXPECT_EQ(erro.sqlState(), QStringLiteral("22012"));
        EXPECT_TRUE(erro.text().contains(QStringLiteral("division by zero"))) << erro.what();
    }
}

// The three lists run one after another on the same connection, so a search that fails must leave
// it usable for the next.
TEST_P(Divisao, SoUmItemPesadoListadoENaoExpedidoDivide) {
    Cenario cenario(db);
    GetParam().monta(cenario);
    {
        SCOPED_TRACE("Pendentes");
        confereFalha(db, consultas::abrePedidosPendentes, GetParam().falhaPendentes);
    }
    {
        SCOPED_TRACE("Inconsistentes");
        confereFalha(db, consultas::abrePedidosInconsistentes, GetParam().falhaInconsistentes);
    }
    {
        SCOPED_TRACE("Enviados");
        confereFalha(db, consultas::abrePedidosEnviados, GetParam().falhaEnviados);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, Divisao, ::testing::ValuesIn(casosDivisao),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------------------------------------
// Routed returns, companies, parameters
// ---------------------------------------------------------------------------------------------

using ConsultasDoConsole = DatabaseTest;

TEST_F(ConsultasDoConsole, PesquisaLigaEmpresaComoNumeroEPeriodoComoDatas) {
    const db::Params params = consultas::parametrosPesquisa(3, inicio, fim);
    // The type is checked as well as the value: the company goes as a floating-point number
    // although it is passed in as 3, and the period goes as pure dates without a time.
    EXPECT_EQ(params.value(QStringLiteral("CODIGO_EMPRESA")).typeId(), QMetaType::Double);
    EXPECT_EQ(params.value(QStringLiteral("CODIGO_EMPRESA")).toDouble(), 3.0);
    EXPECT_EQ(params.value(QStringLiteral("DATA_INICIAL")).typeId(), QMetaType::QDate);
    EXPECT_EQ(params.value(QStringLiteral("DATA_INICIAL")).toDate(), inicio);
    EXPECT_EQ(params.value(QStringLiteral("DATA_FINAL")).toDate(), fim);
}

TEST_F(ConsultasDoConsole, RetornosDoPeriodoEmDiasInteirosPorNumero) {
    struct Retorno {
        int id;
        int empresa;
        QVariant importacao;
        const char* situacao;
    };
    // The numbers are out of sequence on purpose, so the expected 2, 3, 5 also proves the sorting.
    // Return 3 sits at the first instant of the period and 5 at its last second, while 4 and 6 lie
    // just outside. Number 7 belongs to company 2, and 8 has no import date.
    const Retorno retornos[] = {
        {5, 1, dia(fim, 23, 59, 59), "P"},
        {3, 1, dia(inicio), "F"},
        {4, 1, dia(inicio.addDays(-1), 23, 59, 59), "P"},
        {6, 1, dia(fim.addDays(1)), "P"},
        {7, 2, meio, "P"},
        {2, 1, dia(QDate(2024, 3, 15), 12), "X"},
        {8, 1, QVariant(), "P"},
    };
    for (const Retorno& r : retornos)
        insere(db, QStringLiteral("norax_ven.retorno_roteirizador"),
               {{"id_retorno_roteirizador", r.id},
                {"codigo_empresa", r.empresa},
                {"data_importacao", r.importacao},
                {"situacao", r.situacao},
                {"nome_arquivo", QStringLiteral("rota_%1.csv").arg(r.id)},
                {"arquivo", QByteArray("1;2;3\r\n")},
                {"inconsistencias", r.id == 2 ? QVariant("Romaneio 9: já foi expedido.") : QVariant()}});

    const db::Result lista = consultas::abreRetornos(db, 1, inicio, fim);
    // Compared exactly as returned, including the mixed case of one name, whereas the reads below
    // use upper case and so need a lookup that ignores case.
    EXPECT_EQ(juntos(lista.columns()),
              "codigo_empresa | id_retorno_roteirizador | data_importacao | situacaoDesc | "
              "situacao | tem_arquivo | nome_arquivo | inconsistencias");
    ASSERT_EQ(lista.rowCount(), 3);
    const int ids[] = {2, 3, 5};
    // Return 2 has the status "X", which has no description, so null is expected instead of a
    // default text.
    const QVariant descricoes[] = {QVariant(), QStringLiteral("Finalizado"), QStringLiteral("Pendente")};
    for (int linha = 0; linha < 3; ++linha) {
        confere(lista, linha, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), ids[linha]);
        confere(lista, linha, QStringLiteral("SITUACAODESC"), descricoes[linha]);
        confere(lista, linha, QStringLiteral("CODIGO_EMPRESA"), 1);
        confere(lista, linha, QStringLiteral("NOME_ARQUIVO"), QStringLiteral("rota_%1.csv").arg(ids[linha]));
        // The file itself is read only when opened.
        EXPECT_EQ(lista.value(linha, QStringLiteral("TEM_ARQUIVO")).toBool(), true);
    }
    confere(lista, 0, QStringLiteral("INCONSISTENCIAS"), QStringLiteral("Romaneio 9: já foi expedido."));
    confere(lista, 2, QStringLiteral("DATA_IMPORTACAO"), dia(fim, 23, 59, 59));
}

// The list says whether a file is stored; the file is read alone, for its own company.
TEST_F(ConsultasDoConsole, OArquivoDoRetornoELidoSoQuandoAberto) {
    // The numbers ascend because the results are matched to this table by position. A file of zero
    // bytes counts as no file, the same as null.
    const struct {
        int id;
        QVariant arquivo;
        bool tem;
    } retornos[] = {{11, QByteArray("a;b\r\n"), true}, {12, QByteArray(""), false}, {13, QVariant(), false}};
    for (const auto& r : retornos)
        insere(db, QStringLiteral("norax_ven.retorno_roteirizador"),
               {{"id_retorno_roteirizador", r.id},
                {"codigo_empresa", 1},
                {"data_importacao", dia(fim)},
                {"arquivo", r.arquivo}});
    const db::Result lista = consultas::abreRetornos(db, 1, inicio, fim);
    ASSERT_EQ(lista.rowCount(), 3);
    for (int linha = 0; linha < 3; ++linha) {
        SCOPED_TRACE(retornos[linha].id);
        EXPECT_FALSE(lista.hasColumn(QStringLiteral("ARQUIVO")));
        EXPECT_EQ(lista.value(linha, QStringLiteral("TEM_ARQUIVO")).toBool(), retornos[linha].tem);
    }
    EXPECT_EQ(consultas::abreArquivoRetorno(db, 1, 11).toByteArray(), QByteArray("a;b\r\n"));
    EXPECT_TRUE(consultas::abreArquivoRetorno(db, 1, 13).isNull());
    // The number alone must not open a file: return 11 exists, but belongs to company 1.
    EXPECT_TRUE(consultas::abreArquivoRetorno(db, 2, 11).isNull()); // another company's
}

// Run as an ordinary login role: the permission function is owned by the superuser, who is granted
// company 5 too, so a check that looked at the function's owner would list it.
TEST_F(ConsultasDoConsole, EmpresasPermitidasPorCodigoComDoisDigitos) {
    // Roles are shared by all databases of a PostgreSQL server, so the process number keeps test
    // runs at the same time from using one name.
    const QString usuario = QStringLiteral("vendas_%1").arg(QCoreApplication::applicationPid());
    db.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE norax_user").arg(usuario));
    struct Empresa {
        int codigo;
        const char* nome;
        // Null stands for the new login role, an empty text for nobody, and any other text is the
        // user who receives the permission.
        const char* usuario;
    };
    const Empresa empresas[] = {
        {10, "Gama Alimentos", nullptr}, {1, "Água Branca Ltda", nullptr}, {123, "Delta Frios", nullptr},
        {2, "Beta Laticínios", nullptr}, {5, "Sem Permissão", "postgres"}, {7, "Sem Ninguém", ""},
    };
    for (const Empresa& e : empresas) {
        insere(db, QStringLiteral("norax_fis.empresa"),
               {{"codigo_empresa", e.codigo}, {"razao_social", e.nome}});
        if (e.usuario && !*e.usuario)
            continue;
        // Companies 5 and 7 exist but must not be listed: the first is granted to "postgres", the
        // second to no one.
        insere(
            db, QStringLiteral("norax.permissao_usuario_empresa"),
            {{"usuario", e.usuario ? QString::fromUtf8(e.usuario) : usuario}, {"codigo_empresa", e.codigo}});
    }

    // A second connection, logged in as the new role, because the company list depends on who is
    // connected.
    db::Database comoUsuario;
    comoUsuario.adopt(testDb->connect(usuario));
    // The ERP works under the group role; the login user's companies stay.
    for (const bool comPapel : {false, true}) {
        if (comPapel)
            comoUsuario.executeScript(QStringLiteral("SET ROLE norax_user"));
        const db::Result lista = consultas::abreEmpresas(comoUsuario);
        QStringList textos;
        QList<int> codigos;
        for (int linha = 0; linha < lista.rowCount(); ++linha) {
            codigos << lista.value(linha, QStringLiteral("CODIGO_EMPRESA")).toInt();
            textos << lista.value(linha, QStringLiteral("RAZAO_SOCIAL")).toString();
        }
        // Sorted by code as a number. In the text the code is padded to two digits, giving "01",
        // while 123 keeps its three.
        EXPECT_EQ(codigos, QList<int>({1, 2, 10, 123})) << comPapel;
        EXPECT_EQ(juntos(textos),
                  "01 - Água Branca Ltda | 02 - Beta Laticínios | 10 - Gama Alimentos | 123 - Delta Frios")
            << comPapel;
    }
    // The handle is fetched before the release and then closed by hand.
    PGconn* handle = comoUsuario.handle();
    comoUsuario.release();
    PQfinish(handle);
    db.executeScript(QStringLiteral("DROP ROLE %1").arg(usuario));
}

TEST_F(ConsultasDoConsole, ParametrosTrazemTodasAsColunasDaEmpresa) {
    insere(db, QStringLiteral("norax_ven.parametros"),
           {{"codigo_empresa", 1}, {"layout_exportacao_dados", 3}, {"roteirizar_pedidos_filtro", "E"}});
    insere(db, QStringLiteral("norax_ven.parametros"),
           {{"codigo_empresa", 2}, {"layout_exportacao_dados", 5}, {"frete_padrao", "1"}});

    // The expected columns come from the database catalogue, so the test follows a change of the
    // table by itself: the query must return all of them, in table order.
    const db::Result todas =
        db.query(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                "WHERE table_schema = 'norax_ven' AND table_name = 'parametros' "
                                "ORDER BY ordinal_position"));
    QStringList esperadas;
    for (const QVariantList& linha : todas.rows())
        esperadas << linha.first().toString();

    const db::Result parametros = consultas::abreParametros(db, 2);
    EXPECT_EQ(juntos(parametros.columns()), juntos(esperadas));
    ASSERT_EQ(parametros.rowCount(), 1);
    confere(parametros, 0, QStringLiteral("CODIGO_EMPRESA"), 2);
    confere(parametros, 0, QStringLiteral("LAYOUT_EXPORTACAO_DADOS"), 5);
    confere(parametros, 0, QStringLiteral("FRETE_PADRAO"), QStringLiteral("1"));
    // A company without parameters gives an empty result and no error, the situation of the
    // console test that opens without a layout.
    EXPECT_TRUE(consultas::abreParametros(db, 9).isEmpty());
}

} // namespace
