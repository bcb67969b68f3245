/*
 * Chooses and holds the process-wide user-interface backend and formats console lines. Current()
 * creates the backend on first use from TABWELL_UI and the display variables. It takes the Qt
 * backend from a weakly linked factory, or else from the source set by SetQtUiSource. Shutdown()
 * drops the backend, so a later Current() makes a new one, and ConsoleLine escapes text before
 * Ui::Console writes it to stderr.
 */
#include "platform/ui.h"

#include "platform/ScriptUi.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string_view>

// Defined where the Qt backend is linked in (the GUI module, or a test); the program itself
// takes it from the GUI module's table (SetQtUiSource).
extern "C" void tabwell_make_qt_ui(std::unique_ptr<tw::ui::Ui>& ui) __attribute__((weak));

namespace tw::ui {

namespace {

TMakeQtUi (*qtUiSource)() = nullptr;

std::unique_ptr<Ui> MakeQtUi() {
    // The weak declaration makes this address null when no definition is linked in, so the
    // registered source is tried next.
    TMakeQtUi make = &tabwell_make_qt_ui;
    if (!make && qtUiSource) make = qtUiSource();
    if (!make)
        throw std::runtime_error("Qt 화면을 쓸 수 없습니다. (the Qt Widgets backend is not part "
                                 "of this program)");
    std::unique_ptr<Ui> ui;
    // The factory fills the pointer through its reference parameter.
    make(ui);
    return ui;
}

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::unique_ptr<Ui> MakeBackend() {
    const char* choice = std::getenv("TABWELL_UI");
    const std::string_view ui = choice ? choice : "";
    if (ui == "script") return ScriptUi::FromEnvironment();
    // An explicit "qt" forces Qt. With no choice set, Qt needs a display; any other value, or no
    // display, falls to the script backend.
    if (ui == "qt" || (ui.empty() && (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"))))
        return MakeQtUi();
    return ScriptUi::FromEnvironment();
}

// Being a function-local static, the pointer is created on the first call, whatever the order of
// static initialisation.
std::unique_ptr<Ui>& Backend() {
    static std::unique_ptr<Ui> backend;
    return backend;
}

} // namespace

void SetQtUiSource(TMakeQtUi (*source)()) {
    qtUiSource = source;
}

Ui& Current() {
    auto& backend = Backend();
    if (!backend) backend = MakeBackend();
    return *backend;
}

void Shutdown() {
    Backend().reset();
}

std::string ConsoleLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto escape = [](std::string& out, const char* prefix, unsigned value, int digits) {
        out += prefix;
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out += kHex[(value >> shift) & 15];
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n' || c == '\t') {
            out += ' ';
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            escape(out, "\\x", c, 2);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // One UTF-8 sequence, checked as a decoder would (no overlong forms, no surrogates).
            const int length = c >= 0xc2 && c <= 0xdf   ? 2
                               : c >= 0xe0 && c <= 0xef ? 3
                               : c >= 0xf0 && c <= 0xf4 ? 4
                                                        : 0;
            unsigned code = length == 2 ? c & 0x1f : length == 3 ? c & 0x0f : c & 0x07;
            bool valid = length > 0 && i + length <= text.size();
            for (int k = 1; valid && k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                valid = (next & 0xc0) == 0x80;
                code = code << 6 | (next & 0x3f);
            }
            if (valid)
                valid = !(length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff))) &&
                        !(length == 4 && (code < 0x10000 || code > 0x10ffff));
            if (!valid) {
                // Only the lead byte is escaped here. Any continuation bytes after it fail on
                // their own and are escaped one by one.
                escape(out, "\\x", c, 2);
                ++i;
            } else if (code <= 0x9f) {
                escape(out, "\\u", code, 4); // a C1 control such as CSI
                i += length;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
        }
    }
    return out;
}

void Ui::Note(const std::string& text) {
    Console(text);
}

void Ui::Console(const std::string& text) {
    std::cerr << "Tabwell: " << ConsoleLine(text) << std::endl;
}

void ShowMessage(const std::string& text) {
    Current().Message("Tabwell", text, Icon::None, Buttons::Ok);
}

} // namespace tw::ui
