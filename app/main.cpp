// Program entry: one process runs one job for the host and returns its result as the exit code.
#include "app/TabwellRun.h"
#include "bid/u_dm_main.h"
#include "db/u_SqlDb.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/ui.h"
#include "xls/TempFiles.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// The UI backend (Qt's application object in particular) must end before static objects do.
struct UiShutdown {
    ~UiShutdown() { tw::ui::Shutdown(); }
};

constexpr int kAnotherInstance = 99999;
constexpr int kFailed = 2;

int Run(int argc, char** argv) {
    tw::platform::SingleInstance instance;
    if (instance.AnotherInstance()) {
        tw::ui::Current().Message("인쇄 및 엑셀기능 에러",
                                  "인쇄화면 또는 엑셀불러오기 화면을 닫고 다시실행하십시요.",
                                  tw::ui::Icon::Error, tw::ui::Buttons::Ok);
        return kAnotherInstance;
    }

    tw::bid::Tdm_main dm;
    tw::TGlobal global;
    tw::Tfrm_Excel form(dm, global);
    form.startFolder = tw::platform::StartFolder();
    // Arguments after the seventh are ignored.
    std::vector<std::string> args;
    for (int i = 1; i < argc && i <= 7; ++i) args.emplace_back(argv[i]);
    form.FormShow(args);
    return form.ExitCode();
}

// Shows an error that ended the job; when no window can be had either (a broken installation
// without its GUI module), stderr still says what went wrong.
void ReportFatal(const std::string& message) {
    try {
        tw::ui::Current().ReportError(message);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tabwell: %s\nTabwell: %s\n", message.c_str(), e.what());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Relative paths from the host and the environment mean this folder; record it before
    // anything changes the current folder.
    {
        std::error_code ec;
        tw::platform::SetStartFolder(std::filesystem::current_path(ec).string());
    }
    // A file-size limit makes writes fail with EFBIG, reported like any failed write, instead
    // of ending the process with half a file on disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // A stopped export leaves no half-written temporary file behind.
    tw::xls::RemoveTempFilesOnSignals();
    UiShutdown uiShutdown;
    // Whatever escapes start-up or the job is shown to the user and ends the process.
    try {
        return Run(argc, argv);
    } catch (const tw::db::ESqlException& e) {
        // A sentence on why the database refused comes before its technical text.
        const std::string cause = tw::db::SqliteCause(e.Code());
        ReportFatal(cause.empty() ? std::string(e.what()) : cause + "\r" + e.what());
    } catch (const std::exception& e) {
        ReportFatal(e.what());
    } catch (...) {
        ReportFatal("Unknown error");
    }
    return kFailed;
}
