#include "monitoring/ravex/ravex_operacoes.h"

#include "monitoring/campos_json.h"
#include "monitoring/ravex/ravex_consultas.h"
#include "platform/format_settings.h"
#include "platform/http_client.h"

#include <QLocale>
#include <cmath>

namespace {

std::string s(const QString& texto) {
    return texto.toStdString();
}

// An id an answer gives: a whole number, or nothing.
std::optional<double> idDaResposta(const QString& texto) {
    bool ok = false;
    const double id = texto.trimmed().toDouble(&ok);
    if (!ok || texto.trimmed().isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

OperacoesRavex::OperacoesRavex(MonitoramentoViagens& monitoramento)
    : m_(monitoramento), db_(monitoramento.database()) {}

QString OperacoesRavex::texto(const QVariant& valor) {
    // Numbers as the workstation writes a float: decimal comma, no thousands separator.
    if (valor.typeId() == QMetaType::Double && !valor.isNull()) {
        const double numero = valor.toDouble();
        if (std::floor(numero) == numero && std::abs(numero) < 1e15)
            return QString::number(qlonglong(numero));
        QLocale local = formato::locale();
        local.setNumberOptions(QLocale::OmitGroupSeparator);
        return local.toString(numero, 'g', 15);
    }
    return formato::texto(valor);
}

QString OperacoesRavex::ponto(const QVariant& valor) {
    return texto(valor).replace(u',', u'.');
}

QString OperacoesRavex::iso8601(const QVariant& valor) {
    if (valor.isNull())
        return {};
    return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

void OperacoesRavex::openQuerys(const QString& vProcesso) {
    if (m_.layoutIntegracao() != u'X' || vProcesso != QStringLiteral("EnviaPedidoRavex"))
        return;
    Q_Pedido = ravex::Q_Pedido(db_, m_.vCodigoEmpresa, m_.vSequencialPedido);
    Q_ValidaClienteRavex = ravex::Q_ValidaClienteRavex(db_, pedido("codigo_cliente").toDouble());
    m_.vCodigoCliente = Q_ValidaClienteRavex.isEmpty()
                            ? 0
                            : Q_ValidaClienteRavex.value(0, QStringLiteral("codigo_cliente")).toDouble();
    m_.vSequencialTipoCliente =
        Q_ValidaClienteRavex.isEmpty()
            ? 0
            : Q_ValidaClienteRavex.value(0, QStringLiteral("sequencial_tipo_cliente")).toDouble();
}

void OperacoesRavex::abreItensPedido() {
    Q_ItemPedido = ravex::Q_ItemPedido(db_, m_.vCodigoEmpresa, m_.vSequencialPedido);
    linhaItem = 0;
}

void OperacoesRavex::abreTipoVeiculo() {
    Q_TipoVeiculo = ravex::Q_TipoVeiculo(db_, m_.vCodigoEquipamento);
}

void OperacoesRavex::abreVeiculo() {
    Q_Veiculo = ravex::Q_Veiculo(db_, m_.vCodigoEquipamento);
}

QVariant OperacoesRavex::pedido(const char* campo) const {
    return Q_Pedido.isEmpty() ? QVariant() : Q_Pedido.value(0, QString::fromLatin1(campo));
}

QVariant OperacoesRavex::item(const char* campo) const {
    return linhaItem < Q_ItemPedido.rowCount() ? Q_ItemPedido.value(linhaItem, QString::fromLatin1(campo))
                                               : QVariant();
}

bool OperacoesRavex::enviaEGrava(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                                 const QByteArray& metodo, const QString& endereco, const JsonOrdenado& corpo,
                                 const QString& chaveId, const std::function<void(double)>& grava,
                                 const std::function<QString(const QString&)>& chaveLog, bool descricaoEhId) {
    QString corpoTexto;
    const RespostaRest resposta = m_.envia(metodo, endereco, corpo, corpoTexto);
    const QString idTexto = getCamposJsonString(resposta.texto, chaveId);
    const std::optional<double> id = idDaResposta(idTexto);
    if (!MonitoramentoViagens::sucessoRavex(resposta) || !id)
        return m_.registraFalha(membro, ARecurso, resposta, corpoTexto, chaveLog(QString()), AIdAPI);
    grava(*id);
    MembroRest registrado = membro;
    if (descricaoEhId)
        registrado.descricaoLog = idTexto;
    m_.registraSucesso(registrado, ARecurso, resposta, corpoTexto, chaveLog(idTexto), AIdAPI);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Order master data
// ---------------------------------------------------------------------------------------------

bool OperacoesRavex::enviarGrupoReferencia(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("enviarGrupoReferencia"),
                            QStringLiteral("Enviando Tipo de Cliente..."),
                            QStringLiteral("Tipo de Cliente enviado com sucesso..."),
                            QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído"),
                            QStringLiteral("Envio de Grupo de Referência Pendente"),
                            QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - "),
                            false,
                            true,
                            true};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // The name is the type of the order's own client.
    const QVariant descricao = Q_ValidaClienteRavex.isEmpty()
                                   ? QVariant()
                                   : Q_ValidaClienteRavex.value(0, QStringLiteral("descricao_tipo_cliente"));
    const QString idAnterior =
        texto(Q_ValidaClienteRavex.isEmpty()
                  ? QVariant()
                  : Q_ValidaClienteRavex.value(0, QStringLiteral("tipo_cliente_integracao_ravex")));
    JsonOrdenado corpo;
    corpo["nome"] = s(texto(descricao));
    const double tipo = m_.vSequencialTipoCliente;
    return enviaEGrava(
        membro, ARecurso, AIdAPI, "POST", recurso->recurso, corpo, QStringLiteral("data"),
        [this, tipo](double id) {
            db_.execute(QStringLiteral("UPDATE norax_fin.tipo_cliente SET id_integracao_ravex = :id "
                                       "WHERE sequencial_tipo_cliente = :sequencial_tipo_cliente"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("sequencial_tipo_cliente"), tipo}});
        },
        [idAnterior](const QString&) { return idAnterior; });
}

bool OperacoesRavex::obtemLocal(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                                const QString& endereco, const QString& coluna,
                                const QString& naoEncontrado) {
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpoTexto);
    const QString chave = texto(QVariant(m_.vSequencialPedido));
    if (!resposta.respondeu) {
        m_.vErro = true;
        return m_.registraFalha(membro, ARecurso, resposta, corpoTexto, chave, AIdAPI);
    }
    const std::optional<double> id = idDaResposta(getCamposJsonString(resposta.texto, QStringLiteral("id")));
    if (!MonitoramentoViagens::sucessoRavex(resposta) || !id) {
        // The order goes on without the id.
        m_.exibirLog(naoEncontrado, CorLog::Destaque);
        m_.vStatusCode = int(resposta.status);
        m_.gravarLogIntegracao(ARecurso, 0, membro.descricaoLog, resposta.texto, corpoTexto, chave,
                               int(resposta.status), AIdAPI);
        return true;
    }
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

bool OperacoesRavex::ObterEstado(const QString& ARecurso, double AIdAPI) {
    if (m_.vErro)
        return false;
    const MembroRest membro{QStringLiteral("ObterEstado"),
                            QStringLiteral("Buscando Estado..."),
                            QStringLiteral("Estado encontrado com sucesso..."),
                            QStringLiteral("ObterEstado"),
                            QStringLiteral("Localiza ObterEstado Pendente"),
                            QStringLiteral("Atenção! Falha no ObterEstado - "),
                            false,
                            false,
                            false};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":sigla"), texto(pedido("uf"))},
                           {QStringLiteral(":pais"), QStringLiteral("Brasil")}});
    return obtemLocal(membro, ARecurso, AIdAPI, endereco, QStringLiteral("id_uf_ravex"),
                      QStringLiteral("Estado não encontrada"));
}

