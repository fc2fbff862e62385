#include "platform/Module.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace korvelin {
namespace {

// Sets KORVELIN_MODULE_PATH for one test and restores it after.
class ModulePath {
 public:
  explicit ModulePath(const std::string& value) {
    if (const char* old = std::getenv("KORVELIN_MODULE_PATH")) old_ = old;
    ::setenv("KORVELIN_MODULE_PATH", value.c_str(), 1);
  }
  ~ModulePath() {
    if (old_) ::setenv("KORVELIN_MODULE_PATH", old_->c_str(), 1);
    else ::unsetenv("KORVELIN_MODULE_PATH");
  }

 private:
  std::optional<std::string> old_;
};

std::filesystem::path Scratch(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / (std::string("korvelin-module-") + name + "-" +
                                                               std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Module, OpensTheFirstFolderOfThePathThatHoldsIt) {
  // An empty folder and a missing one before the module's own: both passed over.
  const auto empty = Scratch("empty");
  ModulePath path(empty.string() + "::/no/such/folder:" + KORVELIN_TEST_MODULE_DIR);
  std::string error;
  const auto module = Module::Open("moduletest", error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->path(), std::string(KORVELIN_TEST_MODULE_DIR) + "/libkorvelin-moduletest.so");
  const auto answer = module->Entry<int(int)>("korvelin_test_module_answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(7), 42);
  EXPECT_EQ(module->Symbol("no_such_symbol"), nullptr);
  std::filesystem::remove_all(empty);
}

TEST(Module, AMissingModuleSaysWhereItWasLookedFor) {
  const auto empty = Scratch("missing");
  ModulePath path(empty.string());
  std::string error;
  EXPECT_EQ(Module::Open("nosuch", error), nullptr);
  EXPECT_NE(error.find("libkorvelin-nosuch.so not found"), std::string::npos) << error;
  EXPECT_NE(error.find(empty.string()), std::string::npos) << error;
  // The program's own folder, and the installation's module folder from it.
  const auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_NE(error.find(self.string() + ","), std::string::npos) << error;
  EXPECT_NE(error.find((self / ".." / "lib" / "korvelin").lexically_normal().string()), std::string::npos)
      << error;
  std::filesystem::remove_all(empty);
}

TEST(Module, AFileThatIsNoModuleIsAnErrorNotPassedOver) {
  // A broken module first on the path, a good one after it: the broken one
  // is the one found, and its failure is told rather than hidden.
  const auto broken = Scratch("broken");
  std::ofstream(broken / "libkorvelin-moduletest.so") << "not a shared object\n";
  ModulePath path(broken.string() + ":" + KORVELIN_TEST_MODULE_DIR);
  std::string error;
  EXPECT_EQ(Module::Open("moduletest", error), nullptr);
  EXPECT_NE(error.find((broken / "libkorvelin-moduletest.so").string() + ": the module cannot be loaded ("),
            std::string::npos)
      << error;
  std::filesystem::remove_all(broken);
}

}  // namespace
}  // namespace korvelin
