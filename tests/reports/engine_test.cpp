#include "reports/engine/Fonts.h"
#include "reports/engine/Painter.h"
#include "reports/engine/Report.h"

#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tw::report {
namespace {

Label& AddText(Band& band, const std::string& caption, double left, double top = 1) {
    Label& label = band.AddLabel();
    label.caption = caption;
    label.left = left;
    label.top = top;
    return label;
}

// A list report: page header, column header, one detail line per row, summary, page footer
// with "Page n of m". The detail band takes 5 mm; 49 fit between the headers and the footer.
struct ListReport {
    explicit ListReport(int rows) : rows(rows) {
        AddText(report.PageHeader(), "머리글", 0).font.size = 12;
        report.PageHeader().height = 10;
        AddText(report.ColumnHeader(), "공종명 규격", 0);
        report.ColumnHeader().height = 8;
        report.Detail().height = 5;
        Label& name = AddText(report.Detail(), "", 0);
        report.Detail().beforePrint = [this, &name](Band&, bool&) {
            name.caption = "row " + std::to_string(current);
        };
        report.Detail().afterPrint = [this](Band&, bool) { ++current; };
        AddText(report.Summary(), "합계", 0);
        report.Summary().height = 6;
        report.PageFooter().height = 10;
        AddText(report.PageFooter(), "Page ", 0).data = SystemData::PageNumber;
        AddText(report.PageFooter(), "of ", 40).data = SystemData::PageCount;
        report.beforePrint = [this](Report&) { current = 0; };
        report.needData = [this](Report&) { return current < this->rows; };
    }
    Report report{"Tqrpt_List"};
    int rows;
    int current = 0;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Page(const Document& doc, int n) {
    return TextDump(doc, n, n);
}

TEST(Pagination, BandsFlowOverPagesWithHeadersFootersAndSummary) {
    ListReport list(100);
    const Document doc = list.report.Prepare();
    ASSERT_EQ(doc.PageCount(), 3);
    EXPECT_EQ(
        Page(doc, 1), "=== page 1\n머리글\n공종명 규격\n" + [] {
            std::string rows;
            for (int i = 0; i < 49; ++i) rows += "row " + std::to_string(i) + "\n";
            return rows;
        }() + "Page 1\nof 3\n");
    const auto last = Lines(Page(doc, 3));
    const std::vector<std::string> expected{"=== page 3", "머리글", "공종명 규격", "row 98",
                                            "row 99",     "합계",   "Page 3",      "of 3"};
    EXPECT_EQ(last, expected);
    EXPECT_EQ(list.report.PageNumber(), 3);
}

TEST(Pagination, SummaryThatDoesNotFitGoesToANewPage) {
    ListReport list(49);
    const Document doc = list.report.Prepare();
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(Lines(Page(doc, 2)), (std::vector<std::string>{"=== page 2", "머리글", "공종명 규격",
                                                             "합계", "Page 2", "of 2"}));
}

TEST(Pagination, FirstPageHeaderAndLastPageFooterOptions) {
    ListReport list(60);
    list.report.page.firstPageHeader = false;
    list.report.page.lastPageFooter = false;
    const Document doc = list.report.Prepare();
    ASSERT_EQ(doc.PageCount(), 2);
    const auto first = Lines(Page(doc, 1));
    EXPECT_EQ(first[1], "공종명 규격");
    EXPECT_EQ(first.back(), "of 2");
    const auto last = Lines(Page(doc, 2));
    EXPECT_EQ(last[1], "머리글");
    EXPECT_EQ(last.back(), "합계");
}

TEST(Pagination, EmptyReportPrintedOnlyWhenAskedTo) {
    ListReport printed(0);
    EXPECT_EQ(TextDump(printed.report.Prepare(), 1, 9),
              "=== page 1\n머리글\n공종명 규격\n합계\nPage 1\nof 1\n");
    ListReport skipped(0);
    skipped.report.page.printIfEmpty = false;
    EXPECT_EQ(skipped.report.Prepare().PageCount(), 0);
}

TEST(Pagination, LandscapePageIsWiderAndHoldsFewerRows) {
    ListReport list(100);
    list.report.page.orientation = Orientation::Landscape;
    const Document doc = list.report.Prepare();
    ASSERT_EQ(doc.PageCount(), 4); // (210 - 20 - 10 - 18) / 5 = 32 rows a page
    EXPECT_EQ(doc.pages[0].width, 297);
    EXPECT_EQ(doc.pages[0].orientation, Orientation::Landscape);
}

TEST(Events, BandHiddenByBeforePrintStillAdvancesTheData) {
    ListReport list(10);
    std::vector<bool> printed;
    auto fill = list.report.Detail().beforePrint;
    list.report.Detail().beforePrint = [&](Band& band, bool& print) {
        fill(band, print);
        print = list.current % 2 == 0;
    };
    list.report.Detail().afterPrint = [&](Band&, bool was) {
        printed.push_back(was);
        ++list.current;
    };
    const Document doc = list.report.Prepare();
    EXPECT_EQ(printed.size(), 10u);
    EXPECT_EQ(Lines(Page(doc, 1)),
              (std::vector<std::string>{"=== page 1", "머리글", "공종명 규격", "row 0", "row 2",
                                        "row 4", "row 6", "row 8", "합계", "Page 1", "of 1"}));
}

TEST(Events, RunTimeElementsDoNotPileUpWhenPreparedAgain) {
    Report report;
    report.Detail().height = 20;
    int bands = 0;
    report.beforePrint = [&](Report& r) {
        bands = 0;
        Label& a = AddText(r.Detail(), "재 료 비", 15, 6.5);
        a.font.size = 13;
        a.font.unit = FontUnit::Pixels;
        Shape& rule = r.Detail().AddShape();
        rule.shape = ShapeKind::TopAndBottom;
        rule.width = 165;
        rule.height = 0.44;
    };
    report.needData = [&](Report&) { return bands == 0; };
    report.Detail().afterPrint = [&](Band&, bool) { ++bands; };
    const std::string first = TextDump(report.Prepare(), 1, 1);
    EXPECT_EQ(first, "=== page 1\n재 료 비\n");
    EXPECT_EQ(TextDump(report.Prepare(), 1, 1), first);
    EXPECT_EQ(report.Detail().Elements().size(), 2u);
}

TEST(Events, NeedDataThatNeverEndsIsAnError) {
    Report report;
    report.maxDetailRounds = 10000;
    report.Detail().height = 0;
    report.needData = [](Report&) { return true; };
    EXPECT_THROW(report.Prepare(), std::runtime_error);
    report.Detail().height = 5;
    EXPECT_THROW(report.Prepare(), std::runtime_error);
}

TEST(Composite, MembersFollowEachOtherInOrderWithTheirOwnPageSetup) {
    ListReport a(60);
    ListReport b(1);
    b.report.page.orientation = Orientation::Landscape;
    CompositeReport set;
    set.addReports = [&](CompositeReport& c) {
        c.Add(a.report);
        c.Add(b.report);
    };
    const Document doc = set.Prepare();
    ASSERT_EQ(doc.PageCount(), 3);
    EXPECT_EQ(doc.pages[1].orientation, Orientation::Portrait);
    EXPECT_EQ(doc.pages[2].orientation, Orientation::Landscape);
    EXPECT_EQ(Lines(TextDump(doc, 3, 3))[3], "row 0");
    EXPECT_EQ(TextDump(set.Prepare(), 1, 3), TextDump(doc, 1, 3)); // the list starts afresh
}

TEST(Layout, AlignedLabelsKeepTheirEdgeAndMemosStretchTheBand) {
    Report report;
    report.page.left = 15;
    int n = 0;
    report.needData = [&](Report&) { return n++ == 0; };
    Label& amount = AddText(report.Detail(), "1,234,567", 130);
    amount.width = 40;
    amount.alignment = Align::Right;
    amount.font.family = "Arial Narrow";
    Label& fixed = AddText(report.Detail(), "12", 100);
    fixed.width = 20;
    fixed.autoSize = false;
    fixed.alignment = Align::Right;
    Label& number = AddText(report.Detail(), "12", 80);
    number.autoSize = false;
    number.height = 10;
    number.verticalAlignment = VAlign::Center;
    Label& wrapped = AddText(report.Detail(), "가나다라 마바사아", 60, 0);
    wrapped.autoSize = false;
    wrapped.wordWrap = true;
    wrapped.width = 13;
    Memo& memo = report.Detail().AddMemo();
    memo.left = 0;
    memo.top = 2;
    memo.width = 30;
    memo.height = 5;
    memo.autoStretch = true;
    memo.SetText("가나다라 마바사아 자차카타 파하 가나다라 마바사아\n둘째 줄");
    report.Detail().height = 10;
    report.Summary().height = 5;
    AddText(report.Summary(), "끝", 0);
    const Document doc = report.Prepare();
    const auto& items = doc.pages[0].items;
    const auto& a = std::get<TextItem>(items[0]);
    EXPECT_NEAR(a.rect.Right(), 15 + 130 + 40, 1e-9);
    EXPECT_LT(a.rect.width, 40);
    const auto& f = std::get<TextItem>(items[1]);
    EXPECT_NEAR(f.rect.left, 115, 1e-9);
    EXPECT_NEAR(f.rect.width, 20, 1e-9);
    std::vector<const TextItem*> memoLines;
    for (std::size_t i = 2; i < items.size(); ++i)
        memoLines.push_back(&std::get<TextItem>(items[i]));
    ASSERT_GE(memoLines.size(), 5u); // wrapped lines, the last is "끝"
    const TextItem& end = *memoLines.back();
    memoLines.pop_back();
    for (const TextItem* line : memoLines) EXPECT_LE(TextWidth(line->font, line->text), 30.0);
    EXPECT_EQ(memoLines.back()->text, "둘째 줄");
    // A word wider than the memo is cut between characters, nothing lost.
    const std::string word(5000, 'W');
    std::string joined;
    for (const auto& line : WrapLines({word}, Font{}, 30)) {
        EXPECT_LE(TextWidth(Font{}, line), 30.0);
        joined += line;
    }
    EXPECT_EQ(joined, word);
    // Leading blanks indent every line of their paragraph, a word cut or not.
    for (const std::string& rest : {std::string("가나다 라마바 사아자 차카타 파하"), word}) {
        joined.clear();
        const auto lines = WrapLines({"    " + rest}, Font{}, 30);
        ASSERT_GT(lines.size(), 1u);
        for (const auto& line : lines) {
            EXPECT_LE(TextWidth(Font{}, line), 30.0);
            ASSERT_EQ(line.rfind("    ", 0), 0u) << line;
            joined += line.substr(4) + (rest == word ? "" : " ");
        }
        EXPECT_EQ(rest == word ? joined : joined.substr(0, joined.size() - 1), rest);
    }
    // The band grew to hold the memo, so the summary starts below its last line.
    EXPECT_GE(end.rect.top, memoLines.back()->rect.Bottom() - 1e-9);
}

// Bytes of the UTF-8 character that starts at `at`.
std::size_t CharLength(const std::string& text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    return c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
}

std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Wrapped lines, measured whole: each fits, each is as full as it can be (the blank and word
// that follow, or the next character of a word cut between characters, would not fit), nothing
// is lost, and a blank at the end of a full line hangs there instead of making a line of its
// own.
TEST(Layout, WrappedLinesAreFullAndBlanksAtTheirEndHang) {
    const Font font{};
    const double width = 30;
    std::vector<std::string> texts{
        "AVAWAY To Ty. LTAV 'quoted' 가나다 라마바사 1,234,567.89 WAVE fifty ffi AT&T Yo",
        "  두 칸 들여 쓴 문단이 여러 줄로 이어지는 경우의 공종명과 규격 ", "끝에 빈칸이 둘  ",
        "가  나  다  라  마  바  사  아  자  차  카  타  파  하"};
    for (int n = 1; n <= 40; ++n) {
        texts.push_back(Repeat("가", n) + " ");
        texts.push_back(Repeat("H", n) + " ");
        texts.push_back(Repeat("가나 ", n));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto lines = WrapLines({text}, font, width);
        // Later lines repeat the paragraph's indent.
        const std::string indent(text.find_first_not_of(' '), ' ');
        std::size_t pos = 0; // where the line starts in the text
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            ASSERT_FALSE(line.find_first_not_of(' ') == std::string::npos) << i;
            EXPECT_LE(TextWidth(font, line), width + 1e-9) << line;
            const std::string prefix = i > 0 ? indent : "";
            ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
            ASSERT_EQ(text.compare(pos, line.size() - prefix.size(), line, prefix.size()), 0)
                << line;
            const std::size_t start = pos;
            pos += line.size() - prefix.size();
            if (i + 1 == lines.size()) break;
            std::size_t more; // the end of what the next line would have had to take
            if (text[pos] == ' ') {
                const std::size_t word = text.find_first_not_of(' ', pos);
                more = std::min(text.find(' ', word), text.size());
                pos = word;
            } else {
                more = pos + CharLength(text, pos);
            }
            EXPECT_GT(TextWidth(font, prefix + text.substr(start, more - start)), width) << line;
        }
        EXPECT_EQ(text.find_first_not_of(' ', pos), std::string::npos);
    }
}

// A footer whose text runs far past the page prints what the page can show, every page alike:
// the start of its text, whole characters, at least as wide as the page.
TEST(Layout, LineLongerThanThePagePrintsWhatThePageShows) {
    const std::string name = Repeat("공사명 가나 ", 4000);
    ListReport list(60);
    AddText(list.report.PageFooter(), name, 0, 5);
    const Document doc = list.report.Prepare();
    ASSERT_GE(doc.PageCount(), 2);
    for (const tw::report::Page& page : doc.pages) {
        const TextItem* footer = nullptr;
        for (const Item& item : page.items)
            if (const auto* t = std::get_if<TextItem>(&item); t && t->text.rfind("공사명", 0) == 0)
                footer = t;
        ASSERT_NE(footer, nullptr);
        EXPECT_LT(footer->text.size(), name.size());
        EXPECT_EQ(name.compare(0, footer->text.size(), footer->text), 0);
        EXPECT_EQ(QString::fromStdString(footer->text).toStdString(), footer->text);
        EXPECT_GE(TextWidth(footer->font, footer->text), page.width);
    }
}

TEST(Pagination, BandTallerThanAPageContinuesOnTheNextPages) {
    ListReport list(2);
    list.report.Detail().frame.All(true);
    Memo& memo = list.report.Detail().AddMemo();
    memo.top = 5;
    memo.width = 100;
    memo.autoStretch = true;
    std::string text;
    for (int i = 1; i <= 150; ++i) text += "사유 " + std::to_string(i) + "\n";
    text.pop_back();
    memo.SetText(text);
    const Document doc = list.report.Prepare();
    ASSERT_GE(doc.PageCount(), 3);
    std::vector<std::string> reasons;
    for (int n = 1; n <= doc.PageCount(); ++n) {
        const auto lines = Lines(Page(doc, n));
        EXPECT_EQ(lines[1], "머리글");
        EXPECT_EQ(lines.back(), "of " + std::to_string(doc.PageCount()));
        for (const auto& line : lines)
            if (line.rfind("사유 ", 0) == 0) reasons.push_back(line);
        // Nothing runs into the footer or off the page.
        for (const Item& item : doc.pages[std::size_t(n - 1)].items)
            if (const auto* t = std::get_if<TextItem>(&item); t && t->text.rfind("사유", 0) == 0) {
                EXPECT_LE(t->rect.Bottom(), 297 - 10 - 10 + 1e-6);
            }
    }
    ASSERT_EQ(reasons.size(), 300u); // both rows, every line once, in order
    for (int i = 0; i < 150; ++i) {
        EXPECT_EQ(reasons[std::size_t(i)], "사유 " + std::to_string(i + 1));
        EXPECT_EQ(reasons[std::size_t(i + 150)], "사유 " + std::to_string(i + 1));
    }
}

TEST(Layout, ImagesFitTheirBoxAndBadBytesPrintNothing) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    Report report;
    report.font.family = "굴림체";
    int n = 0;
    report.needData = [&](Report&) { return n++ == 0; };
    Image& good = report.Detail().AddImage();
    good.left = 10;
    good.width = 100;
    good.height = 100;
    good.SetBytes(png.toStdString());
    Image& bad = report.Detail().AddImage();
    bad.width = bad.height = 50;
    bad.SetBytes(std::string("\xFF\xD8\xFF\xE0 broken", 11));
    EXPECT_FALSE(bad.Valid());
    EXPECT_EQ(AddText(report.Detail(), "그림", 0).font.family, "굴림체");
    const Document doc = report.Prepare();
    ASSERT_EQ(doc.pages[0].items.size(), 2u);
    const auto& image = std::get<ImageItem>(doc.pages[0].items[0]);
    EXPECT_NEAR(image.rect.width, 100, 1e-9);
    EXPECT_NEAR(image.rect.height, 50, 1e-9);
    EXPECT_NEAR(image.rect.top, report.page.top + 25, 1e-9); // centred in its box
}

TEST(Fonts, ReportFamiliesMapToInstalledFontsWithHangul) {
    EXPECT_TRUE(MissingReportFonts().empty());
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("굴림체"))).family(),
              QStringLiteral("NanumGothicCoding"));
}

