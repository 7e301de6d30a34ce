// What changed between two syncs of the item list, as the events a screen
// reader hears: items gone (defunct, removed from their parent), items
// changed (name, description, value, text, enabled, selected, checked) and items
// added, in that order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "a11y/a11y_tree.h"

namespace y3d {

enum A11Y_EVENT_KIND : uint8_t {
  EVENT_STATE,     // Object.StateChanged, int 0
  EVENT_CHILDREN,  // Object.ChildrenChanged, the child's reference
  EVENT_PROPERTY,  // Object.PropertyChange, a text
  EVENT_TEXT,      // Object.TextChanged: offset, count and the characters
  EVENT_CARET,     // Object.TextCaretMoved: the offset
};

struct A11Y_EVENT {
  uint32_t object;  // the object the event is about
  A11Y_EVENT_KIND kind;
  const char* detail;
  int32_t detail1;
  int32_t detail2 = 0;
  uint32_t child;            // EVENT_CHILDREN
  const std::string* text;   // EVENT_PROPERTY: into the new list, or null for owned
  std::string owned;         // a display name made for the event
};

// Appends the events from old to fresh to out.
void diff_bridge_lists(const BRIDGE_LIST& old, const BRIDGE_LIST& fresh, std::vector<A11Y_EVENT>& out);

// What the diff added to live lists that old already showed, one piece a
// line, "" for nothing: the new lines a reader of live regions would read.
// A list that appears whole is not read out.
std::string live_additions(const BRIDGE_LIST& old, const BRIDGE_LIST& fresh, const std::vector<A11Y_EVENT>& diff);

}  // namespace y3d
