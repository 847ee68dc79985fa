// The committed benchmark tour is what its generator writes today.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BenchTourRegeneration, TheGeneratorWritesTheCommittedTour) {
    const std::string out = ::testing::TempDir() + "tour-" + std::to_string(getpid()) + ".vses";
    const std::string command = std::string("'") + BENCH_TOUR_GENERATOR + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string committed = fileBytes(VANTOREL_SOURCE_ROOT "/bench/tour/tour.vses");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(fileBytes(out) == committed)
        << "bench/tour/tour.vses is stale: cmake --build <build dir> --target "
           "vantorel_regenerate_bench_tour, then commit it";
    std::remove(out.c_str());
}

} // namespace
