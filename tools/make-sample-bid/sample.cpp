/*
 * Fills an open database with a complete sample bid whose contents are fixed by the options and
 * seed. WriteSample runs the schema SQL and SampleWriter::Write inside one transaction.
 * SampleWriter draws every varying value from one Rng, so a seed reproduces the same rows only
 * while the order of draws stays unchanged. Each part writes its statement lines into Bid_Detail
 * and side tables. Along the way it collects review-trade sums, subcontract sums per industry,
 * overhead lines, used catalogue codes and the first reviewed items in member containers. The
 * later Write steps turn those containers into summary tables.
 */
#include "sample.h"

#include "catalogue.h"
#include "images.h"
#include "prng.h"
#include "schema_sql.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sample {

namespace {

// --- Values ------------------------------------------------------------------------------

// Amount of quantity x unit price cut to a whole number the way the statements cut it in SQL:
// the first 16 characters of the product's text, read as an integer.
std::int64_t Cut(double quantity, double price) {
    char text[64];
    // "%.15g" prints at most 15 significant digits, and strtoll stops at the decimal point. So
    // 12.5 x 1234 gives "15425", which becomes 15425, and 2.5 x 3 gives "7.5", which becomes 7.
    // Negative products are cut toward zero, so -7.5 becomes -7.
    std::snprintf(text, sizeof text, "%.15g", quantity * price);
    std::string head(text);
    // At most 16 characters are read, matching the statements' SQL cut.
    head.resize(std::min<std::size_t>(head.size(), 16));
    return std::strtoll(head.c_str(), nullptr, 10);
}

// Applies a per-mille factor with integer division, so the result is cut toward zero. For example,
// Scale(1234, 860) = 1061240 / 1000 = 1061.
std::int64_t Scale(std::int64_t value, std::int64_t perMille) {
    return value * perMille / 1000;
}

// Sequence 5 gives "1000005". Codes of one part are seven digits while the sequence stays below
// 9000000, so they sort in the order the lines were created.
std::string DetailCode(int sequence) {
    return std::to_string(1000000 + sequence);
}

// One line of the statement; groups get their sums after their children are known.
struct Line {
    std::string part;
    std::string code;
    // "0" marks a top-level line. Children store their parent's code here.
    std::string parent = "0";
    int level = 1;
    // "S" for items; NewGroup sets "G" for groups.
    std::string cls = "S";
    std::string kind = "0";
    std::string sundryPos;
    std::string num;
    std::string name, size, unit;
    double qty = 1;
    // Design quantity. When it is empty, WriteDetail leaves out BD_ORIQTY and WriteItem skips the
    // review sums.
    std::optional<double> oriQty;
    // Bid unit prices, per component.
    std::int64_t mPrice = 0, lPrice = 0, ePrice = 0;
    std::int64_t mCost = 0, lCost = 0, eCost = 0, tCost = 0;
    // Reference unit prices. The shown code sets all three together or none, and WriteDetail
    // relies on this when it reads all three after checking only msPrice.
    std::optional<std::int64_t> msPrice, lsPrice, esPrice;
    std::string aCode, oriCode, oriName, oriSize, oriUnit;
    std::string estimateGJ = "0";
    std::string itemKind = "0";
    std::string memo;
    std::string mNegative = "N";
    std::string qtyModified = "0", itemModified = "0";
    double sumPQty = 1;
    double dRate = 0;
    int buyTax = 0, buyTaxCalcType = 1, estimateKind = 0, nPermitQty = 1, nPermitType = 0;
    int subcont = 0;
    std::string insuranceQty, workName;
    std::string calcYN = "Y";
    std::string partCd;
    std::string oriForm;

    // Each cost is the quantity times the unit price, cut per component. The total adds the three
    // cut costs instead of cutting the summed price. Call this again after any change to qty or a
    // price, as NewItem, addSpecial and ApplyFixedChange do.
    void Price() {
        mCost = Cut(qty, static_cast<double>(mPrice));
        lCost = Cut(qty, static_cast<double>(lPrice));
        eCost = Cut(qty, static_cast<double>(ePrice));
        tCost = mCost + lCost + eCost;
    }
};

// Running material, labour and expense cost totals over the lines passed to Add.
struct Sums {
    std::int64_t m = 0, l = 0, e = 0;
    void Add(const Line& line) {
        m += line.mCost;
        l += line.lCost;
        e += line.eCost;
    }
    std::int64_t Total() const { return m + l + e; }
};

// One overhead row of a part: its detail code, rate and amount. WriteIndustries spreads these over
// the industries.
struct OverheadLine {
    std::string code;
    double rate;
    std::int64_t amount;
};

// Keyed by part code in overheads_. The direct cost becomes the denominator of each industry's
// share.
struct PartOverheads {
    double direct = 0; // direct cost of the part
    std::vector<OverheadLine> lines;
};

// Sums of design quantity times reference price for one review trade, which WriteEstimateInfo
// writes out.
struct ReviewSums {
    std::int64_t m = 0, l = 0, e = 0;
};

// Owns the long-lived table writers and everything collected across parts. It keeps references to
// db and options, so both must outlive it.
class SampleWriter {
public:
    // The seed is XORed with a fixed constant before seeding, so seed 0 does not start the
    // generator from state 0.
    SampleWriter(Database& db, const Options& options)
        : db_(db), options_(options), rng_(options.seed ^ 0x5EEDB1D5A3F1E2D7ull),
          detail_(db, "Bid_Detail"), exImport_(db, "BID_EXIMPORT"), addQty_(db, "Bid_DETAILAddqty"),
          subcontract_(db, "BID_SUBCONTRACT"), industryDetail_(db, "BID_INDUSTRYDETAIL"),
          partSpec_(db, "BID_INDUSTRYPARTSPEC"), deleted_(db, "BID_DETAIL_DEL"),
          detailInfo_(db, "BID_DETAIL_INFO") {
        // Header values from the options override the defaults column by column. Columns that are
        // not in the defaults are added.
        header_ = DefaultHeader();
        for (const auto& [column, value] : options.header) header_[column] = value;
        // atoi turns a non-numeric id into 0. That matches no org kinds and selects the fallback
        // organisation name.
        orderOrgId_ = std::atoi(header_["BI_ORDERORGID"].c_str());
    }

    // The order matters. WriteEstimateInfo, WriteIndustries, WriteCatalogue and WriteReasonPapers
    // read the maps and lists that WritePart fills, so they must run after every part is written.
    void Write() {
        WriteHeader();
        for (int p = 1; p <= options_.parts; ++p) WritePart(p);
        WriteEstimateInfo();
        WriteIndustries();
        WriteCodeLists();
        WriteCatalogue();
        WriteSundries();
        WriteReasonPapers();
        WriteQuantityProofs();
        WritePerformance();
    }

private:
    // Defaults for Bid_Info. All values are text, and the column affinity decides what is stored
    // as a number.
    std::map<std::string, std::string> DefaultHeader() const {
        return {
            {"BI_FileVer", "51200"},
            {"BI_FILESPECVER", "7.7"},
            {"BI_ConstCd", "2026-0417"},
            {"BI_BidNotiCd", "20261204117-00"},
            {"BI_EmCd", "E2026120417"},
            {"BI_BidName", "한빛초등학교 교사 증축 및 부대공사"},
            {"BI_InputType", "1"},
            {"BI_BidCloseDate", "2026-12-21 10:00"},
            {"BI_ORDERORGID", "101"},
            {"BI_MainDept", "시설사업국 시설총괄과"},
            {"BI_ChgrName", "김민수"},
            {"BI_ChgrTel", "042-724-7123"},
            {"BI_MainDept2", "공사계약과"},
            {"BI_ChgrName2", "이서연"},
            {"BI_ChgrTel2", "042-724-7231"},
            {"BI_DemName", "대전광역시교육청"},
            {"BI_DemDept", "시설과"},
            {"BI_DemChgrName", "박지훈"},
            {"BI_DemChgrTel", "042-616-8231"},
            {"BI_CoName", "(주)새솔종합건설"},
            {"BI_CoAddress", "대전광역시 유성구 대학로 99, 3층"},
            {"BI_CoRegNo", "314-81-12345"},
            {"BI_CoChiefName", "정하늘"},
            {"BI_IncidentYN", "N"},
            {"BI_Memo", "현장설명 생략"},
            {"BI_MainBP_Cd", "1"},
            {"BI_ConDay", "240"},
            {"BI_CostAccountType", "1"},
            {"BI_BidKind", "1"},
            {"BI_JudgeWay", "3"},
            {"BI_JUDGEWAYTYPE", "0"},
            {"BI_STDDIV", "1"},
            {"BI_ExpenseType", "1"},
            {"BI_BuyTax", "0"},
            {"BI_HRATE", "0.5"},
            {"BI_ADDCOST", "150000"},
            {"BI_ExceptRate", "0.3"},
            {"BI_SECTIONCOST", "0"},
        };
    }

