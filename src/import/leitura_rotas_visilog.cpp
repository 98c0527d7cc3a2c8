#include "import/leitura_rotas_visilog.h"

#include "import/arquivo_retorno.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace rotas_visilog {

using json = nlohmann::json;

namespace {

[[noreturn]] void falhaLeitura(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

} // namespace

const json& chave(const json& objeto, const char* nome, const QString& onde) {
    const auto valor = objeto.find(nome);
    if (valor == objeto.end())
        falhaLeitura(QStringLiteral("%1 não tem \"%2\".").arg(onde, QString::fromLatin1(nome)));
    return *valor;
}

// A list or an object where one value is expected is refused as it is: writing it out as text would
// walk however deep the answer nests it.
const json& escalar(const json& objeto, const char* nome, const QString& onde) {
    const json& valor = chave(objeto, nome, onde);
    if (valor.is_structured())
        falhaLeitura(
            QStringLiteral("%1, \"%2\" não é um valor simples.").arg(onde, QString::fromLatin1(nome)));
    return valor;
}

QString texto(const json& objeto, const char* nome, const QString& onde) {
    const json& valor = escalar(objeto, nome, onde);
    if (valor.is_null())
        return QString();
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    return QString::fromStdString(valor.dump());
}

// A number, or a text holding one.
double numero(const json& objeto, const char* nome, const QString& onde) {
    const json& valor = escalar(objeto, nome, onde);
    if (valor.is_number())
        return valor.get<double>();
    const QString lido = valor.is_string() ? QString::fromStdString(valor.get<std::string>()).trimmed()
                                           : QString::fromStdString(valor.dump());
    try {
        return leNumeroRetorno(lido);
    } catch (const std::runtime_error& erro) {
        falhaLeitura(QStringLiteral("%1, \"%2\": %3")
                         .arg(onde, QString::fromLatin1(nome), QString::fromUtf8(erro.what())));
    }
}

// Routes, orders and their fields are four levels deep; what nests far deeper is no route list.
constexpr int LimiteAninhamento = 64;

json leRespostaVisilog(const QString& arquivoJSon) {
    const json::parser_callback_t limite = [](int profundidade, json::parse_event_t evento, json&) {
        if ((evento == json::parse_event_t::object_start || evento == json::parse_event_t::array_start) &&
            profundidade >= LimiteAninhamento)
            falhaLeitura(QStringLiteral("a resposta do serviço Visilog aninha listas e objetos em mais de "
                                        "%1 níveis.")
                             .arg(LimiteAninhamento));
        return true;
    };
    return json::parse(arquivoJSon.toStdString(), limite, false);
}

} // namespace rotas_visilog
