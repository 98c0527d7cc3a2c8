#pragma once

#include <QString>

// A state tax-registration answer as the check reads it (every field is text, as it came).
struct TXMLCadastro {
    QString XML;              // the whole answer
    QString SituacaoRetorno;  // cStat: "111" one registration, "112" several
    QString MotivoRetorno;    // xMotivo, or why there is no answer
    QString SituacaoCadastro; // cSit: "1" enabled
    QString Nome;
    QString Fantasia;
    QString CNPJ;
    QString IE;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString CEP;
    QString UF;
    QString RegimeApuracao;
    QString CNAE;
};

enum class TTipoDocumentoConsulta { tdCNPJ, tdIE, tdCPF };
