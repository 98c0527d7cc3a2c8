#pragma once

#include "export/consulta_cadastro_manager.h"
#include "export/xml_cadastro.h"
#include "platform/database.h"

#include <QString>
#include <functional>

// The registration query of one client at SEFAZ and what its answer means for the check. The
// window that holds it (TF_SEFAZ) only shows its labels.
class ConsultaSefaz {
public:
    explicit ConsultaSefaz(db::Database& database) : database_(database) {}

    // 0: the registration is enabled; 1: it is not; -1: any other outcome (no settings, no answer,
    // an error reported by the service, an unknown cStat).
    int ConsultaCNPJ(const QString& cnpj, const QString& uf, double codigoEmpresa);

    // What the window's labels show while the query runs.
    std::function<void(const QString&)> mostraProgresso;
    std::function<void(const QString& nome, const QString& endereco, const QString& cep)> mostraCadastro;
    // Only tests shorten it.
    int tempoLimiteMs = cadastro::tempoLimitePadraoMs;

    TXMLCadastro XMLCadastro;
    double _CodigoEmpresa = 0;
    TTipoDocumentoConsulta _TipoDocumento = TTipoDocumentoConsulta::tdCNPJ;
    QString _Documento;
    int _Resultado = -1;

private:
    void progresso(const QString& texto) const;
    // "112": the block of the client's own registration decides, or the first enabled one.
    int resultadoVariosCadastros(const QString& cnpj);

    db::Database& database_;
};
