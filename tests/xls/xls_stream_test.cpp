// TXlsStream: version detection, record writing with length patching and splitting, preserved
// elements, and how files are put in place.
#include "xls/XlsStream.h"

#include "platform/UniqueFd.h"
#include "xls/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tw::xls;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each test gets its own empty folder under the system temporary directory, named by process id
// and test name, so tests never see each other's files, and Listing can prove that no temporary
// file was left behind.
class XlsStreamTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // The test name in the path keeps folders of different tests apart within one run; the
        // remove_all before creating clears anything an earlier run with the same process id left
        // there.
        dir = fs::temp_directory_path() /
              ("xls_stream_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Removes the folder with every file a test wrote, including files written by a failed test.
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // The temporary ofstream is destroyed at the end of this statement, so the file is flushed and
    // closed before the test opens it again.
    static void Save(const std::string& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    static Bytes Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Sorted so the result can be compared with a literal vector whatever order the directory
    // yields.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Leaves Type at its default; only Root sets a storage type.
cfb::Entry Stream(std::string name, Bytes data) {
    cfb::Entry e;
    e.Name = std::move(name);
    e.Data = std::move(data);
    return e;
}

// The root gets no name; only its type and children are set.
cfb::Entry Root(std::vector<cfb::Entry> children) {
    cfb::Entry e;
    e.Type = cfb::EntryType::Storage;
    e.Children = std::move(children);
    return e;
}

// Names of the root's elements as olefile sees them, sorted and joined by '|'.
std::string OlefileRootNames(const std::string& path) {
    // raise_defects=DEFECT_INCORRECT makes olefile fail on a structure it finds incorrect. stderr
    // is merged into the output, so that failure text is returned instead of names and the
    // comparison fails. listdir with storages=True lists storages as well as their streams, which
    // is why "_VBA_PROJECT_CUR" and "_VBA_PROJECT_CUR/PROJECT" both appear.
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, olefile; "
        "o = olefile.OleFileIO(sys.argv[1], "
        "raise_defects=olefile.DEFECT_INCORRECT); "
        "print('|'.join(sorted('/'.join(p) for p in o.listdir(storages=True))))\" '" +
        path + "' 2>&1";
    std::string out;
    // If the pipe cannot be started, the result stays empty and never equals an expected name
    // list.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[1024];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // Strips the newline that print adds, so callers compare names only.
    return out;
}

// The buffer has 10 bytes beyond WorkbookStreamSize and is shrunk to what ReadBytes returned, so a
// stream that yields more or fewer bytes than it reports shows up as a size mismatch.
Bytes ReadAll(TXlsStream& s) {
    Bytes out(static_cast<std::size_t>(s.WorkbookStreamSize()) + 10);
    out.resize(s.ReadBytes(out.data(), out.size()));
    return out;
}

} // namespace

// In a plain file the first four bytes are a record header: a little-endian record number and a
// length. Only the BOF numbers 0x0009, 0x0209 and 0x0409 give a version; 0x0809, other numbers and
// files shorter than a header give xvNone rather than an error. Detection must not move the
// position.
TEST_F(XlsStreamTest, PlainFileVersionComesFromTheFirstRecord) {
    struct Case {
        Bytes Start;
        TExcelVersion Expected;
    };
    // Example: bytes 09 02 form the record number 0x0209, which maps to xvExcel30; 09 03 forms
    // 0x0309, which is not listed and gives xvNone.
    const Case cases[] = {
        {{0x09, 0x00, 0x04, 0x00}, xvExcel21},
        {{0x09, 0x02, 0x06, 0x00}, xvExcel30},
        {{0x09, 0x04, 0x06, 0x00}, xvExcel40},
        {{0x09, 0x08, 0x10, 0x00}, xvNone},
        {{0x09, 0x03, 0x06, 0x00}, xvNone},
        {{0x0A, 0x02, 0x06, 0x00}, xvNone},
        {{0x09}, xvNone},
        {{}, xvNone},
    };
    for (auto& c : cases) {
        Save(Path("plain.xls"), c.Start);
        TXlsStream s;
        EXPECT_EQ(s.OpenRead(Path("plain.xls")), c.Expected);
        EXPECT_FALSE(s.IsCompound());
        EXPECT_EQ(s.Position(), 0);
        std::uint8_t header[4];
        // ReadHeader returns how many bytes it got: 4 for a full header, 1 for {0x09}, 0 for an
        // empty file.
        EXPECT_EQ(s.ReadHeader(header), std::min<std::size_t>(4, c.Start.size()));
    }
}

// Stream names are matched without regard to case. When both are present, Workbook (BIFF8) wins
// over Book (BIFF5). The first byte read tells which stream was chosen.
TEST_F(XlsStreamTest, CompoundFileStreamNames) {
    struct Case {
        std::vector<cfb::Entry> Elements;
        TExcelVersion Expected;
        std::uint8_t FirstByte;
    };
    // A storage named Workbook is not a stream, so it is passed over and the "book" stream is used
    // instead.
    cfb::Entry storageNamedWorkbook;
    storageNamedWorkbook.Name = "Workbook";
    storageNamedWorkbook.Type = cfb::EntryType::Storage;
    const Case cases[] = {
        {{Stream("Book", {5, 5}), Stream("Workbook", {8, 8, 8})}, xvExcel97, 8},
        {{Stream("WORKBOOK", {8})}, xvExcel97, 8},
        {{Stream("BOOK", {5}), Stream("\x05SummaryInformation", {1})}, xvExcel50, 5},
        {{Stream("book", Bytes(5000, 5)), storageNamedWorkbook}, xvExcel50, 5},
    };
    for (auto& c : cases) {
        Save(Path("c.xls"), cfb::BuildCompoundFile(Root(c.Elements)));
        TXlsStream s;
        EXPECT_EQ(s.OpenRead(Path("c.xls")), c.Expected);
        EXPECT_TRUE(s.IsCompound());
        const Bytes data = ReadAll(s);
        ASSERT_FALSE(data.empty());
        // The bytes actually read must match the size the stream reports.
        EXPECT_EQ(data.size(), s.WorkbookStreamSize());
        EXPECT_EQ(data[0], c.FirstByte);
    }
}

// One stream object is reused across the failing opens, so each failure must leave it usable for
// the next OpenRead.
TEST_F(XlsStreamTest, OpenReadFailures) {
    TXlsStream s;
    // A compound file without any workbook stream is refused with this message.
    Save(Path("none.xls"), cfb::BuildCompoundFile(Root({Stream("Data", {1, 2})})));
    try {
        s.OpenRead(Path("none.xls"));
        FAIL();
    } catch (const EXlsStreamError& e) {
        EXPECT_STREQ(e.what(), "File is not a Excel Workbook");
    }
    // Password-protected workbooks of Excel 2007 on are encrypted packages in a compound file.
    Save(Path("encrypted.xls"),
         cfb::BuildCompoundFile(Root(
             {Stream("EncryptionInfo", {4, 0, 4, 0}), Stream("EncryptedPackage", Bytes(64, 7))})));
    try {
        s.OpenRead(Path("encrypted.xls"));
        FAIL();
    } catch (const EXlsStreamError& e) {
        EXPECT_STREQ(e.what(), "File is password protected");
    }
    // A missing path and a directory both fail with std::system_error; /dev/zero fails with the
    // stream's own EXlsStreamError instead.
    EXPECT_THROW(s.OpenRead(Path("missing.xls")), std::system_error);
    EXPECT_THROW(s.OpenRead(dir.string()), std::system_error);
    EXPECT_THROW(s.OpenRead("/dev/zero"), EXlsStreamError);
    // A workbook stream whose sectors are not in the file.
    Bytes image = cfb::BuildCompoundFile(Root({Stream("Workbook", Bytes(20000, 1))}));
    // Cutting 8192 bytes off the end removes sectors that the 20000-byte stream still points to.
    // The error comes from the compound-file layer as ECfbError, and afterwards the stream is not
    // open.
    image.resize(image.size() - 8192);
    Save(Path("cut.xls"), image);
    EXPECT_THROW(s.OpenRead(Path("cut.xls")), cfb::ECfbError);
    EXPECT_FALSE(s.IsOpen());
}

// The three versions cover both outputs: a compound file for BIFF5 and BIFF8, and a plain file for
// Excel 4.
TEST_F(XlsStreamTest, WritesRecordsWithPatchedLengths) {
    for (TExcelVersion version : {xvExcel97, xvExcel50, xvExcel40}) {
        const std::string file = Path("w.xls");
        {
            TXlsStream s;
            s.OpenWrite(file, version);
            // This writes 42 00 02 00 B0 04: the record number, a data length of 2, and the word,
            // each little-endian.
            s.WriteWordRecord(0x0042, 0x04B0);
            // The position of the next header is kept so its length can be patched after the data
            // is known.
            const std::int64_t header = s.Position();
            s.WriteHeader(0x0085, 0); // provisional length
            const std::uint8_t data[5] = {1, 2, 3, 4, 5};
            s.WriteBytes(data, 5);
            const std::int64_t end = s.Position();
            // header + 2 is the length field; writing 05 00 there turns the provisional 0 into 5.
            s.Seek(header + 2, TSeekOrigin::Start);
            const std::uint8_t length[2] = {5, 0};
            s.WriteBytes(length, 2);
            // Seek returns the new position. End still equals the position saved before the patch,
            // so writing over existing bytes did not grow the stream.
            EXPECT_EQ(s.Seek(0, TSeekOrigin::End), end);
            // A null pointer with length 0 writes only the header, 0A 00 00 00.
            s.WriteRecord(0x000A, nullptr, 0);
            // Close happens inside the block, so the file is complete before it is read back.
            s.Close();
        }
        const Bytes expected = {0x42, 0x00, 0x02, 0x00, 0xB0, 0x04, 0x85, 0x00, 0x05, 0x00,
                                1,    2,    3,    4,    5,    0x0A, 0x00, 0x00, 0x00};
        TXlsStream r;
        r.OpenRead(file);
        EXPECT_EQ(ReadAll(r), expected) << version;
        // BIFF5 writes its stream as "Book" and BIFF8 as "Workbook".
        EXPECT_EQ(r.IsCompound(), version >= xvExcel50);
        if (version >= xvExcel50) {
            EXPECT_EQ(OlefileRootNames(file), version == xvExcel50 ? "Book" : "Workbook");
        }
        // Only the target remains, so the temporary used while writing is gone after Close.
        EXPECT_EQ(Listing(), std::vector<std::string>{"w.xls"}); // no temporary left behind
    }
}

// After one byte the position is 1. Seeking +3 moves to 4, and the write there makes a 5-byte
// stream whose bytes 1 to 3 read as zero. From position 5, seeking -10 would reach -5, which
// throws.
TEST_F(XlsStreamTest, SeekPastTheEndLeavesZeros) {
    TXlsStream s;
    s.OpenWrite(Path("gap.xls"), xvExcel97);
    const std::uint8_t one = 7;
    s.WriteBytes(&one, 1);
    s.Seek(3, TSeekOrigin::Current);
    s.WriteBytes(&one, 1);
    EXPECT_THROW(s.Seek(-10, TSeekOrigin::Current), EXlsStreamError);
    s.Close();
    TXlsStream r;
    r.OpenRead(Path("gap.xls"));
    EXPECT_EQ(ReadAll(r), (Bytes{7, 0, 0, 0, 7}));
}

// BeginSplit(8) caps record data at 8 bytes, and the overflow goes into CONTINUE records (0x003C).
// Example: pieces of 3, 10 and 7 bytes total 20, giving records of 8, 8 and 4 regardless of where
// the pieces end. Exactly 16 bytes gives 8 and 8 with no empty CONTINUE; no data gives a single
// record of length 0.
TEST_F(XlsStreamTest, SplitWritingContinuesInContinueRecords) {
    struct Case {
        std::vector<std::size_t> Pieces;
        Bytes Lengths; // data length of each record written
    };
    const Case cases[] = {
        {{3, 10, 7}, {8, 8, 4}}, // pieces straddle record ends
        {{16}, {8, 8}},          // exactly full: no empty CONTINUE
        {{5}, {5}},
        {{}, {0}},
    };
    for (auto& c : cases) {
        TXlsStream s;
        s.OpenWrite(Path("split.xls"), xvExcel97);
        s.BeginSplit(8);
        // The header is written with length 0; the lengths checked below show that the stream
        // fills in the real ones.
        s.WriteHeader(0x00EB, 0);
        std::uint8_t next = 0;
        for (std::size_t n : c.Pieces) {
            Bytes piece(n);
            // Consecutive byte values let the check below confirm that data keeps its order across
            // record boundaries.
            for (auto& b : piece) b = next++;
            s.WriteBytes(piece.data(), piece.size());
        }
        s.EndSplit();
        s.WriteWordRecord(0x0001, 0xFFFF); // after EndSplit: written as is
        s.Close();

        TXlsStream r;
        r.OpenRead(Path("split.xls"));
        const Bytes all = ReadAll(r);
        std::size_t at = 0;
        std::uint8_t expectData = 0;
        for (std::size_t i = 0; i < c.Lengths.size(); ++i) {
            ASSERT_LE(at + 4, all.size());
            // Only the first record keeps its own number; every later one is a CONTINUE.
            EXPECT_EQ(all[at] | all[at + 1] << 8, i == 0 ? 0x00EB : 0x003C);
            ASSERT_EQ(all[at + 2] | all[at + 3] << 8, c.Lengths[i]);
            for (std::size_t k = 0; k < c.Lengths[i]; ++k) EXPECT_EQ(all[at + 4 + k], expectData++);
            at += 4 + c.Lengths[i];
        }
        // The bytes after the split records must be exactly the word record, so EndSplit ended
        // splitting and added no trailing CONTINUE.
        EXPECT_EQ(Bytes(all.begin() + static_cast<std::ptrdiff_t>(at), all.end()),
                  (Bytes{0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF}));
    }
}

// With the flag set, OpenRead fills the list with the root elements other than the workbook stream
// (here three), and WritePreservedStorages writes them back next to the new Workbook. With the
// flag clear, nothing is collected and only Workbook is written.
TEST_F(XlsStreamTest, PreservedElementsComeBackOnlyWhenAsked) {
    cfb::Entry vba;
    vba.Name = "_VBA_PROJECT_CUR";
    vba.Type = cfb::EntryType::Storage;
    vba.Children.push_back(Stream("PROJECT", Bytes(700, 3)));
    const std::string source = Path("macro.xls");
    Save(source,
         cfb::BuildCompoundFile(Root({Stream("\x01"
                                             "CompObj",
                                             Bytes(100, 1)),
                                      Stream("Workbook", Bytes(50, 9)),
                                      Stream("\x05SummaryInformation", Bytes(6000, 2)), vba})));
    for (bool preserve : {true, false}) {
        TXlsPreservedItems items;
        // The stream is given the list to fill and the flag that decides whether it is filled.
        TXlsStream r(&items, preserve);
        ASSERT_EQ(r.OpenRead(source), xvExcel97);
        EXPECT_EQ(items.size(), preserve ? 3u : 0u);
        r.Close();

        TXlsStream w(&items, preserve);
        w.OpenWrite(Path("out.xls"), xvExcel97);
        w.WriteWordRecord(0x000A, 0);
        w.WritePreservedStorages();
        w.Close();
        // olefile sorts by name, so "\x01CompObj" comes before "\x05SummaryInformation", then
        // Workbook, the storage, and its stream.
        EXPECT_EQ(OlefileRootNames(Path("out.xls")),
                  preserve ? "\x01"
                             "CompObj|\x05SummaryInformation|Workbook|_VBA_PROJECT_CUR|"
                             "_VBA_PROJECT_CUR/PROJECT"
                           : "Workbook");
        if (preserve) {
            TXlsPreservedItems again;
            TXlsStream check(&again, true);
            check.OpenRead(Path("out.xls"));
            ASSERT_EQ(again.size(), 3u);
            // Items read back come in the same order as the originals, with the same names, data
            // and number of children.
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(again[i].Name, items[i].Name);
                EXPECT_EQ(again[i].Data, items[i].Data);
                EXPECT_EQ(again[i].Children.size(), items[i].Children.size());
            }
        }
    }
}

