/*
 * Turns the store's calls into JSON requests to the server, and its answers back into results or
 * CloudErrors. The backend parses the URL once when it is built; Connect then makes a service with
 * a connection of its own and checks the project before handing it over. The service's methods
 * share one path: encode the input, send it, turn an unexpected status into an error through Fail,
 * and pick the needed fields out of the answer. The session token is passed in with each call and
 * not kept here. A service has one transport and one scratch buffer and no lock, so its calls must
 * not overlap.
 */
#include "platform/cloud_http/remote_backend.h"

#include <arpa/inet.h>

#include <algorithm>

#include "platform/cloud/error.h"
#include "platform/cloud/settings.h"
#include "platform/cloud/value_codec.h"
#include "platform/cloud_http/transport.h"
#include "platform/cloud_http/wire.h"

namespace arbook::cloud::http {
namespace {

using json = nlohmann::json;

// A batch of queued writes stays well under the server's body limit.
constexpr std::size_t kBatchBytes = kMaxBodyBytes / 2;

// A numeric address on this machine (127.0.0.0/8 or ::1), as the address itself, not a name looked up.
bool LoopbackAddress(const std::string& host) {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Splits the text into scheme, host and port, or throws InvalidSettings. After the scheme,
// "[::1]:8080" gives host "::1" and port "8080"; the brackets are dropped.
ServerAddress ParseUrl(const std::string& text) {
    // Each call throws, so the code after a failed check can rely on that check.
    auto bad = [&](const std::string& why) {
        throw CloudError(ErrorCode::InvalidSettings, "Store.Url \"" + text + "\" " + why);
    };
    ServerAddress u;
    std::string rest;
    if (text.rfind("https://", 0) == 0) {
        u.tls = true;
        rest = text.substr(8);
    } else if (text.rfind("http://", 0) == 0) {
        rest = text.substr(7);
    } else {
        bad("must start with https:// (or http:// to a loopback address)");
    }
    if (auto slash = rest.find('/'); slash != std::string::npos) {
        // A single trailing slash is accepted and cut off; anything longer is a path and is
        // refused.
        if (rest.substr(slash) != "/") bad("must name only the server (no path)");
        rest.resize(slash);
    }
    // An IPv6 address has colons of its own, so its port can be told apart only after the closing
    // bracket.
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string::npos) bad("has an unclosed [");
        u.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') bad("has text after the address");
        u.port = rest.empty() ? "" : rest.substr(1);
    } else {
        // Without a colon `rfind` gives npos, and `substr(0, npos)` takes the whole rest as the
        // host.
        auto colon = rest.rfind(':');
        u.host = rest.substr(0, colon);
        u.port = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    if (u.host.empty()) bad("names no server");
    // Also reached by "host:", whose port is empty.
    if (u.port.empty()) u.port = u.tls ? "443" : "80";
    if (!std::all_of(u.port.begin(), u.port.end(), [](char c) { return c >= '0' && c <= '9'; }) || u.port.size() > 5)
        bad("has a port that is not a number");
    // The host is judged as written: another name that would resolve to this machine is refused
    // too, since nothing is looked up here.
    if (!u.tls) {
        if (u.host != "localhost" && !LoopbackAddress(u.host))
            bad("sends sign-ins in clear: use https:// for a server that is not on this machine");
    }
    return u;
}

// The body is null as well when the answer was not readable JSON, so its users test its type
// before they look inside.
struct Answer {
    int status = 0;
    json body;  // null when empty
};

// The service's side of a request: the app's project and key on each, the bearer where signed in, the answer's
// JSON read; no answer at all is the server out of reach (the write waits in the local queue).
class Connection {
public:
    Connection(const ServerAddress& url, const RemoteBackendConfig& config, const AppOptions& options)
        : url_(url), options_(options), transport_(MakeHttpTransport(url, config)) {}

