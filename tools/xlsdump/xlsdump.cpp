// xlsdump: prints every cell of a workbook (.xls, .xlsx or .ods), one line each (sheet, row,
// column, kind, text); --formats adds each cell's format, --records lists the BIFF records of the
// workbook stream of an .xls.
#include "xls/BiffRecords.h"
#include "xls/XlsStream.h"
#include "xls/XlsWorkbook.h"
#include "xls/ZipPackage.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

using namespace tw::xls;

// Record bodies longer than this are marked in the listing and reported once on stderr, but they
// are still walked.
constexpr std::size_t kLongestRecord = 8224;

const char* KindName(TCellKind kind) {
    switch (kind) {
    case ckBlank:
        return "blank";
    case ckFloat:
        return "number";
    case ckString:
        return "text";
    case ckBoolean:
        return "boolean";
    case ckError:
        return "error";
    default:
        return "formula";
    }
}

const char* AlignmentName(TCellHorizAlignment a) {
    static const char* const kNames[] = {"general", "left",    "center",      "right",
                                         "fill",    "justify", "centeracross"};
    // Values beyond chaCenterAcross print as general, so the seven-entry table is never indexed
    // past its end.
    return a <= chaCenterAcross ? kNames[a] : "general";
}

// Tabs and line breaks inside a text would break the line format.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string FormatColumns(const TXlsWorkbook& book, const TCell& cell) {
    int xf = cell.FormatIndex;
    std::string out = "\t" + std::to_string(xf);
    // An out-of-range format index still adds six empty fields, so every --formats line has the
    // same number of tab-separated columns as a line with a valid format.
    if (xf < 0 || xf >= book.Formats.Count()) return out + "\t\t\t\t\t\t";
    const TCellFormat& f = book.Formats[xf];
    std::string numberFormat = f.NumberFormat();
    out += "\t" + Escape(numberFormat.empty() ? "General" : numberFormat);
    if (f.FontIndex() >= 0 && f.FontIndex() < book.Fonts.Count()) {
        const TXFont& font = book.Fonts[f.FontIndex()];
        out += "\t" + Escape(font.Name) + "\t" + std::to_string(font.Size) + "\t" +
               (font.Style.Has(xfsBold) ? "bold" : "regular");
    } else {
        out += "\t\t\t";
    }
    out += "\t";
    // The fill column stays empty when the format has no fill pattern.
    if (f.FillPatternPattern() != 0) out += std::to_string(f.FillPatternForeColor());
    out += "\t";
    out += AlignmentName(f.HorizAlignment());
    return out;
}

int DumpCells(const std::string& path, bool formats) {
    TXlsWorkbook book;
    book.Filename = path;
    book.Read();
    std::string line;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const TSheet& sheet = book.Sheets[i];
        std::string name = Escape(sheet.Name());
        // ForEach passes the column before the row, while the printed line puts the row first.
        sheet.Cells().ForEach([&](const TCell& cell, int col, int row) {
            line = name + "\t" + std::to_string(row) + "\t" + std::to_string(col) + "\t" +
                   KindName(cell.Kind) + "\t" + Escape(sheet.GetCellText(col, row));
            if (formats) line += FormatColumns(book, cell);
            line += '\n';
            // fwrite with an explicit length writes the whole line even if a cell text holds a
            // zero byte.
            std::fwrite(line.data(), 1, line.size(), stdout);
        });
    }
    return 0;
}

int DumpRecords(const std::string& path) {
    TXlsStream stream;
    stream.OpenRead(path);
    std::span<const std::uint8_t> data = stream.Contents();
    // Package formats are zip archives with no BIFF record stream, so listing them is refused with
    // exit code 1.
    if (zip::LooksLikeZip(data)) {
        std::fprintf(stderr, "xlsdump: %s is a workbook package (.xlsx, .ods): it has no records\n",
                     path.c_str());
        return 1;
    }
    std::size_t pos = 0;
    bool tooLong = false;
    // Each record is a 4-byte header, a little-endian id and body length, followed by the body.
    // For example, bytes 09 08 10 00 give id 0x0809 and a 16-byte body, and the next header starts
    // 20 bytes later.
    while (pos + 4 <= data.size()) {
        unsigned id = data[pos] | (data[pos + 1] << 8);
        std::size_t length = data[pos + 2] | (data[pos + 3] << 8);
        std::string_view name = biff::RecordName(static_cast<std::uint16_t>(id));
        std::printf("%zu\t0x%04X\t%.*s\t%zu", pos, id, static_cast<int>(name.size()), name.data(),
                    length);
        if (length > kLongestRecord) {
            std::printf("\tlonger than %zu bytes", kLongestRecord);
            tooLong = true;
        }
        std::printf("\n");
        // Written as a subtraction so pos + 4 + length cannot overflow; the loop condition
        // guarantees pos + 4 <= size, so the subtraction never wraps.
        if (length > data.size() - pos - 4) {
            std::printf("%zu\ttruncated record\n", pos);
            break;
        }
        pos += 4 + length;
    }
    if (tooLong)
        std::fprintf(stderr, "xlsdump: %s has records longer than %zu bytes\n", path.c_str(),
                     kLongestRecord);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string_view mode;
    std::string path;
    int files = 0;
    // The last mode flag wins, and flags may come before or after the file; exactly one non-flag
    // argument is accepted.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--formats" || arg == "--records") {
            mode = arg;
        } else {
            path = arg;
            ++files;
        }
    }
    if (files != 1) {
        std::fprintf(stderr, "usage: xlsdump [--formats | --records] FILE\n");
        return 1;
    }
    try {
        return mode == "--records" ? DumpRecords(path) : DumpCells(path, mode == "--formats");
    } catch (const std::exception& e) {
        // Output already produced goes out before the error text, so when both streams share a
        // terminal the error follows the partial listing.
        std::fflush(stdout);
        std::fprintf(stderr, "xlsdump: %s: %s\n", path.c_str(), e.what());
        return 1;
    }
}
