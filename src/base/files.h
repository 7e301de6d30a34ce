// Where the configuration and data files are, and whole-file reads and writes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace y3d {

// The configuration folder, "/" and name; empty when there is none. Makes
// every missing folder of its path (mode 0700) as a side effect; one that
// cannot be made is said once on standard error and gives an empty path.
std::string config_path(const char* name);
// Replaces the file name of the configuration folder whole
// (write_file_replacing); a failure is said once on standard error.
bool write_config_file(const char* name, const std::string& bytes);
// Says once, for a file of the configuration folder that could not be
// written, that the folder cannot be written; errno must still tell why.
void report_config_unwritable(const std::string& path);
// The executable's folder followed by name.
std::string data_path(const char* name);

// Why a file was not read. Only regular files are read: a folder, a pipe or
// a device (a link to /dev/zero) would crash, block or never end.
enum FILE_FAULT {
  FILE_READ,
  FILE_MISSING,
  FILE_EMPTY,
  FILE_NOT_REGULAR,
  FILE_TOO_LARGE,
  FILE_UNREADABLE,  // errno tells why
  FILE_UNUSABLE,    // read, but its reader refused what it holds
};

// What a reader does with a file over its limit: refuses it, or reads only
// the limit's worth from its start (for formats that ignore what follows).
enum OVER_LIMIT { REFUSE_LARGER, READ_START };

// The regular file at path, at most `most` bytes of it. Never waits on a
// pipe, and never reads more than most + 1 bytes whatever the file's size
// says, so a sparse or growing file costs no more than its limit. out is
// replaced only when the answer is FILE_READ (an empty file reads too).
FILE_FAULT read_file_bytes(const std::string& path, uint64_t most, OVER_LIMIT over, std::vector<uint8_t>& out);
// The same for a text.
FILE_FAULT read_text_file(const std::string& path, uint64_t most, std::string& out, OVER_LIMIT over = REFUSE_LARGER);
// The data file name beside the program, as above; an empty one is
// FILE_EMPTY and leaves out as it was.
FILE_FAULT read_binary_file(const char* name, uint64_t most, OVER_LIMIT over, std::vector<uint8_t>& out);
// The regular file at path open for reading, for files read piecemeal;
// null otherwise, with fault set.
FILE* open_regular_file(const std::string& path, FILE_FAULT& fault);
bool read_pack_bytes(FILE* file, uint64_t offset, void* buffer, uint64_t length);
// One line on standard error naming the file, what is wrong with it and
// what the program does instead (nothing for FILE_READ). most is the limit
// it was read with; for FILE_UNREADABLE, errno must still be the reader's.
void report_file_fault(const std::string& path, FILE_FAULT fault, uint64_t most, const char* instead);
// Replaces path as a whole: the bytes go to a temporary file in the same
// folder that is renamed over it, so a crash or a full disk leaves the old
// file intact. False (and the old file untouched) when any step fails.
bool write_file_replacing(const std::string& path, const std::string& bytes);
enum WRITE_RESULT { WRITTEN, NOT_WRITTEN, NOT_KEPT };
// The same, but what stood at path is kept at kept (in place of anything
// there) rather than lost. NOT_WRITTEN when the new file could not be
// written, NOT_KEPT when the old one could not be kept; path is then as it
// was, and errno tells why.
WRITE_RESULT write_file_keeping_old(const std::string& path, const std::string& bytes, const std::string& kept);
// A new empty file at path, open for writing (close-on-exec), or -1. What
// lay there before, a leftover file or a link, is removed first, never what
// a link points to.
int create_fresh_file(const std::string& path, unsigned mode);
// Writes all length bytes, going on after interruptions; false on any
// failure.
bool write_all(int fd, const void* data, size_t length);

}  // namespace y3d
