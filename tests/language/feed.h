// Feeds prototype text to the parser the way an import does: the text goes
// into the story of a text box of the stand-in host, and the real scanner
// reads it run by run into the flat scan list (formats, literal text and
// the statements' tokens, then the end-of-prototype token).
#pragma once

#include <string_view>

#include "support/units.h"

// Puts the text into the story of the box being scanned (pstate.box; a new
// text box of the current document, or of a new one, when there is none),
// empties the flat scan list and scans the whole story into it (host 6: each
// character's Windows Latin byte). Answers 0 with the nodes on pstate.head,
// or -1 after the error the scanner or the tokenizer reported.
int feed(std::u16string_view text);
// The same for text already in the build's units (host 6: bytes; one that
// has no character reads back as '?').
int feedunits(const tstr& units);
