// Places in a JSON text that cJSON does not keep: a reader that takes the text step by step as cJSON does.
#include "cockpit/JsonPlaces.h"

#include <algorithm>
#include <charconv>

namespace cockpit {

namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr int kNestingLimit = 1000;  // cJSON's CJSON_NESTING_LIMIT

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

/// cJSON's four hex digits of \u: 0 where one is not a hex digit.
unsigned Hex4(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    const std::optional<JsonFault>& fault() const { return fault_; }

    size_t Space(size_t i) const {
        while (i < text_.size() && IsSpace(text_[i])) ++i;
        return i;
    }

    /// The end of the value at i, white space skipped first; kNone, with the fault kept, where it has one.
    size_t Value(size_t i, int depth, const char* expected = "expected a value") {
        i = Space(i);
        if (text_.compare(i, 4, "null") == 0 || text_.compare(i, 4, "true") == 0) return i + 4;
        if (text_.compare(i, 5, "false") == 0) return i + 5;
        const char c = i < text_.size() ? text_[i] : '\0';
        if (c == '"') return String(i);
        if (c == '-' || (c >= '0' && c <= '9')) return Number(i);
        if (c == '{' || c == '[') return Container(i, depth, nullptr);
        return Fail(i, expected);
    }

    /// The end of the object or array at `open`; parts: where the value of each member, or each element, starts.
    size_t Container(size_t open, int depth, std::vector<size_t>* parts) {
        if (depth >= kNestingLimit)
            return Fail(open, "expected no more than 1000 objects and arrays inside each other");
        const bool object = text_[open] == '{';
        const char close = object ? '}' : ']';
        size_t i = Space(open + 1);
        if (i < text_.size() && text_[i] == close) return i + 1;
        const char* expected = object ? "expected a member name in quotes or '}'" : "expected a value or ']'";
        for (bool more = true; more;) {
            i = Space(i);
            if (object) {
                if (i >= text_.size() || text_[i] != '"') return Fail(i, expected);
                if ((i = Space(String(i))) == kNone) return kNone;
                if (i >= text_.size() || text_[i] != ':') return Fail(i, "expected ':' after a member name");
                i = Space(i + 1);
                expected = "expected a value";
            }
            if (parts != nullptr) parts->push_back(i);
            if ((i = Value(i, depth + 1, expected)) == kNone) return kNone;
            i = Space(i);
            more = i < text_.size() && text_[i] == ',';
            if (more) ++i;
            expected = object ? "expected a member name in quotes" : "expected a value";
        }
        if (i >= text_.size() || text_[i] != close)
            return Fail(i, object ? "expected ',' or '}' after a member" : "expected ',' or ']' after an element");
        return i + 1;
    }

    size_t Fail(size_t at, std::string expected) {
        if (fault_) return kNone;
        if (at >= text_.size()) {
            // The line where the text ends, not the empty one after its last line feed.
            at = text_.size();
            while (at > 0 && IsSpace(text_[at - 1])) --at;
            expected += ", but the file ends";
        }
        fault_ = JsonFault{at, std::move(expected)};
        return kNone;
    }

private:
    size_t String(size_t open) {
        size_t end = open + 1;
        while (end < text_.size() && text_[end] != '"') end += text_[end] == '\\' ? 2 : 1;
        if (end >= text_.size()) return Fail(open, "expected '\"' to end the string begun on this line");
        for (size_t i = open + 1; i < end; ++i) {
            if (text_[i] != '\\') continue;
            const char escaped = text_[i + 1];
            if (escaped == 'u') {
                const size_t length = Utf16(i, end);
                if (length == kNone) return kNone;
                i += length - 1;
            } else if (std::string_view("\"\\/bfnrt").find(escaped) != std::string_view::npos) {
                ++i;
            } else {
                return Fail(i, "expected \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u after a backslash");
            }
        }
        return end + 1;
    }

    /// The length of the \u escape (or surrogate pair) at i, in a string that ends at `end`; kNone for a fault.
    size_t Utf16(size_t i, size_t end) {
        if (end - i < 6) return Fail(i, "expected four hex digits after \\u");
        const unsigned first = Hex4(text_.substr(i + 2, 4));
        if (first >= 0xDC00 && first <= 0xDFFF) return Fail(i, "expected \\uD800-\\uDBFF before \\uDC00-\\uDFFF");
        if (first < 0xD800 || first > 0xDBFF) return 6;
        const bool paired = end - i >= 12 && text_.compare(i + 6, 2, "\\u") == 0;
        const unsigned second = paired ? Hex4(text_.substr(i + 8, 4)) : 0;
        if (second < 0xDC00 || second > 0xDFFF) return Fail(i, "expected \\uDC00-\\uDFFF after \\uD800-\\uDBFF");
        return 12;
    }

    /// cJSON hands the run of number characters to strtod and goes on after what that took.
    size_t Number(size_t start) {
        size_t end = start;
        while (end < text_.size() && std::string_view("0123456789+-eE.").find(text_[end]) != std::string_view::npos)
            ++end;
        double value = 0;
        const char* first = text_.data() + start;
        const char* taken = std::from_chars(first, text_.data() + end, value).ptr;
        if (taken == first) return Fail(start, "expected a number");
        return start + static_cast<size_t>(taken - first);
    }

    std::string_view text_;
    std::optional<JsonFault> fault_;
};

}  // namespace

namespace {

/// Where cJSON starts reading: after a byte-order mark at the very start, which it passes over.
size_t AfterMark(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

}  // namespace

std::optional<JsonFault> FindJsonFault(std::string_view text) {
    Reader reader(text);
    const size_t end = reader.Value(AfterMark(text), 0);
    if (end != kNone && reader.Space(end) < text.size())
        reader.Fail(reader.Space(end), "expected the end of the file after the value");
    return reader.fault();
}

size_t ValueStart(std::string_view text, size_t at) { return Reader(text).Space(at == 0 ? AfterMark(text) : at); }

std::vector<size_t> PartStarts(std::string_view text, size_t at) {
    std::vector<size_t> parts;
    if (at < text.size() && (text[at] == '{' || text[at] == '[')) Reader(text).Container(at, 0, &parts);
    return parts;
}

int LineAt(std::string_view text, size_t at) {
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(at, text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

}  // namespace cockpit
