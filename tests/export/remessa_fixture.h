/*
 * Gives the export tests a database with known rows and the means to compare written files byte by
 * byte. SetUp of RemessaTest chooses an export folder inside a temporary directory, then inserts
 * parameters, clients, products, orders, items and vehicles. A test stages the order or vehicle
 * numbers it wants, runs a writer on diretorio, and checks the bytes read by conteudo against
 * those from esperado. ProgressoGravado can stand in for the progress panel when captions, totals
 * and hiding matter as well.
 */
#pragma once

// Orders, clients, products and vehicles whose remittance files tests/data/export holds, worked out
// by hand from the layout tables (gera_esperados.sh there).

#include "host/clausula_in.h"
#include "platform/progress.h"
#include "support/test_database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <string>

// What the writers showed: captions, the last position, how often the panel was hidden.
class ProgressoGravado : public Progress {
public:
    // The callback runs after the caption and total are stored, so it already finds them in the
    // lists.
    void start(const QString& legenda, int total) override {
        legendas << legenda;
        totais << total;
        if (aoIniciar)
            aoIniciar(legenda);
    }
    void step(int posicao) override { ultimaPosicao = posicao; }
    void finish() override { ++ocultacoes; }

    QStringList legendas;
    QList<int> totais;
    // -1 tells a panel that got no step from one left at position 0.
    int ultimaPosicao = -1;
    int ocultacoes = 0;
    // Optional. It starts empty, and start tests it first because calling an empty std::function
    // throws.
    std::function<void(const QString&)> aoIniciar;
};

// The size is passed along, so a zero byte inside the data does not end the string early.
inline std::string bytes(const QByteArray& dados) {
    return std::string(dados.constData(), size_t(dados.size()));
}

// An unreadable file gives a text naming its path instead of an empty string, so a comparison
// fails with the path in its message and an empty file is not mistaken for a missing one.
inline std::string conteudo(const QString& caminho) {
    QFile arquivo(caminho);
    // Opened without QIODevice::Text, which on Windows would turn CR LF into LF and spoil the
    // length checks.
    if (!arquivo.open(QIODevice::ReadOnly))
        return "<" + caminho.toStdString() + " cannot be read>";
    return bytes(arquivo.readAll());
}

// ROT_TEST_DATA must be a string literal, because the compiler joins it to the literal beside it.
inline std::string esperado(const char* nome) {
    return conteudo(QStringLiteral(ROT_TEST_DATA "/export/") + QString::fromLatin1(nome));
}

// Lengths of the CR LF lines of a file's bytes; -1 for a last line without its CR LF.
inline QList<int> comprimentosLinhas(const std::string& dados) {
    QList<int> comprimentos;
    size_t inicio = 0;
    // "ab\r\nc" gives 2 and then -1, "ab\r\n" gives just 2, and empty data gives an empty list.
    while (inicio < dados.size()) {
        const size_t fim = dados.find("\r\n", inicio);
        if (fim == std::string::npos) {
            comprimentos << -1;
            break;
        }
        comprimentos << int(fim - inicio);
        // Skips both the CR and the LF, so neither counts in any length.
        inicio = fim + 2;
    }
    return comprimentos;
}

class RemessaTest : public DatabaseTest {
protected:
    // diretorio has to be set before criaCadastros runs, as the parameters row stores it.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // Two levels below the temporary folder, neither of which exists yet. A writer has to
        // create them, and a test can put a plain file in their place to make that fail.
        diretorio = pasta.path() + QStringLiteral("/roteirizacao/pathfind");
        criaCadastros();
    }

    // The date part of today's file names, read from the server apart from the code under test.
    QString dataArquivo() {
        // PostgreSQL fixes localtimestamp when the transaction starts. Inside one open transaction
        // repeated calls give the same date; outside one, the date may change at midnight between
        // a writer and this call.
        return escalar(db, QStringLiteral("SELECT to_char(localtimestamp(0), 'DD-MM-YYYY')")).toString();
    }

    // Clears the list before filling it, so a second call replaces the selection and an empty list
    // selects no order. Orders use list 1 and vehicles list 2, which lets a test stage both.
    void stagePedidos(std::initializer_list<int> pedidos) {
        LimpaClausulaIn(db, 1);
        for (const int pedido : pedidos)
            InsereClausulaIn(db, 1, qlonglong(pedido));
    }

    void stageVeiculos(std::initializer_list<int> veiculos) {
        LimpaClausulaIn(db, 2);
        for (const int veiculo : veiculos)
            InsereClausulaIn(db, 2, qlonglong(veiculo));
    }

    // Deletes its folder and the exported files when the test object is destroyed, so they last
    // for the whole test.
    QTemporaryDir pasta;
    QString diretorio;

