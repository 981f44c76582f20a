// What the three readers do alike before they read a line: an input that cannot be
// opened ends its conversion with its line on standard output and its reason on standard
// error, and leaves no file.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "readers/read_cometels.h"
#include "readers/read_elems.h"
#include "readers/read_mpcorb.h"
#include "readers/tests/conversion_fixture.h"
#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane::reader_tests {
namespace {

TEST(Readers, InputThatCannotBeOpenedEndsItsConversionWithAMessage) {
  struct Case {
    const char* reason;
    Converter reader;
    const char* name;  // in a fresh directory, where nothing stands
  };
  const Case cases[] = {
      {"element blocks, a name with blanks", Converter(ReadElems, "blocks.txt"),
       "no such file.txt"},
      {"the database in a folder that is missing", Converter(ReadMPCOrb, "MPCORB.DAT"),
       "nowhere/MPCORB.DAT"},
      {"the comet file in a folder that is missing", Converter(ReadCometEls, "CometEls.txt"),
       "nowhere/CometEls.txt"},
  };
  testkit::ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string path = dir.PathOf(c.name);
    const std::string_view absent = std::string_view(c.name).find('/') == std::string_view::npos
                                        ? testkit::kNoSuchFile
                                        : testkit::kNoSuchFolder;
    EXPECT_EQ(c.reader.ConvertUnopenable(path), "Can not open input file " + path + "\n\n" +
                                                    "kelvane: " + path + ": can not open: " +
                                                    std::string(absent) + "\n");
  }
  // Nothing is made where the inputs were looked for.
  EXPECT_EQ(dir.Files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvane::reader_tests
