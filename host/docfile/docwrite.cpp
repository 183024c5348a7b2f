/* Writing a document text: everything the model holds of a document, with
 * values equal to their defaults left out so that small documents stay
 * small. Whatever a box record holds beyond its keyed fields is written
 * whole, so a load gives the same record back. */
#include <algorithm>
#include <map>

#include "host/docfile/docfile.h"
#include "host/docfile/docjson.h"
#include "host/model/spreads.h"

namespace host {

using namespace docjson;

namespace {

// Indexed by the box kind in boxobj, so the order must follow the boxkind values. boxobj turns a
// kind outside 0 to boxkind_table into boxkind_empty before it looks here, which keeps the index
// in range.
const char* const kkindnames[] = {"text", "picture", "empty", "line", "table"};

/* A value of plain JSON as the ordered JSON of the output. */
ojson ordered(const json& j)
{
    // Recurses through objects and arrays and keeps the number type of each leaf, so an integer
    // does not come out as a float. Plain JSON hands its keys over in sorted order, so a nested
    // object is written that way. Null and any type not named here become null.
    switch (j.type()) {
    case json::value_t::object: {
        ojson o = ojson::object();
        for (auto it = j.begin(); it != j.end(); ++it)
            o[it.key()] = ordered(it.value());
        return o;
    }
    case json::value_t::array: {
        ojson a = ojson::array();
        for (const json& e : j)
            a.push_back(ordered(e));
        return a;
    }
    case json::value_t::string: return j.get<std::string>();
    case json::value_t::boolean: return j.get<bool>();
    case json::value_t::number_integer: return j.get<int64_t>();
    case json::value_t::number_unsigned: return j.get<uint64_t>();
    case json::value_t::number_float: return j.get<double>();
    default: return nullptr;
    }
}

// Whole values become integers and the rest doubles: 131072 gives 2 and 98304 gives 1.5. The
// division by 65536 is exact in a double, so no fraction bits are lost. This returns plain JSON
// because the values go into the fields that boxobj hands to buildrecord.
json plainfixed(xtfixed v)
{
    if (v % 65536 == 0)
        return int32(v / 65536);
    return double(v) / 65536.0;
}

/* Writes the value under the key when it differs from its default. */
template <class T> void putnew(ojson& o, const char* key, const T& v, const T& d)
{
    if (v != d)
        o[key] = v;
}
void putfixed(ojson& o, const char* key, xtfixed v, xtfixed d)
{
    if (v != d)
        o[key] = fixedjson(v);
}

/* ---- attributes ---- */

ojson charobj(const charformat& f)
{
    // A default-constructed format is the measure of what to leave out, so changing a default in
    // charformat changes the meaning of texts already saved without that key. A format equal to
    // the default gives an empty object; the callers test for that first where they want no key at
    // all.
    const charformat d;
    ojson o = ojson::object();
    putnew(o, "font", f.font, d.font);
    putnew(o, "face", f.face, d.face);
    putfixed(o, "size", f.size, d.size);
    putfixed(o, "hscale", f.hscale, d.hscale);
    putnew(o, "scaleflags", f.scaleflags, d.scaleflags);
    putfixed(o, "kern", f.kern, d.kern);
    putfixed(o, "track", f.track, d.track);
    putfixed(o, "baseshift", f.baseshift, d.baseshift);
    putnew(o, "language", f.language, d.language);
    putnew(o, "readerbits", f.readerbits, d.readerbits);
    putfixed(o, "shade", f.shade, d.shade);
    putfixed(o, "opacity", f.opacity, d.opacity);
    putnew(o, "color", f.colorid, d.colorid);
    putnew(o, "pagekind", f.pagekind, d.pagekind);
    putnew(o, "style", f.styleid, d.styleid);
    return o;
}

ojson ruleobj(const rulefmt& r)
{
    const rulefmt d;
    ojson o = ojson::object();
    putfixed(o, "width", r.width, d.width);
    putnew(o, "style", r.style, d.style);
    putfixed(o, "shade", r.shade, d.shade);
    putnew(o, "color", r.colorid, d.colorid);
    putfixed(o, "leftindent", r.leftindent, d.leftindent);
    putfixed(o, "rightindent", r.rightindent, d.rightindent);
    putfixed(o, "position", r.position, d.position);
    return o;
}

ojson tabobj(const tabstop& t)
{
    const tabstop d;
    ojson o = ojson::object();
    // The position is written even when it is the default, so a tab stop never comes out as an
    // empty object.
    o["position"] = fixedjson(t.position);
    putnew(o, "align", t.align, d.align);
    if (t.alignchar != d.alignchar)
        o["char"] = charjson(t.alignchar);
    if (t.fill1 != d.fill1)
        o["fill"] = charjson(t.fill1);
    if (t.fill2 != d.fill2)
        o["fill2"] = charjson(t.fill2);
    return o;
}

ojson paraobj(const paraformat& f)
{
    const paraformat d;
    ojson o = ojson::object();
    // Taking int64_t lets integer fields of different widths share one helper, and makes narrow
    // ones come out as numbers rather than characters.
    auto put = [&](const char* k, int64_t v, int64_t dv) {
        if (v != dv)
            o[k] = v;
    };
    auto putfx = [&](const char* k, xtfixed v, xtfixed dv) {
        if (v != dv)
            o[k] = fixedjson(v);
    };
    put("flags", f.flags, d.flags);
    put("just", f.just, d.just);
    put("dropcaplines", f.dropcaplines, d.dropcaplines);
    put("dropcapchars", f.dropcapchars, d.dropcapchars);
    put("keeptgthrstart", f.keeptgthrstart, d.keeptgthrstart);
    put("keeptgthrend", f.keeptgthrend, d.keeptgthrend);
    put("hj", f.handjset, d.handjset);
    put("language", f.language, d.language);
    putfx("leftindent", f.leftindent, d.leftindent);
    putfx("firstindent", f.firstindent, d.firstindent);
    putfx("rightindent", f.rightindent, d.rightindent);
    putfx("leading", f.leading, d.leading);
    putfx("spcbefore", f.spcbefore, d.spcbefore);
    putfx("spcafter", f.spcafter, d.spcafter);
    // The rule is compared whole first, so an unchanged one leaves no empty object behind; a
    // changed one lists just the parts that differ.
    if (!(f.ruleabove == d.ruleabove))
        o["ruleabove"] = ruleobj(f.ruleabove);
    if (!(f.rulebelow == d.rulebelow))
        o["rulebelow"] = ruleobj(f.rulebelow);
    if (f.notabs)
        o["notabs"] = true;
    if (!f.tabs.empty()) {
        ojson tabs = ojson::array();
        for (const tabstop& t : f.tabs)
            tabs.push_back(tabobj(t));
        o["tabs"] = tabs;
    }
    put("style", f.styleid, d.styleid);
    return o;
}

/* The holder's own data by id; empty when it has none. */
ojson dataobj(xtholder h)
{
    ojson o = ojson::object();
    // An id that is listed but has no bytes to fetch is skipped. Callers take an empty result to
    // mean that no data key is needed.
    for (uint32 id : holderids(h))
        if (const std::vector<uint8_t>* bytes = holderdata(h, id))
            o[datakeyof(id)] = hexof(*bytes);
    return o;
}

/* ---- stories ---- */

struct writer {
    // docobj must fill all three maps over the whole box list before the first call of boxobj. The
    // methods are const and only read them, so a box written early can still refer to one that
    // stands later in the list. The box pointers in owners are borrowed and must stay valid until
    // writing ends.
    const document& d;
    std::map<xtboxref, int32> ids; /* the boxes other boxes refer to */
    /* per story the box whose story it is (the first of the document's
       boxes that shows it), and per anchored box the story it stands in */
    std::map<xtstoryref, const box*> owners;
    std::map<xtboxref, xtstoryref> anchoredin;

