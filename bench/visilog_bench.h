#pragma once

#include <QString>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

// The Visilog route service of the benchmark, on a free 127.0.0.1 port of the harness: every
// getRotasPer is answered with the same routes, wrapped in its SOAP envelope at each request as a
// service would.
class VisilogBench {
public:
    static const QString Namespace;

    explicit VisilogBench(QString rotas);
    ~VisilogBench();
    VisilogBench(const VisilogBench&) = delete;
    VisilogBench& operator=(const VisilogBench&) = delete;

    QString endereco() const;

private:
    QString rotas_;
    std::unique_ptr<httplib::Server> servidor_;
    std::thread thread_;
    int porta_ = 0;
};
