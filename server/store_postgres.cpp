// The shared store: PostgreSQL through libpq, a pool of connections each with
// the statements prepared once. Everything that must hold across server
// processes (redeemed tokens, request counters) is decided by the database in
// one statement, so two processes never both win.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "server/store.h"
#include "server/store_schema.h"

namespace scores {

namespace {

// PostgreSQL type OIDs handed to PQprepare, so each parameter has a fixed type and the server does
// not infer it from the text. The order of a statement's types follows $1, $2 and so on.
constexpr unsigned kText = 25, kInt8 = 20, kBytea = 17;

// A statement that Prepare creates on every pooled connection under `name`, which is the name Run
// later executes it by.
struct Prepared {
  const char* name;
  const char* sql;
  std::vector<unsigned> types;
};

// Prepare creates these on each connection in this order, and a failure on any entry fails Open.
// The length of each types vector sets that statement's parameter count.
const Prepared kStatements[] = {
    // The token is redeemed and the score stored in one statement: with the
    // token already taken nothing is inserted and no row comes back. The
    // score's id is drawn first so that the redeemed token can name it.
    {"add",
     "WITH i AS (SELECT nextval(pg_get_serial_sequence('scores', 'id')) AS id), "
     "r AS (INSERT INTO redeemed (token, expires, score_id) SELECT $1, $2, id FROM i ON CONFLICT DO NOTHING "
     "RETURNING score_id) "
     "INSERT INTO scores (id, name, country, score, time, address) SELECT score_id, $3, $4, $5, $6, $7 FROM r "
     "RETURNING id",
     {kText, kInt8, kBytea, kBytea, kInt8, kInt8, kText}},
    {"top", "SELECT id, name, country, score, time, verified FROM scores ORDER BY score DESC, id LIMIT $1", {kInt8}},
    {"top_verified",
     "SELECT id, name, country, score, time, verified FROM scores WHERE verified ORDER BY score DESC, id LIMIT $1",
     {kInt8}},
    // One recording per upload: the row is taken by whichever request sets
    // `replay` first.
    {"claim",
     "UPDATE scores SET replay = TRUE WHERE NOT replay AND id = (SELECT score_id FROM redeemed WHERE token = $1) "
     "RETURNING id, name, country, score, time, verified",
     {kText}},
    {"set_verified", "UPDATE scores SET verified = TRUE, recording = $1 WHERE id = $2", {kBytea, kInt8}},
    {"recording", "SELECT recording FROM scores WHERE id = $1 AND verified AND recording IS NOT NULL", {kInt8}},
    {"count", "SELECT count(*) FROM scores", {}},
    {"hit",
     "INSERT INTO hits (key, win, n) VALUES ($1, $2, 1) ON CONFLICT (key, win) DO UPDATE SET n = hits.n + 1 "
     "RETURNING n",
     {kText, kInt8}},
    {"purge_redeemed", "DELETE FROM redeemed WHERE expires < $1", {kInt8}},
    {"purge_hits", "DELETE FROM hits WHERE win < $1", {kInt8}},
    {"remove_id", "DELETE FROM scores WHERE id = $1", {kInt8}},
    {"remove_name", "DELETE FROM scores WHERE name = $1", {kBytea}},
    {"ping", "SELECT 1", {}},
};

// One statement's parameters: text values, byte strings sent as binary.
class Params {
 public:
  // Format 0 (text): libpq sends the string up to its terminating NUL and the server parses it by
  // the declared type. This is why Int only needs to send decimal digits.
  Params& Text(std::string value) {
    values_.push_back(std::move(value));
    formats_.push_back(0);
    return *this;
  }
  Params& Int(std::int64_t value) { return Text(std::to_string(value)); }
  // Format 1 (binary): the bytes go as they are, with their length. A name holding NULs or any
  // other byte therefore reaches its BYTEA column unchanged.
  Params& Bytes(std::string value) {
    values_.push_back(std::move(value));
    formats_.push_back(1);
    return *this;
  }
  int Size() const { return static_cast<int>(values_.size()); }
  // The pointers point into values_. They stay valid only while this Params lives and no value is
  // appended, which is why Run takes them just before PQexecPrepared.
  std::vector<const char*> Values() const {
    std::vector<const char*> v;
    for (const std::string& s : values_) v.push_back(s.data());
    return v;
  }
  // libpq reads a length only for binary parameters and ignores it for text ones.
  std::vector<int> Lengths() const {
    std::vector<int> v;
    for (const std::string& s : values_) v.push_back(static_cast<int>(s.size()));
    return v;
  }
  const int* Formats() const { return formats_.data(); }

