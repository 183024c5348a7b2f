// Sets up the stand-in host and binds the plug-in for each test.
#include "support/fixture.h"

#include "foundation/files.h"
#include "foundation/messages.h"
#include "host/host.h"
#include "win/winstandin.h"

void PluginTest::SetUp()
{
    host::reset();
    ASSERT_EQ(hostbind(host::hostrecord(MORVIT_HOST)), 0);
    ASSERT_EQ(ownresadd(), 0);
#if MORVIT_HOST == 6
    /* The cache of documents' files is the plug-in's: a fresh host starts
     * it empty, as activation does. */
    docspeccacheinit();
#endif
    winclearalerts();
    errorcount = 0;
    warningcount = 0;
}

void PluginTest::TearDown()
{
    winclearalerts();
}
