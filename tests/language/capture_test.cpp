// Inline box capture through the prototype scanner: numbering and lists of
// captured boxes, a text box's own prototype, a table's grid, sizes and
// cells, pictures with and without a picture, the common fields (record
// copy, name, per-box data, link text, hyperlink), the host references
// released at the end, and the failures (no record, boxes that cannot be
// captured, out of memory, failures inside a text box or a cell shown once).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/linkrec.h"
#include "foundation/messages.h"
#include "foundation/owndata.h"
#include "host/host.h"
#include "host/model/document.h"
#include "language/capture.h"
#include "language/langtest.h"
#include "language/parser.h"
#include "support/units.h"
#include "win/winstandin.h"

namespace {

// Builds a document in the host model, anchors boxes in the story of the prototype box, parses
// that story and compares the captured records with what was put in. A record is reached in two
// ways, through the lists in the parse result and through the statement nodes that carry a pointer
// to it. Text boxes and table cells are parsed in turn and keep their own statements. The tests
// share protobox, the alert log and errorcount with the parser, so failure tests clear the last
// two before parsing. Host references held by records stay alive until freeprototypeboxes runs,
// and the host's live counts show whether they were given back.
typedef xtboxlayout<MORVIT_HOST> layout;

const std::string p16 = "[P16] This prototype is too large for the available memory.";

// The text form of a link marker with the key.
std::vector<uint8_t> linkbytes(std::u16string_view key)
{
    // The record is cleared first because the key is copied without a terminator; the units after
    // it have to be zero already.
    linkrec lr;
    linkrecclear(&lr);
    tstr k = T(key);
    std::memcpy(lr.key, k.data(), k.size() * sizeof(tunit));
    lr.evalue = 3;
    // The buffer starts at the largest size the encoder may fill and is then cut to the length it
    // reports.
    std::vector<uint8_t> bytes(linktextmax);
    int32 len = 0;
    EXPECT_EQ(linkrecencode(linktextmax, bytes.data(), &len, &lr), 1);
    bytes.resize(size_t(len));
    return bytes;
}

// Fixture that parses one prototype per round. Some tests call TearDown and SetUp themselves to
// start again inside a loop, so the two have to work as a repeatable pair.
class Capture : public LangTest {
protected:
    void SetUp() override
    {
        LangTest::SetUp();
        // The result is emptied here so that a repeated round does not see lists whose records
        // belonged to the round before.
        result = proto{};
    }
    void TearDown() override
    {
        // The records go first, while the host model that owns their handles, shapes and files is
        // still set up; LangTest::TearDown comes after.
        freeprototypeboxes();
        LangTest::TearDown();
    }

    // The prototype box of a new document, holding the text.
    xtboxref prototype(std::u16string text)
    {
        xtboxref b = addprototype(std::move(text));
        doc = host::curdocument()->ref;
        return b;
    }
    // Anchors the box at the end of the story of the box `in`.
    static void anchorend(xtboxref b, xtboxref in)
    {
        host::story* s = host::boxstory(in);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(host::anchorboxat(b, host::findbox(in)->story, s->length()), 0);
    }
    // Appends text at the end of the story of the box.
    static void append(xtboxref in, std::u16string_view text)
    {
        host::story* s = host::boxstory(in);
        s->insert(s->length(), text, nullptr);
    }
    // A box of the document whose bounds' top tells it apart (tag points).
    static void tag(xtboxref b, int32 tag)
    {
        host::box* x = host::findbox(b);
        host::boxbounds r = host::getboxbounds(*x);
        // The tag sits in the upper 16 bits: tag 3 is stored as 196608, and tagof shifts it back
        // to 3. The bottom lies 100 units lower, which keeps the height positive.
        r.top = tag << 16;
        r.bottom = (tag + 100) << 16;
        host::setboxbounds(*x, r);
    }
    static int32 tagof(const boxrec* r)
    {
        // Reads the record's own copy of the host data, not the live box, so a matching tag also
        // shows that the right record was copied.
        return boxfield<int32>(r->hostrec, layout::bounds) >> 16;
    }
    // Parses the whole prototype into result; the parse's answer.
    int16 parse()
    {
        host::box* b = host::findbox(protobox);
        // The range runs from 0 to the story's length at the time of the call, so boxes and text
        // have to be in place before parse is called.
        return parseprototype(256, &result, protobox, b->story, 0, host::boxstory(protobox)->length());
    }
    // The children of a statement list, in order.
    static std::vector<node*> children(const node* list)
    {
        // The list node's op1 is the first statement and next links the rest; a null list gives an
        // empty vector.
        std::vector<node*> out;
        for (node* n = list != nullptr ? list->op1 : nullptr; n != nullptr; n = n->next)
            out.push_back(n);
        return out;
    }
    // The box records of the statement list's box nodes, in text order.
    static std::vector<boxrec*> boxnodes(const node* list, int32 kind)
    {
        std::vector<boxrec*> out;
        for (node* n : children(list)) {
            if (n->kind == kind) {
                boxrec* r = nullptr;
                // The node's payload holds the pointer itself as bytes. Copying it out needs no
                // assumption about how the payload is aligned.
                std::memcpy(&r, payload(n), sizeof r);
                out.push_back(r);
            }
        }
        return out;
    }
    static std::vector<boxrec*> list(boxrec* head)
    {
        // Follows next from the head, so the newest record comes first, unlike boxnodes, which
        // gives text order.
        std::vector<boxrec*> out;
        for (boxrec* r = head; r != nullptr; r = r->next)
            out.push_back(r);
        return out;
    }
    static bool haskind(const node* list, int32 kind)
    {
        // Looks at the direct children only; statements inside a nested text box or cell do not
        // count.
        for (node* n : children(list)) {
            if (n->kind == kind)
                return true;
        }
        return false;
    }
    // Binds the host's tables again, as activation does, after switching an
    // optional service.
    static void rebind()
    {
        ASSERT_EQ(hostbind(host::hostrecord(MORVIT_HOST)), 0);
    }

