// The script backend of the user-interface layer: answers come from a file, every event goes
// to a JSON Lines transcript, so the program runs unattended (automation and tests).
//
// Answers file (TABWELL_UI_SCRIPT), one answer per line, blank and '#' lines ignored; each kind
// of dialog takes the next answer of its own kind:
//   save PATH | save cancel      next save dialog; PATH ending in '/' keeps the proposed name
//   open PATH | open cancel      next open dialog
//   button yes|no|ok|cancel      next message box that offers a choice
//   print from=N to=N copies=N   next preview (kept for the report layer: TakePrint); each part
//                                optional, numbers as the dialog would take them
// With no answer left a file dialog is cancelled, Yes/No answers No, OK/Cancel answers Cancel.
//
// Transcript (TABWELL_UI_LOG): one JSON object per line, appended and flushed per event.
// A progress window writes "open" with its caption and first message when that message is set
// (or when it closes without one), "message" whenever its message text changes (the first one
// included), and "close" once.
#pragma once

#include "platform/Json.h"
#include "platform/UniqueFd.h"
#include "platform/ui.h"

#include <deque>
#include <iosfwd>
#include <optional>
#include <string>

namespace tw::ui {

// What the user enters in the print options of a preview, as given; the report layer applies
// the dialog's rules to it. Without from and to all pages are printed; with one of them the
// other keeps what the dialog proposes (1, the page count).
struct PrintAnswer {
    std::optional<int> from; // first page
    std::optional<int> to;   // last page
    int copies = 1;
};

class ScriptUi final : public Ui {
public:
    // Empty paths: no answers, no transcript; relative paths (here and in the answers) are
    // taken from the start folder. Messages and errors are also written to `errors` (one line
    // each) so that a person watching an unattended run sees them.
    ScriptUi(const std::string& answersFile, const std::string& logFile, std::ostream& errors);
    ~ScriptUi() override;
    ScriptUi(const ScriptUi&) = delete;
    ScriptUi& operator=(const ScriptUi&) = delete;

    // From TABWELL_UI_SCRIPT and TABWELL_UI_LOG, errors to stderr.
    static std::unique_ptr<ScriptUi> FromEnvironment();

    Answer Message(const std::string& caption, const std::string& text, Icon icon,
                   Buttons buttons) override;
    std::optional<std::string> SaveFile(const FileDialog& dialog) override;
    std::optional<std::string> OpenFile(const FileDialog& dialog) override;
    std::unique_ptr<ProgressWindow> OpenProgress() override;
    void ReportError(const std::string& message) override;
    void Note(const std::string& text) override;
    void Console(const std::string& text) override;

    // The next `print` answer for a preview; nullopt when none is left.
    std::optional<PrintAnswer> TakePrint();

    // Appends one event object to the transcript (the caller puts "event" first); used by the
    // report layer for its preview and print events.
    void WriteEvent(const json::Object& event);

private:
    struct FileAnswer {
        bool cancel = true;
        std::string path; // absolute; may end in '/'
    };
    void LoadAnswers(const std::string& answersPath);
    void CheckAnswers() const;
    std::optional<std::string> FileDialogAnswer(const char* event, std::deque<FileAnswer>& queue,
                                                const FileDialog& dialog);

    std::deque<FileAnswer> saves_;
    std::deque<FileAnswer> opens_;
    std::deque<Answer> buttons_;
    std::deque<PrintAnswer> prints_;
    std::string answersError_; // a fault in the answers file, raised when an answer is needed
    platform::UniqueFd log_;
    std::ostream& errors_;
};

// Names used in the transcript.
const char* IconName(Icon icon);
const char* ButtonsName(Buttons buttons);
const char* AnswerName(Answer answer);

// Appends "." + ext to the file name of path when that name has no extension (as a Windows
// file dialog does with its default extension).
std::string WithDefaultExt(const std::string& path, const std::string& ext);

} // namespace tw::ui
