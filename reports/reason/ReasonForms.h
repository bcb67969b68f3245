// The reason-paper documents as forms: the cover of a review trade, the reason paper, the
// unit-price breakdown, the proof image pages and the saving-plan list, details and image pages.
// Each form is one table of elements filled from plain records; the job reads the databases.
#pragma once

#include "reports/engine/Form.h"
#include "reports/proof/ProofImage.h"

#include <array>
#include <string>
#include <vector>

namespace tw::reports::reason {

// Rows held in memory, by column name: what the forms print that is not a result set as it is.
class TRecordRows : public report::RowSource {
public:
    explicit TRecordRows(std::vector<std::string> columns) : columns_(std::move(columns)) {}
    void Add(std::vector<std::string> values) { rows_.push_back(std::move(values)); }
    std::size_t Size() const { return rows_.size(); }
    std::size_t Index() const { return row_; }

    void Rewind() override { row_ = 0; }
    bool AtEnd() const override { return row_ >= rows_.size(); }
    void StepForward() override { ++row_; }
    std::string Text(std::string_view column) const override;
    int ColumnOf(std::string_view column) const override;
    std::string TextAt(int column) const override;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
    std::size_t row_ = 0;
};

// The item a reason paper is written for, as the job's query gives it.
struct TReasonItem {
    std::string label;    // review-trade label
    std::string partKind; // part-kind name of the item's part
    std::string name, size, unit, qty, memo;
    std::string mPrice, lPrice, ePrice, tPrice;
};

// What a reason-paper form receives besides the item.
struct TResonPaper {
    long long brNo = 0;
    std::array<std::string, 6> reasons;
    std::string evidencePath;
};

// One heading of a reason paper: the reason it heads (1 to 6) and its text.
struct TReasonHeading {
    int itemId = 0;
    std::string title;
};

// A proof as its page shows it.
struct TProofPage {
    std::string name;
    proof::ProofPicture picture;
    bool stored = true; // false: the link names a proof the evidence database does not hold
};

// The title of the reason papers whose texts print smaller.
inline constexpr const char* kLongReasonTitle =
    "기타 특별한 사유에 의한 절감(단순 물량수정인 경우 포함)";

// The cover of a review trade: Tprtreasontitle (organisation 4) or TprtreasonPPStitle.
class TReasonCover {
public:
    TReasonCover(bool org4, const std::string& bidName, const std::string& label);
    report::Report report;
};

// The reason paper: Tfrm_rep_ReasonPaperSHPFM (organisation 4) or Tfrm_rep_ReasonPaper_Ver5,
// which adds the quantity, the memo and the unit prices of the item.
class TReasonPaperForm {
public:
    TReasonPaperForm(bool org4, const std::string& title, const TReasonItem& item,
                     const TResonPaper& paper, const std::vector<TReasonHeading>& headings,
                     const std::vector<std::string>& proofNames);
    report::Report& Report() { return form_.report; }

private:
    TRecordRows sections_;
    report::DataForm form_;
};

// The unit-price breakdown: Tfrm_rep_DangaVerSHP (organisation 4) or Tfrm_rep_Danga_Ver512, over
// the breakdown rows (BDG_No, BDG_Detail, BDG_MCost ... BDG_TCost).
class TBreakdownForm {
public:
    TBreakdownForm(bool org4, const std::string& title, const TReasonItem& item,
                   report::RowSource& rows);
    report::Report& Report() { return form_.report; }

private:
    report::DataForm form_;
};

// One page per proof of a reason paper (Tfrm_Rep_Image_Ver5).
class TProofImageForm {
public:
    TProofImageForm(std::vector<TProofPage> proofs, const std::string& reasonTitle,
                    const std::string& bidName, const TReasonItem& item);
    report::Report& Report() { return form_.report; }

private:
    std::vector<TProofPage> proofs_;
    TRecordRows rows_;
    report::DataForm form_;
};

// The saving-plan list of a reason paper (Tfrm_contractdocprt) over the BID_CONTRACTDOC rows.
class TPlanListForm {
public:
    TPlanListForm(const std::string& label, const std::string& reasonTitle,
                  report::RowSource& rows);
    report::Report& Report() { return form_.report; }

private:
    report::DataForm form_;
};

// One heading of a saving-plan detail page with the text under it (empty text: heading only).
struct TPlanSection {
    std::string heading;
    std::string text;
};

// The detail page of one saving plan (Tfrm_contractDetailPrt).
class TPlanDetailForm {
public:
    TPlanDetailForm(const std::string& planName, const std::string& method,
                    const std::vector<TPlanSection>& sections);
    report::Report& Report() { return form_.report; }

private:
    TRecordRows rows_;
    report::DataForm form_;
};

// One page per proof of a saving plan (Tfrm_contraImagever79).
class TPlanImageForm {
public:
    TPlanImageForm(std::vector<TProofPage> proofs, const std::string& planName,
                   const std::string& bidName);
    report::Report& Report() { return form_.report; }

private:
    std::vector<TProofPage> proofs_;
    TRecordRows rows_;
    report::DataForm form_;
};

// The form definitions, for tests and reference pages.
const report::FormDef& CoverDef(bool org4);
const report::FormDef& ReasonPaperDef(bool org4);
const report::FormDef& BreakdownDef(bool org4);
const report::FormDef& ProofImageDef();
const report::FormDef& PlanListDef();
const report::FormDef& PlanDetailDef();
const report::FormDef& PlanImageDef();

} // namespace tw::reports::reason
