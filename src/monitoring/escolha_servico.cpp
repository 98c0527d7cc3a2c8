/*
 * Maps a layout letter to one of three shared service objects, built on the first call and reused;
 * lower-case letters do not match.
 */
#include "monitoring/escolha_servico.h"

#include "monitoring/pathfind/pathfind.h"
#include "monitoring/ravex/ravex.h"
#include "monitoring/trafegus/trafegus.h"

const ServicoMonitoramento& servicoMonitoramento(QChar letra) {
    static const Ravex ravex;
    static const Pathfind pathfind;
    static const Trafegus trafegus;
    if (letra == u'X')
        return ravex;
    if (letra == u'P')
        return pathfind;
    return trafegus;
}
