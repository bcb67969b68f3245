/*
 * Stands in for the windowed interface by answering every question from a script of answers and
 * recording each exchange. The constructor reads the answers file into one queue per kind (save,
 * open, button, print), and each call that needs an answer takes the front of its queue, falling
 * back to cancel or no when that queue is empty. Every exchange is appended as one JSON line to an
 * optional transcript, and messages and errors also go to the error stream. A bad answers file
 * does not fail at load: its error is kept and thrown by the first call that needs an answer.
 */
#include "platform/ScriptUi.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace tw::ui {

namespace {

// When s holds only blanks, the first find gives npos and the result is empty; otherwise last is
// at least first, so the length is at least one.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// One line for the console: line breaks and tabs become blanks.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return out;
}

// An absolute path for an answer (relative ones from the start folder); a trailing '/' (folder
// answer) is kept.
std::string AbsoluteAnswerPath(const std::string& path) {
    const bool folder = path.ends_with('/');
    std::string abs = platform::FromStartFolder(path);
    if (folder && !abs.ends_with('/')) abs += '/';
    return abs;
}

// The whole text must be one non-negative decimal int: "", "3x", "-1" or a number beyond int's
// range (from_chars sets ec) all give nullopt.
std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// "from=N to=N copies=N", each part optional. Any whole numbers are taken: the rules of the
// print options correct them as they correct what is typed into the dialog.
std::optional<PrintAnswer> ParsePrint(std::string_view rest) {
    // Tokens are split at single blanks or tabs, so a run of blanks yields empty tokens, which are
    // skipped. "from=2  copies=3" sets from and copies and leaves to at PrintAnswer's default; an
    // empty rest gives an all-default answer. A token without '=', with another key or with a bad
    // number rejects the whole line.
    PrintAnswer answer;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        const auto next = rest.find_first_of(" \t", pos);
        const std::string_view token =
            rest.substr(pos, next == std::string_view::npos ? rest.npos : next - pos);
        // Steps past the separator, or to the end when there is none, so the loop always ends.
        pos = next == std::string_view::npos ? rest.size() : next + 1;
        if (token.empty()) continue;
        const auto eq = token.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = token.substr(0, eq);
        const auto value = ParseCount(token.substr(eq + 1));
        if (!value) return std::nullopt;
        if (key == "from")
            answer.from = *value;
        else if (key == "to")
            answer.to = *value;
        else if (key == "copies")
            answer.copies = *value;
        else
            return std::nullopt;
    }
    return answer;
}

// Writes progress as transcript events rather than drawing it. Range and position only change
// state; a new message and the close each write an event carrying the current caption, message,
// max and position.
class ScriptProgress final : public ProgressWindow {
public:
    explicit ScriptProgress(ScriptUi& ui) : ui_(ui) {}
    ~ScriptProgress() override { Close(); }

    void SetCaption(const std::string& caption) override { caption_ = caption; }
    // Jobs show the window before they set its first message: "open" waits for that message
    // (or the close), so that it carries what the user first sees.
    void Show() override {}
    void SetMessage(const std::string& message) override {
        // Nothing is written for a repeated identical message or after the close.
        if (closed_ || message == message_) return;
        message_ = message;
        Open();
        Write("message");
    }
    void SetMax(int max) override {
        max_ = std::max(max, 0);
        position_ = std::min(position_, max_);
    }
    void SetPosition(int position) override { position_ = std::clamp(position, 0, max_); }
    int Position() const override { return position_; }
    int Max() const override { return max_; }
    // Writes "open" first when it never was, so a window's events always start with open and end
    // with close. The destructor calls this, so a window dropped without Close still records its
    // close.
    void Close() override {
        if (closed_) return;
        Open();
        closed_ = true;
        Write("close");
    }

private:
    // Open is written at most once and never after the close.
    void Open() {
        if (opened_ || closed_) return;
        opened_ = true;
        Write("open");
    }
    void Write(const char* state) {
        ui_.WriteEvent(json::Object()
                           .Add("event", "progress")
                           .Add("caption", caption_)
                           .Add("message", message_)
                           .Add("max", max_)
                           .Add("position", position_)
                           .Add("state", state));
    }

    ScriptUi& ui_;
    std::string caption_;
    std::string message_;
    int max_ = 100;
    int position_ = 0;
    bool opened_ = false;
    bool closed_ = false;
};

} // namespace

// These names are written to the transcript; the return after each switch covers values outside
// the listed enumerators.
const char* IconName(Icon icon) {
    switch (icon) {
    case Icon::None:
        return "none";
    case Icon::Information:
        return "information";
    case Icon::Warning:
        return "warning";
    case Icon::Error:
        return "error";
    case Icon::Question:
        return "question";
    }
    return "none";
}

