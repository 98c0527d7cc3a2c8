/*
 * Fetches a period's routes: user and password become one JSON text, a client built from the
 * settings sends it with the dates, and the answer loses its prefix if it has one.
 */
#include "import/consulta_rotas_visilog.h"

#include "import/cliente_visilog.h"

#include <nlohmann/json.hpp>

QString autenticacaoVisilog(const QVariant& usuario, const QVariant& senha) {
    nlohmann::ordered_json conta;
    conta["AUT_CONTA"] = 212;
    conta["AUT_LOCAL"] = "001";
    conta["AUT_SENHA"] = senha.toString().toStdString();
    conta["AUT_USUARIO"] = usuario.toString().toStdString();
    return QString::fromStdString(nlohmann::ordered_json::array({conta}).dump());
}

QString removePrefixoRespostaVisilog(const QString& resposta) {
    // "Tx[]" becomes "[]", and a lone "T" becomes an empty string.
    return resposta.startsWith(u'T') ? resposta.mid(2) : resposta;
}

QString consultaRotasVisilog(db::Database& database, const QVariant& usuarioWsVisilog,
                             const QVariant& senhaWsVisilog, const QString& dataInicial,
                             const QString& dataFinal) {
    const ClienteVisilog cliente = CriaClienteVisilog(database);
    // Lote, status and codRota go out as empty elements.
    return removePrefixoRespostaVisilog(
        cliente.getRotasPer(autenticacaoVisilog(usuarioWsVisilog, senhaWsVisilog), QString(), QString(),
                            QString(), dataInicial, dataFinal));
}
