/*
 * Checks the client's half of the WebSocket protocol on bytes in memory, with no socket: address
 * text becomes a WS_ADDRESS, that and a key become the request, and the answer's head is held
 * against the same key. After the head, bytes become frames and frames become messages.
 * read_ws_frame gives 1 for a frame taken, 0 when more bytes are needed and -1 for a refusal; a
 * taken frame moves the buffer's start and leaves later bytes for the next call. WS_ASSEMBLY
 * carries a message from frame to frame, so the order of calls matters there, and
 * finish_ws_message comes after each completed message.
 */
#include "net/websocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace y3d::net;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A server frame as the world sends it: unmasked unless a key is given.
std::vector<uint8_t> server_frame(int first_byte, const std::vector<uint8_t>& payload, int length_form = 0,
                                  const uint8_t* mask = nullptr) {
  // The first byte goes out as given: 0x80 is the fin bit, 0x70 the reserved bits and the low four
  // bits the opcode. Callers can thus build frames a reader has to refuse.
  std::vector<uint8_t> out{static_cast<uint8_t>(first_byte)};
  uint8_t mask_bit = mask ? 0x80 : 0;
  size_t n = payload.size();
  // Zero picks the shortest form, and 7, 16 or 64 forces one: five bytes in form 16 go out as 126,
  // 0, 5. Form 7 must not be forced above 125 bytes, where the length would collide with the
  // markers 126 and 127 or the mask bit.
  int form = length_form ? length_form : (n <= 125 ? 7 : n <= 65535 ? 16 : 64);
  if (form == 7) {
    out.push_back(static_cast<uint8_t>(mask_bit | n));
  } else if (form == 16) {
    out.push_back(mask_bit | 126);
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  } else {
    out.push_back(mask_bit | 127);
    // Highest byte first, so 65536 becomes 0 0 0 0 0 1 0 0. The widening to 64 bits keeps a shift
    // by 56 defined where size_t has only 32.
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(uint64_t(n) >> (8 * i)));
  }
  if (mask) out.insert(out.end(), mask, mask + 4);
  for (size_t i = 0; i < n; ++i) out.push_back(mask ? payload[i] ^ mask[i & 3] : payload[i]);
  return out;
}

// Since 7 is odd, the values repeat only after 256 bytes (3, 10, 17 and on), so a payload shifted
// by a few bytes or unmasked with the wrong key byte does not compare equal.
std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

}  // namespace

TEST(WsAddress, ParsesAndRefuses) {
  struct CASE {
    const char* text;
    bool valid;
    bool tls;
    const char* host;
    int port;
    const char* path;
  };
  // Without a port the scheme decides, 443 or 80, and a bare query gets a "/" in front. Only a
  // port's leading digits count, so "81junk" is 81, but no digits, 0 or more than 65535 refuse the
  // address. Blanks and control characters are refused because the path goes into the request
  // line, where a line break would begin a header of its own.
  const CASE cases[] = {
      {"wss://world.example", true, true, "world.example", 443, "/"},
      {"ws://world.example", true, false, "world.example", 80, "/"},
      {"ws://h:8080?x=1", true, false, "h", 8080, "/?x=1"},
      {"wss://h:9000/game/ws?a=b", true, true, "h", 9000, "/game/ws?a=b"},
      {"ws://h:81junk/p", true, false, "h", 81, "/p"},
      {"ws://h:65535", true, false, "h", 65535, "/"},
      {"ws://h:0", false, false, "", 0, ""},
      {"ws://h:70000", false, false, "", 0, ""},
      {"ws://h:", false, false, "", 0, ""},
      {"ws://h:99999999999999999999/", false, false, "", 0, ""},
      {"ws:///path", false, false, "", 0, ""},
      {"ws://", false, false, "", 0, ""},
      {"http://h/", false, false, "", 0, ""},
      {"WSS://h/", false, false, "", 0, ""},
      {"", false, false, "", 0, ""},
      {"ws://h/a b", false, false, "", 0, ""},
      {"ws://h/a\r\nX-Evil: 1", false, false, "", 0, ""},
      {"ws://h\tx/", false, false, "", 0, ""},
  };
  for (const CASE& c : cases) {
    WS_ADDRESS a;
    ASSERT_EQ(parse_ws_address(c.text, a), c.valid) << c.text;
    // The host, port and path of a refused case are fillers; what a refusal leaves in the address
    // is not checked.
    if (!c.valid) continue;
    EXPECT_EQ(a.tls, c.tls) << c.text;
    EXPECT_STREQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_STREQ(a.path, c.path) << c.text;
  }
  WS_ADDRESS a;
  EXPECT_FALSE(parse_ws_address(nullptr, a));
}

