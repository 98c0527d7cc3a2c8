/*
 * Queries one client's registration and reduces the answer to 0, 1 or -1. ConsultaCNPJ resets the
 * public state, calls ConsultaCadastroManager and decides by SituacaoRetorno: "111" is judged
 * directly, "112" goes to resultadoVariosCadastros, and the rest stays -1. XMLCadastro keeps the
 * answer and the chosen registration for callers to read until the next query.
 */
#include "export/consulta_sefaz.h"

#include "export/resposta_cadastro_texto.h"

#include <exception>
#include <optional>

namespace {

// "12345678" -> "12345-678", as the registration card prints it.
QString cepComHifen(QString cep) {
    // An empty code stays empty rather than becoming a lone hyphen. One shorter than five
    // characters gets the hyphen at its end: "123" gives "123-".
    if (!cep.isEmpty())
        cep.insert(std::min<qsizetype>(5, cep.size()), u'-');
    return cep;
}

// Leaves XML, SituacaoRetorno and MotivoRetorno of `para` alone, so the status of the answer
// survives the copy. `de` must hold the CEP without a hyphen: "12345-678" would come out as
// "12345--678".
void copiaCadastro(const TXMLCadastro& de, TXMLCadastro& para) {
    para.SituacaoCadastro = de.SituacaoCadastro;
    para.Nome = de.Nome;
    para.Fantasia = de.Fantasia;
    para.CNPJ = de.CNPJ;
    para.IE = de.IE;
    para.Endereco = de.Endereco;
    para.Numero = de.Numero;
    para.Bairro = de.Bairro;
    para.Cidade = de.Cidade;
    para.CEP = cepComHifen(de.CEP);
    para.UF = de.UF;
    para.RegimeApuracao = de.RegimeApuracao;
    para.CNAE = de.CNAE;
}

} // namespace

void ConsultaSefaz::progresso(const QString& texto) const {
    if (mostraProgresso)
        mostraProgresso(texto);
}

int ConsultaSefaz::ConsultaCNPJ(const QString& cnpj, const QString& uf, double codigoEmpresa) {
    progresso(QStringLiteral("Incializando variáveis de ambiente"));
    // A query that fails must not leave the previous client's registration or outcome behind.
    XMLCadastro = TXMLCadastro{};
    _Resultado = -1;
    _CodigoEmpresa = codigoEmpresa;
    _TipoDocumento = TTipoDocumentoConsulta::tdCNPJ;
    _Documento = cnpj;

    progresso(QStringLiteral("Manager eDoc Consultando Sefaz"));
    TXMLCadastro resposta;
    try {
        // Inside the host's transaction a settings or cache read that fails must not spoil the
        // writes that follow.
        std::optional<db::Savepoint> pontoSalvo;
        if (database_.inTransaction())
            pontoSalvo.emplace(database_);
        cadastro::ConsultaCadastroManager(database_, _Documento, uf, resposta, tempoLimiteMs);
        if (pontoSalvo)
            pontoSalvo->release();
        XMLCadastro.XML = resposta.XML;
        XMLCadastro.SituacaoRetorno = resposta.SituacaoRetorno;
        XMLCadastro.MotivoRetorno = resposta.MotivoRetorno;
        progresso(QStringLiteral("Analisando retorno"));
        progresso(QStringLiteral("Retorno: ") + XMLCadastro.SituacaoRetorno + QStringLiteral(" - ") +
                  XMLCadastro.MotivoRetorno);
    } catch (const std::exception&) {
        // With the status empty, neither "111" nor "112" matches below, so a failed query ends as
        // -1 instead of throwing to the caller.
        XMLCadastro.SituacaoRetorno.clear();
        progresso(QStringLiteral("Conexão com eDoc falhou"));
    }

    if (XMLCadastro.SituacaoRetorno == QStringLiteral("111")) {
        copiaCadastro(resposta, XMLCadastro);
        if (mostraCadastro)
            mostraCadastro(XMLCadastro.Nome,
                           XMLCadastro.Endereco + u' ' + XMLCadastro.Numero + u' ' + XMLCadastro.Bairro +
                               u' ' + XMLCadastro.Cidade + u'-' + XMLCadastro.UF,
                           XMLCadastro.CEP);
        // Only a SituacaoCadastro of exactly "1" gives 0; an empty or different value gives 1.
        _Resultado = XMLCadastro.SituacaoCadastro == QStringLiteral("1") ? 0 : 1;
    } else if (XMLCadastro.SituacaoRetorno == QStringLiteral("112")) {
        _Resultado = resultadoVariosCadastros(cnpj);
    } else {
        _Resultado = -1;
    }
    return _Resultado;
}

// Needs XMLCadastro.XML already filled by ConsultaCNPJ. Both sides of the comparison go through
// norax.so_numero, so a difference in raw text alone need not prevent a match. Without a matching
// client the registration passed on is empty; with several, the first row is used.
int ConsultaSefaz::resultadoVariosCadastros(const QString& cnpj) {
    const db::Result cliente = database_.query(
        QStringLiteral("select norax.so_numero(c.inscricao_estadual) inscricao_estadual "
                       "from norax_fin.cliente c where norax.so_numero(c.cgc) = norax.so_numero(:cnpj)"),
        {{QStringLiteral("cnpj"), cnpj}});
    const QString inscricaoCliente =
        cliente.isEmpty() ? QString() : cliente.value(0, QStringLiteral("inscricao_estadual")).toString();

    // An answer without any registration block leaves the outcome undecided (-1).
    const std::optional<cadastro::CadastroDecisivo> decisivo =
        cadastro::cadastroDecisivo(XMLCadastro.XML, inscricaoCliente);
    if (!decisivo)
        return _Resultado;
    // Copied into XMLCadastro before the city lookup, so the registration is complete apart from
    // the city even if the lookup throws. In that case the error text replaces MotivoRetorno and
    // the outcome is still returned.
    TXMLCadastro registro = decisivo->registro;
    copiaCadastro(registro, XMLCadastro);
    // Only the block that decided has its city looked up; the outcome stands without it.
    try {
        cadastro::completaCidade(database_, decisivo->bloco, registro);
        XMLCadastro.Cidade = registro.Cidade;
    } catch (const std::exception& erro) {
        XMLCadastro.MotivoRetorno = QString::fromUtf8(erro.what());
    }
    return decisivo->resultado;
}
