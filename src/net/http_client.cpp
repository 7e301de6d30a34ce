#include "net/http_client.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "net/transport.h"

namespace y3d::net {
namespace {

constexpr size_t kReadSize = 65536;
constexpr int kReadTimeoutMs = 15000;
// The first request and up to five redirects.
constexpr int kMaxRequests = 6;
constexpr size_t kChunkLineLimit = 1024;

enum BODY_FRAMING { FRAMING_LENGTH, FRAMING_UNKNOWN, FRAMING_CHUNKED, FRAMING_BAD };

// ---- The budget of bodies in flight ----

struct BODY_BUDGET {
  std::mutex mutex;
  uint64_t held = 0;
};

// Fetch threads are detached and may outlive everything else: made once,
// never freed.
BODY_BUDGET& body_budget() {
  static BODY_BUDGET* budget = new BODY_BUDGET();
  return *budget;
}

bool take_budget(uint64_t bytes) {
  BODY_BUDGET& b = body_budget();
  std::lock_guard<std::mutex> hold(b.mutex);
  if (bytes > HTTP_BODIES_BUDGET - b.held) return false;
  b.held += bytes;
  return true;
}

void give_budget(uint64_t bytes) {
  BODY_BUDGET& b = body_budget();
  std::lock_guard<std::mutex> hold(b.mutex);
  b.held -= bytes;
}

// An http_get body and the share of the budget it holds, given back on
// every way out.
struct BODY {
  std::vector<uint8_t>& bytes;
  uint64_t counted = 0;
  ~BODY() { give_budget(counted); }
};

// Counts what the body's buffer holds now. False when that would pass the
// budget.
bool count_body(BODY& b) {
  const uint64_t now = b.bytes.capacity();
  if (now > b.counted && !take_budget(now - b.counted)) return false;
  if (now < b.counted) give_budget(b.counted - now);
  b.counted = now;
  return true;
}

// Room for size bytes in the body's buffer, counted before it is taken. While
// the bytes move to the larger buffer both are held, and both are counted.
// False, with nothing taken, when the budget has no room for it: a fetch
// fails rather than wait for others to end.
bool make_room(BODY& b, size_t size) {
  if (!count_body(b)) return false;
  if (size <= b.bytes.capacity()) return true;
  if (!take_budget(size)) return false;
  b.bytes.reserve(size);
  give_budget(b.counted);
  b.counted = size;
  return count_body(b);
}

// One request's clock, from the call on and across every connection it
// opens: connecting, the handshakes and the redirects must bring the final
// head by the head's deadline, and all of it end by the whole's, which the
// body lengthens with what it delivered. A fresh clock per connection would
// let a site that is slow at every step hold the caller several times over.
struct CLOCK {
  const HTTP_TIMES& times;
  int64_t start_ms;
  int64_t end_ms;  // nothing waits past this
  bool in_body = false;
  uint64_t body_bytes = 0;
  explicit CLOCK(const HTTP_TIMES& kind)
      : times(kind), start_ms(monotonic_ms()), end_ms(start_ms + std::min(kind.head_ms, kind.whole_ms)) {}
};

// One connection of a request; the transport is closed on every way out.
struct EXCHANGE {
  TRANSPORT* transport;
  CLOCK& clock;
  ~EXCHANGE() { close_transport(transport); }
};

// The final head has come: the rest of the whole's time is the body's.
void start_body(CLOCK& clock) {
  clock.in_body = true;
  clock.body_bytes = 0;
  clock.end_ms = clock.start_ms + clock.times.whole_ms;
}

// Waits up to 15 s of real time for data, and never past the request's
// deadline. transport_read also answers 0 when TLS holds only part of a
// record, which is no time-out, so it is asked again until the time is
// really up. >0 bytes, 0 stalled or out of time, -1 closed/failed.
long read_within(EXCHANGE& x, void* buffer, size_t size) {
  CLOCK& c = x.clock;
  int64_t deadline = std::min(monotonic_ms() + kReadTimeoutMs, c.end_ms);
  for (;;) {
    int64_t left = deadline - monotonic_ms();
    if (left <= 0) return 0;
    long got = transport_read(x.transport, buffer, size, static_cast<int>(left));
    if (got == 0) continue;
    if (got > 0 && c.in_body) {
      // A body that keeps its pace keeps its time: a trickle never does.
      c.body_bytes += static_cast<uint64_t>(got);
      c.end_ms = c.start_ms + c.times.whole_ms +
                 static_cast<int64_t>((c.body_bytes >> 10) * static_cast<uint64_t>(c.times.whole_ms_per_mib) >> 10);
    }
    return got;
  }
}

// A connection to address with the request written on it, within the time
// the clock has left for the head; null when that could not be done.
TRANSPORT* send_request(const HTTP_URL& address, const std::string& text, const CLOCK& clock) {
  if (monotonic_ms() >= clock.end_ms) return nullptr;
  std::string error;
  TRANSPORT* transport =
      open_transport(address.host.c_str(), address.port, address.tls, error, HANDSHAKE_LIMIT_MS, clock.end_ms);
  if (!transport) return nullptr;
  int64_t left = clock.end_ms - monotonic_ms();
  transport->write_limit_ms = static_cast<int>(std::min<int64_t>(left, WRITE_LIMIT_MS));
  if (left <= 0 || !transport_write(transport, text.data(), text.size())) {
    close_transport(transport);
    return nullptr;
  }
  return transport;
}

std::string request_text(const HTTP_URL& address, bool ranged, uint64_t first, uint64_t last) {
  std::string host;
  if (address.host.find(':') != std::string::npos)
    host.append(1, '[').append(address.host).append(1, ']');
  else
    host = address.host;
  if (address.port != (address.tls ? 443 : 80)) host.append(1, ':').append(std::to_string(address.port));
  std::string text = "GET " + address.path + " HTTP/1.1\r\nHost: " + host +
                     "\r\nUser-Agent: yorvane3d\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
  if (ranged) text += "Range: bytes=" + std::to_string(first) + "-" + std::to_string(last) + "\r\n";
  return text + "\r\n";
}

// Reads until the blank line that ends the head. head gets the status and
// header lines (each ended by "\r\n"), rest what followed the blank line.
// False when the line ends or stalls first, or when the head with its blank
// line is longer than limit.
bool read_head(EXCHANGE& x, size_t limit, std::string& head, std::vector<uint8_t>& rest) {
  std::string received;
  for (;;) {
    size_t used = received.size();
    received.resize(used + kReadSize);
    long got = read_within(x, received.data() + used, kReadSize);
    if (got <= 0) return false;
    received.resize(used + static_cast<size_t>(got));
    size_t end = received.find("\r\n\r\n", used >= 3 ? used - 3 : 0);
    if (end != std::string::npos) {
      if (end + 4 > limit) return false;
      head = received.substr(0, end + 2);
      rest.assign(received.begin() + static_cast<long>(end + 4), received.end());
      return true;
    }
    if (received.size() >= limit) return false;
  }
}

// The status after the first space of an "HTTP/" status line, or -1.
int head_status(const std::string& head) {
  if (head.compare(0, 5, "HTTP/") != 0) return -1;
  size_t at = head.find(' ');
  if (at == std::string::npos) return -1;
  int status = 0, digits = 0;
  for (++at; at < head.size() && head[at] >= '0' && head[at] <= '9' && digits < 9; ++at, ++digits)
    status = status * 10 + (head[at] - '0');
  return digits ? status : -1;
}

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string trim_end(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

BODY_FRAMING body_framing(const std::string& head, uint64_t& length) {
  std::string encoding = header_value(head, "Transfer-Encoding");
  if (strncasecmp(encoding.c_str(), "chunked", 7) == 0) return FRAMING_CHUNKED;
  std::string declared = trim_end(header_value(head, "Content-Length"));
  if (!encoding.empty() || declared.empty()) return FRAMING_UNKNOWN;
  if (declared.size() > 18) return FRAMING_BAD;
  length = 0;
  for (char c : declared) {
    if (c < '0' || c > '9') return FRAMING_BAD;
    length = length * 10 + static_cast<uint64_t>(c - '0');
  }
  return FRAMING_LENGTH;
}

// Moves address to where a redirect's Location leads. False when there is
// no usable Location, or when it would leave TLS: an https address must not
// be answered by whatever a plain line delivers.
bool follow_location(const std::string& head, HTTP_URL& address) {
  std::string location = trim_end(header_value(head, "Location"));
  if (location.empty()) return false;
  if (location[0] == '/') {
    for (char c : location)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    location.erase(std::min(location.find('#'), location.size()));
    address.path = location;
    return true;
  }
  HTTP_URL next;
  if (!split_http_url(location, next)) return false;
  if (address.tls && !next.tls) return false;
  address = next;
  return true;
}

// One chunk size line at pos: 1 with size and where its data starts, 0 when
// the line has not ended yet, -1 when it never can or holds no size.
int chunk_line(const uint8_t* data, size_t size, size_t pos, uint64_t& chunk, size_t& data_start) {
  size_t limit = std::min(size, pos + kChunkLineLimit + 2);
  size_t end = pos;
  while (end + 1 < limit && !(data[end] == '\r' && data[end + 1] == '\n')) ++end;
  if (end + 1 >= limit) return size - pos > kChunkLineLimit ? -1 : 0;
  chunk = 0;
  int digits = 0;
  for (size_t i = pos; i < end; ++i, ++digits) {
    uint8_t c = data[i];
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) break;  // an extension follows
    if (digits == 15) return -1;
    chunk = chunk * 16 + static_cast<uint64_t>(v);
  }
  if (digits == 0) return -1;
  data_start = end + 2;
  return 1;
}

// Walks whole chunks from pos on: 1 when the last (size 0) was reached, 0
// when more bytes are needed, -1 for broken framing. pos stays at the first
// chunk not yet complete, so each new read costs one line, not a rescan.
int scan_chunks(const uint8_t* data, size_t size, size_t& pos) {
  for (;;) {
    uint64_t chunk;
    size_t data_start;
    int line = chunk_line(data, size, pos, chunk, data_start);
    if (line <= 0) return line;
    if (chunk == 0) return 1;
    if (chunk > HTTP_GET_LIMIT) return -1;
    size_t next = data_start + static_cast<size_t>(chunk) + 2;
    if (size < next) return 0;
    pos = next;
  }
}

// Turns a complete chunked body (checked by scan_chunks) into its data, in
// place: the data only ever moves toward the front.
void decode_chunks(std::vector<uint8_t>& raw) {
  size_t read = 0, write = 0;
  for (;;) {
    uint64_t chunk;
    size_t data_start;
    chunk_line(raw.data(), raw.size(), read, chunk, data_start);
    if (chunk == 0) break;
    std::memmove(raw.data() + write, raw.data() + data_start, static_cast<size_t>(chunk));
    write += static_cast<size_t>(chunk);
    read = data_start + static_cast<size_t>(chunk) + 2;
  }
  raw.resize(write);
}

// Appends one read of at most want bytes.
long read_into(EXCHANGE& x, std::vector<uint8_t>& body, size_t want) {
  size_t used = body.size();
  body.resize(used + want);
  long got = read_within(x, body.data() + used, want);
  body.resize(used + (got > 0 ? static_cast<size_t>(got) : 0));
  return got;
}

// Bytes read into a body that grows ahead of them, so that growing costs
// about one zeroing per byte rather than one per read.
struct FILLING {
  BODY& body;
  size_t filled;
  size_t limit;  // the body never grows past this
};

// One read of at most want bytes onto the end; filled + want <= limit. 0,
// as for a stall, when the budget has no room for the bytes.
long fill_more(EXCHANGE& x, FILLING& f, size_t want) {
  std::vector<uint8_t>& bytes = f.body.bytes;
  size_t need = f.filled + want;
  if (bytes.size() < need) {
    size_t grown = std::min(f.limit, std::max(need, bytes.size() * 2));
    if (!make_room(f.body, grown)) return 0;
    bytes.resize(grown);
  }
  long got = read_within(x, bytes.data() + f.filled, want);
  if (got > 0) f.filled += static_cast<size_t>(got);
  return got;
}

// The rest of an http_get body after what came with the head. room is what
// the cap leaves after the head.
bool read_get_body(EXCHANGE& x, size_t room, BODY_FRAMING framing, uint64_t length, BODY& held) {
  std::vector<uint8_t>& body = held.bytes;
  if (!count_body(held)) return false;
  if (framing == FRAMING_LENGTH) {
    if (length > room) return false;  // could never arrive under the cap
    size_t whole = static_cast<size_t>(length);
    if (body.size() >= whole) {
      body.resize(whole);
      return true;
    }
    // Counted whole at once, so that answers promising much and sending
    // slowly cannot gather past the budget. Address space only: pages are
    // touched as the bytes arrive.
    if (!make_room(held, whole)) return false;
    FILLING f{held, body.size(), whole};
    while (f.filled < whole)
      if (fill_more(x, f, std::min(kReadSize, whole - f.filled)) <= 0) return false;
    body.resize(whole);
    return true;
  }
  FILLING f{held, body.size(), room};
  if (framing == FRAMING_UNKNOWN) {
    for (;;) {
      // Cut at the cap, or stalled: what arrived is not known to be whole.
      if (f.filled >= room) return false;
      long got = fill_more(x, f, std::min(kReadSize, room - f.filled));
      if (got == 0) return false;
      if (got < 0) {  // the server closed: that is the end
        body.resize(f.filled);
        return true;
      }
    }
  }
  size_t pos = 0;
  for (;;) {
    int scanned = scan_chunks(body.data(), f.filled, pos);
    if (scanned < 0) return false;
    if (scanned > 0) {
      body.resize(f.filled);
      decode_chunks(body);
      return true;
    }
    if (f.filled >= room) return false;
    if (fill_more(x, f, std::min(kReadSize, room - f.filled)) <= 0) return false;
  }
}

bool stream_length_body(EXCHANGE& x, std::vector<uint8_t>& rest, bool known, uint64_t length,
                        const HTTP_PIECE& piece) {
  uint64_t delivered = 0;
  size_t first = known ? static_cast<size_t>(std::min<uint64_t>(rest.size(), length)) : rest.size();
  if (first > 0) {
    if (!piece(rest.data(), first)) return false;
    delivered = first;
  }
  std::vector<uint8_t> buffer(kReadSize);
  while (!known || delivered < length) {
    size_t want = known ? static_cast<size_t>(std::min<uint64_t>(kReadSize, length - delivered)) : kReadSize;
    long got = read_within(x, buffer.data(), want);
    if (got < 0) return !known;  // closed: the end only when no length was promised
    if (got == 0) return false;
    if (!piece(buffer.data(), static_cast<size_t>(got))) return false;
    delivered += static_cast<uint64_t>(got);
  }
  return true;
}

// Reads more onto the end of pending; false when nothing came.
bool read_more(EXCHANGE& x, std::vector<uint8_t>& pending) {
  return read_into(x, pending, kReadSize) > 0;
}

bool stream_chunked_body(EXCHANGE& x, std::vector<uint8_t>& pending, const HTTP_PIECE& piece) {
  std::vector<uint8_t> buffer(kReadSize);
  for (;;) {
    uint64_t chunk = 0;
    size_t data_start = 0;
    for (;;) {
      int line = chunk_line(pending.data(), pending.size(), 0, chunk, data_start);
      if (line < 0) return false;
      if (line > 0) break;
      if (!read_more(x, pending)) return false;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(data_start));
    if (chunk == 0) return true;
    uint64_t left = chunk;
    size_t have = static_cast<size_t>(std::min<uint64_t>(left, pending.size()));
    if (have > 0) {
      if (!piece(pending.data(), have)) return false;
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(have));
      left -= have;
    }
    while (left > 0) {
      long got = read_within(x, buffer.data(), static_cast<size_t>(std::min<uint64_t>(kReadSize, left)));
      if (got <= 0) return false;
      if (!piece(buffer.data(), static_cast<size_t>(got))) return false;
      left -= static_cast<uint64_t>(got);
    }
    while (pending.size() < 2)
      if (!read_more(x, pending)) return false;
    pending.erase(pending.begin(), pending.begin() + 2);
  }
}

}  // namespace

