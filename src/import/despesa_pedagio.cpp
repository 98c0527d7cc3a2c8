/*
 * Posts a route's toll on two levels: an expense header found by load number, and under it one
 * item for the toll's expense type. The entry method gathers what the rows need (trip category,
 * expense group, approval flag, supplier), with 0 standing in where a lookup finds no row, then
 * writes the header and after it the item, which needs the header's number. Both levels update
 * what exists before inserting, so posting a load again overwrites its figures. Problems found on
 * the way pass through one recorder that also raises the caller's counter.
 */
#include "import/despesa_pedagio.h"

#include "host/database_helpers.h"
#include "import/validacao_pedidos.h"

#include <QDateTime>

namespace {

QDateTime inicioDoDia(const QDate& data) {
    return QDateTime(data, QTime(0, 0));
}

} // namespace

DespesaPedagio::DespesaPedagio(db::Database& database, ValidacaoPedidos& validacao,
                               const QVariant& idTipoDespesaPedagio)
    : database_(database), validacao_(validacao), idTipoDespesaPedagio_(idTipoDespesaPedagio) {}

// Recording and counting stay together so that the caller's counter keeps pace with the recorded
// list. The counter goes up last: if the recording throws, nothing is counted.
void DespesaPedagio::registra(int& contador, double romaneio, double codigoEmpresa, const QString& placa,
                              const QString& descricao) {
    validacao_.registraInconsistencia(romaneio, 0, codigoEmpresa, placa, descricao);
    ++contador;
}

// Null when the load has no header yet. If it has several, the lowest SEQUENCIAL_CONTROLE wins, so
// repeated calls settle on the same one.
QVariant DespesaPedagio::controleDoRomaneio(double romaneio) {
    const db::Result cabecalho = database_.query(QStringLiteral("SELECT D.*\n"
                                                                "  FROM NORAX_FRO.LANCAMENTO_DESPESA D\n"
                                                                " WHERE D.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
                                                                " ORDER BY D.SEQUENCIAL_CONTROLE"),
                                                 {{QStringLiteral("ROMANEIO"), romaneio}});
    return cabecalho.isEmpty() ? QVariant() : cabecalho.value(0, QStringLiteral("SEQUENCIAL_CONTROLE"));
}

