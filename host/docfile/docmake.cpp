/* Making a document of the model from a checked plan, and loading a
 * document text: parse, read and check the plan, and only then make. */
#include <algorithm>
#include <map>

#include "host/docfile/docfile.h"
#include "host/docfile/docplan.h"

namespace host::docplan {

using namespace docjson;

namespace {

/* ---- making the document ---- */

void putdata(xtholder h, const std::map<uint32, std::vector<uint8_t>>& data)
{
    // The map holds each id once, so no entry overwrites another of the same plan.
    for (const auto& [id, bytes] : data)
        setholderdata(h, id, bytes);
}

/* Gives a box (or a cell) made for the plan its record, shape, name,
 * own data and picture. */
void fillbox(box& x, const planbox& b)
{
    // The record goes in before the shape. For a free shape its shape reference is still 0, and
    // assigning the record after setboxfreeshape would overwrite whatever that call put there.
    x.record = b.record;
    if (b.hasshape)
        setboxfreeshape(x, boxfield<uint8>(b.record.data(), boxlay::shape), b.points);
    x.name = b.name;
    x.cellkind = b.cellkind;
    x.hyperlink = b.hyperlink;
    x.boxdata = b.boxdata;
    putdata(x.holders[0], b.data[0]);
    putdata(x.holders[1], b.data[1]);
    if (b.kind == boxkind_picture)
        x.picture = b.picture;
}

/* Makes the box (a table with its cells); refs gets every box's
 * reference in the order of making. */
void makebox(document& d, const planbox& b, std::vector<xtboxref>& refs)
{
    box* x = nullptr;
    if (b.kind == boxkind_table) {
        x = addtable(d, b.grid.rows, b.grid.columns, {});
        if (x == nullptr)
            throw fault{b.path, "the table could not be made"};
    } else if (b.kind == boxkind_text) {
        // A null story in the text gives a box with no story at all; otherwise the box starts with
        // an empty one that makestory fills later.
        x = b.story.present ? &addtextbox(d, u"") : &addbox(d, boxkind_text);
    } else {
        x = &addbox(d, b.kind);
    }
    xtboxref ref = x->ref;
    // fill pairs refs[i] with p.order[i], so exactly one reference is pushed per box, the table
    // before its cells and the cells row by row.
    refs.push_back(ref);
    fillbox(*x, b);
    if (b.kind != boxkind_table)
        return;

    x->table.vlines = b.grid.vlines;
    x->table.hlines = b.grid.hlines;
    x->table.colwidths = b.grid.colwidths;
    x->table.rowheights = b.grid.rowheights;
    int32 cols = b.grid.columns;
    for (size_t i = 0; i < b.cells.size(); ++i) {
        const planbox& c = b.cells[i];
        // Cells lie row by row: in a table of 3 columns, cell 4 is row 1, column 1.
        int32 r = int32(i) / cols, col = int32(i) % cols;
        // The table is looked up by reference for each cell, so no pointer has to survive the
        // making of another box.
        box* t = findbox(ref);
        box* cb = c.kind == boxkind_picture ? setpicturecell(*t, r, col)
                                            : findbox(tablecellat(*t, r, col)->box);
        refs.push_back(cb->ref);
        fillbox(*cb, c);
    }
    // Merges wait until all cells have their records and references, so covered cells are in refs
    // too.
    box* t = findbox(ref);
    for (const planmerge& m : b.merges)
        if (!mergecells(*t, m.row, m.column, m.across, m.down))
            throw fault{b.path, "the merge could not be made"};
}

// Fills the story of one box piece by piece. Boxes without a story, or whose text gave none, are
// left as they are. It runs once every box exists, because an anchored piece looks up its box by
// id.
void makestory(const planbox& b, xtboxref ref, const std::map<int32, xtboxref>& byid)
{
    box* x = findbox(ref);
    story* st = x ? findstory(x->story) : nullptr;
    if (st == nullptr || !b.story.given)
        return;
    // Each span must equal what readstory counted for the piece, or later ranges would shift. Text
    // of 2 units, then a hidden item with 4 bytes of data, moves pos from 0 to 2 to 7.
    int32 pos = 0;
    for (const planpiece& pc : b.story.pieces) {
        int32 r = 0, span = 0;
        switch (pc.kind) {
        case posk_text:
            r = st->insert(pos, pc.text, &pc.attrs);
            span = int32(pc.text.size());
            break;
        case posk_hidden:
            r = st->insertitem(pos, pc.code, pc.data.data(), int32(pc.data.size()));
            span = 1 + int32(pc.data.size());
            break;
        case posk_anchored:
            /* its page is set with every box's below */
            r = anchorbox(*findbox(byid.at(pc.box)), x->story, pos, false);
            span = 3;
            break;
        default:
            r = st->insertanchor(pos, pc.text);
            span = 1;
            break;
        }
        if (r != 0)
            throw fault{pc.path, "the story could not take it (" + std::to_string(r) + ")"};
        // Text took its attributes on insertion; an item gets them afterwards, over its whole
        // span.
        if (pc.kind != posk_text)
            st->setchar(pos, pos + span, pc.attrs);
        pos += span;
    }
    // Paragraphs are set by index, and the index is only right once all the text with its
    // paragraph ends is in.
    for (size_t i = 0; i < b.story.paras.size(); ++i)
        st->setpara(int32(i), b.story.paras[i]);
    for (const storylink& l : b.story.links)
        st->applylink(l.start, l.end, l.id);
    for (const storyanchor& a : b.story.anchors)
        st->addanchor(a.start, a.end, a.name);
    st->select(b.story.selstart, b.story.selend);
}

/* Fills the new document d with what the plan holds. */
void fill(document& d, const plan& p)
{
    const std::vector<int32>& pages = p.boxpages;
    d.facing = p.facing;
    d.files[0] = p.files[0];
    d.files[1] = p.files[1];
    d.whichfile = p.whichfile;
    d.colors = p.colors;
    d.fonts = p.fonts;
    d.charsheets = p.charsheets;
    d.parasheets = p.parasheets;
    d.hjs = p.hjs;
    d.hyperlinks = p.hyperlinks;
    putdata(d.holder, p.data);
    /* the new document's master and page are taken over */
    d.masters.resize(std::min(d.masters.size(), p.masters.size()));
    // Masters the new document already has are reused and only the lacking ones are added: with
    // one there and three planned, index 0 is reused and 1 and 2 are made.
    for (size_t i = 0; i < p.masters.size(); ++i) {
        if (i >= d.masters.size())
            addmaster(d, {}, {});
        d.masters[i].name = p.masters[i].name;
        d.masters[i].othername = p.masters[i].other;
        putdata(d.masters[i].holder, p.masters[i].data);
    }
    d.pages.resize(std::min(d.pages.size(), p.pages.size()));
    for (size_t i = 0; i < p.pages.size(); ++i) {
        if (i >= d.pages.size())
            d.pages.push_back({p.pages[i].master, newholder()});
        d.pages[i].master = p.pages[i].master;
        putdata(d.pages[i].holder, p.pages[i].data);
    }

    std::vector<xtboxref> refs;
    for (const planbox& b : p.boxes)
        makebox(d, b, refs);
    std::map<int32, xtboxref> byid;
    for (size_t i = 0; i < p.order.size(); ++i)
        if (p.order[i]->id != 0)
            byid[p.order[i]->id] = refs[i];
    /* chains, each from its first box on */
    for (size_t i = 0; i < p.order.size(); ++i) {
        // A box with one before it is reached from the first of its chain, so each link is made
        // once. For a chain of indexes 4, 7, 2 only 4 starts a walk, joining 4 to 7 and then 7 to
        // 2.
        if (p.chainprev[i] != SIZE_MAX)
            continue;
        for (size_t a = i; p.chainnext[a] != SIZE_MAX; a = p.chainnext[a])
            if (!chainboxes(*findbox(refs[a]), *findbox(refs[p.chainnext[a]])))
                throw fault{p.order[a]->nextpath, "the chain could not be made"};
    }
    for (size_t i = 0; i < p.order.size(); ++i)
        makestory(*p.order[i], refs[i], byid);
    for (size_t i = 0; i < p.order.size(); ++i) {
        box& b = *findbox(refs[i]);
        // Pages come after the stories, since anchoring there was told to leave the page alone.
        setboxpage(b, pages[i]);
        b.spread = p.order[i]->spread > 0 ? p.order[i]->spread : 1;
    }

    // A positive id names a box, -1 takes the first box made, and 0, or a document without boxes,
    // leaves no current box.
    xtboxref cur = 0;
    if (p.current > 0)
        cur = byid.at(p.current);
    else if (p.current < 0 && !p.boxes.empty())
        cur = refs[0];
    setcurbox(cur);
    setcurdocument(d.ref);
}

}  // namespace

document* make(const plan& p)
{
    // The model holds the new document from here on, so whatever fill throws must pass the handler
    // that drops it.
    document& d = newdocument();
    try {
        fill(d, p);
    } catch (...) {
        /* no half-made document stays behind */
        dropdocument(d.ref);
        throw;
    }
    return &d;
}

}  // namespace host::docplan

