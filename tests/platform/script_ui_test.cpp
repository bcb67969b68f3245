/*
 * Tests ScriptUi, the backend that answers dialogs from a text file of answers and records each
 * event as one JSON line in a transcript, with a short line on an error stream for each message
 * and error. The fixture gives every test a fresh temporary folder: answers are written there
 * through Answers, and the transcript is read back through Events. The tests trace how answers are
 * queued per kind and what applies once they run out, how chosen paths become absolute and get the
 * default extension, which fields each event carries, how console lines are escaped, when progress
 * writes events, which answers are rejected, how relative paths follow the start folder, and how
 * the environment picks the backend.
 */
#include "platform/Paths.h"
#include "platform/QtUi.h"
#include "platform/ScriptUi.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace tw::ui;

namespace {

class ScriptUiTest : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX of `pattern` in place, so each test gets its own folder and its
    // transcript never mixes with another test's.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tw-script-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        log_ = (dir_ / "log.jsonl").string();
    }
    // Removes the answers file, the transcript and anything else the test wrote.
    void TearDown() override { fs::remove_all(dir_); }

    // Rewrites answers.txt on each call; the temporary stream is closed at the end of the
    // statement, so the file is complete before its path is handed on.
    std::string Answers(const std::string& text) {
        const std::string path = (dir_ / "answers.txt").string();
        std::ofstream(path) << text;
        return path;
    }
    // Every ScriptUi made here gets the same transcript path and the same error stream.
    std::unique_ptr<ScriptUi> Make(const std::string& answers) {
        return std::make_unique<ScriptUi>(Answers(answers), log_, errors_);
    }
    // Each transcript line must be one JSON object. A bad line fails the test but still adds an
    // empty object, so event indexes stay aligned. A missing transcript gives no events.
    std::vector<QJsonObject> Events() {
        std::vector<QJsonObject> events;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            QJsonParseError error{};
            const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
            events.push_back(doc.object());
        }
        return events;
    }
    // A missing key or a value that is not a string reads as an empty string.
    static std::string Str(const QJsonObject& o, const char* key) {
        return o.value(key).toString().toStdString();
    }

    fs::path dir_;
    std::string log_;
    // Stands for the console: collects the lines written by Message and ReportError.
    std::ostringstream errors_;
};

// Proposes the name 입찰내역_ with the default extension xls, so a folder answer turns into that name
// plus .xls.
FileDialog BidSave() {
    return {"sdlg_Bid", "입찰내역 Excel 파일|입찰내역_*.xls", "xls", "입찰내역_", "", ""};
}

// No default extension and no proposed name, so an open answer is kept as written apart from being
// made absolute.
FileDialog BidOpen() {
    return {"odlg_Bid", "입찰내역 Excel 파일|입찰내역_*.xls", "", "", "", ""};
}

} // namespace

