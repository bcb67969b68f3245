/*
 * Builds the Korean labels that bid statements show for stored codes: SQL CASE expressions that
 * turn a target code column into its label, and lookups for review trades, part kinds and judging
 * ways. Each TTargetLabels constant gives one statement variant's label for code 4, an optional
 * purchase-tax row condition, and codes that replace or extend the shared list, and TargetLabelSql
 * merges them into one expression. The other functions are plain table lookups that fall back to
 * an empty text, the code itself or kNoReview when nothing matches.
 */
#include "bid/CodeTexts.h"

#include "base/Text.h"

#include <algorithm>
#include <cctype>

namespace tw::bid {
namespace {

struct TNamedText {
    const char* code;
    const char* text;
};

constexpr const char* kGuaranteeFee = "공사이행보증서발급수수료 계상";
constexpr const char* kPurchaseTaxByRate = "(N2 = '매입부가가치세' AND IFNULL(RATE, '') <> '')";

// The codes every variant shares.
const std::vector<TCodeText> kTargetCodes = {
    {1, "노무비의"},          {2, "직접노무비의"}, {3, "산업안전보건관리비 계상"},
    {5, "총합계의"},          {6, "재료비의"},     {7, "고정금액"},
    {8, "재료비 + 노무비의"}, {9, "순공사원가의"}, {10, kGuaranteeFee},
};

// Review trade codes B, C and D, matched exactly, so case and blanks count.
const TNamedText kNamedReviewTrades[] = {
    {"B", "간접노무비"},
    {"C", "경비등합계"},
    {"D", "일반관리비"},
};

// Part codes A to F; PartKindName trims and upper-cases its input before matching these.
const TNamedText kPartKinds[] = {
    {"A", "건축"}, {"B", "토목"}, {"C", "설비"}, {"D", "전기"}, {"E", "통신"}, {"F", "조경"},
};

// Wraps the text in single quotes to make an SQL text literal.
std::string Quoted(const char* text) {
    return std::string("'") + text + "'";
}

} // namespace

// Variants A and B differ only in the blank inside the code 11 label; both add codes 11 and 12
// after the shared codes.
const TTargetLabels kConstructionTargetsA = {
    .code4 = "직접공사비합계액의",
    .nameCondition = kPurchaseTaxByRate,
    .codes = {{11, "물량내역서금액 이상"}, {12, kGuaranteeFee}}};
const TTargetLabels kConstructionTargetsB = {
    .code4 = "직접공사비합계액의",
    .nameCondition = kPurchaseTaxByRate,
    .codes = {{11, "물량내역서 금액 이상"}, {12, kGuaranteeFee}}};
const TTargetLabels kConstructionTargetsC = {
    .code4 = "재료비+직접노무비+산출경비의 ",
    .nameCondition = "N2 = '매입부가가치세'",
    .codes = {{11, kGuaranteeFee}, {12, "산업안전보건관리비 계상"}}};
const TTargetLabels kConstructionTargetsD = {.code4 = "직접공사비의",
                                             .nameCondition = kPurchaseTaxByRate,
                                             .codes = {{11, "정기안전점검비 계상"},
                                                       {15, kGuaranteeFee},
                                                       {16, "[직접노무비*1.4]의"},
                                                       {17, "[직접노무비*20%]의"},
                                                       {18, "[직접노무비*10%]의"}}};

// Subcontract variants 1 and 2 test the NAME column and label matching rows "직접공사비의", even where
// their code4 label differs, as in variant 2.
const TTargetLabels kSubcontractTargets1 = {.code4 = "직접공사비의",
                                            .nameCondition = "NAME = '매입부가가치세'",
                                            .nameLabel = "직접공사비의",
                                            .codes = {{11, kGuaranteeFee}}};
const TTargetLabels kSubcontractTargets2 = {.code4 = "재료비+직접노무비+산출경비의",
                                            .nameCondition = "NAME = '매입부가가치세'",
                                            .nameLabel = "직접공사비의",
                                            .codes = {{11, kGuaranteeFee},
                                                      {12, "(순공사원가+관급자재비/1.1)*요율"},
                                                      {13, "공사손해보험료 계상"}}};
// Code 3 here replaces the shared code 3 text in place, so its WHEN keeps its position; variants 3
// and 4 have no name condition.
const TTargetLabels kSubcontractTargets3 = {.code4 = "직접공사비합계액의",
                                            .codes = {{3, "ⓐ와 ⓑ*1.2를 비교후 적은금액 적용"},
                                                      {11, "물량내역서 금액 이상"},
                                                      {12, kGuaranteeFee}}};
const TTargetLabels kSubcontractTargets4 = {.code4 = "재료비+직접노무비+산출경비의",
                                            .codes = {{11, kGuaranteeFee}}};

std::string TargetLabelSql(const TTargetLabels& labels, const char* codeColumn) {
    const std::string column = codeColumn;
    // Code 4 is tested first, so a code 4 row gets code4 even when it meets the name condition;
    // the name condition comes before every other code, so a matching row with code 1 gets the
    // name label.
    std::string sql = "CASE WHEN " + column + " = 4 THEN " + Quoted(labels.code4);
    if (labels.nameCondition)
        sql += std::string(" WHEN ") + labels.nameCondition + " THEN " +
               Quoted(labels.nameLabel ? labels.nameLabel : labels.code4);
    // An own code equal to a shared one overwrites that text; any other is appended after code 10
    // in the order given, e.g. variant D gives 1, 2, 3, 5 to 10, then 11, 15, 16, 17, 18.
    std::vector<TCodeText> codes = kTargetCodes;
    for (const TCodeText& own : labels.codes) {
        const auto it = std::find_if(codes.begin(), codes.end(),
                                     [&](const TCodeText& c) { return c.code == own.code; });
        if (it != codes.end())
            it->text = own.text;
        else
            codes.push_back(own);
    }
    for (const TCodeText& c : codes)
        sql += " WHEN " + column + " = " + std::to_string(c.code) + " THEN " + Quoted(c.text);
    // Codes with no WHEN, such as 0, or 14 in variant D, yield an empty text.
    return sql + " ELSE '' END";
}

std::string ReviewTradeText(const std::string& code, TReviewTradeTexts variant) {
    const bool detail = variant == TReviewTradeTexts::DetailStatement;
    // "0" means no review in both variants; "FALSE" means it only in the detail statement.
    if (code == "0" || (detail && code == "FALSE")) return kNoReview;
    for (const TNamedText& named : kNamedReviewTrades)
        if (code == named.code) return named.text;
    // The detail statement returns any other code unchanged, "" included; otherwise the range is a
    // text comparison, so "12" and "500" pass while "A" and "" do not.
    if (detail || (code >= "1" && code <= "9999")) return code;
    return kNoReview;
}

std::string PartKindName(const std::string& partCd) {
    const auto first = partCd.find_first_not_of(" \t");
    const auto last = partCd.find_last_not_of(" \t");
    // Blank or empty input gives "", which matches no kind and is returned as "".
    std::string code = first == std::string::npos ? "" : partCd.substr(first, last - first + 1);
    // Only ASCII letters are upper-cased, so "a" finds 건축; unknown codes come back trimmed and
    // upper-cased.
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const TNamedText& kind : kPartKinds)
        if (code == kind.code) return kind.text;
    return code;
}

