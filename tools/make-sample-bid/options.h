// Command line of make-sample-bid.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sample {

struct Options {
    std::string output;
    // Bid_Info values chosen on the command line, by column name; they override the defaults.
    std::map<std::string, std::string> header;
    int items = 40; // items per part
    int parts = 6;  // number of parts, one per work field A to F
    std::uint64_t seed = 1;
    bool emptyHeader = false;   // Bid_Info without rows
    bool noHeaderTable = false; // no Bid_Info table at all
    bool help = false;
};

// Parses argv[1..]; throws EUsageError with a message for the user on bad options.
Options ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

struct EUsageError {
    std::string message;
};

} // namespace sample
