#include "export/remessa_texto.h"

#include <QList>

#include <iterator>

namespace {

struct Troca {
    const char16_t* acentuadas;
    QChar simples;
};

const Troca trocas[] = {
    {u"áàãâä", u'a'}, {u"ÁÀÃÂÄ", u'A'}, {u"éè", u'e'},    {u"ÉÈ", u'E'},  {u"íì", u'i'},
    {u"ÍÌ", u'I'},    {u"óòöõô", u'o'}, {u"ÓÒÖÕÔ", u'O'}, {u"úùü", u'u'}, {u"ÚÙÜ", u'U'},
    {u"ç", u'c'},     {u"Ç", u'C'},     {u"ñ", u'n'},     {u"Ñ", u'N'},
};

// 48 entries; the asterisk and the diaeresis are listed twice.
constexpr char16_t especiais[] = {
    0x003C, 0x003E, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x00A8, 0x0026, 0x002A, 0x0028, 0x0029,
    0x005F, 0x002B, 0x003D, 0x007B, 0x007D, 0x005B, 0x005D, 0x003F, 0x003B, 0x003A, 0x002C, 0x007C,
    0x002A, 0x0022, 0x007E, 0x005E, 0x00B4, 0x0060, 0x00A8, 0x00E6, 0x00C6, 0x00F8, 0x00A3, 0x00D8,
    0x0192, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00BD, 0x00BC, 0x00DF, 0x00B5, 0x00FE, 0x00FD, 0x00DD,
};
static_assert(std::size(especiais) == 48);

bool ehBrancoOuControle(uint c) {
    return c <= U' ';
}

bool ehControle(uint c) {
    return c < U' ' || (c >= 0x7F && c <= 0x9F);
}

} // namespace

namespace {

// What each character of the first 256 becomes, and which of the symbols go; one pass over a text
// instead of one per accented letter and per symbol.
struct TabelaAcentos {
    char16_t troca[256];
    bool especial[256] = {};
    TabelaAcentos() {
        for (char16_t c = 0; c < 256; ++c)
            troca[c] = c;
        for (const Troca& t : trocas)
            for (const char16_t* c = t.acentuadas; *c; ++c)
                troca[*c & 0xFF] = t.simples.unicode(); // every accented letter of the table is Latin-1
        for (const char16_t c : especiais)
            if (c < 256)
                especial[c] = true;
    }
};

bool ehEspecialForaDaTabela(char16_t c) {
    for (const char16_t e : especiais)
        if (e >= 256 && e == c)
            return true;
    return false;
}

} // namespace

QString RemoveAcentos(const QString& texto, bool removeEspeciais) {
    static const TabelaAcentos tabela;
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 256) {
            if (!(removeEspeciais && tabela.especial[u]))
                resultado.append(QChar(tabela.troca[u]));
        } else if (!(removeEspeciais && ehEspecialForaDaTabela(u))) {
            resultado.append(c);
        }
    }
    return resultado;
}

QString Espacos(int quantidade) {
    return quantidade > 0 ? QString(quantidade, u' ') : QString();
}

QString TrocaCaractere(const QString& texto, QChar de, QChar para) {
    QString resultado = texto;
    return resultado.replace(de, para);
}

// The general case: counted in code points: the file gets one byte for each (a "?" for what the code page has
// not), so a character outside the 16-bit range must not count twice.
namespace {

QString formataCampoUcs4(const QString& texto, TipoCampo tipo, int tamanho, bool corta) {
    QList<uint> campo = texto.toUcs4();
    qsizetype inicio = 0;
    qsizetype fim = campo.size();
    while (inicio < fim && ehBrancoOuControle(campo.at(inicio)))
        ++inicio;
    while (fim > inicio && ehBrancoOuControle(campo.at(fim - 1)))
        --fim;
    campo = campo.mid(inicio, fim - inicio);
    // The routing programs read one record per line: a line break or tab inside a value would split it.
    for (uint& c : campo) {
        if (ehControle(c))
            c = U' ';
    }
    if (campo.size() < tamanho) {
        const QList<uint> enchimento(tamanho - campo.size(), tipo == TipoCampo::A ? U' ' : U'0');
        campo = tipo == TipoCampo::A ? campo + enchimento : enchimento + campo;
    }
    if (corta && tamanho >= 0 && campo.size() > tamanho)
        campo.resize(tamanho);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(campo.constData()), campo.size());
}

} // namespace

void AcrescentaCampo(QString& destino, QStringView texto, TipoCampo tipo, int tamanho, bool corta) {
    // A character outside the 16-bit range takes two units: those texts go the long way.
    for (const QChar c : texto)
        if (c.isSurrogate()) {
            destino += formataCampoUcs4(texto.toString(), tipo, tamanho, corta);
            return;
        }
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && ehBrancoOuControle(texto[inicio].unicode()))
        ++inicio;
    while (fim > inicio && ehBrancoOuControle(texto[fim - 1].unicode()))
        --fim;
    qsizetype copiar = fim - inicio;
    qsizetype enchimento = tamanho > copiar ? tamanho - copiar : 0;
    if (corta && tamanho >= 0 && copiar > tamanho)
        copiar = tamanho;
    destino.reserve(destino.size() + copiar + enchimento);
    if (tipo == TipoCampo::N)
        destino.resize(destino.size() + enchimento, QChar(u'0'));
    const qsizetype antes = destino.size();
    destino.append(texto.sliced(inicio, copiar));
    for (qsizetype i = antes; i < destino.size(); ++i)
        if (ehControle(destino[i].unicode()))
            destino[i] = QChar(u' ');
    if (tipo == TipoCampo::A)
        destino.resize(destino.size() + enchimento, QChar(u' '));
}

QString FormataCampo(const QString& texto, TipoCampo tipo, int tamanho, bool corta) {
    QString campo;
    AcrescentaCampo(campo, texto, tipo, tamanho, corta);
    return campo;
}
