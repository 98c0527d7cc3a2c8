/*
 * Sends orders and vehicles to Ravex one record at a time and stores the ids it answers with. An
 * open method loads rows for the keys set on the monitoring object; a send or lookup method builds
 * its address or body from those rows, makes the call directly or through a shared helper, writes
 * the id to the database and logs the outcome. Writing an id leaves the loaded rows as they were,
 * so they have to be opened again before a later step that needs it. The send and lookup methods
 * return false to stop the sequence and true to go on.
 */
#include "monitoring/ravex/ravex_operacoes.h"

#include "monitoring/campos_json.h"
#include "monitoring/ravex/ravex_consultas.h"
#include "monitoring/valores_corpo.h"
#include "platform/format_settings.h"
#include "platform/http_client.h"

namespace {

// toStdString yields UTF-8, the encoding JSON needs for accented names and addresses.
std::string s(const QString& texto) {
    return texto.toStdString();
}

using valores::idDaResposta;
using valores::iso8601;
using valores::ponto;
using valores::texto;

// The texts of each member: name, progress line, success line, log description, pending
// identifier, failure prefix, then how its failure reads and ends.
namespace membros {

// clang-format off
const MembroRest enviarGrupoReferencia{"enviarGrupoReferencia", "Enviando Tipo de Cliente...", "Tipo de Cliente enviado com sucesso...", "Confirmação de Envio do Grupo de Referência Concluído", "Envio de Grupo de Referência Pendente", "Atenção! Falha no Envio do Grupo de Referência - ", false, true, true};
const MembroRest ObterEstado{"ObterEstado", "Buscando Estado...", "Estado encontrado com sucesso...", "ObterEstado", "Localiza ObterEstado Pendente", "Atenção! Falha no ObterEstado - ", false, false, false};
const MembroRest ObterCidade{"obterCidade", "Buscando Cidade...", "Cidade encontrado com sucesso...", "ObterCidade", "Localiza ObterCidade Pendente", "Atenção! Falha no ObterCidade - ", false, false, false};
const MembroRest enviarPontoReferencia{"enviarPontoReferencia", "Enviando Ponto de Referencia...", "Ponto de Referência enviado com sucesso...", "Envio de Ponto de Referência Concluído", "Envio de Ponto de Referência Pendente", "Atenção! Falha no Envio do Ponto de Referência - ", false, true, true};
// enviarProdutos fills %1 with the product code, on its own copy of this entry.
const MembroRest enviarProdutos{"enviarProdutos", "Enviando Produto: ", "Produto: %1 enviado com sucesso!", "Envio de Produto Concluído", "Envio de Produto Pendente", "Atenção! Falha no Envio do Produto - ", false, true, false};
const MembroRest enviarPedido{"enviarPedido", "Enviando Pedido", {}, "Confirmação de Envio do Pedido Concluído", "Envio de Pedido Pendente", "Atenção! Falha no Envio do Pedido - ", true, true, false};
const MembroRest enviarItensPedido{"enviarItensPedido", "Enviando Item: ", "Itens do Pedido: %1 enviado com sucesso...", "Confirmação de Envio de Itens do Pedido Concluído", "Envio de Itens do Pedido Pendente", "Atenção! Falha no Envio de Itens do Pedido - ", false, true, false};
const MembroRest enviarTipoVeiculo{"enviarTipoVeiculo", "Enviando Tipo Veículo...", "Tipo Veículo enviado com sucesso...", "Envio de Tipo Veículo Concluído", "Envio de Tipo Veículo Pendente", "Atenção! Falha no Envio do Tipo Veículo - ", false, true, true};
// The log description is empty because localizarTransportadora puts the id it found there.
const MembroRest localizarTransportadora{"localizarTransportadora", "Localizando Transportadora...", "Atualização Transportadora enviado com sucesso...", {}, "Consulta de Transportadora Pendente", "Atenção! Falha na Consulta da Transportadora - ", false, true, true};
// Empty here too: enviarVeiculoRavex has enviaEGrava log the new id as the description.
const MembroRest enviarVeiculoRavex{"enviarVeiculo", "Enviando Veículo", "Veículo enviado com sucesso...", {}, "Envio de Veículo Pendente", "Atenção! Falha no Envio do Veículo - ", false, true, true};
// clang-format on

} // namespace membros

} // namespace

