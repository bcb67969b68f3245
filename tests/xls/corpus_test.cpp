// Real-world workbooks: reading any of them never crashes; where xlrd reads a file our cell
// values equal xlrd's (text equal, numbers to 15 significant digits, booleans, error texts); where
// xlrd refuses it, our first sheet equals LibreOffice's (its readings are cached as fixtures by
// tests/fixtures/xls-corpus-lo/make_fixtures.sh), or LibreOffice refuses it too and so do we.
#include "xls/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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
// One compared cell: kind is "number", "text", "boolean" or "error", and text is the value in the
// form both readers are reduced to. Cells are keyed by (sheet name, row, column).
struct CellValue {
    std::string kind, text;
};
using CellMap = std::map<CellKey, CellValue>;

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    // The error_code overload makes an absent corpus directory yield no entries instead of
    // throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TW_XLS_CORPUS, ec))
        if (entry.path().extension() == ".xls") files.push_back(entry.path().filename().string());
    // Sorting fixes the order and naming of the generated tests from run to run.
    std::sort(files.begin(), files.end());
    if (files.empty()) files.push_back(""); // corpus absent: one skipped test
    return files;
}

// Writes tab, CR and LF as backslash escapes, so a cell's text stays on one line of the
// tab-separated form ReadWithXlrd parses, and our texts compare in that same form.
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

// %.15g keeps 15 significant digits, so 0.1+0.2 and 0.3 both give "0.3", and 1500.0 gives "1500".
// Infinities print as "inf" or "-inf".
std::string Digits15(double v) {
    // printf may print a negative NaN as "-nan", so every NaN is given one spelling here.
    if (std::isnan(v)) return "nan"; // whatever its sign bit
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Runs xlrd over the file; false when xlrd refuses it.
bool ReadWithXlrd(const std::string& path, CellMap& cells, std::vector<std::string>& sheets) {
    std::string script = std::string(TW_FIXTURES) + "/../peer/xlrd_dump.py";
    std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' 2>/dev/null";
    // The deleter closes the pipe on every early return; the success path releases it so it can
    // read pclose's exit status.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return false;
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
    int status = pclose(pipe.release());
    // A nonzero exit of the script, with its stderr discarded, is taken as xlrd refusing the file.
    if (status != 0) return false;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // Header lines name xlrd's sheets in order; OurCells uses them to pick and name our
        // sheets.
        if (line.rfind("#sheet\t", 0) == 0) {
            sheets.push_back(line.substr(7));
            continue;
        }
        std::vector<std::string> f;
        std::size_t start = 0;
        // Splits off the first four tab-separated fields (sheet, row, column, kind); whatever
        // follows the fourth tab is the value, tabs included.
        for (int i = 0; i < 4; ++i) {
            std::size_t tab = line.find('\t', start);
            if (tab == std::string::npos) break;
            f.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        // Lines with fewer than four tabs are ignored.
        if (f.size() != 4) continue;
        std::string value = line.substr(start);
        // xlrd's number text is re-rendered with Digits15, e.g. "0.30000000000000004" becomes
        // "0.3", matching ours.
        if (f[3] == "number") value = Digits15(std::strtod(value.c_str(), nullptr));
        cells[{f[0], std::stoi(f[1]), std::stoi(f[2])}] = {f[3], value};
    }
    return true;
}

// One field of LibreOffice's CSV export: texts are quoted, numbers, booleans and errors not.
struct CsvField {
    // Tells text from numbers, booleans and errors, and keeps an empty quoted field ("") as a text
    // cell.
    bool quoted = false;
    std::string text;
};

// The first sheet as LibreOffice exported it, by (row, column); empty fields left out.
std::map<std::pair<int, int>, CsvField> ReadLibreOfficeCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::pair<int, int>, CsvField> fields;
    int row = 0, col = 0;
    CsvField field;
    auto put = [&] {
        // An unquoted empty field stands for an empty cell and is not stored.
        if (field.quoted || !field.text.empty()) fields[{row, col}] = field;
        field = {};
    };
    for (std::size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        // A quote opens a quoted field only before any other character. Inside it a doubled quote
        // gives one quote and a single quote ends it; characters after the closing quote, up to
        // the next comma, are appended as plain text.
        if (c == '"' && field.text.empty() && !field.quoted) {
            field.quoted = true;
            for (++i; i < csv.size(); ++i) {
                if (csv[i] != '"') {
                    field.text += csv[i];
                } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
                    field.text += '"';
                    ++i;
                } else {
                    break;
                }
            }
        } else if (c == ',') {
            put();
            ++col;
        } else if (c == '\n') {
            put();
            ++row;
            col = 0;
        } else if (c != '\r') {
            field.text += c;
        }
    }
    // Stores the last field when the file does not end with a newline.
    if (field.quoted || !field.text.empty()) put();
    return fields;
}

