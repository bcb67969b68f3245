/*
 * Builds the report forms of the subcontract plans and fills them for printing. Each Make function
 * assembles a FormDef from title elements, a table laid out by AddTable from its ColumnDef list,
 * an optional framed sums row and the page footer. A function-local static keeps each definition
 * for the program's lifetime. The report constructors bind a DataForm to that definition and the
 * caller's rows, then set the captions of named labels from the header, the overview and the sums
 * table. Sum cells are named 'sum:' plus their field, a prefix FillSums strips to read the
 * matching column, and an onRow hook grows each detail row to fit its wrapped text.
 */
#include "reports/subcontract/SubcontractPlanForms.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace tw::reports::subcontract {

using report::Align;
using report::BandType;
using report::ColumnDef;
using report::ElementDef;
using report::ElementKind;
using report::FormDef;

namespace {

using B = BandType;
constexpr Align kLeft = Align::Left, kCentre = Align::Center, kRight = Align::Right;

// A bold copy of the plan's text font at the given size.
report::Font Bold(double points) {
    report::Font f = TextFont(points);
    f.bold = true;
    return f;
}

// Every label made here wraps words and keeps the given width, never sizing itself to its text;
// alignment defaults to left.
ElementDef Text(B band, const char* name, const char* caption, double left, double top,
                double width, const report::Font& font, Align align = kLeft) {
    return {.band = band, .name = name, .caption = caption, .left = left, .top = top,
            .width = width, .font = font, .align = align, .autoSize = false, .wordWrap = true};
}

// A horizontal rule of the given width; pen defaults to 0.2, the thickness Box also uses.
ElementDef Line(B band, double left, double top, double width, double pen = 0.2) {
    return {.kind = ElementKind::Rule, .band = band, .left = left, .top = top, .width = width,
            .shape = report::ShapeKind::HorizontalLine, .pen = pen};
}

ElementDef Box(B band, double left, double top, double width, double height, double pen = 0.2) {
    return {.kind = ElementKind::Rule, .band = band, .left = left, .top = top, .width = width,
            .height = height, .shape = report::ShapeKind::Rectangle, .pen = pen};
}

// The page footer of the plans: the work name with its management number, the page number
// and the company.
void AddFooter(FormDef& def) {
    // The three footer texts split the print width: work name from 0 to 48%, page number from 48
    // to 56%, company from 56% to the right edge.
    const double w = def.page.PrintWidth();
    def.elements.push_back(Line(B::PageFooter, 0, 1, w));
    // Two lines of the work name fit the band; the page number keeps its distance.
    def.elements.push_back(Text(B::PageFooter, "footerWork", "", 0, 2, w * 0.48, TextFont(7)));
    def.elements.push_back(
        Text(B::PageFooter, "footerPage", "- ", w * 0.48, 2, w * 0.08, TextFont(7), kCentre));
    def.elements.push_back(
        Text(B::PageFooter, "footerCompany", "", w * 0.56, 2, w * 0.44, TextFont(7), kRight));
}

// Rows grow with their longest wrapped text from the height the definition gives them.
void StretchRows(report::DataForm& form, const FormDef& def) {
    // least is the height of the last Detail band listed; a row never shrinks below it.
    double least = 0;
    for (const report::BandDef& b : def.bands)
        if (b.type == B::Detail) least = b.height;
    // A shared_ptr holds the stretch state, so every copy of the hook works on the same
    // TStretchParts.
    form.onRow = [least, parts = std::make_shared<TStretchParts>()](report::DataForm& f) {
        StretchRow(f.report.Detail(), least, *parts);
    };
}

void FillFooter(report::DataForm& form, const TPlanHeader& h) {
    // The work name reads as the bid name followed by the construction code in parentheses.
    form.LabelNamed("footerWork").caption = h.bidName + "( " + h.constCd + " )";
    // The page number label prints the system page number rather than a fixed caption.
    form.LabelNamed("footerPage").data = report::SystemData::PageNumber;
    form.LabelNamed("footerCompany").caption = h.coName;
}

// A row of sums: its caption and its place in the summary band.
struct SumRow {
    const char* caption;
    double top;
    double height;
};

// The name of the summary cell of a column's sum; the texts live as long as the program, as the
// definitions that point at them do.
const char* SumName(std::string_view field) {
    // A deque keeps earlier strings in place when a new one is added at the end, so the c_str
    // pointers already handed out stay valid. A name asked for twice returns its first copy.
    static std::deque<std::string> names;
    const std::string name = "sum:" + std::string(field);
    for (const std::string& n : names)
        if (n == name) return n.c_str();
    return names.emplace_back(name).c_str();
}

// A linear search; the lists of summed fields passed here hold at most eight names.
bool Summed(const ColumnDef& column, const std::vector<std::string_view>& summed) {
    for (std::string_view s : summed)
        if (s == column.field) return true;
    return false;
}

// A framed row of sums in the summary band under the table's columns, each cell named
// SumName(field); the caption spans the columns before the first sum.
void AddSumRow(FormDef& def, const std::vector<ColumnDef>& columns, const SumRow& row,
               const std::vector<std::string_view>& summed, std::vector<std::string>& names) {
    // at gives each column's left edge and width as AddTable places them, so the sum cells line up
    // under the table's columns.
    const report::ColumnPlaces at = Places(def, columns);
    const double w = def.page.PrintWidth();
    def.elements.push_back(Box(B::Summary, 0, row.top, w, row.height));
    // first stays at columns.size() when no column is summed; the caption then spans the whole
    // width.
    std::size_t first = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!Summed(columns[i], summed)) continue;
        if (first == columns.size()) first = i;
        // Names are recorded in column order, and only for summed fields that are columns. A
        // summed field without a column, such as BD_TCOST on the BidSubH form, gets neither a cell
        // nor a name.
        names.emplace_back(SumName(columns[i].field));
    }
    // Example: on the BidSubCont form the first summed column is BD_TPRICE at index 4, so the
    // caption covers the number, name, size and quantity columns.
    const double spanned = first < columns.size() ? at.left[first] : w;
    ElementDef label = report::CellDef(0, row.top, spanned, row.height, kCentre, Bold(9));
    label.band = B::Summary;
    label.caption = row.caption;
    label.wordWrap = true;
    def.elements.push_back(label);
    for (std::size_t i = first; i < columns.size(); ++i) {
        // Rules are drawn only from the first summed column on, at each column with ruleLeft, 0.4
        // wide and centred on its left edge; the column at index 0 never gets one.
        if (i > 0 && columns[i].ruleLeft)
            def.elements.push_back({.kind = ElementKind::Rule, .band = B::Summary,
                                    .left = at.left[i] - 0.2, .top = row.top, .width = 0.4,
                                    .height = row.height,
                                    .shape = report::ShapeKind::VerticalLine});
        // An unsummed column after the first sum keeps its rule but stays blank.
        if (!Summed(columns[i], summed)) continue;
        ElementDef cell = report::CellDef(at.left[i], row.top, at.width[i], row.height, kRight,
                                          columns[i].font);
        cell.band = B::Summary;
        cell.name = SumName(columns[i].field);
        def.elements.push_back(cell);
    }
}

