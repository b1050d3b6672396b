// The score upload's one HTTP exchange: a GET of `url`, or a POST of `post`
// (application/octet-stream) when given. True, with the body in `out`, when
// the server answered with a 2xx status; false on any failure, a reply over
// 64 KiB, or `cancel` set while the request was in flight.
//
// Defined in online/http_exchange.cpp with libcurl, in a file of its own: a
// program that never sends (the verifier, whose replays take every upload's
// outcome from the recording) links its own definition instead, and the
// linker then leaves libcurl and its whole network stack out of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The HTTP client's one-time setup (libcurl's global setup is not
// thread-safe): on the game thread before a run starts; HttpExchange makes
// sure of it too.
void HttpPrepare();

bool HttpExchange(const std::string& url, long connectTimeoutMs, long totalTimeoutMs, const std::atomic<bool>* cancel,
                  std::string& out, const std::vector<std::uint8_t>* post = nullptr);
