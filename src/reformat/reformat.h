// src/reformat/reformat.h: the reformatter, as the run driver sees it.
#pragma once

#include <string>

#include "platform/platform.h"

namespace tarvelon::reformat {

// Lays the current input file out in the style of the format text, through
// the output channel, and offers to put the result in place of the source.
void reformat_file(const std::string& format_text);
// Back to the start of the run.
void reset_reformatter();
// Whether a file compared by --check or --diff would change.
bool a_file_would_change();

// Puts the text of the run's kav.txt in place of a source file (named as the
// user gave it in `given`), so that the source's name holds at every moment
// the whole original or the whole new text. The original is kept under
// `backup` (a path; "" keeps none), shown to the user as `shown_backup`; a
// backup name that holds an original kept earlier in the run is never
// taken. Nothing is replaced when the source is no longer the file that was
// read (`as_read`), is no regular file or would lose its owner. Says what
// became of the source; false, with the run's exit code set to a failure,
// when nothing was replaced.
bool put_result_in_place(const std::string& source, const platform::FileIdentity& as_read,
                         const std::string& given, const std::string& backup, const std::string& shown_backup);

}  // namespace tarvelon::reformat
