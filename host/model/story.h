/* A story of the document model: its text units in a gap buffer; what
 * stands at each position (text, or an item: anchored item, hidden item
 * with its data, named anchor); character attributes as runs of interned
 * records; paragraph attributes per paragraph (interned; paragraphs end at
 * U+000D); hyperlink ranges; the selection with the caret's insertion
 * attributes. Every map of positions keeps a gap at the last edit, so
 * editing at a moving point costs amortised constant time whatever the
 * story's length, and runs that repeat cost nothing per unit. */
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/model/attrs.h"

namespace host {

/* Sorted positions, each with a 32-bit value, in a gap array: entries
 * before the gap hold their position, entries after it their distance
 * back from the end of the story, so an edit at the gap moves no entry.
 * Indexes are logical (the gap is invisible). */
class posmap {
public:
    int32 count() const { return int32(e_.size()) - (ge_ - gs_); }
    int32 key(int32 i) const;
    uint32 value(int32 i) const;
    void setvalue(int32 i, uint32 v);
    /* The last entry at or before pos; -1 when none. */
    int32 lastat(int32 pos) const;
    /* The first entry at or after pos; count() when none. */
    int32 firstfrom(int32 pos) const;
    /* A new entry at index i; the caller keeps the keys sorted. */
    void insert(int32 i, int32 key, uint32 v);
    /* Removes the entries [i, j). */
    void erase(int32 i, int32 j);
    /* n units are inserted at pos: the keys after pos move on by n, and so
     * do those at pos when atmoves. */
    void grow(int32 pos, int32 n, bool atmoves);
    /* [a, b) is removed: keys in [a, b) go, keys from b move back. */
    void shrink(int32 a, int32 b);
    /* No entries, over a story of that length. */
    void clear(int32 length);
    /* Room for n more entries, so the next n inserts cannot fail. */
    void reserve(int32 n);
    size_t bytes() const { return e_.capacity() * sizeof(entry); }

private:
    struct entry {
        int32 key;
        uint32 value;
    };
    int32 phys(int32 i) const { return i < gs_ ? i : i + (ge_ - gs_); }
    void movegap(int32 i);
    std::vector<entry> e_;   /* size() is the capacity; [gs_, ge_) is the gap */
    int32 gs_ = 0, ge_ = 0;
    int32 len_ = 0;          /* the length after-gap keys count back from */
};

/* Text units in a gap buffer. */
class unitbuffer {
public:
    int32 length() const { return cap_ - (ge_ - gs_); }
    char16_t at(int32 pos) const { return buf_[pos < gs_ ? pos : pos + (ge_ - gs_)]; }
    /* Copies [pos, pos + n) into out. */
    void copy(int32 pos, int32 n, char16_t* out) const;
    /* Room for n more units (may throw std::bad_alloc). */
    void reserve(int32 n);
    void insert(int32 pos, const char16_t* units, int32 n);
    void erase(int32 a, int32 b);
    size_t bytes() const { return size_t(cap_) * sizeof(char16_t); }

private:
    void movegap(int32 pos);
    struct freer {
        void operator()(char16_t* p) const { std::free(p); }
    };
    /* malloc'd, so that growing can extend the block in place (a long
     * story then never needs its old and its new block at once) */
    std::unique_ptr<char16_t[], freer> buf_;
    int32 cap_ = 0;
    int32 gs_ = 0, ge_ = 0;
};

/* Records kept once each, by id from 0 in the order they came. */
template <class T, class Hash>
class interned {
public:
    /* recs_ points into ids_'s own nodes: a copy would point into the
       original, so only moves (which keep the nodes) are allowed */
    interned() = default;
    interned(const interned&) = delete;
    interned& operator=(const interned&) = delete;
    interned(interned&&) = default;
    interned& operator=(interned&&) = default;

