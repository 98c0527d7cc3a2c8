/*
 * Builds a synthetic year of ERP data from a seed and writes it to PostgreSQL in one transaction.
 * Gerador first writes companies, clients, products and vehicles, keeping in memory what the
 * orders need of them. planejaPedidos then decides dates, situations and items, and escrevePedidos
 * turns that plan into rows, loads and routing returns. The data steps draw from separate random
 * streams, so the order of draws inside a step is part of the result. Rows go through CopiaTabela
 * objects fed with one checksum. The sequences and the bench schema come last, because they record
 * the final keys.
 */
#include "gerador_dados.h"

#include "aleatorio.h"
#include "copia_tabela.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <unordered_set>

using std::chrono::days;
using std::chrono::sys_days;

namespace {

// ---------------------------------------------------------------------------------------------
// Names and places
// ---------------------------------------------------------------------------------------------

struct Estado {
    const char* uf;
    const char* nome;
};

// EX stands beside the 27 Brazilian units because the city abroad at the end of cidades carries it
// as its uf.
const Estado estados[] = {
    {"AC", "Acre"},
    {"AL", "Alagoas"},
    {"AP", "Amapá"},
    {"AM", "Amazonas"},
    {"BA", "Bahia"},
    {"CE", "Ceará"},
    {"DF", "Distrito Federal"},
    {"ES", "Espírito Santo"},
    {"GO", "Goiás"},
    {"MA", "Maranhão"},
    {"MT", "Mato Grosso"},
    {"MS", "Mato Grosso do Sul"},
    {"MG", "Minas Gerais"},
    {"PA", "Pará"},
    {"PB", "Paraíba"},
    {"PR", "Paraná"},
    {"PE", "Pernambuco"},
    {"PI", "Piauí"},
    {"RJ", "Rio de Janeiro"},
    {"RN", "Rio Grande do Norte"},
    {"RS", "Rio Grande do Sul"},
    {"RO", "Rondônia"},
    {"RR", "Roraima"},
    {"SC", "Santa Catarina"},
    {"SP", "São Paulo"},
    {"SE", "Sergipe"},
    {"TO", "Tocantins"},
    {"EX", "Exterior"},
};

// A place abroad holds 0 in ibgeUf, regiao and cep. The first keeps it out of norax_fin.cidade,
// the second leaves its clients without a sales region, and the third makes cep() return an empty
// string.
struct Cidade {
    const char* nome;
    const char* uf;
    int ibgeUf;
    // Counts from 1 in the order of regioes, so 2 is "Interior Paulista".
    int regiao; // sales region
    double latitude, longitude;
    // cep() adds 0 to 899 to this number and pads it to five digits: 1000 gives 01000 to 01899.
    int cep;  // first five digits of the city's postal codes
    // Relative weight in sorteiaCidade. The weights add up to 215, so a city with 40 gets about 19
    // % of the draws.
    int peso; // how many clients out of a hundred-odd live there
};

// The position of a city matters: Endereco keeps it as an index and cadastrosBasicos builds the
// municipality code from it. Inserting or moving a line changes the generated data for the same
// seed.
const Cidade cidades[] = {
    {"São Paulo", "SP", 35, 1, -23.55, -46.63, 1000, 40},
    {"Guarulhos", "SP", 35, 1, -23.46, -46.53, 7000, 8},
    {"Osasco", "SP", 35, 1, -23.53, -46.79, 6000, 6},
    {"Campinas", "SP", 35, 2, -22.91, -47.06, 13000, 10},
    {"Ribeirão Preto", "SP", 35, 2, -21.18, -47.81, 14000, 7},
    {"São José dos Campos", "SP", 35, 2, -23.18, -45.88, 12200, 6},
    {"Sorocaba", "SP", 35, 2, -23.50, -47.46, 18000, 6},
    {"Jundiaí", "SP", 35, 2, -23.19, -46.88, 13200, 5},
    {"Piracicaba", "SP", 35, 2, -22.73, -47.65, 13400, 4},
    {"Bauru", "SP", 35, 2, -22.32, -49.07, 17000, 3},
    {"Araçatuba", "SP", 35, 2, -21.21, -50.43, 16000, 2},
    {"Presidente Prudente", "SP", 35, 2, -22.12, -51.39, 19000, 2},
    {"Belo Horizonte", "MG", 31, 3, -19.92, -43.94, 30100, 12},
    {"Contagem", "MG", 31, 3, -19.93, -44.05, 32000, 4},
    {"Uberlândia", "MG", 31, 3, -18.92, -48.28, 38400, 5},
    {"Juiz de Fora", "MG", 31, 3, -21.76, -43.35, 36000, 4},
    {"Poços de Caldas", "MG", 31, 3, -21.79, -46.56, 37700, 2},
    {"Montes Claros", "MG", 31, 3, -16.73, -43.86, 39400, 2},
    {"Governador Valadares", "MG", 31, 3, -18.85, -41.95, 35000, 1},
    {"São João del-Rei", "MG", 31, 3, -21.14, -44.26, 36300, 1},
    {"Curitiba", "PR", 41, 4, -25.43, -49.27, 80000, 10},
    {"Londrina", "PR", 41, 4, -23.31, -51.16, 86000, 4},
    {"Maringá", "PR", 41, 4, -23.42, -51.94, 87000, 3},
    {"Cascavel", "PR", 41, 4, -24.96, -53.46, 85800, 2},
    {"São José dos Pinhais", "PR", 41, 4, -25.53, -49.21, 83000, 2},
    {"Rio de Janeiro", "RJ", 33, 5, -22.91, -43.17, 20000, 12},
    {"Niterói", "RJ", 33, 5, -22.88, -43.10, 24000, 3},
    {"Petrópolis", "RJ", 33, 5, -22.51, -43.18, 25600, 2},
    {"Vitória", "ES", 32, 5, -20.32, -40.34, 29000, 2},
    {"Florianópolis", "SC", 42, 6, -27.60, -48.55, 88000, 3},
    {"Joinville", "SC", 42, 6, -26.30, -48.85, 89200, 3},
    {"Chapecó", "SC", 42, 6, -27.10, -52.62, 89800, 1},
    {"Criciúma", "SC", 42, 6, -28.68, -49.37, 88800, 1},
    {"Porto Alegre", "RS", 43, 6, -30.03, -51.23, 90000, 6},
    {"Caxias do Sul", "RS", 43, 6, -29.17, -51.18, 95000, 2},
    {"Pelotas", "RS", 43, 6, -31.77, -52.34, 96000, 1},
    {"Goiânia", "GO", 52, 7, -16.69, -49.26, 74000, 4},
    {"Anápolis", "GO", 52, 7, -16.33, -48.95, 75000, 1},
    {"Brasília", "DF", 53, 7, -15.79, -47.88, 70000, 4},
    {"Cuiabá", "MT", 51, 7, -15.60, -56.10, 78000, 1},
    {"Campo Grande", "MS", 50, 7, -20.47, -54.62, 79000, 1},
    {"Salvador", "BA", 29, 8, -12.97, -38.50, 40000, 4},
    {"Feira de Santana", "BA", 29, 8, -12.27, -38.97, 44000, 1},
    {"Vitória da Conquista", "BA", 29, 8, -14.86, -40.84, 45000, 1},
    {"Recife", "PE", 26, 8, -8.05, -34.88, 50000, 3},
    {"Petrolina", "PE", 26, 8, -9.39, -40.50, 56300, 1},
    {"Fortaleza", "CE", 23, 8, -3.73, -38.52, 60000, 3},
    {"Juazeiro do Norte", "CE", 23, 8, -7.21, -39.31, 63000, 1},
    {"Maceió", "AL", 27, 8, -9.67, -35.74, 57000, 1},
    {"Belém", "PA", 15, 8, -1.46, -48.49, 66000, 1},
    // Clients abroad: the routing files leave them out.
    {"Ciudad del Este", "EX", 0, 0, -25.51, -54.61, 0, 1},
};

// Written with keys from 1 in this order, which Cidade::regiao refers to. A region added in the
// middle would shift the cities after it to the wrong name.
const char* const regioes[] = {"Grande São Paulo",
                               "Interior Paulista",
                               "Minas Gerais",
                               "Paraná",
                               "Rio de Janeiro e Espírito Santo",
                               "Sul",
                               "Centro-Oeste",
                               "Nordeste e Norte"};

// Repeated entries weight an even draw: "Rua" fills three of nine places, so a third of the
// streets get it. The doubled entries in bairros and sufixosRazao work the same way.
const char* const tiposLogradouro[] = {"Rua",      "Rua",     "Rua",   "Avenida", "Avenida",
                                       "Travessa", "Alameda", "Praça", "Estrada"};
const char* const logradouros[] = {"São Bento",
                                   "Conceição",
                                   "Tiradentes",
                                   "Getúlio Vargas",
                                   "Dom Pedro II",
                                   "Marechal Deodoro",
                                   "XV de Novembro",
                                   "Joaquim Nabuco",
                                   "Presidente Juscelino Kubitschek de Oliveira",
                                   "das Acácias",
                                   "dos Ipês",
                                   "Barão de Mauá",
                                   "Visconde de Taunay",
                                   "Santos Dumont",
                                   "Anhanguera",
                                   "José Bonifácio",
                                   "Sete de Setembro",
                                   "Padre Anchieta",
                                   "Frei Caneca",
                                   "Coronel Antônio Prado",
                                   "Engenheiro Rebouças",
                                   "Brigadeiro Faria Lima",
                                   "Nossa Senhora de Fátima",
                                   "Professora Maria Aparecida Gonçalves Conceição",
                                   "Açaí",
                                   "Guaporé",
                                   "Itaúna",
                                   "Jequitibá-Rosa",
                                   "Érico Veríssimo",
                                   "Cândido Portinari"};
const char* const bairros[] = {"Centro",
                               "Centro",
                               "Jardim América",
                               "Vila Mariana",
                               "Água Branca",
                               "Santa Efigênia",
                               "Boqueirão",
                               "Jardim Botânico",
                               "Vila São João",
                               "Parque Industrial",
                               "Cidade Nova",
                               "Funcionários",
                               "Lourdes",
                               "Cambuí",
                               "Bela Vista",
                               "Pinheiros",
                               "Batel",
                               "Água Verde",
                               "Portão",
                               "Jardim das Palmeiras",
                               "Distrito Industrial",
                               "Vila Operária",
                               "Conjunto Habitacional Padre Cícero",
                               "São Cristóvão",
                               "Santa Mônica",
                               "Jardim Paulistano",
                               "Vila Açoriana"};

// Ties a kind of client to the shop names that suit it, so that a bakery is not called a
// butcher's. The lists differ in length, hence a vector in each entry.
struct TipoCliente {
    const char* descricao;
    // Key of the row cadastrosBasicos writes in norax_fin.tipo_cadastro: 1, 2 and 3 in the order
    // named here.
    int tipoCadastro; // VAREJ, ATACA, FOOD
    std::vector<const char*> estabelecimentos;
};

// An entry's position plus 1 is its sequencial_tipo_cliente, both in the type table and in the
// client rows.
const TipoCliente tiposCliente[] = {
    {"Supermercado", 1, {"Supermercado", "Hipermercado", "Mercado"}},
    {"Padaria e Confeitaria", 1, {"Padaria", "Panificadora", "Confeitaria"}},
    {"Restaurante e Lanchonete", 3, {"Restaurante", "Lanchonete", "Cantina", "Churrascaria", "Pizzaria"}},
    {"Atacado e Distribuição", 2, {"Atacadão", "Distribuidora", "Comercial Atacadista"}},
    {"Mercearia e Empório", 1, {"Mercearia", "Empório", "Armazém", "Quitanda"}},
    {"Açougue e Hortifrúti", 1, {"Açougue", "Hortifrúti", "Casa de Carnes", "Sacolão"}},
};

const char* const nomesComerciais[] = {"Bom Preço",
                                       "Pão de Açúcar",
                                       "Irmãos Gonçalves",
                                       "Sabor Mineiro",
                                       "Araújo",
                                       "São José",
                                       "Nonna Conceição",
                                       "Coração",
                                       "Triângulo",
                                       "Estrela do Sul",
                                       "Boa Esperança",
                                       "Três Corações",
                                       "Nossa Senhora Aparecida",
                                       "Bom Jesus",
                                       "Ipê Amarelo",
                                       "Jequitibá",
                                       "Paraíso",
                                       "Família Müller",
                                       "Dona Lúcia",
                                       "Seu Zé",
                                       "Brandão",
                                       "Magalhães",
                                       "Ferreira & Filhos",
                                       "Vovó Mafalda",
                                       "Pinhão",
                                       "Cristo Rei",
                                       "União",
                                       "Real",
                                       "Itapuã",
                                       "Guaíba",
                                       "Avenida",
                                       "Central",
                                       "Popular",
                                       "Sol Nascente",
                                       "Capixaba",
                                       "Gaúcho",
                                       "Baiano",
                                       "Pé de Serra",
                                       "Maçã Verde",
                                       "Cachoeira",
                                       "Ouro Preto",
                                       "Jacarandá"};
const char* const sufixosRazao[] = {
    "Ltda", "Ltda", "ME", "S.A.", "EIRELI", "& Cia. Ltda", "Comércio de Alimentos Ltda", "Ltda - EPP"};
const char* const nomes[] = {"José",     "Conceição", "Antônio", "Lúcia",  "Sérgio",  "Márcia",  "João",
                             "Fábio",    "Mônica",    "Cláudia", "Luís",   "Jéssica", "Joaquim", "Valdir",
                             "Zé Maria", "Glória",    "Inês",    "Flávio", "Débora",  "Otávio"};
const char* const sobrenomes[] = {"Araújo", "Gonçalves", "Conceição", "Magalhães", "Brandão", "Ferreira",
                                  "Simões", "Assunção",  "Falcão",    "Guimarães", "Lopes",   "Müller",
                                  "Romão",  "Peçanha",   "Sá",        "Calixto"};
const char* const observacoes[] = {"Entregar pela manhã, portão lateral",
                                   "Cliente exige nota fiscal impressa na entrega",
                                   "Ligar antes: recebimento só até 14h",
                                   "Não receber após as 17h",
                                   "Descarga pela rua de trás (acesso de caminhões)",
                                   "Conferir validade dos laticínios",
                                   "Pagamento à vista na entrega",
                                   "Câmara fria: avisar o açougueiro"};

// Products: what, which variety, which brand, which pack.
const char* const artigos[] = {
    "Queijo Minas Frescal", "Queijo Mussarela", "Requeijão Cremoso", "Manteiga com Sal",
    "Iogurte Natural",      "Doce de Leite",    "Presunto Cozido",   "Mortadela Bologna",
    "Linguiça Calabresa",   "Salsicha Hot Dog", "Pão de Queijo",     "Café Torrado e Moído",
    "Açúcar Cristal",       "Feijão Carioca",   "Arroz Agulhinha",   "Óleo de Soja",
    "Farinha de Mandioca",  "Polvilho Azedo",   "Goiabada Cascão",   "Água Mineral",
    "Refrigerante Guaraná", "Suco de Maracujá", "Biscoito Maisena",  "Macarrão Espaguete",
    "Extrato de Tomate",    "Sabão em Pó",      "Detergente Limão",  "Palmito Pupunha",
    "Azeite Extra Virgem",  "Bacalhau Saithe"};
const char* const variedades[] = {"Tradicional", "Light",   "Zero Lactose", "Orgânico", "Premium",
                                  "Defumado",    "Fatiado", "Temperado",    "Integral", "Caseiro"};
const char* const marcas[] = {"Serra Azul", "Vale Verde",   "Três Marias",  "Boa Vista",
                              "Ouro Fino",  "São Lourenço", "Campo Belo",   "Pinhão",
                              "Itaipu",     "Araucária",    "Flor de Maçã", "Sertãozinho"};

struct Embalagem {
    const char* texto;
    // "KG" is what makes produtos() treat a product as sold by weight; the text of the pack is not
    // looked at.
    const char* unidade;
    double pesoLiquido; // kg per unit
    // Written as the product's quantidade_caixa.
    int porCaixa;
};

// "kg": sold by weight; every other pack is sold by unit.
const Embalagem embalagens[] = {
    {"200g", "UN", 0.2, 24},    {"500g", "UN", 0.5, 12}, {"1kg", "UN", 1.0, 10},    {"5kg", "FD", 5.0, 6},
    {"1L", "UN", 1.0, 12},      {"2L", "UN", 2.0, 6},    {"cx 12un", "CX", 6.0, 1}, {"fd 6x1L", "FD", 6.0, 1},
    {"pct 1kg", "PC", 1.0, 20}, {"kg", "KG", 1.0, 1},    {"kg", "KG", 1.0, 1},
};

const char* const modelos[] = {"Volkswagen Delivery 9.170",
                               "Mercedes-Benz Accelo 1016",
                               "Ford Cargo 816",
                               "Iveco Daily 35-150",
                               "Volvo VM 270",
                               "Scania P 320",
                               "Fiat Ducato Maxicargo",
                               "Renault Master Furgão"};
const char* const proprietarios[] = {"Frota Própria",
                                     "Transportes Irmãos Gonçalves Ltda",
                                     "Rodoviário São Cristóvão Ltda",
                                     "Transportadora Pé de Serra ME",
                                     "Logística Três Corações S.A.",
                                     "Expresso Araújo & Filhos Ltda"};
const char* const descricoesEquipamento[] = {"Caminhão baú", "Caminhão refrigerado", "Van furgão",
                                             "Carreta sider", "Veículo urbano de carga (VUC)"};

// Lower-case ASCII for e-mail addresses.
std::string semAcentos(std::string_view texto) {
    // The keys are UTF-8 sequences of more than one byte, so they are compared as strings and not
    // as single characters. Capitals map straight to lower case because std::tolower handles just
    // the ASCII branch below.
    static const std::pair<const char*, char> trocas[] = {
        {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"ê", 'e'}, {"í", 'i'},
        {"ó", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"ú", 'u'}, {"ü", 'u'}, {"ç", 'c'}, {"Á", 'a'}, {"É", 'e'},
        {"Í", 'i'}, {"Ó", 'o'}, {"Ú", 'u'}, {"Ç", 'c'}, {"Â", 'a'}, {"Ê", 'e'}, {"Ô", 'o'}, {"Ã", 'a'}};
    std::string saida;
    for (std::size_t i = 0; i < texto.size();) {
        const unsigned char c = texto[i];
        // ASCII letters and digits are kept in lower case; blanks, ampersands and hyphens fall
        // away. "Três Corações" therefore becomes "trescoracoes".
        if (c < 0x80) {
            if (std::isalnum(c))
                saida += char(std::tolower(c));
            ++i;
            continue;
        }
        bool trocou = false;
        for (const auto& [de, para] : trocas) {
            const std::string_view d(de);
            if (texto.substr(i, d.size()) == d) {
                saida += para;
                i += d.size();
                trocou = true;
                break;
            }
        }
        // A byte that starts no listed sequence is skipped, and so are the bytes after it in turn,
        // so a character missing from the table vanishes and no stray byte reaches the result.
        if (!trocou)
            ++i;
    }
    return saida;
}

// Returns text and not a number because leading zeros count in documents and plates.
std::string digitos(Aleatorio& a, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('0' + a.ate(10));
    return s;
}

// Modulo 11 check digit. Weights fall by one per digit; for a CNPJ they go back to 9 after 2,
// while a CPF starts high enough to end at 2. For the CPF digits 111444777 from weight 10 the sum
// is 162, the remainder 8 and the digit 11 - 8 = 3. Remainders 0 and 1 give 0, because 11 minus
// them would not be a single digit.
int digitoVerificador(const std::string& numeros, int pesoInicial, bool cnpj) {
    int soma = 0;
    int peso = pesoInicial;
    for (const char c : numeros) {
        soma += (c - '0') * peso;
        peso = cnpj && peso == 2 ? 9 : peso - 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// The second check digit covers the first, so the first has to be appended before the second is
// worked out. That is also why the starting weight goes from 5 to 6: there is one digit more, and
// the last weight must still be 2.
std::string cnpj(Aleatorio& a) {
    std::string n = digitos(a, 8) + "0001";
    n += char('0' + digitoVerificador(n, 5, true));
    n += char('0' + digitoVerificador(n, 6, true));
    return n.substr(0, 2) + '.' + n.substr(2, 3) + '.' + n.substr(5, 3) + '/' + n.substr(8, 4) + '-' +
           n.substr(12, 2);
}

// Nine random digits and two check digits, the second computed over ten digits from weight 11. The
// punctuation goes in last, since digitoVerificador expects bare digits.
std::string cpf(Aleatorio& a) {
    std::string n = digitos(a, 9);
    n += char('0' + digitoVerificador(n, 10, false));
    n += char('0' + digitoVerificador(n, 11, false));
    return n.substr(0, 3) + '.' + n.substr(3, 3) + '.' + n.substr(6, 3) + '-' + n.substr(9, 2);
}

// Four in ten numbers have nine digits starting with 9, the rest eight digits starting with 3. ddd
// is the two-digit area code, which the callers choose.
std::string telefone(Aleatorio& a, int ddd) {
    char texto[32];
    if (a.chance(0.4))
        std::snprintf(texto, sizeof texto, "(%02d) 9%04d-%04d", ddd, int(a.entre(6000, 9999)),
                      int(a.ate(10000)));
    else
        std::snprintf(texto, sizeof texto, "(%02d) 3%03d-%04d", ddd, int(a.ate(1000)), int(a.ate(10000)));
    return texto;
}

std::string cep(Aleatorio& a, const Cidade& cidade) {
    if (cidade.cep == 0)
        return {};
    char texto[16];
    std::snprintf(texto, sizeof texto, "%05d-%03d", cidade.cep + int(a.ate(900)), int(a.ate(1000)));
    return texto;
}

// One address, used for companies, clients and delivery places alike. An empty numero or cep means
// the address has none.
struct Endereco {
    std::string rua, numero, bairro;
    // Index into cidades, not a municipality code.
    int cidade = 0;
    std::string cep;
    // When false, latitude and longitude still hold drawn values but escreveEndereco writes nulls.
    bool temCoordenadas = true;
    double latitude = 0, longitude = 0;
};

// Weighted draw: r falls in 0 to total - 1 and each city takes its weight off until r fits. With r
// = 45, São Paulo takes 40 and leaves 5, which is below the 8 of Guarulhos. Because r is less than
// the sum of the weights, the loop finds a city before it ends.
int sorteiaCidade(Aleatorio& a) {
    static const int total = [] {
        int t = 0;
        for (const Cidade& c : cidades)
            t += c.peso;
        return t;
    }();
    int r = int(a.ate(total));
    for (int i = 0; i < int(std::size(cidades)); ++i) {
        if (r < cidades[i].peso)
            return i;
        r -= cidades[i].peso;
    }
    return 0;
}

Endereco endereco(Aleatorio& a, int cidade) {
    Endereco e;
    e.cidade = cidade;
    e.rua = std::string(a.escolhe(tiposLogradouro)) + ' ' + a.escolhe(logradouros);
    // 5 % of addresses get "S/N"; of the others 3 % get a number with " fundos", and of what
    // remains 2 % keep an empty number. Each branch draws again, so the shares apply one after the
    // other and do not add up directly.
    if (a.chance(0.05))
        e.numero = "S/N";
    else if (a.chance(0.03))
        e.numero = std::to_string(a.entre(1, 3999)) + " fundos";
    else if (!a.chance(0.02))
        e.numero = std::to_string(a.entre(1, 3999));
    e.bairro = a.escolhe(bairros);
    e.cep = cep(a, cidades[cidade]);
    e.temCoordenadas = !a.chance(0.05);
    // Spreads addresses up to 0.15 degrees either side of the city's point, about 17 km in
    // latitude. The two draws happen even without coordinates, so the flag does not shift the
    // random values that follow.
    e.latitude = cidades[cidade].latitude + (a.real() - 0.5) * 0.3;
    e.longitude = cidades[cidade].longitude + (a.real() - 0.5) * 0.3;
    return e;
}

// Fills eight columns in a row: street, number, district, city, state, postal code, latitude,
// longitude. The column lists of norax_fin.cliente and norax_fin.local_entrega must keep these
// eight together and in this order.
void escreveEndereco(CopiaTabela& t, const Endereco& e) {
    const Cidade& c = cidades[e.cidade];
    t.texto(e.rua).textoOuNulo(e.numero).texto(e.bairro).texto(c.nome).texto(c.uf).textoOuNulo(e.cep);
    if (e.temCoordenadas)
        t.decimal(e.latitude, 6).decimal(e.longitude, 6);
    else
        t.nulo().nulo();
}

std::string timestamp(sys_days dia, int hora, int minuto) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%s %02d:%02d:00", textoDia(dia).c_str(), hora, minuto);
    return texto;
}

// "dd-mm-yyyy", as the export names its files.
std::string diaArquivo(sys_days dia) {
    const std::chrono::year_month_day ymd(dia);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02u-%02u-%04d", unsigned(ymd.day()), unsigned(ymd.month()),
                  int(ymd.year()));
    return texto;
}

// ---------------------------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------------------------

enum class Situacao {
    Pendente,      // closed, released, never exported: the pending list
    Lote,          // the same, outside every default period: the benchmarks' batch
    Inconsistente, // like Pendente, client blocked at the tax authority
    Etiquetado,    // like Pendente, every item labelled: listed nowhere
    Enviado,       // exported, waiting for the routing answer
    Roteirizado,   // exported and on a load
    Faturado,      // exported, on a shipped load, invoiced
    Aberto,        // not closed yet
    Cancelado,
    Reprovado,
};

// The plan of one order, filled in stages: planejaPedidos sets company, dates, number and
// situation, planejaItens the item range, escrevePedidos the load and the stop. Rows are written
// after that.
struct Pedido {
    int empresa = 1;
    int idade = 0; // days before hoje
    bool lote = false;
    // Random key that orders the orders of one day. std::sort does not keep equal elements in
    // place, so without it their numbering would depend on how the library sorts.
    std::uint64_t desempate = 0;
    std::int64_t sequencial = 0;
    Situacao situacao = Situacao::Aberto;
    sys_days emissao, entrega;
    bool temFaturamento = false;
    sys_days faturamento;
    // The order's items are itens_[primeiroItem] up to, but not including, itens_[primeiroItem +
    // itens].
    int primeiroItem = 0, itens = 0; // into the item list
    // 0 means no load; otherwise the load's key, which is its position in cargas plus 1.
    std::int64_t romaneio = 0;
    // Stop within the load, from 1; it stays 0 for an order without one.
    int ordem = 0;
};

struct Item {
    // Index into produtos_; the key written to the database is this plus 1.
    int produto = 0;
    double quantidade = 0;
    bool expedido = false;
    // Set just for shipped items. For the others both columns are written as null, not as 0.
    double quantidadeExpedida = 0, quantidadePeso = 0;
    bool pesoMedio = false;
    double valorUnitario = 0;
    bool embarqueB = false;
    bool rotulo = false;
};

struct Produto {
    int embalagem = 0;
    bool porPeso = false;
    // Sold by the unit but priced by the kilo: the order's value multiplies such an item by its
    // net weight. It excludes porPeso, whose quantity is in kilos already.
    bool unidadePesoKg = false;
    double pesoLiquido = 0, preco = 0;
};

// A client without delivery places keeps both fields at 0, so locais has to be checked before
// localPrimeiro is used.
struct Cliente {
    int localPrimeiro = 0, locais = 0; // delivery places, numbered from localPrimeiro
};

// filtros and layouts are read by (company - 1) % 4 and go together: company 1 has E and 3,
// company 2 T and 5, company 3 F and 2, company 4 E and 1, and company 5 starts again at E and 3.
const char filtros[] = {'E', 'T', 'F', 'E'};
const int layouts[] = {3, 5, 2, 1};

char filtroEmpresa(int empresa) {
    return filtros[(empresa - 1) % 4];
}

// The date that decides whether an order falls in its company's default period: delivery for T,
// billing for F, issue for E. An F order without billing gives 1970-01-01, so planejaPedidos has
// to set the billing dates before it asks.
sys_days dataFiltro(const Pedido& p) {
    switch (filtroEmpresa(p.empresa)) {
    case 'T':
        return p.entrega;
    case 'F':
        return p.temFaturamento ? p.faturamento : sys_days{};
    default:
        return p.emissao;
    }
}

// Holds what one step leaves for the next, such as the vehicles, the products and the largest
// keys. An instance is good for one gera(), since the lists and counters grow and are not cleared.
// The connection is borrowed and stays with the caller.
class Gerador {
public:
    Gerador(PGconn* conexao, const OpcoesGeracao& opcoes) : conexao_(conexao), o_(opcoes) {}

