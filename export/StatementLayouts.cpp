/*
 * Builds the column layouts of the statement workbooks and the table that binds each statement
 * export to its dialog, naming, row source and layout. The fixed column parts near the top carry
 * placeholder column numbers; Append copies a part onto a layout and renumbers each column from
 * the layout's current size, so a layout is always numbered 0, 1, 2… in the order parts are added.
 * StatementLayout combines these parts by layout kind and organisation rules. The catalogue layout
 * functions read the global state, fill a TColumns, and return false when they do not cover the
 * judge way. FindStatementExport looks up a row of kStatementExports by name.
 */
#include "export/StatementDef.h"

#include "base/OneOf.h"
#include "base/Text.h"

#include <cstdint>

namespace tw {
namespace exports {

using F = TStatementField;
using K = TCellKind;

// ---- Layouts ----------------------------------------------------------------------------------

namespace {

// The simple layout is returned as it stands, without Append, so the column numbers written here
// are the ones the sheet gets: 16 columns, the remark last, and no code columns.
const std::vector<TStatementColumn> kSimple = {
    {{0, "공종코드", 2048, K::Text, 3}, F::Underscore},
    {{1, "순번", 2048, K::Text, 3}, F::DetailCd},
    {{2, "번호", 1536, K::Text, 3}, F::Num},
    {{3, "공종명", 5120, K::Text, 3}, F::Name},
    {{4, "규격", 5120, K::Text, 3}, F::Size},
    {{5, "단위", 1536, K::Text, 3}, F::Unit},
    {{6, "수량", 2560, K::Number, 7}, F::Qty},
    {{7, "재료비단가", 2560, K::Number, 10}, F::MPrice},
    {{8, "노무비단가", 2560, K::Number, 10}, F::LPrice},
    {{9, "경비단가", 2560, K::Number, 10}, F::EPrice},
    {{10, "합계단가", 2560, K::Number, 5}, F::TPrice},
    {{11, "재료비", 2560, K::Number, 6}, F::MCost},
    {{12, "노무비", 2560, K::Number, 6}, F::LCost},
    {{13, "경비", 2560, K::Number, 6}, F::ECost},
    {{14, "합 계", 2560, K::Number, 6}, F::TCost},
    {{15, "비고", 5120, K::Text, 3}, F::Remark},
};

// Columns 0..5 of the quantity and design-quantity layouts.
const std::vector<TStatementColumn> kItemColumns = {
    {{0, "공종코드", 2048, K::Text, 3}, F::Underscore},
    {{1, "순번", 2048, K::Text, 3}, F::DetailCd},
    {{2, "번호", 2048, K::Text, 3}, F::Num},
    {{3, "공종명", 7168, K::Text, 3}, F::Name},
    {{4, "규격", 5120, K::Text, 3}, F::Size},
    {{5, "단위", 1536, K::Text, 3}, F::Unit},
};

// Column numbers 0 in this part and the parts below are placeholders; Append replaces them with
// the position each column lands at.
const std::vector<TStatementColumn> kQuantityOnly = {
    {{0, "수량", 3072, K::Number, 12}, F::Qty},
};

// Both columns carry 0 here; after the six item columns, Append numbers them 6 and 7.
const std::vector<TStatementColumn> kDesignQuantity = {
    {{0, "설계수량", 3072, K::Number, 12}, F::OriQty},
    {{0, "증감수량", 3072, K::Number, 11}, F::IncrQty},
};

// After the quantities; the header of the code column depends on the unit-price standard.
const std::vector<TStatementColumn> kPriceColumns = {
    {{0, "재료비단가", 3584, K::Number, 11}, F::MPrice},
    {{0, "노무비단가", 3584, K::Number, 11}, F::LPrice},
    {{0, "경비단가", 3584, K::Number, 11}, F::EPrice},
    {{0, "합계단가", 3584, K::Number, 12}, F::TPrice},
    {{0, "재료비", 3584, K::Number, 6}, F::MCost},
    {{0, "노무비", 3584, K::Number, 6}, F::LCost},
    {{0, "경비", 3584, K::Number, 6}, F::ECost},
    {{0, "합 계", 3584, K::Number, 6}, F::TCost},
    {{0, "비  고", 6400, K::Text, 2}, F::Remark},
    {{0, "세부공종구분", 3584, K::Text, 2}, F::ItemKind},
    {{0, "심사공종", 2304, K::Text, 2}, F::EstimateGJ},
    {{0, "표준시장단가코드", 3584, K::Text, 2}, F::ACode},
    {{0, "원설계코드", 4608, K::Text, 2}, F::OriCode},
};

// The purchase-tax layouts of StatementLayout take all four columns; AddLaterStatement,
// SurveyStatementLayout and BlankFormLayout take only the first three, which leaves out the
// evaluation column.
const std::vector<TStatementColumn> kOrg1Columns = {
    {{0, "매입세대상여부", 4608, K::Text, 2}, F::BuyTax},
    {{0, "공사손해보험료대상물량", 6300, K::Text, 2}, F::InsuranceQty},
    {{0, "업종명", 4608, K::Text, 3}, F::WorkName},
    {{0, "평가", 4608, K::Text, 3}, F::Empty},
};

// Organisation 1's simple layout ends after the remark with columns of its own widths.
const std::vector<TStatementColumn> kSimpleOrg1Columns = {
    {{0, "매입세대상여부", 6300, K::Text, 2}, F::BuyTax},
    {{0, "공사손해보험료대상물량", 6300, K::Text, 3}, F::InsuranceQty},
};

// Added either by StatementLayout when the organisation carries an evaluation column, or by
// KindNamesLayout after its own layout.
const std::vector<TStatementColumn> kOrg4Columns = {
    {{0, "평가", 4608, K::Text, 2}, F::Empty},
};

// Appends the first `count` columns of a part (all by default), numbering them on.
void Append(std::vector<TStatementColumn>& layout, const std::vector<TStatementColumn>& part,
            std::size_t count = SIZE_MAX) {
    // The loop stops at whichever ends first, the part or `count`, so the default SIZE_MAX takes
    // the whole part; kPriceColumns with count 9 stops after the remark.
    for (std::size_t i = 0; i < part.size() && i < count; ++i) {
        TStatementColumn c = part[i];
        // The number comes from the layout's size before the push, so a column appended after the
        // six item columns becomes column 6, whatever number the part held.
        c.sheet.col = static_cast<int>(layout.size());
        layout.push_back(c);
    }
}

// The item, quantity and price columns up to the remark, then organisation 1's two columns.
std::vector<TStatementColumn> SimpleOrg1Layout() {
    // 6 item columns, 1 quantity, 9 price columns up to the remark and 2 organisation columns make
    // 18 columns, numbered 0 to 17.
    std::vector<TStatementColumn> layout;
    Append(layout, kItemColumns);
    Append(layout, kQuantityOnly);
    // Nine columns end at the remark, so the item-kind, review, reference-price code and
    // original-code columns are not in this layout.
    Append(layout, kPriceColumns, 9);
    Append(layout, kSimpleOrg1Columns);
    return layout;
}

} // namespace

std::vector<TStatementColumn> StatementLayout(TStatementLayoutKind kind, int orgNo,
                                              bool stdMarketPrice, bool withOrgColumns) {
    // The organisation profile decides which extra columns follow; they are added only when
    // withOrgColumns is true.
    const TOrgProfile org(orgNo);
    const bool purchaseTax = withOrgColumns && org.StatementCarriesPurchaseTaxColumns();
    // The simple kind returns before the code-column rename and the evaluation column, so
    // stdMarketPrice has no effect on it and it never gets the evaluation column.
    if (kind == TStatementLayoutKind::Simple) return purchaseTax ? SimpleOrg1Layout() : kSimple;

    std::vector<TStatementColumn> layout;
    Append(layout, kItemColumns);
    // The quantity kind has one quantity column and the design-quantity kind has two, so the price
    // columns start at column 7 or 8.
    Append(layout, kind == TStatementLayoutKind::Quantity ? kQuantityOnly : kDesignQuantity);
    Append(layout, kPriceColumns);
    // The rename runs after the columns are numbered, so it changes only the header of the
    // reference-price code column, and only when the standard is not the standard market price.
    for (TStatementColumn& c : layout)
        if (c.field == F::ACode && !stdMarketPrice) c.sheet.header = "실적공사비코드";
    // Purchase-tax columns and the evaluation column are exclusive. A quantity layout has 20 base
    // columns, 24 with the purchase-tax columns or 21 with the evaluation column; a
    // design-quantity layout has 21, 25 or 22.
    if (purchaseTax) {
        Append(layout, kOrg1Columns);
        // Only the design-quantity layout changes the insurance-quantity column to format 3; the
        // quantity layout keeps the part's format 2.
        if (kind == TStatementLayoutKind::DesignQuantity)
            for (TStatementColumn& c : layout)
                if (c.field == F::InsuranceQty) c.sheet.format = 3;
    } else if (withOrgColumns && org.StatementCarriesEvaluationColumn()) {
        Append(layout, kOrg4Columns);
    }
    return layout;
}

// The bid kind wins over the judge way: "A0" with judge way 3 gives Simple. Any other bid kind
// with a judge way outside 1 to 4 returns false and leaves `kind` unchanged.
bool ChooseBidStatementLayout(const std::string& bidKind, int judgeWay,
                              TStatementLayoutKind& kind) {
    if (bidKind == "0" || bidKind == "A0")
        kind = TStatementLayoutKind::Simple;
    else if (judgeWay == 3 || judgeWay == 4)
        kind = TStatementLayoutKind::DesignQuantity;
    else if (judgeWay == 1 || judgeWay == 2)
        kind = TStatementLayoutKind::Quantity;
    else
        return false;
    return true;
}

// ---- Layouts of the catalogue -----------------------------------------------------------------

std::string BidWord(const TGlobal& g) {
    return BidKindWord(g.sBidKind);
}

namespace {

// The column number is left at 0 because Add and Append set it when the column is placed.
TStatementColumn Column(F field, const char* header, int width, K kind, int format) {
    return {{0, header, width, kind, format}, field};
}

// The list is copied into a vector so it goes through Append and is numbered from the layout's
// current size.
void Add(TColumns& layout, std::initializer_list<TStatementColumn> part) {
    Append(layout, std::vector<TStatementColumn>(part));
}

// Any nonzero flag counts as the standard market price. This makes the same header choice as the
// rename in StatementLayout, but reads the flag from the global state.
const char* ACodeHeader(const TGlobal& g) {
    return g.bStdMarketPrice != 0 ? "표준시장단가코드" : "실적공사비코드";
}

// The eight unit prices and amounts: the three input prices in `input`, the total in `total`.
void AddPrices(TColumns& layout, int input, int total, int width = 3584) {
    // Every caller here passes 11 and 12 with the default width. The four amount columns always
    // take format 6, whatever input format is given.
    Add(layout, {Column(F::MPrice, "재료비단가", width, K::Number, input),
                 Column(F::LPrice, "노무비단가", width, K::Number, input),
                 Column(F::EPrice, "경비단가", width, K::Number, input),
                 Column(F::TPrice, "합계단가", width, K::Number, total),
                 Column(F::MCost, "재료비", width, K::Number, 6),
                 Column(F::LCost, "노무비", width, K::Number, 6),
                 Column(F::ECost, "경비", width, K::Number, 6),
                 Column(F::TCost, "합 계", width, K::Number, 6)});
}

// Unlike kItemColumns, these four columns have no code or number column: the caller chooses the
// field and header of the first column, and the name, size and unit follow.
void AddNameColumns(TColumns& layout, F first, const char* header, int firstWidth) {
    Add(layout,
        {Column(first, header, firstWidth, K::Text, 3), Column(F::Name, "공종명", 7168, K::Text, 3),
         Column(F::Size, "규격", 5120, K::Text, 3), Column(F::Unit, "단위", 1536, K::Text, 3)});
}

// These shared columns are copied into each layout, and Append renumbers only the copy, so the
// constants keep column 0.
const TStatementColumn kRemark = Column(F::Remark, "비  고", 6400, K::Text, 2);
const TStatementColumn kItemKind = Column(F::ItemKind, "세부공종구분", 3584, K::Text, 2);
const TStatementColumn kOriCode = Column(F::OriCode, "원설계코드", 4608, K::Text, 2);

// The statements split by work category: judge ways 5 to 9, 11 and 13; the quantity change is
// hidden except under judge way 6; some organisations add the row kind or the purchase-tax type.
bool CategoryLayout(const TGlobal& g, TColumns& layout, bool regTextFirst,
                    const char* rowKindHeader, bool labourRatio) {
    // The judge way is checked before anything is added, so a refused layout is left as it was
    // passed in.
    if (!OneOf(g.iJudgeWay, {5, 6, 7, 8, 9, 11, 13})) return false;
    const TOrgProfile org = g.Profile();
    // The subtotal variant always puts the registration number first, in a 3584-wide column. The
    // plain variant does so only where the organisation's sheets carry the number, and otherwise
    // uses the detail code; both use width 2048.
    if (regTextFirst)
        AddNameColumns(layout, F::RegText, "순번", 3584);
    else
        AddNameColumns(layout, org.SheetsCarryRegistrationNumber() ? F::RegText : F::DetailCd,
                       "순번", 2048);
    // Outside judge way 6 the change column is still added but has width 0, so the columns after
    // it keep their positions while it is hidden.
    Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                 Column(F::IncrQty, "증감수량", g.iJudgeWay == 6 ? 3072 : 0, K::Number, 11)});
    // After the four name columns and two quantity columns, the prices fill columns 6 to 9 and the
    // amounts fill columns 10 to 13.
    AddPrices(layout, 11, 12);
    // Only the plain category statement passes true, so the subtotal variant keeps its material
    // price column even for an organisation that prices by labour ratio.
    if (labourRatio && org.PricesByLabourRatio()) {
        // Such an organisation prices by the labour ratio and the total unit price, which its
        // import reads back; the material price column, empty for it, carries the ratio.
        for (TStatementColumn& c : layout) {
            // The whole column is replaced, so no column of this layout offers the material price;
            // the ratio takes its place at the same position.
            if (c.field == F::MPrice)
                c = Column(F::LabourRatio, "노무비비율(%)", 3584, K::Number, 11);
            // The total unit price takes the input format 11, like the other input prices, instead
            // of 12.
            if (c.field == F::TPrice) c.sheet.format = 11;
        }
        // Column() reset the replacing column's number to 0. Renumbering by index makes it column
        // 6 again and keeps the numbering unbroken before more columns are appended.
        for (std::size_t i = 0; i < layout.size(); ++i) layout[i].sheet.col = static_cast<int>(i);
    }
    // Unlike the later statements, this layout has no reference-price code column: only the
    // remark, item kind and original code follow the prices.
    Add(layout, {kRemark, kItemKind, kOriCode});
    // Both trailing columns can appear together, the row kind first; its header comes from the
    // caller.
    if (org.CategoryStatementsCarryRowKind())
        Add(layout, {Column(F::RowKind, rowKindHeader, 3584, K::Text, 2)});
    if (org.CategoryStatementsCarryPurchaseTaxType())
        Add(layout, {Column(F::BuyTaxCalcType, "구분", 3584, K::Text, 2)});
    return true;
}

// Uses the registration number only where the organisation asks for it, and allows the
// labour-ratio pricing.
bool CategoryStatementLayout(const TGlobal& g, TColumns& layout) {
    return CategoryLayout(g, layout, false, "구분", true);
}

// Every row carries the registration number in its first column.
bool CategorySubtotalLayout(const TGlobal& g, TColumns& layout) {
    // The row-kind column is headed "공종구분" here, and the labour-ratio replacement is not applied.
    return CategoryLayout(g, layout, true, "공종구분", false);
}

// Item columns, the quantity or design quantity and change, the eight prices, the remark, the
// detail category, the codes; the purchase-tax, insurance and industry columns where asked.
void AddLaterStatement(const TGlobal& g, TColumns& layout, bool design, bool purchaseTax) {
    // Unlike the category layouts, this starts with the full six item columns, including the
    // underscore and number columns.
    Append(layout, kItemColumns);
    // Here both design-quantity columns are visible, with width 3072 each; the category layouts
    // can hide the change column.
    if (design)
        Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                     Column(F::IncrQty, "증감수량", 3072, K::Number, 11)});
    else
        Add(layout, {Column(F::Qty, "수량", 3072, K::Number, 12)});
    AddPrices(layout, 11, 12);
    Add(layout, {kRemark, kItemKind, Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2), kOriCode});
    // The first three organisation-1 columns are added: purchase tax, insurance quantity and
    // industry name. 19 quantity columns then become 22, and 20 design-quantity columns become 23.
    if (purchaseTax) Append(layout, kOrg1Columns, 3);
}

