#include "import/importacao_roadnet.h"

#include "host/clausula_in.h"
#include "host/database_helpers.h"
#include "import/transacao_importacao.h"
#include "platform/user_interaction.h"
#include "platform/windows1252.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace {

const QString SequenciaRetorno = QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR");
const QString SequenciaRomaneio = QStringLiteral("NORAX_VEN.SQ_ROMANEIO");
const QString SequenciaRetornoPedido = QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO");

// A return larger than this is not a routing program's answer; reading it would only fill memory.
constexpr qint64 TamanhoMaximoArquivo = 64 * 1024 * 1024;

[[noreturn]] void falhaLeitura(const QString& texto) {
    throw std::runtime_error(texto.toStdString());
}

// A field as a message quotes it: a whole line of something else would make a message nobody reads.
QString citaCampo(const QString& campo) {
    constexpr qsizetype limite = 60;
    return u'"' + (campo.size() > limite ? campo.left(limite) + QStringLiteral("...") : campo) + u'"';
}

// The point is the decimal separator whatever the workstation's settings are; no thousands.
double leNumero(const QString& campo) {
    static const QRegularExpression formato(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    bool ok = formato.match(campo).hasMatch();
    const double valor = ok ? campo.toDouble(&ok) : 0;
    if (!ok)
        falhaLeitura(QStringLiteral("%1 não é um número válido.").arg(citaCampo(campo)));
    return valor;
}

// year-month-day; only checked, never stored.
void confereData(const QString& campo) {
    static const QRegularExpression formato(QStringLiteral("^([+-]?\\d+)-([+-]?\\d+)-([+-]?\\d+)$"));
    const QRegularExpressionMatch partes = formato.match(campo);
    bool valida = partes.hasMatch();
    if (valida) {
        const int ano = partes.captured(1).toInt(&valida);
        const int mes = valida ? partes.captured(2).toInt(&valida) : 0;
        const int dia = valida ? partes.captured(3).toInt(&valida) : 0;
        valida = valida && ano >= 1 && ano <= 9999 && QDate::isValid(ano, mes, dia);
    }
    if (!valida)
        falhaLeitura(QStringLiteral("%1 não é uma data válida.").arg(citaCampo(campo)));
}

// Lines as the file's bytes hold them, CR LF or LF; no empty line after the last break.
QStringList linhasDoArquivo(const QByteArray& conteudo) {
    QStringList linhas = windows1252::decode(conteudo).split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QString& linha : linhas) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
    }
    return linhas;
}

QByteArray leArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        falhaLeitura(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                         .arg(caminho, arquivo.errorString()));
    if (arquivo.size() > TamanhoMaximoArquivo)
        falhaLeitura(
            QStringLiteral("O arquivo \"%1\" tem mais de 64 MB e não pode ser importado.").arg(caminho));
    QByteArray conteudo = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        falhaLeitura(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
    // An empty file is stored as empty content, not as no content.
    if (conteudo.isNull())
        conteudo = QByteArray("", 0);
    return conteudo;
}

class ProgressoImportacao {
public:
    ProgressoImportacao(Progress& progress, int total) : progress_(progress) {
        progress_.start(QStringLiteral("Importando o arquivo de retorno"), total);
    }
    ~ProgressoImportacao() { progress_.finish(); }

private:
    Progress& progress_;
};

} // namespace

LinhaRetornoRoadnet leLinhaRetornoRoadnet(const QString& linha) {
    QStringList campos;
    QString resto = linha;
    for (int i = 0; i < 6; ++i) {
        const qsizetype fim = resto.indexOf(u';');
        campos.append((fim < 0 ? resto : resto.left(fim)).trimmed());
        resto = fim < 0 ? QString() : resto.mid(fim + 1);
    }
    LinhaRetornoRoadnet lida;
    lida.placa = campos[0];
    lida.distancia = leNumero(QString(campos[1]).replace(u',', u'.'));
    lida.sequencia = leNumero(campos[2]);
    confereData(campos[3]);
    lida.pedido = leNumero(campos[4]);
    lida.rota = leNumero(campos[5]);
    return lida;
}

struct ImportacaoRoadnet::Importacao {
    double codigoEmpresa = 0;
    double idRetorno = 0;
    QString fretePadrao;
    QString usuario;
    QDateTime dataHora;
    double rotaAnterior = 0;
    double romaneio = 0; // 0 until the first route starts
    double codigoVeiculo = 0;
};

