#pragma once

// An export of the console's list for a layout, over the orders of remessa_fixture.h: the
// parameters row, the list as the grid holds it, and what the export left in the database.

#include "export/exportacao_remessa.h"
#include "remessa_fixture.h"

#include <QDirIterator>

class LayoutTest : public RemessaTest {
protected:
    void usaLayout(int codigo) {
        // One transaction: the server's date stays that of the file names the test expects.
        db.begin();
        db.execute(QStringLiteral("UPDATE norax_ven.parametros SET layout_exportacao_dados = :c"),
                   {{QStringLiteral("c"), codigo}});
        abreParametros();
    }

    void abreParametros() {
        parametros = db.query(QStringLiteral("SELECT * FROM norax_ven.parametros WHERE codigo_empresa = 1"));
    }

    QStringList arquivosGravados() {
        QStringList nomes;
        QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            nomes << it.next();
        nomes.sort();
        return nomes;
    }

    // order -> "situation integration file"
    QStringList integracao() {
        return linhasTexto(QStringLiteral("SELECT sequencial_pedido, situacao_pedido, situacao_integracao, "
                                          "nome_arquivo FROM norax_ven.pedido_integracao "
                                          "ORDER BY sequencial_pedido, id_pedido_integracao"));
    }

    QStringList linhasTexto(const QString& sql) {
        const db::Result linhas = db.query(sql);
        QStringList texto;
        for (int l = 0; l < linhas.rowCount(); ++l) {
            QStringList campos;
            for (int c = 0; c < linhas.columnCount(); ++c)
                campos << linhas.value(l, c).toString();
            texto << campos.join(u' ');
        }
        return texto;
    }

    db::Result parametros;
    ProgressoGravado progresso;
};