OperacoesRavex::OperacoesRavex(MonitoramentoViagens& monitoramento)
    : m_(monitoramento), db_(monitoramento.database()) {}

// Loads the order's rows and derives from them the client and client type keys on the monitoring
// object, which enviarPontoReferencia and enviarGrupoReferencia later use to address their UPDATE.
// vCodigoEmpresa and vSequencialPedido must be set before. For another layout or process name
// nothing is touched, so rows and keys of an earlier call stay in place.
void OperacoesRavex::openQuerys(const QString& vProcesso) {
    if (m_.layoutIntegracao() != u'X' || vProcesso != QStringLiteral("EnviaPedidoRavex"))
        return;
    Q_Pedido = ravex::Q_Pedido(db_, m_.vCodigoEmpresa, m_.vSequencialPedido);
    // Has to follow Q_Pedido, which supplies the client code; without an order row the code is 0.
    Q_ValidaClienteRavex = ravex::Q_ValidaClienteRavex(db_, pedido("codigo_cliente").toDouble());
    m_.vCodigoCliente = Q_ValidaClienteRavex.isEmpty()
                            ? 0
                            : Q_ValidaClienteRavex.value(0, QStringLiteral("codigo_cliente")).toDouble();
    m_.vSequencialTipoCliente =
        Q_ValidaClienteRavex.isEmpty()
            ? 0
            : Q_ValidaClienteRavex.value(0, QStringLiteral("sequencial_tipo_cliente")).toDouble();
}

// Puts linhaItem back on the first row, so a caller that reopens the items in the middle of a loop
// has to set the position again.
void OperacoesRavex::abreItensPedido() {
    Q_ItemPedido = ravex::Q_ItemPedido(db_, m_.vCodigoEmpresa, m_.vSequencialPedido);
    linhaItem = 0;
}

// vCodigoEquipamento must be set before. enviarTipoVeiculo reads row 0 without testing for it, so
// the caller has to make sure a row came back.
void OperacoesRavex::abreTipoVeiculo() {
    Q_TipoVeiculo = ravex::Q_TipoVeiculo(db_, m_.vCodigoEquipamento);
}

// Serves both localizarTransportadora and enviarVeiculoRavex, which read row 0 untested. The
// carrier id stored by the first reaches the second only if this runs again in between.
void OperacoesRavex::abreVeiculo() {
    Q_Veiculo = ravex::Q_Veiculo(db_, m_.vCodigoEquipamento);
}

// Gives a null value when there is no order row, so the callers can build a body or address
// without testing for it.
QVariant OperacoesRavex::pedido(const char* campo) const {
    return Q_Pedido.isEmpty() ? QVariant() : Q_Pedido.value(0, QString::fromLatin1(campo));
}

// Reads the row at linhaItem, which the caller moves; a position past the last row gives null.
QVariant OperacoesRavex::item(const char* campo) const {
    return linhaItem < Q_ItemPedido.rowCount() ? Q_ItemPedido.value(linhaItem, QString::fromLatin1(campo))
                                               : QVariant();
}

