/*
 * Keeps one tally, shared by the whole process, of the calls to the libpq functions defined here.
 * Each wrapper finds the library's function of the same name on its first call, adds one to the
 * tally and passes the arguments and the result through unchanged. A caller resets the tally
 * before the stretch to be measured and reads it afterwards.
 */
#include "contador_libpq.h"

#include <atomic>
#include <dlfcn.h>
#include <libpq-fe.h>

// The program's own definitions take the place of libpq's for every caller linked into it (the
// module's code included); each counts and hands over to the library's.

namespace {

// Atomic because connections may be used from several threads; the count is the sum over all of
// them, not per connection.
std::atomic<long long> total{0};
// libpq's own PQexecPrepared sends through PQsendQueryPrepared: one round trip, counted once.
thread_local bool dentroDeExec = false;

// RTLD_NEXT starts the search after the object that holds this code; a plain lookup could find the
// wrapper itself and recurse without end. The cast is unchecked, so F has to match libpq's
// signature exactly.
template <typename F> F original(const char* nome) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nome));
}

} // namespace

namespace contador_libpq {

void zera() {
    total = 0;
}

long long comandos() {
    return total;
}

} // namespace contador_libpq

extern "C" {

PGresult* PQexec(PGconn* conn, const char* query) {
    static const auto f = original<PGresult* (*)(PGconn*, const char*)>("PQexec");
    ++total;
    return f(conn, query);
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    static const auto f = original<PGresult* (*)(PGconn*, const char*, int, const Oid*, const char* const*,
                                                 const int*, const int*, int)>("PQexecParams");
    ++total;
    return f(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams,
                    const Oid* paramTypes) {
    static const auto f =
        original<PGresult* (*)(PGconn*, const char*, const char*, int, const Oid*)>("PQprepare");
    ++total;
    return f(conn, stmtName, query, nParams, paramTypes);
}

PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat) {
    static const auto f =
        original<PGresult* (*)(PGconn*, const char*, int, const char* const*, const int*, const int*, int)>(
            "PQexecPrepared");
    ++total;
    // Set just for the length of the call, and per thread, so a direct PQsendQueryPrepared on
    // another thread meanwhile is still counted.
    dentroDeExec = true;
    PGresult* resultado = f(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
    dentroDeExec = false;
    return resultado;
}

int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                        const int* paramLengths, const int* paramFormats, int resultFormat) {
    static const auto f =
        original<int (*)(PGconn*, const char*, int, const char* const*, const int*, const int*, int)>(
            "PQsendQueryPrepared");
    // Inside PQexecPrepared the statement was already added, so one call there raises the total by
    // 1 and not by 2.
    if (!dentroDeExec)
        ++total;
    return f(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}
} // extern "C"
