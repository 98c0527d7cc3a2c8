#include "import/importacao_pathfind.h"

#include "host/clausula_in.h"
#include "host/database_helpers.h"
#include "import/arquivo_retorno.h"
#include "import/conclusao_importacao.h"
#include "import/despesa_pedagio.h"
#include "import/progresso_importacao.h"
#include "import/registros_retorno.h"
#include "import/transacao_importacao.h"
#include "platform/silent_abort.h"
#include "platform/user_interaction.h"

#include <QFileInfo>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

const QString SequenciaRetorno = QStringLiteral("NORAX_VEN.SQ_RETORNO_ROTEIRIZADOR");
const QString SequenciaRomaneio = QStringLiteral("NORAX_VEN.SQ_ROMANEIO");

} // namespace

struct ImportacaoPathFind::Importacao {
    LayoutDetalhePathFind layout = LayoutDetalhePathFind::Padrao;
    double codigoEmpresa = 0;
    double idRetorno = 0;
    QString fretePadrao;
    QString usuario;
    QDateTime dataHora;
    double romaneio = 0;
    double codigoVeiculo = 0;
    QString placa; // the header's
    // Monitoring layout: the route id of the first and of the latest detail line.
    std::optional<QString> primeiraRotaId;
    QString ultimaRotaId;
};

ImportacaoPathFind::ImportacaoPathFind(db::Database& database, Progress& progress,
                                       const QVariant& fretePadrao)
    : database_(database), progress_(progress), fretePadrao_(fretePadrao),
      validacao_(database, Roteirizador::PathFind) {}

bool ImportacaoPathFind::usaLayoutMonitoramento(const QVariant& utilizaMonitoramentoViagem,
                                                const QVariant& layoutIntegracao) {
    return utilizaMonitoramentoViagem.toInt() == 1 && layoutIntegracao.toString() == QStringLiteral("P");
}

double ImportacaoPathFind::processaRetorno(const QString& caminho, int codigo_empresa) {
    return importa(caminho, codigo_empresa, LayoutDetalhePathFind::Padrao);
}

double ImportacaoPathFind::processaRetorno14_6(const QString& caminho, int codigo_empresa) {
    return importa(caminho, codigo_empresa, LayoutDetalhePathFind::Monitoramento);
}

