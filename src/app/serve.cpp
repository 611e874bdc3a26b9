/*
 * Runs the cloud project as a server until SIGTERM or SIGINT arrives. Options are parsed into a
 * ServerConfig, the data and content folders are set, and the settings loaded from them give the
 * store backend. A pool connects services to that store for the server, and the main thread then
 * just waits for a stop signal. The exit code is 0 after a normal stop or a help request, 2 for
 * bad arguments and 1 for a failure while starting or running.
 */
#include "app/serve.h"

#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>

#include "platform/cloud/cloud_service.h"
#include "platform/cloud/settings.h"
#include "platform/cloud_http/server.h"
#include "platform/core/paths.h"

namespace arbook::app {

int RunServe(int argc, char** argv) {
    CLI::App cli{"arbook serve: the cloud project as an HTTPS server for the devices (docs/serve.md)"};
    std::string contentDir, dataDir, appName = "[DEFAULT]";
    cloud::http::ServerConfig config;
    // Kept as doubles so that fractions of a second can be given; they become milliseconds after
    // parsing.
    double headerSeconds = 10, bodySeconds = 30, idleSeconds = 120, graceSeconds = 5;
    bool quiet = false;
    cli.add_option("--listen", config.listen,
                   "ADDRESS:PORT to listen on (default 127.0.0.1:8080), or the path of a Unix socket; plain HTTP "
                   "only on a loopback address or a Unix socket");
    cli.add_option("--tls-cert", config.tlsCert, "PEM certificate chain: serve HTTPS (with --tls-key)");
    cli.add_option("--tls-key", config.tlsKey, "PEM private key of --tls-cert");
    cli.add_option("--content", contentDir, "content folder, for cloud/settings.json (default: content)");
    cli.add_option("--data", dataDir,
                   "data folder: its cloud/settings.json wins; the embedded store lives here (default: $ARBOOK_DATA "
                   "or ~/.local/share/arbook)");
    cli.add_option("--web", config.webRoot,
                   "folder of the app's web files (a WebAssembly build) served beside the API on the same origin: "
                   "the paths outside /v1/ and /health");
    cli.add_option("--app", appName, "the app instance of the settings that names the project (default [DEFAULT])");
    cli.add_option("--threads", config.threads, "threads answering requests, each with at most one store connection (default: two per core, 8 to 64)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--max-connections", config.limits.maxConnections,
                   "connections held at once; more are answered 503 and closed (default 20000)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--max-body", config.limits.bodyBytes, "largest request body in bytes (default 1 MiB)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--header-timeout", headerSeconds, "seconds a request's line and headers may take (default 10)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--body-timeout", bodySeconds, "seconds a request's body may take (default 30)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--idle-timeout", idleSeconds, "seconds a kept-alive connection may wait for a request (default 120)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--sign-ins-per-minute", config.signIns.attempts,
                   "sign-in attempts one client address may make per minute (default 30)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--grace", graceSeconds, "seconds requests in flight may take to finish on SIGTERM (default 5)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--quiet", quiet, "no access log (one JSON line per request on standard output)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // cli.exit prints the help or the error message. It returns 0 for a help request, and its
        // various error codes are all turned into 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // Fractions below a millisecond are cut off: 2.5 becomes 2500 ms.
    auto ms = [](double seconds) { return std::chrono::milliseconds(static_cast<long long>(seconds * 1000)); };
    config.limits.headerTimeout = ms(headerSeconds);
    config.limits.bodyTimeout = ms(bodySeconds);
    config.limits.idleTimeout = ms(idleSeconds);
    if (!quiet)
        config.accessLog = [](const std::string& line) {
            // Flushed line by line, so a program reading the log through a pipe sees each request
            // at once instead of when the buffer fills.
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    if (!dataDir.empty()) Paths::SetData(dataDir);
    if (!contentDir.empty()) Paths::SetContent(contentDir);

    try {
        auto settings = cloud::CloudSettings::Load();
        if (!settings.Ok()) throw std::runtime_error(settings.Error());
        // This process is the server, so it needs a store it can open itself rather than the
        // address of another server.
        if (settings.Store().backend == "server")
            throw std::runtime_error("the cloud settings name a server as the store (Store.Backend \"server\"); "
                                     "the server needs the store itself: \"embedded\" or \"postgres\"");
        // Empty when the settings have no app instance of that name; the error then repeats the
        // name as it was given.
        auto options = settings.Options(appName);
        if (!options) throw std::runtime_error("the cloud settings have no app instance \"" + appName + "\"");
        auto backend = settings.MakeBackend();
        // The pool calls this to make a service. The lambda holds its own copies of the backend
        // handle and the project options, so it does not depend on these local variables.
        auto pool = std::make_shared<cloud::http::ServicePool>([backend, project = *options] {
            std::unique_ptr<cloud::Service> service = backend->Connect(project);
            // The cast only looks at the object, and ownership stays with service until the check
            // has passed. If the exception is thrown, service still frees it; after release the
            // new unique_ptr is the sole owner.
            auto* store = dynamic_cast<cloud::CloudService*>(service.get());
            if (!store) throw std::logic_error("the store's backend runs no CloudService");
            service.release();
            return std::unique_ptr<cloud::CloudService>(store);
        });
        // The store is opened (and the project checked) before the first device comes.
        { auto first = pool->Take(); }

        // SIGTERM and SIGINT are taken by this thread alone, so the server's threads never see them.
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGTERM);
        sigaddset(&stops, SIGINT);
        // Has to come before server.Start: threads inherit the signal mask of the thread that
        // creates them, and sigwait needs the signals blocked. Unblocked, SIGTERM would by default
        // end the process at once, without the grace period.
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        cloud::http::Server server(config, pool, *options);
        server.Start();
        // Status messages go to standard error because standard output carries the access log.
        std::fprintf(stderr, "arbook serve: listening on %s (store: %s)\n", server.Url().c_str(),
                     settings.Store().backend.c_str());
        if (!config.webRoot.empty())
            std::fprintf(stderr, "arbook serve: the app's web files from %s\n", config.webRoot.c_str());
        int signal = 0;
        // Blocks the main thread until one of the two signals is pending and stores which one it
        // was. The server's own threads do the work meanwhile.
        sigwait(&stops, &signal);
        std::fprintf(stderr, "arbook serve: stopping (%s)\n", signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // Requests in flight get the grace period to finish; with --grace 0 they get none.
        server.Stop(ms(graceSeconds));
        std::fprintf(stderr, "arbook serve: stopped\n");
    } catch (const std::exception& e) {
        // Settings errors, an unusable store and failures of the server all arrive here as
        // exceptions and end as one line with exit code 1.
        std::fprintf(stderr, "arbook serve: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace arbook::app