TEST(WsAddress, LengthLimits) {
  WS_ADDRESS a;
  // A host has room for 255 characters. One more refuses the address instead of cutting it short,
  // which would name another host.
  EXPECT_TRUE(parse_ws_address(("ws://" + std::string(255, 'h')).c_str(), a));
  EXPECT_FALSE(parse_ws_address(("ws://" + std::string(256, 'h')).c_str(), a));
  // The path counts the "/" put in front of a bare query.
  EXPECT_TRUE(parse_ws_address(("ws://h/" + std::string(1022, 'p')).c_str(), a));
  EXPECT_EQ(std::strlen(a.path), 1023u);
  EXPECT_FALSE(parse_ws_address(("ws://h/" + std::string(1023, 'p')).c_str(), a));
  // Here "/?" and 1021 characters make the same 1023 as above, though the text given is one
  // character shorter.
  EXPECT_TRUE(parse_ws_address(("ws://h?" + std::string(1021, 'q')).c_str(), a));
  EXPECT_FALSE(parse_ws_address(("ws://h?" + std::string(1022, 'q')).c_str(), a));
}

TEST(WsHandshake, RequestBytes) {
  struct CASE {
    const char* address;
    const char* host_line;
    const char* get_line;
  };
  // The port is left out of the Host line only when it is the scheme's own: 443 goes unsaid with
  // wss but is written with ws, and 80 is written with wss.
  const CASE cases[] = {
      {"ws://w.example:8080/play?x=1", "Host: w.example:8080", "GET /play?x=1 HTTP/1.1"},
      {"wss://w.example:443/", "Host: w.example", "GET / HTTP/1.1"},
      {"ws://w.example:443", "Host: w.example:443", "GET / HTTP/1.1"},
      {"wss://w.example:80", "Host: w.example:80", "GET / HTTP/1.1"},
      {"ws://w.example", "Host: w.example", "GET / HTTP/1.1"},
  };
  for (const CASE& c : cases) {
    WS_ADDRESS a;
    ASSERT_TRUE(parse_ws_address(c.address, a));
    // The whole request is compared, so the order of the headers and the closing blank line are
    // fixed too. The caller passes the key in, which keeps the bytes the same from run to run.
    std::string expected = std::string(c.get_line) + "\r\n" + c.host_line +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\nUser-Agent: Yorvane\r\n\r\n";
    EXPECT_EQ(ws_request(a, "dGhlIHNhbXBsZSBub25jZQ=="), expected) << c.address;
  }
}

