// The cloud layer's tests of the app's calls, compiled again here with every backend they make routed
// through the HTTP server and the app's remote backend: the same expectations, app -> HTTP -> server
// -> store (SQLite, and PostgreSQL where its tests can start one).
#include "serve_fixture.h"
#include "platform/cloud/cloud_fixture.h"

namespace {

struct RouteOverHttp : ::testing::Environment {
    void SetUp() override { arbook::cloud::testing::RouteTestBackend = &arbook::cloud::testing::OverHttp::Wrap; }
    void TearDown() override { arbook::cloud::testing::RouteTestBackend = nullptr; }
};

[[maybe_unused]] auto* const kRoute = ::testing::AddGlobalTestEnvironment(new RouteOverHttp);

}  // namespace
