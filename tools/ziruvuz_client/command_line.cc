/*
 * Parses the program's arguments into a CommandLine in two passes. SortArguments first splits them
 * into flags, single-value options, repeated --item values and positional words, refusing unknown
 * or repeated options. ParseCommandLine then checks which combinations are allowed: it picks local
 * or send mode, converts the endpoint, timeout and repeat count, and settles the TLS settings. The
 * request comes either from one positional file name or, when a building option or an action word
 * is present, from ParseAction, which fills RequestFields and splits each --item into seven
 * checked fields. Every check stops at its first failure through Fail, so only the first error
 * found is reported.
 */
#include "tools/ziruvuz_client/command_line.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zvclient {

// The limits stated here, such as a repeat of 1 to 1000 and exactly seven ITEM fields, are the
// ones the parsers below enforce, so a change to one needs the same change in the other.
const char kUsage[] =
    "usage: ziruvuz-client --local PROGRAMDIR REQUEST\n"
    "       ziruvuz-client --send HOST:PORT [--tls (--ca FILE | --insecure)]\n"
    "                      [--timeout SECONDS] [--repeat N] [--verbose] REQUEST\n"
    "\n"
    "--local  runs the request in this process against the tables in PROGRAMDIR/BASES,\n"
    "         as the server would (without its one-second pause after a reply).\n"
    "--send   sends the request over TCP to HOST:PORT (a name or an IPv4 address) and\n"
    "         prints what comes back until the server closes the connection; gives up\n"
    "         after SECONDS (default 20).\n"
    "  --repeat N  sends it N times (1 to 1000), one after the other, each on a new\n"
    "              connection, as the platform does; stops at the first that fails.\n"
    "              With --tls each connection offers the server the session of the one\n"
    "              before, so that it can be resumed (no public-key work).\n"
    "  --verbose   says on standard error, per connection, how long it took and, with\n"
    "              --tls, whether its handshake was a \"full handshake\" or \"resumed\".\n"
    "--tls    speaks TLS (1.2 or later) with the server; nothing is sent until the\n"
    "         server's certificate has been checked. Give one of:\n"
    "  --ca FILE   the PEM certificate(s) of the authority that signed the server's\n"
    "              certificate (or the server's own self-signed certificate); the\n"
    "              certificate must also name HOST: its DNS name, or for an IPv4\n"
    "              address its IP address\n"
    "  --insecure  no check at all (a warning says so): for tests only\n"
    "Either way the reply bytes go to standard output exactly as they came.\n"
    "\n"
    "REQUEST is a file holding the whole request (HTTP-style header and SOAP envelope),\n"
    "or a request built from values:\n"
    "  --user USER --password PASSWORD getinfo ROOM FIRSTNAME LASTNAME\n"
    "  --user USER --password PASSWORD statement ROOM\n"
    "  --user USER --password PASSWORD roomservice ROOM [--order NUMBER]\n"
    "         --item ITEM [--item ITEM ...]\n"
    "ITEM is CODE:DESCRIP:QTY:PRICE:TAX1:TAX2:TAX3, split at every ':' into exactly seven\n"
    "fields, so no field (the description included) may contain ':'. CODE and DESCRIP\n"
    "must not be empty; QTY, PRICE and the tax rates (in percent) are plain decimal\n"
    "numbers with a point for decimals and no thousands separators: 2, 12.50, -1.\n"
    "Values are sent as the bytes given, XML-escaped; the hotel's tables hold\n"
    "Windows-1252 text, so accented names must be given in that character set.\n"
    "\n"
    "Exit status: 0 a reply was written, 2 an error (arguments, file, tables, connection,\n"
    "TLS handshake or certificate check),\n"
    "3 no reply (the server closed without answering), 4 --send timed out.\n";