    // Returns an answer of any status; judging it is the caller's work. An empty bearer, as for
    // sign-in and the project check, sends no Authorization header.
    Answer Send(const char* method, const std::string& target, std::string body, const std::string& bearer) {
        HttpRequest req{method, target, {{"X-Arbook-Project", options_.ProjectId}, {"X-Arbook-Api-Key", options_.ApiKey}},
                        std::move(body)};
        if (!bearer.empty()) req.headers.emplace_back("Authorization", "Bearer " + bearer);
        if (!req.body.empty()) req.headers.emplace_back("Content-Type", "application/json");
        HttpResponse res;
        try {
            res = transport_->Send(req);
        } catch (const TransportError& e) {
            // SignIn's body holds the password, so this copy is overwritten on failure here and on
            // success below.
            std::fill(req.body.begin(), req.body.end(), '\0');
            throw CloudError(ErrorCode::Unavailable,
                             "the cloud server " + url_.host + ":" + url_.port + " cannot be reached (" + e.what() + ")");
        }
        std::fill(req.body.begin(), req.body.end(), '\0');
        Answer a;
        a.status = res.status;
        if (!res.body.empty()) {
            try {
                a.body = ParseBody(res.body);
            } catch (const CloudError&) {
                // The status still counts without a readable body: a 502 with an HTML page becomes
                // an answer with a null body, and Fail words its message from the number.
                a.body = nullptr;
            }
        }
        return a;
    }

private:
    ServerAddress url_;
    AppOptions options_;
    std::unique_ptr<HttpTransport> transport_;
};

// Prefers the server's own error code and message, each taken only if it is text. With neither, a
// 502 gives Unavailable and "the cloud server answered 502".
[[noreturn]] void Fail(const Answer& a) {
    std::string name, message = "the cloud server answered " + std::to_string(a.status);
    if (a.body.is_object() && a.body.contains("error") && a.body["error"].is_object()) {
        const json& e = a.body["error"];
        if (e.contains("code") && e["code"].is_string()) name = e["code"].get<std::string>();
        if (e.contains("message") && e["message"].is_string()) message = e["message"].get<std::string>();
    }
    // Whatever the server's trouble, a 5xx may pass later: the write waits in the local queue.
    ErrorCode code = a.status >= 500 ? ErrorCode::Unavailable : CodeFromName(name, a.status);
    throw CloudError(code, message);
}

// The reference points into the answer, which must outlive it. The test for the key has to come
// first: `[]` on a const json object requires the key to exist.
const json& Field(const Answer& a, const char* key) {
    if (!a.body.is_object() || !a.body.contains(key))
        throw CloudError(ErrorCode::Internal, std::string("the cloud server's answer lacks \"") + key + "\"");
    return a.body[key];
}

std::string TextField(const Answer& a, const char* key) {
    const json& v = Field(a, key);
    if (!v.is_string()) throw CloudError(ErrorCode::Internal, std::string("the cloud server's \"") + key + "\" is not text");
    return v.get<std::string>();
}

// Strict handling throws on text that is not valid UTF-8, rather than sending something other than
// what the caller gave.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::strict); }

class RemoteService : public Service {
public:
    RemoteService(const ServerAddress& url, const RemoteBackendConfig& config, const AppOptions& options)
        : connection_(url, config, options) {}

    // Whether the server serves the app's project with the app's key; throws CloudError.
    void CheckProject() {
        Answer a = connection_.Send("GET", "/v1/project", "", "");
        if (a.status != 200) Fail(a);
    }

    SignInResult SignIn(const std::string& email, const Secret& password) override {
        // Checked before anything is sent, so a password of unfit size costs no request.
        CheckPasswordSize(password.view());
        std::string body = Dump({{"email", email}, {"password", std::string(password.view())}});
        Answer a = connection_.Send("POST", "/v1/sign-in", std::move(body), "");
        if (a.status != 200) Fail(a);
        return {TextField(a, "uid"), TextField(a, "email"), TextField(a, "token")};
    }

    void SignOut(const std::string& token) override {
        if (token.empty()) return;
        Answer a = connection_.Send("POST", "/v1/sign-out", "", token);
        // 401 means the session is gone already, which is what signing out wants, so it counts as
        // success.
        if (a.status != 204 && a.status != 401) Fail(a);
    }

    void Set(const std::string& token, const std::string& collection, const std::string& id, const ValueMap& fields,
             bool merge, const std::string& writeId) override {
        if (token.empty()) throw CloudError(ErrorCode::Unauthenticated, "No parent is signed in.");
        // What no store could hold is refused here, as every backend does, before it is on the wire
        // (JSON has no NaN, and a write the server refused would not be queued anyway).
        EncodeFieldsInto(fields, scratch_);
        json body = {{"fields", FieldsToJson(fields)}, {"merge", merge}};
        if (!writeId.empty()) body["writeId"] = writeId;
        // The two names are encoded one by one, so that the slash between them stays a separator.
        Answer a = connection_.Send("PUT", "/v1/documents/" + EncodeSegment(collection) + "/" + EncodeSegment(id),
                                    Dump(body), token);
        if (a.status != 200) Fail(a);
    }

