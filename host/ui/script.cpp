/* The script engine: a script is read into lines of words, and each line
 * runs through the handler its first word names (a table ending in a
 * sentinel). Blocks of dialog steps ("answer", "modeless") gather their
 * lines up to "end". A handler answers an empty string, or why its line
 * failed; the first failure ends the script. */
#include "host/ui/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/model/document.h"
#include "host/services/services.h"
#include "host/ui/registry.h"
#include "host/ui/scriptrun.h"
#include "host/ui/scriptwords.h"
#include "win/winstandin.h"

namespace host::ui {
namespace {

// The runner is shared by the lines of one script. It holds the reading position and the marks up
// to which alerts and dialog events have been matched, so a handler may consume the lines after
// its own, as doplan does, or move a mark for later lines.
typedef std::string (*handler)(runner& r, const line& l);

// A row pairs a command word with its handler. The search in runscript has no count to stop at and
// ends on the row whose name is null, so that row must stay last in the table.
struct command {
    const char* name;
    handler fn;
};

}  // namespace

/* ---- the host's state ---- */

/* The plug-in's own dialog of the number the script gives (from its id base). */
static bool dialogid(const line& l, size_t i, int32* id, std::string* why)
{
    int32 n = 0;
    // int32at comes first so that n is tested only after it was read. Negative numbers are refused
    // because they would name an id below the plug-in's base.
    if (!int32at(l, i, &n) || n < 0) {
        *why = "a dialog number is wanted";
        return false;
    }
    // A negative base means no ids were handed out yet, so a line that names a dialog has to come
    // after the plug-in got them. The test also keeps the subtraction below from overflowing.
    if (ownidbase() < 0) {
        *why = "the plug-in has no ids yet";
        return false;
    }
    // The sum is tested by subtraction, since ownidbase() + n could itself overflow an int32. With
    // a base of 1000 and n of 3 the id becomes 1003; the largest n accepted there is INT32_MAX -
    // 1000.
    if (n > INT32_MAX - ownidbase()) {
        *why = "no own id has the number " + l.words[i].bare;
        return false;
    }
    *id = ownidbase() + n;
    return true;
}

/* The menu entry at the path of texts (& optional); null when none. */
static const menuentry* findentry(const std::vector<menubarmenu>& bar,
                                  const std::vector<std::u16string>& path)
{
    // A path needs a menu title and at least one item. A bare title finds nothing, because the
    // result is an entry and not a menu.
    if (path.size() < 2)
        return nullptr;
    // The search goes on after a menu whose title matches but which lacks the item, so two menus
    // of the same title are both looked through. The result points into bar, so the caller must
    // keep that vector alive while it uses the entry.
    for (const menubarmenu& m : bar) {
        if (menuplain(m.title) != menuplain(path[0]))
            continue;
        const std::vector<menuentry>* items = &m.items;
        const menuentry* found = nullptr;
        // Each further text goes one level down: path[1] is sought among the menu's items, path[2]
        // among the sub-entries of what path[1] found, and so on. Of several entries with the same
        // text on a level the first is taken, and its siblings are not tried if the rest of the
        // path fails below it.
        for (size_t k = 1; k < path.size(); k++) {
            // Cleared on each level, so that a path which breaks off halfway does not return the
            // entry of the level above.
            found = nullptr;
            for (const menuentry& e : *items)
                if (!e.separator && menuplain(e.text) == menuplain(path[k])) {
                    found = &e;
                    break;
                }
            if (found == nullptr)
                break;
            items = &found->sub;
        }
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

/* Writes key = value into the section of the ini file (in the Windows
 * folder), keeping its other lines. */
static bool writeini(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = fs::path(winwindowsfolder()) / file;
    // An error here is not reported by itself; if the folder is missing afterwards, the file
    // cannot be opened for writing and the stream's state at the end tells it.
    fs::create_directories(path.parent_path(), ec);
    std::vector<std::string> lines;
    {
        // The block closes the input before the same path is opened again for writing. A file that
        // does not exist yet gives no lines, and the code below then builds it from nothing.
        std::ifstream in(path);
        for (std::string s; std::getline(in, s);) {
            // Lines are kept without their carriage return because the writing loop adds "\r\n" to
            // each of them; otherwise a file would gain one more on every rewrite.
            if (!s.empty() && s.back() == '\r')
                s.pop_back();
            lines.push_back(s);
        }
    }
    // Section and key names match without regard to case. The casts to unsigned char are needed
    // because tolower is undefined for negative values other than EOF, which a plain char above
    // 0x7F may be.
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    auto trimmed = [](std::string_view s) {
        size_t b = s.find_first_not_of(" \t\r");
        size_t e = s.find_last_not_of(" \t\r");
        return b == std::string_view::npos ? std::string_view() : s.substr(b, e - b + 1);
    };
    // insertat is where a new key line would go. It is kept up to date while the section is
    // scanned and is used only if the key was not found.
    size_t insertat = lines.size();
    bool insection = false, found = false, hassection = false;
    for (size_t i = 0; i < lines.size() && !found; i++) {
        std::string_view t = trimmed(lines[i]);
        if (!t.empty() && t.front() == '[') {
            // The next header ends the section, so only the first section of that name is
            // searched, and a missing key is added there rather than in a later one.
            if (insection)
                break;
            // For "[Main]" the substring drops the first and the last character and leaves "Main".
            // A lone "[" fails the test of the last character first, so the length t.size() - 2 is
            // not worked out for a text of size 1.
            insection = t.back() == ']' && same(trimmed(t.substr(1, t.size() - 2)), section);
            if (insection) {
                hassection = true;
                insertat = i + 1;
            }
            continue;
        }
        size_t eq = t.find('=');
        // The name is what stands before the first '=', trimmed, so "Key = 1" matches key "key".
        // The whole line is replaced, which also gives it the spelling of the key passed in.
        if (insection && eq != std::string_view::npos && same(trimmed(t.substr(0, eq)), key)) {
            lines[i] = key + "=" + value;
            found = true;
        } else if (insection && !t.empty()) {
            // Blank lines do not move the place. For "[a]", "x=1", "" and "[b]" a new key of
            // section a goes to index 2, right after "x=1", and the blank line still parts the two
            // sections.
            insertat = i + 1;
        }
    }
    if (!found) {
        // Without the section its header goes to the end of the file and the key after it. For an
        // empty file that gives lines[0] the header and insertat 1.
        if (!hassection) {
            lines.push_back("[" + section + "]");
            insertat = lines.size();
        }
        lines.insert(lines.begin() + std::ptrdiff_t(insertat), key + "=" + value);
    }
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& s : lines)
        out << s << "\r\n";
    return bool(out);
}

/* Event numbers of the face by the names xtevents gives them. */
static bool eventnumber(int face, const std::string& name, int32* out)
{
    // One row per event name, with a number for each of the two numberings. The row with a null
    // name ends the search.
    struct eventname {
        const char* name;
        int32 tall, six;      /* faces 8 and 7, face 6 */
    };
    static const eventname names[] = {
        {"shutdown", xtevents<8>::shutdown, xtevents<6>::shutdown},
        {"disposemenus", xtevents<8>::disposemenus, xtevents<6>::disposemenus},
        {"installmenus", xtevents<8>::installmenus, xtevents<6>::installmenus},
        {"adjustmenus", xtevents<8>::adjustmenus, xtevents<6>::adjustmenus},
        {"command", xtevents<8>::command, xtevents<6>::command},
        {"convertowndata", xtevents<8>::convertowndata, xtevents<6>::convertowndata},
        {"owndatafirst", xtevents<8>::owndatafirst, xtevents<6>::owndatafirst},
        {"owndatalast", xtevents<8>::owndatalast, xtevents<6>::owndatalast},
        {"hostnote1", xtevents<8>::hostnote1, xtevents<6>::hostnote1},
        {"hostnote2", xtevents<8>::hostnote2, xtevents<6>::hostnote2},
        {"noop", xtevents<8>::noop, xtevents<6>::noop},
        {nullptr, 0, 0},
    };
    for (const eventname* e = names; e->name; e++) {
        // An unknown name leaves *out as it was and answers false, so callers set their variable
        // first. Callers that pass a fixed name from this table may ignore the answer.
        if (name == e->name) {
            *out = face == 6 ? e->six : e->tall;
            return true;
        }
    }
    return false;
}

/* Bytes written as pairs of hexadecimal digits, blanks between allowed. */
static bool hexbytes(std::u16string_view t, std::vector<uint8_t>* out)
{
    // high holds the first digit of a pair until its second one comes; -1 means that a new pair
    // begins.
    int high = -1;
    for (char16_t c : t) {
        if (c == u' ')
            continue;
        // Characters from 0x80 up are refused before the cast, since cutting them to a char could
        // make a digit of them: U+0141 would become 0x41, the letter A.
        int v = c < 0x80 ? hexval(char(c)) : -1;
        if (v < 0)
            return false;
        if (high < 0) {
            high = v;
        } else {
            // For "0a ff" the first pair gives 0 << 4 | 10, which is 10, and the second 15 << 4 |
            // 15, which is 255. A blank does not end a pair, so "0 a" is the same byte as "0a".
            out->push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    // A digit left without its partner makes the text invalid. Empty text is valid and gives no
    // bytes. On failure *out may already hold the pairs read so far, so it is not to be used then.
    return high < 0;
}

// Writes bytes in the form hexbytes reads, so an error message shows them as a script would spell
// them: 10 and 255 become "0a ff".
static std::string hexof(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i)
            s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

/* ---- dialog steps ---- */

/* step -> set ITEM "text" | set ITEM N | choose ITEM N | click ITEM | ok | cancel
 *       | wait N | expect ITEM "text" | expect ITEM value N | expect ITEM enabled|disabled */
static bool readstep(const line& l, size_t i, dialogstep* s, std::string* why)
{
    *s = dialogstep{dialogstep::ok, 0, {}, 0};
    // The two helpers check one part each and leave the reason in *why. They are joined with && so
    // that the first part that fails gives the message.
    auto item = [&](size_t k) {
        if (!int32at(l, k, &s->item) || s->item < 0) {
            *why = "an item number is wanted";
            return false;
        }
        return true;
    };
    // n is the number of words the whole line must have, counted from its start and not from the
    // step. For "dialog 3 click 2" the step begins at i = 2, and ends(i + 2) wants 4 words.
    auto ends = [&](size_t n) {
        if (l.words.size() != n) {
            *why = "unexpected words after the step";
            return false;
        }
        return true;
    };
    if (isbare(l, i, "ok") || isbare(l, i, "cancel")) {
        s->what = isbare(l, i, "ok") ? dialogstep::ok : dialogstep::cancel;
        return ends(i + 1);
    }
    if (isbare(l, i, "click")) {
        s->what = dialogstep::click;
        return item(i + 1) && ends(i + 2);
    }
    if (isbare(l, i, "wait")) {
        s->what = dialogstep::wait;
        // A count of 0 is accepted; only negative ones are refused.
        if (!int32at(l, i + 1, &s->value) || s->value < 0) {
            *why = "wait needs a count";
            return false;
        }
        return ends(i + 2);
    }
    if (isbare(l, i, "set") || isbare(l, i, "choose")) {
        s->what = isbare(l, i, "set") ? dialogstep::set : dialogstep::choose;
        if (!item(i + 1))
            return false;
        // The text is tried before the number, and only for set. A text after choose falls through
        // to the number test and fails there with choose's own message.
        if (s->what == dialogstep::set && textat(l, i + 2, &s->text))
            return ends(i + 3);
        if (!int32at(l, i + 2, &s->value)) {
            *why = s->what == dialogstep::set ? "set needs a text or a number"
                                               : "choose needs a number";
            return false;
        }
        return ends(i + 3);
    }
    if (isbare(l, i, "expect")) {
        if (!item(i + 1))
            return false;
        // Three kinds of check share the word expect: a text directly after the item is
        // expecttext, while the words value, enabled and disabled choose the other two.
        if (textat(l, i + 2, &s->text)) {
            s->what = dialogstep::expecttext;
            return ends(i + 3);
        }
        if (isbare(l, i + 2, "value")) {
            s->what = dialogstep::expectvalue;
            if (!int32at(l, i + 3, &s->value)) {
                *why = "value needs a number";
                return false;
            }
            return ends(i + 4);
        }
        if (isbare(l, i + 2, "enabled") || isbare(l, i + 2, "disabled")) {
            s->what = dialogstep::expectstate;
            // The wanted state travels in value as 1 for enabled and 0 for disabled.
            s->value = isbare(l, i + 2, "enabled");
            return ends(i + 3);
        }
        *why = "expect needs a text, value N, enabled or disabled";
        return false;
    }
    *why = "not a dialog step";
    return false;
}

/* The first problem the dialogs met while the line ran; empty when none. */
static std::string dialogproblem()
{
    // One line reports one reason, so only the first of the problems taken here is passed on and
    // the rest are dropped.
    std::vector<std::string> p = takedialogproblems();
    return p.empty() ? std::string() : p.front();
}

/* ---- commands ---- */

static std::string needwords(const line& l, size_t n, const char* form)
{
    // Counts the command word too, so a command without arguments passes n = 1. The form is the
    // text shown to the script's writer when the count is wrong.
    return l.words.size() == n ? std::string() : std::string("expected: ") + form;
}

/* The plug-in's export, called through a stand-in that keeps its answer. */
static activatefn exported = nullptr;
// activate() answers only yes or no. This keeps the number the plug-in gave, so that doactivate
// can tell a refusal from another failure.
static uint32 exportanswer = 0;

// The signature has no room for a context, so the real export is reached through the static above
// it, which must be set before this is handed to activate().
static uint32 callexport(void* record)
{
    exportanswer = exported(record);
    return exportanswer;
}

/* activate | activate refused */
static std::string doactivate(runner& r, const line& l)
{
    // The optional word changes what counts as success: with it the line passes only if the
    // plug-in turns the host down, in the proper way, and leaves nothing behind.
    bool refused = isbare(l, 1, "refused");
    if (l.words.size() != (refused ? 2u : 1u))
        return "expected: activate [refused]";
    if (r.setup->activate == nullptr)
        return "no plug-in to activate";
    exported = r.setup->activate;
    // Reset on each activate line, so that an answer kept from an earlier one is not taken for
    // this one if the export is not called at all.
    exportanswer = 0;
    bool ok = activate(r.setup->face, callexport);
    if (refused) {
        if (ok)
            return "the plug-in was accepted";
        // A failed activation is not enough. The plug-in must have answered exactly
        // xtanswerrefused, and any other number is shown beside the wanted one.
        if (exportanswer != xtanswerrefused)
            return "the plug-in answered " + std::to_string(exportanswer) + ", not " +
                   std::to_string(xtanswerrefused);
        // After a refusal no face may be active and the menu bar and both registration lists must
        // be empty. A plug-in that registers first and refuses afterwards is caught here if the
        // host still holds any of it.
        if (activeface() != 0 || !menubar().empty() || !registeredevents().empty() ||
            !registereddialogs().empty())
            return "a refused plug-in left something registered";
        return {};
    }
    return ok ? std::string() : "the plug-in refused or failed to activate";
}

/* refuse on|off: whether the host refuses plug-ins at acceptance */
static std::string dorefuse(runner&, const line& l)
{
    if (l.words.size() != 2 || !(isbare(l, 1, "on") || isbare(l, 1, "off")))
        return "expected: refuse on|off";
    setrefuse(isbare(l, 1, "on"));
    return {};
}

/* hostmode N */
static std::string dohostmode(runner&, const line& l)
{
    int32 n = 0;
    if (l.words.size() != 2 || !int32at(l, 1, &n))
        return "expected: hostmode N";
    sethostmode(n);
    return {};
}

/* owndata story|box ID "hex" */
static std::string doowndata(runner&, const line& l)
{
    int32 id = 0;
    std::u16string hex;
    std::vector<uint8_t> bytes;
    bool story = isbare(l, 1, "story");
    // The words are checked before any of them is used. The id may be negative in the script; it
    // is stored as uint32, so -1 becomes 0xFFFFFFFF.
    if (l.words.size() != 4 || !(story || isbare(l, 1, "box")) || !int32at(l, 2, &id) ||
        !textat(l, 3, &hex))
        return "expected: owndata story|box ID \"hex bytes\"";
    if (!hexbytes(hex, &bytes))
        return "bytes are pairs of hexadecimal digits";
    box* b = curbox();
    if (b == nullptr)
        return "no current box";
    // The current box holds both sets of data: holders[0] takes the story's and holders[1] the
    // box's own.
    setholderdata(b->holders[story ? 0 : 1], uint32(id), std::move(bytes));
    return {};
}

/* quit */
static std::string doquit(runner&, const line& l)
{
    std::string e = needwords(l, 1, "quit");
    if (e.empty())
        quit();
    return e;
}

/* document */
static std::string dodocument(runner&, const line& l)
{
    std::string e = needwords(l, 1, "document");
    if (e.empty())
        newdocument();
    return e;
}

// Lets a script put down a box without a document line first: the current document is used if
// there is one, else a new one is made. Commands that merely change a document, such as masters,
// report its absence instead.
static host::document& curdocormake()
{
    host::document* d = curdocument();
    return d ? *d : newdocument();
}

/* textbox "text" */
static std::string dotextbox(runner&, const line& l)
{
    std::u16string t;
    if (l.words.size() != 2 || !textat(l, 1, &t))
        return "expected: textbox \"text\"";
    addtextbox(curdocormake(), t);
    return {};
}

/* picturebox */
static std::string dopicturebox(runner&, const line& l)
{
    std::string e = needwords(l, 1, "picturebox");
    if (e.empty())
        addbox(curdocormake(), boxkind_picture);
    return e;
}

/* select START END */
static std::string doselect(runner&, const line& l)
{
    int32 a = 0, b = 0;
    if (l.words.size() != 3 || !int32at(l, 1, &a) || !int32at(l, 2, &b))
        return "expected: select START END";
    box* bx = curbox();
    // Both a missing box and a box without a story end in the same message. The positions go on to
    // select() as they were written; their range is not checked in this handler.
    story* s = bx ? boxstory(bx->ref) : nullptr;
    if (s == nullptr)
        return "no current text box";
    s->select(a, b);
    return {};
}

/* masters on|off */
static std::string domasters(runner&, const line& l)
{
    if (l.words.size() != 2 || !(isbare(l, 1, "on") || isbare(l, 1, "off")))
        return "expected: masters on|off";
    host::document* d = curdocument();
    if (d == nullptr)
        return "no current document";
    d->showmasters = isbare(l, 1, "on");
    return {};
}

/* ini "file" "section" "key" "value" */
static std::string doini(runner&, const line& l)
{
    std::u16string f, s, k, v;
    if (l.words.size() != 5 || !textat(l, 1, &f) || !textat(l, 2, &s) || !textat(l, 3, &k) ||
        !textat(l, 4, &v))
        return "expected: ini \"file\" \"section\" \"key\" \"value\"";
    // The name is later joined to the Windows folder with the path operator /, which replaces the
    // folder when the right side is absolute. Separators, colons, "." and ".." are therefore
    // refused, so that "..\\x.ini" or "C:\\x.ini" does not lead out of the folder.
    bool bare = !f.empty() && f != u"." && f != u".." &&
                std::none_of(f.begin(), f.end(), [](char16_t c) {
                    return c < 0x20 || c == u'/' || c == u'\\' || c == u':';
                });
    if (!bare)
        return "the ini file is a bare file name";
    auto oneline = [](const std::u16string& t) {
        return std::none_of(t.begin(), t.end(), [](char16_t c) { return c < 0x20; });
    };
    // Line breaks would split the entry into several lines, a ']' would end the section name
    // early, and a '=' in the key would move the split: key "a=b" with value "c" reads back as key
    // "a" with value "b=c". A value may hold '=', since only the first one parts the line.
    if (!oneline(s) || !oneline(k) || !oneline(v) || s.find(u']') != std::u16string::npos ||
        k.find(u'=') != std::u16string::npos || k.empty())
        return "a section, key or value that no ini line can hold";
    if (!writeini(winutf16toutf8(f), winutf16toutf8(s), winutf16toutf8(k), winutf16toutf8(v)))
        return "the ini file could not be written";
    return {};
}

/* clipboard "text" | clipboard empty */
static std::string doclipboard(runner&, const line& l)
{
    std::u16string t;
    bool empty = isbare(l, 1, "empty");
    if (l.words.size() != 2 || (!empty && !textat(l, 1, &t)))
        return "expected: clipboard \"text\" | clipboard empty";
    // A null pointer stands for the empty clipboard, which differs from a clipboard that holds a
    // text of no characters.
    return setclipboardtext(empty ? nullptr : &t) ? std::string() : "the clipboard is busy";
}

/* clock step N | clock advance N | clock real */
static std::string doclock(runner&, const line& l)
{
    int32 n = 0;
    // This form has two words and no number, so it is handled before the test that wants three
    // words.
    if (l.words.size() == 2 && isbare(l, 1, "real")) {
        setclock(false);
        return {};
    }
    if (l.words.size() != 3 || !int32at(l, 2, &n) || n < 0 ||
        !(isbare(l, 1, "step") || isbare(l, 1, "advance")))
        return "expected: clock step N | clock advance N | clock real";
    /* A clock that stands still would keep the plug-in's timed waits from ending. */
    if (isbare(l, 1, "step") && n == 0)
        return "the clock's step is at least 1";
    // step switches the clock to virtual with that step. advance only moves the clock on and
    // leaves the mode alone; 0 is allowed there.
    if (isbare(l, 1, "step"))
        setclock(true, uint32(n));
    else
        advanceclock(uint32(n));
    return {};
}

/* menu "title" "item" ... */
static std::string domenu(runner&, const line& l)
{
    size_t end = 0;
    // textsfrom gathers the texts from word 1 on and sets end to the word after the last of them.
    // If that is not the end of the line, something other than a text followed, and the line is
    // refused.
    std::vector<std::u16string> path = textsfrom(l, 1, &end);
    if (path.size() < 2 || end != l.words.size())
        return "expected: menu \"title\" \"item\" ...";
    std::string why = choosemenu(path);
    if (!why.empty())
        return "menu: " + why;
    // Hands out the messages that wait after the choice, so that the next line of the script meets
    // their effects.
    pump();
    return {};
}

/* hold [shift|ctrl|alt ...] */
static std::string dohold(runner&, const line& l)
{
    // The keys are gathered first and set at the end, so an unknown word leaves the keys held
    // before as they were.
    std::vector<int> keys;
    for (size_t i = 1; i < l.words.size(); i++) {
        if (isbare(l, i, "shift"))
            keys.push_back(VK_SHIFT);
        else if (isbare(l, i, "ctrl"))
            keys.push_back(VK_CONTROL);
        else if (isbare(l, i, "alt"))
            keys.push_back(VK_MENU);
        else
            return "expected: hold [shift] [ctrl] [alt]";
    }
    // holdkeys releases everything before it sets the new keys, so a line replaces the held set
    // and does not add to it; hold alone lets all keys go. Alt held here makes a later press send
    // the WM_SYSKEYDOWN and WM_SYSKEYUP messages.
    holdkeys(keys);
    return {};
}

/* The virtual key of a character on a US keyboard; 0 for none. */
static int keyof(char16_t c)
{
    // The virtual keys of letters are the codes of the capitals, so 'a' gives 97 - 97 + 65 = 65,
    // the same key as 'A'. Whether Shift is needed is not told: presskey is given the character
    // apart from the key, and a script that wants Shift down has to hold it.
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 'A';
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
        return c;
    // Each text lists characters that share a key, such as ';' and ':'. The shifted digits stand
    // alone, since the digits themselves were answered above.
    static const struct {
        const char16_t* chars;
        int vk;
    } oem[] = {
        {u";:", 0xBA}, {u"=+", 0xBB}, {u",<", 0xBC}, {u"-_", 0xBD}, {u".>", 0xBE},
        {u"/?", 0xBF}, {u"`~", 0xC0}, {u"[{", 0xDB}, {u"\\|", 0xDC}, {u"]}", 0xDD},
        {u"'\"", 0xDE}, {u"!", '1'}, {u"@", '2'}, {u"#", '3'}, {u"$", '4'},
        {u"%", '5'}, {u"^", '6'}, {u"&", '7'}, {u"*", '8'}, {u"(", '9'}, {u")", '0'},
    };
    for (const auto& k : oem)
        if (std::u16string_view(k.chars).find(c) != std::u16string_view::npos)
            return k.vk;
    return 0;
}

/* press "c" | press vk N ["c"]: the host adjusts its menus first, as it
 * does before it takes a key that may be a shortcut */
static std::string dopress(runner&, const line& l)
{
    // Runs before the words are looked at, so the menus are adjusted even when the line turns out
    // to be malformed.
    adjustmenus();
    std::u16string t;
    if (isbare(l, 1, "vk")) {
        int32 vk = 0;
        // Accepts the key numbers 1 to 254. The character is optional, but if present it must be a
        // single UTF-16 unit, so one that needs a surrogate pair is refused.
        if (!int32at(l, 2, &vk) || vk <= 0 || vk > 0xFE || l.words.size() > 4 ||
            (l.words.size() == 4 && (!textat(l, 3, &t) || t.size() != 1)))
            return "expected: press vk N [\"c\"]";
        // Without a character 0 is passed, and presskey then sets no character for the key, as
        // fits keys like the arrows.
        presskey(vk, t.empty() ? u'\0' : t[0]);
        return {};
    }
    if (l.words.size() != 2 || !textat(l, 1, &t) || t.size() != 1)
        return "expected: press \"c\" (one character)";
    int vk = keyof(t[0]);
    // Characters outside the US layout, such as é, have no key here. The message points to the vk
    // form, where the script names the key itself.
    if (vk == 0)
        return "no key types " + shown(t) + "; use press vk N \"c\"";
    presskey(vk, t[0]);
    return {};
}

/* event NAME */
static std::string doevent(runner& r, const line& l)
{
    int32 event = 0;
    if (l.words.size() != 2 || l.words[1].quoted ||
        !eventnumber(r.setup->face, l.words[1].bare, &event))
        return "expected: event NAME (a host event's name)";
    // The handler gets 64 zero bytes whatever the event is, and what it writes there is dropped.
    // The line tests only that a handler took the event; query and convert are the commands that
    // look at a result.
    uint8_t record[64] = {};
    return sendevent(event, record) ? std::string() : "the plug-in has no handler for the event";
}

/* query N CODE answers A */
static std::string doquery(runner& r, const line& l)
{
    int32 n = 0, code = 0, want = 0, first = 0, last = 0;
    if (l.words.size() != 5 || !int32at(l, 1, &n) || !int32at(l, 2, &code) ||
        !isbare(l, 3, "answers") || !int32at(l, 4, &want))
        return "expected: query N CODE answers A";
    // The answers of eventnumber are ignored because both names are in its table, so first and
    // last are set.
    eventnumber(r.setup->face, "owndatafirst", &first);
    eventnumber(r.setup->face, "owndatalast", &last);
    // The script counts questions from 0 within the range of the plug-in's face, so the same
    // script line serves each numbering. If the range ran from 100 to 103, n could be 0 to 3, and
    // 2 would send event 102.
    if (n < 0 || n > last - first)
        return "the question is one of 0 to " + std::to_string(last - first);
    xtowndataquery q = {first + n, int16(-1), uint32(code)};
    // The answer comes back inside q, so it is worth reading only after sendevent has said that a
    // handler took the event.
    if (!sendevent(first + n, &q))
        return "the plug-in has no handler for event " + std::to_string(first + n);
    if (q.answer != want)
        return "event " + std::to_string(first + n) + " answered " + std::to_string(q.answer) +
               ", expected " + std::to_string(want);
    return {};
}

/* convert ID "bytes" gives "bytes" */
static std::string doconvert(runner& r, const line& l)
{
    int32 id = 0, event = 0;
    std::u16string from, to;
    std::vector<uint8_t> data, want;
    if (l.words.size() != 5 || !int32at(l, 1, &id) || !textat(l, 2, &from) ||
        !isbare(l, 3, "gives") || !textat(l, 4, &to))
        return "expected: convert ID \"hex bytes\" gives \"hex bytes\"";
    if (!hexbytes(from, &data) || !hexbytes(to, &want))
        return "bytes are pairs of hexadecimal digits";
    eventnumber(r.setup->face, "convertowndata", &event);
    // The record points at the bytes of data, so the handler converts them in place. data must
    // neither grow nor go away until sendevent returns. With no bytes the pointer may be null and
    // the size is 0.
    xtowndataevent e = {uint32(id), data.data(), int32(data.size())};
    if (!sendevent(event, &e))
        return "the plug-in has no handler for event " + std::to_string(event);
    // The handler cannot change the length of the vector, so a wanted text with another number of
    // bytes than the first one does not match.
    if (data != want)
        return "the data became " + hexof(data) + ", expected " + hexof(want);
    return {};
}

/* answer N | modeless N, then steps up to end */
static std::string doplan(runner& r, const line& l)
{
    bool modal = isbare(l, 0, "answer");
    int32 id = 0;
    std::string why;
    // With a wrong count of words dialogid is not called and why stays empty, which selects the
    // usage text. Otherwise why holds dialogid's own reason.
    if (l.words.size() != 2 || !dialogid(l, 1, &id, &why))
        return why.empty() ? std::string(modal ? "expected: answer N" : "expected: modeless N")
                           : why;
    std::vector<dialogstep> steps;
    while (true) {
        if (r.at >= r.lines.size())
            return "the steps have no end";
        // Reading a step moves the runner on, so runscript goes on after the end line and does not
        // take the steps for commands. Reaching the last line without an end is an error reported
        // at the line that opened the block.
        const line& s = r.lines[r.at++];
        if (s.words.empty())
            continue;
        if (isbare(s, 0, "end")) {
            // Errors inside the block carry the number of the step's line. runscript sees that
            // they already begin with a line number and does not put the number of the opening
            // line before them.
            if (s.words.size() != 1)
                return lineerror(s.number, "expected: end");
            break;
        }
        dialogstep step;
        if (!readstep(s, 0, &step, &why))
            return lineerror(s.number, why);
        if (step.what == dialogstep::wait && modal)
            return lineerror(s.number, "a modal dialog's answer does not wait");
        steps.push_back(std::move(step));
    }
    // Nothing is planned until the whole block was read without an error. This line only lays the
    // steps down for the dialog.
    if (modal)
        planmodal(id, std::move(steps));
    else
        planmodeless(id, std::move(steps));
    return {};
}

/* dialog N STEP */
static std::string dodialog(runner&, const line& l)
{
    int32 id = 0;
    std::string why;
    if (!dialogid(l, 1, &id, &why))
        return why;
    dialogstep step;
    // The step begins at word 2, after the command and the dialog's number; in a block it begins
    // at word 0.
    if (!readstep(l, 2, &step, &why))
        return why;
    std::vector<dialogstate> open = dialogs();
    // Searched from the back, because the last dialog in the list is the front one. Modal dialogs
    // are passed over.
    auto front = std::find_if(open.rbegin(), open.rend(),
                              [](const dialogstate& d) { return !d.modal; });
    // modelessstep is given only the step and no dialog, so this test makes sure that the front
    // modeless dialog is the one the script names.
    if (front == open.rend() || front->id != id)
        return "dialog " + l.words[1].bare + " is not the front modeless dialog";
    // A step that fails leaves its reason among the dialog problems; the general text is used when
    // there is none.
    if (!modelessstep(step)) {
        std::string p = dialogproblem();
        return p.empty() ? "the step could not be taken" : p;
    }
    return {};
}

/* ---- expectations ---- */

static std::string expectalert(runner& r, const line& l)
{
    const std::vector<winalert>& alerts = winalerts();
    // This word order comes from doexpect, which turns "expect no alert" into "expect alert no"
    // before it calls here.
    if (isbare(l, 2, "no")) {
        if (l.words.size() != 3)
            return "expected: expect no alert";
        // Only alerts past the mark count. Those already matched by an expect alert line, or
        // raised before the script began, do not make this fail.
        if (alerts.size() > r.alertsseen)
            return "an alert: " + shown(host::latinctext(alerts[r.alertsseen].text.c_str(),
                                                        alerts[r.alertsseen].text.size()));
        return {};
    }
    bool contains = isbare(l, 2, "contains");
    std::u16string want;
    if (l.words.size() != (contains ? 4u : 3u) || !textat(l, contains ? 3 : 2, &want))
        return "expected: expect alert [contains] \"text\"";
    if (alerts.size() <= r.alertsseen)
        return "no alert came; expected " + shown(want);
    // Each expectation uses up one alert, in the order they came. If 3 alerts existed when the
    // script began, the first line looks at index 3 and the next at index 4. Two alerts in a row
    // therefore need two lines.
    const winalert& a = alerts[r.alertsseen++];
    std::u16string got = host::latinctext(a.text.c_str(), a.text.size());
    bool ok = contains ? got.find(want) != std::u16string::npos : got == want;
    return ok ? std::string() : "the alert was " + shown(got) + ", expected " + shown(want);
}

// Looks through the whole log and moves no mark, unlike the alerts: a text shown at an earlier
// time still counts, and the same entry can satisfy several lines.
static std::string expectstatus(const line& l)
{
    std::u16string want;
    if (l.words.size() != 3 || !textat(l, 2, &want))
        return "expected: expect status \"text\"";
    for (const showntext& s : shownlog())
        if (s.text == want)
            return {};
    return "no dialog showed " + shown(want);
}

// Of several open dialogs with the same id the front one, last in the list, is taken. The result
// points into open, so the caller keeps that vector while it uses it.
static const dialogstate* opendialogof(const std::vector<dialogstate>& open, int32 id)
{
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

/* expect dialog N open | not open | opened|refused|accepted|cancelled|closed|unanswered
 *      | expect dialog N item I "text" | value V | enabled | disabled */
static std::string expectdialog(runner& r, const line& l)
{
    int32 id = 0;
    std::string why;
    if (!dialogid(l, 2, &id, &why))
        return why;
    std::vector<dialogstate> open = dialogs();
    const dialogstate* d = opendialogof(open, id);
    std::string name = "dialog " + l.words[2].bare;
    // The states open and not open look at the dialogs as they are now. The event words further
    // down look at the log, where a dialog that has since gone is still found.
    if (isbare(l, 3, "open") && l.words.size() == 4)
        return d ? std::string() : name + " is not open";
    if (isbare(l, 3, "not") && isbare(l, 4, "open") && l.words.size() == 5)
        return d ? name + " is open" : std::string();
    if (isbare(l, 3, "item")) {
        int32 n = 0, v = 0;
        std::u16string t;
        // The form is checked before the dialog, so a malformed line is reported as such even when
        // the dialog is not open.
        if (!int32at(l, 4, &n) || l.words.size() < 6)
            return "expected: expect dialog N item I \"text\" | value V | enabled | disabled";
        if (d == nullptr)
            return name + " is not open";
        auto it = std::find_if(d->items.begin(), d->items.end(),
                               [n](const dialogitem& i) { return i.number == n; });
        if (it == d->items.end())
            return name + " has no item " + std::to_string(n);
        // The text form is tried first, then value, then the state. A line that fits none of the
        // three falls through to the usage text.
        if (textat(l, 5, &t) && l.words.size() == 6)
            return it->text == t ? std::string()
                                 : "the item shows " + shown(it->text) + ", expected " + shown(t);
        if (isbare(l, 5, "value") && int32at(l, 6, &v) && l.words.size() == 7)
            return it->value == v ? std::string()
                                  : "the item's value is " + std::to_string(it->value);
        if ((isbare(l, 5, "enabled") || isbare(l, 5, "disabled")) && l.words.size() == 6)
            return it->enabled == isbare(l, 5, "enabled")
                       ? std::string()
                       : std::string("the item is ") + (it->enabled ? "enabled" : "disabled");
        return "expected: expect dialog N item I \"text\" | value V | enabled | disabled";
    }
    static const char* const events[] = {"opened", "refused", "accepted", "cancelled",
                                         "closed", "unanswered", nullptr};
    for (const char* const* e = events; *e; e++) {
        if (!isbare(l, 3, *e))
            continue;
        if (l.words.size() != 4)
            break;
        const std::vector<dialogevent>& log = dialoglog();
        // One mark serves all dialogs, and a match moves it past the entry found. If the log holds
        // "1 opened" and then "2 opened", expecting 2 first steps over the entry of 1, and
        // expecting 1 afterwards fails. A script therefore asks for events in the order they
        // happened. A failed search leaves the mark alone.
        for (size_t i = r.dialogseen; i < log.size(); i++) {
            if (log[i].id == id && log[i].what == *e) {
                r.dialogseen = i + 1;
                return {};
            }
        }
        return name + " was not " + *e;
    }
    return "expected: expect dialog N open | not open | opened | refused | accepted | cancelled "
           "| closed | unanswered | item ...";
}

// Without contains the whole story must equal the text; with it the text may stand anywhere in the
// story. The story is that of the current box.
static std::string expectstory(const line& l)
{
    bool contains = isbare(l, 2, "contains");
    std::u16string want;
    if (l.words.size() != (contains ? 4u : 3u) || !textat(l, contains ? 3 : 2, &want))
        return "expected: expect story [contains] \"text\"";
    box* b = curbox();
    story* s = b ? boxstory(b->ref) : nullptr;
    if (s == nullptr)
        return "no current text box";
    std::u16string got = s->text();
    bool ok = contains ? got.find(want) != std::u16string::npos : got == want;
    return ok ? std::string() : "the story is " + shown(got) + ", expected " + shown(want);
}

// Compares both ends exactly. An insertion point is a selection whose start and end are the same
// number, so it is written twice.
static std::string expectselection(const line& l)
{
    int32 a = 0, b = 0;
    if (l.words.size() != 4 || !int32at(l, 2, &a) || !int32at(l, 3, &b))
        return "expected: expect selection START END";
    box* bx = curbox();
    story* s = bx ? boxstory(bx->ref) : nullptr;
    if (s == nullptr)
        return "no current text box";
    if (s->selstart() != a || s->selend() != b)
        return "the selection is " + std::to_string(s->selstart()) + " " +
               std::to_string(s->selend());
    return {};
}

static std::string expectclipboard(const line& l)
{
    // has tells a clipboard without text from one whose text is empty. Both give an empty string,
    // but only the first passes as empty, and only the second matches an expected text of no
    // characters.
    bool has = false;
    std::u16string got = clipboardtext(&has);
    if (isbare(l, 2, "empty") && l.words.size() == 3)
        return has ? "the clipboard holds " + shown(got) : std::string();
    std::u16string want;
    if (l.words.size() != 3 || !textat(l, 2, &want))
        return "expected: expect clipboard \"text\" | expect clipboard empty";
    if (!has)
        return "the clipboard holds no text";
    return got == want ? std::string() : "the clipboard holds " + shown(got);
}

/* expect menu "title" "item"... enabled|disabled|checked|unchecked|absent */
static std::string expectmenu(const line& l)
{
    size_t end = 0;
    std::vector<std::u16string> path = textsfrom(l, 2, &end);
    // Exactly one unquoted word, the state, must follow the texts. In expect menu "File" "Save"
    // enabled the texts are words 2 and 3, end is 4 and the line has 5 words.
    if (path.size() < 2 || end + 1 != l.words.size() || l.words[end].quoted)
        return "expected: expect menu \"title\" \"item\" ... "
               "enabled|disabled|checked|unchecked|absent";
    // The bar is kept in a variable because the entry found below points into it.
    std::vector<menubarmenu> bar = menubar(); /* adjusted first */
    const menuentry* e = findentry(bar, path);
    const std::string& state = l.words[end].bare;
    // Tested before the missing entry is made an error. It also holds when the title or a step in
    // the middle of the path is not there.
    if (state == "absent")
        return e ? "the item is there" : std::string();
    if (e == nullptr)
        return "no such menu item: " + shown(path.back());
    if (state == "enabled" || state == "disabled")
        return e->enabled == (state == "enabled") ? std::string()
                                                   : std::string("the item is ") +
                                                         (e->enabled ? "enabled" : "disabled");
    if (state == "checked" || state == "unchecked")
        return e->checked == (state == "checked") ? std::string()
                                                   : std::string("the item is ") +
                                                         (e->checked ? "checked" : "unchecked");
    return "a menu item is enabled, disabled, checked, unchecked or absent";
}

/* expect menubar empty | expect hooks N | expect accelerators N */
static std::string expectcount(const line& l)
{
    if (isbare(l, 1, "menubar")) {
        if (!isbare(l, 2, "empty") || l.words.size() != 3)
            return "expected: expect menubar empty";
        // Taken once, so the number tested is also the number reported.
        size_t n = menubar().size();
        return n == 0 ? std::string() : "the menu bar holds " + std::to_string(n) + " menu(s)";
    }
    int32 want = 0;
    if (l.words.size() != 3 || !int32at(l, 2, &want))
        return "expected: expect hooks N | expect accelerators N";
    // doexpect sends only menubar, hooks and accelerators here, and menubar was dealt with above,
    // so a word other than hooks is accelerators.
    int got = isbare(l, 1, "hooks") ? winlivehooks() : winliveaccels();
    return got == want ? std::string()
                       : std::to_string(got) + " " + l.words[1].bare + ", expected " +
                             std::to_string(want);
}

/* expect registered event NAME | dialog N | item N | expect numbers A R */
static std::string expectregistered(runner& r, const line& l)
{
    if (isbare(l, 1, "numbers")) {
        int32 a = 0, b = 0;
        if (l.words.size() != 4 || !int32at(l, 2, &a) || !int32at(l, 3, &b))
            return "expected: expect numbers ACTIVATION REGISTRATION";
        // A number the plug-in never passed reads as -1, so that is the value to compare with in
        // that case.
        if (activationnumber() != a || registrationnumber() != b)
            return "the plug-in passed " + std::to_string(activationnumber()) + " and " +
                   std::to_string(registrationnumber());
        return {};
    }
    if (l.words.size() == 4 && isbare(l, 2, "event")) {
        int32 event = 0;
        if (l.words[3].quoted || !eventnumber(r.setup->face, l.words[3].bare, &event))
            return "expected: expect registered event NAME";
        // The name is turned into the number of the face under test before the search. An entry
        // with a null callback does not count as a handler.
        for (const registration& e : registeredevents())
            if (e.what == event && e.callback != nullptr)
                return {};
        return "no handler of event " + std::to_string(event) + " is registered";
    }
    if (l.words.size() == 4 && (isbare(l, 2, "dialog") || isbare(l, 2, "item"))) {
        int32 id = 0;
        std::string why;
        // Items are numbered from the same id base as dialogs, so dialogid serves both.
        if (!dialogid(l, 3, &id, &why))
            return why;
        registration reg = registered(id);
        int32 kind = isbare(l, 2, "dialog") ? xtcbkind_plain : xtcbkind_item;
        // registered() answers a record with a null callback for an unknown id. This is tested
        // first, since the kind in such a record means nothing.
        if (reg.callback == nullptr)
            return "nothing is registered under own id " + l.words[3].bare;
        // The kind tells whether the callback was registered as a plain one or for a custom item,
        // so an item found under a dialog's number is reported and not accepted.
        return reg.kind == kind ? std::string()
                                : "own id " + l.words[3].bare + " has callback kind " +
                                      std::to_string(reg.kind);
    }
    return "expected: expect registered event NAME | dialog N | item N";
}

/* expect WHAT ... */
static std::string doexpect(runner& r, const line& l)
{
    if (isbare(l, 1, "registered") || isbare(l, 1, "numbers"))
        return expectregistered(r, l);
    if (isbare(l, 1, "alert") || (isbare(l, 1, "no") && isbare(l, 2, "alert"))) {
        if (isbare(l, 1, "no")) {
            // The line is const and belongs to the runner, so a copy is changed. The swap moves
            // alert to word 1 and no to word 2, and expectalert can then count its words from the
            // same place in both forms.
            line alt = l;
            std::swap(alt.words[1], alt.words[2]);
            return expectalert(r, alt);
        }
        return expectalert(r, l);
    }
    // hosterror gets its line unchanged, with no still at word 1.
    if (isbare(l, 1, "hosterror") || (isbare(l, 1, "no") && isbare(l, 2, "hosterror")))
        return expecthosterror(r, l);
    if (isbare(l, 1, "closing"))
        return expectclosing(r, l);
    if (isbare(l, 1, "status"))
        return expectstatus(l);
    if (isbare(l, 1, "dialog"))
        return expectdialog(r, l);
    if (isbare(l, 1, "story"))
        return expectstory(l);
    if (isbare(l, 1, "selection"))
        return expectselection(l);
    if (isbare(l, 1, "clipboard"))
        return expectclipboard(l);
    if (isbare(l, 1, "menu"))
        return expectmenu(l);
    if (isbare(l, 1, "menubar") || isbare(l, 1, "hooks") || isbare(l, 1, "accelerators"))
        return expectcount(l);
    return "expect what? alert, no alert, hosterror, no hosterror, status, closing, dialog, "
           "story, selection, clipboard, menu, menubar, hooks, accelerators, registered or "
           "numbers";
}

/* ORDER commands (as SCRIPT.md lists them) */
static const command commands[] = {
    {"activate", doactivate},   {"refuse", dorefuse},     {"quit", doquit},
    {"document", dodocument},   {"textbox", dotextbox},   {"picturebox", dopicturebox},
    {"select", doselect},       {"masters", domasters},   {"hostmode", dohostmode},
    {"owndata", doowndata},     {"ini", doini},           {"clipboard", doclipboard},
    {"clock", doclock},         {"file", dofile},         {"place", doplace},
    {"pages", dopages},         {"facing", dofacing},     {"chainbox", dochainbox},
    {"overflow", dooverflow},   {"menu", domenu},         {"hold", dohold},
    {"press", dopress},         {"event", doevent},       {"query", doquery},
    {"convert", doconvert},     {"answer", doplan},       {"modeless", doplan},
    {"dialog", dodialog},       {"expect", doexpect},     {nullptr, nullptr},
};

/* ---- running ---- */

std::string runscript(std::string_view text, const scriptsetup& setup)
{
    runner r;
    r.setup = &setup;
    // The logs may hold entries from before this script. The marks start at their present ends, so
    // that expectations concern only what happens from here on.
    r.alertsseen = winalerts().size();
    r.dialogseen = r.dialogstart = dialoglog().size();
    r.errorsseen = host::errorlog().size();
    int number = 0;
    size_t pos = 0;
    // The test is <= so that the empty piece after a final newline, or an empty script, still
    // counts as a line. For "a\nb" the first turn takes 1 character at 0 and sets pos to 2; the
    // second finds no newline, takes the rest and leaves the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        size_t n = nl == std::string_view::npos ? text.size() - pos : nl - pos;
        std::string_view s = text.substr(pos, n);
        number++;
        line l;
        l.number = number;
        // All lines are split before the first one runs, so a line that cannot be split stops the
        // script before it has changed anything. The list also no longer grows while handlers hold
        // references into it.
        std::string why;
        if (!splitline(s, &l.words, &why))
            return lineerror(number, why);
        r.lines.push_back(std::move(l));
        if (nl == std::string_view::npos)
            break;
        pos = nl + 1;
    }
    // Takes and drops the problems left from before, so that they are not charged to the first
    // command.
    takedialogproblems();
    while (r.at < r.lines.size()) {
        // The position moves on before the handler runs, so a handler that reads further lines
        // begins with the one after its own.
        const line& l = r.lines[r.at++];
        if (l.words.empty())
            continue;
        if (l.words[0].quoted)
            return lineerror(l.number, "a line begins with a command");
        const command* c = commands;
        while (c->name && l.words[0].bare != c->name)
            c++;
        if (c->name == nullptr)
            return lineerror(l.number, "unknown command " + l.words[0].bare);
        std::string why = c->fn(r, l);
        // A command may succeed while a dialog it brought up met a problem with its planned steps.
        // Such a problem is charged to the line that was running, not to the block that planned
        // the steps. The command's own reason goes first.
        if (why.empty())
            why = dialogproblem();
        // rfind with position 0 looks only at the start of the text. A reason that already begins
        // with "line " came from a step inside a block and keeps that number.
        if (!why.empty())
            return why.rfind("line ", 0) == 0 ? why : lineerror(l.number, why);
    }
    return {};
}

// Opened as binary so that the bytes reach runscript without newline translation. A file that
// cannot be opened gives a message without a line number, since no line was read.
std::string runscriptfile(const std::string& path, const scriptsetup& setup)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "the script " + path + " cannot be read";
    std::ostringstream all;
    all << in.rdbuf();
    return runscript(all.str(), setup);
}

}  // namespace host::ui
