// The file name of a connection's history inside the history folder.
//
// A connection name may hold characters that a file name cannot: "\" and
// "/" would act as folder separators (and could reach outside the folder),
// control characters and unpaired UTF-16 halves have no faithful host
// spelling. Each of these becomes "%" and four hex digits of its UTF-16 code
// unit, and so does a "%" that is itself followed by four hex digits, which
// keeps the mapping one-to-one. Every other name keeps the file name it has
// always had: the name itself + ".hst".
#pragma once

#include <string>
#include <string_view>

std::u16string HistoryFileName(std::u16string_view connection);

// The connection name a history file name stands for (what lists the
// folder's "*.hst" files needs); false when the name does not end in
// ".hst". A name that was shortened with a digest gives its shortened form.
bool ConnectionOfHistoryFile(std::u16string_view fileName, std::u16string& connection);