namespace {

// One day. 86400 s becomes 86,400,000 ms in ParseTimeout, far inside the int64 range.
constexpr double kMaxTimeoutSeconds = 24 * 3600;
// ParseRepeat also accepts at most four digits, so values up to 9999 reach this bound and 1001 to
// 9999 are refused here.
constexpr long kMaxRepeat = 1000;

// Returns false so callers can write `return Fail(...)`; the message replaces whatever `error`
// held before.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// "HOST:PORT" with a port from 1 to 65535.
bool ParseEndpoint(const std::string& text, CommandLine& line, std::string& error) {
  const size_t colon = text.rfind(':');
  const std::string port = colon == std::string::npos ? "" : text.substr(colon + 1);
  // Only up to five plain digits reach strtol, so it cannot overflow, and forms strtol would
  // accept, such as "+80" or " 80", are refused; "99999" passes here but fails the range check.
  const bool digits_only =
      !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == port.npos;
  const long number = digits_only ? std::strtol(port.c_str(), nullptr, 10) : 0;
  // A colon at position 0 means an empty host, as in ":80".
  if (colon == 0 || number < 1 || number > 65535) {
    return Fail(error, "--send wants HOST:PORT with a port from 1 to 65535, not '" + text + "'");
  }
  line.host = text.substr(0, colon);
  line.port = static_cast<uint16_t>(number);
  return true;
}

bool ParseTimeout(const std::string& text, CommandLine& line, std::string& error) {
  char* end = nullptr;
  // strtod also reads forms such as "1e3", "inf" and "nan". `*end != '\0'` refuses trailing text.
  // The empty check is needed because strtod leaves `end` on the terminator of an empty string.
  const double seconds = std::strtod(text.c_str(), &end);
  // `!(seconds > 0)` also refuses NaN, since every comparison with NaN is false; "inf" fails the
  // upper bound.
  if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > kMaxTimeoutSeconds) {
    return Fail(error, "--timeout wants a number of seconds above 0, not '" + text + "'");
  }
  // Rounded up to whole milliseconds, so a tiny positive value never becomes zero: 0.0001 s gives
  // 0.1 ms, then 1 ms; 2.5 s gives 2500 ms.
  line.timeout = std::chrono::milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000)));
  return true;
}

bool ParseRepeat(const std::string& text, CommandLine& line, std::string& error) {
  // At most four digits, so strtol cannot overflow. "0100" is read as 100, "01000" is refused for
  // its length, and "0" fails the range check.
  const bool digits_only =
      !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == text.npos;
  const long count = digits_only ? std::strtol(text.c_str(), nullptr, 10) : 0;
  if (count < 1 || count > kMaxRepeat) {
    return Fail(error, "--repeat wants a count from 1 to 1000, not '" + text + "'");
  }
  line.repeat = static_cast<int>(count);
  return true;
}

// Digits, optionally a point and more digits, optionally a leading minus: read the same way
// by the server and by a person.
bool IsPlainDecimal(std::string_view text) {
  // Only one leading minus is removed: "--1" leaves "-1", which then fails the digit check.
  if (text.starts_with('-')) text.remove_prefix(1);
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // Without a point, "1" stands in for the decimals so that only the whole part is tested. With a
  // point, both sides need at least one digit: "12.50" passes, while ".5", "5." and "1.2.3" fail
  // (the last leaves decimals "2.3").
  const std::string_view decimals = point == text.npos ? "1" : text.substr(point + 1);
  auto all_digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == part.npos;
  };
  return all_digits(whole) && all_digits(decimals);
}

// Fields are stored as they are cut out, so on failure `item` may be partly filled.
bool ParseItem(const std::string& text, OrderItem& item, std::string& error) {
  std::array<std::string*, 7> fields = {&item.code, &item.descrip, &item.quantity, &item.price,
                                        &item.tax1, &item.tax2,    &item.tax3};
  constexpr std::array<const char*, 7> kNames = {"CODE", "DESCRIP", "QTY", "PRICE",
                                                 "TAX1", "TAX2",    "TAX3"};
  const std::string prefix = "--item '" + text + "': ";
  size_t start = 0;
  // Each of the first six fields must end at a colon, and none may remain for the seventh.
  // "A:Tea:2:12.50:0:0:0" gives seven fields. "A:B:1:2:3:4" runs out of colons on field six.
  // "A:B:1:2:3:4:5:6" still finds one on field seven.
  for (size_t field = 0; field < fields.size(); ++field) {
    const size_t colon = text.find(':', start);
    const bool last = field + 1 == fields.size();
    if ((colon == std::string::npos) != last) {
      return Fail(error, prefix +
                             "give CODE:DESCRIP:QTY:PRICE:TAX1:TAX2:TAX3, seven fields "
                             "(no field may contain ':')");
    }
    *fields[field] = text.substr(start, last ? std::string::npos : colon - start);
    // On the last pass `colon` is npos and `start` wraps to 0, but the loop ends and the value is
    // never read.
    start = colon + 1;
  }
  // Empty numeric fields need no check here, because IsPlainDecimal refuses empty text.
  if (item.code.empty() || item.descrip.empty()) {
    return Fail(error, prefix + "CODE and DESCRIP must not be empty");
  }
  // Starts at 2 to skip CODE and DESCRIP, which are free text; kNames supplies the field's name
  // for the message.
  for (size_t field = 2; field < fields.size(); ++field) {
    if (!IsPlainDecimal(*fields[field])) {
      return Fail(error, prefix + kNames[field] + " '" + *fields[field] +
                             "' is not a plain decimal number (such as 2, 12.50 or -1)");
    }
  }
  return true;
}

