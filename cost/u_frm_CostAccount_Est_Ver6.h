// The cost statement form: reads the bid database, arranges the statement lines in statement
// order with their labels, formula texts and rate texts, and corrects lines of one won where
// the VAT line was rounded differently. The user never sees it; reports read its grid.
#pragma once

#include "job/u_Global.h"
#include "cost/TCostStatementGrid.h"
#include "bid/u_dm_main.h"

#include <string>

namespace tw::ui {
class Ui;
}

namespace tw::cost {

// What the cost statement job hands the form besides the settings: the part code, the part-kind
// selector where the organisation chooses parts by kind, the output the job asks for
// ("ExcelExport" for the workbook) and the organisation code text.
struct TCostStatementArgs {
    std::string sPartCd;
    std::string sPartKind;
    std::string sOutput;
    std::string sOrgCode;
};

// Which statement layout a bid gets.
// OwnLayout: the layout of its own of the organisation whose profile says so (adjusted rates,
// original formulas, surveyed amounts).
enum class TCostLayout { Standard, JudgeWayType1, OwnLayout };

class Tfrm_CostAccount_Est_Ver6 {
public:
    Tfrm_CostAccount_Est_Ver6(bid::Tdm_main& dm, const TGlobal& global, TCostStatementArgs args);

    // Creation and activation as the window would raise them; an error in either is shown in
    // an error box and leaves the statement as far as it was filled.
    void Show(ui::Ui& ui);

    void FormCreate();
    void FormActivate();

    // Builds the statement of the bid's layout into the grid.
    void BuildStatement();
    // Adds c (+1 or -1) to the base-code-5 lines from the first position-7 line on, in the grid
    // and in Bid_Detail, and to the contract total lines in the grid.
    void OneWonCorrection(int c);

    TCostLayout Layout() const;

    std::string sCaption = "원가 계산";
    int Width = 0, Height = 0, Left = 0, Top = 0;

    TCostStatementGrid advcg_CostAccount_Tot;

    // Values read at creation.
    std::string sBidName;
    std::string sCoRegText;
    std::string sCoName;
    double dConDay = 0;      // construction period, 0 before file version 50000
    double dSectionCost = 0; // in units of one hundred million

private:
    std::string FormulaText(const std::string& t, const std::string& rate, const std::string& kind,
                            const std::string& addCost) const;
    std::string RateText(const std::string& t, const std::string& rate,
                         const std::string& dRate) const;
    double ReadVatAmount(bool withReviewTrade);
    db::TSqlDatabase& Db();

    bid::Tdm_main& dm_;
    const TGlobal& global_;
    TCostStatementArgs args_;
};

// The statement query of a layout for the organisation (its parameters: :BP_Cd, and :Sel for
// the statement of its own layout).
std::string CostStatementSql(TCostLayout layout, const TOrgProfile& org);

// Text to number the way the statement reads database texts: blanks around the number are
// allowed, anything else that is not a number raises.
double StrToFloat(const std::string& text);

} // namespace tw::cost
