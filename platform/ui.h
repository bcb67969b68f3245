// The user-interface layer: everything the user meets — message boxes, file dialogs, the
// progress window — behind one interface with two backends: Qt Widgets for a desktop and a
// script backend for unattended runs (answers file and JSON Lines transcript).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw::ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Cancel, Yes, No };

// A save or open dialog as the jobs configure it.
struct FileDialog {
    std::string component;  // component name, e.g. "sdlg_Bid"
    std::string filter;     // "desc|pattern|desc|pattern"
    std::string defaultExt; // without dot, e.g. "xls"; appended when the chosen name has none
    std::string fileName;   // proposed file name (may include a folder)
    std::string initialDir; // empty: the current folder
    std::string title;      // empty: the platform's default title
};

// The progress window (Tfrm_Progress): caption, gauge gg_Main with percentage, one message
// line edt_Message. Visible from creation; disables the owner while active; closing enables
// it again. Destroying the object closes the window if it is still open.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void Show() = 0;
    virtual void SetMessage(const std::string& message) = 0; // repaints at once
    virtual void SetMax(int max) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual int Max() const = 0;
    void Step(int by = 1) { SetPosition(Position() + by); }
    virtual void Close() = 0;
};

class Ui {
public:
    virtual ~Ui() = default;

    // Modal message box. With Buttons::Ok the answer is Ok.
    virtual Answer Message(const std::string& caption, const std::string& text, Icon icon,
                           Buttons buttons) = 0;
    // The save/open dialog; nullopt when cancelled. The result is an absolute path.
    virtual std::optional<std::string> SaveFile(const FileDialog& dialog) = 0;
    virtual std::optional<std::string> OpenFile(const FileDialog& dialog) = 0;
    virtual std::unique_ptr<ProgressWindow> OpenProgress() = 0;
    // An exception that escaped start-up or a job: shown with caption "Tabwell" and the
    // error icon, written to stderr, and logged as an `error` event by the script backend.
    virtual void ReportError(const std::string& message) = 0;
    // Makes the application object this backend's windows need, before anything else in the
    // process (the report engine above all) makes one of its own; nothing for a backend without
    // windows.
    virtual void StartApplication() {}
    // What a job that carries on (or tells the user in its own fixed words) leaves for whoever
    // looks into a failure afterwards: the technical cause. Written to stderr; the script
    // backend also logs it as a `note` event.
    virtual void Note(const std::string& text);
    // The cause of a failure the user was shown whole: written to stderr only (the message
    // already holds it, in the transcript too).
    virtual void Console(const std::string& text);
};

// The module that holds the Qt Widgets backend and the report layer.
inline constexpr const char* kGuiModule = "tabwell-gui";

// What makes the Qt Widgets backend, and where the program finds it when the backend is not
// linked in: the program points this at its GUI module's table before the first window, so
// that the module is loaded only when a window is shown.
using TMakeQtUi = void (*)(std::unique_ptr<Ui>&);
void SetQtUiSource(TMakeQtUi (*source)());

// Plain message dialog with an OK button (ShowMessage): caption "Tabwell", no icon.
void ShowMessage(const std::string& text);

// A message as one line for stderr: line breaks and tabs become blanks, and every other control
// character (C0, DEL, C1) and every byte that is not UTF-8 is written as an escape (\x1b,
// \u009b), so that a text from a bid database cannot drive the terminal or the log that shows
// it. The message box and the transcript keep the text as it is.
std::string ConsoleLine(std::string_view text);

// The process-wide backend, chosen from TABWELL_UI (qt | script), else Qt when DISPLAY or
// WAYLAND_DISPLAY is set, else the script backend. Created on first use; the Qt GUI is
// initialised only then.
Ui& Current();

// Ends the backend before the process ends (the Qt backend's application object must go before
// the program's static objects do). Current() creates a new backend when called again.
void Shutdown();

} // namespace tw::ui
