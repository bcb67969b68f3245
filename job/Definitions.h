// Every family keeps its jobs as a table of definitions, and a job row names its own
// (`JobRow.def`, `TJobContext::def`).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tw {

// The definition of that name in a family's table. A name the table lacks is a fault of the
// program: the job table and the family's table disagree.
template <class Table>
const auto& FindDefinition(const Table& table, std::string_view name, const char* what) {
    for (const auto& def : table)
        if (name == def.name) return def;
    throw std::logic_error(std::string("no ") + what + " is named \"" + std::string(name) + "\"");
}

// A table that does not outlive the call would leave the definition dangling.
template <class Table>
const auto& FindDefinition(const Table&& table, std::string_view name, const char* what) = delete;

} // namespace tw
