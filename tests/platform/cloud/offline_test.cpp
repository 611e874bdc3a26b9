// Offline-first writes: a write that cannot reach a server store waits in the app's local queue, counts
// as accepted, and arrives later in order and once, across a server restart and an app killed outright.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sodium.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "platform/cloud/fault_injection.h"
#include "platform/cloud/outbox.h"
#include "platform/core/write_failures.h"
#include "postgres_fixture.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

// Sends numbered steps through an app whose store is out of reach for a while, then checks which
// steps arrive once it is back. Each step overwrites "Step" and adds its own key under "Steps", so
// the stored document shows both the last write applied and any step lost on the way. Some tests
// inject faults into a test backend, others stop a real PostgreSQL server and record each arrival
// in order. The damage helpers edit the queue file byte by byte, so they depend on its record
// layout and must run while no app or Outbox has the file open.
ValueMap StepFields(const std::string& uid, int step) {
    char key[16];
    std::snprintf(key, sizeof key, "s%04d", step);
    return {{"ParentId", uid}, {"Step", step}, {"Steps", ValueMap{{key, step}}}};
}

// Merging is what lets the keys under "Steps" pile up: after steps 0 and 1 the map holds s0000 and
// s0001. A plain overwrite would leave only the newest.
Task<void> WriteStep(App& app, const std::string& uid, int step) {
    return app.GetDatabase().Collection("AppExpProgress").Document("progress").SetAsync(StepFields(uid, step),
                                                                                      SetOptions::MergeAll);
}

// Waits (draining the main thread as frames would) until nothing is queued any more.
bool AllSent(App& app, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (app.GetDatabase().PendingWrites() > 0) {
        // Gives up with false, so a queue that never empties fails the test and does not hang it.
        if (std::chrono::steady_clock::now() > end) return false;
        MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The numbers 0 to n - 1, as Arrivals returns them when nothing is lost, repeated or out of order.
std::vector<long long> Range(long long n) {
    std::vector<long long> v;
    for (long long i = 0; i < n; ++i) v.push_back(i);
    return v;
}

// Where each record of a queue file starts, and its whole size.
std::vector<std::pair<std::size_t, std::size_t>> QueueRecords(const std::string& bytes) {
    // A record is a 4-byte payload length, lowest byte first, a 16-byte checksum and the payload.
    // The size given here includes those 20 bytes, so a payload of 100 bytes gives 120.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t at = 0; at + 20 <= bytes.size();) {
        std::uint32_t n = 0;
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the
        // higher bits of the length.
        for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        out.emplace_back(at, 20 + n);
        at += 20 + n;
    }
    return out;
}

// Changes the length field alone and leaves the checksum and payload as they are, so the record no
// longer agrees with itself.
void PutLength(std::string& bytes, std::size_t at, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((n >> (8 * i)) & 0xff);
}

// Ways a disk or a stray write damages one record in place (the records around it stay whole).
struct Damage {
    const char* what;
    // Gets the start and whole size of the record. It must not change the length of bytes, or the
    // records behind it would move.
    std::function<void(std::string& bytes, std::size_t at, std::size_t size)> apply;
};
// Tests also pick entries by position: [0] is the flipped payload byte and [4] the length beyond
// the file, so new kinds belong at the end. The edits need a payload of at least 5 bytes, since
// one entry shortens the length by that much.
const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages = {
        {"a flipped byte in the payload", [](std::string& b, std::size_t at, std::size_t size) { b[at + size - 3] ^= 0x40; }},
        {"a flipped byte in the checksum", [](std::string& b, std::size_t at, std::size_t) { b[at + 11] ^= 0x01; }},
        {"a length a little too long", [](std::string& b, std::size_t at, std::size_t size) { PutLength(b, at, static_cast<std::uint32_t>(size - 20 + 7)); }},
        {"a length a little too short", [](std::string& b, std::size_t at, std::size_t size) { PutLength(b, at, static_cast<std::uint32_t>(size - 20 - 5)); }},
        {"a length beyond the file", [](std::string& b, std::size_t at, std::size_t) { PutLength(b, at, 0x7fffffffu); }},
        {"a length of zero", [](std::string& b, std::size_t at, std::size_t) { PutLength(b, at, 0); }},
        {"zeros over the whole record", [](std::string& b, std::size_t at, std::size_t size) { std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), size, '\0'); }},
    };
    return damages;
}

