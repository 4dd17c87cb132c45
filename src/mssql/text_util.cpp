/*
 * Quotes names and literals by doubling the closing character.
 */
#include "mssql/text_util.h"

namespace trivanta::mssql_text {

std::string Enclose(std::string_view text, char open, char close) {
    std::string out(1, open);
    for (char c : text) {
        out += c;
        // Only `close` is doubled, never `open`: "a]b" in brackets becomes [a]]b].
        if (c == close) {
            out += close;
        }
    }
    return out + close;
}

}  // namespace trivanta::mssql_text
