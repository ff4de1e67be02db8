// The shared library's dynamic symbol table holds exactly the 28 functions of its C
// interface, read straight from the ELF file; the list the loaders bind from names the same
// functions, and the loader says which one a file lacks.

#include "tests/support/JxtLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Compares the function names a shared library defines for dynamic linking with a hand-written
// set, then holds the JXT_EXPORTS list and the loader to the same interface. DefinedDynamicSymbols
// walks the ELF image from file header to section headers, to the dynamic symbol table, to its
// string table, without loading the library. Interface supplies the expected names to the first
// two tests. The third test binds the real library, unloads it, and then tries paths that have to
// be refused with a telling error.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  EXPECT_GE(image.size(), sizeof(Elf64_Ehdr));
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
  EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
  std::set<std::string> names;
  auto section = [&](std::size_t index) {
    Elf64_Shdr s;
    // Copied out with memcpy because an offset into a char buffer need not be aligned for
    // Elf64_Shdr.
    std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynsym = section(i);
    if (dynsym.sh_type != SHT_DYNSYM)
      continue;
    // For a dynamic symbol table, sh_link is the index of the section that holds its names.
    const Elf64_Shdr strtab = section(dynsym.sh_link);
    // The table has no stored count. An entry takes 24 bytes, so a 720-byte section yields 30
    // entries.
    for (std::size_t k = 0; k < dynsym.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      std::memcpy(&sym, image.data() + dynsym.sh_offset + k * sizeof sym, sizeof sym);
      // Undefined entries are imports from other libraries, and entry 0 is a nameless placeholder.
      if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0)
        continue;
      const int bind = ELF64_ST_BIND(sym.st_info);
      if (bind != STB_GLOBAL && bind != STB_WEAK)
        continue;
      names.insert(image.data() + strtab.sh_offset + sym.st_name);
    }
  }
  return names;
}

// The interface, written out here on its own so that the list in the header is checked too.
std::set<std::string> Interface() {
  return {"JxtConnect",
          "JxtConnectEx",
          "JxtDisconnect",
          "JxtStructure",
          "JxtStructure2",
          "JxtStructureEx",
          "JxtExecTrans",
          "JxtExecTransEx",
          "JxtExecTransIP",
          "JxtOpenTable",
          "JxtOpenTableAtSnapshot",
          "JxtAddTable",
          "JxtCloseTable",
          "JxtRefresh",
          "JxtGetSnapshot",
          "JxtSetSnapshot",
          "JxtGetTablesFromSnapshot",
          "JxtGetExtData",
          "JxtGetExtDataRange",
          "JxtSelectBoards",
          "JxtConnectionStats",
          "JxtConnectionStatus",
          "JxtConnectionCerts",
          "JxtGetServInfo",
          "JxtGetVersion",
          "JxtErrorMsg",
          "JxtErrorMsgEx",
          "JxtFreeBuffer"};
}

} // namespace

TEST(JxtExports, ExactlyTheTwentyEightFunctions) {
  const std::set<std::string> expected = Interface();
  ASSERT_EQ(expected.size(), 28u);
  const std::set<std::string> found = DefinedDynamicSymbols(JXTSRL_LIBRARY);
  std::vector<std::string> extra, missing;
  // set_difference needs both ranges sorted, which std::set guarantees. It runs in both directions
  // because one pass shows only the surplus on one side.
  std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                      std::back_inserter(missing));
  EXPECT_TRUE(extra.empty()) << "exported beyond the interface: "
                             << ::testing::PrintToString(extra);
  EXPECT_TRUE(missing.empty()) << "not exported: " << ::testing::PrintToString(missing);
}

TEST(JxtExports, TheListNamesTheInterface) {
  std::vector<std::string> listed;
#define JXT_NAME(name, result, parameters) listed.push_back(#name);
  JXT_EXPORTS(JXT_NAME)
#undef JXT_NAME
  EXPECT_EQ(listed.size(), 28u);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), Interface());
}

TEST(JxtExports, LoaderBindsEveryFunctionOrNamesTheMissingOne) {
  tt_test::JxtLibrary jxt = tt_test::JxtLibrary::Load(JXTSRL_LIBRARY);
  EXPECT_NE(jxt.JxtConnect, nullptr);
  EXPECT_NE(jxt.JxtErrorMsgEx, nullptr);
  EXPECT_STREQ(jxt.JxtErrorMsg(-33), "Another JXT*() function call is in progress");
  jxt.Unload();
  EXPECT_EQ(jxt.handle, nullptr);
  EXPECT_EQ(jxt.JxtConnect, nullptr);

  // The C library exports none of them.
  Dl_info info{};
  // dladdr maps the address of a C library function to the file it was loaded from, which gives a
  // real, loadable library without the interface.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&getpid), &info), 0);
  const std::string libc = info.dli_fname;
  // A relative path would be refused earlier, with the error of the second case.
  ASSERT_EQ(libc.front(), '/') << libc;
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {libc, libc + " does not export JxtConnect"},
      {"libjxtsrl.so", "client library path is not absolute: \"libjxtsrl.so\""},
      {"/nonexistent/libjxtsrl.so", "cannot load /nonexistent/libjxtsrl.so: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      tt_test::JxtLibrary::Load(c.path);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      // Only the beginning is compared, since the third message goes on with a reason after its
      // colon.
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error);
    }
  }
}
