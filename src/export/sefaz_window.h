#pragma once

#include "export/consulta_sefaz.h"
#include "host/single_form5_window.h"

#include <QPointer>

class QLabel;

// Holder of the registration query: created hidden by the check window and never shown; its labels
// follow the query as it goes.
class TF_SEFAZ : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_SEFAZ(db::Database& database, QWidget* parent = nullptr);

    int ConsultaCNPJ(const QString& cnpj, const QString& uf, double codigoEmpresa) {
        return consulta.ConsultaCNPJ(cnpj, uf, codigoEmpresa);
    }

    ConsultaSefaz consulta;
    TXMLCadastro& XMLCadastro = consulta.XMLCadastro;

    QLabel* LProgresso = nullptr;
    QLabel* lblNome = nullptr;
    QLabel* lblEndereco = nullptr;
    QLabel* lblCEP = nullptr;
};

// The query holder of the check window that is open, if any.
extern QPointer<TF_SEFAZ> F_SEFAZ;
