// The .xlsx and .ods reader: one edit saved by LibreOffice in three formats reads the same,
// Office Open XML details are read as spreadsheet programs mean them, and hostile packages are
// refused with a reason instead of filling memory or crashing.
#include "xls/PackageReader.h"
#include "xls/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tw::xls;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TPart {
    std::string Name;
    std::string Data;
    bool Stored = false;
};

// A ZIP made by libzip in memory.
Bytes MakeZip(const std::vector<TPart>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const TPart& p : parts) {
        zip_source_t* s = zip_source_buffer(z, p.Data.data(), p.Data.size(), 0);
        const zip_int64_t i = zip_file_add(z, p.Name.c_str(), s, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(i, 0) << p.Name;
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i),
                                 p.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    Bytes bytes(static_cast<std::size_t>(zip_source_tell(out)));
    zip_source_seek(out, 0, SEEK_SET);
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

// Every occurrence of `from` in the bytes replaced by `to` of the same length: names in local
// and central headers, made with a placeholder of that length.
void Patch(Bytes& bytes, std::string_view from, std::string_view to) {
    ASSERT_EQ(from.size(), to.size());
    for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i)
        if (std::equal(from.begin(), from.end(), bytes.begin() + static_cast<long>(i)))
            std::copy(to.begin(), to.end(), bytes.begin() + static_cast<long>(i));
}

// Sets the uncompressed size of the entries declaring `from` to `to`, in the local and the
// central headers alike.
void DeclareSize(Bytes& zip, std::uint32_t from, std::uint32_t to) {
    for (std::size_t i = 0; i + 30 < zip.size(); ++i) {
        if (zip[i] != 'P' || zip[i + 1] != 'K') continue;
        const bool local = zip[i + 2] == 3 && zip[i + 3] == 4;
        const bool central = zip[i + 2] == 1 && zip[i + 3] == 2;
        if (!local && !central) continue;
        const std::size_t at = i + (local ? 22 : 24);
        const std::uint32_t size = static_cast<std::uint32_t>(
            zip[at] | zip[at + 1] << 8 | zip[at + 2] << 16 | zip[at + 3] << 24);
        if (size != from) continue;
        for (int b = 0; b < 4; ++b) zip[at + b] = static_cast<std::uint8_t>(to >> (8 * b));
    }
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string WorkbookXml(const std::vector<std::string>& names) {
    std::string x =
        std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>";
    for (std::size_t i = 0; i < names.size(); ++i)
        x += "<sheet name=\"" + names[i] + "\" sheetId=\"" + std::to_string(i + 1) +
             "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    return x + "</sheets></workbook>";
}

std::string RelsXml(std::size_t sheets, const std::string& worksheetTarget = "worksheets/sheet") {
    std::string x = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "relationships\">";
    for (std::size_t i = 1; i <= sheets; ++i)
        x += "<Relationship Id=\"rId" + std::to_string(i) +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "worksheet\" Target=\"" +
             worksheetTarget + std::to_string(i) + ".xml\"/>";
    x += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    return x + "</Relationships>";
}

std::string SheetXml(const std::string& data, const std::string& after = "") {
    return std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" + data + "</sheetData>" +
           after + "</worksheet>";
}

// An .xlsx with one sheet and the given shared strings (<si> items).
Bytes Xlsx(const std::string& sheetData, const std::string& strings = "",
           const std::string& afterData = "") {
    return MakeZip({{"xl/workbook.xml", WorkbookXml({"S"})},
                    {"xl/_rels/workbook.xml.rels", RelsXml(1)},
                    {"xl/sharedStrings.xml",
                     std::string("<sst xmlns=\"") + kMain + "\">" + strings + "</sst>"},
                    {"xl/worksheets/sheet1.xml", SheetXml(sheetData, afterData)}});
}

// An .ods whose first table holds the given rows.
Bytes Ods(const std::string& rows) {
    const std::string content =
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"T\">" +
        rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
    return MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                    {"content.xml", content}});
}

void Read(TXlsWorkbook& book, const Bytes& bytes) {
    book.Clear();
    book.Sheets.Clear();
    ReadPackage(book, bytes);
}

std::string Refusal(const Bytes& bytes, const TPackageLimits& limits = {}) {
    TXlsWorkbook book;
    book.Sheets.Clear();
    try {
        ReadPackage(book, bytes, limits);
    } catch (const EXlsError& e) {
        return e.what();
    }
    return "(read)";
}

