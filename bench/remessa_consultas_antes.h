#pragma once

#include "export/remessa_consultas.h"

// The file queries of the PathFind export before they were reshaped (client, product, order and
// the items of every order), each as the export ran it.
namespace antes {

ConsultaRemessa qryRemessaCliente();
ConsultaRemessa qryRemessaProduto();
ConsultaRemessa qryRemessaPedido();
ConsultaRemessa qryRemessaItensPedidos();

} // namespace antes
