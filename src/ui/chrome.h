// The shared frames screens are built in: the full-view screen over a
// dimmed backdrop with its panes, the framed card, the titled window, the
// page with a back button, the round close button, and the scroll bar of
// every scrolling frame. Open and close calls pair up within one frame;
// clicks are read by the caller with ui_clicked on the ids it gave (or on
// window_close_id of a titled window), usually with ui_escape_pressed.
// Sizes are UI units.
#pragma once
#include "ui/ui_frame.h"

namespace y3d {

// A part of an element: (id XOR salt) x 16777619, never 0.
UI_ID ui_part_id(UI_ID id, uint32_t salt);
// The body of a titled window or of a back page.
UI_ID ui_id_part(UI_ID id);
// The close button of the titled window id.
UI_ID window_close_id(UI_ID id);

// A screen window of at most width x height (the view less 28 units; all
// of it on a narrow view), centred over a dimmed backdrop; its panes stand
// side by side, or stacked on a narrow view. A reader hears it by name: it
// shows no title, so the words the game already uses for it.
void screen_open(UI_ID id, float width, float height, const char* name = nullptr);
// Adds the close button under close_id and closes the screen.
void screen_close(UI_ID close_id);
// A column of the screen, fraction of its content width; on a narrow view
// it takes the whole width, and grows in height when asked.
void pane_open(bool grow_when_narrow, float fraction);
void pane_close();

// A framed card growing across its pane; a scrolling card gets a scroll bar.
// The name is what a reader hears it as: what it shows.
void card_open(UI_ID id, bool grow_height, bool scrolls, float gap, const char* name = nullptr);
void card_close();

// A titled window centred in the view, fitting its content up to height
// (0: up to the view), with a scrolling body left open for the content.
void window_open(UI_ID id, const char* title, float width, float height);
// The same without a close button, for a window that nothing closes.
void window_open_without_close(UI_ID id, const char* title, float width, float height);
// A titled window of width x height (all the view less 28 units at most)
// whatever it holds, so it keeps its place as its pages change. Nothing in
// it scrolls but what the caller opens with scroll_body_open: tabs and a
// footer declared beside it stay put. Closed with window_close.
void fixed_window_open(UI_ID id, const char* title, float width, float height);
void window_close();

// A column under id taking the room its parent leaves, scrolling, with its
// scroll bar; closed with scroll_body_close.
void scroll_body_open(UI_ID id, float gap);
void scroll_body_close();

// A page filling its pane: the title in capitals, a "‹ Back" button under
// back_id, and a scrolling body left open for the content.
void back_page_open(UI_ID id, const char* title, UI_ID back_id);
void back_page_close();
// The width the open page's body gives its children.
float back_page_width();

// The round close button at the top-right corner of the element it is
// declared in, with its hint after a rest of the pointer.
void close_button(UI_ID id);
// The scroll bar of the scrolling element id, declared as its last child;
// nothing while it cannot scroll or has not been drawn yet.
void scroll_bar(UI_ID id);

}  // namespace y3d
