/* The document model's state: documents, boxes and stories by reference,
 * the current document and box, and the holders of own data, all in one
 * record that modelreset() empties. */
#include "host/model/document.h"

#include "host/services/services.h"

namespace host {

static struct modelstate {
    std::map<xtdocref, std::unique_ptr<document>> docs;
    std::map<xtboxref, std::unique_ptr<box>> boxes;
    std::map<xtstoryref, std::unique_ptr<story>> stories;
    std::map<xtholder, std::map<uint32, std::vector<uint8_t>>> holders;
    std::map<int32, xtholder> objholders;
    xtdocref curdoc = -1;
    xtboxref curbox = 0;
    int32 nextdoc = 1, nextproject = 1001, nextlist = 1, nextbox = 1, nextstory = 1, nextholder = 1;
} md;

void modelreset()
{
    md = modelstate{};
    shapesreset();
}

/* ---- documents ---- */

document& newdocument()
{
    auto d = std::make_unique<document>();
    d->ref = md.nextdoc++;
    d->project = md.nextproject++;
    d->holder = newholder();
    d->pagelist = md.nextlist++;
    d->sheetlist = md.nextlist++;
    d->colors = {{0, u"White"}, {1, u"Black"}, {5, u"Cyan"}, {6, u"Magenta"}, {7, u"Yellow"}};
    d->charsheets.push_back({0, u"Normal", -1, charformat{}});
    d->parasheets.push_back({0, u"Normal", -1, charformat{}, paraformat{}});
    d->hjs.push_back({0, u"Standard"});
    document& r = *d;
    md.docs[r.ref] = std::move(d);
    addmaster(r, u"A-Master A", u"Master A");
    addpage(r, 3);
    setcurdocument(r.ref);
    return r;
}

document* finddocument(xtdocref d)
{
    auto it = md.docs.find(d);
    return it == md.docs.end() ? nullptr : it->second.get();
}

document* documentofproject(xtprojref p)
{
    for (auto& [ref, d] : md.docs)
        if (d->project == p)
            return d.get();
    return nullptr;
}

document* documentoflist(xtlistref l)
{
    if (l == 0)
        return nullptr;
    for (auto& [ref, d] : md.docs)
        if (d->pagelist == l || d->sheetlist == l)
            return d.get();
    return nullptr;
}

document* curdocument()
{
    return finddocument(md.curdoc);
}

void setcurdocument(xtdocref d)
{
    md.curdoc = finddocument(d) ? d : -1;
    box* b = findbox(md.curbox);
    if (b == nullptr || b->doc != md.curdoc)
        md.curbox = 0;
}

void dropdocument(xtdocref d)
{
    auto it = md.docs.find(d);
    if (it == md.docs.end())
        return;
    const document& doc = *it->second;
    std::vector<xtholder> holders{doc.holder};
    for (const masterpage& m : doc.masters)
        holders.push_back(m.holder);
    for (const page& p : doc.pages)
        holders.push_back(p.holder);
    for (xtboxref r : doc.boxes) {
        auto b = md.boxes.find(r);
        if (b == md.boxes.end())
            continue;
        const box& x = *b->second;
        holders.push_back(x.holders[0]);
        holders.push_back(x.holders[1]);
        md.stories.erase(x.story);
        dropboxshape(x);
        md.boxes.erase(b);
    }
    for (xtholder h : holders)
        md.holders.erase(h);
    md.docs.erase(it);
    setcurdocument(md.curdoc);
}

int32 addcolor(document& d, std::u16string name)
{
    int32 id = 8;
    for (const colorentry& c : d.colors) {
        if (samename(c.name, name))
            return -1;
        if (c.id >= id)
            id = c.id + 1;
    }
    d.colors.push_back({id, std::move(name)});
    return id;
}

bool addfont(document& d, int16 id, std::u16string name)
{
    for (const fontentry& f : d.fonts)
        if (f.id == id)
            return false;
    d.fonts.push_back({id, std::move(name)});
    return true;
}

int32 addmaster(document& d, std::u16string name, std::u16string othername)
{
    d.masters.push_back({std::move(name), std::move(othername), newholder()});
    return mastercount(d);
}

int32 addpage(document& d, int32 master)
{
    if (master < 3 || master > mastercount(d))
        return -1;
    d.pages.push_back({master, newholder()});
    return int32(d.pages.size());
}

int32 mastercount(const document& d)
{
    return 2 + int32(d.masters.size());
}

/* The id a new entry gets: its own, or one above the highest; -1 when
 * its own is taken. */
template <class T>
static int32 newid(const std::vector<T>& list, int32 id)
{
    int32 next = 0;
    for (const T& e : list) {
        if (e.id == id)
            return -1;
        if (e.id >= next)
            next = e.id + 1;
    }
    return id >= 0 ? id : next;
}

int32 addcharsheet(document& d, charsheetdef s)
{
    s.id = newid(d.charsheets, s.id);
    if (s.id >= 0)
        d.charsheets.push_back(std::move(s));
    return s.id;
}

int32 addparasheet(document& d, parasheetdef s)
{
    s.id = newid(d.parasheets, s.id);
    if (s.id >= 0)
        d.parasheets.push_back(std::move(s));
    return s.id;
}

int32 addhj(document& d, hjdef h)
{
    h.id = newid(d.hjs, h.id);
    if (h.id >= 0)
        d.hjs.push_back(std::move(h));
    return h.id;
}

template <class T>
static const T* findid(const std::vector<T>& list, int32 id)
{
    for (const T& e : list)
        if (e.id == id)
            return &e;
    return nullptr;
}

const charsheetdef* findcharsheet(const document& d, int32 id)
{
    return findid(d.charsheets, id);
}

const parasheetdef* findparasheet(const document& d, int32 id)
{
    return findid(d.parasheets, id);
}

const hjdef* findhj(const document& d, int32 id)
{
    return findid(d.hjs, id);
}

/* ---- boxes and stories ---- */

box& addtextbox(document& d, std::u16string text)
{
    auto s = std::make_unique<story>(std::move(text));
    xtstoryref sref = md.nextstory++;
    md.stories[sref] = std::move(s);
    auto b = std::make_unique<box>();
    b->ref = md.nextbox++;
    b->doc = d.ref;
    b->story = sref;
    b->holders[0] = newholder();
    b->holders[1] = newholder();
    box& r = *b;
    md.boxes[r.ref] = std::move(b);
    r.order = d.boxes.size();
    d.boxes.push_back(r.ref);
    setcurbox(r.ref);
    return r;
}

box& addbox(document& d, int32 kind)
{
    auto b = std::make_unique<box>();
    b->ref = md.nextbox++;
    b->doc = d.ref;
    b->story = 0;
    b->holders[0] = newholder();
    b->holders[1] = newholder();
    b->kind = kind;
    b->record = newboxrecord(kind);
    box& r = *b;
    md.boxes[r.ref] = std::move(b);
    r.order = d.boxes.size();
    d.boxes.push_back(r.ref);
    setcurbox(r.ref);
    return r;
}

box* findbox(xtboxref b)
{
    auto it = md.boxes.find(b);
    return it == md.boxes.end() ? nullptr : it->second.get();
}

box* curbox()
{
    return findbox(md.curbox);
}

void setcurbox(xtboxref b)
{
    box* x = findbox(b);
    md.curbox = x ? b : 0;
    if (x)
        md.curdoc = x->doc;
}

story* findstory(xtstoryref s)
{
    auto it = md.stories.find(s);
    return it == md.stories.end() ? nullptr : it->second.get();
}

story* boxstory(xtboxref b)
{
    box* x = findbox(b);
    return x ? findstory(x->story) : nullptr;
}

box* storyowner(xtstoryref s)
{
    if (s == 0)
        return nullptr;
    for (auto& [ref, b] : md.boxes)
        if (b->story == s)
            return b.get();
    return nullptr;
}

/* ---- holders of own data ---- */

xtholder newholder()
{
    xtholder h = md.nextholder++;
    md.holders[h];
    return h;
}

bool holderexists(xtholder h)
{
    return md.holders.count(h) != 0;
}

const std::vector<uint8_t>* holderdata(xtholder h, uint32 id)
{
    auto it = md.holders.find(h);
    if (it == md.holders.end())
        return nullptr;
    auto d = it->second.find(id);
    return d == it->second.end() ? nullptr : &d->second;
}

bool setholderdata(xtholder h, uint32 id, std::vector<uint8_t> bytes)
{
    auto it = md.holders.find(h);
    if (it == md.holders.end())
        return false;
    it->second[id] = std::move(bytes);
    return true;
}

bool removeholderdata(xtholder h, uint32 id)
{
    auto it = md.holders.find(h);
    if (it == md.holders.end())
        return false;
    it->second.erase(id);
    return true;
}

std::vector<uint32> holderids(xtholder h)
{
    std::vector<uint32> ids;
    auto it = md.holders.find(h);
    if (it != md.holders.end())
        for (const auto& [id, bytes] : it->second)
            ids.push_back(id);
    return ids;
}

xtholder objectholder(int32 object)
{
    if (object == 0)
        return 0;
    auto it = md.objholders.find(object);
    if (it != md.objholders.end())
        return it->second;
    return md.objholders[object] = newholder();
}

}  // namespace host
