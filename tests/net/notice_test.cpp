// The notice fetch: the notice lines of a page, comment removal, decoding by the declared
// charset, and the notice file replaced as a whole.
#include "net/NoticeFetch.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace tw::net;

namespace {

const std::string kMarker(kNoticeMarker);

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

} // namespace

// Each expected notice is the text after a marker up to its CR LF, followed by "\r\r\n"; a line
// holding only the closing tags gives "\r\n", and a page without markers gives an empty string.
TEST(Notice, ExtractsTheLineAfterEachMarker) {
    // Ten thousand syllables with no CR LF at all; the expected 9999 syllables (not bytes) show
    // that the cap counts characters.
    const std::string noCrLf = Repeat("가", 10000);
    const struct {
        const char* what;
        std::string page, notices;
    } cases[] = {
        {"three in page order",
         "<TD>" + kMarker + "첫째</A>\r\n<TD>" + kMarker + "둘째</A>\r\n" + kMarker + "셋째\r\n",
         "첫째</A>\r\r\n둘째</A>\r\r\n셋째\r\r\n"},
        {"blanks and line breaks after the marker are skipped", kMarker + " \r\n\t 공지\r\nrest",
         "공지\r\r\n"},
        {"a comment inside the title", kMarker + "공<!-- 숨김 -->지<!--x-->\r\n", "공지\r\r\n"},
        {"the closing line alone is an empty line",
         kMarker + "\r\n  </A></FONT></TD> \r\n" + kMarker + "다음\r\n", "\r\n\r\n다음\r\r\n"},
        {"the closing line with text is kept", kMarker + "x</A></FONT></TD>\r\n",
         "x</A></FONT></TD>\r\r\n"},
        {"a line feed alone ends no line", kMarker + "a\nb\r\nc", "a\nb\r\r\n"},
        {"without CR LF the first 9999 characters", kMarker + noCrLf, Repeat("가", 9999) + "\r\n"},
        {"no marker", "<A style=\"color: white\" href=\"#\" onclick=\"openWindow()\">x\r\n", ""},
        {"an empty page", "", ""},
    };
    // The case's description is printed with any failure, so the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(ExtractNotices(c.page), c.notices) << c.what;
}

// Each of the 2000 units is a marker and 44 x's. The bounds require the extraction to stop within
// one more notice (at most 9999 characters plus CR LF) once the output reaches 4 MiB.
TEST(Notice, AHostilePageCannotMakeTheTextGrowWithoutBound) {
    // Markers without CR LF: every one takes the next 9999 characters, markers and all.
    const std::string page = Repeat(kMarker + Repeat("x", 44), 2000);
    const std::string notices = ExtractNotices(page);
    EXPECT_GE(notices.size(), 4u << 20);
    EXPECT_LT(notices.size(), (4u << 20) + 10001);
    // The first notice begins right after the first marker: its 44 x's and then the start of the
    // next marker, so markers inside the taken span are not skipped.
    EXPECT_EQ(notices.substr(0, 46), Repeat("x", 44) + kMarker.substr(0, 2));
}

TEST(Notice, RemovesComments) {
    const std::pair<std::string, std::string> cases[] = {
        {"a<!--x-->b<!-- y -- z -->c", "abc"},
        {"a-->b<!--c-->d", "a-->bd"}, // an end before the start ends nothing
        {"<!--<!--x-->y", "y"},
        {"a<!--unclosed", "a"}, // runs to the end rather than never ending
        {"no comment", "no comment"},
    };
    // Every comment is dropped from its start to its end; an unclosed one is dropped up to the end
    // of the text.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RemoveHtmlComments(text), expected) << text;
}

