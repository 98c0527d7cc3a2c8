// The console's actions from the command line, for scheduled and scripted runs: the same logic the
// windows run, answering the confirmations itself and printing every message the console would show.
#include "comandos_monitoramento.h"
#include "comandos_retornos_carga.h"
#include "comandos_viagem.h"
#include "consulta_sefaz_comando.h"
#include "terminal_interaction.h"

#include "console/pedidos_grid_columns.h"
#include "console/pedidos_queries.h"
#include "export/exportacao_remessa.h"
#include "export/layout_roteirizador.h"
#include "host/database_helpers.h"
#include "import/simulacao_listas.h"
#include "import/simulacao_retorno.h"
#include "importar_retorno.h"
#include "monitoring/escolha_servico.h"
#include "platform/database.h"
#include "platform/format_settings.h"
#include "platform/grid/grid_model.h"
#include "platform/silent_abort.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Scripts depend on these numbers, which the usage text also lists. UsoIncorreto covers bad
// arguments and also a missing or unwanted file, which is known only once the company's layout has
// been read.
enum ExitCode { Feito = 0, Falhou = 1, UsoIncorreto = 2, ImportacaoRecusada = 3 };

const char* const usage =
    "uso: roteirizacao [--banco CONNINFO] --empresa N [--de DD/MM/AAAA] [--ate DD/MM/AAAA] COMANDO [opções]\n"
    "\n"
    "  pedidos pendentes|inconsistentes|enviados   a lista que o console mostra para a empresa e o período\n"
    "  exportar (--todos | --pedidos N[,N...]) [--reenviar]\n"
    "                                              marca esses pedidos (\"--reenviar\": na lista de "
    "enviados)\n"
    "                                              e executa \"&Gerar\" para o layout da empresa\n"
    "  enviar (--todos | --pedidos N[,N...])       layout 4 (Ravex 2.0): \"Enviar\" desses pedidos "
    "pendentes\n"
    "  importar [--arquivo CAMINHO]                executa \"&Processar Retorno\": com esse arquivo "
    "(PathFind,\n"
    "                                              Roadnet) ou, sem arquivo, com as rotas do período no\n"
    "                                              serviço Visilog ou as rotas calculadas pela Ravex\n"
    "  importar --simular [--arquivo CAMINHO]      \"Simular\": a mesma importação desfeita no fim; "
    "lista\n"
    "                                              os romaneios, os pedidos e os recusados que ela "
    "criaria\n"
    "  retornos                                    a lista \"Roteirizados\"\n";

const char* const rodapeUso =
    "\n"
    "  --banco: string de conexão da libpq; sem ela valem as variáveis PG* do ambiente.\n"
    "  Saída: 0 concluído; 1 a ação terminou com erro; 2 uso incorreto; 3 importação recusada por\n"
    "  inconsistências.\n";

// The caller picks the stream: standard output when help was asked for, standard error when it
// follows a mistake, so that lists on standard output stay free of it.
void imprimeUso(FILE* saida) {
    std::fputs(usage, saida);
    std::fputs(usoRetornosCargaInicial, saida);
    std::fputs(usoMonitoramento, saida);
    std::fputs(rodapeUso, saida);
}

// The command line as read, before the database is touched. The checks tell an option that was not
// given from one that was by a null string or an empty optional, so a new field needs a state for
// "not given" too.
struct Opcoes {
    QString banco;
    std::optional<double> empresa;
    std::optional<QDate> de, ate;
    QStringList posicionais;
    bool todos = false;
    bool reenviar = false;
    bool simular = false;
    std::optional<QList<double>> pedidos;
    QString arquivo;
    QString romaneio, retorno; // monitoramento
    OpcoesRetornosCarga retornosCarga;
};

// Not derived from std::exception: main catches it by this type around leOpcoes alone, so throwing
// it later, while a command runs, would escape the handlers there.
struct ErroDeUso {
    QString texto;
};

// Takes the text after "=" when there was one, else the next argument. In the second case it
// advances the caller's index, so the loop in leOpcoes does not read the value again as a command
// word. That next argument is taken as it stands, even if it begins with a dash.
QString valorDe(const QStringList& args, int& i, const QString& nome, const QString& inline_) {
    if (!inline_.isNull())
        return inline_;
    if (i + 1 >= args.size())
        throw ErroDeUso{QStringLiteral("falta o valor de %1").arg(nome)};
    return args[++i];
}

