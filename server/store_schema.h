// The schema both stores share, and the steps that bring an older database to
// the current version. A step is only ever added, never changed: databases in
// the field were made by the steps as they stand.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "server/store.h"

namespace scores {

struct Migration {
  int to;           // the version after this step
  const char* sql;  // one or more statements
};

// Version 1: the scores (the table the first server made, kept as it was),
// and the redeemed tokens until they expire.
inline constexpr Migration kSqliteMigrations[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS scores ("
     " id INTEGER PRIMARY KEY, name BLOB NOT NULL, country BLOB NOT NULL,"
     " score INTEGER NOT NULL, time INTEGER NOT NULL, address TEXT NOT NULL);"
     "CREATE INDEX IF NOT EXISTS scores_by_score ON scores(score DESC, id);"
     "CREATE TABLE IF NOT EXISTS redeemed (token TEXT PRIMARY KEY, expires INTEGER NOT NULL) WITHOUT ROWID;"
     "CREATE INDEX IF NOT EXISTS redeemed_by_expiry ON redeemed(expires);"
     "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"},
    // Version 2: verified scores. A redeemed token names the score it stored,
    // so the recording posted with that token finds it; `replay` is set once
    // a recording has been taken for the score, `recording` kept once verified.
    {2,
     "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE scores ADD COLUMN replay INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE scores ADD COLUMN recording BLOB;"
     "ALTER TABLE redeemed ADD COLUMN score_id INTEGER;"
     "CREATE INDEX IF NOT EXISTS scores_verified_by_score ON scores(verified, score DESC, id);"},
};

// PostgreSQL adds the request counters, shared by every server process.
inline constexpr Migration kPostgresMigrations[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS scores ("
     " id BIGSERIAL PRIMARY KEY, name BYTEA NOT NULL, country BYTEA NOT NULL,"
     " score BIGINT NOT NULL, time BIGINT NOT NULL, address TEXT NOT NULL);"
     "CREATE INDEX IF NOT EXISTS scores_by_score ON scores(score DESC, id);"
     "CREATE TABLE IF NOT EXISTS redeemed (token TEXT PRIMARY KEY, expires BIGINT NOT NULL);"
     "CREATE INDEX IF NOT EXISTS redeemed_by_expiry ON redeemed(expires);"
     // Unlogged: a counter needs no disk flush at commit, and one lost in a
     // crash costs nothing.
     "CREATE UNLOGGED TABLE IF NOT EXISTS hits (key TEXT NOT NULL, win BIGINT NOT NULL, n BIGINT NOT NULL,"
     " PRIMARY KEY (key, win));"
     "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);"},
    {2,
     "ALTER TABLE scores ADD COLUMN IF NOT EXISTS verified BOOLEAN NOT NULL DEFAULT FALSE;"
     "ALTER TABLE scores ADD COLUMN IF NOT EXISTS replay BOOLEAN NOT NULL DEFAULT FALSE;"
     "ALTER TABLE scores ADD COLUMN IF NOT EXISTS recording BYTEA;"
     "ALTER TABLE redeemed ADD COLUMN IF NOT EXISTS score_id BIGINT;"
     "CREATE INDEX IF NOT EXISTS scores_verified_by_score ON scores(verified, score DESC, id);"},
};

// What a store found in its database before migrating.
struct SchemaFacts {
  bool hasVersionTable = false;
  int version = 0;                         // -1: the table holds no single version
  std::vector<std::string> scoreColumns;  // empty: no scores table yet
};

// The version to migrate from, or false with the reason the database is not
// one this server can take.
inline bool CheckSchema(const SchemaFacts& facts, int& from, std::string& error) {
  static const std::vector<std::string> kScoreColumns = {"id", "name", "country", "score", "time", "address"};
  if (facts.hasVersionTable) {
    if (facts.version < 1) {
      error = "the schema_version table holds no single version";
      return false;
    }
    if (facts.version > kSchemaVersion) {
      error = "schema version " + std::to_string(facts.version) + " is newer than this server's " +
              std::to_string(kSchemaVersion);
      return false;
    }
    from = facts.version;
  } else {
    from = 0;
  }
  // Version 1's scores table has these columns first; later steps only add.
  if (!facts.scoreColumns.empty() &&
      (facts.scoreColumns.size() < kScoreColumns.size() ||
       !std::equal(kScoreColumns.begin(), kScoreColumns.end(), facts.scoreColumns.begin()))) {
    std::string found;
    for (const std::string& c : facts.scoreColumns) found += (found.empty() ? "" : ", ") + c;
    error = "the scores table is not this server's (columns " + found + ")";
    return false;
  }
  return true;
}

std::unique_ptr<Store> MakeSqliteStore(const std::string& path);
std::unique_ptr<Store> MakePostgresStore(const std::string& uri, int connections);

}  // namespace scores
