#include "net/connection.h"

#include "net/transport.h"
#include "net/websocket.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace y3d::net {

namespace {

const char NOT_AN_ADDRESS[] = "That is not an address of a world.";
const char NOT_THE_GAME[] = "The world answered with something that is not the game.";
const char BROKE[] = "The line to the world broke.";
const char NOT_REACHED[] = "The world could not be reached.";

constexpr size_t MAX_RECEIVED = 4096;
static_assert(LINE_QUEUE_BYTES >= WS_MAX_PAYLOAD, "the newest message always fits");
constexpr size_t READ_BUFFER = 65536;
constexpr int READ_WAIT_MS = 100;

struct CONNECTION {
  uint32_t generation = 0;
  WS_ADDRESS address{};
  std::vector<uint8_t> outgoing;  // whole encoded frames, in order
  bool stop = false;
  TRANSPORT* transport = nullptr;  // only the line's thread opens and closes it
};

struct LINE {
  std::mutex mutex;
  std::shared_ptr<CONNECTION> current;
  uint32_t generation = 0;
  LINE_STATE state = 0;
  std::string error;
  std::deque<LINE_MESSAGE> received;
  size_t received_bytes = 0;  // what the queued messages hold, by capacity
  int open_limit_ms = LINE_OPEN_LIMIT_MS;
  int handshake_limit_ms = HANDSHAKE_LIMIT_MS;
  int write_limit_ms = WRITE_LIMIT_MS;
};

// Never freed: detached line threads may outlive everything else.
LINE& line() {
  static LINE* the_line = new LINE();
  return *the_line;
}

bool is_current(const CONNECTION& c) { return c.generation == line().generation; }

// Called with the mutex held. The oldest give way, by count as by bytes; the
// newest is always kept.
void queue_message(LINE& l, LINE_MESSAGE&& m) {
  const size_t size = m.bytes.capacity();
  while (!l.received.empty() &&
         (l.received.size() >= MAX_RECEIVED || l.received_bytes + size > LINE_QUEUE_BYTES)) {
    l.received_bytes -= l.received.front().bytes.capacity();
    l.received.pop_front();
  }
  l.received_bytes += size;
  l.received.push_back(std::move(m));
}

// Called with the mutex held.
void fail_line(const CONNECTION& c, const char* sentence) {
  LINE& l = line();
  if (is_current(c) && l.state != 0) {
    l.state = 3;
    l.error = sentence;
  }
}

// Sends what is queued; nothing queued counts as success.
bool flush(CONNECTION& c, TRANSPORT* t, std::vector<uint8_t>& scratch) {
  scratch.clear();
  {
    std::lock_guard<std::mutex> guard(line().mutex);
    scratch.swap(c.outgoing);
  }
  return scratch.empty() || transport_write(t, scratch.data(), scratch.size());
}

// What one pass's bytes came to. Worked out without the mutex, so the main
// thread is never kept waiting while frames are decoded; only the outcome is
// published under it.
enum PASS_END { PASS_GO_ON, PASS_CLOSED, PASS_BROKEN, PASS_NOT_THE_GAME };

struct PASS {
  bool upgraded_now = false;
  std::vector<LINE_MESSAGE> messages;
  std::vector<uint8_t> replies;  // pongs and the answering close
  PASS_END end = PASS_GO_ON;
};

void decode_pass(WS_BUFFER& in, bool& upgraded, const std::string& key, WS_ASSEMBLY& assembly, WS_FRAME& frame,
                 PASS& pass) {
  if (!upgraded) {
    long head = find_ws_head_end(in);
    if (head < 0) {
      if (in.bytes.size() - in.start >= WS_MAX_HEAD) pass.end = PASS_NOT_THE_GAME;
      return;
    }
    std::string text(reinterpret_cast<const char*>(in.bytes.data() + in.start), static_cast<size_t>(head));
    if (!check_ws_response(text, key)) {
      pass.end = PASS_NOT_THE_GAME;
      return;
    }
    in.start += static_cast<size_t>(head) + 2;
    upgraded = true;
    pass.upgraded_now = true;
  }
  for (;;) {
    int r = read_ws_frame(in, frame);
    if (r == 0) return;
    if (r < 0) {
      pass.end = PASS_BROKEN;
      return;
    }
    switch (apply_ws_frame(assembly, frame, pass.replies)) {
      case WS_STEP_NOTHING:
      case WS_STEP_REPLY:
        break;
      case WS_STEP_MESSAGE:
        pass.messages.push_back(LINE_MESSAGE{assembly.kind, std::move(assembly.bytes)});
        finish_ws_message(assembly);
        break;
      case WS_STEP_CLOSED:
        pass.end = PASS_CLOSED;
        return;
      case WS_STEP_BROKEN:
        pass.end = PASS_BROKEN;
        return;
    }
  }
}

// Publishes a pass, with the mutex held. False ends the line.
bool publish_pass(CONNECTION& c, TRANSPORT* t, PASS& pass) {
  LINE& l = line();
  bool current = is_current(c);
  if (pass.upgraded_now && current) l.state = 2;
  if (current) {
    for (LINE_MESSAGE& m : pass.messages) queue_message(l, std::move(m));
  }
  if (!pass.replies.empty()) {
    c.outgoing.insert(c.outgoing.end(), pass.replies.begin(), pass.replies.end());
    wake_transport(t);
  }
  switch (pass.end) {
    case PASS_GO_ON:
      return true;
    case PASS_CLOSED:
      if (current) {
        l.state = 0;
        l.error.clear();
      }
      return false;
    case PASS_BROKEN:
      fail_line(c, BROKE);
      return false;
    case PASS_NOT_THE_GAME:
      if (current) {
        l.state = 3;
        l.error = NOT_THE_GAME;
      }
      return false;
  }
  return false;
}

void run_line(std::shared_ptr<CONNECTION> connection, int64_t deadline_ms, int handshake_limit_ms,
              int write_limit_ms) {
  CONNECTION& c = *connection;
  LINE& l = line();
  std::string error;
  // One clock for the lookup, every address, the TLS handshake and, through
  // the transport's handshake deadline, the upgrade: on clocks of their own,
  // a name standing for many addresses that all hang held the login for
  // minutes.
  TRANSPORT* t = open_transport(c.address.host, c.address.port, c.address.tls, error, handshake_limit_ms, deadline_ms);
  if (!t) {
    std::lock_guard<std::mutex> guard(l.mutex);
    if (is_current(c)) {
      l.state = 3;
      l.error = error;
    }
    return;
  }
  // A world that stops reading fills both sides' buffers; its line then
  // breaks as a lost one does instead of holding this thread in a write.
  t->write_limit_ms = write_limit_ms;
  std::string key = make_ws_key();
  std::string request = ws_request(c.address, key);
  {
    std::lock_guard<std::mutex> guard(l.mutex);
    c.transport = t;
  }
  std::vector<uint8_t> scratch;
  bool writable = transport_write(t, request.data(), request.size());
  if (!writable) {
    std::lock_guard<std::mutex> guard(l.mutex);
    fail_line(c, BROKE);
  } else {
    std::vector<uint8_t> buffer(READ_BUFFER);
    WS_BUFFER in;
    WS_ASSEMBLY assembly;
    WS_FRAME frame;
    PASS pass;
    bool upgraded = false;
    for (;;) {
      writable = flush(c, t, scratch);
      {
        std::lock_guard<std::mutex> guard(l.mutex);
        if (c.stop) break;
        // A world that takes the connection and then says nothing must not
        // hold the line open forever.
        if (!upgraded && monotonic_ms() > t->handshake_deadline_ms) {
          if (is_current(c)) {
            l.state = 3;
            l.error = NOT_REACHED;
          }
          break;
        }
      }
      long n = -1;
      if (writable) {
        n = transport_read(t, buffer.data(), buffer.size(), READ_WAIT_MS);
        if (n == 0) continue;
      }
      pass.upgraded_now = false;
      pass.messages.clear();
      pass.replies.clear();
      if (n > 0) {
        compact_ws_buffer(in);
        in.bytes.insert(in.bytes.end(), buffer.data(), buffer.data() + n);
        decode_pass(in, upgraded, key, assembly, frame, pass);
      }
      std::lock_guard<std::mutex> guard(l.mutex);
      if (n < 0) {
        fail_line(c, BROKE);
        break;
      }
      if (!publish_pass(c, t, pass)) break;
    }
  }
  // A close queued by close_line or an answering close still leaves, unless
  // the world has stopped taking bytes.
  if (writable) flush(c, t, scratch);
  {
    std::lock_guard<std::mutex> guard(l.mutex);
    c.transport = nullptr;
  }
  close_transport(t);
}

}  // namespace