 private:
  // values_ and formats_ run in parallel: entry i of each describes parameter i + 1.
  std::vector<std::string> values_;
  std::vector<int> formats_;
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// all_ owns every connection opened so far. free_ is the idle subset, guarded by mutex_, and
// freed_ signals when it grows. Run borrows a connection through Acquire and gives it back through
// Release.
class PostgresStore final : public Store {
 public:
  // A count below 1 still gives one connection.
  PostgresStore(std::string uri, int connections) : uri_(std::move(uri)), size_(std::max(1, connections)) {}
  // This also closes connections that never reached free_, for example when Open failed partway.
  ~PostgresStore() override {
    for (PGconn* c : all_) PQfinish(c);
  }

  // Only the first connection migrates the schema, and each connection prepares the statements.
  // With size_ 3: the first connects, migrates, prepares and joins free_, then the loop connects
  // and prepares the second and third. On a failure the connections already opened stay in all_
  // for the destructor to close.
  bool Open(std::string& error) override {
    PGconn* first = Connect(error);
    if (first == nullptr) return false;
    all_.push_back(first);
    if (!Migrate(first, error)) return false;
    for (PGconn* c = first;;) {
      if (!Prepare(c, error)) return false;
      free_.push_back(c);
      // Tested after a connection joins free_, so a pool of one never enters the second connect.
      if (static_cast<int>(all_.size()) == size_) break;
      c = Connect(error);
      if (c == nullptr) return false;
      all_.push_back(c);
    }
    return true;
  }

  Added Add(const Upload& upload, std::int64_t time, const std::string& address, const std::string& tokenId,
            std::int64_t tokenExpires, std::int64_t& id, std::string& error) override {
    // The order follows the types of "add": token, expiry, name, country, score, time, address.
    Params p;
    p.Text(tokenId).Int(tokenExpires).Bytes(upload.name).Bytes(upload.country).Int(upload.score).Int(time).Text(address);
    Result r = Run("add", p, PGRES_TUPLES_OK, error);
    if (!r) return Added::kFailed;
    // No row means ON CONFLICT skipped the redeem, so the score insert selected from an empty r
    // and stored nothing.
    if (PQntuples(r.get()) == 0) return Added::kTokenUsed;
    // The result is in text format, so the id arrives as decimal digits.
    id = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
    return Added::kStored;
  }

  bool Ranked(int count, bool verifiedOnly, std::vector<Row>& rows, std::string& error) override {
    rows.clear();
    // count becomes the LIMIT. Ordering by id after score gives tied scores a stable order.
    Result r = Run(verifiedOnly ? "top_verified" : "top", Params().Int(count), PGRES_TUPLES_OK, error);
    if (!r) return false;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      Row row;
      if (!ReadRow(r, i, row, error)) {
        // A row that fails to decode empties the list, so the caller never receives part of a
        // table.
        rows.clear();
        return false;
      }
      rows.push_back(std::move(row));
    }
    return true;
  }

  bool ClaimReplay(const std::string& tokenId, Row& row, std::string& error) override {
    // Cleared so the caller can tell "nothing to claim" (false, empty error) from a failure
    // (false, with a message).
    error.clear();
    Result r = Run("claim", Params().Text(tokenId), PGRES_TUPLES_OK, error);
    if (!r) {
      // Message can come back empty, so a fixed text makes sure a failure carries a reason.
      if (error.empty()) error = "cannot claim a replay";
      return false;
    }
    // No row means the token is unknown or its score was already claimed.
    return PQntuples(r.get()) == 1 && ReadRow(r, 0, row, error);
  }

  bool SetVerified(std::int64_t id, const std::string& recording, std::string& error) override {
    // Returns true even when no score has this id, because an UPDATE that matches nothing still
    // ends in PGRES_COMMAND_OK.
    return static_cast<bool>(Run("set_verified", Params().Bytes(recording).Int(id), PGRES_COMMAND_OK, error));
  }

  // Returns 1 with the bytes, 0 when there is no verified recording, and -1 with error set.
  int Recording(std::int64_t id, std::string& bytes, std::string& error) override {
    Result r = Run("recording", Params().Int(id), PGRES_TUPLES_OK, error);
    if (!r) return -1;
    if (PQntuples(r.get()) == 0) return 0;
    // In a text-format result a bytea value arrives escaped, so it is unescaped into bytes.
    if (!Bytes(PQgetvalue(r.get(), 0, 0), bytes)) {
      error = "cannot read a recording";
      return -1;
    }
    return 1;
  }

  // Returns -1 on failure, through Integer.
  std::int64_t Count(std::string& error) override { return Integer("count", Params(), error); }

  std::int64_t Hit(const std::string& key, std::int64_t window, std::string& error) override {
    // The upsert returns the count after this hit: 1 for a key's first hit in a window. Concurrent
    // processes serialize on the row, so no two of them get the same count.
    return Integer("hit", Params().Text(key).Int(window), error);
  }

