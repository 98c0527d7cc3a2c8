/*
 * Answers a taxpayer registration query over HTTP with XML built from fixed data. A request passes
 * through conscad, which checks the credentials and parameters, reduces the document to digits and
 * picks one of three outcomes: two registrations, one, or none. Each registration becomes a block
 * through infCad, and resposta wraps the blocks in the envelope with the status code. Nothing
 * changes between requests, so the handler needs no lock and the same query gets the same answer.
 */
#include "nfe_manager_simulado.h"

#include <httplib.h>

#include <map>
#include <string>

namespace {

// The texts go into the XML exactly as they are written here, so a special character has to be
// stored already escaped, as in D&apos;OESTE. A bare ampersand or less-than sign would make the
// answer malformed. The initializers are positional: a field added or moved here shifts the values
// of every row.
struct Contribuinte {
    std::string ie;
    std::string nome;
    std::string fantasia;
    std::string logradouro;
    std::string numero;
    std::string bairro;
    std::string codigoMunicipio;
    // May be empty, as in the MERCADO PARANA row; infCad then leaves the xMun element out instead
    // of writing an empty one.
    std::string municipio;
    std::string cep;
    std::string situacao; // cSit: "1" enabled, "0" not enabled
};

// The demo's legal-entity clients by CNPJ digits, as the state registers them. The Cantina da
// Nonna's registration was cancelled, so its orders are blocked when the check runs.
const std::map<std::string, Contribuinte>& contribuintes() {
    // Built once, at the first call, and only read afterwards, so concurrent requests can share
    // the reference. The keys hold digits alone because conscad looks up the output of digitos; a
    // key with punctuation would never be found.
    static const std::map<std::string, Contribuinte> tabela{
        {"45987321000110",
         {"110042490114", "SUPERMERCADO BOM PRECO LTDA", "BOM PRECO", "RUA SAO BENTO", "320", "CENTRO",
          "3550308", "SAO PAULO", "01011100", "1"}},
        {"07654123000144",
         {"111222333444", "PADARIA E CONFEITARIA PAO DE ACUCAR LTDA", "PADARIA ACUCAR", "AVENIDA PAULISTA",
          "1578", "BELA VISTA", "3550308", "SAO PAULO", "01310200", "1"}},
        {"28374655000166",
         {"0623456780012", "RESTAURANTE SABOR MINEIRO LTDA", "SABOR MINEIRO", "RUA DA BAHIA", "1200",
          "LOURDES", "3106200", "BELO HORIZONTE", "30160011", "1"}},
        {"37465564000177",
         {"0629876540034", "HIPERMERCADO ARAUJO S.A.", "ARAUJO", "AVENIDA AFONSO PENA", "3000",
          "FUNCIONARIOS", "3106200", "BELO HORIZONTE", "30130009", "1"}},
        {"46556473000188",
         {"9012345678", "EMPORIO SAO JOSE LTDA", "EMPORIO SAO JOSE", "RUA XV DE NOVEMBRO", "700", "CENTRO",
          "4106902", "CURITIBA", "80020310", "1"}},
        {"55647382000199",
         {"9023456789", "ACOUGUE E MERCADO PARANA LTDA", "MERCADO PARANA", "AVENIDA HIGIENOPOLIS", "1100",
          "CENTRO", "4113700", "", "86020080", "1"}},
        {"64738291000100",
         {"112334556778", "CANTINA NONNA CONCEICAO LTDA", "CANTINA DA NONNA", "RUA FRADIQUE COUTINHO", "88",
          "PINHEIROS", "3550308", "SAO PAULO", "05416000", "0"}},
        {"73829100000111",
         {"7025558880091", "ATACADAO TRIANGULO DISTRIBUICAO LTDA", "ATACADAO TRIANGULO",
          "AVENIDA JOAO NAVES DE AVILA", "2121", "SANTA MONICA", "3170206", "UBERLANDIA", "38408100", "1"}},
        {"82910019000122",
         {"9034567890", "COOPERATIVA AGRICOLA VALE DO IGUACU", "COOP IGUACU", "RUA MARECHAL FLORIANO PEIXOTO",
          "455", "REBOUCAS", "4106902", "CURITIBA", "80230110", "1"}},
        {"91001928000214",
         {"671223344557", "CENTRO DE DISTRIBUICAO ESTRELA D&apos;OESTE LTDA", "CD ESTRELA D&apos;OESTE",
          "RODOVIA ANHANGUERA, KM 118", "S/N", "AREA INDUSTRIAL", "3552403", "SUMARE", "13181900", "1"}},
    };
    return tabela;
}

// Lets a formatted number match the table: "45.987.321/0001-10" becomes "45987321000110". Text
// without digits gives an empty string, which ends as an unknown CNPJ.
std::string digitos(const std::string& texto) {
    std::string d;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            d += c;
    return d;
}

// An empty value gives the self-closing form, so elemento("nro", "") is "<nro/>". The value is not
// escaped here; callers pass text that is ready for XML.
std::string elemento(const std::string& tag, const std::string& valor) {
    return valor.empty() ? "<" + tag + "/>" : "<" + tag + ">" + valor + "</" + tag + ">";
}

// The UF written is the one the query asked for, since the table keeps none. The tax regime,
// activity code and dates are the same for each client; only the fields of Contribuinte vary.
std::string infCad(const std::string& cnpj, const std::string& uf, const Contribuinte& c) {
    return "<infCad>" + elemento("IE", c.ie) + elemento("CNPJ", cnpj) + elemento("UF", uf) +
           elemento("cSit", c.situacao) + "<indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>" +
           elemento("xNome", c.nome) + elemento("xFant", c.fantasia) +
           "<xRegApur>NORMAL - REGIME PERI&#211;DICO DE APURA&#199;&#195;O</xRegApur><CNAE>4711302</CNAE>"
           "<dIniAtiv>2005-03-01</dIniAtiv><dUltSit>2026-01-10</dUltSit><ender>" +
           elemento("xLgr", c.logradouro) + elemento("nro", c.numero) + "<xCpl/>" +
           elemento("xBairro", c.bairro) + elemento("cMun", c.codigoMunicipio) +
           (c.municipio.empty() ? "" : elemento("xMun", c.municipio)) + elemento("CEP", c.cep) +
           "</ender></infCad>";
}

// The blocks are placed as given, after the query time, and an empty string leaves an answer with
// no infCad. The query time is a constant, which keeps answers identical from run to run.
std::string resposta(const std::string& cStat, const std::string& motivo, const std::string& uf,
                     const std::string& cnpj, const std::string& blocos) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
           "<verAplic>SIMULADOR</verAplic>" +
           elemento("cStat", cStat) + elemento("xMotivo", motivo) + elemento("UF", uf) +
           elemento("CNPJ", cnpj) + "<dhCons>2026-12-15T10:00:00-03:00</dhCons>" + blocos +
           "</infCons></retConsCad>\n";
}