    void WriteHeader() {
        {
            // Checks every requested column against the real table even when the table will be
            // dropped or left empty, so a misspelt --header fails in every mode. The block ends
            // this writer before the table can be dropped.
            const TableWriter columns(db_, "Bid_Info");
            for (const auto& [column, value] : options_.header)
                if (!columns.HasColumn(column)) throw ESampleError("Bid_Info has no column " + column);
        }
        if (options_.noHeaderTable) {
            db_.Exec("DROP TABLE Bid_Info");
            return;
        }
        if (options_.emptyHeader) return;
        TableWriter info(db_, "Bid_Info");
        // An explicit BI_OrderOrg from the options is kept. Otherwise the name is derived from the
        // organisation id.
        if (!options_.header.count("BI_OrderOrg")) {
            const int index = orderOrgId_ - 101;
            // Ids 101 to 116 index kOrderOrgNames, so 102 gives index 1. Any other id, including 0
            // from non-numeric text, gets the fallback text.
            header_["BI_OrderOrg"] = index >= 0 && index < 16 ? kOrderOrgNames[index] : "발주기관";
        }
        // Text goes in as text; the column affinity turns numbers into numbers.
        for (const auto& [column, value] : header_) info.Text(column, value);
        // Bid_Info receives exactly one row.
        info.Insert();
    }

    void WritePart(int p) {
        // Parts cycle through Fields(). When there are more parts than fields, part
        // Fields().size() + 1 reuses the first field again.
        const Field& field = Fields()[static_cast<std::size_t>(p - 1) % Fields().size()];
        const std::string part = std::to_string(p);
        // Counts completed cycles through the fields. Parts from the second cycle on get " 2", "
        // 3" and so on before the suffix in their name; the first cycle gets no suffix.
        const int round = (p - 1) / static_cast<int>(Fields().size());
        const std::string partName =
            std::string(field.partName) + (round ? " " + std::to_string(round + 1) + "공구" : "");
        // A rule that applies to the first part only keeps the fixed sample rows in one place.
        const bool first = p == 1;

        // One counter for the whole part. Groups, items, deleted lines, overheads and new lines
        // all take codes from it, so codes never repeat within a part.
        int sequence = 0;
        // Only items of kind "0" or "7" count toward the direct cost that the overheads are based
        // on.
        Sums direct;
        // Held back and written after all groups, so Bid_DETAIL_DEL rows follow the live lines.
        std::vector<Line> deleted;
        const int items = options_.items;
        std::vector<const SpecialItem*> specials;
        std::vector<const OrgKind*> orgKinds;
        // With fewer than 30 items the part has no closing group and no PS group, and every item
        // is ordinary.
        if (items >= 30) {
            for (const SpecialItem& s : kSpecialItems) specials.push_back(&s);
            for (const OrgKind& k : kOrgKinds)
                if (k.orderOrgId == orderOrgId_) orgKinds.push_back(&k);
        }
        // The PS group holds one item; the others are in the closing group.
        const int extra =
            specials.empty() ? 0 : static_cast<int>(specials.size() + orgKinds.size()) + 1;
        // For example, with 40 items, S special items and K org kinds, 40 - S - K - 1 items go to
        // the ordinary groups. If this is zero or less, no ordinary group is made.
        int ordinary = items - extra;

        int groupIndex = 0;
        int changeIndex = 0;
        // Groups take 6 to 14 items until the ordinary items run out, so the last group may be
        // smaller.
        while (ordinary > 0) {
            const int groupSize = std::min<int>(ordinary, static_cast<int>(rng_.Between(6, 14)));
            ordinary -= groupSize;
            const char* trade =
                field.trades[static_cast<std::size_t>(groupIndex) % field.trades.size()];
            // Counts how many times the trades have wrapped around. On the second lap a name gets
            // " (2)".
            const int lap = groupIndex / static_cast<int>(field.trades.size());
            // The group's code is taken before its children's codes, but the row is written only
            // in FinishGroup, once the sums are known.
            Line group = NewGroup(part, field, ++sequence, groupIndex);
            group.name = std::string(trade) + (lap ? " (" + std::to_string(lap + 1) + ")" : "");
            // Set only for groups that start a lap of the trades, that is for the first trade.
            group.nPermitType = groupIndex % static_cast<int>(field.trades.size()) == 0 ? 1 : 0;
            // Every third group is split into two floors one level further down.
            const int floors = groupIndex % 3 == 2 && groupSize >= 4 ? 2 : 0;
            Sums groupSums;
            int itemNo = 0;
            // Writes count items under parent at the given level and returns their sums. It also
            // adds each item's cost to the part's direct sums.
            auto addItems = [&](const Line& parent, int count, int level) {
                Sums sums;
                for (int i = 0; i < count; ++i) {
                    // Design lines the bid deleted: now and then, and always one in the first
                    // group.
                    if (rng_.Percent(2) || (groupIndex == 0 && i == 1)) {
                        // The deleted line uses up a code, an item number and random draws. The
                        // next live item's number therefore skips it.
                        deleted.push_back(
                            NewItem(part, field, ++sequence, parent, level, groupIndex));
                        deleted.back().num = parent.num + "." + std::to_string(++itemNo);
                        // NewItem may have set a pending added quantity for the deleted line.
                        // Clearing it keeps that quantity off the next written item.
                        pendingAddQty_.reset();
                    }
                    Line item = NewItem(part, field, ++sequence, parent, level, groupIndex);
                    item.num = parent.num + "." + std::to_string(++itemNo);
                    // changeIndex counts every item of the first part, so only its first three
                    // items get the fixed changes.
                    if (first) ApplyFixedChange(item, changeIndex++);
                    WriteItem(item);
                    sums.Add(item);
                    if (item.kind == "0" || item.kind == "7") direct.Add(item);
                }
                return sums;
            };
            // Floors add a level: group at 1, floor subgroups at 2, items at 3. Item numbers then
            // run like "3.1.1".
            if (floors) {
                const char* floorNames[] = {"지하층", "지상층"};
                for (int f = 0; f < floors; ++f) {
                    Line sub = NewGroup(part, field, ++sequence, groupIndex);
                    sub.level = 2;
                    sub.parent = group.code;
                    sub.name = floorNames[f];
                    sub.num = group.num + "." + std::to_string(f + 1);
                    // For a group of 9, the first floor gets 4 items and the second gets 5.
                    const int count = f == 0 ? groupSize / 2 : groupSize - groupSize / 2;
                    // addItems captures itemNo by reference, so resetting it here restarts
                    // numbering under each floor.
                    itemNo = 0;
                    const Sums s = addItems(sub, count, 3);
                    FinishGroup(sub, s);
                    groupSums.m += s.m;
                    groupSums.l += s.l;
                    groupSums.e += s.e;
                }
            } else {
                groupSums = addItems(group, groupSize, 2);
            }
            // The group sum over two floors equals the sum of the floor rows, because each floor
            // adds exactly what its own row reports.
            FinishGroup(group, groupSums);
            ++groupIndex;
        }

        if (!specials.empty()) {
            // Closing group with the items of the other kinds.
            Line group = NewGroup(part, field, ++sequence, groupIndex);
            group.name = "기타공종";
            Sums sums;
            int itemNo = 0;
            auto addSpecial = [&](const Line& parent, const char* kind, const char* name,
                                  const char* size, const char* unit, std::int64_t m,
                                  std::int64_t l, std::int64_t e) {
                // Calls NewItem only for a code and random draws. Every descriptive field is then
                // overwritten from the special item.
                Line item = NewItem(part, field, ++sequence, parent, parent.level + 1, groupIndex);
                item.kind = kind;
                item.name = item.oriName = name;
                item.size = item.oriSize = size;
                item.unit = item.oriUnit = unit;
                item.qty = 1;
                item.oriQty = 1;
                // Special items get no catalogue code, so they never reach ACODE.
                item.aCode.clear();
                item.msPrice = m;
                item.lsPrice = l;
                item.esPrice = e;
                item.mPrice = m;
                item.lPrice = l;
                item.ePrice = e;
                // "Y" when the material amount is negative; labour and expense are always written
                // "N".
                item.mNegative = m < 0 ? "Y" : "N";
                item.num = parent.num + "." + std::to_string(++itemNo);
                item.subcont = 0;
                item.workName.clear();
                item.insuranceQty.clear();
                item.qtyModified = "0";
                item.itemModified = "0";
                // Drops any added quantity that NewItem drew, so the special items never get a
                // Bid_DETAILAddqty row.
                pendingAddQty_.reset();
                // Only org 110 with kind "10" changes ED_ITEMKIND; every other special keeps
                // NewItem's value.
                if (orderOrgId_ == 110 && std::string(kind) == "10") item.itemKind = "11";
                // With quantity 1, each cost equals its unit price for amounts that print without
                // an exponent.
                item.Price();
                WriteItem(item);
                if (item.kind == "0" || item.kind == "7") direct.Add(item);
                return item;
            };
            for (const SpecialItem* s : specials)
                sums.Add(addSpecial(group, s->kind, s->name, s->size, s->unit, s->material,
                                    s->labour, s->expense));
            for (const OrgKind* k : orgKinds)
                sums.Add(addSpecial(group, k->kind, k->name, "", "식", k->material, 0, k->expense));
            FinishGroup(group, sums);
            ++groupIndex;

            // Provisional sum: a group of kind "4" with its item.
            Line ps = NewGroup(part, field, ++sequence, groupIndex);
            ps.kind = "4";
            ps.name = "미확정설계공종(PS)";
            // addSpecial captures itemNo by reference, so the PS item is numbered "<ps.num>.1".
            itemNo = 0;
            Sums psSums;
            psSums.Add(
                addSpecial(ps, "4", "전력 인입 시설부담금", "한전 부담금", "식", 0, 0, 8600000));
            FinishGroup(ps, psSums);
            ++groupIndex;
        }

        // Deleted lines are written only after every live line and group of the part.
        for (const Line& line : deleted) WriteDeleted(line);
        // sequence is passed by reference, so overhead codes follow the last item code, and the
        // new lines after them continue from there.
        WriteOverheads(part, field, sequence, direct);
        WriteNewAndAdded(part, field, sequence);

        // The part row is written last, after all its detail rows. For example, BP_AlterYN is "Y"
        // for parts 4 and 8, and BP_GOVSUPP_TYPE is 1 for even parts.
        TableWriter partTable(db_, "Bid_Part");
        partTable.Text("BP_Cd", part)
            .Text("BP_Name", partName)
            .Text("BP_PartCd", std::string(1, field.code))
            .Text("BP_PartKind", std::string(1, field.code))
            .Text("BP_AlterYN", p % 4 == 0 ? "Y" : "N")
            .Text("BP_ChgrName", "최현우")
            .Text("BP_ChgrTel", "042-724-71" + std::to_string(10 + p % 90))
            .Text("BP_MakerName", p % 2 ? "한결엔지니어링" : "대성설계")
            .Text("BP_MakerGrade", p % 2 ? "특급" : "고급")
            .Text("BP_MakerTel", "02-555-01" + std::to_string(10 + p % 90))
            .Text("BP_Memo", first ? "주공종" : "")
            .Int("BP_GovSupp", first ? 15000000 : 1200000 * p)
            .Int("BP_GovSupp2", first ? 4500000 : 0)
            .Int("BP_GOVSUPP_TYPE", p % 2 ? 0 : 1)
            .Insert();
    }

