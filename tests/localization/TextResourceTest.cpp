// A string table's file is read through the same check as every data file: a pipe, a link to a
// device, a folder or a file past the limit is refused with a message naming the file.
#include "localization/TextResource.h"

#include "support/OddFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kz;

TEST(TextResource, RefusesPipesDevicesFoldersAndHugeFiles) {
    for (const test::OddFile& odd : test::oddFiles()) {
        SCOPED_TRACE(odd.name);
        test::TempDir dir;
        const auto file = dir.path() / "odd";
        odd.make(file);
        std::string text, error;
        EXPECT_FALSE(TextResource::fromFile(file).read(text, error, 1 << 20));
        EXPECT_NE(error.find(odd.why), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << "names the file: " << error;
    }
}
