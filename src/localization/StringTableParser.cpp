/*
 * Turns the text of one string table into a Language, or into a message that tells what is wrong
 * with it. parseStringTable checks in a fixed order: size, NUL bytes, XML form, root element, ID
 * and LANG, then the entries one by one, and the first failure ends it. textContent gathers an
 * entry's value, validUtf8 checks the strings that the XML parser passes on unchecked, and the
 * messages get their positions from the parser's offsets through where().
 */
#include "localization/StringTableParser.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <limits>

namespace kz {

namespace {

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "offset 123 (line 4, column 7)"; line and column only where the offset is one in `xml`.
std::string where(std::string_view xml, std::ptrdiff_t offset, bool offsetsAreBytesOfXml) {
    if (offset < 0) return "unknown offset";
    std::string s = fmt::format("offset {}", offset);
    // For input in another encoding the offset counts bytes of the parser's converted copy, so a
    // line and column counted over xml would be wrong. An offset equal to the size is fine: it is
    // the end of the text.
    if (!offsetsAreBytesOfXml || static_cast<size_t>(offset) > xml.size()) return s;
    size_t line = 1, column = 1;
    for (size_t i = 0; i < static_cast<size_t>(offset); ++i) {
        if (xml[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(xml[i]) & 0xC0) != 0x80) {
            ++column;  // count characters, not UTF-8 continuation bytes
        }
    }
    return s + fmt::format(" (line {}, column {})", line, column);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned cp;
        // n is the number of continuation bytes, and cp starts with the lead byte's payload bits.
        // C0 and C1 could only begin overlong forms and F5 upwards only values beyond the range,
        // so they fail here, as does a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
        else return false;
        if (s.size() - i <= n) return false;  // truncated sequence
        for (size_t k = 1; k <= n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 has the right shape but decodes to
        // 0.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// All text inside `element`, in document order, without recursion (tables are outside input
// and may nest deeply).
std::string textContent(pugi::xml_node element) {
    std::string out;
    pugi::xml_node cur = element.first_child();
    while (cur) {
        if (cur.type() == pugi::node_pcdata || cur.type() == pugi::node_cdata) out += cur.value();
        // Children come before siblings, which keeps the pieces in document order.
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur != element && !cur.next_sibling()) cur = cur.parent();
        // Back at the element itself, the walk is over. Going on to its sibling would add the next
        // entry's text to this one.
        if (cur == element) break;
        cur = cur.next_sibling();
    }
    return out;
}

}  // namespace

// Writes out only on success.
bool parseLanguageID(std::string_view text, std::int32_t& out) {
    size_t b = 0, e = text.size();
    while (b < e && isXmlBlank(text[b])) ++b;
    while (e > b && isXmlBlank(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Refuses an empty or blank text as well as a lone sign.
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    long long v = 0;
    for (char c : t) {
        v = v * 10 + (c - '0');
        // One more than the maximum is let through because the sign is applied later:
        // "-2147483648" needs it. Stopping here also keeps v from overflowing on a long run of
        // digits.
        if (v > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) v = -v;
    // Without a minus, 2147483648 passed the loop and is refused here.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool parseStringTable(std::string_view xml, std::string_view source, Language& out, std::string& error) {
    // TextResource::read limits only files, so a text handed over directly meets the limit here.
    if (xml.size() > kMaxStringTableBytes) {
        error = fmt::format("string table \"{}\" is {} bytes, more than the limit of {} bytes", source, xml.size(),
                            kMaxStringTableBytes);
        return false;
    }
    pugi::xml_document doc;
    // By default the parser drops text nodes that are only whitespace; with this option an entry
    // whose value is a single space keeps it.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_auto);
    const bool utf8 = res.encoding == pugi::encoding_utf8;
    // XML has no NUL character; the parser would stop at one and drop the rest silently.
    if (utf8) {
        // Only for UTF-8, since zero bytes are a normal part of UTF-16 and UTF-32 text. It comes
        // before the check of the parse result, so that a NUL is named as the cause.
        if (size_t nul = xml.find('\0'); nul != std::string_view::npos) {
            error = fmt::format("string table \"{}\" contains a NUL byte at {}", source, where(xml, nul, true));
            return false;
        }
    }
    if (!res) {
        error = fmt::format("string table \"{}\" is not well-formed XML: {} at {}", source, res.description(),
                            where(xml, res.offset, utf8));
        return false;
    }
    auto at = [&](pugi::xml_node n) { return where(xml, n.offset_debug(), utf8); };

    pugi::xml_node root;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        // The loop runs on past the first element to catch a second one.
        if (root) {
            error = fmt::format("string table \"{}\" has a second root element <{}> at {}", source, n.name(), at(n));
            return false;
        }
        root = n;
    }
    if (!root) {
        error = fmt::format("string table \"{}\" has no root element \"Language\"", source);
        return false;
    }
    if (std::string_view(root.name()) != "Language") {
        error = fmt::format("string table \"{}\": the root element is <{}>, not <Language>", source, root.name());
        return false;
    }

    // Filled on the side and moved to out at the very end, so a failure halfway leaves the
    // caller's object untouched.
    Language lang;
    pugi::xml_attribute id = root.attribute("ID");
    if (!id) {
        error = fmt::format("string table \"{}\": <Language> has no \"ID\" attribute", source);
        return false;
    }
    if (!parseLanguageID(id.value(), lang.languageID)) {
        error = fmt::format("string table \"{}\": \"ID\" is \"{}\", not a 32-bit integer", source, id.value());
        return false;
    }
    pugi::xml_attribute name = root.attribute("LANG");
    if (!name) {
        error = fmt::format("string table \"{}\": <Language> has no \"LANG\" attribute", source);
        return false;
    }
    lang.languageString = name.value();
    if (!validUtf8(lang.languageString)) {
        error = fmt::format("string table \"{}\": \"LANG\" is not valid UTF-8", source);
        return false;
    }

    size_t index = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        // Whitespace and comments between entries are nodes too. Skipping them before the count
        // makes index the entry's number, starting at 1.
        if (child.type() != pugi::node_element) continue;
        ++index;
        pugi::xml_attribute key = child.attribute("key");
        if (!key) {
            error = fmt::format("string table \"{}\": entry {} <{}> at {} has no \"key\" attribute", source, index,
                                child.name(), at(child));
            return false;
        }
        TextKeyValue kv{key.value(), textContent(child)};
        if (!validUtf8(kv.key) || !validUtf8(kv.value)) {
            error = fmt::format("string table \"{}\": entry {} at {} is not valid UTF-8", source, index, at(child));
            return false;
        }
        // Duplicate keys are kept; the lookup returns the first of them.
        lang.textKeyValueList.push_back(std::move(kv));
    }
    out = std::move(lang);
    return true;
}

}  // namespace kz