// Besides being a date the parser accepts, the text must have ten characters once trimmed, so a
// short form such as D/M/AAAA, with eight, is refused.
QDate data(const QString& texto, const QString& nome) {
    const auto lida = formato::lerData(texto);
    if (!lida || texto.trimmed().size() != 10)
        throw ErroDeUso{QStringLiteral("%1: data inválida \"%2\" (use DD/MM/AAAA)").arg(nome, texto)};
    return *lida;
}

// Works in two passes: the loop collects options and command words in whatever order they come,
// then the checks below compare them with the command. Every refusal is thrown as ErroDeUso before
// a connection is opened. A repeated option keeps its last value.
Opcoes leOpcoes(const QStringList& args) {
    Opcoes o;
    for (int i = 1; i < args.size(); ++i) {
        QString arg = args[i];
        QString inline_;
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(u'=')) {
            // Cuts at the first "=" only, which a connection string needs: "--banco=host=a
            // dbname=b" gives the option "--banco" and the value "host=a dbname=b".
            inline_ = arg.section(u'=', 1);
            arg = arg.section(u'=', 0, 0);
        }
        if (arg == QStringLiteral("--banco")) {
            o.banco = valorDe(args, i, arg, inline_);
        } else if (arg == QStringLiteral("--empresa")) {
            bool ok = false;
            const QString texto = valorDe(args, i, arg, inline_);
            const qlonglong codigo = texto.toLongLong(&ok);
            // Reading as an integer refuses "1.5", "abc" and 0 alike; the code becomes a double
            // only after that.
            if (!ok || codigo <= 0)
                throw ErroDeUso{QStringLiteral("--empresa: código inválido \"%1\"").arg(texto)};
            o.empresa = double(codigo);
        } else if (arg == QStringLiteral("--de")) {
            o.de = data(valorDe(args, i, arg, inline_), arg);
        } else if (arg == QStringLiteral("--ate")) {
            o.ate = data(valorDe(args, i, arg, inline_), arg);
        } else if (arg == QStringLiteral("--todos") && inline_.isNull()) {
            o.todos = true;
        } else if (arg == QStringLiteral("--reenviar") && inline_.isNull()) {
            o.reenviar = true;
        } else if (arg == QStringLiteral("--simular") && inline_.isNull()) {
            o.simular = true;
        } else if (arg == QStringLiteral("--pedidos")) {
            // Each part must be a positive integer, so "10, 20" passes because parts are trimmed,
            // while "10,,20" fails on its empty middle part.
            QList<double> numeros;
            for (const QString& parte : valorDe(args, i, arg, inline_).split(u',')) {
                bool ok = false;
                const qlonglong numero = parte.trimmed().toLongLong(&ok);
                if (!ok || numero <= 0)
                    throw ErroDeUso{QStringLiteral("--pedidos: número de pedido inválido \"%1\"").arg(parte)};
                numeros << double(numero);
            }
            o.pedidos = numeros;
        } else if (arg == QStringLiteral("--arquivo")) {
            o.arquivo = valorDe(args, i, arg, inline_);
        } else if (arg == QStringLiteral("--romaneio")) {
            o.romaneio = valorDe(args, i, arg, inline_);
        } else if (arg == QStringLiteral("--retorno")) {
            o.retorno = valorDe(args, i, arg, inline_);
        } else if (arg == QStringLiteral("--saida")) {
            o.retornosCarga.saida = valorDe(args, i, arg, inline_);
        } else if (arg == QStringLiteral("--codigos")) {
            o.retornosCarga.codigos = valorDe(args, i, arg, inline_).split(u',');
        } else if (arg.startsWith(u'-')) {
            // Reports the argument as typed, with any "=value" still attached. This test has to
            // stay after the known options, since it matches whatever begins with a dash.
            throw ErroDeUso{QStringLiteral("opção desconhecida %1").arg(args[i])};
        } else {
            o.posicionais << arg;
        }
    }
    if (!o.empresa)
        throw ErroDeUso{QStringLiteral("falta --empresa")};
    if (o.posicionais.isEmpty())
        throw ErroDeUso{QStringLiteral("falta o comando")};

    const QString comando = o.posicionais.first();
    // These commands have their own validation, so the options they share with the others are
    // copied into their structure first. Returning here matters: the checks further down would
    // refuse --saida, --codigos and --romaneio.
    if (ehComandoRetornosCarga(o.posicionais)) {
        o.retornosCarga.posicionais = o.posicionais;
        o.retornosCarga.todos = o.todos;
        o.retornosCarga.de = o.de;
        o.retornosCarga.ate = o.ate;
        o.retornosCarga.romaneio = o.romaneio;
        if (o.pedidos || o.reenviar || !o.arquivo.isNull())
            throw ErroDeUso{
                QStringLiteral("--pedidos, --reenviar e --arquivo não valem para %1").arg(comando)};
        const QString erro = validaRetornosCarga(o.retornosCarga);
        if (!erro.isEmpty())
            throw ErroDeUso{erro};
        return o;
    }
    // Also returns early, because --romaneio and --retorno are refused for the commands that
    // follow.
    if (comando == QStringLiteral("monitoramento")) {
        const QString erro = validaComandoViagem(o.posicionais, o.romaneio, o.retorno);
        if (!erro.isEmpty())
            throw ErroDeUso{erro};
        return o;
    }
    if (!o.romaneio.isNull() || !o.retorno.isNull())
        throw ErroDeUso{QStringLiteral("--romaneio e --retorno valem só para monitoramento")};
    if (!o.retornosCarga.saida.isNull() || o.retornosCarga.codigos)
        throw ErroDeUso{QStringLiteral("--saida e --codigos valem só para retornos e carga-inicial")};
    // From here on each option is tied to the commands that use it, so one given to the wrong
    // command is an error instead of being ignored.
    const bool exportar = comando == QStringLiteral("exportar");
    const bool enviar = comando == QStringLiteral("enviar");
    if ((o.todos || o.pedidos || o.reenviar) && !exportar && !enviar)
        throw ErroDeUso{QStringLiteral("--todos, --pedidos e --reenviar valem só para exportar e enviar")};
    if (o.reenviar && enviar)
        throw ErroDeUso{QStringLiteral("--reenviar vale só para exportar")};
    if (!o.arquivo.isNull() && comando != QStringLiteral("importar"))
        throw ErroDeUso{QStringLiteral("--arquivo vale só para importar")};
    if (o.simular && comando != QStringLiteral("importar"))
        throw ErroDeUso{QStringLiteral("--simular vale só para importar")};
    if (comando == QStringLiteral("pedidos")) {
        static const QStringList listas{QStringLiteral("pendentes"), QStringLiteral("inconsistentes"),
                                        QStringLiteral("enviados")};
        if (o.posicionais.size() != 2 || !listas.contains(o.posicionais[1]))
            throw ErroDeUso{QStringLiteral("pedidos: diga pendentes, inconsistentes ou enviados")};
    } else if (exportar) {
        if (o.posicionais.size() != 1 || o.todos == o.pedidos.has_value())
            throw ErroDeUso{QStringLiteral("exportar: use --todos ou --pedidos N[,N...]")};
    } else if (enviar) {
        if (o.posicionais.size() != 1 || o.todos == o.pedidos.has_value())
            throw ErroDeUso{QStringLiteral("enviar: use --todos ou --pedidos N[,N...]")};
    } else if (comando == QStringLiteral("importar")) {
        // Whether a file is needed depends on the company's layout.
        if (o.posicionais.size() != 1 || (!o.arquivo.isNull() && o.arquivo.isEmpty()))
            throw ErroDeUso{
                QStringLiteral("importar: use --arquivo CAMINHO (PathFind, Roadnet) ou nada (Visilog)")};
    } else if (comando == QStringLiteral("retornos")) {
        if (o.posicionais.size() != 1)
            throw ErroDeUso{QStringLiteral("retornos não tem argumentos")};
    } else {
        // Execucao::executa relies on this refusal: it treats a command it has not matched as
        // "importar".
        throw ErroDeUso{QStringLiteral("comando desconhecido \"%1\"").arg(comando)};
    }
    return o;
}

