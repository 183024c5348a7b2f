/* Text conversions of the host application: UTF-8 files read and checked,
 * the plug-in's 8-bit Windows Latin texts as UTF-8, and texts made fit for
 * one line of output. */
#pragma once

#include <string>
#include <string_view>

namespace app {

/* The whole file's bytes; false with *why set when it cannot be read. */
bool readfile(const std::string& path, std::string* out, std::string* why);
/* UTF-16 of well-formed UTF-8; false for malformed UTF-8 (or more than the
 * host's positions can count). */
bool utf8tounits(std::string_view bytes, std::u16string* out);
/* UTF-8 of Windows Latin (code page 1252) bytes. */
std::string latintoutf8(std::string_view bytes);
/* The text fit for one line of a terminal: each line break (CR, LF or
 * CRLF) and each other control character but tab (C0, DEL, C1: a cursor
 * move or an escape sequence) replaced by a blank. */
std::string oneline(std::string_view text);

}  // namespace app