// OpenWrite does not touch the target. A stream destroyed without Close leaves the old file byte
// for byte and removes its temporary.
TEST_F(XlsStreamTest, WritingReplacesTheTargetOnlyAtClose) {
    const std::string file = Path("target.xls");
    const Bytes old = cfb::BuildCompoundFile(
        Root({Stream("Workbook", Bytes(100000, 1)), Stream("Other", Bytes(10, 2))}));
    Save(file, old);
    {
        TXlsStream s;
        s.OpenWrite(file, xvExcel97);
        s.WriteWordRecord(0x000A, 0);
        // Destroyed without Close, as after a failure: the old file stays as it was.
    }
    EXPECT_EQ(Load(file), old);
    EXPECT_EQ(Listing(), std::vector<std::string>{"target.xls"});

    TXlsStream s;
    s.OpenWrite(file, xvExcel97);
    s.WriteWordRecord(0x000A, 0);
    s.Close();
    // The new file is smaller and has only Workbook, so Close replaced the whole old file instead
    // of reusing its 100000-byte stream or its "Other" stream.
    EXPECT_LT(fs::file_size(file), old.size());
    EXPECT_EQ(OlefileRootNames(file), "Workbook");

    // A failed OpenWrite leaves the stream closed, so the next write throws EXlsStreamError.
    EXPECT_THROW(s.OpenWrite(Path("no/such/folder/x.xls"), xvExcel97), std::system_error);
    EXPECT_THROW(s.WriteWordRecord(0x000A, 0), EXlsStreamError);
}