// The later judge ways 5, 6, 8, 11 and 13; design quantities under judge way 6. The sheet has
// the survey statement's shape (22 or 23 columns), so the purchase-tax, insurance and industry
// columns are always there.
bool LaterJudgeWayLayout(const TGlobal& g, TColumns& layout) {
    // Judge ways 7 and 9 are refused here, although the category layouts take them.
    if (!OneOf(g.iJudgeWay, {5, 6, 8, 11, 13})) return false;
    // The third argument picks design quantities only for judge way 6, and the purchase-tax
    // columns are always requested.
    AddLaterStatement(g, layout, g.iJudgeWay == 6, true);
    return true;
}

// The purchase-tax columns always; design quantities under judge way 6 where the organisation
// asks for them, and where its import reads a quantity change back (judge ways 7 and 14, and 8
// with a file format version).
bool PurchaseTaxLayout(const TGlobal& g, TColumns& layout) {
    const TOrgProfile org = g.Profile();
    // A file format version that is blank after trimming counts as none. With such a version,
    // judge way 8 gives plain quantities even for an organisation that reads changes back.
    const bool readBack =
        org.ReadsQuantityChangesBack() &&
        (OneOf(g.iJudgeWay, {7, 14}) || (g.iJudgeWay == 8 && !Trimmed(g.sFileSpecVer).empty()));
    // This layout never returns false. The purchase-tax columns are always added; only the choice
    // of quantity columns depends on the organisation and the judge way.
    AddLaterStatement(g, layout,
                      (org.DesignQuantitiesUnderJudgeWay6() && g.iJudgeWay == 6) || readBack, true);
    return true;
}