// A Korean desktop files the Nanum fonts under their Korean names; the report families must
// still find their stand-ins (ctest runs this once more under LANG=ko_KR.UTF-8).
TEST(FontsInAnyLanguage, StandInsWithHangulAreFoundUnderEitherName) {
    if (qEnvironmentVariable("LANG").startsWith(QStringLiteral("ko"))) {
        ASSERT_EQ(QLocale::system().language(), QLocale::Korean);
    }
    EXPECT_EQ(MissingReportFonts(), std::vector<std::string>{});
    const QString drawn = QFontInfo(QFont(QStringLiteral("굴림체"))).family();
    EXPECT_TRUE(drawn == QStringLiteral("NanumGothicCoding") ||
                drawn == QStringLiteral("나눔고딕코딩"))
        << drawn.toStdString();
}

// UTF-8 texts are measured without a QString where they can be: the width must be the one the
// QString of the same text gets. (Bytes that are no UTF-8 make Qt look for a fallback font, which
// the leak checker holds against fontconfig.)
TEST(Fonts, TextsInUtf8MeasureAsTheirQStrings) {
    const std::string cases[] = {
        "AVAWAY To Ty. 1,234,567.89",  // ASCII pairs with kerning
        "철근콘크리트 공사 가나다",    // Hangul syllables
        "fifty ffi",                   // ligatures: shaped as a whole
        "(주) 「괄호」 ~!@#$%^&*_+=|", // marks and punctuation
        "",
    };
    for (const Font& font : {Font{}, Font{"굴림체", 8}})
        for (const std::string& text : cases) {
            SCOPED_TRACE(font.family + ": " + text);
            const FontMetrics& m = MetricsOf(font);
            EXPECT_EQ(m.Width(std::string_view(text)),
                      m.Width(QString::fromUtf8(text.data(), qsizetype(text.size()))));
        }
}

