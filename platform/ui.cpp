#include "platform/ui.h"

#include "platform/Module.h"
#include "platform/ScriptUi.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

// Defined where the Qt backend is linked in (the GUI module, or a test); the program itself
// finds it in the module.
extern "C" void tabwell_make_qt_ui(std::unique_ptr<tw::ui::Ui>& ui) __attribute__((weak));

namespace tw::ui {

namespace {

std::unique_ptr<Ui> MakeQtUi() {
    using TMakeUi = void (*)(std::unique_ptr<Ui>&);
    TMakeUi make = &tabwell_make_qt_ui;
    if (!make)
        make = reinterpret_cast<TMakeUi>(platform::ModuleSymbol(kGuiModule, "tabwell_make_qt_ui"));
    std::unique_ptr<Ui> ui;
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
    if (ui == "qt" || (ui.empty() && (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"))))
        return MakeQtUi();
    return ScriptUi::FromEnvironment();
}

std::unique_ptr<Ui>& Backend() {
    static std::unique_ptr<Ui> backend;
    return backend;
}

} // namespace

Ui& Current() {
    auto& backend = Backend();
    if (!backend) backend = MakeBackend();
    return *backend;
}

void Shutdown() {
    Backend().reset();
}

void Ui::Note(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    std::cerr << "Tabwell: " << line << std::endl;
}

void ShowMessage(const std::string& text) {
    Current().Message("Tabwell", text, Icon::None, Buttons::Ok);
}

} // namespace tw::ui
