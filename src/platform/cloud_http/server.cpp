/*
 * Serves the cloud API, and a folder of web files if one is set, over HTTP/1.1 on a TCP address or
 * a Unix socket. The accept loops hand each socket to Adopt, which makes a connection object on
 * one of several io_contexts; its handlers then chain from waiting through reading, answering and
 * writing back to waiting, until it closes. Each pending read or write holds a shared pointer to
 * its connection, so one with nothing pending is destroyed. Each context has one thread, while the
 * registry, counters and log are shared between threads. The constructor binds and listens, Start
 * launches the threads, and Stop drains and joins them.
 */
#include "platform/cloud_http/server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/cloud_http/beast_names.h"
#include "platform/cloud_http/web_files.h"
#include "platform/cloud_http/wire.h"

namespace arbook::cloud::http {
namespace {

using local = asio::local::stream_protocol;
using Clock = std::chrono::steady_clock;

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using UnixStream = beast::basic_stream<local, asio::any_io_executor, beast::unlimited_rate_policy>;

template <class S>
constexpr bool kIsTls = std::is_same_v<S, TlsStream>;

// A response is written within this time, or the connection is dropped; a large file gets more, as
// long as the client takes at least kSlowestReader bytes a second.
constexpr auto kWriteTimeout = std::chrono::seconds(10);
constexpr std::size_t kSlowestReader = 64 * 1024;
// After a refusal, what the client still sends is read and dropped for this long, or this much.
constexpr std::chrono::milliseconds kLinger{1000};
constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;
// Bytes asked for by the first read of a request: what a small request needs.
constexpr std::size_t kFirstRead = 2048;

// A reply of the web folder as a Beast body: its text, or a part of a file read in chunks as it is sent.
struct WebBody {
    using value_type = WebReply;
    // Zero where the reply has headers only, even though ContentLength still gives the length to
    // announce.
    static std::uint64_t size(const value_type& reply) { return reply.sendBody ? reply.ContentLength() : 0; }

    // Beast calls `init` once, then `get` for one buffer at a time until it says that nothing
    // follows. A returned buffer must stay valid until the next `get`, which is why the chunk is a
    // member.
    class writer {
    public:
        using const_buffers_type = asio::const_buffer;
        template <bool isRequest, class Fields>
        writer(const bhttp::header<isRequest, Fields>&, const value_type& reply) : reply_(reply) {}
        void init(error_code& ec) {
            ec = {};
            // A part of a file starts at its offset, not at the file's beginning.
            at_ = reply_.offset;
            left_ = size(reply_);
        }
        boost::optional<std::pair<const_buffers_type, bool>> get(error_code& ec) {
            ec = {};
            if (left_ == 0) return boost::none;
            if (!reply_.file) {
                left_ = 0;
                return {{asio::buffer(reply_.body), false}};
            }
            chunk_.resize(kChunk);
            // The minimum is taken in 64 bits before narrowing, so a huge remainder is not cut.
            // With 150,000 bytes left and full reads, the chunks are 65,536, 65,536 and 18,928
            // bytes.
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, kChunk));
            std::size_t n = reply_.file->Read(at_, chunk_.data(), want);
            // A file cut short while it is sent: this answer ends, its connection with it.
            if (n == 0) {
                ec = make_error_code(boost::system::errc::io_error);
                return boost::none;
            }
            // A read may give fewer bytes than asked for; position and remainder move by what
            // came.
            at_ += n;
            left_ -= n;
            return {{asio::buffer(chunk_.data(), n), left_ > 0}};
        }

    private:
        static constexpr std::size_t kChunk = 64 * 1024;
        // Refers to the body inside the response, so the response must outlive the writing;
        // Connection::Write sees to that with `hold`.
        const value_type& reply_;
        std::vector<char> chunk_;
        std::uint64_t at_ = 0, left_ = 0;
    };
};

// Lets the registry hold connections of different stream types, which Stop treats alike.
struct ConnectionBase {
    virtual ~ConnectionBase() = default;
    // Posted to the connection's own executor: closes it now if it waits for a request.
    virtual void CloseIfIdle() = 0;
};

