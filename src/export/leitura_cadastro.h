#pragma once

#include "export/xml_cadastro.h"

#include <QString>
#include <optional>

// Reading the NF-e manager's registration answer (SEFAZ's XML, or the manager's own error text),
// without the database.
namespace cadastro {

// The first "<infCad>...</infCad>" of the text; empty when there is none.
QString primeiroBlocoInfCad(const QString& texto);

// The registration fields of the first infCad block (names decoded, CEP reduced to digits), but a
// city the answer does not name. cStat and xMotivo are not touched.
void leCadastro(const QString& texto, TXMLCadastro& resposta);

// An answer carrying a situation is the tax authority's only when it is whole (its infCons closed,
// no infCad left open) and the situation a code: half an answer, or a situation of another kind,
// would block or release a client on nothing.
bool respostaIntegra(const QString& xml);

// False, with the manager's error in MotivoRetorno, when the answer reports an exception; otherwise
// cStat, xMotivo and the first block's fields are read.
bool leRespostaManager(const QString& xml, TXMLCadastro& resposta);

// Of an answer with several registrations ("112"), the block that decides: the client's own
// registration (by `inscricaoCliente`), else the first enabled one, else the last one read.
struct CadastroDecisivo {
    QString bloco;
    TXMLCadastro registro;
    int resultado = -1; // 0: enabled; 1: not
};
std::optional<CadastroDecisivo> cadastroDecisivo(const QString& texto, const QString& inscricaoCliente);

} // namespace cadastro
