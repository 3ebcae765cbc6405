/*
 * Turns JSON text into a Json tree in one pass by recursive descent, noting the line where each
 * value starts. value looks at the next character and hands over to object, array, string, number
 * or word; object and array call value again with a longer pointer and a greater depth. They all
 * share one position that only moves forward. The first error is kept while false travels back up
 * to run, which formats the message. The file readers at the end put the path in front of it.
 */
#include "platform/data/JsonText.h"

#include "platform/data/DataFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <unordered_set>

namespace kz {

namespace {

constexpr int kMaxDepth = 200;  // deeper nesting is refused rather than overflowing the stack

class Parser {
public:
    // Keeps a view of the text and a reference to the document, so both must outlive the parser.
    Parser(std::string_view text, JsonDocument& doc) : s_(text), doc_(doc) {}

    bool run(std::string& error) {
        skip();
        if (!value(doc_.value, "", 0)) return fail(error);
        skip();
        // skip returns nothing, so a comment left open after the last value shows only in ok_.
        if (ok_ && pos_ < s_.size()) setError("unexpected text after the end of the document");
        return ok_ ? true : fail(error);
    }

private:
    bool fail(std::string& error) {
        error = fmt::format("{}:{}: {}", errLine_, errCol_, msg_);
        return false;
    }
    // Records only the first error, with the position at that moment; later calls, made while the
    // recursion unwinds, change nothing. It returns false so that a caller can report and leave in
    // one statement.
    bool setError(std::string msg) {
        if (ok_) {
            ok_ = false;
            msg_ = std::move(msg);
            errLine_ = line_;
            // Columns count bytes from 1: with lineStart_ at 10 and pos_ at 14 the column is 5.
            errCol_ = static_cast<int>(pos_ - lineStart_) + 1;
        }
        return false;
    }
    // NUL stands for the end of the text. A real NUL byte looks the same, so code that must tell
    // them apart compares pos_ with the size.
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    // The caller makes sure that pos_ is inside the text. Line breaks have to be passed through
    // here, or the line numbers would fall behind.
    void advance() {
        if (s_[pos_] == '\n') {
            ++line_;
            lineStart_ = pos_ + 1;
        }
        ++pos_;
    }
    void skip() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                advance();
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') advance();
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
                advance();
                advance();
                while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) advance();
                if (pos_ + 1 >= s_.size()) {
                    pos_ = s_.size();
                    setError("comment not closed");
                    return;
                }
                advance();
                advance();
            } else {
                return;
            }
        }
    }

    bool value(Json& out, const std::string& ptr, int depth) {
        // The root has depth 0, so a value 200 levels below it still passes and one at 201 is
        // refused.
        if (depth > kMaxDepth) return setError("nesting too deep");
        // Noted before the value is parsed, while line_ is still that of its first character.
        doc_.lines.emplace(ptr, line_);
        char c = peek();
        if (c == '{') return object(out, ptr, depth);
        if (c == '[') return array(out, ptr, depth);
        if (c == '"') {
            std::string str;
            if (!string(str)) return false;
            out = std::move(str);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number(out);
        if (word("true")) return out = true, true;
        if (word("false")) return out = false, true;
        if (word("null")) return out = nullptr, true;
        if (pos_ >= s_.size()) return setError("unexpected end of the document");
        return setError(fmt::format("unexpected character '{}'", c));
    }

    // Moves on only after a full match, so a failed try leaves the position for the next one. What
    // follows is not looked at: in "truex" the word matches and the caller then stumbles over the
    // x.
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        for (size_t i = 0; i < w.size(); ++i) advance();
        return true;
    }

    // Linear in the number of keys: the object's own look-ups walk its key list, so keys are
    // checked for duplicates in a hash set and appended to the list directly.
    bool object(Json& out, const std::string& ptr, int depth) {
        advance();  // {
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        std::unordered_set<std::string> seen;
        skip();
        if (peek() == '}') return advance(), true;
        for (;;) {
            skip();
            if (peek() != '"') return setError("expected a quoted key");
            std::string key;
            if (!string(key)) return false;
            if (!seen.insert(key).second) return setError(fmt::format("key \"{}\" appears twice", key));
            skip();
            if (peek() != ':') return setError(fmt::format("expected ':' after key \"{}\"", key));
            advance();
            skip();
            Json member;
            if (!value(member, ptr + "/" + pointerEscape(key), depth + 1)) return false;
            members.Json::object_t::Container::emplace_back(std::move(key), std::move(member));
            skip();
            if (peek() == ',') {
                advance();
                skip();
                if (peek() == '}') return setError("trailing comma before '}'");
                continue;
            }
            if (peek() == '}') return advance(), true;
            return setError("expected ',' or '}'");
        }
    }

    bool array(Json& out, const std::string& ptr, int depth) {
        advance();  // [
        out = Json::array();
        skip();
        if (peek() == ']') return advance(), true;
        for (size_t i = 0;; ++i) {
            skip();
            // The element is added first and then filled in place. Nothing else is added to this
            // array until value returns, so the reference from back() stays valid.
            out.push_back(nullptr);
            if (!value(out.back(), ptr + "/" + std::to_string(i), depth + 1)) return false;
            skip();
            if (peek() == ',') {
                advance();
                skip();
                if (peek() == ']') return setError("trailing comma before ']'");
                continue;
            }
            if (peek() == ']') return advance(), true;
            return setError("expected ',' or ']'");
        }
    }

    // Writes one code point as one to four UTF-8 bytes, with six bits in each byte after the
    // first. For example 0x20AC takes three: 0xE2, 0x82, 0xAC.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Needs exactly four digits, in either case: "00e9" gives 0xE9. The NUL that peek gives at the
    // end is no digit, so an escape cut short fails here too.
    bool hex4(unsigned& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = peek();
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) return setError("bad \\u escape");
            v = v * 16 + static_cast<unsigned>(d);
            advance();
        }
        return true;
    }

    bool string(std::string& out) {
        advance();  // "
        for (;;) {
            if (pos_ >= s_.size()) return setError("string not closed");
            char c = s_[pos_];
            if (c == '"') return advance(), true;
            if (c == '\n') return setError("line break inside a string");
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be refused as control characters. As it is, they are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) return setError("control character inside a string");
            if (c != '\\') {
                out += c;
                advance();
                continue;
            }
            advance();
            char e = peek();
            if (pos_ >= s_.size()) return setError("string not closed");
            advance();
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        unsigned lo;
                        if (!word("\\u") || !hex4(lo) || lo < 0xDC00 || lo >= 0xE000)
                            return setError("unpaired surrogate in \\u escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return setError("unpaired surrogate in \\u escape");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return setError(fmt::format("unknown escape '\\{}'", e));
            }
        }
    }

    // Checks the JSON grammar first and converts afterwards, since strtoll and strtod also take
    // forms that JSON forbids, such as a leading "+". After a leading 0 no further digit is taken,
    // so in 012 the 12 is left over and the caller refuses it.
    bool number(Json& out) {
        const size_t start = pos_;
        bool isFloat = false;
        if (peek() == '-') advance();
        if (peek() == '0') {
            advance();
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') advance();
        } else {
            return setError("bad number");
        }
        if (peek() == '.') {
            isFloat = true;
            advance();
            if (!(peek() >= '0' && peek() <= '9')) return setError("bad number: digits expected after '.'");
            while (peek() >= '0' && peek() <= '9') advance();
        }
        if (peek() == 'e' || peek() == 'E') {
            isFloat = true;
            advance();
            if (peek() == '+' || peek() == '-') advance();
            if (!(peek() >= '0' && peek() <= '9')) return setError("bad number: digits expected in exponent");
            while (peek() >= '0' && peek() <= '9') advance();
        }
        // A copy, because the C conversion functions need a closing NUL, which a view does not
        // promise.
        const std::string text(s_.substr(start, pos_ - start));
        if (!isFloat) {
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(text.c_str(), &end, 10);
            // A whole number too large for long long falls through and is kept as a double:
            // 10000000000000000000 becomes 1e19.
            if (errno == 0) {
                out = v;
                return true;
            }
        }
        double d = std::strtod(text.c_str(), nullptr);
        // Catches numbers such as 1e999, for which strtod gives infinity.
        if (!std::isfinite(d)) return setError("number out of range");
        out = d;
        return true;
    }

    std::string_view s_;
    JsonDocument& doc_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
    bool ok_ = true;
    std::string msg_;
    int errLine_ = 0, errCol_ = 0;
};

}  // namespace

