// A streaming XML reader over expat for the parts of a workbook package. With namespaces, names
// arrive as "URI|local" for a name in a namespace (| standing for kNsSeparator), the local name
// alone otherwise; without, as written ("x:c"), which spares expat's work for every name where
// the local names tell enough. Document type declarations are refused (no entities, so nothing
// expands), and so is nesting deeper than a limit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tw::xls::xml {

inline constexpr char kNsSeparator = '\x01';

// The name after its namespace or prefix.
inline std::string_view LocalName(std::string_view name) {
    std::size_t at = name.rfind(kNsSeparator);
    if (at == std::string_view::npos) at = name.rfind(':');
    return at == std::string_view::npos ? name : name.substr(at + 1);
}

// Whether a NUL-terminated name equals a text, without measuring the name first.
inline bool NameIs(const char* name, std::string_view text) {
    for (char c : text)
        if (*name++ != c) return false;
    return *name == '\0';
}

// An element's attributes as expat hands them over: name, value, name, value, ..., nullptr.
class TAttributes {
public:
    explicit TAttributes(const char** list) : list_(list) {}
    // The value of the attribute with this full name (namespace, separator, local name);
    // nullptr when absent.
    const char* Find(std::string_view name) const {
        for (const char** a = list_; *a; a += 2)
            if (NameIs(a[0], name)) return a[1];
        return nullptr;
    }
    // The value of the first attribute with this local name, whatever its namespace.
    const char* FindLocal(std::string_view local) const {
        for (const char** a = list_; *a; a += 2)
            if (LocalName(a[0]) == local) return a[1];
        return nullptr;
    }
    // The value of an attribute with this local name and a prefix or namespace of its own.
    const char* FindQualified(std::string_view local) const {
        for (const char** a = list_; *a; a += 2) {
            const std::string_view name = a[0];
            if (name.size() > local.size() && name.ends_with(local) &&
                (name[name.size() - local.size() - 1] == ':' ||
                 name[name.size() - local.size() - 1] == kNsSeparator) &&
                !name.starts_with("xmlns"))
                return a[1];
        }
        return nullptr;
    }

private:
    const char** list_;
};

class THandler {
public:
    virtual ~THandler() = default;
    virtual void Start(std::string_view name, const TAttributes& attributes) = 0;
    virtual void End(std::string_view name) = 0;
    // Character data, in pieces; only delivered while WantText() answers true.
    virtual void Text(std::string_view text) = 0;
    virtual bool WantText() const = 0;
};

class TXmlReader {
public:
    TXmlReader(THandler& handler, std::string part, int maxDepth = 128, bool namespaces = true);
    ~TXmlReader();
    TXmlReader(const TXmlReader&) = delete;
    TXmlReader& operator=(const TXmlReader&) = delete;

    // Parses the next piece of the document; `last` with the final one. Raises EXlsError with
    // the part's name and line for a document that is not well-formed or exceeds the limits;
    // an exception of the handler ends the parse and passes through.
    void Feed(std::string_view piece, bool last = false);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// A whole document in one piece.
void ParseXml(THandler& handler, const std::string& part, std::string_view document,
              bool namespaces = true);

} // namespace tw::xls::xml
