// The built program showing its sample settings page under its own Xvfb,
// read and driven by a screen reader through the registry: it registers as
// the application with its window, every element inside the window, the
// window's activation and the focus moves heard in order (also while
// xclock holds the input focus), and a closed page heard item by item
// before what replaced it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "a11y_session.h"

using namespace a11y_test;
using y3d::json::VALUE;

namespace {

// A signal as "Member object detail detail1", objects by name.
struct HEARD {
  std::string member, path, detail, child;
  long detail1 = 0;
};

// The index of the first event at or after from that passes the test; -1.
template <typename TEST>
long find_from(const std::vector<HEARD>& events, long from, TEST test) {
  for (long k = std::max(from, 0L); k < (long)events.size(); k++)
    if (test(events[(size_t)k])) return k;
  return -1;
}

TEST(A11yScreen, AReaderFollowsTheSampleScreenItsFocusAndAClosedPage) {
  char name[] = "/tmp/y3d-a11y.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name;
  set_accessibility(true);
  const std::string address = accessibility_bus();
  ASSERT_FALSE(address.empty());
  registry_children(address);
  const pid_t monitor = start_monitor({"--address", address, "type=signal"}, dir + "/monitor.txt");
  const pid_t program = spawn({Y3D_BINARY_DIR "/yorvane3d", "--gles", "--ui=3", "--size=800x600"}, dir + "/program.out",
                              dir + "/program.err");
  const pid_t reader = spawn({"/usr/bin/python3", Y3D_SOURCE_DIR "/tests/a11y/reader.py", "screen"},
                             dir + "/reader.out", dir + "/reader.err");
  int status = -1;
  // Within the test's own time limit, so a stuck reader still shows its output.
  for (int i = 0; i < 2400 && !finished(reader, &status); i++) sleep_ms(100);
  if (status == -1) stop(reader);
  stop(program);
  sleep_ms(200);
  stop(monitor);
  const std::string out = slurp(dir + "/reader.out");
  ASSERT_EQ(status, 0) << out << slurp(dir + "/reader.err") << slurp(dir + "/program.err");

  std::map<std::string, const VALUE*> marks;
  const VALUE *settings = nullptr, *party = nullptr, *application = nullptr, *hint = nullptr;
  std::string bus_name;
  const std::vector<VALUE> lines = json_lines(out);
  for (const VALUE& v : lines) {
    const std::string what = v.text("what", "");
    if (what == "mark") marks[v.text("step", "")] = &v;
    if (what == "walk") settings = &v.get("objects");
    if (what == "party") party = &v;
    if (what == "application") application = &v;
    if (what == "hint") hint = &v.get("objects");
    if (what == "bus_name") bus_name = v.text("name", "");
  }
  ASSERT_TRUE(settings && party && application && hint) << out;

  // Registration: the application with the window as its only child.
  EXPECT_STREQ(application->text("name", ""), "Yorvane");
  EXPECT_EQ(application->number("role", 0), 75);
  EXPECT_STREQ(application->text("toolkit", ""), "Yorvane");
  EXPECT_STREQ(application->text("version", ""), "1.0.0-alpha.1+1692");
  EXPECT_STREQ(application->text("atspi", ""), "2.1");
  ASSERT_EQ(application->get("state").items.size(), 2u);
  EXPECT_EQ(application->get("state").items[0].number_value, 0x43000100);
  EXPECT_EQ(application->get("state").items[1].number_value, 0);
  ASSERT_EQ(application->get("children").items.size(), 1u);
  EXPECT_EQ(application->get("children").items[0].items[1].text_value, "/org/a11y/atspi/accessible/window");

  // The settings page, its hint and the party page that replaced it:
  // counts agree with the children, every item lies inside the window, and
  // between them an element of every role.
  ASSERT_GT(settings->items.size(), 10u);
  const VALUE& top = settings->items[0];
  EXPECT_EQ(top.number("role", 0), 23);
  double w[4];
  for (int k = 0; k < 4; k++) w[k] = top.get("extents").items[(size_t)k].number_value;
  EXPECT_GT(w[2], 100);
  EXPECT_GT(w[3], 100);
  const VALUE& came = party->get("objects");
  ASSERT_GT(came.items.size(), 10u);
  ASSERT_EQ(hint->items.size(), 1u);
  std::map<std::string, std::string> names;  // path to name
  std::set<int> roles;
  for (const VALUE* objects : {settings, &came, hint}) {
    for (const VALUE& o : objects->items) {
      const std::string path = o.text("path", "");
      ASSERT_STREQ(o.text("error", ""), "") << path;
      names[path] = o.text("name", "");
      roles.insert((int)o.number("role", 0));
      // Every window a reader meets is named, the party page's menu too.
      if (o.number("role", 0) == 16) {
        EXPECT_STRNE(o.text("name", ""), "") << path;
      }
      // The application's notification, told the party page's name, stands
      // beside the window, not in it.
      if (path == "/org/a11y/atspi/accessible/notice") continue;
      EXPECT_EQ(o.number("child_count", -1), (double)o.get("children").items.size()) << path;
      const VALUE& e = o.get("extents");
      ASSERT_EQ(e.items.size(), 4u) << path;
      EXPECT_GE(e.items[0].number_value, w[0]) << path;
      EXPECT_GE(e.items[1].number_value, w[1]) << path;
      EXPECT_LE(e.items[0].number_value + e.items[2].number_value, w[0] + w[2]) << path;
      EXPECT_LE(e.items[1].number_value + e.items[3].number_value, w[1] + w[3]) << path;
    }
  }
  EXPECT_EQ(hint->items[0].number("role", 0), 64);
  EXPECT_STREQ(hint->items[0].text("name", ""), "Close (Escape)");
  // The pages' list of tabs is a page tab list (38); a choice of views is
  // a panel (39) of radio buttons (44).
  for (int role : {16, 83, 29, 43, 7, 51, 37, 38, 39, 44, 32, 42, 27, 64, 79})
    EXPECT_EQ(roles.count(role), 1u) << "no element of AT-SPI role " << role;

  for (const char* step : {"activated", "deactivated", "grabbed", "reactivated", "cancel"}) {
    ASSERT_EQ(marks.count(step), 1u) << step;
    EXPECT_TRUE(marks[step]->get("heard").truthy() || std::string(step) == "cancel") << step;
  }
  EXPECT_TRUE(marks["cancel"]->get("done").truthy());

  // The events as dbus-monitor heard them.
  std::vector<HEARD> events;
  for (const BUS_MESSAGE& m : parse_monitor(slurp(dir + "/monitor.txt"))) {
    if (m.type != "signal" || m.sender != bus_name || m.args.size() < 4) continue;
    HEARD h;
    h.member = m.member;
    h.path = m.path;
    h.detail = unquote(m.args[0]);
    h.detail1 = std::atol(m.args[1].substr(m.args[1].rfind(' ') + 1).c_str());
    if (m.args[3].find("object path") != std::string::npos) h.child = unquote(m.args[3].substr(m.args[3].find("object path")));
    events.push_back(h);
  }
  // Out of range reads as an event that matches nothing.
  auto ev = [&](long k) -> const HEARD& {
    static const HEARD none;
    return k >= 0 && k < (long)events.size() ? events[(size_t)k] : none;
  };
  auto is = [](const char* member, const char* detail = nullptr, long detail1 = -9) {
    return [=](const HEARD& h) {
      return h.member == member && (!detail || h.detail == detail) && (detail1 == -9 || h.detail1 == detail1);
    };
  };
  const std::string window = "/org/a11y/atspi/accessible/window";
  // Activation: Activate and "active" 1 on the window before any Focus.
  const long activate = find_from(events, 0, is("Activate"));
  ASSERT_GE(activate, 0);
  EXPECT_EQ(ev(activate).path, window);
  const long active = find_from(events, 0, is("StateChanged", "active", 1));
  const long first_focus = find_from(events, 0, is("Focus"));
  ASSERT_GE(first_focus, 0);
  EXPECT_EQ(active, activate + 1);
  EXPECT_LT(active, first_focus);
  // Each Tab: "focused" 1 follows its Focus on the same element, and the
  // second Tab's "focused" 0 on the first one's element comes before.
  ASSERT_LT(first_focus + 1, (long)events.size());
  EXPECT_TRUE(is("StateChanged", "focused", 1)(ev(first_focus + 1)));
  EXPECT_EQ(ev(first_focus + 1).path, ev(first_focus).path);
  const std::string first = ev(first_focus).path;
  const long second_focus = find_from(events, first_focus + 1, is("Focus"));
  ASSERT_GE(second_focus, 2);
  EXPECT_TRUE(is("StateChanged", "focused", 0)(ev(second_focus - 1)));
  EXPECT_EQ(ev(second_focus - 1).path, first);
  EXPECT_TRUE(is("StateChanged", "focused", 1)(ev(second_focus + 1)));
  const std::string second = ev(second_focus).path;
  EXPECT_NE(second, first);
  // xclock takes the input focus; Close is focused meanwhile, which only
  // says that the old element lost it, until the window is active again.
  const long deactivate = find_from(events, second_focus, is("Deactivate"));
  ASSERT_GE(deactivate, 0);
  EXPECT_TRUE(is("StateChanged", "active", 0)(ev(deactivate + 1)));
  const long lost = find_from(events, deactivate, is("StateChanged", "focused"));
  ASSERT_GE(lost, 0);
  EXPECT_EQ(ev(lost).detail1, 0);
  EXPECT_EQ(ev(lost).path, second);
  const long again = find_from(events, lost + 1, is("Activate"));
  ASSERT_GE(again, 0);
  EXPECT_EQ(find_from(events, lost + 1, is("Focus")), again + 2);
  EXPECT_EQ(find_from(events, lost + 1, is("StateChanged", "focused")), again + 3);
  EXPECT_TRUE(is("StateChanged", "active", 1)(ev(again + 1)));
  EXPECT_EQ(names[ev(again + 2).path], "Close");
  EXPECT_EQ(ev(again + 3).path, ev(again + 2).path);
  EXPECT_EQ(ev(again + 3).detail1, 1);

  // Cancel: every item of the settings page that left is reported gone
  // ("defunct", then "remove" on its parent) before any item of the party
  // page is added.
  const VALUE& gone = party->get("gone");
  ASSERT_GT(gone.items.size(), 10u);
  long last_remove = -1;
  for (const VALUE& g : gone.items) {
    const std::string& path = g.text_value;
    const long at = find_from(events, again, [&](const HEARD& h) {
      return h.member == "StateChanged" && h.detail == "defunct" && h.detail1 == 1 && h.path == path;
    });
    ASSERT_GE(at, 0) << "no defunct for " << names[path];
    EXPECT_TRUE(is("ChildrenChanged", "remove", -1)(ev(at + 1))) << names[path];
    EXPECT_EQ(ev(at + 1).child, path);
    last_remove = std::max(last_remove, at + 1);
  }
  for (const VALUE& o : came.items) {
    const std::string path = o.text("path", "");
    EXPECT_GT(find_from(events, again, [&](const HEARD& h) {
      return h.member == "ChildrenChanged" && h.detail == "add" && h.child == path;
    }), last_remove) << names[path];
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