    proto result{};
    xtdocref doc = -1;
};

// The story reads a, " and ", t, b, with c inside t. Capture therefore meets a, t, c, b: the
// pictures get the numbers 1, 2 and 3 in the order a, c, b, and the text box gets 1 from a count
// of its own.
TEST_F(Capture, NumbersBoxesInCaptureOrderNewestFirst)
{
    prototype(u"a");
    xtboxref a = host::newpicturebox(doc);
    xtboxref t = host::newtextbox(doc, u"in ");
    xtboxref c = host::newpicturebox(doc);
    xtboxref b = host::newpicturebox(doc);
    tag(a, 1);
    tag(t, 2);
    tag(c, 3);
    tag(b, 4);
    anchorend(a, protobox);
    append(protobox, u" and ");
    anchorend(t, protobox);
    anchorend(c, t);
    anchorend(b, protobox);

    ASSERT_EQ(parse(), 0);
    EXPECT_EQ(alertcount(), 0u);
    // In text order, the text box's own picture coming with the text box.
    std::vector<boxrec*> pics = list(result.pictures);
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(tagof(pics[0]), 4);
    EXPECT_EQ(pics[0]->number, 3);
    EXPECT_EQ(tagof(pics[1]), 3);
    EXPECT_EQ(pics[1]->number, 2);
    EXPECT_EQ(tagof(pics[2]), 1);
    EXPECT_EQ(pics[2]->number, 1);
    std::vector<boxrec*> texts = list(result.textboxes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(tagof(texts[0]), 2);
    EXPECT_EQ(texts[0]->number, 1);
    EXPECT_EQ(result.tables, nullptr);

    // The nodes hold the records; the nested prototype keeps only its statements.
    EXPECT_EQ(boxnodes(result.stmts, nk_picbox), (std::vector<boxrec*>{pics[2], pics[0]}));
    EXPECT_EQ(boxnodes(result.stmts, nk_textbox), texts);
    const proto& nested = texts[0]->nested;
    EXPECT_EQ(boxnodes(nested.stmts, nk_picbox), std::vector<boxrec*>{pics[1]});
    // c is linked into the outer result's picture list, so the nested lists stay empty even though
    // the nested statements point to its record.
    EXPECT_EQ(nested.pictures, nullptr);
    EXPECT_EQ(nested.textboxes, nullptr);
    // The host's own record copies are needed only during capture; after the parse none may be
    // left.
    EXPECT_EQ(host::liverecordcopies(), 0);
}

TEST_F(Capture, TextBoxKeepsItsOwnPrototype)
{
    prototype(u"x");
    xtboxref t = host::newtextbox(doc, u"Dear \u00ABname\u00BB,\r\u00ABx\u00BB");
    anchorend(t, protobox);
    host::story* inner = host::boxstory(t);
    // A selection set beforehand, away from both ends of the story, makes it visible whether the
    // capture restores it.
    inner->select(2, 4);
    if (kHostVersion != 6) {
        // 5 differs from the mode 2 expected without the service, so the check below can tell a
        // value that was read from the fallback. The service is optional, hence the new binding
        // afterwards.
        host::setviewservice(true, 5);
        rebind();
    }

    ASSERT_EQ(parse(), 0);
    std::vector<boxrec*> texts = list(result.textboxes);
    ASSERT_EQ(texts.size(), 1u);
    boxrec* r = texts[0];
    EXPECT_EQ(r->viewmode, kHostVersion != 6 ? 5 : 2);
    EXPECT_EQ(r->fitmode, 3);
    std::vector<int32> kinds;
    for (node* n : children(r->nested.stmts))
        kinds.push_back(n->kind);
    // "Dear " gives the two formats and a literal, then comes name, then the comma and the
    // paragraph end as a literal. The second paragraph states both formats again before x.
    EXPECT_EQ(kinds, (std::vector<int32>{nk_paraformat, nk_charformat, nk_literal, nk_exprout,
                                         nk_literal, nk_paraformat, nk_charformat,
                                         nk_exprout}));
    // The scan moved the story's selection; the capture put it back.
    EXPECT_EQ(inner->selstart(), 2);
    EXPECT_EQ(inner->selend(), 4);
}

TEST_F(Capture, TextBoxWithoutViewServiceHasMode2)
{
    prototype(u"");
    xtboxref t = host::newtextbox(doc, u"");
    anchorend(t, protobox);
    ASSERT_EQ(parse(), 0);
    ASSERT_NE(result.textboxes, nullptr);
    EXPECT_EQ(result.textboxes->viewmode, 2);
    // An empty text box has no statements at all, not even the formats that open a paragraph with
    // text.
    EXPECT_EQ(children(result.textboxes->nested.stmts).size(), 0u);
}

#if MORVIT_HOST != 6
TEST_F(Capture, TableGridSizesAndCells)
{
    prototype(u"t");
    // Two rows of three columns, with the texts given row by row, so the expression x lands in
    // cell 3, at row 1, column 0.
    xtboxref t = host::newtable(doc, 2, 3, {u"a", u"b", u"c", u"\u00ABx\u00BB", u"e", u""});
    ASSERT_NE(t, 0);
    // Three columns have four vertical lines and two rows have three horizontal ones. The two
    // directions use different slots and value ranges, so mixing them up would show.
    for (int32 i = 0; i <= 3; ++i) {
        gridlinerec g{};
        g.v[0] = 100 + i;
        g.w[2] = int16(i);
        ASSERT_TRUE(host::setgridline(t, true, i, g));
    }
    for (int32 j = 0; j <= 2; ++j) {
        gridlinerec g{};
        g.v[4] = 200 + j;
        ASSERT_TRUE(host::setgridline(t, false, j, g));
    }
    const int32 widths[3] = {10 << 16, 20 << 16, 30 << 16};
    const int32 heights[2] = {5 << 16, 7 << 16};
    for (int32 c = 0; c < 3; ++c)
        ASSERT_TRUE(host::setcolumnwidth(t, c, widths[c]));
    for (int32 r = 0; r < 2; ++r)
        ASSERT_TRUE(host::setrowheight(t, r, heights[r]));
    // Starts at row 0, column 1 and spans two columns and one row: cell 1 becomes the origin and
    // cell 2 is covered by it.
    ASSERT_TRUE(host::mergetablecells(t, 0, 1, 2, 1));
    ASSERT_TRUE(host::setcellfit(host::tablecellbox(t, 0, 0), 3));
    // Row 1, column 1 is cell 1 * 3 + 1 = 4, the one expected to carry the key below.
    ASSERT_TRUE(host::setholderdata(host::findbox(host::tablecellbox(t, 1, 1))->holders[0],
                                    linkdataid, linkbytes(u"cell key")));
    anchorend(t, protobox);
    // Drops the calls made while building the table, so that the call counts below belong to the
    // parse alone.
    host::clearcalllog();

    ASSERT_EQ(parse(), 0);
    EXPECT_EQ(alertcount(), 0u);
    std::vector<boxrec*> tables = list(result.tables);
    ASSERT_EQ(tables.size(), 1u);
    boxrec* r = tables[0];
    EXPECT_EQ(r->number, 1);
    EXPECT_EQ(boxnodes(result.stmts, nk_table), tables);
    EXPECT_EQ(r->columns, 3);
    EXPECT_EQ(r->rows, 2);
    EXPECT_NE(r->tablevalue, 0);
    for (int32 i = 0; i <= 3; ++i) {
        EXPECT_EQ(r->vlines[i].v[0], 100 + i);
        EXPECT_EQ(r->vlines[i].w[2], i);
    }
    for (int32 j = 0; j <= 2; ++j)
        EXPECT_EQ(r->hlines[j].v[4], 200 + j);
    for (int32 c = 0; c < 3; ++c) {
        // There are two sets of sizes. Reading a size again for the fitting cell returns the same
        // value here, so both sets have to agree.
        EXPECT_EQ(r->colwidths0[c], widths[c]);
        EXPECT_EQ(r->colwidths[c], widths[c]);
    }
    for (int32 j = 0; j < 2; ++j) {
        EXPECT_EQ(r->rowheights0[j], heights[j]);
        EXPECT_EQ(r->rowheights[j], heights[j]);
    }
    // The fitting cell in row 0, column 0 has both read again.
    EXPECT_EQ(host::callcount(host::group::table, "rowheight"), 1);
    EXPECT_EQ(host::callcount(host::group::table, "colwidth"), 1);

    // Six cells, captured but neither numbered nor listed.
    for (int32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const ::tablecell& cell = r->cells[i];
        EXPECT_EQ(cell.kind, capkind_text);
        ASSERT_NE(cell.box, nullptr);
        // Number 0 and a null next mark a record that is reached through its table and not through
        // the result's lists.
        EXPECT_EQ(cell.box->number, 0);
        EXPECT_EQ(cell.box->next, nullptr);
        EXPECT_EQ(cell.mergeorigin, i == 1 ? 1 : 0);
        EXPECT_EQ(cell.covered, i == 2 ? 1 : 0);
        // The statement parser gave the cell with link data its key.
        EXPECT_EQ(cell.linkkey, i == 4 ? lookup(u"cell key") : nullptr);
    }
    EXPECT_EQ(r->cells[1].across, 2);
    EXPECT_EQ(r->cells[1].down, 1);
    EXPECT_EQ(result.pictures, nullptr);
    EXPECT_EQ(result.textboxes, nullptr);
    // A cell's text may hold statements.
    EXPECT_TRUE(haskind(r->cells[3].box->nested.stmts, nk_exprout));
    EXPECT_FALSE(haskind(r->cells[0].box->nested.stmts, nk_exprout));
    EXPECT_EQ(host::liverecordcopies(), 0);
}

TEST_F(Capture, CellThatIsNotCapturedIsPassedOver)
{
    prototype(u"t");
    xtboxref t = host::newtable(doc, 1, 2, {u"a", u"b"});
    anchorend(t, protobox);
    // Table calls before the first cell: size, value, 3 + 2 grid lines,
    // widths, heights; the next one asks for cell (0, 0)'s box.
    host::failafter(host::group::table, 9);
    ASSERT_EQ(parse(), 0);
    host::failafter(host::group::table, -1);
    ASSERT_NE(result.tables, nullptr);
    const boxrec* r = result.tables;
    // The fault hits one call only: cell 0 keeps kind 0 and null pointers, while cell 1 is
    // captured and the parse still succeeds.
    EXPECT_EQ(r->cells[0].kind, 0);
    EXPECT_EQ(r->cells[0].box, nullptr);
    EXPECT_EQ(r->cells[0].linkkey, nullptr);
    EXPECT_EQ(r->cells[1].kind, capkind_text);
    EXPECT_NE(r->cells[1].box, nullptr);
    EXPECT_EQ(alertcount(), 0u);
}

TEST_F(Capture, PictureCellIsCaptured)
{
    prototype(u"t");
    xtboxref t = host::newtable(doc, 1, 2, {u"a"});
    // Turns the cell at row 0, column 1 into a picture cell; the table was given a text for the
    // first cell only.
    ASSERT_NE(host::setcellpicture(t, 0, 1), 0);
    anchorend(t, protobox);
    ASSERT_EQ(parse(), 0);
    const boxrec* r = result.tables;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cells[1].kind, capkind_picture);
    ASSERT_NE(r->cells[1].box, nullptr);
    EXPECT_EQ(r->cells[1].box->picattr1, -3);
    EXPECT_NE(r->cells[1].box->filerec, nullptr);
    // A picture in a cell belongs to its table, so the result's picture list stays empty.
    EXPECT_EQ(result.pictures, nullptr);
}
#endif

TEST_F(Capture, PictureBoxWithoutPicture)
{
    prototype(u"p");
    xtboxref p = host::newpicturebox(doc);
    anchorend(p, protobox);
    ASSERT_EQ(parse(), 0);
    ASSERT_NE(result.pictures, nullptr);
    const boxrec* r = result.pictures;
    EXPECT_EQ(r->picattr1, -3);
    EXPECT_EQ(r->picattr2, 0x10000);
    EXPECT_EQ(r->picattr3, 0x10000);
    ASSERT_NE(r->filerec, nullptr);
    const unsigned char* f = reinterpret_cast<const unsigned char*>(r->filerec);
    // A box without a picture still gets a file record, and every byte of it is zero.
    for (size_t i = 0; i < sizeof(picfile); ++i)
        ASSERT_EQ(f[i], 0) << "byte " << i;
    EXPECT_EQ(r->pichandle, 0u);
#if MORVIT_HOST != 6
    EXPECT_EQ(r->importref, nullptr);
#else
    EXPECT_EQ(r->picfile6, nullptr);
#endif
    // Nothing pending yet.
    EXPECT_EQ(r->pendingwidth, unsetvalue);
    EXPECT_EQ(r->pendingxscale, unsetvalue);
    EXPECT_EQ(r->pendingyoffset, unsetvalue);
    EXPECT_EQ(r->placed, 0);
    EXPECT_EQ(r->newfilelevel, 0);
}

TEST_F(Capture, PictureAttributesFileAndData)
{
    std::string path = testing::TempDir() + "capture-picture.tif";
    std::ofstream(path) << "picture bytes";
    prototype(u"p");
    xtboxref p = host::newpicturebox(doc);
    host::boxpicture pic;
    pic.present = true;
    pic.file = path;
    pic.filetype = xtfourcc("TIFF");
    pic.kind = 3;
    pic.data = {1, 2, 3, 4};
    // The attributes and fields all have different values, so one stored in the place of another
    // would be noticed.
    pic.attr1 = 7;
    pic.attr2 = 0x20000;
    pic.attr3 = 0x30000;
    pic.field1 = 0x1234;
    pic.field2 = 0x5678;
    ASSERT_TRUE(host::setpicture(p, pic));
    anchorend(p, protobox);
    ASSERT_EQ(parse(), 0);
    ASSERT_NE(result.pictures, nullptr);
    const boxrec* r = result.pictures;
    EXPECT_EQ(boxfield<int32>(r->hostrec, layout::picfield1), 0x1234);
    EXPECT_EQ(boxfield<int32>(r->hostrec, layout::picfield2), 0x5678);
    EXPECT_EQ(host::handlebytes(r->pichandle), pic.data);
    EXPECT_NE(r->filerec, nullptr);
#if MORVIT_HOST != 6
    EXPECT_EQ(r->picattr1, 7);
    EXPECT_EQ(r->picattr2, 0x20000);
    EXPECT_EQ(r->picattr3, 0x30000);
    EXPECT_NE(r->importref, nullptr);
    EXPECT_EQ(r->importtype, int32(xtfourcc("TIFF")));
    EXPECT_EQ(host::livespecobjs(), 1);
#else
    // Host 6 reads no attributes; it keeps a copy of the picture-file record.
    EXPECT_EQ(r->picattr1, -3);
    ASSERT_NE(r->picfile6, nullptr);
    std::string name = "capture-picture.tif";
    // The name takes up what follows the first 40 bytes, so its length is picfile6len - 40. This
    // check keeps that difference from going below zero and turning into a huge size_t.
    ASSERT_GE(r->picfile6len, 40);
    std::string stored(reinterpret_cast<const char*>(r->picfile6) + picrec6_name,
                       size_t(r->picfile6len - 40));
    EXPECT_NE(stored.find(name), std::string::npos) << stored;
    EXPECT_EQ(boxfield<uint32>(r->picfile6, picrec6_type), xtfourcc("TIFF"));
#endif
    // A picture whose data is not kept in a handle leaves no handle behind.
    int32 handles = host::livehandles();
    freeprototypeboxes();
    // The count was taken after the parse, when the record already held its picture handle;
    // freeing the records has to lower it by exactly that one.
    EXPECT_EQ(host::livehandles(), handles - 1);
    EXPECT_EQ(host::livespecobjs(), 0);
}

TEST_F(Capture, CommonFieldsOfTheRecord)
{
    prototype(u"p");
    xtboxref a = host::newpicturebox(doc);
    xtboxref b = host::newpicturebox(doc);
    tag(a, 1);
    tag(b, 2);
    // The key is written with chevrons here, while the node further down is expected to hold the
    // plain symbol sku.
    const std::vector<uint8_t> link = linkbytes(u"\u00ABsku\u00BB");
    ASSERT_TRUE(host::setholderdata(host::findbox(a)->holders[0], linkdataid, link));
    int32 id = host::addhyperlink(doc, link_url, u"home", u"http://example.org/");
    ASSERT_TRUE(host::setboxlink(a, id));
#if MORVIT_HOST != 6
    ASSERT_TRUE(host::namebox(a, u"Picture A"));
    std::vector<uint8_t> block(boxdatasize);
    // Neighbouring bytes differ, so a block copied from the wrong offset would not compare equal.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i + 1);
    ASSERT_TRUE(host::setboxblock(a, block));
    host::setboxdataservice(true);
    rebind();
#else
    std::vector<uint8_t> block(24);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i + 1);
    ASSERT_TRUE(host::setboxitemdata(a, block));
    // Only exactly 24 bytes count.
    ASSERT_TRUE(host::setboxitemdata(b, std::vector<uint8_t>(23, 9)));
#endif
    anchorend(a, protobox);
    anchorend(b, protobox);

