// libFuzzer target: reading an .xlsx or .ods package, container and parts.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::fuzz::FuzzPackage(data, size);
    return 0;
}
