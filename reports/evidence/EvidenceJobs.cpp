/*
 * Runs the three report jobs of an evidence database: each looks up its definition by the job's
 * `def` name, opens the evidence database when needed, runs its query and, if rows come back,
 * fills the forms of EvidenceForms.h and previews or prints them. The evidence report's main query
 * is built from nested SQL strings: per-item amounts summed per trade, joined to the estimate
 * info, then to the reason papers, with the ratios computed in SQL. Its proofs come from the first
 * reason paper only and are split into runs, each run shown as its own composite report. An empty
 * result shows bid::kNoData instead of a report.
 */
#include "reports/evidence/EvidenceJobs.h"

#include "bid/CodeTexts.h"
#include "bid/dm_CostSql.h"
#include "bid/u_dm_main.h"
#include "job/Definitions.h"
#include "reports/Preview.h"
#include "reports/evidence/EvidenceDb.h"
#include "reports/evidence/EvidenceForms.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tw::reports::evidence {
namespace {

// The amounts of one cost kind of a trade's items on their first-design quantities: deleted
// items at their reference unit prices, the others at their bid unit prices, or at the reference
// unit prices when their quantity is 0.
std::string TradeCost(const char* bidPrice, const char* refPrice) {
    // Each row's amount goes through bid::CutAmount before the sum; a null or 0 BD_Qty picks the
    // reference price. The outer IFNULL gives 0 where every product in a trade is NULL.
    return "IFNULL(SUM(" +
           bid::CutAmount(std::string("BD_ORIQTY * CASE WHEN IFNULL(BD_Qty, 0) = 0 THEN ") +
                          refPrice + " ELSE " + bidPrice + " END") +
           "), 0)";
}

// Example: bid 12345 and ref 10000 give 12345 * 1000 / 10000 = 1234, then 123.4, printed as
// '123.4'. The cast truncates, so 123.49 shows as 123.4. A NULL or 0 reference shows '-'.
std::string Ratio(const char* bid, const char* ref, const char* name) {
    // bid / ref * 100 cut to one decimal: whole tenths first, then the decimal.
    return std::string("CASE WHEN IFNULL(") + ref + ", 0) = 0 THEN '-' ELSE PRINTF('%.1f', CAST(" +
           bid + " * 1000 / " + ref + " AS INTEGER) / 10.0) END AS " + name;
}

std::string EvidenceQuery(bool oneTrade) {
    // Live items of class 'S' and deleted items in one column layout. Deleted rows put 0 where
    // BD_Qty goes and their reference prices where the bid prices go, so TradeCost prices them at
    // reference.
    const std::string items =
        "SELECT BD_EstimateGJ, BD_ORIQTY, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_MsPrice, "
        "BD_LsPrice, BD_EsPrice FROM Bid_Detail WHERE BD_Class = 'S' UNION ALL "
        "SELECT BD_EstimateGJ, BD_ORIQTY, 0, BD_MsPrice, BD_LsPrice, BD_EsPrice, BD_MsPrice, "
        "BD_LsPrice, BD_EsPrice FROM BID_DETAIL_DEL";
    // One row per trade code, with the totals of the three cost kinds as M, L and E.
    const std::string trades =
        "SELECT BD_EstimateGJ AS GJ, " + TradeCost("BD_MPrice", "BD_MsPrice") + " AS M, " +
        TradeCost("BD_LPrice", "BD_LsPrice") + " AS L, " + TradeCost("BD_EPrice", "BD_EsPrice") +
        " AS E FROM (" + items + ") GROUP BY BD_EstimateGJ";
    // The LEFT JOIN keeps trades that have no Bid_EstimateInfo row. Their reference amounts become
    // 0, which Ratio shows as '-'.
    const std::string amounts =
        "SELECT T.GJ, T.M AS BD_MCOST, T.L AS BD_LCOST, T.E AS BD_ECOST, T.M + T.L + T.E AS "
        "BD_TCOST, IFNULL(I.BE_MSCOST, 0) AS BE_MSCOST, IFNULL(I.BE_LSCOST, 0) AS BE_LSCOST, "
        "IFNULL(I.BE_ESCOST, 0) AS BE_ESCOST, IFNULL(I.BE_TSCOST, 0) AS BE_TSCOST FROM (" +
        trades + ") T LEFT JOIN Bid_EstimateInfo I ON I.BE_EstimateGJ = T.GJ";
    // The inner JOIN keeps only trades that have a reason paper, one row per paper, so a trade
    // with several papers repeats its amounts. The CAST sorts trade codes as numbers: 9 before 10.
    return "SELECT A.GJ AS BD_ESTIMATEGJ, A.BD_MCOST, A.BD_LCOST, A.BD_ECOST, A.BD_TCOST, "
           "A.BE_MSCOST, A.BE_LSCOST, A.BE_ESCOST, A.BE_TSCOST, " +
           Ratio("A.BD_MCOST", "A.BE_MSCOST", "MPERCENT") + ", " +
           Ratio("A.BD_LCOST", "A.BE_LSCOST", "LPERCENT") + ", " +
           Ratio("A.BD_ECOST", "A.BE_ESCOST", "EPERCENT") + ", " +
           Ratio("A.BD_TCOST", "A.BE_TSCOST", "TPERCENT") +
           ", R.BP_Cd AS BP_CD, R.BD_DetailCd AS BD_DETAILCD, R.BR_No AS BR_NO, R.BR_Title AS "
           "BR_TITLE, R.BR_Reason1 AS BR_REASON1, R.BR_Reason2 AS BR_REASON2, R.BR_Reason3 AS "
           "BR_REASON3, R.BR_Reason4 AS BR_REASON4, R.BR_Reason5 AS BR_REASON5 "
           "FROM Bid_ReasonPaper R JOIN (" +
           amounts + ") A ON A.GJ = R.BR_EstimateGJ" + (oneTrade ? " WHERE A.GJ = :trade" : "") +
           " ORDER BY R.BP_Cd, R.BD_DetailCd, CAST(A.GJ AS INTEGER), R.BR_No";
}

// The proofs linked to a reason paper, with their images; a link without its proof row gives
// a proof without image.
std::unique_ptr<db::TSqlTable> ProofsOf(db::TSqlDatabase& evidence, const std::string& reasonNo) {
    // Bound on the database before the query opens; the name must match :BR_No in the SQL.
    evidence.AddTextParam(":BR_No", reasonNo);
    return evidence.OpenResult(
        "SELECT C.BP_No AS PROOF_NO, P.BP_No AS BP_NO, P.BP_ProofName AS BP_PROOFNAME, "
        "P.BP_ImageType AS BP_IMAGETYPE, P.BP_Image AS BP_IMAGE, P.BP_ImageGIF AS BP_IMAGEGIF "
        "FROM BID_PROOFCON C LEFT JOIN Bid_Proof P ON P.BP_No = C.BP_No "
        "WHERE C.BR_No = :BR_No ORDER BY C.BP_No");
}

// A composite report goes to its own Preview overload; any other Printable is previewed as a
// report::Report. Printing takes either kind through Print.
void Show(report::Printable& report, bool preview) {
    if (!preview) {
        Print(report);
        return;
    }
    if (auto* composite = dynamic_cast<report::CompositeReport*>(&report))
        Preview(*composite);
    else
        Preview(static_cast<report::Report&>(report));
}

// ---- The family tables -----------------------------------------------------------------------

const TEvidenceReportDef kEvidenceReports[] = {
    {.name = "tradeEvidence", .oneTrade = true},
    {.name = "tradeEvidenceWithProofs", .oneTrade = true, .proofs = true},
    {.name = "evidence"},
    {.name = "evidencePrinted", .print = true},
    {.name = "evidenceWithoutDatabase", .evidence = false},
};

const TProofPagesDef kProofPages[] = {
    {.name = "proofPages",
     .sql = "SELECT R.BR_EstimateGJ AS BR_ESTIMATEGJ, R.BP_Cd AS BP_CD, R.BR_No AS BR_NO, "
            "P.BP_ProofName AS BP_PROOFNAME, P.BP_Memo AS BP_MEMO, P.BP_ImageType AS "
            "BP_IMAGETYPE, P.BP_No AS BP_NO, P.BP_Image AS BP_IMAGE, P.BP_ImageGIF AS BP_IMAGEGIF "
            "FROM Bid_ReasonPaper R JOIN BID_PROOFCON C ON C.BR_No = R.BR_No "
            "LEFT JOIN Bid_Proof P ON P.BP_No = C.BP_No ORDER BY R.BR_No, C.BP_No"},
};

// Both rows alias their columns to the same names, so one TProofList form serves both. `proofs`
// and `infos` are the tables OpenEvidenceDatabase is asked for.
const TProofListDef kProofLists[] = {
    {.name = "proofList",
     .proofs = "Bid_Proof",
     .infos = "BID_PROOF_INFO",
     .sql = "SELECT P.BP_No AS NO, I.BP_CONTENT AS CONTENT, I.BP_DESIGNVALUE AS DESIGNVALUE, "
            "I.BP_BIDVALUE AS BIDVALUE, I.BP_SOURCE AS SOURCE, P.BP_ProofName AS PROOFNAME, "
            "I.BP_SIZE AS FILESIZE, I.BP_REGDATE AS REGDATE, P.BP_Memo AS MEMO "
            "FROM Bid_Proof P LEFT JOIN BID_PROOF_INFO I ON I.BP_NO = P.BP_No ORDER BY P.BP_No"},
    {.name = "quantityProofList",
     .proofs = "Bid_QtyProof",
     .infos = "BID_QTYPROOF_INFO",
     .sql = "SELECT Q.BQP_No AS NO, I.BQP_CONTENT AS CONTENT, I.BQP_DESIGNVALUE AS "
            "DESIGNVALUE, I.BQP_BIDVALUE AS BIDVALUE, I.BQP_SOURCE AS SOURCE, Q.BQP_ProofName "
            "AS PROOFNAME, I.BQP_SIZE AS FILESIZE, I.BQP_REGDATE AS REGDATE, Q.BQP_Memo AS MEMO "
            "FROM Bid_QtyProof Q LEFT JOIN BID_QTYPROOF_INFO I ON I.BQP_NO = Q.BQP_No "
            "ORDER BY Q.BQP_No"},
};

} // namespace

