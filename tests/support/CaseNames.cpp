/*
 * Turns any text into a gtest case name made only of letters, digits and underscores. Each byte is
 * checked in turn: ASCII letters and digits stay, WordFor gives a word for a sign or an underscore
 * for a separator, and any other byte becomes "x" and two hexadecimal digits.
 */
#include "tests/support/CaseNames.h"

#include <cctype>
#include <cstdio>

namespace testsupport {

namespace {

const char* WordFor(char c)
{
    switch (c) {
    case '-': return "Minus";
    case '+': return "Plus";
    case '$': return "Dollar";
    case '%': return "Percent";
    case '&': return "And";
    case '=': return "Equals";
    case '*': return "Star";
    case ';': return "Semicolon";
    case '|': return "Bar";
    case '<': return "Less";
    case '>': return "Greater";
    case '?': return "Question";
    case '`': return "Backquote";
    case '\'': return "Quote";
    case '"': return "DoubleQuote";
    case '(': return "Open";
    case ')': return "Close";
    case '\t': return "Tab";
    case '\n': return "Newline";
    case '\r': return "Return";
    case ' ':
    case '.':
    case ',':
    case '/':
    case ':':
    // All separators become the same underscore, so "a.b" and "a/b" both give "a_b".
    case '_': return "_";
    default: return nullptr;
    }
}

}  // namespace

std::string CaseName(std::string_view text)
{
    if (text.empty())
        return "Empty";
    std::string name;
    for (const char c : text) {
        // Taken as unsigned so isalnum never sees a negative value, and limited to ASCII so the
        // locale cannot pass a high byte as a letter.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte)) {
            name += c;
        } else if (const char* word = WordFor(c)) {
            name += word;
        } else {
            char hex[4];
            // Four bytes hold "x", two digits and the terminator; byte 0xC3 gives "xC3".
            std::snprintf(hex, sizeof hex, "x%02X", byte);
            name += hex;
        }
    }
    return name;
}

}  // namespace testsupport