void imprime(const QString& linha) {
    std::fputs(linha.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// A list as its grid shows it: the visible captions, then one line per row.
void imprimeLista(const QList<GridColumn>& colunas, const db::Result& linhas) {
    // The model is used for its displayText, so values are formatted as in the grid rather than
    // printed raw.
    GridModel modelo;
    modelo.setColumns(colunas);
    modelo.setRows(linhas);
    QList<int> visiveis;
    QStringList cabecalho;
    for (int c = 0; c < colunas.size(); ++c) {
        // Check box columns are left out of the text even when the grid shows them.
        if (colunas[c].visible && !colunas[c].checkBox) {
            visiveis << c;
            cabecalho << colunas[c].caption;
        }
    }
    imprime(cabecalho.join(u'\t'));
    for (int r = 0; r < modelo.rowCount(); ++r) {
        // Tabs and line breaks inside a value become spaces, or they would add columns or lines to
        // the output.
        QStringList valores;
        for (int c : visiveis)
            valores << modelo.displayText(r, c).replace(u'\t', u' ').replace(u'\n', u' ');
        imprime(valores.join(u'\t'));
    }
    // Standard output is usually buffered when it goes to a pipe or file; flushing puts the list
    // out before messages that follow on standard error.
    std::fflush(stdout);
}

// For messages: the number with the router's caption, or a note that no router has that number.
QString nomeDoLayout(int codigo) {
    const LayoutRoteirizador* layout = layoutRoteirizador(codigo);
    return layout ? QStringLiteral("%1 (%2)").arg(codigo).arg(layout->legenda())
                  : QStringLiteral("%1 (nenhum roteirizador)").arg(codigo);
}

// One run of one command. executa opens the connection and fills the period and the parameters;
// the private commands read those members and must not be called before it. Each command returns
// the process exit code.
class Execucao {
public:
    // Dereferences the company without a test, which holds because leOpcoes throws when --empresa
    // is absent.
    Execucao(const Opcoes& opcoes, TerminalInteraction& interacao)
        : o_(opcoes), interacao_(interacao), empresa_(*opcoes.empresa) {}

    int executa() {
        // The order matters: connection, session settings, current company, then the permission
        // test, and only after that the command's own queries.
        database_.open(o_.banco);
        // The session as the host sets it up.
        database_.executeScript(QStringLiteral("call norax.set_nls_parameters()"));
        database_.execute(QStringLiteral("call norax.pkg_norax_set_empresa(:empresa)"),
                          {{QStringLiteral("empresa"), empresa_}});
        if (!empresaPermitida()) {
            mostraErro(QStringLiteral("A empresa %1 não está liberada para o usuário %2.")
                           .arg(qlonglong(empresa_))
                           .arg(UsuarioBanco(database_)));
            return Falhou;
        }
        // The default period counts from the database server's date, not this machine's. On 31
        // March it runs from 1 March to 31 March. Each end is replaced on its own, so giving --ate
        // alone leaves the start at 30 days before today.
        const QDate hoje = DataHoraServidor(database_).date();
        de_ = o_.de.value_or(hoje.addDays(-30));
        ate_ = o_.ate.value_or(hoje);
        // Loaded before any command is chosen, since layout() reads this row.
        parametros_ = consultas::abreParametros(database_, empresa_);

        const QString comando = o_.posicionais.first();
        // Tested before the plain "retornos" below: "retornos rota" begins with the same word and
        // would otherwise print the list of returns.
        if (ehComandoRetornosCarga(o_.posicionais))
            return executaRetornosCarga({database_, empresa_, parametros_, progresso_, interacao_},
                                        o_.retornosCarga);
        if (comando == QStringLiteral("pedidos"))
            return pedidos(o_.posicionais[1]);
        if (comando == QStringLiteral("retornos")) {
            imprimeLista(colunasRetorno(), consultas::abreRetornos(database_, empresa_, de_, ate_));
            return Feito;
        }
        // One number serves all the actions: the --romaneio value when given, else the --retorno
        // one. validaComandoViagem has already accepted the words and the numbers.
        if (comando == QStringLiteral("monitoramento"))
            return executaComandoViagem(database_, empresa_, o_.posicionais[1],
                                        (o_.romaneio.isNull() ? o_.retorno : o_.romaneio).toDouble());
        if (comando == QStringLiteral("exportar"))
            return exportar();
        if (comando == QStringLiteral("enviar"))
            return enviar();
        // What is left is "importar", as leOpcoes refuses unknown commands.
        return importar();
    }

private:
    // Looks for the company among those the console's own query returns on this connection.
    bool empresaPermitida() {
        const db::Result empresas = consultas::abreEmpresas(database_);
        for (int r = 0; r < empresas.rowCount(); ++r)
            if (empresas.value(r, QStringLiteral("CODIGO_EMPRESA")).toDouble() == empresa_)
                return true;
        return false;
    }

    // Gives 0 when the company has no parameters row.
    int layout() const {
        return parametros_.isEmpty()
                   ? 0
                   : parametros_.value(0, QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt();
    }

    // The last branch is "enviados"; leOpcoes lets no fourth name through.
    int pedidos(const QString& lista) {
        if (lista == QStringLiteral("pendentes"))
            imprimeLista(colunasPendentes(), consultas::abrePedidosPendentes(database_, empresa_, de_, ate_));
        else if (lista == QStringLiteral("inconsistentes"))
            imprimeLista(colunasInconsistentes(),
                         consultas::abrePedidosInconsistentes(database_, empresa_, de_, ate_));
        else
            imprimeLista(colunasEnviados(), consultas::abrePedidosEnviados(database_, empresa_, de_, ate_));
        return Feito;
    }

    // Reproduces ticking rows in the grid and pressing the button: load the list, set the ticks,
    // stop if a requested order is absent, run the registration check where it applies, then
    // generate the files.
    int exportar() {
        const LayoutRoteirizador* roteirizador = layoutRoteirizador(layout());
        if (!roteirizador || !roteirizador->exportacaoDisponivel()) {
            mostraErro(QStringLiteral("A exportação do layout %1 não está disponível na linha de comando.")
                           .arg(nomeDoLayout(layout())));
            return Falhou;
        }
        db::Result linhas = o_.reenviar ? consultas::abrePedidosEnviados(database_, empresa_, de_, ate_)
                                        : consultas::abrePedidosPendentes(database_, empresa_, de_, ate_);
        const QString selecionado = QStringLiteral("SELECIONADO");
        QSet<double> pedidos;
        if (o_.pedidos)
            pedidos = QSet<double>(o_.pedidos->begin(), o_.pedidos->end());
        QList<int> ordem;
        for (int r = 0; r < linhas.rowCount(); ++r) {
            const double pedido = linhas.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
            const bool marca = o_.todos || pedidos.remove(pedido);
            // Written for unticked rows too, so a value that came with the query does not survive.
            linhas.setValue(r, selecionado, marca ? 1 : 0);
            // Holds the index of each row, ticked or not, in list order; the tick alone carries
            // the selection.
            ordem << r;
        }
        // A nightly run with nothing to send has done its job, whatever the layout.
        if (ordem.isEmpty() && o_.todos) {
            mostraInformacao(
                QStringLiteral("Nenhum pedido %1 da empresa %2 no período de %3 a %4: nada a exportar.")
                    .arg(o_.reenviar ? QStringLiteral("enviado") : QStringLiteral("pendente"))
                    .arg(qlonglong(empresa_))
                    .arg(formato::data(de_), formato::data(ate_)));
            return Feito;
        }
        // Whatever is left was not in the list. One such order stops the whole export, before any
        // file is generated.
        if (!pedidos.isEmpty()) {
            QStringList faltam;
            for (double pedido : std::as_const(pedidos))
                faltam << QString::number(qlonglong(pedido));
            // The set has no fixed order, so sorting keeps the message stable. The sort is on
            // text: 10 comes before 9.
            faltam.sort();
            mostraErro(QStringLiteral("Pedido(s) fora da lista de %1 da empresa no período: %2.")
                           .arg(o_.reenviar ? QStringLiteral("enviados") : QStringLiteral("pendentes"),
                                faltam.join(QStringLiteral(", "))));
            return Falhou;
        }
        // Has to run before the exporter, because it may take ticks away in these same rows.
        // Orders sent again, and layouts that send through a service, skip it.
        if (!o_.reenviar && !roteirizador->console().enviaPorServico)
            executaConsultaClienteSefaz(database_, linhas, progresso_);
        ExportacaoRemessa exportacao(database_, progresso_, parametros_);
        const ListaPedidos lista{linhas, ordem};
        if (o_.reenviar)
            exportacao.reenviaArquivosRemessa(lista);
        else
            exportacao.geraArquivosRemessa(lista);
        // Paths are printed even when an error was reported, so the caller still learns which
        // files the exporter lists.
        for (const QString& arquivo : exportacao.arquivosGerados())
            imprime(arquivo);
        // The export calls hand back no result here; the outcome is read from the interaction
        // object, which is why it is shared with this class.
        return interacao_.houveErro ? Falhou : Feito;
    }

    int enviar() {
        if (layout() != 4) {
            mostraErro(
                QStringLiteral("\"enviar\" vale só para o layout 4 (Integração Pedidos Ravex 2.0); a empresa "
                               "usa o layout %1.")
                    .arg(nomeDoLayout(layout())));
            return Falhou;
        }
        return enviaPedidosRavexTerminal(
            database_, empresa_, consultas::abrePedidosPendentes(database_, empresa_, de_, ate_), o_.pedidos);
    }

    int importar() {
        // A simulation branches off before the confirmation.
        if (o_.simular)
            return simular();
        if (!confirma(QStringLiteral("Deseja Confirmar o Processo de Retorno?")))
            return Falhou;
        // Layout 4 must be taken out here, since importaRetorno answers Indisponivel for it.
        if (layout() == 4) {
            if (!o_.arquivo.isNull()) {
                mostraErro(QStringLiteral("A empresa usa o layout 4: as rotas vêm da Ravex, sem arquivo."));
                return Falhou;
            }
            return processaRetornoRavexTerminal(database_, empresa_);
        }
        const RetornoImportado r = importaRetorno(database_, progresso_, parametros_, empresa_, o_.arquivo,
                                                  formato::data(de_), formato::data(ate_));
        switch (r.situacao) {
        case RetornoImportado::Importado:
            // Converted to an integer first: QString::number on a double of 1234567 would give
            // "1.23457e+06".
            imprime(QString::number(qlonglong(r.idRetorno)));
            return Feito;
        case RetornoImportado::SemRotas:
            mostraAviso(QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!"));
            // A period without routes counts as done, so a scheduled run does not fail on a quiet
            // day.
            return Feito;
        case RetornoImportado::Recusado: {
            // The refused orders are turned into a result set so that imprimeLista can print them.
            // The values in each row must keep the order of the column names given to db::Result
            // below.
            QList<QVariantList> linhas;
            for (const Inconsistencia& i : r.recusados)
                linhas.append({i.sequencialPedido, i.placa, i.descricaoInconsistencia});
            GridColumn pedido{QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")};
            GridColumn placa{QStringLiteral("PLACA"), QStringLiteral("Placa")};
            GridColumn mensagem{QStringLiteral("MENSAGEM"), QStringLiteral("Mensagem")};
            imprimeLista({pedido, placa, mensagem},
                         db::Result({QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("PLACA"),
                                     QStringLiteral("MENSAGEM")},
                                    linhas));
            return ImportacaoRecusada;
        }
        case RetornoImportado::Indisponivel:
            mostraErro(QStringLiteral("A importação do layout %1 não está disponível na linha de comando.")
                           .arg(nomeDoLayout(layout())));
            return Falhou;
        case RetornoImportado::FaltaArquivo:
            // The same situation covers two opposite mistakes, so the layout decides the wording:
            // 2 was given a file it does not take, the others lack one.
            std::fprintf(stderr, "roteirizacao: importar: o layout %s %s\n\n",
                         nomeDoLayout(layout()).toUtf8().constData(),
                         layout() == 2 ? "importa do serviço Visilog, sem --arquivo"
                                       : "precisa de --arquivo CAMINHO");
            imprimeUso(stderr);
            return UsoIncorreto;
        case RetornoImportado::Falhou:
            break;
        }
        // Reached for Falhou, where the importer has already told the reason and nothing is added.
        return Falhou;
    }

    // Loads, then orders, as tab-separated lists; then the refused orders, when there are any.
    int simular() {
        // First come the states in which no simulation took place, each with its own exit code;
        // past the switch the result is filled and gets printed.
        const SimulacaoRetorno s =
            simulaRetorno(database_, progresso_, parametros_, empresa_, o_.arquivo, formato::data(de_),
                          formato::data(ate_), servicoMonitoramento);
        switch (s.estado) {
        case SimulacaoRetorno::Simulado:
            break;
        case SimulacaoRetorno::SemRotas:
            mostraAviso(QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!"));
            return Feito;
        case SimulacaoRetorno::Indisponivel:
            mostraErro(QStringLiteral("A importação do layout %1 não está disponível na linha de comando.")
                           .arg(nomeDoLayout(layout())));
            return Falhou;
        case SimulacaoRetorno::FaltaArquivo:
            std::fprintf(stderr, "roteirizacao: importar: o layout %s %s\n\n",
                         nomeDoLayout(layout()).toUtf8().constData(),
                         layout() == 3 || layout() == 5 ? "precisa de --arquivo CAMINHO"
                                                        : "importa do serviço, sem --arquivo");
            imprimeUso(stderr);
            return UsoIncorreto;
        }
        const ResultadoSimulacao& r = s.resultado;
        // Messages gathered during the simulation are shown now, before the lists.
        for (const MensagemSimulada& m : r.mensagens)
            userInteraction().message(m.tipo, QString(), m.texto);
        imprimeLista(simulacao::colunasRomaneios(), simulacao::romaneios(r));
        imprimeLista(simulacao::colunasPedidos(), simulacao::pedidos(r));
        if (!r.recusados.isEmpty())
            imprimeLista(simulacao::colunasRecusados(), simulacao::recusados(r));
        mostraInformacao(r.resumo());
        // The exit code is the one the real import would give: 0, 3 for refused orders, or 1. The
        // lists and the summary have been printed in all three cases.
        switch (r.situacao) {
        case ResultadoSimulacao::Passaria:
            return Feito;
        case ResultadoSimulacao::Recusaria:
            return ImportacaoRecusada;
        case ResultadoSimulacao::Falharia:
            break;
        }
        return Falhou;
    }

    // Both references point to objects in main, which must outlive this one.
    const Opcoes& o_;
    TerminalInteraction& interacao_;
    TerminalProgress progresso_;
    db::Database database_;
    double empresa_;
    // Unset until executa has asked the server for its date.
    QDate de_, ate_;
    db::Result parametros_;
};

} // namespace

// Chooses the kind of Qt application, reads the options, installs the terminal's answers to
// dialogs and runs the command, turning exceptions into exit codes.
int main(int argc, char** argv) {
    // The route's picture needs fonts, drawn without a screen.
    bool desenha = false;
    // Searches the raw arguments for the words "retornos" and "rota" side by side, because the
    // application object must be chosen before leOpcoes runs. The bound i + 1 < argc keeps the
    // second word inside the array.
    for (int i = 1; i + 1 < argc; ++i)
        desenha = desenha || (std::strcmp(argv[i], "retornos") == 0 && std::strcmp(argv[i + 1], "rota") == 0);
    // Must come before QGuiApplication is created, which reads the variable. A platform already
    // set in the environment is respected.
    if (desenha && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> aplicacao;
    if (desenha) {
        // Standard error carries our messages only, not the platform's notes while it starts.
        const QtMessageHandler anterior =
            qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
                if (tipo == QtCriticalMsg || tipo == QtFatalMsg)
                    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
            });
        aplicacao = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(anterior);
    } else {
        aplicacao = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = QCoreApplication::arguments();
    // Answered before the options are read, as leOpcoes would demand --empresa and a command even
    // from someone asking for help.
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
        imprimeUso(stdout);
        return Feito;
    }
    Opcoes opcoes;
    try {
        opcoes = leOpcoes(args);
    } catch (const ErroDeUso& erro) {
        std::fprintf(stderr, "roteirizacao: %s\n\n", erro.texto.toUtf8().constData());
        imprimeUso(stderr);
        return UsoIncorreto;
    }
    TerminalInteraction interacao;
    // Installed before Execucao exists, so that a question or message raised during the run
    // already finds it. It is declared outside the try block, so it is still alive when the
    // handlers below report an error.
    setUserInteraction(&interacao);
    try {
        Execucao execucao(opcoes, interacao);
        return execucao.executa();
    } catch (const SilentAbort&) {
        // An abort of this kind ends the run with no message of its own; only the exit code tells.
        return Falhou;
    } catch (const std::exception& erro) {
        mostraErro(QString::fromUtf8(erro.what()));
        return Falhou;
    }
}