    ASSERT_EQ(parse(), 0);
    // Taken from the nodes and not from the picture list, so that a comes first; the list would
    // start with b.
    std::vector<boxrec*> pics = boxnodes(result.stmts, nk_picbox);
    ASSERT_EQ(pics.size(), 2u);
    const boxrec* ra = pics[0];
    const boxrec* rb = pics[1];
    EXPECT_EQ(tagof(ra), 1);
    // The record is the host's, byte for byte.
    EXPECT_EQ(std::vector<uint8_t>(rb->hostrec, rb->hostrec + boxrecsize),
              host::boxrecordbytes(b, MORVIT_HOST));

    EXPECT_EQ(std::vector<uint8_t>(ra->linktext, ra->linktext + ra->linklen), link);
    EXPECT_EQ(ra->hyperlink, id);
    EXPECT_EQ(ra->hasboxdata, 1);
    EXPECT_EQ(std::vector<uint8_t>(ra->boxdata, ra->boxdata + block.size()), block);
#if MORVIT_HOST != 6
    EXPECT_EQ(ra->hasname, 1);
    EXPECT_EQ(std::u16string(ra->name), u"Picture A");
#else
    EXPECT_EQ(ra->hasname, 0);
#endif
    EXPECT_EQ(rb->linktext, nullptr);
    EXPECT_EQ(rb->linklen, 0);
    EXPECT_EQ(rb->hyperlink, 0);
    EXPECT_EQ(rb->hasname, 0);
    EXPECT_EQ(rb->hasboxdata, 0);

