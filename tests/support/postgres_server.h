#pragma once
// A throwaway PostgreSQL server for tests and benchmarks: initdb in a temporary folder (as the
// "postgres" system user when we are root, since initdb refuses root), listening on a Unix socket in
// that folder and on a free loopback port, stopped and removed when the process exits. One per process:
// Shared() starts it on first use. Where it cannot start, SkipReason() says why in one line.
//
// Roles: "arbook_owner" owns the tables (the portal's role), "arbook_app" is the app's role and signs in
// over TCP with kAppPassword. NewSchema() gives each test an empty schema of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cloud/postgres_store.h"

namespace arbook::cloud::testing {

inline constexpr const char* kAppPassword = "app-test-password-3f9d";

class PostgresTestServer {
public:
    // The shared server of this process, started on first use; nullptr if it cannot start.
    // `durable` keeps fsync on (benchmarks); tests run without it.
    static PostgresTestServer* Shared(bool durable = false) {
        static std::unique_ptr<PostgresTestServer> server = [durable] {
            auto s = std::unique_ptr<PostgresTestServer>(new PostgresTestServer());
            try {
                s->Init(durable);
            } catch (const std::exception& e) {
                Reason() = std::string("PostgreSQL cannot start here: ") + e.what();
                s->Remove();
                return std::unique_ptr<PostgresTestServer>();
            }
            return s;
        }();
        return server.get();
    }
    static const std::string& SkipReason() { return Reason(); }
    // At the process's exit: the server stops and its folder goes (a forked child that leaves with
    // _exit leaves it alone).
    ~PostgresTestServer() { Remove(); }

    // Stops the server (fast shutdown: clients are cut off) and starts it again.
    void Stop() { Ctl({"stop", "-m", "fast", "-w"}); }
    void Start() { Ctl({"start", "-w", "-t", "60", "-l", (dir_ / "server.log").string()}); }

    int Port() const { return port_; }

    // A new empty schema (owned by arbook_owner, usable by arbook_app); its name.
    std::string NewSchema() {
        static std::atomic<int> counter{0};
        std::string name = "t";
        name += std::to_string(getpid());
        name += "_";
        name += std::to_string(++counter);
        AsSuperuser("CREATE SCHEMA " + name + " AUTHORIZATION arbook_owner; GRANT USAGE ON SCHEMA " + name +
                    " TO arbook_app");
        return name;
    }

    PostgresConnection Owner(const std::string& schema) const {
        return {"host=" + dir_.string() + " port=" + std::to_string(port_) +
                    " dbname=arbook user=arbook_owner options='-c search_path=" + schema + "'",
                ""};
    }
    PostgresConnection App(const std::string& schema) const {
        return {"host=127.0.0.1 port=" + std::to_string(port_) + " dbname=arbook user=arbook_app options='-c search_path=" +
                    schema + "'",
                kAppPassword};
    }

    // Runs statements as the superuser (test setup only: the text is the test's own).
    void AsSuperuser(const std::string& sql, const char* db = "arbook") const {
        std::string conninfo = "host=" + dir_.string() + " port=" + std::to_string(port_) + " user=postgres dbname=" + db;
        PGconn* c = PQconnectdb(conninfo.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            std::string why = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("cannot connect as the superuser: " + why);
        }
        PGresult* r = PQexec(c, sql.c_str());
        auto status = PQresultStatus(r);
        std::string why = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(sql + ": " + why);
    }

    // The first column of every row a query gives, as the superuser (test checks only).
    std::vector<std::string> Column(const std::string& sql) const {
        std::string conninfo = "host=" + dir_.string() + " port=" + std::to_string(port_) + " user=postgres dbname=arbook";
        PGconn* c = PQconnectdb(conninfo.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        std::vector<std::string> out;
        bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        std::string why = PQerrorMessage(c);
        for (int i = 0; ok && i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
        PQclear(r);
        PQfinish(c);
        if (!ok) throw std::runtime_error(sql + ": " + why);
        return out;
    }

private:
    PostgresTestServer() = default;
    static std::string& Reason() {
        static std::string reason;
        return reason;
    }

    static std::filesystem::path BinDir() {
        for (int v = 20; v >= 11; --v) {
            // Appended piece by piece: GCC 12 warns falsely on `"..." + std::to_string(v) + "..."` inlined here.
            std::filesystem::path p = "/usr/lib/postgresql";
            p /= std::to_string(v);
            p /= "bin";
            if (std::filesystem::exists(p / "initdb")) return p;
        }
        throw std::runtime_error("no initdb (Debian's postgresql package is not installed)");
    }

    static int FreeLoopbackPort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            if (fd >= 0) close(fd);
            throw std::runtime_error("no free loopback port");
        }
        close(fd);
        return ntohs(a.sin_port);
    }

    // Runs a PostgreSQL tool, as the postgres user when we are root; throws unless it exits with 0.
    void Tool(const std::string& tool, const std::vector<std::string>& args) const {
        std::vector<std::string> argv{(bin_ / tool).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            int log = open((dir_ / "tools.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            int devnull = open("/dev/null", O_RDONLY);
            if (devnull >= 0) dup2(devnull, 0);
            if (runAs_) {
                if (setgid(gid_) != 0 || setuid(uid_) != 0) _exit(126);
                setenv("HOME", dir_.c_str(), 1);
            }
            std::vector<char*> raw;
            for (auto& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::ifstream in(dir_ / "tools.log");
            std::string last, line;
            while (std::getline(in, line))
                if (!line.empty()) last = line;
            throw std::runtime_error(tool + " failed: " + last);
        }
    }
    void Ctl(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-D", (dir_ / "data").string()});
        Tool("pg_ctl", args);
    }

    void Init(bool durable) {
        bin_ = BinDir();
        char templ[] = "/tmp/arbook-pg-XXXXXX";
        if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
        dir_ = templ;
        if (geteuid() == 0) {
            passwd* pw = getpwnam("postgres");
            if (!pw) throw std::runtime_error("running as root and there is no postgres system user");
            runAs_ = true;
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            if (chown(dir_.c_str(), uid_, gid_) != 0) throw std::runtime_error("cannot hand the folder to postgres");
        }
        Tool("initdb", {"-D", (dir_ / "data").string(), "-U", "postgres", "-A", "trust", "-E", "UTF8",
                        "--locale=C", "--no-sync", "--no-instructions"});
        port_ = FreeLoopbackPort();
        {
            std::ofstream conf(dir_ / "data" / "postgresql.conf", std::ios::app);
            conf << "\nport = " << port_ << "\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '"
                 << dir_.string() << "'\nmax_connections = 120\nshared_buffers = 128MB\n";
            if (!durable) conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
            std::ofstream hba(dir_ / "data" / "pg_hba.conf", std::ios::trunc);
            hba << "local all all trust\nhost all arbook_app 127.0.0.1/32 scram-sha-256\n";
        }
        Start();
        AsSuperuser("CREATE ROLE arbook_owner LOGIN; CREATE ROLE arbook_app LOGIN PASSWORD '" +
                        std::string(kAppPassword) + "'",
                    "postgres");
        AsSuperuser("CREATE DATABASE arbook OWNER arbook_owner", "postgres");
        started_ = true;
    }

    void Remove() {
        if (started_) {
            try {
                Stop();
            } catch (const std::exception&) {
            }
            started_ = false;
        }
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    std::filesystem::path bin_;
    std::filesystem::path dir_;
    int port_ = 0;
    bool runAs_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool started_ = false;
};

}  // namespace arbook::cloud::testing
