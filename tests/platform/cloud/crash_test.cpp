// A writer process is killed with SIGKILL at random points of a stream of merge writes, many times
// over. After each kill the store must pass SQLite's integrity check, hold every write whose task had
// completed, and be exactly the state after some prefix of the stream (no torn or half-merged write).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <random>

#include "cloud_fixture.h"
#include "platform/cloud/merge.h"

using namespace arbook;
using namespace arbook::cloud;
using namespace arbook::cloud::testing;

namespace {

constexpr int kRounds = 60;
constexpr int kWritesPerRound = 5000;  // more than a writer gets through before it is killed
constexpr int kInFlight = 4;           // writes queued ahead of the last acknowledged one
constexpr const char* kCollection = "AppExpProgress";

using Documents = std::map<std::string, ValueMap>;

struct Write {
    std::string id;
    ValueMap fields;
};

// The i-th write of a round: a few documents, replaced scalars, merged nested maps, replaced lists.
Write WriteOf(int round, int i, const std::string& uid) {
    return {Numbered("doc", i % 3),
            {{"ParentId", uid},
             {"Seq", i},
             {"Round", round},
             {Numbered("F", i % 5), i},
             {"Nested", ValueMap{{Numbered("k", i % 4), i}, {"deep", ValueMap{{Numbered("d", i % 2), round}}}}},
             {"List", ValueList{round, i, std::string(i % 7 * 40, 'x')}}}};
}

void Apply(Documents& docs, const Write& w) { MergeFields(docs[w.id], w.fields); }

Documents ReadAll(SqliteStore& store) {
    Documents docs;
    for (auto& d : store.Query(kCollection, std::nullopt, {})) docs[d.id] = std::move(d.fields);
    return docs;
}

// The writer: merges the round's stream through the public calls and reports each completed write
// (in order) on the pipe. Never returns.
[[noreturn]] void RunWriter(int round, int fd, const AppOptions& options, std::shared_ptr<Backend> backend,
                            const std::string& uid) {
    MainThread::MarkMain();
    auto app = App::Create(options, "Secondary", std::move(backend));
    auto collection = app->GetDatabase().Collection(kCollection);
    std::deque<Task<void>> inFlight;
    int next = 0;
    while (next < kWritesPerRound || !inFlight.empty()) {
        while (next < kWritesPerRound && static_cast<int>(inFlight.size()) < kInFlight) {
            Write w = WriteOf(round, next, uid);
            auto t = collection.Document(w.id).SetAsync(std::move(w.fields), SetOptions::MergeAll);
            const std::int32_t seq = next++;
            t.ContinueWithOnMainThread([fd, seq](const Task<void>& done) {
                if (!done.IsCompleted()) _exit(3);
                if (::write(fd, &seq, sizeof seq) != sizeof seq) _exit(4);
            });
            inFlight.push_back(t);
        }
        inFlight.front().Wait();
        MainThread::Drain();  // the end of a frame: acknowledgements go out here
        while (!inFlight.empty() && inFlight.front().IsDone()) inFlight.pop_front();
    }
    _exit(0);
}

}  // namespace

TEST_F(CloudTest, KilledWriterLeavesEveryAcknowledgedWriteAndNoTornState) {
    const std::string uid = CreateParent("crash@example.com");
    {
        auto app = App::Create(Options(), "Secondary", TestBackend());
        ASSERT_TRUE(Await(app->GetAuth().SignInWithEmailAndPasswordAsync("crash@example.com", kPassword)).IsCompleted());
    }
    // No thread may run while forking: every instance is stopped first.
    App::DestroyAll();
    MainThread::Drain();

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    Documents model;  // the store's state before the round
    int unacknowledgedSeen = 0;

    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(round, fds[1], Options(), TestBackend(), uid);
        }
        close(fds[1]);
        // The kill comes at a random time after the first acknowledged write, however slow the start.
        std::vector<std::int32_t> acks;
        std::int32_t seq;
        pollfd first{fds[0], POLLIN, 0};
        if (poll(&first, 1, 20000) == 1 && read(fds[0], &seq, sizeof seq) == sizeof seq) acks.push_back(seq);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "writer failed with status " << status;

        while (read(fds[0], &seq, sizeof seq) == sizeof seq) acks.push_back(seq);
        close(fds[0]);
        for (std::size_t i = 0; i < acks.size(); ++i) ASSERT_EQ(acks[i], static_cast<std::int32_t>(i));
        const int acknowledged = static_cast<int>(acks.size());
        ASSERT_GT(acknowledged, 0) << "the writer died before its first write";

        SqliteStore store(StoreFile());
        ASSERT_EQ(store.IntegrityCheck(), "ok") << "round " << round;
        const Documents actual = ReadAll(store);

        // The store holds the state after exactly m writes, with every acknowledged one among them.
        Documents expected = model;
        for (int i = 0; i < acknowledged; ++i) Apply(expected, WriteOf(round, i, uid));
        int m = acknowledged;
        while (actual != expected && m < acknowledged + kInFlight && m < kWritesPerRound)
            Apply(expected, WriteOf(round, m++, uid));
        ASSERT_EQ(actual, expected) << "round " << round << ": the store is not the state after any prefix of "
                                    << acknowledged << ".." << acknowledged + kInFlight << " writes";
        if (m > acknowledged) ++unacknowledgedSeen;
        model = actual;
    }
    RecordProperty("rounds_with_unacknowledged_commits", unacknowledgedSeen);
}