// Part of the bid statement's layouts: the simple one for bid kinds "0" and "A0", design
// quantities under judge way 6, quantities (without review trade) under 5, 11 and 13.
bool KindNamesLayout(const TGlobal& g, TColumns& layout) {
    // The simple bid kinds skip the judge-way check below, so they get a layout under any judge
    // way.
    const bool simple = g.sBidKind == "0" || g.sBidKind == "A0";
    if (!simple && !OneOf(g.iJudgeWay, {5, 6, 11, 13})) return false;
    if (simple) {
        // Organisation columns are switched off here, so no purchase-tax columns ever appear. The
        // evaluation column is added separately after the branches.
        layout =
            StatementLayout(TStatementLayoutKind::Simple, g.iOrgNo, g.bStdMarketPrice != 0, false);
    } else if (g.iJudgeWay == 6) {
        layout = StatementLayout(TStatementLayoutKind::DesignQuantity, g.iOrgNo,
                                 g.bStdMarketPrice != 0, false);
    } else {
        // Each column except the review column is appended on its own, so the columns after it
        // move down one: the reference-price code goes from column 18 to 17.
        for (const TStatementColumn& c : StatementLayout(TStatementLayoutKind::Quantity, g.iOrgNo,
                                                         g.bStdMarketPrice != 0, false))
            if (c.field != F::EstimateGJ) Append(layout, {c});
    }
    // This applies after all three branches, so unlike StatementLayout even the simple layout gets
    // the evaluation column here.
    if (g.Profile().StatementCarriesEvaluationColumn()) Append(layout, kOrg4Columns);
    return true;
}

