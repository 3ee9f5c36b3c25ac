// The hash functions a "gulbo" map may be created with (kinds 2 to 9). The
// map service picks a key's bucket with its map's kind, and a reader that
// looks keys up without the service repeats it. Any other kind hashes every
// key to 0 (bucket 0).
#pragma once

#include <cstdint>

// Bytes are unsigned; length is the number of bytes hashed (0 or more).
uint32_t gulbo_hash_key(int32_t kind, const unsigned char* bytes, int32_t length);