std::string_view View(beast::string_view v) { return {v.data(), v.size()}; }

// The characters of a bearer token; `=` is accepted at any place, not just at the end.
bool IsTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

// "Bearer <token>" (the scheme in any case); false for anything else.
bool ParseBearer(std::string_view header, std::string& token) {
    // The token must have 1 to 512 characters: "BEARER abc=" gives "abc=", while "bearer " with
    // nothing after it fails the length test. `token` is written only on success.
    constexpr std::string_view kScheme = "bearer ";
    if (header.size() <= kScheme.size() || header.size() > kScheme.size() + 512) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return false;
    std::string_view t = header.substr(kScheme.size());
    for (char c : t)
        if (!IsTokenChar(c)) return false;
    token.assign(t);
    return true;
}

}  // namespace

// What the acceptors and all connections share. A connection keeps a plain reference to it, so the
// contexts, whose queued handlers own connections, must be gone before the other members.
struct Server::Impl {
    Impl(ServerConfig c, std::shared_ptr<ServicePool> p, AppOptions project)
        : config(std::move(c)), api(std::move(p), std::move(project), config.signIns) {}

    // Expects that no thread runs a context any more, since they are destroyed here by hand;
    // ~Server calls Stop first.
    ~Impl() {
        // The connections still queued in the context go with it; they need the rest of this.
        tcpAcceptor.reset();
        unixAcceptor.reset();
        // The acceptors' context first: an accept still queued there holds a socket of another context.
        ioOwner.reset();
        // The guards refer to the workers' contexts, so they go before them.
        work.clear();
        workers.clear();
    }

    // Declared before `api`, whose construction reads `config.signIns`.
    ServerConfig config;
    Api api;
    std::optional<WebFiles> web;
    // The acceptors, the stop and the first connections' context; each further thread runs a context of
    // its own, and connections are spread over them as they come. A context per thread, rather than all
    // threads on one: an event wakes the thread that waits for it, not one thread after another.
    std::unique_ptr<asio::io_context> ioOwner = std::make_unique<asio::io_context>(1);
    asio::io_context& io = *ioOwner;
    std::vector<std::unique_ptr<asio::io_context>> workers;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::atomic<std::size_t> nextContext{0};
    asio::io_context& NextContext() {
        // Goes round `io` and the workers: with three workers, the counts 4, 5, 6 and 7 give `io`,
        // then workers 0, 1 and 2.
        std::size_t i = nextContext++ % (workers.size() + 1);
        return i == 0 ? io : *workers[i - 1];
    }
    std::optional<asio::ssl::context> tls;
    std::optional<tcp::acceptor> tcpAcceptor;
    std::optional<local::acceptor> unixAcceptor;
    std::string unixPath;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    // Raised and lowered by a connection's constructor and destructor, so it includes refused
    // connections still being answered.
    std::atomic<std::size_t> connections{0};
    std::mutex registryMutex;
    // Weak pointers, so that being listed keeps no connection alive. The raw address is the key
    // because a destructor can still erase by it when its shared pointers are gone.
    std::unordered_map<ConnectionBase*, std::weak_ptr<ConnectionBase>> registry;
    std::mutex logMutex;
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    bool started = false;

    void Log(std::string_view method, std::string_view path, int status, Clock::time_point start,
             const std::string& client) {
        if (!config.accessLog) return;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Rounds to a thousandth of a millisecond: 1.23456 becomes 1235 / 1000 = 1.235.
        nlohmann::json line = {{"method", std::string(method)}, {"path", std::string(path)}, {"status", status},
                               {"ms", std::round(ms * 1000) / 1000}, {"client", client}};
        // The path comes from the client and may not be valid UTF-8; replacing the bad bytes keeps
        // `dump` from throwing.
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Only the callback runs under the lock: lines from several threads reach it one at a
        // time.
        std::lock_guard lock(logMutex);
        config.accessLog(text);
    }

    void AcceptTcp();
    void AcceptUnix();
    template <class Stream, class Socket>
    void Adopt(Socket socket, std::string client);
};

