// How parsing time grows with the number of unclosed "[" lines: a file of n lines "[x" is parsed
// for n = 25,000, 50,000, 100,000 and 200,000. Linear parsing keeps the time per line flat; the
// last line gives the ratio of the per-line times of the largest and the smallest file (about 1
// when linear, about 8 when the time grows with the square of n).
// Run by hand: scripts/wine-run build/profile_parse.exe
#include "catalogue/profile_reader.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kRuns = 3;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (to.QuadPart - from.QuadPart) * 1000.0 / frequency.QuadPart;
}

// A closing bracket near the start, so that a search back through earlier text always has far to go.
std::wstring UnclosedLines(size_t lines)
{
    std::wstring text = L"[System]\r\nA=1\r\n";
    text.reserve(text.size() + lines * 4);
    for (size_t i = 0; i < lines; ++i)
        text += L"[x\r\n";
    return text;
}

double ParseMs(const std::wstring& text)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        ProfileReader reader;
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        reader.Parse(text);
        QueryPerformanceCounter(&end);
        if (reader.SectionNames().size() != 1)
            fprintf(stderr, "unexpected sections: %zu\n", reader.SectionNames().size());
        times.push_back(Milliseconds(start, end));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const size_t sizes[] = {25000, 50000, 100000, 200000};
    double firstPerLine = 0, lastPerLine = 0, lastMs = 0;
    for (size_t lines : sizes) {
        double ms = ParseMs(UnclosedLines(lines));
        double perLine = ms * 1000.0 / lines;
        printf("%7zu unclosed lines: %8.1f ms (%.3f us per line, median of %d)\n", lines, ms, perLine, kRuns);
        if (firstPerLine == 0)
            firstPerLine = perLine;
        lastPerLine = perLine;
        lastMs = ms;
    }
    printf("profile-parse lines=%zu ms=%.0f per_line_growth=%.1f\n", sizes[3], lastMs,
           lastPerLine / std::max(firstPerLine, 0.0001));
    return 0;
}
