// Writes the benchmark tour (bench/tour/tour.vses) to the path given, for the
// tour's 1280x720 screen or the one named by --screen WIDTHxHEIGHT.
#include "tools/bench_tour/tour_script.h"

#include <cstdio>
#include <cstring>

namespace {

// "WIDTHxHEIGHT" with each from 2 to 8192; false for anything else.
bool parseScreen(const char* text, int* width, int* height) {
    char rest = 0;
    if (std::sscanf(text, "%dx%d%c", width, height, &rest) != 2) {
        return false;
    }
    return *width >= 2 && *width <= 8192 && *height >= 2 && *height <= 8192;
}

} // namespace

int main(int argc, char** argv) {
    int width = tour::screenWidth;
    int height = tour::screenHeight;
    if (argc == 4 && std::strcmp(argv[2], "--screen") == 0) {
        if (!parseScreen(argv[3], &width, &height)) {
            std::fprintf(stderr, "vantorel_bench_tour: --screen wants WIDTHxHEIGHT, not \"%s\"\n",
                         argv[3]);
            return 2;
        }
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel_bench_tour OUTPUT.vses [--screen WIDTHxHEIGHT]\n");
        return 2;
    }
    return tour::writeTour(argv[1], width, height) ? 0 : 1;
}
