// Fixture of the end-to-end import runs: a data file in the test's folder
// that scripts name as @data, and a fresh host between the cases of a table.
#pragma once

#include <cstddef>
#include <string>

#include "e2etest.h"
#include "win/winstandin.h"

class EndToEndImport : public EndToEnd {
protected:
    std::string datafile;

    // Runs the script with @data standing for the data file's path.
    std::string play(std::string script) const
    {
        for (size_t at = script.find("@data"); at != std::string::npos;
             at = script.find("@data", at + datafile.size()))
            script.replace(at, 5, datafile);
        return run(script);
    }
    // A fresh host for the next case of a table.
    void fresh()
    {
        if (host::ui::activeface() != 0)
            host::ui::quit();
        host::reset();
        host::setprefsfolder(winfolder.string());
        winclipboardreset();
    }
};