TEST_F(ScriptUiTest, AnswersAreTakenInOrderByKindThenDefaultsApply) {
    // The comment line and the blank line are skipped, and surrounding blanks and a trailing \r
    // are trimmed. Each kind (button, save, open, print) keeps its own queue, which is why the
    // calls below take answers out of file order.
    auto ui = Make("# answers\n"
                   "button yes\n"
                   "\n"
                   "  save out/  \n"
                   "open /x/입찰내역_1.xls\r\n"
                   "save cancel\n"
                   "button cancel\n"
                   "print from=2 to=3 copies=2\n"
                   "print\n");
    EXPECT_EQ(ui->OpenFile(BidOpen()), "/x/입찰내역_1.xls");
    EXPECT_EQ(ui->Message("c", "t", Icon::Question, Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(ui->Message("c", "t", Icon::None, Buttons::Ok), Answer::Ok); // takes no answer
    // "out/" ends in a slash, so it is a folder: the proposed name and the default extension are
    // added, and the relative folder is made absolute.
    EXPECT_EQ(ui->SaveFile(BidSave()), (fs::current_path() / "out/입찰내역_.xls").string());
    // An OK box took no answer, so "button cancel" is still the next button answer and goes to
    // this OK/Cancel box.
    EXPECT_EQ(ui->Message("c", "t", Icon::Warning, Buttons::OkCancel), Answer::Cancel);
    // "save cancel" is the cancelled dialog, not a file named cancel.
    EXPECT_EQ(ui->SaveFile(BidSave()), std::nullopt);

    // Nothing left: dialogs cancelled, Yes/No is No, OK/Cancel is Cancel.
    EXPECT_EQ(ui->SaveFile(BidSave()), std::nullopt);
    EXPECT_EQ(ui->OpenFile(BidOpen()), std::nullopt);
    EXPECT_EQ(ui->Message("c", "t", Icon::Question, Buttons::YesNo), Answer::No);
    EXPECT_EQ(ui->Message("c", "t", Icon::Question, Buttons::OkCancel), Answer::Cancel);

    // Print answers come out only through TakePrint, in file order.
    const auto print = ui->TakePrint();
    ASSERT_TRUE(print);
    EXPECT_EQ(print->from, 2);
    EXPECT_EQ(print->to, 3);
    EXPECT_EQ(print->copies, 2);
    const auto plain = ui->TakePrint();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->from, std::nullopt);
    EXPECT_EQ(plain->to, std::nullopt);
    // A bare "print" leaves the page range open and prints one copy.
    EXPECT_EQ(plain->copies, 1);
    EXPECT_FALSE(ui->TakePrint());
}

TEST_F(ScriptUiTest, ChosenPathsAreAbsoluteWithTheDefaultExtension) {
    auto ui = Make("save rel/name\nsave /a/b.txt\nsave /a/\nopen in\n");
    // "rel/name" has no extension, so .xls is added.
    EXPECT_EQ(ui->SaveFile(BidSave()), (fs::current_path() / "rel/name.xls").string());
    // An answer that already has an extension keeps it, even one that is not the default.
    EXPECT_EQ(ui->SaveFile(BidSave()), "/a/b.txt");
    FileDialog withFolder = BidSave();
    withFolder.fileName = "/elsewhere/사유서.xls";
    // A folder answer keeps only the last part of the proposed name, so the dialog's own folder
    // /elsewhere is replaced by /a.
    EXPECT_EQ(ui->SaveFile(withFolder), "/a/사유서.xls");
    // An open dialog has no default extension, so "in" is only made absolute.
    EXPECT_EQ(ui->OpenFile(BidOpen()), (fs::current_path() / "in").string());

    struct Case {
        const char* path;
        const char* ext;
        const char* expected;
    };
    const Case cases[] = {
        {"/d/x", "xls", "/d/x.xls"},     {"/d/x.xlsx", "xls", "/d/x.xlsx"},
        {"/d.e/x", "xls", "/d.e/x.xls"}, {"/d/x", "", "/d/x"},
        {"/d/x", ".xls", "/d/x.xls"},    {"x", "GIF", "x.GIF"},
    };
    // Only the last path component counts: the dot in "/d.e" is no extension. A leading dot in the
    // extension is not doubled, its case is kept, and an empty extension leaves the path
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(WithDefaultExt(c.path, c.ext), c.expected) << c.path;
}

TEST_F(ScriptUiTest, TranscriptRecordsEveryEventWithItsFields) {
    // Only the save dialog and the Yes/No box take answers here; the open dialog finds none and is
    // cancelled.
    auto ui = Make("save /o/\nbutton no\n");
    // An Error icon with OK alone takes no answer and records "ok". On the console, the CR and the
    // LF each become one space, so two spaces appear.
    ui->Message("인쇄 및 엑셀기능 에러", "첫줄\r\n둘째 \"줄\"", Icon::Error, Buttons::Ok);
    ui->Message("Tabwell", "계속?", Icon::Question, Buttons::YesNo);
    ui->SaveFile(BidSave());
    ui->OpenFile(BidOpen());
    // Errors reach the console under the caption Tabwell.
    ui->ReportError("Field BI_FileVer Not found. Empty dataset");
    // A caller-built object is written as given; its number reads back as a number.
    ui->WriteEvent(tw::json::Object().Add("event", "preview").Add("pages", 3));

    std::ifstream raw(log_);
    std::string first;
    std::getline(raw, first);
    // CR, LF and quotes are written as JSON escapes in the raw line, which keeps each event on a
    // single line.
    EXPECT_NE(first.find(R"(첫줄\r\n둘째 \"줄\")"), std::string::npos) << first;

    const auto events = Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(Str(events[0], "event"), "message");
    EXPECT_EQ(Str(events[0], "caption"), "인쇄 및 엑셀기능 에러");
    EXPECT_EQ(Str(events[0], "text"), "첫줄\r\n둘째 \"줄\"");
    EXPECT_EQ(Str(events[0], "icon"), "error");
    EXPECT_EQ(Str(events[0], "buttons"), "ok");
    EXPECT_EQ(Str(events[0], "answer"), "ok");
    EXPECT_EQ(Str(events[1], "icon"), "question");
    EXPECT_EQ(Str(events[1], "buttons"), "yesno");
    EXPECT_EQ(Str(events[1], "answer"), "no");
    EXPECT_EQ(Str(events[2], "event"), "save-dialog");
    EXPECT_EQ(Str(events[2], "dialog"), "sdlg_Bid");
    EXPECT_EQ(Str(events[2], "filter"), "입찰내역 Excel 파일|입찰내역_*.xls");
    EXPECT_EQ(Str(events[2], "default_ext"), "xls");
    EXPECT_EQ(Str(events[2], "filename"), "입찰내역_");
    EXPECT_EQ(Str(events[2], "answer"), "/o/입찰내역_.xls");
    EXPECT_EQ(Str(events[3], "event"), "open-dialog");
    // A cancelled dialog is recorded with the answer "cancel".
    EXPECT_EQ(Str(events[3], "answer"), "cancel");
    EXPECT_EQ(Str(events[4], "event"), "error");
    EXPECT_EQ(Str(events[4], "message"), "Field BI_FileVer Not found. Empty dataset");
    EXPECT_EQ(Str(events[5], "event"), "preview");
    EXPECT_EQ(events[5].value("pages").toInt(), 3);

    // The console gets one line per message and error.
    EXPECT_EQ(errors_.str(), "인쇄 및 엑셀기능 에러: 첫줄  둘째 \"줄\"\n"
                             "Tabwell: 계속?\n"
                             "Tabwell: Field BI_FileVer Not found. Empty dataset\n");
}

// Texts from a bid database may hold terminal controls: the console copy escapes them, the
// transcript keeps the text.
TEST_F(ScriptUiTest, ControlCharactersAreEscapedOnTheConsoleOnly) {
    using namespace std::string_literals;
    const struct {
        std::string text, console;
    } cases[] = {
        {"공사\x1b[2J\x1b]0;title\x07명", R"(공사\x1b[2J\x1b]0;title\x07명)"},
        {"a\0b\x7f\x01\x1f"s, R"(a\x00b\x7f\x01\x1f)"},
        {"\xc2\x9b[31m \xc2\x85 \xc2\xa0", "\\u009b[31m \\u0085 \xc2\xa0"},
        {"\xff \xed\x95 \xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80",
         R"(\xff \xed\x95 \xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80)"},
        {"한글 \\ 𝄞 ~\r\n\t끝", "한글 \\ 𝄞 ~   끝"},
    };
    auto ui = Make("");
    std::string expected;
    for (const auto& c : cases) {
        // Each case writes two transcript events (message, then error) and two console lines.
        ui->Message(c.text, c.text, Icon::Warning, Buttons::Ok);
        ui->ReportError(c.text);
        // The message line uses the text as its own caption; the error line uses Tabwell.
        expected += c.console + ": " + c.console + "\nTabwell: " + c.console + "\n";
        EXPECT_EQ(tw::ui::ConsoleLine(c.text), c.console);
    }
    EXPECT_EQ(errors_.str(), expected);
    const auto events = Events();
    ASSERT_EQ(events.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The transcript holds valid UTF-8 only where the text was; controls survive as they are.
        if (i == 2 || i == 3) continue;
        EXPECT_EQ(Str(events[2 * i], "text"), cases[i].text) << i;
        EXPECT_EQ(Str(events[2 * i + 1], "message"), cases[i].text) << i;
    }
}

TEST_F(ScriptUiTest, ProgressWritesOpenEachMessageChangeAndClose) {
    auto ui = Make("");
    {
        auto progress = ui->OpenProgress();
        progress->SetCaption("입찰내역 데이타 엑셀 읽어오기.");
        progress->Show();
        progress->SetMessage("입찰내역 데이타를 정리중입니다.");
        progress->SetMax(4);
        progress->Step();
        // SetMessage writes an event only when the text changes; SetMax, Step and SetCaption write
        // none.
        progress->SetMessage("입찰내역 데이타를 정리중입니다."); // unchanged: no event
        progress->Step(2);
        progress->SetMessage("두번째");
        progress->Step(5); // beyond the maximum stays at it
        EXPECT_EQ(progress->Position(), 4);
        progress->Close();
        // After Close, neither SetMessage nor a second Close writes anything.
        progress->SetMessage("closed"); // a closed window shows nothing more
        progress->Close();
    }
    {
        auto dropped = ui->OpenProgress(); // destroyed without Close: still closes once
        dropped->SetCaption("x");
        dropped->SetPosition(-3);
        // A negative position is clamped to 0.
        EXPECT_EQ(dropped->Position(), 0);
    }
    // Six events: open, two message changes and close for the first window, then open and close
    // for the dropped one. Positions: 0, 0, then 1+2=3 at "두번째", then 4 at close because Step(5)
    // stops at max 4. The dropped window keeps the default max of 100.
    const auto events = Events();
    ASSERT_EQ(events.size(), 6u);
    const char* states[] = {"open", "message", "message", "close", "open", "close"};
    const int positions[] = {0, 0, 3, 4, 0, 0};
    const int maxima[] = {100, 100, 4, 4, 100, 100};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(Str(events[i], "event"), "progress");
        EXPECT_EQ(Str(events[i], "state"), states[i]) << i;
        EXPECT_EQ(events[i].value("position").toInt(), positions[i]) << i;
        EXPECT_EQ(events[i].value("max").toInt(), maxima[i]) << i;
    }
    EXPECT_EQ(Str(events[0], "caption"), "입찰내역 데이타 엑셀 읽어오기.");
    // Shown before its first message, the window opens with that message.
    EXPECT_EQ(Str(events[0], "message"), "입찰내역 데이타를 정리중입니다.");
    EXPECT_EQ(Str(events[1], "message"), "입찰내역 데이타를 정리중입니다.");
    EXPECT_EQ(Str(events[3], "message"), "두번째");
    EXPECT_EQ(Str(events[4], "caption"), "x");
}

