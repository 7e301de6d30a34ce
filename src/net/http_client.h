// A small blocking HTTP/1.1 client for GET over the transport: plain TCP for
// "http://", TLS for "https://". One connection per request, closed by the
// server ("Connection: close"); no reuse, cookies or compression. Calls block,
// so they are made from worker threads. Failures are only the result false.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace y3d::net {

struct HTTP_URL {
  bool tls = false;
  std::string host;  // brackets of an IPv6 literal removed
  int32_t port = 0;
  std::string path;  // begins with "/", keeps the query, never the fragment
};

// Receives each piece of a streamed body in order; false stops the transfer.
using HTTP_PIECE = std::function<bool(const uint8_t* data, size_t length)>;

// False when the text is not an "http://" or "https://" address with a host
// and a port of 1 to 65535, or holds control characters.
bool split_http_url(const std::string& text, HTTP_URL& address);
// What one http_get may hold, head and body together, unless its caller
// knows its kind of answer needs less.
constexpr uint64_t HTTP_GET_LIMIT = 268435456;
// What the bodies of every http_get in flight may hold together: a fetch that
// would pass it fails at once. Many answers that are each within their own
// bound must not add up to more than the machine can give.
constexpr uint64_t HTTP_BODIES_BUDGET = 536870912;
// A head is a few KiB; one that runs on past this is no answer.
constexpr size_t HTTP_HEAD_LIMIT = 65536;

// How long one request may take, by its kind, counted from the call and
// across every connection it opens, so that a server that trickles or is
// slow at every step ends it as a silent one does: connecting, the TLS
// handshakes and the redirects up to the final head within head_ms, and
// all of it, body included, within whole_ms. The whole's time grows by
// whole_ms_per_mib for every MiB of body delivered, so a download of any
// size at a sound pace ends.
struct HTTP_TIMES {
  int64_t head_ms;
  int64_t whole_ms;
  int64_t whole_ms_per_mib;
};
// Texts the launcher waits on, one after another, before it can offer Play
// (the patch notes, then the manifest) and the world's status: a few KiB,
// and never more than 8 MiB. Two of them take a minute at most.
constexpr HTTP_TIMES HTTP_TEXT_TIMES = {15000, 30000, 0};
// Files, downloads and fetches: a minute, then a pace of at least 16 KiB a
// second.
constexpr HTTP_TIMES HTTP_FILE_TIMES = {15000, 60000, 64000};

// The whole body of a 2xx answer (at most limit bytes with the head) and its
// Content-Type, after at most 5 redirects. A body cut short, by a stall, by
// its times or by the size cap, is a failure, and so is one the budget of bodies in flight
// has no room for.
bool http_get(const std::string& url, std::vector<uint8_t>& body, std::string& content_type,
              uint64_t limit = HTTP_GET_LIMIT, const HTTP_TIMES& times = HTTP_FILE_TIMES);
// The bytes the bodies of http_get calls in flight hold now.
uint64_t http_bytes_in_flight();
// The body handed to piece as it arrives; ranged asks for bytes first to last
// (inclusive) and needs a 206, else a 200 is needed. True when the whole body
// was delivered.
bool http_get_stream(const std::string& url, bool ranged, uint64_t first, uint64_t last,
                     const HTTP_PIECE& piece, const HTTP_TIMES& times = HTTP_FILE_TIMES);
// The value of the first header line named name (any letter case), from its
// first character after the colon that is not a space or tab; empty when
// there is none. The status line is never a header.
std::string header_value(const std::string& head, const std::string& name);

}  // namespace y3d::net