// Two exports into one folder: the clean-up of one may find the other's new temporary between
// its creation and its lock and take it for a left-over. The newcomer must see that and start
// over under a new name, instead of writing a file that is gone and failing at the rename.
TEST_F(XlsStreamTest, ATemporaryTakenByAnotherCleanUpBeforeItsLockIsGivenUp) {
    using tw::platform::UniqueFd;
    const std::string name = Path(".tabwell-0123456789abcdef.tmp");
    // O_EXCL makes each block create a fresh file; each block unlinks its file or leaves it to the
    // final clean-up.
    const auto create = [&] {
        return UniqueFd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    };
    {
        // The clean-up holds the lock it took, and will remove the file.
        const UniqueFd mine = create();
        // flock locks belong to the open file description, so this second open's exclusive lock
        // makes the lock through mine fail, and LockNewTempFile reports false.
        const UniqueFd cleanUp(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(cleanUp.Get(), LOCK_EX | LOCK_NB), 0);
        EXPECT_FALSE(LockNewTempFile(mine.Get()));
        ::unlink(name.c_str());
    }
    {
        // The clean-up has removed it and let go: the lock is had, on a file without a name.
        const UniqueFd mine = create();
        ::unlink(name.c_str());
        // Here the lock succeeds, but the file no longer has a name in the folder, and
        // LockNewTempFile must still report false.
        EXPECT_FALSE(LockNewTempFile(mine.Get()));
    }
    {
        // Untouched: locked, and so left alone by any clean-up from now on.
        const UniqueFd mine = create();
        // A locked temporary is left alone by RemoveStaleTempFiles, which takes the folder path
        // with a trailing slash.
        EXPECT_TRUE(LockNewTempFile(mine.Get()));
        RemoveStaleTempFiles(dir.string() + "/");
        EXPECT_TRUE(fs::exists(name));
    }
    // mine was closed at the end of the block, which releases its lock, so the clean-up now
    // removes the file.
    RemoveStaleTempFiles(dir.string() + "/");
    EXPECT_FALSE(fs::exists(name)); // once its writer is gone
}

