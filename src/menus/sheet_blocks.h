// The small blocks the character-sheet pages, the profile window and the
// play screen are built from: headings, notes, pill buttons, the gain chip,
// the ability card and the stat row. Each declares a few elements inside
// the innermost open one; a block that is a control is named by its label
// for assistive technology. Sizes are UI units; colours 0xRRGGBB. Where a
// block upper-cases, only a-z change.
#pragma once
#include <cstdint>

#include "ui/ui_frame.h"

namespace y3d {

// The sheet palette beyond the toolkit's own.
constexpr uint32_t SHEET_GREEN = 0x6FCF9C;
constexpr uint32_t SHEET_GREEN_MID = 0x4FBF8A;
constexpr uint32_t SHEET_GREEN_DEEP = 0x2F8E63;
constexpr uint32_t SHEET_GREEN_DARK = 0x2F6A4C;
constexpr uint32_t SHEET_LINE = 0x24402F;
constexpr uint32_t SHEET_GROUND = 0x06120C;
constexpr uint32_t SHEET_WARM = 0xF4D28A;
constexpr uint32_t SHEET_RED = 0xE0645A;

// A small upper-cased green heading, named by the text.
void sheet_heading(const char* text);
// Muted wrapping text.
void draw_note(const char* text);
// An outlined box with centred muted text, for a list with nothing in it.
void empty_note_box(const char* text);
// A warm outlined note, for points waiting to be placed.
void points_note(const char* text);

// A gold-outlined button with an upper-cased label; the caller tests the id.
void pill_button(UI_ID id, const char* label, bool whole_width, float size, float pad_x, float pad_y);
// The whole-width pill of action menus; true when clicked in the last frame.
bool small_pill_button(UI_ID id, const char* label);
// The fitted pill of page actions; true when clicked in the last frame.
bool large_pill_button(UI_ID id, const char* label);

// "▴ text" in green, or "▾ text" in red when the text starts with "-".
void gain_chip(const char* text);

// One known ability; dimmed draws every colour at half alpha.
void ability_card(const char* name, const char* description, const char* tag, bool dimmed);

// A small button under a part id of a row; square ones are round.
void stat_button(UI_ID part, const char* label, const char* hint, bool square);
// A label and value row under id; with buttons, "+" and "All" as the
// row's parts, which part_clicked_a and part_clicked_b read.
void stat_row(UI_ID id, const char* label, const char* value, const char* detail, bool buttons);

void sheet_panel_open(UI_ID id);
void sheet_panel_close();

}  // namespace y3d