    // The steps depend on each other in this order: orders refer to clients, products and active
    // vehicles, the sequences need the largest keys, and registroBench needs the finished
    // checksum. An exception skips the COMMIT, so the server drops all of it once the caller
    // closes the connection.
    ResumoGeracao gera() {
        executa("BEGIN");
        // The names are UTF-8 in the source. Without this the server would read them in whatever
        // encoding the connection happens to use.
        executa("SET client_encoding = 'UTF8'");
        cadastrosBasicos();
        clientes();
        produtos();
        frota();
        planejaPedidos();
        escrevePedidos();
        sequencias();
        registroBench();
        executa("COMMIT");
        return resumo_;
    }

private:
    // Does nothing without a connection, which lets a run go through the steps for the checksum
    // alone. PGRES_TUPLES_OK is accepted because sequencias() sends SELECT setval, which returns a
    // row. Errors quote the first 80 bytes of the statement.
    void executa(const std::string& sql) {
        if (!conexao_)
            return;
        PGresult* r = PQexec(conexao_, sql.c_str());
        const ExecStatusType s = PQresultStatus(r);
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            throw std::runtime_error(sql.substr(0, 80) + ": " + erro);
    }

    // Hands each table the run's checksum, resumo_.soma. Rows inserted through executa do not pass
    // here, so they appear neither in the checksum nor in the row counts.
    CopiaTabela tabela(std::string_view nome, std::string_view colunas) {
        return CopiaTabela(conexao_, nome, colunas, resumo_.soma);
    }

