// The parameters of a job as its row declares them. The command line gives up to six texts;
// the row's schema says which of them the job reads, under which name and as what kind, and
// the dispatcher resolves them once (paths from the start folder, the part to its stored code)
// before the handler runs. Handlers ask by name; a name the row does not declare is a
// programming error and raises at once.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

namespace bid {
class Tdm_main;
}

enum class ParamKind {
    Part,   // a work part code: resolved to the stored code ("01" and " 1" name part "1")
    Text,   // taken as given: an industry, an item or trade code, a title, a kind
    Number, // a whole number, blanks around it allowed
    Path,   // a file or folder, relative ones taken from the folder the program started in
    Url,    // an address, taken as given
    Flag    // a switch whose value the job compares ("1", "2", "ExcelExport")
};

struct ParamDecl {
    int position;         // 2 … 6: the command-line parameter after the job code
    const char* name;     // how the handler asks for it
    ParamKind kind = ParamKind::Text;
    // The row's missing-parameter message is shown when it is empty as typed (blanks alone
    // count as given: such a parameter selects nothing).
    bool required = false;
};

// What a row says when a required parameter is missing: `text` with "%1" … "%6" replaced by the
// parameters as given, and the job's result.
struct MissingParamMessage {
    const char* text = nullptr;
    int result = 0;
};

// A text of the job's row that echoes the command line, asked by the handler by name:
// "%1" … "%6" are the parameters as given.
struct ParamText {
    const char* name;
    const char* text;
};

// Thrown for a name the job's row does not declare, or asked as the wrong kind.
class EParamSchema : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TJobParams {
public:
    TJobParams() = default;

    // `given[1]` is the job code as typed, `given[2]` … `given[6]` its parameters.
    static TJobParams Resolve(const std::vector<ParamDecl>& specs,
                              const std::array<std::string, 7>& given, bid::Tdm_main& dm);
    // Without a data module: a Part is kept as given (for tests of handlers that need none).
    static TJobParams Resolve(const std::vector<ParamDecl>& specs,
                              const std::array<std::string, 7>& given);

    // Whether the parameter was given (not empty).
    bool Given(std::string_view name) const;
    // The text as given (Text, Url, Flag; any kind for messages that echo it).
    const std::string& Text(std::string_view name) const;
    // The stored code of the part parameter; as given when no part has that code.
    const std::string& Part() const;
    // Whether the part parameter names a stored part.
    bool PartFound() const { return partFound_; }
    // The stored code when the part parameter names a part, else empty.
    std::string FoundPart() const { return partFound_ ? part_ : std::string(); }
    // The whole number given; empty when not given or not a whole number.
    std::optional<long long> Number(std::string_view name) const;
    // The path taken from the start folder; empty when not given.
    const std::string& Path(std::string_view name) const;

    // The first required parameter that is empty, or null when all are given.
    const ParamDecl* FirstMissing() const;

    // The row's texts that echo the command line: its missing-parameter message and its own.
    void SetTexts(MissingParamMessage missing, std::vector<ParamText> texts);
    // The missing-parameter message with the parameters in it; raises when the row has none.
    std::string MissingText() const;
    // The row's text of that name with the parameters in it; raises when the row has none.
    std::string Said(std::string_view name) const;

    // `text` with "%1" … "%6" replaced by the parameters as given ("%%" is "%").
    std::string Expand(std::string_view text) const;
    // The parameter at `position` as given, for the texts that echo the command line.
    const std::string& AsGiven(int position) const;

private:
    struct Entry {
        ParamDecl decl;
        std::string resolved;
    };
    static TJobParams Build(const std::vector<ParamDecl>& specs,
                            const std::array<std::string, 7>& given, bid::Tdm_main* dm);
    const Entry& Find(std::string_view name, std::initializer_list<ParamKind> kinds) const;

    std::array<std::string, 7> given_{};
    std::vector<Entry> entries_;
    MissingParamMessage missing_{};
    std::vector<ParamText> texts_;
    std::string part_;
    bool partFound_ = false;
    bool hasPart_ = false;
};

} // namespace tw