bool OperacoesRavex::ObterCidade(const QString& ARecurso, double AIdAPI) {
    if (m_.vErro)
        return false;
    const MembroRest membro{QStringLiteral("obterCidade"),
                            QStringLiteral("Buscando Cidade..."),
                            QStringLiteral("Cidade encontrado com sucesso..."),
                            QStringLiteral("ObterCidade"),
                            QStringLiteral("Localiza ObterCidade Pendente"),
                            QStringLiteral("Atenção! Falha no ObterCidade - "),
                            false,
                            false,
                            false};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":estadoId"), texto(pedido("id_uf_ravex"))},
                           {QStringLiteral(":nome"), texto(pedido("cidade"))}});
    return obtemLocal(membro, ARecurso, AIdAPI, endereco, QStringLiteral("id_cidade_ravex"),
                      QStringLiteral("Cidade não encontrada"));
}

bool OperacoesRavex::enviarPontoReferencia(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("enviarPontoReferencia"),
                            QStringLiteral("Enviando Ponto de Referencia..."),
                            QStringLiteral("Ponto de Referência enviado com sucesso..."),
                            QStringLiteral("Envio de Ponto de Referência Concluído"),
                            QStringLiteral("Envio de Ponto de Referência Pendente"),
                            QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - "),
                            false,
                            true,
                            true};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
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
    const double cliente = m_.vCodigoCliente;
    return enviaEGrava(
        membro, ARecurso, AIdAPI, "POST", recurso->recurso, corpo, QStringLiteral("data"),
        [this, cliente](double id) {
            db_.execute(QStringLiteral("UPDATE norax_fin.cliente SET id_integracao_ravex = :id "
                                       "WHERE codigo_cliente = :codigo_cliente"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("codigo_cliente"), cliente}});
        },
        [](const QString& id) { return id; });
}

