// The expat parser behind TXmlReader. Exceptions never cross expat's frames: a callback that
// fails stops the parser and the exception is raised again once expat has returned.
#include "xls/XmlReader.h"

#include "xls/PackageLibraries.h"
#include "xls/XlsWorkbook.h"

#include <exception>
#include <limits>

namespace tw::xls::xml {

// Reached through a unique_ptr, so the address handed to expat as user data stays the same even if
// the reader's own storage moves.
struct TXmlReader::TState {
    XML_Parser Parser = nullptr;
    THandler* Handler = nullptr;
    std::string Part;
    int MaxDepth = 0;
    int Depth = 0;
    std::string Refusal;        // why the parser was stopped by us
    std::exception_ptr Failure; // what a handler raised
    ~TState() {
        if (Parser) libs::Expat().ParserFree(Parser);
    }

    void Stop(std::string why) {
        // Only the first reason or failure is kept; later calls just stop the parser again.
        if (Refusal.empty() && !Failure) Refusal = std::move(why);
        libs::Expat().StopParser(Parser, XML_FALSE);
    }
    // Every handler call goes through here so that no exception unwinds through expat's C frames;
    // the exception is kept and raised by Feed once Parse has returned.
    template <typename F> void Guard(F&& f) {
        try {
            f();
        } catch (...) {
            if (!Failure && Refusal.empty()) Failure = std::current_exception();
            libs::Expat().StopParser(Parser, XML_FALSE);
        }
    }

    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* s = static_cast<TState*>(data);
        // Depth is counted before the handler runs, so the handler never sees an element nested
        // beyond MaxDepth.
        if (++s->Depth > s->MaxDepth) {
            s->Stop("elements nested deeper than " + std::to_string(s->MaxDepth));
            return;
        }
        s->Guard([&] { s->Handler->Start(name, TAttributes(attributes)); });
    }
    static void OnEnd(void* data, const XML_Char* name) {
        auto* s = static_cast<TState*>(data);
        --s->Depth;
        s->Guard([&] { s->Handler->End(name); });
    }
    static void OnText(void* data, const XML_Char* text, int length) {
        auto* s = static_cast<TState*>(data);
        // Text outside what the handler wants is discarded here, without building a view or
        // entering Guard.
        if (!s->Handler->WantText()) return;
        s->Guard(
            [&] { s->Handler->Text(std::string_view(text, static_cast<std::size_t>(length))); });
    }
    // No document type: a workbook part never has one, and without it no entity can expand.
    static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        // Any document type stops the parse, whatever it declares.
        static_cast<TState*>(data)->Stop("a document type declaration");
    }
};

TXmlReader::TXmlReader(THandler& handler, std::string part, int maxDepth, bool namespaces)
    : state_(std::make_unique<TState>()) {
    state_->Handler = &handler;
    state_->Part = std::move(part);
    state_->MaxDepth = maxDepth;
    state_->Parser = namespaces ? libs::Expat().ParserCreateNS(nullptr, kNsSeparator)
                                : libs::Expat().ParserCreate(nullptr);
    // expat gives no parser only when memory runs out, reported here as bad_alloc.
    if (!state_->Parser) throw std::bad_alloc();
    // Lets the static callbacks find this TState, and through it the handler.
    libs::Expat().SetUserData(state_->Parser, state_.get());
    libs::Expat().SetElementHandler(state_->Parser, TState::OnStart, TState::OnEnd);
    libs::Expat().SetCharacterDataHandler(state_->Parser, TState::OnText);
    libs::Expat().SetStartDoctypeDeclHandler(state_->Parser, TState::OnDoctype);
    libs::Expat().SetParamEntityParsing(state_->Parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

TXmlReader::~TXmlReader() = default;

void TXmlReader::Feed(std::string_view piece, bool last) {
    TState& s = *state_;
    // A do-while makes an empty piece still reach Parse once, which is how Feed({}, true) ends the
    // document.
    do {
        // expat takes int lengths: a larger piece goes in parts.
        const std::size_t n =
            std::min<std::size_t>(piece.size(), std::numeric_limits<int>::max() / 2);
        const bool final = last && n == piece.size();
        const XML_Status status = libs::Expat().Parse(s.Parser, piece.data(), static_cast<int>(n),
                                                      final ? XML_TRUE : XML_FALSE);
        piece.remove_prefix(n);
        // A handler's exception is checked first and passes through unchanged; only our own
        // refusals and expat's errors become EXlsError with the line.
        if (s.Failure) std::rethrow_exception(s.Failure);
        if (!s.Refusal.empty())
            throw EXlsError(s.Part + " line " +
                            std::to_string(libs::Expat().GetCurrentLineNumber(s.Parser)) + ": " +
                            s.Refusal);
        if (status != XML_STATUS_OK)
            throw EXlsError(s.Part + " line " +
                            std::to_string(libs::Expat().GetCurrentLineNumber(s.Parser)) + ": " +
                            libs::Expat().ErrorString(libs::Expat().GetErrorCode(s.Parser)));
    } while (!piece.empty());
}

void ParseXml(THandler& handler, const std::string& part, std::string_view document,
              bool namespaces) {
    // Whole parts get the same depth limit of 128 as the constructor's default.
    TXmlReader reader(handler, part, 128, namespaces);
    reader.Feed(document, true);
}

} // namespace tw::xls::xml
