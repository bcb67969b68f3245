// libFuzzer target: the compound-file reader and writer.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::fuzz::FuzzContainer(data, size);
    return 0;
}
