/*
 * Builds the fixed-width text lines for orders and clients from rows of an order list. daLinha()
 * pads the values to their widths when the record is filled, and linha() only joins the fields,
 * without separators. A reader can find a field only by its position, so a change of width or
 * order shifts everything after it.
 */
#include "export/registros_roteirizador.h"

#include "export/remessa_arquivo.h"
#include "export/texto_uma_linha.h"
#include "host/text_helpers.h"
#include "platform/grid_model.h"

namespace {

// A field the list does not carry reads as null.
QVariant valor(const db::Result& linhas, int linha, const char* campo) {
    const QString nome = QString::fromLatin1(campo);
    return linhas.hasColumn(nome) ? linhas.value(linha, nome) : QVariant();
}

QString texto(const db::Result& linhas, int linha, const char* campo) {
    // The text is made one line before it is padded, so that the width is counted on what is
    // really written.
    return TextoUmaLinha(textoCampo(valor(linhas, linha, campo)));
}

// Fills on the left, so the value ends up right-aligned; direita() is the opposite. A missing
// column still gives a field of blanks, which keeps the following ones in place.
QString esquerda(const db::Result& linhas, int linha, const char* campo, int tamanho) {
    return PreencheEsquerda(texto(linhas, linha, campo), tamanho, u' ');
}

QString direita(const db::Result& linhas, int linha, const char* campo, int tamanho) {
    return PreencheDireita(texto(linhas, linha, campo), tamanho, u' ');
}

// Nine integer digits and six decimals with the workstation's decimal separator.
QString quantidade(const db::Result& linhas, int linha, const char* campo) {
    // Null counts as 0. With a decimal comma, 1234.5 becomes 000001234,500000, 16 characters.
    return formatWithMask(valor(linhas, linha, campo).toDouble(), QStringLiteral("000000000.000000"));
}

} // namespace

TPedidoRoteirizador TPedidoRoteirizador::daLinha(const db::Result& linhas, int linha) {
    TPedidoRoteirizador r;
    r.FIdCliente = esquerda(linhas, linha, "CODIGO_CLIENTE", 15);
    r.FNumeroPedido = esquerda(linhas, linha, "SEQUENCIAL_PEDIDO", 15);
    r.FPedidoInativo = direita(linhas, linha, "PEDIDO_INATIVO", 1);
    r.FPeso = quantidade(linhas, linha, "TOTAL_PESO");
    r.FVolume = quantidade(linhas, linha, "TOTAL_QTDE");
    // The two status fields stay out of linha(); they are for integracao().
    r.FSituacaoPedido = texto(linhas, linha, "SITUACAO");
    r.FSituacaoIntegracao = QStringLiteral("E");
    return r;
}

QString TPedidoRoteirizador::linha() const {
    return FIdCliente + FNumeroPedido + FPedidoInativo + FPeso + FVolume;
}

TClienteRoteirizador TClienteRoteirizador::daLinha(const db::Result& linhas, int linha) {
    TClienteRoteirizador r;
    r.FId = esquerda(linhas, linha, "CODIGO_CLIENTE", 15);
    r.FNome = direita(linhas, linha, "RAZAO_SOCIAL", 60);
    r.FEndereco = direita(linhas, linha, "ENDERECO", 50);
    r.FCidade = direita(linhas, linha, "CIDADE", 30);
    r.FEstado = direita(linhas, linha, "ESTADO", 20);
    r.FCep = esquerda(linhas, linha, "CEP", 10);
    r.FTelefone = esquerda(linhas, linha, "TELEFONE", 20);
    r.FFax = esquerda(linhas, linha, "FAX", 20);
    return r;
}

QString TClienteRoteirizador::linha() const {
    return FId + FNome + FEndereco + FCidade + FEstado + FCep + FTelefone + FFax;
}