// Sheet names, then every cell that holds something: row, column, kind, text.
std::string Dump(const TXlsWorkbook& book, bool skipBlank = true) {
    std::string out;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const TSheet& sheet = book.Sheets[i];
        out += "[" + sheet.Name() + "]\n";
        sheet.Cells().ForEach([&](const TCell& cell, int col, int row) {
            if (skipBlank && cell.Kind == ckBlank) return;
            out += std::to_string(row) + "," + std::to_string(col) + " " +
                   std::to_string(cell.Kind) + " " + sheet.GetCellText(col, row) + "\n";
        });
        for (const auto& m : sheet.MergedCells)
            out += "merged " + std::to_string(m->Col1) + "," + std::to_string(m->Row1) + "-" +
                   std::to_string(m->Col2) + "," + std::to_string(m->Row2) + "\n";
    }
    return out;
}

std::string Fixture(const std::string& name) {
    return std::string(TW_FIXTURES) + "/packages/" + name;
}

} // namespace

// One edit saved by LibreOffice as .xls, .xlsx and .ods: the same sheets, cells, kinds, numbers
// and merged ranges. LibreOffice writes the cached result of a text formula into .xls as the
// number 0, so that one cell is compared with the packages only; and it writes numbers into
// the packages with 15 significant digits, so numbers agree to those.
TEST(PackageReader, SameWorkbookInThreeFormats) {
    TXlsWorkbook xls, xlsx, ods;
    for (auto [book, name] :
         {std::pair{&xls, "values.xls"}, {&xlsx, "values.xlsx"}, {&ods, "values.ods"}}) {
        book->Filename = Fixture(name);
        ASSERT_NO_THROW(book->Read()) << name;
    }
    EXPECT_EQ(Dump(xlsx), Dump(ods));
    const TSheet& b = xlsx.Sheets[0];
    EXPECT_EQ(b.GetCellText(2, 3), "가나");
    EXPECT_EQ(b.FindCell(2, 3)->Kind, ckStringFormula);
    TFormulaData text;
    text.Text = "가나";
    xls.Sheets[0].SetCellFormula(2, 3, ckStringFormula, std::move(text), 0, 0);
    EXPECT_EQ(Dump(xls), Dump(xlsx));
    // What the dump shows, as a person reads the sheet.
    EXPECT_EQ(xlsx.Sheets.Count(), 2);
    EXPECT_EQ(b.Name(), "내역");
    EXPECT_EQ(b.GetCellWideText(0, 1), u"철근 가공  조립");
    EXPECT_EQ(b.GetCellText(0, 2), "첫 줄\n둘째 줄");
    EXPECT_EQ(b.GetCellNumber(1, 1), 0.1);
    EXPECT_EQ(b.GetCellNumber(1, 5), 0.3);   // as the package holds it, read exactly
    EXPECT_EQ(b.GetCellNumber(2, 2), 45352); // 2024-03-01
    EXPECT_EQ(b.GetCellText(3, 3), "#DIV/0!");
    EXPECT_EQ(b.GetCellText(2, 6), "a   bc"); // repeated row
    EXPECT_EQ(b.GetCellText(2, 7), "_x0041_ under_score");
    ASSERT_EQ(b.MergedCells.Count(), 1);
}

// The format is told by the content: a package under an .xls name, an .xls under a package
// name.
TEST(PackageReader, FormatByContentNotName) {
    const fs::path dir = fs::temp_directory_path() / ("tw-package-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::pair<const char*, const char*> cases[] = {
        {"values.xlsx", "a.xls"}, {"values.ods", "b.xlsx"}, {"values.xls", "c.ods"}};
    for (auto [from, to] : cases) {
        fs::copy_file(Fixture(from), dir / to, fs::copy_options::overwrite_existing);
        TXlsWorkbook book;
        book.Filename = (dir / to).string();
        ASSERT_NO_THROW(book.Read()) << to;
        EXPECT_EQ(book.Sheets[0].GetCellText(0, 0), "공종명") << to;
    }
    fs::remove_all(dir);
}

