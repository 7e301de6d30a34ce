#include "menus/menu_pages.h"

#include "menus/menu_windows.h"
#include "menus/notices.h"
#include "ui/chrome.h"
#include "ui/ui_frame.h"

// The pages' contents are not built yet: each is its titled back page.
namespace y3d {
namespace {

void empty_page(const char* id, const char* title) {
  back_page_open(ui_id(id), title, ui_id("page_back"));
  back_page_close();
}

}  // namespace

void draw_menu_page() {
  const int page = menu_state().page;
  screen_open(ui_id("game_menu"), 1240, 820);
  pane_open(true, 2.0f / 3.0f);
  if (page == 1)
    empty_page("items", "Items");
  else if (page == 2)
    empty_page("equipment", "Equipment");
  else if (page == 3)
    empty_page("stats", "Skills & stats");
  else if (page == 5)
    notices_page(ui_id("notices"), ui_id("page_back"));
  else
    empty_page("hires", "Hired help");
  pane_close();
  if (!ui_narrow()) {
    pane_open(true, 1.0f / 3.0f);
    draw_menu_lines();
    draw_menu_foot();
    pane_close();
  }
  screen_close(ui_id("menu_close"));
}

}  // namespace y3d
