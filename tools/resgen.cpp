// resgen: compiles the plug-in's resource data files (plugin/resources) into one
// C++ source holding each resource as bytes, the resource table and the string table.
// Usage: resgen <resources dir> <output .cpp>. The output is rewritten only when
// its content changes, so an unchanged resource set does not trigger a rebuild.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A data-file error; its text names the file and the line.
struct resfailure {
    std::string text;
};

[[noreturn]] static void fail(const fs::path& file, int line, const std::string& what)
{
    std::string t = file.string();
    if (line > 0)
        t += ":" + std::to_string(line);
    throw resfailure{t + ": " + what};
}

// One compiled resource: its four-character type, id, symbol in the output and bytes.
struct resource {
    std::string typesymbol;  // the constant of resources.h naming the type
    int32_t id = 0;
    std::string symbol;
    std::vector<unsigned char> data;
};

struct stringitem {
    uint32_t id = 0;
    std::string bytes;  // Windows Latin
};

// ---------------------------------------------------------------------------
// Reading data files

struct dataline {
    int number = 0;
    std::string text;  // without the line end
};

// The file's lines, without comment lines and empty lines.
static std::vector<dataline> readdatalines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        fail(file, 0, "cannot be read");
    std::vector<dataline> lines;
    std::string s;
    int number = 0;
    while (std::getline(in, s)) {
        ++number;
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        if (s.empty() || s[0] == '#')
            continue;
        lines.push_back({number, s});
    }
    if (in.bad())
        fail(file, number, "read error");
    return lines;
}

// Parses a decimal number in [lo, hi]; false for anything else.
static bool parsenumber(const std::string& s, long lo, long hi, long& value)
{
    if (s.empty() || s.size() > 9)
        return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi)
        return false;
    value = v;
    return true;
}

// Characters of the Windows Latin bytes 0x80..0x9F (0: the byte has none).
static const uint16_t cp1252high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Windows Latin (code page 1252) byte of a character; -1 when it has none.
static int cp1252byte(uint32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (cp1252high[i] != 0 && cp1252high[i] == c)
            return 0x80 + i;
    return -1;
}

// The character of a Windows Latin byte (the five undefined bytes: themselves).
static uint16_t cp1252char(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && cp1252high[b - 0x80] != 0)
        return cp1252high[b - 0x80];
    return b;
}

static int hexdigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Converts a text of a data file (UTF-8 with \xNN and \\ escapes) to Windows Latin.
// A NUL cannot be stored: it would end the text early.
static std::string tocp1252(const std::string& s, const fs::path& file, int line)
{
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == '\\') {
            if (i + 1 < s.size() && s[i + 1] == '\\') {
                out += '\\';
                i += 2;
                continue;
            }
            if (i + 3 < s.size() && s[i + 1] == 'x' && hexdigit(s[i + 2]) >= 0 &&
                hexdigit(s[i + 3]) >= 0) {
                int v = hexdigit(s[i + 2]) * 16 + hexdigit(s[i + 3]);
                if (v == 0)
                    fail(file, line, "\\x00 cannot stand in a text");
                out += static_cast<char>(v);
                i += 4;
                continue;
            }
            fail(file, line, "a backslash must begin \\xNN (two hex digits) or \\\\");
        }
        uint32_t c;
        int extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else fail(file, line, "not valid UTF-8");
        if (i + static_cast<size_t>(extra) >= s.size())
            fail(file, line, "not valid UTF-8");
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                fail(file, line, "not valid UTF-8");
            c = (c << 6) | (t & 0x3F);
        }
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            fail(file, line, "not valid UTF-8");
        if (c == 0)
            fail(file, line, "a NUL cannot stand in a text");
        int byte = cp1252byte(c);
        if (byte < 0) {
            char u[16];
            std::snprintf(u, sizeof u, "U+%04X", static_cast<unsigned>(c));
            fail(file, line, std::string("character ") + u +
                                 " has no Windows Latin (code page 1252) byte; use \\xNN");
        }
        out += static_cast<char>(byte);
        i += 1 + extra;
    }
    return out;
}

// Splits "N<TAB>text" into the number (within lo..hi) and the converted text.
static void parseitemline(const dataline& l, const fs::path& file, long lo, long hi,
                          long& number, std::string& bytes)
{
    size_t tab = l.text.find('\t');
    if (tab == std::string::npos)
        fail(file, l.number, "expected a number, a tab and the text");
    if (!parsenumber(l.text.substr(0, tab), lo, hi, number))
        fail(file, l.number, "item number \"" + l.text.substr(0, tab) + "\" is not within " +
                                 std::to_string(lo) + ".." + std::to_string(hi));
    bytes = tocp1252(l.text.substr(tab + 1), file, l.number);
}