void FillSums(report::DataForm& form, const std::vector<std::string>& names,
              db::TSqlTable& sums) {
    // Reads the first row of the sums. Dropping the four characters of 'sum:' gives the column
    // name, so 'sum:BD_TCOST' reads BD_TCOST. Amount formats each value, and a table at its end
    // leaves every caption empty.
    TableRows source(sums);
    source.Rewind();
    for (const std::string& name : names)
        form.LabelNamed(name).caption = sums.AtEnd() ? std::string() : Amount(source.Text(name.substr(4)));
}

// ---- Job 99 ------------------------------------------------------------------------------------

struct TPartPlanDef {
    FormDef def;
    std::vector<ColumnDef> columns;
    // The summary cell names in column order, filled by AddSumRow and read back by FillSums.
    std::vector<std::string> sumNames;
};

const char* const kPartTitle = "하 도 급 계 획 서";

// Starts from the BidSubCont texts and columns; the other two cases replace them.
TPartPlanDef MakePartPlan(TPartPlanForm which) {
    TPartPlanDef d;
    const report::Font text = TextFont(8), number = NumberFont(8.5);
    const char* className = "Tu_rep_BidSubCont";
    const char* closing = "종합심사낙찰제심사세부기준 제9조제5항 및 제6항에 의거 상기와 같이 "
                          "하도급계획서를 제출합니다.";
    const char* addressee = "한국수자원공사 사장 귀하";
    // showTotal decides whether the title prints the subcontract amount beside the work name.
    bool showTotal = true;
    switch (which) {
    case TPartPlanForm::BidSubCont:
        d.columns = {
            {.title = "세부공종\n번호", .width = 16, .align = kCentre, .font = text, .field = "BD_ESTIMATEGJ"},
            {.title = "세부공종명", .width = 0, .font = text, .field = "BD_NAME"},
            {.title = "규격", .width = 40, .font = text, .field = "BD_SIZE"},
            {.title = "수량", .width = 20, .align = kRight, .font = number, .field = "BD_QTY", .format = &Amount},
            {.title = "입찰\n단가", .width = 25, .align = kRight, .font = number, .field = "BD_TPRICE", .format = &Amount},
            {.title = "입찰\n금액", .width = 28, .align = kRight, .font = number, .field = "BD_TCOST", .format = &Amount},
            {.title = "하도급 할\n단가", .width = 25, .align = kRight, .font = number, .field = "BD_SUBTPRICE", .format = &Amount},
            {.title = "하도급 할\n계약금액", .width = 28, .align = kRight, .font = number, .field = "BD_SUBTCOST", .format = &Amount},
            {.title = "단가\n비율(%)", .width = 17, .align = kRight, .font = number, .field = "BD_SUBCONTRATIO"},
            {.title = "금액\n비율(%)", .width = 17, .align = kRight, .font = number, .field = "BD_SUBCONTCOSTRATIO"},
        };
        break;
    case TPartPlanForm::BidSubH:
        className = "Tu_rep_BidSub_H";
        closing = "종합심사낙찰제 특례 운용기준 제11조제4항에 의거 상기와 같이 하도급계획서를 "
                  "제출합니다.";
        // This form prints no addressee.
        addressee = "";
        // This form gets no total label, and TPartPlanReport skips filling it for BidSubH; the two
        // must change together.
        showTotal = false;
        d.columns = {
            {.title = "세부공종\n번호", .width = 18, .align = kCentre, .font = text, .field = "BD_ESTIMATEGJ"},
            {.title = "세부공종명", .width = 0, .font = text, .field = "BD_NAME"},
            {.title = "설계단가(A)", .width = 30, .align = kRight, .font = number, .field = "BD_TSPRICE", .format = &Amount},
            {.title = "입찰단가(B)", .width = 30, .align = kRight, .font = number, .field = "BD_TPRICE", .format = &Amount},
            {.title = "하도급 단가(C)", .width = 30, .align = kRight, .font = number, .field = "BD_SUBTPRICE", .format = &Amount},
            {.title = "(C/A)%", .width = 22, .align = kRight, .font = number, .field = "BD_SUBTPRICERATIO"},
            {.title = "(C/B)%", .width = 22, .align = kRight, .font = number, .field = "BD_SUBCONTRATIO"},
        };
        break;
    case TPartPlanForm::BidSubKR:
        className = "Tu_rep_BidSub_KR";
        closing = "한국철도시설공단 종합심사낙찰제 특례 운용기준 제5조제1항제5호에 따라, "
                  "하도급계획서를 위와 같이 제출합니다.";
        addressee = "한국철도시설공단 이사장 귀하";
        d.columns = {
            {.title = "코드\n번호", .width = 18, .align = kCentre, .font = text, .field = "BD_DETAILCD"},
            {.title = "세부공종명", .width = 0, .font = text, .field = "BD_NAME"},
            {.title = "규격", .width = 36, .font = text, .field = "BD_SIZE"},
            {.title = "수량", .width = 19, .align = kRight, .font = number, .field = "BD_QTY", .format = &Amount},
            {.title = "설계\n단가", .width = 24, .align = kRight, .font = number, .field = "BD_TSPRICE", .format = &Amount},
            {.title = "입찰\n단가", .width = 24, .align = kRight, .font = number, .field = "BD_TPRICE", .format = &Amount},
            {.title = "하도급\n단가", .width = 24, .align = kRight, .font = number, .field = "BD_SUBTPRICE", .format = &Amount},
            {.title = "하도급\n금액", .width = 28, .align = kRight, .font = number, .field = "BD_SUBTCOST", .format = &Amount},
            {.title = "하도급단가\n비율(%)\n설계단가 대비", .width = 21, .align = kRight, .font = number, .field = "BD_SUBTPRICERATIO"},
            {.title = "하도급단가\n비율(%)\n입찰단가 대비", .width = 21, .align = kRight, .font = number, .field = "BD_SUBCONTRATIO"},
        };
        break;
    }
    FormDef& def = d.def;
    def.className = className;
    def.title = kPartTitle;
    def.page = {.orientation = report::Orientation::Landscape, .top = 10, .bottom = 8,
                .left = 10, .right = 10};
    def.font = TextFont(9);
    // The Summary band's 66 holds the sums row from 0 to 8 and the closing texts below it, down to
    // the addressee at 56.
    def.bands = {{B::Title, 38}, {B::ColumnHeader, 0}, {B::Detail, 0}, {B::Summary, 66},
                 {B::PageFooter, 12}};
    const double w = def.page.PrintWidth();
    def.elements = {
        Text(B::Title, "", kPartTitle, 0, 0, w, Bold(20), kCentre),
        Text(B::Title, "partName", "", 0, 10, w, TextFont(11), kCentre),
        Text(B::Title, "", "공 사 명 :", 0, 18, 24, TextFont(10)),
        Text(B::Title, "bidName", "", 24, 18, showTotal ? 150 : w - 24, TextFont(10)),
        Text(B::Title, "", "하도급 시공금액 세부내역", 0, 30, 120, Bold(11)),
    };
    // The title's bidName is 150 wide when the total follows it at 180, and runs to the right edge
    // otherwise.
    if (showTotal) {
        def.elements.push_back(Text(B::Title, "", "하도급 금액 :", 180, 18, 26, TextFont(10)));
        def.elements.push_back(Text(B::Title, "total", "", 206, 18, w - 206, TextFont(10), kRight));
    }
    // The header is 14 high and rows 8; StretchRows lets a row grow past 8 for wrapped text.
    AddTable(def, d.columns, {.headerHeight = 14, .rowHeight = 8});
    // All five fields are listed for every form, but each sums row shows only those the form has
    // as columns. BidSubKR, for instance, sums BD_TSPRICE, BD_TPRICE, BD_SUBTPRICE and
    // BD_SUBTCOST.
    AddSumRow(def, d.columns, {"계", 0, 8},
              {"BD_TPRICE", "BD_SUBTPRICE", "BD_TCOST", "BD_SUBTCOST", "BD_TSPRICE"}, d.sumNames);
    def.elements.push_back(Text(B::Summary, "", closing, 10, 14, w - 20, TextFont(10), kCentre));
    // The constructor fills dateLine from the header.
    def.elements.push_back(Text(B::Summary, "dateLine", "", 0, 26, w, TextFont(10), kCentre));
    def.elements.push_back(Text(B::Summary, "", "회   사   명 :", 150, 36, 30, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "", "대   표   자 :", 150, 44, 30, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "", "(인)", 250, 44, 20, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "addressee", addressee, 0, 56, 150, Bold(13)));
    AddFooter(def);
    return d;
}

