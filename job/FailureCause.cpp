/*
 * Builds every failure message in one place. FailureText puts the documented text first, then the
 * cause sentence that CauseOf picks (the SQLite result code, the sheet row limit, or the
 * platform's cause), then the exception's own text when `shown` allows it. FailureMessage notes
 * through `ui` whatever the message leaves out. Fail shows the result in a box. Each entry first
 * lets EParamSchema go on to the caller.
 */
#include "job/FailureCause.h"

#include "db/u_SqlDb.h"
#include "job/JobParams.h"
#include "platform/ErrorCause.h"
#include "xls/XlsWorkbook.h"

namespace tw {

namespace {

// A job asking for a parameter its row does not declare is a fault of the program, which the
// dispatcher reports as such; shown as the job's own failure it would read as bad input.
void PassProgrammingErrors(const std::exception& e) {
    if (const auto* schema = dynamic_cast<const EParamSchema*>(&e)) throw *schema;
}

std::string Joined(const std::string& text, const std::string& part) {
    if (part.empty()) return text;
    // A cause is added on the text's line after a ": " label, otherwise on a new line: ("A", "B")
    // gives "A\rB". An empty cause leaves the text unchanged, so no blank line appears.
    if (text.empty() || text.ends_with("\r") || text.ends_with(": ")) return text + part;
    return text + "\r" + part;
}

} // namespace

std::string RowLimitCause() {
    return "엑셀 시트 하나에는 65,536행까지만 쓸 수 있습니다.";
}

std::string CauseOf(const std::exception& e) {
    if (const auto* sql = dynamic_cast<const db::ESqlException*>(&e))
        return db::SqliteCause(sql->Code());
    if (dynamic_cast<const xls::EXlsOutsideSheet*>(&e)) return RowLimitCause();
    return platform::ExceptionCause(e);
}

std::string FailureText(const std::string& text, const std::exception& e, CauseShown shown) {
    PassProgrammingErrors(e);
    // Noted returns the documented text alone, without calling CauseOf.
    if (shown == CauseShown::Noted) return text;
    const std::string sentence = Joined(text, CauseOf(e));
    return shown == CauseShown::Full ? Joined(sentence, e.what()) : sentence;
}

std::string FailureMessage(ui::Ui& ui, const std::string& text, const std::exception& e,
                           CauseShown shown) {
    std::string message = FailureText(text, e, shown);
    if (shown == CauseShown::Full) ui.Console(FailureText({}, e, CauseShown::Full));
    if (shown == CauseShown::Sentence) ui.Note(e.what());
    // The empty text with the default Full gives the sentence and e.what(), which is everything
    // the box leaves out.
    if (shown == CauseShown::Noted) ui.Note(FailureText({}, e));
    return message;
}

void Fail(ui::Ui& ui, const TFailureBox& box, const std::string& text, const std::exception& e,
          CauseShown shown) {
    ui.Message(box.caption, FailureMessage(ui, text, e, shown), box.icon, ui::Buttons::Ok);
}

std::string WithCause(const std::string& text, const std::exception& e) {
    return FailureText(text, e, CauseShown::Sentence);
}

} // namespace tw