// The data files <id>.txt of a resource kind's folder, in the order of their
// ids; badname is the error for a file name that is no id (1..32767).
static std::vector<std::pair<long, fs::path>> idfiles(const fs::path& sub,
                                                      const std::string& badname)
{
    std::vector<std::pair<long, fs::path>> files;
    for (const auto& e : fs::directory_iterator(sub)) {
        if (!e.is_regular_file() || e.path().extension() != ".txt")
            continue;
        long id;
        if (!parsenumber(e.path().stem().string(), 1, 32767, id))
            fail(e.path(), 0, badname);
        files.emplace_back(id, e.path());
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return files;
}

// ---------------------------------------------------------------------------
// Resource kinds: one function each, adding to the resource list.

// STRQ string lists: strq/<list id>.txt, stored as 0x03E7 (little-endian), then items
// 1..N each ended by a NUL, then one more NUL.
static void compilestrqlists(const fs::path& dir, std::vector<resource>& out)
{
    fs::path sub = dir / "strq";
    if (!fs::is_directory(sub))
        fail(sub, 0, "missing folder of string lists");
    for (const auto& [id, file] :
         idfiles(sub, "a string list's file name must be its list id (1..32767)")) {
        std::vector<dataline> lines = readdatalines(file);
        long count;
        if (lines.empty() || lines[0].text.rfind("items ", 0) != 0 ||
            !parsenumber(lines[0].text.substr(6), 1, 32767, count))
            fail(file, lines.empty() ? 0 : lines[0].number,
                 "the first line must be \"items N\" (N in 1..32767)");
        std::vector<std::string> items(static_cast<size_t>(count));
        std::vector<int> seenat(static_cast<size_t>(count), 0);
        for (size_t k = 1; k < lines.size(); ++k) {
            long n;
            std::string bytes;
            parseitemline(lines[k], file, 1, count, n, bytes);
            size_t slot = static_cast<size_t>(n - 1);
            if (seenat[slot] != 0)
                fail(file, lines[k].number,
                     "item " + std::to_string(n) + " given twice (first on line " +
                         std::to_string(seenat[slot]) + ")");
            seenat[slot] = lines[k].number;
            items[slot] = bytes;
        }
        resource r;
        r.typesymbol = "restype_strq";
        r.id = static_cast<int32_t>(id);
        r.symbol = "strq" + std::to_string(id);
        r.data = {0xE7, 0x03};
        for (const std::string& t : items) {
            r.data.insert(r.data.end(), t.begin(), t.end());
            r.data.push_back(0);
        }
        r.data.push_back(0);
        out.push_back(std::move(r));
    }
}

// Menus: menus/<menu id>.txt, one line per item: "item<TAB>text", "separator",
// "popup<TAB>text" (the text may be left out) opening a popup whose items
// follow up to "end". Stored as a Windows menu resource: the words 0 and 0,
// then per item its 16-bit flags (0x10 popup, 0x80 last of its level, 0x800
// separator), its 16-bit id unless it is a popup, and its text as UTF-16
// with a NUL, a popup's items after it. Items are numbered menu id + 1, + 2,
// ... in the order of the file; separators take id 0.
namespace {

struct menunode {
    enum { item, separator, popup } kind = item;
    std::string text;  // Windows Latin
    std::vector<menunode> items;
};

}  // namespace

constexpr uint16_t kmenupopup = 0x10, kmenuend = 0x80, kmenuseparator = 0x800;
constexpr int kmaxmenudepth = 8;

static void putword(std::vector<unsigned char>& out, uint32_t w)
{
    out.push_back(static_cast<unsigned char>(w & 0xFF));
    out.push_back(static_cast<unsigned char>(w >> 8 & 0xFF));
}

// Reads the items of one level up to "end" (or the end of the file at the top).
static void readmenulevel(const std::vector<dataline>& lines, size_t& k, const fs::path& file,
                          int depth, int openline, std::vector<menunode>& out)
{
    for (; k < lines.size(); ++k) {
        const dataline& l = lines[k];
        size_t tab = l.text.find('\t');
        std::string word = l.text.substr(0, tab);
        std::string text = tab == std::string::npos ? "" : l.text.substr(tab + 1);
        menunode n;
        if (word == "end" && tab == std::string::npos) {
            if (depth == 0)
                fail(file, l.number, "\"end\" without a popup");
            if (out.empty())
                fail(file, openline, "a popup needs at least one item");
            return;
        } else if (word == "separator" && tab == std::string::npos) {
            n.kind = menunode::separator;
        } else if (word == "item" && tab != std::string::npos) {
            n.text = tocp1252(text, file, l.number);
        } else if (word == "popup") {
            if (depth + 1 > kmaxmenudepth)
                fail(file, l.number, "popups nested too deep");
            n.kind = menunode::popup;
            n.text = tocp1252(text, file, l.number);
            ++k;
            readmenulevel(lines, k, file, depth + 1, l.number, n.items);
        } else {
            fail(file, l.number,
                 "expected \"item<TAB>text\", \"separator\", \"popup<TAB>text\" or \"end\"");
        }
        out.push_back(std::move(n));
    }
    if (depth > 0)
        fail(file, openline, "popup without its \"end\"");
}

static void writemenulevel(const std::vector<menunode>& items, int32_t menuid, int32_t& count,
                           std::vector<unsigned char>& out)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const menunode& n = items[i];
        uint32_t flags = i + 1 == items.size() ? kmenuend : 0;
        if (n.kind == menunode::popup)
            flags |= kmenupopup;
        if (n.kind == menunode::separator)
            flags |= kmenuseparator;
        putword(out, flags);
        if (n.kind == menunode::item)
            putword(out, static_cast<uint32_t>(menuid + ++count));
        else if (n.kind == menunode::separator)
            putword(out, 0);
        for (char c : n.text)
            putword(out, cp1252char(static_cast<unsigned char>(c)));
        putword(out, 0);
        if (n.kind == menunode::popup)
            writemenulevel(n.items, menuid, count, out);
    }
}

