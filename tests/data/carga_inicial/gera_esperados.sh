#!/usr/bin/env bash
# Writes the expected initial-load files of tests/export/carga_inicial_test.cpp from the layout
# tables, field by field, with the fixture's values worked out by hand. Run it from this folder
# after changing the fixture.
set -euo pipefail
export LC_ALL=C.UTF-8 # ${#v} counts characters, not bytes

# a WIDTH TEXT: left-aligned, blanks on the right, cut to WIDTH.
a() {
    local v=$2
    while [ ${#v} -lt "$1" ]; do v="$v "; done
    printf '%s' "${v:0:$1}"
}
# n WIDTH TEXT: right-aligned, zeros on the left, cut to WIDTH.
n() {
    local v=$2
    while [ ${#v} -lt "$1" ]; do v="0$v"; done
    printf '%s' "${v:0:$1}"
}
fim() { printf '\r\n'; }
grava() { iconv -f UTF-8 -t CP1252 >"$1"; }

# Families 1 and 2 with groups 10 and 20 ticked: the four active products of those families and
# groups, by description; the inactive 506 and family 3's coffee stay out.
produto() { # code line description boxes gross net
    a 15 "$1"; a 10 "$2"; a 60 "$3"; printf '  '; n 5 "$4"; n 15 "$5"; n 15 "$6"; n 15 ""; n 15 ""; a 1 A
    fim
}
{
    produto 504 40 "AGUA MINERAL" 12.00 6.40 6.20
    produto 502 20 "IOGURTE NATURAL" 24.00 4.40 4.08
    produto 501 10 "QUEIJO MINAS FRESCAL" 12.00 5.10 5.00
    produto 503 30 "SUCO DE UVA INTEGRAL 1 LITRO C" 6.00 7.10 6.30
} | grava remessa_produto.txt

# Roadnet: code;description; (the description is the query's first 30 characters).
{
    printf '504;AGUA MINERAL;'; fim
    printf '502;IOGURTE NATURAL;'; fim
    printf '501;QUEIJO MINAS FRESCAL;'; fim
    printf '503;SUCO DE UVA INTEGRAL 1 LITRO C;'; fim
} | grava remessa_produto_roadnet.txt

# Vehicles 10 and 11 ticked, by plate with its blanks removed; capacities with two implied decimals.
veiculo() { # plate code load m3
    a 20 "$1"; n 15 "$2"; n 3 000; n 9 "$3"; n 4 ""; n 3 ""; n 7 ""; n 10 "$4"
    fim
}
{
    veiculo ABC1234 10 150000 1250
    veiculo XYZ-9876 11 700000 ""
} | grava remessa_veiculo.txt

# Clients with orders issued from 01/12/2026 to 10/12/2026: 101 once per delivery place (its own
# coordinates), 102 at its own address; by name.
cliente() { # code name street city district state cep channel status lat lon cnpj
    printf '10'
    a 15 "$1"; a 30 "$2"; a 50 "$3"; a 30 "$4"; a 30 "$5"; a 20 "$6"; a 10 "$7"; a 5 "$8"; a 1 "$9"
    a 10 "${10}"; printf ' '; a 10 "${11}"; printf ' '; a 4 0000; a 4 0000; a 14 "${12}"
    fim
}
{
    cliente 101 "ACOUGUE SAO JOAO LTDA" "AV BRASIL100" CAMPINAS JARDIM SP 13000100 VAREJ 0 -23.5 -46.6 12345678000190
    cliente 101 "ACOUGUE SAO JOAO LTDA" "RUA B" SANTOS VILA SP 11000000 VAREJ 0 -23.5 -46.6 12345678000190
    cliente 102 "PADARIA CENTRAL" "RUA C5" CURITIBA "BELA VISTA" PR 80000000 "" 1 "" "" ""
} | grava remessa_cliente.txt
{
    cliente 101 "ACOUGUE SAO JOAO LTDA" "AV BRASIL100" CAMPINAS JARDIM SP 13000100 VAREJ 0 -23,5 -46,6 12345678000190
    cliente 101 "ACOUGUE SAO JOAO LTDA" "RUA B" SANTOS VILA SP 11000000 VAREJ 0 -23,5 -46,6 12345678000190
    cliente 102 "PADARIA CENTRAL" "RUA C5" CURITIBA "BELA VISTA" PR 80000000 "" 1 "" "" ""
} | grava remessa_cliente_roadnet.txt