// Cuts the pointer back one part at a time: "/a/b/c", then "/a/b", "/a" and at last the empty
// pointer of the root. A pointer that is not empty has to start with a slash. The parser enters
// the root before anything else, so 0 means that no value was reached.
int JsonDocument::lineOf(std::string_view pointer) const {
    std::string p(pointer);
    for (;;) {
        if (auto it = lines.find(p); it != lines.end()) return it->second;
        if (p.empty()) return 0;
        p.erase(p.rfind('/'));
    }
}

bool parseJsonText(std::string_view text, JsonDocument& out, std::string& error) {
    // Drops the result of an earlier parse; old lines would otherwise stay, since emplace does not
    // replace an entry. After a failure `out` may hold part of the document.
    out = {};
    Parser parser(text, out);
    return parser.run(error);
}

bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::string why;
    if (!readDataFile(file, text, why)) {
        error = "cannot open " + file.string() + ": " + why;
        return false;
    }
    return true;
}

bool readJsonFile(const std::filesystem::path& file, JsonDocument& out, std::string& error) {
    std::string text;
    if (!readTextFile(file, text, error)) return false;
    std::string perr;
    if (!parseJsonText(text, out, perr)) {
        // perr already begins with line and column, so the whole reads like "a.json:3:7: what".
        error = file.string() + ":" + perr;
        return false;
    }
    return true;
}

// Goes over the characters once, so the "~" of a new escape is not escaped again: "a~/b" becomes
// "a~0~1b".
std::string pointerEscape(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace kz
