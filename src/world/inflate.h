// The program's own decoder of zlib streams (RFC 1950 around RFC 1951
// deflate data), for the land file, the picture pack and PNG pictures:
// one whole stream in one call, into a buffer the caller sized already.
// Allocates nothing; its tables live on the stack, so any thread may call it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace y3d {

// True only when input is one complete zlib stream (no preset dictionary)
// that ends exactly with its trailer and whose data are exactly
// output_length bytes with a matching Adler-32; output then holds them.
// On false the output's contents are undefined.
bool inflate_zlib(const uint8_t* input, size_t input_length, uint8_t* output, size_t output_length);
// The first output_length bytes of such a stream: true when the stream holds
// at least that many and has no defect up to them. Decoding stops as soon as
// the output is full; the rest of the stream and its checksum go unread, so
// a stream that inflates to far more costs no more than what is asked.
bool inflate_zlib_start(const uint8_t* input, size_t input_length, uint8_t* output, size_t output_length);

// The Adler-32 of length bytes, continuing from adler (1 to start).
uint32_t adler32_of(uint32_t adler, const uint8_t* bytes, size_t length);

}  // namespace y3d