    // Queued writes in one request (POST /v1/batch), as many as fit well under the server's body limit.
    std::vector<WriteOutcome> SetMany(const std::string& token, const std::vector<const QueuedWrite*>& writes) override {
        // The request covers a leading run of `writes`: the loop stops at the first one that does
        // not encode or no longer fits. Fewer outcomes than writes is therefore normal, and the
        // caller has to offer the rest again.
        json list = json::array();
        std::size_t bytes = 0;
        for (const QueuedWrite* w : writes) {
            try {
                EncodeFieldsInto(w->fields, scratch_);
            } catch (const CloudError&) {
                break;  // the writes before it go first; alone, it is refused below
            }
            json one = {{"collection", w->collection}, {"id", w->id}, {"fields", FieldsToJson(w->fields)},
                        {"merge", w->merge}};
            if (!w->writeId.empty()) one["writeId"] = w->writeId;
            std::size_t size = Dump(one).size();
            // The first write is taken whatever its size, since the list is still empty. The sum
            // leaves out the commas and the wrapping object; the gap between kBatchBytes and the
            // body limit has room for them.
            if (!list.empty() && bytes + size > kBatchBytes) break;
            bytes += size;
            list.push_back(std::move(one));
        }
        // One write (or one no store could hold, or one too large for a batch) goes as it would alone.
        if (list.size() <= 1) return Service::SetMany(token, {writes.begin(), writes.begin() + (writes.empty() ? 0 : 1)});
        if (token.empty()) throw CloudError(ErrorCode::Unauthenticated, "No parent is signed in.");
        Answer a = connection_.Send("POST", "/v1/batch", Dump({{"writes", std::move(list)}}), token);
        if (a.status != 200) Fail(a);
        const json& results = Field(a, "results");
        std::vector<WriteOutcome> out;
        if (!results.is_array()) throw CloudError(ErrorCode::Internal, "the cloud server's \"results\" is not a list");
        for (const auto& r : results) {
            // An entry without "error" is a write the server took, told by a default outcome.
            if (!r.is_object() || !r.contains("error")) {
                out.push_back({});
                continue;
            }
            const json& e = r["error"];
            std::string name = e.is_object() && e.contains("code") && e["code"].is_string() ? e["code"].get<std::string>() : "";
            std::string message = e.is_object() && e.contains("message") && e["message"].is_string()
                                      ? e["message"].get<std::string>()
                                      : "refused";
            // The batch as a whole answered 200 and an entry has no status of its own, so 400
            // stands in and marks a refusal.
            ErrorCode code = CodeFromName(name, 400);
            // The CloudError is built only for its text, so a batched refusal reads like a thrown
            // one.
            out.push_back({code, CloudError(code, message).what()});
        }
        return out;
    }

    std::vector<StoredDocument> Query(const std::string& token, const std::string& collection,
                                      const std::vector<FieldFilter>& filters) override {
        if (token.empty()) throw CloudError(ErrorCode::Unauthenticated, "No parent is signed in.");
        json where = json::array();
        // Each condition is a two-element list: the field's name, then its value.
        for (const auto& f : filters) where.push_back(json::array({f.field, ValueToJson(f.value)}));
        Answer a = connection_.Send("POST", "/v1/query",
                                    Dump({{"collection", collection}, {"where", std::move(where)}}), token);
        if (a.status != 200) Fail(a);
        const json& docs = Field(a, "documents");
        std::vector<StoredDocument> out;
        if (!docs.is_array()) throw CloudError(ErrorCode::Internal, "the cloud server's \"documents\" is not a list");
        out.reserve(docs.size());
        for (const auto& d : docs) {
            // One malformed document fails the whole query; skipping it would look to the caller
            // as if the document did not exist.
            if (!d.is_object() || !d.contains("id") || !d["id"].is_string() || !d.contains("fields"))
                throw CloudError(ErrorCode::Internal, "the cloud server sent a document without its id or fields");
            out.push_back({d["id"].get<std::string>(), JsonToFields(d["fields"])});
        }
        return out;
    }

    // Only 200 and 401 decide the question. Anything else throws, so a server in trouble (503,
    // say) is not mistaken for an ended session. Fail does not return, hence no value at the end.
    bool SessionLive(const std::string& token) override {
        if (token.empty()) return false;
        Answer a = connection_.Send("GET", "/v1/me", "", token);
        if (a.status == 200) return true;
        if (a.status == 401) return false;
        Fail(a);
    }

private:
    Connection connection_;
    // Receives the encoding made just to see whether the fields can be stored; its bytes are not
    // read here. As a member it can keep its memory from call to call.
    std::string scratch_;
};

class RemoteBackend : public Backend {
public:
    // `url_` is parsed from `config_`, so `config_` must stay declared first. An unusable URL
    // throws here, before any connection is tried.
    explicit RemoteBackend(RemoteBackendConfig config) : config_(std::move(config)), url_(ParseUrl(config_.url)) {}
    std::unique_ptr<Service> Connect(const AppOptions& options) override {
        if (options.ProjectId.empty() || options.ApiKey.empty())
            throw CloudError(ErrorCode::InvalidSettings, "the app's cloud settings lack a project id or an API key");
        auto service = std::make_unique<RemoteService>(url_, config_, options);
        // The caller gets a service only after the server accepted the project and key; a server
        // out of reach makes Connect throw Unavailable.
        service->CheckProject();
        return service;
    }
    bool Remote() const override { return true; }

private:
    RemoteBackendConfig config_;
    ServerAddress url_;
};

}  // namespace

std::shared_ptr<Backend> MakeRemoteBackend(RemoteBackendConfig config) {
    return std::make_shared<RemoteBackend>(std::move(config));
}

std::shared_ptr<Backend> RemoteBackendFromSettings(const StoreSettings& store) {
    try {
        // Only the URL is judged at this point. The certificate authority file is loaded when
        // Connect builds the transport, so a bad one throws there instead of giving null here.
        return MakeRemoteBackend({store.url, store.caFile.string(), std::chrono::milliseconds(store.timeoutMs)});
    } catch (const CloudError&) {
        return nullptr;
    }
}

}  // namespace arbook::cloud::http
