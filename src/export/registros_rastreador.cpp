/*
 * Turns one row of a console order list into an order or client record and lays that record out as
 * a spreadsheet row. daLinha() reads the row by column name through valor(), texto() and numero();
 * celulas() then returns the record's values and colunas() the headings with their widths. The two
 * lists are matched by position alone, so a column added, dropped or moved in one needs the same
 * change in the other. Fields that daLinha() does not fill still have a cell and go out with their
 * defaults, an empty text or 0.
 */
#include "export/registros_rastreador.h"

#include "export/remessa_arquivo.h"

namespace {

// A field the list does not carry (the sent list has no NUMERO) reads as null.
QVariant valor(const db::Result& linhas, int linha, const char* campo) {
    const QString nome = QString::fromLatin1(campo);
    // Asking for the column first lets one daLinha() serve lists with different columns: a missing
    // one ends as an empty text or as 0, just like a null value.
    return linhas.hasColumn(nome) ? linhas.value(linha, nome) : QVariant();
}

// A negative `maximo` means no cut, and a text shorter than the limit comes back whole. The cut
// follows the conversion to text, so it counts the characters that are written.
QString texto(const db::Result& linhas, int linha, const char* campo, int maximo = -1) {
    const QString texto = textoCampo(valor(linhas, linha, campo));
    return maximo < 0 ? texto : texto.left(maximo);
}

// Null, a missing column and text that is no number give 0, which looks the same in the sheet as a
// true 0.
double numero(const db::Result& linhas, int linha, const char* campo) {
    return valor(linhas, linha, campo).toDouble();
}

// Shared by both records, so an order and its client show the same street number; -1 leaves it
// uncut for pending rows.
QString numeroEndereco(const db::Result& linhas, int linha, OrigemRegistro origem) {
    return texto(linhas, linha, "NUMERO", origem == OrigemRegistro::Reenvio ? 15 : -1);
}

ColunaPlanilha coluna(const char* titulo, double largura) {
    return {QString::fromUtf8(titulo), largura};
}

} // namespace

TPedidoRastreador TPedidoRastreador::daLinha(const db::Result& linhas, int linha, OrigemRegistro origem) {
    TPedidoRastreador r;
    r.FDocumento = texto(linhas, linha, "SEQUENCIAL_PEDIDO");
    r.FCNPJCliente = texto(linhas, linha, "CODIGO_CLIENTE");
    r.FNome = texto(linhas, linha, "NOME_FANTAZIA", 50);
    const QVariant entrega = valor(linhas, linha, "DATA_ENTREGA");
    // A null date leaves the field invalid. A plain date becomes the first moment of that day,
    // because the field holds date and time; other types are left to QVariant's own conversion,
    // which gives an invalid date when it cannot convert.
    if (!entrega.isNull())
        r.FDTPrevistaOperacao =
            entrega.typeId() == QMetaType::QDate ? entrega.toDate().startOfDay() : entrega.toDateTime();
    r.FPeso = numero(linhas, linha, "TOTAL_PESO");
    r.FVolume = numero(linhas, linha, "TOTAL_QTDE");
    r.FValor = numero(linhas, linha, "VALOR_TOTAL");
    r.FTempoServico = numero(linhas, linha, "TEMPO_SERVICO");
    r.FEndereco = texto(linhas, linha, "ENDERECO", 50);
    r.FNumero = numeroEndereco(linhas, linha, origem);
    r.FBairro = texto(linhas, linha, "BAIRRO", 30);
    r.FCidade = texto(linhas, linha, "CIDADE", 30);
    r.FEstadoUF = texto(linhas, linha, "UF");
    r.FCEP = texto(linhas, linha, "CEP");
    // The status and the "E" have no column in the sheet: integracao() passes them on, with
    // FDocumento, to the export bookkeeping.
    r.FSituacaoPedido = texto(linhas, linha, "SITUACAO");
    r.FSituacaoIntegracao = QStringLiteral("E");
    return r;
}

const QList<ColunaPlanilha>& TPedidoRastreador::colunas() {
    static const QList<ColunaPlanilha> colunas{
        coluna("Documento", 12),
        coluna("CNPJ Cliente", 15),
        coluna("Nome", 7),
        coluna("Dt. Registro", 15),
        coluna("Dt Prevista de Operacao", 26),
        coluna("Peso", 7),
        coluna("Volume", 9),
        coluna("Valor", 8),
        coluna("Tempo Servico", 16),
        coluna("Inicio Janela", 16),
        coluna("Fim Janela", 13),
        coluna("Endereco", 11),
        coluna("Numero", 9),
        coluna("Bairro", 9),
        coluna("Cidade", 9),
        coluna("Estado (UF)", 14),
        coluna("CEP", 6),
        coluna("Complemento", 14),
        coluna("Referencia", 13),
        coluna("Longitude", 12),
        coluna("Latitude", 11),
        coluna("Obs.", 7),
        coluna("Tipo Trans (D,I)", 19),
        coluna("Tipo Operacao", 16),
    };
    return colunas;
}

