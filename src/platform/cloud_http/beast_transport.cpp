/*
 * Sends one HTTP/1.1 request at a time over a plain or TLS connection kept open between calls, and
 * returns the whole answer. Send builds the request, opens a connection if none is open and hands
 * it to Exchange, which writes and reads through Run; Run makes each asynchronous operation
 * blocking by running the private io_context until no work is left. The open flag, the read buffer
 * and the two optional streams describe one connection and are reset together by Close, so after a
 * failure the next round connects afresh. Nothing here is locked: calls on one transport must not
 * overlap.
 */
#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <optional>

#include "platform/cloud/error.h"
#include "platform/cloud_http/beast_names.h"
#include "platform/cloud_http/transport.h"

namespace arbook::cloud::http {
namespace {


// The largest answer read (a query's documents).
constexpr std::size_t kMaxAnswerBytes = 64 * 1024 * 1024;

// One kept-alive connection to the server, used by one worker thread. Each step runs on a private
// io_context with the stream's own timeout, so a call never waits longer than the configured time.
class BeastTransport : public HttpTransport {
public:
    BeastTransport(ServerAddress url, const RemoteBackendConfig& config) : url_(std::move(url)), timeout_(config.timeout) {
        // Without TLS `tls_` stays empty, and the rest of the class picks its stream by testing
        // that.
        if (url_.tls) {
            tls_.emplace(asio::ssl::context::tls_client);
            tls_->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                              asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                              asio::ssl::context::no_tlsv1_1);
            tls_->set_verify_mode(asio::ssl::verify_peer);
            error_code ec;
            if (!config.caFile.empty())
                tls_->load_verify_file(config.caFile, ec);
            else
                tls_->set_default_verify_paths(ec);
            if (ec)
                throw CloudError(ErrorCode::InvalidSettings,
                                 "the certificate authority for the cloud server cannot be loaded: " + ec.message());
        }
    }

    HttpResponse Send(const HttpRequest& request) override {
        bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(request.method), request.path, 11};
        req.set(bhttp::field::host, url_.host);
        req.set(bhttp::field::user_agent, "arbook");
        // `set` replaces a field of the same name, so a caller's header wins over the two above.
        for (const auto& [name, value] : request.headers) req.set(name, value);
        req.body() = request.body;
        req.keep_alive(true);
        // Takes Content-Length from the body, so it must follow the body's assignment.
        req.prepare_payload();
        // At most two rounds: Close clears `open_` after the first failure, so the second round
        // has `reused` false and cannot continue again.
        for (int attempt = 0;; ++attempt) {
            const bool reused = open_;
            std::string failure;
            bool answered = false;
            try {
                if (!open_) Open();
                bhttp::response_parser<bhttp::string_body> parser;
                parser.body_limit(kMaxAnswerBytes);
                error_code ec = Exchange(req, parser, answered);
                if (!ec) {
                    auto& res = parser.get();
                    if (!res.keep_alive()) Close();
                    HttpResponse a;
                    a.status = static_cast<int>(res.result_int());
                    for (const auto& field : res) a.headers.emplace_back(field.name_string(), field.value());
                    a.body = std::move(res.body());
                    // The body can hold a password. It is overwritten on the return and before the
                    // throw, but not before the second round, which sends it again.
                    std::fill(req.body().begin(), req.body().end(), '\0');
                    return a;
                }
                failure = ec == beast::error::timeout ? "no answer within " + std::to_string(timeout_.count()) + " ms"
                                                      : ec.message();
            } catch (const boost::system::system_error& e) {
                failure = e.code().message();
            }
            Close();
            // A kept-alive connection the server had closed meanwhile: the request went nowhere, so it is
            // sent once more on a new one.
            if (reused && !answered && attempt == 0) continue;
            std::fill(req.body().begin(), req.body().end(), '\0');
            throw TransportError(failure);
        }
    }

private:
    // The TCP layer holds the socket and the deadline with or without TLS. One of the streams must
    // exist, so Close tests that before calling this.
    beast::tcp_stream& Lowest() { return tls_ ? beast::get_lowest_layer(*tlsStream_) : *plain_; }

