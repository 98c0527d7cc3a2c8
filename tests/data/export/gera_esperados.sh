#!/usr/bin/env bash
# Writes the expected remittance files of tests/export from the layout tables, field by field, with
# the values of the fixture worked out by hand. Run it from this folder after changing the fixture.
set -euo pipefail
export LC_ALL=C.UTF-8 # ${#v} counts characters, not bytes

# a WIDTH TEXT: left-aligned, blanks on the right, cut to WIDTH.
a() {
    local v=$2
    while [ ${#v} -lt "$1" ]; do v="$v "; done
    printf '%s' "${v:0:$1}"
}
# n WIDTH TEXT: right-aligned, zeros on the left, cut to WIDTH (the right-hand end goes).
n() {
    local v=$2
    while [ ${#v} -lt "$1" ]; do v="0$v"; done
    printf '%s' "${v:0:$1}"
}
fim() { printf '\r\n'; }
# The files are Windows-1252.
grava() { iconv -f UTF-8 -t CP1252 >"$1"; }

cliente() { # code name street city district state cep channel status lat lon cnpj
    printf '10'
    a 15 "$1"; a 30 "$2"; a 50 "$3"; a 30 "$4"; a 30 "$5"; a 20 "$6"; a 10 "$7"; a 5 "$8"; a 1 "$9"
    a 10 "${10}"; printf ' '; a 10 "${11}"; printf ' '; a 4 0000; a 4 0000; a 14 "${12}"
    fim
}
{
    cliente 123456789012345 "ACOUGUE E MERCEARIA SAO JOAO D" \
        "AVENIDA ANHANGUERA ESQUINA COM RUA DA CONCEIC1234" GOIANIA "SETOR CENTRAL" GO 74043010 VAREJ 0 \
        -16.686891 -49.26479 12345678000190
    cliente 77 "Jose  Filhos Comercio Ltda" "RUA SAO JOAO12" "SAO PAULO" "VILA MARIANA" SP 04101000 "" 1 \
        -23.587416 -46.636151 ""
} | grava remessa_cliente.txt

produto() { # code line description boxes gross net
    a 15 "$1"; a 10 "$2"; a 60 "$3"; printf '  '; n 5 "$4"; n 15 "$5"; n 15 "$6"; n 15 ""; n 15 ""; a 1 A
    fim
}
{
    produto 503 10 "AÇÚCAR CRISTAL 5KG" 12.00 5.10 5.00
    produto 501 10 "FILÉ DE PEITO DE FRANGO CONGEL" 120.00 12.50 12.00
    produto 502 20 "LINGUIÇA TOSCANA" 1.50 1.55 1.50
    produto 501 10 "FILÉ DE PEITO DE FRANGO CONGEL" 120.00 12.50 12.00
    produto 503 10 "AÇÚCAR CRISTAL 5KG" 12.00 5.10 5.00
} | grava remessa_produto.txt

pedido() { # client year month day order representative name value
    a 15 ""; a 1 ""; a 3 ""; a 15 "$1"; a 1 O; n 4 "$2"; n 2 "$3"; n 2 "$4"; n 15 "$5"; a 3 ""
    n 8 "$6"; a 40 "$7"; n 9 "$8"
}
item() { # product weight boxes
    a 15 "$1"; n 15 "$2"; n 15 0; n 16 ""; n 7 "$3"
}
{
    pedido 77 2026 12 11 1002 "" "" 60.00
    item 501 30.000 3.00
    item 504 "" 1.00
    fim
    pedido 300 2026 12 16 1003 45 "REPRESENTACOES Conceição Ltda" 50.00
    item 503 5.000 1.00
    fim
    pedido 123456789012345 2026 12 15 1001 45 "REPRESENTACOES Conceição Ltda" 517.00
    item 501 120.000 10.00
    item 502 3.100 2.00
    item 503 4.000 4.00
    fim
} | grava remessa_pedido.txt

veiculo() { # plate code load volume
    a 20 "$1"; n 15 "$2"; n 3 000; n 9 "$3"; n 4 ""; n 3 ""; n 7 ""; n 10 "$4"
    fim
}
{
    veiculo ABC1234 10 150000 1250
    veiculo XYZ-9876 7 1234568 ""
} | grava remessa_veiculo.txt