TEST(Notice, DecodesByTheDeclaredCharset) {
    // "똠" is one of CP949's extensions beyond EUC-KR, which Korean pages labelled EUC-KR use.
    const std::string korean = "공지 똠방";
    // The body is the CP949 bytes of the text, and DecodePage must give back the UTF-8 original.
    const std::string cp949 = tw::codepage::Utf8ToCp949(korean);
    const struct {
        const char* what;
        std::string body, contentType, text;
    } cases[] = {
        {"header", cp949, "text/html; charset=EUC-KR", korean},
        {"header, quoted", cp949, "text/html;charset=\"ks_c_5601-1987\"", korean},
        {"meta charset", "<html><META charset='euc-kr'>" + cp949, "text/html",
         "<html><META charset='euc-kr'>" + korean},
        {"meta http-equiv",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=cp949\">" + cp949, "",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=cp949\">" + korean},
        {"the header before the meta tag", "<meta charset=euc-kr>" + korean,
         "text/html; charset=utf-8", "<meta charset=euc-kr>" + korean},
        {"nothing declared is UTF-8", korean, "text/html", korean},
        {"a byte order mark", "\xEF\xBB\xBF" + korean, "text/html; charset=euc-kr", korean},
        {"malformed UTF-8", "a\xB0\xF8z", "", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"latin-1", "caf\xE9", "text/html; charset=ISO-8859-1", "caf\xC3\xA9"},
    };
    // The cases require that a charset in the header wins over a meta tag, that nothing declared
    // means UTF-8, that a byte order mark is dropped, that each bad byte becomes U+FFFD (two
    // bytes, two replacements), and that Latin-1 é becomes C3 A9.
    for (const auto& c : cases) EXPECT_EQ(DecodePage(c.body, c.contentType), c.text) << c.what;
}

TEST(Notice, FileBesideTheProgramsFolder) {
    // The result is the parent of the program's folder with Temp/broad.txt added; a trailing slash
    // on the folder gives the same path.
    EXPECT_EQ(NoticeFileFor("/opt/tabwell/bin"), "/opt/tabwell/Temp/broad.txt");
    EXPECT_EQ(NoticeFileFor("/opt/tabwell/bin/"), "/opt/tabwell/Temp/broad.txt");
}

namespace {

// Each test gets a fresh folder under the system temporary folder, removed with everything in it
// afterwards.
class NoticeFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tw-notice-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the buffer must be writable; if it fails, the
        // test stops here.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const fs::path& path) {
        // Read in binary so the CR bytes come back exactly as written.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names in a folder, to see that nothing was left behind.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

} // namespace

TEST_F(NoticeFile, MadeWithItsFolderAndReplacedWhole) {
    const fs::path path = dir_ / "a" / "Temp" / "broad.txt";
    // Neither a nor Temp exists yet, so the write must create both folders.
    ASSERT_TRUE(WriteNoticeFile(path.string(), "첫째\r\r\n둘째\r\r\n"));
    EXPECT_EQ(Read(path), "첫째\r\r\n둘째\r\r\n");
    // The shorter second text must replace the first entirely, not overwrite its start.
    ASSERT_TRUE(WriteNoticeFile(path.string(), "\r\n"));
    EXPECT_EQ(Read(path), "\r\n");
    // Only the notice file may be left in its folder, so no temporary remains beside it.
    EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"broad.txt"});
}

TEST_F(NoticeFile, APlaceThatCannotTakeItLeavesNothing) {
    // The folder's name is taken by a file.
    std::ofstream(dir_ / "Temp") << "x";
    EXPECT_FALSE(WriteNoticeFile((dir_ / "Temp" / "broad.txt").string(), "text\r\n"));
    EXPECT_EQ(Read(dir_ / "Temp"), "x");
    // The file's name is taken by a folder that holds something: the rename fails, and the
    // text written beside it goes.
    const fs::path folder = dir_ / "T2";
    // The folder under the file's name holds something, so renaming the finished text over it
    // fails.
    fs::create_directories(folder / "broad.txt" / "inside");
    EXPECT_FALSE(WriteNoticeFile((folder / "broad.txt").string(), "text\r\n"));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"broad.txt"});
}
