#include "platform/cloud/outbox.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/cloud/error.h"
#include "platform/cloud/ids.h"
#include "platform/cloud/value_codec.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook::cloud {
namespace {

constexpr std::size_t kChecksumBytes = 16;
constexpr std::size_t kHeaderBytes = 4 + kChecksumBytes;
constexpr char kWrite = 'W';
constexpr char kDone = 'D';     // the oldest write is done (files of earlier versions)
constexpr char kDoneId = 'd';   // the write with this id is done

std::string Checksum(std::string_view payload) {
    EnsureSodium();
    unsigned char out[kChecksumBytes];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                       nullptr, 0);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

void PutU32(std::string& out, std::uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 300 is stored as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint32_t GetU32(std::string_view in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

void PutText(std::string& out, const std::string& text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

struct Reader {
    std::string_view in;
    bool ok = true;
    std::string Text() {
        if (in.size() < 4) return Bad();
        std::uint32_t n = GetU32(in);
        // Compares by subtraction, after the size check above, so a huge length cannot overflow
        // the sum and pass.
        if (in.size() - 4 < n) return Bad();
        std::string s(in.substr(4, n));
        in.remove_prefix(4 + n);
        return s;
    }
    // Emptying the input makes each later Text() fail too, so Load can read several fields and
    // check once.
    std::string Bad() {
        ok = false;
        in = {};
        return {};
    }
};

// The order of the fields is the file format: Load reads them back in the same order, so both must
// change together.
std::string EncodeWrite(const QueuedWrite& w) {
    std::string p(1, kWrite);
    PutText(p, w.writeId);
    PutText(p, w.userId);
    PutText(p, w.collection);
    PutText(p, w.id);
    p.push_back(w.merge ? 1 : 0);
    PutText(p, EncodeFields(w.fields));
    return p;
}

}  // namespace

std::filesystem::path OutboxFile(const std::filesystem::path& dataDir, const std::string& appName) {
    std::string name = "outbox-";
    // Hex keeps a name with slashes or other special characters a valid file name, and different
    // names never share a file.
    name += Hex(appName);
    name += ".log";
    return dataDir / "cloud" / name;
}

Outbox::Outbox(std::filesystem::path file) : file_(std::move(file)) { Load(); }

Outbox::~Outbox() { Close(); }

void Outbox::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

namespace {

// The payload of a record that reads (its length fits and its checksum matches) at `at`, or none.
std::optional<std::string_view> RecordAt(std::string_view bytes, std::size_t at) {
    if (bytes.size() - at < kHeaderBytes) return std::nullopt;
    std::string_view in = bytes.substr(at);
    std::uint32_t n = GetU32(in);
    if (n == 0 || in.size() - kHeaderBytes < n) return std::nullopt;
    std::string_view payload = in.substr(kHeaderBytes, n);
    // The kind byte first: a cheap test before the checksum, while looking for the next record.
    if (payload[0] != kWrite && payload[0] != kDone && payload[0] != kDoneId) return std::nullopt;
    if (Checksum(payload) != in.substr(4, kChecksumBytes)) return std::nullopt;
    return payload;
}

bool DecodeWrite(std::string_view payload, QueuedWrite& w) {
    Reader r{payload.substr(1)};
    w.writeId = r.Text();
    w.userId = r.Text();
    w.collection = r.Text();
    w.id = r.Text();
    if (!r.ok || r.in.empty()) return false;
    w.merge = r.in[0] != 0;
    r.in.remove_prefix(1);
    std::string body = r.Text();
    if (!r.ok || !r.in.empty()) return false;
    try {
        w.fields = DecodeFields(body);
    } catch (const CloudError&) {
        return false;
    }
    return true;
}

std::string Record(const std::string& payload) {
    std::string record;
    PutU32(record, static_cast<std::uint32_t>(payload.size()));
    record += Checksum(payload);
    record += payload;
    return record;
}

}  // namespace

void Outbox::Load() {
    std::string bytes, error;
    if (!ReadTextFile(file_, bytes, error)) return;  // nothing queued
    std::size_t at = 0, good = 0;
    int damaged = 0;
    // Each pending write's record as it stands in the file: a repaired file keeps them byte for byte.
    std::deque<std::string_view> records;
    while (at < bytes.size()) {
        auto payload = RecordAt(bytes, at);
        QueuedWrite w;
        if (payload && (*payload)[0] == kWrite && DecodeWrite(*payload, w)) {
            pending_.push_back(std::move(w));
            records.push_back(*payload);
        } else if (payload && (*payload)[0] == kDone && payload->size() == 1) {
            if (!pending_.empty()) {
                pending_.pop_front();
                records.pop_front();
            }
        } else if (payload && (*payload)[0] == kDoneId) {
            // Done by id: a damaged record before it cannot make it take another write away.
            const std::string_view id = payload->substr(1);
            auto it = std::find_if(pending_.begin(), pending_.end(), [&](const QueuedWrite& q) { return q.writeId == id; });
            if (it != pending_.end()) {
                records.erase(records.begin() + (it - pending_.begin()));
                pending_.erase(it);
            }
        } else if (!payload) {
            // Damaged in place, or torn at the end: the next record that reads, if any, says which.
            std::size_t next = at + 1;
            while (next < bytes.size() && !RecordAt(bytes, next)) ++next;
            if (next >= bytes.size()) break;  // the tail was torn by a crash
            Log::Error("Cloud: the local write queue " + file_.string() + " has a damaged record (bytes " +
                       std::to_string(at) + " to " + std::to_string(next) +
                       "); it is skipped and the writes after it are kept");
            ++damaged;
            at = next;
            continue;
        } else {
            // A record whose checksum matches but whose contents do not read: written by another version.
            Log::Error("Cloud: the local write queue " + file_.string() + " has a record that does not read (at byte " +
                       std::to_string(at) + "); it is skipped and the writes after it are kept");
            ++damaged;
        }
        at += kHeaderBytes + payload->size();
        good = at;
    }
    const bool torn = good < bytes.size();
    if (torn)
        // The tail was torn by a crash while it was being written: that write was never accepted.
        Log::Warning("Cloud: the local write queue " + file_.string() + " ends in an unfinished record; it is cut off");
    size_ = pending_.size();
    if (pending_.empty()) {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
        return;
    }
    if (damaged > 0) {
        // Written again without the damage, so that it is reported once, not at every start.
        std::string repaired;
        for (std::string_view r : records) repaired += Record(std::string(r));
        if (!WriteFileAtomically(file_, repaired, error))
            Log::Warning("Cloud: the local write queue cannot be repaired: " + error);
    } else if (torn && truncate(file_.c_str(), static_cast<off_t>(good)) != 0) {
        Log::Warning("Cloud: the local write queue cannot be repaired: " + std::string(std::strerror(errno)));
    }
}

void Outbox::WriteRecord(const std::string& payload, bool sync) {
    if (fd_ < 0) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        bool existed = std::filesystem::exists(file_, ec);
        fd_ = open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0)
            throw CloudError(ErrorCode::Unavailable, "the local write queue " + file_.string() +
                                                         " cannot be opened: " + std::strerror(errno));
        if (!existed) {
            // The new file's name must survive a power cut too.
            int dir = open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
        }
    }
    const std::string record = Record(payload);
    // One write() of the whole record: with O_APPEND it lands as a unit at the end of the file.
    off_t before = lseek(fd_, 0, SEEK_END);
    ssize_t n = ::write(fd_, record.data(), record.size());
    if (n != static_cast<ssize_t>(record.size()) || (sync && fdatasync(fd_) != 0)) {
        std::string why = n < 0 ? std::strerror(errno) : "short write";
        if (before >= 0 && ftruncate(fd_, before) != 0) {
        }
        throw CloudError(ErrorCode::Unavailable, "the local write queue " + file_.string() +
                                                     " cannot be written: " + why);
    }
}

void Outbox::Append(const QueuedWrite& write) {
    // The file comes first: if this throws, the queue in memory is unchanged and the caller knows
    // the write was not accepted.
    WriteRecord(EncodeWrite(write), /*sync=*/true);
    pending_.push_back(write);
    size_ = pending_.size();
}

void Outbox::PopFront() {
    if (pending_.empty()) return;
    const std::string done = pending_.front().writeId;
    pending_.pop_front();
    size_ = pending_.size();
    if (pending_.empty()) {
        // Nothing left to send: the file goes. Should that be lost in a crash, the writes in it are
        // sent again and the store skips them by their ids.
        Close();
        std::error_code ec;
        std::filesystem::remove(file_, ec);
        return;
    }
    // Not synced: a lost "done" only means one write sent again, which the store skips.
    try {
        WriteRecord(std::string(1, kDoneId) + done, /*sync=*/false);
    } catch (const CloudError& e) {
        Log::Warning(std::string("Cloud: ") + e.what());
    }
}

}  // namespace arbook::cloud
