#include "alvos.h"
#include "export/leitura_cadastro.h"
#include "export/resposta_cadastro_texto.h"

#include <QString>

// The NF-e manager's answer to a registration query: the manager's error text or SEFAZ's XML, its
// situations, the first registration block and, for several, the walk to the block that decides.
void fuzz::resposta_sefaz(const std::uint8_t* dados, std::size_t tamanho) {
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    TXMLCadastro resposta;
    if (cadastro::leRespostaManager(xml, resposta)) {
        exige(resposta.CEP == SoNumeros(resposta.CEP), "CEP com algo além de dígitos");
        const auto decisivo = cadastro::cadastroDecisivo(xml, resposta.IE);
        if (decisivo) {
            exige(decisivo->bloco.startsWith(QStringLiteral("<infCad>")) &&
                      decisivo->bloco.endsWith(QStringLiteral("</infCad>")),
                  "bloco decisivo sem as suas marcas");
            exige(decisivo->resultado == 0 || decisivo->resultado == 1, "resultado fora de 0 e 1");
        }
    }
    const QString decodificado = decodificaEntidadesHtml(xml);
    exige(decodificado.size() <= xml.size(), "decodificação aumentou o texto");
}
