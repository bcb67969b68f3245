// Printing through a real print system on the offscreen platform. The WithCups tests run under
// tests/jobs/privatecups.py, which starts a CUPS server of their own with the queues
// Tabwell_Test (the default) and Tabwell_Other whose devices write PDF files; the NoPrinter
// tests run against a server that is not there.
#include "platform/ui.h"
#include "reports/Preview.h"
#include "reports/ReportPrinter.h"
#include "reports/Tfrm_Preview.h"
#include "reports/Tfrm_PrintOption.h"
#include "reports/engine/Report.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace tw::reports {
namespace {

// Queue names compared with the names the print dialog lists and passed to lpstat as they stand.
const std::string kDefault = "Tabwell_Test";
const std::string kOther = "Tabwell_Other";

// Five pages; page n says "page-n".
struct FivePages {
    // Rows come from the row counter: needData keeps asking for detail bands while row is below 5,
    // beforePrint writes "page-" and row+1 into the label, and afterPrint moves row on. Row 0
    // gives "page-1" and row 4 gives "page-5", and then needData returns false.
    FivePages() {
        report.title = "print test";
        report.Detail().height = 270; // one detail band fills a page
        // The caption is left empty here because beforePrint overwrites it for every band.
        report.Detail().AddLabel().caption = "";
        report.needData = [this](report::Report&) { return row < 5; };
        report.Detail().beforePrint = [this](report::Band& band, bool&) {
            // The cast relies on the label added in the constructor being the only element, so it
            // sits at index 0.
            static_cast<report::Label&>(*band.Elements()[0]).caption =
                "page-" + std::to_string(row + 1);
        };
        report.Detail().afterPrint = [this](report::Band&, bool) { ++row; };
        // Resetting row at the start of each run lets one report be prepared more than once.
        // Without it, a second run would find row at 5 and print no detail.
        report.beforePrint = [this](report::Report&) { row = 0; };
    }
    // The lambdas capture this but only read row while the report runs, which is after
    // construction has finished.
    report::Report report{"Tqrpt_PrintTest"};
    int row = 0;
};

// Reads the command's standard output in 4096-byte chunks until fread returns 0. If popen fails
// the result is empty, and the exit status is ignored.
std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Empty lines are dropped, so a trailing newline or an empty output adds no entry, and lpstat line
// counts equal job counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The private server's folder.
fs::path CupsDir() {
    // Yields an empty path when the variable is unset, which is what makes WithCups skip its
    // tests.
    const char* dir = std::getenv("TABWELL_TEST_CUPS");
    return dir ? fs::path(dir) : fs::path();
}

// The device file of a queue, named after it with ".prn" under "out" in the server folder.
fs::path Output(const std::string& queue) {
    return CupsDir() / "out" / (queue + ".prn");
}

// One line per completed job of the queue. Errors go to /dev/null, so an unreachable server gives
// an empty list.
std::vector<std::string> Completed(const std::string& queue) {
    return Lines(Run("lpstat -W completed -o " + queue + " 2>/dev/null"));
}

// Waits until the queue has completed `count` jobs; false after a minute.
bool WaitJobs(const std::string& queue, std::size_t count) {
    // Polls every 50 ms. It needs both the job count and the device file, because lpstat can list
    // a job before anything is read from the file. Callers pass before+1 since completed jobs pile
    // up across tests.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Completed(queue).size() >= count && fs::exists(Output(queue))) return true;
        QThread::msleep(50);
    }
    return false;
}

// Takes the number after the "Pages:" label; atoi skips the blanks that follow it. Returns -1 when
// no such line comes back, for example when the file is missing.
int PdfPages(const fs::path& pdf) {
    for (const std::string& line : Lines(Run("pdfinfo '" + pdf.string() + "' 2>/dev/null")))
        if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
    return -1;
}

// The "page-n" words of the device file, in print order.
std::vector<std::string> PrintedPages(const fs::path& pdf) {
    // Splits the extracted text on whitespace and keeps only words that begin with "page-". Any
    // other text on the pages is ignored.
    std::vector<std::string> pages;
    std::istringstream in(Run("pdftotext '" + pdf.string() + "' - 2>/dev/null"));
    for (std::string word; in >> word;)
        if (word.rfind("page-", 0) == 0) pages.push_back(word);
    return pages;
}

// The page count CUPS logged for the last job of a queue ("… total N …" in page_log).
int LoggedPages(const std::string& queue) {
    // Reads the whole log. The first field of each line is the queue, and the number after "total"
    // is kept for every matching line, so the last matching line decides. A line "Tabwell_Test …
    // total 4 …" gives 4. With no match the result stays -1.
    std::ifstream log(CupsDir() / "log" / "page_log");
    int pages = -1;
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        std::string printer, word;
        fields >> printer;
        if (printer != queue) continue;
        while (fields >> word)
            if (word == "total" && fields >> pages) break;
    }
    return pages;
}