bool split_http_url(const std::string& text, HTTP_URL& address) {
  address = HTTP_URL{};
  // Control characters would end the request line early and let the rest
  // of the address write headers of its own.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  size_t at;
  if (text.compare(0, 8, "https://") == 0) {
    address.tls = true;
    address.port = 443;
    at = 8;
  } else if (text.compare(0, 7, "http://") == 0) {
    address.port = 80;
    at = 7;
  } else {
    return false;
  }
  size_t end = std::min(text.find_first_of("/?#", at), text.size());
  std::string authority = text.substr(at, end - at);
  std::string path = text.substr(end);
  path.erase(std::min(path.find('#'), path.size()));
  if (path.empty() || path[0] != '/') address.path.append(1, '/');
  address.path.append(path);

  size_t colon = authority.rfind(':');
  size_t bracket = authority.find(']');
  bool has_port = colon != std::string::npos &&
                  (authority[0] != '[' || (bracket != std::string::npos && colon > bracket));
  if (has_port) {
    int32_t port = 0;
    for (size_t i = colon + 1; i < authority.size() && authority[i] >= '0' && authority[i] <= '9'; ++i) {
      port = port * 10 + (authority[i] - '0');
      if (port > 65535) return false;
    }
    address.port = port;
    authority.erase(colon);
  }
  if (address.port < 1 || address.port > 65535) return false;
  if (!authority.empty() && authority.front() == '[') authority.erase(0, 1);
  if (!authority.empty() && authority.back() == ']') authority.pop_back();
  if (authority.empty()) return false;
  address.host = authority;
  return true;
}