namespace {

template <class Stream>
class Connection : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
public:
    template <class... Args>
    Connection(Server::Impl& server, std::string client, Args&&... streamArgs)
        : server_(server),
          limits_(server.config.limits),
          stream_(std::forward<Args>(streamArgs)...),
          deadline_(stream_.get_executor()),
          client_(std::move(client)) {
        ++server_.connections;
    }
    ~Connection() override {
        {
            // Erasing does nothing for a connection that was never registered, so this also holds
            // if Run was not reached.
            std::lock_guard lock(server_.registryMutex);
            server_.registry.erase(this);
        }
        --server_.connections;
    }

    // Registration happens here and not in the constructor, because `weak_from_this` is empty
    // until `make_shared` has finished.
    void Run(bool refuse) {
        {
            std::lock_guard lock(server_.registryMutex);
            server_.registry.emplace(this, this->weak_from_this());
        }
        auto self = this->shared_from_this();
        // A refusal is an ordinary HTTP answer, so over TLS it has to wait for the handshake;
        // before it the client could not read it.
        auto next = [self, refuse] {
            if (refuse)
                return self->Reply("-", "-", 503, ErrorBody("resource-exhausted",
                                                            "The server holds as many connections as it can take; "
                                                            "try again later."),
                                   false);
            self->WaitRequest(self->limits_.headerTimeout);
        };
        if constexpr (kIsTls<Stream>) {
            Arm(limits_.headerTimeout);
            stream_.async_handshake(asio::ssl::stream_base::server, [self, next](error_code ec) {
                self->deadline_.cancel();
                if (ec) return self->Close();
                next();
            });
        } else {
            // The accept handler runs on the acceptors' context, while this stream may belong to
            // another; `dispatch` carries on in the stream's own.
            asio::dispatch(stream_.get_executor(), next);
        }
    }

    void CloseIfIdle() override {
        // Stop calls this from another thread, so `idle_` is read only on the connection's
        // executor. If a request began before this runs, the flag is down and the request is
        // finished normally.
        asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
            if (self->idle_) self->Close();
        });
    }

