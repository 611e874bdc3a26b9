/*
 * Turns one HTTP request into calls on a CloudService and the outcome into a status and JSON body.
 * Handle passes the request to Route, which splits the path, matches it, checks the method and,
 * where a session is needed, that a token came, then works through a connection leased from the
 * pool. Failures travel as exceptions up to Handle, which makes error bodies of them; the health
 * check and the batch loop catch some of them earlier. The pool's idle list and the table of
 * sign-in attempts are shared between threads, each behind its own mutex.
 */
#include "platform/cloud_http/api.h"

#include <string_view>

#include "platform/cloud/ids.h"
#include "platform/cloud_http/wire.h"

namespace arbook::cloud::http {
namespace {

using json = nlohmann::json;

// Refusals of the HTTP layer itself, with codes of their own.
struct Refusal {
    int status;
    std::string code;
    std::string message;
};

// The replace handler matters for stored text that is not valid UTF-8: with the default handler
// dump() would throw, and the answer would become a 500.
ApiResponse Json(int status, const json& body) {
    return {status, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

ApiResponse Error(int status, std::string_view code, std::string_view message) {
    return {status, ErrorBody(code, message)};
}

// Callers need no return after this. Refusal does not derive from std::exception, so a handler for
// that type does not see it and it needs a catch of its own.
[[noreturn]] void Refuse(int status, std::string code, std::string message) {
    throw Refusal{status, std::move(code), std::move(message)};
}

// Splits at the slashes first and decodes each piece after, so an escaped slash inside an id does
// not start a new segment. Empty pieces are kept: "/health/" gives "health" and "", two segments,
// and so does not match the health check.
std::vector<std::string> PathSegments(std::string_view path) {
    std::vector<std::string> out;
    if (path.empty() || path[0] != '/') Refuse(400, "invalid-argument", "the request path must start with \"/\"");
    std::size_t at = 1;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string segment;
        if (!DecodeSegment(path.substr(at, end - at), segment))
            Refuse(400, "invalid-argument", "the request path has a malformed %-escape");
        out.push_back(std::move(segment));
        at = end + 1;
    }
    return out;
}

// The query string's pairs, in order.
std::vector<std::pair<std::string, std::string>> QueryPairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t at = 0;
    while (at < query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(at, end - at);
        std::size_t eq = pair.find('=');
        std::string key, value;
        // With no '=' the whole pair is the key and the value stays empty.
        if (!DecodeSegment(pair.substr(0, eq), key, true) ||
            (eq != std::string_view::npos && !DecodeSegment(pair.substr(eq + 1), value, true)))
            Refuse(400, "invalid-argument", "the query string has a malformed %-escape");
        // Skips the empty pieces that doubled '&' signs leave, so "a=1&&b=2" gives two pairs.
        if (!pair.empty()) out.emplace_back(std::move(key), std::move(value));
        at = end + 1;
    }
    return out;
}

// The result refers into `body`, so the parsed body must outlive its use.
const json& Member(const json& body, const char* key) {
    if (!body.is_object()) Refuse(400, "invalid-argument", "the request body must be a JSON object");
    auto it = body.find(key);
    if (it == body.end()) Refuse(400, "invalid-argument", std::string("the request body lacks \"") + key + "\"");
    return *it;
}

std::string TextMember(const json& body, const char* key) {
    const json& v = Member(body, key);
    if (!v.is_string()) Refuse(400, "invalid-argument", std::string("\"") + key + "\" must be text");
    return v.get<std::string>();
}

// Only an absent member gives the fallback; one that is present but not a boolean, null included,
// is refused.
bool BoolMember(const json& body, const char* key, bool fallback) {
    if (!body.is_object() || !body.contains(key)) return fallback;
    const json& v = body.at(key);
    if (!v.is_boolean()) Refuse(400, "invalid-argument", std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

// Absent gives "", while a member that is present must be text, so null is refused.
std::string OptionalText(const json& body, const char* key) {
    if (!body.is_object() || !body.contains(key)) return "";
    return TextMember(body, key);
}

void RequireToken(const ApiRequest& r) {
    if (r.malformedAuthorization)
        Refuse(401, "unauthenticated", "The Authorization header must be \"Bearer <token>\".");
    if (r.bearer.empty()) Refuse(401, "unauthenticated", "No parent is signed in: the request carries no token.");
}

// Starting from json::array() makes an empty result read as [] and not as null.
json Documents(const std::vector<StoredDocument>& docs) {
    json list = json::array();
    for (const auto& d : docs) list.push_back({{"id", d.id}, {"fields", FieldsToJson(d.fields)}});
    return {{"documents", std::move(list)}};
}

}  // namespace

// Hands out an idle connection if there is one and opens another only when the list is empty. The
// Lease gives it back through Return when it is destroyed, also when the call throws.
ServicePool::Lease ServicePool::Take(const std::string& caller) {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            // Return appends, so the last entry is the one given back latest. The search does not
            // stop at its first match, so the caller's newest entry wins: with idle callers a, b,
            // a, c, a call for a takes the third entry and a call for d takes the last.
            auto it = idle_.end() - 1;  // the most recently used, else the caller's own
            if (!caller.empty())
                for (auto i = idle_.begin(); i != idle_.end(); ++i)
                    if (i->caller == caller) it = i;
            // The connection must be moved out first, since erase destroys the entry and whatever
            // it still owns.
            auto s = std::move(it->service);
            idle_.erase(it);
            return Lease(*this, std::move(s), caller);
        }
    }
    // Opened after the lock is released, so a slow opening does not hold up threads that take or
    // return other connections.
    return Lease(*this, open_(), caller);
}

void ServicePool::Return(std::unique_ptr<CloudService> service, std::string caller) {
    if (!service) return;
    std::lock_guard lock(mutex_);
    idle_.push_back({std::move(service), std::move(caller)});
}

// The digest reads project_, not the parameter, which has been moved from by then. This relies on
// project_ being declared before keyDigest_ in the class.
Api::Api(std::shared_ptr<ServicePool> pool, AppOptions project, SignInLimit limit)
    : pool_(std::move(pool)), project_(std::move(project)), keyDigest_(DigestHex(project_.ApiKey)), limit_(limit) {}

// Counts attempts in a fixed window that starts with the client's first one. With the default
// limit, attempts 1 to 30 are admitted and the 31st is refused until 60 seconds after the first. A
// refused attempt is not counted and does not lengthen the wait.
bool Api::AdmitSignIn(const std::string& client, std::int64_t& retryMs) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(limitMutex_);
    // Windows that ended are forgotten, so a flood of addresses cannot grow the table for long.
    if (windows_.size() > 10'000)
        std::erase_if(windows_, [&](const auto& w) { return now - w.second.start >= limit_.window; });
    Window& w = windows_[client];
    // A client not seen before has just been inserted with zero attempts and no meaningful start,
    // so its window begins here, as it does when the old one has run out.
    if (w.attempts == 0 || now - w.start >= limit_.window) w = {now, 0};
    if (w.attempts >= limit_.attempts) {
        retryMs = std::chrono::duration_cast<std::chrono::milliseconds>(w.start + limit_.window - now).count();
        return false;
    }
    ++w.attempts;
    return true;
}

// Handlers are tried in order, so the general one must stay last for the others to keep their own
// codes and messages.
ApiResponse Api::Handle(const ApiRequest& request) {
    try {
        return Route(request);
    } catch (const Refusal& r) {
        return Error(r.status, r.code, r.message);
    } catch (const CloudError& e) {
        return Error(StatusFor(e.code()), ErrorCodeName(e.code()), MessageOf(e));
    } catch (const CallCanceled&) {
        return Error(503, "unavailable", "The call was cancelled; try again.");
    } catch (const std::exception&) {
        // The text of an unexpected failure stays in the server.
        return Error(500, "internal", "The server failed to answer this request.");
    }
}

ApiResponse Api::Route(const ApiRequest& r) {
    std::string_view target = r.target;
    std::size_t q = target.find('?');
    std::string_view path = target.substr(0, q);
    std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    const auto seg = PathSegments(path);
    const std::string& m = r.method;
    // Always throws, so the code after a call to it runs only for the right method.
    auto wrongMethod = [&] { Refuse(405, "invalid-argument", "This path does not take " + m + "."); };

    if (seg.size() == 1 && seg[0] == "health") {
        if (m != "GET") wrongMethod();
        try {
            // Inside the try, so that a connection that cannot be opened also answers 503.
            auto service = pool_->Take();
            service->Store().GetMeta("project_id");
            return Json(200, {{"status", "ok"}});
        } catch (const std::exception&) {
            return Error(503, "unavailable", "The store does not answer.");
        }
    }
    if (seg.size() < 2 || seg[0] != "v1") Refuse(404, "not-found", "There is nothing at this path.");
    // The same checks as the store makes of an app that reaches it directly.
    if (!r.projectId.empty() && r.projectId != project_.ProjectId)
        Refuse(400, "invalid-settings", "this server holds project \"" + project_.ProjectId +
                                            "\", not the project \"" + r.projectId + "\" of the app's settings");
    if (!r.apiKey.empty() && !ConstantTimeEquals(DigestHex(r.apiKey), keyDigest_))
        Refuse(403, "invalid-api-key",
               "the API key in the app's cloud settings is not the key of project \"" + project_.ProjectId + "\"");
    const std::string& what = seg[1];

    if (what == "project" && seg.size() == 2) {
        // An app's first call: its project and key are checked before anything else is asked.
        if (m != "GET") wrongMethod();
        // The lease is dropped at once; taking it makes a failure to open the store show in this
        // first call.
        pool_->Take();
        return Json(200, {{"projectId", project_.ProjectId}});
    }
    if (what == "sign-in" && seg.size() == 2) {
        if (m != "POST") wrongMethod();
        std::int64_t retryMs = 0;
        // Runs before the body is parsed, so malformed and successful sign-ins use up an attempt
        // too.
        if (!AdmitSignIn(r.client, retryMs)) {
            // Rounds up, so 12,001 ms shows as 13 seconds; plain division would say 12 and invite
            // a retry that is still refused.
            std::int64_t seconds = (retryMs + 999) / 1000;
            Refuse(429, "too-many-requests",
                   "Too many sign-in attempts from this address. Try again in " + std::to_string(seconds) +
                       (seconds == 1 ? " second." : " seconds."));
        }
        json body = ParseBody(r.body);
        std::string email = TextMember(body, "email");
        Secret password(TextMember(body, "password"));
        body = nullptr;  // the password's copy in the parsed body goes now
        auto service = pool_->Take();
        SignInResult result = service->SignIn(email, password);
        return Json(200, {{"token", result.token}, {"uid", result.userId}, {"email", result.email}});
    }
    if (what == "sign-out" && seg.size() == 2) {
        if (m != "POST") wrongMethod();
        RequireToken(r);
        pool_->Take()->SignOut(r.bearer);
        return {204, ""};
    }
    if (what == "me" && seg.size() == 2) {
        if (m != "GET") wrongMethod();
        RequireToken(r);
        auto service = pool_->Take();
        std::string uid = service->UserOf(r.bearer);
        // The token yields only the user's id; the email comes from the account, which may be gone
        // while the token is still accepted.
        auto account = service->Store().FindAccountById(uid);
        if (!account) Refuse(401, "unauthenticated", "The account of this sign-in no longer exists.");
        return Json(200, {{"uid", uid}, {"email", account->email}});
    }
    if (what == "documents" && (seg.size() == 3 || seg.size() == 4)) {
        RequireToken(r);
        const std::string& collection = seg[2];
        if (seg.size() == 4) {
            const std::string& id = seg[3];
            if (m == "GET") {
                auto found = pool_->Take(r.bearer)->Get(r.bearer, collection, id);
                if (!found) Refuse(404, "not-found", "There is no document " + collection + "/" + id + ".");
                return Json(200, {{"id", id}, {"fields", FieldsToJson(*found)}});
            }
            if (m != "PUT") wrongMethod();
            json body = ParseBody(r.body);
            ValueMap fields = JsonToFields(Member(body, "fields"));
            // Leased under the token, so the connection that last served this session is
            // preferred. Without "merge" the service gets false, and without "writeId" an empty
            // text.
            pool_->Take(r.bearer)->Set(r.bearer, collection, id, fields, BoolMember(body, "merge", false),
                               OptionalText(body, "writeId"));
            return Json(200, {{"id", id}});
        }
        if (m == "POST") {
            json body = ParseBody(r.body);
            ValueMap fields = JsonToFields(Member(body, "fields"));
            std::string id = GenerateId();
            pool_->Take(r.bearer)->Set(r.bearer, collection, id, fields, false, OptionalText(body, "writeId"));
            return Json(201, {{"id", id}});
        }
        if (m != "GET") wrongMethod();
        std::vector<FieldFilter> filters;
        const auto pairs = QueryPairs(query);
        // Steps two pairs at a time: "where=city&equals=Oslo" makes one filter. The reverse order
        // or a "where" without its "equals" is refused, the size being tested before the second
        // pair is read. An empty query leaves no filters.
        for (std::size_t i = 0; i < pairs.size(); i += 2) {
            if (pairs[i].first != "where" || i + 1 >= pairs.size() || pairs[i + 1].first != "equals")
                Refuse(400, "invalid-argument", "a query is pairs of where=FIELD&equals=VALUE");
            filters.push_back({pairs[i].second, Value(pairs[i + 1].second)});
        }
        return Json(200, Documents(pool_->Take(r.bearer)->Query(r.bearer, collection, filters)));
    }
    if (what == "query" && seg.size() == 2) {
        if (m != "POST") wrongMethod();
        RequireToken(r);
        json body = ParseBody(r.body);
        std::string collection = TextMember(body, "collection");
        std::vector<FieldFilter> filters;
        const json& where = Member(body, "where");
        if (!where.is_array()) Refuse(400, "invalid-argument", "\"where\" must be a list of [field, value] pairs");
        for (const auto& c : where) {
            if (!c.is_array() || c.size() != 2 || !c[0].is_string())
                Refuse(400, "invalid-argument", "\"where\" must be a list of [field, value] pairs");
            // The value keeps its JSON type here, so a number can be matched as a number, which
            // the query string's text values cannot express.
            filters.push_back({c[0].get<std::string>(), JsonToValue(c[1])});
        }
        return Json(200, Documents(pool_->Take(r.bearer)->Query(r.bearer, collection, filters)));
    }
    if (what == "batch" && seg.size() == 2) {
        if (m != "POST") wrongMethod();
        RequireToken(r);
        json body = ParseBody(r.body);
        const json& writes = Member(body, "writes");
        if (!writes.is_array()) Refuse(400, "invalid-argument", "\"writes\" must be a list");
        // One connection serves the whole batch, so the writes go out in list order. If it cannot
        // be taken, the request fails as a whole, with no per-write results.
        auto service = pool_->Take(r.bearer);
        json results = json::array();
        bool stopped = false;
        for (const auto& w : writes) {
            if (stopped) {
                // Not tried: the store went away; the writes after it keep their order for the retry.
                results.push_back({{"error", {{"code", "unavailable"}, {"message", "not tried"}}}});
                continue;
            }
            try {
                service->Set(r.bearer, TextMember(w, "collection"), TextMember(w, "id"),
                             JsonToFields(Member(w, "fields")), BoolMember(w, "merge", false),
                             OptionalText(w, "writeId"));
                results.push_back(json::object());
            } catch (const Refusal& e) {
                // A malformed entry fails alone and the loop goes on. Each write adds one result,
                // so the client can match them by position.
                results.push_back({{"error", {{"code", e.code}, {"message", e.message}}}});
            } catch (const CloudError& e) {
                results.push_back({{"error", {{"code", ErrorCodeName(e.code())}, {"message", MessageOf(e)}}}});
                // Other errors concern a single write and let the next be tried. If the second of
                // three writes finds the store unavailable, the results are {}, its error, and
                // "not tried", still under status 200.
                stopped = e.code() == ErrorCode::Unavailable || e.code() == ErrorCode::Unauthenticated;
            }
        }
        return Json(200, {{"results", std::move(results)}});
    }
    Refuse(404, "not-found", "There is nothing at this path.");
}

}  // namespace arbook::cloud::http
