// Compound-file container: layout of written files, reading them back and by an independent
// reader (olefile), real files from other programs, and damaged files.
#include "xls/Cfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace tw::xls::cfb;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Computes the reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverting
// at the end, the same value Python's zlib.crc32 prints. This lets our listing lines and olefile's
// lines compare as plain strings.
std::uint32_t Crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : data) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only for odd values, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
    // Little-endian read. The top byte is cast first because an int-promoted byte shifted left by
    // 24 could overflow into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void SetU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Deterministic test bytes that differ by seed. The i / 251 term keeps the sequence from repeating
// every 256 bytes. Example: seed 1 gives 7, 138, 13 for i = 0, 1, 2.
Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 131 + seed * 7 + i / 251) & 0xFF);
    return b;
}

Entry Stream(std::string name, Bytes data) {
    Entry e;
    e.Name = std::move(name);
    e.Data = std::move(data);
    return e;
}

Entry Storage(std::string name, std::vector<Entry> children) {
    Entry e;
    e.Name = std::move(name);
    e.Type = EntryType::Storage;
    e.Children = std::move(children);
    return e;
}

// "path<TAB>size<TAB>crc" for every stream, sorted.
using Listing = std::set<std::string>;

// Recursively lists every stream below a storage id, joining names with "/". Storages add no line
// of their own, so empty storages vanish from the listing. Each stream is read in full, and its
// length must match the size recorded in its directory entry.
void ListWith(const CompoundFileReader& r, std::uint32_t storage, const std::string& prefix,
              Listing& out) {
    for (auto& e : r.Elements(storage)) {
        const std::string path = prefix + e.Name;
        if (e.Type == EntryType::Storage) {
            ListWith(r, e.Id, path + "/", out);
        } else {
            const Bytes data = r.ReadStream(e.Id);
            EXPECT_EQ(data.size(), e.Size) << path;
            out.insert(path + "\t" + std::to_string(e.Size) + "\t" + std::to_string(Crc32(data)));
        }
    }
}

Listing OurListing(Bytes image) {
    // The image is moved into the reader, so the caller's copy is consumed.
    CompoundFileReader r(std::move(image));
    Listing out;
    ListWith(r, CompoundFileReader::RootId, "", out);
    return out;
}

// Builds the same listing format straight from the in-memory tree handed to the writer, so it can
// be compared with what is read back. The root's own name never appears in the paths.
void ListEntry(const Entry& e, const std::string& prefix, Listing& out) {
    for (auto& c : e.Children) {
        if (c.Type == EntryType::Storage)
            ListEntry(c, prefix + c.Name + "/", out);
        else
            out.insert(prefix + c.Name + "\t" + std::to_string(c.Data.size()) + "\t" +
                       std::to_string(Crc32(c.Data)));
    }
}

Listing EntryListing(const Entry& root) {
    Listing out;
    ListEntry(root, "", out);
    return out;
}

// Writes the script to a temporary file named by process id, runs it with each argument
// single-quoted for the shell, and returns everything it printed. If popen fails, the result is an
// empty string, which callers see as no output.
std::string RunPython(const std::string& script, const std::vector<std::string>& args) {
    const fs::path file =
        fs::temp_directory_path() / ("cfb_check_" + std::to_string(::getpid()) + ".py");
    std::ofstream(file) << script;
    std::string cmd = "/usr/bin/python3 " + file.string();
    for (auto& a : args) cmd += " '" + a + "'";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    fs::remove(file);
    return out;
}

// Independent reading: olefile in strict mode, one "file<TAB>path<TAB>size<TAB>crc" line per
// stream, or "file<TAB>ERROR<TAB>reason".
const char* kOleList = R"(
import sys, zlib, olefile
out = sys.stdout.buffer
strict = sys.argv[1] == 'strict'
for f in sys.argv[2:]:
    try:
        o = olefile.OleFileIO(f, raise_defects=olefile.DEFECT_INCORRECT if strict else olefile.DEFECT_FATAL)
        for p in o.listdir(streams=True, storages=False):
            d = o.openstream(p).read()
            size = o.get_size(p)
            line = '%s\t%s\t%d\t%d\t%d\n' % (f, '/'.join(p), size, len(d), zlib.crc32(d))
            out.write(line.encode('utf-8', 'surrogatepass'))
    except Exception as e:
        out.write(('%s\tERROR\t%s\n' % (f, type(e).__name__)).encode())
)";

