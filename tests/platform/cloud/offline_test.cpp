// Offline-first writes: a write that cannot reach a server store waits in the app's local queue, counts
// as accepted, and arrives later in order and once, across a server restart and an app killed outright.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/cloud/fault_injection.h"
#include "platform/cloud/outbox.h"
#include "postgres_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

ValueMap StepFields(const std::string& uid, int step) {
    char key[16];
    std::snprintf(key, sizeof key, "s%04d", step);
    return {{"ParentId", uid}, {"Step", step}, {"Steps", ValueMap{{key, step}}}};
}

Task<void> WriteStep(App& app, const std::string& uid, int step) {
    return app.GetDatabase().Collection("AppExpProgress").Document("progress").SetAsync(StepFields(uid, step),
                                                                                      SetOptions::MergeAll);
}

// Waits (draining the main thread as frames would) until nothing is queued any more.
bool AllSent(App& app, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (app.GetDatabase().PendingWrites() > 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<long long> Range(long long n) {
    std::vector<long long> v;
    for (long long i = 0; i < n; ++i) v.push_back(i);
    return v;
}

class OfflineTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        faults_ = std::make_shared<FaultInjectionBackend>(TestBackend());
        faults_->ActAsRemote();
        app_ = SignedIn("Secondary", "offline@example.com", &uid_, faults_);
    }
    ValueMap Stored() {
        auto docs = OpenPortal()->Documents("AppExpProgress", "offline@example.com");
        return docs.empty() ? ValueMap{} : docs[0].fields;
    }
    std::shared_ptr<FaultInjectionBackend> faults_;
    std::shared_ptr<App> app_;
    std::string uid_;
};

}  // namespace

TEST_F(OfflineTest, WritesThatCannotReachTheStoreAreAcceptedLocallyAndSentInOrder) {
    ASSERT_TRUE(Await(WriteStep(*app_, uid_, 0)).IsCompleted());
    faults_->InjectNext(1000, FaultKind::Fault, FaultScope::Writes);  // the store stays out of reach
    for (int i = 1; i <= 10; ++i) {
        auto t = Await(WriteStep(*app_, uid_, i));
        ASSERT_TRUE(t.IsCompleted()) << "a write the store could not take is accepted locally: " << t.Exception();
    }
    EXPECT_EQ(app_->GetDatabase().PendingWrites(), 10u);
    EXPECT_EQ(Stored().at("Step"), Value(0)) << "nothing queued has reached the store yet";
    const int retries = 1000 - faults_->Remaining();
    faults_->Clear();  // and is back
    ASSERT_TRUE(AllSent(*app_));
    EXPECT_GE(retries, 1) << "the first write, and at most a few retries, met the fault";
    EXPECT_LE(retries, 5) << "retries back off instead of spinning";
    ValueMap doc = Stored();
    EXPECT_EQ(doc.at("Step"), Value(10)) << "the last write made is the last one applied";
    EXPECT_EQ(doc.at("Steps").AsMap().size(), 11u);
    EXPECT_FALSE(std::filesystem::exists(OutboxFile(DataDir(), "Secondary"))) << "an empty queue leaves no file";

    // Refusals that will never pass are not queued: they fault as before.
    auto denied = Await(app_->GetDatabase().Collection("AppExpProgress").Document("x").SetAsync(
        {{"ParentId", "someone-else"}}, SetOptions::MergeAll));
    EXPECT_EQ(denied.Error(), ErrorCode::PermissionDenied);
}

TEST_F(OfflineTest, QueueSurvivesARestartAndACrashInTheMiddleOfARecord) {
    faults_->InjectNext(1000, FaultKind::Fault, FaultScope::Writes);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Await(WriteStep(*app_, uid_, i)).IsCompleted());
    EXPECT_EQ(app_->GetDatabase().PendingWrites(), 5u);
    App::DestroyAll();
    // A sixth record was being appended when the process died: half of it is on disk.
    auto file = OutboxFile(DataDir(), "Secondary");
    std::string whole = ReadFile(file);
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << whole.substr(0, whole.size() / 5 / 2 + 3);
    }
    faults_->Clear();
    app_ = App::Create(Options(), "Secondary", faults_);  // the next run: signed in from its session file
    ASSERT_TRUE(AllSent(*app_));
    int cutOff = 0;
    for (const auto& e : Log::Entries()) cutOff += e.text.find("ends in an unfinished record") != std::string::npos;
    EXPECT_EQ(cutOff, 1);
    ValueMap doc = Stored();
    EXPECT_EQ(doc.at("Step"), Value(4));
    EXPECT_EQ(doc.at("Steps").AsMap().size(), 5u);
}

class PostgresOfflineTest : public PostgresCloudTest {
protected:
    // Whatever happens in the test, the shared server is up again for the next one.
    void TearDown() override {
        if (server_ && stopped_) server_->Start();
        PostgresCloudTest::TearDown();
    }
    void StopServer() {
        server_->Stop();
        stopped_ = true;
    }
    void StartServer() {
        server_->Start();
        stopped_ = false;
    }
    bool stopped_ = false;
};

TEST_F(PostgresOfflineTest, ServerStoppedMidStreamAndStartedAgain) {
    constexpr int kSteps = 120;
    NoteArrivals();
    std::string uid;
    auto app = PgSignedIn("Secondary", "stream@example.com", &uid);
    for (int i = 0; i < kSteps; ++i) {
        if (i == 40) StopServer();
        if (i == 80) StartServer();
        auto t = WriteStep(*app, uid, i);
        ASSERT_TRUE(t.Wait());
        ASSERT_TRUE(t.IsCompleted()) << i << ": " << t.Exception();
    }
    ASSERT_TRUE(AllSent(*app));
    EXPECT_EQ(Arrivals(), Range(kSteps)) << "every step arrives, in order, once";
}

TEST_F(PostgresOfflineTest, AppKilledWhileStepsAreQueuedSendsThemAfterARestart) {
    NoteArrivals();
    std::string uid;
    PgSignedIn("Secondary", "killed@example.com", &uid);
    App::DestroyAll();  // the session file stays: the next run is signed in

    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acks[0]);
        MainThread::MarkMain();
        auto app = App::Create(Options(), "Secondary", PgBackend());
        for (int i = 0; i < 1000000; ++i) {
            auto t = WriteStep(*app, uid, i);
            if (!t.Wait() || !t.IsCompleted()) _exit(3);
            if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    close(acks[1]);
    auto readAck = [&] {
        int i = -1;
        return read(acks[0], &i, sizeof i) == sizeof i ? i : -1;
    };
    int last = -1;
    for (int n = 0; n < 20; ++n) last = readAck();  // steps reach the server...
    ASSERT_GE(last, 0);
    StopServer();                                   // ...then it goes away, and steps queue up locally
    int queuedFrom = readAck();
    for (int n = 0; n < 30; ++n) last = readAck();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (int more; (more = readAck()) >= 0;) last = more;  // acknowledgements still in the pipe
    close(acks[0]);
    ASSERT_GT(last, queuedFrom);

    StartServer();
    auto app = App::Create(Options(), "Secondary", PgBackend());
    ASSERT_TRUE(AllSent(*app));
    auto arrived = Arrivals();
    ASSERT_GE(static_cast<long long>(arrived.size()), last + 1) << "an accepted step was lost";
    EXPECT_EQ(arrived, Range(static_cast<long long>(arrived.size())))
        << "the steps arrive in order and once (a step written but not acknowledged may arrive too)";
}
