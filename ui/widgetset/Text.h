#pragma once
// Conversions between the engine's byte strings and Qt's texts.

#include <QByteArray>
#include <QString>

#include <string>

// Engine and catalogue texts are UTF-8.
inline QString Str(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string StdStr(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// File names are bytes as the file system holds them, UTF-8 where they are
// text. A byte that is not part of UTF-8 stands in the text as a lone low
// surrogate (U+DC80 to U+DCFF, shown as a replacement sign) and turns back
// into that very byte, so any name survives the way through a dialog or an
// edit and back.
inline QString FileNameToQt(const std::string& name)
{
    QString out;
    out.reserve(static_cast<qsizetype>(name.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t n = name.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        // The length of a sequence starting with B, and the least code point
        // it may carry (no overlong forms).
        std::size_t len = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (b < 0x80) {
            len = 1;
            code = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            code = b & 0x1F;
            least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            code = b & 0x0F;
            least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            code = b & 0x07;
            least = 0x10000;
        }
        bool valid = len > 0 && i + len <= n;
        for (std::size_t k = 1; valid && k < len; ++k) {
            valid = (p[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Encoded surrogates are no UTF-8: they would read back as escapes.
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            out.append(QChar(static_cast<char16_t>(0xDC00 + b)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out.append(QChar(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10))));
            out.append(QChar(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))));
        } else {
            out.append(QChar(static_cast<char16_t>(code)));
        }
        i += len;
    }
    return out;
}

inline std::string FileNameFromQt(const QString& name)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(name.size()));
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name[i].unicode();
        char32_t code = u;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && name[i + 1].isLowSurrogate()) {
            code = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (name[i + 1].unicode() - 0xDC00);
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);  // a byte that is not UTF-8
            continue;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            code = 0xFFFD;  // a lone surrogate no name gave
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}