// All three forms are built together on the first call, whichever is asked for. Any value other
// than BidSubCont or BidSubH returns the BidSubKR form.
const TPartPlanDef& PartPlan(TPartPlanForm which) {
    static const TPartPlanDef cont = MakePartPlan(TPartPlanForm::BidSubCont);
    static const TPartPlanDef h = MakePartPlan(TPartPlanForm::BidSubH);
    static const TPartPlanDef kr = MakePartPlan(TPartPlanForm::BidSubKR);
    return which == TPartPlanForm::BidSubCont ? cont : which == TPartPlanForm::BidSubH ? h : kr;
}

// ---- Job 116 -----------------------------------------------------------------------------------

struct TManagementDef {
    FormDef def;
    std::vector<ColumnDef> columns;
};

TManagementDef MakeManagement() {
    TManagementDef d;
    const report::Font text = TextFont(7), number = NumberFont(7);
    // Makes a money column 18 wide whose value Amount formats.
    auto price = [&](const char* title, const char* field) {
        return ColumnDef{.title = title, .width = 18, .align = kRight, .font = number,
                         .field = field, .format = &Amount};
    };
    // ManagementRows supplies the closing sums row and blanks the numbers of group rows itself, so
    // this form adds no sums row.
    d.columns = {
        {.title = "세부공종\n코드", .width = 15, .align = kCentre, .font = text, .field = "BD_DETAILCD"},
        {.title = "번호", .width = 12, .align = kCentre, .font = text, .field = "ED_NUM"},
        {.title = "세부공종명", .width = 0, .font = text, .field = "BD_NAME"},
        {.title = "수량", .width = 13, .align = kRight, .font = number, .field = "SUBQTY", .format = &Amount},
        price("입찰단가\n재료비", "BD_MPRICE"),
        price("입찰단가\n노무비", "BD_LPRICE"),
        price("입찰단가\n경비", "BD_EPRICE"),
        price("하도급단가\n재료비", "BD_SUBMPRICE"),
        price("하도급단가\n노무비", "BD_SUBLPRICE"),
        price("하도급단가\n경비", "BD_SUBEPRICE"),
        {.title = "입찰 금액", .width = 26, .align = kRight, .font = number, .field = "BD_TCOST", .format = &Amount},
        {.title = "하도급금액", .width = 26, .align = kRight, .font = number, .field = "BD_SUBTCOST", .format = &Amount},
    };
    FormDef& def = d.def;
    def.className = "Tu_rep_BidSubContjongbid3";
    def.title = "하도급관리 계획서";
    def.page = {.orientation = report::Orientation::Landscape, .top = 10, .bottom = 8,
                .left = 10, .right = 10};
    def.font = TextFont(9);
    // The Title band's 58 holds the work details and, from 31 to 45, the overview table of bid
    // total, subcontract total and ratio.
    def.bands = {{B::Title, 58}, {B::ColumnHeader, 0}, {B::Detail, 0}, {B::Summary, 40},
                 {B::PageFooter, 12}};
    const double w = def.page.PrintWidth();
    def.elements = {
        Text(B::Title, "", "하도급관리 계획서", 0, 0, w, Bold(20), kCentre),
        Text(B::Title, "", "공사관리번호 :", 0, 11, 30, TextFont(10)),
        Text(B::Title, "constCd", "", 30, 11, 80, TextFont(10)),
        Text(B::Title, "", "공  사  명 :", 0, 17, 30, TextFont(10)),
        Text(B::Title, "bidName", "", 30, 17, w - 30, TextFont(10)),
        Text(B::Title, "", "1. 하도급계획 개요", 0, 25, 100, Bold(10)),
        Box(B::Title, 0, 31, 180, 14),
        Line(B::Title, 0, 38, 180),
        Text(B::Title, "", "입찰금액 (전체)", 0, 32, 60, TextFont(9), kCentre),
        Text(B::Title, "", "입찰금액 (하도급)", 60, 32, 60, TextFont(9), kCentre),
        Text(B::Title, "", "하도급비율", 120, 32, 60, TextFont(9), kCentre),
        Text(B::Title, "bidTotal", "", 1, 39.5, 57, NumberFont(9), kRight),
        Text(B::Title, "subTotal", "", 61, 39.5, 57, NumberFont(9), kRight),
        Text(B::Title, "ratio", "", 121, 39.5, 57, NumberFont(9), kRight),
        {.kind = ElementKind::Rule, .band = B::Title, .left = 59.8, .top = 31, .width = 0.4, .height = 14, .shape = report::ShapeKind::VerticalLine},
        {.kind = ElementKind::Rule, .band = B::Title, .left = 119.8, .top = 31, .width = 0.4, .height = 14, .shape = report::ShapeKind::VerticalLine},
        Text(B::Title, "", "2. 세부공종별 하도급계획", 0, 50, 100, Bold(10)),
    };
    AddTable(def, d.columns, {.headerHeight = 12, .rowHeight = 7});
    def.elements.push_back(Text(B::Summary, "dateLine", "", 0, 6, w, TextFont(10), kCentre));
    def.elements.push_back(Text(B::Summary, "", "회   사   명 :", 150, 14, 30, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "", "대   표   자 :", 150, 21, 30, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "", "(인)", 250, 21, 20, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "", "조  달  청  장  귀하", 0, 31, 150, Bold(13)));
    AddFooter(def);
    return d;
}

