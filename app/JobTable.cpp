/*
 * Builds the job table, which maps each numeric job code to a row describing the job and what runs
 * it, optionally narrowed by organisation number; it also looks rows up and runs them. MakeTable
 * fills a vector once, and JobTable keeps it in a function-local static, so every caller sees the
 * same rows for the life of the process. FindJob scans that vector in order and prefers a row
 * listing the caller's organisation over one listing none. RunJob then calls the row's linked
 * handler; failing that, it fetches a handler by its `guiEntry` name from the GUI module, and it
 * raises an error when the row has neither.
 */
#include "app/JobTable.h"

#include "export/DirectExports.h"
#include "export/StatementJobs.h"
#include "import/StatementImport.h"
#include "job/LaunchJobs.h"
#include "platform/Module.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace tw {
namespace {

using K = JobKind;

// Lists every integer from `from` to `to`, both ends included, in ascending order. Range(20, 22)
// gives {20, 21, 22} and Range(5, 5) gives {5}. A `from` above `to` gives an empty vector, because
// the loop body never runs. Being in the anonymous namespace, it serves only MakeTable's runs of
// codes.
std::vector<int> Range(int from, int to) {
    std::vector<int> codes;
    for (int c = from; c <= to; ++c) codes.push_back(c);
    return codes;
}

// Concatenates the parts in the order given, without sorting and keeping duplicates.
// Join({Range(10, 18), Range(20, 22), Range(54, 60)}) therefore yields 19 codes: 10 through 18,
// then 20 through 22, then 54 through 60. An empty list yields an empty vector.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> codes;
    for (const auto& p : parts) codes.insert(codes.end(), p.begin(), p.end());
    return codes;
}

