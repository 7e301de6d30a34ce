/*
 * Splits the bytes of the notices file into headings and paragraphs, kept in one list that a
 * window and a menu page both draw. Loading replaces the whole list, and until it has run both
 * show the fallback note.
 */
#include "menus/notices.h"

#include "ui/chrome.h"
#include "ui/widgets.h"

namespace y3d {
namespace {

std::vector<NOTICE>& list() {
  static auto* entries = new std::vector<NOTICE>();
  return *entries;
}

// True for an empty line as well, so the caller tests for that first.
bool all_equals_signs(const std::string& line) { return line.find_first_not_of('=') == std::string::npos; }

void close_block(std::vector<std::string>& lines) {
  if (lines.empty()) return;
  NOTICE n;
  // "Fonts" above "=====" becomes the heading "Fonts"; other blocks have their lines joined by
  // blanks.
  if (lines.size() >= 2 && !lines[1].empty() && all_equals_signs(lines[1])) {
    n.heading = true;
    n.text = lines[0];
  } else {
    for (size_t i = 0; i < lines.size(); i++) {
      if (i) n.text += ' ';
      n.text += lines[i];
    }
  }
  list().push_back(std::move(n));
  lines.clear();
}

void entries() {
  if (list().empty()) {
    note_text("This program came without its file of notices.");
    return;
  }
  for (const NOTICE& n : list()) {
    if (n.heading)
      group_heading(n.text.c_str());
    else
      paragraph(n.text.c_str());
  }
}

}  // namespace

void load_notices(const uint8_t* bytes, size_t length) {
  list().clear();
  if (!bytes) return;
  const size_t n = length < NOTICES_READ_MOST ? length : NOTICES_READ_MOST;
  std::vector<std::string> block;
  std::string line;
  // Runs one step past the last byte so that a final line without a newline is finished too.
  for (size_t i = 0; i <= n; i++) {
    if (i < n && bytes[i] == '\r') continue;
    if (i < n && bytes[i] != '\n') {
      line += (char)bytes[i];
      continue;
    }
    const size_t end = line.find_last_not_of(" \t");
    // A line of only blanks becomes empty here and so ends the block.
    line.erase(end == std::string::npos ? 0 : end + 1);
    if (line.empty())
      close_block(block);
    else
      block.push_back(std::move(line));
    line.clear();
  }
  // The last block may have no empty line after it.
  close_block(block);
}

bool notices_present() { return !list().empty(); }

const std::vector<NOTICE>& notices() { return list(); }

void notices_screen(UI_ID window_id) {
  window_open(window_id, "Other people's work", 620, 0);
  entries();
  window_close();
}

void notices_page(UI_ID page_id, UI_ID back_id) {
  back_page_open(page_id, "Other people's work", back_id);
  entries();
  back_page_close();
}

}  // namespace y3d