// Office Open XML as other writers save it: rich-text runs without their phonetic guides,
// escapes, inline texts, cells and rows without references, booleans, errors, dates, text
// formula results, a prefixed namespace, relationship targets from the package root.
TEST(PackageReader, OfficeOpenXmlCells) {
    const std::string strings =
        "<si><t>plain</t></si>"
        "<si><r><t>ri</t></r><r><rPr/><t>ch</t></r><rPh sb=\"0\" eb=\"1\"><t>ルビ</t></rPh></si>"
        "<si><t>a_x000D_b_x005F_x0041_</t></si>";
    const std::string data =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c t=\"s\"><v>2</v></c><c t=\"inlineStr\"><is><t>in</t><r><t>line</t></r></is></c></row>"
        "<row><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"d\"><v>2024-03-01T12:00:00"
        "</v></c><c><f>1+1</f><v>2</v></c><c t=\"str\"><f>\"x\"</f><v>x</v></c>"
        "<c t=\"b\"><f>TRUE</f><v>0</v></c><c><f>A9</f></c><c s=\"3\"/></row>"
        "<row r=\"5\"><c r=\"IV5\"><v>1.5E+3</v></c><c r=\"IW5\"><v>9</v></c></row>"
        "<row r=\"65537\"><c r=\"A65537\"><v>9</v></c></row>";
    TXlsWorkbook book;
    Read(book, Xlsx(data, strings, "<mergeCells><mergeCell ref=\"IU1:XFD2\"/></mergeCells>"));
    const TSheet& s = book.Sheets[0];
    EXPECT_EQ(Dump(book), "[S]\n"
                          "0,0 5 plain\n0,1 5 rich\n0,2 5 a\rb_x0041_\n0,3 5 inline\n"
                          "1,0 6 TRUE\n1,1 7 #N/A\n1,2 4 45352.5\n1,3 8 2\n1,4 9 x\n1,5 10 FALSE\n"
                          "4,255 4 1500\n"
                          "merged 254,0-255,1\n");
    EXPECT_EQ(s.FindCell(0, 0)->Kind, ckString);

    // A prefixed namespace, a strict namespace for the id, targets from the package root.
    const std::string strict = "http://purl.oclc.org/ooxml/officeDocument/relationships";
    Bytes prefixed = MakeZip(
        {{"xl/workbook.xml", std::string("<x:workbook xmlns:x=\"") + kMain + "\" xmlns:r=\"" +
                                 strict + "\"><x:sheets><x:sheet name=\"P\" sheetId=\"1\" " +
                                 "r:id=\"rId1\"/></x:sheets></x:workbook>"},
         {"xl/_rels/workbook.xml.rels", RelsXml(1, "/xl/ws/../worksheets/sheet")},
         {"xl/worksheets/sheet1.xml",
          std::string("<x:worksheet xmlns:x=\"") + kMain +
              "\"><x:sheetData><x:row><x:c><x:v>7</x:v></x:c></x:row></x:sheetData>"
              "</x:worksheet>"}});
    Read(book, prefixed);
    EXPECT_EQ(Dump(book), "[P]\n0,0 4 7\n");
}

// OpenDocument: repeated rows and cells, spans, paragraphs and spaces, comments left out,
// dates and times, booleans, text formulas and errors as LibreOffice marks them.
TEST(PackageReader, OpenDocumentCells) {
    const std::string rows =
        "<table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" "
        "office:value=\"3\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>";
    TXlsWorkbook book;
    Read(book, Ods(rows));
    EXPECT_EQ(Dump(book), "[T]\n0,0 4 3\n0,1 4 3\n1,0 4 3\n1,1 4 3\n");

    const std::string cells =
        "<table:table-row><table:table-cell office:value-type=\"string\">"
        "<office:annotation><text:p>note</text:p></office:annotation>"
        "<text:p>a<text:s text:c=\"2\"/>b<text:span>c</text:span></text:p><text:p>d</text:p>"
        "</table:table-cell>"
        "<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"3\" "
        "office:value-type=\"date\" office:date-value=\"1899-12-31T06:00:00\"/>"
        "<table:covered-table-cell/>"
        "<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H00M00S\"/>"
        "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>"
        "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" "
        "office:value=\"0\" "
        "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
        "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
        "<table:table-cell table:formula=\"of:=&quot;z&quot;\" office:value-type=\"string\" "
        "office:string-value=\"z\"><text:p>shown</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"300\" office:value-type=\"float\" "
        "office:value=\"1\"/></table:table-row>";
    Read(book, Ods(cells));
    std::string expected = "[T]\n0,0 5 a  bc\nd\n0,1 4 1.25\n0,3 4 1.5\n0,4 6 FALSE\n"
                           "0,5 11 #DIV/0!\n0,6 9 z\n";
    for (int col = 7; col <= 255; ++col) expected += "0," + std::to_string(col) + " 4 1\n";
    EXPECT_EQ(Dump(book), expected + "merged 1,0-2,2\n");
}

