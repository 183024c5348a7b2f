// Tests of CompareStringW/A (strengths, lengths, Windows Latin bytes) and of
// CharLowerW/CharUpperW in their single-character and string forms.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "win/windows.h"
#include "win/winstandin.h"

namespace {

// SORT_STRINGSORT makes hyphen and apostrophe weigh like other symbols, where the Windows default,
// word sort, gives them less weight. The co-op row counts on the hyphen being compared.
constexpr DWORD kbase = NORM_IGNORECASE | NORM_IGNORENONSPACE | SORT_STRINGSORT;
constexpr DWORD kaccents = NORM_IGNORECASE | SORT_STRINGSORT;
// Nothing is ignored: letters decide first, then accents, and case only when both are equal.
constexpr DWORD kfull = SORT_STRINGSORT;
constexpr DWORD kbasecase = NORM_IGNORENONSPACE | SORT_STRINGSORT;

struct comparecase {
  const char* name;
  DWORD flags;
  std::u16string s1, s2;
  // The answer for s1 against s2. CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are 1, 2 and 3,
  // so the swapped answer is 4 minus this one: 1 becomes 3 and 2 stays 2. A failed call answers 0
  // and so matches neither check.
  int expected;
};

TEST(WinCollate, StrengthsOrderCaseAndAccents) {
  // Accents are weighed from the front: in coté against côte the second letter decides, plain o
  // before ô, and the final é no longer matters. An accent outranks case, so coté comes after Cote
  // although its c is the lower one. In the row with marks out of order, canonical ordering puts
  // the dot below before the acute, and a with dot below is U+1EA1, which makes both sides equal.
  const comparecase cases[] = {
      // Base letters only.
      {"base: case", kbase, u"Apfel", u"apfel", CSTR_EQUAL},
      {"base: accent", kbase, u"cote", u"c\u00f4te", CSTR_EQUAL},
      {"base: accents elsewhere", kbase, u"c\u00f4te", u"cot\u00e9", CSTR_EQUAL},
      {"base: case and accent", kbase, u"\u00c9T\u00c9", u"ete", CSTR_EQUAL},
      {"base: letters before case", kbase, u"a", u"B", CSTR_LESS_THAN},
      {"base: letters differ", kbase, u"abc", u"abd", CSTR_LESS_THAN},
      {"base: punctuation counts", kbase, u"coop", u"co-op", CSTR_GREATER_THAN},
      {"base: blank counts", kbase, u"ab", u"a b", CSTR_GREATER_THAN},
      {"base: prefix first", kbase, u"Apfel", u"apfelbaum", CSTR_LESS_THAN},
      // Letters and accents.
      {"accents: case", kaccents, u"Apfel", u"apfel", CSTR_EQUAL},
      {"accents: unaccented first", kaccents, u"cote", u"cot\u00e9", CSTR_LESS_THAN},
      {"accents: last accent weighs less", kaccents, u"cot\u00e9", u"c\u00f4te",
       CSTR_LESS_THAN},
      {"accents: both", kaccents, u"c\u00f4te", u"c\u00f4t\u00e9", CSTR_LESS_THAN},
      {"accents: case of accented", kaccents, u"\u00c9t\u00e9", u"\u00e9T\u00c9", CSTR_EQUAL},
      {"accents: a before B", kaccents, u"a", u"B", CSTR_LESS_THAN},
      // Case too: lower before upper.
      {"full: lower first", kfull, u"apfel", u"Apfel", CSTR_LESS_THAN},
      {"full: a before A", kfull, u"a", u"A", CSTR_LESS_THAN},
      {"full: letters before case", kfull, u"A", u"b", CSTR_LESS_THAN},
      {"full: a before B", kfull, u"a", u"B", CSTR_LESS_THAN},
      {"full: accents", kfull, u"cote", u"c\u00f4te", CSTR_LESS_THAN},
      {"full: accent before case", kfull, u"cot\u00e9", u"Cote", CSTR_GREATER_THAN},
      {"full: same", kfull, u"Apfel", u"Apfel", CSTR_EQUAL},
      {"full: decomposed accent", kfull, u"caf\u00e9", u"cafe\u0301", CSTR_EQUAL},
      {"full: marks out of canonical order", kfull, u"a\u0301\u0323", u"\u1ea1\u0301",
       CSTR_EQUAL},
      {"full: empty", kfull, u"", u"", CSTR_EQUAL},
      {"full: empty first", kfull, u"", u"a", CSTR_LESS_THAN},
      // Accents ignored, case kept.
      {"base and case: accent", kbasecase, u"cote", u"c\u00f4te", CSTR_EQUAL},
      {"base and case: case", kbasecase, u"apfel", u"Apfel", CSTR_LESS_THAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A length of -1 means the string runs to its NUL.
    EXPECT_EQ(CompareStringW(LOCALE_SYSTEM_DEFAULT, c.flags, c.s1.c_str(), -1, c.s2.c_str(), -1),
              c.expected);
    // Swapped, the answer turns round.
    EXPECT_EQ(CompareStringW(LOCALE_SYSTEM_DEFAULT, c.flags, c.s2.c_str(), -1, c.s1.c_str(), -1),
              4 - c.expected);
    // Counted lengths give the same answers as NUL-terminated strings.
    EXPECT_EQ(CompareStringW(LOCALE_SYSTEM_DEFAULT, c.flags, c.s1.data(), int(c.s1.size()),
                             c.s2.data(), int(c.s2.size())),
              c.expected);
  }
}

TEST(WinCollate, CountedLengthsStopTheStrings) {
  const char16_t* text = u"apfelbaum";
  // Five units of apfelbaum are apfel, hence equal. Six are apfelb, which is longer and sorts
  // after it. A length of 0 is a valid empty string and not an error.
  EXPECT_EQ(CompareStringW(0, kfull, text, 5, u"apfel", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(0, kfull, text, 6, u"apfel", -1), CSTR_GREATER_THAN);
  EXPECT_EQ(CompareStringW(0, kfull, text, 0, u"", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(0, kfull, text, 0, text, 1), CSTR_LESS_THAN);
  // A counted string need not be terminated.
  const char16_t unterminated[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(CompareStringW(0, kfull, unterminated, 3, u"abc", 3), CSTR_EQUAL);
  // A counted length includes NULs inside the string.
  const char16_t withnul[3] = {u'a', 0, u'b'};
  // All three units take part, so the b behind the NUL makes the first string greater. Read only
  // up to its NUL it would equal "a".
  EXPECT_EQ(CompareStringW(0, kfull, withnul, 3, u"a", 1), CSTR_GREATER_THAN);
}

TEST(WinCollate, BadArgumentsAnswerZero) {
  // Zero is the failure answer and lies outside the three CSTR results, so callers can tell it
  // from an order. Lengths of -2 and -7 are refused here and not taken as -1.
  EXPECT_EQ(CompareStringW(0, kfull, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(CompareStringW(0, kfull, u"a", -1, nullptr, -1), 0);
  EXPECT_EQ(CompareStringW(0, kfull, u"a", -2, u"a", -1), 0);
  EXPECT_EQ(CompareStringA(0, kfull, nullptr, -1, "a", -1), 0);
  EXPECT_EQ(CompareStringA(0, kfull, "a", -1, "a", -7), 0);
}

struct latincase {
  const char* name;
  DWORD flags;
  // Windows Latin bytes, NUL-terminated. A hex escape in a literal runs on over further hex
  // digits, so a new row must not put a letter from a to f or a digit straight after one.
  const char *s1, *s2;
  int expected;
};

TEST(WinCollate, WindowsLatinBytes) {
  // The same weights apply as for UTF-16: é against f is decided by the letter, so the accent does
  // not count there. Bytes from 0x80 to 0x9F show that the code page is used and not Latin-1,
  // where 0x8A would be a control character and not Š.
  const latincase cases[] = {
      {"e acute vs e, base", NORM_IGNORECASE | NORM_IGNORENONSPACE, "\xE9", "e", CSTR_EQUAL},
      {"e acute vs e, accents", NORM_IGNORECASE, "\xE9", "e", CSTR_GREATER_THAN},
      {"e acute vs f", 0, "\xE9", "f", CSTR_LESS_THAN},
      {"case of accented letters", NORM_IGNORECASE, "\xC9T\xC9", "\xE9t\xE9", CSTR_EQUAL},
      {"accented upper after lower", 0, "\xC9T\xC9", "\xE9t\xE9", CSTR_GREATER_THAN},
      {"0x8A is S caron", NORM_IGNORECASE | NORM_IGNORENONSPACE, "\x8A", "s", CSTR_EQUAL},
      {"0x9F is Y diaeresis", NORM_IGNORECASE | NORM_IGNORENONSPACE, "\x9F", "y", CSTR_EQUAL},
      {"0x9C is oe", NORM_IGNORECASE, "\x9C", "\x8C", CSTR_EQUAL},
      {"0x80 is the euro sign", 0, "\x80", "\xA4", CSTR_GREATER_THAN},
      // Undefined bytes become the control characters of the same value,
      // which collation ignores.
      {"undefined bytes are controls", 0, "a\x81\x8D\x8F\x90\x9D", "a", CSTR_EQUAL},
      {"plain ASCII", NORM_IGNORECASE, "ABC", "abc", CSTR_EQUAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, c.flags, c.s1, -1, c.s2, -1), c.expected);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, c.flags, c.s2, -1, c.s1, -1), 4 - c.expected);
  }
  // The euro sign sorts as U+20AC does.
  EXPECT_EQ(CompareStringA(0, 0, "\x80", -1, "\xA3", -1),
            CompareStringW(0, 0, u"\u20ac", -1, u"\u00a3", -1));
  // The length counts bytes: one byte of étude is é alone.
  EXPECT_EQ(CompareStringA(0, 0, "\xE9tude", 1, "\xE9", -1), CSTR_EQUAL);
}

struct casecase {
  const char* name;
  // The unit passed in, then what CharLowerW and CharUpperW must each give for it.
  char16_t in, lower, upper;
};

// Calls either function in its single-character form: a pointer whose high bits are zero is taken
// as a character in the low word, and the mapped character comes back the same way. The check on
// the high word catches an answer with anything beyond those 16 bits.
static char16_t single(LPWSTR (*map)(LPWSTR), char16_t c) {
  auto value = reinterpret_cast<std::uintptr_t>(map(reinterpret_cast<LPWSTR>(std::uintptr_t(c))));
  EXPECT_EQ(value >> 16, 0u) << "high word of the answer";
  return char16_t(value);
}

TEST(WinCase, SingleCharacterSimpleMapping) {
  // Only mappings from one unit to one unit apply. Sharp s stays because its full upper form, SS,
  // needs two. Mapping back need not restore the input: final sigma uppers to the capital, whose
  // lower form is the ordinary sigma. The title-case digraph differs from both of its results, so
  // each direction has to change it.
  const casecase cases[] = {
      {"ASCII upper", u'A', u'a', u'A'},
      {"ASCII lower", u'z', u'z', u'Z'},
      {"digit", u'7', u'7', u'7'},
      {"E acute", u'\u00c9', u'\u00e9', u'\u00c9'},
      {"e acute", u'\u00e9', u'\u00e9', u'\u00c9'},
      {"dotted I lowers to plain i", u'\u0130', u'i', u'\u0130'},
      {"dotless i uppers to I", u'\u0131', u'\u0131', u'I'},
      {"sharp s has no simple upper", u'\u00df', u'\u00df', u'\u00df'},
      {"y diaeresis", u'\u00ff', u'\u00ff', u'\u0178'},
      {"title-case digraph", u'\u01c5', u'\u01c6', u'\u01c4'},
      {"sigma", u'\u03a3', u'\u03c3', u'\u03a3'},
      {"final sigma", u'\u03c2', u'\u03c2', u'\u03a3'},
      {"Cyrillic", u'\u0416', u'\u0436', u'\u0416'},
      {"fullwidth A", u'\uff21', u'\uff41', u'\uff21'},
      {"surrogate stays", u'\xd801', u'\xd801', u'\xd801'},
      {"CJK", u'\u4e00', u'\u4e00', u'\u4e00'},
      {"last unit", u'\xffff', u'\xffff', u'\xffff'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(single(CharLowerW, c.in), c.lower);
    EXPECT_EQ(single(CharUpperW, c.in), c.upper);
  }
  // Null has a zero high word too, so it counts as character 0, which maps to itself; no string is
  // read.
  EXPECT_EQ(CharLowerW(nullptr), nullptr);
  EXPECT_EQ(CharUpperW(nullptr), nullptr);
}

TEST(WinCase, StringMappedInPlace) {
  // A writable array and not a literal pointer, because the mapping overwrites the text.
  char16_t text[] = u"\u00c9lan \u0130stanbul STRA\u00dfE \u0131 \U00010400x";
  char16_t* answer = CharLowerW(text);
  EXPECT_EQ(answer, text);
  // Unit by unit: the surrogate pair of U+10400 stays as it is.
  EXPECT_EQ(std::u16string(text), u"\u00e9lan istanbul stra\u00dfe \u0131 \U00010400x");
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(std::u16string(text), u"\u00c9LAN ISTANBUL STRA\u00dfE I \U00010400X");

  // With no unit to map, the same pointer still comes back and the terminator stays.
  char16_t empty[] = u"";
  EXPECT_EQ(CharUpperW(empty), empty);
  EXPECT_EQ(empty[0], 0);
  // Mapping stops at the NUL.
  char16_t two[] = {u'a', 0, u'b', 0};
  // The b behind the first NUL lies within the array but outside the string, so it must keep its
  // case.
  CharUpperW(two);
  EXPECT_EQ(two[0], u'A');
  EXPECT_EQ(two[2], u'b');
}

}  // namespace
