#include "lib/net/ip_range.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AllowCase {
  const char* list;
  const char* peer;
  bool allowed;
};

class IpAllowListTest : public testing::TestWithParam<AllowCase> {};

TEST_P(IpAllowListTest, AllowsOnlyItsRanges) {
  const AllowCase& c = GetParam();
  std::string bad;
  const auto list = net::IpAllowList::Parse(c.list, &bad);
  ASSERT_TRUE(list) << "rejected entry: " << bad;
  EXPECT_EQ(list->Allows(c.peer), c.allowed) << c.list << " / " << c.peer;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IpAllowListTest,
    testing::Values(AllowCase{"", "203.0.113.9", true},  // empty: everyone, as without the setting
                    AllowCase{"  ", "2001:db8::1", true}, AllowCase{"127.0.0.1", "127.0.0.1", true},
                    AllowCase{"127.0.0.1", "127.0.0.2", false},
                    AllowCase{"10.0.0.0/8, 192.168.1.20", "10.255.1.2", true},
                    AllowCase{"10.0.0.0/8, 192.168.1.20", "192.168.1.20", true},
                    AllowCase{"10.0.0.0/8, 192.168.1.20", "192.168.1.21", false},
                    AllowCase{"10.1.2.3/8", "10.9.9.9",
                              true},  // host bits below the prefix are ignored
                    AllowCase{"203.0.113.0/25", "203.0.113.127", true},
                    AllowCase{"203.0.113.0/25", "203.0.113.128", false},
                    AllowCase{"0.0.0.0/0", "8.8.8.8", true},
                    AllowCase{"0.0.0.0/0", "2001:db8::1", false},
                    // A dual-stack listener reports IPv4 peers as mapped IPv6 addresses.
                    AllowCase{"127.0.0.1", "::ffff:127.0.0.1", true},
                    AllowCase{"::ffff:127.0.0.0/104", "127.0.0.5", true},
                    AllowCase{"2001:db8::/32", "2001:db8:ffff::1", true},
                    AllowCase{"2001:db8::/32", "2001:db9::1", false}, AllowCase{"::1", "::1", true},
                    AllowCase{"::1", "0:0:0:0:0:0:0:1", true},
                    AllowCase{"fe80::1:2", "fe80:0:0:0:0:0:1:2", true},
                    AllowCase{"127.0.0.1", "", false},  // an unknown peer is not on a list
                    AllowCase{"127.0.0.1", "localhost", false}));

TEST(IpAllowListParse, NamesTheFirstMalformedEntry) {
  for (const auto& [list, entry] : std::initializer_list<std::pair<const char*, const char*>>{
           {"10.0.0.1, 10.0.0.256", "10.0.0.256"},
           {"10.0.0.0/33", "10.0.0.0/33"},
           {"2001:db8::/129", "2001:db8::/129"},
           {"10.0.0.1,,10.0.0.2", ""},
           {"hotel.example", "hotel.example"},
           {"1.2.3", "1.2.3"},
           {"1.2.3.4.5", "1.2.3.4.5"},
           {"1::2::3", "1::2::3"},
           {"1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8:9"},
           {"12345::", "12345::"},
           {"10.0.0.0/", "10.0.0.0/"},
           {"10.0.0.0/-1", "10.0.0.0/-1"},
           {"[::1]", "[::1]"},
           {"127.0.0.1 10.0.0.1", "127.0.0.1 10.0.0.1"}}) {
    std::string bad = "untouched";
    EXPECT_FALSE(net::IpAllowList::Parse(list, &bad)) << list;
    EXPECT_EQ(bad, entry) << list;
  }
}

}  // namespace
