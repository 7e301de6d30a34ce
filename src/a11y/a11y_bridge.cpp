// The frame's side of the bridge: once a pass it copies the UI's list when
// it changed, works out the events, publishes the tree whole with them for
// the bridge's thread, and carries out what readers asked of the interface.
// It never waits for the bus: the thread connects, answers and sends.
#include "a11y/a11y_bridge.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "a11y/a11y_bus.h"
#include "base/sdl_layer.h"
#include "ui/ui_access.h"
#include "ui/ui_input.h"

namespace y3d {

namespace {

// A stop waits this long for the thread, which gives up any connection
// attempt within about three quarter-second waits.
constexpr auto STOP_WAIT = std::chrono::seconds(3);
constexpr size_t MOST_EVENTS = 4096;

bool same_facts(const WINDOW_FACTS& a, const WINDOW_FACTS& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.density == b.density && a.focused == b.focused;
}

void sync_items(BRIDGE_STATE& s, uint32_t signature, bool connected) {
  auto fresh = std::make_shared<BRIDGE_LIST>();
  read_ui_list(*fresh);
  s.last_signature = signature;
  if (connected && s.synced && !s.stale) {
    s.diff.clear();
    diff_bridge_lists(*s.list, *fresh, s.diff);
    item_events(s.diff, s.out);
    s.additions = live_additions(*s.list, *fresh, s.diff);
  }
  // The notifications keep their words until new ones take their place.
  fresh->notices = s.list->notices;
  s.list = std::move(fresh);
  s.synced = true;
}

void carry_out_requests() {
  BRIDGE_SHARED& shared = bridge_shared();
  std::vector<A11Y_REQUEST> requests;
  {
    std::lock_guard<std::mutex> hold(shared.lock);
    requests.swap(shared.requests);
  }
  // The UI takes one click and one step a frame: a second of either waits,
  // with all that came after it, for the next pass, rather than taking the
  // place of the first.
  bool clicked = false, stepped = false;
  size_t k = 0;
  for (; k < requests.size(); k++) {
    const A11Y_REQUEST& r = requests[k];
    if ((r.kind == REQUEST_ACTIVATE && clicked) || (r.kind == REQUEST_STEP && stepped)) break;
    switch (r.kind) {
      case REQUEST_FOCUS: ui_focus_id(r.id); break;
      case REQUEST_ACTIVATE: ui_activate_id(r.id); clicked = true; break;
      case REQUEST_STEP: ui_step_id(r.id, r.direction); stepped = true; break;
    }
  }
  if (k == requests.size()) return;
  std::lock_guard<std::mutex> hold(shared.lock);
  shared.requests.insert(shared.requests.begin(), requests.begin() + (std::ptrdiff_t)k, requests.end());
}

}  // namespace

BRIDGE_SHARED& bridge_shared() {
  static BRIDGE_SHARED* shared = [] {
    BRIDGE_SHARED* made = new BRIDGE_SHARED;
    made->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return made;
  }();
  return *shared;
}

void wake_bridge_thread() {
  const uint64_t one = 1;
  if (write(bridge_shared().wake_fd, &one, sizeof one) < 0) {
    // The counter is full: the thread has a wake-up waiting already.
  }
}

BRIDGE_STATE& bridge_state() {
  static BRIDGE_STATE* state = new BRIDGE_STATE;
  return *state;
}

WINDOW_FACTS window_facts() {
  WINDOW_FACTS f;
  sdl3::SDL_Window* window = bridge_state().window;
  if (!window) return f;
  sdl3::SDL_GetWindowPosition(window, &f.x, &f.y);
  sdl3::SDL_GetWindowSize(window, &f.w, &f.h);
  f.density = sdl3::SDL_GetWindowPixelDensity(window);
  f.focused = (sdl3::SDL_GetWindowFlags(window) & sdl3::SDL_WINDOW_INPUT_FOCUS) != 0;
  return f;
}

bool a11y_connected() { return bridge_shared().connected; }

std::string a11y_bus_name() {
  BRIDGE_SHARED& shared = bridge_shared();
  std::lock_guard<std::mutex> hold(shared.lock);
  return shared.bus_name;
}

void start_a11y(sdl3::SDL_Window* window) {
  BRIDGE_STATE& s = bridge_state();
  if (s.active) return;
  s.window = window;
  s.active = load_dbus_functions() && bridge_shared().wake_fd >= 0;
  if (!s.active) return;
  BRIDGE_SHARED& shared = bridge_shared();
  {
    std::unique_lock<std::mutex> hold(shared.lock);
    // A thread stopped before still closing its connection ends first.
    if (shared.running && !shared.ended.wait_for(hold, STOP_WAIT, [&] { return !shared.running; })) {
      s.active = false;
      return;
    }
    shared.stop = false;
    shared.running = true;
    shared.events.clear();
    shared.requests.clear();
  }
  // A new connection tells window and focus afresh; until the frame has
  // published, calls are answered from an empty tree.
  s.embeds_seen = shared.embeds.load();
  s.window_active = false;
  s.last_focus = 0;
  s.focus_told = false;
  s.active_dialog = 0;
  s.published.reset();
  // The list was let go at the stop: the first pass reads the UI's again,
  // and only then does the thread start, so that no reader meets the
  // application before its tree is there.
  s.stale = true;
  s.thread_due = true;
  forget_accessibility_answer();
  if (!s.list) s.list = std::make_shared<BRIDGE_LIST>();
}

void pump_a11y() {
  BRIDGE_STATE& s = bridge_state();
  const uint32_t signature = ui_access_signature();
  if (!s.active) {
    while (ui_take_announcement(nullptr)) {
    }
    return;
  }
  BRIDGE_SHARED& shared = bridge_shared();
  const bool connected = shared.connected;
  const uint32_t embeds = shared.embeds.load();
  if (embeds != s.embeds_seen) {
    s.embeds_seen = embeds;
    s.window_active = false;
    s.last_focus = 0;
    s.focus_told = false;
    s.active_dialog = 0;
  }
  s.out.clear();
  const bool synced = signature != s.last_signature || !s.synced || s.stale;
  if (synced) sync_items(s, signature, connected);
  s.stale = false;
  const WINDOW_FACTS facts = window_facts();
  // Readers hear a choice's focus on its current option.
  const uint32_t focused = a11y_focus_target(*s.list, ui_focused_id());
  std::shared_ptr<const A11Y_TREE> tree = s.published;
  if (synced || !tree || tree->focused != focused || !same_facts(tree->window, facts)) {
    auto made = std::make_shared<A11Y_TREE>();
    made->list = s.list;
    made->window = facts;
    made->focused = focused;
    tree = std::move(made);
  }
  if (connected) window_and_focus_events(s, *tree, s.out);
  std::string notice = announcement_events(connected, *tree, s.out);
  if (!s.additions.empty()) notice = notice.empty() ? s.additions : s.additions + '\n' + notice;
  s.additions.clear();
  if (!notice.empty()) {
    // A list already published stays as readers saw it: the words go into
    // a copy (rare: a turn that begins while nothing else changed).
    if (s.published && s.published->list == s.list) s.list = std::make_shared<BRIDGE_LIST>(*s.list);
    // A notification of its own for these words: one a reader has yet to
    // read keeps its own, however many show after it, and each is told
    // once. The oldest gives its place when all are taken.
    auto words = s.list->notices ? std::make_shared<std::vector<std::string>>(*s.list->notices)
                                 : std::make_shared<std::vector<std::string>>();
    const uint32_t k = s.next_notice;
    s.next_notice = (k + 1) % A11Y_NOTICES;
    if (k >= words->size())
      words->push_back(notice);
    else
      (*words)[k] = notice;
    s.list->notices = std::move(words);
    notice_events(A11Y_NOTICE + k, notice, s.out);
    auto made = std::make_shared<A11Y_TREE>(*tree);
    made->list = s.list;
    tree = std::move(made);
  }
  if (tree != s.published || !s.out.empty()) {
    {
      std::lock_guard<std::mutex> hold(shared.lock);
      shared.tree = tree;
      for (OUT_EVENT& e : s.out) shared.events.push_back(std::move(e));
      // A thread that cannot keep up with the frame loses the oldest events
      // rather than holding ever more of them.
      if (shared.events.size() > MOST_EVENTS)
        shared.events.erase(shared.events.begin(),
                            shared.events.begin() + (std::ptrdiff_t)(shared.events.size() - MOST_EVENTS));
    }
    s.published = std::move(tree);
    wake_bridge_thread();
  }
  if (s.thread_due) {
    s.thread_due = false;
    std::thread(run_bridge_thread).detach();
  }
  carry_out_requests();
}

void stop_a11y() {
  BRIDGE_STATE& s = bridge_state();
  if (!s.active) return;
  s.active = false;
  BRIDGE_SHARED& shared = bridge_shared();
  if (s.thread_due) {
    // Started and stopped before a pass: no thread to wait for.
    s.thread_due = false;
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.running = false;
    shared.tree.reset();
    return;
  }
  {
    std::unique_lock<std::mutex> hold(shared.lock);
    shared.stop = true;
    shared.tree.reset();
    shared.events.clear();
    shared.requests.clear();
  }
  wake_bridge_thread();
  {
    std::unique_lock<std::mutex> hold(shared.lock);
    shared.ended.wait_for(hold, STOP_WAIT, [&] { return !shared.running; });
  }
  s.list = std::make_shared<BRIDGE_LIST>();
  s.next_notice = 0;
  s.published.reset();
}

}  // namespace y3d
