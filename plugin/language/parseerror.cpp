/* Parse-error reporting: the offending text of the prototype is selected in
 * the story of the box being scanned, then the message is shown as an
 * error alert. Messages are composed in 256-byte buffers and cut to fit. */
#include <cstdint>
#include <cstring>

#include "foundation/hostapi.h"
#include "foundation/messages.h"
#include "language/parser.h"

int16 parsenomem(void)
{
    return alerterror(getmsg(strq_parse, 16));
}

int16 parseerror(int32 pos, const char* message, int32 len)
{
    char text[msgbufsize];
    text[0] = 0;
    if (message != nullptr)
        cstrappendcut(text, msgbufsize, message, int32(std::strlen(message)));

    xtboxref box = pstate.box;
    if (box != 0) {
        if (xt.box.setcurbox != nullptr)
            xt.box.setcurbox(box);
        xtstoryref story = xt.box.boxstory != nullptr ? xt.box.boxstory(box) : 0;
        if (story != 0 && xt.text.selectflag != nullptr) {
            if (pos < 0)
                pos = 0;
            if (len < 0)
                len = 0;
            int32 end = len > INT32_MAX - pos ? INT32_MAX : pos + len;
            xt.text.selectflag(story, pos, end, 1);
        }
    }
    return alerterror(text);
}

int16 parseexpected(int16 list, int16 item)
{
    char text[msgbufsize];
    text[0] = 0;
    const int16 lists[] = {strq_parse, list, strq_parse};
    const int16 items[] = {17, item, 18};
    for (int i = 0; i < 3; i++) {
        const char* part = getmsg(lists[i], items[i]);
        cstrappendcut(text, msgbufsize, part, int32(std::strlen(part)));
    }
    const node* n = pstate.head;
    return parseerror(n != nullptr ? n->pos : 0, text, n != nullptr ? n->len : 0);
}
