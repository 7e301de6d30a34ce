/*
 * Exercises the queue of outgoing messages from both ends: send_command and send_text put messages
 * in, and popping takes them out again as finished JSON text. The queue is shared by the whole
 * process, so the fixture empties it before a test, and the tests drain it before they compare.
 * The escaping of text inside a command is checked separately, straight on json_escape.
 */
#include "base/outbox.h"
#include "net/outbox_flush.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace y3d;

namespace {

std::vector<std::string> drain() {
  std::vector<std::string> out;
  std::string text;
  while (pop_outbox(text)) out.push_back(text);
  return out;
}

struct OutboxTest : ::testing::Test {
  void SetUp() override { drain(); }
};

TEST(JsonEscape, EscapesQuotesBackslashesAndControlBytesOnly) {
  EXPECT_EQ(json_escape("a\"\\\n"), "a\\\"\\\\\\u000a");
  EXPECT_EQ(json_escape(std::string("\t\x01\x1f", 3)), "\\u0009\\u0001\\u001f");
  // The explicit length matters: a std::string made from the bare literal would end at the NUL and
  // be empty.
  EXPECT_EQ(json_escape(std::string("\0", 1)), "\\u0000");
  EXPECT_EQ(json_escape("/ \x7f caf\xC3\xA9"), "/ \x7f caf\xC3\xA9");
  EXPECT_EQ(json_escape(""), "");
}

TEST_F(OutboxTest, CommandEnvelope) {
  send_command("a\"\\\n");
  send_command("");
  send_command(nullptr);
  send_text("");
  send_text(nullptr);
  send_text("{\"t\":\"ping\"}");
  auto sent = drain();
  // Six calls leave two messages, because empty and null input queues nothing.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "{\"t\":\"cmd\",\"text\":\"a\\\"\\\\\\u000a\"}");
  EXPECT_EQ(sent[1], "{\"t\":\"ping\"}");
}

std::string body_of(const std::string& envelope) {
  const std::string head = "{\"t\":\"cmd\",\"text\":\"";
  EXPECT_EQ(envelope.compare(0, head.size(), head), 0);
  EXPECT_EQ(envelope.substr(envelope.size() - 2), "\"}");
  // The 2 is the length of the closing quote and brace, checked on the line before.
  return envelope.substr(head.size(), envelope.size() - head.size() - 2);
}

TEST_F(OutboxTest, CommandsAreCutAt400BytesOnACharacterBoundary) {
  std::string e_acute = "\xC3\xA9";
  struct {
    std::string command;
    std::string sent;
  } cases[] = {
      {std::string(400, 'a'), std::string(400, 'a')},
      {std::string(401, 'a'), std::string(400, 'a')},
      // 399 ASCII bytes then a two-byte letter: byte 400 would split it.
      {std::string(399, 'a') + e_acute + "b", std::string(399, 'a')},
      {std::string(398, 'a') + e_acute + "b", std::string(398, 'a') + e_acute},
      // A four-byte emoji straddling the cut.
      {std::string(398, 'a') + "\xF0\x9F\x98\x80", std::string(398, 'a')},
  };
  for (auto& c : cases) {
    send_command(c.command.c_str());
    auto sent = drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body_of(sent[0]), c.sent) << c.command.size();
  }
}

TEST_F(OutboxTest, KeepsTheNewest256InOrder) {
  for (int i = 0; i < 300; i++) send_text(("{\"n\":" + std::to_string(i) + "}").c_str());
  auto sent = drain();
  ASSERT_EQ(sent.size(), 256u);
  // Of 300 messages the oldest 44, numbers 0 to 43, are dropped, so the front is 44.
  EXPECT_EQ(sent.front(), "{\"n\":44}");
  EXPECT_EQ(sent.back(), "{\"n\":299}");
  for (size_t i = 1; i < sent.size(); i++) EXPECT_EQ(sent[i], "{\"n\":" + std::to_string(44 + i) + "}");
}

TEST_F(OutboxTest, AFlushWithoutAnOpenLineKeepsEverything) {
  send_command("look");
  send_text("{\"t\":\"x\"}");
  flush_outbox();
  auto sent = drain();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "{\"t\":\"cmd\",\"text\":\"look\"}");
}

}  // namespace