    // Groups have quantity 1 and unit "식". Their prices and costs are filled in by FinishGroup.
    Line NewGroup(const std::string& part, const Field& field, int sequence, int groupIndex) {
        Line group;
        group.part = part;
        group.code = DetailCode(sequence);
        group.cls = "G";
        group.num = std::to_string(groupIndex + 1);
        group.unit = "식";
        group.qty = 1;
        group.oriQty = 1;
        group.estimateGJ = ReviewTrade(groupIndex);
        group.partCd = std::string(1, field.code);
        return group;
    }

    // Maps group indices onto review trades "1" to "40"; group index 41 gives "2".
    static std::string ReviewTrade(int groupIndex) { return std::to_string(groupIndex % 40 + 1); }

    // With quantity 1, a group's unit prices equal its cost sums. The row goes to Bid_Detail only
    // here, so call this after all its children are written.
    void FinishGroup(Line& group, const Sums& sums) {
        group.mPrice = group.mCost = sums.m;
        group.lPrice = group.lCost = sums.l;
        group.ePrice = group.eCost = sums.e;
        group.tCost = sums.Total();
        group.oriName = group.name;
        group.oriUnit = group.unit;
        group.oriCode = group.part + "-" + group.code;
        WriteDetail(group);
    }

    // Draws the catalogue entry, quantity, price factors and flags from rng_ in a fixed order. Any
    // new draw shifts all later values for the same seed.
    Line NewItem(const std::string& part, const Field& field, int sequence, const Line& parent,
                 int level, int groupIndex) {
        // pick is the zero-based catalogue index. Plus one, it also forms the number part of the
        // item's catalogue code.
        const std::size_t pick = static_cast<std::size_t>(rng_.Next() % field.items.size());
        const CatalogItem& c = field.items[pick];
        Line item;
        item.part = part;
        item.code = DetailCode(sequence);
        item.parent = parent.code;
        item.level = level;
        item.name = item.oriName = c.name;
        item.size = item.oriSize = c.size;
        item.unit = item.oriUnit = c.unit;
        item.partCd = std::string(1, field.code);
        item.oriCode = part + "-" + item.code;
        item.qty = QuantityFor(item.unit);
        item.oriQty = item.qty;
        // Reference prices are 95.0 % to 110.0 % of the catalogue. For example, material 10000
        // with a factor of 1050 gives 10500.
        const auto refFactor = rng_.Between(950, 1100);
        item.msPrice = Scale(c.material, refFactor);
        item.lsPrice = Scale(c.labour, refFactor);
        item.esPrice = Scale(c.expense, refFactor);
        // Bid prices are 85.0 % to 100.0 % of the reference prices. For example, 10500 with a
        // factor of 900 gives 9450.
        const auto bidFactor = rng_.Between(850, 1000);
        item.mPrice = Scale(*item.msPrice, bidFactor);
        item.lPrice = Scale(*item.lsPrice, bidFactor);
        item.ePrice = Scale(*item.esPrice, bidFactor);
        if (rng_.Percent(35)) {
            char code[32];
            // The code is the field letter, the group index mod 10 plus 1 in two digits, and the
            // catalogue position in four digits. For example, field A, group 12, pick 11 gives
            // "A03-0012".
            std::snprintf(code, sizeof code, "%c%02d-%04zu", field.code,
                          static_cast<int>(groupIndex % 10) + 1, pick + 1);
            item.aCode = code;
            // Collected for WriteCatalogue, which writes one ACODE row per distinct code.
            aCodesUsed_.insert(code);
            item.nPermitQty = rng_.Percent(70) ? 0 : 1;
        } else {
            // Items without a catalogue code get kind "0" 60 % of the time, and otherwise a kind
            // from 1 to 7.
            item.itemKind = std::to_string(rng_.Percent(60) ? 0 : rng_.Between(1, 7));
            item.nPermitQty = rng_.Percent(30) ? 0 : 1;
        }
        item.estimateGJ = rng_.Percent(10) ? "0" : ReviewTrade(groupIndex);
        item.memo = rng_.Percent(8) ? "현장여건 반영" : "";
        item.buyTax = rng_.Percent(20) ? 1 : 0;
        item.buyTaxCalcType = static_cast<int>(rng_.Between(1, 3));
        item.estimateKind = rng_.Percent(5) ? static_cast<int>(rng_.Between(1, 2)) : 0;
        // Matches the group rule: only items in groups on the first trade of a lap get 1.
        item.nPermitType = groupIndex % static_cast<int>(field.trades.size()) == 0 ? 1 : 0;
        // 60 % of items are subcontracted to the industry the field assigns to this group index.
        // WriteSubcontract later finds that industry again by name.
        if (rng_.Percent(60)) {
            const Industry& industry =
                field.industries[static_cast<std::size_t>(groupIndex) % field.industries.size()];
            item.subcont = 1;
            item.workName = industry.name;
        }
        if (rng_.Percent(10)) {
            char text[32];
            // Formats the design quantity before any change below, so a lowered quantity does not
            // reach this column.
            std::snprintf(text, sizeof text, "%.2f", item.qty);
            item.insuranceQty = text;
        }
        // Changes the bidder made against the first design.
        const auto change = rng_.Between(0, 99);
        if (change < 4) { // quantity lowered
            // Lowers the quantity to 90 % and cuts it to two decimals. For example, design 12.34
            // gives 1110.6, which is cut to 1110 and becomes 11.10.
            item.qty = static_cast<double>(Cut(*item.oriQty * 90, 1)) / 100.0;
            item.qtyModified = "1";
        } else if (change < 7) { // quantity raised through an added quantity
            // The quantity itself stays at the design value. The increase lives only in
            // pendingAddQty_, which WriteItem writes for this same item.
            item.qtyModified = "1";
            pendingAddQty_ = static_cast<double>(rng_.Between(1, 500)) / 100.0;
        } else if (change < 10) { // 규격 changed
            // Changes only the shown size; the design size stays in oriSize.
            item.size = std::string(c.size) + " (변경)";
            item.itemModified = "1";
        }
        // Prices the item with the possibly lowered quantity.
        item.Price();
        return item;
    }

    // A design quantity of a plausible size for the unit, with two decimals where the unit
    // allows fractions.
    double QuantityFor(const std::string& unit) {
        // Units accepted by CountedUnit get whole numbers from 1 to 40. Other units are drawn in
        // hundredths: for example, TON gives 0.50 to 60.00 and other units 5.00 to 1800.00.
        if (CountedUnit(unit)) return static_cast<double>(rng_.Between(1, 40));
        std::int64_t low = 500, high = 180000; // metres
        if (unit == "TON") low = 50, high = 6000;
        if (unit == "M3") low = 100, high = 90000;
        if (unit == "M2") low = 500, high = 250000;
        return static_cast<double>(rng_.Between(low, high)) / 100.0;
    }

