// Office Open XML workbooks: the workbook part with its relationships, the shared strings and
// each worksheet's cells and merged ranges, read as streams.
#include "xls/PackageReader.h"
#include "xls/XlsWorkbook.h"
#include "xls/XmlReader.h"

#include "platform/codepage.h"

#include <algorithm>
#include <exception>
#include <map>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

namespace tw::xls::package {

namespace {

// Each refusal in this reader goes through here, so every message carries the same prefix; being
// noreturn, it can end a branch that would otherwise need a value.
[[noreturn]] void Refuse(const std::string& what) {
    throw EXlsError("Workbook package: " + what);
}

// ---- Relationships ----------------------------------------------------------------------------

struct TRelationship {
    std::string Type; // the last segment of the type URI ("worksheet", "sharedStrings")
    // The package entry name after ResolveTarget, without a leading slash, so it can be looked up
    // in the zip as is.
    std::string Target;
};

// A target relative to the folder of the part that names it, as a package entry name.
std::string ResolveTarget(std::string_view folder, std::string_view target) {
    // A target with a leading slash is taken from the package root, so the folder is left out;
    // otherwise the folder's segments come first.
    std::string path;
    if (!target.empty() && target.front() == '/')
        target.remove_prefix(1);
    else
        path = folder;
    // Segments work as a stack: ".." pops one and "." or empty segments are dropped. For example,
    // folder "xl/" with target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and with
    // "../docProps/app.xml" it gives "docProps/app.xml".
    std::vector<std::string> segments;
    auto push = [&](std::string_view all) {
        std::size_t start = 0;
        // The `<=` lets the last segment through when no slash follows it; a trailing slash only
        // yields an empty segment, which is dropped.
        while (start <= all.size()) {
            std::size_t end = all.find('/', start);
            if (end == std::string_view::npos) end = all.size();
            const std::string_view seg = all.substr(start, end - start);
            if (seg == "..") {
                // A ".." with nothing left to pop would climb above the package root, so it is
                // refused rather than ignored.
                if (segments.empty()) Refuse("a relationship pointing outside the package");
                segments.pop_back();
            } else if (!seg.empty() && seg != ".") {
                segments.emplace_back(seg);
            }
            // When no slash is left, end + 1 passes the size and the loop ends.
            start = end + 1;
        }
    };
    push(path);
    push(target);
    // Segments are joined with single slashes and no leading one, which is the form of zip entry
    // names.
    std::string out;
    for (const std::string& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return out;
}

// Fills Relationships from a .rels part, keyed by Id, with each target resolved against the folder
// of the part that owns the relationships.
class TRelsHandler : public xml::THandler {
public:
    explicit TRelsHandler(std::string folder) : folder_(std::move(folder)) {}
    // emplace keeps the first relationship when an Id is repeated.
    std::map<std::string, TRelationship> Relationships;

    void Start(std::string_view name, const xml::TAttributes& a) override {
        if (xml::LocalName(name) != "Relationship") return;
        const char* id = a.Find("Id");
        const char* type = a.Find("Type");
        const char* target = a.Find("Target");
        const char* mode = a.Find("TargetMode");
        // A relationship that lacks Id, Type or Target, or that points outside the package, is
        // skipped silently rather than refused.
        if (!id || !type || !target || (mode && std::string_view(mode) == "External")) return;
        std::string_view t = type;
        // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole type is kept;
        // ".../relationships/worksheet" becomes "worksheet".
        t = t.substr(t.rfind('/') + 1);
        Relationships.emplace(id, TRelationship{std::string(t), ResolveTarget(folder_, target)});
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
    // Relationships carry everything in attributes, so no character data is delivered.
    bool WantText() const override { return false; }

private:
    std::string folder_;
};

// ---- Workbook ----------------------------------------------------------------------------------

struct TSheetEntry {
    std::string Name;
    // The key to look up in TRelsHandler::Relationships.
    std::string RelationshipId;
};

// The sheets come out in document order, and that order becomes the order of the workbook's
// sheets.
class TWorkbookHandler : public xml::THandler {
public:
    std::vector<TSheetEntry> Sheets;
    bool Date1904 = false;

    void Start(std::string_view name, const xml::TAttributes& a) override {
        const std::string_view local = xml::LocalName(name);
        // Only a sheet inside <sheets> counts; inSheets_ is set by the start of <sheets> and
        // cleared by its end.
        if (local == "sheet" && inSheets_) {
            const char* sheetName = a.Find("name");
            // The relationship id is the attribute "id" of the relationships namespace (r:id).
            const char* id = a.FindQualified("id");
            // Unlike a faulty relationship, which is skipped, a sheet without name or id fails the
            // whole read.
            if (!sheetName || !id) Refuse("xl/workbook.xml: a sheet without name or id");
            Sheets.push_back({sheetName, id});
        } else if (local == "sheets") {
            inSheets_ = true;
        } else if (local == "workbookPr") {
            const char* d = a.Find("date1904");
            // Only "1" and "true" turn the flag on; any other value, or no attribute, leaves it
            // false.
            Date1904 = d && (std::string_view(d) == "1" || std::string_view(d) == "true");
        }
    }
    void End(std::string_view name) override {
        if (xml::LocalName(name) == "sheets") inSheets_ = false;
    }
    void Text(std::string_view) override {}
    bool WantText() const override { return false; }

private:
    bool inSheets_ = false;
};

// ---- Texts
// ---------------------------------------------------------------------------------------

// Collects the text of a string item (<si>, <is>): its <t> and those of its runs <r>, without
// the phonetic guides <rPh>.
class TRichText {
public:
    // maxText bounds the collected text of one item, counted before escapes are decoded.
    explicit TRichText(std::size_t maxText) : maxText_(maxText) {}
    // Must be called at the start of each item so text, the <t> flag and the phonetic depth of the
    // previous item do not leak into it.
    void Reset() {
        text_.clear();
        inT_ = false;
        phonetic_ = 0;
    }
    // phonetic_ counts nested <rPh> elements, so a <t> anywhere inside one is not collected.
    void Start(std::string_view local) {
        if (local == "rPh")
            ++phonetic_;
        else if (local == "t" && phonetic_ == 0)
            inT_ = true;
    }
    // The guard keeps an unmatched </rPh> from driving the depth below zero.
    void End(std::string_view local) {
        if (local == "rPh" && phonetic_ > 0)
            --phonetic_;
        else if (local == "t")
            inT_ = false;
    }
    bool Collecting() const { return inT_; }
    // The limit covers the sum of all pieces: with maxText 10 and 6 bytes held, a 5-byte piece
    // gives 11 and is refused.
    void Append(std::string_view piece) {
        if (text_.size() + piece.size() > maxText_)
            Refuse("a text longer than " + std::to_string(maxText_) + " bytes");
        text_ += piece;
    }
    // Leaves the buffer as it is, so Reset must come before the next item.
    std::string Take() { return DecodeEscapes(text_); }

private:
    std::size_t maxText_;
    std::string text_;
    bool inT_ = false;
    int phonetic_ = 0;
};

// A pure ASCII text is stored as is under flag 0, where its byte count is its character count. Any
// other text is converted to UTF-16 and stored as two bytes per code unit, low byte first, under
// flag 1 with the count in code units.
void AppendSharedString(TSST2& sst, std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        sst.AppendEntry(0, static_cast<std::uint32_t>(utf8.size()), utf8);
        return;
    }
    const std::u16string wide = codepage::Utf8ToUtf16(utf8);
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    // For example, "é" is two UTF-8 bytes but one code unit U+00E9, stored as the bytes E9 00 with
    // a count of 1.
    for (char16_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    sst.AppendEntry(1, static_cast<std::uint32_t>(wide.size()), bytes);
}

// Adds one table entry per <si>, in document order, so the n-th item becomes entry n, the index
// that worksheet cells name.
class TSharedStringsHandler : public xml::THandler {
public:
    TSharedStringsHandler(TSST2& sst, std::size_t maxText) : sst_(sst), text_(maxText) {}

    void Start(std::string_view name, const xml::TAttributes&) override {
        const std::string_view local = xml::LocalName(name);
        // Every element nested in an item, however deep, is passed to the rich text, which picks
        // out <t> and <rPh>.
        if (local == "si") {
            inItem_ = true;
            text_.Reset();
        } else if (inItem_) {
            text_.Start(local);
        }
    }
    void End(std::string_view name) override {
        const std::string_view local = xml::LocalName(name);
        // An item with no text still adds an empty entry, so the indices of the items after it
        // stay aligned.
        if (local == "si" && inItem_) {
            inItem_ = false;
            AppendSharedString(sst_, text_.Take());
        } else if (inItem_) {
            text_.End(local);
        }
    }
    // The reader only calls this while WantText is true, which already implies being inside an
    // item.
    void Text(std::string_view text) override { text_.Append(text); }
    bool WantText() const override { return inItem_ && text_.Collecting(); }

private:
    TSST2& sst_;
    TRichText text_;
    bool inItem_ = false;
};

// ---- Worksheets
// ----------------------------------------------------------------------------------

// A cell reference such as "AB12" into a zero-based column and row; false when it is not one.
bool ParseReference(std::string_view ref, std::int64_t& col, std::int64_t& row) {
    // Letters form a base-26 number without a zero digit and with at most three letters, folded to
    // upper case: "AB12" gives 1*26+2 = 28, so column 27, and row 12, so row 11.
    std::size_t i = 0;
    std::int64_t c = 0;
    while (i < ref.size() && i < 3) {
        char ch = ref[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') break;
        c = c * 26 + (ch - 'A' + 1);
        ++i;
    }
    // Without letters, or with letters and no digits, it is not a reference; a fourth letter stops
    // the letter loop and then fails the digit check.
    if (i == 0 || i == ref.size()) return false;
    std::int64_t r = 0;
    for (std::size_t j = i; j < ref.size(); ++j) {
        // At most seven digits are read, so r stays small before the range check.
        if (ref[j] < '0' || ref[j] > '9' || j - i >= 7) return false;
        r = r * 10 + (ref[j] - '0');
    }
    // Rows must lie between 1 and 1048576 and columns at most 16384, both still one-based here.
    if (r < 1 || r > 1048576 || c > 16384) return false;
    col = c - 1;
    row = r - 1;
    return true;
}

// What the worksheets leave until the shared strings are read (in a thread of their own):
// texts that go into the string table, and the largest string index the cells name.
struct TDeferred {
    // One text cell waiting for the string table to be complete, with its sheet and its zero-based
    // position.
    struct TText {
        TSheet* Sheet;
        std::int64_t Col, Row;
        TValue Value;
    };
    std::vector<TText> Texts;
    // Stays -1 when no cell names a shared string, so the range check after the join passes even
    // against an empty table.
    std::int64_t MaxShared = -1;
};

// A state machine over a worksheet part: sheetData, then row, then c with its v, f or is children.
// row_ and col_ follow the position so that rows and cells without a reference take the next one.
// Cells only name shared strings by index, and their own texts are deferred, because the string
// table is filled in parallel.
class TWorksheetHandler : public xml::THandler {
public:
    TWorksheetHandler(TSheet& sheet, TDeferred& deferred, std::string part, std::size_t maxText)
        : sheet_(sheet), deferred_(deferred), part_(std::move(part)), maxText_(maxText),
          inline_(maxText) {}

    void Start(std::string_view name, const xml::TAttributes& a) override {
        const std::string_view local = xml::LocalName(name);
        // Inside a cell every element belongs to the cell, and returning here keeps a nested
        // element from being taken for a row or a cell.
        if (inCell_) {
            if (inInline_) {
                inline_.Start(local);
            } else if (local == "v") {
                inValue_ = true;
                // hasValue_ is set even for an empty <v>; a second <v> replaces the first, since
                // value_ is cleared.
                hasValue_ = true;
                value_.clear();
            } else if (local == "f") {
                hasFormula_ = true;
            } else if (local == "is") {
                inInline_ = true;
                hasInline_ = true;
                inline_.Reset();
            }
            return;
        }
        if (inSheetData_) {
            if (local == "row") {
                const char* r = a.Find("r");
                if (r) {
                    const std::optional<double> n = ParseNumber(r);
                    // The row number must be a whole number from 1 to 1048576; any other value
                    // fails the read.
                    if (!n || *n < 1 || *n > 1048576 || *n != static_cast<std::int64_t>(*n))
                        Refuse(part_ + ": a row numbered " + r);
                    row_ = static_cast<std::int64_t>(*n) - 1;
                } else {
                    // Without r, a row follows the previous one; row_ starts at -1, so a first
                    // unnumbered row is row 0.
                    ++row_;
                }
                // -1 so that the first cell without a reference lands in column 0.
                col_ = -1;
            } else if (local == "c") {
                StartCell(a);
            }
            return;
        }
        if (local == "sheetData") {
            inSheetData_ = true;
        } else if (local == "mergeCell") {
            // Merged ranges lie outside sheetData; a mergeCell without ref is skipped.
            if (const char* ref = a.Find("ref")) AddMerged(ref);
        }
    }

    void End(std::string_view name) override {
        const std::string_view local = xml::LocalName(name);
        if (inCell_) {
            if (inInline_) {
                // Only the end of <is> leaves inline text; every other end inside it goes to the
                // rich text.
                if (local == "is")
                    inInline_ = false;
                else
                    inline_.End(local);
            } else if (local == "v") {
                inValue_ = false;
            } else if (local == "c") {
                EndCell();
            }
            return;
        }
        if (local == "sheetData") inSheetData_ = false;
    }

    // Inline text is bounded by the rich text's own limit; the <v> text by the same maxText here.
    void Text(std::string_view text) override {
        if (inInline_) {
            inline_.Append(text);
            return;
        }
        if (value_.size() + text.size() > maxText_)
            Refuse(part_ + ": a value longer than " + std::to_string(maxText_) + " bytes");
        value_ += text;
    }
    bool WantText() const override { return inValue_ || (inInline_ && inline_.Collecting()); }

private:
    void StartCell(const xml::TAttributes& a) {
        inCell_ = true;
        // Every per-cell flag is reset so nothing carries over from the previous cell.
        hasValue_ = hasFormula_ = hasInline_ = inInline_ = inValue_ = false;
        value_.clear();
        // A reference sets both column and row, overriding the row's own number; without one, the
        // cell takes the next column.
        if (const char* r = a.Find("r")) {
            std::int64_t row = 0;
            if (!ParseReference(r, col_, row)) Refuse(part_ + ": a cell named " + r);
            row_ = row;
        } else {
            ++col_;
        }
        const char* t = a.Find("t");
        // No t attribute means a number; an unknown type becomes kOther and is dropped at the end
        // of the cell.
        type_ = !t                            ? kNumber
                : xml::NameIs(t, "s")         ? kShared
                : xml::NameIs(t, "n")         ? kNumber
                : xml::NameIs(t, "str")       ? kFormulaText
                : xml::NameIs(t, "inlineStr") ? kInline
                : xml::NameIs(t, "b")         ? kBoolean
                : xml::NameIs(t, "e")         ? kError
                : xml::NameIs(t, "d")         ? kDate
                                              : kOther;
    }

    void EndCell() {
        inCell_ = false;
        // Cells beyond kMaxCol or kMaxRow are dropped without error, and so is a cell before any
        // row has set row_.
        if (col_ > kMaxCol || row_ > kMaxRow || row_ < 0) return;
        TValue v;
        v.formula = hasFormula_;
        if (type_ == kInline) {
            // The text is the <is> element's; a <v> beside it is not the cell's value.
            if (!hasInline_) return;
            v.kind = TValue::Text;
            v.text = inline_.Take();
            Put(std::move(v));
            return;
        }
        if (!hasValue_) return; // blank, or a formula without a result
        if (type_ == kShared) {
            const std::optional<double> n = ParseNumber(value_);
            // The index must be a whole number that fits in 32 bits. It cannot be checked against
            // the table yet, since the table is still being read, so only the largest one is kept,
            // for a check after the join.
            if (!n || *n < 0 || *n > 4294967295.0 || *n != static_cast<std::uint32_t>(*n))
                Refuse(part_ + ": a shared string index " + value_);
            const auto index = static_cast<std::uint32_t>(*n);
            deferred_.MaxShared = std::max<std::int64_t>(deferred_.MaxShared, index);
            sheet_.SetCellSSTIndex(static_cast<int>(col_), static_cast<int>(row_), index);
            return;
        }
        if (type_ == kFormulaText) {
            v.kind = TValue::Text;
            v.text = DecodeEscapes(value_);
        } else if (type_ == kBoolean) {
            v.kind = TValue::Boolean;
            // Only 1/true and 0/false are accepted; code stays 0 for false.
            if (value_ == "1" || value_ == "true")
                v.code = 1;
            else if (value_ != "0" && value_ != "false")
                Refuse(part_ + ": a boolean " + value_);
        } else if (type_ == kError) {
            // ErrorNumberOfText gives 0 when it knows no number for the text, and then the text
            // itself is kept.
            v.code = static_cast<std::uint8_t>(ErrorNumberOfText(value_));
            if (v.code != 0) {
                v.kind = TValue::Error;
            } else {
                v.kind = TValue::Text; // an error this model has no number for
                v.text = value_;
            }
        } else if (type_ == kDate) {
            const std::optional<double> d = DateSerial(value_);
            if (!d) Refuse(part_ + ": a date " + value_);
            v.kind = TValue::Number;
            v.number = *d;
        } else if (type_ == kNumber) {
            // An empty <v> on a number cell places nothing rather than failing.
            if (value_.empty()) return;
            const std::optional<double> n = ParseNumber(value_);
            if (!n) Refuse(part_ + ": a number " + value_);
            v.kind = TValue::Number;
            v.number = *n;
        } else {
            return; // a type no program writes
        }
        Put(std::move(v));
    }

    // Texts of their own go into the string table, which is being read meanwhile.
    void Put(TValue&& v) {
        // Non-formula texts wait in deferred_ until ReadXlsx has joined the strings thread, so
        // they are placed only after the thread has finished with the table; every other value
        // goes straight into the sheet.
        if (v.kind == TValue::Text && !v.formula)
            deferred_.Texts.push_back({&sheet_, col_, row_, std::move(v)});
        else
            PutValue(sheet_, col_, row_, v);
    }

    // Both corners are required; they are put in order, so "C3:A1" gives columns 0 to 2 and rows 0
    // to 2. A range that starts beyond the limits is dropped, and one that only ends beyond them
    // is clipped.
    void AddMerged(std::string_view ref) {
        const std::size_t colon = ref.find(':');
        std::int64_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (colon == std::string_view::npos || !ParseReference(ref.substr(0, colon), c1, r1) ||
            !ParseReference(ref.substr(colon + 1), c2, r2))
            Refuse(part_ + ": a merged range " + std::string(ref));
        if (c1 > c2) std::swap(c1, c2);
        if (r1 > r2) std::swap(r1, r2);
        if (c1 > kMaxCol || r1 > kMaxRow) return;
        sheet_.MergedCells.Add(static_cast<int>(c1), static_cast<int>(r1),
                               static_cast<int>(std::min<std::int64_t>(c2, kMaxCol)),
                               static_cast<int>(std::min<std::int64_t>(r2, kMaxRow)));
    }

    TSheet& sheet_;
    TDeferred& deferred_;
    std::string part_;
    std::size_t maxText_;
    bool inSheetData_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    bool inInline_ = false;
    bool hasValue_ = false;
    bool hasFormula_ = false;
    bool hasInline_ = false;
    // Both start at -1 so that the first increment gives 0.
    std::int64_t row_ = -1;
    std::int64_t col_ = -1;
    // The cell types (attribute t).
    enum TType : std::uint8_t {
        kNumber,
        kShared,
        kFormulaText,
        kInline,
        kBoolean,
        kError,
        kDate,
        kOther
    } type_ = kNumber;
    std::string value_;
    // Shares maxText with value_, so inline and plain values have the same bound.
    TRichText inline_;
};

// The folder of a part, with its slash ("xl/" for "xl/workbook.xml").
std::string FolderOf(std::string_view part) {
    // "xl/workbook.xml" gives "xl/"; a part at the root has no slash and gives "", the root.
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// Each piece is parsed as soon as the zip yields it, so the part is never held whole; an exception
// from Feed leaves through Stream.
void StreamPart(zip::TZipPackage& zip, const std::string& part, xml::THandler& handler,
                int maxDepth) {
    // Office Open XML parts are told apart by their local names in context: namespaces are not
    // resolved (strict and transitional files, any prefix).
    xml::TXmlReader reader(handler, part, maxDepth, false);
    zip.Stream(part, [&](std::string_view piece) { reader.Feed(piece); });
    // The empty last piece lets expat report a document that ends unclosed.
    reader.Feed({}, true);
}

} // namespace

void ReadXlsx(TXlsWorkbook& book, zip::TZipPackage& zip, std::span<const std::uint8_t> bytes,
              const TPackageLimits& limits) {
    const std::string workbookPart = "xl/workbook.xml";
    const std::string relsPart = "xl/_rels/workbook.xml.rels";

    // Targets are resolved against the workbook's own folder, not the _rels folder that holds the
    // part.
    TRelsHandler rels(FolderOf(workbookPart));
    // Without this part the map stays empty: every sheet then stays without cells, and shared
    // strings can only be found by the fallback name.
    if (zip.Has(relsPart))
        xml::ParseXml(rels, relsPart, zip.Read(relsPart, limits.MaxSmallPart), false);
    TWorkbookHandler workbook;
    // The workbook part is read whole, bounded by MaxSmallPart, and parsed with ParseXml's depth
    // limit of 128.
    xml::ParseXml(workbook, workbookPart, zip.Read(workbookPart, limits.MaxSmallPart), false);
    if (workbook.Sheets.empty()) Refuse("xl/workbook.xml lists no sheet");
    if (workbook.Sheets.size() > static_cast<std::size_t>(limits.MaxSheets))
        Refuse("more than " + std::to_string(limits.MaxSheets) + " sheets");
    book.Date1904 = workbook.Date1904;

    // The shared strings are read beside the worksheets, in a thread with a package of its
    // own over the same bytes; the cells only name them by index meanwhile.
    std::string stringsPart;
    // The map iterates in Id order and each match overwrites the last, so with several
    // sharedStrings relationships the one with the greatest Id wins.
    for (const auto& [id, r] : rels.Relationships)
        if (r.Type == "sharedStrings") stringsPart = r.Target;
    if (stringsPart.empty() && zip.Has("xl/sharedStrings.xml"))
        stringsPart = "xl/sharedStrings.xml";
    TSST2& sst = book.Sheets.SST();
    std::exception_ptr stringsFailure;
    std::jthread strings; // declared last of what it uses: stopped and joined first
    if (!stringsPart.empty() && zip.Has(stringsPart)) {
        zip.Reserve(stringsPart);
        // Everything but stringsPart is captured by reference: sst, bytes, limits and
        // stringsFailure must outlive the thread, which they do because the thread is joined
        // before they go out of scope.
        strings = std::jthread([&, stringsPart](std::stop_token stop) {
            try {
                // A package of its own over the same bytes means no TZipPackage is used by two
                // threads.
                zip::TZipPackage own(bytes, limits.Zip);
                TSharedStringsHandler handler(sst, limits.MaxText);
                xml::TXmlReader reader(handler, stringsPart, limits.MaxDepth, false);
                own.Stream(stringsPart, [&](std::string_view piece) {
                    // If the main thread leaves by an exception, the jthread's destructor requests
                    // a stop and joins, and this check ends the reading at the next piece instead
                    // of at the end of the part.
                    if (stop.stop_requested()) throw EXlsError("stopped");
                    reader.Feed(piece);
                });
                reader.Feed({}, true);
            } catch (...) {
                // The failure is kept to be raised again on the main thread after the join.
                stringsFailure = std::current_exception();
            }
        });
    }

    TDeferred deferred;
    for (const TSheetEntry& entry : workbook.Sheets) {
        // Every listed sheet is added, including those left without cells below, so sheet
        // positions match the workbook's list.
        TSheet& sheet = book.Sheets.Add();
        sheet.SetName(entry.Name);
        const auto r = rels.Relationships.find(entry.RelationshipId);
        // Chart and dialog sheets stay in the list without cells, as in a BIFF workbook.
        if (r == rels.Relationships.end() || r->second.Type != "worksheet") continue;
        // A worksheet relationship whose part is missing fails the read.
        if (!zip.Has(r->second.Target)) Refuse("no part " + r->second.Target);
        TWorksheetHandler cells(sheet, deferred, r->second.Target, limits.MaxText);
        StreamPart(zip, r->second.Target, cells, limits.MaxDepth);
    }

    // The join must come before sst.Count(), stringsFailure or the deferred texts are touched.
    if (strings.joinable()) strings.join();
    if (stringsFailure) std::rethrow_exception(stringsFailure);
    // With 5 entries, an index of 5 or more is out of range; a MaxShared of -1 always passes.
    if (deferred.MaxShared >= static_cast<std::int64_t>(sst.Count()))
        throw EXlsError("SST index out of range (" + std::to_string(deferred.MaxShared) + ":" +
                        std::to_string(sst.Count()) + ")");
    for (const TDeferred::TText& t : deferred.Texts) PutValue(*t.Sheet, t.Col, t.Row, t.Value);
    sst.SetTotalCount(sst.Count());
}

} // namespace tw::xls::package
