/* Documents on disk: a JSON text that describes a whole document of the
 * model (pages, masters, colours, fonts, style sheets, H&Js, hyperlinks,
 * boxes with their stories, pictures and tables). Loading checks the whole
 * text before it makes anything, so a bad file leaves the model as it was;
 * saving writes a temporary file beside the target and renames it over.
 * The format is described in FORMAT.md beside this file. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/model/document.h"

namespace host {

/* What a load gives: the new document, made current, or null and a
 * one-line reason ("JSON-path: what is wrong"). */
struct docload {
    document* doc = nullptr;
    std::string error;
};

/* The document the file (a Linux path) describes. */
docload load(const std::string& path);
/* The document the JSON text describes. */
docload loadtext(std::string_view text);

/* The document as JSON text; a load of it makes the same document. */
std::string savetext(const document& d);
/* Writes the document to the file (a Linux path) through a temporary file
 * beside it, renamed over it once complete: true; false with the reason
 * in *error (when given), and the file as it was before. */
bool save(const document& d, const std::string& path, std::string* error = nullptr);

/* The next `times` saves fail after the temporary file was written, as a
 * full disk would make them fail (for tests; 0 switches it off). */
void failsaves(int32_t times);
/* Switches failsaves off (called by the host's reset). */
void docfilereset();

}  // namespace host