// Posts the body, takes the new id from "data" in the answer and stores it in the row named by
// destino, then logs the outcome. An answer with "data": 812 for order 50 sets id_integracao_ravex
// = 812 where sequencial_pedido = 50. chave is the key the log gets; with nullopt a failure is
// logged under an empty key and a success under the new id. descricaoEhId makes the id the log
// description as well.
bool OperacoesRavex::enviaEGrava(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                                 const QString& endereco, const JsonOrdenado& corpo, const DestinoId& destino,
                                 const std::optional<QString>& chave, bool descricaoEhId) {
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("POST", endereco, corpo, corpoTexto);
    const QString idTexto = getCamposJsonString(resposta.texto, QStringLiteral("data"));
    const std::optional<double> id = idDaResposta(idTexto);
    // A successful status without a usable id counts as a failure too: there would be nothing to
    // store, and later steps could not refer to the record.
    if (!MonitoramentoViagens::sucessoRavex(resposta) || !id)
        return m_.registraFalha(membro, ARecurso, resposta, corpoTexto, chave.value_or(QString()), AIdAPI);
    // Table and column names can't be bound as parameters, so they are put into the text from the
    // literals in destino; the values are bound. The column name also serves as the name of its
    // parameter.
    const QString coluna = QString::fromLatin1(destino.coluna);
    db_.execute(QStringLiteral("UPDATE %1 SET id_integracao_ravex = :id WHERE %2 = :%2")
                    .arg(QString::fromLatin1(destino.tabela), coluna),
                {{QStringLiteral("id"), *id}, {coluna, destino.chave}});
    // The entries in membros are constants shared by later calls, so the description is changed on
    // a copy.
    MembroRest registrado = membro;
    if (descricaoEhId)
        registrado.descricaoLog = idTexto;
    m_.registraSucesso(registrado, ARecurso, resposta, corpoTexto, chave.value_or(idTexto), AIdAPI);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Order master data
// ---------------------------------------------------------------------------------------------

bool OperacoesRavex::enviarGrupoReferencia(const QString& ARecurso, double AIdAPI) {
    // Posts the name of the client's type and stores the id on the type, where other clients of
    // that type find it too. openQuerys has to run first, for the name as well as for the key of
    // the UPDATE.
    const MembroRest& membro = membros::enviarGrupoReferencia;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // The name is the type of the order's own client.
    const QVariant descricao = Q_ValidaClienteRavex.isEmpty()
                                   ? QVariant()
                                   : Q_ValidaClienteRavex.value(0, QStringLiteral("descricao_tipo_cliente"));
    // The id the type had before the call is the log key. It is passed as a value even when there
    // was none, so enviaEGrava does not put the new id in its place.
    const QString idAnterior =
        texto(Q_ValidaClienteRavex.isEmpty()
                  ? QVariant()
                  : Q_ValidaClienteRavex.value(0, QStringLiteral("tipo_cliente_integracao_ravex")));
    JsonOrdenado corpo;
    corpo["nome"] = s(texto(descricao));
    const double tipo = m_.vSequencialTipoCliente;
    return enviaEGrava(membro, ARecurso, AIdAPI, recurso->recurso, corpo,
                       {"norax_fin.tipo_cliente", "sequencial_tipo_cliente", tipo}, idAnterior);
}

// Shared GET for the state and city lookups, with three outcomes. A call that falhaSemResposta
// reports as failed returns false and stops the order. An answer without a usable id is logged and
// returns true. A found id is written to coluna of the delivery place or the client, and also
// returns true.
bool OperacoesRavex::obtemLocal(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                                const QString& endereco, const QString& coluna,
                                const QString& naoEncontrado) {
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpoTexto);
    const QString chave = texto(QVariant(m_.vSequencialPedido));
    // Has to come before the id is read, or a call without an answer would pass for a place that
    // was not found.
    if (m_.falhaSemResposta(membro, ARecurso, resposta, corpoTexto, chave, AIdAPI))
        return false;
    // The lookups carry their id under "id", while the answers to a POST carry it under "data".
    const std::optional<double> id = idDaResposta(getCamposJsonString(resposta.texto, QStringLiteral("id")));
    if (!MonitoramentoViagens::sucessoRavex(resposta) || !id) {
        // The order goes on without the id.
        m_.exibirLog(naoEncontrado, CorLog::Destaque);
        // Neither registraSucesso nor registraFalha runs on this path, so the status and the log
        // entry are written here.
        m_.vStatusCode = int(resposta.status);
        m_.gravarLogIntegracao(ARecurso, 0, membro.descricaoLog, resposta.texto, corpoTexto, chave,
                               int(resposta.status), AIdAPI);
        return true;
    }
    // The id belongs to the record whose state and city were looked up. With uf 'SP' on the
    // delivery place it goes to local_entrega; with an empty uf there, the client's values were
    // used and the client gets it.
    const bool noLocal = pedido("identificaUF").toString() == QStringLiteral("localEntrega") &&
                         !pedido("sequencial_local_entrega").isNull();
    if (noLocal)
        db_.execute(
            QStringLiteral("UPDATE norax_fin.local_entrega SET %1 = :id "
                           "WHERE sequencial_local_entrega = :chave")
                .arg(coluna),
            {{QStringLiteral("id"), *id}, {QStringLiteral("chave"), pedido("sequencial_local_entrega")}});
    else
        db_.execute(
            QStringLiteral("UPDATE norax_fin.cliente SET %1 = :id WHERE codigo_cliente = :chave").arg(coluna),
            {{QStringLiteral("id"), *id}, {QStringLiteral("chave"), pedido("codigo_cliente")}});
    m_.registraSucesso(membro, ARecurso, resposta, corpoTexto, chave, AIdAPI);
    return true;
}