bool OperacoesRavex::enviarProdutos(const QString& ARecurso, double AIdAPI) {
    const QString produto = texto(item("codigo_produto"));
    const MembroRest membro{QStringLiteral("enviarProdutos"),
                            QStringLiteral("Enviando Produto: ") + produto,
                            QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!"),
                            QStringLiteral("Envio de Produto Concluído"),
                            QStringLiteral("Envio de Produto Pendente"),
                            QStringLiteral("Atenção! Falha no Envio do Produto - "),
                            false,
                            true,
                            false};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["codigo"] = s(produto);
    corpo["descricao"] = s(texto(item("descricao")));
    corpo["unidade"] = s(texto(item("unidade_medida_indea")));
    corpo["pesoLiquido"] = s(texto(item("peso_liquido")));
    corpo["pesoBruto"] = s(texto(item("peso_bruto")));
    const double sequencial = m_.vSequencialProduto;
    return enviaEGrava(
        membro, ARecurso, AIdAPI, "POST", recurso->recurso, corpo, QStringLiteral("data"),
        [this, sequencial](double id) {
            db_.execute(QStringLiteral("UPDATE norax_ven.produto SET id_integracao_ravex = :id "
                                       "WHERE sequencial_produto = :sequencial_produto"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("sequencial_produto"), sequencial}});
        },
        [produto](const QString&) { return produto; });
}

bool OperacoesRavex::enviarPedido(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("enviarPedido"),
                            QStringLiteral("Enviando Pedido"),
                            QString(),
                            QStringLiteral("Confirmação de Envio do Pedido Concluído"),
                            QStringLiteral("Envio de Pedido Pendente"),
                            QStringLiteral("Atenção! Falha no Envio do Pedido - "),
                            true,
                            true,
                            false};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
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
    corpo["unidadeId"] = s(texto(m_.parametro(QStringLiteral("id_empresa_ravex"))));
    corpo["pontoReferenciaId"] = s(texto(pedido("pontoReferenciaId")));
    const double sequencial = m_.vSequencialPedido;
    return enviaEGrava(
        membro, ARecurso, AIdAPI, "POST", recurso->recurso, corpo, QStringLiteral("data"),
        [this, sequencial](double id) {
            db_.execute(QStringLiteral("UPDATE norax_ven.pedido SET id_integracao_ravex = :id "
                                       "WHERE sequencial_pedido = :sequencial_pedido"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("sequencial_pedido"), sequencial}});
        },
        [](const QString& id) { return id; });
}