void conscad(const httplib::Request& req, httplib::Response& res) {
    // The service asks for its own credentials; the demo's settings carry them.
    if (req.get_header_value("Authorization").rfind("Basic ", 0) != 0) {
        // Only the scheme at the start of the header is tested, so whatever credentials follow
        // "Basic " are accepted.
        res.status = 401;
        res.set_content("EspdManNFeException: usuario nao autenticado", "text/plain; charset=utf-8");
        return;
    }
    const std::string documento = req.get_param_value("CNPJConsCad");
    const std::string uf = req.get_param_value("UF");
    // httplib returns an empty string for an absent parameter, so absent and empty are treated
    // alike. The status is left alone here, which means the error text goes out with httplib's
    // default of 200: a client has to look at the body to notice it.
    if (documento.empty() || uf.empty() || req.get_param_value("grupo").empty()) {
        res.set_content("EspdManNFeException: parametros obrigatorios: grupo, cnpj, CNPJConsCad, UF",
                        "text/plain; charset=utf-8");
        return;
    }
    const std::string cnpj = digitos(documento);
    std::string corpo;
    // Handled apart from the table, whose map holds a single registration per CNPJ.
    if (cnpj == "19283746000155") {
        // Two registrations under one CNPJ: a closed branch first, then the client's own.
        Contribuinte filial{"244556778000",
                            "MERCEARIA IRMAOS GONCALVES ME",
                            "MERCEARIA GONCALVES - FILIAL",
                            "RUA BARAO DE JAGUARA",
                            "1010",
                            "CENTRO",
                            "3509502",
                            "CAMPINAS",
                            "13015001",
                            "0"};
        // The enabled registration, with cSit "1". It comes second in the answer, so a client that
        // reads only the first infCad sees the disabled branch and takes the wrong status.
        Contribuinte matriz{"244556778119",
                            "MERCEARIA IRMAOS GON&#199;ALVES ME",
                            "MERCEARIA GON&#199;ALVES",
                            "RUA CONCEICAO",
                            "45",
                            "CAMBUI",
                            "3509502",
                            "CAMPINAS",
                            "13010050",
                            "1"};
        corpo = resposta("112", "Consulta cadastro com mais de uma ocorr&#234;ncia", uf, cnpj,
                         infCad(cnpj, uf, filial) + infCad(cnpj, uf, matriz));
    } else if (const auto it = contribuintes().find(cnpj); it != contribuintes().end()) {
        // The state asked for is not compared with the client's own: a Curitiba company queried
        // with UF "SP" is still found, and its block says SP.
        corpo = resposta("111", "Consulta cadastro com uma ocorr&#234;ncia", uf, cnpj,
                         infCad(cnpj, uf, it->second));
    } else {
        // With no blocks, the status code and its reason are what tell the client that nothing was
        // found.
        corpo = resposta("259",
                         "Rejei&#231;&#227;o: CNPJ da consulta n&#227;o cadastrado como contribuinte na UF",
                         uf, cnpj, "");
    }
    res.set_content(corpo, "application/xml; charset=utf-8");
}

} // namespace

// The handler is a plain function without captured state, so the route can be mounted on several
// servers independently.
void montaNfeManagerSimulado(httplib::Server& servidor) {
    servidor.Get("/ManagerAPIWeb/nfe/conscad", conscad);
}

ServicoSimulado nfeManagerSimulado() {
    return {"NF-e manager (Manager eDoc)", 18471, montaNfeManagerSimulado};
}