// Answers every message box that shows up, noting its text.
struct BoxWatch {
    // The 5 ms timer fires only while an event loop runs, such as the one of a modal message box
    // that the code under test opens. Accepting the box closes it and lets that code continue.
    BoxWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    texts.push_back(box->text());
                    box->accept();
                }
        });
        timer.start(5);
    }
    QTimer timer;
    std::vector<QString> texts;
};

// Skips every test of the fixture unless the private server's folder is given in the environment.
class WithCups : public testing::Test {
protected:
    void SetUp() override {
        if (CupsDir().empty()) GTEST_SKIP() << "run under tests/jobs/privatecups.py";
    }
};

TEST_F(WithCups, PrintOptionsListTheQueuesAndSelectTheDefault) {
    FivePages sample;
    // The report is prepared once up front, and the printer and dialog work on that five-page
    // document.
    ReportPrinter printer(sample.report.Prepare());
    Tfrm_PrintOption dialog(printer); // the printers of the system
    dialog.show();
    std::vector<std::string> names;
    // The names are sorted because the order the dialog lists them in is not checked.
    // "Tabwell_Other" sorts before "Tabwell_Test".
    for (int i = 0; i < dialog.cbPrinters->count(); ++i)
        names.push_back(dialog.cbPrinters->itemText(i).toStdString());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kOther, kDefault}));
    EXPECT_EQ(dialog.cbPrinters->currentText().toStdString(), kDefault);
    EXPECT_EQ(dialog.AllPagesRb->text(), QStringLiteral("All 5 pages"));
    // With all pages selected, the "to" field starts at the last page, 5.
    EXPECT_EQ(dialog.ToEdt->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog.StatusLbl->text(), QStringLiteral("Printer supports multiple copies"));

    // 초기화 brings the default back after another queue was chosen.
    dialog.cbPrinters->setCurrentText(QString::fromStdString(kOther));
    // setCurrentText does not emit activated, which Qt sends only for a user's choice, so the test
    // emits it to run the dialog's handler as a click would.
    emit dialog.cbPrinters->activated(dialog.cbPrinters->currentIndex());
    // The other queue reports the same copies support as the default.
    EXPECT_EQ(dialog.StatusLbl->text(), QStringLiteral("Printer supports multiple copies"));
    dialog.BitBtn3->click();
    EXPECT_EQ(dialog.cbPrinters->currentText().toStdString(), kDefault);
}

TEST_F(WithCups, RangeAndCopiesReachTheQueueAsOneJob) {
    FivePages sample;
    ReportPrinter printer(sample.report.Prepare());
    const std::size_t before = Completed(kDefault).size();
    {
        Tfrm_PrintOption dialog(printer);
        dialog.show();
        dialog.RangeRb->click();
        dialog.FromEdt->setText(QStringLiteral("2"));
        dialog.ToEdt->setText(QStringLiteral("3"));
        dialog.CopiesSe->setValue(2);
        // BitBtn1 accepts the dialog, and the result is checked before printing from its settings.
        dialog.BitBtn1->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // Print returns the 2 pages of the range 2 to 3; the copies are not counted in it.
        EXPECT_EQ(printer.Print(dialog.Printers()), 2);
    }
    // A single extra completed job is expected even with two copies.
    ASSERT_TRUE(WaitJobs(kDefault, before + 1));
    // The queue makes the copies: two pages twice, and CUPS counts four.
    EXPECT_EQ(PdfPages(Output(kDefault)), 4);
    EXPECT_EQ(PrintedPages(Output(kDefault)),
              (std::vector<std::string>{"page-2", "page-3", "page-2", "page-3"}));
    EXPECT_EQ(LoggedPages(kDefault), 4);
}

TEST_F(WithCups, TheChosenQueueGetsTheJob) {
    FivePages sample;
    ReportPrinter printer(sample.report.Prepare());
    const std::size_t before = Completed(kOther).size();
    // The default queue's count is kept to show afterwards that the job did not also go there.
    const std::size_t defaultBefore = Completed(kDefault).size();
    {
        Tfrm_PrintOption dialog(printer);
        dialog.show();
        dialog.cbPrinters->setCurrentText(QString::fromStdString(kOther));
        emit dialog.cbPrinters->activated(dialog.cbPrinters->currentIndex());
        dialog.BitBtn1->click();
        // No range was chosen, so all five pages are printed.
        EXPECT_EQ(printer.Print(dialog.Printers()), 5);
    }
    ASSERT_TRUE(WaitJobs(kOther, before + 1));
    EXPECT_EQ(PdfPages(Output(kOther)), 5);
    EXPECT_EQ(Completed(kDefault).size(), defaultBefore);
}

