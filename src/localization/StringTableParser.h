#pragma once
// Reads one string table into a Language.
//
//   <Language ID="0" LANG="English">
//     <Text key="Mission1">Defend the Earth</Text>
//     ...
//   </Language>
//
// Every child element of the root is an entry whatever its name; its value is all text inside
// it (nested elements' text and CDATA included, concatenated, not trimmed; only XML's own
// character references and line-end rules apply). Tables are outside input: a table that is
// not well-formed XML, is not valid UTF-8, is larger than kMaxStringTableBytes, has no root
// element "Language", lacks "ID" or "LANG", has an "ID" that is not a signed 32-bit decimal
// integer, or has an entry without "key" is rejected as a whole with a message naming the
// source and, where it applies, the byte offset with line and column.
#include "localization/Language.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kz {

inline constexpr std::size_t kMaxStringTableBytes = 16u * 1024u * 1024u;

// On success fills `out` and returns true; on failure leaves `out` as it was and sets `error`.
// `source` names the table in messages (its path).
bool parseStringTable(std::string_view xml, std::string_view source, Language& out, std::string& error);

// The "ID" attribute's rule: optional blanks, an optional sign, decimal digits, optional blanks,
// within the signed 32-bit range.
bool parseLanguageID(std::string_view text, std::int32_t& out);

}  // namespace kz
