/*
 * Reads registration answers by searching for tags in the text, not with an XML parser.
 * leRespostaManager separates error text from a real answer and fills the status and the first
 * block's fields through leCadastro. cadastroDecisivo uses the same reader on one block after
 * another when an answer holds several. All the functions work only on the text and objects passed
 * in, so they can be called in any order.
 */
#include "export/leitura_cadastro.h"

#include "export/resposta_cadastro_texto.h"

namespace cadastro {

namespace {

const QString abreInfCad = QStringLiteral("<infCad>");
const QString fechaInfCad = QStringLiteral("</infCad>");

// The text is taken by value, so the caller's copy stays whole. Case is ignored, and the
// separators "|" and ";" go too.
QString semPalavrasDeErro(QString texto) {
    // The longer word first, so that no piece of it is left behind.
    for (const QString& palavra : {QStringLiteral("EspdManNFeException"), QStringLiteral("EXCEPTION"),
                                   QStringLiteral("|"), QStringLiteral(";")})
        texto.remove(palavra, Qt::CaseInsensitive);
    return texto;
}

} // namespace

QString primeiroBlocoInfCad(const QString& texto) {
    const qsizetype inicio = texto.indexOf(abreInfCad);
    if (inicio < 0)
        return {};
    // The search for the closing tag starts at the opening one, so a stray closing tag earlier in
    // the text is not taken as the end.
    const qsizetype fim = texto.indexOf(fechaInfCad, inicio);
    if (fim < 0)
        return {};
    // The length includes the closing tag: with inicio 10, fim 50 and its 9 characters, 49
    // characters are taken, from 10 to 58.
    return texto.mid(inicio, fim + fechaInfCad.size() - inicio);
}

void leCadastro(const QString& texto, TXMLCadastro& resposta) {
    const QString bloco = primeiroBlocoInfCad(texto);
    // Tags are looked up only inside the block, so a tag of the same name elsewhere in the answer
    // cannot be picked up.
    auto valor = [&bloco](const char* tag) { return GetValueTag(QString::fromLatin1(tag), bloco); };
    auto nome = [&valor](const char* tag) { return decodificaEntidadesHtml(valor(tag)); };

    resposta.SituacaoCadastro = valor("cSit");
    resposta.Nome = nome("xNome");
    resposta.Fantasia = nome("xFant");
    resposta.CNPJ = valor("CNPJ");
    resposta.IE = valor("IE");
    resposta.Endereco = nome("xLgr");
    const QString complemento = nome("xCpl");
    if (!complemento.isEmpty())
        resposta.Endereco += QStringLiteral(", ") + complemento;
    resposta.Numero = valor("nro");
    resposta.Bairro = nome("xBairro");
    resposta.UF = valor("UF");
    // Cleared first, so that a resposta used for an earlier block does not keep that block's city
    // when this one has no xMun.
    resposta.Cidade.clear();
    if (bloco.contains(QStringLiteral("<xMun>")))
        resposta.Cidade = nome("xMun");
    resposta.CEP = SoNumeros(valor("CEP"));
    resposta.RegimeApuracao = valor("xRegApur");
    resposta.CNAE = valor("CNAE");
}

bool respostaIntegra(const QString& xml) {
    // Names may hold HTML entities, so no XML parser judges.
    const QString situacao = GetValueTag(QStringLiteral("cStat"), xml);
    // No situation means there is nothing to judge, so the text passes, as the manager's own error
    // text must.
    if (situacao.isEmpty())
        return true;
    // A situation such as "11A" loses its letter in SoNumeros, no longer equals itself and is
    // refused. Two opening infCad tags with one closing tag are refused as well.
    return SoNumeros(situacao) == situacao && xml.contains(QStringLiteral("</infCons>")) &&
           xml.count(abreInfCad) <= xml.count(fechaInfCad);
}

bool leRespostaManager(const QString& xml, TXMLCadastro& resposta) {
    if (FindString(QStringLiteral("EXCEPTION"), xml) ||
        FindString(QStringLiteral("EspdManNFeException"), xml)) {
        // On this path only MotivoRetorno is written; the other fields stay as the caller passed
        // them.
        resposta.MotivoRetorno = semPalavrasDeErro(xml);
        return false;
    }
    resposta.SituacaoRetorno = GetValueTag(QStringLiteral("cStat"), xml);
    resposta.MotivoRetorno = GetValueTag(QStringLiteral("xMotivo"), xml);
    leCadastro(xml, resposta);
    return true;
}

std::optional<CadastroDecisivo> cadastroDecisivo(const QString& texto, const QString& inscricaoCliente) {
    // One pass over the answer: `inicio`, the next "<infCad>", is searched again only once the walk
    // has passed it, so a long run of closing tags does not rescan the rest for each.
    qsizetype posicao = 0;
    qsizetype inicio = texto.indexOf(abreInfCad);
    qsizetype fim = -1;
    CadastroDecisivo decisivo;
    do {
        // Once no opening tag is left, inicio stays -1 and is not searched again.
        if (inicio >= 0 && inicio < posicao)
            inicio = texto.indexOf(abreInfCad, posicao);
        fim = texto.indexOf(fechaInfCad, posicao);
        // A closing tag that comes before the next opening one makes no block; the walk just steps
        // over it.
        if (inicio >= 0 && fim > inicio) {
            decisivo.bloco = texto.mid(inicio, fim + fechaInfCad.size() - inicio);
            leCadastro(decisivo.bloco, decisivo.registro);
            decisivo.resultado = decisivo.registro.SituacaoCadastro == QStringLiteral("1") ? 0 : 1;
            // Stops at the first block that is the client's or is enabled. With cSit 0, 0, 1 and
            // the client's IE in the second, it ends there with resultado 1; if no IE matches, it
            // goes on to the third and ends with 0.
            if (decisivo.registro.IE == inscricaoCliente || decisivo.resultado == 0)
                break;
        }
        if (fim >= 0)
            posicao = fim + fechaInfCad.size();
    } while (posicao < texto.size() && fim >= 0);
    // When no block stopped the walk, decisivo still holds the last one read; it is empty only if
    // no complete block was found.
    if (decisivo.bloco.isEmpty())
        return std::nullopt;
    return decisivo;
}

} // namespace cadastro