// Runs inside the caller's transaction, which the savepoints below depend on. A normal return does
// not mean the toll was posted; the caller has to look at `contador` for that.
void DespesaPedagio::lancaDespesaPedagio(const QString& placa, int& contador, double romaneio,
                                         double codigoVeiculo, double codigoEmpresa, double kmInicial,
                                         double kmFinal, double quantidadeEntrega, double valorPedagio,
                                         const QDate& dataViagem, const QDate& dataFinalViagem) {
    // A setting that is not a number converts to 0 and so posts nothing either.
    if (idTipoDespesaPedagio_.isNull() || idTipoDespesaPedagio_.toDouble() <= 0)
        return;
    const double tipoDespesa = idTipoDespesaPedagio_.toDouble();

    const db::Result parametros = database_.query(QStringLiteral("SELECT P.ID_CATEGORIA_VIAGEM\n"
                                                                 "  FROM NORAX_VEN.PARAMETROS P\n"
                                                                 " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                                                  {{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}});
    QVariant categoriaViagem =
        parametros.isEmpty() ? QVariant() : parametros.value(0, QStringLiteral("ID_CATEGORIA_VIAGEM"));
    // Covers both a company without a parameters row and one whose category is null.
    if (categoriaViagem.isNull()) {
        registra(contador, romaneio, codigoEmpresa, placa,
                 QStringLiteral("Não foi configurado a Categoria de Viagem no Parametros de Vendas."));
        // Going on with 0 lets later problems be recorded in the same run. The value reaches the
        // database only if a header is inserted; the update does not touch the category.
        categoriaViagem = 0;
    }

    const db::Result tipo =
        database_.query(QStringLiteral("SELECT T.ID_GRUPO_DESPESA, T.NECESSITA_APROVACAO\n"
                                       "  FROM NORAX_FRO.TIPO_DESPESA T\n"
                                       " WHERE T.SEQUENCIAL_TIPO_DESPESA = :TIPO"),
                        {{QStringLiteral("TIPO"), tipoDespesa}});
    // 0 stands in only when the type itself is not found. A type that exists with a null group
    // passes the null on.
    const QVariant grupoDespesa =
        tipo.isEmpty() ? QVariant(0) : tipo.value(0, QStringLiteral("ID_GRUPO_DESPESA"));
    // A null flag reads as 0, so it counts as no approval needed, as does a missing type; the item
    // is then written with 'A' instead of 'P'.
    const bool necessitaAprovacao =
        !tipo.isEmpty() && tipo.value(0, QStringLiteral("NECESSITA_APROVACAO")).toDouble() == 1;

    QVariant controle = controleDoRomaneio(romaneio);
    if (!controle.isNull()) {
        // Start date, owner and trip category stay as they were first inserted. The filter is the
        // load number, so if the load has several headers they all get the new figures.
        database_.execute(QStringLiteral("UPDATE NORAX_FRO.LANCAMENTO_DESPESA\n"
                                         "   SET CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO,\n"
                                         "       KM_INICIAL = :KM_INICIAL,\n"
                                         "       KM_FINAL = :KM_FINAL,\n"
                                         "       DATA_FINAL_VIAGEM = :DATA_FINAL_VIAGEM,\n"
                                         "       QUANTIDADE_ENTREGA = :QUANTIDADE_ENTREGA\n"
                                         " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"),
                          {{QStringLiteral("CODIGO_EQUIPAMENTO"), codigoVeiculo},
                           {QStringLiteral("KM_INICIAL"), kmInicial},
                           {QStringLiteral("KM_FINAL"), kmFinal},
                           {QStringLiteral("DATA_FINAL_VIAGEM"), inicioDoDia(dataFinalViagem)},
                           {QStringLiteral("QUANTIDADE_ENTREGA"), quantidadeEntrega},
                           {QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio}});
    } else {
        // Looked up only for a new header, which keeps this owner on later updates.
        const QVariant proprietario = BuscaValor(
            database_, QStringLiteral("NORAX_FRO.EQUIPAMENTO"), QStringLiteral("CODIGO_PROPRIETARIO"),
            QStringLiteral("CODIGO_EQUIPAMENTO"), QString(), codigoVeiculo);
        // After an error PostgreSQL refuses further statements until a rollback. Without the
        // savepoint, a failed insert would also break the lookup that follows and everything the
        // import did before.
        db::Savepoint savepoint(database_);
        try {
            database_.execute(
                QStringLiteral(
                    "INSERT INTO NORAX_FRO.LANCAMENTO_DESPESA\n"
                    "  (SEQUENCIAL_CONTROLE, CODIGO_EQUIPAMENTO, CODIGO_PROPRIETARIO, DATA_VIAGEM,\n"
                    "   DATA_FINAL_VIAGEM, QUANTIDADE_ENTREGA, KM_INICIAL, KM_FINAL,\n"
                    "   SEQUENCIAL_ROMANEIO, ID_CATEGORIA_VIAGEM)\n"
                    "VALUES\n"
                    "  (nextval('norax_fro.sq_lancamento_despesa'), :CODIGO_EQUIPAMENTO,\n"
                    "   :CODIGO_PROPRIETARIO, :DATA_VIAGEM, :DATA_FINAL_VIAGEM, :QUANTIDADE_ENTREGA,\n"
                    "   :KM_INICIAL, :KM_FINAL, :SEQUENCIAL_ROMANEIO, :ID_CATEGORIA_VIAGEM)"),
                {{QStringLiteral("CODIGO_EQUIPAMENTO"), codigoVeiculo},
                 {QStringLiteral("CODIGO_PROPRIETARIO"), proprietario},
                 {QStringLiteral("DATA_VIAGEM"), inicioDoDia(dataViagem)},
                 {QStringLiteral("DATA_FINAL_VIAGEM"), inicioDoDia(dataFinalViagem)},
                 {QStringLiteral("QUANTIDADE_ENTREGA"), quantidadeEntrega},
                 {QStringLiteral("KM_INICIAL"), kmInicial},
                 {QStringLiteral("KM_FINAL"), kmFinal},
                 {QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio},
                 {QStringLiteral("ID_CATEGORIA_VIAGEM"), categoriaViagem}});
            savepoint.release();
        } catch (const db::DatabaseError& erro) {
            // Comes before the recording, so that the connection accepts statements again by then.
            savepoint.rollback();
            registra(contador, romaneio, codigoEmpresa, placa, erro.text());
        }
        // Read back because the insert draws the number from the sequence without returning it.
        // After a failed insert this finds no header and leaves null.
        controle = controleDoRomaneio(romaneio);
    }

    // Finds the company as its own supplier: the link is the tax number, shared by the company and
    // the supplier's entity. With several matches the lowest code is taken.
    const db::Result fornecedor = database_.query(
        QStringLiteral("SELECT F.CODIGO_FORNECEDOR\n"
                       "  FROM NORAX_FIS.EMPRESA EMP, NORAX_VEN.ENTIDADE ET, NORAX_MAT.FORNECEDOR F\n"
                       " WHERE F.ID_ENTIDADE = ET.ID_ENTIDADE\n"
                       "   AND ET.CPF_CNPJ = EMP.CGC\n"
                       "   AND EMP.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                       " ORDER BY F.CODIGO_FORNECEDOR"),
        {{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}});
    QVariant codigoFornecedor = 0;
    if (fornecedor.isEmpty())
        registra(contador, romaneio, codigoEmpresa, placa,
                 QStringLiteral("Não Existe nenhuma Fornecedor vinculados a Empresa."));
    else
        codigoFornecedor = fornecedor.value(0, QStringLiteral("CODIGO_FORNECEDOR"));

    // One parameter set serves both the update and the insert, so the two write the same values.
    // DATA_OCORRENCIA is the server's current day, not the day of the trip.
    const db::Params item{
        {QStringLiteral("SEQUENCIAL_CONTROLE"), controle.isNull() ? QVariant(0) : controle},
        {QStringLiteral("SEQUENCIAL_TIPO_DESPESA"), tipoDespesa},
        {QStringLiteral("DATA_OCORRENCIA"), inicioDoDia(DataHoraServidor(database_).date())},
        {QStringLiteral("VALOR_DESPESA"), valorPedagio},
        {QStringLiteral("ID_GRUPO_DESPESA"), grupoDespesa},
        {QStringLiteral("CODIGO_FORNECEDOR"), codigoFornecedor},
        {QStringLiteral("SITUACAO_APROVACAO"),
         necessitaAprovacao ? QStringLiteral("P") : QStringLiteral("A")}};
    // Separate from the header's savepoint: a failing item takes back only its own statements, and
    // the header stays written.
    db::Savepoint savepoint(database_);
    try {
        const qlonglong atualizados = database_.execute(
            QStringLiteral("UPDATE NORAX_FRO.ITEM_LANCAMENTO_DESPESA\n"
                           "   SET DATA_OCORRENCIA = :DATA_OCORRENCIA,\n"
                           "       VALOR_DESPESA = :VALOR_DESPESA,\n"
                           "       ID_GRUPO_DESPESA = :ID_GRUPO_DESPESA,\n"
                           "       ORIGEM = 'A',\n"
                           "       CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,\n"
                           "       SITUACAO_APROVACAO = :SITUACAO_APROVACAO,\n"
                           "       DATA_CRIACAO = date_trunc('second', statement_timestamp())::timestamp,\n"
                           "       USUARIO_CRIACAO = session_user\n"
                           " WHERE SEQUENCIAL_CONTROLE = :SEQUENCIAL_CONTROLE\n"
                           "   AND SEQUENCIAL_TIPO_DESPESA = :SEQUENCIAL_TIPO_DESPESA"),
            item);
        // No row updated means the header has no item of this type yet. A first toll of 20 updates
        // 0 rows and is inserted; a later one of 35 for the same load updates 1 row, skips the
        // insert and leaves 35, not 55.
        if (atualizados == 0)
            database_.execute(
                QStringLiteral(
                    "INSERT INTO NORAX_FRO.ITEM_LANCAMENTO_DESPESA\n"
                    "  (SEQUENCIAL_ITEM_LANCAMENTO, SEQUENCIAL_CONTROLE, SEQUENCIAL_TIPO_DESPESA,\n"
                    "   DATA_OCORRENCIA, VALOR_DESPESA, ID_GRUPO_DESPESA, ORIGEM, CODIGO_FORNECEDOR,\n"
                    "   SITUACAO_APROVACAO, DATA_CRIACAO, USUARIO_CRIACAO)\n"
                    "VALUES\n"
                    "  (nextval('norax_fro.sq_item_lancamento_despesa'), :SEQUENCIAL_CONTROLE,\n"
                    "   :SEQUENCIAL_TIPO_DESPESA, :DATA_OCORRENCIA, :VALOR_DESPESA, :ID_GRUPO_DESPESA,\n"
                    "   'A', :CODIGO_FORNECEDOR, :SITUACAO_APROVACAO,\n"
                    "   date_trunc('second', statement_timestamp())::timestamp, session_user)"),
                item);
        savepoint.release();
    } catch (const db::DatabaseError& erro) {
        savepoint.rollback();
        registra(contador, romaneio, codigoEmpresa, placa, erro.text());
    }
}