private:
    auto& Lowest() { return beast::get_lowest_layer(stream_); }

    // A deadline of our own rather than the stream's: the stream's closes the socket, and a client too
    // slow to send its request is still told why it is dropped.
    void Arm(std::chrono::milliseconds after) {
        // Setting a new time cancels the former wait, whose handler then gets an error and does
        // nothing. The weak pointer keeps a waiting timer from holding the connection alive.
        timedOut_ = false;
        deadline_.expires_after(after);
        deadline_.async_wait([weak = this->weak_from_this()](error_code ec) {
            auto self = weak.lock();
            if (ec || !self) return;
            // Set before the cancel, so the aborted read's handler can tell a timeout from a
            // client that left.
            self->timedOut_ = true;
            error_code ignored;
            self->Lowest().socket().cancel(ignored);
        });
    }

    void WaitRequest(std::chrono::milliseconds wait) {
        if (server_.stopping) return Close();
        // Bytes of the next request may have come with the last one. They are in the buffer
        // already, and waiting on the socket could wait for nothing.
        if (buffer_.size() > 0) return ReadHeader();
        // Waiting for a request to begin; a stopping server closes the connection here.
        idle_ = true;
        Arm(wait);
        // A plain read first, so that silence and a slow request are told apart: silence past
        // `wait` closes without an answer, and the header deadline starts only once bytes have
        // come.
        stream_.async_read_some(buffer_.prepare(kFirstRead), [self = this->shared_from_this()](error_code ec,
                                                                                              std::size_t n) {
            self->idle_ = false;
            self->deadline_.cancel();
            if (ec) return self->Close();
            self->buffer_.commit(n);
            self->ReadHeader();
        });
    }

    void ReadHeader() {
        // A parser serves one message, so each request gets a new one, with its limits set before
        // any byte is parsed.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits_.headerBytes));
        parser_->body_limit(limits_.bodyBytes);
        // Taken when the request begins to arrive, so the logged time leaves out the idle wait
        // before it.
        start_ = Clock::now();
        Arm(limits_.headerTimeout);
        bhttp::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->deadline_.cancel();
            if (ec) return self->Refused(ec, "headers");
            self->OnHeader();
        });
    }

    void OnHeader() {
        auto& req = parser_->get();
        // Copied out of the parser because Respond gives the parser up, and because a refusal
        // during the body still has to name the request in the log.
        method_ = std::string(req.method_string());
        std::string_view target = View(req.target());
        // Cuts the query off: "/v1/me?x=1" becomes "/v1/me", and without a `?` the whole target
        // stays. The log and the choice between API and web folder use this form.
        path_ = std::string(target.substr(0, target.find('?')));
        // A request without a body is complete with its headers, so there is nothing more to wait
        // for.
        if (parser_->is_done()) return Respond();
        if (beast::iequals(req[bhttp::field::expect], "100-continue")) {
            // The write only refers to the message, so the handler holds the shared pointer until
            // it is done.
            auto cont = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, 11);
            Lowest().expires_after(kWriteTimeout);
            return bhttp::async_write(stream_, *cont, [self = this->shared_from_this(), cont](error_code ec, std::size_t) {
                self->Lowest().expires_never();
                if (ec) return self->Close();
                self->ReadBody();
            });
        }
        ReadBody();
    }

    void ReadBody() {
        Arm(limits_.bodyTimeout);
        bhttp::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->deadline_.cancel();
            if (ec) return self->Refused(ec, "body");
            self->Respond();
        });
    }

    // The timeout is tested first: its cancelled read arrives as `operation_aborted`, which
    // further down means a silent close. Each answer given here ends the connection, since the
    // rest of the broken request would be read as the next one.
    void Refused(error_code ec, const char* part) {
        if (timedOut_) {
            std::string limit = std::to_string((std::string_view(part) == "body" ? limits_.bodyTimeout
                                                                                 : limits_.headerTimeout)
                                                   .count()) + " ms";
            return Reply(method_, path_, 408,
                         ErrorBody("resource-exhausted", std::string("The request's ") + part +
                                                             " did not arrive in time (at most " + limit + ")."),
                         false);
        }
        if (ec == bhttp::error::body_limit)
            return Reply(method_, path_, 413,
                         ErrorBody("resource-exhausted", "The request body is larger than " +
                                                             std::to_string(limits_.bodyBytes) + " bytes."),
                         false);
        if (ec == bhttp::error::header_limit)
            return Reply(method_, path_, 431,
                         ErrorBody("resource-exhausted", "The request line and headers are larger than " +
                                                             std::to_string(limits_.headerBytes) + " bytes."),
                         false);
        // The client is gone or stopped halfway, so nobody is left to answer.
        if (ec == bhttp::error::end_of_stream || ec == asio::error::eof || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset || ec == bhttp::error::partial_message)
            return Close();
        Reply(method_, path_, 400, ErrorBody("invalid-argument", "The request is not valid HTTP/1.1."), false);
    }

    void Respond() {
        auto req = parser_->release();
        parser_.reset();
        if (server_.web && !IsApiPath(path_)) return ReplyWeb(req);
        ApiRequest request;
        request.method = method_;
        request.target = std::string(req.target());
        // A header that does not parse is flagged rather than treated as absent, so the API can
        // tell the two apart.
        if (auto auth = req.find(bhttp::field::authorization); auth != req.end())
            request.malformedAuthorization = !ParseBearer(View(auth->value()), request.bearer);
        request.projectId = std::string(View(req["X-Arbook-Project"]));
        request.apiKey = std::string(View(req["X-Arbook-Api-Key"]));
        request.body = std::move(req.body());
        request.client = client_;
        // Runs in place on this context's thread: the other connections of the same context wait
        // until it returns.
        ApiResponse response = server_.api.Handle(request);
        // Once the server is stopping, the answer announces the end of the connection, and Write
        // then closes it.
        Reply(method_, path_, response.status, std::move(response.body), req.keep_alive() && !server_.stopping);
    }

    void Reply(std::string method, std::string path, int status, std::string body, bool keepAlive) {
        auto res = std::make_shared<bhttp::response<bhttp::string_body>>(static_cast<bhttp::status>(status), 11);
        if (!body.empty()) res->set(bhttp::field::content_type, "application/json");
        res->set(bhttp::field::cache_control, "no-store");
        res->keep_alive(keepAlive);
        res->body() = std::move(body);
        res->prepare_payload();
        // Logged before writing, so the time covers reading and handling but not a slow client's
        // download.
        server_.Log(method, path, status, start_, client_);
        Write(res, *res, keepAlive);
    }

    // A file of the web folder, or its refusal.
    void ReplyWeb(const bhttp::request<bhttp::string_body>& req) {
        WebRequest request;
        request.method = method_;
        request.target = std::string(req.target());
        request.ifNoneMatch = std::string(View(req[bhttp::field::if_none_match]));
        request.range = std::string(View(req[bhttp::field::range]));
        request.ifRange = std::string(View(req[bhttp::field::if_range]));
        request.acceptEncoding = std::string(View(req[bhttp::field::accept_encoding]));
        auto res = std::make_shared<bhttp::response<WebBody>>();
        res->body() = server_.web->Handle(request);
        // Refers into the response's own body; the shared response must not be replaced while
        // `reply` is in use.
        const WebReply& reply = res->body();
        res->version(11);
        res->result(static_cast<bhttp::status>(reply.status));
        for (const auto& [name, value] : reply.headers) res->set(name, value);
        const bool keepAlive = req.keep_alive() && !server_.stopping;
        res->keep_alive(keepAlive);
        // Set by hand because WebBody::size is 0 for a reply with headers only, whose real length
        // should still be announced. A 304 goes without one.
        if (reply.status != 304) res->content_length(reply.ContentLength());
        server_.Log(method_, path_, reply.status, start_, client_);
        Write(res, *res, keepAlive, static_cast<std::size_t>(WebBody::size(reply)));
    }

    // Writes a response that `hold` keeps alive, then waits for the next request or lingers and closes.
    template <class Message>
    void Write(std::shared_ptr<void> hold, Message& res, bool keepAlive, std::size_t bodyBytes = 0) {
        // Forgets the answered request, so a later one that fails before its headers are read is
        // logged as "-" and not under the old path.
        method_ = "-";
        path_ = "-";
        // The stream's own deadline serves here, since a client that takes no answer can just be
        // dropped. A body of 10 MiB gets 10 + 10,485,760 / 65,536 = 170 seconds; API replies pass
        // no size and get 10.
        Lowest().expires_after(kWriteTimeout + std::chrono::seconds(bodyBytes / kSlowestReader));
        bhttp::async_write(stream_, res, [self = this->shared_from_this(), hold, keepAlive](error_code ec, std::size_t) {
            // Lifted, or this deadline would run on into the idle wait that follows.
            self->Lowest().expires_never();
            if (ec) return self->Close();
            if (!keepAlive) return self->Linger();
            self->WaitRequest(self->limits_.idleTimeout);
        });
    }

    // Closing with unread bytes from the client (a refused request's rest) would reset the connection,
    // and the client could lose the answer just sent: the sending side is shut first, and what still
    // comes is read and dropped for a moment.
    void Linger() {
        if constexpr (kIsTls<Stream>) {
            return Close();
        } else {
            error_code ignored;
            Lowest().socket().shutdown(asio::socket_base::shutdown_send, ignored);
            // Set once for the whole drain and not renewed per read, so a client that trickles
            // bytes cannot prolong it.
            Arm(kLinger);
            Drain(0);
        }
    }

    // Ends when the client closes, when the deadline cancels the read, or when the total passes
    // kLingerBytes; the total travels along as the argument.
    void Drain(std::size_t dropped) {
        if (dropped > kLingerBytes) return Close();
        Lowest().socket().async_read_some(asio::buffer(drop_),
                                          [self = this->shared_from_this(), dropped](error_code ec, std::size_t n) {
                                              if (ec) return self->Close();
                                              self->Drain(dropped + n);
                                          });
    }

    // Pending operations fail after this, and as their handlers let go of the last shared pointers
    // the connection is destroyed. Errors are ignored because the socket may be dead already.
    void Close() {
        deadline_.cancel();
        error_code ignored;
        Lowest().socket().shutdown(asio::socket_base::shutdown_both, ignored);
        Lowest().close();
    }

    Server::Impl& server_;
    const ServerLimits& limits_;
    Stream stream_;
    // Declared after `stream_`, whose executor it is built with.
    asio::steady_timer deadline_;
    std::string client_;
    // Kept from one request to the next, since it may already hold the start of the following one.
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    Clock::time_point start_ = Clock::now();
    std::string method_ = "-", path_ = "-";
    bool idle_ = false;
    bool timedOut_ = false;
    std::array<char, 4096> drop_{};
};

}  // namespace

