// The one way a failure reaches the user. The text our documents give for it comes first, as
// they word it; why the operation failed comes after: the Korean sentence for the cause where
// one can be named (the system's errno, the database's result code, the sheet's size), then the
// exception's own text; the cause goes to stderr too. Where the documented text must stand
// alone, or with the sentence only, the rest is noted (stderr and the script transcript's
// `note`) instead of shown.
//
//   catch (const std::exception& e) {
//       Fail(job.ui, {kAppTitle, ui::Icon::Error}, kDirectSaveFailed, e);
//   }
//   // "저장도중 오류가 발생하였습니다.\r<sentence>\r<exception text>"
//
//   Fail(ui, {kLoadFailedCaption, ui::Icon::Warning}, kLoadFailed, e, CauseShown::Noted);
//   // the text alone; sentence and exception text noted
//
// A runner that shows the message later (after closing its progress window, or as the result
// of a check) takes the text from FailureMessage. A programming error (EParamSchema) is no
// failure of the job: Fail and FailureMessage let it go on to the dispatcher.
#pragma once

#include "platform/ui.h"

#include <exception>
#include <string>

namespace tw {

// How much of the cause the message carries.
enum class CauseShown {
    Full,     // the sentence and the exception's text
    Sentence, // the sentence; the exception's text noted
    Noted     // nothing: the documented text alone; sentence and exception's text noted
};

// The message box a failure is shown in; OK is its one button.
struct TFailureBox {
    std::string caption = "Tabwell";
    ui::Icon icon = ui::Icon::None;
};

// The sentence for a sheet with more rows than the file format holds.
std::string RowLimitCause();

// The sentence for `e`; empty when nothing plainer than its own message can be said.
std::string CauseOf(const std::exception& e);

// `text` followed by the cause of `e` as `shown` lets the message carry it, each part on a line
// of its own ("\r"); a text that ends in a label for its cause (": ") takes it on the same line.
// An empty text gives the cause alone. Nothing is noted: for messages that carry everything
// (CauseShown::Full), or whose caller notes the rest.
std::string FailureText(const std::string& text, const std::exception& e,
                        CauseShown shown = CauseShown::Full);

// FailureText, with what the message does not carry noted through `ui` at once.
std::string FailureMessage(ui::Ui& ui, const std::string& text, const std::exception& e,
                           CauseShown shown = CauseShown::Full);

// Shows the failure in `box`: FailureMessage's text, the rest of the cause noted.
void Fail(ui::Ui& ui, const TFailureBox& box, const std::string& text, const std::exception& e,
          CauseShown shown = CauseShown::Full);

// `text` + "\r" + the sentence for `e` where there is one (the exception's text left out).
std::string WithCause(const std::string& text, const std::exception& e);

} // namespace tw
