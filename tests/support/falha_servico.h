#pragma once

#include "support/fake_http_server.h"

#include <string>
#include <vector>

// The ways an outside service fails, as the fakes play them.
enum class FalhaServico {
    ConexaoRecusada, // nothing listens at the address
    SemResposta,     // the request is read and never answered
    CorteNoCorpo,    // the connection drops halfway through the announced body
    Erro500Html,     // status 500 with a web server's HTML error page
    CorpoTruncado,   // status 200, the right answer cut in half
    TiposErrados,    // status 200, the right keys holding values of the wrong kind
    CorpoSemFim,     // status 200, a body that never ends
};

const std::vector<FalhaServico>& falhasServico();
std::string nomeFalha(FalhaServico falha);

// A port of 127.0.0.1 where nothing listens.
int portaFechada();

// What a fake answers in place of `correta`, the answer it would give, for `falha` (any but
// ConexaoRecusada, which is the address's). `tiposErrados` is that answer with its keys holding the
// wrong kinds of value. SemResposta holds the request until `servidor` stops.
// `status` is that of the right answer, kept where the failure is in the body only.
void jogaFalha(FalhaServico falha, const FakeHttpServer& servidor, httplib::Response& res,
               const std::string& correta, const std::string& tiposErrados, const std::string& tipo,
               int status = 200);
