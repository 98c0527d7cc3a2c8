/*
 * Checks and runs the "retornos" and "carga-inicial" commands, printing results on standard output
 * and returning an exit code. The caller asks ehComandoRetornosCarga whether the words belong
 * here, then validaRetornosCarga for a complaint, and then calls executaRetornosCarga, which
 * indexes the words without checking them again. From there a command goes to a routine for one
 * return, for one load's cross-docking mark, or for the initial load files. These routines share
 * the ContextoComando, whose parameter row supplies the layout and the cross-docking setting.
 * Refusals are reported as messages and give 1.
 */
#include "comandos_retornos_carga.h"

#include "comandos_monitoramento.h"

#include "console/arquivo_retorno.h"
#include "console/desfazer_roteirizacao.h"
#include "console/roteirizados_detalhes.h"
#include "export/carga_inicial.h"
#include "export/layout_roteirizador.h"
#include "host/database_helpers.h"
#include "mapa/base_mapa.h"
#include "mapa/cena_mapa.h"
#include "mapa/geojson_rota.h"
#include "mapa/imagem_rota.h"
#include "platform/grid/grid_model.h"
#include "platform/user_interaction.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <cstdio>

const char* const usoRetornosCargaInicial =
    "  retornos detalhes ID                        os romaneios e pedidos do retorno\n"
    "  retornos desfazer ID                        desfaz o retorno (saída 1 quando recusado)\n"
    "  retornos arquivo ID --saida CAMINHO         grava o arquivo de retorno armazenado\n"
    "  retornos rota ID [--romaneio N] --saida CAMINHO.geojson|CAMINHO.png\n"
    "                                              o mapa dos romaneios do retorno (ou de um)\n"
    "  retornos cross-docking ROMANEIO marcar|desmarcar\n"
    "                                              a marca \"Cross Docking\" de um romaneio roteirizado\n"
    "  carga-inicial produtos (--todos | --codigos F[/G][,...])\n"
    "                                              famílias F (ou só o grupo G da família F)\n"
    "  carga-inicial veiculos (--todos | --codigos N[,N...])\n"
    "                                              (layout 4: \"Enviar\" desses veículos à Ravex)\n"
    "  carga-inicial clientes [--de D] [--ate D]   clientes com pedidos no período (padrão: 360 dias)\n"
    "                                              imprimem os arquivos gerados\n";

