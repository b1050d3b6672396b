// Where the score server keeps what must outlive a request: the scores, the
// tokens already redeemed (until they expire) and the request counters of the
// limits per address. SQLite is the embedded default; PostgreSQL is shared by
// any number of server processes, so they act as one server.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace scores {

// One checked upload.
struct Upload {
  std::string name;     // code page 866, shifted back
  std::string country;  // code page 866, shifted back
  std::int64_t score = 0;
  std::string token;
};

struct Row {
  std::int64_t id = 0;
  std::string name;
  std::string country;
  std::int64_t score = 0;
  std::int64_t time = 0;  // Unix seconds
  bool verified = false;  // its recording replayed to this very score
};

// The schema the server makes and migrates itself: the version it writes in
// its `schema_version` table. A newer database is refused, an older one
// migrated step by step at start.
inline constexpr int kSchemaVersion = 2;

class Store {
 public:
  enum class Added { kStored, kTokenUsed, kFailed };

  virtual ~Store() = default;
  // Connects, checks the database (integrity, writable, schema) and migrates
  // it; false with the cause on any doubt.
  virtual bool Open(std::string& error) = 0;
  // Redeems the token (`tokenId` until `tokenExpires`) and stores the score,
  // both or neither. `id` is the new row's id.
  virtual Added Add(const Upload& upload, std::int64_t time, const std::string& address, const std::string& tokenId,
                    std::int64_t tokenExpires, std::int64_t& id, std::string& error) = 0;
  // The best `count` rows, best first (the earlier of equal scores first);
  // only verified ones when `verifiedOnly`.
  virtual bool Ranked(int count, bool verifiedOnly, std::vector<Row>& rows, std::string& error) = 0;
  bool Top(int count, std::vector<Row>& rows, std::string& error) { return Ranked(count, false, rows, error); }
  // Takes the one recording the upload that redeemed `tokenId` may send: true
  // with that upload's row the first time, false after (or for a token that
  // stored nothing); false with a non-empty `error` when the database failed.
  virtual bool ClaimReplay(const std::string& tokenId, Row& row, std::string& error) = 0;
  // Marks a score verified and keeps the recording that proved it.
  virtual bool SetVerified(std::int64_t id, const std::string& recording, std::string& error) = 0;
  // A verified score's recording: 1 with its bytes, 0 when there is none, -1
  // with the cause.
  virtual int Recording(std::int64_t id, std::string& bytes, std::string& error) = 0;
  // The number of rows, or -1 with the cause.
  virtual std::int64_t Count(std::string& error) = 0;
  // Counts one request on `key` in the minute `window` (Unix minutes) and
  // returns how many that key has made in it, or -1 with the cause.
  virtual std::int64_t Hit(const std::string& key, std::int64_t window, std::string& error) = 0;
  // Forgets the redeemed tokens and counters that can no longer matter.
  virtual bool Purge(std::int64_t now, std::string& error) = 0;
  // Removes rows by id or by exact name (code page 866); the number removed,
  // or -1 with the cause.
  virtual std::int64_t RemoveId(std::int64_t id, std::string& error) = 0;
  virtual std::int64_t RemoveName(const std::string& name, std::string& error) = 0;
  // A round trip to the database.
  virtual bool Healthy(std::string& error) = 0;
};

// Requests counted per key in one minute, in this process's memory: the
// embedded store's counters, and every store's quick first check (a key over
// its limit here is over it everywhere). Forgets everything when the minute
// turns, so its size is bounded by one minute's requests.
class MinuteCounter {
 public:
  std::int64_t Hit(const std::string& key, std::int64_t window) {
    std::unordered_map<std::string, std::int64_t> old;  // freed after the lock
    std::lock_guard lock(mutex_);
    if (window != window_) {
      window_ = window;
      old.swap(hits_);
    }
    return ++hits_[key];
  }

 private:
  std::mutex mutex_;
  std::int64_t window_ = -1;
  std::unordered_map<std::string, std::int64_t> hits_;
};

// The store a `--db` value names: "postgresql://..." or "postgres://..." (a
// libpq connection URI) for PostgreSQL, anything else is a SQLite file.
// `connections` is the size of PostgreSQL's connection pool.
std::unique_ptr<Store> MakeStore(const std::string& db, int connections);
bool IsPostgresUri(const std::string& db);

}  // namespace scores
