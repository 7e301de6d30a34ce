// The outbox leaves through the line once it is open.
#pragma once

namespace y3d {

// Sends every queued text in order while the line is open; keeps them otherwise.
void flush_outbox();

}  // namespace y3d
