// The path a device really takes, on loopback: N simulated children, each an app instance with the
// remote backend, complete steps (a merge write of a ~1 KB progress document, waited for) through the
// real HTTP server into its store, at 1, 8, 32 and 128 clients, on SQLite and on PostgreSQL (fsync on).
// The direct path (each app instance on the store itself, no server between) takes turns with it in
// the same run. Reported: steps/s and p50/p99 of a step for both, and "vs_direct". At the end every
// child's document holds its last step, and on PostgreSQL the store applied each write exactly once.
//
// BM_IdleKeepAliveConnections holds 10,000 kept-alive connections (opened by a child process, each
// after one request) and reports the server's memory growth per connection.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/cloud/app.h"
#include "platform/cloud/cloud_service.h"
#include "platform/cloud/embedded_backend.h"
#include "platform/cloud/ids.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/postgres_backend.h"
#include "platform/cloud/sqlite_store.h"
#include "platform/cloud_http/remote_backend.h"
#include "platform/cloud_http/server.h"
#include "platform/core/main_thread.h"
#include "platform/core/paths.h"
#include "support/postgres_server.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

// Simulated children save their progress again and again, through a loopback HTTP server and
// straight on the store, and the two rates and latencies are compared. Sqlite and Postgres each
// build one Store on first use and keep it for the rest of the process. BM_ChildSteps hands it to
// Phase, which runs a thread per client and counts acknowledged steps in the Store. After the
// benchmarks, CheckNothingLostOrDoubled holds those counts against the stored documents. A
// separate benchmark forks a client process that keeps idle connections open while this process's
// resident memory is read.
const AppOptions kOptions{"bench-key", "1:bench:app", "arbook-bench"};
constexpr const char* kPassword = "bench password";
// Must be at least the largest client count passed to BM_ChildSteps, because Phase indexes the
// apps by client number.
constexpr int kMaxClients = 128;
// PostgreSQL's own limit of connections (the throwaway server allows 120): the direct path needs
// one per child, the server only one per thread.
constexpr int kMaxDirectPostgresClients = 32;

// ParentId is the field the final check queries by, and Step is the value it compares; the
// experiments are there to give the document its size.
ValueMap ProgressDocument(const std::string& uid, int child, std::int64_t step) {
    std::string experiments = R"({"Experiments":{)";
    for (int e = 0; e < 12; ++e) {
        if (e) experiments += ",";
        experiments += "\"Experiment" + std::to_string(e) + R"(":{"TotalExperiments":50,"ExperimentViewedList":["1","2","3"]})";
    }
    experiments += R"(},"TotalProgress":12})";
    return {{"ParentId", uid}, {"ChildId", "child" + std::to_string(child)}, {"AppId", "Science"},
            {"Experiments", experiments}, {"Step", step}};
}

// The pool wants a CloudService while Connect returns the Service base, so ownership is moved
// across the cast: release() comes before the new unique_ptr takes over, leaving one owner. The
// backend passed in must therefore be one whose services are CloudService objects. The lambda's
// copy of the shared_ptr keeps the backend alive as long as the factory.
std::shared_ptr<http::ServicePool> PoolOver(std::shared_ptr<Backend> direct) {
    return std::make_shared<http::ServicePool>([direct] {
        std::unique_ptr<Service> s = direct->Connect(kOptions);
        auto* cs = dynamic_cast<CloudService*>(s.get());
        s.release();
        return std::unique_ptr<CloudService>(cs);
    });
}

// One store's children: each with an app on the server and an app on the store directly.
struct Store {
    std::string name;
    std::shared_ptr<Backend> direct;
    std::unique_ptr<http::Server> server;
    // Indexed by child. viaServer has an entry for each child, viaStore only for the first
    // directClients of them.
    std::vector<std::shared_ptr<App>> viaServer, viaStore;
    std::vector<std::string> uids;
    // The last acknowledged step of each child per path. The counts run on through all phases and
    // benchmarks, since the documents do too.
    std::vector<std::int64_t> serverSteps, directSteps;
    int directClients = kMaxClients;
    // When not empty, the store could not be set up: it has no server and no apps, and callers
    // must test this first.
    std::string skip;
    std::function<std::int64_t()> appliedWrites;  // -1: the store does not say
    std::int64_t writesMade = 0;
};

// A failed sign-in is only printed, and the setup goes on; the steps made with that app then show
// the consequence.
void SignIn(App& app, const std::string& email) {
    auto t = app.GetAuth().SignInWithEmailAndPasswordAsync(email, kPassword);
    t.Wait();
    if (!t.IsCompleted()) std::fprintf(stderr, "sign-in failed: %s\n", t.Exception().c_str());
}

