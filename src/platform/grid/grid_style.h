#pragma once

#include "platform/grid/grid_translation.h"

#include <QColor>
#include <QString>

// How every part of the grid looks and speaks.

// The grid's own captions, by the ids of the translation file, with their built-in
// Portuguese texts:
//   scxGridNoDataInfoText        "Nenhum registro"
//   scxGridFilterRowInfoText     "Filtrar"                  (prompt of each filter editor)
//   scxGridGroupByBoxCaption     "Clique com o botão direito no título de uma coluna para agrupar por ela"
//   scxGridGroupedByCaption      "Agrupado por: %1"
//   cxSGridSortColumnAsc         "Ordenar crescente"
//   cxSGridSortColumnDesc        "Ordenar decrescente"
//   cxSGridClearSorting          "Remover ordenação"
//   cxSGridGroupByThisField      "Agrupar por esta coluna"
//   cxSGridRemoveThisGroupItem   "Remover agrupamento"
//   cxSGridFullExpand            "Expandir tudo"
//   cxSGridFullCollapse          "Recolher tudo"
//   cxSGridClearColumnFilter     "Limpar filtro da coluna"
//   cxSGridClearFilter           "Limpar todos os filtros"
//   cxSGridShowFilterRow         "Linha de filtro"
inline QString gridCaption(const char* id, const char* fallback) {
    return gridTranslation::caption(QString::fromLatin1(id), QString::fromUtf8(fallback));
}

inline const QColor gridLineColour{0xD9, 0xD9, 0xD9};
constexpr int tickColumnWidth = 26;
constexpr int filterDelayMs = 250;