std::string JudgeWayName(int judgeWay, TJudgeWayList list) {
    static const TCodeText kStandard[] = {
        {1, "입찰금액적정성심사(Ⅰ)"},
        {2, "입찰금액적정성심사(Ⅱ)"},
        {3, "입찰금액적정성심사(Ⅲ-1)(Ⅰ 준용심사)"},
        {4, "입찰금액적정성심사(Ⅲ-1)(Ⅱ 준용심사)"},
        {5, "일반공사"},
        {6, "고난이도공사"},
        {10, "순수내역입찰"},
        {11, "적정임금제 시범사업"},
        {13, "간이형종심제"},
    };
    static const TCodeText kSecond[] = {
        {1, "입찰금액적정성심사(Ⅰ)"},
        {2, "입찰금액적정성심사(Ⅱ)"},
        {3, "입찰금액적정성심사(Ⅲ-1)(Ⅰ 준용심사)"},
        {4, "입찰금액적정성심사(Ⅲ-1)(Ⅱ 준용심사)"},
        {5, "입찰금액심사"},
        {6, "일반공사"},
        {7, "고난이도공사"},
        {8, "고난도공사(단가심사)"},
        {11, "적정임금제 시범사업"},
        {13, "간이형종심제"},
    };
    // Code 10 exists only in the standard list, and code 11 is dropped for
    // WithoutPureDetailOrWage; any list other than Second then reads kStandard.
    if ((judgeWay == 10 && list != TJudgeWayList::Standard) ||
        (judgeWay == 11 && list == TJudgeWayList::WithoutPureDetailOrWage))
        return "";
    // The second list numbers differently: 5 is 입찰금액심사 here but 일반공사 in the standard list.
    if (list == TJudgeWayList::Second) {
        for (const TCodeText& w : kSecond)
            if (w.code == judgeWay) return w.text;
        return "";
    }
    for (const TCodeText& w : kStandard)
        if (w.code == judgeWay) return w.text;
    return "";
}

} // namespace tw::bid
