// The outbox against a real line: texts queued while the line is down leave
// in their order in the first frame with an open line.
#include "../net/peer.h"
#include "base/outbox.h"
#include "net/outbox_flush.h"

#include <gtest/gtest.h>

using namespace y3d;

namespace {

TEST(OutboxLine, QueuedWhileDownThenFlushedInOrder) {
  std::string drained;
  while (pop_outbox(drained)) {
  }
  test::PEER peer = test::start_peer({"standard"});
  ASSERT_GT(peer.port, 0);
  for (int i = 0; i < 300; i++) send_text(("{\"n\":" + std::to_string(i) + "}").c_str());
  send_command("look \"around\"");
  flush_outbox();  // no line yet: everything stays

  net::open_line(("ws://localhost:" + std::to_string(peer.port) + "/echo").c_str());
  ASSERT_TRUE(test::wait_for_state(2));
  flush_outbox();
  std::string left;
  EXPECT_FALSE(pop_outbox(left));  // emptied by the flush

  net::LINE_MESSAGE m;
  ASSERT_TRUE(test::wait_for_message(m));
  EXPECT_EQ(test::text_of(m), "welcome");
  // The oldest 45 were dropped to keep 256; the command came last.
  for (int i = 45; i < 300; i++) {
    ASSERT_TRUE(test::wait_for_message(m)) << i;
    ASSERT_EQ(m.kind, 1);
    ASSERT_EQ(test::text_of(m), "{\"n\":" + std::to_string(i) + "}");
  }
  ASSERT_TRUE(test::wait_for_message(m));
  EXPECT_EQ(test::text_of(m), "{\"t\":\"cmd\",\"text\":\"look \\\"around\\\"\"}");
  net::close_line();
  test::stop_peer(peer);
}

}  // namespace
