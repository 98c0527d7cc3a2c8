/*
 * Sends a load's trip, deliveries, invoices and invoice items to Ravex, and cancels trips and
 * routings there. The send runs top down: the id in an accepted answer is written to the local row
 * before the next level goes out, and a row that already holds an id is not sent again, so an
 * interrupted send can resume. The query results and their current-row indexes are shared state: a
 * loop moves an index and the sending method reads the row under it. Failure travels both as a
 * false return and as vErro on the monitoring object, so enviaViagem looks at both.
 */
#include "monitoring/ravex/ravex_viagem.h"

#include "host/database_helpers.h"
#include "import/transacao_importacao.h"
#include "monitoring/campos_json.h"
#include "monitoring/estado_viagem.h"
#include "monitoring/ravex/ravex_viagem_consultas.h"
#include "monitoring/trava_sessao.h"
#include "monitoring/valores_corpo.h"
#include "platform/format_settings.h"
#include "platform/http_client.h"
#include "platform/silent_abort.h"

namespace {

// The request bodies are built from std::string, which toStdString fills with UTF-8, so accented
// names keep their letters.
std::string s(const QString& texto) {
    return texto.toStdString();
}

using valores::idDaResposta;
using valores::ponto;
using valores::texto;

// Log keys and address parts made from numeric ids all pass through here. metadeCancelada finds a
// row by comparing such a key as text, so writer and reader must format the number the same way.
QString numero(double valor) {
    return formato::texto(QVariant(valor));
}

QVariant campo(const db::Result& result, int linha, const char* nome) {
    return linha >= 0 && linha < result.rowCount() ? result.value(linha, QString::fromLatin1(nome))
                                                   : QVariant();
}

// The texts of each member: name, progress line, success line, log description, pending
// identifier, failure prefix, then how its failure reads and ends.
namespace membros {

// clang-format off
const MembroRest localizarViagemFaturadaIdentificador{"localizarViagemFaturadaIdentificador", "Localizando Viagem Faturada", "Viagem Faturada encontrada", "Localiza Viagem Faturada", "Localiza Viagem Faturada Pendente", "Atenção! Falha no Localiza Viagem Faturada - ", false, false, false};
const MembroRest enviarViagemFaturada{"enviarViagemFaturada", "Enviando Viagem Faturada", "Viagem Faturada enviada com sucesso", "Confirmação de Envio de Viagem Faturada Concluído", "Envio de Viagem Faturada Pendente", "Atenção! Falha no Envio de Viagem Faturada - ", true, false, false};
// The members called once per row have an empty progress line, because the loops write their own
// line with the order, invoice or item number in it.
const MembroRest localizarEntrega{"localizarEntrega", {}, "Entrega encontrada", "Localiza Entrega", "Localiza Entrega Pendente", "Atenção! Falha no Localiza Entrega - ", false, false, false};
const MembroRest enviarEntrega{"enviarEntrega", {}, "Entrega enviada com sucesso", "Confirmação de Envio de Entrega Concluído", "Envio de Entrega Pendente", "Atenção! Falha no Envio de Entrega - ", true, false, false};
const MembroRest enviarNotasFiscais{"enviarNotasFiscais", {}, "Nota Fiscal enviada com sucesso", "Confirmação de Envio de Nota Fiscal Concluído", "Envio de Notas Fiscais Pendente", "Atenção! Falha no Envio de Notas Fiscais - ", true, true, false};
const MembroRest enviarItensNotasFiscais{"enviarItensNotasFiscais", {}, "Itens da Nota Fiscal enviado com sucesso...", "Envio Itens da Nota Fiscal Concluído", "Envio de Itens da Nota Fiscal Pendente", "Atenção! Falha no Envio de Itens da Nota Fiscal - ", true, true, false};
const MembroRest cancelarViagemFaturada{"cancelarViagemFaturada", "Cancelando Viagem Faturada", "Viagem Faturada cancelada com sucesso", "Cancelamento Viagem Faturada Concluído", "Cancelamento Viagem Faturada Pendente", "Atenção! Falha no Cancelamento da Viagem Faturada - ", true, true, false};
// Both halves of the routing cancel leave the log description empty: cancelaMetade fills it from
// Ravex's answer. Only the second half, cancelarPedido, has a success line, since the routing is
// cancelled as a whole only once both have gone through.
const MembroRest cancelarRota{"cancelarRota", "Cancelando Rota...", {}, {}, "Cancelamento da Roteirização Pendente", "Atenção! Falha no Cancelamento da Roteirização - ", false, true, true};
const MembroRest cancelarPedido{"cancelarPedido", "Cancelando Pedidos...", "Roteirização Cancelada com sucesso...", {}, "Cancelamento da Roteirização Pendente", "Atenção! Falha no Cancelamento da Roteirização - ", false, true, true};
// clang-format on

} // namespace membros

} // namespace

ViagemRavex::ViagemRavex(MonitoramentoViagens& monitoramento)
    : m_(monitoramento), db_(monitoramento.database()) {}

// Reads the load's trip row again. The row is a snapshot, so it must be reopened after an update
// of id_viagem_monitoramento before anything reads id_monitoramento from it.
void ViagemRavex::abreViagem() {
    Q_ViagemFaturada = ravex::Q_ViagemFaturada(db_, m_.vSequencialRomaneio, m_.vCodigoEmpresa);
}

