/*
 * Resolves a job's parameter schema against the command-line texts and answers handlers by name.
 * Build checks each declaration's position and name, resolves the single part parameter through
 * the data module and path parameters from the start folder, and keeps all seven texts as given.
 * Accessors look entries up through Find, which raises EParamSchema for an undeclared name or a
 * wrong kind. Expand puts the given texts into the row's messages.
 */
#include "job/JobParams.h"

#include "bid/u_dm_main.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tw {
namespace {

// Strips whitespace at both ends. The unsigned char cast keeps bytes above 127, as in UTF-8 text,
// from reaching isspace as negative values.
std::string_view TrimmedView(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Names the kind in the text Find raises; "?" appears only for a value outside the enumeration.
const char* KindName(ParamKind kind) {
    switch (kind) {
    case ParamKind::Part: return "part";
    case ParamKind::Text: return "text";
    case ParamKind::Number: return "number";
    case ParamKind::Path: return "path";
    case ParamKind::Url: return "url";
    case ParamKind::Flag: return "flag";
    }
    return "?";
}

} // namespace

TJobParams TJobParams::Resolve(const std::vector<ParamDecl>& specs,
                               const std::array<std::string, 7>& given, bid::Tdm_main& dm) {
    return Build(specs, given, &dm);
}

TJobParams TJobParams::Resolve(const std::vector<ParamDecl>& specs,
                               const std::array<std::string, 7>& given) {
    return Build(specs, given, nullptr);
}

// Position 1 holds the job code, so a declaration may only use 2 to 6. A second declaration of the
// same name, or a second Part, raises before anything is returned.
TJobParams TJobParams::Build(const std::vector<ParamDecl>& specs,
                             const std::array<std::string, 7>& given, bid::Tdm_main* dm) {
    TJobParams p;
    p.given_ = given;
    for (const ParamDecl& decl : specs) {
        if (decl.position < 2 || decl.position > 6)
            throw EParamSchema(std::string("parameter ") + decl.name + " has no position 2-6");
        for (const Entry& e : p.entries_)
            if (std::string_view(e.decl.name) == decl.name)
                throw EParamSchema(std::string("parameter ") + decl.name + " is declared twice");
        const std::string& text = given[static_cast<std::size_t>(decl.position)];
        Entry e{decl, text};
        // With a data module and non-empty text, FindPart's answer is kept when it is not empty;
        // otherwise the text stays as given and partFound_ is false. Without a module, any
        // non-empty text such as "1" counts as found.
        if (decl.kind == ParamKind::Part) {
            if (p.hasPart_) throw EParamSchema("a job has one part parameter");
            p.hasPart_ = true;
            // An empty parameter names no part and asks nothing of the database.
            const std::string found = dm && !text.empty() ? dm->FindPart(text) : text;
            p.partFound_ = !found.empty();
            p.part_ = p.partFound_ ? found : text;
            e.resolved = p.part_;
        } else if (decl.kind == ParamKind::Path) {
            e.resolved = platform::FromStartFolder(text);
        }
        p.entries_.push_back(std::move(e));
    }
    return p;
}

const TJobParams::Entry& TJobParams::Find(std::string_view name,
                                          std::initializer_list<ParamKind> kinds) const {
    for (const Entry& e : entries_) {
        if (name != e.decl.name) continue;
        // An empty kinds list accepts every kind, as Given and Text pass it.
        if (kinds.size() && std::find(kinds.begin(), kinds.end(), e.decl.kind) == kinds.end())
            throw EParamSchema("parameter " + std::string(name) + " is a " +
                               KindName(e.decl.kind));
        return e;
    }
    throw EParamSchema("the job declares no parameter " + std::string(name));
}

bool TJobParams::Given(std::string_view name) const {
    return !given_[static_cast<std::size_t>(Find(name, {}).decl.position)].empty();
}

const std::string& TJobParams::Text(std::string_view name) const {
    return given_[static_cast<std::size_t>(Find(name, {}).decl.position)];
}

const std::string& TJobParams::Part() const {
    if (!hasPart_) throw EParamSchema("the job declares no part parameter");
    return part_;
}

std::optional<long long> TJobParams::Number(std::string_view name) const {
    const Entry& e = Find(name, {ParamKind::Number});
    const std::string_view text =
        TrimmedView(given_[static_cast<std::size_t>(e.decl.position)]);
    if (text.empty()) return std::nullopt;
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no leading '+', so it is skipped. After the skip, an empty rest ("+"),
    // trailing characters ("12a") or a value outside long long give nullopt. For example, " +42 "
    // trims to "+42" and yields 42, and "-5" yields -5.
    if (*first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return value;
}

const std::string& TJobParams::Path(std::string_view name) const {
    return Find(name, {ParamKind::Path}).resolved;
}

const ParamDecl* TJobParams::FirstMissing() const {
    for (const Entry& e : entries_)
        if (e.decl.required && given_[static_cast<std::size_t>(e.decl.position)].empty())
            return &e.decl;
    return nullptr;
}

void TJobParams::SetTexts(MissingParamMessage missing, std::vector<ParamText> texts) {
    missing_ = missing;
    texts_ = std::move(texts);
}

std::string TJobParams::MissingText() const {
    if (!missing_.text) throw EParamSchema("the job has no missing-parameter message");
    return Expand(missing_.text);
}

std::string TJobParams::Said(std::string_view name) const {
    for (const ParamText& t : texts_)
        if (name == t.name) return Expand(t.text);
    throw EParamSchema("the job has no text " + std::string(name));
}

// Only %1 to %6 and %% are replaced; any other pair, and a '%' at the very end, is copied
// unchanged. Example: with given[2] = "A", "%2%%%7" becomes "A%%7". %1 is the job code.
std::string TJobParams::Expand(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char c = text[i + 1];
            if (c >= '1' && c <= '6') {
                out += given_[static_cast<std::size_t>(c - '0')];
                ++i;
                continue;
            }
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Positions outside 1 to 6 return a shared empty string instead of raising, unlike the named
// accessors.
const std::string& TJobParams::AsGiven(int position) const {
    static const std::string empty;
    if (position < 1 || position > 6) return empty;
    return given_[static_cast<std::size_t>(position)];
}

} // namespace tw
