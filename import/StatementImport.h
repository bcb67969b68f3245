// The itemised statement imports: the statement workbook of one work part, filled in with unit
// prices (and quantity changes where the judging rules allow them), read back into the part,
// and the items a sub-contractor prices. Each is a row of the statement imports' table, named
// by the `def` of its job's row; the rules it judges by come from import/ImportRules.h.
#pragma once

#include "base/TColumnGrid.h"
#include "import/ImportRules.h"
#include "job/ImportPipeline.h"
#include "job/JobContext.h"
#include "job/OrgProfile.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

namespace db {
class TSqlDatabase;
class TSqlTable;
} // namespace db
namespace xls {
class TSheet;
}

namespace imports {

// The handler of the itemised statement imports; the job's `def` names its row, which picks the
// dialog, the rules and which values are written back.
void RunStatementImportJob(TJobContext& job, int code);
// The import of the statement split by work category, with design quantity and quantity change.
void RunStatementVariantImportJob(TJobContext& job, int code);
// The import of the statement that lists newly registered items beside the part's rows.
void RunNewItemsImportJob(TJobContext& job, int code);
// The import of the prices of one sub-contract work type.
void RunWorkTypeImportJob(TJobContext& job, int code);
// Whether the statement imports' table has a row named `def`.
bool IsStatementImport(std::string_view def);

// The progress texts of a statement import, after the word that names what is read.
TImportTexts StatementImportTexts(const std::string& word);

// Settings the statement rules read.
struct TStatementSettings {
    int orgNo = 0;
    std::string bidKind;
    int judgeWay = 0;
    std::string refPriceName;

    TOrgProfile Org() const { return TOrgProfile(orgNo); }
};
TStatementSettings StatementSettings(const TGlobal& g);

// Columns of the statement staging grid.
enum TStatementGridColumn : int {
    gcDetailCd = 0,
    gcName = 1,
    gcSize = 2,
    gcUnit = 3,
    gcQty = 4,
    gcMPrice = 5, // then labour and expense
    gcBPCd = 10,
    gcMNegative = 11, // then labour and expense
    gcACode = 14,
    gcClass = 15,
    gcKind = 16,
    gcMsPrice = 17, // then labour and expense
    gcOriQty = 20,
    gcNum = 21,
};
inline constexpr int kStatementGridCols = 17;

// Where the statement sheet holds what the import reads, under the headers the statement
// exports write there.
struct TStatementSheetLayout {
    TImportColumn seq, num, name, size, unit;
    TImportColumn qty;                   // quantity, or quantity change beside the design quantity
    std::array<TImportColumn, 3> prices; // material, labour, expense unit prices

    // Every column read, in sheet order: the item's five, then the quantity and prices.
    std::vector<TImportColumn> Columns() const;
};
// The design-quantity layout under judge ways 3 and 4, the quantity layout otherwise.
const TStatementSheetLayout& StatementSheetLayout(int judgeWay);
// The design-quantity layout (quantity change, prices one column right) or the quantity one.
const TStatementSheetLayout& StatementSheetLayout(bool design);

// A result column staged into a grid column (none when negative: read by the job itself).
struct TStagedColumn {
    int gridCol;
    const char* field;
    bool trim = false;
};
// The columns every statement grid stages (key, texts, prices, flags, references, design
// quantity), followed by the grid's own.
std::vector<TStagedColumn> StagedColumns(std::initializer_list<TStagedColumn> extra);
// Copies the staged columns of the current result row into grid row `row`; `positions` holds
// their places in the result, found on the first call.
void StageColumns(const std::vector<TStagedColumn>& columns, std::vector<int>& positions,
                  const db::TSqlTable& rs, TColumnGrid& grid, int row);

// Decimals that the sheet's quantity and prices are truncated to.
struct TStatementDigits {
    int qty;
    int price;
};

// The organisation's pricing rule for the three prices of grid row `row`: the first violation's
// message as it follows the row number (" 번째 줄의 ..."), or empty. Reference prices are
// converted strictly and raise when malformed.
std::string CheckPricingRules(const TStatementSettings& s, const TColumnGrid& grid, int row,
                              const std::array<double, 3>& prices);

// Judges grid row `row` against the same sheet row; on success the accepted quantity and
// prices replace grid columns 4..7. Returns the first fault's message or empty.
std::string CheckStatementRow(const TStatementSettings& s, const xls::TSheet& sheet,
                              TColumnGrid& grid, int row);

// As above with the rules of the statement import named `def` for the bid `g`.
std::string CheckStatementRow(std::string_view def, const TGlobal& g, const xls::TSheet& sheet,
                              TColumnGrid& grid, int row);

// The statement split by work category and the prices of one sub-contract work type
// (`pricesOnly`): the bid's judge way type and file format version choose rules.
struct TVariantSettings {
    TStatementSettings s;
    int judgeWayType = 0;
    double fileVersion = 0;
    bool pricesOnly = false;
};
// Judges row `row` of their 24-column grid against the same sheet row; the category sheet of
// an organisation whose sheets are stamped carries `registration` in column 0 and `hidden` in
// the stamp column.
std::string CheckVariantStatementRow(const TVariantSettings& v, const xls::TSheet& sheet,
                                     TColumnGrid& grid, int row,
                                     const std::string& registration = {},
                                     const std::string& hidden = {});
// Whether the category import writes grid row `row` back, and whether it writes the quantities.
bool VariantRowWritten(const TVariantSettings& v, const TColumnGrid& grid, int row);
bool VariantWritesQuantity(const TStatementSettings& s);

// The quantity the quantity writer binds (before rounding to 4 decimals): cut to the decimals
// the design quantity shows where the organisation's profile says so.
double QuantityToWrite(int orgNo, std::string_view quantity, std::string_view designQuantity);

// Which of the two writers an editable row of the statement import named `def` gets: its
// prices, its quantity.
struct TStatementWrites {
    bool prices = false;
    bool quantity = false;
};
TStatementWrites StatementWrites(std::string_view def, const TStatementSettings& s,
                                 bool hasReferenceCode);

// Where a row's prices are written: the part's statement or its newly registered items.
enum class TPriceTable { Statement, NewItems };
// The two statements of the write-back, for grid row `row`: the three prices into the item's
// row of `table`, the quantity as the import's workbook quantity.
void WriteStatementPrices(db::TSqlDatabase& db, const TColumnGrid& grid, int row,
                          TPriceTable table = TPriceTable::Statement);
void WriteStatementQuantity(db::TSqlDatabase& db, const TColumnGrid& grid, int row,
                            const TOrgProfile& org);
// The workbook quantity `qty` of grid row `row`, as it is bound.
void WriteSheetQuantity(db::TSqlDatabase& db, const TColumnGrid& grid, int row, double qty);
// Binds :p_BP_Cd and :p_BD_DetailCd to the item of grid row `row`.
void BindRowKey(db::TSqlDatabase& db, const TColumnGrid& grid, int row);

} // namespace imports
} // namespace tw