const TEvidenceReportDef& EvidenceReportDef(std::string_view name) {
    return FindDefinition(kEvidenceReports, name, "evidence report");
}

const TProofPagesDef& ProofPagesDef(std::string_view name) {
    return FindDefinition(kProofPages, name, "proof page set");
}

const TProofListDef& ProofListDef(std::string_view name) {
    return FindDefinition(kProofLists, name, "proof list");
}

void RunEvidenceReport(TJobContext& job, int) {
    // A job with no def looks up the empty name, which no row of the table has.
    const TEvidenceReportDef& def = EvidenceReportDef(job.def ? job.def : "");
    if (def.evidence) {
        // Kept in job.dm.dbJob2 because ProofsOf reads it below; a null result ends the job here.
        // The one row with evidence = false also has proofs off, so ProofsOf never runs without
        // it.
        job.dm.dbJob2 = OpenEvidenceDatabase(job, "evidence", {"Bid_Proof", "BID_PROOFCON"});
        if (!job.dm.dbJob2) return;
    }

    db::TSqlDatabase& main = *job.dm.dbMain;
    // Bound only when the query names :trade, and before OpenResult runs it.
    if (def.oneTrade) main.AddTextParam(":trade", job.params.Text("trade"));
    const auto rows = main.OpenResult(EvidenceQuery(def.oneTrade));
    if (rows->RowTotal() == 0) {
        job.ShowMessage(bid::kNoData);
        return;
    }

    // The proofs handed over are those of the first reason paper, in runs of at most 30.
    std::vector<TProofPage> proofs;
    std::vector<std::string> names;
    // Read before any stepping, so this is the first row in the query's order: lowest BP_Cd,
    // detail code, trade, then paper number.
    const std::string firstPaper = rows->TextByName("BR_NO");
    if (def.proofs) {
        const auto linked = ProofsOf(*job.dm.dbJob2, firstPaper);
        const std::string trade = TradeText(rows->TextByName("BD_ESTIMATEGJ"));
        for (; !linked->AtEnd(); linked->StepForward()) {
            const std::string name = linked->TextByName("BP_PROOFNAME");
            names.push_back(name);
            proofs.push_back(
                {{"증빙서류명 : " + name, "공사명 : " + job.global.sBidName, "심사공종 : " + trade},
                 ProofOfRow(*linked)});
        }
    }
    // Ceiling division, at least 1, so a report without proofs still shows once. Example: 61
    // proofs give (61 + 29) / 30 = 3 runs of 30, 30 and 1; 0 proofs give 1 run with from = to = 0.
    const std::size_t runs =
        std::max<std::size_t>(1, (proofs.size() + kProofsPerReport - 1) / kProofsPerReport);
    for (std::size_t run = 0; run < runs; ++run) {
        const std::size_t from = run * kProofsPerReport;
        const std::size_t to = std::min(proofs.size(), from + kProofsPerReport);
        // Each run gets fresh settings that list only its own proofs' names. The body in every run
        // covers all the main rows.
        TEvidenceSettings settings{job.global.Profile().EvidenceReasonSections(), {}, firstPaper};
        std::vector<TProofPage> pages;
        for (std::size_t i = from; i < to; ++i) {
            settings.proofNames.push_back(names[i]);
            pages.push_back(std::move(proofs[i]));
        }
        TEvidenceBody body(*rows, main, std::move(settings));
        TProofPages proofPages("Trpt_Evidence", std::move(pages), true);
        // Only a run with no proofs leaves the page set out. That happens only in the single run
        // of a report without proofs, whose composite then holds the body alone.
        const bool withPages = to > from;
        report::CompositeReport report("Trpt_Evidence");
        report.title = "입찰금액 사유서";
        // Captures body and proofPages by reference, so both must outlive every call of this; both
        // are destroyed at the end of this iteration, after Show.
        report.addReports = [&](report::CompositeReport& r) {
            r.Add(body.Report());
            if (withPages) r.Add(proofPages.Report());
        };
        // With several runs, each composite is printed or previewed in turn.
        Show(report, !def.print);
    }
}

