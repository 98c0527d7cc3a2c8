// rot_bench: runs each measurement several times, each in a process of its own (a fresh connection
// and a peak memory of its own, read back with wait4), and prints "name: median (min..max) unit".

#include "carga_estacoes.h"
#include "dados_bench.h"
#include "exportacao_sql.h"
#include "medicao_mapa.h"
#include "medicoes.h"
#include "visilog_bench.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Which kind of work is undone in the database before each run, warm-ups included, so that a run
// finds the orders as the first one did. It also helps to choose the row count a child is told to
// expect.
enum class Desfazer { Nada, Exportacao, Importacao };

// One row of the table below. The harness only reads it to prepare the run; the child finds the
// same row again by name and calls its function.
struct Medida {
    // Also the value of --medida and --so and the prefix of the printed figures. The harness looks
    // for "pathfind_", "visilog_" and "monitoramento" inside it to choose the answer file, so a
    // new name can change what a measurement reads.
    const char* nome;
    ResultadoMedicao (*mede)(const ContextoMedicao&);
    Desfazer antes;
    bool janelas;            // runs inside a QApplication, as in the console
    int linhas;              // rows the grid or the import must hold; 0: the pending list or the batch
    bool loteGrande = false; // imports the batch ten times over
};

// The order here is the order of the runs within a round, whatever the order of the --so options.
// Names must be unique, since a lookup stops at the first match and the runs are gathered by name.
const Medida medidas[] = {
    {"lista_pendentes", medeListaPendentes, Desfazer::Nada, true, 0},
    {"lista_pendentes_sql", medeListaPendentesSql, Desfazer::Nada, false, 0},
    {"exportacao_pathfind_10k", medeExportacaoPathfind, Desfazer::Exportacao, true, 0},
    {"exportacao_pathfind_sql", medeExportacaoPathfindSql, Desfazer::Exportacao, false, 0},
    {"exportacao_pathfind_sql_antes", medeExportacaoPathfindSqlAntes, Desfazer::Exportacao, false, 0},
    {"importacao_roadnet_10k", medeImportacaoRoadnet, Desfazer::Importacao, true, 0},
    {"piso_importacao_10k", medePisoImportacao, Desfazer::Importacao, false, 0},
    {"grade_marcar_todos_50k", medeGradeMarcarTodos, Desfazer::Nada, true, 50000},
    {"importacao_roadnet_100k", medeImportacaoRoadnet, Desfazer::Importacao, true, 0, true},
    {"importacao_pathfind_10k", medeImportacaoPathfind, Desfazer::Importacao, true, 0},
    {"importacao_pathfind_monitoramento_10k", medeImportacaoPathfindMonitoramento, Desfazer::Importacao, true,
     0},
    {"piso_importacao_pathfind_10k", medePisoImportacaoPathfind, Desfazer::Importacao, false, 0},
    {"importacao_visilog_2k", medeImportacaoVisilog, Desfazer::Importacao, true, 2000},
    {"piso_importacao_visilog_2k", medePisoImportacaoVisilog, Desfazer::Importacao, false, 2000},
    {"mapa_300_paradas", medeMapa300Paradas, Desfazer::Nada, true, 300},
};

// What each figure must reach: at most `limite` in its own unit, or, with `base`, at most
// `limite` times the median of that figure in the same run.
struct Meta {
    // Compared with the whole printed name, so it can also be a figure that has no row in the
    // table above, such as importacao/piso or grade_memoria_50k.
    const char* figura;
    double limite;
    // Null for a plain limit. Otherwise the name of another figure, which may be absent when --so
    // leaves it out; the goal is then printed as not comparable.
    const char* base;
};

// A figure may have several goals, each judged apart. With a median of 150 ms for
// lista_pendentes_sql, lista_pendentes must stay within 200 ms and also within 1.2 x 150 = 180 ms.
// A missed goal is only printed: it does not change the exit code.
const Meta metas[] = {
    {"lista_pendentes", 200, nullptr},
    {"lista_pendentes", 1.2, "lista_pendentes_sql"},
    // Half of the 3,260 ms the export took while it sent one item query per order.
    {"exportacao_pathfind_10k", 1630, nullptr},
    {"exportacao_pathfind_10k", 1.2, "exportacao_pathfind_sql"},
    {"exportacao_pathfind_sql", 0.5, "exportacao_pathfind_sql_antes"},
    {"importacao_roadnet_10k", 0.4, "piso_importacao_10k"},
    {"importacao/piso", 0.4, nullptr},
    {"importacao_roadnet_100k", 11, "importacao_roadnet_10k"},
    {"importacao_pathfind_10k", 0.4, "piso_importacao_pathfind_10k"},
    {"importacao_pathfind_monitoramento_10k", 0.4, "piso_importacao_pathfind_10k"},
    {"importacao_visilog_2k", 0.5, "piso_importacao_visilog_2k"},
    {"grade_marcar_todos_50k", 300, nullptr},
    {"grade_memoria_50k", 200, nullptr},
    {"mapa_300_paradas", 50, nullptr},
    {"carga_8_estacoes_erros", 0, nullptr},
    {"carga_8_estacoes_deadlocks", 0, nullptr},
    {"carga_8_estacoes_envios_duplos", 0, nullptr},
    {"carga_8_estacoes_vinculos_duplos", 0, nullptr},
};

