// Real-world workbooks: reading any of them never crashes, and where xlrd reads a file our cell
// values equal xlrd's (text equal, numbers to 15 significant digits, booleans, error texts).
#include "xls/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

using CellKey = std::tuple<std::string, int, int>;
struct CellValue {
    std::string kind, text;
};
using CellMap = std::map<CellKey, CellValue>;

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TW_XLS_CORPUS, ec))
        if (entry.path().extension() == ".xls") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) files.push_back(""); // corpus absent: one skipped test
    return files;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t')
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

std::string Digits15(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Runs xlrd over the file; false when xlrd refuses it.
bool ReadWithXlrd(const std::string& path, CellMap& cells, std::vector<std::string>& sheets) {
    std::string script = std::string(TW_FIXTURES) + "/../peer/xlrd_dump.py";
    std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return false;
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
    int status = pclose(pipe.release());
    if (status != 0) return false;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("#sheet\t", 0) == 0) {
            sheets.push_back(line.substr(7));
            continue;
        }
        std::vector<std::string> f;
        std::size_t start = 0;
        for (int i = 0; i < 4; ++i) {
            std::size_t tab = line.find('\t', start);
            if (tab == std::string::npos) break;
            f.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        if (f.size() != 4) continue;
        std::string value = line.substr(start);
        if (f[3] == "number") value = Digits15(std::strtod(value.c_str(), nullptr));
        cells[{f[0], std::stoi(f[1]), std::stoi(f[2])}] = {f[3], value};
    }
    return true;
}

// Our cells of the sheets xlrd knows (xlrd leaves out macro sheets). The one sheet of a plain
// BIFF2-4 file has no name in the file: it is matched with xlrd's one sheet.
CellMap OurCells(const TXlsWorkbook& book, const std::vector<std::string>& known) {
    CellMap cells;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const TSheet& sheet = book.Sheets[i];
        std::string name = Escape(sheet.Name());
        if (book.Sheets.Count() == 1 && known.size() == 1)
            name = known[0];
        else if (std::find(known.begin(), known.end(), name) == known.end())
            continue;
        sheet.Cells().ForEach([&](const TCell& cell, int col, int row) {
            CellValue v;
            switch (cell.Kind) {
            case ckFloat:
            case ckNumberFormula:
            case ckArrayFormula:
                v = {"number",
                     Digits15(cell.Kind == ckFloat ? cell.Number() : sheet.Formula(cell).Number)};
                break;
            case ckString:
            case ckStringFormula:
                v = {"text", Escape(sheet.GetCellText(col, row))};
                break;
            case ckBoolean:
            case ckBooleanFormula:
                v = {"boolean", cell.Value ? "TRUE" : "FALSE"};
                break;
            case ckError:
            case ckErrorFormula:
                v = {"error", ErrorText(cell.Value)};
                break;
            default:
                return;
            }
            cells[{name, row, col}] = v;
        });
    }
    return cells;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, MatchesXlrd) {
    if (GetParam().empty()) GTEST_SKIP() << "corpus not present";
    std::string path = std::string(TW_XLS_CORPUS) + "/" + GetParam();
    TXlsWorkbook book;
    book.Filename = path;
    std::string error;
    try {
        book.Read();
    } catch (const std::exception& e) {
        error = e.what();
        EXPECT_FALSE(error.empty());
    }
    CellMap theirs;
    std::vector<std::string> sheets;
    if (!ReadWithXlrd(path, theirs, sheets)) return; // xlrd refuses it too: a clear error is enough
    ASSERT_TRUE(error.empty()) << "xlrd reads the file but we refuse it: " << error;
    CellMap ours = OurCells(book, sheets);
    std::vector<std::string> diffs;
    auto describe = [](const CellKey& k) {
        return std::get<0>(k) + "!" + std::to_string(std::get<1>(k)) + "," +
               std::to_string(std::get<2>(k));
    };
    for (const auto& [key, value] : theirs) {
        auto it = ours.find(key);
        if (it == ours.end()) {
            if (!(value.kind == "text" && value.text.empty()))
                diffs.push_back(describe(key) + " missing, xlrd: " + value.text);
        } else if (it->second.kind != value.kind || it->second.text != value.text) {
            diffs.push_back(describe(key) + " ours " + it->second.kind + " '" + it->second.text +
                            "', xlrd " + value.kind + " '" + value.text + "'");
        }
    }
    for (const auto& [key, value] : ours)
        if (!theirs.count(key) && !(value.kind == "text" && value.text.empty()))
            diffs.push_back(describe(key) + " only ours: " + value.text);
    std::string shown;
    for (std::size_t i = 0; i < diffs.size() && i < 8; ++i) shown += "\n  " + diffs[i];
    EXPECT_TRUE(diffs.empty()) << diffs.size() << " differences" << shown;
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.empty() ? "absent" : info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
} // namespace tw::xls
