// Reports under the script backend: rendered to PDF and text, with preview and print events.
#include "platform/ScriptUi.h"
#include "platform/ui.h"
#include "reports/Preview.h"
#include "reports/engine/Painter.h"
#include "reports/engine/Report.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace tw::reports {
namespace {

// Three pages, "항목 n" per page, with a page footer "Page n".
struct ThreePages {
    // The same row counter as the five-page sample drives three detail bands. The footer label
    // appends the page number to "Page ", so page 2 shows "Page 2".
    ThreePages() {
        report.title = "공종별 집계표";
        report.Detail().height = 250;
        report.Detail().AddLabel().caption = "";
        report.needData = [this](report::Report&) { return row < 3; };
        report.Detail().beforePrint = [this](report::Band& band, bool&) {
            static_cast<report::Label&>(*band.Elements()[0]).caption =
                "항목 " + std::to_string(row + 1) + " 직접 노무비";
        };
        report.Detail().afterPrint = [this](report::Band&, bool) { ++row; };
        report.beforePrint = [this](report::Report&) { row = 0; };
        report.PageFooter().height = 5;
        auto& page = report.PageFooter().AddLabel();
        page.caption = "Page ";
        page.data = report::SystemData::PageNumber;
    }
    report::Report report{"Tqrpt_Sample"};
    int row = 0;
};

// Reads the whole file as bytes; a missing file reads as empty.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs pdftotext with "-" so the text goes to standard output, which is collected in 4096-byte
// chunks.
std::string PdfText(const std::string& path) {
    std::string out;
    if (FILE* pipe = ::popen(("pdftotext '" + path + "' -").c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class ScriptReports : public testing::Test {
protected:
    // mkdtemp fills in the XXXXXX of pattern in place and creates the folder, so each test gets
    // its own. Reports go to its "out" folder.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tw-reports-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ::setenv("TABWELL_REPORT_DIR", (dir_ / "out").c_str(), 1);
    }
    // The backend is shut down before the folder it logs to is removed.
    void TearDown() override {
        ui::Shutdown();
        fs::remove_all(dir_);
    }

    // Writes the answers to a file and builds a ScriptUi that reads it, logs events to log.jsonl
    // and writes errors to errors_.
    std::unique_ptr<ui::ScriptUi> Make(const std::string& answers) {
        const std::string path = (dir_ / "answers.txt").string();
        std::ofstream(path) << answers;
        return std::make_unique<ui::ScriptUi>(path, Log(), errors_);
    }
    std::string Log() const { return (dir_ / "log.jsonl").string(); }
    // One JSON object per log line. A line that does not parse gives an empty object.
    std::vector<QJsonObject> Events() const {
        std::vector<QJsonObject> events;
        std::ifstream in(Log());
        for (std::string line; std::getline(in, line);)
            events.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        return events;
    }
    // A missing key or a non-string value gives an empty string.
    static std::string Str(const QJsonObject& o, const char* key) {
        return o.value(QString::fromLatin1(key)).toString().toStdString();
    }

    fs::path dir_;
    std::ostringstream errors_;
};

TEST_F(ScriptReports, PreviewRendersPdfAndTextDump) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr); // nothing GUI before a report renders
    auto ui = Make("");
    ThreePages sample;
    PreviewScript(sample.report, *ui);
    // Rendering the preview must have created a QGuiApplication on the offscreen platform.
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));

    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    const QJsonObject& e = events[0];
    EXPECT_EQ(Str(e, "event"), "preview");
    EXPECT_EQ(Str(e, "report"), "Tqrpt_Sample");
    EXPECT_EQ(Str(e, "title"), "공종별 집계표");
    EXPECT_EQ(e.value(QStringLiteral("pages")).toInt(), 3);
    EXPECT_EQ(fs::path(Str(e, "pdf")).parent_path(), dir_ / "out");
    // The dump has one "=== page n" line per page, followed by that page's texts in order.
    EXPECT_EQ(Read(Str(e, "text")), "=== page 1\n항목 1 직접 노무비\nPage 1\n"
                                    "=== page 2\n항목 2 직접 노무비\nPage 2\n"
                                    "=== page 3\n항목 3 직접 노무비\nPage 3\n");
    const std::string text = PdfText(Str(e, "pdf"));
    EXPECT_NE(text.find("항목 3 직접 노무비"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2"), std::string::npos);
}

TEST_F(ScriptReports, QueuedPrintAnswerPrintsItsRange) {
    // Each print line answers one preview in order, so five previews with four answers give
    // preview/print pairs and then a lone preview: nine events.
    auto ui = Make("print from=2 to=0 copies=2\nprint from=5 to=9 copies=1\n"
                   "print from=3 to=2 copies=100\nprint to=2 copies=0\n");
    ThreePages sample;
    for (int i = 0; i < 5; ++i) PreviewScript(sample.report, *ui); // the last: preview only
    const auto events = Events();
    ASSERT_EQ(events.size(), 9u);
    const QJsonObject& print = events[1];
    EXPECT_EQ(Str(print, "event"), "print");
    EXPECT_EQ(Str(print, "report"), "Tqrpt_Sample");
    EXPECT_FALSE(Str(print, "printer").empty());
    EXPECT_EQ(print.value(QStringLiteral("from")).toInt(), 2);
    // "to=0" comes out as 3, the last page, so pages 2 and 3 are printed.
    EXPECT_EQ(print.value(QStringLiteral("to")).toInt(), 3);
    EXPECT_EQ(print.value(QStringLiteral("copies")).toInt(), 2);
    EXPECT_EQ(print.value(QStringLiteral("pages")).toInt(), 2);
    // The print writes its own PDF rather than reusing the preview's file.
    EXPECT_NE(Str(print, "pdf"), Str(events[0], "pdf"));
    const std::string printed = Read(Str(print, "text"));
    EXPECT_EQ(printed.rfind("=== page 2\n", 0), 0u) << printed;
    EXPECT_EQ(PdfText(Str(print, "pdf")).find("항목 1"), std::string::npos);

    // As the print options take them: a range past the last page is limited to it; a reversed
    // range is kept and prints nothing; copies stay within 1 to 99; a missing from is page 1.
    struct Printed {
        int from, to, copies, pages;
    };
    // Pairs are indexed 3, 5 and 7. from=5 to=9 is brought down to 3..3, and the reversed 3..2
    // prints no page, so it has no PDF.
    const Printed expected[] = {{3, 3, 1, 1}, {3, 2, 99, 0}, {1, 2, 1, 2}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject& e = events[std::size_t(3 + 2 * i)];
        EXPECT_EQ(Str(e, "event"), "print") << i;
        EXPECT_EQ(e.value(QStringLiteral("from")).toInt(), expected[i].from) << i;
        EXPECT_EQ(e.value(QStringLiteral("to")).toInt(), expected[i].to) << i;
        EXPECT_EQ(e.value(QStringLiteral("copies")).toInt(), expected[i].copies) << i;
        EXPECT_EQ(e.value(QStringLiteral("pages")).toInt(), expected[i].pages) << i;
        EXPECT_EQ(Str(e, "pdf").empty(), expected[i].pages == 0) << i;
    }
    EXPECT_EQ(Read(Str(events[3], "text")).rfind("=== page 3\n", 0), 0u);
    // The fifth preview finds no answer left and stays a preview.
    EXPECT_EQ(Str(events[8], "event"), "preview");
}

TEST_F(ScriptReports, EntryPointsUseTheProcessBackend) {
    std::ofstream((dir_ / "answers.txt").string()) << "";
    ::setenv("TABWELL_UI", "script", 1);
    ::setenv("TABWELL_UI_SCRIPT", (dir_ / "answers.txt").c_str(), 1);
    ::setenv("TABWELL_UI_LOG", Log().c_str(), 1);
    // The backend is shut down after the variables are set, so Preview and Print below run with
    // the script backend.
    ui::Shutdown();
    ThreePages sample;
    int nested = 0;
    sample.report.beforePrint = [&](report::Report& r) {
        sample.row = 0;
        ++nested;
        Preview(r); // a preview of this report is showing: nothing happens
    };
    Preview(sample.report);
    // The nested Preview did nothing, so beforePrint ran once.
    EXPECT_EQ(nested, 1);
    // The hook is put back without the nested Preview before printing.
    sample.report.beforePrint = [&](report::Report&) { sample.row = 0; };
    Print(sample.report);
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Str(events[0], "event"), "preview");
    EXPECT_EQ(Str(events[1], "event"), "print");
    EXPECT_EQ(events[1].value(QStringLiteral("from")).toInt(), 1);
    // Print without a queued answer sends the whole range, 1 to 3.
    EXPECT_EQ(events[1].value(QStringLiteral("to")).toInt(), 3);

    report::CompositeReport set("Tqrep_prtJODAL");
    ThreePages other;
    set.addReports = [&](report::CompositeReport& c) {
        c.Add(sample.report);
        c.Add(other.report);
    };
    Preview(set);
    const auto all = Events();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Str(all[2], "report"), "Tqrep_prtJODAL");
    // A composite logs one event under its own name, with the pages of both parts, 3 + 3.
    EXPECT_EQ(all[2].value(QStringLiteral("pages")).toInt(), 6);
}

