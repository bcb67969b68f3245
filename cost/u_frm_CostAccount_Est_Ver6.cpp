/*
 * Fills the cost statement grid for one bid part and keeps its VAT amount in line with the
 * database. Show runs FormCreate and then FormActivate, each guarded so that an exception is
 * reported in a message box and the next step still runs. FormCreate reads the bid header values
 * that the formula texts use: contract period, names, registration number and section cost.
 * FormActivate reads the stored VAT amount, builds the statement, and reads the amount again. When
 * the two readings differ by exactly one won, it pushes that difference into the grid lines from
 * position 7 on and into the database. FormulaText and RateText turn each line's base code and
 * rate into display texts, following the layout that Layout picks.
 */
#include "cost/u_frm_CostAccount_Est_Ver6.h"

#include "base/u_SysLib.h"
#include "platform/ui.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

namespace tw::cost {

namespace {

// The number a text holds, or nothing: no failure for a text that holds none.
std::optional<double> NumberIn(const std::string& text) {
    // Only spaces and tabs are trimmed, so a blank text holds no number.
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::nullopt;
    const std::size_t end = text.find_last_not_of(" \t");
    const std::string core = text.substr(begin, end - begin + 1);
    // The character filter lets no letters other than e and E through, so forms such as "0x10",
    // "inf" or "nan" are turned away before strtod sees them.
    if (core.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    errno = 0;
    char* stop = nullptr;
    const double value = std::strtod(core.c_str(), &stop);
    // The whole core must be consumed: "1-2" passes the filter, but strtod stops at the "-", so it
    // is rejected here. A range error is rejected as well.
    if (stop != core.c_str() + core.size() || errno != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double Round4(double value) {
    // Rounds to four decimals; for example 0.123456 becomes 1234.56, then 1235, then 0.1235.
    return std::round(value * 10000.0) / 10000.0;
}

bool ZeroBid(const std::string& bidKind) {
    return bidKind == "0" || bidKind == "A0";
}

// Amount text of the grid: thousands separators, whole numbers without decimals.
std::string AmountText(double value) {
    const std::string text = FormatAmountText(FloatToStrGeneral(value));
    // An empty formatted text shows as "0".
    return text.empty() ? "0" : text;
}

} // namespace

// Unlike NumberIn, a text with no number throws, so one bad amount, target or add-cost text stops
// the whole build, and Show reports the error.
double StrToFloat(const std::string& text) {
    if (const std::optional<double> value = NumberIn(text)) return *value;
    throw std::invalid_argument("'" + text + "' is not a valid floating point value");
}

Tfrm_CostAccount_Est_Ver6::Tfrm_CostAccount_Est_Ver6(bid::Tdm_main& dm, const TGlobal& global,
                                                     TCostStatementArgs args)
    : dm_(dm), global_(global), args_(std::move(args)) {}

void Tfrm_CostAccount_Est_Ver6::Show(ui::Ui& ui) {
    // As a window's events: an error ends the one handler and is shown; the job goes on.
    for (auto step :
         {&Tfrm_CostAccount_Est_Ver6::FormCreate, &Tfrm_CostAccount_Est_Ver6::FormActivate}) {
        try {
            (this->*step)();
        } catch (const std::exception& e) {
            ui.Message("Tabwell", e.what(), ui::Icon::Error, ui::Buttons::Ok);
        }
    }
}

void Tfrm_CostAccount_Est_Ver6::FormCreate() {
    // Shown, so that it activates, but out of sight.
    Width = Height = 0;
    Left = Top = -2000;
    const auto info = dm_.QueryBidInfo();
    // Without a bid info row, the period, names, registration text and section cost keep their
    // earlier values.
    if (info->RowTotal() == 0) return;
    // A version or period that is not a number counts as 0 rather than stopping the statement.
    if (TextToAmount(info->TextByName("BI_FileVer")) >= 50000)
        dConDay = TextToAmount(info->TextByName("BI_ConDay"));
    sBidName = info->TextByName("BI_BidName");
    sCoName = info->TextByName("BI_CoName");
    const std::string& reg = global_.sCoRegNo;
    auto part = [&](std::size_t from, std::size_t count) {
        return from < reg.size() ? reg.substr(from, count) : std::string();
    };
    // A number such as "1234567890" gives "123 - 45 - 67890"; a shorter one such as "12345" gives
    // "123 - 45 - ", because pieces past the end are empty.
    sCoRegText = part(0, 3) + " - " + part(3, 2) + " - " + part(5, 5);
    // Scaled so that the deduction text shows the cost in units of 100,000,000; for example
    // 250000000 becomes 2.5.
    dSectionCost = TextToAmount(info->TextByName("BI_SECTIONCOST")) / 100000000.0;
}

db::TSqlDatabase& Tfrm_CostAccount_Est_Ver6::Db() {
    if (!dm_.dbMain) throw db::ESqlException("Database is not open");
    return *dm_.dbMain;
}

TCostLayout Tfrm_CostAccount_Est_Ver6::Layout() const {
    const TOrgProfile org = global_.Profile();
    // The own layout is checked first, so it wins even when the direct-cost profile and judge way
    // 1 also apply.
    if (org.CostStatementOwnLayout()) return TCostLayout::OwnLayout;
    if (org.CostStatementOnDirectCost() && global_.iJudgeWayType == 1)
        return TCostLayout::JudgeWayType1;
    return TCostLayout::Standard;
}

double Tfrm_CostAccount_Est_Ver6::ReadVatAmount(bool withReviewTrade) {
    db::TSqlDatabase& db = Db();
    db.AddTextParam(":BP_Cd", args_.sPartCd);
    // Only the first matching VAT line is read. The review-trade filter narrows the lines to those
    // with BD_EstimateGJ 'H'.
    const auto table = db.OpenResult(
        std::string("SELECT BD_TCost FROM Bid_Detail WHERE BP_Cd = :BP_Cd AND BD_Kind = '6' "
                    "AND BD_SumPQty = 5") +
        (withReviewTrade ? " AND BD_EstimateGJ = 'H'" : "") + " LIMIT 1");
    // NaN means no VAT line was found, which is kept apart from an empty amount, read as 0.
    if (table->RowTotal() == 0) return std::nan("");
    const std::string text = table->TextByName("BD_TCost");
    return text.empty() ? 0.0 : StrToFloat(text);
}

void Tfrm_CostAccount_Est_Ver6::FormActivate() {
    const bool vatOnly = global_.sBidKind == "1" || global_.sBidKind == "A1";
    // For bid kinds 1 and A1 the first reading is limited to review-trade lines; the reading after
    // the build never is.
    double before = ReadVatAmount(vatOnly);
    if (std::isnan(before)) before = 0;
    // Each build resets all data rows, so the second build replaces the rows of the first.
    BuildStatement();
    BuildStatement();
    const double after = ReadVatAmount(false);
    // Without a VAT line after the build, the grid stays as built.
    if (std::isnan(after)) return;
    // Comparing in ten-thousandths avoids exact float equality. For example, before 1000001 and
    // after 1000000 give b = a + 10000, so every line gets +1; any other difference is left alone.
    const long long b = std::llround(before * 10000.0);
    const long long a = std::llround(after * 10000.0);
    if (b == a + 10000)
        OneWonCorrection(+1);
    else if (b == a - 10000)
        OneWonCorrection(-1);
}

void Tfrm_CostAccount_Est_Ver6::BuildStatement() {
    const TCostLayout layout = Layout();
    db::TSqlDatabase& db = Db();
    // The part code is a value: a code that is not a number finds no lines instead of failing.
    db.AddTextParam(":BP_Cd", args_.sPartCd);
    db.AddTextParam(":Sel", args_.sPartKind);
    // Both parameters are bound before the query opens. CostStatementSql picks the query text by
    // layout and profile.
    const auto rows = db.OpenResult(CostStatementSql(layout, global_.Profile()));

    TCostStatementGrid& g = advcg_CostAccount_Tot;
    // Data rows start at 1 because row 0 holds the headings.
    g.ResetDataRows(rows->RowTotal());
    const bool ownLayout = layout == TCostLayout::OwnLayout;
    int r = 1;
    for (rows->Rewind(); !rows->AtEnd(); rows->StepForward(), ++r) {
        std::string amount = rows->TextByName("TCOST");
        if (amount.empty()) amount = "0";
        std::string target = rows->TextByName("TGT");
        // Flooring turns "3.0" into "3", so the exact string matches in FormulaText and RateText
        // find the code. A non-number throws.
        if (!target.empty()) target = FloatToStrGeneral(std::floor(StrToFloat(target)));
        std::string rate = rows->TextByName("RATE");
        if (rate.empty()) rate = "0";
        std::string dRate = rows->TextByName("DRATE");
        if (dRate.empty()) dRate = "0";
        const std::string kind = rows->TextByName("KIND");

        g.SetCell("mj_Name", r, rows->TextByName("NAME"));
        g.SetCell("mj_TCost", r, AmountText(StrToFloat(amount)));
        g.SetCell("mj_Pos", r, rows->TextByName("POS"));
        g.SetCell("mj_DetailCd", r, rows->TextByName("DCD"));
        g.SetCell("mj_Ratio", r, rate);
        g.SetCell("mj_DRate", r, dRate);
        g.SetCell("mj_Kind", r, kind);
        g.SetCell("mj_TargetID", r, target);
        g.SetCell("mj_Class", r, rows->TextByName("CLS"));
        g.SetCell("mj_PartCd", r, rows->TextByName("PARTCD"));
        if (ownLayout) {
            std::string jRate = rows->TextByName("JRATE");
            g.SetCell("mj_JRate", r, jRate.empty() ? "0" : jRate);
            g.SetCell("SE_ORIFORM", r, rows->TextByName("ORIFORM"));
            g.SetCell("SE_STCOST", r, rows->TextByName("STCOST"));
            // In the own layout, the formula text is filled in only for ExcelExport output, and
            // the rate column stays empty.
            g.SetCell("mj_TargetID2", r,
                      args_.sOutput == "ExcelExport" ? FormulaText(target, rate, kind, "") : "");
            g.SetCell("mj_Ratio2", r, "");
        } else {
            // Only the standard layout reads the add-cost text; the judge-way-1 texts ignore it.
            g.SetCell("mj_TargetID2", r,
                      FormulaText(target, rate, kind, rows->TextByName("ADDCOST")));
            g.SetCell("mj_Ratio2", r, RateText(target, rate, dRate));
        }
    }
}

// Codes are compared as exact strings, so "05" or "5.0" match no case and give an empty text.
std::string Tfrm_CostAccount_Est_Ver6::FormulaText(const std::string& t, const std::string& rate,
                                                   const std::string& kind,
                                                   const std::string& addCost) const {
    const TOrgProfile org = global_.Profile();
    const std::string& bidKind = global_.sBidKind;
    const bool zeroRate = rate == "0";
    const bool zeroBid = ZeroBid(bidKind);
    const TCostLayout layout = Layout();

    if (layout == TCostLayout::OwnLayout) {
        static const char* const texts[] = {
            "",
            "노무비의",
            "직접 노무비의",
            "재료비의",
            "(직접공사비)의",
            "(직접공사비-건설공사안전관리비I)의",
            "공사이행보증서발급수수료 계상",
            "고정금액",
            "(직접공사비*조정계수)의",
            "((직접공사비-건설공사안전관리비I)*조정계수)의",
            "(직접공사비+간접공사비)의",
            "(직접공사비+간접공사비-건설공사안전관리비I)의",
            "(직접공사비+간접공사비+일반관리비)의",
            "(직접공사비+간접공사비+일반관리비-건설공사안전관리비I)의",
            "(총합계(도급공사비)+사급자재비)의",
            "공사비합계의",
            "설계금액*투찰율"};
        int n = 0;
        // Any code other than "1" to "16" leaves n at 0, which selects the empty text; for example
        // "17" gives "".
        for (int i = 1; i <= 16; ++i)
            if (t == std::to_string(i)) n = i;
        if (n == 3 && zeroRate) return "";
        if ((n == 2 || n == 5 || n == 10) && zeroBid && zeroRate) return "";
        return texts[n];
    }

    if (layout == TCostLayout::JudgeWayType1) {
        if (t == "1") return "노무비의";
        if (t == "2") return zeroBid && zeroRate ? "" : "직접 노무비의";
        if (t == "3") return zeroRate ? "" : "※관급포함시 : ⓑ와 ⓒ비교후 적은금액 적용";
        if (t == "4") return "직접공사비의";
        if (t == "5") return kind == "H" ? "" : "총합계의";
        if (t == "6") return zeroRate ? "" : "재료비의";
        if (t == "7") return "고정금액";
        if (t == "8") return zeroBid && zeroRate ? "" : "재료비+노무비의";
        if (t == "9") return zeroBid && zeroRate ? "" : "(직접공사비+간접공사비)의";
        if (t == "10") return "(직접공사비*요율*조정계수)의";
        if (t == "11") return "공사이행보증서발급수수료 계상";
        if (t == "12") return "설계금액 * 투찰률";
        return "";
    }

    const std::string& orderOrg = global_.sOrderOrgId;
    // Where the bases count the client-supplied materials, a bid without prices at a rate of 0
    // leaves most texts out.
    const bool clientZero = org.CostFormulasCountClientMaterials() && zeroRate && zeroBid;
    const std::string added =
        FloatToStrGeneral(Round4(addCost.empty() ? 0.0 : StrToFloat(addCost)));
    const std::string period = FloatToStrGeneral(dConDay);
    // One guarantee text serves code 11 and the fallback for codes 10, 12, 13 and 14.
    const std::string guarantee =
        "공사이행보증서발급수수료 계상\r\n((재료비+직접노무비+산출경비)*요율\r\n + " + added +
        "만원)*공사기간{" + period + "년}";
    const std::string deduction = "공사이행보증서발급수수료 계상\r\n((재료비+직접노무비+산출경비-" +
                                  FloatToStrGeneral(dSectionCost) + "억원)*요율\r\n + " + added +
                                  "만원)*공사기간{" + period + "년}";
    if (t == "1") return "노무비의";
    const bool clientMaterials = org.CostFormulasCountClientMaterials();
    const bool onDirectCost = org.CostStatementOnDirectCost();
    if (t == "2") return clientZero && kind == "B" ? "" : "직접 노무비의";
    if (t == "3") {
        // The organisation code text as given: only a one-character code "6" names this rule.
        if (args_.sOrgCode == "6") return "[재료비+직접노무비]*요율 * 1.2" + std::string(14, ' ');
        if (org.CostFormulasCompareWithClientMaterials())
            return "※관급포함시 : ⓑ와 ⓒ비교후 적은금액 적용\r\n" + std::string(42, ' ');
        if (org.CostFormulasCompareBAndC()) return "ⓑ와 ⓒ비교후 적은금액 적용";
        return "ⓐ와 ⓑ*1.2 를 비교후 적은금액 적용 ";
    }
    if (t == "4") return onDirectCost ? "직접공사비의" : "재료비+직접노무비+산출경비의";
    if (t == "5") {
        if ((org.CostFormulasCompareWithClientMaterials() && orderOrg == "101") ||
            (clientZero && orderOrg == "102") || (onDirectCost && kind == "H"))
            return "";
        return "총합계의";
    }
    if (t == "6") return "재료비의";
    if (t == "7") return "고정금액";
    if (t == "8") return clientZero ? "" : "재료비+노무비의";
    if (t == "9") return clientZero ? "" : "순공사원가의";
    // Checks run in order: client-material rules, then site explanation, then total bid rate, then
    // direct cost. For example, "13" with none of these flags set gives the guarantee text.
    if (t == "10" || t == "12" || t == "13" || t == "14") {
        if (clientMaterials && t == "12")
            return clientZero ? "" : "(순공사원가+관급자재비/1.1)*요율";
        if (clientMaterials && t == "13") return clientZero ? "" : "(총합계+관급자재비/1.1)*요율";
        if (clientMaterials && t == "14") return "직접공사비의";
        if (org.CostFormulasFollowSiteExplanation() && t == "12") return "";
        if (org.CostFormulasFollowSiteExplanation() && t == "14") return "현장설명서에 준함";
        if (org.CostFormulasTotalBidRate() && t == "13") return "설계금액에 대한 총액투찰율 이상";
        if (onDirectCost) {
            if (t == "10") return "(직접공사비*요율*조정계수)의";
            if (t == "12") return "설계금액 * 투찰율";
            return "";
        }
        return guarantee;
    }
    if (t == "11") {
        if (org.CostFormulasGuaranteeOnCosts()) return guarantee;
        if (org.CostFormulasCompareBAndC()) return deduction;
        return "";
    }
    return "";
}

// Under judge way 1, a rate of "5" shows "5%", while "0" or a non-number shows nothing.
std::string Tfrm_CostAccount_Est_Ver6::RateText(const std::string& t, const std::string& rate,
                                                const std::string& dRate) const {
    const TOrgProfile org = global_.Profile();
    if (Layout() == TCostLayout::JudgeWayType1) {
        // A rate that is no number shows no rate.
        const std::optional<double> value = NumberIn(rate);
        return value && *value > 0 ? rate + "%" : "";
    }
    // Code 7, the fixed amount, is not in the list, so it gets no rate; an empty code gets none
    // either.
    const bool listed = (!t.empty() && std::string("12345689").find(t) != std::string::npos) ||
                        t == "10" || t == "11" || t == "13" || t == "14";
    if (!listed) return "";
    const bool clientMaterials = org.CostFormulasCountClientMaterials();
    // For a zero-rate bid without prices, with a client-material profile and order org 102, only
    // code 14 shows a rate, and that rate is the DRATE value.
    if (clientMaterials && global_.sOrderOrgId == "102" && rate == "0" && ZeroBid(global_.sBidKind))
        return t == "14" ? dRate + "%" : "";
    if (clientMaterials && t == "14") return dRate + "%";
    if ((org.CostFormulasFollowSiteExplanation() || org.CostStatementOnDirectCost()) && t == "12")
        return "";
    return rate + "%";
}

// c is +1 or -1. Lines from the first position-7 line to the end move by c.
void Tfrm_CostAccount_Est_Ver6::OneWonCorrection(int c) {
    TCostStatementGrid& g = advcg_CostAccount_Tot;
    int first = 0;
    // The loop stops at the first match; first stays 0 when no line has position 7.
    for (int r = 1; r <= g.DataRowCount() && first == 0; ++r)
        if (g.Cell("mj_Pos", r) == "7") first = r;
    if (first == 0) return;

    // The lines change together or not at all.
    db::TSqlDatabase& db = Db();
    db::TSqlTransaction transaction(db);
    for (int r = first; r <= g.DataRowCount(); ++r) {
        const double amount = Round4(TextToAmount(g.Cell("mj_TCost", r)) + c);
        // A base-5 line that is also a contract total line changes once, as the database does.
        // Only the printed part's own rows are corrected: a line of another part carries a
        // detail code that in the printed part may name a different line.
        if (g.Cell("mj_TargetID", r) == "5") {
            const std::string part = g.Cell("mj_PartCd", r);
            if (part != args_.sPartCd) continue;
            g.SetCell("mj_TCost", r, AmountText(amount));
            // The parameters are bound anew for each line, before its update runs.
            db.AddFloatParam(":p_TCost", amount);
            db.AddTextParam(":p_BP_Cd", part);
            db.AddTextParam(":p_BD_DetailCd", g.Cell("mj_DetailCd", r));
            db.RunStatement("UPDATE Bid_Detail SET BD_TCost = :p_TCost WHERE BP_Cd = :p_BP_Cd AND "
                            "BD_DetailCd = :p_BD_DetailCd AND BD_KIND = '6'");
        } else if (g.Cell("mj_Class", r) == "8") {
            g.SetCell("mj_TCost", r, AmountText(amount));
        }
    }
    transaction.Commit();
}

} // namespace tw::cost