// Damages record `index` (from 0) of the queue file in place.
void DamageRecord(const std::filesystem::path& file, std::size_t index, const Damage& damage) {
    // Rewrites the whole file from a copy in memory, so anything appended in between would be
    // lost.
    std::string bytes = ReadFile(file);
    auto records = QueueRecords(bytes);
    ASSERT_GT(records.size(), index);
    damage.apply(bytes, records[index].first, records[index].second);
    WriteFile(file, bytes);
}

// Counts since the last Log::Clear, so a test that opens a queue twice clears the log between the
// two.
int QueueErrors() { return Log::Count(LogLevel::Error, "Cloud: the local write queue", /*prefix=*/true); }

// Collects the values under "Steps", and gives an empty set when the document or that field is
// missing.
std::set<long long> StepsStored(const ValueMap& doc) {
    std::set<long long> steps;
    if (auto it = doc.find("Steps"); it != doc.end())
        for (const auto& [key, value] : it->second.AsMap()) steps.insert(value.AsInteger());
    return steps;
}

}  // namespace

namespace {

class OfflineTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        faults_ = std::make_shared<FaultInjectionBackend>(TestBackend());
        // Set before the app is created, so the app sees a remote store from the start; the local
        // queue is for stores a write may fail to reach.
        faults_->ActAsRemote();
        app_ = SignedIn("Secondary", "offline@example.com", &uid_, faults_);
    }
    // Reads through a portal and not through the app, so writes still waiting in the queue do not
    // show up.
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
    // Step 0 goes through while the store is in reach, so there is a stored value to compare with
    // while the next ten wait.
    ASSERT_TRUE(Await(WriteStep(*app_, uid_, 0)).IsCompleted());
    faults_->InjectNext(1000, FaultKind::Fault, FaultScope::Writes);  // the store stays out of reach
    for (int i = 1; i <= 10; ++i) {
        auto t = Await(WriteStep(*app_, uid_, i));
        ASSERT_TRUE(t.IsCompleted()) << "a write the store could not take is accepted locally: " << t.Exception();
    }
    EXPECT_EQ(app_->GetDatabase().PendingWrites(), 10u);
    EXPECT_EQ(Stored().at("Step"), Value(0)) << "nothing queued has reached the store yet";
    // Each attempt that met the fault used up one of the 1000, so the difference is the number of
    // attempts. It has to be read before Clear.
    const int retries = 1000 - faults_->Remaining();
    faults_->Clear();  // and is back
    ASSERT_TRUE(AllSent(*app_));
    EXPECT_GE(retries, 1) << "the first write, and at most a few retries, met the fault";
    // Ten writes but at most five attempts: once one write is queued, the later ones line up
    // behind it without each trying the store.
    EXPECT_LE(retries, 5) << "retries back off instead of spinning";
    ValueMap doc = Stored();
    EXPECT_EQ(doc.at("Step"), Value(10)) << "the last write made is the last one applied";
    EXPECT_EQ(doc.at("Steps").AsMap().size(), 11u);
    EXPECT_FALSE(std::filesystem::exists(OutboxFile(DataDir(), "Secondary"))) << "an empty queue leaves no file";

    // Refusals that will never pass are not queued: they fault as before.
    auto denied = Await(app_->GetDatabase().Collection("AppExpProgress").Document("x").SetAsync(
        {{"ParentId", "someone-else"}}, SetOptions::MergeAll));
    // Waiting cannot cure a wrong owner, so the caller has to get the error and not an acceptance.
    EXPECT_EQ(denied.Error(), ErrorCode::PermissionDenied);
}