// Eight workstations at once, measured once for its whole duration (bench/carga_estacoes.h).
const char* const FiguraCarga = "carga_8_estacoes";

// Null for an unknown name, which the child turns into exit code 2 and the option reader into an
// error. The load figure is not in the table, so it gives null as well.
const Medida* medidaChamada(const std::string& nome) {
    for (const Medida& m : medidas)
        if (nome == m.nome)
            return &m;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The child: one measured run.
// ---------------------------------------------------------------------------------------------

int filho(int argc, char** argv) {
    // Arguments come in pairs after "--filho", hence the start at 2. An unknown name is skipped
    // with its value, so a misspelt option shows up only as a field left at its default.
    const Medida* medida = nullptr;
    ContextoMedicao contexto;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string nome = argv[i];
        const QString valor = QString::fromLocal8Bit(argv[i + 1]);
        if (nome == "--medida")
            medida = medidaChamada(argv[i + 1]);
        else if (nome == "--banco")
            contexto.banco = valor;
        else if (nome == "--empresa")
            contexto.empresa = valor.toInt();
        else if (nome == "--inicio")
            contexto.inicio = QDate::fromString(valor, Qt::ISODate);
        else if (nome == "--fim")
            contexto.fim = QDate::fromString(valor, Qt::ISODate);
        else if (nome == "--esperado")
            contexto.esperado = valor.toInt();
        else if (nome == "--arquivo")
            contexto.arquivo = valor;
        else if (nome == "--pasta")
            contexto.pasta = valor;
        else if (nome == "--lote")
            contexto.lote = valor;
    }
    if (!medida) {
        std::fprintf(stderr, "rot_bench: medida desconhecida\n");
        return 2;
    }
    try {
        // Held through the base class because only measurements with windows get an application,
        // and that one is a QApplication. Declared outside the if, it is still alive while the
        // measurement runs.
        std::unique_ptr<QCoreApplication> aplicacao;
        if (medida->janelas)
            aplicacao = std::make_unique<QApplication>(argc, argv);
        const ResultadoMedicao resultado = medida->mede(contexto);
        // These four lines are the whole answer to the parent, which reads them in this order from
        // the start of the output. Anything else printed to stdout before them would make the run
        // count as failed; messages belong on stderr.
        std::printf("nanos=%lld\nprocessador=%lld\ncomandos=%lld\nservico=%lld\n",
                    static_cast<long long>(resultado.nanos),
                    static_cast<long long>(resultado.nanosProcessador), resultado.comandos,
                    static_cast<long long>(resultado.nanosServico));
        return 0;
    } catch (const std::exception& erro) {
        // stderr is not redirected, so the reason appears on the harness's own terminal; the
        // parent itself sees only the exit code.
        std::fprintf(stderr, "rot_bench: %s: %s\n", medida->nome, erro.what());
        return 1;
    }
}

// ---------------------------------------------------------------------------------------------
// The harness.
// ---------------------------------------------------------------------------------------------

struct Execucao {
    // Elapsed time as the child measured and reported it, not the life of the process.
    double milissegundos = 0;
    double processador = 0; // milliseconds on the processor, this process only
    // Covers the whole process, Qt and the preparation of the run included, not just the measured
    // part.
    double megabytes = 0;   // peak resident set of the child
    long long comandos = 0;
    double servico = -1; // milliseconds of the outside service's answer; -1: none
};

