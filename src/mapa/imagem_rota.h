#pragma once

#include "mapa/base_mapa.h"
#include "mapa/cena_mapa.h"

#include <QImage>
#include <QSize>
#include <vector>

// The loads' maps one below the other, each `painel` in size and fitted to its route, drawn as
// the route details window draws them. Needs a QGuiApplication (fonts).
QImage imagemRota(const std::vector<CenaRomaneio>& cenas, const BaseMapa& base, QSize painel = {1200, 800});