// A family is its name however the name was made: fonts named alike are the same font, with the
// same metrics.
TEST(Fonts, FamiliesNamedAlikeAreTheSame) {
    const std::string made = std::string("굴") + "림체";
    const Font fromText{made, 8};
    const Font fromLiteral{"굴림체", 8};
    EXPECT_EQ(fromText, fromLiteral);
    EXPECT_EQ(fromText.family.Name(), "굴림체");
    EXPECT_EQ(&MetricsOf(fromText), &MetricsOf(fromLiteral));
    EXPECT_FALSE((Font{"굴림", 8} == fromLiteral));
    EXPECT_FALSE(FontFamily(made.substr(0, 3)) == fromLiteral.family); // a prefix is another name
}

// A label measured for its height and then changed before it prints (a row's caption, its
// width, its font) prints lines for what it is when it prints.
TEST(Layout, LabelPrintsItsLinesAsTheyAreWhenItPrints) {
    Report report;
    report.Detail().height = 30;
    Label& label = AddText(report.Detail(), Repeat("가나다 ", 12), 0);
    label.autoSize = false;
    label.wordWrap = true;
    label.width = 20;
    int row = 0;
    report.needData = [&](Report&) { return row < 4; };
    report.Detail().beforePrint = [&](Band&, bool&) {
        label.caption = Repeat("가나다 ", 12);
        label.width = 20;
        label.font = Font{};
        (void)label.TextHeight(); // measured as it is now, then changed
        if (row == 1) label.caption = "짧은 말";
        if (row == 2) label.width = 60;
        if (row == 3) label.font.size = 14;
    };
    report.Detail().afterPrint = [&](Band&, bool) { ++row; };
    const Document doc = report.Prepare();
    ASSERT_EQ(doc.PageCount(), 1);
    std::vector<std::vector<std::string>> rows(4); // the texts of each row's band
    for (const Item& item : doc.pages[0].items)
        if (const auto* t = std::get_if<TextItem>(&item)) {
            const auto at = std::size_t((t->rect.top - report.page.top) / 30);
            rows[std::min<std::size_t>(at, 3)].push_back(t->text);
        }
    Font big{};
    big.size = 14;
    EXPECT_EQ(rows[0], WrapLines({Repeat("가나다 ", 12)}, Font{}, 20));
    EXPECT_EQ(rows[1], std::vector<std::string>{"짧은 말"});
    EXPECT_EQ(rows[2], WrapLines({Repeat("가나다 ", 12)}, Font{}, 60));
    EXPECT_EQ(rows[3], WrapLines({Repeat("가나다 ", 12)}, big, 20));
    EXPECT_NE(rows[0], rows[2]);
    EXPECT_NE(rows[0], rows[3]);
}