private:
    // Rows go in before the rows that name them: clients before delivery places and orders, and
    // orders and products before items.
    void criaCadastros() {
        // The host's client codes are numbers without a precision; ours stop at 10 digits. Widen
        // them so that a code longer than its 15-character field can occur.
        db.executeScript(QStringLiteral(R"(
ALTER TABLE norax_fin.cliente ALTER codigo_cliente TYPE numeric;
ALTER TABLE norax_ven.pedido ALTER codigo_cliente TYPE numeric, ALTER codigo_cliente_remessa TYPE numeric;
)"));
        // The path saved here is the folder the tests search, so an export configured from this
        // row writes where they look.
        insere(db, QStringLiteral("norax_ven.parametros"),
               {{"codigo_empresa", 1},
                {"layout_exportacao_dados", 3},
                {"caminho_gravacao_arquivo_exp", diretorio},
                {"roteirizar_pedidos", "L"},
                {"roteirizar_pedidos_filtro", "E"}});
        insere(db, QStringLiteral("norax_fin.tipo_cadastro"),
               {{"id_tipo_cadastro", 1}, {"codigo", "VAREJO"}});
        // Orders 1001 and 1003 name this representative; order 1002 has none.
        insere(db, QStringLiteral("norax_fin.representante"),
               {{"codigo_representante", 45},
                {"razao_social", QStringLiteral("REPRESENTAÇÕES Conceição Ltda")},
                {"nome_fantasia", QStringLiteral("Conceição")}});

        // The extreme client: a code of 16 digits for a field of 15, accents in name and address,
        // and blanks around the number. The latitude is given with 12 characters and the longitude
        // with 9, on either side of the ten-character columns.
        insere(db, QStringLiteral("norax_fin.cliente"),
               {{"codigo_cliente", QStringLiteral("1234567890123456")},
                {"razao_social", QStringLiteral("AÇOUGUE E MERCEARIA SÃO JOÃO DO CENTRO LTDA")},
                {"cgc", "12.345.678/0001-90"},
                {"endereco", QStringLiteral("AVENIDA ANHANGÜERA ESQUINA COM RUA DA CONCEIÇÃO SETOR CENTRAL")},
                {"numero", " 1234 "},
                {"bairro", "SETOR CENTRAL"},
                {"cidade", QStringLiteral("GOIÂNIA")},
                {"uf", "GO"},
                {"cep", "74.043-010"},
                {"situacao", "A"},
                {"latitude", QStringLiteral("-16.68689123")},
                {"longitude", QStringLiteral("-49.26479")},
                {"id_tipo_cadastro", 1}});
        // Has no cgc and no coordinates of its own. Its city differs from that of delivery place
        // 900, so a file shows which of the two addresses was taken.
        insere(db, QStringLiteral("norax_fin.cliente"),
               {{"codigo_cliente", 77},
                {"razao_social", QStringLiteral("José & Filhos Comércio Ltda")},
                {"endereco", "RUA DIREITA"},
                {"numero", "5"},
                {"bairro", "CENTRO"},
                {"cidade", "SANTOS"},
                {"uf", "SP"},
                {"cep", "11010-000"},
                {"situacao", "I"}});
        // Reached just through order 1003, as its shipment client. It has no district, city or
        // postal code, and its state is in lower case.
        insere(db, QStringLiteral("norax_fin.cliente"),
               {{"codigo_cliente", 300},
                {"razao_social", "EXPORTADORA DEL PLATA"},
                {"endereco", "AV CORRIENTES"},
                {"numero", "100"},
                {"uf", "ex"},
                {"situacao", "A"}});
        insere(db, QStringLiteral("norax_fin.local_entrega"),
               {{"sequencial_local_entrega", 900},
                {"codigo_cliente", 77},
                {"endereco", QStringLiteral("RUA SÃO JOÃO")},
                {"numero", "12"},
                {"bairro", "VILA MARIANA"},
                {"cidade", QStringLiteral("SÃO PAULO")},
                {"uf", "SP"},
                {"cep", "04101-000"},
                {"latitude", QStringLiteral("-23.5874162")},
                {"longitude", QStringLiteral("-46.6361512")}});

        // The description has 37 characters, more than the 30 that the product query of the export
        // returns.
        produto(1, 501, QStringLiteral("FILÉ DE PEITO DE FRANGO CONGELADO 1KG"), 10, 0, "UN", {}, {}, 120,
                12.5, 12);
        produto(2, 502, QStringLiteral("LINGUIÇA TOSCANA"), 20, 0, "KG", {}, "CCO", 1.5, 1.55, 1.5);
        // Sold in UN but weighed in KG. The net weight of 5 is the middle factor in the value of
        // item 3 below.
        produto(3, 503, QStringLiteral("AÇÚCAR CRISTAL 5KG"), 10, 0, "UN", "KG", {}, 12, 5.1, 5);
        // The one product with situacao 1; item 5 uses it to put an inactive product into an
        // order.
        produto(4, 504, QStringLiteral("PRODUTO FORA DE LINHA"), 30, 1, "UN", {}, {}, 6, 1, 1);

        pedido(1001, 5001, QStringLiteral("1234567890123456"), {}, {}, 45, QDate(2026, 12, 10),
               QDate(2026, 12, 15));
        // The address comes through delivery place 900, and the delivery date is left out.
        pedido(1002, 5002, 77, {}, 900, {}, QDate(2026, 12, 11), {});
        // Ordered by client 77 but shipped to client 300, so the two roles can be told apart.
        pedido(1003, 5003, 77, 300, {}, 45, QDate(2026, 12, 12), QDate(2026, 12, 16));

        // 10 x 25.50 = 255.00; weight 10 x 12; 10 units.
        item(1, 1001, 1, "U", 0, {}, 10, {}, {}, {}, 25.5);
        // Shipped by weight: 3.1 x 20 = 62.00; 2 units shipped; CCO product.
        item(2, 1001, 2, "P", 1, "N", 2, 2, 3.1, {}, 20);
        // Shipped by unit of a product weighed in KG, no weight taken: 4 x 5 x 10 = 200.00.
        item(3, 1001, 3, "U", 1, "N", 4, 0, 0, {}, 10);
        // By weight, not shipped: 30 / 12 = 2.5 units, rounded to 3 in the order file.
        item(4, 1002, 1, "P", 0, {}, 30, {}, {}, 12, 2);
        // Inactive product without a quantity: not in the product file, value 0, one unit.
        item(5, 1002, 4, "U", 0, {}, {}, {}, {}, {}, 3);
        item(6, 1003, 3, "U", 0, {}, 1, {}, {}, {}, 10);

        // Vehicle 8 is inactive. Vehicle 9 is active but no test stages it, so it would show up in
        // the file if the staged list were ignored.
        veiculo(10, "ABC 1234", "A", 1500, 12.5);
        veiculo(7, "XYZ-9876", "A", 12345.678, {});
        veiculo(8, "AAA0001", "I", 100, 1);
        veiculo(9, "BBB0002", "A", 100, 1);
    }

protected:
    // The QVariant parameters accept {} for a column without a value; the plain parameters always
    // need one.
    void produto(int sequencial, int codigo, const QString& descricao, int linha, int situacao,
                 const QVariant& unidadeMedida, const QVariant& unidadePeso, const QVariant& classificacao,
                 double quantidadeCaixa, double pesoBruto, double pesoLiquido) {
        insere(db, QStringLiteral("norax_ven.produto"),
               {{"sequencial_produto", sequencial},
                {"codigo_produto", codigo},
                {"descricao", descricao},
                {"sequencial_linha", linha},
                {"situacao", situacao},
                {"codigo_unidade_medida", unidadeMedida},
                {"codigo_unidade_peso", unidadePeso},
                {"tipo_classificacao", classificacao},
                {"quantidade_caixa", quantidadeCaixa},
                {"peso_bruto", pesoBruto},
                {"peso_liquido", pesoLiquido}});
    }

    // Company, fechado and situacao are the same for all orders, so a test that needs another
    // state updates the row afterwards. An invalid QDate becomes an empty QVariant, as for the
    // delivery date of order 1002.
    void pedido(int sequencial, int numero, const QVariant& cliente, const QVariant& clienteRemessa,
                const QVariant& localEntrega, const QVariant& representante, const QDate& emissao,
                const QDate& entrega) {
        insere(db, QStringLiteral("norax_ven.pedido"),
               {{"sequencial_pedido", sequencial},
                {"codigo_empresa", 1},
                {"numero_pedido", numero},
                {"codigo_cliente", cliente},
                {"codigo_cliente_remessa", clienteRemessa},
                {"sequencial_local_entrega", localEntrega},
                {"codigo_representante", representante},
                {"data_emissao", emissao.isValid() ? QVariant(emissao) : QVariant()},
                {"data_entrega", entrega.isValid() ? QVariant(entrega) : QVariant()},
                {"fechado", 1},
                {"situacao", "L"}});
    }

    // quantidade is what was ordered, while expedida and peso hold what was shipped in units and
    // in weight. Item 2 has 2, 2 and 3.1 there, and its value comes from the weight.
    void item(int sequencial, int pedido, int produto, const QVariant& tipo, const QVariant& expedido,
              const QVariant& modo, const QVariant& quantidade, const QVariant& expedida,
              const QVariant& peso, const QVariant& pesoMedio, double valorUnitario) {
        insere(db, QStringLiteral("norax_ven.item_pedido"),
               {{"sequencial_item_pedido", sequencial},
                {"sequencial_pedido", pedido},
                {"sequencial_produto", produto},
                {"tipo_unidade_medida", tipo},
                {"expedido", expedido},
                {"modo_embarque", modo},
                {"quantidade", quantidade},
                {"quantidade_expedido", expedida},
                {"quantidade_peso", peso},
                {"peso_medio_estoque", pesoMedio},
                {"valor_unitario", valorUnitario}});
    }

    void veiculo(int codigo, const QString& placa, const QString& situacao, const QVariant& carga,
                 const QVariant& volume) {
        insere(db, QStringLiteral("norax_fro.equipamento"),
               {{"codigo_equipamento", codigo},
                {"numero_placa", placa},
                {"ativo_inativo", situacao},
                {"capacidade_carga", carga},
                {"capacidade_m3", volume}});
    }
};