TEST_F(ScriptUiTest, FaultyAnswersFailWhenAnAnswerIsNeeded) {
    auto bad = Make("save /a\nbutton maybe\n");
    EXPECT_EQ(bad->Message("c", "OK alone needs no answer", Icon::None, Buttons::Ok), Answer::Ok);
    try {
        bad->SaveFile(BidSave());
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 2: not an answer: button maybe"),
                  std::string::npos)
            << e.what();
    }
    // Each line is malformed: a kind with no value, a non-number or negative page, an option
    // without "=", an unknown option or an unknown kind. Any of them makes the first call that
    // needs an answer throw.
    for (const char* text : {"save", "open", "print from=x", "print from=-1", "print copies",
                             "print pages=3", "buttons yes"}) {
        auto ui = Make(text);
        EXPECT_THROW(ui->TakePrint(), std::runtime_error) << text;
    }
    // Numbers the print options would correct are answers; the report layer applies the rules.
    auto odd = Make("print to=1 from=2 copies=0\nprint copies=100\n");
    const auto reversed = odd->TakePrint();
    ASSERT_TRUE(reversed);
    // A reversed range and zero copies come back as written.
    EXPECT_EQ(std::tuple(reversed->from, reversed->to, reversed->copies),
              std::tuple(std::optional(2), std::optional(1), 0));
    EXPECT_EQ(odd->TakePrint()->copies, 100);

    auto mismatch = Make("button ok\n");
    // A button that the box does not offer is an error, not a default.
    EXPECT_THROW(mismatch->Message("c", "t", Icon::Question, Buttons::YesNo), std::runtime_error);

    auto noName = Make("save /a/\n");
    FileDialog unnamed = BidSave();
    unnamed.fileName.clear();
    // A folder answer needs a proposed name to make a file name from.
    EXPECT_THROW(noName->SaveFile(unnamed), std::runtime_error);

    // The missing file is found only when an answer is first needed; an empty transcript path
    // writes nothing.
    ScriptUi missing((dir_ / "none.txt").string(), "", errors_);
    EXPECT_THROW(missing.OpenFile(BidOpen()), std::runtime_error);
}