// Built once on first use; every management report shares this definition.
const TManagementDef& Management() {
    static const TManagementDef d = MakeManagement();
    return d;
}

// ---- Jobs 127 and 152 --------------------------------------------------------------------------

struct TTradeDef {
    FormDef def;
    std::vector<ColumnDef> columns;
    std::vector<std::string> sumNames;
};

// The money columns of the trade statement: the unit price on the first line of a cell, the
// amount on the second; the column's field is the amount.
struct TMoneyColumn {
    const char* title;
    const char* price;
    const char* amount;
};
// Eight money columns in print order: four bid columns, then four subcontract columns. TradeRows
// supplies each price and amount under these names.
constexpr TMoneyColumn kTradeMoney[] = {
    {"재료비", "BD_MPRICE", "BID_MCOST"},       {"노무비", "BD_LPRICE", "BID_LCOST"},
    {"경비", "BD_EPRICE", "BID_ECOST"},         {"합계", "BD_TPRICE", "BID_TCOST"},
    {"재료비", "BD_SUBMPRICE", "BD_SUBMCOST"}, {"노무비", "BD_SUBLPRICE", "BD_SUBLCOST"},
    {"경비", "BD_SUBEPRICE", "BD_SUBECOST"},   {"합계", "BD_SUBTPRICE", "BD_SUBTCOST"},
};
constexpr std::size_t kTradeTexts = 5; // columns before the money columns
constexpr double kTradeGroupRow = 6;    // the header line naming 입찰금액 and 하도급금액