// The bid statement's layouts with the review trade; design quantities under judge way 6.
bool ReviewTradeLayout(const TGlobal& g, TColumns& layout) {
    // There is no judge-way check and the result is always true. withOrgColumns keeps its default,
    // so the organisation columns and the review column stay.
    layout = StatementLayout(g.iJudgeWay == 6 ? TStatementLayoutKind::DesignQuantity
                                              : TStatementLayoutKind::Quantity,
                             g.iOrgNo, g.bStdMarketPrice != 0);
    return true;
}

// Judge ways 6, 7 and 8; design quantities under 6 and 7.
bool ContractTradesLayout(const TGlobal& g, TColumns& layout) {
    // Judge ways 6 and 7 give design quantities and 8 gives plain quantities. The three
    // purchase-tax columns depend on the organisation, whereas LaterJudgeWayLayout always adds
    // them.
    if (!OneOf(g.iJudgeWay, {6, 7, 8})) return false;
    AddLaterStatement(g, layout, g.iJudgeWay != 8,
                      g.Profile().StatementCarriesPurchaseTaxColumns());
    return true;
}

// The statement with newly registered items: the applied quantity change is the input.
bool NewItemsLayout(const TGlobal& g, TColumns& layout) {
    // Judge way 10 is accepted here, and by no other layout with a judge-way list.
    if (!OneOf(g.iJudgeWay, {5, 6, 7, 8, 9, 10, 11, 13})) return false;
    AddNameColumns(layout, F::DetailCd, "순번", 2048);
    // The change column is headed as the applied quantity and uses the input format 11, since it
    // is what the bidder enters.
    Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                 Column(F::IncrQty, "적용수량", 3072, K::Number, 11)});
    AddPrices(layout, 11, 12);
    // Format 13 is used only in this layout, and the table row for this layout is the only one
    // that sets extendedFormats.
    Add(layout, {kRemark, kItemKind, kOriCode,
                 Column(F::PermitType, "내역수정공종구분", 3584, K::Text, 13)});
    return true;
}

