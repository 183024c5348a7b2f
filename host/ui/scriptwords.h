/* The script engine's reading of lines: a line of a script is split into
 * words (bare words and quoted texts with their escapes), and its words are
 * read as numbers and texts. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xtapi/xttypes.h"

namespace host::ui {

/* One word of a line: a bare word, or a quoted text. */
struct word {
    bool quoted = false;
    std::string bare;         /* a bare word as written */
    std::u16string text;      /* a quoted text, decoded */
};

struct line {
    int number = 0;
    std::vector<word> words;
};

constexpr size_t kmaxwords = 256;

/* The value of a hexadecimal digit; -1 for none. */
int hexval(char c);
/* Splits the line's text into words; false with *why set when a text is
 * not closed, an escape is bad or there are too many words. */
bool splitline(std::string_view s, std::vector<word>* words, std::string* why);
/* "line N: why". */
std::string lineerror(int number, const std::string& why);
/* Whether word i is the bare word w. */
bool isbare(const line& l, size_t i, const char* w);
/* The number of word i (decimal or 0x hexadecimal, maybe negative). */
bool numberat(const line& l, size_t i, int64_t* out);
/* The number of word i as 32 bits (from INT32_MIN to UINT32_MAX). */
bool int32at(const line& l, size_t i, int32* out);
/* The text of word i when it is quoted. */
bool textat(const line& l, size_t i, std::u16string* out);
/* A text in quotes as UTF-8, for messages. */
std::string shown(std::u16string_view t);
/* The texts from word i on, up to the first bare word; *end the word after. */
std::vector<std::u16string> textsfrom(const line& l, size_t i, size_t* end);

}  // namespace host::ui
