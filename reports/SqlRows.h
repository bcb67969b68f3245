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
    int ColumnOf(std::string_view column) const override { return table_.ColumnIndexOf(column); }
    // As TextByName reads it: an empty number is 0.
    std::string TextAt(int column) const override {
        const db::TSqlColumnKind kind = table_.ColumnKind(column);
        if ((kind == db::TSqlColumnKind::Integer || kind == db::TSqlColumnKind::Float) &&
            table_.IsAbsent(column))
            return "0";
        return table_.TextAt(column);
    }

private:
    db::TSqlTable& table_;
};

} // namespace tw::reports
