// A whole prototype of the kind a catalogue uses, run over a few records:
// renamed fields, a changed item delimiter, a formatted price, a condition
// with an else branch and a repeat over the items of a field.
#include <string>

#include "executor/rundriver.h"

namespace {

class ExecCatalogue : public ExecTest {};

TEST_F(ExecCatalogue, FieldsConditionsRepeatsAndFormats)
{
    const std::u16string prototype =
        u"\u00ABfields code, title, sizes, price, stock\u00BB"
        u"\u00ABset itemdelimiter to \"/\"\u00BB"
        u"\u00ABtitle\u00BB (\u00ABcode\u00BB): \u00ABformat(price, \"$#,##0.00\")\u00BB"
        u"\u00ABif stock = 0 then\u00BB sold out\u00ABelse\u00BB, \u00ABstock\u00BB left"
        u"\u00ABend if\u00BB\r"
        u"\u00ABrepeat with idx = 1 to the number of items in sizes\u00BB"
        u"  size \u00ABitem idx of sizes\u00BB of \u00ABthe number of items in sizes\u00BB\r"
        u"\u00ABend repeat\u00BB";
    RunResult r = run(prototype,
                      "A1,Linen shirt,S/M/L,1234.5,3\n"
                      "B2,\"Wool coat, long\",M,89,0\n"
                      "C3,Scarf,,7.25,12\n");
    EXPECT_TRUE(r.alerts.empty()) << r.alerts.front();
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.story,
              u"Linen shirt (A1): $1,234.50, 3 left\n"
              u"  size S of 3\n"
              u"  size M of 3\n"
              u"  size L of 3\n"
              u"Wool coat, long (B2): $89.00 sold out\n"
              u"  size M of 1\n"
              u"Scarf (C3): $7.25, 12 left\n");
}

} // namespace