// A number as LibreOffice writes it unformatted, to 15 significant digits; empty when the field
// is not a number (a boolean or an error text).
std::string CsvNumber(const std::string& text) {
    // LibreOffice's spellings of NaN and the infinities are mapped to what Digits15 gives for
    // those values.
    if (text == "NaN") return Digits15(std::nan(""));
    if (text == "INF" || text == "-INF") return text == "INF" ? "inf" : "-inf";
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole field must parse as a number: "TRUE" stops strtod at its first character and
    // "#DIV/0!" at '#', so both give empty, as does an empty field.
    if (text.empty() || *end != '\0') return {};
    return Digits15(v);
}

// Our cells of the sheets xlrd knows (xlrd leaves out macro sheets). The one sheet of a plain
// BIFF2-4 file has no name in the file: it is matched with xlrd's one sheet.
CellMap OurCells(const TXlsWorkbook& book, const std::vector<std::string>& known) {
    CellMap cells;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const TSheet& sheet = book.Sheets[i];
        std::string name = Escape(sheet.Name());
        // With one sheet on each side, ours takes xlrd's name whatever its own; otherwise only
        // sheets whose escaped name xlrd listed are kept.
        if (book.Sheets.Count() == 1 && known.size() == 1)
            name = known[0];
        else if (std::find(known.begin(), known.end(), name) == known.end())
            continue;
        sheet.Cells().ForEach([&](const TCell& cell, int col, int row) {
            CellValue v;
            // Formula cells are compared by their cached result: numbers from sheet.Formula(cell),
            // texts through GetCellText. Blank and other kinds are not recorded, so they compare
            // like absent cells.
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
            // ForEach passes column before row; the key puts row first, as xlrd's lines do.
            cells[{name, row, col}] = v;
        });
    }
    return cells;
}

// Gives e.g. "S!3,2" for row 3, column 2 of sheet S.
std::string Describe(const CellKey& k) {
    return std::get<0>(k) + "!" + std::to_string(std::get<1>(k)) + "," +
           std::to_string(std::get<2>(k));
}

std::string Shown(const std::vector<std::string>& diffs) {
    std::string shown;
    // At most the first eight differences go into a failure message; the count is printed
    // separately.
    for (std::size_t i = 0; i < diffs.size() && i < 8; ++i) shown += "\n  " + diffs[i];
    return shown;
}

// Our first sheet against LibreOffice's CSV of it.
std::vector<std::string> CompareWithLibreOffice(const TXlsWorkbook& book, const std::string& csv) {
    std::vector<std::string> diffs;
    auto theirs = ReadLibreOfficeCsv(csv);
    std::vector<std::string> known;
    // Only a sheet named like our first sheet is kept, and its cells are then keyed by (row,
    // column) alone.
    if (book.Sheets.Count() > 0) known.push_back(Escape(book.Sheets[0].Name()));
    CellMap all = OurCells(book, known);
    std::map<std::pair<int, int>, CellValue> ours;
    // Empty texts are dropped because the CSV export leaves empty fields out.
    for (const auto& [key, value] : all)
        if (!(value.kind == "text" && value.text.empty()))
            ours[{std::get<1>(key), std::get<2>(key)}] = value;
    for (const auto& [at, field] : theirs) {
        CellKey key{"first sheet", at.first, at.second};
        auto it = ours.find(at);
        std::string kind = "text", value = field.text;
        // An unquoted field is a number if CsvNumber takes it, else a boolean for TRUE or FALSE,
        // else an error text such as "#N/A".
        if (!field.quoted) {
            value = CsvNumber(field.text);
            kind = "number";
            if (value.empty()) {
                value = field.text;
                kind = value == "TRUE" || value == "FALSE" ? "boolean" : "error";
            }
        } else {
            // Quoted text is escaped to match the escaped form of our texts.
            value = Escape(value);
        }
        if (it == ours.end())
            diffs.push_back(Describe(key) + " missing, LibreOffice: " + field.text);
        else if (it->second.kind != kind || it->second.text != value)
            diffs.push_back(Describe(key) + " ours " + it->second.kind + " '" + it->second.text +
                            "', LibreOffice " + kind + " '" + value + "'");
    }
    // Cells we hold that LibreOffice's first sheet leaves empty also count as differences.
    for (const auto& [at, value] : ours)
        if (!theirs.count(at))
            diffs.push_back(Describe({"first sheet", at.first, at.second}) +
                            " only ours: " + value.text);
    return diffs;
}