// Does nothing unless the integration layout is 'X' and the process name matches exactly; the
// results and indexes then stay as they were. Otherwise it rereads trip, deliveries and invoices
// together, so that ids stored since the last read become visible.
void ViagemRavex::openQuerys(const QString& vProcesso) {
    if (m_.layoutIntegracao() != u'X' || vProcesso != QStringLiteral("MonitoramentoRavex"))
        return;
    abreViagem();
    Q_Entregas = ravex::Q_Entregas(db_, m_.vSequencialRomaneio, m_.vCodigoEmpresa);
    Q_NotasFiscais = ravex::Q_NotasFiscais(db_, m_.vSequencialRomaneio, m_.vCodigoEmpresa);
    // The old indexes mean nothing in the new results. Item rows are not touched here; they belong
    // to one invoice and are opened by abreItensNota.
    linhaEntrega = linhaNota = 0;
}

// Holds the items of one invoice at a time: opening another invoice replaces the rows and restarts
// the index, so it must not be called while a loop over the previous invoice's items is still
// running.
void ViagemRavex::abreItensNota(double idNotaFiscal) {
    Q_ItensNotasFiscais =
        ravex::Q_ItensNotasFiscais(db_, idNotaFiscal, m_.vSequencialRomaneio, m_.vCodigoEmpresa);
    linhaItem = 0;
}

// Row 0 is the only one read, as the query is made for a single load. On an empty result the value
// is null.
QVariant ViagemRavex::viagem(const char* nome) const {
    return campo(Q_ViagemFaturada, 0, nome);
}

// Reads the delivery under linhaEntrega. The loop in enviaViagem owns that index, and
// localizarEntrega and enviarEntrega work on whatever row it points to; nota and item follow the
// same scheme with linhaNota and linhaItem.
QVariant ViagemRavex::entrega(const char* nome) const {
    return campo(Q_Entregas, linhaEntrega, nome);
}

QVariant ViagemRavex::nota(const char* nome) const {
    return campo(Q_NotasFiscais, linhaNota, nome);
}

QVariant ViagemRavex::item(const char* nome) const {
    return campo(Q_ItensNotasFiscais, linhaItem, nome);
}

// Records an answer that was not a success, showing Ravex's whole text in red. It returns true on
// purpose of control flow: the failure is carried by vErro alone, so a caller that tests only the
// return value would carry on as if the record had been accepted.
bool ViagemRavex::respostaSemSucesso(const MembroRest& membro, const QString& ARecurso,
                                     const RespostaRest& resposta, const QString& corpo, const QString& chave,
                                     double AIdAPI) {
    m_.vStatusCode = int(resposta.status);
    m_.exibirLog(resposta.texto, CorLog::Vermelho);
    m_.vErro = true;
    m_.gravarLogFalha(ARecurso, 0, membro.pendente, resposta.texto, corpo, chave, m_.vStatusCode, AIdAPI);
    return true;
}

// Common end of the sends: takes the id from the answer, stores it in the row named by destino,
// then records the success. The semSucesso argument picks how a refusal comes back: Falha returns
// what registraFalha gives, RespostaInteira returns true with vErro set. idGravado may be null
// when the caller has no use for the new id.
bool ViagemRavex::concluiEnvio(const MembroRest& membro, const QString& ARecurso, double AIdAPI,
                               const RespostaRest& resposta, const QString& corpo, const QString& chave,
                               const DestinoId& destino, SemSucesso semSucesso, double* idGravado) {
    // Empty when no id can be read from "data". An answer marked as a success but without an id
    // then takes the failure path, because without the id the row could neither be used in later
    // addresses nor be recognised as already sent.
    const std::optional<double> id =
        idDaResposta(getCamposJsonString(resposta.texto, QStringLiteral("data")));
    if (!MonitoramentoViagens::sucessoRavex(resposta) || !id)
        return semSucesso == SemSucesso::Falha
                   ? m_.registraFalha(membro, ARecurso, resposta, corpo, chave, AIdAPI)
                   : respostaSemSucesso(membro, ARecurso, resposta, corpo, chave, AIdAPI);
    // The key column serves as both column and parameter name. For a trip the statement becomes
    // "UPDATE norax_ven.romaneio SET id_viagem_monitoramento = :id WHERE sequencial_romaneio =
    // :sequencial_romaneio". Table and column names are pasted into the SQL, so they must stay
    // fixed literals as in the calls below; only the values are bound.
    const QString chaveColuna = QString::fromLatin1(destino.chaveColuna);
    db_.execute(
        QStringLiteral("UPDATE %1 SET %2 = :id WHERE %3 = :%3")
            .arg(QString::fromLatin1(destino.tabela), QString::fromLatin1(destino.coluna), chaveColuna),
        {{QStringLiteral("id"), *id}, {chaveColuna, destino.chave}});
    // Comes after the update, so the success is logged only once the id has been written to the
    // row.
    m_.registraSucesso(membro, ARecurso, resposta, corpo, chave, AIdAPI);
    if (idGravado)
        *idGravado = *id;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The trip
// ---------------------------------------------------------------------------------------------

bool ViagemRavex::localizarViagemFaturadaIdentificador(const QString& ARecurso, double AIdAPI) {
    // Asks Ravex for the trip by its identifier before sending it. True means the send may go on,
    // whether or not the trip was found; false means there was no usable answer, and enviaViagem
    // stops.
    const MembroRest& membro = membros::localizarViagemFaturadaIdentificador;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // The identifier becomes part of the address, so characters with a meaning in a URL have to be
    // encoded.
    const QString endereco =
        recurso->recurso + QString::fromLatin1(http::urlEncode(texto(viagem("identificador"))));
    QString corpo;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpo);
    const QString chave = m_.numeroRomaneio();
    if (m_.falhaSemResposta(membro, ARecurso, resposta, corpo, chave, AIdAPI))
        return false;
    if (resposta.status >= 500) {
        // A server in trouble has not said the trip is missing: sending it now could make a second one.
        m_.vErro = true;
        return m_.registraFalha(membro, ARecurso, resposta, corpo, chave, AIdAPI);
    }
    // Not finding the trip is the normal case for a first send, so it leaves neither vErro nor a
    // failure row and returns true.
    if (!MonitoramentoViagens::sucessoRavex(resposta)) {
        m_.exibirLog(QStringLiteral("Viagem Faturada não encontrada"), CorLog::Destaque);
        return true;
    }
    m_.registraSucesso(membro, ARecurso, resposta, corpo, chave, AIdAPI);
    // Ravex already has the trip (an earlier send whose answer never came): the load takes its id
    // rather than sending the trip a second time.
    const std::optional<double> id = idDaResposta(getCamposJsonString(resposta.texto, QStringLiteral("id")));
    // Only a load without an id takes the one found; an id already stored is kept. If the column
    // is null or 0 and Ravex answers id 812, then 812 is written and the trip row reread, so
    // enviaViagem sees 812 and skips the send.
    if (id && viagem("id_monitoramento").toDouble() == 0) {
        db_.execute(
            QStringLiteral("UPDATE norax_ven.romaneio SET id_viagem_monitoramento = :id "
                           "WHERE sequencial_romaneio = :sequencial_romaneio"),
            {{QStringLiteral("id"), *id}, {QStringLiteral("sequencial_romaneio"), m_.vSequencialRomaneio}});
        abreViagem();
    }
    return true;
}