bool OperacoesRavex::enviarItensPedido(const QString& ARecurso, double AIdAPI) {
    const QString numero = texto(QVariant(m_.vSequencialItemPedido));
    const MembroRest membro{QStringLiteral("enviarItensPedido"),
                            QStringLiteral("Enviando Item: ") + numero,
                            QStringLiteral("Itens do Pedido: ") + numero +
                                QStringLiteral(" enviado com sucesso..."),
                            QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído"),
                            QStringLiteral("Envio de Itens do Pedido Pendente"),
                            QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - "),
                            false,
                            true,
                            false};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["quantidade"] = s(texto(item("quantidade")));
    corpo["valorUnitario"] = s(ponto(item("valor_unitario")));
    corpo["produtoId"] = s(texto(item("prod_integracao_ravex")));
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":id_pedido"), texto(item("ped_integracao_ravex"))}});
    const double sequencial = m_.vSequencialItemPedido;
    return enviaEGrava(
        membro, ARecurso, AIdAPI, "POST", endereco, corpo, QStringLiteral("data"),
        [this, sequencial](double id) {
            db_.execute(QStringLiteral("UPDATE norax_ven.item_pedido SET id_integracao_ravex = :id "
                                       "WHERE sequencial_item_pedido = :sequencial_item_pedido"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("sequencial_item_pedido"), sequencial}});
        },
        [numero](const QString&) { return numero; });
}

// ---------------------------------------------------------------------------------------------
// Vehicle load
// ---------------------------------------------------------------------------------------------

bool OperacoesRavex::enviarTipoVeiculo(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("enviarTipoVeiculo"),
                            QStringLiteral("Enviando Tipo Veículo..."),
                            QStringLiteral("Tipo Veículo enviado com sucesso..."),
                            QStringLiteral("Envio de Tipo Veículo Concluído"),
                            QStringLiteral("Envio de Tipo Veículo Pendente"),
                            QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - "),
                            false,
                            true,
                            true};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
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
    const QVariant tipo = campo("codigo_tipo");
    return enviaEGrava(
        membro, ARecurso, AIdAPI, "POST", recurso->recurso, corpo, QStringLiteral("data"),
        [this, tipo](double id) {
            db_.execute(QStringLiteral("UPDATE norax_fro.tipo_frota SET id_integracao_ravex = :id "
                                       "WHERE codigo_tipo = :codigo_tipo"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("codigo_tipo"), tipo}});
        },
        [tipo](const QString&) { return texto(tipo); });
}

bool OperacoesRavex::localizarTransportadora(const QString& ARecurso, double AIdAPI) {
    const MembroRest membro{QStringLiteral("localizarTransportadora"),
                            QStringLiteral("Localizando Transportadora..."),
                            QStringLiteral("Atualização Transportadora enviado com sucesso..."),
                            QString(), // the returned id
                            QStringLiteral("Consulta de Transportadora Pendente"),
                            QStringLiteral("Atenção! Falha na Consulta da Transportadora - "),
                            false,
                            true,
                            true};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    const QVariant proprietario = Q_Veiculo.value(0, QStringLiteral("codigo_proprietario"));
    const QString chave = texto(proprietario);
    const QString endereco =
        recurso->recurso +
        QString::fromLatin1(http::urlEncode(texto(Q_Veiculo.value(0, QStringLiteral("CNPJ_CPF")))));
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpoTexto);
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
    const MembroRest membro{QStringLiteral("enviarVeiculo"),
                            QStringLiteral("Enviando Veículo"),
                            QStringLiteral("Veículo enviado com sucesso..."),
                            QString(), // the returned id
                            QStringLiteral("Envio de Veículo Pendente"),
                            QStringLiteral("Atenção! Falha no Envio do Veículo - "),
                            false,
                            true,
                            true};
    m_.exibirLog(membro.progresso, CorLog::Preto);
    const std::optional<RecursoIntegracao> recurso = m_.abreRecurso(membro, ARecurso, AIdAPI);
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
    corpo["eixos"] = s(texto(campo("tipo_rodado")));
    corpo["spot"] = false;
    corpo["estrangeiro"] = false;
    const QVariant equipamento = campo("codigo_equipamento");
    return enviaEGrava(
        membro, ARecurso, AIdAPI, "POST", recurso->recurso, corpo, QStringLiteral("data"),
        [this, equipamento](double id) {
            db_.execute(QStringLiteral("UPDATE norax_fro.equipamento SET id_integracao_ravex = :id "
                                       "WHERE codigo_equipamento = :codigo_equipamento"),
                        {{QStringLiteral("id"), id}, {QStringLiteral("codigo_equipamento"), equipamento}});
        },
        [equipamento](const QString&) { return texto(equipamento); }, true);
}