    // Finishes the table and notes its row count. It has to come before the next tabela() of the
    // same step, because a connection carries one COPY at a time.
    void conta(const char* nome, CopiaTabela& t) { resumo_.linhas.emplace_back(nome, t.termina()); }

    // A label per step gives each its own stream, so an extra draw in produtos() leaves the rows
    // of clientes() as they were. The arithmetic is unsigned and wraps around without error for
    // large seeds.
    Aleatorio fluxo(std::uint64_t rotulo) const {
        return Aleatorio(o_.semente * 0x2545f4914f6cdd1dULL + rotulo);
    }

    void cadastrosBasicos() {
        Aleatorio a = fluxo(1);
        executa("INSERT INTO norax.config_norax (id_config_norax, codigo_pais_empresa) VALUES (1, 1058)");

        auto estado = tabela("norax_mat.estado", "uf, nome");
        for (const Estado& e : estados)
            estado.texto(e.uf).texto(e.nome).fimLinha();
        conta("norax_mat.estado", estado);

        auto cidade = tabela("norax_fin.cidade", "codigo_municipio_ibge, descricao, uf");
        // The code is the state's two digits followed by a number made from the list position: São
        // Paulo at 0 gives 3501000 and Guarulhos at 1 gives 3501007. That keeps the codes
        // distinct, but they are not the cities' real ones.
        for (int i = 0; i < int(std::size(cidades)); ++i) {
            if (cidades[i].ibgeUf == 0)
                continue;
            cidade.inteiro(cidades[i].ibgeUf * 100000 + 1000 + i * 7)
                .texto(cidades[i].nome)
                .texto(cidades[i].uf);
            cidade.fimLinha();
        }
        conta("norax_fin.cidade", cidade);

        auto regiao = tabela("norax_fin.regiao_venda", "sequencial_regiao_venda, nome");
        for (int i = 0; i < int(std::size(regioes)); ++i)
            regiao.inteiro(i + 1).texto(regioes[i]).fimLinha();
        conta("norax_fin.regiao_venda", regiao);

        auto representante =
            tabela("norax_fin.representante", "codigo_representante, razao_social, nome_fantasia");
        for (int i = 1; i <= numeroRepresentantes; ++i) {
            const std::string nome = std::string(a.escolhe(nomes)) + ' ' + a.escolhe(sobrenomes);
            representante.inteiro(i)
                .texto(nome + (a.chance(0.5) ? " Representações Ltda" : " Vendas ME"))
                .texto(nome)
                .fimLinha();
        }
        conta("norax_fin.representante", representante);

        auto setor = tabela("norax_ven.setor_entrega", "id_setor_entrega, descricao");
        const char* const setores[] = {"Centro",     "Zona Sul",   "Zona Norte",
                                       "Zona Leste", "Zona Oeste", "Região Metropolitana",
                                       "Interior",   "Litoral"};
        // clientes() draws the sector with entre(1, 8), so the length of this list and that range
        // have to change together.
        for (int i = 0; i < int(std::size(setores)); ++i)
            setor.inteiro(i + 1).texto(setores[i]).fimLinha();
        conta("norax_ven.setor_entrega", setor);

        auto tipo = tabela("norax_fin.tipo_cliente", "sequencial_tipo_cliente, descricao");
        for (int i = 0; i < int(std::size(tiposCliente)); ++i)
            tipo.inteiro(i + 1).texto(tiposCliente[i].descricao).fimLinha();
        conta("norax_fin.tipo_cliente", tipo);

        // These keys are the ones TipoCliente::tipoCadastro uses.
        auto cadastro = tabela("norax_fin.tipo_cadastro", "id_tipo_cadastro, codigo");
        cadastro.inteiro(1).texto("VAREJ").fimLinha();
        cadastro.inteiro(2).texto("ATACA").fimLinha();
        cadastro.inteiro(3).texto("FOOD").fimLinha();
        conta("norax_fin.tipo_cadastro", cadastro);

        // Category 4 asks for the client's tax registration to be checked before export.
        auto categoria =
            tabela("norax_ven.categoria_pedido", "sequencial_categoria_pedido, consulta_sit_cliente_sefaz");
        for (int i = 1; i <= 4; ++i)
            categoria.inteiro(i).inteiro(i == 4 ? 1 : 0).fimLinha();
        conta("norax_ven.categoria_pedido", categoria);

        auto empresa = tabela("norax_fis.empresa",
                              "codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, "
                              "cidade, uf, cep");
        // The documents are kept because norax_ven.entidade is filled in clientes(), where
        // companies and clients share one COPY.
        auto entidadeEmpresas = std::vector<std::string>();
        for (int e = 1; e <= o_.empresas; ++e) {
            const std::string nome = std::string("Distribuidora ") + a.escolhe(nomesComerciais);
            const Endereco end = endereco(a, sorteiaCidade(a));
            const std::string documento = cnpj(a);
            entidadeEmpresas.push_back(documento);
            empresa.inteiro(e).texto(nome + " Ltda").texto(nome).texto(documento).texto(end.rua);
            empresa.textoOuNulo(end.numero).texto(end.bairro).texto(cidades[end.cidade].nome);
            empresa.texto(cidades[end.cidade].uf).textoOuNulo(end.cep).fimLinha();
        }
        conta("norax_fis.empresa", empresa);

        auto parametros = tabela("norax_ven.parametros",
                                 "codigo_empresa, layout_exportacao_dados, caminho_gravacao_arquivo_exp, "
                                 "roteirizar_pedidos_filtro, roteirizar_pedidos, roteirizacao_crossdocking, "
                                 "frete_padrao");
        // The folder has the same pattern as the file names escrevePedidos writes on the bookings,
        // so both have to change together.
        for (int e = 1; e <= o_.empresas; ++e) {
            char pasta[64];
            std::snprintf(pasta, sizeof pasta, "/tmp/roteirizacao/empresa_%02d", e);
            parametros.inteiro(e).inteiro(layouts[(e - 1) % 4]).texto(pasta);
            parametros.texto(std::string(1, filtroEmpresa(e))).texto("L").inteiro(0).texto("0").fimLinha();
        }
        conta("norax_ven.parametros", parametros);

        for (int e = 1; e <= o_.empresas; ++e)
            entidadesEmpresas_.emplace_back(entidadeEmpresas[e - 1], telefone(a, 11));
    }