static void compilemenus(const fs::path& dir, std::vector<resource>& out)
{
    fs::path sub = dir / "menus";
    if (!fs::is_directory(sub))
        return;
    for (const auto& [id, file] :
         idfiles(sub, "a menu's file name must be its menu id (1..32767)")) {
        std::vector<dataline> lines = readdatalines(file);
        std::vector<menunode> items;
        size_t k = 0;
        readmenulevel(lines, k, file, 0, 0, items);
        if (items.empty())
            fail(file, 0, "a menu needs at least one item");
        resource r;
        r.typesymbol = "restype_menu";
        r.id = static_cast<int32_t>(id);
        r.symbol = "menu" + std::to_string(id);
        putword(r.data, 0);
        putword(r.data, 0);
        int32_t count = 0;
        writemenulevel(items, r.id, count, r.data);
        if (r.id + count > 65535)
            fail(file, 0, "item ids run past 65535");
        out.push_back(std::move(r));
    }
}

// Accelerators: accels/<table id>.txt, one line per entry:
// "char<TAB>modifiers<TAB>character", the modifiers "none" or alt, ctrl and
// shift joined by "+", the character one Windows Latin character (escapes
// as in texts). Stored as a Windows accelerator resource (resource type 9):
// per entry its 16-bit flags (0x10 Alt, 0x08 Ctrl, 0x04 Shift; 0x80 on the
// last entry), its 16-bit character, its 16-bit command and a zero word.
// Commands are numbered table id + 1, + 2, ... in the order of the file.
constexpr uint16_t kaccelshift = 0x04, kaccelctrl = 0x08, kaccelalt = 0x10, kaccelend = 0x80;

static uint16_t accelmodifiers(const std::string& s, const fs::path& file, int line)
{
    if (s == "none")
        return 0;
    uint16_t flags = 0;
    size_t from = 0;
    for (;;) {
        size_t plus = s.find('+', from);
        std::string word = s.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        uint16_t f = word == "alt" ? kaccelalt : word == "ctrl" ? kaccelctrl
                   : word == "shift" ? kaccelshift : 0;
        if (f == 0 || (flags & f) != 0)
            fail(file, line, "modifiers must be \"none\" or alt, ctrl and shift joined by \"+\", "
                             "each at most once");
        flags |= f;
        if (plus == std::string::npos)
            return flags;
        from = plus + 1;
    }
}