// The options that take one value and may be given once.
struct SingleOptions {
  // An engaged optional means the option was given, even with an empty value, which lets
  // SortArguments spot a second use.
  std::optional<std::string> local, send, timeout, repeat, ca, user, password, order;

  // nullptr for any other name, which SortArguments treats as --item or as an unknown option.
  std::optional<std::string>* Find(std::string_view name) {
    if (name == "--local") return &local;
    if (name == "--send") return &send;
    if (name == "--timeout") return &timeout;
    if (name == "--repeat") return &repeat;
    if (name == "--ca") return &ca;
    if (name == "--user") return &user;
    if (name == "--password") return &password;
    if (name == "--order") return &order;
    return nullptr;
  }
};

// `arguments` counts the positional words after the action word; `takes` names them for the error
// message.
struct ActionWord {
  std::string_view word;
  RequestAction action;
  size_t arguments;
  const char* takes;
};

// ParseAction always reads positionals[1] as the room, so every entry needs at least one argument.
constexpr ActionWord kActionWords[] = {
    {"getinfo", RequestAction::kGetInfo, 3, "ROOM FIRSTNAME LASTNAME"},
    {"statement", RequestAction::kStatement, 1, "ROOM"},
    {"roomservice", RequestAction::kRoomService, 1, "ROOM"},
};

// Compares only the first positional word, exactly and case-sensitively.
const ActionWord* FindActionWord(const std::vector<std::string>& positionals) {
  if (positionals.empty()) return nullptr;
  for (const ActionWord& word : kActionWords) {
    if (word.word == positionals[0]) return &word;
  }
  return nullptr;
}

// Checks the action word, then the credentials, then the word count. For example, "getinfo 101 X"
// has three words where four are needed and gets "getinfo takes ROOM FIRSTNAME LASTNAME".
bool ParseAction(const std::vector<std::string>& positionals, const SingleOptions& options,
                 const std::vector<std::string>& items, RequestFields& fields, std::string& error) {
  const ActionWord* word = FindActionWord(positionals);
  if (!word) {
    return Fail(error, "the action is getinfo, statement or roomservice, not '" +
                           (positionals.empty() ? std::string() : positionals[0]) + "'");
  }
  if (!options.user || !options.password) {
    return Fail(error, std::string(word->word) + " needs both --user and --password");
  }
  if (positionals.size() != word->arguments + 1) {
    return Fail(error, std::string(word->word) + " takes " + word->takes);
  }
  fields.action = word->action;
  fields.user = *options.user;
  fields.password = *options.password;
  fields.room = positionals[1];
  if (fields.action == RequestAction::kGetInfo) {
    fields.first_name = positionals[2];
    fields.last_name = positionals[3];
  }
  // getinfo and statement end here, and any --order or --item given with them is refused.
  if (fields.action != RequestAction::kRoomService) {
    if (options.order || !items.empty()) {
      return Fail(error, "--order and --item go only with roomservice");
    }
    return true;
  }
  if (items.empty()) return Fail(error, "roomservice needs at least one --item");
  // With no --order the field stays empty, and the builder then writes no Ordernumber element.
  fields.order_number = options.order;
  for (const std::string& text : items) {
    // Each item is created in place in `fields.items`, so the items keep their command-line order.
    if (!ParseItem(text, fields.items.emplace_back(), error)) return false;
  }
  return true;
}

// The options that take no value.
struct Flags {
  // A flag set twice is an error rather than being ignored.
  bool tls = false, insecure = false, verbose = false;

  bool* Find(std::string_view name) {
    if (name == "--tls") return &tls;
    if (name == "--insecure") return &insecure;
    if (name == "--verbose") return &verbose;
    return nullptr;
  }
};

// The arguments sorted into options, flags, --item values and positional arguments.
struct SortedArguments {
  // Once set, the other fields are left partly sorted and must not be used.
  bool help = false;
  Flags flags;
  SingleOptions options;
  std::vector<std::string> items;
  std::vector<std::string> positionals;
};