    // The statement parser finds the link key and the hyperlink.
    std::vector<node*> nodes;
    for (node* n : children(result.stmts)) {
        if (n->kind == nk_picbox)
            nodes.push_back(n);
    }
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->sym, lookup(u"sku"));
    ASSERT_NE(nodes[0]->op1, nullptr);
    // The hyperlink hangs below the picture node as op1 and is identified by its name, home, not
    // by its address.
    EXPECT_EQ(nodes[0]->op1->ident, lookup(u"home"));
    EXPECT_EQ(nodes[1]->sym, nullptr);
    EXPECT_EQ(nodes[1]->op1, nullptr);
}

TEST_F(Capture, FreeReleasesEveryHostReference)
{
    std::string path = testing::TempDir() + "capture-free.tif";
    std::ofstream(path) << "picture bytes";
    host::boxpicture pic;
    pic.present = true;
    pic.file = path;
    pic.kind = 3;
    pic.data = {9, 8, 7};

    prototype(u"p");
    xtboxref a = host::newpicturebox(doc);
    ASSERT_TRUE(host::setpicture(a, pic));
    ASSERT_TRUE(host::setfreeshape(a, 11, {0, 0, 0x10000, 0, 0, 0x10000}));
    xtboxref t = host::newtextbox(doc, u"in ");
    ASSERT_TRUE(host::setfreeshape(t, 10, {0, 0, 0x20000, 0x20000}));
    xtboxref c = host::newpicturebox(doc);
    ASSERT_TRUE(host::setpicture(c, pic));
    anchorend(a, protobox);
    anchorend(t, protobox);
    anchorend(c, t);
#if MORVIT_HOST != 6
    xtboxref table = host::newtable(doc, 1, 1, {});
    xtboxref cell = host::setcellpicture(table, 0, 0);
    ASSERT_TRUE(host::setpicture(cell, pic));
    anchorend(table, protobox);
#endif
    // Counted once the document is complete, so that the host's own handles, shapes and files are
    // part of the baseline and the differences below belong to the records.
    const int32 handles = host::livehandles();
    const int32 shapes = host::liveshapes();
    const int32 files = host::livespecobjs();

    ASSERT_EQ(parse(), 0);
    EXPECT_EQ(alertcount(), 0u);
    EXPECT_EQ(host::liverecordcopies(), 0);
    // Each record owns its shape copy, picture handle and file.
    EXPECT_EQ(host::liveshapes(), shapes + 2);
    // The pictures are a, c inside the text box and, where tables are captured, the one in the
    // table cell.
    const int32 pictures = kHostVersion != 6 ? 3 : 2;
    EXPECT_GE(host::livehandles(), handles + pictures);
    if (kHostVersion != 6) {
        EXPECT_EQ(host::livespecobjs(), files + pictures);
    }
    const int32 ownshape = boxfield<int32>(host::boxrecordbytes(t, MORVIT_HOST).data(), layout::shaperef);
    ASSERT_NE(result.textboxes, nullptr);
    const int32 copied = boxfield<int32>(result.textboxes->hostrec, layout::shaperef);
    // The record must not share the document's shape reference, or freeing the record would
    // dispose of a shape the box still uses.
    EXPECT_NE(copied, ownshape);
    EXPECT_TRUE(host::shapealive(copied));

    freeprototypeboxes();
    EXPECT_EQ(host::livehandles(), handles);
    EXPECT_EQ(host::liveshapes(), shapes);
    EXPECT_EQ(host::livespecobjs(), files);
    EXPECT_TRUE(host::shapealive(ownshape));
    // A second walk finds nothing left to release.
    freeprototypeboxes();
    EXPECT_EQ(host::livehandles(), handles);
    EXPECT_EQ(host::liveshapes(), shapes);
    // The live counts alone could hide a reference released twice; the host counts bad releases
    // separately.
    EXPECT_EQ(host::badshapedisposals(), 0);
    EXPECT_EQ(host::badmemoryuses(), 0);
}