// Runs kOleList over all files in one interpreter call. It then regroups the output into per-file
// listings in our own "path<TAB>size<TAB>crc" form. Files that raised, or whose stream olefile
// read shorter or longer than its declared size, go into failed when it is given. Lines with any
// other field count are ignored.
std::map<std::string, Listing> OleListing(const std::vector<std::string>& files, bool strict,
                                          std::set<std::string>* failed = nullptr) {
    std::vector<std::string> args{strict ? "strict" : "lenient"};
    args.insert(args.end(), files.begin(), files.end());
    std::map<std::string, Listing> result;
    std::istringstream in(RunPython(kOleList, args));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::size_t at = 0;
        // Splits on every tab. The last field is taken after the loop because it has no tab after
        // it.
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            f.push_back(line.substr(at, tab - at));
        f.push_back(line.substr(at));
        if (f.size() == 3 && f[1] == "ERROR") {
            if (failed) failed->insert(f[0]);
            continue;
        }
        if (f.size() != 5) continue;
        if (f[2] != f[3]) { // olefile read a damaged stream short; not comparable
            if (failed) failed->insert(f[0]);
            continue;
        }
        // Drops the read length (f[3]), which equals the size here, to match the listing format.
        result[f[0]].insert(f[1] + "\t" + f[2] + "\t" + f[4]);
    }
    return result;
}

fs::path WriteTemp(const Bytes& image, const std::string& name) {
    // The process id prefix keeps concurrent test runs from overwriting each other's files.
    const fs::path p = fs::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    return p;
}

// The header and directory fields the tests look at.
struct Header {
    // Header fields at offsets 44, 48, 60, 64, 68 and 72: table sector count, first directory
    // sector, first mini table sector, mini table sector count, first DIFAT sector and DIFAT
    // sector count.
    std::uint32_t FatSectors, DirStart, MiniFatStart, MiniFatSectors, DifStart, DifSectors;
};
Header ReadHeader(const Bytes& b) {
    return {U32(b, 44), U32(b, 48), U32(b, 60), U32(b, 64), U32(b, 68), U32(b, 72)};
}
std::size_t DirEntryOffset(const Bytes& b, std::uint32_t id) {
    // Written files keep the directory in consecutive sectors.
    return 512 + static_cast<std::size_t>(ReadHeader(b).DirStart) * 512 + id * 128;
}

} // namespace

TEST(CfbNames, OrderIsLengthThenCaseInsensitive) {
    // Length is compared before letters: "Zz" has two characters and "aaa" has three, so "Zz"
    // sorts first even though 'Z' > 'a' would say otherwise.
    EXPECT_LT(CompareNames("Zz", "aaa"), 0);
    EXPECT_LT(CompareNames("Book", "Ctls"), 0);
    EXPECT_EQ(CompareNames("WORKBOOK", "Workbook"), 0);
    EXPECT_TRUE(NamesEqual("book", "BOOK"));
    // Case folding must cover non-ASCII letters as well, given here as UTF-8 bytes.
    EXPECT_TRUE(NamesEqual("\xC3\xA4"
                           "bc",
                           "\xC3\x84"
                           "BC")); // äbc / ÄBC
    EXPECT_FALSE(NamesEqual("Book", "Boo"));
    // These two strings differ only in their last UTF-8 byte, so the comparison must not stop
    // early or fold them together.
    EXPECT_FALSE(NamesEqual("\xED\x95\x9C", "\xED\x95\x9D")); // 한 / 핝
}