// Follows colunas() heading by heading, 24 values for 24 columns. Longitude stands before latitude
// here, while the client sheet has them the other way round.
QVariantList TPedidoRastreador::celulas() const {
    return {FDocumento, FCNPJCliente, FNome,        FDTRegistro,   FDTPrevistaOperacao,
            FPeso,      FVolume,      FValor,       FTempoServico, FInicioJanela,
            FFimJanela, FEndereco,    FNumero,      FBairro,       FCidade,
            FEstadoUF,  FCEP,         FComplemento, FReferencia,   FLongitude,
            FLatitude,  FObs,         FTipoTrans,   FTipoOperacao};
}

TClienteRastreador TClienteRastreador::daLinha(const db::Result& linhas, int linha, OrigemRegistro origem,
                                               const QString& idEntrada) {
    TClienteRastreador r;
    // Decided by the caller; nothing in the row is consulted for it.
    r.FIDEntrada = idEntrada;
    r.FCNPJ = texto(linhas, linha, "CODIGO_CLIENTE");
    r.FNome = texto(linhas, linha, "RAZAO_SOCIAL", 50);
    r.FEndereco = texto(linhas, linha, "ENDERECO", 50);
    r.FNumero = numeroEndereco(linhas, linha, origem);
    r.FBairro = texto(linhas, linha, "BAIRRO", 30);
    r.FCidade = texto(linhas, linha, "CIDADE", 30);
    r.FEstadoUF = texto(linhas, linha, "UF");
    r.FCEP = texto(linhas, linha, "CEP");
    r.FCodRegiao = texto(linhas, linha, "SEQUENCIAL_REGIAO_VENDA");
    // NOME fills the region's description here; the client's own name comes from RAZAO_SOCIAL,
    // whereas the order record takes NOME_FANTAZIA.
    r.FDescRegiao = texto(linhas, linha, "NOME", 30);
    r.FSituacaoIntegracao = QStringLiteral("E");
    return r;
}

const QList<ColunaPlanilha>& TClienteRastreador::colunas() {
    static const QList<ColunaPlanilha> colunas{
        coluna("ID_Entrada", 13),
        coluna("CNPJ", 7),
        coluna("Nome", 7),
        coluna("Endereco", 11),
        coluna("Numero", 9),
        coluna("Referencia", 13),
        coluna("Bairro", 9),
        coluna("Cidade", 9),
        coluna("Estado (UF)", 14),
        coluna("CEP", 6),
        coluna("Interface", 12),
        coluna("Complemento", 14),
        coluna("Latitude", 11),
        coluna("Longitude", 12),
        coluna("Tipo Transp (D,I)", 20),
        coluna("Dt. Registro", 15),
        coluna("Inicio Janela", 16),
        coluna("Fim Janela", 13),
        coluna("Tempo Servico", 16),
        coluna("Cod. Setor", 13),
        coluna("Descr. Setor", 15),
        coluna("Cod. SubSetor", 16),
        coluna("Descr. SubSetor", 18),
        coluna("Cod Regiao", 13),
        coluna("Descr. Regiao", 16),
        coluna("Obs.", 7),
        coluna("Endere. Transp", 17),
        coluna("Num. Transp", 14),
        coluna("CEP Transp", 13),
        coluna("Bairro Transp", 16),
        coluna("Cidade Transp", 16),
        coluna("Estado (UF) Transp", 21),
        coluna("Complemento Transp", 21),
        coluna("Nome Transp", 14),
        coluna("Latitude Transp", 18),
        coluna("Longitude Transp", 19),
    };
    return colunas;
}

// 36 values for the 36 headings of colunas(). FSituacaoIntegracao is left out because the sheet
// has no column for it.
QVariantList TClienteRastreador::celulas() const {
    return {FIDEntrada,     FCNPJ,         FNome,           FEndereco,
            FNumero,        FReferencia,   FBairro,         FCidade,
            FEstadoUF,      FCEP,          FInterface,      FComplemento,
            FLatitude,      FLongitude,    FTipoTransp,     FDTRegistro,
            FInicioJanela,  FFimJanela,    FTempoServico,   FCodSetor,
            FDescSetor,     FCodSubSetor,  FDescSubSetor,   FCodRegiao,
            FDescRegiao,    FObs,          FEndereTransp,   FNumTransp,
            FCepTransp,     FBairroTransp, FCidadeTransp,   FEstadoUFTransp,
            FComplemTransp, FNomeTransp,   FLatitudeTransp, FLongitudeTransp};
}
