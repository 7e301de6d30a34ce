/*
 * Predicts the player's own walking ahead of the world's replies and reconciles the two. The held
 * direction is turned into fixed steps of 1/60 s on the walk grid; a step worth telling is
 * numbered, kept for replay and queued to be sent. A reply drops the inputs it acknowledges, sets
 * the body it carries and replays the rest on top, and the resulting jump becomes a correction
 * that fades over the next frames. All state sits in one MOVEMENT without a lock, so calls must
 * not overlap between threads. No step runs until a grid, a body and a reply exist.
 */
#include "session/movement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "net/connection.h"
#include "session/positions.h"
#include "session/walk_grid.h"
#include "session/walker.h"

namespace y3d {

namespace {

const double step_time = 1.0 / 60;
// At 60 steps a second this is ten seconds of inputs.
const size_t pending_limit = 600;

// A "me" that came before its walk grid, kept until the grid exists.
struct STORED_REPLY {
  // The last input number the reply acknowledges.
  double n = 0;
  std::vector<double> blocked;  // x, y, z per cell
  bool still = false;
  bool has_body = false;
  double body[12] = {};
};

// The drawn place lies between previous and current, the bodies of the two latest steps; working
// is the one the walker moves.
struct MOVEMENT {
  int grid = -1;
  std::string zone_key;
  bool got_reply = false;
  std::deque<MOVE_INPUT> pending;
  std::vector<MOVE_INPUT> unsent;
  int32_t next_seq = 1;
  float x = 0, y = 0;
  bool run = false, jump = false, jump_edge = false;
  // Clock time at which the direction began to be held, -1 while none is.
  double hold_time = -1;
  double now = 0, previous_time = 0;
  bool have_previous = false;
  bool long_gap_before = false;  // the previous frame's gap was above 0.25 s
  // Seconds of frame time not yet spent on steps.
  double accumulator = 0;
  // Far enough back that the first empty move need not wait.
  double last_empty_move = -100;
  double last_changed = -10;
  WALKER_BODY current, previous, working;
  bool have_body = false;
  // In body units, 256 to a cell, added to the drawn place only.
  double correction[3] = {0, 0, 0};
  bool still = false;
  int32_t corner[3] = {0, 0, 0};
  float visible_x = 0, visible_y = 0;
  bool have_visible = false;
  int facing = 6;
  STORED_REPLY stored;
  bool have_stored = false;
};

// Allocated once and never freed: no static destructors at exit.
MOVEMENT& M() {
  static MOVEMENT* m = new MOVEMENT();
  return *m;
}

void send_text(const std::string& text) { net::send_line(text.data(), text.size(), true); }

// Clamped before the cast, as casting a double outside the range of int32_t is undefined.
int32_t to_int(double v) {
  if (std::isnan(v)) return 0;
  return (int32_t)std::clamp(v, -2147483648.0, 2147483647.0);
}

double number_at(const json::VALUE& array, size_t i) {
  if (array.kind != 4 || i >= array.items.size() || array.items[i].kind != 2) return 0;
  return array.items[i].number_value;
}

// A number loses its fraction, so 12.7 and 12 give the same key; other kinds give an empty one.
std::string key_text(const json::VALUE& v) {
  if (v.kind == 3) return v.text_value;
  if (v.kind != 2 || !std::isfinite(v.number_value)) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", std::trunc(v.number_value));
  return text;
}

// RFC 4648 base64; other characters, "=" among them, are skipped. Stops once
// `want` bytes are out.
std::vector<uint8_t> decode_base64(const std::string& text, size_t want) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char ch : text) {
    int v = -1;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    if (v < 0) continue;
    // Older bits stay above the wanted byte and the cast cuts them off. "AQI" has the values 0,
    // 16, 8: after two letters 16 >> 4 gives 1, after the third 1032 >> 2 is 258, which is cut to
    // 2.
    bits = (bits << 6) | (uint32_t)v;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back((uint8_t)(bits >> count));
      if (out.size() >= want) break;
    }
  }
  return out;
}

// What a new zone key or the first grid clears; a stored "me" survives it.
void reset_prediction() {
  MOVEMENT& m = M();
  m.got_reply = false;
  m.have_body = false;
  m.still = false;
  m.pending.clear();
  m.unsent.clear();
  m.next_seq = 1;
  for (double& c : m.correction) c = 0;
  m.last_empty_move = -100;
}

double blend(int32_t from, int32_t to, double a, double correction) { return from + a * (to - from) + correction; }

// The share of the next step already elapsed: 0.005 s left over gives 0.3.
double step_fraction() { return std::clamp(M().accumulator * 60, 0.0, 1.0); }