void Populate(Store& s, Portal& portal) {
    http::ServerConfig config;
    // Port 0 lets the system choose a free port, so Url() is asked for only after Start().
    config.listen = "127.0.0.1:0";
    config.signIns.attempts = 1'000'000;  // every child signs in from the same address
    config.threads = 48;  // 32 children and more mostly wait on the database: a thread each
    s.server = std::make_unique<http::Server>(config, PoolOver(s.direct), kOptions);
    s.server->Start();
    auto remote = http::MakeRemoteBackend({s.server->Url(), "", std::chrono::milliseconds(30'000)});
    for (int c = 0; c < kMaxClients; ++c) {
        std::string email = s.name + "-child" + std::to_string(c) + "@example.com";
        // The account has to exist before either app signs in with it.
        s.uids.push_back(portal.CreateParent(email, Secret(kPassword)).userId);
        auto viaServer = App::Create(kOptions, s.name + "Server" + std::to_string(c), remote);
        SignIn(*viaServer, email);
        s.viaServer.push_back(viaServer);
        // On PostgreSQL children 0 to 31 get a direct app and children 32 to 127 do not.
        if (c < s.directClients) {
            auto viaStore = App::Create(kOptions, s.name + "Direct" + std::to_string(c), s.direct);
            SignIn(*viaStore, email);
            s.viaStore.push_back(viaStore);
        }
        // Both counters are added even for a child without a direct app, so the final check can
        // index them alike; its direct count simply stays 0.
        s.serverSteps.push_back(0);
        s.directSteps.push_back(0);
    }
}

// An entry stays null when its benchmarks were filtered out on the command line.
Store* gMade[2] = {nullptr, nullptr};  // the stores a benchmark used, for the check at the end

Store* Sqlite() {
    // The static initializer runs once, so the runs at 1, 8, 32 and 128 clients share the same
    // accounts, server and step counts. The Store is not deleted, which keeps it valid for the
    // check in main.
    static Store* store = gMade[0] = [] {
        auto* s = new Store;
        s->name = "sqlite";
        const auto file = Paths::Data() / "cloud" / "bench.sqlite";
        s->direct = MakeEmbeddedBackend({file, HashCost::TestOnly, {}});
        // Opens the same file as the backend above, so the accounts it creates are the ones the
        // apps sign in to. It is needed only during setup.
        Portal portal(std::make_unique<SqliteStore>(file), kOptions, HashCost::TestOnly);
        Populate(*s, portal);
        s->appliedWrites = [] { return std::int64_t{-1}; };
        return s;
    }();
    return store;
}

Store* Postgres() {
    static Store* store = gMade[1] = [] {
        auto* s = new Store;
        s->name = "postgres";
        PostgresTestServer* server = PostgresTestServer::Shared(/*durable=*/true);
        if (!server) {
            // The Store is returned with only its name and skip reason set, and gMade still points
            // to it.
            s->skip = PostgresTestServer::SkipReason();
            return s;
        }
        const std::string schema = server->NewSchema();
        s->direct = MakePostgresBackend({server->App(schema), HashCost::TestOnly, {}});
        s->directClients = kMaxDirectPostgresClients;
        Portal portal(std::make_unique<PostgresStore>(server->Owner(schema), PostgresAccess::Portal), kOptions,
                      HashCost::TestOnly);
        Populate(*s, portal);
        s->appliedWrites = [server, schema] {
            // The schema is new for this run, so the count covers only writes made here, by either
            // path.
            return std::stoll(server->Column("SELECT count(DISTINCT write_id) FROM " + schema + ".applied_writes")[0]);
        };
        return s;
    }();
    return store;
}

struct PhaseResult {
    // Counts the measured attempts, including one that failed; the caller drops the whole result
    // when error is set.
    std::int64_t steps = 0;
    double seconds = 0;
    std::vector<double> latenciesMs;
    std::string error;
};

// Clients run side by side until the deadline, each step waited for.
PhaseResult Phase(std::vector<std::shared_ptr<App>>& apps, std::vector<std::int64_t>& steps, Store& s, int clients,
                  std::chrono::milliseconds length, const std::string& docId) {
    PhaseResult result;
    // One list per client lets the threads append without a lock; they are merged after the join.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::mutex errorMutex;
    std::vector<std::thread> threads;
    auto start = std::chrono::steady_clock::now();
    auto end = start + length;
    for (int c = 0; c < clients; ++c) {
        // The client number is captured by value because the loop changes it. The rest may be
        // captured by reference since all threads are joined before the function returns.
        threads.emplace_back([&, c] {
            auto i = static_cast<std::size_t>(c);
            // The prefix keeps the paths apart: child 3 writes "server3" on one and "direct3" on
            // the other, so neither overwrites the other's Step.
            auto ref = apps[i]->GetDatabase().Collection("AppExpProgress").Document(docId + std::to_string(c));
            ValueMap doc = ProgressDocument(s.uids[i], c, 0);
            while (std::chrono::steady_clock::now() < end) {
                // The count moves only after the write is acknowledged. With 7 steps done the
                // document is sent with Step 8; success makes the count 8, failure leaves it at 7
                // and ends this client.
                doc["Step"] = steps[i] + 1;
                auto t0 = std::chrono::steady_clock::now();
                auto t = ref.SetAsync(doc, SetOptions::MergeAll);
                t.Wait();
                latencies[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                if (!t.IsCompleted()) {
                    // Several clients can fail at once, and the last to get the lock leaves its
                    // message.
                    std::lock_guard lock(errorMutex);
                    result.error = t.Exception();
                    return;
                }
                ++steps[i];
            }
        });
    }
    for (auto& t : threads) t.join();
    // Measured after the join and not taken from length: a step begun just before the deadline is
    // still finished and counted, so its time has to count too.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& l : latencies) {
        result.steps += static_cast<std::int64_t>(l.size());
        result.latenciesMs.insert(result.latenciesMs.end(), l.begin(), l.end());
    }
    return result;
}

// Picks a sample without interpolating, rounding the index down: with 200 values and p = 0.99,
// 0.99 * 199 = 197.01 gives index 197, the 198th smallest. nth_element reorders the caller's
// vector, which does no harm to a later call with another p.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// The store comes as a function so that it is built when its first benchmark runs, not at
// registration. That happens before the timed loop.
void BM_ChildSteps(benchmark::State& state, Store* (*which)()) {
    Store* s = which();
    if (!s->skip.empty()) return state.SkipWithError(s->skip.c_str());
    const int clients = static_cast<int>(state.range(0));
    const bool direct = clients <= s->directClients;
    constexpr int kRounds = 4;
    constexpr std::chrono::milliseconds kPhase(500);
    for (auto _ : state) {
        double serverSteps = 0, serverSeconds = 0, directSteps = 0, directSeconds = 0;
        std::vector<double> serverLat, directLat;
        for (int r = 0; r < kRounds; ++r) {
            // The two paths take turns, so that the load of the rest of the machine falls on both alike.
            for (int side = 0; side < 2; ++side) {
                // Round 0 runs the server path first, round 1 the direct path first, and so on in
                // turn.
                const bool viaServer = (side == 0) == (r % 2 == 0);
                // PostgreSQL at 128 clients has no direct side, so only the server counters are
                // reported there.
                if (!viaServer && !direct) continue;
                PhaseResult p = viaServer ? Phase(s->viaServer, s->serverSteps, *s, clients, kPhase, "server")
                                          : Phase(s->viaStore, s->directSteps, *s, clients, kPhase, "direct");
                if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
                (viaServer ? serverSteps : directSteps) += static_cast<double>(p.steps);
                (viaServer ? serverSeconds : directSeconds) += p.seconds;
                auto& into = viaServer ? serverLat : directLat;
                into.insert(into.end(), p.latenciesMs.begin(), p.latenciesMs.end());
            }
        }
        // Steps and seconds are summed over the rounds before dividing, so a longer round weighs
        // more than a shorter one.
        state.counters["server_steps_per_s"] = serverSteps / serverSeconds;
        state.counters["server_p50_ms"] = Percentile(serverLat, 0.50);
        state.counters["server_p99_ms"] = Percentile(serverLat, 0.99);
        if (direct) {
            state.counters["direct_steps_per_s"] = directSteps / directSeconds;
            state.counters["direct_p50_ms"] = Percentile(directLat, 0.50);
            state.counters["direct_p99_ms"] = Percentile(directLat, 0.99);
            // Below 1 the server path is slower: 900 steps/s against 1,200 gives 0.75.
            state.counters["vs_direct"] = (serverSteps / serverSeconds) / (directSteps / directSeconds);
        }
    }
}

// One iteration is enough because the body already runs its own timed rounds.
BENCHMARK_CAPTURE(BM_ChildSteps, sqlite, &Sqlite)->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChildSteps, postgres, &Postgres)->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Iterations(1)->Unit(benchmark::kMillisecond);

// The second number in statm is the resident size in pages: 2,000 pages of 4,096 bytes make
// 8,192,000 bytes.
std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Kept-alive connections that wait for their next request: what each costs the server.
void BM_IdleKeepAliveConnections(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    auto pool = std::make_shared<http::ServicePool>([] {
        return std::make_unique<CloudService>(std::make_unique<SqliteStore>(Paths::Data() / "cloud" / "idle.sqlite"),
                                              kOptions, ServiceConfig{HashCost::TestOnly, {}});
    });
    http::ServerConfig config;
    config.listen = "127.0.0.1:0";
    // Long enough that the server does not drop the waiting connections while they are being
    // measured.
    config.limits.idleTimeout = std::chrono::minutes(10);
    http::Server server(config, pool, kOptions);
    server.Start();
    const unsigned short port = server.Port();
    { auto warm = pool->Take(); }
    for (auto _ : state) {
        // The child sends its connection count through ready, then blocks on done until the parent
        // has measured.
        int ready[2], done[2];
        if (pipe(ready) != 0 || pipe(done) != 0) return state.SkipWithError("no pipe");
        const std::int64_t before = ResidentBytes();
        // The client sockets and their buffers belong to another process, so they stay out of the
        // resident size read here.
        pid_t child = fork();
        if (child == 0) {
            // The clients, in a process of their own: each connection sends one request and keeps the
            // connection open.
            int opened = 0;
            const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
            std::vector<int> fds;
            for (int i = 0; i < connections; ++i) {
                int fd = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(port);
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                // Any failure ends the opening early, and opened then holds the number that
                // succeeded.
                if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) break;
                if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) break;
                char answer[512];
                // Waiting for the answer makes sure the server has accepted the connection and
                // served a request on it.
                if (read(fd, answer, sizeof answer) <= 0) break;
                fds.push_back(fd);
                ++opened;
            }
            if (write(ready[1], &opened, sizeof opened) != sizeof opened) _exit(1);
            char c;
            if (read(done[0], &c, 1) < 0) _exit(1);
            // _exit leaves without running the exit handlers and static destructors inherited from
            // the parent.
            _exit(0);
        }
        int opened = 0;
        if (read(ready[0], &opened, sizeof opened) != sizeof opened) opened = 0;
        // Gives the server a moment to settle after the last answer before memory is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::int64_t after = ResidentBytes();
        // Must be read before the byte is sent on done, since the child's exit closes its
        // connections.
        const std::size_t held = server.Connections();
        char c = 'x';
        if (write(done[1], &c, 1) != 1) break;
        waitpid(child, nullptr, 0);
        for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
        state.counters["connections_opened"] = opened;
        state.counters["connections_held"] = static_cast<double>(held);
        // Divides by the connections really opened: 50,000,000 bytes of growth over 10,000 gives
        // 5,000 each. With none opened it reports 0 instead of dividing by zero.
        state.counters["server_bytes_per_connection"] = opened ? static_cast<double>(after - before) / opened : 0;
    }
    server.Stop(std::chrono::milliseconds(0));
}

