// The client's command line: modes, request files, requests built from values, and every
// fault answered with a message that names it.
#include "tools/ziruvuz_client/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvclient::CommandLine;
using zvclient::ParseCommandLine;

// Options and the request file may come in any order: the send case names the file first and
// --send last.
TEST(CommandLineTest, ModesAndRequestFiles) {
  CommandLine local;
  std::string error;
  // --local takes the program folder as its value. With only a request file named, nothing is
  // built, so built stays empty.
  ASSERT_TRUE(ParseCommandLine({"--local", "/srv/hotel", "request.xml"}, local, error)) << error;
  EXPECT_EQ(local.mode, zvclient::Mode::kLocal);
  EXPECT_EQ(local.program_dir, "/srv/hotel");
  EXPECT_EQ(local.request_file, "request.xml");
  EXPECT_FALSE(local.built);

  CommandLine send;
  ASSERT_TRUE(
      ParseCommandLine({"request.xml", "--timeout", "0.25", "--send", "hotel:7100"}, send, error))
      << error;
  EXPECT_EQ(send.mode, zvclient::Mode::kSend);
  EXPECT_EQ(send.host, "hotel");
  EXPECT_EQ(send.port, 7100);
  // --timeout is read as decimal seconds and kept as a count of milliseconds: 0.25 becomes 250.
  EXPECT_EQ(send.timeout.count(), 250);
  EXPECT_EQ(send.request_file, "request.xml");

  CommandLine defaults;
  ASSERT_TRUE(ParseCommandLine({"--send", "10.0.0.5:1", "r"}, defaults, error)) << error;
  // Without --timeout the count is 20000, that is 20 seconds; repeat starts at 1 and verbose off.
  EXPECT_EQ(defaults.timeout.count(), 20000);
  EXPECT_EQ(defaults.repeat, 1);
  EXPECT_FALSE(defaults.verbose);

  CommandLine repeated;
  ASSERT_TRUE(
      ParseCommandLine({"--send", "h:1", "--repeat", "1000", "--verbose", "r"}, repeated, error))
      << error;
  EXPECT_EQ(repeated.repeat, 1000);
  EXPECT_TRUE(repeated.verbose);

  // tls stays empty unless --tls is given; when set it holds verify and ca_file.
  EXPECT_FALSE(defaults.tls);
  // --ca names the certificate file and turns checking on, while --insecure turns it off and
  // leaves ca_file empty. --tls may come after the request file.
  struct {
    std::vector<std::string> args;
    bool verify;
    std::string ca_file;
  } tls_cases[] = {
      {{"--send", "h:1", "--tls", "--ca", "ca.pem", "r"}, true, "ca.pem"},
      {{"--insecure", "--send", "h:1", "r", "--tls"}, false, ""},
  };
  for (const auto& c : tls_cases) {
    CommandLine tls;
    ASSERT_TRUE(ParseCommandLine(c.args, tls, error)) << error;
    ASSERT_TRUE(tls.tls);
    EXPECT_EQ(tls.tls->verify, c.verify);
    EXPECT_EQ(tls.tls->ca_file, c.ca_file);
    EXPECT_EQ(tls.request_file, "r");
  }

  // --help is accepted with no request file or action, although the same line without --help fails
  // with "no request".
  CommandLine help;
  ASSERT_TRUE(ParseCommandLine({"--local", "d", "--help"}, help, error)) << error;
  EXPECT_TRUE(help.help);
}

TEST(CommandLineTest, RoomServiceWithItsOrderAndItems) {
  CommandLine line;
  std::string error;
  // An --item text splits on ':' into seven fields. The description may hold spaces, '&' and a
  // non-ASCII byte, all kept unchanged. An empty --password is taken as a value. Items keep
  // command-line order whether they come before or after the action.
  ASSERT_TRUE(ParseCommandLine({"--local", "d", "--item", "CAF:Caf\xE9 & pan:2:10.00:13:10:0",
                                "--user", "ZIRUVUZ", "--password", "", "roomservice", "101",
                                "--order", "OR-7", "--item", "AGU:Agua:-1:2.5:0:0:0"},
                               line, error))
      << error;
  ASSERT_TRUE(line.built);
  const zvclient::RequestFields& fields = *line.built;
  EXPECT_EQ(fields.action, zvclient::RequestAction::kRoomService);
  EXPECT_EQ(fields.user, "ZIRUVUZ");
  EXPECT_EQ(fields.password, "");
  EXPECT_EQ(fields.room, "101");
  EXPECT_EQ(fields.order_number, "OR-7");
  ASSERT_EQ(fields.items.size(), 2u);
  const zvclient::OrderItem& first = fields.items[0];
  EXPECT_EQ(std::vector<std::string>({first.code, first.descrip, first.quantity, first.price,
                                      first.tax1, first.tax2, first.tax3}),
            std::vector<std::string>({"CAF", "Caf\xE9 & pan", "2", "10.00", "13", "10", "0"}));
  // A leading minus passes the number check for QTY.
  EXPECT_EQ(fields.items[1].quantity, "-1");
}

// After "--" every argument is a value even when it starts with dashes, so "--Ana--" becomes the
// first name instead of an unknown option.
TEST(CommandLineTest, GetInfoTakesItsValuesInOrderAndDoubleDashEndsTheOptions) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--local", "d", "--user", "U", "--password", "P", "getinfo", "--",
                                "101", "--Ana--", "Rivas"},
                               line, error))
      << error;
  ASSERT_TRUE(line.built);
  EXPECT_EQ(line.built->action, zvclient::RequestAction::kGetInfo);
  EXPECT_EQ(line.built->room, "101");
  EXPECT_EQ(line.built->first_name, "--Ana--");
  EXPECT_EQ(line.built->last_name, "Rivas");
}

