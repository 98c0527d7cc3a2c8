#include "export/remessa_texto.h"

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

bool ehBrancoOuControle(QChar c) {
    return c.unicode() <= u' ';
}

} // namespace

QString RemoveAcentos(const QString& texto, bool removeEspeciais) {
    QString resultado = texto;
    for (const Troca& troca : trocas) {
        for (const char16_t* c = troca.acentuadas; *c; ++c)
            resultado.replace(QChar(*c), troca.simples);
    }
    if (removeEspeciais) {
        for (const char16_t c : especiais)
            resultado.remove(QChar(c));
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

QString FormataCampo(const QString& texto, TipoCampo tipo, int tamanho, bool corta) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && ehBrancoOuControle(texto.at(inicio)))
        ++inicio;
    while (fim > inicio && ehBrancoOuControle(texto.at(fim - 1)))
        --fim;
    QString campo = texto.mid(inicio, fim - inicio);
    if (campo.size() < tamanho) {
        if (tipo == TipoCampo::A)
            campo.append(QString(tamanho - campo.size(), u' '));
        else
            campo.prepend(QString(tamanho - campo.size(), u'0'));
    }
    if (corta && tamanho >= 0)
        campo.truncate(tamanho);
    return campo;
}