    // Writes the clients while collecting their entities and delivery places, then writes those
    // two tables. Client i has the code codigoCliente(i), which is also its entity's key;
    // clientes_[i] keeps just its range of delivery places for the orders.
    void clientes() {
        Aleatorio a = fluxo(2);
        // Entities and delivery places are written after the clients: one COPY at a time.
        struct Entidade {
            std::string documento, telefone;
        };
        std::vector<Entidade> entidades;
        // Client code and address. The position plus 1 becomes the key of the delivery place, so
        // the list must be written in the order it was filled.
        std::vector<std::pair<int, Endereco>> locais;
        entidades.reserve(o_.clientes);
        clientes_.resize(o_.clientes);

        auto cliente = tabela(
            "norax_fin.cliente",
            "codigo_cliente, razao_social, nome_fantazia, cgc, tipo_pessoa, inscricao_estadual, endereco, "
            "numero, bairro, cidade, uf, cep, latitude, longitude, e_mail, contato, situacao, id_entidade, "
            "sequencial_tipo_cliente, id_tipo_cadastro, sequencial_regiao_venda, id_setor_entrega");
        for (int i = 0; i < o_.clientes; ++i) {
            const int codigo = codigoCliente(i);
            const int tipo = int(a.ate(std::size(tiposCliente)));
            const TipoCliente& t = tiposCliente[tipo];
            const std::string estabelecimento = a.escolhe(t.estabelecimentos);
            const std::string nome = a.escolhe(nomesComerciais);
            const Endereco end = endereco(a, sorteiaCidade(a));
            const Cidade& cid = cidades[end.cidade];
            const bool pessoaFisica = a.chance(0.08);

            std::string razao;
            // A natural person is registered under a personal name followed by the kind of shop. A
            // company gets the shop, its trade name, in 40 % of cases the city, and a legal
            // suffix.
            if (pessoaFisica)
                razao = std::string(a.escolhe(nomes)) + ' ' + a.escolhe(sobrenomes) + ' ' + estabelecimento;
            else
                razao = estabelecimento + ' ' + nome + (a.chance(0.4) ? std::string(" de ") + cid.nome : "") +
                        ' ' + a.escolhe(sufixosRazao);
            const std::string fantasia = (estabelecimento + ' ' + nome).substr(0, 60);
            const std::string documento = pessoaFisica ? cpf(a) : cnpj(a);
            // São Paulo state gets area code 11; elsewhere the code is drawn from 10 to 98 without
            // regard to the city.
            entidades.push_back({documento, telefone(a, cid.ibgeUf == 35 ? 11 : 10 + int(a.ate(89)))});

            cliente.inteiro(codigo).texto(razao).texto(fantasia).texto(documento).texto(pessoaFisica ? "F"
                                                                                                     : "J");
            // A natural person has no state registration; of the companies 3 % are "ISENTO" and
            // the others get twelve digits in groups of three.
            if (pessoaFisica)
                cliente.nulo();
            else if (a.chance(0.03))
                cliente.texto("ISENTO");
            else
                cliente.texto(digitos(a, 3) + '.' + digitos(a, 3) + '.' + digitos(a, 3) + '.' +
                              digitos(a, 3));
            escreveEndereco(cliente, end);
            // The last three digits of the client code tell apart clients that share a trade name:
            // code 100042 adds 42. Clients 1000 apart can still get the same address.
            if (a.chance(0.6))
                cliente.texto("compras@" + semAcentos(nome) + std::to_string(codigo % 1000) + ".com.br");
            else
                cliente.nulo();
            cliente.texto(a.escolhe(nomes)).texto(a.chance(0.97) ? "A" : "I").inteiro(codigo);
            cliente.inteiro(tipo + 1).inteiro(t.tipoCadastro);
            // The test for a place abroad comes first, so those clients use up no draw here. One
            // in ten of the others is left without a region too.
            if (cid.regiao == 0 || a.chance(0.1))
                cliente.nulo();
            else
                cliente.inteiro(cid.regiao);
            if (a.chance(0.1))
                cliente.nulo();
            else
                cliente.inteiro(a.entre(1, 8));
            cliente.fimLinha();

            // A fifth of the clients get delivery places, three in ten of those two and the rest
            // one. localPrimeiro is taken before the places are added: with three places already
            // listed, a client with two gets keys 4 and 5. Seven in ten places stay in the
            // client's own city, the others are drawn anew.
            if (a.chance(0.2)) {
                clientes_[i].localPrimeiro = int(locais.size()) + 1;
                clientes_[i].locais = a.chance(0.3) ? 2 : 1;
                for (int l = 0; l < clientes_[i].locais; ++l)
                    locais.emplace_back(codigo, endereco(a, a.chance(0.7) ? end.cidade : sorteiaCidade(a)));
            }
        }
        conta("norax_fin.cliente", cliente);

        // The companies' own entities first; the clients' follow at their client codes.
        auto entidade = tabela("norax_ven.entidade", "id_entidade, cpf_cnpj, telefone");
        // Companies use the keys from 1 and clients those from 100001, so the two ranges stay
        // apart up to 100,000 companies.
        for (int e = 1; e <= o_.empresas; ++e)
            entidade.inteiro(e)
                .texto(entidadesEmpresas_[e - 1].first)
                .texto(entidadesEmpresas_[e - 1].second)
                .fimLinha();
        for (int i = 0; i < o_.clientes; ++i)
            entidade.inteiro(codigoCliente(i))
                .texto(entidades[i].documento)
                .texto(entidades[i].telefone)
                .fimLinha();
        conta("norax_ven.entidade", entidade);

        auto local =
            tabela("norax_fin.local_entrega",
                   "sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, cidade, uf, cep, "
                   "latitude, longitude");
        for (std::size_t l = 0; l < locais.size(); ++l) {
            local.inteiro(std::int64_t(l) + 1).inteiro(locais[l].first);
            escreveEndereco(local, locais[l].second);
            local.fimLinha();
        }
        conta("norax_fin.local_entrega", local);
    }

