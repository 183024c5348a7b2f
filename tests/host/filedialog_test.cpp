// Tests of the open-file dialog through the file service of each face: the
// answers planned for it (files chosen, none, cancelled, failed, no plan),
// the filespecs of the files chosen (a missing file fails when it is
// opened), what each run records (title, options pane, file types), the
// options pane's callback, and the file references.

#include <cstring>

#include "host/ui/ui.h"
#include "hosttest.h"
#include "testplugin.h"
#include "win/linkfile.h"
#include "xtapi/xtfile.h"
#include "xtapi/xtfiledlg.h"

namespace {

using host::ui::fileanswer;
using testfiles::writefile;

class FileDialog : public HostFixture {
protected:
    testfiles::tempfolder tmp;
    void SetUp() override
    {
        HostFixture::SetUp();
        ASSERT_FALSE(tmp.path().empty());
        host::setroot(tmp.path());
        writefile(tmp.at("Data/Records.txt"), "a\tb\r");
    }
};

template <int H>
xtfiledlgblock<H> typeblock(std::vector<uint32> types)
{
    xtfiledlgblock<H> b{};
    b.typecount = int16(types.size());
    for (size_t i = 0; i < types.size() && i < size_t(filedlgmaxtypes); ++i)
        b.types[i] = types[i];
    return b;
}

// Runs every kind of answer through face H's entries.
template <int H>
void answers(const testfiles::tempfolder& tmp)
{
    SCOPED_TRACE(H);
    xtfilesvc<H> f = hosttable<xtfilesvc<H>>(H, xtif_file);
    xtfiledlgopts opts{7, 7};
    ASSERT_EQ(f.dlgoptions(&opts), 0);
    EXPECT_EQ(opts.panel, 0);
    EXPECT_EQ(opts.panelarg, 0);
    xtfileref r = 0;
    ASSERT_EQ(f.newfileref(&r), 0);
    EXPECT_NE(r, 0);
    EXPECT_EQ(host::livefilerefs(), 1);
    xtfiledlgblock<H> types = typeblock<H>({filetype_text, 0x5458542E});

    // a Windows path on the root, a Linux path, and a file that is not there
    host::ui::planfiledialog({fileanswer::choose,
                              {"C:\\data\\records.TXT", tmp.at("Data/Records.txt"),
                               tmp.at("Data/Missing.txt")}});
    host::ui::planfiledialog({fileanswer::choose, {}});
    host::ui::planfiledialog({fileanswer::cancel, {}});
    host::ui::planfiledialog({fileanswer::fail, {}, -36});

    ASSERT_EQ(f.openfiledialog("Pick", &opts, &types, r), 0);
    int32 n = -1;
    ASSERT_EQ(f.chosencount(r, &n), 0);
    ASSERT_EQ(n, 3);
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        filespec fs{};
        ASSERT_EQ(f.chosenspec(r, i, &fs), 0);
        int16 ref = 0;
        EXPECT_EQ(f.openspec(&fs, fileperm_read, &ref), i < 2 ? 0 : -43);
        if (ref != 0) {
            char buf[8] = {};
            int32 count = 4;
            EXPECT_EQ(f.read(ref, &count, buf), 0);
            EXPECT_EQ(std::string(buf), "a\tb\r");
            f.close(ref);
        }
    }
    filespec fs{};
    EXPECT_EQ(f.chosenspec(r, 3, &fs), -43);
    EXPECT_EQ(f.chosenspec(r, -1, &fs), -43);

    struct step {
        int32 answer, count;
    } steps[] = {{0, 0}, {-128, 0}, {-36, 0}, {-128, 0}};
    for (const step& s : steps) {
        EXPECT_EQ(f.openfiledialog("Pick", nullptr, nullptr, r), s.answer);
        EXPECT_EQ(f.chosencount(r, &n), 0);
        EXPECT_EQ(n, s.count) << "a run that chose nothing leaves nothing behind";
    }
    // the last run had no plan: it is cancelled and noted
    ASSERT_FALSE(host::ui::dialoglog().empty());
    EXPECT_EQ(host::ui::dialoglog().back().id, -1);
    EXPECT_EQ(host::ui::dialoglog().back().what, "unanswered");

    const std::vector<host::ui::filedialogrun>& runs = host::ui::filedialogs();
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].title, "Pick");
    EXPECT_EQ(runs[0].panel, 0);
    EXPECT_EQ(runs[0].types, (std::vector<uint32>{filetype_text, 0x5458542E}));
    EXPECT_EQ(runs[1].panel, -1);
    EXPECT_TRUE(runs[1].types.empty());

    // unknown references run no dialog
    EXPECT_EQ(f.openfiledialog("Pick", nullptr, nullptr, r + 1), -43);
    EXPECT_EQ(f.chosencount(r + 1, &n), -43);
    EXPECT_EQ(runs.size(), 5u);
    f.releasefileref(r);
    f.releasefileref(r);
    EXPECT_EQ(host::livefilerefs(), 0);
    EXPECT_EQ(f.chosencount(r, &n), -43);
}

}  // namespace

TEST_F(FileDialog, PlansAnswerEachFace)
{
    answers<8>(tmp);
    host::reset();
    host::setroot(tmp.path());
    answers<7>(tmp);
    host::reset();
    host::setroot(tmp.path());
    answers<6>(tmp);
}