// Start-up makes the data folder the current folder before the backend starts; the user's
// relative paths still mean the folder the program was started in.
TEST_F(ScriptUiTest, RelativePathsAreTakenFromTheStartFolder) {
    const fs::path start = dir_ / "start";
    const fs::path data = dir_ / "data";
    fs::create_directories(start);
    fs::create_directories(data);
    std::ofstream(start / "ans") << "save out/\nopen in.xls\n";
    // Restores the current folder and the start folder even when an assertion ends the test early.
    struct Restore {
        fs::path folder = fs::current_path();
        ~Restore() {
            fs::current_path(folder);
            tw::platform::SetStartFolder(folder.string());
        }
    } restore;
    tw::platform::SetStartFolder(start.string());
    fs::current_path(data);
    {
        // Both the answers path and the transcript path are relative, and both are taken from the
        // start folder, not from the current data folder.
        ScriptUi ui("ans", "log.jsonl", errors_);
        EXPECT_EQ(ui.SaveFile(BidSave()), (start / "out/입찰내역_.xls").string());
        EXPECT_EQ(ui.OpenFile(BidOpen()), (start / "in.xls").string());
        ScriptUi missing("none", "", errors_);
        try {
            missing.OpenFile(BidOpen());
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            // The message names the resolved path, so the user sees which file was looked for.
            EXPECT_EQ(std::string(e.what()),
                      "Cannot read the answers file " + (start / "none").string());
        }
    }
    EXPECT_TRUE(fs::exists(start / "log.jsonl"));
    // Nothing was written where the program was running.
    EXPECT_TRUE(fs::is_empty(data));
}