TEST_F(Capture, LinkMarkerDataNamesItsKey)
{
    prototype(u"ab");
    // An odd number of bytes, so that no unit count could stand for them.
    std::vector<uint8_t> data = linkbytes(u"codes");
    ASSERT_EQ(data.size() % 2, 1u);
    // The marker goes in at position 1, between a and b, so the scanner meets it in the middle of
    // ordinary text.
    ASSERT_EQ(protostory()->insertitem(1, 0x41495024, data.data(), int32(data.size())), 0);
    ASSERT_EQ(parse(), 0);
    std::vector<node*> markers;
    for (node* n : children(result.stmts)) {
        if (n->kind == nk_hiddendata)
            markers.push_back(n);
    }
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->sym, lookup(u"codes"));
}

// ---- failures ----

TEST_F(Capture, NoRecordIsASelfCheck)
{
    prototype(u"");
    // Neither start value is a valid answer, so the checks for null and 0 show that both outputs
    // are written on failure too. No box has the reference 99999.
    boxrec* r = reinterpret_cast<boxrec*>(1);
    int32 kind = -1;
    EXPECT_EQ(parseboxp(&r, &kind, 99999, &result), capture_norecord);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_NE(lastalert().find("parse boxp"), std::string::npos) << lastalert();
    EXPECT_EQ(errorcount, 1);
}

