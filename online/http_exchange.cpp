/*
 * Runs one blocking HTTP request through libcurl and hands back the reply only when it fully
 * succeeds. HttpExchange calls HttpPrepare so that the global init has run once. It then sets up
 * an easy handle that sends the body through Collect into a capped Body and uses Progress to poll
 * the caller's cancel flag. After the transfer it reads the status before freeing the handle and
 * the header list, and moves the body into out only when the transfer, the size cap and the 2xx
 * status all pass.
 */
#include "online/http_exchange.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

namespace {

// Replies are a line of text; anything longer is not our server.
constexpr std::size_t kMaxReply = 64 * 1024;

struct Body {
  std::string text;
  bool overflow = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // The cap is checked on the running total: with 60 KiB held, a 5 KiB chunk makes 65 KiB and
  // stops the transfer.
  if (body->text.size() + n > kMaxReply) {
    body->overflow = true;
    return 0;  // ends the transfer with an error
  }
  body->text.append(data, n);
  return n;
}

// A nonzero return aborts the transfer, so setting the flag from another thread ends a request
// before its timeouts would; a null flag never cancels.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return (cancel != nullptr && cancel->load()) ? 1 : 0;
}

}  // namespace

void HttpPrepare() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HttpExchange(const std::string& url, long connectTimeoutMs, long totalTimeoutMs, const std::atomic<bool>* cancel,
                  std::string& out, const std::vector<std::uint8_t>* post) {
  HttpPrepare();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  Body body;
  curl_slist* headers = nullptr;
  if (post != nullptr) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->size()));
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    // No "Expect: 100-continue" round trip: the body is small.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Grimvale");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // The status is read before cleanup, which frees the handle; with no response it stays 0, which
  // fails the 2xx test.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  if (code != CURLE_OK || body.overflow || status < 200 || status > 299) return false;
  out = std::move(body.text);
  return true;
}
