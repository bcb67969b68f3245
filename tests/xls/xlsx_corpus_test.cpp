// Real .xlsx files of a spreadsheet library's test suite: reading any of them never crashes, and
// where openpyxl reads a file our cell values equal its values (cached results of formulas; text
// equal, numbers to 15 significant digits, booleans, error texts), over the cells a sheet of 256
// columns and 65536 rows holds. The few files where we differ are listed below with the reason.
#include "xls/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tw::xls {
namespace {

namespace fs = std::filesystem;

// Files where our reading differs from openpyxl's, and why.
const std::map<std::string, std::string> kKnownDifferences = {
    {"duplicate-filename.xlsx",
     "two ZIP entries of one name: openpyxl takes the last, we refuse an ambiguous package"},
};

using CellKey = std::tuple<std::string, int, int>;
using CellMap = std::map<CellKey, std::string>; // kind and value, "n\t1.5"

// The error_code overload keeps a missing corpus folder from throwing. An empty list is replaced
// by one empty name, which instantiates a single test that skips.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TW_XLSX_CORPUS, ec))
        if (entry.path().extension() == ".xlsx") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) files.push_back(""); // corpus absent: one skipped test
    return files;
}

// Backslash is escaped too, so an escaped tab "\t" never collides with literal text "\t", which
// becomes "\\t". Tabs and newlines must not survive, because both outputs are split on them.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Fifteen significant digits hide last-place binary noise: 0.1 + 0.2 prints as "0.3" on both
// sides, and 1e20 prints as "1e+20".
std::string Digits15(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// openpyxl's values; false when openpyxl refuses the file.
bool ReadWithOpenpyxl(const std::string& path, CellMap& cells) {
    // The dump script lives beside the fixtures folder, in its sibling "peer".
    const std::string script = std::string(TW_FIXTURES) + "/../peer/openpyxl_dump.py";
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' 2>/dev/null";
    // pclose as the deleter closes the pipe on the early return below.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return false;
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
    // The pipe is released before pclose, so its exit status can be read and the deleter does not
    // close it a second time. A non-zero status means openpyxl refused the file.
    if (pclose(pipe.release()) != 0) return false;
    std::istringstream lines(out);
    std::string line;
    // Each line holds the sheet, row, column, kind and value, separated by tabs. Only the first
    // three fields are split off; "kind\tvalue" is kept whole, which is the form OurCells builds.
    // Lines with fewer than three tabs are skipped.
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            const std::size_t tab = line.find('\t', start);
            if (tab == std::string::npos) break;
            f.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        if (f.size() == 3) cells[{f[0], std::stoi(f[1]), std::stoi(f[2])}] = line.substr(start);
    }
    return true;
}

// Keys are sheet, row, column, in the same order as openpyxl's fields. Texts that come out empty
// and cells of other kinds are left out, so they count as absent when the two maps are compared.
CellMap OurCells(const TXlsWorkbook& book) {
    CellMap cells;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const TSheet& sheet = book.Sheets[i];
        const std::string name = Escape(sheet.Name());
        sheet.Cells().ForEach([&](const TCell& cell, int col, int row) {
            std::string value;
            switch (cell.Kind) {
            case ckFloat:
            case ckNumberFormula:
                value = "n\t" + Digits15(sheet.GetCellNumber(col, row));
                break;
            case ckBoolean:
            case ckBooleanFormula:
                value = std::string("b\t") + (cell.Value ? "1" : "0");
                break;
            case ckString:
            case ckStringFormula:
            case ckError:
            case ckErrorFormula: {
                const std::string text = sheet.GetCellText(col, row);
                if (text.empty()) return;
                value = "s\t" + Escape(text);
                break;
            }
            default:
                return;
            }
            cells[{name, row, col}] = value;
        });
    }
    return cells;
}

class XlsxCorpus : public ::testing::TestWithParam<std::string> {};

// Our reading runs first, and any refusal is only recorded. The verdict then depends on openpyxl:
// if it refuses the file, or the file is listed as a known difference, the test ends there;
// otherwise we must have read it too.
TEST_P(XlsxCorpus, SameValuesAsOpenpyxl) {
    if (GetParam().empty()) GTEST_SKIP() << "no corpus at " << TW_XLSX_CORPUS;
    const std::string path = std::string(TW_XLSX_CORPUS) + "/" + GetParam();
    TXlsWorkbook book;
    book.Filename = path;
    std::string refusal;
    try {
        book.Read();
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    CellMap theirs;
    if (!ReadWithOpenpyxl(path, theirs)) return; // openpyxl refuses it; we only must not crash
    const auto known = kKnownDifferences.find(GetParam());
    if (known != kKnownDifferences.end()) {
        std::printf("known difference: %s\n", known->second.c_str());
        return;
    }
    ASSERT_EQ(refusal, "") << "openpyxl reads the file";
    const CellMap ours = OurCells(book);
    int shown = 0;
    for (const auto& [key, value] : theirs) {
        const auto it = ours.find(key);
        const std::string mine = it == ours.end() ? "(none)" : it->second;
        // The && short-circuits, so shown counts only mismatches. One counter covers both loops,
        // so at most 10 failures are reported per file.
        if (mine != value && shown++ < 10)
            ADD_FAILURE() << std::get<0>(key) << " " << std::get<1>(key) << "," << std::get<2>(key)
                          << ": ours " << mine << ", openpyxl " << value;
    }
    for (const auto& [key, value] : ours)
        if (!theirs.count(key) && shown++ < 10)
            ADD_FAILURE() << std::get<0>(key) << " " << std::get<1>(key) << "," << std::get<2>(key)
                          << ": ours " << value << ", openpyxl none";
}

// Known differences must stay few: 1 % of the corpus at most.
TEST(XlsxCorpusList, FewKnownDifferences) {
    const std::size_t files = CorpusFiles().size();
    // Example: with 40 files, the floor of 100 still allows one known difference (100 <= 100); a
    // second one needs at least 200 files.
    EXPECT_LE(kKnownDifferences.size() * 100, std::max<std::size_t>(files, 100));
}

// Every character that is not alphanumeric becomes '_', and the index keeps apart names that then
// collide, such as "a-b.xlsx" and "a_b.xlsx". The skipped placeholder is named "absent_0".
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.empty() ? "absent" : info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Files, XlsxCorpus, ::testing::ValuesIn(CorpusFiles()), TestName);

} // namespace
} // namespace tw::xls