bool SortArguments(const std::vector<std::string>& args, SortedArguments& sorted,
                   std::string& error) {
  bool options_ended = false;
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    // Any word not starting with "--" is positional, single-dash words included. After "--"
    // everything is positional, so a request file whose name starts with "--" can still be given.
    if (options_ended || !arg.starts_with("--")) {
      sorted.positionals.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Returns at once, so later arguments are never checked: "--help --bogus" shows help, while
    // "--bogus --help" fails first.
    if (arg == "--help") {
      sorted.help = true;
      return true;
    }
    if (bool* flag = sorted.flags.Find(arg)) {
      if (*flag) return Fail(error, arg + " is given twice");
      *flag = true;
      continue;
    }
    std::optional<std::string>* single = sorted.options.Find(arg);
    if (!single && arg != "--item") return Fail(error, "unknown option " + arg);
    // The next argument is taken as the value even when it starts with "--": "--user --tls" sets
    // the user to "--tls".
    if (at + 1 == args.size()) return Fail(error, arg + " needs a value");
    const std::string& value = args[++at];
    // No entry in the single-value table here means the option is --item, which may repeat.
    if (!single) {
      sorted.items.push_back(value);
    } else if (*single) {
      return Fail(error, arg + " is given twice");
    } else {
      *single = value;
    }
  }
  return true;
}

// --tls checks the server with --ca FILE or, only when asked in so many words, not at all:
// there is no silent default that trusts any server.
bool ParseTls(const Flags& flags, const SingleOptions& options, CommandLine& line,
              std::string& error) {
  if (!flags.tls) {
    // Without --tls, --ca and --insecure are refused rather than ignored.
    if (options.ca || flags.insecure) return Fail(error, "--ca and --insecure go only with --tls");
    return true;
  }
  // Relies on line.mode already being set, so ParseCommandLine must choose the mode before calling
  // this.
  if (line.mode != Mode::kSend) return Fail(error, "--tls goes only with --send");
  if (options.ca && flags.insecure) {
    return Fail(error, "give either --ca FILE or --insecure, not both");
  }
  if (!options.ca && !flags.insecure) {
    return Fail(error,
                "--tls needs --ca FILE (the PEM certificate of the authority that signed the "
                "server's certificate) to check the server, or --insecure to skip the check");
  }
  tcp::TlsSettings& tls = line.tls.emplace();
  // Verification is off only when --insecure was given; with --ca, ca_file names the trust file.
  tls.verify = !flags.insecure;
  if (options.ca) tls.ca_file = *options.ca;
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  SortedArguments sorted;
  if (!SortArguments(args, sorted, error)) return false;
  // --help wins even when --local and --send are both missing.
  if (sorted.help) {
    line.help = true;
    return true;
  }
  const SingleOptions& options = sorted.options;
  const std::vector<std::string>& positionals = sorted.positionals;

  // Equal values mean both options were given or neither was.
  if (options.local.has_value() == options.send.has_value()) {
    return Fail(error, "give either --local PROGRAMDIR or --send HOST:PORT");
  }
  if (options.local) {
    line.mode = Mode::kLocal;
    line.program_dir = *options.local;
    // Send-only options are refused in local mode rather than ignored; --tls is refused later in
    // ParseTls.
    if (options.timeout) return Fail(error, "--timeout goes only with --send");
    if (options.repeat || sorted.flags.verbose) {
      return Fail(error, "--repeat and --verbose go only with --send");
    }
  } else {
    line.mode = Mode::kSend;
    if (!ParseEndpoint(*options.send, line, error)) return false;
    // Absent --timeout and --repeat keep the header defaults of 20 s and 1.
    if (options.timeout && !ParseTimeout(*options.timeout, line, error)) return false;
    if (options.repeat && !ParseRepeat(*options.repeat, line, error)) return false;
    line.verbose = sorted.flags.verbose;
  }
  if (!ParseTls(sorted.flags, options, line, error)) return false;

  // A request is built when any building option is present or the first word is an action word, so
  // a request file named like an action word has to be given with a path such as ./statement.
  const bool built = options.user || options.password || options.order || !sorted.items.empty() ||
                     FindActionWord(positionals);
  if (built) return ParseAction(positionals, options, sorted.items, line.built.emplace(), error);
  if (positionals.empty()) return Fail(error, "no request: give a REQUESTFILE or an action");
  // A request file stands alone: any second positional word is refused.
  if (positionals.size() > 1) return Fail(error, "unexpected argument '" + positionals[1] + "'");
  line.request_file = positionals[0];
  return true;
}

}  // namespace zvclient
