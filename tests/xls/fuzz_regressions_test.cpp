// Replays every input the fuzzers ever found a fault with through the same target bodies.
#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Replay(const fs::path& dir, void (*target)(const std::uint8_t*, std::size_t)) {
    // A folder that went missing or lost its cases would make this test pass with nothing run.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int replayed = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        ASSERT_TRUE(in) << e.path();
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        EXPECT_NO_THROW(target(bytes.data(), bytes.size())) << e.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << dir << " holds no case";
}

fs::path Regressions(const char* folder) {
    return fs::path(TW_FIXTURES) / ".." / "fuzz" / "regressions" / folder;
}

} // namespace

TEST(FuzzRegressions, Container) {
    Replay(Regressions("container"), tw::fuzz::FuzzContainer);
}

TEST(FuzzRegressions, Workbook) {
    Replay(Regressions("workbook"), tw::fuzz::FuzzWorkbook);
}

// Nothing to replay is a failure, not a pass.
TEST(FuzzRegressions, AMissingOrEmptyFolderFails) {
    static fs::path empty;
    empty = fs::temp_directory_path() / ("tw-fuzz-empty-" + std::to_string(::getpid()));
    fs::create_directory(empty);
    EXPECT_NONFATAL_FAILURE(Replay(empty, tw::fuzz::FuzzContainer), "holds no case");
    EXPECT_FATAL_FAILURE(Replay(empty / "missing", tw::fuzz::FuzzContainer), "is_directory");
    fs::remove(empty);
}