TEST(WsHandshake, Sha1Base64AndAccept) {
  struct CASE {
    std::string input;
    const char* sha1_base64;
  };
  // Base64 of the FIPS 180 test digests.
  const CASE cases[] = {
      {"", "2jmj7l5rSw0yVb/vlWAYkK/YBwk="},
      {"abc", "qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "hJg+RBw70m66rkqh+VEp5eVGcPE="},
      {std::string(1000000, 'a'), "NKqXPNTE2qT2Husr260nMWU0AW8="},
  };
  for (const CASE& c : cases) {
    uint8_t digest[20];
    sha1(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(), digest);
    EXPECT_EQ(base64(digest, 20), c.sha1_base64) << c.input.size();
  }
  // Lengths 0 to 6 meet each remainder of three at least twice: one byte left over ends in "==",
  // two in "=", none in no padding.
  const char* vectors[][2] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto& v : vectors)
    EXPECT_EQ(base64(reinterpret_cast<const uint8_t*>(v[0]), std::strlen(v[0])), v[1]);
  EXPECT_EQ(ws_accept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  std::string key = make_ws_key();
  // The protocol asks for a 16-byte key, and base64 turns 16 bytes into 6 groups of 4 characters,
  // padding included.
  EXPECT_EQ(key.size(), 24u);
  EXPECT_NE(key, make_ws_key());
}

// Lengths around a block's end are where padding goes wrong; digests from
// an independent implementation.
TEST(WsHandshake, Sha1PaddingEdges) {
  // Padding needs at least 9 bytes, a marker and an 8-byte length. So 55 bytes still fit one block
  // of 64 and 56 need a second; likewise 119 fill two blocks exactly and 120 need a third.
  const char* digests[][2] = {
      {"55", "wci73CJ5bijA4VFj0giZtlYh1lo="},
      {"56", "wtszD2CDhUyZ1LW/tujynyAb5pk="},
      {"64", "AJi6gktcFkJ716ESKlpEKiXsZE0="},
      {"119", "7pcQZaqgF+BjKoymx3uzv4sd/FY="},
      {"120", "80wUiDhTRqVXCboFbd0IKA3UxtY="},
  };
  for (auto& d : digests) {
    std::string input(std::atoi(d[0]), 'a');
    uint8_t digest[20];
    sha1(reinterpret_cast<const uint8_t*>(input.data()), input.size(), digest);
    EXPECT_EQ(base64(digest, 20), d[1]) << d[0];
  }
}

TEST(WsHandshake, AnswerCheck) {
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  const std::string accept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";
  const std::string up = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
  struct CASE {
    std::string head;
    bool accepted;
  };
  // Header names match in any case and blanks around the value are dropped, but a blank before the
  // colon spoils the name. The value itself is compared with case, since base64 letters differ by
  // it. A right value after a wrong one does not rescue the answer, and the Upgrade and Connection
  // lines are not asked for, as the second case shows.
  const CASE cases[] = {
      {"HTTP/1.1 101 Switching Protocols\r\n" + up + "Sec-WebSocket-Accept: " + accept + "\r\n", true},
      {"HTTP/1.1 101 Switching Protocols\r\nsec-websocket-accept:    " + accept + "   \r\n", true},
      {"HTTP/1.1 101 OK\r\nSEC-WEBSOCKET-ACCEPT:" + accept + "\r\n", true},
      {"HTTP/1.1 101 OK\r\nSec-WebSocket-Accept : " + accept + "\r\n", false},
      {"HTTP/1.1 101 OK\r\n" + up, false},
      {"HTTP/1.1 200 OK\r\nSec-WebSocket-Accept: " + accept + "\r\n", false},
      {"HTTP/1.1 400 Bad Request\r\nSec-WebSocket-Accept: " + accept + "\r\n", false},
      {"HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: " + std::string("S3PPLMBITXAQ9KYGZZHZRBK+XOO=") + "\r\n", false},
      {"HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: x\r\nSec-WebSocket-Accept: " + accept + "\r\n", false},
      {"XTTP/1.1 101 OK\r\nSec-WebSocket-Accept: " + accept + "\r\n", false},
      {"HTTP/1.1\r\n", false},
      {"HTTP/1.1 10", false},
      {"", false},
  };
  for (const CASE& c : cases) EXPECT_EQ(check_ws_response(c.head, key), c.accepted) << c.head;
}

TEST(WsHandshake, HeadEndLeavesFrameBytes) {
  WS_BUFFER in;
  in.bytes = bytes_of("HTTP/1.1 101 OK\r\nA: b\r\n\r\n\x81\x02hi");
  long end = find_ws_head_end(in);
  // The status line takes 17 bytes and the header 6, so 23 lies after the last header's line break
  // and before the two bytes of the blank line.
  ASSERT_EQ(end, 23);
  EXPECT_EQ(std::string(in.bytes.begin(), in.bytes.begin() + end), "HTTP/1.1 101 OK\r\nA: b\r\n");
  // Stepping over the blank line puts the start on the first frame byte. A frame that arrived
  // together with the head is read from here and not lost.
  in.start = static_cast<size_t>(end) + 2;
  WS_FRAME frame;
  ASSERT_EQ(read_ws_frame(in, frame), 1);
  EXPECT_EQ(std::string(frame.payload.begin(), frame.payload.end()), "hi");
  WS_BUFFER partial;
  partial.bytes = bytes_of("HTTP/1.1 101 OK\r\n\r");
  // One byte short of the blank line is not an end yet; -1 here means the head is incomplete, not
  // refused.
  EXPECT_EQ(find_ws_head_end(partial), -1);
}

TEST(WsFrames, EncoderMasksEveryFrame) {
  // The lengths sit on both sides of each change of form: 125 and 126, then 65535 and 65536.
  for (size_t n : {size_t(0), size_t(1), size_t(125), size_t(126), size_t(65535), size_t(65536), size_t(70000)}) {
    std::vector<uint8_t> payload = pattern(n);
    std::vector<uint8_t> out;
    write_ws_frame(out, 1, payload.data(), n);
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1] & 0x80, 0x80) << "mask bit, length " << n;
    size_t header = n <= 125 ? 2 : n <= 65535 ? 4 : 10;
    uint64_t declared = out[1] & 0x7f;
    if (header == 4) declared = (uint64_t(out[2]) << 8) | out[3];
    if (header == 10) {
      declared = 0;
      for (int i = 0; i < 8; ++i) declared = (declared << 8) | out[2 + i];
    }
    EXPECT_EQ(declared, n);
    // Four key bytes stand between the header and the payload, so an empty payload still makes a
    // frame of 6 bytes.
    ASSERT_EQ(out.size(), header + 4 + n);
    const uint8_t* mask = out.data() + header;
    // Short payloads are left out because a random key can leave them unchanged by chance: a
    // single byte stays the same whenever its key byte is 0. Beyond 8 bytes that takes a key of
    // four zeros.
    bool all_same = n > 8;
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(out[header + 4 + i] ^ mask[i & 3], payload[i]);
      all_same = all_same && out[header + 4 + i] == payload[i];
    }
    EXPECT_FALSE(all_same) << "payload went out unmasked, length " << n;
    // The decoder takes client frames too (the masked form).
    WS_BUFFER in;
    in.bytes = out;
    WS_FRAME frame;
    ASSERT_EQ(read_ws_frame(in, frame), 1);
    EXPECT_EQ(frame.payload, payload);
  }
  std::vector<uint8_t> a, b;
  write_ws_frame(a, 2, "x", 1);
  write_ws_frame(b, 2, "x", 1);
  EXPECT_EQ(a[0], 0x82);
  // With a one-byte payload the header is 2 bytes, so bytes 2 to 5 are the key.
  EXPECT_NE(std::vector<uint8_t>(a.begin() + 2, a.begin() + 6), std::vector<uint8_t>(b.begin() + 2, b.begin() + 6))
      << "every frame takes a new key";
}