const char* ButtonsName(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return "ok";
    case Buttons::YesNo:
        return "yesno";
    case Buttons::OkCancel:
        return "okcancel";
    }
    return "ok";
}

const char* AnswerName(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return "ok";
    case Answer::Cancel:
        return "cancel";
    case Answer::Yes:
        return "yes";
    case Answer::No:
        return "no";
    }
    return "cancel";
}

// Adds ext only when the last path component has no dot: "/a/report" with ".xls" gives
// "/a/report.xls", "/a/r.txt" is kept, and a path ending in '/' has an empty name and is returned
// unchanged. A leading dot on ext is dropped.
std::string WithDefaultExt(const std::string& path, const std::string& ext) {
    if (ext.empty()) return path;
    const auto slash = path.rfind('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || name.find('.') != std::string_view::npos) return path;
    return path + "." + (ext.starts_with('.') ? ext.substr(1) : ext);
}

ScriptUi::ScriptUi(const std::string& answersFile, const std::string& logFile, std::ostream& errors)
    : errors_(errors) {
    // The backend starts after the current folder has become the data folder; the user's
    // relative paths mean the folder the program was started in.
    const std::string answersPath = platform::FromStartFolder(answersFile);
    const std::string logPath = platform::FromStartFolder(logFile);
    // An empty name means no answers file or no transcript; without a transcript WriteEvent
    // returns at once.
    if (!answersPath.empty()) LoadAnswers(answersPath);
    if (!logPath.empty()) {
        // O_APPEND keeps the transcript's earlier lines; a new file gets mode 0644.
        log_ = platform::UniqueFd(
            ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        // A transcript that cannot be opened is reported but is not an error: the run goes on
        // without it.
        if (!log_.Valid())
            errors_ << "Cannot open the transcript " << logPath << ": " << std::strerror(errno)
                    << '\n';
    }
}

ScriptUi::~ScriptUi() = default;

// Unset variables become empty names, that is, no answers and no transcript.
std::unique_ptr<ScriptUi> ScriptUi::FromEnvironment() {
    const char* answers = std::getenv("TABWELL_UI_SCRIPT");
    const char* log = std::getenv("TABWELL_UI_LOG");
    return std::make_unique<ScriptUi>(answers ? answers : "", log ? log : "", std::cerr);
}

// Stops at the first bad line, keeping the answers read before it and recording the error; an
// unreadable file records one too. Both are thrown later by CheckAnswers.
void ScriptUi::LoadAnswers(const std::string& answersPath) {
    std::ifstream in(answersPath, std::ios::binary);
    if (!in) {
        answersError_ = "Cannot read the answers file " + answersPath;
        return;
    }
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        const std::string line = Trim(raw);
        if (line.empty() || line.starts_with('#')) continue;
        const auto blank = line.find_first_of(" \t");
        const std::string kind = line.substr(0, blank);
        // rest is trimmed, so "save   out.xls" gives "out.xls".
        const std::string rest = blank == std::string::npos ? "" : Trim(line.substr(blank));
        bool ok = true;
        if (kind == "save" || kind == "open") {
            FileAnswer answer;
            // "save" or "open" with nothing after it is an error; "cancel" queues the FileAnswer
            // as default-constructed.
            if (rest.empty()) {
                ok = false;
            } else if (rest != "cancel") {
                answer.cancel = false;
                answer.path = AbsoluteAnswerPath(rest);
            }
            (kind == "save" ? saves_ : opens_).push_back(answer);
        } else if (kind == "button") {
            if (rest == "yes")
                buttons_.push_back(Answer::Yes);
            else if (rest == "no")
                buttons_.push_back(Answer::No);
            else if (rest == "ok")
                buttons_.push_back(Answer::Ok);
            else if (rest == "cancel")
                buttons_.push_back(Answer::Cancel);
            else
                ok = false;
        } else if (kind == "print") {
            const auto print = ParsePrint(rest);
            if (print)
                prints_.push_back(*print);
            else
                ok = false;
        } else {
            ok = false;
        }
        if (!ok) {
            answersError_ = "Answers file " + answersPath + " line " + std::to_string(lineNo) +
                            ": not an answer: " + line;
            return;
        }
    }
}

// Runs before an answer is taken, so a broken file fails the first question rather than the start;
// a message box with only Ok never calls it.
void ScriptUi::CheckAnswers() const {
    if (!answersError_.empty()) throw std::runtime_error(answersError_);
}

void ScriptUi::WriteEvent(const json::Object& event) {
    if (!log_.Valid()) return;
    const std::string line = event.Text() + "\n";
    // One write per line: with O_APPEND, lines of several processes sharing the transcript
    // do not interleave.
    std::size_t done = 0;
    // Loops over partial writes and retries on EINTR. Any other failure, or a write of zero,
    // closes the transcript after one error message, so later events are dropped.
    while (done < line.size()) {
        const ssize_t n = ::write(log_.Get(), line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            errors_ << "Cannot write the transcript: " << std::strerror(errno) << '\n';
            log_.Reset();
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

Answer ScriptUi::Message(const std::string& caption, const std::string& text, Icon icon,
                         Buttons buttons) {
    Answer answer = Answer::Ok;
    // A box with only Ok needs no answer and takes none from the queue.
    if (buttons != Buttons::Ok) {
        CheckAnswers();
        // With no answers left, a yes/no box gets No and an ok/cancel box gets Cancel.
        answer = buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
        if (!buttons_.empty()) {
            const Answer given = buttons_.front();
            const bool fits = buttons == Buttons::YesNo
                                  ? (given == Answer::Yes || given == Answer::No)
                                  : (given == Answer::Ok || given == Answer::Cancel);
            // A mismatched answer throws before pop_front, so it stays at the front of the queue.
            if (!fits)
                throw std::runtime_error(std::string("The answer \"button ") + AnswerName(given) +
                                         "\" does not fit a " + ButtonsName(buttons) +
                                         " message box: " + OneLine(text));
            buttons_.pop_front();
            answer = given;
        }
    }
    // The console line is written for every box, answered or not, before the transcript event.
    errors_ << ConsoleLine(caption) << ": " << ConsoleLine(text) << '\n' << std::flush;
    WriteEvent(json::Object()
                   .Add("event", "message")
                   .Add("caption", caption)
                   .Add("text", text)
                   .Add("icon", IconName(icon))
                   .Add("buttons", ButtonsName(buttons))
                   .Add("answer", AnswerName(answer)));
    return answer;
}

std::optional<std::string> ScriptUi::FileDialogAnswer(const char* event,
                                                      std::deque<FileAnswer>& queue,
                                                      const FileDialog& dialog) {
    CheckAnswers();
    std::optional<std::string> result;
    if (!queue.empty()) {
        const FileAnswer answer = queue.front();
        queue.pop_front();
        if (!answer.cancel) {
            std::string path = answer.path;
            // A folder answer takes the file name the dialog proposes: "/out/" with fileName
            // "dir/r.xls" gives "/out/r.xls", then the default extension is applied as for any
            // answer.
            if (path.ends_with('/')) {
                const std::string name = std::filesystem::path(dialog.fileName).filename();
                if (name.empty())
                    throw std::runtime_error("The answer folder " + path + " needs a file name, " +
                                             "but the " + dialog.component +
                                             " dialog proposes none");
                path += name;
            }
            result = WithDefaultExt(path, dialog.defaultExt);
        }
    }
    // Written even when the queue was empty, with "cancel" as the answer.
    WriteEvent(json::Object()
                   .Add("event", event)
                   .Add("dialog", dialog.component)
                   .Add("filter", dialog.filter)
                   .Add("default_ext", dialog.defaultExt)
                   .Add("filename", dialog.fileName)
                   .Add("answer", result ? *result : std::string("cancel")));
    return result;
}

std::optional<std::string> ScriptUi::SaveFile(const FileDialog& dialog) {
    return FileDialogAnswer("save-dialog", saves_, dialog);
}

std::optional<std::string> ScriptUi::OpenFile(const FileDialog& dialog) {
    return FileDialogAnswer("open-dialog", opens_, dialog);
}

std::unique_ptr<ProgressWindow> ScriptUi::OpenProgress() {
    return std::make_unique<ScriptProgress>(*this);
}

// A note goes to both the console and the transcript; Console alone writes only the console.
void ScriptUi::Note(const std::string& text) {
    Console(text);
    WriteEvent(json::Object().Add("event", "note").Add("text", text));
}

void ScriptUi::Console(const std::string& text) {
    errors_ << "Tabwell: " << OneLine(text) << '\n' << std::flush;
}

void ScriptUi::ReportError(const std::string& message) {
    errors_ << "Tabwell: " << ConsoleLine(message) << '\n' << std::flush;
    WriteEvent(json::Object().Add("event", "error").Add("message", message));
}

// Returns nullopt when no print answers remain; each call takes one answer in file order.
std::optional<PrintAnswer> ScriptUi::TakePrint() {
    CheckAnswers();
    if (prints_.empty()) return std::nullopt;
    const PrintAnswer answer = prints_.front();
    prints_.pop_front();
    return answer;
}

} // namespace tw::ui