TEST(CfbWrite, RoundTripsThroughOurReaderAndOlefile) {
    struct Case {
        const char* Label;
        Entry Root;
    };
    std::vector<Entry> many;
    // i * 7919 % 1000 gives 40 distinct names, because 919 is coprime to 1000. Sizes run from 0 to
    // 11700 in steps of 300, so they fall on both sides of the 4096-byte cutoff.
    for (int i = 0; i < 40; ++i)
        many.push_back(Stream("S" + std::to_string(i * 7919 % 1000),
                              Pattern(static_cast<std::size_t>(i * 300), i)));
    std::vector<Case> cases;
    cases.push_back({"empty", Storage("", {})});
    cases.push_back({"empty-stream", Storage("", {Stream("Workbook", {})})});
    cases.push_back(
        {"mini-sizes", Storage("", {Stream("a", Pattern(1, 1)), Stream("b", Pattern(63, 2)),
                                    Stream("c", Pattern(64, 3)), Stream("d", Pattern(65, 4)),
                                    Stream("e", Pattern(4095, 5))})});
    cases.push_back(
        {"cutoff", Storage("", {Stream("Workbook", Pattern(4096, 6)),
                                Stream("Book", Pattern(4097, 7)), Stream("x", Pattern(513, 8))})});
    cases.push_back({"many", Storage("", many)});
    cases.push_back(
        {"nested", Storage("", {Stream("Workbook", Pattern(10000, 9)),
                                Storage("_VBA_PROJECT_CUR",
                                        {Stream("PROJECT", Pattern(300, 10)),
                                         Storage("VBA", {Stream("dir", Pattern(5000, 11)),
                                                         Stream("Module1", Pattern(900, 12))}),
                                         Storage("Empty", {})}),
                                Stream("\x05SummaryInformation", Pattern(200, 13))})});
    cases.push_back(
        {"names", Storage("", {Stream("\xEA\xB0\x80\xEB\x82\x98", Pattern(10, 14)), // 가나
                               Stream("\xC3\x84pfel", Pattern(20, 15)),
                               Stream("0123456789012345678901234567890", Pattern(30, 16))})});

    std::vector<std::string> files;
    std::map<std::string, Listing> expected;
    for (auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const Bytes image = BuildCompoundFile(c.Root);
        // A written file is the 512-byte header followed by whole sectors only.
        ASSERT_EQ((image.size() - 512) % 512, 0u);
        const Listing want = EntryListing(c.Root);
        EXPECT_EQ(OurListing(image), want);
        const fs::path path = WriteTemp(image, std::string(c.Label) + ".cfb");
        files.push_back(path.string());
        expected[path.string()] = want;
    }
    std::set<std::string> failed;
    // Strict mode makes olefile raise on incorrect structures as well as fatal ones, so any defect
    // it finds in our output fails the test.
    auto theirs = OleListing(files, true, &failed);
    EXPECT_TRUE(failed.empty()) << *failed.begin();
    for (auto& f : files) {
        EXPECT_EQ(theirs[f], expected[f]) << f;
        fs::remove(f);
    }
}

TEST(CfbWrite, StreamOfCutoffSizeGoesToRegularSectors) {
    // The root entry's size is the mini stream's size.
    auto miniStreamSize = [](std::size_t streamSize) {
        const Bytes image =
            BuildCompoundFile(Storage("", {Stream("Workbook", Bytes(streamSize, 1))}));
        return U32(image, DirEntryOffset(image, 0) + 120);
    };
    // Mini stream sizes round up to whole 64-byte mini sectors: 4095 bytes become 4096, and 100
    // become 128. A 4096-byte stream goes to regular sectors, leaving the mini stream empty.
    EXPECT_EQ(miniStreamSize(4095), 4096u);
    EXPECT_EQ(miniStreamSize(100), 128u);
    EXPECT_EQ(miniStreamSize(4096), 0u);
    EXPECT_EQ(miniStreamSize(0), 0u);
}