double ImportacaoPathFind::importa(const QString& caminho, int codigo_empresa, LayoutDetalhePathFind layout) {
    validacao_.iniciaImportacao();
    Importacao importacao;
    importacao.layout = layout;
    importacao.codigoEmpresa = codigo_empresa;
    contadorInconsistencias_ = 0;
    try {
        const QByteArray conteudo = leArquivoRetorno(caminho);
        const QStringList linhas = linhasArquivoRetorno(conteudo);
        ProgressoImportacao progresso(progress_, QStringLiteral("Importando o arquivo de retorno"),
                                      int(linhas.size()));
        {
            TransacaoImportacao transacao(database_);
            importacao.fretePadrao = fretePadrao_.toString().trimmed();
            if (importacao.fretePadrao.isEmpty())
                importacao.fretePadrao = QStringLiteral("0");
            importacao.usuario = UsuarioBanco(database_);
            importacao.dataHora = DataHoraServidor(database_);
            importacao.idRetorno = ProximoSequencial(database_, SequenciaRetorno);
            insereRetornoRoteirizador(database_, importacao.idRetorno, importacao.codigoEmpresa,
                                      importacao.dataHora, QFileInfo(caminho).fileName());

            importaLinhas(importacao, linhas);

            if (contadorInconsistencias_ > 0)
                transacao.desfaz();
            else
                transacao.confirma();
        }

        if (contadorInconsistencias_ > 0) {
            if (layout == LayoutDetalhePathFind::Monitoramento && importacao.primeiraRotaId &&
                importacao.ultimaRotaId != *importacao.primeiraRotaId) {
                mostraErro(QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute."));
                return -1;
            }
            mostraErro(
                QStringLiteral("Os pedidos listados não foram importados, existe(m) inconsistência(s) nos "
                               "dados! Favor verique."));
            return 0;
        }
        concluiImportacaoArquivo(database_, validacao_, importacao.idRetorno, conteudo);
        mostraInformacao(QStringLiteral("Arquivo importado com sucesso!"));
        return importacao.idRetorno;
    } catch (const std::exception& erro) {
        mostraErro(QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ") +
                   QString::fromUtf8(erro.what()));
        return -1;
    }
}

void ImportacaoPathFind::importaLinhas(Importacao& importacao, const QStringList& linhas) {
    // A file without lines has no header either.
    const QString primeira = linhas.isEmpty() ? QString() : linhas.first();
    if (primeira.size() != TamanhoPrimeiroCabecalhoPathFind) {
        mostraInformacao(
            QStringLiteral("Não foi possível importar o arquivo!\nO arquivo selecionado não é válido. "
                           "Cabeçalho com tamanho diferente de 90"));
        Abort();
    }
    if (!ehCabecalhoPathFind(primeira)) {
        mostraInformacao(
            QStringLiteral("Não foi possível importar o arquivo!\nO arquivo selecionado não é um "
                           "arquivo de retorno. Cabeçalho não inicia como HEADER"));
        Abort();
    }
    importacao.primeiraRotaId.reset();

    // The checks of every detail's order from one read; a line that is not a detail is reported
    // where the loop below reaches it, as before.
    QList<double> pedidos;
    for (const QString& linha : linhas) {
        if (ehCabecalhoPathFind(linha) || ehPolylinePathFind(linha))
            continue;
        try {
            pedidos.append(leDetalhePathFind(linha, importacao.layout).pedido);
        } catch (const std::runtime_error&) {
        }
    }
    validacao_.carregaPedidos(pedidos, importacao.codigoEmpresa);

    for (int i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        try {
            if (ehCabecalhoPathFind(linha))
                iniciaRomaneio(importacao, linha);
            if (ehPolylinePathFind(linha)) {
                database_.execute(QStringLiteral("UPDATE NORAX_VEN.ROMANEIO\n"
                                                 "   SET POLYLINE_ROTEIRIZADOR = :POLYLINE\n"
                                                 " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"),
                                  {{QStringLiteral("POLYLINE"), linha.mid(PosicoesRotuloPolylinePathFind)},
                                   {QStringLiteral("SEQUENCIAL_ROMANEIO"), importacao.romaneio}});
            } else if (!ehCabecalhoPathFind(linha)) {
                importaDetalhe(importacao, linha);
            }
        } catch (const std::runtime_error& erro) {
            if (dynamic_cast<const db::DatabaseError*>(&erro))
                throw;
            throw std::runtime_error(
                QStringLiteral("Linha %1: %2").arg(i + 1).arg(QString::fromUtf8(erro.what())).toStdString());
        }
        progress_.step(i + 1);
    }
}

void ImportacaoPathFind::iniciaRomaneio(Importacao& importacao, const QString& linha) {
    LimpaClausulaIn(database_, ChaveImportacao::PedidosRomaneio);
    importacao.romaneio = ProximoSequencial(database_, SequenciaRomaneio);
    const CabecalhoPathFind cabecalho = leCabecalhoPathFind(linha);
    importacao.placa = cabecalho.placa;
    importacao.codigoVeiculo =
        validacao_.codigoVeiculo(importacao.romaneio, importacao.codigoEmpresa, cabecalho.placa);

    RomaneioImportado romaneio;
    romaneio.sequencialRomaneio = importacao.romaneio;
    romaneio.codigoEmpresa = importacao.codigoEmpresa;
    romaneio.codigoModalidadeFrete = importacao.fretePadrao;
    romaneio.kmFinal = cabecalho.distancia;
    romaneio.usuarioVisto = importacao.usuario;
    romaneio.codigoVeiculo = importacao.codigoVeiculo > 0 ? QVariant(importacao.codigoVeiculo) : QVariant();
    romaneio.valorPedagio = cabecalho.valorPedagio;
    insereRomaneio(database_, romaneio);
    InsereClausulaIn(database_, ChaveImportacao::Romaneios, importacao.romaneio);

    if (idTipoDespesaPedagio.toDouble() > 0 && cabecalho.valorPedagio > 0) {
        const double veiculo =
            validacao_.codigoVeiculo(importacao.romaneio, importacao.codigoEmpresa, cabecalho.placa);
        const QDate hoje = DataHoraServidor(database_).date();
        DespesaPedagio despesa(database_, validacao_, idTipoDespesaPedagio);
        despesa.lancaDespesaPedagio(cabecalho.placa, contadorInconsistencias_, importacao.romaneio, veiculo,
                                    importacao.codigoEmpresa, 0, cabecalho.distancia,
                                    cabecalho.quantidadeEntregas, cabecalho.valorPedagio, hoje, hoje);
    }
}

void ImportacaoPathFind::importaDetalhe(Importacao& importacao, const QString& linha) {
    const DetalhePathFind detalhe = leDetalhePathFind(linha, importacao.layout);
    const bool monitoramento = importacao.layout == LayoutDetalhePathFind::Monitoramento;
    if (monitoramento) {
        if (!importacao.primeiraRotaId)
            importacao.primeiraRotaId = detalhe.rotaId;
        importacao.ultimaRotaId = detalhe.rotaId;
    }

    if (validacao_.pedidoInconsistente(importacao.romaneio, detalhe.pedido, importacao.codigoEmpresa,
                                       importacao.placa)) {
        ++contadorInconsistencias_;
    } else if (importacao.codigoVeiculo <= 0) {
        // The route's "Veículo não cadastrado." is already listed.
        ++contadorInconsistencias_;
    } else if (monitoramento && detalhe.rotaId != *importacao.primeiraRotaId) {
        ++contadorInconsistencias_;
    } else if (!vinculaPedido(importacao, detalhe)) {
        ++contadorInconsistencias_;
    }
}

bool ImportacaoPathFind::vinculaPedido(Importacao& importacao, const DetalhePathFind& detalhe) {
    insereRetornoPedido(database_, importacao.idRetorno, importacao.codigoEmpresa, detalhe.placa,
                        detalhe.sequencia, detalhe.pedido);
    const db::Result pedido =
        database_.query(QStringLiteral("SELECT P.SEQUENCIAL_LOCAL_ENTREGA\n"
                                       "  FROM NORAX_VEN.PEDIDO P\n"
                                       " WHERE P.SEQUENCIAL_PEDIDO =:SEQUENCIAL_PEDIDO"),
                        {{QStringLiteral("SEQUENCIAL_PEDIDO"), detalhe.pedido}});
    const QVariant localEntrega =
        pedido.isEmpty() ? QVariant() : pedido.value(0, QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"));
    InsereClausulaIn(database_, ChaveImportacao::PedidosRomaneio, detalhe.pedido);

    db::Params params{{QStringLiteral("SEQUENCIAL_ROMANEIO"), importacao.romaneio},
                      {QStringLiteral("USUARIO_INCLUSAO_ROMANEIO"), importacao.usuario},
                      {QStringLiteral("DATA_INCLUSAO_ROMANEIO"), importacao.dataHora},
                      {QStringLiteral("SEQUENCIAL_PEDIDO"), detalhe.pedido},
                      {QStringLiteral("ROMANEIO_LIDO"), validacao_.romaneioLido(detalhe.pedido)}};
    QString rotaMonitoramento;
    if (importacao.layout == LayoutDetalhePathFind::Monitoramento) {
        rotaMonitoramento = QStringLiteral(",\n       ROTA_MONITORAMENTO_ID = :ROTA_MONITORAMENTO_ID,\n"
                                           "       ROTA_MONITORAMENTO_CODIGO = :ROTA_MONITORAMENTO_CODIGO,\n"
                                           "       ROTA_MONITORAMENTO_POI = :ROTA_MONITORAMENTO_POI");
        params.set(QStringLiteral("ROTA_MONITORAMENTO_ID"), *importacao.primeiraRotaId);
        params.set(QStringLiteral("ROTA_MONITORAMENTO_CODIGO"), detalhe.rotaCodigo);
        params.set(QStringLiteral("ROTA_MONITORAMENTO_POI"), detalhe.rotaPoi);
    }
    // Only the load's columns (and the monitoring route's, in that layout) are written.
    const qlonglong atualizados = database_.execute(
        QStringLiteral("UPDATE NORAX_VEN.PEDIDO\n"
                       "   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,\n"
                       "       USUARIO_INCLUSAO_ROMANEIO = :USUARIO_INCLUSAO_ROMANEIO,\n"
                       "       DATA_INCLUSAO_ROMANEIO = :DATA_INCLUSAO_ROMANEIO") +
            rotaMonitoramento + QStringLiteral("\n WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n") +
            ValidacaoPedidos::ComRomaneioLido,
        params);
    if (validacao_.pedidoVinculadoPorOutraImportacao(atualizados, importacao.romaneio, detalhe.pedido,
                                                     importacao.codigoEmpresa, importacao.placa))
        return false;
    validacao_.marcaVinculado(detalhe.pedido, importacao.romaneio);
    atualizaCoordenadas(importacao, detalhe, localEntrega);
    return true;
}

void ImportacaoPathFind::atualizaCoordenadas(Importacao& importacao, const DetalhePathFind& detalhe,
                                             const QVariant& localEntrega) {
    const QVariant atualizar = BuscaValor(
        database_, QStringLiteral("NORAX_VEN.PARAMETROS"), QStringLiteral("ATUALIZAR_COORDENADAS_CLIENTE"),
        QStringLiteral("CODIGO_EMPRESA"), QString(), importacao.codigoEmpresa);
    if (atualizar.isNull() || atualizar.toDouble() != 1)
        return;
    // The file's text as it is; the database reads it as a number, an empty one as null.
    const db::Params coordenadas{{QStringLiteral("LATITUDE"), detalhe.latitude},
                                 {QStringLiteral("LONGITUDE"), detalhe.longitude}};
    db::Params params = coordenadas;
    if (!localEntrega.isNull() && localEntrega.toDouble() > 0) {
        params.set(QStringLiteral("CHAVE"), localEntrega);
        database_.execute(QStringLiteral("UPDATE NORAX_FIN.LOCAL_ENTREGA\n"
                                         "   SET LATITUDE = CAST(NULLIF(:LATITUDE, '') AS numeric),\n"
                                         "       LONGITUDE = CAST(NULLIF(:LONGITUDE, '') AS numeric)\n"
                                         " WHERE SEQUENCIAL_LOCAL_ENTREGA = :CHAVE"),
                          params);
    } else {
        params.set(QStringLiteral("CHAVE"), detalhe.codigoCliente);
        database_.execute(QStringLiteral("UPDATE NORAX_FIN.CLIENTE\n"
                                         "   SET LATITUDE = CAST(NULLIF(:LATITUDE, '') AS numeric),\n"
                                         "       LONGITUDE = CAST(NULLIF(:LONGITUDE, '') AS numeric)\n"
                                         " WHERE CODIGO_CLIENTE = :CHAVE"),
                          params);
    }
}
