// A huge "say" line read aloud against the scripted world, in full-screen
// voice: the world closes the line on a sentence of more than 240
// characters, as a world does, and answers every sentence with 10 ms of
// sound. The reading keeps the session, sends what was said in order and in
// requests the world takes, and cuts no more of the text in any frame than
// a small budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/game_world_test.h"
#include "base/outbox.h"
#include "net/connection.h"
#include "play/picture_modes.h"
#include "session/session.h"
#include "voice/narrator.h"
#include "voice/speech_client.h"
#include "voice/speech_messages.h"
#include "voice_fixtures.h"

namespace {

using namespace y3d;

size_t characters(const std::string& text) {
  return (size_t)std::count_if(text.begin(), text.end(), [](char c) { return ((unsigned char)c & 0xC0) != 0x80; });
}

// What the world saw after a command: the sentences asked of it, in order,
// with their ids, and whether a line closed.
struct HEARD {
  std::string command;  // as the world received it
  bool commanded = false;
  std::vector<std::string> texts;
  std::vector<int> ids;
  size_t largest = 0;  // the largest request, in bytes
  bool closed = false;
};

void hear(WORLD_PEER& world, HEARD& heard) {
  for (std::string line; !(line = world_line(world, 2)).empty();) {
    json::VALUE v;
    if (!json::parse(line.data(), line.size(), v)) continue;
    if (std::string(v.text("event", "")) == "closed") heard.closed = true;
    if (std::string(v.text("kind", "")) != "text") continue;
    const std::string data = v.get("data").text_value;
    heard.commanded = heard.commanded || data == heard.command;
    json::VALUE m;
    if (!heard.commanded || !json::parse(data.data(), data.size(), m) || std::string(m.text("t", "")) != "tts")
      continue;
    heard.texts.push_back(m.text("text", ""));
    heard.ids.push_back((int)m.number("id", 0));
    heard.largest = std::max(heard.largest, data.size());
  }
}

class SpeechWorld : public GAME_WORLD_TEST {
 protected:
  void SetUp() override {
    GAME_WORLD_TEST::SetUp();
    reset_speech();
    set_tts_choice("", 0, 0);  // no pause: the sentences follow each other
  }
  void TearDown() override {
    stop_speech();
    GAME_WORLD_TEST::TearDown();
  }

  // A frame of the program: the session, the screens, then the speech.
  void frame() {
    ui->game_frame();
    tts_tick(ui->now);
  }

  bool enter() {
    set_voice_full(true);
    const std::string address = "ws://127.0.0.1:" + std::to_string(world.port) + "/play/ws?tts=brief";
    set_world(address.c_str(), "Wren");
    start_connecting("wren");
    for (int i = 0; i < 3000; i++) {
      frame();
      if (session_state() == 3 && tts_available()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return false;
  }

  // Frames until the world has been asked for count sentences; the most
  // text one frame cut.
  uint64_t read_until(HEARD& heard, size_t count) {
    uint64_t most = 0;
    for (int i = 0; i < 20000 && heard.texts.size() < count && !heard.closed; i++) {
      const uint64_t before = speech_bytes_cut();
      frame();
      most = std::max(most, speech_bytes_cut() - before);
      hear(world, heard);
    }
    return most;
  }
};

TEST_F(SpeechWorld, ASayLineOfTenMibIsReadInRequestsTheWorldTakes) {
  struct CASE {
    const char* command;
    const char* what;
  } cases[] = {{"long say", "numbered words without a full stop"}, {"go say", "\"Go. \" over and over"}};
  ASSERT_TRUE(enter()) << status_sentence();
  // The world's greeting is read first; a line that came while the narrator
  // still gathered it would be read with it.
  HEARD greeting;
  greeting.commanded = true;
  read_until(greeting, 1);
  ASSERT_EQ(greeting.texts.size(), 1u) << "the greeting is read as the world opens";
  for (const CASE& c : cases) {
    // What was read before (the rest of the greeting) ends here. A request
    // for its next sentence may still wait in the speech outbox; it goes
    // out now, before the command, so the world's log places it before.
    stop_speech();
    flush_speech_outbox();
    HEARD heard;
    heard.command = std::string("{\"t\":\"cmd\",\"text\":\"") + c.command + "\"}";
    send_command(c.command);
    const uint64_t most = read_until(heard, 16);
    ASSERT_GE(heard.texts.size(), 16u) << c.what << ": sentences are read one after the other";
    EXPECT_FALSE(heard.closed) << c.what;
    EXPECT_EQ(session_state(), 3) << c.what;
    EXPECT_EQ(net::line_state(), 2) << c.what;
    EXPECT_EQ(speech_notice(), "") << c.what << ": every sentence played";
    EXPECT_LT(most, 64u * 1024) << c.what << ": the most text one frame cut, of 10 MiB";
    EXPECT_LT(heard.largest, 2048u) << c.what;
    for (size_t i = 0; i < heard.texts.size(); i++) {
      EXPECT_LE(characters(heard.texts[i]), 240u) << c.what << ": sentence " << i;
      if (i > 0) {
        EXPECT_EQ(heard.ids[i], heard.ids[i - 1] + 1) << c.what << ": sentence " << i;
      }
    }
    if (std::string(c.command) == "go say") {
      for (const std::string& t : heard.texts) EXPECT_EQ(t, "Go.") << c.what;
    } else {
      // The words in order, each sentence as full as a request takes, cut
      // between words.
      std::string said;
      for (const std::string& t : heard.texts) said += (said.empty() ? "" : " ") + t;
      std::string want;
      for (int w = 0; want.size() < said.size(); w++) want += (want.empty() ? "word" : " word") + std::to_string(w);
      EXPECT_EQ(said, want) << c.what;
      for (size_t i = 0; i + 1 < heard.texts.size(); i++) EXPECT_GT(characters(heard.texts[i]), 230u) << c.what;
    }
    EXPECT_LE(voice_last_said().size(), 404u) << c.what << ": the Voice screen shows the line's start";
    EXPECT_EQ(voice_last_said().substr(0, 4), c.command[0] == 'g' ? "Go. " : "word") << c.what;
    stop_speech();
  }
}

}  // namespace