    uint32 intern(const T& v)
    {
        auto it = ids_.find(v);
        if (it != ids_.end())
            return it->second;
        uint32 id = uint32(recs_.size());
        if (recs_.size() == recs_.capacity()) /* so push_back below cannot throw */
            recs_.reserve(recs_.size() * 2 + 8);
        auto r = ids_.emplace(v, id);
        recs_.push_back(&r.first->first);
        return id;
    }
    const T& operator[](uint32 id) const { return *recs_[id]; }
    size_t size() const { return recs_.size(); }
    void clear()
    {
        ids_.clear();
        recs_.clear();
    }

private:
    std::unordered_map<T, uint32, Hash> ids_;
    std::vector<const T*> recs_; /* into ids_'s nodes, which never move */
};

struct charformathash {
    size_t operator()(const charformat& f) const;
};
struct paraformathash {
    size_t operator()(const paraformat& f) const;
};

/* A named hyperlink anchor over a range of the story (as tests and
 * documents give them); anchors the plug-in makes take a position each. */
struct storyanchor {
    int32 start;
    int32 end;
    std::u16string name;
};

/* What stands at a position (the runkind_ codes of the text service). */
constexpr int32 posk_text = 0, posk_anchored = 1, posk_hidden = 2, posk_hiddendata = 3,
                posk_anchor = 4, posk_none = -1;

/* An item as the story reports it. */
struct storyitem {
    int32 pos;                  /* its first position */
    int32 kind;                 /* posk_anchored, posk_hidden or posk_anchor */
    int32 span;                 /* positions it takes: 3, 1 + data bytes, 1 */
    uint32 code;                /* a hidden item's code; 1 for an anchored item */
    int32 ref;                  /* an anchored item's box */
    const std::u16string* name; /* an anchor's name, else null */
};

/* A stretch of text under one hyperlink. */
struct storylink {
    int32 start, end, id;
};

/* A run of equal character attributes. */
struct storyrun {
    int32 start, end;
    const charformat* f;
};

class story {
public:
    explicit story(std::u16string text = {});

    /* ---- text ---- */
    int32 length() const { return units_.length(); }
    std::u16string text() const;
    /* The units of [start, end), both clamped to the story. */
    std::u16string text(int32 start, int32 end) const;
    /* The unit at pos; 0 outside the story. */
    char16_t unitat(int32 pos) const;
    /* Copies at most n units from pos (clamped) into out; the units copied. */
    int32 read(int32 pos, int32 n, char16_t* out) const;
    /* Replaces the whole text; attributes, items, links, selection and
     * anchors start anew. */
    void settext(std::u16string text);

    /* ---- editing ---- */
    /* Inserts the units at pos with the attributes f; with f null they take
     * the insertion attributes: the caret's when the caret stands at pos,
     * else those a caret placed at pos would take. An insertion with f at
     * the caret makes f the caret's insertion attributes. The ends of the
     * selection at or after pos move with the text; a return splits its
     * paragraph and both halves keep its attributes. 0; -43 when pos lies
     * outside the story or inside an item; -108 out of memory. */
    int32 insert(int32 pos, std::u16string_view units, const charformat* f);
    /* Removes [start, end), clamped and widened to whole items; a paragraph
     * whose return goes joins the next, keeping its own attributes. The
     * number of units removed. */
    int32 erase(int32 start, int32 end);

    /* ---- character attributes ---- */
    /* The attributes of the unit at pos (pos clamped; at the end of the
     * story those of its last unit). */
    const charformat& charat(int32 pos) const;
    /* Gives [start, end) the attributes; the range is clamped. */
    void setchar(int32 start, int32 end, const charformat& f);
    /* Number of runs of equal attributes (at least 1). */
    int32 runcount() const { return runs_.count(); }
    std::vector<storyrun> charruns() const;
    /* Sets one attribute by its code (charattr_ of the text service) on
     * the selection, or on the caret's insertion attributes when the
     * selection is empty. Style bits: 0 clears them all, other values
     * toggle those bits. 0; -43 for an unknown code. */
    int32 setcharattr(int32 code, int32 value);
    /* The attributes the next insertion at the caret takes. */
    const charformat& insertionattrs() const { return chars_[caret_]; }
    /* The attributes that units inserted at pos without a record take. */
    const charformat& insertionattrs(int32 pos) const;
    /* The host's own flag of setcharattr code 11. */
    bool pending() const { return pending_; }

    /* ---- paragraphs ---- */
    int32 paragraphcount() const { return paras_.count(); }
    /* The paragraph (from 0) that holds pos; a U+000D belongs to the
     * paragraph it ends. pos is clamped. */
    int32 paragraphof(int32 pos) const;
    /* The first position of paragraph n (n clamped). */
    int32 paragraphstart(int32 n) const;
    /* The attributes of paragraph n (n clamped). */
    const paraformat& para(int32 n) const;
    /* Sets the attributes of paragraph n; false when there is no such one. */
    bool setpara(int32 n, const paraformat& f);
    /* Gives every paragraph that [start, end] touches the attributes, or
     * (applytabs) only the tab stops. */
    void applypara(int32 start, int32 end, const paraformat& f);
    void applytabs(int32 start, int32 end, const std::vector<tabstop>& tabs);