TTradeDef MakeTrade() {
    TTradeDef d;
    const report::Font text = TextFont(7), number = NumberFont(7);
    d.columns = {
        {.title = "공종", .width = 16, .font = text, .field = "BP_NAME"},
        {.title = "세부공종명", .width = 0, .font = text, .field = "BD_NAME"},
        {.title = "규격", .width = 26, .font = text, .field = "BD_SIZE"},
        {.title = "단위", .width = 9, .align = kCentre, .font = text, .field = "BD_UNIT"},
        {.title = "수량", .width = 15, .align = kRight, .font = number, .field = "BD_QTY", .format = &Amount},
    };
    // Money columns are 22 wide with no format function; the report's row hook fills their cells
    // instead.
    for (const TMoneyColumn& m : kTradeMoney)
        d.columns.push_back({.title = m.title, .width = 22, .align = kRight, .font = number,
                             .field = m.amount});
    FormDef& def = d.def;
    def.className = "Tu_rep_BidINDSubContMAKE";
    def.title = "하도급계획심사업종 내역서";
    def.page = {.orientation = report::Orientation::Landscape, .top = 10, .bottom = 8,
                .left = 8, .right = 8};
    def.font = TextFont(9);
    def.bands = {{B::Title, 30}, {B::ColumnHeader, 0}, {B::Detail, 0}, {B::Summary, 9},
                 {B::PageFooter, 12}};
    const double w = def.page.PrintWidth();
    def.elements = {
        Text(B::Title, "", def.title, 0, 0, w, Bold(18), kCentre),
        Text(B::Title, "", "공  사  명 :", 0, 11, 32, TextFont(10)),
        Text(B::Title, "bidName", "", 32, 11, w - 32, TextFont(10)),
        Text(B::Title, "", "하도급계획심사업종명 :", 0, 18, 40, TextFont(10)),
        Text(B::Title, "tradeName", "", 40, 18, w - 40, TextFont(10)),
    };
    // Above the money columns: 입찰금액 and 하도급금액, each over its four columns.
    const report::ColumnPlaces at = Places(def, d.columns);
    // bidLeft is the left edge of the first money column (index 5), and subLeft that of the first
    // subcontract column (index 9), four columns on.
    const double bidLeft = at.left[kTradeTexts], subLeft = at.left[kTradeTexts + 4];
    // The group box runs from bidLeft to the right edge; the vertical rule at subLeft splits it
    // into the bid and subcontract halves.
    def.elements.push_back(Box(B::ColumnHeader, bidLeft, 0, w - bidLeft, kTradeGroupRow));
    def.elements.push_back({.kind = ElementKind::Rule, .band = B::ColumnHeader,
                            .left = subLeft - 0.2, .width = 0.4, .height = kTradeGroupRow,
                            .shape = report::ShapeKind::VerticalLine});
    def.elements.push_back(
        Text(B::ColumnHeader, "", "입찰금액 (단가 / 금액)", bidLeft, 1.2, subLeft - bidLeft, text, kCentre));
    def.elements.push_back(
        Text(B::ColumnHeader, "", "하도급금액 (단가 / 금액)", subLeft, 1.2, w - subLeft, text, kCentre));
    // Element names for AddTable: null for the five text columns, and each money column's amount
    // field, so the constructor can find those cells by name.
    std::vector<const char*> names(d.columns.size(), nullptr);
    for (std::size_t i = 0; i < std::size(kTradeMoney); ++i)
        names[kTradeTexts + i] = kTradeMoney[i].amount;
    // headerTop puts the column headers below the group row.
    AddTable(def, d.columns, {.headerTop = kTradeGroupRow, .headerHeight = 8, .rowHeight = 9},
             names);
    // The money cells print price over amount, filled per row by the report: as fields their
    // columns would be read and then overwritten.
    for (report::ElementDef& e : def.elements)
        if (e.band == B::Detail && e.kind == ElementKind::Field &&
            std::any_of(std::begin(kTradeMoney), std::end(kTradeMoney),
                        [&](const TMoneyColumn& m) { return std::string_view(m.amount) == e.name; }))
            e.kind = ElementKind::Label;
    // The caption spans the five text columns, since the first summed field is the first money
    // column; FillSums takes these values from TradeSums' columns of the same names.
    AddSumRow(def, d.columns, {"하도급계약별 직접공사비 합계", 0, 8},
              {"BID_MCOST", "BID_LCOST", "BID_ECOST", "BID_TCOST", "BD_SUBMCOST", "BD_SUBLCOST",
               "BD_SUBECOST", "BD_SUBTCOST"},
              d.sumNames);
    AddFooter(def);
    return d;
}