void open_line(const char* address) {
  close_line();
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  l.error.clear();
  ++l.generation;
  // What the last line brought and no one read is not this line's: a world
  // left behind must not speak into the next session.
  l.received.clear();
  l.received_bytes = 0;
  auto c = std::make_shared<CONNECTION>();
  c->generation = l.generation;
  if (!parse_ws_address(address, c->address)) {
    l.state = 3;
    l.error = NOT_AN_ADDRESS;
    return;
  }
  l.state = 1;
  l.current = c;
  try {
    // The login's clock starts here, not when the thread first runs.
    int64_t deadline_ms = monotonic_ms() + l.open_limit_ms;
    std::thread(run_line, c, deadline_ms, l.handshake_limit_ms, l.write_limit_ms).detach();
  } catch (const std::system_error&) {
    l.state = 3;
    l.error = BROKE;
    l.current.reset();
  }
}

void close_line() {
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  ++l.generation;
  LINE_STATE before = l.state;
  l.state = 0;
  if (!l.current) return;
  CONNECTION& c = *l.current;
  if (before == 2) {
    const uint8_t status[2] = {0x03, 0xE8};
    write_ws_frame(c.outgoing, 8, status, sizeof status);
  }
  c.stop = true;
  wake_transport(c.transport);
  l.current.reset();
}

bool send_line(const void* data, size_t length, bool text) {
  std::vector<uint8_t> frame;
  write_ws_frame(frame, text ? 1 : 2, data, length);
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  if (l.state != 2 || !l.current) return false;
  CONNECTION& c = *l.current;
  if (c.outgoing.empty())
    c.outgoing.swap(frame);
  else
    c.outgoing.insert(c.outgoing.end(), frame.begin(), frame.end());
  wake_transport(c.transport);
  return true;
}

bool receive_line(LINE_MESSAGE& message) {
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  if (l.received.empty()) return false;
  l.received_bytes -= l.received.front().bytes.capacity();
  message = std::move(l.received.front());
  l.received.pop_front();
  return true;
}

size_t line_waiting() {
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  return l.received.size();
}

LINE_STATE line_state() {
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  return l.state;
}

const char* line_error() {
  static std::string* kept = new std::string();
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  *kept = l.error;
  return kept->c_str();
}

void set_line_open_limit(int milliseconds) {
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  l.open_limit_ms = milliseconds;
}

void set_line_handshake_limit(int milliseconds) {
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  l.handshake_limit_ms = milliseconds;
}

void set_line_write_limit(int milliseconds) {
  LINE& l = line();
  std::lock_guard<std::mutex> guard(l.mutex);
  l.write_limit_ms = milliseconds;
}

}  // namespace y3d::net
