// The report forms of the bid detail statement: one table of columns per form (title, width,
// alignment and font of each column), laid out on landscape A4, and the report that prints the
// rows of one part with them.
#pragma once

#include "reports/detail/BidDetailRows.h"
#include "reports/engine/Form.h"

#include <string>
#include <vector>

namespace tw::reports {
class TNumberWidths;
}

namespace tw::reports::detail {

enum class TBidDetailForm {
    LME2,         // change statement
    LME2PPSORI,   // change, without the review column
    LME_EWPORI,   // change, labour and material+expenses
    LMEKRKWHPORI, // change, without the review column
    General,      // current statement, no code column
    A1or1,        // current, code and review columns
    ORIA1or1,     // current, code column
    A2orori2,     // current, code "표준공사" and review columns
    EWP,          // current, material+expenses and labour
    A2orori2_LT   // current, labour rate and labour
};

// What a column shows.
enum class TCol {
    Section,
    Num,
    Name,
    Size,
    Unit,
    Qty,
    Material,
    Labour,
    Expense,
    MatExp,
    LabourRate,
    Total,
    Code,
    Review,
    Reason, // why the quantity changed (change statements over the reasons)
    Remark
};

// A column: what it shows, and its title (a line break separates the lines of a title),
// width (0 for the remark, which takes what is left), alignment and font.
struct TColumn {
    TCol col;
    report::ColumnDef def;
};

struct TFormDef {
    TBidDetailForm form;
    const char* className;
    bool change;       // two lines per row
    bool standardCode; // the code title is the unit-price standard label
    double zoom;       // design zoom
    std::vector<TColumn> columns;
};

// The statements' fonts, for texts and for numbers.
report::Font TextFont();
report::Font NumberFont();

const TFormDef& FormDef(TBidDetailForm form);
bool IsChangeForm(TBidDetailForm form);

// What the forms print besides the rows.
struct TBidDetailHeader {
    std::string title;    // centred over every page; empty: none (the part name is the title)
    std::string partName; // top left of every page
    std::string bidName;  // footer: bid name ( construction code )
    std::string constCd;
    std::string coName; // footer, right-aligned
    bool stdMarketPrice = false;
    std::string refPriceName; // the standard label when the flag is set
    int judgeWay = 0;
    std::string orderOrgId;
    std::string bidKind;
    // The review trade shows whatever the judge way and ordering organisation (the change
    // statements of other families).
    bool reviewAlways = false;
};

// The remark of a change row: memo and second memo without a leading separator.
std::string ChangeRemark(const TChangeRow& row);
// The remark of a current row: the kind's name and the stored memo.
std::string CurrentRemark(const TCurrentRow& row);

// A report form holding its rows. Exactly one of the row lists is used, by the form's kind.
class TBidDetailReport {
public:
    TBidDetailReport(TBidDetailForm form, TBidDetailHeader header, std::vector<TCurrentRow> current,
                     std::vector<TChangeRow> change);
    // A change statement laid out by a column table of another family (which outlives the
    // report).
    TBidDetailReport(const TFormDef& def, TBidDetailHeader header, std::vector<TChangeRow> change);
    TBidDetailReport(const TBidDetailReport&) = delete;
    TBidDetailReport& operator=(const TBidDetailReport&) = delete;

    report::Report& Report() { return report_; }
    TBidDetailForm Form() const { return form_; }

private:
    void Build();
    void BuildHeader(const report::ColumnPlaces& places);
    void BuildDetail(const report::ColumnPlaces& places);
    void FillChange(const TChangeRow& row);
    void FillCurrent(const TCurrentRow& row);
    std::size_t RowCount() const;
    std::vector<report::ColumnDef> Columns() const;

    TBidDetailForm form_;
    const TFormDef& def_;
    TBidDetailHeader header_;
    std::vector<TCurrentRow> current_;
    std::vector<TChangeRow> change_;
    std::size_t row_ = 0;
    report::Report report_;

    // Labels filled per row, by column: span labels cover the row (or one half of a change
    // row), line labels one line of text each.
    struct TColumnCells {
        TCol col;
        report::Label* whole = nullptr;     // the whole row
        report::Label* half[2] = {};        // upper and lower half of a change row
        report::Label* line[4] = {};        // price and amount of each half
        report::Label* titleLabels[3] = {}; // column titles (review and code columns)
        report::Font font = {};             // the column's font (numbers shrink to fit)
        // The number widths of that font, once they are first needed.
        const TNumberWidths* widths = nullptr;
    };
    std::vector<TColumnCells> cells_;
    static void ShowReview(TColumnCells& c, const std::string& review);
    report::Label* pageTitle_ = nullptr;
    report::Label* formTitle_ = nullptr;
    report::Label* constInfo_ = nullptr;
    report::Label* coName_ = nullptr;
    report::Label* stdLabel_ = nullptr; // RStdLbl
    // The A1or1 form widens the remark over the review column for some bid kinds.
    report::Label* remarkTitle_ = nullptr;
    std::vector<report::Element*> reviewElements_;
    double reviewLeft_ = 0;
    double remarkLeft_ = 0;
    double remarkWidth_ = 0;
    // A name runs on over an empty 규격 cell beside it.
    double nameWidth_ = 0;
    double nameWideWidth_ = 0;
    // The rules of the detail band, moved when a row grows.
    std::vector<report::Shape*> columnRules_;
    std::vector<report::Shape*> dottedRules_;
    report::Shape* bottomRule_ = nullptr;
    void SpreadNames();
    void FitNumbers();
    void SizeRow();
};

} // namespace tw::reports::detail