// Built on first use and shared by every trade statement.
const TTradeDef& Trade() {
    static const TTradeDef d = MakeTrade();
    return d;
}

// ---- Jobs 128 and 154 --------------------------------------------------------------------------

struct TIndustryDef {
    FormDef def;
    std::vector<ColumnDef> columns;
};

// withRatio adds the RATIO column before the remark and selects the form's class name.
TIndustryDef MakeIndustry(bool withRatio) {
    TIndustryDef d;
    const report::Font text = TextFont(8), number = NumberFont(9);
    d.columns = {
        {.title = "순번", .width = 12, .align = kCentre, .font = text, .field = "SEQNO"},
        {.title = "업   종", .width = 0, .font = text, .field = "BD_INDUSTRYNAME"},
        {.title = "하도급할 공사\n입찰금액 (B)", .width = 36, .align = kRight, .font = number, .field = "BIDCOST", .format = &Amount},
        {.title = "하수급자와\n계약할 금액 (C)", .width = 36, .align = kRight, .font = number, .field = "SUBCOST", .format = &Amount},
    };
    if (withRatio)
        d.columns.push_back({.title = "비율(%)\n(C/B)", .width = 18, .align = kRight, .font = number, .field = "RATIO"});
    d.columns.push_back({.title = "비 고", .width = 30, .font = text, .field = "REMARK"});
    FormDef& def = d.def;
    def.className = withRatio ? "Tu_rep_BidINDPlanfrm" : "Trep_BidINDEXkrONLYPlan";
    def.title = "하도급 계획서";
    // No orientation is set here, unlike the other three plans, which ask for Landscape.
    def.page = {.top = 12, .bottom = 10, .left = 12, .right = 12};
    def.font = TextFont(9);
    def.bands = {{B::Title, 48}, {B::ColumnHeader, 0}, {B::Detail, 0}, {B::Summary, 76},
                 {B::PageFooter, 12}};
    const double w = def.page.PrintWidth();
    // A box with two rules frames three rows at 12, 20 and 28; the rule at 40 splits each into a
    // caption and a value cell, and the constructor fills the values.
    def.elements = {
        Text(B::Title, "", "하도급계획서", 0, 0, w, Bold(20), kCentre),
        Box(B::Title, 0, 12, w, 24),
        Line(B::Title, 0, 20, w),
        Line(B::Title, 0, 28, w),
        {.kind = ElementKind::Rule, .band = B::Title, .left = 39.8, .top = 12, .width = 0.4, .height = 24, .shape = report::ShapeKind::VerticalLine},
        Text(B::Title, "", "공사관리번호", 1, 14, 38, TextFont(9), kCentre),
        Text(B::Title, "", "공사명 (입찰건명)", 1, 22, 38, TextFont(9), kCentre),
        Text(B::Title, "", "하도급 시공금액", 1, 30, 38, TextFont(9), kCentre),
        Text(B::Title, "constCd", "", 42, 14, w - 44, TextFont(9)),
        Text(B::Title, "bidName", "", 42, 22, w - 44, TextFont(9)),
        Text(B::Title, "total", "", 42, 30, w - 44, TextFont(9)),
        Text(B::Title, "", "하도급 시공계획 세부내역", 0, 40, 120, Bold(11)),
    };
    // No sums row: IndustryRows ends its result with the closing 'Z999' row.
    AddTable(def, d.columns, {.headerHeight = 12, .rowHeight = 8});
    def.elements.push_back(Text(B::Summary, "", "상기와 같이 하도급계획서를 제출합니다.", 0, 8, w,
                                TextFont(10), kCentre));
    def.elements.push_back(Text(B::Summary, "dateLine", "", 0, 18, w, TextFont(10), kCentre));
    def.elements.push_back(Text(B::Summary, "", "입찰자(제출자) 대표회사 상호 :", 40, 30, 66, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "companyName", "", 106, 30, w - 106, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "", "대표자 :", 40, 38, 66, TextFont(10), kRight));
    def.elements.push_back(Text(B::Summary, "", "(인)", w - 20, 38, 20, TextFont(10)));
    def.elements.push_back(Text(B::Summary, "", "구성원(공동이행 구성원 모두 기재)", 40, 50, w - 40, TextFont(10)));
    def.elements.push_back(Line(B::Summary, 40, 64, w - 40));
    AddFooter(def);
    return d;
}

