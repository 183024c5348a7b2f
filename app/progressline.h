/* The progress dialog drawn on a terminal as one line: the status, a bar,
 * the percentage and the record number, redrawn at most ten times a
 * second and cut to the terminal's width. */
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace app {

class progressline {
public:
    /* Draws onto the stream, which must be a terminal (its file number
     * gives the width). */
    explicit progressline(std::FILE* out) : out_(out) {}
    /* Redraws from the front modeless dialog when 100 ms passed since the
     * last drawing; with no such dialog, clears what was drawn. */
    void update();
    /* Takes the line off the terminal, so that a message can be written. */
    void clear();

    /* The line of the dialog's items, cut to width columns (counting
     * characters, not bytes). */
    static std::string compose(const std::string& status, int32_t barvalue,
                               const std::string& percent, const std::string& record,
                               int width);

private:
    int width() const;
    std::FILE* out_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace app