// Looks up the Ravex id of the order's state and has obtemLocal keep it in id_uf_ravex. An error
// already flagged in vErro ends it before anything is started or logged.
bool OperacoesRavex::ObterEstado(const QString& ARecurso, double AIdAPI) {
    if (m_.vErro)
        return false;
    const MembroRest& membro = membros::ObterEstado;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // The configured address holds the markers :sigla and :pais; an order for SP puts SP and
    // Brasil in their places.
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":sigla"), texto(pedido("uf"))},
                           {QStringLiteral(":pais"), QStringLiteral("Brasil")}});
    return obtemLocal(membro, ARecurso, AIdAPI, endereco, QStringLiteral("id_uf_ravex"),
                      QStringLiteral("Estado não encontrada"));
}

// Looks up the city within its state, so it belongs after ObterEstado, and stops at once when
// vErro is set.
bool OperacoesRavex::ObterCidade(const QString& ARecurso, double AIdAPI) {
    if (m_.vErro)
        return false;
    const MembroRest& membro = membros::ObterCidade;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // id_uf_ravex comes from the loaded order row. An id that ObterEstado has just stored is seen
    // here only after openQuerys has run again.
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":estadoId"), texto(pedido("id_uf_ravex"))},
                           {QStringLiteral(":nome"), texto(pedido("cidade"))}});
    return obtemLocal(membro, ARecurso, AIdAPI, endereco, QStringLiteral("id_cidade_ravex"),
                      QStringLiteral("Cidade não encontrada"));
}

// Posts the client, with the address chosen by Q_Pedido, as a reference point. The group and city
// ids must be stored and the order rows reopened before, since both are read from the loaded row.
// With no chave given, a success is logged under the new id.
bool OperacoesRavex::enviarPontoReferencia(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::enviarPontoReferencia;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["codigo"] = s(texto(pedido("codigo_cliente")));
    corpo["tipoPessoa"] = "F";
    corpo["cnPjCpf"] = s(texto(pedido("cgc")));
    corpo["numeroIdentificacao"] = s(texto(pedido("inscricao_estadual")));
    corpo["nome"] = s(texto(pedido("razao_social")));
    corpo["telefone"] = s(texto(pedido("telefone")));
    corpo["email"] = s(texto(pedido("e_mail")));
    corpo["contato"] = s(texto(pedido("contato")));
    corpo["endereco"] = s(texto(pedido("endereco")));
    corpo["complemento"] = "";
    corpo["bairro"] = s(texto(pedido("bairro")));
    corpo["cep"] = s(texto(pedido("cep")));
    corpo["latitude"] = s(texto(pedido("latitude")));
    corpo["longitude"] = s(texto(pedido("longitude")));
    corpo["grupoReferenciaId"] = s(texto(pedido("grupoReferenciaId")));
    corpo["cidadeId"] = s(texto(pedido("id_cidade_Ravex")));
    // Set by openQuerys from the same client code the body is built with, so the id lands on the
    // client that was sent.
    const double cliente = m_.vCodigoCliente;
    return enviaEGrava(membro, ARecurso, AIdAPI, recurso->recurso, corpo,
                       {"norax_fin.cliente", "codigo_cliente", cliente}, std::nullopt);
}

// Sends the product of the item row at linhaItem; one call handles one product.
bool OperacoesRavex::enviarProdutos(const QString& ARecurso, double AIdAPI) {
    const QString produto = texto(item("codigo_produto"));
    // A copy, because the product code is added to the progress and success texts.
    MembroRest membro = membros::enviarProdutos;
    membro.progresso += produto;
    membro.sucesso = membro.sucesso.arg(produto);
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["codigo"] = s(produto);
    corpo["descricao"] = s(texto(item("descricao")));
    corpo["unidade"] = s(texto(item("unidade_medida_indea")));
    corpo["pesoLiquido"] = s(texto(item("peso_liquido")));
    corpo["pesoBruto"] = s(texto(item("peso_bruto")));
    // The body comes from the item row but this key from the monitoring object. The caller must
    // set vSequencialProduto for the same row, or the id would be stored on another product.
    const double sequencial = m_.vSequencialProduto;
    return enviaEGrava(membro, ARecurso, AIdAPI, recurso->recurso, corpo,
                       {"norax_ven.produto", "sequencial_produto", sequencial}, produto);
}