void visible_xy(float& x, float& y) {
  MOVEMENT& m = M();
  double a = step_fraction();
  x = (float)(m.corner[0] + blend(m.previous.x, m.current.x, a, m.correction[0]) / 256 - 0.5);
  y = (float)(m.corner[1] + blend(m.previous.y, m.current.y, a, m.correction[1]) / 256 - 0.5);
}

void apply_reply(const STORED_REPLY& r) {
  MOVEMENT& m = M();
  int32_t n = to_int(r.n);
  m.pending.erase(std::remove_if(m.pending.begin(), m.pending.end(), [n](const MOVE_INPUT& i) { return i.seq <= n; }),
                  m.pending.end());
  // The cells change before the replay below, so the replayed steps walk on the updated grid.
  for (size_t i = 0; i + 2 < r.blocked.size(); i += 3)
    set_walk_cell(m.grid, to_int(r.blocked[i]), to_int(r.blocked[i + 1]), to_int(r.blocked[i + 2]), 0xFFFF);
  m.still = r.still;
  if (m.still) {
    m.pending.clear();
    m.unsent.clear();
  }
  // Without a body the reply has still acknowledged inputs and changed cells, but it does not
  // count as the first reply.
  if (!r.has_body) return;
  int32_t old[3] = {m.current.x, m.current.y, m.current.z};
  bool existed = m.have_body;
  body_from_words(r.body, m.working);
  m.previous = m.working;
  for (const MOVE_INPUT& input : m.pending) {
    // Ends as the body before the last replayed input, so drawing can still blend across that
    // step.
    m.previous = m.working;
    walker_step(m.grid, &m.working, &input, 1);
  }
  m.current = m.working;
  m.have_body = true;
  if (existed && m.got_reply) {
    // Keeps the drawn place from jumping: if x was 1000 and the replay ends at 990, the correction
    // grows by 10. What is left of an earlier correction is kept in the sum.
    m.correction[0] += (double)old[0] - m.current.x;
    m.correction[1] += (double)old[1] - m.current.y;
    m.correction[2] += (double)old[2] - m.current.z;
    // In body units, so the limit of 768 is three cells.
    double length = std::sqrt(m.correction[0] * m.correction[0] + m.correction[1] * m.correction[1] +
                              m.correction[2] * m.correction[2]);
    // Large jumps are not smoothed.
    if (length > 768) m.correction[0] = m.correction[1] = m.correction[2] = 0;
  }
  m.got_reply = true;
}

STORED_REPLY read_reply(const json::VALUE& message) {
  STORED_REPLY r;
  r.n = message.number("n", 0);
  const json::VALUE& blocked = message.get("blocked");
  if (blocked.kind == 4) {
    for (const json::VALUE& cell : blocked.items) {
      if (cell.kind != 4) continue;
      // Pushes three numbers even for a short cell, as the list is read back in threes.
      for (size_t i = 0; i < 3; i++) r.blocked.push_back(number_at(cell, i));
    }
  }
  r.still = message.get("still").truthy();
  const json::VALUE& b = message.get("b");
  if (b.kind == 4 && b.items.size() >= 12) {
    r.has_body = true;
    for (size_t i = 0; i < 12; i++) r.body[i] = number_at(b, i);
  }
  return r;
}

void record(const MOVE_INPUT& input) {
  MOVEMENT& m = M();
  MOVE_INPUT recorded = input;
  recorded.seq = m.next_seq++;
  m.pending.push_back(recorded);
  m.unsent.push_back(recorded);
  // The oldest input falls out and is no longer replayed on a reply.
  if (m.pending.size() > pending_limit) m.pending.pop_front();
}

bool same_place(const WALKER_BODY& a, const WALKER_BODY& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.level == b.level;
}

}  // namespace

void set_move_input(bool run, bool jump, float x, float y) {
  MOVEMENT& m = M();
  float length = std::sqrt(x * x + y * y);
  // Written this way so that a NaN length also counts as no direction.
  if (!(length > 0)) {
    m.hold_time = -1;
  } else if (m.hold_time < 0) {
    m.hold_time = m.now;
  }
  // Remembers the press until a step has used it, so a tap released between two steps still jumps.
  if (jump && !m.jump) m.jump_edge = true;
  // Only shortens: (1, 1) becomes about (0.71, 0.71), while a light push keeps its length.
  if (length > 1) x /= length, y /= length;
  // A direction that is not a number walks nowhere.
  if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0;
  m.x = x, m.y = y;
  m.run = run, m.jump = jump;
}

