// The printed cost statement: two report forms that draw the statement grid of the cost
// statement form in one detail band per page, with labels and rules placed at run time from
// each line's position code, and the print handler that picks one of them. The fixed part of the
// forms and the elements a line is drawn with are tables of element definitions.
#pragma once

#include "cost/TCostStatementGrid.h"
#include "job/u_Global.h"
#include "reports/engine/Form.h"

#include <string>
#include <vector>

namespace tw::cost {

class Tfrm_CostAccount_Est_Ver6;

// Ver5 prints the standard statement, Kepco the layouts with the direct-work groups (judge way
// type 1 of organisations 14 and 16, organisation 13).
enum class TCostReportKind { Ver5, Kepco };

class Tqrpt_CostAccount {
public:
    Tqrpt_CostAccount(TCostReportKind kind, int iOrgNo);
    Tqrpt_CostAccount(const Tqrpt_CostAccount&) = delete;
    Tqrpt_CostAccount& operator=(const Tqrpt_CostAccount&) = delete;

    report::Report report;

private:
    report::FormElements elements_;

public:
    report::Label* RLabel1 = nullptr;
    report::Label* qrl_partname = nullptr;
    report::Label* qrl_constName = nullptr;
    report::Shape* RShape1 = nullptr;

    // What the print handler hands over; the grid is not owned.
    const TCostStatementGrid* grid = nullptr;
    std::string sBidName;

    // Detail bands printed since the layout was built: one band for each page of the
    // statement.
    int iPrintedBands = 0;

    void ReportBeforePrint();
    bool ReportNeedData() const { return iPrintedBands < static_cast<int>(pages_.size()); }
    void DetailBand1BeforePrint();

private:
    // An element of the statement in the slot of its line, `dy` below the slot's top; elements
    // under the line's texts move down with a slot that grows.
    struct Placed {
        report::ElementDef def;
        std::string caption;
        double left;
        int slot;
        double dy;
        bool under;
    };
    // An element at its place in the detail band of its page.
    struct Paged {
        report::ElementDef def;
        std::string caption;
        double left;
        double top;
    };
    void LayOut();
    // The statement's elements; keepFrom: the first slot of the lines that close it, which one
    // page holds together (-1: none).
    std::vector<Placed> Plan(int& keepFrom) const;
    void Paginate(const std::vector<Placed>& plan, int keepFrom);
    std::vector<std::vector<Paged>> pages_;

    TCostReportKind kind_;
    TOrgProfile org_;
};

class Tqrpt_CostAccount_Ver5 : public Tqrpt_CostAccount {
public:
    explicit Tqrpt_CostAccount_Ver5(int iOrgNo)
        : Tqrpt_CostAccount(TCostReportKind::Ver5, iOrgNo) {}
};

class Tqrpt_CostAccount_Kepco : public Tqrpt_CostAccount {
public:
    explicit Tqrpt_CostAccount_Kepco(int iOrgNo)
        : Tqrpt_CostAccount(TCostReportKind::Kepco, iOrgNo) {}
};

// The report a bid's statement prints with.
TCostReportKind CostReportKind(const TGlobal& global);
// "( 입찰자용 )", or the company's registration and name for organisations 14 and 16.
std::string CostReportSubtitle(const Tfrm_CostAccount_Est_Ver6& form, const TGlobal& global);

// The print button of the cost statement form: the chosen report with the form's statement,
// shown in the preview; returns when the preview is closed.
void sbtn_PrintClick(Tfrm_CostAccount_Est_Ver6& form, const TGlobal& global);

} // namespace tw::cost
