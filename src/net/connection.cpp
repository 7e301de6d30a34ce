#include "net/connection.h"

// No line can be opened yet: the line stays closed and sends nothing.
namespace y3d::net {

void open_line(const char*) {}
void close_line() {}
bool send_line(const void*, size_t, bool) { return false; }
bool receive_line(LINE_MESSAGE&) { return false; }
LINE_STATE line_state() { return 0; }
const char* line_error() { return ""; }

}  // namespace y3d::net