// Posts the trip and stores its id on the load. The outcomes differ: no answer or a status of 500
// and above returns false, while a refusal such as 400 goes through concluiEnvio and returns true
// with vErro set. Q_ViagemFaturada is not reread here, so it still shows the old id afterwards.
bool ViagemRavex::enviarViagemFaturada(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::enviarViagemFaturada;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // Start and end come from one reading of the server's clock, so the estimate is exactly one
    // day long and does not depend on the workstation's time.
    const QDateTime agora = DataHoraServidor(db_);
    JsonOrdenado corpo;
    corpo["identificador"] = s(texto(viagem("identificador")));
    corpo["estimativaInicio"] = s(valores::iso8601(agora));
    corpo["estimativaFim"] = s(valores::iso8601(agora.addDays(1)));
    corpo["temperaturaMinima"] = s(texto(viagem("temperaturaminima")));
    corpo["temperaturaMaxima"] = s(texto(viagem("temperaturamaxima")));
    corpo["produto"] = "";
    corpo["observacoes"] = "";
    corpo["tipo"] = s(texto(viagem("tipo")));
    corpo["pesoBrutoTotal"] = s(ponto(viagem("pesobrutototal")));
    corpo["pesoLiquidoTotal"] = s(ponto(viagem("pesoliquidototal")));
    corpo["valor"] = s(ponto(viagem("valor")));
    corpo["numeroOrdemCarregamento"] = "";
    corpo["kmEstimado"] = s(texto(viagem("kmestimado")));
    corpo["quantidadeCaixas"] = s(texto(viagem("quantidadecaixas")));
    corpo["possuiOrdemEspecial"] = false;
    corpo["divisaoEmpresarial"] = s(texto(viagem("divisaoempresarial")));
    corpo["computarIndicador"] = true;
    corpo["origemId"] = s(texto(viagem("origemid")));
    corpo["destinoId"] = s(texto(viagem("destinoid")));
    corpo["tabelaFreteId"] = s(texto(viagem("tabelafreteid")));
    corpo["motoristaId"] = s(texto(viagem("motoristaid")));
    corpo["embarcadorId"] = s(texto(viagem("id_embarcador_ravex")));
    corpo["unidadeId"] = s(texto(viagem("unidadeid")));
    corpo["cooperativaId"] = s(texto(viagem("cooperativaid")));
    corpo["transportadoraId"] = s(texto(viagem("transportadoraid")));
    corpo["veiculoId"] = s(texto(viagem("veiculoid")));
    corpo["viagemPlanejadaId"] = s(texto(viagem("viagemplanejadaid")));
    corpo["projetoId"] = s(texto(viagem("projetoid")));
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("POST", recurso->recurso, corpo, corpoTexto);
    if (!resposta.respondeu || resposta.status >= 500) {
        // Ravex may have stored the trip before the answer was lost: the failure row stays under the
        // load, and the next send looks the trip up by the load number before sending it again.
        m_.vErro = true;
        m_.registraFalha(membro, ARecurso, resposta, corpoTexto, m_.numeroRomaneio(), AIdAPI);
        m_.exibirLog(
            QStringLiteral("Atenção! Não se sabe se a Ravex gravou a viagem do romaneio %1; o próximo "
                           "Envia a procura na Ravex antes de enviá-la de novo.")
                .arg(m_.numeroRomaneio()),
            CorLog::Vermelho);
        return false;
    }
    // The log key is left empty here, unlike the failure branch above, which files its row under
    // the load number.
    return concluiEnvio(
        membro, ARecurso, AIdAPI, resposta, corpoTexto, QString(),
        {"norax_ven.romaneio", "id_viagem_monitoramento", "sequencial_romaneio", m_.vSequencialRomaneio},
        SemSucesso::RespostaInteira);
}

