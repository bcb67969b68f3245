/*
 * Checks tw::json from the outside: Quote must turn control characters into escapes and malformed
 * UTF-8 into replacement characters, and a line built with Object must parse back through Qt's
 * JSON reader with every value intact.
 */
#include "platform/Json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using tw::json::Object;
using tw::json::Quote;

namespace {

// A parse failure counts as a test failure naming the text, yet the object is still returned
// (empty then), so the caller's own checks still run.
QJsonObject Parse(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

} // namespace

TEST(Json, EscapesEveryControlCharacter) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"a\rb", R"("a\rb")"},
        {"\r\n\t\b\f", R"("\r\n\t\b\f")"},
        {std::string("\0\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
        {"\"q\" \\ /", R"("\"q\" \\ /")"},
        {"입찰내역_", "\"입찰내역_\""},
        {"a\xFF"
         "b\xC3",
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\""},                                          // invalid UTF-8
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // encoded surrogate
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // overlong '/'
    };
    for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.quoted) << c.text;
}

TEST(Json, ObjectParsesBackWithTheSameValues) {
    std::string all;
    // Every ASCII code from 0 through 0x7f, NUL and DEL included, then multibyte text, so the
    // round trip meets each character Quote may have to escape.
    for (int c = 0; c < 0x80; ++c) all += static_cast<char>(c);
    all += "입찰 \xF0\x9F\x98\x80";
    const std::string line =
        Object().Add("event", "x").Add("text", all).Add("n", -42).Add("b", true).Text();
    // The output must stay one line: an unescaped newline inside `text` would split the event.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const QJsonObject object = Parse(line);
    EXPECT_EQ(object.value("text").toString().toStdString(), all);
    EXPECT_EQ(object.value("n").toInt(), -42);
    EXPECT_TRUE(object.value("b").toBool());
    // Four Add calls give four keys, so no field was lost or doubled.
    EXPECT_EQ(object.keys().size(), 4);
    EXPECT_EQ(Object().Text(), "{}");
}