template <class Stream, class Socket>
void Server::Impl::Adopt(Socket socket, std::string client) {
    // Read before the new connection counts itself: with a limit of 100 and 100 open, the next one
    // is answered 503.
    const bool refuse = connections.load() >= config.limits.maxConnections;
    std::shared_ptr<Connection<Stream>> c;
    if constexpr (kIsTls<Stream>)
        c = std::make_shared<Connection<Stream>>(*this, std::move(client), std::move(socket), *tls);
    else
        c = std::make_shared<Connection<Stream>>(*this, std::move(client), std::move(socket));
    // The local pointer ends with this function; from here the operations that Run starts keep the
    // connection alive.
    c->Run(refuse);
}

void Server::Impl::AcceptTcp() {
    // The argument picks the context the new socket will live on, while this handler stays on the
    // acceptors' own. One accept is pending at a time, and each handler starts the next.
    tcpAcceptor->async_accept(NextContext(), [this](error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (ec) {
            // Out of descriptors or the like: wait a moment rather than spin.
            auto t = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(50));
            // The handler holds the timer, which would otherwise be destroyed on return and its
            // wait cancelled.
            return t->async_wait([this, t](error_code) { if (!stopping) AcceptTcp(); });
        }
        error_code e;
        auto peer = socket.remote_endpoint(e);
        // The client may have left before it was looked at; it then has no address and is logged
        // as "-".
        std::string client = e ? "-" : peer.address().to_string();
        socket.set_option(tcp::no_delay(true), e);
        if (tls)
            Adopt<TlsStream>(std::move(socket), std::move(client));
        else
            Adopt<PlainStream>(std::move(socket), std::move(client));
        AcceptTcp();
    });
}