  // The && stops at the first failure, so hits are not purged when the redeemed purge fails. Hit
  // windows are cut at now / 60 - 1: with now 600 rows with win below 9 go, and 9 and 10 stay.
  bool Purge(std::int64_t now, std::string& error) override {
    return Run("purge_redeemed", Params().Int(now), PGRES_COMMAND_OK, error) &&
           Run("purge_hits", Params().Int(now / 60 - 1), PGRES_COMMAND_OK, error);
  }

  std::int64_t RemoveId(std::int64_t id, std::string& error) override {
    // Returns the number of rows deleted, or -1 on failure.
    return Changed(Run("remove_id", Params().Int(id), PGRES_COMMAND_OK, error));
  }
  std::int64_t RemoveName(const std::string& name, std::string& error) override {
    return Changed(Run("remove_name", Params().Bytes(name), PGRES_COMMAND_OK, error));
  }

  // A ping is healthy only if it yields exactly 1. A failure gives -1.
  bool Healthy(std::string& error) override { return Integer("ping", Params(), error) == 1; }

 private:
  PGconn* Connect(std::string& error) {
    // A URI's own connect_timeout wins over this default: later keywords
    // override what the expanded URI set, earlier ones do not.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"10", "grimvale-scores", uri_.c_str(), nullptr};
    // The final 1 (expand_dbname) makes libpq parse the "dbname" value as a connection URI or
    // string.
    PGconn* c = PQconnectdbParams(keywords, values, 1);
    if (c == nullptr || PQstatus(c) != CONNECTION_OK) {
      error = "cannot connect to PostgreSQL: " + Message(c);
      PQfinish(c);
      return nullptr;
    }
    return c;
  }

  // Trailing newlines and spaces are trimmed so the text fits inside a longer message.
  static std::string Message(PGconn* c) {
    std::string text = c ? PQerrorMessage(c) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  // Prepared statements belong to one connection, so this runs per connection and again after
  // PQreset, which starts a new session without them.
  bool Prepare(PGconn* c, std::string& error) {
    for (const Prepared& s : kStatements) {
      Result r(PQprepare(c, s.name, s.sql, static_cast<int>(s.types.size()), s.types.data()), &PQclear);
      if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        error = std::string("cannot prepare ") + s.name + ": " + Message(c);
        return false;
      }
    }
    return true;
  }

  bool Exec(PGconn* c, const char* sql, std::string& error) {
    Result r(PQexec(c, sql), &PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    // Tuples are accepted as success too, because the advisory lock and other SELECTs run through
    // here.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    error = Message(c);
    return false;
  }

  // Returns the first column of every row as text. A failed query gives an empty vector, which
  // callers read as "nothing there".
  std::vector<std::string> Column(PGconn* c, const char* sql) {
    std::vector<std::string> values;
    Result r(PQexec(c, sql), &PQclear);
    if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
      for (int i = 0; i < PQntuples(r.get()); ++i) values.emplace_back(PQgetvalue(r.get(), i, 0));
    }
    return values;
  }

  // The schema brought to kSchemaVersion under a lock that every server
  // process takes, so two starting at once migrate one after the other.
  bool Migrate(PGconn* c, std::string& error) {
    if (!Exec(c, "BEGIN", error)) return false;
    const bool done = MigrateInside(c, error);
    std::string ignored;
    if (!done) {
      Exec(c, "ROLLBACK", ignored);
      return false;
    }
    return Exec(c, "COMMIT", error);
  }
  bool MigrateInside(PGconn* c, std::string& error) {
    // The transaction-scoped advisory lock is held until COMMIT or ROLLBACK. A second process
    // blocks here, then reads the version the first one wrote.
    if (!Exec(c, "SELECT pg_advisory_xact_lock(7150501)", error)) return false;
    SchemaFacts facts;
    // to_regclass yields NULL for a missing table. The boolean comes back in text as "t".
    facts.hasVersionTable = Column(c, "SELECT to_regclass('schema_version') IS NOT NULL") ==
                            std::vector<std::string>{"t"};
    if (facts.hasVersionTable) {
      const std::vector<std::string> version = Column(c, "SELECT version FROM schema_version");
      // -1 for zero or several rows, which CheckSchema rejects.
      facts.version = version.size() == 1 ? std::atoi(version[0].c_str()) : -1;
    }
    facts.scoreColumns = Column(c,
                                "SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                "current_schema() AND table_name = 'scores' ORDER BY ordinal_position");
    int from = 0;
    if (!CheckSchema(facts, from, error)) return false;
    for (const Migration& step : kPostgresMigrations) {
      // Steps at or below from are skipped: from 1 runs only step 2, while a new database (from 0)
      // runs both.
      if (step.to > from && !Exec(c, step.sql, error)) return false;
    }
    // The version is rewritten even when it was already current.
    return Exec(c, "DELETE FROM schema_version", error) &&
           Exec(c, ("INSERT INTO schema_version (version) VALUES (" + std::to_string(kSchemaVersion) + ")").c_str(),
                error);
  }

  // A connection from the pool, waiting a bounded time for one.
  PGconn* Acquire(std::string& error) {
    std::unique_lock lock(mutex_);
    // Waits at most 5 seconds for a connection. The predicate keeps a spurious wake from taking
    // one from an empty list.
    if (!freed_.wait_for(lock, std::chrono::seconds(5), [this] { return !free_.empty(); })) {
      error = "every database connection is busy";
      return nullptr;
    }
    // The most recently returned connection is reused first.
    PGconn* c = free_.back();
    free_.pop_back();
    return c;
  }
  void Release(PGconn* c) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(c);
    }
    // Notified after the lock is released, so the woken waiter can take mutex_ at once.
    freed_.notify_one();
  }

