#pragma once

#include <bit>
#include <cstdint>
#include <limits>

// In-memory stand-ins for SQL NULL.
inline constexpr int32_t NullInteger = std::numeric_limits<int32_t>::min();
inline constexpr int64_t NullInt64 = std::numeric_limits<int64_t>::min();
// A tiny positive double that no measured quantity takes; also the null date.
inline constexpr double NullDouble = std::bit_cast<double>(uint64_t{0x0020000000000000ULL});

inline constexpr bool IsNullInteger(int32_t v) { return v == NullInteger; }
inline constexpr bool IsNullInt64(int64_t v) { return v == NullInt64; }
inline bool IsNullDouble(double v) { return std::bit_cast<uint64_t>(v) == 0x0020000000000000ULL; }
