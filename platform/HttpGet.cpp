// On curl's multi interface so the wait can be cut short: the easy
// interface would only look at a cancel request once a second.
#include "platform/HttpGet.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {
namespace {

// Often enough that a close of the program is not held up noticeably.
constexpr int kPollMs = 50;

// What HttpGet shares with OnBodyBytes through curl's user pointer. It lives on HttpGet's stack,
// which is enough because the easy handle is cleaned up before HttpGet returns.
struct Transfer {
  std::string* body;
  size_t cap;
  bool overCap;
};

// Curl calls this for each piece of body as it arrives. The sum is checked before the append, so
// body never grows past cap: with a cap of 4096 and 4000 bytes held, 96 more are taken, but 97 are
// refused whole.
size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
  Transfer* t = (Transfer*)user;
  size_t bytes = size * count;
  if (t->body->size() + bytes > t->cap) {
    t->overCap = true;
    return 0;  // ends the transfer with a write error
  }
  t->body->append(data, bytes);
  return bytes;
}

}  // namespace

int HttpGet(const char* url, const HttpLimits& limits, const std::atomic<bool>* cancel, std::string* body,
            std::string* why) {
  // Calls may start on several threads at once; call_once lets one initialise curl while the
  // others wait for it.
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Collected here and swapped into *body only on success, so a failed call leaves the caller's
  // string as it was.
  std::string received;
  Transfer transfer = {&received, limits.maxBodyBytes, false};
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return 0;
  };
  if (!url) return fail("no address");

  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    return fail("no transfer could be set up");
  }
  curl_easy_setopt(easy, CURLOPT_URL, url);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Refuses a length announced over the cap; OnBodyBytes catches an answer that announces none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)limits.maxBodyBytes);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBodyBytes);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Lumivex");
  curl_multi_add_handle(multi, easy);

  bool cancelled = false;
  int running = 1;
  while (running) {
    if (cancel && cancel->load(std::memory_order_acquire)) {
      cancelled = true;
      break;
    }
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    if (running) curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }
  // Remains a failure if the loop broke off before curl reported the transfer done.
  CURLcode result = CURLE_FAILED_INIT;
  int pending = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &pending))
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
  long status = 0;
  // Has to be read while the easy handle still exists.
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);

  // These two come before the general result, which would otherwise give a less exact reason: a
  // write error, say, for a body over the cap.
  if (cancelled) return fail("cancelled");
  if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED) return fail("the answer is too long");
  if (result != CURLE_OK) return fail(curl_easy_strerror(result));
  if (status != 200) return fail("status " + std::to_string(status));
  if (body) body->swap(received);
  return 1;
}

}  // namespace platform