// Each row lists one or more codes, optionally the organisation numbers it is limited to, a kind,
// a description for messages, and at most one way to run: a linked `handler` or a `guiEntry` name
// that must match a name in the GUI module's table. Several codes share one handler. For example,
// RunStatementExportJob serves 1, 51, 90 and more, and tells them apart by the code RunJob passes
// it. Rows with neither field still make their codes known, so RunJob refuses them with an error
// instead of FindJob reporting no job.
std::vector<JobRow> MakeTable() {
    // Order matters only among rows that share a code. An organisation-specific row is found
    // wherever it sits, while the first row with empty `orgs` is the fallback. Code 8 with
    // organisation 11 selects the second row for code 8; with organisation 5 it falls to the row
    // naming no organisation. Code 128 with organisation 3 selects its second layout, and with
    // organisation 1 its first. Codes listed by no row, such as 24 or 32, make FindJob return
    // null.
    return {
        {.codes = {1},
         .kind = K::Export,
         .what = "itemized statement of the bid part",
         .handler = RunStatementExportJob},
        {.codes = {2},
         .kind = K::Import,
         .what = "itemized statement workbook into the bid part",
         .handler = imports::RunStatementImportJob},
        {.codes = {3}, .kind = K::Export, .what = "unit-price breakdown data"},
        {.codes = {4},
         .kind = K::Import,
         .what = "unit-price breakdown of the selected reason paper"},
        {.codes = {5}, .kind = K::Report, .what = "summary sheets"},
        {.codes = {6},
         .kind = K::Report,
         .what = "bid detail statement",
         .guiEntry = "tabwell_job_bid_detail"},
        {.codes = {7},
         .kind = K::Report,
         .what = "cover sheet with the total in figures and in words"},
        {.codes = {8},
         .orgs = {10},
         .kind = K::Report,
         .what = "general summary (organisation 10)"},
        {.codes = {8},
         .orgs = {11},
         .kind = K::Report,
         .what = "general summary (organisation 11)"},
        {.codes = {8}, .orgs = {13}, .kind = K::Report, .what = "general summary, also exported"},
        {.codes = {8}, .kind = K::Report, .what = "general summary"},
        {.codes = {9}, .orgs = {10}, .kind = K::Report, .what = "trade summary (organisation 10)"},
        {.codes = {9}, .orgs = {11}, .kind = K::Report, .what = "trade summary (organisation 11)"},
        {.codes = {9}, .orgs = {13}, .kind = K::Report, .what = "trade summary, also exported"},
        {.codes = {9}, .kind = K::Report, .what = "trade summary"},
        {.codes = Join({Range(10, 18), Range(20, 22), Range(54, 60)}),
         .kind = K::Print,
         .what = "reason-paper documents"},
        {.codes = {19},
         .kind = K::CostStatement,
         .what = "cost statement",
         .guiEntry = "tabwell_job_cost_statement"},
        {.codes = {23}, .kind = K::Export, .what = "reason papers"},
        {.codes = {25}, .kind = K::FileExport, .what = "proof images of the reason papers"},
        {.codes = {26}, .kind = K::Report, .what = "detail change statement"},
        {.codes = {27}, .kind = K::Report, .what = "reason change statement"},
        {.codes = {28},
         .kind = K::Export,
         .what = "unit prices or amounts of the survey or the design"},
        {.codes = {29},
         .kind = K::Export,
         .what = "main materials",
         .handler = exports::RunDirectExportJob},
        {.codes = {30}, .kind = K::Export, .what = "violations of record construction costs"},
        {.codes = {31},
         .kind = K::Export,
         .what = "record unit prices",
         .handler = exports::RunDirectExportJob},
        {.codes = {33}, .kind = K::Notice, .what = "notice fetch"},
        {.codes = {35}, .kind = K::Export, .what = "unit-price violations"},
        {.codes = {36}, .kind = K::Export, .what = "review reason papers"},
        {.codes = {37, 38, 39, 41, 42, 48},
         .kind = K::Report,
         .what = "proof documents of a named database"},
        {.codes = {40}, .kind = K::Report, .what = "proof documents"},
        {.codes = {43}, .kind = K::Report, .what = "separate or added work statement"},
        {.codes = {44},
         .kind = K::Report,
         .what = "bid detail statement (further layouts)",
         .guiEntry = "tabwell_job_bid_detail"},
        {.codes = {45}, .kind = K::Report, .what = "reason change statement"},
        {.codes = {46}, .kind = K::Report, .what = "reason change statement (second layout)"},
        {.codes = {50},
         .kind = K::Import,
         .what = "itemized statement (variant of job 2)",
         .handler = imports::RunStatementImportJob},
        {.codes = {51},
         .kind = K::Export,
         .what = "itemized statement (variant of job 1)",
         .handler = RunStatementExportJob},
        {.codes = {52}, .kind = K::Export, .what = "quantity violations"},
        {.codes = {53}, .kind = K::Report, .what = "statement of increased quantities"},
        {.codes = {61, 62}, .kind = K::Report, .what = "proof list"},
        {.codes = {70}, .kind = K::Export, .what = "negotiation rates"},
        {.codes = {71}, .kind = K::Export, .what = "reason papers"},
        {.codes = {72}, .kind = K::Export, .what = "added or separate work"},
        {.codes = {73}, .kind = K::Export, .what = "quantity change reasons"},
        {.codes = {75},
         .kind = K::Report,
         .what = "bid detail statement (variant)",
         .guiEntry = "tabwell_job_bid_detail"},
        {.codes = {76},
         .kind = K::Report,
         .what = "construction cost statement",
         .guiEntry = "tabwell_job_construction_cost_statement"},
        {.codes = {84}, .kind = K::Export, .what = "proof lists"},
        {.codes = {85}, .kind = K::Import, .what = "memo texts of the proof lists"},
        {.codes = {86}, .kind = K::Export, .what = "review trades"},
        {.codes = {87},
         .kind = K::Report,
         .what = "bid detail statement (variant)",
         .guiEntry = "tabwell_job_bid_detail"},
        {.codes = {88},
         .kind = K::Export,
         .what = "main materials (variant)",
         .handler = exports::RunDirectExportJob},
        {.codes = {89},
         .kind = K::Import,
         .what = "sub-contract trade statement",
         .handler = imports::RunStatementImportJob},
        {.codes = {90},
         .kind = K::Export,
         .what = "sub-contract trade statement",
         .handler = RunStatementExportJob},
        {.codes = {91}, .kind = K::Report, .what = "summary sheets (second layout)"},
        {.codes = {92}, .orgs = {1}, .kind = K::Report, .what = "cover sheet (organisation 1)"},
        {.codes = {92}, .kind = K::Report, .what = "cover sheet (variant)"},
        {.codes = {93},
         .kind = K::Export,
         .what = "proof lists of reason papers and quantity changes"},
        {.codes = {94}, .kind = K::Export, .what = "review trades, saved without a dialog"},
        {.codes = {95, 160},
         .kind = K::Export,
         .what = "itemized statement split by building use",
         .handler = RunStatementExportJob},
        {.codes = {96}, .kind = K::Import, .what = "itemized statement (variant)"},
        {.codes = {97},
         .kind = K::Export,
         .what = "subcontract statement",
         .handler = RunStatementExportJob},
        {.codes = {98}, .kind = K::Import, .what = "subcontract statement"},
        {.codes = {99}, .kind = K::Report, .what = "subcontract plan"},
        {.codes = {100}, .kind = K::Export, .what = "construction records"},
        {.codes = {101}, .kind = K::Import, .what = "construction records"},
        {.codes = {102}, .kind = K::Export, .what = "construction staff"},
        {.codes = {103}, .kind = K::Import, .what = "construction staff"},
        {.codes = {104}, .kind = K::Export, .what = "sales of the same trade group"},
        {.codes = {105}, .kind = K::Import, .what = "sales of the same trade group"},
        {.codes = {106}, .kind = K::Export, .what = "sales of the industry"},
        {.codes = {107}, .kind = K::Import, .what = "sales of the industry"},
        {.codes = {108}, .kind = K::Export, .what = "standard market price violations"},
        {.codes = {109},
         .kind = K::Export,
         .what = "standard market unit prices",
         .handler = exports::RunDirectExportJob},
        {.codes = {110},
         .kind = K::Export,
         .what = "standard market price violations (second layout)"},
        {.codes = {111}, .kind = K::Import, .what = "subcontract statement with unit prices"},
        {.codes = {112},
         .kind = K::Export,
         .what = "subcontract statement",
         .handler = RunStatementExportJob},
        {.codes = {113},
         .kind = K::Export,
         .what = "itemized statement (variant)",
         .handler = RunStatementExportJob},
        {.codes = {114}, .kind = K::Import, .what = "itemized statement (variant)"},
        {.codes = {115}, .kind = K::Import, .what = "subcontract statement (variant)"},
        {.codes = {116}, .kind = K::Report, .what = "subcontract management plan"},
        {.codes = {118}, .orgs = {1}, .kind = K::Report, .what = "quantity calculation"},
        {.codes = {118}, .kind = K::Report, .what = "detail change statement"},
        {.codes = {119},
         .kind = K::Export,
         .what = "subcontract statement (variant)",
         .handler = RunStatementExportJob},
        {.codes = {120}, .kind = K::Import, .what = "subcontract statement (variant)"},
        {.codes = {121}, .kind = K::Export, .what = "quantity change reasons (variant)"},
        {.codes = {122}, .kind = K::Report, .what = "detail change statement (further layouts)"},
        {.codes = {123},
         .kind = K::Report,
         .what = "bid detail statement (variant)",
         .guiEntry = "tabwell_job_bid_detail"},
        {.codes = {124},
         .orgs = {1},
         .kind = K::Report,
         .what = "quantity calculation with changed prices and quantities"},
        {.codes = {124}, .kind = K::Report, .what = "reason change statement"},
        {.codes = {125},
         .orgs = {1},
         .kind = K::Export,
         .what = "subcontract plan review trades and contract statements",
         .handler = RunStatementExportJob},
        {.codes = {125},
         .orgs = {2},
         .kind = K::Export,
         .what = "subcontract contract statement",
         .handler = RunStatementExportJob},
        {.codes = {125},
         .kind = K::Export,
         .what = "subcontract contract statement (third layout)",
         .handler = RunStatementExportJob},
        {.codes = {126},
         .orgs = {1},
         .kind = K::Import,
         .what = "subcontract plan review trades or contract statement"},
        {.codes = {126}, .orgs = {2}, .kind = K::Import, .what = "subcontract contract statement"},
        {.codes = {126},
         .kind = K::Import,
         .what = "subcontract contract statement (third layout)"},
        {.codes = {127},
         .kind = K::Report,
         .what = "statement of the subcontract plan review trades"},
        {.codes = {128}, .orgs = {1}, .kind = K::Report, .what = "subcontract plan"},
        {.codes = {128},
         .orgs = {2, 3, 4, 6, 8, 9, 10, 18, 19},
         .kind = K::Report,
         .what = "subcontract plan (second layout)"},
        {.codes = {128}, .kind = K::Report, .what = "subcontract plan (variant)"},
        {.codes = {129}, .kind = K::Report, .what = "subcontract contract cost statement"},
        {.codes = {130}, .kind = K::Export, .what = "trades with permitted quantities"},
        {.codes = {131},
         .kind = K::Report,
         .what = "cost statement of the subcontract plan review trades"},
        {.codes = {132, 133},
         .kind = K::Export,
         .what = "itemized statement (variants)",
         .handler = RunStatementExportJob},
        {.codes = {134},
         .kind = K::Export,
         .what = "subcontract contract cost statement",
         .handler = RunStatementExportJob},
        {.codes = {135}, .kind = K::Import, .what = "subcontract contract cost statement"},
        {.codes = {136},
         .kind = K::Export,
         .what = "sub-contract trade statement (variant)",
         .handler = RunStatementExportJob},
        {.codes = {137}, .kind = K::Import, .what = "sub-contract trade statement (variant)"},
        {.codes = {138},
         .kind = K::Export,
         .what = "subcontract contract cost statement (variant)",
         .handler = RunStatementExportJob},
        {.codes = {139},
         .kind = K::Export,
         .what = "sub-contract trade statement for the contract",
         .handler = RunStatementExportJob},
        {.codes = {140}, .kind = K::Import, .what = "sub-contract trade statement (variant)"},
        {.codes = {141},
         .kind = K::Report,
         .what = "bid detail statement (variant)",
         .guiEntry = "tabwell_job_bid_detail"},
        {.codes = {142},
         .kind = K::Settings,
         .what = "company registration number",
         .handler = Job142StoreCompanyReg},
        {.codes = {144},
         .kind = K::Export,
         .what = "itemized statement (variant)",
         .handler = RunStatementExportJob},
        {.codes = {145}, .kind = K::Import, .what = "itemized statement (variant)"},
        {.codes = {146},
         .kind = K::Report,
         .what = "bid detail statement with change remarks",
         .guiEntry = "tabwell_job_bid_detail"},
        {.codes = {147}, .kind = K::Report, .what = "reason change statement (second layout)"},
        {.codes = {148}, .kind = K::Export, .what = "quantity change reasons (variant)"},
        {.codes = {149}, .kind = K::Export, .what = "trades with permitted quantities (variant)"},
        {.codes = {150},
         .kind = K::Export,
         .what = "subcontract contract statement (variant)",
         .handler = RunStatementExportJob},
        {.codes = {151}, .kind = K::Import, .what = "subcontract contract statement (variant)"},
        {.codes = {152},
         .kind = K::Report,
         .what = "statement of the subcontract plan review trades (variant)"},
        {.codes = {153},
         .kind = K::Report,
         .what = "subcontract contract cost statement (variant)"},
        {.codes = {154}, .kind = K::Report, .what = "subcontract plan (variant)"},
        {.codes = {155}, .kind = K::Report, .what = "trade summary"},
        {.codes = {156}, .kind = K::Report, .what = "general summary"},
        {.codes = {157}, .kind = K::Report, .what = "cover sheet"},
        {.codes = {158},
         .kind = K::Export,
         .what = "itemized statement of a sub-contract",
         .handler = RunStatementExportJob},
        {.codes = {159}, .kind = K::Import, .what = "itemized statement of a sub-contract"},
        {.codes = {161},
         .kind = K::Export,
         .what = "survey unit prices",
         .handler = RunStatementExportJob},
        {.codes = {162},
         .kind = K::Export,
         .what = "itemized statement form",
         .handler = RunStatementExportJob},
        {.codes = {163}, .kind = K::Import, .what = "itemized statement, adding items"},
        {.codes = {180}, .kind = K::None, .what = "end at once", .handler = Job180End},
        {.codes = {181},
         .kind = K::Export,
         .what = "survey statement",
         .handler = RunStatementExportJob},
        {.codes = {182}, .kind = K::Export, .what = "violation items"},
    };
}

