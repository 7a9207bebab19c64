// Runs the random draws in the Windows program's own code, built with its
// flags, and fails on any that does not come out as worked out by hand.
#include <cstdio>

#include "../random_draw_cases.h"
#include "platform/runtime.h"

int main() {
    int wrong = 0;
    for (const RandomDrawCase& c : kRandomDrawCases) {
        const long long got = platform::RandomDraw(c.r, c.n);
        std::printf("r=%d n=%lld draw=%lld expected=%lld%s\n", c.r, c.n, got, c.draw,
                    got == c.draw ? "" : " WRONG");
        wrong += got != c.draw;
    }
    return wrong == 0 ? 0 : 1;
}
