/*
 * Quotes text as one single-quoted shell word, optionally writing each % outside the quotes as \%.
 * It parses back only words in exactly that form.
 */
#include "automation/shell_quote.h"

namespace trivanta {
namespace {

// Closes the quotes, writes the escaped character and opens them again.
std::string QuoteWith(std::string_view text, bool escape_percent) {
    // For "it's 50%" with escape_percent, the result is 'it'\''s 50'\%''. Each special character
    // ends the quoted run, appears escaped, and a new run begins.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else if (c == '%' && escape_percent) {
            quoted += "'\\%'";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

std::string ShellQuote(std::string_view text) {
    return QuoteWith(text, false);
}

std::string CronQuote(std::string_view text) {
    return QuoteWith(text, true);
}

bool TryCronUnquote(std::string_view command, std::string& text) {
    std::string result;
    std::size_t pos = 0;
    if (command.empty()) {
        return false;
    }
    while (pos < command.size()) {
        if (command[pos] == '\'') {
            const auto close = command.find('\'', pos + 1);
            const std::string_view inner = command.substr(pos + 1, close - pos - 1);
            // A quoted run must close and must hold no %, since CronQuote never leaves a % inside
            // quotes. Anything else means the command is not one of its words.
            if (close == std::string_view::npos || inner.find('%') != std::string_view::npos) {
                return false;
            }
            result += inner;
            pos = close + 1;
        } else if (command[pos] == '\\' && pos + 1 < command.size() &&
                   (command[pos + 1] == '\'' || command[pos + 1] == '%')) {
            // Outside quotes only \' and \% can appear, and each stands for its second character.
            result += command[pos + 1];
            pos += 2;
        } else {
            return false;
        }
    }
    text = std::move(result);
    return true;
}

}  // namespace trivanta
