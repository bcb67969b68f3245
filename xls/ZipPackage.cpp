// The package container: libzip over bytes in memory, with the bounds checked by us.
#include "xls/ZipPackage.h"

#include "xls/PackageLibraries.h"
#include "xls/XlsWorkbook.h"

#include <algorithm>
#include <vector>

namespace tw::xls::zip {

namespace {

[[noreturn]] void Refuse(const std::string& what) {
    throw EXlsError("Workbook package: " + what);
}

std::string ErrorText(zip_error_t& error) {
    std::string text = libs::Zip().error_strerror(&error);
    libs::Zip().error_fini(&error);
    return text;
}

// Names of entries a workbook package holds are plain relative paths; anything that points
// outside the package or could mean two entries is refused.
bool PlainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false; // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

struct FileCloser {
    void operator()(zip_file_t* f) const { libs::Zip().fclose(f); }
};

} // namespace

bool LooksLikeZip(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
           ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

struct TZipPackage::TArchive {
    zip_t* Zip = nullptr;
    ~TArchive() {
        if (Zip) libs::Zip().discard(Zip);
    }
};

TZipPackage::TZipPackage(std::span<const std::uint8_t> bytes, const TZipLimits& limits)
    : archive_(std::make_unique<TArchive>()), limits_(limits) {
    zip_error_t error;
    libs::Zip().error_init(&error);
    zip_source_t* source = libs::Zip().source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) Refuse(ErrorText(error));
    archive_->Zip = libs::Zip().open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_->Zip) {
        libs::Zip().source_free(source);
        Refuse(ErrorText(error));
    }
    libs::Zip().error_fini(&error);

    const zip_int64_t count = libs::Zip().get_num_entries(archive_->Zip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits_.MaxEntries)
        Refuse("more than " + std::to_string(limits_.MaxEntries) + " entries");
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = libs::Zip().get_name(archive_->Zip, i, ZIP_FL_ENC_RAW);
        if (!raw) Refuse("an entry without a name");
        std::string name = raw;
        if (!PlainName(name)) Refuse("an entry with a path outside the package: " + name);
        if (!entries_.emplace(std::move(name), i).second)
            Refuse(std::string("two entries named ") + raw);
    }
    const std::uint64_t byRatio = static_cast<std::uint64_t>(bytes.size()) * limits_.MaxTotalRatio;
    budget_ = std::min(limits_.MaxTotal, std::max(limits_.TotalFloor, byRatio));
}

TZipPackage::~TZipPackage() = default;

bool TZipPackage::Has(std::string_view name) const {
    return entries_.count(std::string(name)) != 0;
}

std::uint64_t TZipPackage::Check(std::string_view name, std::uint64_t& size) {
    const auto found = entries_.find(std::string(name));
    if (found == entries_.end()) Refuse("no part " + std::string(name));
    zip_stat_t st;
    libs::Zip().stat_init(&st);
    if (libs::Zip().stat_index(archive_->Zip, found->second, 0, &st) != 0)
        Refuse(std::string(name) + ": " + libs::Zip().strerror(archive_->Zip));
    const std::uint64_t need = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((st.valid & need) != need) Refuse(std::string(name) + ": sizes unknown");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        Refuse(std::string(name) + " is encrypted");
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
        Refuse(std::string(name) + ": unsupported compression method " +
               std::to_string(st.comp_method));
    // Declared sizes first: nothing is inflated for a part that could not be held.
    if (st.size > limits_.MaxEntrySize)
        Refuse(std::string(name) + " would inflate to " + std::to_string(st.size) + " bytes");
    if (st.size > limits_.RatioFloor && st.size / limits_.MaxRatio > st.comp_size)
        Refuse(std::string(name) + " inflates more than " + std::to_string(limits_.MaxRatio) +
               " times its compressed size");
    if (st.size > budget_)
        Refuse(std::string(name) + ": the parts inflate to more than the package can hold");
    budget_ -= st.size;
    size = st.size;
    return found->second;
}

void TZipPackage::Reserve(std::string_view name) {
    std::uint64_t size = 0;
    Check(name, size);
}

void TZipPackage::Stream(std::string_view name, const std::function<void(std::string_view)>& sink) {
    std::uint64_t size = 0;
    const std::uint64_t index = Check(name, size);
    std::unique_ptr<zip_file_t, FileCloser> file(libs::Zip().fopen_index(archive_->Zip, index, 0));
    if (!file) Refuse(std::string(name) + ": " + libs::Zip().strerror(archive_->Zip));
    std::vector<char> chunk(std::size_t{1} << 16);
    std::uint64_t total = 0;
    for (;;) {
        // Never more than declared: a part that goes on beyond its size is refused as soon as
        // it does.
        const std::uint64_t want = std::min<std::uint64_t>(chunk.size(), size - total + 1);
        const zip_int64_t n = libs::Zip().fread(file.get(), chunk.data(), want);
        if (n < 0) Refuse(std::string(name) + ": " + libs::Zip().file_strerror(file.get()));
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        if (total > size) Refuse(std::string(name) + " is longer than its declared size");
        sink(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
    if (total != size) Refuse(std::string(name) + " is shorter than its declared size");
}

std::string TZipPackage::Read(std::string_view name, std::size_t maxSize) {
    std::string bytes;
    Stream(name, [&](std::string_view piece) {
        if (bytes.size() + piece.size() > maxSize)
            Refuse(std::string(name) + " is larger than " + std::to_string(maxSize) + " bytes");
        bytes.append(piece);
    });
    return bytes;
}

} // namespace tw::xls::zip