// ---------------------------------------------------------------------------------------------
// Deliveries
// ---------------------------------------------------------------------------------------------

bool ViagemRavex::localizarEntrega(const QString& ARecurso, double AIdAPI) {
    // Looks up the delivery under linhaEntrega. The result is only logged: whether the delivery is
    // sent depends on id_entrega_monitoramento in the local row, so "not found" also returns true.
    const MembroRest& membro = membros::localizarEntrega;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // The trip id comes from Q_ViagemFaturada, which must have been reread since the trip was
    // sent; otherwise the address would carry the id from before the send.
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso,
        {{QStringLiteral(":id_viagem_monitoramento"), texto(viagem("id_monitoramento"))},
         {QStringLiteral(":id_integracao_ravex_pedido"), texto(entrega("pontoreferenciaid"))}});
    QString corpo;
    const RespostaRest resposta = m_.envia("GET", endereco, JsonOrdenado::object(), corpo);
    const QString chave = m_.numeroRomaneio();
    if (m_.falhaSemResposta(membro, ARecurso, resposta, corpo, chave, AIdAPI))
        return false;
    if (MonitoramentoViagens::sucessoRavex(resposta))
        m_.registraSucesso(membro, ARecurso, resposta, corpo, chave, AIdAPI);
    else
        m_.exibirLog(QStringLiteral("Entrega não encontrada"), CorLog::Destaque);
    return true;
}

// Posts the delivery under linhaEntrega and stores Ravex's id on the order. The body is read from
// the current row but the update goes by vSequencialPedido, so the caller must set both to the
// same order or the id lands on the wrong one.
bool ViagemRavex::enviarEntrega(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::enviarEntrega;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["sequencia"] = s(texto(entrega("sequencia")));
    corpo["quantidadeEstimadaNotasFiscais"] = s(texto(entrega("quantidadeestimadanotasfiscais")));
    corpo["latitude"] = s(texto(entrega("latitude")));
    corpo["longitude"] = s(texto(entrega("longitude")));
    corpo["dataEstimadaInicioEntrega"] = nullptr;
    corpo["dataEstimadaFimEntrega"] = nullptr;
    corpo["pesoBruto"] = s(ponto(entrega("peso_bruto")));
    corpo["pesoLiquido"] = s(ponto(entrega("peso_liquido")));
    corpo["cubagem"] = 0;
    corpo["tipoCliente"] = s(texto(entrega("tipocliente")));
    corpo["cidade"] = s(texto(entrega("cidade")));
    corpo["bairro"] = s(texto(entrega("bairro")));
    corpo["pontoReferenciaId"] = s(texto(entrega("pontoreferenciaid")));
    corpo["agendamentoDataHora"] = nullptr;
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":id_viagem_monitoramento"), texto(viagem("id_monitoramento"))}});
    const QString chave = numero(m_.vSequencialPedido);
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("POST", endereco, corpo, corpoTexto);
    if (m_.falhaSemResposta(membro, ARecurso, resposta, corpoTexto, chave, AIdAPI))
        return false;
    // A refusal returns true with vErro set, which is why the loop in enviaViagem tests vErro
    // right after the call.
    return concluiEnvio(
        membro, ARecurso, AIdAPI, resposta, corpoTexto, chave,
        {"norax_ven.pedido", "id_entrega_monitoramento", "sequencial_pedido", m_.vSequencialPedido},
        SemSucesso::RespostaInteira);
}

// ---------------------------------------------------------------------------------------------
// Invoices
// ---------------------------------------------------------------------------------------------

