#pragma once

// The sanitizer build runs every test several times slower. Time limits that catch a hang
// (not the benchmarks' figures) are multiplied by this.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int sanitizerSlowdown = 5;
#else
inline constexpr int sanitizerSlowdown = 1;
#endif
