#pragma once

#include <array>

// The averaging windows of the model's time-weighted averages, in days.
inline constexpr std::array<int, 10> kTwaWindowDays{1, 2, 4, 7, 14, 21, 28, 42, 50, 100};
inline constexpr int kTwaWindowCount = static_cast<int>(kTwaWindowDays.size());

// The position of a window of aDays in kTwaWindowDays; -1 when the model has no such window.
constexpr int TwaWindowIndex(int aDays)
{
    for (int i = 0; i < kTwaWindowCount; ++i)
        if (kTwaWindowDays[static_cast<std::size_t>(i)] == aDays) return i;
    return -1;
}