bool ViagemRavex::enviarNotasFiscais(const QString& ARecurso, double AIdAPI) {
    // Posts the invoice under linhaNota, then its items that have no id yet. False means the
    // invoice itself did not go through. Once its id is stored the method returns true even if an
    // item fails, and itemFalhou keeps that failure for the end of enviaViagem.
    const MembroRest& membro = membros::enviarNotasFiscais;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["sequencia"] = s(texto(nota("sequencia")));
    corpo["numero"] = s(texto(nota("numero")));
    corpo["serie"] = s(texto(nota("serie")));
    corpo["tipoOperacao"] = s(texto(nota("tipoocorrencia")));
    corpo["estimativaInicio"] = nullptr;
    corpo["estimativaFim"] = nullptr;
    corpo["pesoBruto"] = s(ponto(nota("pesobruto")));
    corpo["pesoLiquido"] = s(ponto(nota("pesoliquido")));
    corpo["cubagem"] = 0;
    corpo["valor"] = s(ponto(nota("valor")));
    corpo["quantidadeCaixas"] = s(ponto(nota("quantidadecaixas")));
    corpo["observacoes"] = nullptr;
    corpo["numeroOrdem"] = nullptr;
    corpo["ordemEspecial"] = false;
    // The three Cte fields go in together or not at all: without a number the keys are absent from
    // the body rather than null.
    if (!nota("numerocte").isNull()) {
        corpo["numeroCte"] = s(texto(nota("numerocte")));
        corpo["dataEmissaoCte"] = s(valores::iso8601(nota("dataemissaocte")));
        corpo["valorCte"] = s(ponto(nota("valorcte")));
    }
    corpo["remetenteId"] = s(texto(nota("remetendeid")));
    corpo["quantidadeEstimadaItens"] = s(ponto(nota("quantidadeestimadaitens")));
    corpo["gerenteId"] = 0;
    corpo["supervisorId"] = 0;
    corpo["vendedorId"] = 0;
    corpo["numeroPedido"] = s(texto(nota("numeropedido")));
    // The invoice goes under its own order's delivery.
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso,
        {{QStringLiteral(":id_viagem_monitoramento"), texto(nota("id_viagem_monitoramento"))},
         {QStringLiteral(":id_entrega_monitoramento"), texto(nota("numeropedido"))}});
    // Kept in a local because the same number serves as log key, as key of the update and as
    // argument to abreItensNota.
    const double idNota = nota("id_nota_fiscal").toDouble();
    const QString chave = numero(idNota);
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("POST", endereco, corpo, corpoTexto);
    double id = 0;
    // SemSucesso::Falha makes a refusal come back through the return value, so no separate look at
    // vErro is needed before going on to the items.
    if (!concluiEnvio(membro, ARecurso, AIdAPI, resposta, corpoTexto, chave,
                      {"norax_nfe.nota_fiscal", "id_integracao_monitoramento", "id_nota_fiscal", idNota},
                      SemSucesso::Falha, &id))
        return false;

    // The items go under the id Ravex has just given the invoice.
    idNotaRavex = numero(id);
    // Must come before the loop: until then Q_ItensNotasFiscais may still hold the items of the
    // previous invoice.
    abreItensNota(idNota);
    m_.exibirLog(QStringLiteral("Enviando Itens da Nota Fiscal"), CorLog::Preto);
    // The loop runs on the member linhaItem, not on a local, because item() and
    // enviarItensNotasFiscais read the row through it.
    for (linhaItem = 0; linhaItem < Q_ItensNotasFiscais.rowCount(); ++linhaItem) {
        // A null id marks an item still to be sent. With three items of which the first has an id,
        // the first is only reported and the other two are posted.
        if (item("id_integracao_monitoramento").isNull()) {
            m_.vSequencialItemNota = item("id_item_nota").toDouble();
            m_.exibirLog(QStringLiteral("Item Nota Fiscal: ") + numero(m_.vSequencialItemNota),
                         CorLog::Preto);
            if (!enviarItensNotasFiscais(QStringLiteral("enviarItensNotasFiscais"), AIdAPI)) {
                // The remaining items of this invoice are left without an id, and enviaViagem goes
                // on to the next invoice. On a later send this invoice already has its id, so its
                // pending items are picked up by the branch for integrated invoices.
                itemFalhou = true;
                break;
            }
        } else {
            m_.exibirLog(QStringLiteral("Item Nota Fiscal: ") + texto(item("id_item_nota")) +
                             QStringLiteral(" já está integrado com Ravex"),
                         CorLog::Destaque);
        }
    }
    return true;
}

// Posts the item under linhaItem. It needs four things in place: linhaNota on the item's invoice,
// idNotaRavex with that invoice's id at Ravex, linhaItem on the item, and vSequencialItemNota
// equal to the item's id, since the update goes by the latter.
bool ViagemRavex::enviarItensNotasFiscais(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::enviarItensNotasFiscais;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    JsonOrdenado corpo;
    corpo["sequencia"] = s(texto(item("sequencia")));
    corpo["referenciaItem"] = s(texto(item("referenciaitem")));
    corpo["descricaoItem"] = s(texto(item("descricaoitem")));
    corpo["unidade"] = s(texto(item("unidade")));
    corpo["valorUnitario"] = s(ponto(item("valorunitario")));
    corpo["quantidade"] = s(ponto(item("quantidade")));
    corpo["pesoBruto"] = s(ponto(item("pesobruto")));
    corpo["pesoLiquido"] = s(ponto(item("pesoliquido")));
    corpo["prioridade"] = s(texto(item("prioridade")));
    corpo["validoAte"] = nullptr;
    corpo["dataFabricacao"] = nullptr;
    corpo["produtoId"] = s(texto(item("produtoid")));
    // idNotaRavex is filled in two ways: from the answer when the invoice has just been sent, or
    // from the stored id when it was sent earlier. The note row cannot supply it in the first
    // case, because it was read before the send.
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso,
        {{QStringLiteral(":id_viagem_monitoramento"), texto(nota("id_viagem_monitoramento"))},
         {QStringLiteral(":id_entrega_monitoramento"), texto(nota("numeropedido"))},
         {QStringLiteral(":id_integracao_monitoramento_nota"), idNotaRavex}});
    const double idItem = m_.vSequencialItemNota;
    const QString chave = numero(idItem);
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("POST", endereco, corpo, corpoTexto);
    return concluiEnvio(membro, ARecurso, AIdAPI, resposta, corpoTexto, chave,
                        {"norax_nfe.item_nota", "id_integracao_monitoramento", "id_item_nota", idItem},
                        SemSucesso::Falha);
}

// ---------------------------------------------------------------------------------------------
// Cancellations
// ---------------------------------------------------------------------------------------------