TEST_F(Capture, BoxesThatCannotBeCaptured)
{
    prototype(u"");
    struct Case {
        const char* name;
        xtboxref box;
        int16 code;
        int32 kind;
    };
    std::vector<Case> cases = {
        {"empty box", host::newemptybox(doc), capture_refused, 0},
        {"line", host::newlinebox(doc), capture_refused, 0},
    };
    // For this table the kind is reported although there is no record, so the caller can tell a
    // table from a box of no known kind.
    if (kHostVersion == 6)
        cases.push_back({"table on host 6", host::newtable(doc, 1, 1), capture_table6, capkind_table});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxrec* r = nullptr;
        int32 kind = -1;
        EXPECT_EQ(parseboxp(&r, &kind, c.box, &result), c.code);
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(kind, c.kind);
        // parseboxp only returns the code for these boxes. The message comes from the scanner, as
        // the next test shows, whereas an unknown box raises its alert in parseboxp.
        EXPECT_EQ(alertcount(), 0u);
        EXPECT_EQ(host::liverecordcopies(), 0);
        EXPECT_EQ(result.pictures, nullptr);
    }
}

TEST_F(Capture, RefusedBoxesAreReportedByTheScanner)
{
    struct Case {
        const char* name;
        bool table;
        std::string message;
    };
    // An empty message stands for a case that has to parse without any alert, as the table does on
    // hosts other than 6.
    const Case cases[] = {
        {"empty box", false, "[P19] Only inline pictures, text boxes and tables are currently supported."},
        {"table", true,
         kHostVersion == 6 ? "[P34] You can't use an anchored table here, in this version of Morvit." : ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh document. The test framework has already called SetUp and will
        // call TearDown at the end, so the order here keeps the calls paired.
        TearDown();
        SetUp();
        prototype(u"ab");
        xtboxref b = c.table ? host::newtable(doc, 1, 1) : host::newemptybox(doc);
        ASSERT_EQ(host::anchorboxat(b, host::findbox(protobox)->story, 1), 0);
        winclearalerts();
        errorcount = 0;
        if (c.message.empty()) {
            EXPECT_EQ(parse(), 0);
            EXPECT_EQ(alertcount(), 0u);
            continue;
        }
        EXPECT_NE(parse(), 0);
        checkerror(c.message, 1, 4, 1);
        EXPECT_EQ(host::liverecordcopies(), 0);
    }
}

TEST_F(Capture, FailureInsideATextBoxIsShownOnce)
{
    prototype(u"before ");
    // The chevron is never closed, so the scan of the nested story runs to its end before it
    // fails.
    xtboxref t = host::newtextbox(doc, u"ok \u00ABname");
    anchorend(t, protobox);
    append(protobox, u" after");
    winclearalerts();
    errorcount = 0;
    EXPECT_NE(parse(), 0);
    // The failure passes out through the parse of the outer story, which must not report it again.
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), "[P3] You're using an open chevron (\xAB) somewhere without a "
                           "matching close chevron (\xBB).");
    EXPECT_EQ(errorcount, 1);
    // The fault stays selected in the text box's story.
    host::story* inner = host::boxstory(t);
    // A successful capture puts the old selection back; a failed one leaves it at the fault, here
    // the end of the text.
    EXPECT_EQ(inner->selstart(), inner->length());
    EXPECT_EQ(host::liverecordcopies(), 0);
    EXPECT_EQ(result.textboxes, nullptr);
}

