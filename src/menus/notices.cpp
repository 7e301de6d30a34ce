#include "menus/notices.h"

#include "ui/chrome.h"

// The notices are not read yet: there are none to show.
namespace y3d {

void load_notices(const uint8_t*, size_t) {}
bool notices_present() { return false; }

void notices_page(UI_ID page_id, UI_ID back_id) {
  back_page_open(page_id, "Other people's work", back_id);
  back_page_close();
}

}  // namespace y3d