    // Rows that the job tests rely on, at fixed places of the first part: a decrease of 0.5,
    // an increase of 0.00001 and an item without design quantity.
    void ApplyFixedChange(Line& item, int index) {
        // Only the first three items of the first part are touched.
        if (index > 2) return;
        // Undoes whatever NewItem changed. Quantity and size return to the design values, so the
        // fixed rows always have the same shape.
        item.qty = item.oriQty.value_or(item.qty);
        item.size = item.oriSize;
        item.itemModified = "0";
        pendingAddQty_.reset();
        if (index == 0) {
            item.qtyModified = "1";
            // Quantity stays at design; WriteItem records an added quantity of -0.5.
            pendingAddQty_ = -0.5;
        } else if (index == 1) {
            item.qtyModified = "1";
            pendingAddQty_ = 0.00001;
        } else {
            item.qtyModified = "0";
            // Dropping the design quantity removes BD_ORIQTY from the row and keeps this item out
            // of the review sums.
            item.oriQty.reset();
        }
        // Reprices with the restored quantity.
        item.Price();
    }

    // Writes the line together with its side rows. It must come right after NewItem (or
    // ApplyFixedChange) for the same item, because it consumes pendingAddQty_.
    void WriteItem(const Line& item) {
        WriteDetail(item);
        exImport_.Text("BP_Cd", item.part)
            .Text("BD_DetailCd", item.code)
            .Real("BD_XLSQTY", item.qty)
            .Text("BD_QTYMODIFIED", "0")
            .Insert();
        // The reason text depends on the sign: positive amounts get the increase reason, and zero
        // or negative amounts get the other.
        if (pendingAddQty_) {
            addQty_.Text("BP_Cd", item.part)
                .Text("BD_DetailCd", item.code)
                .Real("BD_ADDQTY", *pendingAddQty_)
                .Text("BD_REASON",
                      *pendingAddQty_ > 0 ? "현장 실측 결과 물량 증가" : "설계 물량 과다")
                .Insert();
            pendingAddQty_.reset();
        }
        // Items under review with a design quantity add design quantity times reference price, per
        // component, to their trade.
        if (item.estimateGJ != "0" && item.oriQty) {
            ReviewSums& sums = review_[item.estimateGJ];
            sums.m += Cut(*item.oriQty, static_cast<double>(item.msPrice.value_or(0)));
            sums.l += Cut(*item.oriQty, static_cast<double>(item.lsPrice.value_or(0)));
            sums.e += Cut(*item.oriQty, static_cast<double>(item.esPrice.value_or(0)));
        }
        if (item.subcont) WriteSubcontract(item);
        // Only the first two items written in part 1 get a BID_DETAIL_INFO row: the first gets
        // "12", the second "12.5".
        if (item.part == "1" && detailInfos_ < 2) {
            // Extra values: a whole number and one with a decimal point.
            detailInfo_.Text("BP_Cd", item.part)
                .Text("BD_DetailCd", item.code)
                .Text("BDI_KIND", "H01")
                .Text("BDI_VALUE", detailInfos_++ == 0 ? "12" : "12.5")
                .Insert();
        }
        // Keeps the first four reviewed items of kind "0" in write order. WriteReasonPapers
        // attaches its papers to them by index.
        if (firstItems_.size() < 4 && item.estimateGJ != "0" && item.kind == "0")
            firstItems_.push_back(item);
    }

    // Subcontract unit prices are 86 % of the bid prices. For example, 9450 gives 8127. The costs
    // are the item quantity times those prices, cut.
    void WriteSubcontract(const Line& item) {
        const Field& field = FieldOf(item.partCd);
        const Industry* industry = nullptr;
        for (const Industry& i : field.industries)
            if (item.workName == i.name) industry = &i;
        const std::int64_t m = Scale(item.mPrice, 860), l = Scale(item.lPrice, 860),
                           e = Scale(item.ePrice, 860);
        const std::int64_t mc = Cut(item.qty, static_cast<double>(m));
        const std::int64_t lc = Cut(item.qty, static_cast<double>(l));
        const std::int64_t ec = Cut(item.qty, static_cast<double>(e));
        auto fill = [&](TableWriter& t) {
            t.Text("BP_Cd", item.part)
                .Text("BD_DetailCd", item.code)
                .Real("BD_QTY", item.qty)
                .Int("BD_SUBMPRICE", m)
                .Int("BD_SUBLPRICE", l)
                .Int("BD_SUBEPRICE", e)
                .Int("BD_SUBTPRICE", m + l + e)
                .Int("BD_SUBMCOST", mc)
                .Int("BD_SUBLCOST", lc)
                .Int("BD_SUBECOST", ec)
                .Int("BD_SUBTCOST", mc + lc + ec);
        };
        fill(subcontract_);
        subcontract_.Insert();
        // Without an industry whose name matches the item's work name, only BID_SUBCONTRACT gets a
        // row. The part spec, the industry detail and the industry sums are skipped.
        if (!industry) return;
        fill(partSpec_);
        partSpec_.Text("BD_INDUSTRYCODE", industry->code).Insert();
        industryDetail_.Text("BP_Cd", item.part)
            .Text("BD_DetailCd", item.code)
            .Text("BD_INDUSTRYCODE", industry->code)
            .Text("BD_INDUSTRYNAME", industry->name)
            .Int("BD_WEIGHTORDER", IndustryOrder(industry->code))
            .Insert();
        // Sums the subcontract costs per industry code over every part. WriteIndustries reads
        // them.
        Sums& sums = industrySums_[industry->code];
        sums.m += mc;
        sums.l += lc;
        sums.e += ec;
    }

    // Returns the first field whose one-letter code matches. Any other input, including an empty
    // or longer string, falls back to the first field.
    static const Field& FieldOf(const std::string& partCd) {
        for (const Field& f : Fields())
            if (partCd.size() == 1 && f.code == partCd[0]) return f;
        return Fields().front();
    }

    // atoi of the industry code, so "12" gives 12 and a non-numeric code gives 0.
    static int IndustryOrder(const std::string& code) { return std::atoi(code.c_str()); }

    // Writes every line kind with the same column set. BD_TPrice is always the sum of the three
    // unit prices, independent of the costs.
    void WriteDetail(const Line& l) {
        TableWriter& t = detail_;
        t.Text("BP_Cd", l.part)
            .Text("BD_DetailCd", l.code)
            .Text("BD_PCd", l.parent)
            .Int("BD_Level", l.level)
            .Text("BD_Class", l.cls)
            .Text("BD_Kind", l.kind)
            .Text("BD_SundryPos", l.sundryPos)
            .Text("ED_NUM", l.num)
            .Text("BD_Name", l.name)
            .Text("BD_Size", l.size)
            .Text("BD_Unit", l.unit)
            .Real("BD_Qty", l.qty)
            .Int("BD_MPrice", l.mPrice)
            .Int("BD_LPrice", l.lPrice)
            .Int("BD_EPrice", l.ePrice)
            .Int("BD_TPrice", l.mPrice + l.lPrice + l.ePrice)
            .Int("BD_MCost", l.mCost)
            .Int("BD_LCost", l.lCost)
            .Int("BD_ECost", l.eCost)
            .Int("BD_TCost", l.tCost)
            .Text("BD_ACode", l.aCode)
            .Text("BD_OriCode", l.oriCode)
            .Text("BD_ORINAME", l.oriName)
            .Text("BD_ORISIZE", l.oriSize)
            .Text("BD_ORIUNIT", l.oriUnit)
            .Text("BD_EstimateGJ", l.estimateGJ)
            .Text("ED_ITEMKIND", l.itemKind)
            .Text("BD_Memo", l.memo)
            .Text("BD_MNEGATIVE", l.mNegative)
            .Text("BD_LNEGATIVE", "N")
            .Text("BD_ENEGATIVE", "N")
            .Text("BD_QTYMODIFIED", l.qtyModified)
            .Text("BD_ITEMMODIFIED", l.itemModified)
            .Real("BD_SumPQty", l.sumPQty)
            .Real("BD_DRate", l.dRate)
            .Int("BD_BuyTax", l.buyTax)
            .Int("BD_BUYTAXCALCTYPE", l.buyTaxCalcType)
            .Int("BD_ESTIMATEKIND", l.estimateKind)
            .Int("BD_NPERMITQTY", l.nPermitQty)
            .Int("BD_NPERMITTYPE", l.nPermitType)
            .Int("BD_SUBCONT", l.subcont)
            .Text("BD_INSURANCEQTY", l.insuranceQty)
            .Text("BD_WORKNAME", l.workName)
            .Text("BD_CalcYN", l.calcYN)
            .Text("BD_PartCd", l.partCd)
            .Text("BD_ORIFORM", l.oriForm);
        // Design quantity and reference prices are written only when the line has them. Groups and
        // overhead lines have no reference prices.
        if (l.oriQty) t.Real("BD_ORIQTY", *l.oriQty);
        if (l.msPrice) {
            t.Int("BD_MsPrice", *l.msPrice)
                .Int("BD_LsPrice", *l.lsPrice)
                .Int("BD_EsPrice", *l.esPrice)
                .Int("BD_TsPrice", *l.msPrice + *l.lsPrice + *l.esPrice);
        }
        t.Insert();
    }