#if MORVIT_HOST != 6
TEST_F(Capture, FailureInsideACellIsShownOnce)
{
    prototype(u"t");
    xtboxref t = host::newtable(doc, 1, 2, {u"fine", u"bad \u00BB"});
    anchorend(t, protobox);
    // Cell 0 becomes a picture with data, so the capture already holds a handle when the unmatched
    // closing chevron in cell 1 stops it.
    xtboxref cell = host::setcellpicture(t, 0, 0);
    host::boxpicture pic;
    pic.present = true;
    pic.kind = 3;
    pic.data = {1};
    ASSERT_TRUE(host::setpicture(cell, pic));
    const int32 handles = host::livehandles();
    winclearalerts();
    errorcount = 0;
    EXPECT_NE(parse(), 0);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert().substr(0, 5), "[P2] ");
    EXPECT_EQ(errorcount, 1);
    EXPECT_EQ(result.tables, nullptr);
    // The picture cell captured before the fault gave its handle back.
    EXPECT_EQ(host::livehandles(), handles);
    EXPECT_EQ(host::liverecordcopies(), 0);
}
#endif

TEST_F(Capture, NestingTooDeepIsRefused)
{
    prototype(u"");
    xtboxref in = protobox;
    // Each new box is anchored inside the one before. Forty levels exceed the nesting that the
    // parser accepts, and the refusal uses the same message as lack of memory.
    for (int i = 0; i < 40; ++i) {
        xtboxref t = host::newtextbox(doc, u"");
        anchorend(t, in);
        in = t;
    }
    winclearalerts();
    errorcount = 0;
    EXPECT_NE(parse(), 0);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), p16);
    EXPECT_EQ(host::liverecordcopies(), 0);
}