TEST_F(WithCups, PreviewPrintButtonSendsTheRangeChosenInTheOptions) {
    FivePages sample;
    ReportPrinter printer(sample.report.Prepare());
    Tfrm_Preview window(printer);
    // Tells the preview window that each page from 1 to the page count is available.
    for (int n = 1; n <= printer.PageCount(); ++n) window.PageAvailable(n);
    const std::size_t before = Completed(kDefault).size();
    int answered = 0;
    // btnPrint's click blocks in the options dialog's modal loop, and this timer fires inside it.
    // While no such dialog is active, dynamic_cast yields null and the lambda does nothing. Once
    // it clicks BitBtn1 the dialog closes.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&answered] {
        if (auto* options = dynamic_cast<Tfrm_PrintOption*>(QApplication::activeModalWidget())) {
            ++answered;
            options->RangeRb->click();
            options->FromEdt->setText(QStringLiteral("4"));
            options->ToEdt->setText(QStringLiteral("5"));
            options->BitBtn1->click();
        }
    });
    timer.start(5);
    window.btnPrint->click();
    // Stopped as soon as the click returns, so the timer cannot answer a later dialog. The count
    // of 1 shows the dialog was shown once.
    timer.stop();
    EXPECT_EQ(answered, 1);
    ASSERT_TRUE(WaitJobs(kDefault, before + 1));
    EXPECT_EQ(PrintedPages(Output(kDefault)), (std::vector<std::string>{"page-4", "page-5"}));
    // Status panel 0 shows "Finished" once the print has been sent.
    EXPECT_EQ(window.PanelText(0), QStringLiteral("Finished"));
}

TEST_F(WithCups, DirectPrintGoesToTheDefaultPrinterWithoutADialog) {
    ::setenv("TABWELL_UI", "qt", 1);
    // The environment is set before ui::Shutdown and Print, so Print runs with TABWELL_UI set to
    // qt and the report folder inside the server folder.
    ui::Shutdown();
    ::setenv("TABWELL_REPORT_DIR", (CupsDir() / "reports").c_str(), 1);
    FivePages sample;
    const std::size_t before = Completed(kDefault).size();
    // The watch is made before Print so that any message box shown while printing is answered and
    // recorded. None is expected.
    BoxWatch watch;
    Print(sample.report);
    EXPECT_TRUE(watch.texts.empty());
    // No window may be left showing, so no print dialog stayed open.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    ASSERT_TRUE(WaitJobs(kDefault, before + 1));
    EXPECT_EQ(PrintedPages(Output(kDefault)),
              (std::vector<std::string>{"page-1", "page-2", "page-3", "page-4", "page-5"}));
    // A job sent to a printer leaves the report folder missing or empty.
    EXPECT_FALSE(fs::exists(CupsDir() / "reports") && !fs::is_empty(CupsDir() / "reports"));
    // Shut down again so the qt backend chosen here does not carry into other tests.
    ui::Shutdown();
}

TEST(NoPrinter, DirectPrintKeepsThePagesAsAPdfInTheReportFolder) {
    // A folder per process id keeps runs apart.
    const fs::path dir = fs::temp_directory_path() / ("tw-noprinter-" + std::to_string(::getpid()));
    ::setenv("TABWELL_REPORT_DIR", dir.c_str(), 1);
    ::setenv("TABWELL_UI", "qt", 1);
    ui::Shutdown();
    FivePages sample;
    BoxWatch watch;
    Print(sample.report);
    // Shut down before checking, with the watch still holding the texts it noted.
    ui::Shutdown();
    // Exactly one message box appears. It begins with a fixed Korean text and ends with the path
    // of the PDF that was kept.
    ASSERT_EQ(watch.texts.size(), 1u);
    EXPECT_TRUE(watch.texts[0].startsWith(QStringLiteral("설치된 프린터가 없어")));
    std::vector<fs::path> pdfs;
    // Only .pdf entries count, and there must be exactly one.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_TRUE(watch.texts[0].endsWith(QString::fromStdString(pdfs[0].string())));
    EXPECT_EQ(PdfPages(pdfs[0]), 5);
    // The folder is removed only when all the assertions above pass.
    fs::remove_all(dir);
}

TEST(NoPrinter, PrintOptionsOfferOnlyTheFile) {
    FivePages sample;
    ReportPrinter printer(sample.report.Prepare());
    Tfrm_PrintOption dialog(printer);
    dialog.show();
    // With no server, the printer list is empty, while the page count still comes from the
    // prepared document.
    EXPECT_EQ(dialog.cbPrinters->count(), 0);
    EXPECT_EQ(dialog.AllPagesRb->text(), QStringLiteral("All 5 pages"));
    EXPECT_EQ(dialog.StatusLbl->text(),
              QStringLiteral("Printer does not supports multiple copies"));
}

} // namespace
} // namespace tw::reports

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication is created before any test so that the widget tests have an application object.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
