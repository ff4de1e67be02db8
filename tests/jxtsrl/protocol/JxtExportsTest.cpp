// The shared library's dynamic symbol table holds exactly the 28 functions of its C
// interface, read straight from the ELF file.

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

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
    std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynsym = section(i);
    if (dynsym.sh_type != SHT_DYNSYM)
      continue;
    const Elf64_Shdr strtab = section(dynsym.sh_link);
    for (std::size_t k = 0; k < dynsym.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      std::memcpy(&sym, image.data() + dynsym.sh_offset + k * sizeof sym, sizeof sym);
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

} // namespace

TEST(JxtExports, ExactlyTheTwentyEightFunctions) {
  const std::set<std::string> expected = {"JxtConnect",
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
  ASSERT_EQ(expected.size(), 28u);
  const std::set<std::string> found = DefinedDynamicSymbols(JXTSRL_LIBRARY);
  std::vector<std::string> extra, missing;
  std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                      std::back_inserter(missing));
  EXPECT_TRUE(extra.empty()) << "exported beyond the interface: "
                             << ::testing::PrintToString(extra);
  EXPECT_TRUE(missing.empty()) << "not exported: " << ::testing::PrintToString(missing);
}
