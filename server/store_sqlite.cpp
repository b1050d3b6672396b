// The embedded store: one SQLite file, one connection under a lock. Counters
// of the limits stay in memory: a SQLite file serves one process.
#include <sqlite3.h>

#include <filesystem>
#include <mutex>
#include <utility>

#include "server/store.h"
#include "server/store_schema.h"

namespace scores {

namespace {

// Owns one prepared sqlite3_stmt and finalizes it on destruction. It can be moved but not copied.
class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept {
    // Swapping hands the old statement to the source, which finalizes it when it dies. Assigning a
    // temporary therefore finalizes at once.
    std::swap(stmt_, other.stmt_);
    return *this;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // The -1 length makes SQLite read the SQL up to its NUL.
  bool Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Leaves a statement ready for its next use whatever happened to it.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

// The one connection is opened with SQLITE_OPEN_NOMUTEX, so mutex_ serializes every use of db_ and
// the statements.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}
  ~SqliteStore() override {
    // The statements are finalized first so that sqlite3_close_v2 can close the connection now
    // rather than wait for them.
    insert_ = Statement();
    statements_.clear();
    if (db_ != nullptr) sqlite3_close_v2(db_);
  }

  bool Open(std::string& error) override {
    std::lock_guard lock(mutex_);
    // The folder is checked first so its absence is reported as such, since SQLITE_OPEN_CREATE
    // makes only the file, not its folder.
    const std::filesystem::path folder = std::filesystem::absolute(path_).parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      error = "cannot open " + path_ + ": the folder " + folder.string() + " does not exist";
      return false;
    }
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // db_ can be set even when opening fails. It stays set and the destructor closes it.
      error = "cannot open " + path_ + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
      return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another connection's lock is waited on for up to 5000 ms before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db_, 5000);
    if (sqlite3_db_readonly(db_, "main") == 1) {
      error = "cannot write " + path_ + ": the file is read-only";
      return false;
    }
    // Nothing is trusted before the whole file has been read back.
    std::string check;
    if (!Single("PRAGMA quick_check", check)) {
      error = "cannot read " + path_ + ": " + sqlite3_errmsg(db_);
      return false;
    }
    // quick_check yields the single row "ok" when sound. Single keeps only the first row of any
    // problem report.
    if (check != "ok") {
      error = path_ + " is damaged (quick_check: " + check + ")";
      return false;
    }
    // WAL with FULL: an acknowledged upload has reached the disk, and a reader
    // never waits for a writer.
    std::string mode;
    if (!Single("PRAGMA journal_mode=WAL", mode) || mode != "wal") {
      error = "cannot write " + path_ + " (journal mode " + mode + "): " + sqlite3_errmsg(db_);
      return false;
    }
    if (!Exec("PRAGMA synchronous=FULL", error) || !Migrate(error)) {
      error = path_ + ": " + error;
      return false;
    }
    // The order here must match the enum kTop through kRecording, since statements_ is indexed by
    // it.
    const char* sql[] = {
        "SELECT id, name, country, score, time, verified FROM scores ORDER BY score DESC, id LIMIT ?",
        "SELECT COUNT(*) FROM scores",
        "INSERT INTO redeemed (token, expires, score_id) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
        "DELETE FROM redeemed WHERE expires < ?",
        "DELETE FROM scores WHERE id = ?",
        "DELETE FROM scores WHERE name = ?",
        "SELECT 1",
        "SELECT id, name, country, score, time, verified FROM scores WHERE verified = 1"
        " ORDER BY score DESC, id LIMIT ?",
        "UPDATE scores SET replay = 1 WHERE replay = 0 AND id = (SELECT score_id FROM redeemed WHERE token = ?)"
        " RETURNING id, name, country, score, time, verified",
        "UPDATE scores SET verified = 1, recording = ? WHERE id = ?",
        "SELECT recording FROM scores WHERE id = ? AND verified = 1 AND recording IS NOT NULL",
    };
    statements_.resize(std::size(sql));
    for (std::size_t i = 0; i < std::size(sql); ++i) {
      if (!statements_[i].Prepare(db_, sql[i])) {
        error = std::string("cannot prepare statements: ") + sqlite3_errmsg(db_);
        return false;
      }
    }
    if (!insert_.Prepare(db_, "INSERT INTO scores (name, country, score, time, address) VALUES (?, ?, ?, ?, ?)")) {
      error = std::string("cannot prepare statements: ") + sqlite3_errmsg(db_);
      return false;
    }
    return true;
  }

