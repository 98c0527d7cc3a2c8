#pragma once

#include "platform/database.h"

// A lock one session holds while it works on something another console must not touch at the same
// time (a session advisory lock, released when the holder ends or its connection goes).
class TravaSessao {
public:
    // What is locked; the number it goes with keeps the locks of one kind apart.
    enum Tipo : qlonglong {
        RetornoRavex = 0x5254,
        CancelaRotaRavex = 0x5243,
        PedidoRavex = 0x5256,
        ViagemRavex = 0x5256 + 1,
        ViagemMonitoramento = 0x564D
    };

    TravaSessao(db::Database& database, Tipo tipo, double numero)
        : database_(database), chave_((qlonglong(tipo) << 40) + qlonglong(numero)) {
        obtida_ = database_
                      .query(QStringLiteral("SELECT pg_try_advisory_lock(:chave) AS obtida"),
                             {{QStringLiteral("chave"), chave_}})
                      .value(0, QStringLiteral("obtida"))
                      .toBool();
    }
    ~TravaSessao() {
        if (!obtida_)
            return;
        try {
            database_.query(QStringLiteral("SELECT pg_advisory_unlock(:chave)"),
                            {{QStringLiteral("chave"), chave_}});
        } catch (...) {
            // A lost connection releases its locks.
        }
    }
    TravaSessao(const TravaSessao&) = delete;
    TravaSessao& operator=(const TravaSessao&) = delete;

    bool obtida() const { return obtida_; }

private:
    db::Database& database_;
    qlonglong chave_;
    bool obtida_ = false;
};