// Runs this same executable again with the given arguments and waits for it. Times and counts come
// from the child's output through a pipe, the peak memory from the kernel when the child is
// reaped. Any failure throws, which ends the harness's run.
Execucao executaFilho(const std::vector<std::string>& argumentos) {
    int canal[2];
    if (pipe(canal) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // The write end becomes stdout before both originals are closed; the copy on stdout is
        // what survives the execv.
        dup2(canal[1], STDOUT_FILENO);
        close(canal[0]);
        close(canal[1]);
        std::vector<char*> argv;
        // execv wants non-const pointers but does not write through them. The strings belong to
        // argumentos, which outlives the call.
        for (const std::string& a : argumentos)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // /proc/self/exe is the running binary itself, so neither the current folder nor the PATH
        // matters. The call returns only if it failed.
        execv("/proc/self/exe", argv.data());
        std::perror("execv");
        // _exit and not exit: the forked copy must not run the parent's exit handlers or flush its
        // buffered output a second time.
        _exit(127);
    }
    // While the parent held a write end of its own, the read loop would never see the end of the
    // output.
    close(canal[1]);
    std::string saida;
    char bloco[4096];
    ssize_t lidos;
    // Reads to the end before waiting: a child blocked on a full pipe would never exit. An
    // interrupted read gives -1 with EINTR, which goes round again without appending.
    while ((lidos = read(canal[0], bloco, sizeof bloco)) > 0 || (lidos < 0 && errno == EINTR))
        if (lidos > 0)
            saida.append(bloco, std::size_t(lidos));
    close(canal[0]);

    int estado = 0;
    rusage uso{};
    while (wait4(pid, &estado, 0, &uso) < 0 && errno == EINTR) {
    }
    // A child killed by a signal fails here too, as it did not exit by itself. Index 3 is the
    // measurement's name, by the layout the harness gives the arguments.
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw std::runtime_error(argumentos[3] + " falhou");

    Execucao execucao;
    long long nanos = 0, processador = 0, servico = -1;
    // Must follow the child's printf field by field; fewer than four values read means that the
    // output was something else.
    if (std::sscanf(saida.c_str(), "nanos=%lld\nprocessador=%lld\ncomandos=%lld\nservico=%lld", &nanos,
                    &processador, &execucao.comandos, &servico) != 4)
        throw std::runtime_error(argumentos[3] + ": resposta inesperada: " + saida);
    execucao.milissegundos = double(nanos) / 1e6;
    execucao.processador = double(processador) / 1e6;
    execucao.megabytes = double(uso.ru_maxrss) / 1024.0; // kilobytes on Linux
    // A negative value means that no outside service was called, and stays exactly -1 instead of
    // being scaled.
    execucao.servico = servico < 0 ? -1 : double(servico) / 1e6;
    return execucao;
}

// One printed line and one CSV row. It must hold at least one value by the time it is printed,
// because the minimum and maximum are dereferenced without a check.
struct Figura {
    std::string nome, unidade;
    // In the order of the rounds, warm-ups left out; the load figures have a single value.
    std::vector<double> valores;
};