    // Deleted lines keep their design quantity and reference prices, but their bid quantity is 0
    // and they are flagged as quantity-modified.
    void WriteDeleted(const Line& l) {
        deleted_.Text("BP_Cd", l.part)
            .Text("BD_DetailCd", l.code)
            .Text("BD_Class", l.cls)
            .Text("BD_Kind", l.kind)
            .Int("BD_Level", l.level)
            .Text("ED_NUM", l.num)
            .Text("BD_Name", l.name)
            .Text("BD_Size", l.size)
            .Text("BD_Unit", l.unit)
            .Real("BD_Qty", 0)
            .Real("BD_ORIQTY", l.oriQty.value_or(0))
            .Text("BD_ORINAME", l.oriName)
            .Text("BD_ORISIZE", l.oriSize)
            .Text("BD_ORIUNIT", l.oriUnit)
            .Text("BD_OriCode", l.oriCode)
            .Text("BD_ACode", l.aCode)
            .Text("BD_EstimateGJ", l.estimateGJ)
            .Int("BD_MsPrice", l.msPrice.value_or(0))
            .Int("BD_LsPrice", l.lsPrice.value_or(0))
            .Int("BD_EsPrice", l.esPrice.value_or(0))
            .Int("BD_TsPrice",
                 l.msPrice.value_or(0) + l.lsPrice.value_or(0) + l.esPrice.value_or(0))
            .Text("BD_Memo", "")
            .Text("BD_QTYMODIFIED", "1")
            .Text("BD_ITEMMODIFIED", "0")
            .Insert();
    }

    // Turns the part's direct costs into overhead lines, one per kOverheads entry, in table order.
    // Later entries can build on earlier ones through the running sums.
    void WriteOverheads(const std::string& part, const Field& field, int& sequence,
                        const Sums& direct) {
        const std::int64_t directTotal = direct.Total();
        // Stored before any overhead is added. WriteIndustries divides by this figure.
        overheads_[part].direct = static_cast<double>(directTotal);
        // Running component totals start at the direct costs and grow as overhead lines are added
        // to positions 1 to 3.
        std::int64_t material = direct.m, labour = direct.l, expense = direct.e;
        std::int64_t net = 0, total = 0;
        int no = 0;
        for (const Overhead& o : kOverheads) {
            std::int64_t base = 0;
            // DirectLabour always uses the part's direct labour. Labour uses the running labour,
            // which includes earlier position-2 overheads.
            switch (o.base) {
            case Base::Material:
                base = direct.m;
                break;
            case Base::DirectLabour:
                base = direct.l;
                break;
            case Base::Labour:
                base = labour;
                break;
            case Base::Direct:
                base = directTotal;
                break;
            case Base::MaterialLabour:
                base = material + labour;
                break;
            case Base::Net:
                base = net;
                break;
            case Base::Total:
                base = total;
                break;
            case Base::Fixed:
                base = 0;
                break;
            }
            // For example, a base of 1,000,000 at a rate of 3.5 gives 35000.
            std::int64_t amount = Cut(static_cast<double>(base), o.rate / 100.0);
            // Fixed entries ignore the base. With a positive rate they take 15 % of the net so
            // far, for example 2,000,000 gives 300000. Otherwise they take 0.4 % of the running
            // labour, for example 500,000 gives 2000.
            if (o.base == Base::Fixed) amount = o.rate > 0 ? Scale(net, 150) : Scale(labour, 4);
            Line line;
            line.part = part;
            line.code = DetailCode(++sequence);
            line.kind = "6";
            line.sundryPos = o.pos;
            line.name = line.oriName = o.name;
            line.unit = line.oriUnit = "식";
            // Overhead lines keep their rate in the quantity columns. Only the cost columns carry
            // the amount.
            line.qty = o.rate;
            line.oriQty = o.rate;
            line.tCost = amount;
            line.sumPQty = o.target;
            line.dRate = o.secondRate;
            line.estimateGJ = o.review;
            line.calcYN = "N";
            line.partCd = std::string(1, field.code);
            line.oriForm = o.formula;
            line.num = std::to_string(++no);
            // Positions "1" and "2" also fill the material or labour cost. Other positions show
            // the amount only in BD_TCost.
            if (std::string(o.pos) == "1") line.mCost = amount;
            if (std::string(o.pos) == "2") line.lCost = amount;
            WriteDetail(line);
            // Saved per part so WriteIndustries can share each line out by industry.
            overheads_[part].lines.push_back({line.code, o.rate, amount});
            if (std::string(o.pos) == "1") material += amount;
            if (std::string(o.pos) == "2") labour += amount;
            if (std::string(o.pos) == "3") expense += amount;
            // net is recomputed after every line, so a later Net-based entry sees every earlier
            // position 1 to 3 amount.
            net = material + labour + expense;
            if (std::string(o.pos) == "4") total += amount;
            // Positions that compare below "4" as text, such as "1" to "3", reset the total to the
            // new net. Position "4" lines instead pile up on top of it.
            if (std::string(o.pos) < "4") total = net;
        }
    }

    // Writes new lines for every part, and the added lines for part 1 only. Both draw codes from
    // the same sequence.
    void WriteNewAndAdded(const std::string& part, const Field& field, int& sequence) {
        TableWriter newReg(db_, "BID_DETAILNEWREG");
        // Two new lines per part, from catalogue entries 0 and 1 (modulo the catalogue size).
        // Quantities are 10 to 400 and prices 93 % of the catalogue.
        for (int i = 0; i < 2 && options_.items > 0; ++i) {
            const CatalogItem& c = field.items[static_cast<std::size_t>(i) % field.items.size()];
            const double qty = static_cast<double>(rng_.Between(10, 400));
            const std::int64_t m = Scale(c.material, 930), l = Scale(c.labour, 930),
                               e = Scale(c.expense, 930);
            const std::int64_t mc = Cut(qty, static_cast<double>(m));
            const std::int64_t lc = Cut(qty, static_cast<double>(l));
            const std::int64_t ec = Cut(qty, static_cast<double>(e));
            // DetailCode(1) is the part's first group. When items > 0, the first code a part takes
            // always goes to a group.
            newReg.Text("BP_Cd", part)
                .Text("BD_DetailCd", DetailCode(++sequence))
                .Text("BD_PCd", DetailCode(1))
                .Int("BD_Level", 2)
                .Text("BD_Class", "S")
                .Text("BD_Kind", "0")
                .Text("ED_NUM", "N" + std::to_string(i + 1))
                .Text("BD_Name", std::string(c.name) + "(신규)")
                .Text("BD_Size", c.size)
                .Text("BD_Unit", c.unit)
                .Real("BD_Qty", qty)
                .Real("BD_ORIQTY", 0)
                .Text("BD_ORINAME", "")
                .Text("BD_ORISIZE", "")
                .Text("BD_ORIUNIT", "")
                .Int("BD_MPrice", m)
                .Int("BD_LPrice", l)
                .Int("BD_EPrice", e)
                .Int("BD_TPrice", m + l + e)
                .Int("BD_MCost", mc)
                .Int("BD_LCost", lc)
                .Int("BD_ECost", ec)
                .Int("BD_TCost", mc + lc + ec)
                .Text("BD_EstimateGJ", ReviewTrade(0))
                .Text("BD_Memo", "현장 여건상 추가")
                .Int("BD_ORDERNO", i + 1)
                .Int("BD_NPERMITTYPE", 0)
                .Text("BD_QTYMODIFIED", "0")
                .Text("BD_ITEMMODIFIED", "2")
                .Insert();
        }
        // BID_DETAILADD rows are written for part 1 only, and only when it has items.
        if (part != "1" || options_.items == 0) return;
        TableWriter added(db_, "BID_DETAILADD");
        // Uses the first and last catalogue entries at catalogue prices, with quantities 12.5 and
        // 3. For example, 12.5 x 1234 gives a cost of 15425.
        const CatalogItem* picks[] = {&field.items.front(), &field.items.back()};
        for (int i = 0; i < 2; ++i) {
            const CatalogItem& c = *picks[i];
            const double qty = i == 0 ? 12.5 : 3;
            const std::int64_t mc = Cut(qty, c.material), lc = Cut(qty, c.labour),
                               ec = Cut(qty, c.expense);
            added.Text("BP_Cd", part)
                .Int("BDA_DetailCd", i + 1)
                .Text("BDA_Name", c.name)
                .Text("BDA_Size", c.size)
                .Text("BDA_Unit", c.unit)
                .Real("BDA_Qty", qty)
                .Int("BDA_MPrice", c.material)
                .Int("BDA_LPrice", c.labour)
                .Int("BDA_EPrice", c.expense)
                .Int("BDA_TPrice", c.material + c.labour + c.expense)
                .Int("BDA_MCost", mc)
                .Int("BDA_LCost", lc)
                .Int("BDA_ECost", ec)
                .Int("BDA_TCost", mc + lc + ec)
                .Text("BDA_ESTMATEGJ", ReviewTrade(i))
                .Insert();
        }
    }

