#include "launcher/doors.h"

// No door opens yet, so no door claims a message or needs anything.
namespace y3d {

bool on_door_message(const json::VALUE&) { return false; }
void on_rebirth_offer(const json::VALUE&) {}
void open_terms_door() {}
void close_doors() {}
bool door_is_open() { return false; }
bool needs_creator_info() { return false; }
void clear_door_requests() {}

}  // namespace y3d
