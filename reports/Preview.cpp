#include "reports/Preview.h"

#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/QtUi.h"
#include "platform/ScriptUi.h"
#include "platform/ui.h"
#include "reports/ReportPrinter.h"
#include "reports/Tfrm_Preview.h"
#include "reports/Tfrm_PrintOption.h"
#include "reports/engine/Fonts.h"
#include "reports/engine/Painter.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace tw::reports {

namespace {

// Reports whose preview is showing.
std::set<const report::Printable*>& Showing() {
    static std::set<const report::Printable*> showing;
    return showing;
}

class ShowingGuard {
public:
    explicit ShowingGuard(const report::Printable& r) : r_(r) { Showing().insert(&r_); }
    ~ShowingGuard() { Showing().erase(&r_); }
    ShowingGuard(const ShowingGuard&) = delete;
    ShowingGuard& operator=(const ShowingGuard&) = delete;

private:
    const report::Printable& r_;
};

// A file name part made of the class name: letters, digits, '_' and '-' only.
std::string FileStem(const std::string& className) {
    std::string stem;
    for (char c : className)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') stem += c;
    if (stem.empty()) stem = "report";
    static int sequence = 0;
    return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++sequence);
}

struct Rendered {
    std::string pdf; // empty when no page was in the range
    std::string text;
    int pages = 0;
};

Rendered Render(const report::Document& doc, const std::string& stem, int from, int to) {
    const std::filesystem::path dir = ReportDir();
    Rendered out;
    out.text = (dir / (stem + ".txt")).string();
    report::WriteFileAtomically(out.text, report::TextDump(doc, from, to));
    const std::string pdf = (dir / (stem + ".pdf")).string();
    out.pages = report::WritePdf(doc, pdf, from, to);
    if (out.pages > 0) out.pdf = pdf;
    return out;
}

json::Object Event(const char* name, const report::Printable& report, const report::Document& doc,
                   const Rendered& r) {
    json::Object event;
    event.Add("event", name)
        .Add("report", report.ClassName())
        .Add("title", doc.title)
        .Add("pages", r.pages)
        .Add("pdf", r.pdf)
        .Add("text", r.text);
    return event;
}

// Prints the range and copies to the default printer, as the print options leave them when
// only the pages and copies are chosen, and writes the print event with the pages within the
// range rendered. Without any printer the rendered PDF in the report folder is the print.
void WritePrint(ui::ScriptUi& ui, const report::Printable& report, const report::Document& doc,
                const std::string& stem, int from, int to, int copies) {
    const Rendered printed = Render(doc, stem + "-print", from, to);
    const PrinterList printers = SystemPrinters();
    std::string printer = printers.defaultName;
    if (printer.empty()) {
        printer = "PDF";
    } else {
        ReportPrinter out(doc);
        out.className = report.ClassName();
        out.settings.firstPage = from;
        out.settings.lastPage = to;
        out.settings.copies = copies;
        out.Print(printers);
    }
    ui.WriteEvent(Event("print", report, doc, printed)
                      .Add("printer", printer)
                      .Add("from", from)
                      .Add("to", to)
                      .Add("copies", copies));
}

ui::QtUi* QtBackend() {
    return dynamic_cast<ui::QtUi*>(&ui::Current());
}

ui::ScriptUi* ScriptBackend() {
    return dynamic_cast<ui::ScriptUi*>(&ui::Current());
}

// Shows the window and runs the event loop until it closes (or the application quits).
void ShowAndWait(report::Printable& report, bool standard) {
    ui::QtUi* qt = QtBackend();
    if (qt) qt->MainForm(); // the application and the owner of every window
    report::EnsureGui();
    ReportPrinter printer(report.Prepare());
    printer.className = report.ClassName();
    Tfrm_Preview window(printer, nullptr, standard);
    QEventLoop loop;
    window.onClosed = [&loop] { loop.quit(); };
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    window.showMaximized();
    for (int n = 1; n <= printer.PageCount(); ++n) window.PageAvailable(n);
    if (printer.PageCount() == 0) window.PageAvailable(0);
    loop.exec();
}

void PreviewAny(report::Printable& report, bool standard) {
    if (Showing().count(&report)) return;
    ShowingGuard guard(report);
    if (ui::ScriptUi* script = ScriptBackend())
        PreviewScript(report, *script);
    else
        ShowAndWait(report, standard);
}

} // namespace

std::string ReportDir() {
    // Relative folders mean the folder the program was started in, not the data folder that
    // is current by now.
    std::filesystem::path dir;
    const char* env = std::getenv("TABWELL_REPORT_DIR");
    if (env && *env) {
        dir = platform::FromStartFolder(env);
    } else {
        // Not a shared folder: another user could read the reports there, or plant links.
        return platform::PrivateFolder("tabwell-reports");
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("Cannot create " + dir.string());
    return dir.string();
}

void PreviewScript(report::Printable& report, ui::ScriptUi& ui) {
    report::EnsureGui();
    const report::Document doc = report.Prepare();
    const std::string stem = FileStem(report.ClassName());
    const int pages = doc.PageCount();
    ui.WriteEvent(Event("preview", report, doc, Render(doc, stem, 1, pages)));
    if (auto answer = ui.TakePrint()) {
        // As if typed into the print options: the edits start at 1 and the page count.
        const PrintChoice choice =
            PrintOptionRules({answer->from || answer->to, answer->from.value_or(1),
                              answer->to.value_or(pages), answer->copies},
                             pages);
        WritePrint(ui, report, doc, stem, choice.firstPage > 0 ? choice.firstPage : 1,
                   choice.lastPage > 0 ? choice.lastPage : pages, choice.copies);
    }
}

void PrintScript(report::Printable& report, ui::ScriptUi& ui) {
    report::EnsureGui();
    const report::Document doc = report.Prepare();
    WritePrint(ui, report, doc, FileStem(report.ClassName()), 1, doc.PageCount(), 1);
}

void Preview(report::Report& report) {
    PreviewAny(report, false);
}

void Preview(report::CompositeReport& report) {
    PreviewAny(report, true);
}

void Print(report::Printable& report) {
    if (ui::ScriptUi* script = ScriptBackend()) {
        PrintScript(report, *script);
        return;
    }
    if (ui::QtUi* qt = QtBackend()) qt->MainForm();
    report::EnsureGui();
    ReportPrinter printer(report.Prepare());
    printer.className = report.ClassName();
    const PrinterList printers = SystemPrinters();
    if (printers.defaultName.empty()) {
        // Nothing to print on: keep the pages as a file rather than lose them.
        printer.settings.toPdf = true;
        printer.settings.pdfPath =
            (std::filesystem::path(ReportDir()) / (FileStem(report.ClassName()) + ".pdf")).string();
        printer.Print(printers);
        ui::Current().Message("Tabwell",
                              "설치된 프린터가 없어 인쇄할 내용을 PDF 파일로 저장하였습니다.\r" +
                                  printer.settings.pdfPath,
                              ui::Icon::Information, ui::Buttons::Ok);
        return;
    }
    printer.Print(printers);
}

} // namespace tw::reports
