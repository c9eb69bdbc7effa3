#include "exchange/xml/password_mask.h"

#include "exchange/xml/xml_document.h"
#include "exchange/xml/xml_iterator.h"

namespace exchange {

namespace {

constexpr std::string_view kPassword = "password";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsNameChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsPasswordName(std::string_view name) {
  const size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (name.empty() || name.size() > kPassword.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (AsciiLower(name[i]) != kPassword[i]) return false;
  }
  return true;
}

// The name that starts at `at`; `at` moves past it.
std::string_view ReadName(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && IsNameChar(text[at])) ++at;
  return text.substr(start, at - start);
}

// A start tag whose name has been read: where its content begins, and whether it has any.
struct TagEnd {
  size_t after = std::string_view::npos;  // past its '>'; npos: the text ends inside the tag
  bool empty_element = false;             // written "<name/>"
};

// Finds the '>' that ends the tag at `at`, past quoted attribute values. A quote that never
// closes quotes nothing, so a broken value cannot hide the content behind it.
TagEnd EndOfTag(std::string_view text, size_t at) {
  char before = '\0';  // the last byte that was not blank
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '>') return {at + 1, before == '/'};
    if ((c == '"' || c == '\'') && before == '=') {
      const size_t close = text.find(c, at + 1);
      if (close != std::string_view::npos) at = close;
    }
    if (!IsBlank(c)) before = c;
  }
  return {};
}

// Markup that holds no tags: its start and its end.
struct Markup {
  std::string_view open, close;
};
constexpr Markup kMarkup[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};

// Where the content of the element `name`, beginning at `at`, ends: at its own end tag, or at
// the end of the text when there is none. Whatever cannot be told for certain counts as
// content.
size_t EndOfContent(std::string_view text, size_t at, std::string_view name) {
  size_t depth = 0;  // elements opened inside the content and not closed yet
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("</")) {
      size_t after_name = at + 2;
      const std::string_view end_name = ReadName(text, after_name);
      if (depth == 0 && end_name == name) return at;
      if (depth > 0) --depth;
      at = after_name;
      continue;
    }
    if (rest.size() > 1 && IsLetter(rest[1])) {
      size_t after_name = at + 1;
      ReadName(text, after_name);
      const TagEnd tag = EndOfTag(text, after_name);
      if (tag.after == std::string_view::npos) break;
      if (!tag.empty_element) ++depth;
      at = tag.after;
      continue;
    }
    const Markup* markup = nullptr;
    for (const Markup& candidate : kMarkup) {
      if (rest.starts_with(candidate.open)) {
        markup = &candidate;
        break;
      }
    }
    if (!markup) {
      ++at;
      continue;
    }
    const size_t close = text.find(markup->close, at + markup->open.size());
    if (close == std::string_view::npos) break;
    at = close + markup->close.size();
  }
  return text.size();
}

// The part of a text to mask: [start, end).
struct Span {
  size_t start = 0, end = 0;
};

// The content of a processing instruction ("<?", `kind` '?') or directive ("<!", `kind` '!')
// whose name ends at `at`: the reader gives it, without its leading blanks, to a search by
// that name as the text. Without its end it runs to the end of the text.
Span MarkupContent(std::string_view text, size_t at, char kind) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  const size_t close = text.find(kind == '?' ? "?>" : ">", at);
  return {at, close == std::string_view::npos ? text.size() : close};
}

}  // namespace

std::string MaskPasswordElements(std::string_view text) {
  std::string masked;
  masked.reserve(text.size());
  size_t copied = 0;  // text before this is in `masked`
  size_t at = 0;
  // Password start tags are looked for everywhere, inside comments and CDATA sections too: one
  // written there is as much in clear as anywhere else.
  while ((at = text.find('<', at)) != std::string_view::npos) {
    ++at;
    // "<?name" and "<!name" carry a name as well, which searches match like an element's.
    char kind = '<';
    if (at < text.size() && (text[at] == '?' || text[at] == '!')) kind = text[at++];
    if (at >= text.size() || !IsLetter(text[at])) continue;
    size_t after_name = at;
    const std::string_view name = ReadName(text, after_name);
    if (!IsPasswordName(name)) {
      at = after_name;
      continue;
    }
    Span content;
    if (kind == '<') {
      const TagEnd tag = EndOfTag(text, after_name);
      if (tag.after == std::string_view::npos) break;  // the text ends inside the tag
      if (!tag.empty_element) content = {tag.after, EndOfContent(text, tag.after, name)};
    } else {
      content = MarkupContent(text, after_name, kind);
    }
    if (content.end == content.start) {
      at = after_name;
      continue;
    }
    masked.append(text.substr(copied, content.start - copied));
    masked.append(kPasswordMask);
    copied = at = content.end;
  }
  masked.append(text.substr(copied));
  return masked;
}

bool PasswordInClear(std::string_view text) {
  const TXmlDocument document = TXmlDocument::New(text);
  TXmlIteratorScan logins(document.Root());
  for (const TXmlNode* login = logins.Find("login"); login; login = logins.Next()) {
    TXmlIteratorScan inner(*login);
    if (!inner.Find("username")) continue;
    const TXmlNode* password = inner.Find("password");
    if (password && password->CData() && *password->CData() != kPasswordMask) return true;
  }
  return false;
}

std::string MaskPasswords(std::string_view text) {
  std::string masked = MaskPasswordElements(text);
  // Markup too broken for the element masking to follow: nothing of it is kept.
  if (PasswordInClear(masked)) return std::string(kPasswordMask);
  return masked;
}

}  // namespace exchange