    void produtos() {
        Aleatorio a = fluxo(3);
        auto familia = tabela("norax_mat.familia", "codigo_familia, nome");
        const char* const familias[] = {"Laticínios", "Frios e Embutidos", "Mercearia",
                                        "Bebidas",    "Limpeza",           "Padaria e Congelados"};
        for (int f = 0; f < int(std::size(familias)); ++f)
            familia.inteiro(f + 1).texto(familias[f]).fimLinha();
        conta("norax_mat.familia", familia);

        auto grupo = tabela("norax_mat.grupo", "codigo_familia, codigo_grupo, nome, ativo");
        // Five groups per family, thirty in all. Group 5 of each family is inactive, yet products
        // are still drawn into it, so the data includes products of inactive groups.
        for (int f = 1; f <= int(std::size(familias)); ++f)
            for (int g = 1; g <= 5; ++g)
                grupo.inteiro(f)
                    .inteiro(g)
                    .texto(std::string("Grupo ") + familias[f - 1] + ' ' + std::to_string(g))
                    .inteiro(g == 5 ? 0 : 1)
                    .fimLinha();
        conta("norax_mat.grupo", grupo);

        // Collected while the products are written and sent afterwards, as the second COPY cannot
        // run beside the first. Entry i belongs to material i + 1, which product i + 1 names as
        // its codigo_material.
        std::vector<std::pair<int, int>> materiais; // family, group
        auto produto =
            tabela("norax_ven.produto",
                   "sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material, "
                   "situacao, codigo_unidade_medida, codigo_unidade_peso, tipo_classificacao, "
                   "quantidade_caixa, peso_bruto, peso_liquido, preco_venda");
        produtos_.resize(o_.produtos);
        for (int i = 0; i < o_.produtos; ++i) {
            Produto& p = produtos_[i];
            // The "kg" pack is listed twice among eleven, so about 18 % of the products are sold
            // by weight.
            p.embalagem = int(a.ate(std::size(embalagens)));
            const Embalagem& e = embalagens[p.embalagem];
            p.porPeso = std::string_view(e.unidade) == "KG";
            p.unidadePesoKg = !p.porPeso && a.chance(0.6);
            p.pesoLiquido = e.pesoLiquido;
            // Prices are drawn in cents: 15.00 to 90.00 a kilo for goods sold by weight, 2.00 to
            // 120.00 for the others.
            p.preco = p.porPeso ? double(a.entre(1500, 9000)) / 100 : double(a.entre(200, 12000)) / 100;
            // The ranges 1 to 6 and 1 to 5 repeat the families and groups written above; a wider
            // range would name groups that do not exist.
            const int familiaProduto = int(a.entre(1, 6));
            materiais.emplace_back(familiaProduto, int(a.entre(1, 5)));

            std::string descricao = std::string(a.escolhe(artigos)) + ' ' + a.escolhe(variedades) + ' ' +
                                    a.escolhe(marcas) + ' ' + e.texto;
            produto.inteiro(i + 1)
                .inteiro(100000 + i + 1)
                .texto(descricao)
                .inteiro(a.entre(1, 20))
                .inteiro(i + 1);
            produto.inteiro(a.chance(0.95) ? 0 : 1).texto(e.unidade);
            if (p.unidadePesoKg)
                produto.texto("KG");
            else
                produto.nulo();
            if (a.chance(0.05))
                produto.texto("CCO");
            else
                produto.nulo();
            // Gross weight is net weight plus 5 %, so a pack of 0.5 kg is written with 0.525.
            produto.decimal(e.porCaixa, 3).decimal(p.pesoLiquido * 1.05, 4).decimal(p.pesoLiquido, 4);
            produto.decimal(p.preco, 4).fimLinha();
        }
        conta("norax_ven.produto", produto);

        auto material = tabela("norax_mat.material", "codigo_material, codigo_familia, codigo_grupo");
        for (std::size_t i = 0; i < materiais.size(); ++i)
            material.inteiro(std::int64_t(i) + 1)
                .inteiro(materiais[i].first)
                .inteiro(materiais[i].second)
                .fimLinha();
        conta("norax_mat.material", material);
    }

    void frota() {
        Aleatorio a = fluxo(4);
        auto modelo = tabela("norax_fro.modelo", "codigo_modelo, descricao");
        for (int i = 0; i < int(std::size(modelos)); ++i)
            modelo.inteiro(i + 1).texto(modelos[i]).fimLinha();
        conta("norax_fro.modelo", modelo);

        auto proprietario = tabela("norax_fro.proprietario", "codigo_proprietario, descricao, cnpj_cpf");
        for (int i = 0; i < int(std::size(proprietarios)); ++i)
            proprietario.inteiro(i + 1).texto(proprietarios[i]).texto(cnpj(a)).fimLinha();
        conta("norax_fro.proprietario", proprietario);

        auto descricao = tabela("norax_fro.descricao_equipamento", "id_descricao_equipamento, descricao");
        for (int i = 0; i < int(std::size(descricoesEquipamento)); ++i)
            descricao.inteiro(i + 1).texto(descricoesEquipamento[i]).fimLinha();
        conta("norax_fro.descricao_equipamento", descricao);

        auto tipo = tabela("norax_fro.tipo_frota", "codigo_tipo, capacidade_kg, capacidade_m3");
        // Row n belongs to fleet type n + 1. A vehicle copies the capacities of its type, so the
        // two tables agree.
        const double capacidades[][2] = {{1500, 8}, {4000, 22}, {8000, 40}, {14000, 60}};
        for (int i = 0; i < 4; ++i)
            tipo.inteiro(i + 1).decimal(capacidades[i][0], 3).decimal(capacidades[i][1], 3).fimLinha();
        conta("norax_fro.tipo_frota", tipo);

        auto equipamento = tabela("norax_fro.equipamento",
                                  "codigo_equipamento, numero_placa, uf_placa, ativo_inativo, codigo_modelo, "
                                  "codigo_proprietario, id_descricao_equipamento, codigo_tipo, tipo_rodado, "
                                  "capacidade_carga, capacidade_m3, tara_kg");
        // Holds plates without their separator. "ABC-1234" and "ABC 1234" both count as ABC1234,
        // so a plate is not given to two vehicles under different spellings.
        std::unordered_set<std::string> usadas;
        for (int i = 0; i < o_.veiculos; ++i) {
            std::string letras, normalizada, placa;
            // Draws the whole plate again, letters and form included, until its bare form is new.
            do {
                letras.clear();
                for (int l = 0; l < 3; ++l)
                    letras += char('A' + a.ate(26));
                if (a.chance(0.6)) { // Mercosul: ABC1D23
                    normalizada = letras + char('0' + a.ate(10)) + char('A' + a.ate(26)) + digitos(a, 2);
                    placa = normalizada;
                } else {
                    const std::string numeros = digitos(a, 4);
                    normalizada = letras + numeros;
                    // Of five equal cases three write a hyphen, one a blank and one nothing. That
                    // gives the data several spellings of the older plates, while the Mercosul
                    // ones carry no separator.
                    const int forma = int(a.ate(5));
                    placa = letras + (forma < 3 ? "-" : forma == 3 ? " " : "") + numeros;
                }
            } while (!usadas.insert(normalizada).second);
            const bool ativo = a.chance(0.95);
            const int tipoFrota = int(a.entre(1, 4));
            Veiculo v{i + 1, placa, ativo};
            veiculos_.push_back(v);
            equipamento.inteiro(i + 1)
                .texto(placa)
                .texto(cidades[sorteiaCidade(a)].uf)
                .texto(ativo ? "A" : "I");
            equipamento.inteiro(a.entre(1, std::size(modelos))).inteiro(a.entre(1, std::size(proprietarios)));
            equipamento.inteiro(a.entre(1, std::size(descricoesEquipamento))).inteiro(tipoFrota);
            equipamento.texto("0" + std::to_string(a.entre(0, 5)));
            equipamento.decimal(capacidades[tipoFrota - 1][0], 3).decimal(capacidades[tipoFrota - 1][1], 3);
            equipamento.decimal(double(a.entre(2000, 9000)), 3).fimLinha();
        }
        conta("norax_fro.equipamento", equipamento);
        // Loads pick vehicles from this list by index, so an inactive vehicle does not end up on
        // one. An index here is not the vehicle's code once an inactive vehicle has been left out.
        for (const Veiculo& v : veiculos_)
            if (v.ativo)
                ativos_.push_back(v);
        // With few vehicles the 5 % chance of being inactive can hit them all: a single vehicle
        // fails here in about one seed out of twenty. Loads would have nothing to draw from.
        if (ativos_.empty())
            throw std::runtime_error("nenhum veículo ativo: aumente --veiculos");
    }