    /* ---- selection ---- */
    int32 selstart() const { return selstart_; }
    int32 selend() const { return selend_; }
    /* Clamps both ends to the story and orders them; the caret's insertion
     * attributes become those of the unit before it (at 0 the first unit's). */
    void select(int32 start, int32 end);

    /* ---- items ---- */
    /* What stands at pos (posk_); posk_none outside the story. */
    int32 kindat(int32 pos) const;
    /* A hidden item at pos with len bytes of data: 1 + len positions, the
     * data as units U+F700 + byte. Results as insert. */
    int32 insertitem(int32 pos, uint32 code, const uint8_t* data, int32 len);
    /* An anchored item of the box at pos (3 positions). */
    int32 insertanchored(int32 pos, int32 box);
    /* A named anchor at pos (1 position). */
    int32 insertanchor(int32 pos, std::u16string name);
    /* The item whose first position is pos; false when none. */
    bool itemat(int32 pos, storyitem* out) const;
    /* The nearest hidden or anchored item (anchored ones have code 1) of
     * the code (0: any): forward at from or after and before limit,
     * backward before from and at limit or after. */
    bool finditem(int32 from, bool forward, uint32 code, int32 limit, storyitem* out) const;
    /* The data of the hidden item at pos; empty when none there. */
    std::vector<uint8_t> itemdata(int32 pos) const;
    /* Removes every pair of a begin item (code) and the end item (endcode)
     * that closes it, both in [start, end), with the end item's data; the
     * positions removed. */
    int32 removepairs(int32 start, int32 end, uint32 code, uint32 endcode);
    std::vector<storyitem> items() const;

    /* ---- named anchors ---- */
    void addanchor(int32 start, int32 end, std::u16string name);
    /* The name of the anchor at start: the anchor there, else the first
     * within [start, end), else an anchor range that holds start or is
     * empty at start; *where := where it stands. Null when none. */
    const std::u16string* anchorat(int32 start, int32 end, int32* where = nullptr) const;
    bool hasanchor(std::u16string_view name) const;
    /* The anchors over ranges, in the order they came. */
    const std::vector<storyanchor>& anchorranges() const { return ranges_; }

    /* ---- hyperlinks ---- */
    /* Puts [start, end) (clamped) under hyperlink id (0: none). Text
     * inserted later is under a link only when both its neighbours are. */
    void applylink(int32 start, int32 end, int32 id);
    int32 linkat(int32 pos) const;
    std::vector<storylink> links() const;

    /* Bytes the story holds (its buffers' capacities and its records). */
    size_t memoryuse() const;

private:
    struct itemrec {
        int32 kind;
        int32 span;
        uint32 code;
        int32 ref;
        std::u16string name;
    };
    int32 clamp(int32 pos) const;
    uint32 caretid(int32 pos) const;
    bool initem(int32 pos) const;
    const itemrec& recof(int32 i) const { return itemrecs_[items_.value(i)]; }
    storyitem iteminfo(int32 i) const;
    int32 place(int32 pos, std::u16string_view units, uint32 id, const itemrec* item);
    int32 placeitem(int32 pos, std::u16string_view units, itemrec rec);
    void forget(int32 i);

    unitbuffer units_;
    posmap runs_;    /* character runs by start: charformat ids; one at 0 */
    posmap paras_;   /* paragraphs by start: paraformat ids; one at 0 */
    posmap items_;   /* items by first position: index into itemrecs_ */
    posmap links_;   /* hyperlink runs by start: link ids (none: 0) */
    interned<charformat, charformathash> chars_;
    interned<paraformat, paraformathash> parafmts_;
    std::vector<itemrec> itemrecs_;
    std::vector<uint32> freerecs_;
    std::unordered_map<std::u16string, int32> anchornames_; /* live anchors by name */
    std::vector<storyanchor> ranges_; /* anchors over ranges */
    int32 selstart_ = 0, selend_ = 0;
    uint32 caret_ = 0;               /* the caret's insertion attributes */
    bool pending_ = false;
};

}  // namespace host