// Joins equal inputs with consecutive numbers into one entry of first number, dx, dy, flags and
// count: inputs 5, 6 and 7 with dx 127, dy 0 and flags 1 become [5,127,0,1,3].
void flush_moves() {
  MOVEMENT& m = M();
  if (m.unsent.empty()) return;
  std::string text = "{\"t\":\"move\",\"l\":[";
  char run[96];
  for (size_t i = 0; i < m.unsent.size();) {
    const MOVE_INPUT& first = m.unsent[i];
    size_t j = i + 1;
    while (j < m.unsent.size() && m.unsent[j].seq == m.unsent[j - 1].seq + 1 && m.unsent[j].dx == first.dx &&
           m.unsent[j].dy == first.dy && m.unsent[j].flags == first.flags)
      j++;
    std::snprintf(run, sizeof run, "%s[%d,%d,%d,%d,%d]", i == 0 ? "" : ",", first.seq, first.dx, first.dy, first.flags,
                  (int)(j - i));
    text += run;
    i = j;
  }
  text += "]}";
  send_text(text);
  m.unsent.clear();
}

void step_movement(double now) {
  MOVEMENT& m = M();
  bool had_previous = m.have_previous;
  double previous_time = m.previous_time;
  m.previous_time = now;
  m.now = now;
  m.have_previous = true;

  // The clock was already updated above, so the wait does not count as a long gap once steps
  // begin.
  if (m.grid < 0 || !m.got_reply || !m.have_body) {
    if (now - m.last_empty_move > 2) {
      m.last_empty_move = now;
      send_text("{\"t\":\"move\",\"l\":[]}");
    }
    return;
  }
  double dt = had_previous ? now - previous_time : 0;
  if (dt < 0) dt = 0;  // a clock that went back runs no time
  // A lone gap above 0.25 s is a hitch and runs no time. Long gaps one
  // after another are a slow machine: they count as 0.25 s (at most 1/6 s
  // of steps still runs a frame), or its player could never walk.
  bool long_gap = dt > 0.25;
  if (long_gap && m.long_gap_before) {
    dt = 0.25;
  } else if (long_gap) {
    m.accumulator = 0;
    for (double& c : m.correction) c = 0;
    // With the accumulator at 0 the drawn place is that of previous; without this line it would
    // slip back a step.
    m.previous = m.current;
    dt = 0;
  }
  m.long_gap_before = long_gap;
  float g = std::sqrt(m.x * m.x + m.y * m.y);
  MOVE_INPUT input;
  if (g > 0) {
    input.dx = (int32_t)std::lroundf(127 * m.x);
    input.dy = (int32_t)std::lroundf(127 * m.y);
  }
  // Bit 1 is running: asked for, or reached by holding a push of at least 0.7 for 0.9 s.
  if (g > 0 && (m.run || (g >= 0.7f && m.hold_time >= 0 && now - m.hold_time >= 0.9))) input.flags |= 1;
  if (m.jump_edge || m.jump) input.flags |= 2;
  // Eighths of a turn from the x axis: (0, 1) gives 2, and (0, -1) gives -2, which the mask makes
  // 6. Without input the last facing stays.
  if (g > 0) m.facing = (int)std::lroundf(std::atan2(m.y, m.x) / (float)(M_PI / 4)) & 7;
  bool idle = input.dx == 0 && input.dy == 0 && input.flags == 0;
  // At most ten steps a frame; time beyond that is dropped, or slow frames would pile up ever more
  // steps.
  m.accumulator = std::min(m.accumulator + dt, 1.0 / 6);

  if (m.still && idle) {
    m.accumulator = 0;
    flush_moves();
  } else if (m.accumulator < step_time) {
    flush_moves();
  } else {
    while (m.accumulator >= step_time) {
      m.accumulator -= step_time;
      WALKER_BODY kept = m.have_body ? m.current : m.working;
      walker_step(m.grid, &m.working, &input, 1);
      m.working.events = 0;
      m.previous = kept;
      m.current = m.working;
      m.have_body = true;
      // Resting without input is not recorded, so standing still adds nothing to send or replay.
      bool unchanged = input.dx == 0 && input.dy == 0 && input.flags == 0 && (kept.state & 5) &&
                       (m.working.state & 5) && same_place(kept, m.working);
      if (!unchanged) record(input);
      m.jump_edge = false;
      // The press is spent by the first step; the later ones of this frame jump only while the key
      // is held.
      input.flags = (input.flags & 1) | (m.jump ? 2 : 0);
      if (m.unsent.size() >= 3) flush_moves();
    }
    // Once input ends, the last inputs go out without waiting for three.
    if (idle) flush_moves();
  }

  // Fades by frame time: 0.015 s leaves nine tenths, 0.15 s or more leaves nothing.
  double k = std::max(0.0, 1 - dt / 0.15);
  for (double& c : m.correction) c *= k;
  if (m.have_body) {
    float x = 0, y = 0;
    visible_xy(x, y);
    if (m.have_visible && std::fabs(x - m.visible_x) + std::fabs(y - m.visible_y) > 0.001f) m.last_changed = now;
    m.visible_x = x, m.visible_y = y;
    m.have_visible = true;
  }
}