    // Runs the asynchronous operation started by `start` to its end on the private context.
    template <class Start>
    error_code Run(Start start) {
        // The handler writes into this local by reference; `run` returns once no work is left, so
        // the handler is done before the local goes.
        error_code result = asio::error::would_block;
        start([&](error_code ec, auto&&...) { result = ec; });
        // A context whose `run` ended for lack of work stays stopped: without the restart the next
        // `run` would return at once and leave `would_block`.
        io_.restart();
        io_.run();
        return result;
    }

    void Open() {
        tcp::resolver resolver(io_);
        error_code ec;
        auto endpoints = resolver.resolve(url_.host, url_.port, ec);
        if (ec) throw boost::system::system_error(ec);
        if (tls_) {
            tlsStream_.emplace(io_, *tls_);
            // The server picks its certificate by this name, so it must be set before the
            // handshake.
            if (!SSL_set_tlsext_host_name(tlsStream_->native_handle(), url_.host.c_str()))
                throw boost::system::system_error(error_code(static_cast<int>(::ERR_get_error()),
                                                             asio::error::get_ssl_category()));
            tlsStream_->set_verify_callback(asio::ssl::host_name_verification(url_.host));
        } else {
            plain_.emplace(io_);
        }
        Lowest().expires_after(timeout_);
        ec = Run([&](auto handler) { Lowest().async_connect(endpoints, [handler](error_code e, const tcp::endpoint&) mutable { handler(e); }); });
        if (!ec) Lowest().socket().set_option(tcp::no_delay(true), ec);
        if (!ec && tls_) {
            // The handshake gets the full time again, not what connecting left over.
            Lowest().expires_after(timeout_);
            ec = Run([&](auto handler) { tlsStream_->async_handshake(asio::ssl::stream_base::client, handler); });
        }
        if (ec) {
            Close();
            throw boost::system::system_error(ec);
        }
        open_ = true;
        buffer_.clear();
    }

    // One deadline covers writing and reading together. A failed write returns before `answered`
    // is set, which leaves it false and lets Send try again on a new connection.
    template <class Parser>
    error_code Exchange(bhttp::request<bhttp::string_body>& req, Parser& parser, bool& answered) {
        Lowest().expires_after(timeout_);
        auto write = [&](auto& stream) {
            return Run([&](auto handler) { bhttp::async_write(stream, req, handler); });
        };
        error_code ec = tls_ ? write(*tlsStream_) : write(*plain_);
        if (ec) return ec;
        auto read = [&](auto& stream) {
            return Run([&](auto handler) { bhttp::async_read(stream, buffer_, parser, handler); });
        };
        ec = tls_ ? read(*tlsStream_) : read(*plain_);
        // Bytes of an answer came: the server had the request, so it is not sent again on a failure.
        answered = parser.got_some() || buffer_.size() > 0;
        // The connection may now lie idle until the next call, and that time must not count
        // against it.
        Lowest().expires_never();
        return ec;
    }

    // Works on a half-open connection too, as when Open fails in the handshake. Errors are ignored
    // because the peer may be gone already.
    void Close() {
        if (plain_ || tlsStream_) {
            error_code ignored;
            Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
            Lowest().close();
        }
        plain_.reset();
        tlsStream_.reset();
        open_ = false;
        buffer_.clear();
    }

    ServerAddress url_;
    std::chrono::milliseconds timeout_;
    // Declared before the streams that run on it, so it is destroyed after them.
    asio::io_context io_;
    std::optional<asio::ssl::context> tls_;
    std::optional<beast::tcp_stream> plain_;
    std::optional<beast::ssl_stream<beast::tcp_stream>> tlsStream_;
    // Can keep bytes read past an answer; they belong to this connection alone, so Open and Close
    // clear it.
    beast::flat_buffer buffer_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport(const ServerAddress& server, const RemoteBackendConfig& config) {
    return std::make_unique<BeastTransport>(server, config);
}

}  // namespace arbook::cloud::http
