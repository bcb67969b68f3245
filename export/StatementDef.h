// What a statement export is made of: the columns of its sheet for a bid, where its rows come
// from, its names, words and messages, and the marks its sheet carries. Each job is one row of
// the table in StatementLayouts.cpp; the runner in StatementJobs.cpp reads the row.
#pragma once

#include "export/StatementJobs.h"
#include "job/ExportPipeline.h"
#include "job/JobContext.h"
#include "job/u_Global.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tw::exports {

using TColumns = std::vector<TStatementColumn>;

// How a statement export lays out its sheet for a bid; false when no layout fits it.
using TLayoutChoice = bool (*)(const TGlobal& g, TColumns& columns);

// Where the remark lists of the statement exports differ.
struct TRemarkList {
    bool org101KindsForAll = false;    // ordering organisation 101's kinds for every organisation
    bool permitPriceQty105 = true;     // ordering organisation 105 gets the price-and-quantity text
    bool permitUnderJudgeWay7 = false; // judge way 7 permits changes too
    bool kindNamesForAll = false;      // the code table's kind names for every organisation
    // Items whose quantity may change get this text, whatever their code or judge way.
    const char* permitAny = nullptr;
    bool provisionalKinds = false; // the kinds of provisional sums and fixed overheads
};

// What the remark rules look at in one row.
struct TMemoRow {
    std::string cls, kind, acode, estimateGJ;
    bool npermitZero = false;   // BD_NPERMITQTY = 0
    bool estimateKnown = false; // BD_EstimateGJ not missing
};

// The remark a row gets from its class, kind and codes, by the export's list, the organisation,
// the ordering organisation and the judge way; `kindNames` are the code table's kind names.
std::string StatementRemark(const TRemarkList& list, int orgNo, int orderOrgId, int judgeWay,
                            const std::map<std::string, std::string>& kindNames,
                            const TMemoRow& row);

// Which rows a statement export reads.
enum class TRowSource {
    Statement,          // the part's statement
    WithSubcontract,    // the part's statement with each item's subcontract row
    SubcontractedItems, // only the part's items that have a subcontract row
    WithNewItems,       // the part's statement and its newly registered items
    Industry,           // the items given to one subcontracted industry, of every part
    CostRows,           // the subcontract cost rows of one industry and part
    None,               // a blank form
};

// The word W of a job for the bid.
using TWordRule = std::string (*)(const TGlobal& g);

// The bid-kind word: "계약" for a contract, else "입찰".
std::string BidWord(const TGlobal& g);

// What the default file name ends with after the bid name and "_": the part's name or code,
// or the parameter "industry" or "subcontractName" as given.
enum class TNameSubject { PartName, PartCode, Industry, SubcontractName };

enum class TEmptyCheck { None, NoData, NoDataToExport };

// Marks a sheet carries: the hidden stamp on every row and the closing line (always, or where
// the organisation's sheets carry the registration number); the subtotal and total rows of the
// work categories.
enum class TOriginMark { None, Stamp, StampWhereRegistered, StampAndSubtotals };

// A question the organisation's profile answers.
using TOrgQuestion = bool (TOrgProfile::*)() const;

// One statement export: what sets it apart from the others. The job's row names it by `name`;
// the parameters it reads are those its row declares: "part" (the work part), and where the
// fields below say so "itemsOnly", "workType", "industry", "subcontractName".
struct TStatementExportDef {
    const char* name = "";
    ui::FileDialog TJobContext::*dialog = nullptr;
    TWordRule word = BidWord;
    const char* nameTail = "내역_"; // the prefix is W + this
    TNameSubject subject = TNameSubject::PartName;
    const char* extension = ".xls";
    bool checkPrefix = true;            // false: any name is taken
    const char* title = nullptr;        // progress and failure texts; null: W + "내역"
    const char* failureTitle = nullptr; // null: the title
    bool captionStop = true;            // the caption ends with a full stop
    TEmptyCheck empty = TEmptyCheck::None;
    const char* gridMessage = kBidGridMessage;
    TOrgQuestion refusedWhen = nullptr; // organisations that get `refusal`, no file
    const char* refusal = nullptr;
    TRowSource source = TRowSource::Statement;
    bool subcontractOnly = false;    // items a sub-contractor may price, and headings
    bool itemsOnly = false;          // "itemsOnly" "1": class "S" rows of kinds but "1"
    bool labourRatioPricing = false; // where prices go by the labour ratio: no material, expense
    bool byWorkType = false;         // "workType" given: that sub-contract work type, and headings
    int itemKindCodes = 7;           // detail categories named: codes "1" .. this
    TLayoutChoice layout = nullptr;
    TRemarkList remarks{};
    bool extendedFormats = false;
    TOriginMark mark = TOriginMark::None;
};

// The statement export of that name; null when there is none.
const TStatementExportDef* FindStatementExport(std::string_view name);

} // namespace tw::exports