    // One row per review trade that received reviewed items. review_ is a string-keyed map, so the
    // rows come in text order: "1", "10", "11" and so on, then "2".
    void WriteEstimateInfo() {
        TableWriter t(db_, "Bid_EstimateInfo");
        for (const auto& [trade, sums] : review_) {
            // BE_PERMITQTY is the trade number mod 2, so odd trades get 1.
            t.Text("BE_EstimateGJ", trade)
                .Int("BE_MSCOST", sums.m)
                .Int("BE_LSCOST", sums.l)
                .Int("BE_ESCOST", sums.e)
                .Int("BE_TSCOST", sums.m + sums.l + sums.e)
                .Int("BE_PERMITQTY", std::atoi(trade.c_str()) % 2)
                .Insert();
        }
    }

    // Writes industry, investment and cost-share rows for each field that the first parts use. A
    // field with no parts gets no rows.
    void WriteIndustries() {
        TableWriter industry(db_, "BID_INDUSTRY");
        TableWriter invest(db_, "BID_INDUSTRYINVERST");
        TableWriter cost(db_, "BID_COSTACOUNT");
        // With 8 parts and fewer fields, every field appears once. With 3 parts, only the first
        // three fields appear.
        const int fields = std::min<int>(options_.parts, static_cast<int>(Fields().size()));
        for (int f = 0; f < fields; ++f) {
            for (const Industry& i : Fields()[static_cast<std::size_t>(f)].industries) {
                industry.Text("BD_INDUSTRYCODE", i.code)
                    .Text("BD_INDUSTRYNAME", i.name)
                    .Int("BD_WEIGHTORDER", IndustryOrder(i.code))
                    .Insert();
                // operator[] inserts zero sums for industries that got no subcontract, so they
                // still get a row with zeros.
                const Sums& s = industrySums_[i.code];
                invest.Text("BD_INDUSTRYCODE", i.code)
                    .Int("BD_INVMCOST", s.m)
                    .Int("BD_INVLCOST", s.l)
                    .Int("BD_INVECOST", s.e)
                    .Int("BD_INVESTCOST", s.Total())
                    .Insert();
                // Cost lines: the industry's share of each overhead line of the field's
                // first part, keyed by the overhead line's detail code.
                const PartOverheads& part = overheads_[std::to_string(f + 1)];
                // The share is the industry's subcontract total over the part's direct cost. A
                // part with no direct cost gives 0. For example, 3,000,000 over 12,000,000 gives
                // 0.25.
                const double share =
                    part.direct > 0 ? static_cast<double>(s.Total()) / part.direct : 0.0;
                for (const OverheadLine& line : part.lines) {
                    // With share 0.25 and a 400,000 overhead, tCost is 100000, the subcontract
                    // amount is 86000 and the surveyed amount is 91000.
                    const std::int64_t tCost = Cut(static_cast<double>(line.amount), share);
                    const std::int64_t subCost = Scale(tCost, 860);
                    const std::int64_t surveyed = Scale(tCost, 910);
                    cost.Text("BD_INDUSTRYCODE", i.code)
                        .Text("BD_DetailCd", line.code)
                        .Int("BC_SURCOST", surveyed)
                        .Int("BC_TCOST", tCost)
                        .Int("BC_SUBTCOST", subCost)
                        .Real("BD_QTY", line.rate)
                        .Int("BD_SUBTCOST", subCost)
                        .Insert();
                }
            }
        }
    }

    // Writes the code lists. GROUP and GONGGUBUN rows keep their parent code in BC_NAME2, which
    // ties trades to groups and groups to BPGUBUN entries; WritePerformance uses these codes.
    void WriteCodeLists() {
        TableWriter t(db_, "BID_COMCODE");
        auto add = [&](const char* list, const std::string& code, const std::string& name,
                       const std::string& parent) {
            t.Text("BC_CODEGUBUN", list)
                .Text("BC_CODE", code)
                .Text("BC_NAME1", name)
                .Text("BC_NAME2", parent)
                .Insert();
        };
        const char* const kinds[][2] = {{"0", "일반"},
                                        {"1", "무대"},
                                        {"2", "관급자재내역"},
                                        {"3", "관급자재공종"},
                                        {"4", "미확정설계공종(PS)"},
                                        {"5", "제요율적용제외공종"},
                                        {"6", "제경비"},
                                        {"7", "PS내역"},
                                        {"11", "안전관리비"},
                                        {"17", "품질관리비"}};
        for (const auto& k : kinds) add("KIND", k[0], k[1], "");
        // Adds the kinds of this organisation once per kind. When two org kinds share a kind code,
        // the first name wins.
        std::set<std::string> seen;
        for (const OrgKind& k : kOrgKinds)
            if (k.orderOrgId == orderOrgId_ && seen.insert(k.kind).second)
                add("KIND", k.kind, k.name, "");
        const char* const industries[][2] = {{"1", "토목공사업"},
                                             {"2", "건축공사업"},
                                             {"3", "토목건축공사업"},
                                             {"4", "조경공사업"},
                                             {"5", "산업환경설비공사업"}};
        for (const auto& i : industries) add("BPGUBUN", i[0], i[1], "");
        const char* const groups[][3] = {{"11", "도로", "1"},          {"12", "교량", "1"},
                                         {"21", "주거용 건축물", "2"}, {"22", "교육시설", "2"},
                                         {"31", "택지조성", "3"},      {"41", "공원", "4"}};
        for (const auto& g : groups) add("GROUP", g[0], g[1], g[2]);
        const char* const trades[][3] = {{"111", "아스팔트포장", "11"}, {"121", "강교", "12"},
                                         {"211", "아파트", "21"},       {"221", "학교", "22"},
                                         {"222", "체육관", "22"},       {"311", "부지조성", "31"},
                                         {"411", "근린공원", "41"}};
        for (const auto& g : trades) add("GONGGUBUN", g[0], g[1], g[2]);
        add("NATIONTYPE", "1", "국내", "");
        add("NATIONTYPE", "2", "국외", "");
    }

    // Writes one ACODE row per distinct code used. aCodesUsed_ is a std::set, so the rows come in
    // code order and A_NO counts from 1.
    void WriteCatalogue() {
        TableWriter t(db_, "ACODE");
        int no = 0;
        for (const std::string& code : aCodesUsed_) {
            const Field& field = FieldOf(code.substr(0, 1));
            // Reads the catalogue position back from the code. For example, "B02-0007" points at
            // field B, index 6, and the modulo keeps it in range.
            const std::size_t index =
                static_cast<std::size_t>(std::atoi(code.c_str() + 4) - 1) % field.items.size();
            const CatalogItem& c = field.items[index];
            // Follows BI_STDDIV after overrides, so --std-div 0 selects the record-cost label and
            // any other value the other label.
            const char* source = header_["BI_STDDIV"] == "0" ? "실적" : "표준";
            t.Int("A_NO", ++no)
                .Text("A_PART", code.substr(0, 3) + source)
                .Text("A_CODE", code)
                .Text("A_DES", c.name)
                .Text("A_SIZE", c.size)
                .Text("A_UNIT", c.unit)
                .Text("A_MEMO", "")
                .Int("A_MCOST", c.material)
                .Int("A_LCOST", c.labour)
                .Int("A_ECOST", c.expense)
                .Int("A_TCOST", c.material + c.labour + c.expense)
                .Insert();
        }
    }

    // MJ_Loop gets the numbers 1 to 3. BID_SUNDRYINFO gets three fixed rows, and only the last has
    // a rate.
    void WriteSundries() {
        TableWriter loop(db_, "MJ_Loop");
        for (int n = 1; n <= 3; ++n) loop.Int("ML_NUM", n).Insert();
        TableWriter t(db_, "BID_SUNDRYINFO");
        struct Sundry {
            int level;
            const char* des;
            std::int64_t cost;
            double rate;
        };
        const Sundry rows[] = {{1, "지급자재비", 19500000, 0},
                               {2, "폐기물처리비", 3200000, 0},
                               {2, "건설근로자퇴직공제부금", 1450000, 2.3}};
        for (const Sundry& s : rows) {
            t.Int("SE_LEVEL", s.level)
                .Text("SE_DES", s.des)
                .Int("SE_TCOST", s.cost)
                .Real("SE_JRate", s.rate)
                .Text("SE_ORIFORM", "")
                .Text("SE_STCOST", "")
                .Insert();
        }
    }

    void WriteReasonPapers();
    void WriteQuantityProofs();
    void WritePerformance();