// Each file's outcome on the test's output, so that a run accounts for every file.
void Report(const std::string& file, const std::string& outcome) {
    ::testing::Test::RecordProperty("outcome", outcome);
    // endl flushes, so each outcome reaches the log even if a later file crashes the run.
    std::cout << "corpus: " << file << ": " << outcome << std::endl;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, MatchesXlrd) {
    // The empty parameter from CorpusFiles stands for an absent corpus.
    if (GetParam().empty()) GTEST_SKIP() << "corpus not present";
    std::string path = std::string(TW_XLS_CORPUS) + "/" + GetParam();
    TXlsWorkbook book;
    book.Filename = path;
    std::string error;
    // A refusal is kept as its message rather than failing at once, since which reader counts as
    // right is decided only after xlrd has run. The message must be non-empty because an empty
    // error means the file was read.
    try {
        book.Read();
    } catch (const std::exception& e) {
        error = e.what();
        EXPECT_FALSE(error.empty());
    }
    CellMap theirs;
    std::vector<std::string> sheets;
    if (!ReadWithXlrd(path, theirs, sheets)) {
        // xlrd refuses it: LibreOffice is the oracle, as cached by make_fixtures.sh.
        std::string lo =
            std::string(TW_FIXTURES) + "/xls-corpus-lo/" + fs::path(GetParam()).stem().string();
        if (fs::exists(lo + ".csv")) {
            ASSERT_TRUE(error.empty()) << "LibreOffice reads the file but we refuse it: " << error;
            auto diffs = CompareWithLibreOffice(book, lo + ".csv");
            EXPECT_TRUE(diffs.empty()) << diffs.size() << " differences" << Shown(diffs);
            Report(GetParam(), "xlrd refuses it; same values as LibreOffice");
        } else if (fs::exists(lo + ".refused")) {
            ASSERT_FALSE(error.empty()) << "xlrd and LibreOffice refuse the file but we read it";
            Report(GetParam(), "refused by xlrd, LibreOffice and us: " + error);
        } else {
            ADD_FAILURE() << "xlrd refuses the file and LibreOffice's reading of it is not "
                             "cached: run tests/fixtures/xls-corpus-lo/make_fixtures.sh";
        }
        return;
    }
    ASSERT_TRUE(error.empty()) << "xlrd reads the file but we refuse it: " << error;
    CellMap ours = OurCells(book, sheets);
    std::vector<std::string> diffs;
    for (const auto& [key, value] : theirs) {
        auto it = ours.find(key);
        if (it == ours.end()) {
            // An empty text that xlrd reports and we leave out is not a difference, just as an
            // empty text held only by us is not.
            if (!(value.kind == "text" && value.text.empty()))
                diffs.push_back(Describe(key) + " missing, xlrd: " + value.text);
        } else if (it->second.kind != value.kind || it->second.text != value.text) {
            diffs.push_back(Describe(key) + " ours " + it->second.kind + " '" + it->second.text +
                            "', xlrd " + value.kind + " '" + value.text + "'");
        }
    }
    for (const auto& [key, value] : ours)
        if (!theirs.count(key) && !(value.kind == "text" && value.text.empty()))
            diffs.push_back(Describe(key) + " only ours: " + value.text);
    EXPECT_TRUE(diffs.empty()) << diffs.size() << " differences" << Shown(diffs);
    // Only a file with no differences reports an outcome here.
    if (diffs.empty()) Report(GetParam(), "same values as xlrd");
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names keep only letters and digits: "my-file.xls" becomes
                             // "my_file_xls", and the empty parameter becomes "absent".
                             std::string name = info.param.empty() ? "absent" : info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
} // namespace tw::xls
