// The preview window and the print options on the offscreen platform.
#include "platform/ui.h"
#include "reports/Preview.h"
#include "reports/Tfrm_Preview.h"
#include "reports/Tfrm_PrintOption.h"
#include "reports/engine/Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace tw::reports {
namespace {

// Detail height 270 fills a page, and afterPrint counts the bands printed. needData stays true
// while fewer than count bands are printed, so Pages(3) yields three pages. The lambdas capture
// the local counter by reference, which is fine because Prepare runs before the function returns.
report::Document Pages(int count) {
    report::Report r;
    int rows = 0;
    r.needData = [&](report::Report&) { return rows < count; };
    r.Detail().height = 270; // one detail band fills a page
    r.Detail().afterPrint = [&](report::Band&, bool) { ++rows; };
    r.Detail().AddLabel().caption = "본문";
    return r.Prepare();
}

// Sends only a key press, with no release, and delivers it synchronously to the given widget.
void Key(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&target, &press);
}

struct PreviewFixture : testing::Test {
    // Members are built in declaration order, so the printer exists before the window that takes
    // it. Each page is then announced from 1 up to the count, which leaves the status at
    // "Finished".
    explicit PreviewFixture(int pages = 3) : printer(Pages(pages)), window(printer) {
        for (int n = 1; n <= printer.PageCount(); ++n) window.PageAvailable(n);
    }
    ReportPrinter printer;
    Tfrm_Preview window;
};

struct OnePage : PreviewFixture {
    OnePage() : PreviewFixture(1) {}
};

TEST_F(OnePage, StatusShowsThePageOnceItIsAvailable) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("미리보기 - 1 pages"));
    EXPECT_EQ(window.PanelText(0), QStringLiteral("Finished"));
    EXPECT_EQ(window.PanelText(1), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(window.btnPrevPage->isEnabled());
    // On the last page NextPage does nothing, so the page number stays at 1.
    window.NextPage(); // stays on the only page
    EXPECT_EQ(window.Preview_Main->PageNumber(), 1);
    EXPECT_FALSE(window.btnNextPage->isEnabled());
}

TEST_F(PreviewFixture, ButtonsAndCaptions) {
    const std::pair<QToolButton*, const char*> buttons[] = {
        {window.btnPrint, "프린트"},        {window.btnPrevPage, "전페이지"},
        {window.btnNextPage, "다음페이지"}, {window.btnZoomIn, "확대"},
        {window.btnZoomOut, "축소"},        {window.btnClose, "닫기"}};
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_EQ(button->width(), 87);
    }
    EXPECT_EQ(window.windowTitle(), QStringLiteral("미리보기 - 3 pages"));
}

TEST_F(PreviewFixture, PagingEnablesTheButtonsByPosition) {
    window.btnNextPage->click();
    EXPECT_EQ(window.PanelText(1), QStringLiteral("Page 2 of 3"));
    EXPECT_TRUE(window.btnPrevPage->isEnabled());
    EXPECT_TRUE(window.btnNextPage->isEnabled());
    Key(window, Qt::Key_PageDown);
    EXPECT_EQ(window.PanelText(1), QStringLiteral("Page 3 of 3"));
    EXPECT_FALSE(window.btnNextPage->isEnabled());
    // A PageUp sent to the viewport moves from page 3 to 2, and one sent to the window moves on to
    // 1.
    Key(*window.Preview_Main->viewport(), Qt::Key_PageUp); // keys work where the focus is
    Key(window, Qt::Key_PageUp);
    EXPECT_EQ(window.Preview_Main->PageNumber(), 1);
    EXPECT_FALSE(window.btnPrevPage->isEnabled());
    EXPECT_TRUE(window.btnNextPage->isEnabled());
}

TEST_F(PreviewFixture, HomeAndEndMoveWithoutTouchingTheButtons) {
    // End jumps to the last page, yet the buttons keep the states they had on page 1.
    Key(window, Qt::Key_End);
    EXPECT_EQ(window.Preview_Main->PageNumber(), 3);
    EXPECT_EQ(window.PanelText(1), QStringLiteral("Page 3 of 3"));
    EXPECT_TRUE(window.btnNextPage->isEnabled());
    EXPECT_FALSE(window.btnPrevPage->isEnabled());
    Key(window, Qt::Key_Home);
    EXPECT_EQ(window.PanelText(1), QStringLiteral("Page 1 of 3"));
}