// Packages that must be refused, each with its reason; none may be read half or fill memory.
TEST(PackageReader, HostilePackagesAreRefused) {
    const std::string okSheet = SheetXml("<row><c><v>1</v></c></row>");
    auto xlsxWith = [&](const std::string& sheet) {
        return MakeZip({{"xl/workbook.xml", WorkbookXml({"S"})},
                        {"xl/_rels/workbook.xml.rels", RelsXml(1)},
                        {"xl/worksheets/sheet1.xml", sheet}});
    };
    std::string deep = std::string("<worksheet xmlns=\"") + kMain + "\">";
    for (int i = 0; i < 200; ++i) deep += "<a>";
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
        SheetXml("<row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row>");

    Bytes extra = MakeZip({{"xl/workbook.xml", WorkbookXml({"S"})}, {"xx/evil", "x"}});
    Bytes dotdotName = extra, absolute = extra,
          duplicate =
              MakeZip({{"xl/workbook.xml", WorkbookXml({"S"})}, {"xl/a", "1"}, {"xl/b", "2"}});
    Patch(dotdotName, "xx/evil", "../evil");
    Patch(absolute, "xx/evil", "/x/evil");
    Patch(duplicate, "xl/b", "xl/a");
    Bytes truncated = xlsxWith(okSheet);
    truncated.resize(truncated.size() / 2);
    Bytes manyEntries = [] {
        std::vector<TPart> parts{{"xl/workbook.xml", WorkbookXml({"S"})}};
        for (int i = 0; i < 12; ++i) parts.push_back({"p" + std::to_string(i), "x"});
        return MakeZip(parts);
    }();
    TPackageLimits fewEntries;
    fewEntries.Zip.MaxEntries = 10;
    TPackageLimits smallBudget;
    smallBudget.Zip.TotalFloor = 500;
    smallBudget.Zip.MaxTotalRatio = 0;

    const std::string repeated =
        "<table:table-row table:number-rows-repeated=\"65536\"><table:table-cell "
        "table:number-columns-repeated=\"256\" office:value-type=\"float\" office:value=\"1\"/>"
        "</table:table-row>";
    const std::string spaces = "<table:table-row><table:table-cell office:value-type=\"string\">"
                               "<text:p><text:s text:c=\"99999999999\"/></text:p>"
                               "</table:table-cell></table:table-row>";

    struct TCase {
        const char* What;
        Bytes Package;
        const char* Reason;
        TPackageLimits Limits = {};
    };
    const std::vector<TCase> cases = {
        {"parts together above the budget", Xlsx(std::string(300, ' '), std::string(300, ' ')),
         "the parts inflate to more than the package can hold", smallBudget},
        {"entry above its folder", dotdotName, "outside the package: ../evil"},
        {"absolute entry", absolute, "outside the package: /x/evil"},
        {"two entries of one name", duplicate, "already exists"},
        {"too many entries", manyEntries, "more than 10 entries", fewEntries},
        {"truncated", truncated, "Workbook package: "},
        {"entity expansion", xlsxWith(laughs), "document type declaration"},
        {"nesting", xlsxWith(deep), "nested deeper than 128"},
        {"string index", Xlsx("<row><c t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si>"),
         "SST index out of range (1:1)"},
        {"relationship outside",
         MakeZip({{"xl/workbook.xml", WorkbookXml({"S"})},
                  {"xl/_rels/workbook.xml.rels", RelsXml(1, "../../etc/sheet")}}),
         "pointing outside the package"},
        {"billions of cells by repetition", Ods(repeated), "repeated cells"},
        {"billions of spaces", Ods(spaces), "text longer than the limit"},
        {"not a workbook", MakeZip({{"word/document.xml", "<w/>"}}), "neither"},
        {"number", Xlsx("<row><c><v>1x</v></c></row>"), "a number 1x"},
        {"string index beyond any table", Xlsx("<row><c t=\"s\"><v>1E+20</v></c></row>"),
         "a shared string index 1E+20"},
        {"reference", Xlsx("<row><c r=\"A0\"><v>1</v></c></row>"), "a cell named A0"},
    };
    for (const TCase& c : cases) {
        const std::string reason = Refusal(c.Package, c.Limits);
        EXPECT_NE(reason.find(c.Reason), std::string::npos) << c.What << ": " << reason;
    }

    // Declared sizes that lie, in both headers: smaller than the part; larger than deflate can
    // make of the compressed bytes, refused before anything is inflated.
    const std::string sheet = SheetXml("<row><c><v>12345</v></c></row>");
    Bytes smaller = xlsxWith(sheet), larger = smaller;
    DeclareSize(smaller, static_cast<std::uint32_t>(sheet.size()),
                static_cast<std::uint32_t>(sheet.size() - 10));
    DeclareSize(larger, static_cast<std::uint32_t>(sheet.size()), 256u << 20);
    EXPECT_NE(Refusal(smaller).find("Workbook package: "), std::string::npos) << Refusal(smaller);
    EXPECT_NE(Refusal(larger).find("inflates more than 1100 times"), std::string::npos)
        << Refusal(larger);
}

// A sheet that declares the whole grid but holds one cell costs one cell: nothing is made from
// declared sizes.
TEST(PackageReader, DeclaredSizesMakeNothing) {
    TXlsWorkbook book;
    Read(book, Xlsx("<row r=\"1\" spans=\"1:16384\"><c r=\"A1\"><v>1</v></c></row>"
                    "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row>",
                    "", ""));
    EXPECT_EQ(book.Sheets[0].Cells().Count(), 1u);
}
