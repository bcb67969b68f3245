/*
 * Builds the row-fault messages and the row checks that the validated imports share. Each message
 * builder joins the row number text, a label and the quoted value with a fixed tail. Each check
 * returns either an empty string or one such message, so a caller can stop at the first non-empty
 * answer. The price rules measure a price against 99.7 % of a reference price that is parsed from
 * text. The sign rules pair the three prices, in material, labour and expense order, with "Y"/"N"
 * flags.
 */
#include "import/ImportRules.h"

#include "base/Text.h"
#include "base/u_SysLib.h"
#include "bid/OriginStamp.h"
#include "job/ImportPipeline.h"
#include "job/JobContext.h"
#include "platform/codepage.h"
#include "xls/XlsWorkbook.h"

#include <cmath>

namespace tw::imports {

// A job whose `def` is null gets an empty view, so a null pointer is never read as text.
std::string_view DefOf(const TJobContext& job) {
    return job.def ? std::string_view(job.def) : std::string_view();
}

std::string PriceFaultMessage(int row, std::string_view label, double price,
                              std::string_view stored, std::string_view tail) {
    // The opening parenthesis is left open on purpose; `tail` must close it, as both fixed tails
    // in the header do by starting with ")".
    return RowNumberText(row) + " 번째 줄의 " + std::string(label) + "(" + NumberText(price) +
           ", " + Trimmed(std::string(stored)) + std::string(tail);
}

std::string NegativePriceMessage(int row, std::string_view label, double price,
                                 std::string_view stored) {
    return PriceFaultMessage(row, label, price, stored, ")는 음(-)의 단가가 허용이 되지 않습니다.");
}

std::string TotalNotPositiveMessage(int row) {
    return RowNumberText(row) + " 번째 줄의 합계는 0보다 커야 합니다.";
}

std::string ChangeBelowDesignMessage(int row, double change, std::string_view design) {
    return RowNumberText(row) + "번째 줄의 증감수량(" + NumberText(change) + ")과 설계수량(" +
           std::string(design) + ")의 합은 음(-)의 값을 가질 수 없습니다.";
}

std::string LabourFixedMessage(int row, double labour) {
    return RowNumberText(row) + " 번째 줄의 노무비(" + NumberText(labour) +
           ")는 수정할 수 없습니다.";
}

std::string ReferenceViolationMessage(int row, std::string_view label, double price,
                                      std::string_view name) {
    return RowNumberText(row) + " 번째 줄의 " + std::string(label) + "(" + NumberText(price) +
           ")는 " + std::string(name) + " 위반입니다.";
}

std::string QuantityAboveMessage(int row, std::string_view what, double qty,
                                 std::string_view against, double limit) {
    return RowNumberText(row) + "번째 줄의 " + std::string(what) + "(" + NumberText(qty) + ")은 " +
           std::string(against) + "(" + NumberText(limit) + ")을 초과할수 없습니다.";
}

std::string CellFaultMessage(int row, std::string_view label, std::string_view text,
                             std::string_view tail) {
    return RowNumberText(row) + "번째 줄의 " + std::string(label) + "(" + std::string(text) +
           std::string(tail);
}

std::string NegativeSubQuantityMessage(int row, double qty) {
    return RowNumberText(row) + "번째 줄의 하도급수량(" + NumberText(qty) +
           ")은 음(-)의 수량을 입력할 수 없습니다.";
}

std::string NumberCellFault(const xls::TSheet& sheet, int col, int row, std::string_view label,
                            double value, int digits) {
    // The text test runs first, so a text cell always gets the text message and never the range
    // message.
    if (IsTextInNumber(sheet, col, row))
        return TextInNumberMessage(row, label, sheet.GetCellText(col, row));
    if (!FitsNumberColumn(value, digits))
        return OutOfRangeMessage(row, label, sheet.GetCellText(col, row));
    return {};
}

std::string NumberMismatch(const xls::TSheet& sheet, int sheetCol, int row,
                           std::string_view gridText, std::string_view label) {
    // The cell is converted to UTF-8 before the comparison so that SameNumber sees two narrow
    // texts.
    const std::string text = codepage::Utf16ToUtf8(sheet.GetCellWideText(sheetCol, row));
    if (SameNumber(gridText, text)) return {};
    return MismatchMessage(row, label, text, gridText);
}

std::string TextMismatch(const xls::TSheet& sheet, int sheetCol, int row, std::string_view gridText,
                         std::string_view label) {
    const std::u16string text = sheet.GetCellWideText(sheetCol, row);
    if (SameText(gridText, text)) return {};
    return MismatchMessage(row, label, codepage::Utf16ToUtf8(TrimWide(text)),
                           Trimmed(std::string(gridText)));
}

bool BelowReferenceFloor(double price, std::string_view reference) {
    // Example: with a reference of "1000" and a price of 997, the result is 997 - 997 = 0, which
    // is not below -1e-7, so the price passes. A price of 996.9 gives -0.1 and is flagged. The
    // small tolerance keeps a price exactly at the floor from failing through rounding error.
    return price - 0.997 * StrictTextToFloat(std::string(reference)) < -0.0000001;
}

bool NotAboveReference(double price, std::string_view reference, bool exactFloorRefused) {
    const double ref = StrictTextToFloat(std::string(reference));
    // Any reference that parses to 0 never flags.
    if (ref == 0) return false;
    // Example: with a reference of 1000 and a price of 997, Round3(-997) + 997 = 0. That sum is
    // flagged only when `exactFloorRefused` is set.
    const double sum = Round3(Round3(-ref * 0.997) + price);
    return exactFloorRefused ? sum <= 0 : sum < 0;
}

int NegativePriceAt(const std::array<double, 3>& prices, const std::array<std::string_view, 3>& flags,
                    bool byFlag) {
    for (std::size_t c = 0; c < 3; ++c)
        if (prices[c] < 0 && (!byFlag || flags[c] == "N")) return static_cast<int>(c);
    return -1;
}

std::string SignedByFlags(int row, const std::array<double, 3>& prices,
                          const std::array<std::string_view, 3>& flags,
                          const std::array<std::string_view, 3>& stored,
                          std::string_view onlyNegativeTail) {
    bool anyYes = false;
    // The first fault in column order wins. For example, a negative "N" material price is reported
    // before a non-negative "Y" labour price.
    for (std::size_t c = 0; c < 3; ++c) {
        if (flags[c] == "N" && prices[c] < 0)
            return NegativePriceMessage(row, kPriceLabels[c], prices[c], stored[c]);
        if (flags[c] == "Y") {
            anyYes = true;
            if (prices[c] >= 0)
                return PriceFaultMessage(row, kPriceLabels[c], prices[c], stored[c],
                                         onlyNegativeTail);
        }
    }
    // The total is checked only once every "Y" price has proved negative. Example: prices -10, 5,
    // 3 with flags Y, N, N give a total of -2, which is refused.
    if (anyYes && prices[0] + prices[1] + prices[2] <= 0) return TotalNotPositiveMessage(row);
    return {};
}

bool ChangeBelowDesign(double change, std::string_view design) {
    // Example: a change of -5 against a design quantity of "3" is refused. A change of -3, which
    // takes the whole design quantity, passes.
    return change < 0 && TextToAmount(std::string(design)) < std::fabs(change);
}

bool Stamped(const xls::TSheet& sheet, int row, int registrationCol,
             const std::string& registration, const std::string& hidden) {
    // Both cells must match exactly, with no trimming.
    return sheet.GetCellText(bid::kStampColumn, row) == hidden &&
           sheet.GetCellText(registrationCol, row) == registration;
}

bool IsEditableRow(std::string_view itemClass, std::string_view kind) {
    // `find` looks for a substring, so "0", "5", "8", "05", "58" and "058" pass but "50" does not.
    // An empty kind is excluded first, because an empty substring would match at position 0.
    return itemClass == "S" && !kind.empty() &&
           std::string_view("058").find(kind) != std::string_view::npos;
}

} // namespace tw::imports
