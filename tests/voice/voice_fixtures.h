// What the voice tests share: reading messages and making tiny WAV bodies.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/outbox.h"
#include "voice/speech_client.h"

namespace y3d::test {

inline json::VALUE parse(const std::string& text) {
  json::VALUE v;
  EXPECT_TRUE(json::parse(text.data(), text.size(), v)) << text;
  return v;
}

// A PCM (format 1) or float (3) WAV around the given sample bytes.
inline std::vector<uint8_t> make_wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                                     const void* samples, uint32_t bytes) {
  std::vector<uint8_t> w(44 + (size_t)bytes, 0);
  auto put32 = [&](size_t at, uint32_t x) { std::memcpy(&w[at], &x, 4); };
  auto put16 = [&](size_t at, uint16_t x) { std::memcpy(&w[at], &x, 2); };
  uint16_t frame = (uint16_t)(channels * bits / 8);
  std::memcpy(&w[0], "RIFF", 4);
  put32(4, (uint32_t)w.size() - 8);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, format);
  put16(22, channels);
  put32(24, rate);
  put32(28, rate * frame);
  put16(32, frame);
  put16(34, bits);
  std::memcpy(&w[36], "data", 4);
  put32(40, bytes);
  if (bytes) std::memcpy(&w[44], samples, bytes);
  return w;
}

// The texts of the sentence requests sent since the last call, joined.
inline std::string answered() {
  std::string all, m;
  while (take_tts_message(m)) {
    json::VALUE v = parse(m);
    if (std::string(v.text("t", "")) == "tts") all += (all.empty() ? "" : " ") + std::string(v.text("text", ""));
  }
  return all;
}

// Everything the outbox holds, taken.
inline std::vector<std::string> outbox() {
  std::vector<std::string> out;
  for (std::string m; pop_outbox(m);) out.push_back(m);
  return out;
}

}  // namespace y3d::test