bool OperacoesRavex::enviarPedido(const QString& ARecurso, double AIdAPI) {
    // Posts the order header and stores its id, which enviarItensPedido later needs in its
    // address. The client's reference point id is read from the loaded row, so openQuerys must
    // have run since that id was stored.
    const MembroRest& membro = membros::enviarPedido;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    Q_Peso = ravex::Q_Peso(db_, m_.vCodigoEmpresa, m_.vSequencialPedido);
    const QVariant peso = Q_Peso.isEmpty() ? QVariant() : Q_Peso.value(0, QStringLiteral("peso_bruto"));
    JsonOrdenado corpo;
    corpo["numero"] = s(texto(pedido("sequencial_pedido")));
    corpo["estimativaEntrega"] = s(iso8601(pedido("data_entrega")));
    corpo["dataPedido"] = s(iso8601(pedido("data_emissao")));
    corpo["pesoBruto"] = s(ponto(peso));
    corpo["pesoLiquido"] = s(ponto(peso));
    corpo["valorPedido"] = s(ponto(pedido("valor")));
    corpo["observacoes"] = s(texto(pedido("observacao")));
    // The unit is the company's id at Ravex, taken from the integration parameters and not from
    // the order.
    corpo["unidadeId"] = s(texto(m_.parametro(QStringLiteral("id_empresa_ravex"))));
    corpo["pontoReferenciaId"] = s(texto(pedido("pontoReferenciaId")));
    const double sequencial = m_.vSequencialPedido;
    return enviaEGrava(membro, ARecurso, AIdAPI, recurso->recurso, corpo,
                       {"norax_ven.pedido", "sequencial_pedido", sequencial}, std::nullopt);
}

bool OperacoesRavex::enviarItensPedido(const QString& ARecurso, double AIdAPI) {
    // Posts one item under its order. The item key is set by the caller and must belong to the row
    // at linhaItem, which supplies the quantity, price and ids.
    const QString numero = texto(QVariant(m_.vSequencialItemPedido));
    MembroRest membro = membros::enviarItensPedido;
    membro.progresso += numero;
    membro.sucesso = membro.sucesso.arg(numero);
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["quantidade"] = s(texto(item("quantidade")));
    corpo["valorUnitario"] = s(ponto(item("valor_unitario")));
    corpo["produtoId"] = s(texto(item("prod_integracao_ravex")));
    // The order id goes into the address and the product id into the body, both from the item
    // rows. abreItensPedido therefore has to run after the order and its products have their ids.
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":id_pedido"), texto(item("ped_integracao_ravex"))}});
    const double sequencial = m_.vSequencialItemPedido;
    return enviaEGrava(membro, ARecurso, AIdAPI, endereco, corpo,
                       {"norax_ven.item_pedido", "sequencial_item_pedido", sequencial}, numero);
}

// ---------------------------------------------------------------------------------------------
// Vehicle load
// ---------------------------------------------------------------------------------------------

bool OperacoesRavex::enviarTipoVeiculo(const QString& ARecurso, double AIdAPI) {
    // Posts the fleet type of the loaded vehicle. The id is kept on the type, so other vehicles of
    // that type share it.
    const MembroRest& membro = membros::enviarTipoVeiculo;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    auto campo = [this](const char* nome) { return Q_TipoVeiculo.value(0, QString::fromLatin1(nome)); };
    JsonOrdenado corpo;
    corpo["nome"] = s(texto(campo("nome")));
    corpo["peso"] = s(texto(campo("peso")));
    corpo["cubagem"] = s(texto(campo("cubagem")));
    corpo["tara"] = s(texto(campo("tara")));
    corpo["descricao"] = "";
    corpo["ehCavalo"] = false;
    // The type code selects the row to update and, as text, is the log key.
    const QVariant tipo = campo("codigo_tipo");
    return enviaEGrava(membro, ARecurso, AIdAPI, recurso->recurso, corpo,
                       {"norax_fro.tipo_frota", "codigo_tipo", tipo}, texto(tipo));
}

