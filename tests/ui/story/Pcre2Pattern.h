#pragma once
// PCRE2 as the oracle of the backlog's line splitter (tests) and its yardstick (benchmark): a pattern compiled in
// UTF and Unicode-property mode with the line feed as the only newline, optionally JIT-compiled.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <string_view>
#include <vector>

namespace plotwave::ui::test {

class Pcre2Pattern {
public:
    explicit Pcre2Pattern(const std::string& pattern, bool jit = false) {
        pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(context, PCRE2_NEWLINE_LF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
                              &error, &offset, context);
        pcre2_compile_context_free(context);
        jit_ = jit && code_ && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
        data_ = code_ ? pcre2_match_data_create_from_pattern(code_, nullptr) : nullptr;
    }
    ~Pcre2Pattern() {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    Pcre2Pattern(const Pcre2Pattern&) = delete;
    Pcre2Pattern& operator=(const Pcre2Pattern&) = delete;
    bool Valid() const { return code_ != nullptr; }
    bool Jit() const { return jit_; }

    // "\s*(.{1,N})(?=\s|$)", the pattern the splitter stands in for.
    static std::string LinePattern(int n) { return "\\s*(.{1," + std::to_string(n) + "})(?=\\s|$)"; }

    // Group 1 of every match from left to right; the strings of the previous call keep their storage.
    void Groups(std::string_view text, std::vector<std::string>& groups) const {
        size_t count = 0;
        size_t start = 0;
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        uint32_t options = 0;  // the subject's UTF-8 is checked once, by the first call
        while (start <= text.size()) {
            const int rc = jit_ ? pcre2_jit_match(code_, subject, text.size(), start, options, data_, nullptr)
                                : pcre2_match(code_, subject, text.size(), start, options, data_, nullptr);
            if (rc < 2) break;
            options = PCRE2_NO_UTF_CHECK;
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_);
            if (count < groups.size()) groups[count].assign(text.substr(v[2], v[3] - v[2]));
            else groups.emplace_back(text.substr(v[2], v[3] - v[2]));
            ++count;
            if (v[1] == v[0]) break;  // the line pattern never matches empty; guard anyway
            start = v[1];
        }
        groups.resize(count);
    }
    std::vector<std::string> Groups(std::string_view text) const {
        std::vector<std::string> groups;
        Groups(text, groups);
        return groups;
    }
    bool Matches(std::string_view text) const {
        return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data_, nullptr) >= 0;
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
    bool jit_ = false;
};

}  // namespace plotwave::ui::test
