// Request texts as they are kept and shown: every password's content masked, whatever else
// the text holds, and also when the text stops half-way.
#include "exchange/xml/password_mask.h"

#include <gtest/gtest.h>

namespace exchange {
namespace {

// Any non-empty password content becomes the same eight asterisks, so the mask never shows the
// length; empty content and self-closed elements stay as they are.
TEST(PasswordMaskTest, EveryPasswordIsMaskedAndNothingElseChanges) {
  const struct {
    const char* name;
    std::string text, masked;
  } cases[] = {
      {"plain", "<login><username>FRONT1</username><password>ZV-2024</password></login>",
       "<login><username>FRONT1</username><password>********</password></login>"},
      {"longer than the mask", "<password>a very long pass phrase</password>",
       "<password>********</password>"},
      {"shorter than the mask", "<password>x</password>", "<password>********</password>"},
      {"empty", "<password></password>", "<password></password>"},
      {"empty element", "<password/><password />", "<password/><password />"},
      {"entities", "<password>a&lt;b&amp;c</password>", "<password>********</password>"},
      {"CDATA holding an end tag", "<password><![CDATA[x</password>y]]>z</password>",
       "<password>********</password>"},
      {"comment holding an end tag", "<password>x<!-- </password> -->y</password>",
       "<password>********</password>"},
      {"nested element of the same name", "<password><password>x</password>y</password>",
       "<password>********</password>"},
      {"child elements, one of them empty", "<password><a>x</a><b/>y</password>",
       "<password>********</password>"},
      {"end tag of another element inside", "<password>x</b>y</password>",
       "<password>********</password>"},
      {"attributes, one holding '>' and a quote of the other kind",
       "<password kind=\"plain>'\" n='1'>secret</password>",
       "<password kind=\"plain>'\" n='1'>********</password>"},
      {"two passwords", "<password>one</password><x>keep</x><password>two</password>",
       "<password>********</password><x>keep</x><password>********</password>"},
      {"namespace prefix", "<ns:password>secret</ns:password>",
       "<ns:password>********</ns:password>"},
      {"a first part of the name, as the reader finds it", "<pass>secret</pass>",
       "<pass>********</pass>"},
      {"another case", "<Password>secret</Password>", "<Password>********</Password>"},
      {"start tag inside a comment", "<!-- <password>secret</password> -->",
       "<!-- <password>********</password> -->"},
      {"other names", "<passwords>a</passwords><pwd>b</pwd><Price>c</Price><passX>d</passX>",
       "<passwords>a</passwords><pwd>b</pwd><Price>c</Price><passX>d</passX>"},
      {"processing instruction and directive, which searches match by name too",
       "<?password secret?><!pass a=\"0\"><?password?><!password >",
       "<?password ********?><!pass ********><?password?><!password >"},
      {"not tags", "a < b, password> c </password>", "a < b, password> c </password>"},
  };
  // A name is masked when it is a leading part of 'password', after any namespace prefix and also
  // as 'Password'; 'passwords', 'passX' and 'pwd' are not. Unlike the reader, the masking also
  // looks inside comments. For a processing instruction or directive it masks what follows the
  // name, and leaves the tag alone when only blanks or nothing follow.
  for (const auto& c : cases) {
    EXPECT_EQ(exchange::MaskPasswords(c.text), c.masked) << c.name;
  }
}

// A text cut off mid-password must still hide every byte of it: cut content is masked, a
// half-written end tag or an open CDATA section is dropped, and an end tag lacking only its '>' is
// kept.
TEST(PasswordMaskTest, ATextCutOffInsideAPasswordShowsNoneOfIt) {
  const struct {
    const char* name;
    std::string text, masked;
  } cases[] = {
      {"inside the content", "<login><password>ZV-2", "<login><password>********"},
      {"inside the end tag", "<password>ZV-2024</pass", "<password>********"},
      {"before the end tag's '>'", "<password>ZV-2024</password", "<password>********</password"},
      {"inside an open CDATA section", "<password><![CDATA[ZV-2024</password>",
       "<password>********"},
      {"inside a processing instruction", "<?password ZV-2", "<?password ********"},
      {"right after the start tag", "<password>", "<password>"},
      {"inside the start tag", "<password kind=\"a>b", "<password kind=\"a>********"},
      {"inside an attribute value", "<password kind=\"a", "<password kind=\"a"},
  };
  // In a start tag whose quote never closes, a later '>' ends the tag and what follows is masked;
  // with no '>' at all there is no content yet, and the text is left as it is.
  for (const auto& c : cases) {
    EXPECT_EQ(exchange::MaskPasswords(c.text), c.masked) << c.name;
  }
}

// Markup broken in ways the element masking cannot follow (directives named like a password
// around a login, found by the XML fuzzer): the text is not kept at all rather than kept in clear.
TEST(PasswordMaskTest, ATextWhosePasswordTheMaskingCannotFindIsMaskedWhole) {
  // Bytes from the fuzzer, kept exactly as found; the only thing that matters is that the element
  // masking leaves a password in clear for them.
  static const char kText[] =
      "POST /interface/xxrxx HZIRUS>,Action>G\000\000"
      "\000\000\000\000\000\330<login><username>ap:Envelopb xmlns"
      ":soap=\"s\005\000`\300\0005\371\077Bord p\077><!paS>,Action>GE"
      "TIUVUZ><login><username>ap:Envp\077><!passw"
      "or>><\077pa3sword p\077><!passelope xmlion>GET"
      "IUVUZ><login><username>ap:Envelope xml h"
      "\015\012\015\"s\005\000`\012\300";
  // Subtracting one drops only the terminating zero and keeps the embedded zero bytes; building
  // the string from the bare pointer would stop at the first zero byte.
  const std::string text(kText, sizeof kText - 1);
  // This precondition is what makes the check meaningful: if the element masking already hid the
  // password, the whole-text fallback would go unchecked.
  ASSERT_TRUE(PasswordInClear(MaskPasswordElements(text)));
  // The fallback replaces the whole text with the mask alone, keeping nothing of the request.
  EXPECT_EQ(exchange::MaskPasswords(text), kPasswordMask);
  EXPECT_FALSE(PasswordInClear(exchange::MaskPasswords(text)));
}

}  // namespace
}  // namespace exchange