bool OperacoesRavex::localizarTransportadora(const QString& ARecurso, double AIdAPI) {
    // Asks Ravex for the vehicle's owner by CNPJ or CPF and leaves the answer in
    // vExisteTransportadora. Needs a row from abreVeiculo. Only an unusable answer, or a failed
    // start, returns false; an unknown carrier returns true.
    const MembroRest& membro = membros::localizarTransportadora;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QVariant proprietario = Q_Veiculo.value(0, QStringLiteral("codigo_proprietario"));
    const QString chave = texto(proprietario);
    // The document is appended to the configured address, encoded because the slash of a formatted
    // CNPJ would otherwise start a new path segment.
    const QString endereco =
        recurso->recurso +
        QString::fromLatin1(http::urlEncode(texto(Q_Veiculo.value(0, QStringLiteral("CNPJ_CPF")))));
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpoTexto);
    // With false as the last argument, parse reports bad text through is_discarded instead of
    // throwing. An HTML error page or an empty text is thus a failure, while a JSON object without
    // an id goes on to the test below.
    const JsonOrdenado lido = JsonOrdenado::parse(resposta.texto.toStdString(), nullptr, false);
    if (!resposta.respondeu || lido.is_discarded() || !lido.is_object())
        return m_.registraFalha(membro, ARecurso, resposta, corpoTexto, chave, AIdAPI);
    const QString idTexto = getCamposJsonString(resposta.texto, QStringLiteral("id"));
    const std::optional<double> id = idDaResposta(idTexto);
    if (!MonitoramentoViagens::sucessoRavex(resposta) || !id) {
        // Ravex does not know the carrier: not a failure.
        m_.vExisteTransportadora = false;
        m_.vStatusCode = int(resposta.status);
        m_.gravarLogIntegracao(ARecurso, 0, QStringLiteral("Transportadora não localizada"), resposta.texto,
                               corpoTexto, chave, int(resposta.status), AIdAPI);
        return true;
    }
    // Stored on the owner, so other vehicles of the same owner get it through Q_Veiculo.
    db_.execute(QStringLiteral("UPDATE norax_fro.proprietario SET id_integracao_ravex = :id "
                               "WHERE codigo_proprietario = :codigo_proprietario"),
                {{QStringLiteral("id"), *id}, {QStringLiteral("codigo_proprietario"), proprietario}});
    m_.vExisteTransportadora = true;
    MembroRest registrado = membro;
    registrado.descricaoLog = idTexto;
    m_.registraSucesso(registrado, ARecurso, resposta, corpoTexto, chave, AIdAPI);
    return true;
}

bool OperacoesRavex::enviarVeiculoRavex(const QString& ARecurso, double AIdAPI) {
    // Posts the loaded vehicle with its carrier and fleet type ids. Both come from Q_Veiculo, so
    // abreVeiculo must run again after either has been stored.
    const MembroRest& membro = membros::enviarVeiculoRavex;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    auto campo = [this](const char* nome) { return Q_Veiculo.value(0, QString::fromLatin1(nome)); };
    JsonOrdenado corpo;
    corpo["transportadoraId"] = s(texto(campo("transportadorid")));
    corpo["tipoVeiculoId"] = s(texto(campo("tipoVeiculoId")));
    corpo["frota"] = s(texto(campo("frota")));
    corpo["placa"] = s(texto(campo("placa")));
    corpo["peso"] = s(ponto(campo("peso")));
    corpo["cubagem"] = s(texto(campo("cubagem")));
    corpo["tara"] = s(ponto(campo("tara")));
    // Axles are the 2 or 3 that Q_Veiculo derives from the wheel type code.
    corpo["eixos"] = s(texto(campo("tipo_rodado")));
    corpo["spot"] = false;
    corpo["estrangeiro"] = false;
    const QVariant equipamento = campo("codigo_equipamento");
    // Q_Veiculo reads the view v_equipamento, but the id is written to the table equipamento. The
    // final true logs the new id as the description, with the vehicle code as key.
    return enviaEGrava(membro, ARecurso, AIdAPI, recurso->recurso, corpo,
                       {"norax_fro.equipamento", "codigo_equipamento", equipamento}, texto(equipamento),
                       true);
}