// The rules of consecutive rows that go on with one another become one rule on the page: a
// column rule over the rows, the dotted cells of a row one dotted line. Not across something
// opaque, and never across pages.
TEST(Layout, RulesThatGoOnWithOneAnotherAreOneRule) {
    ListReport list(60);
    Band& detail = list.report.Detail();
    Shape& shade = detail.AddShape(); // on one row only, under the rules of the rows after it
    shade.left = 100;
    shade.width = 10;
    shade.height = 5;
    shade.fill = 0xDDDDDD;
    const auto rule = [&](ShapeKind kind, double left, double top, double width, double height,
                          PenStyle style) {
        Shape& s = detail.AddShape();
        s.shape = kind;
        s.left = left;
        s.top = top;
        s.width = width;
        s.height = height;
        s.penStyle = style;
    };
    rule(ShapeKind::VerticalLine, 30, 0, 0, 5, PenStyle::Solid);
    for (const auto& [left, width] : {std::pair{0.0, 20.0}, {20.0, 7.3}, {27.3, 22.7}})
        rule(ShapeKind::HorizontalLine, left, 2.5, width, 0, PenStyle::Dot);
    rule(ShapeKind::HorizontalLine, 50, 2.5, 10, 0, PenStyle::Dash); // another pen
    rule(ShapeKind::HorizontalLine, 61, 2.5, 10, 0, PenStyle::Dash); // apart from it
    const auto before = detail.beforePrint;
    detail.beforePrint = [&](Band& band, bool& print) {
        before(band, print);
        shade.enabled = list.current == 20;
    };
    const Document doc = list.report.Prepare();
    ASSERT_EQ(doc.PageCount(), 2);
    const double left = list.report.page.left;
    for (int p = 0; p < 2; ++p) {
        std::vector<std::pair<double, double>> columns;
        int dotted = 0, dashed = 0, rows = 0;
        double top = 0;
        for (const Item& item : doc.pages[std::size_t(p)].items) {
            if (const auto* t = std::get_if<TextItem>(&item); t && t->text.starts_with("row ")) {
                if (rows++ == 0) top = t->rect.top - 1;
            }
            const auto* l = std::get_if<LineItem>(&item);
            if (l == nullptr) continue;
            if (l->x1 == left + 30 && l->x2 == left + 30) columns.emplace_back(l->y1, l->y2);
            if (l->style == PenStyle::Dot) {
                ++dotted;
                EXPECT_DOUBLE_EQ(l->x1, left);
                EXPECT_NEAR(l->x2, left + 50, 1e-9);
            }
            dashed += l->style == PenStyle::Dash;
        }
        EXPECT_EQ(dotted, rows) << "page " << p + 1;
        EXPECT_EQ(dashed, 2 * rows);
        // Page 1: rows 0-19, then the shaded row 20 and the rows after it; page 2: all its rows.
        const std::vector<std::pair<double, double>> expected =
            p == 0 ? std::vector<std::pair<double, double>>{{top, top + 20 * 5},
                                                            {top + 20 * 5, top + rows * 5}}
                   : std::vector<std::pair<double, double>>{{top, top + rows * 5}};
        ASSERT_EQ(columns.size(), expected.size()) << "page " << p + 1;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_NEAR(columns[i].first, expected[i].first, 1e-9);
            EXPECT_NEAR(columns[i].second, expected[i].second, 1e-9);
        }
    }
}