// A large stream goes to the file while it is written; writes over bytes already there, also
// across the boundary to those still held, land in place. Large files are read mapped.
TEST_F(XlsStreamTest, LargeStreamsAreWrittenAsTheyGrow) {
    // 1 MiB + 100 = 1048676 bytes, followed by 300000 more. The byte values i * 7 + 1 vary with
    // position, so a misplaced write shows up.
    constexpr std::size_t kFirst = (1 << 20) + 100; // beyond the part held in memory
    Bytes big(kFirst + 300000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + 1);
    big[0] = 0x09; // plain files: a BIFF4 BOF
    big[1] = 0x04;
    cfb::Entry macros;
    macros.Name = "_VBA_PROJECT_CUR";
    macros.Type = cfb::EntryType::Storage;
    macros.Children.push_back(Stream("PROJECT", Bytes(700, 3)));
    TXlsPreservedItems items = {Stream("\x05SummaryInformation", Bytes(6000, 2)),
                                Stream("\x01"
                                       "CompObj",
                                       Bytes(100, 1)),
                                macros};
    const std::uint8_t marks[3] = {0xAA, 0xBB, 0xCC};
    for (TExcelVersion version : {xvExcel97, xvExcel40}) {
        const std::string file = Path("big.xls");
        Bytes expected = big;
        {
            TXlsStream s(&items, false);
            s.OpenWrite(file, version);
            s.WriteBytes(big.data(), kFirst);
            s.WriteBytes(big.data() + kFirst, big.size() - kFirst);
            // The three 3-byte marks land at 10, across the held-part boundary (kFirst - 1 to
            // kFirst + 1), and over the last three bytes. Seeking to End afterwards shows that
            // none of them grew the stream.
            for (std::size_t at : {std::size_t{10}, kFirst - 1, big.size() - 3}) {
                s.Seek(static_cast<std::int64_t>(at), TSeekOrigin::Start);
                s.WriteBytes(marks, 3);
                std::copy(marks, marks + 3, expected.begin() + static_cast<std::ptrdiff_t>(at));
            }
            EXPECT_EQ(s.Seek(0, TSeekOrigin::End), static_cast<std::int64_t>(big.size()));
            s.WriteRecord(0x000A, nullptr, 0);
            s.Close();
        }
        expected.insert(expected.end(), {0x0A, 0x00, 0x00, 0x00});
        TXlsPreservedItems again;
        TXlsStream r(&again, true);
        // The three items given to the writer are expected back as root elements of the BIFF8
        // file.
        EXPECT_EQ(r.OpenRead(file), version);
        EXPECT_EQ(r.WorkbookStreamSize(), expected.size());
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), r.Contents().begin(), r.Contents().end()))
            << version;
        if (version == xvExcel97) {
            ASSERT_EQ(again.size(), 3u);
            EXPECT_EQ(OlefileRootNames(file), "\x01"
                                              "CompObj|\x05SummaryInformation|Workbook|"
                                              "_VBA_PROJECT_CUR|_VBA_PROJECT_CUR/PROJECT");
        }
        r.Close();
        // Close releases the mapped contents, so Contents() is empty afterwards.
        EXPECT_TRUE(r.Contents().empty());
        EXPECT_EQ(Listing(), std::vector<std::string>{"big.xls"});
    }
}