TEST(CommandLineTest, FaultsAreNamed) {
  // Gives the mode and both credentials, so cases built from it fail only at the action and item
  // checks.
  const std::vector<std::string> kBuilt = {"--local", "d", "--user", "U", "--password", "P"};
  auto built = [&](std::vector<std::string> more) {
    std::vector<std::string> args = kBuilt;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Wraps one --item text in an otherwise complete roomservice request, so only that text can be
  // at fault.
  auto item = [&](const std::string& text) {
    return built({"roomservice", "101", "--item", text});
  };
  // Each case names a fragment of the message, often just the offending value such as "not 'h:0'".
  // Ports run from 1 to 65535 with no sign and a host required. Repeat runs from 1 to 1000. An
  // item number is digits with an optional dot followed by more digits, so "10.", ".5", "12,5" and
  // " 1" are refused.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "give either --local PROGRAMDIR or --send HOST:PORT"},
      {{"--local", "d", "--send", "h:1", "r"}, "give either --local PROGRAMDIR or --send"},
      {{"--send", "hotel", "r"}, "--send wants HOST:PORT with a port from 1 to 65535, not 'hotel'"},
      {{"--send", "h:0", "r"}, "not 'h:0'"},
      {{"--send", "h:65536", "r"}, "not 'h:65536'"},
      {{"--send", "h:+80", "r"}, "not 'h:+80'"},
      {{"--send", ":7100", "r"}, "not ':7100'"},
      {{"--send", "h:1", "--timeout", "0", "r"}, "--timeout wants a number of seconds above 0"},
      {{"--send", "h:1", "--timeout", "5s", "r"}, "not '5s'"},
      {{"--local", "d", "--timeout", "5", "r"}, "--timeout goes only with --send"},
      {{"--send", "h:1", "--repeat", "0", "r"}, "--repeat wants a count from 1 to 1000, not '0'"},
      {{"--send", "h:1", "--repeat", "1001", "r"}, "not '1001'"},
      {{"--send", "h:1", "--repeat", "-2", "r"}, "not '-2'"},
      {{"--send", "h:1", "--repeat", "3x", "r"}, "not '3x'"},
      {{"--local", "d", "--repeat", "2", "r"}, "--repeat and --verbose go only with --send"},
      {{"--local", "d", "--verbose", "r"}, "--repeat and --verbose go only with --send"},
      {{"--local", "d"}, "no request: give a REQUESTFILE or an action"},
      {{"--local", "d", "r", "s"}, "unexpected argument 's'"},
      {{"--local", "d", "--quiet", "r"}, "unknown option --quiet"},
      {{"--local", "d", "r", "--user"}, "--user needs a value"},
      {{"--local", "d", "--local", "e", "r"}, "--local is given twice"},
      {{"--local", "d", "statement", "101"}, "statement needs both --user and --password"},
      {{"--local", "d", "--user", "U", "statement", "101"}, "needs both --user and --password"},
      {built({"r.xml"}), "the action is getinfo, statement or roomservice, not 'r.xml'"},
      {built({"getinfo", "101", "Ana"}), "getinfo takes ROOM FIRSTNAME LASTNAME"},
      {built({"statement"}), "statement takes ROOM"},
      {built({"statement", "101", "--order", "7"}), "--order and --item go only with roomservice"},
      {built({"roomservice", "101"}), "roomservice needs at least one --item"},
      {item("CAF:Cafe:2:10:13:0"), "give CODE:DESCRIP:QTY:PRICE:TAX1:TAX2:TAX3, seven fields"},
      {item("CAF:Cafe: doble:2:10:13:0:0"), "(no field may contain ':')"},
      {item(":Cafe:2:10:13:0:0"), "CODE and DESCRIP must not be empty"},
      {item("CAF::2:10:13:0:0"), "CODE and DESCRIP must not be empty"},
      {item("CAF:Cafe::10:13:0:0"), "QTY '' is not a plain decimal number"},
      {item("CAF:Cafe:1O:10:13:0:0"), "QTY '1O' is not a plain decimal number"},
      {item("CAF:Cafe:2:1,250.00:13:0:0"), "PRICE '1,250.00' is not a plain decimal number"},
      {item("CAF:Cafe:2:12,5:13:0:0"), "PRICE '12,5'"},
      {item("CAF:Cafe:2:10.:13:0:0"), "PRICE '10.'"},
      {item("CAF:Cafe:2:.5:13:0:0"), "PRICE '.5'"},
      {item("CAF:Cafe:2:10:13%:0:0"), "TAX1 '13%'"},
      {item("CAF:Cafe:2:10:13:0: 1"), "TAX3 ' 1'"},
      // TLS never trusts a server silently.
      {{"--send", "h:1", "--tls", "r"},
       "--tls needs --ca FILE (the PEM certificate of the authority that signed the server's "
       "certificate) to check the server, or --insecure to skip the check"},
      {{"--send", "h:1", "--tls", "--ca", "ca.pem", "--insecure", "r"},
       "give either --ca FILE or --insecure, not both"},
      {{"--send", "h:1", "--ca", "ca.pem", "r"}, "--ca and --insecure go only with --tls"},
      {{"--send", "h:1", "--insecure", "r"}, "--ca and --insecure go only with --tls"},
      {{"--local", "d", "--tls", "--insecure", "r"}, "--tls goes only with --send"},
      {{"--send", "h:1", "--tls", "--tls", "--insecure", "r"}, "--tls is given twice"},
      {{"--send", "h:1", "--tls", "r", "--ca"}, "--ca needs a value"},
  };
  // Each case gets a fresh CommandLine and error, so no value carries over from an earlier case.
  // The message must be set even though the call returns false.
  for (const auto& c : cases) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, line, error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
  }
}

}  // namespace
