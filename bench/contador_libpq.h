#pragma once

// Round trips this process makes to the server (statements run or prepared), counted where libpq is
// called, so that the import and its floor can be checked to send the same number of them.
namespace contador_libpq {

void zera();
long long comandos();

} // namespace contador_libpq
