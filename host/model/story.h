/* A story of the document model: its text units, character attributes as
 * runs over ranges, paragraph attributes per paragraph (paragraphs end at
 * U+000D), the selection and the named hyperlink anchors. The text lives
 * behind the class's own calls, so its storage can change inside. */
#pragma once

#include <string>
#include <vector>

#include "host/model/attrs.h"

namespace host {

/* A named hyperlink anchor over a range of the story. */
struct storyanchor {
    int32 start;
    int32 end;
    std::u16string name;
};

class story {
public:
    explicit story(std::u16string text = {});

    /* ---- text ---- */
    int32 length() const;
    std::u16string text() const;
    /* The units of [start, end), both clamped to the story. */
    std::u16string text(int32 start, int32 end) const;
    /* The unit at pos; 0 outside the story. */
    char16_t unitat(int32 pos) const;
    /* Replaces the whole text; attributes, selection and anchors start anew. */
    void settext(std::u16string text);

    /* ---- character attributes ---- */
    /* The attributes of the unit at pos (pos clamped; at the end of the
     * story those of its last unit). */
    const charformat& charat(int32 pos) const;
    /* Gives [start, end) the attributes; the range is clamped. */
    void setchar(int32 start, int32 end, const charformat& f);
    /* Number of runs of equal attributes (at least 1). */
    int32 runcount() const;

    /* ---- paragraphs ---- */
    int32 paragraphcount() const;
    /* The paragraph (from 0) that holds pos; a U+000D belongs to the
     * paragraph it ends. pos is clamped. */
    int32 paragraphof(int32 pos) const;
    /* The attributes of paragraph n (n clamped). */
    const paraformat& para(int32 n) const;
    /* Sets the attributes of paragraph n; false when there is no such one. */
    bool setpara(int32 n, const paraformat& f);

    /* ---- selection ---- */
    int32 selstart() const { return selstart_; }
    int32 selend() const { return selend_; }
    /* Clamps both ends to the story and orders them. */
    void select(int32 start, int32 end);

    /* ---- hyperlink anchors ---- */
    void addanchor(int32 start, int32 end, std::u16string name);
    /* The first anchor over a range starting at start: one that holds
     * start, or an empty one at start; null when none. */
    const storyanchor* anchorat(int32 start, int32 end) const;

private:
    struct charrun {
        int32 start;
        charformat f;
    };
    int32 clamp(int32 pos) const;
    std::u16string units_;
    std::vector<charrun> runs_;     /* by start, the first at 0; never empty */
    std::vector<paraformat> paras_; /* one per paragraph */
    int32 selstart_ = 0, selend_ = 0;
    std::vector<storyanchor> anchors_;
};

}  // namespace host