    // Works in passes whose order matters: company, batch and dates; sorting and numbering;
    // billing dates for the F companies; situations, which need the filter date; and last the
    // items, whose flags depend on the situation. All of them share one random stream.
    void planejaPedidos() {
        Aleatorio a = fluxo(5);
        // Orders are dealt to the companies in turn, so company 1 gets at least pedidos / empresas
        // of them. Capping the batch there makes sure it can be filled: 100 orders among 3
        // companies allow 33, and company 1 has 34.
        const int lote = std::min(o_.lote, o_.pedidos / o_.empresas);
        pedidos_.resize(o_.pedidos);
        int noLote = 0;
        for (int i = 0; i < o_.pedidos; ++i) {
            Pedido& p = pedidos_[i];
            p.empresa = 1 + i % o_.empresas;
            // The first orders of company 1 make up the batch until it is full; noLote then grows
            // by 0 for the rest.
            p.lote = p.empresa == 1 && noLote < lote;
            noLote += p.lote;
            // Company 1 filters by issue date and the default period goes back 30 days, so an age
            // of at least 31 keeps the batch out of it. The other orders spread over 0 to 364
            // days.
            p.idade = p.lote ? int(a.entre(31, 120)) : int(a.ate(365));
            p.desempate = a.proximo();
            p.emissao = o_.hoje - days(p.idade);
            // Delivery comes 0 to 3 days after issue but not after hoje, so recent orders have no
            // dates in the future.
            p.entrega = std::min(p.emissao + days(a.ate(4)), o_.hoje);
        }

        // Order numbers grow with the issue date, as the ERP hands them out.
        std::sort(pedidos_.begin(), pedidos_.end(), [](const Pedido& x, const Pedido& y) {
            return x.emissao != y.emissao ? x.emissao < y.emissao : x.desempate < y.desempate;
        });
        // From here on pedidos_[k] is order k + 1. Later steps write the orders, items and
        // bookings in this sequence, so the list must not be sorted again.
        for (int i = 0; i < o_.pedidos; ++i)
            pedidos_[i].sequencial = i + 1;

        // Companies that route by billing date bill before routing.
        for (Pedido& p : pedidos_)
            if (filtroEmpresa(p.empresa) == 'F') {
                // Has to happen before dataFiltro is called below. Otherwise the orders of these
                // companies would have no date to filter by and their period would be empty.
                p.temFaturamento = true;
                p.faturamento = std::min(p.emissao + days(1), o_.hoje);
            }

        // Both ends count, so the default period covers 31 days.
        const sys_days inicioPeriodo = o_.hoje - days(30);
        for (int empresa = 1; empresa <= o_.empresas; ++empresa) {
            std::vector<int> janela;
            for (int i = 0; i < o_.pedidos; ++i) {
                const Pedido& p = pedidos_[i];
                if (p.empresa != empresa || p.lote)
                    continue;
                const sys_days d = dataFiltro(p);
                if (d >= inicioPeriodo && d <= o_.hoje)
                    janela.push_back(i);
            }
            // Shuffling before the first prontos are taken spreads the pending orders over the
            // whole period instead of putting them on its oldest days.
            a.embaralha(janela);
            // The period may hold fewer orders than asked for. With the default sizes about 90,000
            // x 31 / 365 = 7,600 orders outside the batch fall in it, so the 2,000 pending ones
            // fit.
            const int prontos = std::min<int>(o_.prontos, int(janela.size()));
            if (empresa == 1)
                resumo_.prontosEmpresa1 = prontos;
            // situacaoRecente does not return Pendente, so the company ends up with exactly
            // prontos orders in that situation, the number recorded for company 1.
            for (int k = 0; k < int(janela.size()); ++k)
                pedidos_[janela[k]].situacao = k < prontos ? Situacao::Pendente : situacaoRecente(a);
        }
        // The second pass fills in what the first left out: the batch and the orders outside the
        // default period. Those inside already have their situation.
        for (Pedido& p : pedidos_) {
            const sys_days d = dataFiltro(p);
            const bool naJanela = d >= inicioPeriodo && d <= o_.hoje;
            if (p.lote)
                p.situacao = Situacao::Lote;
            else if (!naJanela)
                p.situacao = situacaoAntiga(a);
            // Applies to the E and T companies, since F orders were billed above. Their filter
            // does not read the billing date, so setting it now cannot move an order into or out
            // of the period.
            if (p.situacao == Situacao::Faturado && !p.temFaturamento) {
                p.temFaturamento = true;
                p.faturamento = std::min(p.emissao + days(a.entre(1, 2)), o_.hoje);
            }
        }
        resumo_.lote = lote;
        planejaItens(a);
    }

    // The limits add up as they go: 10 % sent, 45 % routed, 20 % billed, 10 % open, 5 % cancelled,
    // 1 % refused, 5 % inconsistent, 4 % labelled. A draw of 54 is still Roteirizado and 55 is
    // Faturado.
    static Situacao situacaoRecente(Aleatorio& a) {
        const int r = int(a.ate(100));
        if (r < 10)
            return Situacao::Enviado;
        if (r < 55)
            return Situacao::Roteirizado;
        if (r < 75)
            return Situacao::Faturado;
        if (r < 85)
            return Situacao::Aberto;
        if (r < 90)
            return Situacao::Cancelado;
        if (r < 91)
            return Situacao::Reprovado;
        if (r < 96)
            return Situacao::Inconsistente;
        return Situacao::Etiquetado;
    }

    // Shares of 85, 7, 2, 3 and 3 %. Pendente and Enviado are left out, so apart from the batch no
    // old order looks as if it were still waiting for export or for its answer.
    static Situacao situacaoAntiga(Aleatorio& a) {
        const int r = int(a.ate(100));
        if (r < 85)
            return Situacao::Faturado;
        if (r < 92)
            return Situacao::Cancelado;
        if (r < 94)
            return Situacao::Reprovado;
        if (r < 97)
            return Situacao::Roteirizado;
        return Situacao::Aberto;
    }

    void planejaItens(Aleatorio& a) {
        // 1 to 9 items an order, then nudged until the total is exactly what was asked for.
        std::vector<int> quantos(pedidos_.size());
        std::int64_t total = 0;
        std::vector<int> livres;
        for (std::size_t i = 0; i < pedidos_.size(); ++i) {
            // Batch orders have exactly 3 items, so a batch of 10,000 has 30,000 whatever the
            // seed. They are not in livres either, which keeps the adjustment below away from
            // them.
            quantos[i] = pedidos_[i].lote ? 3 : int(a.entre(1, 9));
            total += quantos[i];
            if (!pedidos_[i].lote)
                livres.push_back(int(i));
        }
        // Moves the total one item at a time on randomly chosen orders, between 1 and 20 items
        // each. With the default sizes the draw gives around 90,000 x 5 + 30,000 = 480,000, so
        // some 20,000 items are added to reach 500,000.
        while (total != o_.itens && !livres.empty()) {
            int& n = quantos[livres[a.ate(std::int64_t(livres.size()))]];
            if (total < o_.itens && n < 20) {
                ++n;
                ++total;
            } else if (total > o_.itens && n > 1) {
                --n;
                --total;
            } else if (std::all_of(livres.begin(), livres.end(), [&](int i) {
                           return total < o_.itens ? quantos[i] >= 20 : quantos[i] <= 1;
                       })) {
                // Reached when the order drawn cannot change and none of the others can either.
                // Without it the loop would not end: 10 orders outside the batch cannot hold 500
                // items, so it stops at 200 and the total stays short.
                break;
            }
        }

        itens_.reserve(std::size_t(total));
        for (std::size_t i = 0; i < pedidos_.size(); ++i) {
            Pedido& p = pedidos_[i];
            // Taken before the items are appended, so the orders' ranges follow each other in
            // itens_ without gaps.
            p.primeiroItem = int(itens_.size());
            p.itens = quantos[i];
            for (int j = 0; j < p.itens; ++j)
                itens_.push_back(item(a, p));
            // A listed order has at least one item still to be routed.
            if (p.situacao == Situacao::Pendente || p.situacao == Situacao::Inconsistente)
                itens_[p.primeiroItem].rotulo = false;
        }
    }

