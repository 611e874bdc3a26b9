#pragma once
// The app's local queue of writes that could not reach a server store: one file per app instance in the
// data folder, appended to and synced before the write counts as accepted, so it survives a kill or a
// power cut. Each write keeps the id it was first sent with; the store applies an id once, so a write
// that did arrive before its answer was lost is not applied twice when it is sent again.
//
// The file is a log of records, [length][checksum][payload]: a write, or "done" for a write (by its id;
// files of earlier versions hold "done" for the oldest write). A record torn by a crash fails its
// checksum and is cut off at the next start (it had not been accepted). A damaged record with records
// that read after it is skipped with an error, and the rest is kept: the next record is the next offset
// whose length and checksum match. The file is removed once every write in it is done.
//
// Used on the app instance's worker thread only; Size() may be read from any thread.
#include <atomic>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cloud/value.h"

namespace arbook::cloud {

struct QueuedWrite {
    std::string writeId;
    std::string userId;  // whose session sends it
    std::string collection;
    std::string id;
    ValueMap fields;
    bool merge = true;
};

// <data>/cloud/outbox-<hex of the instance name>.log
std::filesystem::path OutboxFile(const std::filesystem::path& dataDir, const std::string& appName);

class Outbox {
public:
    // Reads what an earlier run left.
    explicit Outbox(std::filesystem::path file);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    bool Empty() const { return pending_.empty(); }
    std::size_t Size() const { return size_.load(); }
    const QueuedWrite& Front() const { return pending_.front(); }
    // The oldest writes of `userId` in a row, at most `n` (they stay valid while the writes before them
    // are popped).
    std::vector<const QueuedWrite*> Oldest(std::size_t n, const std::string& userId) const {
        std::vector<const QueuedWrite*> out;
        for (const auto& w : pending_) {
            if (out.size() >= n || w.userId != userId) break;
            out.push_back(&w);
        }
        return out;
    }
    // The writes waiting, oldest first (0 is Front()).
    const QueuedWrite& At(std::size_t i) const { return pending_[i]; }

    // On disk once it returns; throws CloudError(Unavailable) if it cannot be written.
    void Append(const QueuedWrite& write);
    // The oldest write is in the store.
    void PopFront();

private:
    void Load();
    void WriteRecord(const std::string& payload, bool sync);
    void Close();

    std::filesystem::path file_;
    std::deque<QueuedWrite> pending_;
    std::atomic<std::size_t> size_{0};
    int fd_ = -1;
};

}  // namespace arbook::cloud
