// Writes the benchmark tour (bench/tour/tour.vses) to the path given.
#include "tools/bench_tour/tour_script.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel_bench_tour OUTPUT.vses\n");
        return 2;
    }
    return tour::writeTour(argv[1]) ? 0 : 1;
}