// Another program truncates a large file while it is read: the lost bytes read as zeros and the
// stream says so, instead of the program dying of SIGBUS.
TEST_F(XlsStreamTest, AFileTruncatedWhileReadIsReportedNotFatal) {
    Bytes big(600000, 0x41);
    big[0] = 0x09;
    big[1] = 0x04;
    const std::string file = Path("shrinking.xls");
    Save(file, big);
    TXlsStream r;
    // 600000 bytes starting 09 04 form a BIFF4 BOF, large enough to be read mapped.
    ASSERT_EQ(r.OpenRead(file), xvExcel40);
    EXPECT_FALSE(r.Changed());
    // Shrinking the file to 1000 bytes leaves offset 10 inside it and offset 500000 outside it.
    // The mapped view keeps its full size, lost bytes read as 0, and Changed() turns true.
    fs::resize_file(file, 1000);
    const auto bytes = r.Contents();
    ASSERT_EQ(bytes.size(), big.size());
    EXPECT_EQ(bytes[10], 0x41);  // still within the file
    EXPECT_EQ(bytes[500000], 0); // lost
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    EXPECT_TRUE(r.Changed());
    try {
        // ThrowChanged reports the change as an EXlsStreamError naming the file.
        r.ThrowChanged();
        FAIL();
    } catch (const EXlsStreamError& e) {
        EXPECT_EQ(std::string(e.what()), "The file was changed while it was being read: " + file);
    }
    r.Close();
    // A later mapping of the same place is not taken for the lost one.
    Save(file, big);
    TXlsStream again;
    again.OpenRead(file);
    // A new stream on the rewritten file reads the real byte at 500000 and does not report a
    // change, so the first stream's record of lost bytes does not carry over to a later mapping.
    EXPECT_EQ(again.Contents()[500000], 0x41);
    EXPECT_FALSE(again.Changed());
}
