/* Inside the document files: what reading and writing share. Values of the
 * JSON text with the path they stand at, the checks that turn a JSON value
 * into a model value (or a fault naming the path), and the conversions both
 * ways: UTF-16 text, bytes as hex, four-character codes, 16.16 numbers,
 * and the box record fields that have keys of their own. */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/model/boxes.h"

namespace host::docjson {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

/* What is wrong with a document text, and where (a JSON pointer). */
struct fault {
    std::string path;
    std::string why;
};

[[noreturn]] void fail(const std::string& path, std::string why);

/* A value of the text with the path it stands at. */
struct node {
    const json& j;
    std::string path;

    /* The member or element and its path (a missing member is a fault). */
    node operator[](const char* key) const;
    node operator[](size_t i) const;
    node operator[](int i) const { return (*this)[size_t(i)]; }
    /* Whether the object has the member. */
    bool has(const char* key) const;
    /* Faults unless the value is an object with only the keys named. */
    void keys(std::initializer_list<const char*> allowed) const;
    /* Faults unless the value is an array; its size. */
    size_t array() const;
    const char* where() const { return path.empty() ? "/" : path.c_str(); }
};

/* The path of a member of the object at path (the key escaped). */
std::string memberpath(const std::string& path, std::string_view key);

/* ---- values ---- */

int64_t integer(const node& n, int64_t lo, int64_t hi);
bool boolean(const node& n);
/* A number of 16.16 fixed point, given as a JSON number (12.5 is 12.5). */
xtfixed fixed(const node& n);
/* Text: a string, or an array of UTF-16 units (for text that has units no
 * string can carry, as lone surrogates). */
std::u16string text16(const node& n);
/* Bytes: a string of UTF-8, or an array of byte values. */
std::string text8(const node& n);
/* A single character: a string of one character, or its number. */
char32_t character(const node& n, char32_t max);
/* Bytes as hex digits (two per byte); size >= 0: exactly that many bytes. */
std::vector<uint8_t> hex(const node& n, int32 size = -1);
/* A four-character code: 4 characters of 1 byte each, or a number. */
uint32 fourcc(const node& n);
/* An own-data key: 4 characters of 1 byte each, or "0x" and 8 hex digits. */
uint32 datakey(const std::string& path, const std::string& key);

/* ---- and back ---- */

ojson tojson(std::u16string_view s);
ojson tojson8(const std::string& s);
ojson fixedjson(xtfixed v);
ojson charjson(char32_t c);
std::string hexof(const std::vector<uint8_t>& bytes);
ojson fourccjson(uint32 code);
std::string datakeyof(uint32 id);

/* ---- box record fields with keys of their own ---- */

enum fieldtype { ft_u8, ft_u16, ft_i16, ft_i32, ft_fixed };
/* Which boxes a field is for (the text part and the picture part of the
 * record overlay each other). */
enum fieldfor { ff_all, ff_text, ff_picture };
struct recfield {
    const char* key;
    int32 offset;     /* in the model's (face-8) layout */
    fieldtype type;
    fieldfor kinds;
    int32 count;      /* 1, or the values of an array */
};
extern const recfield krecfields[];
extern const size_t krecfieldcount;

/* Whether the record's field applies to a box of the kind. */
bool fieldapplies(const recfield& f, int32 kind);
/* The field's value i as a number of the record. */
int64_t fieldget(const std::vector<uint8_t>& rec, const recfield& f, int32 i);
void fieldset(std::vector<uint8_t>& rec, const recfield& f, int32 i, int64_t v);

/* The record a box's description gives: "record" (whole, hex) or the new
 * record of the kind; with neither "record" nor "bounds", the default
 * bounds when given; then "bounds", "shape" and the fields of krecfields.
 * For a free shape the shape reference is left 0. */
std::vector<uint8_t> buildrecord(const node& box, int32 kind, const boxbounds* defaults);

}  // namespace host::docjson