BENCHMARK(BM_IdleKeepAliveConnections)->Arg(10'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every child's two documents (one per path) hold their last step; the server store applied each
// write exactly once.
int CheckNothingLostOrDoubled() {
    int bad = 0;
    for (Store* s : gMade) {
        if (!s || !s->skip.empty()) continue;
        std::int64_t made = 0;
        int wrong = 0;
        for (std::size_t c = 0; c < s->uids.size(); ++c) {
            made += s->serverSteps[c] + s->directSteps[c];
            // Both documents of a child carry its ParentId, so one query through the server also
            // fetches what the direct path wrote.
            auto t = s->viaServer[c]->GetDatabase().Collection("AppExpProgress").WhereEqualTo("ParentId", s->uids[c]).GetSnapshotAsync();
            t.Wait();
            if (!t.IsCompleted()) {
                ++wrong;
                continue;
            }
            // A child that never took a step has no documents, and these zeros then match its zero
            // counts.
            std::int64_t server = 0, direct = 0;
            for (const auto& d : t.Result().Documents())
                (d.Id().rfind("server", 0) == 0 ? server : direct) = d.ToDictionary().at("Step").AsInteger();
            wrong += (server != s->serverSteps[c] || direct != s->directSteps[c]) ? 1 : 0;
        }
        std::int64_t applied = s->appliedWrites();
        std::printf("%s: steps made %lld, children with a wrong last step %d, writes applied once each: %s\n",
                    s->name.c_str(), static_cast<long long>(made), wrong,
                    applied < 0 ? "(the embedded store keeps no write ids)" : std::to_string(applied).c_str());
        // A negative count means the store keeps no write ids, so only the last steps decide.
        // Otherwise the applied ids must equal the steps of both paths together.
        if (wrong > 0 || (applied >= 0 && applied != made)) ++bad;
    }
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    struct rlimit files {};
    // Raises the soft limit on open files to the hard one: the idle benchmark needs 10,000 sockets
    // in this process and as many in the forked child, which inherits the limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char data[] = "/tmp/arbook-serve-bench-XXXXXX";
    // Set before any benchmark runs, because the SQLite files are placed under Paths::Data().
    Paths::SetData(mkdtemp(data));
    MainThread::MarkMain();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to come before DestroyAll, as it reads the documents through the children's apps.
    int rc = CheckNothingLostOrDoubled();
    App::DestroyAll();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing, so the exit code still reports
    // the check.
    std::filesystem::remove_all(Paths::Data(), ec);
    return rc;
}