// Takes a copy to sort, so the caller's values stay in round order. An even count averages the two
// in the middle: 40, 10, 30, 20 gives (20 + 30) / 2 = 25. No values give 0.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Counts are printed whole. Other values get about three significant digits: 3.456 becomes 3.46,
// 12.34 becomes 12.3 and 163.4 becomes 163. Without a unit, as for ratios and megabytes, the
// second rule holds.
std::string numero(double v, const std::string& unidade = {}) {
    char texto[32];
    if (unidade == "comandos" || unidade == "ocorrências" || unidade == "pedidos") {
        std::snprintf(texto, sizeof texto, "%.0f", v);
        return texto;
    }
    std::snprintf(texto, sizeof texto, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
    return texto;
}

struct Opcoes {
    QString banco = QStringLiteral("dbname=rot_bench");
    int rodadas = 5;
    int aquecimento = 1;
    int rotas = 500;
    double segundosCarga = 60;
    QString saida;
    // Empty means every measurement and the load figure too.
    std::vector<std::string> so;
};

void uso() {
    std::fprintf(
        stderr,
        "uso: rot_bench [--banco CONNINFO] [--rodadas N (5)] [--aquecimento N (1)] [--rotas N (500)]\n"
        "                [--saida PASTA] [--so MEDIDA ...] [--carga-segundos N (60)]\n"
        "medidas: lista_pendentes lista_pendentes_sql exportacao_pathfind_10k exportacao_pathfind_sql\n"
        "         exportacao_pathfind_sql_antes importacao_roadnet_10k piso_importacao_10k\n"
        "         grade_marcar_todos_50k importacao_roadnet_100k importacao_pathfind_10k\n"
        "         importacao_pathfind_monitoramento_10k piso_importacao_pathfind_10k\n"
        "         importacao_visilog_2k piso_importacao_visilog_2k mapa_300_paradas\n"
        "         carga_8_estacoes (once, for --carga-segundos)\n");
}

Opcoes leOpcoes(int argc, char** argv) {
    Opcoes o;
    // Only the default for the output folder; --saida replaces it.
    const QByteArray release = qgetenv("ROT_RELEASE_DIR");
    o.saida = release.isEmpty() ? QDir::current().filePath(QStringLiteral("bench-resultados"))
                                : QDir(QString::fromLocal8Bit(release)).filePath(QStringLiteral("bench"));
    for (int i = 1; i < argc; ++i) {
        const std::string nome = argv[i];
        if (nome == "-h" || nome == "--help") {
            uso();
            std::exit(0);
        }
        // Apart from the help, each option takes exactly one value, so --so is repeated once for
        // each measurement wanted.
        if (i + 1 >= argc)
            throw std::invalid_argument("falta o valor de " + nome);
        const QString valor = QString::fromLocal8Bit(argv[++i]);
        if (nome == "--banco")
            o.banco = valor;
        else if (nome == "--rodadas")
            o.rodadas = std::max(1, valor.toInt());
        else if (nome == "--aquecimento")
            o.aquecimento = std::max(0, valor.toInt());
        else if (nome == "--rotas")
            o.rotas = std::max(1, valor.toInt());
        else if (nome == "--saida")
            o.saida = valor;
        else if (nome == "--carga-segundos")
            o.segundosCarga = std::max(1.0, valor.toDouble());
        else if (nome == "--so") {
            // The load figure is accepted apart, as it is no row of the table.
            if (!medidaChamada(valor.toStdString()) && valor != QLatin1String(FiguraCarga))
                throw std::invalid_argument("medida desconhecida: " + valor.toStdString());
            o.so.push_back(valor.toStdString());
        } else
            throw std::invalid_argument("opção desconhecida: " + nome);
    }
    return o;
}

// Writes the run twice: resultados.csv holds only the latest run, while historico.csv grows by the
// same rows, each with the time and the data's checksum in front, so that runs on different data
// can be told apart.
void gravaCsv(const QString& pasta, const std::vector<Figura>& figuras, const DadosBench& dados) {
    const QString agora = QDateTime::currentDateTime().toString(Qt::ISODate);
    QByteArray ultimo = "figura,unidade,mediana,minimo,maximo,rodadas,valores\n";
    QByteArray historico;
    for (const Figura& f : figuras) {
        QStringList valores;
        for (const double v : f.valores)
            valores << QString::number(v, 'f', 3);
        const auto [minimo, maximo] = std::minmax_element(f.valores.begin(), f.valores.end());
        // Numbers are written with a decimal point and the single values are joined by spaces, so
        // the comma stays the column separator.
        const QString linha = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                                  .arg(QString::fromStdString(f.nome), QString::fromStdString(f.unidade))
                                  .arg(mediana(f.valores), 0, 'f', 3)
                                  .arg(*minimo, 0, 'f', 3)
                                  .arg(*maximo, 0, 'f', 3)
                                  .arg(f.valores.size())
                                  .arg(valores.join(u' '));
        ultimo += linha.toUtf8() + '\n';
        historico += (agora + u',' + dados.soma + u',' + linha).toUtf8() + '\n';
    }
    QFile arquivo(QDir(pasta).filePath(QStringLiteral("resultados.csv")));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(ultimo) != ultimo.size())
        throw std::runtime_error("não foi possível gravar " + arquivo.fileName().toStdString());
    QFile acumulado(QDir(pasta).filePath(QStringLiteral("historico.csv")));
    // Asked before opening, since opening to append creates the file and the header would then
    // never be written.
    const bool novo = !acumulado.exists();
    if (!acumulado.open(QIODevice::Append))
        throw std::runtime_error("não foi possível gravar " + acumulado.fileName().toStdString());
    if (novo)
        acumulado.write("quando,dados,figura,unidade,mediana,minimo,maximo,rodadas,valores\n");
    acumulado.write(historico);
}

