/*
 * Turns the command-line words into an Options value and builds the usage text. ParseOptions walks
 * the arguments once, left to right; options that take a value read the next word through one
 * shared helper. The kHeaderOptions table drives both the usage lines and the parsing of the named
 * header options, which store into the same Options::header map as the general --header
 * COLUMN=TEXT form, so whichever comes later for a column wins. Every bad input throws EUsageError
 * with a message for the user; --help ends parsing at once.
 */
#include "options.h"

#include <charconv>
#include <string_view>

namespace sample {

namespace {

// Options that set one header column, with the kind of value each accepts.
enum class ValueKind { AnyText, Integer };

// The help text ends with the default value in parentheses, and it is printed after the padded
// option name.
struct HeaderOption {
    std::string_view name;
    std::string_view column;
    ValueKind kind;
    std::string_view help;
};

// Entry order gives the order of the usage lines. A name found here is stored under its Bid_Info
// column, and Integer entries are checked for a whole number.
constexpr HeaderOption kHeaderOptions[] = {
    {"--bid-kind", "BI_BidKind", ValueKind::AnyText, "bid kind: 0-3, A0-A3 for contracts (1)"},
    {"--judge-way", "BI_JudgeWay", ValueKind::AnyText, "judging method, any text (3)"},
    {"--judge-way-type", "BI_JUDGEWAYTYPE", ValueKind::AnyText, "judging method type (0)"},
    {"--order-org-id", "BI_ORDERORGID", ValueKind::Integer, "ordering organisation, 101-116 (101)"},
    {"--std-div", "BI_STDDIV", ValueKind::AnyText, "0 record costs, else market prices (1)"},
    {"--file-format-ver", "BI_FILESPECVER", ValueKind::AnyText, "bid file format version (7.7)"},
    {"--buy-tax", "BI_BuyTax", ValueKind::AnyText, "purchase tax handling (0)"},
    {"--cost-account-type", "BI_CostAccountType", ValueKind::AnyText, "cost statement type (1)"},
    {"--main-dept2", "BI_MainDept2", ValueKind::AnyText, "second department"},
    {"--bid-name", "BI_BidName", ValueKind::AnyText, "name of the work"},
};

// Succeeds only when from_chars reads the whole text. "12x", "", " 5" and "+5" are all rejected,
// and so is a value outside the int64 range, which sets ec.
bool ParseInteger(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Works like ParseInteger but for unsigned values. A leading minus is not accepted, so "-1" is
// rejected rather than wrapped.
bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Both bounds are inclusive. For example, "--parts 61" fails with "--parts needs a whole number
// from 1 to 60, not '61'". The range check runs on the int64 before the narrowing cast, so the
// cast cannot overflow.
int ParseCount(std::string_view option, std::string_view text, int low, int high) {
    std::int64_t value = 0;
    if (!ParseInteger(text, value) || value < low || value > high)
        throw EUsageError{std::string(option) + " needs a whole number from " + std::to_string(low) +
                         " to " + std::to_string(high) + ", not '" + std::string(text) + "'"};
    return static_cast<int>(value);
}

} // namespace

std::string UsageText() {
    std::string text = "usage: make-sample-bid [options] OUT.db\n"
                       "  --items N             items per part, 0-100000 (40)\n"
                       "  --parts N             parts, 1-60 (6)\n"
                       "  --seed S              seed of the generator (1)\n"
                       "  --header COLUMN=TEXT  any Bid_Info column\n"
                       "  --empty-header        Bid_Info without rows\n"
                       "  --no-header-table     no Bid_Info table\n"
                       "  --help                this text\n";
    for (const HeaderOption& option : kHeaderOptions) {
        // Padding to 24 characters makes each help text start in the same column as the fixed
        // lines above, where "  --items N" plus its spaces is also 24 wide.
        std::string line = "  " + std::string(option.name) + " V";
        line.resize(24, ' ');
        text += line + std::string(option.help) + "\n";
    }
    return text;
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Advances i past the value it returns, so the loop never reads that value as an option.
        // If the option is the last word, it throws instead.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw EUsageError{std::string(arg) + " needs a value"};
            return args[++i];
        };
        // Returns before the output-file checks, so "--help" works without OUT.db, and any words
        // after it are never parsed.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--items") {
            options.items = ParseCount(arg, value(), 0, 100000);
        } else if (arg == "--parts") {
            options.parts = ParseCount(arg, value(), 1, 60);
        } else if (arg == "--seed") {
            const std::string text = value();
            if (!ParseUnsigned(text, options.seed))
                throw EUsageError{"--seed needs a whole number, not '" + text + "'"};
        } else if (arg == "--empty-header") {
            options.emptyHeader = true;
        } else if (arg == "--no-header-table") {
            options.noHeaderTable = true;
        } else if (arg == "--header") {
            const std::string text = value();
            const auto eq = text.find('=');
            if (eq == std::string::npos || eq == 0)
                throw EUsageError{"--header needs COLUMN=TEXT, not '" + text + "'"};
            // The text after the first '=' is kept whole, so "A=b=c" sets column A to "b=c", and
            // an empty value is allowed. Column names are not checked here.
            options.header[text.substr(0, eq)] = text.substr(eq + 1);
        } else if (arg.starts_with("--")) {
            const HeaderOption* found = nullptr;
            for (const HeaderOption& option : kHeaderOptions)
                if (option.name == arg) found = &option;
            if (!found) throw EUsageError{"unknown option " + std::string(arg)};
            const std::string text = value();
            std::int64_t number = 0;
            // Only the form is checked. A value such as 999 for --order-org-id passes even though
            // the help shows 101-116, and the text is stored exactly as typed.
            if (found->kind == ValueKind::Integer && !ParseInteger(text, number))
                throw EUsageError{std::string(arg) + " needs a whole number, not '" + text + "'"};
            options.header[std::string(found->column)] = text;
        } else if (options.output.empty()) {
            options.output = arg;
        } else {
            throw EUsageError{"more than one output file: " + std::string(arg)};
        }
    }
    if (options.output.empty()) throw EUsageError{"no output file given"};
    // --empty-header keeps the table but writes no rows, while --no-header-table drops it, so
    // asking for both is contradictory.
    if (options.emptyHeader && options.noHeaderTable)
        throw EUsageError{"--empty-header and --no-header-table exclude each other"};
    return options;
}

} // namespace sample