std::string header_value(const std::string& head, const std::string& name) {
  size_t feed = head.find('\n');  // the status line is skipped
  while (feed != std::string::npos) {
    size_t start = feed + 1;
    feed = head.find('\n', start);
    size_t end = feed == std::string::npos ? head.size() : feed;
    if (end > start && head[end - 1] == '\r') --end;
    size_t colon = head.find(':', start);
    if (colon == std::string::npos || colon >= end) continue;
    if (colon - start != name.size() || strncasecmp(head.data() + start, name.data(), name.size()) != 0) continue;
    size_t value = colon + 1;
    while (value < end && (head[value] == ' ' || head[value] == '\t')) ++value;
    return head.substr(value, end - value);
  }
  return {};
}

bool http_get(const std::string& url, std::vector<uint8_t>& body, std::string& content_type, uint64_t limit,
              const HTTP_TIMES& times) {
  const size_t cap = static_cast<size_t>(std::min(limit, HTTP_GET_LIMIT));
  body.clear();
  content_type.clear();
  HTTP_URL address;
  if (!split_http_url(url, address)) return false;
  BODY held{body};
  CLOCK clock(times);
  for (int request = 1; request <= kMaxRequests; ++request) {
    EXCHANGE x{send_request(address, request_text(address, false, 0, 0), clock), clock};
    if (!x.transport) return false;
    std::string head;
    body.clear();
    if (!read_head(x, std::min(cap, HTTP_HEAD_LIMIT), head, body)) return false;
    int status = head_status(head);
    if (status >= 200 && status <= 299) {
      uint64_t length = 0;
      BODY_FRAMING framing = body_framing(head, length);
      size_t head_size = head.size() + 2;
      if (framing == FRAMING_BAD || head_size >= cap) return false;
      start_body(clock);
      if (!read_get_body(x, cap - head_size, framing, length, held)) return false;
      content_type = header_value(head, "Content-Type");
      return true;
    }
    if (!is_redirect(status) || request == kMaxRequests || !follow_location(head, address)) return false;
  }
  return false;
}

