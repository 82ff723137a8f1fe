#include "engine/core/SecretRedaction.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Lumek {

void SecretRedaction::Add(const std::string& secret) {
    if (secret.empty() || std::find(_secrets.begin(), _secrets.end(), secret) != _secrets.end()) return;
    _secrets.push_back(secret);
}

std::string SecretRedaction::Apply(std::string text) const {
    // Every occurrence of every secret as [begin, end), found in the text as
    // given; the next search starts one character on, so overlaps count.
    std::vector<std::pair<std::size_t, std::size_t>> covered;
    for (const std::string& secret : _secrets)
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1))
            covered.emplace_back(at, at + secret.size());
    if (covered.empty()) return text;
    std::sort(covered.begin(), covered.end());

    std::string redacted;
    std::size_t shown = 0;  // the text before this is written out or marked
    for (std::size_t i = 0; i < covered.size();) {
        const std::size_t begin = covered[i].first;
        std::size_t end = covered[i].second;
        for (++i; i < covered.size() && covered[i].first < end; ++i) end = std::max(end, covered[i].second);
        redacted.append(text, shown, begin - shown);
        redacted += Mark;
        shown = end;
    }
    redacted.append(text, shown, std::string::npos);
    return redacted;
}

}  // namespace Lumek
