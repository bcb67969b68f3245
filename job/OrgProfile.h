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

    // ---- Cost statement (cost/)

private:
    int org_;
};

} // namespace tw
