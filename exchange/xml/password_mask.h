#pragma once
// Request texts as they may be kept or shown: the content of every element that could be a
// password replaced by kPasswordMask.

#include <string>
#include <string_view>

namespace exchange {

inline constexpr std::string_view kPasswordMask = "********";

// `text` with the content of each password element (everything between its start tag and its
// end tag, entities, CDATA sections and child elements included) replaced by kPasswordMask,
// whatever its length; an empty content stays empty, and every other byte stays as it is.
//
// It errs towards masking. An element counts as a password when its name, or the part after
// its last ':', is a first part of "password" in any case: the reader's searches take an
// element named "pass" for "password", and a "Password" or "ns:password" is a credential all
// the same. The content ends at the element's own end tag, found past comments, CDATA sections
// and nested elements as the reader finds it, or else at the end of the text, so a text cut
// off inside a password (a request that has not all arrived yet) shows none of it. A
// processing instruction or directive with such a name ("<?password ...?>", "<!password ...>")
// is masked too: the reader's searches match its name, and take its content for the text.
std::string MaskPasswordElements(std::string_view text);

// Whether the reader's login search would take from `text` a password other than kPasswordMask
// (an empty one does not count).
bool PasswordInClear(std::string_view text);

// MaskPasswordElements(text); but when the reader would still take a password in clear from
// that (markup too broken for the element masking to follow), kPasswordMask alone: a text is
// never kept or shown with a password in clear.
std::string MaskPasswords(std::string_view text);

}  // namespace exchange