TEST(CfbWrite, DirectoryTreesAreValidRedBlackTrees) {
    // Names are added in descending order, and every count from 1 to 70 is tried, so the writer's
    // balancing meets many tree shapes.
    for (int n = 1; n <= 70; ++n) {
        std::vector<Entry> kids;
        for (int i = 0; i < n; ++i) kids.push_back(Stream("n" + std::to_string(n - 1 - i), {}));
        const Bytes image = BuildCompoundFile(Storage("", kids));
        auto field = [&](std::uint32_t id, std::size_t off) {
            return U32(image, DirEntryOffset(image, id) + off);
        };
        // Byte 67 is the colour; 0 means red. Offsets 68, 72 and 76 hold the left sibling, right
        // sibling and child ids.
        auto red = [&](std::uint32_t id) { return image[DirEntryOffset(image, id) + 67] == 0; };
        std::vector<std::string> order;
        // Returns the black height, checks colours and collects names in order.
        std::function<int(std::uint32_t)> walk = [&](std::uint32_t id) -> int {
            // 0xFFFFFFFF marks no entry. It counts as a black leaf, giving height 1.
            if (id == 0xFFFFFFFF) return 1;
            const std::uint32_t l = field(id, 68), r = field(id, 72);
            if (red(id)) {
                // A red node may not have a red child.
                EXPECT_FALSE(l != 0xFFFFFFFF && red(l)) << n;
                EXPECT_FALSE(r != 0xFFFFFFFF && red(r)) << n;
            }
            const int hl = walk(l);
            std::string name;
            // Names here are ASCII, so taking the low byte of each UTF-16LE unit up to the
            // terminator recovers them.
            for (std::size_t k = 0; image[DirEntryOffset(image, id) + 2 * k]; ++k)
                name += static_cast<char>(image[DirEntryOffset(image, id) + 2 * k]);
            order.push_back(name);
            const int hr = walk(r);
            // Both subtrees must have the same black height.
            EXPECT_EQ(hl, hr) << n;
            return hl + (red(id) ? 0 : 1);
        };
        // The root storage's child field is the top of its children's tree, which must be black.
        const std::uint32_t top = field(0, 76);
        EXPECT_FALSE(red(top));
        walk(top);
        ASSERT_EQ(order.size(), static_cast<std::size_t>(n));
        // An in-order walk must give names strictly ascending under CompareNames; this also rules
        // out duplicates. "n9" sorts before "n10" because length comes first.
        for (std::size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(CompareNames(order[i - 1], order[i]), 0) << n;
    }
}

TEST(CfbWrite, LargeFilesUseDifatSectors) {
    // One directory sector plus N stream sectors; the table must also cover itself.
    struct Case {
        std::size_t StreamSectors;
        std::uint32_t Fat, Dif;
    };
    // The header holds 109 table sector ids, and each table sector maps 128 sectors. Beyond 109,
    // each DIFAT sector holds 127 more. Example: 237 table sectors need 128 extra ids, which is
    // two DIFAT sectors.
    const Case cases[] = {{13800, 109, 0}, {13845, 110, 1}, {30000, 237, 2}};
    std::vector<std::string> files;
    std::map<std::string, Listing> expected;
    for (auto& c : cases) {
        // The size is 5 bytes short of whole sectors, so the last stream sector is partly filled.
        const Entry root = Storage("", {Stream("Workbook", Pattern(c.StreamSectors * 512 - 5, 3)),
                                        Stream("small", Pattern(70, 4))});
        const Bytes image = BuildCompoundFile(root);
        const Header h = ReadHeader(image);
        EXPECT_EQ(h.FatSectors, c.Fat) << c.StreamSectors;
        EXPECT_EQ(h.DifSectors, c.Dif) << c.StreamSectors;
        // In written files the DIFAT starts right after the table sectors. 0xFFFFFFFE marks no
        // DIFAT.
        EXPECT_EQ(h.DifStart, c.Dif ? c.Fat : 0xFFFFFFFEu);
        EXPECT_EQ(OurListing(image), EntryListing(root));
        const fs::path path = WriteTemp(image, "large" + std::to_string(c.Fat) + ".cfb");
        files.push_back(path.string());
        expected[path.string()] = EntryListing(root);
    }
    std::set<std::string> failed;
    auto theirs = OleListing(files, true, &failed);
    EXPECT_TRUE(failed.empty());
    for (auto& f : files) {
        EXPECT_EQ(theirs[f], expected[f]) << f;
        fs::remove(f);
    }
}

TEST(CfbWrite, RefusesNamesTheFormatCannotHold) {
    // Names that differ only in case collide, because comparison ignores case.
    EXPECT_THROW(BuildCompoundFile(Storage("", {Stream("Book", {}), Stream("BOOK", {})})),
                 ECfbError);
    EXPECT_THROW(BuildCompoundFile(Storage("", {Stream("", {})})), ECfbError);
    // 32 characters cannot fit with a terminator in the 64-byte UTF-16 name field.
    EXPECT_THROW(BuildCompoundFile(Storage("", {Stream(std::string(32, 'x'), {})})), ECfbError);
}

TEST(CfbRead, CopyStorageKeepsTheWholeTree) {
    Entry sub = Storage("_VBA_PROJECT_CUR", {Stream("PROJECT", Pattern(300, 1)),
                                             Storage("VBA", {Stream("dir", Pattern(5000, 2))})});
    // Class id and state bits are set so the copy can be checked for carrying entry metadata, not
    // just data.
    sub.Clsid[0] = 0x42;
    sub.StateBits = 7;
    const Entry root = Storage("", {Stream("Workbook", Pattern(10, 3)), sub});
    CompoundFileReader r(BuildCompoundFile(root));
    // Find matches names case-insensitively.
    const auto found = r.Find("_vba_project_cur");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Type, EntryType::Storage);
    const Entry copy = r.CopyStorage(found->Id);
    EXPECT_EQ(copy.Clsid[0], 0x42);
    EXPECT_EQ(copy.StateBits, 7u);
    EXPECT_EQ(EntryListing(copy), EntryListing(sub));
    EXPECT_FALSE(r.Find("Missing"));
}

