/*
 * Takes a return file from raw bytes to lines to checked numbers. The reader hands over undecoded
 * bytes, the splitter decodes them, and the number parser works on one field at a time. Reading
 * and parsing failures leave as std::runtime_error with a text for the user.
 */
#include "import/arquivo_retorno.h"

#include "platform/tamanho_maximo_resposta.h"
#include "platform/windows1252.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace {

[[noreturn]] void falhaLeitura(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

} // namespace

QString citaCampoRetorno(const QString& campo) {
    constexpr qsizetype limite = 60;
    return u'"' + (campo.size() > limite ? campo.left(limite) + QStringLiteral("...") : campo) + u'"';
}

double leNumeroRetorno(const QString& campo) {
    // Possessive: a long run of digits that ends in something else is refused in one pass, where
    // the two ways to split it between the integer and the fraction were tried for every digit.
    static const QRegularExpression formato(
        QStringLiteral("^[+-]?(?:\\d++(?:\\.\\d*+)?|\\.\\d++)(?:[eE][+-]?\\d++)?$"));
    bool ok = formato.match(campo).hasMatch();
    const double valor = ok ? campo.toDouble(&ok) : 0;
    if (!ok)
        falhaLeitura(QStringLiteral("%1 não é um número válido.").arg(citaCampoRetorno(campo)));
    return valor;
}

QStringList linhasArquivoRetorno(const QByteArray& conteudo) {
    QStringList linhas = windows1252::decode(conteudo).split(u'\n');
    // "a\r\nb\r\n" splits into three parts, the last one empty. Only that one goes, so blank lines
    // inside the file keep their place.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QString& linha : linhas) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
    }
    return linhas;
}

QByteArray leArquivoRetorno(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        falhaLeitura(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                         .arg(caminho, arquivo.errorString()));
    if (arquivo.size() > TamanhoMaximoResposta)
        falhaLeitura(
            QStringLiteral("O arquivo \"%1\" tem mais de 64 MB e não pode ser importado.").arg(caminho));
    QByteArray conteudo = arquivo.readAll();
    // readAll() returns whatever it got, so only error() tells a failed read from a short file.
    if (arquivo.error() != QFileDevice::NoError)
        falhaLeitura(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
    if (conteudo.isNull())
        conteudo = QByteArray("", 0);
    return conteudo;
}
