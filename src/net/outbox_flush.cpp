/*
 * Pops queued texts into net::send_line until none remain, after one line state check.
 */
#include "net/outbox_flush.h"

#include "base/outbox.h"
#include "net/connection.h"

#include <string>

namespace y3d {

void flush_outbox() {
  if (net::line_state() != 2) return;
  std::string text;
  while (pop_outbox(text)) net::send_line(text.data(), text.size(), true);
}

}  // namespace y3d