// Both variants are built on the first call, whichever is asked for.
const TIndustryDef& Industry(bool withRatio) {
    static const TIndustryDef ratio = MakeIndustry(true);
    static const TIndustryDef plain = MakeIndustry(false);
    return withRatio ? ratio : plain;
}

} // namespace

// Only this constructor reads the sums table; the items become the form's rows.
TPartPlanReport::TPartPlanReport(TPartPlanForm which, db::TSqlTable& items, db::TSqlTable& sums,
                                 const TPlanHeader& h)
    : rows_(items), form_(PartPlan(which).def, rows_) {
    const TPartPlanDef& d = PartPlan(which);
    // The part name prints in parentheses under the title.
    form_.LabelNamed("partName").caption = "( " + h.partName + " )";
    form_.LabelNamed("bidName").caption = h.bidName;
    // FillSums must run before the total below, which copies the formatted BD_SUBTCOST sum caption
    // and appends ' 원'.
    FillSums(form_, d.sumNames, sums);
    // BidSubH has no total label, since MakePartPlan leaves showTotal false for it, so that form
    // skips this step.
    if (which != TPartPlanForm::BidSubH)
        form_.LabelNamed("total").caption = form_.LabelNamed("sum:BD_SUBTCOST").caption + " 원";
    form_.LabelNamed("dateLine").caption = h.dateLine;
    StretchRows(form_, PartPlan(which).def);
    FillFooter(form_, h);
}

