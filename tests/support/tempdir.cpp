/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it, with its
 * contents, when the object goes. If creation fails, path_ stays empty and nothing is deleted.
 */
#include "tests/support/tempdir.h"

#include <stdlib.h>

#include <string>

namespace testsupport {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "cartavo-test-XXXXXX").string();
  if (mkdtemp(templ.data())) path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
