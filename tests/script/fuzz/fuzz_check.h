#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant stops the fuzz run at once with the reason; libFuzzer then keeps the input.
#define FUZZ_CHECK(condition, what)                                                              \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, __FILE__, __LINE__);    \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)