TEST_F(PreviewFixture, ZoomStepsByTenWithinLimits) {
    // Zoom starts at 100 and one step gives 110. Twenty steps out and sixty steps in are more than
    // the range needs, so the zoom ends clamped at each limit.
    window.btnZoomIn->click();
    EXPECT_EQ(window.Preview_Main->Zoom(), 110);
    for (int i = 0; i < 20; ++i) window.ZoomOut();
    EXPECT_EQ(window.Preview_Main->Zoom(), PreviewControl::kMinZoom);
    for (int i = 0; i < 60; ++i) window.ZoomIn();
    EXPECT_EQ(window.Preview_Main->Zoom(), PreviewControl::kMaxZoom);
}

TEST_F(PreviewFixture, CtrlArrowsScrollByATenthOfTheRange) {
    // The window is shown at 400 by 300 and zoomed to 200, and processEvents lets the layout run
    // so both scroll bars get a range.
    window.resize(400, 300);
    window.show();
    window.Preview_Main->SetZoom(200);
    QApplication::processEvents();
    QScrollBar* h = window.Preview_Main->horizontalScrollBar();
    QScrollBar* v = window.Preview_Main->verticalScrollBar();
    ASSERT_GT(h->maximum(), 10);
    ASSERT_GT(v->maximum(), 10);
    Key(window, Qt::Key_Right, Qt::ControlModifier);
    Key(window, Qt::Key_Down, Qt::ControlModifier);
    Key(window, Qt::Key_Down, Qt::ControlModifier);
    // Each Ctrl+arrow moves by maximum / 10 in integer division, so two Ctrl+Down presses give
    // twice that amount, not maximum / 5.
    EXPECT_EQ(h->value(), h->maximum() / 10);
    EXPECT_EQ(v->value(), 2 * (v->maximum() / 10));
    Key(window, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(v->value(), v->maximum() / 10);
    Key(window, Qt::Key_Right); // without Ctrl the arrows do not page or scroll the page
    EXPECT_EQ(window.Preview_Main->PageNumber(), 1);
}

TEST_F(PreviewFixture, EscapeAndCloseEndThePreviewOnce) {
    int closed = 0;
    window.onClosed = [&] { ++closed; };
    window.show();
    // Escape hides the window. The later Close click does not call onClosed a second time, so
    // closed stays at 1.
    Key(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.btnClose->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(PreviewFixture, PrintCancelledLeavesTheSettings) {
    // With no printers offered, the print dialog comes up. It runs its own modal loop, so the
    // timer, polling every 5 ms, rejects whatever modal dialog is active. firstPage stays 0 and
    // toPdf stays false.
    window.printerSource = [] { return PrinterList{}; };
    QTimer timer; // the dialog runs its own loop; cancel it once it is up
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    timer.start(5);
    window.PrintClick();
    EXPECT_EQ(printer.settings.firstPage, 0);
    EXPECT_FALSE(printer.settings.toPdf);
}

// Two printers, "B" the default; only "B" takes several copies.
PrinterList TwoPrinters() {
    PrinterList list;
    list.names = {"A", "B"};
    list.defaultName = "B";
    // Index 0, printer "A", accepts only one copy whatever is asked. Any other index accepts the
    // requested count.
    list.acceptCopies = [](int index, int copies) { return index == 0 ? 1 : copies; };
    return list;
}

struct PrintOption : testing::Test {
    // Five pages, no parent, and TwoPrinters as the printer source. The dialog is shown before
    // each test starts.
    PrintOption() : printer(Pages(5)), dialog(printer, nullptr, &TwoPrinters) { dialog.show(); }
    ReportPrinter printer;
    Tfrm_PrintOption dialog;
};

TEST_F(PrintOption, ShowsPagesAndTheDefaultPrinter) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select the printer"));
    EXPECT_EQ(dialog.AllPagesRb->text(), QStringLiteral("All 5 pages"));
    EXPECT_TRUE(dialog.AllPagesRb->isChecked());
    EXPECT_EQ(dialog.FromEdt->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.ToEdt->text(), QStringLiteral("5"));
    EXPECT_FALSE(dialog.FromEdt->isEnabled());
    EXPECT_EQ(dialog.cbPrinters->currentText(), QStringLiteral("B"));
    EXPECT_EQ(dialog.StatusLbl->text(), QStringLiteral("Printer supports multiple copies"));
    EXPECT_EQ(dialog.CopiesSe->value(), 1);
    EXPECT_EQ(dialog.CopiesSe->minimum(), 1);
    EXPECT_EQ(dialog.CopiesSe->maximum(), 99);
    EXPECT_FALSE(dialog.PdfCb->isChecked());
}

TEST_F(PrintOption, ResetSelectsTheDefaultPrinterAgain) {
    dialog.cbPrinters->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to update the
    // status line.
    emit dialog.cbPrinters->activated(0);
    EXPECT_EQ(dialog.StatusLbl->text(),
              QStringLiteral("Printer does not supports multiple copies"));
    // BitBtn3 selects the default printer again, and BitBtn1 accepts, storing B's index of 1.
    dialog.BitBtn3->click();
    EXPECT_EQ(dialog.cbPrinters->currentText(), QStringLiteral("B"));
    EXPECT_EQ(dialog.StatusLbl->text(), QStringLiteral("Printer supports multiple copies"));
    dialog.BitBtn1->click();
    EXPECT_EQ(printer.settings.printerIndex, 1);
}

TEST_F(PrintOption, RangeIsPassedUnchanged) {
    dialog.RangeRb->click();
    EXPECT_TRUE(dialog.FromEdt->isEnabled());
    dialog.FromEdt->setText(QStringLiteral("3"));
    dialog.ToEdt->setText(QStringLiteral("2"));
    dialog.CopiesSe->setValue(4);
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(printer.settings.firstPage, 3);
    EXPECT_EQ(printer.settings.lastPage, 2);
    EXPECT_EQ(printer.settings.copies, 4);
    // The reversed range 3 to 2 is stored as given, so the first page is past the last.
    EXPECT_GT(printer.FirstPage(), printer.LastPage()); // nothing to print
}

TEST_F(PrintOption, LetterEmptiesThePageEditAndFallsBackToPage1) {
    dialog.RangeRb->click();
    dialog.ToEdt->setText(QStringLiteral("4"));
    // The cursor is moved to the end of "1" so the letter is appended; the edit then comes out
    // empty rather than keeping the digit.
    dialog.FromEdt->end(false);
    dialog.FromEdt->insert(QStringLiteral("x"));
    EXPECT_EQ(dialog.FromEdt->text(), QString());
    // Digits outside ASCII 0 to 9 empty the edit too. Both edits are then empty, and each falls
    // back to page 1.
    dialog.ToEdt->insert(QStringLiteral("٣")); // a digit, but not one of 0 to 9
    EXPECT_EQ(dialog.ToEdt->text(), QString());
    dialog.BitBtn1->click();
    EXPECT_EQ(printer.settings.firstPage, 1);
    EXPECT_EQ(printer.settings.lastPage, 1);
}

TEST_F(PrintOption, AllPagesClearsTheRangeAndCancelChangesNothing) {
    printer.settings.firstPage = 2;
    // BitBtn2 cancels and leaves the stored page of 2. Accepting with all pages checked then
    // stores 0, and LastPage gives 5.
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(printer.settings.firstPage, 2);
    dialog.BitBtn1->click();
    EXPECT_EQ(printer.settings.firstPage, 0);
    EXPECT_EQ(printer.LastPage(), 5);
}

TEST_F(PrintOption, RangeBeyondTheLastPageIsLimitedToIt) {
    dialog.RangeRb->click();
    dialog.FromEdt->setText(QStringLiteral("7"));
    dialog.ToEdt->setText(QStringLiteral("12"));
    dialog.BitBtn1->click();
    // With five pages, both 7 and 12 are limited to 5.
    EXPECT_EQ(printer.settings.firstPage, 5);
    EXPECT_EQ(printer.settings.lastPage, 5);
}

// The dialog and answers given without it go through these rules; a report of 5 pages unless
// a case says otherwise.
TEST(PrintOptionRules, CorrectTheRangeAndCopiesAsTheDialogDoes) {
    // entry holds whether a range was chosen, then from, to and copies, where from and to may be
    // empty. expected holds the first page, the last page and copies, with 0 and 0 meaning all
    // pages.
    struct Case {
        const char* name;
        PrintOptionEntry entry;
        int pages;
        PrintChoice expected;
    };
    const std::optional<int> none;
    // An empty from or to falls back to page 1, while a to of 0 means the last page. Copies are
    // limited to 1 through 99. A report with no pages still yields pages 1 to 1.
    const Case cases[] = {
        {"all pages", {false, 1, 5, 1}, 5, {0, 0, 1}},
        {"all pages ignore the edits", {false, 4, 2, 3}, 5, {0, 0, 3}},
        {"range", {true, 2, 4, 1}, 5, {2, 4, 1}},
        {"reversed range kept", {true, 3, 2, 1}, 5, {3, 2, 1}},
        {"single page", {true, 5, 5, 1}, 5, {5, 5, 1}},
        {"empty from is page 1", {true, none, 4, 1}, 5, {1, 4, 1}},
        {"empty to is page 1", {true, 3, none, 1}, 5, {3, 1, 1}},
        {"both empty", {true, none, none, 1}, 5, {1, 1, 1}},
        {"to beyond the last page", {true, 2, 9, 1}, 5, {2, 5, 1}},
        {"range beyond the last page", {true, 7, 9, 1}, 5, {5, 5, 1}},
        {"reversed beyond the last page", {true, 9, 3, 1}, 5, {5, 3, 1}},
        {"from 0 is the first page", {true, 0, 3, 1}, 5, {1, 3, 1}},
        {"to 0 is the last page", {true, 2, 0, 1}, 5, {2, 5, 1}},
        {"one page report", {true, 3, 2, 1}, 1, {1, 1, 1}},
        {"report without pages", {true, 2, 3, 1}, 0, {1, 1, 1}},
        {"copies 0", {false, none, none, 0}, 5, {0, 0, 1}},
        {"copies below 0", {true, 1, 1, -4}, 5, {1, 1, 1}},
        {"copies 99", {false, none, none, 99}, 5, {0, 0, 99}},
        {"copies 100", {false, none, none, 100}, 5, {0, 0, 99}},
    };
    for (const Case& c : cases) {
        const PrintChoice got = PrintOptionRules(c.entry, c.pages);
        // All three values are compared as one tuple so a failure shows them together, tagged with
        // the case name.
        EXPECT_EQ(std::tuple(got.firstPage, got.lastPage, got.copies),
                  std::tuple(c.expected.firstPage, c.expected.lastPage, c.expected.copies))
            << c.name;
    }
}

TEST(PrintOptionWithoutPrinters, OffersOnlyTheFile) {
    ReportPrinter printer(Pages(2));
    // With no printers, PDF output is checked and locked. proposedCopies, set before show, becomes
    // the spin box value, and accepting stores printer index -1.
    Tfrm_PrintOption dialog(printer, nullptr, [] { return PrinterList{}; });
    dialog.proposedCopies = 3;
    dialog.show();
    EXPECT_EQ(dialog.cbPrinters->count(), 0);
    EXPECT_TRUE(dialog.PdfCb->isChecked());
    EXPECT_FALSE(dialog.PdfCb->isEnabled());
    EXPECT_EQ(dialog.CopiesSe->value(), 3);
    EXPECT_EQ(dialog.StatusLbl->text(),
              QStringLiteral("Printer does not supports multiple copies"));
    dialog.BitBtn1->click();
    EXPECT_TRUE(printer.settings.toPdf);
    EXPECT_EQ(printer.settings.printerIndex, -1);
}

// Closes the first preview window that shows up, noting its caption and page text.
struct Closer {
    Closer() {
        // Every 5 ms, during the blocking Preview's loop, each visible preview has its caption and
        // page panel noted and is sent Escape. Once hidden, it is not noted again.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = dynamic_cast<Tfrm_Preview*>(w); preview && w->isVisible()) {
                    caption = preview->windowTitle();
                    page = preview->PanelText(1);
                    Key(*preview, Qt::Key_Escape);
                }
        });
        timer.start(5);
    }
    QTimer timer;
    QString caption;
    QString page;
};