uint64_t http_bytes_in_flight() {
  BODY_BUDGET& b = body_budget();
  std::lock_guard<std::mutex> hold(b.mutex);
  return b.held;
}

bool http_get_stream(const std::string& url, bool ranged, uint64_t first, uint64_t last, const HTTP_PIECE& piece,
                     const HTTP_TIMES& times) {
  HTTP_URL address;
  if (!split_http_url(url, address)) return false;
  CLOCK clock(times);
  for (int request = 1; request <= kMaxRequests; ++request) {
    EXCHANGE x{send_request(address, request_text(address, ranged, first, last), clock), clock};
    if (!x.transport) return false;
    std::string head;
    std::vector<uint8_t> rest;
    if (!read_head(x, HTTP_HEAD_LIMIT, head, rest)) return false;
    int status = head_status(head);
    if (status < 0) return false;
    if (is_redirect(status)) {
      if (request == kMaxRequests || !follow_location(head, address)) return false;
      continue;
    }
    if (status != (ranged ? 206 : 200)) return false;
    uint64_t length = 0;
    BODY_FRAMING framing = body_framing(head, length);
    if (framing == FRAMING_BAD) return false;
    start_body(clock);
    if (framing == FRAMING_CHUNKED) return stream_chunked_body(x, rest, piece);
    return stream_length_body(x, rest, framing == FRAMING_LENGTH, length, piece);
  }
  return false;
}

}  // namespace y3d::net
