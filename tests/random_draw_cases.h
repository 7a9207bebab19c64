// Random draws (r * q) * n worked out by hand in exact arithmetic, each
// product rounded to the nearest double: shared by the unit test and the
// check that runs them in the Windows program's own code under Wine.
#pragma once

struct RandomDrawCase {
    int r;
    long long n;
    long long draw;
};

// 4681 * 7 and 28086 * 7 are multiples of 32767, and 32767 * q rounds to
// exactly 1: each product rounded to double lands on the whole number, while
// products kept to 64 bits (x87) fall just below it and truncate one lower.
// 17969 * 1860 = 1020 * 32767 too, yet here the rounded products fall below.
inline constexpr RandomDrawCase kRandomDrawCases[] = {
    {0, 7, 0},
    {4681, 7, 1},  // a list of 7: entry 1, not 0
    {28086, 7, 6},
    {32767, 7, 7},        // one past the last entry
    {32767, 1800, 1800},  // 30 minutes: 1801 s, not 1800 s
    {17969, 1860, 1019},  // not the exact quotient 1020
    {1, 32767, 1},
    {16384, 2, 1},
    {16383, -60, -29},  // toward zero
    {32767, -60, -60},
    {12345, 0, 0},
    {20000, 60LL * 2147483647, 78645600036},
    {32767, 60LL * 2147483647, 60LL * 2147483647},
};