TEST_F(Capture, ShapeThatCannotBeCopiedIsOutOfMemory)
{
    prototype(u"");
    xtboxref a = host::newpicturebox(doc);
    ASSERT_TRUE(host::setfreeshape(a, 10, {0, 0, 0x10000, 0x10000}));
    anchorend(a, protobox);
    const int32 shapes = host::liveshapes();
    // The first geometry call of the parse fails, which is the one that would copy the shape.
    host::failafter(host::group::geometry, 0);
    winclearalerts();
    errorcount = 0;
    EXPECT_NE(parse(), 0);
    host::failafter(host::group::geometry, -1);
    ASSERT_EQ(alertcount(), 1u);
    EXPECT_EQ(lastalert(), p16);
    // If the failed record still carried the box's own reference, this call would dispose of a
    // shape the document owns, and the counts below would show it.
    freeprototypeboxes();
    // The box's own shape was neither copied nor released.
    EXPECT_EQ(host::liveshapes(), shapes);
    EXPECT_EQ(host::badshapedisposals(), 0);
}

// Every memory request of the parse fails in turn: the parse either
// succeeds or fails with one message, and leaves no host reference behind.
// The prototype is large enough for captures to need fresh arena blocks.
TEST_F(Capture, OutOfMemoryAnywhere)
{
    std::string path = testing::TempDir() + "capture-oom.tif";
    std::ofstream(path) << "picture bytes";
    host::boxpicture pic;
    pic.present = true;
    pic.file = path;
    pic.kind = 3;
    pic.data = {1, 2};
    const std::vector<uint8_t> link = {'D', 'E', '3', 'Z', 'K', '3', 's', 'k', 'u'};
    bool succeeded = false;
    int32 failures = 0;
    // n is the number of memory requests that succeed before one fails. The first n beyond what
    // the parse needs lets it succeed and ends the loop; 1000 is a cap for a parse that never
    // does.
    for (int32 n = 0; n < 1000 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        TearDown();
        SetUp();
        prototype(u"x \u00ABname\u00BB ");
        for (int i = 0; i < 24; ++i) {
            xtboxref a = host::newpicturebox(doc);
            ASSERT_TRUE(host::setpicture(a, pic));
            ASSERT_TRUE(host::setholderdata(host::findbox(a)->holders[0], linkdataid, link));
            anchorend(a, protobox);
        }
        xtboxref t = host::newtextbox(doc, u"y \u00ABname\u00BB");
        anchorend(t, protobox);
        for (int i = 0; i < 4; ++i) {
            xtboxref c = host::newpicturebox(doc);
            ASSERT_TRUE(host::setpicture(c, pic));
            anchorend(c, t);
        }
#if MORVIT_HOST != 6
        // Twelve by twelve gives 144 cells to capture, which together with the many pictures adds
        // to the memory the parse asks for.
        xtboxref table = host::newtable(doc, 12, 12, {u"\u00ABname\u00BB"});
        ASSERT_TRUE(host::setpicture(host::setcellpicture(table, 3, 3), pic));
        anchorend(table, protobox);
#endif
        // Taken anew in each round, because the document has just been rebuilt.
        const int32 handles = host::livehandles();
        const int32 files = host::livespecobjs();
        winclearalerts();
        errorcount = 0;
        host::failafter(host::group::memory, n);
        int16 r = parse();
        // The fault is switched off before anything else runs, so that the checks and the release
        // below cannot hit it.
        host::failafter(host::group::memory, -1);
        succeeded = r == 0;
        if (!succeeded) {
            failures++;
            EXPECT_EQ(alertcount(), 1u) << lastalert();
            EXPECT_EQ(errorcount, 1);
        }
        EXPECT_EQ(host::liverecordcopies(), 0);
        // Runs after failed parses as well, so it has to cope with records that were captured only
        // in part.
        freeprototypeboxes();
        EXPECT_EQ(host::livehandles(), handles);
        EXPECT_EQ(host::livespecobjs(), files);
    }
    EXPECT_TRUE(succeeded);
    // Guards against a test that proves nothing: if the faults did not reach the parse, the first
    // round would succeed and the loop would end with no failure tried.
    EXPECT_GT(failures, 10);
}

}  // namespace
