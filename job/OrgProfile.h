// What varies by organisation, asked by name. Every answer comes from a list of organisation
// numbers here, so that the handlers ask a question ("does this organisation's sheet carry the
// registration number?") instead of testing numbers, and one file shows what an organisation
// gets. Organisations are the host's numbers 1 to 19.
#pragma once

#include <initializer_list>

namespace tw {

class TOrgProfile {
public:
    explicit TOrgProfile(int orgNo) : org_(orgNo) {}

    int OrgNo() const { return org_; }
    // Whether the organisation is one of `orgs` (for a table of rows keyed by organisation).
    bool IsOneOf(std::initializer_list<int> orgs) const;

    // ---- Every job

    // Decimal places of quantities; throws for an organisation without a rule.
    int DecimalPlaces() const;

    // ---- Statement and direct exports (export/)

    // ---- Imports (import/)

    // ---- Report forms (reports/)

    // Bid detail, change statements, covers, information sheets and summaries:

    // Forms with labour apart from material plus expenses, for bids of judge-way type 1: the
    // summaries, the current bid detail statement of the further layouts, the quantity changes.
    bool LabourApartLayouts() const;
    // The same for the change statement of the further bid detail layouts.
    bool LabourApartChangeLayout() const;
    // The change statement of the further bid detail layouts leaves out the review column.
    bool ChangeLayoutWithoutReview() const;
    // Forms with labour alone (and its rate): the summaries, the current bid detail statement of
    // the further layouts.
    bool LabourOnlyLayouts() const;
    // The added items print as added work ("공종추가 내역서"), not as separate work.
    bool AddedItemsAsAddedWork() const;
    // The increased quantities are the positive added quantities, not the growth over the design.
    bool IncreasedQuantitiesAsAdded() const;
    // The cover total leaves out the kinds 1, 9 and 18 besides the kinds 2 and 3.
    bool CoverLeavesOutKinds1_9_18() const;
    // The form (or print set) of the basic bid information, by class name.
    const char* InfoSheet() const;
    // The same in the second layout; null: the organisation has none.
    const char* InfoSheetSecondLayout() const;
    // Tqrep_prt2 names the judge way from the standard list without pure-detail bids and the
    // wage pilot, instead of the second list.
    bool InfoJudgeWayWithoutPureDetailOrWage() const;
    // Tqrep_prt3 prints no judge way for ordinary bids (bid kind "0" or "A0").
    bool InfoWithoutJudgeWayForOrdinaryBids() const;

    // ---- Cost statement (cost/)

private:
    int org_;
};

} // namespace tw
