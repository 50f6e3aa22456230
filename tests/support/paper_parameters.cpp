#include "paper_parameters.h"

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace velorn::testing {

PaperParameters::PaperParameters() {
  for (const auto& entry : std::filesystem::directory_iterator(kPrimer3Parameters))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
  std::ifstream in(dir_ / "stackmm.dh");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  // 5'-ab-3'/3'-cd-5' at ((a*4 + b)*4 + c)*4 + d, A=0 C=1 G=2 T=3.
  for (auto [index, value] : {std::pair{3 * 64 + 0 * 16 + 0 * 4 + 0, "4700"},  // TA/AA
                              std::pair{0 * 64 + 1 * 16 + 3 * 4 + 1, "0"},     // AC/TC
                              std::pair{1 * 64 + 3 * 16 + 1 * 4 + 0, "0"}})    // CT/CA
    lines.at(index) = value;
  std::ofstream out(dir_ / "stackmm.dh");
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  // The tetraloop entropies in cal/(K mol), as the papers print them
  // (primer3 reads the file's 0.001 cal/(K mol) as cal/(K mol)).
  std::ifstream tetraloops(std::filesystem::path(kPrimer3Parameters) / "tetraloop.ds");
  std::ofstream scaled(dir_ / "tetraloop.ds");
  for (std::string loop, entropy; tetraloops >> loop >> entropy;)
    scaled << loop << '\t' << std::stod(entropy) / 1000.0 << '\n';
}

}  // namespace velorn::testing
