// The entry doors (terms, rebirth, password reset) as the session sees them.
#pragma once

#include "base/json.h"

namespace y3d {

// True when a door took the message.
bool on_door_message(const json::VALUE& message);
void on_rebirth_offer(const json::VALUE& message);
void open_terms_door();
void close_doors();
bool door_is_open();
bool needs_creator_info();
void clear_door_requests();

}  // namespace y3d