    int32 idof(xtboxref b) const
    {
        // A box without an entry in ids is written with its own reference number.
        auto it = ids.find(b);
        return it == ids.end() ? b : it->second;
    }
    int32 defaultpage(const box& b) const;
    ojson storyobj(const story& st) const;
    bool simple(const story& st) const;
    ojson boxobj(const box& b, const box* table, const boxbounds* defaults) const;
    ojson tableobj(const box& t) const;
};

bool writer::simple(const story& st) const
{
    // Decides between the short "text" form and the full "story" form in boxobj. A bare string can
    // carry neither formats, items, links, anchor ranges nor a selection, so any one of these
    // rules it out. The run count is tested first so that charruns()[0] exists when it is read.
    if (st.runcount() != 1 || !(*st.charruns()[0].f == charformat{}) || !st.items().empty() ||
        !st.links().empty() || !st.anchorranges().empty() || st.selstart() != 0 ||
        st.selend() != 0)
        return false;
    for (int32 i = 0; i < st.paragraphcount(); ++i)
        if (!(st.para(i) == paraformat{}))
            return false;
    return true;
}

ojson writer::storyobj(const story& st) const
{
    // Walks the story by position with two cursors, ri in the format runs and ii in the items.
    // With "ab", a one-place item at 2 and "cd" in the default format, the output is "ab", the
    // item's object, "cd".
    ojson o = ojson::object();
    ojson runs = ojson::array();
    std::vector<storyrun> cr = st.charruns();
    std::vector<storyitem> items = st.items();
    /* text waiting to be written, so that pieces of one run stay one */
    std::u16string text;
    // Null means that no text is waiting. Otherwise it points at the format of a run in cr, which
    // therefore has to outlive the loop.
    const charformat* textattrs = nullptr;
    auto flush = [&]() {
        if (textattrs == nullptr)
            return;
        ojson t = tojson(text);
        // Text in the default format is written as a bare string; other text needs an object to
        // hold its attributes.
        if (*textattrs == charformat{}) {
            runs.push_back(t);
        } else {
            ojson r = ojson::object();
            r["text"] = t;
            r["attrs"] = charobj(*textattrs);
            runs.push_back(r);
        }
        text.clear();
        textattrs = nullptr;
    };
    int32 len = st.length();
    size_t ri = 0, ii = 0;
    for (int32 pos = 0; pos < len;) {
        // An item at this position goes before any text. Only items[ii] is looked at, so the items
        // must come in rising position and must not overlap.
        if (ii < items.size() && items[ii].pos == pos) {
            const storyitem& it = items[ii++];
            // Waiting text stands before the item, so it has to go out first or the order of the
            // story would change.
            flush();
            ojson r = ojson::object();
            if (it.kind == posk_hidden) {
                r["hidden"] = fourccjson(it.code);
                // The bytes of a hidden item are written only when it spans more than one
                // position.
                if (it.span > 1)
                    r["data"] = hexof(st.itemdata(pos));
            } else if (it.kind == posk_anchored) {
                r["box"] = idof(it.ref);
            } else {
                r["anchor"] = tojson(it.name ? *it.name : std::u16string());
            }
            // An item has a character format of its own, taken at its first position, since it is
            // not part of any text run.
            const charformat& f = st.charat(pos);
            if (!(f == charformat{}))
                r["attrs"] = charobj(f);
            runs.push_back(r);
            // Steps over everything the item covers. The minimum of 1 keeps the loop moving when a
            // span is 0.
            pos += std::max(1, it.span);
            continue;
        }
        // Skips runs that end at or before pos but stops on the last one, so cr[ri] stays a valid
        // run for text beyond the end of the runs.
        while (ri + 1 < cr.size() && cr[ri].end <= pos)
            ++ri;
        // The piece ends at the end of the run, at the next item or at the end of the story,
        // whichever comes first. If the last run ends too early, the rest of the story is taken
        // with that run's format.
        int32 end = std::min(len, cr[ri].end > pos ? cr[ri].end : len);
        if (ii < items.size())
            end = std::min(end, items[ii].pos);
        // Flushes only when the format differs by value, so neighbouring runs with equal formats
        // come out as one piece.
        if (textattrs != nullptr && !(*textattrs == *cr[ri].f))
            flush();
        textattrs = cr[ri].f;
        text += st.text(pos, end);
        pos = end;
    }
    flush();
    if (!runs.empty())
        o["runs"] = runs;

    // Paragraphs are matched by their place in the array. Those after the last changed one are
    // dropped, while unchanged ones before it stay as empty objects to hold the places. With four
    // paragraphs of which only the second is changed, last is 1 and two entries are written.
    int32 last = -1;
    for (int32 i = 0; i < st.paragraphcount(); ++i)
        if (!(st.para(i) == paraformat{}))
            last = i;
    if (last >= 0) {
        ojson paras = ojson::array();
        for (int32 i = 0; i <= last; ++i)
            paras.push_back(paraobj(st.para(i)));
        o["paras"] = paras;
    }
    std::vector<storylink> links = st.links();
    if (!links.empty()) {
        ojson ls = ojson::array();
        for (const storylink& l : links)
            ls.push_back({{"start", l.start}, {"end", l.end}, {"id", l.id}});
        o["links"] = ls;
    }
    if (!st.anchorranges().empty()) {
        ojson as = ojson::array();
        for (const storyanchor& a : st.anchorranges()) {
            ojson x = ojson::object();
            x["start"] = a.start;
            x["end"] = a.end;
            x["name"] = tojson(a.name);
            as.push_back(x);
        }
        o["anchors"] = as;
    }
    // A selection of 0 to 0 is the default and is left out; otherwise start and end go out as a
    // pair.
    if (st.selstart() != 0 || st.selend() != 0)
        o["selection"] = {st.selstart(), st.selend()};
    return o;
}

/* ---- boxes ---- */

/* The default page of the box: its table's, the page of the box whose
 * story it is anchored in (while its item still stands there), else 1 (0
 * when the document has no pages). */
int32 writer::defaultpage(const box& b) const
{
    // The order matters: a cell takes the page of its table before any anchoring is looked at. The
    // result is compared with the box's page in boxobj, so a change here changes which boxes get a
    // "page" key.
    if (const box* t = celltable(b))
        return t->page;
    auto in = anchoredin.find(b.ref);
    if (in != anchoredin.end()) {
        auto owner = owners.find(in->second);
        if (owner != owners.end())
            return owner->second->page;
    }
    return d.pages.empty() ? 0 : 1;
}

// table is the table whose cell this box is, or null for a box of the document's own list.
// defaults gives the bounds that may be left out; when it is null, those of a new box of this kind
// are used.
ojson writer::boxobj(const box& b, const box* table, const boxbounds* defaults) const
{
    ojson o = ojson::object();
    // Only boxes that something refers to have an entry in ids, so the others are written without
    // an id.
    if (ids.count(b.ref))
        o["id"] = ids.at(b.ref);
    int32 kind = b.kind >= 0 && b.kind <= boxkind_table ? b.kind : boxkind_empty;
    if (kind != boxkind_text)
        o["kind"] = kkindnames[kind];
    if (!b.name.empty())
        o["name"] = tojson(b.name);
    // Left out when the page can be worked out from the table or the anchoring story, so moving a
    // table does not leave page numbers in its cells' text.
    if (b.page != defaultpage(b))
        o["page"] = b.page;
    /* the spread as the box lies beside it now (fewer spreads after a
       change of facing pages keep it on the last one) */
    int32 spread = std::clamp(b.spread, 1, std::max(1, spreadcount(d)));
    // The spread is written only for a box on page 0. With three spreads, a stored 5 is written as
    // 3, and a stored 0 becomes 1 and is left out.
    if (b.page == 0 && spread != 1)
        o["spread"] = spread;

    /* the record: its shape, bounds and keyed fields where they differ from
       a new box's, and whole when that does not tell all of it */
    std::vector<uint8_t> actual = b.record;
    // Gives the copy the full record size, so that the field reads below stay inside it: a short
    // record is filled up with zeros and a longer one is cut.
    actual.resize(size_t(kboxrecsize), 0);
    std::vector<uint8_t> base = newboxrecord(kind);
    uint8 shape = boxfield<uint8>(actual.data(), boxlay::shape);
    bool free = isfreeshape(shape);
    json fields = json::object();
    if (shape != boxfield<uint8>(base.data(), boxlay::shape))
        fields["shape"] = shape;
    // A free shape gets no "bounds" key. If its bounds are not what a rebuilt record would have,
    // the comparison further down catches that and the whole record is written.
    if (!free) {
        boxbounds now{boxfield<int32>(actual.data(), boxlay::bounds),
                      boxfield<int32>(actual.data(), boxlay::bounds + 4),
                      boxfield<int32>(actual.data(), boxlay::bounds + 8),
                      boxfield<int32>(actual.data(), boxlay::bounds + 12)};
        boxbounds dflt = defaults ? *defaults
                                  : boxbounds{boxfield<int32>(base.data(), boxlay::bounds),
                                              boxfield<int32>(base.data(), boxlay::bounds + 4),
                                              boxfield<int32>(base.data(), boxlay::bounds + 8),
                                              boxfield<int32>(base.data(), boxlay::bounds + 12)};
        // The four values go out in the order top, left, bottom, right.
        if (!(now == dflt))
            fields["bounds"] = {plainfixed(now.top), plainfixed(now.left), plainfixed(now.bottom),
                                plainfixed(now.right)};
    }
    for (size_t k = 0; k < krecfieldcount; ++k) {
        const recfield& f = krecfields[k];
        if (!fieldapplies(f, kind))
            continue;
        // A field of several values is written whole as soon as one of them differs, because the
        // values are told apart only by their place in the array.
        bool differs = false;
        for (int32 i = 0; i < f.count; ++i)
            differs |= fieldget(actual, f, i) != fieldget(base, f, i);
        if (!differs)
            continue;
        json v = json::array();
        for (int32 i = 0; i < f.count; ++i) {
            int64_t x = fieldget(actual, f, i);
            v.push_back(f.type == ft_fixed ? plainfixed(xtfixed(x)) : json(x));
        }
        // A field with a single value is written as that value, not as an array of one.
        fields[f.key] = f.count == 1 ? v[0] : v;
    }
    // The points themselves are written under "points", so the reference is cleared here. Left in,
    // it would take part in the comparison and could end up in the hex of the record.
    if (free)
        setboxfield<int32>(actual.data(), boxlay::shaperef, 0);
    // Builds a record from just the fields gathered so far and compares it byte for byte. Any
    // difference, for instance in a byte that no field covers, adds the whole record as hex. The
    // same defaults are passed in, so bounds left out above come back as they were.
    if (buildrecord(node{fields, ""}, kind, defaults) != actual)
        fields["record"] = hexof(actual);
    // fields keeps its keys sorted, so they are copied one by one to get a fixed order: shape,
    // bounds, the keyed fields in the order of krecfields, then the record.
    for (const char* k : {"shape", "bounds"})
        if (fields.contains(k))
            o[k] = ordered(fields[k]);
    for (size_t k = 0; k < krecfieldcount; ++k)
        if (fields.contains(krecfields[k].key))
            o[krecfields[k].key] = ordered(fields[krecfields[k].key]);
    if (fields.contains("record"))
        o["record"] = ordered(fields["record"]);
    if (free) {
        ojson pts = ojson::array();
        // Read from the box's own record, because the copy in actual has had its reference
        // cleared.
        int32 ref = boxfield<int32>(b.record.data(), boxlay::shaperef);
        if (const std::vector<int32>* p = shapepoints(ref))
            for (int32 v : *p)
                pts.push_back(fixedjson(v));
        o["points"] = pts;
    }

    // The expected value is 1 for a cell of a table and 0 for any other box; only a departure from
    // that is written.
    if (b.cellkind != (table ? 1 : 0))
        o["cellkind"] = b.cellkind;
    if (b.hyperlink != 0)
        o["hyperlink"] = b.hyperlink;
    if (!b.boxdata.empty())
        o["boxdata"] = hexof(b.boxdata);
    ojson data = dataobj(b.holders[0]);
    if (!data.empty())
        o["data"] = data;
    ojson data2 = dataobj(b.holders[1]);
    if (!data2.empty())
        o["data2"] = data2;

    // Only the first box of a chain carries the story; later ones are reached through "next". A
    // story that cannot be found is written as null, which sets it apart from an empty text.
    if (kind == boxkind_text && b.prev == 0) {
        const story* st = findstory(b.story);
        if (st == nullptr)
            o["story"] = nullptr;
        else if (simple(*st))
            o["text"] = tojson(st->text());
        else
            o["story"] = storyobj(*st);
    }
    // For a cell the link to a next box is not written.
    if (kind == boxkind_text && b.next != 0 && table == nullptr)
        o["next"] = idof(b.next);
    if (kind == boxkind_picture && b.picture.present) {
        const boxpicture& p = b.picture;
        const boxpicture dp;
        ojson pic = ojson::object();
        if (!p.file.empty())
            pic["file"] = tojson8(p.file);
        if (p.filetype != 0)
            pic["type"] = fourccjson(p.filetype);
        putnew(pic, "kind", p.kind, dp.kind);
        if (!p.data.empty())
            pic["data"] = hexof(p.data);
        putnew(pic, "attr1", p.attr1, dp.attr1);
        putfixed(pic, "attr2", p.attr2, dp.attr2);
        putfixed(pic, "attr3", p.attr3, dp.attr3);
        putnew(pic, "field1", p.field1, dp.field1);
        putnew(pic, "field2", p.field2, dp.field2);
        // Written even when the object is empty, so a picture that is present with nothing but
        // defaults still differs from no picture.
        o["picture"] = pic;
    }
    // A cell never writes a table of its own, so boxobj and tableobj call each other only one
    // level deep.
    if (kind == boxkind_table && table == nullptr)
        o["table"] = tableobj(b);
    return o;
}

ojson gridobj(const gridline& g)
{
    ojson a = ojson::array();
    int64_t v[8];
    for (int i = 0; i < 5; ++i)
        v[i] = g.v[i];
    for (int i = 0; i < 3; ++i)
        v[5 + i] = g.w[i];
    // Zeros at the end are dropped, those in between stay to hold their places: 1, 0, 2 followed
    // by five zeros gives [1, 0, 2], and a line of zeros gives [].
    int n = 8;
    while (n > 0 && v[n - 1] == 0)
        --n;
    for (int i = 0; i < n; ++i)
        a.push_back(v[i]);
    return a;
}

ojson writer::tableobj(const box& t) const
{
    const tabledef& g = t.table;
    ojson o = ojson::object();
    o["rows"] = g.rows;
    o["columns"] = g.columns;
    // All or nothing: one size off the default writes the entire list, since the entries are
    // matched by place. An empty list counts as all default and is left out.
    auto fxlist = [](const std::vector<int32>& v, xtfixed dflt, ojson& out) {
        bool any = std::any_of(v.begin(), v.end(), [&](int32 x) { return x != dflt; });
        if (!any)
            return false;
        out = ojson::array();
        for (int32 x : v)
            out.push_back(fixedjson(x));
        return true;
    };
    ojson w, h;
    if (fxlist(g.colwidths, 72 * kone, w))
        o["widths"] = w;
    if (fxlist(g.rowheights, 24 * kone, h))
        o["heights"] = h;
    auto lines = [](const std::vector<gridline>& v, ojson& out) {
        if (std::all_of(v.begin(), v.end(), [](const gridline& x) { return x == gridline{}; }))
            return false;
        out = ojson::array();
        for (const gridline& x : v)
            out.push_back(gridobj(x));
        return true;
    };
    ojson vl, hl;
    if (lines(g.vlines, vl))
        o["vlines"] = vl;
    if (lines(g.hlines, hl))
        o["hlines"] = hl;

    /* cells by default cover their places in the grid */
    int32 top = boxfield<int32>(t.record.data(), boxlay::bounds);
    int32 left = boxfield<int32>(t.record.data(), boxlay::bounds + 4);
    // The running edges are summed in 64 bits and brought back into the int32 range here, so large
    // sizes cannot overflow.
    auto clip = [](int64_t v) { return int32(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    ojson rows = ojson::array();
    int64_t y = top;
    for (int32 r = 0; r < g.rows; ++r) {
        ojson row = ojson::array();
        int64_t x = left;
        // A row or column with no stored size counts as 0, so its cells get empty default bounds
        // and the next one starts at the same edge.
        int32 rh = size_t(r) < g.rowheights.size() ? g.rowheights[size_t(r)] : 0;
        for (int32 c = 0; c < g.columns; ++c) {
            int32 cw = size_t(c) < g.colwidths.size() ? g.colwidths[size_t(c)] : 0;
            // Cells are stored row by row: with 3 columns, row 1 and column 2 give index 5. A cell
            // list shorter than the grid gives a null cell, which is written as an empty object.
            size_t i = size_t(r) * size_t(g.columns) + size_t(c);
            const tablecell* cell = i < g.cells.size() ? &g.cells[i] : nullptr;
            const box* cb = cell ? findbox(cell->box) : nullptr;
            ojson co = ojson::object();
            if (cb != nullptr) {
                // The place in the grid is the default for the cell's bounds. With the left edge
                // at 0 and widths of 72 and 100, the second cell runs from 72 to 172, and bounds
                // are written only if the box lies elsewhere.
                boxbounds dflt{clip(y), clip(x), clip(y + rh), clip(x + cw)};
                co = boxobj(*cb, &t, &dflt);
            }
            if (cell && cell->origin)
                co["merge"] = {cell->across, cell->down};
            // A cell with nothing but plain text shrinks to a bare string. The merge pair has to
            // be added before this test, or a merged cell would lose it.
            if (co.size() == 1 && co.contains("text"))
                row.push_back(co["text"]);
            else
                row.push_back(co);
            x += cw;
        }
        rows.push_back(row);
        y += rh;
    }
    o["cells"] = rows;
    return o;
}

/* ---- the document ---- */

ojson docobj(const document& d)
{
    writer w{d, {}, {}, {}};
    /* ids for the boxes that others refer to: their place in the list, from 1 */
    std::map<xtboxref, int32> place;
    for (size_t i = 0; i < d.boxes.size(); ++i)
        place[d.boxes[i]] = int32(i) + 1;
    // Gives an id only to a box in the document's list; for other references, 0 among them,
    // nothing is recorded. The third box in the list gets id 3, however few boxes have ids.
    auto refer = [&](xtboxref b) {
        auto it = place.find(b);
        if (it != place.end())
            w.ids[b] = it->second;
    };
    const box* cur = curdocument() == &d ? curbox() : nullptr;
    if (cur != nullptr)
        refer(cur->ref);
    // This pass has to be complete before any box is written, because links, owners and anchored
    // boxes may point to boxes further on in the list.
    for (xtboxref ref : d.boxes) {
        const box* b = findbox(ref);
        if (b == nullptr)
            continue;
        // insert keeps an entry that is already there, so the first box in list order stays the
        // owner of a story shared by a chain.
        if (b->story != 0)
            w.owners.insert({b->story, b});
        if (b->next != 0)
            refer(b->next);
        // The items are read only at the first box of a chain, which is also the only one that
        // writes the story.
        if (const story* st = b->prev == 0 ? findstory(b->story) : nullptr)
            for (const storyitem& it : st->items())
                if (it.kind == posk_anchored) {
                    refer(it.ref);
                    w.anchoredin[it.ref] = b->story;
                }
    }

    ojson o = ojson::object();
    if (d.facing)
        o["facing"] = true;
    // The first name is written even when it is empty, so that the second keeps its place in the
    // array.
    if (!d.files[0].empty() || !d.files[1].empty()) {
        ojson fs = ojson::array();
        fs.push_back(tojson8(d.files[0]));
        if (!d.files[1].empty())
            fs.push_back(tojson8(d.files[1]));
        o["files"] = fs;
    }
    if (d.whichfile != 0)
        o["whichfile"] = d.whichfile;

    // A colour is left out only when both id and name match an entry here, so a fixed colour with
    // another name is still written.
    static const colorentry fixedcolors[] = {
        {0, u"White"}, {1, u"Black"}, {5, u"Cyan"}, {6, u"Magenta"}, {7, u"Yellow"}};
    ojson colors = ojson::array();
    for (const colorentry& c : d.colors) {
        bool isfixed = std::any_of(
            std::begin(fixedcolors), std::end(fixedcolors),
            [&](const colorentry& f) { return f.id == c.id && f.name == c.name; });
        if (!isfixed)
            colors.push_back({{"id", c.id}, {"name", tojson(c.name)}});
    }
    if (!colors.empty())
        o["colors"] = colors;
    if (!d.fonts.empty()) {
        ojson fonts = ojson::array();
        for (const fontentry& f : d.fonts)
            fonts.push_back({{"id", f.id}, {"name", tojson(f.name)}});
        o["fonts"] = fonts;
    }
    ojson cs = ojson::array();
    for (const charsheetdef& s : d.charsheets) {
        // The style sheet is left out only when every part has its usual value; a "Normal" with a
        // changed format is written in full.
        if (s.id == 0 && s.name == u"Normal" && s.basedon == -1 && s.attrs == charformat{})
            continue;
        ojson x = ojson::object();
        x["id"] = s.id;
        x["name"] = tojson(s.name);
        if (s.basedon != -1)
            x["basedon"] = s.basedon;
        if (!(s.attrs == charformat{}))
            x["attrs"] = charobj(s.attrs);
        cs.push_back(x);
    }
    if (!cs.empty())
        o["charsheets"] = cs;
    ojson ps = ojson::array();
    for (const parasheetdef& s : d.parasheets) {
        // Here -1 is the usual value of basedon and nextstyle but -2 that of charstyle, so a
        // charstyle of -1 is written.
        if (s.id == 0 && s.name == u"Normal" && s.basedon == -1 && s.cattrs == charformat{} &&
            s.pattrs == paraformat{} && s.nextstyle == -1 && s.charstyle == -2)
            continue;
        ojson x = ojson::object();
        x["id"] = s.id;
        x["name"] = tojson(s.name);
        if (s.basedon != -1)
            x["basedon"] = s.basedon;
        if (!(s.cattrs == charformat{}))
            x["attrs"] = charobj(s.cattrs);
        if (!(s.pattrs == paraformat{}))
            x["para"] = paraobj(s.pattrs);
        if (s.nextstyle != -1)
            x["next"] = s.nextstyle;
        if (s.charstyle != -2)
            x["charstyle"] = s.charstyle;
        ps.push_back(x);
    }
    if (!ps.empty())
        o["parasheets"] = ps;
    ojson hjs = ojson::array();
    for (const hjdef& h : d.hjs)
        if (!(h.id == 0 && h.name == u"Standard"))
            hjs.push_back({{"id", h.id}, {"name", tojson(h.name)}});
    if (!hjs.empty())
        o["hjs"] = hjs;

    // The key is left out for exactly one master with these two names and no data. An empty list
    // of masters is not that case and is written as an empty array.
    bool plainmasters = d.masters.size() == 1 && d.masters[0].name == u"A-Master A" &&
                        d.masters[0].othername == u"Master A" &&
                        holderids(d.masters[0].holder).empty();
    if (!plainmasters) {
        ojson ms = ojson::array();
        for (const masterpage& m : d.masters) {
            ojson data = dataobj(m.holder);
            // A master with only a name is written as a bare string, others as an object.
            if (m.othername.empty() && data.empty()) {
                ms.push_back(tojson(m.name));
                continue;
            }
            ojson x = ojson::object();
            x["name"] = tojson(m.name);
            if (!m.othername.empty())
                x["other"] = tojson(m.othername);
            if (!data.empty())
                x["data"] = data;
            ms.push_back(x);
        }
        o["masters"] = ms;
    }
    bool plainpages = std::all_of(d.pages.begin(), d.pages.end(), [](const page& p) {
        return p.master == 3 && holderids(p.holder).empty();
    });
    // Pages take one of three forms: no key for a single plain page, a count when all are plain
    // (twelve give 12, none gives 0), and otherwise an array with one entry for each page.
    if (!(plainpages && d.pages.size() == 1)) {
        if (plainpages) {
            o["pages"] = d.pages.size();
        } else {
            ojson pages = ojson::array();
            for (const page& p : d.pages) {
                ojson data = dataobj(p.holder);
                if (data.empty())
                    pages.push_back(p.master);
                else
                    pages.push_back({{"master", p.master}, {"data", data}});
            }
            o["pages"] = pages;
        }
    }
    if (!d.hyperlinks.empty()) {
        static const char* const kinds[] = {"url", "file", "anchor", "page"};
        ojson hs = ojson::array();
        for (const hyperlink& l : d.hyperlinks) {
            ojson x = ojson::object();
            // Kinds 1 to 4 are written by name, 1 being "url"; any other goes out as its number
            // and so is not lost.
            if (l.kind >= 1 && l.kind <= 4)
                x["kind"] = kinds[l.kind - 1];
            else
                x["kind"] = l.kind;
            x["name"] = tojson(l.name);
            if (!l.dest.empty())
                x["dest"] = tojson(l.dest);
            if (l.page != 0)
                x["page"] = l.page;
            hs.push_back(x);
        }
        o["hyperlinks"] = hs;
    }
    ojson data = dataobj(d.holder);
    if (!data.empty())
        o["data"] = data;

    ojson boxes = ojson::array();
    xtboxref first = 0;
    for (xtboxref ref : d.boxes) {
        const box* b = findbox(ref);
        // Cells are written inside their table, so they are skipped here and do not count as the
        // first box either.
        if (b == nullptr || celltable(*b) != nullptr)
            continue;
        if (first == 0)
            first = ref;
        const box* table = nullptr;
        boxbounds tb;
        const boxbounds* defaults = nullptr;
        if (b->kind == boxkind_table) {
            /* a table is by default as large as its grid */
            std::vector<uint8_t> base = newboxrecord(boxkind_table);
            // Sizes are summed in 64 bits and the far edges clamped to int32. This matches the way
            // tableobj lays out the cells, so a table as large as its grid needs no bounds.
            int64_t h = 0, wd = 0;
            for (int32 x : b->table.rowheights)
                h += x;
            for (int32 x : b->table.colwidths)
                wd += x;
            tb.top = boxfield<int32>(base.data(), boxlay::bounds);
            tb.left = boxfield<int32>(base.data(), boxlay::bounds + 4);
            tb.bottom = int32(std::clamp<int64_t>(tb.top + h, INT32_MIN, INT32_MAX));
            tb.right = int32(std::clamp<int64_t>(tb.left + wd, INT32_MIN, INT32_MAX));
            defaults = &tb;
        }
        boxes.push_back(w.boxobj(*b, table, defaults));
    }
    if (!boxes.empty())
        o["boxes"] = boxes;
    // Only the current document has a current box to record. It is left out when it is the first
    // box that is not a cell; no current box in a document that has boxes is written as 0.
    if (curdocument() == &d) {
        xtboxref c = cur ? cur->ref : 0;
        if (c != first)
            o["current"] = c ? w.idof(c) : 0;
    }
    return o;
}

/* Writes the value indented by two spaces a level, with arrays of plain
 * values (bounds, points, grid lines, data) on one line. */
void print(const ojson& j, int indent, std::string& out)
{
    auto scalar = [](const ojson& v) { return !v.is_object() && !v.is_array(); };
    auto pad = [&](int n) { out.append(size_t(n), ' '); };
    if (j.is_object() && !j.empty()) {
        // Three layouts follow: an object takes a line for each key, an array holding any object
        // or array takes a line for each element, and an array of plain values stays on one line.
        // Empty objects and arrays come out as {} and [].
        out += "{\n";
        size_t k = 0;
        for (auto it = j.begin(); it != j.end(); ++it) {
            pad(indent + 2);
            // The key is dumped as a JSON string to get its quotes and escapes. The replace
            // handler puts a replacement character for invalid UTF-8, where the default handler
            // would throw and end the save.
            out += ojson(it.key()).dump(-1, ' ', false, ojson::error_handler_t::replace);
            out += ": ";
            print(it.value(), indent + 2, out);
            out += ++k < j.size() ? ",\n" : "\n";
        }
        pad(indent);
        out += '}';
    } else if (j.is_array() && !j.empty() && !std::all_of(j.begin(), j.end(), scalar)) {
        out += "[\n";
        for (size_t k = 0; k < j.size(); ++k) {
            pad(indent + 2);
            print(j[k], indent + 2, out);
            out += k + 1 < j.size() ? ",\n" : "\n";
        }
        pad(indent);
        out += ']';
    } else if (j.is_array()) {
        out += '[';
        for (size_t k = 0; k < j.size(); ++k) {
            if (k)
                out += ", ";
            out += j[k].dump(-1, ' ', false, ojson::error_handler_t::replace);
        }
        out += ']';
    } else {
        out += j.dump(-1, ' ', false, ojson::error_handler_t::replace);
    }
}

}  // namespace

std::string savetext(const document& d)
{
    // The whole document is first built as ordered JSON and then printed, so keys appear in the
    // order in which the functions above insert them.
    std::string out;
    print(docobj(d), 0, out);
    return out + "\n";
}

}  // namespace host