// Files saved by other programs read exactly as olefile reads them.
TEST(CfbRead, CorpusMatchesOlefile) {
    // TW_XLS_CORPUS is a path supplied at build time. The test is skipped when that directory is
    // absent.
    const fs::path corpus = TW_XLS_CORPUS;
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus";
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(corpus))
        if (e.path().extension() == ".xls") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::set<std::string> failed;
    // Lenient mode: olefile gives up only on fatal defects, so more of the real-world files get
    // compared.
    auto theirs = OleListing(files, false, &failed);
    int compared = 0;
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Files that are not compound files are skipped and not counted.
        if (!IsCompoundFile(image)) continue;
        if (failed.count(f)) {
            // Damaged for olefile too: ours must fail cleanly or read.
            try {
                // Any exception other than ECfbError escapes and fails the test.
                OurListing(image);
            } catch (const ECfbError&) {
            }
            continue;
        }
        EXPECT_EQ(OurListing(image), theirs[f]) << f;
        ++compared;
    }
    // Guards against a corpus that exists but exercises almost nothing.
    EXPECT_GT(compared, 50);
}

// Damaged files: each is refused with a container error, never a crash or a runaway.
TEST(CfbRead, DamagedFilesAreRefused) {
    const Entry root =
        Storage("", {Stream("Workbook", Pattern(200000, 1)), Stream("small", Pattern(300, 2)),
                     Storage("sub", {Stream("inner", Pattern(100, 3))})});
    const Bytes good = BuildCompoundFile(root);
    const Header h = ReadHeader(good);
    // Layout of a written file: table sectors, directory, mini table, mini stream, big streams.
    const std::size_t fat = 512;
    const std::size_t workbookEntry = [&] {
        // Finds the Workbook entry by its first name byte. Zero means not found, which the ASSERT
        // below rejects.
        for (std::uint32_t id = 1; id < 8; ++id)
            if (good[DirEntryOffset(good, id)] == 'W') return DirEntryOffset(good, id);
        return std::size_t{0};
    }();
    ASSERT_NE(workbookEntry, 0u);
    // Offset 116 of a directory entry is its first sector.
    const std::uint32_t wbStart = U32(good, workbookEntry + 116);

    struct Case {
        const char* Label;
        std::function<void(Bytes&)> Damage;
    };
    const Case cases[] = {
        {"truncated header", [](Bytes& b) { b.resize(100); }},
        {"truncated body", [](Bytes& b) { b.resize(b.size() - 4000); }},
        {"bad sector size", [](Bytes& b) { b[30] = 20; }},
        {"huge table count", [](Bytes& b) { SetU32(b, 44, 0xFFFFFFF0u); }},
        {"table sector outside", [](Bytes& b) { SetU32(b, 76, 0x00FFFFFFu); }},
        {"difat loop",
         [&](Bytes& b) {
             // A count above 109 forces use of the DIFAT. Its first sector is placed inside the
             // Workbook's data, and that sector's last four bytes (its next-DIFAT pointer) point
             // back to itself.
             SetU32(b, 44, 300);
             SetU32(b, 68, wbStart + 10);
             SetU32(b, 512 + (wbStart + 10) * 512 + 508, wbStart + 10);
         }},
        {"directory outside", [](Bytes& b) { SetU32(b, 48, 0x7FFFFFFFu); }},
        {"directory chain loop", [&](Bytes& b) { SetU32(b, fat + 4 * h.DirStart, h.DirStart); }},
        {"stream chain loop", [&](Bytes& b) { SetU32(b, fat + 4 * (wbStart + 3), wbStart); }},
        {"stream chain outside",
         [&](Bytes& b) { SetU32(b, fat + 4 * (wbStart + 3), 0x12345678u); }},
        {"stream chain free", [&](Bytes& b) { SetU32(b, fat + 4 * (wbStart + 3), 0xFFFFFFFFu); }},
        {"huge stream size", [&](Bytes& b) { SetU32(b, workbookEntry + 120, 0xFFFFFFF0u); }},
        {"huge mini stream size",
         [&](Bytes& b) {
             SetU32(b, DirEntryOffset(b, 0) + 120, 0xFFFFFFF0u);
             // Both the root's mini stream size and its first table entry are set to huge values,
             // so the reader must reject the size rather than follow the chain.
             SetU32(b, fat + 4 * U32(b, DirEntryOffset(b, 0) + 116), 0xFFFFFFF0u);
         }},
        {"mini chain loop", [&](Bytes& b) { SetU32(b, 512 + h.MiniFatStart * 512, 0); }},
        {"tree loop",
         [&](Bytes& b) {
             // Sets the Workbook's left sibling to its own id. That id is its distance from entry
             // 0 divided by 128.
             SetU32(b, workbookEntry + 68, (workbookEntry - DirEntryOffset(b, 0)) / 128);
         }},
        {"shared subtree",
         [&](Bytes& b) { // "inner" hung into the root's tree as well
             for (std::uint32_t id = 1; id < 8; ++id)
                 if (b[DirEntryOffset(b, id)] == 'i') SetU32(b, workbookEntry + 68, id);
         }},
        {"tree points outside", [&](Bytes& b) { SetU32(b, DirEntryOffset(b, 0) + 76, 5000); }},
        {"root not a storage", [&](Bytes& b) { b[DirEntryOffset(b, 0) + 66] = 2; }},
        {"storage child is root",
         [&](Bytes& b) {
             for (std::uint32_t id = 1; id < 8; ++id)
                 if (b[DirEntryOffset(b, id) + 66] == 1) SetU32(b, DirEntryOffset(b, id) + 76, 0);
         }},
    };
    for (auto& c : cases) {
        Bytes bad = good;
        c.Damage(bad);
        try {
            OurListing(bad);
            // Reaching this line means the damage went undetected.
            ADD_FAILURE() << c.Label << ": read without complaint";
        } catch (const ECfbError& e) {
            // rfind with position 0 tests that the message starts with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Compound file is damaged: ", 0), 0u) << c.Label;
        }
    }
}