    Database& db_;
    const Options& options_;
    Rng rng_;
    std::map<std::string, std::string> header_;
    int orderOrgId_ = 0;
    TableWriter detail_, exImport_, addQty_, subcontract_, industryDetail_, partSpec_, deleted_,
        detailInfo_;
    int detailInfos_ = 0;
    std::optional<double> pendingAddQty_;
    std::map<std::string, ReviewSums> review_;
    std::map<std::string, Sums> industrySums_;
    std::map<std::string, PartOverheads> overheads_;
    std::set<std::string> aCodesUsed_;
    std::vector<Line> firstItems_;
};

// Reason papers of the first reviewed items, with their unit-price breakdowns, proofs and
// cost-saving plans.
void SampleWriter::WriteReasonPapers() {
    struct ReasonGroup {
        const char* id;
        const char* title;
        std::vector<const char*> headings;
    };
    const ReasonGroup groups[] = {
        {"01", "자재 구매방법 개선에 의한 절감", {"절감사유", "절감방법", "절감금액 산출근거"}},
        {"02",
         "기타 특별한 사유에 의한 절감(단순 물량수정인 경우 포함)",
         {"절감사유", "세부내용", "물량 산출근거", "관련 증빙", "기타사항", "특이사항"}},
        {"03", "신기술(특허) 적용에 의한 절감", {"적용 신기술", "절감효과", "적용실적"}},
    };
    TableWriter reason(db_, "BID_REASON");
    for (const ReasonGroup& g : groups) {
        // Each group starts with a title row with item id 0, followed by its headings numbered
        // from 1.
        reason.Text("BR_REASONID", g.id).Int("BR_ITEMID", 0).Int("BR_ORDER", 0);
        reason.Text("BR_TITLE", g.title).Insert();
        int item = 0;
        for (const char* heading : g.headings) {
            ++item;
            reason.Text("BR_REASONID", g.id).Int("BR_ITEMID", item).Int("BR_ORDER", item);
            reason.Text("BR_TITLE", heading).Insert();
        }
    }

    struct Paper {
        std::size_t item; // index into the first reviewed items
        int group;
        std::vector<const char*> reasons;
    };
    // Each paper names an index into firstItems_ and an index into groups. Each gives six reason
    // texts, and the third paper stores the literal text "null" in its last three.
    const Paper papers[] = {
        {0,
         0,
         {"제조사 직접구매로 유통마진 절감", "3개사 견적 비교 후 최저가 업체 선정",
          "견적가 대비 설계단가 차액 반영", "", "", ""}},
        {0,
         2,
         {"공법 특허 보유(제10-1234567호)", "공기 단축에 따른 간접비 절감", "최근 3년 12건", "", "",
          ""}},
        {1,
         1,
         {"현장 실측 결과 설계물량 과다", "도면 대비 물량 재산출", "물량산출서 첨부", "null",
          "null", "null"}},
        {2,
         0,
         {"장기공급계약 단가 적용", "연간 단가계약 업체 구매", "계약서 사본 첨부", "", "", ""}},
    };
    TableWriter paper(db_, "Bid_ReasonPaper");
    TableWriter danga(db_, "Bid_DanGa");
    int brNo = 0;
    int bdgCd = 0;
    for (const Paper& p : papers) {
        // Skipped when fewer reviewed items were collected. With 2 items, only the first three
        // papers are written.
        if (p.item >= firstItems_.size()) continue;
        const Line& item = firstItems_[p.item];
        const ReasonGroup& g = groups[p.group];
        ++brNo;
        paper.Int("BR_No", brNo)
            .Text("BP_Cd", item.part)
            .Text("BD_DetailCd", item.code)
            .Text("BR_Title", g.title)
            .Text("BR_EstimateGJ", item.estimateGJ)
            .Text("BR_REASONNO", g.id);
        // Writes BR_Reason1 to BR_Reason6 from the six texts each paper gives.
        for (std::size_t r = 0; r < 6; ++r)
            paper.Text("BR_Reason" + std::to_string(r + 1), p.reasons[r]);
        paper.Insert();
        // brNo counts written papers. Paper 4 can only be written when all three earlier ones
        // were, so this always marks the last entry.
        if (brNo == 4) continue; // a paper without a breakdown
        const char* const rows[] = {"재료비: 제조사 견적가 적용", "노무비: 시중노임 적용",
                                    "경비: 장비 임대료 실적 반영"};
        // Three breakdown rows per paper, each carrying one of the item's material, labour or
        // expense unit prices. BDG_CD keeps counting across papers.
        for (int r = 0; r < 3; ++r) {
            const std::int64_t m = r == 0 ? item.mPrice : 0;
            const std::int64_t l = r == 1 ? item.lPrice : 0;
            const std::int64_t e = r == 2 ? item.ePrice : 0;
            danga.Int("BDG_CD", ++bdgCd)
                .Int("BR_No", brNo)
                .Int("BDG_No", r + 1)
                .Text("BDG_Detail", rows[r])
                .Int("BDG_MCost", m)
                .Int("BDG_LCost", l)
                .Int("BDG_ECost", e)
                .Int("BDG_TCost", m + l + e)
                .Text("BDG_BPNo", r == 0 ? "1" : "")
                .Insert();
        }
    }

    // Proofs: plain JPEG, JPEG behind a four-byte prefix, GIF as Base64 in lines and in one
    // line, and a JPEG whose start lies too far in to be found.
    QuadPicture picture;
    picture.quadrant[0] = {200, 40, 40};
    picture.quadrant[1] = {40, 160, 60};
    picture.quadrant[2] = {40, 70, 200};
    picture.quadrant[3] = {230, 210, 50};
    // A 16 x 16 picture encoded once and reused for three proofs.
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture);
    QuadPicture large = picture;
    large.width = 32;
    large.height = 24;
    // The GIF uses a 32 x 24 copy of the same picture.
    const std::vector<std::uint8_t> gif = EncodeGif(large);
    // The JPEG bytes sit behind a four-byte prefix.
    std::vector<std::uint8_t> prefixed = {0x01, 0x00, 0x00, 0x00};
    prefixed.insert(prefixed.end(), jpeg.begin(), jpeg.end());
    // Nine zero bytes go before the JPEG for the damaged proof.
    std::vector<std::uint8_t> misplaced(9, 0x00);
    misplaced.insert(misplaced.end(), jpeg.begin(), jpeg.end());

