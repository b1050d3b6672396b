// grimvale-verify sends nothing: a replay takes every score upload's outcome
// from the recording (the game's upload thread runs in its replay mode). This
// definition stands in for the game's libcurl one (online/http_exchange.h), so
// the verifier starts without loading libcurl and its network stack, a good
// part of what a replay's process spends before its first frame.
#include "online/http_exchange.h"

void HttpPrepare() {}

bool HttpExchange(const std::string&, long, long, const std::atomic<bool>*, std::string&,
                  const std::vector<std::uint8_t>*) {
  return false;
}
