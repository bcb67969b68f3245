// The forms of the evidence documents: the evidence report (amounts of a review trade, the
// reasons and the list of proofs), the proof pages (one proof image per page) and the two forms
// of the proof lists. Each is one table of elements; the jobs give them their rows.
#pragma once

#include "db/u_SqlDb.h"
#include "reports/SqlRows.h"
#include "reports/engine/Form.h"
#include "reports/proof/ProofImage.h"

#include <map>
#include <string>
#include <vector>

namespace tw::reports::evidence {

// Rows held in memory, their columns by upper-cased name.
class TextRows : public report::RowSource {
public:
    using Row = std::map<std::string, std::string>;
    void Add(Row row);
    std::size_t Size() const { return rows_.size(); }
    std::size_t Index() const { return at_; }

    void Rewind() override { at_ = 0; }
    bool AtEnd() const override { return at_ >= rows_.size(); }
    void StepForward() override { ++at_; }
    std::string Text(std::string_view column) const override;

private:
    std::vector<Row> rows_;
    std::size_t at_ = 0;
};

// One page of a proof: the lines above the picture and the proof itself.
struct TProofPage {
    std::vector<std::string> lines; // at most four
    proof::ProofPicture picture;
};

// Pages of proof images. `evidenceReport` words the invalid-image message as the evidence
// report does.
class TProofPages {
public:
    TProofPages(const char* className, std::vector<TProofPage> pages, bool evidenceReport);
    TProofPages(const TProofPages&) = delete;
    TProofPages& operator=(const TProofPages&) = delete;
    report::Report& Report() { return form_.report; }

private:
    void OnRow();
    std::vector<TProofPage> pages_;
    bool evidenceReport_;
    TextRows rows_;
    report::DataForm form_;
};

// What the evidence report needs besides its main rows.
struct TEvidenceSettings {
    int reasonSections = 5;
    std::vector<std::string> proofNames; // listed under "증빙서류" of the reason paper below
    std::string proofsOf;                // BR_No of the paper the proofs belong to
};

// The evidence report's body: per main row the amounts of the review trade, the reason sections
// with their headings (read from `headings`, the database holding BID_REASON) and the proof list.
class TEvidenceBody {
public:
    TEvidenceBody(db::TSqlTable& rows, db::TSqlDatabase& headings, TEvidenceSettings settings);
    TEvidenceBody(const TEvidenceBody&) = delete;
    TEvidenceBody& operator=(const TEvidenceBody&) = delete;
    report::Report& Report() { return form_.report; }

private:
    void OnRow();
    db::TSqlDatabase& headings_;
    TEvidenceSettings settings_;
    reports::SqlRows rows_;
    report::DataForm form_;
};

// The proof list of jobs 61 and 62: `pps` for organisations 1 and 4.
class TProofList {
public:
    TProofList(bool pps, db::TSqlTable& rows, const std::string& title,
               const std::string& subtitle);
    TProofList(const TProofList&) = delete;
    TProofList& operator=(const TProofList&) = delete;
    report::Report& Report() { return form_.report; }

private:
    void OnRow();
    bool pps_;
    reports::SqlRows rows_;
    report::DataForm form_;
};

// The texts a trade prints as: "제 " + trade + " 공종".
std::string TradeText(const std::string& trade);

} // namespace tw::reports::evidence
