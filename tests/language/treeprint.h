// What the parser tests compare: a parse tree as one line of
// S-expression-like text, and the texts of the parse errors.
#pragma once

#include <string>
#include <string_view>

#include "language/tree.h"

// Forms:
//   statement list        {child child ...}
//   paragraph/char format P@pos / C@pos (a copy prints as its original)
//   literal text          'text' (control characters as \xNN)
//   identifier            name; previous:name, next:name after those words
//   constant              3 (numeric), "text" (string)
//   other token           its spelling, e.g. once
//   operator              (op operand ...), nulls inside as _, trailing ones
//                         left out; op is the operator token's spelling, a call
//                         is (call name args...), a unary minus neg
//   expression statement  (out expr)
//   ask                   (ask prompt [once] [with default])
//   if                    (if cond {then} [{else}])
//   repeat                (repeat forever {body}) (repeat for n {body})
//                         (repeat until c {body}) (repeat while c {body})
//                         (repeat with v from to {body}) (repeat with v down from to {body})
//   next, exit            (next) (next repeat) (exit) (exit repeat)
//   put                   (put[:flag+flag] value [target]), flags in the
//                         order style unstyled nonstyled quoted hidden marked into
//   set                   (set (prop name [type selector]) value)
//   fields                (fields a <> b)
//   read, open            (read) (open expr)
//   scanned nodes         picbox@pos textbox@pos table@pos anchor:name
//                         hidden@pos data@pos
// With temps, an operator that has a temporary prints its name after the
// operator: (&[temp 0] a b).
std::string treetext(const node* n, bool temps = false);

// The 8-bit form of a message written in UTF-8: the curly single quotes
// become the Windows Latin bytes 0x91 and 0x92.
std::string latin(std::string_view s);
// The [P17] message completed by the phrase (written in UTF-8).
std::string expected(std::string_view phrase);
