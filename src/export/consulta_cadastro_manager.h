#pragma once

#include "export/leitura_cadastro.h"
#include "export/xml_cadastro.h"
#include "platform/database.h"

#include <QString>

// The registration query through the company's NF-e manager service ("Manager eDoc"), which asks
// the state's SEFAZ. Answers are kept a day in NORAX.CACHE_CADASTRO.
namespace cadastro {

// How long the service may take to answer.
constexpr int tempoLimitePadraoMs = 12000;

// Fills `resposta` from the NF-e manager of the session's company (its answer, or the cached one).
// A service that fails, times out or reports an exception leaves the reason in MotivoRetorno and no
// SituacaoRetorno; only a database error reading the settings or the cache is thrown.
void ConsultaCadastroManager(db::Database& database, const QString& documento, const QString& uf,
                             TXMLCadastro& resposta, int tempoLimiteMs = tempoLimitePadraoMs);

// The registration fields of the first infCad block of `texto` (names decoded, the city looked up
// by its IBGE code when the answer gives none, CEP reduced to digits). cStat and xMotivo are not
// touched. The look-up comes last: when it fails, every other field is already filled.
void preencheCadastro(db::Database& database, const QString& texto, TXMLCadastro& resposta);
// The city by its IBGE code and the registration's UF, when `resposta` (read by leCadastro from
// `texto`) has none or "-".
void completaCidade(db::Database& database, const QString& texto, TXMLCadastro& resposta);

} // namespace cadastro
