// A ZIP package (.xlsx, .ods) held in memory, read through libzip. Every size is checked before
// anything is inflated: the number of entries, their names, the declared sizes and ratios, and
// what an entry actually inflates to, so that a hostile package is refused with a clear reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tw::xls::zip {

// Bounds of one package. The defaults hold every workbook a program writes for the sheet sizes
// a workbook can have here (256 columns, 65536 rows). Deflate cannot make more than about 1032
// bytes of one: a part declaring more than MaxRatio times its compressed size lies, and parts
// that together inflate to more than MaxTotalRatio times the package share their compressed
// bytes (overlapping entries, the classic ZIP bomb).
struct TZipLimits {
    std::size_t MaxEntries = 10000;
    std::uint64_t MaxEntrySize = std::uint64_t{512} << 20;
    std::uint64_t RatioFloor = std::uint64_t{1} << 20; // smaller parts are not held to MaxRatio
    std::uint64_t MaxRatio = 1100;
    // All parts read from one package together: at most MaxTotalRatio times the package's size,
    // but never less than TotalFloor nor more than MaxTotal.
    std::uint64_t TotalFloor = std::uint64_t{64} << 20;
    std::uint64_t MaxTotalRatio = 1100;
    std::uint64_t MaxTotal = std::uint64_t{1} << 30;
};

// Whether the bytes start as a ZIP file does (a local header or an empty archive's end record).
bool LooksLikeZip(std::span<const std::uint8_t> bytes);

class TZipPackage {
public:
    // Opens the package and checks its directory; raises EXlsError when it is damaged or holds
    // entries that no workbook has (absolute names, "..", duplicates, too many).
    explicit TZipPackage(std::span<const std::uint8_t> bytes, const TZipLimits& limits = {});
    ~TZipPackage();
    TZipPackage(const TZipPackage&) = delete;
    TZipPackage& operator=(const TZipPackage&) = delete;

    bool Has(std::string_view name) const;
    // Inflates an entry and hands its bytes over in pieces as they come.
    void Stream(std::string_view name, const std::function<void(std::string_view)>& sink);
    // The whole entry, for the small parts; refused above maxSize bytes.
    std::string Read(std::string_view name, std::size_t maxSize);
    // Checks an entry as Stream does and takes its size from the budget, for an entry that
    // another package over the same bytes inflates (libzip reads one entry at a time).
    void Reserve(std::string_view name);

private:
    // The entry's index after the checks of its declared sizes; `size` its declared size.
    std::uint64_t Check(std::string_view name, std::uint64_t& size);
    struct TArchive;
    std::unique_ptr<TArchive> archive_;
    std::unordered_map<std::string, std::uint64_t> entries_;
    TZipLimits limits_;
    std::uint64_t budget_ = 0; // bytes all further parts may still inflate to
};

} // namespace tw::xls::zip