// The parent's whole run: reads the options, prepares the data and answer files, measures the
// normal group, then the large batch, then the load, and only then works out, prints and saves the
// figures. The order matters because the later stages change the tables the earlier ones measure.
// Children inherit the environment set here.
int harness(int argc, char** argv) {
    const Opcoes opcoes = leOpcoes(argc, argv);
    QCoreApplication aplicacao(argc, argv);
    // The console's panels are painted, but on no screen: the same work on any machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder. Where the session gives none, one that only the owner can
    // enter is made under the output folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString pasta = QDir(opcoes.saida).filePath(QStringLiteral("xdg"));
        QDir().mkpath(pasta);
        QFile::setPermissions(pasta,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", pasta.toLocal8Bit());
    }

    db::Database database;
    database.open(opcoes.banco);
    const DadosBench dados = leDadosBench(database);
    fixaEstatisticas(database);
    removeLoteGrande(database); // what an interrupted run left behind
    if (!QDir().mkpath(opcoes.saida))
        throw std::runtime_error("não foi possível criar " + opcoes.saida.toStdString());
    const QString retorno = QDir(opcoes.saida).filePath(QStringLiteral("retorno_roadnet_10k.txt"));
    escreveRetornoRoadnet(database, dados, opcoes.rotas, retorno);
    const QString pastaExportacao = QDir(opcoes.saida).filePath(QStringLiteral("exportacao"));
    std::fprintf(stderr, "dados %s de %s: %d pedidos prontos na empresa 1, lote de %d pedidos\n",
                 qPrintable(dados.soma), qPrintable(dados.hoje.toString(Qt::ISODate)), dados.prontosEmpresa1,
                 dados.lote);

    std::vector<const Medida*> escolhidas;
    // Walks the table, not the options: a measurement named twice is still run once per round.
    for (const Medida& m : medidas)
        if (opcoes.so.empty() || std::find(opcoes.so.begin(), opcoes.so.end(), m.nome) != opcoes.so.end())
            escolhidas.push_back(&m);

    // The PathFind figures import answers of their own, for a company that updates its clients'
    // coordinates (the answers carry the ones they have); the setting is put back at the end.
    const auto ehPathfind = [](const Medida* m) {
        // The name alone is not enough: the PathFind exports contain the same text but read no
        // answer, so the import undo is asked for too. The floor of the import does qualify.
        return std::strstr(m->nome, "pathfind_") != nullptr && m->antes == Desfazer::Importacao;
    };
    const QString retornoPathfind = QDir(opcoes.saida).filePath(QStringLiteral("retorno_pathfind_10k.txt"));
    const QString retornoPathfindMonitoramento =
        QDir(opcoes.saida).filePath(QStringLiteral("retorno_pathfind_monitoramento_10k.txt"));
    QVariant atualizarCoordenadas;
    const bool pathfind = std::any_of(escolhidas.begin(), escolhidas.end(), ehPathfind);
    // Both answers are written even if only one is needed. The setting is read before the UPDATE;
    // read after it, the value to put back would be 1.
    if (pathfind) {
        escreveRetornoPathfind(database, dados, opcoes.rotas, retornoPathfind, false);
        escreveRetornoPathfind(database, dados, opcoes.rotas, retornoPathfindMonitoramento, true);
        atualizarCoordenadas =
            database
                .query(QStringLiteral("SELECT atualizar_coordenadas_cliente"
                                      "  FROM norax_ven.parametros WHERE codigo_empresa = 1"))
                .value(0, 0);
        database.execute(QStringLiteral(
            "UPDATE norax_ven.parametros SET atualizar_coordenadas_cliente = 1 WHERE codigo_empresa = 1"));
    }
    // The Visilog figures: 2,000 orders of the batch asked of a route service of the harness's own,
    // pointed at by the system settings while they run; the floor reads the same answer from a file.
    const auto ehVisilog = [](const Medida* m) { return std::strstr(m->nome, "visilog_") != nullptr; };
    const QString respostaVisilogArquivo =
        QDir(opcoes.saida).filePath(QStringLiteral("resposta_visilog_2k.json"));
    std::unique_ptr<VisilogBench> visilog;
    db::Result servicoVisilog;
    if (std::any_of(escolhidas.begin(), escolhidas.end(), ehVisilog)) {
        // The 2000 goes with the row count of the two Visilog measurements in the table, which
        // their children get as the expected number.
        const QString rotas = respostaVisilog(database, dados, 2000, 20);
        QFile arquivo(respostaVisilogArquivo);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(rotas.toUtf8()) < 0)
            throw std::runtime_error("não foi possível gravar " + respostaVisilogArquivo.toStdString());
        visilog = std::make_unique<VisilogBench>(rotas);
        servicoVisilog = database.query(QStringLiteral(
            "SELECT endereco_servico_visilog, namespace_servico_visilog FROM norax.config_norax"));
        database.execute(
            QStringLiteral("UPDATE norax.config_norax SET endereco_servico_visilog = :E,"
                           " namespace_servico_visilog = :N"),
            {{QStringLiteral("E"), visilog->endereco()}, {QStringLiteral("N"), VisilogBench::Namespace}});
    }
    // The answer file for a run on the normal batch. Visilog is tested first, then what is not a
    // PathFind import gets the Roadnet file, including measurements that import nothing.
    const auto arquivoDe = [&](const Medida* m) {
        if (ehVisilog(m))
            return respostaVisilogArquivo;
        if (!ehPathfind(m))
            return retorno;
        return std::strstr(m->nome, "monitoramento") ? retornoPathfindMonitoramento : retornoPathfind;
    };

    // The growth figure routes the batch and nine copies of it in ten times the routes. Its copies are
    // made only after the other figures are done: they would change the orders table under them.
    QString retornoGrande;
    // Stays 0 unless the copies are made, and so also tells the end of the run whether there is
    // anything to remove.
    int loteGrande = 0;
    std::map<std::string, std::vector<Execucao>> execucoes;
    // Runs a group in interleaved rounds, A B C, A B C, so that a slow spell of the machine
    // spreads over the measurements and a round's values can be compared. It captures by
    // reference, because the large batch's size and file are filled in between its two calls.
    const auto mede = [&](const std::vector<const Medida*>& grupo) {
        // Warm-ups are the negative rounds: with 1 warm-up and 5 rounds it counts from -1 to 4,
        // and only 0 to 4 are kept.
        for (int rodada = -opcoes.aquecimento; rodada < opcoes.rodadas; ++rodada) {
            for (const Medida* m : grupo) {
                if (m->antes == Desfazer::Exportacao)
                    desfazExportacao(database, dados);
                else if (m->antes == Desfazer::Importacao)
                    desfazImportacao(database, dados);
                if (m->antes == Desfazer::Exportacao) {
                    // Emptied each time, so no file of an earlier export is there when the next
                    // one starts.
                    QDir(pastaExportacao).removeRecursively();
                    QDir().mkpath(pastaExportacao);
                }
                assentaServidor(database);
                const bool lista = m->antes == Desfazer::Nada;
                // The first case that applies wins: the large batch's own count, then the row's
                // fixed count, then the ready orders for what undoes nothing, then the normal
                // batch. The map gets 300, the Roadnet import of 10k the size of the batch.
                const int esperado = m->loteGrande   ? loteGrande
                                     : m->linhas > 0 ? m->linhas
                                     : lista         ? dados.prontosEmpresa1
                                                     : dados.lote;
                // Pairs of name and value after "--filho", as the child reads them. The
                // measurement's name must stay fourth, since the error messages take it from
                // there.
                const std::vector<std::string> argumentos = {
                    argv[0],      "--filho",
                    "--medida",   m->nome,
                    "--banco",    opcoes.banco.toStdString(),
                    "--empresa",  "1",
                    "--inicio",   dados.hoje.addDays(-30).toString(Qt::ISODate).toStdString(),
                    "--fim",      dados.hoje.toString(Qt::ISODate).toStdString(),
                    "--esperado", std::to_string(esperado),
                    "--arquivo",  (m->loteGrande ? retornoGrande : arquivoDe(m)).toStdString(),
                    "--lote",     m->loteGrande ? "bench.lote_grande" : "bench.lote",
                    "--pasta",    pastaExportacao.toStdString(),
                };
                const Execucao e = executaFilho(argumentos);
                // Progress goes to stderr, which leaves stdout to the figures. With 2 warm-ups,
                // rounds -2 and -1 are shown as 1/2 and 2/2.
                std::fprintf(stderr, "%s %d/%d %s: %s ms (%s no processador), %s MB, %lld comandos\n",
                             rodada < 0 ? "aquecimento" : "rodada",
                             rodada < 0 ? rodada + opcoes.aquecimento + 1 : rodada + 1,
                             rodada < 0 ? opcoes.aquecimento : opcoes.rodadas, m->nome,
                             numero(e.milissegundos).c_str(), numero(e.processador).c_str(),
                             numero(e.megabytes).c_str(), e.comandos);
                if (rodada >= 0)
                    execucoes[m->nome].push_back(e);
            }
        }
    };
    std::vector<const Medida*> primeiro, grande;
    for (const Medida* m : escolhidas)
        (m->loteGrande ? grande : primeiro).push_back(m);
    mede(primeiro);
    if (!grande.empty()) {
        // Ten times the orders go with ten times the routes below, 500 becoming 5000, so the
        // orders per route stay alike and only the size grows.
        loteGrande = preparaLoteGrande(database, 10);
        retornoGrande = QDir(opcoes.saida).filePath(QStringLiteral("retorno_roadnet_100k.txt"));
        escreveRetornoRoadnet(database, dados, opcoes.rotas * 10, retornoGrande,
                              QStringLiteral("bench.lote_grande"));
        mede(grande);
    }
    // The load figure, once, after the others, on a batch none of them left exported or routed.
    std::vector<Figura> figurasCarga;
    bool cargaFalhou = false;
    if (opcoes.so.empty() || std::find(opcoes.so.begin(), opcoes.so.end(), FiguraCarga) != opcoes.so.end()) {
        desfazExportacao(database, dados);
        desfazImportacao(database, dados);
        OpcoesCarga carga;
        carga.banco = opcoes.banco;
        carga.segundos = opcoes.segundosCarga;
        carga.pasta = QDir(opcoes.saida).filePath(QStringLiteral("carga"));
        carga.inicio = dados.hoje.addDays(-30);
        carga.fim = dados.hoje;
        std::fprintf(stderr, "%s: %d estações por %s s\n", FiguraCarga, carga.estacoes,
                     numero(carga.segundos).c_str());
        // The command that starts each workstation, again this executable. Its argument is not
        // what main goes by: a station is recognised by the ROT_CARGA_ESTACAO variable.
        const ResultadoCarga r = executaCarga(database, carga, [] {
            return std::vector<std::string>{"/proc/self/exe", "--estacao-carga"};
        });
        for (const QString& falha : r.falhas)
            std::fprintf(stderr, "%s: %s\n", FiguraCarga, qPrintable(falha));
        std::fprintf(stderr, "%s: %lld rodadas em %s s, %lld pedidos enviados e %lld vinculados\n",
                     FiguraCarga, r.desfazer.vezes, numero(r.segundos).c_str(), r.pedidosEnviados,
                     r.pedidosVinculados);
        const std::string nome = FiguraCarga;
        // Two figures for each operation: the rate over the whole duration and the mean time of
        // one. 120 operations in 60 s that took 6,000,000,000 ns together give 2 ops/s and 50 ms.
        // An operation that did not happen shows 0 ms instead of dividing by zero.
        const auto operacao = [&](const char* tipo, const OperacaoCarga& o) {
            figurasCarga.push_back({nome + "_" + tipo, "ops/s", {double(o.vezes) / r.segundos}});
            figurasCarga.push_back(
                {nome + "_" + tipo + "_ms", "ms", {o.vezes > 0 ? o.nanos / double(o.vezes) / 1e6 : 0.0}});
        };
        operacao("lista", r.lista);
        operacao("exportacao", r.exportacao);
        operacao("importacao", r.importacao);
        const auto contagem = [&](const char* tipo, const char* unidade, long long n) {
            figurasCarga.push_back({nome + "_" + tipo, unidade, {double(n)}});
        };
        contagem("recusas_envio", "pedidos", r.recusasEnvio);
        contagem("recusas_vinculo", "pedidos", r.recusasVinculo);
        contagem("erros", "ocorrências", r.erros);
        contagem("deadlocks", "ocorrências", r.deadlocks);
        contagem("envios_duplos", "pedidos", r.enviosDuplos);
        contagem("vinculos_duplos", "pedidos", r.vinculosDuplos);
        // Refusals are reported but do not count as failure. One error, deadlock, double sending
        // or double link is enough for the harness to exit with 1.
        cargaFalhou = r.erros + r.deadlocks + r.enviosDuplos + r.vinculosDuplos > 0;
        // Its rounds leave the orders' table and indexes two to six times their size: the next run
        // measures on the tables as the generator made them, not on that bloat.
        database.executeScript(QStringLiteral(
            "VACUUM (FULL, ANALYZE) norax_ven.pedido, norax_ven.pedido_integracao, norax_ven.romaneio,"
            " norax_ven.retorno_roteirizador_pedido, norax_ven.retorno_roteirizador,"
            " norax.clausula_in_dados"));
    }

    std::vector<Figura> figuras;
    for (const Medida* m : escolhidas) {
        const std::vector<Execucao>& es = execucoes[m->nome];
        // The grid's memory is the console holding the list, not the ticking.
        const std::string nomeMemoria = std::string(m->nome) == "grade_marcar_todos_50k"
                                            ? std::string("grade_memoria_50k")
                                            : std::string(m->nome) + "_memoria";
        // The runs are turned into one list per quantity, since each quantity is a figure with its
        // own median.
        Figura tempo{m->nome, "ms", {}}, processador{std::string(m->nome) + "_processador", "ms", {}},
            memoria{nomeMemoria, "MB", {}}, comandos{std::string(m->nome) + "_comandos", "comandos", {}};
        for (const Execucao& e : es) {
            tempo.valores.push_back(e.milissegundos);
            processador.valores.push_back(e.processador);
            memoria.valores.push_back(e.megabytes);
            comandos.valores.push_back(double(e.comandos));
        }
        figuras.push_back(tempo);
        figuras.push_back(processador);
        figuras.push_back(memoria);
        figuras.push_back(comandos);
        // The outside service's answer time, inside the figure's and told apart.
        Figura servico{std::string(m->nome) + "_servico", "ms", {}};
        for (const Execucao& e : es)
            if (e.servico >= 0)
                servico.valores.push_back(e.servico);
        if (!servico.valores.empty())
            figuras.push_back(servico);
    }
    // Put back only if it was changed, and only after the last group has run.
    if (pathfind)
        database.execute(
            QStringLiteral("UPDATE norax_ven.parametros SET atualizar_coordenadas_cliente = :VALOR"
                           " WHERE codigo_empresa = 1"),
            {{QStringLiteral("VALOR"), atualizarCoordenadas}});
    // For a measurement that was not chosen this adds an empty list, and the size test below then
    // leaves the ratio out.
    const auto& importacao = execucoes["importacao_roadnet_10k"];
    const auto& piso = execucoes["piso_importacao_10k"];
    if (!importacao.empty() && importacao.size() == piso.size()) {
        Figura razao{"importacao/piso", "x", {}};
        // Divides round by round and leaves the median for later, so each import is compared with
        // the floor of its own round. 40 ms over 100 ms gives 0.4, just at the goal.
        for (std::size_t i = 0; i < importacao.size(); ++i)
            razao.valores.push_back(importacao[i].milissegundos / piso[i].milissegundos);
        figuras.push_back(razao);
    }
    figuras.insert(figuras.end(), figurasCarga.begin(), figurasCarga.end());

    // Returns the figure, not its median, or null if this run has none by that name. The pointer
    // goes into figuras, which no longer grows from here on.
    const auto medianaDe = [&](const std::string& nome) -> const Figura* {
        for (const Figura& f : figuras)
            if (f.nome == nome)
                return &f;
        return nullptr;
    };
    for (const Figura& f : figuras) {
        const auto [minimo, maximo] = std::minmax_element(f.valores.begin(), f.valores.end());
        std::string metasTexto;
        for (const Meta& meta : metas) {
            if (f.nome != meta.figura)
                continue;
            const double valor = mediana(f.valores);
            char texto[160];
            if (!meta.base) {
                std::snprintf(texto, sizeof texto, "  [meta <= %s %s: %s]",
                              numero(meta.limite, f.unidade).c_str(), f.unidade.c_str(),
                              valor <= meta.limite ? "cumprida" : "NÃO cumprida");
            } else if (const Figura* base = medianaDe(meta.base)) {
                // Unlike importacao/piso, this divides the two medians: 165 ms over 150 ms is 1.1,
                // within a limit of 1.2.
                const double razao = valor / mediana(base->valores);
                std::snprintf(texto, sizeof texto, "  [meta <= %s x %s: %s x, %s]",
                              numero(meta.limite).c_str(), meta.base, numero(razao).c_str(),
                              razao <= meta.limite ? "cumprida" : "NÃO cumprida");
            } else {
                std::snprintf(texto, sizeof texto, "  [meta <= %s x %s: sem %s nesta execução]",
                              numero(meta.limite).c_str(), meta.base, meta.base);
            }
            metasTexto += texto;
        }
        std::printf("%s: %s (%s..%s) %s%s\n", f.nome.c_str(), numero(mediana(f.valores), f.unidade).c_str(),
                    numero(*minimo, f.unidade).c_str(), numero(*maximo, f.unidade).c_str(), f.unidade.c_str(),
                    metasTexto.c_str());
    }
    // Undoing comes before a run, not after it, so the last import is still in place and is undone
    // before the copies go.
    if (loteGrande > 0) {
        desfazImportacao(database, dados);
        removeLoteGrande(database);
    }
    gravaCsv(opcoes.saida, figuras, dados);
    std::fprintf(stderr, "CSV: %s\n",
                 qPrintable(QDir(opcoes.saida).filePath(QStringLiteral("resultados.csv"))));
    // The figures are printed and saved even when the load failed; the exit code alone carries
    // that.
    return cargaFalhou ? 1 : 0;
}

} // namespace

// The same executable plays three parts: workstation of the load, child of one measurement, or
// harness.
int main(int argc, char** argv) {
    // Tested before the arguments, so with this variable set neither a child nor the harness would
    // start.
    if (!qEnvironmentVariableIsEmpty("ROT_CARGA_ESTACAO")) {
        QCoreApplication aplicacao(argc, argv);
        return executaEstacaoDoAmbiente() ? 0 : 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "--filho") == 0)
        return filho(argc, argv);
    try {
        return harness(argc, argv);
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "rot_bench: %s\n", erro.what());
        return 1;
    }
}
