/* The Windows clipboard as a source and a sink of text: the host's types
 * "TEXT" (CF_TEXT, Windows Latin) and "utxt" (CF_UNICODETEXT, UTF-16),
 * read into host handles and written from the plug-in's bytes. Reading
 * never goes past the clipboard's block. */
#include "foundation/winservices.h"

#include <cstring>

/* The clipboard format of a host type; 0 for any other type. */
static UINT scrapformat(uint32 type)
{
    if (type == scrap_text)
        return CF_TEXT;
    if (type == scrap_utxt)
        return CF_UNICODETEXT;
    return 0;
}

/* Bytes of text in the block before its NUL (a whole unit's for UTF-16),
 * counted within the block's size. */
static int32 textbytes(const unsigned char* p, SIZE_T size, UINT format)
{
    if (size > SIZE_T(INT32_MAX))
        size = SIZE_T(INT32_MAX);
    SIZE_T n = 0;
    if (format == CF_TEXT) {
        while (n < size && p[n] != 0)
            n++;
    } else {
        while (n + 1 < size && (p[n] != 0 || p[n + 1] != 0))
            n += 2;
    }
    return int32(n);
}

/* The text's byte count, copied into h when given; the clipboard is open. */
static int32 readscrap(xthandle h, UINT format)
{
    HANDLE data = GetClipboardData(format);
    if (data == nullptr)
        return xtnoscrap;
    SIZE_T size = GlobalSize(data);
    const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(data));
    if (p == nullptr)
        return xtnomem;
    int32 count = textbytes(p, size, format);
    int32 result = count;
    if (h != 0) {
        if (xt.mem.sethandlesize(h, count) != 0) {
            result = xtnomem;
        } else if (count > 0) {
            void* dest = xt.mem.lockhandle(h);
            if (dest == nullptr) {
                result = xtnomem;
            } else {
                std::memcpy(dest, p, size_t(count));
                xt.mem.unlockhandle(h);
            }
        }
    }
    GlobalUnlock(data);
    return result;
}

int32 wingetscrap(xthandle h, uint32 type, int32* offset)
{
    if (offset != nullptr)
        *offset = 0;
    UINT format = scrapformat(type);
    if (format == 0 || !IsClipboardFormatAvailable(format) || !OpenClipboard(mainwindow))
        return xtnoscrap;
    int32 result = readscrap(h, format);
    CloseClipboard();
    return result;
}

int16 winputscrap(int32 count, uint32 type, const void* data)
{
    UINT format = scrapformat(type);
    if (format == 0 || count < 0 || (count > 0 && data == nullptr))
        return xtnoscrap;
    SIZE_T nul = format == CF_TEXT ? 1 : 2;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(count) + nul);
    if (block == nullptr)
        return xtnomem;
    unsigned char* p = static_cast<unsigned char*>(GlobalLock(block));
    if (p == nullptr) {
        GlobalFree(block);
        return xtnomem;
    }
    if (count > 0)
        std::memcpy(p, data, size_t(count));
    std::memset(p + count, 0, nul);
    GlobalUnlock(block);
    if (!OpenClipboard(mainwindow)) {
        GlobalFree(block);
        return xtnoscrap;
    }
    int16 result = 0;
    if (SetClipboardData(format, block) == nullptr) {
        /* Refused: the block is still ours. */
        GlobalFree(block);
        result = xtnomem;
    }
    CloseClipboard();
    return result;
}

void winzeroscrap(void)
{
    if (!OpenClipboard(mainwindow))
        return;
    EmptyClipboard();
    CloseClipboard();
}