    // Draws one line of an order. The order's situation must be settled by now, because it decides
    // whether the item has shipped and carries a label.
    Item item(Aleatorio& a, const Pedido& p) {
        Item it;
        it.produto = int(a.concentrado(o_.produtos));
        const Produto& pr = produtos_[it.produto];
        // Goods sold by weight get 0.500 to 60.000 kg in steps of a gram, the others 1 to 48 whole
        // units.
        it.quantidade = pr.porPeso ? double(a.entre(500, 60000)) / 1000 : double(a.entre(1, 48));
        // Varies the list price by up to 5 % either way and rounds to the four decimals the column
        // is written with, so the order's value is added up from the same prices the items show.
        it.valorUnitario = std::round(pr.preco * (0.95 + a.real() * 0.1) * 10000) / 10000;
        it.pesoMedio = pr.porPeso && a.chance(0.5);
        // Billed orders are shipped and labelled throughout. Batch, sent, open, cancelled and
        // refused orders take the default: nothing shipped, no labels, and therefore no extra
        // draws.
        switch (p.situacao) {
        case Situacao::Faturado:
            it.expedido = true;
            it.rotulo = true;
            break;
        case Situacao::Roteirizado:
            it.rotulo = a.chance(0.5);
            break;
        case Situacao::Pendente:
        case Situacao::Inconsistente:
            it.expedido = a.chance(0.03); // a partial delivery went out already
            it.rotulo = a.chance(0.1);
            break;
        case Situacao::Etiquetado:
            it.rotulo = true;
            break;
        default:
            break;
        }
        if (it.expedido) {
            // One shipment in ten falls short: 12 units go out as 9, the floor of 9.6, and a
            // single unit stays at 1.
            it.quantidadeExpedida =
                a.chance(0.1) ? std::max(1.0, std::floor(it.quantidade * 0.8)) : it.quantidade;
            // Goods sold by weight get a scale reading within 3 % of the ordered quantity, rounded
            // to the gram. For the rest it is units shipped times net weight: 9 units of 0.5 kg
            // give 4.5.
            it.quantidadePeso = pr.porPeso
                                    ? std::round(it.quantidade * (0.97 + a.real() * 0.06) * 1000) / 1000
                                    : it.quantidadeExpedida * pr.pesoLiquido;
            it.embarqueB = a.chance(0.05);
        }
        return it;
    }

    // The situations that get a row in norax_ven.pedido_integracao. Pendente and Lote must stay
    // out, as an order counts as not yet exported by having no such row.
    static bool exportado(Situacao s) {
        return s == Situacao::Enviado || s == Situacao::Roteirizado || s == Situacao::Faturado;
    }

    // Forms the loads and returns in memory first, because an order's row already carries its load
    // and stop. The tables follow one at a time, and the largest key of each kind is kept for
    // sequencias() and registroBench().
    void escrevePedidos() {
        Aleatorio a = fluxo(6);
        // Loads: per company and day, the routed orders in groups of 12 to 24.
        struct Carga {
            std::int64_t romaneio;
            int empresa;
            sys_days dia;
            bool expedido;
            // Index into ativos_, not a vehicle code.
            int veiculo;
            std::int64_t retorno;
        };
        std::vector<Carga> cargas;
        // One routing answer per company and delivery day; all the loads of that day point to it.
        struct Retorno {
            std::int64_t id;
            int empresa;
            sys_days dia;
        };
        std::vector<Retorno> retornos;
        {
            std::vector<int> ordem;
            for (int i = 0; i < int(pedidos_.size()); ++i)
                if (pedidos_[i].situacao == Situacao::Roteirizado ||
                    pedidos_[i].situacao == Situacao::Faturado)
                    ordem.push_back(i);
            // Brings together the orders that may share a load: same company, same delivery day,
            // and shipped apart from unshipped. The loop below compares just with the last load,
            // so it relies on such orders being neighbours. The stable sort keeps them in
            // order-number sequence within a group.
            std::stable_sort(ordem.begin(), ordem.end(), [&](int x, int y) {
                const Pedido& p = pedidos_[x];
                const Pedido& q = pedidos_[y];
                if (p.empresa != q.empresa)
                    return p.empresa < q.empresa;
                if (p.entrega != q.entrega)
                    return p.entrega < q.entrega;
                return (p.situacao == Situacao::Faturado) < (q.situacao == Situacao::Faturado);
            });
            int restantes = 0;
            for (const int i : ordem) {
                Pedido& p = pedidos_[i];
                const bool expedido = p.situacao == Situacao::Faturado;
                if (retornos.empty() || retornos.back().empresa != p.empresa ||
                    retornos.back().dia != p.entrega)
                    retornos.push_back({std::int64_t(retornos.size()) + 1, p.empresa, p.entrega});
                // Opens a load when the last one is full or the group changes. restantes == 0 has
                // to be tested first: it is true at the start, when cargas is still empty and
                // back() must not be called.
                if (restantes == 0 || cargas.back().empresa != p.empresa || cargas.back().dia != p.entrega ||
                    cargas.back().expedido != expedido) {
                    cargas.push_back({std::int64_t(cargas.size()) + 1, p.empresa, p.entrega, expedido,
                                      int(a.ate(std::int64_t(ativos_.size()))), retornos.back().id});
                    // The size drawn is an upper limit, as a change of group ends a load early. A
                    // group of 40 orders with draws of 15 and 20 gives loads of 15, 20 and 5.
                    restantes = int(a.entre(12, 24));
                }
                p.romaneio = cargas.back().romaneio;
                --restantes;
            }
            // Stops in delivery order within each load.
            std::vector<int> porCarga(cargas.size() + 1, 0);
            // Counts the stops of each load from 1. Load keys start at 1 as well, which is why
            // porCarga has one element more than cargas.
            for (const int i : ordem)
                pedidos_[i].ordem = ++porCarga[pedidos_[i].romaneio];
        }

        auto pedido = tabela(
            "norax_ven.pedido",
            "sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_cliente_remessa, "
            "sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, data_emissao, "
            "data_entrega, data_faturamento, fechado, situacao, situacao_sintegra, observacao, hora_inicial, "
            "hora_final, valor, sequencial_romaneio, ordem_carregamento, ordem_entrega, "
            "usuario_inclusao_romaneio, data_inclusao_romaneio");
        // The number the users see counts per company behind the company's own million: the first
        // order of company 2 is 2000001. Element 0 stays unused because companies start at 1.
        std::vector<int> numero(o_.empresas + 1, 0);
        std::vector<int> clienteDoPedido(pedidos_.size());
        for (std::size_t i = 0; i < pedidos_.size(); ++i) {
            const Pedido& p = pedidos_[i];
            const int c = int(a.concentrado(o_.clientes));
            clienteDoPedido[i] = c;
            pedido.inteiro(p.sequencial)
                .inteiro(p.empresa)
                .inteiro(std::int64_t(p.empresa) * 1000000 + ++numero[p.empresa]);
            pedido.inteiro(codigoCliente(c));
            // In 3 % of the orders the goods go to a second client, drawn evenly over all clients;
            // now and then that is the same one.
            if (a.chance(0.03))
                pedido.inteiro(codigoCliente(int(a.ate(o_.clientes))));
            else
                pedido.nulo();
            // Half of the orders whose client has delivery places use one. The key is drawn inside
            // the client's own range, so an order does not name another client's place.
            if (clientes_[c].locais > 0 && a.chance(0.5))
                pedido.inteiro(clientes_[c].localPrimeiro + a.ate(clientes_[c].locais));
            else
                pedido.nulo();
            // Category shares of 70, 15, 10 and 5 %; the 5 % in category 4 are the orders whose
            // client has to be checked before export.
            const int r = int(a.ate(100));
            pedido.inteiro(a.entre(1, numeroRepresentantes))
                .inteiro(r < 70   ? 1
                         : r < 85 ? 2
                         : r < 95 ? 3
                                  : 4);
            pedido.dia(p.emissao).dia(p.entrega);
            if (p.temFaturamento)
                pedido.dia(p.faturamento);
            else
                pedido.nulo();

            const bool aberto = p.situacao == Situacao::Aberto;
            pedido.inteiro(aberto ? 0 : 1);
            switch (p.situacao) {
            case Situacao::Aberto:
                pedido.texto("A");
                break;
            case Situacao::Cancelado:
                pedido.texto("C");
                break;
            case Situacao::Reprovado:
                pedido.texto("R");
                break;
            case Situacao::Faturado:
                // Companies that filter by billing date keep "L" on these orders, since there the
                // billing comes before the routing and does not close the order.
                pedido.texto(filtroEmpresa(p.empresa) == 'F' ? "L" : "F");
                break;
            default:
                pedido.texto("L");
            }
            // "B" marks the blocked client and is written for Inconsistente alone; the other
            // orders get "H" or nothing, at random.
            if (p.situacao == Situacao::Inconsistente)
                pedido.texto("B");
            else if (a.chance(0.3))
                pedido.texto("H");
            else
                pedido.nulo();
            if (a.chance(0.4))
                pedido.texto(a.escolhe(observacoes));
            else
                pedido.nulo();
            if (a.chance(0.3)) {
                // The window starts at 480 to 600 and ends 30 to 240 later, in steps of 30, so the
                // end comes after the start in every case.
                const int inicio = int(a.entre(16, 20)) * 30;
                pedido.inteiro(inicio).inteiro(inicio + int(a.entre(1, 8)) * 30);
            } else {
                pedido.nulo().nulo();
            }
            // Adds up quantity times price, with the net weight as a further factor where the
            // price is per kilo: 10 units of 0.5 kg at 2.00 come to 10.00. Rounding waits until
            // the sum is complete, so the lines' fractions are not lost one by one.
            double valor = 0;
            for (int j = 0; j < p.itens; ++j) {
                const Item& it = itens_[p.primeiroItem + j];
                const Produto& pr = produtos_[it.produto];
                valor += it.quantidade * it.valorUnitario * (pr.unidadePesoKg ? pr.pesoLiquido : 1);
            }
            pedido.decimal(std::round(valor * 100) / 100, 2);
            // Both branches must fill the same five columns, load to inclusion time; one more or
            // one less would break the row. The stop serves as loading order and as delivery
            // order.
            if (p.romaneio > 0) {
                pedido.inteiro(p.romaneio).inteiro(p.ordem).inteiro(p.ordem).texto("logistica");
                pedido.texto(timestamp(p.entrega, 7, int(a.ate(60))));
            } else {
                pedido.nulo().nulo().nulo().nulo().nulo();
            }
            pedido.fimLinha();
        }
        conta("norax_ven.pedido", pedido);

        auto item =
            tabela("norax_ven.item_pedido",
                   "sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida, "
                   "quantidade, quantidade_expedido, quantidade_peso, peso_medio_estoque, valor_unitario, "
                   "expedido, modo_embarque, rotulo");
        // Item keys run on across the orders, so the items of one order have consecutive keys and
        // follow the order numbers.
        std::int64_t sequencialItem = 0;
        for (const Pedido& p : pedidos_) {
            for (int j = 0; j < p.itens; ++j) {
                const Item& it = itens_[p.primeiroItem + j];
                const Produto& pr = produtos_[it.produto];
                item.inteiro(++sequencialItem).inteiro(p.sequencial).inteiro(it.produto + 1);
                item.texto(pr.porPeso ? "P" : "U").decimal(it.quantidade, 4);
                if (it.expedido)
                    item.decimal(it.quantidadeExpedida, 4).decimal(it.quantidadePeso, 4);
                else
                    item.nulo().nulo();
                // The average stock weight is set 2 % above the net weight, so that the two can be
                // told apart in a result.
                if (it.pesoMedio)
                    item.decimal(pr.pesoLiquido * 1.02, 4);
                else
                    item.nulo();
                item.decimal(it.valorUnitario, 4).inteiro(it.expedido ? 1 : 0);
                if (it.embarqueB)
                    item.texto("B");
                else
                    item.nulo();
                // The label names the order and the item's place in it: the second item of order 7
                // gets ETQ-7-2.
                if (it.rotulo)
                    item.texto("ETQ-" + std::to_string(p.sequencial) + '-' + std::to_string(j + 1));
                else
                    item.nulo();
                item.fimLinha();
            }
        }
        conta("norax_ven.item_pedido", item);
        maxItem_ = sequencialItem;

        auto integracao =
            tabela("norax_ven.pedido_integracao",
                   "id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, "
                   "nome_arquivo");
        for (const Pedido& p : pedidos_) {
            if (!exportado(p.situacao))
                continue;
            char nome[96];
            // The file is dated with the order's issue day, so orders of one company issued on the
            // same day share a file name.
            std::snprintf(nome, sizeof nome, "/tmp/roteirizacao/empresa_%02d/REMESSA_PEDIDO-%s.txt",
                          p.empresa, diaArquivo(p.emissao).c_str());
            integracao.inteiro(++maxPedidoIntegracao_)
                .inteiro(p.sequencial)
                .texto("L")
                .texto("E")
                .texto(nome);
            integracao.fimLinha();
        }
        conta("norax_ven.pedido_integracao", integracao);

        auto romaneio = tabela("norax_ven.romaneio",
                               "sequencial_romaneio, codigo_empresa, situacao, data, data_saida, hora_saida, "
                               "exportacao, tipo_transporte, expedido, liberado, local_expedicao, "
                               "codigo_modalidade_frete, frete, km_final, usuario_visto, codigo_veiculo, "
                               "placa_veiculo");
        for (const Carga& c : cargas) {
            // The load's vehicle gives both its code and its plate, spelled as in
            // norax_fro.equipamento. The link rows below take the plate from the same index, so
            // loads and returns agree.
            const Veiculo& v = ativos_[c.veiculo];
            romaneio.inteiro(c.romaneio).inteiro(c.empresa).texto("A").dia(c.dia).dia(c.dia).texto("07:30");
            romaneio.inteiro(0)
                .texto("PR")
                .inteiro(c.expedido ? 1 : 0)
                .inteiro(1)
                .texto("L")
                .texto("0")
                .texto("E");
            romaneio.decimal(double(a.entre(20, 400)), 3).texto("logistica").inteiro(v.codigo).texto(v.placa);
            romaneio.fimLinha();
        }
        conta("norax_ven.romaneio", romaneio);
        // Load keys run from 1 without gaps, so their number is also the largest key.
        maxRomaneio_ = std::int64_t(cargas.size());

        auto retorno =
            tabela("norax_ven.retorno_roteirizador",
                   "id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao");
        // The answer is dated 17:30 on the day before delivery, ahead of the orders' inclusion on
        // the load from 07:00 on the delivery day.
        for (const Retorno& r : retornos) {
            const std::string dia = textoDia(r.dia);
            retorno.inteiro(r.id).inteiro(r.empresa).texto(timestamp(r.dia - days(1), 17, 30));
            retorno.texto("retorno_" + dia + ".txt").texto("F").fimLinha();
        }
        conta("norax_ven.retorno_roteirizador", retorno);
        maxRetorno_ = std::int64_t(retornos.size());

        auto vinculo = tabela("norax_ven.retorno_roteirizador_pedido",
                              "id_retorno_roteirizador_pedido, id_retorno_roteirizador, codigo_empresa, "
                              "sequencial_pedido, placa, ordem_carregamento");
        // One row per order on a load. The load's key minus 1 finds it in cargas, and through it
        // the return, whose day and company are the order's own.
        for (const Pedido& p : pedidos_) {
            if (p.romaneio == 0)
                continue;
            const Carga& c = cargas[p.romaneio - 1];
            vinculo.inteiro(++maxRetornoPedido_).inteiro(c.retorno).inteiro(p.empresa).inteiro(p.sequencial);
            vinculo.texto(ativos_[c.veiculo].placa).inteiro(p.ordem).fimLinha();
        }
        conta("norax_ven.retorno_roteirizador_pedido", vinculo);
    }