static void compileaccels(const fs::path& dir, std::vector<resource>& out)
{
    fs::path sub = dir / "accels";
    if (!fs::is_directory(sub))
        return;
    for (const auto& [id, file] :
         idfiles(sub, "an accelerator table's file name must be its id (1..32767)")) {
        std::vector<dataline> lines = readdatalines(file);
        if (lines.empty())
            fail(file, 0, "an accelerator table needs at least one entry");
        if (id + static_cast<long>(lines.size()) > 65535)
            fail(file, 0, "commands run past 65535");
        resource r;
        r.typesymbol = "restype_accel";
        r.id = static_cast<int32_t>(id);
        r.symbol = "accel" + std::to_string(id);
        for (size_t k = 0; k < lines.size(); ++k) {
            const dataline& l = lines[k];
            size_t tab1 = l.text.find('\t');
            size_t tab2 = tab1 == std::string::npos ? tab1 : l.text.find('\t', tab1 + 1);
            if (tab2 == std::string::npos || l.text.substr(0, tab1) != "char")
                fail(file, l.number, "expected \"char<TAB>modifiers<TAB>character\"");
            uint16_t flags = accelmodifiers(l.text.substr(tab1 + 1, tab2 - tab1 - 1), file, l.number);
            std::string key = tocp1252(l.text.substr(tab2 + 1), file, l.number);
            if (key.size() != 1)
                fail(file, l.number, "the key must be exactly one character");
            if (k + 1 == lines.size())
                flags |= kaccelend;
            putword(r.data, flags);
            putword(r.data, static_cast<unsigned char>(key[0]));
            putword(r.data, static_cast<uint32_t>(id + static_cast<long>(k) + 1));
            putword(r.data, 0);
        }
        out.push_back(std::move(r));
    }
}

// The Windows string table: strings.txt, "N<TAB>text" per entry.
static void compilestringtable(const fs::path& dir, std::vector<stringitem>& out)
{
    fs::path file = dir / "strings.txt";
    std::map<long, std::pair<std::string, int>> entries;
    for (const dataline& l : readdatalines(file)) {
        long id;
        std::string bytes;
        parseitemline(l, file, 1, 65535, id, bytes);
        auto [it, fresh] = entries.emplace(id, std::make_pair(bytes, l.number));
        if (!fresh)
            fail(file, l.number,
                 "entry " + std::to_string(id) + " given twice (first on line " +
                     std::to_string(it->second.second) + ")");
    }
    for (const auto& [id, entry] : entries)
        out.push_back({static_cast<uint32_t>(id), entry.first});
}

// ---------------------------------------------------------------------------
// Writing the source

static std::string cstringliteral(const std::string& bytes)
{
    std::string s = "\"";
    for (char ch : bytes) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b == '"' || b == '\\') {
            s += '\\';
            s += ch;
        } else if (b >= 0x20 && b < 0x7F && b != '?') {
            s += ch;
        } else {
            char o[8];  // three octal digits never run into the next character
            std::snprintf(o, sizeof o, "\\%03o", b);
            s += o;
        }
    }
    return s + "\"";
}

static std::string writesource(const std::vector<resource>& resources,
                               const std::vector<stringitem>& strings)
{
    std::ostringstream o;
    o << "// The plug-in's resources as bytes, with the resource and string tables.\n"
         "// Generated by resgen from plugin/resources; edit the data files, not this.\n\n"
         "#include \"resources/resources.h\"\n\n";
    for (const resource& r : resources) {
        o << "static const unsigned char " << r.symbol << "[" << r.data.size() << "] = {";
        for (size_t i = 0; i < r.data.size(); ++i) {
            o << (i % 16 == 0 ? "\n    " : " ");
            char h[8];
            std::snprintf(h, sizeof h, "0x%02X,", r.data[i]);
            o << h;
        }
        o << "\n};\n\n";
    }
    o << "const resentry resourcetable[] = {\n";
    for (const resource& r : resources)
        o << "    {" << r.typesymbol << ", " << r.id << ", " << r.symbol << ", "
          << r.data.size() << "},\n";
    o << "    {0, 0, nullptr, 0},\n};\n\n";
    o << "const int32_t resourcecount = " << resources.size() << ";\n\n";
    o << "const strentry stringtable[] = {\n";
    for (const stringitem& s : strings)
        o << "    {" << s.id << ", " << cstringliteral(s.bytes) << "},\n";
    o << "    {0, nullptr},\n};\n";
    return o.str();
}

// Writes the file only when its content differs, through a temporary and a rename.
static void writeifchanged(const fs::path& file, const std::string& content)
{
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == content)
                return;
        }
    }
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    fs::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out)
            fail(temp, 0, "cannot be written");
    }
    fs::rename(temp, file);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: resgen <resources dir> <output .cpp>\n");
        return 2;
    }
    try {
        fs::path dir = argv[1];
        std::vector<resource> resources;
        std::vector<stringitem> strings;
        compilestrqlists(dir, resources);
        compilemenus(dir, resources);
        compileaccels(dir, resources);
        compilestringtable(dir, strings);
        writeifchanged(argv[2], writesource(resources, strings));
    } catch (const resfailure& f) {
        std::fprintf(stderr, "resgen: %s\n", f.text.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
