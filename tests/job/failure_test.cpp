// The one failure path: the documented text first, the cause after it, and what the message may
// not carry noted.
#include "db/u_SqlDb.h"
#include "job/FailureCause.h"
#include "job/JobParams.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

using namespace tw;

namespace {

// Records the message boxes and notes, in order.
class RecordingUi final : public ui::Ui {
public:
    std::vector<std::string> events;

    ui::Answer Message(const std::string& caption, const std::string& text, ui::Icon icon,
                       ui::Buttons) override {
        events.push_back("message " + caption + " " + std::to_string(static_cast<int>(icon)) + " " +
                         text);
        return ui::Answer::Ok;
    }
    std::optional<std::string> SaveFile(const ui::FileDialog&) override { return std::nullopt; }
    std::optional<std::string> OpenFile(const ui::FileDialog&) override { return std::nullopt; }
    std::unique_ptr<ui::ProgressWindow> OpenProgress() override { return nullptr; }
    void ReportError(const std::string& message) override { events.push_back("error " + message); }
    void Note(const std::string& text) override { events.push_back("note " + text); }
    void Console(const std::string& text) override { events.push_back("console " + text); }
};

const std::string kReadOnly = "데이터베이스 파일이 읽기 전용이라 쓸 수 없습니다.";
const std::string kDiskFull = "디스크 공간이 부족합니다.";

} // namespace

TEST(FailureText, DocumentedTextThenSentenceThenTheExceptionsText) {
    const db::ESqlException readOnly("attempt to write a readonly database", SQLITE_READONLY);
    const std::system_error full(ENOSPC, std::generic_category(), "out.xls");
    const std::runtime_error plain("BOF is missing");
    const std::string fullText = full.what();
    const struct {
        std::string text;
        const std::exception* e;
        CauseShown shown;
        std::string expected;
    } cases[] = {
        {"저장 실패", &readOnly, CauseShown::Full,
         "저장 실패\r" + kReadOnly + "\rattempt to write a readonly database"},
        {"저장 실패", &full, CauseShown::Full, "저장 실패\r" + kDiskFull + "\r" + fullText},
        {"저장 실패", &plain, CauseShown::Full, "저장 실패\rBOF is missing"},
        // A text that ends in a label takes its cause on the same line.
        {"오류내용 : ", &readOnly, CauseShown::Full,
         "오류내용 : " + kReadOnly + "\rattempt to write a readonly database"},
        {"오류내용 : ", &plain, CauseShown::Full, "오류내용 : BOF is missing"},
        // Without a text: the cause alone.
        {"", &readOnly, CauseShown::Full, kReadOnly + "\rattempt to write a readonly database"},
        {"", &plain, CauseShown::Full, "BOF is missing"},
        {"저장 실패", &readOnly, CauseShown::Sentence, "저장 실패\r" + kReadOnly},
        {"저장 실패", &plain, CauseShown::Sentence, "저장 실패"},
        {"저장 실패", &readOnly, CauseShown::Noted, "저장 실패"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureText(c.text, *c.e, c.shown), c.expected)
            << c.text << " / " << c.e->what() << " / " << static_cast<int>(c.shown);
    EXPECT_EQ(WithCause("저장 실패", readOnly), "저장 실패\r" + kReadOnly);
}

// What the box leaves out is noted before it is shown, and a cause shown whole is written to
// stderr as well; nothing is noted twice or lost.
TEST(FailureText, TheRestOfTheCauseIsNoted) {
    const db::ESqlException readOnly("attempt to write a readonly database", SQLITE_READONLY);
    const std::string detail = kReadOnly + "\rattempt to write a readonly database";
    const struct {
        CauseShown shown;
        std::vector<std::string> events;
    } cases[] = {
        {CauseShown::Full, {"console " + detail, "message 경고 2 불러오기 실패\r" + detail}},
        {CauseShown::Sentence,
         {"note attempt to write a readonly database",
          "message 경고 2 불러오기 실패\r" + kReadOnly}},
        {CauseShown::Noted, {"note " + detail, "message 경고 2 불러오기 실패"}},
    };
    for (const auto& c : cases) {
        RecordingUi ui;
        Fail(ui, {"경고", ui::Icon::Warning}, "불러오기 실패", readOnly, c.shown);
        EXPECT_EQ(ui.events, c.events) << static_cast<int>(c.shown);
    }
}

// A parameter the job's row does not declare is the program's fault: it goes on to the
// dispatcher instead of being shown as the job's own failure.
TEST(FailureText, AProgrammingErrorIsNotTheJobsFailure) {
    RecordingUi ui;
    try {
        TJobParams().Text("part");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_THROW(Fail(ui, {}, "저장 실패", e), EParamSchema);
        EXPECT_THROW(FailureText("저장 실패", e), EParamSchema);
    }
    EXPECT_TRUE(ui.events.empty());
}