TEST_F(FileDialog, TitlesTypesAndBadInput)
{
    xtfilesvc<6> f = hosttable<xtfilesvc<6>>(6, xtif_file);
    xtfileref r = 0;
    ASSERT_EQ(f.newfileref(&r), 0);
    // the 8-bit title is recorded as UTF-8; a type count out of range is
    // kept within the block
    xtfiledlgblock<6> block = typeblock<6>({1, 2});
    block.typecount = 1000;
    EXPECT_EQ(f.openfiledialog("Caf\xE9", nullptr, &block, r), -128);
    block.typecount = -3;
    EXPECT_EQ(f.openfiledialog(nullptr, nullptr, &block, r), -128);
    const auto& runs = host::ui::filedialogs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].title, "Caf\xC3\xA9");
    EXPECT_EQ(runs[0].types.size(), size_t(filedlgmaxtypes));
    EXPECT_EQ(runs[1].title, "");
    EXPECT_TRUE(runs[1].types.empty());
    // a path on another drive has no filespec
    host::ui::planfiledialog({fileanswer::choose, {"D:\\x.txt"}});
    ASSERT_EQ(f.openfiledialog("t", nullptr, nullptr, r), 0);
    filespec fs{};
    EXPECT_EQ(f.chosenspec(r, 0, &fs), -43);
    EXPECT_EQ(f.chosenspec(r, 0, nullptr), -43);
    EXPECT_EQ(f.dlgoptions(nullptr), -43);
    EXPECT_EQ(f.newfileref(nullptr), -43);
    // fault switch: no reference, no dialog
    host::failafter(host::group::file, 0);
    xtfileref none = 5;
    EXPECT_EQ(f.newfileref(&none), xtnomem);
    EXPECT_EQ(none, 0);
    host::failafter(host::group::file, 0);
    EXPECT_EQ(f.openfiledialog("t", nullptr, nullptr, r), xtnomem);
    EXPECT_EQ(runs.size(), 3u);
    // the reset forgets references, plans and runs
    host::ui::planfiledialog({fileanswer::cancel, {}});
    host::reset();
    EXPECT_EQ(host::livefilerefs(), 0);
    EXPECT_TRUE(host::ui::filedialogs().empty());
    ASSERT_EQ(f.newfileref(&r), 0);
    EXPECT_EQ(f.openfiledialog("t", nullptr, nullptr, r), -128);
    EXPECT_EQ(host::ui::dialoglog().back().what, "unanswered");
}

TEST_F(FileDialog, PathHoldingANulNamesNoFile)
{
    // "Records.txt" then a NUL: the name must not end at the NUL and so
    // name the file that is there
    xtfilesvc<8> f = hosttable<xtfilesvc<8>>(8, xtif_file);
    xtfileref r = 0;
    ASSERT_EQ(f.newfileref(&r), 0);
    std::string cut = tmp.at("Data/Records.txt") + std::string(1, '\0') + "x";
    host::ui::planfiledialog({fileanswer::choose, {cut, "C:\\Data\\Records.txt"}});
    ASSERT_EQ(f.openfiledialog("t", nullptr, nullptr, r), 0);
    int32 n = 0;
    ASSERT_EQ(f.chosencount(r, &n), 0);
    ASSERT_EQ(n, 2);
    filespec fs{};
    EXPECT_EQ(f.chosenspec(r, 0, &fs), -37);
    ASSERT_EQ(f.chosenspec(r, 1, &fs), 0) << "the files after it keep theirs";
    int16 ref = 0;
    EXPECT_EQ(f.openspec(&fs, fileperm_read, &ref), 0);
    f.close(ref);
    f.releasefileref(r);
}

TEST_F(FileDialog, OptionsPaneHearsTheDialogOpen)
{
    host::ui::reset();
    ASSERT_TRUE(host::ui::activate(8, testplugin::activate));
    int32 base = testplugin::current().base;
    xtfilesvc<8> f = hosttable<xtfilesvc<8>>(8, xtif_file);
    xtfileref r = 0;
    ASSERT_EQ(f.newfileref(&r), 0);
    auto opened = [&](int32 id) {
        int32 n = 0;
        for (const testplugin::message& m : testplugin::current().messages)
            n += m.id == id && m.code == dlgmsg_opened;
        return n;
    };
    xtfiledlgopts opts{base + testplugin::form, 0};
    host::ui::planfiledialog({fileanswer::choose, {tmp.at("Data/Records.txt")}});
    EXPECT_EQ(f.openfiledialog("Import", &opts, nullptr, r), 0);
    EXPECT_EQ(opened(base + testplugin::form), 1);
    EXPECT_EQ(host::ui::filedialogs().back().panel, base + testplugin::form);
    // an id without a dialog callback (an item class) is passed over
    opts.panel = base + testplugin::pictureclass;
    EXPECT_EQ(f.openfiledialog("Import", &opts, nullptr, r), -128);
    EXPECT_EQ(opened(base + testplugin::form), 1);
    EXPECT_TRUE(host::ui::dialogs().empty()) << "the pane's dialog is not opened itself";
    host::ui::reset();
}