bool ViagemRavex::cancelarViagemFaturada(const QString& ARecurso, double AIdAPI) {
    // Cancels the trip at Ravex and then clears the ids of the whole load. A refused cancel also
    // returns true, so the return value does not tell whether the trip is gone.
    const MembroRest& membro = membros::cancelarViagemFaturada;
    // Reads the row afresh because this operation starts with empty queries, and the id decides
    // below whether there is something to cancel.
    abreViagem();
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    if (viagem("id_monitoramento").toDouble() == 0) {
        // Nothing at Ravex to cancel; no request for a trip "0".
        m_.exibirLog(
            QStringLiteral("Romaneio %1 não possui viagem integrada com Ravex").arg(m_.numeroRomaneio()),
            CorLog::Destaque);
        return true;
    }
    JsonOrdenado corpo;
    corpo["motivoId"] = 20020;
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso->recurso, {{QStringLiteral(":id_viagem_monitoramento"), texto(viagem("id_monitoramento"))}});
    QString corpoTexto;
    const RespostaRest resposta = m_.envia("PUT", endereco, corpo, corpoTexto);
    if (!resposta.respondeu)
        return m_.registraFalha(membro, ARecurso, resposta, corpoTexto, QString(), AIdAPI);
    // The refusal is logged with its status and the method leaves before the transaction, so no
    // local id is touched. The answer's text is shown only when it says "success": false
    // explicitly.
    if (!MonitoramentoViagens::sucessoRavex(resposta)) {
        // Ravex kept the trip: every id stays.
        m_.vStatusCode = int(resposta.status);
        if (getCamposJsonString(resposta.texto, QStringLiteral("success")) == QStringLiteral("false"))
            m_.exibirLog(resposta.texto, CorLog::Vermelho);
        m_.gravarLogFalha(ARecurso, 0, membro.pendente, resposta.texto, corpoTexto, QString(), m_.vStatusCode,
                          AIdAPI);
        return true;
    }
    // The trip is gone at Ravex: all its ids go together, so it can be sent again whole.
    TransacaoImportacao transacao(db_);
    db_.execute(QStringLiteral("UPDATE norax_ven.romaneio SET id_viagem_monitoramento = NULL "
                               "WHERE sequencial_romaneio = :sequencial_romaneio"),
                {{QStringLiteral("sequencial_romaneio"), m_.vSequencialRomaneio}});
    // Brings in the load's deliveries and invoices, which were not opened until now. It relies on
    // the layout being 'X'; with another layout the lists would stay empty and the loops below
    // would clear nothing.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    for (int linha = 0; linha < Q_Entregas.rowCount(); ++linha)
        db_.execute(QStringLiteral("UPDATE norax_ven.pedido SET id_entrega_monitoramento = NULL "
                                   "WHERE sequencial_pedido = :sequencial_pedido"),
                    {{QStringLiteral("sequencial_pedido"), campo(Q_Entregas, linha, "sequencial_pedido")}});
    for (int linha = 0; linha < Q_NotasFiscais.rowCount(); ++linha) {
        const QVariant idNota = campo(Q_NotasFiscais, linha, "id_nota_fiscal");
        db_.execute(QStringLiteral("UPDATE norax_nfe.nota_fiscal SET id_integracao_monitoramento = NULL "
                                   "WHERE id_nota_fiscal = :id_nota_fiscal"),
                    {{QStringLiteral("id_nota_fiscal"), idNota}});
        // Each invoice replaces the item rows of the one before, so its items are cleared within
        // the same pass. Plain local indexes are enough here, since campo is given the row
        // directly.
        abreItensNota(idNota.toDouble());
        for (int i = 0; i < Q_ItensNotasFiscais.rowCount(); ++i)
            db_.execute(QStringLiteral("UPDATE norax_nfe.item_nota SET id_integracao_monitoramento = NULL "
                                       "WHERE id_item_nota = :id_item_nota"),
                        {{QStringLiteral("id_item_nota"), campo(Q_ItensNotasFiscais, i, "id_item_nota")}});
    }
    // The success row is written before the transaction is confirmed, so confirma comes last,
    // after the cleared ids and the log.
    m_.registraSucesso(membro, ARecurso, resposta, corpoTexto, QString(), AIdAPI);
    transacao.confirma();
    return true;
}

// The loads made from one return can be many; MIN reduces them to a single Ravex id. Being an
// aggregate without GROUP BY, it yields one row even when no load matches, with a null value. The
// company filter keeps a return of another company from being cancelled.
QString ViagemRavex::rotaRavexDoRetorno() const {
    const db::Result rota = db_.query(
        QStringLiteral("SELECT MIN(id_integracao_ravex) AS rota FROM norax_ven.romaneio "
                       "WHERE id_retorno_roteirizador = :id_retorno AND codigo_empresa = :codigo_empresa"),
        {{QStringLiteral("id_retorno"), m_.vidRetornoRoteirizador},
         {QStringLiteral("codigo_empresa"), m_.vCodigoEmpresa}});
    return texto(campo(rota, 0, "rota"));
}

// Cancels a routing in two requests, first the route and then its orders, both logged under the
// number of the return. It reads vidRetornoRoteirizador and vCodigoEmpresa, which must be set
// beforehand.
bool ViagemRavex::cancelarRota(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::cancelarRota;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    // Ravex knows the routing by its own id, which the return's loads keep.
    const QString rota = rotaRavexDoRetorno();
    const QString chave = numero(m_.vidRetornoRoteirizador);
    if (rota.isEmpty()) {
        // Status, resource and identifier are set before Abort, so that they already describe this
        // member when the operation is given up. Without a route id no request can be built, as
        // the id is part of both addresses.
        m_.vStatusCode = 999;
        m_.vRecurso = membro.nome;
        m_.vIdentificador = membro.pendente;
        m_.exibirLog(
            QStringLiteral("Atenção! O retorno %1 não é uma roteirização da Ravex desta empresa.").arg(chave),
            CorLog::Vermelho);
        Abort();
    }
    // Each half leaves its concluded row as soon as Ravex confirms it: a cancel cut short resumes with
    // the half that is left.
    const QString recursoPedidos = QStringLiteral("cancelarPedido");
    const bool rotaCancelada = metadeCancelada(ARecurso, AIdAPI);
    // The order half is looked up only when the route half is done, since it is sent only after
    // it. For return 57: no rows sends both requests, a row for the route alone sends just the
    // orders, rows for both send nothing.
    if (rotaCancelada && metadeCancelada(recursoPedidos, AIdAPI)) {
        m_.exibirLog(QStringLiteral("Roteirização %1 já cancelada na Ravex").arg(chave), CorLog::Destaque);
        return true;
    }
    if (rotaCancelada) {
        m_.exibirLog(QStringLiteral("Rota já cancelada na Ravex"), CorLog::Destaque);
    } else if (!cancelaMetade(membro, ARecurso, recurso->recurso, AIdAPI)) {
        // The orders are not cancelled when the route was refused, so the next attempt starts
        // again from the route.
        return false;
    }
    return cancelarPedido(recursoPedidos, AIdAPI);
}

