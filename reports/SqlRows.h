// A result set as the rows of a data-driven report form.
#pragma once

#include "db/u_SqlDb.h"
#include "reports/engine/Form.h"

namespace tw::reports {

class SqlRows : public report::RowSource {
public:
    explicit SqlRows(db::TSqlTable& table) : table_(table) {}
    // Stepped back to the first row, as the forms have always rewound their result sets.
    void Rewind() override {
        while (!table_.AtFirst())
            if (!table_.StepBack()) break;
    }
    bool AtEnd() const override { return table_.AtEnd(); }
    void StepForward() override { table_.StepForward(); }
    std::string Text(std::string_view column) const override { return table_.TextByName(column); }

private:
    db::TSqlTable& table_;
};

} // namespace tw::reports