TEST(WsFrames, LengthFormsWholeAndByteByByte) {
  struct CASE {
    size_t length;
    int form;
  };
  // The last two cases use a longer form than their length needs, and the reader takes them all
  // the same.
  const CASE cases[] = {{0, 7}, {125, 7}, {126, 16}, {65535, 16}, {65536, 64}, {5, 16}, {7, 64}};
  const uint8_t mask[4] = {0xA1, 0x02, 0xFF, 0x40};
  for (const CASE& c : cases) {
    for (const uint8_t* m : {static_cast<const uint8_t*>(nullptr), mask}) {
      std::vector<uint8_t> payload = pattern(c.length);
      std::vector<uint8_t> wire = server_frame(0x82, payload, c.form, m);
      wire.push_back(0x89);  // the start of a following frame stays put
      WS_BUFFER whole;
      whole.bytes = wire;
      WS_FRAME frame;
      ASSERT_EQ(read_ws_frame(whole, frame), 1) << c.length;
      EXPECT_EQ(frame.opcode, 2);
      EXPECT_TRUE(frame.fin);
      EXPECT_EQ(frame.payload, payload);
      EXPECT_EQ(whole.bytes.size() - whole.start, 1u);

      // The same bytes arriving one at a time: each call before the last payload byte must give 0
      // and leave the buffer fit to be read again from the frame's start.
      WS_BUFFER dribble;
      size_t taken_at = 0;
      for (size_t i = 0; i < wire.size(); ++i) {
        dribble.bytes.push_back(wire[i]);
        int r = read_ws_frame(dribble, frame);
        ASSERT_GE(r, 0);
        if (r == 1) {
          taken_at = i + 1;
          break;
        }
      }
      // The wire ends with one byte of the next frame, so a complete frame is taken one byte
      // before the end and that last byte is never fed in.
      EXPECT_EQ(taken_at, wire.size() - 1) << "taken exactly when complete, length " << c.length;
      EXPECT_EQ(frame.payload, payload);
    }
  }
}