ImportacaoRoadnet::ImportacaoRoadnet(db::Database& database, Progress& progress, const QVariant& fretePadrao)
    : database_(database), progress_(progress), fretePadrao_(fretePadrao),
      validacao_(database, Roteirizador::Roadnet) {}

double ImportacaoRoadnet::processaRetorno(const QString& caminho, int codigo_empresa) {
    validacao_.iniciaImportacao();
    // What cannot be read at all is the caller's to report; the same bytes are imported and stored.
    const QByteArray conteudo = leArquivo(caminho);

    Importacao importacao;
    importacao.codigoEmpresa = codigo_empresa;
    contadorInconsistencias_ = 0;
    try {
        const QStringList linhas = linhasDoArquivo(conteudo);
        {
            // Gone before the outcome is told.
            ProgressoImportacao progresso(progress_, int(linhas.size()));
            TransacaoImportacao transacao(database_);

            importacao.fretePadrao = fretePadrao_.toString().trimmed();
            if (importacao.fretePadrao.isEmpty())
                importacao.fretePadrao = QStringLiteral("0");
            importacao.usuario = UsuarioBanco(database_);
            importacao.dataHora = DataHoraServidor(database_);
            importacao.idRetorno = ProximoSequencial(database_, SequenciaRetorno);
            database_.execute(
                QStringLiteral(
                    "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR\n"
                    "  (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO)\n"
                    "VALUES\n"
                    "  (:ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :DATA_IMPORTACAO, :NOME_ARQUIVO, 'F')"),
                {{QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), importacao.idRetorno},
                 {QStringLiteral("CODIGO_EMPRESA"), importacao.codigoEmpresa},
                 {QStringLiteral("DATA_IMPORTACAO"), importacao.dataHora},
                 {QStringLiteral("NOME_ARQUIVO"), QFileInfo(caminho).fileName()}});

            importaLinhas(importacao, linhas);

            if (contadorInconsistencias_ > 0)
                transacao.desfaz();
            else
                transacao.confirma();
        }

        if (contadorInconsistencias_ > 0) {
            mostraErro(
                QStringLiteral("Os pedidos listados não foram importados, existe(m) inconsistência(s) nos "
                               "dados! Favor verique."));
            return 0;
        }
        // After the commit, each step on its own: a failure keeps what came before it.
        {
            TransacaoImportacao arquivo(database_);
            database_.execute(QStringLiteral("UPDATE NORAX_VEN.RETORNO_ROTEIRIZADOR\n"
                                             "   SET ARQUIVO = :ARQUIVO\n"
                                             " WHERE ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR"),
                              {{QStringLiteral("ARQUIVO"), conteudo},
                               {QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), importacao.idRetorno}});
            arquivo.confirma();
        }
        {
            TransacaoImportacao ajuste(database_);
            validacao_.AjustaOrdemPedidos();
            ajuste.confirma();
        }
        mostraInformacao(QStringLiteral("Arquivo importado com sucesso!"));
        return importacao.idRetorno;
    } catch (const std::exception& erro) {
        mostraErro(QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ") +
                   QString::fromUtf8(erro.what()));
        return -1;
    }
}

void ImportacaoRoadnet::importaLinhas(Importacao& importacao, const QStringList& linhas) {
    for (int i = 0; i < linhas.size(); ++i) {
        LinhaRetornoRoadnet linha;
        try {
            linha = leLinhaRetornoRoadnet(linhas[i]);
        } catch (const std::runtime_error& erro) {
            falhaLeitura(QStringLiteral("Linha %1: %2").arg(i + 1).arg(QString::fromUtf8(erro.what())));
        }

        if (linha.rota != importacao.rotaAnterior)
            iniciaRomaneio(importacao, linha);
        importacao.rotaAnterior = linha.rota;

        if (validacao_.pedidoInconsistente(importacao.romaneio, linha.pedido, importacao.codigoEmpresa,
                                           linha.placa)) {
            ++contadorInconsistencias_;
        } else if (importacao.romaneio == 0) {
            // Route 0 before any route: the order would belong to no load.
            validacao_.registraInconsistencia(0, linha.pedido, importacao.codigoEmpresa, linha.placa,
                                              QStringLiteral("O pedido não pertence a nenhuma rota."));
            ++contadorInconsistencias_;
        } else if (importacao.codigoVeiculo <= 0) {
            // The route's "Veículo não cadastrado." is already listed once.
            ++contadorInconsistencias_;
        } else if (!vinculaPedido(importacao, linha)) {
            ++contadorInconsistencias_;
        }
        progress_.step(i + 1);
    }
}

