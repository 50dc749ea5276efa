#include "report/text/name_fitting.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "report/text/display_width.h"

namespace tablegrowth {
namespace {

TEST(FittedNames, KeepTheirDistinctEndsAndNeverReadAlike) {
    const std::vector<std::string> names = {
        "icinga_contactnotifications", "icinga_contactnotificationmethods",
        "icinga_hoststatus", "icinga_contactnotificationsmethods", "客户表的很长的名字和结尾"};
    const std::vector<std::string> shown = fittedNames(names, 21);
    EXPECT_EQ(shown[0], "icinga_con…ifications");
    EXPECT_EQ(shown[1], "icinga_con…ionmethods");
    EXPECT_EQ(shown[2], "icinga_hoststatus") << "a name that fits stays whole";
    // The same start and end as the one before: the cut moves until it reads otherwise.
    EXPECT_NE(shown[3], shown[1]);
    EXPECT_EQ(shown[3].size() - std::string("…").size() + 1, 21u);
    EXPECT_EQ(shown[4], "客户表的很…名字和结尾") << "wide characters count two cells";
    const std::set<std::string> distinct(shown.begin(), shown.end());
    EXPECT_EQ(distinct.size(), shown.size());
    // A table may be named what another's cut would read: it keeps its name, the cut moves.
    const std::vector<std::string> alike = fittedNames({"aaaa_bbbb_cccc", "aaaa…cccc"}, 9);
    EXPECT_EQ(alike[1], "aaaa…cccc");
    EXPECT_EQ(alike[0], "aaaa_…ccc");
    // Names that differ in the middle alone: a cut that only moves reads alike, so it moves
    // until the difference shows.
    const std::string same(10, 'a');
    const std::vector<std::string> middle =
        fittedNames({same + "X" + same, same + "Y" + same}, 20);
    EXPECT_EQ(middle[0], "aaaaaaaaa…aaaaaaaaaa");
    EXPECT_NE(middle[1].find('Y'), std::string::npos) << middle[1];
    EXPECT_EQ(displayWidth(middle[1]), 20u);
}

}  // namespace
}  // namespace tablegrowth
