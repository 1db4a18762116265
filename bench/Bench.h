// A small QueryPerformanceCounter harness: time a body, print it against a reference.
#pragma once
#include <windows.h>
#include <stdio.h>

namespace Bench
{
inline double Now()
{
    static LARGE_INTEGER freq = {};
    if (!freq.QuadPart)
        QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

// Best of `rounds` runs of body(), in seconds.
template <class F>
double Best(int rounds, F body)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i)
    {
        double t0 = Now();
        body();
        double t = Now() - t0;
        if (t < best)
            best = t;
    }
    return best;
}

// Prints "name: ours X s, reference Y s, ratio ours/reference Z".
inline void Report(const char* name, double ours, const char* reference, double ref)
{
    printf("%-40s ours %.6f s  %s %.6f s  ratio %.2f\n", name, ours, reference, ref, ref > 0 ? ours / ref : 0.0);
    fflush(stdout);
}
}
