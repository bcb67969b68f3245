#include "platform/ui.h"

#include "platform/QtUi.h"
#include "platform/ScriptUi.h"

#include <cstdlib>
#include <string_view>

namespace tw::ui {

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::unique_ptr<Ui> MakeBackend() {
    const char* choice = std::getenv("TABWELL_UI");
    const std::string_view ui = choice ? choice : "";
    if (ui == "script") return ScriptUi::FromEnvironment();
    if (ui == "qt" || (ui.empty() && (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"))))
        return std::make_unique<QtUi>();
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

void ShowMessage(const std::string& text) {
    Current().Message("Tabwell", text, Icon::None, Buttons::Ok);
}

} // namespace tw::ui