void Server::Impl::AcceptUnix() {
    unixAcceptor->async_accept(NextContext(), [this](error_code ec, local::socket socket) {
        if (stopping) return;
        if (ec) {
            // The same pause as for TCP, for the same reason.
            auto t = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(50));
            return t->async_wait([this, t](error_code) { if (!stopping) AcceptUnix(); });
        }
        Adopt<UnixStream>(std::move(socket), "unix");
        AcceptUnix();
    });
}

Server::Server(ServerConfig config, std::shared_ptr<ServicePool> pool, AppOptions project)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(pool), std::move(project))) {
    // Listening starts here, so a bad setting or a taken address throws before any thread exists.
    // Clients can already connect, and wait in the system's queue until Start.
    Impl& s = *impl_;
    if (!s.config.webRoot.empty()) s.web.emplace(s.config.webRoot);
    const std::string& listen = s.config.listen;
    // One of the two is enough to ask for TLS, so a forgotten half is an error and not a quiet
    // fall back to plain HTTP.
    const bool wantsTls = !s.config.tlsCert.empty() || !s.config.tlsKey.empty();
    if (wantsTls) {
        if (s.config.tlsCert.empty() || s.config.tlsKey.empty())
            throw std::runtime_error("TLS needs both --tls-cert and --tls-key");
        s.tls.emplace(asio::ssl::context::tls_server);
        s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                           asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                           asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        error_code ec;
        s.tls->use_certificate_chain_file(s.config.tlsCert, ec);
        if (ec) throw std::runtime_error("the TLS certificate " + s.config.tlsCert + " cannot be used: " + ec.message());
        s.tls->use_private_key_file(s.config.tlsKey, asio::ssl::context::pem, ec);
        if (ec) throw std::runtime_error("the TLS key " + s.config.tlsKey + " cannot be used: " + ec.message());
    }
    error_code ec;
    // A slash marks a Unix socket, so one in the current directory must be written "./api.sock"; a
    // bare "api.sock" is read as an address and refused.
    if (listen.find('/') != std::string::npos) {
        s.unixPath = listen;
        // `lstat` does not follow a symbolic link, so a link that points to a socket is left alone
        // as well.
        struct stat st {};
        // A socket left by a server that died is replaced; any other file is not touched.
        if (lstat(listen.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(listen.c_str());
        s.unixAcceptor.emplace(s.io);
        local::endpoint ep(listen);
        s.unixAcceptor->open(ep.protocol(), ec);
        // Each step runs only if the one before it succeeded, so `ec` ends up with the first
        // failure.
        if (!ec) s.unixAcceptor->bind(ep, ec);
        if (!ec) s.unixAcceptor->listen(asio::socket_base::max_listen_connections, ec);
        if (ec) throw std::runtime_error("cannot listen on the Unix socket " + listen + ": " + ec.message());
        return;
    }
    // The last colon separates the port: "[::1]:8080" gives "[::1]", whose brackets are removed
    // below, and 8080.
    auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon + 1 >= listen.size())
        throw std::runtime_error("--listen needs ADDRESS:PORT or a Unix socket path, not \"" + listen + "\"");
    std::string host = listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Accepts numeric addresses only; "localhost" is refused, as no name is looked up.
    auto address = asio::ip::make_address(host, ec);
    if (ec) throw std::runtime_error("--listen: \"" + host + "\" is not an IP address");
    int port = 0;
    try {
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        // `stoi` stops at the first character that is no digit: for "80x" it uses 2 of 3
        // characters, and the port is refused. Port 0 is allowed and lets the system choose; Port
        // and Url tell the result.
        if (used != listen.size() - colon - 1) port = -1;
    } catch (const std::exception&) {
        port = -1;
    }
    if (port < 0 || port > 65535) throw std::runtime_error("--listen: the port must be a number from 0 to 65535");
    if (!s.tls && !address.is_loopback())
        throw std::runtime_error("plain HTTP is served only on a loopback address or a Unix socket: give --tls-cert "
                                 "and --tls-key to listen on " + host);
    tcp::endpoint ep(address, static_cast<unsigned short>(port));
    s.tcpAcceptor.emplace(s.io);
    s.tcpAcceptor->open(ep.protocol(), ec);
    // Allows a restart on the same port while old connections are still in TIME_WAIT.
    if (!ec) s.tcpAcceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.tcpAcceptor->bind(ep, ec);
    if (!ec) s.tcpAcceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot listen on " + listen + ": " + ec.message());
}

Server::~Server() {
    // Ends at once whatever an earlier Stop has not; after a finished Stop it has nothing left to
    // end. The socket file is removed only afterwards.
    Stop(std::chrono::milliseconds(0));
    if (!impl_->unixPath.empty()) unlink(impl_->unixPath.c_str());
}

unsigned short Server::Port() const {
    if (!impl_->tcpAcceptor) return 0;
    error_code ec;
    // Asks the socket rather than the settings, so it gives the port the system chose for port 0.
    // Once the acceptor is closed the result is 0.
    return impl_->tcpAcceptor->local_endpoint(ec).port();
}

std::string Server::Url() const {
    if (!impl_->unixPath.empty()) return impl_->unixPath;
    error_code ec;
    auto ep = impl_->tcpAcceptor->local_endpoint(ec);
    // An IPv6 address needs brackets, or its colons would run into the port's.
    std::string host = ep.address().is_v6() ? "[" + ep.address().to_string() + "]" : ep.address().to_string();
    return std::string(impl_->tls ? "https://" : "http://") + host + ":" + std::to_string(ep.port());
}

void Server::Start() {
    Impl& s = *impl_;
    if (s.started) return;
    s.started = true;
    // The accepts are queued before the workers exist, so the first connection gets `io`. Their
    // handlers cannot run until the threads start below, so `workers` can be filled without a
    // lock.
    if (s.tcpAcceptor) s.AcceptTcp();
    if (s.unixAcceptor) s.AcceptUnix();
    // The threads wait on the store most of the time: two per core by default.
    int n = s.config.threads > 0 ? s.config.threads
                                 : std::clamp(2 * static_cast<int>(std::thread::hardware_concurrency()), 8, 64);
    // `io` counts as one of the n, so n - 1 workers are made. By default 16 cores give 32 threads,
    // 2 cores are raised to 8, and 64 cores are held to 64.
    for (int i = 1; i < n; ++i) {
        s.workers.push_back(std::make_unique<asio::io_context>(1));
        // A worker without connections has no work, and its `run` would return at once without the
        // guard. `io` needs none, as its pending accept keeps it going.
        s.work.push_back(asio::make_work_guard(*s.workers.back()));
    }
    auto run = [](asio::io_context& io) {
        for (;;) {
            try {
                // An exception from a handler leaves `run` but does not stop the context, so the
                // loop can enter it again without a restart.
                io.run();
                return;
            } catch (const std::exception&) {
                // A handler's failure ends that connection, never the server.
            }
        }
    };
    s.threads.emplace_back([&s, run] { run(s.io); });
    for (auto& w : s.workers) s.threads.emplace_back([run, io = w.get()] { run(*io); });
}

void Server::Stop(std::chrono::milliseconds grace) {
    Impl& s = *impl_;
    // The exchange lets only the first call begin the shutdown; later ones go on to the joins. A
    // server never started has no context running that could do the posted work.
    if (!s.stopping.exchange(true) && s.started) {
        // The acceptors are used on `io`, so they are closed there and not on the caller's thread.
        asio::post(s.io, [&s, grace] {
            error_code ignored;
            if (s.tcpAcceptor) s.tcpAcceptor->close(ignored);
            if (s.unixAcceptor) s.unixAcceptor->close(ignored);
            // Strong pointers are gathered under the lock and used after it: a connection's
            // destructor takes the same mutex, and releasing the last pointer inside would
            // deadlock.
            std::vector<std::shared_ptr<ConnectionBase>> open;
            {
                std::lock_guard lock(s.registryMutex);
                for (auto& [p, weak] : s.registry)
                    if (auto c = weak.lock()) open.push_back(std::move(c));
            }
            for (auto& c : open) c->CloseIfIdle();
            // Requests in flight finish, then their connections close; after the grace, whatever is left goes.
            auto until = Clock::now() + grace;
            auto poll = std::make_shared<asio::steady_timer>(s.io);
            auto check = std::make_shared<std::function<void()>>();
            *check = [&s, until, poll, check] {
                // Checked every 10 ms. With a grace of 0 the first check already stops everything,
                // since `until` has passed.
                if (s.connections.load() == 0 || Clock::now() >= until) {
                    s.work.clear();
                    // Makes `run` return with handlers still queued; the connections they hold are
                    // destroyed with the contexts in ~Impl.
                    for (auto& w : s.workers) w->stop();
                    s.io.stop();
                    *check = nullptr;  // ends the cycle of the handler holding itself
                    return;
                }
                poll->expires_after(std::chrono::milliseconds(10));
                poll->async_wait([check](error_code) { if (*check) (*check)(); });
            };
            (*check)();
        });
    }
    // A thread cannot join itself, so a Stop called from one of the server's own threads leaves
    // that one out.
    for (auto& t : s.threads)
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    {
        // Set under the mutex, so that Wait cannot test `done` and then miss the notification
        // before it sleeps.
        std::lock_guard lock(s.doneMutex);
        s.done = true;
    }
    s.doneCv.notify_all();
}

void Server::Wait() {
    // Returns at once if a Stop has already finished, because the condition is tested before
    // sleeping.
    std::unique_lock lock(impl_->doneMutex);
    impl_->doneCv.wait(lock, [&] { return impl_->done; });
}

std::size_t Server::Connections() const { return impl_->connections.load(); }

}  // namespace arbook::cloud::http
