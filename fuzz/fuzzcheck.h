#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise of the code under test: abort, so libFuzzer keeps the input.
inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}