  // Runs a prepared statement; a connection found broken is reset (its
  // statements prepared again) for the next request, and this one fails.
  Result Run(const char* name, const Params& p, ExecStatusType expected, std::string& error) {
    // An empty Result with the right deleter, so every failure returns the same type.
    Result none(nullptr, &PQclear);
    PGconn* c = Acquire(error);
    if (c == nullptr) return none;
    // Kept in locals so the pointers and lengths outlive the PQexecPrepared call.
    const std::vector<const char*> values = p.Values();
    const std::vector<int> lengths = p.Lengths();
    // The final 0 asks for a text-format result, which is why callers parse digits and unescape
    // bytea.
    Result r(PQexecPrepared(c, name, p.Size(), values.data(), lengths.data(), p.Formats(), 0), &PQclear);
    if (!r || PQresultStatus(r.get()) != expected) {
      error = Message(c);
      // A statement error on a working connection leaves it as it is. Only a broken one is reset,
      // which blocks this request while it reconnects.
      if (PQstatus(c) != CONNECTION_OK) {
        PQreset(c);
        std::string ignored;
        if (PQstatus(c) == CONNECTION_OK) Prepare(c, ignored);
      }
      Release(c);
      return none;
    }
    Release(c);
    return r;
  }

  std::int64_t Integer(const char* name, const Params& p, std::string& error) {
    Result r = Run(name, p, PGRES_TUPLES_OK, error);
    if (!r || PQntuples(r.get()) != 1) {
      // "no single row" is set only when the query ran but returned a row count other than 1. A
      // failed Run has already set error.
      if (r) error = "no single row";
      return -1;
    }
    return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  }

  // Reads the columns in the select order shared by "top", "top_verified" and "claim": id, name,
  // country, score, time, verified.
  static bool ReadRow(const Result& r, int i, Row& row, std::string& error) {
    row.id = std::strtoll(PQgetvalue(r.get(), i, 0), nullptr, 10);
    if (!Bytes(PQgetvalue(r.get(), i, 1), row.name) || !Bytes(PQgetvalue(r.get(), i, 2), row.country)) {
      error = "cannot read a name or country";
      return false;
    }
    row.score = std::strtoll(PQgetvalue(r.get(), i, 3), nullptr, 10);
    row.time = std::strtoll(PQgetvalue(r.get(), i, 4), nullptr, 10);
    // In text format a boolean arrives as "t" or "f".
    row.verified = PQgetvalue(r.get(), i, 5)[0] == 't';
    return true;
  }

  // PQcmdTuples gives the affected row count as text.
  static std::int64_t Changed(const Result& r) { return r ? std::strtoll(PQcmdTuples(r.get()), nullptr, 10) : -1; }

  static bool Bytes(const char* text, std::string& out) {
    std::size_t size = 0;
    // Turns the bytea text form back into raw bytes. The buffer libpq allocates is freed with
    // PQfreemem once copied.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
    if (bytes == nullptr) return false;
    out.assign(reinterpret_cast<const char*>(bytes), size);
    PQfreemem(bytes);
    return true;
  }

  std::string uri_;
  int size_;
  std::vector<PGconn*> all_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PGconn*> free_;
};

}  // namespace

std::unique_ptr<Store> MakePostgresStore(const std::string& uri, int connections) {
  return std::make_unique<PostgresStore>(uri, connections);
}

bool IsPostgresUri(const std::string& db) {
  // A prefix test: rfind starting at position 0 matches only at the beginning.
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> MakeStore(const std::string& db, int connections) {
  // Any other value is taken as the path of a SQLite file.
  return IsPostgresUri(db) ? MakePostgresStore(db, connections) : MakeSqliteStore(db);
}

}  // namespace scores
