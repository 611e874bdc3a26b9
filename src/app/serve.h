#pragma once
// `arbook serve`: the cloud project as an HTTP server (docs/serve.md). Devices talk to it; only it
// holds the store (the embedded file in its data folder, or PostgreSQL with the password in its
// environment or an owner-only file).

namespace arbook::app {

// argv[0] is "serve". Runs until SIGTERM or SIGINT, then stops gracefully.
int RunServe(int argc, char** argv);

}  // namespace arbook::app