// Sends one half of the cancel; membro and recurso decide which. On success the log row gets the
// return's number as key, which is what metadeCancelada later searches for: changing the key here
// would make a finished half be sent again.
bool ViagemRavex::cancelaMetade(const MembroRest& membro, const QString& ARecurso, const QString& recurso,
                                double AIdAPI) {
    const QString endereco = MonitoramentoViagens::completaEndereco(
        recurso, {{QStringLiteral(":roteiro_integracao_ravex"), rotaRavexDoRetorno()}});
    const QString chave = numero(m_.vidRetornoRoteirizador);
    QString corpo;
    const RespostaRest resposta = m_.envia("PUT", endereco, JsonOrdenado::object(), corpo);
    if (!MonitoramentoViagens::sucessoRavex(resposta))
        return m_.registraFalha(membro, ARecurso, resposta, corpo, chave, AIdAPI);
    // The member texts are shared constants, so the description taken from the answer goes into a
    // copy used for this one log row.
    MembroRest registrado = membro;
    registrado.descricaoLog = getCamposJsonString(resposta.texto, QStringLiteral("data"));
    m_.registraSucesso(registrado, ARecurso, resposta, corpo, chave, AIdAPI);
    return true;
}

// True when the log holds a row with resolve_integracao = 0 for this resource, API and return.
// Resource names are compared without regard to case, and the API id keeps rows of another
// integration with the same key from counting.
bool ViagemRavex::metadeCancelada(const QString& ARecurso, double AIdAPI) const {
    return !db_.query(QStringLiteral(R"(
SELECT 1
  FROM norax_mat.integracao_log l
  JOIN norax_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso
 WHERE upper(r.nome_recurso) = upper(:nome_recurso)
   AND r.id_integracao_api = :id_integracao_api
   AND l.chave = :chave
   AND l.resolve_integracao = 0
 LIMIT 1)"),
                      {{QStringLiteral("nome_recurso"), ARecurso},
                       {QStringLiteral("id_integracao_api"), AIdAPI},
                       {QStringLiteral("chave"), numero(m_.vidRetornoRoteirizador)}})
                .isEmpty();
}

// The second half of cancelarRota, which calls it only after the route half is done. It does not
// check for an earlier cancel itself: called directly, it sends the request again.
bool ViagemRavex::cancelarPedido(const QString& ARecurso, double AIdAPI) {
    const MembroRest& membro = membros::cancelarPedido;
    const std::optional<RecursoIntegracao> recurso = m_.iniciaMembro(membro, ARecurso, AIdAPI);
    if (!recurso)
        return false;
    return cancelaMetade(membro, ARecurso, recurso->recurso, AIdAPI);
}

// ---------------------------------------------------------------------------------------------
// Load actions
// ---------------------------------------------------------------------------------------------