// Never refuses. It has a single quantity column and no reference-price code, 16 columns in all.
bool WorkTypeLayout(const TGlobal&, TColumns& layout) {
    AddNameColumns(layout, F::DetailCd, "순번", 2048);
    Add(layout, {Column(F::Qty, "수량", 3072, K::Number, 12)});
    AddPrices(layout, 11, 12);
    Add(layout, {kRemark, kItemKind, kOriCode});
    return true;
}

// The surveyed unit prices, for the surveyor to fill in.
bool SurveyUnitPriceLayout(const TGlobal&, TColumns& layout) {
    // Eight columns start from the name, with no code column. The surveyed unit prices are the
    // inputs in format 10, and their total uses format 5.
    Add(layout,
        {Column(F::Name, "품명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "수량", 3072, K::Number, 12),
         Column(F::SurMPrice, "재료비단가", 3584, K::Number, 10),
         Column(F::SurLPrice, "노무비단가", 3584, K::Number, 10),
         Column(F::SurEPrice, "경비단가", 3584, K::Number, 10),
         Column(F::SurTPrice, "합계단가", 3584, K::Number, 5)});
    return true;
}

bool SurveyStatementLayout(const TGlobal&, TColumns& layout) {
    // The heading of the reference-price code column is fixed to the standard market price here,
    // whatever the global flag says.
    Append(layout, kItemColumns);
    Add(layout, {Column(F::Qty, "수량", 3072, K::Number, 12),
                 Column(F::SurMPrice, "조사재료비단가", 3584, K::Number, 11),
                 Column(F::SurLPrice, "조사노무비단가", 3584, K::Number, 11),
                 Column(F::SurEPrice, "조사경비단가", 3584, K::Number, 11),
                 Column(F::SurTPrice, "조사합계단가", 3584, K::Number, 12),
                 Column(F::SurMCost, "조사재료비", 3584, K::Number, 6),
                 Column(F::SurLCost, "조사노무비", 3584, K::Number, 6),
                 Column(F::SurECost, "조사경비", 3584, K::Number, 6),
                 Column(F::SurTCost, "조사합계금액", 3584, K::Number, 6),
                 Column(F::Remark, "비고", 6400, K::Text, 2), kItemKind,
                 Column(F::ACode, "표준시장단가코드", 3584, K::Text, 2), kOriCode});
    // The purchase-tax, insurance and industry columns are always added, as in AddLaterStatement
    // with purchaseTax true.
    Append(layout, kOrg1Columns, 3);
    return true;
}

// The subcontract statement with quantities and the three prices: judge ways 5 to 8, 11, 13.
bool SubcontractStatementLayout(const TGlobal& g, TColumns& layout) {
    // The bid prices use format 5, the three subcontract input prices use format 10 and the
    // subcontract quantity uses format 11, so only the subcontract values are filled in.
    if (!OneOf(g.iJudgeWay, {5, 6, 7, 8, 11, 13})) return false;
    Add(layout,
        {Column(F::DetailCd, "코드번호", 2048, K::Text, 3),
         Column(F::Name, "품명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "입찰수량", 3072, K::Number, 12),
         Column(F::SubQty, "하도급수량", 3072, K::Number, 11),
         Column(F::MPrice, "재료비입찰단가", 3584, K::Number, 5),
         Column(F::LPrice, "노무비입찰단가", 3584, K::Number, 5),
         Column(F::EPrice, "경비입찰단가", 3584, K::Number, 5),
         Column(F::TPrice, "합계입찰단가", 3584, K::Number, 5),
         Column(F::SubMPrice, "재료비하도급단가", 3584, K::Number, 10),
         Column(F::SubLPrice, "노무비하도급단가", 3584, K::Number, 10),
         Column(F::SubEPrice, "경비하도급단가", 3584, K::Number, 10),
         Column(F::SubTPrice, "합계하도급단가", 3584, K::Number, 5), kRemark, kItemKind,
         Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2), kOriCode});
    return true;
}

// One subcontract unit price per item.
bool SubcontractUnitPriceLayout(const TGlobal& g, TColumns& layout) {
    // Never refuses. The design unit price is read from the surveyed total price field, and only
    // the subcontract unit price uses an input format.
    Add(layout,
        {Column(F::DetailCd, "코드번호", 2048, K::Text, 3),
         Column(F::Name, "세부공종명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "수량", 3072, K::Number, 12),
         Column(F::SurTPrice, "설계단가", 3584, K::Number, 5),
         Column(F::TPrice, "입찰단가", 3584, K::Number, 5),
         Column(F::SubTPrice, "하도급단가", 3584, K::Number, 11),
         Column(F::SubTCost, "하도급금액", 3584, K::Number, 6), kRemark, kItemKind,
         Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2), kOriCode});
    return true;
}

// The subcontracted items, with the design price and the code where the organisation asks.
bool SubcontractedItemsLayout(const TGlobal& g, TColumns& layout) {
    // With the design price there are 11 columns, and the reference-price code sits after the
    // subcontract price under the header "코드번호". Without it there are 9 columns, with neither the
    // design price nor the code.
    if (g.Profile().SubcontractedItemsShowDesignPrice()) {
        Add(layout,
            {Column(F::DetailCd, "세부공종번호", 2048, K::Text, 3),
             Column(F::Name, "세부공종명", 7168, K::Text, 3),
             Column(F::Size, "규격", 5120, K::Text, 3), Column(F::Unit, "단위", 1536, K::Text, 3),
             Column(F::Qty, "수량", 3072, K::Number, 12),
             Column(F::SurTPrice, "설계단가(A)", 3584, K::Number, 5),
             Column(F::TPrice, "입찰단가(B)", 3584, K::Number, 5),
             Column(F::SubTPrice, "하도급 단가(C)", 3584, K::Number, 10),
             Column(F::ACode, "코드번호", 3584, K::Text, 3),
             Column(F::TCost, "입찰금액", 3584, K::Number, 6),
             Column(F::SubTCost, "하도급금액", 3584, K::Number, 6)});
        return true;
    }
    Add(layout,
        {Column(F::DetailCd, "세부공종코드", 2048, K::Text, 3),
         Column(F::Name, "세부공종명", 7168, K::Text, 3), Column(F::Size, "규격", 5120, K::Text, 3),
         Column(F::Unit, "단위", 1536, K::Text, 3), Column(F::Qty, "수량", 3072, K::Number, 12),
         Column(F::TPrice, "입찰단가", 3584, K::Number, 5),
         Column(F::SubTPrice, "하도급단가", 3584, K::Number, 10),
         Column(F::TCost, "입찰금액", 3584, K::Number, 6),
         Column(F::SubTCost, "하도급금액", 3584, K::Number, 6)});
    return true;
}

// The split among subcontracted industries: the subcontract quantity and prices to fill in,
// then the bid's prices; the registration number after the part name where the sheets carry it.
void IndustryLayout(const TGlobal& g, TColumns& layout, bool permitType) {
    const TOrgProfile org = g.Profile();
    // Merging needs both the judge-way type 1 and the organisation rule. It changes only four
    // headers; the fields stay the expense fields and the material columns remain.
    const bool merged = g.iJudgeWayType == 1 && org.IndustrySplitJoinsMaterialAndExpense();
    const char* subExpense = merged ? "(재료비+경비)하도급단가" : "경비하도급단가";
    const char* subExpenseCost = merged ? "(재료비+경비)하도급금액" : "경비하도급금액";
    const char* expense = merged ? "(재료비+경비)입찰단가" : "경비입찰단가";
    const char* expenseCost = merged ? "(재료비+경비)입찰금액" : "경비입찰금액";
    // 28 columns in all: 7 item and quantity columns, 8 subcontract columns, 8 bid columns, and
    // then the remark, item kind, code, original code and part name.
    Add(layout, {Column(F::PartCd, "공종코드", 2048, K::Text, 3),
                 Column(F::DetailCd, "코드번호", 2048, K::Text, 3),
                 Column(F::Name, "품명", 7168, K::Text, 3),
                 Column(F::Size, "규격", 5120, K::Text, 3),
                 Column(F::Unit, "단위", 1536, K::Text, 3),
                 Column(F::Qty, "입찰수량", 3072, K::Number, 12),
                 Column(F::SubQty, "하도급수량", 3072, K::Number, 11),
                 Column(F::SubMPrice, "재료비하도급단가", 3584, K::Number, 10),
                 Column(F::SubMCost, "재료비하도급금액", 3584, K::Number, 6),
                 Column(F::SubLPrice, "노무비하도급단가", 3584, K::Number, 10),
                 Column(F::SubLCost, "노무비하도급금액", 3584, K::Number, 6),
                 Column(F::SubEPrice, subExpense, 3584, K::Number, 10),
                 Column(F::SubECost, subExpenseCost, 3584, K::Number, 6),
                 Column(F::SubTPrice, "합계하도급단가", 3584, K::Number, 5),
                 Column(F::SubTCost, "합계하도급금액", 3584, K::Number, 6),
                 Column(F::MPrice, "재료비입찰단가", 3584, K::Number, 5),
                 Column(F::MCost, "재료비입찰금액", 3584, K::Number, 6),
                 Column(F::LPrice, "노무비입찰단가", 3584, K::Number, 5),
                 Column(F::LCost, "노무비입찰금액", 3584, K::Number, 6),
                 Column(F::EPrice, expense, 3584, K::Number, 5),
                 Column(F::ECost, expenseCost, 3584, K::Number, 6),
                 Column(F::TPrice, "합계입찰단가", 3584, K::Number, 5),
                 Column(F::TCost, "합계입찰금액", 3584, K::Number, 6),
                 kRemark,
                 kItemKind,
                 Column(F::ACode, ACodeHeader(g), 3584, K::Text, 2),
                 kOriCode,
                 Column(F::PartName, "대공종", 5120, K::Text, 3)});
    // The registration number becomes column 28, right after the part name, only where the
    // organisation's sheets carry it.
    if (org.SheetsCarryRegistrationNumber())
        Add(layout, {Column(F::RegText, "사업자등록번호", 3584, K::Text, 3)});
    // The permit-type column always comes last. Here it uses format 2, whereas the new-items
    // statement uses format 13.
    if (permitType) Add(layout, {Column(F::PermitType, "내역수정공종구분", 3584, K::Text, 2)});
}

bool IndustrySplitLayout(const TGlobal& g, TColumns& layout) {
    IndustryLayout(g, layout, false);
    return true;
}

bool IndustrySplitPermitLayout(const TGlobal& g, TColumns& layout) {
    IndustryLayout(g, layout, true);
    return true;
}

// The subcontract cost statement: the surveyed and subcontract amounts are filled in.
bool CostStatementLayout(const TGlobal&, TColumns& layout) {
    // The row label sits in the name column. The surveyed and subcontract amounts use format 9,
    // and the bid amount uses format 6.
    Add(layout, {Column(F::Name, "구분", 8192, K::Text, 3),
                 Column(F::SurCost, "조사금액", 4096, K::Number, 9),
                 Column(F::TCost, "입찰금액", 4096, K::Number, 6),
                 Column(F::SubTCost, "하도급금액", 4096, K::Number, 9)});
    return true;
}

bool CostAmountLayout(const TGlobal&, TColumns& layout) {
    Add(layout, {Column(F::Name, "구분", 8192, K::Text, 3),
                 Column(F::SubTCost, "하도급금액", 4096, K::Number, 9)});
    return true;
}

// The blank form: the design-quantity statement with organisation 1's columns.
bool BlankFormLayout(const TGlobal&, TColumns& layout) {
    // Always design quantities with a fixed standard-market-price header. This gives the 23-column
    // shape of AddLaterStatement with the purchase-tax columns, whatever the flag or organisation.
    Append(layout, kItemColumns);
    Add(layout, {Column(F::OriQty, "설계수량", 3072, K::Number, 12),
                 Column(F::IncrQty, "증감수량", 3072, K::Number, 11)});
    AddPrices(layout, 11, 12);
    Add(layout,
        {kRemark, kItemKind, Column(F::ACode, "표준시장단가코드", 3584, K::Text, 2), kOriCode});
    Append(layout, kOrg1Columns, 3);
    return true;
}

// The bid statement's own choice: the simple layout for bid kinds "0" and "A0".
bool BidStatementLayout(const TGlobal& g, TColumns& layout) {
    // The value-initialised kind is read only after ChooseBidStatementLayout succeeds; on failure
    // the function returns before using it.
    TStatementLayoutKind kind{};
    if (!ChooseBidStatementLayout(g.sBidKind, g.iJudgeWay, kind)) return false;
    // Organisation columns are included, since withOrgColumns keeps its default of true.
    layout = StatementLayout(kind, g.iOrgNo, g.bStdMarketPrice != 0);
    return true;
}

// The layout the import reads back, without organisation columns: design quantities under
// judge ways 3 and 4, quantities otherwise.
bool ReadBackLayout(const TGlobal& g, TColumns& layout) {
    // Never refuses: every judge way outside 3 and 4, including ones no other layout takes, gives
    // the quantity kind. No organisation columns are added.
    layout =
        StatementLayout(g.iJudgeWay == 3 || g.iJudgeWay == 4 ? TStatementLayoutKind::DesignQuantity
                                                             : TStatementLayoutKind::Quantity,
                        g.iOrgNo, g.bStdMarketPrice != 0, false);
    return true;
}

// As the bid statement's layouts by judge way, for judge ways 1 to 4 only.
bool QuantityJudgeWayLayout(const TGlobal& g, TColumns& layout) {
    // Unlike BidStatementLayout, the bid kind is ignored, so "0" and "A0" never get the simple
    // layout here.
    if (g.iJudgeWay < 1 || g.iJudgeWay > 4) return false;
    layout =
        StatementLayout(g.iJudgeWay == 3 || g.iJudgeWay == 4 ? TStatementLayoutKind::DesignQuantity
                                                             : TStatementLayoutKind::Quantity,
                        g.iOrgNo, g.bStdMarketPrice != 0);
    return true;
}

// ---- The table of statement exports ------------------------------------------------------------

// Word "부계약공종" for a bid, "계약" for a contract.
std::string SubcontractTradeWord(const TGlobal& g) {
    return g.IsContract() ? "계약" : "부계약공종";
}

// The subcontract statements of the plan review, or of the contract.
std::string SubcontractWord(const TGlobal& g) {
    return g.Profile().SubcontractsArePlanReviews() ? "하도급계획심사업종" : "하도급계약";
}

// Fields a row does not name take the defaults of TStatementExportDef. The lookup returns the
// first row with a matching name, so a later row with a duplicate name could never be reached.
const TStatementExportDef kStatementExports[] = {
    // The older form, read back by the itemised import: no organisation columns.
    {.name = "olderBidStatement",
     .dialog = &TJobContext::sdlg_Bid,
     .subject = TNameSubject::PartCode,
     .itemKindCodes = 3,
     .layout = ReadBackLayout},
    {.name = "bidStatement",
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = BidStatementLayout},
    // The items a sub-contractor may price.
    {.name = "subcontractTrades",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word = SubcontractTradeWord,
     .title = "부계약공종내역",
     .empty = TEmptyCheck::NoData,
     .subcontractOnly = true,
     .layout = QuantityJudgeWayLayout,
     .remarks = {.org101KindsForAll = true,
                 .permitPriceQty105 = false,
                 .permitUnderJudgeWay7 = true}},
    // Split by work category, read back by its import; marked with the bidder's number.
    {.name = "categoryStatement",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .captionStop = false,
     .empty = TEmptyCheck::NoData,
     .itemsOnly = true,
     .labourRatioPricing = true,
     .layout = CategoryStatementLayout,
     .remarks = {.provisionalKinds = true},
     .mark = TOriginMark::Stamp},
    {.name = "subcontractedItems",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word = [](const TGlobal&) -> std::string { return "하도급"; },
     .empty = TEmptyCheck::NoDataToExport,
     .gridMessage = "하도급내역을 나타내는 그리드에 문제가 있습니다.",
     .refusedWhen = &TOrgProfile::RefusesSubcontractedItems,
     .refusal = "관리자에게 문의",
     .source = TRowSource::SubcontractedItems,
     .layout = SubcontractedItemsLayout},
    {.name = "subcontractStatement",
     .dialog = &TJobContext::sdlg_hadodata,
     .word = [](const TGlobal&) -> std::string { return "하도급"; },
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급내역을 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::WithSubcontract,
     .layout = SubcontractStatementLayout},
    {.name = "laterJudgeWayStatement",
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = LaterJudgeWayLayout},
    {.name = "subcontractUnitPrices",
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) -> std::string { return "하도급"; },
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급내역을 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::WithSubcontract,
     .layout = SubcontractUnitPriceLayout},
    {.name = "industrySplit",
     .dialog = &TJobContext::sdlg_hadodata,
     .word = SubcontractWord,
     .nameTail = "내역서_",
     .subject = TNameSubject::Industry,
     .empty = TEmptyCheck::NoData,
     .gridMessage = "내역 데이타를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::Industry,
     .layout = IndustrySplitLayout,
     .remarks = {.provisionalKinds = true},
     .mark = TOriginMark::StampWhereRegistered},
    {.name = "purchaseTaxStatement",
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = PurchaseTaxLayout},
    {.name = "kindNamesStatement",
     .dialog = &TJobContext::sdlg_Bid,
     .empty = TEmptyCheck::NoData,
     .layout = KindNamesLayout,
     .remarks = {.kindNamesForAll = true}},
    {.name = "subcontractCostStatement",
     .dialog = &TJobContext::sdlg_hadodata,
     .word = [](const TGlobal&) -> std::string { return "하도급계약공사비산출서"; },
     .nameTail = "_",
     .subject = TNameSubject::SubcontractName,
     .title = "하도급계약공사비산출서",
     .failureTitle = "하도급계약공사비산출서 ",
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급계약내역서를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::CostRows,
     .layout = CostStatementLayout},
    {.name = "reviewTradeSubcontractTrades",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word = SubcontractTradeWord,
     .title = "부계약공종내역",
     .empty = TEmptyCheck::NoDataToExport,
     .gridMessage = "부계약공종내역을 나타내는 그리드에 문제가 있습니다.",
     .subcontractOnly = true,
     .layout = ReviewTradeLayout,
     .remarks = {.org101KindsForAll = true, .permitPriceQty105 = false}},
    {.name = "subcontractCostAmounts",
     .dialog = &TJobContext::sdlg_hadodata,
     .word = [](const TGlobal&) -> std::string { return "하도급계약공사비산출서"; },
     .nameTail = "_",
     .subject = TNameSubject::SubcontractName,
     .title = "하도급계약공사비산출서",
     .failureTitle = "하도급계약공사비산출서 ",
     .empty = TEmptyCheck::NoData,
     .gridMessage = "하도급계약내역서를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::CostRows,
     .layout = CostAmountLayout},
    {.name = "contractSubcontractTrades",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .word = [](const TGlobal& g) -> std::string {
         // A contract gets the word with "_계약" appended; a bid gets the plain word, as in
         // SubcontractTradeWord.
         return g.IsContract() ? "부계약공종_계약" : "부계약공종";
     },
     .empty = TEmptyCheck::NoData,
     .subcontractOnly = true,
     .layout = ContractTradesLayout,
     .remarks = {.org101KindsForAll = true, .permitPriceQty105 = false}},
    {.name = "newItemsStatement",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .empty = TEmptyCheck::NoData,
     .source = TRowSource::WithNewItems,
     .layout = NewItemsLayout,
     .remarks = {.permitAny = "물량내역수정 허용공종"},
     .extendedFormats = true},
    {.name = "industrySplitWithPermitType",
     .dialog = &TJobContext::sdlg_hadodata,
     .word = SubcontractWord,
     .nameTail = "내역서_",
     .subject = TNameSubject::Industry,
     .empty = TEmptyCheck::NoData,
     .gridMessage = "내역 데이타를 나타내는 그리드에 문제가 있습니다.",
     .source = TRowSource::Industry,
     .layout = IndustrySplitPermitLayout,
     .remarks = {.permitAny = "물량내역수정 허용 공종", .provisionalKinds = true},
     .mark = TOriginMark::StampWhereRegistered},
    {.name = "workTypeStatement",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .nameTail = "내역(부계약)_",
     .empty = TEmptyCheck::NoData,
     .byWorkType = true,
     .layout = WorkTypeLayout},
    // Split by work category with a subtotal per category and a total.
    {.name = "categoryStatementWithSubtotals",
     .dialog = &TJobContext::sdlg_Bid_Bu,
     .captionStop = false,
     .empty = TEmptyCheck::NoData,
     .itemsOnly = true,
     .labourRatioPricing = true,
     .layout = CategorySubtotalLayout,
     .remarks = {.provisionalKinds = true},
     .mark = TOriginMark::StampAndSubtotals},
    {.name = "surveyUnitPrices",
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) -> std::string { return "조사단가"; },
     .nameTail = "_",
     .checkPrefix = false,
     .title = "조사단가",
     .empty = TEmptyCheck::NoData,
     .gridMessage = "조사단가를 나타내는 그리드에 문제가 있습니다.",
     .layout = SurveyUnitPriceLayout},
    {.name = "blankStatementForm",
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) -> std::string { return "입찰"; },
     .extension = "(양식).xls",
     .source = TRowSource::None,
     .layout = BlankFormLayout},
    {.name = "surveyStatement",
     .dialog = &TJobContext::sdlg_Bid,
     .word = [](const TGlobal&) -> std::string { return "조사"; },
     .checkPrefix = false,
     .empty = TEmptyCheck::NoData,
     .layout = SurveyStatementLayout},
};

} // namespace

// A linear search compares names exactly. The pointer refers to the static table, so it stays
// valid for the whole program; an unknown name gives nullptr.
const TStatementExportDef* FindStatementExport(std::string_view name) {
    for (const TStatementExportDef& def : kStatementExports)
        if (name == def.name) return &def;
    return nullptr;
}

} // namespace exports
} // namespace tw
