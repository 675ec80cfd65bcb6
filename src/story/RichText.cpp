#include "story/RichText.h"

#include "platform/text/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

namespace plotwave::story {

namespace {

constexpr std::string_view HiddenOpen = "<color=#00000000>";
constexpr std::string_view HiddenClose = "</color>";

bool IsTagBreaker(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int CountUnits(std::string_view text) {
    int units = 0;
    for (size_t i = 0; i < text.size();) units += platform::Utf16Units(platform::NextCodePoint(text, i));
    return units;
}

}  // namespace

RichText::RichText(std::string source) : source_(std::move(source)) {
    // Counts are ints; a line this long is not a story line, so it is shown as it is, untyped.
    if (source_.empty() || source_.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return;
    Split();
    MatchTags();
    IndexForTyping();
    // Revealed and hidden parts together never exceed the source, so the builder never grows again.
    builder_.reserve(source_.size() + HiddenOpen.size() + HiddenClose.size());
}

void RichText::Split() {
    const std::string_view text = source_;
    const auto addRun = [&](size_t from, size_t to) {
        if (to <= from) return;
        Token run;
        run.kind = Token::Kind::TextRun;
        run.start = visibleLength_;
        run.offset = from;
        run.size = to - from;
        run.plainOffset = plain_.size();
        plain_.append(text.substr(from, to - from));
        visibleLength_ += CountUnits(text.substr(from, to - from));
        run.end = visibleLength_;
        tokens_.push_back(run);
    };

    size_t pos = 0;         // start of the visible text not yet taken
    size_t searchFrom = 0;  // where the next "<" is looked for
    // The ">" after the current "<" and the last break character before it; every "<" up to that ">"
    // shares them, which keeps a line full of "<" linear.
    size_t gt = std::string_view::npos;
    size_t lastBreaker = std::string_view::npos;
    bool haveGt = false;
    while (pos < text.size()) {
        const size_t lt = text.find('<', searchFrom);
        if (lt == std::string_view::npos) break;
        if (!haveGt || lt > gt) {
            gt = text.find('>', lt + 1);
            if (gt == std::string_view::npos) break;
            lastBreaker = std::string_view::npos;
            for (size_t k = lt + 1; k < gt; ++k) {
                if (IsTagBreaker(text[k])) lastBreaker = k;
            }
            haveGt = true;
        }
        if (lastBreaker != std::string_view::npos && lastBreaker > lt) {
            searchFrom = lt + 1;  // this "<" is visible text
            continue;
        }
        addRun(pos, lt);
        Token tag;
        tag.plainOffset = plain_.size();
        tag.offset = lt;
        tag.size = gt - lt + 1;
        if (tag.size > 1 && text[lt + 1] == '/') {
            tag.kind = Token::Kind::CloseTag;
            tag.start = -1;
        } else {
            tag.kind = Token::Kind::OpenTag;
            tag.start = visibleLength_;
            for (size_t k = lt + 1; k < gt;) {
                size_t next = k;
                if (!u_isalnum(static_cast<UChar32>(platform::NextCodePoint(text, next)))) break;
                k = next;
                tag.nameLength = k - lt - 1;
            }
        }
        tokens_.push_back(tag);
        pos = gt + 1;
        // Resume after the tag: a "<" inside it must not start a second, overlapping tag.
        searchFrom = pos;
        haveGt = false;
    }
    addRun(pos, text.size());
}

// An opening tag matches a closing tag exactly when the closing name (between "</" and ">") is a
// prefix of the opening tag's inside (between "<" and ">") and covers at least its name: a longer
// compare runs into the closing ">" or past the end of one of them. So the names an opening tag can
// take lie along one path of a trie of every closing name, and one backward pass pairs every tag in
// time linear in the line, where trying every later closing tag is quadratic in the number of tags.
void RichText::MatchTags() {
    constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
    const auto closeName = [&](const Token& close) { return TextOf(close).substr(2, close.size - 3); };
    const auto inside = [&](const Token& open) { return TextOf(open).substr(1, open.size - 2); };
    // Trie nodes are numbered from 0 (the root); an edge is keyed by its parent node and byte.
    size_t closeNameBytes = 0;
    bool anyClose = false;
    for (const Token& token : tokens_) {
        if (token.kind != Token::Kind::CloseTag) continue;
        anyClose = true;
        closeNameBytes += token.size - 3;
    }
    if (!anyClose) return;
    std::unordered_map<uint64_t, uint32_t> children;
    children.reserve(closeNameBytes);
    const auto edge = [](uint32_t node, unsigned char byte) { return (static_cast<uint64_t>(node) << 8) | byte; };
    std::vector<uint32_t> nodeOf(tokens_.size(), None);
    uint32_t nodes = 1;
    for (size_t c = 0; c < tokens_.size(); ++c) {
        if (tokens_[c].kind != Token::Kind::CloseTag) continue;
        uint32_t node = 0;
        for (const char byte : closeName(tokens_[c])) {
            const auto [it, added] = children.try_emplace(edge(node, static_cast<unsigned char>(byte)), nodes);
            if (added) ++nodes;
            node = it->second;
        }
        nodeOf[c] = node;
    }
    // Per node the unpaired closing tags seen so far with that name, nearest first, as a linked stack.
    std::vector<uint32_t> nearest(nodes, None);
    std::vector<uint32_t> below(tokens_.size(), None);
    for (size_t o = tokens_.size(); o-- > 0;) {
        Token& token = tokens_[o];
        if (token.kind == Token::Kind::CloseTag) {
            below[o] = nearest[nodeOf[o]];
            nearest[nodeOf[o]] = static_cast<uint32_t>(o);
            continue;
        }
        if (token.kind != Token::Kind::OpenTag) continue;
        const std::string_view text = inside(token);
        uint32_t best = None;
        uint32_t bestNode = 0;
        uint32_t node = 0;
        for (size_t depth = 0;; ++depth) {
            if (depth >= token.nameLength && nearest[node] < best) best = nearest[node], bestNode = node;
            if (depth == text.size()) break;
            const auto it = children.find(edge(node, static_cast<unsigned char>(text[depth])));
            if (it == children.end()) break;
            node = it->second;
        }
        if (best == None) continue;
        nearest[bestNode] = below[best];
        tokens_[best].start = token.start;
    }
}

void RichText::IndexForTyping() {
    wholeFrom_.resize(tokens_.size());
    int wholeFrom = 0;
    for (size_t i = 0; i < tokens_.size(); ++i) {
        const Token& token = tokens_[i];
        int need = 0;
        switch (token.kind) {
            case Token::Kind::TextRun: need = token.end; break;
            case Token::Kind::OpenTag: need = token.start + 1; break;
            case Token::Kind::CloseTag:
                need = token.IsMatched() ? token.start + 1 : 0;
                closeTags_.push_back(i);
                break;
        }
        wholeFrom = std::max(wholeFrom, need);
        wholeFrom_[i] = wholeFrom;
    }
}

std::string RichText::GetPlainText() const { return visibleLength_ > 0 ? plain_ : std::string(); }

const std::string& RichText::GetTypedText(int n) {
    builder_.clear();
    if (n < 1) return builder_;
    if (n >= visibleLength_ || tokens_.empty()) return source_;
    // Tokens [0, first) all show whole and lie back to back in the source.
    const size_t first = static_cast<size_t>(std::upper_bound(wholeFrom_.begin(), wholeFrom_.end(), n) - wholeFrom_.begin());
    if (first == tokens_.size()) return source_;
    const Token& cut = tokens_[first];
    builder_.append(source_, 0, cut.offset);
    // From there on only the run at the cut shows in part, and only closing tags show at all: those
    // without an opening tag, and those whose opening tag opened before n.
    size_t hiddenFrom = cut.plainOffset;
    if (cut.kind == Token::Kind::TextRun && n > cut.start) {
        const size_t shown = platform::Utf8PrefixForUtf16Units(TextOf(cut), static_cast<size_t>(n - cut.start));
        builder_.append(source_, cut.offset, shown);
        hiddenFrom += shown;
    }
    for (auto it = std::lower_bound(closeTags_.begin(), closeTags_.end(), first); it != closeTags_.end(); ++it) {
        const Token& close = tokens_[*it];
        if (close.start < n) builder_.append(TextOf(close));
    }
    builder_.append(HiddenOpen);
    builder_.append(plain_, hiddenFrom);
    builder_.append(HiddenClose);
    return builder_;
}

}  // namespace plotwave::story
