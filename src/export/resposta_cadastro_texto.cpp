/*
 * Pulls single values out of a text answer by plain string search and cleans them up. GetValueTag
 * cuts out what lies between two tags, SoNumeros keeps the digits, and decodificaEntidadesHtml
 * turns character references into characters, numeric ones by their value and named ones through a
 * table. That table is the only state kept between calls.
 */
#include "export/resposta_cadastro_texto.h"

#include <QHash>

namespace {

// Named references of HTML 4 for U+00A0..U+00FF, in code point order, then the few others a
// registration name may carry.
const char* const latin1[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Built once, on the first call. Keys are case-sensitive, which keeps "Ccedil" and "ccedil" apart.
const QHash<QString, char32_t>& entidades() {
    static const QHash<QString, char32_t> tabela = [] {
        QHash<QString, char32_t> t{{QStringLiteral("amp"), U'&'},        {QStringLiteral("lt"), U'<'},
                                   {QStringLiteral("gt"), U'>'},         {QStringLiteral("quot"), U'"'},
                                   {QStringLiteral("apos"), U'\''},      {QStringLiteral("ndash"), U'\u2013'},
                                   {QStringLiteral("mdash"), U'\u2014'}, {QStringLiteral("lsquo"), U'\u2018'},
                                   {QStringLiteral("rsquo"), U'\u2019'}, {QStringLiteral("ldquo"), U'\u201C'},
                                   {QStringLiteral("rdquo"), U'\u201D'}, {QStringLiteral("euro"), U'\u20AC'}};
        // A name's position gives its code point: "ccedil" is at index 71, and 0xA0 + 71 is 0xE7.
        // Adding or dropping a name inside the array would shift those after it.
        for (int i = 0; i < 96; ++i)
            t.insert(QString::fromLatin1(latin1[i]), char32_t(0xA0 + i));
        return t;
    }();
    return tabela;
}

// How far after its '&' the ';' of a reference may be.
constexpr qsizetype comprimentoMaximoReferencia = 12;

// The character of the reference between '&' and ';', or 0 when it names none.
char32_t caractere(QStringView nome) {
    if (nome.startsWith(u'#')) {
        const bool hexa = nome.size() > 1 && (nome[1] == u'x' || nome[1] == u'X');
        bool ok = false;
        const uint codigo = nome.mid(hexa ? 2 : 1).toUInt(&ok, hexa ? 16 : 10);
        // Zero tells the caller that nothing matched. Surrogates and values above 0x10FFFF are not
        // characters, so such references stay in the text as written.
        if (!ok || codigo == 0 || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
            return 0;
        return char32_t(codigo);
    }
    return entidades().value(nome.toString(), 0);
}

} // namespace

// The opening tag must match exactly, so one with attributes is not found. In "<CEP>123</CEP>" the
// value starts at 5 and the closing tag at 8, which gives "123".
QString GetValueTag(const QString& tag, const QString& xml) {
    const QString abre = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString fecha = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype inicio = xml.indexOf(abre);
    const qsizetype fim = xml.indexOf(fecha);
    if (inicio < 0 || fim < 0)
        return {};
    const qsizetype de = inicio + abre.size();
    // When the first closing tag stands before the opening one, the result is empty; no later pair
    // is tried.
    return fim > de ? xml.mid(de, fim - de) : QString();
}

bool FindString(const QString& procura, const QString& texto) {
    return texto.contains(procura, Qt::CaseSensitive);
}

QString SoNumeros(const QString& texto) {
    QString digitos;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            digitos.append(c);
    return digitos;
}

// Works in one pass and never rereads what it decoded: "&amp;lt;" becomes "&lt;", not "<".
QString decodificaEntidadesHtml(const QString& texto) {
    if (!texto.contains(u'&'))
        return texto;
    QString saida;
    saida.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto[i];
        if (c == u'&') {
            // References are short: the ';' is looked for only that far, so that a long run of lone
            // '&' is read once. A lone '&' in a name is kept.
            const qsizetype fim =
                QStringView(texto).mid(i + 1, comprimentoMaximoReferencia).indexOf(u';') + i + 1;
            // Without a ';' in reach indexOf gives -1 and fim equals i; for "&;" it equals i + 1.
            // Both leave the '&' to be copied. For "&ccedil;" at 0, fim is 7 and reading resumes
            // at 8.
            if (fim > i + 1) {
                if (const char32_t u = caractere(QStringView(texto).mid(i + 1, fim - i - 1))) {
                    saida.append(QString::fromUcs4(&u, 1));
                    i = fim + 1;
                    continue;
                }
            }
        }
        saida.append(c);
        ++i;
    }
    return saida;
}