TManagementPlanReport::TManagementPlanReport(db::TSqlTable& rows, const TPlanHeader& h,
                                             const TManagementOverview& o)
    : rows_(rows), form_(Management().def, rows_) {
    form_.LabelNamed("constCd").caption = h.constCd;
    form_.LabelNamed("bidName").caption = h.bidName;
    // Both totals are formatted with Amount here; the ratio keeps the database's rounding and only
    // gains '%'.
    form_.LabelNamed("bidTotal").caption = Amount(o.bidTotal);
    form_.LabelNamed("subTotal").caption = Amount(o.subcontractTotal);
    form_.LabelNamed("ratio").caption = o.ratio + "%";
    form_.LabelNamed("dateLine").caption = h.dateLine;
    StretchRows(form_, Management().def);
    FillFooter(form_, h);
}

TTradeStatementReport::TTradeStatementReport(db::TSqlTable& rows, db::TSqlTable& sums,
                                             const TPlanHeader& h, const std::string& tradeName)
    : rows_(rows), form_(Trade().def, rows_) {
    form_.LabelNamed("bidName").caption = h.bidName;
    form_.LabelNamed("tradeName").caption = tradeName;
    // Trade().sumNames lists the eight money sums in column order.
    FillSums(form_, Trade().sumNames, sums);
    // The money cells and their columns, found at the first row rather than by name each row.
    struct Money {
        report::Label* cell;
        report::RowColumn price;
        report::RowColumn amount;
    };
    // A shared_ptr holds the list, so the hook and its copies share it. The Label pointers refer
    // into form_, so the hook must not run once form_ is gone.
    auto money = std::make_shared<std::vector<Money>>();
    // Each money cell is the label named by its amount field: AddTable named it, and MakeTrade
    // turned it from a field into a label.
    for (const TMoneyColumn& m : kTradeMoney)
        money->push_back({&form_.LabelNamed(m.amount), report::RowColumn(m.price),
                          report::RowColumn(m.amount)});
    form_.onRow = [money, parts = std::make_shared<TStretchParts>()](report::DataForm& f) {
        const report::RowSource& rows = f.Rows();
        // Every money cell gets two lines on each row: the Amount text of the unit price above the
        // Amount text of the amount.
        for (Money& m : *money)
            m.cell->caption = Amount(m.price.Text(rows)) + "\n" + Amount(m.amount.Text(rows));
        // Growth starts from 9, the rowHeight MakeTrade gives AddTable, rather than from the band
        // height StretchRows would read.
        StretchRow(f.report.Detail(), 9, *parts);
    };
    FillFooter(form_, h);
}

TIndustryPlanReport::TIndustryPlanReport(bool withRatio, db::TSqlTable& rows,
                                         const TPlanHeader& h, const std::string& contractTotal)
    : rows_(rows), form_(Industry(withRatio).def, rows_) {
    form_.LabelNamed("constCd").caption = h.constCd;
    form_.LabelNamed("bidName").caption = h.bidName;
    // contractTotal is the SUBCOST text of IndustryRows' closing row, printed here through Amount
    // with ' 원' after it.
    form_.LabelNamed("total").caption = Amount(contractTotal) + " 원";
    form_.LabelNamed("dateLine").caption = h.dateLine;
    // This form also prints the company name in its signature block, not only in the footer.
    form_.LabelNamed("companyName").caption = h.coName;
    StretchRows(form_, Industry(withRatio).def);
    FillFooter(form_, h);
}

} // namespace tw::reports::subcontract
