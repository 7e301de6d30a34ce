// World descriptions written in the tests, read as a reply would be.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "livemap/world_map.h"

inline void read_description(const std::string& text) {
  y3d::json::VALUE v;
  ASSERT_TRUE(y3d::json::parse(text.data(), text.size(), v)) << text;
  y3d::read_world_map(v);
}