// True when `x` occurs anywhere in `v`. An empty `v` contains nothing, which is why FindJob tests
// `orgs.empty()` before calling this for organisations.
bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

// Builds the table on the first call only. The function-local static is initialised once even when
// threads reach it together. The returned reference stays valid until the process ends, so rows
// may be held by pointer, as FindJob's result is.
const std::vector<JobRow>& JobTable() {
    static const std::vector<JobRow> table = MakeTable();
    return table;
}

// Scans the whole table in order. A row listing `orgNo` among its organisations is returned at
// once. A row with no organisations is remembered only if it is the first such row for the code,
// and it is returned when the scan ends without an organisation match. For example, code 126 with
// organisation 2 returns the plain "subcontract contract statement" import row, and with
// organisation 7 the "(third layout)" row.
const JobRow* FindJob(int code, int orgNo) {
    // The fallback: the first row for the code that names no organisation.
    const JobRow* any = nullptr;
    for (const JobRow& row : JobTable()) {
        // A row that does not list the code is skipped before its organisations are looked at.
        if (!Contains(row.codes, code)) continue;
        if (row.orgs.empty()) {
            // Keeping only the first fallback means a later catch-all row for the same code is
            // never reached.
            if (!any) any = &row;
        } else if (Contains(row.orgs, orgNo)) {
            return &row;
        }
    }
    // Null when no row lists the code, or when every row for it is limited to other organisations.
    return any;
}

// Runs the row's job and passes `code` through, so one handler shared by several codes can tell
// them apart. When both are set, a linked `handler` wins over `guiEntry`. Only these two fields
// are consulted here.
void RunJob(const JobRow& row, int code, TJobContext& job) {
    // A row that FindJob returns but that has nothing to run, such as code 3 or 33, ends here with
    // an error. Its message shows the code padded to three digits, for example 003, first in
    // Korean and then in English.
    if (!row.handler && !row.guiEntry) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "작업 %03d은(는) 이 빌드에서 사용할 수 없습니다. (job %03d is not available "
                      "in this build)",
                      code, code);
        throw std::runtime_error(text);
    }
    // The GUI entry is resolved by name through platform::ModuleSymbol on every call, with no
    // caching here. The address is reinterpreted as a JobHandler, so whatever the name resolves to
    // must have exactly that signature.
    const JobHandler handler =
        row.handler
            ? row.handler
            : reinterpret_cast<JobHandler>(platform::ModuleSymbol(ui::kGuiModule, row.guiEntry));
    // Exceptions thrown by the handler pass to the caller unchanged.
    handler(job, code);
}

} // namespace tw