void apply_walk_rooms(const json::VALUE& message) {
  MOVEMENT& m = M();
  std::string key = key_text(message.get("ow"));
  // A new zone starts on an empty grid, and old inputs must not be replayed there.
  if (m.grid < 0 || key != m.zone_key) {
    free_walk_grid(m.grid);
    reset_prediction();
    m.zone_key = key;
    m.grid = new_walk_grid();
  }
  const json::VALUE& corner = message.get("corner");
  if (corner.kind == 4 && corner.items.size() >= 3 && corner.items[0].kind == 2 && corner.items[1].kind == 2 &&
      corner.items[2].kind == 2) {
    for (size_t i = 0; i < 3; i++) m.corner[i] = to_int(corner.items[i].number_value);
  }
  const json::VALUE& kinds = message.get("kinds");
  if (kinds.kind == 4) {
    for (const json::VALUE& row : kinds.items)
      if (row.kind == 4)
        set_block_kind(to_int(number_at(row, 0)), to_int(number_at(row, 1)), to_int(number_at(row, 2)),
                       to_int(number_at(row, 3)));
  }
  const json::VALUE& rooms = message.get("rooms");
  if (rooms.kind == 4) {
    for (const json::VALUE& room : rooms.items) {
      if (room.kind != 4) continue;
      int cx = to_int(number_at(room, 0)), cy = to_int(number_at(room, 1)), cz = to_int(number_at(room, 2));
      if (room.items.size() >= 4 && room.items[3].kind == 3 && !room.items[3].text_value.empty()) {
        std::vector<uint8_t> bytes = decode_base64(room.items[3].text_value, 54);
        // 27 ids of two bytes, low byte first: bytes 1 and 2 make 513. A text that is too short
        // leaves the room as it was.
        if (bytes.size() < 54) continue;
        int16_t ids[27];
        for (int i = 0; i < 27; i++) ids[i] = (int16_t)(uint16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        set_walk_chunk(m.grid, cx, cy, cz, ids);
      } else {
        set_walk_chunk(m.grid, cx, cy, cz, nullptr);
      }
    }
  }
  const json::VALUE& drop = message.get("drop");
  if (drop.kind == 4) {
    for (const json::VALUE& room : drop.items)
      if (room.kind == 4) drop_walk_chunk(m.grid, to_int(number_at(room, 0)), to_int(number_at(room, 1)),
                                          to_int(number_at(room, 2)));
  }
  // Comes last, so that the replay finds the rooms of this message in the grid.
  if (m.have_stored) {
    m.have_stored = false;
    apply_reply(m.stored);
  }
}

void apply_move_reply(const json::VALUE& message) {
  MOVEMENT& m = M();
  // Only the latest early reply is kept.
  if (m.grid < 0) {
    m.stored = read_reply(message);
    m.have_stored = true;
    return;
  }
  apply_reply(read_reply(message));
}

bool movement_ready() {
  const MOVEMENT& m = M();
  return m.grid >= 0 && m.have_body && m.got_reply;
}

bool own_position(float& x, float& y, float& z) {
  MOVEMENT& m = M();
  if (!m.have_body) return false;
  visible_xy(x, y);
  z = (float)(m.corner[2] + blend(m.previous.z, m.current.z, step_fraction(), m.correction[2]) / 256);
  return true;
}

// Makes the time up to now run no steps, and settles the drawn place on the current body.
void reset_move_clock(double now) {
  MOVEMENT& m = M();
  m.now = now;
  m.previous_time = now;
  m.have_previous = true;
  m.accumulator = 0;
  m.long_gap_before = false;
  for (double& c : m.correction) c = 0;
  m.jump_edge = false;
  if (m.have_body) m.previous = m.current;
}

bool own_on_ground() { return M().have_body && (M().current.state & 1); }
bool own_in_air() { return M().have_body && (M().current.state & 8); }

bool own_moved_recently(double* age) {
  double a = M().now - M().last_changed;
  if (age) *age = a;
  return a < 0.12;
}

int own_facing() { return M().facing; }

void reset_movement() {
  MOVEMENT& m = M();
  // Must come before the assignment, which loses the grid's index.
  free_walk_grid(m.grid);
  m = MOVEMENT();
  clear_positions();
}

double movement_clock() { return M().now; }
int movement_grid() { return M().grid; }
int pending_move_count() { return (int)M().pending.size(); }

// Gives the body of the latest step, without the blend or correction of the drawn place.
bool own_body(WALKER_BODY& body) {
  if (!M().have_body) return false;
  body = M().current;
  return true;
}

}  // namespace y3d
