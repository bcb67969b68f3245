/*
 * Runs the reason-paper print jobs. A job name picks a row of kJobs, and RunReasonPapers works in
 * a fixed order: it checks the reason-number parameter, opens the optional evidence database and
 * reads every matching item/reason-paper row into memory. It then hands each row to a TReasonRun,
 * which shows that row's documents in the order cover, paper, breakdown, images, plan list and
 * plan details. The main database from job.Db() serves all queries; named parameters are bound on
 * it right before each OpenResult. The evidence database is opened once and shared by reference
 * with the run.
 */
#include "reports/reason/ReasonJobs.h"

#include "base/Text.h"
#include "bid/CodeTexts.h"
#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "reports/FieldFormats.h"
#include "reports/Preview.h"
#include "reports/SqlRows.h"
#include "reports/evidence/EvidenceDb.h"
#include "reports/reason/ReasonForms.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tw::reports::reason {
namespace {

using db::TSqlDatabase;
using db::TSqlTable;

// Shared document sets. kCoverPaper is used by three rows, and kAll turns on all six documents for
// the three "all documents" rows.
constexpr TReasonDocuments kCoverPaper{.cover = true, .paper = true};
constexpr TReasonDocuments kAll{.cover = true,
                                .paper = true,
                                .breakdown = true,
                                .images = true,
                                .planList = true,
                                .planDetails = true};

// One row per job: what it prints, whether it names an evidence database and how it selects
// the reason papers.
const TReasonJobDef kJobs[] = {
    {.name = "paper", .docs = kCoverPaper, .evidence = true, .paperFilter = true},
    {.name = "paperBreakdown", .docs = {.breakdown = true}, .paperFilter = true},
    {.name = "paperImages", .docs = {.images = true}, .evidence = true, .paperFilter = true},
    {.name = "itemPapers", .docs = kCoverPaper, .evidence = true},
    {.name = "itemPapersBreakdowns",
     .docs = {.cover = true, .paper = true, .breakdown = true},
     .evidence = true},
    {.name = "itemPapersImages",
     .docs = {.cover = true, .paper = true, .images = true},
     .evidence = true},
    {.name = "allPapers", .docs = kCoverPaper, .evidence = true, .grouped = true},
    {.name = "allBreakdowns", .docs = {.breakdown = true}, .grouped = true},
    {.name = "allImages",
     .docs = {.images = true},
     .evidence = true,
     .itemFilter = false,
     .grouped = true},
    {.name = "itemPapersBreakdownsImages",
     .docs = {.cover = true, .paper = true, .breakdown = true, .images = true},
     .evidence = true},
    {.name = "allDocumentsPrinted",
     .docs = kAll,
     .evidence = true,
     .itemFilter = false,
     .grouped = true,
     .print = true},
    {.name = "allDocuments", .docs = kAll, .evidence = true, .itemFilter = false, .grouped = true},
    {.name = "paperPlanList", .docs = {.planList = true}, .evidence = true, .paperFilter = true},
    {.name = "paperPlanDetails",
     .docs = {.planDetails = true},
     .evidence = true,
     .paperFilter = true},
    {.name = "itemPapersPlans",
     .docs = {.cover = true, .paper = true, .planList = true, .planDetails = true},
     .evidence = true},
    {.name = "itemPapersBreakdownsPlans",
     .docs =
         {.cover = true, .paper = true, .breakdown = true, .planList = true, .planDetails = true},
     .evidence = true},
    {.name = "itemPapersImagesPlans",
     .docs = {.cover = true, .paper = true, .images = true, .planList = true, .planDetails = true},
     .evidence = true},
    {.name = "itemAllDocuments", .docs = kAll, .evidence = true},
    {.name = "allPlans",
     .docs = {.planList = true, .planDetails = true},
     .evidence = true,
     .itemFilter = false,
     .grouped = true},
};

// The reason number a job names: digits only, blanks around them allowed (a sign makes it no
// reason number).
std::optional<long long> PaperNumber(const std::string& text) {
    const std::string_view digits = TrimmedView(text);
    long long number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars must consume the whole trimmed text, so " 12 " gives 12 while "12b", "" and
    // out-of-range values give nothing. from_chars accepts a leading '-' for a signed type, so
    // "-3" is refused here explicitly; it already refuses '+'.
    if (digits.empty() || digits.front() == '-' || ec != std::errc() ||
        end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

// One row of the job's query.
struct TReasonRow {
    TReasonItem item;
    TResonPaper paper;
    // The paper's BR_TITLE. It keys the heading lookup and heads every form of the paper.
    std::string title;
};

// Builds one inner join of detail items, parts and reason papers, so only items that have a reason
// paper give rows. Without inOrder there is no ORDER BY and rows come in the database's own order,
// even for grouped jobs.
std::vector<TReasonRow> QueryRows(TJobContext& job, const TReasonJobDef& def, bool inOrder) {
    TSqlDatabase& db = job.Db();
    const TJobParams& params = job.params;
    std::string sql =
        "SELECT D.BD_EstimateGJ, P.BP_PartCd, D.BD_Kind, D.BD_Name, D.BD_Size, D.BD_Unit, "
        "D.BD_Qty, D.BD_MPrice, D.BD_LPrice, D.BD_EPrice, D.BD_TPrice, D.BD_MCost, D.BD_LCost, "
        "D.BD_ECost, D.BD_TCost, D.BD_Memo, D.BD_Acode, D.BD_DetailCd, D.BP_Cd, R.BR_No, "
        "R.BR_Title, R.BR_Reason1, R.BR_Reason2, R.BR_Reason3, R.BR_Reason4, R.BR_Reason5, "
        "R.BR_Reason6 FROM Bid_Detail D JOIN Bid_Part P ON P.BP_Cd = D.BP_Cd "
        "JOIN Bid_ReasonPaper R ON R.BP_Cd = D.BP_Cd AND R.BD_DetailCd = D.BD_DetailCd";
    // Without a given "part" there is no WHERE, so every reason paper of the bid is read. Jobs
    // with itemFilter false always read them all.
    if (def.itemFilter && params.Given("part")) {
        sql += " WHERE D.BP_Cd = :part AND D.BD_DetailCd = :item AND D.BD_EstimateGJ = :trade";
        // The part as the stored code names it ("01" is part "1").
        db.AddTextParam(":part", params.Part());
        db.AddTextParam(":item", params.Text("item"));
        db.AddTextParam(":trade", params.Text("trade"));
        if (def.paperFilter && params.Given("paper")) {
            sql += " AND R.BR_No = :paper";
            // A non-number only reaches this point when CheckReasonParams was not called first;
            // RunReasonPapers refuses such a paper before querying.
            db.AddIntegerParam(":paper", PaperNumber(params.Text("paper")).value_or(-1));
        }
    }
    // Grouped jobs collapse rows sharing title, trade, original code, paper number, part and item.
    // The CAST orders trades as numbers, so trade "10" comes after "9" rather than after "1".
    if (inOrder && def.grouped)
        sql += " GROUP BY R.BR_Title, D.BD_EstimateGJ, D.BD_OriCode, R.BR_No, D.BP_Cd, "
               "D.BD_DetailCd ORDER BY CAST(D.BD_EstimateGJ AS INTEGER), D.BP_Cd, "
               "D.BD_DetailCd, R.BR_No";
    else if (inOrder)
        sql += " ORDER BY D.BP_Cd, D.BD_DetailCd, D.BD_EstimateGJ, R.BR_No";
    const auto t = db.OpenResult(sql);
    std::vector<TReasonRow> rows;
    for (; !t->AtEnd(); t->StepForward()) {
        TReasonRow r;
        auto text = [&](const char* column) { return t->TextByName(column); };
        // The trade's review text. TReasonRun starts a new cover each time this label changes from
        // the previous row's.
        r.item.label =
            bid::ReviewTradeText(text("BD_ESTIMATEGJ"), bid::TReviewTradeTexts::DetailStatement);
        r.item.partKind = bid::PartKindName(text("BP_PARTCD"));
        r.item.name = text("BD_NAME");
        r.item.size = text("BD_SIZE");
        r.item.unit = text("BD_UNIT");
        r.item.qty = AmountField(text("BD_QTY"));
        r.item.memo = text("BD_MEMO");
        r.item.mPrice = text("BD_MPRICE");
        r.item.lPrice = text("BD_LPRICE");
        r.item.ePrice = text("BD_EPRICE");
        r.item.tPrice = text("BD_TPRICE");
        // The paper number is read as an integer by column index. The six reason texts go into
        // reasons[0] to reasons[5] from BR_REASON1 to BR_REASON6.
        r.paper.brNo = t->IntegerAt(t->ColumnIndexOf("BR_NO"));
        for (int i = 0; i < 6; ++i)
            r.paper.reasons[std::size_t(i)] = text(("BR_REASON" + std::to_string(i + 1)).c_str());
        r.title = text("BR_TITLE");
        rows.push_back(std::move(r));
    }
    return rows;
}

// The evidence database of the job, opened read-only; none when the job names none. A path
// that names no file is refused before anything prints, so that no empty database is left.
struct TEvidence {
    // Null when the job has no evidence database, or when it stops on a message before opening
    // one.
    std::unique_ptr<TSqlDatabase> db;
    std::string path;
    // Non-empty means the job must stop. The database may still be open in that case, but it is
    // not used.
    std::string missing; // the message when the named file is not there or cannot serve
};

// Returns an empty TEvidence when the job's row takes no evidence or the parameter is not given;
// Paper then lists no proof names and Images and plan images print nothing. The error_code
// overload of is_regular_file does not throw, so a missing path and a directory both get the
// message. Jobs that print plan details also require the contract proof link table that PlanProofs
// queries.
TEvidence OpenEvidence(const TJobContext& job, const TReasonJobDef& def) {
    TEvidence e;
    if (!def.evidence || !job.params.Given("evidence")) return e;
    const std::string& named = job.params.Text("evidence");
    e.path = job.params.Path("evidence");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(e.path, ec)) {
        e.missing = "증빙자료 데이터베이스 파일을 찾을 수 없습니다: " + named;
        return e;
    }
    e.db = std::make_unique<TSqlDatabase>(e.path, TSqlDatabase::ExistingOnly);
    using evidence::EvidenceDatabaseProblem;
    e.missing = def.docs.planDetails
                    ? EvidenceDatabaseProblem(*e.db, named,
                                              {"Bid_Proof", "BID_PROOFCON", "BID_CONTRACTPROOFCON"})
                    : EvidenceDatabaseProblem(*e.db, named, {"Bid_Proof", "BID_PROOFCON"});
    // query_only is set only on a database that passed the table check.
    if (e.missing.empty()) e.db->RunStatement("PRAGMA query_only = ON");
    return e;
}

// Proofs as their pages show them, from a query whose rows carry PROOF_NO (null when the link
// names no stored proof), BP_PROOFNAME, BP_IMAGETYPE, BP_IMAGE and BP_IMAGEGIF.
std::vector<TProofPage> ProofPages(TSqlTable& t) {
    std::vector<TProofPage> pages;
    // A paper without linked proofs, the usual case, has no rows to look a column up in.
    if (t.RowTotal() == 0) return pages;
    // Looked up once, before the loop.
    const int no = t.ColumnIndexOf("PROOF_NO");
    for (; !t.AtEnd(); t.StepForward()) {
        TProofPage p;
        p.name = t.TextByName("BP_PROOFNAME");
        // PROOF_NO is null when the LEFT JOIN found no Bid_Proof row for the link.
        p.stored = !t.IsAbsent(no);
        p.picture = proof::ReadProof(p.stored, t.TextByName("BP_IMAGETYPE"),
                                     t.TextByName("BP_IMAGE"), t.TextByName("BP_IMAGEGIF"));
        pages.push_back(std::move(p));
    }
    return pages;
}

// The trailing space matters: callers append "FROM ..." directly after these columns.
constexpr const char* kProofColumns =
    "C.BP_No AS PROOF_NO, C.BP_ProofName, C.BP_ImageType, C.BP_Image, C.BP_ImageGIF ";

// Binds :paper on the evidence database and lists the paper's proof links in proof-number order.
std::vector<TProofPage> PaperProofs(TEvidence& e, long long brNo) {
    if (!e.db) return {};
    e.db->AddIntegerParam(":paper", brNo);
    const auto t = e.db->OpenResult(std::string("SELECT ") + kProofColumns +
                                    "FROM BID_PROOFCON B LEFT JOIN Bid_Proof C "
                                    "ON C.BP_No = B.BP_No WHERE B.BR_No = :paper ORDER BY B.BP_No");
    return ProofPages(*t);
}

// Plan links match on the plan number and on the paper number as decimal text. The CAST orders
// proof numbers numerically, so "10" follows "9".
std::vector<TProofPage> PlanProofs(TEvidence& e, const std::string& planNo, long long brNo) {
    if (!e.db) return {};
    e.db->AddTextParam(":plan", planNo);
    e.db->AddTextParam(":paper", std::to_string(brNo));
    const auto t = e.db->OpenResult(std::string("SELECT ") + kProofColumns +
                                    "FROM BID_CONTRACTPROOFCON B LEFT JOIN Bid_Proof C "
                                    "ON C.BP_No = B.BPF_NO WHERE B.BCD_NO = :plan AND "
                                    "B.BRP_NO = :paper ORDER BY CAST(B.BPF_NO AS INTEGER)");
    return ProofPages(*t);
}

// BID_REASON has two levels: a row with BR_ITEMID 0 names a title, and rows with BR_ITEMID > 0
// sharing its BR_REASONID are its headings, in BR_ORDER. A title that no level-0 row has gives no
// headings.
std::vector<TReasonHeading> Headings(TSqlDatabase& db, const std::string& title) {
    db.AddTextParam(":title", title);
    const auto t = db.OpenResult(
        "SELECT BR_ITEMID, BR_TITLE FROM BID_REASON WHERE BR_ITEMID > 0 AND BR_REASONID IN "
        "(SELECT BR_REASONID FROM BID_REASON WHERE BR_ITEMID = 0 AND BR_TITLE = :title) "
        "ORDER BY BR_ORDER");
    std::vector<TReasonHeading> headings;
    for (; !t->AtEnd(); t->StepForward()) headings.push_back({int(t->IntegerAt(0)), t->TextAt(1)});
    return headings;
}

// The text columns of a saving plan; a plan whose texts are all empty has no detail page.
const char* const kPlanTexts[] = {
    "BCD_NAME1",     "BCD_NAME2",     "BCD_MEMO",        "BCD_REASON111", "BCD_REASON121",
    "BCD_REASON131", "BCD_REASON2",   "BCD_REASON211",   "BCD_REASON221", "BCD_REASON222",
    "BCD_REASON223", "BCD_REASON224", "BCD_WORKPROCESS2"};

// The headings of the plan's detail page with the column printed under each (none: heading
// only), in print order.
struct TPlanHeading {
    // Key into BID_CDTITLE's BC_CDID, which supplies the heading text.
    const char* id;
    const char* mark;
    // Null means the section prints its heading with empty text.
    const char* column;
};
// Every entry yields a section. When the id has no title, the heading is only the mark.
const TPlanHeading kPlanHeadings[] = {
    {"1", "■", nullptr},
    {"11", " ◎ ", "BCD_REASON111"},
    {"12", " ◎ ", "BCD_REASON121"},
    {"13", " ◎ ", "BCD_REASON131"},
    {"2", "■", "BCD_REASON2"},
    {"21", "▶ ", "BCD_WORKPROCESS2"},
    {"211", " ◎ ", "BCD_REASON211"},
    {"22", "▶ ", nullptr},
    {"221", " ◎ ", "BCD_REASON221"},
    {"222", " ◎ ", "BCD_REASON222"},
    {"223", " ◎ ", "BCD_REASON223"},
    {"224", " ◎ ", "BCD_REASON224"},
};

class TReasonRun {
public:
    // The profile's own-forms setting is read once per run.
    TReasonRun(TJobContext& job, const TReasonJobDef& def, TEvidence& evidence)
        : job_(job), def_(def), evidence_(evidence),
          ownForms_(job.global.Profile().ReasonPapersOnOwnForms()) {}

    // Each selected document is shown in this order for every row. A cover appears only when the
    // label differs from the previous row's, so consecutive rows of one trade share one cover,
    // while unordered rows can repeat a trade's cover.
    void Row(const TReasonRow& row) {
        const TReasonDocuments& d = def_.docs;
        if (d.cover && row.item.label != lastCover_) {
            lastCover_ = row.item.label;
            TReasonCover cover(ownForms_, job_.global.sBidName, row.item.label);
            Show(cover.report);
        }
        if (d.paper) Paper(row);
        if (d.breakdown) Breakdown(row);
        if (d.images) Images(row);
        if (d.planList || d.planDetails) Plans(row);
    }

private:
    // Goes to the printer or to a preview, by the job row's print flag.
    void Show(report::Report& r) {
        if (def_.print)
            Print(r);
        else
            Preview(r);
    }

    // Works on a copy of the row's paper so the evidence path can be attached. Headings are
    // queried again for every paper.
    void Paper(const TReasonRow& row) {
        TResonPaper paper = row.paper;
        paper.evidencePath = evidence_.path;
        std::vector<std::string> names;
        // A link to a proof that is not stored has no file to name.
        for (const TProofPage& p : PaperProofs(evidence_, paper.brNo))
            if (p.stored) names.push_back(p.name);
        TReasonPaperForm form(ownForms_, row.title, row.item, paper, Headings(job_.Db(), row.title),
                              names);
        Show(form.Report());
    }

    // The breakdown is looked up by the paper number as text. A paper without breakdown rows gets
    // no page.
    void Breakdown(const TReasonRow& row) {
        const auto t = job_.dm.QueryUnitPriceBreakdown(std::to_string(row.paper.brNo));
        if (t->RowTotal() == 0) return;
        SqlRows rows(*t);
        TBreakdownForm form(ownForms_, row.title, row.item, rows);
        Show(form.Report());
    }

    // Passes every linked proof, including links with no stored proof, which Paper leaves out of
    // its names.
    void Images(const TReasonRow& row) {
        std::vector<TProofPage> proofs = PaperProofs(evidence_, row.paper.brNo);
        if (proofs.empty()) return;
        TProofImageForm form(std::move(proofs), row.title, job_.global.sBidName, row.item);
        Show(form.Report());
    }

    // Plans are the BID_CONTRACTDOC rows of the paper, in BCD_NO1 order. With none, neither the
    // list nor any detail page prints.
    void Plans(const TReasonRow& row) {
        TSqlDatabase& db = job_.Db();
        db.AddTextParam(":paper", std::to_string(row.paper.brNo));
        const auto plans =
            db.OpenResult("SELECT * FROM BID_CONTRACTDOC WHERE BRP_NO = :paper ORDER BY BCD_NO1");
        if (plans->RowTotal() == 0) return;
        if (def_.docs.planList) {
            SqlRows rows(*plans);
            TPlanListForm form(row.item.label, row.title, rows);
            Show(form.Report());
        }
        if (!def_.docs.planDetails) return;
        // Titles are loaded once per paper that has plans.
        const std::map<std::string, std::string> titles = PlanTitles();
        // Rewind starts the detail loop at the first plan, wherever the list pass left the cursor.
        for (plans->Rewind(); !plans->AtEnd(); plans->StepForward()) {
            std::size_t length = 0;
            for (const char* column : kPlanTexts) length += plans->TextByName(column).size();
            // When all thirteen text columns are empty, the plan is skipped entirely, including
            // its image pages.
            if (length == 0) continue;
            std::vector<TPlanSection> sections;
            for (const TPlanHeading& h : kPlanHeadings) {
                const auto title = titles.find(h.id);
                sections.push_back(
                    {std::string(h.mark) + (title == titles.end() ? std::string() : title->second),
                     h.column ? plans->TextByName(h.column) : std::string()});
            }
            // The memo counts toward the emptiness test above but is added as a last section only
            // when it has text.
            if (const std::string memo = plans->TextByName("BCD_MEMO"); !memo.empty())
                sections.push_back({"비고", memo});
            const std::string name = plans->TextByName("BCD_NAME1");
            {
                TPlanDetailForm form(name, plans->TextByName("BCD_NAME2"), sections);
                Show(form.Report());
            }
            // Proofs of this plan for this paper, found by the plan's BCD_NO.
            std::vector<TProofPage> proofs =
                PlanProofs(evidence_, plans->TextByName("BCD_NO"), row.paper.brNo);
            if (proofs.empty()) continue;
            TPlanImageForm images(std::move(proofs), name, job_.global.sBidName);
            Show(images.Report());
        }
    }

    // Maps heading ids to titles. If BC_CDID repeats, the later row's title wins.
    std::map<std::string, std::string> PlanTitles() {
        const auto t = job_.Db().OpenResult("SELECT BC_CDID, BC_TITLE FROM BID_CDTITLE");
        std::map<std::string, std::string> titles;
        for (; !t->AtEnd(); t->StepForward()) titles[t->TextAt(0)] = t->TextAt(1);
        return titles;
    }

    TJobContext& job_;
    const TReasonJobDef& def_;
    TEvidence& evidence_;
    bool ownForms_;         // the organisation's own forms
    // Starts empty and lasts for the whole run, across all rows.
    std::string lastCover_; // the label of the last cover printed
};

} // namespace

const TReasonJobDef& ReasonJobDef(std::string_view name) {
    return FindDefinition(kJobs, name, "reason-paper job");
}

// Returns empty unless the job filters by paper, "paper" is given and it does not parse. For
// example " 12 " passes, while "12b" gets the "badPaper" text.
std::string CheckReasonParams(const TJobParams& params, const TReasonJobDef& def) {
    // A reason number that is no number would select nothing and print nothing without a word.
    if (!def.paperFilter || !params.Given("paper") || PaperNumber(params.Text("paper"))) return {};
    return params.Said("badPaper");
}

// A job with no def uses the empty name. Both refusals show their message and return before any
// query on the main database or any report. All rows are in the vector before the first document
// is shown, and the run's own queries on job.Db() follow.
void RunReasonPapers(TJobContext& job, int) {
    const TReasonJobDef& def = ReasonJobDef(job.def ? job.def : "");
    if (const std::string message = CheckReasonParams(job.params, def); !message.empty()) {
        job.ShowMessage(message);
        return;
    }
    TEvidence evidence = OpenEvidence(job, def);
    if (!evidence.missing.empty()) {
        job.ShowMessage(evidence.missing);
        return;
    }
    const std::vector<TReasonRow> rows =
        QueryRows(job, def, job.global.Profile().ReasonPapersInOrder());
    TReasonRun run(job, def, evidence);
    for (const TReasonRow& row : rows) run.Row(row);
}

} // namespace tw::reports::reason
