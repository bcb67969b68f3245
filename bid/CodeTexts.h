// One vocabulary of the code-to-text tables that queries, exports and reports share, each with
// named variants where the forms that read it differ, and the messages several jobs show.
#pragma once

#include <string>
#include <vector>

namespace tw::bid {

// ---- Shared messages ----------------------------------------------------------------------------

inline constexpr const char* kNoData = "데이타가 없습니다.";
inline constexpr const char* kNoDataToExport = "엑셀 내보내기 할 데이타가 없습니다.";

// ---- Code tables --------------------------------------------------------------------------------

// The review trade of an item (`BD_EstimateGJ`) as a text: the named trades "B", "C", "D", and
// "심사제외" for "0". The statement exports show a numbered trade 1 to 9999 (compared as text)
// and "심사제외" for any other code; the bid detail statements show any other code as stored and
// also read "FALSE" as "0".
inline constexpr const char* kNoReview = "심사제외";
enum class TReviewTradeTexts { StatementExport, DetailStatement };
std::string ReviewTradeText(const std::string& code, TReviewTradeTexts variant);

// The name of a part's kind (`BP_PartCd`, trimmed and upper-cased): "A" 건축 to "F" 조경; any
// other code is its own name.
std::string PartKindName(const std::string& partCd);

struct TCodeText {
    int code = 0;
    const char* text = "";
};

// Labels of the target codes of overhead lines: what a line's rate is taken of. Code 4 comes
// first, then (where a variant names it) the purchase-tax line by its name, then the other codes.
struct TTargetLabels {
    const char* code4 = "";
    const char* nameCondition = nullptr; // SQL condition that picks the purchase-tax line
    const char* nameLabel = nullptr;     // its label; null: code 4's
    std::vector<TCodeText> codes{};      // replace or add to the codes every variant shares
};

// The variants of the construction cost rows (forms A to D) and of the subcontract cost rows
// (label sets 1 to 4).
extern const TTargetLabels kConstructionTargetsA;
extern const TTargetLabels kConstructionTargetsB;
extern const TTargetLabels kConstructionTargetsC;
extern const TTargetLabels kConstructionTargetsD;
extern const TTargetLabels kSubcontractTargets1;
extern const TTargetLabels kSubcontractTargets2;
extern const TTargetLabels kSubcontractTargets3;
extern const TTargetLabels kSubcontractTargets4;

// The labels as an SQL CASE over the target code column (empty text for other codes).
std::string TargetLabelSql(const TTargetLabels& labels, const char* codeColumn);

} // namespace tw::bid