    struct Proof {
        const char* name;
        const char* type;
        const std::vector<std::uint8_t>* bytes;
        std::size_t base64Line; // GIF only
        const char* memo;
    };
    // Both GIF proofs share the same bytes: one in Base64 lines of 76 characters with CR LF
    // between them, one as a single line.
    const Proof proofs[] = {
        {"레미콘 견적서", "JPG", &jpeg, 0, "제조사 견적"},
        {"거래명세서", "JPG", &prefixed, 0, "최근 거래실적"},
        {"시험성적서", "GIF", &gif, 76, "공인시험기관"},
        {"특허증 사본", "GIF", &gif, 0, ""},
        {"현장 사진", "JPG", &misplaced, 0, "원본 손상"},
    };
    TableWriter proof(db_, "Bid_Proof");
    TableWriter info(db_, "BID_PROOF_INFO");
    int bpNo = 0;
    for (const Proof& p : proofs) {
        ++bpNo;
        proof.Int("BP_No", bpNo).Text("BP_ProofName", p.name).Text("BP_ImageType", p.type);
        // GIFs go in as Base64 text in BP_ImageGIF, and everything else as a blob in BP_Image.
        if (std::string(p.type) == "GIF")
            proof.Text("BP_ImageGIF", Base64(*p.bytes, p.base64Line));
        else
            proof.Blob("BP_Image", *p.bytes);
        proof.Text("BP_Memo", p.memo).Insert();
        // BP_SIZE is the byte count of the stored data, before any Base64.
        info.Int("BP_NO", bpNo)
            .Text("BP_PROOFNAME", p.name)
            .Text("BP_IMAGETYPE", p.type)
            .Text("BP_MEMO", p.memo)
            .Text("BP_SIZE", std::to_string(p.bytes->size()))
            .Text("BP_REGDATE", "2026-12-1" + std::to_string(bpNo % 10))
            .Text("BP_CONTENT", std::string(p.name) + " 제출")
            .Text("BP_DESIGNVALUE", "72,000")
            .Text("BP_BIDVALUE", "65,400")
            .Text("BP_SOURCE", bpNo % 2 ? "제조사" : "조달청 가격정보")
            .Insert();
    }
    TableWriter link(db_, "BID_PROOFCON");
    const int links[][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 1}, {4, 5}};
    // Links to papers numbered above brNo are dropped, so no link names an unwritten paper. Proof
    // numbers 1 to 5 always exist.
    for (const auto& l : links)
        if (l[0] <= brNo) link.Int("BR_No", l[0]).Int("BP_No", l[1]).Insert();

    TableWriter titles(db_, "BID_CDTITLE");
    const char* const cdTitles[][2] = {{"1", "절감시공계획 개요"},     {"11", "공종 개요"},
                                       {"12", "현행 시공방법"},        {"13", "개선 시공방법"},
                                       {"2", "절감시공계획 세부내용"}, {"21", "시공 절차"},
                                       {"211", "작업 순서"},           {"22", "품질관리 계획"},
                                       {"221", "자재 관리"},           {"222", "시공 관리"},
                                       {"223", "검측 계획"},           {"224", "안전 관리"}};
    // The title ids form a hierarchy by prefix: "1" holds "11" to "13", "21" holds "211".
    for (const auto& t : cdTitles) titles.Text("BC_CDID", t[0]).Text("BC_TITLE", t[1]).Insert();
    // Plans and plan proofs are written only when at least one paper exists.
    if (brNo == 0) return;
    TableWriter plan(db_, "BID_CONTRACTDOC");
    plan.Text("BCD_NO", "1")
        .Text("BCD_NO1", "1")
        .Text("BCD_NO2", "1")
        .Text("BCD_NAME1", "거푸집 전용횟수 증대")
        .Text("BCD_NAME2", "알루미늄 거푸집 적용")
        .Text("BCD_MEMO", "")
        .Text("BCD_REASON111", "지상 5개층 기준층 반복")
        .Text("BCD_REASON121", "합판 거푸집 3회 전용")
        .Text("BCD_REASON131", "알루미늄 거푸집 10회 이상 전용")
        .Text("BCD_REASON2", "기준층 골조공사 공정 개선")
        .Text("BCD_REASON211", "먹매김, 설치, 타설, 해체 순")
        .Text("BCD_REASON221", "반입 시 규격 검수")
        .Text("BCD_REASON222", "층별 수직도 확인")
        .Text("BCD_REASON223", "타설 전 감리 검측")
        .Text("BCD_REASON224", "해체 시 낙하물 방지망 설치")
        .Text("BCD_WORKPROCESS2", "골조 사이클 7일 → 5일")
        .Text("BRP_NO", "1")
        .Insert();
    // A plan row without any text: listed, but no detail page.
    plan.Text("BCD_NO", "2").Text("BCD_NO1", "2").Text("BCD_NO2", "1").Text("BRP_NO", "1");
    // Sets every text column to empty, so the second plan row has no text at all.
    for (const char* column :
         {"BCD_NAME1", "BCD_NAME2", "BCD_MEMO", "BCD_REASON111", "BCD_REASON121", "BCD_REASON131",
          "BCD_REASON2", "BCD_REASON211", "BCD_REASON221", "BCD_REASON222", "BCD_REASON223",
          "BCD_REASON224", "BCD_WORKPROCESS2"})
        plan.Text(column, "");
    plan.Insert();
    // Links plan 1 to proofs 1 and 3, both of which always exist.
    TableWriter planProof(db_, "BID_CONTRACTPROOFCON");
    planProof.Text("BCD_NO", "1").Text("BPF_NO", "1").Text("BRP_NO", "1").Insert();
    planProof.Text("BCD_NO", "1").Text("BPF_NO", "3").Text("BRP_NO", "1").Insert();
}

// Two fixed quantity proofs, each written to Bid_QtyProof and BID_QTYPROOF_INFO under the same
// number.
void SampleWriter::WriteQuantityProofs() {
    TableWriter proof(db_, "Bid_QtyProof");
    TableWriter info(db_, "BID_QTYPROOF_INFO");
    const char* const rows[][4] = {
        {"물량산출서", "XLS", "설계도서 기준 재산출", "철근콘크리트공사 물량"},
        {"현장 실측도", "JPG", "실측 결과", "토공 물량"},
    };
    int no = 0;
    for (const auto& r : rows) {
        ++no;
        proof.Int("BQP_No", no)
            .Text("BQP_ProofName", r[0])
            .Text("BQP_FILEEXT", r[1])
            .Text("BQP_Memo", r[2])
            .Insert();
        info.Int("BQP_NO", no)
            .Text("BQP_PROOFNAME", r[0])
            .Text("BQP_IMAGETYPE", r[1])
            .Text("BQP_MEMO", r[2])
            .Text("BQP_SIZE", "A4")
            .Text("BQP_REGDATE", "2026-12-0" + std::to_string(no + 4))
            .Text("BQP_CONTENT", r[3])
            .Text("BQP_DESIGNVALUE", "1,250.5")
            .Text("BQP_BIDVALUE", "1,180.2")
            .Text("BQP_SOURCE", "자체 산출")
            .Insert();
    }
}

// Construction records, staff and sales of the bidder, with codes of the common lists.
void SampleWriter::WritePerformance() {
    TableWriter construction(db_, "BID_CONSTRUCTION");
    struct Record {
        const char* code1;
        const char* code2;
        const char* code3;
        const char* name;
        const char* nation;
        double rate;
        std::int64_t cost;
        std::int64_t result;
        double length;
        const char* date;
    };
    // The codes follow the GROUP and GONGGUBUN lists, and nation "1" or "2" matches NATIONTYPE.
    // The result is cost times rate, for example 2,310,000,000 x 60 % = 1,386,000,000.
    const Record records[] = {
        {"2", "22", "221", "푸른중학교 체육관 신축공사", "1", 100, 4850000000, 4850000000, 0,
         "2024-11-30"},
        {"1", "11", "111", "국도 17호선 포장 보수공사", "1", 60, 2310000000, 1386000000, 12.4,
         "2025-06-15"},
        {"2", "21", "211", "해외 근로자 숙소 신축공사", "2", 45.5, 8900000000, 4049500000, 0,
         "2023-03-31"},
    };
    int seq = 0;
    for (const Record& r : records) {
        construction.Int("BC_SEQ", ++seq)
            .Text("BC_CODE1", r.code1)
            .Text("BC_CODE2", r.code2)
            .Text("BC_CODE3", r.code3)
            .Text("BC_CONSTNAME", r.name)
            .Text("BC_GUBUN", r.nation)
            .Real("BC_RATE", r.rate)
            .Int("BC_TCOST", r.cost)
            .Int("BC_CONRESULT", r.result)
            .Real("BC_LEN", r.length)
            .Text("BC_DATE", r.date)
            .Insert();
    }
    TableWriter person(db_, "BID_PERSON");
    struct Person {
        const char* code1;
        const char* code2;
        const char* code3;
        const char* work;
        const char* name;
        int grade, position, year;
    };
    const Person people[] = {
        {"2", "22", "221", "푸른중학교 체육관 신축공사", "오세훈", 3, 1, 3},
        {"2", "22", "222", "한빛초등학교 다목적강당", "윤가람", 2, 2, 2},
        {"1", "11", "111", "국도 17호선 포장 보수공사", "서도윤", 1, 4, 1},
    };
    seq = 0;
    for (const Person& p : people) {
        person.Int("BP_SEQ", ++seq)
            .Text("BP_CODE1", p.code1)
            .Text("BP_CODE2", p.code2)
            .Text("BP_CODE3", p.code3)
            .Text("BP_CONSTNAME", p.work)
            .Text("BP_NAME", p.name)
            .Int("BP_GRADE", p.grade)
            .Int("BP_POSITION", p.position)
            .Int("BP_YEAR", p.year)
            .Insert();
    }
    TableWriter sales(db_, "BID_SALES");
    struct Sale {
        int title, seq;
        const char* code1;
        const char* code2;
        const char* code3;
        const char* name;
        std::int64_t cost;
        double rate;
        const char* date;
    };
    // Title 1 rows are single works with full trade codes. Title 2 rows are yearly sales per
    // industry, with "0" for group and trade.
    const Sale rows[] = {
        {1, 1, "2", "22", "221", "푸른중학교 체육관 신축공사", 4850000000, 100, "2024-11-30"},
        {1, 2, "2", "22", "222", "한빛초등학교 다목적강당", 1720000000, 100, "2025-02-28"},
        {2, 1, "2", "0", "0", "2025년 건축공사업 매출", 21300000000, 100, "2025-12-31"},
        {2, 2, "1", "0", "0", "2025년 토목공사업 매출", 9400000000, 100, "2025-12-31"},
    };
    for (const Sale& s : rows) {
        sales.Int("BC_TITLE", s.title)
            .Int("BC_SEQ", s.seq)
            .Text("BC_CODE1", s.code1)
            .Text("BC_CODE2", s.code2)
            .Text("BC_CODE3", s.code3)
            .Text("BC_CONSTNAME", s.name)
            .Text("BC_GUBUN", "1")
            .Int("BC_TCOST", s.cost)
            .Real("BC_RATE", s.rate)
            .Text("BC_DATE", s.date)
            .Insert();
    }
}

} // namespace

// Writes the schema and every row in a single transaction. If anything throws, COMMIT is never run
// and the exception goes to the caller.
void WriteSample(Database& db, const Options& options) {
    // Journaling and syncing are turned off for speed while the rows are written.
    db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    db.Exec("BEGIN");
    db.Exec(kSchemaSql);
    SampleWriter(db, options).Write();
    db.Exec("COMMIT");
}

} // namespace sample
