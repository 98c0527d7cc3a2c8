#include "support/fake_http_server.h"

#include <stdexcept>

std::string FakeHttpServer::Request::header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string("(ausente)") : it->second;
}

std::string FakeHttpServer::Request::param(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string("(ausente)") : it->second;
}

FakeHttpServer::FakeHttpServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("fake server: no free port on 127.0.0.1");
    // After the route ran (the body has been read by then) and before the answer is written, so a
    // request is on record when its client sees the answer; routes mounted on server() count too.
    server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard lock(mutex_);
        requests_.push_back({req.method, req.path, req.target, req.body, req.headers, req.params});
    });
}

FakeHttpServer::~FakeHttpServer() {
    stop();
}

void FakeHttpServer::get(const std::string& pattern, Handler handler) {
    server_.Get(pattern, std::move(handler));
}

void FakeHttpServer::post(const std::string& pattern, Handler handler) {
    server_.Post(pattern, std::move(handler));
}

void FakeHttpServer::start() {
    if (running_)
        return;
    running_ = true;
    parando_ = false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

void FakeHttpServer::stop() {
    if (!running_)
        return;
    parando_ = true;
    server_.stop();
    thread_.join();
    running_ = false;
}

QString FakeHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

std::vector<FakeHttpServer::Request> FakeHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}