namespace host {

using docjson::fault;
using docjson::json;
using docjson::node;
using docplan::plan;

/* The parser's message without its own prefix. */
static std::string parsemessage(const char* what)
{
    // The library's messages open with a bracketed tag, as in "[json.exception.parse_error.101]
    // parse error at"; the text after the first "] " is kept, or all of it when there is none.
    std::string s = what;
    size_t k = s.find("] ");
    return k == std::string::npos ? s : s.substr(k + 2);
}

docload loadtext(std::string_view text)
{
    docload out;
    // The nodes of readdoc only refer into j, so j has to outlive the reading.
    json j;
    try {
        j = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        out.error = "bad JSON: " + parsemessage(e.what());
        return out;
    } catch (const std::exception& e) {
        out.error = std::string("bad JSON: ") + e.what();
        return out;
    }
    plan p;
    try {
        readdoc(p, node{j, ""});
    } catch (const fault& f) {
        out.error = f.path + ": " + f.why;
        return out;
    } catch (const std::bad_alloc&) {
        out.error = "out of memory";
        return out;
    } catch (const std::exception& e) {
        out.error = std::string("unreadable document: ") + e.what();
        return out;
    }
    // Noted before make, which changes what is current on its way. The values -1 and 0 stand for
    // no document and no box.
    xtdocref before = curdocument() ? curdocument()->ref : -1;
    xtboxref beforebox = curbox() ? curbox()->ref : 0;
    try {
        out.doc = make(p);
    } catch (const fault& f) {
        out.error = f.path + ": " + f.why;
    } catch (const std::exception& e) {
        out.error = std::string("the document could not be made: ") + e.what();
    }
    if (out.doc == nullptr) {
        /* what was made so far is no current document */
        setcurbox(beforebox);
        setcurdocument(before);
    }
    return out;
}

}  // namespace host