TEST(BlockingPreview, ReturnsWhenTheWindowCloses) {
    ::setenv("TABWELL_UI", "qt", 1);
    ui::Shutdown();
    report::Report r("Tqrpt_Two");
    int rows = 0;
    r.needData = [&](report::Report&) { return rows < 2; };
    r.Detail().height = 270;
    r.Detail().afterPrint = [&](report::Band&, bool) { ++rows; };
    // Resetting the counter before each run lets the same report print its two pages again.
    // Without it, the composite's second copy would add no pages.
    r.beforePrint = [&](report::Report&) { rows = 0; };
    {
        // The inner scope ends the first Closer, stopping its timer, before the second one starts.
        Closer closer;
        Preview(r);
        EXPECT_EQ(closer.caption, QStringLiteral("미리보기 - 2 pages"));
        EXPECT_EQ(closer.page, QStringLiteral("Page 1 of 2"));
    }
    // The composite has its own caption, not the report's, and its pages add up to 2 + 2 = 4.
    report::CompositeReport set;
    set.addReports = [&](report::CompositeReport& c) {
        c.Add(r);
        c.Add(r);
    };
    Closer closer;
    Preview(set);
    EXPECT_EQ(closer.caption, QStringLiteral("Print Preview"));
    EXPECT_EQ(closer.page, QStringLiteral("Page 1 of 4"));
    ui::Shutdown();
}

} // namespace
} // namespace tw::reports

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0); // also when tests are listed
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
