// Program entry: one process runs one job for the host and returns its result as the exit code.
#include "app/ModuleJobs.h"
#include "app/TabwellRun.h"
#include "bid/u_dm_main.h"
#include "job/FailureCause.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/ui.h"
#include "xls/TempFiles.h"

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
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
        std::fprintf(stderr, "Tabwell: %s\nTabwell: %s\n", tw::ui::ConsoleLine(message).c_str(),
                     tw::ui::ConsoleLine(e.what()).c_str());
    }
}

// What "--help" prints: the command line and the exit codes. The host never passes it.
constexpr const char* kUsage =
    "사용법: tabwell <기관코드><입찰 데이터베이스 경로> <작업코드> [매개변수2 … 매개변수6]\n"
    "  예: tabwell 105/srv/bids/bid.db 051 0001\n"
    "\n"
    "첫째 인수는 세 자리 기관코드 바로 뒤에 데이터베이스 경로를 붙여 씁니다(상대 경로는 실행한\n"
    "폴더에서 찾습니다). 기관코드 101은 데이터 폴더의 basicbiddataPPS.db를 엽니다.\n"
    "둘째 인수는 세 자리 작업코드, 셋째부터 일곱째 인수는 작업의 매개변수입니다.\n"
    "\n"
    "종료 코드:\n"
    "  0      작업을 마쳤거나 할 일이 없었습니다(모르는 작업코드, 작업 180, 취소한 내보내기).\n"
    "  1      작업이 실패했습니다(취소하거나 거부된 불러오기, 저장된 번호가 없는 작업 142).\n"
    "  2      오류로 시작이나 작업이 끝났습니다. 오류 내용은 창(제목 \"Tabwell\")에 보이고\n"
    "         표준 오류에도 씁니다.\n"
    "  99999  다른 인스턴스가 실행 중이어서 아무것도 하지 않았습니다(Linux의 부모 프로세스는\n"
    "         하위 8비트인 159를 읽습니다).\n"
    "\n"
    "  --help     이 도움말을 보이고 끝냅니다.\n"
    "  --version  버전을 보이고 끝냅니다.\n";

// "--help" and "--version" as the first argument: printed, exit code 0, nothing else done (no
// lock, no window). Any other first argument is an organisation code and a database.
std::optional<int> AnswerInfoRequest(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view word = argv[1];
    if (word == "--help")
        std::fputs(kUsage, stdout);
    else if (word == "--version")
        std::fputs("tabwell " TABWELL_VERSION "\n", stdout);
    else
        return std::nullopt;
    return std::fflush(stdout) == 0 ? 0 : kFailed;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto code = AnswerInfoRequest(argc, argv)) return *code;
    // The heap grows in large steps: a report allocates and frees the buffers of every page it
    // writes, and growing a few pages at a time costs a system call and fresh zeroed pages each
    // time. Untouched room costs no memory.
    mallopt(M_TOP_PAD, 16 << 20);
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
    // The Qt backend comes from the GUI module, loaded when the first window is shown.
    tw::ui::SetQtUiSource([] { return tw::ModuleJobs(tw::JobModule::Gui).makeUi; });
    UiShutdown uiShutdown;
    // Whatever escapes start-up or the job is shown to the user and ends the process.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // A sentence on why, where one can be named (the database refused, the system said
        // no), comes before the technical text.
        const std::string cause = tw::CauseOf(e);
        ReportFatal(cause.empty() ? std::string(e.what()) : cause + "\r" + e.what());
    } catch (...) {
        ReportFatal("Unknown error");
    }
    return kFailed;
}
