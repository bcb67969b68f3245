#include "app/JobTable.h"

#include "job/LaunchJobs.h"
#include "cost/CostJobs.h"
#include "export/DirectExports.h"
#include "export/StatementJobs.h"
#include "job/LaunchJobs.h"
#include "import/StatementImport.h"
#include "reports/detail/BidDetailJobs.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace tw {
namespace {

using K = JobKind;

std::vector<int> Range(int from, int to) {
    std::vector<int> codes;
    for (int c = from; c <= to; ++c) codes.push_back(c);
    return codes;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> codes;
    for (const auto& p : parts) codes.insert(codes.end(), p.begin(), p.end());
    return codes;
}

std::vector<JobRow> MakeTable() {
    return {
        {{1}, {}, K::Export, "itemized statement of the bid part", RunStatementExportJob},
        {{2}, {}, K::Import, "itemized statement workbook into the bid part",
         imports::RunStatementImportJob},
        {{3}, {}, K::Export, "unit-price breakdown data", nullptr},
        {{4}, {}, K::Import, "unit-price breakdown of the selected reason paper", nullptr},
        {{5}, {}, K::Report, "summary sheets", nullptr},
        {{6}, {}, K::Report, "bid detail statement", reports::detail::RunBidDetail},
        {{7}, {}, K::Report, "cover sheet with the total in figures and in words", nullptr},
        {{8}, {10}, K::Report, "general summary (organisation 10)", nullptr},
        {{8}, {11}, K::Report, "general summary (organisation 11)", nullptr},
        {{8}, {13}, K::Report, "general summary, also exported", nullptr},
        {{8}, {}, K::Report, "general summary", nullptr},
        {{9}, {10}, K::Report, "trade summary (organisation 10)", nullptr},
        {{9}, {11}, K::Report, "trade summary (organisation 11)", nullptr},
        {{9}, {13}, K::Report, "trade summary, also exported", nullptr},
        {{9}, {}, K::Report, "trade summary", nullptr},
        {Join({Range(10, 18), Range(20, 22), Range(54, 60)}), {}, K::Print,
         "reason-paper documents", nullptr},
        {{19}, {}, K::CostStatement, "cost statement", Job19CostStatement},
        {{23}, {}, K::Export, "reason papers", nullptr},
        {{25}, {}, K::FileExport, "proof images of the reason papers", nullptr},
        {{26}, {}, K::Report, "detail change statement", nullptr},
        {{27}, {}, K::Report, "reason change statement", nullptr},
        {{28}, {}, K::Export, "unit prices or amounts of the survey or the design", nullptr},
        {{29}, {}, K::Export, "main materials", exports::RunDirectExportJob},
        {{30}, {}, K::Export, "violations of record construction costs", nullptr},
        {{31}, {}, K::Export, "record unit prices", exports::RunDirectExportJob},
        {{33}, {}, K::Notice, "notice fetch", nullptr},
        {{35}, {}, K::Export, "unit-price violations", nullptr},
        {{36}, {}, K::Export, "review reason papers", nullptr},
        {{37, 38, 39, 41, 42, 48}, {}, K::Report, "proof documents of a named database", nullptr},
        {{40}, {}, K::Report, "proof documents", nullptr},
        {{43}, {}, K::Report, "separate or added work statement", nullptr},
        {{44}, {}, K::Report, "bid detail statement (further layouts)", reports::detail::RunBidDetail},
        {{45}, {}, K::Report, "reason change statement", nullptr},
        {{46}, {}, K::Report, "reason change statement (second layout)", nullptr},
        {{50}, {}, K::Import, "itemized statement (variant of job 2)", imports::RunStatementImportJob},
        {{51}, {}, K::Export, "itemized statement (variant of job 1)", RunStatementExportJob},
        {{52}, {}, K::Export, "quantity violations", nullptr},
        {{53}, {}, K::Report, "statement of increased quantities", nullptr},
        {{61, 62}, {}, K::Report, "proof list", nullptr},
        {{70}, {}, K::Export, "negotiation rates", nullptr},
        {{71}, {}, K::Export, "reason papers", nullptr},
        {{72}, {}, K::Export, "added or separate work", nullptr},
        {{73}, {}, K::Export, "quantity change reasons", nullptr},
        {{75}, {}, K::Report, "bid detail statement (variant)", reports::detail::RunBidDetail},
        {{76}, {}, K::Report, "construction cost statement",
         Job76ConstructionCostStatement},
        {{84}, {}, K::Export, "proof lists", nullptr},
        {{85}, {}, K::Import, "memo texts of the proof lists", nullptr},
        {{86}, {}, K::Export, "review trades", nullptr},
        {{87}, {}, K::Report, "bid detail statement (variant)", reports::detail::RunBidDetail},
        {{88}, {}, K::Export, "main materials (variant)", exports::RunDirectExportJob},
        {{89}, {}, K::Import, "sub-contract trade statement",
         imports::RunStatementImportJob},
        {{90}, {}, K::Export, "sub-contract trade statement", RunStatementExportJob},
        {{91}, {}, K::Report, "summary sheets (second layout)", nullptr},
        {{92}, {1}, K::Report, "cover sheet (organisation 1)", nullptr},
        {{92}, {}, K::Report, "cover sheet (variant)", nullptr},
        {{93}, {}, K::Export, "proof lists of reason papers and quantity changes", nullptr},
        {{94}, {}, K::Export, "review trades, saved without a dialog", nullptr},
        {{95, 160}, {}, K::Export, "itemized statement split by building use", nullptr},
        {{96}, {}, K::Import, "itemized statement (variant)", nullptr},
        {{97}, {}, K::Export, "subcontract statement", nullptr},
        {{98}, {}, K::Import, "subcontract statement", nullptr},
        {{99}, {}, K::Report, "subcontract plan", nullptr},
        {{100}, {}, K::Export, "construction records", nullptr},
        {{101}, {}, K::Import, "construction records", nullptr},
        {{102}, {}, K::Export, "construction staff", nullptr},
        {{103}, {}, K::Import, "construction staff", nullptr},
        {{104}, {}, K::Export, "sales of the same trade group", nullptr},
        {{105}, {}, K::Import, "sales of the same trade group", nullptr},
        {{106}, {}, K::Export, "sales of the industry", nullptr},
        {{107}, {}, K::Import, "sales of the industry", nullptr},
        {{108}, {}, K::Export, "standard market price violations", nullptr},
        {{109}, {}, K::Export, "standard market unit prices", exports::RunDirectExportJob},
        {{110}, {}, K::Export, "standard market price violations (second layout)", nullptr},
        {{111}, {}, K::Import, "subcontract statement with unit prices", nullptr},
        {{112}, {}, K::Export, "subcontract statement", nullptr},
        {{113}, {}, K::Export, "itemized statement (variant)", nullptr},
        {{114}, {}, K::Import, "itemized statement (variant)", nullptr},
        {{115}, {}, K::Import, "subcontract statement (variant)", nullptr},
        {{116}, {}, K::Report, "subcontract management plan", nullptr},
        {{118}, {1}, K::Report, "quantity calculation", nullptr},
        {{118}, {}, K::Report, "detail change statement", nullptr},
        {{119}, {}, K::Export, "subcontract statement (variant)", nullptr},
        {{120}, {}, K::Import, "subcontract statement (variant)", nullptr},
        {{121}, {}, K::Export, "quantity change reasons (variant)", nullptr},
        {{122}, {}, K::Report, "detail change statement (further layouts)", nullptr},
        {{123}, {}, K::Report, "bid detail statement (variant)", reports::detail::RunBidDetail},
        {{124}, {1}, K::Report, "quantity calculation with changed prices and quantities", nullptr},
        {{124}, {}, K::Report, "reason change statement", nullptr},
        {{125}, {1}, K::Export, "subcontract plan review trades and contract statements", nullptr},
        {{125}, {2}, K::Export, "subcontract contract statement", nullptr},
        {{125}, {}, K::Export, "subcontract contract statement (third layout)", nullptr},
        {{126}, {1}, K::Import, "subcontract plan review trades or contract statement", nullptr},
        {{126}, {2}, K::Import, "subcontract contract statement", nullptr},
        {{126}, {}, K::Import, "subcontract contract statement (third layout)", nullptr},
        {{127}, {}, K::Report, "statement of the subcontract plan review trades", nullptr},
        {{128}, {1}, K::Report, "subcontract plan", nullptr},
        {{128}, {2, 3, 4, 6, 8, 9, 10, 18, 19}, K::Report, "subcontract plan (second layout)",
         nullptr},
        {{128}, {}, K::Report, "subcontract plan (variant)", nullptr},
        {{129}, {}, K::Report, "subcontract contract cost statement", nullptr},
        {{130}, {}, K::Export, "trades with permitted quantities", nullptr},
        {{131}, {}, K::Report, "cost statement of the subcontract plan review trades", nullptr},
        {{132, 133}, {}, K::Export, "itemized statement (variants)", nullptr},
        {{134}, {}, K::Export, "subcontract contract cost statement", nullptr},
        {{135}, {}, K::Import, "subcontract contract cost statement", nullptr},
        {{136}, {}, K::Export, "sub-contract trade statement (variant)", nullptr},
        {{137}, {}, K::Import, "sub-contract trade statement (variant)", nullptr},
        {{138}, {}, K::Export, "subcontract contract cost statement (variant)", nullptr},
        {{139}, {}, K::Export, "sub-contract trade statement for the contract", nullptr},
        {{140}, {}, K::Import, "sub-contract trade statement (variant)", nullptr},
        {{141}, {}, K::Report, "bid detail statement (variant)", reports::detail::RunBidDetail},
        {{142}, {}, K::Settings, "company registration number", Job142StoreCompanyReg},
        {{144}, {}, K::Export, "itemized statement (variant)", nullptr},
        {{145}, {}, K::Import, "itemized statement (variant)", nullptr},
        {{146}, {}, K::Report, "bid detail statement with change remarks", reports::detail::RunBidDetail},
        {{147}, {}, K::Report, "reason change statement (second layout)", nullptr},
        {{148}, {}, K::Export, "quantity change reasons (variant)", nullptr},
        {{149}, {}, K::Export, "trades with permitted quantities (variant)", nullptr},
        {{150}, {}, K::Export, "subcontract contract statement (variant)", nullptr},
        {{151}, {}, K::Import, "subcontract contract statement (variant)", nullptr},
        {{152}, {}, K::Report, "statement of the subcontract plan review trades (variant)",
         nullptr},
        {{153}, {}, K::Report, "subcontract contract cost statement (variant)", nullptr},
        {{154}, {}, K::Report, "subcontract plan (variant)", nullptr},
        {{155}, {}, K::Report, "trade summary", nullptr},
        {{156}, {}, K::Report, "general summary", nullptr},
        {{157}, {}, K::Report, "cover sheet", nullptr},
        {{158}, {}, K::Export, "itemized statement of a sub-contract", nullptr},
        {{159}, {}, K::Import, "itemized statement of a sub-contract", nullptr},
        {{161}, {}, K::Export, "survey unit prices", nullptr},
        {{162}, {}, K::Export, "itemized statement form", nullptr},
        {{163}, {}, K::Import, "itemized statement, adding items", nullptr},
        {{180}, {}, K::None, "end at once", Job180End},
        {{181}, {}, K::Export, "survey statement", nullptr},
        {{182}, {}, K::Export, "violation items", nullptr},
    };
}

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

} // namespace

const std::vector<JobRow>& JobTable() {
    static const std::vector<JobRow> table = MakeTable();
    return table;
}

const JobRow* FindJob(int code, int orgNo) {
    const JobRow* any = nullptr;
    for (const JobRow& row : JobTable()) {
        if (!Contains(row.codes, code)) continue;
        if (row.orgs.empty()) {
            if (!any) any = &row;
        } else if (Contains(row.orgs, orgNo)) {
            return &row;
        }
    }
    return any;
}

void RunJob(const JobRow& row, int code, TJobContext& job) {
    if (!row.handler) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "작업 %03d은(는) 이 빌드에서 사용할 수 없습니다. (job %03d is not available "
                      "in this build)",
                      code, code);
        throw std::runtime_error(text);
    }
    row.handler(job, code);
}

} // namespace tw