    // Moves the sequences past the generated keys, so that new rows do not collide with them. With
    // 500 loads the next one is 501. A sequence starting at 1 cannot be set to 0, so an empty
    // table uses setval(1, false), which makes 1 the next value.
    void sequencias() {
        const std::pair<const char*, std::int64_t> valores[] = {
            {"norax_ven.sq_pedido_integracao", maxPedidoIntegracao_},
            {"norax_ven.sq_romaneio", maxRomaneio_},
            {"norax_ven.sq_retorno_roteirizador", maxRetorno_},
            {"norax_ven.sq_retorno_roteirizador_pedido", maxRetornoPedido_},
        };
        for (const auto& [sequencia, valor] : valores)
            executa("SELECT setval('" + std::string(sequencia) + "', " +
                    std::to_string(std::max<std::int64_t>(valor, 1)) + ", " + (valor > 0 ? "true" : "false") +
                    ")");
    }

    // What the benchmarks read back: the reference day, what the pending list must show, the batch
    // and the last keys of the generated rows (everything above them is a benchmark's).
    void registroBench() {
        // Fails where the schema already exists. As it runs inside the generation's transaction,
        // the rest of that run is then dropped as well.
        executa("CREATE SCHEMA bench");
        executa("CREATE TABLE bench.geracao (semente numeric NOT NULL, hoje date NOT NULL, "
                "empresas integer NOT NULL, prontos_empresa_1 integer NOT NULL, lote integer NOT NULL, "
                "soma text NOT NULL, max_romaneio numeric NOT NULL, max_retorno numeric NOT NULL, "
                "max_retorno_pedido numeric NOT NULL, max_pedido_integracao numeric NOT NULL)");
        executa(
            "CREATE TABLE bench.lote (posicao integer PRIMARY KEY, sequencial_pedido numeric(10) NOT NULL)");
        auto lote = tabela("bench.lote", "posicao, sequencial_pedido");
        // pedidos_ is sorted by issue date, so the batch positions follow the order numbers. At
        // the end posicao is the batch's size, which goes into bench.geracao below.
        int posicao = 0;
        for (const Pedido& p : pedidos_)
            if (p.lote)
                lote.inteiro(++posicao).inteiro(p.sequencial).fimLinha();
        conta("bench.lote", lote);

        char soma[24];
        // Read after the last table was finished, so the checksum covers bench.lote too.
        std::snprintf(soma, sizeof soma, "%016llx", static_cast<unsigned long long>(resumo_.soma));
        // The values have no column names and must follow the order of the CREATE TABLE above. The
        // four largest keys mark the border between generated rows and those a benchmark adds.
        executa("INSERT INTO bench.geracao VALUES (" + std::to_string(o_.semente) + ", '" +
                textoDia(o_.hoje) + "', " + std::to_string(o_.empresas) + ", " +
                std::to_string(resumo_.prontosEmpresa1) + ", " + std::to_string(posicao) + ", '" + soma +
                "', " + std::to_string(maxRomaneio_) + ", " + std::to_string(maxRetorno_) + ", " +
                std::to_string(maxRetornoPedido_) + ", " + std::to_string(maxPedidoIntegracao_) + ")");
    }

    // Client codes and client entity keys both come from here; starting at 100001 keeps them clear
    // of the companies' entity keys.
    static int codigoCliente(int indice) { return 100001 + indice; }

    // Used when the representatives are written and when orders draw one, so no order names a
    // representative that does not exist.
    static constexpr int numeroRepresentantes = 60;

    struct Veiculo {
        int codigo;
        // Spelled as written to the vehicle table, with its hyphen or blank if it has one.
        std::string placa;
        bool ativo;
    };

    PGconn* conexao_;
    OpcoesGeracao o_;
    ResumoGeracao resumo_;
    std::vector<std::pair<std::string, std::string>> entidadesEmpresas_; // document, telephone
    // clientes_ and produtos_ are indexed from 0; codigoCliente(i) and i + 1 turn an index into
    // the key in the database.
    std::vector<Cliente> clientes_;
    std::vector<Produto> produtos_;
    std::vector<Veiculo> veiculos_, ativos_;
    std::vector<Pedido> pedidos_;
    std::vector<Item> itens_;
    // Each stays 0 when no row of its kind was generated, which sequencias() relies on to tell an
    // empty table.
    std::int64_t maxItem_ = 0, maxPedidoIntegracao_ = 0, maxRomaneio_ = 0, maxRetorno_ = 0,
                 maxRetornoPedido_ = 0;
};

} // namespace

ResumoGeracao geraDados(PGconn* conexao, const OpcoesGeracao& opcoes) {
    // Checked before anything is sent. Items may not be fewer than orders because each order has
    // at least one. The batch and the number of pending orders are not checked here, as
    // planejaPedidos cuts them down to what is available.
    if (opcoes.empresas < 1 || opcoes.clientes < 1 || opcoes.produtos < 1 || opcoes.pedidos < 1 ||
        opcoes.veiculos < 1 || opcoes.itens < opcoes.pedidos)
        throw std::invalid_argument("tamanhos inválidos: cada quantidade ≥ 1 e itens ≥ pedidos");
    return Gerador(conexao, opcoes).gera();
}