void ImportacaoRoadnet::iniciaRomaneio(Importacao& importacao, const LinhaRetornoRoadnet& linha) {
    LimpaClausulaIn(database_, ChaveImportacao::PedidosRomaneio);
    importacao.romaneio = ProximoSequencial(database_, SequenciaRomaneio);
    importacao.codigoVeiculo =
        validacao_.codigoVeiculo(importacao.romaneio, importacao.codigoEmpresa, linha.placa);
    database_.execute(
        QStringLiteral(
            "INSERT INTO NORAX_VEN.ROMANEIO\n"
            "  (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, TIPO_TRANSPORTE, EXPEDIDO, LIBERADO,\n"
            "   VALOR_FRETE, LOCAL_EXPEDICAO, POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, FRETE,\n"
            "   DATA, DATA_SAIDA, KM_FINAL, KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO,\n"
            "   IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA,\n"
            "   DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO, VALOR_PEDAGIO)\n"
            "VALUES\n"
            "  (:SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA, 0, 'PR', 0, 1,\n"
            "   0, 'L', 0, :CODIGO_MODALIDADE_FRETE, 'E',\n"
            "   date_trunc('second', statement_timestamp())::timestamp,\n"
            "   date_trunc('second', statement_timestamp())::timestamp, :KM_FINAL, 0, 0, 0, 0, 0,\n"
            "   0, 0, 0, 0, 0,\n"
            "   0, 0, :USUARIO_VISTO, :CODIGO_VEICULO, 0)"),
        {{QStringLiteral("SEQUENCIAL_ROMANEIO"), importacao.romaneio},
         {QStringLiteral("CODIGO_EMPRESA"), importacao.codigoEmpresa},
         {QStringLiteral("CODIGO_MODALIDADE_FRETE"), importacao.fretePadrao},
         {QStringLiteral("KM_FINAL"), linha.distancia},
         {QStringLiteral("USUARIO_VISTO"), importacao.usuario},
         {QStringLiteral("CODIGO_VEICULO"),
          importacao.codigoVeiculo > 0 ? QVariant(importacao.codigoVeiculo) : QVariant()}});
    InsereClausulaIn(database_, ChaveImportacao::Romaneios, importacao.romaneio);
}

bool ImportacaoRoadnet::vinculaPedido(Importacao& importacao, const LinhaRetornoRoadnet& linha) {
    database_.execute(
        QStringLiteral(
            "INSERT INTO NORAX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO\n"
            "  (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA,\n"
            "   ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)\n"
            "VALUES\n"
            "  (:ID_RETORNO_ROTEIRIZADOR_PEDIDO, :ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :PLACA,\n"
            "   :ORDEM_CARREGAMENTO, :SEQUENCIAL_PEDIDO)"),
        {{QStringLiteral("ID_RETORNO_ROTEIRIZADOR_PEDIDO"),
          ProximoSequencial(database_, SequenciaRetornoPedido)},
         {QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), importacao.idRetorno},
         {QStringLiteral("CODIGO_EMPRESA"), importacao.codigoEmpresa},
         {QStringLiteral("PLACA"), linha.placa},
         {QStringLiteral("ORDEM_CARREGAMENTO"), linha.sequencia},
         {QStringLiteral("SEQUENCIAL_PEDIDO"), linha.pedido}});
    InsereClausulaIn(database_, ChaveImportacao::PedidosRomaneio, linha.pedido);
    // Only the load's columns are written: the monitoring route columns stay as another session left them.
    const qlonglong atualizados =
        database_.execute(QStringLiteral("UPDATE NORAX_VEN.PEDIDO\n"
                                         "   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                                         "       ORDEM_CARREGAMENTO = :ORDEM,\n"
                                         "       ORDEM_ENTREGA = :ORDEM,\n"
                                         "       USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
                                         "       DATA_INCLUSAO_ROMANEIO = :DATA_INCLUSAO_ROMANEIO\n"
                                         " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n") +
                              ValidacaoPedidos::SemRomaneio,
                          {{QStringLiteral("SEQUENCIAL_ROMANEIO"), importacao.romaneio},
                           {QStringLiteral("ORDEM"), linha.sequencia},
                           {QStringLiteral("USUARIO_INCLUSAO_ROMANEIO"), importacao.usuario},
                           {QStringLiteral("DATA_INCLUSAO_ROMANEIO"), importacao.dataHora},
                           {QStringLiteral("SEQUENCIAL_PEDIDO"), linha.pedido}});
    return !validacao_.pedidoVinculadoPorOutraImportacao(atualizados, importacao.romaneio, linha.pedido,
                                                         importacao.codigoEmpresa, linha.placa);
}
