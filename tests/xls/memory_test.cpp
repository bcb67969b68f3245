// Memory for reading a workbook stays within a small multiple of the file's size, however the
// file is made. Crafted files are built here record by record, read in a process of their own
// (xls_read_peak) and that process's peak resident size is bounded; reading a tiny workbook the
// same way gives the size of the process itself.
#include "xls/BiffRecordIds.h"
#include "xls/Cfb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace tw::xls;

namespace {

// A workbook stream, record by record.
class TStream {
public:
    TStream& U8(unsigned v) {
        data_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TStream& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8); }
    TStream& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    TStream& Bytes(const std::vector<std::uint8_t>& bytes) {
        data_.insert(data_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The data written since the last record becomes a record.
    TStream& End(std::uint16_t id) {
        const std::size_t length = data_.size();
        out_.push_back(static_cast<std::uint8_t>(id & 0xFF));
        out_.push_back(static_cast<std::uint8_t>(id >> 8));
        out_.push_back(static_cast<std::uint8_t>(length & 0xFF));
        out_.push_back(static_cast<std::uint8_t>(length >> 8));
        out_.insert(out_.end(), data_.begin(), data_.end());
        data_.clear();
        return *this;
    }
    std::size_t Pending() const { return data_.size(); }
    const std::vector<std::uint8_t>& Records() const { return out_; }

private:
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> data_;
};

// Globals holding `globals` and one worksheet holding `sheet`.
std::vector<std::uint8_t> Workbook(const std::function<void(TStream&)>& globals,
                                   const std::function<void(TStream&)>& sheet) {
    const auto bof = [](TStream& s, unsigned type) {
        s.U16(0x0600).U16(type).U16(0x0DBB).U16(0x07CC).U32(0).U32(6).End(biff::kBOF);
    };
    TStream s;
    bof(s, biff::kBofGlobals);
    s.U32(0).U16(0).U8(1).U8(0).U8('S').End(biff::kBoundSheet);
    globals(s);
    s.End(biff::kEOF);
    bof(s, biff::kBofWorksheet);
    sheet(s);
    s.End(biff::kEOF);
    return s.Records();
}

// A string table of `count` empty strings: three bytes each.
void EmptyStrings(TStream& s, std::uint32_t count) {
    s.U32(count).U32(count);
    std::uint16_t id = biff::kSST;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (s.Pending() + 3 > 8224) {
            s.End(id);
            id = biff::kContinue;
        }
        s.U16(0).U8(0);
    }
    s.End(id);
}

// `cells` number formulas (31 bytes each) that all refer to one shared formula of about
// `tokenBytes` bytes: relative references added up, so that each cell's own tokens differ.
void SharedFormulaCells(TStream& s, std::uint32_t cells, std::size_t tokenBytes) {
    std::vector<std::uint8_t> tokens;
    while (tokens.size() + 6 <= tokenBytes) {
        // PtgRefN one row up, one column left; then PtgAdd after the first.
        tokens.insert(tokens.end(), {0x2C, 0xFF, 0xFF, 0xFF, 0xC0});
        if (tokens.size() > 5) tokens.push_back(0x03);
    }
    for (std::uint32_t i = 0; i < cells; ++i) {
        const std::uint32_t row = i / 256 + 1, col = i % 256;
        s.U16(row).U16(col).U16(15).U32(0).U32(0x40000000).U16(0x0008).U32(0);
        s.U16(5).U8(0x01).U16(1).U16(0).End(biff::kFormula); // PtgExp: the range's first cell
        if (i == 0) {
            s.U16(1).U16(0xFFFF).U8(0).U8(255).U16(0).U16(static_cast<unsigned>(tokens.size()));
            s.Bytes(tokens).End(biff::kShrFmla);
        }
    }
}

class MemoryTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("xls_memory_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the stream as a workbook file; returns its path.
    std::string Save(const std::string& name, const std::vector<std::uint8_t>& stream) const {
        cfb::Entry root;
        root.Type = cfb::EntryType::Storage;
        cfb::Entry book;
        book.Name = "Workbook";
        book.Data = stream;
        root.Children.push_back(std::move(book));
        const std::vector<std::uint8_t> file = cfb::BuildCompoundFile(root);
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        return path;
    }

    struct TRead {
        int Status = -1;
        long PeakKib = 0;
        unsigned long Cells = 0;
        unsigned long Strings = 0;
    };

    static TRead ReadInChild(const std::string& path) {
        TRead read;
        const std::string command = std::string(TW_XLS_READ_PEAK) + " --measure '" + path + "'";
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return read;
        char line[256];
        while (std::fgets(line, sizeof line, out)) {
            std::sscanf(line, "peak %ld", &read.PeakKib);
            std::sscanf(line, "cells %lu", &read.Cells);
            std::sscanf(line, "strings %lu", &read.Strings);
        }
        read.Status = ::pclose(out);
        return read;
    }
};

TEST_F(MemoryTest, CraftedFilesTakeASmallMultipleOfTheirSize) {
    // Reading holds the file itself (mapped), the cells and the strings: a few times the file.
    constexpr double kMultiple = 8;
    const auto nothing = [](TStream&) {};
    const auto oneNumber = [](TStream& s) {
        s.U16(0).U16(0).U16(15).U32(0).U32(0x3FF00000).End(biff::kNumber);
    };
    const TRead tiny = ReadInChild(Save("tiny.xls", Workbook(nothing, oneNumber)));
    ASSERT_EQ(tiny.Status, 0);
    ASSERT_EQ(tiny.Cells, 1u);
    ASSERT_GT(tiny.PeakKib, 0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        unsigned long cells, strings;
    } cases[] = {
        // A string-table entry for every three bytes of the file.
        {"empty-strings.xls", Workbook([](TStream& s) { EmptyStrings(s, 1000000); }, nothing), 0,
         1000000},
        // 31-byte cells that each refer to 8,000 bytes of tokens shared by the range.
        {"shared-formula.xls",
         Workbook(nothing, [](TStream& s) { SharedFormulaCells(s, 60000, 8000); }), 60000, 0},
    };
    for (const Case& c : cases) {
        const std::string path = Save(c.name, c.stream);
        const auto fileKib = static_cast<double>(fs::file_size(path)) / 1024;
        const TRead read = ReadInChild(path);
        EXPECT_EQ(read.Status, 0) << c.name;
        EXPECT_EQ(read.Cells, c.cells) << c.name;
        EXPECT_EQ(read.Strings, c.strings) << c.name;
        const double used = static_cast<double>(read.PeakKib - tiny.PeakKib);
        EXPECT_LE(used, kMultiple * fileKib)
            << c.name << ": " << used / fileKib << " times the file's " << fileKib << " KiB";
    }
}

} // namespace