TEST(WsFrames, Refusals) {
  WS_FRAME frame;
  // 16 MiB is the largest frame: its header alone waits for the payload.
  std::vector<uint8_t> head = {0x82, 127, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x00};
  WS_BUFFER at_limit;
  at_limit.bytes = head;
  EXPECT_EQ(read_ws_frame(at_limit, frame), 0);
  // The start stays put while the payload is missing, so the next call reads the header again.
  EXPECT_EQ(at_limit.start, 0u);
  // The length rises from 16777216 to 16777217, and the header alone is enough to refuse it.
  head[9] = 0x01;
  WS_BUFFER over;
  over.bytes = head;
  EXPECT_EQ(read_ws_frame(over, frame), -1);
  // Added to its 10-byte header in 64 bits, this length would wrap round to 9, so it has to be
  // refused before any such sum is trusted.
  std::vector<uint8_t> huge = {0x82, 127, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  WS_BUFFER wild;
  wild.bytes = huge;
  EXPECT_EQ(read_ws_frame(wild, frame), -1);
  // The reserved bits have a meaning only under an extension both sides agreed on, and the request
  // offers none.
  for (int rsv : {0x10, 0x20, 0x40}) {
    WS_BUFFER in;
    in.bytes = server_frame(0x81 | rsv, bytes_of("x"));
    EXPECT_EQ(read_ws_frame(in, frame), -1) << rsv;
  }
  WS_BUFFER one;
  one.bytes = {0x81};
  EXPECT_EQ(read_ws_frame(one, frame), 0);
  // A control frame carries at most 125 bytes; a longer one is refused on
  // its second byte, before a byte of its payload is waited for.
  for (uint8_t first : {0x88, 0x89, 0x8A, 0x09}) {
    for (uint8_t length : {126, 127}) {
      WS_BUFFER control;
      control.bytes = {first, length};
      EXPECT_EQ(read_ws_frame(control, frame), -1) << int(first) << " " << int(length);
    }
    WS_BUFFER largest;
    // The first byte 0x09 is a ping without the fin bit; the reader takes it as well, so it does
    // not judge fin on control frames.
    largest.bytes = server_frame(first, pattern(125));
    ASSERT_EQ(read_ws_frame(largest, frame), 1) << int(first);
    EXPECT_EQ(frame.payload.size(), 125u);
  }
}

TEST(WsMessages, FramesToMessages) {
  // One assembly and one reply buffer serve all the steps below, so each step starts from what the
  // one before it left.
  std::vector<uint8_t> replies;
  WS_ASSEMBLY assembly;
  auto apply = [&](int opcode, bool fin, const std::string& payload) {
    WS_FRAME frame;
    frame.opcode = opcode;
    frame.fin = fin;
    frame.payload = bytes_of(payload);
    return apply_ws_frame(assembly, frame, replies);
  };
  auto reply_payload = [&](int expected_opcode) {
    WS_BUFFER in;
    in.bytes = replies;
    // Emptied after every look, so the next check sees only the reply its own frame caused.
    replies.clear();
    WS_FRAME frame;
    EXPECT_EQ(read_ws_frame(in, frame), 1);
    EXPECT_EQ(frame.opcode, expected_opcode);
    EXPECT_EQ(in.bytes.size(), in.start) << "one reply frame";
    return std::string(frame.payload.begin(), frame.payload.end());
  };

  // Fragments with a ping between them: the ping is answered, the message whole.
  EXPECT_EQ(apply(1, false, "Hel"), WS_STEP_NOTHING);
  EXPECT_EQ(apply(9, true, "are you there"), WS_STEP_REPLY);
  EXPECT_EQ(reply_payload(10), "are you there");
  EXPECT_EQ(apply(10, true, "stray pong"), WS_STEP_NOTHING);
  EXPECT_EQ(apply(0, false, "lo "), WS_STEP_NOTHING);
  EXPECT_EQ(apply(0, true, "world"), WS_STEP_MESSAGE);
  // The kind comes from the first fragment, as continuations carry opcode 0. It is not the opcode
  // itself: text gives 1 and binary gives 0.
  EXPECT_EQ(assembly.kind, 1);
  EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), "Hello world");
  finish_ws_message(assembly);

  // A new data frame drops the message under way.
  EXPECT_EQ(apply(1, false, "lost"), WS_STEP_NOTHING);
  EXPECT_EQ(apply(2, true, "\x01\x02"), WS_STEP_MESSAGE);
  EXPECT_EQ(assembly.kind, 0);
  EXPECT_EQ(assembly.bytes, bytes_of("\x01\x02"));
  finish_ws_message(assembly);

  // A continuation with nothing under way and every reserved opcode break the line.
  EXPECT_EQ(apply(0, true, "x"), WS_STEP_BROKEN);
  // 3 to 7 are the unassigned data opcodes and 11 to 15 the unassigned control ones.
  for (int opcode : {3, 4, 5, 6, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(apply(opcode, true, ""), WS_STEP_BROKEN) << opcode;

  // Close: the status code goes back, a one-byte payload gets an empty close.
  EXPECT_EQ(apply(8, true, std::string("\x03\xE9going away", 12)), WS_STEP_CLOSED);
  EXPECT_EQ(reply_payload(8), "\x03\xE9");
  EXPECT_EQ(apply(8, true, "\x03"), WS_STEP_CLOSED);
  EXPECT_EQ(reply_payload(8), "");
  EXPECT_EQ(apply(8, true, ""), WS_STEP_CLOSED);
  EXPECT_EQ(reply_payload(8), "");
}

// A hostile world that never ends a message must not be able to grow it
// past the largest frame.
TEST(WsMessages, AssembledMessageIsBounded) {
  std::vector<uint8_t> replies;
  WS_ASSEMBLY assembly;
  WS_FRAME frame;
  frame.opcode = 1;
  // The frame's fin is left as it starts out, which is unset: a finished frame would give a
  // message here and not WS_STEP_NOTHING.
  frame.payload.assign(WS_MAX_PAYLOAD - 10, 'a');
  EXPECT_EQ(apply_ws_frame(assembly, frame, replies), WS_STEP_NOTHING);
  frame.opcode = 0;
  frame.payload.assign(10, 'b');
  EXPECT_EQ(apply_ws_frame(assembly, frame, replies), WS_STEP_NOTHING);
  EXPECT_EQ(assembly.bytes.size(), WS_MAX_PAYLOAD);
  // One byte is far below the limit for a single frame, so only the running total kept with the
  // assembly can stop it.
  frame.payload.assign(1, 'c');
  EXPECT_EQ(apply_ws_frame(assembly, frame, replies), WS_STEP_BROKEN);
  // The break is told by the result alone; no close frame is queued for the other side.
  EXPECT_TRUE(replies.empty());
}