  Added Add(const Upload& upload, std::int64_t time, const std::string& address, const std::string& tokenId,
            std::int64_t tokenExpires, std::int64_t& id, std::string& error) override {
    std::lock_guard lock(mutex_);
    // BEGIN IMMEDIATE takes the write lock up front, so nothing else writes between the score
    // insert and the redeem.
    if (db_ == nullptr || !Exec("BEGIN IMMEDIATE", error)) return Added::kFailed;
    sqlite3_stmt* insert = insert_.get();
    {
      ResetOnExit reset{insert};
      // SQLITE_TRANSIENT makes SQLite copy each value before the call returns.
      sqlite3_bind_blob(insert, 1, upload.name.data(), static_cast<int>(upload.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, 2, upload.country.data(), static_cast<int>(upload.country.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 3, upload.score);
      sqlite3_bind_int64(insert, 4, time);
      sqlite3_bind_text(insert, 5, address.data(), static_cast<int>(address.size()), SQLITE_TRANSIENT);
      // Rollback runs before reset's destructor, so sqlite3_errmsg still reports this step's
      // error.
      if (sqlite3_step(insert) != SQLITE_DONE) return Rollback(error);
    }
    // The score first, so that the redeemed token names it; a token already
    // taken rolls both back.
    id = sqlite3_last_insert_rowid(db_);
    sqlite3_stmt* redeem = statements_[kRedeem].get();
    {
      ResetOnExit reset{redeem};
      sqlite3_bind_text(redeem, 1, tokenId.data(), static_cast<int>(tokenId.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(redeem, 2, tokenExpires);
      sqlite3_bind_int64(redeem, 3, id);
      if (sqlite3_step(redeem) != SQLITE_DONE) return Rollback(error);
    }
    // No change means ON CONFLICT DO NOTHING skipped the redeem because the token was taken. The
    // rollback also removes the score inserted above.
    if (sqlite3_changes(db_) == 0) {
      std::string ignored;
      Exec("ROLLBACK", ignored);
      return Added::kTokenUsed;
    }
    if (!Exec("COMMIT", error)) return Rollback(error);
    return Added::kStored;
  }

  bool Ranked(int count, bool verifiedOnly, std::vector<Row>& rows, std::string& error) override {
    std::lock_guard lock(mutex_);
    rows.clear();
    if (db_ == nullptr) return Failed(error);
    sqlite3_stmt* top = statements_[verifiedOnly ? kTopVerified : kTop].get();
    ResetOnExit reset{top};
    // count becomes the LIMIT.
    sqlite3_bind_int(top, 1, count);
    auto blob = [top](int column) {
      const void* data = sqlite3_column_blob(top, column);
      const int size = sqlite3_column_bytes(top, column);
      // A NULL value gives an empty string. A zero-length blob may also return no data pointer.
      return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(top)) == SQLITE_ROW) {
      Row row;
      row.id = sqlite3_column_int64(top, 0);
      row.name = blob(1);
      row.country = blob(2);
      row.score = sqlite3_column_int64(top, 3);
      row.time = sqlite3_column_int64(top, 4);
      row.verified = sqlite3_column_int64(top, 5) != 0;
      rows.push_back(std::move(row));
    }
    // A read that ends in an error is no table at all, never part of one.
    if (step != SQLITE_DONE) {
      rows.clear();
      return Failed(error);
    }
    return true;
  }

  std::int64_t Count(std::string& error) override {
    std::lock_guard lock(mutex_);
    // The comma expression sets error through Failed and then yields -1.
    return db_ == nullptr ? (Failed(error), -1) : StepInt(statements_[kCount].get(), error);
  }

  std::int64_t Hit(const std::string& key, std::int64_t window, std::string&) override {
    // The counts stay in memory, are seen only by this process and never set error.
    return hits_.Hit(key, window);
  }

  bool Purge(std::int64_t now, std::string& error) override {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return Failed(error);
    sqlite3_stmt* purge = statements_[kPurge].get();
    ResetOnExit reset{purge};
    sqlite3_bind_int64(purge, 1, now);
    // On a failed step, Failed sets error and yields false.
    return sqlite3_step(purge) == SQLITE_DONE || Failed(error);
  }

  std::int64_t RemoveId(std::int64_t id, std::string& error) override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* remove = statements_[kRemoveId].get();
    ResetOnExit reset{remove};
    sqlite3_bind_int64(remove, 1, id);
    // Yields the number of rows the delete removed, or -1 with error set.
    return sqlite3_step(remove) == SQLITE_DONE ? sqlite3_changes64(db_) : (Failed(error), -1);
  }

  std::int64_t RemoveName(const std::string& name, std::string& error) override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* remove = statements_[kRemoveName].get();
    ResetOnExit reset{remove};
    sqlite3_bind_blob(remove, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    return sqlite3_step(remove) == SQLITE_DONE ? sqlite3_changes64(db_) : (Failed(error), -1);
  }

  bool ClaimReplay(const std::string& tokenId, Row& row, std::string& error) override {
    std::lock_guard lock(mutex_);
    error.clear();
    // When no row matches (an unknown token or a score already claimed), the return is false with
    // error left empty.
    if (db_ == nullptr) return Failed(error);
    sqlite3_stmt* claim = statements_[kClaim].get();
    ResetOnExit reset{claim};
    sqlite3_bind_text(claim, 1, tokenId.data(), static_cast<int>(tokenId.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(claim);
    if (step == SQLITE_DONE) return false;
    if (step != SQLITE_ROW) return Failed(error);
    auto blob = [claim](int column) {
      const void* data = sqlite3_column_blob(claim, column);
      const int size = sqlite3_column_bytes(claim, column);
      return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    row.id = sqlite3_column_int64(claim, 0);
    row.name = blob(1);
    row.country = blob(2);
    row.score = sqlite3_column_int64(claim, 3);
    row.time = sqlite3_column_int64(claim, 4);
    row.verified = sqlite3_column_int64(claim, 5) != 0;
    // RETURNING hands the row before the update is done: finish it.
    while ((sqlite3_step(claim)) == SQLITE_ROW) {
    }
    // The row is read before the statement is stepped to its end, and ResetOnExit then resets it.
    return true;
  }

  bool SetVerified(std::int64_t id, const std::string& recording, std::string& error) override {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return Failed(error);
    sqlite3_stmt* verify = statements_[kVerify].get();
    ResetOnExit reset{verify};
    sqlite3_bind_blob(verify, 1, recording.data(), static_cast<int>(recording.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(verify, 2, id);
    // Also true when no score has this id, as the UPDATE still reaches SQLITE_DONE.
    return sqlite3_step(verify) == SQLITE_DONE || Failed(error);
  }

  int Recording(std::int64_t id, std::string& bytes, std::string& error) override {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return (Failed(error), -1);
    sqlite3_stmt* read = statements_[kRecording].get();
    ResetOnExit reset{read};
    sqlite3_bind_int64(read, 1, id);
    const int step = sqlite3_step(read);
    // 0 means there is no verified score with a recording under this id.
    if (step == SQLITE_DONE) return 0;
    if (step != SQLITE_ROW) return (Failed(error), -1);
    const void* data = sqlite3_column_blob(read, 0);
    // An empty blob can give a null pointer, read here as zero bytes.
    bytes.assign(data ? static_cast<const char*>(data) : "", static_cast<std::size_t>(sqlite3_column_bytes(read, 0)));
    return 1;
  }

  bool Healthy(std::string& error) override {
    std::lock_guard lock(mutex_);
    // Healthy only if a connection is open and the ping yields exactly 1.
    return db_ != nullptr && StepInt(statements_[kPing].get(), error) == 1;
  }

 private:
  // Indexes into statements_, in the order of the SQL array in Open.
  enum { kTop, kCount, kRedeem, kPurge, kRemoveId, kRemoveName, kPing, kTopVerified, kClaim, kVerify, kRecording };

  // Always returns false, so a caller can end a return with it.
  bool Failed(std::string& error) {
    error = db_ == nullptr ? "no database" : sqlite3_errmsg(db_);
    return false;
  }
  Added Rollback(std::string& error) {
    Failed(error);
    std::string ignored;
    Exec("ROLLBACK", ignored);
    return Added::kFailed;
  }
  // sqlite3_exec runs every statement in a semicolon-separated string, so a migration step's
  // several statements go in one call. The message it allocates is freed here.
  bool Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
  }
  // The first column of the first row of a statement without parameters.
  bool Single(const char* sql, std::string& out) {
    Statement statement;
    if (!statement.Prepare(db_, sql)) return false;
    // A statement that yields no row counts as a failure.
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
    return true;
  }
  std::int64_t StepInt(sqlite3_stmt* stmt, std::string& error) {
    ResetOnExit reset{stmt};
    // Only the first row is read. ResetOnExit resets the statement afterwards.
    if (sqlite3_step(stmt) != SQLITE_ROW) return (Failed(error), -1);
    return sqlite3_column_int64(stmt, 0);
  }
  std::vector<std::string> Column(const char* sql) {
    std::vector<std::string> values;
    Statement statement;
    if (!statement.Prepare(db_, sql)) return values;
    // An error partway through ends the list quietly with the rows read so far.
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement.get(), 0);
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    return values;
  }

  // Brings the schema to kSchemaVersion in one write transaction, which is
  // also the proof at start that the file and its folder take writes.
  bool Migrate(std::string& error) {
    // The write lock makes a concurrent opener wait until the schema is settled.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    const bool done = MigrateInside(error);
    std::string ignored;
    if (!done) {
      Exec("ROLLBACK", ignored);
      return false;
    }
    return Exec("COMMIT", error);
  }
  bool MigrateInside(std::string& error) {
    SchemaFacts facts;
    // An empty result means there is no schema_version table.
    facts.hasVersionTable = !Column("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'schema_version'").empty();
    if (facts.hasVersionTable) {
      const std::vector<std::string> version = Column("SELECT version FROM schema_version");
      facts.version = version.size() == 1 ? std::atoi(version[0].c_str()) : -1;
    }
    facts.scoreColumns = Column("SELECT name FROM pragma_table_info('scores') ORDER BY cid");
    int from = 0;
    if (!CheckSchema(facts, from, error)) return false;
    for (const Migration& step : kSqliteMigrations) {
      // With from at 1 only step 2 runs, and a new file runs both steps.
      if (step.to <= from) continue;
      if (!Exec(step.sql, error)) return false;
    }
    // Written even when nothing changed: the start-up's proof of a writable file.
    return Exec("DELETE FROM schema_version", error) &&
           Exec(("INSERT INTO schema_version (version) VALUES (" + std::to_string(kSchemaVersion) + ")").c_str(),
                error);
  }

  std::string path_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  // Entries are reached only through the enum, never by position in code elsewhere.
  std::vector<Statement> statements_;
  // Prepared apart from the indexed statements so that Add can use it directly.
  Statement insert_;
  // Request counters per key and window, held in memory and not kept across restarts.
  MinuteCounter hits_;
};

}  // namespace

std::unique_ptr<Store> MakeSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace scores