namespace {

const QString retornos = QStringLiteral("retornos");
const QString cargaInicial = QStringLiteral("carga-inicial");

// Flushed line by line, so a program reading the pipe sees a result before the next step starts.
void imprime(const QString& linha) {
    std::fputs(linha.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The file of each writer, as its progress announces it.
class ArquivosGerados : public Progress {
public:
    explicit ArquivosGerados(Progress& progresso) : progresso_(progresso) {}
    void start(const QString& caption, int total) override {
        // The file name is read out of the caption: "Gerando arquivo /tmp/a.txt..." records
        // "/tmp/a.txt", and a caption of another shape is just passed on. The pattern must follow
        // the writers' wording; if that changes, the files are still written but
        // comandoCargaInicial prints none of them.
        static const QRegularExpression gerando(QStringLiteral("^Gerando arquivo (.+)\\.\\.\\.$"));
        const QRegularExpressionMatch m = gerando.match(caption);
        if (m.hasMatch())
            arquivos << m.captured(1);
        progresso_.start(caption, total);
    }
    void step(int position) override { progresso_.step(position); }
    void finish() override { progresso_.finish(); }

    QStringList arquivos;

private:
    Progress& progresso_;
};

int layoutDe(const ContextoComando& c) {
    // Without a parameter row the layout is 0, which comandoCargaInicial refuses for all three
    // kinds of load.
    return c.parametros.isEmpty() ? 0
                                  : c.parametros.value(0, QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt();
}

QString nomeDoLayout(int codigo) {
    // An unknown code gives a null layout, which still gets a readable name because this text goes
    // into a refusal message.
    const LayoutRoteirizador* layout = layoutRoteirizador(codigo);
    return layout ? QStringLiteral("%1 (%2)").arg(codigo).arg(layout->legenda())
                  : QStringLiteral("%1 (nenhum roteirizador)").arg(codigo);
}

// The return of the company, or an empty result.
db::Result retornoDaEmpresa(const ContextoComando& c, double id) {
    // Filtering by company makes another company's return look like one that does not exist. The
    // callers rely on this as their ownership check.
    return c.database.query(
        QStringLiteral("SELECT id_retorno_roteirizador, nome_arquivo, arquivo, inconsistencias "
                       "  FROM norax_ven.retorno_roteirizador "
                       " WHERE id_retorno_roteirizador = :id AND codigo_empresa = :empresa"),
        {{QStringLiteral("id"), id}, {QStringLiteral("empresa"), c.empresa}});
}

int detalhesRetorno(const ContextoComando& c, double id) {
    // Prints the join of two grids as a tab-separated table: one line per order, with the columns
    // of its load repeated in front. A load with 2 orders and one with 3 give 5 lines below the
    // heading; a load without orders gives none.
    const int layout = layoutDe(c);
    const bool ravex = layout == 4;
    const bool cross = !c.parametros.isEmpty() &&
                       c.parametros.value(0, QStringLiteral("ROTEIRIZACAO_CROSSDOCKING")).toInt() == 1;
    GridModel romaneios;
    romaneios.setColumns(detalhes::colunasRomaneios(ravex, cross));
    const db::Result linhasRomaneios = detalhes::abreRomaneios(c.database, id);
    romaneios.setRows(linhasRomaneios);
    GridModel pedidos;
    pedidos.setColumns(detalhes::colunasPedidos(ravex));
    pedidos.setRows(detalhes::abrePedidos(c.database, id));

    // The visible columns depend on the layout and the cross-docking setting. Heading and rows are
    // built from the same two index lists, which keeps the cells under their captions.
    const auto visiveis = [](const GridModel& modelo) {
        QList<int> colunas;
        for (int i = 0; i < modelo.columns().size(); ++i)
            if (modelo.columns()[i].visible)
                colunas << i;
        return colunas;
    };
    const QList<int> colunasRomaneio = visiveis(romaneios);
    const QList<int> colunasPedido = visiveis(pedidos);
    QStringList cabecalho;
    for (int i : colunasRomaneio)
        cabecalho << romaneios.columns()[i].caption;
    for (int i : colunasPedido)
        cabecalho << pedidos.columns()[i].caption;
    imprime(cabecalho.join(u'\t'));

    const auto texto = [](const GridModel& modelo, int row, int column) {
        // The grid's check box shows as 1 or 0.
        if (modelo.columns()[column].checkBox)
            return QString::number(modelo.cellValue(row, column).toInt());
        // Tabs separate cells and line feeds separate rows, so either one inside a value would
        // shift the table.
        return modelo.displayText(row, column).replace(u'\t', u' ').replace(u'\n', u' ');
    };
    const QString romaneioField = QStringLiteral("SEQUENCIAL_ROMANEIO");
    for (int r = 0; r < romaneios.rowCount(); ++r) {
        // The grid starts its check boxes unticked; here they show the load's mark.
        romaneios.setValue(r, QStringLiteral("CROSS_DOCKING"),
                           linhasRomaneios.value(r, QStringLiteral("CROSS_DOCKING")));
        // Matches orders to loads by a full scan, so the lines follow the order of the loads first
        // and of the orders within each load second.
        for (int p = 0; p < pedidos.rowCount(); ++p) {
            if (pedidos.value(p, romaneioField).toDouble() != romaneios.value(r, romaneioField).toDouble())
                continue;
            QStringList valores;
            for (int i : colunasRomaneio)
                valores << texto(romaneios, r, i);
            for (int i : colunasPedido)
                valores << texto(pedidos, p, i);
            imprime(valores.join(u'\t'));
        }
    }
    return 0;
}

int desfazRetorno(const ContextoComando& c, double id) {
    // The layout may be unknown here, so a general caption stands in for its legend.
    const LayoutRoteirizador* layout = layoutRoteirizador(layoutDe(c));
    DesfazerRoteirizacao desfazer(c.database,
                                  layout ? layout->legenda() : QStringLiteral("Integração Roteirização"),
                                  [&c](double numero) { return !retornoDaEmpresa(c, numero).isEmpty(); });
    // Only Desfeito counts as success; whatever else desfaz() answers leads to the exit code 1
    // below.
    if (desfazer.desfaz(id, layoutDe(c)) == DesfazerRoteirizacao::Resultado::Desfeito)
        return 0;
    // Where the console's list shows why.
    const db::Result retorno = retornoDaEmpresa(c, id);
    // The return is read after the attempt, so the text printed is what the row holds now. Nothing
    // is printed when the row is gone or the column is null.
    if (!retorno.isEmpty() && !retorno.value(0, QStringLiteral("INCONSISTENCIAS")).isNull())
        imprime(retorno.value(0, QStringLiteral("INCONSISTENCIAS")).toString());
    return 1;
}

int arquivoRetorno(const ContextoComando& c, double id, const QString& saida) {
    const db::Result retorno = retornoDaEmpresa(c, id);
    // comandoRetornos has already found the return, so a null here means that the row has no
    // stored file.
    const QVariant arquivo = retorno.value(0, QStringLiteral("ARQUIVO"));
    if (arquivo.isNull()) {
        mostraErro(QStringLiteral("O retorno %1 não tem arquivo armazenado.").arg(qlonglong(id)));
        return 1;
    }
    gravaArquivoRetorno(saida, arquivo.toByteArray());
    imprime(QFileInfo(saida).absoluteFilePath());
    return 0;
}

bool ehGeojson(const QString& caminho) {
    return caminho.endsWith(QStringLiteral(".geojson"), Qt::CaseInsensitive);
}

// The return's loads (or one) as GeoJSON or as the picture the route details window draws.
int rotaRetorno(const ContextoComando& c, double id, double romaneio, const QString& saida) {
    // A `romaneio` of 0 stands for the whole return. It comes from a missing --romaneio, whose
    // null string converts to 0; a 0 typed by the user is refused by validaRetornosCarga. The same
    // test picks the message when no scene is found.
    const std::vector<CenaRomaneio> cenas = carregaCenasRetorno(c.database, id, romaneio);
    if (cenas.empty()) {
        if (romaneio != 0)
            mostraErro(QStringLiteral("O romaneio %1 não é do retorno %2.")
                           .arg(qlonglong(romaneio))
                           .arg(qlonglong(id)));
        else
            mostraErro(QStringLiteral("O retorno %1 não tem romaneios.").arg(qlonglong(id)));
        return 1;
    }
    // Stops that cannot be placed and unreadable polylines are reported as warnings, and the map
    // is still written with what remains.
    for (const CenaRomaneio& cena : cenas) {
        for (const ParadaMapa* p : cena.paradasForaDoMapa())
            mostraAviso(QStringLiteral("Romaneio %1, parada %2 (pedido %3): %4.")
                            .arg(qlonglong(cena.romaneio))
                            .arg(p->sequencia)
                            .arg(qlonglong(p->pedido))
                            .arg(p->motivo));
        if (!cena.avisoPolyline.isEmpty())
            mostraAviso(QStringLiteral("Romaneio %1: polyline ilegível (%2); caminho em linha reta.")
                            .arg(qlonglong(cena.romaneio))
                            .arg(cena.avisoPolyline));
    }
    bool gravou = false;
    if (ehGeojson(saida)) {
        // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed
        // write leaves an earlier file as it was. The && chain skips commit() when opening or
        // writing fails.
        QSaveFile arquivo(saida);
        gravou =
            arquivo.open(QIODevice::WriteOnly) && arquivo.write(geojsonRota(cenas)) >= 0 && arquivo.commit();
    } else {
        // The format is given explicitly, so it does not depend on how the file name is spelled.
        gravou = imagemRota(cenas, BaseMapa::padrao()).save(saida, "PNG");
    }
    if (!gravou) {
        mostraErro(QStringLiteral("Não foi possível gravar %1.").arg(saida));
        return 1;
    }
    imprime(QFileInfo(saida).absoluteFilePath());
    return 0;
}

// The check box "Cross Docking" of a load in the details of its return.
int crossDockingRomaneio(const ContextoComando& c, double romaneio, bool marcar) {
    // A missing parameter row counts as a company without cross-docking.
    if (c.parametros.isEmpty() ||
        c.parametros.value(0, QStringLiteral("ROTEIRIZACAO_CROSSDOCKING")).toInt() != 1) {
        mostraErro(QStringLiteral("A empresa %1 não trabalha com cross-docking.").arg(qlonglong(c.empresa)));
        return 1;
    }
    // The load must belong to the company and hold at least one order that came in through a
    // return. EXISTS keeps the answer to one row per load, however many such orders there are.
    const db::Result roteirizado = c.database.query(
        QStringLiteral(
            "SELECT 1 FROM norax_ven.romaneio r"
            " WHERE r.sequencial_romaneio = :romaneio AND r.codigo_empresa = :empresa"
            "   AND EXISTS (SELECT 1 FROM norax_ven.retorno_roteirizador_pedido rp"
            "                 JOIN norax_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido"
            "                WHERE p.sequencial_romaneio = r.sequencial_romaneio)"),
        {{QStringLiteral("romaneio"), romaneio}, {QStringLiteral("empresa"), c.empresa}});
    if (roteirizado.isEmpty()) {
        mostraErro(QStringLiteral("O romaneio %1 não é um romaneio roteirizado da empresa %2.")
                       .arg(qlonglong(romaneio))
                       .arg(qlonglong(c.empresa)));
        return 1;
    }
    const auto resultado = marcar ? detalhes::marcaCrossDocking(c.database, romaneio)
                                  : detalhes::desmarcaCrossDocking(c.database, romaneio);
    // Two outcomes are refusals, each with its own message and exit code 1; the rest fall through
    // to 0.
    if (resultado == detalhes::ResultadoCrossDocking::CarregamentoIniciado) {
        mostraAviso(detalhes::mensagemCarregamentoIniciado);
        return 1;
    }
    if (resultado == detalhes::ResultadoCrossDocking::SemSequencia) {
        mostraAviso(detalhes::mensagemSemSequencia(romaneio));
        return 1;
    }
    return 0;
}

int comandoRetornos(const ContextoComando& c, const OpcoesRetornosCarga& o) {
    // Handled first because its third word is the number of a load, while for the other actions it
    // is the number of a return, which is looked up below.
    if (o.posicionais[1] == QStringLiteral("cross-docking"))
        return crossDockingRomaneio(c, o.posicionais[2].toDouble(),
                                    o.posicionais[3] == QStringLiteral("marcar"));
    const double id = o.posicionais[2].toDouble();
    // One check for the four actions that follow, so an ID from another company stops here before
    // anything is undone or written.
    if (retornoDaEmpresa(c, id).isEmpty()) {
        mostraErro(QStringLiteral("O retorno %1 não existe na empresa %2.")
                       .arg(o.posicionais[2])
                       .arg(qlonglong(c.empresa)));
        return 1;
    }
    const QString acao = o.posicionais[1];
    if (acao == QStringLiteral("detalhes"))
        return detalhesRetorno(c, id);
    if (acao == QStringLiteral("desfazer"))
        return desfazRetorno(c, id);
    if (acao == QStringLiteral("rota"))
        return rotaRetorno(c, id, o.romaneio.toDouble(), o.saida);
    // After validation "arquivo" is the one action left, so it needs no test of its own.
    return arquivoRetorno(c, id, o.saida);
}

// Ticks the rows whose key is among the codes; false, after saying which, when a code is not listed.
bool marcaCodigos(db::Result& linhas, const OpcoesRetornosCarga& o,
                  const std::function<bool(const db::Result&, int, const QString&)>& corresponde,
                  const QString& lista) {
    // Collects the codes that no row has matched yet. Being a set, it names a repeated code once
    // in the message.
    QSet<QString> faltam;
    if (o.codigos)
        faltam = QSet<QString>(o.codigos->begin(), o.codigos->end());
    for (int r = 0; r < linhas.rowCount(); ++r) {
        bool marca = o.todos;
        if (o.codigos) {
            // The loop goes on after a match because codes can overlap. With "10" and "10/2", the
            // row of family 10, group 2 has to cross both off; stopping at "10" could leave "10/2"
            // reported as not listed.
            for (const QString& codigo : *o.codigos) {
                if (corresponde(linhas, r, codigo)) {
                    marca = true;
                    faltam.remove(codigo);
                }
            }
        }
        // Written for unmatched rows as well, so a tick already in the list does not survive.
        linhas.setValue(r, QStringLiteral("SELECIONADO"), marca ? 1 : 0);
    }
    if (faltam.isEmpty())
        return true;
    QStringList lista_(faltam.begin(), faltam.end());
    lista_.sort();
    mostraErro(
        QStringLiteral("Código(s) fora da lista de %1: %2.").arg(lista, lista_.join(QStringLiteral(", "))));
    return false;
}

int comandoCargaInicial(const ContextoComando& c, const OpcoesRetornosCarga& o) {
    const QString tipo = o.posicionais[1];
    // Layout 3 has the three kinds of load, layout 4 vehicles alone, and layout 5 products and
    // customers. Another number, including the 0 of a missing parameter row, is refused before a
    // list is opened.
    const int layout = layoutDe(c);
    // The pages the console shows for the layout.
    const bool existe =
        tipo == QStringLiteral("veiculos") ? (layout == 3 || layout == 4) : (layout == 3 || layout == 5);
    if (!existe) {
        mostraErro(
            QStringLiteral("A carga inicial de %1 não existe no layout %2.").arg(tipo, nomeDoLayout(layout)));
        return 1;
    }
    // Sits between the generator and the caller's progress: captions still reach the terminal, and
    // the file names found in them are kept for printing at the end.
    ArquivosGerados progresso(c.progresso);
    carga_inicial::CargaInicial carga(c.database, progresso, c.parametros);
    bool gerou = false;
    if (tipo == QStringLiteral("produtos")) {
        db::Result grupos = carga_inicial::abreProdutos(c.database);
        // "12/3" matches family 12 with group 3, while "12" matches family 12 with whatever group.
        // The comparison is numeric, so "012" finds family 12 too. Reading partes[0] and partes[1]
        // relies on the pattern checked in validaRetornosCarga.
        const auto corresponde = [](const db::Result& l, int r, const QString& codigo) {
            const QStringList partes = codigo.split(u'/');
            return l.value(r, QStringLiteral("CODIGO_FAMILIA")).toLongLong() == partes[0].toLongLong() &&
                   (partes.size() == 1 ||
                    l.value(r, QStringLiteral("CODIGO_GRUPO")).toLongLong() == partes[1].toLongLong());
        };
        if (!marcaCodigos(grupos, o, corresponde, QStringLiteral("famílias e grupos ativos")))
            return 1;
        // Asked after the codes are checked, so a mistyped code is reported before the question. A
        // "no" ends with code 1 and no file generated.
        if (!confirma(carga_inicial::perguntaCargaProdutos))
            return 1;
        gerou = carga.geraCargaProdutos(grupos);
    } else if (tipo == QStringLiteral("veiculos")) {
        db::Result veiculos = carga_inicial::abreVeiculos(c.database);
        const auto corresponde = [](const db::Result& l, int r, const QString& codigo) {
            return l.value(r, QStringLiteral("CODIGO")).toLongLong() == codigo.toLongLong();
        };
        if (!marcaCodigos(veiculos, o, corresponde, QStringLiteral("veículos ativos")))
            return 1;
        if (!confirma(carga_inicial::perguntaCargaVeiculos))
            return 1;
        // The generator hands the vehicle codes to this callback, and `envio` carries the exit
        // code back out of it. It stays 0 if the callback is not called, so the result then rests
        // on geraCargaVeiculos alone. The callback has to be in place before that call.
        int envio = 0;
        carga.enviaVeiculosRavex = [&c, &envio](const QList<double>& codigos) {
            envio = enviaVeiculosRavexTerminal(c.database, c.empresa, codigos);
        };
        gerou = carga.geraCargaVeiculos(veiculos) && envio == 0;
    } else {
        // "Today" is the database server's date, not the workstation's. Each bound has its own
        // default: with --ate alone, the period still starts 360 days before today, not 360 days
        // before the given end.
        const QDate hoje = DataHoraServidor(c.database).date();
        gerou = carga.geraCargaClientes(carga_inicial::consultaClientes(
            c.empresa, o.de.value_or(hoje.addDays(-360)), o.ate.value_or(hoje)));
    }
    // A name is recorded when its writer starts, so a file that was announced but not created is
    // skipped. The list is printed even after a failure, to show what is there.
    for (const QString& arquivo : std::as_const(progresso.arquivos))
        if (QFileInfo::exists(arquivo))
            imprime(arquivo);
    // An error shown to the user during the run gives 1 even when the generator reported success.
    return gerou && !c.interacao.houveErro ? 0 : 1;
}

} // namespace

bool ehComandoRetornosCarga(const QStringList& posicionais) {
    // A bare "retornos" is not claimed here, as it lacks an action word. A bare "carga-inicial" is
    // claimed, and validaRetornosCarga then asks for the missing kind.
    return (posicionais.value(0) == retornos && posicionais.size() > 1) ||
           posicionais.value(0) == cargaInicial;
}

QString validaRetornosCarga(const OpcoesRetornosCarga& o) {
    // value() yields an empty string past the end, so short commands can be tested before their
    // size is known. The p[n] accesses come after a size test in the same condition or in an
    // earlier branch.
    const QStringList& p = o.posicionais;
    if (p.value(0) == retornos) {
        static const QStringList acoes{QStringLiteral("detalhes"), QStringLiteral("desfazer"),
                                       QStringLiteral("arquivo"), QStringLiteral("rota")};
        bool ok = false;
        if (p.value(1) == QStringLiteral("cross-docking")) {
            static const QStringList marcas{QStringLiteral("marcar"), QStringLiteral("desmarcar")};
            // The order of the tests matters: the size guards p[2] and p[3], and toLongLong sets
            // `ok` before `ok` is read. Text that is not a number converts to 0 and is refused
            // like 0 or a negative number.
            if (p.size() != 4 || p[2].toLongLong(&ok) <= 0 || !ok || !marcas.contains(p[3]))
                return QStringLiteral(
                    "retornos cross-docking: use o número do romaneio e marcar ou desmarcar");
        } else if (p.size() != 3 || !acoes.contains(p[1])) {
            return QStringLiteral(
                "retornos: use detalhes, desfazer, arquivo ou rota seguido do número do retorno");
        } else if (p[2].toLongLong(&ok) <= 0 || !ok) {
            return QStringLiteral("retornos: número de retorno inválido \"%1\"").arg(p[2]);
        }
        if (o.todos || o.codigos)
            return QStringLiteral("--todos e --codigos valem só para carga-inicial");
        // The route needs --saida. For the other actions, the != below refuses both mismatches:
        // "arquivo" without a path (true != false) and "detalhes" with one (false != true).
        if (p[1] == QStringLiteral("rota")) {
            if (o.saida.isEmpty())
                return QStringLiteral("retornos rota: falta --saida CAMINHO.geojson ou CAMINHO.png");
        } else if ((p[1] == QStringLiteral("arquivo")) != !o.saida.isEmpty()) {
            return QStringLiteral("--saida CAMINHO vale só para (e é obrigatório em) retornos arquivo");
        }
        // A null string means that the option was not given. An empty but given --romaneio is not
        // null, so it reaches the number check and is refused there.
        if (!o.romaneio.isNull()) {
            if (p[1] != QStringLiteral("rota"))
                return QStringLiteral("--romaneio vale só para retornos rota (e monitoramento)");
            if (o.romaneio.toLongLong(&ok) <= 0 || !ok)
                return QStringLiteral("--romaneio: número de romaneio inválido \"%1\"").arg(o.romaneio);
        }
        // rotaRetorno writes a PNG for whatever is not .geojson, so other endings are turned away
        // here. Both tests ignore case: "mapa.PNG" passes.
        if (p[1] == QStringLiteral("rota") && !ehGeojson(o.saida) &&
            !o.saida.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            return QStringLiteral("retornos rota: --saida termina em .geojson ou .png");
        return {};
    }
    static const QStringList tipos{QStringLiteral("produtos"), QStringLiteral("veiculos"),
                                   QStringLiteral("clientes")};
    if (p.size() != 2 || !tipos.contains(p[1]))
        return QStringLiteral("carga-inicial: diga produtos, veiculos ou clientes");
    if (!o.saida.isEmpty())
        return QStringLiteral("--saida vale só para retornos arquivo");
    // Customers are chosen by period and not from a list, so they leave before the selection
    // options are required.
    if (p[1] == QStringLiteral("clientes")) {
        if (o.todos || o.codigos)
            return QStringLiteral("carga-inicial clientes: o período vem de --de e --ate");
        return {};
    }
    // Exactly one of the two must be given: both (true == true) and neither (false == false) are
    // refused.
    if (o.todos == o.codigos.has_value())
        return QStringLiteral("carga-inicial %1: use --todos ou --codigos").arg(p[1]);
    // Products take a family with an optional group, so "12" and "12/3" fit but "12/" does not.
    // Vehicles take digits alone.
    const QRegularExpression formato(p[1] == QStringLiteral("produtos") ? QStringLiteral("^[0-9]+(/[0-9]+)?$")
                                                                        : QStringLiteral("^[0-9]+$"));
    for (const QString& codigo : *o.codigos)
        if (!formato.match(codigo).hasMatch())
            return QStringLiteral("--codigos: código inválido \"%1\"").arg(codigo);
    return {};
}

int executaRetornosCarga(const ContextoComando& contexto, const OpcoesRetornosCarga& opcoes) {
    // Expects words that passed validaRetornosCarga: what is not "retornos" is run as an initial
    // load.
    return opcoes.posicionais[0] == retornos ? comandoRetornos(contexto, opcoes)
                                             : comandoCargaInicial(contexto, opcoes);
}