// Damage confined to the small streams' tables does not cost the large streams.
TEST(CfbRead, BrokenMiniTableSparesLargeStreams) {
    Bytes image = BuildCompoundFile(
        Storage("", {Stream("Workbook", Pattern(9000, 1)), Stream("small", Pattern(300, 2))}));
    // Offset 60 is the first mini table sector. Only reading a small stream needs it, so the
    // reader is still built without error.
    SetU32(image, 60, 0x7FFFFFFFu);
    CompoundFileReader r(std::move(image));
    EXPECT_EQ(r.ReadStream(r.Find("Workbook")->Id), Pattern(9000, 1));
    // Only the small stream fails, and only when read.
    EXPECT_THROW(r.ReadStream(r.Find("small")->Id), ECfbError);
}

// Files with 4,096-byte sectors (version 4) read as well: header sector, table, directory and
// one large stream laid out by hand.
TEST(CfbRead, Version4Files) {
    constexpr std::size_t ss = 4096;
    const Bytes payload = Pattern(5000, 9);
    // With 4096-byte sectors, the header takes a whole sector, so sector n begins at (n + 1) *
    // 4096.
    Bytes b(ss * 5, 0);
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(b.data(), sig, 8);
    // Minor version 0x3E, major version 4, byte-order mark FFFE, sector shift 12 (4096 bytes) and
    // mini sector shift 6 (64 bytes).
    b[24] = 0x3E, b[26] = 4, b[28] = 0xFE, b[29] = 0xFF, b[30] = 12, b[32] = 6;
    SetU32(b, 44, 1);           // one table sector
    SetU32(b, 48, 1);           // directory in sector 1
    SetU32(b, 56, 4096);        // mini stream cutoff
    SetU32(b, 60, 0xFFFFFFFEu); // no mini table
    SetU32(b, 68, 0xFFFFFFFEu); // no DIFAT
    // Only header slot 0 names a table sector (sector 0). The other 108 slots are marked free.
    for (std::size_t i = 0; i < 109; ++i) SetU32(b, 76 + 4 * i, i == 0 ? 0 : 0xFFFFFFFFu);
    std::uint8_t* fat = b.data() + ss;
    std::memset(fat, 0xFF, ss);
    // Sector 0 is the table itself (0xFFFFFFFD), sector 1 is the directory and ends its chain, and
    // the Workbook runs 2 → 3 → end.
    const std::uint32_t chain[4] = {0xFFFFFFFDu, 0xFFFFFFFEu, 3, 0xFFFFFFFEu};
    for (std::size_t i = 0; i < 4; ++i) SetU32(b, ss + 4 * i, chain[i]);
    auto entry = [&](std::size_t id, const char* name, std::uint8_t type, std::uint32_t child,
                     std::uint32_t start, std::uint32_t size) {
        const std::size_t at = 2 * ss + 128 * id;
        std::size_t n = 0;
        for (; name[n]; ++n) b[at + 2 * n] = static_cast<std::uint8_t>(name[n]);
        // The name length field counts bytes including the terminator. "Workbook" gives 2 * 9 =
        // 18.
        b[at + 64] = static_cast<std::uint8_t>(2 * (n + 1));
        b[at + 66] = type;
        // Every entry is black with no siblings, so each storage's tree is a single node.
        b[at + 67] = 1;
        SetU32(b, at + 68, 0xFFFFFFFFu);
        SetU32(b, at + 72, 0xFFFFFFFFu);
        SetU32(b, at + 76, child);
        SetU32(b, at + 116, start);
        SetU32(b, at + 120, size);
    };
    // Type 5 is the root and type 2 a stream. The root has no mini stream: start 0xFFFFFFFE, size
    // 0.
    entry(0, "Root Entry", 5, 1, 0xFFFFFFFEu, 0);
    entry(1, "Workbook", 2, 0xFFFFFFFFu, 2, static_cast<std::uint32_t>(payload.size()));
    // The other 30 slots of the 32-entry directory sector are filled as unused (type 0).
    for (std::size_t id = 2; id < ss / 128; ++id) entry(id, "", 0, 0xFFFFFFFFu, 0, 0);
    // Byte 3 * 4096 is sector 2, where the Workbook chain starts.
    std::memcpy(b.data() + 3 * ss, payload.data(), payload.size());
    // The file ends at 17288 bytes. Sector 3 holds only 5000 - 4096 = 904 of its 4096 bytes, and
    // the reader must still return the full payload.
    b.resize(3 * ss + payload.size()); // last sector cut short, as some writers leave it

    CompoundFileReader r(std::move(b));
    // An uppercase lookup checks that case-insensitive Find also works in version 4 files.
    const auto wb = r.Find("WORKBOOK");
    ASSERT_TRUE(wb);
    EXPECT_EQ(r.ReadStream(wb->Id), payload);
}
