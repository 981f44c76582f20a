/*
 * Two tables of paths pin down how a path is cut into directory, base name and extension, and
 * which reader a path selects. The first covers the separators and the length each part is cut to,
 * the second the names that reach the orbit database or comet reader. A name that is neither falls
 * to element blocks instead of failing.
 */
#include "readers/reader_choice.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(Readers, PathSplitPartsAndTheirLengthLimits) {
  struct Case {
    std::string_view path, dir, name, ext;
  };
  // The name ends at its first dot and keeps at most 8 characters; the extension keeps 4 with its
  // dot, so .DATA and .DAT.gz both come out as .DAT.
  const Case cases[] = {
      {"MPCORB.DAT", "", "MPCORB", ".DAT"},
      {"C:\\ORBITS\\mpcorb.dat", "C:\\ORBITS\\", "mpcorb", ".dat"},
      {"C:x.txt", "C:", "x", ".txt"},
      // "/" separates directories too, so a POSIX path keeps its base name.
      {"/data/MPCORB.DAT", "/data/", "MPCORB", ".DAT"},
      {"../MPCORB.DAT", "../", "MPCORB", ".DAT"},
      {"..", "", "", ".."},
      {"MPCORB.DATA", "", "MPCORB", ".DAT"},
      {"MPCORB.DAT.gz", "", "MPCORB", ".DAT"},
      {"ABCDEFGHIJ.TXT", "", "ABCDEFGH", ".TXT"},
      {"noext", "", "noext", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SplitPath parts = FSplit(c.path);
    EXPECT_EQ(parts.Dir.view(), c.dir) << c.path;
    EXPECT_EQ(parts.Name.view(), c.name) << c.path;
    EXPECT_EQ(parts.Ext.view(), c.ext) << c.path;
  }
  // 80 letters and the slash make a directory of 81 characters, which is cut to 67.
  EXPECT_EQ(FSplit(std::string(80, 'd') + "/x.y").Dir.size(), 67u);
}

TEST(Readers, ReaderIsChosenByFileNameInAnyDirectoryAndCase) {
  struct Case {
    std::string_view path;
    Reader reader;
  };
  const Case cases[] = {
      {"MPCORB.DAT", Reader::kOrbitDatabase},
      {"mpcorb.dat", Reader::kOrbitDatabase},
      {"C:\\ORBITS\\mpcorb.dat", Reader::kOrbitDatabase},
      {"/data/mpcorb.dat", Reader::kOrbitDatabase},
      {"../MPCORB.DAT", Reader::kOrbitDatabase},
      {"MPCORB.DATA", Reader::kOrbitDatabase},
      {"MPCORB.DAT.gz", Reader::kOrbitDatabase},
      {"MPCORB", Reader::kElementBlocks},
      {"MPCORB2.DAT", Reader::kElementBlocks},
      {"XMPCORB.DAT", Reader::kElementBlocks},
      {"ORBITS.TXT", Reader::kElementBlocks},
      {"/HELP", Reader::kElementBlocks},
      {"CometEls.txt", Reader::kCometFile},
      {"/data/cometels.TXT.gz", Reader::kCometFile},
      {"CometEls.dat", Reader::kElementBlocks},
  };
  for (const Case& c : cases) EXPECT_EQ(ReaderByName(c.path), c.reader) << c.path;
}

}  // namespace
}  // namespace kelvane
