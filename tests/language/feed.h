// Feeds prototype text to the tokenizer the way the prototype scanner does:
// unit by unit with its position, statements between the chevrons, and the
// end-of-statement and end-of-prototype tokens the scanner adds itself.
#pragma once

#include <string_view>

#include "support/units.h"

// Empties the flat scan list, then feeds the text (positions count from 0 in
// the build's units; host 6 gets each character's Windows Latin byte).
// Text outside the chevrons is skipped; an open chevron resets the
// tokenizer; a close chevron or a line break (11, 12, 13) inside a
// statement calls tokend and adds an end-of-statement token (code 0, length
// 1) at its position. At the end an end-of-prototype token (code 2, length
// 0) follows at the text's length. Answers 0 with the tokens on
// pstate.head, or -1 when the tokenizer reported an error, memory ran out
// or the text ends inside a statement (no message for that one).
int feed(std::u16string_view text);
// The same for text already in the build's units (host 6: any bytes).
int feedunits(const tstr& units);
