/* The story engine: the gap containers (positions with values, units),
 * hashing of the interned records, then the story's text, editing,
 * attributes, paragraphs, selection, items, anchors and hyperlinks. */
#include "host/model/story.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "xtapi/xttext.h"

namespace host {

static_assert(posk_text == runkind_text && posk_anchored == runkind_anchored &&
              posk_hidden == runkind_hidden && posk_hiddendata == runkind_hiddendata &&
              posk_anchor == runkind_anchor && posk_none == runkind_none);

constexpr char16_t kitemunit = 0xFFFC;   /* a unit an item's own positions hold */
constexpr char16_t kdataunit = 0xF700;   /* + byte: a unit of a hidden item's data */
constexpr uint32 knodefault = 0xFFFFFFFF;

/* ---- positions with values ---- */

int32 posmap::key(int32 i) const
{
    int32 p = phys(i);
    return p < gs_ ? e_[size_t(p)].key : len_ - e_[size_t(p)].key;
}

uint32 posmap::value(int32 i) const
{
    return e_[size_t(phys(i))].value;
}

void posmap::setvalue(int32 i, uint32 v)
{
    e_[size_t(phys(i))].value = v;
}

int32 posmap::lastat(int32 pos) const
{
    int32 lo = 0, hi = count(); /* answer: the last i < hi with key <= pos */
    while (lo < hi) {
        int32 mid = lo + (hi - lo) / 2;
        if (key(mid) <= pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

int32 posmap::firstfrom(int32 pos) const
{
    return pos == INT32_MIN ? 0 : lastat(pos - 1) + 1;
}

/* Moves the gap to logical index i, turning the keys that cross it from
 * positions into distances from the end or back. */
void posmap::movegap(int32 i)
{
    while (gs_ > i) {
        entry e = e_[size_t(--gs_)];
        e.key = len_ - e.key;
        e_[size_t(--ge_)] = e;
    }
    while (gs_ < i) {
        entry e = e_[size_t(ge_++)];
        e.key = len_ - e.key;
        e_[size_t(gs_++)] = e;
    }
}

void posmap::reserve(int32 n)
{
    if (ge_ - gs_ >= n)
        return;
    size_t used = size_t(count());
    size_t cap = std::max(used + size_t(n), e_.size() + e_.size() / 2 + 8);
    std::vector<entry> e(cap);
    size_t tail = e_.size() - size_t(ge_);
    std::copy(e_.begin(), e_.begin() + gs_, e.begin());
    std::copy(e_.end() - ptrdiff_t(tail), e_.end(), e.end() - ptrdiff_t(tail));
    ge_ = int32(cap - tail);
    e_.swap(e);
}

void posmap::insert(int32 i, int32 key, uint32 v)
{
    reserve(1);
    movegap(i);
    e_[size_t(gs_++)] = {key, v};
}

void posmap::erase(int32 i, int32 j)
{
    if (i >= j)
        return;
    movegap(i);
    ge_ += j - i;
}

void posmap::grow(int32 pos, int32 n, bool atmoves)
{
    movegap(atmoves ? firstfrom(pos) : firstfrom(pos + 1));
    len_ += n;
}

void posmap::shrink(int32 a, int32 b)
{
    movegap(firstfrom(a));
    while (ge_ < int32(e_.size()) && len_ - e_[size_t(ge_)].key < b)
        ge_++;
    len_ -= b - a;
}

void posmap::clear(int32 length)
{
    gs_ = 0;
    ge_ = int32(e_.size());
    len_ = length;
}

/* ---- units ---- */

void unitbuffer::movegap(int32 pos)
{
    if (pos < gs_) {
        int32 n = gs_ - pos;
        std::memmove(&buf_[size_t(ge_ - n)], &buf_[size_t(pos)], size_t(n) * sizeof(char16_t));
        gs_ -= n;
        ge_ -= n;
    } else if (pos > gs_) {
        int32 n = pos - gs_;
        std::memmove(&buf_[size_t(gs_)], &buf_[size_t(ge_)], size_t(n) * sizeof(char16_t));
        gs_ += n;
        ge_ += n;
    }
}

void unitbuffer::reserve(int32 n)
{
    if (ge_ - gs_ >= n)
        return;
    int64_t used = length();
    int64_t cap = std::max<int64_t>(used + n, int64_t(cap_) + cap_ / 2 + 64);
    if (cap > INT32_MAX)
        cap = INT32_MAX;
    if (cap < used + n)
        throw std::bad_alloc();
    void* grown = std::realloc(buf_.get(), size_t(cap) * sizeof(char16_t));
    if (grown == nullptr)
        throw std::bad_alloc();
    (void)buf_.release();
    buf_.reset(static_cast<char16_t*>(grown));
    /* the text after the gap moves to the end of the larger block */
    int32 tail = cap_ - ge_;
    if (tail > 0)
        std::memmove(buf_.get() + cap - tail, buf_.get() + ge_, size_t(tail) * sizeof(char16_t));
    cap_ = int32(cap);
    ge_ = cap_ - tail;
}

void unitbuffer::insert(int32 pos, const char16_t* units, int32 n)
{
    if (n <= 0)
        return;
    reserve(n);
    movegap(pos);
    std::memcpy(&buf_[size_t(gs_)], units, size_t(n) * sizeof(char16_t));
    gs_ += n;
}

void unitbuffer::erase(int32 a, int32 b)
{
    if (a >= b)
        return;
    movegap(a);
    ge_ += b - a;
}

void unitbuffer::copy(int32 pos, int32 n, char16_t* out) const
{
    int32 before = std::max(0, std::min(n, gs_ - pos));
    if (before > 0)
        std::memcpy(out, &buf_[size_t(pos)], size_t(before) * sizeof(char16_t));
    if (n > before)
        std::memcpy(out + before, &buf_[size_t(pos + before + (ge_ - gs_))],
                    size_t(n - before) * sizeof(char16_t));
}

/* ---- hashing of the interned records ---- */

static void mix(size_t& h, size_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

size_t charformathash::operator()(const charformat& f) const
{
    size_t h = 0;
    for (int64_t v : {int64_t(f.font), int64_t(f.face), int64_t(f.size), int64_t(f.hscale),
                      int64_t(f.scaleflags), int64_t(f.kern), int64_t(f.track),
                      int64_t(f.baseshift), int64_t(f.language), int64_t(f.readerbits),
                      int64_t(f.shade), int64_t(f.opacity), int64_t(f.colorid),
                      int64_t(f.pagekind), int64_t(f.styleid)})
        mix(h, size_t(v));
    return h;
}

size_t paraformathash::operator()(const paraformat& f) const
{
    size_t h = 0;
    for (int64_t v : {int64_t(f.flags), int64_t(f.just), int64_t(f.handjset),
                      int64_t(f.leftindent), int64_t(f.firstindent), int64_t(f.rightindent),
                      int64_t(f.leading), int64_t(f.spcbefore), int64_t(f.spcafter),
                      int64_t(f.styleid), int64_t(f.tabs.size())})
        mix(h, size_t(v));
    for (const tabstop& t : f.tabs)
        mix(h, size_t(t.position) ^ size_t(t.align) << 20);
    return h;
}

/* ---- runs over a map of positions ---- */

/* The value that covers pos: that of the last entry at or before it. */
static uint32 valueat(const posmap& m, int32 pos, uint32 dflt)
{
    int32 i = m.lastat(pos);
    return i < 0 ? dflt : m.value(i);
}

/* Gives [a, b) the value v in a map of runs of a story of length len
 * (dflt: the value before the first entry, knodefault when there must be
 * an entry at 0). Neighbouring runs of equal value stay merged. */
static void setrange(posmap& m, int32 a, int32 b, uint32 v, uint32 dflt, int32 len)
{
    m.reserve(2); /* the inserts below cannot fail once entries are gone */
    bool tail = b < len;
    uint32 after = tail ? valueat(m, b, dflt) : 0;
    int32 i = m.firstfrom(a);
    m.erase(i, m.firstfrom(b + 1));
    bool same = i > 0 ? m.value(i - 1) == v : dflt != knodefault && dflt == v;
    if (!same)
        m.insert(i++, a, v);
    if (tail && after != v)
        m.insert(i, b, after);
}

/* Removes [a, b) from a map of runs of a story of length len: the unit at
 * b keeps its value, and runs that meet at a merge. */
static void cutrange(posmap& m, int32 a, int32 b, uint32 dflt, int32 len)
{
    if (b < len) {
        int32 i = m.lastat(b);
        if (i >= 0 && m.key(i) != b)
            m.insert(i + 1, b, m.value(i));
    }
    m.shrink(a, b);
    int32 k = m.firstfrom(a);
    if (k < m.count() && m.key(k) == a) {
        bool same = k > 0 ? m.value(k - 1) == m.value(k)
                          : dflt != knodefault && dflt == m.value(k);
        if (same)
            m.erase(k, k + 1);
    }
}

/* ---- text ---- */

story::story(std::u16string text)
{
    settext(std::move(text));
}

int32 story::clamp(int32 pos) const
{
    return pos < 0 ? 0 : pos > length() ? length() : pos;
}

std::u16string story::text() const
{
    return text(0, length());
}

std::u16string story::text(int32 start, int32 end) const
{
    start = clamp(start);
    end = clamp(end);
    std::u16string s;
    if (start < end) {
        s.resize(size_t(end - start));
        units_.copy(start, end - start, s.data());
    }
    return s;
}

char16_t story::unitat(int32 pos) const
{
    return pos >= 0 && pos < length() ? units_.at(pos) : 0;
}

int32 story::read(int32 pos, int32 n, char16_t* out) const
{
    pos = clamp(pos);
    n = std::max(0, std::min(n, length() - pos));
    if (n > 0)
        units_.copy(pos, n, out);
    return n;
}

void story::settext(std::u16string text)
{
    if (text.size() > size_t(INT32_MAX / 2))
        text.resize(size_t(INT32_MAX / 2));
    units_ = unitbuffer();
    int32 n = int32(text.size());
    units_.insert(0, text.data(), n);
    chars_.clear();
    parafmts_.clear();
    chars_.intern(charformat{});
    parafmts_.intern(paraformat{});
    runs_ = posmap();
    runs_.clear(n);
    runs_.insert(0, 0, 0);
    paras_ = posmap();
    paras_.clear(n);
    paras_.insert(0, 0, 0);
    for (int32 i = 0; i < n; ++i)
        if (text[size_t(i)] == u'\r')
            paras_.insert(paras_.count(), i + 1, 0);
    items_ = posmap();
    items_.clear(n);
    links_ = posmap();
    links_.clear(n);
    itemrecs_.clear();
    freerecs_.clear();
    anchornames_.clear();
    ranges_.clear();
    selstart_ = selend_ = 0;
    caret_ = 0;
    pending_ = false;
}

/* ---- editing ---- */

/* The insertion attributes of a caret placed at pos: those of the unit
 * before it, at 0 those of the first unit. */
uint32 story::caretid(int32 pos) const
{
    return valueat(runs_, pos > 0 ? pos - 1 : 0, 0);
}

const charformat& story::insertionattrs(int32 pos) const
{
    pos = clamp(pos);
    bool atcaret = selstart_ == selend_ && selstart_ == pos;
    return chars_[atcaret ? caret_ : caretid(pos)];
}

/* Whether pos lies strictly inside an item. */
bool story::initem(int32 pos) const
{
    int32 i = items_.lastat(pos);
    return i >= 0 && items_.key(i) < pos && pos < items_.key(i) + recof(i).span;
}

/* Puts the units at pos with character attributes id; item: the record of
 * the item they make (null for text). The checks are the caller's. */
int32 story::place(int32 pos, std::u16string_view u, uint32 id, const itemrec* item)
{
    int32 len = length();
    int32 n = int32(u.size());
    int32 returns = int32(std::count(u.begin(), u.end(), u'\r'));
    uint32 link = 0;
    if (pos > 0 && pos < len) {
        uint32 before = valueat(links_, pos - 1, 0);
        link = before == valueat(links_, pos, 0) ? before : 0;
    }
    uint32 para = valueat(paras_, pos, 0);
    uint32 rec = 0;
    try {
        /* everything that can run out of memory happens before any change */
        units_.reserve(n);
        runs_.reserve(2);
        links_.reserve(2);
        paras_.reserve(returns);
        if (item != nullptr) {
            items_.reserve(1);
            if (freerecs_.empty()) {
                itemrecs_.push_back(*item);
                rec = uint32(itemrecs_.size() - 1);
            } else {
                rec = freerecs_.back();
                itemrecs_[rec] = *item;
                freerecs_.pop_back();
            }
            if (item->kind == posk_anchor)
                anchornames_[item->name]++;
        }
    } catch (const std::bad_alloc&) {
        return xtnomem; /* a record taken so far is left unused */
    }

    units_.insert(pos, u.data(), n);
    runs_.grow(pos, n, true);
    setrange(runs_, pos, pos + n, id, knodefault, len + n);
    paras_.grow(pos, n, false);
    int32 at = paras_.firstfrom(pos + 1);
    for (int32 k = 0; k < n; ++k)
        if (u[size_t(k)] == u'\r')
            paras_.insert(at++, pos + k + 1, para);
    items_.grow(pos, n, true);
    if (item != nullptr)
        items_.insert(items_.firstfrom(pos), pos, rec);
    links_.grow(pos, n, true);
    setrange(links_, pos, pos + n, link, 0, len + n);

    if (selstart_ >= pos)
        selstart_ += n;
    if (selend_ >= pos)
        selend_ += n;
    for (storyanchor& a : ranges_) {
        bool moves = a.start >= pos;
        if (a.end > pos || (a.end == pos && moves))
            a.end += n;
        if (moves)
            a.start += n;
    }
    return 0;
}

int32 story::insert(int32 pos, std::u16string_view units, const charformat* f)
{
    if (pos < 0 || pos > length() || initem(pos))
        return -43;
    if (units.empty())
        return 0;
    if (units.size() > size_t(INT32_MAX / 2 - length()))
        return xtnomem;
    bool atcaret = selstart_ == selend_ && selstart_ == pos;
    uint32 id;
    try {
        id = f != nullptr ? chars_.intern(*f) : atcaret ? caret_ : caretid(pos);
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    int32 r = place(pos, units, id, nullptr);
    if (r == 0 && f != nullptr && atcaret)
        caret_ = id;
    return r;
}

/* Forgets item i's record before its positions go. */
void story::forget(int32 i)
{
    uint32 r = items_.value(i);
    itemrec& rec = itemrecs_[r];
    if (rec.kind == posk_anchor) {
        auto it = anchornames_.find(rec.name);
        if (it != anchornames_.end() && --it->second <= 0)
            anchornames_.erase(it);
    }
    rec.name.clear();
    rec.name.shrink_to_fit();
    freerecs_.push_back(r);
}

int32 story::erase(int32 start, int32 end)
{
    int32 len = length();
    int32 a = clamp(std::min(start, end));
    int32 b = clamp(std::max(start, end));
    int32 i = items_.lastat(a);
    if (i >= 0 && items_.key(i) < a && a < items_.key(i) + recof(i).span)
        a = items_.key(i);
    i = items_.lastat(b);
    if (i >= 0 && items_.key(i) < b && b < items_.key(i) + recof(i).span)
        b = items_.key(i) + recof(i).span;
    if (a >= b)
        return 0;
    uint32 first = valueat(runs_, 0, 0);
    try {
        runs_.reserve(1);
        links_.reserve(1);
        freerecs_.reserve(freerecs_.size() + size_t(items_.count()));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int32 k = items_.firstfrom(a); k < items_.count() && items_.key(k) < b; ++k)
        forget(k);

    units_.erase(a, b);
    cutrange(runs_, a, b, knodefault, len);
    if (runs_.count() == 0)
        runs_.insert(0, 0, first);
    paras_.shrink(a + 1, b + 1);
    items_.shrink(a, b);
    cutrange(links_, a, b, 0, len);

    int32 n = b - a;
    int32 s0 = selstart_, e0 = selend_;
    selstart_ = selstart_ >= b ? selstart_ - n : std::min(selstart_, a);
    selend_ = selend_ >= b ? selend_ - n : std::min(selend_, a);
    if (selstart_ == selend_ && (selstart_ != s0 || selend_ != e0))
        caret_ = caretid(selstart_);
    for (storyanchor& r : ranges_) {
        r.start = r.start >= b ? r.start - n : std::min(r.start, a);
        r.end = r.end >= b ? r.end - n : std::min(r.end, a);
    }
    return n;
}

/* ---- character attributes ---- */

const charformat& story::charat(int32 pos) const
{
    pos = clamp(pos);
    if (pos == length() && pos > 0)
        pos--;
    return chars_[valueat(runs_, pos, 0)];
}

void story::setchar(int32 start, int32 end, const charformat& f)
{
    start = clamp(start);
    end = clamp(end);
    if (start >= end)
        return;
    setrange(runs_, start, end, chars_.intern(f), knodefault, length());
}

std::vector<storyrun> story::charruns() const
{
    std::vector<storyrun> v;
    int32 n = runs_.count();
    for (int32 i = 0; i < n; ++i)
        v.push_back({runs_.key(i), i + 1 < n ? runs_.key(i + 1) : length(),
                     &chars_[runs_.value(i)]});
    return v;
}

/* Changes one attribute of f by its code; false for an unknown code. */
static bool applycode(charformat& f, int32 code, int32 value)
{
    switch (code) {
    case charattr_style: f.styleid = value; break;
    case charattr_pagekind: f.pagekind = int16(value); break;
    case charattr_font: f.font = int16(value); break;
    case charattr_face: f.face = value == 0 ? 0 : uint16(f.face ^ uint16(value)); break;
    case charattr_size: f.size = value; break;
    case charattr_hscale:
        f.hscale = value;
        f.scaleflags &= uint16(~1u);
        break;
    case charattr_vscale:
        f.hscale = value;
        f.scaleflags |= 1;
        break;
    case charattr_color: f.colorid = int16(value); break;
    case charattr_trap: f.scaleflags = uint16((f.scaleflags & ~0x1Cu) | (uint32(value) & 7) << 2); break;
    case charattr_shade: f.shade = value; break;
    case charattr_kern: f.kern = value; break;
    case charattr_track: f.track = value; break;
    case charattr_baseshift: f.baseshift = value; break;
    default: return false;
    }
    return true;
}

int32 story::setcharattr(int32 code, int32 value)
{
    if (code == charattr_pending) {
        pending_ = value != 0;
        return 0;
    }
    charformat probe;
    if (!applycode(probe, code, value))
        return -43;
    try {
        if (selstart_ == selend_) {
            charformat f = chars_[caret_];
            applycode(f, code, value);
            caret_ = chars_.intern(f);
            return 0;
        }
        /* the runs over the selection, each changed on its own; all that
           can fail comes first, so a failure changes nothing */
        std::vector<std::pair<int32, uint32>> pieces;
        for (int32 i = std::max(0, runs_.lastat(selstart_));
             i < runs_.count() && runs_.key(i) < selend_; ++i) {
            charformat f = chars_[runs_.value(i)];
            applycode(f, code, value);
            pieces.push_back({std::max(runs_.key(i), selstart_), chars_.intern(f)});
        }
        runs_.reserve(4); /* the runs end up at most 2 more, never more on the way */
        for (size_t k = 0; k < pieces.size(); ++k) {
            int32 end = k + 1 < pieces.size() ? pieces[k + 1].first : selend_;
            setrange(runs_, pieces[k].first, end, pieces[k].second, knodefault, length());
        }
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return 0;
}

/* ---- paragraphs ---- */

int32 story::paragraphof(int32 pos) const
{
    return std::max(0, paras_.lastat(clamp(pos)));
}

int32 story::paragraphstart(int32 n) const
{
    n = n < 0 ? 0 : n >= paragraphcount() ? paragraphcount() - 1 : n;
    return paras_.key(n);
}

const paraformat& story::para(int32 n) const
{
    n = n < 0 ? 0 : n >= paragraphcount() ? paragraphcount() - 1 : n;
    return parafmts_[paras_.value(n)];
}

bool story::setpara(int32 n, const paraformat& f)
{
    if (n < 0 || n >= paragraphcount())
        return false;
    paras_.setvalue(n, parafmts_.intern(f));
    return true;
}

void story::applypara(int32 start, int32 end, const paraformat& f)
{
    uint32 id = parafmts_.intern(f);
    int32 last = paragraphof(std::max(start, end));
    for (int32 n = paragraphof(std::min(start, end)); n <= last; ++n)
        paras_.setvalue(n, id);
}

void story::applytabs(int32 start, int32 end, const std::vector<tabstop>& tabs)
{
    int32 last = paragraphof(std::max(start, end));
    for (int32 n = paragraphof(std::min(start, end)); n <= last; ++n) {
        paraformat f = para(n);
        f.tabs = tabs;
        paras_.setvalue(n, parafmts_.intern(f));
    }
}

/* ---- selection ---- */

void story::select(int32 start, int32 end)
{
    start = clamp(start);
    end = clamp(end);
    selstart_ = std::min(start, end);
    selend_ = std::max(start, end);
    caret_ = caretid(selstart_);
}

/* ---- items ---- */

int32 story::kindat(int32 pos) const
{
    if (pos < 0 || pos >= length())
        return posk_none;
    int32 i = items_.lastat(pos);
    if (i < 0 || pos >= items_.key(i) + recof(i).span)
        return posk_text;
    const itemrec& r = recof(i);
    if (r.kind == posk_hidden && pos > items_.key(i))
        return posk_hiddendata;
    return r.kind;
}

/* Inserts an item's units with the insertion attributes at pos. */
int32 story::placeitem(int32 pos, std::u16string_view units, itemrec rec)
{
    if (pos < 0 || pos > length() || initem(pos))
        return -43;
    if (units.size() > size_t(INT32_MAX / 2 - length()))
        return xtnomem;
    bool atcaret = selstart_ == selend_ && selstart_ == pos;
    return place(pos, units, atcaret ? caret_ : caretid(pos), &rec);
}

int32 story::insertitem(int32 pos, uint32 code, const uint8_t* data, int32 len)
{
    if (len < 0 || (len > 0 && data == nullptr) || len > INT32_MAX / 4)
        return -43;
    std::u16string u;
    try {
        u.reserve(size_t(len) + 1);
        u.push_back(kitemunit);
        for (int32 k = 0; k < len; ++k)
            u.push_back(char16_t(kdataunit | data[k]));
    } catch (const std::bad_alloc&) {
        return xtnomem;
    }
    return placeitem(pos, u, {posk_hidden, len + 1, code, 0, {}});
}

int32 story::insertanchored(int32 pos, int32 box)
{
    static const char16_t three[] = {kitemunit, kitemunit, kitemunit};
    return placeitem(pos, {three, 3}, {posk_anchored, 3, 1, box, {}});
}

int32 story::insertanchor(int32 pos, std::u16string name)
{
    static const char16_t one[] = {kitemunit};
    return placeitem(pos, {one, 1}, {posk_anchor, 1, 0, 0, std::move(name)});
}

storyitem story::iteminfo(int32 i) const
{
    const itemrec& r = recof(i);
    return {items_.key(i), r.kind, r.span, r.code, r.ref,
            r.kind == posk_anchor ? &r.name : nullptr};
}

bool story::itemat(int32 pos, storyitem* out) const
{
    int32 i = items_.lastat(pos);
    if (i < 0 || items_.key(i) != pos)
        return false;
    if (out)
        *out = iteminfo(i);
    return true;
}

/* Hidden and anchored items count when found; anchors do not. */
static bool matches(const storyitem& it, uint32 code)
{
    return it.kind != posk_anchor && (code == 0 || it.code == code);
}

bool story::finditem(int32 from, bool forward, uint32 code, int32 limit, storyitem* out) const
{
    if (forward) {
        for (int32 i = items_.firstfrom(from); i < items_.count() && items_.key(i) < limit; ++i) {
            storyitem it = iteminfo(i);
            if (matches(it, code)) {
                if (out)
                    *out = it;
                return true;
            }
        }
    } else {
        if (from == INT32_MIN)
            return false;
        for (int32 i = items_.lastat(from - 1); i >= 0 && items_.key(i) >= limit; --i) {
            storyitem it = iteminfo(i);
            if (matches(it, code)) {
                if (out)
                    *out = it;
                return true;
            }
        }
    }
    return false;
}

std::vector<uint8_t> story::itemdata(int32 pos) const
{
    std::vector<uint8_t> d;
    storyitem it;
    if (!itemat(pos, &it) || it.kind != posk_hidden)
        return d;
    for (int32 k = 1; k < it.span; ++k)
        d.push_back(uint8_t(units_.at(pos + k) & 0xFF));
    return d;
}

int32 story::removepairs(int32 start, int32 end, uint32 code, uint32 endcode)
{
    std::vector<storyitem> open;
    std::vector<std::pair<storyitem, storyitem>> pairs;
    for (int32 i = items_.firstfrom(start); i < items_.count() && items_.key(i) < end; ++i) {
        storyitem it = iteminfo(i);
        if (it.kind != posk_hidden)
            continue;
        if (it.code == endcode && !open.empty()) {
            pairs.push_back({open.back(), it});
            open.pop_back();
        } else if (it.code == code) {
            open.push_back(it);
        }
    }
    /* every position of the pairs, removed from the last one back */
    std::vector<std::pair<int32, int32>> spans;
    for (const auto& p : pairs) {
        spans.push_back({p.first.pos, p.first.pos + p.first.span});
        spans.push_back({p.second.pos, p.second.pos + p.second.span});
    }
    std::sort(spans.begin(), spans.end());
    int32 removed = 0;
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        removed += erase(it->first, it->second);
    return removed;
}

std::vector<storyitem> story::items() const
{
    std::vector<storyitem> v;
    for (int32 i = 0; i < items_.count(); ++i)
        v.push_back(iteminfo(i));
    return v;
}

/* ---- named anchors ---- */

void story::addanchor(int32 start, int32 end, std::u16string name)
{
    start = clamp(start);
    end = clamp(end);
    ranges_.push_back({std::min(start, end), std::max(start, end), std::move(name)});
}

const std::u16string* story::anchorat(int32 start, int32 end, int32* where) const
{
    for (int32 i = items_.firstfrom(start);
         i < items_.count() && (items_.key(i) == start || items_.key(i) < end); ++i) {
        const itemrec& r = recof(i);
        if (r.kind == posk_anchor) {
            if (where)
                *where = items_.key(i);
            return &r.name;
        }
    }
    for (const storyanchor& a : ranges_)
        if ((a.start <= start && start < a.end) || a.start == start) {
            if (where)
                *where = start;
            return &a.name;
        }
    return nullptr;
}

bool story::hasanchor(std::u16string_view name) const
{
    if (anchornames_.count(std::u16string(name)) != 0)
        return true;
    for (const storyanchor& a : ranges_)
        if (a.name == name)
            return true;
    return false;
}

/* ---- hyperlinks ---- */

void story::applylink(int32 start, int32 end, int32 id)
{
    int32 a = clamp(std::min(start, end));
    int32 b = clamp(std::max(start, end));
    if (a < b)
        setrange(links_, a, b, uint32(id < 0 ? 0 : id), 0, length());
}

int32 story::linkat(int32 pos) const
{
    return pos >= 0 && pos < length() ? int32(valueat(links_, pos, 0)) : 0;
}

std::vector<storylink> story::links() const
{
    std::vector<storylink> v;
    int32 n = links_.count();
    for (int32 i = 0; i < n; ++i)
        if (links_.value(i) != 0)
            v.push_back({links_.key(i), i + 1 < n ? links_.key(i + 1) : length(),
                         int32(links_.value(i))});
    return v;
}

size_t story::memoryuse() const
{
    size_t n = sizeof *this + units_.bytes() + runs_.bytes() + paras_.bytes() + items_.bytes() +
               links_.bytes();
    n += chars_.size() * (sizeof(charformat) + 48);
    n += parafmts_.size() * (sizeof(paraformat) + 48);
    for (uint32 i = 0; i < parafmts_.size(); ++i)
        n += parafmts_[i].tabs.capacity() * sizeof(tabstop);
    n += itemrecs_.capacity() * sizeof(itemrec) + freerecs_.capacity() * sizeof(uint32);
    for (const itemrec& r : itemrecs_)
        n += r.name.capacity() * sizeof(char16_t);
    n += anchornames_.size() * 64 + ranges_.capacity() * sizeof(storyanchor);
    return n;
}

}  // namespace host