// Without a folder of its own the reports go to the user's private folder, never a shared one.
TEST(ReportDir, FollowsTheEnvironmentElseThePrivateFolder) {
    const fs::path base = fs::temp_directory_path() / ("tw-rdir-" + std::to_string(::getpid()));
    fs::create_directories(base / "run");
    ::setenv("TABWELL_REPORT_DIR", (base / "given").c_str(), 1);
    EXPECT_EQ(ReportDir(), (base / "given").string());
    // ReportDir creates the folder it returns.
    EXPECT_TRUE(fs::is_directory(base / "given"));
    ::unsetenv("TABWELL_REPORT_DIR");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = runtime ? runtime : "";
    ::setenv("XDG_RUNTIME_DIR", (base / "run").c_str(), 1);
    EXPECT_EQ(ReportDir(), (base / "run" / "tabwell-reports").string());
    // The fallback folder under XDG_RUNTIME_DIR is created with owner-only rights.
    EXPECT_EQ(fs::status(base / "run" / "tabwell-reports").permissions(), fs::perms(0700));
    // XDG_RUNTIME_DIR is restored, or unset again, so other tests see it as it was.
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(base);
}

// A link planted under a report file's name is replaced by the file, not written through.
TEST_F(ScriptReports, ALinkAtAReportFilesNameIsNotFollowed) {
    ThreePages sample;
    const report::Document doc = sample.report.Prepare();
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "kept";
    for (const char* name : {"dump.txt", "pages.pdf"}) {
        const fs::path link = dir_ / name;
        // The link points at victim, which must still read "kept" after the write.
        fs::create_symlink(victim, link);
        if (fs::path(name).extension() == ".pdf")
            EXPECT_EQ(report::WritePdf(doc, link.string(), 1, 3), 3);
        else
            report::WriteFileAtomically(link.string(), report::TextDump(doc, 1, 3));
        // The name must now be a regular file with content, not the link.
        EXPECT_FALSE(fs::is_symlink(link)) << name;
        EXPECT_GT(fs::file_size(link), 0u);
        EXPECT_EQ(Read(victim.string()), "kept");
    }
}

} // namespace
} // namespace tw::reports

int main(int argc, char** argv) {
    // Unattended: no display, no platform chosen; rendering must pick the offscreen one.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    // The environment is cleared before any test creates a Qt application.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