TEST_F(OfflineTest, ADamagedRecordInTheQueueIsSkippedAndTheWritesAfterItAreKept) {
    const auto file = DataDir() / "cloud" / "damaged.log";
    auto write = [](int i) {
        return QueuedWrite{Numbered("w", i), "u", "AppExpProgress", "doc", {{"Step", i}}, true};
    };
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.what);
        std::filesystem::remove(file);
        {
            // The block closes the queue before its file is damaged.
            Outbox box(file);
            for (int i = 0; i < 40; ++i) box.Append(write(i));
        }
        DamageRecord(file, 4, damage);
        Log::Clear();
        std::vector<std::string> kept;
        {
            // Opening the file is what skips the damaged record and repairs the file. The box is
            // closed again at the end of the block, so the next opening starts from the repaired
            // bytes.
            Outbox box(file);
            // Compares the id and the step together, so a record pieced together from two
            // neighbours would be noticed.
            for (std::size_t i = 0; i < box.Size(); ++i) kept.push_back(box.At(i).writeId + "=" + box.At(i).fields.at("Step").ToText());
        }
        std::vector<std::string> expected;
        for (int i = 0; i < 40; ++i)
            if (i != 4) expected.push_back(Numbered("w", i) + "=" + std::to_string(i));
        EXPECT_EQ(kept, expected);
        EXPECT_EQ(QueueErrors(), 1) << "the damaged record is one error line";
        Log::Clear();
        EXPECT_EQ(Outbox(file).Size(), 39u) << "the repaired file keeps the writes";
        EXPECT_EQ(QueueErrors(), 0) << "and is reported once, not at every start";
    }
}

TEST_F(OfflineTest, QueueFilesOfEarlierVersionsStillRead) {
    // Earlier versions marked "the oldest write is done" with a record of its own kind and no id.
    const auto file = DataDir() / "cloud" / "old.log";
    {
        Outbox box(file);
        for (int i = 0; i < 3; ++i) box.Append({Numbered("w", i), "u", "c", "d", {{"Step", i}}, true});
    }
    unsigned char sum[16];
    crypto_generichash(sum, sizeof sum, reinterpret_cast<const unsigned char*>("D"), 1, nullptr, 0);
    // Builds the old record by hand: payload length 1, the checksum of "D", then "D" itself, 21
    // bytes in all. The explicit 4 is needed because the length field contains zero bytes.
    std::string done("\x01\0\0\0", 4);
    done.append(reinterpret_cast<const char*>(sum), sizeof sum);
    done += "D";
    // Reading the mark after three writes drops the oldest, w0, which leaves w1 in front and two
    // in all.
    WriteFile(file, ReadFile(file) + done);
    Outbox box(file);
    ASSERT_EQ(box.Size(), 2u);
    EXPECT_EQ(box.Front().writeId, "w1");
    EXPECT_EQ(QueueErrors(), 0);
}

TEST_F(OfflineTest, AppRestartedOnAQueueWithADamagedRecordSendsEveryOtherStep) {
    faults_->InjectNext(1000, FaultKind::Fault, FaultScope::Writes);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(Await(WriteStep(*app_, uid_, i)).IsCompleted());
    App::DestroyAll();
    // With a length that points beyond the file, the reader cannot step over the record by its
    // size and has to find the next one another way. The app is gone by now, so nothing else
    // writes the file.
    DamageRecord(OutboxFile(DataDir(), "Secondary"), 4, Damages()[4]);
    faults_->Clear();
    app_ = App::Create(Options(), "Secondary", faults_);
    ASSERT_TRUE(AllSent(*app_));
    std::set<long long> expected;
    for (int i = 0; i < 40; ++i)
        if (i != 4) expected.insert(i);
    EXPECT_EQ(StepsStored(Stored()), expected) << "every step but the damaged one arrives";
    EXPECT_EQ(QueueErrors(), 1);
}