// A label that does not wrap prints each line of its caption as it is, line breaks never in a
// printed text; a page-number label its caption and the page's number.
TEST(Layout, LabelPrintsTheLinesOfItsCaption) {
    const struct {
        std::string caption;
        SystemData data;
        std::vector<std::string> printed;
    } cases[] = {
        {"한 줄", SystemData::None, {"한 줄"}},
        {"첫째\r\n둘째", SystemData::None, {"첫째", "둘째"}},
        {"끝\r", SystemData::None, {"끝"}},
        {"\n아래", SystemData::None, {"아래"}},
        {"Page : ", SystemData::PageNumber, {"Page : 1"}},
    };
    for (const auto& c : cases) {
        Report report;
        int n = 0;
        report.needData = [&](Report&) { return n++ == 0; };
        AddText(report.Detail(), c.caption, 0).data = c.data;
        const Document doc = report.Prepare();
        std::vector<std::string> printed;
        for (const Item& item : doc.pages.at(0).items)
            if (const auto* t = std::get_if<TextItem>(&item)) printed.push_back(t->text);
        EXPECT_EQ(printed, c.printed) << c.caption;
    }
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

TEST(Pdf, TextIsExtractableWithBlanksAndKorean) {
    ListReport list(60);
    list.report.PageHeader().Elements()[0]->enabled = false;
    AddText(list.report.PageHeader(), "공사 원가 계산서 (입찰자용)", 0, 1).font.underline = true;
    Label& amount = AddText(list.report.Summary(), "12,345,678", 100);
    amount.width = 50;
    amount.alignment = Align::Right;
    amount.font.family = "Arial Narrow";
    const Document doc = list.report.Prepare();
    QTemporaryDir dir;
    const std::string pdf = dir.filePath(QStringLiteral("list.pdf")).toStdString();
    EXPECT_EQ(WritePdf(doc, pdf, 2, 99), 1);
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("공사 원가 계산서 (입찰자용)"), std::string::npos) << text;
    EXPECT_NE(text.find("공종명 규격"), std::string::npos);
    EXPECT_NE(text.find("row 59"), std::string::npos);
    EXPECT_NE(text.find("12,345,678"), std::string::npos);
    EXPECT_EQ(text.find("row 0\n"), std::string::npos); // page 1 is outside the range
    EXPECT_EQ(text.find('\x01'), std::string::npos);
    EXPECT_EQ(WritePdf(doc, dir.filePath(QStringLiteral("none.pdf")).toStdString(), 3, 2), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}

// Rules that continue one another with the same pen are drawn as one line: the page must look
// as if that one line had been drawn, a patterned pen running its pattern on across the cells.
// Rules of other pens, or that do not meet, stay apart. A white speck in a corner makes a page
// that draws every item on its own, to compare with.
TEST(Painting, RulesThatContinueEachOtherAreDrawnAsOneLine) {
    const auto page = [] {
        report::Page p;
        p.orientation = Orientation::Landscape;
        p.width = 297;
        p.height = 210;
        return p;
    };
    report::Page joined = page(), expected = page();
    const auto rule = [](report::Page& p, double x1, double y1, double x2, double y2,
                         double width, PenStyle style) {
        p.items.emplace_back(LineItem{x1, y1, x2, y2, width, style});
    };
    const auto both = [&](double x1, double y1, double x2, double y2, double width,
                          PenStyle style) {
        rule(joined, x1, y1, x2, y2, width, style);
        rule(expected, x1, y1, x2, y2, width, style);
    };
    for (int row = 0; row < 4; ++row) {
        const double y = 20 + 9.7 * row;
        // Dotted cells of a row, of no whole number of repeats of a 0.45 mm dot among them.
        for (const auto& [from, to] :
             {std::pair{39.0, 84.0}, {84.0, 108.0}, {108.0, 117.0}, {117.0, 133.0}, {133.0, 152.0}})
            rule(joined, from, y, to, y, 0.15, PenStyle::Dot);
        rule(expected, 39, y, 152, y, 0.15, PenStyle::Dot);
        // Meeting, but of other pens; and a rule that stops short of the next.
        both(10, y + 4.85, 28, y + 4.85, 0.15, PenStyle::Dot);
        both(28, y + 4.85, 39, y + 4.85, 0.15, PenStyle::Dash);
        both(39, y + 4.85, 287, y + 4.85, 0.15, PenStyle::Solid);
        both(152.5, y, 170, y, 0.15, PenStyle::Dot);
        for (const double x : {10.0, 28.0, 39.0, 287.0})
            both(x, y - 4, x, y + 4, 0.2, PenStyle::Solid);
        // Halves of a row's height, meeting the next row's.
        rule(joined, 200, y - 4.85, 200, y, 0.3, PenStyle::DashDot);
        rule(joined, 200, y, 200, y + 4.85, 0.3, PenStyle::DashDot);
    }
    rule(expected, 200, 20 - 4.85, 200, 20 + 9.7 * 3 + 4.85, 0.3, PenStyle::DashDot);
    report::Page alone = joined;
    for (report::Page* p : {&alone, &expected})
        p->items.emplace_back(RectItem{{0, 0, 0.5, 0.5}, 0, PenStyle::Solid, true, 0xFFFFFF});

    const auto render = [](const report::Page& page) {
        const double pixelsPerMm = 600 / 25.4;
        QImage image(int(page.width * pixelsPerMm), int(page.height * pixelsPerMm),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintPage(painter, page, pixelsPerMm);
        return image;
    };
    const QImage a = render(joined);
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(a == render(expected));
    EXPECT_FALSE(a == render(alone)); // the dots of the cells do shift
}

} // namespace
} // namespace tw::report

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tw::report::EnsureGui();
    return RUN_ALL_TESTS();
}
