// Where the configuration and data files are, and whole-file reads and writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace y3d {

// The configuration folder, "/" and name; empty when there is none. Makes
// the folders (mode 0700) as a side effect.
std::string config_path(const char* name);
// The executable's folder followed by name.
std::string data_path(const char* name);
bool read_text_file(const std::string& path, std::string& out);
bool read_binary_file(const char* name, std::vector<uint8_t>& out);
bool read_pack_bytes(FILE* file, uint64_t offset, void* buffer, uint64_t length);
// Replaces path as a whole: the bytes go to a temporary file in the same
// folder that is renamed over it, so a crash or a full disk leaves the old
// file intact. False (and the old file untouched) when any step fails.
bool write_file_replacing(const std::string& path, const std::string& bytes);
// A new empty file at path, open for writing (close-on-exec), or -1. What
// lay there before, a leftover file or a link, is removed first, never what
// a link points to.
int create_fresh_file(const std::string& path, unsigned mode);
// Writes all length bytes, going on after interruptions; false on any
// failure.
bool write_all(int fd, const void* data, size_t length);

}  // namespace y3d