TEST_F(OfflineTest, AQueueThatCannotGrowFaultsItsWritesWithOneErrorLine) {
    faults_->InjectNext(1000, FaultKind::Fault, FaultScope::Writes);
    ASSERT_TRUE(Await(WriteStep(*app_, uid_, 0)).IsCompleted());  // queued
    const auto file = OutboxFile(DataDir(), "Secondary");
    // A full disk from here: no file of this process may grow past the queue's size now.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process, so it has to be ignored for the write to come back as
    // an error.
    auto* previous = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
    // Lowers the soft limit only. The hard limit stays as it was, so the old soft limit can be set
    // again below.
    const rlimit full{static_cast<rlim_t>(std::filesystem::file_size(file)), before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    WriteFailures::Reset();
    Log::Clear();
    int faulted = 0;
    for (int i = 1; i <= 20; ++i) faulted += Await(WriteStep(*app_, uid_, i)).Error() == ErrorCode::Unavailable;
    // The limit applies to every file of the process, so it is lifted before the checks and before
    // the queue is sent.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(faulted, 20) << "a write the queue cannot take is not accepted";
    EXPECT_EQ(Log::Count(LogLevel::Error, "Cloud app \"Secondary\": a write cannot be made: unavailable: the local write queue",
                         /*prefix=*/true),
              1)
        << "one error line for the cause, not one per write";
    // Every refused write is counted, even though the log names the cause once.
    EXPECT_EQ(WriteFailures::Count(), 20);
    EXPECT_EQ(app_->GetDatabase().PendingWrites(), 1u);
    faults_->Clear();
    ASSERT_TRUE(AllSent(*app_));
    EXPECT_EQ(Stored().at("Step"), Value(0)) << "the queue is whole: what it had accepted arrives";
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
        // Five records are in the file, so this is half of an average one plus 3 bytes: with 150
        // bytes each, 78. It is cut from the first record, so it begins with a genuine length that
        // promises more than follows.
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
        // stopped_ is still set if an assertion ended the test between StopServer and StartServer.
        // server_ is null when the test was skipped.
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
    // The trigger records only writes made after it exists, so this comes before the first step.
    NoteArrivals();
    std::string uid;
    auto app = PgSignedIn("Secondary", "stream@example.com", &uid);
    for (int i = 0; i < kSteps; ++i) {
        // Steps 0 to 39 meet a running server, 40 to 79 a stopped one. From 80 on it is back, and
        // new steps must not overtake those still queued.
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
    // Also needed before the fork: a child process gets only the forking thread, so an app that
    // was still running would be copied without its other threads.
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
            // _exit leaves without running the exit handlers and destructors the child copied from
            // the test process.
            if (!t.Wait() || !t.IsCompleted()) _exit(3);
            // Sent only after the step was accepted, so each number in the pipe is a step that
            // must not be lost.
            if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
        }
        _exit(0);
    }
    // Once the parent's copy of the write end is closed, the child's death ends the pipe, and
    // readAck returns -1 where it would otherwise block.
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
    // SIGKILL cannot be caught, so the app gets no chance to flush or close its queue.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (int more; (more = readAck()) >= 0;) last = more;  // acknowledgements still in the pipe
    close(acks[0]);
    ASSERT_GT(last, queuedFrom);

    StartServer();
    auto app = App::Create(Options(), "Secondary", PgBackend());
    ASSERT_TRUE(AllSent(*app));
    auto arrived = Arrivals();
    // Steps count from 0, so with 57 as the last acknowledged step at least 58 must have arrived.
    ASSERT_GE(static_cast<long long>(arrived.size()), last + 1) << "an accepted step was lost";
    EXPECT_EQ(arrived, Range(static_cast<long long>(arrived.size())))
        << "the steps arrive in order and once (a step written but not acknowledged may arrive too)";
}

TEST_F(PostgresOfflineTest, AppRestartedOnAQueueWithADamagedRecordSendsEveryOtherStep) {
    NoteArrivals();
    std::string uid;
    auto app = PgSignedIn("Secondary", "damaged@example.com", &uid);
    // The server goes away before the first step, so all 40 pass through the queue file and record
    // 4 is step 4.
    StopServer();
    for (int i = 0; i < 40; ++i) {
        auto t = WriteStep(*app, uid, i);
        ASSERT_TRUE(t.Wait());
        ASSERT_TRUE(t.IsCompleted()) << i << ": " << t.Exception();
    }
    app.reset();
    App::DestroyAll();
    // The length stays right here, so only the checksum can give the damage away.
    DamageRecord(OutboxFile(DataDir(), "Secondary"), 4, Damages()[0]);
    StartServer();
    app = App::Create(Options(), "Secondary", PgBackend());
    ASSERT_TRUE(AllSent(*app));
    std::vector<long long> expected;
    for (int i = 0; i < 40; ++i)
        if (i != 4) expected.push_back(i);
    // Compares the full list of arrivals, which also shows a repeated or misplaced step; the set
    // used in the fault injection test cannot.
    EXPECT_EQ(Arrivals(), expected) << "every step but the damaged one arrives, in order, once";
    EXPECT_EQ(QueueErrors(), 1);
}