namespace {

// Runs the whole send in order: trip, deliveries, invoices, items. True means everything is at
// Ravex, sent now or earlier. Nothing here resets vErro, so a value left true beforehand stops the
// send after the trip step.
bool enviaViagem(MonitoramentoViagens& m, ViagemRavex& v, double idApi) {
    v.abreViagem();
    if (v.Q_ViagemFaturada.isEmpty()) {
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Romaneio %1 não encontrado para envio à Ravex (cancelado, de "
                                   "transbordo, com nota devolvida ou de outra empresa).")
                        .arg(m.numeroRomaneio()),
                    CorLog::Vermelho);
        return false;
    }
    if (!v.localizarViagemFaturadaIdentificador(QStringLiteral("localizarViagemFaturadaIdentificador"),
                                                idApi))
        return false;
    // Read from the query and not from the lookup's return value:
    // localizarViagemFaturadaIdentificador reopens the row when it adopts an id, so a trip found
    // at Ravex lands in the else branch.
    if (v.Q_ViagemFaturada.value(0, QStringLiteral("id_monitoramento")).toDouble() == 0) {
        if (!v.enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), idApi))
            return false;
    } else {
        m.exibirLog(QStringLiteral("Viagem já está integrado com Ravex"), CorLog::Destaque);
    }
    // Catches the refused trip, for which enviarViagemFaturada returns true. Going on would post
    // deliveries under a trip that does not exist.
    if (m.vErro)
        return false;

    // The trip's id was written to the database but not to the open row. Rereading puts it into
    // Q_ViagemFaturada, from which the delivery addresses take it.
    v.openQuerys(QStringLiteral("MonitoramentoRavex"));
    for (v.linhaEntrega = 0; v.linhaEntrega < v.Q_Entregas.rowCount(); ++v.linhaEntrega) {
        // Set together with the index, because enviarEntrega reads the body from the row and
        // stores the id by this number.
        m.vSequencialPedido = campo(v.Q_Entregas, v.linhaEntrega, "sequencial_pedido").toDouble();
        const QString pedido = numero(m.vSequencialPedido);
        m.exibirLog(QStringLiteral("Localizando Entrega: ") + pedido, CorLog::Preto);
        if (!v.localizarEntrega(QStringLiteral("localizarEntrega"), idApi))
            return false;
        m.exibirLog(QStringLiteral("Enviando Entrega"), CorLog::Preto);
        if (!campo(v.Q_Entregas, v.linhaEntrega, "id_entrega_monitoramento").isNull()) {
            m.exibirLog(m.vSequencialPedido == 0 ? QStringLiteral("Entrega já está integrado com Ravex")
                                                 : QStringLiteral("Entrega do pedido: ") + pedido +
                                                       QStringLiteral(" já está integrado com Ravex"),
                        CorLog::Destaque);
        } else {
            m.exibirLog(QStringLiteral("Entrega do pedido: ") + pedido, CorLog::Preto);
            // A refused delivery ends the send: the ones after it were not sent, so none is reported.
            if (!v.enviarEntrega(QStringLiteral("enviarEntregas"), idApi) || m.vErro)
                return false;
        }
    }
    if (m.vErro)
        return false;

    // Read again now that the deliveries have their ids, so the invoice rows reflect what was just
    // stored. This also puts the indexes back to 0.
    v.openQuerys(QStringLiteral("MonitoramentoRavex"));
    m.exibirLog(QStringLiteral("Enviando Notas Fiscais"), CorLog::Preto);
    for (v.linhaNota = 0; v.linhaNota < v.Q_NotasFiscais.rowCount(); ++v.linhaNota) {
        const QString documento = QStringLiteral("Nota Fiscal Documento: ") +
                                  texto(campo(v.Q_NotasFiscais, v.linhaNota, "numero")) +
                                  QStringLiteral(" Série: ") +
                                  texto(campo(v.Q_NotasFiscais, v.linhaNota, "serie"));
        m.vSequencialNota = campo(v.Q_NotasFiscais, v.linhaNota, "id_nota_fiscal").toDouble();
        const QVariant idNota = campo(v.Q_NotasFiscais, v.linhaNota, "id_monitoramento_nota");
        // An invoice without an id is sent with its items in one call, hence the continue. One
        // that has an id is not sent again, but its items are still checked, since an earlier send
        // may have stopped among them.
        if (idNota.isNull()) {
            m.exibirLog(documento, CorLog::Preto);
            if (!v.enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), idApi))
                return false;
            continue;
        }
        m.exibirLog(documento + QStringLiteral(" já está integrado com Ravex"), CorLog::Destaque);
        // Must be set before the items: their address is built from it, and it may still hold the
        // id of the invoice handled before.
        v.idNotaRavex = texto(idNota);
        v.abreItensNota(m.vSequencialNota);
        m.exibirLog(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"), CorLog::Preto);
        for (v.linhaItem = 0; v.linhaItem < v.Q_ItensNotasFiscais.rowCount(); ++v.linhaItem) {
            const QVariant idItem = campo(v.Q_ItensNotasFiscais, v.linhaItem, "id_item_nota");
            if (campo(v.Q_ItensNotasFiscais, v.linhaItem, "id_integracao_monitoramento").isNull()) {
                m.vSequencialItemNota = idItem.toDouble();
                m.exibirLog(QStringLiteral("Item Nota Fiscal: ") + texto(idItem), CorLog::Preto);
                if (!v.enviarItensNotasFiscais(QStringLiteral("enviarItensNotasFiscais"), idApi))
                    return false;
            } else {
                m.exibirLog(QStringLiteral("Item Nota Fiscal: ") + texto(idItem) +
                                QStringLiteral(" já está integrado com Ravex"),
                            CorLog::Destaque);
            }
        }
    }
    // An item that failed left its red line: the invoices are not all done.
    if (v.itemFalhou)
        return false;
    m.exibirLog(QStringLiteral("Notas Fiscal Concluída"), CorLog::Verde);
    return true;
}

} // namespace

// Takes the session lock and sends the load chosen in the monitoring object; without the lock it
// returns before any request. The lock is declared before the ViagemRavex object and so is held
// until that is destroyed. The result of enviaViagem is dropped: the outcome is left in vErro and
// the log.
void OperacaoEnviaRavex(MonitoramentoViagens& m, double AIdAPI) {
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava, TravaSessao::ViagemRavex))
        return;
    ViagemRavex v(m);
    enviaViagem(m, v, AIdAPI);
}

// Asks for the same lock type as the send, TravaSessao::ViagemRavex, because both rewrite the same
// id columns: a cancel clearing them during a send would leave a mix of old and new ids.
void OperacaoCancelaRavex(MonitoramentoViagens& m, double AIdAPI) {
    std::optional<TravaSessao> trava;
    if (!estado_viagem::trava(m, trava, TravaSessao::ViagemRavex))
        return;
    ViagemRavex v(m);
    v.cancelarViagemFaturada(QStringLiteral("cancelarViagemFaturada"), AIdAPI);
}

// Works on a return, not on a load: the company and vidRetornoRoteirizador in the monitoring
// object select what is cancelled, and the load number is not used.
void OperacaoRoteirizadorCancelaRotasRavex(MonitoramentoViagens& m, double AIdAPI) {
    ViagemRavex v(m);
    v.cancelarRota(QStringLiteral("cancelarRota"), AIdAPI);
}
