// libFuzzer target: reading a workbook file, container and records.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::fuzz::FuzzWorkbook(data, size);
    return 0;
}
