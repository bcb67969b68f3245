// Replays every input the fuzzers ever found a fault with through the same target bodies.
#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void Replay(const char* folder, void (*target)(const std::uint8_t*, std::size_t)) {
    const fs::path dir = fs::path(TW_FIXTURES) / ".." / "fuzz" / "regressions" / folder;
    if (!fs::exists(dir)) return;
    for (auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        EXPECT_NO_THROW(target(bytes.data(), bytes.size())) << e.path();
    }
}

} // namespace

TEST(FuzzRegressions, Container) {
    Replay("container", tw::fuzz::FuzzContainer);
}

TEST(FuzzRegressions, Workbook) {
    Replay("workbook", tw::fuzz::FuzzWorkbook);
}

TEST(FuzzRegressions, Package) {
    Replay("package", tw::fuzz::FuzzPackage);
}