void RunProofPages(TJobContext& job, int) {
    const TProofPagesDef& def = ProofPagesDef(job.def ? job.def : "");
    // Kept in job.dm.dbJob2, and the page query below reads it.
    job.dm.dbJob2 =
        OpenEvidenceDatabase(job, "evidence", {"Bid_ReasonPaper", "Bid_Proof", "BID_PROOFCON"});
    if (!job.dm.dbJob2) return;
    const auto rows = job.dm.dbJob2->OpenResult(def.sql);
    if (rows->RowTotal() == 0) {
        job.ShowMessage(bid::kNoData);
        return;
    }
    std::vector<TProofPage> pages;
    // One page per proof link, ordered by paper then proof number. Its four lines fill
    // TProofPage's limit.
    for (; !rows->AtEnd(); rows->StepForward())
        pages.push_back({{"증빙서류명 : " + rows->TextByName("BP_PROOFNAME"),
                          "심사공종 : " + TradeText(rows->TextByName("BR_ESTIMATEGJ")),
                          "공종코드 : " + rows->TextByName("BP_CD") +
                              ",  사유서번호 : " + rows->TextByName("BR_NO"),
                          "비고 : " + rows->TextByName("BP_MEMO")},
                         ProofOfRow(*rows)});
    // false words the invalid-image message as the proof pages do rather than as the evidence
    // report does.
    TProofPages report("Trpt_Proof", std::move(pages), false);
    Preview(report.Report());
}

void RunProofList(TJobContext& job, int) {
    const TProofListDef& def = ProofListDef(job.def ? job.def : "");
    // Held in a local rather than in job.dm, unlike the other two jobs. It is asked for exactly
    // the two tables the definition names.
    const auto evidence = OpenEvidenceDatabase(job, "evidence", {def.proofs, def.infos});
    if (!evidence) return;
    const auto rows = evidence->OpenResult(def.sql);
    if (rows->RowTotal() == 0) {
        job.ShowMessage(bid::kNoData);
        return;
    }
    // The profile setting picks the pps layout of the list. The subtitle is printed with "○"
    // before it.
    TProofList list(job.global.Profile().ProofListOnPpsForm(), *rows, job.params.Text("title"),
                    "○" + job.params.Text("subtitle"));
    Preview(list.Report());
}

} // namespace tw::reports::evidence
