#pragma once

#include <httplib.h>

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A fake outside service on 127.0.0.1 (a free port) that records every request it receives and
// answers from the handlers a test gives it. Register the handlers, then start().
class FakeHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string target; // path and query string as sent
        std::string body;
        httplib::Headers headers;
        httplib::Params params; // the query string, decoded

        // The header's value, or "(ausente)" when it was not sent.
        std::string header(const std::string& name) const;
        std::string param(const std::string& name) const; // "(ausente)" when not sent
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    void start();
    // Stops answering: a later request finds the port closed.
    void stop();
    // True from the start of stop(): a handler holding a request lets it go then, or the stop would
    // wait for it forever.
    bool parando() const { return parando_; }

    int port() const { return port_; }
    QString url(const QString& path = {}) const;
    std::vector<Request> requests() const;

    // The underlying server, for what the helpers above do not cover (its requests are recorded too).
    httplib::Server& server() { return server_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    bool running_ = false;
    std::atomic<bool> parando_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};
