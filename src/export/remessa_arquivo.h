#pragma once

#include "export/remessa_consultas.h"
#include "platform/database.h"
#include "platform/progress.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

// What the five remittance writers share: run the query, name and create the file, write one line
// per row while the progress shows it, report a failure without letting it escape.
struct ArquivoRemessa {
    QString nomeBase;        // "REMESSA_CLIENTE", ...
    QString mensagemErro;    // followed by the error's text
    QString mensagemSucesso; // empty: none
    bool escondeProgresso;   // the panel is hidden after the last row
};

// Returns the path chosen, empty when the failure came before the name; `gravado`, when given, tells
// whether the file was written to the end.
QString gravaArquivoRemessa(db::Database& database, Progress& progresso, const QString& diretorio,
                            const ConsultaRemessa& consulta, const ArquivoRemessa& arquivo,
                            const std::function<QString(const db::Result& linhas, int linha)>& registro,
                            bool* gravado = nullptr);

// The items of every order of a file, read in one query (qryRemessaItensPedidos) and found by order.
class ItensPorPedido {
public:
    ItensPorPedido(db::Database& database, const ConsultaRemessa& itens, double codigoEmpresa);

    const db::Result& linhas() const { return linhas_; }
    // The order's rows are [primeira, primeira + quantidade); none when it has no items.
    struct Faixa {
        int primeira = 0;
        int quantidade = 0;
    };
    Faixa itensDo(const QVariant& sequencialPedido) const;

private:
    db::Result linhas_;
    QHash<qlonglong, Faixa> faixas_;
};

// A field's value as text: null is empty, whole numbers carry no decimals.
QString textoCampo(const QVariant& valor);