TEST_F(ScriptUiTest, WithoutFilesEverythingTakesTheDefault) {
    // Empty paths mean no answers and no transcript: every dialog takes its default and nothing is
    // written.
    ScriptUi ui("", "", errors_);
    EXPECT_EQ(ui.Message("c", "t", Icon::Question, Buttons::YesNo), Answer::No);
    EXPECT_EQ(ui.SaveFile(BidSave()), std::nullopt);
    ui.ReportError("boom");
    EXPECT_FALSE(fs::exists(log_));
}

namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class EnvGuard {
public:
    // Restores in reverse order, so a variable that was set twice ends at the value saved first.
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    // A null value unsets the variable rather than setting it to empty.
    void Set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace

TEST_F(ScriptUiTest, BackendFollowsTheEnvironment) {
    struct Case {
        const char* ui;
        const char* display;
        const char* wayland;
        bool qt;
    };
    // TABWELL_UI decides when it is set. Otherwise Qt is chosen only when DISPLAY or
    // WAYLAND_DISPLAY is set and not empty; empty counts as unset.
    const Case cases[] = {
        {"script", ":0", nullptr, false}, {nullptr, nullptr, nullptr, false},
        {nullptr, ":0", nullptr, true},   {nullptr, nullptr, "wayland-0", true},
        {"qt", nullptr, nullptr, true},   {nullptr, "", "", false},
    };
    for (const auto& c : cases) {
        EnvGuard env;
        env.Set("TABWELL_UI", c.ui);
        env.Set("DISPLAY", c.display);
        env.Set("WAYLAND_DISPLAY", c.wayland);
        // Drops the backend chosen for the previous case, so Current reads the environment again.
        Shutdown();
        Ui& ui = Current();
        EXPECT_EQ(dynamic_cast<QtUi*>(&ui) != nullptr, c.qt) << (c.ui ? c.ui : "-");
        EXPECT_EQ(&Current(), &ui); // one backend per process
        Shutdown();
    }
    // Choosing the Qt backend does not start the GUI; only a window does.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);

    EnvGuard env;
    env.Set("TABWELL_UI", "script");
    env.Set("TABWELL_UI_LOG", log_.c_str());
    // No answers file: the message takes the default and records it.
    env.Set("TABWELL_UI_SCRIPT", nullptr);
    // Goes through the current backend with caption Tabwell, no icon and OK alone.
    ShowMessage("보고서를 선택하지 않았습니다!!!");
    Current().ReportError("boom");
    Shutdown();
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Str(events[0], "caption"), "Tabwell");
    EXPECT_EQ(Str(events[0], "text"), "보고서를 선택하지 않았습니다!!!");
    EXPECT_EQ(Str(events[0], "icon"), "none");
    EXPECT_EQ(Str(events[0], "buttons"), "ok");
    EXPECT_EQ(Str(events[1], "event"), "error");
}
