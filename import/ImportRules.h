// The rules the validated imports judge a row by, each written once and named, with the
// messages they give. A statement import, its variants and the subcontract imports are lists of
// these rules with their parameters (which prices, which labels, which bound); none of them
// types a message of its own that another import gives too.
#pragma once

#include "base/TColumnGrid.h"

#include <array>
#include <string>
#include <string_view>

namespace tw {

class TJobContext;
namespace xls {
class TSheet;
}

namespace imports {

// The name of the running job's definition in its family's table ("" when its row names none).
std::string_view DefOf(const TJobContext& job);

// ---- Labels and fixed messages ------------------------------------------------------------------

inline constexpr std::array<const char*, 3> kPriceLabels = {"재료비", "노무비", "경비"};
inline constexpr std::array<const char*, 3> kSubPriceLabels = {
    "하도급재료비단가", "하도급노무비단가", "하도급경비단가"};

// A grid the part's rows could not be staged in.
inline constexpr const char* kStatementGridMessage =
    "입찰내역을 나타내는 그리드에 문제가 있습니다.";
inline constexpr const char* kSubcontractGridMessage =
    "하도급내역을 나타내는 그리드에 문제가 있습니다.";
// A sheet without the stamp of the bidder's copy of this program.
inline constexpr const char* kNotStampedMessage =
    "배포한 프로그램으로 내보낸 엑셀로 작성된 파일이 아닙니다.\r배포한 프로그램으로 내보낸 "
    "엑셀로 작성하셔야 합니다!!";

// What follows a negative price where the item's flag asks for one, in the category sheet and
// in the industry split, as each has always said it.
inline constexpr const char* kOnlyNegativeAllows = ")는 음(-)의 단가만 허용합니다.";
inline constexpr const char* kOnlyNegativeAllowed = ")는 음(-)의 단가만 허용됩니다.";

// ---- Messages of the rules ----------------------------------------------------------------------

// "N 번째 줄의 LABEL(PRICE, STORED)는 음(-)의 단가가 허용이 되지 않습니다."
std::string NegativePriceMessage(int row, std::string_view label, double price,
                                 std::string_view stored);
// "N 번째 줄의 LABEL(PRICE, STORED" followed by `tail`.
std::string PriceFaultMessage(int row, std::string_view label, double price,
                              std::string_view stored, std::string_view tail);
// "N 번째 줄의 합계는 0보다 커야 합니다."
std::string TotalNotPositiveMessage(int row);
// A quantity change that takes more than the design quantity away.
std::string ChangeBelowDesignMessage(int row, double change, std::string_view design);
// A labour price that may not change.
std::string LabourFixedMessage(int row, double labour);
// "N 번째 줄의 LABEL(PRICE)는 NAME 위반입니다." (`name` the reference price's).
std::string ReferenceViolationMessage(int row, std::string_view label, double price,
                                      std::string_view name);
// "N번째 줄의 WHAT(QTY)은 AGAINST(LIMIT)을 초과할수 없습니다."
std::string QuantityAboveMessage(int row, std::string_view what, double qty,
                                 std::string_view against, double limit);
// "N번째 줄의 LABEL(TEXT" followed by `tail`: a cell quoted as the sheet has it.
std::string CellFaultMessage(int row, std::string_view label, std::string_view text,
                             std::string_view tail);
// A subcontract quantity below nothing.
std::string NegativeSubQuantityMessage(int row, double qty);

// ---- Rules --------------------------------------------------------------------------------------

// Text in a number cell, or a value its column cannot keep: the message, or empty.
std::string NumberCellFault(const xls::TSheet& sheet, int col, int row, std::string_view label,
                            double value, int digits);
// The sheet's number in `sheetCol` names the grid's `gridText`: empty, or the mismatch.
std::string NumberMismatch(const xls::TSheet& sheet, int sheetCol, int row,
                           std::string_view gridText, std::string_view label);
// The sheet's text in `sheetCol` is the grid's `gridText`: empty, or the mismatch.
std::string TextMismatch(const xls::TSheet& sheet, int sheetCol, int row, std::string_view gridText,
                         std::string_view label);

// A price below 99.7 % of its reference price.
bool BelowReferenceFloor(double price, std::string_view reference);
// A price not above 99.7 % of a reference price that is not 0; `exactFloorRefused` refuses the
// floor itself too.
bool NotAboveReference(double price, std::string_view reference, bool exactFloorRefused);

// The first negative price that is a fault (every one, or with `byFlag` only where the item's
// flag is "N"), or -1.
int NegativePriceAt(const std::array<double, 3>& prices, const std::array<std::string_view, 3>& flags,
                    bool byFlag);
// The items whose flags say which prices must be negative ("Y") and which may not ("N"), the
// total above 0 when any is negative: the message (a flagged "Y" price that is not negative
// ends with `onlyNegativeTail`), or empty.
std::string SignedByFlags(int row, const std::array<double, 3>& prices,
                          const std::array<std::string_view, 3>& flags,
                          const std::array<std::string_view, 3>& stored,
                          std::string_view onlyNegativeTail);

// A quantity change that takes more than the design quantity away.
bool ChangeBelowDesign(double change, std::string_view design);

// The sheet row carries the bidder's stamp in the stamp column and the registration text in
// `registrationCol`.
bool Stamped(const xls::TSheet& sheet, int row, int registrationCol,
             const std::string& registration, const std::string& hidden);

// A class "S" row whose kind is one of "0", "5", "8" (or a run of them inside "058").
bool IsEditableRow(std::string_view itemClass, std::string_view kind);

} // namespace imports
} // namespace tw
