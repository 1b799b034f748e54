// One HTTP GET of a small text, for the update check.
//
// Only http and https, for the first address and every redirect, at most
// maxRedirects of them; a connect limit and a total limit, with no signals
// used for them, so the call is safe on a worker thread; a body cap, past
// which the answer is refused rather than cut; and only status 200 counts
// as an answer. A cancel flag set from another thread ends the transfer
// within a poll interval.
//
// Any thread. Depends on libcurl.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

namespace platform {

struct HttpLimits {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;
  long maxRedirects = 3;
  size_t maxBodyBytes = 4096;
};

// 1 with body filled; 0 with why (unreachable, timed out, cancelled, a
// status other than 200, a body over the cap, a scheme other than http(s)).
int HttpGet(const char* url, const HttpLimits& limits, const std::atomic<bool>* cancel, std::string* body,
            std::string* why);

}  // namespace platform
