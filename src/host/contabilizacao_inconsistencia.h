#pragma once

namespace db {
class Database;
}

// An online-accounting failure ("CTB_ONLINE"): the host records what went wrong, the user sees the
// list when it has rows, and the record-keeping is reset whatever happened.
void processaInconsistenciaContabil(db::Database& database);
